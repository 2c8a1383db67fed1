/*
 * Drives the OrvDate date field and the frmKalender calendar window with simulated keys, mouse
 * clicks and clipboard text. The tests check the shown text, the parsed datum, Change signal
 * counts, and the calendar's grid cells and title. Every test runs under a fixture that pins the
 * clock to 15 June 2005, 10:00, so the expected "today" values stay fixed. Tests that use the
 * calendar queue their dialog actions with whenKalenderOpens before the key or click that opens
 * the modal window.
 */
#include "ui/OrvDate.h"

#include "common/TestSeams.h"
#include "store/Clock.h"
#include "ui/KalenderGridWidget.h"
#include "ui/frmKalender.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Both aliases share this fixture, so OrvDateTest and KalenderTest alike see 15.06.2005 as today,
// as the new-field test and the Heute button check.
struct Fixture : ::testing::Test {
    ScopedClock clock{QDateTime(QDate(2005, 6, 15), QTime(10, 0))};
};
using OrvDateTest = Fixture;
using KalenderTest = Fixture;

// Runs `action` on the calendar window once it is open (it is modal).
void whenKalenderOpens(std::function<void(frmKalender *)> action)
{
    // A zero-delay timer fires once an event loop runs. Here that is the modal frmKalender's own
    // loop, started by the later F4 or double-click, so this must be called before that action.
    QTimer::singleShot(0, [action] {
        auto *dlg = qobject_cast<frmKalender *>(QApplication::activeModalWidget());
        // ASSERT_NE returns from this lambda only, so a missing window skips the action but not
        // the rest of the test.
        ASSERT_NE(dlg, nullptr) << "calendar window not open";
        action(dlg);
    });
}

template <typename T> T *child(QWidget *w, const char *name)
{
    // Looks the child up by object name. A missing child records a non-fatal failure tagged with
    // the name, and null goes back to the caller.
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
} // namespace

TEST_F(OrvDateTest, NewFieldShowsTodayAndTheTooltip)
{
    OrvDate d;
    // With no text set, the field starts at the clock's date, written as day.month.year with
    // two-digit day and month.
    EXPECT_EQ(d.text(), QStringLiteral("15.06.2005"));
    EXPECT_EQ(d.datum(), QDate(2005, 6, 15));
    EXPECT_EQ(d.toolTip(), QStringLiteral("Doppelklick oder F4 für Kalenderauswahl"));
}

TEST_F(OrvDateTest, TypingIntoAnEmptyField)
{
    OrvDate d;
    d.show();
    d.setFocus();
    QSignalSpy change(&d, &OrvDate::Change);
    // A single Delete empties the field here, and datum() becomes invalid.
    QTest::keyClick(&d, Qt::Key_Delete);
    EXPECT_EQ(d.text(), QString());
    EXPECT_FALSE(d.datum().isValid());
    // In an empty field the eight digits fill day, month and year in order, and the field adds the
    // dots, giving 12.01.2004.
    QTest::keyClicks(&d, QStringLiteral("12012004"));
    EXPECT_EQ(d.text(), QStringLiteral("12.01.2004"));
    EXPECT_EQ(d.datum(), QDate(2004, 1, 12));
    EXPECT_EQ(change.count(), 9); // delete + eight digits
    // Keypad digits work the same.
    d.setSelStart(0);
    // With the caret at 0, keypad 2 overwrites the first day digit, so 12 becomes 22.
    QTest::keyClick(&d, Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(d.text(), QStringLiteral("22.01.2004"));
}

TEST_F(OrvDateTest, DigitRulesAndBeeps)
{
    OrvDate d;
    d.show();
    d.setFocus();
    d.setText(QStringLiteral("15.06.2005"));
    d.setSelStart(0);
    QSignalSpy change(&d, &OrvDate::Change);
    // A 4 as the first day digit is refused outright: the text stays and no Change is sent.
    QTest::keyClick(&d, Qt::Key_4);
    EXPECT_EQ(d.text(), QStringLiteral("15.06.2005")) << "refused";
    EXPECT_EQ(change.count(), 0);
    // A 3 is accepted as the tens digit. The result 30.06.2005 shows the day ending at a value
    // June allows.
    QTest::keyClick(&d, Qt::Key_3);
    EXPECT_EQ(d.text(), QStringLiteral("30.06.2005"));
    QTest::keyClicks(&d, QStringLiteral("abc"));
    EXPECT_EQ(d.text(), QStringLiteral("30.06.2005"));
}

TEST_F(OrvDateTest, SteppingKeys)
{
    OrvDate d;
    d.show();
    d.setFocus();
    d.setText(QStringLiteral("31.01.2004"));
    // Position 4 is inside the month digits, so the arrow keys step the month.
    d.setSelStart(4);
    // 31 January plus one month gives 29.02.2004, because the day is clamped to the end of
    // February in the leap year 2004.
    QTest::keyClick(&d, Qt::Key_Up);
    EXPECT_EQ(d.text(), QStringLiteral("29.02.2004"));
    QTest::keyClick(&d, Qt::Key_Home);
    // Home puts the caret in the day, so keypad + adds one day and 29.02 rolls over into
    // 01.03.2004.
    QTest::keyClick(&d, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(d.text(), QStringLiteral("01.03.2004"));
    // Ctrl+Right moves to the end, position 10, which lies in the year, so Down and keypad - step
    // the year down.
    QTest::keyClick(&d, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(d.selStart(), 10);
    QTest::keyClick(&d, Qt::Key_Down);
    EXPECT_EQ(d.text(), QStringLiteral("01.03.2003"));
    QTest::keyClick(&d, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(d.text(), QStringLiteral("01.03.2002"));
    // Ctrl+Shift+Left from the end selects back to the start, which covers the whole text.
    QTest::keyClick(&d, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d.selText(), QStringLiteral("01.03.2002"));

    // A locked field ignores both stepping and deleting.
    d.setLocked(true);
    QTest::keyClick(&d, Qt::Key_Up);
    QTest::keyClick(&d, Qt::Key_Delete);
    EXPECT_EQ(d.text(), QStringLiteral("01.03.2002")) << "locked field";
}

TEST_F(OrvDateTest, CopyAndPaste)
{
    OrvDate d;
    d.show();
    d.setFocus();
    d.setText(QStringLiteral("12.01.2004"));
    // Ctrl+A then Ctrl+C puts the full formatted text on the clipboard.
    QTest::keyClick(&d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&d, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12.01.2004"));

    const struct {
        const char *clip;
        const char *result;
    } cases[] = {
        {"2004-03-07", "07.03.2004"},                               // another order, whole field selected
        {"01/02/2003", "01.02.2003"},                               // other separators, this field's order
        {"31.02.2004", "29.02.2004"}, {"Hallo Welt", "12.01.2004"}, // refused
        {"", "12.01.2004"},
    };
    // Each case starts from 12.01.2004 with everything selected, so a refused paste leaves exactly
    // that text. 31.02.2004 comes back as 29.02.2004, clamped like typed input.
    for (const auto &c : cases) {
        d.setText(QStringLiteral("12.01.2004"));
        QApplication::clipboard()->setText(QString::fromUtf8(c.clip));
        QTest::keyClick(&d, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&d, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.text(), QString::fromUtf8(c.result)) << c.clip;
    }

    // A very long clipboard text changes nothing.
    QApplication::clipboard()->setText(QString(100000, QLatin1Char('7')));
    // A 100000-digit clipboard text, pasted with Shift+Insert at the caret, leaves the field
    // unchanged.
    d.setSelStart(0);
    QTest::keyClick(&d, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(d.text(), QStringLiteral("12.01.2004"));

    // Overwriting the year at the caret.
    QApplication::clipboard()->setText(QStringLiteral("1999"));
    // Position 6 is the start of the year, so pasting four digits there replaces just the year.
    d.setSelStart(6);
    QTest::keyClick(&d, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.text(), QStringLiteral("12.01.1999"));
}

TEST_F(OrvDateTest, TextFromCodeIsNormalised)
{
    OrvDate d;
    QSignalSpy change(&d, &OrvDate::Change);
    // Text set from code is clamped like typed text, so 31 April becomes 30 April.
    d.setText(QStringLiteral("31.04.2004"));
    EXPECT_EQ(d.text(), QStringLiteral("30.04.2004"));
    // Setting the same text again sends no Change. The count then reads 1 after the first set, 2
    // after clearing and 3 after setDatum.
    d.setText(QStringLiteral("30.04.2004"));
    EXPECT_EQ(change.count(), 1) << "no Change when nothing changed";
    d.setText(QString());
    EXPECT_EQ(d.text(), QString());
    d.setDatum(QDate(2004, 1, 12));
    EXPECT_EQ(d.text(), QStringLiteral("12.01.2004"));
    EXPECT_EQ(change.count(), 3);
}

TEST_F(OrvDateTest, LeavingTheFieldRepairsAHalfTypedDate)
{
    // The field sits on a form with a second focusable button, so focus can really leave it.
    QWidget form;
    auto *d = new OrvDate(&form);
    auto *other = new QPushButton(QStringLiteral("OK"), &form);
    other->move(0, 40);
    form.show();
    QApplication::setActiveWindow(&form);
    d->setFocus();
    d->setSelStart(0);
    // Typing 3102 over day and month yields 31.02.2005, which is shown as typed but has no valid
    // datum yet.
    QTest::keyClicks(d, QStringLiteral("3102"));
    EXPECT_EQ(d->text(), QStringLiteral("31.02.2005"));
    EXPECT_FALSE(d->datum().isValid());
    // Moving focus away repairs it to the last day of February in the non-leap year 2005:
    // 28.02.2005.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(d->text(), QStringLiteral("28.02.2005"));
    EXPECT_EQ(d->datum(), QDate(2005, 2, 28));
}

TEST_F(OrvDateTest, MarkerBlinks)
{
    OrvDate d;
    d.show();
    // The window must be active for the field to really hold focus, and the marker is checked only
    // while focused.
    QApplication::setActiveWindow(&d);
    d.setFocus();
    ASSERT_TRUE(d.hasFocus());
    EXPECT_TRUE(d.markerVisible());
    // qWait keeps the event loop running. The marker is expected hidden after 500 ms and shown
    // again 950 ms after focusing.
    QTest::qWait(500);
    EXPECT_FALSE(d.markerVisible());
    QTest::qWait(450);
    EXPECT_TRUE(d.markerVisible());
}

TEST_F(OrvDateTest, F4OpensTheCalendarAndTakesTheDate)
{
    OrvDate d;
    d.show();
    d.setFocus();
    d.setText(QStringLiteral("12.01.2004"));
    QSignalSpy change(&d, &OrvDate::Change);
    // The title starts at the field's date. The number after KW matches the ISO week, e.g. 12
    // January 2004 is in week 3 and 20 January in week 4.
    whenKalenderOpens([](frmKalender *k) {
        EXPECT_EQ(k->windowTitle(), QStringLiteral("12.01.2004  KW 3"));
        auto *grid = child<KalenderGridWidget>(k, "grdTage");
        // Clicks the centre of the cell holding day 20. The title follows the chosen day before
        // Übernehmen takes it.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(grid->cellOfDay(20)).center());
        EXPECT_EQ(k->windowTitle(), QStringLiteral("20.01.2004  KW 4"));
        QTest::mouseClick(child<QPushButton>(k, "cmdUebernehmen"), Qt::LeftButton);
    });
    // F4 opens the calendar modally and returns only after it closes, so the checks below see the
    // taken date and exactly one Change.
    QTest::keyClick(&d, Qt::Key_F4);
    EXPECT_EQ(d.text(), QStringLiteral("20.01.2004"));
    EXPECT_EQ(change.count(), 1);
    EXPECT_FALSE(d.isKalenderOpen());

    // Cancel leaves the field alone.
    whenKalenderOpens([](frmKalender *k) {
        // Abbrechen discards the date set in the dialog, and ShowKalender reports false.
        k->setDate(QDate(2010, 5, 5));
        QTest::mouseClick(child<QPushButton>(k, "cmdAbbrechen"), Qt::LeftButton);
    });
    EXPECT_FALSE(d.ShowKalender());
    EXPECT_EQ(d.text(), QStringLiteral("20.01.2004"));

    // Double-click on a day takes it at once.
    whenKalenderOpens([](frmKalender *k) {
        auto *grid = child<KalenderGridWidget>(k, "grdTage");
        QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(grid->cellOfDay(2)).center());
    });
    // A double-click on the field also opens the calendar. A double-click on day 2 closes it and
    // sets 02.01.2004.
    QTest::mouseDClick(&d, Qt::LeftButton);
    EXPECT_EQ(d.text(), QStringLiteral("02.01.2004"));

    // Kalender = 2: F4 does nothing; locked: nothing opens.
    d.setKalender(2);
    QTest::keyClick(&d, Qt::Key_F4);
    EXPECT_FALSE(d.isKalenderOpen());
    d.setLocked(true);
    // No whenKalenderOpens is queued for these calls, since no window is expected to open.
    EXPECT_FALSE(d.ShowKalender());
}

TEST_F(KalenderTest, YearMonthButtonsAndGrid)
{
    frmKalender k;
    // 31 January is chosen so that the month and year buttons below must clamp the day.
    k.setStartDate(QDate(2004, 1, 31));
    k.show();
    auto *grid = child<KalenderGridWidget>(&k, "grdTage");
    // Cells run Monday to Sunday, so Thursday the 1st lands in cell 3 and cell 0 holds no day
    // (dayInCell gives 0).
    EXPECT_EQ(grid->cellOfDay(1), 3) << "1 January 2004 is a Thursday";
    EXPECT_EQ(grid->dayInCell(0), 0);
    EXPECT_EQ(child<QLabel>(&k, "lblJahr")->text(), QStringLiteral("2004"));
    auto *months = child<QListWidget>(&k, "lstMonat");
    EXPECT_EQ(months->count(), 12);
    EXPECT_EQ(months->currentRow(), 0);

    // Month forward turns 31.01.2004 into 29.02.2004, and year forward gives 28.02.2005. Year back
    // and two months back then go 28.02.2004, 28.01.2004, 28.12.2003. The list row follows the
    // month, and picking row 4 selects May, keeping day 28.
    QTest::mouseClick(child<QToolButton>(&k, "cmdMonatVor"), Qt::LeftButton);
    EXPECT_EQ(k.date(), QDate(2004, 2, 29));
    EXPECT_EQ(months->currentRow(), 1);
    QTest::mouseClick(child<QToolButton>(&k, "cmdJahrVor"), Qt::LeftButton);
    EXPECT_EQ(k.date(), QDate(2005, 2, 28));
    QTest::mouseClick(child<QToolButton>(&k, "cmdJahrZurueck"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(&k, "cmdMonatZurueck"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(&k, "cmdMonatZurueck"), Qt::LeftButton);
    EXPECT_EQ(k.date(), QDate(2003, 12, 28));
    months->setCurrentRow(4);
    EXPECT_EQ(k.date(), QDate(2003, 5, 28));

    // 31 days starting on a Sunday need the last of the 37 cells.
    k.setDate(QDate(2004, 8, 1));
    // 1 August 2004 is a Sunday, so it sits in cell 6 and day 31 in cell 36.
    EXPECT_EQ(grid->cellOfDay(31), KalenderGridWidget::kCells - 1);
    EXPECT_EQ(k.windowTitle(), QStringLiteral("01.08.2004  KW 31"));

    // Heute jumps to the clock's date, and Down on the focused grid then moves one week ahead.
    QTest::mouseClick(child<QPushButton>(&k, "cmdHeute"), Qt::LeftButton);
    EXPECT_EQ(k.date(), QDate(2005, 6, 15));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(k.date(), QDate(2005, 6, 22));
    // June 2005 starts on a Wednesday, so cell 0 is empty and clicking it changes nothing.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0).center()); // empty cell
    EXPECT_EQ(k.date(), QDate(2005, 6, 22));
}
