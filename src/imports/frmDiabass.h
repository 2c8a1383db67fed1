#pragma once
// The DIABASS dialog: the exchange files not yet taken over, one line each; import or delete
// the selected one, or close and leave the rest for another run.
#include "imports/Diabass.h"

#include <QDialog>
#include <QMap>
#include <functional>

class QListWidget;
class QLabel;
class OrvProgressBar;

class frmDiabass : public QDialog
{
    Q_OBJECT
  public:
    struct Hooks {
        // Runs the import of one file around the program's pause (sync stopped, day saved,
        // then reloaded); returns the import's result.
        std::function<DiabassImportResult(const QString &path, const DiabassImportCallbacks &cb)> import;
    };
    frmDiabass(const QVector<DiabassOffer> &offers, bool ownFolder, QString &offeredList, Hooks hooks,
               QWidget *parent = nullptr);

    // Folder position + "F" -> file path.
    QMap<QString, QString> gclDatei;

    void cmdImportieren_Click();
    void cmdLoeschen_Click();
    void cmdAbbrechen_Click();

  protected:
    void reject() override { cmdAbbrechen_Click(); }

  private:
    QListWidget *m_list;
    QLabel *m_status;
    OrvProgressBar *m_bar;
    bool m_ownFolder;
    QString &m_offered;
    Hooks m_hooks;
    bool m_busy = false;
};
