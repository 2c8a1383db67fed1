/*
 * Converts between QString and bytes of single-byte Windows code pages. Code page 1252, and 0, go
 * through a built-in table for bytes 0x80-0x9F, with other bytes mapped unchanged. Other pages use
 * ICU converters that are opened once per page and cached for the whole run. When no converter
 * opens or a conversion fails, the 1252 path is used instead. fromCharSet maps Windows font
 * character-set numbers to code pages.
 */
#include "store/CodePage.h"

#include <array>
#include <mutex>
#include <unicode/ucnv.h>
#include <unordered_map>

namespace
{
// cp1252 0x80-0x9F; 0 marks the five undefined bytes, which map to the C1 control of that value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString decode1252(const QByteArray &bytes)
{
    // Diary files are nearly always plain ASCII, where cp1252 and Latin-1 agree.
    if (CodePage::isAscii(bytes.constData(), bytes.size()))
        return QString::fromLatin1(bytes);
    // Each byte yields exactly one UTF-16 unit, so the output has the input's length.
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = b;
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            c = kCp1252High[b - 0x80];
        d[i] = QChar(c);
    }
    return out;
}

QByteArray encode1252(const QString &text)
{
    QByteArray out;
    out.resize(text.size());
    char *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        // Characters without a byte in the table become '?'; a C1 code point maps back to its own
        // byte only when its table slot is 0, matching decode1252.
        unsigned char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = static_cast<unsigned char>(c);
        } else {
            // The inverse lookup is a linear search over the 32 table entries.
            for (int k = 0; k < 32; ++k) {
                if (kCp1252High[k] == c || (kCp1252High[k] == 0 && c == 0x80 + k)) {
                    b = static_cast<unsigned char>(0x80 + k);
                    break;
                }
            }
        }
        d[i] = static_cast<char>(b);
    }
    return out;
}

QString icuName(int codePage)
{
    // Code page 874 first tries a different ICU name; converter() falls back to the plain
    // "windows-%1" name if that one fails.
    return QStringLiteral("windows-%1")
        .arg(codePage == 874 ? QStringLiteral("874-2000") : QString::number(codePage));
}

UConverter *converter(int codePage)
{
    static std::mutex m;
    // Converters live for the whole run; the table is never destroyed so they stay reachable.
    static auto *table = new std::unordered_map<int, UConverter *>;
    auto &cache = *table;
    std::lock_guard lock(m);
    auto it = cache.find(codePage);
    if (it != cache.end())
        return it->second;
    UErrorCode err = U_ZERO_ERROR;
    UConverter *c = ucnv_open(icuName(codePage).toLatin1().constData(), &err);
    if (U_FAILURE(err)) {
        err = U_ZERO_ERROR;
        c = ucnv_open(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData(), &err);
        if (U_FAILURE(err))
            c = nullptr;
    }
    if (c) {
        err = U_ZERO_ERROR;
        // The substitute is set to "?" so ICU encoding marks missing characters the same way
        // encode1252 does.
        ucnv_setSubstChars(c, "?", 1, &err);
    }
    cache[codePage] = c;
    return c;
}
} // namespace

QString CodePage::decode(const QByteArray &bytes, int codePage)
{
    if (codePage == 1252 || codePage == 0)
        return decode1252(bytes);
    UConverter *c = converter(codePage);
    if (!c)
        return decode1252(bytes);
    QString out;
    // The buffer allows two UTF-16 units per byte plus one; if it is too small, ICU reports an
    // error and the 1252 path is used.
    out.resize(bytes.size() * 2 + 1);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()),
                              bytes.constData(), static_cast<int32_t>(bytes.size()), &err);
    if (U_FAILURE(err))
        return decode1252(bytes);
    out.resize(n);
    return out;
}

QByteArray CodePage::encode(const QString &text, int codePage)
{
    if (codePage == 1252 || codePage == 0)
        return encode1252(text);
    UConverter *c = converter(codePage);
    if (!c)
        return encode1252(text);
    QByteArray out;
    // The buffer allows four bytes per UTF-16 unit plus one.
    out.resize(text.size() * 4 + 1);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()),
                                reinterpret_cast<const UChar *>(text.constData()),
                                static_cast<int32_t>(text.size()), &err);
    if (U_FAILURE(err))
        return encode1252(text);
    out.resize(n);
    return out;
}

int CodePage::fromCharSet(int charSet)
{
    switch (charSet) {
    case 204:
        return 1251; // Cyrillic
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 177:
        return 1255; // Hebrew
    case 238:
        return 1250; // Central European
    case 186:
        return 1257; // Baltic
    case 222:
        return 874; // Thai
    default:
        // Every other number, including 0, gives the Western page.
        return 1252;
    }
}
