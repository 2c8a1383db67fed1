#include "evaluation/StatisticsPage.h"

#include "evaluation/DiaryMonthReader.h"
#include "evaluation/QPainterCanvas.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/StatisticsRun.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "ui/MessageBox.h"
#include "ui/OrvDate.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Shows the wait cursor for the life of the object.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

const char *const kPeriodNames[7] = {"optBereich2Wochen", "optBereich1Monat",  "optBereich6Wochen",
                                     "optBereich2Monate", "optBereich3Monate", "optBereichAlleWerte",
                                     "optBereich"};

} // namespace

// ---------------------------------------------------------------------------------------------

StatPictureWidget::StatPictureWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatPictureWidget::setImage(const QImage &image)
{
    m_image = image;
    update();
}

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

void StatPictureWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

// ---------------------------------------------------------------------------------------------

StatisticsPage::StatisticsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatisticsPage"));
    buildUi();
    applyTexts();
}

StatisticsPage::~StatisticsPage() = default;

void StatisticsPage::buildUi()
{
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("picStatistikFrame"));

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
        if (i < 6)
            left->addWidget(m_period[i]);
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
    connect(m_chkHbA1c, &QCheckBox::clicked, this, &StatisticsPage::onHbA1cClicked);

    m_cmdAktualisieren = new QPushButton(this);
    m_cmdAktualisieren->setObjectName(QStringLiteral("cmdAktualisieren"));
    left->addWidget(m_cmdAktualisieren);
    connect(m_cmdAktualisieren, &QPushButton::clicked, this, &StatisticsPage::refresh);
    left->addStretch();

    // Right: the picture, the caption line below it and the chart buttons.
    auto *right = new QVBoxLayout(frame);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    m_picture = new StatPictureWidget(frame);
    m_picture->setObjectName(QStringLiteral("picStatistik"));
    right->addWidget(m_picture, 1);
    auto *bottom = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_cmdGraf[i] = new QToolButton(frame);
        m_cmdGraf[i]->setObjectName(QStringLiteral("cmdGraf"));
        m_cmdGraf[i]->setProperty("index", i);
        m_cmdGraf[i]->setCheckable(true);
        m_cmdGraf[i]->setAutoExclusive(true);
        bottom->addWidget(m_cmdGraf[i]);
        connect(m_cmdGraf[i], &QToolButton::clicked, this, [this, i] { onChartButton(i); });
    }
    m_cmdGraf[2]->setChecked(true);
    // Only the table exists until charts are registered: the other buttons stay greyed.
    for (int i = 0; i < 4; ++i)
        m_cmdGraf[i]->setEnabled(i == 2 || HasStatChartHook());
    bottom->addStretch(1);
    m_lblAbschnitt = new QLabel(frame);
    m_lblAbschnitt->setObjectName(QStringLiteral("lblAbschnitt"));
    m_lblAbschnitt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(m_lblAbschnitt);
    right->addLayout(bottom);
    connect(m_picture, &StatPictureWidget::resized, this, &StatisticsPage::repaintPicture);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(frame, 1);
}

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
    for (int i = 0; i < 4; ++i) {
        m_cmdGraf[i]->setText(GetLanguageText(119 + i));
        m_cmdGraf[i]->setToolTip(GetLanguageText(119 + i));
    }
}

void StatisticsPage::readProfile()
{
    m_profil = StatProfilLesen(Paths::DataDirectory());
    m_profileRead = true;
    for (int i = 0; i < 8 && i < m_profil.slotTexts.size(); ++i)
        m_slots[i]->setToolTip(m_profil.slotTexts[i]);
}

StatZeitraum StatisticsPage::zeitraum() const
{
    for (int i = 0; i < 7; ++i)
        if (m_period[i]->isChecked())
            return StatZeitraum(i);
    return StatZeitraum::Wochen2;
}

int StatisticsPage::slotIndex() const
{
    for (int i = 0; i < 8; ++i)
        if (m_slots[i]->isChecked())
            return i;
    return kSlotAlleZeiten;
}

const Statistikergebnis &StatisticsPage::ergebnis() const
{
    return LetztesStatistikergebnis();
}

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
    if (a.slotIndex != kSlotAlleZeiten) {
        const QSignalBlocker block(m_chkHbA1c);
        m_chkHbA1c->setChecked(false);
    }
    setDates(v.eingabe.start, v.eingabe.end);
    in = v.eingabe;
    return true;
}

void StatisticsPage::refresh()
{
    const WaitCursor wait;
    StatistikEingabe in;
    if (!prepare(m_chartType, in))
        return;
    const QSize size = m_picture->size();
    QPainterCanvas canvas(size.width(), size.height());
    DiaryMonthReader reader(Paths::DataDirectory());
    m_lastData = DrawStatistiken(canvas, in, reader, LetztesStatistikergebnis());
    m_lastInput = in;
    m_lastResult = LetztesStatistikergebnis();
    m_shown = Shown::Run;
    m_picture->setImage(canvas.image());
    if (m_lastData.werteVorhanden && (!in.showHbA1c || in.chartType == 2)) {
        QString t = GetLanguageText(118);
        if (!in.showHbA1c)
            t += QStringLiteral(" (") + StatZahl(m_lastResult.StatHbA1c, 1) + QLatin1Char(')');
        m_lblAbschnitt->setText(t);
    } else {
        m_lblAbschnitt->clear();
    }
    emit statisticsUpdated();
}

bool StatisticsPage::drawInto(Canvas &canvas, int chartType, StatistikDaten *data)
{
    StatistikEingabe in;
    if (!prepare(chartType, in))
        return false;
    DiaryMonthReader reader(Paths::DataDirectory());
    const StatistikDaten d = DrawStatistiken(canvas, in, reader, LetztesStatistikergebnis());
    if (data)
        *data = d;
    return true;
}

void StatisticsPage::repaintPicture()
{
    const QSize size = m_picture->size();
    if (m_shown == Shown::Nothing)
        return;
    QPainterCanvas canvas(size.width(), size.height());
    if (m_shown == Shown::Run)
        ZeichneStatistiken(canvas, m_lastInput, m_lastData, m_lastResult);
    else
        DrawZentrierterText(canvas, GetLanguageText(74), true);
    m_picture->setImage(canvas.image());
}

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
    if (image.size() != m_picture->size()) {
        image = QImage(m_picture->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    QPainterCanvas canvas(image);
    DrawZentrierterText(canvas, GetLanguageText(74), false);
    m_picture->setImage(canvas.image());
    m_shown = Shown::NichtAktuell;
}

void StatisticsPage::enterPage()
{
    readProfile();
    if (zeitraum() != StatZeitraum::AlleWerte)
        refresh();
}

void StatisticsPage::setChartType(int type)
{
    m_chartType = std::clamp(type, 0, 4);
    for (int i = 0; i < 4; ++i)
        m_cmdGraf[i]->setChecked(i == std::min(m_chartType, 3));
}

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

void StatisticsPage::onPeriodClicked(StatZeitraum z)
{
    if (z == StatZeitraum::AlleWerte)
        alleWerteZeigen();
    else if (z != StatZeitraum::Von)
        refresh();
}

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

void StatisticsPage::onDateChanged()
{
    if (m_settingDates)
        return;
    m_period[int(StatZeitraum::Von)]->setChecked(true);
}

void StatisticsPage::onChartButton(int index)
{
    int type = index;
    if (index == 3 && m_chartType == 3)
        type = 4;
    else if (index == 3 && m_chartType == 4)
        type = 3;
    setChartType(type);
    refresh();
    m_picture->setFocus();
}
