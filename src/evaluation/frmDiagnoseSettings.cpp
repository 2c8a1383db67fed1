/*
 * A modal dialog for editing the diagnosis grade limits. It has a preset combo box and four group
 * boxes, one per category, each with four grade captions, three limit boxes with their comparison
 * signs, a closing line and a unit label. DiagnosisLimitsModel holds the values, and the boxes
 * only show them. load() fills the captions, seeds the model with preset 1, overlays what the
 * laboratory file holds, and then copies the model into the boxes. Typing flows from box to model,
 * a preset choice flows from model to boxes, and closing by button or Escape saves the model
 * before accepting.
 */
#include "evaluation/frmDiagnoseSettings.h"

#include "languages/mLanguageText.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

// Per-category tables in DiagKategorie order. These are the object-name stems of the limit boxes,
// which buildUi suffixes with 1 to 3, so category 1's second box is "txtHbA1c2".
const char *const kBoxNames[kDiagKategorien] = {"txtMH", "txtHbA1c", "txtStab", "txtPP"};
const char *const kFrameNames[kDiagKategorien] = {"fraMesshaeufigkeit", "fraHbA1c", "fraStab", "fraPP"};
// Language-text ids of the frame titles; withoutColon strips a trailing colon from each.
constexpr int kFrameText[kDiagKategorien] = {195, 159, 160, 196};
// Comparison signs of the three limit lines; the last line reads "darunter" / "darüber".
const char16_t *const kSigns[kDiagKategorien][3] = {
    {u">", u"=", u"="},
    {u"<", u"<", u"<"},
    {u"\u2264", u"\u2264", u"\u2264"},
    {u"\u2264", u"\u2264", u"<"},
};
// Language-text id of each category's fourth line, which stands under the three limit rows.
constexpr int kLastLineText[kDiagKategorien] = {218, 217, 217, 217};

// Trims the text and then drops one trailing colon, so "abc: " becomes "abc" and "abc" stays as it
// is.
QString withoutColon(QString s)
{
    s = s.trimmed();
    if (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s;
}

} // namespace

frmDiagnoseSettings::frmDiagnoseSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDiagnoseSettings"));
    // No close box: the limits are kept by "Schließen" (Escape does the same).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // buildUi must run first, because applyTexts writes into the labels and combo box it creates.
    buildUi();
    applyTexts();
}

void frmDiagnoseSettings::buildUi()
{
    auto *top = new QVBoxLayout(this);
    m_lblQualitaet = new QLabel(this);
    m_lblQualitaet->setObjectName(QStringLiteral("lblQualitaet"));
    m_lblQualitaet->setWordWrap(true);
    top->addWidget(m_lblQualitaet);
    m_cboQualitaet = new QComboBox(this);
    m_cboQualitaet->setObjectName(QStringLiteral("cboQualitaet"));
    m_lblQualitaet->setBuddy(m_cboQualitaet);
    top->addWidget(m_cboQualitaet);
    // activated is emitted only for a choice made by the user, not for applyTexts's
    // setCurrentIndex(-1), so a preset is applied only when one is picked.
    connect(m_cboQualitaet, &QComboBox::activated, this, &frmDiagnoseSettings::onPreset);

    auto *grid = new QGridLayout;
    for (int k = 0; k < kDiagKategorien; ++k) {
        auto *frame = new QGroupBox(this);
        frame->setObjectName(QString::fromLatin1(kFrameNames[k]));
        m_frames[k] = frame;
        auto *g = new QGridLayout(frame);
        g->setVerticalSpacing(3);
        // Column 0 holds the four grade captions. Rows 0 to 2 put the sign in column 1 and the box
        // in column 2. Row 3 spans columns 1 and 2 with the closing line.
        for (int row = 0; row < 4; ++row) {
            m_grades[k][row] = new QLabel(frame);
            g->addWidget(m_grades[k][row], row, 0);
        }
        for (int i = 0; i < 3; ++i) {
            g->addWidget(new QLabel(QString::fromUtf16(kSigns[k][i]), frame), i, 1, Qt::AlignCenter);
            auto *box = new QLineEdit(frame);
            box->setObjectName(QString::fromLatin1(kBoxNames[k]) + QString::number(i + 1));
            box->setMaxLength(12);
            // Wide enough for a value like "0000,0", plus 14 pixels for the frame.
            box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000,0")) + 14);
            m_boxes[k][i] = box;
            g->addWidget(box, i, 2);
            const DiagKategorie cat = DiagKategorie(k);
            // textEdited is emitted only for the user's typing, never for setText. m_filling also
            // keeps showModel's writes away from the model.
            connect(box, &QLineEdit::textEdited, this, [this, cat, i](const QString &text) {
                if (m_filling)
                    return;
                m_model.userTyped(cat, i, text);
                // The frequency category's second limit is mirrored into its read-only first box.
                // The blocker stops that write from emitting the first box's own signals.
                if (cat == DiagKategorie::Frequenz && i == 1) {
                    const QSignalBlocker b(m_boxes[0][0]);
                    m_boxes[0][0]->setText(text);
                }
            });
        }
        m_lastLine[k] = new QLabel(frame);
        g->addWidget(m_lastLine[k], 3, 1, 1, 2);
        m_units[k] = new QLabel(frame);
        g->addWidget(m_units[k], 0, 3);
        g->setColumnStretch(0, 1);
        // The categories fill a 2×2 grid row by row: k = 0 and 1 on top, k = 2 and 3 below.
        grid->addWidget(frame, k / 2, k % 2);
    }
    // The first frequency box always equals the second.
    m_boxes[0][0]->setReadOnly(true);
    // Without focus, the tab order skips the mirrored box.
    m_boxes[0][0]->setFocusPolicy(Qt::NoFocus);
    top->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cmdSchliessen = new QPushButton(this);
    m_cmdSchliessen->setObjectName(QStringLiteral("cmdSchliessen"));
    m_cmdSchliessen->setDefault(true);
    connect(m_cmdSchliessen, &QPushButton::clicked, this, &frmDiagnoseSettings::schliessen);
    buttons->addWidget(m_cmdSchliessen);
    top->addLayout(buttons);
}

void frmDiagnoseSettings::applyTexts()
{
    setWindowTitle(GetLanguageText(29) + QLatin1Char('-') + GetLanguageText(199));
    m_lblQualitaet->setText(GetLanguageText(222));
    {
        // Refilling the list must not count as a preset choice. Index -1 shows no preset until the
        // user picks one.
        const QSignalBlocker b(m_cboQualitaet);
        m_cboQualitaet->clear();
        for (int id : {219, 220, 221})
            m_cboQualitaet->addItem(GetLanguageText(id));
        m_cboQualitaet->setCurrentIndex(-1);
    }
    for (int k = 0; k < kDiagKategorien; ++k) {
        m_frames[k]->setTitle(withoutColon(GetLanguageText(kFrameText[k])));
        for (int row = 0; row < 4; ++row)
            m_grades[k][row]->setText(GetLanguageText(183 + row) + QLatin1Char(':'));
        m_lastLine[k]->setText(GetLanguageText(kLastLineText[k]));
    }
    // Category 0 gets no unit label. The last two categories show the unit that load() stored.
    m_units[1]->setText(QStringLiteral("%"));
    m_units[2]->setText(m_unit);
    m_units[3]->setText(m_unit);
    m_cmdSchliessen->setText(GetLanguageText(130));
}

void frmDiagnoseSettings::showModel()
{
    // While this flag is set, the box writes below are not fed back into the model.
    m_filling = true;
    for (int k = 0; k < kDiagKategorien; ++k)
        for (int i = 0; i < 3; ++i)
            m_boxes[k][i]->setText(m_model.shown(DiagKategorie(k), i));
    m_filling = false;
}

void frmDiagnoseSettings::load(const QString &dataDirectory, const QString &unit)
{
    m_dataDirectory = dataDirectory;
    m_unit = unit;
    // applyTexts runs again so the unit labels show the new unit.
    applyTexts();
    // Preset B first, then what the file holds (missing keys keep B's values, the defaults).
    m_model.load(Diagnosegrenzen::standard(), unit);
    // Preset 1 fills every limit first. Clearing the combo afterwards keeps it from naming a
    // preset once the file's values have replaced some of them.
    m_model.applyPreset(1);
    m_cboQualitaet->setCurrentIndex(-1);
    m_model.load(LabFile(dataDirectory).diagnoseGrenzen(), unit);
    showModel();
}

void frmDiagnoseSettings::ShowDialog(const QString &dataDirectory, const QString &unit)
{
    load(dataDirectory, unit);
    // Blocks until schliessen accepts the dialog.
    exec();
}

void frmDiagnoseSettings::onPreset(int index)
{
    m_model.applyPreset(index);
    showModel();
}

void frmDiagnoseSettings::schliessen()
{
    // Without a data directory nothing is written, but the dialog still closes.
    if (!m_dataDirectory.isEmpty())
        m_model.save(LabFile(m_dataDirectory));
    // The base class accept is called, not reject, because the override of reject leads back into
    // schliessen.
    QDialog::accept();
}
