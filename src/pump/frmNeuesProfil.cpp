/*
 * Builds a small dialog that asks for a profile name and, if wanted, an existing profile to copy
 * from. The caller runs it and then reads Abbruch, name and copyIndex. Calling setRenameMode
 * before exec turns it into a rename dialog by hiding the copy row, and copyIndex then reports -1.
 * Each button sets the cancel flag before it closes the dialog. The flag starts out true, so
 * closing by Escape or by the window frame also counts as cancelled.
 */
#include "pump/frmNeuesProfil.h"

#include "languages/mLanguageText.h"
#include "store/StoredText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmNeuesProfil::frmNeuesProfil(const QStringList &names, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNeuesProfil"));
    setWindowTitle(GetLanguageText(561));
    auto *grid = new QGridLayout(this);
    auto *lblName = new QLabel(GetLanguageText(26), this);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMaxLength(100);
    lblName->setBuddy(txtName);
    lblKopieren = new QLabel(QStringLiteral("Profil kopieren von"), this);
    lblKopieren->setObjectName(QStringLiteral("lblKopieren"));
    cboProfil = new QComboBox(this);
    cboProfil->setObjectName(QStringLiteral("cboProfil"));
    // The empty first entry means "copy nothing". It sits in front of `names`, so entry k+1 of the
    // list is names[k].
    cboProfil->addItem(QString());
    cboProfil->addItems(names);
    lblKopieren->setBuddy(cboProfil);
    cmdHinzufuegen = new QPushButton(GetLanguageText(127), this);
    cmdHinzufuegen->setObjectName(QStringLiteral("cmdHinzufuegen"));
    cmdHinzufuegen->setDefault(true);
    cmdAbbrechen = new QPushButton(GetLanguageText(531), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(lblKopieren, 1, 0);
    grid->addWidget(cboProfil, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdHinzufuegen);
    buttons->addWidget(cmdAbbrechen);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // Only this button clears the cancel flag; every other way of closing leaves Abbruch() true.
    connect(cmdHinzufuegen, &QPushButton::clicked, this, [this] {
        m_abbruch = false;
        accept();
    });
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] {
        m_abbruch = true;
        reject();
    });
    setMinimumWidth(320);
}

void frmNeuesProfil::setRenameMode(const QString &name)
{
    setWindowTitle(GetLanguageText(568));
    cmdHinzufuegen->setText(GetLanguageText(563));
    txtName->setText(name);
    txtName->selectAll();
    lblKopieren->hide();
    cboProfil->hide();
}

QString frmNeuesProfil::name() const
{
    // A name is one line of the pump file.
    return SingleLineForStore(txtName->text()).trimmed();
}

int frmNeuesProfil::copyIndex() const
{
    // The leading empty entry is removed from the index. For example, when the list is hidden the
    // result is -1, entry 0 (empty) gives -1, and entry 3 gives 2, which is names[2].
    return cboProfil->isHidden() ? -1 : cboProfil->currentIndex() - 1;
}
