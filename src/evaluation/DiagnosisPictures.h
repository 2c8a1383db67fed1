#pragma once
// The trend arrows and grade smileys of the diagnosis page, drawn in code at any scale:
// four "better", four "worse" and five "about equal" arrows, five smileys (index = grade - 1;
// index 4 = not enough data), 18 pictures in all.
#include <QImage>
#include <QWidget>

enum class DiagBild { Besser, Schlechter, Gleich, Smiley };

// Grade colour: 0 very good .. 3 poor, 4 not enough data.
QColor DiagNotenFarbe(int index);
// Number of pictures of a kind (4 or 5).
int DiagBildAnzahl(DiagBild kind);
// The picture at `size` logical pixels for a device pixel ratio (transparent background).
QImage DiagBildZeichnen(DiagBild kind, int index, int size, qreal devicePixelRatio = 1.0);

// A clickable picture box (imgDiag, imgSmiley): keeps kind and index, draws them sharp at the
// screen's scale, reacts to a click and to Space or Enter when it has the focus.
class DiagBildWidget : public QWidget
{
    Q_OBJECT
  public:
    explicit DiagBildWidget(QWidget *parent = nullptr);
    // Shows a picture (index < 0: none).
    void setBild(DiagBild kind, int index);
    void clear() { setBild(DiagBild::Smiley, -1); }
    DiagBild kind() const { return m_kind; }
    int index() const { return m_index; }
    bool hasBild() const { return m_index >= 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    DiagBild m_kind = DiagBild::Smiley;
    int m_index = -1;
    QImage m_cache;
    qreal m_cacheRatio = 0;
    int m_cacheSize = 0;
};
