// The shipped English file and Translation.dat against the built-in German table.
#include "LanguageTestHelpers.h"
#include "languages/TranslationModel.h"
#include "languages/mLanguageText.h"
#include "store/cIniFile.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{
// The shipped files are read straight from the source tree through the build's GLYKODO_SOURCE_DIR
// define; the trailing slash lets file names be appended directly.
const QString kShare = QStringLiteral(GLYKODO_SOURCE_DIR "/share/");

TEST(ShippedEnglishFile, TranslatesEveryIdWithTheSamePlaceholders)
{
    cIniFile en;
    ASSERT_TRUE(OpenLanguageFile(kShare + "GlykodoEN.txt", en));
    // Only %1 to %5 are compared, since ReplacePlaceholders takes no more than five arguments.
    const QRegularExpression ph(QStringLiteral("%[1-5]"));
    for (int id : BuiltInTextIds()) {
        const QString german = BuiltInGermanText(id);
        const QString english = en.Load("Languagetext", QString::number(id));
        ASSERT_FALSE(english.isEmpty()) << "id " << id;
        for (int n = 1; n <= 5; ++n) {
            const QString p = QStringLiteral("%") + QString::number(n);
            // Each placeholder must occur as often as in German, so an English text for "Beenden
            // %1" with no %1, or with two of them, fails.
            EXPECT_EQ(english.count(p), german.count(p)) << "id " << id << " placeholder " << n;
        }
    }
    // Text 999 selects the character set and 900 holds the language's own name; the lookup tests
    // show a 999 of 0 decoding in code page 1252.
    EXPECT_EQ(en.Load("Languagetext", "999"), "0");
    EXPECT_EQ(en.Load("Languagetext", "900"), "English");
    EXPECT_FALSE(en.Load("Version", "LangVer").isEmpty());
}

TEST(ShippedEnglishFile, IsWindowsTextWithCrLf)
{
    ProgramFolderFixture folder;
    QFile f(kShare + "GlykodoEN.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The two counts match only when every LF is preceded by CR.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // Decoding and re-encoding in cp1252 must give back exactly the same bytes.
    EXPECT_EQ(CodePage::encode(CodePage::decode(bytes, 1252), 1252), bytes);
}

TEST(ShippedTranslationData, TypesAreEntriesOfTheTypeList)
{
    cIniFile data(kShare + "Translation.dat");
    const QStringList keys = data.Keys("Type");
    EXPECT_GT(keys.size(), 300);
    for (const QString &k : keys) {
        // Every key of the [Type] section is a built-in id or one of the two special ids 900 and
        // 901.
        EXPECT_TRUE(BuiltInTextIds().contains(k.toInt()) || k == "900" || k == "901") << k.toStdString();
        EXPECT_TRUE(TranslationModel::Types().contains(data.Load("Type", k))) << k.toStdString();
    }
}
} // namespace

// The editor offers the texts of the later features (ids from 3000) with their English.
TEST(ShippedEnglishFile, EditorListsTheTextsFromThreeThousand)
{
    ProgramFolderFixture folder;
    ASSERT_TRUE(QFile::copy(kShare + "GlykodoEN.txt", folder.path("GlykodoEN.txt")));
    TranslationModel model;
    // Only the copied English file lies in the private folder; no file exists for the code TT.
    ASSERT_TRUE(model.load(QStringLiteral("TT")));
    int later = 0;
    for (int i = 0; i < model.count(); ++i) {
        const TranslationEntry &e = model.entry(i);
        if (e.id < 3000)
            continue;
        ++later;
        EXPECT_EQ(e.german, BuiltInGermanText(e.id));
        EXPECT_FALSE(e.english.isEmpty()) << e.id;
    }
    int builtIn = 0;
    for (int id : BuiltInTextIds())
        builtIn += id >= 3000 ? 1 : 0;
    EXPECT_GT(builtIn, 0);
    // Equal counts mean the editor lists as many entries from 3000 on as the built-in table holds.
    EXPECT_EQ(later, builtIn);
}
