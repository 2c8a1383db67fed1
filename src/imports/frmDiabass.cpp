/*
 * Shows the exchange files offered for import as a list whose items carry their folder position in
 * Qt::UserRole; that position plus "F" is the key into gclDatei, which maps it to the file path,
 * and every button handler rebuilds the key the same way. Import hands the path to the import hook
 * with status and progress callbacks that repaint the dialog while the hook runs. Delete removes
 * the file after a confirmation, and closing passes every remaining path to AddOffered. m_busy
 * shuts out all three actions while an import runs, and an emptied list closes the dialog.
 */
#include "imports/frmDiabass.h"

#include "languages/mLanguageText.h"
#include "ui/MessageBox.h"
#include "ui/OrvProgressBar.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// m_offered is a reference to the caller's string, so that string must outlive the dialog. The
// customize hint combined with only the title hint gives a title bar without the usual window
// buttons, which leaves the dialog's own buttons and Escape (through reject) as the ways to close
// it.
frmDiabass::frmDiabass(const QVector<DiabassOffer> &offers, bool ownFolder, QString &offeredList, Hooks hooks,
                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ownFolder(ownFolder),
      m_offered(offeredList), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmDiabass"));
    setWindowTitle(QStringLiteral("DIABASS"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(GetLanguageText(549), this);
    heading->setObjectName(QStringLiteral("lblBezeichnung"));
    layout->addWidget(heading);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstDiabass"));
    // The position is stored twice, as item data and as the map key, so two offers with the same
    // position share one map entry and the later path replaces the earlier.
    for (const DiabassOffer &o : offers) {
        auto *item = new QListWidgetItem(o.description, m_list);
        item->setData(Qt::UserRole, o.position);
        gclDatei.insert(QString::number(o.position) + QLatin1Char('F'), o.path);
    }
    // With no offers nothing is selected, and each handler then returns early on the null current
    // item.
    if (m_list->count())
        m_list->setCurrentRow(0);
    heading->setBuddy(m_list);
    layout->addWidget(m_list);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(m_status);
    m_bar = new OrvProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbarImport"));
    m_bar->hide();
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    auto *importieren = new QPushButton(GetLanguageText(547), this);
    importieren->setObjectName(QStringLiteral("cmdImportieren"));
    importieren->setDefault(true);
    auto *loeschen = new QPushButton(GetLanguageText(548), this);
    loeschen->setObjectName(QStringLiteral("cmdLoeschen"));
    auto *abbrechen = new QPushButton(GetLanguageText(531), this);
    abbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    connect(importieren, &QPushButton::clicked, this, &frmDiabass::cmdImportieren_Click);
    connect(loeschen, &QPushButton::clicked, this, &frmDiabass::cmdLoeschen_Click);
    connect(abbrechen, &QPushButton::clicked, this, &frmDiabass::cmdAbbrechen_Click);
    buttons->addStretch();
    buttons->addWidget(importieren);
    buttons->addWidget(loeschen);
    buttons->addWidget(abbrechen);
    layout->addLayout(buttons);
    resize(620, 300);
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
}

void frmDiabass::cmdImportieren_Click()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || m_busy)
        return;
    // The key is rebuilt exactly as the constructor built it: position 3 gives "3F".
    const QString key = QString::number(item->data(Qt::UserRole).toInt()) + QLatin1Char('F');
    const QString path = gclDatei.value(key);
    m_busy = true;
    m_bar->FloodInit(100);
    m_bar->show();
    // Holds the last percentage drawn, so the bar is redrawn and events are processed only when
    // the whole-number percentage changes. It lives on this method's stack, and the progress
    // callback captures it by reference.
    int shown = -1;
    DiabassImportCallbacks cb;
    cb.status = [this](const QString &s) {
        m_status->setText(s);
        // Excluding user input lets the label repaint without delivering clicks or keys while the
        // hook is still working.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    cb.progress = [this, &shown](qint64 v, qint64 max) {
        // The multiplication comes before the division so the integer result is not truncated to
        // 0: v 37 and max 200 give 3700 / 200 = 18 percent. A max of 0 or less gives 0.
        const int percent = max > 0 ? int(100 * v / max) : 0;
        if (percent != shown) {
            shown = percent;
            m_bar->Flood(percent);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    const DiabassImportResult r = m_hooks.import ? m_hooks.import(path, cb) : DiabassImportResult();
    m_bar->FloodEnd();
    m_bar->hide();
    m_status->clear();
    m_busy = false;
    if (!r.ok) {
        // A failed import keeps the file and its entry: nothing was taken over.
        MessageBox::warning(this, r.message);
        return;
    }
    MessageBox::information(this, r.message);
    // Reached only on success: only then is the file recorded as offered, removed when it sits in
    // the program's own folder, and its item and map entry dropped.
    AddOffered(m_offered, path);
    if (m_ownFolder)
        QFile::remove(path);
    gclDatei.remove(key);
    delete item;
    if (m_list->count() == 0)
        cmdAbbrechen_Click();
}

void frmDiabass::cmdLoeschen_Click()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || m_busy)
        return;
    const QString key = QString::number(item->data(Qt::UserRole).toInt()) + QLatin1Char('F');
    // Cancel is the default button, so pressing Enter at the question keeps the file.
    if (MessageBox::ask(this, QMessageBox::Warning, GetLanguageText(550),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok) {
        QFile::remove(gclDatei.value(key));
        gclDatei.remove(key);
        delete item;
    }
    if (m_list->count() == 0)
        cmdAbbrechen_Click();
}

void frmDiabass::cmdAbbrechen_Click()
{
    if (m_busy)
        return;
    // m_busy is already false here, and each remaining file's path goes to AddOffered before the
    // dialog closes as rejected.
    for (int i = 0; i < m_list->count(); ++i)
        AddOffered(m_offered, gclDatei.value(QString::number(m_list->item(i)->data(Qt::UserRole).toInt()) +
                                             QLatin1Char('F')));
    done(QDialog::Rejected);
}
