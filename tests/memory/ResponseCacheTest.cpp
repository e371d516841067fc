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
    const std::string body = "<rss>\0\xff\xfe caf\xc3\xa9</rss>"s, big(kLargestKeptBody, 'b');
    const std::string date = "Sat, 05 Dec 2026 10:00:00 GMT", type = "application/rss+xml";
    struct Step {
        bool refresh;  // else keep
        Validators validators;
        std::string type, body;
        std::string expected;  // what is kept afterwards, read after reopening
    };
    const std::string kept = " | " + date + " | " + type + " | " + body + " | ";
    const std::vector<Step> steps = {
        {false, {"W/\"a 1\"", date}, type, body, "W/\"a 1\"" + kept + "10"},
        {true, {"\"b\"", ""}, "", "", "\"b\"" + kept + "20"},
        {true, {}, "", "", "\"b\"" + kept + "30"},
        {false, {"", date}, "text/xml", "", " | " + date + " | text/xml |  | 40"},
        {false, {"\"c\"", ""}, "", big, "\"c\" |  |  | " + big + " | 50"},
        {false, {"\"c\"", ""}, "", big + "b", "none"},
        {false, {"\"d\"", ""}, "text/xml", "x", "\"d\" |  | text/xml | x | 70"},
        {false, {}, "text/xml", "y", "none"},
    };
    const TempDir home;
    SettableClock clock;
    const auto file = home.path() / "cache.sqlite";
    for (const auto& step : steps) {
        SCOPED_TRACE(step.expected.substr(0, 60));
        clock.advance(seconds(10));
        if (ResponseCache cache(file, clock.options()); step.refresh) {
            cache.refresh(kFeed, step.validators);
        } else {
            cache.keep(kFeed, step.validators, step.type, step.body);
        }
        ResponseCache reopened(file, clock.options());
        EXPECT_EQ(keptOf(reopened, kFeed), step.expected);
        // Another address is left as it was.
        EXPECT_EQ(keptOf(reopened, kFeed + "&b"), "none");
        EXPECT_EQ(reopened.takeWarning(), std::nullopt);
    }
}

TEST(ResponseCache, DropsAddressesUnreadFor90DaysAndForgetsHoldsOnceTheyPass) {
    const TempDir home;
    SettableClock clock;
    const auto file = home.path() / "cache.sqlite";
    const auto start = clock.now();
    {
        ResponseCache cache(file, clock.options());
        cache.keep("old", {"\"1\"", ""}, "", "o");
        cache.keep("refreshed", {"\"2\"", ""}, "", "r");
        EXPECT_EQ(cache.holdAsAsked("a.example", "120"), start + seconds(120));
        EXPECT_EQ(cache.holdAsAsked("b.example", "soon"), std::nullopt);
        // A later answer replaces the hold; none lasts more than a day.
        cache.holdAsAsked("c.example", "10");
        cache.holdAsAsked("c.example", "999999999999999999999");
        cache.hold("d.example", start + hours(48));
        clock.advance(seconds(119));
        EXPECT_EQ(cache.heldUntil("a.example"), start + seconds(120));
        EXPECT_EQ(cache.heldUntil("A.example"), std::nullopt);
        clock.advance(seconds(1));
        EXPECT_EQ(cache.heldUntil("a.example"), std::nullopt);
        EXPECT_EQ(cache.heldUntil("b.example"), std::nullopt);
        EXPECT_EQ(cache.heldUntil("c.example"), start + hours(24));
        EXPECT_EQ(cache.heldUntil("d.example"), start + hours(24));
        clock.advance(days(30) - seconds(120));
        cache.refresh("refreshed", {});
    }
    clock.advance(days(60));
    ResponseCache cache(file, clock.options());
    // 90 days since "old" was read: not yet too long; 60 since "refreshed" was.
    EXPECT_EQ(cache.kept("old").has_value() + cache.kept("refreshed").has_value(), 2);
    EXPECT_EQ(cache.heldUntil("c.example"), std::nullopt);
    clock.advance(seconds(1));
    ResponseCache later(file, clock.options());
    EXPECT_EQ(later.kept("old"), std::nullopt);
    EXPECT_EQ(later.kept("refreshed")->body, "r");
}

TEST(RetryAfter, IsSecondsOrAnHttpDateNeverMoreThanADayAway) {
    const TimePoint now = SettableClock::kStart;  // Sunday, 6 December 2026, 00:00:00 UTC
    const std::vector<std::pair<std::string, std::optional<seconds>>> cases = {
        {"120", seconds(120)},
        {" \t7 ", seconds(7)},
        {"0000000000000000000000000120", seconds(120)},
        {"86400", hours(24)},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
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
