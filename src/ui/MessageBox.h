#pragma once
// Gateway for every message box, question, input box and file dialog. Tests queue answers
// beforehand so no modal dialog ever blocks them, and can read back what was shown.
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace MessageBox
{
QMessageBox::StandardButton information(QWidget *parent, const QString &text, const QString &title = {});
QMessageBox::StandardButton warning(QWidget *parent, const QString &text, const QString &title = {});
QMessageBox::StandardButton critical(QWidget *parent, const QString &text, const QString &title = {});
// Returns the button pressed; `buttons` defaults to Yes|No.
QMessageBox::StandardButton question(QWidget *parent, const QString &text, const QString &title = {},
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                            QMessageBox::No,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// Any icon and button set, for questions that carry a warning or error icon.
QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton, const QString &title = {});
// Information with long detail text (hundreds of lines) in the box's scrollable details.
void informationWithDetails(QWidget *parent, const QString &text, const QString &details,
                            const QString &title = {});
// Input box; returns false when cancelled.
bool getText(QWidget *parent, const QString &prompt, const QString &title, QString &value);

// Test seams. While answers are queued, nothing is shown on screen.
void setTestMode(bool on);
void setNextAnswer(QMessageBox::StandardButton answer);
void setNextText(const QString &text, bool accepted = true);
QStringList shownTexts();
// The detail texts shown with informationWithDetails, in order.
QStringList shownDetails();
void clearShown();
// Drops answers, texts and paths still queued, so one test's leftovers never answer the next.
void clearQueued();
// Answers still queued (a test that queued more than was asked can check this).
int queuedCount();
} // namespace MessageBox

namespace FileDialog
{
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir = {},
                        const QString &filter = {});
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir = {},
                        const QString &filter = {});
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir = {});
void setNextPath(const QString &path); // tests: the next dialog returns this (empty = cancel)
} // namespace FileDialog
