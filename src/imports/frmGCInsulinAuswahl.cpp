/*
 * Lists the same insulin types twice, once for bolus and once for basal, in multi-select lists
 * whose items carry each type's key. A stored mapping that StoredInsulinChoice accepts for these
 * types preselects rows and schedules confirm, so the dialog can accept itself as soon as its
 * event loop runs. confirm collects the selected row numbers of both lists, lets
 * CheckInsulinChoice veto them with a message, and only then stores the choice and accepts.
 */
#include "imports/frmGCInsulinAuswahl.h"

#include "ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmGCInsulinAuswahl::frmGCInsulinAuswahl(const QVector<InsulinType> &types, bool otus,
                                         const QString &storedMapping, QWidget *parent)
    : QDialog(parent), m_types(types)
{
    setObjectName(QStringLiteral("frmGCInsulinAuswahl"));
    setWindowTitle(otus ? QStringLiteral("OTUS insulin selection")
                        : QStringLiteral("GlucoControl insulin selection"));
    const QString source = otus ? QStringLiteral("OTUS-System") : QStringLiteral("GlucoControl");
    auto *layout = new QVBoxLayout(this);
    // Builds one caption and list pair and appends both to the layout; it is called bolus first,
    // so the bolus list sits above the basal list.
    const auto addList = [&](const char *name, const QString &kind) {
        auto *label =
            new QLabel(QStringLiteral("Please select one or more insulin types which were used for your %1 "
                                      "insulin injections in %2")
                           .arg(kind, source),
                       this);
        label->setWordWrap(true);
        auto *list = new QListWidget(this);
        list->setObjectName(QString::fromLatin1(name));
        // In MultiSelection mode each click toggles a row, so no modifier key is needed to choose
        // several types.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        for (const InsulinType &t : types) {
            auto *item = new QListWidgetItem(t.name, list);
            item->setData(Qt::UserRole, t.key);
        }
        label->setBuddy(list);
        layout->addWidget(label);
        layout->addWidget(list);
        return list;
    };
    m_bolus = addList("lstBolus", QStringLiteral("BOLUS"));
    m_basal = addList("lstBasal", QStringLiteral("BASAL"));
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("Continue &importing"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdImportieren"));
    ok->setDefault(true);
    auto *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &frmGCInsulinAuswahl::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    InsulinChoice stored;
    // The stored row numbers are used directly as list rows, because both lists were filled from
    // `types` in their order.
    if (StoredInsulinChoice(storedMapping, types, stored)) {
        for (int i : stored.bolus)
            m_bolus->item(i)->setSelected(true);
        for (int i : stored.basal)
            m_basal->item(i)->setSelected(true);
        m_auto = true;
        // The delay runs through the event loop, so the accept happens only after exec has
        // started. With `this` as the timer's context, the call is dropped if the dialog has
        // already been destroyed.
        QTimer::singleShot(200, this, &frmGCInsulinAuswahl::confirm);
    }
    resize(460, 420);
}

void frmGCInsulinAuswahl::confirm()
{
    // Row numbers equal positions in m_types because both lists were filled from the same vector
    // in order.
    InsulinChoice c;
    for (int i = 0; i < m_bolus->count(); ++i)
        if (m_bolus->item(i)->isSelected())
            c.bolus << i;
    for (int i = 0; i < m_basal->count(); ++i)
        if (m_basal->item(i)->isSelected())
            c.basal << i;
    // A non-empty text keeps the dialog open with the selection intact. This also happens when a
    // self-confirming stored choice is refused, which leaves the decision to the user.
    const QString problem = CheckInsulinChoice(m_types, c);
    if (!problem.isEmpty()) {
        MessageBox::information(this, problem);
        return;
    }
    // m_choice is set only here, so after a cancel choice() returns a default-constructed
    // InsulinChoice.
    m_choice = c;
    accept();
}
