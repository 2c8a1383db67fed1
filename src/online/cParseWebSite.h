#pragma once
// One web page as text through the program's one HTTP client, with three access types:
//   0  follows meta refreshes (up to five, no loops) and returns the last page;
//   1  status 200 only; a meta refresh is reported (redirect + mustReload), not followed;
//   2  like a browser: the page whatever its status, the final address as redirect.
// Every access has a total deadline, a 1 MiB limit and at most five HTTP redirects without a
// step down from https to http. Proxies come from http_proxy/https_proxy/no_proxy.
#include <QString>
#include <QUrl>

// What the update check needs of a page fetch (tests put a fake in its place).
class WebFetcher
{
  public:
    virtual ~WebFetcher() = default;
    virtual QString GetWebSite(const QString &ptUrl, int piMaxSekundenWarten, QString &ptURLRedirect,
                               QString &ptTitle, int piAccessType, bool &pbMustReloadRedirectURL) = 0;
    // The last error with line breaks as two spaces; empty after a fetch without error.
    virtual QString LastError() const = 0;
    // HTTP status of the last response (-1: none) and the body bytes received.
    virtual int LastStatus() const = 0;
    virtual qint64 LastBytes() const = 0;
    // Whether access type 2 can be used at all.
    virtual bool IeAvailable() const = 0;
};

class cParseWebSite : public WebFetcher
{
  public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    static constexpr int kMaxRedirects = 5;
    static constexpr int kMaxRefreshes = 5;

    cParseWebSite() = default;
    QString GetWebSite(const QString &ptUrl, int piMaxSekundenWarten, QString &ptURLRedirect,
                       QString &ptTitle, int piAccessType, bool &pbMustReloadRedirectURL) override;
    QString LastError() const override;
    int LastStatus() const override { return m_status; }
    qint64 LastBytes() const override { return m_bytes; }
    bool IeAvailable() const override { return m_ieAvailable; }
    void setIeAvailable(bool available) { m_ieAvailable = available; }

    // The traced twin writes its steps to Glykodo.log in this folder (empty: no trace).
    void setTraceFolder(const QString &folder) { m_traceFolder = folder; }

    static QString ReplaceSonderzeichen(const QString &ptTemp);
    static QString RemoveTags(const QString &ptFeld);
    // Tags cut first, entities decoded afterwards (the traced twin's order).
    static QString RemoveTagsThenDecode(const QString &ptFeld);
    static QString ExtractTitle(const QString &ptHTML);
    // The target of a meta refresh, or a null string when the page has none.
    static QString MetaRefreshTarget(const QString &html);

  private:
    struct Page {
        QString text;
        QUrl finalUrl;
        int status = -1;
        bool ok = false; // transfer completed (any status)
    };
    Page fetch(const QUrl &url, qint64 deadlineMs);
    QString GetDataWinHTTP(const QUrl &url, qint64 deadlineMs, QString &redirect, bool &mustReload);
    QString GetDataInet(const QUrl &url, qint64 deadlineMs, QString &redirect);
    QString GetDataIE(const QUrl &url, qint64 deadlineMs, QString &redirect);
    void trace(int step);

    QString m_lastError;
    QString m_traceFolder;
    int m_status = -1;
    qint64 m_bytes = 0;
    bool m_ieAvailable = true;
    int m_step = 4516;
};

// The traced twin: the same fetch, each step traced to Glykodo.log in the program folder.
class cParseWebSiteDbg : public cParseWebSite
{
  public:
    explicit cParseWebSiteDbg(const QString &programFolder) { setTraceFolder(programFolder); }
};

// Whether an address may be used for the update check: https, or http to a loopback host.
bool IsAllowedSiteUrl(const QUrl &url);
