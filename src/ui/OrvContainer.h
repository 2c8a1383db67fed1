#pragma once
// Page container of the tab strip: names the page it belongs to; the strip shows the container
// of the current page and hides all others.
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

class OrvContainer : public QWidget
{
    Q_OBJECT
  public:
    explicit OrvContainer(QWidget *parent = nullptr);

    // Page index; a negative value ties the container to no page (the strip leaves it alone).
    int placedOnTab() const { return m_placedOnTab; }
    void setPlacedOnTab(int tab);

    // Scale the controls inside with the container (only for pages without a layout).
    bool autoSizeChildren() const { return m_autoSize; }
    void setAutoSizeChildren(bool on) { m_autoSize = on; }

  signals:
    void placedOnTabChanged();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    int m_placedOnTab = 0;
    bool m_autoSize = false;
    QSize m_recordedSize;
    QVector<QPair<QPointer<QWidget>, QRect>> m_recorded;
};

using OrvContainerWidget = OrvContainer;
