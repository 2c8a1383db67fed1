#pragma once
// Asks for the name of a new patient and creates the patient's folder. Stays open with a
// message while the name is empty, holds a forbidden character, is no usable folder name or
// names an existing patient.
#include <QDialog>

class QLineEdit;

class frmNeuerPatient : public QDialog
{
    Q_OBJECT
  public:
    explicit frmNeuerPatient(QWidget *parent = nullptr);
    QString patientName() const;
    QLineEdit *nameField() const { return m_name; }
    // Checks and creates; accepts the dialog on success.
    void tryAdd();

  private:
    QLineEdit *m_name = nullptr;
};
