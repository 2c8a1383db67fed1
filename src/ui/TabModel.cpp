/*
 * Holds parallel per-tab lists (captions, outlook captions, enabled and visible flags) that
 * setCaption and addTab keep at equal length. setCurrTab changes the current tab and lets an
 * optional SwitchHandler cancel the change. Clearing a flag on the current tab first moves away,
 * using replacementFor.
 */
#include "ui/TabModel.h"

TabModel::TabModel()
{
    setCaption(QStringLiteral("Tab1"));
    // setCaption sets m_hasAdded to true, so it is cleared again here; the first addTab then
    // replaces the placeholder.
    m_hasAdded = false;
}

void TabModel::setCaption(const QString &joined)
{
    // Splitting an empty string still yields one empty caption, so there is always at least one
    // tab and n - 1 is never negative.
    m_captions = joined.split(QLatin1Char('|'));
    m_hasAdded = true;
    const int n = m_captions.size();
    // Existing flags are kept; new entries get an empty outlook caption and true flags.
    m_outlook.resize(n);
    m_enabled.resize(n, true);
    m_visible.resize(n, true);
    m_curr = qBound(0, m_curr, n - 1);
    m_left = qBound(0, m_left, n - 1);
}

int TabModel::addTab(const QString &caption, const QString &outlookCaption)
{
    // The strip starts with one placeholder tab; the first real page takes its place.
    if (!m_hasAdded) {
        // Index 0 always exists, because setCaption always leaves at least one tab.
        m_captions[0] = caption;
        m_outlook[0] = outlookCaption;
        m_hasAdded = true;
        return 0;
    }
    m_hasAdded = true;
    m_captions << caption;
    m_outlook << outlookCaption;
    m_enabled << true;
    m_visible << true;
    return m_captions.size() - 1;
}

bool TabModel::setTabCaption(int i, const QString &text)
{
    if (!valid(i) || text.isEmpty())
        return false;
    m_captions[i] = text;
    return true;
}

QString TabModel::outlookCaption(int i) const
{
    if (!valid(i))
        return {};
    return m_outlook[i].isEmpty() ? m_captions[i] : m_outlook[i];
}

void TabModel::setOutlookCaption(int i, const QString &text)
{
    if (valid(i))
        m_outlook[i] = text;
}

QString TabModel::joinFlags(const QVector<bool> &flags)
{
    QStringList out;
    for (bool f : flags)
        out << (f ? QStringLiteral("1") : QStringLiteral("0"));
    return out.join(QLatin1Char('|'));
}

bool TabModel::setTabEnabled(int i, bool on, const SwitchHandler &onSwitch)
{
    return setFlag(m_enabled, i, on, onSwitch);
}

bool TabModel::setTabVisible(int i, bool on, const SwitchHandler &onSwitch)
{
    return setFlag(m_visible, i, on, onSwitch);
}

bool TabModel::setFlag(QVector<bool> &flags, int i, bool on, const SwitchHandler &onSwitch)
{
    if (!valid(i))
        return false;
    // A move is needed only when the current tab loses a flag it still has.
    if (!on && i == m_curr && flags[i]) {
        const int r = replacementFor(i);
        if (r < 0)
            return false;
        // Move first: if the owner refuses the move, the current tab must stay usable.
        if (!setCurrTab(r, false, onSwitch))
            return false;
    }
    flags[i] = on;
    return true;
}

bool TabModel::setCurrTab(int t, bool byClick, const SwitchHandler &onSwitch)
{
    if (!valid(t) || !isSelectable(t))
        return false;
    m_byClick = byClick;
    const int old = m_curr;
    m_curr = t;
    // m_curr already holds the new tab while the handler runs, so the handler sees the new tab as
    // current.
    if (t != old && onSwitch) {
        const bool cancel = onSwitch(old, t);
        // A handler may itself have chosen another tab; only undo our own change.
        if (cancel && m_curr == t)
            m_curr = old;
    }
    // Scrolls the strip back so the current tab is never left of the first shown one.
    if (m_curr < m_left)
        m_left = m_curr;
    return m_curr == t;
}

void TabModel::setLeftTab(int t)
{
    m_left = qBound(0, t, qMax(0, numTabs() - 1));
}

int TabModel::previousSelectable(int from) const
{
    // A `from` past the end is clamped, so the search starts at the last tab.
    for (int i = qMin(from, numTabs()) - 1; i >= 0; --i)
        if (isSelectable(i))
            return i;
    return -1;
}

int TabModel::nextSelectable(int from) const
{
    for (int i = qMax(from, -1) + 1; i < numTabs(); ++i)
        if (isSelectable(i))
            return i;
    return -1;
}

int TabModel::replacementFor(int i) const
{
    const int next = nextSelectable(i);
    // The next selectable tab is preferred; only if none follows is an earlier one taken.
    return next >= 0 ? next : previousSelectable(i);
}

QRect TabModel::pageRect(QSize strip, int tabHeight, int wizardPictureRight, int wizardButtonsTop) const
{
    const int w = strip.width();
    const int h = strip.height();
    QRect r;
    switch (m_style) {
    case StyleOutlook:
        // Outlook style keeps a fixed 125-pixel column on the left for its captions.
        r = QRect(125, 28, w - 130, h - 33);
        break;
    case StyleWizard: {
        const int left = wizardPictureRight + 15;
        // The wizard page runs from y 8 down to 27 pixels above the buttons.
        r = QRect(left, 8, w - 20 - left, wizardButtonsTop - 27 - 8);
        break;
    }
    case StyleLocked:
        r = QRect(3, 4, w - 9, h - 7);
        break;
    default:
        r = QRect(3, tabHeight + 4, w - 9, h - tabHeight - 7);
        break;
    }
    // Negative sizes from a small strip are clamped to zero.
    return QRect(r.topLeft(), QSize(qMax(0, r.width()), qMax(0, r.height())));
}
