// The day sheet in pump mode: the weekday profile on today's sheet, the basal and bolus pick
// lists under their boxes, the bolus panel and a change of pump mode with a marked day.
#include "DaySheetFixture.h"
#include "store/cIniFile.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace
{
// Fixture for day-sheet tests in pump mode: seedPump writes the pump data file, pumpPage opens the
// page already in pump mode, and the other helpers reach its boxes and pick lists. The tests read
// stored values under the fixed date in today and expect the page to open on that day.
class DaySheetPumpTest : public DaySheetFixture
{
  protected:
    // "Standard" (3, Sum 24,5) on Wednesday (7 April 2004 is one), "Sport (leicht)" (4).
    void seedPump(bool wednesday = true)
    {
        // The file is written with CRLF line ends. With wednesday false the weekday section is
        // left empty, and the last test relies on that to leave pump mode.
        writeBytes(dataPath(QStringLiteral("GlykodoPump.dat")),
                   crlf(QStringLiteral("[Pump]\nType=P1\n\n[Profile]\nNumber=2\nID-1=3\nID-2=4\n\n"
                                       "[3]\nName=Standard\nTemp=0\nSum=24,5\n\n"
                                       "[4]\nName=Sport (leicht)\nTemp=0\nSum=18,25\n\n"
                                       "[Profile per weekday]\n%1\n")
                            .arg(wednesday ? QStringLiteral("3=3\nSum3=24,5") : QString())));
    }
    // The pump data is reloaded before the page is entered. The tests that expect the weekday
    // profile right after opening depend on this order.
    DaySheetPage &pumpPage()
    {
        DaySheetPage &p = makePage();
        p.reloadPump();
        p.enterPage();
        return p;
    }
    QLineEdit *box(int row, int column) const { return page->entryField(row, column); }
    QListWidget *list(const char *name) const { return child<QListWidget>(QLatin1String(name)); }
    // Exactly one item must match the text exactly. Clicking the centre of its rectangle in the
    // viewport makes the choice go through the list's own click handling, as a user's would.
    void choose(QListWidget *l, const QString &text)
    {
        const auto items = l->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier,
                          l->visualItemRect(items[0]).center());
    }
    // Saves a screenshot only when GLYKODO_SHOTS names a directory; otherwise it does nothing.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("GLYKODO_SHOTS");
        if (!dir.isEmpty())
            page->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
    }
    const QDate today{2004, 4, 7};
};

TEST_F(DaySheetPumpTest, TodaysWeekdayProfileIsInsertedAndSavedOnce)
{
    seedPump();
    DaySheetPage &p = pumpPage();
    EXPECT_TRUE(p.pumpMode());
    // The box shows only the sum, while the stored cell adds ":3", the id of the inserted profile.
    EXPECT_EQ(box(RowBasal, 1)->text(), QStringLiteral("24,5"));
    EXPECT_EQ(stored(today, "7-Basis"), QStringLiteral("24,5:3########"));
    // The insertion has already been written to the month file, so the page has nothing pending.
    EXPECT_FALSE(p.isChanged());

    // The next day is not today, so no weekday profile is put into its first box.
    p.nextDay();
    EXPECT_TRUE(box(RowBasal, 1)->text().isEmpty()) << "not today";
    p.previousDay();
    EXPECT_EQ(box(RowBasal, 1)->text(), QStringLiteral("24,5"));
}

TEST_F(DaySheetPumpTest, ACodeInTheFirstBoxIsKept)
{
    seedPump();
    // The code is written straight into the month file under section "4" and key "7-Basis" before
    // the page opens. It is the same entry that stored(today, "7-Basis") reads.
    cIniFile(monthPath(2004, 4))
        .Save(QStringLiteral("4"), QStringLiteral("7-Basis"), QStringLiteral("KW#######"));
    pumpPage();
    EXPECT_EQ(box(RowBasal, 1)->text(), QStringLiteral("KW"));
    EXPECT_EQ(stored(today, "7-Basis"), QStringLiteral("KW#######"));
}

TEST_F(DaySheetPumpTest, BasalListEntersProfilesAndCodes)
{
    seedPump();
    DaySheetPage &p = pumpPage();
    QListWidget *basal = list("lstPumpeBasal");
    // Box 2 is empty and the day's marker sits in column 1, so the list opens with no row
    // preselected.
    box(RowBasal, 2)->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(basal->isVisible());
    EXPECT_EQ(basal->currentRow(), -1);
    // Eight entries: the temporary-rate entry, five codes and the two profiles, each shown as
    // "Name (Sum)".
    EXPECT_EQ(basal->count(), 8);
    // The list must open under its box, with its top no more than 40 pixels below the box's
    // bottom.
    EXPECT_LE(basal->geometry().top(), box(RowBasal, 2)->geometry().bottom() + 40);
    shot(QStringLiteral("pump-basal-list"));

    choose(basal, QStringLiteral("Sport (leicht) (18,25)"));
    EXPECT_FALSE(basal->isVisible());
    EXPECT_EQ(box(RowBasal, 2)->text(), QStringLiteral("18,25"));
    // Putting a profile in column 2 moves the day's single marker there, so the weekday sum in box
    // 1 is cleared.
    EXPECT_TRUE(box(RowBasal, 1)->text().isEmpty()) << "a day carries one profile";

    // The marker's entry is preselected in its column, the code equal to the box elsewhere.
    box(RowBasal, 3)->setFocus(Qt::MouseFocusReason);
    choose(basal, QStringLiteral("KW - Katheterwechsel"));
    EXPECT_EQ(box(RowBasal, 3)->text(), QStringLiteral("KW"));
    box(RowBasal, 2)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(basal->currentItem()->text(), QStringLiteral("Sport (leicht) (18,25)"));
    box(RowBasal, 3)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(basal->currentItem()->text(), QStringLiteral("KW - Katheterwechsel"));
    // Focus moves to a box in another row.
    box(RowBE, 3)->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(basal->isVisible()) << "the list goes when the focus moves on";

    // By keyboard: F4 opens the list, Escape goes back to the box, Enter chooses.
    box(RowBasal, 6)->setFocus(Qt::TabFocusReason);
    // F4 and Alt+Down both open the list and give it focus. Escape closes it without choosing and
    // hands focus back to the box.
    QTest::keyClick(box(RowBasal, 6), Qt::Key_F4);
    ASSERT_TRUE(basal->hasFocus());
    QTest::keyClick(basal, Qt::Key_Escape);
    EXPECT_FALSE(basal->isVisible());
    EXPECT_TRUE(box(RowBasal, 6)->hasFocus());
    QTest::keyClick(box(RowBasal, 6), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(basal->hasFocus());
    QTest::keyClick(basal, Qt::Key_Down); // "AW - Ampullenwechsel"
    // Return chooses the current row and hands focus back to the box.
    QTest::keyClick(basal, Qt::Key_Return);
    EXPECT_EQ(box(RowBasal, 6)->text(), QStringLiteral("AW"));
    EXPECT_TRUE(box(RowBasal, 6)->hasFocus());

    ASSERT_TRUE(p.save());
    // Split on '#', the stored row gives column 2 "18,25:4" (sum and profile id), column 3 "KW"
    // and column 6 "AW". Every column ends with a '#'.
    EXPECT_EQ(stored(today, "7-Basis"), QStringLiteral("#18,25:4#KW###AW###"));
}

// The temporary rate opens the pump dialog: cancelled, the box stays as it was; accepted, the
// box gets the total (the weekday's rates, no "Insulin": 24 hours at 1,5) and the day its marker.
TEST_F(DaySheetPumpTest, TemporaryRateFromTheDialog)
{
    seedPump();
    DaySheetPage &p = pumpPage();
    QListWidget *basal = list("lstPumpeBasal");
    // The first pass cancels the dialog and the second accepts it. Before each pass, focus leaves
    // and comes back so that the list opens again.
    for (const char *button : {"cmdSchliessen", "cmdSpeichern"}) {
        box(RowBE, 2)->setFocus(Qt::MouseFocusReason);
        box(RowBasal, 2)->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(basal->isVisible());
        // Choosing the entry opens a modal dialog. This zero-delay timer fires once the event loop
        // runs inside the dialog and clicks the named button, so choose returns with the dialog
        // already closed.
        QTimer::singleShot(0, [button] {
            QWidget *dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            auto *b = dlg->findChild<QPushButton *>(QLatin1String(button));
            ASSERT_NE(b, nullptr) << button;
            b->click();
        });
        choose(basal, QString::fromUtf8("[Temporäre Basalrate]"));
        // The page is made active again and the test waits for that, because the focus check below
        // only holds once the page is the active window.
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        EXPECT_TRUE(box(RowBasal, 2)->hasFocus()) << button;
        if (QLatin1String(button) == QLatin1String("cmdSchliessen")) {
            EXPECT_TRUE(box(RowBasal, 2)->text().isEmpty());
        }
    }
    EXPECT_EQ(box(RowBasal, 2)->text(), QStringLiteral("36"));
    // The weekday sum in box 1 is cleared because the marker moved to the temporary profile in
    // column 2.
    EXPECT_TRUE(box(RowBasal, 1)->text().isEmpty()) << "the temporary profile is the day's profile now";
    ASSERT_TRUE(p.save());
    const QString stored2 = stored(today, "7-Basis");
    // The id after "#36:" belongs to the new temporary profile and is not fixed. The test only
    // checks the prefix and that the id is not the weekday profile's id, 3.
    EXPECT_TRUE(stored2.startsWith(QStringLiteral("#36:"))) << stored2.toStdString();
    EXPECT_NE(stored2, QStringLiteral("#36:3#######"));
}

TEST_F(DaySheetPumpTest, BolusPanelWritesDualBolusAndRemark)
{
    seedPump();
    DaySheetPage &p = pumpPage();
    // The remark is filled first so that the delayed-bolus note must be added after the existing
    // text.
    p.remarkField()->setPlainText(QStringLiteral("Sport"));
    QListWidget *bolus = list("lstPumpeBolus");
    box(RowBolus, 4)->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(bolus->isVisible());
    EXPECT_EQ(bolus->currentRow(), -1);
    shot(QStringLiteral("pump-bolus-list"));
    // Choosing "Dualbolus" opens the panel inside the page and puts focus on the normal amount.
    choose(bolus, QStringLiteral("Dualbolus"));
    auto *panel = child<QFrame>("picPumpeBolus");
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(page->rect().contains(panel->geometry()));
    EXPECT_TRUE(edit("txtPumpeBolusNormal")->hasFocus());
    QTest::keyClicks(edit("txtPumpeBolusNormal"), "2");
    QTest::keyClicks(edit("txtPumpeVerzoegerterBolus"), "abc");
    QTest::keyClicks(edit("txtPumpeVerzoegerung"), "2h");
    shot(QStringLiteral("pump-bolus-panel"));

    // A delayed amount that is no number is refused with a message; nothing is written.
    messages.answer(QMessageBox::Ok);
    // The OK answer was queued before the click. Exactly one message must be shown, the panel
    // stays open and the box stays empty.
    QTest::mouseClick(child<QPushButton>("cmdPumpeSpeichern"), Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(box(RowBolus, 4)->text().isEmpty());
    EXPECT_EQ(messages.shown().size(), 1);

    edit("txtPumpeVerzoegerterBolus")->setText(QStringLiteral("3"));
    QTest::mouseClick(child<QPushButton>("cmdPumpeSpeichern"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    // The cell is the normal amount, "+", the delayed amount and a closing ">".
    EXPECT_EQ(box(RowBolus, 4)->text(), QStringLiteral("2+3>"));
    EXPECT_EQ(p.remarkField()->toPlainText(), QString::fromUtf8("Sport; 10:20: Verzögerter Bolus (2h)"));

    // Back in the box: "Dualbolus" is preselected, which opens nothing by itself.
    box(RowBE, 4)->setFocus(Qt::MouseFocusReason);
    box(RowBolus, 4)->setFocus(Qt::MouseFocusReason);
    // Row 0 is preselected because the box holds "2+3>", and preselecting it does not open the
    // panel.
    EXPECT_EQ(bolus->currentRow(), 0);
    EXPECT_FALSE(panel->isVisible());

    // A delayed bolus alone: the normal amount cannot be entered.
    box(RowBolus, 5)->setFocus(Qt::MouseFocusReason);
    choose(bolus, QString::fromUtf8("Verzögerter Bolus"));
    // For a delayed bolus the normal-amount field is disabled.
    EXPECT_FALSE(edit("txtPumpeBolusNormal")->isEnabled());
    QTest::keyClicks(edit("txtPumpeVerzoegerterBolus"), "1,5");
    // Return in the delayed field stores the panel just as the save button does.
    QTest::keyClick(edit("txtPumpeVerzoegerterBolus"), Qt::Key_Return);
    EXPECT_EQ(box(RowBolus, 5)->text(), QStringLiteral("1,5>"));
    ASSERT_TRUE(p.save());
    // The bolus cells land in columns 4 and 5.
    EXPECT_EQ(stored(today, "7-Bolus"), QStringLiteral("###2+3>#1,5>####"));
}

TEST_F(DaySheetPumpTest, ChangingPumpModeKeepsTheMarker)
{
    seedPump();
    DaySheetPage &p = pumpPage();
    ASSERT_EQ(stored(today, "7-Basis"), QStringLiteral("24,5:3########"));
    // An unsaved BE entry, so the page has a pending change when the mode changes.
    QTest::keyClicks(box(RowBE, 2), "4");
    ASSERT_TRUE(p.isChanged());

    // Rewriting the pump file with no weekday entry and reloading it ends pump mode.
    seedPump(false); // no weekday left: pump mode ends
    p.reloadPump();
    EXPECT_FALSE(p.pumpMode());
    EXPECT_EQ(stored(today, "7-Basis"), QStringLiteral("24,5:3########"));
    // The pending BE entry was written during the reload, and the marked basal cell stayed as it
    // was.
    EXPECT_EQ(stored(today, "7-BE"), QStringLiteral("#4#######"));
    // Outside pump mode the box shows the stored cell with its marker, "24,5:3".
    EXPECT_EQ(box(RowBasal, 1)->text(), QStringLiteral("24,5:3")) << "shown again in the new mode";
    QTest::keyClicks(box(RowBE, 3), "1");
    ASSERT_TRUE(p.save());
    // Saving outside pump mode writes the cell back unchanged, so the marker survives.
    EXPECT_EQ(stored(today, "7-Basis"), QStringLiteral("24,5:3########"));

    seedPump();
    p.reloadPump();
    // Back in pump mode the box again shows only the sum.
    EXPECT_EQ(box(RowBasal, 1)->text(), QStringLiteral("24,5"));
}
} // namespace
