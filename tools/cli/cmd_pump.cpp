// glykodo-cli pump ...: the basal-rate profiles of the pump file, read and changed as the pump
// dialog does it (each change one write of the file).
#include "Cli.h"
#include "daysheet/PumpEntries.h"
#include "languages/mLanguageText.h"
#include "pump/BasalProfiles.h"
#include "store/Clock.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
// The full usage text of the pump command. It serves as the command's help, and badUse appends it
// to every usage error.
const char *const kUsage =
    "pump show [--json] | pump grid --steps 0..3 RATE... | pump add NAME [--copy-from ID] | "
    "pump rename ID NAME | pump delete ID | pump steps N | pump save ID [--rates \"r0#...#r23#\"] "
    "[--remark T] [--temp 0|1] [--days 1,3,7] [--type T] [--overwrite] | pump temp [--rates ...] [--cancel] "
    "| "
    "pump insert YYYY-MM-DD | pump pick YYYY-MM-DD --column C [--sheet S] (--profile ID | --code "
    "KW|AW|BW|PAb|PAn "
    "| --temp) | pump bolus YYYY-MM-DD --column C [--sheet S] [--normal X] --delayed Y --delay T";

// Sets the error to the reason followed by the full usage text and returns 2, so every usage error
// exits with the same code.
int badUse(CliContext &ctx, const QString &why)
{
    ctx.error = why + QStringLiteral("\nusage: ") + QString::fromLatin1(kUsage);
    return 2;
}

// Trims and parses the text; returns false for anything that is not an integer. For example, " 5 "
// gives 5 and true.
bool wholeNumber(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// "r0#...#r23#": exactly 24 cells, each empty or a number; each snaps to its own hour's grid.
bool parseRates(const QString &text, const RateScale &scale, std::array<int, 24> &positions, QString &why)
{
    // The cell count comes from SplitFields. Anything other than 24, for example a string with 23
    // cells, is rejected with the count in the message.
    const QStringList cells = SplitFields(text);
    if (cells.size() != 24) {
        why = QStringLiteral("--rates needs exactly 24 cells, each followed by \"#\" (got %1)")
                  .arg(cells.size());
        return false;
    }
    // Each cell is checked before it is converted, so the first bad cell stops the parse with its
    // hour in the message; positions may already hold the cells before it.
    for (int i = 0; i < 24; ++i) {
        if (!IsRateText(cells[i])) {
            why = QStringLiteral("--rates: \"%1\" (hour %2) is not a rate").arg(cells[i]).arg(i);
            return false;
        }
        positions[size_t(i)] = RatePosition(cells[i], scale);
    }
    return true;
}

// Renders a profile's stored rates as text on the given scale by converting them to positions and
// each position back to text, so show prints the rates as the current scale presents them.
QStringList shownRates(const BasalProfile &p, const RateScale &scale)
{
    QStringList r;
    for (int pos : PositionsOf(p.insulin, scale))
        r << RateText(pos, scale);
    return r;
}

int writeFailed(CliContext &ctx, const PumpFile &f)
{
    ctx.error = QStringLiteral("could not write %1").arg(f.path());
    return 1;
}

// Selects the patient, then creates the pump file for the data directory and reads it. holder owns
// the file and out points into it, so out stays valid only while holder lives, which is runPump's
// scope. It returns false only when patient selection fails.
bool loadFile(CliContext &ctx, PumpFile *&out, std::unique_ptr<PumpFile> &holder)
{
    if (!CliSelectPatient(ctx))
        return false;
    holder = std::make_unique<PumpFile>(Paths::DataDirectory());
    holder->read();
    out = holder.get();
    return true;
}

// show lists the pump type, the steps, each profile with its rates, the profile and sum of each
// weekday, the pump-mode flag and the basal list. The text is always built; it is replaced by
// indented JSON when --json is given.
int show(CliContext &ctx, PumpFile &f)
{
    const bool json = CliTakeFlag(ctx.args, QStringLiteral("--json"));
    if (!ctx.args.isEmpty())
        return badUse(ctx, QStringLiteral("pump show takes only --json"));
    const RateScale sc = f.scale();
    QJsonArray profiles, weekdays, basal;
    QString t = QStringLiteral("type: %1\nsteps: %2\n").arg(f.type).arg(f.steps);
    for (const BasalProfile &p : f.profiles) {
        const QStringList rates = shownRates(p, sc);
        profiles.append(QJsonObject{{QStringLiteral("id"), p.id},
                                    {QStringLiteral("name"), p.name},
                                    {QStringLiteral("temp"), p.isTemp()},
                                    {QStringLiteral("sum"), p.sum},
                                    {QStringLiteral("rates"), QJsonArray::fromStringList(rates)},
                                    {QStringLiteral("remark"), p.remark}});
        t += QStringLiteral("profile %1\t%2\ttemp=%3\tsum=%4\n  rates %5\n")
                 .arg(p.id)
                 .arg(p.name, p.isTemp() ? QStringLiteral("1") : QStringLiteral("0"), p.sum, rates.join(' '));
        if (!p.remark.isEmpty())
            t += QStringLiteral("  remark %1\n").arg(QString(p.remark).replace('\n', QStringLiteral(" / ")));
    }
    // Weekdays run from 1 to 7, while weekdaySum is indexed from 0, hence d - 1.
    for (int d = 1; d <= 7; ++d) {
        weekdays.append(QJsonObject{{QStringLiteral("day"), d},
                                    {QStringLiteral("id"), f.weekdayProfile(d)},
                                    {QStringLiteral("sum"), f.weekdaySum[size_t(d - 1)]}});
        t += QStringLiteral("weekday %1 %2\t%3\t%4\n")
                 .arg(d)
                 .arg(WeekdayName(d))
                 .arg(f.weekdayProfile(d))
                 .arg(f.weekdaySum[size_t(d - 1)]);
    }
    t += QStringLiteral("PumpeAktiv: %1\n").arg(f.pumpeAktiv() ? 1 : 0);
    for (const BasalListEntry &e : f.basalList()) {
        basal.append(QJsonObject{{QStringLiteral("text"), e.text}, {QStringLiteral("entered"), e.entered}});
        t += QStringLiteral("basal %1\t%2\n").arg(e.text, e.entered);
    }
    if (!json) {
        ctx.out = t;
        return 0;
    }
    const QJsonObject o{{QStringLiteral("type"), f.type},
                        {QStringLiteral("steps"), f.steps},
                        {QStringLiteral("profiles"), profiles},
                        {QStringLiteral("weekdays"), weekdays},
                        {QStringLiteral("PumpeAktiv"), f.pumpeAktiv()},
                        {QStringLiteral("basalList"), basal}};
    ctx.out = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
    return 0;
}

// grid needs no patient or file. It converts each given rate to its position on the grid for
// --steps and back to text, and prints one line per rate: input, position, resulting text.
int grid(CliContext &ctx)
{
    QString stepsText;
    int steps = -1;
    // A missing --steps, a non-number, or a value outside 0..3 all give the same usage error.
    if (!CliTakeOption(ctx.args, QStringLiteral("--steps"), stepsText) || !wholeNumber(stepsText, steps) ||
        steps < 0 || steps > 3)
        return badUse(ctx, QStringLiteral("pump grid needs --steps 0..3"));
    if (ctx.args.isEmpty())
        return badUse(ctx, QStringLiteral("pump grid needs at least one rate"));
    const RateScale sc = RateScale::of(steps);
    for (const QString &r : ctx.args) {
        const int pos = RatePosition(r, sc);
        // One pass: a rate text such as "%2" stays as typed.
        ctx.out += QStringLiteral("%1\t%2\t%3\n").arg(r, QString::number(pos), RateText(pos, sc));
    }
    return 0;
}

// save changes one existing profile. It starts from the profile's stored state, overrides only the
// options that were given, checks for weekday conflicts and writes the file once.
int save(CliContext &ctx, PumpFile &f)
{
    QString rates, remark, temp, days, type;
    const bool hasRates = CliTakeOption(ctx.args, QStringLiteral("--rates"), rates);
    const bool hasRemark = CliTakeOption(ctx.args, QStringLiteral("--remark"), remark);
    const bool hasTemp = CliTakeOption(ctx.args, QStringLiteral("--temp"), temp);
    const bool hasDays = CliTakeOption(ctx.args, QStringLiteral("--days"), days);
    const bool hasType = CliTakeOption(ctx.args, QStringLiteral("--type"), type);
    const bool overwrite = CliTakeFlag(ctx.args, QStringLiteral("--overwrite"));
    int id = 0;
    // All options are taken out first, so exactly the profile ID must remain.
    if (ctx.args.size() != 1 || !wholeNumber(ctx.args[0], id))
        return badUse(ctx, QStringLiteral("pump save needs one profile ID"));
    if (hasTemp && temp != QLatin1String("0") && temp != QLatin1String("1"))
        return badUse(ctx, QStringLiteral("--temp takes 0 or 1"));
    // An unknown ID is an ordinary failure with code 1, not a usage error.
    const BasalProfile *p = f.find(id);
    if (!p) {
        ctx.error = QStringLiteral("no profile with ID %1").arg(id);
        return 1;
    }
    // Loaded as the dialog loads it.
    PumpFile::ProfileSave s;
    s.id = id;
    s.name = p->name;
    s.positions = PositionsOf(p->insulin, f.scale());
    s.remark = p->remark;
    s.temp = p->isTemp();
    // The profile's days start as the weekdays currently assigned to it.
    for (int d = 1; d <= 7; ++d)
        s.days[size_t(d - 1)] = f.weekdayProfile(d) == id;
    if (hasRates) {
        QString why;
        if (!parseRates(rates, f.scale(), s.positions, why))
            return badUse(ctx, why);
    }
    if (hasRemark)
        s.remark = remark;
    // --days replaces the whole set: "--days 1,3" leaves only Monday and Wednesday. Empty pieces
    // are skipped, so "--days ," clears every day.
    if (hasDays) {
        s.days.fill(false);
        for (const QString &d : days.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            int n = 0;
            if (!wholeNumber(d, n) || n < 1 || n > 7)
                return badUse(ctx, QStringLiteral("--days takes weekday numbers 1 (Monday) to 7"));
            s.days[size_t(n - 1)] = true;
        }
    }
    if (hasTemp) {
        s.temp = temp == QLatin1String("1");
        if (s.temp) // a temporary rate belongs to no weekday
            s.days.fill(false);
    }
    // A nonzero result names a weekday in conflict. Without --overwrite the command stops with
    // code 3 and language text 570 for that day, before anything is written.
    if (const int d = f.weekdayConflict(id, s.days); d && !overwrite) {
        ctx.error = GetLanguageText(570, WeekdayName(d));
        return 3;
    }
    // --type changes the pump type written with the profile; otherwise the file's current type is
    // kept.
    if (!f.saveProfile(hasType ? type : f.type, s))
        return writeFailed(ctx, f);
    return 0;
}

// temp adds a temporary profile for today and saves it with the given rates or the rates it was
// created with, then prints its ID and entered text.
int temp(CliContext &ctx, PumpFile &f)
{
    QString rates;
    const bool hasRates = CliTakeOption(ctx.args, QStringLiteral("--rates"), rates);
    const bool cancel = CliTakeFlag(ctx.args, QStringLiteral("--cancel"));
    if (!ctx.args.isEmpty())
        return badUse(ctx, QStringLiteral("pump temp takes only --rates and --cancel"));
    std::array<int, 24> positions{};
    QString why;
    // The rates are parsed before any profile is added, so a bad --rates writes nothing.
    if (hasRates && !parseRates(rates, f.scale(), positions, why))
        return badUse(ctx, why);
    const int id = f.addTempProfile(Clock::today());
    if (!id)
        return writeFailed(ctx, f);
    // With --cancel the profile just added is deleted again; the result is 0 only if that delete
    // succeeds.
    if (cancel)
        return f.deleteProfile(id) ? 0 : writeFailed(ctx, f);
    const BasalProfile *p = f.find(id);
    PumpFile::ProfileSave s;
    s.id = id;
    s.name = p ? p->name : QString();
    // Without --rates the new profile keeps the rates it was created with; if it cannot be found,
    // the positions come from empty text.
    s.positions = hasRates ? positions : PositionsOf(p ? p->insulin : QString(), f.scale());
    s.temp = true;
    if (!f.saveProfile(f.type, s))
        return writeFailed(ctx, f);
    ctx.out = QStringLiteral("%1\t%2\n").arg(id).arg(TempEnteredText(s.positions, f.scale()));
    return 0;
}

// The sheet a day-sheet command works on, loaded in the current pump mode.
bool loadSheet(CliContext &ctx, const PumpFile &f, DaySheetState &state, bool withColumn, int &column)
{
    // Options are taken before the date so they may stand anywhere; the date is the first
    // remaining word and is removed from the arguments.
    QString sheet, col;
    const bool hasSheet = CliTakeOption(ctx.args, QStringLiteral("--sheet"), sheet);
    // --column is read only when withColumn is set. Otherwise a given --column stays in the
    // arguments, and the caller's check for leftover words rejects it.
    const bool hasColumn = withColumn && CliTakeOption(ctx.args, QStringLiteral("--column"), col);
    if (ctx.args.isEmpty()) {
        badUse(ctx, QStringLiteral("a date YYYY-MM-DD is needed"));
        return false;
    }
    const QDate date = QDate::fromString(ctx.args.takeFirst(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        badUse(ctx, QStringLiteral("not a date (expected YYYY-MM-DD)"));
        return false;
    }
    int s = 0;
    // The sheet defaults to 0 when --sheet is absent.
    if (hasSheet && (!wholeNumber(sheet, s) || s < 0 || s > kMaxExtraSheets)) {
        badUse(ctx, QStringLiteral("--sheet needs a sheet number 0..%1").arg(kMaxExtraSheets));
        return false;
    }
    if (withColumn && (!hasColumn || !wholeNumber(col, column) || column < 1 || column > kColumns)) {
        badUse(ctx, QStringLiteral("--column needs a column 1..8"));
        return false;
    }
    state.date = date;
    LoadDayOptions lo;
    lo.pumpMode = f.pumpeAktiv();
    // The day is loaded twice: first on the default sheet to learn how many extra sheets it has,
    // then on the chosen sheet. A sheet at most one past the last is accepted. For example, with
    // extraSheets 1, sheets 0..2 pass, and for sheet 2 extraSheets is raised to 2 after loading.
    LoadDay(state, lo);
    if (s > state.extraSheets + 1) {
        badUse(ctx, QStringLiteral("the day has no sheet %1").arg(s));
        return false;
    }
    state.sheet = s;
    LoadDay(state, lo);
    state.extraSheets = qMax(state.extraSheets, s);
    return true;
}

// Saves in the same pump mode the sheet was loaded with; on failure the error names the month
// file.
bool saveSheet(CliContext &ctx, const PumpFile &f, DaySheetState &state)
{
    SaveDayOptions so;
    so.pumpMode = f.pumpeAktiv();
    if (SaveDay(state, so))
        return true;
    ctx.error = QStringLiteral("could not write %1").arg(MonthFileOf(state.date).path);
    return false;
}

// The stored rows of the sheet, "<key>=<value>" per line.
QString storedRows(const DaySheetState &state, const QStringList &suffixes)
{
    // The rows are read back from the month file after saving, so the output shows what was
    // actually written under the sheet's base key plus each suffix.
    const MonthFileLocation loc = MonthFileOf(state.date);
    const MonthFileReader reader(loc.path, loc.section);
    QString t;
    for (const QString &suffix : suffixes) {
        const QString key = state.baseKey() + suffix;
        t += key + QLatin1Char('=') + reader.value(key) + QLatin1Char('\n');
    }
    return t;
}

// insert applies the automatic basal-profile insertion for the date, using the settings flag,
// today's date and whether the day already carries a profile marker. A skip is still a success: it
// prints the reason, exits 0 and writes nothing.
int insert(CliContext &ctx, PumpFile &f)
{
    DaySheetState state;
    int column = 0;
    if (!loadSheet(ctx, f, state, false, column))
        return 2;
    if (!ctx.args.isEmpty())
        return badUse(ctx, QStringLiteral("pump insert takes only a date"));
    const PumpEntries::InsertResult r =
        PumpEntries::ApplyAutoInsert(state, f, Settings().autoInsertBasalProfile, Clock::today(),
                                     PumpEntries::DayHasProfileMarker(state.date, Paths::DataDirectory()));
    if (!r.inserted) {
        ctx.out = QStringLiteral("skipped: %1\n").arg(r.reason);
        return 0;
    }
    if (!saveSheet(ctx, f, state))
        return 1;
    ctx.out = QStringLiteral("inserted %1 id=%2\n").arg(r.text).arg(r.id);
    return 0;
}

// pick sets one column's basal entry from exactly one source: a profile ID from the basal list, a
// code entry, or a new temporary profile.
int pick(CliContext &ctx, PumpFile &f)
{
    QString profile, code;
    const bool hasProfile = CliTakeOption(ctx.args, QStringLiteral("--profile"), profile);
    const bool hasCode = CliTakeOption(ctx.args, QStringLiteral("--code"), code);
    const bool hasTemp = CliTakeFlag(ctx.args, QStringLiteral("--temp"));
    DaySheetState state;
    int column = 0;
    if (!loadSheet(ctx, f, state, true, column))
        return 2;
    // Each flag counts as one, so a sum other than 1 means none or several sources were given.
    if (!ctx.args.isEmpty() || int(hasProfile) + int(hasCode) + int(hasTemp) != 1)
        return badUse(ctx, QStringLiteral("pump pick takes one of --profile ID, --code C, --temp"));
    // Pump mode comes from the file, which is checked only after the sheet has loaded
    // successfully.
    if (!f.pumpeAktiv()) {
        ctx.error = QStringLiteral("pump mode is off: no weekday has a basal profile");
        return 1;
    }
    const QVector<BasalListEntry> list = f.basalList();
    int id = 0;
    QString entered;
    if (hasProfile) {
        // Profile entries match on a positive ID compared as text with the trimmed argument, so "
        // 3 " matches ID 3 but "03" does not.
        const auto it = std::find_if(list.begin(), list.end(), [&](const BasalListEntry &e) {
            return e.id > 0 && QString::number(e.id) == profile.trimmed();
        });
        if (it == list.end()) {
            ctx.error = QStringLiteral("no basal profile with ID %1 in the list").arg(profile);
            return 1;
        }
        id = it->id;
        entered = it->entered;
    } else if (hasCode) {
        // Codes match only entries with ID 0 that are not the temporary entry, with an exact,
        // case-sensitive comparison of the entered text.
        const auto it = std::find_if(list.begin(), list.end(), [&](const BasalListEntry &e) {
            return e.id == 0 && !e.tempEntry && e.entered == code;
        });
        if (it == list.end())
            return badUse(ctx, QStringLiteral("--code takes KW, AW, BW, PAb or PAn"));
        entered = it->entered;
    } else {
        // The dialog accepted unchanged: the weekday's rates as a one-day profile.
        id = f.addTempProfile(Clock::today());
        if (!id)
            return writeFailed(ctx, f);
        const BasalProfile *p = f.find(id);
        PumpFile::ProfileSave s;
        s.id = id;
        s.name = p ? p->name : QString();
        s.positions = PositionsOf(p ? p->insulin : QString(), f.scale());
        s.temp = true;
        if (!f.saveProfile(f.type, s))
            return writeFailed(ctx, f);
        entered = TempEnteredText(s.positions, f.scale());
    }
    // The chosen ID (0 for a code) and the entered text go into the column before the single save
    // of the sheet.
    PumpEntries::ChooseBasal(state, column, id, entered);
    if (!saveSheet(ctx, f, state))
        return 1;
    ctx.out = storedRows(state, {QStringLiteral("-Basis"), QStringLiteral("-Bem")});
    return 0;
}

// bolus writes a delayed or dual bolus into the column's bolus row and adds a remark with the
// current time and the delay, then saves the sheet and prints the stored rows.
int bolus(CliContext &ctx, PumpFile &f)
{
    QString normal, delayed, delay;
    const bool hasNormal = CliTakeOption(ctx.args, QStringLiteral("--normal"), normal);
    const bool hasDelayed = CliTakeOption(ctx.args, QStringLiteral("--delayed"), delayed);
    const bool hasDelay = CliTakeOption(ctx.args, QStringLiteral("--delay"), delay);
    DaySheetState state;
    int column = 0;
    if (!loadSheet(ctx, f, state, true, column))
        return 2;
    if (!ctx.args.isEmpty() || !hasDelayed || !hasDelay)
        return badUse(ctx, QStringLiteral("pump bolus needs --delayed Y and --delay T"));
    // A given --normal selects a dual bolus and its absence a delayed one. An empty result means
    // the amounts were rejected.
    const auto cell = PumpEntries::BolusCellText(
        hasNormal ? PumpEntries::BolusKind::Dual : PumpEntries::BolusKind::Delayed, normal, delayed);
    if (!cell)
        return badUse(
            ctx, QStringLiteral("the delayed amount must be a number, the normal amount empty or a number"));
    // The column is 1-based and was range-checked by loadSheet, so column - 1 is a valid index.
    state.rows[RowBolus][size_t(column - 1)] = *cell;
    state.remark = PumpEntries::RemarkWithDelayedBolus(state.remark, NowTimeText(), delay);
    state.markChanged();
    if (!saveSheet(ctx, f, state))
        return 1;
    ctx.out = storedRows(state, {QStringLiteral("-Bolus"), QStringLiteral("-Bem")});
    return 0;
}

// runPump handles grid first because it needs neither patient nor file. Every other known
// subcommand loads the pump file once and then runs exactly one handler.
int runPump(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return badUse(ctx, QStringLiteral("pump needs a subcommand"));
    const QString sub = ctx.args.takeFirst();
    if (sub == QLatin1String("grid"))
        return grid(ctx);
    // An unknown name is rejected here, before patient selection, so a typo reads no file.
    static const QStringList known{"show", "add",  "rename", "delete", "steps",
                                   "save", "temp", "insert", "pick",   "bolus"};
    if (!known.contains(sub))
        return badUse(ctx, QStringLiteral("unknown pump subcommand: %1").arg(sub));
    std::unique_ptr<PumpFile> holder;
    PumpFile *f = nullptr;
    if (!loadFile(ctx, f, holder))
        return 2;
    if (sub == QLatin1String("show"))
        return show(ctx, *f);
    if (sub == QLatin1String("save"))
        return save(ctx, *f);
    if (sub == QLatin1String("temp"))
        return temp(ctx, *f);
    if (sub == QLatin1String("insert"))
        return insert(ctx, *f);
    if (sub == QLatin1String("pick"))
        return pick(ctx, *f);
    if (sub == QLatin1String("bolus"))
        return bolus(ctx, *f);
    if (sub == QLatin1String("add")) {
        QString from;
        int copyFrom = 0;
        // --copy-from is optional. A value of 0 is accepted and acts like no copy, since copyFrom
        // 0 skips the existence check below.
        if (ctx.args.contains(QStringLiteral("--copy-from")) &&
            (!CliTakeOption(ctx.args, QStringLiteral("--copy-from"), from) || !wholeNumber(from, copyFrom)))
            return badUse(ctx, QStringLiteral("--copy-from needs a profile ID"));
        if (ctx.args.size() != 1)
            return badUse(ctx, QStringLiteral("pump add needs one NAME"));
        if (copyFrom && !f->find(copyFrom)) {
            ctx.error = QStringLiteral("no profile with ID %1").arg(copyFrom);
            return 1;
        }
        // A returned ID of 0 means the profile could not be added and written.
        const int id = f->addProfile(ctx.args[0], copyFrom);
        if (!id)
            return writeFailed(ctx, *f);
        ctx.out = QString::number(id) + QLatin1Char('\n');
        return 0;
    }
    if (sub == QLatin1String("steps")) {
        int n = -1;
        if (ctx.args.size() != 1 || !wholeNumber(ctx.args[0], n) || n < 0 || n > 3)
            return badUse(ctx, QStringLiteral("pump steps needs N in 0..3"));
        return f->setSteps(n) ? 0 : writeFailed(ctx, *f);
    }
    // rename ID NAME | delete ID
    const int argc = sub == QLatin1String("rename") ? 2 : 1;
    int id = 0;
    // rename needs ID and NAME, delete only ID. The size check runs first, so args[0] exists
    // whenever it is parsed.
    if (ctx.args.size() != argc || !wholeNumber(ctx.args[0], id))
        return badUse(ctx, QStringLiteral("pump %1 needs %2").arg(sub, argc == 2 ? "ID NAME" : "ID"));
    if (!f->find(id)) {
        ctx.error = QStringLiteral("no profile with ID %1").arg(id);
        return 1;
    }
    // Both rename and delete return whether the file was written; a false result is reported as a
    // write failure with code 1.
    const bool ok = argc == 2 ? f->renameProfile(id, ctx.args[1]) : f->deleteProfile(id);
    return ok ? 0 : writeFailed(ctx, *f);
}

const CliCommand pumpCommand("pump", kUsage, runPump);
} // namespace
