// Online commands: the update check, a page fetch, the HTML text routines and the dial-up state.
#include "Cli.h"
#include "languages/mLanguageText.h"
#include "netstate/DialUpProbe.h"
#include "netstate/NetState.h"
#include "online/cParseWebSite.h"
#include "online/cUpdateCheck.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cstdio>

namespace
{
// Writes the text's UTF-8 bytes straight to stdout and flushes at once, so the output is complete
// even if the process ends right after. Nothing is added, so callers supply any trailing newline.
void printOut(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

// Serialises one object as a single compact JSON line ending in a newline, so each JSON result of
// these commands is exactly one line of output.
QString json(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

// Reads an optional integer option into value. If the option is absent it returns true, and value
// and given keep the caller's values. If present, a missing value, a non-number or a value outside
// lo..hi (both inclusive) sets error and returns false: "--dialup 4" with 0..3 gives "--dialup
// needs a number from 0 to 3". On success value is set and given becomes true.
bool takeInt(QStringList &args, const QString &option, int lo, int hi, int &value, bool &given,
             QString &error)
{
    // Absence is not an error, so the caller's default in value stays in force.
    if (!args.contains(option))
        return true;
    QString text;
    bool ok = false;
    // ok stays false when the option has no value to take, so that case falls into the range error
    // below.
    if (CliTakeOption(args, option, text))
        value = text.toInt(&ok);
    if (!ok || value < lo || value > hi) {
        error = QStringLiteral("%1 needs a number from %2 to %3").arg(option).arg(lo).arg(hi);
        return false;
    }
    given = true;
    return true;
}

// An UpdateUi that shows nothing. It records every message and question into a JSON array, answers
// each question with a preset value and turns a shown dialog into a scripted close. This lets the
// update check run without a screen and lets its output be printed afterwards.
class RecordingUi : public UpdateUi
{
  public:
    QJsonArray messages;
    bool answer = false;
    QString close; // "", "notify" or "skip"
    void message(const QString &icon, const QString &text) override
    {
        messages.append(QJsonObject{{"icon", icon}, {"text", text}});
    }
    // Every question is recorded with the icon "question" and gets the same preset answer,
    // whatever its text.
    bool question(const QString &text) override
    {
        messages.append(QJsonObject{{"icon", QStringLiteral("question")}, {"text", text}});
        return answer;
    }
    // With no close action the dialog is left as it is. With "notify" or "skip" it is closed
    // through ApplyUpdateDialogClose, where skip is true only for "skip", and the dialog's own
    // interval and email are passed back unchanged.
    void showDialog(const UpdateDialogData &data) override
    {
        if (!close.isEmpty())
            ApplyUpdateDialogClose(data, close == QLatin1String("skip"), data.interval, data.email);
    }
};

// Reads the program's language setting, trimmed, and upper-cases it when IsValidLanguageCode
// accepts it. Any other value, an empty one included, falls back to "DE".
QString languageOfSettings()
{
    const QString code =
        ReadSetting(QString(), QStringLiteral("Einstellungen"), QStringLiteral("Sprache")).trimmed();
    return IsValidLanguageCode(code) ? code.toUpper() : QStringLiteral("DE");
}

// update-check runs the update check once against the given base URL with every user interaction
// scripted. It then prints the result, the requests, the messages, the dialog and the stored
// update settings. Exit codes: 0 for a reply, 1 for offline or no reply, 2 for bad arguments or no
// patient, 3 for skipped.
const CliCommand updateCheck(
    "update-check",
    "update-check --base-url URL [--manual] [--failures N] [--dialup 0..3] [--offline 0|1] [--no-ie] "
    "[--answer yes|no] [--close notify|skip] [--json]",
    [](CliContext &ctx) {
        // Works on a copy so each option can be taken out of the list as it is read; whatever is
        // left afterwards is reported as unknown.
        QStringList args = ctx.args;
        QString base, answer, close;
        if (!CliTakeOption(args, QStringLiteral("--base-url"), base)) {
            ctx.error = QStringLiteral("update-check needs --base-url URL");
            return 2;
        }
        // The base URL is checked before any other option is parsed, so a bad URL is the only
        // error reported even when other options are also wrong.
        if (!IsAllowedSiteUrl(QUrl(base))) {
            ctx.error = QStringLiteral("--base-url must be https://..., or http:// to a loopback host");
            return 2;
        }
        const bool manual = CliTakeFlag(args, QStringLiteral("--manual"));
        const bool asJson = CliTakeFlag(args, QStringLiteral("--json"));
        const bool noIe = CliTakeFlag(args, QStringLiteral("--no-ie"));
        int failures = 0, dialUp = 0, offline = 0;
        bool hasFailures = false, hasDialUp = false, hasOffline = false;
        // The chained || stops at the first bad option, so ctx.error holds only that option's
        // message.
        if (!takeInt(args, QStringLiteral("--failures"), 0, 1000000, failures, hasFailures, ctx.error) ||
            !takeInt(args, QStringLiteral("--dialup"), 0, 3, dialUp, hasDialUp, ctx.error) ||
            !takeInt(args, QStringLiteral("--offline"), 0, 1, offline, hasOffline, ctx.error))
            return 2;
        // The contains check makes --answer optional. Once given, it needs a value of exactly
        // "yes" or "no"; without it, every question is answered no.
        if (args.contains(QStringLiteral("--answer")) &&
            (!CliTakeOption(args, QStringLiteral("--answer"), answer) ||
             (answer != QLatin1String("yes") && answer != QLatin1String("no")))) {
            ctx.error = QStringLiteral("--answer needs yes or no");
            return 2;
        }
        if (args.contains(QStringLiteral("--close")) &&
            (!CliTakeOption(args, QStringLiteral("--close"), close) ||
             (close != QLatin1String("notify") && close != QLatin1String("skip")))) {
            ctx.error = QStringLiteral("--close needs notify or skip");
            return 2;
        }
        // Every known option has been removed by now, so any remaining word is rejected, a stray
        // positional value included.
        if (!args.isEmpty()) {
            ctx.error = QStringLiteral("unknown argument: %1").arg(args.first());
            return 2;
        }
        // The patient is selected before any setting is read or the check runs; if selection fails
        // the command ends with 2.
        if (!CliSelectPatient(ctx))
            return 2;
        const QString language = languageOfSettings();
        // The same code is used to initialise the language texts and, below, as env.language for
        // the check.
        InitLanguage(language);

        cParseWebSite fetcher;
        fetcher.setIeAvailable(!noIe);
        // Tracing of the fetcher is switched on only in extended debug mode, with the program
        // folder as its target.
        if (Settings().extendedDebug)
            fetcher.setTraceFolder(Paths::ProgramFolder());
        RecordingUi ui;
        ui.answer = answer == QLatin1String("yes");
        ui.close = close;
        UpdateEnvironment env;
        env.fetcher = &fetcher;
        env.ui = &ui;
        env.baseUrl = base;
        env.language = language;
        // The lambdas capture the parsed options by value. A given --dialup replaces the real
        // probe; otherwise each call probes the dial-up state with the program folder and the
        // debug trace setting.
        env.dialUpState = [=] {
            if (hasDialUp)
                return dialUp;
            NetState::ProbeOptions o;
            o.programFolder = Paths::ProgramFolder();
            o.traced = Settings().extendedDebug;
            return NetState::GetDialUpState(true, o).dialUp;
        };
        // A given --offline maps 1 to true and 0 to false; otherwise the real offline mode is
        // asked each time the check calls this.
        env.offline = [=] { return hasOffline ? offline == 1 : NetState::IsOfflineMode(); };
        cUpdateCheck check(env);
        // --failures is 0 when absent.
        check.setFailures(failures);
        const cUpdateCheck::Result r = check.fCheckUpdates(manual);

        QString result;
        int rc = 0;
        // Maps the result to a word and an exit code. Any result other than Reply, Offline and
        // Skipped is reported as "no-reply" with code 1. Skipped gets its own code 3, apart from
        // the failure code 1.
        switch (r) {
        case cUpdateCheck::Result::Reply:
            result = QStringLiteral("reply");
            break;
        case cUpdateCheck::Result::Offline:
            result = QStringLiteral("offline");
            rc = 1;
            break;
        case cUpdateCheck::Result::Skipped:
            result = QStringLiteral("skipped");
            rc = 3;
            break;
        default:
            result = QStringLiteral("no-reply");
            rc = 1;
            break;
        }
        if (asJson) {
            QJsonArray requests;
            // Each request the check made is listed in order. A negative status means there is no
            // status and is written as JSON null.
            for (const UpdateRequest &q : check.requests())
                requests.append(QJsonObject{{"access", q.access},
                                            {"url", q.url},
                                            {"status", q.status < 0 ? QJsonValue() : QJsonValue(q.status)},
                                            {"bytes", double(q.bytes)},
                                            {"lastError", q.lastError}});
            QJsonObject o{
                {"result", result},
                {"skipReason", check.skipReason().isEmpty() ? QJsonValue() : QJsonValue(check.skipReason())},
                {"requests", requests},
                {"messages", ui.messages}};
            // The "dialog" key is always present: an object when the check produced dialog data,
            // null otherwise.
            if (check.hasDialog()) {
                const UpdateDialogData &d = check.dialog();
                QJsonArray rows;
                for (const UpdateRow &row : d.rows)
                    rows.append(QJsonObject{{"name", row.name},
                                            {"mark", row.mark},
                                            {"installed", row.installed},
                                            {"offered", row.offered},
                                            {"date", row.date},
                                            {"comment", row.comment}});
                o.insert("dialog", QJsonObject{{"show", d.show},
                                               {"rows", rows},
                                               {"updateKey", d.updateKey},
                                               {"news", d.news},
                                               {"changeLog", d.changeLog}});
            } else {
                o.insert("dialog", QJsonValue());
            }
            // Reads one key of the UpdateCheck settings section. The settings are read after the
            // check, so the output shows the values as they stand once the check has run.
            auto u = [](const char *key) {
                return ReadSetting(QString(), QStringLiteral("UpdateCheck"), QString::fromLatin1(key));
            };
            o.insert("settings", QJsonObject{{"LastTry", u("LastTry")},
                                             {"LastCheck", u("LastCheck")},
                                             {"ManMessShown", u("ManMessShown")},
                                             {"DWord", ReadSetting(QString(), QStringLiteral("Einstellungen"),
                                                                   QStringLiteral("DWord"))},
                                             {"SkipVersion", u("SkipVersion")},
                                             {"Interval", u("Interval")},
                                             {"Email", u("Email")}});
            printOut(json(o));
        } else {
            // The plain text has a result line, then the skip reason if there is one, then each
            // recorded message as "icon: text", then one tab-separated row per dialog row. A blank
            // mark is written as a single space so the columns stay aligned.
            QString text = QStringLiteral("result: ") + result + QLatin1Char('\n');
            if (!check.skipReason().isEmpty())
                text += QStringLiteral("skipped: ") + check.skipReason() + QLatin1Char('\n');
            for (const auto &m : ui.messages)
                text += m.toObject().value("icon").toString() + QStringLiteral(": ") +
                        m.toObject().value("text").toString() + QLatin1Char('\n');
            if (check.hasDialog())
                for (const UpdateRow &row : check.dialog().rows)
                    text += QStringLiteral("%1\t%2\t%3\t%4\n")
                                .arg(row.mark.isEmpty() ? QStringLiteral(" ") : row.mark, row.name,
                                     row.installed, row.offered);
            printOut(text);
        }
        // For a nonzero code, ctx.error carries the result word plus any skip reason, for example
        // "skipped: " followed by the reason.
        if (rc != 0)
            ctx.error = result + (check.skipReason().isEmpty() ? QString()
                                                               : QStringLiteral(": ") + check.skipReason());
        return rc;
    });

// fetch downloads one URL through cParseWebSite, strips the tags and prints the text. access
// defaults to 1 and the timeout to 15 seconds; the accepted ranges are 0..2 and 1..3600.
const CliCommand
    fetchCommand("fetch", "fetch URL [--access 0|1|2] [--timeout S] [--json]", [](CliContext &ctx) {
        QStringList args = ctx.args;
        int access = 1, timeout = 15;
        // One flag serves both options; its value is not read afterwards.
        bool given = false;
        if (!takeInt(args, QStringLiteral("--access"), 0, 2, access, given, ctx.error) ||
            !takeInt(args, QStringLiteral("--timeout"), 1, 3600, timeout, given, ctx.error))
            return 2;
        const bool asJson = CliTakeFlag(args, QStringLiteral("--json"));
        // Exactly one word must remain, and it may not look like an option, so a misspelt flag is
        // not taken for the URL.
        if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
            ctx.error = QStringLiteral("fetch needs one URL");
            return 2;
        }
        cParseWebSite fetcher;
        QString redirect, title;
        bool mustReload = false;
        // GetWebSite fills redirect, title and mustReload; they appear only in the JSON output.
        const QString page = fetcher.GetWebSite(args.first(), timeout, redirect, title, access, mustReload);
        const QString text = cParseWebSite::RemoveTags(page);
        if (asJson) {
            printOut(json(QJsonObject{
                {"text", text},
                {"title", title},
                {"redirect", redirect},
                {"mustReload", mustReload},
                {"status", fetcher.LastStatus() < 0 ? QJsonValue() : QJsonValue(fetcher.LastStatus())},
                {"lastError", fetcher.LastError()}}));
        } else if (!text.isEmpty()) {
            printOut(text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'));
        }
        // Empty text counts as failure even when JSON was printed: the exit code is 1 and the
        // error is the fetcher's last error, or "no text" when that is empty.
        if (text.isEmpty()) {
            ctx.error = fetcher.LastError().isEmpty() ? QStringLiteral("no text") : fetcher.LastError();
            return 1;
        }
        return 0;
    });

// html-text runs one of three HTML routines on a file, or on stdin when the argument is "-": title
// extraction, the meta-refresh target, or tag removal by default. --title and --refresh together
// are rejected.
const CliCommand htmlText("html-text", "html-text [--title|--refresh] FILE|-", [](CliContext &ctx) {
    QStringList args = ctx.args;
    const bool title = CliTakeFlag(args, QStringLiteral("--title"));
    const bool refresh = CliTakeFlag(args, QStringLiteral("--refresh"));
    if (args.size() != 1 || (title && refresh)) {
        ctx.error = QStringLiteral("html-text needs [--title|--refresh] FILE or -");
        return 2;
    }
    QFile f;
    // The comma operator sets the file name before opening, so both branches are a single
    // expression that yields the result of open.
    const bool ok = args.first() == QLatin1String("-")
                        ? f.open(stdin, QIODevice::ReadOnly)
                        : (f.setFileName(args.first()), f.open(QIODevice::ReadOnly));
    if (!ok) {
        ctx.error = QStringLiteral("cannot read %1").arg(args.first());
        return 1;
    }
    // The input is always decoded as UTF-8.
    const QString html = QString::fromUtf8(f.readAll());
    const QString result = title     ? cParseWebSite::ExtractTitle(html)
                           : refresh ? cParseWebSite::MetaRefreshTarget(html)
                                     : cParseWebSite::RemoveTags(html);
    printOut(result + QLatin1Char('\n'));
    return 0;
});

// netstate reports the dial-up and offline state. --direct calls the direct probe; otherwise
// GetDialUpState is used, and --probe can name the probe program it runs.
const CliCommand netstate("netstate", "netstate [--direct | --probe [PATH]] [--json]", [](CliContext &ctx) {
    QStringList args = ctx.args;
    const bool asJson = CliTakeFlag(args, QStringLiteral("--json"));
    const bool direct = CliTakeFlag(args, QStringLiteral("--direct"));
    QString probePath;
    // --probe takes an optional path. The next word counts as the path only if it exists and does
    // not start with "--"; otherwise only "--probe" itself is removed.
    const qsizetype p = args.indexOf(QStringLiteral("--probe"));
    if (p >= 0) {
        if (p + 1 < args.size() && !args[p + 1].startsWith(QLatin1String("--"))) {
            probePath = args[p + 1];
            args.remove(p, 2);
        } else {
            args.remove(p);
        }
        // The clash with --direct is checked only when --probe was given.
        if (direct) {
            ctx.error = QStringLiteral("--direct and --probe exclude each other");
            return 2;
        }
    }
    if (!args.isEmpty()) {
        ctx.error = QStringLiteral("unknown argument: %1").arg(args.first());
        return 2;
    }
    // The settings are read here, before Settings().extendedDebug is consulted below; this command
    // selects no patient.
    ReadAllSettings();
    NetState::ProbeOutcome out;
    if (direct) {
        // In direct mode only dialUp is set, so viaProbe and waitedMs keep the defaults of
        // ProbeOutcome. The trace folder is passed only in extended debug mode and is empty
        // otherwise.
        out.dialUp =
            NetState::ProbeDialUpDirect(Settings().extendedDebug ? Paths::ProgramFolder() : QString());
    } else {
        NetState::ProbeOptions o;
        o.programFolder = Paths::ProgramFolder();
        o.probeProgram = probePath;
        o.traced = Settings().extendedDebug;
        out = NetState::GetDialUpState(true, o);
    }
    // The offline mode is asked separately from the dial-up probe, in both modes.
    const bool offline = NetState::IsOfflineMode();
    const QString via = out.viaProbe ? QStringLiteral("probe") : QStringLiteral("direct");
    if (asJson)
        printOut(json(QJsonObject{
            {"dialUp", out.dialUp}, {"offline", offline}, {"via", via}, {"waitedMs", double(out.waitedMs)}}));
    else
        printOut(QStringLiteral("dialUp: %1\noffline: %2\nvia: %3\nwaitedMs: %4\n")
                     .arg(out.dialUp)
                     .arg(offline ? QStringLiteral("true") : QStringLiteral("false"), via)
                     .arg(out.waitedMs));
    return 0;
});
} // namespace
