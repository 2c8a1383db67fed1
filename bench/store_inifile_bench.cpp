// LIBS: store
// Reading ten years of month files (6 readings a day) key by key through the INI store,
// against reading the same bytes with read() and splitting them into lines.
#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
// The ten keys of each day: "" is the readings key itself, the rest hold times, acetone,
// carbohydrates, bolus, basal, blood pressure, remark, NS and last update.
const char *kSuffixes[] = {"",       "-Zeiten",    "-Aceton", "-BE", "-Bolus",
                           "-Basis", "-Blutdruck", "-Bem",    "-NS", "-LastUpd"};

// Writes 120 month files, 2010 to 2019, each with 31 days of ten keys whatever the month's length;
// files and months are parallel lists, one entry per file.
struct Diary {
    QTemporaryDir dir;
    QStringList files;
    std::vector<int> months;
    Diary()
    {
        Paths::SetProgramFolder(dir.path());
        QDir().mkpath(dir.path() + "/Data");
        for (int y = 2010; y < 2020; ++y) {
            for (int m = 1; m <= 12; ++m) {
                // The section of a month file is the month's number, e.g. "6" for June.
                QByteArray text = "[" + QByteArray::number(m) + "]\r\n";
                for (int d = 1; d <= 31; ++d) {
                    const QByteArray k = QByteArray::number(d);
                    text += k + "-NS=0\r\n";
                    text += k + "-Zeiten=07:00#10:00#13:00#16:00#19:00#22:00#03:00#05:00#\r\n";
                    text += k + "-Aceton=\r\n";
                    text += k + "-BE=4#1#5#1#4#2###\r\n";
                    text += k + "-Bolus=6#1#7#1#6#2###\r\n";
                    text += k + "-Basis=12######14##\r\n";
                    text += k + "-Bem=\r\n";
                    text += k + "-Blutdruck=\r\n";
                    text += k + "=" + QByteArray::number(80 + d) + "#140#95#160#110#130###\r\n";
                    text += k + "-LastUpd=2019.01.01 12:00:00\r\n";
                }
                // The month is zero-padded, e.g. 2015 and 6 give GlykodoData2015-06.dat.
                const QString p =
                    QString("%1/Data/GlykodoData%2-%3.dat").arg(dir.path()).arg(y).arg(m, 2, 10, QChar('0'));
                QFile f(p);
                f.open(QIODevice::WriteOnly);
                f.write(text);
                files << p;
                months.push_back(m);
            }
        }
    }
};
Diary &diary()
{
    static Diary d;
    return d;
}
} // namespace

static void BM_RawReadAndSplit(benchmark::State &state)
{
    auto &d = diary();
    std::vector<QByteArray> paths;
    for (const auto &f : d.files)
        paths.push_back(QFile::encodeName(f));
    // A 1 MiB buffer lets each month file come in with a single read, since a month file here is a
    // few kilobytes.
    std::vector<char> buf(1 << 20);
    for (auto _ : state) {
        size_t lines = 0;
        for (const auto &p : paths) {
            int fd = ::open(p.constData(), O_RDONLY);
            ssize_t n = ::read(fd, buf.data(), buf.size());
            ::close(fd);
            const char *s = buf.data();
            const char *e = s + n;
            // Counts only lines ending in '\n'; text after the last newline is not counted.
            while (s < e) {
                const char *nl = static_cast<const char *>(memchr(s, '\n', size_t(e - s)));
                if (!nl)
                    break;
                ++lines;
                s = nl + 1;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_RawReadAndSplit)->Unit(benchmark::kMillisecond);

// state.range(0) == 1: every pass starts cold (nothing parsed yet); 0: files already read once.
static void BM_IniFileEveryKey(benchmark::State &state)
{
    // Arg(1) makes every pass start cold, Arg(0) reuses the parses left by earlier passes.
    const bool cold = state.range(0) == 1;
    auto &d = diary();
    // The key names are the same in every month: build them once, as a reader would.
    QStringList keys;
    for (int day = 1; day <= 31; ++day)
        for (const char *s : kSuffixes)
            keys << QString::number(day) + QLatin1String(s);
    QStringList sections;
    for (int m = 1; m <= 12; ++m)
        sections << QString::number(m);
    for (auto _ : state) {
        if (cold)
            cIniFile::DropCache();
        size_t chars = 0;
        for (int i = 0; i < d.files.size(); ++i) {
            // A new cIniFile per file and pass, as a reader opening each month would.
            cIniFile ini(d.files[i]);
            // The file's month number picks its section, e.g. a June file uses sections[5], which
            // is "6".
            const QString &section = sections[d.months[size_t(i)] - 1];
            for (const QString &key : keys)
                chars += size_t(ini.Load(section, key).size());
        }
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_IniFileEveryKey)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
