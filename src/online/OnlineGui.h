#pragma once
// The update check as the main window runs it: real message boxes and the update dialog, the
// probe program for the dial-up state, the sync tick's update step and the security notices.
#include <QString>

class QWidget;
class QTimer;
class cUpdateCheck;

namespace OnlineGui
{
// The address of the product site: "UpdateCheck/BaseUrl" when it is https (or http to a
// loopback host), else https://www.glykodo.de.
QString SiteBaseUrl();
// The window's checker, one per run (it keeps the failure counter and the cached versions).
cUpdateCheck &Checker();
// fCheckUpdates from the main window: manual from the "Update-Check" button (the sync timer
// pauses meanwhile), else from the sync tick.
void RunUpdateCheck(QWidget *parent, bool manual);
// Connects the update step to the main window's sync timer: on a tick it runs at most every
// 20 seconds and not before 2 minutes after start.
void AttachSyncTimer(QTimer *tmrCeSync, QWidget *mainWindow);
// "Security-Info": opens the security information file, or warns that it is missing.
void ShowSecurityInfo(QWidget *parent, const QString &language);
// At start-up: when "SecurityMessageShown" is not set, sets it and shows the notice (OK opens
// the security information).
void ShowFirstRunNoticeIfDue(QWidget *parent);
} // namespace OnlineGui
