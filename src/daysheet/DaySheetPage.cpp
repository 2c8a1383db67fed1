/*
 * A Qt page showing one sheet of a day: eight columns of time headers, a glucose chart, entry
 * rows, blood pressure and a remark, all bound to the DaySheetState m_state. LoadDay fills m_state
 * and refreshControls copies it into the widgets while m_binding suppresses change tracking. Each
 * accepted edit writes back into m_state.rows and sets the change flag, which decides whether
 * leaving a sheet or day saves. Glucose, time and blood pressure are edited in floating boxes
 * opened over their cell. commitOpenEntries commits any open box, and navigation, saving and
 * column operations call it first and stop when a commit is refused.
 */
#include "daysheet/DaySheetPage.h"

#include "daysheet/ColumnOperations.h"
#include "daysheet/DaySheetActions.h"
#include "daysheet/DayTexts.h"
#include "daysheet/GlucoseChartWidget.h"
#include "daysheet/frmBemerkung.h"
#include "store/Clock.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"
#include "ui/Shell.h"
#include "ui/frmKalender.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

using namespace DaySheet;

namespace
{
constexpr int kCaptionWidth = 118;
constexpr int kCellWidth = GlucoseChartWidget::kCellWidth;
constexpr int kRemarkHeight = 64;
// Rows and columns of the sheet's grid.
constexpr int kGridHeaders = 0, kGridChart = 1, kGridFirstField = 2, kGridPressure = 6, kGridGap = 7,
              kGridRemark = 8;
constexpr int kGridCaption = 0;
// Grid rows of the four plain entry rows, in m_fields order.
constexpr int kFieldRows[4] = {RowAcetone, RowBE, RowBolus, RowBasal};
// Object names of the four entry rows, in the same order as kFieldRows.
const char *const kFieldNames[4] = {"txtAceton", "txtBE", "txtBolus", "txtBasis"};

// Maps a data row to its index in m_fields. Example: RowBE gives 1. Rows without a line edit
// (times, glucose, pressure) give -1.
int fieldIndexOfRow(int gridRow)
{
    for (int i = 0; i < 4; ++i)
        if (kFieldRows[i] == gridRow)
            return i;
    return -1;
}

// Hourglass while a navigation runs.
struct WaitCursor {
    // The cursor is restored by the destructor on every return path, including the early returns
    // after a failed save.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Forwards left-button presses and double-clicks to optional callbacks. Qt delivers a press before
// every double-click, so onClick runs first.
class ClickLabel : public QLabel
{
  public:
    using QLabel::QLabel;
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;

  protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && onClick)
            onClick();
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && onDoubleClick)
            onDoubleClick();
    }
};

// The unit and the six band thresholds beside the chart, each threshold at the border of the
// two bands it divides.
class ThresholdScale : public QWidget
{
  public:
    using QWidget::QWidget;
    QLabel *unit = nullptr;
    std::array<QLabel *, 6> thresholds{};

    QSize minimumSizeHint() const override
    {
        // Seven band rows plus one pixel, the same value the chart's grid row uses as its stretch,
        // so the scale and the chart grow together.
        return QSize(kCaptionWidth, GlucoseChartWidget::kCellHeight * 7 + 1);
    }
    QSize sizeHint() const override { return minimumSizeHint(); }

  protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        if (unit)
            unit->setGeometry(0, 0, width() - 46, 18);
        // Threshold i is centred on the top border of band i + 1: the label is 16 px high and
        // placed 8 px above that line.
        for (int i = 0; i < 6; ++i)
            if (thresholds[i])
                thresholds[i]->setGeometry(width() - 50, GlucoseChartWidget::bandTop(i + 1, height()) - 8, 44,
                                           16);
    }
};

QPushButton *navButton(QWidget *parent, const char *name, const QString &text, int tip)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(DayLanguageText(tip));
    b->setAutoDefault(false);
    // Symbol buttons may shrink to a small square; a worded one keeps the width its text
    // needs, in whatever language.
    if (text.size() <= 4)
        b->setMinimumWidth(34);
    return b;
}
} // namespace

DaySheetPage::DaySheetPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DaySheetPage"));
    // A new page starts on today, sheet 0.
    m_state.date = Clock::today();
    m_bolusTimer = new QTimer(this);
    m_bolusTimer->setObjectName(QStringLiteral("tmrInsulinvorschlag"));
    // Single-shot: suggestBolus starts it with the configured seconds, and its timeout hides the
    // frame.
    m_bolusTimer->setSingleShot(true);
    connect(m_bolusTimer, &QTimer::timeout, this, &DaySheetPage::hideBolusSuggestion);
    buildUi();
    buildPumpControls();
    // Provisional bands so that GlucoseBandOf has ranges before setProfile supplies the profile's.
    // The threshold labels stay empty until then.
    m_bands = SetGlucoseBands(QStringLiteral("60"), QStringLiteral("150"), QStringLiteral("mg/dl"));
}

DaySheetPage::~DaySheetPage()
{
    // The m_pumpFocusWatch connection is broken before the page's members are destroyed.
    disconnect(m_pumpFocusWatch);
}

void DaySheetPage::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    outer->setSpacing(4);

    // Caption and navigation
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    auto *prevWeek = navButton(this, "cmdVorherigeWoche", QStringLiteral("«"), DayText::PrevWeek);
    auto *prevDay = navButton(this, "cmdVorherigerTag", QStringLiteral("‹"), DayText::PrevDay);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblDatumUebersicht"));
    QFont cf = m_caption->font();
    cf.setPointSizeF(cf.pointSizeF() * 1.35);
    cf.setBold(true);
    m_caption->setFont(cf);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setMinimumWidth(260);
    auto *nextDay = navButton(this, "cmdNaechsterTag", QStringLiteral("›"), DayText::NextDay);
    auto *nextWeek = navButton(this, "cmdNaechsteWoche", QStringLiteral("»"), DayText::NextWeek);
    auto *calendar = navButton(this, "cmdKalender", QStringLiteral("…"), DayText::Calendar);
    auto *saveBtn = navButton(this, "cmdSpeichern", DayLanguageText(DayText::Save), DayText::Save);
    m_cmdPrevSheet = navButton(this, "cmdVorherigeTabelle", QStringLiteral("◂ 1"), DayText::PrevSheet);
    m_cmdNextSheet = navButton(this, "cmdNaechsteTabelle", QStringLiteral("▸"), DayText::NextSheet);
    m_cmdCompress = navButton(this, "cmdZusammenschieben", QStringLiteral("⇤"), DayText::Compress);
    // A small symbol button, like the sheet buttons: the row has no room for a worded one.
    m_cmdMeter = navButton(this, "cmdBGImport", QStringLiteral("⇩"), DayText::MeterImport);
    m_cmdNutrition = navButton(this, "cmdBE", DayLanguageText(DayText::Nutrition), DayText::Nutrition);
    m_cmdMeter->setToolTip(ProvidedText(772, QStringLiteral("Daten von Blutzucker-Meßgerät importieren")));
    // Hidden until the owner calls setMeterImportVisible.
    m_cmdMeter->hide();
    // Checked once at construction, so a database added later shows the button only on a new page.
    m_cmdNutrition->setVisible(NutritionDatabaseExists(Paths::ProgramFolder()));
    top->addWidget(prevWeek);
    top->addWidget(prevDay);
    top->addWidget(m_caption);
    top->addWidget(nextDay);
    top->addWidget(nextWeek);
    top->addWidget(calendar);
    top->addSpacing(12);
    top->addWidget(saveBtn);
    top->addStretch(1);
    // The sheet buttons stand with the other navigation, so the sheet below can take the
    // whole width of the page.
    top->addWidget(m_cmdPrevSheet);
    top->addWidget(m_cmdNextSheet);
    top->addWidget(m_cmdCompress);
    top->addWidget(m_cmdMeter);
    top->addWidget(m_cmdNutrition);
    outer->addLayout(top);
    connect(prevWeek, &QPushButton::clicked, this, &DaySheetPage::previousWeek);
    connect(prevDay, &QPushButton::clicked, this, &DaySheetPage::previousDay);
    connect(nextDay, &QPushButton::clicked, this, &DaySheetPage::nextDay);
    connect(nextWeek, &QPushButton::clicked, this, &DaySheetPage::nextWeek);
    connect(calendar, &QPushButton::clicked, this, &DaySheetPage::chooseDate);
    // The lambda discards save()'s result. A failure has already been reported by saveDay.
    connect(saveBtn, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cmdPrevSheet, &QPushButton::clicked, this, &DaySheetPage::previousSheet);
    connect(m_cmdNextSheet, &QPushButton::clicked, this, &DaySheetPage::nextSheet);
    connect(m_cmdCompress, &QPushButton::clicked, this, &DaySheetPage::compressSheet);
    connect(m_cmdMeter, &QPushButton::clicked, this, &DaySheetPage::meterImportRequested);
    connect(m_cmdNutrition, &QPushButton::clicked, this, &DaySheetPage::startNutrition);

    // The sheet: captions on the left, eight equal columns that share the page's width. The chart and the
    // remark share the page's height in the proportion of their smallest sizes; the entry rows keep their
    // natural height.
    auto *sheet = new QGridLayout;
    sheet->setHorizontalSpacing(0);
    sheet->setVerticalSpacing(4);
    sheet->setColumnMinimumWidth(kGridCaption, kCaptionWidth);
    for (int c = 1; c <= kColumns; ++c) {
        sheet->setColumnMinimumWidth(c, kCellWidth);
        sheet->setColumnStretch(c, 1);
    }
    // Extra height is split between the chart row and the remark row in the ratio of their minimum
    // heights.
    sheet->setRowStretch(kGridChart, GlucoseChartWidget::kCellHeight * 7 + 1);
    sheet->setRowStretch(kGridRemark, kRemarkHeight);
    outer->addLayout(sheet, 1);
    auto addCaption = [this, sheet](int gridRow) {
        auto *c = new QLabel(this);
        c->setMinimumWidth(kCaptionWidth);
        sheet->addWidget(c, gridRow, kGridCaption);
        return c;
    };
    // A cell of an entry row: the control keeps 2 pixels to either column border.
    auto addCell = [sheet](QWidget *w, int gridRow, int column) {
        auto *box = new QHBoxLayout;
        box->setContentsMargins(2, 0, 2, 0);
        box->addWidget(w);
        sheet->addLayout(box, gridRow, column);
    };

    // Time headers, with the sheet buttons on the right
    for (int c = 1; c <= kColumns; ++c) {
        auto *h = new ClickLabel(this);
        h->setObjectName(QStringLiteral("lblH%1").arg(c));
        h->setMinimumWidth(kCellWidth);
        h->setFixedHeight(24);
        h->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        h->setAlignment(Qt::AlignCenter);
        h->setFrameShape(QFrame::StyledPanel);
        h->setCursor(Qt::PointingHandCursor);
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        // One click opens the time box. A double-click, which follows a press, then sets the
        // header to the current time.
        h->onClick = [this, c] { openTimeEntry(c); };
        h->onDoubleClick = [this, c] { setHeaderToNow(c); };
        m_headers[c - 1] = h;
        sheet->addWidget(h, kGridHeaders, c);
    }

    // Glucose chart with its thresholds
    auto *scale = new ThresholdScale(this);
    m_unitLabel = new QLabel(scale);
    m_unitLabel->setObjectName(QStringLiteral("lblHeaderEinheit"));
    scale->unit = m_unitLabel;
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(scale);
        l->setObjectName(QStringLiteral("lblGrenzwert%1").arg(i + 1));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_thresholds[i] = l;
        scale->thresholds[i] = l;
    }
    m_chart = new GlucoseChartWidget(this);
    sheet->addWidget(scale, kGridChart, kGridCaption);
    sheet->addWidget(m_chart, kGridChart, 1, 1, kColumns);
    // The clicked band is passed on so that the box opens over the band the user pointed at.
    connect(m_chart, &GlucoseChartWidget::cellClicked, this,
            [this](int col, int band) { openGlucoseEntry(col, band, false); });
    // Keeps the glucose box and the overlays on their cells when the chart's cell geometry
    // changes.
    connect(m_chart, &GlucoseChartWidget::cellsMoved, this, [this] {
        placeGlucoseBox();
        positionOverlays();
    });

    m_glucoseBox = new QLineEdit(m_chart);
    m_glucoseBox->setObjectName(QStringLiteral("txtEingabe"));
    m_glucoseBox->setFrame(false);
    m_glucoseBox->setAlignment(Qt::AlignCenter);
    m_glucoseBox->setMaxLength(12);
    m_glucoseBox->hide();
    m_glucoseBox->installEventFilter(this);
    // Only user typing clears m_prefilled, not setText, so commitGlucoseEntry can tell an
    // untouched suggestion from an edited one.
    connect(m_glucoseBox, &QLineEdit::textEdited, this, [this] { m_prefilled = false; });
    connect(m_glucoseBox, &QLineEdit::returnPressed, this, [this] { commitGlucoseEntry(); });

    // Plain entry rows
    for (int i = 0; i < 4; ++i) {
        const int gridRow = kGridFirstField + i;
        m_rowCaptions[i] = addCaption(gridRow);
        for (int c = 1; c <= kColumns; ++c) {
            auto *e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(kFieldNames[i])).arg(c));
            e->setMinimumWidth(kCellWidth - 4);
            e->setAlignment(Qt::AlignCenter);
            // Acetone cells allow 20 characters, the other rows 16.
            e->setMaxLength(i == 0 ? 20 : 16);
            e->installEventFilter(this);
            const int row = kFieldRows[i];
            // textChanged also fires for setText, so fieldChanged relies on m_binding to ignore
            // texts that come from the state.
            connect(e, &QLineEdit::textChanged, this,
                    [this, row, c](const QString &t) { fieldChanged(row, c, t); });
            // Return only moves the cursor to the end: plain fields have no commit step, because
            // each change is already in m_state.
            connect(e, &QLineEdit::returnPressed, this, [e] { e->setCursorPosition(int(e->text().size())); });
            m_fields[i][c - 1] = e;
            addCell(e, gridRow, c);
        }
    }
    // The caption and the eight acetone fields are collected so that arrangeRows can show or hide
    // the row as one.
    m_acetoneRow << m_rowCaptions[0];
    for (QLineEdit *e : m_fields[0])
        m_acetoneRow << e;

    // Blood pressure, centred over the basal fields
    m_rowCaptions[4] = addCaption(kGridPressure);
    m_pressureRow << m_rowCaptions[4];
    for (int c = 1; c <= kColumns; ++c) {
        auto *l = new ClickLabel(this);
        l->setObjectName(QStringLiteral("lblBlutdruck%1").arg(c));
        l->setMinimumWidth(kCellWidth - 4);
        l->setFixedHeight(22);
        l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setCursor(Qt::IBeamCursor);
        l->setAutoFillBackground(true);
        l->setBackgroundRole(QPalette::Base);
        l->onClick = [this, c] { openPressureEntry(c); };
        m_pressure[c - 1] = l;
        m_pressureRow << l;
        addCell(l, kGridPressure, c);
    }

    m_pressureBox = new QLineEdit(this);
    m_pressureBox->setObjectName(QStringLiteral("txtBlutdruckEingabe"));
    m_pressureBox->setAlignment(Qt::AlignCenter);
    m_pressureBox->setMaxLength(12);
    m_pressureBox->hide();
    m_pressureBox->installEventFilter(this);
    connect(m_pressureBox, &QLineEdit::returnPressed, this, [this] { commitPressureEntry(); });

    // Remark, 32 px (480 twips) below the last row
    sheet->addItem(new QSpacerItem(0, 14, QSizePolicy::Minimum, QSizePolicy::Fixed), kGridGap, kGridCaption);
    auto *remarkCaption = new QLabel(this);
    remarkCaption->setMinimumWidth(kCaptionWidth);
    m_rowCaptions[5] = remarkCaption;
    remarkCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("txtBemerkung"));
    m_remark->setMinimumSize(kCellWidth * kColumns, kRemarkHeight);
    m_remark->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_remark->setTabChangesFocus(true);
    m_remark->installEventFilter(this);
    auto *remarks = navButton(this, "cmdBemerkungen", QStringLiteral("…"), DayText::SavedRemarks);
    sheet->addWidget(m_remark, kGridRemark, 1, 1, kColumns);
    // The saved remark texts under the caption of the remark.
    auto *remarkCaptionBox = new QVBoxLayout;
    remarkCaptionBox->setContentsMargins(0, 0, 8, 0);
    remarkCaptionBox->addWidget(remarkCaption);
    remarkCaptionBox->addWidget(remarks, 0, Qt::AlignLeft);
    remarkCaptionBox->addStretch(1);
    sheet->addLayout(remarkCaptionBox, kGridRemark, kGridCaption);
    connect(m_remark, &QPlainTextEdit::textChanged, this, [this] {
        // Programmatic texts, including the shortened one set below, return here without touching
        // m_state.
        if (m_binding)
            return;
        const QString text = m_remark->toPlainText();
        const QString fitted = FitRemark(text);
        // FitRemark returns the part that fits on one sheet. A shorter result replaces the text
        // and the user is told both lengths.
        if (fitted.size() != text.size()) {
            // Beyond what one sheet can store: say so rather than lose the tail at the next load.
            m_binding = true;
            m_remark->setPlainText(fitted);
            m_remark->moveCursor(QTextCursor::End);
            m_binding = false;
            MessageBox::information(this,
                                    DayLanguageText(DayText::RemarkTooLong, QString::number(kMaxStoredRemark),
                                                    QString::number(fitted.size())));
        }
        m_state.remark = fitted;
        m_state.markChanged();
        setFieldEdited(m_remark, true);
    });
    connect(remarks, &QPushButton::clicked, this, &DaySheetPage::openRemarkDialog);

    // Time entry box and its frame of buttons
    m_timeBox = new QLineEdit(this);
    m_timeBox->setObjectName(QStringLiteral("txtUhrzeitEingabe"));
    m_timeBox->setAlignment(Qt::AlignCenter);
    m_timeBox->setMaxLength(8);
    m_timeBox->hide();
    m_timeBox->installEventFilter(this);
    connect(m_timeBox, &QLineEdit::returnPressed, this, [this] { commitTimeEntry(); });
    m_timeFrame = new QFrame(this);
    m_timeFrame->setObjectName(QStringLiteral("fraUhrzeiteingabe"));
    m_timeFrame->setFrameShape(QFrame::StyledPanel);
    m_timeFrame->setAutoFillBackground(true);
    auto *tf = new QHBoxLayout(m_timeFrame);
    tf->setContentsMargins(4, 4, 4, 4);
    tf->setSpacing(3);
    // Button table for the time frame. A null slot stands for commitTimeEntry, which returns bool
    // and so cannot be stored as a void member pointer; it is connected through a lambda instead.
    struct {
        const char *name;
        const char *symbol;
        int tip;
        void (DaySheetPage::*slot)();
    } timeButtons[] = {
        {"cmdUhrzeitJetzt", "", DayText::TimeNow, &DaySheetPage::timeEntryNow},
        {"cmdUhrzeitSpeichern", "✓", DayText::TimeSave, nullptr},
        {"cmdUhrzeitAbbrechen", "✗", DayText::TimeCancel, &DaySheetPage::cancelTimeEntry},
        {"cmdSpalteLoeschen", "−", DayText::ColumnDelete, &DaySheetPage::deleteColumn},
        {"cmdSpalteEinfuegen", "+", DayText::ColumnInsert, &DaySheetPage::insertColumn},
        {"cmdSpaltenSortieren", "⇅", DayText::ColumnSort, &DaySheetPage::sortColumns},
    };
    for (const auto &b : timeButtons) {
        auto *btn = navButton(m_timeFrame, b.name, QString::fromUtf8(b.symbol), b.tip);
        btn->setFocusPolicy(Qt::NoFocus); // the time box keeps the focus
        tf->addWidget(btn);
        if (b.slot)
            connect(btn, &QPushButton::clicked, this, b.slot);
        else
            connect(btn, &QPushButton::clicked, this, [this] { commitTimeEntry(); });
    }
    m_timeFrame->adjustSize();
    m_timeFrame->hide();

    // Bolus suggestion
    m_bolusFrame = new QFrame(this);
    m_bolusFrame->setObjectName(QStringLiteral("fraInsulinvorschlag"));
    m_bolusFrame->setFrameShape(QFrame::Box);
    m_bolusFrame->setAutoFillBackground(true);
    // The selector names the frame, so the background and border do not cascade onto its labels.
    m_bolusFrame->setStyleSheet(
        QStringLiteral("#fraInsulinvorschlag { background: #fffbe6; border: 1px solid #b08a00; }"));
    auto *bf = new QVBoxLayout(m_bolusFrame);
    bf->setContentsMargins(8, 4, 8, 6);
    bf->setSpacing(2);
    auto *bt = new QHBoxLayout;
    m_bolusCaption = new QLabel(m_bolusFrame);
    m_bolusCaption->setObjectName(QStringLiteral("lblIVCaption"));
    QFont bcf = m_bolusCaption->font();
    bcf.setBold(true);
    m_bolusCaption->setFont(bcf);
    auto *close = new QToolButton(m_bolusFrame);
    close->setObjectName(QStringLiteral("cmdIVSchliessen"));
    close->setText(QStringLiteral("x"));
    close->setAutoRaise(true);
    bt->addWidget(m_bolusCaption, 1);
    bt->addWidget(close);
    bf->addLayout(bt);
    m_bolusTarget = new QLabel(m_bolusFrame);
    m_bolusTarget->setObjectName(QStringLiteral("lblZielwert"));
    m_bolusFactor = new QLabel(m_bolusFrame);
    m_bolusFactor->setObjectName(QStringLiteral("lblIVBeFaktor"));
    m_bolusMeal = new QLabel(m_bolusFrame);
    m_bolusMeal->setObjectName(QStringLiteral("lblIVEssen"));
    m_bolusTotal = new QLabel(m_bolusFrame);
    m_bolusTotal->setObjectName(QStringLiteral("lblIVGesamt"));
    m_bolusTotal->setFont(bcf);
    for (QLabel *l : {m_bolusTarget, m_bolusFactor, m_bolusMeal, m_bolusTotal})
        bf->addWidget(l);
    m_bolusFrame->hide();
    connect(close, &QToolButton::clicked, this, [this] {
        hideBolusSuggestion();
        m_remark->setFocus();
    });

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 fires only while focus is inside this page.
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, this, &DaySheetPage::openHelp);

    // Captions and row visibility are set before the first show, so the layout starts with the
    // right rows.
    applyRowCaptions();
    arrangeRows();
}

// ---- Main window API ---------------------------------------------------------------------

void DaySheetPage::enterPage()
{
    // Reloads from the file. Unsaved state is not kept here, so the owner must have saved before
    // leaving the page.
    applySheetColours();
    loadCurrent();
}

bool DaySheetPage::leavePage()
{
    hideBolusSuggestion();
    // False keeps the user on the page: either an open box holds an invalid value or the save
    // failed.
    if (!commitOpenEntries())
        return false;
    return saveIfChanged(true);
}

bool DaySheetPage::saveIfChanged(bool withStamp)
{
    if (!commitOpenEntries())
        return false;
    // An unchanged sheet is not written, so no new save stamp is set.
    if (!m_state.changed()) {
        hideBolusSuggestion();
        return true;
    }
    return saveDay(withStamp);
}

void DaySheetPage::settingsChanged()
{
    // Clears the cached default times used for header tooltips and for empty time entries.
    m_state.defaultTimes = DayRow{};
    applySheetColours();
    arrangeRows();
    if (Settings().suggestionSeconds <= 0)
        hideBolusSuggestion();
    refreshControls();
}

void DaySheetPage::setProfile(const ProfileData &profile)
{
    m_profile = profile;
    // The bands come from the profile's range and unit. Every glucose value is placed again
    // because band borders may have moved.
    m_bands = SetGlucoseBands(profile.targetMin, profile.targetMax, profile.unit);
    applyRowCaptions();
    for (int i = 0; i < 6; ++i)
        m_thresholds[i]->setText(m_bands.text[i]);
    m_unitLabel->setText(m_bands.unitLabel);
    for (int c = 1; c <= kColumns; ++c) {
        placeGlucoseValue(c);
        // Tooltips name the profile's insulins, so they follow a profile change.
        updateInsulinTooltip(RowBolus, c);
        updateInsulinTooltip(RowBasal, c);
    }
}

void DaySheetPage::reloadProfile()
{
    setProfile(ReadProfile(ProfilePathOf(Paths::DataDirectory())));
    reloadPump();
}

void DaySheetPage::setMeterImportVisible(bool visible)
{
    m_cmdMeter->setVisible(visible);
}

void DaySheetPage::setCalendarChooser(std::function<std::optional<QDate>(const QDate &)> chooser)
{
    m_calendarChooser = std::move(chooser);
}

void DaySheetPage::showDate(const QDate &date)
{
    hideBolusSuggestion();
    m_state.date = date;
    // Sheet 0 of the new date. Nothing is saved here; callers save first.
    m_state.sheet = 0;
    loadCurrent();
}

void DaySheetPage::openHelp()
{
    const QString path = HelpDocumentPath(Paths::ProgramFolder(), Settings().language);
    // The path may be HelpDocumentPath's fallback to a file that does not exist; the warning then
    // names it.
    if (!Shell::open(path))
        MessageBox::warning(this, DayLanguageText(DayText::HelpOpenFailed, path));
}

// ---- Loading and showing -------------------------------------------------------------------

void DaySheetPage::loadCurrent()
{
    // Boxes of the previous sheet close without being committed: they belong to it.
    m_glucoseBox->hide();
    m_glucoseColumn = 0;
    m_timeBox->hide();
    m_timeFrame->hide();
    m_timeColumn = 0;
    m_pressureBox->hide();
    m_pressureColumn = 0;
    // Pump lists and a pending pump bolus of the previous sheet are dropped too.
    hidePumpLists();
    cancelPumpBolus();
    LoadDayOptions opts;
    opts.pumpMode = m_pumpMode;
    LoadDay(m_state, opts);
    refreshControls();
    // The change flag is cleared after the controls are filled, so the loaded sheet starts
    // unchanged. autoInsertBasalProfile runs after this point.
    m_state.clearChanged();
    autoInsertBasalProfile();
    emit dayShown(m_state.date);
}

void DaySheetPage::refreshControls()
{
    // With m_binding set, fieldChanged and the remark handler ignore the texts set below, so
    // filling the controls writes nothing back.
    m_binding = true;
    m_caption->setText(DayCaption(m_state.date));
    for (int c = 1; c <= kColumns; ++c) {
        m_headers[c - 1]->setText(m_state.rows[RowTimes][c - 1]);
        // The tooltip shows the column's default time.
        m_headers[c - 1]->setToolTip(m_state.defaultTimes[c - 1]);
        for (int i = 0; i < 4; ++i) {
            QLineEdit *e = m_fields[i][c - 1];
            e->setText(m_state.rows[kFieldRows[i]][c - 1]);
            setFieldEdited(e, false);
        }
        m_pressure[c - 1]->setText(m_state.rows[RowPressure][c - 1]);
        setFieldEdited(m_pressure[c - 1], false);
        placeGlucoseValue(c);
        updateInsulinTooltip(RowBolus, c);
        updateInsulinTooltip(RowBasal, c);
    }
    m_remark->setPlainText(m_state.remark);
    setFieldEdited(m_remark, false);
    m_binding = false;
    refreshSheetButtons();
}

void DaySheetPage::refreshSheetButtons()
{
    std::array<QString, kColumns> joined;
    for (int c = 0; c < kColumns; ++c)
        joined[c] = ColumnValues(m_state.rows, c);
    const int fill = ColumnFillState(joined);
    const SheetButtons b =
        ShowSheetButtons(m_state.sheet, m_state.extraSheets, fill, !joined[kColumns - 1].trimmed().isEmpty());
    m_cmdPrevSheet->setVisible(b.previous);
    // The buttons show 1-based sheet numbers. Example: on sheet index 1 (the second sheet) they
    // read "◂ 1" and "3 ▸".
    m_cmdPrevSheet->setText(QStringLiteral("◂ %1").arg(m_state.sheet));
    m_cmdNextSheet->setVisible(b.next);
    m_cmdNextSheet->setText(QStringLiteral("%1 ▸").arg(m_state.sheet + 2));
    // Compressing is not offered while column 8's time box is open.
    m_cmdCompress->setVisible(b.compress && m_timeColumn != kColumns);
}

void DaySheetPage::placeGlucoseValue(int column)
{
    // m_placing blocks re-entry while a value is being placed.
    if (m_placing)
        return;
    m_placing = true;
    QString &cell = m_state.rows[RowGlucose][column - 1];
    const int band = GlucoseBandOf(cell, m_bands);
    // The state cell is emptied without marking the day changed.
    if (band == 0 && !cell.isEmpty())
        cell.clear(); // a value of 0 counts as empty
    // The column whose glucose box is open shows no value under the box.
    if (m_glucoseColumn == column)
        m_chart->hideValue(column);
    else
        m_chart->placeValue(column, cell, band);
    m_placing = false;
}

void DaySheetPage::applySheetColours()
{
    std::array<quint32, 8> colours{};
    // Index 0 stays 0: bands run from 1 to 7.
    for (int band = 1; band <= 7; ++band)
        colours[band] = BandColour(Settings().colourScheme, band);
    m_chart->setBandColours(colours);
    for (int c = 1; c <= kColumns; ++c)
        placeGlucoseValue(c);
}

void DaySheetPage::applyRowCaptions()
{
    m_rowCaptions[0]->setText(DayLanguageText(DayText::RowAcetone));
    m_rowCaptions[1]->setText(DayLanguageText(DayText::RowBE));
    m_rowCaptions[2]->setText(DayLanguageText(m_profile.type1 ? DayText::BolusRowType1 : 144));
    // In pump mode the basal row gets its own caption, whatever the diabetes type.
    m_rowCaptions[3]->setText(m_pumpMode ? DayLanguageText(154)
                                         : DayLanguageText(m_profile.type1 ? DayText::BasalRowType1 : 143));
    m_rowCaptions[4]->setText(DayLanguageText(DayText::RowPressure));
    m_rowCaptions[5]->setText(DayLanguageText(DayText::RowRemark));
}

void DaySheetPage::arrangeRows()
{
    // Hidden rows take no space: the layout closes the gap.
    for (QWidget *w : std::as_const(m_acetoneRow))
        w->setVisible(acetoneVisible());
    for (QWidget *w : std::as_const(m_pressureRow))
        w->setVisible(pressureVisible());
    positionOverlays();
}

bool DaySheetPage::acetoneVisible() const
{
    return Settings().acetoneVisible;
}
bool DaySheetPage::pressureVisible() const
{
    return Settings().pressureVisible;
}

void DaySheetPage::setFieldEdited(QWidget *field, bool edited)
{
    QFont f = field->font();
    // Edited fields are drawn at 8 pt, and unedited ones return to the page font. Header labels
    // stay bold either way.
    if (edited)
        f.setPointSize(8);
    else
        f = QFont(font());
    if (field->objectName().startsWith(QLatin1String("lblH")))
        f.setBold(true);
    field->setFont(f);
}

void DaySheetPage::updateInsulinTooltip(int row, int column)
{
    QLineEdit *e = field(row, column);
    if (!e)
        return;
    // InsulinIndexOf picks insulin 1 or 2 from the entry. The tooltip names that insulin from the
    // profile, and any other result leaves it empty.
    const int which = InsulinIndexOf(e->text());
    QString tip;
    if (row == RowBolus)
        tip = which == 1 ? m_profile.bolus : which == 2 ? m_profile.bolus2 : QString();
    else
        tip = which == 1 ? m_profile.basal : which == 2 ? m_profile.basal2 : QString();
    e->setToolTip(tip.trimmed());
}

QLineEdit *DaySheetPage::field(int row, int column) const
{
    const int i = fieldIndexOfRow(row);
    if (i < 0 || column < 1 || column > kColumns)
        return nullptr;
    return m_fields[i][column - 1];
}

// ---- Plain fields ------------------------------------------------------------------------

void DaySheetPage::fieldChanged(int row, int column, const QString &text)
{
    if (m_binding)
        return;
    QLineEdit *e = field(row, column);
    // setText re-enters this method with the cleaned text, which that call stores. The cursor is
    // then put back, clamped to the shorter text.
    if (HasRowBreakingChars(text)) {
        // "#" separates the cells of a stored row: it cannot be part of a value.
        const int pos = e->cursorPosition();
        const QString clean = CleanCellText(text);
        e->setText(clean); // re-enters with the clean text
        e->setCursorPosition(qMin(pos, int(clean.size())));
        QToolTip::showText(e->mapToGlobal(QPoint(0, e->height())), DayLanguageText(DayText::HashRemoved), e);
        return;
    }
    m_state.rows[row][column - 1] = text;
    m_state.markChanged();
    setFieldEdited(e, true);
    if (row == RowBolus || row == RowBasal)
        updateInsulinTooltip(row, column);
    // A changed value can change the column fill, and with it which sheet buttons show.
    refreshSheetButtons();
}

void DaySheetPage::fieldFocusIn(int row, int column, bool selectAll)
{
    // Cell rows are one above data rows; moveCell subtracts the one again.
    m_cell = Cell{column, row + 1};
    if (QLineEdit *e = field(row, column); e && selectAll)
        e->selectAll();
    // Entering a BE field shows the proposal before anything is typed.
    if (row == RowBE)
        suggestBolus(column);
    if (m_pumpMode && (row == RowBolus || row == RowBasal)) {
        showPumpList(row, column);
        emit pumpFieldEntered(row, column);
    }
}

void DaySheetPage::fieldFocusOut(int row, int column)
{
    QLineEdit *e = field(row, column);
    if (!e)
        return;
    if (row == RowBE) {
        const QString t = NormaliseBEEntry(e->text());
        if (t != e->text())
            e->setText(t);
        suggestBolus(column);
        refreshSheetButtons();
    } else if (row == RowBolus || row == RowBasal) {
        // Once a positive bolus is in the field, the suggestion no longer applies.
        if (row == RowBolus && NumericValue(EvaluateCell(e->text())) > 0 && m_bolusFrame->isVisible())
            hideBolusSuggestion();
        const QString t = NormaliseInsulinEntry(e->text(), m_pumpMode);
        if (t != e->text())
            e->setText(t);
    }
}

// ---- Glucose entry -----------------------------------------------------------------------

void DaySheetPage::openGlucoseEntry(int column, int band, bool byKeyboard)
{
    if (column < 1 || column > kColumns)
        return;
    if (!commitOpenEntries())
        return;
    const QString current = m_state.rows[RowGlucose][column - 1];
    if (byKeyboard) {
        const int b = GlucoseBandOf(current, m_bands);
        // Opened from the keyboard, the box stands at the current value's band, or at band 3 when
        // there is no value.
        band = b > 0 ? b : 3;
    }
    band = qBound(1, band, 7);
    m_cell = Cell{column, CellGlucose};
    m_glucoseColumn = column;
    m_prefillText = GlucosePrefill(m_profile.targetMin, m_profile.targetMax, m_profile.unit);
    // The suggested value is only offered for an empty cell. An existing value is shown for
    // editing.
    m_prefilled = current.isEmpty();
    m_glucoseBox->setText(m_prefilled ? m_prefillText : current);
    m_glucoseBand = band;
    placeGlucoseBox();
    // The colour becomes six hex digits with leading zeros. Example: 0x00ff00 gives "#00ff00".
    m_glucoseBox->setStyleSheet(QStringLiteral("QLineEdit { background: #%1; font-weight: bold; }")
                                    .arg(m_chart->bandColour(band), 6, 16, QLatin1Char('0')));
    m_chart->hideValue(column);
    m_glucoseBox->show();
    m_glucoseBox->raise();
    m_glucoseBox->setFocus(Qt::OtherFocusReason);
    // A suggested value is selected however the box was opened, so that typing replaces it
    // instead of being appended to it ("100" + "160" would become "100160").
    const bool select = byKeyboard || m_prefilled || (QApplication::keyboardModifiers() & Qt::AltModifier);
    if (select)
        m_glucoseBox->selectAll();
    else
        m_glucoseBox->setCursorPosition(int(m_glucoseBox->text().size()));
}

bool DaySheetPage::commitGlucoseEntry()
{
    // Re-entry and the case of no open box both report success without doing anything.
    if (m_committingGlucose || m_glucoseColumn == 0)
        return true;
    m_committingGlucose = true;
    const int column = m_glucoseColumn;
    QString text = m_glucoseBox->text().trimmed();
    if (IsUntouchedPrefill(m_prefilled, text, m_prefillText))
        text.clear(); // an untouched suggestion records nothing
    switch (CheckGlucoseEntry(text, m_profile.unit)) {
    case EntryCheck::Invalid:
        // After an error m_glucoseColumn stays set, so commitOpenEntries keeps refusing until the
        // value is corrected.
        showEntryError(m_glucoseBox, DayLanguageText(DayText::BadGlucose, text));
        m_committingGlucose = false;
        return false;
    case EntryCheck::TooHigh:
        showEntryError(m_glucoseBox, DayLanguageText(DayText::GlucoseTooHigh, text,
                                                     MaxGlucoseText(m_profile.unit), m_bands.unitLabel));
        m_committingGlucose = false;
        return false;
    default:
        break;
    }
    text.remove(u' '); // "120 -" is stored as "120-"
    const QString previous = m_state.rows[RowGlucose][column - 1];
    m_state.rows[RowGlucose][column - 1] = text;
    m_glucoseColumn = 0;
    m_glucoseBox->hide();
    placeGlucoseValue(column);
    // The text is read back because placeGlucoseValue may have emptied a value of 0.
    text = m_state.rows[RowGlucose][column - 1];

    const AppSettings &s = Settings();
    // The column time is only touched for a new, non-empty reading entered on today's date with
    // the time-adjust setting on. DecideTimeStamp then sets it, asks first, or leaves it.
    if (text != previous && !text.isEmpty() && m_state.date == Clock::today() && s.adjustTime) {
        m_state.markChanged();
        const QString now = NowTimeText();
        const QString colTime = m_state.rows[RowTimes][column - 1];
        switch (DecideTimeStamp(colTime, now, s.adjustTimeAlways)) {
        case StampAction::Set:
            setHeader(column, now);
            break;
        case StampAction::Ask:
            if (MessageBox::question(this, DayLanguageText(DayText::TimeUpdateQuestion, colTime, now)) ==
                QMessageBox::Yes)
                setHeader(column, now);
            break;
        case StampAction::None:
            break;
        }
    }
    // Proposals are recalculated with the new reading.
    suggestBolus(column);
    if (text != previous)
        m_state.markChanged();
    m_committingGlucose = false;
    refreshSheetButtons();
    return true;
}

void DaySheetPage::showEntryError(QLineEdit *box, const QString &message)
{
    // The box stays open with its text selected, so the user can correct it in place.
    MessageBox::information(this, message);
    box->show();
    box->raise();
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

// ---- Time entry --------------------------------------------------------------------------

void DaySheetPage::openTimeEntry(int column)
{
    if (column < 1 || column > kColumns)
        return;
    // A click on the header whose box is already open changes nothing.
    if (m_timeColumn == column && m_timeBox->isVisible())
        return;
    if (!commitOpenEntries())
        return;
    m_cell = Cell{column, CellTimes};
    m_timeColumn = column;
    m_timeBox->setText(m_state.rows[RowTimes][column - 1]);
    // The "now" button shows the time it would enter.
    if (auto *now = m_timeFrame->findChild<QPushButton *>(QStringLiteral("cmdUhrzeitJetzt")))
        now->setText(NowTimeText());
    positionOverlays();
    m_timeBox->show();
    m_timeBox->raise();
    m_timeFrame->show();
    m_timeFrame->raise();
    m_timeBox->setFocus(Qt::OtherFocusReason);
    m_timeBox->selectAll();
    refreshSheetButtons(); // the compress button hides while column 8 is being edited
}

bool DaySheetPage::commitTimeEntry()
{
    if (m_timeColumn == 0)
        return true;
    const int column = m_timeColumn;
    const QString typed = m_timeBox->text().trimmed();
    QString time;
    if (typed.isEmpty()) {
        // An empty entry takes the column's default time.
        time = m_state.defaultTimes[column - 1];
    } else {
        const std::optional<QString> parsed = ParseTimeEntry(typed);
        if (!parsed) {
            // The expected format shown in the message follows the AM/PM setting.
            showEntryError(m_timeBox, DayLanguageText(DayText::BadTime, typed,
                                                      ValueSettings().amPm ? QStringLiteral("HH:MMa/p")
                                                                           : QStringLiteral("HH:MM")));
            return false;
        }
        time = *parsed;
    }
    m_timeColumn = 0;
    m_timeBox->hide();
    m_timeFrame->hide();
    // Only a real change counts: a needless "-LastUpd" stamp could win the handheld merge
    // over a real edit made there.
    const QString formatted = FormatTime(time, ValueSettings().roundTo5Minutes);
    if (formatted != m_state.rows[RowTimes][column - 1]) {
        setHeader(column, formatted);
        m_state.markChanged();
    }
    refreshSheetButtons();
    return true;
}

// Any typed text is discarded and the header keeps its value.
void DaySheetPage::cancelTimeEntry()
{
    m_timeColumn = 0;
    m_timeBox->hide();
    m_timeFrame->hide();
    refreshSheetButtons();
}

void DaySheetPage::timeEntryNow()
{
    m_timeBox->setText(NowTimeText());
    m_timeBox->setFocus(Qt::OtherFocusReason);
    m_timeBox->selectAll();
}

void DaySheetPage::setHeaderToNow(int column)
{
    const QString now = NowTimeText();
    setHeader(column, now);
    // The box opened by the first click shows the new time too, so committing it keeps it;
    // and the change is recorded, so leaving the day saves it.
    if (m_timeColumn == column)
        m_timeBox->setText(now);
    m_state.markChanged();
}

void DaySheetPage::setHeader(int column, const QString &time)
{
    m_state.rows[RowTimes][column - 1] = time;
    m_headers[column - 1]->setText(time);
    setFieldEdited(m_headers[column - 1], true);
}

// ---- Blood pressure ----------------------------------------------------------------------

void DaySheetPage::openPressureEntry(int column)
{
    // Clicks come only from the eight labels, so the column is always 1..8.
    if (!commitOpenEntries())
        return;
    m_cell = Cell{column, CellPressure};
    m_pressureColumn = column;
    m_pressureBox->setText(m_state.rows[RowPressure][column - 1]);
    positionOverlays();
    m_pressureBox->show();
    m_pressureBox->raise();
    m_pressureBox->setFocus(Qt::OtherFocusReason);
    m_pressureBox->selectAll();
}

bool DaySheetPage::commitPressureEntry()
{
    if (m_pressureColumn == 0 || m_committingPressure)
        return true;
    m_committingPressure = true;
    const int column = m_pressureColumn;
    // NormalisePressureEntry returns no value for an unreadable entry, which keeps the box open
    // with a message.
    const std::optional<QString> value = NormalisePressureEntry(m_pressureBox->text());
    if (!value) {
        showEntryError(m_pressureBox, DayLanguageText(DayText::BadPressure, m_pressureBox->text().trimmed()));
        m_committingPressure = false;
        return false;
    }
    m_pressureColumn = 0;
    m_pressureBox->hide();
    // An unchanged value marks nothing, just as in commitTimeEntry.
    if (*value != m_state.rows[RowPressure][column - 1]) {
        m_state.rows[RowPressure][column - 1] = *value;
        m_pressure[column - 1]->setText(*value);
        setFieldEdited(m_pressure[column - 1], true);
        m_state.markChanged();
    }
    m_committingPressure = false;
    refreshSheetButtons();
    return true;
}

bool DaySheetPage::commitOpenEntries()
{
    // The boxes are committed in order: glucose, time, pressure. The first refusal stops the rest,
    // leaving the later boxes open.
    if (m_glucoseColumn != 0 && !commitGlucoseEntry())
        return false;
    if (m_timeColumn != 0 && !commitTimeEntry())
        return false;
    if (m_pressureColumn != 0 && !commitPressureEntry())
        return false;
    return true;
}

void DaySheetPage::placeGlucoseBox()
{
    if (m_glucoseColumn == 0)
        return;
    // Over its cell: 45 twips in from the left, 15 from the top, 60 narrower, 30 lower.
    const QRect cell = m_chart->cellRect(m_glucoseColumn, m_glucoseBand);
    m_glucoseBox->setGeometry(cell.left() + 3, cell.top() + 1, cell.width() - 4, cell.height() - 2);
}

void DaySheetPage::positionOverlays()
{
    if (m_timeColumn != 0) {
        QLabel *h = m_headers[m_timeColumn - 1];
        const QRect r(h->mapTo(this, QPoint(0, 0)), h->size());
        // The time box sits slightly outside its header. The frame is centred under it, clamped to
        // the page width. Example: page 900, frame 300, header centre 850 gives x = 700, clamped
        // to 600.
        m_timeBox->setGeometry(r.adjusted(-4, -1, 4, 1));
        m_timeFrame->adjustSize();
        int x = r.center().x() - m_timeFrame->width() / 2;
        x = qBound(0, x, qMax(0, width() - m_timeFrame->width()));
        m_timeFrame->move(x, r.bottom() + 3);
    }
    if (m_pressureColumn != 0) {
        QLabel *l = m_pressure[m_pressureColumn - 1];
        m_pressureBox->setGeometry(QRect(l->mapTo(this, QPoint(0, 0)), l->size()).adjusted(-4, -2, 4, 2));
    }
    if (m_bolusFrame->isVisible() && m_bolusColumn > 0) {
        // Over the remark, beside its column: the chart and the fields of the column the
        // user is filling in stay free.
        m_bolusFrame->adjustSize();
        const QSize fs = m_bolusFrame->size();
        QLineEdit *anchor = m_fields[2][m_bolusColumn - 1];
        const QRect column(anchor->mapTo(this, QPoint(0, 0)), anchor->size());
        // For columns 1–4 the frame goes right of the bolus field, and for columns 5–8 to its
        // left. It starts at the remark's top, moved up if it would leave the page.
        int x = m_bolusColumn <= kColumns / 2 ? column.right() + 8 : column.left() - 8 - fs.width();
        x = qBound(0, x, qMax(0, width() - fs.width()));
        int y = m_remark->mapTo(this, QPoint(0, 0)).y();
        y = qMax(0, qMin(y, height() - fs.height()));
        m_bolusFrame->move(x, y);
    }
}

void DaySheetPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating boxes are placed by hand, so they follow every page resize.
    positionOverlays();
}

// ---- Keyboard ----------------------------------------------------------------------------

bool DaySheetPage::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    int row = -1, column = 0;
    // Finds which of the 32 entry fields is watched. The floating boxes and other widgets keep row
    // -1.
    if (edit)
        for (int i = 0; i < 4 && row < 0; ++i)
            for (int c = 0; c < kColumns; ++c)
                if (m_fields[i][c] == edit) {
                    row = kFieldRows[i];
                    column = c + 1;
                    break;
                }

    switch (event->type()) {
    case QEvent::FocusIn:
        if (row >= 0) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            fieldFocusIn(row, column,
                         reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                             (QApplication::keyboardModifiers() & Qt::AltModifier));
        } else if (watched == m_remark) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                m_remark->selectAll();
        }
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break; // a tooltip, menu or message box: not a move to another cell
        if (row >= 0)
            fieldFocusOut(row, column);
        else if (watched == m_glucoseBox && m_glucoseColumn != 0)
            QTimer::singleShot(0, this, [this] {
                if (m_glucoseColumn != 0 && !m_glucoseBox->hasFocus())
                    commitGlucoseEntry();
            });
        else if (watched == m_pressureBox && m_pressureColumn != 0)
            QTimer::singleShot(0, this, [this] {
                if (m_pressureColumn != 0 && !m_pressureBox->hasFocus())
                    commitPressureEntry();
            });
        else if (watched == m_timeBox && m_timeColumn != 0)
            QTimer::singleShot(0, this, [this] {
                // Moving to another cell commits; the frame's own buttons keep the box open.
                QWidget *f = QApplication::focusWidget();
                if (m_timeColumn != 0 && f && f != m_timeBox && !m_timeFrame->isAncestorOf(f))
                    commitTimeEntry();
            });
        break;
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Pump mode: F4 or Alt+Down opens the pick list of a bolus or basal box for the keyboard.
        if (m_pumpMode && row >= 0 && (row == RowBasal || row == RowBolus) &&
            (ke->key() == Qt::Key_F4 || (ke->key() == Qt::Key_Down && ke->modifiers() == Qt::AltModifier))) {
            focusPumpList(row, column);
            return true;
        }
        // F2 drops the selection and puts the cursor at the end, ready to append.
        if (ke->key() == Qt::Key_F2 && edit) {
            edit->deselect();
            edit->setCursorPosition(int(edit->text().size()));
            return true;
        }
        if (watched == m_timeBox && ke->key() == Qt::Key_Escape) {
            cancelTimeEntry();
            return true;
        }
        if (edit && edit != m_pressureBox && (ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right) &&
            ke->modifiers() == Qt::NoModifier) {
            const Direction d = ke->key() == Qt::Key_Left ? Direction::Left : Direction::Right;
            // A fully selected text lets the arrow leave the field at once.
            const bool whole = edit->hasSelectedText() && edit->selectedText() == edit->text();
            if (ArrowLeavesField(d, edit->cursorPosition(), int(edit->text().size()), whole)) {
                moveCell(d);
                return true;
            }
        }
        // Up and Down are taken on press and handled on release. Auto-repeat releases are ignored,
        // so holding the key moves one cell.
        if (edit && edit != m_pressureBox && (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down))
            return true; // handled on key release
        break;
    }
    case QEvent::KeyRelease: {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (edit && edit != m_pressureBox && !ke->isAutoRepeat() &&
            (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down)) {
            moveCell(ke->key() == Qt::Key_Up ? Direction::Up : Direction::Down);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DaySheetPage::moveCell(Direction direction)
{
    // m_moving stops a nested move while commits and focus changes run.
    if (m_moving)
        return;
    // MoveCellTarget knows whether the acetone row is visible, so hidden rows are skipped.
    const std::optional<Cell> target = MoveCellTarget(m_cell, direction, acetoneVisible());
    if (!target)
        return;
    m_moving = true;
    // The move stops if the open time or glucose box refuses its value.
    if (m_timeColumn == 0 || commitTimeEntry()) {
        switch (target->row) {
        case CellTimes:
            openTimeEntry(target->column);
            break;
        case CellGlucose:
            if (m_glucoseColumn == 0 || commitGlucoseEntry())
                openGlucoseEntry(target->column, 0, true);
            break;
        default:
            if (m_glucoseColumn == 0 || commitGlucoseEntry()) {
                QLineEdit *e = field(target->row - 1, target->column);
                m_cell = *target;
                e->setFocus(Qt::OtherFocusReason);
                e->selectAll();
            }
            break;
        }
    }
    m_moving = false;
}

// ---- Bolus suggestion ----------------------------------------------------------------------

BolusInputs DaySheetPage::bolusInputs(int column) const
{
    const AppSettings &s = Settings();
    BolusInputs in;
    in.displaySeconds = s.suggestionSeconds;
    in.formula = s.bolusFormula;
    // QString::number ignores the locale, so 0.5 becomes "0.5" for ParseExact.
    in.minDose = QString::number(double(s.insulinMinDose), 'g', 6);
    in.targetMin = m_profile.targetMin;
    in.targetMax = m_profile.targetMax;
    in.unit = m_profile.unit;
    in.factors = m_profile.beFactor;
    in.rules = m_profile.correction;
    in.glucose = m_state.rows[RowGlucose][column - 1];
    in.be = m_state.rows[RowBE][column - 1];
    in.bolus = m_state.rows[RowBolus][column - 1];
    in.time = m_state.rows[RowTimes][column - 1];
    return in;
}

void DaySheetPage::suggestBolus(int column)
{
    const BolusSuggestion s = SuggestBolus(bolusInputs(column));
    if (!s.show) {
        hideBolusSuggestion();
        return;
    }
    m_bolusColumn = column;
    m_bolusCaption->setText(s.caption);
    m_bolusTarget->setText(s.targetText);
    m_bolusFactor->setText(s.factorText);
    m_bolusMeal->setText(s.mealText);
    m_bolusTotal->setText(s.totalText);
    m_bolusFrame->show();
    m_bolusFrame->raise();
    // The suggestion must not cover an open time entry.
    if (m_timeFrame->isVisible()) { // an open time entry stays on top
        m_timeFrame->raise();
        m_timeBox->raise();
    }
    positionOverlays();
    // Each new proposal restarts the full display time.
    m_bolusTimer->start(Settings().suggestionSeconds * 1000);
}

void DaySheetPage::hideBolusSuggestion()
{
    m_bolusTimer->stop();
    m_bolusFrame->hide();
    m_bolusColumn = 0;
}

// ---- Saving and navigation -----------------------------------------------------------------

bool DaySheetPage::saveForSync(bool atChangeTime)
{
    if (!commitOpenEntries())
        return false;
    if (!m_state.changed())
        return true;
    // For a sync, the stamp can carry the state's own change time. Otherwise an invalid QDateTime
    // is passed.
    return saveDay(true, atChangeTime ? m_state.changeTime() : QDateTime());
}

bool DaySheetPage::saveDay(bool withStamp, const QDateTime &changeTime)
{
    hideBolusSuggestion();
    SaveDayOptions opts;
    opts.changeTime = changeTime;
    opts.skipTimeStamp = !withStamp;
    opts.pumpMode = m_pumpMode;
    opts.profileWeight = m_profile.weight;
    if (!SaveDay(m_state, opts)) {
        // Nothing is lost: the sheet stays on screen with its change flag set.
        MessageBox::critical(this, DayLanguageText(DayText::SaveFailed, MonthFileOf(m_state.date).path));
        return false;
    }
    // Cleared only after a successful write, so a failed save keeps the change flag and a later
    // save tries again.
    m_state.clearChanged();
    m_binding = true;
    // Only the four entry rows go back to the normal font here.
    for (auto &row : m_fields)
        for (QLineEdit *e : row)
            setFieldEdited(e, false);
    m_binding = false;
    return true;
}

bool DaySheetPage::saveSheetIfChanged()
{
    if (!commitOpenEntries())
        return false;
    if (m_state.changed())
        return saveDay(true);
    hideBolusSuggestion();
    return true;
}

bool DaySheetPage::save()
{
    if (!commitOpenEntries())
        return false;
    return saveDay(true);
}

void DaySheetPage::stepDays(int days)
{
    WaitCursor wait;
    if (!saveSheetIfChanged())
        return;
    // The date only moves after the current sheet saved or was unchanged.
    m_state.date = m_state.date.addDays(days);
    m_state.sheet = 0;
    loadCurrent();
}

void DaySheetPage::chooseDate()
{
    if (!commitOpenEntries())
        return;
    std::optional<QDate> chosen;
    if (m_calendarChooser) {
        chosen = m_calendarChooser(m_state.date);
    } else {
        frmKalender dlg(this);
        dlg.setStartDate(m_state.date);
        if (dlg.exec() == QDialog::Accepted)
            chosen = dlg.date();
    }
    // A cancelled, invalid or unchanged choice leaves the day as it is.
    if (!chosen || !chosen->isValid() || *chosen == m_state.date)
        return;
    // A changed sheet is kept rather than dropped: the calendar does not discard typing.
    if (!saveSheetIfChanged())
        return;
    WaitCursor wait;
    showDate(*chosen);
}

void DaySheetPage::nextSheet()
{
    WaitCursor wait;
    if (!commitOpenEntries())
        return;
    if (m_state.changed() && !saveDay(true))
        return;
    m_state.sheet += 1;
    // extraSheets grows to cover a new sheet. Example: moving from sheet 1 to 2 with extraSheets 1
    // sets it to 2.
    m_state.extraSheets = qMax(m_state.extraSheets, m_state.sheet);
    loadCurrent();
}

void DaySheetPage::previousSheet()
{
    if (m_state.sheet <= 0)
        return;
    WaitCursor wait;
    if (!commitOpenEntries())
        return;
    if (m_state.changed() && !saveDay(true))
        return;
    std::array<QString, kColumns> joined;
    for (int c = 0; c < kColumns; ++c)
        joined[c] = ColumnValues(m_state.rows, c);
    // Only the last sheet of the day is removed, and only when ColumnFillState finds no value in
    // it.
    if (m_state.sheet >= m_state.extraSheets && ColumnFillState(joined) == 0) {
        if (!RemoveEmptyLastSheet(m_state)) {
            MessageBox::critical(this, DayLanguageText(DayText::SaveFailed, MonthFileOf(m_state.date).path));
            return;
        }
        m_state.extraSheets = qMax(0, m_state.extraSheets - 1);
    }
    // The sheet was saved above or was unchanged, so its flag can go before loading the previous
    // one.
    m_state.clearChanged();
    m_state.sheet -= 1;
    loadCurrent();
}

void DaySheetPage::compressSheet()
{
    if (!commitOpenEntries())
        return;
    CompressSheet(m_state.rows);
    refreshControls();
    // The day is marked changed even when CompressSheet found no empty column.
    m_state.markChanged();
    m_cmdCompress->hide();
}

void DaySheetPage::runColumnOperation(int op)
{
    // Column operations are offered only in the time frame, so the open time box identifies the
    // column.
    if (m_timeColumn == 0)
        return;
    const int k = currentColumnIndex();
    // Sync is paused around the write and reload, and resumed on every path.
    emit syncPauseRequested();
    if (commitTimeEntry() && (!m_state.changed() || saveDay(true))) {
        if (!ApplyColumnOperation(m_state.date, ColumnOp(op), k, m_state.sheet))
            MessageBox::critical(this, DayLanguageText(DayText::SaveFailed, MonthFileOf(m_state.date).path));
        // The day is reloaded even after a failed write, so the screen shows what the file holds.
        loadCurrent();
    }
    emit syncResumeRequested();
}

void DaySheetPage::deleteColumn()
{
    runColumnOperation(int(ColumnOp::Delete));
}
void DaySheetPage::insertColumn()
{
    runColumnOperation(int(ColumnOp::Insert));
}
void DaySheetPage::sortColumns()
{
    runColumnOperation(int(ColumnOp::Sort));
}

// ---- Remark dialog and nutrition ---------------------------------------------------------

void DaySheetPage::openRemarkDialog()
{
    hideBolusSuggestion();
    if (!m_remarkDialog) {
        // Created once and reused. The accepted handler compares texts, so an unchanged remark is
        // not marked as changed.
        m_remarkDialog = new frmBemerkung(&SettingsStore(), this);
        connect(m_remarkDialog, &QDialog::accepted, this, [this] {
            if (m_remarkDialog->text() != m_remark->toPlainText())
                m_remark->setPlainText(m_remarkDialog->text()); // marks the change
        });
    }
    m_remarkDialog->prepare(m_remark->toPlainText());
    m_remarkDialog->open();
}

void DaySheetPage::startNutrition()
{
    const QString program = NutritionProgramPath(Paths::ProgramFolder());
    if (program.isEmpty()) {
        MessageBox::warning(this, DayLanguageText(DayText::ComponentMissing, QStringLiteral("GlykodoG")));
        return;
    }
    emit syncPauseRequested();
    // Sync resumes right after the program starts; this call does not wait for it to finish.
    Shell::start(program, {QStringLiteral("/Nutrition")}, Paths::ProgramFolder());
    emit syncResumeRequested();
}
