#pragma once
// Editor of the basal and bolus insulin lists and, for type 2, the tablet list. Each list is
// saved into the profile when the user switches lists or closes; listSaved() then tells the
// profile page to read the profile again.
#include "profile/InsulinListModel.h"
#include "store/Profile.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmInsulin : public QDialog
{
    Q_OBJECT
  public:
    // `profile`: the lists and selections as the profile page holds them.
    frmInsulin(const QString &profilePath, const ProfileData &profile, InsulinListModel::Kind first,
               QWidget *parent = nullptr);
    const InsulinListModel &model() const { return m_model; }
    // Updates the lists after the page read the profile again.
    void setProfile(const ProfileData &profile) { m_profile = profile; }

  signals:
    void listSaved();

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void showList(InsulinListModel::Kind kind);
    bool saveIfChanged();
    void refill(int select);
    void add();
    void change();
    void remove();

    QString m_path;
    ProfileData m_profile;
    InsulinListModel m_model;
    QComboBox *m_type = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_duration = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_nameLabel = nullptr, *m_durationLabel = nullptr, *m_listLabel = nullptr;
    bool m_placed = false;
};
