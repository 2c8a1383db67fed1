// The OneTouch export: record types, date order, the insulin choice and its stored mapping.
#include "ImportFixture.h"
#include "imports/InsulinMapping.h"

namespace
{
// One record line: field 2 date, 3 time, 4 value, 7 type, 14 insulin name.
QByteArray otusLine(const char *date, const char *time, const char *value, const char *type,
                    const char *name = "")
{
    // Starts from fourteen empty fields and sets the record number and the given cells by
    // zero-based index. The line is every field in double quotes, joined by commas and ended with
    // CRLF.
    QStringList f;
    for (int i = 1; i <= 14; ++i)
        f << QString();
    f[0] = QStringLiteral("1");
    f[1] = QString::fromUtf8(date);
    f[2] = QString::fromUtf8(time);
    f[3] = QString::fromUtf8(value);
    f[6] = QString::fromUtf8(type);
    f[13] = QString::fromUtf8(name);
    return ("\"" + f.join(QStringLiteral("\",\"")) + "\"\r\n").toUtf8();
}
// Seven header lines. The fourth carries the date order, and the others are placeholders.
QByteArray otusHead(const char *order)
{
    return QByteArray("\"ONETOUCH Ultra export\"\r\n\"x\"\r\n\"y\"\r\n\"") + order +
           "\"\r\n\"a\"\r\n\"b\"\r\n\"c\"\r\n";
}
} // namespace

class ImportOtusTest : public ImportFixture
{
};

TEST_F(ImportOtusTest, RecordTypesBecomeTheseCells)
{
    // Eleven records of 5 April 2004. The two type-30 records are the only ones naming an insulin,
    // so Actrapid and Lantus are offered, in that order.
    QByteArray bytes = otusHead("D.M.Y");
    for (const auto &l :
         {otusLine("05.04.2004", "08:03", "120", "10"),
          otusLine("05.04.2004", "08:00", "6", "30", "Actrapid"), otusLine("05.04.2004", "08:00", "4", "50"),
          otusLine("05.04.2004", "08:00", "130", "90"), otusLine("05.04.2004", "08:00", "85", "91"),
          otusLine("05.04.2004", "08:00", "", "112"), otusLine("05.04.2004", "08:00", "note", "170"),
          otusLine("05.04.2004", "08:00", "999", "20"), otusLine("05.04.2004", "12:00", "10", "30", "Lantus"),
          otusLine("05.04.2004", "12:00", "3", "41"), otusLine("05.04.2004", "22:00", "8", "40")})
        bytes += l;
    // Bolus gets index 0 (Actrapid) and basal index 1 (Lantus). So the 6 units of Actrapid at
    // 08:00 go to 5-Bolus and the 10 units of Lantus at 12:00 go to 5-Basis.
    const InsulinChoice choice{{0}, {1}};
    const ImportOutcome o = importText(file(QStringLiteral("otus.txt"), bytes), &choice);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.records, 11);
    EXPECT_EQ(asked, 11);
    ASSERT_EQ(offeredTypes.size(), 2);
    EXPECT_EQ(offeredTypes[0].name, QStringLiteral("Actrapid"));
    EXPECT_EQ(offeredTypes[1].name, QStringLiteral("Lantus"));
    const QDate d(2004, 4, 5);
    EXPECT_EQ(monthValue(d, QStringLiteral("5")), row({"", "120"}));
    // Cells follow the time of day: 08:00 fills cell 1, 12:00 cell 3 and 22:00 cell 5. That is why
    // type 41 at 12:00 puts 3 in the bolus row and type 40 at 22:00 puts 8 in the basal row.
    EXPECT_EQ(monthValue(d, QStringLiteral("5-Bolus")), row({"", "6", "", "3"}));
    EXPECT_EQ(monthValue(d, QStringLiteral("5-Basis")), row({"", "", "", "10", "", "8"}));
    EXPECT_EQ(monthValue(d, QStringLiteral("5-BE")), row({"", "4"}));
    // Types 90 and 91 at the same time are joined into one cell as 130/85.
    EXPECT_EQ(monthValue(d, QStringLiteral("5-Blutdruck")), row({"", "130/85"}));
    // Type 112 with an empty value is stored as +.
    EXPECT_EQ(monthValue(d, QStringLiteral("5-Aceton")), row({"", "+"}));
    EXPECT_EQ(monthValue(d, QStringLiteral("5-Bem")), QStringLiteral("note"));
    // The glucose value read at 08:03 shares the 08:00 time cell.
    EXPECT_EQ(SplitRow(monthValue(d, QStringLiteral("5-Zeiten")))[1],
              QStringLiteral("08:00")); // rounded to 5 minutes
    // The choice is stored as the type names followed by BolSel- and BasSel- entries carrying the
    // chosen indexes, each part ending in |.
    EXPECT_EQ(ReadInsulinMapping(Paths::DataDirectory()),
              QStringLiteral("Actrapid|Lantus|BolSel-0|BasSel-1|"));
}

TEST_F(ImportOtusTest, DateOrderComesFromTheFourthLine)
{
    // The same line, 04.05.2004, gives 5 April when read as M.D.Y and 4 May when read as D.M.Y.
    for (const auto &[order, date] : {std::pair{"M.D.Y", QDate(2004, 4, 5)}, {"D.M.Y", QDate(2004, 5, 4)}}) {
        SCOPED_TRACE(order);
        // Empties the data directory so that each pass starts without month files.
        QDir(Paths::DataDirectory()).removeRecursively();
        const ImportOutcome o = importText(
            file(QStringLiteral("otus.txt"), otusHead(order) + otusLine("04.05.2004", "07:00", "99", "10")));
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(monthValue(date, QString::number(date.day())), row({"", "99"}));
        EXPECT_TRUE(offeredTypes.isEmpty()); // no insulin types: no question
    }
}

TEST_F(ImportOtusTest, ShortFilesAndCancelledChoicesWriteNothing)
{
    // A file with the header only has no record, so the import ends as canceled with zero records.
    const ImportOutcome seven = importText(file(QStringLiteral("otus.txt"), otusHead("D.M.Y")));
    EXPECT_FALSE(seven.ok);
    EXPECT_EQ(seven.message, QStringLiteral("Import was canceled."));
    EXPECT_EQ(seven.records, 0);

    // One insulin record and no choice given: chooseInsulin answers false, the import is canceled
    // and the April month file is never created.
    const ImportOutcome cancel = importText(file(
        QStringLiteral("otus.txt"), otusHead("D.M.Y") + otusLine("05.04.2004", "07:00", "4", "30", "X")));
    EXPECT_TRUE(cancel.canceled);
    EXPECT_EQ(cancel.message, QStringLiteral("Import was canceled."));
    EXPECT_FALSE(QFile::exists(monthPath(2004, 4)));
}

TEST(InsulinChoiceTest, ChecksAsTheDialogDoes)
{
    const QVector<InsulinType> two = {{QStringLiteral("1"), QStringLiteral("Actrapid")},
                                      {QStringLiteral("2"), QStringLiteral("Lantus")}};
    const QVector<InsulinType> one = {{QStringLiteral("1"), QStringLiteral("Actrapid")}};
    struct Case {
        const QVector<InsulinType> *types;
        InsulinChoice choice;
        QString message;
    };
    // With two types both lists need an entry. With one type either list alone is enough, but an
    // empty choice is not. The same index in both lists is refused, and the message names the
    // basal insulin.
    const QVector<Case> cases = {
        {&two, {{0}, {1}}, QString()},
        {&two, {{}, {1}}, QStringLiteral("Please select at least one bolus insulin!")},
        {&two, {{0}, {}}, QStringLiteral("Please select at least one basal insulin!")},
        {&two,
         {{0, 1}, {1}},
         QStringLiteral("The selected basal insulin 'Lantus' is already selected as one of your bolus "
                        "insulin types. You "
                        "can't select the same insulin for both bolus and basal!")},
        {&one, {{0}, {}}, QString()},
        {&one, {{}, {0}}, QString()},
        {&one, {{}, {}}, QStringLiteral("Please select at least one bolus insulin!")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckInsulinChoice(*c.types, c.choice), c.message);
    // Keys come in the order of the given indexes, each followed by | and with a leading |, so
    // indexes 1,0 give |2|1|.
    EXPECT_EQ(InsulinKeyList(two, {1, 0}), QStringLiteral("|2|1|"));

    InsulinChoice back;
    const QString stored = InsulinMappingText(two, {{0}, {1}});
    EXPECT_EQ(stored, QStringLiteral("Actrapid|Lantus|BolSel-0|BasSel-1|"));
    ASSERT_TRUE(StoredInsulinChoice(stored, two, back));
    EXPECT_EQ(back.bolus, QVector<int>{0});
    EXPECT_EQ(back.basal, QVector<int>{1});
    const QVector<InsulinType> reordered = {two[1], two[0]};
    // A stored mapping applies only when the type names come in the same order and both the bolus
    // and basal parts are present. An empty text never matches.
    EXPECT_FALSE(StoredInsulinChoice(stored, reordered, back));
    EXPECT_FALSE(StoredInsulinChoice(QStringLiteral("Actrapid|Lantus|BolSel-0|"), two, back));
    EXPECT_FALSE(StoredInsulinChoice(QString(), two, back));
}
