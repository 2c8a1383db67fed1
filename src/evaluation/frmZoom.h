#pragma once
// The zoom window: the statistics picture enlarged in a window of its own, resizable, redrawn
// 500 ms after the last change of size, with its own hover label.
#include <QRect>
#include <QWidget>

class QTimer;
class StatPictureWidget;

class frmZoom : public QWidget
{
    Q_OBJECT
  public:
    explicit frmZoom(QWidget *parent = nullptr);
    ~frmZoom() override;

    StatPictureWidget *picture() const { return m_picture; }
    QTimer *redrawTimer() const { return m_tmrRedraw; }

    // Where the window goes beside the main window: above, below, left or right of it where
    // there is room (all in pixels of the usable screen area); an empty rectangle leaves the
    // choice to the window system.
    static QRect Platzierung(const QRect &screen, const QRect &mainWindow, int pictureWidth);

  signals:
    // The redraw timer fired: draw the picture at its new size.
    void redrawRequested();
    // The window was closed (fbZoom cleared).
    void closed();

  protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    StatPictureWidget *m_picture = nullptr;
    QTimer *m_tmrRedraw = nullptr;
};
