#pragma once
// The GlucoControl database "GlucoControl.mdb": its tables CONTROLES and TiposInsulina.
#include "imports/FileImport.h"

struct GlucoControlRead {
    enum class Stage { Open, Table, Done };
    Stage stage = Stage::Open; // where reading stopped
    QString error;
};
// Reads both tables whole. A file without the Jet signature is refused before the library
// sees it.
GlucoControlRead ReadGlucoControlMdb(const QString &path, GlucoControlData &data);
