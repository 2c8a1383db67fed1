/*
 * Keeps six glucose and HbA1c fields in step: editing any field calls recalculate with that
 * field's index, which turns its text into one value through valueFrom and rewrites every other
 * field through textFor. Writing those fields fires textChanged again, so m_updating blocks the
 * nested calls. The constructor ends by typing a starting value, which fills all other fields
 * before the dialog is shown.
 */
#include "profile/frmCalculator.h"

#include "languages/mLanguageText.h"
#include "profile/GlucoseCalculator.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace GlucoseCalculator;

frmCalculator::frmCalculator(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCalculator"));
    setWindowTitle(GetLanguageText(231));
    static const char *const names[6] = {"txtBZVollblutmgdl", "txtBZVollblutmmoll", "txtBZPlasmamgdl",
                                         "txtBzPlasmammoll",  "txt1CVollblut",      "txt1CPlasma"};
    for (int i = 0; i < 6; ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(QString::fromLatin1(names[i]));
        m_fields[i]->setMaxLength(8);
        m_fields[i]->setAlignment(Qt::AlignRight);
        m_fields[i]->setMaximumWidth(90);
        // Each field passes its own index, so the edited field is always the source of the new
        // value.
        connect(m_fields[i], &QLineEdit::textChanged, this, [this, i] { recalculate(i); });
    }
    // The group puts field first beside an mg/dl label and field first + 1 beside an mmol/l label,
    // so each mmol/l field must follow its mg/dl field in the Field order.
    auto group = [&](const QString &title, int first) {
        auto *box = new QGroupBox(title, this);
        auto *g = new QGridLayout(box);
        g->addWidget(m_fields[first], 0, 0);
        g->addWidget(new QLabel(QStringLiteral("mg/dl"), box), 0, 1);
        g->addWidget(m_fields[first + 1], 1, 0);
        g->addWidget(new QLabel(QStringLiteral("mmol/l"), box), 1, 1);
        return box;
    };
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group(GetLanguageText(232, GetLanguageText(234)), WholeMgdl));
    layout->addWidget(group(GetLanguageText(233, GetLanguageText(234)), PlasmaMgdl));
    auto *hba1c = new QGroupBox(GetLanguageText(90).remove(QLatin1Char(':')).trimmed(), this);
    auto *hg = new QGridLayout(hba1c);
    hg->addWidget(m_fields[HbA1cWhole], 0, 0);
    hg->addWidget(new QLabel(QStringLiteral("%"), hba1c), 0, 1);
    // The plasma HbA1c is computed but, as before, not shown.
    m_fields[HbA1cPlasma]->hide();
    layout->addWidget(hba1c);
    auto *close = new QPushButton(GetLanguageText(130), this);
    close->setObjectName(QStringLiteral("cmdSchliessen"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(close, QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);

    // Setting this text fires textChanged, so recalculate(WholeMgdl) fills the other five fields
    // at once; selectAll lets the first keystroke replace the value.
    m_fields[WholeMgdl]->setText(QStringLiteral("100"));
    m_fields[WholeMgdl]->selectAll();
    m_fields[WholeMgdl]->setFocus();
}

void frmCalculator::recalculate(int from)
{
    // Set while the other fields are being rewritten; without it each setText would start a new
    // recalculation from that field.
    if (m_updating)
        return;
    m_updating = true;
    const double v = valueFrom(Field(from), m_fields[from]->text());
    for (int i = 0; i < FieldCount; ++i)
        if (i != from)
            m_fields[i]->setText(textFor(Field(i), v));
    m_updating = false;
}
