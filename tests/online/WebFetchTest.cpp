#include "HttpTestServer.h"
#include "netstate/NetState.h"
#include "online/cParseWebSite.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(HtmlText, ReplaceSonderzeichenAndRemoveTags)
{
    struct Case {
        const char *in, *decoded, *plain;
    } cases[] = {
        {"<p>Gr&uuml;&szlig;e</p>", "<p>Grüße</p>", "Grüße"},
        {"&amp;lt;b&amp;gt;fett", "<b>fett", "fett"}, // "&amp;" first: an escaped entity ends decoded
        {"a<br>b", "a\r\nb", "a\r\nb"},
        {"&Auml;&auml;&Ouml;&ouml;&Uuml;&uuml;&nbsp;x%20y", "ÄäÖöÜü x y", "ÄäÖöÜü x y"},
        {"a < b", "a < b", "a < b"}, // "<" without ">" keeps the rest
        {"x<b>y</b>z<i", "x<b>y</b>z<i", "xyz<i"},
        {"no tags", "no tags", "no tags"},
        {"<<a>>b", "<<a>>b", ">b"},
        {"&AMP;", "&AMP;", "&AMP;"}, // case-sensitive
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cParseWebSite::ReplaceSonderzeichen(QString::fromUtf8(c.in)), QString::fromUtf8(c.decoded))
            << c.in;
        EXPECT_EQ(cParseWebSite::RemoveTags(QString::fromUtf8(c.in)), QString::fromUtf8(c.plain)) << c.in;
    }
    // The traced twin cuts before decoding: an escaped tag survives as text.
    EXPECT_EQ(cParseWebSite::RemoveTagsThenDecode("&lt;b&gt;x<i>y"), "<b>xy");
}

TEST(HtmlText, TitleAndMetaRefresh)
{
    EXPECT_EQ(cParseWebSite::ExtractTitle("<html><TITLE>Hallo</Title>x"), "Hallo");
    EXPECT_EQ(cParseWebSite::ExtractTitle("<title>offen bis zum Ende"), "offen bis zum Ende");
    EXPECT_EQ(cParseWebSite::ExtractTitle("kein Titel"), "");
    struct Case {
        const char *html, *target;
    } cases[] = {
        {R"(<META HTTP-EQUIV="REFRESH" CONTENT="0; URL=/neu.asp">)", "/neu.asp"},
        {R"(<meta http-equiv="refresh" content="5;url=http://x/y z">)", "http://x/y"},
        {R"(<meta http-equiv='Refresh' content='0; URL=b.html' />)", "b.html"},
        {R"(<meta http-equiv="refresh" content="5">)", nullptr},
        {R"(<meta name="refresh" content="0; URL=/x">)", nullptr},
        {"<p>plain</p>", nullptr},
    };
    for (const Case &c : cases) {
        const QString t = cParseWebSite::MetaRefreshTarget(QString::fromUtf8(c.html));
        if (c.target)
            EXPECT_EQ(t, QString::fromUtf8(c.target)) << c.html;
        else
            EXPECT_TRUE(t.isNull()) << c.html;
    }
}

namespace
{
struct Fetched {
    QString text, redirect, title, lastError;
    bool mustReload = false;
    int status = -1;
    qint64 ms = 0;
};

Fetched get(const QString &url, int access, int seconds = 5, bool ie = true)
{
    cParseWebSite f;
    f.setIeAvailable(ie);
    Fetched r;
    QElapsedTimer t;
    t.start();
    r.text = f.GetWebSite(url, seconds, r.redirect, r.title, access, r.mustReload);
    r.ms = t.elapsed();
    r.lastError = f.LastError();
    r.status = f.LastStatus();
    return r;
}
} // namespace

class WebFetch : public ::testing::Test
{
  protected:
    HttpTestServer http;
    void SetUp() override
    {
        NetState::ResetAbort();
        http.text("/ok", "<html><title>T</title><p>Gr&uuml;&szlig;e</p></html>", "text/html; charset=utf-8");
        http.text("/utf8", "Gr\xC3\xBC\xC3\x9F"
                           "e");
        http.text("/cp1252", "Gr\xFC\xDF"
                             "e");
        http.text("/meta", R"(<META HTTP-EQUIV="REFRESH" CONTENT="0; URL=/neu.asp">alt)");
        http.text("/neu.asp", "<title>Neu</title>neu");
        http.text("/a", R"(<meta http-equiv="refresh" content="0; url=/b">)");
        http.text("/b", R"(<meta http-equiv="refresh" content="0; url=/a">)");
        http.redirect("/loop", "/loop");
        http.redirect("/moved", "/ok");
        for (int i = 1; i <= 6; ++i)
            http.text(
                QStringLiteral("/r%1").arg(i),
                QStringLiteral(R"(<meta http-equiv="refresh" content="0; url=/r%1">)").arg(i + 1).toUtf8());
        http.text("/r7", "end");
    }
};

TEST_F(WebFetch, AccessTypesTable)
{
    struct Case {
        const char *path;
        int access;
        const char *text;     // expected page text (raw)
        const char *redirect; // path on the server, "" for none
        bool mustReload;
        int status;
        bool error;
    } cases[] = {
        {"/ok", 1, "<html><title>T</title><p>Gr&uuml;&szlig;e</p></html>", "", false, 200, false},
        {"/utf8", 1, "Grüße", "", false, 200, false},
        {"/cp1252", 1, "Grüße", "", false, 200, false},
        {"/missing", 1, "", "", false, 404, false}, // 404: empty text, no error
        {"/missing", 2, "not found", "/missing", false, 404, false},
        {"/meta", 1, R"(<META HTTP-EQUIV="REFRESH" CONTENT="0; URL=/neu.asp">alt)", "/neu.asp", true, 200,
         false},
        {"/meta", 0, "<title>Neu</title>neu", "/neu.asp", false, 200, false},
        {"/moved", 1, "<html><title>T</title><p>Gr&uuml;&szlig;e</p></html>", "", false, 200, false},
        {"/moved", 2, "<html><title>T</title><p>Gr&uuml;&szlig;e</p></html>", "/ok", false, 200, false},
        {"/loop", 1, "", "", false, 302, true},  // more than five HTTP redirects
        {"/a", 0, "", "/b", false, 200, true},   // meta refresh back to a page already seen
        {"/r1", 0, "", "/r6", false, 200, true}, // more than five meta refreshes
        {"/r3", 0, "end", "/r7", false, 200, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 access %2").arg(c.path).arg(c.access).toStdString());
        const Fetched r = get(http.url(c.path), c.access);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.redirect, *c.redirect ? http.url(c.redirect) : QString());
        EXPECT_EQ(r.mustReload, c.mustReload);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(!r.lastError.isEmpty(), c.error) << r.lastError.toStdString();
        EXPECT_EQ(r.title, cParseWebSite::ExtractTitle(r.text));
    }
}

TEST_F(WebFetch, HostileServersEndWithinTheirDeadline)
{
    TestResponse silent;
    silent.mode = TestResponse::Silent;
    http.on("/silent", silent);
    TestResponse drip;
    drip.mode = TestResponse::Drip;
    http.on("/drip", drip);
    TestResponse flood;
    flood.mode = TestResponse::Flood;
    http.on("/flood", flood);
    flood.sendLength = false;
    http.on("/flood-nolength", flood);

    struct Case {
        QString url;
        int access, seconds;
        // Bounds only tell "ended by its limit" from "ran into the next deadline"; the speed
        // targets themselves are measured outside the tests, which run on loaded machines.
        qint64 maxMs;
    } cases[] = {
        {http.url("/silent"), 1, 1, 4000},
        {http.url("/silent"), 0, 1, 4000},
        {http.url("/silent"), 2, 1, 4000},
        {http.url("/drip"), 1, 2, 5000},
        {http.url("/flood"), 1, 15, 8000},
        {http.url("/flood-nolength"), 1, 15, 8000},
        {http.url("/flood-nolength"), 2, 15, 8000},
        {QStringLiteral("http://127.0.0.1:1/"), 1, 15, 8000}, // refused
        {QStringLiteral("ftp://127.0.0.1/x"), 1, 15, 8000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString() + " access " + std::to_string(c.access));
        const Fetched r = get(c.url, c.access, c.seconds);
        EXPECT_EQ(r.text, "");
        EXPECT_FALSE(r.lastError.isEmpty());
        EXPECT_LT(r.ms, c.maxMs);
    }
}

TEST_F(WebFetch, WithoutBrowserAccessTypeTwoSendsNothing)
{
    const Fetched r = get(http.url("/ok"), 2, 5, false);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.lastError, "No IE-Object available.");
    EXPECT_TRUE(http.requests.isEmpty());
}

TEST_F(WebFetch, ClosingTheProgramEndsAWaitAtOnce)
{
    TestResponse silent;
    silent.mode = TestResponse::Silent;
    http.on("/silent", silent);
    QTimer::singleShot(100, [] { NetState::AbortWaits(); });
    const Fetched r = get(http.url("/silent"), 1, 10);
    EXPECT_EQ(r.text, "");
    EXPECT_FALSE(r.lastError.isEmpty());
    EXPECT_LT(r.ms, 5000); // far below the 10 s deadline
    // Later waits end at once too: nothing is started while the program closes.
    EXPECT_LT(get(http.url("/silent"), 1, 10).ms, 5000);
    NetState::ResetAbort();
    EXPECT_EQ(get(http.url("/utf8"), 1).text, "Grüße");
}

TEST(WebFetchProxy, LoopbackNeverGoesThroughAProxy)
{
    HttpTestServer http;
    http.text("/p", "direct");
    qputenv("http_proxy", "http://user:secret@127.0.0.1:1");
    const Fetched r = get(http.url("/p"), 1);
    qunsetenv("http_proxy");
    EXPECT_EQ(r.text, "direct");
}

TEST(SiteUrl, OnlyHttpsOrLoopbackHttp)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://www.glykodo.de", true}, {"http://127.0.0.1:8080", true},
        {"http://localhost/x", true},     {"http://[::1]:81", true},
        {"http://www.glykodo.de", false}, {"ftp://127.0.0.1", false},
        {"https://u:p@host", false},      {"nonsense", false},
    };
    for (const auto &[url, ok] : cases)
        EXPECT_EQ(IsAllowedSiteUrl(QUrl(QString::fromLatin1(url))), ok) << url;
}
