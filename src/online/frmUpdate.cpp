/*
 * Builds the update dialog from an UpdateDialogData copy kept in m_data: a seven-column component
 * list, read-only news and change-log panes, the notify radio pair, the interval combo and the
 * e-mail field. The buttons hand off to free functions. Closing goes through Schliessen to
 * ApplyUpdateDialogClose and then accept. The download button stores a valid address and opens the
 * site's download address in the browser. The security button shows the info for m_data.language.
 * showEvent only moves the window after Qt has placed it.
 */
#include "online/frmUpdate.h"

#include "languages/mLanguageText.h"
#include "online/OnlineGui.h"
#include "ui/Shell.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

frmUpdate::frmUpdate(const UpdateDialogData &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Glykodo-Update"));
    auto *outer = new QVBoxLayout(this);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("tlstVersion"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(false);
    m_list->setWordWrap(true);
    m_list->setHeaderLabels({QStringLiteral("New"), GetLanguageText(510), QStringLiteral("Version installed"),
                             QStringLiteral("Version ") + data.siteName, GetLanguageText(225),
                             GetLanguageText(172), QStringLiteral("File")});
    // The original column stops (20|120|180|250|330|430|590), widened so that names and
    // versions fit in today's fonts.
    const int widths[] = {36, 190, 120, 140, 110, 180, 160};
    // The bound of 7 has to match both the header labels and the widths array, so a new column
    // means changing all three.
    for (int c = 0; c < 7; ++c)
        m_list->setColumnWidth(c, widths[c]);
    for (const UpdateRow &r : data.rows) {
        // Column 0 shows "!" whenever mark is non-empty, whatever the mark holds. The component's
        // reply name is kept in UserRole of column 0 rather than in a visible column.
        auto *item = new QTreeWidgetItem(m_list, {r.mark.isEmpty() ? QString() : QStringLiteral("!"), r.desc,
                                                  r.installed, r.offered, r.date, r.comment, r.filename});
        item->setData(0, Qt::UserRole, r.name);
        item->setTextAlignment(0, Qt::AlignCenter);
        // A marked row is bold in all seven columns, not only in the mark column.
        if (!r.mark.isEmpty()) {
            QFont bold = item->font(0);
            bold.setBold(true);
            for (int c = 0; c < 7; ++c)
                item->setFont(c, bold);
        }
    }
    m_list->setMinimumHeight(140);
    // The list and the text row below both get stretch 2, so extra height is shared equally
    // between them. The option grid and the buttons keep their natural height.
    outer->addWidget(m_list, 2);

    // Both panes use the system's fixed-pitch font, so plain text laid out in columns keeps its
    // alignment.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto *texts = new QHBoxLayout;
    auto *newsBox = new QVBoxLayout;
    newsBox->addWidget(new QLabel(QStringLiteral("News:"), this));
    m_news = new QPlainTextEdit(data.news, this);
    m_news->setObjectName(QStringLiteral("txtNews"));
    m_news->setReadOnly(true);
    m_news->setFont(fixed);
    newsBox->addWidget(m_news);
    auto *logBox = new QVBoxLayout;
    auto *logLabel = new QLabel(QStringLiteral("Change-Log:"), this);
    logLabel->setObjectName(QStringLiteral("lblChangeLog"));
    logBox->addWidget(logLabel);
    m_changeLog = new QPlainTextEdit(data.changeLog, this);
    m_changeLog->setObjectName(QStringLiteral("txtChangeLog"));
    m_changeLog->setReadOnly(true);
    m_changeLog->setFont(fixed);
    logBox->addWidget(m_changeLog);
    texts->addLayout(newsBox);
    texts->addLayout(logBox);
    outer->addLayout(texts, 2);

    auto *grid = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        m_notify[i] = new QRadioButton(GetLanguageText(595 + i), this);
        m_notify[i]->setObjectName(QStringLiteral("optNotify_%1").arg(i));
        // The notify buttons are created even for a manual check, just hidden, and index 0 is
        // checked below. Schliessen can therefore always read m_notify[1], and for a manual run it
        // is false, which means no version is skipped.
        m_notify[i]->setVisible(!data.manual);
        grid->addWidget(m_notify[i], i, 0, 1, 2);
    }
    m_notify[0]->setChecked(true);
    auto *intervalLabel = new QLabel(GetLanguageText(603), this);
    intervalLabel->setObjectName(QStringLiteral("lblIntervall"));
    m_interval = new QComboBox(this);
    m_interval->setObjectName(QStringLiteral("cboZeitraum"));
    m_interval->addItems(
        {GetLanguageText(177), GetLanguageText(178), GetLanguageText(60), GetLanguageText(61)});
    // A preset outside 0..3 falls back to the first entry, e.g. data.interval 5 or -1 selects
    // index 0.
    m_interval->setCurrentIndex(data.interval >= 0 && data.interval <= 3 ? data.interval : 0);
    intervalLabel->setBuddy(m_interval);
    grid->addWidget(intervalLabel, 2, 0);
    grid->addWidget(m_interval, 2, 1);
    auto *emailLabel = new QLabel(GetLanguageText(597), this);
    emailLabel->setObjectName(QStringLiteral("lblEmail"));
    m_email = new QLineEdit(data.email, this);
    m_email->setObjectName(QStringLiteral("txtEmail"));
    emailLabel->setBuddy(m_email);
    grid->addWidget(emailLabel, 3, 0);
    grid->addWidget(m_email, 3, 1);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    auto *download = new QPushButton(QStringLiteral("Glykodo-Download"), this);
    download->setObjectName(QStringLiteral("cmdDownload"));
    auto *security = new QPushButton(QStringLiteral("Security-Info"), this);
    security->setObjectName(QStringLiteral("cmdSecurityInfo"));
    auto *close = new QPushButton(GetLanguageText(130), this);
    close->setObjectName(QStringLiteral("cmdSchliessen"));
    // As the default button, cmdSchliessen also answers Enter, so Enter stores the choices too.
    close->setDefault(true);
    buttons->addWidget(download);
    buttons->addWidget(security);
    buttons->addStretch();
    buttons->addWidget(close);
    outer->addLayout(buttons);
    connect(download, &QPushButton::clicked, this, &frmUpdate::Download);
    connect(security, &QPushButton::clicked, this,
            [this] { OnlineGui::ShowSecurityInfo(this, m_data.language); });
    // Schliessen runs before accept, so the choices are stored while the widgets still hold them.
    // Escape or the window's close button rejects without this lambda and stores nothing.
    connect(close, &QPushButton::clicked, this, [this] {
        Schliessen();
        accept();
    });
    resize(980, 560);
}

void frmUpdate::Schliessen()
{
    // The raw combo index and the untrimmed text are passed on; ApplyUpdateDialogClose decides
    // what is stored.
    ApplyUpdateDialogClose(m_data, m_notify[1]->isChecked(), m_interval->currentIndex(), m_email->text());
}

void frmUpdate::Download()
{
    // The trimmed address is stored only when IsValidEmail accepts it (it contains "@" and not the
    // product's own domain). It still goes into downloadUrl when it is invalid or empty.
    const QString address = m_email->text().trimmed();
    if (UpdateCheckRules::IsValidEmail(address))
        StoreUpdateEmail(address);
    Shell::open(m_data.downloadUrl(address));
}

void frmUpdate::showEvent(QShowEvent *event)
{
    // The base call comes first, so the frame geometry checked below is the one Qt has just set.
    QDialog::showEvent(event);
    // Keep the dialog at least 120 twips (8 px) inside the screen's right and bottom edges.
    if (QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        QRect g = frameGeometry();
        // Example: with avail.right() 1919 and g.right() 1916, the check 1916 > 1911 holds, so the
        // frame moves 5 px left to end at 1911. Only the right and bottom edges are checked.
        const int margin = 8;
        if (g.right() > avail.right() - margin)
            g.moveRight(avail.right() - margin);
        if (g.bottom() > avail.bottom() - margin)
            g.moveBottom(avail.bottom() - margin);
        // The window is moved only when one of the two clamps changed the position.
        if (g.topLeft() != frameGeometry().topLeft())
            move(g.topLeft());
    }
}
