/*
 * Supplies the values for a report that a cOrvParser fills in. NeedData answers single
 * placeholders, NeedListData feeds three lists, and EvalIF answers the REMARK, PUMPER and
 * WINWORD_AVAILABLE conditions. List 1 gives one record per non-empty day sheet, list 2 one record
 * per filled column of those sheets, and list 3 one record per pump basal profile. All of them
 * share one walk: m_cursor (the date) and m_sheet (0 to m_ns extra sheets) move forward through
 * advance(). tagFuerDruckLaden() loads the current sheet into m_tag from month files that are
 * cached per month. start() resets the walk, and ReportBildLesen parses picture placeholders.
 */
#include "reports/ReportData.h"

#include "languages/mLanguageText.h"
#include "pump/BasalProfiles.h"
#include "store/StoredText.h"
#include "store/mGlobSub.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace
{
// Lower bound for a picture side: a field "005" becomes 16, while "400" stays 400.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 4000;

// Three digits of a picture size, clamped as the charts clamp every picture.
bool sizeAt(const QString &t, qsizetype pos, int &out)
{
    // Needs three characters from pos; a negative pos or a text that ends earlier fails instead of
    // reading past the end.
    if (pos < 0 || pos + 3 > t.size())
        return false;
    int v = 0;
    for (qsizetype i = pos; i < pos + 3; ++i) {
        // QChar::isDigit also accepts non-ASCII digits, so the code point check keeps digitValue
        // to 0 to 9; "4a0" fails.
        if (!t.at(i).isDigit() || t.at(i).unicode() > 127)
            return false;
        v = v * 10 + t.at(i).digitValue();
    }
    // Example: "400" gives v = 400, which lies inside the bounds and is kept.
    out = std::clamp(v, kMinSide, kMaxSide);
    return true;
}

// ASCII only, unlike QChar::isDigit, so full-width or other script digits never count as part of a
// number here.
bool asciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A converted glucose value without the float's noise (conversions keep at most one decimal).
double clean(float v)
{
    // Rounds to six decimals, so a float such as 5.5500001 comes back as 5.55 before it is
    // compared or shown.
    return RoundHalfUp(double(v), 6);
}

// 21 characters long; the profile number of a basal picture starts right after it.
const QLatin1String kBasalPrefix("[GRAPHIC_BASALPROFILE");
} // namespace

// Works on an upper-case copy, but b.text keeps the text as given. out is assigned only on
// success, so a false return leaves it untouched.
bool ReportBildLesen(const QString &text, ReportBild &out)
{
    ReportBild b;
    b.text = text;
    const QString upper = text.toUpper();
    if (!upper.startsWith(QLatin1String("[GRAPHIC_")) || !upper.endsWith(QLatin1Char(']')))
        return false;
    if (upper.startsWith(kBasalPrefix)) {
        b.basal = true;
        qsizetype i = kBasalPrefix.size();
        // The profile number is 1 to 9 digits, which always fits in an int for the toInt below.
        while (i < upper.size() && asciiDigit(upper.at(i)))
            ++i;
        if (i == kBasalPrefix.size() || i - kBasalPrefix.size() > 9)
            return false;
        b.profile = upper.mid(kBasalPrefix.size(), i - kBasalPrefix.size()).toInt();
        // The search starts at 20, the last prefix character, so it finds the first '_' after the
        // profile number. In "[GRAPHIC_BASALPROFILE3_400_300]" us is 22: the width is read at 23
        // to 25 and the height at 27 to 29.
        const qsizetype us = upper.indexOf(QLatin1Char('_'), 20);
        if (us < 0 || !sizeAt(upper, us + 1, b.width) || !sizeAt(upper, us + 5, b.height))
            return false;
        out = b;
        return true;
    }
    // "[graphic_type3_sel7_400_300_border1]": the characters at fixed positions count.
    if (upper.size() < 28 || !asciiDigit(upper.at(13)) || !asciiDigit(upper.at(18)))
        return false;
    b.chart = upper.at(13).digitValue();
    // Only chart types 0 to 6 are accepted.
    if (b.chart > 6) // 5: time in ranges, 6: AGP
        return false;
    // A selection digit above 7 is capped: "SEL9" gives slot 7.
    b.slot = std::min(upper.at(18).digitValue(), 7);
    if (!sizeAt(upper, 20, b.width) || !sizeAt(upper, 24, b.height))
        return false;
    // The border digit is read only when the text runs past index 35; a text without it gets frame
    // 0.
    b.frame = upper.size() > 35 && asciiDigit(upper.at(34)) ? upper.at(34).digitValue() : 0;
    out = b;
    return true;
}

// Reads the pump file once per host. Profile ids and names stay in matching positions, so list 3
// and bild() can index both with m_profileIndex.
ReportHost::ReportHost(cOrvParser &parser, ReportKontext kontext) : m_p(parser), m_k(std::move(kontext))
{
    PumpFile pump(m_k.dataDirectory);
    pump.read();
    m_pumpType = pump.type;
    // The profiles in the order of the file's list ("Profile"/"ID-n"), which has gaps after
    // deletions; section numbers 1 ... N would miss profiles and show deleted ones.
    for (const BasalProfile &p : pump.profiles) {
        m_profileIds.push_back(p.id);
        m_profileNames.push_back(p.name);
    }
    start();
}

// Puts the walk back on the first date and clears the collected pictures. m_loadedSheet = -1
// forces tagFuerDruckLaden to reload. The month cache (m_monthKey, m_month) is kept.
void ReportHost::start()
{
    m_cursor = m_k.von;
    m_sheet = 0;
    m_ns = 0;
    m_column = -1;
    m_tag = Tag();
    m_loadedSheet = -1;
    m_bilder.clear();
    m_firstBasalText.clear();
    m_profileIndex = 0;
    m_pumpListRunning = false;
}

// Caches one month of day records, keyed as year*12 + month-1; March 2024 gives 24290. Only a
// change of month reads a file and counts m_filesRead. The returned pointer points into m_month
// and is valid until the next month change.
const DayRecord *ReportHost::dayRecord(const QDate &date)
{
    const int key = date.year() * 12 + date.month() - 1;
    if (key != m_monthKey) {
        m_monthKey = key;
        m_month = ReadMonthDays(date.year(), date.month(), m_k.dataDirectory);
        ++m_filesRead;
        m_dayIndex.fill(-1);
        // Maps day numbers 1 to 31 to record indexes. Records outside that range are ignored, and
        // for a duplicate day the later record wins.
        for (int i = 0; i < m_month.size(); ++i)
            if (m_month[i].day >= 1 && m_month[i].day <= 31)
                m_dayIndex[size_t(m_month[i].day)] = i;
    }
    // A day with no record gives nullptr; callers treat it as an empty sheet.
    const int i = m_dayIndex[size_t(date.day())];
    return i < 0 ? nullptr : &m_month[i];
}

// Fills out from sheet `sheet` of the day and sets ns to its extra sheet count (never negative). A
// missing day or sheet index gives a default-constructed SheetRecord.
void ReportHost::readSheet(const QDate &date, int sheet, Tag &out, int &ns)
{
    out = Tag();
    const DayRecord *d = dayRecord(date);
    ns = d ? std::max(0, d->extraSheets) : 0;
    SheetRecord sh;
    if (d && sheet < d->sheets.size())
        sh = d->sheets[sheet];
    for (int r = 0; r < kDataRows; ++r)
        out.cells[size_t(r)] = sh.rows[size_t(r)];
    // An empty times row takes the context's default times, and columns beyond the list stay
    // empty.
    if (RowIsEmpty(out.cells[RowTimes])) {
        for (int c = 0; c < kColumns; ++c)
            out.cells[RowTimes][size_t(c)] = c < m_k.defaultTimes.size() ? m_k.defaultTimes[c] : QString();
    }
    QStringList rows;
    for (int r = 0; r < kDataRows; ++r) {
        // An empty row is stored as an empty string rather than joined separators, so fTagIstLeer
        // and the remark checks see nothing there.
        out.rows[size_t(r)] = RowIsEmpty(out.cells[size_t(r)]) ? QString() : JoinRow(out.cells[size_t(r)]);
        rows.append(out.rows[size_t(r)]);
    }
    out.rows[RowRemark] = MultiLineForStore(sh.remark);
    rows.append(out.rows[RowRemark]);
    out.leer = fTagIstLeer(rows);
    // Daily sums are worked out only for a sheet that has content.
    if (!out.leer)
        out.summen = fTagessummen(rows);
}

// Steps through sheets 0 to m_ns of one day and then to sheet 0 of the next day. With m_ns = 2
// that is sheets 0, 1, 2 and then the next date. onStep fires once per date.
void ReportHost::advance()
{
    ++m_sheet;
    if (m_sheet > m_ns) {
        m_sheet = 0;
        m_cursor = m_cursor.addDays(1);
        if (onStep)
            onStep();
    }
}

// Moves to the next non-empty sheet at or after the current position. It reads only when the
// position has changed, so repeated calls cost nothing and leave the walk where it is. Past the
// end, m_tag is empty and the next position change forces a reload.
void ReportHost::tagFuerDruckLaden()
{
    while (!pastEnd()) {
        if (m_loadedSheet != m_sheet || m_loadedDate != m_cursor) {
            readSheet(m_cursor, m_sheet, m_tag, m_ns);
            m_loadedDate = m_cursor;
            m_loadedSheet = m_sheet;
        }
        if (!m_tag.leer)
            return;
        advance();
    }
    m_tag = Tag();
    m_loadedSheet = -1;
}

QString ReportHost::exportDecimal(const QString &text) const
{
    return ApplyDecimalChar(text, m_k.decimalChar);
}

// Removes trailing '*' and '>' marks. "a-b" becomes the mean rounded to one decimal and "a+b" the
// sum: "4-6>" gives 5 and "2+1.5" gives 3.5. Any other text comes back trimmed.
QString ReportHost::numeric(const QString &cell) const
{
    QString t = cell.trimmed();
    while (t.endsWith(QLatin1Char('*')) || t.endsWith(QLatin1Char('>')))
        t.chop(1);
    static const QRegularExpression pair(
        QStringLiteral("^\\s*(\\d+(?:[.,]\\d+)?)\\s*([-+])\\s*(\\d+(?:[.,]\\d+)?)\\s*$"));
    const QRegularExpressionMatch m = pair.match(t);
    if (!m.hasMatch())
        return t;
    const double a = double(ParseNumber(m.captured(1)));
    const double b = double(ParseNumber(m.captured(3)));
    if (m.captured(2) == QLatin1String("-"))
        return NumberText(RoundHalfUp((a + b) / 2, 1));
    return NumberText(RoundHalfUp(a + b, 6));
}

// Class 0 for no value, 1 below grenzwert[0], otherwise k+2 for the highest k whose threshold is
// reached. A value at or above grenzwert[5] is class 7.
int ReportHost::wertKlasse(double v) const
{
    if (v <= 0)
        return 0;
    for (int k = 5; k >= 0; --k)
        if (v >= m_k.grenzwert[size_t(k)])
            return k + 2;
    return 1;
}

// For [Bkn]: the glucose cell n (1-based) is shown only when its value falls in class k, so each
// reading fills exactly one of the seven class columns. A trailing "--" or "-" mark is kept as a
// suffix.
QString ReportHost::klassenWert(int k, int n) const
{
    QString cell = m_tag.cells[RowGlucose][size_t(n - 1)].trimmed();
    QString suffix;
    if (cell.endsWith(QLatin1String("--")))
        suffix = QStringLiteral("--");
    else if (cell.endsWith(QLatin1Char('-')))
        suffix = QStringLiteral("-");
    cell.chop(suffix.size());
    if (cell.trimmed().isEmpty())
        return {};
    double v = double(ParseNumber(cell));
    // The source unit is detected from the whole glucose row, not from the single cell.
    if (m_k.convertUnits) {
        QStringList all;
        for (const QString &c : m_tag.cells[RowGlucose])
            all.append(c);
        v = clean(ConvertGlucose(v, m_k.profile.unit, DetectUnit(all), true));
    }
    if (wertKlasse(v) != k)
        return {};
    return NumberText(v) + suffix;
}

// Average per statistics day, rounded to two decimals: a sum of 30 over 7 days gives 4.29. With
// fewer than one day the result is "./.".
QString ReportHost::perDay(double sum) const
{
    if (m_k.ergebnis.StatTage < 1)
        return QStringLiteral("./.");
    return NumberText(RoundHalfUp(sum / m_k.ergebnis.StatTage, 2));
}

// Records each picture placeholder once in m_bilder (ignoring case) and returns the text to put
// into the cell. Every basal picture reuses the first basal placeholder seen, with a profile
// number inserted at index 21. "[GRAPHIC_BASALPROFILE_400_300]" with "3" becomes
// "[GRAPHIC_BASALPROFILE3_400_300]".
QString ReportHost::bild(const QString &upper)
{
    QString text = upper;
    if (upper.startsWith(kBasalPrefix)) {
        if (m_firstBasalText.isEmpty())
            m_firstBasalText = upper;
        QString number;
        // While list 3 runs, m_profileIndex still points at the profile being filled, because it
        // is incremented only after the fields.
        if (m_pumpListRunning && m_profileIndex < int(m_profileIds.size())) {
            number = QString::number(m_profileIds[size_t(m_profileIndex)]);
        } else {
            // Outside list 3, the number is the text after ':' in the last basal cell that has
            // one. Text that is not all digits gives no number.
            for (const QString &c : m_tag.cells[RowBasal]) {
                const qsizetype colon = c.indexOf(QLatin1Char(':'));
                if (colon >= 0)
                    number = c.mid(colon + 1).trimmed();
            }
            if (!std::all_of(number.cbegin(), number.cend(), asciiDigit))
                number.clear();
        }
        text = m_firstBasalText;
        text.insert(kBasalPrefix.size(), number);
    }
    if (!m_bilder.contains(text, Qt::CaseInsensitive))
        m_bilder.append(text);
    return text;
}

// Placeholders that need no column index, in German and English spellings. An unknown name returns
// the single-character U+FFFF marker, which both callers test for.
QString ReportHost::general(const QString &u, const QString &raw) const
{
    Q_UNUSED(raw);
    const Statistikergebnis &r = m_k.ergebnis;
    const ProfileData &pr = m_k.profile;
    auto is = [&u](const char *a, const char *b = nullptr) {
        return u == QLatin1String(a) || (b && u == QLatin1String(b));
    };
    if (is("[ERSTELLT_AM]", "[CREATED_ON]"))
        return ShortDateText(m_k.heute);
    if (is("[DATUM_VON]", "[START_DATE]"))
        return m_k.vonText;
    if (is("[DATUM_BIS]", "[END_DATE]"))
        return m_k.bisText;
    if (is("[PATIENT]", "[NAME]"))
        return m_k.patientName;
    if (is("[EINHEIT]", "[MGDL_OR_MMOLL]"))
        return m_k.unitCaption;
    if (is("[BEMERKUNG]", "[REMARK]"))
        return m_tag.rows[RowRemark];
    if (is("[STAT_HOECHSTER]", "[STAT_HIGHEST]"))
        return NumberText(r.StatHoechster);
    if (is("[STAT_NIEDRIGSTER]", "[STAT_LOWEST]"))
        return NumberText(r.StatNiedrigster);
    if (is("[STAT_MITTELWERT]", "[STAT_AVERAGE]"))
        return NumberText(r.StatMittelwert);
    if (is("[STAT_ANZAHL_WERTE]", "[STAT_NUMBER_OF_VALUES]"))
        return NumberText(r.StatAnzahl);
    if (is("[STAT_HBA1C]", "[STAT_A1C]"))
        return NumberText(r.StatHbA1c);
    if (is("[STAT_STABW]", "[STAT_STD_DEV]"))
        return NumberText(RoundHalfUp(r.StatStabw, 1)); // as the statistics table shows it
    if (is("[STAT_DS_BE]", "[STAT_AVG_CARBS]"))
        return perDay(r.StatSummeBE);
    if (is("[STAT_DS_BOLUS]", "[STAT_AVG_BOLUS]"))
        return perDay(r.StatSummeBolus);
    if (is("[STAT_DS_BASAL]", "[STAT_AVG_BASAL]"))
        return perDay(r.StatSummeBasal);
    if (is("[STAT_DS_BOLUS2]", "[STAT_AVG_BOLUS2]"))
        return perDay(r.StatSummeBolus2);
    if (is("[STAT_DS_BASAL2]", "[STAT_AVG_BASAL2]"))
        return perDay(r.StatSummeBasal2);
    if (is("[STAT_DS_BOLUS_TOTAL]", "[STAT_AVG_BOLUS_TOTAL]"))
        return perDay(r.StatSummeBolus + r.StatSummeBolus2);
    if (is("[STAT_DS_BASAL_TOTAL]", "[STAT_AVG_BASAL_TOTAL]"))
        return perDay(r.StatSummeBasal + r.StatSummeBasal2);
    // Consensus figures as the statistics page shows them; "./." without counted readings.
    const auto shown = [](const std::optional<double> &v) {
        return v ? NumberText(*v) : QStringLiteral("./.");
    };
    if (is("[STAT_TIR_VERY_LOW]", "[STAT_ZB_SEHR_NIEDRIG]"))
        return shown(r.StatTirVeryLow);
    if (is("[STAT_TIR_LOW]", "[STAT_ZB_NIEDRIG]"))
        return shown(r.StatTirLow);
    if (is("[STAT_TIR_IN_RANGE]", "[STAT_ZB_IM_ZIEL]"))
        return shown(r.StatTirInRange);
    if (is("[STAT_TIR_HIGH]", "[STAT_ZB_HOCH]"))
        return shown(r.StatTirHigh);
    if (is("[STAT_TIR_VERY_HIGH]", "[STAT_ZB_SEHR_HOCH]"))
        return shown(r.StatTirVeryHigh);
    if (is("[STAT_GMI]", "[STAT_GMI_PROZENT]"))
        return shown(r.StatGmi);
    if (is("[STAT_CV]", "[STAT_VARIATIONSKOEFFIZIENT]"))
        return shown(r.StatCv);
    if (is("[STAT_READINGS_PER_DAY]", "[STAT_MESSUNGEN_PRO_TAG]"))
        return shown(r.StatReadingsPerDay);
    if (is("[TARGET_MIN]"))
        return pr.targetMin;
    if (is("[TARGET_MAX]"))
        return pr.targetMax;
    const QString mgdl = QStringLiteral("mg/dl");
    // The maximum target is converted between mg/dl and the profile unit, 1 is added, and the
    // result is converted back. Each step is cleaned to six decimals.
    if (is("[TARGET_MAX+1]")) {
        const double max = clean(ConvertGlucose(double(ParseNumber(pr.targetMax)), mgdl, pr.unit, true));
        return NumberText(clean(ConvertGlucose(max + 1, pr.unit, mgdl, true)));
    }
    if (is("[MAX]"))
        return NumberText(clean(ConvertGlucose(200, pr.unit, mgdl, true)));
    if (is("[BASIS_MED_1]"))
        return pr.basal.trimmed();
    if (is("[BASIS_MED_2]"))
        return pr.basal2.trimmed();
    if (is("[BOLUS_MED_1]"))
        return pr.bolus.trimmed();
    if (is("[BOLUS_MED_2]"))
        return pr.bolus2.trimmed();
    if (is("[RECORDCOUNT]"))
        return QString::number(m_p.Recordcount());
    if (is("[PUMP_NAME]"))
        return m_pumpType;
    // Only indexes 1 to 3 exist: [CARB_RATIO_1] to [CARB_RATIO_3] and [CORR_RATIO_1] to
    // [CORR_RATIO_3].
    for (int i = 0; i < 3; ++i) {
        if (u == QStringLiteral("[CARB_RATIO_%1]").arg(i + 1))
            return NumberText(double(ParseNumber(pr.beFactor[size_t(i)])));
        if (u == QStringLiteral("[CORR_RATIO_%1]").arg(i + 1))
            return NumberText(double(ParseNumber(pr.correction[size_t(i)])));
    }
    const Tagessummen &s = m_tag.summen;
    auto pairText = [](double a, double b, bool second) {
        return second ? NumberText(a) + QLatin1Char('/') + NumberText(b) : NumberText(a);
    };
    if (is("[SUM_BOLUS_1]"))
        return NumberText(s.bolus1);
    if (is("[SUM_BOLUS_2]"))
        return NumberText(s.bolus2);
    if (is("[SUM_BOLUS]"))
        return pairText(s.bolus1, s.bolus2, !pr.bolus2.trimmed().isEmpty());
    if (is("[SUM_BASIS_1]"))
        return NumberText(s.basal1);
    if (is("[SUM_BASIS_2]"))
        return NumberText(s.basal2);
    if (is("[SUM_BASIS]"))
        return pairText(s.basal1, s.basal2, !pr.basal2.trimmed().isEmpty());
    if (is("[SUM_CARB]"))
        return NumberText(s.be);
    if (is("[PAGE_BREAK_AFTER_SUNDAY]")) {
        // Qt numbers Sunday as 7. The prefix code keeps the parser from treating the page break
        // code as a placeholder.
        if (m_k.pageBreakSunday && m_cursor.isValid() && m_cursor.dayOfWeek() == 7)
            return cOrvParser::CodeDontReplaceTagsInGivenValue() + m_p.CodePageBreak();
        return {};
    }
    return QString(QChar(0xFFFF)); // not in the table
}

// Indexed placeholders. It always returns true, and a known prefix with a bad index leaves value
// empty. "[BE", "[BO", "[BA" and "[BD" are tested before the glucose class form "[B". In NeedData,
// general() runs first, so names such as [BASIS_MED_1] that share a prefix are answered there.
bool ReportHost::grid(const QString &u, const QString &raw, QString &value)
{
    value.clear();
    // The digit at a position, -1 when there is none or the name goes on after it.
    auto digitAt = [&u](qsizetype i) {
        if (i + 1 != u.size() - 1 || !asciiDigit(u.at(i)))
            return -1;
        return u.at(i).digitValue();
    };
    if (u.startsWith(QLatin1String("[GW"))) {
        const int n = digitAt(3);
        if (n >= 1 && n <= 6)
            value = m_k.grenzwertText[size_t(n - 1)];
        return true;
    }
    if (u.startsWith(QLatin1String("[UHR"))) {
        const int n = digitAt(4);
        if (n >= 1 && n <= 8)
            value = m_tag.cells[RowTimes][size_t(n - 1)];
        return true;
    }
    static const std::pair<const char *, int> rows[] = {
        {"[UA", RowAcetone}, {"[BE", RowBE}, {"[BO", RowBolus}, {"[BA", RowBasal}, {"[BD", RowPressure}};
    for (const auto &[prefix, row] : rows) {
        if (u.startsWith(QLatin1String(prefix))) {
            const int n = digitAt(3);
            if (n >= 1 && n <= 8)
                value = m_tag.cells[size_t(row)][size_t(n - 1)];
            return true;
        }
    }
    if (u.startsWith(QLatin1String("[B"))) {
        // First digit the value class, second the glucose cell.
        if (u.size() == 5 && asciiDigit(u.at(2)) && asciiDigit(u.at(3))) {
            const int k = u.at(2).digitValue(), n = u.at(3).digitValue();
            if (k >= 1 && k <= 7 && n >= 1 && n <= 8)
                value = klassenWert(k, n);
        }
        return true;
    }
    if (u.startsWith(QLatin1String("[LANGTEXT_"))) {
        QString digits = u.mid(10);
        digits.chop(1);
        bool ok = false;
        const int id = digits.toInt(&ok);
        // The all-digits test rejects texts such as "+5" that toInt would accept.
        if (ok && id > 0 && std::all_of(digits.cbegin(), digits.cend(), asciiDigit))
            value = GetLanguageText(id);
        return true;
    }
    if (u.startsWith(QLatin1String("[CONTROL_TIME_"))) {
        const int n = digitAt(14);
        // The control time index is zero-based, unlike the grid cells: [CONTROL_TIME_0] is the
        // first slot text.
        if (n >= 0 && n < m_k.slotTexts.size())
            value = m_k.slotTexts[n];
        return true;
    }
    if (u.startsWith(QLatin1String("[GRAPHIC_"))) {
        // A basal picture is built from the upper-case name; every other picture keeps the
        // template's own spelling.
        value = u.startsWith(kBasalPrefix) ? bild(u) : bild(raw);
        return true;
    }
    value = general(u, raw);
    if (value.size() == 1 && value.at(0) == QChar(0xFFFF))
        value.clear();
    return true;
}

// Values for column m_column of the loaded sheet. NeedListData sets that column before each call.
QString ReportHost::list2(const QString &u) const
{
    const int c = m_column;
    auto cell = [&](int row) { return m_tag.cells[size_t(row)][size_t(c)]; };
    auto is = [&u](const char *a, const char *b = nullptr, const char *d = nullptr) {
        return u == QLatin1String(a) || (b && u == QLatin1String(b)) || (d && u == QLatin1String(d));
    };
    if (is("[EINHEIT]", "[MGDL_OR_MMOLL]"))
        return m_k.unitCaption;
    if (is("[TAG]", "[DATE]"))
        return ShortDateText(m_cursor);
    if (is("[UHRZEIT]", "[TIME]"))
        return cell(RowTimes);
    if (is("[BEMERKUNG]", "[REMARK]"))
        return m_tag.rows[RowRemark];
    if (is("[BZ]", "[BG]", "[BLOOD_GLUCOSE]"))
        return exportDecimal(cell(RowGlucose));
    if (is("[ACETON]"))
        return cell(RowAcetone);
    if (is("[BE_KHE]"))
        return exportDecimal(cell(RowBE));
    if (is("[BOLUS]"))
        return exportDecimal(cell(RowBolus));
    if (is("[BASAL]"))
        return exportDecimal(cell(RowBasal));
    if (is("[BE_KHE_NUM]"))
        return exportDecimal(numeric(cell(RowBE)));
    if (is("[BOLUS_NUM]"))
        return exportDecimal(numeric(cell(RowBolus)));
    if (is("[BASAL_NUM]"))
        return exportDecimal(numeric(cell(RowBasal)));
    if (is("[BLUTDRUCK]", "[BLOOD_PRESSURE]"))
        return cell(RowPressure);
    return {};
}

void ReportHost::NeedListData(qint16 &ListNr, QStringList &Fieldname, QStringList &Value, bool &EndOfList,
                              bool &)
{
    // Loads the current non-empty sheet before anything else, so every list sees the same
    // position.
    tagFuerDruckLaden();
    if (ListNr == 1) {
        if (pastEnd()) {
            // Nothing left to print: the parser drops this record.
            m_p.setSkipThisRecord(true);
            return;
        }
        for (qsizetype i = 0; i < Fieldname.size(); ++i) {
            const QString u = Fieldname[i].toUpper();
            if (u == QLatin1String("[EINHEIT]") || u == QLatin1String("[MGDL_OR_MMOLL]")) {
                Value[i] = m_k.unitCaption;
            } else if (u == QLatin1String("[TAG]")) {
                Value[i] = DayCaption(m_cursor);
                // Marks sheets of a day that has extra sheets: m_sheet = 1 with m_ns = 2 adds "
                // (2/3)".
                if (m_ns > 0)
                    Value[i] += QStringLiteral(" (%1/%2)").arg(m_sheet + 1).arg(m_ns + 1);
            } else if (u == QLatin1String("[BEMERKUNG]") || u == QLatin1String("[REMARK]")) {
                // Handled before grid because "[BEMERKUNG]" starts with "[BE" and would be taken
                // there as a grid row.
                Value[i] = m_tag.rows[RowRemark];
            } else {
                grid(u, Fieldname[i], Value[i]);
            }
        }
        // EndOfList follows pastEnd() at the new position. When only empty sheets remain, the next
        // call finds the end after loading and skips its record.
        advance();
        m_p.setCurrentRecord(m_p.CurrentRecord() + 1);
        EndOfList = pastEnd();
        return;
    }
    // One record per column that has any entry in the rows from RowGlucose to RowPressure. When a
    // sheet has no more such columns, the walk moves on to the next non-empty sheet and starts
    // again from column -1.
    if (ListNr == 2) {
        while (!pastEnd()) {
            int next = -1;
            for (int c = m_column + 1; c < kColumns && next < 0; ++c)
                for (int r = RowGlucose; r <= RowPressure; ++r)
                    if (!m_tag.cells[size_t(r)][size_t(c)].trimmed().isEmpty()) {
                        // The break leaves only the row loop; next >= 0 then ends the column loop.
                        next = c;
                        break;
                    }
            if (next >= 0) {
                m_column = next;
                for (qsizetype i = 0; i < Fieldname.size(); ++i)
                    Value[i] = list2(Fieldname[i].toUpper());
                m_p.setCurrentRecord(m_p.CurrentRecord() + 1);
                EndOfList = false;
                return;
            }
            m_column = -1;
            advance();
            tagFuerDruckLaden();
        }
        m_p.setSkipThisRecord(true);
        return;
    }
    if (ListNr == 3) {
        // Without an active pump or any profiles, the whole list block is suppressed rather than
        // printed empty.
        if (!m_k.pumpActive || m_profileIds.empty()) {
            m_p.setSuppressRecord(true);
            return;
        }
        // From here on, bild() takes basal profile numbers from m_profileIndex while any remain.
        m_pumpListRunning = true;
        if (m_profileIndex >= int(m_profileIds.size())) {
            m_p.setSkipThisRecord(true);
            return;
        }
        for (qsizetype i = 0; i < Fieldname.size(); ++i) {
            const QString u = Fieldname[i].toUpper();
            if (u == QLatin1String("[PROFILE_NAME]"))
                Value[i] = m_profileNames[size_t(m_profileIndex)];
            else if (u == QLatin1String("[PUMP_NAME]"))
                Value[i] = m_pumpType;
            else
                grid(u, Fieldname[i], Value[i]);
        }
        ++m_profileIndex;
        // The last profile ends the list in the same call that fills it.
        EndOfList = m_profileIndex >= int(m_profileIds.size());
    }
}

// general() is tried first; only its U+FFFF marker sends the name on to grid().
void ReportHost::NeedData(QString &Fieldname, QString &Value, bool &)
{
    const QString u = Fieldname.toUpper();
    Value = general(u, Fieldname);
    if (Value.size() == 1 && Value.at(0) == QChar(0xFFFF))
        grid(u, Fieldname, Value);
}

// Conditions other than the three named here leave IsStatementTrue as the parser passed it.
void ReportHost::EvalIF(QString &IfStatement, bool &IsStatementTrue, bool &)
{
    const QString c = IfStatement.trimmed().toUpper();
    if (c == QLatin1String("REMARK")) {
        // The record's own sheet: load the next non-empty one first (loading is idempotent, the
        // next list record uses it), so that empty days in between do not answer for it.
        tagFuerDruckLaden();
        // Past the end there is no record, so REMARK is false even when text was loaded earlier.
        IsStatementTrue = !pastEnd() && !m_tag.rows[RowRemark].isEmpty();
    } else if (c == QLatin1String("PUMPER")) {
        IsStatementTrue = m_k.pumpActive;
    } else if (c == QLatin1String("WINWORD_AVAILABLE")) {
        // Pictures are drawn by the program itself and embedded into the document.
        IsStatementTrue = true;
    }
}
