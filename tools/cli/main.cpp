// glykodo-cli: the diary from the command line, for scripting and for checking the files.
#include "Cli.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
void print(FILE *f, const QString &text)
{
    if (text.isEmpty())
        return;
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', f);
}
// The PDF report sets real, selectable text and so needs the font system; every other command
// runs without any display.
bool needsFonts(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--pdf") == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (needsFonts(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QString out, err;
    const int rc = RunCli(app->arguments().mid(1), out, err);
    print(stdout, out);
    print(stderr, err);
    return rc;
}
