#pragma once
// Opening a document or address with its program, and starting another program, go through here
// so that tests can record what would be opened instead of launching anything.
#include <QString>
#include <QStringList>
#include <functional>

namespace Shell
{
struct Request {
    enum Kind { Open, Start } kind = Open;
    QString target; // document path, URL or program
    QStringList arguments;
    QString workingDirectory;
};

// Opens a local file or a URL ("https://...") with the program associated with it.
bool open(const QString &pathOrUrl);
// Starts a program detached from this one.
bool start(const QString &program, const QStringList &arguments, const QString &workingDirectory = {});

// The function that really opens; the window installs the desktop one at start-up. Without one,
// programs start through QProcess and documents through xdg-open.
using Handler = std::function<bool(const Request &)>;
void setHandler(Handler handler);

// Test seam: while recording, nothing is opened or started; every request is kept and answered
// with `answer`.
class Recorder
{
  public:
    explicit Recorder(bool answer = true);
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
    const QList<Request> &requests() const { return m_requests; }

  private:
    QList<Request> m_requests;
    Handler m_previous;
};
} // namespace Shell
