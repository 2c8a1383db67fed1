#pragma once
// Putting language texts onto windows: fonts for the language's character set, the captions of
// the main window's pages, and the correction-rule labels.
//
// Controls are found by objectName below the given root; controls that are not there are skipped,
// so a page can be captioned before all of its controls exist. Control arrays use the name with
// the index appended as "name_N" (also found: "nameN" and "name(N)").
#include <QList>
#include <QString>

class QFont;
class QObject;
class QWidget;

// Sets the font face for the current language on `form` and every control below it, and records
// the character set in the dynamic property "charSet". Face: "Arial" for a non-zero character set,
// else "Malta" for language "MT", else "MS Sans Serif"; a face this machine lacks is replaced by a
// close one that exists. Controls marked with UseFixedPitchFont (lists laid out in columns) keep
// their face.
void ApplyLanguageFont(QWidget *form);

// Gives `w` a fixed-pitch font and marks it (property "fixedPitch") so that ApplyLanguageFont
// leaves it alone. The mark is explicit because whether a face really is fixed-pitch depends on
// the fonts a machine has installed.
void UseFixedPitchFont(QWidget *w);
// The fixed-pitch font the program uses: DejaVu Sans Mono where installed, else the system's.
QFont FixedPitchFont();

// The face ApplyLanguageFont would choose, and the installed family actually used for it.
QString LanguageFontFace();
QString InstalledFontFamily(const QString &face);

// Sets the captions of main page `page` (0 profile, 1 overview, 2 statistics, 3 diagnosis,
// 4 settings, 5 about, 6 pump bolus panel) on the controls below `pageRoot`.
void SetPageCaptions(QWidget *pageRoot, int page);

// The three correction-rule labels of the profile page (text 40): argument " " for German
// languages, otherwise the unit shown in `cboEinheit`. Call again when the unit changes.
void SetCorrectionRuleLabels(QWidget *profileRoot);

// Everything the main window shows in the current language: fonts, tab captions of `tabMain`
// (a QTabWidget or QTabBar), pages 0..5, the main window's tool tips and the tray menu's
// `mnuBeenden`. `pages` holds the root of each page 0..5 where the pages live in their own
// widgets (a missing or null entry means: search the whole main window).
void fInitLanguage(QWidget *mainWindow, const QList<QWidget *> &pages = {});

// Finds a child by its name, or element `index` of a control array.
QObject *FindControl(QObject *root, const QString &name, int index = -1);
