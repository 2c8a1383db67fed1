#pragma once
// The update check: asks the product web site which versions of the program's components are
// current, with the gates of the automatic check (interval, back-off, "Auto"), the notice after
// days without success, and the data of the update dialog. QtCore only: messages, the question
// and the dialog go through UpdateUi, the page fetch through WebFetcher, the dial-up state and
// the offline flag through plain functions, every "now" through Clock.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class WebFetcher;

struct UpdateRow {
    QString name;      // component name of the reply ("WIN32", "LANGEN", ...)
    QString desc;      // DESC
    QString mark;      // "!" for an update, else ""
    QString installed; // installed version ("-" none, "???" unknown)
    QString offered;   // VERSION
    QString date;      // DATE in the system's format, "" when unreadable
    QString comment;   // COMMENT with "||" as line breaks
    QString filename;  // FILENAME: only shown, never fetched or run
};

struct UpdateDialogData {
    bool show = false;
    bool manual = false; // the notify options are hidden
    QList<UpdateRow> rows;
    QString updateKey;
    QString news;
    QString changeLog;
    int interval = 0; // cboZeitraum preset (0..3)
    QString email;    // txtEmail preset
    QString siteName; // for the header "Version <site>"
    QString downloadUrl(const QString &email) const;
    QString baseUrl;
    QString language;
};

struct UpdateRequest {
    int access = 1;
    QString url;
    int status = -1; // -1: no HTTP answer
    qint64 bytes = 0;
    QString lastError;
};

struct UpdateMessage {
    QString icon; // "information", "warning" or "question"
    QString text;
};

// What the check shows. The window answers with real dialogs; tests and the CLI record.
class UpdateUi
{
  public:
    virtual ~UpdateUi() = default;
    virtual void message(const QString &icon, const QString &text) = 0;
    virtual bool question(const QString &text) = 0; // Yes/No; true for Yes
    // Shows the dialog modally; the dialog applies its own close (ApplyUpdateDialogClose).
    virtual void showDialog(const UpdateDialogData &data) = 0;
};

struct UpdateEnvironment {
    WebFetcher *fetcher = nullptr;
    UpdateUi *ui = nullptr;
    std::function<int()> dialUpState; // 0..3
    std::function<bool()> offline;
    QString baseUrl = QStringLiteral("https://www.glykodo.de");
    QString language = QStringLiteral("DE");
};

class cUpdateCheck
{
  public:
    enum class Result { Reply, NoReply, Skipped, Offline, Busy };
    explicit cUpdateCheck(UpdateEnvironment env) : m_env(std::move(env)) {}

    // One check; `manual` from the "Update-Check" button, else from the sync timer.
    Result fCheckUpdates(bool manual);

    int failures() const { return m_failures; }
    void setFailures(int n) { m_failures = n; }
    bool busy() const { return m_busy; }
    UpdateEnvironment &environment() { return m_env; }

    // Of the last run.
    QString skipReason() const { return m_skipReason; } // "interval", "backoff", "auto-off" or ""
    const QList<UpdateRequest> &requests() const { return m_requests; }
    bool hasDialog() const { return m_hasDialog; }
    const UpdateDialogData &dialog() const { return m_dialog; }

    // Fills the dialog data from a reply (the dialog's InitDialog); returns whether to show it.
    bool InitDialog(const QString &reply, bool manual, UpdateDialogData &data);

    // The installed version of a component as the reply names it.
    QString InstalledVersion(const QString &name, bool manual);

  private:
    QString fetch(int access, const QString &url, int seconds);
    QString siteName() const;
    void trace(int step);

    UpdateEnvironment m_env;
    bool m_busy = false;
    int m_failures = 0;
    int m_interval = -1; // read once per run
    bool m_traced = false;
    QString m_ppc, m_sp; // cached installed handheld versions
    QString m_skipReason;
    QList<UpdateRequest> m_requests;
    bool m_hasDialog = false;
    UpdateDialogData m_dialog;
};

// cmdSchliessen of the dialog: "SkipVersion" ("" or the update key), "Interval" and a valid
// e-mail address are stored.
void ApplyUpdateDialogClose(const UpdateDialogData &data, bool skipThisUpdate, int intervalIndex,
                            const QString &email);

// cmdDownload: a valid address is stored in "Email".
void StoreUpdateEmail(const QString &email);

namespace UpdateCheckRules
{
// C and W in days for "Interval" (anything but 1..3 counts as 0).
int CheckDays(int interval);
int WarnDays(int interval);
int IntervalOf(const QString &text);
// A stored date "dd.MM.yyyy hh:mm:ss" (or an older "dd.MM.yyyy"); invalid when unreadable or in
// the future.
QDateTime StoredDate(const QString &text, const QDateTime &now);
QString DateText(const QDateTime &moment);
// Whole 24-hour periods from `from` to `to`.
qint64 WholeDays(const QDateTime &from, const QDateTime &to);
// Fourteen digits yyyyMMddhhmmss in the system's short date and time format; "" when unreadable.
QString ReplyDate(const QString &digits);
// Reply "Number" values: above `max` counts as max, non-numeric or negative as 0.
int BoundedNumber(const QString &text, int max);
// Control characters removed.
QString CleanValue(const QString &text);
bool IsGermanCode(const QString &code);
// Contains "@" and not the product's own domain.
bool IsValidEmail(const QString &address);
// The address of a request: base without trailing "/" + "/default.asp?" + name=value with the
// value percent-encoded ("/" kept).
QString RequestUrl(const QString &baseUrl, const QString &name, const QString &value);
QString SecurityInfoFile(const QString &language);
QString MissingSecurityInfoText(const QString &language, const QString &siteName);
QString FirstRunNoticeText(const QString &language);
} // namespace UpdateCheckRules
