// glykodo-cli profile [--json]: the patient profile as the profile page reads it (defaults and
// repairs applied; nothing is written).
#include "Cli.h"
#include "store/Profile.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
// Converts an insulin list to JSON in its own order. With durations, each entry becomes an object
// with "Name" and "Wirkdauer"; without, it is just the name string. Below, bolus insulins get
// durations and basal insulins do not.
QJsonArray listJson(const QVector<InsulinEntry> &list, bool durations)
{
    QJsonArray a;
    for (const InsulinEntry &e : list) {
        if (durations)
            a.append(
                QJsonObject{{QStringLiteral("Name"), e.name}, {QStringLiteral("Wirkdauer"), e.duration}});
        else
            a.append(e.name);
    }
    return a;
}

// profile reads the current patient's profile and writes it to ctx.out, either as indented JSON or
// as one "key: value" line per field. The profile is only read, never written.
int runProfile(CliContext &ctx)
{
    const bool json = CliTakeFlag(ctx.args, QStringLiteral("--json"));
    // --json is removed first, so any other argument is a usage error with code 2.
    if (!ctx.args.isEmpty()) {
        ctx.error = QStringLiteral("usage: profile [--json]");
        return 2;
    }
    if (!CliSelectPatient(ctx))
        return 2;
    const QString path = ProfilePathOf(Paths::DataDirectory());
    const ProfileData p = ReadProfile(path, false);
    QJsonObject o;
    o.insert(QStringLiteral("file"), path);
    o.insert(QStringLiteral("Typ1"), p.type1);
    o.insert(QStringLiteral("Name"), p.name);
    o.insert(QStringLiteral("Basis-Insuline"), listJson(p.basalInsulins, false));
    o.insert(QStringLiteral("Bolus-Insuline"), listJson(p.bolusInsulins, true));
    o.insert(QStringLiteral("Tabletten"), QJsonArray::fromStringList(p.tablets));
    o.insert(QStringLiteral("Basis"), p.basal);
    o.insert(QStringLiteral("Basis2"), p.basal2);
    o.insert(QStringLiteral("Bolus"), p.bolus);
    o.insert(QStringLiteral("Bolus2"), p.bolus2);
    o.insert(QStringLiteral("Einheit"), p.unit);
    o.insert(QStringLiteral("Min"), p.targetMin);
    o.insert(QStringLiteral("Max"), p.targetMax);
    // The three day-part names are the keys for both the correction rule and the BE factors, taken
    // by index 0..2 from p.correction and p.beFactor.
    static const char *const parts[3] = {"Morgens", "Mittags", "Abends"};
    QJsonObject korr, be;
    for (int i = 0; i < 3; ++i) {
        korr.insert(QLatin1String(parts[i]), p.correction[i]);
        be.insert(QLatin1String(parts[i]), p.beFactor[i]);
    }
    o.insert(QStringLiteral("KorrekturRegel"), korr);
    o.insert(QStringLiteral("BE-Faktoren"), be);
    o.insert(QStringLiteral("Current"), p.weight);
    o.insert(QStringLiteral("GrafikMin"), p.chartMin);
    o.insert(QStringLiteral("GrafikMax"), p.chartMax);
    o.insert(QStringLiteral("HbA1c"), p.hba1cLimit);
    o.insert(QStringLiteral("Insulin/KG"), p.insulinPerKg);
    QJsonObject zeiten;
    // The seven slot times are keyed by the first seven entries of kSlotKeys, in matching index
    // order with p.slotTimes.
    for (int i = 0; i < 7; ++i)
        zeiten.insert(QLatin1String(kSlotKeys[i]), p.slotTimes[i]);
    o.insert(QStringLiteral("Zeiten"), zeiten);
    o.insert(QStringLiteral("Datenverzeichnis"), p.handheldFolder);
    o.insert(QStringLiteral("LastUpd"), p.lastUpd);
    if (json) {
        ctx.out = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
        return 0;
    }
    QString t;
    // QJsonObject iterates its keys in sorted order, so the text lines come out alphabetically,
    // not in the order they were inserted above.
    for (auto it = o.begin(); it != o.end(); ++it) {
        QString v;
        // Arrays and objects are written as compact JSON on one line; scalars go through QVariant
        // to text, so a bool becomes "true" or "false".
        if (it->isArray() || it->isObject())
            v = QString::fromUtf8(
                (it->isArray() ? QJsonDocument(it->toArray()) : QJsonDocument(it->toObject()))
                    .toJson(QJsonDocument::Compact));
        else
            v = it->toVariant().toString();
        t += QStringLiteral("%1: %2\n").arg(it.key(), v);
    }
    ctx.out = t;
    return 0;
}

const CliCommand profileCommand("profile",
                                "profile [--json]   print the patient profile as the program reads it",
                                runProfile);
} // namespace
