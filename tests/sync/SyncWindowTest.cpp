// The sync in the main window: the tick runs a cycle with the overlay over the window and the
// tab strip disabled, the sync button forces a pass, the settings page refuses a bad folder.
#include "app/SettingsPage.h"
#include "app/frmMain.h"
#include "common/TestSeams.h"
#include "store/CodePage.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "sync/SyncGui.h"
#include "ui/OrvTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
// Each "\n" becomes "\r\n" before desktop encoding; text is copied into a QString first because
// replace changes the string in place.
void writeIni(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CodePage::encode(QString(text).replace("\n", "\r\n")));
}

class SyncWindowTest : public ::testing::Test
{
  protected:
    // German is chosen, so status and message texts are compared in German. Datenverzeichnis names
    // the handheld folder the sync uses. The window is shown and sized so visibility and focus
    // checks on the overlay hold.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        Paths::SetProgramFolder(home.path());
        ResetSettingsStore();
        handheld = home.path() + "/DataPPC/";
        QDir().mkpath(handheld);
        WriteSetting("", "Einstellungen", "Sprache", "DE");
        WriteSetting("", "Einstellungen", "Datenverzeichnis", handheld);
        window = std::make_unique<frmMain>();
        ASSERT_TRUE(window->StartUp({}));
        window->resize(900, 640);
        window->show();
        messages.clearShown(); // the first-run notice
    }
    // The window is destroyed first, while the clock, message capture and temporary folder it may
    // use still exist.
    void TearDown() override { window.reset(); }
    // A screenshot is saved only when GLYKODO_SHOTS names a folder; otherwise nothing is written.
    void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("GLYKODO_SHOTS");
        if (!dir.isEmpty())
            w->grab().save(dir + "/" + name);
    }
    ScopedClock clock{QDateTime(QDate(2004, 4, 15), QTime(12, 0))};
    ScopedMessages messages;
    QTemporaryDir home;
    QString handheld;
    std::unique_ptr<frmMain> window;
};
} // namespace

TEST_F(SyncWindowTest, TickRunsACycleBehindTheOverlay)
{
    // The month exists only on the handheld, so the tick's cycle must copy it to the PC.
    writeIni(handheld + "GlykodoData2004-04.dat", "[4]\n15=140#######\n15-LastUpd=2004.04.15 11:00:00\n");
    QWidget *tabs = window->findChild<QWidget *>("tabMain");
    ASSERT_NE(tabs, nullptr);
    bool overlayShown = false, tabsDisabled = false;
    // During the settle wait of the pass.
    QTimer::singleShot(300, window.get(), [&] {
        auto *pic = window->findChild<QWidget *>("picSync");
        overlayShown = pic && pic->isVisible();
        tabsDisabled = !tabs->isEnabled() && QApplication::focusWidget() == pic;
        shot(window.get(), "sync-overlay-wait.png");
    });
    // While the month is merged: the status text names it.
    QString statusSeen;
    QTimer poll;
    poll.setInterval(1);
    // The 1 ms poll captures the first non-empty status text, which appears while the month is
    // worked on.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *lbl = window->findChild<QLabel *>("lblSyncStatus");
        if (lbl && !lbl->text().isEmpty() && statusSeen.isEmpty()) {
            statusSeen = lbl->text();
            shot(window.get(), "sync-overlay.png");
        }
    });
    poll.start();
    // TickNow returns only after the cycle ends, so the checks below see the state after it.
    SyncGui::TickNow();
    poll.stop();
    EXPECT_EQ(statusSeen, QString::fromUtf8("Synchronisiere 04-2004 zwischen Ce-Gerät und PC..."));
    EXPECT_TRUE(overlayShown);
    EXPECT_TRUE(tabsDisabled);
    // After the cycle the overlay is hidden and the tabs are enabled again.
    EXPECT_FALSE(window->findChild<QWidget *>("picSync")->isVisible());
    EXPECT_TRUE(tabs->isEnabled());
    // The copied row comes back with one more '#', as in the pass tests.
    EXPECT_EQ(MonthFileReader(Paths::DataDirectory() + "GlykodoData2004-04.dat", "4").value("15"),
              "140########");
    EXPECT_TRUE(QFileInfo::exists(handheld + "Win32Installed.flg"));
}

TEST_F(SyncWindowTest, SettingsPageHelpSyncButtonAndRefusedFolder)
{
    window->tabStrip()->setCurrTab(frmMain::PageEinstellungen);
    auto *folder = window->findChild<QLineEdit *>("txtDatenverzeichnis");
    ASSERT_NE(folder, nullptr);
    // The page shows the handheld folder stored in SetUp.
    EXPECT_EQ(folder->text(), handheld);
    shot(window.get(), "sync-settings.png");

    window->findChild<QAbstractButton *>("cmdHelpCE")->click();
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown()[0].startsWith("Das Ce-Datenverzeichnis muss nur angegeben werden"));

    // The sync button forces both passes; the deletion files stay.
    writeIni(handheld + "GlykodoData2004-04.dat", "[4]\n16=99#######\n");
    writeIni(Paths::DataDirectory() + "GlykodoADel.dat",
             "[Deleted Items]\n2004.04.01-0-2-0=2004.04.01 10:00:00\n");
    // The sync button runs a manual cycle, which copies day 16 but never removes deletion files.
    window->findChild<QAbstractButton *>("cmdSync")->click();
    EXPECT_EQ(MonthFileReader(Paths::DataDirectory() + "GlykodoData2004-04.dat", "4").value("16"),
              "99########");
    EXPECT_TRUE(QFileInfo::exists(Paths::DataDirectory() + "GlykodoADel.dat"));

    // The data folder itself is refused with a message and not stored.
    messages.clearShown();
    // Choosing the data directory as handheld folder shows exactly one message and leaves both the
    // stored setting and the text field unchanged.
    window->settingsPage()->ChooseHandheldFolder(Paths::DataDirectory());
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(ReadSetting("", "Einstellungen", "Datenverzeichnis"), handheld);
    EXPECT_EQ(folder->text(), handheld);
}
