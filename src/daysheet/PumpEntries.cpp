/*
 * Applies pump-related entries to a day's state. Basal choices keep a single marked profile
 * column. Bolus kinds are written as cell text in the forms "n+d>" or "d>". A delayed bolus adds a
 * remark note. On the first sheet of today, the weekday's basal profile can be inserted into the
 * first column. A scan of the stored month data looks for marked basal cells. ChooseBasal and
 * ApplyAutoInsert call markChanged when they alter the state, and typed texts pass through
 * CleanCellText before they are stored.
 */
#include "daysheet/PumpEntries.h"

#include "daysheet/DaySheetRules.h"
#include "languages/mLanguageText.h"
#include "store/MonthFile.h"
#include "store/StoredText.h"

namespace PumpEntries
{
using DaySheet::CleanCellText;

namespace
{
// A bolus amount: a plain unsigned number.
bool isAmount(const QString &text)
{
    // Rejects a leading sign: "-2" fails, while ",5" passes. Both callers pass only non-empty
    // text, which front() needs.
    return DaySheet::IsNumberText(text) &&
           (text.front().isDigit() || text.front() == QLatin1Char(',') || text.front() == QLatin1Char('.'));
}

QString textOr(int id, const char *german)
{
    // Falls back to the given German text when the language table has none for this id.
    const QString t = GetLanguageText(id);
    return t.isEmpty() ? QString::fromUtf8(german) : t;
}
} // namespace

void ChooseBasal(DaySheetState &state, int column, int id, const QString &entered)
{
    if (column < 1 || column > kColumns)
        return;
    DayRow &basal = state.rows[RowBasal];
    // A positive id moves the marker. The old marker column's basal cell is cleared, so only one
    // column carries a profile. Example: marker at column 2, then id 5 chosen for column 4, clears
    // cell 2 and stores profile 5 at index 3. A zero id on the marker column only drops the
    // marker.
    if (id > 0) {
        if (state.basalProfileColumn >= 0 && state.basalProfileColumn < kColumns)
            basal[size_t(state.basalProfileColumn)].clear();
        state.basalProfile = id;
        state.basalProfileColumn = column - 1;
    } else if (state.basalProfileColumn == column - 1) {
        state.basalProfile = 0;
        state.basalProfileColumn = -1;
    }
    const QString text = CleanCellText(SingleLineForStore(entered)).trimmed();
    // Empty text leaves the existing cell as it is.
    if (!text.isEmpty())
        basal[size_t(column - 1)] = text;
    state.markChanged();
}

int BasalPreselection(const QVector<BasalListEntry> &list, const DaySheetState &state, int column)
{
    // In the marker column, an entry is matched by its profile id. Elsewhere, only an entry with
    // no id that is not temporary matches, and its text must equal the trimmed box. The result is
    // the first matching index, or -1.
    const bool markerColumn = state.basalProfile > 0 && state.basalProfileColumn == column - 1;
    const QString box =
        column >= 1 && column <= kColumns ? state.rows[RowBasal][size_t(column - 1)].trimmed() : QString();
    for (int i = 0; i < list.size(); ++i) {
        const BasalListEntry &e = list[i];
        if (markerColumn && e.id == state.basalProfile)
            return i;
        if (!markerColumn && e.id == 0 && !e.tempEntry && !box.isEmpty() && e.entered == box)
            return i;
    }
    return -1;
}

std::optional<BolusKind> BolusPreselection(const QString &boxText)
{
    // '+' is checked first, so "2+3>" counts as Dual even though it also ends with '>'.
    if (boxText.contains(QLatin1Char('+')))
        return BolusKind::Dual;
    if (boxText.endsWith(QLatin1Char('>')))
        return BolusKind::Delayed;
    return std::nullopt;
}

QStringList BolusListTexts()
{
    return {textOr(579, "Dualbolus"), textOr(580, "Verzögerter Bolus")};
}

// Examples: Dual with normal "2" and delayed "3" gives "2+3>"; Dual with an empty normal gives
// "3>"; Delayed ignores the normal amount. A delayed amount of "-1" or "abc" gives nullopt.
std::optional<QString> BolusCellText(BolusKind kind, const QString &normal, const QString &delayed)
{
    const QString d = delayed.trimmed();
    if (d.isEmpty() || !isAmount(d))
        return std::nullopt;
    QString text;
    if (kind == BolusKind::Dual) {
        const QString n = normal.trimmed();
        if (!n.isEmpty() && !isAmount(n))
            return std::nullopt;
        if (!n.isEmpty())
            text = n + QLatin1Char('+');
    }
    return text + d + QLatin1Char('>');
}

QString RemarkWithDelayedBolus(const QString &remark, const QString &timeText, const QString &delay)
{
    QString note = GetLanguageText(578, timeText, CleanCellText(SingleLineForStore(delay)).trimmed());
    if (note.isEmpty())
        note = QString::fromUtf8("%1: Verzögerter Bolus (%2)")
                   .arg(timeText, CleanCellText(SingleLineForStore(delay)).trimmed());
    // An existing remark keeps its text, and the note follows after "; ".
    return remark.isEmpty() ? note : remark + QStringLiteral("; ") + note;
}

InsertResult ApplyAutoInsert(DaySheetState &state, const PumpFile &pump, bool settingOn, const QDate &today,
                             bool anySheetMarked)
{
    // The checks run in order, and the first one that fails sets the reason; inserted stays false.
    InsertResult r;
    if (!pump.pumpeAktiv()) {
        r.reason = QStringLiteral("pump mode is off");
    } else if (!settingOn) {
        r.reason = QStringLiteral("AutoInsertBasalProfile is off");
    } else if (state.date != today) {
        r.reason = QStringLiteral("not today");
    } else if (state.sheet != 0) {
        r.reason = QStringLiteral("not the first sheet");
    } else if (anySheetMarked || state.basalProfile != 0) {
        r.reason = QStringLiteral("the day already has a basal profile");
    } else {
        const int day = state.date.dayOfWeek();
        const QString entry = pump.wochentagsProfil(day);
        // The weekday entry is split at its first ':' into text and id. Example: "Profil A:3"
        // gives text "Profil A" and id 3. Without a colon the id is 0 and nothing is inserted.
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        const int id = colon >= 0 ? entry.mid(colon + 1).trimmed().toInt() : 0;
        const QString text = CleanCellText(colon >= 0 ? entry.left(colon) : entry).trimmed();
        if (id <= 0 || text.isEmpty() || !pump.find(id))
            r.reason = QStringLiteral("no basal profile for this weekday");
        else if (!state.rows[RowBasal][0].trimmed().isEmpty())
            r.reason = QStringLiteral("the first basal box is not empty");
        else {
            state.rows[RowBasal][0] = text;
            state.basalProfile = id;
            state.basalProfileColumn = 0;
            state.markChanged();
            r.inserted = true;
            r.text = text;
            r.id = id;
        }
    }
    return r;
}

bool DayHasProfileMarker(const QDate &date, const QString &dataDirectory)
{
    // Returns true when any stored sheet of that day has a basal cell containing ':'.
    const MonthFileLocation loc = MonthFileOf(date, dataDirectory);
    const MonthFileReader reader(loc.path, loc.section);
    const DayRecord rec = ReadDayRecord(reader, date.day());
    for (const SheetRecord &s : rec.sheets)
        for (const QString &cell : s.rows[RowBasal])
            if (cell.contains(QLatin1Char(':')))
                return true;
    return false;
}
} // namespace PumpEntries
