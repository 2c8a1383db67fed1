#pragma once
// Temporary files for reports (and icons of meter drivers): created exclusively in one fixed
// folder per user below the system's temporary folder, named "~" + prefix + random part +
// extension. Files registered for deletion are listed in the registry stand-in and deleted when
// the service ends; a file still open in a viewer stays listed and goes at a later end.
#include <QString>
#include <QStringList>

class cTempFiles
{
  public:
    // registryFile: the list's INI file (empty: $XDG_CONFIG_HOME/Glykodo/registry.ini);
    // tempBase: the folder the per-user folder is made in (empty: the system's temporary folder).
    explicit cTempFiles(const QString &registryFile = QString(), const QString &tempBase = QString());
    ~cTempFiles();
    cTempFiles(const cTempFiles &) = delete;
    cTempFiles &operator=(const cTempFiles &) = delete;

    // "Orv" until set; only letters and digits are kept (at most 16).
    QString PrefixForTempFiles() const;
    void setPrefixForTempFiles(const QString &prefix);
    // The per-user folder, ending in "/"; empty when it cannot be used safely (see LastError).
    QString TempPath();
    // A new, empty file with the extension (letters and digits, otherwise "tmp"); empty on
    // failure with LastError set. Registered for deletion at the end when asked.
    QString GetTempFile(const QString &ptEndung, bool pbDeleteOnProgrammTermination);
    // What the end of the service does: deletes every registered file of the folder that no
    // viewer holds; the others stay listed. Returns the number of entries still listed.
    int DeleteRegistered();
    QString LastError() const { return m_lastError; }

    static constexpr const char *kSection = "Orv\\TempFilesToBeDeleted";
    // Entries beyond this many are not kept in the list (a damaged list cannot grow without end).
    static constexpr int kMaxListed = 1000;
    static QString DefaultRegistryFile();

  private:
    QStringList readList(bool *ok) const;
    bool writeList(const QStringList &paths);
    bool ours(const QString &path) const;

    QString m_registry;
    QString m_base;
    QString m_prefix;
    QString m_folder;
    QString m_lastError;
};
