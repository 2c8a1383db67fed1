#include "evaluation/LabHbA1c.h"

#include "evaluation/DiaryMonthReader.h"
#include "pump/LabValues.h"
#include "store/mGlobSub.h"

#include <QRegularExpression>
#include <algorithm>

bool IstHbA1cName(const QString &name)
{
    // "HbA1c", "Hb A1c", "A1C", "HbA1c (Labor)"; not "HbA1" nor words that merely contain it.
    static const QRegularExpression re(QStringLiteral("(^|[^a-z0-9])(hb\\s*)?a1c($|[^a-z0-9])"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name.trimmed()).hasMatch();
}

double HbA1cProzentAusMmolMol(double mmolPerMol)
{
    return 0.09148 * mmolPerMol + 2.152;
}

namespace
{

std::optional<double> numberOf(const QString &text)
{
    if (!LabValues::isNumber(text))
        return std::nullopt;
    bool ok = false;
    const double v = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString unitKey(const QString &unit)
{
    return unit.simplified().remove(QLatin1Char(' ')).toLower();
}

} // namespace

QVector<LaborHbA1c> LaborHbA1cWerte(const QString &dataDirectory)
{
    QVector<LaborHbA1c> out;
    const LabValues lab(dataDirectory);
    const QStringList dates = lab.dates();
    for (const LabDefinition &d : lab.definitions()) {
        if (!IstHbA1cName(d.name))
            continue;
        const QString unit = unitKey(d.unit);
        for (const QString &stamp : dates) {
            const LabResult r = lab.result(d.id, stamp);
            if (r.deleted() || r.value.trimmed().isEmpty())
                continue;
            LaborHbA1c h;
            h.date = QDate::fromString(stamp, QStringLiteral("yyyy.MM.dd"));
            h.value = r.value.trimmed();
            h.unit = d.unit.trimmed();
            const std::optional<double> v = numberOf(h.value);
            if (v && unit == QLatin1String("%"))
                h.percent = *v;
            else if (v && unit == QLatin1String("mmol/mol"))
                h.percent = RoundHalfUp(HbA1cProzentAusMmolMol(*v), 1);
            if (h.date.isValid())
                out.append(h);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const LaborHbA1c &a, const LaborHbA1c &b) { return a.date < b.date; });
    return out;
}

QVector<HbA1cVergleich> HbA1cVergleichen(const StatProfil &profil, const QString &dataDirectory)
{
    QVector<HbA1cVergleich> rows;
    DiaryMonthReader reader(dataDirectory);
    for (const LaborHbA1c &lab : LaborHbA1cWerte(dataDirectory)) {
        HbA1cVergleich v;
        v.labor = lab;
        StatPeriode period;
        period.start = lab.date.addDays(-kHbA1cVergleichTage);
        period.end = lab.date.addDays(-1);
        // Table figures are not needed: the plain run over every reading of the whole day.
        StatistikEingabe in = StatEingabeAus(profil, period, kSlotAlleZeiten, false, 0);
        Statistikergebnis r;
        StatistikDaten data;
        if (StatistikBerechnen(in, reader, r, data)) {
            v.readings = int(r.StatAnzahl);
            v.estimate = r.StatHbA1c;
            v.gmi = r.StatGmi;
            if (lab.percent) {
                v.diffEstimate = RoundHalfUp(*lab.percent - r.StatHbA1c, 1);
                if (r.StatGmi)
                    v.diffGmi = RoundHalfUp(*lab.percent - *r.StatGmi, 1);
            }
        }
        rows.append(v);
    }
    return rows;
}
