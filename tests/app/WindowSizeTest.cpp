// The window a new user sees: its start size shows every page whole, the tab strip starts
// unscrolled, and the day sheet grows with the window. All checks compare geometries with each
// other (never pixel values that depend on the machine's fonts).
#include "app/frmMain.h"
#include "common/TestSeams.h"
#include "store/Settings.h"
#include "ui/MessageBox.h"
#include "ui/OrvTab.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
class WindowSizeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        Paths::SetProgramFolder(home.path());
        WriteSetting("", "Einstellungen", "Sprache", "DE");
        window = std::make_unique<frmMain>();
        ASSERT_TRUE(window->StartUp({}));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override { window.reset(); }
    ScopedMessages messages;
    void showPage(int page)
    {
        ASSERT_TRUE(window->tabStrip()->setCurrTab(page));
        QApplication::processEvents();
    }
    template <typename T> T *find(const char *name) const
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The rectangle of `w` in the coordinates of `ancestor`.
    static QRect rectIn(const QWidget *w, const QWidget *ancestor)
    {
        return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
    }
    // Every shown control of the page lies inside its parent and gets at least the room it
    // needs to show its text; the page itself lies inside the window.
    void expectWholePage(int page)
    {
        QWidget *p = window->page(page);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(window->rect().contains(rectIn(p, window.get()))) << "page " << page;
        for (QWidget *w : p->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(window.get()) || w->isWindow())
                continue;
            bool insideScrollArea = false;
            for (QWidget *a = w->parentWidget(); a && a != p; a = a->parentWidget())
                insideScrollArea |= qobject_cast<QAbstractScrollArea *>(a) != nullptr;
            if (insideScrollArea)
                continue; // viewports and scroll bars of text areas place themselves
            const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                           : w->objectName();
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
                << "page " << page << ": " << name.toStdString() << " leaves its parent";
            if (auto *b = qobject_cast<QPushButton *>(w)) {
                const int text = b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&')));
                EXPECT_GE(b->width(), text + 8) << "page " << page << ": " << name.toStdString() << " cut";
            } else if (qobject_cast<QLabel *>(w)) {
                const QSize need = w->minimumSizeHint();
                EXPECT_GE(w->width(), need.width())
                    << "page " << page << ": " << name.toStdString() << " cut";
                EXPECT_GE(w->height(), need.height()) << "page " << page << ": " << name.toStdString();
            }
        }
    }
    QTemporaryDir home;
    std::unique_ptr<frmMain> window;
};
} // namespace

TEST_F(WindowSizeTest, StartSizeShowsEveryPageWhole)
{
    for (int page : {frmMain::PageUebersicht, frmMain::PageProfil, frmMain::PageStatistik,
                     frmMain::PageEinstellungen, frmMain::PageUeber}) {
        showPage(page);
        expectWholePage(page);
    }
    EXPECT_GE(window->width(), window->minimumSizeHint().width());
    EXPECT_GE(window->height(), window->minimumSizeHint().height());
}

TEST_F(WindowSizeTest, DaySheetControlsDoNotOverlapAtTheStartSize)
{
    showPage(frmMain::PageUebersicht);
    QWidget *sheet = window->page(frmMain::PageUebersicht);
    auto *save = find<QPushButton>("cmdSpeichern");
    EXPECT_TRUE(window->rect().contains(rectIn(save, window.get()))) << "\"Speichern\" fully visible";
    EXPECT_TRUE(sheet->rect().contains(rectIn(save, sheet)));
    // The date caption does not run under the navigation buttons.
    auto *caption = find<QLabel>("lblDatumUebersicht");
    for (const char *b : {"cmdVorherigeWoche", "cmdVorherigerTag", "cmdNaechsterTag", "cmdNaechsteWoche",
                          "cmdKalender", "cmdSpeichern"})
        EXPECT_FALSE(caption->geometry().intersects(find<QWidget>(b)->geometry())) << b;
    // No two shown controls of the sheet cover each other.
    QList<QWidget *> shown;
    for (QObject *o : sheet->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisibleTo(sheet))
            shown << w;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
    // The remark and the chart end inside the page.
    EXPECT_TRUE(sheet->rect().contains(rectIn(find<QWidget>("picBZ"), sheet)));
    EXPECT_TRUE(sheet->rect().contains(rectIn(find<QWidget>("txtBemerkung"), sheet)));
}

TEST_F(WindowSizeTest, TabStripShowsItsFirstTabAndDoesNotScroll)
{
    OrvTab *tab = window->tabStrip();
    EXPECT_EQ(tab->currTab(), frmMain::PageUebersicht);
    EXPECT_EQ(tab->leftTab(), 0);
    for (int i = 0; i < tab->numTabs(); ++i)
        EXPECT_FALSE(tab->tabRect(i).isEmpty()) << "tab " << i << " shown";
    EXPECT_TRUE(tab->scrollerRect(true).isEmpty()) << "no scroll buttons while all tabs fit";
    EXPECT_EQ(tab->numTabsVisible(), tab->numTabs());
}

TEST_F(WindowSizeTest, DaySheetGrowsWithTheWindow)
{
    showPage(frmMain::PageUebersicht);
    QWidget *sheet = window->page(frmMain::PageUebersicht);
    auto *chart = find<QWidget>("picBZ");
    auto *remark = find<QPlainTextEdit>("txtBemerkung");
    const QSize chartBefore = chart->size();
    const QSize remarkBefore = remark->size();

    window->resize(1100, 800);
    QApplication::processEvents();
    ASSERT_GE(sheet->width(), 1000);
    EXPECT_GT(chart->width(), sheet->width() * 3 / 4) << "the columns span most of the page";
    EXPECT_GT(chart->height(), chartBefore.height()) << "the bands grow with the height";
    EXPECT_GT(remark->width(), remarkBefore.width());
    EXPECT_GT(remark->height(), remarkBefore.height());
    EXPECT_TRUE(sheet->rect().contains(rectIn(remark, sheet)));
    // The chart keeps the larger share of the extra height.
    EXPECT_GT(chart->height() - chartBefore.height(), remark->height() - remarkBefore.height());

    // Headers, entry fields and chart cells stay in their columns, all eight equally wide.
    const int chartLeft = rectIn(chart, sheet).left();
    const int columnWidth = chart->width() / 8;
    for (int c = 1; c <= 8; ++c) {
        const QRect header = rectIn(find<QLabel>(qPrintable(QStringLiteral("lblH%1").arg(c))), sheet);
        const QRect be = rectIn(find<QLineEdit>(qPrintable(QStringLiteral("txtBE%1").arg(c))), sheet);
        const QRect cell = find<QWidget>(qPrintable(QStringLiteral("shpZ3%1").arg(c)))->geometry();
        EXPECT_NEAR(header.width(), columnWidth, 2) << c;
        EXPECT_NEAR(header.left(), chartLeft + cell.left(), 2) << c;
        EXPECT_NEAR(header.center().x(), be.center().x(), 2) << c;
        EXPECT_NEAR(cell.width(), columnWidth + 1, 2) << c;
    }
    // The seven bands share the chart's height.
    for (int band = 1; band <= 7; ++band) {
        const QRect cell = find<QWidget>(qPrintable(QStringLiteral("shpZ%1%2").arg(band).arg(1)))->geometry();
        EXPECT_NEAR(cell.height(), chart->height() / 7 + 1, 2) << band;
    }

    // Back to a small window: never below a whole page.
    window->resize(300, 300);
    QApplication::processEvents();
    expectWholePage(frmMain::PageUebersicht);
}
