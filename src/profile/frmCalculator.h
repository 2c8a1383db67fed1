#pragma once
// Glucose calculator: whole-blood and plasma glucose in both units and the matching HbA1c;
// editing any field recomputes the others.
#include <QDialog>
#include <array>

class QLineEdit;

class frmCalculator : public QDialog
{
    Q_OBJECT
  public:
    explicit frmCalculator(QWidget *parent = nullptr);
    QLineEdit *field(int index) const { return m_fields[index]; }

  private:
    void recalculate(int from);
    std::array<QLineEdit *, 6> m_fields{};
    bool m_updating = false; // guard: our own rewriting does not recalculate again
};
