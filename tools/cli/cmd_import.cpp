// glykodo-cli import: the settings page's file import (CSV, OneTouch export, GlucoControl
// database) with the record-count question answered OK and the insulin choice from options.
#include "Cli.h"
#include "imports/FileImport.h"
#include "imports/GlucoControlMdb.h"
#include "store/Settings.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
// Importer messages may carry CRLF line ends; they become plain newlines for the console.
QString consoleText(QString s)
{
    return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

const CliCommand
    importCommand("import", "import FILE [--bolus NAME]... [--basal NAME]... [--json]", [](CliContext &ctx) {
        // --json is taken first, then every --bolus, then every --basal; each loop repeats while
        // the word is still present, so names collect in the order given.
        QStringList args = ctx.args;
        const bool json = CliTakeFlag(args, QStringLiteral("--json"));
        QStringList bolusNames, basalNames;
        QString v;
        while (args.contains(QStringLiteral("--bolus"))) {
            if (!CliTakeOption(args, QStringLiteral("--bolus"), v)) {
                ctx.error = QStringLiteral("--bolus needs an insulin name");
                return 2;
            }
            bolusNames << v;
        }
        while (args.contains(QStringLiteral("--basal"))) {
            if (!CliTakeOption(args, QStringLiteral("--basal"), v)) {
                ctx.error = QStringLiteral("--basal needs an insulin name");
                return 2;
            }
            basalNames << v;
        }
        if (args.size() != 1) {
            ctx.error = QStringLiteral("import needs exactly one FILE");
            return 2;
        }
        const QString path = args.first();
        // The kind is judged from the path; DIABASS exchange files are turned away before a
        // patient is selected.
        const ImportKind kind = ImportKindOf(path);
        if (kind == ImportKind::DiabassCheck) {
            ctx.error =
                QStringLiteral("import reads .csv, .txt and GlucoControl.mdb files; DIABASS exchange files "
                               "go through \"diabass import\"");
            return 2;
        }
        if (!CliSelectPatient(ctx))
            return 2;
        const QString dir = Paths::DataDirectory();

        // Set by the insulin callback when it refuses; a nonzero value replaces the import's own
        // outcome as the exit code: 3 when no names were given and none are stored, 2 for an
        // unknown name or a rejected choice.
        int choiceExit = 0;
        ImportCallbacks cb;
        // The record-count question is answered yes whatever the count.
        cb.confirm = [](qint64) { return true; };
        cb.chooseInsulin = [&](const QVector<InsulinType> &types, InsulinChoice &choice, bool) {
            // Without any --bolus or --basal the stored mapping is tried first; only when that
            // gives no choice are the file's type names listed in the error, one per line.
            if (bolusNames.isEmpty() && basalNames.isEmpty()) {
                if (StoredInsulinChoice(ReadInsulinMapping(dir), types, choice))
                    return true;
                QString list;
                for (const InsulinType &t : types)
                    list += QLatin1Char('\n') + t.name;
                ctx.error =
                    QStringLiteral("choose the insulin types with --bolus NAME and --basal NAME:") + list;
                choiceExit = 3;
                return false;
            }
            // Exact, case-sensitive name match; the first type with that name wins.
            const auto indexOf = [&](const QString &name) {
                for (int i = 0; i < types.size(); ++i)
                    if (types[i].name == name)
                        return i;
                return -1;
            };
            // Both name lists are walked the same way, bolus names into choice.bolus and basal
            // names into choice.basal; a name given twice adds its index once.
            for (const auto &[names, target] :
                 {std::pair{&bolusNames, &choice.bolus}, {&basalNames, &choice.basal}})
                for (const QString &n : *names) {
                    const int i = indexOf(n);
                    if (i < 0) {
                        ctx.error = QStringLiteral("no insulin type named \"%1\" in the file").arg(n);
                        choiceExit = 2;
                        return false;
                    }
                    if (!target->contains(i))
                        target->append(i);
                }
            // The combined choice still has to pass CheckInsulinChoice, whose non-empty text
            // becomes the error.
            const QString problem = CheckInsulinChoice(types, choice);
            if (!problem.isEmpty()) {
                ctx.error = problem;
                choiceExit = 2;
                return false;
            }
            return true;
        };
        const ImportOutcome o = kind == ImportKind::GlucoControl ? ImportGlucoControl(path, dir, cb)
                                                                 : ImportTextFile(path, dir, cb);
        if (choiceExit)
            return choiceExit;
        // The JSON line is written even when the import failed, so a failure gives both that line
        // and an error with exit 1.
        if (json) {
            ctx.out = QString::fromUtf8(
                          QJsonDocument(QJsonObject{{QStringLiteral("ok"), o.ok},
                                                    {QStringLiteral("message"), consoleText(o.message)},
                                                    {QStringLiteral("records"), double(o.records)},
                                                    {QStringLiteral("days"), o.days}})
                              .toJson(QJsonDocument::Compact)) +
                      QLatin1Char('\n');
        }
        if (!o.ok) {
            ctx.error = consoleText(o.message);
            return 1;
        }
        // The text form is written only on success: the message, then the record and day counts.
        if (!json)
            ctx.out =
                consoleText(o.message) + QStringLiteral("\nrecords %1, days %2\n").arg(o.records).arg(o.days);
        return 0;
    });
} // namespace
