#pragma once
// The main window: six pages in one tab strip, the start-up and close sequence, the tray icon.
#include <QMainWindow>
#include <QPointer>

class OrvTab;
class QSystemTrayIcon;
class QMenu;
class SettingsPage;
class AboutPage;
class QWidget;
class ProfilePage;
class DaySheetPage;
class StatisticsPage;
class DiabassHost;

class frmMain : public QMainWindow
{
    Q_OBJECT
  public:
    enum Page {
        PageProfil = 0,
        PageUebersicht = 1,
        PageStatistik = 2,
        PageDiagnose = 3,
        PageEinstellungen = 4,
        PageUeber = 5
    };

    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The load step. False ends the program (nothing shown).
    bool StartUp(const QStringList &arguments);
    // Window texts in the current language.
    void fInitLanguage();
    OrvTab *tabStrip() const { return m_tab; }
    SettingsPage *settingsPage() const { return m_settings; }
    QWidget *page(int index) const;
    // Saves what is pending and ends the program (tray menu "exit").
    void exitProgram();
    bool startMinimized() const { return m_startMinimized; }

  protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void buildPages();
    void onSwitch(int oldTab, int newTab, bool *cancel);
    void onCurrentChanged(int tab);
    void applyLayout(int style);
    void fitWindowToPages();
    void openLanguageDialog();
    void openFurtherSettings();
    bool saveBeforeClose();
    void patientChanged();

    OrvTab *m_tab = nullptr;
    SettingsPage *m_settings = nullptr;
    AboutPage *m_about = nullptr;
    QWidget *m_diagnose = nullptr;
    ProfilePage *m_profile = nullptr;
    DaySheetPage *m_daySheet = nullptr;
    StatisticsPage *m_statistics = nullptr;
    QWidget *m_pages[6] = {};
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    DiabassHost *m_diabass = nullptr;
    bool m_diabassChecked = false;
    bool m_exiting = false;
    bool m_startMinimized = false;
};
