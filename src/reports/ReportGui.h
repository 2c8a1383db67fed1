#pragma once
// Print and export on the statistics page: attaches to the page's cmdDrucken and
// cmdExportieren, chooses the template, fills it with the report host, shows progress and the
// macro label, inserts the pictures into printed reports and opens the result.
#include "reports/ReportRun.h"

#include <QObject>
#include <memory>

class StatisticsPage;
class cTempFiles;

class ReportGui : public QObject
{
    Q_OBJECT
  public:
    // Attaches to the page (the object lives as long as the page). The temporary-file service
    // ends with it, deleting the report files no viewer still holds.
    static ReportGui *Attach(StatisticsPage *page);
    ~ReportGui() override;

    void drucken();
    void exportieren();
    // False while a report runs (the buttons are disabled then).
    bool idle() const { return !m_running; }

  private:
    explicit ReportGui(StatisticsPage *page);
    void run(ReportArt art);
    QString chooseTemplate(ReportArt art);

    StatisticsPage *m_page;
    std::unique_ptr<cTempFiles> m_temp;
    bool m_running = false;
};
