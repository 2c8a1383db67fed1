#pragma once
// The consensus figures of glucose control: time in five ranges, the glucose management
// indicator, the coefficient of variation and the ambulatory glucose profile (percentiles of
// the readings by time of day). Plain numbers in and out; the statistics walk and the charts
// use them.
#include <QString>
#include <array>
#include <vector>

struct StatDatenpunkt;

// The five bands, lowest first.
enum class GlukoseBand { SehrNiedrig = 0, Niedrig, ImZiel, Hoch, SehrHoch };
inline constexpr int kGlukoseBaender = 5;

// The band of a reading in the given unit: mg/dl < 54, < 70, <= 180, <= 250, above;
// mmol/l < 3.0, < 3.9, <= 10.0, <= 13.9, above. Readings carry at most two decimals: each
// bound is moved by half a hundredth, so a converted reading (float noise) lands where its
// shown value belongs. Inline and without branches: the statistics walk calls it per reading.
inline int GlukoseBandVon(double value, bool mmol)
{
    static constexpr double mg[4] = {53.995, 69.995, 180.005, 250.005};
    static constexpr double mm[4] = {2.995, 3.895, 10.005, 13.905};
    const double *b = mmol ? mm : mg;
    return int(value >= b[0]) + int(value >= b[1]) + int(value >= b[2]) + int(value >= b[3]);
}

// Shown percentages of the band counts in tenths of a percent: each rounded half up, then the
// difference to 100.0 % given to the band with the most readings (the first of equal ones).
// All zero when no reading was counted.
std::array<int, kGlukoseBaender> BandZehntel(const std::array<long long, kGlukoseBaender> &counts);

// GMI in % from the mean reading in the unit given, rounded half up to one decimal.
double GmiAusMittelwert(double mean, bool mmol);
// Coefficient of variation in %, rounded half up to one decimal.
double VariationskoeffizientProzent(double sd, double mean);

// The consensus targets (per cent).
struct BandZiel {
    int fromBand, toBand; // inclusive
    bool below;           // true: "< limit", false: "> limit"
    int limitTenths;
};
// in range > 70 %; very low + low < 4 %; very low < 1 %; high + very high < 25 %; very high < 5 %.
const std::array<BandZiel, 5> &BandZiele();
// CV target: at most 36 %.
inline constexpr double kCvZielProzent = 36.0;
// The figures are read as time in ranges only for sensor-like data: at least 14 days with
// readings and at least 67 readings a day.
inline constexpr int kSensorTageMin = 14;
inline constexpr double kSensorWerteProTagMin = 67.0;

// Percentile p (0..100) of values sorted ascending: v[k] + f * (v[k+1] - v[k]) with
// h = (n - 1) * p / 100, k = floor(h), f = h - k. Not defined for no value (returns 0).
double Perzentil(const std::vector<double> &sorted, double p);

inline constexpr int kAgpBins = 96;        // 15 minutes each
inline constexpr int kAgpMindestWerte = 5; // fewer readings leave a bin open
struct AgpBin {
    int minute = 0; // start of the bin in minutes of the day
    int n = 0;
    bool offen = true; // fewer than kAgpMindestWerte readings
    double p5 = 0, p25 = 0, p50 = 0, p75 = 0, p95 = 0;
};
// The 96 bins of the readings by their time of day.
std::array<AgpBin, kAgpBins> AgpBerechnen(const std::vector<StatDatenpunkt> &punkte);
