/*
 * Serves program texts by numeric id, trying the chosen language file, then the English file, then
 * the built-in German table, and filling %1 to %5 placeholders. One process-wide state holds the
 * language code, the two bound files with their per-id caches, the character set taken from text
 * 999 and the cached weekday and month names. InitLanguage and ReloadLanguageFiles rebind both
 * files, refill the name lists and emit LanguageChanged so listeners can re-read their texts. A
 * file is opened with the code page derived from its text 999 before any other text is read from
 * it.
 */
#include "languages/mLanguageText.h"

#include "languages/GermanTexts.h"
#include "store/CodePage.h"
#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <memory>
#include <optional>

namespace
{

// A real language file is a few dozen kilobytes; anything far beyond is not one.
constexpr qint64 kMaxLanguageFileBytes = 4 * 1024 * 1024;

// Every text lives in this one section, keyed by its id written as a decimal number.
const QString kSection = QStringLiteral("Languagetext");

// One bound language file with the texts already read from it.
struct BoundFile {
    QString path;
    std::unique_ptr<cIniFile> store;
    QHash<int, QString> memo;

    // The cache and the old store are dropped first, so no text survives a rebind; an empty path
    // or a file that fails to open leaves store null, and text() then returns empty for every id.
    void bind(const QString &filePath)
    {
        path = filePath;
        memo.clear();
        store.reset();
        if (filePath.isEmpty())
            return;
        auto s = std::make_unique<cIniFile>();
        if (OpenLanguageFile(filePath, *s))
            store = std::move(s);
    }

    // Empty results are cached too, so a missing id is read from the file only once per binding.
    QString text(int id)
    {
        if (!store)
            return {};
        auto it = memo.constFind(id);
        if (it != memo.constEnd())
            return *it;
        QString v;
        try {
            v = store->Load(kSection, QString::number(id));
        } catch (...) {
            v.clear(); // a broken file reads as missing
        }
        memo.insert(id, v);
        return v;
    }
};

struct LanguageState {
    QString code;
    BoundFile chosen;
    BoundFile english;
    int charSet = 0;
    QStringList weekdays;
    QStringList months;
};

// A function-local static is built on first use, whatever order the program's static objects start
// in.
LanguageState &state()
{
    static LanguageState s;
    return s;
}

const QHash<int, QString> &germanHash()
{
    static const QHash<int, QString> h = [] {
        QHash<int, QString> t;
        for (const GermanText &g : GermanTextTable())
            t.insert(g.id, QString::fromUtf8(g.text));
        return t;
    }();
    return h;
}

// The leading number of a text, as the original's Val took it ("204abc" -> 204; "x" -> 0).
int leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    bool any = false;
    // Only ASCII digits count, because isDigit also accepts digits of other scripts; past 100000
    // the result is 0, which also keeps the multiplication from overflowing. Example: " -12x"
    // gives -12.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        any = true;
        value = value * 10 + (t[i].unicode() - '0');
        if (value > 100000)
            return 0; // no character set is that large
    }
    if (!any)
        return 0;
    return int(negative ? -value : value);
}

QString fileNameOf(const QString &code)
{
    return QStringLiteral("Glykodo") + code + QStringLiteral(".txt");
}

// Read through GetLanguageText, so each name follows the same fallback chain as any other text.
void fillNameLists()
{
    LanguageState &s = state();
    s.weekdays.clear();
    for (int id = 701; id <= 707; ++id)
        s.weekdays << GetLanguageText(id);
    s.months.clear();
    for (int id = 801; id <= 812; ++id)
        s.months << GetLanguageText(id);
}

void bindFiles()
{
    LanguageState &s = state();
    // German or no code binds no chosen file; the English file is always bound, even when the code
    // is EN.
    s.chosen.bind((s.code.isEmpty() || s.code == QLatin1String("DE")) ? QString() : LanguageFilePath(s.code));
    s.english.bind(LanguageFilePath(QStringLiteral("EN")));
    // Read after binding and through the fallback chain, so a chosen file without text 999 takes
    // the English or German value.
    s.charSet = leadingNumber(GetLanguageText(999));
    fillNameLists();
}

} // namespace

LanguageNotifier &LanguageNotifier::instance()
{
    static LanguageNotifier n;
    return n;
}

bool IsValidLanguageCode(const QString &code)
{
    // One or two ASCII letters or digits: "EN" and "d1" pass, "ENG" and "E-" fail.
    if (code.isEmpty() || code.size() > 2)
        return false;
    for (QChar c : code) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!ok)
            return false;
    }
    return true;
}

// "DE", or "D" followed only by digits: "d2 " gives true, "D" and "DX" give false.
bool IsGermanLanguage(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("DE"))
        return true;
    if (c.size() < 2 || c[0] != QLatin1Char('D'))
        return false;
    for (qsizetype i = 1; i < c.size(); ++i)
        if (!c[i].isDigit())
            return false;
    return true;
}

QString LanguageFilePath(const QString &code)
{
    if (!IsValidLanguageCode(code))
        return {};
    const QString name = fileNameOf(code.toUpper());
    // The program folder wins over the shared copy; the result is empty when neither file exists.
    const QString local = Paths::ResolveCaseInsensitive(Paths::ProgramFolder(), name);
    if (QFileInfo(local).isFile())
        return local;
    const QString shared = Paths::SharedFile(name);
    if (!shared.isEmpty() && QFileInfo(shared).isFile())
        return shared;
    return {};
}

QString WritableLanguageFilePath(const QString &code)
{
    if (!IsValidLanguageCode(code))
        return {};
    // Unlike LanguageFilePath, this returns the program-folder path whether or not the file
    // exists.
    return Paths::ResolveCaseInsensitive(Paths::ProgramFolder(), fileNameOf(code.toUpper()));
}

bool OpenLanguageFile(const QString &path, cIniFile &store, int *charSet)
{
    // Reset first, so every failure path leaves 0.
    if (charSet)
        *charSet = 0;
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile() || fi.size() > kMaxLanguageFileBytes)
        return false;
    try {
        store.setIniFile(path);
        // The cached path only searches the first 10000 characters of a section, and a language
        // section is far longer; the direct path reads every key.
        store.setCacheIniFile(false);
        // Text 999 is plain digits, readable before the code page is known.
        const int cs = leadingNumber(store.Load(kSection, QStringLiteral("999")));
        const int cp = CodePage::fromCharSet(cs);
        if (cp != store.CodePage())
            store.setCodePage(cp);
        if (charSet)
            *charSet = cs;
    } catch (...) {
        // Any exception from the store makes the file count as unopenable.
        return false;
    }
    return true;
}

QString LanguageFileVersion(const QString &code)
{
    const QString fallback = QStringLiteral("2.0.131");
    cIniFile store;
    if (!OpenLanguageFile(LanguageFilePath(code), store))
        return fallback;
    try {
        return store.Load(QStringLiteral("Version"), QStringLiteral("LangVer"), fallback);
    } catch (...) {
        return fallback;
    }
}

void InitLanguage(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    // An invalid code becomes empty, which skips the chosen file and reads English, then German.
    state().code = IsValidLanguageCode(c) ? c : QString();
    bindFiles();
    emit LanguageNotifier::instance().LanguageChanged();
}

void ReloadLanguageFiles()
{
    bindFiles();
    emit LanguageNotifier::instance().LanguageChanged();
}

QString LanguageCode()
{
    return state().code;
}

int LanguageCharSet()
{
    return state().charSet;
}

int LanguageCodePage()
{
    return CodePage::fromCharSet(state().charSet);
}

QString BuiltInGermanText(int id)
{
    return germanHash().value(id);
}

const QList<int> &BuiltInTextIds()
{
    static const QList<int> ids = [] {
        QList<int> l;
        for (const GermanText &g : GermanTextTable())
            l << g.id;
        return l;
    }();
    return ids;
}

QString ReplacePlaceholders(QString text, const QString &a1, const QString &a2, const QString &a3,
                            const QString &a4, const QString &a5)
{
    const QString *args[5] = {&a1, &a2, &a3, &a4, &a5};
    for (int n = 0; n < 5; ++n) {
        // An empty argument leaves its placeholder in place: "%1 of %2" with a1 "3" and a2 empty
        // gives "3 of %2".
        if (args[n]->isEmpty())
            continue;
        // QString::replace continues after the inserted text, so an argument is never searched again.
        text.replace(QLatin1Char('%') + QString::number(n + 1), *args[n], Qt::CaseSensitive);
    }
    return text;
}

int PlaceholderCount(const QString &text)
{
    // Only "%1" is counted: "%1 and %1" gives 2, "%2 only" gives 0.
    return int(text.count(QStringLiteral("%1")));
}

QString GetLanguageText(int id, const QString &a1, const QString &a2, const QString &a3, const QString &a4,
                        const QString &a5)
{
    LanguageState &s = state();
    const QString &L = s.code;
    QString text;
    // With code "FR" the chain is French, English, German; "EN" reads the English file, then
    // German; "DE" reads German only; an empty code reads English, then German.
    if (!L.isEmpty() && L != QLatin1String("DE"))
        text = s.chosen.text(id);
    if (text.isEmpty() && L != QLatin1String("DE") && L != QLatin1String("EN"))
        text = s.english.text(id);
    if (text.isEmpty())
        text = germanHash().value(id);
    return ReplacePlaceholders(text, a1, a2, a3, a4, a5);
}

QStringList WeekdayNames()
{
    // A wrong count means the lists were never filled, so they are built on demand.
    if (state().weekdays.size() != 7)
        fillNameLists();
    return state().weekdays;
}

QStringList MonthNames()
{
    if (state().months.size() != 12)
        fillNameLists();
    return state().months;
}

QString PageCaption(int page)
{
    // Pages 0 to 4 use ids 26 to 30; page 5 uses id 526.
    static const int ids[6] = {26, 27, 28, 29, 30, 526};
    if (page < 0 || page > 5)
        return {};
    return GetLanguageText(ids[page]);
}

QString OutlookCaption(int page)
{
    // Pages 0 to 4 use ids 521 to 525; page 5 appends the program name to text 526.
    if (page >= 0 && page <= 4)
        return GetLanguageText(521 + page);
    if (page == 5)
        return GetLanguageText(526) + QLatin1Char(' ') + QStringLiteral("Glykodo");
    return {};
}
