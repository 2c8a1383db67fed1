#pragma once
// The twelve boxes of the diagnosis settings dialog. Standard deviation and postprandial limits
// are kept in mg/dl in the laboratory file and shown in the profile's unit: a box remembers the
// text it would store besides the text it shows, so a preset stores its mg/dl values exactly,
// a typed value is converted back once, and boxes nobody touched are written back unchanged.
#include "pump/LabFile.h"

#include <QList>
#include <QString>
#include <array>

class DiagnosisLimitsModel
{
  public:
    struct Change {
        DiagKategorie kategorie;
        int index;
        QString text;
    };

    // The stored limits (missing keys show their default) for a profile unit.
    void load(const Diagnosegrenzen &g, const QString &unit);
    // Presets A, B, C (0..2).
    void applyPreset(int preset);
    // A box the user typed into; typing into the second frequency box also sets the first.
    void userTyped(DiagKategorie k, int i, const QString &text);

    QString shown(DiagKategorie k, int i) const { return m_boxes[size_t(k)][size_t(i)].shown; }
    QString stored(DiagKategorie k, int i) const { return m_boxes[size_t(k)][size_t(i)].stored; }
    // Boxes whose text to store differs from what was loaded.
    QList<Change> changes() const;
    // Writes the changes; returns the number of keys written.
    int save(const LabFile &file) const;

    static double presetValue(int preset, DiagKategorie k, int i);
    // Deviation and rise are mg/dl values shown in the profile's unit.
    static bool inMgdl(DiagKategorie k) { return k == DiagKategorie::Stabw || k == DiagKategorie::PP; }

  private:
    struct Box {
        QString initial; // what counts as unchanged
        QString stored;
        QString shown;
    };
    QString shownFor(DiagKategorie k, const QString &stored) const;
    void set(DiagKategorie k, int i, const QString &stored);

    QString m_unit = QStringLiteral("mg/dl");
    std::array<std::array<Box, 3>, kDiagKategorien> m_boxes;
};
