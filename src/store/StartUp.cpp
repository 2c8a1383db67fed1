/*
 * Runs the non-visual start-up steps: a writability probe of a folder, the patient list, the
 * binding of the data directory, and the checks of the default-times field and the suggestion
 * seconds. ResolveDataDirectory binds the data root first. Only when multi-patient mode is on in
 * Settings() does it narrow the directory to the patient that SelectPatient picks from
 * PatientList. CheckDefaultTimes reports the first bad cell through textId and its arguments.
 */
#include "store/StartUp.h"

#include "store/Patients.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QFile>

bool StartUpSteps::WriteCheck(const QString &folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral("GlykodoWriteCheck.txt"));
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Success needs the byte to be written, not just the file opened; the probe is removed either
    // way, so no file is left behind.
    const bool wrote = f.write("x", 1) == 1;
    f.close();
    QFile::remove(probe);
    return wrote;
}

QStringList StartUpSteps::PatientList()
{
    QStringList names = ListPatients();
    // The handheld exchange folder of a single patient is not a patient.
    names.removeAll(QStringLiteral("SmartphoneSync"));
    return names;
}

QString StartUpSteps::SelectPatient(const QStringList &patients, const QString &last)
{
    for (const QString &p : patients)
        if (p.compare(last, Qt::CaseInsensitive) == 0)
            return p;
    // The last patient is matched without regard to case. For example, with {"Anna","Ben"}, last
    // "ben" gives "Ben" and last "Carl" gives "Anna".
    return patients.isEmpty() ? QString() : patients.first();
}

QString StartUpSteps::ResolveDataDirectory()
{
    // The root is created and bound before the patient choice, so single-patient mode, or a list
    // with no patients, leaves the data directory at the root.
    QDir().mkpath(Paths::GetDataRoot());
    Paths::SetDataDirectory(Paths::GetDataRoot());
    if (!Settings().multiPatient)
        return {};
    const QString patient = SelectPatient(PatientList(), Settings().lastPatient);
    if (!patient.isEmpty())
        Paths::SetDataDirectory(Paths::PatientDirectory(patient));
    return patient;
}

namespace
{
bool allDigits(QStringView s)
{
    // An empty range counts as not numeric, so "12:a" is rejected because its minutes are empty.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}
} // namespace

DefaultTimesCheck CheckDefaultTimes(const QString &field, bool amPm)
{
    DefaultTimesCheck r;
    QStringList cells = field.split(QLatin1Char('#'));
    QString out;
    // Exactly eight cells are checked, and cells past the eighth are ignored. A missing or blank
    // cell gives textId 2 with its 0-based index; for example, "07:00#12:00#" gives arg1 "2".
    for (int i = 0; i < 8; ++i) {
        QString cell = i < cells.size() ? cells[i].trimmed() : QString();
        if (cell.isEmpty()) {
            r.textId = 2;
            r.arg1 = QString::number(i);
            return r;
        }
        bool valid = false;
        if (amPm) {
            // AM/PM form: the text ends in a or p, and the hour before the colon is at most 12. It
            // is followed by exactly two minute digits below 60; for example, "7:30a" passes
            // unchanged.
            const QChar last = cell.back().toLower();
            const qsizetype colon = cell.indexOf(QLatin1Char(':'));
            if ((last == QLatin1Char('a') || last == QLatin1Char('p')) && colon > 0) {
                QStringView hour = QStringView(cell).left(colon);
                QStringView minutes = QStringView(cell).mid(colon + 1, 2);
                valid = allDigits(hour) && hour.toInt() <= 12 && allDigits(minutes) && minutes.size() == 2 &&
                        minutes.toInt() < 60;
            }
        } else if (cell.size() == 5) {
            QStringView hour = QStringView(cell).left(2);
            QStringView minutes = QStringView(cell).right(2);
            valid = allDigits(hour) && hour.toInt() <= 23 && allDigits(minutes) && minutes.toInt() <= 59;
            if (valid && cell[2] != QLatin1Char(':'))
                cell = hour.toString() + QLatin1Char(':') + minutes.toString();
        }
        if (!valid) {
            r.textId = 1;
            r.arg1 = cell;
            r.arg2 = amPm ? QStringLiteral("HH:MMa/p") : QStringLiteral("HH:MM");
            return r;
        }
        out += cell + QLatin1Char('#');
    }
    r.ok = true;
    r.normalised = out;
    return r;
}

int SuggestionSecondsOf(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Out-of-range input gives 0 rather than being clamped, so "45" and "abc" both give 0. Values
    // in range are rounded by RoundHalfEven.
    if (!ok || v < 0 || v > 30)
        return 0;
    return int(RoundHalfEven(v));
}
