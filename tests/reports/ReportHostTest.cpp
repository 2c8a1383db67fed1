// The report host over a small diary: whole outputs of the lists, the placeholders and the
// conditions for the cases a report has to get right.
#include "ReportFixture.h"
#include "reports/ReportPictures.h"

#include <QBuffer>
#include <QImageReader>

namespace
{

// Adds nothing to ReportFixture; the tests use its helpers as they are, such as fill and pump.
class ReportHostTest : public ReportFixture
{
};

TEST_F(ReportHostTest, DayListGivesEveryNonEmptySheetWithClassesTimesAndRemark)
{
    int records = 0;
    // List 1 gives one record for each day sheet that holds anything. 4 April has two sheets,
    // numbered (1/2) and (2/2), and each sheet's remark follows it, so 1 to 14 April yields four
    // records.
    const QString out =
        fill(QStringLiteral("[LIST_START_1][TAG]: [B43]/[B33]/[B34]/[UHR2]/[UHR9]/[B79]/[Bx1]/"
                            "[BEMERKUNG]\n[LIST_END_1]"),
             cOrvParser::Standard, QDate(2004, 4, 1), QDate(2004, 4, 14), &records);
    EXPECT_EQ(out, QStringLiteral("Freitag, 2.April 04: 160///12:00////Erster||Tag\n"
                                  "Sonntag, 4.April 04 (1/2): //130/09:00////\n"
                                  "Sonntag, 4.April 04 (2/2): ///07:00////Abend\n"
                                  "Sonntag, 11.April 04: ///07:00////Sonntag\n"));
    EXPECT_EQ(records, 4);
    // A period of empty days gives no record.
    EXPECT_EQ(fill(QStringLiteral("a[LIST_START_1][TAG]\n[LIST_END_1]b"), cOrvParser::Standard,
                   QDate(2004, 4, 5), QDate(2004, 4, 10), &records),
              QStringLiteral("ab"));
    // The text around the list block stays, and the counter is set to 0 rather than left at the
    // earlier 4.
    EXPECT_EQ(records, 0);
}

TEST_F(ReportHostTest, RemarkConditionDescribesTheRecordsOwnDay)
{
    // The condition is answered per record. The first sheet of 4 April has no remark, so only its
    // line lacks the R: prefix.
    EXPECT_EQ(fill(QStringLiteral("[LIST_START_1][IF_REMARK]R:[ENDIF_REMARK][TAG]\n[LIST_END_1]")),
              QStringLiteral("R:Freitag, 2.April 04\nSonntag, 4.April 04 (1/2)\nR:Sonntag, 4.April 04 (2/2)\n"
                             "R:Sonntag, 11.April 04\n"));
}

TEST_F(ReportHostTest, ReadingListGivesOneRecordPerUsedColumn)
{
    int records = 0;
    // Each used reading column is its own record, in sheet order rather than time order, so the
    // 03:00 of the second sheet of 4 April comes last. The remark repeats on each reading of its
    // sheet.
    const QString templ = QStringLiteral(
        "[LIST_START_2][DATE];[TIME];[BZ];[BE_KHE];[BE_KHE_NUM];[BOLUS];[BOLUS_NUM];[BASAL_NUM];[REMARK];"
        "[B43]\n[LIST_END_2]");
    // The plain fields keep the entry as typed (8*, 2-3), while the _NUM fields give the number,
    // here 8 and 2,5.
    EXPECT_EQ(fill(templ, cOrvParser::Standard, QDate(2004, 4, 1), QDate(2004, 4, 14), &records),
              QStringLiteral("02.04.2004;07:00;70;4;4;6;6;10:3;Erster||Tag;\n"
                             "02.04.2004;12:00;95;5,5;5,5;8*;8;;Erster||Tag;\n"
                             "02.04.2004;18:00;160;;;2-3;2,5;;Erster||Tag;\n"
                             "04.04.2004;09:00;110;;;;;;;\n"
                             "04.04.2004;14:00;130;;;;;;;\n"
                             "04.04.2004;03:00;260;;;;;;Abend;\n"));
    EXPECT_EQ(records, 6);
}

TEST_F(ReportHostTest, DecimalCharChangesOnlyTheReadingListsNumbers)
{
    // The statistic 137,5 keeps its comma in every case. Only "." switches the list's numbers; the
    // empty, comma and x settings all give the comma.
    const QString templ = QStringLiteral("[STAT_MITTELWERT][LIST_START_2]|[BE_KHE]/[BOLUS_NUM][LIST_END_2]");
    const struct {
        const char *decimalChar;
        const char *expected;
    } cases[] = {
        {"", "137,5|4/6|5,5/8|/2,5|/|/|/"},
        {".", "137,5|4/6|5.5/8|/2.5|/|/|/"},
        {",", "137,5|4/6|5,5/8|/2,5|/|/|/"},
        {"x", "137,5|4/6|5,5/8|/2,5|/|/|/"},
    };
    for (const auto &c : cases) {
        // Settings() is changed in place and not reset in the loop, so each case overrides the one
        // before.
        Settings().decimalChar = QLatin1String(c.decimalChar);
        EXPECT_EQ(fill(templ), QLatin1String(c.expected)) << c.decimalChar;
    }
}

TEST_F(ReportHostTest, StatisticsOfThePeriodAndOfAnEmptyOne)
{
    const QString templ =
        QStringLiteral("[STAT_ANZAHL_WERTE]|[STAT_NIEDRIGSTER]|[STAT_HOECHSTER]|[STAT_MITTELWERT]|"
                       "[STAT_DS_BE]|[STAT_DS_BOLUS]|[STAT_DS_BOLUS_TOTAL]|[STAT_AVG_BASAL2]|"
                       "[DATUM_VON]-[END_DATE]|[CREATED_ON]|[NAME]|[EINHEIT]|[GW1] [GW6]|[MAX]|"
                       "[TARGET_MAX+1]|[RECORDCOUNT]|[UNBEKANNT]|[control_time_7]|[control_time_9]");
    // The mean 137,5 is (70+95+160+110+130+260)/6 = 825/6, the lowest is 70 and the highest 260.
    // An unknown placeholder and control_time_9 give empty text.
    EXPECT_EQ(fill(templ),
              QStringLiteral("6|70|260|137,5|0,68|0,61|1,18|0|01.04.2004-14.04.2004|07.04.2004|Erika|mg/dl|"
                             "50 300|200|151|0||00:00-23:59|"));
    // For a period without readings the counts and extremes read 0 and the averages ./., while the
    // dates, the name and the limits still fill.
    EXPECT_EQ(
        fill(templ, cOrvParser::Standard, QDate(2004, 3, 1), QDate(2004, 3, 10)),
        QStringLiteral("0|0|0|0|./.|./.|./.|./.|01.03.2004-10.03.2004|07.04.2004|Erika|mg/dl|50 300|200|151|"
                       "0||00:00-23:59|"));
}

TEST_F(ReportHostTest, ConsensusFiguresUnderBothNames)
{
    // 70 95 160 110 130 in range, 260 very high: 5/6 and 1/6; mean 137,5 gives GMI 6,6; SD 67,36.
    const QString templ = QStringLiteral(
        "[STAT_TIR_VERY_LOW]|[STAT_ZB_NIEDRIG]|[STAT_TIR_IN_RANGE]|[STAT_ZB_HOCH]|[STAT_TIR_VERY_HIGH]|"
        "[STAT_GMI]|[STAT_VARIATIONSKOEFFIZIENT]|[STAT_READINGS_PER_DAY]");
    // Six readings over the 14 days from 1 to 14 April are about 0,43 per day, shown as 0,4. The
    // 49 is 67,36/137,5, about 0,49, given as a percent.
    EXPECT_EQ(fill(templ), QStringLiteral("0|0|83,3|0|16,7|6,6|49|0,4"));
    // With no readings every figure reads ./. rather than 0.
    EXPECT_EQ(fill(templ, cOrvParser::Standard, QDate(2004, 3, 1), QDate(2004, 3, 10)),
              QStringLiteral("./.|./.|./.|./.|./.|./.|./.|./."));
}

TEST_F(ReportHostTest, PumpListWalksTheListedProfiles)
{
    const QString templ =
        QStringLiteral("[LIST_START_3][PROFILE_NAME]@[PUMP_NAME]:[graphic_basalprofile_100_050];"
                       "[LIST_END_3]");
    pump(false);
    // Without a pump, list 3 yields nothing at all.
    EXPECT_EQ(fill(templ), QString());
    pump(true);
    QStringList bilder;
    // Each listed profile turns the lowercase picture text into an uppercase one that carries the
    // profile number. The same texts are collected in bilder, in list order, for embedding later.
    EXPECT_EQ(fill(templ, cOrvParser::Standard, QDate(2004, 4, 1), QDate(2004, 4, 14), nullptr, &bilder),
              QStringLiteral(
                  "Aktiv@P1:[GRAPHIC_BASALPROFILE5_100_050];Standard@P1:[GRAPHIC_BASALPROFILE3_100_050];"));
    EXPECT_EQ(bilder, QStringList({QStringLiteral("[GRAPHIC_BASALPROFILE5_100_050]"),
                                   QStringLiteral("[GRAPHIC_BASALPROFILE3_100_050]")}));
    // Outside the pump list the basal cell's profile marker names the profile.
    EXPECT_EQ(fill(QStringLiteral("[LIST_START_1][graphic_basalprofile_100_050]|[LIST_END_1]"),
                   cOrvParser::Standard, QDate(2004, 4, 2), QDate(2004, 4, 2)),
              QStringLiteral("[GRAPHIC_BASALPROFILE3_100_050]|"));
}

TEST_F(ReportHostTest, PageBreakAfterSundayOnlyInRtf)
{
    // 1 to 5 April 2004 runs from Thursday to Monday. Its sheets are Friday the 2nd and two on
    // Sunday the 4th, so there are three records, and both Sunday records get the RTF \page.
    Settings().pageBreakSunday = true;
    const QString templ = QStringLiteral("[LIST_START_1]<[PAGE_BREAK_AFTER_SUNDAY]>[LIST_END_1]");
    EXPECT_EQ(fill(templ, cOrvParser::RTF, QDate(2004, 4, 1), QDate(2004, 4, 5)),
              QStringLiteral("<><\\page ><\\page >"));
    // HTML output ignores the setting.
    EXPECT_EQ(fill(templ, cOrvParser::HTML, QDate(2004, 4, 1), QDate(2004, 4, 5)), QStringLiteral("<><><>"));
    Settings().pageBreakSunday = false;
    // With the setting off, RTF gets no break either.
    EXPECT_EQ(fill(templ, cOrvParser::RTF, QDate(2004, 4, 1), QDate(2004, 4, 5)), QStringLiteral("<><><>"));
}

TEST_F(ReportHostTest, ConditionsAndGridNamesInsideLists)
{
    pump(true);
    EXPECT_EQ(fill(QStringLiteral("[IF_PUMPER]P[ENDIF_PUMPER][IF_WINWORD_AVAILABLE]W[ENDIF_WINWORD_AVAILABLE]"
                                  "[IF_OTHER]O[ENDIF_OTHER]")),
              QStringLiteral("PWO")); // an unanswered condition keeps the previous answer
    // Inside list 1 names with a grid prefix never reach the general table.
    EXPECT_EQ(
        fill(QStringLiteral("[BOLUS_MED_1]|[LIST_START_1][BOLUS_MED_1]|[SUM_BOLUS]|[SUM_CARB]|[SUM_BASIS]"
                            "[LIST_END_1]"),
             cOrvParser::Standard, QDate(2004, 4, 2), QDate(2004, 4, 2)),
        QStringLiteral("||8|9,5|10"));
}

TEST(ReportBildTest, PictureTextsDecodeByPosition)
{
    // Decodes picture texts without a fixture. The cases fix that case is ignored, that the border
    // part is optional, and which numbers are accepted.
    const struct {
        const char *text;
        bool ok, basal;
        int chart, slot, w, h, frame, profile;
    } cases[] = {
        {"[graphic_type3_sel7_400_300_border1]", true, false, 3, 7, 400, 300, 1, 0},
        {"[GRAPHIC_TYPE0_SEL9_005_999_border0]", true, false, 0, 7, 16, 999, 0, 0},
        {"[graphic_type1_sel2_640_480]", true, false, 1, 2, 640, 480, 0, 0},
        {"[GRAPHIC_BASALPROFILE12_300_150]", true, true, 0, 7, 300, 150, 0, 12},
        {"[graphic_typeX_sel7_400_300]", false},
        {"[graphic_type3_sel7_4a0_300]", false},
        {"[graphic_type3]", false},
        {"[GRAPHIC_BASALPROFILE_300_150]", false},
        {"[graphic_type5_sel7_400_300_border1]", true, false, 5, 7, 400, 300, 1, 0},
        {"[graphic_type6_sel0_600_300]", true, false, 6, 0, 600, 300, 0, 0},
        {"[graphic_type7_sel7_400_300]", false},
        {"[graphic_type9_sel7_400_300]", false},
    };
    // The second case comes back adjusted: width 005 becomes 16 and sel9 becomes slot 7, while the
    // height 999 is kept. Types 5 and 6 are accepted and 7 and 9 are refused. A letter in a
    // number, a missing size or a profile without a number fails the whole read.
    for (const auto &c : cases) {
        ReportBild b;
        ASSERT_EQ(ReportBildLesen(QLatin1String(c.text), b), c.ok) << c.text;
        // The fields of b are checked only after a successful read.
        if (!c.ok)
            continue;
        EXPECT_EQ(b.basal, c.basal) << c.text;
        EXPECT_EQ(b.chart, c.chart) << c.text;
        EXPECT_EQ(b.slot, c.slot) << c.text;
        EXPECT_EQ(b.width, c.w) << c.text;
        EXPECT_EQ(b.height, c.h) << c.text;
        EXPECT_EQ(b.frame, c.frame) << c.text;
        EXPECT_EQ(b.profile, c.profile) << c.text;
    }
}

TEST_F(ReportHostTest, PicturesAreEmbeddedAsPngAndBadTextsStay)
{
    pump(true);
    // The RTF holds one picture text in both spellings, a text that does not decode, and a basal
    // profile picture.
    QByteArray rtf("{\\rtf1 A [graphic_type0_sel7_120_090_border2] B [GRAPHIC_TYPE0_SEL7_120_090_BORDER2] "
                   "C [graphic_typeX] D [GRAPHIC_BASALPROFILE3_100_050]}");
    const ReportBilderErgebnis r = BilderEinbetten(rtf,
                                                   {QStringLiteral("[graphic_type0_sel7_120_090_border2]"),
                                                    QStringLiteral("[graphic_typeX]"),
                                                    QStringLiteral("[GRAPHIC_BASALPROFILE3_100_050]")},
                                                   kontext(QDate(2004, 4, 1), QDate(2004, 4, 14)));
    // The bad text fills fehler but does not stop the other pictures.
    EXPECT_FALSE(r.fehler.isEmpty());
    // The two valid listed texts give two pictures. The type0 picture still replaces both
    // spellings, so its header is found twice.
    ASSERT_EQ(r.bilder.size(), 2);
    EXPECT_TRUE(rtf.contains(" C [graphic_typeX] D "));
    EXPECT_FALSE(rtf.contains("[graphic_type0"));
    EXPECT_FALSE(rtf.contains("BASALPROFILE"));
    // picwgoal and pichgoal are the pixel size times 15: 120 and 90 give 1800 and 1350, and 100
    // and 50 give 1500 and 750.
    const QByteArray head = "{\\pict\\pngblip\\picw120\\pich90\\picwgoal1800\\pichgoal1350 ";
    const qsizetype first = rtf.indexOf(head);
    ASSERT_GE(first, 0);
    EXPECT_GT(rtf.indexOf(head, first + 1), first);
    EXPECT_TRUE(rtf.contains("{\\pict\\pngblip\\picw100\\pich50\\picwgoal1500\\pichgoal750 "));
    // The group's data is a PNG of the picture's size.
    const qsizetype start = first + head.size();
    // The hex run between the header and the next closing brace is turned back into bytes and read
    // as PNG.
    QByteArray png = QByteArray::fromHex(rtf.mid(start, rtf.indexOf('}', start) - start));
    QBuffer buf(&png);
    QImageReader reader(&buf, "png");
    const QImage img = reader.read();
    EXPECT_EQ(img.size(), QSize(120, 90));
}

} // namespace
