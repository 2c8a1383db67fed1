#pragma once
// Report template engine. A template holds placeholders ("[NAME]", "[NAME$UPPER$LEFT(3)]"),
// conditional blocks ("[IF_X]...[ENDIF_X]"), repeated list blocks ("[LIST_START_1]...
// [LIST_END_1]") and constants ("[$CONST_value=name]"). The engine knows nothing about the data:
// it asks its host through cIOrvParserEvents, escapes every value for the target document type
// and writes the result in the ANSI code page. A parse is synchronous: all events are raised and
// answered inside ParseString.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

class cOrvParser;
class OrvReplacePlan;

// The host's side of a parse. Every argument is passed by reference as the host may change it.
class cIOrvParserEvents
{
  public:
    virtual ~cIOrvParserEvents() = default;
    // Once per record of a list block. `Value` has the bounds of `Fieldname` and is empty on
    // entry; EndOfList is true on entry, so a host that does not clear it ends the list after
    // this record.
    virtual void NeedListData(qint16 &ListNr, QStringList &Fieldname, QStringList &Value, bool &EndOfList,
                              bool &Cancel);
    // Once per placeholder occurrence outside list blocks; the name includes the delimiters.
    virtual void NeedData(QString &Fieldname, QString &Value, bool &Cancel);
    // Once per evaluated conditional block; IsStatementTrue enters with the previous answer of the
    // same chunk or record (false for the first).
    virtual void EvalIF(QString &IfStatement, bool &IsStatementTrue, bool &Cancel);
    // Bound-recordset mode only: a field the recordset has no column for.
    virtual void NeedUnbindedListData(qint16 &ListNr, QString &Fieldname, QString &Value, bool &Cancel);
    // Workbook mode only: before (Ready false) and after (Ready true) a workbook macro runs.
    virtual void ExecutingExcelMacro(QString &MakroName, bool &Ready);
};

// A small table a host can bind instead of answering NeedListData (see BindRecordset).
class cIOrvRecordset
{
  public:
    virtual ~cIOrvRecordset() = default;
    virtual bool AtEnd() const = 0;
    virtual bool HasColumn(const QString &column) const = 0;
    // The current row's value; a null QVariant counts as an empty text.
    virtual QVariant Value(const QString &column) const = 0;
    virtual void MoveNext() = 0;
};

// The spreadsheet template mode is a separate component; it registers itself here and then
// serves every ParseString call made with ParserType Excel.
class cIOrvWorkbookProcess
{
  public:
    virtual ~cIOrvWorkbookProcess() = default;
    // Fills Quelldatei into Zieldatei; reports failures through parser.SetLastError.
    virtual bool Run(cOrvParser &parser) = 0;
};

class cOrvParser
{
  public:
    enum enmParserType : qint32 { Standard = 0, RTF = 1, HTML = 2, UTF8 = 3, Excel = 4 };

    // Template strings longer than this are refused.
    static constexpr qsizetype kMaxTemplateLength = 1000000;
    // A template read from a file may be longer, but not without bound.
    static constexpr qint64 kMaxTemplateFileSize = 64 * 1024 * 1024;
    // Upper bound of the filled result, so a template cannot exhaust memory.
    static constexpr qsizetype kMaxResultLength = 100000000;
    // Longest placeholder, delimiters included.
    static constexpr qsizetype kMaxPlaceholderLength = 200;

    explicit cOrvParser(cIOrvParserEvents *host = nullptr);
    ~cOrvParser();
    cOrvParser(const cOrvParser &) = delete;
    cOrvParser &operator=(const cOrvParser &) = delete;

    void SetHost(cIOrvParserEvents *host) { m_host = host; }
    cIOrvParserEvents *Host() const { return m_host; }

    enmParserType ParserType() const { return m_type; }
    void setParserType(enmParserType penmParserType) { m_type = penmParserType; }
    // Setzt bzw. liefert die Quelldatei, die als Vorlage verwendet wird.
    QString Quelldatei() const { return m_quelldatei; }
    void setQuelldatei(const QString &path) { m_quelldatei = path; }
    QString Zieldatei() const { return m_zieldatei; }
    void setZieldatei(const QString &path) { m_zieldatei = path; }
    QString LastError() const { return m_lastError; }
    bool ParsingWasCanceled() const { return m_canceled; }
    // One-shot: cleared after the placeholders of the current chunk or list record are filled.
    void setIgnoreHTMLTags(bool on) { m_ignoreTags = on; }
    bool SkipThisRecord() const { return m_skipThisRecord; }
    void setSkipThisRecord(bool on) { m_skipThisRecord = on; }
    bool SuppressRecord() const { return m_suppressRecord; }
    void setSuppressRecord(bool on) { m_suppressRecord = on; }
    qint32 Recordcount() const { return m_recordcount; }
    void setRecordcount(qint32 n) { m_recordcount = n; }
    qint32 CurrentRecord() const { return m_currentRecord; }
    void setCurrentRecord(qint32 n) { m_currentRecord = n; }
    bool DeutscheUmlauteErsetzen() const { return m_replaceUmlauts; }
    void setDeutscheUmlauteErsetzen(bool on) { m_replaceUmlauts = on; }
    // Delimiters are one character each: only the first character of the text counts, and an
    // empty text leaves the delimiter as it was.
    QString FeldStartZeichen() const { return QString(m_open); }
    void setFeldStartZeichen(const QString &c);
    QString FeldEndZeichen() const { return QString(m_close); }
    void setFeldEndZeichen(const QString &c);

    QString CodeCRLF() const;
    QString CodeBlank() const;
    QString CodePageBreak() const;
    static QString CodeDontReplaceTagsInGivenValue() { return QString(QChar(0)); }

    QString ConstValue(const QString &ptConstName) const;
    QString FormatAngabe(const QString &ptFeldname) const;
    QString FormatAngabeI(int piFeldIndex) const;
    qint16 MaxZeichenFuerFeld(const QString &ptFeldname) const;
    qint16 MaxZeichenFuerFeldI(int piFeldIndex) const;

    // Fills the template (StringToParse, or Quelldatei when that is empty) and appends the
    // output to `result`. True on success and after a cancel by the host; false with LastError.
    bool ParseString(const QString &StringToParse, QString &result);
    // Opens Zieldatei with the desktop's associated program. Always returns false; failures are
    // reported in LastError.
    bool ShowResult(quintptr plhWnd = 0);
    QString ReplaceNotDisplayableChars(const QString &ptChars) const;
    // Serves every list block from `prsBind` instead of NeedListData; nullptr unbinds. The
    // recordset must outlive its use.
    void BindRecordset(cIOrvRecordset *prsBind, const QString &ptIDFeld, qint32 plIDSelected);

    // For the spreadsheet mode, which shares this engine's value pipeline and protocol.
    static void SetWorkbookProcess(cIOrvWorkbookProcess *process);
    void SetLastError(const QString &text) { m_lastError = text; }
    void SetParsingWasCanceled(bool on) { m_canceled = on; }
    qint64 RunningRecordNumber() const { return m_recordNumber; }
    void SetRunningRecordNumber(qint64 n) { m_recordNumber = n; }
    // Function chain of a format part, then escaping; false when the value cannot be computed.
    bool FormatValue(const QString &value, const QString &formatPart, QString &out) const;
    // Lowers the bound of the filled result (kMaxResultLength by default).
    void SetMaxResultLength(qsizetype n) { m_resultLimit = n; }

  private:
    enum class Step { Ok, Cancel, Overflow };

    Step parseChunks(const QString &text, QString &result);
    Step plainChunk(QString chunk, QString &result);
    Step emitRecord(const QString &record, QString &result, int depth);
    Step listProcess(QString body, QString &result, int depth);
    bool append(QString &result, QStringView part) const;
    Step resolveConditions(QString &text, int *evaluated);
    // Conditions, field collection and the replacement plan of one chunk or record text.
    Step prepareText(QString &text, int *evaluated, QStringList &raws, qsizetype &constantCount,
                     OrvReplacePlan &plan);
    void collectFields(const QString &text, QStringList &constRaws);
    void fillRecordFromRecordset(qint16 listNr, QStringList &values, bool &endOfList, bool &cancel);
    QString strip(const QString &text) const;
    void rtfRowCleanup(QString &text) const;

    cIOrvParserEvents *m_host = nullptr;
    enmParserType m_type = Standard;
    QString m_quelldatei;
    QString m_zieldatei;
    QString m_lastError;
    bool m_canceled = false;
    bool m_ignoreTags = false;
    bool m_skipThisRecord = false;
    bool m_suppressRecord = false;
    bool m_replaceUmlauts = false;
    qint32 m_recordcount = 0;
    qint32 m_currentRecord = 0;
    qint64 m_recordNumber = 0;
    QChar m_open = QLatin1Char('[');
    QChar m_close = QLatin1Char(']');

    // Field table of the text processed last: names for the host, raw texts, format parts.
    QStringList m_names;
    QStringList m_raws;
    QStringList m_formats;

    // Constants by lower-case name; the first definition of a name wins.
    QHash<QString, QString> m_constants;

    cIOrvRecordset *m_recordset = nullptr;
    QString m_idField;
    qint32 m_idSelected = 0;
    qsizetype m_resultLimit = kMaxResultLength;
};
