#pragma once
// Scoped test seams: each sets a global seam for the lifetime of one object and puts it back on
// every exit path, so a failing assertion never leaves a pinned clock, a failing disk or queued
// answers behind for the next test.
#include "store/Clock.h"
#include "store/cIniFile.h"
#include "ui/MessageBox.h"

#include <initializer_list>

// Pins the one clock at `moment` (model code asks Clock::now / Clock::today).
class ScopedClock
{
  public:
    explicit ScopedClock(const QDateTime &moment) { Clock::setFixed(moment); }
    ScopedClock(const QDate &date, const QTime &time = QTime(12, 0)) : ScopedClock(QDateTime(date, time)) {}
    ~ScopedClock() { Clock::setFixed(QDateTime()); }
    void set(const QDateTime &moment) { Clock::setFixed(moment); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
};

// Every whole-file write fails as on a full disk while this lives.
class ScopedWriteFailure
{
  public:
    ScopedWriteFailure() { cIniFile::SetFailWrites(true); }
    ~ScopedWriteFailure() { cIniFile::SetFailWrites(false); }
    ScopedWriteFailure(const ScopedWriteFailure &) = delete;
    ScopedWriteFailure &operator=(const ScopedWriteFailure &) = delete;
};

// No dialog is shown while this lives; message boxes take the queued answers in order (or their
// default), and the texts shown can be read back.
class ScopedMessages
{
  public:
    ScopedMessages(std::initializer_list<QMessageBox::StandardButton> answers = {})
    {
        MessageBox::clearQueued();
        MessageBox::clearShown();
        MessageBox::setTestMode(true);
        for (auto a : answers)
            MessageBox::setNextAnswer(a);
    }
    ~ScopedMessages()
    {
        MessageBox::clearQueued();
        MessageBox::clearShown();
        MessageBox::setTestMode(false);
    }
    void answer(QMessageBox::StandardButton a) { MessageBox::setNextAnswer(a); }
    void text(const QString &t, bool accepted = true) { MessageBox::setNextText(t, accepted); }
    void path(const QString &p) { FileDialog::setNextPath(p); }
    QStringList shown() const { return MessageBox::shownTexts(); }
    void clearShown() { MessageBox::clearShown(); }
    int unused() const { return MessageBox::queuedCount(); }
    ScopedMessages(const ScopedMessages &) = delete;
    ScopedMessages &operator=(const ScopedMessages &) = delete;
};
