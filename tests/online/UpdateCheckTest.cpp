/*
 * Drives cUpdateCheck through its WebFetcher and UpdateUi interfaces. FakeFetcher serves page
 * texts keyed by access type and URL and logs every call. FakeUi records messages, questions and
 * dialogs, and it can close a dialog with a chosen button. The fixture points the program and data
 * folders at a temporary folder, fixes the clock, selects German, and routes the dial-up state and
 * the offline flag to its own fields, so each test changes those fields and then calls
 * fCheckUpdates. Settings are checked through ReadSetting and WriteSetting in the [UpdateCheck]
 * and [Einstellungen] sections.
 */
#include "languages/mLanguageText.h"
#include "netstate/NetState.h"
#include "online/cParseWebSite.h"
#include "online/cUpdateCheck.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
const QString kBase = QStringLiteral("https://site.test");

// Access 2 fails with its own error when ie is false. A page is looked up under "access|url" first
// and then under the URL alone, so a test can let only one access type through. Empty text counts
// as a failure, with a connection error and status -1.
class FakeFetcher : public WebFetcher
{
  public:
    QHash<QString, QString> pages; // "access|url" or "url" -> text
    QStringList calls;             // "access url"
    bool ie = true;
    QString error;
    QString GetWebSite(const QString &url, int, QString &redirect, QString &title, int access,
                       bool &mustReload) override
    {
        redirect.clear();
        title.clear();
        mustReload = false;
        calls << QString::number(access) + QLatin1Char(' ') + url;
        if (access == 2 && !ie) {
            error = QStringLiteral("No IE-Object available.");
            return {};
        }
        const QString key = QString::number(access) + QLatin1Char('|') + url;
        const QString text = pages.value(key, pages.value(url));
        error = text.isEmpty() ? QStringLiteral("1 - Connection refused") : QString();
        return text;
    }
    QString LastError() const override { return error; }
    int LastStatus() const override { return error.isEmpty() ? 200 : -1; }
    qint64 LastBytes() const override { return 0; }
    bool IeAvailable() const override { return ie; }
};

class FakeUi : public UpdateUi
{
  public:
    QStringList shown; // "icon: text"
    bool answer = false;
    QList<UpdateDialogData> dialogs;
    // Any value from 0 on applies the close at once, where 1 skips this update and 0 asks to be
    // notified later; the dialog's own interval and email are passed back.
    int closeWith = -1; // -1: leave the dialog open; 0 notify later, 1 skip this update
    void message(const QString &icon, const QString &text) override
    {
        shown << icon + QStringLiteral(": ") + text;
    }
    bool question(const QString &text) override
    {
        shown << QStringLiteral("question: ") + text;
        return answer;
    }
    void showDialog(const UpdateDialogData &d) override
    {
        dialogs << d;
        if (closeWith >= 0)
            ApplyUpdateDialogClose(d, closeWith == 1, d.interval, d.email);
    }
};

// This is the request's default tail; once a session is stored the tail changes, as
// SessionIsStoredOnceAndSentBack shows.
QString versionUrl(const QString &tail = QStringLiteral("DEA000"))
{
    return kBase + QStringLiteral("/default.asp?UpdateCheck=") + tail;
}

QString reply(const QString &entries, int number, const QString &extra = QString())
{
    // Number counts the numbered entries that follow; news or other sections go after them.
    return QStringLiteral("[Version-Info]\r\nNumber=%1\r\n").arg(number) + entries + extra;
}
} // namespace

class UpdateCheckTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    FakeFetcher web;
    FakeUi ui;
    int dialUp = 0;
    bool offline = false;
    QDateTime now = QDateTime(QDate(2024, 5, 10), QTime(12, 0, 0));
    std::unique_ptr<cUpdateCheck> check;

    // Tests call SetUp again to start a fresh run; each call also fixes the clock to now and sets
    // dialUpState back to the fixture's lambda.
    void SetUp() override
    {
        Paths::SetProgramFolder(dir.path());
        Paths::SetHandheldFolder(QString());
        Paths::SetDataDirectory(dir.path() + QStringLiteral("/Data"));
        Clock::setFixed(now);
        InitLanguage(QStringLiteral("DE"));
        UpdateEnvironment env;
        env.fetcher = &web;
        env.ui = &ui;
        env.baseUrl = kBase;
        env.language = QStringLiteral("DE");
        env.dialUpState = [this] { return dialUp; };
        env.offline = [this] { return offline; };
        check = std::make_unique<cUpdateCheck>(env);
    }
    void TearDown() override { Clock::setFixed({}); }
    void set(const QString &key, const QString &value, const QString &section = QStringLiteral("UpdateCheck"))
    {
        WriteSetting(QString(), section, key, value);
    }
    QString get(const QString &key, const QString &section = QStringLiteral("UpdateCheck"))
    {
        return ReadSetting(QString(), section, key);
    }
    // Gives the stored form of setting dates, counted back from the fixed now.
    QString ago(qint64 minutes) { return now.addSecs(-minutes * 60).toString("dd.MM.yyyy hh:mm:ss"); }
    void serveWin32(const QString &offered = QStringLiteral("5.1.0"))
    {
        web.pages.insert(
            versionUrl(),
            reply(QStringLiteral("1=WIN32\r\n[WIN32]\r\nVERSION=%1\r\nSHOW_AS_UPDATE=1\r\n").arg(offered),
                  1));
    }
};

// Interval 0 is daily, 1 is weekly, and 7 is read as 0. An unreadable or future LastCheck does not
// block. After two failures, a try 9 minutes ago blocks and one 11 minutes ago does not, unless
// the dial-up state is 3. Auto 0 stops only the automatic check.
TEST_F(UpdateCheckTest, AutomaticGatesDecisionTable)
{
    struct Case {
        const char *name;
        QString interval, lastCheck, lastTry, autoFlag;
        int failures, dialUp;
        const char *skip; // expected skip reason, "" when the site is asked
    } cases[] = {
        {"checked 12 h ago, daily", "0", ago(12 * 60), "", "1", 0, 0, "interval"},
        {"checked 25 h ago, daily", "0", ago(25 * 60), "", "1", 0, 0, ""},
        {"interval 7 counts as daily", "7", ago(25 * 60), "", "1", 0, 0, ""},
        {"weekly, 3 days ago", "1", ago(3 * 1440), "", "1", 0, 0, "interval"},
        {"every 4 weeks, 29 days", "3", ago(29 * 1440), "", "1", 0, 0, "interval"},
        {"stored date unreadable", "0", "gestern", "", "1", 0, 0, ""},
        {"stored date in the future", "0", now.addDays(3).toString("dd.MM.yyyy hh:mm:ss"), "", "1", 0, 0, ""},
        {"2 failures, tried 9 min ago", "0", "", ago(9), "1", 2, 1, "backoff"},
        {"2 failures, tried 11 min ago", "0", "", ago(11), "1", 2, 1, ""},
        {"back-off not while connected", "0", "", ago(9), "1", 2, 3, ""},
        {"Auto off", "0", "", "", "0", 0, 0, "auto-off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set("Interval", c.interval);
        set("LastCheck", c.lastCheck);
        set("LastTry", c.lastTry);
        set("Auto", c.autoFlag);
        dialUp = c.dialUp;
        web.calls.clear();
        SetUp(); // a fresh run: the interval is read once per run
        check->setFailures(c.failures);
        const auto r = check->fCheckUpdates(false);
        EXPECT_EQ(check->skipReason(), QString::fromLatin1(c.skip));
        // A skip reason, the Skipped result and the absence of any fetch must always go together.
        EXPECT_EQ(r == cUpdateCheck::Result::Skipped, *c.skip != 0);
        EXPECT_EQ(web.calls.isEmpty(), *c.skip != 0);
    }
    // The manual check passes every gate.
    set("Auto", "0");
    set("LastCheck", ago(5));
    web.calls.clear();
    // Auto 0 and a check 5 minutes ago would both block an automatic run.
    check->fCheckUpdates(true);
    EXPECT_FALSE(web.calls.isEmpty());
}

TEST_F(UpdateCheckTest, ReplyMarksUpdatesAndBuildsTheKey)
{
    QFile lang(dir.filePath("GlykodoDE.txt"));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    // The installed German language file reports version 2.9.
    lang.write("[Version]\r\nLangVer=2.9\r\n");
    lang.close();
    const QString entries = QStringLiteral(
        "1=WIN32\r\n2=LANGDE\r\n3=LANGEN\r\n4=CHANGELOG\r\n5=PPC\r\n6=EXTRA\r\n7=\r\n8=NUTDE\r\n"
        "[WIN32]\r\nVERSION=5.1.0\r\nDESC=Glykodo\r\nDATE=20240501123000\r\nCOMMENT=neu||besser\r\n"
        "FILENAME=setup.exe\r\nSHOW_AS_UPDATE=1\r\n"
        "[LANGDE]\r\nVERSION=2.10\r\nSHOW_AS_UPDATE=1\r\n"
        "[LANGEN]\r\nVERSION=9.9\r\nSHOW_AS_UPDATE=1\r\n"
        "[CHANGELOG]\r\nVERSION=510\r\n"
        "[PPC]\r\nVERSION=3.0\r\nSHOW_AS_UPDATE=1\r\n"
        "[EXTRA]\r\nVERSION=1\r\nDATE=2024\r\nSHOW_AS_UPDATE=0\r\n"
        "[NUTDE]\r\nVERSION=2.0\r\nSHOW_AS_UPDATE=1\r\n");
    const QString news =
        QStringLiteral("[News]\r\nNumber=2\r\n[News_1]\r\nNEWS_DATE=20240102030405\r\nHEADER=Kopf\r\n"
                       "CONTENT=Zeile1||Zeile2\r\n[News_2]\r\nHEADER=Zwei\r\nCONTENT=Ende\r\n");
    // Eight numbered entries, of which entry 7 is empty; CHANGELOG's version 510 names the change
    // log file served below.
    web.pages.insert(versionUrl(), reply(entries, 8, news));
    web.pages.insert(kBase + "/default.asp?File=Glykodo/Download/GlykodoUpdates510De.txt", "<b>Liste</b>");

    ASSERT_EQ(check->fCheckUpdates(false), cUpdateCheck::Result::Reply);
    ASSERT_EQ(ui.dialogs.size(), 1);
    const UpdateDialogData &d = ui.dialogs.first();
    EXPECT_TRUE(d.show);
    QStringList rows;
    for (const UpdateRow &r : d.rows)
        rows << QStringLiteral("%1|%2|%3|%4").arg(r.mark, r.name, r.installed, r.offered);
    // 2.10 sorts before 2.9 as text: no mark. LANGEN is no candidate for a German user.
    EXPECT_EQ(rows, QStringList({"!|WIN32|5.0.0|5.1.0", "|LANGDE|2.9|2.10", "|LANGEN|5.0.0|9.9", "|PPC|-|3.0",
                                 "|EXTRA|???|1", "|NUTDE|-|2.0"}));
    // The key lists name=version pairs, each ended by a semicolon, the same form SkipVersion
    // stores.
    EXPECT_EQ(d.updateKey, "WIN32=5.1.0;LANGDE=2.10;");
    // "||" in a comment or in news content becomes a line break.
    EXPECT_EQ(d.rows[0].comment, "neu\nbesser");
    EXPECT_FALSE(d.rows[0].date.isEmpty());
    // EXTRA's four-digit DATE yields no date.
    EXPECT_EQ(d.rows[4].date, "");
    EXPECT_TRUE(d.news.endsWith("Zwei\nEnde")) << d.news.toStdString();
    // A news item with NEWS_DATE gets a date prefix before its header, and items are separated by
    // a blank line.
    EXPECT_TRUE(d.news.contains(": Kopf\nZeile1\nZeile2\n\n"));
    // The change log's HTML tags are stripped.
    EXPECT_EQ(d.changeLog, "Liste");
    // Both stamps take the fixed now.
    EXPECT_EQ(get("LastCheck"), "10.05.2024 12:00:00");
    EXPECT_EQ(get("LastTry"), "10.05.2024 12:00:00");
}

TEST_F(UpdateCheckTest, SkipVersionSilencesOnlyTheAutomaticDialog)
{
    serveWin32();
    set("SkipVersion", "WIN32=5.1.0;");
    // SkipVersion holds exactly the update key of the served reply; closing with 0 means notify
    // later.
    ui.closeWith = 0;
    EXPECT_EQ(check->fCheckUpdates(false), cUpdateCheck::Result::Reply);
    // The automatic run still returns Reply but opens no dialog.
    EXPECT_TRUE(ui.dialogs.isEmpty());
    EXPECT_EQ(check->fCheckUpdates(true), cUpdateCheck::Result::Reply);
    ASSERT_EQ(ui.dialogs.size(), 1);
    EXPECT_TRUE(ui.dialogs[0].manual);
    // Closing the manual dialog with 0 cleared the skip.
    EXPECT_EQ(get("SkipVersion"), ""); // "notify later" was chosen on close
    set("LastCheck", "");
    // Clearing LastCheck lets the automatic run pass the interval gate; closing with 1 stores the
    // key again.
    ui.closeWith = 1;
    check->fCheckUpdates(false);
    EXPECT_EQ(get("SkipVersion"), "WIN32=5.1.0;");
}

TEST_F(UpdateCheckTest, SessionIsStoredOnceAndSentBack)
{
    // Each URL has its own reply, the second one answering the request that carries 4711.
    web.pages.insert(versionUrl(), reply("Session=4711\r\n", 0));
    web.pages.insert(versionUrl("DEA004711"), reply("Session=99\r\n", 0));
    check->fCheckUpdates(true);
    EXPECT_EQ(get("DWord", "Einstellungen"), "4711");
    check->fCheckUpdates(true);
    EXPECT_TRUE(web.calls.contains("1 " + versionUrl("DEA004711")));
    // The 99 of the second reply does not replace the stored session.
    EXPECT_EQ(get("DWord", "Einstellungen"), "4711");
}

// Number is bounded, so a huge value still reads entry 1, while a non-number or a negative reads
// none. A Session value is kept only when it is a short run of digits, and the lines after it are
// never written to the settings. A CR inside a value is removed, so "3\r4" gives 34. A page
// without a [Version-Info] section is no reply and yields one warning naming the host.
TEST_F(UpdateCheckTest, HostileRepliesTable)
{
    struct Case {
        const char *name;
        QString text;
        bool reply;
        int rows;
        const char *dword;
    } cases[] = {
        {"no version section (portal page)", "<html>Bitte anmelden</html>", false, 0, "0"},
        {"Number far too big", reply("1=WIN32\r\n[WIN32]\r\nVERSION=6\r\n", 999999999), true, 1, "0"},
        {"Number not numeric", reply("1=WIN32\r\n", 0).replace("Number=0", "Number=abc"), true, 0, "0"},
        {"Number negative", reply("1=WIN32\r\n", 0).replace("Number=0", "Number=-3"), true, 0, "0"},
        {"Session smuggles a section", reply("Session=12\r\n[Einstellungen]\r\nSprache=XX\r\n", 0), true, 0,
         "12"},
        {"Session not digits", reply("Session=12abc\r\n", 0), true, 0, "0"},
        {"Session too long", reply("Session=1234567890123456789\r\n", 0), true, 0, "0"},
        {"CR inside a value", reply("Session=3\r4\r\n", 0), true, 0, "34"},
    };
    for (const Case &c : cases) {
        // Each case starts from DWord 0 and Sprache DE, with only its own page served and empty
        // records.
        SCOPED_TRACE(c.name);
        set("DWord", "0", "Einstellungen");
        set("Sprache", "DE", "Einstellungen");
        web.pages.clear();
        web.pages.insert(versionUrl(), c.text);
        ui.dialogs.clear();
        ui.shown.clear();
        const auto r = check->fCheckUpdates(true);
        EXPECT_EQ(r == cUpdateCheck::Result::Reply, c.reply);
        if (c.reply) {
            ASSERT_EQ(ui.dialogs.size(), 1);
            EXPECT_EQ(ui.dialogs[0].rows.size(), c.rows);
        } else {
            ASSERT_EQ(ui.shown.size(), 1);
            EXPECT_TRUE(ui.shown[0].startsWith("warning: Beim Verbinden mit site.test"))
                << ui.shown[0].toStdString();
        }
        EXPECT_EQ(get("DWord", "Einstellungen"), c.dword);
        EXPECT_EQ(get("Sprache", "Einstellungen"), "DE");
    }
    // Nothing foreign reached the settings file.
    cIniFile ini(dir.filePath("Glykodo.ini"));
    // After all cases the [UpdateCheck] section holds only the two timestamps.
    QStringList keys = ini.Keys("UpdateCheck");
    keys.sort();
    EXPECT_EQ(keys, QStringList({"LastCheck", "LastTry"}));
}

TEST_F(UpdateCheckTest, ManualFailuresAreReportedAtOnce)
{
    // Offline: the offline message, nothing else.
    offline = true;
    EXPECT_EQ(check->fCheckUpdates(true), cUpdateCheck::Result::Offline);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].startsWith("information: Your system is currently in offline mode."));
    // Offline mode writes no LastTry.
    EXPECT_EQ(get("LastTry"), "");
    // Online but unreachable: type 1, then type 2, then text 598 with the last error.
    offline = false;
    ui.shown.clear();
    web.calls.clear();
    EXPECT_EQ(check->fCheckUpdates(true), cUpdateCheck::Result::NoReply);
    // Both access types are tried for the version URL before the check gives up.
    EXPECT_EQ(web.calls, QStringList({"1 " + versionUrl(), "2 " + versionUrl()}));
    ASSERT_EQ(ui.shown.size(), 1);
    // Text 598 is filled with the host and the fetcher's last error, and the connection advice
    // follows straight after.
    EXPECT_TRUE(
        ui.shown[0].endsWith("site.test ist der folgende Fehler aufgetreten: \n\n1 - Connection refused"
                             "Bitte stellen Sie sicher, dass Sie eine aktive Internet-Verbindung "
                             "(DFÜ-Verbindung o.ä.) eingerichtet haben!"))
        << ui.shown[0].toStdString();
    // A manual failure also counts toward the back-off.
    EXPECT_EQ(check->failures(), 1);
}

TEST_F(UpdateCheckTest, NoticeAfterDaysWithoutSuccessOnceADay)
{
    set("LastCheck", ago(8 * 1440));
    // LastCheck is 8 days old, past the 7 warning days of the daily interval.
    dialUp = 0;
    EXPECT_EQ(check->fCheckUpdates(false), cUpdateCheck::Result::NoReply);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(
        ui.shown[0].startsWith("information: Die automatische Online-Prüfung auf evtl. vorhandene Updates "
                               "konnte 7 Tage nicht ausgeführt werden! Bitte starten"));
    // The time of the notice is stored, so it is shown only once per day.
    EXPECT_EQ(get("ManMessShown"), "10.05.2024 12:00:00");
    EXPECT_EQ(check->failures(), 1);

    // Later the same day: the back-off has passed, but the notice is not repeated.
    now = now.addSecs(10 * 60);
    Clock::setFixed(now);
    ui.shown.clear();
    // Ten minutes later the single failure no longer blocks, so the site is asked again and fails,
    // but no notice appears.
    EXPECT_EQ(check->fCheckUpdates(false), cUpdateCheck::Result::NoReply);
    EXPECT_TRUE(ui.shown.isEmpty());
    // The next day it comes again; offline mode adds text 606.
    now = now.addDays(1);
    Clock::setFixed(now);
    // A day later, with offline set, the notice comes again with text 606 added.
    offline = true;
    EXPECT_EQ(check->fCheckUpdates(false), cUpdateCheck::Result::NoReply);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].contains("werden! Sie sind aktuell im Offline-Modus"))
        << ui.shown[0].toStdString();
}

TEST_F(UpdateCheckTest, DialUpQuestionAndReminder)
{
    set("LastCheck", ago(8 * 1440));
    dialUp = 2;
    ui.answer = true;
    // The version URL answers only on access 2.
    web.pages.insert("2|" + versionUrl(), reply("", 0)); // only the browser path gets through
    bool connectedNow = false;
    // Replaces the fixture's lambda for this run; connectedNow would switch it to report 3.
    check->environment().dialUpState = [&] { return connectedNow ? 3 : dialUp; };
    // The first automatic try: a connection exists but is down, so no browser try; the question.
    web.calls.clear();
    ui.shown.clear();
    connectedNow = false;
    EXPECT_EQ(check->fCheckUpdates(false), cUpdateCheck::Result::Reply);
    ASSERT_GE(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].startsWith("question: "));
    // The question ends with text 613, and FakeUi answers yes.
    EXPECT_TRUE(ui.shown[0].endsWith("\n" + GetLanguageText(613)));
    // Both access types are tried for the version page and again for the default change log file,
    // whose name carries no version because the reply has no CHANGELOG entry.
    EXPECT_EQ(web.calls,
              QStringList({"1 " + versionUrl(), "2 " + versionUrl(),
                           "1 " + kBase + "/default.asp?File=Glykodo/Download/GlykodoUpdatesDe.txt",
                           "2 " + kBase + "/default.asp?File=Glykodo/Download/GlykodoUpdatesDe.txt"}));
    // dialUpState still gives 2 after the run.
    EXPECT_EQ(ui.shown.size(), 1); // not connected afterwards: no reminder 614
    // Without a browser the question is not asked.
    set("LastCheck", ago(8 * 1440));
    set("ManMessShown", "");
    web.ie = false;
    ui.shown.clear();
    // SetUp rebuilds the check and restores the fixture's dial-up lambda, so dialUp 1 applies from
    // here on.
    SetUp();
    dialUp = 1;
    EXPECT_EQ(check->fCheckUpdates(false), cUpdateCheck::Result::NoReply);
    // Neither the question nor the notice is shown.
    EXPECT_TRUE(ui.shown.isEmpty());
}

// CheckDays and WarnDays map an interval to days. BoundedNumber caps a value at its limit, even
// past the int range, and turns negatives into 0. RequestUrl percent-encodes a space and & but
// keeps slashes, and CleanValue drops CR, LF, tab and escape. For EN the download link gets a
// language folder and the email with @ sent as %40; for D1 it is the plain page without the email.
// 23:59:59 does not count as a whole day.
TEST(UpdateCheckRulesTest, SmallRules)
{
    using namespace UpdateCheckRules;
    EXPECT_EQ(CheckDays(0), 1);
    EXPECT_EQ(WarnDays(0), 7);
    EXPECT_EQ(CheckDays(2), 14);
    EXPECT_EQ(WarnDays(3), 30);
    EXPECT_EQ(IntervalOf("7"), 0);
    EXPECT_EQ(IntervalOf("x"), 0);
    EXPECT_EQ(BoundedNumber("999999999", 200), 200);
    EXPECT_EQ(BoundedNumber("99999999999999999999999", 50), 50);
    EXPECT_EQ(BoundedNumber("-4", 200), 0);
    EXPECT_EQ(BoundedNumber("12", 200), 12);
    EXPECT_EQ(RequestUrl("http://127.0.0.1:5/", "File", "Glykodo/Download/a b&c.txt"),
              "http://127.0.0.1:5/default.asp?File=Glykodo/Download/a%20b%26c.txt");
    EXPECT_TRUE(IsValidEmail("a@b.de"));
    // This address is refused although it is shaped like the one above.
    EXPECT_FALSE(IsValidEmail("a@GLYKODO.de"));
    EXPECT_FALSE(IsValidEmail("ab.de"));
    EXPECT_EQ(CleanValue("a\r\nb\tc\x1b"), "abc");
    UpdateDialogData d;
    d.baseUrl = "https://www.glykodo.de";
    d.language = "EN";
    EXPECT_EQ(d.downloadUrl("me@x.org"), "https://www.glykodo.de/glykodo/en/download.asp?Email=me%40x.org");
    d.language = "D1";
    EXPECT_EQ(d.downloadUrl("nobody"), "https://www.glykodo.de/glykodo/download.asp");
    const QDateTime now(QDate(2024, 1, 2), QTime(10, 0));
    EXPECT_FALSE(StoredDate("31.12.2023 10:00:01", now).isNull());
    EXPECT_EQ(WholeDays(StoredDate("01.01.2024 10:00:01", now), now), 0); // 23:59:59 is no whole day
    EXPECT_EQ(WholeDays(StoredDate("01.01.2024 10:00:00", now), now), 1);
}
