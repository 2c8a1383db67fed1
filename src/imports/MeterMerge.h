#pragma once
// Placing meter readings into the diary: every reading a meter driver delivers is matched with
// the day's columns by time and value, corrects a near-identical glucose value, fills an empty
// cell of a matching column or gets a column of its own. Early-morning readings may belong to
// the previous day's sheet. Every change goes through the day grid writer and is logged to the
// meter's log file "MeterDriver/<meter>.log" in the program folder.
#include <QDateTime>
#include <QString>
#include <QStringList>

// The merge parameters from section "MeterImport" of the settings.
struct MeterMergeOptions {
    int toleranceMinutes = 15;                      // "CompressMinutes"
    bool checkPrevDay = true;                       // "CheckPrevDay"
    QString prevDayLimit = QStringLiteral("03:00"); // "CheckPrevDayTimeLimit"
};
MeterMergeOptions ReadMeterMergeOptions();

// A meter name as it may name a log file and a settings section: "/", "\", control characters
// and a leading "." become "_". Empty when the name cannot be used at all (empty, "]", CR, LF).
QString SanitizedMeterName(const QString &name);

// Error number of a refused reading or callback.
inline constexpr int kMeterRefused = 5;
// Error number of a reading that could not be written.
inline constexpr int kMeterWriteFailed = 75;

struct MeterCallOutcome {
    int error = 0; // 0: done
    QString text;
};

// One import: the counters, the serial number and the log of one meter.
class MeterImportSession
{
  public:
    // `meterName` is sanitised here; the log file is <program folder>/MeterDriver/<name>.log.
    explicit MeterImportSession(const QString &meterName,
                                const MeterMergeOptions &options = ReadMeterMergeOptions());
    ~MeterImportSession();

    QString meterName() const { return m_name; }
    QString logPath() const;

    // BGMeterSendData: checks the reading, then places it (nothing is written in test mode).
    MeterCallOutcome sendData(const QString &datum, int type, const QString &value, bool testOnly);
    // BGMeterLog: one line "MM-dd-yyyy hh:mm:ss: <text>" appended to the log file.
    MeterCallOutcome log(const QString &text);

    int newValues() const { return m_new; }
    int correctedValues() const { return m_corrected; }
    QString serialNumber() const { return m_serial; }
    void setSerialNumber(const QString &serial) { m_serial = serial; }
    // The lines appended by this session, time prefix included.
    const QStringList &logLines() const { return m_lines; }

  private:
    enum class Placed { Absent, Present, Failed, Full };
    Placed placeReading(const QDateTime &day, const QString &time, bool prevDay, bool insert, int row,
                        const QString &value);
    bool tidy(const QDate &day, int k);

    QString m_name;
    MeterMergeOptions m_options;
    QString m_moved;
    QString m_serial;
    int m_new = 0;
    int m_corrected = 0;
    QStringList m_lines;
};
