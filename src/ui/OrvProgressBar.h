#pragma once
// The program's block progress bar. Callers drive it with FloodInit(steps), Flood() once per
// step and FloodEnd(); style 1 is the traffic light of the translation editor's width gauge.
#include "ui/ProgressModel.h"

#include <QColor>
#include <QWidget>

class OrvProgressBar : public QWidget
{
    Q_OBJECT
  public:
    explicit OrvProgressBar(QWidget *parent = nullptr);

    void FloodInit(int steps);
    // One step; a percentage above 0 or a number of remaining steps other than 0 sets the
    // position directly.
    void Flood(double percentDone = 0, double remainingSteps = 0);
    void FloodEnd();
    void FloodStart();

    int floodWidth() const { return m_model.floodWidth(); }
    void setFloodWidth(int px);
    int floodHeight() const { return m_model.floodHeight(); }
    void setFloodHeight(int px);
    int floodSpace() const { return m_model.floodSpace(); }
    void setFloodSpace(int px);
    void FloodSizeDefault();

    int panelBorderStyle() const { return m_model.panelBorderStyle(); }
    void setPanelBorderStyle(int style);
    int progressBarStyle() const { return m_model.progressBarStyle(); }
    void setProgressBarStyle(int style);
    QColor progressBarColor() const { return m_color; }
    void setProgressBarColor(const QColor &c);

    const ProgressModel &model() const { return m_model; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    int frameWidth() const;
    void geometryChanged();
    void refresh();

    ProgressModel m_model;
    QColor m_color{0x00, 0x00, 0x80};
};

using OrvProgressBarWidget = OrvProgressBar;
