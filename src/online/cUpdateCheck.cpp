/*
 * Runs the update check: it decides from stored dates, the interval and a failure back-off whether
 * an automatic run may go ahead, builds a request address from the language, the handheld and
 * smartphone install flags and the installation number, and fetches it through the WebFetcher with
 * access type 1 first and type 2 as the fallback. An accepted reply has its tags removed and is
 * read as INI text by InitDialog, which fills UpdateDialogData with one row per offered item, the
 * news and a separately fetched change log. fCheckUpdates keeps state across runs in members: a
 * failure count, a cached interval, cached handheld versions, a busy flag and the list of requests
 * made in the current run. InitDialog is only called by fCheckUpdates once a reply has been
 * accepted, and the dialog is shown only when InitDialog returns true.
 */
#include "online/cUpdateCheck.h"

#include "languages/mLanguageText.h"
#include "netstate/NetState.h"
#include "online/cParseWebSite.h"
#include "store/Clock.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace
{
// Settings section for the update-check keys (Interval, Email, SkipVersion, LastTry, LastCheck,
// ManMessShown, Auto, VerStep, Read); kMain holds Debug, ExtendedDebug and DWord.
const QString kSection = QStringLiteral("UpdateCheck");
const QString kMain = QStringLiteral("Einstellungen");
// IsValidEmail rejects any address containing this domain, compared case-insensitively.
const QString kOwnDomain = QStringLiteral("glykodo.de");
// Upper bounds for the entry and news counts taken from a reply, applied through BoundedNumber, so
// a huge Number value cannot drive a long loop.
constexpr int kMaxEntries = 200;
constexpr int kMaxNews = 50;

QString setting(const QString &key, const QString &def = QString())
{
    return ReadSetting(QString(), kSection, key, def);
}

void store(const QString &section, const QString &key, const QString &value)
{
    WriteSetting(QString(), section, key, value);
}

// The reply marks line breaks inside a single INI value with "||", so "a||b" becomes "a" and "b"
// on two lines; only the by-value copy is changed.
QString lineBreaks(QString text)
{
    return text.replace(QLatin1String("||"), QLatin1String("\n"));
}

// An empty folder stays empty instead of becoming "/", and a folder already ending in '/' gets no
// second one.
QString withSlash(const QString &dir)
{
    return dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}
} // namespace

// ---------------------------------------------------------------------------------------------
int UpdateCheckRules::IntervalOf(const QString &text)
{
    // Anything that is not a number from 0 to 3 falls back to 0, so " 2 " gives 2 while "5" or "x"
    // give 0.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= 0 && v <= 3 ? v : 0;
}

int UpdateCheckRules::CheckDays(int interval)
{
    // Days between automatic checks for interval index 0..3; an index outside that range is
    // treated as 0 (one day).
    static const int c[4] = {1, 7, 14, 30};
    return c[interval >= 0 && interval <= 3 ? interval : 0];
}

int UpdateCheckRules::WarnDays(int interval)
{
    // Days without a successful check before the automatic run warns; for example, interval 3
    // waits 30 days.
    static const int w[4] = {7, 14, 30, 30};
    return w[interval >= 0 && interval <= 3 ? interval : 0];
}

QDateTime UpdateCheckRules::StoredDate(const QString &text, const QDateTime &now)
{
    const QString t = text.trimmed();
    // The full date-and-time form is tried first, then a date-only text, which is read as midnight
    // of that day.
    QDateTime d = QDateTime::fromString(t, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    if (!d.isValid())
        d = QDateTime(QDate::fromString(t, QStringLiteral("dd.MM.yyyy")), QTime(0, 0));
    // A date ahead of the clock would hold the check back for as long; it counts as unset.
    if (!d.isValid() || d > now)
        return {};
    return d;
}

QString UpdateCheckRules::DateText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Whole seconds divided by 86400 and truncated, so 47 hours gives 1; the result is negative when
// `to` lies before `from`.
qint64 UpdateCheckRules::WholeDays(const QDateTime &from, const QDateTime &to)
{
    return from.secsTo(to) / 86400;
}

QString UpdateCheckRules::ReplyDate(const QString &digits)
{
    const QString d = digits.trimmed();
    // Exactly 14 characters in the yyyyMMddhhmmss layout; a shorter value, or one with separators,
    // gives an empty string.
    static const QRegularExpression re(QStringLiteral("^\\d{14}$"));
    if (!re.match(d).hasMatch())
        return {};
    const QDateTime dt = QDateTime::fromString(d, QStringLiteral("yyyyMMddhhmmss"));
    if (!dt.isValid())
        return {};
    // Shown in the short format of the default locale.
    return QLocale().toString(dt, QLocale::ShortFormat);
}

int UpdateCheckRules::BoundedNumber(const QString &text, int max)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // QChar::isDigit also accepts digits from other scripts, so the code-point check limits input
    // to ASCII; "+5", "-1" and "1e3" all give 0.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return 0;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // Text made only of digits can fail toLongLong only by being too long, for example 30 digits,
    // so it is clamped to max.
    if (!ok)
        return max; // more digits than fit: far above any bound
    // For example, "500" with max 200 gives 200.
    return int(qMin<qlonglong>(v, max));
}

QString UpdateCheckRules::CleanValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // CR, LF and tab fall under Other_Control, so together with the Unicode line and paragraph
    // separators every value is kept to a single line before it is stored or shown.
    for (QChar c : text)
        if (c.category() != QChar::Other_Control && c != QChar::LineSeparator &&
            c != QChar::ParagraphSeparator)
            out += c;
    return out;
}

bool UpdateCheckRules::IsGermanCode(const QString &code)
{
    return IsGermanLanguage(code.toUpper());
}

bool UpdateCheckRules::IsValidEmail(const QString &address)
{
    return address.contains(QLatin1Char('@')) && !address.contains(kOwnDomain, Qt::CaseInsensitive);
}

QString UpdateCheckRules::RequestUrl(const QString &baseUrl, const QString &name, const QString &value)
{
    // Trailing slashes are removed so the fixed path is not joined with "//". The value is
    // percent-encoded but '/' is left as it is, so file paths keep their slashes; the name itself
    // is not encoded.
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/default.asp?") + name + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
}

QString UpdateCheckRules::SecurityInfoFile(const QString &language)
{
    // German language codes select the German file and every other code the English one;
    // Paths::SharedFile resolves the name.
    return Paths::SharedFile(IsGermanCode(language)
                                 ? QStringLiteral("_ReadMe!UpdateCheck-SecurityInfoDe.txt")
                                 : QStringLiteral("_ReadMe!UpdateCheck-SecurityInfoEn.txt"));
}

QString UpdateCheckRules::MissingSecurityInfoText(const QString &language, const QString &siteName)
{
    if (IsGermanCode(language))
        return QStringLiteral(
                   "Sie haben die entsprechende Readme Datei aus dem heruntergeladenen Zip-Archiv nicht "
                   "ins Programmverzeichnis dekomprimiert! Bitte lesen Sie die Security-Hinweise direkt "
                   "in der ReadMe-Datei im Zip-Archiv nach oder besuchen Sie ") +
               siteName + QStringLiteral(" für diese Informationen!");
    return QStringLiteral(
               "You have not unzipped the appropriate readme file from the downloaded zip-archive! "
               "Please look at the zip-file for the readme file or visit ") +
           siteName + QStringLiteral(" for these informations!");
}

QString UpdateCheckRules::FirstRunNoticeText(const QString &language)
{
    if (IsGermanCode(language))
        return QStringLiteral(
            "Glykodo verfügt seit der Version 4.0 über eine automatische Prüfung für Updates, neuere "
            "Programmversionen, Nahrungsmitteldaten usw. (manuell unter 'Einstellungen->Weitere "
            "Einstellungen->Update-Check'. Möchten Sie jetzt Details zu dieser Funktion lesen? (Sie können "
            "diese "
            "Informationen auch jederzeit aus der Maske der manuellen Prüfung mit der Taste 'Security-Info' "
            "aufrufen!");
    return QStringLiteral("Glykodo has an automated update check functionality for application files, "
                          "language packs, nutrition "
                          "databases etc. (you can start this check manually at 'Settings->More "
                          "Settings->Update-Check'. Do you "
                          "want to read some details about this function? You can get these information with "
                          "the 'Security-Info' "
                          "button from the manual check form at any time!");
}

QString UpdateDialogData::downloadUrl(const QString &address) const
{
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString url =
        base + (UpdateCheckRules::IsGermanCode(language) ? QStringLiteral("/glykodo/download.asp")
                                                         : QStringLiteral("/glykodo/en/download.asp"));
    if (UpdateCheckRules::IsValidEmail(address))
        url += QStringLiteral("?Email=") + QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed()));
    return url;
}

void ApplyUpdateDialogClose(const UpdateDialogData &data, bool skipThisUpdate, int intervalIndex,
                            const QString &email)
{
    // Stores the offered set as the skip marker, so an automatic check hides the dialog until the
    // reply's updateKey changes; an empty string clears the marker.
    store(kSection, QStringLiteral("SkipVersion"), skipThisUpdate ? data.updateKey : QString());
    // An index outside 0..3 is stored as 0.
    store(kSection, QStringLiteral("Interval"),
          QString::number(intervalIndex >= 0 && intervalIndex <= 3 ? intervalIndex : 0));
    StoreUpdateEmail(email);
}

void StoreUpdateEmail(const QString &email)
{
    // An invalid address leaves the stored one unchanged instead of clearing it.
    if (UpdateCheckRules::IsValidEmail(email))
        store(kSection, QStringLiteral("Email"), UpdateCheckRules::CleanValue(email.trimmed()));
}

// ---------------------------------------------------------------------------------------------
void cUpdateCheck::trace(int step)
{
    // m_traced is set anew by fCheckUpdates at the start of each run from ExtendedDebug.
    if (m_traced)
        NetState::AppendTrace(Paths::ProgramFolder(), step);
}

QString cUpdateCheck::siteName() const
{
    // Falls back to the fixed site name when the configured base URL has no host part.
    const QString host = QUrl(m_env.baseUrl).host();
    return host.isEmpty() ? QStringLiteral("www.glykodo.de") : host;
}

QString cUpdateCheck::fetch(int access, const QString &url, int seconds)
{
    QString redirect, title;
    bool reload = false;
    // Status, byte count and error are read straight after the call, so each m_requests entry
    // describes this request; fCheckUpdates clears the list at the start of every run.
    const QString text = m_env.fetcher->GetWebSite(url, seconds, redirect, title, access, reload);
    m_requests.append(
        {access, url, m_env.fetcher->LastStatus(), m_env.fetcher->LastBytes(), m_env.fetcher->LastError()});
    return text;
}

QString cUpdateCheck::InstalledVersion(const QString &name, bool manual)
{
    const QString n = name.toUpper();
    if (n == QLatin1String("WIN32"))
        return QString::fromLatin1(kVersionText);
    if (n.startsWith(QLatin1String("LANG"))) {
        // For example, "LANGDE" gives the code "DE".
        const QString code = n.mid(4);
        if (!IsValidLanguageCode(code))
            return QStringLiteral("-");
        const QString path = LanguageFilePath(code);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return QStringLiteral("-");
        return LanguageFileVersion(code);
    }
    if (n.startsWith(QLatin1String("NUT"))) {
        const QString code = n.mid(3);
        if (!IsValidLanguageCode(code))
            return QStringLiteral("-");
        const QString folder =
            Paths::ResolveCaseInsensitive(Paths::ProgramFolder(), QStringLiteral("nutrition"));
        const QString path =
            Paths::ResolveCaseInsensitive(folder, QStringLiteral("nutrition") + code + "ver.txt");
        if (!QFileInfo(path).isFile())
            return QStringLiteral("-");
        return cIniFile(path).Load(QStringLiteral("Version"), QStringLiteral("NutVer"),
                                   QStringLiteral("1.0"));
    }
    if (n == QLatin1String("PPC") || n == QLatin1String("SP")) {
        const bool ppc = n == QLatin1String("PPC");
        // A reference to the matching cache member, so the assignment below fills the right one; a
        // manual check always reads the files again.
        QString &cached = ppc ? m_ppc : m_sp;
        if (!cached.isEmpty() && !manual)
            return cached;
        const QString folder = ppc ? Paths::HandheldFolder() : Paths::SmartphoneFolder();
        QString v;
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            v = QStringLiteral("-");
        } else {
            const QDate today = Clock::today();
            // Tries this month's file and up to three earlier months, stopping at the first
            // non-empty Version value; in March it checks March, February, January, then December
            // of the previous year.
            for (int back = 0; back <= 3 && v.isEmpty(); ++back) {
                const QDate month = QDate(today.year(), today.month(), 1).addMonths(-back);
                const QString file = QFileInfo(MonthFileOf(month, folder).path).fileName();
                const QString path = Paths::ResolveCaseInsensitive(withSlash(folder), file);
                if (QFileInfo(path).isFile())
                    v = cIniFile(path).Load(QStringLiteral("Version"), n).trimmed();
            }
            if (v.isEmpty())
                v = QStringLiteral("???");
        }
        cached = v;
        return v;
    }
    return QStringLiteral("???");
}

bool cUpdateCheck::InitDialog(const QString &reply, bool manual, UpdateDialogData &data)
{
    using namespace UpdateCheckRules;
    // The reply is read as in-memory INI content rather than from a file.
    cIniFile ini;
    ini.setOffline(true);
    ini.setIniContent(reply);
    // Every reply value is stripped of control characters and trimmed before use.
    auto value = [&](const QString &section, const QString &key, const QString &def = QString()) {
        return CleanValue(ini.Load(section, key, def)).trimmed();
    };
    const bool debug = ParseBool(ReadSetting(QString(), kMain, QStringLiteral("Debug")));

    // The installation number the site hands out once; only plain digits reach the settings.
    if (NumericValue(ReadSetting(QString(), kMain, QStringLiteral("DWord"), QStringLiteral("0")).trimmed()) ==
        0) {
        const QString session =
            value(QStringLiteral("Version-Info"), QStringLiteral("Session"), QStringLiteral("0"));
        // Only 1 to 18 digits are accepted, a length that always fits into a 64-bit integer.
        static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
        if (digits.match(session).hasMatch())
            store(kMain, QStringLiteral("DWord"), session);
    }

    // Resets the output so nothing from an earlier call survives into this dialog.
    data = UpdateDialogData();
    data.manual = manual;
    data.baseUrl = m_env.baseUrl;
    data.language = m_env.language;
    data.siteName = siteName();
    data.interval = IntervalOf(setting(QStringLiteral("Interval"), QStringLiteral("0")));
    data.email = setting(QStringLiteral("Email"));

    // An empty or non-numeric count gives 0 and therefore no rows; larger counts are capped at
    // kMaxEntries.
    const int n = BoundedNumber(value(QStringLiteral("Version-Info"), QStringLiteral("Number")), kMaxEntries);
    if (debug) {
        // In debug mode the raw reply plus the count is written through QSaveFile, so the file is
        // replaced only on commit.
        QSaveFile f(Paths::ProgramFolder() + QStringLiteral("Glykodo_httpResult.txt"));
        if (f.open(QIODevice::WriteOnly)) {
            f.write((reply + QStringLiteral("\r\n\r\nAnzahl=") + QString::number(n)).toUtf8());
            f.commit();
        }
    }
    const QString lang = m_env.language.toUpper();
    QString changeLogVersion;
    bool show = false;
    for (int i = 1; i <= n; ++i) {
        if (debug)
            store(kSection, QStringLiteral("VerStep"),
                  QString::number(i) + QLatin1Char('/') + QString::number(n));
        // Version-Info maps the keys "1".."n" to section names; a missing key is skipped and does
        // not end the loop.
        const QString name = value(QStringLiteral("Version-Info"), QString::number(i));
        if (name.isEmpty())
            continue;
        const QString upper = name.toUpper();
        // The CHANGELOG entry becomes no row; it only supplies the version used in the change-log
        // file name below.
        if (upper == QLatin1String("CHANGELOG")) {
            changeLogVersion = value(name, QStringLiteral("VERSION"));
            continue;
        }
        UpdateRow row;
        row.name = name;
        row.installed = InstalledVersion(name, manual);
        row.offered = value(name, QStringLiteral("VERSION"));
        row.desc = value(name, QStringLiteral("DESC"));
        row.date = ReplyDate(value(name, QStringLiteral("DATE")));
        row.comment = lineBreaks(value(name, QStringLiteral("COMMENT")));
        row.filename = value(name, QStringLiteral("FILENAME"));
        const bool known = row.installed != QLatin1String("???") && row.installed != QLatin1String("-");
        bool candidate = ParseBool(value(name, QStringLiteral("SHOW_AS_UPDATE")));
        // A flagged language pack counts only for the current UI language, a nutrition file only
        // for that language and only when installed, and a handheld package only when installed;
        // any other name, such as WIN32, keeps the flag from the reply.
        if (candidate) {
            if (upper.startsWith(QLatin1String("LANG")))
                candidate = upper.mid(4, 2) == lang;
            else if (upper.startsWith(QLatin1String("NUT")))
                candidate = upper.mid(3, 2) == lang && known;
            else if (upper == QLatin1String("PPC") || upper == QLatin1String("SP"))
                candidate = known;
        }
        if (candidate) {
            // Lists every candidate, newer or not, as for example "WIN32=4.1;LANGDE=2.0;", which
            // is the value later compared with SkipVersion.
            data.updateKey += name + QLatin1Char('=') + row.offered + QLatin1Char(';');
            // A plain string comparison, not a numeric one: "4.10" against "4.9" compares '1' with
            // '9', so "4.10" counts as older and is not marked.
            if (QString::compare(row.offered, row.installed) > 0 || row.installed == QLatin1String("???")) {
                row.mark = QStringLiteral("!");
                show = true;
            }
        }
        data.rows.append(row);
    }

    const int m = BoundedNumber(value(QStringLiteral("News"), QStringLiteral("Number")), kMaxNews);
    QString news;
    for (int k = 1; k <= m; ++k) {
        const QString sec = QStringLiteral("News_") + QString::number(k);
        // Each item is its date, header and content followed by a blank line; "||" is turned into
        // line breaks before tags are removed.
        news += ReplyDate(value(sec, QStringLiteral("NEWS_DATE"))) + QStringLiteral(": ") +
                cParseWebSite::RemoveTags(lineBreaks(value(sec, QStringLiteral("HEADER")))) +
                QLatin1Char('\n') +
                cParseWebSite::RemoveTags(lineBreaks(value(sec, QStringLiteral("CONTENT")))) +
                QStringLiteral("\n\n");
    }
    if (!news.isEmpty())
        news.chop(2); // only the last item's own separator
    data.news = news;

    // With no CHANGELOG entry the version part is empty; the suffix is De.txt for German and
    // En.txt otherwise.
    const QString file = QStringLiteral("Glykodo/Download/GlykodoUpdates") + changeLogVersion +
                         (IsGermanCode(lang) ? QStringLiteral("De.txt") : QStringLiteral("En.txt"));
    const QString url = RequestUrl(m_env.baseUrl, QStringLiteral("File"), file);
    // Access type 1 accepts only status 200; type 2 is tried only when that gives nothing.
    QString log = fetch(1, url, 10);
    if (log.isEmpty())
        log = fetch(2, url, 10);
    log = cParseWebSite::RemoveTags(log);
    // If nothing is left after tag removal, text 599 is shown together with the error of the most
    // recent fetch.
    if (log.isEmpty())
        log = GetLanguageText(599, m_env.fetcher->LastError() + QLatin1Char('\n'));
    data.changeLog = log;

    // The skip marker is checked after all rows have built updateKey; a manual check always shows
    // the dialog.
    if (setting(QStringLiteral("SkipVersion")) == data.updateKey)
        show = false;
    if (manual)
        show = true;
    data.show = show;
    return show;
}

cUpdateCheck::Result cUpdateCheck::fCheckUpdates(bool manual)
{
    using namespace UpdateCheckRules;
    // A call made while a check is running returns at once and changes no state.
    if (m_busy)
        return Result::Busy;
    m_skipReason.clear();
    m_requests.clear();
    m_hasDialog = false;
    m_traced = ParseBool(ReadSetting(QString(), kMain, QStringLiteral("ExtendedDebug")));
    trace(2024);

    const QDateTime now = Clock::now();
    // The interval is read from the settings once and then cached; traced runs read it again every
    // time.
    if (m_interval < 0 || m_traced)
        m_interval = IntervalOf(setting(QStringLiteral("Interval"), QStringLiteral("0")));
    const int checkDays = CheckDays(m_interval);
    const int warnDays = WarnDays(m_interval);
    const QDateTime lastTry = StoredDate(setting(QStringLiteral("LastTry")), now);
    const QDateTime lastCheck = StoredDate(setting(QStringLiteral("LastCheck")), now);
    QDateTime lastNotice = StoredDate(setting(QStringLiteral("ManMessShown")), now);
    // A missing notice date is replaced by 1900, so it never matches today's date.
    if (!lastNotice.isValid())
        lastNotice = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    trace(2025);

    if (!manual) {
        // For example, interval 1 gives 7 days; a last check 6.5 days ago gives WholeDays 6, so
        // the run is skipped.
        if (lastCheck.isValid() && WholeDays(lastCheck, now) < checkDays) {
            m_skipReason = QStringLiteral("interval");
            return Result::Skipped;
        }
        trace(2026);
        // The back-off is looked at first so that a tick without failures starts no probe.
        if (m_failures > 0 && lastTry.isValid() && lastTry.secsTo(now) < qint64(m_failures) * 5 * 60 &&
            m_env.dialUpState() != NetState::Connected) {
            m_skipReason = QStringLiteral("backoff");
            return Result::Skipped;
        }
        trace(2027);
        // Automatic checks are on unless Auto is stored as false.
        if (!ParseBool(setting(QStringLiteral("Auto"), QStringLiteral("1")))) {
            m_skipReason = QStringLiteral("auto-off");
            return Result::Skipped;
        }
    }

    m_busy = true;
    // Clears m_busy on every return below, including the early ones.
    struct BusyGuard {
        bool &b;
        ~BusyGuard() { b = false; }
    } guard{m_busy};
    trace(2028);
    const bool debug = ParseBool(ReadSetting(QString(), kMain, QStringLiteral("Debug")));
    const QString ppc = InstalledVersion(QStringLiteral("PPC"), manual);
    const QString sp = InstalledVersion(QStringLiteral("SP"), manual);
    QString dword = ReadSetting(QString(), kMain, QStringLiteral("DWord"), QStringLiteral("0")).trimmed();
    // For example, language "de" with a handheld installed, no smartphone and DWord "0" gives
    // "DEA100".
    const QString query = m_env.language.toUpper() + QLatin1Char('A') +
                          (ppc != QLatin1String("-") ? QLatin1Char('1') : QLatin1Char('0')) +
                          (sp != QLatin1String("-") ? QLatin1Char('1') : QLatin1Char('0')) + dword;
    const QString url = RequestUrl(m_env.baseUrl, QStringLiteral("UpdateCheck"), query);

    // A page without the version section (a portal's login page, a proxy's error page) is no reply.
    auto accept = [](const QString &text) {
        return text.contains(QLatin1String("[Version-Info]"), Qt::CaseInsensitive) ? text : QString();
    };
    // A 15-second deadline; a page without [Version-Info] counts as no reply.
    QString reply = accept(fetch(1, url, 15));
    if (debug && !reply.isEmpty())
        store(kSection, QStringLiteral("Read"), QStringLiteral("1"));
    trace(2029);

    int s = 0;
    // The type-2 fallback is tried only while no failures have been counted; otherwise s stays 0.
    if (reply.isEmpty() && m_failures == 0) {
        s = m_env.dialUpState();
        trace(2030);
        const bool offline = m_env.offline();
        // In dial-up states 1 and 2 only a manual check goes on; otherwise a manual check always
        // goes on and an automatic one only when not offline.
        const bool go = (s == 1 || s == 2) ? manual : (manual || !offline);
        if (go) {
            // Returns without counting a failure or writing LastTry.
            if (offline && manual) {
                m_env.ui->message(
                    QStringLiteral("information"),
                    QStringLiteral("Your system is currently in offline mode. Please activate your "
                                   "online access and retry it again!"));
                return Result::Offline;
            }
            if (m_env.fetcher->IeAvailable()) {
                reply = accept(fetch(2, url, 15));
                if (debug && !reply.isEmpty())
                    store(kSection, QStringLiteral("Read"), QStringLiteral("2"));
            }
        }
    }
    trace(2031);

    if (reply.isEmpty()) {
        // The failure count drives the back-off; a manual failure returns here, before LastTry is
        // written.
        ++m_failures;
        if (manual) {
            m_env.ui->message(
                QStringLiteral("warning"),
                GetLanguageText(598, siteName(), QStringLiteral("\n\n") + m_env.fetcher->LastError()));
            return Result::NoReply;
        }
    }
    trace(2032);
    // Written for every automatic attempt and every manual one that got a reply; the back-off is
    // measured from this time.
    store(kSection, QStringLiteral("LastTry"), DateText(now));

    bool agreed = false;
    if (!manual && reply.isEmpty()) {
        trace(2033);
        // Warns only when a check has succeeded before and more than warnDays have passed since
        // it; ManMessShown limits the notice to once a day.
        if (lastCheck.isValid() && WholeDays(lastCheck, now) > warnDays) {
            const bool offline = m_env.offline();
            const QString extra = (offline || s == 2)
                                      ? QStringLiteral(" ") + GetLanguageText(606) + QStringLiteral(" ")
                                      : QStringLiteral(" ");
            QString notice = GetLanguageText(605, QString::number(warnDays), extra);
            const bool shownToday = lastNotice.date() == now.date();
            // With s below 1 or while offline, only an information message is given; otherwise a
            // question is asked when type 2 is available, and ManMessShown is written whatever the
            // answer.
            if (s < 1 || offline) {
                if (!shownToday) {
                    m_env.ui->message(QStringLiteral("information"), notice);
                    store(kSection, QStringLiteral("ManMessShown"), DateText(now));
                }
            } else if (m_env.fetcher->IeAvailable() && !shownToday) {
                notice += QLatin1Char('\n') + GetLanguageText(613);
                const bool yes = m_env.ui->question(notice);
                store(kSection, QStringLiteral("ManMessShown"), DateText(now));
                if (yes) {
                    agreed = true;
                    // After a yes, type 2 is tried first; only if the line then reports Connected
                    // are type 1 and then type 2 tried again.
                    reply = accept(fetch(2, url, 15));
                    if (reply.isEmpty() && m_env.dialUpState() == NetState::Connected) {
                        reply = accept(fetch(1, url, 15));
                        if (reply.isEmpty())
                            reply = accept(fetch(2, url, 15));
                    }
                }
            }
        }
        // m_failures was already raised above, so the next automatic run backs off.
        if (reply.isEmpty()) {
            trace(2034);
            return Result::NoReply;
        }
    }

    trace(2035);
    // LastCheck is written and the failure count reset before parsing, so a reply that shows no
    // dialog still counts as a completed check.
    store(kSection, QStringLiteral("LastCheck"), DateText(now));
    m_failures = 0;
    static const QRegularExpression br(QStringLiteral("<br>"), QRegularExpression::CaseInsensitiveOption);
    // <br> becomes CRLF before the tags are removed, so the INI reader still sees separate lines;
    // traced runs remove tags before decoding entities.
    reply.replace(br, QStringLiteral("\r\n"));
    reply = m_traced ? cParseWebSite::RemoveTagsThenDecode(reply) : cParseWebSite::RemoveTags(reply);
    // Set even when InitDialog returns false, because m_dialog is filled either way.
    m_hasDialog = true;
    if (InitDialog(reply, manual, m_dialog)) {
        trace(2036);
        m_env.ui->showDialog(m_dialog);
        // Read again after the dialog, so the next automatic run uses whatever interval is stored
        // then.
        m_interval = IntervalOf(setting(QStringLiteral("Interval"), QStringLiteral("0")));
    }
    // Shown only when the user agreed to the fallback fetch and the line is still Connected.
    if (agreed && m_env.dialUpState() == NetState::Connected)
        m_env.ui->message(QStringLiteral("information"), GetLanguageText(614));
    trace(2037);
    return Result::Reply;
}
