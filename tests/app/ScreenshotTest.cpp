// Renders the main window's pages in every tab look into $GLYKODO_SHOTS (for people to look at).
#include "../../tools/gen/DiaryGenerator.h"
#include "app/frmMain.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "ui/MessageBox.h"
#include "ui/OrvTab.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Screenshots, MainWindowPages)
{
    const QString out = qEnvironmentVariable("GLYKODO_SHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "set GLYKODO_SHOTS to a folder to write screenshots";
    QDir().mkpath(out);
    QTemporaryDir home;
    Paths::SetProgramFolder(home.path());
    WriteSetting("", "Einstellungen", "Sprache", qEnvironmentVariable("GLYKODO_SHOTS_LANG", "DE"));
    MessageBox::setTestMode(true);
    QDir().mkpath(home.path() + "/Data");
    DiaryGenerator::Options o;
    o.last = Clock::today();
    o.first = o.last.addDays(-120);
    DiaryGenerator::write(home.path() + "/Data", o);
    if (qEnvironmentVariableIsSet("GLYKODO_SHOTS_COLOURS"))
        WriteSetting("", "Einstellungen", "Farbe-Uebersicht", "1");
    frmMain w;
    ASSERT_TRUE(w.StartUp({}));
    w.resize(900, 640);
    w.show();
    for (int style = 0; style < 3; ++style) {
        w.tabStrip()->setTabStyle(style);
        for (int page : {0, 1, 2, 4, 5}) {
            if (style > 0 && page != 1)
                continue;
            w.tabStrip()->setCurrTab(page);
            QApplication::processEvents();
            w.grab().save(QStringLiteral("%1/main-style%2-page%3.png").arg(out).arg(style).arg(page));
        }
    }
    MessageBox::setTestMode(false);
}
