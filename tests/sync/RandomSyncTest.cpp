// Random edit sequences on both sides, synced repeatedly: after every completed cycle both copies
// hold the same cells, and a value whose last edit was a deletion with a record stays deleted.
#include "SyncFixture.h"
#include "store/DeletionRecords.h"

#include <QRandomGenerator>
#include <map>
#include <tuple>

namespace
{
const QString kFile = QStringLiteral("GlykodoData2004-04.dat");
// The same row-suffix table as the merge tests: index row-1, with row 2 on the bare day key.
const char *const kRowSuffix[] = {"-Zeiten", "", "-Aceton", "-BE", "-Bolus", "-Basis", "-Blutdruck"};

struct Side {
    QString folder; // month file and deletion file live here
};

using Cell = std::tuple<int, int, int>; // day, row (2..7), column (0..7)

class RandomSync : public SyncFixture, public ::testing::WithParamInterface<SyncPass>
{
  protected:
    // A fixed seed replays the same edits on every run; `counter` makes each new value and stamp
    // unique and rising; `lastWasDeletion` keeps only the latest kind of edit per cell, across
    // both sides.
    QRandomGenerator rng{20040415};
    int counter = 0;
    std::map<Cell, bool> lastWasDeletion;

    QString rowKey(int day, int row) const
    {
        return QString::number(day) + QLatin1String(kRowSuffix[row - 1]);
    }

    // One edit as the day sheet's save makes it: the cell, the sheet's stamp and the side's
    // deletion record; the file time moves on so the next pass sees the change.
    void edit(const Side &side)
    {
        // bounded(low, high) excludes `high`: days 1..3, rows 2..7, columns 0..7, the same ranges
        // checkAfterCycle walks.
        const int day = rng.bounded(1, 4), row = rng.bounded(2, 8), col = rng.bounded(0, 8);
        SyncCopy copy(side.folder + kFile, false);
        DayRow cells = SplitRow(copy.value("4", rowKey(day, row)));
        SyncCopy del(side.folder + QStringLiteral("GlykodoADel.dat"), false);
        const QString key = DeletionKey(QDate(2004, 4, day), 0, row, col);
        ++counter;
        // Worked: the 5th edit is stamped 2004.04.20 00:00:05, so a later edit always has a later
        // stamp.
        const QString stamp =
            QDateTime(QDate(2004, 4, 20), QTime(0, 0)).addSecs(counter).toString("yyyy.MM.dd hh:mm:ss");
        // Only a filled cell can be deleted, about one time in three; writing a value clears any
        // record left for that cell, so an old deletion cannot remove the new value.
        if (!cells[col].isEmpty() && rng.bounded(3) == 0) {
            cells[col].clear();
            del.set("Deleted Items", key, stamp);
            lastWasDeletion[{day, row, col}] = true;
        } else {
            cells[col] = QString::number(counter);
            if (!del.value("Deleted Items", key).isEmpty())
                del.set("Deleted Items", key, QString());
            lastWasDeletion[{day, row, col}] = false;
        }
        copy.set("4", rowKey(day, row), RowValue(cells));
        copy.set("4", QString::number(day) + "-LastUpd", stamp);
        ASSERT_TRUE(copy.commit());
        ASSERT_TRUE(del.commit());
        touch(side.folder + kFile, 3600 + counter);
    }

    void checkAfterCycle(const Side &a, const Side &b, int sequence)
    {
        // Both month files are read after the cycle, each cell must match across sides, and a cell
        // whose last edit was a deletion must be empty on both.
        const MonthFileReader ra(a.folder + kFile, "4"), rb(b.folder + kFile, "4");
        for (int day = 1; day <= 3; ++day)
            for (int row = 2; row <= 7; ++row) {
                const DayRow ca = SplitRow(ra.value(rowKey(day, row))),
                             cb = SplitRow(rb.value(rowKey(day, row)));
                for (int col = 0; col < 8; ++col) {
                    ASSERT_EQ(ca[col], cb[col])
                        << "sequence " << sequence << " day " << day << " row " << row << " column " << col;
                    const auto it = lastWasDeletion.find({day, row, col});
                    if (it != lastWasDeletion.end() && it->second) {
                        ASSERT_TRUE(ca[col].isEmpty())
                            << "deleted value came back: sequence " << sequence << " day " << day << " row "
                            << row << " column " << col;
                    }
                }
            }
    }
};

TEST_P(RandomSync, CopiesAgreeAndDeletionsHold)
{
    const bool phone = GetParam() == SyncPass::Smartphone;
    Side pcSide{folders.dataDirectory};
    Side other{folders.handheldFolder};
    if (phone) {
        // For the smartphone pass the handheld folder is removed and its path cleared, so the
        // cycle runs only against the smartphone folder.
        QDir(folders.handheldFolder).removeRecursively();
        folders.handheldFolder.clear();
        QDir().mkpath(folders.smartphoneFolder);
        other.folder = folders.smartphoneFolder;
    }
    // GLYKODO_RANDOM_SEQUENCES sets the number of sequences; unset, zero or non-numeric gives 300.
    const int sequences = qEnvironmentVariableIntValue("GLYKODO_RANDOM_SEQUENCES") > 0
                              ? qEnvironmentVariableIntValue("GLYKODO_RANDOM_SEQUENCES")
                              : 300;
    for (int s = 0; s < sequences; ++s) {
        // Each sequence starts with no month file on either side and an empty history, so one
        // sequence's cells cannot leak into the next.
        QFile::remove(pc(kFile));
        QFile::remove(other.folder + kFile);
        lastWasDeletion.clear();
        const int rounds = rng.bounded(1, 4);
        for (int round = 0; round < rounds; ++round) {
            const int edits = rng.bounded(1, 7);
            for (int e = 0; e < edits; ++e) {
                edit(rng.bounded(2) ? pcSide : other);
                // ASSERT inside edit() returns only from edit(), so the loop checks HasFailure()
                // itself and stops there.
                if (HasFailure())
                    return;
            }
            const SyncCycleReport r = cycle();
            ASSERT_FALSE(r.failed()) << r.error().toStdString();
            // Each completed cycle is expected to remove the deletion files on both sides.
            ASSERT_TRUE(r.deletionFilesRemoved) << "sequence " << s;
            checkAfterCycle(pcSide, other, s);
            if (HasFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, RandomSync, ::testing::Values(SyncPass::PocketPc, SyncPass::Smartphone),
                         [](const ::testing::TestParamInfo<SyncPass> &i) {
                             return i.param == SyncPass::PocketPc ? std::string("PocketPc")
                                                                  : std::string("Smartphone");
                         });
} // namespace
