// The export of a period as a DIABASS exchange file.
#include "evaluation/StatisticsEngine.h"
#include "imports/Diabass.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/CodePage.h"
#include "store/MonthFile.h"
#include "store/Profile.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

namespace
{
// Line end of the exchange file format, ending every header and record line.
const QString kCrLf = QStringLiteral("\r\n");

// One section of the exchange file: its bracketed name, the field list written as record 0, and
// the record lines collected so far, each already ending in CR LF.
struct Section {
    const char *name;
    const char *header;
    QStringList records;
};

// Builds "n=f1|f2|...\r\n": record(3, {"07042004", "1345"}) gives "3=07042004|1345\r\n", so fields
// must not contain "|" or line breaks.
QString record(int n, const QStringList &fields)
{
    return QString::number(n) + QLatin1Char('=') + fields.join(QLatin1Char('|')) + kCrLf;
}

bool platformNumeric(const QString &text)
{
    // Accepts an optionally signed decimal with "." or "," and surrounding blanks, such as "12", "
    // -1,5 " or ".5"; "12a" and an empty string fail.
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    return re.match(text).hasMatch();
}

QString dotted(QString s)
{
    // Turns a decimal comma into a point, e.g. "1,5" into "1.5".
    return s.replace(QLatin1Char(','), QLatin1Char('.'));
}
} // namespace

DiabassExportRequest DiabassExportRequestFor(const QString &dataDirectory, const QDate &from, const QDate &to,
                                             int slotIndex)
{
    // Fills a request from the stored profile and settings; anything the profile does not give
    // keeps the request's default.
    DiabassExportRequest r;
    r.dataDirectory = dataDirectory;
    r.from = from;
    r.to = to;
    const ProfileData p = ReadProfile(ProfilePathOf(dataDirectory), false);
    const QStringList ranges = SlotRanges(p.slotTimes);
    // An index outside the profile's slot ranges falls back to the whole day.
    r.slotText =
        slotIndex >= 0 && slotIndex < ranges.size() ? ranges[slotIndex] : QStringLiteral("00:00-23:59");
    r.bolusName = p.bolus;
    r.basalName = p.basal;
    // The action hours come from the bolus insulin entry whose name matches the profile's bolus;
    // if several match the last wins, and with no match they stay 0.
    for (const InsulinEntry &e : p.bolusInsulins)
        if (!p.bolus.isEmpty() && e.name == p.bolus)
            r.bolusActionHours = e.duration;
    r.convertUnits = Settings().convertUnits;
    r.bolusFormula = Settings().bolusFormula;
    return r;
}

QString DiabassExportText(const DiabassExportRequest &request, int importId)
{
    // Each header names the fields in the order the records below fill them, and the last field of
    // every section is SKIP, always written as 0.
    Section glucose{"GLUCOSE", "DDMMYYYY|HHMM|BG|EVENT|EVENT_DESC|COMMENT|CONTROL|SKIP", {}};
    Section pressure{"PRESSURE", "DDMMYYYY|HHMM|SYS|DIA|PULSE|MAP|EVENT|EVENT_DESC|COMMENT|SKIP", {}};
    Section insulin{"INSULIN", "DDMMYYYY|HHMM|I1|I2|RAPID|TYPE|EVENT|EVENT_DESC|COMMENT|SKIP", {}};
    Section intakes{
        "INTAKES",
        "DDMMYYYY|HHMM|BU|CARBO|FAT|PROTEIN|WATER|CHOL|FIBRES|KCAL|DESC|EVENT|EVENT_DESC|COMMENT|SKIP",
        {}};
    // Only times inside this slot are exported.
    const StatZeitfenster slot = StatZeitfensterAus(request.slotText);
    // Bolus insulins with under 5 action hours, including 0 for none, are written with RAPID -1
    // and the others with 0.
    const QString rapid = request.bolusActionHours < 5 ? QStringLiteral("-1") : QStringLiteral("0");
    const bool exchangeUnits = request.bolusFormula == QLatin1String("*");
    const DayRow defaults = DefaultTimes();
    const QString zero = QStringLiteral("0");

    QVector<DayRecord> month;
    int loadedYear = 0, loadedMonth = 0;
    QHash<int, int> dayIndex;
    // Days are walked one by one, and the month file is read only when the month changes; dayIndex
    // maps a day of the month to its record, so days without a record are skipped.
    for (QDate day = request.from; day.isValid() && day <= request.to; day = day.addDays(1)) {
        if (day.year() != loadedYear || day.month() != loadedMonth) {
            loadedYear = day.year();
            loadedMonth = day.month();
            month = ReadMonthDays(loadedYear, loadedMonth, request.dataDirectory);
            dayIndex.clear();
            for (int i = 0; i < month.size(); ++i)
                dayIndex.insert(month[i].day, i);
        }
        // Remarks wait here: each non-empty sheet remark is appended, and glucose records take
        // them off as COMMENT in chunks of at most 230 characters; whatever no glucose record
        // takes is dropped at the end of the day.
        QString pending;
        const auto it = dayIndex.constFind(day.day());
        if (it != dayIndex.constEnd()) {
            const DayRecord &rec = month[*it];
            const QString d = day.toString(QStringLiteral("ddMMyyyy"));
            // Sheets are visited from the last to the first.
            for (int s = int(rec.sheets.size()) - 1; s >= 0; --s) {
                const SheetRecord &sheet = rec.sheets[s];
                // A sheet whose times row is empty uses the default times.
                const DayRow &times = RowIsEmpty(sheet.rows[RowTimes]) ? defaults : sheet.rows[RowTimes];
                const QString remark = sheet.remark.trimmed();
                if (!remark.isEmpty())
                    pending += (pending.isEmpty() ? QString() : QStringLiteral(", ")) + remark;
                const DayRow &bg = sheet.rows[RowGlucose];
                QString unit;
                // With conversion on, the unit is detected once from the whole glucose row and
                // each value passes through ConvertGlucose with "mg/dl" and that unit.
                if (request.convertUnits)
                    unit = DetectUnit(QStringList(bg.begin(), bg.end()));
                for (int k = 0; k < kColumns; ++k) {
                    const QString t24 = To24h(times[k]);
                    // A column whose time lies outside the slot contributes nothing, not even a
                    // remark chunk.
                    if (!slot.contains(t24))
                        continue;
                    // The record time is hhmm, e.g. "08:30" becomes "0830".
                    const QString t = QString(t24).remove(QLatin1Char(':'));
                    const QString &g = bg[k];
                    double v = ParseGlucose(g);
                    if (request.convertUnits)
                        v = ConvertGlucose(v, QStringLiteral("mg/dl"), unit, true);
                    // Only positive glucose values are written, and a value ending in "-" gets
                    // event 8, matching the import, which appends "-" for that event.
                    if (v > 0) {
                        const QString event = g.endsWith(QLatin1Char('-')) ? QStringLiteral("8") : zero;
                        glucose.records << record(int(glucose.records.size()) + 1,
                                                  {d, t, NumberText(v), event, QString(),
                                                   TakeRemarkChunk(pending, 230), zero, zero});
                    }
                    const QString &bp = sheet.rows[RowPressure][k];
                    if (!bp.isEmpty()) {
                        // Pressure is split after its leading digits: "120/80" gives SYS "120" and
                        // DIA "80", skipping the one separator character.
                        qsizetype cut = 0;
                        while (cut < bp.size() && bp[cut].isDigit())
                            ++cut;
                        pressure.records << record(int(pressure.records.size()) + 1,
                                                   {d, t, bp.left(cut), bp.mid(cut + 1), zero, zero, zero,
                                                    QString(), QString(), zero});
                    }
                    const QString &bolus = sheet.rows[RowBolus][k];
                    if (!bolus.isEmpty())
                        insulin.records << record(int(insulin.records.size()) + 1,
                                                  {d, t, EvaluateCell(bolus), zero, rapid, request.bolusName,
                                                   zero, QString(), QString(), zero});
                    QString basal = sheet.rows[RowBasal][k];
                    if (!basal.isEmpty()) {
                        // Everything from the first colon on is cut off, so "12:30" leaves "12",
                        // and the rest is written only if it reads as a number.
                        const qsizetype colon = basal.indexOf(QLatin1Char(':'));
                        if (colon >= 0)
                            basal.truncate(colon);
                        if (platformNumeric(basal))
                            insulin.records << record(int(insulin.records.size()) + 1,
                                                      {d, t, QString(), basal, zero, request.basalName, zero,
                                                       QString(), QString(), zero});
                    }
                    const QString &be = sheet.rows[RowBE][k];
                    if (!be.isEmpty()) {
                        // The BE cell is evaluated once. With exchange units the result is BU and
                        // CARBO is BU times 12, so 2 gives 24. Otherwise the result is CARBO and
                        // BU is CARBO / 12 rounded to one decimal, so 30 gives 2.5.
                        const QString x = EvaluateCell(be);
                        QString bu, carbo;
                        if (exchangeUnits) {
                            bu = x;
                            carbo = NumberText(double(ParseNumber(x)) * 12);
                        } else {
                            carbo = x;
                            bu = NumberText(RoundHalfUp(double(ParseNumber(x)) / 12, 1));
                        }
                        // Both numbers are written with a decimal point; seven empty fields FAT to
                        // DESC, then EVENT 0, empty EVENT_DESC and COMMENT, and SKIP 0 make up the
                        // 15 header fields.
                        QStringList f{d, t, dotted(bu), dotted(carbo)};
                        for (int i = 0; i < 7; ++i)
                            f << QString();
                        f << zero << QString() << QString() << zero;
                        intakes.records << record(int(intakes.records.size()) + 1, f);
                    }
                }
                // dayDone is called once for each sheet of a day that has a record.
                if (request.dayDone)
                    request.dayDone();
            }
        }
    }

    // All sections carry the same import date and time, taken once after the data were read.
    const QDateTime now = Clock::now();
    QString text;
    // Sections appear in this order and only when they have records; each but INTAKES is followed
    // by a blank line, and the text ends with one more CR LF.
    for (Section *s : {&glucose, &pressure, &insulin, &intakes}) {
        if (s->records.isEmpty())
            continue;
        text += QLatin1Char('[') + QLatin1String(s->name) + QLatin1Char(']') + kCrLf;
        text += QStringLiteral("Import From=Glykodo") + kCrLf;
        text += QStringLiteral("Import ID=") + QString::number(importId) + kCrLf;
        text += QStringLiteral("Import Type=13") + kCrLf;
        text += QStringLiteral("Date of Import=") + now.toString(QStringLiteral("ddMMyyyy")) + kCrLf;
        text += QStringLiteral("Time of Import=") + now.toString(QStringLiteral("HHmm")) + kCrLf;
        // Entries equals the number of records, numbered 1 to Entries, and NUMSKIPS is 0 because
        // no record is written with SKIP set.
        text += QStringLiteral("Entries=") + QString::number(s->records.size()) + kCrLf;
        text += QStringLiteral("From=") + request.from.toString(QStringLiteral("ddMMyyyy")) + kCrLf;
        text += QStringLiteral("Until=") + request.to.toString(QStringLiteral("ddMMyyyy")) + kCrLf;
        text += QStringLiteral("NUMSKIPS=0") + kCrLf;
        text += QStringLiteral("0=") + QLatin1String(s->header) + kCrLf;
        text += s->records.join(QString());
        if (s != &intakes)
            text += kCrLf;
    }
    text += kCrLf;
    return text;
}

DiabassExportResult ExportToDiabass(const DiabassExportRequest &request)
{
    DiabassExportResult r;
    // Errors found once the folder is known go through fail, which sets the warning flag; the two
    // missing-setting cases below return text 545 or 544 without it.
    const auto fail = [&](const QString &description) {
        r.ok = false;
        r.warning = true;
        r.message =
            QStringLiteral("The following error occurred while exporting data to Diabass: ") + description;
        return r;
    };
    // The import id is the stored Diabass/IDImport setting plus one, so a missing setting gives 1.
    const int importId = int(NumericValue(ReadSetting(QString(), QStringLiteral("Diabass"),
                                                      QStringLiteral("IDImport"), QStringLiteral("0")))) +
                         1;
    QString folder;
    long long patient = 0;
    // An explicit outDir is used as it is, with patient 0.
    if (!request.outDir.isEmpty()) {
        folder = request.outDir;
    } else {
        const QString pro =
            ReadRegistryValue(QString::fromLatin1(kDiabassProKey), QStringLiteral("ImportDir"));
        // An existing Pro folder also needs a current patient id of at least 1; otherwise text 545
        // is returned and nothing is written.
        if (!pro.isEmpty() && QFileInfo(pro).isDir()) {
            folder = pro;
            patient = (long long)NumericValue(
                ReadRegistryValue(QString::fromLatin1(kDiabassProKey), QStringLiteral("CurrentPatientID")));
            if (patient < 1) {
                r.textId = 545;
                r.message = GetLanguageText(545);
                return r;
            }
        } else {
            folder = ReadRegistryValue(QString::fromLatin1(kDiabassStdKey), QStringLiteral("ImportDir"));
            // Only emptiness of the standard folder is checked here; its existence is checked
            // below with the other conditions.
            if (folder.isEmpty()) {
                r.textId = 544;
                r.message = GetLanguageText(544);
                return r;
            }
        }
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!request.from.isValid() || !request.to.isValid())
        return fail(QStringLiteral("the period has no valid dates"));
    // A period of more than 36600 days between the dates is refused.
    if (request.to.toJulianDay() - request.from.toJulianDay() > 36600)
        return fail(QStringLiteral("the period is longer than 100 years"));
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("the folder '%1' does not exist").arg(folder));

    // The whole text is built and encoded to code page 1252 before any file is created.
    const QByteArray bytes = CodePage::encode(DiabassExportText(request, importId), 1252);
    // The extension is the patient id padded to five digits: patient 42 gives ".00042", and an
    // outDir gives ".00000".
    const QString suffix = QStringLiteral(".%1").arg(patient, 5, 10, QLatin1Char('0'));
    // The temporary file is created in the target folder with a name starting with a dot, so the
    // rename below stays within that folder.
    QTemporaryFile tmp(folder + QStringLiteral(".glykodo-export-XXXXXX"));
    if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush())
        return fail(tmp.errorString());
    // Never replace a file: wait at most twice for the next second, then give up.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString path = folder + Clock::now().toString(QStringLiteral("ddMMyyyy_HHmmss")) + suffix;
        // QFile::rename does not overwrite an existing file, and the exists check skips a name
        // that is already taken before trying it.
        if (!QFileInfo::exists(path) && tmp.rename(path)) {
            // After a successful rename the file must no longer be deleted when tmp goes out of
            // scope.
            tmp.setAutoRemove(false);
            tmp.close();
            // Owner may read and write; group and others may only read.
            QFile::setPermissions(path,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            r.ok = true;
            r.path = QFileInfo(path).absoluteFilePath();
            r.message = QString::fromLatin1(kDiabassExportDone);
            return r;
        }
        // Between attempts the next second is awaited so the next name differs; without a callback
        // the thread sleeps the rest of the current second, e.g. 700 ms when called at 300 ms
        // past.
        if (attempt < 2) {
            if (request.waitNextSecond)
                request.waitNextSecond();
            else
                QThread::msleep(1000 - Clock::now().time().msec());
        }
    }
    // After three taken names tmp still removes its file automatically, so nothing is left behind
    // in the folder.
    return fail(QStringLiteral("a file of that name already exists in '%1'").arg(folder));
}
