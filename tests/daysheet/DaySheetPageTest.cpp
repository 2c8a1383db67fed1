// The day sheet page driven offscreen: a whole day typed by keyboard and mouse, navigation,
// sheets, entry checks and the bolus suggestion.
#include "DaySheetFixture.h"
#include "common/TestSeams.h"
#include "daysheet/GlucoseChartWidget.h"

#include <QFrame>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace
{
// The fixture clock's day, so every freshly made page opens on it.
const QDate kDay(2004, 4, 7);
}

TEST_F(DaySheetFixture, TypesAWholeDayAndFindsItInTheMonthFile)
{
    // Pressure visible makes the blood pressure labels clickable for this test.
    Settings().pressureVisible = true;
    makePage();
    ASSERT_EQ(page->currentDate(), kDay);
    EXPECT_EQ(label("lblDatumUebersicht")->text(), DayCaption(kDay));
    EXPECT_EQ(label("lblH1")->text(), "03:00");
    EXPECT_EQ(label("lblH8")->text(), "22:00");
    EXPECT_EQ(label("lblGrenzwert6")->text(), "300");
    EXPECT_EQ(label("lblHeaderEinheit")->text(), "mg/dl");

    // Glucose by click: the empty box offers the middle of the range.
    clickChart(2, 3);
    QLineEdit *box = edit("txtEingabe");
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "105");
    box->selectAll();
    QTest::keyClicks(box, "160");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    QLabel *bz2 = label("lblBZ2");
    EXPECT_TRUE(bz2->isVisible());
    EXPECT_EQ(bz2->text(), "160");
    EXPECT_EQ(bandOf(bz2), 4) << "160 sits in band 4";

    // Time of column 2 through its header box.
    QTest::mouseClick(label("lblH2"), Qt::LeftButton);
    QLineEdit *timeBox = edit("txtUhrzeitEingabe");
    ASSERT_TRUE(timeBox->isVisible());
    EXPECT_TRUE(child<QFrame>("fraUhrzeiteingabe")->isVisible());
    EXPECT_EQ(timeBox->selectedText(), "07:00");
    // Digits typed without a colon are read as 07:15. Later, "9:40" is padded to 09:40.
    QTest::keyClicks(timeBox, "0715");
    QTest::keyClick(timeBox, Qt::Key_Return);
    EXPECT_FALSE(timeBox->isVisible());
    EXPECT_EQ(label("lblH2")->text(), "07:15");

    // BE, bolus and basal by keyboard: arrows move between the cells.
    focusField(edit("txtBE2"));
    // The leading comma is completed to "0,5" once the field is left.
    QTest::keyClicks(edit("txtBE2"), ",5");
    QTest::keyClick(edit("txtBE2"), Qt::Key_Right); // caret at the end: next column
    EXPECT_TRUE(edit("txtBE3")->hasFocus());
    EXPECT_EQ(edit("txtBE2")->text(), "0,5");
    QTest::keyClick(edit("txtBE3"), Qt::Key_Left); // caret 0: back
    EXPECT_TRUE(edit("txtBE2")->hasFocus());
    QTest::keyClick(edit("txtBE2"), Qt::Key_Down);
    EXPECT_TRUE(edit("txtBolus2")->hasFocus());
    // The x is shown as "*", and the starred dose switches the tooltip to the profile's second
    // bolus insulin.
    QTest::keyClicks(edit("txtBolus2"), "4x");
    QTest::keyClick(edit("txtBolus2"), Qt::Key_Down);
    EXPECT_TRUE(edit("txtBasis2")->hasFocus());
    EXPECT_EQ(edit("txtBolus2")->text(), "4*");
    EXPECT_EQ(edit("txtBolus2")->toolTip(), "Novo Actrapid HM");
    QTest::keyClicks(edit("txtBasis2"), "12");
    QTest::keyClick(edit("txtBasis2"), Qt::Key_Up);
    QTest::keyClick(edit("txtBolus2"), Qt::Key_Up);
    QTest::keyClick(edit("txtBE2"), Qt::Key_Up); // acetone hidden: straight into the glucose box
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->selectedText(), "160");
    QTest::keyClick(box, Qt::Key_Right); // whole text selected: next column's glucose
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(page->currentCell().column, 3);
    // Glucose text may end in "-" and is kept as typed.
    QTest::keyClicks(box, "52-");
    QTest::keyClick(box, Qt::Key_Up); // commits, opens the time of column 3
    EXPECT_EQ(label("lblBZ3")->text(), "52-");
    ASSERT_TRUE(timeBox->isVisible());
    QTest::keyClicks(timeBox, "9:40");
    QTest::keyClick(timeBox, Qt::Key_Return);
    EXPECT_EQ(label("lblH3")->text(), "09:40");

    // Blood pressure by click.
    QTest::mouseClick(label("lblBlutdruck2"), Qt::LeftButton);
    QLineEdit *bp = edit("txtBlutdruckEingabe");
    ASSERT_TRUE(bp->isVisible());
    // The dash separator is stored and shown as "/".
    QTest::keyClicks(bp, "120-80");
    QTest::keyClick(bp, Qt::Key_Return);
    EXPECT_EQ(label("lblBlutdruck2")->text(), "120/80");

    // Remark over two lines.
    auto *remark = child<QPlainTextEdit>("txtBemerkung");
    remark->setFocus();
    QTest::keyClicks(remark, "Sport");
    QTest::keyClick(remark, Qt::Key_Return);
    // Line breaks in the remark are saved as "||". The "#" stays as typed, because the remark is
    // not a "#"-separated row.
    QTest::keyClicks(remark, "Pizza # 2");
    EXPECT_TRUE(page->isChanged());

    // Away and back.
    QTest::mouseClick(child<QPushButton>("cmdNaechsterTag"), Qt::LeftButton);
    EXPECT_EQ(page->currentDate(), kDay.addDays(1));
    EXPECT_FALSE(page->isChanged());
    EXPECT_EQ(edit("txtBE2")->text(), "");
    QTest::mouseClick(child<QPushButton>("cmdVorherigerTag"), Qt::LeftButton);
    EXPECT_EQ(page->currentDate(), kDay);
    EXPECT_EQ(edit("txtBE2")->text(), "0,5");
    EXPECT_EQ(label("lblBZ2")->text(), "160");
    EXPECT_EQ(remark->toPlainText(), "Sport\nPizza # 2");

    // The month file as the format prescribes.
    const QString path = monthPath(2004, 4);
    const QByteArray bytes = readBytes(path);
    EXPECT_EQ(bytes.toStdString(), std::string("[4]\r\n"
                                               "7-NS=0\r\n"
                                               "7-Zeiten=03:00#07:15#09:40#13:00#16:00#18:00#20:00#22:00#\r\n"
                                               "7-Aceton=\r\n"
                                               "7-BE=#0,5#######\r\n"
                                               "7-Bolus=#4*#######\r\n"
                                               "7-Basis=#12#######\r\n"
                                               "7-Bem=Sport||Pizza # 2\r\n"
                                               "7-Blutdruck=#120/80#######\r\n"
                                               "7=#160#52-######\r\n"
                                               "7-LastUpd=2004.04.07 10:22:00\r\n"));
    // Reading the same keys through cIniFile checks that the values survive the settings parser,
    // not only the raw bytes.
    EXPECT_EQ(stored(kDay, "7-NS"), "0");
    EXPECT_EQ(stored(kDay, "7-Zeiten"), "03:00#07:15#09:40#13:00#16:00#18:00#20:00#22:00#");
    EXPECT_EQ(stored(kDay, "7"), "#160#52-######");
    EXPECT_EQ(stored(kDay, "7-Aceton"), "");
    EXPECT_EQ(stored(kDay, "7-BE"), "#0,5#######");
    EXPECT_EQ(stored(kDay, "7-Bolus"), "#4*#######");
    EXPECT_EQ(stored(kDay, "7-Basis"), "#12#######");
    EXPECT_EQ(stored(kDay, "7-Blutdruck"), "#120/80#######");
    EXPECT_EQ(stored(kDay, "7-Bem"), "Sport||Pizza # 2");
    EXPECT_EQ(stored(kDay, "7-LastUpd"), "2004.04.07 10:22:00");
}

TEST_F(DaySheetFixture, TypingIntoAPrefilledBoxReplacesTheSuggestion)
{
    makePage();
    // Opened by a click: the suggestion is selected, so typing replaces it.
    clickChart(2, 4);
    QLineEdit *box = edit("txtEingabe");
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->selectedText(), "105");
    // Typing over the selected suggestion replaces it instead of adding to 105.
    QTest::keyClicks(box, "160");
    EXPECT_EQ(box->text(), "160");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << "no \"too high\" for a plain 160";
    // rows is zero-based, so index 1 is column 2.
    EXPECT_EQ(page->state().rows[RowGlucose][1], "160");
    EXPECT_EQ(label("lblBZ2")->text(), "160");
    // Opened by keyboard on an empty column: the same.
    page->openGlucoseEntry(3, 0, true);
    EXPECT_EQ(box->selectedText(), "105");
    QTest::keyClicks(box, "98");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(page->state().rows[RowGlucose][2], "98");
    // A value already recorded is not a suggestion: a click puts the caret behind it.
    clickChart(2, 4);
    EXPECT_EQ(box->text(), "160");
    EXPECT_TRUE(box->selectedText().isEmpty());
    // Position 3 is the end of "160".
    EXPECT_EQ(box->cursorPosition(), 3);
}

TEST_F(DaySheetFixture, PrefilledGlucoseBoxRecordsNothingUntouched)
{
    makePage();
    clickChart(1, 5);
    QLineEdit *box = edit("txtEingabe");
    // Return on the untouched suggestion stores nothing and leaves the day unchanged.
    EXPECT_EQ(box->text(), "105");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(page->state().rows[RowGlucose][0], "");
    EXPECT_FALSE(page->isChanged());
    // An existing value stays when the box is left untouched.
    clickChart(1, 3);
    box->selectAll();
    // Typing 105 over the suggestion counts as an entry, even though the text is the same.
    QTest::keyClicks(box, "105");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(page->state().rows[RowGlucose][0], "105");
    clickChart(1, 3);
    EXPECT_EQ(box->text(), "105");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(page->state().rows[RowGlucose][0], "105");
    EXPECT_EQ(label("lblBZ1")->text(), "105");
    // Opening and leaving the time and pressure boxes without a change marks nothing either.
    ASSERT_TRUE(page->saveIfChanged());
    QTest::mouseClick(label("lblH2"), Qt::LeftButton);
    QTest::keyClick(edit("txtUhrzeitEingabe"), Qt::Key_Return);
    Settings().pressureVisible = true;
    // arrangeRows applies the changed visibility, so the pressure label can be clicked.
    page->arrangeRows();
    QTest::mouseClick(label("lblBlutdruck2"), Qt::LeftButton);
    QTest::keyClick(edit("txtBlutdruckEingabe"), Qt::Key_Return);
    EXPECT_FALSE(page->isChanged());
}

TEST_F(DaySheetFixture, BadEntriesAreRefusedWithAMessage)
{
    Settings().pressureVisible = true;
    makePage();
    QLineEdit *box = edit("txtEingabe");
    struct Case {
        const char *typed;
        const char *messagePart;
    } glucose[] = {{"abc", "kein gültiger Blutzuckerwert"},
                   {"12,,5", "kein gültiger Blutzuckerwert"},
                   {"--5", "kein gültiger Blutzuckerwert"},
                   {"9999", "zu hoch"}};
    for (const Case &c : glucose) {
        MessageBox::clearShown();
        // Column 4 maps to row index 3, checked below.
        clickChart(4, 3);
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_EQ(MessageBox::shownTexts().size(), 1) << c.typed;
        EXPECT_TRUE(MessageBox::shownTexts().front().contains(QString::fromUtf8(c.messagePart))) << c.typed;
        EXPECT_TRUE(box->isVisible()) << "the box stays open with the text: " << c.typed;
        EXPECT_EQ(box->text(), c.typed);
        EXPECT_EQ(page->state().rows[RowGlucose][3], "");
        // Leaving the day is refused while the box holds a wrong value: nothing is lost.
        EXPECT_FALSE(page->leavePage());
        box->selectAll();
        // Emptying the box and pressing Return is accepted and closes it, which resets the box for
        // the next case.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(box->isVisible());
    }

    MessageBox::clearShown();
    QTest::mouseClick(label("lblH1"), Qt::LeftButton);
    QLineEdit *timeBox = edit("txtUhrzeitEingabe");
    // Hours above 23 are refused with one message, and the header keeps its default 03:00. The
    // cancel button then closes the frame without a change.
    QTest::keyClicks(timeBox, "25:99");
    QTest::keyClick(timeBox, Qt::Key_Return);
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBox::shownTexts().front().contains("keine gültige Uhrzeit"));
    EXPECT_EQ(label("lblH1")->text(), "03:00");
    QTest::mouseClick(child<QPushButton>("cmdUhrzeitAbbrechen"), Qt::LeftButton);
    EXPECT_FALSE(timeBox->isVisible());
    EXPECT_EQ(label("lblH1")->text(), "03:00");

    MessageBox::clearShown();
    QTest::mouseClick(label("lblBlutdruck1"), Qt::LeftButton);
    QLineEdit *bp = edit("txtBlutdruckEingabe");
    // A doubled dash is accepted silently and normalised to 120/80. Text without numbers is
    // refused with a message, and the row stays empty.
    QTest::keyClicks(bp, "120--80");
    QTest::keyClick(bp, Qt::Key_Return);
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
    EXPECT_EQ(label("lblBlutdruck1")->text(), "120/80");
    QTest::mouseClick(label("lblBlutdruck2"), Qt::LeftButton);
    QTest::keyClicks(bp, "hoch");
    QTest::keyClick(bp, Qt::Key_Return);
    EXPECT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(page->state().rows[RowPressure][1], "");
}

TEST_F(DaySheetFixture, HashAndLineBreaksCannotBreakAStoredRow)
{
    makePage();
    QLineEdit *be = edit("txtBE1");
    focusField(be);
    // "#" separates fields in the stored rows, and it is dropped from typed input.
    QTest::keyClicks(be, "2#3");
    EXPECT_EQ(be->text(), "23");
    QLineEdit *ac = edit("txtAceton1");
    // setText is filtered too, dropping both the "#" and the line break.
    ac->setText("++#\n");
    EXPECT_EQ(ac->text(), "++");
    // A long pasted remark with line breaks and "#" survives a save and load whole.
    QString remark;
    for (int i = 0; i < 200; ++i)
        remark += QStringLiteral("Zeile %1 # mit Text, der lang genug ist für 10000 Zeichen.\n").arg(i, 3);
    remark = remark.left(10000);
    child<QPlainTextEdit>("txtBemerkung")->setPlainText(remark);
    // Line breaks are stored as "||": a sheet keeps 9999 stored characters, so the tail is cut
    // at once, with a message, instead of silently at the next load.
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBox::shownTexts().front().contains("zu lang"));
    remark = child<QPlainTextEdit>("txtBemerkung")->toPlainText();
    EXPECT_LT(remark.size(), 10000);
    // Every line break costs two stored characters as "||", so text length plus break count gives
    // the stored length, which is cut to 9999.
    EXPECT_EQ(remark.size() + remark.count(u'\n'), 9999);
    ASSERT_TRUE(page->saveIfChanged());
    const QString stored7 = stored(kDay, "7-Bem");
    EXPECT_FALSE(stored7.contains(u'\n'));
    EXPECT_EQ(stored(kDay, "7-BE"), "23########");
    EXPECT_EQ(stored(kDay, "7-Aceton"), "++########");
    // Moving away and back reloads the remark from the file, which proves it was stored whole.
    page->nextDay();
    page->previousDay();
    const QString back = child<QPlainTextEdit>("txtBemerkung")->toPlainText();
    EXPECT_EQ(back.size(), remark.size());
    EXPECT_EQ(back.right(30), remark.right(30));
    EXPECT_EQ(back, remark);
    EXPECT_EQ(edit("txtBE1")->text(), "23");
}

TEST_F(DaySheetFixture, GlucoseEntryStampsTodaysColumnTime)
{
    // adjustTime lets a glucose entry on today's sheet change the column time. With
    // roundTo5Minutes, a clock of 10:22 gives 10:20.
    Settings().adjustTime = true;
    ValueSettings().roundTo5Minutes = true;
    struct Case {
        QTime now;
        QMessageBox::StandardButton answer; // NoButton: no question expected
        const char *header;
    } cases[] = {
        {QTime(10, 22), QMessageBox::NoButton, "10:20"},
        {QTime(12, 40), QMessageBox::Yes, "12:40"},
        {QTime(12, 40), QMessageBox::No, "10:00"},
        {QTime(14, 30), QMessageBox::NoButton, "10:00"},
    };
    // At 10:22 the header changes without asking. At 12:40 the change is asked about, and No keeps
    // 10:00. At 14:30 the header stays 10:00 with no question.
    for (const Case &c : cases) {
        clock.set(QDateTime(kDay, c.now));
        // Removing the month file gives every case the default times, with column 3 at 10:00.
        QFile::remove(monthPath(2004, 4));
        makePage();
        MessageBox::clearShown();
        // An answer is queued only for the cases that expect a question.
        if (c.answer != QMessageBox::NoButton)
            MessageBox::setNextAnswer(c.answer);
        clickChart(3, 3);
        QLineEdit *box = edit("txtEingabe");
        box->selectAll();
        QTest::keyClicks(box, "130");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(label("lblH3")->text(), QString(c.header)) << c.now.toString().toStdString();
        if (c.answer != QMessageBox::NoButton) {
            ASSERT_EQ(MessageBox::shownTexts().size(), 1);
            EXPECT_EQ(MessageBox::shownTexts().front(),
                      "Soll die Uhrzeit von 10:00 auf aktuell 12:40 aktualisiert werden?");
        } else {
            EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
        }
    }
    // Another day than today: no header changes.
    clock.set(QDateTime(kDay, QTime(10, 22)));
    makePage();
    // The previous day is not today, so the clock does not stamp its header.
    page->previousDay();
    clickChart(3, 3);
    edit("txtEingabe")->selectAll();
    QTest::keyClicks(edit("txtEingabe"), "130");
    QTest::keyClick(edit("txtEingabe"), Qt::Key_Return);
    EXPECT_EQ(label("lblH3")->text(), "10:00");
}

TEST_F(DaySheetFixture, BolusSuggestionShowsAndHides)
{
    // One second lets the timer check below finish well within its 3000 ms wait.
    Settings().suggestionSeconds = 1;
    profile.targetMin = "80";
    profile.targetMax = "120";
    makePage();
    auto *frame = child<QFrame>("fraInsulinvorschlag");
    // Column 2 at 07:00 (morning): 160 mg/dl, then 4 BE.
    clickChart(2, 4);
    edit("txtEingabe")->selectAll();
    QTest::keyClicks(edit("txtEingabe"), "160");
    QTest::keyClick(edit("txtEingabe"), Qt::Key_Return);
    EXPECT_TRUE(frame->isVisible()) << "correction alone is above the smallest dose";
    EXPECT_EQ(label("lblIVGesamt")->text(), "Gesamt = 2 i.E.");
    focusField(edit("txtBE2"));
    QTest::keyClicks(edit("txtBE2"), "4");
    focusField(edit("txtBolus2")); // BE loses the focus: suggestion for the column
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(label("lblIVCaption")->text(), "Insulinvorschlag Bolus für 07:00");
    EXPECT_EQ(label("lblZielwert")->text(), "Zielwert = 100");
    EXPECT_EQ(label("lblIVBeFaktor")->text(), "BE-Faktor = 1,5");
    EXPECT_EQ(label("lblIVEssen")->text(), "-> 6 i.E. für Essen + 2 i.E. Korrektur");
    EXPECT_EQ(label("lblIVGesamt")->text(), "Gesamt = 8 i.E.");
    // Typing the dose hides it.
    QTest::keyClicks(edit("txtBolus2"), "8");
    focusField(edit("txtBasis2"));
    EXPECT_FALSE(frame->isVisible());
    // With a dose recorded no suggestion comes back.
    focusField(edit("txtBE2"));
    EXPECT_FALSE(frame->isVisible());
    // The timer hides it after the configured seconds.
    edit("txtBolus2")->clear();
    focusField(edit("txtBasis2"));
    focusField(edit("txtBE2"));
    ASSERT_TRUE(frame->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 3000));
    // Navigation hides it.
    focusField(edit("txtBasis2"));
    focusField(edit("txtBE2"));
    ASSERT_TRUE(frame->isVisible());
    page->nextDay();
    EXPECT_FALSE(frame->isVisible());
    // Switched off: never shown.
    Settings().suggestionSeconds = 0;
    page->previousDay();
    focusField(edit("txtBE2"));
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(DaySheetFixture, SheetsAndRemovingAnEmptyLastSheet)
{
    makePage();
    auto *next = child<QPushButton>("cmdNaechsteTabelle");
    auto *prev = child<QPushButton>("cmdVorherigeTabelle");
    EXPECT_FALSE(next->isVisible());
    EXPECT_FALSE(prev->isVisible());
    // Seven used columns still leave column 8 free, so neither the next sheet nor compressing is
    // offered.
    for (int c = 1; c <= 7; ++c)
        edit(QStringLiteral("txtBE%1").arg(c))->setText("1");
    EXPECT_FALSE(next->isVisible());
    EXPECT_FALSE(child<QPushButton>("cmdZusammenschieben")->isVisible());
    edit("txtBE8")->setText("1");
    EXPECT_TRUE(next->isVisible()) << "all eight columns used";
    child<QPlainTextEdit>("txtBemerkung")->setPlainText("Erstes Blatt");
    // Turning the sheet saves the first one to the file first.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(page->currentSheet(), 1);
    EXPECT_TRUE(prev->isVisible());
    EXPECT_EQ(stored(kDay, "7-BE"), "1#1#1#1#1#1#1#1#");
    // Second sheet times continue after the first sheet's last time.
    EXPECT_EQ(label("lblH1")->text(), "22:10");
    child<QPlainTextEdit>("txtBemerkung")->setPlainText("Zweites Blatt");
    // Going back from a second sheet that holds only a remark removes it. The sheet count stays 0,
    // its remark joins the first with a space, and the removal is logged under Deleted Items in
    // GlykodoADel.dat.
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(page->currentSheet(), 0);
    EXPECT_EQ(stored(kDay, "7-NS"), "0");
    EXPECT_EQ(stored(kDay, "7-Bem"), "Erstes Blatt Zweites Blatt");
    EXPECT_EQ(stored(kDay, "7-1-Bem"), "");
    EXPECT_EQ(child<QPlainTextEdit>("txtBemerkung")->toPlainText(), "Erstes Blatt Zweites Blatt");
    EXPECT_FALSE(cIniFile(Paths::DataDirectory() + "GlykodoADel.dat")
                     .Load("Deleted Items", "2004.04.07-0-9-0")
                     .isEmpty());
}

TEST_F(DaySheetFixture, CompressMovesColumnEightLeft)
{
    makePage();
    // Column 8 is used while columns 6 and 7 are empty, which is when compressing is offered.
    for (int c : {1, 2, 3, 4, 5, 8})
        edit(QStringLiteral("txtBE%1").arg(c))->setText(QString::number(c));
    auto *compress = child<QPushButton>("cmdZusammenschieben");
    ASSERT_TRUE(compress->isVisible());
    QTest::mouseClick(compress, Qt::LeftButton);
    EXPECT_EQ(edit("txtBE7")->text(), "8");
    EXPECT_EQ(edit("txtBE8")->text(), "");
    // Column 8's value moves into column 7, which takes its 22:00 time, while column 8 keeps
    // 22:00.
    EXPECT_EQ(label("lblH7")->text(), "22:00");
    EXPECT_EQ(label("lblH8")->text(), "22:00");
    EXPECT_FALSE(compress->isVisible());
    EXPECT_TRUE(page->isChanged());
}

TEST_F(DaySheetFixture, ColumnButtonsRewriteTheDay)
{
    makePage();
    const char *values[] = {"100", "110", "120"};
    for (int c = 1; c <= 3; ++c)
        page->state().rows[RowGlucose][c - 1] = values[c - 1];
    page->state().markChanged();
    // Delete column 2 through the time frame: the unsaved day is saved first.
    QTest::mouseClick(label("lblH2"), Qt::LeftButton);
    // Deleting column 2 shifts later columns left, so 120 moves to column 2. The deletion is
    // logged in GlykodoADel.dat.
    QTest::mouseClick(child<QPushButton>("cmdSpalteLoeschen"), Qt::LeftButton);
    EXPECT_EQ(stored(kDay, "7"), "100#120#######");
    EXPECT_EQ(label("lblBZ2")->text(), "120");
    EXPECT_FALSE(child<QFrame>("fraUhrzeiteingabe")->isVisible());
    EXPECT_FALSE(cIniFile(Paths::DataDirectory() + "GlykodoADel.dat")
                     .Load("Deleted Items", "2004.04.07-0-2-2")
                     .isEmpty());
    // Insert before column 1, then sort by time.
    QTest::mouseClick(label("lblH1"), Qt::LeftButton);
    // Inserting before column 1 shifts every value one column right.
    QTest::mouseClick(child<QPushButton>("cmdSpalteEinfuegen"), Qt::LeftButton);
    EXPECT_EQ(stored(kDay, "7"), "#100#120######");
    QTest::mouseClick(label("lblH1"), Qt::LeftButton);
    QTest::keyClicks(edit("txtUhrzeitEingabe"), "23:00");
    // The time is only typed, not confirmed with Return. The expectations show that sorting still
    // takes 23:00 and moves the empty column behind the two readings.
    QTest::mouseClick(child<QPushButton>("cmdSpaltenSortieren"), Qt::LeftButton);
    EXPECT_EQ(label("lblH3")->text(), "23:00");
    EXPECT_EQ(stored(kDay, "7"), "100#120#######");
}

TEST_F(DaySheetFixture, FailedSaveKeepsTheDayOnScreen)
{
    makePage();
    edit("txtBE1")->setText("3");
    {
        // Writes fail only while this object lives.
        ScopedWriteFailure fullDisk;
        page->nextDay();
        EXPECT_EQ(page->currentDate(), kDay) << "stays on the day that could not be saved";
        EXPECT_TRUE(page->isChanged());
        EXPECT_EQ(edit("txtBE1")->text(), "3");
        EXPECT_EQ(MessageBox::shownTexts().size(), 1);
    }
    // Once the failure scope ends, the same move saves and succeeds.
    page->nextDay();
    EXPECT_EQ(page->currentDate(), kDay.addDays(1));
    EXPECT_EQ(stored(kDay, "7-BE"), "3########");
}

TEST_F(DaySheetFixture, RowsFollowTheVisibilitySettings)
{
    makePage();
    QLineEdit *be = edit("txtBE1");
    EXPECT_FALSE(edit("txtAceton1")->isVisible());
    EXPECT_FALSE(label("lblBlutdruck1")->isVisible());
    // Distances below the chart, which itself takes a share of whatever height is left.
    QWidget *chart = child<QWidget>("picBZ");
    // Vertical distance from the chart's bottom edge to the widget's top, both mapped to page
    // coordinates.
    auto belowChart = [&](QWidget *w) {
        return w->mapTo(page.get(), QPoint()).y() - chart->mapTo(page.get(), QPoint(0, chart->height())).y();
    };
    const int beHidden = belowChart(be);
    Settings().acetoneVisible = true;
    Settings().pressureVisible = true;
    page->arrangeRows();
    // processEvents and activate settle the layout, so the distances reflect the new rows.
    QCoreApplication::processEvents();
    page->layout()->activate();
    EXPECT_TRUE(edit("txtAceton1")->isVisible());
    EXPECT_TRUE(label("lblBlutdruck1")->isVisible());
    EXPECT_GT(belowChart(be), beHidden);
    EXPECT_EQ(belowChart(edit("txtAceton1")), beHidden)
        << "BE took the acetone row's place while it was hidden";
    // Blood pressure centred over the basal field.
    const QRect basal(edit("txtBasis3")->mapTo(page.get(), QPoint()), edit("txtBasis3")->size());
    const QRect bp(label("lblBlutdruck3")->mapTo(page.get(), QPoint()), label("lblBlutdruck3")->size());
    EXPECT_NEAR(basal.center().x(), bp.center().x(), 1);
}

TEST_F(DaySheetFixture, ColourSchemes)
{
    makePage();
    auto *chart = child<GlucoseChartWidget>("picBZ");
    for (int band = 1; band <= 7; ++band)
        EXPECT_EQ(chart->bandColour(band), 0xC0C0FFu);
    // enterPage reapplies the settings, so the new scheme shows in the chart's band colours.
    Settings().colourScheme = 1;
    page->enterPage();
    EXPECT_EQ(chart->bandColour(1), 0xFFFFC0u);
    EXPECT_EQ(chart->bandColour(3), 0xC0FFC0u);
    EXPECT_EQ(chart->bandColour(4), 0xFFE0C0u);
    EXPECT_EQ(chart->bandColour(7), 0xFFC0C0u);
}

TEST_F(DaySheetFixture, LeavingThePageSavesAChangedDay)
{
    makePage();
    clickChart(1, 3);
    edit("txtEingabe")->selectAll();
    QTest::keyClicks(edit("txtEingabe"), "99");
    // The box is still open: leaving commits it first.
    EXPECT_TRUE(page->leavePage());
    EXPECT_EQ(stored(kDay, "7"), "99########");
    EXPECT_FALSE(page->isChanged());
    // Unchanged: nothing written.
    QFile::remove(monthPath(2004, 4));
    EXPECT_TRUE(page->leavePage());
    EXPECT_FALSE(QFile::exists(monthPath(2004, 4)));
}

TEST_F(DaySheetFixture, DoubleClickOnAHeaderKeepsTheNewTime)
{
    makePage();
    // At the fixture's 10:22, the double-click sets the header to 10:20 and marks the day. Return
    // in the time box then keeps it.
    QTest::mouseDClick(label("lblH4"), Qt::LeftButton);
    EXPECT_EQ(label("lblH4")->text(), "10:20");
    EXPECT_TRUE(page->isChanged());
    QTest::keyClick(edit("txtUhrzeitEingabe"), Qt::Key_Return);
    EXPECT_EQ(label("lblH4")->text(), "10:20");
    page->nextDay();
    EXPECT_EQ(stored(kDay, "7-Zeiten"), "03:00#07:00#10:00#10:20#16:00#18:00#20:00#22:00#");
}

TEST_F(DaySheetFixture, CalendarChoiceShowsTheDay)
{
    makePage();
    // Replaces the calendar dialog with a callback that picks the day 20 days after the start.
    page->setCalendarChooser([](const QDate &start) { return std::optional<QDate>(start.addDays(20)); });
    QTest::mouseClick(child<QPushButton>("cmdKalender"), Qt::LeftButton);
    EXPECT_EQ(page->currentDate(), QDate(2004, 4, 27));
    EXPECT_EQ(label("lblDatumUebersicht")->text(), DayCaption(QDate(2004, 4, 27)));
}

TEST_F(DaySheetFixture, NutritionProgramMissingIsReported)
{
    makePage();
    // With no GlykodoG program in the folder, starting it reports a single message.
    page->startNutrition();
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBox::shownTexts().front().startsWith("Eine wichtige Programmkomponente (GlykodoG)"));
}

// Renders a filled day with the bolus suggestion in both colour schemes. With the environment
// variable GLYKODO_SHOTS set to a folder, the pictures are written there for people to look at.
TEST_F(DaySheetFixture, FilledDayRendersInBothSchemes)
{
    Settings().acetoneVisible = true;
    Settings().pressureVisible = true;
    Settings().suggestionSeconds = 30;
    profile.targetMin = "80";
    profile.targetMax = "140";
    // Eight readings spread over the chart, "52-" among them.
    const char *glucose[] = {"45", "95", "160", "52-", "230", "120", "310", "180"};
    const char *be[] = {"", "4", "", "1", "5", "", "3", "2"};
    for (int scheme : {0, 1}) {
        Settings().colourScheme = scheme;
        makePage();
        for (int c = 0; c < 8; ++c) {
            page->state().rows[RowGlucose][c] = glucose[c];
            edit(QStringLiteral("txtBE%1").arg(c + 1))->setText(be[c]);
        }
        edit("txtBolus2")->setText("6");
        edit("txtBolus5")->setText("7*");
        edit("txtBasis1")->setText("12");
        edit("txtBasis8")->setText("10");
        edit("txtAceton4")->setText("+");
        page->state().rows[RowPressure][1] = "128/82";
        child<QPlainTextEdit>("txtBemerkung")->setPlainText("Sport am Nachmittag\nAbends Pizza");
        ASSERT_TRUE(page->saveIfChanged());
        // Away and back reloads the saved day, so the picture shows what the file holds.
        page->nextDay();
        page->previousDay();
        // Focus passes from column 3 to column 7's BE field, which shows the suggestion for column
        // 7.
        focusField(edit("txtBE3"));
        focusField(edit("txtBE7")); // 310 at 20:00 with 3 BE: meal and correction
        auto *frame = child<QFrame>("fraInsulinvorschlag");
        ASSERT_TRUE(frame->isVisible());
        // The 110 in the total's formula is the middle of the 80 to 140 target range, and 1,2 and
        // 50 are the profile's third entries.
        EXPECT_EQ(label("lblIVCaption")->text(), "Insulinvorschlag Bolus für 20:00");
        EXPECT_EQ(label("lblIVGesamt")->text(), "Gesamt = 7,6 i.E."); // 3 x 1,2 + (310 - 110) / 50
        // The suggestion frame must not cover the chart.
        EXPECT_FALSE(frame->geometry().intersects(
            QRect(child<QWidget>("picBZ")->mapTo(page.get(), QPoint()), child<QWidget>("picBZ")->size())));
        EXPECT_EQ(bandOf(label("lblBZ7")), 7) << "310 in the top band";
        const QImage shot = page->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        const QString dir = qEnvironmentVariable("GLYKODO_SHOTS");
        // Pictures are written only when GLYKODO_SHOTS names a folder.
        if (!dir.isEmpty())
            shot.save(QStringLiteral("%1/daysheet-scheme%2.png").arg(dir).arg(scheme));
    }
    // The entry boxes over the sheet: time frame inside the page, glucose box over its cell.
    QTest::mouseClick(label("lblH8"), Qt::LeftButton);
    auto *frame = child<QFrame>("fraUhrzeiteingabe");
    ASSERT_TRUE(frame->isVisible());
    EXPECT_TRUE(page->rect().contains(frame->geometry())) << "moved left to stay on the sheet";
    EXPECT_FALSE(child<QPushButton>("cmdZusammenschieben")->isVisible());
    const QImage timeShot = page->grab().toImage();
    // Escape closes the time frame before the glucose box opens over column 6.
    QTest::keyClick(edit("txtUhrzeitEingabe"), Qt::Key_Escape);
    clickChart(6, 2);
    const QImage glucoseShot = page->grab().toImage();
    EXPECT_FALSE(label("lblBZ6")->isVisible()) << "the value hides under the open box";
    const QString dir = qEnvironmentVariable("GLYKODO_SHOTS");
    if (!dir.isEmpty()) {
        timeShot.save(dir + "/daysheet-time-entry.png");
        glucoseShot.save(dir + "/daysheet-glucose-entry.png");
    }
}

// Before a Pocket PC pass the day is stamped with the time of the edit, so the handheld merge
// compares when the reading was typed; before a smartphone pass with the present time.
TEST_F(DaySheetFixture, SaveBeforeASyncPassStampsTheEditTimeOrNow)
{
    // The clock moves from 10:22 at the edit to 11:05 before saving, so the two modes give
    // different stamps.
    for (const bool atChangeTime : {true, false}) {
        SCOPED_TRACE(atChangeTime);
        clock.set(QDateTime(kDay, QTime(10, 22)));
        makePage();
        edit("txtBE1")->setText(atChangeTime ? "3" : "4");
        clock.set(QDateTime(kDay, QTime(11, 5)));
        ASSERT_TRUE(page->saveForSync(atChangeTime));
        EXPECT_FALSE(page->isChanged());
        EXPECT_EQ(stored(kDay, "7-LastUpd"), atChangeTime ? "2004.04.07 10:22:00" : "2004.04.07 11:05:00");
    }
}
