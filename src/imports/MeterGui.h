#pragma once
// The meter import on the day sheet: the meter list built once at start-up, the button
// cmdBGImport (shown when a meter was found), the pop-up image list ilstMeter of several meters,
// and the import itself with the window disabled, a wait cursor and the shown day reloaded.
class DaySheetPage;
class QTimer;
class QWidget;

namespace MeterGui
{
// Lists the meters (call it while the window loads, before the sync timer starts) and wires the
// page's button. The drivers get Terminate when the application quits.
void Attach(DaySheetPage *page, QTimer *tmrCeSync, QWidget *mainWindow);
} // namespace MeterGui
