#pragma once
// The translation editor: a volunteer translates the built-in German texts into a language file
// entry by entry, with English as a second reference, review flags, progress counters,
// navigation to open entries (F4-F11), search (Ctrl+F, F3), a text-width check and a
// placeholder check. Opened not modal, by "/translate" or the settings page's language button
// when "Translation"/"Language" in Glykodo.ini names a language.
#include "languages/TranslationModel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class frmSuchen;

class frmUebersetzen : public QWidget
{
    Q_OBJECT
  public:
    explicit frmUebersetzen(QWidget *parent = nullptr);

    // Opens the editor for language `code` (letters/digits, at most 2).
    void SpracheUebersetzen(const QString &code);
    // Search: a new search starts at the first entry, `continueSearch` after the current one
    // (with the last search text when `text` is empty).
    void Find(const QString &text, bool continueSearch);

    // Navigation as the buttons and keys do it; false when a refused save stopped it.
    bool First();
    bool Previous();
    bool Next();
    bool Last();
    bool PreviousOpen();
    bool NextOpen();
    bool SaveOnly();
    void CopyEnglish();
    void ShowHelp();
    void OpenFind();
    void JumpToId();

    // The entry on screen (index into the model) and its id.
    int currentIndex() const { return m_index; }
    int currentId() const;
    const TranslationModel &model() const { return m_model; }
    bool maintainer() const { return m_maintainer; }

    // The code that "Translate:<code>" on the command line asks for (empty when none or invalid).
    static QString TranslateCodeFromArguments(const QStringList &arguments);
    // "Translation"/"Language" of Glykodo.ini when it is a valid code, else empty.
    static QString ConfiguredTranslationLanguage();

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    bool handleKey(const QKeyEvent *event);
    void fillLanguageList();
    void chooseLanguage(int comboIndex);
    void showEntry(int index);
    void updateCounters();
    void updateWidth();
    double widthRatio() const;
    bool saveCurrent(bool force = false);
    bool moveTo(int index);
    bool moveToOpen(bool forward);
    void setDirty()
    {
        if (!m_loading)
            m_dirty = true;
    }

    TranslationModel m_model;
    QString m_code;
    int m_index = -1;
    bool m_dirty = false;
    bool m_loading = false;
    bool m_listFilled = false;
    bool m_maintainer = false;
    QString m_lastSearch;
    QString m_clipboard;
    frmSuchen *m_find = nullptr;

    QComboBox *m_cboSprache;
    QLabel *m_lblBezeichnung6;
    QLabel *m_lblID;
    QPlainTextEdit *m_txtDeutsch;
    QPlainTextEdit *m_txtEnglisch;
    QPlainTextEdit *m_txtDrittsprache;
    QCheckBox *m_chkReview;
    QCheckBox *m_chkTextbreite;
    QProgressBar *m_pbTextbreite;
    QComboBox *m_cboType;
    QPlainTextEdit *m_txtBemerkung;
    QPushButton *m_cmdCopy;
    QPushButton *m_cmdPaste;
    QPushButton *m_cmdTypeHelp;
    QLineEdit *m_txtAnzahlGesamt;
    QLineEdit *m_txtAnzahlUebersetzt;
    QLineEdit *m_txtAnzahlRest;
    QLineEdit *m_txtAnzahlReview;
    QLineEdit *m_txtAnzahlWorteFehlend;
    QLineEdit *m_txtAnzahlCompleted;
};

// Start-up and settings-page entry: when "Translation"/"Language" names a language, makes sure
// its file exists and opens the editor (language from "Translate:<code>" in `arguments` when
// given). Returns the editor (deleted on close) or nullptr when no language is configured.
frmUebersetzen *StartTranslationEditor(const QStringList &arguments = {}, QWidget *parent = nullptr);
