/*
 * Builds the diagnosis tab: a period choice with three date fields, four rows of trend arrow and
 * grade smiley, a meal window choice, a table comparing laboratory HbA1c with estimates, and
 * buttons. analyse gathers the choices into a DiagAuftrag and resolves them with
 * DiagnoseVorbereiten. It then runs DiagnoseAusfuehren over a DiaryMonthReader, puts the grades
 * into pictures and tooltips, and keeps the result for later clicks. A "Tag" property marks
 * changes the program makes itself: on the combo boxes through NoClick, on m_von together with
 * m_settingDates. The handlers check these marks so they do not take such changes for the user's
 * choice.
 */
#include "evaluation/DiagnosisPage.h"

#include "evaluation/DiagnosisPictures.h"
#include "evaluation/DiaryMonthReader.h"
#include "evaluation/KonsensTexte.h"
#include "evaluation/LabHbA1c.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/StatisticsProfile.h"
#include "evaluation/frmDiagnoseSettings.h"
#include "languages/mLanguageText.h"
#include "pump/frmLaborwerte.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"
#include "ui/OrvDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Shared by every page in the process. It is set after the first analysis and cleared only by
// resetTherapyNotice.
bool g_therapyNoticeShown = false;

// Each override must be matched by a restore. The destructor does this when the scope ends, on
// every way out of it.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Language text numbers of the row captions, indexed by the category's value.
constexpr int kCaption[kDiagKategorien] = {195, 159, 160, 196};
// In combo order, so a combo index is the period choice itself.
constexpr int kZeitraumText[kDiagZeitraeume] = {177, 178, 60, 61, 62, 63, 64, 194};
// In combo order, so a combo index is the ppIndex.
constexpr int kPPText[4] = {514, 516, 518, 520};

const QString kNoClick = QStringLiteral("NoClick");

// Marks a combo box while the program itself changes it.
struct NoClick {
    QComboBox *c;
    explicit NoClick(QComboBox *box) : c(box) { c->setProperty("Tag", kNoClick); }
    ~NoClick() { c->setProperty("Tag", QString()); }
};

bool isNoClick(const QComboBox *c)
{
    return c->property("Tag").toString() == kNoClick;
}

// On a refill with the same number of items (a language change) the user's choice survives. On the
// first fill the count differs, so the fallback is selected.
void fillCombo(QComboBox *c, const int *ids, int count, int fallback)
{
    const NoClick mark(c);
    const int current = c->count() == count ? c->currentIndex() : fallback;
    c->clear();
    for (int i = 0; i < count; ++i)
        c->addItem(GetLanguageText(ids[i]));
    c->setCurrentIndex(current);
}

} // namespace

DiagnosisPage::DiagnosisPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DiagnosePage"));
    buildUi();
    // Texts need the widgets that buildUi has just made.
    applyTexts();
    // The dates of the preset length, so the page says what "Aktualisieren" will compare.
    setDates(DiagPeriodenBestimmen(kDiagDreiMonate, Clock::today(), {}, {}, {}));
    // A language change refills the captions and both combos, keeping their choices.
    connect(&LanguageNotifier::instance(), &LanguageNotifier::LanguageChanged, this,
            &DiagnosisPage::applyTexts);
}

void DiagnosisPage::resetTherapyNotice()
{
    g_therapyNoticeShown = false;
}

void DiagnosisPage::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("picDiagnose"));
    outer->addWidget(frame);
    auto *top = new QVBoxLayout(frame);
    top->setContentsMargins(4, 4, 4, 4);

    m_lblEntwicklung = new QLabel(frame);
    m_lblEntwicklung->setObjectName(QStringLiteral("lblEntwicklung"));
    QFont heading = m_lblEntwicklung->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    m_lblEntwicklung->setFont(heading);
    top->addWidget(m_lblEntwicklung);

    // The periods.
    auto *periods = new QGridLayout;
    periods->setHorizontalSpacing(6);
    m_lblVergleich = new QLabel(frame);
    m_lblVergleich->setObjectName(QStringLiteral("lblVergleich"));
    m_cboZeitraum = new QComboBox(frame);
    m_cboZeitraum->setObjectName(QStringLiteral("cboZeitraum"));
    m_lblVergleich->setBuddy(m_cboZeitraum);
    periods->addWidget(m_lblVergleich, 0, 0, 1, 4);
    periods->addWidget(m_cboZeitraum, 1, 0, 1, 4);
    m_lblZeitraum1 = new QLabel(frame);
    m_lblZeitraum1->setObjectName(QStringLiteral("lblZeitraum1"));
    m_lblZeitraum2 = new QLabel(frame);
    m_lblZeitraum2->setObjectName(QStringLiteral("lblZeitraum2"));
    m_von = new OrvDate(frame);
    m_von->setObjectName(QStringLiteral("dtStatistikVon"));
    m_erster = new OrvDate(frame);
    m_erster->setObjectName(QStringLiteral("dtErsterAbschnitt"));
    m_bis = new OrvDate(frame);
    m_bis->setObjectName(QStringLiteral("dtStatistikBis"));
    periods->addWidget(m_lblZeitraum1, 2, 0);
    periods->addWidget(m_von, 2, 1);
    periods->addWidget(m_lblZeitraum2, 3, 0);
    periods->addWidget(m_erster, 3, 1);
    auto *dash = new QLabel(QStringLiteral("\u2013"), frame);
    periods->addWidget(dash, 3, 2);
    periods->addWidget(m_bis, 3, 3);
    periods->setColumnStretch(4, 1);
    top->addLayout(periods);
    // Every date field reports its changes, including those made by setDates, which onDateChanged
    // filters out.
    for (OrvDate *d : {m_von, m_erster, m_bis})
        connect(d, &OrvDate::Change, this, &DiagnosisPage::onDateChanged);
    // activated is connected, not currentIndexChanged, so only picking an item in the box is
    // handled here.
    connect(m_cboZeitraum, &QComboBox::activated, this, &DiagnosisPage::onZeitraumActivated);

    auto *line = new QFrame(frame);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    top->addWidget(line);

    // The four categories: caption, trend arrow, grade smiley.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    m_lblTrend = new QLabel(frame);
    m_lblTrend->setObjectName(QStringLiteral("lblTrend"));
    m_lblBewertung = new QLabel(frame);
    m_lblBewertung->setObjectName(QStringLiteral("lblBewertung"));
    grid->addWidget(m_lblTrend, 0, 1, Qt::AlignHCenter);
    grid->addWidget(m_lblBewertung, 0, 2, Qt::AlignHCenter);
    for (int k = 0; k < kDiagKategorien; ++k) {
        const QString n = QString::number(k + 1);
        m_lblDiag[k] = new QLabel(frame);
        m_lblDiag[k]->setObjectName(QStringLiteral("lblDiag") + n);
        m_imgDiag[k] = new DiagBildWidget(frame);
        m_imgDiag[k]->setObjectName(QStringLiteral("imgDiag") + n);
        m_imgSmiley[k] = new DiagBildWidget(frame);
        m_imgSmiley[k]->setObjectName(QStringLiteral("imgSmiley") + n);
        grid->addWidget(m_lblDiag[k], k + 1, 0);
        grid->addWidget(m_imgDiag[k], k + 1, 1, Qt::AlignHCenter);
        grid->addWidget(m_imgSmiley[k], k + 1, 2, Qt::AlignHCenter);
        // Both pictures of a row lead to showPicture with the row's index. Only the flag tells an
        // arrow from a smiley.
        connect(m_imgDiag[k], &DiagBildWidget::clicked, this, [this, k] { showPicture(k, false); });
        connect(m_imgSmiley[k], &DiagBildWidget::clicked, this, [this, k] { showPicture(k, true); });
    }
    // The meal window belongs to the postprandial row.
    m_cboPP = new QComboBox(frame);
    m_cboPP->setObjectName(QStringLiteral("cboPP"));
    grid->addWidget(m_cboPP, kDiagKategorien + 1, 0);
    connect(m_cboPP, &QComboBox::activated, this, &DiagnosisPage::onPPActivated);
    grid->setColumnStretch(3, 1);
    top->addLayout(grid);

    m_fraLabor = new QGroupBox(frame);
    m_fraLabor->setObjectName(QStringLiteral("fraLaborHbA1c"));
    auto *labLayout = new QVBoxLayout(m_fraLabor);
    m_tblLabor = new QTableWidget(0, 5, m_fraLabor);
    m_tblLabor->setObjectName(QStringLiteral("tblLaborHbA1c"));
    m_tblLabor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblLabor->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tblLabor->verticalHeader()->hide();
    m_tblLabor->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tblLabor->horizontalHeader()->setStretchLastSection(true);
    m_tblLabor->setMinimumHeight(90);
    m_lblKeinLabor = new QLabel(m_fraLabor);
    m_lblKeinLabor->setObjectName(QStringLiteral("lblKeinLaborHbA1c"));
    labLayout->addWidget(m_tblLabor);
    labLayout->addWidget(m_lblKeinLabor);
    top->addWidget(m_fraLabor, 1);

    auto *buttons = new QHBoxLayout;
    m_cmdAktualisieren = new QPushButton(frame);
    m_cmdAktualisieren->setObjectName(QStringLiteral("cmdAktualisieren"));
    m_cmdEinstellungen = new QPushButton(frame);
    m_cmdEinstellungen->setObjectName(QStringLiteral("cmdEinstellungen"));
    m_cmdLaborwerte = new QPushButton(frame);
    m_cmdLaborwerte->setObjectName(QStringLiteral("cmdLaborwerte"));
    m_cmdHilfe = new QToolButton(frame);
    m_cmdHilfe->setObjectName(QStringLiteral("cmdHilfeDiagnose"));
    m_cmdHilfe->setText(QStringLiteral("?"));
    buttons->addWidget(m_cmdAktualisieren);
    buttons->addWidget(m_cmdEinstellungen);
    buttons->addWidget(m_cmdLaborwerte);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdHilfe);
    top->addLayout(buttons);
    connect(m_cmdAktualisieren, &QPushButton::clicked, this, &DiagnosisPage::analyse);
    connect(m_cmdEinstellungen, &QPushButton::clicked, this, &DiagnosisPage::settings);
    // The table is refilled after the dialog closes, so laboratory values entered there show up at
    // once.
    connect(m_cmdLaborwerte, &QPushButton::clicked, this, [this] {
        frmLaborwerte dlg(Paths::DataDirectory(), this);
        dlg.exec();
        fillLabComparison();
    });
    connect(m_cmdHilfe, &QToolButton::clicked, this, &DiagnosisPage::help);
}

void DiagnosisPage::applyTexts()
{
    m_lblEntwicklung->setText(GetLanguageText(197));
    m_lblVergleich->setText(GetLanguageText(204));
    m_lblZeitraum1->setText(GetLanguageText(211, QStringLiteral("1")));
    m_lblZeitraum2->setText(GetLanguageText(211, QStringLiteral("2")));
    m_lblTrend->setText(GetLanguageText(210));
    m_lblBewertung->setText(GetLanguageText(226));
    for (int k = 0; k < kDiagKategorien; ++k)
        m_lblDiag[k]->setText(GetLanguageText(kCaption[k]));
    m_cmdAktualisieren->setText(GetLanguageText(205));
    m_cmdEinstellungen->setText(GetLanguageText(199));
    m_cmdLaborwerte->setText(GetLanguageText(200));
    m_cmdHilfe->setToolTip(GetLanguageText(212));
    fillCombo(m_cboZeitraum, kZeitraumText, kDiagZeitraeume, kDiagDreiMonate);
    fillCombo(m_cboPP, kPPText, 4, kDiagPPAlleWerte);
    m_fraLabor->setTitle(GetLanguageText(KonsensText::LaborVergleich));
    m_tblLabor->setHorizontalHeaderLabels(
        {GetLanguageText(KonsensText::Datum), GetLanguageText(KonsensText::LaborWert),
         GetLanguageText(KonsensText::Geschaetzt90), GetLanguageText(KonsensText::Gmi90),
         GetLanguageText(KonsensText::Differenz)});
    m_lblKeinLabor->setText(GetLanguageText(KonsensText::KeinLaborHbA1c));
}

void DiagnosisPage::fillLabComparison()
{
    const QString dir = Paths::DataDirectory();
    QVector<HbA1cVergleich> rows;
    {
        const WaitCursor wait;
        // Reads the profile and diary for the comparison under the wait cursor; the table is
        // filled after the cursor is restored.
        rows = HbA1cVergleichen(StatProfilLesen(dir), dir);
    }
    m_tblLabor->setRowCount(0);
    m_tblLabor->setVisible(!rows.isEmpty());
    m_lblKeinLabor->setVisible(rows.isEmpty());
    // Only positive values get a "+". A zero shows no sign, and negatives keep their own.
    auto signedTenth = [](double v) { return (v > 0 ? QStringLiteral("+") : QString()) + StatZahl(v, 1); };
    auto cell = [](const QString &text, bool right) {
        auto *item = new QTableWidgetItem(text);
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    // Newest first: the latest result is the one the patient asks about.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const HbA1cVergleich &v = *it;
        const int row = m_tblLabor->rowCount();
        m_tblLabor->insertRow(row);
        m_tblLabor->setItem(row, 0, cell(ShortDateText(v.labor.date), false));
        QString lab = v.labor.value + QLatin1Char(' ') + v.labor.unit;
        // A laboratory value in another unit that also has a percent figure shows that figure in
        // parentheses.
        if (v.labor.percent && v.labor.unit.trimmed() != QLatin1String("%"))
            lab += QStringLiteral(" (") + StatZahl(*v.labor.percent, 1) + QStringLiteral(" %)");
        m_tblLabor->setItem(row, 1, cell(lab, true));
        const QString none = QStringLiteral("-");
        m_tblLabor->setItem(row, 2,
                            cell(v.estimate ? StatZahl(*v.estimate, 1) + QStringLiteral(" %") : none, true));
        m_tblLabor->setItem(row, 3, cell(v.gmi ? StatZahl(*v.gmi, 1) + QStringLiteral(" %") : none, true));
        QString diff;
        // Without a percent figure there is nothing to subtract, so the cell names the other unit.
        // Otherwise it shows the estimate's difference, followed by the GMI difference when there
        // is one.
        if (!v.labor.percent)
            diff = GetLanguageText(KonsensText::AndereEinheit, v.labor.unit);
        else if (v.diffEstimate)
            diff = signedTenth(*v.diffEstimate) +
                   (v.diffGmi ? QStringLiteral(" / GMI ") + signedTenth(*v.diffGmi) : QString());
        else
            diff = none;
        m_tblLabor->setItem(row, 4, cell(diff, false));
    }
}

// Both marks are set while the three fields change, and either one makes onDateChanged ignore the
// Change signals this causes.
void DiagnosisPage::setDates(const DiagPerioden &p)
{
    m_settingDates = true;
    m_von->setProperty("Tag", QStringLiteral("NoChange"));
    m_von->setDatum(p.start1);
    m_erster->setDatum(p.start2);
    m_bis->setDatum(p.end);
    m_von->setProperty("Tag", QString());
    m_settingDates = false;
}

void DiagnosisPage::onDateChanged()
{
    // Changes made by setDates return here, so only the user's typing switches the period choice.
    if (m_settingDates || !m_von->property("Tag").toString().isEmpty())
        return;
    // A date typed by the user means free dates; the analysis waits for "Aktualisieren".
    const NoClick mark(m_cboZeitraum);
    m_cboZeitraum->setCurrentIndex(kDiagFreierZeitraum);
}

void DiagnosisPage::onZeitraumActivated(int index)
{
    // Picking free dates does not start an analysis, since the dates still have to be entered. Any
    // other choice analyses at once.
    if (isNoClick(m_cboZeitraum) || index == kDiagFreierZeitraum)
        return;
    analyse();
}

void DiagnosisPage::onPPActivated()
{
    if (isNoClick(m_cboPP))
        return;
    analyse();
}

QCheckBox *DiagnosisPage::statisticsHbA1c() const
{
    // The statistics page's "HbA1c interpolieren" counts here too.
    QWidget *root = window();
    // Looked up by object name in the top-level window. It is null when the page is its own window
    // or no such box exists, and then m_interpolate is used.
    return root && root != this ? root->findChild<QCheckBox *>(QStringLiteral("chkHbA1c")) : nullptr;
}

void DiagnosisPage::analyse()
{
    const QString dir = Paths::DataDirectory();
    const StatProfil profil = StatProfilLesen(dir);
    QCheckBox *chk = statisticsHbA1c();
    const bool interpolate = chk ? chk->isChecked() : m_interpolate;
    // Both the checkbox and the page's own flag are cleared, so the next analysis starts without
    // interpolation. This request still passes the user's choice on to DiagnoseVorbereiten.
    if (interpolate && profil.bolusActionHours <= 0) {
        // Without a bolus insulin with an action time there is nothing to interpolate with.
        if (chk)
            chk->setChecked(false);
        m_interpolate = false;
    }

    // With nothing selected, three months is chosen, so a.zeitraum is always a valid choice.
    if (m_cboZeitraum->currentIndex() < 0) {
        const NoClick mark(m_cboZeitraum);
        m_cboZeitraum->setCurrentIndex(kDiagDreiMonate);
    }
    DiagAuftrag a;
    a.zeitraum = m_cboZeitraum->currentIndex();
    a.start1 = m_von->datum();
    a.start2 = m_erster->datum();
    a.end = m_bis->datum();
    a.ppIndex = m_cboPP->currentIndex() < 0 ? kDiagPPAlleWerte : m_cboPP->currentIndex();
    a.interpolate = interpolate;
    const DiagVorbereitung v = DiagnoseVorbereiten(profil, a, Clock::today(), dir);
    // A nonzero text number stops here with a message, and the pictures and m_result of the last
    // analysis stay.
    if (v.fehlerText) {
        MessageBox::information(this, GetLanguageText(v.fehlerText));
        return;
    }
    // The resolved choice can differ from the request, for example when free dates that are not
    // valid fall back to three months. The combo follows it without starting another analysis.
    if (v.eingabe.perioden.zeitraum != a.zeitraum) {
        const NoClick mark(m_cboZeitraum);
        m_cboZeitraum->setCurrentIndex(v.eingabe.perioden.zeitraum);
    }
    // The fields show the resolved periods, so for a fixed choice they end today.
    setDates(v.eingabe.perioden);

    {
        const WaitCursor wait;
        DiaryMonthReader reader(dir);
        m_result = DiagnoseAusfuehren(v.eingabe, reader);
        m_hasResult = true;
    }
    for (int k = 0; k < kDiagKategorien; ++k) {
        const DiagKategorieErgebnis &c = m_result.kategorie[k];
        switch (c.pfeil) {
        case DiagPfeil::Besser:
            // Pictures are picked by index: the grade 1..4 becomes 0..3.
            m_imgDiag[k]->setBild(DiagBild::Besser, c.stufe - 1);
            break;
        case DiagPfeil::Schlechter:
            m_imgDiag[k]->setBild(DiagBild::Schlechter, c.stufe - 1);
            break;
        case DiagPfeil::Gleich:
            m_imgDiag[k]->setBild(DiagBild::Gleich, c.stufe - 1);
            break;
        case DiagPfeil::Keiner:
            // Not enough data has no trend, so it shows the "equal" picture at index 4.
            m_imgDiag[k]->setBild(DiagBild::Gleich, 4);
            break;
        }
        m_imgDiag[k]->setToolTip(c.pfeilText);
        // The grade 5 for not enough data becomes picture 4.
        m_imgSmiley[k]->setBild(DiagBild::Smiley, c.note - 1);
        m_imgSmiley[k]->setToolTip(c.smileyText);
    }
    // Building this text joins the tooltip with the full protocol. showPicture takes a non-empty
    // text as the sign that a postprandial result exists.
    m_imgSmiley[3]->setProperty("Tag", m_result.smiley4Tag.toString());

    fillLabComparison();
    // The warning appears after the first analysis only, until resetTherapyNotice clears the flag.
    if (!g_therapyNoticeShown) {
        g_therapyNoticeShown = true;
        MessageBox::warning(this, GetLanguageText(198));
    }
}

void DiagnosisPage::showPicture(int k, bool smiley)
{
    DiagBildWidget *w = smiley ? m_imgSmiley[k] : m_imgDiag[k];
    // Arrows and the first three smileys just repeat their tooltip, and only when one has been set
    // by an analysis.
    if (!smiley || k < 3) {
        if (!w->toolTip().isEmpty())
            MessageBox::information(this, w->toolTip());
        return;
    }
    if (w->property("Tag").toString().isEmpty())
        return;
    // An analysis without evaluated meal pairs has no protocol to add, so the tooltip alone is
    // shown.
    if (m_result.ppProtokoll.isEmpty()) {
        MessageBox::information(this, w->toolTip());
        return;
    }
    // The meal pairs can run to hundreds of lines: they go into the box's scrollable details.
    MessageBox::informationWithDetails(this, w->toolTip(), m_result.ppProtokoll.join(QLatin1Char('\n')));
}

void DiagnosisPage::help()
{
    // The help text joins its parts in a fixed order, with a blank line between paragraphs.
    MessageBox::information(this, GetLanguageText(212) + QLatin1Char(' ') + GetLanguageText(213) +
                                      QStringLiteral("\n\n") + GetLanguageText(215) + QStringLiteral("\n\n") +
                                      GetLanguageText(216) + QStringLiteral("\n\n") + GetLanguageText(198));
}

void DiagnosisPage::settings()
{
    const QString dir = Paths::DataDirectory();
    frmDiagnoseSettings dlg(this);
    // The dialog gets the data directory and the profile's unit, so limits are shown in that unit.
    // The page does not analyse again when it closes.
    dlg.ShowDialog(dir, StatProfilLesen(dir).unit);
}
