/*
 * Supplies day-sheet texts by numeric id. The shared language lookup is tried first. When it is
 * skipped or returns nothing, a built-in German table is used, and its %1..%5 placeholders are
 * filled in one left-to-right pass. The table is built on first use and kept for the rest of the
 * run. Ids from 2100 up skip the shared lookup when the language code is empty or German, so for
 * those languages they always come from the table.
 */
#include "daysheet/DayTexts.h"

#include "languages/mLanguageText.h"

#include <QHash>

// A function-local static is constructed once, on the first call, and then returned by reference,
// so a lookup never rebuilds the hash. An id that is not listed yields an empty pattern through
// value(), so the result is an empty string unless the shared lookup found a text.
static const QHash<int, QString> &fallbackTexts()
{
    static const QHash<int, QString> t = {
        {25, QStringLiteral("Soll die Uhrzeit von %1 auf aktuell %2 aktualisiert werden?")},
        {45, QStringLiteral("Bolus- iE")},
        {46, QStringLiteral("Basis- iE")},
        {50, QStringLiteral("Uhrzeit")},
        {143, QStringLiteral("Basal")},
        {144, QStringLiteral("Bolus")},
        {154, QStringLiteral("Pumpe")},
        {91, QStringLiteral("BE-Faktor = %1")},
        {92, QStringLiteral("-> %1 i.E. für Essen %2 i.E. Korrektur")},
        {93, QStringLiteral("Insulinvorschlag Bolus für %1")},
        {95, QStringLiteral("Gesamt = %1 i.E.")},
        {96, QStringLiteral("Zielwert = %1")},
        {129, QStringLiteral("&Löschen")},
        {171, QStringLiteral("Nahrungsmittel")},
        {528, QStringLiteral(
                  "Bitte wählen Sie einen Textblock aus der Liste oder geben Sie einen neuen Text ein.")},
        {529, QStringLiteral("Auch in Liste speichern")},
        {530, QStringLiteral("&Übernehmen")},
        {531, QStringLiteral("&Abbrechen")},
        {532, QStringLiteral("Bemerkung bearbeiten")},
        {533, QStringLiteral("Eintrag aus Liste entfernen?")},
        {618,
         QStringLiteral("Eine wichtige Programmkomponente (%1) wurde auf Ihrem Rechner nicht gefunden. Bitte "
                        "stellen Sie sicher, dass diese Datei im gleichen Verzeichnis wie die 'Glykodo.exe' "
                        "Datei liegt. (Alle Dateien aus dem Heruntergeladenen Zip-File müssen dekomprimiert "
                        "werden!)")},
        {2101, QStringLiteral("Vorheriger Tag")},
        {2102, QStringLiteral("Nächster Tag")},
        {2103, QStringLiteral("Vorherige Woche")},
        {2104, QStringLiteral("Nächste Woche")},
        {2105, QStringLiteral("Tag vom Kalender auswählen")},
        {2106, QStringLiteral("Speichern")},
        {2107, QStringLiteral("Vorherige Eingabetabelle")},
        {2108, QStringLiteral("Nächste Eingabetabelle")},
        {2109, QStringLiteral("Spalten zusammenschieben")},
        {2110, QStringLiteral("Gespeicherte Bemerkungstexte")},
        {2111, QStringLiteral("Urin-Aceton")},
        {2112, QStringLiteral("BE / KHE")},
        {2113, QStringLiteral("Blutdruck")},
        {2114, QStringLiteral("Bemerkung")},
        {2115, QStringLiteral("Aktuelle Uhrzeit eintragen")},
        {2116, QStringLiteral("Uhrzeit speichern")},
        {2117, QStringLiteral("Uhrzeiteingabe abbrechen")},
        {2118, QStringLiteral("Spalte löschen")},
        {2119, QStringLiteral("Spalte einfügen")},
        {2120, QStringLiteral("Spalten sortieren")},
        {2121,
         QStringLiteral("'%1' ist kein gültiger Blutzuckerwert. Bitte geben Sie eine Zahl ein (z. B. 120 "
                        "oder 6,5), bei Unterzuckerung mit '-' oder '--' dahinter, oder nur '-' bzw. '--'.")},
        {2122, QStringLiteral("Der Blutzuckerwert %1 ist zu hoch. Der größte mögliche Wert ist %2 %3.")},
        {2123,
         QStringLiteral("'%1' ist keine gültige Uhrzeit. Bitte geben Sie die Uhrzeit im Format '%2' ein.")},
        {2124,
         QStringLiteral("'%1' ist kein gültiger Blutdruck. Bitte geben Sie ihn als 'oberer Wert/unterer "
                        "Wert' ein, z. B. 120/80.")},
        {2125,
         QStringLiteral("An error occurred while opening the document '%1'. Please open this document by "
                        "yourself.")},
        {2126, QStringLiteral("Messgerät auslesen")},
        {2127,
         QStringLiteral("Das Zeichen '#' kann in diesem Feld nicht gespeichert werden und wurde entfernt.")},
        {2128,
         QStringLiteral("Der Tag konnte nicht gespeichert werden (%1). Ihre Eingaben bleiben erhalten; bitte "
                        "prüfen Sie den freien Speicherplatz und versuchen Sie es erneut.")},
        {2129,
         QStringLiteral("Die Bemerkung ist zu lang: ein Tagesblatt kann höchstens %1 Zeichen speichern "
                        "(ein Zeilenumbruch zählt doppelt). Der Text wurde nach %2 Zeichen abgeschnitten.")},
        {2130, QStringLiteral(
                   "Bitte geben Sie den verzögerten Bolus als Zahl ein; der normale Bolus ist leer oder eine "
                   "Zahl.")},
    };
    return t;
}

QString DayLanguageText(int id, const QString &a1, const QString &a2, const QString &a3, const QString &a4,
                        const QString &a5)
{
    // The day sheet's own ids (2100 and up) are not in the built-in table: German languages take
    // the German text here, the others their language file (English as the fallback).
    const QString code = LanguageCode();
    // Example: id 2121 with a German code goes straight to the table, while id 2121 with an
    // English code asks the language file first. A shared id such as 50 is always asked first. An
    // empty answer falls through to the table, so a shared id missing from a language file still
    // gets its German text when it is listed above.
    if (id < 2100 || !(code.isEmpty() || IsGermanLanguage(code))) {
        QString s = GetLanguageText(id, a1, a2, a3, a4, a5);
        if (!s.isEmpty())
            return s;
    }
    // One pass, so an argument that itself holds "%2" is never replaced again.
    const QString pattern = fallbackTexts().value(id);
    const QString args[5] = {a1, a2, a3, a4, a5};
    QString out;
    // The reserve is only a size hint: 32 extra characters leave room for typical arguments
    // without reallocating.
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Only %1..%5 count as placeholders. A "%" followed by anything else, or at the end of the
        // pattern, is copied literally. Example: "Zielwert = %1" with a1 "120" gives "Zielwert =
        // 120". An empty argument inserts nothing.
        if (c == u'%' && i + 1 < pattern.size() && pattern.at(i + 1) >= u'1' && pattern.at(i + 1) <= u'5') {
            // The digit selects the argument: '3' minus '1' is 2, which picks a3.
            out += args[pattern.at(i + 1).unicode() - u'1'];
            // Skips the digit just consumed so it is not copied as text.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}
