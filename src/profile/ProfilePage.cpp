/*
 * Shows and edits the current patient's profile. The widgets are built once, filled from
 * ProfileData by fProfilLesen and written back by fProfilSpeichern, and m_data holds the data last
 * read or saved. m_dirty marks unsaved edits. m_reading, m_ignoreTypeClick, m_dontLoadPatient and
 * QSignalBlockers keep changes made in code from counting as edits or from loading a patient.
 * Tablets join the basal and bolus lists with a leading blank, which insulinsOf uses to strip them
 * before saving. Changing the diabetes type, opening the list editor or switching patient saves
 * first, and signals tell the owner when a profile is read or saved and when the patient changes.
 */
#include "profile/ProfilePage.h"

#include "languages/mLanguageText.h"
#include "profile/frmCalculator.h"
#include "profile/frmInsulin.h"
#include "profile/frmMesszeiten.h"
#include "profile/frmNeuerPatient.h"
#include "pump/frmPumpe.h"
#include "store/Patients.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{
const QString kTitle = QStringLiteral("Glykodo");
const QString kMgdl = QStringLiteral("mg/dl");
const QString kMmol = QStringLiteral("mmol/l");

template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Sorted alphabetically without case; a leading blank (tablets) sorts first, as before.
void fillSorted(QComboBox *box, QVector<InsulinEntry> entries, bool emptyEntry)
{
    // Sorting ignores case, and the leading blank of tablets sorts before letters, so tablets come
    // first in each list.
    std::sort(entries.begin(), entries.end(), [](const InsulinEntry &a, const InsulinEntry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // Signals are blocked so the refill does not fire currentIndexChanged, which would mark the
    // page dirty or update the duration label halfway through.
    const QSignalBlocker block(box);
    box->clear();
    // The empty first entry gives the second basal and bolus lists a "none" choice; its data is 0.
    if (emptyEntry)
        box->addItem(QString(), 0);
    for (const InsulinEntry &e : entries)
        box->addItem(e.name, e.duration);
}

void selectText(QComboBox *box, const QString &text)
{
    const QSignalBlocker block(box);
    // An empty saved text selects the blank first entry where there is one, else no entry (-1). A
    // name that is no longer in the list also gives -1 through findText.
    box->setCurrentIndex(text.isEmpty() ? (box->count() && box->itemText(0).isEmpty() ? 0 : -1)
                                        : box->findText(text));
}

// Entries of a selection list that are insulins (tablets carry a leading blank).
QVector<InsulinEntry> insulinsOf(const QComboBox *box)
{
    QVector<InsulinEntry> v;
    for (int i = 0; i < box->count(); ++i) {
        const QString t = box->itemText(i);
        // This relies on fillInsulinCombos prefixing tablets with a blank, and it also drops the
        // empty entry.
        if (!t.isEmpty() && !t.startsWith(QLatin1Char(' ')))
            v.append({t, box->itemData(i).toInt()});
    }
    return v;
}

bool germanLanguage()
{
    const QString code = Settings().language.toUpper();
    // German means "DE", or any code starting with D followed by a digit, e.g. "D1"; the code is
    // upper-cased first.
    return code == QLatin1String("DE") ||
           (code.size() >= 2 && code[0] == QLatin1Char('D') && code[1].isDigit());
}
} // namespace

ProfilePage::ProfilePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picProfil"));
    // build must come first, because setTexts writes into the widgets that build creates.
    build();
    setTexts();
}

QString ProfilePage::profilePath() const
{
    return ProfilePathOf(Paths::DataDirectory());
}

void ProfilePage::build()
{
    auto *outer = new QVBoxLayout(this);

    // Diabetes type and patient.
    auto *top = new QHBoxLayout;
    auto *typeBox = new QGroupBox(this);
    auto *tl = new QHBoxLayout(typeBox);
    optTyp1 = named(new QRadioButton(typeBox), "optTyp1");
    optTyp2 = named(new QRadioButton(typeBox), "optTyp2");
    tl->addWidget(optTyp1);
    tl->addWidget(optTyp2);
    top->addWidget(typeBox);
    auto *patientBox = new QGroupBox(this);
    auto *pl = new QHBoxLayout(patientBox);
    lblName = named(new QLabel(patientBox), "lblName");
    txtName = named(new QLineEdit(patientBox), "txtName");
    txtName->setMaxLength(100);
    lblName->setBuddy(txtName);
    cboPatient = named(new QComboBox(patientBox), "cboPatient");
    cboPatient->setMinimumWidth(180);
    cmdPatientAdd = named(new QPushButton(QStringLiteral("+"), patientBox), "cmdPatientAdd");
    cmdPatientDel = named(new QPushButton(QStringLiteral("−"), patientBox), "cmdPatientDel");
    // The '&' mnemonic marker of the language text is removed for use as a tooltip.
    cmdPatientAdd->setToolTip(GetLanguageText(127).remove(QLatin1Char('&')));
    cmdPatientDel->setToolTip(GetLanguageText(129).remove(QLatin1Char('&')));
    for (QPushButton *b : {cmdPatientAdd, cmdPatientDel})
        b->setFixedWidth(32);
    pl->addWidget(lblName);
    pl->addWidget(txtName, 1);
    pl->addWidget(cboPatient, 1);
    pl->addWidget(cmdPatientAdd);
    pl->addWidget(cmdPatientDel);
    top->addWidget(patientBox, 1);
    outer->addLayout(top);

    // Insulins in use.
    auto *insBox = new QGroupBox(this);
    auto *il = new QGridLayout(insBox);
    lblBasisInsulinArt = named(new QLabel(insBox), "lblBasisInsulinArt");
    lblBolusinsulinArt = named(new QLabel(insBox), "lblBolusinsulinArt");
    cboBasis = named(new QComboBox(insBox), "cboBasis");
    cboBasis2 = named(new QComboBox(insBox), "cboBasis2");
    cboBolus = named(new QComboBox(insBox), "cboBolus");
    cboBolus2 = named(new QComboBox(insBox), "cboBolus2");
    lblBasisInsulinArt->setBuddy(cboBasis);
    lblBolusinsulinArt->setBuddy(cboBolus);
    lblWirkdauer = named(new QLabel(insBox), "lblWirkdauer");
    cmdEditierenInsulin =
        named(new QPushButton(GetLanguageText(148) + QStringLiteral("…"), insBox), "cmdEditierenInsulin");
    cmdEditierenTabletten =
        named(new QPushButton(GetLanguageText(133) + QStringLiteral("…"), insBox), "cmdEditierenTabletten");
    cmdEditierenPumpe =
        named(new QPushButton(GetLanguageText(154) + QStringLiteral("…"), insBox), "cmdEditierenPumpe");
    cmdHilfeInsulin = named(new QPushButton(QStringLiteral("?"), insBox), "cmdHilfeInsulin");
    cmdHilfeInsulin->setFixedWidth(28);
    il->addWidget(lblBasisInsulinArt, 0, 0);
    il->addWidget(cboBasis, 0, 1);
    il->addWidget(cboBasis2, 0, 2);
    il->addWidget(lblBolusinsulinArt, 1, 0);
    il->addWidget(cboBolus, 1, 1);
    il->addWidget(cboBolus2, 1, 2);
    il->addWidget(lblWirkdauer, 2, 1, 1, 2);
    auto *insButtons = new QHBoxLayout;
    insButtons->addWidget(cmdEditierenInsulin);
    insButtons->addWidget(cmdEditierenTabletten);
    insButtons->addWidget(cmdEditierenPumpe);
    insButtons->addWidget(cmdHilfeInsulin);
    il->addLayout(insButtons, 0, 3, 2, 1);
    il->setColumnStretch(1, 1);
    il->setColumnStretch(2, 1);
    outer->addWidget(insBox);

    // Target range and unit.
    auto *targetBox = new QGroupBox(this);
    auto *gl = new QHBoxLayout(targetBox);
    lblZielbereich = named(new QLabel(targetBox), "lblZielbereich");
    txtZielbereichMin = named(new QLineEdit(targetBox), "txtZielbereichMin");
    lblZielbereichBis = named(new QLabel(targetBox), "lblZielbereichBis");
    txtZielbereichMax = named(new QLineEdit(targetBox), "txtZielbereichMax");
    lblZielbereich->setBuddy(txtZielbereichMin);
    cboEinheit = named(new QComboBox(targetBox), "cboEinheit");
    cboEinheit->addItems({kMgdl, kMmol});
    cmdCalculator = named(new QPushButton(QStringLiteral("="), targetBox), "cmdCalculator");
    cmdCalculator->setFixedWidth(32);
    cmdUhrzeiten =
        named(new QPushButton(GetLanguageText(50) + QStringLiteral("…"), targetBox), "cmdUhrzeiten");
    gl->addWidget(lblZielbereich);
    gl->addWidget(txtZielbereichMin);
    gl->addWidget(lblZielbereichBis);
    gl->addWidget(txtZielbereichMax);
    gl->addWidget(cboEinheit);
    gl->addWidget(cmdCalculator);
    gl->addStretch(1);
    gl->addWidget(cmdUhrzeiten);
    outer->addWidget(targetBox);

    // Factors and correction rules for morning, midday, evening.
    auto *factorBox = new QGroupBox(this);
    auto *fl = new QGridLayout(factorBox);
    lblMorgens = named(new QLabel(factorBox), "lblMorgens");
    lblMittags = named(new QLabel(factorBox), "lblMittags");
    lblAbends = named(new QLabel(factorBox), "lblAbends");
    lblBEFaktoren = named(new QLabel(factorBox), "lblBEFaktoren");
    lblKorrektur = named(new QLabel(factorBox), "lblKorrektur");
    fl->addWidget(lblMorgens, 0, 1);
    fl->addWidget(lblMittags, 0, 3);
    fl->addWidget(lblAbends, 0, 5);
    fl->addWidget(lblBEFaktoren, 1, 0);
    fl->addWidget(lblKorrektur, 2, 0);
    static const char *const beNames[3] = {"txtBEFaktorMorgens", "txtBEFaktorMittags", "txtBEFaktorAbends"};
    static const char *const korrNames[3] = {"txtKorrekturRegelMorgens", "txtKorrekturRegelMittags",
                                             "txtKorrekturRegelAbends"};
    static const char *const korrLabels[3] = {"lblKorrekturRegelMorgens", "lblKorrekturRegelMittags",
                                              "lblKorrekturRegelAbends"};
    for (int i = 0; i < 3; ++i) {
        txtBE[i] = named(new QLineEdit(factorBox), beNames[i]);
        txtKorrektur[i] = named(new QLineEdit(factorBox), korrNames[i]);
        lblKorrekturRegel[i] = named(new QLabel(factorBox), korrLabels[i]);
        fl->addWidget(txtBE[i], 1, 1 + 2 * i);
        fl->addWidget(txtKorrektur[i], 2, 1 + 2 * i);
        fl->addWidget(lblKorrekturRegel[i], 2, 2 + 2 * i);
    }
    lblBEFaktoren->setBuddy(txtBE[0]);
    lblKorrektur->setBuddy(txtKorrektur[0]);
    cmdHilfeFaktoren = named(new QPushButton(QStringLiteral("?"), factorBox), "cmdHilfeFaktoren");
    cmdHilfeFaktoren->setFixedWidth(28);
    fl->addWidget(cmdHilfeFaktoren, 1, 7);
    fl->setColumnStretch(6, 1);
    outer->addWidget(factorBox);

    // Weight and chart limits.
    auto *limitBox = new QGroupBox(this);
    auto *ll = new QHBoxLayout(limitBox);
    lblGewicht = named(new QLabel(limitBox), "lblGewicht");
    txtGewicht = named(new QLineEdit(limitBox), "txtGewicht");
    lblGewicht->setBuddy(txtGewicht);
    txtGrafikMin = named(new QLineEdit(limitBox), "txtGrafikMin");
    txtGrafikMax = named(new QLineEdit(limitBox), "txtGrafikMax");
    txtHbA1c = named(new QLineEdit(limitBox), "txtHbA1cGrenze");
    txtInsulinKG = named(new QLineEdit(limitBox), "txtInsulinKG");
    ll->addWidget(lblGewicht);
    ll->addWidget(txtGewicht);
    ll->addWidget(new QLabel(QStringLiteral("kg"), limitBox));
    ll->addSpacing(24);
    auto *chartLabel = named(new QLabel(limitBox), "lblGrafiken");
    ll->addWidget(chartLabel);
    ll->addWidget(txtGrafikMin);
    ll->addWidget(new QLabel(QStringLiteral("–"), limitBox));
    ll->addWidget(txtGrafikMax);
    ll->addSpacing(12);
    auto *hbLabel = named(new QLabel(limitBox), "lblHbA1cGrenze");
    ll->addWidget(hbLabel);
    ll->addWidget(txtHbA1c);
    ll->addWidget(new QLabel(QStringLiteral("%"), limitBox));
    ll->addSpacing(12);
    ll->addWidget(new QLabel(QStringLiteral("Insulin/KG"), limitBox));
    ll->addWidget(txtInsulinKG);
    ll->addStretch(1);
    chartLabel->setText(GetLanguageText(139));
    hbLabel->setText(GetLanguageText(90));
    outer->addWidget(limitBox);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    cmdProfilSpeichern = named(new QPushButton(this), "cmdProfilSpeichern");
    bottom->addWidget(cmdProfilSpeichern);
    outer->addLayout(bottom);
    outer->addStretch(1);

    // Numbers only where numbers belong; both decimal separators are accepted by the readers.
    auto *numeric = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}([.,][0-9]{0,2})?")), this);
    for (QLineEdit *e :
         {txtZielbereichMin, txtZielbereichMax, txtBE[0], txtBE[1], txtBE[2], txtKorrektur[0],
          txtKorrektur[1], txtKorrektur[2], txtGewicht, txtGrafikMin, txtGrafikMax, txtHbA1c, txtInsulinKG}) {
        e->setValidator(numeric);
        e->setMaximumWidth(70);
        e->setAlignment(Qt::AlignRight);
        // textEdited fires only for typing, so the setText calls in fProfilLesen leave the page
        // clean.
        connect(e, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
    }
    connect(txtName, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
    for (QComboBox *b : {cboBasis, cboBasis2, cboBolus, cboBolus2})
        connect(b, &QComboBox::currentIndexChanged, this, [this] {
            // currentIndexChanged fires for changes made in code too, so m_reading filters out the
            // refills during fProfilLesen.
            if (!m_reading)
                m_dirty = true;
        });
    // cboBolus updates the duration label on every index change. cboBolus2 updates it only when
    // the user activates an entry.
    connect(cboBolus, &QComboBox::currentIndexChanged, this, &ProfilePage::showDuration);
    connect(cboBolus2, &QComboBox::activated, this, [this] {
        const int d = cboBolus2->currentData().toInt();
        // Same rule as showDuration: the blank entry clears the label, a duration above 0 shows
        // text 42 with the number, and anything else shows text 51.
        lblWirkdauer->setText(cboBolus2->currentText().isEmpty() ? QString()
                              : d > 0                            ? GetLanguageText(42, QString::number(d))
                                                                 : GetLanguageText(51));
    });
    connect(cboEinheit, &QComboBox::currentIndexChanged, this, &ProfilePage::unitChanged);
    // Only the button that becomes checked calls typeClicked, so one switch makes one call, not
    // two.
    connect(optTyp1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            typeClicked(true);
    });
    connect(optTyp2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            typeClicked(false);
    });
    connect(cmdProfilSpeichern, &QPushButton::clicked, this, [this] { fProfilSpeichern(); });
    connect(cmdEditierenInsulin, &QPushButton::clicked, this,
            [this] { openInsulinEditor(InsulinListModel::Basal); });
    connect(cmdEditierenTabletten, &QPushButton::clicked, this,
            [this] { openInsulinEditor(InsulinListModel::Tablets); });
    connect(cmdEditierenPumpe, &QPushButton::clicked, this, &ProfilePage::openPumpDialog);
    connect(cmdUhrzeiten, &QPushButton::clicked, this, &ProfilePage::openMeasurementTimes);
    connect(cmdCalculator, &QPushButton::clicked, this, &ProfilePage::openCalculator);
    connect(cmdHilfeFaktoren, &QPushButton::clicked, this, &ProfilePage::helpFactors);
    connect(cmdHilfeInsulin, &QPushButton::clicked, this, &ProfilePage::helpInsulins);
    connect(cboPatient, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The flag keeps list refills from loading a patient, and index -1 (an emptied list) is
        // ignored.
        if (!m_dontLoadPatient && i >= 0)
            selectPatient(cboPatient->itemText(i));
    });
    connect(cmdPatientAdd, &QPushButton::clicked, this, &ProfilePage::addPatient);
    connect(cmdPatientDel, &QPushButton::clicked, this, &ProfilePage::deletePatient);

    // The multi-patient setting is read once here; the name field and the patient selector are
    // never shown together.
    const bool multi = Settings().multiPatient;
    lblName->setVisible(!multi);
    txtName->setVisible(!multi);
    cboPatient->setVisible(multi);
    cmdPatientAdd->setVisible(multi);
    cmdPatientDel->setVisible(multi);
}

void ProfilePage::setTexts()
{
    lblZielbereich->setText(GetLanguageText(31));
    lblZielbereichBis->setText(GetLanguageText(32));
    lblBEFaktoren->setText(GetLanguageText(35));
    lblMorgens->setText(GetLanguageText(36));
    lblMittags->setText(GetLanguageText(37));
    lblAbends->setText(GetLanguageText(38));
    lblKorrektur->setText(GetLanguageText(39));
    cmdProfilSpeichern->setText(GetLanguageText(41));
    lblName->setText(GetLanguageText(510));
    lblGewicht->setText(GetLanguageText(111));
    optTyp1->setText(GetLanguageText(134));
    optTyp2->setText(GetLanguageText(135));
    cmdEditierenInsulin->setToolTip(GetLanguageText(132));
    cmdEditierenTabletten->setToolTip(GetLanguageText(133));
    cmdEditierenPumpe->setToolTip(GetLanguageText(566));
    cmdUhrzeiten->setToolTip(GetLanguageText(228));
    cmdCalculator->setToolTip(GetLanguageText(231));
    setCorrectionCaptions();
}

void ProfilePage::setCorrectionCaptions()
{
    // German texts get a blank as the argument, other languages the current unit, e.g. "mmol/l".
    const QString arg = germanLanguage() ? QStringLiteral(" ") : cboEinheit->currentText();
    for (QLabel *l : lblKorrekturRegel)
        l->setText(GetLanguageText(40, arg));
}

void ProfilePage::fProfilLesen()
{
    // m_reading keeps the combo refills below from marking the page dirty.
    m_reading = true;
    m_data = ReadProfile(profilePath(), true);
    {
        // m_ignoreTypeClick stops setChecked from reaching typeClicked, which would save and read
        // the profile again from inside this read.
        m_ignoreTypeClick = true;
        (m_data.type1 ? optTyp1 : optTyp2)->setChecked(true);
        m_ignoreTypeClick = false;
    }
    if (m_data.type1) {
        lblBasisInsulinArt->setText(GetLanguageText(33));
        lblBolusinsulinArt->setText(GetLanguageText(34));
    } else {
        // For type 2 the captions add the tablet text, because tablets are then part of both
        // lists.
        lblBasisInsulinArt->setText(GetLanguageText(33) + QStringLiteral("/ ") + GetLanguageText(133));
        lblBolusinsulinArt->setText(GetLanguageText(34) + QStringLiteral("/ ") + GetLanguageText(133));
    }
    cmdEditierenTabletten->setVisible(!m_data.type1);
    fillInsulinCombos();
    {
        // Signals are blocked so unitChanged does not convert the values just read. Only the exact
        // text "mmol/l" selects index 1; anything else shows as mg/dl.
        const QSignalBlocker block(cboEinheit);
        cboEinheit->setCurrentIndex(m_data.unit == kMmol ? 1 : 0);
    }
    // This runs after the unit is set, because non-German captions name the unit.
    setCorrectionCaptions();
    txtZielbereichMin->setText(m_data.targetMin);
    txtZielbereichMax->setText(m_data.targetMax);
    for (int i = 0; i < 3; ++i) {
        txtKorrektur[i]->setText(m_data.correction[i]);
        txtBE[i]->setText(m_data.beFactor[i]);
    }
    txtGewicht->setText(m_data.weight);
    txtGrafikMin->setText(NumberText(m_data.chartMin));
    txtGrafikMax->setText(NumberText(m_data.chartMax));
    txtHbA1c->setText(NumberText(m_data.hba1cLimit));
    txtInsulinKG->setText(NumberText(m_data.insulinPerKg));
    // In multi-patient mode the name field is hidden, so only the profile's handheld folder is
    // applied.
    if (!Settings().multiPatient)
        txtName->setText(m_data.name);
    else
        Paths::SetHandheldFolder(m_data.handheldFolder);
    m_reading = false;
    // Cleared last, after every setter, so nothing done during the read stays marked as an edit.
    m_dirty = false;
    emit profileRead();
}

void ProfilePage::fillInsulinCombos()
{
    // The lists are copied, so the blank-prefixed tablets never reach m_data's lists.
    QVector<InsulinEntry> basal = m_data.basalInsulins;
    QVector<InsulinEntry> bolus = m_data.bolusInsulins;
    for (const QString &t : m_data.tablets) {
        basal.append({QLatin1Char(' ') + t, 0});
        bolus.append({QLatin1Char(' ') + t, 0});
    }
    fillSorted(cboBasis, basal, false);
    fillSorted(cboBasis2, basal, true);
    fillSorted(cboBolus, bolus, false);
    fillSorted(cboBolus2, bolus, true);
    selectText(cboBasis, m_data.basal);
    selectText(cboBasis2, m_data.basal2);
    selectText(cboBolus, m_data.bolus);
    selectText(cboBolus2, m_data.bolus2);
    // Called explicitly, because selectText blocks signals and the new selection never reaches
    // showDuration otherwise.
    showDuration();
}

void ProfilePage::showDuration()
{
    // No selection, or the blank entry, clears the label.
    if (cboBolus->currentIndex() < 0 || cboBolus->currentText().isEmpty()) {
        lblWirkdauer->clear();
        return;
    }
    const int d = cboBolus->currentData().toInt();
    lblWirkdauer->setText(d > 0 ? GetLanguageText(42, QString::number(d)) : GetLanguageText(51));
}

bool ProfilePage::showWriteFailure()
{
    // Always returns false, so callers can write return showWriteFailure().
    MessageBox::critical(this, GetLanguageText(559, profilePath()), kTitle);
    return false;
}

bool ProfilePage::fProfilSpeichern()
{
    // Starts from m_data, so fields the page does not show, such as slotTimes and tablets, are
    // written back unchanged.
    ProfileData d = m_data;
    d.type1 = optTyp1->isChecked();
    // The lists are rebuilt from the first combos without tablets. The second combos hold the same
    // entries plus a blank, so they add nothing.
    d.basalInsulins = insulinsOf(cboBasis);
    d.bolusInsulins = insulinsOf(cboBolus);
    // Selections are stored as the shown text, so a selected tablet keeps its leading blank and
    // fills the combo the same way next time.
    d.basal = cboBasis->currentText();
    d.basal2 = cboBasis2->currentText();
    d.bolus = cboBolus->currentText();
    d.bolus2 = cboBolus2->currentText();
    d.unit = cboEinheit->currentText();
    d.targetMin = txtZielbereichMin->text();
    d.targetMax = txtZielbereichMax->text();
    for (int i = 0; i < 3; ++i) {
        d.correction[i] = txtKorrektur[i]->text();
        d.beFactor[i] = txtBE[i]->text();
    }
    // Only the chart limits, the HbA1c limit and insulin per kg are parsed into numbers; the other
    // fields keep the text as typed.
    d.chartMin = ParseNumber(txtGrafikMin->text());
    d.chartMax = ParseNumber(txtGrafikMax->text());
    d.hba1cLimit = ParseNumber(txtHbA1c->text());
    d.insulinPerKg = ParseNumber(txtInsulinKG->text());
    if (!Settings().multiPatient)
        d.name = txtName->text();
    d.weight = txtGewicht->text();
    // If the write fails, m_data and m_dirty stay unchanged, so the edits are still pending.
    if (!WriteProfile(profilePath(), d))
        return showWriteFailure();
    m_data = d;
    m_dirty = false;
    emit profileSaved();
    return true;
}

// The values go into the fields and into m_data and mark the page dirty; they reach the profile
// file only with the next fProfilSpeichern.
void ProfilePage::setChartLimits(double min, double max, double hba1c, double insulinPerKg)
{
    txtGrafikMin->setText(NumberText(min));
    txtGrafikMax->setText(NumberText(max));
    txtHbA1c->setText(NumberText(hba1c));
    txtInsulinKG->setText(NumberText(insulinPerKg));
    m_data.chartMin = min;
    m_data.chartMax = max;
    m_data.hba1cLimit = hba1c;
    m_data.insulinPerKg = insulinPerKg;
    m_dirty = true;
}

void ProfilePage::unitChanged()
{
    UnitFields f{txtZielbereichMin->text(),
                 txtZielbereichMax->text(),
                 {txtKorrektur[0]->text(), txtKorrektur[1]->text(), txtKorrektur[2]->text()},
                 txtGrafikMin->text(),
                 txtGrafikMax->text()};
    // ConvertUnitFields decides whether a conversion applies. When it returns false the fields
    // keep their text, but the captions and the dirty mark are updated either way.
    if (ConvertUnitFields(f, cboEinheit->currentText())) {
        txtZielbereichMin->setText(f.targetMin);
        txtZielbereichMax->setText(f.targetMax);
        for (int i = 0; i < 3; ++i)
            txtKorrektur[i]->setText(f.correction[i]);
        txtGrafikMin->setText(f.chartMin);
        txtGrafikMax->setText(f.chartMax);
    }
    setCorrectionCaptions();
    m_dirty = true;
}

void ProfilePage::typeClicked(bool type1)
{
    // Ignored while fProfilLesen sets the radio button, and when the type equals the stored one.
    if (m_ignoreTypeClick || type1 == m_data.type1)
        return;
    // A type change is saved at once and read back, so the lists offer (or drop) the tablets.
    if (fProfilSpeichern())
        fProfilLesen();
}

void ProfilePage::openInsulinEditor(int kind)
{
    // Unsaved edits are saved before the editor opens with profilePath and m_data; if that save
    // fails, the editor does not open.
    if (m_dirty && !fProfilSpeichern())
        return;
    frmInsulin dlg(profilePath(), m_data, InsulinListModel::Kind(kind), this);
    connect(&dlg, &frmInsulin::listSaved, this, [this, &dlg] {
        // Each time the editor saves a list, the combos are emptied silently and the profile is
        // read again. The dialog then gets the fresh m_data, so its later saves start from it.
        for (QComboBox *b : {cboBasis, cboBasis2, cboBolus, cboBolus2}) {
            const QSignalBlocker block(b);
            b->clear();
        }
        fProfilLesen();
        dlg.setProfile(m_data);
        // The selections may have changed with the lists: the user saves them.
        m_dirty = true;
    });
    dlg.exec();
}

void ProfilePage::openMeasurementTimes()
{
    frmMesszeiten dlg(profilePath(), this);
    // On accept only the slot times are taken from the file, so other m_data fields and unsaved
    // edits are left alone.
    if (dlg.exec() == QDialog::Accepted)
        m_data.slotTimes = ReadProfile(profilePath(), false).slotTimes;
}

void ProfilePage::openPumpDialog()
{
    // The owner stops the handheld sync while the dialog is open and re-reads the pump lists after.
    emit pumpDialogRequested();
    {
        // The scope ensures the dialog is destroyed before pumpDialogClosed is emitted.
        frmPumpe dlg(Paths::DataDirectory(), this);
        dlg.exec();
    }
    emit pumpDialogClosed();
}

void ProfilePage::openCalculator()
{
    frmCalculator dlg(this);
    dlg.exec();
    // Focus returns to the unit combo after the calculator closes.
    cboEinheit->setFocus();
}

void ProfilePage::helpFactors()
{
    MessageBox::warning(this,
                        GetLanguageText(102) + QStringLiteral("\n\n") + GetLanguageText(101) +
                            QLatin1Char('\n') + GetLanguageText(100, cboEinheit->currentText()),
                        kTitle);
}

void ProfilePage::helpInsulins()
{
    MessageBox::information(this,
                            GetLanguageText(147, kTitle) + QLatin1Char('\n') + GetLanguageText(146) +
                                QLatin1Char('\n') + GetLanguageText(145),
                            kTitle);
}

QString ProfilePage::fillPatients()
{
    // The flag keeps adding items and setting the index from loading a patient. The caller gets
    // the chosen name and decides what to load.
    m_dontLoadPatient = true;
    cboPatient->clear();
    const QStringList names = ListPatients();
    cboPatient->addItems(names);
    int sel = -1;
    // The stored last patient is matched ignoring case; the last match wins. With no match the
    // first patient is chosen, and with no patients the index is -1 and "" is returned.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(Settings().lastPatient, Qt::CaseInsensitive) == 0)
            sel = i;
    if (sel < 0 && !names.isEmpty())
        sel = 0;
    cboPatient->setCurrentIndex(sel);
    m_dontLoadPatient = false;
    return sel >= 0 ? names[sel] : QString();
}

void ProfilePage::selectPatient(const QString &name)
{
    // A name rejected by IsSafePatientName is ignored before anything is saved or switched.
    if (!IsSafePatientName(name))
        return;
    // Edits of the patient we leave are kept, not dropped.
    if (m_dirty)
        fProfilSpeichern();
    // patientChanging is sent after the old profile is saved and before the data directory
    // changes.
    emit patientChanging();
    Paths::SetDataDirectory(Paths::PatientDirectory(name));
    fProfilLesen();
    // Both the in-memory setting and the stored one are updated, so fillPatients picks this
    // patient next time.
    Settings().lastPatient = name;
    WriteSetting(kTitle, QStringLiteral("Einstellungen"), QStringLiteral("LetzterPatient"), name);
    emit patientChanged(name);
}

void ProfilePage::addPatient()
{
    frmNeuerPatient dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString name = dlg.patientName();
    m_dontLoadPatient = true;
    cboPatient->clear();
    cboPatient->addItems(ListPatients());
    // The index is parked at -1 while the flag is set, then set for real with the flag cleared.
    // The handler therefore fires and loads the new patient, even at index 0. If findText finds no
    // match, nothing loads.
    cboPatient->setCurrentIndex(-1);
    m_dontLoadPatient = false;
    cboPatient->setCurrentIndex(cboPatient->findText(name));
}

void ProfilePage::deletePatient()
{
    const QString name = cboPatient->currentText();
    if (cboPatient->currentIndex() < 0 || name.isEmpty())
        return;
    if (MessageBox::question(
            this,
            QStringLiteral("Der Patient '") + name +
                QStringLiteral("' wird mit allen Daten gelöscht und kann nicht wiederhergestellt werden."),
            kTitle, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    if (MessageBox::question(
            this,
            QStringLiteral("Wollen Sie wirklich den vollständigen Datenbestand des Patienten löschen. "
                           "Dieser kann nicht wieder hergestellt werden!"),
            kTitle, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // Nothing of the deleted patient may be written back afterwards.
    m_dirty = false;
    // This is the path shown in the failure messages; it is built before the delete.
    const QString folder = Paths::GetDataRoot() + name;
    QString error;
    switch (DeletePatient(name, &error)) {
    // On both failure paths the entry stays in the list and the data directory is not changed.
    case PatientDeleteResult::FolderKept:
        MessageBox::information(
            this,
            QStringLiteral("Die Patientendaten wurden alle gelöscht, jedoch das "
                           "Patientenverzeichnis selbst konnte nicht entfernt werden. Bitte "
                           "löschen Sie dieses Verzeichnis (") +
                folder + QStringLiteral(") manuell im Datei-Explorer."),
            kTitle);
        return;
    case PatientDeleteResult::Failed:
        MessageBox::information(
            this,
            QStringLiteral("Beim Löschen der Daten ist der folgende Fehler aufgetreten: ") + error +
                QStringLiteral("\n\nBitte löschen Sie ggf. im Datei-Explorer das "
                               "Patienten-Datenverzeichnis (") +
                folder + QStringLiteral(") manuell."),
            kTitle);
        return;
    case PatientDeleteResult::Deleted:
        break;
    }
    // After the entry is removed, the index is parked at -1 silently. Setting it to 0 with the
    // flag cleared then loads the first remaining patient. With no patients left, the page falls
    // back to the data root and reads the profile there.
    m_dontLoadPatient = true;
    cboPatient->removeItem(cboPatient->currentIndex());
    cboPatient->setCurrentIndex(-1);
    m_dontLoadPatient = false;
    if (cboPatient->count() > 0) {
        cboPatient->setCurrentIndex(0);
    } else {
        emit patientChanging();
        Paths::SetDataDirectory(Paths::GetDataRoot());
        fProfilLesen();
        emit patientChanged(QString());
    }
}
