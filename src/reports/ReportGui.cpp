/*
 * Connects the statistics page's print and export buttons to one report run. run blocks a second
 * start and hands a Diabass template to its own handler. It then builds the report context from
 * freshly computed table figures and drives the progress bar through the host's onStep.
 * ReportAusfuehren parses the template and embeds the pictures. A GuiHost, which is a ReportHost
 * that also shows the macro label, answers the parser, and PageState restores the page whichever
 * way run leaves once parsing is set up.
 */
#include "reports/ReportGui.h"

#include "evaluation/StatisticsPage.h"
#include "evaluation/StatisticsProfile.h"
#include "evaluation/StatisticsRun.h"
#include "languages/mLanguageText.h"
#include "reports/OrvWorkbook.h"
#include "reports/ReportPictures.h"
#include "reports/cTempFiles.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "ui/MessageBox.h"
#include "ui/OrvProgressBar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace
{
// The host of the page: the report data plus the macro label.
class GuiHost : public ReportHost
{
  public:
    GuiHost(cOrvParser &parser, ReportKontext k, QLabel *label)
        : ReportHost(parser, std::move(k)), m_label(label)
    {
    }
    // Shows the macro name while it runs and hides the label once Ready is true. processEvents
    // repaints the label but keeps user input out, so the page cannot be clicked in mid-report.
    void ExecutingExcelMacro(QString &MakroName, bool &Ready) override
    {
        if (!Ready) {
            m_label->setText(GetLanguageText(554, MakroName));
            m_label->show();
        } else {
            m_label->clear();
            m_label->hide();
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

  private:
    QLabel *m_label;
};

// Everything a report changes on the page is put back on every way out.
struct PageState {
    StatisticsPage *page;
    // PageState is built only after a template and a target file exist, so the earlier returns in
    // run leave the page untouched. Its destructor re-enables both buttons, restores the cursor
    // and clears the bar and label on every later return, errors included.
    explicit PageState(StatisticsPage *p) : page(p)
    {
        page->cmdDrucken()->setEnabled(false);
        page->cmdExportieren()->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~PageState()
    {
        QApplication::restoreOverrideCursor();
        page->pbarMain()->FloodEnd();
        page->pbarMain()->hide();
        page->lblExcelMakro()->clear();
        page->lblExcelMakro()->hide();
        page->cmdDrucken()->setEnabled(true);
        page->cmdExportieren()->setEnabled(true);
    }
};
} // namespace

// The page becomes the QObject parent, so deleting the page deletes this object and, with it, the
// temporary-file service.
ReportGui *ReportGui::Attach(StatisticsPage *page)
{
    return new ReportGui(page);
}

ReportGui::ReportGui(StatisticsPage *page)
    : QObject(page), m_page(page), m_temp(std::make_unique<cTempFiles>())
{
    WorkbookModeEinrichten();
    connect(page->cmdDrucken(), &QPushButton::clicked, this, &ReportGui::drucken);
    connect(page->cmdExportieren(), &QPushButton::clicked, this, &ReportGui::exportieren);
}

ReportGui::~ReportGui() = default;

void ReportGui::drucken()
{
    run(ReportArt::Druck);
}

void ReportGui::exportieren()
{
    run(ReportArt::Export);
}

QString ReportGui::chooseTemplate(ReportArt art)
{
    const QStringList list = Report::VorlagenListe(art);
    // With exactly one template in the folder no dialog is shown. An empty result from a cancelled
    // dialog makes run stop.
    if (list.size() == 1)
        return list.first();
    return FileDialog::getOpenFileName(m_page, GetLanguageText(552), Report::VorlagenOrdner(art),
                                       Report::VorlagenFilter(art).join(QStringLiteral(";;")));
}

void ReportGui::run(ReportArt art)
{
    // A second start while a report runs is ignored; the Running guard clears the flag on every
    // return below, including the early ones.
    if (m_running)
        return;
    m_running = true;
    struct Running {
        bool &flag;
        ~Running() { flag = false; }
    } running{m_running};

    m_page->refresh();
    const QString templ = chooseTemplate(art);
    if (templ.isEmpty())
        return;
    // A Diabass template is not parsed. The registered handler gets the page's period and slot.
    // Without a handler only a notice appears, and an empty message text shows nothing.
    if (art == ReportArt::Export && Report::IstDiabass(templ)) {
        const Report::DiabassExport &handler = Report::DiabassExportHandler();
        if (!handler) {
            MessageBox::information(
                m_page, QStringLiteral("Der DIABASS-Export ist in dieser Version nicht verfügbar."));
            return;
        }
        const StatistikEingabe &e = m_page->letzteEingabe();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const Report::DiabassMeldung m = handler(templ, e.start, e.end, e.slotIndex);
        QGuiApplication::restoreOverrideCursor();
        if (m.text.isEmpty())
            return;
        if (m.warning)
            MessageBox::warning(m_page, m.text);
        else
            MessageBox::information(m_page, m.text);
        return;
    }
    const QString ext = Report::Endung(templ);
    const cOrvParser::enmParserType type = Report::ParserTyp(art, ext);
    // Print output is always RTF so that pictures can be embedded; exports keep the template's
    // extension.
    const QString target = m_temp->GetTempFile(art == ReportArt::Druck ? QStringLiteral("rtf") : ext, true);
    if (target.isEmpty()) {
        MessageBox::warning(m_page, m_temp->LastError());
        return;
    }

    const PageState state(m_page);
    const QString dir = Paths::DataDirectory();
    // The figures of the table view for the page's period and slot, whatever the page shows.
    Statistikergebnis figures;
    StatistikDaten data;
    StatistikMitTabellenwerten(m_page->letzteEingabe(), dir, figures, data);
    ReportKontext k =
        Report::KontextLesen(dir, StatProfilLesen(dir), m_page->letzteEingabe(), figures, Clock::today());
    // KontextLesen formats the period's dates itself; the page's field texts replace them so the
    // report shows what the date fields show.
    k.vonText = m_page->vonText();
    k.bisText = m_page->bisText();
    cOrvParser parser;
    GuiHost host(parser, k, m_page->lblExcelMakro());
    parser.SetHost(&host);
    parser.setParserType(type);
    parser.setQuelldatei(templ);
    parser.setZieldatei(target);
    parser.setCurrentRecord(0);
    OrvProgressBar *bar = m_page->pbarMain();
    // The bar gets one step per day, inclusive: 1 to 31 January gives 30 + 1 = 31. An invalid
    // start or a reversed period still gives at least 1.
    bar->FloodInit(std::max<qint64>(1, k.von.isValid() ? k.von.daysTo(k.bis) + 1 : 1));
    bar->show();
    host.onStep = [bar] {
        bar->Flood();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const ReportLauf lauf = ReportAusfuehren(parser, host, true);
    // A failed parse or rewrite opens nothing, while a picture failure only warns and the document
    // is still shown.
    if (!lauf.ok) {
        MessageBox::critical(m_page, lauf.fehler);
        return;
    }
    if (!lauf.bilder.fehler.isEmpty())
        MessageBox::warning(m_page, QStringLiteral("Error occurred while inserting statistic diagrams: ") +
                                        lauf.bilder.fehler);
    parser.ShowResult();
    if (!parser.LastError().isEmpty())
        MessageBox::warning(m_page, parser.LastError());
}
