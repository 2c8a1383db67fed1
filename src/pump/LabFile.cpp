/*
 * Reads and writes the diagnosis page's grade limits and postprandial window in the lab file
 * through cIniFile, which is opened anew on every call. diagnoseGrenzen starts from the built-in
 * defaults and replaces each limit whose stored text parses with parseLimit. It also keeps the raw
 * text and whether the key exists. setDiagnoseGrenze writes one text back as given. ppFenster
 * reads two minute counts from the "Diagnosis" section and falls back to PPFenster's own defaults.
 */
#include "pump/LabFile.h"

#include "store/Settings.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace
{

// Rows follow DiagKategorie and the kSections names, and columns are Limit1..Limit3, so
// defaultLimit(HbA1c, 2) gives 9.
constexpr double kDefaults[kDiagKategorien][3] = {
    {3, 3, 2},
    {6.5, 7.5, 9},
    {60, 70, 80},
    {60, 80, 100},
};

const char *const kSections[kDiagKategorien] = {"Frequency", "A1C", "Standard Deviation", "PP"};

const QString kDiagnosis = QStringLiteral("Diagnosis");

// Whole minutes of the postprandial window; absurd values are kept within a day's range so the
// walk's arithmetic stays exact.
int minutesOr(const QString &text, int fallback)
{
    double v = 0;
    if (!LabFile::parseLimit(text, &v))
        return fallback;
    // Values beyond a million either way are clamped before the int conversion, so a stored
    // "1e300" becomes 1000000 instead of overflowing the cast.
    if (v < -1e6 || v > 1e6)
        return v < 0 ? -1000000 : 1000000;
    return int(RoundHalfEven(v));
}

} // namespace

Diagnosegrenzen Diagnosegrenzen::standard()
{
    Diagnosegrenzen g;
    for (int k = 0; k < kDiagKategorien; ++k)
        for (int i = 0; i < 3; ++i)
            g.values[size_t(k)][size_t(i)] = kDefaults[k][i];
    return g;
}

LabFile::LabFile(const QString &dataDirectory) : m_path(pathOf(dataDirectory)) {}

QString LabFile::pathOf(const QString &dataDirectory)
{
    QString dir = dataDirectory;
    // A slash is added only to a non-empty directory, so an empty directory leaves the file name
    // without any prefix.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return Paths::ResolveCaseInsensitive(dir, QStringLiteral("GlykodoLab.dat"));
}

QString LabFile::section(DiagKategorie k)
{
    return QString::fromLatin1(kSections[int(k)]);
}

double LabFile::defaultLimit(DiagKategorie k, int i)
{
    return kDefaults[int(k)][i];
}

bool LabFile::parseLimit(const QString &text, double *value)
{
    // Accepts an optional sign, then digits with an optional ',' or '.' fraction or a fraction
    // alone, then an optional exponent. "7,5" and ".5" pass; "1.2.3" and "abc" fail.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    QString t = text.trimmed();
    if (t.isEmpty() || !re.match(t).hasMatch())
        return false;
    // The C locale reads only '.', so a comma is turned into a point first: "7,5" becomes 7.5.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Non-finite results are rejected, so an exponent too large for a double never becomes a
    // limit.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

Diagnosegrenzen LabFile::diagnoseGrenzen() const
{
    // Starting from the defaults means a missing, empty or unparsable text keeps its default in
    // values, while texts still holds what the file has.
    Diagnosegrenzen g = Diagnosegrenzen::standard();
    cIniFile ini(m_path);
    for (int k = 0; k < kDiagKategorien; ++k) {
        const QString sec = section(DiagKategorie(k));
        const QStringList keys = ini.Keys(sec);
        for (int i = 0; i < 3; ++i) {
            const QString key = limitKey(i);
            // Keys are compared without regard to case, so a key stored as "limit1" still counts
            // as stored.
            const bool exists = keys.contains(key, Qt::CaseInsensitive);
            const QString text = exists ? ini.Load(sec, key) : QString();
            g.stored[size_t(k)][size_t(i)] = exists;
            g.texts[size_t(k)][size_t(i)] = text;
            double v = 0;
            if (parseLimit(text, &v))
                g.values[size_t(k)][size_t(i)] = v;
        }
    }
    return g;
}

void LabFile::setDiagnoseGrenze(DiagKategorie k, int i, const QString &text) const
{
    cIniFile ini(m_path);
    // The text is written unchecked; a non-numeric text is stored and later reads back as the
    // default.
    ini.Save(section(k), limitKey(i), text);
}

PPFenster LabFile::ppFenster() const
{
    PPFenster w;
    cIniFile ini(m_path);
    // A missing or non-numeric key keeps the PPFenster default of 60 or 105 minutes.
    w.from = minutesOr(ini.Load(kDiagnosis, QStringLiteral("PP-SEA-From")), w.from);
    w.until = minutesOr(ini.Load(kDiagnosis, QStringLiteral("PP-SEA-Until")), w.until);
    return w;
}
