// glykodo-cli lab: the laboratory values of the patient as the laboratory window keeps them.
//   lab show [--json]
//   lab define NAME [--low X] [--high Y] [--unit U] [--remark R]
//   lab set ID YYYY.MM.DD VALUE [--low X] [--high Y]
//   lab delete ID YYYY.MM.DD
//   lab list [--date YYYY.MM.DD] [--value ID]
// Dates are the lab file's own stamps. Exit 0 success, 1 failure (file unchanged), 2 bad use.
#include "Cli.h"
#include "languages/mLanguageText.h"
#include "pump/LabFile.h"
#include "pump/LabValues.h"
#include "store/Settings.h"
#include "store/StoredText.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

// Printed whole on every bad use; the registration skips its "usage: " prefix.
const char *const kUsage =
    "usage: lab show [--json] | lab define NAME [--low X] [--high Y] [--unit U] [--remark R] | "
    "lab set ID YYYY.MM.DD VALUE [--low X] [--high Y] | lab delete ID YYYY.MM.DD | "
    "lab list [--date YYYY.MM.DD] [--value ID]";

// Every bad use reports the full usage text and ends with exit 2.
int badUse(CliContext &ctx)
{
    ctx.error = QString::fromLatin1(kUsage);
    return 2;
}

// Takes "--opt VALUE"; false (bad use) when the option is there without a value.
bool takeOption(QStringList &args, const char *option, QString &value, bool &given)
{
    // An absent option is not an error: value is left untouched and true is returned, so a caller
    // can preset a default in value.
    const QString o = QString::fromLatin1(option);
    given = args.contains(o);
    return !given || CliTakeOption(args, o, value);
}

// A failed write ends with exit 1, apart from the 2 of bad use.
int writeFailed(CliContext &ctx, const LabValues &lab)
{
    ctx.error = QStringLiteral("could not write %1").arg(lab.path());
    return 1;
}

// The listed definition named by an ID argument; text 206 when there is none.
bool findDefinition(CliContext &ctx, const LabValues &lab, const QString &arg, LabDefinition &def)
{
    // The ID must be a whole number above zero, and the definition found must carry that same id;
    // "0", "-3" and "x" all fail, as does an ID whose lookup returns another id.
    bool ok = false;
    const int id = arg.toInt(&ok);
    if (ok && id > 0)
        def = lab.definition(id);
    if (!ok || id <= 0 || def.id != id) {
        ctx.error = GetLanguageText(206);
        return false;
    }
    return true;
}

bool checkStamp(CliContext &ctx, const QString &stamp)
{
    // The stamp is used as typed once isStamp accepts it; it is not converted to another date
    // form.
    if (LabValues::isStamp(stamp))
        return true;
    ctx.error = GetLanguageText(224);
    return false;
}

int show(CliContext &ctx, const LabValues &lab)
{
    const bool json = CliTakeFlag(ctx.args, QStringLiteral("--json"));
    if (!ctx.args.isEmpty())
        return badUse(ctx);
    // Number is read directly from the LabDef section of the lab file as a whole number, beside
    // what the LabValues calls return.
    cIniFile ini(lab.path());
    const long long number = WholeNumber(ini.Load(QStringLiteral("LabDef"), QStringLiteral("Number")));
    const QVector<LabDefinition> defs = lab.definitions();
    const QStringList dates = lab.dates();
    if (json) {
        QJsonArray a;
        for (const LabDefinition &d : defs)
            a.append(QJsonObject{{QStringLiteral("id"), d.id},
                                 {QStringLiteral("name"), d.name},
                                 {QStringLiteral("low"), d.low},
                                 {QStringLiteral("high"), d.high},
                                 {QStringLiteral("unit"), d.unit},
                                 {QStringLiteral("remark"), d.remark}});
        QJsonObject o{{QStringLiteral("Number"), double(number)},
                      {QStringLiteral("LastUsedID"), lab.lastUsedId()},
                      {QStringLiteral("definitions"), a},
                      {QStringLiteral("dates"), QJsonArray::fromStringList(dates)}};
        ctx.out = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
        return 0;
    }
    QString t = QStringLiteral("Number: %1\nLastUsedID: %2\n").arg(number).arg(lab.lastUsedId());
    // The text form has one tab-separated line per definition in the order definitions() gives,
    // then all dates on one line.
    for (const LabDefinition &d : defs)
        t +=
            QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n").arg(d.id).arg(d.name, d.low, d.high, d.unit, d.remark);
    t += QStringLiteral("dates: %1\n").arg(dates.join(QLatin1Char(' ')));
    ctx.out = t;
    return 0;
}

int define(CliContext &ctx, const LabValues &lab)
{
    LabDefinition d;
    bool given = false;
    // All four options are taken before the name is counted, so they may stand anywhere on the
    // line.
    if (!takeOption(ctx.args, "--low", d.low, given) || !takeOption(ctx.args, "--high", d.high, given) ||
        !takeOption(ctx.args, "--unit", d.unit, given) || !takeOption(ctx.args, "--remark", d.remark, given))
        return badUse(ctx);
    // The name must be the only word left and must not be blank once made single-line and trimmed;
    // it is stored as typed, not trimmed.
    if (ctx.args.size() != 1 || SingleLineForStore(ctx.args[0]).trimmed().isEmpty())
        return badUse(ctx);
    d.name = ctx.args[0];
    // define returns the new ID, 0 when the write failed; the ID is printed without a newline.
    const int id = lab.define(d);
    if (id == 0)
        return writeFailed(ctx, lab);
    ctx.out = QString::number(id);
    return 0;
}

int set(CliContext &ctx, const LabValues &lab)
{
    QString low, high;
    bool hasLow = false, hasHigh = false;
    if (!takeOption(ctx.args, "--low", low, hasLow) || !takeOption(ctx.args, "--high", high, hasHigh))
        return badUse(ctx);
    // Exactly ID, stamp and value must remain; a value of only spaces is bad use.
    if (ctx.args.size() != 3 || ctx.args[2].trimmed().isEmpty())
        return badUse(ctx);
    LabDefinition def;
    if (!findDefinition(ctx, lab, ctx.args[0], def) || !checkStamp(ctx, ctx.args[1]))
        return 1;
    QStringList dates = lab.dates();
    // Bounds not given on the command line fall back to the definition's own low and high.
    if (!lab.saveResult(dates, def.id, ctx.args[1], ctx.args[2], hasLow ? low : def.low,
                        hasHigh ? high : def.high))
        return writeFailed(ctx, lab);
    return 0;
}

int remove(CliContext &ctx, const LabValues &lab)
{
    if (ctx.args.size() != 2)
        return badUse(ctx);
    LabDefinition def;
    if (!findDefinition(ctx, lab, ctx.args[0], def) || !checkStamp(ctx, ctx.args[1]))
        return 1;
    // Both ID and stamp are checked before anything is written; a failed delete gives exit 1.
    if (!lab.deleteResult(def.id, ctx.args[1]))
        return writeFailed(ctx, lab);
    return 0;
}

int list(CliContext &ctx, const LabValues &lab)
{
    QString stamp, idText;
    bool hasDate = false, hasValue = false;
    if (!takeOption(ctx.args, "--date", stamp, hasDate) ||
        !takeOption(ctx.args, "--value", idText, hasValue) || !ctx.args.isEmpty())
        return badUse(ctx);
    LabDefinition def;
    // Both filters are optional; each given one is checked first, and a filter not given passes
    // def.id and stamp as they stand.
    if (hasValue && !findDefinition(ctx, lab, idText, def))
        return 1;
    if (hasDate && !checkStamp(ctx, stamp))
        return 1;
    QStringList dates = lab.dates();
    const QVector<LabLine> lines = lab.resultList(lab.sortedDefinitions(), dates, def.id, stamp);
    if (lines.isEmpty()) {
        // A date listed alone with all values that shows nothing leaves the date list.
        if (hasDate && !hasValue && dates.contains(stamp) && !lab.removeDate(dates, stamp))
            return writeFailed(ctx, lab);
        // Nothing listed is not a failure: exit 0 with only the note.
        ctx.note = GetLanguageText(97);
        return 0;
    }
    QString t;
    for (const LabLine &l : lines)
        t += l.text + QLatin1Char('\n');
    ctx.out = t;
    return 0;
}

int runLab(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return badUse(ctx);
    // The subcommand word is removed first, so each helper sees only its own arguments; a patient
    // is selected even for an unknown word, which then gets the usage.
    const QString sub = ctx.args.takeFirst();
    if (!CliSelectPatient(ctx))
        return 2;
    const LabValues lab(Paths::DataDirectory());
    if (sub == QLatin1String("show"))
        return show(ctx, lab);
    if (sub == QLatin1String("define"))
        return define(ctx, lab);
    if (sub == QLatin1String("set"))
        return set(ctx, lab);
    if (sub == QLatin1String("delete"))
        return remove(ctx, lab);
    if (sub == QLatin1String("list"))
        return list(ctx, lab);
    return badUse(ctx);
}

// kUsage + 7 skips the seven characters of "usage: ", so the help line shows the forms without
// that prefix.
const CliCommand labCommand("lab", kUsage + 7, runLab);
} // namespace
