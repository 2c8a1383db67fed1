#pragma once
// The "Über" page: program name and version, the translator's credit and where the diary lives.
#include <QWidget>

class QLabel;

class AboutPage : public QWidget
{
    Q_OBJECT
  public:
    explicit AboutPage(QWidget *parent = nullptr);
    // Refreshes the texts (language, data folder) before the page is shown.
    void refresh();

  private:
    QLabel *m_title, *m_claim, *m_translator, *m_folders;
};
