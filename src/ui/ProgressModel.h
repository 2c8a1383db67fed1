#pragma once
// Block arithmetic of the program's progress bar: how many blocks fit, how many a step shows,
// and which colour each block has. Pixels throughout; the widget only draws what this says.
#include <QtGlobal>

class ProgressModel
{
  public:
    static constexpr int kDefaultFloodWidth = 7;
    static constexpr int kDefaultFloodHeight = 11;
    static constexpr int kDefaultFloodSpace = 2;

    enum BlockKind { Plain, Green, Orange, Red };

    // Steps of the job; counter back to 0, nothing shown.
    void floodInit(int steps);
    // One step done; percent > 0 or remaining != 0 set the position directly instead.
    void flood(double percent = 0, double remaining = 0);
    // Back to the start with the same number of steps.
    void floodEnd() { floodInit(m_steps); }
    void floodStart() { floodInit(m_steps); }

    int steps() const { return m_steps; }
    int counter() const { return m_counter; }

    // Block geometry; `setInnerWidth` takes the width inside the frame.
    void setInnerWidth(int px);
    int innerWidth() const { return m_innerWidth; }
    int blockCount() const { return m_blocks; }
    int lastShown() const; // -1: none
    int shownCount() const { return lastShown() + 1; }
    int firstBlockX() const; // left edge of block 0 inside the frame, so the row is centred
    int blockX(int i) const { return firstBlockX() + i * (m_floodWidth + m_floodSpace); }

    int floodWidth() const { return m_floodWidth; }
    int floodHeight() const { return m_floodHeight; }
    int floodSpace() const { return m_floodSpace; }
    void setFloodWidth(int px);
    void setFloodHeight(int px) { m_floodHeight = qMax(1, px); }
    void setFloodSpace(int px);
    void floodSizeDefault();

    // 0 none, 1 sunken, 2 raised double frame.
    int panelBorderStyle() const { return m_borderStyle; }
    void setPanelBorderStyle(int s) { m_borderStyle = qBound(0, s, 2); }
    // 0 one colour, 1 traffic light.
    int progressBarStyle() const { return m_barStyle; }
    void setProgressBarStyle(int s) { m_barStyle = s == 1 ? 1 : 0; }
    BlockKind blockKind(int i) const;

    // The control's height follows the block height, and a new height sets the block height.
    int controlHeight() const { return m_floodHeight + (m_borderStyle == 2 ? 19 : 17); }
    void setControlHeight(int px) { m_floodHeight = qMax(1, px - (m_borderStyle == 2 ? 19 : 17)); }

  private:
    void recomputeBlocks();

    int m_floodWidth = kDefaultFloodWidth;
    int m_floodHeight = kDefaultFloodHeight;
    int m_floodSpace = kDefaultFloodSpace;
    int m_borderStyle = 1;
    int m_barStyle = 0;
    int m_innerWidth = 0;
    int m_blocks = 0;
    int m_steps = 0;
    int m_counter = 0;
    double m_percent = 0; // position when there are no steps to count
};
