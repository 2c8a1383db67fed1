/*
 * Imports blood glucose and related values into the month files from OneTouch text exports,
 * semicolon-separated CSV files with named columns, and GlucoControl rows handed in by the caller.
 * Each path counts its records, asks the confirm callback and may ask the insulin choice callback
 * to split insulin types into bolus and basal. It then feeds the values into an ImportCollector,
 * and writeDays builds and writes the sheets and fills the ImportOutcome. ImportTextFile picks
 * OneTouch or CSV by opening the file with a comma separator first, and the CSV path reopens it
 * with semicolons. Cancellations return an outcome marked canceled with an information icon.
 */
#include "imports/FileImport.h"

#include "imports/ImportDays.h"
#include "imports/cImportCSV.h"
#include "languages/mLanguageText.h"
#include "store/mGlobSub.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace
{
const QString kCrLf = QStringLiteral("\r\n");

// An error outcome: only the message and the icon are set.
ImportOutcome failure(const QString &message, ImportOutcome::Icon icon = ImportOutcome::Icon::Warning)
{
    ImportOutcome o;
    o.message = message;
    o.icon = icon;
    return o;
}

// Used for an empty file, a refused confirmation and a cancelled insulin choice; the record count
// is kept so the caller can still report it.
ImportOutcome canceled(qint64 records, const QString &text = QString::fromLatin1(kImportCanceled))
{
    ImportOutcome o;
    o.canceled = true;
    o.records = records;
    o.message = text;
    o.icon = ImportOutcome::Icon::Information;
    return o;
}

// A remark from an outside file: "#" becomes a blank; its line breaks are kept for the store.
QString cleanRemark(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('#'), QLatin1Char(' '));
    return t.trimmed();
}

// Numbers in their shortest form ("40", not "40.0"); other texts unchanged.
QString shortNumber(const QString &text)
{
    // Up to 12 integer and 9 decimal digits with "." or "," qualify, so "40,0" becomes
    // NumberText(40.0) and "7.50" becomes NumberText(7.5); "12a" or a longer number come back
    // unchanged.
    static const QRegularExpression numeric(QStringLiteral("^[+-]?\\d{1,12}(?:[.,]\\d{0,9})?$"));
    if (!numeric.match(text).hasMatch())
        return text;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return NumberText(t.toDouble());
}

// Writes the collected records; fills the outcome's message.
ImportOutcome writeDays(const ImportCollector &collector, const QString &dataDirectory, qint64 records,
                        const QString &successText, const QString &failurePrefix)
{
    // The collector's records are written in sorted order, and days and records are filled even
    // when the write fails.
    const ImportWriteResult w =
        WriteImportSheets(BuildImportSheets(collector.sorted()), dataDirectory, ImportWriteMode::Files);
    ImportOutcome o;
    o.records = records;
    o.days = w.days;
    if (!w.ok) {
        // The failure message adds the writer's error to the prefix of the source being imported.
        o.message = failurePrefix + w.error + kCrLf + QStringLiteral("Import canceled.");
        o.icon = ImportOutcome::Icon::Warning;
        return o;
    }
    o.ok = true;
    o.message = successText;
    return o;
}

// Asks for the insulin choice when there are types; stores it. False: cancelled.
bool chooseInsulin(const QVector<InsulinType> &types, const QString &dataDirectory, const ImportCallbacks &cb,
                   bool otus, QString &bolusList)
{
    // The list starts as "|", so testing for "|name|" fails for every non-empty name when no
    // choice is made.
    bolusList = QStringLiteral("|");
    if (types.isEmpty())
        return true;
    InsulinChoice choice;
    // A missing callback or a refused dialog cancels the import.
    if (!cb.chooseInsulin || !cb.chooseInsulin(types, choice, otus))
        return false;
    // A choice that CheckInsulinChoice objects to also cancels, and nothing is stored.
    if (!CheckInsulinChoice(types, choice).isEmpty())
        return false;
    // The mapping is stored before any day is written, so it is kept even if the write fails
    // later.
    bolusList = InsulinKeyList(types, choice.bolus);
    WriteInsulinMapping(dataDirectory, InsulinMappingText(types, choice));
    return true;
}

bool confirmed(const ImportCallbacks &cb, qint64 records)
{
    // Without a confirm callback the import goes ahead.
    return !cb.confirm || cb.confirm(records);
}

void step(const ImportCallbacks &cb, qint64 value, qint64 max)
{
    if (cb.progress)
        cb.progress(value, max);
}

// "04.05.2004" / "4/5/04" in day-first or month-first order.
QDate otusDate(const QString &text, bool monthFirst)
{
    // Takes three numbers with single non-digit separators. A four-digit first part is read as
    // year-month-day, e.g. "2004-05-04". Otherwise "04.05.2004" is 4 May 2004 day-first and 5
    // April month-first.
    static const QRegularExpression parts(QStringLiteral("^(\\d{1,4})\\D(\\d{1,2})\\D(\\d{2,4})$"));
    const QRegularExpressionMatch m = parts.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    int a = m.captured(1).toInt(), b = m.captured(2).toInt(), y = m.captured(3).toInt();
    if (m.captured(1).size() == 4) // year first
        return QDate(a, b, y);
    // Two-digit years are taken as 20yy, so "4/5/04" falls in 2004, and three-digit years give an
    // invalid date.
    if (m.captured(3).size() == 2)
        y += 2000;
    if (m.captured(3).size() == 3)
        return {};
    return monthFirst ? QDate(y, a, b) : QDate(y, b, a);
}

ImportOutcome importOtus(cImportCSV &file, const QString &dataDirectory, const ImportCallbacks &cb)
{
    const QString failurePrefix =
        QStringLiteral("The following error occurred while importing OneTouch data: ");
    const QStringList &lines = file.Lines();
    qint64 records = 0;
    // Lines before index 7 are not data; only the non-blank lines after them are counted.
    for (qsizetype i = 7; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            ++records;
    if (records == 0)
        return canceled(0);
    if (!confirmed(cb, records))
        return canceled(records);

    QVector<InsulinType> types;
    QVector<QStringList> rows;
    rows.reserve(records);
    // All rows are split and cleaned first, so the insulin names of type 30 rows are known before
    // the choice dialog.
    for (qsizetype i = 7; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        QStringList f = file.SplitLine(lines[i]);
        for (QString &v : f)
            v = CleanImportField(v);
        // Each distinct non-empty name in column 13 of a type 30 row becomes an insulin type whose
        // key and name are both that name.
        if (f.value(6) == QLatin1String("30")) {
            const QString name = f.value(13);
            if (!name.isEmpty() &&
                std::none_of(types.begin(), types.end(), [&](const InsulinType &t) { return t.key == name; }))
                types.append({name, name});
        }
        rows.append(f);
    }
    QString bolusList;
    if (!chooseInsulin(types, dataDirectory, cb, true, bolusList))
        return canceled(records);

    const bool monthFirst = lines.size() > 3 && file.SplitLine(lines[3]).value(0).contains(
                                                    QLatin1String("M.D.Y"), Qt::CaseInsensitive);
    ImportCollector collector(CompressMinutes());
    static const char *const ketone[] = {"-", "o", "+", "++", "+++"};
    qint64 n = 0;
    for (const QStringList &f : rows) {
        // Progress counts every row, including rows later skipped for a bad date.
        step(cb, ++n, records);
        const QDate date = otusDate(f.value(1), monthFirst);
        if (!date.isValid())
            continue;
        // FormatTime is always given true here, where the CSV path passes the rounding setting
        // instead.
        const QString time = FormatTime(f.value(2), true);
        const QString value = f.value(3);
        // Column 6 holds the record type; an empty one becomes -1 and falls to the default case,
        // which drops the row.
        const int type = f.value(6).isEmpty() ? -1 : f.value(6).toInt();
        switch (type) {
        case 10:
        case 11:
        case 12:
            collector.collect(date, time, value, FieldGlucose);
            break;
        case 30:
            // Type 30 goes to bolus only when its non-empty name is in the chosen bolus list;
            // otherwise, including when there are no insulin types at all, it is basal.
            collector.collect(date, time, value,
                              bolusList.contains(QLatin1Char('|') + f.value(13) + QLatin1Char('|')) &&
                                      !f.value(13).isEmpty()
                                  ? FieldBolus
                                  : FieldBasal);
            break;
        case 40:
            collector.collect(date, time, value, FieldBasal);
            break;
        case 41:
            collector.collect(date, time, value, FieldBolus);
            break;
        case 50:
        case 55:
            collector.collect(date, time, value, FieldBE);
            break;
        case 90:
            collector.collect(date, time, value, FieldSystolic);
            break;
        case 91:
            collector.collect(date, time, value, FieldDiastolic);
            break;
        case 110:
        case 111:
        case 112:
        case 113:
        case 114:
            // Types 110 to 114 index the five ketone marks, 110 giving "-" and 114 "+++", and the
            // value column is not used.
            collector.collect(date, time, QString::fromLatin1(ketone[type - 110]), FieldKetone);
            break;
        case 170:
        case 171:
        case 172:
        case 173:
        case 174:
        case 175:
            collector.collect(date, time, value, FieldRemark);
            break;
        default:
            break;
        }
    }
    return writeDays(collector, dataDirectory, records, QString::fromLatin1(kImportSuccess), failurePrefix);
}

ImportOutcome importCsv(const QString &path, const QString &dataDirectory, const ImportCallbacks &cb)
{
    const QString failurePrefix = QStringLiteral("The following error occurred while importing CSV data: ");
    cImportCSV file;
    if (!file.OpenFileCsv(path, QString(), true, QStringLiteral(";"), false))
        return failure(failurePrefix + file.ErrorText() + kCrLf + QStringLiteral("Import canceled."));
    // The record count from cImportCSV drives both the confirmation and the progress maximum.
    qint64 records = file.Recordcount();
    if (records == 0)
        return canceled(0);
    if (!confirmed(cb, records))
        return canceled(records);
    // The rounding setting is read once for the whole file.
    const bool round5 = ValueSettings().roundTo5Minutes;
    ImportCollector collector(CompressMinutes());
    // Columns looked up once; a missing one reads as empty (column 0).
    const auto column = [&](const char *name) { return file.ColumnOf(QString::fromLatin1(name)); };
    const int cDay = column("DAY"), cTime = column("TIME"), cBg = column("BG_LEVEL"),
              cBolus = column("BOLUS"), cBasal = column("BASAL"), cBe = column("CH_BE_KHE"),
              cPressure = column("BLOODPRESSURE"), cKetone = column("KETONE"), cRemark = column("REMARK");
    const auto field = [&](int c) { return CleanImportField(file.GetValue(c)); };
    qint64 n = 0;
    for (; !file.Eof(); file.MoveNext()) {
        // Blank lines are skipped before the progress step, so they do not advance it.
        if (file.Fields().size() == 1 && file.Fields()[0].trimmed().isEmpty())
            continue; // blank line
        step(cb, ++n, records);
        // Rows whose day does not parse are skipped after the progress step.
        const QDate date = ParseImportDay(field(cDay));
        if (!date.isValid())
            continue;
        QString time = field(cTime);
        // An empty time is passed on empty rather than formatted.
        if (!time.isEmpty())
            time = FormatTime(time, round5);
        collector.collect(date, time, field(cBg), FieldGlucose);
        // Insulin and BE values go through RoundedImportNumber, while glucose and ketone are taken
        // as cleaned.
        collector.collect(date, time, RoundedImportNumber(field(cBolus)), FieldBolus);
        collector.collect(date, time, RoundedImportNumber(field(cBasal)), FieldBasal);
        collector.collect(date, time, RoundedImportNumber(field(cBe)), FieldBE);
        const QString pressure = field(cPressure);
        // Pressure "120/80" gives systolic "120" and diastolic "80"; without a slash the whole
        // text is systolic.
        const qsizetype slash = pressure.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            collector.collect(date, time, pressure, FieldSystolic);
        } else {
            collector.collect(date, time, pressure.left(slash).trimmed(), FieldSystolic);
            collector.collect(date, time, pressure.mid(slash + 1).trimmed(), FieldDiastolic);
        }
        collector.collect(date, time, field(cKetone), FieldKetone);
        // The remark is read raw and passed through cleanRemark rather than CleanImportField.
        collector.collect(date, time, cleanRemark(file.GetValue(cRemark)), FieldRemark);
    }
    file.CloseFile();
    return writeDays(collector, dataDirectory, records, QString::fromLatin1(kImportSuccess), failurePrefix);
}
} // namespace

// The checks are substring tests on the lower-cased path, the GlucoControl name first;
// "data.txt.bak" counts as text, and anything else goes to the Diabass check.
ImportKind ImportKindOf(const QString &path)
{
    const QString p = path.toLower();
    if (p.contains(QLatin1String("glucocontrol.mdb")))
        return ImportKind::GlucoControl;
    if (p.contains(QLatin1String(".txt")) || p.contains(QLatin1String(".csv")))
        return ImportKind::Text;
    return ImportKind::DiabassCheck;
}

QString ImportQuestionText(qint64 records)
{
    // The count is grouped by FormatNumberGrouped with no decimals.
    return QStringLiteral("There are ") + FormatNumberGrouped(double(records), 0) +
           QStringLiteral(" records to be imported. Are you sure to continue?") + kCrLf + kCrLf +
           QStringLiteral(
               "Note: Glykodo data will be overwritten by the imported blood glucose values if they are "
               "existing for the same date!");
}

ImportOutcome ImportTextFile(const QString &path, const QString &dataDirectory, const ImportCallbacks &cb)
{
    // The OneTouch test reads the first line with its own separator.
    cImportCSV otus;
    // The file is first opened with a comma separator only to recognise a OneTouch export by its
    // first line; if this open fails, its error number and text make up the message.
    if (!otus.OpenFileCsv(path, QString(), false, QStringLiteral(","), true))
        return failure(
            QStringLiteral("THe following error occurred while checking the csv-file structure: ") +
            QString::number(otus.ErrorNumber()) + QStringLiteral(" - ") + otus.ErrorText());
    // A first field starting with ONETOUCH, in any letter case, hands the already opened file to
    // importOtus.
    if (!otus.Lines().isEmpty() && otus.SplitLine(otus.Lines().first())
                                       .value(0)
                                       .trimmed()
                                       .startsWith(QLatin1String("ONETOUCH"), Qt::CaseInsensitive))
        return importOtus(otus, dataDirectory, cb);

    // Structure check: the header must name DAY and TIME.
    QString header;
    // The header is the first non-blank line, and its ';'-separated names are compared trimmed and
    // upper-cased, so "day ; Time" qualifies.
    for (const QString &l : otus.Lines())
        if (!l.trimmed().isEmpty()) {
            header = l.trimmed();
            break;
        }
    // The comma-separated open is closed before importCsv opens the file again with ';'.
    otus.CloseFile();
    QStringList names;
    for (const QString &n : header.split(QLatin1Char(';')))
        names << n.trimmed().toUpper();
    // Without DAY and TIME, text 553 is shown with the required and the full column lists filled
    // in.
    if (!names.contains(QLatin1String("DAY")) || !names.contains(QLatin1String("TIME")))
        return failure(
            GetLanguageText(553, QStringLiteral("DAY;TIME;") + kCrLf + kCrLf,
                            QStringLiteral("DAY;TIME;KETONE;BG_LEVEL;CH_BE_KHE;BOLUS;BASAL;BLOODPRESSURE;"
                                           "REMARK")));
    return importCsv(path, dataDirectory, cb);
}

ImportOutcome ImportGlucoControlData(const GlucoControlData &data, const QString &dataDirectory,
                                     const ImportCallbacks &cb)
{
    // The row count is taken before any filtering and is what the user confirms.
    const qint64 records = data.controles.size();
    if (records == 0)
        return canceled(0);
    if (!confirmed(cb, records))
        return canceled(records);
    QVector<InsulinType> types = data.tiposInsulina;
    // Insulin types are offered sorted by name.
    std::stable_sort(types.begin(), types.end(),
                     [](const InsulinType &a, const InsulinType &b) { return a.name < b.name; });
    QString bolusList;
    if (!chooseInsulin(types, dataDirectory, cb, false, bolusList))
        return canceled(records, QStringLiteral("GlucoControl import was canceled."));

    // Pointers into data.controles are sorted instead of copies; they stay valid because data is
    // not changed during the import.
    QVector<const GlucoControlRow *> rows;
    rows.reserve(data.controles.size());
    for (const GlucoControlRow &r : data.controles)
        rows.append(&r);
    // Rows with an invalid date sort first and are then skipped, and the rest go in date order,
    // equal dates keeping their input order.
    std::stable_sort(rows.begin(), rows.end(), [](const GlucoControlRow *a, const GlucoControlRow *b) {
        if (a->fecha.isValid() != b->fecha.isValid())
            return !a->fecha.isValid();
        return a->fecha < b->fecha;
    });
    ImportCollector collector(CompressMinutes());
    qint64 n = 0;
    for (const GlucoControlRow *r : rows) {
        step(cb, ++n, records);
        if (!r->fecha.isValid())
            continue;
        // The row's values are set directly on the record that append returns, with the time cut
        // to the minute.
        ImportRecord &rec = collector.append(r->fecha.date(), r->fecha.toString(QStringLiteral("HH:mm")));
        rec.f[FieldGlucose] = shortNumber(CleanImportField(r->glucosa));
        rec.f[FieldRemark] = cleanRemark(r->comentarios);
        const QString insulin = shortNumber(CleanImportField(r->insulina));
        QString units = insulin;
        units.replace(QLatin1Char(','), QLatin1Char('.'));
        // Insulin is stored only when it reads as a positive number once a decimal comma becomes a
        // point; it goes to bolus when its type id is in the chosen bolus list and to basal
        // otherwise.
        bool numeric = false;
        const double v = units.toDouble(&numeric);
        if (numeric && v > 0) {
            const bool bolus =
                bolusList.contains(QLatin1Char('|') + CleanImportField(r->idTipoInsulina) + QLatin1Char('|'));
            rec.f[bolus ? FieldBolus : FieldBasal] = insulin;
        }
    }
    return writeDays(
        collector, dataDirectory, records,
        QStringLiteral("All GlucoControl data was imported successfully. Welcome to Glykodo! :-)"),
        QStringLiteral("The following error occurred while importing GlucoControl data: "));
}
