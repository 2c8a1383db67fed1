// Reads the two GlucoControl tables through libmdb (mdbtools). The library is only handed files
// that carry a Jet or ACE signature, so arbitrary bytes never reach its parser.
#include "imports/GlucoControlMdb.h"

#include "imports/cImportCSV.h"

#include <QFile>
#include <QFileInfo>
#include <mdbtools.h>
#include <memory>
#include <vector>

namespace
{
// Hands the handle back to mdb_close when the owning MdbPtr leaves scope, so each early return in
// ReadGlucoControlMdb closes the database.
struct MdbCloser {
    void operator()(MdbHandle *h) const { mdb_close(h); }
};
// Frees a table definition read by mdb_read_table once its TablePtr goes out of scope.
struct TableCloser {
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;
using TablePtr = std::unique_ptr<MdbTableDef, TableCloser>;

// The size of each bind buffer, also passed to mdb_set_bind_size so the library and Binder agree
// on the buffer length.
constexpr int kBindSize = 4096;

// Refuses a file unless bytes 4 to 18 of its header read "Standard Jet DB" or "Standard ACE DB"
// and the file holds at least two 2048-byte pages; on refusal it fills error and returns false.
bool hasJetSignature(const QString &path, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    const QByteArray head = f.read(32);
    if (f.size() < 2 * 2048 || head.size() < 32 ||
        (head.mid(4, 15) != "Standard Jet DB" && head.mid(4, 15) != "Standard ACE DB")) {
        error = QStringLiteral("The file is not a Jet database.");
        return false;
    }
    return true;
}

// Takes the first catalog entry whose name matches case-insensitively; if that table or its
// columns cannot be read it returns empty without looking at later entries.
TablePtr openTable(GPtrArray *catalog, const QString &name)
{
    for (guint i = 0; i < catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i));
        if (QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0) {
            TablePtr t(mdb_read_table(entry));
            if (t && mdb_read_columns(t.get()))
                return t;
            return {};
        }
    }
    return {};
}

// Binds the named columns (any case); a missing column reads as empty.
struct Binder {
    // Column numbers for mdb_bind_column start at 1, hence c + 1; a name with no matching column
    // stays unbound and its length stays 0.
    explicit Binder(MdbTableDef *table, const QStringList &names)
        : buffers(names.size()), lengths(names.size(), 0)
    {
        for (int n = 0; n < names.size(); ++n) {
            buffers[n].assign(kBindSize, '\0');
            for (unsigned int c = 0; c < table->num_cols; ++c) {
                auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
                if (QString::fromUtf8(col->name).compare(names[n], Qt::CaseInsensitive) == 0) {
                    mdb_bind_column(table, int(c) + 1, buffers[n].data(), &lengths[n]);
                    break;
                }
            }
        }
    }
    QString value(int n) const
    {
        // The length is clamped into the buffer, so a negative or oversized length cannot read
        // outside it.
        const int len = std::clamp(lengths[n], 0, kBindSize - 1);
        return len == 0 ? QString() : QString::fromUtf8(buffers[n].data(), len);
    }
    // Called before every fetch, so each length is 0 unless that fetch sets it; an unbound column
    // therefore always reads as an empty QString.
    void clear()
    {
        for (size_t n = 0; n < buffers.size(); ++n) {
            lengths[n] = 0;
            buffers[n][0] = '\0';
        }
    }
    std::vector<std::vector<char>> buffers;
    std::vector<int> lengths;
};
} // namespace

// data is reset first, so it is left empty on every failure. r.stage stays Open for file-level
// failures, becomes Table once the catalog is read, and becomes Done only after CONTROLES has been
// read.
GlucoControlRead ReadGlucoControlMdb(const QString &path, GlucoControlData &data)
{
    GlucoControlRead r;
    data = GlucoControlData();
    if (!QFileInfo(path).isFile()) {
        r.error = QStringLiteral("Datei '") + path + QStringLiteral("' nicht gefunden.");
        return r;
    }
    if (QFileInfo(path).size() > kImportMaxFileBytes) {
        r.error = QStringLiteral("The file is larger than 256 MB and is not read.");
        return r;
    }
    if (!hasJetSignature(path, r.error))
        return r;
    MdbPtr mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb) {
        r.error = QStringLiteral("The database cannot be opened.");
        return r;
    }
    // This date format matches the pattern used to parse Fecha below; an empty value yields an
    // invalid QDateTime.
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_bind_size(mdb.get(), kBindSize);
    GPtrArray *catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog || catalog->len == 0) {
        r.error = QStringLiteral("The database holds no readable tables.");
        return r;
    }
    r.stage = GlucoControlRead::Stage::Table;
    TablePtr controles = openTable(catalog, QStringLiteral("CONTROLES"));
    if (!controles) {
        r.error = QStringLiteral("The table CONTROLES was not found.");
        return r;
    }
    {
        Binder b(controles.get(),
                 {QStringLiteral("Fecha"), QStringLiteral("Glucosa"), QStringLiteral("Comentarios"),
                  QStringLiteral("Insulina"), QStringLiteral("IdTipoInsulina")});
        mdb_rewind_table(controles.get());
        for (b.clear(); mdb_fetch_row(controles.get()); b.clear()) {
            GlucoControlRow row;
            row.fecha = QDateTime::fromString(b.value(0), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            row.glucosa = b.value(1);
            row.comentarios = b.value(2);
            row.insulina = b.value(3);
            row.idTipoInsulina = b.value(4);
            data.controles.append(row);
        }
    }
    // TiposInsulina is optional: without it reading still ends Done, with an empty type list.
    TablePtr tipos = openTable(catalog, QStringLiteral("TiposInsulina"));
    if (tipos) {
        Binder b(tipos.get(), {QStringLiteral("IdTipo"), QStringLiteral("Descrip")});
        mdb_rewind_table(tipos.get());
        for (b.clear(); mdb_fetch_row(tipos.get()); b.clear())
            data.tiposInsulina.append({b.value(0), b.value(1)});
    }
    r.stage = GlucoControlRead::Stage::Done;
    return r;
}

ImportOutcome ImportGlucoControl(const QString &path, const QString &dataDirectory, const ImportCallbacks &cb)
{
    GlucoControlData data;
    const GlucoControlRead r = ReadGlucoControlMdb(path, data);
    // Only Open and Table failures stop here; a Done read goes on to the shared row import.
    if (r.stage == GlucoControlRead::Stage::Open) {
        ImportOutcome o;
        o.message =
            QStringLiteral("Could not open GlucoControl database. The following error occurred: ") + r.error;
        o.icon = ImportOutcome::Icon::Warning;
        return o;
    }
    if (r.stage == GlucoControlRead::Stage::Table) {
        ImportOutcome o;
        o.message =
            QStringLiteral("The following error occurred while openening the GlucoControl's data table: ") +
            r.error + QStringLiteral("\r\nImport canceled.");
        o.icon = ImportOutcome::Icon::Warning;
        return o;
    }
    return ImportGlucoControlData(data, dataDirectory, cb);
}
