/*
 * Keeps patient folders directly below the data root. IsSafePatientName vets each name, and
 * ListPatients and DeletePatient both apply it. CheckNewPatientName adds the forbidden-character
 * and existence checks, and CreatePatient needs these to pass before it makes the folder. The root
 * path is fetched from Paths on each call.
 */
#include "store/Patients.h"

#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
QString rootPath()
{
    return QDir::cleanPath(Paths::GetDataRoot());
}
} // namespace

QString ForbiddenPatientCharacters()
{
    return QStringLiteral("\\/:*?<>|\"");
}

bool IsSafePatientName(const QString &name)
{
    // Refuses names that cannot be one plain folder: empty names, the two dot entries and anything
    // over 200 characters.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 200)
        return false;
    if (name.front().isSpace() || name.back().isSpace())
        return false;
    for (QChar c : name) {
        // Control and format characters (a zero-width joiner, for example) are refused anywhere in
        // the name, as are the listed separators and wildcards.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            ForbiddenPatientCharacters().contains(c) || c == QChar(0))
            return false;
    }
    // The folder must be a direct child of the data root.
    const QString root = rootPath();
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
    // Compares the parent of the cleaned target with the root itself, which is the parent of root
    // + "/x". A name that cleaning would move to another level fails here even if the character
    // checks let it through.
    return QFileInfo(target).absolutePath() == QFileInfo(root + QStringLiteral("/x")).absolutePath();
}

QStringList ListPatients()
{
    QDir root(rootPath());
    QStringList names;
    // Folders whose names fail the check are left out silently, so the list holds only names the
    // other functions accept.
    for (const QString &n : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (IsSafePatientName(n))
            names << n;
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

PatientNameCheck CheckNewPatientName(const QString &name)
{
    if (name.isEmpty())
        return PatientNameCheck::Empty;
    // Forbidden characters are tested before IsSafePatientName so the caller gets the specific
    // ForbiddenChar reason instead of the general NotAFolderName.
    for (QChar c : ForbiddenPatientCharacters())
        if (name.contains(c))
            return PatientNameCheck::ForbiddenChar;
    if (!IsSafePatientName(name))
        return PatientNameCheck::NotAFolderName;
    // Both the exact path and a differently cased match count as taken, so "Anna" is refused when
    // "anna" exists.
    const QString found = Paths::ResolveCaseInsensitive(rootPath() + QLatin1Char('/'), name);
    if (QFileInfo::exists(found) || QFileInfo::exists(rootPath() + QLatin1Char('/') + name))
        return PatientNameCheck::Exists;
    return PatientNameCheck::Ok;
}

bool CreatePatient(const QString &name, QString *error)
{
    // Every refusal reason collapses into one message; a caller that needs the specific reason
    // calls CheckNewPatientName itself.
    if (CheckNewPatientName(name) != PatientNameCheck::Ok) {
        if (error)
            *error = QStringLiteral("invalid patient name");
        return false;
    }
    if (!QDir().mkpath(rootPath() + QLatin1Char('/') + name)) {
        if (error)
            *error = QStringLiteral("the folder could not be created");
        return false;
    }
    return true;
}

PatientDeleteResult DeletePatient(const QString &name, QString *error)
{
    if (!IsSafePatientName(name)) {
        if (error)
            *error = QStringLiteral("invalid patient name");
        return PatientDeleteResult::Failed;
    }
    const QString folder = rootPath() + QLatin1Char('/') + name;
    const QFileInfo fi(folder);
    // A link in place of the folder would lead the deletion elsewhere.
    if (fi.isSymLink() || !fi.isDir()) {
        if (error)
            *error = QStringLiteral("'%1' is not a patient folder").arg(name);
        return PatientDeleteResult::Failed;
    }
    QDir dir(folder);
    // Only entries QDir counts as files are listed, hidden and system ones included. A real
    // subfolder is skipped below and later keeps the folder from being removed.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        if (e.isDir() && !e.isSymLink())
            continue;
        QFile f(e.absoluteFilePath());
        // Removal stops at the first file that fails, and the files before it stay deleted.
        if (!f.remove()) {
            if (error)
                *error = f.errorString();
            return PatientDeleteResult::Failed;
        }
    }
    // rmdir succeeds only on an empty folder; leftover subfolders give FolderKept without setting
    // an error.
    if (!QDir(rootPath()).rmdir(name))
        return PatientDeleteResult::FolderKept;
    return PatientDeleteResult::Deleted;
}
