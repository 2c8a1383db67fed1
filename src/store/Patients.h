#pragma once
// Patients of a multi-patient diary: each is a folder directly below the data root, named by
// the patient. A name is a folder name, so it is checked before anything is created, and a
// deletion never reaches outside the patient's own folder.
#include <QString>
#include <QStringList>

// Folder names below the data root, sorted alphabetically (without case).
QStringList ListPatients();

enum class PatientNameCheck {
    Ok,
    Empty,          // nothing typed
    ForbiddenChar,  // one of \ / : * ? < > | "
    NotAFolderName, // ".", "..", control characters, leading or trailing blanks, too long
    Exists,         // a folder of that name (in any letter case) exists
};
PatientNameCheck CheckNewPatientName(const QString &name);
// The characters a name may not contain, as the refusal message lists them.
QString ForbiddenPatientCharacters();
// True when `name` is a plain folder name that stays inside the data root.
bool IsSafePatientName(const QString &name);

// Creates the patient's folder; false (with a reason) when the name is refused or creation fails.
bool CreatePatient(const QString &name, QString *error = nullptr);

enum class PatientDeleteResult {
    Deleted,    // files and folder removed
    FolderKept, // files removed, the folder could not be removed (e.g. subfolders)
    Failed,     // a file could not be removed or the name was refused; see error
};
// Removes every file directly in the patient's folder, then the folder itself. Symbolic links
// are removed as links; nothing outside the folder is touched.
PatientDeleteResult DeletePatient(const QString &name, QString *error = nullptr);
