#pragma once
// The program's page symbols, drawn in code so they stay sharp at every size and need no
// image files: one symbol per main page, plus the side picture of the wizard look.
#include <QIcon>
#include <QPixmap>

namespace PageIcon
{
enum Page { Profil = 0, Uebersicht = 1, Statistik = 2, Diagnose = 3, Einstellungen = 4, Ueber = 5 };

// Icon with pixmaps at 16, 24, 32 and 48 pixels; an unknown page gives a null icon.
QIcon icon(int page);
QPixmap pixmap(int page, int size);
// Side picture of the wizard look.
QPixmap wizardPicture(QSize size);
} // namespace PageIcon
