#pragma once
// Small diaries written to a temporary folder, in the month-file layout the program writes.
#include "evaluation/DiaryMonthReader.h"
#include "evaluation/StatisticsEngine.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

class TestDiary
{
  public:
    TestDiary() { dir = tmp.path() + QStringLiteral("/"); }

    // Sets one key of the day's month file ("" = the readings, "-Zeiten", "1-BE" for sheet 1 ...).
    void set(const QDate &d, const QString &suffix, const QString &value)
    {
        QString key = QString::number(d.day()) + suffix;
        if (suffix.startsWith(QLatin1String("sheet")))
            key = QString::number(d.day()) + suffix.mid(5);
        months[{d.year(), d.month()}].append({key, value});
    }
    // One sheet-0 day: readings, times and optionally bolus.
    void day(const QDate &d, const QString &glucose, const QString &times = QString(),
             const QString &bolus = QString())
    {
        set(d, QString(), glucose);
        if (!times.isEmpty())
            set(d, QStringLiteral("-Zeiten"), times);
        if (!bolus.isEmpty())
            set(d, QStringLiteral("-Bolus"), bolus);
    }
    void write()
    {
        for (auto it = months.cbegin(); it != months.cend(); ++it) {
            QByteArray text = "[" + QByteArray::number(it.key().second) + "]\r\n";
            for (const auto &kv : it.value())
                text += kv.first.toLatin1() + "=" + kv.second.toLatin1() + "\r\n";
            writeRaw(it.key().first, it.key().second, text);
        }
    }
    void writeRaw(int year, int month, const QByteArray &bytes)
    {
        QFile f(dir + DiaryMonthReader::monthFileName(year, month));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    QTemporaryDir tmp;
    QString dir;
    QMap<QPair<int, int>, QList<QPair<QString, QString>>> months;
};

// Copies a fixture folder (a program folder with its Data folder) into a test's folder.
inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (fi.isDir())
            copyTree(fi.filePath(), to + QLatin1Char('/') + fi.fileName());
        else
            QFile::copy(fi.filePath(), to + QLatin1Char('/') + fi.fileName());
    }
}

// One statistics run over a test diary.
struct RunResult {
    Statistikergebnis r;
    StatistikDaten data;
    bool values = false;
};
inline RunResult run(const TestDiary &diary, const StatistikEingabe &in)
{
    RunResult res;
    DiaryMonthReader reader(diary.dir);
    res.values = StatistikBerechnen(in, reader, res.r, res.data);
    return res;
}

// Input for one run over [start, end] with the defaults of a fresh mg/dl profile.
inline StatistikEingabe testInput(const QDate &start, const QDate &end)
{
    StatistikEingabe in;
    in.start = start;
    in.end = end;
    in.defaultTimes = QStringList{"03:00", "07:00", "10:00", "13:00", "16:00", "18:00", "20:00", "22:00"};
    in.grenzwertZielVon = 80;
    in.grenzwertZielBis = 160;
    in.grenzwertHoch = 200;
    return in;
}
