/*
 * A laboratory dialog built as a stack of three pages: the result list with date and definition
 * filters, a result form and a definition form. Every file access goes through the LabValues
 * member. The dialog holds the date list (m_dates) and the name-sorted definitions (m_defs) in
 * memory, passes them to LabValues to write and to build the list, and reloads them after
 * definition changes. m_noClick is raised while combo boxes are changed by code, so their handlers
 * do not refresh the list. When a write fails, writeFailed reports the file path and the in-memory
 * lists stay as they were.
 */
#include "pump/frmLaborwerte.h"

#include "languages/LanguageGui.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"
#include "ui/OrvDate.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Item data roles that carry each list line's definition ID and date stamp; editResult and
// deleteResult read them back.
constexpr int kIdRole = Qt::UserRole;
constexpr int kStampRole = Qt::UserRole + 1;

// Indexes into m_stack; they must match the order in which the constructor adds the pages.
enum Frame { FrameList = 0, FrameResult = 1, FrameDefinition = 2 };

// The list is rebuilt with the hourglass, as it may read thousands of results.
class WaitCursor
{
  public:
    // The override lasts for the object's scope and is restored in the destructor, even when the
    // scope is left early.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString noAmpersand(const QString &text)
{
    // Removes mnemonic ampersands from button captions so they read as plain tooltip text.
    return QString(text).remove(QLatin1Char('&'));
}

QString allValues()
{
    // The bracketed first entry of both filter boxes; its data (empty stamp or ID 0) means "no
    // filter".
    return QLatin1Char('[') + GetLanguageText(65) + QLatin1Char(']');
}

template <class W> W *named(W *w, const char *name)
{
    // Sets the object name and returns the same pointer, so creating and naming a widget fit in
    // one statement.
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

frmLaborwerte::frmLaborwerte(const QString &dataDirectory, QWidget *parent)
    : QDialog(parent), m_lab(dataDirectory)
{
    setObjectName(QStringLiteral("frmLaborwerte"));
    auto *top = new QVBoxLayout(this);
    // Pages are added in Frame order: list, result, definition.
    m_stack = new QStackedWidget(this);
    top->addWidget(m_stack);

    // The list of stored results.
    auto *listPage = new QWidget(m_stack);
    auto *lv = new QVBoxLayout(listPage);
    lv->setContentsMargins(0, 0, 0, 0);
    m_lblTitel = named(new QLabel(listPage), "lblLaborwerte");
    QFont big = m_lblTitel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_lblTitel->setFont(big);
    lv->addWidget(m_lblTitel);
    auto *filters = new QGridLayout;
    m_lblDatum = named(new QLabel(listPage), "lblDatum");
    m_cboDatum = named(new QComboBox(listPage), "cboDatum");
    m_lblFilter = named(new QLabel(listPage), "lblLaborwertFilter");
    m_cboLaborwertFilter = named(new QComboBox(listPage), "cboLaborwertFilter");
    m_cmdAktualisieren = named(new QPushButton(listPage), "cmdAktualisieren");
    m_cboDatum->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cboDatum->setMinimumContentsLength(12);
    filters->addWidget(m_lblDatum, 0, 0);
    filters->addWidget(m_cboDatum, 1, 0);
    filters->addWidget(m_lblFilter, 0, 1);
    filters->addWidget(m_cboLaborwertFilter, 1, 1);
    filters->addWidget(m_cmdAktualisieren, 1, 2);
    filters->setColumnStretch(1, 1);
    lv->addLayout(filters);
    m_lblErgebnisse = named(new QLabel(listPage), "lblErgebnisse");
    lv->addWidget(m_lblErgebnisse);
    m_lstLaborergebnisse = named(new QListWidget(listPage), "lstLaborergebnisse");
    // formatLine pads columns by character count, so the list needs a fixed-pitch font for them to
    // line up.
    UseFixedPitchFont(m_lstLaborergebnisse);
    // Wide enough for a full result line of roughly 80 characters next to the filters.
    m_lstLaborergebnisse->setMinimumSize(560, 220);
    lv->addWidget(m_lstLaborergebnisse, 1);
    auto *listButtons = new QHBoxLayout;
    m_cmdErgAdd = named(new QToolButton(listPage), "cmdErgAdd");
    m_cmdErgAdd->setText(QStringLiteral("+"));
    m_cmdErgEdit = named(new QToolButton(listPage), "cmdErgEdit");
    m_cmdErgEdit->setText(QStringLiteral("..."));
    m_cmdErgDel = named(new QToolButton(listPage), "cmdErgDel");
    m_cmdErgDel->setText(QStringLiteral("-"));
    m_cmdSchliessen = named(new QPushButton(listPage), "cmdSchliessen");
    listButtons->addWidget(m_cmdErgAdd);
    listButtons->addWidget(m_cmdErgEdit);
    listButtons->addWidget(m_cmdErgDel);
    listButtons->addStretch(1);
    listButtons->addWidget(m_cmdSchliessen);
    lv->addLayout(listButtons);
    m_stack->addWidget(listPage);

    // A result.
    m_fraNeuerLaborwert = named(new QGroupBox(m_stack), "fraNeuerLaborwert");
    auto *rg = new QGridLayout(m_fraNeuerLaborwert);
    m_lblLaborwert = named(new QLabel(m_fraNeuerLaborwert), "lblLaborwert");
    m_cboLaborwert = named(new QComboBox(m_fraNeuerLaborwert), "cboLaborwert");
    m_cmdLwAdd = named(new QToolButton(m_fraNeuerLaborwert), "cmdLwAdd");
    m_cmdLwAdd->setText(QStringLiteral("+"));
    m_cmdLwEdit = named(new QToolButton(m_fraNeuerLaborwert), "cmdLwEdit");
    m_cmdLwEdit->setText(QStringLiteral("..."));
    m_cmdLwDel = named(new QToolButton(m_fraNeuerLaborwert), "cmdLwDel");
    m_cmdLwDel->setText(QStringLiteral("-"));
    auto *defButtons = new QHBoxLayout;
    defButtons->addWidget(m_cboLaborwert, 1);
    defButtons->addWidget(m_cmdLwAdd);
    defButtons->addWidget(m_cmdLwEdit);
    defButtons->addWidget(m_cmdLwDel);
    rg->addWidget(m_lblLaborwert, 0, 0);
    rg->addLayout(defButtons, 0, 1, 1, 3);
    m_lblDatumErg = named(new QLabel(m_fraNeuerLaborwert), "lblDatumErgebnis");
    m_txtDatum = named(new OrvDate(m_fraNeuerLaborwert), "txtDatum");
    m_txtDatum->setMaximumWidth(140);
    rg->addWidget(m_lblDatumErg, 1, 0);
    rg->addWidget(m_txtDatum, 1, 1);
    m_lblWert = named(new QLabel(m_fraNeuerLaborwert), "lblWert");
    m_txtWert = named(new QLineEdit(m_fraNeuerLaborwert), "txtWert");
    m_lblEinheit = named(new QLabel(m_fraNeuerLaborwert), "lblEinheit");
    m_txtWert->setMaximumWidth(140);
    rg->addWidget(m_lblWert, 2, 0);
    rg->addWidget(m_txtWert, 2, 1);
    rg->addWidget(m_lblEinheit, 2, 2, 1, 2);
    rg->setColumnStretch(3, 1);
    m_lblNormbereich = named(new QLabel(m_fraNeuerLaborwert), "lblNormbereich");
    m_txtNBVon = named(new QLineEdit(m_fraNeuerLaborwert), "txtNBVon");
    m_txtNBBis = named(new QLineEdit(m_fraNeuerLaborwert), "txtNBBis");
    auto *range = new QHBoxLayout;
    range->addWidget(m_txtNBVon);
    range->addWidget(new QLabel(QStringLiteral("-"), m_fraNeuerLaborwert));
    range->addWidget(m_txtNBBis);
    rg->addWidget(m_lblNormbereich, 3, 0);
    m_txtNBVon->setMaximumWidth(80);
    m_txtNBBis->setMaximumWidth(80);
    range->addStretch(1);
    rg->addLayout(range, 3, 1, 1, 3);
    m_lblBemerkung = named(new QLabel(m_fraNeuerLaborwert), "lblBemerkung");
    m_lblBemerkung->setWordWrap(true);
    rg->addWidget(m_lblBemerkung, 4, 0, 1, 4);
    rg->setRowStretch(5, 1);
    m_cmdNLwSpeichern = named(new QPushButton(m_fraNeuerLaborwert), "cmdNLwSpeichern");
    m_cmdNLwAbbrechen = named(new QPushButton(m_fraNeuerLaborwert), "cmdNLwAbbrechen");
    auto *rb = new QHBoxLayout;
    rb->addStretch(1);
    rb->addWidget(m_cmdNLwSpeichern);
    rb->addWidget(m_cmdNLwAbbrechen);
    rg->addLayout(rb, 6, 0, 1, 4);
    m_stack->addWidget(m_fraNeuerLaborwert);

    // A definition.
    m_fraLaborwertdef = named(new QGroupBox(m_stack), "fraLaborwertdef");
    auto *dg = new QGridLayout(m_fraLaborwertdef);
    m_lblLwName = named(new QLabel(m_fraLaborwertdef), "lblLwName");
    m_txtLwName = named(new QLineEdit(m_fraLaborwertdef), "txtLwName");
    m_lblLwNormbereich = named(new QLabel(m_fraLaborwertdef), "lblLwNormbereich");
    m_txtLwNormbereichVon = named(new QLineEdit(m_fraLaborwertdef), "txtLwNormbereichVon");
    m_txtLwNormbereichBis = named(new QLineEdit(m_fraLaborwertdef), "txtLwNormbereichBis");
    m_lblLwEinheit = named(new QLabel(m_fraLaborwertdef), "lblLwEinheit");
    m_txtEinheit = named(new QLineEdit(m_fraLaborwertdef), "txtEinheit");
    m_lblLwBemerkung = named(new QLabel(m_fraLaborwertdef), "lblLwBemerkung");
    m_txtLwBemerkung = named(new QLineEdit(m_fraLaborwertdef), "txtLwBemerkung");
    dg->addWidget(m_lblLwName, 0, 0);
    dg->addWidget(m_txtLwName, 0, 1, 1, 3);
    dg->addWidget(m_lblLwNormbereich, 1, 0);
    dg->addWidget(m_txtLwNormbereichVon, 1, 1);
    dg->addWidget(new QLabel(QStringLiteral("-"), m_fraLaborwertdef), 1, 2);
    dg->addWidget(m_txtLwNormbereichBis, 1, 3);
    dg->addWidget(m_lblLwEinheit, 2, 0);
    dg->addWidget(m_txtEinheit, 2, 1);
    dg->addWidget(m_lblLwBemerkung, 3, 0);
    dg->addWidget(m_txtLwBemerkung, 3, 1, 1, 3);
    dg->setRowStretch(4, 1);
    m_cmdLwSpeichern = named(new QPushButton(m_fraLaborwertdef), "cmdLwSpeichern");
    m_cmdLwAbbrechen = named(new QPushButton(m_fraLaborwertdef), "cmdLwAbbrechen");
    auto *db = new QHBoxLayout;
    db->addStretch(1);
    db->addWidget(m_cmdLwSpeichern);
    db->addWidget(m_cmdLwAbbrechen);
    dg->addLayout(db, 5, 0, 1, 4);
    m_stack->addWidget(m_fraLaborwertdef);

    connect(m_cmdAktualisieren, &QPushButton::clicked, this, &frmLaborwerte::refresh);
    // activated reacts only to user choices, unlike currentIndexChanged, so refilling the box by
    // code does not start a refresh.
    connect(m_cboDatum, &QComboBox::activated, this, &frmLaborwerte::dateChosen);
    connect(m_cboLaborwertFilter, &QComboBox::activated, this, &frmLaborwerte::filterChosen);
    // currentIndexChanged catches every change, including those made by selectDefinition, so the
    // result page's range, unit and remark always follow the chosen definition.
    connect(m_cboLaborwert, &QComboBox::currentIndexChanged, this, &frmLaborwerte::definitionChosen);
    connect(m_lstLaborergebnisse, &QListWidget::itemDoubleClicked, this, &frmLaborwerte::editResult);
    connect(m_cmdErgAdd, &QToolButton::clicked, this, &frmLaborwerte::addResult);
    connect(m_cmdErgEdit, &QToolButton::clicked, this, &frmLaborwerte::editResult);
    connect(m_cmdErgDel, &QToolButton::clicked, this, &frmLaborwerte::deleteResult);
    connect(m_cmdSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cmdNLwSpeichern, &QPushButton::clicked, this, &frmLaborwerte::saveResult);
    connect(m_cmdNLwAbbrechen, &QPushButton::clicked, this, &frmLaborwerte::cancelFrame);
    connect(m_cmdLwAdd, &QToolButton::clicked, this, &frmLaborwerte::addDefinition);
    connect(m_cmdLwEdit, &QToolButton::clicked, this, &frmLaborwerte::editDefinition);
    connect(m_cmdLwDel, &QToolButton::clicked, this, &frmLaborwerte::deleteDefinition);
    connect(m_cmdLwSpeichern, &QPushButton::clicked, this, &frmLaborwerte::saveDefinition);
    connect(m_cmdLwAbbrechen, &QPushButton::clicked, this, &frmLaborwerte::cancelFrame);

    // Order matters here: both lists must be loaded before definitionChosen and refresh read
    // m_defs and m_dates. definitionChosen is called directly because the definition box was
    // filled with its signals blocked.
    m_txtDatum->setDatum(Clock::today());
    applyTexts();
    loadDates();
    loadDefinitions();
    if (m_cboLaborwert->count() > 0)
        m_cboLaborwert->setCurrentIndex(0);
    definitionChosen();
    showFrame(FrameList);
    refresh();
}

void frmLaborwerte::applyTexts()
{
    setWindowTitle(GetLanguageText(200));
    m_lblTitel->setText(GetLanguageText(200));
    m_cmdSchliessen->setText(GetLanguageText(130));
    m_lblErgebnisse->setText(GetLanguageText(202));
    m_fraLaborwertdef->setTitle(GetLanguageText(223));
    m_fraNeuerLaborwert->setTitle(GetLanguageText(203));
    m_lblLwName->setText(GetLanguageText(510));
    m_lblLwNormbereich->setText(GetLanguageText(201));
    m_lblNormbereich->setText(GetLanguageText(201));
    m_lblLwEinheit->setText(GetLanguageText(208));
    m_lblLwBemerkung->setText(GetLanguageText(172));
    m_lblDatum->setText(GetLanguageText(225));
    m_lblDatumErg->setText(GetLanguageText(225));
    m_lblFilter->setText(GetLanguageText(200));
    m_lblLaborwert->setText(GetLanguageText(200));
    m_cmdNLwSpeichern->setText(GetLanguageText(41));
    m_cmdLwSpeichern->setText(GetLanguageText(41));
    m_cmdNLwAbbrechen->setText(GetLanguageText(531));
    m_cmdLwAbbrechen->setText(GetLanguageText(531));
    m_cmdAktualisieren->setText(GetLanguageText(205));
    for (QToolButton *b : {m_cmdErgAdd, m_cmdLwAdd})
        b->setToolTip(noAmpersand(GetLanguageText(127)));
    for (QToolButton *b : {m_cmdErgEdit, m_cmdLwEdit})
        b->setToolTip(noAmpersand(GetLanguageText(128)));
    for (QToolButton *b : {m_cmdErgDel, m_cmdLwDel})
        b->setToolTip(noAmpersand(GetLanguageText(129)));
}

void frmLaborwerte::loadDates()
{
    // Raised while the box is refilled so dateChosen ignores any activation; index 0 is the
    // all-dates entry, which has an empty stamp.
    m_noClick = true;
    m_dates = m_lab.dates();
    m_cboDatum->clear();
    m_cboDatum->addItem(allValues(), QString());
    // m_dates is oldest first, so the box lists dates oldest first after the all entry; saveResult
    // later inserts new dates at position 1.
    for (const QString &s : m_dates)
        m_cboDatum->addItem(LabValues::displayDate(s), s);
    m_cboDatum->setCurrentIndex(0);
    m_noClick = false;
}

void frmLaborwerte::loadDefinitions()
{
    m_noClick = true;
    m_defs = m_lab.sortedDefinitions();
    // Signals are blocked while the box is cleared and refilled, so definitionChosen does not run
    // for each intermediate index; callers run it afterwards.
    m_cboLaborwert->blockSignals(true);
    m_cboLaborwert->clear();
    m_cboLaborwertFilter->clear();
    m_cboLaborwertFilter->addItem(allValues(), 0);
    for (const LabDefinition &d : m_defs) {
        m_cboLaborwert->addItem(d.name, d.id);
        m_cboLaborwertFilter->addItem(d.name, d.id);
    }
    m_cboLaborwertFilter->setCurrentIndex(0);
    m_cboLaborwert->blockSignals(false);
    m_noClick = false;
}

void frmLaborwerte::reload()
{
    // The chosen ID is saved before the boxes are refilled, then chosen again if it is still
    // listed; otherwise the first entry remains.
    const int keep = chosenDefinition();
    applyTexts();
    loadDates();
    loadDefinitions();
    if (m_cboLaborwert->count() > 0)
        m_cboLaborwert->setCurrentIndex(0);
    selectDefinition(keep);
    // Called directly because refilling leaves index 0 current while signals are blocked, and
    // setting it to 0 again emits nothing.
    definitionChosen();
}

int frmLaborwerte::chosenDefinition() const
{
    // 0 when the box is empty, which callers treat as "no definition chosen".
    return m_cboLaborwert->currentIndex() >= 0 ? m_cboLaborwert->currentData().toInt() : 0;
}

void frmLaborwerte::selectDefinition(int id)
{
    const int i = m_cboLaborwert->findData(id);
    // An unknown ID leaves the current choice unchanged.
    if (i >= 0)
        m_cboLaborwert->setCurrentIndex(i);
}

void frmLaborwerte::definitionChosen()
{
    LabDefinition d;
    // An unknown ID leaves d empty, which clears the range fields and unit; a blank remark shows
    // as "./.".
    for (const LabDefinition &e : m_defs)
        if (e.id == chosenDefinition())
            d = e;
    m_txtNBVon->setText(d.low);
    m_txtNBBis->setText(d.high);
    m_lblEinheit->setText(d.unit);
    m_lblBemerkung->setText(GetLanguageText(48) + QStringLiteral(": ") +
                            (d.remark.trimmed().isEmpty() ? QStringLiteral("./.") : d.remark));
}

void frmLaborwerte::filterChosen()
{
    if (m_noClick)
        return;
    const int id = m_cboLaborwertFilter->currentData().toInt();
    // Choosing a definition in the filter also makes it the result page's definition; the all
    // entry (ID 0) leaves that choice as it is.
    if (id != 0)
        selectDefinition(id);
    refresh();
}

void frmLaborwerte::dateChosen()
{
    if (!m_noClick)
        refresh();
}

void frmLaborwerte::refresh()
{
    // Index 0 of either box is the all entry, so only later indexes filter.
    const int onlyId =
        m_cboLaborwertFilter->currentIndex() > 0 ? m_cboLaborwertFilter->currentData().toInt() : 0;
    const QString onlyStamp =
        m_cboDatum->currentIndex() > 0 ? m_cboDatum->currentData().toString() : QString();
    QVector<LabLine> lines;
    {
        WaitCursor wait;
        m_lstLaborergebnisse->clear();
        lines = m_lab.resultList(m_defs, m_dates, onlyId, onlyStamp);
        for (const LabLine &l : lines) {
            auto *item = new QListWidgetItem(l.text, m_lstLaborergebnisse);
            item->setData(kIdRole, l.id);
            item->setData(kStampRole, l.stamp);
        }
    }
    // When the list is empty, a message is shown. If only a date filter was active, no listed
    // definition has a result on that date, so the date is removed from the file's list and from
    // the box.
    if (!lines.isEmpty())
        return;
    MessageBox::information(this, GetLanguageText(97));
    // A date that no longer carries any result leaves the date list.
    if (!onlyStamp.isEmpty() && onlyId == 0) {
        if (!m_lab.removeDate(m_dates, onlyStamp)) {
            writeFailed();
            return;
        }
        // Guards the box change so dateChosen does not refresh again while the entry is removed.
        m_noClick = true;
        m_cboDatum->removeItem(m_cboDatum->currentIndex());
        m_cboDatum->setCurrentIndex(0);
        m_noClick = false;
    }
}

void frmLaborwerte::addResult()
{
    // The range fields are cleared and then refilled by definitionChosen, so a new result starts
    // from the definition's normal range; the date field keeps its last value.
    m_txtWert->clear();
    m_txtNBVon->clear();
    m_txtNBBis->clear();
    definitionChosen();
    m_fraNeuerLaborwert->setTitle(GetLanguageText(203));
    showFrame(FrameResult);
    m_txtWert->setFocus();
}

void frmLaborwerte::editResult()
{
    QListWidgetItem *item = m_lstLaborergebnisse->currentItem();
    // currentItem can remain set after the selection is cleared, so the item must also be
    // selected.
    if (!item || !item->isSelected()) {
        MessageBox::information(this, GetLanguageText(206));
        return;
    }
    const int id = item->data(kIdRole).toInt();
    const QString stamp = item->data(kStampRole).toString();
    // Selecting the definition runs definitionChosen, which fills the range fields with the
    // definition's bounds. They are then overwritten with the result's own bounds, so this order
    // must stay.
    selectDefinition(id);
    const LabResult r = m_lab.result(id, stamp);
    // A deleted result opens with an empty value.
    m_txtWert->setText(r.deleted() ? QString() : r.value);
    m_txtNBVon->setText(r.low);
    m_txtNBBis->setText(r.high);
    m_txtDatum->setDatum(QDate::fromString(stamp, QStringLiteral("yyyy.MM.dd")));
    m_fraNeuerLaborwert->setTitle(GetLanguageText(227));
    showFrame(FrameResult);
    m_txtWert->setFocus();
}

void frmLaborwerte::deleteResult()
{
    QListWidgetItem *item = m_lstLaborergebnisse->currentItem();
    if (!item || !item->isSelected()) {
        MessageBox::information(this, GetLanguageText(206));
        return;
    }
    if (MessageBox::ask(this, QMessageBox::Warning, GetLanguageText(207),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    if (!m_lab.deleteResult(item->data(kIdRole).toInt(), item->data(kStampRole).toString())) {
        writeFailed();
        return;
    }
    // Only the list item goes; m_dates and the date box keep the date until a date-only filter
    // finds nothing and refresh drops it.
    delete item;
}

bool frmLaborwerte::saveResult()
{
    const int id = chosenDefinition();
    // Without a chosen definition there is no section to write the result into.
    if (id <= 0) {
        MessageBox::information(this, GetLanguageText(206));
        return false;
    }
    const QDate d = m_txtDatum->datum();
    if (!d.isValid()) {
        MessageBox::information(this, GetLanguageText(224));
        return false;
    }
    const QString stamp = FormatTimeStamp(d);
    // Decided before saveResult, which adds the stamp to m_dates once the write succeeds.
    const bool isNew = !m_dates.contains(stamp);
    if (!m_lab.saveResult(m_dates, id, stamp, m_txtWert->text(), m_txtNBVon->text(), m_txtNBBis->text())) {
        writeFailed();
        return false;
    }
    if (isNew) {
        m_noClick = true;
        // Goes in at position 1, right after the all entry, matching the prepend in
        // LabValues::saveResult.
        m_cboDatum->insertItem(1, LabValues::displayDate(stamp), stamp);
        m_noClick = false;
    }
    // The list is not rebuilt here; the new or changed result appears after the next refresh.
    showFrame(FrameList);
    return true;
}

void frmLaborwerte::addDefinition()
{
    // -1 marks a new definition for saveDefinition; otherwise the field holds the ID being edited.
    m_definitionId = -1;
    for (QLineEdit *e :
         {m_txtLwName, m_txtLwNormbereichVon, m_txtLwNormbereichBis, m_txtEinheit, m_txtLwBemerkung})
        e->clear();
    // Remembered so that saving and cancelling return to the page the definition form was opened
    // from.
    m_frameBeforeDefinition = m_stack->currentIndex();
    showFrame(FrameDefinition);
    m_txtLwName->setFocus();
}

void frmLaborwerte::editDefinition()
{
    const int id = chosenDefinition();
    if (id <= 0) {
        MessageBox::information(this, GetLanguageText(206));
        return;
    }
    // The fields come from the file, not from m_defs.
    const LabDefinition d = m_lab.definition(id);
    m_definitionId = id;
    m_txtLwName->setText(d.name);
    m_txtLwNormbereichVon->setText(d.low);
    m_txtLwNormbereichBis->setText(d.high);
    m_txtEinheit->setText(d.unit);
    m_txtLwBemerkung->setText(d.remark);
    m_frameBeforeDefinition = m_stack->currentIndex();
    showFrame(FrameDefinition);
    m_txtLwName->setFocus();
}

bool frmLaborwerte::saveDefinition()
{
    LabDefinition d{m_definitionId,
                    m_txtLwName->text(),
                    m_txtLwNormbereichVon->text(),
                    m_txtLwNormbereichBis->text(),
                    m_txtEinheit->text(),
                    m_txtLwBemerkung->text()};
    bool ok = false;
    {
        WaitCursor wait;
        // -1 calls define, which picks the new ID; define returns 0 on failure, hence the check on
        // d.id.
        if (m_definitionId == -1) {
            d.id = m_lab.define(d);
            ok = d.id != 0;
        } else {
            ok = m_lab.updateDefinition(d);
        }
    }
    if (!ok) {
        writeFailed();
        return false;
    }
    // reload refills the boxes from the file and restores the previous choice; then the saved
    // definition is chosen, which for a new one means the ID that define returned.
    reload();
    selectDefinition(d.id);
    showFrame(m_frameBeforeDefinition);
    return true;
}

void frmLaborwerte::deleteDefinition()
{
    const int id = chosenDefinition();
    if (id <= 0) {
        MessageBox::information(this, GetLanguageText(206));
        return;
    }
    if (MessageBox::ask(this, QMessageBox::Warning, GetLanguageText(207),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The order passed is the box's name order, so the file's ID list is rewritten sorted by name.
    // Only ID and name are filled, and removeDefinition reads only the IDs.
    QVector<LabDefinition> order;
    for (int i = 0; i < m_cboLaborwert->count(); ++i)
        order.append(
            LabDefinition{m_cboLaborwert->itemData(i).toInt(), m_cboLaborwert->itemText(i), {}, {}, {}, {}});
    if (!m_lab.removeDefinition(id, order)) {
        writeFailed();
        return;
    }
    // The removed ID is no longer listed, so reload leaves the first definition chosen.
    reload();
}

void frmLaborwerte::cancelFrame()
{
    // The definition form returns to the page it was opened from; the result form returns to the
    // list.
    if (frameShown() == FrameDefinition)
        showFrame(m_frameBeforeDefinition);
    else
        showFrame(FrameList);
}

int frmLaborwerte::frameShown() const
{
    return m_stack->currentIndex();
}

void frmLaborwerte::showFrame(int frame)
{
    m_stack->setCurrentIndex(frame);
    // Enter saves the frame in front; on the list it refreshes.
    m_cmdNLwSpeichern->setDefault(frame == FrameResult);
    m_cmdLwSpeichern->setDefault(frame == FrameDefinition);
    // Only one of the three buttons is the default at a time, so Enter never reaches a hidden
    // page.
    m_cmdAktualisieren->setDefault(frame == FrameList);
}

void frmLaborwerte::reject()
{
    // Escape backs out of a form page first and closes the dialog only from the list.
    if (frameShown() != FrameList)
        cancelFrame();
    else
        QDialog::reject();
}

void frmLaborwerte::writeFailed()
{
    // The message text receives the file path, so the user sees which file could not be written.
    MessageBox::critical(this, GetLanguageText(559, m_lab.path()));
}
