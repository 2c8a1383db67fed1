#pragma once
// Value routines shared by every part of the program: numbers typed with "," or ".", glucose
// cells with hypo marks, insulin cells, times on 24-hour or AM/PM clocks, stamps and units.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Run-wide settings the value routines depend on. Start-up and the profile reader fill it.
struct GlobalValueSettings {
    bool amPm = false;                             // "AM/PM"
    bool convertUnits = false;                     // "Einheiten-Umrechnen"
    QString decimalChar;                           // "DecimalChar": "", "," or "."
    QString profileUnit = QStringLiteral("mg/dl"); // the profile's glucose unit
    bool roundTo5Minutes = true;                   // "RoundTo5Minutes"
};
GlobalValueSettings &ValueSettings();

inline constexpr double kGlucoseFactor = 18.0182;

double NumericValue(const QString &text);
float ParseNumber(const QString &text);
double ParseLocaleNumber(const QString &text);
double ParseGlucose(const QString &text);
QString EvaluateCell(const QString &text);
float ConvertGlucose(double value, const QString &targetUnit, const QString &sourceUnit, bool force = false);
QString DetectUnit(const QStringList &cells);
double RoundHalfUp(double value, int decimals);
bool ParseBool(const QString &text);
QString To24h(const QString &time);
QString FormatTime(const QString &time, bool roundTo5 = false);
// The present time in the current clock mode, rounded by "RoundTo5Minutes".
QString NowTimeText();
long MinutesOf(const QString &time);
QString OneMinuteBefore(const QString &time);
QString DayCaption(const QDate &date);
QString FormatTimeStamp(const QDateTime &moment, bool withTime);
QString FormatTimeStamp(const QDate &date);
QString StampToShortDate(const QString &stamp);
QString ShortDateText(const QDate &date);
QString FormatNumberGrouped(double value, int decimals);
QString ApplyDecimalChar(const QString &text);
// The same with a given decimal character ("," or "."; anything else leaves the text).
QString ApplyDecimalChar(const QString &text, const QString &decimalChar);
QStringList SplitFields(const QString &text, const QString &separator = QStringLiteral("#"));

// Weekday and month names (texts 701-707, 801-812) come from the language module once it is up;
// until then the German names are used.
void SetLanguageTextProvider(QString (*provider)(int));
// A text by id from the registered provider, or the fallback while none is registered or the id
// has no text. Lets lower layers show language texts without depending on the language module.
QString ProvidedText(int id, const QString &fallback);

// Whole number from a double, halves to even (the rule wherever no other rounding is named).
long long RoundHalfEven(double value);
// A number in the system's number format, as the data files store it (shortest form).
QString NumberText(double value);
// The whole-number value of a text as the original's Val/CInt would take it (leading number,
// halves to even).
long long WholeNumber(const QString &text);
