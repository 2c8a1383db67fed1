#pragma once
// Spreadsheet templates: a workbook with a definition sheet "OrvParser" that says which
// placeholder goes into which cell, which rows repeat as list blocks and which macros run.
// The template mode works on the small workbook interface below; an in-memory workbook serves
// the tests, LibreOffice Calc (driven headless through a helper script) the program.
#include "reports/cOrvParser.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

struct WorkbookCell {
    QString sheet;
    QString address; // "D5"
    bool number = false;
    QString text;
    double value = 0;
};

class cIWorkbook
{
  public:
    virtual ~cIWorkbook() = default;
    // Opens the workbook file; false with error().
    virtual bool open(const QString &path) = 0;
    virtual QStringList sheetNames() = 0;
    // Columns A to D of rows `from` ... `to` (1-based) of a sheet, as text.
    virtual bool readRows(const QString &sheet, int from, int to, QList<std::array<QString, 4>> &rows) = 0;
    virtual bool cellTexts(const QList<QPair<QString, QString>> &cells, QStringList &texts) = 0;
    // Writes texts and numbers as values (never as formulas).
    virtual bool write(const QList<WorkbookCell> &cells) = 0;
    // Copies row `row` of a sheet into the `count` rows below it; with `insert` those rows are
    // inserted first, shifting the rows below down.
    virtual bool copyRows(const QString &sheet, int row, int count, bool insert) = 0;
    virtual bool activate(const QString &sheet) = 0;
    // Runs a workbook macro; names are looked up without regard to case.
    virtual bool runMacro(const QString &name) = 0;
    virtual bool deleteSheet(const QString &sheet) = 0;
    virtual bool save() = 0;
    virtual void closeWithoutSaving() = 0;
    virtual QString error() const = 0;
};

// A workbook held in memory (tests, and anything that wants the template logic without an office).
class MemoryWorkbook : public cIWorkbook
{
  public:
    struct Cell {
        QString text;
        bool number = false;
        double value = 0;
    };
    using Sheet = QMap<QPair<int, int>, Cell>; // (row, column), both 1-based
    QMap<QString, Sheet> sheets;
    QStringList order;                                            // sheet order
    QHash<QString, std::function<void(MemoryWorkbook &)>> macros; // by lower-case name
    QString activeSheet;
    QString openedPath;
    bool saved = false, closed = false;
    int roundTrips = 0;
    QString failOpen;                                    // when set, open fails with this text
    std::function<void(const MemoryWorkbook &)> onClose; // sees the final state

    void set(const QString &sheet, const QString &address, const QString &text);
    QString get(const QString &sheet, const QString &address) const;

    bool open(const QString &path) override;
    QStringList sheetNames() override { return order; }
    bool readRows(const QString &sheet, int from, int to, QList<std::array<QString, 4>> &rows) override;
    bool cellTexts(const QList<QPair<QString, QString>> &cells, QStringList &texts) override;
    bool write(const QList<WorkbookCell> &cells) override;
    bool copyRows(const QString &sheet, int row, int count, bool insert) override;
    bool activate(const QString &sheet) override;
    bool runMacro(const QString &name) override;
    bool deleteSheet(const QString &sheet) override;
    bool save() override;
    void closeWithoutSaving() override
    {
        closed = true;
        if (onClose)
            onClose(*this);
    }
    QString error() const override { return m_error; }

  private:
    QString m_error;
};

// "D5" -> row 5, column 4; false for anything that is not a plain cell address.
bool ParseCellAddress(const QString &address, int &row, int &column);
// Column letters of a 1-based column number.
QString ColumnLetters(int column);
// A list value that is a number: the locale's form with valid grouping, or a plain "." decimal.
bool WorkbookNumber(const QString &text, double &value);

// The template mode: Part of every ParseString with ParserType Excel.
class cOrvWorkbookProcess : public cIOrvWorkbookProcess
{
  public:
    using Factory = std::function<std::unique_ptr<cIWorkbook>()>;
    explicit cOrvWorkbookProcess(Factory factory) : m_factory(std::move(factory)) {}
    bool Run(cOrvParser &parser) override;
    // Cells written per call (one round trip each).
    static constexpr int kBatch = 4000;

  private:
    Factory m_factory;
};

// The LibreOffice workbook (helper script "orv_calc.py" run with /usr/bin/python3).
std::unique_ptr<cIWorkbook> LibreOfficeWorkbook();
// Registers the template mode with LibreOffice for every parser of the program.
void WorkbookModeEinrichten();
