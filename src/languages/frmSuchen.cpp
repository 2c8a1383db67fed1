/*
 * A small find window for the translation editor, with one text field and two buttons. Both
 * buttons pass the field's text to the editor's Find: the first searches from the first entry, the
 * second continues after the current one.
 */
#include "languages/frmSuchen.h"

#include "languages/frmUebersetzen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSuchen::frmSuchen(frmUebersetzen *editor) : QDialog(editor), m_editor(editor)
{
    setObjectName(QStringLiteral("frmSuchen"));
    setWindowTitle(QStringLiteral("Suchen"));
    m_txtSuche = new QLineEdit(this);
    m_txtSuche->setObjectName(QStringLiteral("txtSuche"));
    auto *cmdSuchen = new QPushButton(QStringLiteral("&Suchen / Find"), this);
    cmdSuchen->setObjectName(QStringLiteral("cmdSuchen"));
    cmdSuchen->setDefault(true);
    auto *cmdWeitersuchen = new QPushButton(QStringLiteral("&Weitersuchen / Find next"), this);
    cmdWeitersuchen->setObjectName(QStringLiteral("cmdWeitersuchen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_txtSuche);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSuchen);
    buttons->addWidget(cmdWeitersuchen);
    layout->addLayout(buttons);
    // An empty field still calls Find, which then reuses the editor's last search text.
    connect(cmdSuchen, &QPushButton::clicked, this, [this] { m_editor->Find(m_txtSuche->text(), false); });
    connect(cmdWeitersuchen, &QPushButton::clicked, this,
            [this] { m_editor->Find(m_txtSuche->text(), true); });
}
