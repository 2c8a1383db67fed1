/*
 * Connects cUpdateCheck to the main window. It supplies message boxes and frmUpdate through
 * UpdateUi, one shared page fetcher, and a dial-up function that asks through the probe program.
 * RunUpdateCheck sets the base URL, language and trace folder before each run, and pauses the sync
 * timer during manual checks. AttachSyncTimer limits how often automatic checks run and ends all
 * waits when the program quits. The first-run notice and security information are shown here as
 * well.
 */
#include "online/OnlineGui.h"

#include "languages/mLanguageText.h"
#include "netstate/DialUpProbe.h"
#include "netstate/NetState.h"
#include "online/cParseWebSite.h"
#include "online/cUpdateCheck.h"
#include "online/frmUpdate.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"
#include "ui/Shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace
{
class WindowUi : public UpdateUi
{
  public:
    // Set by RunUpdateCheck before each check. As a QPointer it reads null once the widget is
    // gone.
    QPointer<QWidget> parent;
    void message(const QString &icon, const QString &text) override
    {
        if (icon == QLatin1String("warning"))
            MessageBox::warning(parent, text);
        else
            MessageBox::information(parent, text);
    }
    bool question(const QString &text) override
    {
        return MessageBox::question(parent, text) == QMessageBox::Yes;
    }
    void showDialog(const UpdateDialogData &data) override
    {
        frmUpdate dlg(data, parent);
        dlg.exec();
    }
};

WindowUi &windowUi()
{
    // One instance for the process, shared by every check through Checker.
    static WindowUi ui;
    return ui;
}

cParseWebSite &fetcher()
{
    static cParseWebSite f;
    return f;
}

QString language()
{
    // The code in use comes first, then the saved setting, then "DE"; the result is upper-cased,
    // so "en" becomes "EN".
    QString code = LanguageCode();
    if (code.isEmpty())
        code = Settings().language;
    return code.isEmpty() ? QStringLiteral("DE") : code.toUpper();
}

QElapsedTimer g_sinceStart;
QElapsedTimer g_sinceLastStep;

// Finds the timer by its object name in any top-level window; returns null when there is none.
QTimer *syncTimer()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = w->findChild<QTimer *>(QStringLiteral("tmrCeSync")))
            return t;
    return nullptr;
}
} // namespace

QString OnlineGui::SiteBaseUrl()
{
    const QString configured =
        ReadSetting(QString(), QStringLiteral("UpdateCheck"), QStringLiteral("BaseUrl")).trimmed();
    if (!configured.isEmpty() && IsAllowedSiteUrl(QUrl(configured)))
        return configured;
    return QStringLiteral("https://www.glykodo.de");
}

cUpdateCheck &OnlineGui::Checker()
{
    // Created on the first call and kept for the rest of the run. Its lambdas read the folder and
    // debug settings again on every call.
    static std::unique_ptr<cUpdateCheck> checker;
    if (!checker) {
        UpdateEnvironment env;
        env.fetcher = &fetcher();
        env.ui = &windowUi();
        env.dialUpState = [] {
            NetState::ProbeOptions o;
            o.programFolder = Paths::ProgramFolder();
            o.traced = Settings().extendedDebug;
            return NetState::GetDialUpState(true, o).dialUp;
        };
        env.offline = [] { return NetState::IsOfflineMode(); };
        checker = std::make_unique<cUpdateCheck>(env);
    }
    return *checker;
}

void OnlineGui::RunUpdateCheck(QWidget *parent, bool manual)
{
    cUpdateCheck &c = Checker();
    // A tick that arrives while a check is waiting in its nested loop returns here instead of
    // starting a second check.
    if (c.busy())
        return;
    windowUi().parent = parent;
    c.environment().baseUrl = SiteBaseUrl();
    c.environment().language = language();
    // ExtendedDebug is read again on every run, so turning it on affects the next check.
    fetcher().setTraceFolder(
        ParseBool(ReadSetting(QString(), QStringLiteral("Einstellungen"), QStringLiteral("ExtendedDebug")))
            ? Paths::ProgramFolder()
            : QString());
    // Held as a QPointer, because the timer's window may be destroyed during the check's nested
    // waits.
    QPointer<QTimer> timer = manual ? syncTimer() : nullptr;
    const bool wasActive = timer && timer->isActive();
    if (wasActive)
        timer->stop();
    if (manual)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    c.fCheckUpdates(manual);
    if (manual)
        QApplication::restoreOverrideCursor();
    // The timer is restarted only if it was running before and the program is not closing.
    if (wasActive && timer && !NetState::WaitsAborted())
        timer->start();
}

void OnlineGui::AttachSyncTimer(QTimer *tmrCeSync, QWidget *mainWindow)
{
    g_sinceStart.start();
    QPointer<QWidget> window = mainWindow;
    QObject::connect(tmrCeSync, &QTimer::timeout, mainWindow, [window] {
        // Automatic checks are throttled: a tick 90 s after start is skipped; one at 125 s runs,
        // and the ticks during the next 20 s are skipped.
        if (!window || Checker().busy() || g_sinceStart.elapsed() < 2 * 60 * 1000)
            return;
        if (g_sinceLastStep.isValid() && g_sinceLastStep.elapsed() < 20 * 1000)
            return;
        // The 20 s interval is counted from the start of this step, not from its end.
        g_sinceLastStep.start();
        RunUpdateCheck(window, false);
    });
    // Closing the window ends every network and probe wait at once.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { NetState::AbortWaits(); });
}

void OnlineGui::ShowSecurityInfo(QWidget *parent, const QString &lang)
{
    const QString file = UpdateCheckRules::SecurityInfoFile(lang);
    if (QFileInfo(file).isFile()) {
        Shell::open(file);
        return;
    }
    MessageBox::warning(parent, UpdateCheckRules::MissingSecurityInfoText(lang, QUrl(SiteBaseUrl()).host()));
}

void OnlineGui::ShowFirstRunNoticeIfDue(QWidget *parent)
{
    // The flag is written before the question is shown, so the notice appears only once, even
    // after Cancel.
    if (ParseBool(
            ReadSetting(QString(), QStringLiteral("Einstellungen"), QStringLiteral("SecurityMessageShown"))))
        return;
    WriteSetting(QString(), QStringLiteral("Einstellungen"), QStringLiteral("SecurityMessageShown"),
                 QStringLiteral("-1"));
    const QString lang = language();
    if (MessageBox::question(parent, UpdateCheckRules::FirstRunNoticeText(lang), QStringLiteral("Glykodo"),
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok)
        ShowSecurityInfo(parent, lang);
}
