#pragma once
// Laboratory values of "GlykodoLab.dat": the definitions (name, normal range, unit, remark), the
// dated results with the normal range valid for each, the list of dates that carry results and
// the fixed-pitch result list the laboratory window shows. Every change is one atomic write; a
// method that writes returns false when the file could not be written, and then the file and
// the caller's state stay as they were.
#include <QString>
#include <QStringList>
#include <QVector>

struct LabDefinition {
    int id = 0;
    QString name, low, high, unit, remark;
};

struct LabResult {
    QString value; // as entered, trimmed; "{Del}" when missing or deleted
    QString low, high;
    bool deleted() const { return value == deletedMark(); }
    static QString deletedMark() { return QStringLiteral("{Del}"); }
};

// One line of the result list. The text is for display; date stamp and ID are the data.
struct LabLine {
    QString text;
    int id = 0;
    QString stamp; // yyyy.MM.dd
};

class LabValues
{
  public:
    explicit LabValues(const QString &dataDirectory);
    QString path() const { return m_path; }

    // Definitions in the order of the file's ID list ("LabDef-IDs" 1..Number; only keys that
    // exist are visited, non-numeric and repeated IDs are skipped).
    QVector<LabDefinition> definitions() const;
    // The same ordered by name without regard to case, as the window's lists show them.
    QVector<LabDefinition> sortedDefinitions() const;
    LabDefinition definition(int id) const; // id 0 when the ID is not listed
    int lastUsedId() const;
    // The stored dates (yyyy.MM.dd; invalid and empty entries skipped), oldest first, no repeats.
    QStringList dates() const;
    LabResult result(int id, const QString &stamp) const;

    // A new definition; returns its ID, or 0 when the file could not be written. The ID is one
    // above the highest of "LastUsedID", the listed IDs and the numeric section names, so a new
    // definition never inherits a deleted one's results.
    int define(const LabDefinition &d) const;
    // Rewrites name, bounds, unit and remark of a listed definition.
    bool updateDefinition(const LabDefinition &d) const;
    // Takes the definition out of the list (its keys and results stay in the file). `order` is
    // the list as the window holds it; the remaining IDs are written in that order.
    bool removeDefinition(int id, const QVector<LabDefinition> &order) const;

    // Saves a result and its bounds. `dates` is the date list as the window holds it; a date
    // not in it goes in as its first entry and the whole list is written. On success `dates`
    // is the new list.
    bool saveResult(QStringList &dates, int id, const QString &stamp, const QString &value,
                    const QString &low, const QString &high) const;
    // Marks a result deleted ("{Del}"); its bounds stay.
    bool deleteResult(int id, const QString &stamp) const;
    // Takes a date out of the list and writes the list again.
    bool removeDate(QStringList &dates, const QString &stamp) const;

    // The result list for the given definitions (in list order) and dates (in list order); a
    // non-zero `onlyId` or non-empty `onlyStamp` filters. The date column is as wide as the
    // longest date of `dates` plus one.
    QVector<LabLine> resultList(const QVector<LabDefinition> &defs, const QStringList &dates, int onlyId = 0,
                                const QString &onlyStamp = QString()) const;

    // One line of the list (display date already formatted).
    static QString formatLine(const QString &name, const QString &dateText, int dateWidth,
                              const QString &value, const QString &unit, const QString &low,
                              const QString &high);
    // '-' below a given lower bound, '+' above a given upper bound ('+' wins), else ' '; only
    // when the value and every given bound are numbers.
    static QChar rangeMark(const QString &value, const QString &low, const QString &high);
    static bool isNumber(const QString &text);
    // A date stamp yyyy.MM.dd that names a real day.
    static bool isStamp(const QString &stamp);
    static QString displayDate(const QString &stamp);

  private:
    QString m_path;
};
