// Pump mode of the day sheet: the basal and bolus pick lists under the boxes, the bolus panel,
// the automatic weekday profile. The rules are PumpEntries'; this file places and reads controls.
#include "daysheet/DaySheetPage.h"
#include "daysheet/DayTexts.h"
#include "daysheet/PumpEntries.h"
#include "pump/frmPumpe.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{
// Turns the twip measures below into pixels by integer division: 360 twips are 24 pixels and 60
// twips are 4.
constexpr int kTwipsPerPixel = 15;

// Uses the given German text whenever the language lookup returns an empty string.
QString textOr(int id, const char *german)
{
    const QString t = DayLanguageText(id);
    return t.isEmpty() ? QString::fromUtf8(german) : t;
}

// Width: widest entry + 360 twips, at most 2600; height: one row per entry (the font's row
// rather than 195 twips, which would cut the text) up to about ten rows.
void sizeList(QListWidget *list)
{
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = qMax(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
    const int frame = 2 * list->frameWidth();
    // Example: a widest entry of 100 pixels gives 100 + 24 = 124, under the cap of 2600 / 15 * 3 /
    // 2 = 259 pixels in integer arithmetic, so the list is 124 pixels plus both frame edges wide.
    const int width = qMin(widest + 360 / kTwipsPerPixel, 2600 / kTwipsPerPixel * 3 / 2) + frame;
    // Takes the larger of the view's hint for row 0 and the font height, so an empty list still
    // gets a usable row height.
    const int row = qMax(list->sizeHintForRow(0), list->fontMetrics().height());
    // Twelve entries give min(12, 10) = 10 rows plus the frame and 4 pixels; the rest are reached
    // by scrolling.
    const int height = qMin(list->count(), 10) * row + frame + 60 / kTwipsPerPixel;
    // The size is fixed because placeBelow positions the popup by its width() and height().
    list->setFixedSize(width, height);
}
} // namespace

// The lists and the bolus panel are hidden children of the page, placed by hand with placeBelow
// rather than by a layout. This must run before reloadPump, which fills m_lstPumpeBasal without a
// null check.
void DaySheetPage::buildPumpControls()
{
    auto makeList = [this](const char *name) {
        auto *l = new QListWidget(this);
        l->setObjectName(QLatin1String(name));
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        l->hide();
        // WidgetShortcut: Escape fires only while this list itself has the focus.
        auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), l, nullptr, nullptr, Qt::WidgetShortcut);
        connect(esc, &QShortcut::activated, this, [this, l] {
            // One lambda serves both lists, so the sender is found by comparing pointers.
            const bool basal = l == m_lstPumpeBasal;
            // Back in the box, whose focus would show the list again: hide it afterwards.
            if (m_pumpenSpalte >= 1 && m_pumpenSpalte <= kColumns)
                field(basal ? RowBasal : RowBolus, m_pumpenSpalte)->setFocus(Qt::OtherFocusReason);
            hidePumpLists();
        });
        return l;
    };
    m_lstPumpeBasal = makeList("lstPumpeBasal");
    m_lstPumpeBolus = makeList("lstPumpeBolus");
    connect(m_lstPumpeBasal, &QListWidget::itemClicked, this, &DaySheetPage::basalChosen);
    // Clicks cover the mouse and activation covers Enter. Setting the current row from code emits
    // neither, so a preselection is never taken as a choice.
    connect(m_lstPumpeBasal, &QListWidget::itemActivated, this, &DaySheetPage::basalChosen);
    connect(m_lstPumpeBolus, &QListWidget::itemClicked, this, &DaySheetPage::bolusChosen);
    connect(m_lstPumpeBolus, &QListWidget::itemActivated, this, &DaySheetPage::bolusChosen);

    // Auto-filled background so the panel hides the grid rows it covers.
    m_picPumpeBolus = new QFrame(this);
    m_picPumpeBolus->setObjectName(QStringLiteral("picPumpeBolus"));
    m_picPumpeBolus->setFrameShape(QFrame::Box);
    m_picPumpeBolus->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(m_picPumpeBolus);
    m_lblPumpeTitel = new QLabel(textOr(579, "Dualbolus"), m_picPumpeBolus);
    m_lblPumpeTitel->setObjectName(QStringLiteral("lblPumpeTitel"));
    QFont bold = m_lblPumpeTitel->font();
    bold.setBold(true);
    m_lblPumpeTitel->setFont(bold);
    v->addWidget(m_lblPumpeTitel);
    auto *grid = new QGridLayout;
    auto box = [this](const char *name) {
        auto *e = new QLineEdit(m_picPumpeBolus);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignRight);
        // At most five characters, and width for five zeros plus 16 pixels.
        e->setMaxLength(5);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
        // Enter in any of the three boxes saves, just as the Save button does.
        connect(e, &QLineEdit::returnPressed, this, &DaySheetPage::savePumpBolus);
        return e;
    };
    m_lblPumpeNormal = new QLabel(QStringLiteral("Normaler Bolus"), m_picPumpeBolus);
    m_txtPumpeBolusNormal = box("txtPumpeBolusNormal");
    m_txtPumpeVerzoegerterBolus = box("txtPumpeVerzoegerterBolus");
    m_txtPumpeVerzoegerung = box("txtPumpeVerzoegerung");
    grid->addWidget(m_lblPumpeNormal, 0, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("Verzögerter Bolus"), m_picPumpeBolus), 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("Verzögerung"), m_picPumpeBolus), 0, 2);
    grid->addWidget(m_txtPumpeBolusNormal, 1, 0);
    grid->addWidget(m_txtPumpeVerzoegerterBolus, 1, 1);
    grid->addWidget(m_txtPumpeVerzoegerung, 1, 2);
    v->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("Speichern"), m_picPumpeBolus);
    save->setObjectName(QStringLiteral("cmdPumpeSpeichern"));
    save->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), m_picPumpeBolus);
    cancel->setObjectName(QStringLiteral("cmdPumpeAbbrechen"));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &DaySheetPage::savePumpBolus);
    connect(cancel, &QPushButton::clicked, this, &DaySheetPage::cancelPumpBolus);
    // WidgetWithChildrenShortcut: Escape cancels while the focus is on any box or button inside
    // the panel.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), m_picPumpeBolus, nullptr, nullptr,
                              Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &DaySheetPage::cancelPumpBolus);
    m_picPumpeBolus->hide();

    // Filled once here. The row index of this list is read back as PumpEntries::BolusKind in
    // showPumpList and bolusChosen.
    for (const QString &t : PumpEntries::BolusListTexts())
        m_lstPumpeBolus->addItem(t);
    sizeList(m_lstPumpeBolus);

    // The lists are transient: they go when the focus moves on to anything but them or the box
    // that opened them.
    m_pumpFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Nothing is shown, so there is nothing to hide.
        if (!m_lstPumpeBasal->isVisible() && !m_lstPumpeBolus->isVisible())
            return;
        if (now == m_lstPumpeBasal || now == m_lstPumpeBolus)
            return;
        if (m_pumpenSpalte >= 1 &&
            (now == field(RowBasal, m_pumpenSpalte) || now == field(RowBolus, m_pumpenSpalte)))
            return;
        hidePumpLists();
    });
}

void DaySheetPage::reloadPump()
{
    // Replaces the pump file object with one for the data directory and reads it.
    m_pump = PumpFile(Paths::DataDirectory());
    m_pump.read();
    if (m_pump.pumpeAktiv()) {
        // Without pump mode the list keeps its former entries: it is not shown then anyway.
        m_basalList = m_pump.basalList();
        m_lstPumpeBasal->clear();
        for (const BasalListEntry &e : std::as_const(m_basalList))
            m_lstPumpeBasal->addItem(e.text);
        sizeList(m_lstPumpeBasal);
    }
    // Runs after the list refresh, so a sheet reloaded in the new mode already has the new basal
    // list.
    setPumpMode(m_pump.pumpeAktiv());
}

void DaySheetPage::setPumpMode(bool on)
{
    // Only a real mode change on a loaded day reloads the sheet; otherwise just the flag and the
    // captions change.
    if (on != m_pumpMode && m_state.date.isValid()) {
        // The open sheet was read in the old mode: write it back in that mode, then read it
        // again in the new one (the marker of the basal cell is kept either way).
        if (!commitOpenEntries())
            return;
        if (m_state.changed() && !saveDay(true))
            return; // the old mode stays until the day is saved
        // Set before loadCurrent so the day is read in the new mode.
        m_pumpMode = on;
        hidePumpLists();
        cancelPumpBolus();
        loadCurrent();
    }
    // Also reached for the first call before any date is loaded and when the mode does not change.
    m_pumpMode = on;
    applyRowCaptions();
}

void DaySheetPage::placeBelow(QWidget *popup, QWidget *anchor)
{
    // Page coordinates of the anchor's lower left corner; x is clamped so the popup's right edge
    // stays inside the page.
    QPoint p = anchor->mapTo(this, QPoint(0, anchor->height()));
    p.setX(qBound(0, p.x(), qMax(0, width() - popup->width())));
    // Example: on a page 400 pixels high, an anchor ending at 350 and a popup 100 pixels high
    // would reach 450, so the popup moves up to end at the anchor's top.
    if (p.y() + popup->height() > height())
        p.setY(qMax(0, anchor->mapTo(this, QPoint(0, 0)).y() - popup->height()));
    popup->move(p);
    popup->raise();
    popup->show();
}

void DaySheetPage::showPumpList(int row, int column)
{
    // Only one list is shown at a time, and none outside pump mode or for a column outside 1 to
    // kColumns.
    hidePumpLists();
    if (!m_pumpMode || column < 1 || column > kColumns)
        return;
    // Remembered for the choice handlers, the Escape shortcut and the focus watcher.
    m_pumpenSpalte = column;
    QLineEdit *box = field(row, column);
    if (row == RowBasal) {
        m_lstPumpeBasal->setCurrentRow(PumpEntries::BasalPreselection(m_basalList, m_state, column));
        placeBelow(m_lstPumpeBasal, box);
    } else if (row == RowBolus) {
        // Preselecting does not count as a choice: only clicks and Enter choose.
        const auto kind = PumpEntries::BolusPreselection(box->text());
        // A box text with no recognised bolus kind clears the current row with -1.
        m_lstPumpeBolus->setCurrentRow(kind ? int(*kind) : -1);
        placeBelow(m_lstPumpeBolus, box);
    }
}

void DaySheetPage::focusPumpList(int row, int column)
{
    QListWidget *l = row == RowBasal ? m_lstPumpeBasal : m_lstPumpeBolus;
    if (!l->isVisible())
        showPumpList(row, column);
    // Gives a list without a preselection row 0 as its current row, so Enter chooses something
    // once it has the focus.
    if (l->currentRow() < 0 && l->count() > 0)
        l->setCurrentRow(0);
    l->setFocus(Qt::OtherFocusReason);
}

void DaySheetPage::hidePumpLists()
{
    if (m_lstPumpeBasal)
        m_lstPumpeBasal->hide();
    if (m_lstPumpeBolus)
        m_lstPumpeBolus->hide();
}

void DaySheetPage::showBasalRow()
{
    for (int c = 1; c <= kColumns; ++c) {
        QLineEdit *e = field(RowBasal, c);
        // Writes only the fields that differ from the state, so unchanged cells cause no
        // fieldChanged call.
        if (e->text() != m_state.rows[RowBasal][c - 1]) {
            e->setText(m_state.rows[RowBasal][c - 1]); // through fieldChanged: marked as edited
            if (e->text().isEmpty())
                setFieldEdited(e, true);
        }
    }
}

void DaySheetPage::basalChosen(QListWidgetItem *item)
{
    // The row of the list is also the index into m_basalList, from which reloadPump filled it.
    const int index = item ? m_lstPumpeBasal->row(item) : -1;
    const int column = m_pumpenSpalte;
    if (index < 0 || index >= m_basalList.size() || column < 1 || column > kColumns)
        return;
    const BasalListEntry entry = m_basalList[index];
    hidePumpLists();
    int id = entry.id;
    QString entered = entry.entered;
    // A temporary entry opens the pump dialog to work out the total basal rate; syncing pauses
    // while it is open.
    if (entry.tempEntry) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        frmPumpe dlg(Paths::DataDirectory(), this);
        const bool prepared = dlg.NeedTempBasalRate();
        QApplication::restoreOverrideCursor();
        if (!prepared)
            return; // the dialog has said why
        emit syncPauseRequested();
        dlg.exec();
        emit syncResumeRequested();
        if (dlg.Abbruch()) {
            field(RowBasal, column)->setFocus(Qt::OtherFocusReason);
            hidePumpLists();
            return;
        }
        // Rounded half up to one decimal: a total of 12,25 is stored as "12,3".
        entered = NumberText(RoundHalfUp(dlg.GesamtBasalrate(), 1));
        id = dlg.selectedProfileId();
    }
    // ChooseBasal changes only the state; the fields are mirrored from it afterwards, then the
    // change is marked and the sheet buttons are updated.
    PumpEntries::ChooseBasal(m_state, column, id, entered);
    showBasalRow();
    m_state.markChanged();
    refreshSheetButtons();
    field(RowBasal, column)->setFocus(Qt::OtherFocusReason);
    // The focus returning to the box shows the list again, so it is hidden after the focus moves,
    // as in the Escape handler.
    hidePumpLists();
}

void DaySheetPage::bolusChosen(QListWidgetItem *item)
{
    const int index = item ? m_lstPumpeBolus->row(item) : -1;
    const int column = m_pumpenSpalte;
    if (index < 0 || column < 1 || column > kColumns)
        return;
    hidePumpLists();
    // Open boxes are committed before the panel takes the focus; a rejected value keeps the panel
    // closed.
    if (!commitOpenEntries())
        return;
    // Set again from the local copy taken before committing.
    m_pumpenSpalte = column;
    m_bolusKind = index;
    // Only the dual bolus has a normal part, so its box and label are disabled for the delayed
    // kind.
    const bool dual = index == int(PumpEntries::BolusKind::Dual);
    m_lblPumpeTitel->setText(item->text());
    m_lblPumpeNormal->setEnabled(dual);
    m_txtPumpeBolusNormal->setEnabled(dual);
    m_txtPumpeBolusNormal->clear();
    m_txtPumpeVerzoegerterBolus->clear();
    m_txtPumpeVerzoegerung->clear();
    // The panel is resized before placeBelow reads its size.
    m_picPumpeBolus->adjustSize();
    placeBelow(m_picPumpeBolus, field(RowBolus, column));
    (dual ? m_txtPumpeBolusNormal : m_txtPumpeVerzoegerterBolus)->setFocus(Qt::OtherFocusReason);
}

void DaySheetPage::savePumpBolus()
{
    const int column = m_pumpenSpalte;
    if (!m_picPumpeBolus->isVisible() || column < 1 || column > kColumns)
        return;
    // m_bolusKind holds the list row stored in bolusChosen.
    const auto kind = PumpEntries::BolusKind(m_bolusKind);
    const auto cell =
        PumpEntries::BolusCellText(kind, m_txtPumpeBolusNormal->text(), m_txtPumpeVerzoegerterBolus->text());
    if (!cell) {
        // To find the faulty box, the check runs again with "1" as the delayed part. If it still
        // fails, the normal part is at fault: normal "abc" with delayed "2" fails both times, so
        // the normal box is flagged.
        const bool normalBad =
            kind == PumpEntries::BolusKind::Dual && !m_txtPumpeBolusNormal->text().trimmed().isEmpty() &&
            !PumpEntries::BolusCellText(kind, m_txtPumpeBolusNormal->text(), QStringLiteral("1"));
        showEntryError(normalBad ? m_txtPumpeBolusNormal : m_txtPumpeVerzoegerterBolus,
                       DayLanguageText(DayText::PumpBolusInvalid));
        return;
    }
    field(RowBolus, column)->setText(*cell);
    // The remark gets the delayed-bolus note with the current time and the text of the delay box.
    m_remark->setPlainText(PumpEntries::RemarkWithDelayedBolus(m_remark->toPlainText(), NowTimeText(),
                                                               m_txtPumpeVerzoegerung->text()));
    m_txtPumpeBolusNormal->clear();
    m_txtPumpeVerzoegerterBolus->clear();
    m_txtPumpeVerzoegerung->clear();
    m_picPumpeBolus->hide();
    field(RowBolus, column)->setFocus(Qt::OtherFocusReason);
    hidePumpLists();
}

void DaySheetPage::cancelPumpBolus()
{
    if (m_picPumpeBolus)
        m_picPumpeBolus->hide();
}

void DaySheetPage::autoInsertBasalProfile()
{
    if (!m_pumpMode)
        return;
    // The setting is read on the first call only and kept in the optional for the page's lifetime.
    if (!m_autoInsert)
        m_autoInsert = Settings().autoInsertBasalProfile;
    // Whatever the sheet holds unsaved stays: the insertion works only on a freshly loaded day.
    if (m_state.changed())
        return;
    // The last argument is true only for sheet 0 of today when the day already has a profile
    // marker in the data directory.
    const PumpEntries::InsertResult r = PumpEntries::ApplyAutoInsert(
        m_state, m_pump, *m_autoInsert, Clock::today(),
        m_state.sheet == 0 && m_state.date == Clock::today() &&
            PumpEntries::DayHasProfileMarker(m_state.date, Paths::DataDirectory()));
    if (!r.inserted)
        return;
    showBasalRow();
    // An inserted profile is saved at once, with the stamp.
    saveDay(true);
}
