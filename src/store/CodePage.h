#pragma once
// Single-byte Windows code pages of the data and language files.
#include <QByteArray>
#include <QString>
#include <cstring>

namespace CodePage
{
// Windows code page numbers: 1252 Western (the default), 1250, 1251, 1253, 1254, 1255, 1257, 874.
QString decode(const QByteArray &bytes, int codePage = 1252);
// Characters the code page lacks become '?'.
QByteArray encode(const QString &text, int codePage = 1252);
// Windows font character-set number (language text 999) to its code page; unknown sets give 1252.
int fromCharSet(int charSet);

// True when no byte is above 0x7F (eight bytes at a time: whole diary files go through it).
inline bool isAscii(const char *p, qsizetype n)
{
    quint64 acc = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        acc |= w;
    }
    for (; i < n; ++i)
        acc |= uchar(p[i]);
    return (acc & 0x8080808080808080ULL) == 0;
}
} // namespace CodePage
