// Captions on real widgets, the language dialog and the translation editor, driven offscreen.
#include "LanguageTestHelpers.h"
#include "common/TestSeams.h"
#include "languages/LanguageGui.h"
#include "languages/frmSprache.h"
#include "languages/frmUebersetzen.h"
#include "languages/mLanguageText.h"
#include "store/cIniFile.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{

// Creates a child widget with the given object name. The captioning below is checked by object
// name, and two widgets with the same name on different pages show that the page decides the text.
template <typename T> T *make(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Base fixture: a temporary program folder with an English language file that holds only a few
// ids, so every other id shows its German fallback.
class FormsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Ids 40 and 176 carry %1 to test placeholder handling, and ids 69 and 205 give the two
        // refresh buttons different English texts.
        folder.writeIni("GlykodoEN.txt",
                        {"[Languagetext]", "900=English", "26=Profile", "27=Overview", "31=Target range from",
                         "40=-rule (%1)", "69=&Refresh", "205=&Refresh D", "511=Readings...",
                         "513=Before breakfast", "177=1 day", "592=Delete column", "176=Exit %1",
                         "108=Please select your language.", "530=&Apply", "901=by the team"});
    }
    // Switches back to German, so each test starts from the same language whatever the previous
    // one chose.
    void TearDown() override { InitLanguage("DE"); }
    ScopedMessages messages;
    ProgramFolderFixture folder;
};

TEST_F(FormsTest, PageCaptionsSetTextsToolTipsArraysAndCombos)
{
    QWidget main;
    auto *tab = make<QTabWidget>(&main, "tabMain");
    // Six pages, passed by index, so the captions of tabs 0, 2, 4 and 5 can be checked.
    QWidget *pages[6];
    for (int i = 0; i < 6; ++i) {
        pages[i] = new QWidget;
        tab->addTab(pages[i], "x");
    }
    auto *lblZiel = make<QLabel>(pages[0], "lblZielbereich");
    auto *unit = make<QComboBox>(pages[0], "cboEinheit");
    unit->addItems({"mg/dl", "mmol/l"});
    auto *rule = make<QLabel>(pages[0], "lblKorrekturRegelMittags");
    // Both buttons share one object name. In German they get the same text; in English they get
    // ids 69 and 205, so the page they sit on chooses the id.
    auto *stat = make<QPushButton>(pages[2], "cmdAktualisieren");
    auto *diag = make<QPushButton>(pages[3], "cmdAktualisieren");
    auto *fra = make<QGroupBox>(pages[2], "fraZeiten");
    // Both an underscore-indexed name and a plainly suffixed name receive captions.
    auto *opt0 = make<QRadioButton>(fra, "optZeiten_0");
    auto *opt7 = make<QRadioButton>(fra, "optZeiten7");
    auto *zeitraum = make<QComboBox>(pages[3], "cboZeitraum");
    // Counts currentIndexChanged signals while the period list is filled; the later check expects
    // none.
    int clicks = 0;
    QObject::connect(zeitraum, &QComboBox::currentIndexChanged, [&] { ++clicks; });
    auto *z1 = make<QLabel>(pages[3], "lblZeitraum1");
    auto *colDel = make<QPushButton>(&main, "cmdColDel");
    // A QAction rather than a widget, so named menu entries are covered too.
    auto *exit = new QAction(&main);
    exit->setObjectName("mnuBeenden");

    InitLanguage("DE");
    // Pages are passed in tab order. The same call is repeated after each language switch and must
    // replace the earlier texts.
    fInitLanguage(&main, {pages[0], pages[1], pages[2], pages[3], pages[4], pages[5]});
    EXPECT_EQ(tab->tabText(0), "Profil");
    EXPECT_EQ(tab->tabText(4), "Einstellg.");
    EXPECT_EQ(tab->tabText(5), "Über");
    EXPECT_EQ(lblZiel->text(), GetLanguageText(31));
    // The German rule label gets a trailing blank where the English one gets the unit in brackets.
    EXPECT_EQ(rule->text(), "'er Regel ");
    EXPECT_EQ(stat->text(), "&Aktualisieren");
    EXPECT_EQ(diag->text(), "&Aktualisieren");
    EXPECT_EQ(fra->title(), GetLanguageText(511));
    EXPECT_EQ(opt0->text(), "Vor Frühstück");
    EXPECT_EQ(opt7->text(), "Alle Zeiten");
    // Eight periods are filled in and index 6 is selected, without firing the signal counted
    // above.
    EXPECT_EQ(zeitraum->count(), 8);
    EXPECT_EQ(zeitraum->currentIndex(), 6);
    EXPECT_EQ(zeitraum->itemText(7), "Freier Zeitraum");
    EXPECT_EQ(clicks, 0) << "filling the list must not run its selection handling";
    EXPECT_EQ(z1->text(), "Zeitraum1");
    EXPECT_EQ(colDel->toolTip(), "Spalte löschen");
    EXPECT_EQ(exit->text(), "Beenden");

    InitLanguage("EN");
    fInitLanguage(&main, {pages[0], pages[1], pages[2], pages[3], pages[4], pages[5]});
    EXPECT_EQ(tab->tabText(0), "Profile");
    EXPECT_EQ(tab->tabText(2), "Statistik") << "missing in the English file: German";
    // "-rule (%1)" combined with the unit combo's current text "mg/dl" gives "-rule (mg/dl)".
    EXPECT_EQ(rule->text(), "-rule (mg/dl)");
    EXPECT_EQ(stat->text(), "&Refresh");
    EXPECT_EQ(diag->text(), "&Refresh D");
    EXPECT_EQ(opt0->text(), "Before breakfast");
    EXPECT_EQ(zeitraum->itemText(0), "1 day");
    // "Exit %1" loses both its placeholder and the blank before it.
    EXPECT_EQ(exit->text(), "Exit");

    unit->setCurrentIndex(1);
    // Re-reads the unit combo of the given page, so switching to index 1 changes the label without
    // a full re-caption.
    SetCorrectionRuleLabels(pages[0]);
    EXPECT_EQ(rule->text(), "-rule (mmol/l)");
    // A German variant gets the blank, in its own text or in the English fallback.
    folder.writeIni("GlykodoD1.txt", {"[Languagetext]", "40='er Regle%1"});
    InitLanguage("D1");
    SetCorrectionRuleLabels(pages[0]);
    EXPECT_EQ(rule->text(), "'er Regle ");
}

TEST_F(FormsTest, LanguageFontUsesCharacterSetAndKeepsFixedPitchLists)
{
    // Id 999 of the language file carries the character-set number that is copied into the charSet
    // property.
    folder.writeIni("GlykodoRU.txt", {"[Languagetext]", "999=204"});
    QWidget form;
    auto *label = make<QLabel>(&form, "lblA");
    auto *own = make<QLabel>(&form, "lblB");
    // A font set on the widget itself: its family is replaced, but its bold weight is kept.
    QFont bold = own->font();
    bold.setBold(true);
    own->setFont(bold);
    auto *list = make<QLabel>(&form, "lstFixed");
    // Marked as fixed pitch before the language font is applied; its font must come out unchanged.
    UseFixedPitchFont(list);
    const QFont fixedFont = list->font();

    InitLanguage("RU");
    EXPECT_EQ(LanguageFontFace(), "Arial");
    ApplyLanguageFont(&form);
    EXPECT_EQ(form.property("charSet").toInt(), 204);
    EXPECT_EQ(label->property("charSet").toInt(), 204);
    // Compared with the family InstalledFontFamily picks for the face, not with the face name
    // itself.
    EXPECT_EQ(form.font().family(), InstalledFontFamily("Arial"));
    EXPECT_EQ(own->font().family(), InstalledFontFamily("Arial"));
    EXPECT_TRUE(own->font().bold());
    EXPECT_EQ(list->font(), fixedFont);
    EXPECT_TRUE(list->font().fixedPitch());
    // Guards against the comparisons above passing with two empty family names.
    EXPECT_FALSE(InstalledFontFamily("Arial").isEmpty());

    InitLanguage("DE");
    EXPECT_EQ(LanguageFontFace(), "MS Sans Serif");
    folder.writeIni("GlykodoMT.txt", {"[Languagetext]", "26=Profil"});
    // The MT file has no id 999, so the charSet property becomes 0.
    InitLanguage("MT");
    EXPECT_EQ(LanguageFontFace(), "Malta");
    ApplyLanguageFont(&form);
    EXPECT_EQ(form.property("charSet").toInt(), 0);
}

TEST_F(FormsTest, LanguageDialogOffersPresentFilesSwitchesAtOnceAndStoresOnApply)
{
    folder.writeIni("GlykodoF.txt", {"[Languagetext]", "108=Choisissez votre langue.", "530=&Valider"});
    // AM/PM=1 and Bolus=/ preselect optAMPM and optGramm. Choosing 24 h and BE later writes "0"
    // and "*".
    folder.writeIni("Glykodo.ini", {"[Einstellungen]", "AM/PM=1", "Bolus=/"});
    // Resets the settings store so it re-reads the newly written ini.
    ResetSettingsStore();
    InitLanguage("");

    QStringList codes;
    for (const auto &l : frmSprache::OfferedLanguages())
        codes << l.first;
    // DE comes first without any file; EN and F come from the files present in the folder.
    EXPECT_EQ(codes, QStringList({"DE", "EN", "F"}));

    frmSprache dlg;
    auto *list = dlg.findChild<QListWidget *>("lstSprache");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Deutsch");
    EXPECT_TRUE(dlg.findChild<QRadioButton *>("optAMPM")->isChecked());
    EXPECT_TRUE(dlg.findChild<QRadioButton *>("optGramm")->isChecked());
    dlg.show();
    // Showing the dialog selects row 0.
    EXPECT_EQ(list->currentRow(), 0) << "activation selects the first entry";

    // Changing the row switches the program language at once, before Apply, and re-captions the
    // dialog from the new file.
    list->setCurrentRow(2); // Français
    EXPECT_EQ(LanguageCode(), "F");
    EXPECT_EQ(dlg.findChild<QLabel *>("lblSprache")->text(), "Choisissez votre langue.");
    EXPECT_EQ(dlg.findChild<QPushButton *>("cmdUebernehmen")->text(), "&Valider");
    list->setCurrentRow(1); // English
    // With English chosen, the prompt label is hidden, and the translator line shows id 901.
    EXPECT_TRUE(dlg.findChild<QLabel *>("lblSprache")->isHidden());
    EXPECT_EQ(dlg.findChild<QLabel *>("lblUebersetzer")->text(), "by the team");

    dlg.findChild<QRadioButton *>("opt24H")->setChecked(true);
    dlg.findChild<QRadioButton *>("optBE")->setChecked(true);
    // Apply accepts the dialog and writes the language, time format and bolus unit into
    // Glykodo.ini; Settings() follows the new language.
    dlg.findChild<QPushButton *>("cmdUebernehmen")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    cIniFile ini(folder.path("Glykodo.ini"));
    EXPECT_EQ(ini.Load("Einstellungen", "Sprache"), "EN");
    EXPECT_EQ(ini.Load("Einstellungen", "AM/PM"), "0");
    EXPECT_EQ(ini.Load("Einstellungen", "Bolus"), "*");
    EXPECT_EQ(Settings().language, "EN");
}

TEST_F(FormsTest, LanguageDialogCancelReturnsToPreviousLanguage)
{
    InitLanguage("DE");
    frmSprache dlg;
    dlg.show();
    dlg.findChild<QListWidget *>("lstSprache")->setCurrentRow(1);
    EXPECT_EQ(LanguageCode(), "EN");
    // Rejecting restores the language that was active when the dialog opened, and writes no
    // Sprache setting.
    dlg.reject();
    EXPECT_EQ(LanguageCode(), "DE");
    EXPECT_TRUE(ReadSetting("Glykodo", "Einstellungen", "Sprache").isEmpty());
}

// ---- translation editor ----

class EditorTest : public FormsTest
{
  protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        // 999=0 gives the file no character set. Every other built-in id except 5 and 812 is
        // "translated" with its own German text.
        QStringList lines = {"[LanguageText]", "900=Testisch", "999=0"};
        // Everything translated except ids 5 and 700-range first and last; 30 flagged for review.
        for (int id : BuiltInTextIds())
            if (id != 5 && id != 812)
                lines << QString::number(id) + "=" + BuiltInGermanText(id);
        lines << "901=Tester";
        // The value -1 marks id 30 for review. It counts as translated but is still reached by the
        // open-entry keys.
        lines << "[MustReview]"
              << "30=-1";
        folder.writeIni("GlykodoTT.txt", lines);
        editor = new frmUebersetzen;
        // Loads the TT file into the editor, which opens on its first open entry.
        editor->SpracheUebersetzen("TT");
        editor->show();
    }
    void TearDown() override
    {
        // The editor is deleted before the base TearDown switches the language back.
        delete editor;
        FormsTest::TearDown();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Events go to the focused widget, as a real key press would, and to the editor itself
        // when nothing has focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : editor;
        QKeyEvent press(QEvent::KeyPress, k, m);
        QKeyEvent release(QEvent::KeyRelease, k, m);
        // Shortcuts are resolved from the key event the window receives.
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
    QPlainTextEdit *translation() { return editor->findChild<QPlainTextEdit *>("txtDrittsprache"); }
    QString counter(const char *name) { return editor->findChild<QLineEdit *>(name)->text(); }
    int indexOf(int id) { return editor->model().indexOfId(id); }

    frmUebersetzen *editor = nullptr;
};

TEST_F(EditorTest, OpensOnFirstOpenEntryWithCounters)
{
    EXPECT_EQ(editor->currentId(), 5);
    EXPECT_EQ(editor->findChild<QLabel *>("lblID")->text(), "ID=5");
    EXPECT_EQ(editor->findChild<QLabel *>("lblBezeichnung_6")->text(), "Testisch translation");
    // The documented table (419 ids), 900, 901 and the texts from 3000.
    const int later = int(
        std::count_if(BuiltInTextIds().cbegin(), BuiltInTextIds().cend(), [](int id) { return id >= 3000; }));
    // The total is the 419 table ids plus 900, 901 and the later ids. The translated count lacks
    // ids 5 and 812, so Rest is 2.
    EXPECT_EQ(counter("txtAnzahlGesamt"), QString::number(421 + later));
    EXPECT_EQ(counter("txtAnzahlUebersetzt"), QString::number(419 + later));
    EXPECT_EQ(counter("txtAnzahlRest"), "2");
    EXPECT_EQ(counter("txtAnzahlReview"), "1");
    // Four missing words: three in the German text of id 5 and one in that of 812.
    EXPECT_EQ(counter("txtAnzahlWorteFehlend"),
              QString::number(3 + 1)); // "Aventis Insuman Basal" + "Dezember"
    EXPECT_EQ(counter("txtAnzahlCompleted"), "99%");
    EXPECT_EQ(editor->findChild<QPlainTextEdit *>("txtDeutsch")->toPlainText(), "Aventis Insuman Basal");
    // The English file from SetUp has no id 5, so the English box is empty.
    EXPECT_EQ(editor->findChild<QPlainTextEdit *>("txtEnglisch")->toPlainText(), "");
    // For a plain translator the copy button is hidden and the type combo is locked, though the
    // combo still shows the type of id 5.
    EXPECT_FALSE(editor->maintainer());
    EXPECT_TRUE(editor->findChild<QPushButton *>("cmdCopy")->isHidden());
    EXPECT_FALSE(editor->findChild<QComboBox *>("cboType")->isEnabled());
    EXPECT_EQ(editor->findChild<QComboBox *>("cboType")->currentText(),
              "Form: Insulin/Pills maintenance (Profile)");
    auto *list = editor->findChild<QComboBox *>("cboSprache");
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    // Languages are listed by code and the name from id 900.
    EXPECT_TRUE(entries.contains("TT - Testisch"));
    EXPECT_TRUE(entries.contains("EN - English"));
}

TEST_F(EditorTest, NavigationKeys)
{
    struct Step {
        int key;
        int expectedId;
    };
    // The list ends with the texts from 3000, after 900 and 901.
    const int last = BuiltInTextIds().last();
    const int beforeLast = BuiltInTextIds().at(BuiltInTextIds().size() - 2);
    // F7 wraps from the end to the first open entry, F6 backwards from the first open entry to
    // the last; at the first entry F6 starts from the last.
    const Step steps[] = {
        {Qt::Key_F4, 1},    {Qt::Key_F5, 1},          {Qt::Key_F9, 2}, {Qt::Key_F10, last},
        {Qt::Key_F9, last}, {Qt::Key_F5, beforeLast}, {Qt::Key_F7, 5}, {Qt::Key_F7, 30},
        {Qt::Key_F7, 812},  {Qt::Key_F6, 30},         {Qt::Key_F6, 5}, {Qt::Key_F6, 812},
        {Qt::Key_F4, 1},    {Qt::Key_F6, 812},
    };
    for (const auto &s : steps) {
        key(s.key);
        // std::hex prints the key code in the same form as the Qt::Key values.
        EXPECT_EQ(editor->currentId(), s.expectedId) << "after key " << std::hex << s.key;
    }
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
    // F8 shows exactly one message box.
    key(Qt::Key_F8);
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBox::shownTexts().first().startsWith("Die zu übersetztenden Texte"));
}

// cmdNav_0, _2, _3 and _9 do what F4, F9, F10 and F7 do in the navigation trace, and cmdNav_2 is
// captioned with its key.
TEST_F(EditorTest, ButtonsDoWhatTheirKeysDo)
{
    editor->findChild<QPushButton *>("cmdNav_0")->click();
    EXPECT_EQ(editor->currentId(), 1);
    editor->findChild<QPushButton *>("cmdNav_2")->click();
    EXPECT_EQ(editor->currentId(), 2);
    editor->findChild<QPushButton *>("cmdNav_3")->click();
    EXPECT_EQ(editor->currentId(), BuiltInTextIds().last());
    editor->findChild<QPushButton *>("cmdNav_9")->click();
    EXPECT_EQ(editor->currentId(), 5);
    EXPECT_EQ(editor->findChild<QPushButton *>("cmdNav_2")->text(), "F9");
}

TEST_F(EditorTest, SavingTranslationReviewAndCompletion)
{
    // id 5 open: translate it and move on.
    translation()->setPlainText("  Aventis Insuman Basal TT  ");
    // F7 saves before moving, and the blanks around the typed text are not stored.
    key(Qt::Key_F7);
    EXPECT_EQ(editor->currentId(), 30);
    EXPECT_EQ(counter("txtAnzahlRest"), "1");
    // Read from disk, so the save must have reached the file, not only the editor.
    cIniFile file(folder.path("GlykodoTT.txt"));
    EXPECT_EQ(file.Load("LanguageText", "5"), "Aventis Insuman Basal TT");

    // Clear the review flag of 30.
    editor->findChild<QCheckBox *>("chkReview")->setChecked(false);
    key(Qt::Key_F7);
    EXPECT_EQ(editor->currentId(), 812);
    // Unticking review removes the MustReview key rather than writing a false value.
    EXPECT_TRUE(cIniFile(folder.path("GlykodoTT.txt")).Load("MustReview", "30").isEmpty());
    EXPECT_EQ(counter("txtAnzahlReview"), "0");

    // The last one: copy English, which ticks review; saving it completes the translation.
    editor->findChild<QPushButton *>("cmdNav_7")->click();
    EXPECT_TRUE(editor->findChild<QCheckBox *>("chkReview")->isChecked());
    translation()->setPlainText("Dez.");
    MessageBox::clearShown();
    // F11 saves without moving. This save brings Rest to 0, which shows the congratulation.
    key(Qt::Key_F11);
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBox::shownTexts().first().startsWith("Glückwunsch und vielen Dank."));
    EXPECT_EQ(cIniFile(folder.path("GlykodoTT.txt")).Load("MustReview", "812"), "-1");
    EXPECT_EQ(counter("txtAnzahlRest"), "0");
    EXPECT_EQ(counter("txtAnzahlCompleted"), "100%");
    // No version stamp yet, because Rest was 1 before this save.
    EXPECT_TRUE(cIniFile(folder.path("GlykodoTT.txt")).Load("Version", "LangVer").isEmpty());

    // Rest 0 before and after: the file is stamped with the program version.
    editor->findChild<QCheckBox *>("chkReview")->setChecked(false);
    MessageBox::clearShown();
    // A second save, with Rest 0 before and after, stamps LangVer and shows no message, as the
    // size check below proves.
    key(Qt::Key_F11);
    EXPECT_EQ(cIniFile(folder.path("GlykodoTT.txt")).Load("Version", "LangVer"),
              QString::fromLatin1(kVersionText));
    // With nothing left open, F7 only reports that there are no more texts.
    key(Qt::Key_F7);
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBox::shownTexts().first().startsWith("Keine Texte mehr zu übersetzen!"));
}

TEST_F(EditorTest, PlaceholderCountMustMatch)
{
    // 25: "Soll die Uhrzeit von %1 auf aktuell %2 aktualisiert werden?" has one "%1".
    key(Qt::Key_F4);
    // setNextText supplies the answer for the id box that JumpToId opens.
    MessageBox::setNextText("25");
    editor->JumpToId();
    ASSERT_EQ(editor->currentId(), 25);
    const std::pair<const char *, bool> cases[] = {
        {"Uhrzeit ändern?", false},                // no placeholder: refused
        {"Von %1 %1 nach %2?", false},             // two: refused
        {"Von %1 nach %2?", true},                 // only "%1" is counted
        {"Von %1 nach?", true},        {"", true}, // empty: no check
    };
    // Only "%1" occurrences are compared with the one in the German text: "%2" is ignored, and an
    // empty text skips the check.
    for (const auto &[text, ok] : cases) {
        MessageBox::clearShown();
        translation()->setPlainText(QString::fromUtf8(text));
        editor->findChild<QCheckBox *>("chkReview")->setChecked(true); // no width question
        const bool saved = editor->SaveOnly();
        EXPECT_EQ(saved, ok) << text;
        if (!ok) {
            ASSERT_FALSE(MessageBox::shownTexts().isEmpty());
            EXPECT_TRUE(MessageBox::shownTexts().last().startsWith("Die Anzahl der Platzhalter")) << text;
        }
    }
    // A refused save stops navigation and keeps the typed text.
    translation()->setPlainText("kein Platzhalter");
    // The refused save blocks the move, and the typed text stays in the box.
    key(Qt::Key_F9);
    EXPECT_EQ(editor->currentId(), 25);
    EXPECT_EQ(translation()->toPlainText(), "kein Platzhalter");
}

TEST_F(EditorTest, WideTranslationAsksUnlessMarkedForReview)
{
    key(Qt::Key_F4); // id 1
    const QString wide = BuiltInGermanText(1) + " und noch viel mehr Text dazu";
    translation()->setPlainText(wide);
    editor->findChild<QCheckBox *>("chkReview")->setChecked(false);
    // With review unticked, a translation wider than the German text asks first; No leaves both
    // the text and the position.
    MessageBox::setNextAnswer(QMessageBox::No);
    key(Qt::Key_F9);
    EXPECT_EQ(editor->currentId(), 1) << "No cancels the save and the move";
    EXPECT_TRUE(MessageBox::shownTexts().last().startsWith("Die Übersetzung ist breiter"));
    // Yes saves and moves on.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    key(Qt::Key_F9);
    EXPECT_EQ(editor->currentId(), 2);

    key(Qt::Key_F5);
    translation()->setPlainText(wide + " noch breiter");
    // With review ticked the width question is skipped, so F9 saves and moves from 1 back to 2
    // with no box shown.
    editor->findChild<QCheckBox *>("chkReview")->setChecked(true);
    MessageBox::clearShown();
    key(Qt::Key_F9);
    EXPECT_EQ(editor->currentId(), 2);
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
}

TEST_F(EditorTest, FindWithWrapQuestion)
{
    key(Qt::Key_F4);
    // false starts a new search from the current entry; true continues with the previous term.
    editor->Find("januar", false);
    EXPECT_EQ(editor->currentId(), 801);
    editor->Find("Montag", false);
    EXPECT_EQ(editor->currentId(), 701);
    key(Qt::Key_F3); // next match of "Montag" after 701: none -> wrap question
    ASSERT_FALSE(MessageBox::shownTexts().isEmpty());
    EXPECT_TRUE(
        MessageBox::shownTexts().last().startsWith("Keinen Treffer mehr gefunden. Am Anfang weitersuchen?"));
    EXPECT_EQ(editor->currentId(), 701) << "the default answer No keeps the entry";

    key(Qt::Key_F4);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    editor->Find("Profil", false);
    const int first = editor->currentId();
    EXPECT_EQ(first, 26);
    // Walk to the last match, then wrap back to the first with Yes.
    int guard = 0;
    // The guard bounds the loop to 50 steps. The loop ends at the first call that shows the wrap
    // question, which Yes answers by restarting from the top.
    while (guard++ < 50) {
        MessageBox::clearShown();
        MessageBox::setNextAnswer(QMessageBox::Yes);
        editor->Find(QString(), true);
        if (!MessageBox::shownTexts().isEmpty())
            break;
    }
    EXPECT_EQ(editor->currentId(), first);

    MessageBox::clearShown();
    // A term found nowhere shows a different message and leaves the current entry as it was.
    editor->Find("gibt es nirgends", false);
    EXPECT_TRUE(MessageBox::shownTexts().last().startsWith("Keinen Treffer gefunden."));
    EXPECT_EQ(editor->currentId(), first);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    // Continuing after the failed search gives the no-further-matches text, with its English line
    // after a blank line.
    editor->Find(QString(), true);
    EXPECT_TRUE(
        MessageBox::shownTexts().last().startsWith("Keinen Treffer mehr gefunden.\n\nNo further matches."));
}

TEST_F(EditorTest, FindDialogAndCtrlF)
{
    // Ctrl+F reaches the editor's shortcut through key(), which sends the event to the focused
    // widget.
    key(Qt::Key_F, Qt::ControlModifier);
    // The search dialog is a child of the editor named frmSuchen.
    auto *dlg = editor->findChild<QDialog *>("frmSuchen");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), "Suchen");
    dlg->findChild<QLineEdit *>("txtSuche")->setText("Dezember");
    dlg->findChild<QPushButton *>("cmdSuchen")->click();
    EXPECT_EQ(editor->currentId(), 812);
}

TEST_F(EditorTest, JumpToIdBox)
{
    MessageBox::setNextText("701");
    editor->JumpToId();
    EXPECT_EQ(editor->currentId(), 701);
    // An id with no entry leaves the editor where it was.
    MessageBox::setNextText("537"); // no such entry
    editor->JumpToId();
    EXPECT_EQ(editor->currentId(), 701);
    // A cancelled box also leaves the editor where it was.
    MessageBox::setNextText("", false);
    editor->JumpToId();
    EXPECT_EQ(editor->currentId(), 701);
}

TEST_F(EditorTest, ClosingSavesADirtyEntry)
{
    translation()->setPlainText("Aventis Insuman Basal geschlossen");
    // Review is ticked so no width question can stop the close; close() must save the dirty text
    // and still return true.
    editor->findChild<QCheckBox *>("chkReview")->setChecked(true);
    EXPECT_TRUE(editor->close());
    EXPECT_EQ(cIniFile(folder.path("GlykodoTT.txt")).Load("LanguageText", "5"),
              "Aventis Insuman Basal geschlossen");
}

TEST(TranslationStart, LanguageCodeFromCommandLineAndSettingsIsChecked)
{
    ProgramFolderFixture folder;
    // Worked: "Translate:fr" anywhere in the arguments gives "FR", and lower-case "translate:" is
    // accepted too. A path, a three-letter code, an empty code and "/translate" alone each give an
    // empty code.
    const std::pair<QStringList, QString> args[] = {{{"glykodo", "/translate", "Translate:fr"}, "FR"},
                                                    {{"Translate:../../x"}, ""},
                                                    {{"Translate:ABC"}, ""},
                                                    {{"Translate:"}, ""},
                                                    {{"/translate"}, ""},
                                                    {{"translate:D1"}, "D1"}};
    for (const auto &[a, code] : args)
        EXPECT_EQ(frmUebersetzen::TranslateCodeFromArguments(a), code) << a.join(' ').toStdString();

    // With no Translation/Language setting, the editor does not start.
    EXPECT_EQ(StartTranslationEditor({"/translate"}), nullptr) << "no Translation/Language set";
    folder.writeIni("Glykodo.ini", {"[Translation]", "Language=../e"});
    ResetSettingsStore();
    EXPECT_EQ(StartTranslationEditor({"/translate"}), nullptr);
    // A rejected code creates no language file.
    EXPECT_TRUE(QDir(folder.dir.path()).entryList({"Glykodo*.txt"}).isEmpty());

    folder.writeIni("Glykodo.ini", {"[Translation]", "Language=pl"});
    ResetSettingsStore();
    ScopedMessages messages;
    // A valid code creates the missing GlykodoPL.txt, opens it under the upper-cased code and
    // starts at id 1, the first open entry of an empty file.
    frmUebersetzen *editor = StartTranslationEditor({"/translate"});
    ASSERT_TRUE(editor);
    EXPECT_TRUE(QFileInfo::exists(folder.path("GlykodoPL.txt")));
    EXPECT_EQ(editor->model().code(), "PL");
    EXPECT_EQ(editor->currentId(), 1);
    delete editor;
}

} // namespace
