#pragma once
// Single-byte Windows code pages of the data and language files.
#include <QByteArray>
#include <QString>

namespace CodePage {
// Windows code page numbers: 1252 Western (the default), 1250, 1251, 1253, 1254, 1255, 1257, 874.
QString decode(const QByteArray &bytes, int codePage = 1252);
// Characters the code page lacks become '?'.
QByteArray encode(const QString &text, int codePage = 1252);
// Windows font character-set number (language text 999) to its code page; unknown sets give 1252.
int fromCharSet(int charSet);
} // namespace CodePage
