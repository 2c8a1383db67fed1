#pragma once
// Deletion records: which cells the user emptied since the last handheld sync, so that the
// merge removes them on the other side too. One INI file "GlykodoADel.dat" per data folder,
// section "Deleted Items", key "yyyy.MM.dd-<sheet>-<row>-<column>" (rows 1..7 as the grid rows
// plus one, 8 = remark, 9 = the day's sheet count), value = time of the deletion. An empty
// value counts as absent; clearing a record writes the empty value.
#include "store/DaySheetState.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>
#include <memory>

inline constexpr int kRecordRowRemark = 8;
inline constexpr int kRecordRowSheetCount = 9;

QString DeletionKey(const QDate &date, int sheet, int row, int column);

// The deletion file of one data folder, read once and written once by save().
class DeletionFile
{
  public:
    explicit DeletionFile(const QString &dataDirectory);
    QString path() const { return m_path; }
    bool has(const QString &key) const;
    void record(const QString &key, const QDateTime &when);
    // Writes the empty value, only when a non-empty record exists.
    void clear(const QString &key);
    bool isDirty() const { return !m_pending.isEmpty(); }
    // Writes pending changes in one atomic rewrite; true when nothing was pending or all landed.
    bool save();

  private:
    QString m_path;
    // The file as read (looked up key by key: a long file is not tabled for a few lookups)
    // and what this object changed since, by lower-case key.
    std::shared_ptr<class cIniFile> m_file;
    QHash<QString, QString> m_values;
    QVector<QPair<QString, QString>> m_pending; // in write order
};

// Day-sheet save: row 1..7 of the shown sheet against the loaded row (see the rules in the .cpp).
void RecordRowDeletions(DaySheetState &state, int row, const DayRow &newValues, DeletionFile &file);
void RecordRemarkDeletion(DaySheetState &state, const QString &newRemark, DeletionFile &file);
// removed = true: the shown day's last empty sheet was removed; false: clear such a record
// when the day still has further sheets.
void RecordSheetRemoval(const DaySheetState &state, bool removed, DeletionFile &file);
// Convenience: open the current data folder's file, record, save.
void RecordSheetRemoval(const DaySheetState &state, bool removed);

// side "PC": the PC data folder; any other side: the handheld (Pocket PC) folder.
bool HasDeletionRecord(const QString &side, const QDate &date, int sheet, int row, int column);
