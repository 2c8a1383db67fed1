#pragma once
// One print or export as the statistics page and the command line start it: the template
// folders and the template choice, the parser type of a template, the report context from the
// profile and the period's statistics, and the parse itself.
#include "reports/ReportData.h"
#include "reports/cOrvParser.h"

#include <QString>
#include <QStringList>
#include <functional>

struct StatProfil;

enum class ReportArt { Druck, Export };

namespace Report
{
// Program folder + "Vorlagen/Druck" or "Vorlagen/Export". Creates it when missing; when the
// program creates "Vorlagen" itself, the shipped templates are copied into it first.
QString VorlagenOrdner(ReportArt art);
// Template files of the folder, sorted by name: "*.rtf" for print, otherwise text, CSV,
// HTML and spreadsheet templates (extensions compared without case).
QStringList VorlagenListe(ReportArt art);
// The filter list of the template dialog.
QStringList VorlagenFilter(ReportArt art);
// Lower-case extension (the text after the last "." among the last seven characters).
QString Endung(const QString &path);
// A template named "Diabass" hands over to the DIABASS export.
bool IstDiabass(const QString &path);
// xls, xlsx and ods templates fill a workbook.
bool IstTabelle(const QString &extension);
cOrvParser::enmParserType ParserTyp(ReportArt art, const QString &extension);
QString ParserTypName(cOrvParser::enmParserType type);

// The context of a report over the period of `eingabe`, whose statistics (with the table
// figures) are `ergebnis`.
ReportKontext KontextLesen(const QString &dataDirectory, const StatProfil &profil,
                           const StatistikEingabe &eingabe, const Statistikergebnis &ergebnis,
                           const QDate &heute);

// Where the DIABASS export hooks in (the application registers the imports' export). It gets
// the template path and the page's period and time slot, and returns the message to show.
struct DiabassMeldung {
    QString text; // empty: nothing to show
    bool warning = false;
};
using DiabassExport = std::function<DiabassMeldung(const QString &templatePath, const QDate &from,
                                                   const QDate &to, int slotIndex)>;
void SetDiabassExport(DiabassExport handler);
const DiabassExport &DiabassExportHandler();
} // namespace Report
