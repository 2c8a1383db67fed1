/*
 * Checks, stores and restores the bolus/basal split of an import's insulin types. A choice is held
 * as list positions. InsulinMappingText turns it into the profile text, and StoredInsulinChoice
 * reads that text back only when the stored names match the current list in order and
 * CheckInsulinChoice accepts the result; otherwise it returns false and the choice is left
 * unchanged.
 */
#include "imports/InsulinMapping.h"

#include "store/MonthFile.h"
#include "store/Profile.h"
#include "store/Settings.h"
#include "store/StoredText.h"

#include <QStringList>

QString CheckInsulinChoice(const QVector<InsulinType> &types, const InsulinChoice &choice)
{
    const bool single = types.size() == 1;
    // With a single type, one side may be empty. For example, types = [A], bolus = {}, basal = {0}
    // passes, while two types with an empty bolus are refused.
    if (choice.bolus.isEmpty() && !(single && !choice.basal.isEmpty()))
        return QStringLiteral("Please select at least one bolus insulin!");
    // Every key is framed by '|' on both sides, so a key that is part of another never matches:
    // "|1|" is not found in "|12|".
    const QString bolusKeys = InsulinKeyList(types, choice.bolus);
    for (int i : choice.basal) {
        // Positions outside the list are skipped rather than refused.
        if (i < 0 || i >= types.size())
            continue;
        if (bolusKeys.contains(QLatin1Char('|') + types[i].key + QLatin1Char('|')))
            return QStringLiteral("The selected basal insulin '") + types[i].name +
                   QStringLiteral(
                       "' is already selected as one of your bolus insulin types. You can't select "
                       "the same insulin for both bolus and basal!");
    }
    if (choice.basal.isEmpty() && !(single && !choice.bolus.isEmpty()))
        return QStringLiteral("Please select at least one basal insulin!");
    return {};
}

QString InsulinKeyList(const QVector<InsulinType> &types, const QVector<int> &chosen)
{
    // The leading "|" plus the "|" after each key frames every key. For example, keys a and b give
    // "|a|b|", and an empty choice gives "|".
    QString s = QStringLiteral("|");
    for (int i : chosen)
        if (i >= 0 && i < types.size())
            s += types[i].key + QLatin1Char('|');
    return s;
}

QString InsulinMappingText(const QVector<InsulinType> &types, const InsulinChoice &choice)
{
    QString s;
    for (const InsulinType &t : types)
        s += t.name + QLatin1Char('|');
    for (int i : choice.bolus)
        s += QStringLiteral("BolSel-%1|").arg(i);
    for (int i : choice.basal)
        s += QStringLiteral("BasSel-%1|").arg(i);
    return s;
}

bool StoredInsulinChoice(const QString &stored, const QVector<InsulinType> &types, InsulinChoice &choice)
{
    if (stored.isEmpty())
        return false;
    QStringList names;
    InsulinChoice c;
    QStringList parts = stored.split(QLatin1Char('|'));
    // The stored text ends with "|", which leaves an empty last part; dropping it keeps the name
    // count right.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    for (const QString &p : parts) {
        bool ok = false;
        if (p.startsWith(QLatin1String("BolSel-"))) {
            // 7 is the length of "BolSel-" and of "BasSel-". Non-numbers, out-of-range positions
            // and repeated positions are dropped.
            const int i = p.mid(7).toInt(&ok);
            if (ok && i >= 0 && i < types.size() && !c.bolus.contains(i))
                c.bolus << i;
        } else if (p.startsWith(QLatin1String("BasSel-"))) {
            const int i = p.mid(7).toInt(&ok);
            if (ok && i >= 0 && i < types.size() && !c.basal.contains(i))
                c.basal << i;
        } else {
            names << p;
        }
    }
    // Every part that is not a selection counts as a name. For example, "A|B|BolSel-0|BasSel-1|"
    // matches only the list [A, B].
    if (names.size() != types.size())
        return false;
    for (int i = 0; i < types.size(); ++i)
        if (names[i] != types[i].name)
            return false;
    // The restored choice must pass the dialog's own check, so a mapping whose positions were all
    // dropped is not used.
    if (!CheckInsulinChoice(types, c).isEmpty())
        return false;
    choice = c;
    return true;
}

QString ReadInsulinMapping(const QString &dataDirectory)
{
    return ReadIniValue(ProfilePathOf(dataDirectory), QStringLiteral("Import"),
                        QStringLiteral("InsulinMapping"));
}

bool WriteInsulinMapping(const QString &dataDirectory, const QString &mapping)
{
    // Written under "Import"/"InsulinMapping", the same key ReadInsulinMapping reads.
    return WriteKeysOnce(
        ProfilePathOf(dataDirectory),
        {{QStringLiteral("Import"), QStringLiteral("InsulinMapping"), SingleLineForStore(mapping)}});
}
