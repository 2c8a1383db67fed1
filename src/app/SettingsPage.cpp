/*
 * Builds the settings page: day-sheet display options, default times, the suggestion time, the
 * handheld folder, the tab look and buttons for further dialogs. Most controls write their key to
 * the "Einstellungen" section as soon as they are clicked, update the in-memory settings and emit
 * a signal the main window reacts to. enterPage loads the current values into the widgets;
 * LeaveSettingsPage checks and stores the default times and suggestion seconds and can refuse to
 * let the page go. The handheld folder is set only through the folder dialog or cleared with
 * Delete or Backspace, and is checked before it is stored in the profile or the settings.
 */
#include "app/SettingsPage.h"

#include "languages/mLanguageText.h"
#include "store/MonthFile.h"
#include "store/Profile.h"
#include "store/Settings.h"
#include "store/StartUp.h"
#include "store/mGlobSub.h"
#include "sync/HandheldSync.h"
#include "ui/MessageBox.h"
#include "ui/OrvProgressBar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace
{
// Every key this page writes through store and addFlag goes to this one section.
const QString kSection = QStringLiteral("Einstellungen");
void store(const char *key, const QVariant &value)
{
    WriteSetting(QString(), kSection, QString::fromUtf8(key), value);
}
} // namespace

SettingsPage::SettingsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
    auto *outer = new QVBoxLayout(this);

    // Day sheet display.
    auto *sheet = new QGroupBox(this);
    sheet->setObjectName(QStringLiteral("fraUebersicht"));
    auto *sheetGrid = new QGridLayout(sheet);
    auto *lblEinst = new QLabel(GetLanguageText(75), sheet);
    lblEinst->setObjectName(QStringLiteral("lblEinstUebersicht"));
    m_blue = new QRadioButton(GetLanguageText(76), sheet);
    m_blue->setObjectName(QStringLiteral("optUebersichtBlau"));
    m_ranges = new QRadioButton(GetLanguageText(77), sheet);
    m_ranges->setObjectName(QStringLiteral("optUebersichtBereiche"));
    sheetGrid->addWidget(lblEinst, 0, 0);
    sheetGrid->addWidget(m_blue, 0, 1);
    sheetGrid->addWidget(m_ranges, 0, 2);
    // The scheme is stored as text and set in the in-memory settings directly, without reading
    // every setting again, before the signal goes out.
    auto colour = [this](int scheme) {
        store("Farbe-Uebersicht", QString::number(scheme));
        Settings().colourScheme = scheme;
        emit colourSchemeChanged();
    };
    connect(m_blue, &QRadioButton::clicked, this, [colour] { colour(0); });
    connect(m_ranges, &QRadioButton::clicked, this, [colour] { colour(1); });

    // Each flag writes "1" or "0" under its key on click; the grid rows below place them in the
    // sheet group.
    m_acetone = addFlag("chkUrinAcetonSichtbar", "UrinAcetonSichtbar", 79);
    m_pressure = addFlag("chkBlutdruckSichtbar", "BlutdruckSichtbar", 80);
    m_adjust = addFlag("chkUhrzeitEintragen", "UhrzeitAnpassen", 81);
    m_adjustAlways = addFlag("chkUhrzeitImmerEintragen", "UhrzeitAnpassenImmer", 110);
    m_convert = addFlag("chkEinheitenUmrechnen", "Einheiten-Umrechnen", 99);
    m_tray = addFlag("chkSystray", "SysTray", 501);
    sheetGrid->addWidget(m_acetone, 1, 0, 1, 3);
    sheetGrid->addWidget(m_pressure, 2, 0, 1, 3);
    sheetGrid->addWidget(m_adjust, 3, 0, 1, 3);
    sheetGrid->addWidget(m_adjustAlways, 4, 0, 1, 3);
    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(m_convert);
    auto *unitHelp = new QPushButton(QStringLiteral("?"), sheet);
    unitHelp->setObjectName(QStringLiteral("cmdEinheitenHilfe"));
    unitHelp->setFixedWidth(28);
    connect(unitHelp, &QPushButton::clicked, this, &SettingsPage::showUnitHelp);
    unitRow->addWidget(unitHelp);
    unitRow->addStretch();
    sheetGrid->addLayout(unitRow, 5, 0, 1, 3);
    sheetGrid->addWidget(m_tray, 6, 0, 1, 3);
    outer->addWidget(sheet);

    // Times and suggestion.
    auto *form = new QGridLayout;
    auto *lblDefault = new QLabel(GetLanguageText(82), this);
    lblDefault->setObjectName(QStringLiteral("lblDefaultUhrzeiten"));
    m_defaultTimes = new QLineEdit(this);
    m_defaultTimes->setObjectName(QStringLiteral("txtDefaultUhrzeiten"));
    lblDefault->setBuddy(m_defaultTimes);
    form->addWidget(lblDefault, 0, 0);
    form->addWidget(m_defaultTimes, 0, 1, 1, 3);
    auto *lblIv = new QLabel(GetLanguageText(94), this);
    lblIv->setObjectName(QStringLiteral("lblInsulinvorschlag"));
    m_seconds = new QLineEdit(this);
    m_seconds->setObjectName(QStringLiteral("txtInsulinvorschlag"));
    // At most four characters, so at most 9999 seconds can be entered.
    m_seconds->setMaxLength(4);
    m_seconds->setFixedWidth(60);
    lblIv->setBuddy(m_seconds);
    form->addWidget(lblIv, 1, 0);
    form->addWidget(m_seconds, 1, 1);

    auto *lblDir = new QLabel(GetLanguageText(538), this);
    lblDir->setObjectName(QStringLiteral("lblDatenverzeichnis"));
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("txtDatenverzeichnis"));
    // Read-only: the folder changes only through the dialog or through Delete or Backspace, which
    // eventFilter catches.
    m_folder->setReadOnly(true);
    m_folder->installEventFilter(this);
    auto *choose = new QPushButton(QStringLiteral("..."), this);
    choose->setObjectName(QStringLiteral("cmdDatenverzeichnis"));
    choose->setFixedWidth(32);
    // The dialog starts at the current folder, or at the documents folder when none is set;
    // cancelling returns an empty path and changes nothing.
    connect(choose, &QPushButton::clicked, this, [this] {
        QString start = m_folder->text();
        if (start.isEmpty())
            start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString dir = FileDialog::getExistingDirectory(this, GetLanguageText(500), start);
        if (!dir.isEmpty())
            ChooseHandheldFolder(dir);
    });
    auto *helpCe = new QPushButton(QStringLiteral("?"), this);
    helpCe->setObjectName(QStringLiteral("cmdHelpCE"));
    helpCe->setFixedWidth(28);
    connect(helpCe, &QPushButton::clicked, this,
            [this] { MessageBox::information(this, GetLanguageText(542)); });
    // The smartphone icon; enterPage shows it only when the smartphone folder exists.
    m_qtek = new QLabel(this);
    m_qtek->setObjectName(QStringLiteral("imgQTek"));
    m_qtek->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(20, 20));
    m_qtek->setToolTip(QStringLiteral("Smartphone file sync enabled"));
    form->addWidget(lblDir, 2, 0);
    form->addWidget(m_folder, 2, 1);
    form->addWidget(choose, 2, 2);
    form->addWidget(helpCe, 2, 3);
    form->addWidget(m_qtek, 2, 4);
    {
        // Sync now: both handheld passes with force (the main window runs them).
        auto *cmdSync = new QPushButton(this);
        cmdSync->setObjectName(QStringLiteral("cmdSync"));
        cmdSync->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
        // No built-in text exists for this button; the English file carries the translation.
        QString tip = GetLanguageText(2201);
        if (tip.isEmpty())
            tip = QStringLiteral("Jetzt mit dem Handheld synchronisieren");
        cmdSync->setToolTip(tip);
        cmdSync->setAccessibleName(tip);
        cmdSync->setFixedWidth(32);
        form->addWidget(cmdSync, 2, 5);
    }
    form->setColumnStretch(1, 1);
    outer->addLayout(form);

    // Tab look.
    auto *fraLayout = new QGroupBox(GetLanguageText(527), this);
    fraLayout->setObjectName(QStringLiteral("fraLayout"));
    auto *layoutBox = new QHBoxLayout(fraLayout);
    auto *group = new QButtonGroup(this);
    // The button ids 0 to 2 are the values stored under "Layout"; only the middle name comes from
    // the language table.
    const QString names[3] = {QStringLiteral("Glykodo"), GetLanguageText(502), QStringLiteral("Outlook")};
    for (int i = 0; i < 3; ++i) {
        m_layout[i] = new QRadioButton(names[i], fraLayout);
        m_layout[i]->setObjectName(QStringLiteral("optLayout_%1").arg(i));
        group->addButton(m_layout[i], i);
        layoutBox->addWidget(m_layout[i]);
    }
    // idClicked passes the button's id, which is stored as text and put into the in-memory layout
    // before the signal.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        store("Layout", QString::number(id));
        Settings().layout = id;
        emit layoutChanged(id);
    });
    outer->addWidget(fraLayout);

    auto *buttons = new QHBoxLayout;
    auto *cmdSprache = new QPushButton(GetLanguageText(107), this);
    cmdSprache->setObjectName(QStringLiteral("cmdSprache"));
    connect(cmdSprache, &QPushButton::clicked, this, &SettingsPage::languageDialogRequested);
    auto *cmdWeitere = new QPushButton(GetLanguageText(138), this);
    cmdWeitere->setObjectName(QStringLiteral("cmdWeitereEinstellungen"));
    connect(cmdWeitere, &QPushButton::clicked, this, &SettingsPage::furtherSettingsRequested);
    buttons->addWidget(cmdSprache);
    buttons->addWidget(cmdWeitere);
    // File imports; the main window wires the button (its dialogs need the day sheet paused).
    auto *cmdImport = new QPushButton(QStringLiteral("&Import"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    buttons->addWidget(cmdImport);
    // The progress bar stays hidden until an import shows it.
    auto *pbarImport = new OrvProgressBar(this);
    pbarImport->setObjectName(QStringLiteral("pbarImport"));
    pbarImport->hide();
    buttons->addWidget(pbarImport, 1);
    buttons->addStretch();
    outer->addLayout(buttons);
    outer->addStretch();
}

// Creates a checkbox that on each click writes "1" or "0" under its key and rereads every setting,
// so the in-memory values match the file. Only the acetone and blood-pressure flags emit
// rowsVisibilityChanged, since they change which rows the day sheet shows.
QCheckBox *SettingsPage::addFlag(const char *name, const char *key, int textId)
{
    auto *box = new QCheckBox(GetLanguageText(textId), this);
    box->setObjectName(QString::fromLatin1(name));
    const QString k = QString::fromUtf8(key);
    connect(box, &QCheckBox::clicked, this, [this, k](bool on) {
        WriteSetting(QString(), kSection, k, on ? QStringLiteral("1") : QStringLiteral("0"));
        ReadAllSettings();
        if (k == QLatin1String("UrinAcetonSichtbar") || k == QLatin1String("BlutdruckSichtbar"))
            emit rowsVisibilityChanged();
    });
    return box;
}

void SettingsPage::enterPage()
{
    const AppSettings &s = Settings();
    m_blue->setChecked(s.colourScheme == 0);
    // Any scheme other than 0 checks the ranges button.
    m_ranges->setChecked(s.colourScheme != 0);
    m_acetone->setChecked(s.acetoneVisible);
    m_pressure->setChecked(s.pressureVisible);
    m_adjust->setChecked(s.adjustTime);
    m_adjustAlways->setChecked(s.adjustTimeAlways);
    m_convert->setChecked(s.convertUnits);
    m_tray->setChecked(s.sysTray);
    // The stored layout is clamped to a valid button, e.g. 5 checks the Outlook button (2) and -1
    // the first one.
    m_layout[std::clamp(s.layout, 0, 2)]->setChecked(true);
    m_defaultTimes->setText(s.defaultTimes);
    // The value on entry is kept so leaving warns only when the seconds were changed.
    m_secondsOnEnter = s.suggestionSeconds;
    m_seconds->setText(QString::number(s.suggestionSeconds));
    m_folder->setText(Paths::HandheldFolder());
    m_qtek->setVisible(QFileInfo(Paths::SmartphoneFolder()).isDir());
}

bool SettingsPage::LeaveSettingsPage()
{
    AppSettings &s = Settings();
    // A field equal to the stored times is not checked again.
    const QString field = m_defaultTimes->text().trimmed();
    if (field != s.defaultTimes) {
        const DefaultTimesCheck check = CheckDefaultTimes(field, s.amPm);
        // On a bad field the message is built from the check's text id and arguments, the field
        // gets the focus and false keeps the page open.
        if (!check.ok) {
            MessageBox::information(this, GetLanguageText(check.textId, check.arg1, check.arg2));
            m_defaultTimes->setFocus();
            return false;
        }
        // The normalised form is both stored and shown, so the next compare sees it as unchanged.
        store("Default-Uhrzeiten", check.normalised);
        m_defaultTimes->setText(check.normalised);
    }
    // A positive value different from the one on entry needs confirmation through the warning;
    // anything but Ok turns it into 0, e.g. entering 30 and cancelling stores 0.
    int seconds = SuggestionSecondsOf(m_seconds->text());
    if (seconds > 0 && seconds != m_secondsOnEnter) {
        const QString warning = GetLanguageText(103) + QLatin1Char('\n') + GetLanguageText(102) +
                                QLatin1Char('\n') + GetLanguageText(104);
        if (MessageBox::ask(this, QMessageBox::Critical, warning, QMessageBox::Ok | QMessageBox::Cancel,
                            QMessageBox::Cancel) != QMessageBox::Ok)
            seconds = 0;
    }
    // The seconds are shown and stored on every accepted leave, changed or not.
    m_seconds->setText(QString::number(seconds));
    store("InsulinvorschlagZeigenMaxSekunden", QString::number(seconds));
    m_secondsOnEnter = seconds;
    // Rereading every setting makes the in-memory values hold both stored keys before the signal
    // goes out.
    ReadAllSettings();
    emit suggestionSecondsChanged(seconds);
    return true;
}

// A non-empty text from HandheldFolderProblem rejects the path with a warning and leaves
// everything as it was; an empty path from Delete or Backspace goes through the same check.
void SettingsPage::ChooseHandheldFolder(const QString &path)
{
    const QString problem = HandheldFolderProblem(path, Paths::DataDirectory());
    if (!problem.isEmpty()) {
        MessageBox::warning(this, problem);
        return;
    }
    Paths::SetHandheldFolder(path);
    // With several patients the folder goes into the patient's profile under "CE-Sync"; otherwise
    // it is stored in the settings. Both store the value read back from Paths.
    if (Settings().multiPatient) {
        // Each patient has a handheld of their own: the folder lives in the patient's profile.
        if (!WriteKeysOnce(ProfilePathOf(Paths::DataDirectory()), QStringLiteral("CE-Sync"),
                           {{QStringLiteral("Datenverzeichnis"), Paths::HandheldFolder()}}))
            MessageBox::warning(this,
                                QStringLiteral("The handheld folder could not be stored in the profile."));
    } else {
        store("Datenverzeichnis", Paths::HandheldFolder());
    }
    m_folder->setText(Paths::HandheldFolder());
    emit handheldFolderChanged(Paths::HandheldFolder());
}

bool SettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Delete or Backspace in the folder field clears the folder and is consumed; every other key
    // and event goes on to QWidget.
    if (watched == m_folder && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            ChooseHandheldFolder(QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPage::showUnitHelp()
{
    const QString unit = ValueSettings().profileUnit;
    // The help names the other unit: mg/dl when the profile unit is mmol/l, mmol/l for any other
    // value.
    const QString other =
        unit == QLatin1String("mmol/l") ? QStringLiteral("mg/dl") : QStringLiteral("mmol/l");
    MessageBox::information(this, GetLanguageText(98, other, unit));
}
