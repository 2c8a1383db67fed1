#pragma once
// Measurement times: the start of each of the seven meal-related slots; each slot ends one
// minute before the next one starts. Saving writes the starts into the profile.
#include <QDialog>
#include <array>

class QLineEdit;

class frmMesszeiten : public QDialog
{
    Q_OBJECT
  public:
    explicit frmMesszeiten(const QString &profilePath, QWidget *parent = nullptr);
    QLineEdit *startField(int slot) const { return m_from[slot]; }
    QLineEdit *endField(int slot) const { return m_to[slot]; }
    // Writes the seven start fields as shown; false when the profile could not be written.
    bool save();

  private:
    void startEdited(int slot);
    QString m_path;
    std::array<QLineEdit *, 7> m_from{};
    std::array<QLineEdit *, 7> m_to{};
};
