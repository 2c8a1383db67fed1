/*
 * Locates the DIABASS exchange folder through registry-style keys kept in an ini file, lists the
 * exchange files there that are neither processed nor already offered, describes each in one line,
 * and imports one file into the month files. PrepareDiabassExchange tries the Pro key, then the
 * standard key, and only then creates and registers a folder of its own. The import reads and
 * checks the GLUCOSE, PRESSURE, INTAKES and INSULIN sections through readSection before anything
 * is collected. It merges values of the same moment in DiabassEntryList and writes the sorted
 * records with WriteImportSheets. Finally it sets the file's Glykodo/Processed key to -1, and
 * DiabassFilesToOffer uses that key to skip the file later.
 */
#include "imports/Diabass.h"

#include "imports/ImportDays.h"
#include "imports/cImportCSV.h"
#include "languages/mLanguageText.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

QString RegistryFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Glykodo/registry.ini");
}

QString ReadRegistryValue(const QString &keyPath, const QString &value)
{
    return ReadIniValue(RegistryFile(), keyPath, value);
}

bool WriteRegistryValue(const QString &keyPath, const QString &value, const QString &data)
{
    const QString file = RegistryFile();
    // The parent folder is created first, so the first write on a fresh account does not fail for
    // want of the Glykodo folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    cIniFile store(file);
    store.Save(keyPath, value, data);
    // Success is judged by reading the value back through the same cIniFile: true only when the
    // stored text equals `data`.
    return store.Load(keyPath, value) == data;
}

namespace
{
QString withSlash(const QString &folder)
{
    // An empty folder stays empty, so callers can keep testing emptiness for "no folder"; "a/b"
    // becomes "a/b/" and "a/b/" is left as it is.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}
bool isFolder(const QString &path)
{
    // Empty paths are rejected before QFileInfo is asked, and a path to a regular file does not
    // count as a folder.
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

DiabassExchange PrepareDiabassExchange()
{
    DiabassExchange x;
    // The Pro installation's folder wins; the value is trimmed so stray blanks in the ini text do
    // not make a valid folder look missing.
    QString folder =
        ReadRegistryValue(QString::fromLatin1(kDiabassProKey), QStringLiteral("ImportDir")).trimmed();
    if (!isFolder(folder))
        folder =
            ReadRegistryValue(QString::fromLatin1(kDiabassStdKey), QStringLiteral("ImportDir")).trimmed();
    // Neither key named an existing folder: the program's own Diabass folder is created and
    // written under the standard key, so the next call finds it there, and ownFolder tells the
    // caller this happened.
    if (!isFolder(folder)) {
        folder = Paths::ProgramFolder() + QStringLiteral("Diabass/");
        QDir().mkpath(folder);
        WriteRegistryValue(QString::fromLatin1(kDiabassStdKey), QStringLiteral("ImportDir"), folder);
        x.ownFolder = true;
    }
    // The folder is returned with a trailing slash so callers can append file names directly.
    x.folder = withSlash(folder);
    return x;
}

bool IsOffered(const QString &offeredList, const QString &path)
{
    // The CR LF after the path marks the end of an entry, so "c:/x/a.1" is not found merely as the
    // start of "c:/x/a.12".
    return offeredList.contains(path + QStringLiteral("\r\n"), Qt::CaseInsensitive);
}

void AddOffered(QString &offeredList, const QString &path)
{
    // Adding is idempotent: a path already on the list, in any letter case, is not appended again.
    if (!IsOffered(offeredList, path))
        offeredList += path + QStringLiteral("\r\n");
}

bool HasNumericExtension(const QString &fileName)
{
    // Only the last seven characters are searched, so the extension has at most six digits; for
    // "07042004_134510.00012" the tail "0.00012" gives "00012", which is all digits, while
    // "notes.txt" gives "txt" and fails.
    const QString tail = fileName.right(7);
    const qsizetype dot = tail.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = tail.mid(dot + 1);
    // A name ending in "." has an empty extension and is rejected, even though all_of would hold
    // for it.
    return !ext.isEmpty() && std::all_of(ext.begin(), ext.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

QVector<DiabassOffer> DiabassFilesToOffer(const QString &folder, const QString &offeredList)
{
    QVector<DiabassOffer> offers;
    // A missing folder yields an empty list rather than an error.
    if (!isFolder(folder))
        return offers;
    const QDir dir(folder);
    // Hidden and system entries are listed too, and sorting by name fixes the order that gives
    // each offer its position.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    // i counts every listed entry, including folders and skipped files, so DiabassOffer::position
    // is an index into this whole listing.
    for (int i = 0; i < entries.size(); ++i) {
        const QFileInfo &fi = entries[i];
        if (!HasNumericExtension(fi.fileName()))
            continue;
        // Only regular files: a link could point anywhere.
        if (fi.isSymLink() || !fi.isFile() || fi.size() > kImportMaxFileBytes)
            continue;
        const QString path = fi.absoluteFilePath();
        cIniFile file(path);
        // Imported files carry Processed = -1, set by ImportDiabassFile; the default "0" keeps
        // files without the key on offer.
        if (NumericValue(
                file.Load(QStringLiteral("Glykodo"), QStringLiteral("Processed"), QStringLiteral("0"))) != 0)
            continue;
        // Files already on the caller's offered list are left out, so each file is offered once
        // per list.
        if (IsOffered(offeredList, path))
            continue;
        offers.append({i, path, DescribeDiabassFile(file)});
    }
    return offers;
}

QString DescribeDiabassFile(cIniFile &file)
{
    // The eight sections are scanned in this order, and marks[s] is the placeholder for
    // sections[s] in text 546; CONSULTATIONS has none, so it only contributes date, time and
    // source.
    static const char *const sections[] = {"GLUCOSE",  "PRESSURE",   "INSULIN",       "INTAKES",
                                           "EXERCISE", "LABORATORY", "CONSULTATIONS", "WEIGHT"};
    static const char *const marks[] = {"[BZ]", "[BD]", "[IN]", "[MZ]", "[SP]", "[LAB]", nullptr, "[KG]"};
    QString text = GetLanguageText(546);
    QString date, time, from;
    // Date, time and source each come from the first section that has them, so a file whose
    // GLUCOSE section lacks them is still described from a later section.
    for (int s = 0; s < 8; ++s) {
        const QString section = QString::fromLatin1(sections[s]);
        if (date.isEmpty())
            date = file.Load(section, QStringLiteral("Date of Import"));
        if (time.isEmpty())
            time = file.Load(section, QStringLiteral("Time of Import"));
        if (from.isEmpty())
            from = file.Load(section, QStringLiteral("Import from"));
        // The count shown is Entries minus NUMSKIPS: a section with 10 entries and 2 skips shows
        // 8, and zero, negative or missing counts show "-".
        const double count = NumericValue(file.Load(section, QStringLiteral("Entries"))) -
                             NumericValue(file.Load(section, QStringLiteral("NUMSKIPS")));
        if (marks[s])
            text.replace(QString::fromLatin1(marks[s]), count > 0 ? NumberText(count) : QStringLiteral("-"));
    }
    // The stored date is ddmmyyyy, so "07042004" becomes "07.04.2004"; with no date in any section
    // the fixed text "30.12.1899" is shown.
    date = date.isEmpty()
               ? QStringLiteral("30.12.1899")
               : date.left(2) + QLatin1Char('.') + date.mid(2, 2) + QLatin1Char('.') + date.right(4);
    // Time hhmm is shown as hh:mm, e.g. "1345" becomes "13:45"; an absent time stays empty.
    if (!time.isEmpty())
        time = time.left(2) + QLatin1Char(':') + time.right(2);
    text.replace(QStringLiteral("[DATUM]"), date);
    text.replace(QStringLiteral("[UHRZEIT]"), time);
    text.replace(QStringLiteral("[VON]"), from);
    // One line in the list, whatever the file holds.
    return CleanImportField(text);
}

QString TakeRemarkChunk(QString &text, int limit)
{
    // Line breaks and pipes are replaced because the chunk ends up as a field of a pipe-separated
    // record; CR LF is handled before lone CR and LF so it becomes one ". ", and "||" goes before
    // "|" for the same reason.
    QString t = text.trimmed();
    t.replace(QStringLiteral("\r\n"), QStringLiteral(". "));
    t.replace(QLatin1Char('\r'), QStringLiteral(". "));
    t.replace(QLatin1Char('\n'), QStringLiteral(". "));
    t.replace(QStringLiteral("||"), QStringLiteral(". "));
    t.replace(QLatin1Char('|'), QLatin1Char(' '));
    // A remark that fits is returned whole and `text` is emptied, which tells the caller nothing
    // is left.
    if (t.size() <= limit) {
        text.clear();
        return t;
    }
    static const QString breaks = QStringLiteral(" .-,;:()[]{}/&+*><");
    // The cut is at the last break character within the first `limit` characters: with limit 10,
    // "abc def ghijkl" is cut after the blank at index 7, giving "abc def" and leaving "ghijkl".
    for (int p = limit; p >= 1; --p) {
        if (breaks.contains(t[p - 1])) {
            QString part = t.left(p);
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            QString rest = t.mid(p);
            while (rest.startsWith(QLatin1Char(' ')))
                rest.remove(0, 1);
            text = rest;
            return part;
        }
    }
    // No break character is in reach, so the text is cut hard at `limit`.
    const QString part = t.left(limit).trimmed();
    text = t.mid(limit).trimmed();
    return part;
}

// ---- import

namespace
{
// Collects imported values as ImportRecord rows and keeps, for each date and time, the positions
// of the rows sharing it, so values of one moment merge into as few rows as possible.
struct DiabassEntryList {
    QVector<ImportRecord> entries;
    QHash<QString, QVector<int>> byMoment; // date + time -> entry positions

    // A value fills the first row of its moment whose cell for `field` is empty, and an equal
    // value already there is dropped as a duplicate. A new row starts only when every row of the
    // moment holds a different value. So two glucose values at 08:00 give two rows, and a systolic
    // value at 08:00 then goes into the first of them.
    void add(const QDate &date, const QString &dateText, const QString &time, const QString &value, int field)
    {
        const QString key = dateText + QLatin1Char(' ') + time;
        // operator[] creates the empty position list the first time a moment is seen.
        auto &list = byMoment[key];
        for (int i : list) {
            QString &cell = entries[i].f[field];
            if (cell.isEmpty()) {
                cell = value;
                return;
            }
            if (cell == value)
                return;
        }
        ImportRecord r;
        r.date = date;
        r.f[FieldDate] = dateText;
        r.f[FieldTime] = time;
        r.f[field] = value;
        // The position is recorded before the append, so it equals the new row's index.
        list.append(int(entries.size()));
        entries.append(r);
    }
};

// One checked, non-skipped record of a section, with its date already parsed and its time
// reformatted.
struct DiabassRecord {
    QDate date;
    QString dateText, time; // "dd.mm.yyyy", "hh:mm"
    QStringList fields;
};

// The records of one section that are not skipped, checked. False with `error` on bad input.
bool readSection(cIniFile &file, const char *section, int fieldCount, QVector<DiabassRecord> &out,
                 QString &error)
{
    const QString name = QString::fromLatin1(section);
    const double entries = NumericValue(file.Load(name, QStringLiteral("ENTRIES")));
    // Only keys that are present count; a huge "Entries" cannot make us loop.
    QVector<qint64> numbers;
    for (const QString &key : file.Keys(name)) {
        bool ok = false;
        const qint64 n = key.trimmed().toLongLong(&ok);
        // Keys that are not whole numbers, or lie below 1 or above ENTRIES, are ignored; this
        // includes the header key "0".
        if (ok && n >= 1 && double(n) <= entries)
            numbers.append(n);
    }
    // Sorting keeps records in numbered order, and removing duplicates drops keys that name the
    // same number twice, such as "3" and " 3".
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    static const QRegularExpression dateRe(QStringLiteral("^\\d{8}$"));
    static const QRegularExpression timeRe(QStringLiteral("^\\d{4}$"));
    for (qint64 n : numbers) {
        QStringList f = SplitFields(file.Load(name, QString::number(n)), QStringLiteral("|"));
        // Short records are padded with empty fields so every index up to fieldCount - 1 exists.
        while (f.size() < fieldCount)
            f << QString();
        for (QString &v : f)
            v = CleanImportField(v);
        // The last field is the record's SKIP flag, and skipped records are dropped before their
        // date and time are checked.
        if (ParseBool(f[fieldCount - 1]))
            continue;
        const QString d = f[0], t = f[1];
        // Dates must be exactly eight digits ddmmyyyy; "31022004" passes the pattern but gives an
        // invalid QDate, so it fails like a malformed one.
        const QDate date = dateRe.match(d).hasMatch()
                               ? QDate(d.right(4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt())
                               : QDate();
        if (!date.isValid()) {
            // The offending text is cut to 20 characters for the message, and the first bad record
            // ends the whole read.
            error = QStringLiteral("invalid date '%1' in %2 record %3").arg(d.left(20), name).arg(n);
            return false;
        }
        // Time must be four digits hhmm with hours at most 23 and minutes at most 59, so "2400"
        // and "1260" are rejected.
        if (!timeRe.match(t).hasMatch() || t.left(2).toInt() > 23 || t.right(2).toInt() > 59) {
            error = QStringLiteral("invalid time '%1' in %2 record %3").arg(t.left(20), name).arg(n);
            return false;
        }
        out.append({date, date.toString(QStringLiteral("dd.MM.yyyy")),
                    t.left(2) + QLatin1Char(':') + t.right(2), f});
    }
    return true;
}
} // namespace

DiabassImportResult ImportDiabassFile(const QString &path, const QString &dataDirectory,
                                      const DiabassImportCallbacks &cb)
{
    DiabassImportResult result;
    // fail turns the result into an error and returns it, so each check can end the import in one
    // statement.
    const auto fail = [&](const QString &description) {
        result.ok = false;
        result.message = QStringLiteral("The following error occurred while importing Diabass data: ") +
                         description + QStringLiteral("\r\nImport canceled.");
        return result;
    };
    const auto status = [&](const char *text) {
        if (cb.status)
            cb.status(QString::fromLatin1(text));
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("file not found: ") + path);
    // The size limit is checked before the file is parsed.
    if (info.size() > kImportMaxFileBytes)
        return fail(QStringLiteral("the file is larger than 256 MB"));

    cIniFile file(path);
    QVector<DiabassRecord> glucose, pressure, intakes, insulin;
    QString error;
    // All four sections are read and checked before any value is collected; the || chain stops at
    // the first section with an error, whose text is then in `error`.
    if (!readSection(file, "GLUCOSE", 8, glucose, error) ||
        !readSection(file, "PRESSURE", 10, pressure, error) ||
        !readSection(file, "INTAKES", 15, intakes, error) ||
        !readSection(file, "INSULIN", 10, insulin, error))
        return fail(error);

    DiabassEntryList list;
    status("Importing blood glucose...");
    qint64 done = 0;
    for (const DiabassRecord &r : glucose) {
        QString bg = r.fields[2];
        // Event 8 marks the value by appending "--" below 40 and "-" otherwise, so 35 becomes
        // "35--" and 120 becomes "120-"; the export writes event 8 for values ending in "-".
        if (r.fields[3] == QLatin1String("8"))
            bg += ParseNumber(bg) < 40 ? QStringLiteral("--") : QStringLiteral("-");
        list.add(r.date, r.dateText, r.time, bg, FieldGlucose);
        // Progress is reported for glucose records only, counting up to their number.
        if (cb.progress)
            cb.progress(++done, glucose.size());
    }
    status("Importing blood pressure...");
    for (const DiabassRecord &r : pressure) {
        list.add(r.date, r.dateText, r.time, r.fields[2], FieldSystolic);
        list.add(r.date, r.dateText, r.time, r.fields[3], FieldDiastolic);
    }
    status("Importing carb intakes...");
    // The setting decides whether intakes are stored as exchange units (formula "*") or as CARBO
    // values; the other field is converted only when the preferred one is not positive.
    const bool exchangeUnits = Settings().bolusFormula == QLatin1String("*");
    for (const DiabassRecord &r : intakes) {
        const QString &bu = r.fields[2], &carbo = r.fields[3];
        const double buValue = ParseNumber(bu), carboValue = ParseNumber(carbo);
        QString value;
        // Without exchange units, CARBO 0 and BU 2.5 give 30; with them, BU 0 and CARBO 45 give 45
        // / 12 = 3.75, rounded to one decimal by RoundHalfUp.
        if (!exchangeUnits) {
            if (carboValue > 0)
                value = carbo;
            else if (buValue > 0)
                value = NumberText(RoundHalfUp(buValue * 12, 0));
        } else {
            if (buValue > 0)
                value = bu;
            else if (carboValue > 0)
                value = NumberText(RoundHalfUp(carboValue / 12, 1));
        }
        // An intake with neither value positive adds nothing.
        if (!value.isEmpty())
            list.add(r.date, r.dateText, r.time, value, FieldBE);
    }
    status("Importing insulin...");
    for (const DiabassRecord &r : insulin) {
        // I1 goes to bolus and I2 to basal, each only when it parses as positive.
        if (ParseNumber(r.fields[2]) > 0)
            list.add(r.date, r.dateText, r.time, r.fields[2], FieldBolus);
        if (ParseNumber(r.fields[3]) > 0)
            list.add(r.date, r.dateText, r.time, r.fields[3], FieldBasal);
    }
    status("Compacting data...");
    QVector<ImportRecord> entries = std::move(list.entries);
    // The stable sort goes by date and then by the hh:mm text, which orders correctly because it
    // is zero-padded; rows of the same moment keep their collection order.
    std::stable_sort(entries.begin(), entries.end(), [](const ImportRecord &a, const ImportRecord &b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.f[FieldTime] < b.f[FieldTime];
    });
    const ImportWriteResult w =
        WriteImportSheets(BuildImportSheets(entries), dataDirectory, ImportWriteMode::Diabass);
    // The counts are set before the write result is checked, so a failed result still reports
    // them.
    result.entries = int(entries.size());
    result.days = w.days;
    if (!w.ok)
        return fail(w.error);
    // The mark is written only after the month files, then read back through a new cIniFile to
    // confirm it is on disk; without it the file would be offered again.
    file.Save(QStringLiteral("Glykodo"), QStringLiteral("Processed"), QStringLiteral("-1"));
    if (cIniFile(path).Load(QStringLiteral("Glykodo"), QStringLiteral("Processed")) != QLatin1String("-1"))
        return fail(QStringLiteral("the file could not be marked as processed: ") + path);
    // An empty status clears the caller's status display.
    if (cb.status)
        cb.status(QString());
    result.ok = true;
    result.message = QString::fromLatin1(kDiabassImportSuccess);
    return result;
}
