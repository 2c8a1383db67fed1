/*
 * Synchronizes the data files of a PC data folder with a handheld folder, in one pass for the
 * PocketPc folder and one for the smartphone folder. runCycle runs both passes under a busy flag
 * and removes the deletion files only after every pass that should run has completed. runPass
 * lists month, profile, pump and lab files from both sides, keeps those whose current times differ
 * from the times recorded in Glykodo.ini, and hands each to syncMonth, syncProfile or syncWhole.
 * After each success it records the files' new times, so the next pass sees them as unchanged.
 * Month files are merged through MergeMonth, the profile follows its LastUpd stamp, and pump and
 * lab files follow the later modification time.
 */
#include "sync/HandheldSync.h"

#include "pump/BasalProfiles.h"
#include "store/Clock.h"
#include "store/CodePage.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{
// Section of Glykodo.ini holding, for each file and pass, the handheld and PC file times last
// synchronized.
const QString kRecords = QStringLiteral("Synchronization");
const QString kProfile = QStringLiteral("GlykodoProfile.dat");
const QString kPump = QStringLiteral("GlykodoPump.dat");
const QString kLab = QStringLiteral("GlykodoLab.dat");
const QString kDeletions = QStringLiteral("GlykodoADel.dat");
// At most one automatic full scan per pass every five minutes; in between, only recent months are
// looked at.
constexpr qint64 kFullScanMs = 300 * 1000;

enum class FileKind { None, Month, Profile, Pump, Lab };

// One file picked for a pass: the name as first found, the paths on both sides, and whether the
// handheld copy changed since its record.
struct ListedFile {
    QString name; // as listed
    FileKind kind = FileKind::None;
    int year = 0, month = 0;
    QString handheldPath, pcPath;
    bool handheldChanged = false;
};

// Month files must match "glykododata", four year digits, '-', two month digits and ".dat" in any
// case; a month outside 1..12 or a year of 0 gives None, as does any name other than the three
// fixed files. year and month are set only for month files.
FileKind kindOf(const QString &name, int *year = nullptr, int *month = nullptr)
{
    static const QRegularExpression monthRe(QStringLiteral("^glykododata(\\d{4})-(\\d{2})\\.dat$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = monthRe.match(name);
    if (m.hasMatch()) {
        const int y = m.captured(1).toInt();
        const int mo = m.captured(2).toInt();
        if (mo < 1 || mo > 12 || y < 1)
            return FileKind::None;
        if (year)
            *year = y;
        if (month)
            *month = mo;
        return FileKind::Month;
    }
    if (name.compare(kProfile, Qt::CaseInsensitive) == 0)
        return FileKind::Profile;
    if (name.compare(kPump, Qt::CaseInsensitive) == 0)
        return FileKind::Pump;
    if (name.compare(kLab, Qt::CaseInsensitive) == 0)
        return FileKind::Lab;
    return FileKind::None;
}

// The spelling looked up on the side where the file may not exist yet, with year and month
// zero-padded.
QString canonicalName(const ListedFile &f)
{
    switch (f.kind) {
    case FileKind::Month:
        return QStringLiteral("GlykodoData%1-%2.dat")
            .arg(f.year, 4, 10, QLatin1Char('0'))
            .arg(f.month, 2, 10, QLatin1Char('0'));
    case FileKind::Profile:
        return kProfile;
    case FileKind::Pump:
        return kPump;
    case FileKind::Lab:
        return kLab;
    default:
        return f.name;
    }
}

// The file of `folder` whose name equals `name` without case; a new file gets `name`.
QString existingOrNew(const QString &folder, const QString &name)
{
    return Paths::ResolveCaseInsensitive(folder, name);
}

// Lists hidden files too, sorted by name without case, and keeps only the names kindOf accepts.
QStringList matchingFiles(const QString &folder)
{
    QStringList out;
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString &n : all)
        if (kindOf(n) != FileKind::None)
            out << n;
    return out;
}

// Keeps the records of the two passes apart: one file has the keys "name" and "name-PC" for
// PocketPc, and "name-Smartphone" and "name-PC-Smartphone" for the smartphone.
QString suffixOf(SyncPass pass)
{
    return pass == SyncPass::PocketPc ? QString() : QStringLiteral("-Smartphone");
}

QString passName(SyncPass pass)
{
    return pass == SyncPass::PocketPc ? QStringLiteral("pocketpc") : QStringLiteral("smartphone");
}

QString resultText(bool handheldWritten, bool pcWritten)
{
    if (handheldWritten && pcWritten)
        return QStringLiteral("merged");
    if (handheldWritten)
        return QStringLiteral("pc->handheld");
    if (pcWritten)
        return QStringLiteral("handheld->pc");
    return QStringLiteral("none");
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Line ends as the store writes them, so key lines are found whatever the file used.
QString crlfText(QString text)
{
    // CRLF is collapsed first so it is not doubled, then lone CR, and finally every LF becomes
    // CRLF: "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// Copies whole and keeps the source's modification time, so that "later wins" stays true.
bool copyWhole(const QString &from, const QString &to, const QByteArray &bytes)
{
    // Only the atomic write decides the result; if the time cannot be set, the copy keeps its own
    // write time and true is still returned.
    if (!WriteFileAtomic(to, bytes))
        return false;
    const QDateTime t = QFileInfo(from).lastModified();
    QFile f(to);
    if (t.isValid() && f.open(QIODevice::ReadWrite))
        f.setFileTime(t, QFileDevice::FileModificationTime);
    return true;
}

// Keeps the per-file sync times in the [Synchronization] section of the program folder's
// Glykodo.ini, which is opened anew on each call.
class RecordStore
{
  public:
    explicit RecordStore(const QString &programFolder) : m_path(programFolder + QStringLiteral("Glykodo.ini"))
    {
    }
    QString read(const QString &key)
    {
        cIniFile ini(m_path);
        return ini.Load(kRecords, key);
    }
    // Saves both keys in one batch under the settings file lock, so a file's handheld and PC times
    // are written together; false means the commit failed.
    bool write(const QString &k1, const QString &v1, const QString &k2, const QString &v2)
    {
        bool ok = false;
        WithSettingsFileLock(m_path, [&] {
            cIniFile ini(m_path);
            ini.BeginBatch();
            ini.Save(kRecords, k1, v1);
            ini.Save(kRecords, k2, v2);
            ok = ini.CommitBatch();
        });
        return ok;
    }

  private:
    QString m_path;
};

// Everything a pass shares with the per-file routines. Most members refer to the caller's objects
// and live only for the duration of runPass; the two deletion lookups grow as month merges add
// deletions.
struct PassState {
    SyncPass pass;
    const SyncFolders &folders;
    const SyncRequest &request;
    const SyncHooks &hooks;
    bool pumpMode;
    QString hhFolder;
    DeletionLookup handheldDeletions, pcDeletions;
    SyncPassReport &report;
    QStringList fileLog; // log of the file in hand
    void status(int id, const QString &arg) const
    {
        if (hooks.status)
            hooks.status(id, arg);
    }
};

// Merges one month file. Both month copies and both profile copies are opened as SyncCopy objects,
// and MergeMonth works on them with the deletion lookups of both sides; only afterwards is each
// copy committed. Deletions that MergeMonth asks to record go into the PC deletion file and into
// pcDeletions, so later months of the same pass see them. Returns false with report.error set when
// a commit fails.
bool syncMonth(PassState &st, const ListedFile &f, QString &result)
{
    st.status(st.pass == SyncPass::PocketPc ? 540 : 600,
              QStringLiteral("%1-%2").arg(f.month, 2, 10, QLatin1Char('0')).arg(f.year));
    SyncCopy hh(f.handheldPath, IsInsideFolder(f.handheldPath, st.folders.dataRoot));
    SyncCopy pc(f.pcPath, true);
    SyncCopy pcProfile(existingOrNew(st.folders.dataDirectory, kProfile), true);
    SyncCopy hhProfile(existingOrNew(st.hhFolder, kProfile),
                       IsInsideFolder(st.hhFolder, st.folders.dataRoot));
    SyncCopy pcDeletionFile(st.folders.dataDirectory + kDeletions, true);
    QVector<QPair<QString, QString>> deletionWrites;
    MergeContext ctx;
    ctx.pass = st.pass;
    ctx.pumpMode = st.pumpMode;
    ctx.debug = st.request.debug;
    ctx.defaultTimes = DefaultTimes();
    ctx.handheldDeletions = &st.handheldDeletions;
    ctx.pcDeletions = &st.pcDeletions;
    ctx.pcDeletionWrites = &deletionWrites;
    ctx.now = FormatTimeStamp(Clock::now(), true);
    ctx.pcProfile = &pcProfile;
    ctx.handheldProfile = &hhProfile;
    MergeOutcome out;
    MergeMonth(hh, pc, f.year, f.month, ctx, out, st.hooks.processEvents);
    for (const auto &w : std::as_const(deletionWrites)) {
        pcDeletionFile.set(QStringLiteral("Deleted Items"), w.first, w.second);
        st.pcDeletions.addKey(w.first);
    }
    // Each copy is written once; the first failure stops here and leaves that copy as it was.
    for (SyncCopy *c : {&pcDeletionFile, &pcProfile, &hhProfile, &hh, &pc}) {
        if (!c->commit()) {
            st.report.error = QStringLiteral("could not write %1").arg(QDir::toNativeSeparators(c->path()));
            return false;
        }
    }
    // A later file never clears the flag, so one change toward the handheld is enough for runPass
    // to raise the refresh marker.
    if (out.refresh)
        st.report.refresh = true;
    st.fileLog << out.log;
    result = resultText(out.handheldWritten, out.pcWritten);
    return true;
}

// Chooses the direction from the LastUpd values in the profiles' [Ce-Sync] section, compared as
// strings: equal values copy nothing, and otherwise the greater one wins. When only one side has a
// value, that side wins. With no values, an existing PC file goes to the handheld before an
// existing handheld file goes to the PC; with no files, nothing is done.
bool syncProfile(PassState &st, const ListedFile &f, QString &result)
{
    SyncCopy hh(f.handheldPath, false);
    SyncCopy pc(f.pcPath, true);
    const QString section = QStringLiteral("Ce-Sync");
    const QString cs = hh.exists() ? hh.value(section, QStringLiteral("LastUpd")) : QString();
    const QString ps = pc.exists() ? pc.value(section, QStringLiteral("LastUpd")) : QString();
    // Read before any copy, so the PC's own folder settings can be put back into the handheld
    // text.
    const QString ownDir = pc.value(section, QStringLiteral("Datenverzeichnis"));
    const QString ownHome = pc.value(section, QStringLiteral("Datenverzeichnis-Home"));
    enum { Nothing, ToPc, ToHandheld, NoCopy } dir = Nothing;
    if (!cs.isEmpty() && !ps.isEmpty())
        dir = cs == ps ? NoCopy : (cs > ps ? ToPc : ToHandheld);
    else if (!cs.isEmpty())
        dir = ToPc;
    else if (!ps.isEmpty())
        dir = ToHandheld;
    else if (pc.exists())
        dir = ToHandheld;
    else if (hh.exists())
        dir = ToPc;
    result = QStringLiteral("none");
    if (dir == Nothing)
        return true;
    if (dir != NoCopy) {
        st.status(540, kProfile);
        if (dir == ToPc) {
            // The handheld's profile must not change where this PC looks for the handheld.
            cIniFile text;
            text.setOffline(true);
            // The handheld bytes are decoded and given CRLF line ends; the two folder keys are
            // replaced offline, a closing CRLF is ensured, and the text is written in code page
            // 1252.
            text.setIniContent(crlfText(DecodeIniBytes(readAll(f.handheldPath))));
            text.Save(section, QStringLiteral("Datenverzeichnis"), ownDir);
            text.Save(section, QStringLiteral("Datenverzeichnis-Home"), ownHome);
            QString content = text.IniContent();
            if (!content.endsWith(QStringLiteral("\r\n")))
                content += QStringLiteral("\r\n");
            if (!WriteFileAtomic(f.pcPath, CodePage::encode(content, 1252))) {
                st.report.error =
                    QStringLiteral("could not write %1").arg(QDir::toNativeSeparators(f.pcPath));
                return false;
            }
            st.fileLog << QStringLiteral("Profile-data Ce->PC");
            result = QStringLiteral("handheld->pc");
        } else {
            // Toward the handheld the bytes are copied unchanged with the PC file's time, and the
            // refresh flag makes runPass leave the refresh marker in the handheld folder.
            if (!copyWhole(f.pcPath, f.handheldPath, readAll(f.pcPath))) {
                st.report.error =
                    QStringLiteral("could not write %1").arg(QDir::toNativeSeparators(f.handheldPath));
                return false;
            }
            st.fileLog << QStringLiteral("Profile-data PC->Ce");
            st.report.refresh = true;
            result = QStringLiteral("pc->handheld");
        }
    }
    return true;
}

// Copies a pump or lab file whole in the direction of the later modification time, compared in
// whole seconds. A missing or empty file has no time, and equal times go toward the handheld; with
// no file on either side, nothing is done.
bool syncWhole(PassState &st, const ListedFile &f, QString &result)
{
    const QFileInfo hi(f.handheldPath), pi(f.pcPath);
    const QDateTime ht = hi.isFile() && hi.size() > 0 ? hi.lastModified() : QDateTime();
    const QDateTime pt = pi.isFile() && pi.size() > 0 ? pi.lastModified() : QDateTime();
    result = QStringLiteral("none");
    bool toPc;
    if (ht.isValid() && pt.isValid())
        toPc = ht.toSecsSinceEpoch() > pt.toSecsSinceEpoch();
    else if (ht.isValid())
        toPc = true;
    else if (pt.isValid())
        toPc = false;
    else
        return true;
    const bool pump = f.kind == FileKind::Pump;
    st.status(540, pump ? kPump : kLab);
    const QString what = pump ? QStringLiteral("Pump-data") : QStringLiteral("Lab-data");
    if (toPc) {
        QByteArray bytes = readAll(f.handheldPath);
        bool handheld = false;
        // Only lab files from the handheld may be rewritten. When DecodeIniBytes sets its flag,
        // the decoded text gets a closing CRLF, is encoded in code page 1252 and written with a
        // fresh time; otherwise the bytes are copied whole with the handheld's time.
        if (!pump) {
            const QString text = DecodeIniBytes(bytes, 1252, &handheld);
            if (handheld)
                bytes = CodePage::encode(text + QStringLiteral("\r\n"), 1252);
        }
        const bool ok =
            handheld ? WriteFileAtomic(f.pcPath, bytes) : copyWhole(f.handheldPath, f.pcPath, bytes);
        if (!ok) {
            st.report.error = QStringLiteral("could not write %1").arg(QDir::toNativeSeparators(f.pcPath));
            return false;
        }
        st.fileLog << what + QStringLiteral(" Ce->PC");
        result = QStringLiteral("handheld->pc");
    } else {
        if (!copyWhole(f.pcPath, f.handheldPath, readAll(f.pcPath))) {
            st.report.error =
                QStringLiteral("could not write %1").arg(QDir::toNativeSeparators(f.handheldPath));
            return false;
        }
        st.fileLog << what + QStringLiteral(" PC->Ce");
        st.report.refresh = true;
        result = QStringLiteral("pc->handheld");
    }
    return true;
}

// Appends by reading the whole log and writing it back atomically, with lines joined by CRLF in
// code page 1252; a failed write is not reported.
void appendLog(const QString &programFolder, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const QString path = existingOrNew(programFolder, QStringLiteral("GlykodoSync.log"));
    QByteArray bytes = readAll(path);
    bytes += CodePage::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), 1252);
    WriteFileAtomic(path, bytes);
}

// With onlyWhenMissing false, an existing file is truncated to empty; write failures are not
// reported.
void touchEmpty(const QString &path, bool onlyWhenMissing)
{
    if (onlyWhenMissing && QFileInfo::exists(path))
        return;
    WriteFileAtomic(path, QByteArray());
}

// An empty folder stays empty, so callers can still test it with isEmpty.
QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

// The text stored in and compared with the sync records: local time to the second. A missing or
// empty file gives an empty text, which matches a cleared record.
QString SyncFileTime(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() == 0)
        return {};
    return fi.lastModified().toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

bool SyncPumpMode(const QString &dataDirectory)
{
    // The pump model's rule, as the day sheet and the statistics decide it.
    return PumpeAktiv(withSlash(dataDirectory));
}

// For multiple patients, reads the handheld folder from the profile's [CE-Sync] section, otherwise
// from the program settings. A relative or empty value gives an empty text; any other result uses
// '/' and ends in one.
QString StoredHandheldFolder(const QString &dataDirectory, bool multiPatient)
{
    QString dir;
    if (multiPatient)
        dir = ReadIniValue(existingOrNew(withSlash(dataDirectory), kProfile), QStringLiteral("CE-Sync"),
                           QStringLiteral("Datenverzeichnis"));
    else
        dir = ReadSetting(QString(), QStringLiteral("Einstellungen"), QStringLiteral("Datenverzeichnis"));
    dir = dir.trimmed();
    // An empty setting never becomes a relative path (the program's working folder).
    if (dir.isEmpty() || QDir::isRelativePath(dir))
        return {};
    return withSlash(QDir::fromNativeSeparators(dir));
}

QString HandheldFolderProblem(const QString &folder, const QString &dataDirectory)
{
    if (folder.isEmpty())
        return {};
    // The folder name is round-tripped through code page 1252, the encoding the profile is written
    // in; any character that does not come back unchanged cannot be stored.
    if (CodePage::decode(CodePage::encode(folder, 1252), 1252) != folder)
        return QStringLiteral("The folder name \"%1\" holds characters that cannot be stored; please choose "
                              "another folder.")
            .arg(QDir::toNativeSeparators(folder));
    // canonicalFilePath is empty for a folder that does not exist, so the cleaned absolute path is
    // used instead, and two spellings of one folder still compare equal.
    const auto canonical = [](const QString &dir) {
        const QString c = QFileInfo(dir).canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(QFileInfo(dir).absoluteFilePath()) : c;
    };
    if (canonical(folder) == canonical(dataDirectory))
        return QStringLiteral("The handheld folder must not be the data folder (%1).")
            .arg(QDir::toNativeSeparators(dataDirectory));
    return {};
}

// Quick never scans fully and Full always does; any other mode scans fully on a pass's first call
// and again once five minutes have passed. Each pass has its own timer, restarted whenever a full
// scan is granted.
bool HandheldSync::fullScanDue(SyncPass pass, SyncScan scan)
{
    if (scan == SyncScan::Quick)
        return false;
    QElapsedTimer &t = m_fullScan[pass == SyncPass::PocketPc ? 0 : 1];
    if (scan == SyncScan::Full || !t.isValid() || t.elapsed() >= kFullScanMs) {
        t.start();
        return true;
    }
    return false;
}

// Runs one pass for the folder of `pass`: lists the files that changed since their records, saves
// the day on screen, syncs and records each file in turn, then appends the log and raises the
// refresh marker if needed. force lists every recognized file whatever its records.
SyncPassReport HandheldSync::runPass(SyncPass pass, bool force, const SyncFolders &folders,
                                     const SyncRequest &request, const SyncHooks &hooks, bool pumpMode)
{
    SyncPassReport report;
    const QString hhFolder =
        withSlash(pass == SyncPass::PocketPc ? folders.handheldFolder : folders.smartphoneFolder);
    // Without an existing handheld folder the pass does not run, and ran stays false.
    if (hhFolder.isEmpty() || !QFileInfo(hhFolder).isDir())
        return report;
    report.ran = true;
    touchEmpty(hhFolder + QStringLiteral("Win32Installed.flg"), true);

    PassState st{pass, folders, request, hooks, pumpMode, hhFolder, {}, {}, report, {}};
    // The PocketPc folder's deletions count in both passes; the smartphone pass adds those of its
    // own folder.
    st.handheldDeletions.addFolder(folders.handheldFolder);
    if (pass == SyncPass::Smartphone)
        st.handheldDeletions.addFolder(folders.smartphoneFolder);
    st.pcDeletions.addFolder(folders.dataDirectory);
    // A month a deletion names is always looked at, whatever the quick window.
    QSet<QString> exempt = st.handheldDeletions.months() + st.pcDeletions.months();
    {
        // Months named in the smartphone folder's deletions are exempt in the PocketPc pass as
        // well.
        DeletionLookup phone;
        phone.addFolder(folders.smartphoneFolder);
        exempt += phone.months();
    }

    QString limit;
    // Outside a full scan, only the last recentMonths months are taken. With 3, the limit is the
    // file name of the month two months back, and lowercase month names that sort below it are
    // skipped; the zero-padded year and month make string order match date order.
    if (!fullScanDue(pass, request.scan) && request.recentMonths >= 1)
        limit = QStringLiteral("glykododata") +
                Clock::today().addMonths(-(request.recentMonths - 1)).toString(QStringLiteral("yyyy-MM")) +
                QStringLiteral(".dat");

    RecordStore records(withSlash(folders.programFolder));
    const QString suffix = suffixOf(pass);
    QVector<ListedFile> list;
    QSet<QString> listed;
    // Names are deduplicated without case. Handheld files come first, so their spelling becomes
    // the record key, while a PC-only file gets its handheld path in canonical spelling. A file is
    // listed when either side's time differs from its record, or whenever force is set.
    const auto consider = [&](const QString &name, bool fromHandheld) {
        ListedFile f;
        f.name = name;
        f.kind = kindOf(name, &f.year, &f.month);
        if (f.kind == FileKind::None || listed.contains(name.toLower()))
            return;
        if (f.kind == FileKind::Month && !limit.isEmpty() && name.toLower() < limit &&
            !exempt.contains(QStringLiteral("%1-%2")
                                 .arg(f.year, 4, 10, QLatin1Char('0'))
                                 .arg(f.month, 2, 10, QLatin1Char('0'))))
            return;
        const QString canonical = canonicalName(f);
        f.handheldPath = fromHandheld ? hhFolder + name : existingOrNew(hhFolder, canonical);
        f.pcPath = existingOrNew(folders.dataDirectory, canonical);
        const QString ht = SyncFileTime(f.handheldPath);
        const QString pt = SyncFileTime(f.pcPath);
        QString hr = records.read(name + suffix);
        QString pr = records.read(name + QStringLiteral("-PC") + suffix);
        // With both files gone the records are cleared too, so stale records alone do not list a
        // file that no longer exists.
        if (ht.isEmpty() && pt.isEmpty())
            hr.clear(), pr.clear();
        f.handheldChanged = ht != hr;
        if (ht != hr || pt != pr || force) {
            listed.insert(name.toLower());
            list << f;
        }
    };
    for (const QString &n : matchingFiles(hhFolder))
        consider(n, true);
    for (const QString &n : matchingFiles(folders.dataDirectory))
        consider(n, false);
    if (list.isEmpty()) {
        report.completed = true;
        return report;
    }

    // The day on screen is saved before any file is touched; if that fails, the pass ends with an
    // error and completed stays false.
    if (hooks.saveChangedDay && !hooks.saveChangedDay(pass)) {
        report.error = QStringLiteral("the day on screen could not be saved");
        return report;
    }
    if (hooks.overlay)
        hooks.overlay(true);
    if (hooks.status)
        hooks.status(0, QString());
    bool handheldChanged = false;
    for (const ListedFile &f : std::as_const(list))
        handheldChanged |= f.handheldChanged;
    // The settle wait happens only when a handheld file changed.
    if (handheldChanged && hooks.settle && request.settleMs > 0)
        hooks.settle(request.settleMs);

    bool ok = true;
    // The first failing file ends the loop; it and the files after it keep their old records, so
    // their times still differ and the next pass picks them up.
    for (const ListedFile &f : std::as_const(list)) {
        st.fileLog.clear();
        QString result;
        switch (f.kind) {
        case FileKind::Month:
            ok = syncMonth(st, f, result);
            break;
        case FileKind::Profile:
            ok = syncProfile(st, f, result);
            break;
        default:
            ok = syncWhole(st, f, result);
            break;
        }
        if (!ok)
            break;
        // The records say the file was handled: only now, with the times the copies have now.
        const bool nothingHappened = f.kind == FileKind::Profile && result == QStringLiteral("none") &&
                                     !QFileInfo::exists(f.pcPath) && !QFileInfo::exists(f.handheldPath);
        if (!nothingHappened &&
            !records.write(f.name + suffix, SyncFileTime(f.handheldPath),
                           f.name + QStringLiteral("-PC") + suffix, SyncFileTime(f.pcPath))) {
            report.error = QStringLiteral("could not write the sync records into Glykodo.ini");
            ok = false;
            break;
        }
        report.files << SyncFileLine{passName(pass), f.name, result};
        report.log << st.fileLog;
    }
    if (report.refresh)
        touchEmpty(hhFolder + QStringLiteral("GlykodoDataMustRefresh.rem"), false);
    // The log is appended whether or not the pass succeeded; completed reports only whether every
    // listed file was handled and recorded.
    appendLog(withSlash(folders.programFolder), report.log);
    report.completed = ok;
    if (hooks.overlay)
        hooks.overlay(false);
    if (hooks.afterPass)
        hooks.afterPass();
    return report;
}

// m_busy turns away a cycle that starts while another runs and reports it as busy. The smartphone
// pass runs only when the PocketPc pass set no error, and a manual request forces every file in
// both passes.
SyncCycleReport HandheldSync::runCycle(const SyncFolders &folders, const SyncRequest &request,
                                       const SyncHooks &hooks)
{
    SyncCycleReport rep;
    if (m_busy) {
        rep.busy = true;
        return rep;
    }
    m_busy = true;
    const bool pumpMode = SyncPumpMode(folders.dataDirectory);
    rep.pocketPc = runPass(SyncPass::PocketPc, request.manual, folders, request, hooks, pumpMode);
    if (rep.pocketPc.error.isEmpty())
        rep.smartphone = runPass(SyncPass::Smartphone, request.manual, folders, request, hooks, pumpMode);
    // Deletion records go only when every pass that should run has finished; otherwise a
    // later merge would restore what the user deleted.
    const bool pocketConfigured = !folders.handheldFolder.isEmpty();
    const bool pocketDone = !pocketConfigured || rep.pocketPc.completed;
    const bool phoneDone = !rep.smartphone.ran || rep.smartphone.completed;
    // Manual cycles never remove deletion files, and at least one pass must have run; a PocketPc
    // pass without a configured folder counts as done.
    if (!request.manual && !rep.failed() && pocketDone && phoneDone &&
        (rep.pocketPc.ran || rep.smartphone.ran)) {
        for (const QString &dir : {folders.dataDirectory, folders.handheldFolder, folders.smartphoneFolder}) {
            if (dir.isEmpty())
                continue;
            // Each folder's deletion file is found without regard to case and removed; the result
            // of the removal is not checked.
            QFile::remove(existingOrNew(withSlash(dir), kDeletions));
        }
        rep.deletionFilesRemoved = true;
    }
    m_busy = false;
    return rep;
}
