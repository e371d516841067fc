#include "memory/ResponseCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/RetryAfter.h"
#include "memory/SettableClock.h"
#include "support/TempDir.h"

using namespace lumeward::memory;
using namespace lumeward::test;
using namespace std::chrono;
using namespace std::string_literals;

namespace {

const std::string kFeed = "https://user:secret@news.example/feed?a=1";

// "ETAG | LAST-MODIFIED | TYPE | BODY | seconds since the clock's start", or "none".
std::string keptOf(ResponseCache& cache, const std::string& address) {
    const auto kept = cache.kept(address);
    return kept ? kept->validators.etag + " | " + kept->validators.lastModified + " | " +
                      kept->contentType + " | " + kept->body + " | " +
                      std::to_string((kept->readAt - SettableClock::kStart).count())
                : "none";
}

}  // namespace

TEST(ResponseCache, KeepsOneResponsePerAddressExactlyAsReceivedAcrossReopening) {
    const std::string body = "<rss>\0\xff\xfe caf\xc3\xa9</rss>"s;
    const std::string big(kLargestKeptBody, 'b');
    struct Step {
        std::string doing;
        std::string expected;  // what is kept afterwards, read after reopening
    };
    const std::vector<Step> steps = {
        {"keep both",
         "W/\"a 1\" | Sat, 05 Dec 2026 10:00:00 GMT | application/rss+xml | " + body + " | 10"},
        {"refresh with a new ETag",
         "\"b\" | Sat, 05 Dec 2026 10:00:00 GMT | application/rss+xml | " + body + " | 20"},
        {"refresh with nothing",
         "\"b\" | Sat, 05 Dec 2026 10:00:00 GMT | application/rss+xml | " + body + " | 30"},
        {"keep Last-Modified only", " | Sun, 06 Dec 2026 00:00:00 GMT | text/xml |  | 40"},
        {"keep the largest body", "\"c\" |  |  | " + big + " | 50"},
        {"keep a body too large", "none"},
        {"keep ETag only", "\"d\" |  | text/xml | x | 70"},
        {"keep without validators", "none"},
    };
    const TempDir home;
    SettableClock clock;
    const auto file = home.path() / "cache.sqlite";
    for (const auto& step : steps) {
        SCOPED_TRACE(step.doing);
        clock.advance(seconds(10));
        {
            ResponseCache cache(file, clock.options());
            const std::string& doing = step.doing;
            if (doing == "keep both") {
                cache.keep(kFeed, {"W/\"a 1\"", "Sat, 05 Dec 2026 10:00:00 GMT"},
                           "application/rss+xml", body);
            } else if (doing == "refresh with a new ETag") {
                cache.refresh(kFeed, {"\"b\"", ""});
            } else if (doing == "refresh with nothing") {
                cache.refresh(kFeed, {});
            } else if (doing == "keep Last-Modified only") {
                cache.keep(kFeed, {"", "Sun, 06 Dec 2026 00:00:00 GMT"}, "text/xml", "");
            } else if (doing == "keep the largest body") {
                cache.keep(kFeed, {"\"c\"", ""}, "", big);
            } else if (doing == "keep a body too large") {
                cache.keep(kFeed, {"\"c\"", ""}, "", big + "b");
            } else if (doing == "keep ETag only") {
                cache.keep(kFeed, {"\"d\"", ""}, "text/xml", "x");
            } else {
                cache.keep(kFeed, {}, "text/xml", "y");
            }
            // Another address is left as it was.
            EXPECT_EQ(keptOf(cache, kFeed + "&b"), "none");
        }
        ResponseCache reopened(file, clock.options());
        EXPECT_EQ(keptOf(reopened, kFeed), step.expected);
        EXPECT_EQ(reopened.takeWarning(), std::nullopt);
    }
}

TEST(ResponseCache, DropsAddressesUnreadFor90DaysAndForgetsHoldsOnceTheyPass) {
    const TempDir home;
    SettableClock clock;
    const auto file = home.path() / "cache.sqlite";
    {
        ResponseCache cache(file, clock.options());
        cache.keep("old", {"\"1\"", ""}, "", "o");
        cache.keep("refreshed", {"\"2\"", ""}, "", "r");
        EXPECT_EQ(cache.holdAsAsked("a.example", "120"), clock.now() + seconds(120));
        // A later answer replaces the hold; none asks for more than a day.
        EXPECT_EQ(cache.holdAsAsked("b.example", "10"), clock.now() + seconds(10));
        EXPECT_EQ(cache.holdAsAsked("b.example", "999999999999999999999"), clock.now() + hours(24));
        cache.hold("c.example", clock.now() + hours(48));
        EXPECT_EQ(cache.holdAsAsked("d.example", "soon"), std::nullopt);
        clock.advance(days(30));
        cache.refresh("refreshed", {});
    }
    clock.advance(days(60));
    ResponseCache cache(file, clock.options());
    // 90 days since "old" was read: not yet too long; 60 since "refreshed" was.
    EXPECT_EQ(cache.kept("old").has_value() + cache.kept("refreshed").has_value(), 2);
    EXPECT_EQ(cache.heldUntil("a.example"), std::nullopt);
    clock.advance(seconds(1));
    ResponseCache later(file, clock.options());
    EXPECT_EQ(later.kept("old"), std::nullopt);
    EXPECT_EQ(later.kept("refreshed")->body, "r");

    SettableClock now;
    ResponseCache holding(home.path() / "holds.sqlite", now.options());
    holding.holdAsAsked("a.example", "120");
    holding.hold("c.example", now.now() + hours(48));
    now.advance(seconds(119));
    EXPECT_EQ(holding.heldUntil("a.example"), now.now() + seconds(1));
    EXPECT_EQ(holding.heldUntil("A.example"), std::nullopt);
    now.advance(seconds(1));
    EXPECT_EQ(holding.heldUntil("a.example"), std::nullopt);
    EXPECT_EQ(holding.heldUntil("c.example"), SettableClock::kStart + hours(24));
}

TEST(RetryAfter, IsSecondsOrAnHttpDateNeverMoreThanADayAway) {
    const TimePoint now = SettableClock::kStart;  // Sunday, 6 December 2026, 00:00:00 UTC
    const std::vector<std::pair<std::string, std::optional<seconds>>> cases = {
        {"120", seconds(120)},
        {" \t7 ", seconds(7)},
        {"0000000000000000000000000120", seconds(120)},
        {"86400", hours(24)},
        {"86401", hours(24)},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"12 s", std::nullopt},
        {"Sun, 06 Dec 2026 08:49:37 GMT", hours(8) + minutes(49) + seconds(37)},
        {"Sunday, 06-Dec-26 00:00:09 GMT", seconds(9)},
        {"Sun Dec  6 23:59:59 2026", hours(23) + minutes(59) + seconds(59)},
        {"Mon, 07 Dec 2026 00:00:00 GMT", hours(24)},
        {"Mon, 07 Dec 2026 00:00:01 GMT", hours(24)},
        {"Sat, 05 Dec 2026 23:59:59 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 00:00:00 GMT", std::nullopt},
        {"Saturday, 06-Dec-77 00:00:09 GMT", std::nullopt},  // 1977, not 2077
        {"Sun, 06 Dec 2026 08:49:37 CET", std::nullopt},
        {"Sun, 06 dec 2026 08:49:37 GMT", std::nullopt},
        {"Sun, 31 Nov 2026 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 24:00:00 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 8:49:37 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 08:60:00 GMT", std::nullopt},
        {"Sun, 06 Dec 202 08:49:37 GMT", std::nullopt},
    };
    for (const auto& [value, wait] : cases) {
        SCOPED_TRACE(value);
        const auto until = retryAfterInstant(value, now);
        EXPECT_EQ(until ? std::optional<seconds>(*until - now) : std::nullopt, wait);
    }
}
