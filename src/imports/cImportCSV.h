#pragma once
// Readers of delimited text files for the file imports: the reader interface and its text
// implementation. The whole file is decoded once (UTF-8 when the bytes are valid UTF-8, else
// cp1252; a byte-order mark dropped) and split at CR LF, CR or LF; files and lines beyond the
// bounds below are refused, so a damaged or hostile file cannot exhaust memory.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

inline constexpr qint64 kImportMaxFileBytes = 256LL * 1024 * 1024;
inline constexpr qsizetype kImportMaxLineChars = 64 * 1024;

class cIImport
{
  public:
    virtual ~cIImport() = default;
    // False with ErrorText() set when the file cannot be read (missing: error 53).
    virtual bool OpenFile(const QString &ptFilename, const QString &ptTableName, bool pbFirstRowIsHeader) = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveNext() = 0;
    virtual bool Eof() const = 0;
    // Records of the file: its non-empty lines, less the header line.
    virtual qint64 Recordcount() const = 0;
    // A 1-based column number, a header name (any case) or a single letter A..Z for columns
    // 1..26 when no header name matches. "" when the field does not exist.
    virtual QString GetValue(const QString &ptColNameOrIndex) const = 0;
    virtual QString GetValue(int column) const = 0;
    virtual void CloseFile() = 0;
    virtual int ErrorNumber() const = 0;
    virtual QString ErrorText() const = 0;
};

class cImportCSV : public cIImport
{
  public:
    bool OpenFileCsv(const QString &ptFilename, const QString &ptTableName, bool pbFirstRowIsHeader,
                     const QString &ptSpaltenTrenner, bool pbStripAnfuehrungszeichen);
    bool OpenFile(const QString &ptFilename, const QString &ptTableName, bool pbFirstRowIsHeader) override;
    void MoveFirst() override;
    void MoveNext() override;
    bool Eof() const override { return m_end == 2; }
    qint64 Recordcount() const override;
    QString GetValue(const QString &ptColNameOrIndex) const override;
    QString GetValue(int column) const override;
    void CloseFile() override;
    int ErrorNumber() const override { return m_errorNumber; }
    QString ErrorText() const override { return m_errorText; }

    bool IsOpen() const { return m_open; }
    // The lines of the open file (already decoded), for readers that look ahead.
    const QStringList &Lines() const { return m_lines; }
    // Current record's fields.
    const QStringList &Fields() const { return m_fields; }
    // 1-based column of a header name (any case); 0 when there is none.
    int ColumnOf(const QString &name) const;
    // Splits one line as the reader does.
    QStringList SplitLine(const QString &line) const;

  private:
    void readLine();
    QStringList m_lines;
    qsizetype m_pos = 0; // next line to read
    qsizetype m_headerLine = -1;
    QStringList m_fields;
    QHash<QString, int> m_header; // upper-case name -> 0-based column
    QString m_separator = QStringLiteral(";");
    bool m_strip = false;
    bool m_hasHeader = false;
    bool m_open = false;
    int m_end = 0; // 0 reading, 1 last line read, 2 past the end
    int m_errorNumber = 0;
    QString m_errorText;
};

// Reads a text file for an import: bounded size and line length, UTF-8 or cp1252, BOM dropped,
// any line end. False with `error` set when refused or unreadable (number 53 when missing).
bool ReadImportTextLines(const QString &path, QStringList &lines, int &errorNumber, QString &error);
