/*
 * The statistics page of the diary. The left column holds the period, date, time-slot and HbA1c
 * choices; the right side holds the picture with its chart, zoom and PDF buttons. A run starts in
 * prepare, which reads the profile once and has StatistikVorbereiten turn the choices into a
 * StatistikEingabe. The resolved dates are written back into the date fields, and DrawStatistiken
 * then draws into a canvas the size of the picture. The input, data, result and context of that
 * run are kept, so resizes and the zoom window redraw through ZeichneStatistiken without reading
 * the month files again. m_shown records whether the picture holds a run, the "not current" note
 * or nothing yet. StatPictureWidget shows the image, asks DiagrammHoverBei what lies under the
 * mouse, shows a label for points and passes the hover up to the page's caption line.
 */
#include "evaluation/StatisticsPage.h"

#include "evaluation/DiaryMonthReader.h"
#include "evaluation/DoctorReport.h"
#include "evaluation/KonsensTexte.h"
#include "evaluation/QPainterCanvas.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/StatisticsRun.h"
#include "evaluation/frmZoom.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "ui/MessageBox.h"
#include "ui/OrvDate.h"
#include "ui/OrvProgressBar.h"
#include "ui/Shell.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Shows the wait cursor for the life of the object.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Object names of the seven period buttons, in the order of StatZeitraum, so m_period[i] stands
// for StatZeitraum(i). The last one ("Von") goes into the date grid rather than the column.
const char *const kPeriodNames[7] = {"optBereich2Wochen", "optBereich1Monat",  "optBereich6Wochen",
                                     "optBereich2Monate", "optBereich3Monate", "optBereichAlleWerte",
                                     "optBereich"};

// Small pictures for the chart buttons, drawn so they stay sharp at any scale.
QIcon chartIcon(int kind)
{
    QIcon icon;
    // Each picture is drawn in a 20 x 20 space scaled by size / 20, so the 40-pixel copy holds the
    // same drawing at double density for high-resolution screens.
    for (int size : {20, 40}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 20.0, size / 20.0);
        const QColor ink(40, 40, 40);
        // Kinds: 0 pie, 1 distribution, 2 table, 4 zoom, 5 ranges, 6 AGP, 7 PDF. Kind 3 and any
        // kind not listed fall to the course picture under default, wherever that label stands in
        // the switch.
        switch (kind) {
        case 0: { // pie
            p.setPen(QPen(ink, 1));
            p.setBrush(QColor(128, 255, 128));
            p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
            p.setBrush(QColor(255, 128, 128));
            // Pie angles are in sixteenths of a degree: 90 * 16 starts at twelve o'clock and -100
            // * 16 runs 100 degrees clockwise.
            p.drawPie(QRectF(2.5, 2.5, 15, 15), 90 * 16, -100 * 16);
            p.setBrush(QColor(255, 255, 128));
            p.drawPie(QRectF(2.5, 2.5, 15, 15), 90 * 16, 50 * 16);
            break;
        }
        case 1: // distribution
            p.setPen(QPen(ink, 1.5));
            p.drawLine(QPointF(3, 2), QPointF(3, 17));
            p.drawLine(QPointF(3, 17), QPointF(18, 17));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(192, 0, 0));
            for (const QPointF &pt : {QPointF(6, 11), QPointF(8, 6), QPointF(9, 13), QPointF(12, 8),
                                      QPointF(13, 12), QPointF(15, 5), QPointF(16, 10)})
                p.drawEllipse(pt, 1.3, 1.3);
            break;
        case 2: // table
            p.setPen(QPen(ink, 1.2));
            for (int y = 4; y <= 16; y += 4) {
                p.drawLine(QPointF(3, y), QPointF(10, y));
                p.drawLine(QPointF(13, y), QPointF(17, y));
            }
            break;
        default: { // course
            p.setPen(QPen(ink, 1.5));
            p.drawLine(QPointF(3, 2), QPointF(3, 17));
            p.drawLine(QPointF(3, 17), QPointF(18, 17));
            QPainterPath path(QPointF(4, 12));
            path.lineTo(7, 6);
            path.lineTo(10, 13);
            path.lineTo(13, 8);
            path.lineTo(17, 10);
            p.setPen(QPen(QColor(0, 0, 128), 1.5));
            p.drawPath(path);
            break;
        }
        case 5: { // ranges: a stacked bar
            const QColor cols[5] = {QColor(245, 145, 30), QColor(255, 220, 60), QColor(60, 170, 80),
                                    QColor(230, 50, 40), QColor(139, 0, 0)};
            // Six edges give five bands, from the top 2, 3, 7, 2 and 2 units high, which together
            // fill the 16-unit frame drawn below.
            const double ys[6] = {2, 4, 7, 14, 16, 18};
            for (int i = 0; i < 5; ++i)
                p.fillRect(QRectF(6, ys[i], 8, ys[i + 1] - ys[i]), cols[i]);
            p.setPen(QPen(ink, 1));
            p.drawRect(QRectF(6, 2, 8, 16));
            break;
        }
        case 6: { // AGP: a band around a line
            QPainterPath outer(QPointF(2, 12));
            outer.cubicTo(6, 3, 12, 3, 18, 9);
            outer.lineTo(18, 15);
            outer.cubicTo(12, 10, 6, 10, 2, 17);
            outer.closeSubpath();
            p.fillPath(outer, QColor(160, 185, 230));
            QPainterPath median(QPointF(2, 14.5));
            median.cubicTo(6, 6.5, 12, 6.5, 18, 12);
            p.setPen(QPen(QColor(0, 40, 110), 1.6));
            p.drawPath(median);
            break;
        }
        case 7: { // PDF: a page with a folded corner
            p.setPen(QPen(ink, 1.2));
            QPainterPath page(QPointF(4, 2));
            page.lineTo(12, 2);
            page.lineTo(16, 6);
            page.lineTo(16, 18);
            page.lineTo(4, 18);
            page.closeSubpath();
            p.fillPath(page, Qt::white);
            p.drawPath(page);
            p.drawLine(QPointF(12, 2), QPointF(12, 6));
            p.drawLine(QPointF(12, 6), QPointF(16, 6));
            p.fillRect(QRectF(6, 9, 8, 2), QColor(192, 0, 0));
            p.fillRect(QRectF(6, 13, 8, 1.2), ink);
            break;
        }
        case 4: { // zoom: a magnifier
            p.setPen(QPen(ink, 2));
            p.drawEllipse(QRectF(3, 3, 10, 10));
            p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
            break;
        }
        }
        // The painter is ended before the pixmap goes to the icon, so the drawing is complete when
        // the icon takes it.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

// ---------------------------------------------------------------------------------------------

StatPictureWidget::StatPictureWidget(QWidget *parent, bool zoom) : QWidget(parent), m_zoom(zoom)
{
    // Strong focus lets the picture take focus by click or tab; paintEvent marks that focus with a
    // dotted frame.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    // paintEvent covers the whole widget with white before the image, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events also arrive without a pressed button, which the hover label needs.
    setMouseTracking(true);
    m_lblDatenpunkt = new QLabel(this);
    m_lblDatenpunkt->setObjectName(QStringLiteral("lblDatenpunkt"));
    QFont f = m_lblDatenpunkt->font();
    f.setPointSize(8);
    m_lblDatenpunkt->setFont(f);
    m_lblDatenpunkt->setAutoFillBackground(true);
    m_lblDatenpunkt->setBackgroundRole(QPalette::ToolTipBase);
    m_lblDatenpunkt->setForegroundRole(QPalette::ToolTipText);
    m_lblDatenpunkt->setFrameShape(QFrame::Box);
    m_lblDatenpunkt->setMargin(2);
    // The label can end up under the mouse; being transparent to it keeps move events going to the
    // picture.
    m_lblDatenpunkt->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lblDatenpunkt->hide();
}

// Stores the chart geometry and result that hoverAt tests against, and hides any label, since its
// point belongs to the previous chart.
void StatPictureWidget::setChart(DiagrammDaten chart, const Statistikergebnis &r, bool showHbA1c)
{
    m_chart = std::move(chart);
    m_result = r;
    m_showHbA1c = showHbA1c;
    hideDatenpunkt();
}

void StatPictureWidget::hideDatenpunkt()
{
    m_lblDatenpunkt->hide();
}

// Pixel positions become twips for DiagrammHoverBei. With no chart yet (W not above 0) the kind
// stays "none". Only a "point" shows the label; every other kind hides it and is still returned to
// the caller.
DiagrammHover StatPictureWidget::hoverAt(const QPoint &pos)
{
    DiagrammHover h;
    h.kind = QStringLiteral("none");
    if (m_chart.W > 0)
        h = DiagrammHoverBei(m_chart, m_result, m_showHbA1c, double(pos.x()) * kTwipsPerPixel,
                             double(pos.y()) * kTwipsPerPixel, m_zoom);
    if (h.kind != QLatin1String("point")) {
        hideDatenpunkt();
        return h;
    }
    m_lblDatenpunkt->setText(h.text);
    m_lblDatenpunkt->adjustSize();
    // Below right of the mouse, kept inside the picture.
    int x = pos.x() + 240 / kTwipsPerPixel;
    int y = pos.y() + 240 / kTwipsPerPixel;
    // A label that would cross the right or bottom edge is pulled back to end one pixel inside.
    // The std::max below keeps it at 0 when the label is larger than the picture.
    if (x + m_lblDatenpunkt->width() > width())
        x = width() - m_lblDatenpunkt->width() - 1;
    if (y + m_lblDatenpunkt->height() > height())
        y = height() - m_lblDatenpunkt->height() - 1;
    m_lblDatenpunkt->move(std::max(0, x), std::max(0, y));
    m_lblDatenpunkt->show();
    m_lblDatenpunkt->raise();
    return h;
}

void StatPictureWidget::mouseMoveEvent(QMouseEvent *event)
{
    const DiagrammHover h = hoverAt(event->position().toPoint());
    // Only the page's own picture reports hovers; the zoom picture shows its point labels but
    // never changes the page's caption line.
    if (!m_zoom)
        emit hovered(h);
    // Handled here: passed on, the frame around the picture would hide the label again.
    event->accept();
}

void StatPictureWidget::leaveEvent(QEvent *event)
{
    hideDatenpunkt();
    QWidget::leaveEvent(event);
}

// Keeps the image and schedules a repaint; the image is drawn at its own size, not scaled.
void StatPictureWidget::setImage(const QImage &image)
{
    m_image = image;
    update();
}

// White first, then the image at the top left. An image smaller than the widget, as after a resize
// before the redraw, leaves white margins.
void StatPictureWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_image.isNull())
        p.drawImage(0, 0, m_image);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// The page redraws the stored run on this signal; the zoom window only hides its label.
void StatPictureWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

// ---------------------------------------------------------------------------------------------

StatisticsPage::StatisticsPage(QWidget *parent) : QWidget(parent)
{
    // applyTexts sets texts on widgets that buildUi creates, so buildUi must run first.
    setObjectName(QStringLiteral("StatisticsPage"));
    buildUi();
    applyTexts();
}

StatisticsPage::~StatisticsPage() = default;

void StatisticsPage::buildUi()
{
    // The frame around the picture is watched with mouse tracking so that moves over its margins
    // and buttons reach eventFilter and hide the point labels.
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("picStatistikFrame"));
    frame->setMouseTracking(true);
    frame->installEventFilter(this);

    // Left: period, slot and interpolation choices.
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    m_lblVon = new QLabel(this);
    m_lblVon->setObjectName(QStringLiteral("lblBZAuswertenVon"));
    QFont bold = m_lblVon->font();
    bold.setBold(true);
    m_lblVon->setFont(bold);
    left->addWidget(m_lblVon);

    auto *periodGroup = new QButtonGroup(this);
    for (int i = 0; i < 7; ++i) {
        m_period[i] = new QRadioButton(this);
        m_period[i]->setObjectName(QString::fromLatin1(kPeriodNames[i]));
        periodGroup->addButton(m_period[i], i);
        // Only the first six periods go into the column; the seventh ("Von") is placed beside the
        // from-date field below.
        if (i < 6)
            left->addWidget(m_period[i]);
        // The button id is cast straight to StatZeitraum, which relies on kPeriodNames following
        // the enum's order.
        connect(m_period[i], &QRadioButton::clicked, this, [this, i] { onPeriodClicked(StatZeitraum(i)); });
    }
    m_period[0]->setChecked(true);

    auto *dates = new QGridLayout;
    dates->setHorizontalSpacing(4);
    dates->setVerticalSpacing(2);
    m_von = new OrvDate(this);
    m_von->setObjectName(QStringLiteral("dtStatistikVon"));
    m_bis = new OrvDate(this);
    m_bis->setObjectName(QStringLiteral("dtStatistikBis"));
    m_lblBis = new QLabel(this);
    m_lblBis->setObjectName(QStringLiteral("lblBis"));
    m_lblBis->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dates->addWidget(m_period[6], 0, 0);
    dates->addWidget(m_von, 0, 1);
    dates->addWidget(m_lblBis, 1, 0);
    dates->addWidget(m_bis, 1, 1);
    left->addLayout(dates);
    // Typing a date selects the "Von" period, unless setDates is writing computed dates
    // (m_settingDates).
    connect(m_von, &OrvDate::Change, this, &StatisticsPage::onDateChanged);
    connect(m_bis, &OrvDate::Change, this, &StatisticsPage::onDateChanged);

    auto *shift = new QHBoxLayout;
    m_cmdPrev = new QToolButton(this);
    m_cmdPrev->setObjectName(QStringLiteral("cmdBereichPrev"));
    m_cmdPrev->setArrowType(Qt::LeftArrow);
    m_cmdNext = new QToolButton(this);
    m_cmdNext->setObjectName(QStringLiteral("cmdBereichNext"));
    m_cmdNext->setArrowType(Qt::RightArrow);
    shift->addWidget(m_cmdPrev);
    shift->addStretch();
    shift->addWidget(m_cmdNext);
    left->addLayout(shift);
    connect(m_cmdPrev, &QToolButton::clicked, this, [this] { shiftPeriod(-1); });
    connect(m_cmdNext, &QToolButton::clicked, this, [this] { shiftPeriod(+1); });

    m_fraZeiten = new QGroupBox(this);
    m_fraZeiten->setObjectName(QStringLiteral("fraZeiten"));
    auto *slotLayout = new QVBoxLayout(m_fraZeiten);
    slotLayout->setSpacing(1);
    slotLayout->setContentsMargins(6, 4, 6, 4);
    auto *slotGroup = new QButtonGroup(this);
    // All slot buttons share one object name and are told apart by their "index" property and
    // group id; index 7 is kSlotAlleZeiten.
    for (int i = 0; i < 8; ++i) {
        m_slots[i] = new QRadioButton(m_fraZeiten);
        m_slots[i]->setObjectName(QStringLiteral("optZeiten"));
        m_slots[i]->setProperty("index", i);
        slotGroup->addButton(m_slots[i], i);
        slotLayout->addWidget(m_slots[i]);
        connect(m_slots[i], &QRadioButton::clicked, this, &StatisticsPage::onSlotClicked);
    }
    m_slots[kSlotAlleZeiten]->setChecked(true);
    left->addWidget(m_fraZeiten);

    m_chkHbA1c = new QCheckBox(this);
    m_chkHbA1c->setObjectName(QStringLiteral("chkHbA1c"));
    left->addWidget(m_chkHbA1c);
    // clicked fires only on user action, so prepare's setChecked(false) never starts a run of its
    // own.
    connect(m_chkHbA1c, &QCheckBox::clicked, this, &StatisticsPage::onHbA1cClicked);

    m_cmdAktualisieren = new QPushButton(this);
    m_cmdAktualisieren->setObjectName(QStringLiteral("cmdAktualisieren"));
    left->addWidget(m_cmdAktualisieren);
    connect(m_cmdAktualisieren, &QPushButton::clicked, this, &StatisticsPage::refresh);
    left->addStretch();
    // Print and export: the report code attaches to these buttons from outside.
    m_cmdDrucken = new QPushButton(this);
    m_cmdDrucken->setObjectName(QStringLiteral("cmdDrucken"));
    left->addWidget(m_cmdDrucken);
    m_cmdExportieren = new QPushButton(this);
    m_cmdExportieren->setObjectName(QStringLiteral("cmdExportieren"));
    left->addWidget(m_cmdExportieren);
    m_lblExcelMakro = new QLabel(this);
    m_lblExcelMakro->setObjectName(QStringLiteral("lblExcelMakro"));
    m_lblExcelMakro->setWordWrap(true);
    m_lblExcelMakro->hide();
    left->addWidget(m_lblExcelMakro);
    m_pbarMain = new OrvProgressBar(this);
    m_pbarMain->setObjectName(QStringLiteral("pbarMain"));
    m_pbarMain->setFixedHeight(16);
    m_pbarMain->hide();
    left->addWidget(m_pbarMain);

    // Right: the picture, the caption line below it and the chart buttons.
    auto *right = new QVBoxLayout(frame);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    m_picture = new StatPictureWidget(frame);
    m_picture->setObjectName(QStringLiteral("picStatistik"));
    right->addWidget(m_picture, 1);
    auto *bottom = new QHBoxLayout;
    // Buttons 0..3 use icon kinds 0..3 and buttons 4 and 5 use kinds 5 and 6, leaving kind 4 to
    // the zoom button. Auto-exclusive keeps exactly one of these six checked; the zoom button is
    // checkable but not exclusive, so it stays outside that group.
    for (int i = 0; i < 6; ++i) {
        m_cmdGraf[i] = new QToolButton(frame);
        m_cmdGraf[i]->setObjectName(QStringLiteral("cmdGraf"));
        m_cmdGraf[i]->setProperty("index", i);
        m_cmdGraf[i]->setCheckable(true);
        m_cmdGraf[i]->setAutoExclusive(true);
        m_cmdGraf[i]->setIcon(chartIcon(i < 4 ? i : i + 1));
        m_cmdGraf[i]->setIconSize(QSize(20, 20));
        bottom->addWidget(m_cmdGraf[i]);
        connect(m_cmdGraf[i], &QToolButton::clicked, this, [this, i] { onChartButton(i); });
    }
    // Button 2 is the table, view type 2.
    m_cmdGraf[2]->setChecked(true);
    bottom->addSpacing(8);
    m_cmdZoom = new QToolButton(frame);
    m_cmdZoom->setObjectName(QStringLiteral("cmdZoom"));
    m_cmdZoom->setCheckable(true);
    m_cmdZoom->setIcon(chartIcon(4));
    m_cmdZoom->setIconSize(QSize(20, 20));
    bottom->addWidget(m_cmdZoom);
    // setZoom also sets the button's checked state to match the window, including when the click
    // changed nothing.
    connect(m_cmdZoom, &QToolButton::clicked, this, [this] { setZoom(!zoom()); });
    m_cmdPdf = new QToolButton(frame);
    m_cmdPdf->setObjectName(QStringLiteral("cmdPdf"));
    m_cmdPdf->setIcon(chartIcon(7));
    m_cmdPdf->setIconSize(QSize(20, 20));
    m_cmdPdf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bottom->addWidget(m_cmdPdf);
    connect(m_cmdPdf, &QToolButton::clicked, this, &StatisticsPage::onPdf);
    bottom->addStretch(1);
    m_lblAbschnitt = new QLabel(frame);
    m_lblAbschnitt->setObjectName(QStringLiteral("lblAbschnitt"));
    m_lblAbschnitt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(m_lblAbschnitt);
    right->addLayout(bottom);
    // A resize redraws from the stored run instead of running the statistics again.
    connect(m_picture, &StatPictureWidget::resized, this, &StatisticsPage::repaintPicture);
    connect(m_picture, &StatPictureWidget::hovered, this, &StatisticsPage::onHover);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    // The left column keeps its natural width; the frame's stretch factor gives it all the
    // remaining space.
    main->addWidget(frame, 1);
}

QString StatisticsPage::vonText() const
{
    return m_von->text();
}

QString StatisticsPage::bisText() const
{
    return m_bis->text();
}

bool StatisticsPage::interpolate() const
{
    return m_chkHbA1c->isChecked();
}

// Periods take language texts 60..66 and slots 513..520. Chart buttons 0..3 take 119..122, and
// buttons 4 and 5 take the two KonsensText texts from Zielbereiche on, with their tooltips from
// AnsichtTitel of the view number they show (5 and 6).
void StatisticsPage::applyTexts()
{
    m_lblVon->setText(GetLanguageText(512));
    for (int i = 0; i < 7; ++i)
        m_period[i]->setText(GetLanguageText(60 + i));
    m_lblBis->setText(GetLanguageText(67));
    m_fraZeiten->setTitle(GetLanguageText(511));
    for (int i = 0; i < 8; ++i)
        m_slots[i]->setText(GetLanguageText(513 + i));
    m_chkHbA1c->setText(GetLanguageText(68));
    m_cmdAktualisieren->setText(GetLanguageText(69));
    m_cmdDrucken->setText(GetLanguageText(503));
    m_cmdExportieren->setText(GetLanguageText(504));
    for (int i = 0; i < 6; ++i) {
        const QString t =
            i < 4 ? GetLanguageText(119 + i) : GetLanguageText(KonsensText::Zielbereiche + i - 4);
        m_cmdGraf[i]->setText(t);
        m_cmdGraf[i]->setToolTip(i < 4 ? t : AnsichtTitel(i + 1));
        m_cmdGraf[i]->setAccessibleName(t);
    }
    m_cmdPdf->setText(GetLanguageText(KonsensText::PdfKnopf));
    m_cmdPdf->setToolTip(GetLanguageText(KonsensText::BerichtTitel));
    m_cmdPdf->setAccessibleName(GetLanguageText(KonsensText::BerichtTitel));
    m_cmdZoom->setToolTip(QStringLiteral("Zoom"));
    m_cmdZoom->setAccessibleName(QStringLiteral("Zoom"));
    // After a language change the zoom window's title is rebuilt as well.
    updateZoomCaption();
}

// Reads the profile of the current data directory and marks it read, so prepare does not read it
// again. Up to eight slot texts become slot tooltips; a shorter list leaves the remaining buttons
// without one.
void StatisticsPage::readProfile()
{
    m_profil = StatProfilLesen(Paths::DataDirectory());
    m_profileRead = true;
    for (int i = 0; i < 8 && i < m_profil.slotTexts.size(); ++i)
        m_slots[i]->setToolTip(m_profil.slotTexts[i]);
}

// The index of the checked period button; two weeks when none is checked.
StatZeitraum StatisticsPage::zeitraum() const
{
    for (int i = 0; i < 7; ++i)
        if (m_period[i]->isChecked())
            return StatZeitraum(i);
    return StatZeitraum::Wochen2;
}

// The checked slot; "Alle Zeiten" when none is checked.
int StatisticsPage::slotIndex() const
{
    for (int i = 0; i < 8; ++i)
        if (m_slots[i]->isChecked())
            return i;
    return kSlotAlleZeiten;
}

// The shared record that every DrawStatistiken call here fills. drawInto writes to it too, so it
// may hold a run other than the one on screen.
const Statistikergebnis &StatisticsPage::ergebnis() const
{
    return LetztesStatistikergebnis();
}

// The flag keeps onDateChanged from switching to "Von" while computed dates are written. An
// invalid from-date empties that field, which happens for "Alle Werte" without any reading.
void StatisticsPage::setDates(const QDate &von, const QDate &bis)
{
    m_settingDates = true;
    m_bis->setDatum(bis);
    if (von.isValid())
        m_von->setDatum(von);
    else
        m_von->setText(QString());
    m_settingDates = false;
}

// Turns the page's choices into a StatistikEingabe. A refused interpolation shows text 22 and
// unchecks the box without a signal, but the run goes on. An error text (23 from-date, otherwise
// the to-date) shows a message, focuses that field and returns false with `in` untouched.
bool StatisticsPage::prepare(int chartType, StatistikEingabe &in)
{
    if (!m_profileRead)
        readProfile();
    StatAuftrag a;
    a.zeitraum = zeitraum();
    a.von = m_von->datum();
    a.bis = m_bis->datum();
    a.slotIndex = slotIndex();
    a.interpolate = m_chkHbA1c->isChecked();
    a.chartType = chartType;
    const StatVorbereitung v = StatistikVorbereiten(m_profil, a, Clock::today(), Paths::DataDirectory());
    if (v.interpolationAbgelehnt) {
        MessageBox::information(this, GetLanguageText(22));
        const QSignalBlocker block(m_chkHbA1c);
        m_chkHbA1c->setChecked(false);
    }
    if (v.fehlerText) {
        MessageBox::information(this, GetLanguageText(v.fehlerText));
        (v.fehlerText == 23 ? m_von : m_bis)->setFocus();
        return false;
    }
    // Interpolation only takes effect for "Alle Zeiten", so any other slot unchecks the box.
    if (a.slotIndex != kSlotAlleZeiten) {
        const QSignalBlocker block(m_chkHbA1c);
        m_chkHbA1c->setChecked(false);
    }
    // The fields show the period actually computed, e.g. end minus the period's days for "2
    // Wochen".
    setDates(v.eingabe.start, v.eingabe.end);
    in = v.eingabe;
    return true;
}

// The full run: the month files are read, the picture is drawn at its current size, and the whole
// run is stored for later redraws.
void StatisticsPage::refresh()
{
    const WaitCursor wait;
    StatistikEingabe in;
    if (!prepare(m_chartType, in))
        return;
    const QSize size = m_picture->size();
    QPainterCanvas canvas(size.width(), size.height());
    DiaryMonthReader reader(Paths::DataDirectory());
    // The context, with its date texts, is taken after prepare has written the resolved dates, and
    // is kept so redraws label the same period.
    m_lastKontext = kontext();
    DiagrammDaten chart;
    m_lastData = DrawStatistiken(canvas, in, reader, LetztesStatistikergebnis(), m_lastKontext, &chart);
    m_lastInput = in;
    m_lastResult = LetztesStatistikergebnis();
    m_shown = Shown::Run;
    m_picture->setImage(canvas.image());
    m_picture->setChart(std::move(chart), m_lastResult, in.showHbA1c);
    // The caption gets the HbA1c hint only when readings were counted and either HbA1c is not
    // shown or the table view is on; otherwise it is cleared.
    if (m_lastData.werteVorhanden && (!in.showHbA1c || in.chartType == 2))
        m_lblAbschnitt->setText(HbA1cHinweis(m_lastResult, in.showHbA1c));
    else
        m_lblAbschnitt->clear();
    // An open zoom window is redrawn from the new run before listeners hear of it.
    drawZoom();
    emit statisticsUpdated();
}

// Draws a chart type of the caller's choice onto the caller's canvas (print, export) without
// touching the stored run or the picture. prepare still writes the dates and may show messages;
// false when it refuses.
bool StatisticsPage::drawInto(Canvas &canvas, int chartType, StatistikDaten *data, DiagrammDaten *chart)
{
    StatistikEingabe in;
    if (!prepare(chartType, in))
        return false;
    DiaryMonthReader reader(Paths::DataDirectory());
    const StatistikDaten d =
        DrawStatistiken(canvas, in, reader, LetztesStatistikergebnis(), kontext(), chart);
    if (data)
        *data = d;
    return true;
}

// Chart options come from the profile and the date labels from the fields' texts as they stand.
DiagrammKontext StatisticsPage::kontext() const
{
    DiagrammKontext k;
    k.optionen = DiagrammOptionenLesen(m_profil);
    k.vonText = m_von->text();
    k.bisText = m_bis->text();
    return k;
}

const DiagrammDaten &StatisticsPage::diagramm() const
{
    return m_picture->chart();
}

// Redraw after a resize. Nothing shown: nothing to do. A run: drawn again from the stored data,
// which also refreshes the hover geometry. Otherwise the "not current" note (text 74) on its own.
void StatisticsPage::repaintPicture()
{
    const QSize size = m_picture->size();
    if (m_shown == Shown::Nothing)
        return;
    QPainterCanvas canvas(size.width(), size.height());
    if (m_shown == Shown::Run) {
        DiagrammDaten chart =
            ZeichneStatistiken(canvas, m_lastInput, m_lastData, m_lastResult, m_lastKontext);
        m_picture->setChart(std::move(chart), m_lastResult, m_lastInput.showHbA1c);
    } else {
        DrawZentrierterText(canvas, GetLanguageText(74), true);
    }
    m_picture->setImage(canvas.image());
}

frmZoom *StatisticsPage::zoomWindow() const
{
    return m_zoom.data();
}

bool StatisticsPage::zoom() const
{
    return !m_zoom.isNull();
}

// Opening creates the window, places it beside the main window when frmZoom::Platzierung gives a
// valid rectangle, and draws it. Closing goes through close(), and the closed handler both
// unchecks the button and clears the pointer, so zoom() turns false there.
void StatisticsPage::setZoom(bool on)
{
    if (on == zoom()) {
        m_cmdZoom->setChecked(on);
        return;
    }
    if (!on) {
        m_zoom->close();
        m_picture->setFocus();
        return;
    }
    m_zoom = new frmZoom(this);
    connect(m_zoom, &frmZoom::redrawRequested, this, &StatisticsPage::drawZoom);
    connect(m_zoom, &frmZoom::closed, this, [this] {
        m_cmdZoom->setChecked(false);
        m_zoom.clear();
    });
    connect(m_zoom->picture(), &StatPictureWidget::resized, m_zoom,
            [z = m_zoom.data()] { z->picture()->hideDatenpunkt(); });
    const QScreen *scr = screen();
    if (scr) {
        const QRect place =
            frmZoom::Platzierung(scr->availableGeometry(), window()->frameGeometry(), m_picture->width());
        if (place.isValid())
            m_zoom->setGeometry(place);
    }
    // The redraw timer is stopped before and after show; the picture is drawn directly below
    // instead.
    m_zoom->redrawTimer()->stop();
    m_cmdZoom->setChecked(true);
    const WaitCursor wait;
    m_zoom->show();
    m_zoom->redrawTimer()->stop();
    // With nothing shown yet a full run is made, and refresh draws the zoom picture itself;
    // otherwise the stored run is drawn again at the window's size.
    if (m_shown == Shown::Nothing)
        refresh();
    else
        drawZoom();
    m_zoom->picture()->setFocus();
}

// Draws the stored state into the zoom window at its own size. With nothing shown yet only the
// background is left.
void StatisticsPage::drawZoom()
{
    if (!m_zoom)
        return;
    StatPictureWidget *pic = m_zoom->picture();
    QPainterCanvas canvas(pic->width(), pic->height());
    // The zoom picture stands on the system's 3-D highlight colour.
    const QColor light = pic->palette().color(QPalette::Light);
    canvas.setBackColor(CanvasRgb(light.red(), light.green(), light.blue()));
    canvas.clear();
    if (m_shown == Shown::Run) {
        DiagrammDaten chart =
            ZeichneStatistiken(canvas, m_lastInput, m_lastData, m_lastResult, m_lastKontext);
        pic->setChart(std::move(chart), m_lastResult, m_lastInput.showHbA1c);
    } else if (m_shown == Shown::NichtAktuell) {
        DrawZentrierterText(canvas, GetLanguageText(74), true);
    }
    pic->setImage(canvas.image());
    updateZoomCaption();
}

void StatisticsPage::updateZoomCaption()
{
    if (!m_zoom)
        return;
    m_zoom->setWindowTitle(AnsichtTitel(m_chartType));
}

// Strip and pie hovers put their text in the caption line; any other hover clears it, the HbA1c
// hint from refresh included.
void StatisticsPage::onHover(const DiagrammHover &hover)
{
    if (hover.kind == QLatin1String("strip") || hover.kind == QLatin1String("pie"))
        m_lblAbschnitt->setText(hover.text);
    else
        m_lblAbschnitt->clear();
}

// A hide Qt makes itself (switching tabs) is not spontaneous; a minimise comes from the window
// system and is.
void StatisticsPage::hideEvent(QHideEvent *event)
{
    // Leaving the page (another tab) closes the zoom window; minimising does not.
    if (!event->spontaneous())
        setZoom(false);
    QWidget::hideEvent(event);
}

// Mouse moves over the frame outside the picture hide the labels of both pictures; moves over the
// picture itself are accepted there and do not arrive here. The event always goes on.
bool StatisticsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        m_picture->hideDatenpunkt();
        if (m_zoom)
            m_zoom->picture()->hideDatenpunkt();
    }
    return QWidget::eventFilter(watched, event);
}

// The first date is searched again (force). Within 1000 days of today the run starts at once. When
// no date is found or it lies further back, only text 74 is drawn over the current picture, the
// page is marked not current, and the user starts the long run with "Aktualisieren".
void StatisticsPage::alleWerteZeigen()
{
    QDate first;
    {
        const WaitCursor wait;
        first = fErstesDatum(Paths::DataDirectory(), true);
    }
    if (first.isValid() && first.daysTo(Clock::today()) <= 1000) {
        refresh();
        return;
    }
    // Over the picture's current content; the user starts the long run with "Aktualisieren".
    QImage image = m_picture->image();
    // Before anything has been drawn, or after a resize, the old image does not fit, so a white
    // one of the picture's size is used.
    if (image.size() != m_picture->size()) {
        image = QImage(m_picture->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    QPainterCanvas canvas(image);
    DrawZentrierterText(canvas, GetLanguageText(74), false);
    m_picture->setImage(canvas.image());
    m_shown = Shown::NichtAktuell;
}

// The profile is read again on each visit. "Alle Werte" is not run on entry, since that run can
// read many months.
void StatisticsPage::enterPage()
{
    readProfile();
    if (zeitraum() != StatZeitraum::AlleWerte)
        refresh();
}

void StatisticsPage::setChartType(int type)
{
    // Buttons: types 0..3 use the button of the same number, type 4 (shaded course) shares button
    // 3, and types 5 and 6 use buttons 4 and 5, e.g. type 6 checks button 5.
    m_chartType = std::clamp(type, 0, kLetzteAnsicht);
    // The shaded course shares the course's button; the views after it have their own.
    const int button = m_chartType <= 3 ? m_chartType : m_chartType == 4 ? 3 : m_chartType - 1;
    for (int i = 0; i < 6; ++i)
        m_cmdGraf[i]->setChecked(i == button);
}

// Moves both dates by the days between them. Example: 1 Mar to 14 Mar is 13 days, so one step
// forward gives 14 Mar to 27 Mar. Equal dates move by one day. Nothing happens for "Alle Werte" or
// when a date field is invalid. The page switches to "Von" so the shifted dates are used as
// entered.
void StatisticsPage::shiftPeriod(int direction)
{
    const QDate von = m_von->datum();
    const QDate bis = m_bis->datum();
    if (!von.isValid() || !bis.isValid() || zeitraum() == StatZeitraum::AlleWerte)
        return;
    qint64 step = von.daysTo(bis);
    if (step <= 0)
        step = 1;
    setDates(von.addDays(direction * step), bis.addDays(direction * step));
    m_period[int(StatZeitraum::Von)]->setChecked(true);
    refresh();
}

// "Von" starts no run; the user sets the dates and presses "Aktualisieren".
void StatisticsPage::onPeriodClicked(StatZeitraum z)
{
    if (z == StatZeitraum::AlleWerte)
        alleWerteZeigen();
    else if (z != StatZeitraum::Von)
        refresh();
}

// Under "Alle Werte", or while the page is hidden, the first-date check decides whether to run.
void StatisticsPage::onSlotClicked()
{
    if (zeitraum() == StatZeitraum::AlleWerte || !isVisible())
        alleWerteZeigen();
    else
        refresh();
}

void StatisticsPage::onHbA1cClicked()
{
    if (zeitraum() == StatZeitraum::AlleWerte)
        alleWerteZeigen();
    else
        refresh();
}

// Only dates the user enters switch to the "Von" period.
void StatisticsPage::onDateChanged()
{
    if (m_settingDates)
        return;
    m_period[int(StatZeitraum::Von)]->setChecked(true);
}

// Button 3 switches between course (3) and shaded course (4) when pressed again while one of them
// is shown. Example: course shown, press gives 4, pressing again gives 3. Buttons 4 and 5 give
// types 5 and 6.
void StatisticsPage::onChartButton(int index)
{
    int type = index < 4 ? index : index + 1;
    if (index == 3 && m_chartType == 3)
        type = 4;
    else if (index == 3 && m_chartType == 4)
        type = 3;
    setChartType(type);
    refresh();
    m_picture->setFocus();
}

// An empty path means the dialog was cancelled; a written report is opened with the system's
// viewer.
void StatisticsPage::onPdf()
{
    const QString path = FileDialog::getSaveFileName(this, GetLanguageText(KonsensText::PdfSpeichern),
                                                     QString(), GetLanguageText(KonsensText::PdfFilter));
    if (path.isEmpty())
        return;
    if (writeDoctorReport(path))
        Shell::open(path);
}

// The report gets the page's profile and prepared input. A patient name is passed only in
// multi-patient mode.
bool StatisticsPage::writeDoctorReport(const QString &path)
{
    StatistikEingabe in;
    if (!prepare(m_chartType, in))
        return false;
    ArztberichtAuftrag a;
    a.profil = m_profil;
    a.eingabe = in;
    a.dataDirectory = Paths::DataDirectory();
    a.patient = Settings().multiPatient ? Settings().lastPatient : QString();
    QString error;
    {
        const WaitCursor wait;
        if (ArztberichtSchreiben(a, path, &error))
            return true;
    }
    MessageBox::warning(this, GetLanguageText(KonsensText::PdfFehler, error));
    return false;
}
