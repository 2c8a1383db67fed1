/*
 * Fills report templates. ParseString takes the template text, either given or read from
 * Quelldatei in code page 1252, and parseChunks splits it into plain stretches and top-level list
 * blocks. Each piece goes through prepareText, which resolves IF blocks with the host, collects
 * placeholders into the member field table and builds a replacement plan. plainChunk asks NeedData
 * for each placeholder; listProcess repeats its body per record from the bound recordset or
 * NeedListData, and emitRecord recurses into nested lists. Every value passes through FormatValue,
 * and every append stays under m_resultLimit.
 */
#include "reports/cOrvParser.h"

#include "reports/OrvFunctions.h"
#include "reports/OrvReplacePlan.h"
#include "reports/OrvText.h"
#include "store/CodePage.h"
#include "ui/Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <cstring>

// Empty defaults, so a host overrides only the events it needs. An unanswered NeedData leaves the
// value empty, an unanswered NeedListData leaves EndOfList true so the list stops after that
// record, and an unanswered EvalIF repeats the previous answer.
void cIOrvParserEvents::NeedListData(qint16 &, QStringList &, QStringList &, bool &, bool &) {}
void cIOrvParserEvents::NeedData(QString &, QString &, bool &) {}
void cIOrvParserEvents::EvalIF(QString &, bool &, bool &) {}
void cIOrvParserEvents::NeedUnbindedListData(qint16 &, QString &, QString &, bool &) {}
void cIOrvParserEvents::ExecutingExcelMacro(QString &, bool &) {}

namespace
{

// Shared by every parser in the process: SetWorkbookProcess sets it and each Excel-type
// ParseString uses it; while it is null such a parse fails.
cIOrvWorkbookProcess *g_workbook = nullptr;

// Nested list blocks deeper than this are left as text: each level is a recursion, and a
// template must not be able to exhaust the stack.
constexpr int kMaxListDepth = 64;

// Line break of Standard documents, also appended once after the result when it is written to
// Zieldatei.
const QString kCrLf = QStringLiteral("\r\n");

qint16 clamp16(qint64 v)
{
    // Saturates instead of wrapping: 40000 becomes 32767 and -40000 becomes -32768.
    return static_cast<qint16>(std::clamp<qint64>(v, -32768, 32767));
}

} // namespace

cOrvParser::cOrvParser(cIOrvParserEvents *host) : m_host(host) {}

cOrvParser::~cOrvParser() = default;

void cOrvParser::SetWorkbookProcess(cIOrvWorkbookProcess *process)
{
    g_workbook = process;
}

void cOrvParser::setFeldStartZeichen(const QString &c)
{
    if (!c.isEmpty())
        m_open = c.at(0);
}

void cOrvParser::setFeldEndZeichen(const QString &c)
{
    if (!c.isEmpty())
        m_close = c.at(0);
}

// Excel has no line break code and gets an empty text.
QString cOrvParser::CodeCRLF() const
{
    switch (m_type) {
    case Standard:
        return kCrLf;
    case RTF:
        return QStringLiteral("\\par ");
    case HTML:
    case UTF8:
        return QStringLiteral("<br>");
    default:
        return QString();
    }
}

QString cOrvParser::CodeBlank() const
{
    switch (m_type) {
    case Standard:
    case RTF:
        return QStringLiteral(" ");
    case HTML:
    case UTF8: // HTML-like text: the same blank as HTML
        return QStringLiteral("&nbsp;");
    default:
        return QString();
    }
}

// Only RTF has a page break code; every other type gets an empty text.
QString cOrvParser::CodePageBreak() const
{
    return m_type == RTF ? QStringLiteral("\\page ") : QString();
}

// collectFields stores names in lower case, so the lookup ignores case; an unknown name gives an
// empty text. ParseString does not clear the table, so constants from an earlier parse on the same
// object still answer.
QString cOrvParser::ConstValue(const QString &ptConstName) const
{
    return m_constants.value(ptConstName.toLower());
}

// Searches the field table of the text prepared last. Names include the delimiters ("[NAME]"), the
// comparison ignores case, and of repeated names the first wins.
QString cOrvParser::FormatAngabe(const QString &ptFeldname) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(ptFeldname, Qt::CaseInsensitive) == 0)
            return m_formats.at(i);
    return QString();
}

QString cOrvParser::FormatAngabeI(int piFeldIndex) const
{
    return piFeldIndex >= 0 && piFeldIndex < m_formats.size() ? m_formats.at(piFeldIndex) : QString();
}

// -1 marks an unknown field; otherwise the width limit of the field's format part, clamped to 16
// bits.
qint16 cOrvParser::MaxZeichenFuerFeld(const QString &ptFeldname) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(ptFeldname, Qt::CaseInsensitive) == 0)
            return clamp16(OrvFunctions::WidthLimit(m_formats.at(i)));
    return -1;
}

qint16 cOrvParser::MaxZeichenFuerFeldI(int piFeldIndex) const
{
    if (piFeldIndex < 0 || piFeldIndex >= m_formats.size())
        return -1;
    return clamp16(OrvFunctions::WidthLimit(m_formats.at(piFeldIndex)));
}

QString cOrvParser::ReplaceNotDisplayableChars(const QString &ptChars) const
{
    // Umlaut replacement is honoured only for Standard documents; the one-shot ignore-tags flag is
    // passed as it stands.
    return OrvText::Escape(ptChars, m_type, m_ignoreTags, m_replaceUmlauts && m_type == Standard);
}

bool cOrvParser::FormatValue(const QString &value, const QString &formatPart, QString &out) const
{
    // The running record number goes into the function chain. On failure `out` keeps its old value
    // and the caller decides what an uncomputable value means.
    QString chained;
    if (!OrvFunctions::Apply(value, formatPart, m_recordNumber, chained))
        return false;
    out = ReplaceNotDisplayableChars(chained);
    return true;
}

void cOrvParser::BindRecordset(cIOrvRecordset *prsBind, const QString &ptIDFeld, qint32 plIDSelected)
{
    m_recordset = prsBind;
    m_idField = ptIDFeld;
    m_idSelected = plIDSelected;
}

QString cOrvParser::strip(const QString &text) const
{
    return OrvText::StripMarkup(text, m_type, m_ignoreTags);
}

void cOrvParser::rtfRowCleanup(QString &text) const
{
    if (m_type == RTF)
        OrvText::CleanRtfRow(text);
}

// All or nothing: a part that would pass the limit is not appended at all, so the result never
// ends in a cut part.
bool cOrvParser::append(QString &result, QStringView part) const
{
    if (result.size() + part.size() > m_resultLimit)
        return false;
    result.append(part);
    return true;
}

bool cOrvParser::ParseString(const QString &StringToParse, QString &result)
{
    // Both are reset first, so they describe only this call.
    m_canceled = false;
    m_lastError.clear();

    // Workbook mode does not use the text engine: the registered process does the whole job and
    // its answer is returned as is.
    if (m_type == Excel) {
        if (g_workbook)
            return g_workbook->Run(*this);
        m_lastError = QStringLiteral("Beim Öffnen der Excel-Vorlage trat der folgende Fehler auf: "
                                     "Der Tabellenvorlagen-Modus ist nicht verfügbar.");
        return false;
    }

    QString text;
    if (StringToParse.isEmpty()) {
        if (m_quelldatei.isEmpty()) {
            m_lastError = QStringLiteral("Kein zu parsender String und auch keine Quelldatei übergeben!");
            return false;
        }
        const QString prefix =
            QStringLiteral("Beim Öffnen der Parser-Vorlage ist der folgende Fehler aufgetreten: ");
        QFile file(m_quelldatei);
        if (!file.open(QIODevice::ReadOnly)) {
            m_lastError = prefix + file.errorString();
            return false;
        }
        // The size is checked before reading and again on the bytes read; reading one byte past
        // the limit catches a file that grew after the first check.
        if (file.size() > kMaxTemplateFileSize) {
            m_lastError =
                prefix + QStringLiteral("Die Datei ist größer als %1 Bytes.").arg(kMaxTemplateFileSize);
            return false;
        }
        const QByteArray bytes = file.read(kMaxTemplateFileSize + 1);
        if (file.error() != QFileDevice::NoError || bytes.size() > kMaxTemplateFileSize) {
            m_lastError =
                prefix +
                (file.error() != QFileDevice::NoError
                     ? file.errorString()
                     : QStringLiteral("Die Datei ist größer als %1 Bytes.").arg(kMaxTemplateFileSize));
            return false;
        }
        // The template is decoded from code page 1252, the same code page the target file is
        // written in.
        text = CodePage::decode(bytes, 1252);
    } else {
        if (StringToParse.size() > kMaxTemplateLength) {
            m_lastError = QStringLiteral("Der zu parsende String ist länger als ") +
                          QString::number(kMaxTemplateLength) + QStringLiteral(" Zeichen.");
            return false;
        }
        text = StringToParse;
    }

    // On overflow only what this call appended is removed; text the caller passed in `result`
    // stays.
    const qsizetype before = result.size();
    const Step step = parseChunks(text, result);
    if (step == Step::Overflow) {
        // An incomplete report must not look like a finished one.
        result.truncate(before);
        m_lastError = QStringLiteral("Das Ergebnis ist länger als %1 Zeichen.").arg(m_resultLimit);
        return false;
    }
    // A cancel keeps the output made so far, still writes it to Zieldatei below, and then fails
    // with the cancel message.
    if (step == Step::Cancel)
        m_canceled = true;

    // QSaveFile replaces Zieldatei only on commit, so a failed write leaves an existing target as
    // it was. The whole `result` is written, including any text it held before the call.
    if (!m_zieldatei.isEmpty()) {
        QSaveFile out(m_zieldatei);
        bool ok = out.open(QIODevice::WriteOnly);
        if (ok) {
            const QByteArray bytes = CodePage::encode(result + kCrLf, 1252);
            ok = out.write(bytes) == bytes.size();
            ok = out.commit() && ok;
        }
        if (!ok) {
            m_lastError = QStringLiteral("Beim Schreiben der Zieldatei '") + m_zieldatei +
                          QStringLiteral("' ist der folgende Fehler aufgetreten: ") + out.errorString();
            return false;
        }
    }
    if (m_canceled) {
        m_lastError = QStringLiteral("Programmatischer Abbruch beim Füllen der Daten");
        return false;
    }
    return true;
}

bool cOrvParser::ShowResult(quintptr plhWnd)
{
    Q_UNUSED(plhWnd);
    m_lastError.clear();
    if (m_zieldatei.isEmpty()) {
        m_lastError =
            QStringLiteral("Ungültige Verwendung des Parser-Objets: Die ShowResult()-Methode kann nur mit "
                           "gesetzter Ergebnisdatei verwendet werden!");
        return false;
    }
    const QFileInfo info(m_zieldatei);
    int code = 0;
    // Both codes are fixed here: 2 when the file does not exist, 31 when Shell::open fails.
    if (!info.exists())
        code = 2; // file not found
    else if (!Shell::open(info.absoluteFilePath()))
        code = 31; // no program associated
    if (code != 0)
        m_lastError = QStringLiteral("Beim Öffnen des Dokuments '") + m_zieldatei +
                      QStringLiteral("' ist ein Fehler aufgetreten (") + QString::number(code) +
                      QStringLiteral("). Bitte öffnen Sie das Dokument manuell.");
    // False even after the document was opened; only an empty LastError tells success from
    // failure.
    return false;
}

// The search uses the tag prefix without its close, so one search finds both "[LIST_START]" and
// "[LIST_START_n]". A start tag whose end tag is not found turns the rest of the text, tags
// included, into one plain chunk.
cOrvParser::Step cOrvParser::parseChunks(const QString &text, QString &result)
{
    const QString startTag = m_open + QStringLiteral("LIST_START");
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype p = text.indexOf(startTag, pos, Qt::CaseInsensitive);
        if (p < 0)
            return plainChunk(text.mid(pos), result);
        // Text before the next list is filled as its own chunk; the loop then restarts at the list
        // tag itself.
        if (p > pos) {
            const Step s = plainChunk(text.mid(pos, p - pos), result);
            if (s != Step::Ok)
                return s;
            pos = p;
            continue;
        }
        // The body starts twelve characters on: after "[LIST_START]" of an unnamed list, after
        // "[LIST_START_" of a numbered one, so that a numbered body begins with "n]".
        const qsizetype afterTag = p + startTag.size();
        const qsizetype bodyStart = p + startTag.size() + 1;
        // With '[' and ']' as delimiters, "[LIST_START]" pairs with "[LIST_END]" and
        // "[LIST_START_3]" pairs with "[LIST_END_3]", the number being the text between bodyStart
        // and the next close.
        const bool unnamed = afterTag < n && text.at(afterTag) == m_close;
        QString endTag;
        if (unnamed) {
            endTag = m_open + QStringLiteral("LIST_END") + m_close;
        } else {
            const qsizetype c = text.indexOf(m_close, bodyStart);
            if (c >= 0)
                endTag = m_open + QStringLiteral("LIST_END_") + text.mid(bodyStart, c - bodyStart) + m_close;
        }
        // A numbered tag without a close leaves endTag empty and counts as unmatched.
        const qsizetype e = endTag.isEmpty() ? -1 : text.indexOf(endTag, bodyStart, Qt::CaseInsensitive);
        if (e < 0)
            return plainChunk(text.mid(pos), result);
        QString body = text.mid(bodyStart, e - bodyStart);
        rtfRowCleanup(body);
        // The numbered body still starts with "n]"; listProcess reads the list number from it.
        const Step s = listProcess(body, result, 1);
        if (s != Step::Ok)
            return s;
        // An unnamed list also drops the two characters after its end tag (its line break).
        pos = e + endTag.size() + (unnamed ? 2 : 0);
    }
    return Step::Ok;
}

cOrvParser::Step cOrvParser::plainChunk(QString chunk, QString &result)
{
    int evaluated = 0;
    QStringList raws;
    qsizetype constantCount = 0;
    OrvReplacePlan plan;
    const Step s = prepareText(chunk, &evaluated, raws, constantCount, plan);
    if (s != Step::Ok)
        return s;
    // The first constantCount values stay empty, so the constant definitions, which come first in
    // raws, are replaced by nothing; field values follow in m_names order, matching the rest of
    // raws.
    QStringList values(constantCount);
    // NeedData is raised once per placeholder occurrence, repeats included; the host gets a copy
    // of the name, so renaming it has no effect.
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        QString name = m_names.at(i);
        QString value;
        bool cancel = false;
        if (m_host)
            m_host->NeedData(name, value, cancel);
        if (cancel)
            return Step::Cancel;
        QString formatted;
        if (!FormatValue(value, m_formats.at(i), formatted))
            formatted.clear(); // a value that cannot be computed leaves its placeholder empty
        values.append(formatted);
    }
    // The plan gets only the room left under the limit, so an oversized fill is refused before the
    // result grows.
    if (!plan.apply(chunk, raws, values, m_resultLimit - result.size()))
        return Step::Overflow;
    m_ignoreTags = false;
    return append(result, chunk) ? Step::Ok : Step::Overflow;
}

// Repeats a list body per record until the source ends the list, the host cancels or a value
// cannot be computed.
cOrvParser::Step cOrvParser::listProcess(QString body, QString &result, int depth)
{
    qint16 listNr = 0;
    qsizetype digits = 0;
    // A leading number closed by the delimiter is the list number: "12]row" gives list 12 and body
    // "row"; "40000]row" stays whole with list number 0, as does a body with no such prefix.
    while (digits < body.size() && body.at(digits).unicode() >= '0' && body.at(digits).unicode() <= '9')
        ++digits;
    if (digits > 0 && digits < body.size() && body.at(digits) == m_close) {
        bool ok = false;
        const qint64 number = body.left(digits).toLongLong(&ok);
        // A number beyond the 16-bit range is no list number; the body stays as it is.
        if (ok && number <= 32767) {
            listNr = static_cast<qint16>(number);
            body.remove(0, digits + 1);
        }
    }

    // The first record reuses this preparation; later records prepare again from `body` only when
    // it held conditions, so each record gets its own answers.
    QString prepared = body;
    int evaluated = 0;
    QStringList raws;
    qsizetype constantCount = 0;
    OrvReplacePlan plan;
    Step s = prepareText(prepared, &evaluated, raws, constantCount, plan);
    if (s != Step::Ok)
        return s;

    // Records count from 1 per list; skipped or suppressed records still use up a number.
    m_recordNumber = 0;
    bool endOfList = false;
    bool cancel = false;
    bool first = true;
    while (!endOfList && !cancel) {
        ++m_recordNumber;
        QString record;
        if (evaluated > 0 && !first) {
            // Conditions are evaluated per record, before the record's data is asked for.
            record = body;
            int again = 0;
            s = prepareText(record, &again, raws, constantCount, plan);
            if (s != Step::Ok)
                return s;
        } else {
            record = prepared;
        }
        first = false;

        m_suppressRecord = false;
        m_skipThisRecord = false;
        // EndOfList starts true for each record, so a source that does not clear it ends the list
        // after this record.
        endOfList = true;
        // The host gets copies of the names and changes to them are not used; `values` may come
        // back shorter, and missing entries are read as empty below.
        QStringList names = m_names;
        QStringList values(names.size());
        if (m_recordset) {
            fillRecordFromRecordset(listNr, values, endOfList, cancel);
        } else if (m_host) {
            qint16 nr = listNr;
            m_host->NeedListData(nr, names, values, endOfList, cancel);
        }
        if (cancel)
            return Step::Cancel;
        // A skipped or suppressed record produces no output; the loop condition still checks
        // whether the source ended the list.
        if (m_suppressRecord || m_skipThisRecord)
            continue;

        // Same layout as in plainChunk: empty entries for the constant definitions, then one value
        // per field.
        QStringList filled(constantCount);
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            QString formatted;
            // A value that cannot be computed ends the list; earlier records stay.
            if (!FormatValue(i < values.size() ? values.at(i) : QString(), m_formats.at(i), formatted))
                return Step::Ok;
            filled.append(formatted);
        }
        if (!plan.apply(record, raws, filled, m_resultLimit - result.size()))
            return Step::Overflow;
        m_ignoreTags = false;
        // Nested lists in the filled record are expanded only after the outer record's own
        // placeholders are filled.
        s = emitRecord(record, result, depth);
        if (s != Step::Ok)
            return s;
    }
    return Step::Ok;
}

// Copies a filled record to the result, replacing each nested "[LIST_START_n]...[LIST_END_n]" with
// its expansion. At depth 64 the loop does not run, so deeper blocks are copied as text; a nested
// start without close or end tag also ends expansion and the rest is copied unchanged.
cOrvParser::Step cOrvParser::emitRecord(const QString &record, QString &result, int depth)
{
    const QString startTag = m_open + QStringLiteral("LIST_START_");
    qsizetype pos = 0;
    while (depth < kMaxListDepth) {
        const qsizetype p = record.indexOf(startTag, pos, Qt::CaseInsensitive);
        if (p < 0)
            break;
        const qsizetype numberAt = p + startTag.size();
        const qsizetype c = record.indexOf(m_close, numberAt);
        if (c < 0)
            break;
        const QString endTag =
            m_open + QStringLiteral("LIST_END_") + record.mid(numberAt, c - numberAt) + m_close;
        const qsizetype e = record.indexOf(endTag, c + 1, Qt::CaseInsensitive);
        if (e < 0)
            break;
        if (!append(result, QStringView(record).mid(pos, p - pos)))
            return Step::Overflow;
        QString nested = record.mid(numberAt, e - numberAt);
        rtfRowCleanup(nested);
        // The nested list's collectFields overwrites the shared field table; restoring it lets the
        // outer list's next record be asked for and formatted with its own fields.
        const QStringList names = m_names;
        const QStringList raws = m_raws;
        const QStringList formats = m_formats;
        const Step s = listProcess(nested, result, depth + 1);
        m_names = names;
        m_raws = raws;
        m_formats = formats;
        if (s != Step::Ok)
            return s;
        // The character after a nested end tag (its line break) is dropped.
        pos = std::min(record.size(), e + endTag.size() + 1);
    }
    // Whatever follows the last expanded list, or the whole record when there is none.
    return append(result, QStringView(record).mid(pos)) ? Step::Ok : Step::Overflow;
}

// Serves one record from the bound recordset, matching columns by the placeholder name without its
// delimiters ("[KUNDE]" reads column "KUNDE").
void cOrvParser::fillRecordFromRecordset(qint16 listNr, QStringList &values, bool &endOfList, bool &cancel)
{
    // An exhausted recordset ends the list and marks this pass as skipped, so it adds no empty
    // record.
    if (m_recordset->AtEnd()) {
        endOfList = true;
        m_skipThisRecord = true;
        return;
    }
    const QString selected = m_open + QStringLiteral("SELECTED") + m_close;
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        const QString &name = m_names.at(i);
        // A name shorter than two characters gives an empty column name.
        const QString column = name.mid(1, std::max<qsizetype>(0, name.size() - 2));
        if (!m_recordset->HasColumn(column)) {
            // Filling stops at a field without column; the row is not advanced and the list
            // ends after this record.
            if (name == selected) {
                bool ok = false;
                // "[SELECTED]" (matched with case) becomes the text SELECTED when the row's ID
                // column, trimmed and read as a number, equals plIDSelected; a missing or
                // non-numeric ID leaves it empty.
                const qint64 id = m_recordset->HasColumn(m_idField)
                                      ? m_recordset->Value(m_idField).toString().trimmed().toLongLong(&ok)
                                      : 0;
                if (ok && id == m_idSelected)
                    values[i] = QStringLiteral("SELECTED");
            } else if (m_host) {
                qint16 nr = listNr;
                QString field = name;
                m_host->NeedUnbindedListData(nr, field, values[i], cancel);
            }
            return;
        }
        const QVariant v = m_recordset->Value(column);
        values[i] = v.isNull() ? QString() : v.toString();
        if (cancel)
            return;
    }
    // Only a row whose fields all had columns advances the recordset and keeps the list going.
    m_recordset->MoveNext();
    endOfList = false;
}

cOrvParser::Step cOrvParser::prepareText(QString &text, int *evaluated, QStringList &raws,
                                         qsizetype &constantCount, OrvReplacePlan &plan)
{
    const Step s = resolveConditions(text, evaluated);
    if (s != Step::Ok)
        return s;
    // Constant definitions come first: they are removed before any field is filled.
    raws.clear();
    collectFields(text, raws);
    // Example: one constant definition and fields "[A]", "[B]" give raws = definition, "[A]",
    // "[B]" with constantCount 1.
    constantCount = raws.size();
    raws.append(m_raws);
    plan.build(text, raws, m_open, m_close);
    return Step::Ok;
}

// Rebuilds the shared field table from `text`, one entry per placeholder occurrence in text order;
// constant definitions go to constRaws and into m_constants instead.
void cOrvParser::collectFields(const QString &text, QStringList &constRaws)
{
    m_names.clear();
    m_raws.clear();
    m_formats.clear();
    const QString nestedStart = m_open + QStringLiteral("LIST_START_");
    const QString constStart = m_open + QStringLiteral("$CONST_");
    qsizetype pos = 0;
    while (true) {
        const qsizetype q = text.indexOf(m_open, pos);
        if (q < 0)
            break;
        // An opening delimiter without a closing one after it ends the scan: no placeholder can
        // follow it.
        const qsizetype c = text.indexOf(m_close, q + 2);
        if (c < 0)
            break;
        // The close is searched from two characters after the open, so "[]" is no placeholder and
        // "[]X]" is taken whole.
        const qsizetype len = c - q + 1;
        pos = c + 1;
        // An overlong placeholder is not collected, but the scan still moves past its close.
        if (len > kMaxPlaceholderLength)
            continue;
        const QString raw = text.mid(q, len);
        // A numbered nested list is skipped through its end tag; if that end tag is missing,
        // scanning stops and no later placeholder of this text is collected.
        if (raw.startsWith(nestedStart)) {
            const QString number = raw.mid(nestedStart.size(), len - nestedStart.size() - 1);
            if (OrvFunctions::LeadingNumber(number) > 0) {
                // A nested list collects its own fields when it runs.
                const QString endTag = m_open + QStringLiteral("LIST_END_") + number + m_close;
                const qsizetype e = text.indexOf(endTag, pos);
                if (e < 0)
                    break;
                pos = e + endTag.size();
                continue;
            }
        }
        // Markup inside a placeholder is removed to read its name, while `raw` keeps the exact
        // text to replace.
        const QString s = strip(raw);
        if (s.startsWith(constStart)) {
            // "[$CONST_value=name]"; a definition without "=" defines nothing. A name that is
            // already defined keeps its first value.
            const QString def =
                s.mid(constStart.size(), std::max<qsizetype>(0, s.size() - constStart.size() - 1));
            // "[$CONST_19%=mwst]" defines key "mwst" with value "19%".
            const qsizetype eq = def.indexOf(QLatin1Char('='));
            if (eq >= 0) {
                const QString key = def.mid(eq + 1).toLower();
                if (!m_constants.contains(key))
                    m_constants.insert(key, def.left(eq));
            }
            // The definition is queued for removal even when it defined nothing.
            constRaws.append(raw);
            continue;
        }
        m_raws.append(raw);
        // The first '$' splits name from format: "[NAME$UPPER$LEFT(3)]" gives name "[NAME]" and
        // format "UPPER$LEFT(3)".
        const qsizetype dollar = s.indexOf(QLatin1Char('$'));
        if (dollar >= 0) {
            m_names.append(s.left(dollar) + m_close);
            m_formats.append(s.mid(dollar + 1, std::max<qsizetype>(0, s.size() - dollar - 2)));
        } else {
            m_names.append(s);
            m_formats.append(QString());
        }
    }
}

// Resolves conditional blocks with the host's EvalIF and counts the evaluations, so listProcess
// knows whether records need their own evaluation. On cancel `text` is left unchanged.
cOrvParser::Step cOrvParser::resolveConditions(QString &text, int *evaluated)
{
    *evaluated = 0;
    const QString ifTag = m_open + QStringLiteral("IF_");
    if (text.indexOf(ifTag, 0, Qt::CaseInsensitive) < 0)
        return Step::Ok;
    const QString listTag = m_open + QStringLiteral("LIST_START_");

    // Everything before the search position is final and moves to `done`; blocks are resolved
    // in `live` by moving kept content right, so the text after a block never moves.
    QString done;
    done.reserve(text.size());
    QString live = text;
    qsizetype ls = 0;   // start of the live text
    qsizetype from = 0; // where the next "[IF_" search starts
    bool regionChecked = false;
    bool answer = false;

    // Deletes len characters at `at` by shifting the live text before them right by len; nothing
    // after `at` moves, and ls advances by len.
    auto removeLive = [&](qsizetype at, qsizetype len) {
        QChar *d = live.data();
        std::memmove(d + ls + len, d + ls, sizeof(QChar) * (at - ls));
        ls += len;
    };

    while (true) {
        const qsizetype f = live.indexOf(ifTag, from, Qt::CaseInsensitive);
        if (f < 0)
            break;
        // The probe also holds the last characters of `done`, so a list tag split between final
        // and live text is still found.
        if (!regionChecked) {
            // Conditions inside the first nested numbered list belong to that list.
            QString probe = done.right(listTag.size() - 1);
            probe.append(QStringView(live).mid(ls, f - ls));
            const qsizetype x = probe.indexOf(listTag, 0, Qt::CaseInsensitive);
            if (x >= 0) {
                // Only one nested region is ever set aside: after the first list tag is seen,
                // later conditions are evaluated here even inside other nested lists.
                regionChecked = true;
                const qsizetype tailLen = std::min(done.size(), listTag.size() - 1);
                const qsizetype numberAt = ls + (x - tailLen) + listTag.size();
                // Without a matching end tag the region runs to the end of the text.
                qsizetype regionEnd = live.size();
                const qsizetype c = live.indexOf(m_close, numberAt);
                if (c >= 0) {
                    const QString endTag =
                        m_open + QStringLiteral("LIST_END_") + live.mid(numberAt, c - numberAt) + m_close;
                    const qsizetype e = live.indexOf(endTag, c + 1, Qt::CaseInsensitive);
                    if (e >= 0)
                        regionEnd = e + endTag.size();
                }
                if (f < regionEnd) {
                    done.append(QStringView(live).mid(ls, regionEnd - ls));
                    ls = regionEnd;
                    from = regionEnd;
                    continue;
                }
            }
        }
        const qsizetype condAt = f + ifTag.size();
        const qsizetype c = live.indexOf(m_close, condAt);
        if (c < 0)
            break;
        const QString cond = live.mid(condAt, c - condAt);
        const QString endTag = m_open + QStringLiteral("ENDIF_") + cond + m_close;
        const qsizetype e = live.indexOf(endTag, c + 1, Qt::CaseInsensitive);
        if (e < 0)
            break; // unclosed: the remaining tags stay and count as placeholders

        // The host sees the condition name without markup; its answer is the starting answer of
        // the next condition.
        QString statement = strip(cond);
        bool isTrue = answer;
        bool cancel = false;
        if (m_host)
            m_host->EvalIF(statement, isTrue, cancel);
        ++*evaluated;
        if (cancel)
            return Step::Cancel;
        answer = isTrue;

        done.append(QStringView(live).mid(ls, f - ls));
        ls = f;
        const qsizetype blockEnd = e + endTag.size();
        // A false block is dropped with tags and content: "a[IF_X]b[ENDIF_X]c" becomes "ac".
        if (!isTrue) {
            ls = blockEnd;
            from = ls;
            continue;
        }
        // A true block keeps only its content, moved right to end where the end tag ended:
        // "a[IF_X]b[ENDIF_X]c" becomes "abc", with ls now at "b".
        const qsizetype contentLen = e - (c + 1);
        QChar *d = live.data();
        std::memmove(d + blockEnd - contentLen, d + c + 1, sizeof(QChar) * contentLen);
        ls = blockEnd - contentLen;
        // In RTF, row markup found by RtfRowCut is removed at the start of the kept content and
        // again just after the block.
        if (m_type == RTF) {
            qsizetype cut = 0;
            qsizetype at = OrvText::RtfRowCut(QStringView(live).mid(ls, blockEnd - ls), &cut);
            if (cut > 0)
                removeLive(ls + at, cut);
            at = OrvText::RtfRowCut(QStringView(live).mid(blockEnd), &cut);
            if (cut > 0)
                removeLive(blockEnd + at, cut);
        }
        // The search goes on one character after where the opening tag stood, so a block that
        // starts the kept content is not evaluated.
        from = ls + 1;
    }
    // The rest of the live text, from ls on, is final.
    done.append(QStringView(live).mid(ls));
    text = std::move(done);
    return Step::Ok;
}
