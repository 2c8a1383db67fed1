// glykodo-demo-meter: a meter driver without a meter. It serves one meter, "Glykodo Demo", and
// sends the readings of the file named by its setting "ReadingsFile" (one reading a line,
// "DD.MM.YYYY HH:MM;TYPE;VALUE[;T]", T = test mode), its serial number and its icon. With the
// setting "Verbose" = 1 it also logs the start and the end of a transfer.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <iostream>
#include <string>

namespace
{
// Acts as a meter driver that speaks line-delimited JSON on stdin and stdout. The host sends
// {"call","id","args"} and gets back {"reply","result"} or {"reply","error"}. While a GetData call
// is being handled, the driver makes its own {"cb","id","args"} calls to the host and blocks until
// the reply with that id arrives. g_nextId numbers those callbacks, starting at 1. main dispatches
// the calls and answers each one once. getData reads settings through callbacks, sends the serial
// number and then one callback per reading, and only after that replies to the GetData id.
int g_nextId = 1;

void send(const QJsonObject &o)
{
    // One compact JSON object per line, flushed so the host sees it at once.
    const QByteArray b = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

bool readObject(QJsonObject &o)
{
    std::string line;
    // Lines that are not JSON objects are skipped; the function returns false only at end of
    // input.
    while (std::getline(std::cin, line)) {
        const QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        if (d.isObject()) {
            o = d.object();
            return true;
        }
    }
    return false;
}

// One callback; waits for its reply. False when the host refused it or went away.
bool callback(const QString &name, const QJsonObject &args, QJsonValue *result = nullptr)
{
    const int id = g_nextId++;
    send({{"cb", name}, {"id", id}, {"args", args}});
    QJsonObject o;
    // A line whose reply value is not this id, including a host call with no reply field, is read
    // and dropped.
    while (readObject(o)) {
        if (o.value("reply").toInt(-1) != id)
            continue;
        if (result)
            *result = o.value("result");
        return !o.contains("error");
    }
    // If the input ends while a callback waits for its reply, the whole process exits with 0.
    std::exit(0);
}

QString setting(const QString &key)
{
    QJsonValue v;
    // The empty default makes a missing setting come back as an empty string.
    callback("BGMeterGetSetting", {{"ptKey", key}, {"ptDefault", ""}}, &v);
    return v.toString();
}

void reply(int id, const QJsonValue &result)
{
    send({{"reply", id}, {"result", result}});
}

void replyError(int id, int number, const QString &text)
{
    send({{"reply", id}, {"error", QJsonObject{{"number", number}, {"text", text}}}});
}

// A 16 x 16 picture of a meter: grey case, green display (24-bit BMP).
QByteArray icon()
{
    // A row is 48 bytes, a multiple of 4, so no padding is needed; size is 54 + 48 × 16 = 822,
    // where 54 is the 14-byte file header plus the 40-byte info header.
    const int w = 16, h = 16, row = w * 3, size = 54 + row * h;
    QByteArray b(size, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    // The header fields are the file size, the pixel offset, the info header size, the width and
    // the height; plane count 1 and 24 bits per pixel follow, and the fields not set stay zero.
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    put32(34, row * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The height is positive, so BMP rows are stored bottom-up and y = 0 is the top row
            // 15.
            const int top = h - 1 - y;
            const bool body = x >= 2 && x <= 13 && top >= 1 && top <= 14;
            const bool display = x >= 4 && x <= 11 && top >= 3 && top <= 7;
            const bool button = (x == 5 || x == 10) && top >= 10 && top <= 11;
            // White background, and where regions overlap the display wins over the buttons, which
            // win over the case.
            unsigned char r = 255, g = 255, bl = 255;
            if (display) {
                r = 40, g = 170, bl = 60;
            } else if (button) {
                r = 200, g = 30, bl = 30;
            } else if (body) {
                r = 110, g = 120, bl = 135;
            }
            const int at = 54 + y * row + x * 3;
            // Each pixel is stored in BMP's blue, green, red order.
            b[at] = char(bl);
            b[at + 1] = char(g);
            b[at + 2] = char(r);
        }
    return b;
}

void getData(int id)
{
    const bool verbose = setting("Verbose") == QLatin1String("1");
    const QString path = setting("ReadingsFile");
    QFile f(path);
    // Logs through the host and answers the GetData call with an error; no readings are sent.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        callback("BGMeterLog",
                 {{"ptText", QStringLiteral("Demo meter: readings file \"%1\" not found.").arg(path)}});
        replyError(id, 53, QStringLiteral("Readings file not found: %1").arg(path));
        return;
    }
    callback("BGMeterSerialNo", {{"ptSNo", "GLYKODO-DEMO-0001"}});
    if (verbose)
        callback("BGMeterLog", {{"ptText", QStringLiteral("Demo meter: transfer from %1").arg(path)}});
    // Handles CRLF files by stripping '\r', skips blank lines and splits each line at ';'. Missing
    // fields come back empty from value(), and a non-numeric type becomes 0.
    QList<QByteArray> lines = f.readAll().split('\n');
    QList<QStringList> readings;
    for (QByteArray l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
        const QString text = QString::fromUtf8(l);
        if (!text.trimmed().isEmpty())
            readings << text.split(QLatin1Char(';'));
    }
    int n = 0;
    for (const QStringList &r : readings) {
        ++n;
        // piDatensatz runs from 1 to piAnzahlDSe; for example, three lines send 1/3, 2/3 and 3/3.
        callback("BGMeterSendData", {{"ptDatum", r.value(0)},
                                     {"piTyp", r.value(1).trimmed().toInt()},
                                     {"ptWert", r.value(2)},
                                     {"piDatensatz", n},
                                     {"piAnzahlDSe", int(readings.size())},
                                     {"pbDatenNurTesten", r.value(3).trimmed() == QLatin1String("T")}});
    }
    if (verbose) {
        QJsonValue stat;
        callback("BGMeterGetStatistic", {}, &stat);
        const QJsonObject s = stat.toObject();
        callback("BGMeterLog", {{"ptText", QStringLiteral("Demo meter: %1 new, %2 corrected")
                                               .arg(s.value("piAnzahlNeu").toInt())
                                               .arg(s.value("piAnzahlKorrigiert").toInt())}});
    }
    // The GetData reply is sent only after all of its callbacks have finished.
    reply(id, QJsonValue::Null);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QJsonObject o;
    // A call without an id is answered with id 0, because toInt defaults to it.
    while (readObject(o)) {
        const QString call = o.value("call").toString();
        const int id = o.value("id").toInt();
        const QJsonObject args = o.value("args").toObject();
        if (call == QLatin1String("Init")) {
            reply(id, true);
        } else if (call == QLatin1String("MeterNums")) {
            reply(id, 1);
        } else if (call == QLatin1String("MeterName")) {
            reply(id, QStringLiteral("Glykodo Demo"));
        } else if (call == QLatin1String("SaveMeterIcon")) {
            QFile out(args.value("path").toString());
            // Error 75 is returned when the file cannot be opened or the write puts out no bytes.
            if (out.open(QIODevice::WriteOnly) && out.write(icon()) > 0)
                reply(id, QJsonValue::Null);
            else
                replyError(id, 75, QStringLiteral("Cannot write the icon."));
        } else if (call == QLatin1String("GetData")) {
            getData(id);
        } else if (call == QLatin1String("Terminate")) {
            reply(id, QJsonValue::Null);
            // Terminate is answered before exiting; end of input ends the loop as well.
            return 0;
        } else {
            replyError(id, 438, QStringLiteral("Unknown call: %1").arg(call));
        }
    }
    return 0;
}
