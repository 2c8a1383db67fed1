#pragma once
// Read-only access to the diary rows a period evaluation needs. Each month file is read and
// parsed once per reader (one pass over its bytes), so a walk over years of days never goes
// back to the disk or the parser for every key or every day.
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <memory>

// The raw values of one sheet of one day, exactly as the INI store would return them
// (an empty text where the key is missing or empty). They point into the month file's text
// held by the reader, so they stay valid as long as the reader lives.
struct DiarySheet {
    QStringView glucose; // K
    QStringView times;   // K-Zeiten
    QStringView be;      // K-BE
    QStringView bolus;   // K-Bolus
    QStringView basis;   // K-Basis
    quint8 seen = 0; // keys met so far (the first occurrence of a key wins)
};

struct DiaryDay {
    QStringView nsText;                    // d-NS as stored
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
};

class DiaryMonthReader
{
public:
    // dataDirectory: the patient's data directory (with or without trailing "/").
    explicit DiaryMonthReader(const QString &dataDirectory);

    // The day's record; an empty day when the month file or the day is missing.
    const DiaryDay &day(const QDate &date);

    // Bytes read from disk so far and the number of month files opened (for benchmarks/tests).
    qint64 bytesRead() const { return m_bytes; }
    int filesRead() const { return m_files; }

    // "GlykodoData<yyyy>-<mm>.dat"
    static QString monthFileName(int year, int month);
    // One month file: its decoded text and the days of the month pointing into it.
    struct Month {
        QString text;
        std::array<DiaryDay, 32> days; // index 1..31
    };
    // Parses m.text (the decoded file) into m.days for the section of `month`.
    static void parseMonth(Month &m, int month);
    // Decodes the bytes of a month file: handheld UTF-16LE files behind "@@@" or cp1252.
    static QString decodeFile(const QByteArray &bytes);

private:
    const Month *month(int year, int month);

    QString m_dir;
    QHash<QString, QString> m_fileNames; // lower-case file name -> name on disk
    QHash<int, std::shared_ptr<Month>> m_months; // year * 12 + month - 1; null = no file
    int m_lastKey = -1;
    const Month *m_last = nullptr;
    qint64 m_bytes = 0;
    int m_files = 0;
};
