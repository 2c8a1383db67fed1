#pragma once
// The key/value store every file of the program goes through (settings, month files, profile,
// pump, lab, language files). Desktop files are cp1252 with CR LF; handheld files are UTF-16LE
// behind an "@@@" marker and turn into desktop files at their first write inside the data root.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

// Raised by Save on an unbound store: error 53 "File not found".
struct IniError : std::runtime_error {
    int number;
    IniError(int n, const char *text) : std::runtime_error(text), number(n) {}
};

class cIniFile
{
  public:
    cIniFile() = default;
    explicit cIniFile(const QString &path) { setIniFile(path); }
    ~cIniFile() { CommitBatch(); }
    cIniFile(const cIniFile &) = delete;
    cIniFile &operator=(const cIniFile &) = delete;

    QString IniFile() const { return m_path; }
    void setIniFile(const QString &ptIniFile);

    bool CacheIniFile() const { return m_cache; }
    void setCacheIniFile(bool pbCacheIniFile) { m_cache = pbCacheIniFile; }

    bool Offline() const { return m_offline; }
    void setOffline(bool pbOffline) { m_offline = pbOffline; }
    QString IniContent() const { return m_content; }
    void setIniContent(const QString &ptIniContent);

    // Code page of a desktop file (1252 unless a language file names another).
    int CodePage() const { return m_codePage; }
    void setCodePage(int codePage);

    bool CheckUnicodeFile();
    bool IsUnicode() const { return m_unicode; }

    QString Load(const QString &ptSection, const QString &ptKey, const QString &ptDefaultValue = QString());
    // Numbers are written in the system's number format. Throws IniError(53) when unbound.
    // CR and LF never reach the file: they are dropped from section, key and value (callers
    // turn the line breaks of multi-line texts into "||" first, StoredText.h).
    void Save(const QString &ptSection, const QString &ptKey, const QVariant &pvValue);
    void RemoveKey(const QString &ptSection, const QString &ptKey);
    void RemoveSection(const QString &ptSection);
    void WriteAsAnsi();

    // Batch writing: Saves between BeginBatch and CommitBatch edit the file's text in memory and
    // CommitBatch writes it once, atomically (a day save touches ten keys; the file is written
    // once, not ten times). Loads inside a batch see the pending text. Handheld and offline
    // stores ignore batching. CommitBatch is false when the file could not be written (it then
    // stays as it was); CancelBatch drops the pending edits without writing.
    void BeginBatch();
    bool CommitBatch();
    void CancelBatch();
    bool InBatch() const { return m_batch; }

    // All keys of a section in file order (used by readers that walk a whole section).
    QStringList Keys(const QString &ptSection);

    // Converts a value to its stored text as Save does.
    static QString ValueText(const QVariant &v);

    // Forgets every cached parse (benchmarks of a first read).
    static void DropCache();
    // Test seam: make every whole-file write fail as on a full disk.
    static void SetFailWrites(bool fail);

  private:
    void parseCached();
    const struct IniParsedFile *desktopParse();
    std::shared_ptr<const struct IniParsedFile> m_parsed; // desktop file, as last validated
    quint64 m_parsedGeneration = 0;
    qint64 m_parsedAt = 0;
    QString m_lastSection;
    int m_lastSectionIdx = -2;          // -2: not looked up yet, -1: no such section
    quint32 m_hint = 0;                 // entry after the one read last
    QHash<QString, QString> m_sections; // cached path: lower-case name -> section text
    QStringList m_batchLines;
    std::shared_ptr<const struct IniParsedFile> m_batchParsed; // parse of the pending text
    bool m_batch = false;
    bool m_batchDirty = false;
    bool m_sectionsOfContent = false;
    QString m_path;
    QString m_content;     // offline text
    QString m_held;        // decoded handheld text
    int m_unicodeCase = 0; // 1..4 when handheld
    int m_codePage = 1252;
    bool m_cache = false;
    bool m_offline = false;
    bool m_unicode = false;
    bool m_heldValid = false;
    qint64 m_parseStamp = 0;
};

// The text of a file's bytes as the store reads them: handheld files (any of the four marker
// forms) decoded from UTF-16LE without the marker, desktop files from the code page.
QString DecodeIniBytes(const QByteArray &bytes, int codePage = 1252, bool *handheld = nullptr);

// Atomic whole-file write: temporary file + rename. Returns false (and leaves the old file) on failure.
bool WriteFileAtomic(const QString &path, const QByteArray &bytes);
