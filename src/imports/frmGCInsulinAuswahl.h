#pragma once
// The insulin choice of the OTUS and GlucoControl imports: which insulin types of the source
// were bolus and which basal. A stored choice for the same list confirms itself.
#include "imports/InsulinMapping.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class frmGCInsulinAuswahl : public QDialog
{
    Q_OBJECT
  public:
    // `otus`: captions name the OneTouch system instead of GlucoControl.
    frmGCInsulinAuswahl(const QVector<InsulinType> &types, bool otus, const QString &storedMapping,
                        QWidget *parent = nullptr);
    InsulinChoice choice() const { return m_choice; }
    // True when the stored mapping selected enough to confirm by itself.
    bool confirmsItself() const { return m_auto; }

  private:
    void confirm();
    QVector<InsulinType> m_types;
    QListWidget *m_bolus, *m_basal;
    InsulinChoice m_choice;
    bool m_auto = false;
};
