#pragma once
// One copy of an INI data file as the sync sees it: read once, edited in memory, written once.
// Desktop files are rewritten through the INI store's batch (private-profile placement);
// handheld (UTF-16) files are edited with the store's handheld layout and written either back in
// that layout (handheld folder) or as a desktop file (inside the data root). Every write is
// atomic: the file afterwards holds all edits or is unchanged.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class SyncCopy
{
  public:
    SyncCopy() = default;
    // toDesktop: a handheld file is turned into a desktop file when written.
    SyncCopy(const QString &path, bool toDesktop) { bind(path, toDesktop); }
    void bind(const QString &path, bool toDesktop);

    QString path() const { return m_path; }
    bool exists() const { return m_exists; }
    bool isHandheld() const { return m_handheld; }

    // Value as read (or as set since), empty when missing.
    QString value(const QString &section, const QString &key);
    // Keys of a section in file order (as read).
    QStringList keys(const QString &section);
    void set(const QString &section, const QString &key, const QString &value);
    bool isDirty() const { return !m_writes.isEmpty(); }
    int writeCount() const { return m_writes.size(); }

    // Writes all edits in one atomic write; false leaves the file as it was. Nothing pending: true.
    bool commit();

  private:
    struct Section {
        QHash<QString, QString> values; // lower-case key -> value
        QStringList keys;
    };
    Section &section(const QString &name);
    struct Write {
        QString section, key, value;
    };
    QString m_path;
    bool m_toDesktop = false;
    bool m_exists = false;
    bool m_handheld = false;
    QHash<QString, Section> m_sections; // lower-case name
    QVector<Write> m_writes;
};

// "@@@" and the UTF-16LE text, ended by the single bytes CR LF: the handheld layout.
QByteArray EncodeHandheldText(const QString &content);

// True when `path` lies inside the folder `root`, comparing whole path components without
// case (so ".../DataPPC/x" is not inside ".../Data/").
bool IsInsideFolder(const QString &path, const QString &root);
