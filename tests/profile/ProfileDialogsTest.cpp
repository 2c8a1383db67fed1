// The profile page and its dialogs driven offscreen, as a user would.
#include "common/TestSeams.h"
#include "languages/mLanguageText.h"
#include "profile/GlucoseCalculator.h"
#include "profile/InsulinListModel.h"
#include "profile/ProfilePage.h"
#include "profile/frmCalculator.h"
#include "profile/frmInsulin.h"
#include "profile/frmMesszeiten.h"
#include "profile/frmNeuerPatient.h"
#include "store/Clock.h"
#include "store/DiaryFixture.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Fixture for the page and dialog tests. Each test starts in single-patient mode with German
// texts, and the patient test compares its refusal messages against German literals.
class ProfileUiTest : public DiaryFixture
{
  protected:
    void SetUp() override
    {
        DiaryFixture::SetUp();
        Settings().multiPatient = false;
        Settings().language = QStringLiteral("DE");
    }
    // multiPatient is cleared after the base teardown as well, because the patient test switches
    // it on and a later test must not start in multi-patient mode.
    void TearDown() override
    {
        DiaryFixture::TearDown();
        Settings().multiPatient = false;
    }
    ScopedMessages messages;
    // Looks a widget up by object name. A missing one fails the expectation with its name in the
    // message, and the pointer is still returned so the test goes on.
    template <typename T> static T *child(QObject *o, const char *name)
    {
        T *w = o->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // setText emits textChanged but neither textEdited nor editingFinished, so the helper emits
    // both. Handlers that react only to user edits or to leaving the field then run as if the text
    // had been typed.
    static void type(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        emit e->textEdited(text);
        emit e->editingFinished();
    }
    // The profile file in the current data directory. Dialogs are given this path, and tests
    // reread it through cIniFile to see what was stored.
    QString profile() const { return Paths::DataDirectory() + QStringLiteral("GlykodoProfile.dat"); }
};
} // namespace

// Each case types into one field and compares the text shown in every other field. The typed
// field's own entry in shown is never compared. The empty case shows that blank input reads as 0,
// yet the last two fields still show 2,8 and 3,1, so they are not plain multiples of the glucose
// value. A dot decimal such as "7.0" reads the same as a comma.
TEST(GlucoseCalculatorTest, WorkedValues)
{
    using namespace GlucoseCalculator;
    struct Case {
        Field from;
        const char *typed;
        std::array<const char *, 6> shown;
    } cases[] = {
        {WholeMgdl, "100", {"100", "5,5", "112", "6,2", "5,6", "6,2"}},
        {HbA1cWhole, "7.0", {"152", "8,4", "170", "9,4", "7", "7,8"}},
        {PlasmaMmol, "6,0", {"97", "5,4", "108", "6", "5,5", "6,1"}},
        {WholeMgdl, "", {"0", "0", "0", "0", "2,8", "3,1"}},
    };
    for (const Case &c : cases) {
        const double v = valueFrom(c.from, QString::fromLatin1(c.typed));
        for (int f = 0; f < FieldCount; ++f) {
            if (f != c.from) {
                EXPECT_EQ(textFor(Field(f), v), QString::fromLatin1(c.shown[f])) << c.typed << " field " << f;
            }
        }
    }
}

TEST_F(ProfileUiTest, CalculatorFillsEveryFieldFromTheOneTyped)
{
    // The dialog opens with its fields already filled, so 5,5 and 5,6 are shown before anything is
    // typed.
    frmCalculator dlg;
    EXPECT_EQ(dlg.windowTitle(), GetLanguageText(231));
    auto *mmol = child<QLineEdit>(&dlg, "txtBZVollblutmmoll");
    EXPECT_EQ(mmol->text(), QStringLiteral("5,5"));
    EXPECT_EQ(child<QLineEdit>(&dlg, "txt1CVollblut")->text(), QStringLiteral("5,6"));
    // Plain setText is enough here: setText emits only textChanged, so the dialog recomputes the
    // other fields on every text change.
    child<QLineEdit>(&dlg, "txt1CVollblut")->setText(QStringLiteral("7.0"));
    EXPECT_EQ(child<QLineEdit>(&dlg, "txtBZVollblutmgdl")->text(), QStringLiteral("152"));
    EXPECT_EQ(child<QLineEdit>(&dlg, "txtBzPlasmammoll")->text(), QStringLiteral("9,4"));
    // The field being typed in is never rewritten.
    EXPECT_EQ(child<QLineEdit>(&dlg, "txt1CVollblut")->text(), QStringLiteral("7.0"));
}

TEST_F(ProfileUiTest, MeasurementTimesEndOneMinuteBeforeTheNextStart)
{
    // Each period ends one minute before the next one starts, and the last period wraps past
    // midnight. The night ends at 05:59 by default, and at 23:59 once the first start moves to
    // 00:00.
    frmMesszeiten dlg(profile());
    EXPECT_EQ(child<QLineEdit>(&dlg, "txtVorFruehstueckBis")->text(), QStringLiteral("08:59"));
    EXPECT_EQ(child<QLineEdit>(&dlg, "txtNachtBis")->text(), QStringLiteral("05:59"));
    type(child<QLineEdit>(&dlg, "txtNachFruehstueckVon"), QStringLiteral("10:00"));
    EXPECT_EQ(child<QLineEdit>(&dlg, "txtVorFruehstueckBis")->text(), QStringLiteral("09:59"));
    // A one-digit hour is written back with two digits when the field is left.
    type(child<QLineEdit>(&dlg, "txtVorFruehstueckVon"), QStringLiteral("0:00"));
    EXPECT_EQ(child<QLineEdit>(&dlg, "txtVorFruehstueckVon")->text(), QStringLiteral("00:00"));
    EXPECT_EQ(child<QLineEdit>(&dlg, "txtNachtBis")->text(), QStringLiteral("23:59"));
    // Saving accepts the dialog and stores the new start under the key the file already uses.
    child<QPushButton>(&dlg, "cmdSpeichern")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(cIniFile(profile()).Load(QStringLiteral("Zeiten"), QStringLiteral("NachFruestueck")),
              QStringLiteral("10:00"));

    // AM/PM: typed 13:30 is shown and stored as 1:30p; cancelling writes nothing.
    ValueSettings().amPm = true;
    // With 12-hour display on, a 24-hour entry is rewritten when the field is left. Cancelling
    // leaves the stored 14:00, but the dialog keeps its edited text, so a later save() still
    // stores the 12-hour form.
    frmMesszeiten dlg2(profile());
    type(child<QLineEdit>(&dlg2, "txtNachMittagessenVon"), QStringLiteral("13:30"));
    EXPECT_EQ(child<QLineEdit>(&dlg2, "txtNachMittagessenVon")->text(), QStringLiteral("1:30p"));
    child<QPushButton>(&dlg2, "cmdAbbrechen")->click();
    EXPECT_EQ(cIniFile(profile()).Load(QStringLiteral("Zeiten"), QStringLiteral("NachMittag")),
              QStringLiteral("14:00"));
    ASSERT_TRUE(dlg2.save());
    EXPECT_EQ(cIniFile(profile()).Load(QStringLiteral("Zeiten"), QStringLiteral("NachMittag")),
              QStringLiteral("1:30p"));
}

TEST_F(ProfileUiTest, InsulinListRules)
{
    InsulinListModel m(InsulinListModel::Bolus, DefaultBolusInsulins());
    int index = -1;
    // A name that is only spaces counts as empty and is refused.
    EXPECT_EQ(m.add(QStringLiteral("  "), QString()), InsulinListModel::EmptyName);
    // A name equal to an existing entry apart from case updates that entry's duration in place.
    // The index comes back as 0 and the list stays at seven entries.
    EXPECT_EQ(m.add(QStringLiteral("lilly humalog"), QStringLiteral("3"), &index),
              InsulinListModel::DurationUpdated);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(m.entries().size(), 7);
    EXPECT_EQ(m.entries()[0].duration, 3);
    EXPECT_EQ(m.add(QStringLiteral("Lilly Humalog"), QStringLiteral("3")), InsulinListModel::Unchanged);
    // A new name with no duration text is appended with duration 0, and index points at it.
    EXPECT_EQ(m.add(QStringLiteral("Neu"), QString(), &index), InsulinListModel::Added);
    EXPECT_EQ(m.entries()[index], (InsulinEntry{QStringLiteral("Neu"), 0}));
    // deleteRefusal returns a text id when the entry's name appears in the given selections, even
    // with surrounding spaces, and 0 otherwise. A tablet list refuses with a different id.
    EXPECT_EQ(m.deleteRefusal(1, {QString(), QString(), QStringLiteral("Novo Novorapid "), QString()}), 123);
    EXPECT_EQ(m.deleteRefusal(2, {QStringLiteral("Novo Novorapid")}), 0);
    InsulinListModel t(InsulinListModel::Tablets, {{QStringLiteral("Amaryl (Glimepirid)"), 0}});
    EXPECT_EQ(t.deleteRefusal(0, {QStringLiteral(" Amaryl (Glimepirid)")}), 136);
}

// A fresh profile lists eleven basal names. After the last one is deleted and the dialog closed,
// the count key reads 10 while the eleventh name key is still in the file, so only the count says
// how many entries are valid.
TEST_F(ProfileUiTest, ShorterBasalListKeepsOldKeysButCountsTen)
{
    ProfilePage page;
    page.fProfilLesen();
    frmInsulin dlg(profile(), page.profile(), InsulinListModel::Basal);
    auto *list = child<QListWidget>(&dlg, "lstInsulin");
    ASSERT_EQ(list->count(), 11);
    // Selecting a row copies its name into the edit field.
    list->setCurrentRow(10);
    EXPECT_EQ(child<QLineEdit>(&dlg, "txtInsulin")->text(), QStringLiteral("Lilly Humaject Basal"));
    child<QPushButton>(&dlg, "cmdLoeschen")->click();
    EXPECT_EQ(list->count(), 10);
    child<QPushButton>(&dlg, "cmdSchliessen")->click();
    cIniFile ini(profile());
    EXPECT_EQ(ini.Load(QStringLiteral("Basis-Insuline"), QStringLiteral("Anzahl")), QStringLiteral("10"));
    EXPECT_EQ(ini.Load(QStringLiteral("Basis-Insuline"), QStringLiteral("11-Name")),
              QStringLiteral("Lilly Humaject Basal"));
}

TEST_F(ProfileUiTest, DeletingTheSelectedBolusInsulinIsRefused)
{
    ProfilePage page;
    page.fProfilLesen();
    auto *bolus = child<QComboBox>(&page, "cboBolus");
    bolus->setCurrentIndex(bolus->findText(QStringLiteral("Novo Novorapid")));
    // The selection must be saved before the dialog opens. The dialog gets the page's profile and
    // refuses to delete the bolus name that profile uses: it shows text 123 with that name and
    // keeps all seven entries.
    ASSERT_TRUE(page.fProfilSpeichern());
    frmInsulin dlg(profile(), page.profile(), InsulinListModel::Bolus);
    auto *list = child<QListWidget>(&dlg, "lstInsulin");
    list->setCurrentItem(list->findItems(QStringLiteral("Novo Novorapid"), Qt::MatchExactly).value(0));
    child<QPushButton>(&dlg, "cmdLoeschen")->click();
    EXPECT_EQ(MessageBox::shownTexts().value(0), GetLanguageText(123, QStringLiteral("Novo Novorapid")));
    EXPECT_EQ(list->count(), 7);
}

// A fresh profile shows type 1 and a target range of 50 to 150. The second basal box has twelve
// entries and the tablets button is hidden. The page is clean until a field is edited; the save
// button writes the field and clears the dirty flag again.
TEST_F(ProfileUiTest, NewProfileShowsDefaultsAndEditsMarkThePage)
{
    ProfilePage page;
    page.fProfilLesen();
    EXPECT_TRUE(child<QRadioButton>(&page, "optTyp1")->isChecked());
    EXPECT_EQ(child<QLineEdit>(&page, "txtZielbereichMin")->text(), QStringLiteral("50"));
    EXPECT_EQ(child<QLineEdit>(&page, "txtZielbereichMax")->text(), QStringLiteral("150"));
    EXPECT_EQ(child<QComboBox>(&page, "cboBasis2")->count(), 12);
    EXPECT_FALSE(child<QPushButton>(&page, "cmdEditierenTabletten")->isVisibleTo(&page));
    EXPECT_FALSE(page.isDirty());
    type(child<QLineEdit>(&page, "txtBEFaktorMorgens"), QStringLiteral("1,5"));
    EXPECT_TRUE(page.isDirty());
    child<QPushButton>(&page, "cmdProfilSpeichern")->click();
    EXPECT_FALSE(page.isDirty());
    EXPECT_EQ(cIniFile(profile()).Load(QStringLiteral("BE-Faktoren"), QStringLiteral("Morgens")),
              QStringLiteral("1,5"));
}

TEST_F(ProfileUiTest, UnitSwitchConvertsTheFieldsAndBack)
{
    ProfilePage page;
    page.fProfilLesen();
    type(child<QLineEdit>(&page, "txtZielbereichMin"), QStringLiteral("60"));
    auto *unit = child<QComboBox>(&page, "cboEinheit");
    // Index 1 switches to mmol/l, and the mg/dl texts for both range bounds and the graph maximum
    // are rewritten with one decimal.
    unit->setCurrentIndex(1);
    EXPECT_EQ(child<QLineEdit>(&page, "txtZielbereichMin")->text(), QStringLiteral("3,3"));
    EXPECT_EQ(child<QLineEdit>(&page, "txtZielbereichMax")->text(), QStringLiteral("8,3"));
    EXPECT_EQ(child<QLineEdit>(&page, "txtGrafikMax")->text(), QStringLiteral("11,1"));
    // Switching back shows 60 and 150 again. The correction label is rebuilt from text 40 with a
    // single space, and the page counts as edited.
    unit->setCurrentIndex(0);
    EXPECT_EQ(child<QLineEdit>(&page, "txtZielbereichMin")->text(), QStringLiteral("60"));
    EXPECT_EQ(child<QLineEdit>(&page, "txtZielbereichMax")->text(), QStringLiteral("150"));
    EXPECT_EQ(child<QLabel>(&page, "lblKorrekturRegelMorgens")->text(),
              GetLanguageText(40, QStringLiteral(" ")));
    EXPECT_TRUE(page.isDirty());
}

TEST_F(ProfileUiTest, TypeTwoOffersTabletsAndKeepsTheSelection)
{
    ProfilePage page;
    page.fProfilLesen();
    // Choosing type 2 writes the type to the file at once, without a save. The basal box then
    // offers 29 entries, with tablets shown behind a leading space.
    child<QRadioButton>(&page, "optTyp2")->click();
    EXPECT_EQ(cIniFile(profile()).Load(QStringLiteral("Diabetes-Typ"), QStringLiteral("Typ1")),
              QStringLiteral("False"));
    auto *basal = child<QComboBox>(&page, "cboBasis");
    EXPECT_EQ(basal->count(), 29);
    basal->setCurrentIndex(basal->findText(QStringLiteral(" Amaryl (Glimepirid)")));
    // The file stores the leading space as an underscore, and reading turns it back into a space.
    // The selection therefore survives on a new page, which also shows the tablets button.
    ASSERT_TRUE(page.fProfilSpeichern());
    EXPECT_EQ(cIniFile(profile()).Load(QStringLiteral("Insuline"), QStringLiteral("Basis")),
              QStringLiteral("_Amaryl (Glimepirid)"));
    ProfilePage again;
    again.fProfilLesen();
    EXPECT_EQ(child<QComboBox>(&again, "cboBasis")->currentText(), QStringLiteral(" Amaryl (Glimepirid)"));
    EXPECT_TRUE(child<QPushButton>(&again, "cmdEditierenTabletten")->isVisibleTo(&again));
}

TEST_F(ProfileUiTest, DurationLabelFollowsTheBolusInsulin)
{
    ProfilePage page;
    page.fProfilLesen();
    auto *bolus = child<QComboBox>(&page, "cboBolus");
    bolus->setCurrentIndex(bolus->findText(QStringLiteral("Lilly Humalog")));
    // The label is text 42 filled with the selected insulin's duration. With no selection (index
    // -1) it is empty.
    EXPECT_EQ(child<QLabel>(&page, "lblWirkdauer")->text(), GetLanguageText(42, QStringLiteral("2")));
    bolus->setCurrentIndex(-1);
    EXPECT_EQ(child<QLabel>(&page, "lblWirkdauer")->text(), QString());
}

TEST_F(ProfileUiTest, PatientsAreAddedSelectedAndDeleted)
{
    Settings().multiPatient = true;
    ProfilePage page;
    QString changedTo = QStringLiteral("none");
    // Records the last name that patientChanged reported; "none" shows that no signal came.
    QObject::connect(&page, &ProfilePage::patientChanged, [&](const QString &n) { changedTo = n; });

    frmNeuerPatient dlg;
    struct Case {
        QString name;
        QString message;
    } refused[] = {
        {QString(),
         QStringLiteral("Bitte geben Sie den Patientennamen ein oder brechen Sie den Vorgang ab.")},
        {QStringLiteral("a/b"),
         QStringLiteral("Der Patientenname darf keines der folgenden Sonderzeichen enthalten: \\/:*?<>|\"")},
    };
    // Each refused name shows its own message and leaves the dialog not accepted. The
    // shown-message log is cleared first, so value(0) is this case's message.
    for (const Case &c : refused) {
        MessageBox::clearShown();
        dlg.nameField()->setText(c.name);
        dlg.tryAdd();
        EXPECT_EQ(MessageBox::shownTexts().value(0), c.message);
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
    // ".." is refused as well; only the missing acceptance is checked here.
    dlg.nameField()->setText(QStringLiteral(".."));
    dlg.tryAdd();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    dlg.nameField()->setText(QStringLiteral("Anna"));
    dlg.tryAdd();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // A second patient exists only as a bare folder under the data root, with no profile file.
    QDir().mkpath(Paths::GetDataRoot() + QStringLiteral("Bert"));

    EXPECT_EQ(page.fillPatients(), QStringLiteral("Anna"));
    auto *list = child<QComboBox>(&page, "cboPatient");
    // Selecting the second patient emits patientChanged and moves the data directory into its
    // folder. It also creates a profile file there and records the patient as the last one used.
    list->setCurrentIndex(1);
    EXPECT_EQ(changedTo, QStringLiteral("Bert"));
    EXPECT_EQ(Paths::DataDirectory(), Paths::GetDataRoot() + QStringLiteral("Bert/"));
    EXPECT_TRUE(QFile::exists(Paths::GetDataRoot() + QStringLiteral("Bert/GlykodoProfile.dat")));
    EXPECT_EQ(ReadSetting(QString(), QStringLiteral("Einstellungen"), QStringLiteral("LetzterPatient")),
              QStringLiteral("Bert"));

    // Cancel at the second question deletes nothing; OK and Yes delete.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    // Answers are queued in the order the questions come: Ok to the first, No to the second.
    MessageBox::setNextAnswer(QMessageBox::No);
    child<QPushButton>(&page, "cmdPatientDel")->click();
    EXPECT_TRUE(QFile::exists(Paths::GetDataRoot() + QStringLiteral("Bert/GlykodoProfile.dat")));
    MessageBox::setNextAnswer(QMessageBox::Ok);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    child<QPushButton>(&page, "cmdPatientDel")->click();
    // The whole folder goes, the list keeps one entry, and the signal reports the remaining
    // patient.
    EXPECT_FALSE(QFileInfo::exists(Paths::GetDataRoot() + QStringLiteral("Bert")));
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(changedTo, QStringLiteral("Anna"));
}

TEST_F(ProfileUiTest, ChangedWeightLeavesWeightHistory)
{
    ProfilePage page;
    page.fProfilLesen();
    // The weight is stored twice: once in the profile and once in the diary month file under the
    // day's key.
    type(child<QLineEdit>(&page, "txtGewicht"), QStringLiteral("81,5"));
    ASSERT_TRUE(page.fProfilSpeichern());
    EXPECT_EQ(cIniFile(Paths::DataDirectory() + QStringLiteral("GlykodoData2004-04.dat"))
                  .Load(QStringLiteral("4"), QStringLiteral("7-Gew")),
              QStringLiteral("81,5"));
    // A failed write keeps the page edited and says so.
    type(child<QLineEdit>(&page, "txtGewicht"), QStringLiteral("82"));
    {
        // Writes fail only while this object lives. The failure message is text 559 with the
        // profile path as its argument.
        ScopedWriteFailure fullDisk;
        EXPECT_FALSE(page.fProfilSpeichern());
    }
    EXPECT_TRUE(page.isDirty());
    EXPECT_EQ(MessageBox::shownTexts().value(0), GetLanguageText(559, page.profilePath()));
}

TEST_F(ProfileUiTest, Screenshots)
{
    // Runs only when this environment variable names a folder; otherwise the test is skipped and
    // nothing is written.
    const QString dir = qEnvironmentVariable("GLYKODO_SHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set GLYKODO_SHOTS to a folder to render the forms";
    QDir().mkpath(dir);
    ProfilePage page;
    page.fProfilLesen();
    page.resize(760, 520);
    frmCalculator calc;
    frmMesszeiten times(profile());
    frmInsulin ins(profile(), page.profile(), InsulinListModel::Bolus);
    frmNeuerPatient patient;
    const std::pair<QWidget *, const char *> shots[] = {{&page, "profile.png"},
                                                        {&calc, "calculator.png"},
                                                        {&times, "times.png"},
                                                        {&ins, "insulin.png"},
                                                        {&patient, "patient.png"}};
    for (auto [w, name] : shots) {
        // Each widget is shown before it is grabbed, and every PNG save must succeed.
        w->show();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
    }
}
