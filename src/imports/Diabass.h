#pragma once
// Exchange with DIABASS: its exchange folder (from the registry stand-in, or a folder of our
// own), the files waiting there with their one-line descriptions, the import of one exchange
// file into the month files and the export of a period as a new exchange file.
#include <QDate>
#include <QString>
#include <QVector>
#include <functional>

class cIniFile;

inline constexpr const char *kDiabassProKey = "Software\\Mediaspects\\DIABASS4 PRO";
inline constexpr const char *kDiabassStdKey = "Software\\Mediaspects\\DIABASS4";

// The registry stand-in: $XDG_CONFIG_HOME/Glykodo/registry.ini (~/.config when unset).
QString RegistryFile();
QString ReadRegistryValue(const QString &keyPath, const QString &value);
bool WriteRegistryValue(const QString &keyPath, const QString &value, const QString &data);

struct DiabassExchange {
    QString folder;         // with a trailing "/"; empty: none
    bool ownFolder = false; // the program's own folder was set up as the exchange folder
};
// Finds the exchange folder, or creates "<program folder>Diabass/" and registers it.
DiabassExchange PrepareDiabassExchange();

// The offered-files list: full paths, each followed by CR LF, compared without case.
bool IsOffered(const QString &offeredList, const QString &path);
void AddOffered(QString &offeredList, const QString &path);

struct DiabassOffer {
    int position = 0; // in the name-sorted listing of the folder, every entry counted
    QString path;
    QString description;
};
// Regular files with a numeric extension, not processed and not on the offered list.
QVector<DiabassOffer> DiabassFilesToOffer(const QString &folder, const QString &offeredList);
// True for names like 07042004_134510.00012: the text after the last "." of the name's last
// seven characters is a number.
bool HasNumericExtension(const QString &fileName);

// The one-line description (text 546) of an exchange file.
QString DescribeDiabassFile(cIniFile &file);

// The next part of at most `limit` characters of a remark, cut at a break character where
// possible; the part is removed from `text`.
QString TakeRemarkChunk(QString &text, int limit);

struct DiabassImportCallbacks {
    std::function<void(const QString &status)> status;
    std::function<void(qint64 value, qint64 max)> progress;
};
struct DiabassImportResult {
    bool ok = false;
    QString message; // success or the error message
    int entries = 0; // columns collected
    int days = 0;    // dates written
};
inline constexpr const char *kDiabassImportSuccess = "All data was imported successfully.";
// Imports one exchange file into the month files of the data directory and marks it
// processed. The whole file is checked before anything is written; a failure leaves the month
// files and the file unmarked.
DiabassImportResult ImportDiabassFile(const QString &path, const QString &dataDirectory,
                                      const DiabassImportCallbacks &cb = {});

struct DiabassExportRequest {
    QString dataDirectory;
    QDate from, to;
    QString slotText = QStringLiteral("00:00-23:59"); // "from-to" as the slot options carry it
    int bolusActionHours = 0;                         // of the selected bolus insulin; 0: none
    QString bolusName, basalName;                     // the selected insulins
    bool convertUnits = false;                        // "Einheiten-Umrechnen"
    QString bolusFormula = QStringLiteral("*");       // "Bolus"
    QString outDir; // empty: the exchange folder from the registry; else this folder, patient 0
    std::function<void()> dayDone;
    // Waits for the next second when the file name is taken (tests advance their clock).
    std::function<void()> waitNextSecond;
};
// From the patient's profile and the settings (slot 0..7 of the statistics page).
DiabassExportRequest DiabassExportRequestFor(const QString &dataDirectory, const QDate &from, const QDate &to,
                                             int slotIndex);
struct DiabassExportResult {
    bool ok = false;
    QString path;    // the written file
    QString message; // success or the message shown
    int textId = 0;  // 544 / 545 when that text was the reason
    bool warning = false;
};
inline constexpr const char *kDiabassExportDone = "Diabass-Export abgeschlossen.";
// Writes the period as a new exchange file "DDMMYYYY_HHMMSS.nnnnn"; never replaces a file.
DiabassExportResult ExportToDiabass(const DiabassExportRequest &request);
// The file's text (tests, benchmarks): what ExportToDiabass writes for the request at `now`.
QString DiabassExportText(const DiabassExportRequest &request, int importId);
