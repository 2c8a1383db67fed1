// LIBS: reports
// Feeds arbitrary templates to the report template engine in every text mode.
#include "reports/cOrvParser.h"
#include "store/CodePage.h"

#include <cstddef>
#include <cstdint>

namespace
{
// Every answer comes from a linear congruential generator seeded with the first input byte, so one
// input always drives the parser down the same path and a crash can be replayed.
struct FuzzHost : cIOrvParserEvents {
    unsigned seed = 0;
    int records = 0;
    void NeedData(QString &Fieldname, QString &Value, bool &) override
    {
        // Unsigned arithmetic wraps modulo 2^32, and only bits 16 and up pick a case, because the
        // low bits of this generator repeat with short periods.
        seed = seed * 1103515245u + 12345u;
        // Some values carry delimiters and markup so every replacement route is taken.
        switch ((seed >> 16) % 4) {
        case 0:
            Value = Fieldname;
            break;
        case 1:
            Value = QStringLiteral("[X]<b>{\\}\r\n\u00fc");
            break;
        case 2:
            // A leading NUL character checks that values are not cut short at a zero character.
            Value = QString(QChar(0)) + Fieldname.left(5);
            break;
        default:
            Value.clear();
            break;
        }
    }
    void EvalIF(QString &, bool &IsStatementTrue, bool &) override
    {
        seed = seed * 1103515245u + 12345u;
        IsStatementTrue = (seed >> 16) & 1;
    }
    void NeedListData(qint16 &, QStringList &Fieldname, QStringList &Value, bool &EndOfList, bool &) override
    {
        for (qsizetype i = 0; i < Fieldname.size(); ++i)
            Value[i] = Fieldname.at(i).mid(1, 3);
        // Because records is never reset, every third call ends a list, and every call after the
        // 200th does.
        EndOfList = ++records % 3 == 0 || records > 200;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte is needed as the seed and as the mode selector, so an empty input has nothing
    // to run.
    if (size < 1)
        return 0;
    FuzzHost host;
    host.seed = data[0];
    cOrvParser parser(&host);
    // The low two bits pick one of four parser types and bit 0x10 turns umlaut replacement on. For
    // example, 0x13 gives type 3, replacement on and seed 19.
    parser.setParserType(static_cast<cOrvParser::enmParserType>(data[0] % 4));
    parser.setDeutscheUmlauteErsetzen(data[0] & 0x10);
    parser.SetMaxResultLength(4 * 1024 * 1024);
    const QString text =
        CodePage::decode(QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)), 1252);
    QString result;
    parser.ParseString(text, result);
    parser.ReplaceNotDisplayableChars(text);
    // Zero is passed as the edge value of the field index.
    parser.MaxZeichenFuerFeldI(0);
    return 0;
}
