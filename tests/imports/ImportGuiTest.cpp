// The window side: the import button's way through file dialog, question and progress, the
// insulin dialog and the DIABASS dialog, driven offscreen. With GLYKODO_SHOTS set the dialogs
// and a day after an import are saved as pictures for people to look at.
#include "imports/ImportGui.h"

#include "ImportFixture.h"
#include "daysheet/DaySheetPage.h"
#include "imports/frmDiabass.h"
#include "imports/frmGCInsulinAuswahl.h"
#include "ui/OrvProgressBar.h"

#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace
{
// Saves a picture of the widget as <name>.png in the folder named by GLYKODO_SHOTS and creates
// that folder first. With the variable unset or empty it returns at once, so ordinary runs write
// no pictures.
void shot(QWidget &w, const char *name)
{
    const QString dir = qEnvironmentVariable("GLYKODO_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(QStringLiteral("%1/%2.png").arg(dir, QLatin1String(name)));
}
} // namespace

class ImportGuiTest : public ImportFixture
{
  protected:
    // Captures the message boxes shown by the code under test and supplies both the answer to its
    // questions and the path handed to the import. Each test reads what was shown through shown()
    // and empties that record with clearShown().
    ScopedMessages messages;
};

TEST_F(ImportGuiTest, InsulinDialogChecksAndRemembersTheChoice)
{
    const QVector<InsulinType> types = {{QStringLiteral("1"), QStringLiteral("Actrapid")},
                                        {QStringLiteral("2"), QStringLiteral("Lantus")},
                                        {QStringLiteral("3"), QStringLiteral("Protaphan")}};
    // Built with false and no stored mapping, the dialog carries the GlucoControl title and does
    // not confirm itself, so each OK click below goes through its checks.
    frmGCInsulinAuswahl dialog(types, false, QString());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("GlucoControl insulin selection"));
    EXPECT_FALSE(dialog.confirmsItself());
    auto *bolus = dialog.findChild<QListWidget *>(QStringLiteral("lstBolus"));
    auto *basal = dialog.findChild<QListWidget *>(QStringLiteral("lstBasal"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("cmdImportieren"));
    ASSERT_TRUE(bolus && basal && ok);
    EXPECT_EQ(bolus->count(), 3);
    // OK with no bolus insulin selected is refused with exactly one message.
    ok->click();
    EXPECT_EQ(messages.shown(), QStringList{QStringLiteral("Please select at least one bolus insulin!")});
    bolus->item(0)->setSelected(true);
    basal->item(0)->setSelected(true);
    messages.clearShown();
    ok->click();
    // Item 0 chosen in both lists: the check refuses it and names that insulin as already
    // selected.
    EXPECT_TRUE(messages.shown().value(0).contains(QStringLiteral("already selected")));
    basal->item(0)->setSelected(false);
    basal->item(1)->setSelected(true);
    basal->item(2)->setSelected(true);
    dialog.show();
    shot(dialog, "import-insulin-dialog");
    // Bolus {0} with basal {1, 2} passes the checks, and choice() reports the selected rows by
    // index.
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.choice().bolus, QVector<int>{0});
    EXPECT_EQ(dialog.choice().basal, (QVector<int>{1, 2}));

    // The stored choice for the same list confirms by itself.
    frmGCInsulinAuswahl again(types, true, InsulinMappingText(types, dialog.choice()));
    EXPECT_EQ(again.windowTitle(), QStringLiteral("OTUS insulin selection"));
    EXPECT_TRUE(again.confirmsItself());
    // exec() runs a modal loop with nothing here to click. It returns Accepted only because the
    // stored mapping fits the same three types and the dialog accepts on its own.
    EXPECT_EQ(again.exec(), QDialog::Accepted);
    EXPECT_EQ(again.choice().basal, (QVector<int>{1, 2}));
}

TEST_F(ImportGuiTest, ImportButtonRunsTheCsvImportBetweenPauseAndResume)
{
    QWidget window;
    QStringList calls;
    ImportWindowHooks hooks;
    // The hooks append to calls, so the test can check that pause comes before resume. syncBusy
    // answering false means no sync pass is running.
    hooks.syncBusy = [] { return false; };
    hooks.pause = [&] {
        calls << QStringLiteral("pause");
        return true;
    };
    hooks.resume = [&] { calls << QStringLiteral("resume"); };
    DiabassHost host(&window, hooks);
    OrvProgressBar bar(&window);
    // Two rows for 7 April: the question counts 2 records, and the 07:00 and 12:00 readings land
    // in separate cells of day 7, giving #120##140#####.
    messages.path(file(QStringLiteral("a.csv"),
                       "DAY;TIME;BG_LEVEL\r\n07.04.2004;07:00;120\r\n07.04.2004;12:00;140\r\n"));
    messages.answer(QMessageBox::Ok);
    // The click is expected to call pause, import, then call resume, and to leave the progress bar
    // hidden afterwards.
    cmdImport_Click(&window, &bar, host);
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_TRUE(messages.shown()[0].startsWith(QStringLiteral("There are 2 records to be imported.")));
    EXPECT_EQ(messages.shown()[1], QStringLiteral("All data was imported successfully."));
    EXPECT_EQ(calls, (QStringList{"pause", "resume"}));
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(monthValue(QDate(2004, 4, 7), QStringLiteral("7")), QStringLiteral("#120##140#####"));

    {
        // Built only for its picture. The enclosing scope destroys the dialog before the day sheet
        // is shown.
        QFileDialog picker(nullptr, QStringLiteral("Import"), tmp.path() + QStringLiteral("/in"),
                           ImportFileFilter());
        picker.setOption(QFileDialog::DontUseNativeDialog);
        picker.show();
        shot(picker, "import-file-dialog");
    }
    // The day as the day sheet shows it afterwards.
    DaySheetPage page;
    // Only a picture of the imported day is taken here; nothing is asserted about the page.
    page.resize(1000, 620);
    page.show();
    page.enterPage();
    page.showDate(QDate(2004, 4, 7));
    shot(page, "import-day-after-csv");

    // Cancelled question: nothing written, the pause still ends.
    calls.clear();
    messages.clearShown();
    messages.path(file(QStringLiteral("b.csv"), "DAY;TIME;BG_LEVEL\r\n08.04.2004;07:00;1\r\n"));
    // Cancel on the question: the second message is the canceled notice, day 8 stays empty, and
    // resume still follows pause.
    messages.answer(QMessageBox::Cancel);
    cmdImport_Click(&window, &bar, host);
    EXPECT_EQ(messages.shown().value(1), QStringLiteral("Import was canceled."));
    EXPECT_EQ(monthValue(QDate(2004, 4, 8), QStringLiteral("8")), QString());
    EXPECT_EQ(calls, (QStringList{"pause", "resume"}));

    // While a sync pass runs nothing is imported.
    hooks.syncBusy = [] { return true; };
    // A second host is built with a syncBusy hook that answers true. The click then shows a single
    // message and writes nothing to day 8.
    DiabassHost busy(&window, hooks);
    messages.clearShown();
    messages.path(file(QStringLiteral("b.csv"), "DAY;TIME;BG_LEVEL\r\n08.04.2004;07:00;1\r\n"));
    cmdImport_Click(&window, &bar, busy);
    EXPECT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(monthValue(QDate(2004, 4, 8), QStringLiteral("8")), QString());
}

TEST_F(ImportGuiTest, DiabassDialogImportsDeletesAndRemembers)
{
    // Sets up the DIABASS exchange folder that the dialog lists its files from.
    const DiabassExchange x = PrepareDiabassExchange();
    const QByteArray good = "[GLUCOSE]\r\nEntries=1\r\nImport From=Meter\r\nDate of Import=07042004\r\n"
                            "Time of Import=1345\r\n1=07042004|0730|120|0||x|0|0\r\n";
    // Three files named in time order. 134510 and 134512 hold the same good record, while 134511
    // has a seven-digit date and no import header lines and is expected to fail.
    writeBytes(x.folder + QStringLiteral("07042004_134510.00000"), good);
    writeBytes(x.folder + QStringLiteral("07042004_134511.00000"),
               "[GLUCOSE]\r\nEntries=1\r\nImport From=Pump\r\n1=0704200|0730|120|0||x|0|0\r\n");
    writeBytes(x.folder + QStringLiteral("07042004_134512.00000"), good);
    QString offered;
    frmDiabass::Hooks hooks;
    hooks.import = [](const QString &path, const DiabassImportCallbacks &cb) {
        return ImportDiabassFile(path, Paths::DataDirectory(), cb);
    };
    // offered is passed in and later updated by the dialog. The list starts with all three files
    // because none was offered before.
    frmDiabass dialog(DiabassFilesToOffer(x.folder, offered), true, offered, hooks);
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lstDiabass"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    // gclDatei maps the row key 1F to the path of the second file.
    EXPECT_EQ(dialog.gclDatei.value(QStringLiteral("1F")),
              x.folder + QStringLiteral("07042004_134511.00000"));
    dialog.show();
    shot(dialog, "import-diabass-dialog");

    // Importing row 0 (134510) writes 120 into day 7, deletes the file from the exchange folder
    // and removes its row.
    list->setCurrentRow(0);
    dialog.cmdImportieren_Click();
    EXPECT_EQ(messages.shown().value(0), QStringLiteral("All data was imported successfully."));
    EXPECT_FALSE(QFile::exists(x.folder + QStringLiteral("07042004_134510.00000"))); // own folder
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(monthValue(QDate(2004, 4, 7), QStringLiteral("7")), QStringLiteral("#120#######"));

    // After that removal, row 0 is 134511. Its import fails with the Diabass error text, and both
    // the file and its row remain.
    list->setCurrentRow(0); // the bad one: kept with its entry
    messages.clearShown();
    dialog.cmdImportieren_Click();
    EXPECT_TRUE(messages.shown().value(0).startsWith(
        QStringLiteral("The following error occurred while importing Diabass data: ")));
    EXPECT_TRUE(QFile::exists(x.folder + QStringLiteral("07042004_134511.00000")));
    EXPECT_EQ(list->count(), 2);

    // Deleting asks a question first. Answered with OK, row 1 (134512) is removed from disk and
    // from the list.
    messages.answer(QMessageBox::Ok);
    list->setCurrentRow(1);
    dialog.cmdLoeschen_Click();
    EXPECT_FALSE(QFile::exists(x.folder + QStringLiteral("07042004_134512.00000")));
    EXPECT_EQ(list->count(), 1);

    // Closing records the failed 134511 file in offered. A later DiabassFilesToOffer over the same
    // folder then offers nothing, because the other two files are already gone.
    dialog.cmdAbbrechen_Click();
    EXPECT_TRUE(IsOffered(offered, x.folder + QStringLiteral("07042004_134511.00000")));
    EXPECT_TRUE(DiabassFilesToOffer(x.folder, offered).isEmpty());
}
