#pragma once
// The file imports of the settings page: a semicolon CSV with named columns, the OneTouch
// export (OTUS) and the GlucoControl database. Each reads the whole source and checks it before
// anything is written, asks its questions through callbacks (the window shows dialogs, the
// command line answers from its options) and writes the days through the import day writer.
#include "imports/InsulinMapping.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>

struct ImportCallbacks {
    // "There are N records ..." question; false cancels.
    std::function<bool(qint64 records)> confirm;
    // Insulin choice over the types found; false cancels. Not asked when there are none.
    std::function<bool(const QVector<InsulinType> &types, InsulinChoice &choice, bool otus)> chooseInsulin;
    std::function<void(qint64 value, qint64 max)> progress;
};

struct ImportOutcome {
    enum class Icon { Information, Warning };
    bool ok = false;
    bool canceled = false;
    QString message; // the message to show (success or failure)
    Icon icon = Icon::Information;
    qint64 records = 0; // data records read
    int days = 0;       // distinct dates written
};

inline constexpr const char *kImportSuccess = "All data was imported successfully.";
inline constexpr const char *kImportCanceled = "Import was canceled.";

// What the file dialog's choice runs.
enum class ImportKind { GlucoControl, Text, DiabassCheck };
ImportKind ImportKindOf(const QString &path);

// The question text for a record count.
QString ImportQuestionText(qint64 records);

// A .txt/.csv: the OneTouch export when its first field says so, else the CSV import.
ImportOutcome ImportTextFile(const QString &path, const QString &dataDirectory, const ImportCallbacks &cb);

// GlucoControl rows as the reader delivers them (table "CONTROLES").
struct GlucoControlRow {
    QDateTime fecha; // invalid: NULL
    QString glucosa, comentarios, insulina, idTipoInsulina;
};
struct GlucoControlData {
    QVector<GlucoControlRow> controles;
    QVector<InsulinType> tiposInsulina; // key "IdTipo", name "Descrip"
};
// Imports rows already read from the database.
ImportOutcome ImportGlucoControlData(const GlucoControlData &data, const QString &dataDirectory,
                                     const ImportCallbacks &cb);
// Reads "GlucoControl.mdb" and imports it.
ImportOutcome ImportGlucoControl(const QString &path, const QString &dataDirectory,
                                 const ImportCallbacks &cb);
