/*
 * Shows a dialog with one name field, limited to 100 characters, and Add and Cancel buttons.
 * tryAdd checks the name with CheckNewPatientName and, on Ok, creates the patient. In every other
 * case it shows a message for the failed check and returns focus to the field. The dialog
 * therefore closes only after a successful creation or a cancel. patientName reads the field, so
 * after acceptance it gives the name that was passed to CreatePatient.
 */
#include "profile/frmNeuerPatient.h"

#include "store/Patients.h"
#include "ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmNeuerPatient::frmNeuerPatient(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNeuerPatient"));
    setWindowTitle(QStringLiteral("Neuer Patient"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtName"));
    m_name->setMaxLength(100);
    // The "&" and the buddy make Alt+N move focus into the name field.
    auto *label = new QLabel(QStringLiteral("&Name:"), this);
    label->setBuddy(m_name);
    auto *buttons = new QDialogButtonBox(this);
    auto *add = buttons->addButton(QStringLiteral("&Hinzufügen"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("cmdHinzufuegen"));
    // As the default button, Add is pressed when Enter is hit in the name field, so Enter runs the
    // same checks.
    add->setDefault(true);
    auto *cancel = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdAbbrechen"));
    // Add is not tied to accept(); only a successful tryAdd closes the dialog.
    connect(add, &QPushButton::clicked, this, &frmNeuerPatient::tryAdd);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *l = new QVBoxLayout(this);
    l->addWidget(label);
    l->addWidget(m_name);
    l->addWidget(buttons);
    setMinimumWidth(320);
}

QString frmNeuerPatient::patientName() const
{
    return m_name->text();
}

void frmNeuerPatient::tryAdd()
{
    const QString name = m_name->text();
    QString message;
    switch (CheckNewPatientName(name)) {
    case PatientNameCheck::Ok:
        // On failure CreatePatient fills `message`, which is then shown after a fixed prefix.
        if (CreatePatient(name, &message)) {
            accept();
            return;
        }
        message =
            QStringLiteral("Beim Anlegen des Patientenverzeichnisses ist der folgende Fehler aufgetreten: ") +
            message;
        break;
    case PatientNameCheck::Empty:
        message = QStringLiteral("Bitte geben Sie den Patientennamen ein oder brechen Sie den Vorgang ab.");
        break;
    case PatientNameCheck::ForbiddenChar:
        message = QStringLiteral("Der Patientenname darf keines der folgenden Sonderzeichen enthalten: ") +
                  ForbiddenPatientCharacters();
        break;
    case PatientNameCheck::NotAFolderName:
        message =
            QStringLiteral("Der Patientenname darf nicht mit einem Leerzeichen beginnen oder enden, keine "
                           "Steuerzeichen enthalten und nicht nur aus Punkten bestehen.");
        break;
    case PatientNameCheck::Exists:
        message = QStringLiteral(
            "Es existiert bereits ein Patient unter dem eingegebenen Namen. Bitte vergeben Sie "
            "einen eindeutigen Namen für den neuen Patienten.");
        break;
    }
    // Every outcome except a successful creation reaches this point, so the user can correct the
    // name and try again.
    MessageBox::information(this, message);
    m_name->setFocus();
}
