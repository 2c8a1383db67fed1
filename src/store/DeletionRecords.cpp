/*
 * Keeps per-cell deletion records in a data folder's deletion file, keyed by date, sheet, row and
 * column. DeletionFile looks keys up in the INI store on demand. Changes made through the object
 * sit in a lower-case map that overrides the file, and are queued in order until save() writes
 * them in one batch through WriteKeysOnce. The Record functions compare a day sheet's new values
 * with its loaded copy: a filled cell clears its record, while a newly emptied one records the
 * current time.
 */
#include "store/DeletionRecords.h"

#include "store/Clock.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

namespace
{
const QString kSection = QStringLiteral("Deleted Items");

// An empty folder stays empty, so the path becomes the bare file name.
QString folderWithSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

QString DeletionKey(const QDate &date, int sheet, int row, int column)
{
    // Example: sheet 1, row 8, column 0 gives "<stamp>-1-8-0".
    return QStringLiteral("%1-%2-%3-%4").arg(FormatTimeStamp(date)).arg(sheet).arg(row).arg(column);
}

DeletionFile::DeletionFile(const QString &dataDirectory)
    : m_path(folderWithSlash(dataDirectory) + QStringLiteral("GlykodoADel.dat")),
      m_file(std::make_shared<cIniFile>(m_path))
{
}

bool DeletionFile::has(const QString &key) const
{
    // A change made through this object, including a cleared empty value, overrides the file.
    const auto changed = m_values.constFind(key.toLower());
    if (changed != m_values.cend())
        return !changed->isEmpty();
    return !m_file->Load(kSection, key).isEmpty();
}

void DeletionFile::record(const QString &key, const QDateTime &when)
{
    const QString v = FormatTimeStamp(when, true);
    m_values.insert(key.toLower(), v);
    m_pending.append({key, v});
}

void DeletionFile::clear(const QString &key)
{
    if (!has(key))
        return;
    m_values.insert(key.toLower(), QString());
    m_pending.append({key, QString()});
}

bool DeletionFile::save()
{
    if (m_pending.isEmpty())
        return true;
    // The queue is emptied before writing, so on a failed write those changes leave the queue but
    // stay in m_values.
    KeyWrites writes = m_pending;
    m_pending.clear();
    return WriteKeysOnce(m_path, kSection, writes);
}

void RecordRowDeletions(DaySheetState &state, int row, const DayRow &newValues, DeletionFile &file)
{
    // Rows are 1-based; row 1 maps to loadedRows[0].
    if (row < 1 || row > kDataRows)
        return;
    DayRow &loaded = state.loadedRows[row - 1];
    const QDateTime now = Clock::now();
    for (int i = 0; i < kColumns; ++i) {
        const QString key = DeletionKey(state.date, state.sheet, row, i);
        // A filled cell cancels any record and becomes the new loaded value.
        if (!newValues[i].isEmpty()) {
            file.clear(key);
            loaded[i] = newValues[i];
        } else if (!loaded[i].isEmpty()) {
            // The loaded value stays, so a later save records the deletion again, later.
            file.record(key, now);
        }
    }
}

void RecordRemarkDeletion(DaySheetState &state, const QString &newRemark, DeletionFile &file)
{
    const QString key = DeletionKey(state.date, state.sheet, kRecordRowRemark, 0);
    if (!newRemark.isEmpty()) {
        file.clear(key);
        state.loadedRemark = newRemark;
    } else if (!state.loadedRemark.isEmpty()) {
        file.record(key, Clock::now());
    }
}

void RecordSheetRemoval(const DaySheetState &state, bool removed, DeletionFile &file)
{
    // The sheet-count record always uses sheet 0, whatever sheet is shown.
    const QString key = DeletionKey(state.date, 0, kRecordRowSheetCount, 0);
    if (removed)
        file.record(key, Clock::now());
    else if (state.extraSheets > 0)
        file.clear(key);
}

void RecordSheetRemoval(const DaySheetState &state, bool removed)
{
    DeletionFile file(Paths::DataDirectory());
    RecordSheetRemoval(state, removed, file);
    file.save();
}

bool HasDeletionRecord(const QString &side, const QDate &date, int sheet, int row, int column)
{
    // The comparison is case-sensitive, so "pc" selects the handheld folder.
    const QString folder = side == QLatin1String("PC") ? Paths::DataDirectory() : Paths::HandheldFolder();
    if (folder.isEmpty())
        return false;
    return DeletionFile(folder).has(DeletionKey(date, sheet, row, column));
}
