/*
 * Holds every translatable text of one language as entries with the built-in German text, the
 * English reference, the language's own translation and a review mark, all loaded from language
 * files. The GUI moves between open entries, searches, reads the counters, and saves one entry at
 * a time. save writes to a writable copy of the language file in the program folder, reads the
 * text back, and only then updates the entry in memory. The free functions find or create those
 * writable copies, list the languages installed, and read a file's character set.
 */
#include "languages/TranslationModel.h"

#include "languages/mLanguageText.h"
#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace
{
const QString kTextSection = QStringLiteral("LanguageText");
const QString kReviewSection = QStringLiteral("MustReview");

// Only "true" in any case, or a number other than zero, counts as true. So "-1", as save writes
// it, reads true, while "0", "yes" and an empty value read false.
bool readBool(const QString &v)
{
    const QString t = v.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d != 0;
}

// An existing target is kept as it is. Otherwise the source's contents are written to the target
// atomically, and the file is written empty when the source is empty, equal to the target, or
// unreadable. The result is WriteFileAtomic's.
bool copyOrCreate(const QString &source, const QString &target)
{
    if (QFileInfo(target).isFile())
        return true;
    QByteArray bytes;
    if (!source.isEmpty() && source != target) {
        QFile in(source);
        if (in.open(QIODevice::ReadOnly))
            bytes = in.readAll();
    }
    return WriteFileAtomic(target, bytes);
}
} // namespace

const QStringList &TranslationModel::Types()
{
    static const QStringList t = {QStringLiteral("Form: Profile"),
                                  QStringLiteral("Form: Insulin/Pills maintenance (Profile)"),
                                  QStringLiteral("Form: Pumper (Profile)"),
                                  QStringLiteral("Form: Control Time maintenance (Profile)"),
                                  QStringLiteral("Form: BG-Calculator (Profile)"),
                                  QStringLiteral("Form: BG-Overview"),
                                  QStringLiteral("Form: Calendar picker (BG-Overview)"),
                                  QStringLiteral("Form: Nutrition maintenance (BG-Overview)"),
                                  QStringLiteral("Form: Remarks (BG-Overview)"),
                                  QStringLiteral("Form: Lab parameters (Diagnosis)"),
                                  QStringLiteral("Form: Diagnosis Settings (Diagnosis)"),
                                  QStringLiteral("Form: Settings"),
                                  QStringLiteral("Form: Statistics"),
                                  QStringLiteral("Form: Diagnosis"),
                                  QStringLiteral("Form: More Settings (Settings)"),
                                  QStringLiteral("Form: Update-Check (More Settings)"),
                                  QStringLiteral("Form: Language (Settings)"),
                                  QStringLiteral("Form: About"),
                                  QStringLiteral("Form: Installation (1.Startup)"),
                                  QStringLiteral("Popup-Message")};
    return t;
}

// Counts the spaces and adds one: "Blood sugar value" gives 3. Each space counts, so a double
// space adds a word.
int TranslationModel::WordCount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    return int(t.count(QLatin1Char(' '))) + 1;
}

// On an invalid code, the method returns before touching any state, so the model keeps the
// language it had.
bool TranslationModel::load(const QString &code, QString *error)
{
    const QString c = code.trimmed().toUpper();
    if (!IsValidLanguageCode(c)) {
        if (error)
            *error = QStringLiteral("invalid language code '%1'").arg(code.left(10));
        return false;
    }
    m_code = c;
    m_path = LanguageFilePath(c);
    // The entries are cleared before the files are read, so a failure later in this method leaves
    // an empty or partial list under the new code.
    m_entries.clear();

    cIniFile english;
    const bool haveEnglish =
        c != QLatin1String("EN") && OpenLanguageFile(LanguageFilePath(QStringLiteral("EN")), english);
    cIniFile own;
    const bool haveOwn = OpenLanguageFile(m_path, own);

    // The ids are built-in ids 1..899, then 900 and 901 in every case, then built-in ids from 3000
    // up. Built-in ids from 902 to 2999 are left out. 900 and 901 cannot appear twice, because
    // they fall outside both ranges.
    QList<int> ids;
    for (int id : BuiltInTextIds())
        if (id >= 1 && id <= 899)
            ids << id;
    ids << 900 << 901;
    // The texts of later features start at 3000.
    for (int id : BuiltInTextIds())
        if (id >= 3000)
            ids << id;
    m_entries.reserve(ids.size());
    try {
        for (int id : ids) {
            TranslationEntry e;
            e.id = id;
            e.german = id == 900 ? QStringLiteral("Deutsch") : BuiltInGermanText(id);
            const QString key = QString::number(id);
            if (haveEnglish)
                e.english = english.Load(kTextSection, key);
            if (haveOwn) {
                e.translation = own.Load(kTextSection, key);
                // A review mark counts only on an entry that has a translation, the same rule save
                // applies.
                e.review = e.translated() && readBool(own.Load(kReviewSection, key));
            }
            m_entries << e;
        }
    } catch (const std::exception &ex) {
        if (error)
            *error = QString::fromLocal8Bit(ex.what());
        return false;
    }
    return true;
}

int TranslationModel::indexOfId(int id) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id)
            return i;
    return -1;
}

// completedPercent counts only translations that are not marked for review. For example, 200
// entries, 150 translated and 10 marked give 140 / 200 = 70 percent. missingWords adds up the
// German words of the untranslated entries.
TranslationCounters TranslationModel::counters() const
{
    TranslationCounters c;
    c.total = int(m_entries.size());
    for (const TranslationEntry &e : m_entries) {
        if (e.translated()) {
            ++c.translated;
            if (e.review)
                ++c.review;
        } else {
            c.missingWords += WordCount(e.german);
        }
    }
    c.rest = c.total - c.translated;
    c.completedPercent =
        c.total > 0 ? int(std::lround(double(c.translated - c.review) / c.total * 100.0)) : 0;
    return c;
}

// The search starts after current, runs to the end, then wraps once from the start, so current
// itself is checked last. With 5 entries and current 2, the order is 3, 4, 0, 1, 2. A current of
// -1 or of the last index starts at 0, which covers every entry in one pass.
int TranslationModel::nextOpen(int current) const
{
    const int n = count();
    if (n == 0)
        return -1;
    int start = current + 1;
    if (start >= n || start < 0)
        start = 0;
    for (int i = start; i < n; ++i)
        if (m_entries[i].open())
            return i;
    for (int i = 0; i < start; ++i) // wrap once
        if (m_entries[i].open())
            return i;
    return -1;
}

// This mirrors nextOpen downwards: with 5 entries and current 2, the order is 1, 0, 4, 3, 2. A
// current of 0 or out of range starts at the last entry.
int TranslationModel::previousOpen(int current) const
{
    const int n = count();
    if (n == 0)
        return -1;
    int start = current - 1;
    if (start < 0 || start >= n)
        start = n - 1;
    for (int i = start; i >= 0; --i)
        if (m_entries[i].open())
            return i;
    for (int i = n - 1; i > start; --i) // wrap once
        if (m_entries[i].open())
            return i;
    return -1;
}

// A negative `from` is treated as 0. An entry matches when any of its three texts contains `text`,
// ignoring case.
int TranslationModel::findFrom(const QString &text, int from) const
{
    if (text.isEmpty())
        return -1;
    for (int i = qMax(0, from); i < count(); ++i) {
        const TranslationEntry &e = m_entries[i];
        if (e.german.contains(text, Qt::CaseInsensitive) || e.english.contains(text, Qt::CaseInsensitive) ||
            e.translation.contains(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// An index out of range returns false without setting `error`. The text is stored trimmed, and a
// review mark is written as "-1", which readBool reads back as true.
bool TranslationModel::save(int index, const QString &translation, bool review, bool maintainer,
                            const QString &type, const QString &remark, QString *error)
{
    if (index < 0 || index >= count())
        return false;
    const QString path = EnsureLanguageFile(m_code);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The language file cannot be created in the program folder.");
        return false;
    }
    m_path = path;
    TranslationEntry &e = m_entries[index];
    const QString key = QString::number(e.id);
    const QString text = translation.trimmed();
    try {
        cIniFile store;
        if (!OpenLanguageFile(path, store))
            throw std::runtime_error("The language file cannot be opened.");
        store.Save(kTextSection, key, text);
        if (review)
            store.Save(kReviewSection, key, QStringLiteral("-1"));
        else
            store.RemoveKey(kReviewSection, key);
        // Read back: a full disk must not pass for a saved translation.
        cIniFile check;
        if (!OpenLanguageFile(path, check) || check.Load(kTextSection, key) != store.Load(kTextSection, key))
            throw std::runtime_error("The translation could not be written.");
        if (maintainer) {
            // The Type and Remark values go to the program folder's copy of Translation.dat, which
            // WritableTranslationDataPath first creates from the shared file when needed.
            cIniFile data(WritableTranslationDataPath());
            data.Save(QStringLiteral("Type"), key, type);
            data.Save(QStringLiteral("Remark"), key, remark);
        }
    } catch (const std::exception &ex) {
        if (error)
            *error = QString::fromLocal8Bit(ex.what());
        return false;
    }
    // The entry in memory changes only after every write has succeeded. A review mark is kept only
    // on a non-empty text, matching what load would read back.
    e.translation = text;
    e.review = review && !text.isEmpty();
    return true;
}

bool TranslationModel::writeVersion(QString *error)
{
    const QString path = EnsureLanguageFile(m_code);
    try {
        cIniFile store;
        if (path.isEmpty() || !OpenLanguageFile(path, store))
            throw std::runtime_error("The language file cannot be opened.");
        // The version goes to key LangVer in section Version of the writable copy, which is
        // created first when missing.
        store.Save(QStringLiteral("Version"), QStringLiteral("LangVer"), QString::fromLatin1(kVersionText));
    } catch (const std::exception &ex) {
        if (error)
            *error = QString::fromLocal8Bit(ex.what());
        return false;
    }
    return true;
}

QString TranslationModel::typeOf(int id) const
{
    // Without any Translation.dat, the type and the remark are empty.
    const QString path = TranslationDataPath();
    if (path.isEmpty())
        return {};
    return ReadIniValue(path, QStringLiteral("Type"), QString::number(id));
}

QString TranslationModel::remarkOf(int id) const
{
    const QString path = TranslationDataPath();
    if (path.isEmpty())
        return {};
    return ReadIniValue(path, QStringLiteral("Remark"), QString::number(id));
}

// The program folder's file, matched without regard to case, comes before the shared one. When
// neither exists, the result is empty.
QString TranslationDataPath()
{
    const QString name = QStringLiteral("Translation.dat");
    const QString local = Paths::ResolveCaseInsensitive(Paths::ProgramFolder(), name);
    if (QFileInfo(local).isFile())
        return local;
    const QString shared = Paths::SharedFile(name);
    return QFileInfo(shared).isFile() ? shared : QString();
}

QString WritableTranslationDataPath()
{
    const QString local =
        Paths::ResolveCaseInsensitive(Paths::ProgramFolder(), QStringLiteral("Translation.dat"));
    // When the local file already exists, TranslationDataPath returns it and the copy step leaves
    // it as it is. When no data file exists anywhere, an empty one is created. The local path is
    // returned even when that write fails.
    copyOrCreate(TranslationDataPath(), local);
    return local;
}

// The result is empty when there is no writable path or the copy cannot be written. Callers use an
// empty result to mean the file cannot be created.
QString EnsureLanguageFile(const QString &code)
{
    const QString target = WritableLanguageFilePath(code);
    if (target.isEmpty())
        return {};
    // The shipped file would be hidden by an empty one in the program folder: start from its copy.
    if (!copyOrCreate(LanguageFilePath(code), target))
        return {};
    return target;
}

// The setting names a file, and the mode is on only while that file exists.
bool MaintainerMode()
{
    const QString marker = ReadSetting(QStringLiteral("Glykodo"), QStringLiteral("Translation"),
                                       QStringLiteral("MaintainerMarker"));
    return !marker.trimmed().isEmpty() && QFileInfo(marker.trimmed()).isFile();
}

// The program folder is scanned before the shared folder, and `seen` lets the first folder win for
// a code found in both. DE is skipped.
QList<AvailableLanguage> AvailableLanguages()
{
    QStringList folders{Paths::ProgramFolder()};
    const QString shippedEN = Paths::SharedFile(QStringLiteral("GlykodoEN.txt"));
    if (QFileInfo(shippedEN).isFile())
        folders << QFileInfo(shippedEN).absolutePath();
    QList<AvailableLanguage> result;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("Glykodo*.txt")}, QDir::Files,
                                                         QDir::Name | QDir::IgnoreCase);
        for (const QString &f : files) {
            // Only files that fit the language-file pattern; e.g. the write-check file does not.
            const QString code = f.mid(7, f.size() - 11).toUpper();
            if (!IsValidLanguageCode(code) || code == QLatin1String("DE") || seen.contains(code))
                continue;
            seen.insert(code);
            cIniFile store;
            AvailableLanguage lang{code, {}};
            // The name is read from the file LanguageFilePath returns for the code, which need not
            // be the file found in this folder. It stays empty when that file cannot be opened.
            if (OpenLanguageFile(LanguageFilePath(code), store))
                lang.name = store.Load(QStringLiteral("Languagetext"), QStringLiteral("900"));
            result.append(lang);
        }
    }
    return result;
}

// Gives 0 for an invalid code or a file that cannot be opened; otherwise the character set
// OpenLanguageFile reports.
int LanguageFileCharSet(const QString &code)
{
    if (!IsValidLanguageCode(code))
        return 0;
    int charSet = 0;
    cIniFile store;
    if (!OpenLanguageFile(LanguageFilePath(code), store, &charSet))
        return 0;
    return charSet;
}
