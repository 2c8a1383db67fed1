/*
 * Builds a grid of seven editable slot start times, each beside a read-only end field that shows
 * one minute before the next slot's start, with the last slot wrapping to the first. Finishing an
 * edit formats the start, or puts back the slot's default when it is blank, and refreshes the
 * previous slot's end. Saving formats all seven starts again and writes them in one call to the
 * "Zeiten" section. When that write fails, the dialog stays open and shows an error.
 */
#include "profile/frmMesszeiten.h"

#include "languages/mLanguageText.h"
#include "store/MonthFile.h"
#include "store/Profile.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

frmMesszeiten::frmMesszeiten(const QString &profilePath, QWidget *parent)
    : QDialog(parent), m_path(profilePath)
{
    setObjectName(QStringLiteral("frmMesszeiten"));
    setWindowTitle(GetLanguageText(50));
    static const char *const names[7] = {
        "txtVorFruehstueck", "txtNachFruehstueck", "txtVorMittagessen", "txtNachMittagessen",
        "txtVorAbendessen",  "txtNachAbendessen",  "txtNacht"};
    auto *grid = new QGridLayout(this);
    // The start fields open with the profile's stored slot times, passed through FormatTime.
    const ProfileData p = ReadProfile(profilePath, false);
    // Digits, ":" and an AM/PM mark are all a time can hold.
    auto *validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:.aApP]{0,6}")), this);
    for (int i = 0; i < 7; ++i) {
        grid->addWidget(new QLabel(GetLanguageText(513 + i), this), i, 0);
        m_from[i] = new QLineEdit(FormatTime(p.slotTimes[i]), this);
        m_from[i]->setObjectName(QString::fromLatin1(names[i]) + QStringLiteral("Von"));
        m_from[i]->setValidator(validator);
        m_from[i]->setMaximumWidth(70);
        m_to[i] = new QLineEdit(this);
        m_to[i]->setObjectName(QString::fromLatin1(names[i]) + QStringLiteral("Bis"));
        m_to[i]->setReadOnly(true);
        m_to[i]->setFocusPolicy(Qt::NoFocus);
        m_to[i]->setMaximumWidth(70);
        grid->addWidget(m_from[i], i, 1);
        grid->addWidget(new QLabel(QStringLiteral("-"), this), i, 2);
        grid->addWidget(m_to[i], i, 3);
        // `i` is captured by value, so each field refreshes its own slot.
        connect(m_from[i], &QLineEdit::editingFinished, this, [this, i] { startEdited(i); });
    }
    // This runs only after every start field exists, because slot i's end reads slot i+1's start;
    // with (i + 1) % 7, slot 6 ends one minute before slot 0 starts.
    for (int i = 0; i < 7; ++i)
        m_to[i]->setText(OneMinuteBefore(m_from[(i + 1) % 7]->text()));

    auto *buttons = new QDialogButtonBox(this);
    auto *save = buttons->addButton(GetLanguageText(41), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("cmdSpeichern"));
    auto *cancel = buttons->addButton(GetLanguageText(531), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdAbbrechen"));
    // The local button pointer `save` hides the member function, so the call needs `this->`.
    connect(save, &QPushButton::clicked, this, [this] {
        if (this->save())
            accept();
        else
            MessageBox::critical(this, GetLanguageText(559, m_path));
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(buttons, 7, 0, 1, 4);
}

void frmMesszeiten::startEdited(int slot)
{
    QLineEdit *f = m_from[slot];
    if (f->text().trimmed().isEmpty())
        f->setText(FormatTime(QString::fromLatin1(kSlotDefaults[slot])));
    else
        f->setText(FormatTime(f->text().trimmed()));
    // (slot + 6) % 7 is the previous slot: editing slot 0 changes slot 6's end.
    m_to[(slot + 6) % 7]->setText(OneMinuteBefore(f->text()));
}

bool frmMesszeiten::save()
{
    KeyWrites writes;
    for (int i = 0; i < 7; ++i) {
        // Formatting each field before writing fills blank fields with their defaults, so the
        // stored starts match the ends on screen.
        startEdited(i);
        writes.append({QString::fromLatin1(kSlotKeys[i]), m_from[i]->text()});
    }
    return WriteKeysOnce(m_path, QStringLiteral("Zeiten"), writes);
}
