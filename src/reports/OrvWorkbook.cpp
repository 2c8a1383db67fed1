/*
 * Fills a spreadsheet template from the definition rows on its "OrvParser" sheet.
 * cOrvWorkbookProcess::Run prepares the target file, opens it through a cIWorkbook from its
 * factory, and hands it to Runner. Runner reads columns A to D from row 3 on, marks definitions
 * that share a cell, and runs macro rows as they come. It writes plain blocks and list blocks with
 * values asked from the parser's host and formatted by the parser, then deletes the definitions
 * sheet and saves. MemoryWorkbook keeps cells in maps and counts round trips; LibreOfficeBook
 * sends each operation as one JSON line to a Python helper process.
 */
#include "reports/OrvWorkbook.h"

#include "store/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

namespace
{
// Sheet of definition rows; it must exist for Run to go on, and it is deleted before the workbook
// is saved.
const QString kDefSheet = QStringLiteral("OrvParser");
const QString kOpenError = QStringLiteral("Beim Öffnen der Excel-Vorlage trat der folgende Fehler auf: ");
const QString kParseError = QStringLiteral("Beim Parsen der Excel-Vorlage trat der folgende Fehler auf: ");
const QString kNoDefinitions = QStringLiteral("In der Excel-Vorlage ist kein OrvParser-Definitionsabschnitt "
                                              "enthalten. Diese Vorlage kann nicht verwendet werden.");
// Scan limit: chunks of 500 start at rows 3, 503, ..., 99503, so at most rows 3 to 100002 are
// read.
constexpr int kMaxDefinitionRows = 100000;

// One definition row. shared is true when another non-list-boundary, non-"[$" definition targets
// the same sheet and cell.
struct Definition {
    QString raw;   // column A as written
    QString upper; // column A in upper case
    QString name;  // field name for the host
    QString format;
    QString sheet, cell; // B, C
    QString flag;        // D
    bool shared = false;
};

// Splits column A at the first '$' when the text ends in ']'. Example "[X$UPPER]": dollar is 2,
// name is "[X" + "]" = "[X]", and format is raw.mid(3, 9 - 2 - 2) = "UPPER". The name comes from
// the upper-case text, while the format keeps its case. A '$' at position 0 does not split.
Definition definitionOf(const std::array<QString, 4> &row)
{
    Definition d;
    d.raw = row[0].trimmed();
    d.upper = d.raw.toUpper();
    d.sheet = row[1].trimmed();
    d.cell = row[2].trimmed();
    // Column D is kept untrimmed here; noInsert trims it when it is read.
    d.flag = row[3];
    const qsizetype dollar = d.raw.indexOf(QLatin1Char('$'));
    if (dollar > 0 && d.raw.endsWith(QLatin1Char(']'))) {
        d.name = d.upper.left(dollar) + QLatin1Char(']');
        d.format = d.raw.mid(dollar + 1, d.raw.size() - dollar - 2);
    } else {
        d.name = d.upper;
    }
    return d;
}

// Column D of a list start row. A listed word, compared after trimming and upper-casing, makes
// copyRows overwrite the rows below the template instead of inserting new ones.
bool noInsert(const QString &flag)
{
    static const QStringList yes{QStringLiteral("WAHR"), QStringLiteral("TRUE"), QStringLiteral("JA"),
                                 QStringLiteral("YES"),  QStringLiteral("1"),    QStringLiteral("-1")};
    return yes.contains(flag.trimmed().toUpper());
}

// The text between "[LIST_START_" / "[LIST_END_" and "]": the list number, 0 for unnamed lists.
int listNumber(const QString &upper, const QString &tag)
{
    if (upper == QLatin1Char('[') + tag + QLatin1Char(']'))
        return 0;
    // Example: "[LIST_START_3]" with tag "LIST_START" (10 characters) gives mid(12) = "3]",
    // chopped to "3", which is 3. A non-numeric rest also gives 0 through toInt.
    QString n = upper.mid(tag.size() + 2);
    n.chop(1);
    return n.toInt();
}

// Drives one fill of an open workbook. run reads all definitions, then walks them in sheet order.
// m_cancel, set when the host cancels, stops the walk but still lets the workbook be saved.
class Runner
{
  public:
    Runner(cOrvParser &p, cIWorkbook &wb, int rowLimit) : m_p(p), m_wb(wb), m_rowLimit(rowLimit) {}
    // false with m_error on failure
    bool run();
    // Set by whichever step fails; Run puts it after the parse error prefix.
    QString m_error;

  private:
    bool readDefinitions();
    bool plainBlock(const QList<Definition> &defs);
    bool listBlock(const QList<Definition> &defs);
    bool macro(const Definition &d);
    bool flush(QList<WorkbookCell> &cells);
    void markShared(QList<Definition> &all);

    cOrvParser &m_p;
    cIWorkbook &m_wb;
    // Highest row number the file type allows; a list may not grow past it.
    int m_rowLimit;
    QList<Definition> m_rows;
    bool m_cancel = false;
};

bool Runner::readDefinitions()
{
    // Reading stops at the first row whose column A is blank after trimming. A failed read copies
    // the workbook's error.
    for (int from = 3; from < kMaxDefinitionRows; from += 500) {
        QList<std::array<QString, 4>> rows;
        if (!m_wb.readRows(kDefSheet, from, from + 499, rows)) {
            m_error = m_wb.error();
            return false;
        }
        for (const auto &r : rows) {
            if (r[0].trimmed().isEmpty())
                return true;
            m_rows.append(definitionOf(r));
        }
    }
    return true;
}

bool Runner::flush(QList<WorkbookCell> &cells)
{
    // Sends the cells in slices of kBatch, one write call per slice. The list is cleared only when
    // every slice succeeds.
    for (qsizetype i = 0; i < cells.size(); i += cOrvWorkbookProcess::kBatch) {
        if (!m_wb.write(cells.mid(i, cOrvWorkbookProcess::kBatch))) {
            m_error = m_wb.error();
            return false;
        }
    }
    cells.clear();
    return true;
}

bool Runner::macro(const Definition &d)
{
    // Strips "[$CALLMAKRO(" (12 characters) and ")]". Example: "[$CALLMAKRO(Fill)]" gives "FILL",
    // always upper case because it comes from the upper-case text.
    QString name = d.upper.mid(12);
    name.chop(2); // ")]"
    // Only identifier names pass, so the name cannot carry other characters into the workbook
    // command.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch()) {
        m_error = QStringLiteral("invalid macro name '%1'").arg(name);
        return false;
    }
    // Column B, when given, names the sheet to activate before the macro runs.
    if (!d.sheet.isEmpty() && !m_wb.activate(d.sheet)) {
        m_error = m_wb.error();
        return false;
    }
    bool ready = false;
    // The host hears of the macro before it runs with ready false, and after it has finished and
    // the definitions sheet is active again with ready true.
    if (cIOrvParserEvents *h = m_p.Host())
        h->ExecutingExcelMacro(name, ready);
    if (!m_wb.runMacro(name) || !m_wb.activate(kDefSheet)) {
        m_error = m_wb.error();
        return false;
    }
    ready = true;
    if (cIOrvParserEvents *h = m_p.Host())
        h->ExecutingExcelMacro(name, ready);
    return true;
}

// Key is lower-case sheet + "!" + upper-case cell. For example, "Data"!"b2" and "data"!"B2" count
// as the same cell, and both become shared.
void Runner::markShared(QList<Definition> &all)
{
    // Shared only when sheet and address both match.
    QHash<QString, int> seen;
    for (const Definition &d : all)
        ++seen[d.sheet.toLower() + QLatin1Char('!') + d.cell.toUpper()];
    for (Definition &d : all)
        d.shared = seen.value(d.sheet.toLower() + QLatin1Char('!') + d.cell.toUpper()) > 1;
}

// Writes one run of plain definitions. For a shared cell, each definition replaces its own name
// inside the cell's running text, so a cell holding "[A] / [B]" ends up with both values. The last
// write of that cell carries all replacements. A failed format writes an empty value.
bool Runner::plainBlock(const QList<Definition> &defs)
{
    QList<QPair<QString, QString>> sharedCells;
    for (const Definition &d : defs)
        if (d.shared)
            sharedCells.append({d.sheet, d.cell});
    QStringList sharedTexts;
    // All shared cells are read in one call, before any value is written.
    if (!sharedCells.isEmpty() && !m_wb.cellTexts(sharedCells, sharedTexts)) {
        m_error = m_wb.error();
        return false;
    }
    QHash<QString, QString> current; // shared cell -> its text so far
    // Texts are matched to cells by position. A cell without a returned text starts empty when
    // current[] creates it below.
    for (qsizetype i = 0; i < sharedCells.size() && i < sharedTexts.size(); ++i)
        current.insert(sharedCells[i].first.toLower() + QLatin1Char('!') + sharedCells[i].second.toUpper(),
                       sharedTexts[i]);
    QList<WorkbookCell> out;
    for (const Definition &d : defs) {
        QString name = d.name, value;
        bool cancel = false;
        if (cIOrvParserEvents *h = m_p.Host())
            h->NeedData(name, value, cancel);
        // On cancel, the definitions handled so far are still written by the flush below.
        if (cancel) {
            m_cancel = true;
            break;
        }
        int row = 0, col = 0;
        // A missing sheet or an address ParseCellAddress rejects aborts the whole block before
        // anything of it is written.
        if (d.sheet.isEmpty() || !ParseCellAddress(d.cell, row, col)) {
            m_error = QStringLiteral("invalid worksheet or cell '%1'!'%2'").arg(d.sheet, d.cell);
            return false;
        }
        QString formatted;
        if (!m_p.FormatValue(value, d.format, formatted))
            formatted.clear();
        if (d.shared) {
            QString &text = current[d.sheet.toLower() + QLatin1Char('!') + d.cell.toUpper()];
            text.replace(d.name, formatted);
            out.append({d.sheet, d.cell, false, text, 0});
        } else {
            out.append({d.sheet, d.cell, false, formatted, 0});
        }
    }
    return flush(out);
}

// defs holds the start row, the field rows and the end row. Column C of the start row is the first
// row number, and each field's column C is a column of one to three letters.
bool Runner::listBlock(const QList<Definition> &defs)
{
    const Definition &start = defs.first();
    qint16 listNr = qint16(listNumber(start.upper, QStringLiteral("LIST_START")));
    const QString sheet = start.sheet;
    bool rowOk = false;
    const int firstRow = start.cell.toInt(&rowOk);
    if (!rowOk || firstRow < 1 || firstRow > m_rowLimit) {
        m_error = QStringLiteral("invalid first row '%1' of a list").arg(start.cell);
        return false;
    }
    QList<Definition> fields = defs.mid(1, defs.size() - 2);
    QStringList names;
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]{1,3}$"));
    for (const Definition &f : fields) {
        if (!letters.match(f.cell).hasMatch()) {
            m_error = QStringLiteral("invalid column '%1' of a list field").arg(f.cell);
            return false;
        }
        names.append(f.name);
    }
    // The records first, then one copy of the template row per further record and the values in
    // batches: never one round trip per cell.
    QList<QStringList> records;
    bool endOfList = false, cancel = false, failed = false;
    // The record number counts requests, including skipped and suppressed ones. Both flags are
    // reset before each request so the host can drop just that record.
    m_p.SetRunningRecordNumber(0);
    while (!endOfList && !cancel) {
        m_p.SetRunningRecordNumber(m_p.RunningRecordNumber() + 1);
        m_p.setSkipThisRecord(false);
        m_p.setSuppressRecord(false);
        // endOfList starts true, so the loop stops after one request unless the host clears it.
        // Without a host, one record of empty values is stored.
        endOfList = true;
        QStringList values;
        for (qsizetype i = 0; i < names.size(); ++i)
            values.append(QString());
        QStringList askNames = names;
        if (cIOrvParserEvents *h = m_p.Host())
            h->NeedListData(listNr, askNames, values, endOfList, cancel);
        // A record the host skips or suppresses is not stored and uses no row.
        if (cancel || m_p.SkipThisRecord() || m_p.SuppressRecord())
            continue;
        QStringList formatted;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QString v = i < values.size() ? values[i] : QString();
            QString f;
            if (!m_p.FormatValue(v, fields[i].format, f)) {
                failed = true;
                break;
            }
            double num = 0;
            // Marked as a number for the writer below: "\x01" + the number's text.
            if (fields[i].format.isEmpty() && !fields[i].shared && WorkbookNumber(v, num))
                f = QChar(1) + QString::number(num, 'g', 17);
            formatted.append(f);
        }
        if (failed)
            break;
        records.append(formatted);
        // Example: with the xls limit 65536, first row 65530 and 8 records need row 65537, and the
        // list fails.
        if (qint64(firstRow) + records.size() - 1 > m_rowLimit) {
            m_error = QStringLiteral("the list needs more rows than the worksheet has (%1)").arg(m_rowLimit);
            return false;
        }
    }
    if (cancel)
        m_cancel = true;
    if (records.isEmpty())
        return true;
    // The template row already holds the first record, so only records.size() - 1 copies are made
    // below it.
    if (records.size() > 1 &&
        !m_wb.copyRows(sheet, firstRow, int(records.size() - 1), !noInsert(start.flag))) {
        m_error = m_wb.error();
        return false;
    }
    // Shared cells start from the template row's text.
    QList<QPair<QString, QString>> sharedCells;
    for (const Definition &f : fields)
        if (f.shared)
            sharedCells.append({sheet, f.cell + QString::number(firstRow)});
    QStringList sharedTexts;
    if (!sharedCells.isEmpty() && !m_wb.cellTexts(sharedCells, sharedTexts)) {
        m_error = m_wb.error();
        return false;
    }
    QList<WorkbookCell> out;
    for (qsizetype r = 0; r < records.size(); ++r) {
        // Rebuilt for every record, so each record's shared cells start again from the template
        // text. s walks sharedTexts in field order.
        QHash<QString, QString> shared;
        qsizetype s = 0;
        for (const Definition &f : fields)
            if (f.shared)
                shared.insert(f.cell.toUpper(), s < sharedTexts.size() ? sharedTexts[s++] : QString());
        const QString row = QString::number(firstRow + r);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QString &v = records[r][i];
            const QString address = fields[i].cell.toUpper() + row;
            if (fields[i].shared) {
                QString &text = shared[fields[i].cell.toUpper()];
                text.replace(fields[i].name, v);
                out.append({sheet, address, false, text, 0});
            } else if (v.startsWith(QChar(1))) {
                out.append({sheet, address, true, QString(), v.mid(1).toDouble()});
            } else {
                out.append({sheet, address, false, v, 0});
            }
        }
        // Writing in batches keeps the pending cells bounded; flush clears out on success.
        if (out.size() >= cOrvWorkbookProcess::kBatch && !flush(out))
            return false;
    }
    return flush(out);
}

bool Runner::run()
{
    // First pass: find shared cells over every definition. List fields take their list's sheet,
    // because only the start row names one. List boundaries and "[$" rows are left out.
    if (!readDefinitions())
        return false;
    // Which definitions share a cell, over all rows (list fields live on their list's sheet).
    QList<Definition> all;
    {
        QString listSheet;
        bool inList = false;
        for (Definition d : std::as_const(m_rows)) {
            if (d.upper.startsWith(QLatin1String("[LIST_START"))) {
                inList = true;
                listSheet = d.sheet;
                continue;
            }
            if (d.upper.startsWith(QLatin1String("[LIST_END"))) {
                inList = false;
                continue;
            }
            if (d.upper.startsWith(QLatin1String("[$")))
                continue;
            if (inList)
                d.sheet = listSheet;
            all.append(d);
        }
        markShared(all);
    }
    QHash<QString, bool> sharedKeys;
    for (const Definition &d : all)
        if (d.shared)
            sharedKeys.insert(d.sheet.toLower() + QLatin1Char('!') + d.cell.toUpper(), true);

    QList<Definition> block;
    bool inList = false;
    QString listSheet, endTag;
    // Second pass. Macros run as their row is reached. Plain definitions collect in block and are
    // written at the next list start or at the end. A list block is written when its end row
    // arrives.
    for (qsizetype i = 0; i < m_rows.size() && !m_cancel; ++i) {
        Definition d = m_rows[i];
        if (d.upper.startsWith(QLatin1String("[$CALLMAKRO(")) && d.upper.endsWith(QLatin1String(")]"))) {
            if (!macro(d))
                return false;
            continue;
        }
        if (d.upper.startsWith(QLatin1String("[$CONST_")))
            continue; // constants are not used by this program's reports
        if (!inList && d.upper.startsWith(QLatin1String("[LIST_START"))) {
            if (!block.isEmpty() && !plainBlock(block))
                return false;
            block.clear();
            inList = true;
            listSheet = d.sheet;
            const int n = listNumber(d.upper, QStringLiteral("LIST_START"));
            // Example: "[LIST_START]" ends at "[LIST_END]", and "[LIST_START_2]" at
            // "[LIST_END_2]".
            endTag = d.upper == QLatin1String("[LIST_START]") ? QStringLiteral("[LIST_END]")
                                                              : QStringLiteral("[LIST_END_%1]").arg(n);
            block.append(d);
            continue;
        }
        // The same key as in the first pass, so list fields are looked up on their list's sheet.
        const QString key = (inList ? listSheet : d.sheet).toLower() + QLatin1Char('!') + d.cell.toUpper();
        d.shared = sharedKeys.contains(key);
        block.append(d);
        if (inList && d.upper == endTag) {
            if (!listBlock(block))
                return false;
            block.clear();
            inList = false;
        }
    }
    // A list without its end row is dropped; a plain block is filled.
    if (!inList && !block.isEmpty() && !m_cancel && !plainBlock(block))
        return false;
    // A canceled fill still deletes the definitions sheet and saves what was written.
    if (m_cancel)
        m_p.SetParsingWasCanceled(true);
    if (!m_wb.deleteSheet(kDefSheet) || !m_wb.save()) {
        m_error = m_wb.error();
        return false;
    }
    // The workbook has already been saved above, so closing discards nothing.
    m_wb.closeWithoutSaving();
    return true;
}
} // namespace

bool ParseCellAddress(const QString &address, int &row, int &column)
{
    // Accepts an optional '$' before the letters and before the digits. Example "$AB$12": A=1 and
    // B=2 give column 1*26+2 = 28, and the row is 12. Row 0 is rejected.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch m = re.match(address.trimmed());
    if (!m.hasMatch())
        return false;
    column = 0;
    for (QChar c : m.captured(1).toUpper())
        column = column * 26 + (c.unicode() - 'A' + 1);
    row = m.captured(2).toInt();
    return row >= 1 && column >= 1;
}

// Bijective base 26. Example 28: (27)%26 = 1 gives 'B' and column becomes 27/26 = 1, then 0 gives
// 'A', so the result is "AB". Zero or a negative value gives an empty string.
QString ColumnLetters(int column)
{
    QString s;
    while (column > 0) {
        const int r = (column - 1) % 26;
        s.prepend(QChar('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

bool WorkbookNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Dot-decimal text such as "-3.25" is read with a dot whatever the locale is.
    static const QRegularExpression plainDot(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (plainDot.match(t).hasMatch()) {
        value = t.toDouble();
        return std::isfinite(value);
    }
    // The locale's own form, its grouping checked: "1.234,5" in German, not "5.5".
    const QLocale loc;
    const QString g = loc.groupSeparator();
    const QString dp = loc.decimalPoint();
    static const QRegularExpression shape(QStringLiteral("^-?[0-9]{1,3}((G[0-9]{3})*|[0-9]*)(D[0-9]+)?$"));
    QString probe = t;
    probe.replace(g, QStringLiteral("G")).replace(dp, QStringLiteral("D"));
    if (!shape.match(probe).hasMatch())
        return false;
    bool ok = false;
    value = loc.toDouble(t, &ok);
    return ok && std::isfinite(value);
}

// An address that ParseCellAddress rejects is ignored. A sheet named for the first time is
// appended to order.
void MemoryWorkbook::set(const QString &sheet, const QString &address, const QString &text)
{
    int r = 0, c = 0;
    if (!ParseCellAddress(address, r, c))
        return;
    if (!sheets.contains(sheet))
        order.append(sheet);
    sheets[sheet][{r, c}] = Cell{text, false, 0};
}

QString MemoryWorkbook::get(const QString &sheet, const QString &address) const
{
    int r = 0, c = 0;
    if (!ParseCellAddress(address, r, c))
        return {};
    const Cell cell = sheets.value(sheet).value({r, c});
    // Numeric cells come back with 15 significant digits.
    return cell.number ? QString::number(cell.value, 'g', 15) : cell.text;
}

bool MemoryWorkbook::open(const QString &path)
{
    ++roundTrips;
    openedPath = path;
    // A non-empty failOpen makes opening fail with that text as the error.
    if (!failOpen.isEmpty()) {
        m_error = failOpen;
        return false;
    }
    return true;
}

// Always yields to - from + 1 rows with empty text for missing cells, so the Runner's
// blank-column-A check ends the scan.
bool MemoryWorkbook::readRows(const QString &sheet, int from, int to, QList<std::array<QString, 4>> &rows)
{
    ++roundTrips;
    if (!sheets.contains(sheet)) {
        m_error = QStringLiteral("no worksheet named '%1'").arg(sheet);
        return false;
    }
    const Sheet &s = sheets[sheet];
    for (int r = from; r <= to; ++r) {
        std::array<QString, 4> row;
        for (int c = 0; c < 4; ++c)
            row[size_t(c)] = s.value({r, c + 1}).text;
        rows.append(row);
    }
    return true;
}

// One round trip for any number of cells.
bool MemoryWorkbook::cellTexts(const QList<QPair<QString, QString>> &cells, QStringList &texts)
{
    ++roundTrips;
    for (const auto &[s, a] : cells)
        texts.append(get(s, a));
    return true;
}

bool MemoryWorkbook::write(const QList<WorkbookCell> &cells)
{
    ++roundTrips;
    for (const WorkbookCell &w : cells) {
        int r = 0, c = 0;
        // Stops at the first bad cell; cells earlier in the same call stay written.
        if (!sheets.contains(w.sheet) || !ParseCellAddress(w.address, r, c)) {
            m_error = QStringLiteral("invalid cell '%1'!'%2'").arg(w.sheet, w.address);
            return false;
        }
        sheets[w.sheet][{r, c}] = Cell{w.text, w.number, w.value};
    }
    return true;
}

// Example: row 5, count 2, insert true. Old row 6 moves to 8, and rows 6 and 7 are cleared in
// columns 1 to 1024 and given row 5's cells.
bool MemoryWorkbook::copyRows(const QString &sheet, int row, int count, bool insert)
{
    ++roundTrips;
    if (!sheets.contains(sheet)) {
        m_error = QStringLiteral("no worksheet named '%1'").arg(sheet);
        return false;
    }
    Sheet &s = sheets[sheet];
    if (insert) {
        Sheet moved;
        for (auto it = s.cbegin(); it != s.cend(); ++it) {
            const int r = it.key().first;
            moved[{r > row ? r + count : r, it.key().second}] = it.value();
        }
        s = moved;
    }
    QList<QPair<int, Cell>> source;
    for (auto it = s.cbegin(); it != s.cend(); ++it)
        if (it.key().first == row)
            source.append({it.key().second, it.value()});
    for (int i = 1; i <= count; ++i) {
        for (int c = 1; c <= 1024; ++c)
            s.remove({row + i, c});
        for (const auto &[c, cell] : source)
            s[{row + i, c}] = cell;
    }
    return true;
}

bool MemoryWorkbook::activate(const QString &sheet)
{
    ++roundTrips;
    if (!sheets.contains(sheet)) {
        m_error = QStringLiteral("no worksheet named '%1'").arg(sheet);
        return false;
    }
    activeSheet = sheet;
    return true;
}

bool MemoryWorkbook::runMacro(const QString &name)
{
    ++roundTrips;
    // Macros are looked up by the lower-case name; the stored callable receives this workbook.
    auto it = macros.find(name.toLower());
    if (it == macros.end()) {
        m_error = QStringLiteral("macro '%1' not found").arg(name);
        return false;
    }
    it.value()(*this);
    return true;
}

bool MemoryWorkbook::deleteSheet(const QString &sheet)
{
    ++roundTrips;
    // Succeeds even when the sheet is absent.
    sheets.remove(sheet);
    order.removeAll(sheet);
    return true;
}

bool MemoryWorkbook::save()
{
    ++roundTrips;
    saved = true;
    return true;
}

bool cOrvWorkbookProcess::Run(cOrvParser &parser)
{
    // An empty target means the template itself is filled in place.
    QString target = parser.Zieldatei();
    const QString source = parser.Quelldatei();
    if (!QFileInfo(source).isFile()) {
        parser.SetLastError(kOpenError + QStringLiteral("the template '%1' does not exist").arg(source));
        return false;
    }
    if (target.isEmpty()) {
        target = source;
    } else if (QFileInfo(target).absoluteFilePath() != QFileInfo(source).absoluteFilePath()) {
        QFile::remove(target);
        if (!QFile::copy(source, target)) {
            parser.SetLastError(kOpenError + QStringLiteral("cannot copy the template to '%1'").arg(target));
            return false;
        }
        // The copy is set to owner read and write only, so a read-only template still gives a
        // writable target.
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    std::unique_ptr<cIWorkbook> wb = m_factory();
    // The factory may return null; that is reported as having no spreadsheet program.
    if (!wb || !wb->open(target)) {
        parser.SetLastError(kOpenError + (wb ? wb->error() : QStringLiteral("no spreadsheet program")));
        if (wb)
            wb->closeWithoutSaving();
        return false;
    }
    if (!wb->sheetNames().contains(kDefSheet) || !wb->activate(kDefSheet)) {
        parser.SetLastError(kNoDefinitions);
        wb->closeWithoutSaving();
        return false;
    }
    // An "xls" suffix, in any case, allows 65536 rows; any other suffix allows 1048576.
    const int limit =
        QFileInfo(target).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ? 65536 : 1048576;
    Runner runner(parser, *wb, limit);
    // After a successful run the Runner has already saved and closed the workbook.
    if (!runner.run()) {
        parser.SetLastError(kParseError + runner.m_error);
        wb->closeWithoutSaving();
        return false;
    }
    return true;
}

namespace
{
// LibreOffice Calc through the helper script: one JSON line per command and answer.
class LibreOfficeBook : public cIWorkbook
{
  public:
    // The helper process never outlives this object.
    ~LibreOfficeBook() override { stop(); }

    bool open(const QString &path) override
    {
        const QString script = Paths::SharedFile(QStringLiteral("orv_calc.py"));
        if (!QFileInfo(script).isFile())
            return fail(QStringLiteral("the LibreOffice helper orv_calc.py is missing"));
        if (!QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
            return fail(QStringLiteral(
                "/usr/bin/python3 is missing (packages python3-uno and libreoffice-calc-nogui)"));
        m_proc.setProgram(QStringLiteral("/usr/bin/python3"));
        m_proc.setArguments({script});
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start();
        if (!m_proc.waitForStarted(10000))
            return fail(QStringLiteral("cannot start /usr/bin/python3: ") + m_proc.errorString());
        // The helper first sends a greeting line, allowed 90 seconds, before any command is sent.
        QJsonObject hello;
        if (!receive(hello, 90000))
            return false;
        QJsonObject r;
        if (!call(QJsonObject{{"op", "open"}, {"path", path}}, r, 120000))
            return false;
        // The open answer lists the sheet names; sheetNames returns this list without asking
        // again.
        for (const QJsonValue &v : r.value(QStringLiteral("sheets")).toArray())
            m_sheets.append(v.toString());
        return true;
    }
    QStringList sheetNames() override { return m_sheets; }
    bool readRows(const QString &sheet, int from, int to, QList<std::array<QString, 4>> &rows) override
    {
        QJsonObject r;
        if (!call(QJsonObject{{"op", "read"}, {"sheet", sheet}, {"from", from}, {"to", to}}, r))
            return false;
        for (const QJsonValue &row : r.value(QStringLiteral("rows")).toArray()) {
            std::array<QString, 4> a;
            const QJsonArray cells = row.toArray();
            // Cells missing from an answer row stay empty.
            for (int c = 0; c < 4 && c < cells.size(); ++c)
                a[size_t(c)] = cells[c].toString();
            rows.append(a);
        }
        return true;
    }
    bool cellTexts(const QList<QPair<QString, QString>> &cells, QStringList &texts) override
    {
        QJsonArray list;
        for (const auto &[s, a] : cells)
            list.append(QJsonArray{s, a});
        QJsonObject r;
        if (!call(QJsonObject{{"op", "get"}, {"cells", list}}, r))
            return false;
        for (const QJsonValue &v : r.value(QStringLiteral("texts")).toArray())
            texts.append(v.toString());
        return true;
    }
    bool write(const QList<WorkbookCell> &cells) override
    {
        QJsonArray list;
        for (const WorkbookCell &w : cells)
            list.append(w.number ? QJsonArray{w.sheet, w.address, "n", w.value}
                                 : QJsonArray{w.sheet, w.address, "s", w.text});
        QJsonObject r;
        return call(QJsonObject{{"op", "write"}, {"cells", list}}, r);
    }
    bool copyRows(const QString &sheet, int row, int count, bool insert) override
    {
        QJsonObject r;
        return call(
            QJsonObject{
                {"op", "copyrows"}, {"sheet", sheet}, {"row", row}, {"count", count}, {"insert", insert}},
            r);
    }
    bool activate(const QString &sheet) override
    {
        QJsonObject r;
        return call(QJsonObject{{"op", "activate"}, {"sheet", sheet}}, r);
    }
    bool runMacro(const QString &name) override
    {
        QJsonObject r;
        return call(QJsonObject{{"op", "macro"}, {"name", name}}, r, 300000);
    }
    bool deleteSheet(const QString &sheet) override
    {
        QJsonObject r;
        return call(QJsonObject{{"op", "delete"}, {"sheet", sheet}}, r);
    }
    bool save() override
    {
        QJsonObject r;
        return call(QJsonObject{{"op", "save"}}, r, 120000);
    }
    void closeWithoutSaving() override
    {
        // A close command is sent only to a running helper; stop then ends the process.
        if (m_proc.state() == QProcess::Running) {
            QJsonObject r;
            call(QJsonObject{{"op", "close"}}, r, 20000);
        }
        stop();
    }
    QString error() const override { return m_error; }

  private:
    bool fail(const QString &e)
    {
        // Every setup or protocol failure also ends the helper process.
        m_error = e;
        stop();
        return false;
    }
    // The office never outlives the report: quit, then kill.
    void stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        // Asks the helper to quit and closes its input. If it has not ended within 15 seconds it
        // is killed, with a further 5 seconds to wait.
        m_proc.write("{\"op\": \"quit\"}\n");
        m_proc.closeWriteChannel();
        if (!m_proc.waitForFinished(15000)) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
    bool receive(QJsonObject &answer, int timeoutMs)
    {
        QByteArray line;
        while (!m_proc.canReadLine()) {
            // A line may arrive just as the process ends or the wait times out, so it is checked
            // once more before failing.
            if (m_proc.state() != QProcess::Running || !m_proc.waitForReadyRead(timeoutMs)) {
                if (m_proc.canReadLine())
                    break;
                // A running helper that stays silent is reported as not answering; an ended one is
                // reported with the last 300 characters of its error output.
                const QString why =
                    m_proc.state() == QProcess::Running
                        ? QStringLiteral("LibreOffice does not answer")
                        : QStringLiteral("LibreOffice ended unexpectedly: ") +
                              QString::fromLocal8Bit(m_proc.readAllStandardError()).trimmed().right(300);
                m_proc.kill();
                return fail(why);
            }
        }
        line = m_proc.readLine();
        QJsonParseError pe;
        answer = QJsonDocument::fromJson(line, &pe).object();
        if (pe.error != QJsonParseError::NoError)
            return fail(QStringLiteral("unexpected answer from the LibreOffice helper"));
        // A well-formed answer with ok false keeps the helper running; only m_error is set, from
        // the answer's "error" or a general text.
        if (!answer.value(QStringLiteral("ok")).toBool()) {
            m_error = answer.value(QStringLiteral("error")).toString();
            if (m_error.isEmpty())
                m_error = QStringLiteral("LibreOffice reported a failure");
            return false;
        }
        return true;
    }
    // One compact JSON line per command. The default wait is 60 seconds; open and save wait 120
    // seconds, and macros 300.
    bool call(const QJsonObject &command, QJsonObject &answer, int timeoutMs = 60000)
    {
        if (m_proc.state() != QProcess::Running) {
            m_error = QStringLiteral("LibreOffice is not running");
            return false;
        }
        m_proc.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        return receive(answer, timeoutMs);
    }

    QProcess m_proc;
    QStringList m_sheets;
    QString m_error;
};
} // namespace

std::unique_ptr<cIWorkbook> LibreOfficeWorkbook()
{
    return std::make_unique<LibreOfficeBook>();
}

void WorkbookModeEinrichten()
{
    // Created on the first call only; later calls register the same object again.
    static cOrvWorkbookProcess process(LibreOfficeWorkbook);
    cOrvParser::SetWorkbookProcess(&process);
}
