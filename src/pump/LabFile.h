#pragma once
// The patient's laboratory file "GlykodoLab.dat". Besides the laboratory results it keeps the
// grade limits of the diagnosis page and its postprandial window; this class reads and writes
// those parts.
#include <QString>
#include <array>

// The four rated categories, in the order of the page and of the file's sections.
enum class DiagKategorie { Frequenz = 0, HbA1c = 1, Stabw = 2, PP = 3 };
inline constexpr int kDiagKategorien = 4;

// The twelve grade limits: the texts as stored and the numbers the rating uses. A missing,
// empty or non-numeric text reads as the limit's default (the text itself is kept, so the
// settings dialog shows and writes back what the file holds). Standard deviation and
// postprandial limits are mg/dl values whatever the profile's unit.
struct Diagnosegrenzen {
    std::array<std::array<QString, 3>, kDiagKategorien> texts;
    std::array<std::array<bool, 3>, kDiagKategorien> stored{}; // the key exists in the file
    std::array<std::array<double, 3>, kDiagKategorien> values{};

    double value(DiagKategorie k, int i) const { return values[size_t(k)][size_t(i)]; }
    // The defaults ("Einstellungsmaßstäbe B").
    static Diagnosegrenzen standard();
};

// Minutes between a meal reading and the reading after it that make a postprandial pair.
struct PPFenster {
    int from = 60;
    int until = 105;
};

class LabFile
{
  public:
    explicit LabFile(const QString &dataDirectory);

    // The file of a data directory (an existing file in other letter case is used as it is).
    static QString pathOf(const QString &dataDirectory);
    QString path() const { return m_path; }

    Diagnosegrenzen diagnoseGrenzen() const;
    // Writes the limit texts of the given category and index (section "Frequency", "A1C",
    // "Standard Deviation" or "PP", key "Limit1".."Limit3").
    void setDiagnoseGrenze(DiagKategorie k, int i, const QString &text) const;
    PPFenster ppFenster() const;

    static QString section(DiagKategorie k);
    static QString limitKey(int i) { return QStringLiteral("Limit") + QString::number(i + 1); }
    static double defaultLimit(DiagKategorie k, int i);
    // A limit as a number: "," or "." as decimal separator, an exponent allowed ("1e300");
    // false for empty, non-numeric or non-finite texts.
    static bool parseLimit(const QString &text, double *value);

  private:
    QString m_path;
};
