/*
 * Merges the month files of a handheld copy and the PC copy day by day. A day is reconciled only
 * when its signature differs between the two copies. Reconciling settles the sheet count first,
 * then merges each sheet cell by cell over seven rows, then weight, remark (Pocket PC pass only)
 * and the change stamp. Deletion records decide whether a cell that is empty on one side means
 * "deleted" or "not yet copied". Edits are only queued through SyncCopy::set; nothing here writes
 * a file. MergeOutcome records which side changed.
 */
#include "sync/SyncMerge.h"

#include "store/DeletionRecords.h"
#include "store/MonthFile.h"
#include "store/StoredText.h"
#include "store/mGlobSub.h"

#include <QRegularExpression>
#include <cmath>

namespace
{
// Row keys in the merge's row order 1..7 (times, glucose, acetone, BE, bolus, basal, pressure).
const char *const kRowSuffix[kDataRows] = {"-Zeiten", "", "-Aceton", "-BE", "-Bolus", "-Basis", "-Blutdruck"};
// The signature's key order.
const char *const kSignatureSuffix[] = {"",       "-Zeiten", "-Bem",       "-Aceton", "-BE",
                                        "-Bolus", "-Basis",  "-Blutdruck", "-Gew"};

QString key(const QString &base, const char *suffix)
{
    return base + QLatin1String(suffix);
}

QString sideName(SyncPass pass)
{
    return pass == SyncPass::PocketPc ? QStringLiteral("Ce") : QStringLiteral("Smartphone");
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The stamps are compared as plain strings.
bool weightReachesProfile(SyncCopy *profile, const QString &sourceStamp)
{
    // An old day must not replace the current weight: only a sheet changed after the profile's
    // own stamp passes its weight on; an empty stamp is never newer, a missing profile is not made.
    if (!profile || !profile->exists() || sourceStamp.isEmpty())
        return false;
    return sourceStamp > profile->value(QStringLiteral("Ce-Sync"), QStringLiteral("LastUpd"));
}
} // namespace

// An empty folder is ignored. Keys are lower-cased so lookups ignore case, and records with empty
// values are skipped.
void DeletionLookup::addFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const MonthFileReader r(dir + QStringLiteral("GlykodoADel.dat"), QStringLiteral("Deleted Items"));
    for (const QString &k : r.keys())
        if (!r.value(k).isEmpty())
            m_keys.insert(k.toLower());
}

bool DeletionLookup::has(const QDate &date, int sheet, int row, int column) const
{
    return m_keys.contains(DeletionKey(date, sheet, row, column).toLower());
}

// Keys beginning "yyyy.MM.dd-" yield "yyyy-MM", and other keys are skipped. Duplicates collapse in
// the set.
QSet<QString> DeletionLookup::months() const
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})\\.(\\d{2})\\.\\d{2}-"));
    QSet<QString> out;
    for (const QString &k : m_keys) {
        const auto m = re.match(k);
        if (m.hasMatch())
            out.insert(m.captured(1) + QLatin1Char('-') + m.captured(2));
    }
    return out;
}

// Text that is not a number, infinite, zero or negative gives 0. Larger values are capped at
// kMaxExtraSheets, and fractions are truncated, so 2.7 becomes 2.
int SyncSheetCount(const QString &stored)
{
    const double v = NumericValue(stored);
    if (!std::isfinite(v) || v <= 0)
        return 0;
    return v >= kMaxExtraSheets ? kMaxExtraSheets : int(v);
}

// Concatenates the signature keys of sheet 0 through the stored extra-sheet count, in a fixed
// order.
QString DaySignature(SyncCopy &copy, const QString &section, int day)
{
    const int ns = SyncSheetCount(copy.value(section, QString::number(day) + QStringLiteral("-NS")));
    QString sig;
    for (int s = 0; s <= ns; ++s) {
        const QString base = SheetBaseKey(day, s);
        for (const char *suffix : kSignatureSuffix)
            sig += copy.value(section, key(base, suffix));
    }
    return sig;
}

void MergeMonth(SyncCopy &handheld, SyncCopy &pc, int year, int month, const MergeContext &ctx,
                MergeOutcome &out, const std::function<void()> &afterDay)
{
    // The section name is the month number.
    const QString section = QString::number(month);
    const int days = QDate(year, month, 1).daysInMonth();
    for (int d = 1; d <= days; ++d) {
        if (DaySignature(handheld, section, d) != DaySignature(pc, section, d))
            ReconcileDay(handheld, pc, QDate(year, month, d), ctx, out);
        // Called after every day, whether or not it was reconciled.
        if (afterDay)
            afterDay();
    }
}

void ReconcileDay(SyncCopy &handheld, SyncCopy &pc, const QDate &date, const MergeContext &ctx,
                  MergeOutcome &out)
{
    const QString section = QString::number(date.month());
    const QString nsKey = QString::number(date.day()) + QStringLiteral("-NS");
    const int a = SyncSheetCount(handheld.value(section, nsKey));
    const int b = SyncSheetCount(pc.value(section, nsKey));
    const auto removed = [&](const DeletionLookup *l) {
        return l && l->has(date, 0, kRecordRowSheetCount, 0);
    };
    // The higher count wins unless the side holding fewer sheets recorded deleting the count.
    // Example: handheld 2, PC 1, with a PC deletion record, gives c = 1, which is then written to
    // the handheld.
    int c = b;
    if (b < a)
        c = removed(ctx.pcDeletions) ? b : a;
    else if (a < b)
        c = removed(ctx.handheldDeletions) ? a : b;
    // c always equals a or b, so at most one side gets the new count.
    if (a != c && (c > 0 || a > 0)) {
        handheld.set(section, nsKey, QString::number(c));
        out.handheldWritten = true;
        out.refresh = true;
    } else if (b != c && (c > 0 || b > 0)) {
        pc.set(section, nsKey, QString::number(c));
        out.pcWritten = true;
    }
    // Sheets above c are not merged.
    for (int s = 0; s <= c; ++s)
        MergeSheet(handheld, pc, date, s, ctx, out);
}

void MergeSheet(SyncCopy &handheld, SyncCopy &pc, const QDate &date, int sheet, const MergeContext &ctx,
                MergeOutcome &out)
{
    const QString section = QString::number(date.month());
    const QString base = SheetBaseKey(date.day(), sheet);
    const QString stampKey = base + QStringLiteral("-LastUpd");
    const QString cs = handheld.value(section, stampKey);
    const QString ps = pc.value(section, stampKey);
    const bool pocket = ctx.pass == SyncPass::PocketPc;
    const QString glucoseC = handheld.value(section, base);
    const QString glucoseP = pc.value(section, base);

    std::array<DayRow, kDataRows> cRows, pRows, result;
    for (int r = 0; r < kDataRows; ++r) {
        cRows[r] = SplitRow(handheld.value(section, key(base, kRowSuffix[r])));
        pRows[r] = SplitRow(pc.value(section, key(base, kRowSuffix[r])));
    }
    // An empty times row is replaced on both sides by the default times, so a missing row does not
    // count as a difference.
    for (DayRow *times : {&cRows[0], &pRows[0]})
        if (RowIsEmpty(*times))
            *times = ctx.defaultTimes;

    bool markC = false, markP = false;
    bool profileSeen = false;
    // Columns are the outer loop, so "first" basal marker means the leftmost one.
    for (int col = 0; col < kColumns; ++col) {
        for (int r = 0; r < kDataRows; ++r) {
            const int row = r + 1;
            const QString &c = cRows[r][col];
            const QString &p = pRows[r][col];
            QString res;
            if (c == p) {
                res = c;
            } else if (!c.isEmpty() && !p.isEmpty()) {
                // For glucose, the PC wins ties and the case of two empty stamps. For other rows
                // the newer stamp wins and the handheld wins ties. With no stamp on either side,
                // the pass's own device wins.
                if (row == 2)
                    res = cs <= ps ? p : c;
                else if (cs.isEmpty() && ps.isEmpty())
                    res = pocket ? c : p;
                else
                    res = ps > cs ? p : c;
            } else if (c.isEmpty()) {
                // An empty handheld cell with a handheld deletion record clears the PC cell. The
                // record is then queued for the PC's deletion file with ctx.now as the time.
                if (ctx.handheldDeletions && ctx.handheldDeletions->has(date, sheet, row, col)) {
                    res.clear();
                    if (ctx.pcDeletionWrites)
                        ctx.pcDeletionWrites->append({DeletionKey(date, sheet, row, col), ctx.now});
                } else {
                    res = p;
                }
            } else {
                res = ctx.pcDeletions && ctx.pcDeletions->has(date, sheet, row, col) ? QString() : c;
            }
            if (ctx.pumpMode && row == 6 && res.contains(QLatin1Char(':'))) {
                // One basal-profile marker per sheet: the first one in column order stays.
                if (profileSeen)
                    res.clear();
                profileSeen = true;
            }
            // A side is marked when the merged cell differs from its own cell.
            if (res != c)
                markC = true;
            if (res != p)
                markP = true;
            if (ctx.debug && c != p)
                out.log << QStringLiteral("%1.%2:%3/%4: %5 aus Ce:%6 und Pc:%7 Tstamp-Ce: %8, -Pc: %9")
                               .arg(base)
                               .arg(date.month())
                               .arg(col + 1)
                               .arg(row)
                               .arg(res, c, p, cs, ps);
            result[r][col] = res;
        }
    }

    // Rows.
    const auto writeRows = [&](SyncCopy &copy) {
        for (int r = 0; r < kDataRows; ++r) {
            DayRow cells = result[r];
            for (QString &cell : cells)
                cell = SingleLineForStore(cell);
            copy.set(section, key(base, kRowSuffix[r]), r == 0 ? JoinRow(cells) : RowValue(cells));
        }
    };
    if (markP) {
        writeRows(pc);
        out.pcWritten = true;
    }
    if (markC) {
        writeRows(handheld);
        out.handheldWritten = true;
        out.refresh = true;
    }

    // Weight.
    const QString wKey = base + QStringLiteral("-Gew");
    const QString cw = handheld.value(section, wKey);
    const QString pw = pc.value(section, wKey);
    const bool differ = !cw.isEmpty() && !pw.isEmpty() && cw != pw;
    // A value on only one side is copied across. When both differ, the PC stamp being newer sends
    // the PC value to the handheld; otherwise the handheld value goes to the PC.
    if ((!cw.isEmpty() && pw.isEmpty()) || (differ && ps <= cs)) {
        pc.set(section, wKey, SingleLineForStore(cw));
        // The profile's current weight follows only when the source sheet's stamp is newer than
        // the profile's own stamp.
        if (weightReachesProfile(ctx.pcProfile, cs))
            ctx.pcProfile->set(QStringLiteral("Weight"), QStringLiteral("Current"), SingleLineForStore(cw));
        markP = true;
        out.pcWritten = true;
    } else if ((!pw.isEmpty() && cw.isEmpty()) || (differ && ps > cs)) {
        handheld.set(section, wKey, SingleLineForStore(pw));
        if (weightReachesProfile(ctx.handheldProfile, ps))
            ctx.handheldProfile->set(QStringLiteral("Weight"), QStringLiteral("Current"),
                                     SingleLineForStore(pw));
        out.refresh = true;
        markC = true;
        out.handheldWritten = true;
    }

    // Remark (the smartphone pass leaves remarks alone).
    if (pocket) {
        const QString rKey = base + QStringLiteral("-Bem");
        const QString cr = handheld.value(section, rKey);
        const QString pr = pc.value(section, rKey);
        const bool removedOnC =
            ctx.handheldDeletions && ctx.handheldDeletions->has(date, sheet, kRecordRowRemark, 0);
        const bool removedOnP = ctx.pcDeletions && ctx.pcDeletions->has(date, sheet, kRecordRowRemark, 0);
        const auto toC = [&](const QString &v) {
            handheld.set(section, rKey, MultiLineForStore(v));
            markC = true;
            out.handheldWritten = true;
            out.refresh = true;
        };
        const auto toP = [&](const QString &v) {
            pc.set(section, rKey, MultiLineForStore(v));
            markP = true;
            out.pcWritten = true;
        };
        // A remark present on only one side is copied across. If the empty side recorded deleting
        // it, the other side is cleared instead.
        if (!pr.isEmpty() && cr.isEmpty()) {
            if (removedOnC)
                toP(QString());
            else
                toC(pr);
        } else if (!cr.isEmpty() && pr.isEmpty()) {
            if (removedOnP)
                toC(QString());
            else
                toP(cr);
        } else if (!cr.isEmpty() && cr != pr) {
            if (cr.compare(pr, Qt::CaseInsensitive) == 0) {
                // Only the letter case differs: leave both.
            } else if (pr.contains(cr, Qt::CaseInsensitive)) {
                toC(pr);
            } else if (cr.contains(pr, Qt::CaseInsensitive)) {
                toP(cr);
            } else {
                const QString both = cr + QStringLiteral("||") + pr;
                toC(both);
                toP(both);
            }
        }
    }

    // Change stamp.
    if (cs != ps) {
        // The newer stamp, by string order, goes to the older side. An empty stamp sorts below any
        // other.
        const QString newer = cs > ps ? cs : ps;
        if (newer == ps) {
            handheld.set(section, stampKey, newer);
            markC = true;
            out.handheldWritten = true;
            out.refresh = true;
        } else {
            pc.set(section, stampKey, newer);
            markP = true;
            out.pcWritten = true;
        }
    }

    if (markC || markP) {
        const QString side = sideName(ctx.pass);
        QString direction;
        if (markC && markP)
            direction = QStringLiteral(": PC++") + side + QStringLiteral(", merged (previous-PC=");
        else if (markC)
            direction = QStringLiteral(": PC->") + side + QStringLiteral(", some (previous-PC=");
        else
            direction = QStringLiteral(": ") + side + QStringLiteral("->PC, some (previous-PC=");
        // The log line shows the glucose values read before this sheet's edits.
        out.log << twoDigits(date.day()) + QLatin1Char('.') + twoDigits(date.month()) + direction + glucoseP +
                       QStringLiteral(", -") + side + QLatin1Char('=') + glucoseC + QLatin1Char(')');
    }
}
