#pragma once
// The "Einstellungen" page: display options that store themselves at once, the default times
// and the bolus-suggestion seconds that are checked when the page is left, the handheld
// folder, the tab look, and the buttons to the language and further-settings dialogs.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QLabel;

class SettingsPage : public QWidget
{
    Q_OBJECT
  public:
    explicit SettingsPage(QWidget *parent = nullptr);

    // Shows the stored values (called when the page is entered).
    void enterPage();
    // Validates and stores the default times and the suggestion seconds; false keeps the
    // user on the page.
    bool LeaveSettingsPage();
    // Sets the handheld folder (empty clears it) and stores it.
    void ChooseHandheldFolder(const QString &path);

  signals:
    void layoutChanged(int style);
    void rowsVisibilityChanged();
    void colourSchemeChanged();
    void suggestionSecondsChanged(int seconds);
    void languageDialogRequested();
    void furtherSettingsRequested();
    void handheldFolderChanged(const QString &folder);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QCheckBox *addFlag(const char *name, const char *key, int textId);
    void showUnitHelp();
    QRadioButton *m_blue, *m_ranges;
    QRadioButton *m_layout[3];
    QCheckBox *m_acetone, *m_pressure, *m_adjust, *m_adjustAlways, *m_convert, *m_tray;
    QLineEdit *m_defaultTimes, *m_seconds, *m_folder;
    QLabel *m_qtek;
    int m_secondsOnEnter = 0;
};
