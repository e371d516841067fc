// The reader end to end against a loopback server: components, credentials, each kind of
// feed, and hostile bodies refused cleanly or read whole.
#include "feed/FeedReader.h"

#include "feed/CurlHttpRequest.h"
#include "feed/XmlDocument.h"
#include "support/CurlErrorCodes.h"
#include "support/LoopbackServer.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace lumeward::feed {
namespace {

using test::LoopbackServer;

const std::vector<std::string> kHttpNames = {"WinHttp.WinHttpRequest.5", "MSXML2.XMLHTTP",
                                             "MSXML2.ServerXMLHTTP", "Microsoft.XMLHTTP"};

std::string rss(const std::string& items) {
    return "<rss version=\"2.0\"><channel><title>C</title>" + items + "</channel></rss>";
}
const std::string kFeed = rss("<item><title>T</title></item>");

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (text.reserve(piece.size() * times); times > 0; --times) {
        text += piece;
    }
    return text;
}

// The standard components, each HTTP name noting itself in `created` as it is made; `name`
// is then served by `factory`, or by nothing when that is empty.
std::shared_ptr<const ComponentRegistry> components(std::vector<std::string>& created,
                                                    const std::string& name = "",
                                                    ComponentRegistry::Factory factory = {}) {
    auto registry = ComponentRegistry::standard();
    for (const auto& httpName : kHttpNames) {
        registry.add(httpName, [httpName, &created] {
            created.push_back(httpName);
            return std::make_unique<CurlHttpRequest>();
        });
    }
    if (!name.empty()) {
        factory ? registry.add(name, factory) : registry.remove(name);
    }
    return std::make_shared<const ComponentRegistry>(std::move(registry));
}

// A body that does not load, or an exchange that fails, sends the read on to the next name;
// a name that cannot be made is recorded and the read goes on, and the last failure recorded
// is the one kept.
TEST(FeedDownload, TriesTheComponentsInOrderUntilABodyLoads) {
    LoopbackServer server;
    server.serve("/200", 200, kFeed);
    server.serve("/empty", 200, "");
    server.serve("/500", 500, kFeed);
    const std::string cannot = "error 429 Error creating object '";
    const struct {
        std::string path;
        std::string name;  // served by `factory`, or by nothing
        ComponentRegistry::Factory factory;
        std::string expected;  // the start of the outcome
    } cases[] = {
        {"/200", "", nullptr, "1 made, read 200 OK, RSS, 1 items"},
        // A body that does not load says why, under the engine's code unless a component
        // failed before.
        {"/404", "", nullptr,
         "4 made, failed 404 Not Found, Unknown / None, 0 items, error 1003 Not well-formed XML: "
         "Start-end tags mismatch at byte 30"},
        {"/empty", "", nullptr,
         "4 made, failed 200 OK, Unknown / None, 0 items, error 1003 Not well-formed XML: no root "
         "element"},
        {"/404", kHttpNames[0],
         [] { return std::make_unique<CurlHttpRequest>(HttpLimits{.maxBodyBytes = 10}); },
         "3 made, failed 404 Not Found, Unknown / None, 0 items, error " +
             std::to_string(test::kFileSizeExceeded) + " Not well-formed XML: "},
        {"/500", "", nullptr, "1 made, failed 500 Internal Server Error, RSS, 1 items"},
        {"/200", "MSXML.DomDocument", nullptr,
         "0 made, failed 0 , Unknown / None, 0 items, " + cannot + "MSXML.DomDocument'"},
        {"/200", "VBScript.RegExp", nullptr,
         "0 made, failed 0 , Unknown / None, 0 items, " + cannot + "VBScript.RegExp'"},
        {"down", kHttpNames[3], nullptr,
         "3 made, failed 0 , Unknown / None, 0 items, " + cannot + kHttpNames[3] + "'"},
        {"/200", kHttpNames[0], [] { return std::make_unique<XmlDocument>(); },
         "1 made, read 200 OK, RSS, 1 items, " + cannot + kHttpNames[0] + "'"},
        {"/200", kHttpNames[0],
         [] { return std::make_unique<CurlHttpRequest>(HttpLimits{.maxBodyBytes = 10}); },
         "1 made, read 200 OK, RSS, 1 items, error " + std::to_string(test::kFileSizeExceeded) +
             " Response from " + server.url("/200") + " is larger than 10 bytes"},
    };
    const std::string port = std::to_string(test::unusedLoopbackPort());
    std::vector<std::string> created;
    const auto outcome = [&](FeedReader& reader, const std::string& path) {
        const std::string url = path == "down" ? "http://127.0.0.1:" + port : server.url(path);
        created.clear();
        const bool ok = reader.ReadFeed(url);
        return std::to_string(created.size()) + " made, " + (ok ? "read " : "failed ") +
               std::to_string(reader.LastHTTPStatus()) + " " + reader.LastHTTPStatusText() + ", " +
               reader.FeedTypeString() + ", " + std::to_string(reader.FeedItems()->size()) +
               " items, error " + std::to_string(reader.LastErrorCode()) + " " +
               reader.LastErrorDesc();
    };
    for (const auto& c : cases) {
        FeedReader reader(components(created, c.name, c.factory));
        const std::string seen = outcome(reader, c.path);
        EXPECT_TRUE(seen.starts_with(c.expected)) << seen;
    }

    // One reader, read after read: each starts clean, and a list handed out stays as it is.
    FeedReader reader(components(created));
    ASSERT_TRUE(reader.ReadFeed(server.url("/200")));
    const auto handedOut = reader.FeedItems();
    const std::string refused = outcome(reader, "down");
    EXPECT_TRUE(refused.starts_with("4 made, failed 0 , Unknown / None, 0 items, error " +
                                    std::to_string(test::kCouldNotConnect)));
    EXPECT_NE(refused.find("127.0.0.1 port " + port), std::string::npos) << refused;
    EXPECT_EQ(created, kHttpNames);
    EXPECT_EQ(outcome(reader, "/200"), "1 made, read 200 OK, RSS, 1 items, error 0 ");
    EXPECT_EQ(handedOut->size(), 1u);
}

// WinHttp sets the proxy's and the server's credentials apart, and only those given; the
// other names pass the server's to open.
TEST(FeedDownload, SendsCredentialsByEachCallingConvention) {
    // A server (or proxy, 407) that asks until a request carries its credentials, noted in `seen`.
    const auto challengeUntil = [](std::string& seen, int status) {
        return [&seen, status](const httplib::Request& request, httplib::Response& response) {
            seen =
                request.get_header_value(status == 407 ? "Proxy-Authorization" : "Authorization");
            response.status = seen.empty() ? status : 200;
            response.set_header(status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate", "Basic");
            response.set_content(seen.empty() ? "" : kFeed, "application/rss+xml");
        };
    };
    LoopbackServer server;
    std::string authorization;
    server.handle("/private", challengeUntil(authorization, 401));
    std::vector<std::string> created;
    FeedReader reader(components(created));
    reader.ProxyUser("proxy");
    EXPECT_FALSE(reader.ReadFeed(server.url("/private")));
    EXPECT_EQ(authorization, "") << "no credentials, none sent";
    EXPECT_TRUE(reader.ReadFeed(server.url("/private"), "ann", ""));
    EXPECT_EQ(authorization, "Basic YW5uOg==");

    FeedReader xmlHttp(components(created, kHttpNames[0]));
    EXPECT_TRUE(xmlHttp.ReadFeed(server.url("/private"), "ann", "secret"));
    EXPECT_EQ(authorization, "Basic YW5uOnNlY3JldA==");

    // The environment's proxy: a loopback server, which gets the whole address as its path.
    LoopbackServer proxy;
    std::string proxyAuthorization;
    proxy.handle("http://feeds.invalid/", challengeUntil(proxyAuthorization, 407));
    reader.ProxyPass("pass word");
    ::setenv("http_proxy", proxy.url("").c_str(), 1);
    EXPECT_TRUE(reader.ReadFeed("http://feeds.invalid/"));
    ::unsetenv("http_proxy");
    EXPECT_EQ(proxyAuthorization, "Basic cHJveHk6cGFzcyB3b3Jk");
}

// A server, and a reader that reads each body served under a path of its own.
class FeedParsing : public testing::Test {
protected:
    bool read(std::string body, std::int32_t kind = kUnknownFeed, bool allowHtml = false,
              std::string contentType = "application/rss+xml") {
        const std::string path = "/feed" + std::to_string(++m_served);
        m_server.serve(path, 200, std::move(body), std::move(contentType));
        m_kind = kind;
        return m_reader.ReadFeed(m_server.url(path), "", "", m_kind, allowHtml);
    }

    LoopbackServer m_server;
    FeedReader m_reader;
    std::int32_t m_kind = kUnknownFeed;
    int m_served = 0;
};

TEST_F(FeedParsing, ReadsEachKindByItsOwnPaths) {
    const std::string tagged =
        rss("<item><description>&lt;p&gt;a &lt;b&gt;b&lt;/b&gt;&lt;/p&gt;</description></item>"
            "<item><description><![CDATA[<p>in <i>cdata</i></p>]]></description></item>");
    const std::string laughs =
        rss("<item><title>&lol9;</title><description>x&lol9;y</description></item>");
    const struct {
        std::string body;
        std::string expected;  // the outcome and kind, then each item: URL | title | description
        std::int32_t given = kUnknownFeed;
        bool allowHtml = false;
        const char* contentType = "application/rss+xml";
    } cases[] = {
        {rss("<item><title>1</title><link>L1</link><description>D1</description></item><item>"
             "<description>D2</description><link>L2</link><link>L3</link><title>2</title></item>"
             "<item/>"),
         "read RSS\nL1 | 1 | D1\nL2 | 2 | D2\n |  | \n"},
        {"<rdf:RDF xmlns:rdf=\"urn:rdf\" xmlns=\"urn:rss\"><channel/><item><title>1</title><link>"
         "L1</link><description>D1</description></item></rdf:RDF>",
         "read RDF\nL1 | 1 | D1\n"},
        {"<r:RDF xmlns:r=\"urn:rdf\"><item/></r:RDF>", "failed Unknown / None\n"},
        // The first link with rel="alternate", as written, else the first without rel; content,
        // else summary.
        {"<feed><entry><title>1</title><link rel=\"replies\" href=\"r\"/><link href=\"n\"/>"
         "<link rel=\"alternate\" href=\"a?b&amp;c\"/><summary>S</summary><content>C</content>"
         "</entry><entry><link rel=\"Alternate\" href=\"A\"/></entry><entry><link rel=\"self\" "
         "href=\"s\"/><link href=\"n\"/><link href=\"m\"/><summary>S</summary></entry></feed>",
         "read Atom\na?b&c | 1 | C\n |  | \nn |  | S\n"},
        {rss(""), "failed Unknown / None\n"},
        {tagged, "read RSS\n |  | a b\n |  | in cdata\n"},
        {tagged, "read RSS\n |  | <p>a <b>b</b></p>\n |  | <p>in <i>cdata</i></p>\n", 0, true},
        {"<feed><entry><content type=\"xhtml\"><div>\n <p>Hello <em>there</em></p> </div>"
         "</content></entry></feed>",
         "read Atom\n |  | \n Hello there \n", 0, true},
        {kFeed, "read Atom\n", kAtomFeed},
        {kFeed, "failed Unknown / None\n", 9},
        {rss("<item><title>  Don\u2019t\tpanic:\nНовости — 新闻 😀  </title><description>caf&#233; "
             "&#8217; &amp;amp; &nbsp;</description></item>"),
         "read RSS\n |   Don\u2019t\tpanic:\nНовости — 新闻 😀   | caf\u00e9 \u2019 &amp; &nbsp;\n"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE rss SYSTEM \"http://a.example/rss.dtd\">\n" + laughs,
         "read RSS\n | &lol9; | x&lol9;y\n"},
        // The charset of the response, which the Windows-1252 fallback would misread.
        {rss("<item><title>\xF0\xD2\xC9\xD7\xC5\xD4</title></item>"),
         "read RSS\n | \u041f\u0440\u0438\u0432\u0435\u0442 | \n", 0, false,
         "text/xml; charset=koi8-r"},
    };
    for (const auto& c : cases) {
        std::string seen = read(c.body, c.given, c.allowHtml, c.contentType) ? "read " : "failed ";
        seen += m_reader.FeedTypeString() + "\n";
        for (const FeedItem& item : *m_reader.FeedItems()) {
            seen += item.URL() + " | " + item.Title() + " | " + item.Description() + "\n";
        }
        EXPECT_EQ(seen, c.expected) << c.body.substr(0, 100);
        EXPECT_EQ(m_kind, m_reader.FeedType()) << "the kind is written back";
    }
    // An entity bomb, in which lol9 would stand for a billion letters, is never expanded.
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n <!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        bomb += " <!ENTITY lol" + std::to_string(level) + " \"" +
                repeated("&lol" + std::to_string(level - 1) + ";", 10) + "\">\n";
    }
    // Its internal subset goes whole, so the feed loads and the reference stays as written.
    EXPECT_TRUE(read(bomb + "]>\n" + laughs));
    ASSERT_EQ(m_reader.FeedItems()->size(), 1u);
    EXPECT_EQ(m_reader.FeedItems()->front().Title(), "&lol9;");
}

// One loader given text after text: only well-formed documents load, and none that refers
// to a character XML forbids outside comments, CDATA and instructions.
TEST(XmlDocument, LoadsOnlyWellFormedDocuments) {
    const std::pair<std::string, bool> cases[] = {
        {" \n<?xml version=\"1.0\"?>\n\t<rss/>\r\n  ", true},
        {"<!-- a --><?pi x?><rss/><!-- b --><?pi y?>\n", true},
        {"<rss>a&nbsp;b & c</rss>", true},
        {" \n\t ", false},
        {"<rss/><rss/>", false},
        {"<rss><channel></channel>", false},
        {"<rss><a></b></rss>", false},
        {"leading<rss/>", false},
        {"<rss/><![CDATA[x]]>", false},
        {"<rss a='&#x9;&#10;'>&#13;&#32;&#xD7FF;&#xE000;&#xFFFD;&#x10FFFF;</rss>", true},
        {"<rss>0123456789a&#0;                    </rss>", false},  // past a 16-byte block
        {"<rss>&#&#0;</rss>", false},
        {"<rss a=\"&#x1F;\"/>", false},
        {"<rss>&#xD800;</rss>", false},
        {"<rss>&#xFFFE;</rss>", false},
        {"<rss>&#x110000;</rss>", false},
        {"<rss>&#4294967296;</rss>", false},
        {"<rss a='>&#0;'/>", false},
        {"<!--&#0;--><rss><![CDATA[&#0;]]><?pi &#0;?></rss>", true},
        {"<rss>&#; &#x; &#0 &#X0;</rss>", true},
    };
    XmlDocument document;
    for (const auto& [text, loads] : cases) {
        document.loadXml(std::string(text));
        EXPECT_EQ(!document.isEmpty(), loads) << text.substr(0, 80);
    }
}

// A million levels of nesting, then 32 MiB in one text node (blocks of letters, each
// ending in an escaped "&"): both read whole, in document order.
TEST_F(FeedParsing, DeepAndHugeBodiesAreReadWhole) {
    std::string body = "<rss><channel><item><description>";
    std::string expected;
    for (std::size_t level = 0; level < 1'000'000; ++level) {
        expected += static_cast<char>('a' + level % 26);
        (body += "<b>") += expected.back();
    }
    ASSERT_TRUE(
        read(body + repeated("</b>", 1'000'000) + "!</description></item></channel></rss>"));
    EXPECT_TRUE(m_reader.FeedItems()->front().Description() == expected + "!");

    const std::string block = expected.substr(0, 1019);
    ASSERT_TRUE(read(rss("<item><description>" + repeated(block + "&amp;", 32 * 1024) +
                         "</description><link>L</link></item>")));
    EXPECT_EQ(m_reader.FeedItems()->front().URL(), "L") << "the field after the huge one";
    EXPECT_TRUE(m_reader.FeedItems()->front().Description() == repeated(block + "&", 32 * 1024));
}

// Random bytes, and a feed with bytes overwritten anywhere or in its title only: a clean
// failure or items whose texts are sound; with the markup whole, the item comes through.
TEST_F(FeedParsing, RandomBytesGiveACleanFailureOrSoundItems) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 60; ++round) {
        const int kind = round % 3;  // random bytes, bytes overwritten anywhere, in the title
        std::string body = rss("<item><title>" + std::string(64, 't') +
                               "</title><description><p>Some <b>text</b></p></description></item>");
        body.resize(kind == 0 ? round * 1000 : body.size());
        const std::size_t title = body.find("<title>t") + 7;
        for (std::size_t change = 0; change < (kind == 0 ? body.size() : 8); ++change) {
            const auto byte = static_cast<char>(random());
            const std::size_t at = kind == 0   ? change
                                   : kind == 1 ? random() % body.size()
                                               : title + random() % 64;
            body[at] = kind == 2 && (byte == '<' || byte == '&') ? 'x' : byte;
        }
        const bool ok = read(body);
        for (const FeedItem& item : *m_reader.FeedItems()) {
            for (const std::string* text : {&item.URL(), &item.Title(), &item.Description()}) {
                EXPECT_TRUE(test::isCleanText(*text)) << testing::PrintToString(body);
            }
        }
        EXPECT_TRUE(ok || m_reader.FeedItems()->empty()) << "a failure leaves nothing half read";
        EXPECT_TRUE(ok || kind != 2) << testing::PrintToString(body);
    }
}

}  // namespace
}  // namespace lumeward::feed
