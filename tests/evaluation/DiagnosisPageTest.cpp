/*
 * Drives the diagnosis page, the frmDiagnoseSettings dialog and the drawn diagnosis pictures
 * through real widgets. The fixture points the program and data folders at a fresh temporary
 * directory, writes a mg/dl profile, resets the settings, fixes the clock at noon on 14 March 2024
 * and switches MessageBox to test mode, so messages are recorded rather than shown; TearDown
 * reverses the clock and the test mode. Tests find child widgets by object name and act on them
 * with synthetic mouse and key events, with button clicks or by emitting signals directly. They
 * then inspect the page result, the recorded message texts and details, and the bytes of
 * GlykodoLab.dat. The picture tests render every DiagBild at scale 1 and 2 and compare sizes,
 * pixels and colours.
 */
#include "evaluation/DiagnosisPage.h"

#include "StatTestHelpers.h"
#include "evaluation/DiagnosisLimitsModel.h"
#include "evaluation/DiagnosisPictures.h"
#include "evaluation/frmDiagnoseSettings.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "ui/MessageBox.h"
#include "ui/OrvDate.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

const QDate kToday(2024, 3, 14);

void click(QWidget *w)
{
    // Centre of the widget in local coordinates; press and release go straight to the widget, so
    // the click completes synchronously.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &press);
    // The release reports no buttons still held, as a real release would.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &release);
}

void key(QWidget *w, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void type(QLineEdit *box, const QString &text)
{
    // setText does not emit textEdited, so the signal is emitted by hand to look like user typing.
    box->setText(text);
    emit box->textEdited(text);
}

class DiagnosisPageFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        home = tmp.path() + QStringLiteral("/");
        data = home + QStringLiteral("Data/");
        QDir().mkpath(data);
        Paths::SetProgramFolder(home);
        Paths::SetDataDirectory(data);
        ResetSettingsStore();
        ReadAllSettings();
        Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
        MessageBox::setTestMode(true);
        MessageBox::clearShown();
        DiagnosisPage::resetTherapyNotice();
        writeProfile("mg/dl");
    }
    void TearDown() override
    {
        Clock::setFixed(QDateTime());
        MessageBox::setTestMode(false);
    }
    void writeProfile(const char *unit)
    {
        // Removing the file first ensures the profile holds only this target-range section and the
        // chosen unit.
        QFile::remove(data + QStringLiteral("GlykodoProfile.dat"));
        QFile f(data + QStringLiteral("GlykodoProfile.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Zielbereich]\r\nEinheit=") + unit + "\r\nMin=80\r\nMax=160\r\n");
    }
    // A diary with meals in both weeks of "1 Woche".
    void writeDiary()
    {
        // March 2024 diary: day 4 is a meal pair 120 to 190 (+70) in the first week, day 5 a
        // single reading and day 9 a pair 100 to 160 (+60) in the second week.
        QFile f(data + QStringLiteral("GlykodoData2024-03.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[3]\r\n"
                "4=120#190#150#\r\n4-Zeiten=07:30#09:00#13:00#\r\n4-BE=4#\r\n4-Bolus=6#\r\n"
                "5=140#\r\n"
                "9=100#160#130#110#\r\n9-Zeiten=07:30#08:30#13:00#18:00#\r\n9-BE=4#\r\n9-Bolus=6#\r\n");
    }
    // A missing widget is recorded as a failure that names it, but a null pointer is still
    // returned.
    template <typename T> T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Returns empty bytes when the lab file does not exist, so before and after comparisons also
    // work for a file that is never written.
    QByteArray labFile() const
    {
        QFile f(data + QStringLiteral("GlykodoLab.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
    QString home, data;
};

TEST_F(DiagnosisPageFixture, ControlsAndDefaults)
{
    DiagnosisPage page;
    auto *zeitraum = child<QComboBox>(page, "cboZeitraum");
    // Eight period choices, with index 6 ("3 Monate") preselected.
    ASSERT_EQ(zeitraum->count(), 8);
    EXPECT_EQ(zeitraum->currentIndex(), 6);
    EXPECT_EQ(zeitraum->itemText(0), QStringLiteral("1 Tag"));
    EXPECT_EQ(zeitraum->itemText(7), QStringLiteral("Freier Zeitraum"));
    auto *pp = child<QComboBox>(page, "cboPP");
    ASSERT_EQ(pp->count(), 4);
    EXPECT_EQ(pp->currentIndex(), 3);
    for (const char *name : {"dtStatistikVon", "dtErsterAbschnitt", "dtStatistikBis"})
        child<OrvDate>(page, name);
    for (int k = 1; k <= 4; ++k) {
        child<QLabel>(page, qPrintable(QStringLiteral("lblDiag%1").arg(k)));
        child<DiagBildWidget>(page, qPrintable(QStringLiteral("imgDiag%1").arg(k)));
        child<DiagBildWidget>(page, qPrintable(QStringLiteral("imgSmiley%1").arg(k)));
    }
    EXPECT_EQ(child<QLabel>(page, "lblDiag4")->text(), QStringLiteral("Postprandiale Lage:"));
    page.show();
    EXPECT_TRUE(child<QPushButton>(page, "cmdAktualisieren")->isVisible());
    // The laboratory values window opens modally from its button.
    auto *lab = child<QPushButton>(page, "cmdLaborwerte");
    ASSERT_TRUE(lab->isVisible());
    QString opened;
    // The zero timer fires inside the modal loop that the click starts; it records the window's
    // name and closes it so that click returns.
    QTimer::singleShot(0, &page, [&opened] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        opened = w->objectName();
        w->close();
    });
    lab->click();
    EXPECT_EQ(opened, QStringLiteral("frmLaborwerte"));
    // The page starts with the dates of "3 Monate", without an analysis.
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikBis")->datum(), kToday);
    EXPECT_EQ(child<OrvDate>(page, "dtErsterAbschnitt")->datum(), kToday.addDays(-89));
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikVon")->datum(), kToday.addDays(-179));
    EXPECT_FALSE(page.hasResult());
}

TEST_F(DiagnosisPageFixture, AnalysisShowsPicturesAndTheNoticeOnce)
{
    writeDiary();
    DiagnosisPage page;
    page.show();
    auto *zeitraum = child<QComboBox>(page, "cboZeitraum");
    // setCurrentIndex alone does not emit activated, so the signal is emitted to stand for the
    // user's choice that starts the analysis.
    zeitraum->setCurrentIndex(1);
    emit zeitraum->activated(1); // the user's choice analyses
    ASSERT_TRUE(page.hasResult());
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikVon")->datum(), QDate(2024, 3, 1));
    EXPECT_EQ(child<OrvDate>(page, "dtErsterAbschnitt")->datum(), QDate(2024, 3, 8));
    // The notice, language text 198, appears once after the first analysis.
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(MessageBox::shownTexts()[0], GetLanguageText(198));
    auto *arrow = child<DiagBildWidget>(page, "imgDiag4");
    // The +70 to +60 rise is better, shown with picture index 0.
    EXPECT_EQ(arrow->kind(), DiagBild::Besser); // +70 -> +60
    EXPECT_EQ(arrow->index(), 0);
    EXPECT_EQ(arrow->toolTip(), page.ergebnis().kategorie[3].pfeilText);
    auto *smiley = child<DiagBildWidget>(page, "imgSmiley1");
    EXPECT_EQ(smiley->kind(), DiagBild::Smiley);
    // Smiley picture indices are the note minus one.
    EXPECT_EQ(smiley->index(), page.ergebnis().kategorie[0].note - 1);
    EXPECT_EQ(child<DiagBildWidget>(page, "imgSmiley4")->property("Tag").toString(),
              page.ergebnis().smiley4Tag);

    MessageBox::clearShown();
    child<QPushButton>(page, "cmdAktualisieren")->click();
    // A repeated analysis on the same page shows no notice again.
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()); // once per run

    // Clicking an arrow or pressing Space on a smiley shows its explanation.
    click(arrow);
    smiley->setFocus();
    key(smiley, Qt::Key_Space);
    ASSERT_EQ(MessageBox::shownTexts().size(), 2);
    EXPECT_EQ(MessageBox::shownTexts()[0], arrow->toolTip());
    EXPECT_EQ(MessageBox::shownTexts()[1], smiley->toolTip());

    // The postprandial smiley: the tooltip as text, the protocol as scrollable details.
    click(child<DiagBildWidget>(page, "imgSmiley4"));
    ASSERT_FALSE(MessageBox::shownTexts().isEmpty());
    EXPECT_EQ(MessageBox::shownTexts().last(), page.ergebnis().kategorie[3].smileyText);
    ASSERT_FALSE(MessageBox::shownDetails().isEmpty());
    EXPECT_EQ(MessageBox::shownDetails().last(), QStringLiteral("04.03.2024: 07:30: 120  ->  09:00: 190\n"
                                                                "09.03.2024: 07:30: 100  ->  08:30: 160"));
}

TEST_F(DiagnosisPageFixture, FreeDates)
{
    writeDiary();
    DiagnosisPage page;
    page.show();
    auto *zeitraum = child<QComboBox>(page, "cboZeitraum");
    auto *von = child<OrvDate>(page, "dtStatistikVon");
    auto *erster = child<OrvDate>(page, "dtErsterAbschnitt");
    auto *bis = child<OrvDate>(page, "dtStatistikBis");
    // A date the user types selects "Freier Zeitraum" and analyses nothing yet.
    von->setFocus();
    // Changing a date by hand switches to the free choice without analysing.
    von->setDatum(QDate(2024, 3, 9));
    emit von->Change();
    EXPECT_EQ(zeitraum->currentIndex(), 7);
    EXPECT_FALSE(page.hasResult());
    // Out of order: text 209, no analysis.
    child<QPushButton>(page, "cmdAktualisieren")->click();
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(MessageBox::shownTexts()[0],
              QStringLiteral("Bitte geben Sie 2 aufeinander folgende Zeitabschnitte ein!"));
    EXPECT_FALSE(page.hasResult());
    // In order: used as they are.
    von->setDatum(QDate(2024, 3, 1));
    erster->setDatum(QDate(2024, 3, 5));
    bis->setDatum(QDate(2024, 3, 9));
    page.analyse();
    ASSERT_TRUE(page.hasResult());
    // The first section ends the day before the second section starts; 1 to 4 March holds the
    // three readings of 4 March.
    EXPECT_EQ(page.ergebnis().perioden.end1(), QDate(2024, 3, 4));
    EXPECT_EQ(page.ergebnis().periode[0].n, 3);
    // An empty date: silently "3 Monate".
    erster->setText(QString());
    page.analyse();
    EXPECT_EQ(zeitraum->currentIndex(), 6);
    EXPECT_EQ(erster->datum(), kToday.addDays(-89));
}

TEST_F(DiagnosisPageFixture, HelpBox)
{
    DiagnosisPage page;
    child<QToolButton>(page, "cmdHilfeDiagnose")->click();
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    // The help joins texts 212 and 213 with a space, then 215, 216 and the notice text 198 with
    // blank lines.
    EXPECT_EQ(MessageBox::shownTexts()[0], GetLanguageText(212) + QStringLiteral(" ") + GetLanguageText(213) +
                                               QStringLiteral("\n\n") + GetLanguageText(215) +
                                               QStringLiteral("\n\n") + GetLanguageText(216) +
                                               QStringLiteral("\n\n") + GetLanguageText(198));
}

TEST_F(DiagnosisPageFixture, SettingsDialogOpenAndCloseChangesNothing)
{
    QFile f(data + QStringLiteral("GlykodoLab.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Limit1 is not a number and the other sections are missing, to check what the dialog shows.
    f.write("[PP]\r\nLimit1=abc\r\nLimit2=75\r\n");
    f.close();
    const QByteArray before = labFile();
    frmDiagnoseSettings dlg;
    dlg.load(data, QStringLiteral("mg/dl"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Diagnose-Einstellungen"));
    // Stored text is shown unchanged, even when it is not a number; a missing section shows the
    // default, here 6,5.
    EXPECT_EQ(dlg.box(DiagKategorie::PP, 0)->text(), QStringLiteral("abc"));
    EXPECT_EQ(dlg.box(DiagKategorie::PP, 1)->text(), QStringLiteral("75"));
    EXPECT_EQ(dlg.box(DiagKategorie::HbA1c, 0)->text(), QStringLiteral("6,5"));
    // No quality preset is selected when the dialog opens.
    EXPECT_EQ(child<QComboBox>(dlg, "cboQualitaet")->currentIndex(), -1);
    child<QPushButton>(dlg, "cmdSchliessen")->click();
    // Closing without edits leaves the lab file byte for byte unchanged.
    EXPECT_EQ(labFile(), before);
}

TEST_F(DiagnosisPageFixture, SettingsDialogPresetAndTyping)
{
    frmDiagnoseSettings dlg;
    dlg.load(data, QStringLiteral("mmol/l"));
    // In mmol/l, limits are shown converted from mg/dl.
    EXPECT_EQ(dlg.box(DiagKategorie::Stabw, 0)->text(), QStringLiteral("3,3"));
    auto *cbo = child<QComboBox>(dlg, "cboQualitaet");
    cbo->setCurrentIndex(0);
    // Emitting activated applies preset 0 to every box.
    emit cbo->activated(0);
    EXPECT_EQ(dlg.box(DiagKategorie::Frequenz, 0)->text(), QStringLiteral("4"));
    EXPECT_EQ(dlg.box(DiagKategorie::HbA1c, 2)->text(), QStringLiteral("8,5"));
    // The preset's 90 mg/dl is shown as 5 mmol/l.
    EXPECT_EQ(dlg.box(DiagKategorie::PP, 2)->text(), QStringLiteral("5")); // 90 mg/dl
    // Typing into the second frequency box copies it into the first.
    QLineEdit *mh2 = dlg.box(DiagKategorie::Frequenz, 1);
    type(mh2, QStringLiteral("5"));
    EXPECT_EQ(dlg.box(DiagKategorie::Frequenz, 0)->text(), QStringLiteral("5"));
    QLineEdit *stab3 = dlg.box(DiagKategorie::Stabw, 2);
    type(stab3, QStringLiteral("4,4"));
    dlg.schliessen();
    const Diagnosegrenzen g = LabFile(data).diagnoseGrenzen();
    // The preset's mg/dl values are stored exactly, the typed mmol/l value converted once.
    EXPECT_EQ(g.texts[2][0], QStringLiteral("50"));
    EXPECT_EQ(g.texts[2][1], QStringLiteral("60"));
    // The typed 4,4 mmol/l is stored once converted: 4,4 × 18 = 79,2, saved as 79.
    EXPECT_EQ(g.texts[2][2], QStringLiteral("79"));
    EXPECT_EQ(g.texts[3][2], QStringLiteral("90"));
    EXPECT_EQ(g.texts[0][0], QStringLiteral("5"));
    EXPECT_EQ(g.texts[0][1], QStringLiteral("5"));
    EXPECT_EQ(g.texts[1][2], QStringLiteral("8,5"));
    // Opened again in mmol/l and closed: the stored texts stay.
    const QByteArray before = labFile();
    frmDiagnoseSettings again;
    again.load(data, QStringLiteral("mmol/l"));
    again.schliessen();
    EXPECT_EQ(labFile(), before);
}

TEST(DiagnosisPictures, EighteenDistinctPicturesAtBothScales)
{
    QSet<QByteArray> seen;
    int count = 0;
    for (DiagBild kind : {DiagBild::Besser, DiagBild::Schlechter, DiagBild::Gleich, DiagBild::Smiley}) {
        // DiagBildAnzahl gives how many variants each kind has; across the four kinds they total
        // 18.
        for (int i = 0; i < DiagBildAnzahl(kind); ++i) {
            ++count;
            for (qreal ratio : {1.0, 2.0}) {
                const QImage img = DiagBildZeichnen(kind, i, 32, ratio);
                // The image is 32 × ratio device pixels wide and carries the ratio, so it paints
                // at 32 logical pixels.
                ASSERT_EQ(img.width(), int(32 * ratio));
                EXPECT_EQ(img.devicePixelRatio(), ratio);
                if (ratio == 1.0)
                    seen.insert(
                        QByteArray(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes()));
            }
        }
    }
    EXPECT_EQ(count, 18);
    EXPECT_EQ(seen.size(), 18);
}

TEST(DiagnosisPictures, ColoursAndDirections)
{
    for (int i = 0; i < 5; ++i) {
        const QImage s = DiagBildZeichnen(DiagBild::Smiley, i, 32, 2.0);
        // The cheek carries the grade's colour.
        EXPECT_EQ(s.pixelColor(13, 34).rgb(), DiagNotenFarbe(i).rgb()) << i;
    }
    // "Better" points up to the right, "worse" down to the right, "equal" straight right.
    const QImage up = DiagBildZeichnen(DiagBild::Besser, 0, 32, 1.0);
    const QImage down = DiagBildZeichnen(DiagBild::Schlechter, 0, 32, 1.0);
    const QImage same = DiagBildZeichnen(DiagBild::Gleich, 0, 32, 1.0);
    // Opaque and transparent probes in the right half tell the arrow directions apart: upper
    // right, lower right, and straight right at mid height.
    EXPECT_GT(up.pixelColor(24, 8).alpha(), 0);
    EXPECT_EQ(up.pixelColor(24, 24).alpha(), 0);
    EXPECT_GT(down.pixelColor(24, 24).alpha(), 0);
    EXPECT_EQ(down.pixelColor(24, 8).alpha(), 0);
    EXPECT_GT(same.pixelColor(28, 16).alpha(), 0);
    EXPECT_EQ(same.pixelColor(16, 4).alpha(), 0);
}

TEST_F(DiagnosisPageFixture, Screenshots)
{
    const QString out = qEnvironmentVariable("GLYKODO_SHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "set GLYKODO_SHOTS to a folder to write screenshots";
    QDir().mkpath(out);
    writeDiary();
    // Stricter limits than the defaults, so the pictures show every grade.
    QFile lab(data + QStringLiteral("GlykodoLab.dat"));
    ASSERT_TRUE(lab.open(QIODevice::WriteOnly));
    lab.write(
        "[Frequency]\r\nLimit1=5\r\nLimit2=4\r\nLimit3=3\r\n[A1C]\r\nLimit1=5,5\r\nLimit2=6\r\nLimit3=6,5\r\n"
        "[Standard Deviation]\r\nLimit1=10\r\nLimit2=15\r\nLimit3=20\r\n");
    lab.close();
    for (const char *lang : {"DE", "EN"}) {
        InitLanguage(QString::fromLatin1(lang));
        DiagnosisPage page;
        page.resize(404, 380);
        page.show();
        auto *zeitraum = child<QComboBox>(page, "cboZeitraum");
        // Only the index is set, without activated, so analyse is called explicitly.
        zeitraum->setCurrentIndex(1);
        page.analyse();
        page.grab().save(out + QStringLiteral("/diagnose_%1.png").arg(QLatin1String(lang)));
        frmDiagnoseSettings dlg;
        dlg.load(data, QStringLiteral("mg/dl"));
        dlg.show();
        dlg.grab().save(out + QStringLiteral("/diagnose_settings_%1.png").arg(QLatin1String(lang)));
    }
    // The language is reset to German so later tests see German texts.
    InitLanguage(QStringLiteral("DE"));
    // Every picture at 100 % and 200 %.
    QImage sheet(18 * 68, 110, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int x = 2;
    for (DiagBild kind : {DiagBild::Besser, DiagBild::Schlechter, DiagBild::Gleich, DiagBild::Smiley})
        for (int i = 0; i < DiagBildAnzahl(kind); ++i, x += 68) {
            p.drawImage(x, 2, DiagBildZeichnen(kind, i, 32, 1.0));
            QImage big = DiagBildZeichnen(kind, i, 32, 2.0);
            // With a ratio of 1 the 64-pixel image is drawn at full size instead of being scaled
            // down to 32.
            big.setDevicePixelRatio(1.0); // the 200 % picture pixel for pixel
            p.drawImage(x, 40, big);
        }
    p.end();
    sheet.save(out + QStringLiteral("/diagnose_pictures.png"));
}

} // namespace
