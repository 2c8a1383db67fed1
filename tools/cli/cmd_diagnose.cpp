// glykodo-cli diagnose: the comparison of two periods that the "Diagnose" page shows.
#include "Cli.h"
#include "CliStat.h"
#include "evaluation/DiagnosisEngine.h"
#include "evaluation/DiaryMonthReader.h"
#include "evaluation/StatisticsProfile.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/Settings.h"

#include <QJsonDocument>

namespace
{

// Maps a length word to its index in the list, e.g. "2w" gives 2 and "3m" gives 6; an unknown word
// returns false and leaves zeitraum untouched.
bool parseLength(const QString &text, int &zeitraum)
{
    static const char *const names[] = {"1d", "1w", "2w", "4w", "6w", "2m", "3m"};
    for (int i = 0; i < 7; ++i)
        if (text == QLatin1String(names[i])) {
            zeitraum = i;
            return true;
        }
    return false;
}

// "--free P1START P2START END": the three dates after the option.
bool takeFree(QStringList &args, QStringList &dates)
{
    // Takes up to three words after the first --free and removes them with the option; the removal
    // count is clipped to the list end, and fewer than three dates are left for the caller to
    // reject by size.
    const qsizetype i = args.indexOf(QStringLiteral("--free"));
    if (i < 0)
        return false;
    dates = args.mid(i + 1, 3);
    args.remove(i, std::min<qsizetype>(4, args.size() - i));
    return true;
}

const CliCommand diagnoseCommand(
    "diagnose",
    "diagnose [--length 1d|1w|2w|4w|6w|2m|3m | --free P1START P2START END] [--pp 0..3] [--interpolate] "
    "[--json]",
    [](CliContext &ctx) {
        QStringList args = ctx.args;
        const bool json = CliTakeFlag(args, QStringLiteral("--json"));
        DiagAuftrag a;
        a.interpolate = CliTakeFlag(args, QStringLiteral("--interpolate"));
        QString length, pp;
        QStringList free;
        // --free is taken before the other options are looked at, so its dates are not seen as
        // stray arguments.
        const bool hasFree = takeFree(args, free);
        const bool hasLength = args.contains(QStringLiteral("--length"));
        if (hasLength && !CliTakeOption(args, QStringLiteral("--length"), length)) {
            ctx.error = QStringLiteral("--length needs one of 1d, 1w, 2w, 4w, 6w, 2m, 3m");
            return 2;
        }
        // ok stays false when --pp has no value, so a missing value and an out-of-range one get
        // the same message.
        if (args.contains(QStringLiteral("--pp"))) {
            bool ok = false;
            if (CliTakeOption(args, QStringLiteral("--pp"), pp))
                a.ppIndex = pp.toInt(&ok);
            if (!ok || a.ppIndex < 0 || a.ppIndex > 3) {
                ctx.error = QStringLiteral("--pp needs a number from 0 to 3");
                return 2;
            }
        }
        if (!args.isEmpty()) {
            ctx.error = QStringLiteral("diagnose: unexpected argument %1").arg(args.first());
            return 2;
        }
        // Both forms are parsed before they are checked against each other; with neither, zeitraum
        // keeps whatever DiagAuftrag starts with.
        if (hasFree && hasLength) {
            ctx.error = QStringLiteral("diagnose takes either --length or --free");
            return 2;
        }
        if (hasLength && !parseLength(length, a.zeitraum)) {
            ctx.error = QStringLiteral("--length must be one of 1d, 1w, 2w, 4w, 6w, 2m, 3m");
            return 2;
        }
        if (hasFree) {
            if (free.size() != 3) {
                ctx.error = QStringLiteral("--free needs three dates YYYY-MM-DD");
                return 2;
            }
            a.zeitraum = kDiagFreierZeitraum;
            a.start1 = CliParseIsoDay(free[0]);
            a.start2 = CliParseIsoDay(free[1]);
            a.end = CliParseIsoDay(free[2]);
            // The dates are checked in order so the first bad one is named; they are not compared
            // with each other here.
            for (int i = 0; i < 3; ++i)
                if (!(i == 0 ? a.start1 : i == 1 ? a.start2 : a.end).isValid()) {
                    ctx.error = QStringLiteral("not a date (YYYY-MM-DD): %1").arg(free[i]);
                    return 2;
                }
        }
        if (!CliSelectPatient(ctx))
            return 2;

        const QString dir = Paths::DataDirectory();
        const StatProfil profil = StatProfilLesen(dir);
        // Preparation works from Clock's today; a nonzero fehlerText is a language text number
        // shown as the error with exit 2, and the diagnosis runs only when it is zero.
        const DiagVorbereitung v = DiagnoseVorbereiten(profil, a, Clock::today(), dir);
        if (v.fehlerText) {
            ctx.error = GetLanguageText(v.fehlerText);
            return 2;
        }
        DiaryMonthReader reader(dir);
        const DiagnoseErgebnis r = DiagnoseAusfuehren(v.eingabe, reader);
        // The JSON form is one compact line with no trailing newline.
        ctx.out =
            json ? QString::fromUtf8(QJsonDocument(DiagnoseJson(v.eingabe, r)).toJson(QJsonDocument::Compact))
                 : DiagnoseText(v.eingabe, r);
        return 0;
    });

} // namespace
