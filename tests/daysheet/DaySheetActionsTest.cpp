// Remark dialog, help document choice and the nutrition program lookup.
#include "daysheet/DaySheetActions.h"

#include "DaySheetFixture.h"
#include "daysheet/frmBemerkung.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace DaySheet;

namespace
{
// Creates an empty file, making its parent folders first, so lookups that test only for existence
// or permissions find it. A failed open fails the current test.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
} // namespace

TEST_F(DaySheetFixture, HelpDocumentChoice)
{
    const QString dir = Paths::ProgramFolder();
    EXPECT_EQ(HelpDocumentPath(dir, "DE"), dir + "Glykodo.pdf") << "none exists: Glykodo.pdf anyway";
    // Each touch adds one candidate, and the expectations in order give the precedence. A language
    // PDF named GlykodoXX beats a QuickStart document. QuickStart falls back to the English one
    // for an unknown language. For DE the plain Glykodo.pdf wins once it exists.
    touch(dir + "QuickStartEn.doc");
    EXPECT_EQ(HelpDocumentPath(dir, "EN"), dir + "QuickStartEn.doc");
    touch(dir + "QuickStartDe.doc");
    EXPECT_EQ(HelpDocumentPath(dir, "DE"), dir + "QuickStartDe.doc");
    EXPECT_EQ(HelpDocumentPath(dir, "FR"), dir + "QuickStartEn.doc");
    touch(dir + "GlykodoEN.pdf");
    EXPECT_EQ(HelpDocumentPath(dir, "FR"), dir + "GlykodoEN.pdf");
    touch(dir + "GlykodoFR.pdf");
    EXPECT_EQ(HelpDocumentPath(dir, "FR"), dir + "GlykodoFR.pdf");
    touch(dir + "Glykodo.pdf");
    EXPECT_EQ(HelpDocumentPath(dir, "DE"), dir + "Glykodo.pdf");
    EXPECT_EQ(HelpDocumentPath(dir, "FR"), dir + "GlykodoFR.pdf");
}

TEST_F(DaySheetFixture, NutritionProgramLookup)
{
    const QString dir = Paths::ProgramFolder();
    // The database counts as present once nutrition/nutrition.dat exists below the folder. The
    // program lookup is separate and returns an empty string until an executable GlykodoG is
    // found.
    EXPECT_FALSE(NutritionDatabaseExists(dir));
    touch(dir + "nutrition/nutrition.dat");
    EXPECT_TRUE(NutritionDatabaseExists(dir));
    EXPECT_EQ(NutritionProgramPath(dir), "");
    touch(dir + "GlykodoG");
    EXPECT_EQ(NutritionProgramPath(dir), "") << "not executable";
    // Read and execute are granted to the owner. The lookup then returns the absolute path, and
    // once Bin/GlykodoG is also executable it is preferred over the top-level copy.
    QFile(dir + "GlykodoG").setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(NutritionProgramPath(dir), QFileInfo(dir + "GlykodoG").absoluteFilePath());
    touch(dir + "Bin/GlykodoG");
    QFile(dir + "Bin/GlykodoG").setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(NutritionProgramPath(dir), QFileInfo(dir + "Bin/GlykodoG").absoluteFilePath());
}

TEST_F(DaySheetFixture, RemarkDialogPicksAppliesAndRemoves)
{
    makePage();
    {
        // The dialog list is read from the RecentFiles section as File 1, File 2 and so on, in
        // list order.
        cIniFile &ini = SettingsStore();
        ini.Save("RecentFiles", "File 1", "Sport");
        ini.Save("RecentFiles", "File 2", "Arztbesuch");
    }
    auto *remark = child<QPlainTextEdit>("txtBemerkung");
    remark->setPlainText("Kopfweh");
    // Clears the flag that setPlainText set, so the later isChanged check proves that taking over
    // the dialog text marks the day.
    page->state().clearChanged();
    QTest::mouseClick(child<QPushButton>("cmdBemerkungen"), Qt::LeftButton);
    auto *dlg = page->findChild<frmBemerkung *>("frmBemerkung");
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Bemerkung bearbeiten");
    auto *list = dlg->findChild<QListWidget *>("lstBemerkungen");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Sport");
    auto *text = dlg->findChild<QPlainTextEdit *>("txtBemerkungText");
    EXPECT_EQ(text->toPlainText(), "Kopfweh");
    // Picking adds the entry to existing text with ", " and takes it alone into empty text.
    dlg->pickEntry(0);
    EXPECT_EQ(text->toPlainText(), "Kopfweh, Sport");
    text->setPlainText("");
    dlg->pickEntry(1);
    EXPECT_EQ(text->toPlainText(), "Arztbesuch");
    // At the fixture clock's 10:22 the inserted time reads 10:20. It is followed by ": ", so an
    // entry picked next joins it without a comma.
    dlg->insertTime();
    EXPECT_EQ(text->toPlainText(), "Arztbesuch, 10:20: ");
    dlg->pickEntry(0);
    EXPECT_EQ(text->toPlainText(), "Arztbesuch, 10:20: Sport");
    // Keep a new text in the list and take it over.
    text->setPlainText("Neuer Text");
    dlg->findChild<QCheckBox *>("chkInListe")->setChecked(true);
    QTest::mouseClick(dlg->findChild<QPushButton *>("cmdUebernehmen"), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(remark->toPlainText(), "Neuer Text");
    EXPECT_TRUE(page->isChanged());
    // Taking over with the list box checked puts the new text at File 1 and shifts the others
    // down, so Sport becomes File 2 and Arztbesuch File 3.
    EXPECT_EQ(SettingsStore().Load("RecentFiles", "File 1"), "Neuer Text");
    EXPECT_EQ(SettingsStore().Load("RecentFiles", "File 3"), "Arztbesuch");
    // Remove an entry with the Delete key after the question.
    QTest::mouseClick(child<QPushButton>("cmdBemerkungen"), Qt::LeftButton);
    list->setCurrentRow(1);
    MessageBox::clearShown();
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(MessageBox::shownTexts(), QStringList({"Eintrag aus Liste entfernen?"}));
    // Removing row 1 (Sport) after the Yes answer closes the gap: Arztbesuch moves up to File 2
    // and File 3 is cleared.
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(SettingsStore().Load("RecentFiles", "File 2"), "Arztbesuch");
    EXPECT_EQ(SettingsStore().Load("RecentFiles", "File 3"), "");
    // Cancel changes nothing.
    text->setPlainText("verworfen");
    QTest::mouseClick(dlg->findChild<QPushButton *>("cmdAbbrechen"), Qt::LeftButton);
    EXPECT_EQ(remark->toPlainText(), "Neuer Text");
}

TEST_F(DaySheetFixture, KeyboardFromTimesIntoTheChart)
{
    makePage();
    QTest::mouseClick(label("lblH5"), Qt::LeftButton);
    QLineEdit *timeBox = edit("txtUhrzeitEingabe");
    QTest::keyClicks(timeBox, "17:00");
    QTest::keyClick(timeBox, Qt::Key_Down); // commits the time, opens the glucose box
    EXPECT_EQ(label("lblH5")->text(), "17:00");
    QLineEdit *box = edit("txtEingabe");
    ASSERT_TRUE(box->isVisible());
    // 105 is the middle of the fixture's target range 60 to 150, offered selected in the empty
    // glucose box.
    EXPECT_EQ(box->selectedText(), "105");
    QTest::keyClicks(box, "88");
    QTest::keyClick(box, Qt::Key_Down); // acetone hidden: BE field
    EXPECT_TRUE(edit("txtBE5")->hasFocus());
    EXPECT_EQ(label("lblBZ5")->text(), "88");
    QTest::keyClick(edit("txtBE5"), Qt::Key_Down);
    QTest::keyClick(edit("txtBolus5"), Qt::Key_Down);
    QTest::keyClick(edit("txtBasis5"), Qt::Key_Down); // blood pressure is not entered by keyboard
    EXPECT_TRUE(edit("txtBasis5")->hasFocus());
    focusField(edit("txtBE8"));
    edit("txtBE8")->selectAll();
    QTest::keyClick(edit("txtBE8"), Qt::Key_Right); // column 8: nowhere to go
    EXPECT_TRUE(edit("txtBE8")->hasFocus());
}
