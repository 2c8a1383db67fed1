/*
 * Lays out, paints and drives the page strip. relayout turns the tab model's state and the current
 * style into tab rectangles, scroller rectangles and wizard button positions; placePages then
 * shows only the current tab's container, sized to the page area. Every change of the current tab
 * goes through switchTo, which hands the model a handler that emits Switch so an owner can veto
 * it; afterChange then scrolls the current tab into view and emits currentChanged. m_inSwitch
 * counts running handler calls, and mouse, key and wizard input is dropped while it is above zero.
 * Size hints add the largest page minimum to the frame the strip draws around it, measured once at
 * a fixed probe size.
 */
#include "ui/OrvTab.h"

#include "ui/OrvContainer.h"
#include "ui/PageIcon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTabBar>
#include <QVBoxLayout>

namespace
{
// Fixed width of the Outlook button column. The button rectangles, the column's scrollers and
// gradient, and the page title's left edge all derive from it.
constexpr int kOutlookBarWidth = 120;
// Side of the square Outlook scroll buttons, which sit 3 pixels inside the column's top and bottom
// right corners.
constexpr int kScrollerSize = 18;
// Picture width used when no wizard picture is set; a set picture uses its own width, capped at
// half the strip.
constexpr int kWizardPictureWidth = 150;
} // namespace

// The four wizard buttons are created in every style, so wizardButton, the size hints and
// wizardButtonsTop can always read them; layoutWizardButtons shows them only in the wizard style.
OrvTab::OrvTab(QWidget *parent) : QWidget(parent)
{
    // Mouse tracking delivers moves with no button held, so mouseMoveEvent can keep m_hover
    // current for the hover highlight.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);

    // Index order: finish, next, back, cancel.
    const QString captions[4] = {QStringLiteral("&Fertigstellen"), QStringLiteral("&Weiter >"),
                                 QStringLiteral("< &Zurück"), QStringLiteral("&Abbrechen")};
    // The object names stay fixed even after setWizardButtonCaption changes the visible text.
    const char *names[4] = {"cmdWizardFertigstellen", "cmdWizardWeiter", "cmdWizardZurueck",
                            "cmdWizardAbbrechen"};
    for (int i = 0; i < 4; ++i) {
        m_wizard[i] = new QPushButton(captions[i], this);
        m_wizard[i]->setObjectName(QLatin1String(names[i]));
        m_wizard[i]->setVisible(false);
        // Each lambda captures its own index, which matches the WizardButton enum, so a click runs
        // pressWizardButton for exactly that button.
        connect(m_wizard[i], &QPushButton::clicked, this, [this, i] { pressWizardButton(i); });
    }
    m_wizard[WizardNext]->setDefault(true);
    relayout();
}

OrvTab::~OrvTab() = default;

// ---- pages -----------------------------------------------------------------------------

int OrvTab::addPage(QWidget *page, const QString &caption, const QString &outlookCaption, const QIcon &icon)
{
    // The model assigns the index. The icon and page vectors are then grown to the model's tab
    // count, so all three stay indexed alike.
    const int i = m_model.addTab(caption, outlookCaption);
    m_icons.resize(numTabs());
    m_pages.resize(numTabs());
    m_icons[i] = icon;
    m_pages[i] = page;
    // A null page only adds a tab. A page that already is an OrvContainer is used as it is; any
    // other widget is wrapped in a new margin-free container, and the layout reparents the page
    // into it.
    if (page) {
        auto *c = qobject_cast<OrvContainer *>(page);
        if (!c) {
            c = new OrvContainer(this);
            auto *l = new QVBoxLayout(c);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(page);
        }
        // Tying the container to the new index is what lets container(i) and placePages find it.
        c->setPlacedOnTab(i);
        addContainer(c);
    }
    relayout();
    updateGeometry();
    return i;
}

void OrvTab::addContainer(OrvContainer *container)
{
    // A null or already registered container is ignored, so adding it twice neither lists it twice
    // nor connects its signal twice.
    if (!container || m_containers.contains(container))
        return;
    container->setParent(this);
    m_containers.append(container);
    // When the container is moved to another tab later, the pages are placed again, so it appears
    // or hides at once.
    connect(container, &OrvContainer::placedOnTabChanged, this, &OrvTab::placePages);
    placePages();
}

OrvContainer *OrvTab::container(int i) const
{
    // Returns the first container on tab i; entries whose QPointer has gone null are skipped, and
    // nullptr means no container is on that tab.
    for (const auto &c : m_containers)
        if (c && c->placedOnTab() == i)
            return c;
    return nullptr;
}

QWidget *OrvTab::page(int i) const
{
    // The page given to addPage comes first; otherwise the container placed on tab i, as for
    // containers added directly. value() yields null for an index out of range.
    if (QWidget *w = m_pages.value(i))
        return w;
    return container(i);
}

void OrvTab::setCaption(const QString &joined)
{
    // The model's tab count may change with the joined caption, so the icon and page vectors are
    // resized to match. resize keeps existing entries and appends empty ones.
    m_model.setCaption(joined);
    m_icons.resize(numTabs());
    m_pages.resize(numTabs());
    relayout();
    updateGeometry();
}

void OrvTab::setTabCaption(int i, const QString &text)
{
    // A relayout is needed only when the model reports a change, since a tab's width depends on
    // its caption.
    if (m_model.setTabCaption(i, text)) {
        relayout();
        updateGeometry();
    }
}

void OrvTab::setOutlookCaption(int i, const QString &text)
{
    // The Outlook caption appears only in the painted title, so a repaint is enough; no geometry
    // depends on it.
    m_model.setOutlookCaption(i, text);
    update();
}

void OrvTab::setTabIcon(int i, const QIcon &icon)
{
    // Indexes out of range are ignored. A relayout follows because, in the icon style, a non-null
    // icon makes the tab wider.
    if (i < 0 || i >= numTabs())
        return;
    m_icons.resize(numTabs());
    m_icons[i] = icon;
    relayout();
}

// ---- switching -------------------------------------------------------------------------

TabModel::SwitchHandler OrvTab::switchHandler()
{
    // The model calls this handler before it changes the current tab. m_inSwitch is raised around
    // the call, so input delivered while the owner's slot runs is ignored; it is a counter, so
    // nested calls balance out.
    return [this](int oldTab, int newTab) {
        ++m_inSwitch;
        // With preview on, the pages are placed and painted synchronously, before the owner's slot
        // decides.
        if (m_preview) {
            placePages();
            repaint();
        }
        bool cancel = false;
        // The cancel flag is read after the emit returns, so only slots that ran directly can set
        // it; a queued slot would find it gone.
        emit Switch(oldTab, newTab, &cancel);
        --m_inSwitch;
        return cancel;
    };
}

bool OrvTab::switchTo(int t, bool byClick)
{
    // The old tab and whether focus sits inside a page are taken before the switch, because
    // afterwards the page holding focus may already be hidden.
    const int old = currTab();
    QWidget *focus = QApplication::focusWidget();
    // Focus on the strip itself does not count as focus in a page, so clicks and keys on the strip
    // leave focus where it is.
    const bool focusInPage = focus && focus != this && isAncestorOf(focus);
    const bool ok = m_model.setCurrTab(t, byClick, switchHandler());
    afterChange(old);
    // Keyboard focus must not stay on a page that is now hidden.
    if (focusInPage && currTab() != old) {
        if (OrvContainer *c = container(currTab())) {
            // The first child of the new container, in findChildren order, that accepts Tab focus,
            // is enabled and is visible within the container receives focus.
            for (QWidget *w : c->findChildren<QWidget *>()) {
                if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(c)) {
                    w->setFocus(Qt::TabFocusReason);
                    return ok;
                }
            }
        }
        // When the new page has no such child, focus goes to the strip, so it never stays inside a
        // hidden page.
        setFocus(Qt::OtherFocusReason);
    }
    return ok;
}

void OrvTab::afterChange(int oldTab)
{
    // The current tab is scrolled into view before relayout places the pages, and currentChanged
    // is emitted only after that. No signal is sent when the tab stayed the same, for example
    // after a cancelled switch.
    ensureCurrentShown();
    relayout();
    if (currTab() != oldTab)
        emit currentChanged(currTab());
}

bool OrvTab::setCurrTab(int t)
{
    return switchTo(t, false);
}

bool OrvTab::setTabEnabled(int i, bool on)
{
    const int old = currTab();
    // The model gets the same Switch handler as a click, so an owner can also veto the forced move
    // off a current tab that is being disabled or hidden.
    const bool ok = m_model.setTabEnabled(i, on, switchHandler());
    afterChange(old);
    return ok;
}

bool OrvTab::setTabVisible(int i, bool on)
{
    const int old = currTab();
    const bool ok = m_model.setTabVisible(i, on, switchHandler());
    afterChange(old);
    return ok;
}

void OrvTab::setLeftTab(int t)
{
    // relayout resets leftTab to 0 again when every visible tab fits the strip.
    m_model.setLeftTab(t);
    relayout();
}

void OrvTab::ensureCurrentShown()
{
    // Does nothing when auto-centering is off, or for the wizard style and any style numbered
    // above it, which lay out no tab rectangles.
    if (!m_autoCenter || tabStyle() >= TabModel::StyleWizard)
        return;
    relayout();
    // Scrolls right one tab at a time until the current tab gets a rectangle. Example: tabs 0 to
    // 5, leftTab 0, room for three, current 4: leftTab becomes 1, then 2, where tabs 2, 3 and 4
    // are placed. The leftTab < currTab bound ends the loop even when the current tab cannot be
    // shown.
    while (tabRect(currTab()).isEmpty() && leftTab() < currTab()) {
        m_model.setLeftTab(leftTab() + 1);
        relayout();
    }
}

// ---- looks -----------------------------------------------------------------------------

void OrvTab::setTabStyle(int style)
{
    m_model.setStyle(style);
    const int s = m_model.style();
    // The wizard and locked styles take no keyboard focus, since keyPressEvent and mousePressEvent
    // ignore them.
    setFocusPolicy(s == TabModel::StyleWizard || s == TabModel::StyleLocked ? Qt::NoFocus : Qt::StrongFocus);
    // The hovered index refers to the old look's rectangles, so it is cleared.
    m_hover = -1;
    ensureCurrentShown();
    relayout();
    updateGeometry();
}

void OrvTab::setIconSize(int size)
{
    m_iconSize = size;
    relayout();
    updateGeometry();
}

void OrvTab::setShowTabScrollers(bool on)
{
    m_showScrollers = on;
    relayout();
}

void OrvTab::setRedraw(bool on)
{
    m_redraw = on;
    if (on)
        relayout();
}

int OrvTab::iconPixels() const
{
    // Any value other than 0 gives 32 pixels; both 1 and 2 give 32.
    return m_iconSize == 0 ? 16 : 32;
}

int OrvTab::tabHeight() const
{
    // Only the two tab-row styles have a row; the others return 0, so pageRect reserves no row
    // height. Example: a 13-pixel font with 32-pixel icons gives max(19, 23, 42) = 42.
    const int s = tabStyle();
    if (s != TabModel::StyleText && s != TabModel::StyleIcons)
        return 0;
    int h = qMax(19, fontMetrics().height() + 10);
    if (s == TabModel::StyleIcons)
        h = qMax(h, iconPixels() + 10);
    return h;
}

int OrvTab::tabWidth(int i) const
{
    // Caption width plus 24 pixels of padding; in the icon style, a tab with an icon adds the icon
    // and 6 pixels of spacing. Example: 60-pixel text with a 16-pixel icon gives 60 + 24 + 22 =
    // 106.
    int w = fontMetrics().horizontalAdvance(tabCaption(i)) + 24;
    if (tabStyle() == TabModel::StyleIcons && !m_icons.value(i).isNull())
        w += iconPixels() + 6;
    return w;
}

int OrvTab::outlookButtonHeight() const
{
    // One icon, one text line and 18 pixels of padding; paintOutlook draws the icon 7 pixels and
    // the text 9 + icon pixels below the button's top.
    return iconPixels() + fontMetrics().height() + 18;
}

int OrvTab::wizardPictureWidth() const
{
    // Example: a 400-pixel picture on a 600-pixel strip is given 300 pixels.
    return m_wizardPicture.isNull() ? kWizardPictureWidth : qMin(m_wizardPicture.width(), width() / 2);
}

int OrvTab::wizardButtonsTop() const
{
    // All four buttons are measured by button 0's height and sit 10 pixels above the bottom edge;
    // paintWizard draws its line and pageFrame measures from this same value.
    return height() - 10 - m_wizard[0]->sizeHint().height();
}

QRect OrvTab::tabRect(int i) const
{
    return m_tabRects.value(i);
}

QRect OrvTab::scrollerRect(bool up) const
{
    return up ? m_scrollUp : m_scrollDown;
}

QRect OrvTab::pageArea() const
{
    // pageFrame passes the same measures to pageRect at its probe size, so both agree on the
    // frame.
    return m_model.pageRect(size(), tabHeight(), wizardPictureWidth(), wizardButtonsTop());
}

bool OrvTab::canScrollDown() const
{
    // Only the last visible tab at or after leftTab is checked: scrolling on helps only while it
    // has no rectangle. Hidden tabs never get a rectangle and are skipped; false when no visible
    // tab remains.
    for (int i = numTabs() - 1; i >= leftTab(); --i) {
        if (!tabVisible(i))
            continue;
        return tabRect(i).isEmpty();
    }
    return false;
}

// Rebuilds every rectangle from scratch. m_tabRects keeps one entry per tab, empty for tabs not
// shown, which tabRect, tabAt and the painters rely on. Geometry stays current while redraw is
// off.
void OrvTab::relayout()
{
    const int n = numTabs();
    m_tabRects.fill(QRect(), n);
    m_scrollUp = m_scrollDown = QRect();
    m_numTabsVisible = 0;
    const int s = tabStyle();

    if (s == TabModel::StyleText || s == TabModel::StyleIcons) {
        const int th = tabHeight();
        int total = 0;
        for (int i = 0; i < n; ++i)
            if (tabVisible(i))
                total += tabWidth(i);
        // While every tab fits, the strip never stays scrolled (it may have been scrolled
        // when it was still narrow, before its window was laid out).
        if (total + 4 <= width())
            m_model.setLeftTab(0);
        // Scroller squares are 6 pixels shorter than the row.
        const int side = th - 6;
        // Scrollers appear when the tabs overflow, or while the row is scrolled so the user can
        // get back. They take two squares plus margins: width 400 and row 25 give side 19, so tabs
        // must end by 400 - 38 - 8 = 354.
        const bool scrollers = m_showScrollers && (total + 4 > width() || leftTab() > 0);
        const int right = scrollers ? width() - 2 * side - 8 : width() - 2;
        int x = 2;
        for (int i = leftTab(); i < n; ++i) {
            if (!tabVisible(i))
                continue;
            const int w = tabWidth(i);
            // The first visible tab is placed even when it is wider than the room. Placement stops
            // at the first tab that does not fit; narrower tabs after it are not placed either.
            if (m_numTabsVisible > 0 && x + w > right)
                break;
            m_tabRects[i] = QRect(x, 0, w, th);
            x += w;
            ++m_numTabsVisible;
        }
        if (scrollers) {
            m_scrollUp = QRect(width() - 2 * side - 4, 2, side, side);
            m_scrollDown = QRect(width() - side - 2, 2, side, side);
        }
    } else if (s == TabModel::StyleOutlook) {
        const int bh = outlookButtonHeight();
        int shown = 0;
        for (int i = 0; i < n; ++i)
            shown += tabVisible(i) ? 1 : 0;
        // Column height: a 6-pixel top margin, each button plus a 2-pixel gap, the last gap
        // dropped, and a 6-pixel bottom margin. With buttons of 50 and four tabs, 6 + 4 * 52 - 2 =
        // 212, so any height of 218 or more resets leftTab to 0.
        if (6 + shown * (bh + 2) - 2 <= height() - 6)
            m_model.setLeftTab(0);
        int y = 6;
        for (int i = leftTab(); i < n; ++i) {
            if (!tabVisible(i))
                continue;
            // As in the row, the first visible button is always placed.
            if (m_numTabsVisible > 0 && y + bh > height() - 6)
                break;
            m_tabRects[i] = QRect(4, y, kOutlookBarWidth - 8, bh);
            y += bh + 2;
            ++m_numTabsVisible;
        }
        // Outlook scrollers get rectangles whenever they are enabled; paintOutlook draws each one
        // only when it can scroll.
        if (m_showScrollers) {
            m_scrollUp = QRect(kOutlookBarWidth - kScrollerSize - 3, 3, kScrollerSize, kScrollerSize);
            m_scrollDown = QRect(kOutlookBarWidth - kScrollerSize - 3, height() - kScrollerSize - 3,
                                 kScrollerSize, kScrollerSize);
        }
    }
    // With redraw off, the buttons, the pages and the painting wait until setRedraw(true) runs
    // relayout again.
    if (!m_redraw)
        return;
    layoutWizardButtons();
    placePages();
    update();
}

void OrvTab::placePages()
{
    if (!m_redraw)
        return;
    const QRect area = pageArea();
    for (const auto &c : std::as_const(m_containers)) {
        // Containers placed on a negative tab are left alone, neither shown nor hidden.
        if (!c || c->placedOnTab() < 0)
            continue;
        if (c->placedOnTab() == currTab()) {
            c->setGeometry(area);
            c->show();
        } else {
            // Hidden rather than moved aside, so keyboard focus cannot wander into it.
            c->hide();
        }
    }
}

void OrvTab::layoutWizardButtons()
{
    const bool wizard = tabStyle() == TabModel::StyleWizard;
    // Outside the wizard style all four buttons are hidden; inside it, a button stays hidden while
    // its wizardHidden property is set.
    for (int i = 0; i < 4; ++i)
        m_wizard[i]->setVisible(wizard && !m_wizard[i]->property("wizardHidden").toBool());
    if (!wizard)
        return;
    const int h = m_wizard[0]->sizeHint().height();
    const int y = wizardButtonsTop();
    // x moves leftward from 12 pixels inside the right edge, and each button is at least 92 wide.
    // Example: width 600 with all buttons at 92 puts cancel at 496, finish at 396, next at 296 and
    // back at 204, touching next.
    int x = width() - 12;
    // Right to left: cancel, finish, next, back; back and next stand together.
    const int order[4] = {WizardCancelButton, WizardFinish, WizardNext, WizardBack};
    const int gapAfter[4] = {8, 8, 0, 0};
    for (int k = 0; k < 4; ++k) {
        QPushButton *b = m_wizard[order[k]];
        // A hidden button takes no room, so the others close up.
        if (b->property("wizardHidden").toBool())
            continue;
        const int w = qMax(b->sizeHint().width(), 92);
        x -= w;
        b->setGeometry(x, y, w, h);
        x -= gapAfter[k];
    }
}

// ---- wizard ----------------------------------------------------------------------------

QPushButton *OrvTab::wizardButton(int i) const
{
    // Every wizard accessor below checks its index through this, so indexes outside 0 to 3 do
    // nothing or read as empty or false.
    return (i >= 0 && i < 4) ? m_wizard[i] : nullptr;
}

QString OrvTab::wizardButtonCaption(int i) const
{
    return wizardButton(i) ? m_wizard[i]->text() : QString();
}

void OrvTab::setWizardButtonCaption(int i, const QString &text)
{
    if (wizardButton(i)) {
        m_wizard[i]->setText(text);
        relayout();
    }
}

bool OrvTab::wizardButtonEnabled(int i) const
{
    return wizardButton(i) && m_wizard[i]->isEnabled();
}

void OrvTab::setWizardButtonEnabled(int i, bool on)
{
    if (wizardButton(i))
        m_wizard[i]->setEnabled(on);
}

bool OrvTab::wizardButtonVisible(int i) const
{
    // Reads the wizardHidden property rather than QWidget visibility, so the answer also holds
    // outside the wizard style, where all buttons are hidden.
    return wizardButton(i) && !m_wizard[i]->property("wizardHidden").toBool();
}

void OrvTab::setWizardButtonVisible(int i, bool on)
{
    if (wizardButton(i)) {
        // Stored as a property because layoutWizardButtons sets the widget visibility from the
        // style on every relayout.
        m_wizard[i]->setProperty("wizardHidden", !on);
        relayout();
    }
}

void OrvTab::setWizardPicture(const QPixmap &pm)
{
    m_wizardPicture = pm;
    relayout();
}

void OrvTab::pressWizardButton(int i)
{
    // A button pressed while an owner decides on a switch cannot start a second one.
    if (m_inSwitch)
        return;
    bool cancel = false;
    switch (i) {
    case WizardFinish:
        // Unless WizardComplete is cancelled, the last tab is asked to become current; the model
        // may still refuse it.
        emit WizardComplete(currTab(), &cancel);
        if (!cancel)
            switchTo(numTabs() - 1, false);
        break;
    case WizardNext:
    case WizardBack: {
        // The model picks the next or previous selectable tab; -1 means there is none, and nothing
        // is emitted. WizardSwitch comes first, and switchTo then emits Switch as well, so an
        // owner can cancel at either step.
        const int t =
            i == WizardNext ? m_model.nextSelectable(currTab()) : m_model.previousSelectable(currTab());
        if (t < 0)
            return;
        emit WizardSwitch(currTab(), t, &cancel);
        if (!cancel)
            switchTo(t, false);
        break;
    }
    case WizardCancelButton:
        // Cancel only emits the signal; the strip itself changes nothing.
        emit WizardCancel();
        break;
    default:
        break;
    }
}

// ---- input -----------------------------------------------------------------------------

int OrvTab::tabAt(const QPoint &pos) const
{
    // Empty rectangles contain no point, so tabs not shown never match; -1 when the point hits no
    // tab.
    for (int i = 0; i < m_tabRects.size(); ++i)
        if (m_tabRects[i].contains(pos))
            return i;
    return -1;
}

void OrvTab::mousePressEvent(QMouseEvent *event)
{
    const int s = tabStyle();
    // Only left clicks count. During a switch, or in the wizard and locked styles, the press goes
    // to the base class.
    if (m_inSwitch || event->button() != Qt::LeftButton || s == TabModel::StyleWizard ||
        s == TabModel::StyleLocked) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (m_scrollUp.contains(pos)) {
        m_model.scrollUp();
        // relayout may set leftTab back to 0 when every tab fits.
        relayout();
        return;
    }
    if (m_scrollDown.contains(pos)) {
        // The row scrolls on only while its last visible tab is still cut off, so it cannot scroll
        // past its end.
        if (canScrollDown())
            m_model.scrollDown();
        relayout();
        return;
    }
    const int i = tabAt(pos);
    // A click on a tab the model will not select changes nothing, but Click is still emitted for
    // every left click that misses both scrollers.
    if (i >= 0 && m_model.isSelectable(i)) {
        // Focus moves to the strip before the switch, so switchTo finds no focus in a page and
        // leaves it on the strip, where the arrow keys work.
        setFocus(Qt::MouseFocusReason);
        switchTo(i, true);
    }
    emit Click();
}

void OrvTab::mouseReleaseEvent(QMouseEvent *event)
{
    // When the popup is shown, the release is consumed and not passed to the base class.
    if (event->button() == Qt::RightButton && m_autoPopup && !m_inSwitch) {
        showPopupMenu(event->globalPosition().toPoint());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void OrvTab::mouseMoveEvent(QMouseEvent *event)
{
    // Repaints only when the hovered tab changes, not on every move.
    const int h = tabAt(event->position().toPoint());
    if (h != m_hover) {
        m_hover = h;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void OrvTab::leaveEvent(QEvent *event)
{
    if (m_hover != -1) {
        m_hover = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void OrvTab::keyPressEvent(QKeyEvent *event)
{
    // Keys that a page control did not use bubble up here; only the focused strip reacts.
    const int s = tabStyle();
    // Only the focused strip reacts; keys that a page control did not use arrive here too and are
    // passed on unless the strip has focus.
    if (!hasFocus() || m_inSwitch || s == TabModel::StyleWizard || s == TabModel::StyleLocked) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Left and Down go back, Up and Right go forward, in both the row and the Outlook looks.
    int t = -1;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        t = m_model.previousSelectable(currTab());
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        t = m_model.nextSelectable(currTab());
        break;
    case Qt::Key_Menu:
        if (m_autoPopup) {
            const QRect r = tabRect(currTab());
            // The menu opens under the current tab, or at the strip's top-left corner when that
            // tab is not shown.
            showPopupMenu(mapToGlobal(r.isEmpty() ? QPoint(0, 0) : r.bottomLeft()));
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // A -1 means there is no selectable neighbour; the key is still accepted.
    if (t >= 0)
        switchTo(t, false);
    event->accept();
}

QMenu *OrvTab::showPopupMenu(const QPoint &globalPos)
{
    // The menu is deleted when it closes and, being a child of the strip, with the strip; the
    // returned pointer is only good until then.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuKarteikarten"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(QStringLiteral("Karteikarten"));
    menu->addSection(QStringLiteral("Karteikarten"));
    for (int i = 0; i < numTabs(); ++i) {
        if (!tabVisible(i))
            continue;
        QAction *a = menu->addAction(m_icons.value(i), tabCaption(i));
        a->setCheckable(true);
        a->setChecked(i == currTab());
        a->setEnabled(tabEnabled(i));
        // Menu picks go through switchTo, so Switch can cancel them as it does clicks.
        connect(a, &QAction::triggered, this, [this, i] { switchTo(i, false); });
    }
    menu->popup(globalPos);
    return menu;
}

void OrvTab::resizeEvent(QResizeEvent *event)
{
    // The current tab is first scrolled into view, then leftTab is moved back as far as the
    // current tab stays shown, then the final layout is made.
    QWidget::resizeEvent(event);
    ensureCurrentShown();
    pullBackLeftTab();
    relayout();
}

void OrvTab::pullBackLeftTab()
{
    // A wider strip shows the tabs left of the first one again, as long as the current tab
    // stays in view.
    if (tabStyle() >= TabModel::StyleWizard)
        return;
    relayout();
    while (leftTab() > 0) {
        const int before = leftTab();
        m_model.setLeftTab(before - 1);
        relayout();
        if (tabRect(currTab()).isEmpty()) {
            m_model.setLeftTab(before);
            relayout();
            break;
        }
    }
}

bool OrvTab::event(QEvent *event)
{
    // A page's layout asks for more or less room: the window's layout must hear of it.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void OrvTab::changeEvent(QEvent *event)
{
    // Fonts and styles change the row height and the tab widths, so the rectangles are rebuilt
    // before the base class handles the event.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayout();
    QWidget::changeEvent(event);
}

QSize OrvTab::pageFrame() const
{
    // What the strip itself takes around the page area, at any size.
    const QSize probe(2000, 2000);
    // At the 2000 by 2000 probe, the button top follows wizardButtonsTop's formula, and the page
    // rectangle's size is subtracted from the probe. Example: a page rectangle of 1996 by 1971
    // gives a frame of 4 by 29.
    const QRect area = m_model.pageRect(probe, tabHeight(), wizardPictureWidth(),
                                        probe.height() - 10 - m_wizard[0]->sizeHint().height());
    return probe - area.size();
}

QSize OrvTab::pagesMinimumSize() const
{
    QSize need(0, 0);
    // Width and height are maximised separately, so they may come from different pages.
    for (const auto &c : m_containers)
        if (c && c->placedOnTab() >= 0)
            need = need.expandedTo(c->minimumSizeHint());
    return need;
}

QSize OrvTab::sizeHint() const
{
    // Every page whole, and every tab in one row.
    QSize s = minimumSizeHint().expandedTo(QSize(520, 380));
    const int st = tabStyle();
    if (st == TabModel::StyleText || st == TabModel::StyleIcons) {
        int total = 0;
        for (int i = 0; i < numTabs(); ++i)
            if (tabVisible(i))
                total += tabWidth(i);
        s.setWidth(qMax(s.width(), total + 4));
    }
    return s;
}

QSize OrvTab::minimumSizeHint() const
{
    // The strip is never smaller than its largest page needs: no page is cut.
    const QSize base = tabStyle() == TabModel::StyleOutlook ? QSize(260, 200) : QSize(160, 120);
    return base.expandedTo(pagesMinimumSize() + pageFrame());
}

// ---- painting --------------------------------------------------------------------------

void OrvTab::paintEvent(QPaintEvent *)
{
    // With redraw off nothing is painted, not even the frame.
    if (!m_redraw)
        return;
    QPainter p(this);
    switch (tabStyle()) {
    case TabModel::StyleText:
    case TabModel::StyleIcons:
        paintTabRow(p);
        break;
    case TabModel::StyleOutlook:
        paintOutlook(p);
        break;
    case TabModel::StyleWizard:
        paintWizard(p);
        break;
    // The locked style and any other style get only a plain tab widget frame.
    default: {
        QStyleOptionTabWidgetFrame f;
        f.initFrom(this);
        f.rect = rect();
        f.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &f, &p, this);
        break;
    }
    }
}

// Draws a raised button panel with an arrow 3 pixels inside it; the scroller reads enabled only
// when its own flag and the strip are both enabled, and disabled arrows use the disabled palette.
// vertical gives up and down arrows for the Outlook column, otherwise left and right.
void OrvTab::paintScroller(QPainter &p, const QRect &r, bool up, bool vertical, bool enabled)
{
    QStyleOptionButton b;
    b.initFrom(this);
    b.rect = r;
    b.state = QStyle::State_Raised;
    if (enabled && isEnabled())
        b.state |= QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &b, &p, this);
    QStyleOption a;
    a.initFrom(this);
    a.rect = r.adjusted(3, 3, -3, -3);
    a.state = b.state;
    if (!(b.state & QStyle::State_Enabled))
        a.palette.setCurrentColorGroup(QPalette::Disabled);
    const QStyle::PrimitiveElement arrow =
        vertical ? (up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown)
                 : (up ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight);
    style()->drawPrimitive(arrow, &a, &p, this);
}

void OrvTab::paintTabRow(QPainter &p)
{
    const int th = tabHeight();
    // The frame starts this many pixels above the row's bottom, so the selected tab can merge with
    // it.
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    QStyleOptionTabWidgetFrame f;
    f.initFrom(this);
    f.shape = QTabBar::RoundedNorth;
    f.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    f.rect = QRect(0, th - overlap, width(), height() - th + overlap);
    f.selectedTabRect = tabRect(currTab());
    f.tabBarRect = QRect(0, 0, width(), th);
    f.tabBarSize = QSize(width(), th);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &f, &p, this);

    // Shown tabs in index order, which is also their left-to-right order.
    QVector<int> shown;
    for (int i = 0; i < m_tabRects.size(); ++i)
        if (!m_tabRects[i].isEmpty())
            shown << i;
    auto drawTab = [&](int k) {
        const int i = shown[k];
        QStyleOptionTab o;
        o.initFrom(this);
        o.shape = QTabBar::RoundedNorth;
        o.rect = m_tabRects[i];
        o.text = tabCaption(i);
        if (tabStyle() == TabModel::StyleIcons) {
            o.icon = m_icons.value(i);
            o.iconSize = QSize(iconPixels(), iconPixels());
        }
        // initFrom copies focus, hover and selection from the strip as a whole; these are cleared
        // and set per tab below.
        o.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Selected);
        if (tabEnabled(i) && isEnabled())
            o.state |= QStyle::State_Enabled;
        else {
            o.state &= ~QStyle::State_Enabled;
            o.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        if (i == currTab())
            o.state |= QStyle::State_Selected | (hasFocus() ? QStyle::State_HasFocus : QStyle::State_None);
        if (i == m_hover && tabEnabled(i))
            o.state |= QStyle::State_MouseOver;
        // The position and neighbour flags let the style round and join the tab edges.
        o.position = shown.size() == 1            ? QStyleOptionTab::OnlyOneTab
                     : k == 0                     ? QStyleOptionTab::Beginning
                     : k == int(shown.size()) - 1 ? QStyleOptionTab::End
                                                  : QStyleOptionTab::Middle;
        o.selectedPosition = (k > 0 && shown[k - 1] == currTab()) ? QStyleOptionTab::PreviousIsSelected
                             : (k + 1 < shown.size() && shown[k + 1] == currTab())
                                 ? QStyleOptionTab::NextIsSelected
                                 : QStyleOptionTab::NotAdjacent;
        style()->drawControl(QStyle::CE_TabBarTab, &o, &p, this);
        if (i == currTab() && hasFocus()) {
            QStyleOptionFocusRect fr;
            fr.initFrom(this);
            fr.rect = o.rect.adjusted(4, 4, -4, -3);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, this);
        }
    };
    // The selected tab is skipped here and painted last.
    int selectedK = -1;
    for (int k = 0; k < shown.size(); ++k) {
        if (shown[k] == currTab())
            selectedK = k;
        else
            drawTab(k);
    }
    if (selectedK >= 0) {
        // On top, so it joins the page frame; some styles paint a selected tab taller than its
        // rectangle, which must not shade the page below it.
        p.save();
        p.setClipRect(QRect(0, 0, width(), th + overlap));
        drawTab(selectedK);
        p.restore();
    }

    if (!m_scrollUp.isEmpty()) {
        // The left scroller is enabled once the row is scrolled, and the right one while tabs are
        // still cut off.
        paintScroller(p, m_scrollUp, true, false, leftTab() > 0);
        paintScroller(p, m_scrollDown, false, false, canScrollDown());
    }
}

void OrvTab::paintOutlook(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRect bar(0, 0, kOutlookBarWidth, height());
    QLinearGradient g(0, 0, bar.width(), 0);
    g.setColorAt(0, QColor(0x4d, 0x61, 0x78));
    g.setColorAt(1, QColor(0x3e, 0x4f, 0x63));
    p.fillRect(bar, g);
    p.setPen(QColor(0x2c, 0x38, 0x46));
    p.drawLine(bar.topRight(), bar.bottomRight());

    const QColor highlight = palette().color(QPalette::Highlight);
    const int px = iconPixels();
    for (int i = 0; i < m_tabRects.size(); ++i) {
        const QRect r = m_tabRects[i];
        if (r.isEmpty())
            continue;
        const bool enabled = tabEnabled(i) && isEnabled();
        // The current tab is highlighted even when disabled; hover shows only on enabled tabs.
        if (i == currTab()) {
            p.setPen(highlight.lighter(140));
            p.setBrush(highlight);
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        } else if (i == m_hover && enabled) {
            p.setPen(QColor(255, 255, 255, 70));
            p.setBrush(QColor(255, 255, 255, 38));
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        const QIcon icon = m_icons.value(i);
        if (!icon.isNull()) {
            const QPixmap pm =
                icon.pixmap(QSize(px, px), devicePixelRatioF(), enabled ? QIcon::Normal : QIcon::Disabled);
            // The icon is centred horizontally, 7 pixels below the button's top.
            p.drawPixmap(r.left() + (r.width() - px) / 2, r.top() + 7, pm);
        }
        QColor text = Qt::white;
        if (!enabled)
            text.setAlpha(110);
        p.setPen(text);
        // The caption sits below the icon and is elided to the button's width.
        const QRect textRect(r.left() + 2, r.top() + 9 + px, r.width() - 4, fontMetrics().height() + 2);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
                   fontMetrics().elidedText(tabCaption(i), Qt::ElideRight, textRect.width()));
        if (i == currTab() && hasFocus()) {
            QPen dots(QColor(255, 255, 255, 180), 1, Qt::DotLine);
            p.setPen(dots);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(r).adjusted(3.5, 3.5, -3.5, -3.5), 3, 3);
        }
    }
    if (!m_scrollUp.isEmpty()) {
        // Each Outlook scroller is drawn only when it can scroll.
        if (leftTab() > 0)
            paintScroller(p, m_scrollUp, true, true, true);
        if (canScrollDown())
            paintScroller(p, m_scrollDown, false, true, true);
    }

    // Page title above the page area.
    const QRect title(kOutlookBarWidth + 5, 2, width() - kOutlookBarWidth - 10, 24);
    QLinearGradient tg(title.topLeft(), title.topRight());
    tg.setColorAt(0, highlight.darker(115));
    tg.setColorAt(1, highlight.lighter(150));
    p.setPen(Qt::NoPen);
    p.setBrush(tg);
    p.drawRoundedRect(QRectF(title), 3, 3);
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    p.setFont(f);
    p.setPen(palette().color(QPalette::HighlightedText));
    int textLeft = title.left() + 8;
    // The title's icon is always drawn at 16 pixels, whatever iconSize is set.
    if (const QIcon icon = m_icons.value(currTab()); !icon.isNull()) {
        p.drawPixmap(textLeft, title.top() + (title.height() - 16) / 2, icon.pixmap(16, 16));
        textLeft += 22;
    }
    const QRect tr(textLeft, title.top(), title.right() - textLeft - 4, title.height());
    p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(outlookCaption(currTab()), Qt::ElideRight, tr.width()));
}

void OrvTab::paintWizard(QPainter &p)
{
    const int top = wizardButtonsTop();
    // The picture takes the left column down to 12 pixels above the buttons; with no picture set,
    // a generated one of that size is drawn, and a set picture is scaled into the column.
    const QRect pic(0, 0, wizardPictureWidth(), qMax(0, top - 12));
    if (!pic.isEmpty()) {
        if (m_wizardPicture.isNull())
            p.drawPixmap(pic.topLeft(), PageIcon::wizardPicture(pic.size()));
        else
            p.drawPixmap(pic, m_wizardPicture);
    }
    // Etched line above the buttons.
    const int y = top - 9;
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, y, width(), y);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, y + 1, width(), y + 1);
}
