/*
 * Builds a StatProfil from the patient's profile file, the pump file and the program settings,
 * using a fixed default wherever a stored number is not finite. StatEingabeAus then copies those
 * figures, together with a resolved period, a slot and a chart type, into one engine input.
 * StatEingabeAus only reads the struct, so StatProfilLesen has to run first for its values to mean
 * anything.
 */
#include "evaluation/StatisticsProfile.h"

#include "pump/BasalProfiles.h"
#include "store/MonthFile.h"
#include "store/Profile.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <algorithm>
#include <cmath>

namespace
{

// Every number taken from the profile passes through here. A NaN or infinite value is replaced by
// the caller's default, so for example a damaged upper target becomes 150 instead of carrying NaN
// into the limits.
double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

StatProfil StatProfilLesen(const QString &dataDirectory)
{
    StatProfil p;
    // The statistics only look at the profile; the profile page writes missing default lists.
    const ProfileData prof = ReadProfile(ProfilePathOf(dataDirectory), false);

    p.unit = prof.unit;
    p.zielVon = finiteOr(double(ParseNumber(prof.targetMin)), 50);
    p.zielBis = finiteOr(double(ParseNumber(prof.targetMax)), 150);
    p.bolusName = prof.bolus;
    // Only the entry named like the selected bolus insulin sets the action time, and the first
    // match wins. With no selection or no match the time stays 0, and StatistikVorbereiten then
    // refuses interpolation.
    for (const InsulinEntry &e : prof.bolusInsulins)
        if (!prof.bolus.isEmpty() && e.name == prof.bolus) {
            // A day has 24 hours; a longer (or negative) action time is a damaged entry.
            p.bolusActionHours = std::clamp(e.duration, 0, 24);
            break;
        }
    p.bolus2Named = !prof.bolus2.trimmed().isEmpty();
    p.basal2Named = !prof.basal2.trimmed().isEmpty();
    p.weight = finiteOr(double(ParseNumber(prof.weight)), 0);
    p.limitHbA1c = finiteOr(prof.hba1cLimit, 7);
    p.limitInsulinKG = finiteOr(prof.insulinPerKg, 1);
    p.chartMin = finiteOr(prof.chartMin, 50);
    p.chartMax = finiteOr(prof.chartMax, 200);
    p.slotTexts = SlotRanges(prof.slotTimes);

    p.pumpActive = PumpeAktiv(dataDirectory);

    p.convertUnits = Settings().convertUnits;
    p.showHbA1c = Settings().showA1C;
    const DayRow times = DefaultTimes();
    p.defaultTimes = QStringList(times.begin(), times.end());
    return p;
}

StatistikEingabe StatEingabeAus(const StatProfil &p, const StatPeriode &period, int slotIndex,
                                bool interpolate, int chartType)
{
    StatistikEingabe in;
    in.start = period.start;
    in.end = period.end;
    // The clamp keeps the index within the eight slots, so 9 becomes 7 and -1 becomes 0. If the
    // profile holds fewer texts than that index, the whole day is used instead.
    in.slotIndex = std::clamp(slotIndex, 0, 7);
    in.slotText =
        in.slotIndex < p.slotTexts.size() ? p.slotTexts[in.slotIndex] : QStringLiteral("00:00-23:59");
    in.interpolate = interpolate;
    in.bolusActionHours = p.bolusActionHours;
    in.chartType = chartType;
    in.unit = p.unit;
    in.convertUnits = p.convertUnits;
    in.grenzwertZielVon = p.zielVon;
    in.grenzwertZielBis = p.zielBis;
    in.grenzwertHoch = StatGrenzwertHoch(p.zielBis, p.unit);
    in.weight = p.weight;
    in.pumpActive = p.pumpActive;
    in.defaultTimes = p.defaultTimes;
    in.bolus2Named = p.bolus2Named;
    in.basal2Named = p.basal2Named;
    in.limitHbA1c = p.limitHbA1c;
    in.limitInsulinKG = p.limitInsulinKG;
    in.showHbA1c = p.showHbA1c;
    return in;
}
