/*
 * Installs a handler that starts programs through QProcess and opens documents and addresses
 * through QDesktopServices instead of xdg-open.
 */
#include "ui/ShellGui.h"

#include "ui/Shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

void Shell::installDesktopHandler()
{
    setHandler([](const Request &r) {
        if (r.kind == Request::Start)
            return QProcess::startDetached(r.target, r.arguments, r.workingDirectory);
        return QDesktopServices::openUrl(QUrl::fromUserInput(r.target, QString(), QUrl::AssumeLocalFile));
    });
}
