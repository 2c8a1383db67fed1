/*
 * Builds the about page as one centred column: icon, an enlarged bold title, the claim, the
 * translator's credit and the program and data folders. The constructor only lays out the widgets
 * and then calls refresh, which fills every text from the language table and the current paths, so
 * the page is complete before it is first shown and can be refreshed again after a language or
 * folder change.
 */
#include "app/AboutPage.h"

#include "languages/mLanguageText.h"
#include "store/Settings.h"
#include "ui/PageIcon.h"

#include <QLabel>
#include <QVBoxLayout>

AboutPage::AboutPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AboutPage"));
    auto *box = new QVBoxLayout(this);
    box->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(PageIcon::pixmap(PageIcon::Ueber, 48));
    icon->setAlignment(Qt::AlignHCenter);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitel"));
    m_title->setAlignment(Qt::AlignHCenter);
    QFont f = m_title->font();
    // The title is 1.6 times the label's default point size and bold, e.g. a 9 pt default gives
    // 14.4 pt.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    m_title->setFont(f);
    m_claim = new QLabel(this);
    m_claim->setObjectName(QStringLiteral("lblClaim"));
    m_claim->setAlignment(Qt::AlignHCenter);
    m_translator = new QLabel(this);
    m_translator->setObjectName(QStringLiteral("lblUebersetzer"));
    m_translator->setAlignment(Qt::AlignHCenter);
    m_translator->setWordWrap(true);
    m_folders = new QLabel(this);
    m_folders->setObjectName(QStringLiteral("lblOrdner"));
    // Selectable by mouse so the folder paths can be copied out of the page.
    m_folders->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folders->setWordWrap(true);
    // The stretches above and below the block keep it centred vertically however tall the page is.
    box->addStretch();
    box->addWidget(icon);
    box->addWidget(m_title);
    box->addWidget(m_claim);
    box->addWidget(m_translator);
    box->addSpacing(12);
    box->addWidget(m_folders);
    box->addStretch();
    refresh();
}

void AboutPage::refresh()
{
    // The version comes from kVersionText, read as Latin-1.
    m_title->setText(QStringLiteral("Glykodo %1").arg(QString::fromLatin1(kVersionText)));
    m_claim->setText(GetLanguageText(84));
    const QString credit = GetLanguageText(901);
    m_translator->setText(credit);
    // Language text 901 is empty where no translator credit is given; the label is then hidden so
    // it leaves no blank line.
    m_translator->setVisible(!credit.isEmpty());
    // Two lines: the program folder first, then the data directory.
    m_folders->setText(QStringLiteral("%1\n%2").arg(Paths::ProgramFolder(), Paths::DataDirectory()));
}
