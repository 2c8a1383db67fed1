/*
 * Reads and writes the patient profile, an INI-style file handled through cIniFile and
 * WriteKeysOnce. ReadProfile loads the values into ProfileData, fills empty insulin lists (and,
 * for type 2, the tablet list) with built-in defaults and repairs the target range. WriteProfile
 * gathers the keys into one list of writes, forces each value onto a single line and stores them
 * in one call, then records a changed weight in the weight history. Insulin lists share one
 * layout: an "Anzahl" count with numbered "<n>-Name" keys, plus "<n>-Wirkdauer" for bolus
 * insulins. Stored selections are matched back to list entries, with a tablet's leading blank
 * stored as "_".
 */
#include "store/Profile.h"

#include "store/Clock.h"
#include "store/MonthFile.h"
#include "store/StoredText.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QFileInfo>
#include <cmath>

// Indexed by MeasurementSlot; ReadProfile falls back to kSlotDefaults[i] when the key kSlotKeys[i]
// is absent.
const std::array<const char *, 7> kSlotKeys = {"VorFruestueck", "NachFruestueck", "VorMittag", "NachMittag",
                                               "VorAbend",      "NachAbend",      "Nacht-Von"};
const std::array<const char *, 7> kSlotDefaults = {"06:00", "09:00", "11:00", "14:00",
                                                   "17:00", "20:00", "23:00"};

namespace
{
const QString kMgdl = QStringLiteral("mg/dl");
const QString kMmol = QStringLiteral("mmol/l");

// A single-precision number as the system shows it ("1,5", not "1,50000000").
QString floatText(float v)
{
    // Seven significant digits is the precision a float holds, so the round trip keeps the digits
    // that were typed; NaN and infinities become 0.
    return NumberText(std::isfinite(v) ? QString::number(v, 'g', 7).toDouble() : 0.0);
}

// A single-precision result as the double it was meant to be (2.8, not 2.7999999523).
double cleanFloat(float v)
{
    return std::isfinite(v) ? QString::number(v, 'g', 7).toDouble() : 0.0;
}

int countOf(cIniFile &store, const QString &section)
{
    // A negative count gives 0 and anything above 999 gives 999, so "Anzahl=5000" reads as 999.
    const long long n = WholeNumber(store.Load(section, QStringLiteral("Anzahl")));
    // A damaged count never makes us read thousands of keys.
    return int(qBound(0LL, n, 999LL));
}

QString nameKey(int i)
{
    // Entries are numbered from 1 in the file: nameKey(1) is "1-Name".
    return QString::number(i) + QStringLiteral("-Name");
}
QString durationKey(int i)
{
    return QString::number(i) + QStringLiteral("-Wirkdauer");
}

QVector<SectionKeyWrite> listWrites(const QString &section, const QVector<InsulinEntry> &entries,
                                    bool durations, bool countFirst)
{
    QVector<SectionKeyWrite> w;
    // countFirst puts "Anzahl" before the entries, otherwise after them. ReadProfile's defaults
    // and WriteInsulinList use the first order, WriteProfile the second.
    if (countFirst)
        w.append({section, QStringLiteral("Anzahl"), QString::number(entries.size())});
    for (int i = 0; i < entries.size(); ++i) {
        // Entry i is stored under number i + 1, and names are forced onto one line so a line break
        // cannot split the key.
        w.append({section, nameKey(i + 1), SingleLineForStore(entries[i].name)});
        if (durations)
            w.append({section, durationKey(i + 1), QString::number(entries[i].duration)});
    }
    if (!countFirst)
        w.append({section, QStringLiteral("Anzahl"), QString::number(entries.size())});
    return w;
}

QVector<InsulinEntry> readList(cIniFile &store, const QString &section, bool durations)
{
    QVector<InsulinEntry> list;
    const int n = countOf(store, section);
    // Reads exactly the stored count even when some numbered keys are absent; those names come
    // back as whatever Load gives without a default.
    for (int i = 1; i <= n; ++i) {
        InsulinEntry e;
        e.name = store.Load(section, nameKey(i));
        if (durations)
            e.duration = int(qBound(0LL, WholeNumber(store.Load(section, durationKey(i))), 99LL));
        list.append(e);
    }
    return list;
}

// Target range as the page shows it, with out-of-range and swapped values repaired.
void readTargetRange(cIniFile &store, ProfileData &p)
{
    // p.unit must be set before this is called; only exactly "mmol/l" selects the mmol branch.
    const bool mmol = p.unit == kMmol;
    const QString sec = QStringLiteral("Zielbereich");
    const QString minText = store.Load(sec, QStringLiteral("Min"));
    const QString maxText = store.Load(sec, QStringLiteral("Max"));
    // Both separators are accepted: a value typed as "6.7" on a "," system must not read as 0.
    double lo = mmol ? RoundHalfUp(ParseNumber(minText), 1) : NumericValue(minText);
    double hi = mmol ? RoundHalfUp(ParseNumber(maxText), 1) : NumericValue(maxText);
    // The limits and replacements are mg/dl figures; in mmol/l they are converted, or a new
    // mmol/l profile would get a target range of 50 to 150 mmol/l.
    const double upperBound = mmol ? 300 / kGlucoseFactor : 300;
    const double lowDefault = mmol ? cleanFloat(ConvertGlucose(50, kMmol, kMgdl, true)) : 50;
    const double highDefault = mmol ? cleanFloat(ConvertGlucose(150, kMmol, kMgdl, true)) : 150;
    // Each limit falls back to its default on its own. In mg/dl, Min 0 with Max 400 gives 50 to
    // 150. In mmol/l, upperBound is 300 / 18.0182, about 16.65.
    if (!std::isfinite(lo) || lo <= 0 || lo > upperBound)
        lo = lowDefault;
    if (!std::isfinite(hi) || hi <= 0 || hi > upperBound)
        hi = highDefault;
    // Swapping after the repair keeps min below max: Min 180 with Max 90 becomes 90 to 180.
    if (hi < lo)
        std::swap(lo, hi);
    p.targetMin = NumberText(lo);
    p.targetMax = NumberText(hi);
}
} // namespace

QString ProfilePathOf(const QString &dataDirectory)
{
    QString dir = dataDirectory;
    // An empty directory yields the bare file name; otherwise exactly one slash separates
    // directory and file.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("GlykodoProfile.dat");
}

QVector<InsulinEntry> DefaultBasalInsulins()
{
    static const char *const names[] = {
        "Aventis Lantus",     "Aventis Huminsulin Basal", "Aventis Insuman Basal", "Aventis Insuman comb",
        "Novo Protaphan HM",  "Novo Semilente",           "Novo Monotard HM",      "Novo Ultratard HM",
        "Novo Actraphane HM", "Berlinsulin H Basal",      "Lilly Humaject Basal"};
    QVector<InsulinEntry> v;
    // Basal entries carry duration 0, since only bolus lists store a duration.
    for (const char *n : names)
        v.append({QString::fromUtf8(n), 0});
    return v;
}

QVector<InsulinEntry> DefaultBolusInsulins()
{
    return {{QStringLiteral("Lilly Humalog"), 2},
            {QStringLiteral("Novo Novorapid"), 2},
            {QStringLiteral("Aventis Huminsulin Normal"), 5},
            {QStringLiteral("Berlinsulin H Normal"), 5},
            {QStringLiteral("Novo Actrapid HM"), 5},
            {QStringLiteral("Lilly Humaject Normal"), 5},
            {QStringLiteral("Aventis Insuman Rapid"), 5}};
}

QStringList DefaultTablets()
{
    // The single literal is split on ";" into the default entries in this order; ReadTablets
    // writes them from "1-Name" onward.
    return QStringLiteral("Glucophage S (Metformin);Diabetase S (Metformin);Mediabet (Metformin);"
                          "Meglucon (Metformin);Mescorit (Metformin);Siofor (Metformin);"
                          "Duraglucon (Glibenclamid);Euglucon N (Glibenclamid);"
                          "Glibenclamid-ratiopharm (Glibenclamid);Maninil (Glibenclamid);"
                          "Diamicron (Gliclazid);Amaryl (Glimepirid);Glucobay (Acarbose);"
                          "Diastabol (Miglitol);Novonorm (Repaglinide);Starlix (Nateglinid);"
                          "Avandia (Rosiglitazon);Actos (Pioglitazon)")
        .split(QLatin1Char(';'));
}

QStringList ReadTablets(const QString &path, bool writeDefaults)
{
    cIniFile store(path);
    const QString sec = QStringLiteral("Tabletten");
    const int n = countOf(store, sec);
    QStringList names;
    // A stored list with at least one entry is returned as it stands, even with empty names. Only
    // a count of 0 or below brings in the defaults.
    if (n > 0) {
        for (int i = 1; i <= n; ++i)
            names << store.Load(sec, nameKey(i));
        return names;
    }
    names = DefaultTablets();
    // The defaults go out in one WriteKeysOnce call with the count last. Without writeDefaults the
    // file is left untouched and the defaults are only returned.
    if (writeDefaults) {
        QVector<SectionKeyWrite> w;
        for (int i = 0; i < names.size(); ++i)
            w.append({sec, nameKey(i + 1), names[i]});
        w.append({sec, QStringLiteral("Anzahl"), QString::number(names.size())});
        WriteKeysOnce(path, w);
    }
    return names;
}

QString SelectionFromStore(const QString &stored)
{
    QString s = stored;
    // Only the first character is mapped; a "_" further in is left as it stands.
    if (s.startsWith(QLatin1Char('_')))
        s[0] = QLatin1Char(' ');
    return s;
}

QString SelectionToStore(const QString &listText)
{
    QString s = listText;
    if (s.startsWith(QLatin1Char(' ')))
        s[0] = QLatin1Char('_');
    return s;
}

QString MatchSelection(const QStringList &names, const QString &stored)
{
    if (stored.isEmpty())
        return {};
    // Exact form first (only the leading "_" stands for a blank), then every "_" as a blank,
    // as older files were read.
    const QString leading = SelectionFromStore(stored);
    // For example, stored "_A_B" is first tried as " A_B", then as " A B". The first entry equal
    // to either, ignoring case, is returned in its list spelling.
    for (const QString &n : names)
        if (n.compare(leading, Qt::CaseInsensitive) == 0)
            return n;
    const QString all = QString(stored).replace(QLatin1Char('_'), QLatin1Char(' '));
    for (const QString &n : names)
        if (n.compare(all, Qt::CaseInsensitive) == 0)
            return n;
    // A selection that matches no entry comes back empty, so a removed insulin clears its
    // selection on the next read.
    return {};
}

ProfileData ReadProfile(const QString &path, bool writeDefaults)
{
    ProfileData p;
    cIniFile store(path);
    // A missing "Typ1" key reads as "True", so a new profile is type 1 and gets no tablet list.
    p.type1 =
        ParseBool(store.Load(QStringLiteral("Diabetes-Typ"), QStringLiteral("Typ1"), QStringLiteral("True")));
    p.name = store.Load(QStringLiteral("Allgemein"), QStringLiteral("Name"));

    QVector<SectionKeyWrite> defaults;
    const QString basalSec = QStringLiteral("Basis-Insuline");
    const QString bolusSec = QStringLiteral("Bolus-Insuline");
    p.basalInsulins = readList(store, basalSec, false);
    // The count is checked again here because readList returns an empty list for a count of 0.
    // Only then are the defaults substituted and queued for writing with the count first.
    if (countOf(store, basalSec) == 0) {
        p.basalInsulins = DefaultBasalInsulins();
        defaults += listWrites(basalSec, p.basalInsulins, false, true);
    }
    p.bolusInsulins = readList(store, bolusSec, true);
    if (countOf(store, bolusSec) == 0) {
        p.bolusInsulins = DefaultBolusInsulins();
        defaults += listWrites(bolusSec, p.bolusInsulins, true, true);
    }
    // Both default lists go into one write, and then the store is pointed at the path again before
    // the reads that follow.
    if (writeDefaults && !defaults.isEmpty()) {
        WriteKeysOnce(path, defaults);
        store.setIniFile(path);
    }
    // Tablets are read only for type 2; ReadTablets opens the file itself and may write its own
    // defaults.
    if (!p.type1)
        p.tablets = ReadTablets(path, writeDefaults);

    QStringList basalNames, bolusNames;
    for (const auto &e : p.basalInsulins)
        basalNames << e.name;
    for (const auto &e : p.bolusInsulins)
        bolusNames << e.name;
    // Each tablet joins both lists with a leading blank, so a selection can name a tablet;
    // SelectionToStore later stores that blank as "_".
    for (const QString &t : p.tablets) {
        basalNames << QLatin1Char(' ') + t;
        bolusNames << QLatin1Char(' ') + t;
    }
    const QString ins = QStringLiteral("Insuline");
    p.basal = MatchSelection(basalNames, store.Load(ins, QStringLiteral("Basis")));
    p.basal2 = MatchSelection(basalNames, store.Load(ins, QStringLiteral("Basis2")));
    p.bolus = MatchSelection(bolusNames, store.Load(ins, QStringLiteral("Bolus")));
    p.bolus2 = MatchSelection(bolusNames, store.Load(ins, QStringLiteral("Bolus2")));

    const QString zb = QStringLiteral("Zielbereich");
    // Any unit other than exactly "mmol/l", an empty one included, is treated as mg/dl.
    p.unit = store.Load(zb, QStringLiteral("Einheit")) == kMmol ? kMmol : kMgdl;
    // The unit is published to ValueSettings before the target range is parsed.
    ValueSettings().profileUnit = p.unit;
    readTargetRange(store, p);

    static const char *const parts[3] = {"Morgens", "Mittags", "Abends"};
    for (int i = 0; i < 3; ++i) {
        // Correction rules and BE factors are read once per time of day, as floats, and shown in
        // NumberText's form.
        p.correction[i] = floatText(
            ParseNumber(store.Load(zb, QStringLiteral("KorrekturRegel-") + QLatin1String(parts[i]))));
        p.beFactor[i] =
            floatText(ParseNumber(store.Load(QStringLiteral("BE-Faktoren"), QLatin1String(parts[i]))));
    }
    p.weight = floatText(ParseNumber(store.Load(QStringLiteral("Weight"), QStringLiteral("Current"))));

    const QString gw = QStringLiteral("Grenzwerte");
    p.chartMin = cleanFloat(ParseNumber(store.Load(gw, QStringLiteral("GrafikMin"))));
    p.chartMax = cleanFloat(ParseNumber(store.Load(gw, QStringLiteral("GrafikMax"))));
    // The HbA1c limit and the insulin per kilogram default to 7 and 1 when their keys are missing.
    p.hba1cLimit = cleanFloat(ParseNumber(store.Load(gw, QStringLiteral("HbA1C"), QStringLiteral("7"))));
    p.insulinPerKg =
        cleanFloat(ParseNumber(store.Load(gw, QStringLiteral("Insulin/KG"), QStringLiteral("1"))));
    // A stored chart limit that reads as 0 is replaced by 50 or 200 mg/dl expressed in the
    // profile's unit.
    if (p.chartMin == 0)
        p.chartMin = cleanFloat(ConvertGlucose(50, p.unit, kMgdl, true));
    if (p.chartMax == 0)
        p.chartMax = cleanFloat(ConvertGlucose(200, p.unit, kMgdl, true));

    // Slot times are kept as stored; a missing key takes the slot's start time from kSlotDefaults.
    for (int i = 0; i < 7; ++i)
        p.slotTimes[i] = store.Load(QStringLiteral("Zeiten"), QLatin1String(kSlotKeys[i]),
                                    QLatin1String(kSlotDefaults[i]));
    p.handheldFolder = store.Load(QStringLiteral("CE-Sync"), QStringLiteral("Datenverzeichnis"));
    p.lastUpd = store.Load(QStringLiteral("Ce-Sync"), QStringLiteral("LastUpd"));
    return p;
}

bool WriteInsulinList(const QString &path, const QString &section, const QVector<InsulinEntry> &entries)
{
    // Only "Bolus-Insuline" (in any letter case) stores durations; the other lists get names only.
    const bool durations = section.compare(QLatin1String("Bolus-Insuline"), Qt::CaseInsensitive) == 0;
    return WriteKeysOnce(path, listWrites(section, entries, durations, true));
}

bool WriteProfile(const QString &path, const ProfileData &d)
{
    cIniFile store(path);
    // The stored weight is read before anything is written, so the comparison below sees the old
    // value.
    const float storedWeight = ParseNumber(store.Load(QStringLiteral("Weight"), QStringLiteral("Current")));

    QVector<SectionKeyWrite> w;
    const QString ins = QStringLiteral("Insuline");
    // Each list here is written with its count after its entries.
    w += listWrites(QStringLiteral("Basis-Insuline"), d.basalInsulins, false, false);
    w.append({ins, QStringLiteral("Basis"), SelectionToStore(d.basal)});
    w.append({ins, QStringLiteral("Basis2"), SelectionToStore(d.basal2)});
    w += listWrites(QStringLiteral("Bolus-Insuline"), d.bolusInsulins, true, false);
    w.append({ins, QStringLiteral("Bolus"), SelectionToStore(d.bolus)});
    w.append({ins, QStringLiteral("Bolus2"), SelectionToStore(d.bolus2)});

    const QString zb = QStringLiteral("Zielbereich");
    w.append({zb, QStringLiteral("Min"), d.targetMin});
    w.append({zb, QStringLiteral("Max"), d.targetMax});
    w.append({zb, QStringLiteral("Einheit"), d.unit});
    static const char *const parts[3] = {"Morgens", "Mittags", "Abends"};
    for (int i = 0; i < 3; ++i)
        w.append({zb, QStringLiteral("KorrekturRegel-") + QLatin1String(parts[i]), d.correction[i]});
    for (int i = 0; i < 3; ++i)
        w.append({QStringLiteral("BE-Faktoren"), QLatin1String(parts[i]), d.beFactor[i]});

    const QString gw = QStringLiteral("Grenzwerte");
    w.append({gw, QStringLiteral("GrafikMin"), NumberText(d.chartMin)});
    w.append({gw, QStringLiteral("GrafikMax"), NumberText(d.chartMax)});
    w.append({gw, QStringLiteral("HbA1c"), NumberText(d.hba1cLimit)});
    w.append({gw, QStringLiteral("Insulin/KG"), NumberText(d.insulinPerKg)});
    w.append({QStringLiteral("Diabetes-Typ"), QStringLiteral("Typ1"),
              d.type1 ? QStringLiteral("True") : QStringLiteral("False")});
    w.append({QStringLiteral("Allgemein"), QStringLiteral("Name"), d.name});
    // LastUpd is stamped with the current time on every save.
    w.append({QStringLiteral("Ce-Sync"), QStringLiteral("LastUpd"), FormatTimeStamp(Clock::now(), true)});

    const float weight = ParseNumber(d.weight);
    // Only a positive weight that differs from the stored one is saved, so an empty or unchanged
    // field leaves both profile and history alone: stored 80 with field "80" writes no weight.
    const bool weightChanged = weight > 0 && weight != storedWeight;
    if (weightChanged)
        w.append({QStringLiteral("Weight"), QStringLiteral("Current"), d.weight.trimmed()});

    // Every profile value is a single line (names, numbers, unit, selections).
    for (SectionKeyWrite &x : w)
        x.value = SingleLineForStore(x.value);
    bool ok = WriteKeysOnce(path, w);
    // The unit is published even when the write failed.
    ValueSettings().profileUnit = d.unit;
    if (ok && weightChanged)
        ok = WriteWeightHistory(Clock::today(), d.weight.trimmed(), QFileInfo(path).absolutePath());
    return ok;
}

bool ConvertUnitFields(UnitFields &f, const QString &newUnit)
{
    // Applies one conversion to the seven unit-dependent fields: the target range, the three
    // correction rules and the chart limits.
    auto all = [&](auto fn) {
        for (QString *s : {&f.targetMin, &f.targetMax, &f.correction[0], &f.correction[1], &f.correction[2],
                           &f.chartMin, &f.chartMax})
            fn(s);
    };
    if (newUnit == kMmol) {
        // A target minimum of 35 or less means the values are already in mmol/l, so nothing
        // changes and false is returned.
        if (NumericValue(f.targetMin) <= 35)
            return false;
        // For example, 120 mg/dl / 18.0182 = 6.66, stored as 6.7.
        all([](QString *s) { *s = NumberText(RoundHalfUp(ParseNumber(*s) / kGlucoseFactor, 1)); });
        return true;
    }
    if (newUnit == kMgdl) {
        // A target maximum of 35 or more means the values are already in mg/dl.
        if (NumericValue(f.targetMax) >= 35)
            return false;
        // For example, 6.7 mmol/l * 18.0182 = 120.7, which becomes 121. For the target range, 121
        // / 5 = 24.2 then rounds to 24, giving 120.
        all([](QString *s) { *s = NumberText(double(RoundHalfEven(ParseNumber(*s) * kGlucoseFactor))); });
        for (QString *s : {&f.targetMin, &f.targetMax})
            *s = NumberText(double(RoundHalfEven(ParseNumber(*s) / 5.0) * 5));
        return true;
    }
    // An unknown unit converts nothing.
    return false;
}

QStringList SlotRanges(const std::array<QString, 7> &t)
{
    QStringList r;
    for (int i = 0; i < 7; ++i)
        r << FormatTime(t[i]) + QLatin1Char('-') + OneMinuteBefore(t[(i + 1) % 7]);
    // The eighth entry covers the whole day.
    r << FormatTime(QStringLiteral("00:00")) + QLatin1Char('-') + FormatTime(QStringLiteral("23:59"));
    return r;
}
