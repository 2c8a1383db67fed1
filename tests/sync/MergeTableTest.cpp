// The cell merge as one table: handheld cell C and PC cell P with the stamps Cs and Ps, deletion
// records of either side, the pass -> the result on both sides and the log line.
#include "SyncFixture.h"
#include "store/DeletionRecords.h"

namespace
{
// kDay matches the "15" row keys and the "15-LastUpd" key. The two stamps are fixed-width text, so
// kEarly < kLate holds as a string comparison, which the qMax check below relies on.
const QDate kDay(2004, 4, 15);
const QString kEarly = QStringLiteral("2004.04.15 11:00:00");
const QString kLate = QStringLiteral("2004.04.15 12:00:00");

QString rowKey(int row)
{
    // Row numbers run from 1 to 7: row 1 is the times row and row 2 uses the bare day key. Any
    // other row indexes outside the table.
    static const char *const suffix[] = {"-Zeiten", "", "-Aceton", "-BE", "-Bolus", "-Basis", "-Blutdruck"};
    return QStringLiteral("15") + QLatin1String(suffix[row - 1]);
}

// A row with `cell` in column `col` (0-based) as stored.
QString rowWith(int col, const QString &cell)
{
    // Cells left unset in the DayRow stay empty, so the stored row carries only `cell` at `col`.
    DayRow r;
    r[col] = cell;
    return RowValue(r);
}

struct CellCase {
    const char *name;
    int row, col;
    // An empty c, p, cs or ps means that key is not written at all, so a case can leave a side
    // without the row or without a stamp.
    QString c, p, cs, ps;
    bool hhRecord, pcRecord;
    SyncPass pass;
    QString result;       // both sides afterwards
    QString logDirection; // "" no line, else the direction part
};

class MergeTable : public SyncFixture, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(MergeTable, CellResultBothSidesAndLogLine)
{
    const CellCase &t = GetParam();
    // Both copies are filled and read in memory only; the second argument marks the PC side.
    SyncCopy hhCopy(hh(QStringLiteral("none.dat")), false), pcCopy(pc(QStringLiteral("none.dat")), true);
    const QString sec = QStringLiteral("4");
    if (!t.c.isEmpty())
        hhCopy.set(sec, rowKey(t.row), rowWith(t.col, t.c));
    if (!t.p.isEmpty())
        pcCopy.set(sec, rowKey(t.row), rowWith(t.col, t.p));
    if (!t.cs.isEmpty())
        hhCopy.set(sec, QStringLiteral("15-LastUpd"), t.cs);
    if (!t.ps.isEmpty())
        pcCopy.set(sec, QStringLiteral("15-LastUpd"), t.ps);
    // A deletion key covers day, sheet 0, row and column, so a record hits exactly the cell under
    // test.
    DeletionLookup hhDel, pcDel;
    if (t.hhRecord)
        hhDel.addKey(DeletionKey(kDay, 0, t.row, t.col));
    if (t.pcRecord)
        pcDel.addKey(DeletionKey(kDay, 0, t.row, t.col));
    QVector<QPair<QString, QString>> addedRecords;
    MergeContext ctx;
    ctx.pass = t.pass;
    ctx.defaultTimes = DefaultTimes();
    ctx.handheldDeletions = &hhDel;
    ctx.pcDeletions = &pcDel;
    // Records that the merge copies into the PC's deletion file are collected here for the count
    // check below.
    ctx.pcDeletionWrites = &addedRecords;
    ctx.now = QStringLiteral("2004.04.20 12:00:00");
    MergeOutcome out;
    MergeSheet(hhCopy, pcCopy, kDay, 0, ctx, out);

    // An empty times row is read as DefaultTimes(), so a times case can expect a default time
    // without the row being stored.
    const auto cellOf = [&](SyncCopy &copy) {
        DayRow r = SplitRow(copy.value(sec, rowKey(t.row)));
        if (t.row == 1 && RowIsEmpty(r))
            r = DefaultTimes();
        return r[t.col];
    };
    EXPECT_EQ(cellOf(hhCopy), t.result) << t.name;
    EXPECT_EQ(cellOf(pcCopy), t.result) << t.name;
    // Both stamps end as the greater one.
    const QString newer = qMax(t.cs, t.ps);
    EXPECT_EQ(hhCopy.value(sec, QStringLiteral("15-LastUpd")), newer);
    EXPECT_EQ(pcCopy.value(sec, QStringLiteral("15-LastUpd")), newer);
    // A handheld-side record that empties the PC cell is copied into the PC's deletion file.
    EXPECT_EQ(addedRecords.size(), t.hhRecord && t.c.isEmpty() && !t.p.isEmpty() ? 1 : 0);

    if (QString(t.logDirection).isEmpty()) {
        EXPECT_TRUE(out.log.isEmpty()) << out.log.join(QLatin1Char('|')).toStdString();
    } else {
        // "Ce" names the handheld side in the Pocket PC pass and "Smartphone" in the other pass;
        // it fills %1 in the direction template and the "-side=" part.
        const QString side =
            t.pass == SyncPass::PocketPc ? QStringLiteral("Ce") : QStringLiteral("Smartphone");
        const QString g = [&](const QString &v) {
            return t.row == 2 ? rowWith(t.col, v) : QString();
        }(QString());
        // Only glucose rows (row 2) put the previous rows into the line. For other rows both parts
        // are empty, giving for example "15.04: Ce->PC, some (previous-PC=, -Ce=)".
        const QString gp = t.row == 2 ? rowWith(t.col, t.p) : QString();
        const QString gc = t.row == 2 ? rowWith(t.col, t.c) : QString();
        Q_UNUSED(g);
        ASSERT_EQ(out.log.size(), 1);
        EXPECT_EQ(out.log[0], QStringLiteral("15.04") + QString(t.logDirection).arg(side) + gp +
                                  QStringLiteral(", -") + side + QLatin1Char('=') + gc + QLatin1Char(')'));
    }
}

// Templates for the direction part; %1 is replaced with the side name. "merged" (kBoth) appears
// only for the blood-pressure row emptied by a PC record in the smartphone pass.
const QString kBoth = QStringLiteral(": PC++%1, merged (previous-PC=");
const QString kToHh = QStringLiteral(": PC->%1, some (previous-PC=");
const QString kToPc = QStringLiteral(": %1->PC, some (previous-PC=");
const auto PPC = SyncPass::PocketPc;
const auto SP = SyncPass::Smartphone;

// The rows fix these rules. Glucose and times take the PC value unless the handheld stamp is
// strictly newer. A bolus with equal stamps takes the handheld value, and with no stamps the
// result depends on the pass. An empty cell takes the other side's value unless the empty side
// holds a deletion record; a record on the side that still has the value changes nothing. Stamps
// that differ alone still produce a line. Tests are named by index because the case names hold
// spaces and commas.
INSTANTIATE_TEST_SUITE_P(
    Cells, MergeTable,
    ::testing::Values(
        // name, row, col, C, P, Cs, Ps, hh record, pc record, pass, result, log
        CellCase{"equal", 2, 0, "120", "120", kLate, kLate, false, false, PPC, "120", ""},
        CellCase{"glucose, PC newer: PC", 2, 2, "120", "110", kEarly, kLate, false, false, PPC, "110", kToHh},
        CellCase{"glucose, equal stamps: PC", 2, 2, "120", "110", kLate, kLate, false, false, PPC, "110",
                 kToHh},
        CellCase{"glucose, no stamps: PC", 2, 2, "120", "110", "", "", false, false, PPC, "110", kToHh},
        CellCase{"glucose, handheld newer: handheld", 2, 2, "120", "110", kLate, kEarly, false, false, PPC,
                 "120", kToPc},
        CellCase{"bolus, equal stamps: handheld", 5, 1, "4", "6", kLate, kLate, false, false, PPC, "4",
                 kToPc},
        CellCase{"bolus, no stamps, Pocket PC: handheld", 5, 1, "4", "6", "", "", false, false, PPC, "4",
                 kToPc},
        CellCase{"bolus, no stamps, smartphone: PC", 5, 1, "4", "6", "", "", false, false, SP, "6", kToHh},
        CellCase{"bolus, PC newer: PC", 5, 1, "4", "6", kEarly, kLate, false, false, PPC, "6", kToHh},
        CellCase{"BE, handheld newer: handheld", 4, 7, "3", "5", kLate, kEarly, false, false, SP, "3", kToPc},
        CellCase{"times, PC newer: PC", 1, 0, "06:30", "07:15", kEarly, kLate, false, false, PPC, "07:15",
                 kToHh},
        CellCase{"handheld empty: PC value goes over", 2, 1, "", "95", kEarly, kEarly, false, false, PPC,
                 "95", kToHh},
        CellCase{"handheld empty, handheld record: removed from PC", 2, 1, "", "95", kEarly, kEarly, true,
                 false, PPC, "", kToPc},
        CellCase{"handheld empty, only a PC record: PC value stays", 3, 1, "", "++", kEarly, kEarly, false,
                 true, PPC, "++", kToHh},
        CellCase{"PC empty: handheld value comes over", 2, 4, "140", "", "", "", false, false, PPC, "140",
                 kToPc},
        CellCase{"PC empty, PC record: removed from handheld", 7, 4, "139/89", "", kLate, kEarly, false, true,
                 SP, "", kBoth},
        CellCase{"PC empty, handheld record only: value stays", 6, 4, "12", "", kEarly, kEarly, true, false,
                 PPC, "12", kToPc},
        CellCase{"only stamps differ: stamp carried", 2, 0, "", "", kEarly, kLate, false, false, PPC, "",
                 kToHh}),
    [](const ::testing::TestParamInfo<CellCase> &i) { return "case" + std::to_string(i.index); });

} // namespace

// The worked examples, on whole sheets.
class MergeExamples : public SyncFixture
{
  protected:
    SyncCopy hhCopy{hh(QStringLiteral("n.dat")), false}, pcCopy{pc(QStringLiteral("n.dat")), true};
    DeletionLookup hhDel, pcDel;
    MergeOutcome out;
    // ctx() points the context at the fixture's lookups, so keys added to hhDel later in a test
    // are seen by every context built after that.
    MergeContext ctx()
    {
        MergeContext c;
        c.defaultTimes = DefaultTimes();
        c.handheldDeletions = &hhDel;
        c.pcDeletions = &pcDel;
        return c;
    }
};

TEST_F(MergeExamples, SecondGlucoseColumnCopiedToHandheldGivesThePartsLogLine)
{
    // The PC's second glucose value fills the handheld's empty column. The summary line quotes
    // both rows as they were before the merge.
    hhCopy.set("4", "15", "120#######");
    pcCopy.set("4", "15", "120#95######");
    MergeSheet(hhCopy, pcCopy, QDate(2004, 4, 15), 0, ctx(), out);
    EXPECT_EQ(hhCopy.value("4", "15"), "120#95#######");
    ASSERT_EQ(out.log.size(), 1);
    EXPECT_EQ(out.log[0], "15.04: PC->Ce, some (previous-PC=120#95######, -Ce=120#######)");
}

TEST_F(MergeExamples, DebugLineNamesCellResultBothValuesAndStamps)
{
    hhCopy.set("4", "15", "##120#####");
    hhCopy.set("4", "15-LastUpd", "2004.04.15 12:00:00");
    pcCopy.set("4", "15", "##110#####");
    pcCopy.set("4", "15-LastUpd", "2004.04.15 11:00:00");
    MergeContext c = ctx();
    // Debug adds one line per decided cell ahead of the summary. "3/2" is the third column of row
    // 2, followed by the result, both values and both stamps; the newer handheld stamp wins with
    // 120.
    c.debug = true;
    MergeSheet(hhCopy, pcCopy, QDate(2004, 4, 15), 0, c, out);
    ASSERT_EQ(out.log.size(), 2);
    EXPECT_EQ(out.log[0],
              "15.4:3/2: 120 aus Ce:120 und Pc:110 Tstamp-Ce: 2004.04.15 12:00:00, -Pc: 2004.04.15 11:00:00");
    EXPECT_EQ(out.log[1], "15.04: Ce->PC, some (previous-PC=##110#####, -Ce=##120#####)");
}

TEST_F(MergeExamples, RemarksContainedJoinedAndCaseOnly)
{
    struct R {
        QString c, p, expectC, expectP;
    };
    // If one remark contains the other, both sides get the longer one; different remarks are
    // joined with "||". Remarks that differ only in case stay as each side has them.
    const R cases[] = {
        {"Frühstück spät", "Frühstück", "Frühstück spät", "Frühstück spät"},
        {"Frühstück", "Frühstück spät", "Frühstück spät", "Frühstück spät"},
        {"A", "B", "A||B", "A||B"},
        {"abc", "ABC", "abc", "ABC"},
    };
    for (const R &r : cases) {
        SyncCopy h(hh("x.dat"), false), p(pc("x.dat"), true);
        h.set("4", "15-Bem", r.c);
        p.set("4", "15-Bem", r.p);
        MergeOutcome o;
        MergeSheet(h, p, QDate(2004, 4, 15), 0, ctx(), o);
        EXPECT_EQ(h.value("4", "15-Bem"), r.expectC) << r.c.toStdString();
        EXPECT_EQ(p.value("4", "15-Bem"), r.expectP) << r.c.toStdString();
    }
    // The smartphone pass leaves remarks alone.
    SyncCopy h(hh("y.dat"), false), p(pc("y.dat"), true);
    h.set("4", "15-Bem", "A");
    MergeContext c = ctx();
    c.pass = SyncPass::Smartphone;
    MergeOutcome o;
    MergeSheet(h, p, QDate(2004, 4, 15), 0, c, o);
    EXPECT_EQ(p.value("4", "15-Bem"), "");
    // A remark deleted on the handheld (record row 8) empties the PC's.
    SyncCopy h2(hh("z.dat"), false), p2(pc("z.dat"), true);
    p2.set("4", "15-Bem", "old");
    // Remarks use record row 8, column 0.
    hhDel.addKey(DeletionKey(QDate(2004, 4, 15), 0, 8, 0));
    MergeSheet(h2, p2, QDate(2004, 4, 15), 0, ctx(), o);
    EXPECT_EQ(p2.value("4", "15-Bem"), "");
}

TEST_F(MergeExamples, PumpProfileMarkerOnlyFirstInColumnOrderStays)
{
    // In pump mode a basis cell like "10:1" is a profile marker. The PC's marker sits in column 0,
    // ahead of the handheld's in column 1, so "12:2" is dropped on both sides; without pump mode
    // each column merges on its own and both survive.
    hhCopy.set("4", "15-Basis", "#12:2#######");
    pcCopy.set("4", "15-Basis", "10:1########");
    MergeContext c = ctx();
    c.pumpMode = true;
    MergeSheet(hhCopy, pcCopy, QDate(2004, 4, 15), 0, c, out);
    EXPECT_EQ(hhCopy.value("4", "15-Basis"), "10:1########");
    EXPECT_EQ(pcCopy.value("4", "15-Basis"), "10:1########");
    // Without pump mode both cells are plain values.
    SyncCopy h(hh("p.dat"), false), p(pc("p.dat"), true);
    h.set("4", "15-Basis", "#12:2#######");
    p.set("4", "15-Basis", "10:1########");
    MergeOutcome o;
    MergeSheet(h, p, QDate(2004, 4, 15), 0, ctx(), o);
    EXPECT_EQ(p.value("4", "15-Basis"), "10:1#12:2#######");
}

TEST_F(MergeExamples, WeightFollowsStampsAndReachesOnlyAnOlderProfile)
{
    // The profile is stamped 2004.04.10 08:00:00. A day's weight reaches the PC profile's
    // "Current" only when it wins the cell and its day stamp is later than that.
    writeIni(pc("GlykodoProfile.dat"), "Ce-Sync", {"LastUpd=2004.04.10 08:00:00"});
    QFile::copy(pc("GlykodoProfile.dat"), hh("GlykodoProfile.dat"));
    struct W {
        QString cw, pw, cs, ps, expect, pcProfile;
    };
    const W cases[] = {
        // handheld weight into an empty PC cell, newer than the profile: reaches it
        {"70", "", "2004.04.15 10:00:00", "", "70", "70"},
        // an old day's weight: the cell follows, the profile's current weight does not
        {"71", "", "2004.04.01 10:00:00", "", "71", ""},
        // both set, PC newer: PC wins, nothing into the PC profile
        {"72", "73", "2004.04.11 10:00:00", "2004.04.12 10:00:00", "73", ""},
        // both set, equal stamps: handheld wins
        {"74", "75", "2004.04.12 10:00:00", "2004.04.12 10:00:00", "74", "74"},
        // no stamp at all is never newer than the profile
        {"76", "", "", "", "76", ""},
    };
    for (const W &w : cases) {
        SyncCopy h(hh("w.dat"), false), p(pc("w.dat"), true);
        SyncCopy pcProf(pc("GlykodoProfile.dat"), true), hhProf(hh("GlykodoProfile.dat"), false);
        h.set("4", "15-Gew", w.cw);
        p.set("4", "15-Gew", w.pw);
        if (!w.cs.isEmpty())
            h.set("4", "15-LastUpd", w.cs);
        if (!w.ps.isEmpty())
            p.set("4", "15-LastUpd", w.ps);
        MergeContext c = ctx();
        c.pcProfile = &pcProf;
        c.handheldProfile = &hhProf;
        MergeOutcome o;
        MergeSheet(h, p, QDate(2004, 4, 15), 0, c, o);
        EXPECT_EQ(h.value("4", "15-Gew"), w.expect) << w.cw.toStdString();
        EXPECT_EQ(p.value("4", "15-Gew"), w.expect) << w.cw.toStdString();
        EXPECT_EQ(pcProf.value("Weight", "Current"), w.pcProfile) << w.cw.toStdString();
    }
    // A missing profile is not created.
    SyncCopy h(hh("v.dat"), false), p(pc("v.dat"), true);
    // The profile lives in a folder that does not exist; the merge must leave its copy unchanged.
    SyncCopy missing(pc("nope/GlykodoProfile.dat"), true);
    p.set("4", "15-Gew", "80");
    p.set("4", "15-LastUpd", "2004.04.15 10:00:00");
    MergeContext c = ctx();
    c.handheldProfile = &missing;
    MergeOutcome o;
    MergeSheet(h, p, QDate(2004, 4, 15), 0, c, o);
    EXPECT_FALSE(missing.isDirty());
}

TEST_F(MergeExamples, SheetCountsByRemovalRecords)
{
    struct S {
        int a, b;
        bool pcRemoved, hhRemoved;
        int expect;
    };
    // Sheet counts ("15-NS") take the larger count unless a removal record, kept at row 9, column
    // 0, sits on the side with the smaller count; that side's count then wins. Worked: 2 against 1
    // with a PC record gives 1, and without records gives 2.
    const S cases[] = {{2, 1, true, false, 1},
                       {2, 1, false, false, 2},
                       {1, 3, false, true, 1},
                       {1, 3, false, false, 3},
                       {2, 2, true, true, 2}};
    for (const S &s : cases) {
        SyncCopy h(hh("s.dat"), false), p(pc("s.dat"), true);
        h.set("4", "15-NS", QString::number(s.a));
        p.set("4", "15-NS", QString::number(s.b));
        DeletionLookup hd, pd;
        if (s.pcRemoved)
            pd.addKey(DeletionKey(QDate(2004, 4, 15), 0, 9, 0));
        if (s.hhRemoved)
            hd.addKey(DeletionKey(QDate(2004, 4, 15), 0, 9, 0));
        MergeContext c = ctx();
        c.handheldDeletions = &hd;
        c.pcDeletions = &pd;
        MergeOutcome o;
        ReconcileDay(h, p, QDate(2004, 4, 15), c, o);
        EXPECT_EQ(SyncSheetCount(h.value("4", "15-NS")), s.expect) << s.a << "/" << s.b;
        EXPECT_EQ(SyncSheetCount(p.value("4", "15-NS")), s.expect) << s.a << "/" << s.b;
    }
    // Counts are clamped to 0..99 and text gives 0.
    EXPECT_EQ(SyncSheetCount("99999"), 99);
    EXPECT_EQ(SyncSheetCount("-3"), 0);
    EXPECT_EQ(SyncSheetCount("x"), 0);
}
