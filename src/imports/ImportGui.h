#pragma once
// The window side of the file imports and the DIABASS exchange: the settings page's import
// button, the folder timer tmrDiabass with its folder check, and the pause around every import
// (the shown day saved, the sync timer stopped, the day reloaded and the timer restarted after).
#include <QObject>
#include <QString>
#include <functional>

class QTimer;
class QWidget;
class OrvProgressBar;

struct ImportWindowHooks {
    std::function<bool()> syncBusy; // a sync pass is running: no import starts now
    std::function<bool()> pause;    // save the shown day, stop the sync timer; false: do not import
    std::function<void()> resume;   // reload the shown day, restart the sync timer
};

class DiabassHost : public QObject
{
    Q_OBJECT
  public:
    DiabassHost(QWidget *window, ImportWindowHooks hooks);
    // Start-up step: finds or sets up the exchange folder and starts tmrDiabass.
    void PrepareDiabassExchange();
    // Offers the waiting exchange files in frmDiabass.
    void FolderCheck();
    void clearOffered() { m_offered.clear(); }
    QTimer *timer() const { return m_timer; }
    QString folder() const;
    const ImportWindowHooks &hooks() const { return m_hooks; }

  private:
    QWidget *m_window;
    ImportWindowHooks m_hooks;
    QTimer *m_timer;
    bool m_ownFolder = false;
    bool m_checking = false;
    QString m_offered; // paths already offered in this run, each followed by CR LF
};

// The file dialog's filters: "Csv-Import", "GlucoControl-Import", "Alle Dateien".
QString ImportFileFilter();
// The import button: file dialog, then the CSV/OneTouch, GlucoControl or DIABASS path.
void cmdImport_Click(QWidget *parent, OrvProgressBar *pbarImport, DiabassHost &host);
