/*
 * Creates empty temporary files in a per-user folder and keeps the paths to delete later in one
 * section of an INI-style file. TempPath creates and checks the folder once and caches it in
 * m_folder. GetTempFile builds a random name, creates it exclusively and, when asked, appends the
 * path through readList and writeList. DeleteRegistered, which the destructor also runs, removes
 * each listed file that ours() and regularFile accept and no viewer holds, and writes back only
 * those it could not remove. findSection locates the section, so other sections of the file
 * survive each rewrite; m_lastError holds the reason of the latest failure.
 */
#include "reports/cTempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A registry file above 64 MiB counts as unreadable: readRegistry sets ok to false and returns no
// bytes.
constexpr qint64 kMaxRegistryBytes = 64 * 1024 * 1024;

// findSection compares this bracketed header without regard to letter case.
QString sectionHeader()
{
    return QLatin1Char('[') + QLatin1String(cTempFiles::kSection) + QLatin1Char(']');
}

// Keeps at most max ASCII letters and digits and skips everything else, e.g. "ab-c1é" gives
// "abc1".
QString lettersAndDigits(const QString &text, int max)
{
    QString out;
    for (QChar c : text)
        if (c.unicode() < 128 && c.isLetterOrNumber() && out.size() < max)
            out += c;
    return out;
}

// A regular file (not a link) by the system's own view.
bool regularFile(const QString &path)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link gives false even when its target is a
    // regular file.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// LibreOffice keeps ".~lock.<name>#" beside a document it has open.
bool heldByViewer(const QString &path)
{
    const QFileInfo f(path);
    // Only the existence of the lock file is checked; its contents are not read.
    return QFileInfo::exists(f.path() + QStringLiteral("/.~lock.") + f.fileName() + QLatin1Char('#'));
}
} // namespace

QString cTempFiles::DefaultRegistryFile()
{
    // A set, non-empty XDG_CONFIG_HOME wins; otherwise Qt's generic config location is used.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Glykodo/registry.ini");
}

// Nothing is created here; the per-user folder is made on the first TempPath call.
cTempFiles::cTempFiles(const QString &registryFile, const QString &tempBase)
    : m_registry(registryFile.isEmpty() ? DefaultRegistryFile() : registryFile),
      m_base(tempBase.isEmpty() ? QDir::tempPath() : tempBase)
{
}

cTempFiles::~cTempFiles()
{
    // Every instance that ends runs the cleanup against the registry file it was given.
    DeleteRegistered();
}

QString cTempFiles::PrefixForTempFiles() const
{
    return m_prefix.isEmpty() ? QStringLiteral("Orv") : m_prefix;
}

void cTempFiles::setPrefixForTempFiles(const QString &prefix)
{
    // "Rep-1" becomes "Rep1"; a prefix with no letters or digits stores empty, so the getter falls
    // back to its default.
    m_prefix = lettersAndDigits(prefix, 16);
}

QString cTempFiles::TempPath()
{
    // Once accepted, the folder is cached and not checked again on later calls.
    if (!m_folder.isEmpty())
        return m_folder;
    // The user id in the name keeps users apart, e.g. uid 1000 gives "glykodo-1000" below m_base.
    const QString folder = QDir(m_base).absoluteFilePath(QStringLiteral("glykodo-%1").arg(::getuid()));
    const QByteArray name = QFile::encodeName(folder);
    // EEXIST is accepted because the lstat checks below decide whether an existing entry may be
    // used.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        m_lastError = QStringLiteral("cannot create the folder for temporary files %1").arg(folder);
        return {};
    }
    // Only a real folder of our own that nobody else can write into: anything else could make
    // us write through someone's link or read someone's planted file.
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        m_lastError =
            QStringLiteral("the folder for temporary files %1 is not a folder of this user").arg(folder);
        return {};
    }
    // Any group or other permission bits are removed; if chmod fails, the folder is rejected.
    if ((st.st_mode & 0077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        m_lastError = QStringLiteral("the folder for temporary files %1 is open to others").arg(folder);
        return {};
    }
    // The trailing slash is part of the cached value; ours() compares against it in this form.
    m_folder = folder + QLatin1Char('/');
    return m_folder;
}

QString cTempFiles::GetTempFile(const QString &ptEndung, bool pbDeleteOnProgrammTermination)
{
    // Cleared first, so LastError afterwards describes only this call.
    m_lastError.clear();
    const QString folder = TempPath();
    if (folder.isEmpty())
        return {};
    QString ext = lettersAndDigits(ptEndung, 8);
    // An extension containing any other character, or longer than 8, is replaced whole: "pdf"
    // stays, "p.df" gives "tmp".
    if (ext.isEmpty() || ext.size() != ptEndung.size())
        ext = QStringLiteral("tmp");
    // Only EEXIST leads to another name; up to 100 names are tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Example: a generated value of 0xa1b2c3 gives "~Orv00a1b2c3.pdf" in the folder.
        const QString path =
            folder + QLatin1Char('~') + PrefixForTempFiles() +
            QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') +
            QLatin1Char('.') + ext;
        // O_EXCL with O_NOFOLLOW makes the call fail rather than open an existing file or link;
        // the file is closed at once, so the caller gets an empty file with mode 0600.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_lastError = QStringLiteral("cannot create a temporary file in %1").arg(folder);
            return {};
        }
        ::close(fd);
        if (pbDeleteOnProgrammTermination) {
            bool ok = true;
            // ok is not consulted; when the list cannot be read, the new list holds only this
            // path.
            QStringList list = readList(&ok);
            list.append(path);
            // The oldest entries go first when the list grows past kMaxListed; the path is
            // returned whether or not writeList succeeds.
            while (list.size() > kMaxListed)
                list.removeFirst();
            writeList(list);
        }
        return path;
    }
    m_lastError = QStringLiteral("no free name for a temporary file in %1").arg(folder);
    return {};
}

bool cTempFiles::ours(const QString &path) const
{
    const QFileInfo f(path);
    // m_folder must already be set by TempPath. Entries made under a different prefix do not match
    // and are treated as foreign.
    return !m_folder.isEmpty() && f.isAbsolute() &&
           QDir::cleanPath(f.path()) + QLatin1Char('/') == m_folder &&
           f.fileName().startsWith(QLatin1Char('~') + PrefixForTempFiles()) &&
           !path.contains(QLatin1String("/../"));
}

int cTempFiles::DeleteRegistered()
{
    bool ok = true;
    const QStringList list = readList(&ok);
    // An unreadable registry is left untouched and 0 is returned.
    if (!ok || list.isEmpty())
        return 0;
    // Called only so that m_folder is set before ours() runs.
    TempPath();
    QStringList keep;
    for (const QString &path : list) {
        // Entries that are not files of our own folder are dropped without touching them.
        if (!ours(path) || !regularFile(path))
            continue;
        // Files a viewer holds or that cannot be removed stay listed, up to kMaxListed; removed
        // and foreign entries leave the list.
        if (heldByViewer(path) || !QFile::remove(path)) {
            if (keep.size() < kMaxListed)
                keep.append(path);
        }
    }
    // An empty list removes the section entirely, because writeList writes no header for it.
    writeList(keep);
    return int(keep.size());
}

// The section's place in the file's bytes: [begin, end) from its header to the next section.
static bool findSection(const QByteArray &bytes, qsizetype &begin, qsizetype &end)
{
    const QByteArray header = sectionHeader().toUtf8().toLower();
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype eol = bytes.indexOf('\n', pos);
        if (eol < 0)
            eol = bytes.size();
        const QByteArray line = bytes.mid(pos, eol - pos).trimmed();
        if (line.startsWith('[') && line.toLower() == header) {
            begin = pos;
            end = eol;
            // The next section header ends it.
            while (end < bytes.size()) {
                qsizetype next = end + 1;
                // A following line whose first character after spaces and tabs is '[' starts the
                // next section.
                while (next < bytes.size() && (bytes[next] == ' ' || bytes[next] == '\t'))
                    ++next;
                if (next < bytes.size() && bytes[next] == '[')
                    break;
                const qsizetype e = bytes.indexOf('\n', end + 1);
                end = e < 0 ? bytes.size() : e;
            }
            // Steps past the final newline so that removing [begin, end) takes it too; at the end
            // of the file there is none.
            if (end < bytes.size())
                ++end;
            return true;
        }
        pos = eol + 1;
    }
    return false;
}

static QByteArray readRegistry(const QString &path, bool *ok)
{
    *ok = true;
    QFile f(path);
    // A missing file is not an error: ok stays true and the bytes are empty.
    if (!f.exists())
        return {};
    if (f.size() > kMaxRegistryBytes || !f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    return f.readAll();
}

QStringList cTempFiles::readList(bool *ok) const
{
    const QByteArray bytes = readRegistry(m_registry, ok);
    qsizetype begin = 0, end = 0;
    if (!*ok || !findSection(bytes, begin, end))
        return {};
    QStringList out;
    // -1 means no "Anzahl" has been seen yet; numbered keys are limited by the count only after it
    // appears. Example: "Anzahl=2", "1=a", "2=b", "3=c" gives a, b.
    int count = -1;
    // Starts at the newline that ends the header line; each pass reads the line after pos.
    qsizetype pos = bytes.indexOf('\n', begin);
    while (pos >= 0 && pos < end && out.size() < kMaxListed) {
        qsizetype eol = bytes.indexOf('\n', pos + 1);
        if (eol < 0 || eol > end)
            eol = end;
        const QByteArray line = bytes.mid(pos + 1, eol - pos - 1).trimmed();
        // pos becomes -1 once the section's end is reached.
        pos = eol < end ? eol : -1;
        const qsizetype eq = line.indexOf('=');
        // Lines without '=' or starting with '=' are skipped.
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key.toLower() == "anzahl") {
            count = value.toInt();
            continue;
        }
        bool numeric = false;
        const int n = key.toInt(&numeric);
        // Values are kept in file order and not sorted by key number: "2=b" before "1=a" gives b,
        // a.
        if (numeric && n >= 1 && (count < 0 || n <= count) && !value.isEmpty())
            out.append(value);
    }
    return out;
}

bool cTempFiles::writeList(const QStringList &paths)
{
    // Other sections of the file are kept as they are.
    bool ok = true;
    QByteArray bytes = readRegistry(m_registry, &ok);
    // An unreadable or oversized file is replaced by just this section.
    if (!ok)
        bytes.clear();
    qsizetype begin = 0, end = 0;
    // The old section is cut out and the new one goes to the same place; without an old one it is
    // appended at the end.
    if (findSection(bytes, begin, end))
        bytes.remove(begin, end - begin);
    else
        begin = bytes.size();
    QByteArray section;
    if (!paths.isEmpty()) {
        // Keys are renumbered from 1 in list order, e.g. two paths give "Anzahl=2", "1=…", "2=…".
        section = sectionHeader().toUtf8() + "\nAnzahl=" + QByteArray::number(paths.size()) + '\n';
        for (int i = 0; i < paths.size(); ++i)
            section += QByteArray::number(i + 1) + '=' + paths[i].toUtf8() + '\n';
        // When the text before lacks a final newline, one is added so the header starts its own
        // line.
        if (begin > 0 && bytes[begin - 1] != '\n')
            section.prepend('\n');
    }
    bytes.insert(begin, section);
    QDir().mkpath(QFileInfo(m_registry).path());
    // QSaveFile replaces the registry only on commit, so a failed write leaves the old file in
    // place.
    QSaveFile out(m_registry);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(bytes);
    return out.commit();
}
