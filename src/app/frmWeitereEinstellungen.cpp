/*
 * Builds a dialog that shows four chart limits taken from the patient profile, along with the
 * chart and print options from the stored settings. The displayed limit texts are kept in m_shown
 * so that Schliessen can tell which of them the user edited. Schliessen writes the profile back
 * only when a limit text changed, always writes the four flags, then rereads the settings and
 * emits chartOptionsChanged.
 */
#include "app/frmWeitereEinstellungen.h"

#include "languages/mLanguageText.h"
#include "online/OnlineGui.h"
#include "store/Profile.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// The one settings section that all four flag writes in Schliessen go into.
const QString kSection = QStringLiteral("Einstellungen");
QString profilePath()
{
    // The profile path is resolved from the data directory on every call, so reading and writing
    // both follow the current directory.
    return ProfilePathOf(Paths::DataDirectory());
}
} // namespace

frmWeitereEinstellungen::frmWeitereEinstellungen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWeitereEinstellungen"));
    setWindowTitle(QStringLiteral("Weitere Einstellungen"));
    auto *outer = new QVBoxLayout(this);

    // The profile is read once here to fill the four fields and to put its unit into the two chart
    // labels.
    const ProfileData profile = ReadProfile(profilePath(), false);
    auto *limits = new QGroupBox(QStringLiteral("Grafiken"), this);
    auto *form = new QFormLayout(limits);
    const char *names[4] = {"txtGrafikMin", "txtGrafikMax", "txtHbA1cGrenze", "txtInsulinKGGrenze"};
    const QString labels[4] = {QStringLiteral("Minimum (%1)").arg(profile.unit),
                               QStringLiteral("Maximum (%1)").arg(profile.unit),
                               QStringLiteral("HbA1c-Grenze (%)"), QStringLiteral("Insulin/kg-Grenze")};
    const double values[4] = {profile.chartMin, profile.chartMax, profile.hba1cLimit, profile.insulinPerKg};
    for (int i = 0; i < 4; ++i) {
        // NumberText formats the value, and that exact text is saved in m_shown. A field whose
        // text the user leaves unchanged, for example "40" left as "40", therefore never counts as
        // edited.
        m_limit[i] = new QLineEdit(NumberText(values[i]), limits);
        m_limit[i]->setObjectName(QString::fromLatin1(names[i]));
        m_shown[i] = m_limit[i]->text();
        form->addRow(labels[i], m_limit[i]);
    }
    outer->addWidget(limits);

    const AppSettings &s = Settings();
    m_variableY = new QCheckBox(QStringLiteral("Einteilung der Y-Achse dynamisch"), this);
    m_variableY->setObjectName(QStringLiteral("chkVariableYAchse"));
    m_variableY->setChecked(s.variableYAxis);
    m_targetLines = new QCheckBox(QStringLiteral("Linien für Zielbereich anzeigen"), this);
    m_targetLines->setObjectName(QStringLiteral("chkZielbereichMarkieren"));
    m_targetLines->setChecked(s.markTargetRange);
    outer->addWidget(m_variableY);
    outer->addWidget(m_targetLines);
    auto *showBox = new QHBoxLayout;
    m_a1c = new QRadioButton(QStringLiteral("HbA1C"), this);
    m_a1c->setObjectName(QStringLiteral("optShowA1C_1"));
    m_stdDev = new QRadioButton(QStringLiteral("Standardabweichung (Stab)"), this);
    m_stdDev->setObjectName(QStringLiteral("optShowA1C_0"));
    (s.showA1C ? m_a1c : m_stdDev)->setChecked(true);
    showBox->addWidget(m_a1c);
    showBox->addWidget(m_stdDev);
    showBox->addStretch();
    outer->addLayout(showBox);
    m_pageBreak = new QCheckBox(QStringLiteral("Ausdruck: Seitenwechsel nach Sonntag"), this);
    m_pageBreak->setObjectName(QStringLiteral("chkPageBrakeSunday"));
    m_pageBreak->setChecked(s.pageBreakSunday);
    outer->addWidget(m_pageBreak);

    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("cmdSchliessen"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] {
        // The settings are stored before accept, so they are already written when exec returns to
        // the caller.
        Schliessen();
        accept();
    });
    auto *updateCheck = new QPushButton(GetLanguageText(601), this);
    updateCheck->setObjectName(QStringLiteral("cmdUpdateCheck"));
    connect(updateCheck, &QPushButton::clicked, this, [this] { OnlineGui::RunUpdateCheck(this, true); });
    auto *row = new QHBoxLayout;
    row->addWidget(updateCheck);
    row->addStretch();
    row->addWidget(close);
    outer->addLayout(row);
}

void frmWeitereEinstellungen::Schliessen()
{
    bool edited = false;
    for (int i = 0; i < 4; ++i)
        edited |= m_limit[i]->text() != m_shown[i];
    // The profile is reread from disk rather than reused from the constructor, so all its other
    // fields keep their stored values.
    if (edited) {
        ProfileData p = ReadProfile(profilePath(), false);
        // When any one text changed, all four limits are parsed again and written together.
        p.chartMin = ParseNumber(m_limit[0]->text());
        p.chartMax = ParseNumber(m_limit[1]->text());
        p.hba1cLimit = ParseNumber(m_limit[2]->text());
        p.insulinPerKg = ParseNumber(m_limit[3]->text());
        WriteProfile(profilePath(), p);
    }
    // Each flag is stored as the text "1" or "0".
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    WriteSetting(QString(), kSection, QStringLiteral("VariableYAchse"), flag(m_variableY->isChecked()));
    WriteSetting(QString(), kSection, QStringLiteral("ZielbereichMarkieren"),
                 flag(m_targetLines->isChecked()));
    WriteSetting(QString(), kSection, QStringLiteral("ShowA1C"), flag(m_a1c->isChecked()));
    WriteSetting(QString(), kSection, QStringLiteral("PageBrakeSunday"), flag(m_pageBreak->isChecked()));
    // Rereading the settings makes Settings() return the new flags before the signal arrives;
    // frmMain responds to that signal by re-entering the statistics page.
    ReadAllSettings();
    emit chartOptionsChanged();
}
