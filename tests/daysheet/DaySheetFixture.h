/*
 * Test base that fixes the clock at 10:22, restores default settings and fills a profile before
 * each test, then builds the day sheet page on demand. makePage must run before any helper,
 * because child, edit, label and the chart helpers all search the page it creates. Helpers reach
 * widgets by object name and read stored values straight from the month file, so tests can check
 * both the screen and the file. TearDown destroys the page before it resets the settings.
 */
#pragma once
// The diary fixture (temporary program folder, fixed clock) at 10:22, default settings, message
// boxes in test mode and a profile with the target range 60 to 150 mg/dl.
#include "daysheet/DaySheetPage.h"
#include "daysheet/GlucoseChartWidget.h"
#include "store/DiaryFixture.h"
#include "ui/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

class DaySheetFixture : public DiaryFixture
{
  protected:
    void SetUp() override
    {
        DiaryFixture::SetUp();
        clock.set(QDateTime(QDate(2004, 4, 7), QTime(10, 22, 0)));
        Settings() = AppSettings();
        profile.targetMin = "60";
        profile.targetMax = "150";
        profile.unit = "mg/dl";
        // The bolus suggestion tests expect the first entries at 07:00 and the third at 20:00, for
        // example BE factor 1,5 and 1,2.
        profile.beFactor = {"1,5", "1", "1,2"};
        profile.correction = {"30", "40", "50"};
        profile.bolus = "Lilly Humalog";
        profile.bolus2 = "Novo Actrapid HM";
        profile.basal = "Aventis Lantus";
        profile.basal2 = "Novo Protaphan HM";
    }
    void TearDown() override
    {
        page.reset();
        Settings() = AppSettings();
        DiaryFixture::TearDown();
    }
    ScopedMessages messages;
    DaySheetPage &makePage()
    {
        page = std::make_unique<DaySheetPage>();
        page->resize(1000, 620);
        page->setProfile(profile);
        page->show();
        page->activateWindow();
        // Keyboard tests need an active window, because widgets report focus only inside it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        page->enterPage();
        return *page;
    }
    template <class T> T *child(const QString &name) const
    {
        T *w = page->findChild<T *>(name);
        // A missing widget records a non-fatal failure that names it, and the null result is still
        // returned.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLineEdit *edit(const QString &name) const { return child<QLineEdit>(name); }
    QLabel *label(const QString &name) const { return child<QLabel>(name); }
    QString monthPath(int year, int month) const
    {
        // Builds the month file name with a zero-padded two-digit month, so month 4 gives
        // "-04.dat".
        return Paths::DataDirectory() +
               QStringLiteral("GlykodoData%1-%2.dat").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    }
    QString stored(const QDate &d, const QString &key) const
    {
        // The section is the unpadded month number, and keys carry the day prefix, as in "7-BE".
        return cIniFile(monthPath(d.year(), d.month())).Load(QString::number(d.month()), key);
    }
    // Clicks the chart cell of a column and band.
    void clickChart(int column, int band)
    {
        auto *chart = page->findChild<GlucoseChartWidget *>("picBZ");
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, chart->cellRect(column, band).center());
    }
    // The band (1..7) whose cell holds the vertical centre of a value label of the chart.
    int bandOf(QLabel *value)
    {
        auto *chart = page->findChild<GlucoseChartWidget *>("picBZ");
        // Tests column 1's cells at x = 1, so only the label's vertical centre matters. 0 means no
        // band contains it.
        for (int band = 1; band <= 7; ++band)
            if (chart->cellRect(1, band).contains(QPoint(1, value->geometry().center().y())))
                return band;
        return 0;
    }
    void typeInto(QWidget *w, const QString &text)
    {
        w->setFocus();
        QTest::keyClicks(w, text);
    }
    void focusField(QLineEdit *e)
    {
        e->setFocus(Qt::MouseFocusReason);
        // Delivers the pending focus handling before the test checks visibility or focus.
        QCoreApplication::processEvents();
    }

    ProfileData profile;
    std::unique_ptr<DaySheetPage> page;
};
