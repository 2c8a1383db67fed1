#pragma once
// Pictures of printed reports: every picture placeholder the report host collected is drawn
// through the charts' own drawing code into a PNG and embedded into the RTF document in its
// place, so no word processor is needed.
#include "reports/ReportData.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Draws one picture: a statistics chart of the report's period for the picture's time slot
// (with the HbA1c note under slot-7 pictures and the frame), or a basal profile of the pump file.
QImage ReportBildZeichnen(const ReportBild &bild, const ReportKontext &k);

// The RTF picture group of a PNG of w x h pixels.
QByteArray RtfPngGruppe(const QByteArray &png, int w, int h);

struct ReportBilderErgebnis {
    QList<ReportBild> bilder; // the decoded pictures in order of first use
    QString fehler;           // description of the first failure, empty when all were inserted
};
// Replaces every occurrence (in any case) of each picture text in the RTF bytes by its picture.
// A text that cannot be decoded or drawn is left in place and the others are still inserted.
ReportBilderErgebnis BilderEinbetten(QByteArray &rtf, const QStringList &texte, const ReportKontext &k,
                                     bool draw = true);
// Decodes only (the --pictures keep listing).
ReportBilderErgebnis BilderLesen(const QStringList &texte);

// One report into the parser's Zieldatei: the parse, then for RTF the pictures (when `embed`).
struct ReportLauf {
    bool ok = false;
    QString fehler; // the parser's LastError, or why the file could not be rewritten
    ReportBilderErgebnis bilder;
};
ReportLauf ReportAusfuehren(cOrvParser &parser, ReportHost &host, bool embed);
