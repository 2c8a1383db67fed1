#include "app/frmMain.h"

#include "app/AboutPage.h"
#include "app/SettingsPage.h"
#include "app/frmWeitereEinstellungen.h"
#include "daysheet/DaySheetPage.h"
#include "evaluation/DiagnosisPage.h"
#include "evaluation/StatisticsPage.h"
#include "imports/Diabass.h"
#include "imports/ImportGui.h"
#include "imports/MeterGui.h"
#include "languages/LanguageGui.h"
#include "languages/frmSprache.h"
#include "languages/frmUebersetzen.h"
#include "languages/mLanguageText.h"
#include "online/OnlineGui.h"
#include "profile/ProfilePage.h"
#include "reports/ReportGui.h"
#include "reports/ReportRun.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/StartUp.h"
#include "store/mGlobSub.h"
#include "sync/SyncGui.h"
#include "ui/MessageBox.h"
#include "ui/OrvProgressBar.h"
#include "ui/OrvTab.h"
#include "ui/PageIcon.h"
#include "ui/Shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
// 15 twips are one pixel at 96 dpi.
constexpr int twips(int t)
{
    return t / 15;
}
} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Glykodo"));
    setWindowIcon(PageIcon::icon(PageIcon::Uebersicht));
}

frmMain::~frmMain() = default;

QWidget *frmMain::page(int index) const
{
    return index >= 0 && index < 6 ? m_pages[index] : nullptr;
}

bool frmMain::StartUp(const QStringList &arguments)
{
    // The write check ran in main() before any window; here the settings are bound and read.
    resize(twips(6060), twips(6240));
    const bool firstStart = !QFileInfo::exists(Paths::ProgramFolder() + QStringLiteral("Glykodo.ini"));
    MigrateSettings();

    QString language = ReadSetting(QString(), QStringLiteral("Einstellungen"), QStringLiteral("Sprache"));
    if (language.isEmpty() || !IsValidLanguageCode(language)) {
        frmSprache::Choose(nullptr);
        language = ReadSetting(QString(), QStringLiteral("Einstellungen"), QStringLiteral("Sprache"));
        if (language.isEmpty())
            language = QStringLiteral("DE");
    }
    ReadAllSettings();
    InitLanguage(language);
    SetLanguageTextProvider([](int id) { return GetLanguageText(id); });

    StartUpSteps::ResolveDataDirectory();
    QDir().mkpath(Paths::DataDirectory());

    buildPages();
    if (Settings().multiPatient)
        m_profile->fillPatients();
    m_profile->fProfilLesen();
    applyLayout(Settings().layout);
    fInitLanguage();
    connect(&LanguageNotifier::instance(), &LanguageNotifier::LanguageChanged, this, &frmMain::fInitLanguage);
    // The 6060 x 6240 twips of the start size are too small for a page at today's fonts: the
    // window opens at least large enough to show every page whole, with all tabs in a row.
    fitWindowToPages();

    // Tray icon with the program title; its menu restores the window or ends the program.
    m_trayMenu = new QMenu(this);
    QAction *restore = m_trayMenu->addAction(QStringLiteral("Glykodo"));
    connect(restore, &QAction::triggered, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    QAction *quit = m_trayMenu->addAction(GetLanguageText(176, QStringLiteral(" ")).trimmed());
    quit->setObjectName(QStringLiteral("mnuBeenden"));
    connect(quit, &QAction::triggered, this, &frmMain::exitProgram);
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(QStringLiteral("Glykodo"));
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) {
            showNormal();
            raise();
            activateWindow();
        }
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();

    // The day sheet is the page people use every day: start there.
    m_tab->setCurrTab(PageUebersicht);
    onCurrentChanged(PageUebersicht);

    if (firstStart) {
        const QString doc =
            language == QLatin1String("DE") && QFileInfo::exists(Paths::SharedFile("QuickStartDe.doc"))
                ? Paths::SharedFile("QuickStartDe.doc")
                : Paths::SharedFile("QuickStartEn.doc");
        if (QFileInfo::exists(doc))
            Shell::open(doc);
    }

    // Update check: the first-run notice, then its step on the sync timer (which later sync
    // passes share).
    OnlineGui::ShowFirstRunNoticeIfDue(this);
    auto *tmrCeSync = new QTimer(this);
    tmrCeSync->setObjectName(QStringLiteral("tmrCeSync"));
    tmrCeSync->setInterval(Settings().syncIntervalSec * 1000);
    {
        // Handheld sync, first on the tick: the cycle runs before the update check.
        SyncGui::WindowHooks hooks;
        hooks.saveChangedDay = [this](bool atChangeTime) { return m_daySheet->saveForSync(atChangeTime); };
        hooks.reloadAfterPass = [this] {
            // Unsaved edits on the profile page stay; the day sheet always shows the merged day.
            if (!m_profile->isDirty())
                m_profile->fProfilLesen();
            m_daySheet->reloadProfile();
            m_daySheet->enterPage();
        };
        SyncGui::AttachSyncTimer(tmrCeSync, this, hooks);
        if (auto *sync = m_settings->findChild<QAbstractButton *>(QStringLiteral("cmdSync")))
            connect(sync, &QAbstractButton::clicked, this, [this] { SyncGui::RunManualSync(this); });
        connect(m_settings, &SettingsPage::handheldFolderChanged, this, [] { SyncGui::TickNow(); });
        // Column operations and a patient change must not meet a pass (nor the update check).
        connect(m_daySheet, &DaySheetPage::syncPauseRequested, tmrCeSync, &QTimer::stop);
        connect(m_daySheet, &DaySheetPage::syncResumeRequested, tmrCeSync, qOverload<>(&QTimer::start));
        connect(m_profile, &ProfilePage::patientChanging, tmrCeSync, &QTimer::stop);
        connect(m_profile, &ProfilePage::patientChanged, tmrCeSync, qOverload<>(&QTimer::start));
        // The pump dialog writes the pump file a pass may copy.
        connect(m_profile, &ProfilePage::pumpDialogRequested, tmrCeSync, &QTimer::stop);
        connect(m_profile, &ProfilePage::pumpDialogClosed, tmrCeSync, qOverload<>(&QTimer::start));
    }
    OnlineGui::AttachSyncTimer(tmrCeSync, this);
    {
        // File imports and the DIABASS exchange never meet a sync pass: the shown day is saved
        // and the timer stopped before, the day reloaded and the timer restarted after.
        ImportWindowHooks hooks;
        hooks.syncBusy = [] { return SyncGui::IsBusy(); };
        hooks.pause = [this, tmrCeSync] {
            tmrCeSync->stop();
            if (m_daySheet->saveForSync(false))
                return true;
            tmrCeSync->start();
            return false;
        };
        hooks.resume = [this, tmrCeSync] {
            m_daySheet->reloadProfile();
            m_daySheet->enterPage();
            tmrCeSync->start();
        };
        m_diabass = new DiabassHost(this, hooks);
        m_diabass->PrepareDiabassExchange();
        if (auto *import = m_settings->findChild<QAbstractButton *>(QStringLiteral("cmdImport")))
            connect(import, &QAbstractButton::clicked, this, [this] {
                cmdImport_Click(this, m_settings->findChild<OrvProgressBar *>(QStringLiteral("pbarImport")),
                                *m_diabass);
            });
    }
    MeterGui::Attach(m_daySheet, tmrCeSync, this);
    tmrCeSync->start();

    for (const QString &a : arguments)
        if (a.compare(QLatin1String("/minimized"), Qt::CaseInsensitive) == 0)
            m_startMinimized = true;
    bool translate = false;
    for (const QString &a : arguments)
        translate |= a.compare(QLatin1String("/translate"), Qt::CaseInsensitive) == 0 ||
                     a.startsWith(QLatin1String("Translate:"), Qt::CaseInsensitive);
    if (translate)
        StartTranslationEditor(arguments, nullptr);
    return true;
}

void frmMain::buildPages()
{
    m_tab = new OrvTab(this);
    m_tab->setObjectName(QStringLiteral("tabMain"));
    setCentralWidget(m_tab);

    m_profile = new ProfilePage(this);
    m_daySheet = new DaySheetPage(this);
    m_statistics = new StatisticsPage(this);
    ReportGui::Attach(m_statistics);
    // An export template named "Diabass" writes the DIABASS exchange file instead.
    Report::SetDiabassExport([](const QString &, const QDate &from, const QDate &to, int slotIndex) {
        const DiabassExportResult r =
            ExportToDiabass(DiabassExportRequestFor(Paths::DataDirectory(), from, to, slotIndex));
        return Report::DiabassMeldung{r.message, r.warning};
    });
    m_diagnose = new DiagnosisPage(this);
    m_settings = new SettingsPage(this);
    m_about = new AboutPage(this);
    m_pages[PageProfil] = m_profile;
    m_pages[PageUebersicht] = m_daySheet;
    m_pages[PageStatistik] = m_statistics;
    m_pages[PageDiagnose] = m_diagnose;
    m_pages[PageEinstellungen] = m_settings;
    m_pages[PageUeber] = m_about;
    for (int i = 0; i < 6; ++i)
        m_tab->addPage(m_pages[i], PageCaption(i), OutlookCaption(i), PageIcon::icon(i));

    connect(m_tab, &OrvTab::Switch, this, &frmMain::onSwitch);
    connect(m_tab, &OrvTab::currentChanged, this, &frmMain::onCurrentChanged);
    connect(m_settings, &SettingsPage::layoutChanged, this, &frmMain::applyLayout);
    connect(m_settings, &SettingsPage::languageDialogRequested, this, &frmMain::openLanguageDialog);
    connect(m_settings, &SettingsPage::furtherSettingsRequested, this, &frmMain::openFurtherSettings);
    connect(m_settings, &SettingsPage::rowsVisibilityChanged, m_daySheet,
            [this] { m_daySheet->arrangeRows(); });
    connect(m_settings, &SettingsPage::colourSchemeChanged, m_daySheet,
            [this] { m_daySheet->settingsChanged(); });
    connect(m_settings, &SettingsPage::suggestionSecondsChanged, m_daySheet,
            [this] { m_daySheet->settingsChanged(); });
    connect(m_profile, &ProfilePage::patientChanged, this, &frmMain::patientChanged);
}

void frmMain::fInitLanguage()
{
    for (int i = 0; i < 6; ++i) {
        m_tab->setTabCaption(i, PageCaption(i));
        m_tab->setOutlookCaption(i, OutlookCaption(i));
    }
    QList<QWidget *> roots;
    for (QWidget *p : m_pages)
        roots << p;
    ::fInitLanguage(this, roots);
    if (m_about)
        m_about->refresh();
    if (m_trayMenu) {
        const auto actions = m_trayMenu->actions();
        if (actions.size() > 1)
            actions[1]->setText(GetLanguageText(176, QStringLiteral(" ")).trimmed());
    }
}

void frmMain::onSwitch(int oldTab, int newTab, bool *cancel)
{
    if (oldTab == newTab)
        return;
    if (oldTab == PageEinstellungen && !m_settings->LeaveSettingsPage()) {
        *cancel = true;
        return;
    }
    if (oldTab == PageUebersicht && !m_daySheet->leavePage()) {
        *cancel = true;
        return;
    }
    if (oldTab == PageProfil && m_profile->isDirty())
        m_profile->fProfilSpeichern();
    m_daySheet->hideBolusSuggestion();
}

void frmMain::onCurrentChanged(int tab)
{
    switch (tab) {
    case PageProfil:
        m_profile->fProfilLesen();
        break;
    case PageUebersicht:
        m_daySheet->reloadProfile();
        m_daySheet->enterPage();
        break;
    case PageStatistik:
        m_statistics->enterPage();
        break;
    case PageEinstellungen:
        m_settings->enterPage();
        break;
    case PageUeber:
        m_about->refresh();
        break;
    default:
        break;
    }
}

void frmMain::applyLayout(int style)
{
    if (style < 0 || style > 2)
        style = 0;
    m_tab->setTabStyle(style);
    m_tab->setIconSize(style == 2 ? 1 : 0);
    if (style == 2) {
        // The Outlook bar needs more room; keep the window on the screen.
        QSize want = size().expandedTo(QSize(twips(8100), twips(6345)));
        resize(want);
        if (QScreen *s = screen()) {
            QRect avail = s->availableGeometry();
            QRect g = frameGeometry();
            if (!avail.contains(g))
                move(std::max(avail.left(), std::min(g.left(), avail.right() - g.width())),
                     std::max(avail.top(), std::min(g.top(), avail.bottom() - g.height())));
        }
    }
}

void frmMain::fitWindowToPages()
{
    if (QLayout *l = layout())
        l->activate();
    QSize want = size().expandedTo(sizeHint());
    if (QScreen *s = screen()) {
        // Never larger than the screen's free area (less the window frame the system adds).
        const QSize frame = frameGeometry().size() - geometry().size();
        want = want.boundedTo(s->availableGeometry().size() - frame).expandedTo(minimumSizeHint());
    }
    resize(want);
}

void frmMain::openLanguageDialog()
{
    // With a translation language set, the button also opens the translation editor.
    StartTranslationEditor({}, nullptr);
    frmSprache::Choose(this);
    ReadAllSettings();
    InitLanguage(ReadSetting(QString(), QStringLiteral("Einstellungen"), QStringLiteral("Sprache")));
    m_settings->enterPage();
}

void frmMain::openFurtherSettings()
{
    frmWeitereEinstellungen dlg(this);
    connect(&dlg, &frmWeitereEinstellungen::chartOptionsChanged, this, [this] { m_statistics->enterPage(); });
    dlg.exec();
}

void frmMain::patientChanged()
{
    m_daySheet->reloadProfile();
    m_daySheet->enterPage();
}

bool frmMain::saveBeforeClose()
{
    // A day that could not be saved keeps the window open: nothing typed may be lost.
    if (m_tab && m_tab->currTab() == PageUebersicht && !m_daySheet->leavePage())
        return false;
    if (m_tab && m_tab->currTab() == PageProfil && m_profile->isDirty())
        m_profile->fProfilSpeichern();
    return true;
}

void frmMain::exitProgram()
{
    m_exiting = true;
    close();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (Settings().sysTray && !m_exiting && m_tray && m_tray->isVisible()) {
        // Closing only minimises; the tray icon brings the window back.
        event->ignore();
        hide();
        return;
    }
    if (!saveBeforeClose()) {
        m_exiting = false;
        event->ignore();
        return;
    }
    if (m_tray)
        m_tray->hide();
    event->accept();
    qApp->quit();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_diabass && !m_diabassChecked) {
        // The exchange folder is looked at once when the window first comes up.
        m_diabassChecked = true;
        QTimer::singleShot(0, m_diabass, &DiabassHost::FolderCheck);
    }
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray && m_tray->isVisible())
        hide();
}
