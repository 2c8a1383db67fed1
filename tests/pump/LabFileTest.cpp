/*
 * LabFile reads the diagnosis limits and the postprandial window from the lab file in a given
 * folder. These tests write the file's raw bytes into a temporary folder and check the defaults,
 * the parsing of each stored value and a single-key update. The limits form four categories of
 * three values each. A value that cannot be read as a number falls back to its default but still
 * counts as stored.
 */
#include "pump/LabFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class LabFileTest : public ::testing::Test
{
  protected:
    void write(const QByteArray &bytes)
    {
        QFile f(dir.path() + QStringLiteral("/GlykodoLab.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read() const
    {
        QFile f(dir.path() + QStringLiteral("/GlykodoLab.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(LabFileTest, MissingFileGivesTheDefaults)
{
    const LabFile lab(dir.path());
    const Diagnosegrenzen g = lab.diagnoseGrenzen();
    // Defaults per category and index. With no file, none of them counts as stored.
    const double expected[4][3] = {{3, 3, 2}, {6.5, 7.5, 9}, {60, 70, 80}, {60, 80, 100}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.value(DiagKategorie(k), i), expected[k][i]) << k << i;
            EXPECT_FALSE(g.stored[size_t(k)][size_t(i)]);
        }
    EXPECT_EQ(lab.ppFenster().from, 60);
    EXPECT_EQ(lab.ppFenster().until, 105);
}

TEST_F(LabFileTest, StoredLimitsReadAsNumbersOrDefaults)
{
    write("[Frequency]\r\nLimit1=4\r\nLimit2=abc\r\nLimit3=\r\n"
          "[a1c]\r\nlimit1=6,2\r\nLimit2=7.25\r\nLimit3=1e300\r\n"
          "[Standard Deviation]\r\nLimit1= 55 \r\nLimit2=inf\r\nLimit3=1e999\r\n"
          "[PP]\r\nLimit1=-5\r\nLimit2=8O\r\nLimit3=1.000,5\r\n");
    // Comma and dot decimals, surrounding spaces and 1e300 all read as numbers. "abc", "8O",
    // "inf", the overflowing 1e999 and "1.000,5" give the default. Every key counts as stored and
    // keeps its trimmed text, and section and key names match regardless of case.
    const Diagnosegrenzen g = LabFile(dir.path()).diagnoseGrenzen();
    struct Case {
        DiagKategorie k;
        int i;
        double value;
        const char *text;
    } cases[] = {
        {DiagKategorie::Frequenz, 0, 4, "4"},    {DiagKategorie::Frequenz, 1, 3, "abc"},
        {DiagKategorie::Frequenz, 2, 2, ""},     {DiagKategorie::HbA1c, 0, 6.2, "6,2"},
        {DiagKategorie::HbA1c, 1, 7.25, "7.25"}, {DiagKategorie::HbA1c, 2, 1e300, "1e300"},
        {DiagKategorie::Stabw, 0, 55, "55"},     {DiagKategorie::Stabw, 1, 70, "inf"},
        {DiagKategorie::Stabw, 2, 80, "1e999"},  {DiagKategorie::PP, 0, -5, "-5"},
        {DiagKategorie::PP, 1, 80, "8O"},        {DiagKategorie::PP, 2, 100, "1.000,5"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(g.value(c.k, c.i), c.value) << c.text;
        EXPECT_EQ(g.texts[size_t(c.k)][size_t(c.i)], QString::fromLatin1(c.text));
        EXPECT_TRUE(g.stored[size_t(c.k)][size_t(c.i)]);
    }
}

TEST_F(LabFileTest, PostprandialWindowInWholeMinutes)
{
    write("[Diagnosis]\r\nPP-SEA-From=45,5\r\nPP-SEA-Until=x\r\n");
    const PPFenster w = LabFile(dir.path()).ppFenster();
    EXPECT_EQ(w.from, 46); // halves to even: 45.5 -> 46
    // An unreadable Until gives the default 105.
    EXPECT_EQ(w.until, 105);
}

TEST_F(LabFileTest, WritesOneLimitAndKeepsTheRest)
{
    write("[LabDef]\r\nNumber=0\r\n[PP]\r\nLimit1=60\r\n");
    // Index 1 writes key Limit2; other sections and keys stay as they were.
    LabFile(dir.path()).setDiagnoseGrenze(DiagKategorie::PP, 1, QStringLiteral("85"));
    const QByteArray bytes = read();
    EXPECT_TRUE(bytes.contains("[LabDef]\r\nNumber=0\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("Limit1=60\r\n"));
    EXPECT_TRUE(bytes.contains("Limit2=85\r\n"));
    EXPECT_EQ(LabFile(dir.path()).diagnoseGrenzen().value(DiagKategorie::PP, 1), 85);
}

} // namespace
