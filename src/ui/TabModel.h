#pragma once
// State and switching rules of the program's tab strip: captions, per-tab flags, the current
// and first shown tab, and where the current page goes. The strip widget draws this model.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class TabModel
{
  public:
    enum Style { StyleText = 0, StyleIcons = 1, StyleOutlook = 2, StyleWizard = 3, StyleLocked = 4 };
    // Asked before the current tab changes; returns true to cancel the change.
    using SwitchHandler = std::function<bool(int oldTab, int newTab)>;

    TabModel();

    // All captions joined by "|"; setting it defines the tabs.
    QString caption() const { return m_captions.join(QLatin1Char('|')); }
    void setCaption(const QString &joined);
    // Appends a tab; the first call replaces the default single tab "Tab1".
    int addTab(const QString &caption, const QString &outlookCaption = {});
    int numTabs() const { return m_captions.size(); }

    QString tabCaption(int i) const { return valid(i) ? m_captions[i] : QString(); }
    // An empty caption is ignored: it would change the number of tabs.
    bool setTabCaption(int i, const QString &text);
    QString outlookCaption(int i) const;
    void setOutlookCaption(int i, const QString &text);

    bool tabEnabled(int i) const { return valid(i) && m_enabled[i]; }
    bool tabVisible(int i) const { return valid(i) && m_visible[i]; }
    QString enabledFlags() const { return joinFlags(m_enabled); }
    QString visibleFlags() const { return joinFlags(m_visible); }
    bool isSelectable(int i) const { return tabEnabled(i) && tabVisible(i); }
    // Clearing the flag of the current tab first moves to another tab; false when refused.
    bool setTabEnabled(int i, bool on, const SwitchHandler &onSwitch = {});
    bool setTabVisible(int i, bool on, const SwitchHandler &onSwitch = {});

    int currTab() const { return m_curr; }
    // Returns true when `t` is the current tab afterwards.
    bool setCurrTab(int t, bool byClick = false, const SwitchHandler &onSwitch = {});
    bool tabSwitchedByClick() const { return m_byClick; }

    int leftTab() const { return m_left; }
    void setLeftTab(int t);
    void scrollUp() { setLeftTab(m_left - 1); }
    void scrollDown() { setLeftTab(m_left + 1); }

    int style() const { return m_style; }
    void setStyle(int s) { m_style = (s >= 0 && s <= 4) ? s : 0; }

    // Nearest selectable tab before / after `from`; -1 when there is none.
    int previousSelectable(int from) const;
    int nextSelectable(int from) const;
    // Where the current tab goes when tab i can no longer be current.
    int replacementFor(int i) const;

    // Page area inside the strip for the current style. `tabHeight` is the height of the tab
    // row, `wizardPictureRight` the right edge of the wizard picture and `wizardButtonsTop` the
    // top of the wizard buttons.
    QRect pageRect(QSize strip, int tabHeight, int wizardPictureRight, int wizardButtonsTop) const;

  private:
    bool valid(int i) const { return i >= 0 && i < m_captions.size(); }
    bool setFlag(QVector<bool> &flags, int i, bool on, const SwitchHandler &onSwitch);
    static QString joinFlags(const QVector<bool> &flags);

    QStringList m_captions;
    QStringList m_outlook;
    QVector<bool> m_enabled;
    QVector<bool> m_visible;
    int m_curr = 0;
    int m_left = 0;
    int m_style = StyleText;
    bool m_byClick = false;
    bool m_hasAdded = false; // the default caption "Tab1" was replaced
};
