// Renders the main window's pages into $GLYKODO_SHOTS (for people to look at): every page at the
// size the window opens with and at 1400 x 900, in German and English, and the day sheet in the
// other tab looks. Nothing is written unless GLYKODO_SHOTS names a folder.
#include "../../tools/gen/DiaryGenerator.h"
#include "app/frmMain.h"
#include "common/TestSeams.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "ui/MessageBox.h"
#include "ui/OrvTab.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
void savePages(frmMain &w, const QString &out, const QString &name)
{
    for (int page : {0, 1, 2, 3, 4, 5}) {
        w.tabStrip()->setCurrTab(page);
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QStringLiteral("%1/%2-page%3.png").arg(out, name).arg(page)));
    }
}
} // namespace

TEST(Screenshots, MainWindowPages)
{
    const QString out = qEnvironmentVariable("GLYKODO_SHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "set GLYKODO_SHOTS to a folder to write screenshots";
    QDir().mkpath(out);
    ScopedMessages messages;
    for (const char *language : {"DE", "EN"}) {
        QTemporaryDir home;
        Paths::SetProgramFolder(home.path());
        WriteSetting("", "Einstellungen", "Sprache", language);
        QDir().mkpath(home.path() + "/Data");
        DiaryGenerator::Options o;
        o.last = Clock::today();
        o.first = o.last.addDays(-120);
        DiaryGenerator::write(home.path() + "/Data", o);
        if (qEnvironmentVariableIsSet("GLYKODO_SHOTS_COLOURS"))
            WriteSetting("", "Einstellungen", "Farbe-Uebersicht", "1");
        frmMain w;
        ASSERT_TRUE(w.StartUp({}));
        w.show();
        QApplication::processEvents();
        savePages(w, out, QStringLiteral("main-%1-default").arg(language));
        w.resize(1400, 900);
        QApplication::processEvents();
        savePages(w, out, QStringLiteral("main-%1-1400x900").arg(language));
        if (language == QLatin1String("DE")) {
            w.tabStrip()->setCurrTab(1);
            for (int style = 1; style < 3; ++style) {
                w.tabStrip()->setTabStyle(style);
                QApplication::processEvents();
                w.grab().save(QStringLiteral("%1/main-DE-1400x900-style%2-page1.png").arg(out).arg(style));
            }
        }
    }
}
