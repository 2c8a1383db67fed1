/*
 * Drives the main window through its tab strip in a temporary program folder and checks what the
 * settings page writes back. Each test gets a fresh folder with the language already stored, then
 * builds frmMain and starts it. ScopedMessages keeps dialogs from opening, feeds queued answers to
 * message boxes and records the texts shown. Leaving the settings page means switching tabs;
 * setCurrTab returns false when the page refuses to be left. Stored values are read back both from
 * the settings store and through a freshly built Settings object.
 */
#include "app/SettingsPage.h"
#include "app/frmMain.h"
#include "common/TestSeams.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "ui/MessageBox.h"
#include "ui/OrvTab.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
class MainWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The folder must be the program folder before WriteSetting and before the window is
        // built, so both read and write below it.
        Paths::SetProgramFolder(home.path());
        // A chosen language: the first-start language dialog is covered by its own tests.
        WriteSetting("", "Einstellungen", "Sprache", "DE");
        window = std::make_unique<frmMain>();
        // A failed start ends the test before any page is touched.
        ASSERT_TRUE(window->StartUp({}));
    }
    void TearDown() override { window.reset(); }
    // Declared before home and window, so dialogs are already suppressed during StartUp and the
    // seam outlives the window.
    ScopedMessages messages;
    // Same empty first argument and section as the language written in SetUp.
    QString setting(const char *key) { return ReadSetting("", "Einstellungen", key); }
    template <typename T> T *find(const char *name)
    {
        // A missing widget is a non-fatal failure naming the object; nullptr is still returned to
        // the caller.
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Declared before window, so the window is destroyed before the folder is deleted.
    QTemporaryDir home;
    std::unique_ptr<frmMain> window;
};
} // namespace

TEST_F(MainWindowTest, StartsOnTheDaySheetWithSixPagesAndDefaults)
{
    OrvTab *tab = window->tabStrip();
    ASSERT_EQ(tab->numTabs(), 6);
    EXPECT_EQ(tab->currTab(), frmMain::PageUebersicht);
    // Only the first four of the six captions are checked.
    const QStringList captions = {"Profil", QString::fromUtf8("Übersicht"), "Statistik", "Diagnose"};
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(tab->tabCaption(i), captions[i]);
    // Starting creates the Data folder below the program folder and stores "0" for both options.
    EXPECT_TRUE(QDir(home.path() + "/Data").exists());
    EXPECT_EQ(setting("BlutdruckSichtbar"), "0");
    EXPECT_EQ(setting("InsulinvorschlagZeigenMaxSekunden"), "0");
}

TEST_F(MainWindowTest, InvalidDefaultTimesKeepTheUserOnTheSettingsPage)
{
    OrvTab *tab = window->tabStrip();
    ASSERT_TRUE(tab->setCurrTab(frmMain::PageEinstellungen));
    auto *times = find<QLineEdit>("txtDefaultUhrzeiten");
    // "7:30" lacks the leading zero, so it fails HH:MM; the message names that entry, not the
    // valid "03:00" before it.
    times->setText("03:00#7:30#10:00#13:00#16:00#18:00#20:00#22:00#");
    EXPECT_FALSE(tab->setCurrTab(frmMain::PageUebersicht));
    EXPECT_EQ(tab->currTab(), frmMain::PageEinstellungen);
    ASSERT_FALSE(MessageBox::shownTexts().isEmpty());
    EXPECT_EQ(MessageBox::shownTexts().last(),
              QString::fromUtf8("Die Default-Uhrzeit 7:30 hat ein ungültiges Format! Bitte geben Sie die "
                                "Uhrzeiten im Format 'HH:MM' ein."));

    // "07.30" is accepted and stored normalised as "07:30".
    times->setText("03:00#07.30#10:00#13:00#16:00#18:00#20:00#22:00#");
    EXPECT_TRUE(tab->setCurrTab(frmMain::PageUebersicht));
    EXPECT_EQ(setting("Default-Uhrzeiten"), "03:00#07:30#10:00#13:00#16:00#18:00#20:00#22:00#");
    EXPECT_EQ(Settings().defaultTimes, "03:00#07:30#10:00#13:00#16:00#18:00#20:00#22:00#");
}

TEST_F(MainWindowTest, SwitchingTheSuggestionOnNeedsConsent)
{
    OrvTab *tab = window->tabStrip();
    auto *seconds = find<QLineEdit>("txtInsulinvorschlag");
    // Cancel keeps the stored value at "0", Ok stores "12"; in both rounds the page can still be
    // left and exactly one message appears.
    for (auto answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        ASSERT_TRUE(tab->setCurrTab(frmMain::PageEinstellungen));
        seconds->setText("12");
        MessageBox::clearShown();
        MessageBox::setNextAnswer(answer);
        ASSERT_TRUE(tab->setCurrTab(frmMain::PageUebersicht));
        ASSERT_EQ(MessageBox::shownTexts().size(), 1);
        EXPECT_TRUE(MessageBox::shownTexts().first().contains("Bolusinsulinvorschlag aktiviert"));
        EXPECT_EQ(setting("InsulinvorschlagZeigenMaxSekunden"), answer == QMessageBox::Ok ? "12" : "0");
    }
    ASSERT_TRUE(tab->setCurrTab(frmMain::PageEinstellungen));
    seconds->setText("31"); // out of range switches the suggestion off without asking
    MessageBox::clearShown();
    ASSERT_TRUE(tab->setCurrTab(frmMain::PageUebersicht));
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
    EXPECT_EQ(setting("InsulinvorschlagZeigenMaxSekunden"), "0");
}

TEST_F(MainWindowTest, OptionsStoreThemselvesAndLayoutChangesAtOnce)
{
    OrvTab *tab = window->tabStrip();
    ASSERT_TRUE(tab->setCurrTab(frmMain::PageEinstellungen));
    // Clicking stores the option at once, without leaving the page.
    find<QCheckBox>("chkBlutdruckSichtbar")->click();
    EXPECT_EQ(setting("BlutdruckSichtbar"), "1");
    EXPECT_TRUE(Settings().pressureVisible);
    find<QRadioButton>("optUebersichtBereiche")->click();
    EXPECT_EQ(setting("Farbe-Uebersicht"), "1");
    // The layout option restyles the tab strip immediately while staying on the settings page.
    find<QRadioButton>("optLayout_2")->click();
    EXPECT_EQ(setting("Layout"), "2");
    EXPECT_EQ(tab->tabStyle(), 2);
    EXPECT_EQ(tab->currTab(), frmMain::PageEinstellungen);
    find<QRadioButton>("optLayout_1")->click();
    EXPECT_EQ(tab->tabStyle(), 1);
}
