/*
 * Options sets the date span, readings per day, seed and pump flag. write walks every calendar
 * month the span touches and fills one text buffer per month from a single Random stream. For each
 * day it writes a sheet-count line, then, for each sheet of eight columns, a fixed block of keyed
 * rows formatted by row. The stream is consumed in order across all months, so adding or
 * reordering rnd calls changes every later value.
 */
#pragma once
// Generates a plausible diary (month files in the program's layout) for benchmarks, screenshots
// and command-line checks: readings spread over the day, hypo marks now and then, BE, bolus and
// basal insulin, further sheets when a day holds more than eight readings. Deterministic.
#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>

namespace DiaryGenerator
{

struct Options {
    QDate first;
    QDate last;
    int readingsPerDay = 6;
    std::uint32_t seed = 12345;
    bool pumpEvents = false; // now and then "KW"/"AW" in the basal row
};

class Random
{
  public:
    // A zero seed becomes 1 because a zero xorshift state would stay zero forever.
    explicit Random(std::uint32_t seed) : m_state(seed ? seed : 1) {}
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Both bounds are inclusive and hi must not be below lo; range(70, 230) maps next() % 161 onto
    // 70..230.
    int range(int lo, int hi) { return lo + int(next() % std::uint32_t(hi - lo + 1)); }

  private:
    std::uint32_t m_state;
};

// Always emits exactly eight '#'-terminated cells, dropping any beyond eight, so {"5","7"} becomes
// "5#7#" followed by six bare '#'.
inline QByteArray row(const QStringList &cells)
{
    QByteArray b;
    for (int i = 0; i < 8; ++i)
        b += (i < cells.size() ? cells[i].toLatin1() : QByteArray()) + '#';
    return b;
}

// Writes the month files into `dir`; returns the number of files written.
inline int write(const QString &dir, const Options &o)
{
    QDir().mkpath(dir);
    Random rnd(o.seed);
    int files = 0;
    // Starting from the first of the month lets the month <= o.last test include the month holding
    // o.last.
    for (QDate month(o.first.year(), o.first.month(), 1); month <= o.last; month = month.addMonths(1)) {
        QByteArray text = "[" + QByteArray::number(month.month()) + "]\r\n";
        // Days outside the span are skipped, but their month still gets its header and file.
        for (QDate d = month; d.month() == month.month(); d = d.addDays(1)) {
            if (d < o.first || d > o.last)
                continue;
            const int n = o.readingsPerDay;
            // Rounds up to whole sheets of eight: 6 readings give 1 sheet and NS=0, 9 give 2 and
            // NS=1; 0 readings give NS=-1 and no sheet rows.
            const int sheets = (n + 7) / 8;
            const QByteArray day = QByteArray::number(d.day());
            text += day + "-NS=" + QByteArray::number(sheets - 1) + "\r\n";
            for (int s = 0; s < sheets; ++s) {
                QStringList times, glucose, be, bolus, basis;
                for (int c = 0; c < 8; ++c) {
                    const int k = s * 8 + c;
                    if (k >= n) {
                        times << QString();
                        glucose << QString();
                        be << QString();
                        bolus << QString();
                        basis << QString();
                        continue;
                    }
                    // Spreads readings evenly over 1440 minutes, shifted to start at 06:00 when n
                    // <= 24; with n=6, k=5 gives 1560, which wraps to 02:00, so times are not
                    // ascending.
                    const int minute = (k * 1440) / n + (n <= 24 ? 6 * 60 : 0);
                    const int m = minute % 1440;
                    times << QStringLiteral("%1:%2")
                                 .arg(m / 60, 2, 10, QLatin1Char('0'))
                                 .arg(m % 60, 2, 10, QLatin1Char('0'));
                    int v = rnd.range(70, 230);
                    QString g = QString::number(v);
                    // Out of 100 draws, 0..2 replace the value with a low reading marked by a
                    // trailing '-', and 3 replaces it with "--".
                    const int r = rnd.range(0, 99);
                    if (r < 3) {
                        g = QString::number(rnd.range(40, 65)) + QLatin1Char('-');
                    } else if (r == 3) {
                        g = QStringLiteral("--");
                    }
                    glucose << g;
                    // BE and bolus appear only in even columns and only for at most 24 readings a
                    // day.
                    const bool meal = n <= 24 && (k % 2 == 0);
                    be << (meal ? QString::number(rnd.range(2, 8)) : QString());
                    bolus << (meal ? QString::number(rnd.range(2, 12)) : QString());
                    // Only the first column gets a basal dose; the pump event is tried only in the
                    // second column, with a one-in-ten chance.
                    if (k == 0)
                        basis << QString::number(rnd.range(10, 24));
                    else if (o.pumpEvents && k == 1 && rnd.range(0, 9) == 0)
                        basis << (rnd.range(0, 1) ? QStringLiteral("KW") : QStringLiteral("AW"));
                    else
                        basis << QString();
                }
                // Sheet 0 is keyed by the bare day and later sheets by day-s.
                const QByteArray key = s == 0 ? day : day + "-" + QByteArray::number(s);
                text += key + "-Zeiten=" + row(times) + "\r\n";
                text += key + "-Aceton=\r\n";
                text += key + "-BE=" + row(be) + "\r\n";
                text += key + "-Bolus=" + row(bolus) + "\r\n";
                text += key + "-Basis=" + row(basis) + "\r\n";
                text += key + "-Bem=\r\n";
                text += key + "-Blutdruck=\r\n";
                text += key + "=" + row(glucose) + "\r\n";
                text +=
                    key + "-LastUpd=" + d.toString(QStringLiteral("yyyy.MM.dd")).toLatin1() + " 21:00:00\r\n";
            }
        }
        // The name uses a four-digit year and a two-digit month; if the file fails to open, it is
        // skipped and not counted.
        QFile f(dir + QStringLiteral("/GlykodoData%1-%2.dat")
                          .arg(month.year(), 4, 10, QLatin1Char('0'))
                          .arg(month.month(), 2, 10, QLatin1Char('0')));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(text);
            ++files;
        }
    }
    return files;
}

} // namespace DiaryGenerator
