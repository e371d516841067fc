#include "feed/CurlHttpRequest.h"

#include "support/CurlErrorCodes.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumeward::feed {
namespace {

using namespace std::string_literals;
using test::kCouldNotConnect;
using test::kFileSizeExceeded;
using test::kOperationTimedOut;
using test::kTooManyRedirects;
using test::LoopbackServer;

// Runs one GET through a fresh component, which the test then reads.
struct Fetch {
    CurlHttpRequest request;

    explicit Fetch(const std::string& url, HttpLimits limits = {}) : request(limits) {
        request.open("GET", url, false);
        request.send();
    }
};

// The error a GET of url ends with; fails the test when there is none.
ComponentError fetchError(const std::string& url, HttpLimits limits = {}) {
    try {
        Fetch fetch(url, limits);
    } catch (const ComponentError& error) {
        return error;
    }
    ADD_FAILURE() << "GET " << url << " succeeded";
    return ComponentError(0, "");
}

// The value of a request header as the server last received it, or "".
std::string headerSeen(const LoopbackServer& server, const std::string& name) {
    std::string value;
    for (const auto& request : server.requests()) {
        if (request.headers.count(name) != 0) {
            value = request.headers.find(name)->second;
        }
    }
    return value;
}

// Answers challengeStatus with a challenge until a request carries header, then a feed.
LoopbackServer::Handler challengeUntil(std::string header, std::string challengeHeader,
                                       std::string challenge, int challengeStatus) {
    return [=](const httplib::Request& request, httplib::Response& response) {
        if (request.has_header(header.c_str())) {
            response.set_content("<rss/>", "application/xml");
        } else {
            response.status = challengeStatus;
            response.set_header(challengeHeader.c_str(), challenge);
            response.set_content("<html>log in</html>", "text/html");
        }
    };
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(CurlHttpRequest, ReturnsStatusStatusTextAndBodyOfSuccess) {
    LoopbackServer server;
    server.serve("/feed.xml", 200, "<rss version=\"2.0\"/>");

    Fetch fetch(server.url("/feed.xml"));

    EXPECT_EQ(fetch.request.status(), 200);
    EXPECT_EQ(fetch.request.statusText(), "OK");
    EXPECT_EQ(fetch.request.takeResponseText(), "<rss version=\"2.0\"/>");
    EXPECT_EQ(fetch.request.takeResponseText(), "");
}

TEST(CurlHttpRequest, ReturnsErrorStatusWithItsPage) {
    LoopbackServer server;

    Fetch fetch(server.url("/missing.xml"));

    EXPECT_EQ(fetch.request.status(), 404);
    EXPECT_EQ(fetch.request.statusText(), "Not Found");
    EXPECT_EQ(fetch.request.takeResponseText(), "<html><body><p>Not found<br></body></html>");
}

TEST(CurlHttpRequest, FollowsRedirectChainToFinalResponse) {
    LoopbackServer server;
    // The redirects name a charset; the final response names none and must not inherit it.
    const auto redirect = [](std::string target, int status) {
        return [target, status](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_header("Location", target);
            response.set_content("moved", "text/plain; charset=ISO-8859-1");
        };
    };
    server.handle("/old", redirect("/older", 301));
    server.handle("/older", redirect("/new", 302));
    server.handle("/new", [](const httplib::Request&, httplib::Response& response) {
        response.status = 203;
        response.set_content("caf\xC3\xA9", "text/plain");
    });

    Fetch fetch(server.url("/old"));

    EXPECT_EQ(fetch.request.status(), 203);
    EXPECT_EQ(fetch.request.statusText(), "Non-Authoritative Information");
    EXPECT_EQ(fetch.request.takeResponseText(), "caf\xC3\xA9");
    for (const char* path : {"/old", "/older", "/new"}) {
        EXPECT_EQ(server.hits(path), 1) << path;
    }
}

TEST(CurlHttpRequest, EndsRedirectLoopAtTheRedirectLimit) {
    LoopbackServer server;
    server.handle("/loop", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/loop");
    });
    HttpLimits limits;
    limits.maxRedirects = 3;

    const ComponentError error = fetchError(server.url("/loop"), limits);

    EXPECT_EQ(error.number(), kTooManyRedirects);
    EXPECT_EQ(server.hits("/loop"), 4);
}

TEST(CurlHttpRequest, RefusedConnectionNamesHostAndPort) {
    const int port = test::unusedLoopbackPort();

    const ComponentError error =
        fetchError("http://127.0.0.1:" + std::to_string(port) + "/feed.xml");

    EXPECT_EQ(error.number(), kCouldNotConnect);
    EXPECT_NE(std::string(error.what()).find("127.0.0.1"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(std::to_string(port)), std::string::npos)
        << error.what();
}

TEST(CurlHttpRequest, SendsServerCredentialsByEitherCall) {
    const std::vector<std::pair<const char*, std::function<void(CurlHttpRequest&, std::string)>>>
        ways = {
            {"setCredentials",
             [](CurlHttpRequest& request, std::string url) {
                 request.open("GET", url, false);
                 request.setCredentials("reader", "s3cret", CredentialTarget::Server);
             }},
            {"open with user and password",
             [](CurlHttpRequest& request, std::string url) {
                 request.open("get", url, false, "reader", "s3cret");
             }},
        };
    for (const auto& [name, prepare] : ways) {
        SCOPED_TRACE(name);
        LoopbackServer server;
        server.handle("/private.xml", challengeUntil("Authorization", "WWW-Authenticate",
                                                     "Basic realm=\"x\"", 401));
        CurlHttpRequest request;

        prepare(request, server.url("/private.xml"));
        request.send();

        EXPECT_EQ(request.status(), 200);
        EXPECT_EQ(headerSeen(server, "Authorization"), "Basic cmVhZGVyOnMzY3JldA==");
    }
}

TEST(CurlHttpRequest, EmptyCredentialsSendNoAuthorization) {
    LoopbackServer server;
    server.handle("/private.xml",
                  challengeUntil("Authorization", "WWW-Authenticate", "Basic realm=\"x\"", 401));
    CurlHttpRequest request;

    request.open("GET", server.url("/private.xml"), false, "", "");
    request.send();

    EXPECT_EQ(request.status(), 401);
    EXPECT_EQ(request.statusText(), "Unauthorized");
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(headerSeen(server, "Authorization"), "");
}

TEST(CurlHttpRequest, SendsProxyCredentialsToTheEnvironmentsProxy) {
    LoopbackServer proxy;
    const std::string target = "http://feeds.example.invalid/feed.xml";
    // A proxy receives the absolute address as the request target.
    proxy.handle(target, challengeUntil("Proxy-Authorization", "Proxy-Authenticate",
                                        "Basic realm=\"p\"", 407));
    const ScopedEnvironment httpProxy("http_proxy", proxy.url("").c_str());
    const ScopedEnvironment noProxy("no_proxy", nullptr);
    const ScopedEnvironment noProxyUpper("NO_PROXY", nullptr);
    CurlHttpRequest request;

    request.open("GET", target, false);
    request.setCredentials("gate", "pass word", CredentialTarget::Proxy);
    request.send();

    EXPECT_EQ(request.status(), 200);
    EXPECT_EQ(request.takeResponseText(), "<rss/>");
    EXPECT_EQ(headerSeen(proxy, "Proxy-Authorization"), "Basic Z2F0ZTpwYXNzIHdvcmQ=");
    EXPECT_EQ(headerSeen(proxy, "Authorization"), "");
}

TEST(CurlHttpRequest, IdentifiesItselfAndAcceptsCompression) {
    LoopbackServer server;
    server.serve("/feed.xml", 200, "<rss/>");

    Fetch fetch(server.url("/feed.xml"));

    EXPECT_EQ(headerSeen(server, "User-Agent"), "Lumeward/" LUMEWARD_VERSION);
    EXPECT_NE(headerSeen(server, "Accept-Encoding").find("gzip"), std::string::npos);
}

TEST(CurlHttpRequest, DecodesGzipCompressedBody) {
    LoopbackServer server;
    // gzip of <rss version="2.0"><channel><title>Packed feed</title>... made by Python's gzip.
    const std::string packed =
        "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3\x29\x2a\x2e\x56\x28\x4b\x2d\x2a\xce\xcc\xcf"
        "\xb3\x55\x32\xd2\x33\x50\xb2\xb3\x49\xce\x48\xcc\xcb\x4b\xcd\xb1\xb3\x29\xc9\x2c\xc9\x49"
        "\xb5\x0b\x48\x4c\xce\x4e\x4d\x51\x48\x4b\x4d\x4d\xb1\xd1\x87\x08\xe1\x91\xd1\x87\xeb\xd6"
        "\x07\x1a\x6d\x07\x00\x9c\x1e\xbe\xf6\x60\x00\x00\x00"s;
    server.handle("/packed.xml", [packed](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content(packed, "application/rss+xml");
    });

    Fetch fetch(server.url("/packed.xml"));

    EXPECT_EQ(fetch.request.takeResponseText(),
              "<rss version=\"2.0\"><channel><title>Packed feed</title><title>Packed "
              "feed</title></channel></rss>");
}

TEST(CurlHttpRequest, DecodesBodyByCharsetOfContentType) {
    LoopbackServer server;
    server.serve("/latin1.txt", 200, "caf\xE9", "text/plain; charset=ISO-8859-1");

    Fetch fetch(server.url("/latin1.txt"));

    EXPECT_EQ(fetch.request.takeResponseText(), "caf\xC3\xA9");
}

TEST(CurlHttpRequest, RefusesBodyOverTheCapWithOrWithoutLength) {
    constexpr std::size_t kCap = 1024;
    struct Case {
        bool chunked;
        std::size_t size;
        bool fits;
    };
    const Case cases[] = {
        {false, kCap, true},
        {false, kCap + 1, false},
        {true, kCap, true},
        {true, kCap + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.chunked ? "chunked, " : "with length, ") + std::to_string(c.size));
        const std::string body(c.size, 'x');
        LoopbackServer server;
        server.handle("/big", [&](const httplib::Request&, httplib::Response& response) {
            if (!c.chunked) {
                response.set_content(body, "application/octet-stream");
                return;
            }
            response.set_chunked_content_provider(
                "application/octet-stream", [&](std::size_t offset, httplib::DataSink& sink) {
                    // Small pieces, so the cap is crossed part-way through the stream.
                    const std::string piece = body.substr(offset, 100);
                    if (piece.empty()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(piece.data(), piece.size());
                });
        });
        HttpLimits limits;
        limits.maxBodyBytes = kCap;

        if (c.fits) {
            Fetch fetch(server.url("/big"), limits);
            EXPECT_EQ(fetch.request.takeResponseText(), body);
        } else {
            const ComponentError error = fetchError(server.url("/big"), limits);
            EXPECT_EQ(error.number(), kFileSizeExceeded);
            EXPECT_EQ(std::string(error.what()),
                      "Response from " + server.url("/big") + " is larger than 1 KiB");
        }
    }
}

TEST(CurlHttpRequest, EndsStalledTransfer) {
    std::atomic<bool> released = false;
    LoopbackServer server;
    server.handle("/stall", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "application/xml", [&](std::size_t, httplib::DataSink& sink) {
                // Headers are out; hold the body back until the test is done, at most 5 s.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!released && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                sink.done();
                return true;
            });
    });
    HttpLimits limits;
    limits.stallTime = std::chrono::seconds(1);

    const auto start = std::chrono::steady_clock::now();
    const ComponentError error = fetchError(server.url("/stall"), limits);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    released = true;

    EXPECT_EQ(error.number(), kOperationTimedOut);
    EXPECT_LT(elapsed, std::chrono::seconds(4));
}

TEST(CurlHttpRequest, RefusesUnsupportedCalls) {
    const std::vector<std::pair<const char*, std::function<void(CurlHttpRequest&)>>> misuses = {
        {"POST",
         [](CurlHttpRequest& request) { request.open("POST", "http://127.0.0.1/", false); }},
        {"asynchronous",
         [](CurlHttpRequest& request) { request.open("GET", "http://127.0.0.1/", true); }},
        {"send before open", [](CurlHttpRequest& request) { request.send(); }},
        {"credentials before open",
         [](CurlHttpRequest& request) {
             request.setCredentials("a", "b", CredentialTarget::Server);
         }},
    };
    for (const auto& [name, misuse] : misuses) {
        SCOPED_TRACE(name);
        CurlHttpRequest request;
        EXPECT_THROW(misuse(request), ComponentError);
    }
}

}  // namespace
}  // namespace lumeward::feed
