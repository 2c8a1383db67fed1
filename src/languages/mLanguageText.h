#pragma once
// Text lookup by id: every text the program shows comes from here, in the user's language,
// falling back to English and then to the built-in German table.
//
// Start-up (main window):
//   InitLanguage(ReadSetting(..., "Einstellungen", "Sprache"));   // binds Glykodo<code>.txt + GlykodoEN.txt
//   connect(&LanguageNotifier::instance(), &LanguageNotifier::LanguageChanged, ...fInitLanguage...);
// Every later InitLanguage / ReloadLanguageFiles emits LanguageChanged once.
//
// Language files are looked up in the program folder first, then in the installed share folder.
// A language code becomes part of a file name, so only codes of one or two letters/digits are
// accepted (IsValidLanguageCode); anything else is treated as "no language chosen".
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class cIniFile;

// Text of `id` in the current language with "%1".."%5" replaced by the non-empty arguments.
// An id without any text yields the empty string.
QString GetLanguageText(int id, const QString &a1 = QString(), const QString &a2 = QString(),
                        const QString &a3 = QString(), const QString &a4 = QString(),
                        const QString &a5 = QString());

// Binds the language files for `code` (upper-cased) and re-reads the character set (text 999),
// the weekday and month names. Emits LanguageNotifier::LanguageChanged.
void InitLanguage(const QString &code);
// Re-reads the bound language files (after the translation editor wrote one).
void ReloadLanguageFiles();
// The language code in use ("" before a language was chosen).
QString LanguageCode();
// Font character set of the current language (numeric value of text 999; 0 when missing).
int LanguageCharSet();
// Windows code page that belongs to the current character set.
int LanguageCodePage();
// True for "DE" and the German variants "D1".."D9" (and "D" followed by any number).
bool IsGermanLanguage(const QString &code);
// One or two ASCII letters or digits: the only codes that may become part of a file name.
bool IsValidLanguageCode(const QString &code);

// Existing language file "Glykodo<code>.txt": program folder first, then the share folder;
// empty when there is none or the code is not valid.
QString LanguageFilePath(const QString &code);
// Where the translation editor writes: always the program folder (empty for an invalid code).
QString WritableLanguageFilePath(const QString &code);
// "Version"/"LangVer" of a language file; "2.0.131" when missing.
QString LanguageFileVersion(const QString &code);
// Opens a language file as an INI store in the code page its text 999 names.
// Returns false (and leaves `store` unbound) when the file is missing or implausibly large.
bool OpenLanguageFile(const QString &path, cIniFile &store, int *charSet = nullptr);

// Weekday names, Monday first (texts 701-707), and month names (texts 801-812).
QStringList WeekdayNames();
QStringList MonthNames();

// Caption of main tab `page` 0..5 (texts 26-30, 526) and its Outlook-style title
// (texts 521-525; page 5: text 526 + " " + the application title).
QString PageCaption(int page);
QString OutlookCaption(int page);

// The built-in German text of an id (no language file involved).
QString BuiltInGermanText(int id);
// All ids of the built-in table, ascending.
const QList<int> &BuiltInTextIds();

// Replaces "%1".."%5" in `text` in order, each by its argument when not empty; inserted text is
// never searched again for the same placeholder.
QString ReplacePlaceholders(QString text, const QString &a1 = QString(), const QString &a2 = QString(),
                            const QString &a3 = QString(), const QString &a4 = QString(),
                            const QString &a5 = QString());
// Number of occurrences of "%1" in a text (the translation editor's placeholder check).
int PlaceholderCount(const QString &text);

// Tells windows that the language changed so they can set their texts again.
class LanguageNotifier : public QObject
{
    Q_OBJECT
  public:
    static LanguageNotifier &instance();
  signals:
    void LanguageChanged();

  private:
    LanguageNotifier() = default;
};
