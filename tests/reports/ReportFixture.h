#pragma once
// A small diary for the report tests: April 2004 with a day of three readings and a remark,
// a day with a second sheet, empty days between, a Sunday, and a pump file whose profile IDs
// have a gap. Numbers and dates in German form whatever the machine's locale is.
#include "evaluation/StatisticsRun.h"
#include "reports/ReportData.h"
#include "reports/ReportRun.h"
#include "store/DiaryFixture.h"

#include <QLocale>

class ReportFixture : public DiaryFixture
{
  protected:
    void SetUp() override
    {
        DiaryFixture::SetUp();
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Settings().decimalChar.clear();
        Settings().pageBreakSunday = false;
        writeBytes(dataPath(QStringLiteral("GlykodoData2004-04.dat")),
                   crlf(QStringLiteral("[4]\n"
                                       "2=70#95#160#\n2-Zeiten=07:00#12:00#18:00#\n2-BE=4#5,5#\n"
                                       "2-Bolus=6#8*#2-3#\n2-Basis=10:3#\n2-Bem=Erster||Tag\n"
                                       "4=#110##130#\n4-Zeiten=#09:00##14:00#\n4-NS=1\n"
                                       "4-1=260#\n4-1-Bem=Abend\n"
                                       "11=#\n11-Bem=Sonntag\n")));
        writeBytes(dataPath(QStringLiteral("GlykodoProfile.dat")),
                   crlf(QStringLiteral("[Allgemein]\nName=Erika\n")));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        DiaryFixture::TearDown();
    }
    void pump(bool active)
    {
        writeBytes(
            dataPath(QStringLiteral("GlykodoPump.dat")),
            crlf(QStringLiteral("[Pump]\nType=P1\n\n[Profile]\nNumber=2\nID-1=5\nID-2=3\n\n"
                                "[3]\nName=Standard\nInsulin=1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#"
                                "1#\nSum=24\n\n[5]\nName=Aktiv\nInsulin=\nSum=12\n\n"
                                "[Profile per weekday]\n") +
                 (active ? QStringLiteral("1=3\nSum1=24\n") : QString())));
    }
    QLocale m_locale;
    // The report context of a period as the page would give it.
    ReportKontext kontext(const QDate &von, const QDate &bis)
    {
        StatAuftrag a;
        a.zeitraum = StatZeitraum::Von;
        a.von = von;
        a.bis = bis;
        const QString dir = Paths::DataDirectory();
        const StatProfil profil = StatProfilLesen(dir);
        const StatVorbereitung v = StatistikVorbereiten(profil, a, Clock::today(), dir);
        Statistikergebnis r;
        StatistikDaten data;
        StatistikMitTabellenwerten(v.eingabe, dir, r, data);
        return Report::KontextLesen(dir, profil, v.eingabe, r, Clock::today());
    }
    // The filled template text (no target file).
    QString fill(const QString &templ, cOrvParser::enmParserType type = cOrvParser::Standard,
                 QDate von = QDate(2004, 4, 1), QDate bis = QDate(2004, 4, 14), int *records = nullptr,
                 QStringList *bilder = nullptr)
    {
        cOrvParser parser;
        ReportHost host(parser, kontext(von, bis));
        parser.SetHost(&host);
        parser.setParserType(type);
        QString out;
        EXPECT_TRUE(parser.ParseString(templ, out)) << parser.LastError().toStdString();
        if (records)
            *records = parser.CurrentRecord();
        if (bilder)
            *bilder = host.bilder();
        return out;
    }
};
