/*
 * Modal date picker with a year row, a month list and a day grid. Every date change goes through
 * setDate, which checks the range and ignores an unchanged date. refresh then pushes m_date into
 * every widget. While refresh runs, m_refreshing makes the month list's row signal a no-op, so
 * refresh does not re-enter setDate.
 */
#include "ui/frmKalender.h"

#include "store/Clock.h"
#include "store/mGlobSub.h"
#include "ui/DateFieldModel.h"
#include "ui/KalenderGridWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
QString textOr(int id, const QString &fallback)
{
    return ProvidedText(id, fallback);
}

QToolButton *arrowButton(Qt::ArrowType arrow, const char *name, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    // Auto-repeat keeps stepping while the arrow is held down.
    b->setAutoRepeat(true);
    b->setAutoRaise(true);
    return b;
}
} // namespace

frmKalender::frmKalender(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKalender"));
    setModal(true);

    m_prevYear = arrowButton(Qt::LeftArrow, "cmdJahrZurueck", QStringLiteral("Vorheriges Jahr"), this);
    m_nextYear = arrowButton(Qt::RightArrow, "cmdJahrVor", QStringLiteral("Nächstes Jahr"), this);
    m_year = new QLabel(this);
    m_year->setObjectName(QStringLiteral("lblJahr"));
    m_year->setAlignment(Qt::AlignCenter);
    QFont yf = m_year->font();
    yf.setBold(true);
    yf.setPointSizeF(yf.pointSizeF() * 1.3);
    m_year->setFont(yf);
    // The width fits four digits plus padding, so the label does not change size between years.
    m_year->setMinimumWidth(QFontMetrics(yf).horizontalAdvance(QStringLiteral("0000")) + 16);

    m_prevMonth = arrowButton(Qt::UpArrow, "cmdMonatZurueck", QStringLiteral("Vorheriger Monat"), this);
    m_nextMonth = arrowButton(Qt::DownArrow, "cmdMonatVor", QStringLiteral("Nächster Monat"), this);
    m_months = new QListWidget(this);
    m_months->setObjectName(QStringLiteral("lstMonat"));
    const QLocale loc;
    int widest = 0;
    for (int m = 1; m <= 12; ++m) {
        // Text ids 801 to 812 name the months, with the locale's standalone name as fallback.
        const QString name = textOr(800 + m, loc.standaloneMonthName(m));
        m_months->addItem(name);
        widest = qMax(widest, m_months->fontMetrics().horizontalAdvance(name));
    }
    m_months->setFixedWidth(widest + 28);
    // The height holds all twelve rows plus the frame, so no scrolling is needed.
    m_months->setFixedHeight(m_months->sizeHintForRow(0) * 12 + 2 * m_months->frameWidth() + 2);
    m_months->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_months->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_grid = new KalenderGridWidget(this);
    m_grid->setObjectName(QStringLiteral("grdTage"));

    m_today = new QPushButton(QStringLiteral("&Heute"), this);
    m_today->setObjectName(QStringLiteral("cmdHeute"));
    // With auto-default off, Enter goes to the accept button.
    m_today->setAutoDefault(false);
    m_ok = new QPushButton(textOr(530, QStringLiteral("Ü&bernehmen")), this);
    m_ok->setObjectName(QStringLiteral("cmdUebernehmen"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(textOr(531, QStringLiteral("&Abbrechen")), this);
    m_cancel->setObjectName(QStringLiteral("cmdAbbrechen"));
    m_cancel->setAutoDefault(false);

    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(m_prevYear);
    yearRow->addWidget(m_year);
    yearRow->addWidget(m_nextYear);
    yearRow->addStretch();
    yearRow->addWidget(m_today);

    auto *monthCol = new QVBoxLayout;
    monthCol->setSpacing(2);
    monthCol->addWidget(m_prevMonth, 0, Qt::AlignHCenter);
    monthCol->addWidget(m_months);
    monthCol->addWidget(m_nextMonth, 0, Qt::AlignHCenter);
    monthCol->addStretch();

    auto *middle = new QHBoxLayout;
    middle->addLayout(monthCol);
    middle->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *root = new QVBoxLayout(this);
    root->addLayout(yearRow);
    root->addLayout(middle, 1);
    root->addLayout(buttons);

    connect(m_prevYear, &QToolButton::clicked, this, [this] { stepYear(-1); });
    connect(m_nextYear, &QToolButton::clicked, this, [this] { stepYear(1); });
    connect(m_prevMonth, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(m_nextMonth, &QToolButton::clicked, this, [this] { stepMonth(1); });
    connect(m_months, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_refreshing || row < 0)
            return;
        const QDate first(m_date.year(), row + 1, 1);
        // The day is clamped to the new month: 31 March moved to row 1 of 2024 gives 29 February
        // 2024.
        setDate(QDate(first.year(), first.month(), qMin(m_date.day(), first.daysInMonth())));
    });
    // A single click only selects; a double click also closes with accept.
    connect(m_grid, &KalenderGridWidget::dayChosen, this, &frmKalender::setDate);
    connect(m_grid, &KalenderGridWidget::dayDoubleClicked, this, [this](const QDate &d) {
        setDate(d);
        accept();
    });
    connect(m_today, &QPushButton::clicked, this, [this] { setDate(Clock::today()); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setStartDate(Clock::today());
    m_grid->setFocus();
}

void frmKalender::setStartDate(const QDate &d)
{
    m_start = d.isValid() ? d : Clock::today();
    // Clearing m_date stops setDate from skipping a start date equal to the previous date.
    m_date = QDate();
    setDate(m_start);
}

void frmKalender::setDate(const QDate &d)
{
    // Years outside 1 to 9999 are refused, and an unchanged date returns early so refresh runs
    // once per real change.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999 || d == m_date)
        return;
    m_date = d;
    refresh();
}

void frmKalender::stepYear(int delta)
{
    setDate(m_date.addYears(delta)); // 29 February becomes 28 February
}

void frmKalender::stepMonth(int delta)
{
    setDate(m_date.addMonths(delta)); // 31st becomes the month's last day
}

QString frmKalender::captionFor(const QDate &d)
{
    // 5 March 2024 gives "05.03.2024  KW " followed by the KalenderWoche number.
    return d.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  KW ") +
           QString::number(KalenderWoche(d));
}

void frmKalender::refresh()
{
    // setCurrentRow below emits currentRowChanged; the flag makes that handler return at once.
    m_refreshing = true;
    m_year->setText(QString::number(m_date.year()));
    m_months->setCurrentRow(m_date.month() - 1);
    m_grid->setDate(m_date);
    // Arrows are disabled at the range edges, where setDate would refuse the step anyway.
    m_prevYear->setEnabled(m_date.year() > 1);
    m_nextYear->setEnabled(m_date.year() < 9999);
    // The back-month arrow works from 1 February of year 1; the forward arrow works up to 30
    // November 9999.
    m_prevMonth->setEnabled(m_date > QDate(1, 1, 31));
    m_nextMonth->setEnabled(m_date < QDate(9999, 12, 1));
    setWindowTitle(captionFor(m_date));
    m_refreshing = false;
}
