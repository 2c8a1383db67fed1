/*
 * Turns one request into engine input, runs the engine, and writes a result as JSON. The expected
 * order is StatistikVorbereiten, then StatistikMitTabellenwerten on its eingabe, but only when
 * fehlerText is 0, and finally StatistikJson on that input and result.
 */
#include "evaluation/StatisticsRun.h"

#include "evaluation/DiaryMonthReader.h"

#include <QJsonArray>

StatVorbereitung StatistikVorbereiten(const StatProfil &profil, const StatAuftrag &auftrag,
                                      const QDate &heute, const QString &dataDirectory)
{
    StatVorbereitung v;
    bool interpolate = auftrag.interpolate;
    // Without an action time the run still goes ahead, just uninterpolated. The flag only tells
    // the caller to show the notice.
    if (interpolate && profil.bolusActionHours <= 0) {
        v.interpolationAbgelehnt = true;
        interpolate = false;
    }
    QDate first;
    // The first reading's date is read only for "Alle Werte". For every other period `first` stays
    // an invalid date.
    if (auftrag.zeitraum == StatZeitraum::AlleWerte)
        first = fErstesDatum(dataDirectory, true);
    const StatPeriode period = StatPeriodeBestimmen(auftrag.zeitraum, heute, auftrag.von, auftrag.bis, first);
    // A non-zero error text stops the preparation early and leaves eingabe default-constructed, so
    // callers must check it before running.
    if (period.fehlerText) {
        v.fehlerText = period.fehlerText;
        return v;
    }
    // Interpolation applies to the all-times slot only. For any other slot it is switched off
    // silently, without setting interpolationAbgelehnt.
    if (auftrag.slotIndex != kSlotAlleZeiten)
        interpolate = false;
    v.eingabe = StatEingabeAus(profil, period, auftrag.slotIndex, interpolate, auftrag.chartType);
    return v;
}

QJsonObject StatistikJson(const StatistikEingabe &in, const Statistikergebnis &r, bool werteVorhanden)
{
    QJsonObject o;
    // An invalid start or end date is written as an empty string rather than being left out.
    o.insert(QStringLiteral("from"), in.start.isValid() ? in.start.toString(Qt::ISODate) : QString());
    o.insert(QStringLiteral("to"), in.end.isValid() ? in.end.toString(Qt::ISODate) : QString());
    o.insert(QStringLiteral("WerteVorhanden"), werteVorhanden);
    o.insert(QStringLiteral("StatAnzahl"), r.StatAnzahl);
    o.insert(QStringLiteral("StatNiedrigster"), r.StatNiedrigster);
    o.insert(QStringLiteral("StatHoechster"), r.StatHoechster);
    o.insert(QStringLiteral("StatMittelwert"), r.StatMittelwert);
    o.insert(QStringLiteral("StatStabw"), r.StatStabw);
    o.insert(QStringLiteral("StatHbA1c"), r.StatHbA1c);
    o.insert(QStringLiteral("StatHyposLeicht"), r.StatHyposLeicht);
    o.insert(QStringLiteral("StatHyposSchwer"), r.StatHyposSchwer);
    o.insert(QStringLiteral("StatTage"), r.StatTage);
    o.insert(QStringLiteral("StatSummeBE"), r.StatSummeBE);
    o.insert(QStringLiteral("StatSummeBolus"), r.StatSummeBolus);
    o.insert(QStringLiteral("StatSummeBolus2"), r.StatSummeBolus2);
    o.insert(QStringLiteral("StatSummeBasal"), r.StatSummeBasal);
    o.insert(QStringLiteral("StatSummeBasal2"), r.StatSummeBasal2);
    o.insert(QStringLiteral("StatInsulinKG"), r.StatInsulinKG);
    QJsonObject events;
    // Each code appears once in the list, so no key is overwritten. QJsonObject keeps its keys
    // sorted, so the order in which codes were first met is lost here.
    for (const auto &e : r.PumpenEreignisse.items())
        events.insert(e.first, e.second);
    o.insert(QStringLiteral("PumpenEreignisse"), events);
    // An empty optional becomes JSON null, which lets readers tell "no reading counted" apart from
    // a real 0.
    auto figure = [&o](const char *key, const auto &v) {
        o.insert(QLatin1String(key), v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null));
    };
    figure("TirVeryLow", r.StatTirVeryLow);
    figure("TirLow", r.StatTirLow);
    figure("TirInRange", r.StatTirInRange);
    figure("TirHigh", r.StatTirHigh);
    figure("TirVeryHigh", r.StatTirVeryHigh);
    figure("Gmi", r.StatGmi);
    figure("CvPercent", r.StatCv);
    figure("ReadingsPerDay", r.StatReadingsPerDay);
    figure("DaysWithReadings", r.StatDaysWithReadings);
    return o;
}

bool StatistikMitTabellenwerten(const StatistikEingabe &in, const QString &dataDirectory,
                                Statistikergebnis &r, StatistikDaten &data)
{
    DiaryMonthReader reader(dataDirectory);
    // Chart type 2, the table, goes through the table computation, which also fills period figures
    // such as StatTage. All other types use the general computation.
    if (in.chartType == 2)
        return StatistikTabelleBerechnen(in, reader, r, data);
    return StatistikBerechnen(in, reader, r, data);
}
