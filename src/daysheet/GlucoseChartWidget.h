#pragma once
// The glucose chart of the day sheet: 7 bands x 8 columns of cells (shpZ<band><column>, band 1
// at the bottom) and one value label per column (lblBZ1..8) that sits in its band's cell.
// The chart fills the room it is given: columns share its width, bands its height, equally.
#include <QWidget>
#include <array>

class QFrame;
class QLabel;

class GlucoseChartWidget : public QWidget
{
    Q_OBJECT
  public:
    // The smallest cell (960 x 330 twips); the chart never gets smaller than 8 x 7 of them.
    static constexpr int kCellWidth = 64;
    static constexpr int kCellHeight = 22;

    explicit GlucoseChartWidget(QWidget *parent = nullptr);

    // Colours 0xRRGGBB per band (index 1..7); applied only when the scheme changed.
    void setBandColours(const std::array<quint32, 8> &colours);
    quint32 bandColour(int band) const { return m_colours[band]; }

    // Places column `column` (1..8) in `band` (1..7), or hides it for band 0.
    void placeValue(int column, const QString &text, int band);
    void hideValue(int column);
    QLabel *valueLabel(int column) const { return m_values[column - 1]; }
    QRect cellRect(int column, int band) const;
    // The cell under a point (band 0 when none).
    std::pair<int, int> cellAt(const QPoint &pos) const;
    // Top edge of band `band` (1..7) in a chart of `height` pixels; band 8 gives the top of the
    // chart, band 0 its last pixel row. The threshold scale beside the chart uses it too.
    static int bandTop(int band, int height);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  signals:
    void cellClicked(int column, int band);
    // The cells moved (the chart was resized): boxes laid over a cell follow.
    void cellsMoved();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void placeLabel(int column);

    std::array<std::array<QFrame *, 8>, 7> m_cells{};
    std::array<QLabel *, 8> m_values{};
    std::array<int, 8> m_valueBands{}; // band each shown value sits in, 0 = hidden
    std::array<quint32, 8> m_colours{};
};
