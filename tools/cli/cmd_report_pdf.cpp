// glykodo-cli report --pdf: the doctor's report of a period as an A4 PDF file.
#include "Cli.h"
#include "CliStat.h"
#include "ReportPdf.h"
#include "evaluation/DoctorReport.h"
#include "evaluation/KonsensTexte.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/Settings.h"

#include <QLocale>
#include <cstdio>

// Writes the doctor's report PDF. The function checks --pdf and --out, takes the period through
// the shared period parser, rejects leftover arguments, selects the patient and prepares the
// statistics input. ArztberichtSchreiben then writes the file while German is the default locale.
// On success it prints the file and its page count. Argument and preparation errors return 2, and
// a write failure returns 1.
int RunReportPdf(CliContext &ctx)
{
    QStringList args = ctx.args;
    // Takes --pdf out of the copy as well, so that the leftover check below does not report it.
    if (!CliTakeFlag(args, QStringLiteral("--pdf"))) {
        ctx.error = QStringLiteral("report needs --pdf");
        return 2;
    }
    QString out;
    if (args.contains(QStringLiteral("--out")) &&
        (!CliTakeOption(args, QStringLiteral("--out"), out) || out.isEmpty())) {
        ctx.error = QStringLiteral("--out needs a file name");
        return 2;
    }
    if (out.isEmpty()) {
        ctx.error = QStringLiteral("report --pdf needs --out FILE");
        return 2;
    }
    StatAuftrag a;
    a.chartType = 6;
    if (!CliTakeStatPeriod(args, a, QStringLiteral("report --pdf"), ctx.error))
        return 2;
    if (!args.isEmpty()) {
        ctx.error = QStringLiteral("report: unexpected argument %1").arg(args.first());
        return 2;
    }
    if (!CliSelectPatient(ctx))
        return 2;
    const QString dir = Paths::DataDirectory();
    ArztberichtAuftrag auftrag;
    auftrag.profil = StatProfilLesen(dir);
    const StatVorbereitung v = StatistikVorbereiten(auftrag.profil, a, Clock::today(), dir);
    if (v.fehlerText) {
        ctx.error = GetLanguageText(v.fehlerText);
        return 2;
    }
    auftrag.eingabe = v.eingabe;
    auftrag.dataDirectory = dir;
    auftrag.patient = ctx.patient;
    // Numbers and dates in the program's own (German) form, whatever the machine's locale is.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QString error;
    int pages = 0;
    const bool ok = ArztberichtSchreiben(auftrag, out, &error, &pages);
    // The old default is restored before ok is checked, so a failed write does not leave the
    // German locale in place.
    QLocale::setDefault(old);
    if (!ok) {
        ctx.error = GetLanguageText(KonsensText::PdfFehler, error);
        return 1;
    }
    // For example, "r.pdf: 1 page" or "r.pdf: 3 pages".
    ctx.out = QStringLiteral("%1: %2 %3\n").arg(out).arg(pages).arg(pages == 1 ? "page" : "pages");
    return 0;
}
