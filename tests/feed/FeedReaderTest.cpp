// The reader end to end against a loopback server: the components tried in order and their
// failures recorded, credentials sent, each kind of feed read, and hostile bodies refused
// cleanly or read whole.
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
    text.reserve(piece.size() * times);
    while (times-- > 0) {
        text += piece;
    }
    return text;
}

// An internal subset whose entity lol9 would expand to a billion letters.
std::string billionLaughs() {
    std::string subset = "<!DOCTYPE rss [\n <!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        subset += " <!ENTITY lol" + std::to_string(level) + " \"" +
                  repeated("&lol" + std::to_string(level - 1) + ";", 10) + "\">\n";
    }
    return subset + "]>\n";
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

// Answers `status` with a challenge until a request carries `header`; notes its value in `seen`.
LoopbackServer::Handler challengeUntil(const char* header, std::string& seen, int status) {
    return [header, &seen, status](const httplib::Request& request, httplib::Response& response) {
        seen = request.get_header_value(header);
        if (!seen.empty()) {
            response.set_content(kFeed, "application/rss+xml");
        } else {
            response.status = status;
            response.set_header(status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate",
                                "Basic realm=\"feeds\"");
        }
    };
}

// A body that does not load, or an exchange that fails, sends the read on to the next name.
TEST(FeedDownload, TriesTheComponentsInOrderUntilABodyLoads) {
    const std::pair<std::string, std::string> cases[] = {
        {"/200", "1 made, read 200 OK, RSS, 1 items"},
        {"/404", "4 made, failed 404 Not Found, Unknown / None, 0 items"},
        {"/empty", "4 made, failed 200 OK, Unknown / None, 0 items"},
        {"/500", "1 made, failed 500 Internal Server Error, RSS, 1 items"},
    };
    LoopbackServer server;
    server.serve("/200", 200, kFeed);
    server.serve("/empty", 200, "");
    server.serve("/500", 500, kFeed);
    std::vector<std::string> created;
    FeedReader reader(components(created));
    for (const auto& [path, expected] : cases) {
        created.clear();
        const bool ok = reader.ReadFeed(server.url(path));
        EXPECT_EQ(std::to_string(created.size()) + " made, " + (ok ? "read " : "failed ") +
                      std::to_string(reader.LastHTTPStatus()) + " " + reader.LastHTTPStatusText() +
                      ", " + reader.FeedTypeString() + ", " +
                      std::to_string(reader.FeedItems()->size()) + " items",
                  expected);
        EXPECT_EQ(reader.LastErrorCode(), 0) << path;
    }
    const auto handedOut = reader.FeedItems();

    const std::string port = std::to_string(test::unusedLoopbackPort());
    created.clear();
    EXPECT_FALSE(reader.ReadFeed("http://127.0.0.1:" + port + "/feed"));
    EXPECT_EQ(created, kHttpNames);
    EXPECT_EQ(reader.LastErrorCode(), test::kCouldNotConnect);
    EXPECT_NE(reader.LastErrorDesc().find("127.0.0.1"), std::string::npos);
    EXPECT_NE(reader.LastErrorDesc().find(port), std::string::npos);
    EXPECT_EQ(reader.LastHTTPStatus(), 0);
    EXPECT_EQ(reader.LastHTTPStatusText(), "");
    EXPECT_TRUE(reader.FeedItems()->empty());

    EXPECT_TRUE(reader.ReadFeed(server.url("/200")));
    EXPECT_EQ(reader.LastErrorDesc(), "") << "each read starts clean";
    EXPECT_EQ(handedOut->size(), 1u) << "a list handed out is never changed by a later read";
}

// A name that cannot be made, or a component that fails, is recorded as the read goes on;
// the last failure recorded is the one kept.
TEST(FeedDownload, RecordsComponentsThatCannotBeMadeOrFail) {
    const auto cannot = [](const std::string& name) {
        return "429 Error creating object '" + name + "'";
    };
    struct Case {
        std::string name;
        ComponentRegistry::Factory factory;
        bool serverDown;
        std::string expected;
    };
    const Case cases[] = {
        {"MSXML.DomDocument", {}, false, "failed, 0 hits, " + cannot("MSXML.DomDocument")},
        {"VBScript.RegExp", {}, false, "failed, 0 hits, " + cannot("VBScript.RegExp")},
        {kHttpNames[3], {}, true, "failed, 0 hits, " + cannot(kHttpNames[3])},
        {kHttpNames[0], [] { return std::make_unique<XmlDocument>(); }, false,
         "read, 1 hits, " + cannot(kHttpNames[0])},
        {kHttpNames[0],
         [] { return std::make_unique<CurlHttpRequest>(HttpLimits{.maxBodyBytes = 10}); }, false,
         "read, 2 hits, 63 Response from URL is larger than 10 bytes"},
    };
    for (const Case& c : cases) {
        LoopbackServer server;
        server.serve("/feed", 200, kFeed);
        std::vector<std::string> created;
        FeedReader reader(components(created, c.name, c.factory));
        const std::string url =
            c.serverDown ? "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort())
                         : server.url("/feed");
        const bool ok = reader.ReadFeed(url);
        std::string desc = reader.LastErrorDesc();
        if (const auto at = desc.find(url); at != std::string::npos) {
            desc.replace(at, url.size(), "URL");
        }
        EXPECT_EQ(std::string(ok ? "read, " : "failed, ") + std::to_string(server.hits("/feed")) +
                      " hits, " + std::to_string(reader.LastErrorCode()) + " " + desc,
                  c.expected);
    }
}

// WinHttp sets the proxy's and the server's credentials apart, and only those given; the
// other names pass the server's to open.
TEST(FeedDownload, SendsCredentialsByEachCallingConvention) {
    LoopbackServer server;
    std::string authorization;
    server.handle("/private", challengeUntil("Authorization", authorization, 401));
    std::vector<std::string> created;
    FeedReader reader(components(created));
    reader.ProxyUser("proxy");
    EXPECT_FALSE(reader.ReadFeed(server.url("/private")));
    EXPECT_EQ(server.hits("/private"), 4);
    EXPECT_EQ(authorization, "") << "no credentials, none sent";
    EXPECT_TRUE(reader.ReadFeed(server.url("/private"), "ann", ""));
    EXPECT_EQ(authorization, "Basic YW5uOg==");

    FeedReader xmlHttp(components(created, kHttpNames[0]));
    xmlHttp.ProxyUser("proxy");
    EXPECT_TRUE(xmlHttp.ReadFeed(server.url("/private"), "ann", "secret"));
    EXPECT_EQ(authorization, "Basic YW5uOnNlY3JldA==");

    // The environment's proxy: a loopback server, which gets the whole address as its path.
    LoopbackServer proxy;
    std::string proxyAuthorization;
    const std::string target = "http://feeds.example.invalid/feed.xml";
    proxy.handle(target, challengeUntil("Proxy-Authorization", proxyAuthorization, 407));
    reader.ProxyPass("pass word");
    ::setenv("http_proxy", proxy.url("").c_str(), 1);
    EXPECT_TRUE(reader.ReadFeed(target));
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
    struct Case {
        const char* name;
        std::string body;
        std::string expected;  // the outcome and kind, then each item: URL | title | description
        std::int32_t given = kUnknownFeed;
        bool allowHtml = false;
        const char* contentType = "application/rss+xml";
    };
    const std::string tagged =
        rss("<item><description>&lt;p&gt;a &lt;b&gt;b&lt;/b&gt;&lt;/p&gt;</description></item>"
            "<item><description><![CDATA[<p>in <i>cdata</i></p>]]></description></item>");
    const std::string xhtml =
        "<feed><entry><content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
        "\n <p>Hello <em>there</em></p> </div></content></entry></feed>";
    const std::string laughs =
        rss("<item><title>&lol9;</title><description>x&lol9;y</description></item>");
    const Case cases[] = {
        {"RSS in document order",
         rss("<item><title>One</title><link>https://a.example/1</link><description>First"
             "</description></item><item><description>Second</description><link>https://a."
             "example/2</link><link>https://a.example/3</link><title>Two</title></item><item/>"),
         "read RSS\nhttps://a.example/1 | One | First\nhttps://a.example/2 | Two | Second\n |  | "
         "\n"},
        {"RDF under an rdf: root",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"urn:x\">"
         "<channel/><item><title>R</title><link>https://r.example/</link><description>D"
         "</description></item></rdf:RDF>",
         "read RDF\nhttps://r.example/ | R | D\n"},
        {"RDF root of another prefix", "<r:RDF xmlns:r=\"urn:x\"><item/></r:RDF>",
         "failed Unknown / None\n"},
        {"Atom: the alternate link and content",
         "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>A</title>"
         "<link rel=\"replies\" href=\"https://x.example/r\"/><link rel=\"alternate\" "
         "href=\"https://x.example/a?b=1&amp;c=2\"/><summary>S</summary><content>C</content>"
         "</entry><entry><title>B</title><link href=\"https://x.example/none\"/><summary>S"
         "</summary></entry><entry><link rel=\"Alternate\" href=\"https://x.example/\"/></entry>"
         "</feed>",
         "read Atom\nhttps://x.example/a?b=1&c=2 | A | C\n | B | \n |  | \n"},
        {"channel without items", rss(""), "failed Unknown / None\n"},
        {"tags removed", tagged, "read RSS\n |  | a b\n |  | in cdata\n"},
        {"tags kept", tagged, "read RSS\n |  | <p>a <b>b</b></p>\n |  | <p>in <i>cdata</i></p>\n",
         kUnknownFeed, true},
        {"XHTML content is its text", xhtml, "read Atom\n |  | \n Hello there \n", kUnknownFeed,
         true},
        {"kind given", kFeed, "read Atom\n", kAtomFeed},
        {"unknown kind given", kFeed, "failed Unknown / None\n", 9},
        {"every script and all white space",
         rss("<item><title>  Don\u2019t\tpanic:\nНовости — 新闻 😀  </title><description>"
             "caf&#233; &#8217; &amp;amp; &nbsp;</description></item>"),
         "read RSS\n |   Don\u2019t\tpanic:\nНовости — 新闻 😀   | caf\u00e9 \u2019 &amp; &nbsp;\n"},
        {"declaration without a subset removed",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE rss SYSTEM \"http://a.example/rss.dtd\">\n" + laughs,
         "read RSS\n | &lol9; | x&lol9;y\n"},
        // The cleaning cuts the declaration at its first ">": the rest is no document.
        {"billion laughs", "<?xml version=\"1.0\"?>\n" + billionLaughs() + laughs,
         "failed Unknown / None\n"},
        {"charset of the response", rss("<item><title>caf\xE9 \x93quoted\x94</title></item>"),
         "read RSS\n | caf\u00e9 \u201cquoted\u201d | \n", kUnknownFeed, false,
         "text/xml; charset=windows-1252"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string seen = read(c.body, c.given, c.allowHtml, c.contentType) ? "read " : "failed ";
        seen += m_reader.FeedTypeString() + "\n";
        for (const FeedItem& item : *m_reader.FeedItems()) {
            seen += item.URL() + " | " + item.Title() + " | " + item.Description() + "\n";
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(m_kind, c.given == kUnknownFeed ? m_reader.FeedType() : c.given);
        EXPECT_EQ(m_reader.FeedType(), m_kind);
    }
}

// One loader given text after text: only well-formed documents load, and none that refers
// to a character XML forbids outside comments, CDATA and instructions.
TEST(XmlDocument, LoadsOnlyWellFormedDocuments) {
    const std::string deep = repeated("<a>", 1'000'000);
    const std::pair<std::string, bool> cases[] = {
        {"<?xml version=\"1.0\"?>\n\t<rss/>\r\n  ", true},
        {"<!-- a --><?pi x?><rss/><!-- b --><?pi y?>\n", true},
        {"<rss>a&nbsp;b & c</rss>", true},
        {billionLaughs() + "<rss>&lol9;</rss>", true},
        {deep + "core" + repeated("</a>", 1'000'000), true},
        {"", false},
        {" \n\t ", false},
        {"<rss/><rss/>", false},
        {"<rss/>trailing", false},
        {"leading<rss/>", false},
        {"<rss><channel></channel>", false},
        {deep + "core", false},
        {"<rss><a></b></rss>", false},
        {deep + "</b>" + repeated("</a>", 999'999), false},
        {"<rss/><![CDATA[x]]>", false},
        {"<rss a='&#x9;&#10;'>&#13;&#32;&#xD7FF;&#xE000;&#xFFFD;&#x10FFFF;</rss>", true},
        {"<rss>a&#0;b</rss>", false},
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

TEST_F(FeedParsing, MillionLevelsOfNestingAreReadInDocumentOrder) {
    std::string body = "<rss><channel><item><description>";
    std::string expected;
    for (std::size_t level = 0; level < 1'000'000; ++level) {
        expected += static_cast<char>('a' + level % 26);
        (body += "<b>") += expected.back();
    }
    body += repeated("</b>", 1'000'000) + "!</description></item></channel></rss>";
    ASSERT_TRUE(read(std::move(body)));
    EXPECT_TRUE(m_reader.FeedItems()->front().Description() == expected + "!");
}

TEST_F(FeedParsing, HugeTextNodeIsReadWhole) {
    // 32 MiB in one description: blocks of letters, each ending in an escaped "&".
    std::string block;
    for (std::size_t i = 0; i < 1019; ++i) {
        block += static_cast<char>('A' + i % 26);
    }
    ASSERT_TRUE(read(rss("<item><description>" + repeated(block + "&amp;", 32 * 1024) +
                         "</description><link>https://a.example/</link></item>")));
    const FeedItem& item = m_reader.FeedItems()->front();
    EXPECT_EQ(item.URL(), "https://a.example/") << "the field after the huge one was read";
    EXPECT_TRUE(item.Description() == repeated(block + "&", 32 * 1024));
}

// Random bytes, and a feed with bytes overwritten anywhere or in its title only: a clean
// failure or items whose texts are sound; with the markup whole, the item comes through.
TEST_F(FeedParsing, RandomBytesGiveACleanFailureOrSoundItems) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 60; ++round) {
        const int kind = round % 3;  // random bytes, bytes overwritten anywhere, in the title
        std::string body = rss("<item><title>" + std::string(64, 't') +
                               "</title><description><p>Some <b>text</b></p></description></item>");
        if (kind == 0) {
            body.resize(round * 1000);
        }
        const std::size_t title = body.find("<title>t") + 7;
        for (std::size_t change = 0; change < (kind == 0 ? body.size() : 8); ++change) {
            const auto byte = static_cast<char>(random());
            const std::size_t at = kind == 0   ? change
                                   : kind == 1 ? random() % body.size()
                                               : title + random() % 64;
            body[at] = kind == 2 && (byte == '<' || byte == '&') ? 'x' : byte;
        }
        SCOPED_TRACE(testing::PrintToString(body.substr(0, 300)));
        const bool ok = read(body);
        for (const FeedItem& item : *m_reader.FeedItems()) {
            for (const std::string* text : {&item.URL(), &item.Title(), &item.Description()}) {
                EXPECT_TRUE(test::isCleanText(*text)) << testing::PrintToString(*text);
            }
        }
        EXPECT_TRUE(ok || m_reader.FeedItems()->empty()) << "a failure leaves nothing half read";
        EXPECT_TRUE(ok || kind != 2) << "the markup was whole";
    }
}

}  // namespace
}  // namespace lumeward::feed
