#pragma once
// Texts of the day sheet. Ids below 1000 are the program's shared table; the day sheet's own
// messages (entry checks, captions without a shared id) live at 2100+ with a German fallback
// so the page never shows an empty text while a language file lacks them.
#include <QString>

namespace DayText
{
enum Id : int {
    // Shared table
    TimeUpdateQuestion = 25,
    TimeCaption = 50,
    BolusFactor = 91,
    BolusMeal = 92,
    BolusCaption = 93,
    BolusTotal = 95,
    BolusTarget = 96,
    DeleteButton = 129,
    Nutrition = 171,
    RemarkHint = 528,
    RemarkKeepInList = 529,
    RemarkApply = 530,
    RemarkCancel = 531,
    RemarkCaption = 532,
    RemarkRemoveQuestion = 533,
    ComponentMissing = 618,
    BolusRowType1 = 45,
    BasalRowType1 = 46,
    // Own texts
    PrevDay = 2101,
    NextDay = 2102,
    PrevWeek = 2103,
    NextWeek = 2104,
    Calendar = 2105,
    Save = 2106,
    PrevSheet = 2107,
    NextSheet = 2108,
    Compress = 2109,
    SavedRemarks = 2110,
    RowAcetone = 2111,
    RowBE = 2112,
    RowPressure = 2113,
    RowRemark = 2114,
    TimeNow = 2115,
    TimeSave = 2116,
    TimeCancel = 2117,
    ColumnDelete = 2118,
    ColumnInsert = 2119,
    ColumnSort = 2120,
    BadGlucose = 2121,
    GlucoseTooHigh = 2122,
    BadTime = 2123,
    BadPressure = 2124,
    HelpOpenFailed = 2125,
    MeterImport = 2126,
    HashRemoved = 2127,
    SaveFailed = 2128,
    RemarkTooLong = 2129,
    PumpBolusInvalid = 2130,
};
}

// Text by id with up to five arguments; own ids fall back to their built-in German text.
QString DayLanguageText(int id, const QString &a1 = QString(), const QString &a2 = QString(),
                        const QString &a3 = QString(), const QString &a4 = QString(),
                        const QString &a5 = QString());
