/*
 * Edits the basal rate profiles held in a PumpFile. Each profile has one rate per hour, which the
 * window shows both as a scroll bar position on the chosen step scale and as text, plus a remark,
 * weekday assignments and a temporary flag. Controls are filled under a NoUpdate guard so their
 * change handlers stay quiet, and user edits set m_geaendert, which locks the scale choice.
 * fPumpenprofilSpeichern is the gate before switching, adding, closing or saving: it asks, writes
 * through the file, or refuses. NeedTempBasalRate puts the window into a mode that edits a fresh
 * temporary profile, which Save keeps and Close deletes.
 */
#include "pump/frmPumpe.h"

#include "languages/mLanguageText.h"
#include "pump/frmNeuesProfil.h"
#include "store/Clock.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace
{
// While it lives, the change handlers of the controls do nothing.
struct NoUpdate {
    // This is a counter rather than a flag so that guards can nest. The constructor's guard wraps
    // setScale, which opens its own guard; when the inner one ends the count is still 1, so the
    // handlers stay off.
    explicit NoUpdate(int &n) : count(n) { ++count; }
    ~NoUpdate() { --count; }
    int &count;
};

QString withoutAmpersand(QString s)
{
    return s.remove(QLatin1Char('&'));
}
} // namespace

frmPumpe::frmPumpe(const QString &dataDirectory, QWidget *parent) : QDialog(parent), m_file(dataDirectory)
{
    setObjectName(QStringLiteral("frmPumpe"));
    setProperty("zoomed", true); // keeps its own font size
    build();
    // The file is read before anything is shown, because the pump type, the step scale and the
    // profile list all come from it.
    m_file.read();
    {
        NoUpdate guard(m_noUpdate);
        txtPumpentyp->setText(m_file.type);
        setScale(m_file.steps);
    }
    // With no profiles the list stays empty, findData finds nothing, and loadProfile gets -1 and
    // blanks the controls.
    fillProfiles(m_file.profiles.isEmpty() ? 0 : m_file.profiles.first().id);
}

void frmPumpe::build()
{
    setWindowTitle(GetLanguageText(566));
    auto *root = new QVBoxLayout(this);

    // Profile line: list, add / edit / delete, pump type, temporary flag.
    auto *top = new QHBoxLayout;
    auto *lblProfil = new QLabel(GetLanguageText(26), this);
    cboProfil = new QComboBox(this);
    cboProfil->setObjectName(QStringLiteral("cboProfil"));
    cboProfil->setMinimumWidth(220);
    lblProfil->setBuddy(cboProfil);
    // Language texts may contain '&' mnemonic marks, which a tool tip would show as plain
    // characters; the tool tip also serves as the accessible name.
    auto picture = [this](const char *name, QStyle::StandardPixmap pix, int tip) {
        auto *b = new QPushButton(style()->standardIcon(pix), QString(), this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(withoutAmpersand(GetLanguageText(tip)));
        b->setAccessibleName(b->toolTip());
        return b;
    };
    cmdProfilAdd = picture("cmdProfilAdd", QStyle::SP_FileDialogNewFolder, 127);
    cmdProfilEdit = picture("cmdProfilEdit", QStyle::SP_FileDialogDetailedView, 128);
    cmdProfilDel = picture("cmdProfilDel", QStyle::SP_TrashIcon, 129);
    lblPumpentyp = new QLabel(GetLanguageText(567), this);
    lblPumpentyp->setObjectName(QStringLiteral("lblPumpentyp"));
    txtPumpentyp = new QLineEdit(this);
    txtPumpentyp->setObjectName(QStringLiteral("txtPumpentyp"));
    txtPumpentyp->setMaxLength(200);
    lblPumpentyp->setBuddy(txtPumpentyp);
    chkTemp = new QCheckBox(GetLanguageText(575), this);
    chkTemp->setObjectName(QStringLiteral("chkTemp"));
    chkTemp->setToolTip(GetLanguageText(576));
    top->addWidget(lblProfil);
    top->addWidget(cboProfil, 1);
    top->addWidget(cmdProfilAdd);
    top->addWidget(cmdProfilEdit);
    top->addWidget(cmdProfilDel);
    top->addSpacing(16);
    top->addWidget(lblPumpentyp);
    top->addWidget(txtPumpentyp, 1);
    top->addSpacing(16);
    top->addWidget(chkTemp);
    root->addLayout(top);

    // Scale.
    fraSteps = new QGroupBox(this);
    fraSteps->setObjectName(QStringLiteral("fraSteps"));
    auto *steps = new QHBoxLayout(fraSteps);
    // The group id of each button is its index, and scaleClicked passes it to the file as the step
    // code. setScale later uses m_scale.steps to index optSkala, so this order has to follow the
    // step codes.
    static const char *const captions[4] = {"0.1 Steps", "0.05 Steps", "0.01 Steps", "0.001 Steps"};
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        optSkala[i] = new QRadioButton(QLatin1String(captions[i]), fraSteps);
        optSkala[i]->setObjectName(QStringLiteral("optSkala%1").arg(i));
        group->addButton(optSkala[i], i);
        steps->addWidget(optSkala[i]);
    }
    steps->addStretch();
    root->addWidget(fraSteps);

    // The 24 hours: rate box, scroll bar, hour.
    auto *rates = new QHBoxLayout;
    picFrame = new QFrame(this);
    picFrame->setObjectName(QStringLiteral("picFrame"));
    picFrame->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(picFrame);
    grid->setHorizontalSpacing(4);
    for (int i = 0; i < 24; ++i) {
        txtRate[i] = new QLineEdit(picFrame);
        txtRate[i]->setObjectName(QStringLiteral("txtRate%1").arg(i));
        txtRate[i]->setAlignment(Qt::AlignCenter);
        txtRate[i]->setMaxLength(5);
        txtRate[i]->setFixedWidth(txtRate[i]->fontMetrics().horizontalAdvance(QStringLiteral("0,000")) + 10);
        txtRate[i]->setAccessibleName(QStringLiteral("%1:00").arg(i));
        scrRate[i] = new QScrollBar(Qt::Vertical, picFrame);
        scrRate[i]->setObjectName(QStringLiteral("scrRate%1").arg(i));
        scrRate[i]->setMinimumHeight(180);
        scrRate[i]->setFocusPolicy(Qt::NoFocus); // the keyboard works in the boxes
        lblStunde[i] = new QLabel(QString::number(i), picFrame);
        lblStunde[i]->setObjectName(QStringLiteral("lblStunde%1").arg(i));
        lblStunde[i]->setAlignment(Qt::AlignCenter);
        grid->addWidget(txtRate[i], 0, i, Qt::AlignHCenter);
        grid->addWidget(scrRate[i], 1, i, Qt::AlignHCenter);
        grid->addWidget(lblStunde[i], 2, i, Qt::AlignHCenter);
        // valueChanged also fires for setValue calls made by the code, which is why rateScrolled
        // checks the guard. textEdited fires only for user typing and not for setText, so
        // rateTyped needs no guard check. editingFinished tidies the box when the user leaves it.
        connect(scrRate[i], &QScrollBar::valueChanged, this, [this, i] { rateScrolled(i); });
        connect(txtRate[i], &QLineEdit::textEdited, this, [this, i] { rateTyped(i); });
        connect(txtRate[i], &QLineEdit::editingFinished, this, [this, i] { rateLeft(i); });
    }
    rates->addWidget(picFrame, 1);
    auto *side = new QVBoxLayout;
    cmdGesamt[0] = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), QString(), this);
    cmdGesamt[1] = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QString(), this);
    for (int i = 0; i < 2; ++i) {
        cmdGesamt[i]->setObjectName(QStringLiteral("cmdGesamt%1").arg(i));
        side->addWidget(cmdGesamt[i]);
    }
    cmdGesamt[0]->setAccessibleName(QStringLiteral("+"));
    cmdGesamt[1]->setAccessibleName(QStringLiteral("-"));
    side->addStretch();
    rates->addLayout(side);
    root->addLayout(rates);

    auto *under = new QHBoxLayout;
    chkAuto = new QCheckBox(GetLanguageText(574), this);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    // loadProfile clears this box on every load. Only addProfile and NeedTempBasalRate switch it
    // on again.
    chkAuto->setChecked(true);
    lblGesamtRate = new QLabel(this);
    lblGesamtRate->setObjectName(QStringLiteral("lblGesamtRate"));
    under->addWidget(chkAuto);
    under->addStretch();
    under->addWidget(lblGesamtRate);
    root->addLayout(under);

    auto *bottom = new QGridLayout;
    lblBemerkung = new QLabel(GetLanguageText(172), this);
    lblBemerkung->setObjectName(QStringLiteral("lblBemerkung"));
    txtBemerkung = new QPlainTextEdit(this);
    txtBemerkung->setObjectName(QStringLiteral("txtBemerkung"));
    txtBemerkung->setTabChangesFocus(true);
    lblBemerkung->setBuddy(txtBemerkung);
    lblWochentag = new QLabel(GetLanguageText(569), this);
    lblWochentag->setObjectName(QStringLiteral("lblWochentag"));
    lstWochentag = new QListWidget(this);
    lstWochentag->setObjectName(QStringLiteral("lstWochentag"));
    for (int d = 1; d <= 7; ++d) {
        auto *item = new QListWidgetItem(GetLanguageText(700 + d), lstWochentag);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    lblWochentag->setBuddy(lstWochentag);
    bottom->addWidget(lblBemerkung, 0, 0);
    bottom->addWidget(txtBemerkung, 1, 0);
    bottom->addWidget(lblWochentag, 0, 1);
    bottom->addWidget(lstWochentag, 1, 1);
    bottom->setColumnStretch(0, 3);
    bottom->setColumnStretch(1, 2);
    txtBemerkung->setMaximumHeight(150);
    lstWochentag->setMaximumHeight(150);
    root->addLayout(bottom);

    auto *buttons = new QHBoxLayout;
    cmdSpeichern = new QPushButton(GetLanguageText(563), this);
    cmdSpeichern->setObjectName(QStringLiteral("cmdSpeichern"));
    cmdSchliessen = new QPushButton(GetLanguageText(130), this);
    cmdSchliessen->setObjectName(QStringLiteral("cmdSchliessen"));
    // With autoDefault off, pressing Enter in a rate box only finishes that edit and does not
    // press Save or Close.
    cmdSpeichern->setAutoDefault(false);
    cmdSchliessen->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(cmdSpeichern);
    buttons->addWidget(cmdSchliessen);
    root->addLayout(buttons);

    // Clearing and refilling the list also emits currentIndexChanged. fillProfiles holds the guard
    // during that, so the refill does not call profileClicked or trigger its save question.
    connect(cboProfil, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_noUpdate)
            profileClicked(i);
    });
    connect(group, &QButtonGroup::idClicked, this, [this](int i) {
        if (!m_noUpdate)
            scaleClicked(i);
    });
    connect(cmdProfilAdd, &QPushButton::clicked, this, &frmPumpe::addProfile);
    connect(cmdProfilEdit, &QPushButton::clicked, this, &frmPumpe::renameProfile);
    connect(cmdProfilDel, &QPushButton::clicked, this, &frmPumpe::deleteProfile);
    // The up arrow calls shiftAll(-1): on a vertical scroll bar a smaller value places the handle
    // higher.
    connect(cmdGesamt[0], &QPushButton::clicked, this, [this] { shiftAll(-1); });
    connect(cmdGesamt[1], &QPushButton::clicked, this, [this] { shiftAll(+1); });
    connect(chkTemp, &QCheckBox::clicked, this, &frmPumpe::tempClicked);
    connect(txtBemerkung, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_noUpdate)
            markChanged();
    });
    connect(lstWochentag, &QListWidget::itemChanged, this, [this] {
        if (!m_noUpdate)
            markChanged();
    });
    connect(cmdSpeichern, &QPushButton::clicked, this, &frmPumpe::saveClicked);
    connect(cmdSchliessen, &QPushButton::clicked, this, &frmPumpe::closeClicked);
}

void frmPumpe::setScale(int steps)
{
    m_scale = RateScale::of(steps);
    NoUpdate guard(m_noUpdate);
    // setRange clamps current bar values and can emit valueChanged. The guard keeps rateScrolled
    // from marking the profile as changed during a scale switch.
    optSkala[size_t(m_scale.steps)]->setChecked(true);
    for (QScrollBar *s : scrRate) {
        s->setRange(0, m_scale.max);
        s->setSingleStep(1);
        s->setPageStep(m_scale.largeChange());
    }
}

// The profile with id selectId is selected. If that id is not in the list, the index is -1 and
// loadProfile blanks the controls.
void frmPumpe::fillProfiles(int selectId)
{
    {
        NoUpdate guard(m_noUpdate);
        cboProfil->clear();
        for (const BasalProfile &p : m_file.profiles)
            cboProfil->addItem(p.name, p.id);
        cboProfil->setCurrentIndex(cboProfil->findData(selectId));
    }
    m_geaendert = false;
    fraSteps->setEnabled(true);
    loadProfile(cboProfil->currentIndex());
}

std::array<int, 24> frmPumpe::positions() const
{
    std::array<int, 24> p{};
    for (int i = 0; i < 24; ++i)
        p[size_t(i)] = scrRate[size_t(i)]->value();
    return p;
}

void frmPumpe::profileClicked(int index)
{
    // At this point the list already shows the new entry, but m_profilId still names the old
    // profile. If the save is refused (Cancel, a declined weekday conflict or a write failure),
    // the selection goes back to the old profile without any handler running.
    if (!fPumpenprofilSpeichern(false)) {
        NoUpdate guard(m_noUpdate);
        cboProfil->setCurrentIndex(cboProfil->findData(m_profilId));
        return;
    }
    loadProfile(index);
}

void frmPumpe::loadProfile(int index)
{
    {
        NoUpdate guard(m_noUpdate);
        // Index -1, or an id the file no longer has, leads to the blank state: bars in the middle,
        // empty boxes, m_profilId 0 and the rate frame disabled.
        const BasalProfile *p = index >= 0 ? m_file.find(cboProfil->itemData(index).toInt()) : nullptr;
        if (!p) {
            for (int i = 0; i < 24; ++i) {
                scrRate[size_t(i)]->setValue(m_scale.middle());
                txtRate[size_t(i)]->clear();
            }
            txtBemerkung->clear();
            for (int d = 0; d < 7; ++d)
                lstWochentag->item(d)->setCheckState(Qt::Unchecked);
            chkTemp->setChecked(false);
            m_profilId = 0;
            m_profilName.clear();
            picFrame->setEnabled(false);
        } else {
            m_profilId = p->id;
            m_profilName = p->name;
            const auto pos = PositionsOf(p->insulin, m_scale);
            for (int i = 0; i < 24; ++i) {
                scrRate[size_t(i)]->setValue(pos[size_t(i)]);
                txtRate[size_t(i)]->setText(RateText(pos[size_t(i)], m_scale));
            }
            // Day d runs from 1 to 7 and maps to list row d-1. A row is checked only when the file
            // assigns that weekday to this profile.
            for (int d = 1; d <= 7; ++d)
                lstWochentag->item(d - 1)->setCheckState(m_file.weekdayProfile(d) == p->id ? Qt::Checked
                                                                                           : Qt::Unchecked);
            txtBemerkung->setPlainText(p->remark);
            chkTemp->setChecked(p->isTemp());
            picFrame->setEnabled(true);
        }
        const bool on = picFrame->isEnabled();
        // A temporary profile cannot own weekdays. In temp mode the temporary flag is fixed.
        lstWochentag->setEnabled(on && !chkTemp->isChecked());
        txtBemerkung->setEnabled(on);
        chkTemp->setEnabled(on && !m_tempMode);
        cmdGesamt[0]->setEnabled(on);
        cmdGesamt[1]->setEnabled(on);
        cmdProfilDel->setEnabled(on);
        cmdProfilEdit->setEnabled(on);
        // Auto-fill is switched off on every load, so dragging one bar does not overwrite the
        // later hours of a loaded profile.
        chkAuto->setChecked(false);
    }
    GesamtrateBerechnen();
    m_geaendert = false;
    fraSteps->setEnabled(true);
}

// Scale changes are blocked while edits are unsaved. scaleClicked checks m_geaendert for the same
// reason, because a scale change reloads the profile from the file.
void frmPumpe::markChanged()
{
    m_geaendert = true;
    fraSteps->setEnabled(false);
}

void frmPumpe::rateScrolled(int hour)
{
    if (m_noUpdate)
        return;
    const int pos = scrRate[size_t(hour)]->value();
    {
        NoUpdate guard(m_noUpdate);
        txtRate[size_t(hour)]->setText(RateText(pos, m_scale));
        if (chkAuto->isChecked())
            for (int i = hour + 1; i < 24; ++i) {
                scrRate[size_t(i)]->setValue(pos);
                txtRate[size_t(i)]->setText(RateText(pos, m_scale));
            }
    }
    markChanged();
    GesamtrateBerechnen();
}

void frmPumpe::rateTyped(int hour)
{
    const QString t = txtRate[size_t(hour)]->text();
    // Blank or invalid text leaves the bar where it is, but the profile still counts as changed.
    // The total comes from the bars, so such text adds nothing to it.
    if (!t.trimmed().isEmpty() && IsRateText(t)) {
        // The typed rate moves its own hour's bar (and the following ones) to the grid.
        const int pos = RatePosition(t, m_scale);
        // The hour's own box is not rewritten while the user types, so the cursor and the partly
        // typed text stay as they are.
        NoUpdate guard(m_noUpdate);
        scrRate[size_t(hour)]->setValue(pos);
        if (chkAuto->isChecked())
            for (int i = hour + 1; i < 24; ++i) {
                scrRate[size_t(i)]->setValue(pos);
                txtRate[size_t(i)]->setText(RateText(pos, m_scale));
            }
    }
    markChanged();
    GesamtrateBerechnen();
}

void frmPumpe::rateLeft(int hour)
{
    if (!picFrame->isEnabled())
        return;
    // What the box shows is what will be saved.
    NoUpdate guard(m_noUpdate);
    // The typed text is replaced by the text of the bar position, so a value that does not fall on
    // the scale shows as the step the bar actually took.
    txtRate[size_t(hour)]->setText(RateText(scrRate[size_t(hour)]->value(), m_scale));
}

void frmPumpe::GesamtrateBerechnen()
{
    const auto p = positions();
    // Without a loaded profile the frame is disabled and the total shows 0 rather than the sum of
    // the middle positions.
    m_gesamt = picFrame->isEnabled() ? TotalOf(p, m_scale) : 0;
    lblGesamtRate->setText(GetLanguageText(560, FormatNumberGrouped(m_gesamt, m_scale.decimals)));
}

void frmPumpe::shiftAll(int delta)
{
    if (!picFrame->isEnabled())
        return;
    {
        NoUpdate guard(m_noUpdate);
        for (int i = 0; i < 24; ++i) {
            // Each bar is clamped on its own. A bar already at 0 or at max stays there, while the
            // others still move.
            const int pos = std::clamp(scrRate[size_t(i)]->value() + delta, 0, m_scale.max);
            scrRate[size_t(i)]->setValue(pos);
            txtRate[size_t(i)]->setText(RateText(pos, m_scale));
        }
    }
    markChanged();
    GesamtrateBerechnen();
}

void frmPumpe::tempClicked()
{
    if (chkTemp->isChecked()) {
        // Checking the flag unchecks all seven days under the guard, so itemChanged does not call
        // markChanged seven times; markChanged runs once below instead. Unchecking the flag only
        // enables the list again.
        NoUpdate guard(m_noUpdate);
        for (int d = 0; d < 7; ++d)
            lstWochentag->item(d)->setCheckState(Qt::Unchecked);
        lstWochentag->clearSelection();
        lstWochentag->setCurrentRow(-1);
    }
    lstWochentag->setEnabled(picFrame->isEnabled() && !chkTemp->isChecked());
    markChanged();
}

void frmPumpe::scaleClicked(int steps)
{
    // Returning here does not reset the radio button. This path is only reached through a click
    // while the group box is enabled, which means there are no unsaved edits.
    if (m_geaendert || steps == m_scale.steps)
        return;
    // The file is written first. If that fails, the radio button goes back to the current scale
    // and nothing else changes.
    if (!m_file.setSteps(steps)) {
        writeFailed();
        NoUpdate guard(m_noUpdate);
        optSkala[size_t(m_scale.steps)]->setChecked(true);
        return;
    }
    setUpdatesEnabled(false);
    setScale(m_file.steps);
    // The current profile is reloaded so its positions are computed again from the stored rates on
    // the new scale. Updates are disabled around this so the window does not repaint halfway.
    loadProfile(cboProfil->findData(m_profilId));
    setUpdatesEnabled(true);
}

void frmPumpe::writeFailed()
{
    MessageBox::critical(this, GetLanguageText(559, m_file.path()));
}

// Returns true when the caller may go on. If nothing changed outside temp mode, only a changed
// pump type is written. With `silent` set, the question is skipped. Answering No discards the
// edits. Without a profile, only the type is saved; the comma expression reports a failure and
// then returns false.
bool frmPumpe::fPumpenprofilSpeichern(bool silent)
{
    const QString type = txtPumpentyp->text();
    if (!m_geaendert && !m_tempMode) {
        if (type != m_file.type && !m_file.setType(type)) {
            writeFailed();
            return false;
        }
        return true;
    }
    if (!silent) {
        const auto answer =
            MessageBox::ask(this, QMessageBox::Question, GetLanguageText(562),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::No) {
            m_geaendert = false;
            fraSteps->setEnabled(true);
            return true;
        }
    }
    if (m_profilId <= 0) {
        m_geaendert = false;
        return m_file.setType(type) || (writeFailed(), false);
    }
    PumpFile::ProfileSave s;
    s.id = m_profilId;
    s.name = m_profilName;
    s.positions = positions();
    s.remark = txtBemerkung->toPlainText();
    s.temp = chkTemp->isChecked();
    for (int d = 0; d < 7; ++d)
        s.days[size_t(d)] = lstWochentag->item(d)->checkState() == Qt::Checked;
    // weekdayConflict returns a day from 1 to 7 that another profile already holds, or 0 if there
    // is none. Choosing Ok saves anyway; choosing Cancel keeps the edits unsaved.
    if (const int d = m_file.weekdayConflict(m_profilId, s.days)) {
        const auto answer = MessageBox::ask(this, QMessageBox::Warning, GetLanguageText(570, WeekdayName(d)),
                                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return false;
    }
    if (!m_file.saveProfile(type, s)) {
        writeFailed(); // the dialog keeps what was typed
        return false;
    }
    {
        NoUpdate guard(m_noUpdate);
        // After a successful save, each box is rewritten from its bar, so the boxes show exactly
        // the values that were stored.
        for (int i = 0; i < 24; ++i)
            txtRate[size_t(i)]->setText(RateText(s.positions[size_t(i)], m_scale));
    }
    GesamtrateBerechnen();
    m_geaendert = false;
    fraSteps->setEnabled(true);
    return true;
}

void frmPumpe::addProfile()
{
    if (!fPumpenprofilSpeichern(false))
        return;
    QStringList names;
    for (const BasalProfile &p : m_file.profiles)
        names << p.name;
    frmNeuesProfil dlg(names, this);
    dlg.exec();
    if (dlg.Abbruch())
        return;
    const int copy = dlg.copyIndex();
    // copyIndex counts over the same list as `names`, which was built in file order. A result of
    // -1 or an index out of range gives `from` 0, meaning no copy.
    const int from = copy >= 0 && copy < m_file.profiles.size() ? m_file.profiles[copy].id : 0;
    const int id = m_file.addProfile(dlg.name(), from);
    // The file returns 0 when adding fails; otherwise it returns the new profile's id.
    if (!id) {
        writeFailed();
        return;
    }
    m_geaendert = false;
    fillProfiles(id);
    {
        NoUpdate guard(m_noUpdate);
        chkTemp->setChecked(false);
        // A new blank profile starts with auto-fill on, so setting the first hour fills the whole
        // day. A copied profile starts with it off. The weekday list is enabled again because the
        // temporary flag was forced off after loadProfile had already set the list's state.
        chkAuto->setChecked(from == 0);
    }
    lstWochentag->setEnabled(picFrame->isEnabled());
}

void frmPumpe::renameProfile()
{
    if (m_profilId <= 0)
        return;
    frmNeuesProfil dlg({}, this);
    dlg.setRenameMode(m_profilName);
    dlg.exec();
    if (dlg.Abbruch())
        return;
    // Only the name changes. Unsaved rate edits stay marked as changed, and the list entry is
    // renamed in place under the guard.
    if (!m_file.renameProfile(m_profilId, dlg.name())) {
        writeFailed();
        return;
    }
    m_profilName = dlg.name();
    NoUpdate guard(m_noUpdate);
    const int index = cboProfil->findData(m_profilId);
    cboProfil->setItemText(index, m_profilName);
}

void frmPumpe::deleteProfile()
{
    if (m_profilId <= 0)
        return;
    if (MessageBox::ask(this, QMessageBox::Question, GetLanguageText(565),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The deleted profile is not saved again on the way out.
    m_geaendert = false;
    if (!m_file.deleteProfile(m_profilId)) {
        writeFailed();
        return;
    }
    // After a successful delete, the first remaining profile is selected, or the blank state is
    // shown when none are left.
    fillProfiles(m_file.profiles.isEmpty() ? 0 : m_file.profiles.first().id);
}

bool frmPumpe::NeedTempBasalRate()
{
    const QDate today = Clock::today();
    // Auto-fill starts on only when no profile is assigned to today's weekday.
    const bool copied = m_file.find(m_file.weekdayProfile(today.dayOfWeek())) != nullptr;
    const int id = m_file.addTempProfile(today);
    // If the file cannot be written, the window stays in normal mode and the caller gets false.
    if (!id) {
        writeFailed();
        return false;
    }
    // From here on, the profile list is locked, the profile buttons and the pump type are hidden,
    // Save keeps the temporary profile and Close deletes it.
    m_tempMode = true;
    fillProfiles(id);
    {
        NoUpdate guard(m_noUpdate);
        chkAuto->setChecked(!copied);
        txtBemerkung->clear();
        chkTemp->setChecked(true);
        chkTemp->setEnabled(false);
        lstWochentag->setEnabled(false);
    }
    picFrame->setEnabled(true);
    txtBemerkung->setEnabled(true);
    cboProfil->setEnabled(false);
    cmdProfilAdd->hide();
    cmdProfilEdit->hide();
    cmdProfilDel->hide();
    lblPumpentyp->hide();
    txtPumpentyp->hide();
    cmdSchliessen->setText(GetLanguageText(531));
    m_geaendert = false;
    return true;
}

int frmPumpe::selectedProfileId() const
{
    // Returns 0 when no entry is selected.
    return cboProfil->currentIndex() >= 0 ? cboProfil->currentData().toInt() : 0;
}

void frmPumpe::saveClicked()
{
    // Save writes without asking. In temp mode, a successful save also ends the dialog as accepted
    // with Abbruch false.
    if (!fPumpenprofilSpeichern(true))
        return;
    if (m_tempMode) {
        m_abbruch = false;
        m_closing = true;
        accept();
    }
}

void frmPumpe::closeClicked()
{
    if (m_tempMode) {
        m_abbruch = true;
        m_geaendert = false;
        // Closing in temp mode discards the temporary profile. Clearing m_geaendert keeps it from
        // being offered for saving again.
        if (!m_file.deleteProfile(m_profilId))
            writeFailed(); // the temporary profile stays in the file, out of the pick list
        m_closing = true;
        QDialog::reject();
        return;
    }
    // With a profile loaded, the user is asked about unsaved edits. Without one, only the pump
    // type is saved, without asking.
    if (m_profilId > 0 && !fPumpenprofilSpeichern(false))
        return;
    if (m_profilId <= 0 && !fPumpenprofilSpeichern(true))
        return;
    // m_closing is set before QDialog::reject so that reject() and closeEvent let the dialog go
    // without running closeClicked again.
    m_closing = true;
    QDialog::reject();
}

void frmPumpe::reject()
{
    // Escape and the window's close button ask as the close button does.
    if (!m_closing)
        closeClicked();
}

void frmPumpe::closeEvent(QCloseEvent *e)
{
    if (m_closing) {
        e->accept();
        return;
    }
    // The close event is accepted only if closeClicked reached m_closing. When the user chooses
    // Cancel or a write fails, the window stays open.
    closeClicked();
    if (m_closing)
        e->accept();
    else
        e->ignore();
}
