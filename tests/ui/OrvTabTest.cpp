/*
 * Exercises OrvTab and OrvContainer through a six-page fixture. The tests check which tab is
 * current, which page container is visible and where it sits, and how Switch and the wizard
 * signals can veto or redirect a change. The fixture records every Switch as an (old, new) pair
 * and can veto them, and its shownPage helper also asserts that at most one page is visible.
 * Further tests cover hidden and disabled tabs, keyboard moves, styles and their page areas,
 * scroll buttons, wizard buttons, the popup menu, child scaling and size hints.
 */
#include "ui/OrvTab.h"

#include "ui/OrvContainer.h"
#include "ui/PageIcon.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{
// One caption per page. They are read with QString::fromUtf8 so the umlauts survive.
const char *const kCaptions[] = {"Profil", "Übersicht", "Statistik", "Diagnose", "Einstellungen", "Über"};

// The main window's six pages, each with a line edit so focus can sit on a page.
struct SixPages {
    OrvTab tab;
    // Pages in the order added, so pages[i] belongs to tab i.
    QVector<QWidget *> pages;
    // Every Switch emission as (old, new), including vetoed ones.
    QVector<QPair<int, int>> switches;
    // While true, every Switch is vetoed; nothing resets it after use.
    bool cancelNext = false;

    // Adds the six pages with outlook captions "Seite i" and connects the recorder before the
    // style is chosen. It then sizes the tab to 640x420 and shows it.
    explicit SixPages(int style = 0)
    {
        for (int i = 0; i < 6; ++i) {
            auto *page = new QWidget;
            auto *edit = new QLineEdit(page);
            edit->setObjectName(QStringLiteral("edit%1").arg(i));
            pages << page;
            tab.addPage(page, QString::fromUtf8(kCaptions[i]), QStringLiteral("Seite %1").arg(i),
                        PageIcon::icon(i));
        }
        // Connected before any test's own handler, so Qt runs it first and its veto is already set
        // when later handlers see the switch.
        QObject::connect(&tab, &OrvTab::Switch, &tab, [this](int o, int n, bool *cancel) {
            switches << qMakePair(o, n);
            if (cancelNext)
                *cancel = true;
        });
        tab.setTabStyle(style);
        tab.resize(640, 420);
        tab.show();
    }
    // Gives the index of the one page whose container is visible, or -1 when none is. A second
    // visible page records a failure.
    int shownPage() const
    {
        int shown = -1;
        for (int i = 0; i < pages.size(); ++i) {
            if (tab.container(i)->isVisible()) {
                EXPECT_EQ(shown, -1) << "only one page may be visible";
                shown = i;
            }
        }
        return shown;
    }
};
} // namespace

TEST(OrvTab, DefaultsAndCaptions)
{
    OrvTab tab;
    // A new tab has one tab captioned Tab1. The caption property joins all captions with '|', and
    // setting it rebuilds the tab count.
    EXPECT_EQ(tab.caption(), QStringLiteral("Tab1"));
    EXPECT_EQ(tab.numTabs(), 1);
    tab.setCaption(QStringLiteral("Profil|Übersicht|Statistik"));
    EXPECT_EQ(tab.numTabs(), 3);
    EXPECT_EQ(tab.tabCaption(1), QStringLiteral("Übersicht"));
    EXPECT_EQ(tab.outlookCaption(1), QStringLiteral("Übersicht")) << "page title defaults to the caption";
    // An empty caption for one tab is ignored, while a non-empty one replaces that slot in the
    // joined caption.
    tab.setTabCaption(1, QString());
    EXPECT_EQ(tab.caption(), QStringLiteral("Profil|Übersicht|Statistik")) << "empty caption ignored";
    tab.setTabCaption(1, QStringLiteral("Tag"));
    EXPECT_EQ(tab.caption(), QStringLiteral("Profil|Tag|Statistik"));
    tab.setOutlookCaption(2, QStringLiteral("Auswertung"));
    EXPECT_EQ(tab.outlookCaption(2), QStringLiteral("Auswertung"));
    // Style 7 is out of range, and the style reads back 0.
    tab.setTabStyle(7);
    EXPECT_EQ(tab.tabStyle(), 0);
}

TEST(OrvTab, ClickSwitchesAndRaisesSwitchOnce)
{
    SixPages s;
    QSignalSpy clicks(&s.tab, &OrvTab::Click);
    QSignalSpy changed(&s.tab, &OrvTab::currentChanged);
    EXPECT_EQ(s.shownPage(), 0);

    // One click on tab 2 sends one Switch (0, 2), one Click and one currentChanged. It shows only
    // page 2 and fits its container to pageArea.
    QTest::mouseClick(&s.tab, Qt::LeftButton, {}, s.tab.tabRect(2).center());
    EXPECT_EQ(s.tab.currTab(), 2);
    EXPECT_TRUE(s.tab.tabSwitchedByClick());
    EXPECT_EQ(s.switches, (QVector<QPair<int, int>>{{0, 2}}));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(s.shownPage(), 2);
    EXPECT_EQ(s.tab.container(2)->geometry(), s.tab.pageArea());

    // The current tab again: no Switch.
    QTest::mouseClick(&s.tab, Qt::LeftButton, {}, s.tab.tabRect(2).center());
    // setCurrTab on the current tab returns true but still sends no Switch.
    EXPECT_TRUE(s.tab.setCurrTab(2));
    EXPECT_EQ(s.switches.size(), 1);

    // Switching from code clears tabSwitchedByClick. Indices outside 0 to 5 are refused and the
    // current tab stays.
    EXPECT_TRUE(s.tab.setCurrTab(4));
    EXPECT_FALSE(s.tab.tabSwitchedByClick());
    EXPECT_FALSE(s.tab.setCurrTab(6));
    EXPECT_FALSE(s.tab.setCurrTab(-1));
    EXPECT_EQ(s.tab.currTab(), 4);
}

TEST(OrvTab, CancelledSwitchKeepsThePreviousPage)
{
    SixPages s;
    s.tab.setCurrTab(4);
    // The veto keeps tab 4 current and shown with no currentChanged, and setCurrTab reports it by
    // returning false.
    s.cancelNext = true;
    QSignalSpy changed(&s.tab, &OrvTab::currentChanged);
    QTest::mouseClick(&s.tab, Qt::LeftButton, {}, s.tab.tabRect(1).center());
    EXPECT_EQ(s.tab.currTab(), 4);
    EXPECT_EQ(s.shownPage(), 4);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(s.tab.setCurrTab(0));
    EXPECT_EQ(s.shownPage(), 4);

    // With the preview on, the new page is shown while the owner decides, then taken back.
    s.tab.setTabSwitchPreview(true);
    int shownDuringSwitch = -1;
    // This handler runs after the fixture's vetoing one. It sees page 1 shown mid-switch, and page
    // 4 returns afterwards.
    QObject::connect(&s.tab, &OrvTab::Switch, &s.tab,
                     [&](int, int, bool *) { shownDuringSwitch = s.shownPage(); });
    s.tab.setCurrTab(1);
    EXPECT_EQ(shownDuringSwitch, 1);
    EXPECT_EQ(s.shownPage(), 4);
}

TEST(OrvTab, HandlerMayRedirectTheSwitch)
{
    SixPages s;
    // The handler vetoes the move to 3 and starts a nested switch to 5 from inside Switch. The
    // nested move wins and page 5 is shown.
    QObject::connect(&s.tab, &OrvTab::Switch, &s.tab, [&](int, int n, bool *cancel) {
        if (n == 3) {
            *cancel = true;
            s.tab.setCurrTab(5);
        }
    });
    s.tab.setCurrTab(3);
    EXPECT_EQ(s.tab.currTab(), 5);
    EXPECT_EQ(s.shownPage(), 5);
}

TEST(OrvTab, HidingAndDisablingMoveTheCurrentTab)
{
    SixPages s;
    s.tab.setCurrTab(2);
    s.switches.clear();
    // Hiding the current tab moves forward to the next usable tab, 3, through a normal Switch (2,
    // 3). The hidden tab gets an empty rect and cannot be chosen.
    EXPECT_TRUE(s.tab.setTabVisible(2, false));
    EXPECT_EQ(s.tab.currTab(), 3);
    EXPECT_EQ(s.switches, (QVector<QPair<int, int>>{{2, 3}}));
    EXPECT_TRUE(s.tab.tabRect(2).isEmpty()) << "a hidden tab is not drawn";
    EXPECT_FALSE(s.tab.setCurrTab(2)) << "a hidden tab cannot become current";

    // Last tab hidden: the move goes backwards.
    s.tab.setCurrTab(5);
    // The disabled current tab 5 has no usable tab after it, so the move goes back to 4. The
    // disabled tab ignores clicks.
    EXPECT_TRUE(s.tab.setTabEnabled(5, false));
    EXPECT_EQ(s.tab.currTab(), 4);
    QTest::mouseClick(&s.tab, Qt::LeftButton, {}, s.tab.tabRect(5).center());
    EXPECT_EQ(s.tab.currTab(), 4) << "a disabled tab cannot be clicked";

    // Down to one usable tab: hiding it is refused.
    for (int i : {0, 1, 3})
        EXPECT_TRUE(s.tab.setTabVisible(i, false));
    // After hiding 0, 1 and 3, tab 4 is the only usable one (2 is hidden, 5 is disabled), so
    // hiding it is refused.
    EXPECT_EQ(s.tab.currTab(), 4);
    EXPECT_FALSE(s.tab.setTabVisible(4, false));
    EXPECT_TRUE(s.tab.tabVisible(4));
    EXPECT_EQ(s.shownPage(), 4);

    // A cancelled move refuses the hide, so the shown page never belongs to a hidden tab.
    s.tab.setTabVisible(0, true);
    s.cancelNext = true;
    // With tab 0 visible again, hiding 4 must move to 0. The fixture vetoes that Switch, so the
    // hide itself fails.
    EXPECT_FALSE(s.tab.setTabVisible(4, false));
    EXPECT_TRUE(s.tab.tabVisible(4));
    EXPECT_EQ(s.tab.currTab(), 4);
}

TEST(OrvTab, KeyboardMovesToTheNearestUsableTab)
{
    SixPages s;
    s.tab.setCurrTab(2);
    // Tab 3 is disabled, so moves from 2 must skip it.
    s.tab.setTabEnabled(3, false);
    QApplication::setActiveWindow(&s.tab);
    s.tab.setFocus();
    ASSERT_TRUE(s.tab.hasFocus());
    const struct {
        Qt::Key key;
        int expected;
    } steps[] = {{Qt::Key_Right, 4}, {Qt::Key_Left, 2}, {Qt::Key_Up, 4},  {Qt::Key_Down, 2},
                 {Qt::Key_Left, 1},  {Qt::Key_Left, 0}, {Qt::Key_Left, 0}};
    // Right and Up go to the next usable tab, Left and Down to the previous one. At tab 0 Left
    // stays put, so moves do not wrap.
    for (const auto &st : steps) {
        QTest::keyClick(&s.tab, st.key);
        EXPECT_EQ(s.tab.currTab(), st.expected);
    }

    // Arrow keys that a page control does not use must not switch pages.
    auto *edit = s.tab.page(0)->findChild<QLineEdit *>();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(s.tab.currTab(), 0);
}

TEST(OrvTab, FocusLeavesAHiddenPage)
{
    SixPages s;
    auto *edit0 = s.tab.page(0)->findChild<QLineEdit *>();
    QApplication::setActiveWindow(&s.tab);
    // Focus starts inside page 0. After the switch it is expected on page 1's line edit, not left
    // on the hidden page.
    edit0->setFocus();
    ASSERT_TRUE(edit0->hasFocus());
    s.tab.setCurrTab(1);
    EXPECT_TRUE(s.tab.page(1)->findChild<QLineEdit *>()->hasFocus());
}

TEST(OrvTab, StyleChangeKeepsThePage)
{
    SixPages s;
    s.tab.setCurrTab(3);
    for (int style : {1, 2, 3, 4, 0}) {
        // Each style change is wrapped in setRedraw(false) and setRedraw(true). The current tab,
        // the shown page and its fit to pageArea must survive every style.
        s.tab.setRedraw(false);
        s.tab.setTabStyle(style);
        s.tab.setRedraw(true);
        EXPECT_EQ(s.tab.currTab(), 3);
        EXPECT_EQ(s.shownPage(), 3);
        EXPECT_EQ(s.tab.container(3)->geometry(), s.tab.pageArea()) << style;
    }
    s.tab.setTabStyle(2);
    // At 640x420, style 2 leaves 125 px left, 28 top and 5 right and bottom. Style 4 leaves 3
    // left, 4 top, 6 right and 3 bottom.
    EXPECT_EQ(s.tab.pageArea(), QRect(125, 28, 640 - 130, 420 - 33));
    s.tab.setTabStyle(4);
    EXPECT_EQ(s.tab.pageArea(), QRect(3, 4, 640 - 9, 420 - 7));
    QTest::mouseClick(&s.tab, Qt::LeftButton, {}, QPoint(20, 2));
    EXPECT_EQ(s.tab.currTab(), 3) << "style 4 tabs cannot be clicked";
}

TEST(OrvTab, OutlookScrollButtons)
{
    // Style 2 with icon size 1 at 500x200 shows fewer than six buttons, so scroll buttons appear.
    SixPages s(2);
    s.tab.setIconSize(1);
    s.tab.resize(500, 200); // room for two large buttons only
    ASSERT_LT(s.tab.numTabsVisible(), 6);
    EXPECT_EQ(s.tab.leftTab(), 0);
    // scrollerRect(false) scrolls forward, raising leftTab so tab 0 gets an empty rect.
    // scrollerRect(true) scrolls back and stops at 0 after two clicks.
    QTest::mouseClick(&s.tab, Qt::LeftButton, {}, s.tab.scrollerRect(false).center());
    EXPECT_EQ(s.tab.leftTab(), 1);
    EXPECT_TRUE(s.tab.tabRect(0).isEmpty());
    QTest::mouseClick(&s.tab, Qt::LeftButton, {}, s.tab.scrollerRect(true).center());
    QTest::mouseClick(&s.tab, Qt::LeftButton, {}, s.tab.scrollerRect(true).center());
    EXPECT_EQ(s.tab.leftTab(), 0) << "not below 0";

    // Choosing a tab below the visible ones scrolls it into view.
    s.tab.setCurrTab(5);
    EXPECT_FALSE(s.tab.tabRect(5).isEmpty());
    s.tab.setCurrTab(0);
    EXPECT_EQ(s.tab.leftTab(), 0) << "LeftTab moves back to a current tab left of it";
    QTest::mouseClick(&s.tab, Qt::LeftButton, {}, s.tab.tabRect(1).center());
    EXPECT_EQ(s.tab.currTab(), 1);
}

TEST(OrvTab, WizardButtons)
{
    // Style 3 is the wizard look: the four buttons are found by object name and no tab is drawn.
    SixPages s(3);
    QVector<QPair<int, int>> wizardSwitches;
    int completes = 0, cancels = 0;
    bool refuse = false;
    // Both handlers record the call and copy refuse into the veto flag.
    QObject::connect(&s.tab, &OrvTab::WizardSwitch, &s.tab, [&](int c, int n, bool *cancel) {
        wizardSwitches << qMakePair(c, n);
        *cancel = refuse;
    });
    QObject::connect(&s.tab, &OrvTab::WizardComplete, &s.tab, [&](int, bool *cancel) {
        ++completes;
        *cancel = refuse;
    });
    QObject::connect(&s.tab, &OrvTab::WizardCancel, &s.tab, [&] { ++cancels; });

    auto *next = s.tab.findChild<QPushButton *>(QStringLiteral("cmdWizardWeiter"));
    auto *back = s.tab.findChild<QPushButton *>(QStringLiteral("cmdWizardZurueck"));
    auto *finish = s.tab.findChild<QPushButton *>(QStringLiteral("cmdWizardFertigstellen"));
    auto *abort = s.tab.findChild<QPushButton *>(QStringLiteral("cmdWizardAbbrechen"));
    ASSERT_TRUE(next && back && finish && abort);
    EXPECT_EQ(next->text(), QStringLiteral("&Weiter >"));
    EXPECT_EQ(back->text(), QStringLiteral("< &Zurück"));
    EXPECT_EQ(finish->text(), QStringLiteral("&Fertigstellen"));
    EXPECT_EQ(abort->text(), QStringLiteral("&Abbrechen"));
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(s.tab.tabRect(0).isEmpty()) << "the wizard has no tabs";

    // With step 1 disabled, Weiter moves 0 to 2 through WizardSwitch (0, 2). Zurück returns to 0,
    // and a second Zurück sends nothing.
    s.tab.setTabEnabled(1, false);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(s.tab.currTab(), 2) << "skips the disabled step";
    EXPECT_EQ(wizardSwitches.last(), qMakePair(0, 2));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(s.tab.currTab(), 0);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(wizardSwitches.size(), 2) << "no step before the first";

    // While refused, a vetoed Weiter stays on step 0. A vetoed Fertigstellen still counts one
    // WizardComplete but stays on 0.
    refuse = true;
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(s.tab.currTab(), 0);
    QTest::mouseClick(finish, Qt::LeftButton);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(s.tab.currTab(), 0);
    refuse = false;

    // With 5 disabled and 4 current, no enabled step follows, so Weiter sends no WizardSwitch.
    s.tab.setTabEnabled(5, false);
    s.tab.setCurrTab(4);
    const int before = wizardSwitches.size();
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(s.tab.currTab(), 4) << "Weiter on the last enabled step does nothing";
    EXPECT_EQ(wizardSwitches.size(), before);

    // Once 5 is re-enabled, Fertigstellen without a veto leaves step 5 current. Abbrechen sends
    // WizardCancel once.
    s.tab.setTabEnabled(5, true);
    QTest::mouseClick(finish, Qt::LeftButton);
    EXPECT_EQ(s.tab.currTab(), 5);
    QTest::mouseClick(abort, Qt::LeftButton);
    EXPECT_EQ(cancels, 1);

    s.tab.setWizardButtonVisible(OrvTab::WizardFinish, false);
    EXPECT_FALSE(finish->isVisible());
    s.tab.setWizardButtonEnabled(OrvTab::WizardNext, false);
    EXPECT_FALSE(next->isEnabled());
    s.tab.setTabStyle(0);
    EXPECT_FALSE(next->isVisible()) << "wizard buttons only in the wizard look";
}

TEST(OrvTab, PopupMenuListsTheTabs)
{
    SixPages s;
    // With auto popup on, a right-button release on a tab opens the menu named mnuKarteikarten.
    s.tab.setAutoShowPopupMenu(true);
    s.tab.setTabVisible(5, false);
    s.tab.setTabEnabled(2, false);
    QTest::mouseRelease(&s.tab, Qt::RightButton, {}, s.tab.tabRect(0).center());
    auto *menu = s.tab.findChild<QMenu *>(QStringLiteral("mnuKarteikarten"));
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    QAction *statistik = nullptr, *diagnose = nullptr;
    // Separators are skipped. Hidden tab 5 is left out, while disabled tab 2 is listed but
    // disabled.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        entries << a->text();
        if (a->text() == QStringLiteral("Statistik"))
            statistik = a;
        if (a->text() == QStringLiteral("Diagnose"))
            diagnose = a;
    }
    EXPECT_EQ(entries, (QStringList{"Profil", "Übersicht", "Statistik", "Diagnose", "Einstellungen"}));
    ASSERT_TRUE(statistik && diagnose);
    EXPECT_FALSE(statistik->isEnabled());
    // Triggering an entry makes its tab current, and the menu is closed afterwards.
    diagnose->trigger();
    EXPECT_EQ(s.tab.currTab(), 3);
    menu->close();
}

TEST(OrvContainer, PlacementAndAutoSize)
{
    OrvTab tab;
    tab.setCaption(QStringLiteral("A|B"));
    auto *a = new OrvContainer;
    // Containers placed on tabs 0 and 1 become pages, while -1 places a container on no page.
    a->setPlacedOnTab(0);
    auto *b = new OrvContainer;
    b->setPlacedOnTab(1);
    auto *free = new OrvContainer;
    free->setPlacedOnTab(-1);
    for (auto *c : {a, b, free})
        tab.addContainer(c);
    free->setGeometry(10, 300, 50, 20);
    tab.resize(400, 300);
    tab.show();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(free->geometry(), QRect(10, 300, 50, 20)) << "a container of no page is left alone";
    // Tab 0's container fills pageArea, and after the switch the hidden container keeps that size.
    EXPECT_EQ(a->geometry(), tab.pageArea());
    tab.setCurrTab(1);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->size(), tab.pageArea().size()) << "hidden page keeps its size";

    // Scaling of children of a page without a layout.
    OrvContainer page;
    page.setAutoSizeChildren(true);
    auto *label = new QLabel(QStringLiteral("x"), &page);
    label->setGeometry(10, 20, 100, 30);
    page.resize(200, 100);
    page.show();
    // Going from 200x100 to 400x50 scales by 2 across and 0.5 down, so (10, 20, 100, 30) becomes
    // (20, 10, 200, 15) once events are processed.
    page.resize(400, 50);
    QApplication::processEvents();
    EXPECT_EQ(label->geometry(), QRect(20, 10, 200, 15));
}

TEST(OrvTab, WidenedStripShowsAllTabsAgain)
{
    // In each style a strip too small for six tabs scrolls so that tab 5 is in view. Once enlarged
    // (style 2 to a height of 900), all six fit, leftTab returns to 0 and tab 5 stays current.
    for (int style : {0, 1, 2}) {
        SixPages s(style);
        // Too small for all tabs, as a strip is before its window is laid out.
        s.tab.resize(style == 2 ? 500 : 120, style == 2 ? 120 : 420);
        s.tab.setCurrTab(5);
        ASSERT_GT(s.tab.leftTab(), 0) << style;
        s.tab.resize(style == 2 ? 500 : 700, style == 2 ? 900 : 420);
        EXPECT_EQ(s.tab.leftTab(), 0) << "all tabs fit: nothing stays scrolled, style " << style;
        EXPECT_EQ(s.tab.numTabsVisible(), 6) << style;
        EXPECT_FALSE(s.tab.tabRect(0).isEmpty()) << style;
        if (style != 2) {
            EXPECT_TRUE(s.tab.scrollerRect(true).isEmpty()) << "no scroll buttons while all tabs fit";
        }
        EXPECT_EQ(s.tab.currTab(), 5);
    }
    // Wider but still too narrow for all: the tabs left of the first come back as long as the
    // current one stays in view.
    SixPages s;
    s.tab.resize(120, 420);
    s.tab.setCurrTab(5);
    const int scrolled = s.tab.leftTab();
    ASSERT_GT(scrolled, 1);
    // Widening to 160 px past tab 5's right edge makes room for tabs left of leftTab, and some
    // come back while tab 5 stays drawn.
    s.tab.resize(s.tab.tabRect(5).right() + 160, 420);
    EXPECT_LT(s.tab.leftTab(), scrolled);
    EXPECT_FALSE(s.tab.tabRect(5).isEmpty());
}

TEST(OrvTab, MinimumSizeHoldsTheLargestPage)
{
    // Page 3 demands 700x500 through its layout. Resizing to minimumSizeHint must leave a page
    // area at least that large, and sizeHint must not fall below minimumSizeHint.
    for (int style : {0, 2}) {
        SixPages s(style);
        auto *big = new QWidget;
        big->setMinimumSize(700, 500);
        auto *l = new QVBoxLayout;
        l->addWidget(big);
        s.pages[3]->setLayout(l);
        const QSize min = s.tab.minimumSizeHint();
        s.tab.resize(min);
        // Processing events lets the resize and the layouts settle before pageArea is read.
        QApplication::processEvents();
        const QRect area = s.tab.pageArea();
        EXPECT_GE(area.width(), 700) << style;
        EXPECT_GE(area.height(), 500) << style;
        EXPECT_GE(s.tab.sizeHint().width(), min.width());
        EXPECT_GE(s.tab.sizeHint().height(), min.height());
    }
}
