// The meter button of the day sheet: hidden without meters, one meter imports at once, several
// open the pop-up list above the button; afterwards the shown day holds the readings. With
// GLYKODO_SHOTS naming a folder, the list and the day after the import are saved as pictures.
#include "imports/MeterGui.h"

#include "daysheet/DaySheetFixture.h"
#include "imports/MeterDriverHost.h"

#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#ifdef GLYKODO_DEMO_METER
namespace
{
class MeterGuiTest : public DaySheetFixture
{
  protected:
    // Keeps the shared driver folder empty so that only demo copies added by a test count. The
    // demo driver gets two readings for 7 April: glucose 120 at 07:05 and type 4 with 6 at 12:10.
    void SetUp() override
    {
        DaySheetFixture::SetUp();
        ASSERT_TRUE(noDrivers.isValid());
        SetSharedMeterDriverFolder(noDrivers.path());
        readings = tmp.path() + QStringLiteral("/readings.txt");
        writeBytes(readings, "07.04.2004 07:05;1;120\n07.04.2004 12:10;4;6\n");
        WriteSetting({}, QStringLiteral("MeterDriver-Glykodo Demo"), QStringLiteral("ReadingsFile"),
                     readings);
    }
    void TearDown() override
    {
        SetSharedMeterDriverFolder({});
        DaySheetFixture::TearDown();
    }
    // Copies the demo driver under the given file name, so two names give two meters.
    void addDemo(const QString &file)
    {
        const QString dir = Paths::ProgramFolder() + QStringLiteral("MeterDriver");
        QDir().mkpath(dir);
        ASSERT_TRUE(QFile::copy(QStringLiteral(GLYKODO_DEMO_METER), dir + QLatin1Char('/') + file));
    }
    // Builds the page and attaches the meter button together with the timer that the import is
    // expected to leave running.
    void attach()
    {
        makePage();
        MeterGui::Attach(page.get(), &timer, page.get());
    }
    QPushButton *button() const { return child<QPushButton>(QStringLiteral("cmdBGImport")); }
    // Saves only when GLYKODO_SHOTS is set. The folder is not created here, so it must already
    // exist.
    static void shot(const QImage &image, const char *name)
    {
        const QString dir = qEnvironmentVariable("GLYKODO_SHOTS");
        if (!dir.isEmpty())
            image.save(dir + QLatin1Char('/') + QLatin1String(name));
    }
    QTemporaryDir noDrivers;
    QString readings;
    QTimer timer;
};

TEST_F(MeterGuiTest, NoMeterNoButton)
{
    attach();
    EXPECT_FALSE(button()->isVisible());
}

TEST_F(MeterGuiTest, OneMeterImportsAtOnceAndTheDayReloads)
{
    addDemo(QStringLiteral("glykodo-demo-meter"));
    attach();
    ASSERT_TRUE(button()->isVisible());
    EXPECT_EQ(button()->toolTip(), QStringLiteral("Daten von Blutzucker-Meßgerät importieren"));
    // An unsaved edit is saved before the readings come in, and stays.
    edit(QStringLiteral("txtBE3"))->setText(QStringLiteral("4"));
    // The edit is also put into the page state and marked changed, so it counts as unsaved.
    page->state().rows[RowBE][2] = QStringLiteral("4");
    page->state().markChanged();
    timer.start(100000);
    // With a single meter the click imports at once and the list stays hidden. 07:05 fills glucose
    // cell 1 and 12:10 fills bolus cell 3, while the unsaved BE cell 2 survives.
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_FALSE(child<QListWidget>(QStringLiteral("ilstMeter"))->isVisible());
    EXPECT_EQ(page->state().rows[RowGlucose][1], QStringLiteral("120"));
    EXPECT_EQ(page->state().rows[RowBolus][3], QStringLiteral("6"));
    EXPECT_EQ(page->state().rows[RowBE][2], QStringLiteral("4"));
    EXPECT_TRUE(timer.isActive());
    // The window is enabled again, and the import showed no message.
    EXPECT_TRUE(page->window()->isEnabled());
    EXPECT_TRUE(messages.shown().isEmpty());
    shot(page->grab().toImage(), "meter-day-after-import.png");
}

TEST_F(MeterGuiTest, SeveralMetersOpenTheListAboveTheButton)
{
    addDemo(QStringLiteral("glykodo-demo-meter"));
    addDemo(QStringLiteral("glykodo-demo-meter2"));
    attach();
    QTest::mouseClick(button(), Qt::LeftButton);
    auto *list = child<QListWidget>(QStringLiteral("ilstMeter"));
    // The click only opens the list: two entries with icons, the first one current, placed clear
    // of the button, and no month file written yet.
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_FALSE(list->item(0)->icon().isNull());
    EXPECT_FALSE(list->geometry().intersects(QRect(button()->mapToGlobal(QPoint(0, 0)), button()->size())))
        << "the list leaves the button free";
    EXPECT_FALSE(QFile::exists(Paths::DataDirectory() + QStringLiteral("GlykodoData2004-04.dat")))
        << "opening the list imports nothing";

    // The list is a pop-up of its own, so it is painted onto the page picture at its global
    // position mapped into the page.
    QImage picture = page->grab().toImage();
    {
        QPainter p(&picture);
        p.drawImage(page->mapFromGlobal(list->geometry().topLeft()), list->grab().toImage());
    }
    shot(picture, "meter-list.png");

    // Return imports the current meter and closes the list.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(page->state().rows[RowGlucose][1], QStringLiteral("120"));
}

TEST_F(MeterGuiTest, DriverErrorIsShownAndTheWindowComesBack)
{
    addDemo(QStringLiteral("glykodo-demo-meter"));
    WriteSetting({}, QStringLiteral("MeterDriver-Glykodo Demo"), QStringLiteral("ReadingsFile"),
                 tmp.path() + QStringLiteral("/missing.txt"));
    attach();
    QTest::mouseClick(button(), Qt::LeftButton);
    // The driver's error is shown once, as its text with the path and the number 53, and the
    // window is enabled again.
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().front(),
              QStringLiteral("Readings file not found: %1 - 53").arg(tmp.path() + "/missing.txt"));
    EXPECT_TRUE(page->window()->isEnabled());
}
} // namespace
#endif
