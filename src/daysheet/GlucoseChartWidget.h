#pragma once
// The glucose chart of the day sheet: 7 bands x 8 columns of cells (shpZ<band><column>, band 1
// at the bottom) and one value label per column (lblBZ1..8) that sits in its band's cell.
#include <QWidget>
#include <array>

class QFrame;
class QLabel;

class GlucoseChartWidget : public QWidget
{
    Q_OBJECT
  public:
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

  signals:
    void cellClicked(int column, int band);

  protected:
    void mousePressEvent(QMouseEvent *event) override;

  private:
    std::array<std::array<QFrame *, 8>, 7> m_cells{};
    std::array<QLabel *, 8> m_values{};
    std::array<quint32, 8> m_colours{};
};
