#pragma once
// Read-only access to the diary rows a period evaluation needs. A walk goes through the days in
// order, so the reader holds the parse of one month at a time in buffers it reuses: each month
// file is read and parsed in one pass over its bytes when a walk enters the month, and a walk
// over years of days neither goes back to the disk for every key or day nor builds a decoded
// copy of every file.
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <array>

// A value of a month file in the reader's own form: ASCII characters as single bytes and every
// other UTF-16 unit as three bytes, all of them 0x80 or above (0xE0 | u >> 12, 0x80 | u >> 6 & 0x3F,
// 0x80 | u & 0x3F). Plain ASCII files need no conversion at all, tests for ASCII characters work
// byte by byte, and toString() gives back exactly the decoded text.
struct DiaryText {
    const char *p = nullptr;
    qsizetype n = 0;

    bool isEmpty() const { return n == 0; }
    qsizetype size() const { return n; }
    char operator[](qsizetype i) const { return p[i]; }
    char front() const { return p[0]; }
    char back() const { return p[n - 1]; }
    bool endsWith(char c) const { return n > 0 && p[n - 1] == c; }
    qsizetype indexOf(char c) const;
    DiaryText mid(qsizetype from) const { return {p + from, n - from}; }
    DiaryText mid(qsizetype from, qsizetype count) const { return {p + from, count}; }
    DiaryText left(qsizetype count) const { return {p, count}; }
    void chop(qsizetype count) { n -= count; }
    void truncate(qsizetype count) { n = count; }
    // Blanks at both ends dropped, as QString::trimmed() drops them (any unit QChar::isSpace).
    DiaryText trimmed() const
    {
        // Most values start and end with a printable ASCII character.
        if (n == 0 || (uchar(p[0]) - 0x21u < 0x5Fu && uchar(p[n - 1]) - 0x21u < 0x5Fu))
            return *this;
        return trimmedEnds();
    }
    bool isAscii() const;
    // Equal to an ASCII text.
    bool equals(const char *ascii) const;
    QString toString() const;

    // The reader's form of a text (for texts that are compared or parsed with file values).
    static QByteArray encode(QStringView text);

  private:
    DiaryText trimmedEnds() const;
};

// The raw values of one sheet of one day, exactly as the INI store would return them
// (an empty text where the key is missing or empty), by the store's rules for desktop files
// and its different ones for handheld files. They point into the reader's buffers.
struct DiarySheet {
    DiaryText glucose; // K
    DiaryText times;   // K-Zeiten
    DiaryText be;      // K-BE
    DiaryText bolus;   // K-Bolus
    DiaryText basis;   // K-Basis
    quint8 seen = 0;   // keys met so far (the first occurrence of a key wins)
};

struct DiaryDay {
    DiaryText nsText; // d-NS as stored
    bool nsSeen = false;
    DiarySheet main;                       // sheet 0
    QList<QPair<int, DiarySheet>> further; // sheets 1.. in file order (rare, searched linearly)
    int highestSheet = 0;                  // highest sheet number with any key in the file

    // Further sheets to walk: "-NS" as a whole number, negatives 0, never beyond the highest
    // sheet that has keys (sheets without keys read empty, so the result is the same and an
    // absurd "-NS" cannot make a walk run for ever).
    int sheetCount() const;
    // Sheet k (0 = main); an empty sheet when the file has no keys for it.
    const DiarySheet &sheet(int k) const;
    void clear();
};

class DiaryMonthReader
{
  public:
    // dataDirectory: the patient's data directory (with or without trailing "/").
    explicit DiaryMonthReader(const QString &dataDirectory);

    // The day's record; an empty day when the month file or the day is missing. The record and
    // its values stay valid until a day of another month is asked for.
    const DiaryDay &day(const QDate &date);

    // Bytes read from disk so far and the number of month files read (for benchmarks/tests).
    qint64 bytesRead() const { return m_bytes; }
    int filesRead() const { return m_files; }

    // "GlykodoData<yyyy>-<mm>.dat"
    static QString monthFileName(int year, int month);

  private:
    void load(int year, int month);
    bool readFile(const QString &path);
    // Puts the month's text into the reader's form; returns it (pointing into m_raw or m_text).
    DiaryText textForm(bool *handheld);
    // Desktop files: blanks around key and value dropped, quotes removed.
    void parse(DiaryText text, int month);
    // Handheld files: keys and values exactly as they stand, found as the store finds them.
    void parseHandheld(DiaryText text, int month);
    // asStored: the value is taken as it is (handheld), else by the desktop rules.
    void storeKey(DiaryText key, DiaryText rawValue, bool asStored);

    QString m_dir;
    QHash<QString, QString> m_fileNames; // lower-case file name -> name on disk
    bool m_held = false;                 // a month was asked for
    int m_key = 0;                       // year * 12 + month - 1 of that month
    bool m_loaded = false;               // and it has a file
    QByteArray m_raw;                    // the file's bytes, reused from month to month
    QByteArray m_text;                   // the reader's form when the file is not plain ASCII, reused as well
    std::array<DiaryDay, 32> m_days;     // index 1..31
    qint64 m_bytes = 0;
    int m_files = 0;
};
