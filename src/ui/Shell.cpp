/*
 * open and start pack a Request and hand it to dispatch. dispatch refuses an empty target and
 * otherwise calls the installed handler or, if none is set, the fallback. The handler lives in one
 * function-local static shared by setHandler and Recorder. A Recorder swaps in its own handler and
 * restores the previous one on destruction, so nested recorders must end in reverse order.
 */
#include "ui/Shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace Shell
{
namespace
{
bool fallback(const Request &r)
{
    if (r.kind == Request::Start)
        return QProcess::startDetached(r.target, r.arguments, r.workingDirectory);
    // AssumeLocalFile makes a plain path become a file URL instead of being read as a host name.
    const QUrl url = QUrl::fromUserInput(r.target, QString(), QUrl::AssumeLocalFile);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

Handler &handler()
{
    static Handler h;
    return h;
}

bool dispatch(const Request &r)
{
    if (r.target.isEmpty())
        return false;
    return handler() ? handler()(r) : fallback(r);
}
} // namespace

bool open(const QString &pathOrUrl)
{
    Request r;
    r.kind = Request::Open;
    r.target = pathOrUrl;
    return dispatch(r);
}

bool start(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    Request r;
    r.kind = Request::Start;
    r.target = program;
    r.arguments = arguments;
    r.workingDirectory = workingDirectory;
    return dispatch(r);
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

Recorder::Recorder(bool answer) : m_previous(handler())
{
    // The lambda captures this; the destructor restores the old handler before the recorder goes
    // away.
    handler() = [this, answer](const Request &r) {
        m_requests.append(r);
        return answer;
    };
}

Recorder::~Recorder()
{
    handler() = std::move(m_previous);
}
} // namespace Shell
