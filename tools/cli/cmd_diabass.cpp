// glykodo-cli diabass: the DIABASS exchange folder's waiting files, the import of one exchange
// file and the export of a period.
#include "Cli.h"
#include "CliStat.h"
#include "imports/Diabass.h"
#include "store/Settings.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
// Turns CRLF line ends in a message into plain newlines for the console; a lone CR stays as it is.
QString consoleText(QString s)
{
    return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Exit 2 on any argument left after --json; otherwise one compact JSON array line, or one
// tab-separated line per waiting file with position, path and description.
int listFiles(CliContext &ctx, QStringList args)
{
    const bool json = CliTakeFlag(args, QStringLiteral("--json"));
    if (!args.isEmpty()) {
        ctx.error = QStringLiteral("diabass list: unexpected argument %1").arg(args.first());
        return 2;
    }
    const DiabassExchange x = PrepareDiabassExchange();
    const QVector<DiabassOffer> offers = DiabassFilesToOffer(x.folder, QString());
    if (json) {
        QJsonArray a;
        for (const DiabassOffer &o : offers)
            a.append(QJsonObject{{QStringLiteral("position"), o.position},
                                 {QStringLiteral("path"), o.path},
                                 {QStringLiteral("description"), o.description}});
        ctx.out = QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
        return 0;
    }
    for (const DiabassOffer &o : offers)
        ctx.out += QStringLiteral("%1\t%2\t%3\n").arg(o.position).arg(o.path, o.description);
    // An empty list leaves ctx.out empty and only sets a note naming the folder that was searched.
    if (offers.isEmpty())
        ctx.note = QStringLiteral("no exchange files waiting in %1").arg(x.folder);
    return 0;
}

// The path is made absolute against the current working directory, so a relative FILE names a file
// where the command was started; a failed import gives exit 1 with the importer's message.
int importFile(CliContext &ctx, const QStringList &args)
{
    if (args.size() != 1) {
        ctx.error = QStringLiteral("diabass import needs exactly one FILE");
        return 2;
    }
    PrepareDiabassExchange();
    const DiabassImportResult r =
        ImportDiabassFile(QFileInfo(args.first()).absoluteFilePath(), Paths::DataDirectory());
    if (!r.ok) {
        ctx.error = consoleText(r.message);
        return 1;
    }
    ctx.out = r.message + QLatin1Char('\n');
    return 0;
}

int exportPeriod(CliContext &ctx, QStringList args)
{
    // The slot starts as "7", which is used when --slot is not given.
    QString from, to, slot = QStringLiteral("7"), outDir;
    const bool hasFrom = CliTakeOption(args, QStringLiteral("--from"), from);
    const bool hasTo = CliTakeOption(args, QStringLiteral("--to"), to);
    // --slot and --out-dir are optional, so a take is tried only when the option word is present;
    // the word without a value is bad use.
    if (args.contains(QStringLiteral("--slot")) && !CliTakeOption(args, QStringLiteral("--slot"), slot)) {
        ctx.error = QStringLiteral("--slot needs a number from 0 to 7");
        return 2;
    }
    if (args.contains(QStringLiteral("--out-dir")) &&
        !CliTakeOption(args, QStringLiteral("--out-dir"), outDir)) {
        ctx.error = QStringLiteral("--out-dir needs a folder");
        return 2;
    }
    if (!args.isEmpty()) {
        ctx.error = QStringLiteral("diabass export: unexpected argument %1").arg(args.first());
        return 2;
    }
    bool ok = false;
    // The slot text must be a whole number from 0 to 7, so "8" or "x" end with exit 2 while the
    // default "7" passes.
    const int slotIndex = slot.toInt(&ok);
    if (!ok || slotIndex < 0 || slotIndex > 7) {
        ctx.error = QStringLiteral("--slot needs a number from 0 to 7");
        return 2;
    }
    const QDate a = CliParseIsoDay(from), b = CliParseIsoDay(to);
    // Dates are checked only after every option is taken, so a leftover argument is reported
    // first; a from date equal to the to date is allowed, one after it is not.
    if (!hasFrom || !hasTo || !a.isValid() || !b.isValid() || a > b) {
        ctx.error =
            QStringLiteral("diabass export needs --from YYYY-MM-DD and --to YYYY-MM-DD, from not after to");
        return 2;
    }
    // A given folder must already exist; "no such folder" also covers a path naming a file.
    if (!outDir.isEmpty() && !QFileInfo(outDir).isDir()) {
        ctx.error = QStringLiteral("no such folder: %1").arg(outDir);
        return 2;
    }
    PrepareDiabassExchange();
    DiabassExportRequest request = DiabassExportRequestFor(Paths::DataDirectory(), a, b, slotIndex);
    // With no --out-dir an empty string is written into the request, replacing whatever
    // DiabassExportRequestFor put there; a given folder goes in as an absolute path.
    request.outDir = outDir.isEmpty() ? QString() : QFileInfo(outDir).absoluteFilePath();
    const DiabassExportResult r = ExportToDiabass(request);
    if (!r.ok) {
        ctx.error = consoleText(r.message);
        return 1;
    }
    // On success the message and then the written path are printed, each on its own line.
    ctx.out = r.message + QLatin1Char('\n') + r.path + QLatin1Char('\n');
    return 0;
}

const CliCommand
    diabassCommand("diabass",
                   "diabass list [--json] | diabass import FILE | diabass export --from YYYY-MM-DD --to "
                   "YYYY-MM-DD [--slot 0..7] "
                   "[--out-dir DIR]",
                   [](CliContext &ctx) {
                       // Works on a copy of the arguments; the subcommand word is checked before a
                       // patient is selected, so a misspelt word fails with exit 2 first.
                       QStringList args = ctx.args;
                       if (args.isEmpty()) {
                           ctx.error = QStringLiteral("diabass needs list, import or export");
                           return 2;
                       }
                       const QString sub = args.takeFirst();
                       if (sub != QLatin1String("list") && sub != QLatin1String("import") &&
                           sub != QLatin1String("export")) {
                           ctx.error =
                               QStringLiteral("diabass needs list, import or export, got %1").arg(sub);
                           return 2;
                       }
                       if (!CliSelectPatient(ctx))
                           return 2;
                       if (sub == QLatin1String("list"))
                           return listFiles(ctx, args);
                       if (sub == QLatin1String("import"))
                           return importFile(ctx, args);
                       return exportPeriod(ctx, args);
                   });
} // namespace
