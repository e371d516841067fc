// The host an address counts against for the limit on reads at once.
#include "feed/ReadFailures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lumeward::feed {
namespace {

TEST(HostKey, IsTheHostNameAloneInOneSpelling) {
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://example.com/a", "example.com"},
        {"https://example.com/b", "example.com"},
        {"http://example.com:8080/c", "example.com"},
        {"https://user:secret@Example.COM:8443/d?e#f", "example.com"},
        {"http://example.com./g", "example.com"},
        {"EXAMPLE.com./no-scheme", "example.com"},
        {"http://b\xC3\xBC" "cher.example/", "xn--bcher-kva.example"},
        {"http://B\xC3\x9C" "CHER.example/", "xn--bcher-kva.example"},
        {"http://XN--BCHER-KVA.example./", "xn--bcher-kva.example"},
        {"http://www.example.com/", "www.example.com"},
        {"http://127.0.0.1:8080/", "127.0.0.1"},
        {"http://127.0.0.2:8080/", "127.0.0.2"},
        {"http://[::1]:8080/", "[::1]"},
        {"http:// not an address", "http:// not an address"},
    };
    // clang-format on
    for (const auto& [address, key] : cases) {
        EXPECT_EQ(hostKeyOf(address), key) << address;
    }
}

}  // namespace
}  // namespace lumeward::feed
