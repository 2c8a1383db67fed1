/*
 * Reads a text file whole into lines and walks them as records split by a separator.
 * ReadImportTextLines checks existence and size, reads at most one byte past the limit, decodes
 * UTF-8 or falls back to code page 1252, drops a BOM and splits at CR, LF or CRLF. cImportCSV
 * keeps the lines, an optional header map from upper-cased name to zero-based index, the line
 * position and m_end: 0 when lines remain, 1 when the last line was just read, 2 when there is no
 * record. MoveNext loads a line into m_fields, and GetValue reads them. OpenFile comes first;
 * CloseFile resets everything.
 */
#include "imports/cImportCSV.h"

#include "store/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

// Error numbers: 53 for not found, 7 for too large or a too-long line, 75 for cannot open. The
// lines are empty on every failure.
bool ReadImportTextLines(const QString &path, QStringList &lines, int &errorNumber, QString &error)
{
    lines.clear();
    errorNumber = 0;
    error.clear();
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        errorNumber = 53;
        error = QStringLiteral("Datei '") + path + QStringLiteral("' nicht gefunden.");
        return false;
    }
    // Checked before opening, and again after reading, since the size may change in between.
    if (info.size() > kImportMaxFileBytes) {
        errorNumber = 7;
        error = QStringLiteral("The file is larger than 256 MB and is not read.");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        errorNumber = 75;
        error = QStringLiteral("The file '%1' cannot be read: %2").arg(path, f.errorString());
        return false;
    }
    // Bounded read, also when the file grows while we read it.
    QByteArray bytes = f.read(std::min(f.size(), kImportMaxFileBytes) + 1);
    while (!f.atEnd() && bytes.size() <= kImportMaxFileBytes)
        bytes += f.read(64 * 1024);
    if (bytes.size() > kImportMaxFileBytes) {
        errorNumber = 7;
        error = QStringLiteral("The file is larger than 256 MB and is not read.");
        return false;
    }
    QString text;
    {
        // Any invalid UTF-8 sequence makes the whole file decode as code page 1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = CodePage::decode(bytes, 1252);
    }
    bytes.clear();
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const qsizetype n = text.size();
    qsizetype start = 0;
    // Runs up to i == n to flush the last line. A trailing break adds no empty line, while blank
    // lines in between are kept: "a\r\nb\n" gives ["a","b"], and "a\n\nb" gives ["a","","b"].
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n;
        const QChar c = end ? QChar() : text[i];
        if (!end && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        // The line length excludes the break; the message gives the line's 1-based number.
        if (i - start > kImportMaxLineChars) {
            errorNumber = 7;
            error =
                QStringLiteral("Line %1 is longer than 64 KB; the file is not read.").arg(lines.size() + 1);
            lines.clear();
            return false;
        }
        if (!end || i > start)
            lines << text.mid(start, i - start);
        // CRLF counts as one break; a lone CR or LF also ends a line.
        if (!end && c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return true;
}

bool cImportCSV::OpenFileCsv(const QString &ptFilename, const QString &ptTableName, bool pbFirstRowIsHeader,
                             const QString &ptSpaltenTrenner, bool pbStripAnfuehrungszeichen)
{
    // An empty separator becomes ";".
    m_separator = ptSpaltenTrenner.isEmpty() ? QStringLiteral(";") : ptSpaltenTrenner;
    m_strip = pbStripAnfuehrungszeichen;
    return OpenFile(ptFilename, ptTableName, pbFirstRowIsHeader);
}

// The table name is ignored. CloseFile runs first, so a failed open leaves the reader closed.
bool cImportCSV::OpenFile(const QString &ptFilename, const QString &, bool pbFirstRowIsHeader)
{
    CloseFile();
    if (!ReadImportTextLines(ptFilename, m_lines, m_errorNumber, m_errorText))
        return false;
    m_open = true;
    m_hasHeader = pbFirstRowIsHeader;
    m_pos = 0;
    // An empty file starts at end state 2.
    m_end = m_lines.isEmpty() ? 2 : 0;
    // The header is split after trimming. Names are upper-cased, and empty ones skipped; a
    // duplicate keeps its first index, so "Date;Time;date" gives DATE 0 and TIME 1. MoveNext then
    // loads the first record. Without a header, the caller calls MoveNext first.
    if (m_hasHeader) {
        // The header is the first non-empty line.
        while (m_pos < m_lines.size() && m_lines[m_pos].trimmed().isEmpty())
            ++m_pos;
        if (m_pos < m_lines.size()) {
            m_headerLine = m_pos;
            const QStringList names = SplitLine(m_lines[m_pos].trimmed());
            for (int i = 0; i < names.size(); ++i) {
                const QString name = names[i].trimmed().toUpper();
                if (!name.isEmpty() && !m_header.contains(name))
                    m_header.insert(name, i);
            }
            ++m_pos;
        }
        MoveNext();
    }
    return true;
}

QStringList cImportCSV::SplitLine(const QString &line) const
{
    QString l = line;
    // One trailing separator is dropped. In quote mode the split is on quote-separator-quote, and
    // one quote is stripped from each end: "a";"b;c"; gives a and b;c.
    if (l.endsWith(m_separator))
        l.chop(m_separator.size());
    if (!m_strip)
        return l.split(m_separator);
    const QString q = QStringLiteral("\"");
    QStringList parts = l.split(q + m_separator + q);
    for (QString &p : parts) {
        if (p.startsWith(q))
            p.remove(0, 1);
        if (p.endsWith(q))
            p.chop(1);
    }
    return parts;
}

void cImportCSV::readLine()
{
    // m_pos must point at a line. After the last line m_end becomes 1, and the next MoveNext ends.
    m_fields = SplitLine(m_lines[m_pos]);
    ++m_pos;
    if (m_pos >= m_lines.size())
        m_end = 1;
}

void cImportCSV::MoveFirst()
{
    m_pos = 0;
    m_end = m_lines.isEmpty() ? 2 : 0;
    m_fields.clear();
}

void cImportCSV::MoveNext()
{
    if (!m_open)
        return;
    // Past the last line, the state becomes 2 and the fields are cleared.
    if (m_end >= 1 || m_pos >= m_lines.size()) {
        m_end = 2;
        m_fields.clear();
        return;
    }
    readLine();
}

qint64 cImportCSV::Recordcount() const
{
    qint64 n = 0;
    for (qsizetype i = m_headerLine + 1; i < m_lines.size(); ++i)
        if (!m_lines[i].trimmed().isEmpty())
            ++n;
    return n;
}

QString cImportCSV::GetValue(int column) const
{
    // Columns are 1-based; an out-of-range column gives empty.
    if (column < 1 || column > m_fields.size())
        return {};
    return m_fields[column - 1];
}

QString cImportCSV::GetValue(const QString &ptColNameOrIndex) const
{
    bool numeric = false;
    // Numeric text is always a column number, even when a header has that name. Next comes a
    // header name, then a single letter A to Z as a column: "B" is column 2 unless a header is
    // named "B".
    const int n = ptColNameOrIndex.trimmed().toInt(&numeric);
    if (numeric)
        return GetValue(n);
    const QString name = ptColNameOrIndex.trimmed().toUpper();
    const auto it = m_header.constFind(name);
    if (it != m_header.constEnd())
        return GetValue(it.value() + 1);
    if (name.size() == 1 && name[0] >= QLatin1Char('A') && name[0] <= QLatin1Char('Z'))
        return GetValue(name[0].unicode() - 'A' + 1);
    return {};
}

int cImportCSV::ColumnOf(const QString &name) const
{
    const auto it = m_header.constFind(name.trimmed().toUpper());
    // 1-based column of a header name, or 0 when there is none.
    return it == m_header.constEnd() ? 0 : it.value() + 1;
}

void cImportCSV::CloseFile()
{
    m_open = false;
    m_lines.clear();
    m_fields.clear();
    m_header.clear();
    m_headerLine = -1;
    m_pos = 0;
    m_end = 2;
}
