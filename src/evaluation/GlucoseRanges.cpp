/*
 * Computes the numbers for the ranges bar, GMI, CV and AGP. Band shares come in tenths of a
 * percent that add up to 1000, GMI and CV are rounded to one decimal, the band targets are a fixed
 * table, and AGP percentiles are taken per 15-minute bin from sorted values.
 */
#include "evaluation/GlucoseRanges.h"

#include "evaluation/Statistikergebnis.h"
#include "store/mGlobSub.h"

#include <algorithm>
#include <cmath>

std::array<int, kGlukoseBaender> BandZehntel(const std::array<long long, kGlukoseBaender> &counts)
{
    std::array<int, kGlukoseBaender> t{};
    long long n = 0;
    for (long long c : counts)
        n += std::max(c, 0LL);
    if (n <= 0)
        return t;
    int sum = 0, most = 0;
    for (int i = 0; i < kGlukoseBaender; ++i) {
        const long long c = std::max(counts[size_t(i)], 0LL);
        // Half up in whole numbers: floor((c * 1000 / n) + 1/2) without binary fractions.
        t[size_t(i)] = int((c * 2000 + n) / (2 * n));
        sum += t[size_t(i)];
        if (c > counts[size_t(most)])
            most = i;
    }
    t[size_t(most)] += 1000 - sum;
    return t;
}

double GmiAusMittelwert(double mean, bool mmol)
{
    const double mgdl = mmol ? mean * kGlucoseFactor : mean;
    // A mean of 154 mg/dl gives 3.31 + 3.684 = 6.99, rounded to 7.0.
    return RoundHalfUp(3.31 + 0.02392 * mgdl, 1);
}

double VariationskoeffizientProzent(double sd, double mean)
{
    // A zero, negative or NaN mean gives 0.
    if (!(mean > 0))
        return 0;
    return RoundHalfUp(sd / mean * 100.0, 1);
}

const std::array<BandZiel, 5> &BandZiele()
{
    static const std::array<BandZiel, 5> z = {{
        {2, 2, false, 700},
        {0, 1, true, 40},
        {0, 0, true, 10},
        {3, 4, true, 250},
        {4, 4, true, 50},
    }};
    return z;
}

double Perzentil(const std::vector<double> &v, double p)
{
    if (v.empty())
        return 0;
    // Expects v sorted ascending; rank h = (n - 1) * p / 100, interpolated linearly: {100, 120,
    // 140, 160} at p 25 gives h 0.75 and 115.
    const double h = double(v.size() - 1) * std::clamp(p, 0.0, 100.0) / 100.0;
    const size_t k = size_t(std::floor(h));
    const double f = h - double(k);
    if (k + 1 >= v.size())
        return v.back();
    return v[k] + f * (v[k + 1] - v[k]);
}

std::array<AgpBin, kAgpBins> AgpBerechnen(const std::vector<StatDatenpunkt> &punkte)
{
    std::array<std::vector<double>, kAgpBins> bins;
    for (auto &b : bins)
        b.reserve(punkte.size() / kAgpBins + 1);
    for (const StatDatenpunkt &p : punkte) {
        // A reading at 07:40 is minute 460 and goes into bin 30, which starts at minute 450.
        const int minute = std::clamp(p.hour * 60 + p.minute, 0, 1439);
        bins[size_t(minute / 15)].push_back(p.value);
    }
    std::array<AgpBin, kAgpBins> out;
    for (int i = 0; i < kAgpBins; ++i) {
        AgpBin &a = out[size_t(i)];
        std::vector<double> &v = bins[size_t(i)];
        a.minute = i * 15;
        a.n = int(v.size());
        // Bins with fewer than kAgpMindestWerte values are marked offen and keep default
        // percentiles.
        a.offen = a.n < kAgpMindestWerte;
        if (a.offen)
            continue;
        std::sort(v.begin(), v.end());
        a.p5 = Perzentil(v, 5);
        a.p25 = Perzentil(v, 25);
        a.p50 = Perzentil(v, 50);
        a.p75 = Perzentil(v, 75);
        a.p95 = Perzentil(v, 95);
    }
    return out;
}
