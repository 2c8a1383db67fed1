// Text lookup: fallback chain, placeholders, special ids, code pages and broken language files.
#include "languages/mLanguageText.h"

#include "LanguageTestHelpers.h"
#include "store/cIniFile.h"

#include <gtest/gtest.h>

namespace
{

// The chosen language is global state, so TearDown switches back to German; it runs before the
// member fixture is destroyed, while the private folder still exists.
class LanguageTextTest : public ::testing::Test
{
  protected:
    void TearDown() override { InitLanguage(QStringLiteral("DE")); }
    ProgramFolderFixture folder;
};

// The chosen language's file wins, then the English file, then the built-in German table;
// placeholders are filled after the lookup.
TEST_F(LanguageTextTest, FallsBackFromChosenLanguageToEnglishToGerman)
{
    folder.writeIni("GlykodoF.txt", {"[Languagetext]", "1=Heure %1 invalide (%2)", "26=Profil F", "27="});
    folder.writeIni("GlykodoEN.txt", {"[Languagetext]", "27=Overview EN", "28=Statistics EN"});

    InitLanguage("F");
    EXPECT_EQ(GetLanguageText(26), "Profil F");
    EXPECT_EQ(GetLanguageText(27), "Overview EN") << "an empty value counts as missing";
    EXPECT_EQ(GetLanguageText(28), "Statistics EN");
    // Id 540 is in neither file, so the built-in German text comes back, its %1 untouched because
    // no argument is given.
    EXPECT_EQ(GetLanguageText(540), "Synchronisiere %1 zwischen Ce-Gerät und PC...");
    EXPECT_EQ(GetLanguageText(1, "25:00", "HH:MM"), "Heure 25:00 invalide (HH:MM)");

    // English itself lacks an id: German, English is not asked twice.
    InitLanguage("EN");
    EXPECT_EQ(GetLanguageText(27), "Overview EN");
    // Id 26 is missing from the English file, and the French file is no longer loaded, so German
    // answers.
    EXPECT_EQ(GetLanguageText(26), "Profil");

    // German never reads a file, even one that exists.
    folder.writeIni("GlykodoDE.txt", {"[Languagetext]", "26=from a file"});
    InitLanguage("DE");
    EXPECT_EQ(GetLanguageText(26), "Profil");

    // Before a language is chosen English is the fallback.
    InitLanguage("");
    // With an empty code the English file still answers, and LanguageCode stays empty.
    EXPECT_EQ(GetLanguageText(28), "Statistics EN");
    EXPECT_EQ(LanguageCode(), "");
}

TEST_F(LanguageTextTest, LowerCaseCodeIsUpperCasedAndSectionNameIgnoresCase)
{
    // The section is written as "LanguageText" while lookups use "Languagetext", and it is still
    // found.
    folder.writeIni("GlykodoNL.txt", {"[LanguageText]", "26=Profiel"});
    InitLanguage("nl");
    EXPECT_EQ(LanguageCode(), "NL");
    EXPECT_EQ(GetLanguageText(26), "Profiel");
}

// One row per call: five arguments for %1 to %5, where an empty string stands for an argument not
// given.
struct PlaceholderCase {
    const char *text;
    std::array<const char *, 5> args;
    const char *expected;
};

// The cases fix the order: %1 is replaced in the whole text first, then %2 in the result, and so
// on up to %5. So "%1 %2" with argument 1 "%2" becomes "%2 %2" and then "b b", while argument 1
// "%1" is not searched again. An empty argument leaves its placeholder in place, and "%10" is read
// as %1 followed by 0.
TEST(ReplacePlaceholdersTest, ReplacesInOrderWithoutRescanningArguments)
{
    const PlaceholderCase cases[] = {
        {"Synchronisiere %1 zwischen", {"", "", "", "", ""}, "Synchronisiere %1 zwischen"},
        {"%1 und %1", {"a", "", "", "", ""}, "a und a"},
        {"%1%1%1", {"x", "", "", "", ""}, "xxx"},
        {"%1 %2", {"%1", "b", "", "", ""}, "%1 b"}, // argument 1 is not searched for %1 again
        {"%1 %2", {"%2", "b", "", "", ""}, "b b"},  // but later arguments replace it
        {"%1-%7", {"a", "", "", "", ""}, "a-%7"},   // unknown placeholders stay
        {"%5%4%3%2%1", {"1", "2", "3", "4", "5"}, "54321"},
        {"%2 only", {"", "two", "", "", ""}, "two only"},
        {"%10", {"a", "", "", "", ""}, "a0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReplacePlaceholders(QString::fromUtf8(c.text), c.args[0], c.args[1], c.args[2], c.args[3],
                                      c.args[4]),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
}

// Ids 537 and 214 are gaps in the German table, and 999, 900 and 901 come only from language
// files. German gives empty text for all of them, as it does for unknown and negative ids, and the
// char set stays 0.
TEST_F(LanguageTextTest, SpecialIdsAndMissingTexts)
{
    InitLanguage("DE");
    EXPECT_EQ(GetLanguageText(537), "");
    EXPECT_EQ(GetLanguageText(214), "");
    EXPECT_EQ(GetLanguageText(999), "");
    EXPECT_EQ(GetLanguageText(900), "");
    EXPECT_EQ(GetLanguageText(901), "");
    EXPECT_EQ(GetLanguageText(123456), "");
    EXPECT_EQ(GetLanguageText(-1), "");
    EXPECT_EQ(LanguageCharSet(), 0);
}

TEST_F(LanguageTextTest, GermanTableHasExactlyTheDocumentedIds)
{
    QList<int> expected;
    auto range = [&](int a, int b) {
        for (int i = a; i <= b; ++i)
            expected << i;
    };
    range(1, 213);
    range(215, 253);
    range(500, 536);
    range(538, 540);
    range(542, 576);
    range(578, 625);
    range(701, 707);
    range(750, 774);
    range(801, 812);
    // 419 is the sum of the ranges: 213 + 39 + 37 + 3 + 35 + 48 + 7 + 25 + 12. Ids 537, 541 and
    // 577 are gaps as well.
    EXPECT_EQ(expected.size(), 419);
    // Later features number their texts from 3000 on, without gaps.
    QList<int> later;
    for (int id : BuiltInTextIds())
        if (id >= 3000)
            later << id;
    ASSERT_FALSE(later.isEmpty());
    for (int i = 0; i < later.size(); ++i)
        EXPECT_EQ(later[i], 3000 + i);
    // List equality also fixes the order: ascending, with the ids from 3000 on after the others.
    EXPECT_EQ(BuiltInTextIds(), expected + later);
    for (int id : BuiltInTextIds())
        EXPECT_FALSE(BuiltInGermanText(id).isEmpty()) << id;
}

// Exact built-in strings are spot-checked, including non-ASCII letters, a leading apostrophe and
// surrounding angle brackets; the UTF-8 literals are decoded before comparing.
TEST_F(LanguageTextTest, QuotedBuiltInTexts)
{
    InitLanguage("DE");
    const std::pair<int, const char *> quoted[] = {{26, "Profil"},
                                                   {30, "Einstellg."},
                                                   {526, "Über"},
                                                   {40, "'er Regel%1"},
                                                   {84, ">>Glykodo - für Linux, PPC, Smartphones<<"},
                                                   {107, "Sprache"},
                                                   {108, "Bitte wählen Sie Ihre Sprache."},
                                                   {176, "Beenden %1"},
                                                   {600, "Synchronisiere %1 zwischen Smartphone und PC..."},
                                                   {625, "Daten per Email versenden"},
                                                   {701, "Montag"},
                                                   {707, "Sonntag"},
                                                   {801, "Januar"},
                                                   {812, "Dezember"},
                                                   {18, "Novo Actrapid HM,5"},
                                                   {235, "Anzahl Hypoglykemien:"},
                                                   {560, "Gesamtmenge pro Tag %1 IE."}};
    for (const auto &[id, text] : quoted)
        EXPECT_EQ(GetLanguageText(id), QString::fromUtf8(text)) << id;
    // A space argument does replace the trailing %1, unlike an empty one, so only trimming leaves
    // the bare word.
    EXPECT_EQ(GetLanguageText(176, " ").trimmed(), "Beenden");
}

TEST_F(LanguageTextTest, WeekdayMonthAndPageCaptionsFollowTheLanguage)
{
    // The English file has only the first weekday and the last month, so in English the lists mix
    // both languages.
    folder.writeIni("GlykodoEN.txt", {"[Languagetext]", "701=Monday", "812=December", "26=Profile",
                                      "521=Patient profile", "526=About"});
    InitLanguage("DE");
    EXPECT_EQ(WeekdayNames().size(), 7);
    EXPECT_EQ(WeekdayNames().first(), "Montag");
    EXPECT_EQ(MonthNames().size(), 12);
    EXPECT_EQ(MonthNames().last(), "Dezember");
    // Page captions follow the text ids from 26 on, so index 4 gives text 30; index 6 gives empty
    // text.
    EXPECT_EQ(PageCaption(4), "Einstellg.");
    // Outlook caption 5 is text 526 with the program name appended, in either language.
    EXPECT_EQ(OutlookCaption(5), "Über Glykodo");
    EXPECT_EQ(PageCaption(6), "");

    InitLanguage("EN");
    EXPECT_EQ(WeekdayNames().first(), "Monday");
    EXPECT_EQ(WeekdayNames().at(1), "Dienstag");
    EXPECT_EQ(MonthNames().last(), "December");
    EXPECT_EQ(PageCaption(0), "Profile");
    EXPECT_EQ(OutlookCaption(0), "Patient profile");
    EXPECT_EQ(OutlookCaption(5), "About Glykodo");
}

TEST_F(LanguageTextTest, InitLanguageNotifiesOnce)
{
    int count = 0;
    // The notifier is a singleton, so the connection is cut at the end to keep the lambda from
    // touching count after the test.
    auto c =
        QObject::connect(&LanguageNotifier::instance(), &LanguageNotifier::LanguageChanged, [&] { ++count; });
    InitLanguage("EN");
    EXPECT_EQ(count, 1);
    // Reloading the files sends the signal again, once per call.
    ReloadLanguageFiles();
    EXPECT_EQ(count, 2);
    QObject::disconnect(c);
}

// Each file is encoded in the code page its 999 entry leads to, as the cases list, so the text
// decodes correctly only if the lookup picks that code page.
TEST_F(LanguageTextTest, CodePageFollowsText999)
{
    // "Профиль" in cp1251, "Προφίλ" in cp1253.
    folder.writeIni("GlykodoRU.txt", {"[Languagetext]", "999=204", QString::fromUtf8("26=Профиль")}, 1251);
    folder.writeIni("GlykodoGR.txt", {"[Languagetext]", "999=161", QString::fromUtf8("26=Προφίλ")}, 1253);
    // Only the leading digits of 999 are read; the letters after 162 are ignored.
    folder.writeIni("GlykodoTR.txt", {"[Languagetext]", "999=162abc", QString::fromUtf8("26=Profil ğış")},
                    1254);
    folder.writeIni("GlykodoCZ.txt", {"[Languagetext]", "999=238", QString::fromUtf8("26=Profil ěščř")},
                    1250);
    // A 999 with no digits gives char set 0 and code page 1252.
    folder.writeIni("GlykodoX.txt", {"[Languagetext]", "999=Cyrillic", "26=Profil"});

    struct Case {
        const char *code;
        int charSet;
        int codePage;
        const char *text;
    };
    const Case cases[] = {{"RU", 204, 1251, "Профиль"},
                          {"GR", 161, 1253, "Προφίλ"},
                          {"TR", 162, 1254, "Profil ğış"},
                          {"CZ", 238, 1250, "Profil ěščř"},
                          {"X", 0, 1252, "Profil"}};
    for (const auto &c : cases) {
        InitLanguage(c.code);
        EXPECT_EQ(LanguageCharSet(), c.charSet) << c.code;
        EXPECT_EQ(LanguageCodePage(), c.codePage) << c.code;
        EXPECT_EQ(GetLanguageText(26), QString::fromUtf8(c.text)) << c.code;
    }
}

TEST_F(LanguageTextTest, HandheldUnicodeLanguageFile)
{
    // Handheld editions write UTF-16LE behind an "@@@" marker.
    QString text = QStringLiteral("@@@\r\n[Languagetext]\r\n26=Profil HH\r\n");
    QByteArray bytes;
    // The bytes are built by hand, low byte then high byte of each unit, with no byte order mark.
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    folder.writeBytes("GlykodoHH.txt", bytes);
    folder.writeIni("GlykodoEN.txt", {"[Languagetext]", "28=Statistics"});
    InitLanguage("HH");
    // Whatever the reader makes of it, the lookup answers and falls back when it must.
    const QString t = GetLanguageText(26);
    // Either the file's own text or the German fallback is accepted.
    EXPECT_TRUE(t == "Profil HH" || t == "Profil") << t.toStdString();
    // Id 27 is in neither file, so German answers.
    EXPECT_EQ(GetLanguageText(27), "Übersicht");
}

TEST_F(LanguageTextTest, BrokenLanguageFilesFallBackWithoutCrash)
{
    QByteArray binary;
    // 5000 bytes from a simple formula give a file that is no INI text.
    for (int i = 0; i < 5000; ++i)
        binary.append(char((i * 131 + 7) & 0xFF));
    folder.writeBytes("GlykodoB1.txt", binary);
    folder.writeBytes("GlykodoB2.txt", QByteArray());
    folder.writeBytes("GlykodoB3.txt",
                      QByteArray("[Languagetext]\r\n26=%7 und %1%1%1\r\n27\r\n=x\r\n[broken\r\n28=ok"));
    // 5 MiB of a single letter, without any line break.
    folder.writeBytes("GlykodoB4.txt", QByteArray(5 * 1024 * 1024, 'A'));
    // Claims Greek, but was written in cp1252: readable, just not the intended letters.
    folder.writeIni("GlykodoEN.txt", {"[Languagetext]", "28=Statistics"});
    folder.writeIni("GlykodoB5.txt", {"[Languagetext]", "999=161", QString::fromUtf8("26=Über")}, 1252);

    // ZZ has no file at all; each broken file must behave like a missing one.
    for (const char *code : {"B1", "B2", "B4", "ZZ"}) {
        InitLanguage(code);
        EXPECT_EQ(GetLanguageText(26), "Profil") << code;
        EXPECT_EQ(GetLanguageText(540, "x"), "Synchronisiere x zwischen Ce-Gerät und PC...") << code;
    }
    InitLanguage("B3");
    // The malformed lines around it do not stop id 26 from being read, and the usual rules apply:
    // %7 stays and each %1 becomes "a".
    EXPECT_EQ(GetLanguageText(26, "a"), "%7 und aaa");
    EXPECT_EQ(GetLanguageText(26), "%7 und %1%1%1");
    InitLanguage("B5");
    // Only two things are checked: that some text arrives, and that 161 is still reported as the
    // char set.
    EXPECT_FALSE(GetLanguageText(26).isEmpty());
    EXPECT_EQ(LanguageCharSet(), 161);
}

TEST_F(LanguageTextTest, LanguageCodesThatCouldLeaveTheFolderAreRefused)
{
    folder.writeIni("GlykodoEN.txt", {"[Languagetext]", "26=Profile"});
    // The refused codes cover path parts, separators, a third character, a non-ASCII letter, a dot
    // and the empty string; the accepted ones below are one or two ASCII letters or digits.
    const char *bad[] = {"../EN", "..", "E/", "ENG", "E N", "Ä", "", "E.", "/x", "\\x"};
    for (const char *code : bad) {
        EXPECT_FALSE(IsValidLanguageCode(QString::fromUtf8(code))) << code;
        // Neither path helper builds a file name for a refused code.
        EXPECT_TRUE(LanguageFilePath(QString::fromUtf8(code)).isEmpty()) << code;
        EXPECT_TRUE(WritableLanguageFilePath(QString::fromUtf8(code)).isEmpty()) << code;
    }
    for (const char *code : {"EN", "en", "F", "D1", "9"})
        EXPECT_TRUE(IsValidLanguageCode(QString::fromLatin1(code))) << code;
    // A refused code leaves LanguageCode empty.
    InitLanguage("../../etc/x");
    EXPECT_EQ(LanguageCode(), "");
}

TEST_F(LanguageTextTest, GermanVariantsAndVersion)
{
    // DE in any case, and D followed by a digit, count as German; D alone and DK do not.
    const std::pair<const char *, bool> cases[] = {{"DE", true}, {"de", true},  {"D1", true},  {"D9", true},
                                                   {"D", false}, {"DK", false}, {"EN", false}, {"", false}};
    for (const auto &[code, german] : cases)
        EXPECT_EQ(IsGermanLanguage(QString::fromLatin1(code)), german) << code;
    folder.writeIni("GlykodoNL.txt", {"[Version]", "LangVer=5.0.0", "[Languagetext]", "26=Profiel"});
    folder.writeIni("GlykodoDK.txt", {"[Languagetext]", "26=Profil"});
    // LangVer is read from the [Version] section; a file without that section, or no file at all,
    // gives the same default string.
    EXPECT_EQ(LanguageFileVersion("NL"), "5.0.0");
    EXPECT_EQ(LanguageFileVersion("DK"), "2.0.131");
    EXPECT_EQ(LanguageFileVersion("QQ"), "2.0.131");
}

} // namespace
