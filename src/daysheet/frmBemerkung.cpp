/*
 * Builds the modal remark dialog: a list of saved remarks, a text field, a keep-in-list check box
 * and buttons for time, delete, apply and cancel. The list stays empty until prepare loads the
 * saved remarks from the settings and puts the day's remark into the field; the caller reads the
 * result through text(). Clicking an entry appends it to the field, and the time button inserts
 * the current time followed by ": ". apply can add the text, or its selected part, to the saved
 * list. Delete, by key or by button, asks first and then rewrites the stored list.
 */
#include "daysheet/frmBemerkung.h"

#include "daysheet/DayTexts.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmBemerkung::frmBemerkung(cIniFile *settings, QWidget *parent) : QDialog(parent), m_recent(settings)
{
    setObjectName(QStringLiteral("frmBemerkung"));
    setWindowTitle(DayLanguageText(DayText::RemarkCaption));
    setModal(true);
    auto *v = new QVBoxLayout(this);
    auto *hint = new QLabel(DayLanguageText(DayText::RemarkHint), this);
    hint->setObjectName(QStringLiteral("lblHinweis"));
    hint->setWordWrap(true);
    v->addWidget(hint);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstBemerkungen"));
    // The filter lets the Delete key in the list reach removeSelected.
    m_list->installEventFilter(this);
    v->addWidget(m_list, 1);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtBemerkungText"));
    // Tab moves the focus on instead of typing a tab into the remark.
    m_text->setTabChangesFocus(true);
    m_text->setFixedHeight(80);
    v->addWidget(m_text);
    m_keep = new QCheckBox(DayLanguageText(DayText::RemarkKeepInList), this);
    m_keep->setObjectName(QStringLiteral("chkInListe"));
    v->addWidget(m_keep);
    auto *h = new QHBoxLayout;
    auto *time = new QPushButton(DayLanguageText(DayText::TimeCaption), this);
    time->setObjectName(QStringLiteral("cmdUhrzeit"));
    auto *del = new QPushButton(DayLanguageText(DayText::DeleteButton), this);
    del->setObjectName(QStringLiteral("cmdLoeschen"));
    auto *ok = new QPushButton(DayLanguageText(DayText::RemarkApply), this);
    ok->setObjectName(QStringLiteral("cmdUebernehmen"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(DayLanguageText(DayText::RemarkCancel), this);
    cancel->setObjectName(QStringLiteral("cmdAbbrechen"));
    for (QPushButton *b : {time, del})
        h->addWidget(b);
    h->addStretch(1);
    h->addWidget(ok);
    h->addWidget(cancel);
    v->addLayout(h);
    resize(460, 380);

    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *it) { pickEntry(m_list->row(it)); });
    connect(time, &QPushButton::clicked, this, &frmBemerkung::insertTime);
    connect(del, &QPushButton::clicked, this, &frmBemerkung::removeSelected);
    connect(ok, &QPushButton::clicked, this, &frmBemerkung::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmBemerkung::prepare(const QString &remark)
{
    m_recent.LoadRecentRemarks();
    refillList();
    m_text->setPlainText(remark);
    // The check box starts unchecked on every use, so keeping a remark must be chosen again each
    // time.
    m_keep->setChecked(false);
    m_text->setFocus();
    m_text->moveCursor(QTextCursor::End);
}

QString frmBemerkung::text() const
{
    return m_text->toPlainText();
}

void frmBemerkung::refillList()
{
    m_list->clear();
    for (const QString &t : m_recent.items())
        m_list->addItem(t);
}

void frmBemerkung::pickEntry(int row)
{
    // A row outside the list is ignored.
    if (row < 0 || row >= m_recent.items().size())
        return;
    const QString entry = m_recent.items().at(row);
    QString t = m_text->toPlainText();
    // Joining rule: an empty field takes the entry as it is, and a field ending in ": " (as
    // insertTime leaves it) gets the entry directly, e.g. "08:15: " + "Sport" gives "08:15:
    // Sport". Any other text gets ", " first, e.g. "Kopfweh, Sport".
    if (t.trimmed().isEmpty())
        t = entry;
    else if (t.endsWith(QLatin1String(": ")))
        t += entry;
    else
        t += QStringLiteral(", ") + entry;
    m_text->setPlainText(t.trimmed());
    m_text->moveCursor(QTextCursor::End);
    m_text->setFocus();
}

void frmBemerkung::insertTime()
{
    QTextCursor c = m_text->textCursor();
    QString insert = NowTimeText() + QStringLiteral(": ");
    // A selection is replaced by the time without a comma, and an empty field gets no comma
    // either. The test looks at the whole text, not at what stands before the cursor.
    if (!c.hasSelection() && !m_text->toPlainText().isEmpty())
        insert.prepend(QStringLiteral(", "));
    c.insertText(insert);
    m_text->setTextCursor(c);
    m_text->setFocus();
}

void frmBemerkung::apply()
{
    if (m_keep->isChecked()) {
        // selectedText marks line breaks as U+2029. Turning them back into "\n" lets the stored
        // text keep its breaks, which encode writes as "||".
        const QString selected =
            m_text->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
        // When part of the text is selected, only that part is saved. Blank text is ignored by
        // AddRecentRemark.
        m_recent.AddRecentRemark(selected.isEmpty() ? m_text->toPlainText() : selected, true);
        refillList();
    }
    // The dialog is accepted whether or not the check box was set.
    accept();
}

void frmBemerkung::removeSelected()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    if (MessageBox::question(this, DayLanguageText(DayText::RemarkRemoveQuestion)) != QMessageBox::Yes)
        return;
    m_recent.removeAt(row);
    // The removal is written at once: all positions are rewritten and the freed last one is
    // blanked.
    m_recent.SaveRecentRemarks();
    refillList();
}

bool frmBemerkung::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeSelected();
        // The key press is consumed so the list does not also handle Delete.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
