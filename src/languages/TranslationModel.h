#pragma once
// The translation editor's data: one entry per built-in text (plus the language's own name 900
// and the translator credit 901) with the English reference, the translation, the review flag,
// the counters, navigation to open entries, search, and writing back to the language file.
#include <QList>
#include <QString>
#include <QStringList>

struct TranslationEntry {
    int id = 0;
    QString german;
    QString english;
    QString translation;
    bool review = false; // only ever true for translated entries
    bool translated() const { return !translation.isEmpty(); }
    bool open() const { return !translated() || review; }
};

struct TranslationCounters {
    int total = 0;
    int translated = 0;
    int rest = 0;
    int review = 0;
    int missingWords = 0;
    int completedPercent = 0;
};

class TranslationModel
{
  public:
    // The 20 places a text can appear, as offered in the editor's type list.
    static const QStringList &Types();
    // Words = spaces in the trimmed text + 1 (0 for an empty text).
    static int WordCount(const QString &text);

    // Builds the entries for language `code` (upper case). Returns false with a message in `error`.
    bool load(const QString &code, QString *error = nullptr);

    QString code() const { return m_code; }
    int count() const { return int(m_entries.size()); }
    const TranslationEntry &entry(int index) const { return m_entries.at(index); }
    int indexOfId(int id) const;
    TranslationCounters counters() const;

    // Next/previous open entry (untranslated or flagged), starting beside `current` and wrapping
    // once; -1 when there is none.
    int nextOpen(int current) const;
    int previousOpen(int current) const;

    // First entry at or after `from` whose German, English or translated text contains `text`
    // (case-insensitive); -1 when none up to the last entry.
    int findFrom(const QString &text, int from) const;

    // Writes the translation and the review flag of entry `index` (and, in maintainer mode, its
    // type and remark) and updates the entry. Returns false with a message when the file could not
    // be written.
    bool save(int index, const QString &translation, bool review, bool maintainer, const QString &type,
              const QString &remark, QString *error = nullptr);
    // Stamps the language file as complete with the program's version.
    bool writeVersion(QString *error = nullptr);

    // Metadata of an id from Translation.dat.
    QString typeOf(int id) const;
    QString remarkOf(int id) const;

    // Path of the language file being edited.
    QString filePath() const { return m_path; }

  private:
    QString m_code;
    QString m_path;
    QList<TranslationEntry> m_entries;
};

// Translation.dat: shipped file, or the program folder's copy once the maintainer edited it.
QString TranslationDataPath();
// A copy in the program folder that can be written (copied from the shipped one when needed).
QString WritableTranslationDataPath();
// Makes sure Glykodo<code>.txt exists in the program folder (copied from the shipped file when
// there is one, else empty). Returns its path, empty for an invalid code or on failure.
QString EnsureLanguageFile(const QString &code);
// A language file that can be translated: its code and the language's own name (text 900, empty
// when the file has none).
struct AvailableLanguage {
    QString code;
    QString name;
};
// The language files in the program folder and beside the shipped English file, German left out
// (it is built in), each code once, program folder first, sorted by file name.
QList<AvailableLanguage> AvailableLanguages();
// The character set a language file declares (text 999); 0 when none or the file is missing.
int LanguageFileCharSet(const QString &code);

// Maintainer mode: the marker file named by "Translation"/"MaintainerMarker" exists.
bool MaintainerMode();
