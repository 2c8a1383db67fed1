/*
 * Drives the lab value dialog on a lab file written fresh for each test into a temporary folder,
 * under a German locale and a clock fixed at 7 April 2004. Each test opens the dialog on that
 * folder, works it through its public actions and widgets found by object name, and checks the
 * screen, the answers of ScopedMessages and the file read back through cIniFile or as raw bytes.
 * frameShown() tells which part is visible: 0 the result list, 1 a result being edited, 2 a
 * definition being edited. ScopedMessages answers message boxes with its queued buttons, in order,
 * and records their texts.
 */
#include "pump/frmLaborwerte.h"

#include "common/TestSeams.h"
#include "store/CodePage.h"
#include "store/cIniFile.h"
#include "ui/OrvDate.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class frmLaborwerteTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The default locale is swapped so decimal commas and dd.MM.yyyy dates come out as the
        // assertions expect; TearDown puts the previous one back.
        old = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is written CRLF and code-page encoded; the [Date] keys are out of date order so
        // the dialog's sorting is tested.
        f.write(CodePage::encode(
            QStringLiteral(
                "[LabDef]\nNumber=3\nLastUsedID=3\n1=HbA1c\n1-Norm=4,3\n1-NormUbound=6,1\n1-Unit=%\n"
                "1-Rem=alle drei Monate\n2=Eiweiß im Urin\n2-Unit=mg/l\n3=Cholesterin\n3-Norm=\n"
                "3-NormUbound=200\n3-Unit=mg/dl\n[LabDef-IDs]\n1=1\n2=2\n3=3\n"
                "[Date]\n1=2004.01.12\n2=2004.04.02\n3=2003.10.06\nNumber=4\n"
                "[1]\n2003.10.06=6,0\n2003.10.06-NormL=4,3\n2003.10.06-NormU=6,1\n"
                "2004.01.12=7,2\n2004.01.12-NormL=4,3\n2004.01.12-NormU=6,1\n"
                "2004.04.02=3,9\n2004.04.02-NormL=4,3\n2004.04.02-NormU=6,1\n"
                "[2]\n2004.01.12=neg.\n[3]\n2004.01.12=245\n2004.01.12-NormU=200\n"
                "2004.04.02=180\n2004.04.02-NormU=200\n")
                .replace(QLatin1Char('\n'), QLatin1String("\r\n"))));
    }
    void TearDown() override { QLocale::setDefault(old); }
    QString file() const { return dir.path() + QStringLiteral("/GlykodoLab.dat"); }
    // A new cIniFile on each call reads what is on disk now, not a cached copy.
    QString value(const char *section, const char *key) const
    {
        cIniFile ini(file());
        return ini.Load(QString::fromUtf8(section), QString::fromUtf8(key));
    }
    QByteArray bytes() const
    {
        QFile f(file());
        // An unreadable file gives empty bytes, which still compare against a saved copy.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    template <class W> static W *child(QWidget &w, const char *name)
    {
        // A missing widget is recorded as a failure naming it; the null is still returned.
        W *c = w.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QStringList items(QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    static void pick(QComboBox *c, int index)
    {
        c->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // it is emitted by hand to run the dialog's handler.
        emit c->activated(index);
    }
    // The dialog's date field starts at this day, as the first test checks.
    ScopedClock clock{QDateTime(QDate(2004, 4, 7), QTime(10, 0))};
    QTemporaryDir dir;
    QLocale old;
};

TEST_F(frmLaborwerteTest, OpensWithSortedListsAndMarkedResults)
{
    ScopedMessages messages;
    frmLaborwerte dlg(dir.path());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Laborwerte"));
    EXPECT_EQ(items(child<QComboBox>(dlg, "cboDatum")),
              (QStringList{"[Alle Werte]", "06.10.2003", "12.01.2004", "02.04.2004"}));
    EXPECT_EQ(items(child<QComboBox>(dlg, "cboLaborwertFilter")),
              (QStringList{"[Alle Werte]", "Cholesterin", "Eiweiß im Urin", "HbA1c"}));
    auto *list = child<QListWidget>(dlg, "lstLaborergebnisse");
    EXPECT_TRUE(list->property("fixedPitch").toBool());
    // Rows are sorted by name then date, with "+" above the upper bound and "-" below the lower
    // one: HbA1c 7,2 exceeds 6,1, 3,9 falls under 4,3, and Cholesterin's empty lower bound shows
    // as "(-200)".
    EXPECT_EQ(items(list).join(QLatin1Char('\n')).toStdString(),
              "Cholesterin               12.01.2004  +     245 mg/dl   (-200)\n"
              "Cholesterin               02.04.2004        180 mg/dl   (-200)\n"
              "Eiweiß im Urin            12.01.2004    neg. mg/l      (-)\n"
              "HbA1c                     06.10.2003        6,0 %       (4,3-6,1)\n"
              "HbA1c                     12.01.2004  +     7,2 %       (4,3-6,1)\n"
              "HbA1c                     02.04.2004  -     3,9 %       (4,3-6,1)");
    // Each row carries its definition id and the stored date key, not the shown date.
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toInt(), 3);
    EXPECT_EQ(list->item(0)->data(Qt::UserRole + 1).toString(), QStringLiteral("2004.01.12"));
    // The first definition is chosen, with its range, unit and remark.
    EXPECT_EQ(child<QComboBox>(dlg, "cboLaborwert")->currentText(), QStringLiteral("Cholesterin"));
    // Cholesterin has no remark, shown as "./.".
    EXPECT_EQ(child<QLabel>(dlg, "lblBemerkung")->text(), QStringLiteral("Bemerkg: ./."));
    EXPECT_EQ(child<OrvDate>(dlg, "txtDatum")->datum(), QDate(2004, 4, 7));
    EXPECT_TRUE(messages.shown().isEmpty());

    // Filtering by value also chooses the definition.
    pick(child<QComboBox>(dlg, "cboLaborwertFilter"), 3);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(child<QComboBox>(dlg, "cboLaborwert")->currentText(), QStringLiteral("HbA1c"));
    EXPECT_EQ(child<QLabel>(dlg, "lblBemerkung")->text(), QStringLiteral("Bemerkg: alle drei Monate"));
    // Index 2 is 12.01.2004, which narrows the HbA1c rows to one.
    pick(child<QComboBox>(dlg, "cboDatum"), 2);
    EXPECT_EQ(items(list), QStringList{"HbA1c                     12.01.2004  +     7,2 %       (4,3-6,1)"});
}

TEST_F(frmLaborwerteTest, EditingAndSavingAResult)
{
    ScopedMessages messages;
    frmLaborwerte dlg(dir.path());
    auto *list = child<QListWidget>(dlg, "lstLaborergebnisse");
    // Nothing selected: text 206.
    dlg.editResult();
    EXPECT_EQ(messages.shown(),
              QStringList{"Bitte wählen Sie den entsprechenden Laborwert aus der Liste aus."});
    EXPECT_EQ(dlg.frameShown(), 0);

    // Row 4 in the sorted list is HbA1c on 12.01.2004.
    list->setCurrentRow(4); // HbA1c 12.01.2004
    dlg.editResult();
    EXPECT_EQ(dlg.frameShown(), 1);
    EXPECT_EQ(child<QComboBox>(dlg, "cboLaborwert")->currentText(), QStringLiteral("HbA1c"));
    EXPECT_EQ(child<QLineEdit>(dlg, "txtWert")->text(), QStringLiteral("7,2"));
    EXPECT_EQ(child<QLineEdit>(dlg, "txtNBVon")->text(), QStringLiteral("4,3"));
    EXPECT_EQ(child<OrvDate>(dlg, "txtDatum")->datum(), QDate(2004, 1, 12));
    child<QLineEdit>(dlg, "txtWert")->setText(QStringLiteral("6,8"));
    // Saving writes the value under the definition's section and date key and returns to the list.
    ASSERT_TRUE(dlg.saveResult());
    EXPECT_EQ(dlg.frameShown(), 0);
    EXPECT_EQ(value("1", "2004.01.12"), QStringLiteral("6,8"));

    // A new result on a new date: the date goes first into the date list.
    dlg.addResult();
    EXPECT_TRUE(child<QLineEdit>(dlg, "txtWert")->text().isEmpty());
    child<OrvDate>(dlg, "txtDatum")->setDatum(QDate(2004, 4, 7));
    // The trailing CRLF is stripped before saving.
    child<QLineEdit>(dlg, "txtWert")->setText(QStringLiteral("5,5\r\n"));
    ASSERT_TRUE(dlg.saveResult());
    EXPECT_EQ(value("1", "2004.04.07"), QStringLiteral("5,5"));
    // The upper bound is copied from the definition into the result's NormU key.
    EXPECT_EQ(value("1", "2004.04.07-NormU"), QStringLiteral("6,1"));
    // The new date takes key 1 and the count rises from 4 to 5; the combo shows it after "[Alle
    // Werte]".
    EXPECT_EQ(value("Date", "1"), QStringLiteral("2004.04.07"));
    EXPECT_EQ(value("Date", "Number"), QStringLiteral("5"));
    EXPECT_EQ(child<QComboBox>(dlg, "cboDatum")->itemText(1), QStringLiteral("07.04.2004"));

    // An empty date: text 224, nothing saved, the frame stays.
    messages.clearShown();
    dlg.addResult();
    child<OrvDate>(dlg, "txtDatum")->setText(QString());
    const QByteArray before = bytes();
    EXPECT_FALSE(dlg.saveResult());
    EXPECT_EQ(messages.shown(), QStringList{"Bitte geben Sie ein gültiges Datum ein."});
    EXPECT_EQ(dlg.frameShown(), 1);
    EXPECT_EQ(bytes(), before);
    // Escape leaves the frame first, then the window.
    dlg.show();
    // The first reject only leaves the edit frame; the second closes the window.
    dlg.reject();
    EXPECT_EQ(dlg.frameShown(), 0);
    EXPECT_TRUE(dlg.isVisible());
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(frmLaborwerteTest, FailedWriteKeepsTheDialogState)
{
    ScopedMessages messages;
    frmLaborwerte dlg(dir.path());
    dlg.addResult();
    // With no definition picked, the first one, Cholesterin with id 3, is used, which is why the
    // retry lands in section 3.
    child<OrvDate>(dlg, "txtDatum")->setDatum(QDate(2004, 4, 5));
    child<QLineEdit>(dlg, "txtWert")->setText(QStringLiteral("199"));
    const QByteArray before = bytes();
    {
        ScopedWriteFailure fail;
        // On the failed write the frame, the typed value and the date combo stay, and no new date
        // is added to the file.
        EXPECT_FALSE(dlg.saveResult());
    }
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown()[0].startsWith(QLatin1String("Die Datei")))
        << messages.shown()[0].toStdString();
    EXPECT_EQ(dlg.frameShown(), 1);
    EXPECT_EQ(child<QLineEdit>(dlg, "txtWert")->text(), QStringLiteral("199"));
    EXPECT_EQ(child<QComboBox>(dlg, "cboDatum")->count(), 4);
    EXPECT_EQ(bytes(), before);
    // Once the disk takes it, the same entry saves.
    ASSERT_TRUE(dlg.saveResult());
    EXPECT_EQ(value("3", "2004.04.05"), QStringLiteral("199"));
}

TEST_F(frmLaborwerteTest, DeletingResultsAndEmptyDates)
{
    // The answers are used in order: Cancel for the first delete, Ok for the next two.
    ScopedMessages messages({QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Ok});
    frmLaborwerte dlg(dir.path());
    auto *list = child<QListWidget>(dlg, "lstLaborergebnisse");
    list->setCurrentRow(5); // HbA1c 02.04.2004
    dlg.deleteResult();     // cancelled
    EXPECT_EQ(list->count(), 6);
    EXPECT_EQ(value("1", "2004.04.02"), QStringLiteral("3,9"));
    dlg.deleteResult();
    EXPECT_EQ(list->count(), 5);
    // The value becomes "{Del}" while its bound keys stay.
    EXPECT_EQ(value("1", "2004.04.02"), QStringLiteral("{Del}"));
    EXPECT_EQ(value("1", "2004.04.02-NormL"), QStringLiteral("4,3"));
    list->setCurrentRow(1); // Cholesterin 02.04.2004
    // With both 02.04.2004 results gone, that date has no values left.
    dlg.deleteResult();
    // Listing the newest date alone now shows nothing and removes it for good.
    messages.clearShown();
    // Index 3 is 02.04.2004; listing it finds nothing, shows "Keine Werte!" and removes the date
    // from the combo and the file.
    pick(child<QComboBox>(dlg, "cboDatum"), 3);
    EXPECT_EQ(messages.shown(), QStringList{"Keine Werte!"});
    EXPECT_EQ(items(child<QComboBox>(dlg, "cboDatum")),
              (QStringList{"[Alle Werte]", "06.10.2003", "12.01.2004"}));
    EXPECT_EQ(value("Date", "Number"), QStringLiteral("3"));
    EXPECT_EQ(value("Date", "3"), QString());
    // A fresh dialog on the same folder reads the date list from the file, confirming the removal
    // was saved.
    EXPECT_EQ(frmLaborwerte(dir.path()).findChild<QComboBox *>(QStringLiteral("cboDatum"))->count(), 3);
}

TEST_F(frmLaborwerteTest, DefinitionsAreAddedChangedAndRemoved)
{
    ScopedMessages messages({QMessageBox::Ok});
    frmLaborwerte dlg(dir.path());
    dlg.addResult();
    dlg.addDefinition();
    // -1 marks a definition that does not exist yet.
    EXPECT_EQ(dlg.definitionId(), -1);
    EXPECT_EQ(dlg.frameShown(), 2);
    child<QLineEdit>(dlg, "txtLwName")->setText(QStringLiteral("Kreatinin"));
    child<QLineEdit>(dlg, "txtLwNormbereichVon")->setText(QStringLiteral("0,5"));
    child<QLineEdit>(dlg, "txtLwNormbereichBis")->setText(QStringLiteral("1,2"));
    child<QLineEdit>(dlg, "txtEinheit")->setText(QStringLiteral("mg/dl"));
    ASSERT_TRUE(dlg.saveDefinition());
    // Back in the result frame, with the new definition chosen.
    EXPECT_EQ(dlg.frameShown(), 1);
    EXPECT_EQ(child<QComboBox>(dlg, "cboLaborwert")->currentText(), QStringLiteral("Kreatinin"));
    EXPECT_EQ(child<QLineEdit>(dlg, "txtNBBis")->text(), QStringLiteral("1,2"));
    EXPECT_EQ(value("LabDef", "4"), QStringLiteral("Kreatinin"));
    // The new definition gets id 4, following LastUsedID=3.
    EXPECT_EQ(value("LabDef-IDs", "4"), QStringLiteral("4"));

    dlg.editDefinition();
    EXPECT_EQ(dlg.definitionId(), 4);
    child<QLineEdit>(dlg, "txtLwBemerkung")->setText(QStringLiteral("nüchtern"));
    ASSERT_TRUE(dlg.saveDefinition());
    EXPECT_EQ(value("LabDef", "4-Rem"), QStringLiteral("nüchtern"));
    // The remark label of the result frame is refreshed from the changed definition.
    EXPECT_EQ(child<QLabel>(dlg, "lblBemerkung")->text(), QStringLiteral("Bemerkg: nüchtern"));

    // Removing HbA1c rewrites the list in the window's order; its results stay.
    child<QComboBox>(dlg, "cboLaborwert")->setCurrentIndex(2);
    ASSERT_EQ(child<QComboBox>(dlg, "cboLaborwert")->currentText(), QStringLiteral("HbA1c"));
    dlg.deleteDefinition();
    EXPECT_EQ(value("LabDef", "Number"), QStringLiteral("3"));
    // The remaining ids are renumbered in the combo's alphabetical order: 3 Cholesterin, 2 Eiweiß
    // im Urin, 4 Kreatinin.
    EXPECT_EQ(value("LabDef-IDs", "1"), QStringLiteral("3"));
    EXPECT_EQ(value("LabDef-IDs", "2"), QStringLiteral("2"));
    EXPECT_EQ(value("LabDef-IDs", "3"), QStringLiteral("4"));
    // Results stored under the removed definition's section are kept.
    EXPECT_EQ(value("1", "2004.01.12"), QStringLiteral("7,2"));
    EXPECT_EQ(items(child<QComboBox>(dlg, "cboLaborwert")),
              (QStringList{"Cholesterin", "Eiweiß im Urin", "Kreatinin"}));
}

TEST_F(frmLaborwerteTest, Screenshot)
{
    const QString out = qEnvironmentVariable("GLYKODO_SHOTS");
    // Without GLYKODO_SHOTS the test is skipped.
    if (out.isEmpty())
        GTEST_SKIP() << "set GLYKODO_SHOTS to a folder to write screenshots";
    QDir().mkpath(out);
    ScopedMessages messages;
    frmLaborwerte dlg(dir.path());
    dlg.resize(640, 380);
    dlg.show();
    child<QListWidget>(dlg, "lstLaborergebnisse")->setCurrentRow(4);
    // One image per frame: the list with a row selected, the result editor, then the definition
    // editor.
    dlg.grab().save(out + QStringLiteral("/laborwerte.png"));
    dlg.editResult();
    dlg.grab().save(out + QStringLiteral("/laborwerte_ergebnis.png"));
    dlg.editDefinition();
    dlg.grab().save(out + QStringLiteral("/laborwerte_definition.png"));
}

} // namespace
