// LIBS: daysheet_ui daysheet store Qt6::Widgets
// Moving to the next day on the day sheet: save the changed day, load the next one, refresh
// the page. Month file of 31 full days (8 columns, every row, a remark).
#include "daysheet/DaySheetPage.h"
#include "store/Clock.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{
// Writes every day of the month that contains `first` through the store's own LoadDay/SaveDay
// path, so the files look like ones the program saved itself. Each day is loaded first, then every
// column of seven rows and the remark are overwritten. Values differ by column index: column 3
// gets the time "12:15", glucose 111 plus the day offset, BE "3,5", bolus "5*" and basal "13".
// Acetone gets "+" only where c is a multiple of 3.
void fillMonth(const QDate &first)
{
    for (int d = 0; d < first.daysInMonth(); ++d) {
        DaySheetState s;
        s.date = first.addDays(d);
        LoadDay(s);
        for (int c = 0; c < kColumns; ++c) {
            s.rows[RowTimes][c] = QStringLiteral("%1:%2")
                                      .arg(6 + 2 * c, 2, 10, QLatin1Char('0'))
                                      .arg(5 * c, 2, 10, QLatin1Char('0'));
            s.rows[RowGlucose][c] = QString::number(90 + 7 * c + d);
            s.rows[RowAcetone][c] = c % 3 ? QString() : QStringLiteral("+");
            s.rows[RowBE][c] = QStringLiteral("%1,5").arg(c % 5);
            s.rows[RowBolus][c] = QString::number(2 + c % 4) + (c % 2 ? QStringLiteral("*") : QString());
            s.rows[RowBasal][c] = QString::number(10 + c);
            s.rows[RowPressure][c] = QStringLiteral("%1/%2").arg(115 + c).arg(75 + c);
        }
        s.remark = QStringLiteral("Tag %1: Sport am Nachmittag\nAbends Pizza").arg(d + 1);
        s.markChanged();
        SaveDay(s);
    }
}

// Only the loop is timed. The setup writes March 2004 into a temporary program folder, which is
// deleted with `tmp` when the function returns.
void BM_NextDaySaveAndLoad(benchmark::State &st)
{
    QTemporaryDir tmp;
    Paths::SetProgramFolder(tmp.path());
    QDir().mkpath(Paths::GetDataRoot());
    Paths::SetDataDirectory(Paths::GetDataRoot());
    Clock::setFixed(QDateTime(QDate(2004, 3, 15), QTime(12, 0)));
    MessageBox::setTestMode(true);
    Settings().acetoneVisible = true;
    Settings().pressureVisible = true;
    fillMonth(QDate(2004, 3, 1));

    DaySheetPage page;
    ProfileData profile;
    profile.targetMin = QStringLiteral("60");
    profile.targetMax = QStringLiteral("150");
    page.setProfile(profile);
    page.resize(1000, 620);
    page.show();
    page.enterPage();
    // The loop starts on 10 March and swings between the 10th and the 11th, so it never leaves the
    // filled month.
    page.showDate(QDate(2004, 3, 10));
    auto *be = page.findChild<QLineEdit *>(QStringLiteral("txtBE4"));
    bool forward = true;
    int n = 0;
    for (auto _ : st) {
        // n % 9 makes consecutive texts always differ (…, 7, 8, 0, 1, …), so the field really
        // changes in every iteration.
        be->setText(QString::number(n++ % 9)); // a changed day: every step saves
        if (forward)
            page.nextDay();
        else
            page.previousDay();
        forward = !forward;
    }
    Clock::setFixed(QDateTime());
}
// Five repetitions, of which only the mean, median and standard deviation are reported.
BENCHMARK(BM_NextDaySaveAndLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char **argv)
{
    // This must be set before the QApplication exists, since the platform plugin is chosen when
    // the application is built. With "offscreen" the page can be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
