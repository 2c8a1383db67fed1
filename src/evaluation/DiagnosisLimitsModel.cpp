/*
 * Each box keeps two texts: the one the laboratory file holds (mg/dl for deviation and rise) and
 * the one shown in the profile's unit. load fills both texts and records what counts as unchanged.
 * Presets go through set, so their mg/dl text is stored exactly and only the shown text is
 * converted. Typed text is converted the other way and stored, while the typed text stays on show.
 * changes compares each stored text with the loaded one, and save writes only those, so load must
 * come first.
 */
#include "evaluation/DiagnosisLimitsModel.h"

#include "store/mGlobSub.h"

#include <QLocale>
#include <cmath>

namespace
{

// Rows are presets 0..2, columns the categories in DiagKategorie order, and the innermost three
// are the box indexes.
constexpr double kPresets[3][kDiagKategorien][3] = {
    {{4, 4, 3}, {6, 7, 8.5}, {50, 60, 70}, {50, 60, 90}},
    {{3, 3, 2}, {6.5, 7.5, 9}, {60, 70, 80}, {60, 80, 100}},
    {{2, 2, 1}, {7, 8, 10}, {70, 80, 90}, {70, 100, 130}},
};

const QString kMgdl = QStringLiteral("mg/dl");

// Beyond any glucose value: such a limit is shown as it stands.
constexpr double kConvertible = 1e6;

} // namespace

double DiagnosisLimitsModel::presetValue(int preset, DiagKategorie k, int i)
{
    return kPresets[preset][int(k)][i];
}

// Returns the stored text unchanged for frequency and HbA1c, for a mg/dl profile, for text that
// does not parse, or for values beyond kConvertible. Otherwise the value is converted and rounded
// half up to one decimal.
QString DiagnosisLimitsModel::shownFor(DiagKategorie k, const QString &stored) const
{
    double v = 0;
    if (!inMgdl(k) || m_unit == kMgdl || !LabFile::parseLimit(stored, &v) || std::fabs(v) >= kConvertible)
        return stored;
    return NumberText(RoundHalfUp(double(ConvertGlucose(v, m_unit, kMgdl, true)), 1));
}

void DiagnosisLimitsModel::set(DiagKategorie k, int i, const QString &stored)
{
    // The initial text is left alone, so a preset counts as a change wherever its text differs
    // from what was loaded.
    Box &b = m_boxes[size_t(k)][size_t(i)];
    b.stored = stored;
    b.shown = shownFor(k, stored);
}

void DiagnosisLimitsModel::load(const Diagnosegrenzen &g, const QString &unit)
{
    m_unit = unit;
    for (int k = 0; k < kDiagKategorien; ++k)
        for (int i = 0; i < 3; ++i) {
            const DiagKategorie cat = DiagKategorie(k);
            // A key missing from the file shows its default. That default is also its initial
            // text, so an untouched box yields no change.
            const QString text = g.stored[size_t(k)][size_t(i)] ? g.texts[size_t(k)][size_t(i)]
                                                                : NumberText(LabFile::defaultLimit(cat, i));
            set(cat, i, text);
            m_boxes[size_t(k)][size_t(i)].initial = text;
        }
}

void DiagnosisLimitsModel::applyPreset(int preset)
{
    // Numbers outside 0..2 leave every box as it is.
    if (preset < 0 || preset > 2)
        return;
    for (int k = 0; k < kDiagKategorien; ++k)
        for (int i = 0; i < 3; ++i)
            set(DiagKategorie(k), i, NumberText(kPresets[preset][k][i]));
}

void DiagnosisLimitsModel::userTyped(DiagKategorie k, int i, const QString &text)
{
    QString stored = text;
    double v = 0;
    if (inMgdl(k) && m_unit != kMgdl && LabFile::parseLimit(text, &v) && std::fabs(v) < kConvertible)
        stored = NumberText(double(ConvertGlucose(v, kMgdl, m_unit, true)));
    Box &b = m_boxes[size_t(k)][size_t(i)];
    b.stored = stored;
    b.shown = text; // the box keeps what was typed
    // The first frequency box becomes a whole copy of the second, initial text included.
    if (k == DiagKategorie::Frequenz && i == 1)
        m_boxes[size_t(k)][0] = b;
}

QList<DiagnosisLimitsModel::Change> DiagnosisLimitsModel::changes() const
{
    QList<Change> c;
    for (int k = 0; k < kDiagKategorien; ++k)
        for (int i = 0; i < 3; ++i) {
            const Box &b = m_boxes[size_t(k)][size_t(i)];
            // The comparison is on text, so "7" against "7.0" counts as a change.
            if (b.stored != b.initial)
                c.append({DiagKategorie(k), i, b.stored});
        }
    return c;
}

int DiagnosisLimitsModel::save(const LabFile &file) const
{
    const QList<Change> c = changes();
    for (const Change &ch : c)
        file.setDiagnoseGrenze(ch.kategorie, ch.index, ch.text);
    // The number of changes handed to the file, in category then index order.
    return int(c.size());
}
