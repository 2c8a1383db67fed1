// The pump dialog driven offscreen: loading onto the grid, the cascade, typed rates, the save
// question, the weekday warning, failed writes, deleting and the temporary rate.
#include "common/TestSeams.h"
#include "profile/ProfilePage.h"
#include "pump/frmNeuesProfil.h"
#include "pump/frmPumpe.h"
#include "store/DiaryFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

namespace
{

// Typing as the user does it (textEdited, not setText).
void keyClicks(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        // Only a key press is sent, with key code 0 and the character as its text: QLineEdit
        // inserts text on the press and emits textEdited, which setText would not, so the dialog
        // reacts as it does to the keyboard.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

class PumpDialogTest : public DiaryFixture
{
  protected:
    // The pump file lives in the fixture's data directory, which is also what the dialog is opened
    // on through Paths::DataDirectory().
    QString pump() const { return dataPath(QStringLiteral("GlykodoPump.dat")); }
    // Reads the file back through the same code page the store uses, so assertions compare decoded
    // text and still see the CRLF line ends.
    QString text() const { return CodePage::decode(readBytes(pump())); }
    // "Standard" (3, Monday) with 0,85 at hour 0, "Sport" (5, empty rates), "Nacht" (6).
    void seed()
    {
        // Hours are separated by '#': "Standard" has 0,85 at hour 0 and 1 for the 23 others, so
        // its stored Sum is 0,85 + 23 = 23,85; the ID-1..ID-3 order puts "Nacht" (6) first in the
        // combo.
        writeBytes(pump(),
                   crlf(QStringLiteral("[Pump]\nType=P1\nSteps=0\n\n[Profile]\nNumber=3\nID-1=6\nID-2=5\n"
                                       "ID-3=3\n\n[3]\nName=Standard\nInsulin=0,85#") +
                        QStringLiteral("1#").repeated(23) +
                        QStringLiteral("\nRemark=a||b\nTemp=0\nSum=23,85\n\n[5]\nName=Sport\n\n"
                                       "[6]\nName=Nacht\nInsulin=0,5#\n\n"
                                       "[Profile per weekday]\n1=3\nSum1=23,85\n")));
    }
    void select(frmPumpe &d, const QString &name)
    {
        // Changing the index goes through the dialog's own selection handling, so unsaved changes
        // trigger the save question just as a user's choice would.
        d.cboProfil->setCurrentIndex(d.cboProfil->findText(name));
    }
    static QStringList boxes(const frmPumpe &d)
    {
        QStringList t;
        // Collects the 24 hour boxes in hour order, so list positions are hours.
        for (auto *b : d.txtRate)
            t << b->text();
        return t;
    }
};

TEST_F(PumpDialogTest, OpensOnTheFirstProfileWithRatesOnTheGrid)
{
    seed();
    frmPumpe d(Paths::DataDirectory());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Basalratenverwaltung"));
    EXPECT_EQ(d.cboProfil->count(), 3);
    // The combo follows the ID-n order, so "Nacht" (ID-1=6) comes first rather than the
    // alphabetical or lowest-numbered profile.
    EXPECT_EQ(d.cboProfil->currentText(), QStringLiteral("Nacht"));
    EXPECT_EQ(d.txtPumpentyp->text(), QStringLiteral("P1"));
    select(d, QStringLiteral("Standard"));
    // The assertions pair bar value 22 with 0,8, 15 with 1,5, 10 with 2,0 and 0 with 3,0, so the
    // bar runs opposite to the rate.
    EXPECT_EQ(d.scrRate[0]->value(), 22);
    EXPECT_EQ(d.txtRate[0]->text(), QStringLiteral("0,8"));
    // The stored 0,85 snaps to 0,8 on this scale, so the shown total is 0,8 + 23 = 23,8, not the
    // stored 23,85.
    EXPECT_EQ(d.lblGesamtRate->text(), QStringLiteral("Gesamtmenge pro Tag 23,8 IE."));
    // The stored "a||b" comes back as two lines in the remark box.
    EXPECT_EQ(d.txtBemerkung->toPlainText(), QStringLiteral("a\nb"));
    // Item 0 is Monday, which "[Profile per weekday]" 1=3 assigns to "Standard".
    EXPECT_EQ(d.lstWochentag->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(d.chkAuto->isChecked());
    EXPECT_FALSE(d.Geaendert());
    select(d, QStringLiteral("Sport")); // empty rates: the middle of the scale
    EXPECT_EQ(boxes(d), QStringList(24, QStringLiteral("1,5")));
    EXPECT_EQ(d.scrRate[3]->pageStep(), 5);
}

TEST_F(PumpDialogTest, ScrollingCascadesAndTypingSnapsItsOwnHour)
{
    seed();
    frmPumpe d(Paths::DataDirectory());
    select(d, QStringLiteral("Sport"));
    // With the cascade on, moving one hour's bar carries the value to every later hour; earlier
    // hours keep theirs.
    d.chkAuto->setChecked(true);
    d.scrRate[5]->setValue(10); // 2,0
    const QStringList b = boxes(d);
    EXPECT_EQ(b.mid(0, 5), QStringList(5, QStringLiteral("1,5")));
    EXPECT_EQ(b.mid(5), QStringList(19, QStringLiteral("2,0")));
    EXPECT_TRUE(d.Geaendert());
    // The scale choice is locked as soon as there are unsaved changes.
    EXPECT_FALSE(d.fraSteps->isEnabled());

    d.chkAuto->setChecked(false);
    d.txtRate[2]->setFocus();
    d.txtRate[2]->selectAll();
    keyClicks(d.txtRate[2], QStringLiteral("0,85"));
    // The bar follows the typed text at once while the box keeps the exact text until editing
    // finishes, then snaps to the scale.
    EXPECT_EQ(d.scrRate[2]->value(), 22);
    EXPECT_EQ(d.txtRate[2]->text(), QStringLiteral("0,85")); // not rewritten while typing
    emit d.txtRate[2]->editingFinished();
    EXPECT_EQ(d.txtRate[2]->text(), QStringLiteral("0,8"));
    // Garbage typed into a box counts as the bar's value.
    d.txtRate[3]->setText(QString());
    keyClicks(d.txtRate[3], QStringLiteral("ab"));
    EXPECT_EQ(d.scrRate[3]->value(), 15);
    // Saving rewrites the box from its bar, so the garbage becomes 1,5 again on screen and in the
    // file.
    ASSERT_TRUE(d.fPumpenprofilSpeichern(true));
    EXPECT_EQ(d.txtRate[3]->text(), QStringLiteral("1,5"));
    EXPECT_TRUE(text().contains(QStringLiteral("[5]\r\nName=Sport\r\nInsulin=1,5#1,5#0,8#1,5#1,5#2,0#")));
    EXPECT_TRUE(text().contains(QStringLiteral("Sum=44,8\r\n"))); // 4 x 1,5 + 0,8 + 19 x 2,0
    EXPECT_DOUBLE_EQ(d.GesamtBasalrate(), 44.8);
}

TEST_F(PumpDialogTest, RaisingAndLoweringAllRates)
{
    seed();
    frmPumpe d(Paths::DataDirectory());
    d.chkAuto->setChecked(true);
    // On "Nacht" with the cascade on, value 0 raises all 24 hours to 3,0, the top of the scale.
    d.scrRate[0]->setValue(0);
    d.cmdGesamt[0]->click(); // up: stays at 3,0 where it is already
    EXPECT_EQ(d.txtRate[0]->text(), QStringLiteral("3,0"));
    EXPECT_EQ(d.txtRate[1]->text(), QStringLiteral("3,0"));
    // The down button lowers every hour one step, 3,0 to 2,9, and leaves the cascade setting as it
    // was.
    d.cmdGesamt[1]->click();
    EXPECT_EQ(d.txtRate[23]->text(), QStringLiteral("2,9"));
    EXPECT_TRUE(d.chkAuto->isChecked());
}

TEST_F(PumpDialogTest, SwitchingWithChangesAsks)
{
    seed();
    frmPumpe d(Paths::DataDirectory());
    // An unsaved change on "Nacht", the profile open at start.
    d.scrRate[0]->setValue(0);
    {
        // Answers the save question with Cancel, which keeps the old selection and the change.
        ScopedMessages m{QMessageBox::Cancel};
        select(d, QStringLiteral("Sport"));
        EXPECT_EQ(m.shown().size(), 1);
        EXPECT_EQ(d.cboProfil->currentText(), QStringLiteral("Nacht"));
        EXPECT_TRUE(d.Geaendert());
    }
    {
        ScopedMessages m{QMessageBox::Yes};
        // Yes saves the change first, as the file check after the block shows.
        select(d, QStringLiteral("Sport"));
        EXPECT_EQ(d.cboProfil->currentText(), QStringLiteral("Sport"));
    }
    EXPECT_TRUE(text().contains(QStringLiteral("[6]\r\nName=Nacht\r\nInsulin=3,0#")));
}

TEST_F(PumpDialogTest, WeekdayWarningAndFailedWrites)
{
    seed();
    frmPumpe d(Paths::DataDirectory());
    select(d, QStringLiteral("Sport"));
    // Monday already belongs to "Standard", so saving "Sport" with it checked must warn, naming
    // the day.
    d.lstWochentag->item(0)->setCheckState(Qt::Checked);
    const QString before = text();
    {
        ScopedMessages m{QMessageBox::Cancel};
        // Cancel stops the save before anything is written.
        EXPECT_FALSE(d.fPumpenprofilSpeichern(true));
        ASSERT_EQ(m.shown().size(), 1);
        EXPECT_TRUE(m.shown()[0].contains(QStringLiteral("'Montag'")));
        EXPECT_EQ(text(), before);
    }
    {
        ScopedMessages m{QMessageBox::Ok};
        // The write fails after the warning is accepted; the dialog keeps the change and the
        // checked day, and the file stays byte for byte the same.
        ScopedWriteFailure fail;
        EXPECT_FALSE(d.fPumpenprofilSpeichern(true));
        EXPECT_EQ(m.shown().size(), 2); // the warning, then the failed write
        EXPECT_TRUE(d.Geaendert());
        EXPECT_EQ(d.lstWochentag->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(text(), before);
    }
    ScopedMessages m{QMessageBox::Ok};
    ASSERT_TRUE(d.fPumpenprofilSpeichern(true));
    // Monday now points to "Sport", whose 24 hours of 1,5 give 36,0.
    EXPECT_TRUE(text().contains(QStringLiteral("1=5\r\nSum1=36,0\r\n")));
    EXPECT_FALSE(d.Geaendert());
}

TEST_F(PumpDialogTest, DeletingClearsItsWeekdaysWithoutSavingItAgain)
{
    seed();
    frmPumpe d(Paths::DataDirectory());
    select(d, QStringLiteral("Standard"));
    // Deleting must not ask about or save this change, as the single message and the untouched Sum
    // show.
    d.scrRate[4]->setValue(0); // unsaved change
    ScopedMessages m{QMessageBox::Ok};
    d.cmdProfilDel->click();
    EXPECT_EQ(m.shown().size(), 1); // only the confirmation
    EXPECT_EQ(d.cboProfil->count(), 2);
    EXPECT_EQ(d.cboProfil->currentText(), QStringLiteral("Nacht"));
    // Monday pointed to the deleted profile, so its entry and sum are emptied.
    EXPECT_TRUE(text().contains(QStringLiteral("1=\r\nSum1=\r\n")));
    EXPECT_TRUE(text().contains(QStringLiteral("Sum=23,85\r\n"))); // section 3 untouched
}

TEST_F(PumpDialogTest, AddingAsksFirstAndTakesANewId)
{
    seed();
    frmPumpe d(Paths::DataDirectory());
    // Bar value 3 is 2,7; the last check shows it never reached the file.
    d.scrRate[0]->setValue(3);
    // No answers the save question that comes before the new-profile dialog opens.
    ScopedMessages m{QMessageBox::No};
    // A zero timer runs once the modal new-profile dialog's event loop is going, since clicking
    // the add button blocks until that dialog closes.
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<frmNeuesProfil *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // The surrounding spaces are trimmed, as the combo text shows.
        dlg->txtName->setText(QStringLiteral(" Urlaub "));
        dlg->cboProfil->setCurrentIndex(3); // "Standard"
        dlg->cmdHinzufuegen->click();
    });
    d.cmdProfilAdd->click();
    EXPECT_EQ(m.shown().size(), 1);
    EXPECT_EQ(d.cboProfil->currentText(), QStringLiteral("Urlaub"));
    // Here 7, with 3, 5 and 6 already in use.
    EXPECT_EQ(d.selectedProfileId(), 7);
    // The copied 0,85 from "Standard" shows snapped to 0,8.
    EXPECT_EQ(d.txtRate[0]->text(), QStringLiteral("0,8"));
    EXPECT_FALSE(d.chkAuto->isChecked()); // copied rates
    EXPECT_TRUE(text().contains(QStringLiteral("[7]\r\nName=Urlaub\r\nInsulin=0,85#")));
    EXPECT_FALSE(text().contains(QStringLiteral("Insulin=2,7#"))); // "No" dropped the change
}

TEST_F(PumpDialogTest, TemporaryRate)
{
    seed();
    // The clock seam sets today; weekday 1 maps to "Standard", so the temporary profile copies it.
    clock.set(QDateTime(QDate(2004, 4, 5), QTime(10, 0))); // a Monday: copies "Standard"
    {
        frmPumpe d(Paths::DataDirectory());
        // Building the temporary profile also locks the dialog down: no profile switching, no
        // adding, no pump type, and Close becomes Cancel.
        ASSERT_TRUE(d.NeedTempBasalRate());
        EXPECT_FALSE(d.cboProfil->isEnabled());
        EXPECT_TRUE(d.cmdProfilAdd->isHidden());
        EXPECT_TRUE(d.txtPumpentyp->isHidden());
        EXPECT_TRUE(d.chkTemp->isChecked());
        EXPECT_FALSE(d.chkTemp->isEnabled());
        EXPECT_FALSE(d.chkAuto->isChecked());
        EXPECT_EQ(d.cmdSchliessen->text(), QStringLiteral("&Abbrechen"));
        EXPECT_EQ(d.cboProfil->currentText(), QStringLiteral("Temp 2004.04.05"));
        d.cmdSpeichern->click(); // unchanged, still written whole
        EXPECT_FALSE(d.Abbruch());
        EXPECT_EQ(d.selectedProfileId(), 7);
        // The copy's 0,85 is saved at the scale's 0,8, so the sum is 23,8 rather than 23,85.
        EXPECT_DOUBLE_EQ(d.GesamtBasalrate(), 23.8);
        EXPECT_TRUE(text().contains(QStringLiteral("Temp=1\r\nSum=23,8\r\n")));
    }
    clock.set(QDateTime(QDate(2004, 4, 6), QTime(10, 0))); // no Tuesday profile
    frmPumpe d(Paths::DataDirectory());
    {
        ScopedMessages m;
        ScopedWriteFailure fail;
        // With the write failing the temporary profile can't be created; one message is shown and
        // a later call succeeds.
        EXPECT_FALSE(d.NeedTempBasalRate());
        EXPECT_EQ(m.shown().size(), 1);
    }
    ASSERT_TRUE(d.NeedTempBasalRate());
    // With no Tuesday profile the temporary rates start at the middle value with the cascade on,
    // like an empty profile.
    EXPECT_EQ(boxes(d), QStringList(24, QStringLiteral("1,5")));
    EXPECT_TRUE(d.chkAuto->isChecked());
    d.cmdSchliessen->click();
    // Cancelling through the close button is reported by Abbruch().
    EXPECT_TRUE(d.Abbruch());
    EXPECT_TRUE(text().contains(QStringLiteral("Number=4\r\n"))); // 3 profiles + the first temp
}

TEST_F(PumpDialogTest, ScaleChangeRereadsTheProfileAndShowsEachScale)
{
    seed();
    frmPumpe d(Paths::DataDirectory());
    select(d, QStringLiteral("Standard"));
    d.resize(1100, 560);
    d.show();
    const QString dir = qEnvironmentVariable("GLYKODO_SHOTS");
    // Indexed by scale number: scale 1 shows one decimal, 2 and 3 show 0,85, and 0 shows three
    // decimals.
    const char *const expected[4] = {"0,8", "0,85", "0,85", "0,850"};
    for (int s : {1, 2, 3, 0}) {
        // Each click writes the chosen scale to the file as Steps and reloads the profile at the
        // new resolution.
        d.optSkala[size_t(s)]->click();
        EXPECT_EQ(d.scrRate[0]->maximum(), RateScale::of(s).max);
        // Streaming s names the failing scale in the test output.
        EXPECT_EQ(d.txtRate[0]->text(), QString::fromLatin1(expected[s])) << s;
        EXPECT_TRUE(text().contains(QStringLiteral("Steps=%1\r\n").arg(s)));
        QCoreApplication::processEvents(); // pending layout of the total's label
        // Screenshots are written only when GLYKODO_SHOTS names a folder.
        if (!dir.isEmpty())
            d.grab().save(QStringLiteral("%1/pump-steps%2.png").arg(dir).arg(s));
    }
    // With unsaved changes the scale stays.
    d.scrRate[1]->setValue(0);
    EXPECT_FALSE(d.fraSteps->isEnabled());
    // No answers the save question that closing with a change raises.
    ScopedMessages m{QMessageBox::No};
    d.close();
}

} // namespace

namespace
{
// The profile page's pump button opens the dialog on the current data directory and tells its
// owner before and after (the sync timer stops meanwhile, the pump lists are read again after).
TEST_F(PumpDialogTest, ProfilePageOpensTheDialog)
{
    seed();
    ProfilePage page;
    QStringList events;
    QObject::connect(&page, &ProfilePage::pumpDialogRequested, [&] { events << "before"; });
    QObject::connect(&page, &ProfilePage::pumpDialogClosed, [&] { events << "after"; });
    QString shown;
    // Closes the modal pump dialog once it is running and notes the profile it opened on.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<frmPumpe *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shown = dlg->cboProfil->currentText();
        dlg->cmdSchliessen->click();
    });
    // The button is found by object name, the same way a user's click reaches it.
    auto *button = page.findChild<QPushButton *>(QStringLiteral("cmdEditierenPumpe"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(shown, QStringLiteral("Nacht"));
    // Both signals fire once, in order, around the modal dialog.
    EXPECT_EQ(events, (QStringList{"before", "after"}));
}
} // namespace
