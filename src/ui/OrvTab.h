#pragma once
// The program's page strip in five looks: tabs with text (0), tabs with symbols (1), the
// "Outlook" bar of large buttons with scroll buttons and a page title (2), the wizard frame
// with its four buttons (3), and a bare page area whose tabs cannot be clicked (4).
//
// Usage in a main window:
//
//   auto *tab = new OrvTab(this);
//   tab->setObjectName("tabMain");
//   tab->addPage(profilPage, GetLanguageText(..), outlookTitle, PageIcon::icon(PageIcon::Profil));
//   ... five more pages ...
//   connect(tab, &OrvTab::Switch, this, [this](int oldTab, int newTab, bool *cancel) {
//       if (oldTab == 4 && !LeaveSettingsPage()) *cancel = true;   // keep the user on the page
//   });
//   tab->setTabStyle(layoutSetting);   // look changes at once; current page stays
//   tab->setCurrTab(1);
//
// `Switch` is emitted before the current tab changes (connect directly, not queued); setting
// *cancel keeps the old tab. `currentChanged` follows a completed change. Pages are wrapped in
// an OrvContainer; the strip shows the current one and hides the others.
#include "ui/TabModel.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <QWidget>

class OrvContainer;
class QMenu;
class QPushButton;
class QTimer;

class OrvTab : public QWidget
{
    Q_OBJECT
  public:
    enum WizardButton { WizardFinish = 0, WizardNext = 1, WizardBack = 2, WizardCancelButton = 3 };

    explicit OrvTab(QWidget *parent = nullptr);
    ~OrvTab() override;

    // Appends a tab whose page is `page` (wrapped in a container unless it is one already).
    int addPage(QWidget *page, const QString &caption, const QString &outlookCaption = {},
                const QIcon &icon = {});
    // A container with its own `PlacedOnTab`, e.g. when the tabs come from `setCaption`.
    void addContainer(OrvContainer *container);
    QWidget *page(int i) const;
    OrvContainer *container(int i) const;

    QString caption() const { return m_model.caption(); }
    void setCaption(const QString &joined);
    int numTabs() const { return m_model.numTabs(); }
    QString tabCaption(int i) const { return m_model.tabCaption(i); }
    void setTabCaption(int i, const QString &text);
    QString outlookCaption(int i) const { return m_model.outlookCaption(i); }
    void setOutlookCaption(int i, const QString &text);
    QIcon tabIcon(int i) const { return m_icons.value(i); }
    void setTabIcon(int i, const QIcon &icon);

    bool tabEnabled(int i) const { return m_model.tabEnabled(i); }
    bool tabVisible(int i) const { return m_model.tabVisible(i); }
    // Disabling or hiding the current tab moves to the next usable tab first; returns false
    // when that is impossible or the move was cancelled.
    bool setTabEnabled(int i, bool on);
    bool setTabVisible(int i, bool on);

    int currTab() const { return m_model.currTab(); }
    // Returns true when `t` is current afterwards (unknown, disabled or hidden tabs are ignored).
    bool setCurrTab(int t);
    int currentIndex() const { return currTab(); }
    bool setCurrentIndex(int t) { return setCurrTab(t); }
    int leftTab() const { return m_model.leftTab(); }
    void setLeftTab(int t);
    bool tabSwitchedByClick() const { return m_model.tabSwitchedByClick(); }
    int numTabsVisible() const { return m_numTabsVisible; }

    int tabStyle() const { return m_model.style(); }
    void setTabStyle(int style);
    using QWidget::setStyle;
    void setStyle(int style) { setTabStyle(style); }
    // 0: 16-pixel symbols, otherwise 32 pixels.
    int iconSize() const { return m_iconSize; }
    void setIconSize(int size);

    bool showTabScrollers() const { return m_showScrollers; }
    void setShowTabScrollers(bool on);
    bool autoCenterTab() const { return m_autoCenter; }
    void setAutoCenterTab(bool on) { m_autoCenter = on; }
    bool tabSwitchPreview() const { return m_preview; }
    void setTabSwitchPreview(bool on) { m_preview = on; }
    bool autoShowPopupMenu() const { return m_autoPopup; }
    void setAutoShowPopupMenu(bool on) { m_autoPopup = on; }
    // False suspends painting and page placement while several properties change.
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);

    QString wizardButtonCaption(int i) const;
    void setWizardButtonCaption(int i, const QString &text);
    bool wizardButtonEnabled(int i) const;
    void setWizardButtonEnabled(int i, bool on);
    bool wizardButtonVisible(int i) const;
    void setWizardButtonVisible(int i, bool on);
    QPushButton *wizardButton(int i) const;
    QPixmap wizardPicture() const { return m_wizardPicture; }
    void setWizardPicture(const QPixmap &pm);
    // Runs what the wizard button does (also used by the buttons themselves).
    void pressWizardButton(int i);

    // Geometry, for tests and owners that draw over the strip.
    int tabHeight() const;
    QRect tabRect(int i) const; // empty when the tab is not shown
    QRect pageArea() const;
    QRect scrollerRect(bool up) const;

    // Opens the "Karteikarten" menu with one entry per tab at `globalPos` (not blocking).
    QMenu *showPopupMenu(const QPoint &globalPos);

    // At least the largest page's minimum plus the strip around it; the hint also fits all tabs.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void Switch(int oldTab, int newTab, bool *cancel);
    void currentChanged(int index);
    void WizardComplete(int currTab, bool *cancel);
    void WizardSwitch(int currTab, int newTab, bool *cancel);
    void WizardCancel();
    void Click();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

  private:
    bool switchTo(int t, bool byClick);
    TabModel::SwitchHandler switchHandler();
    void afterChange(int oldTab);
    void relayout();
    void placePages();
    void layoutWizardButtons();
    void ensureCurrentShown();
    void pullBackLeftTab();
    QSize pageFrame() const;
    QSize pagesMinimumSize() const;
    int tabAt(const QPoint &pos) const;
    int tabWidth(int i) const;
    int iconPixels() const;
    int outlookButtonHeight() const;
    int wizardPictureWidth() const;
    int wizardButtonsTop() const;
    void paintTabRow(class QPainter &p);
    void paintOutlook(class QPainter &p);
    void paintWizard(class QPainter &p);
    void paintScroller(class QPainter &p, const QRect &r, bool up, bool vertical, bool enabled);
    bool canScrollDown() const;

    TabModel m_model;
    QVector<QIcon> m_icons;
    QVector<QPointer<QWidget>> m_pages;
    QVector<QPointer<OrvContainer>> m_containers;
    QVector<QRect> m_tabRects;
    QRect m_scrollUp, m_scrollDown;
    int m_numTabsVisible = 0;
    int m_hover = -1;
    int m_iconSize = 0;
    bool m_showScrollers = true;
    bool m_autoCenter = true;
    bool m_preview = false;
    bool m_autoPopup = false;
    bool m_redraw = true;
    int m_inSwitch = 0; // user input is ignored while an owner decides on a switch
    QPushButton *m_wizard[4] = {};
    QPixmap m_wizardPicture;
};

using OrvTabWidget = OrvTab;
