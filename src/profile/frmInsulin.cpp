/*
 * Edits the basal, bolus or (only when the profile is not type 1) tablet list through one
 * InsulinListModel at a time; the combo chooses the list and showList loads it from a local copy
 * of the profile. Add, change and delete act on the model and then rebuild the list widget with
 * refill. Switching the list or closing first runs saveIfChanged, which writes the model to the
 * profile file, copies its entries back into the local profile and emits listSaved. Choosing a row
 * copies its name, and for bolus insulins its duration, into the edit fields.
 */
#include "profile/frmInsulin.h"

#include "languages/mLanguageText.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

namespace
{
const QString kTitle = QStringLiteral("Glykodo");
}

frmInsulin::frmInsulin(const QString &profilePath, const ProfileData &profile, InsulinListModel::Kind first,
                       QWidget *parent)
    : QDialog(parent), m_path(profilePath), m_profile(profile)
{
    setObjectName(QStringLiteral("frmInsulin"));
    setWindowTitle(GetLanguageText(148) + QLatin1Char('/') + GetLanguageText(133));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cboTyp"));
    m_type->addItem(GetLanguageText(33), int(InsulinListModel::Basal));
    m_type->addItem(GetLanguageText(34), int(InsulinListModel::Bolus));
    if (!profile.type1)
        m_type->addItem(GetLanguageText(133), int(InsulinListModel::Tablets));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtInsulin"));
    m_name->setMaxLength(100);
    m_duration = new QLineEdit(this);
    m_duration->setObjectName(QStringLiteral("txtWirkdauer"));
    m_duration->setMaxLength(2);
    // Durations are whole numbers from 0 to 99.
    m_duration->setValidator(new QIntValidator(0, 99, m_duration));
    m_duration->setMaximumWidth(50);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstInsulin"));
    m_nameLabel = new QLabel(this);
    m_durationLabel = new QLabel(this);
    m_listLabel = new QLabel(this);
    m_nameLabel->setBuddy(m_name);
    m_durationLabel->setBuddy(m_duration);

    auto button = [&](int id, const char *name) {
        auto *b = new QPushButton(GetLanguageText(id), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *addB = button(127, "cmdHinzufuegen");
    QPushButton *changeB = button(128, "cmdAendern");
    QPushButton *deleteB = button(129, "cmdLoeschen");
    QPushButton *closeB = button(130, "cmdSchliessen");
    addB->setDefault(true);

    auto *g = new QGridLayout(this);
    g->addWidget(m_type, 0, 0, 1, 3);
    g->addWidget(m_nameLabel, 1, 0);
    g->addWidget(m_durationLabel, 1, 1);
    g->addWidget(m_name, 2, 0);
    g->addWidget(m_duration, 2, 1);
    g->addWidget(m_listLabel, 3, 0);
    g->addWidget(m_list, 4, 0, 4, 2);
    g->addWidget(addB, 2, 2);
    g->addWidget(changeB, 4, 2);
    g->addWidget(deleteB, 5, 2);
    g->addWidget(closeB, 7, 2);
    g->setRowStretch(6, 1);

    // Saving must come before showList, which replaces the model and would drop unsaved edits of
    // the list being left.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        saveIfChanged();
        showList(InsulinListModel::Kind(m_type->itemData(i).toInt()));
    });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1 (nothing selected) clears both edit fields.
        const bool any = row >= 0 && row < m_model.entries().size();
        m_name->setText(any ? m_model.entries()[row].name : QString());
        // Only bolus insulins show a duration; the field stays empty for the other lists.
        m_duration->setText(any && m_model.kind() == InsulinListModel::Bolus
                                ? QString::number(m_model.entries()[row].duration)
                                : QString());
    });
    connect(addB, &QPushButton::clicked, this, &frmInsulin::add);
    connect(changeB, &QPushButton::clicked, this, &frmInsulin::change);
    connect(deleteB, &QPushButton::clicked, this, &frmInsulin::remove);
    // A write failure keeps the dialog open so the edits are not lost.
    connect(closeB, &QPushButton::clicked, this, [this] {
        if (saveIfChanged())
            accept();
    });
    showList(first);
    resize(460, 360);
}

void frmInsulin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Placed only on the first show; without a screen there is no area to check.
    if (m_placed || !screen())
        return;
    m_placed = true;
    // Keep the dialog inside the working area (240 twips = 16 px from its right edge).
    const QRect area = screen()->availableGeometry();
    // Example: area right edge 1919 gives a limit of 1903; a frame ending at 2000 overshoots by 97
    // and moves left by 97, but never past the area's left edge.
    const int overshoot = frameGeometry().right() - (area.right() - 16);
    if (overshoot > 0)
        move(qMax(area.left(), x() - overshoot), y());
}

void frmInsulin::showList(InsulinListModel::Kind kind)
{
    QVector<InsulinEntry> entries;
    // Tablets are kept as plain names, so they enter the model with duration 0.
    if (kind == InsulinListModel::Tablets) {
        for (const QString &t : m_profile.tablets)
            entries.append({t, 0});
    } else {
        entries = kind == InsulinListModel::Bolus ? m_profile.bolusInsulins : m_profile.basalInsulins;
    }
    m_model = InsulinListModel(kind, entries);
    {
        // Without the blocker, setting the combo would run its handler, saving and calling
        // showList again.
        const QSignalBlocker block(m_type);
        m_type->setCurrentIndex(m_type->findData(int(kind)));
    }
    const bool tablets = kind == InsulinListModel::Tablets;
    m_nameLabel->setText(GetLanguageText(tablets ? 137 : 124));
    m_durationLabel->setText(GetLanguageText(125));
    m_listLabel->setText(GetLanguageText(tablets ? 133 : 126));
    const bool bolus = kind == InsulinListModel::Bolus;
    m_duration->setVisible(bolus);
    m_durationLabel->setVisible(bolus);
    m_name->clear();
    m_duration->clear();
    refill(-1);
}

void frmInsulin::refill(int select)
{
    // Blocked so that clearing and reselecting does not run the row handler and overwrite what the
    // user typed.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const InsulinEntry &e : m_model.entries()) {
        auto *item = new QListWidgetItem(e.name, m_list);
        item->setData(Qt::UserRole, e.duration);
    }
    m_list->setCurrentRow(select);
}

bool frmInsulin::saveIfChanged()
{
    if (!m_model.isChanged())
        return true;
    // On failure the model stays marked as changed, so a later switch or close tries again.
    if (!m_model.save(m_path)) {
        MessageBox::critical(this, GetLanguageText(559, m_path), kTitle);
        return false;
    }
    // Keep our copy in step; the page reads the profile again.
    switch (m_model.kind()) {
    case InsulinListModel::Basal:
        m_profile.basalInsulins = m_model.entries();
        break;
    case InsulinListModel::Bolus:
        m_profile.bolusInsulins = m_model.entries();
        break;
    case InsulinListModel::Tablets:
        // Only names are written back for tablets; their durations are dropped.
        m_profile.tablets.clear();
        for (const auto &e : m_model.entries())
            m_profile.tablets << e.name;
        break;
    }
    emit listSaved();
    return true;
}

void frmInsulin::add()
{
    int index = -1;
    // index receives the position of the new entry so refill can select it.
    const auto r = m_model.add(m_name->text(), m_duration->text(), &index);
    if (r == InsulinListModel::EmptyName) {
        MessageBox::information(this, GetLanguageText(131), kTitle);
        m_name->setFocus();
        return;
    }
    // Unchanged leaves the list as it is; any other result rebuilds it with the added entry
    // selected.
    if (r != InsulinListModel::Unchanged)
        refill(index);
}

void frmInsulin::change()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    // The row stays selected after the rebuild.
    if (m_model.change(row, m_name->text(), m_duration->text()))
        refill(row);
}

void frmInsulin::remove()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    // The insulins currently chosen on the profile page; deleteRefusal checks the row against
    // them.
    const QStringList selections = {m_profile.basal, m_profile.basal2, m_profile.bolus, m_profile.bolus2};
    // A non-zero result is the text id of the reason the entry cannot be deleted, shown with the
    // entry's name.
    if (const int id = m_model.deleteRefusal(row, selections)) {
        MessageBox::information(this, GetLanguageText(id, m_model.entries()[row].name), kTitle);
        return;
    }
    m_model.remove(row);
    // No row is selected afterwards and the list signals are blocked, so the edit fields are
    // cleared here.
    refill(-1);
    m_name->clear();
    m_duration->clear();
}
