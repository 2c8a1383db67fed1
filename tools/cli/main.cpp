// glykodo-cli: the diary from the command line, for scripting and for checking the files.
#include "Cli.h"

#include <QCoreApplication>
#include <cstdio>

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
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString out, err;
    const int rc = RunCli(app.arguments().mid(1), out, err);
    print(stdout, out);
    print(stderr, err);
    return rc;
}
