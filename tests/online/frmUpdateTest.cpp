// The update dialog after a manual check against a local site.
#include "online/frmUpdate.h"

#include "HttpTestServer.h"
#include "languages/mLanguageText.h"
#include "online/cParseWebSite.h"
#include "online/cUpdateCheck.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "ui/MessageBox.h"
#include "ui/Shell.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
class DialogUi : public UpdateUi
{
  public:
    std::function<void(frmUpdate &)> onShow;
    QStringList shown;
    void message(const QString &icon, const QString &text) override { shown << icon + ": " + text; }
    bool question(const QString &) override { return false; }
    void showDialog(const UpdateDialogData &data) override
    {
        frmUpdate dlg(data);
        dlg.show();
        onShow(dlg);
    }
};
} // namespace

TEST(frmUpdateTest, ManualCheckShowsMarkedUpdatesAndStoresTheChoices)
{
    QTemporaryDir dir;
    Paths::SetProgramFolder(dir.path());
    Paths::SetHandheldFolder(QString());
    Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
    InitLanguage("DE");
    MessageBox::setTestMode(true);
    WriteSetting(QString(), "UpdateCheck", "Interval", "1");

    HttpTestServer http;
    http.text(
        "/default.asp",
        "[Version-Info]\r\nNumber=4\r\n1=WIN32\r\n2=LANGDE\r\n3=CHANGELOG\r\n4=PPC\r\nSession=815\r\n"
        "[WIN32]\r\nVERSION=5.2.0\r\nDESC=Glykodo f&uuml;r Linux\r\nDATE=20240502101500\r\n"
        "COMMENT=Neue Diagnose||Schnellere Statistik\r\nFILENAME=glykodo-5.2.0.tar.gz\r\nSHOW_AS_UPDATE=1\r\n"
        "[LANGDE]\r\nVERSION=5.2.0\r\nDESC=Sprachdatei Deutsch\r\nDATE=20240502101500\r\nSHOW_AS_UPDATE=1\r\n"
        "[CHANGELOG]\r\nVERSION=520\r\n"
        "[PPC]\r\nVERSION=3.1\r\nDESC=Pocket PC\r\nDATE=2024\r\nSHOW_AS_UPDATE=1\r\n"
        "[News]\r\nNumber=1\r\n[News_1]\r\nNEWS_DATE=20240501080000\r\nHEADER=Version 5.2\r\n"
        "CONTENT=<b>Jetzt</b> mit Diagnose||und mehr\r\n",
        "text/plain; charset=utf-8");
    http.text("/default.asp?File=Glykodo/Download/GlykodoUpdates520De.txt",
              "5.2.0: Diagnose<br>5.1.0: Statistik schneller", "text/plain; charset=utf-8");

    cParseWebSite web;
    DialogUi ui;
    UpdateEnvironment env;
    env.fetcher = &web;
    env.ui = &ui;
    env.baseUrl = http.url("");
    env.language = "DE";
    env.dialUpState = [] { return 0; };
    env.offline = [] { return false; };
    cUpdateCheck check(env);

    bool shown = false;
    ui.onShow = [&](frmUpdate &dlg) {
        shown = true;
        auto *list = dlg.findChild<QTreeWidget *>("tlstVersion");
        ASSERT_TRUE(list);
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "!");
        EXPECT_EQ(list->topLevelItem(0)->text(1), "Glykodo für Linux");
        EXPECT_EQ(list->topLevelItem(0)->text(5), "Neue Diagnose\nSchnellere Statistik");
        EXPECT_EQ(list->topLevelItem(2)->text(2), "-");
        EXPECT_EQ(list->headerItem()->text(3), "Version 127.0.0.1");
        EXPECT_EQ(dlg.findChild<QPlainTextEdit *>("txtChangeLog")->toPlainText(),
                  "5.2.0: Diagnose\n5.1.0: Statistik schneller");
        EXPECT_TRUE(dlg.findChild<QPlainTextEdit *>("txtNews")->toPlainText().endsWith(
            ": Version 5.2\nJetzt mit Diagnose\nund mehr"));
        EXPECT_FALSE(dlg.findChild<QRadioButton *>("optNotify_0")->isVisible()); // hidden for a manual check
        EXPECT_EQ(dlg.findChild<QComboBox *>("cboZeitraum")->currentIndex(), 1);
        if (!qEnvironmentVariableIsEmpty("GLYKODO_SHOTS")) {
            QDir().mkpath(qEnvironmentVariable("GLYKODO_SHOTS"));
            dlg.grab().save(qEnvironmentVariable("GLYKODO_SHOTS") + "/frmUpdate.png");
        }
        // The download button only opens the page; an address of the product's own domain is not kept.
        dlg.findChild<QLineEdit *>("txtEmail")->setText("ich@glykodo.de");
        {
            Shell::Recorder rec;
            dlg.findChild<QPushButton *>("cmdDownload")->click();
            ASSERT_EQ(rec.requests().size(), 1);
            EXPECT_EQ(rec.requests()[0].target, http.url("/glykodo/download.asp"));
        }
        dlg.findChild<QLineEdit *>("txtEmail")->setText("ich@example.org");
        dlg.findChild<QComboBox *>("cboZeitraum")->setCurrentIndex(3);
        dlg.findChild<QRadioButton *>("optNotify_1")->setChecked(true);
        dlg.findChild<QPushButton *>("cmdSchliessen")->click();
        EXPECT_FALSE(dlg.isVisible());
    };
    EXPECT_EQ(check.fCheckUpdates(true), cUpdateCheck::Result::Reply);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(http.requests.first(), "/default.asp?UpdateCheck=DEA000");
    EXPECT_EQ(ReadSetting(QString(), "UpdateCheck", "SkipVersion"), "WIN32=5.2.0;LANGDE=5.2.0;");
    EXPECT_EQ(ReadSetting(QString(), "UpdateCheck", "Interval"), "3");
    EXPECT_EQ(ReadSetting(QString(), "UpdateCheck", "Email"), "ich@example.org");
    EXPECT_EQ(ReadSetting(QString(), "Einstellungen", "DWord"), "815");
    Clock::setFixed({});
    MessageBox::setTestMode(false);
}
