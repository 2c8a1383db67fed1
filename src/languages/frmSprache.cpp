/*
 * Builds the modal language dialog: a list of the languages whose file exists (German always),
 * radio buttons for the clock format and the bolus formula, and an accept button. When the current
 * list row changes, InitLanguage is called at once and the dialog's own texts are redone, so the
 * whole program switches before anything is stored. accept writes the language, clock and formula
 * to the settings file and to the in-memory Settings and ValueSettings. reject goes back to the
 * language captured in the constructor. Choose wraps construction and exec.
 */
#include "languages/frmSprache.h"

#include "languages/LanguageGui.h"
#include "languages/mLanguageText.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// Role that holds the language code in each list item, while the shown text is the name. Rows are
// matched and selected only through this role, because sorting changes their order.
constexpr int kCodeRole = Qt::UserRole;

// Built once, on the first call. Codes differ in length: "F" and "I" have one letter, the others
// two.
const QList<QPair<QString, QString>> &allLanguages()
{
    static const QList<QPair<QString, QString>> l = {{"DE", "Deutsch"},
                                                     {"EN", "English"},
                                                     {"NL", "Nederlands"},
                                                     {"DK", "Dansk"},
                                                     {"ES", "Español"},
                                                     {"F", "Français"},
                                                     {"SK", "Slovensky"},
                                                     {"CZ", "Cesky"},
                                                     {"HR", "Hrvatski"},
                                                     {"PL", "Polskie"},
                                                     {"I", "Italiano"},
                                                     {"SE", "Svenska"},
                                                     {"PT", "Português"},
                                                     {"FL", "Finnish"},
                                                     {"NO", "Norwegian"},
                                                     {"GR", "Griechisch"},
                                                     {"RU", "Russisch"},
                                                     {"TH", "Thai"},
                                                     {"MT", "Maltese"},
                                                     {"CT", "Català"},
                                                     {"HE", "Hebrew"},
                                                     {"TR", "Türkisch"},
                                                     {"D1", "Deutsch-Fun: Bayrisch"},
                                                     {"D2", "Deutsch-Fun: Schwäbisch"},
                                                     {"D3", "Deutsch-Fun: Ruhrpott"},
                                                     {"D4", "Deutsch-Fun: Wienerisch"},
                                                     {"D5", "Deutsch-Fun: Schwizerdütsch"},
                                                     {"D6", "Deutsch-Fun: Berlinerisch"},
                                                     {"D7", "Deutsch-Fun: Sächsisch"},
                                                     {"D8", "Deutsch-Fun: Kids"},
                                                     {"D9", "Deutsch-Fun: Teens"}};
    return l;
}
} // namespace

// Keeps the order of allLanguages. DE passes without any check; every other entry passes only when
// LanguageFilePath returns a non-empty path. With only the English file present, the result is DE
// and EN.
QList<QPair<QString, QString>> frmSprache::OfferedLanguages()
{
    QList<QPair<QString, QString>> offered;
    for (const auto &l : allLanguages())
        if (l.first == QLatin1String("DE") || !LanguageFilePath(l.first).isEmpty())
            offered << l;
    return offered;
}

// Appended to the fixed English hint label in the constructor.
QString frmSprache::SupportAddress()
{
    return QStringLiteral("https://www.glykodo.de/languages");
}

frmSprache::frmSprache(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSprache"));
    setModal(true);
    // Captured before any row can change the language, so reject has something to return to.
    m_languageOnOpen = LanguageCode();

    m_lblSpracheEN = new QLabel(QStringLiteral("Please select your language."), this);
    m_lblSpracheEN->setObjectName(QStringLiteral("lblSpracheEN"));
    m_lblSprache = new QLabel(this);
    m_lblSprache->setObjectName(QStringLiteral("lblSprache"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstSprache"));
    // Rows are sorted by the shown name, not by the order of allLanguages.
    m_list->setSortingEnabled(true);
    m_lblUebersetzer = new QLabel(this);
    m_lblUebersetzer->setObjectName(QStringLiteral("lblUebersetzer"));
    m_lblUebersetzer->setWordWrap(true);

    auto *clock = new QGroupBox(this);
    m_optAMPM = new QRadioButton(QStringLiteral("am/pm"), clock);
    m_optAMPM->setObjectName(QStringLiteral("optAMPM"));
    m_opt24H = new QRadioButton(QStringLiteral("24h"), clock);
    m_opt24H->setObjectName(QStringLiteral("opt24H"));
    auto *clockLayout = new QHBoxLayout(clock);
    clockLayout->addWidget(m_opt24H);
    clockLayout->addWidget(m_optAMPM);

    auto *bolus = new QGroupBox(this);
    m_optBE = new QRadioButton(QStringLiteral("Bolus = (x BE * BE Faktor)"), bolus);
    m_optBE->setObjectName(QStringLiteral("optBE"));
    m_optGramm = new QRadioButton(QStringLiteral("Bolus (US) = (x gr carbs / carb ratio)"), bolus);
    m_optGramm->setObjectName(QStringLiteral("optGramm"));
    auto *bolusLayout = new QVBoxLayout(bolus);
    bolusLayout->addWidget(m_optBE);
    bolusLayout->addWidget(m_optGramm);

    m_lblBezeichnung = new QLabel(
        QStringLiteral("Miss your language? Please visit language support section on ") + SupportAddress(),
        this);
    m_lblBezeichnung->setObjectName(QStringLiteral("lblBezeichnung"));
    m_lblBezeichnung->setWordWrap(true);
    m_lblBezeichnung->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_cmdUebernehmen = new QPushButton(this);
    m_cmdUebernehmen->setObjectName(QStringLiteral("cmdUebernehmen"));
    m_cmdUebernehmen->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblSpracheEN);
    layout->addWidget(m_lblSprache);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_lblUebersetzer);
    layout->addWidget(clock);
    layout->addWidget(bolus);
    layout->addWidget(m_lblBezeichnung);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdUebernehmen);
    layout->addLayout(buttons);

    // Applied before the list is filled, so the names are drawn in the font of the running
    // language.
    ApplyLanguageFont(this);
    for (const auto &l : OfferedLanguages()) {
        auto *item = new QListWidgetItem(l.second);
        item->setData(kCodeRole, l.first);
        m_list->addItem(item);
    }
    // Runs before the currentItemChanged connection is made, so marking the running language here
    // does not call InitLanguage. The match ignores case; when nothing matches, no row is current.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(kCodeRole).toString().compare(LanguageCode(), Qt::CaseInsensitive) == 0)
            m_list->setCurrentRow(i);

    // A missing or false AM/PM value selects 24h.
    const bool amPm = ParseBool(
        ReadSetting(QStringLiteral("Glykodo"), QStringLiteral("Einstellungen"), QStringLiteral("AM/PM")));
    (amPm ? m_optAMPM : m_opt24H)->setChecked(true);
    // Only the exact value "/" selects grams; any other value, or none, selects the BE formula.
    const bool grams = ReadSetting(QStringLiteral("Glykodo"), QStringLiteral("Einstellungen"),
                                   QStringLiteral("Bolus")) == QLatin1String("/");
    (grams ? m_optGramm : m_optBE)->setChecked(true);

    // Fills the texts that depend on the language.
    setTexts();
    // Keyboard moves through the list switch the language just as clicks do.
    connect(m_list, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { selectLanguage(item); });
    connect(m_cmdUebernehmen, &QPushButton::clicked, this, &frmSprache::accept);
    resize(420, 520);
}

void frmSprache::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // No row matched the running language in the constructor. The connection exists by now, so
    // selecting the first sorted row switches the program to that language at once; reject would
    // undo this.
    if (!m_list->currentItem() && m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->setFocus();
}

// item is null when the list loses its current item. The font is applied before the texts, so the
// new texts are drawn in the new language's font.
void frmSprache::selectLanguage(QListWidgetItem *item)
{
    if (!item)
        return;
    InitLanguage(item->data(kCodeRole).toString());
    ApplyLanguageFont(this);
    setTexts();
}

// Only these texts follow the chosen language; the English hint, the radio captions other than BE,
// and the support label stay fixed.
void frmSprache::setTexts()
{
    setWindowTitle(GetLanguageText(107));
    m_lblSprache->setText(GetLanguageText(108));
    // Hidden for English, because the fixed English label above already says the same.
    m_lblSprache->setVisible(LanguageCode() != QLatin1String("EN"));
    m_cmdUebernehmen->setText(GetLanguageText(530));
    m_lblUebersetzer->setText(GetLanguageText(901));
    m_optBE->setText(GetLanguageText(109));
}

// An empty code falls back to DE, and that language is loaded so the running texts match what is
// stored.
void frmSprache::accept()
{
    QString code = LanguageCode();
    if (code.isEmpty()) {
        code = QStringLiteral("DE");
        InitLanguage(code);
    }
    const QString app = QStringLiteral("Glykodo");
    const QString section = QStringLiteral("Einstellungen");
    WriteSetting(app, section, QStringLiteral("Sprache"), code);
    WriteSetting(app, section, QStringLiteral("AM/PM"),
                 m_optAMPM->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The same encoding the constructor reads back: "*" for the BE formula and "/" for grams.
    WriteSetting(app, section, QStringLiteral("Bolus"),
                 m_optBE->isChecked() ? QStringLiteral("*") : QStringLiteral("/"));
    Settings().language = code;
    Settings().amPm = m_optAMPM->isChecked();
    Settings().bolusFormula = m_optBE->isChecked() ? QStringLiteral("*") : QStringLiteral("/");
    ValueSettings().amPm = Settings().amPm;
    // Keeps the stored language as the one to return to, so closing later does not switch the
    // texts.
    m_languageOnOpen = code;
    QDialog::accept();
}

void frmSprache::reject()
{
    // Nothing was stored, so the texts go back to the language the program runs in.
    if (LanguageCode() != m_languageOnOpen)
        InitLanguage(m_languageOnOpen);
    QDialog::reject();
}

// Stack-allocated and modal. Returns true only when the accept button was used.
bool frmSprache::Choose(QWidget *parent)
{
    frmSprache dlg(parent);
    return dlg.exec() == QDialog::Accepted;
}
