/*
 * Every message box, input box and file dialog goes through the functions here, which share
 * module-level queues. When test mode is on, or the matching queue is not empty, each call takes
 * its result from that queue (answers for boxes, texts for getText, paths for file dialogs) and no
 * dialog is shown. A queued item therefore answers the next call even with test mode off. Every
 * box text and input prompt is also appended to the shown list, so tests can check what the user
 * would have seen; file dialog captions are not recorded.
 */
#include "ui/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QQueue>

namespace
{
// When true, calls with an empty queue return a fallback result instead of opening a real dialog.
bool g_testMode = false;
QQueue<QMessageBox::StandardButton> g_answers;
QQueue<QPair<QString, bool>> g_texts;
QQueue<QString> g_paths;
// Grows until clearShown; clearQueued leaves it alone.
QStringList g_shown;
QStringList g_details;

QString appTitle(const QString &title)
{
    // An empty title falls back to a fixed program name, so every box has a caption.
    return title.isEmpty() ? QStringLiteral("Glykodo") : title;
}

QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                 const QString &title, QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton def)
{
    // Recorded before the test check, so the text is logged both for real boxes and for answered
    // ones.
    g_shown << text;
    if (g_testMode || !g_answers.isEmpty()) {
        if (!g_answers.isEmpty())
            return g_answers.dequeue();
        // Unanswered in a test: take the default (or the first button) rather than block.
        if (def != QMessageBox::NoButton)
            return def;
        // Fallback order when nothing is queued and no default was given: the first of Ok, Yes, No
        // and Cancel that is in the button set. For example, Yes|No gives Yes. A set with none of
        // the four gives Ok.
        for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            if (buttons & b)
                return b;
        return QMessageBox::Ok;
    }
    QMessageBox box(icon, appTitle(title), text, buttons, parent);
    if (def != QMessageBox::NoButton)
        box.setDefaultButton(def);
    // exec() returns the standard button that was pressed, so the cast gives back the clicked
    // button.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
} // namespace

namespace MessageBox
{
QMessageBox::StandardButton information(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, QMessageBox::Information, text, title, QMessageBox::Ok, QMessageBox::Ok);
}
QMessageBox::StandardButton warning(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, QMessageBox::Warning, text, title, QMessageBox::Ok, QMessageBox::Ok);
}
void informationWithDetails(QWidget *parent, const QString &text, const QString &details,
                            const QString &title)
{
    g_shown << text;
    g_details << details;
    // A queued answer is taken and dropped, so a queued Ok for this box is not left over to answer
    // the next box.
    if (g_testMode || !g_answers.isEmpty()) {
        if (!g_answers.isEmpty())
            g_answers.dequeue();
        return;
    }
    QMessageBox box(QMessageBox::Information, appTitle(title), text, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
}
QMessageBox::StandardButton critical(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, QMessageBox::Critical, text, title, QMessageBox::Ok, QMessageBox::Ok);
}
QMessageBox::StandardButton question(QWidget *parent, const QString &text, const QString &title,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    return show(parent, QMessageBox::Question, text, title, buttons, defaultButton);
}
QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton, const QString &title)
{
    return show(parent, icon, text, title, buttons, defaultButton);
}
bool getText(QWidget *parent, const QString &prompt, const QString &title, QString &value)
{
    g_shown << prompt;
    if (g_testMode || !g_texts.isEmpty()) {
        // Test mode with no queued text behaves like Cancel: false, and value stays as it was.
        if (g_texts.isEmpty())
            return false;
        auto next = g_texts.dequeue();
        // A pair queued with accepted = false acts as a cancel: value is not touched, and its text
        // is ignored.
        if (next.second)
            value = next.first;
        return next.second;
    }
    bool ok = false;
    // The dialog opens with the current value already filled in, and value is only overwritten
    // when the user confirms.
    QString v = QInputDialog::getText(parent, appTitle(title), prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}
void setTestMode(bool on)
{
    g_testMode = on;
}
void clearQueued()
{
    g_answers.clear();
    g_texts.clear();
    g_paths.clear();
}
int queuedCount()
{
    // Counts all three queues together, so leftover paths or texts also show up as non-zero.
    return int(g_answers.size() + g_texts.size() + g_paths.size());
}
void setNextAnswer(QMessageBox::StandardButton answer)
{
    g_answers.enqueue(answer);
}
void setNextText(const QString &text, bool accepted)
{
    g_texts.enqueue({text, accepted});
}
QStringList shownTexts()
{
    return g_shown;
}
QStringList shownDetails()
{
    return g_details;
}
void clearShown()
{
    g_shown.clear();
    g_details.clear();
}
} // namespace MessageBox

namespace FileDialog
{
// Returns true when the call is handled here and the real dialog must be skipped. In test mode
// with no queued path, out is empty, which callers see as a cancelled dialog.
static bool takePath(QString &out)
{
    if (g_testMode || !g_paths.isEmpty()) {
        out = g_paths.isEmpty() ? QString() : g_paths.dequeue();
        return true;
    }
    return false;
}
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    QString p;
    if (takePath(p))
        return p;
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    QString p;
    if (takePath(p))
        return p;
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    QString p;
    if (takePath(p))
        return p;
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}
void setNextPath(const QString &path)
{
    g_paths.enqueue(path);
}
} // namespace FileDialog
