/*
 * Keeps counting state (steps, counter, percent) apart from geometry (inner width, block width and
 * spacing). Each geometry setter reruns recomputeBlocks, so m_blocks always matches the current
 * sizes. lastShown maps the progress onto blocks, and firstBlockX centres the row.
 */
#include "ui/ProgressModel.h"

#include <cmath>

void ProgressModel::floodInit(int steps)
{
    m_steps = qMax(0, steps);
    m_counter = 0;
    m_percent = 0;
}

void ProgressModel::flood(double percent, double remaining)
{
    // Non-finite values count as not given.
    if (!std::isfinite(percent))
        percent = 0;
    if (!std::isfinite(remaining))
        remaining = 0;
    ++m_counter;
    if (percent > 0) {
        percent = qMin(percent, 100.0);
        // With 40 steps, 25 percent gives counter 10.
        m_counter = int(std::floor(m_steps * percent / 100.0));
        m_percent = percent;
    }
    if (remaining != 0)
        m_counter = int(qBound(-1e9, m_steps - remaining, 1e9));
    m_counter = qBound(0, m_counter, m_steps);
}

void ProgressModel::setInnerWidth(int px)
{
    m_innerWidth = qMax(0, px);
    recomputeBlocks();
}

void ProgressModel::recomputeBlocks()
{
    // Seven pixels are reserved; inner 160 with width 7 and space 2 gives 153 / 9 = 17 blocks.
    m_blocks = qMax(0, (m_innerWidth - 7) / (m_floodWidth + m_floodSpace));
}

int ProgressModel::lastShown() const
{
    if (m_blocks == 0)
        return -1;
    // Without steps only a percentage can place the bar.
    if (m_steps <= 0)
        return qBound(-1, int(std::floor(m_percent * m_blocks / 100.0)) - 1, m_blocks - 1);
    // The 64-bit product avoids overflow; counter 10 of 40 with 17 blocks gives 4, so the last
    // shown index is 3.
    return qBound(-1, int(qint64(m_counter) * m_blocks / m_steps) - 1, m_blocks - 1);
}

int ProgressModel::firstBlockX() const
{
    // With 17 blocks the row is 17 * 9 - 2 = 151 wide, so in 160 pixels block 0 starts at 4.
    const int row = m_blocks * (m_floodWidth + m_floodSpace) - m_floodSpace;
    return qMax(0, (m_innerWidth - row) / 2);
}

void ProgressModel::setFloodWidth(int px)
{
    m_floodWidth = qMax(1, px);
    recomputeBlocks();
}

void ProgressModel::setFloodSpace(int px)
{
    m_floodSpace = qMax(0, px);
    recomputeBlocks();
}

void ProgressModel::floodSizeDefault()
{
    m_floodWidth = kDefaultFloodWidth;
    m_floodHeight = kDefaultFloodHeight;
    m_floodSpace = kDefaultFloodSpace;
    recomputeBlocks();
}

ProgressModel::BlockKind ProgressModel::blockKind(int i) const
{
    if (m_barStyle == 0)
        return Plain;
    // In traffic-light style the last two blocks are red and the three before them orange.
    if (i >= m_blocks - 2)
        return Red;
    if (i >= m_blocks - 5)
        return Orange;
    return Green;
}
