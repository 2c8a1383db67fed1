#pragma once
// The month-file merge of the handheld sync: day by day (signatures), sheet counts
// (ReconcileDay) and cell by cell (MergeSheet) with the sheets' change stamps and the deletion
// records of both sides. The merge works on two SyncCopy objects in memory; the caller writes
// each copy once afterwards.
#include "store/DaySheetState.h"
#include "sync/SyncCopy.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

enum class SyncPass { PocketPc, Smartphone };

// Deletion records of one side (one or more GlykodoADel.dat files), read once.
class DeletionLookup
{
  public:
    // Adds the records of "<folder>/GlykodoADel.dat" (missing file: nothing).
    void addFolder(const QString &folder);
    void addKey(const QString &key) { m_keys.insert(key.toLower()); }
    bool has(const QDate &date, int sheet, int row, int column) const;
    // "yyyy-MM" of every month named by a well-formed record.
    QSet<QString> months() const;
    bool isEmpty() const { return m_keys.isEmpty(); }

  private:
    QSet<QString> m_keys; // lower-case keys with a non-empty value
};

struct MergeContext {
    SyncPass pass = SyncPass::PocketPc;
    bool pumpMode = false; // basal cells with ":" are pump-profile entries
    bool debug = false;    // one log line per differing cell
    DayRow defaultTimes;   // an empty times row reads as these
    const DeletionLookup *handheldDeletions = nullptr;
    const DeletionLookup *pcDeletions = nullptr;
    // Records the merge adds to the PC's deletion file (key -> time), in order.
    QVector<QPair<QString, QString>> *pcDeletionWrites = nullptr;
    QString now; // "yyyy.MM.dd hh:mm:ss" for those records
    // Profiles that receive a weight (may be unbound when the file does not exist).
    SyncCopy *pcProfile = nullptr;
    SyncCopy *handheldProfile = nullptr;
};

struct MergeOutcome {
    bool handheldWritten = false;
    bool pcWritten = false;
    bool refresh = false; // something was written into the handheld copy
    QStringList log;      // lines without line ends
};

// Sheet count as the merge reads it: missing, not a number or negative 0, above 99 99.
int SyncSheetCount(const QString &stored);

// The concatenated raw values of a day (sheets 0 .. the copy's own count).
QString DaySignature(SyncCopy &copy, const QString &section, int day);

// Merges every day of one month; the copies hold the results, unwritten.
void MergeMonth(SyncCopy &handheld, SyncCopy &pc, int year, int month, const MergeContext &ctx,
                MergeOutcome &out, const std::function<void()> &afterDay = {});
void ReconcileDay(SyncCopy &handheld, SyncCopy &pc, const QDate &date, const MergeContext &ctx,
                  MergeOutcome &out);
void MergeSheet(SyncCopy &handheld, SyncCopy &pc, const QDate &date, int sheet, const MergeContext &ctx,
                MergeOutcome &out);
