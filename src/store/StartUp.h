#pragma once
// The non-visual steps of program start and of the settings page: write check, data folders,
// patient list, validation of the default times and of the bolus-suggestion seconds.
#include <QString>
#include <QStringList>

namespace StartUpSteps
{
// Creates and deletes "GlykodoWriteCheck.txt" in the folder; false when it cannot be created.
bool WriteCheck(const QString &folder);
// Every folder directly below the data root is a patient, sorted alphabetically.
QStringList PatientList();
// The patient named `last` (without case), else the first one; empty when there is none.
QString SelectPatient(const QStringList &patients, const QString &last);
// Binds the data directory for the settings' patient choice, creating missing folders.
// Returns the selected patient (empty with a single patient).
QString ResolveDataDirectory();
} // namespace StartUpSteps

// Result of checking the default-times field of the settings page.
struct DefaultTimesCheck {
    bool ok = false;
    int textId = 0;     // 1 (invalid cell) or 2 (too few cells)
    QString arg1, arg2; // arguments of that text
    QString normalised; // on success: eight times, each followed by "#"
};
DefaultTimesCheck CheckDefaultTimes(const QString &field, bool amPm);

// "InsulinvorschlagZeigenMaxSekunden" as typed: not numeric, below 0 or above 30 gives 0.
int SuggestionSecondsOf(const QString &text);
