/*
 * Runs the window side of imports. DiabassHost polls the exchange folder on its timer and offers
 * waiting files in frmDiabass, while cmdImport_Click handles a file picked in the file dialog.
 * Both share g_importRunning, so a second import never starts while one runs, and both wrap the
 * work in an ImportPause: its pause hook runs first and its resume hook runs when it leaves scope.
 * While the sync hook reports busy, no import starts; the timer simply tries again on its next
 * tick, and the button shows a message instead.
 */
#include "imports/ImportGui.h"

#include "imports/Diabass.h"
#include "imports/FileImport.h"
#include "imports/GlucoControlMdb.h"
#include "imports/frmDiabass.h"
#include "imports/frmGCInsulinAuswahl.h"
#include "store/Settings.h"
#include "ui/MessageBox.h"
#include "ui/OrvProgressBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace
{
// Nothing else imports while one import runs (events are let through during the work).
bool g_importRunning = false;

// Scope guard around one import. ok is true when no pause hook is set or the hook succeeds, and
// resume runs on destruction only then, so a refused pause is never followed by a resume. It holds
// a reference to the hooks, which must outlive it.
struct ImportPause {
    explicit ImportPause(const ImportWindowHooks &h) : hooks(h) { ok = !hooks.pause || hooks.pause(); }
    ~ImportPause()
    {
        if (ok && hooks.resume)
            hooks.resume();
    }
    const ImportWindowHooks &hooks;
    bool ok;
};
} // namespace

DiabassHost::DiabassHost(QWidget *window, ImportWindowHooks hooks)
    : QObject(window), m_window(window), m_hooks(std::move(hooks)), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("tmrDiabass"));
    // 60000 ms, so while the timer runs the folder is checked once a minute.
    m_timer->setInterval(60000);
    connect(m_timer, &QTimer::timeout, this, &DiabassHost::FolderCheck);
}

QString DiabassHost::folder() const
{
    // The exchange folder lives in the timer's "tag" property, set by PrepareDiabassExchange. An
    // empty value means no folder, and FolderCheck then returns at once.
    return m_timer->property("tag").toString();
}

void DiabassHost::PrepareDiabassExchange()
{
    const DiabassExchange x = ::PrepareDiabassExchange();
    m_ownFolder = x.ownFolder;
    m_timer->setProperty("tag", x.folder);
    // Without a folder the timer stays stopped.
    if (!x.folder.isEmpty())
        m_timer->start();
}

void DiabassHost::FolderCheck()
{
    const QString dir = folder();
    // m_checking blocks a nested check while the dialog's event loop runs, and g_importRunning
    // blocks one while a button import lets events through.
    if (dir.isEmpty() || !QDir(dir).exists() || m_checking || g_importRunning)
        return;
    if (m_hooks.syncBusy && m_hooks.syncBusy())
        return; // the next tick tries again
    m_checking = true;
    const bool wasActive = m_timer->isActive();
    // The timer is stopped for the duration of the modal dialog, so no tick arrives while it is
    // open.
    m_timer->stop();
    // m_offered is passed so files already offered in this run are left out; clearOffered empties
    // it so they are offered again.
    const QVector<DiabassOffer> offers = DiabassFilesToOffer(dir, m_offered);
    if (!offers.isEmpty()) {
        frmDiabass::Hooks hooks;
        hooks.import = [this](const QString &path, const DiabassImportCallbacks &cb) {
            // Each file import takes its own pause. If the pause is refused, a message result
            // comes back and g_importRunning is never set.
            ImportPause pause(m_hooks);
            if (!pause.ok) {
                DiabassImportResult r;
                r.message =
                    QStringLiteral("The following error occurred while importing Diabass data: the shown "
                                   "day could not be saved\r\nImport canceled.");
                return r;
            }
            g_importRunning = true;
            const DiabassImportResult r = ImportDiabassFile(path, Paths::DataDirectory(), cb);
            g_importRunning = false;
            return r;
        };
        frmDiabass dialog(offers, m_ownFolder, m_offered, hooks, m_window);
        dialog.exec();
    }
    if (wasActive || !dir.isEmpty())
        m_timer->start();
    m_checking = false;
}

QString ImportFileFilter()
{
    return QStringLiteral(
        "Csv-Import (*.csv *.txt);;GlucoControl-Import (GlucoControl.mdb);;Alle Dateien (*)");
}

void cmdImport_Click(QWidget *parent, OrvProgressBar *pbarImport, DiabassHost &host)
{
    if (g_importRunning)
        return;
    const QString path =
        FileDialog::getOpenFileName(parent, QStringLiteral("Import"), QString(), ImportFileFilter());
    if (path.isEmpty())
        return;
    const ImportKind kind = ImportKindOf(path);
    // Picking the DIABASS check entry forgets what was offered and runs the folder check at once,
    // so every waiting file is offered again.
    if (kind == ImportKind::DiabassCheck) {
        host.clearOffered();
        host.FolderCheck();
        return;
    }
    if (host.hooks().syncBusy && host.hooks().syncBusy()) {
        MessageBox::information(parent,
                                QStringLiteral("The synchronisation is running. Please start the import "
                                               "again when it has finished."));
        return;
    }
    // The pause stays in scope until the function returns, so resume runs only after the result
    // message has been closed.
    ImportPause pause(host.hooks());
    if (!pause.ok)
        return;
    g_importRunning = true;
    // Holds the last percentage drawn. Starting at -1 makes the first progress call with a bar
    // draw, because any computed percentage is 0 or more.
    int shown = -1;
    ImportCallbacks cb;
    cb.confirm = [parent](qint64 n) {
        return MessageBox::question(parent, ImportQuestionText(n), QString(),
                                    QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Ok) == QMessageBox::Ok;
    };
    const QString dataDirectory = Paths::DataDirectory();
    cb.chooseInsulin = [parent, dataDirectory](const QVector<InsulinType> &types, InsulinChoice &choice,
                                               bool otus) {
        frmGCInsulinAuswahl dialog(types, otus, ReadInsulinMapping(dataDirectory), parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choice = dialog.choice();
        return true;
    };
    cb.progress = [&](qint64 v, qint64 max) {
        // For example, v = 250 of max = 1000 gives 25. The bar is redrawn and events are processed
        // only when the whole percentage changes, and user input is excluded while that happens.
        const int percent = max > 0 ? int(100 * v / max) : 0;
        if (pbarImport && percent != shown) {
            shown = percent;
            pbarImport->Flood(percent);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    if (pbarImport) {
        pbarImport->FloodInit(100);
        pbarImport->show();
    }
    // Only the GlucoControl kind takes the database path; every other kind left at this point goes
    // to ImportTextFile.
    const ImportOutcome o = kind == ImportKind::GlucoControl ? ImportGlucoControl(path, dataDirectory, cb)
                                                             : ImportTextFile(path, dataDirectory, cb);
    if (pbarImport) {
        pbarImport->FloodEnd();
        pbarImport->hide();
    }
    // Cleared before the result is shown, so a folder check that fires during the message box is
    // no longer blocked.
    g_importRunning = false;
    if (o.icon == ImportOutcome::Icon::Warning)
        MessageBox::warning(parent, o.message);
    else
        MessageBox::information(parent, o.message);
}
