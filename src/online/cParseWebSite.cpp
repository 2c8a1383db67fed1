/*
 * Fetches web pages for the update check with Qt Network. A single shared QNetworkAccessManager
 * takes its proxies from the environment and refuses less-safe redirects. fetch waits in a nested
 * loop and enforces a deadline, a size cap and an abort through RunWait. GetWebSite resets the
 * error, status and byte counters, then picks one of three access modes that differ in how they
 * treat meta refreshes and non-200 pages. The helpers replace entities, cut tags and extract the
 * title and the refresh target. LastError returns the error text on a single line.
 */
#include "online/cParseWebSite.h"

#include "netstate/NetState.h"
#include "store/CodePage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>

namespace
{
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

QString envOf(const char *lower, const char *upper)
{
    // The lower-case variable wins over the upper-case one.
    QString v = qEnvironmentVariable(lower);
    if (v.isEmpty())
        v = qEnvironmentVariable(upper);
    return v.trimmed();
}

// Proxies from the environment, as command-line tools use them; never for loopback.
class EnvProxyFactory : public QNetworkProxyFactory
{
  public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        // Loopback hosts and hosts listed in no_proxy always connect directly.
        if (isLoopbackHost(host) || bypassed(host))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        const bool https = query.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        QString proxyText = https ? envOf("https_proxy", "HTTPS_PROXY") : envOf("http_proxy", "HTTP_PROXY");
        if (proxyText.isEmpty())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        if (!proxyText.contains(QLatin1String("://")))
            proxyText.prepend(QLatin1String("http://"));
        const QUrl p(proxyText);
        if (!p.isValid() || p.host().isEmpty())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        // A proxy without a port uses 8080; a user name and password in the proxy URL are passed
        // on.
        return {QNetworkProxy(QNetworkProxy::HttpProxy, p.host(), quint16(p.port(8080)), p.userName(),
                              p.password())};
    }

  private:
    static bool bypassed(const QString &host)
    {
        const QStringList entries = envOf("no_proxy", "NO_PROXY").split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString e : entries) {
            e = e.trimmed();
            if (e == QLatin1String("*"))
                return true;
            if (e.startsWith(QLatin1Char('.')))
                e.remove(0, 1);
            if (e.isEmpty())
                continue;
            if (host.compare(e, Qt::CaseInsensitive) == 0 ||
                host.endsWith(QLatin1Char('.') + e, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
};

// The program's one HTTP client.
QNetworkAccessManager &client()
{
    // Held as a QPointer, so a destroyed manager is created again on the next call.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) {
        nam = new QNetworkAccessManager(QCoreApplication::instance());
        nam->setProxyFactory(new EnvProxyFactory);
        nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *nam;
}

QString decodeBody(const QByteArray &body, const QString &contentType)
{
    const QString ct = contentType.toLower();
    const qsizetype cs = ct.indexOf(QLatin1String("charset="));
    QString charset;
    if (cs >= 0) {
        // Takes the text after "charset=" up to the next ';', without quotes: `text/html;
        // charset="UTF-8"; x` gives "utf-8".
        charset = ct.mid(cs + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        charset.remove(QLatin1Char('"'));
    }
    // A declared UTF-8 charset, or a UTF-8 byte-order mark, is decoded as UTF-8 in every case.
    if (charset == QLatin1String("utf-8") || charset == QLatin1String("utf8") ||
        body.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder d(QStringDecoder::Utf8);
        return d(body);
    }
    // With no charset, UTF-8 is tried first and kept only if it decodes without error. A declared
    // charset other than UTF-8, such as "iso-8859-1", goes straight to code page 1252.
    if (charset.isEmpty()) {
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString s = d(body);
        if (!d.hasError())
            return s;
    }
    return CodePage::decode(body, 1252);
}

QString errorText(int number, const QString &description)
{
    return QString::number(number) + QStringLiteral(" - ") + description;
}

// Did the transfer end with an HTTP answer (of any status), not a transport failure?
bool answeredByServer(QNetworkReply::NetworkError e)
{
    // HTTP-level errors, meaning the content errors below 300 and the server errors, count as
    // answered. A 404 therefore yields page.ok with status 404, and the callers decide about
    // non-200 statuses.
    return e == QNetworkReply::NoError || (e >= QNetworkReply::ContentAccessDenied && e < 300) ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}
} // namespace

bool IsAllowedSiteUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

void cParseWebSite::trace(int step)
{
    Q_UNUSED(step);
    if (!m_traceFolder.isEmpty())
        NetState::AppendTrace(m_traceFolder, m_step++);
}

cParseWebSite::Page cParseWebSite::fetch(const QUrl &url, qint64 deadlineMs)
{
    Page page;
    page.finalUrl = url;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_lastError = errorText(QNetworkReply::ProtocolUnknownError,
                                QStringLiteral("The address '%1' cannot be fetched.").arg(url.toString()));
        return page;
    }
    // A deadline already used up by earlier refreshes fails without sending a request.
    if (deadlineMs <= 0) {
        m_lastError =
            errorText(QNetworkReply::TimeoutError, QStringLiteral("The server connection has timed out."));
        return page;
    }
    QNetworkRequest req(url);
    req.setMaximumRedirectsAllowed(kMaxRedirects);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Glykodo"));
    // Qt's own transfer timeout is turned off, so only the `limit` timer bounds the whole fetch.
    req.setTransferTimeout(0);
    QNetworkReply *reply = client().get(req);
    // With the read buffer capped, data reaches the body through readyRead in chunks instead of
    // piling up inside the reply.
    reply->setReadBufferSize(64 * 1024);

    QByteArray body;
    bool tooBig = false, timedOut = false;
    QEventLoop loop;
    auto stopTooBig = [&] {
        tooBig = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Content-Length of a redirect answer says nothing about the page.
        if (len.isValid() && len.toLongLong() > kMaxBytes && (status < 300 || status >= 400))
            stopTooBig();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (tooBig)
            return;
        const qint64 room = kMaxBytes - body.size();
        // Reads at most one byte beyond the limit, which is enough to notice the overflow: with
        // room 10, up to 11 bytes are read.
        body += reply->read(qMax<qint64>(room + 1, 0));
        if (body.size() > kMaxBytes)
            stopTooBig();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&loop] { loop.exit(NetState::kWaitDone); });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // Deadlines longer than INT_MAX milliseconds are clamped to what QTimer accepts.
    limit.start(int(qMin<qint64>(deadlineMs, INT_MAX)));
    bool aborted = false;
    if (!reply->isFinished())
        aborted = !NetState::RunWait(loop);
    limit.stop();
    // The reply's handlers capture this function's locals, so they are disconnected before the
    // abort and cannot fire after the function returns.
    if (!reply->isFinished()) {
        QObject::disconnect(reply, nullptr, &loop, nullptr);
        reply->abort();
    }
    if (!tooBig && !timedOut && !aborted) {
        // Picks up data still buffered when `finished` arrived, under the same one-byte-over cap.
        body += reply->read(qMax<qint64>(kMaxBytes - body.size() + 1, 0));
        if (body.size() > kMaxBytes)
            tooBig = true;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is -1 when no HTTP answer arrived.
    page.status = status.isValid() ? status.toInt() : -1;
    page.finalUrl = reply->url();
    m_status = page.status;
    // The byte count adds up over every fetch of one GetWebSite call, including refresh pages.
    m_bytes += body.size();
    // Only the first matching cause is reported, in this order: abort, timeout, size, then
    // transport error.
    if (aborted) {
        m_lastError =
            errorText(QNetworkReply::OperationCanceledError, QStringLiteral("The transfer was aborted."));
    } else if (timedOut) {
        m_lastError =
            errorText(QNetworkReply::TimeoutError, QStringLiteral("The server connection has timed out."));
    } else if (tooBig) {
        m_lastError = errorText(QNetworkReply::UnknownContentError,
                                QStringLiteral("The reply is larger than %1 bytes.").arg(kMaxBytes));
    } else if (!answeredByServer(reply->error())) {
        m_lastError = errorText(reply->error(), reply->errorString());
    } else {
        page.ok = true;
        page.text = decodeBody(body, reply->header(QNetworkRequest::ContentTypeHeader).toString());
    }
    // Deleted later, once control is back in the event loop.
    reply->deleteLater();
    return page;
}

QString cParseWebSite::GetDataWinHTTP(const QUrl &url, qint64 deadlineMs, QString &redirect, bool &mustReload)
{
    trace(0);
    const Page p = fetch(url, deadlineMs);
    trace(0);
    // This mode accepts only status 200.
    if (!p.ok || p.status != 200)
        return {};
    const QString target = MetaRefreshTarget(p.text);
    if (!target.isNull()) {
        redirect = p.finalUrl.resolved(QUrl(target)).toString();
        mustReload = true;
    }
    return p.text;
}

QString cParseWebSite::GetDataInet(const QUrl &start, qint64 deadlineMs, QString &redirect)
{
    QElapsedTimer clock;
    clock.start();
    QUrl url = start;
    QSet<QString> seen{start.toString()};
    // Follows refreshes. Each fetch gets only the time left of the whole deadline, and `seen`
    // holds every address reached so far.
    for (int refreshes = 0;; ++refreshes) {
        trace(0);
        const Page p = fetch(url, deadlineMs - clock.elapsed());
        if (!p.ok || p.status != 200)
            return {};
        seen.insert(p.finalUrl.toString());
        const QString target = MetaRefreshTarget(p.text);
        if (target.isNull())
            return p.text;
        const QUrl next = p.finalUrl.resolved(QUrl(target));
        // With kMaxRefreshes N, the start page and N refresh targets are fetched; a further
        // refresh is an error.
        if (refreshes >= kMaxRefreshes) {
            m_lastError = errorText(QNetworkReply::TooManyRedirectsError,
                                    QStringLiteral("More than %1 page refreshes.").arg(kMaxRefreshes));
            return {};
        }
        // Catches cycles such as A refreshing to B and B refreshing back to A.
        if (seen.contains(next.toString())) {
            m_lastError = errorText(QNetworkReply::TooManyRedirectsError,
                                    QStringLiteral("The page refreshes to '%1' again.").arg(next.toString()));
            return {};
        }
        seen.insert(next.toString());
        redirect = next.toString();
        url = next;
    }
}

QString cParseWebSite::GetDataIE(const QUrl &start, qint64 deadlineMs, QString &redirect)
{
    if (!m_ieAvailable) {
        m_lastError = QStringLiteral("No IE-Object available.");
        return {};
    }
    // A browser shows whatever page arrives and follows its refreshes.
    QElapsedTimer clock;
    clock.start();
    QUrl url = start;
    QSet<QString> seen{start.toString()};
    QString text;
    for (int refreshes = 0;; ++refreshes) {
        trace(0);
        const Page p = fetch(url, deadlineMs - clock.elapsed());
        // Unlike GetDataInet, any HTTP status is accepted here, so the text of a 404 page is
        // returned too. A transport failure leaves the text empty.
        if (!p.ok)
            break;
        // Holds the final URL of each page reached, after HTTP redirects and meta refreshes.
        redirect = p.finalUrl.toString();
        seen.insert(redirect);
        const QString target = MetaRefreshTarget(p.text);
        if (target.isNull()) {
            text = p.text;
            break;
        }
        const QUrl next = p.finalUrl.resolved(QUrl(target));
        if (refreshes >= kMaxRefreshes || seen.contains(next.toString())) {
            m_lastError = errorText(QNetworkReply::TooManyRedirectsError,
                                    QStringLiteral("The page refreshes to '%1' again.").arg(next.toString()));
            return {};
        }
        seen.insert(next.toString());
        url = next;
    }
    if (text.isEmpty() && m_lastError.isEmpty())
        m_lastError = QStringLiteral("The server connection has timed out.");
    return text;
}

QString cParseWebSite::GetWebSite(const QString &ptUrl, int piMaxSekundenWarten, QString &ptURLRedirect,
                                  QString &ptTitle, int piAccessType, bool &pbMustReloadRedirectURL)
{
    ptURLRedirect.clear();
    pbMustReloadRedirectURL = false;
    m_lastError.clear();
    m_status = -1;
    m_bytes = 0;
    trace(0);
    // At least one second: 0 or a negative value gives 1000 ms, and 10 gives 10000 ms.
    const qint64 deadlineMs = qint64(qMax(1, piMaxSekundenWarten)) * 1000;
    const QUrl url(ptUrl.trimmed());
    QString text;
    // An unknown access type returns empty text, with no error text and an empty title.
    switch (piAccessType) {
    case 0:
        text = GetDataInet(url, deadlineMs, ptURLRedirect);
        break;
    case 1:
        text = GetDataWinHTTP(url, deadlineMs, ptURLRedirect, pbMustReloadRedirectURL);
        break;
    case 2:
        text = GetDataIE(url, deadlineMs, ptURLRedirect);
        break;
    default:
        break;
    }
    ptTitle = ExtractTitle(text);
    trace(0);
    return text;
}

QString cParseWebSite::LastError() const
{
    QString e = m_lastError;
    // CRLF is replaced first, so it becomes two spaces rather than four.
    e.replace(QLatin1String("\r\n"), QLatin1String("  "));
    e.replace(QLatin1Char('\n'), QLatin1String("  "));
    e.replace(QLatin1Char('\r'), QLatin1String("  "));
    return e;
}

QString cParseWebSite::ReplaceSonderzeichen(const QString &ptTemp)
{
    // Entries are replaced in table order. "&amp;" comes first, so "&amp;lt;" turns into "&lt;"
    // and then into "<".
    static const std::pair<const char *, const char *> table[] = {
        {"&amp;", "&"},   {"&lt;", "<"},   {"&gt;", ">"},   {"<br>", "\r\n"}, {"&Auml;", "Ä"},
        {"&auml;", "ä"},  {"&Ouml;", "Ö"}, {"&ouml;", "ö"}, {"&Uuml;", "Ü"},  {"&uuml;", "ü"},
        {"&szlig;", "ß"}, {"&nbsp;", " "}, {"%20", " "}};
    QString s = ptTemp;
    for (const auto &[from, to] : table)
        if (s.contains(QLatin1String(from)))
            s.replace(QLatin1String(from), QString::fromUtf8(to));
    return s;
}

namespace
{
// Cuts every "<...>" stretch in one pass; a "<" without a ">" after it keeps the rest as it is.
QString cutTags(const QString &in)
{
    // For example, "a<b>c" gives "ac", and "a<b" stays "a<b".
    QString out;
    out.reserve(in.size());
    const QChar *p = in.constData();
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar *lt = std::find(p + i, p + n, QLatin1Char('<'));
        const qsizetype l = lt - p;
        out.append(p + i, l - i);
        if (l >= n)
            break;
        const QChar *gt = std::find(p + l + 1, p + n, QLatin1Char('>'));
        if (gt == p + n) {
            out.append(p + l, n - l);
            break;
        }
        i = (gt - p) + 1;
    }
    return out;
}
} // namespace

QString cParseWebSite::RemoveTags(const QString &ptFeld)
{
    // The text is decoded before the tags are cut, so "&lt;b&gt;x" becomes "x";
    // RemoveTagsThenDecode returns "<b>x" for the same input.
    return cutTags(ReplaceSonderzeichen(ptFeld));
}

QString cParseWebSite::RemoveTagsThenDecode(const QString &ptFeld)
{
    return ReplaceSonderzeichen(cutTags(ptFeld));
}

QString cParseWebSite::ExtractTitle(const QString &ptHTML)
{
    // Only the exact "<title>" is found, in any case; a title tag with attributes is not. Without
    // "</title>", the rest of the text is the title.
    const qsizetype a = ptHTML.indexOf(QLatin1String("<title>"), 0, Qt::CaseInsensitive);
    if (a < 0)
        return {};
    const qsizetype from = a + 7;
    const qsizetype b = ptHTML.indexOf(QLatin1String("</title>"), from, Qt::CaseInsensitive);
    return b < 0 ? ptHTML.mid(from) : ptHTML.mid(from, b - from);
}

QString cParseWebSite::MetaRefreshTarget(const QString &html)
{
    // The markers must match exactly apart from letter case. Extra spaces or other attribute order
    // do not match.
    static const QString markers[2] = {QStringLiteral("<META HTTP-EQUIV=\"REFRESH\" CONTENT=\""),
                                       QStringLiteral("<META HTTP-EQUIV='REFRESH' CONTENT='")};
    static const QChar quotes[2] = {QLatin1Char('"'), QLatin1Char('\'')};
    for (int k = 0; k < 2; ++k) {
        const qsizetype m = html.indexOf(markers[k], 0, Qt::CaseInsensitive);
        if (m < 0)
            continue;
        const qsizetype rest = m + markers[k].size();
        // "URL=" is searched from the marker onwards and may lie beyond the end of that tag.
        const qsizetype u = html.indexOf(QLatin1String("URL="), rest, Qt::CaseInsensitive);
        if (u < 0)
            return QString();
        const qsizetype end = html.indexOf(QLatin1Char('>'), u + 4);
        // For `<meta http-equiv="refresh" content="0; URL=/new.html">`, this takes `/new.html"`.
        // Removing the quote gives "/new.html", and the target ends at the first space.
        QString t = end < 0 ? html.mid(u + 4) : html.mid(u + 4, end - u - 4);
        t.remove(quotes[k]);
        t = t.trimmed();
        const qsizetype sp = t.indexOf(QLatin1Char(' '));
        if (sp >= 0)
            t.truncate(sp);
        // Callers test isNull, so a missing or empty target comes back as a null string.
        if (t.isEmpty())
            return QString();
        return t;
    }
    return QString();
}
