#include "workflows/Export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "workflows/ExportFixture.h"

using namespace lumeward::test;
using lumeward::workflows::applicationErrorText;
using lumeward::workflows::CleanFileName;
using lumeward::workflows::ExportFailure;
using lumeward::workflows::exportRows;
using lumeward::workflows::FilterCharacters;
using lumeward::workflows::ResultRow;
using lumeward::workflows::ShortenFileName;
using lumeward::workflows::withoutCredentials;
namespace fs = std::filesystem;

namespace {

ResultRow row(const std::string& feed, bool checked = true) {
    return {checked, feed, "Title", "Description", "https://example.org/item"};
}

}  // namespace

TEST(ExportNumbering, RunsAcrossFeedsAndSkipsUncheckedRows) {
    TempDir dir;
    const std::string folder = dir.path().string();
    const ResultRow other = row("https://other.example/x");
    const auto result = exportInto(
        {row(kFeedA), row(kFeedA), row(kFeedA, false), row(kFeedA), row(kFeedB), other}, folder);

    const std::vector<std::string> expected = {nameA(1), nameA(2), nameA(3), nameB(4),
                                               "httpsotherexamplex5.html"};
    EXPECT_EQ(result.written, pathsIn(folder, expected));
    EXPECT_EQ(fileNames(dir.path()), sorted(expected));
    EXPECT_TRUE(result.failures.empty());
}

TEST(ExportNumbering, TakenNameCostsANumber) {
    TempDir dir;
    dir.write(nameA(1), "old one");
    dir.write(nameA(2), "old two");
    const auto result = exportInto({row(kFeedA), row(kFeedA)}, dir.path().string());

    EXPECT_EQ(result.written, pathsIn(dir.path().string(), {nameA(3), nameA(4)}));
    EXPECT_EQ(readFile(dir.path() / nameA(1)), "old one");
    EXPECT_EQ(readFile(dir.path() / nameA(2)), "old two");
}

TEST(ExportNumbering, SecondExportLeavesTheFirstFilesUntouched) {
    TempDir dir;
    const std::string folder = dir.path().string();
    const std::vector<ResultRow> rows = {row(kFeedA), row(kFeedA), row(kFeedB)};
    const auto first = exportInto(rows, folder);
    ASSERT_EQ(first.written, pathsIn(folder, {nameA(1), nameA(2), nameB(3)}));

    // An old time, so a rewrite within the same second would still show.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& path : first.written) {
        fs::last_write_time(path, old);
    }
    const auto second = exportInto(rows, folder);

    EXPECT_EQ(second.written, pathsIn(folder, {nameA(3), nameA(4), nameB(5)}));
    EXPECT_TRUE(second.failures.empty());
    for (const auto& path : first.written) {
        EXPECT_EQ(fs::last_write_time(path), old) << path;
        EXPECT_EQ(readFile(path), readFile(second.written[0])) << path;
    }
    EXPECT_EQ(fileNames(dir.path()).size(), 6u);
}

TEST(ExportNumbering, NameTakenAfterTheListingCostsANumberWithoutReport) {
    TempDir dir;
    const std::string folder = dir.path().string();
    int calls = 0;
    // The second file's folder look-up creates its first-choice name, as another
    // program could between the listing and the creation.
    const auto result = exportInto({row(kFeedA), row(kFeedA)}, [&] {
        if (++calls == 2) {
            dir.write(nameA(2), "theirs");
        }
        return folder;
    });

    EXPECT_EQ(result.written, pathsIn(folder, {nameA(1), nameA(3)}));
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(readFile(dir.path() / nameA(2)), "theirs");
}

TEST(ExportNumbering, ReadsTheFolderAfreshForEveryFile) {
    TempDir first;
    TempDir second;
    second.write(nameA(2), "taken");
    std::vector<std::string> folders = {first.path().string(), second.path().string(),
                                        second.path().string()};
    std::size_t call = 0;
    const auto result = exportInto({row(kFeedA), row(kFeedA)},
                                   [&] { return folders[std::min(call++, folders.size() - 1)]; });

    EXPECT_EQ(fileNames(first.path()), std::vector<std::string>{nameA(1)});
    EXPECT_EQ(fileNames(second.path()), sorted({nameA(2), nameA(3)}));
    EXPECT_EQ(result.written.size(), 2u);
}

TEST(ExportNumbering, NameTakenByAFolderCostsANumber) {
    TempDir dir;
    fs::create_directory(dir.path() / nameA(1));
    const auto result = exportInto({row(kFeedA)}, dir.path().string());

    EXPECT_EQ(result.written, pathsIn(dir.path().string(), {nameA(2)}));
    EXPECT_TRUE(fs::is_directory(dir.path() / nameA(1)));
    EXPECT_TRUE(result.failures.empty());
}

TEST(ExportFileNames, FollowTheFeedAddress) {
    struct Case {
        std::vector<std::string> feeds;
        std::vector<std::string> expected;
    };
    const std::string kept300(300, 'k');
    const std::vector<Case> cases = {
        {{"://?!", "é/.:"}, {"1.html", "2.html"}},
        {{kept300}, {std::string(200, 'k') + "1.html"}},
        {{"https://user:secret@example.org/rss"}, {"httpsexampleorgrss1.html"}},
        {{"https://reader@example.org/rss"}, {"httpsexampleorgrss1.html"}},
        {{"http://Ünïcode Feed-Name/ça"}, {"httpncode Feed-Namea1.html"}},
    };
    for (const auto& test : cases) {
        TempDir dir;
        std::vector<ResultRow> rows;
        for (const auto& feed : test.feeds) {
            rows.push_back(row(feed));
        }
        const auto result = exportInto(rows, dir.path().string());
        EXPECT_EQ(result.written, pathsIn(dir.path().string(), test.expected)) << test.feeds[0];
        EXPECT_EQ(fileNames(dir.path()), sorted(test.expected)) << test.feeds[0];
    }
}

TEST(ExportContent, IsTitleDescriptionAndUrlWithCrLf) {
    TempDir dir;
    const ResultRow item = {true, kFeedA, "Ünïcode title", "Line one\nline two\r\n\tend",
                            "https://example.org/a?b=1&c=2"};
    const auto result = exportInto({item}, dir.path().string());

    ASSERT_EQ(result.written.size(), 1u);
    EXPECT_EQ(readFile(result.written[0]),
              "Ünïcode title\r\n\r\nLine one\nline two\r\n\tend\r\n\r\n"
              "https://example.org/a?b=1&c=2\r\n");
}

TEST(ExportContent, EmptyTextsGiveFiveLineBreaks) {
    TempDir dir;
    const auto result = exportInto({{true, kFeedA, "", "", ""}}, dir.path().string());

    ASSERT_EQ(result.written.size(), 1u);
    EXPECT_EQ(readFile(result.written[0]), "\r\n\r\n\r\n\r\n\r\n");
}

TEST(ExportContent, EscapesAngleBracketsAndNothingElse) {
    TempDir dir;
    const ResultRow item = {true, kFeedA, "<script>alert(1)</script>",
                            "a &amp; b <b>&</b> \"q\" 'x'", "https://x.example/?a=<1>"};
    const auto result = exportInto({item}, dir.path().string());

    ASSERT_EQ(result.written.size(), 1u);
    EXPECT_EQ(readFile(result.written[0]),
              "&lt;script&gt;alert(1)&lt;/script&gt;\r\n\r\n"
              "a &amp; b &lt;b&gt;&&lt;/b&gt; \"q\" 'x'\r\n\r\n"
              "https://x.example/?a=&lt;1&gt;\r\n");
}

TEST(ExportFolder, MissingFolderReportsCreationAndWriteForEveryCheckedRow) {
    TempDir dir;
    const fs::path missing = dir.path() / "missing";
    const auto result =
        exportInto({row(kFeedA), row(kFeedA, false), row(kFeedB)}, missing.string());

    const std::vector<std::string> expected = {
        "118: No such file or directory", "126: Bad file descriptor",
        "118: No such file or directory", "126: Bad file descriptor"};
    EXPECT_EQ(result.failures, expected);
    EXPECT_TRUE(result.written.empty());
    EXPECT_FALSE(fs::exists(missing));
}

TEST(ExportFolder, AddsTheSeparatorEvenAfterATrailingSlash) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    const auto result = exportInto({row(kFeedA)}, folder);

    ASSERT_EQ(result.written.size(), 1u);
    EXPECT_EQ(result.written[0].string(), folder + "/" + nameA(1));
    EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{nameA(1)});
}

TEST(ExportFolder, EmptyFolderTextWritesAtTheRoot) {
    TempDir dir;
    // Inside a chroot the root is the temporary folder, so nothing lands in the real "/".
    const ForkResult child = runForked([&dir] {
        if (::chroot(dir.path().c_str()) != 0 || ::chdir("/") != 0) {
            return std::string("no chroot");
        }
        return describe(exportInto({row(kFeedA)}, std::string()));
    });
    if (child.output == "no chroot") {
        GTEST_SKIP() << "chroot needs root";
    }
    ASSERT_TRUE(child.exitedNormally);
    EXPECT_EQ(child.output, "written /" + nameA(1) + "\n");
    EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{nameA(1)});
}

TEST(ApplicationError, NamesTheStepAndTheSupportAddress) {
    EXPECT_EQ(applicationErrorText({118, "No such file or directory"}),
              "No such file or directory\r\nin Tessmoor.Form1.PushButton3_Click at line "
              "118\r\rPlease email support@lumeward.org");
}

TEST(FileNameHelpers, FilterCharactersKeepsOnlyTheSetInOrder) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"banana", "an", "anana"}, {"banana", "", ""},   {"", "abc", ""},
        {"c-b a", "abc", "cba"},   {"aé\xff", "a", "a"},
    };
    for (const auto& [text, set, expected] : cases) {
        EXPECT_EQ(FilterCharacters(text, set), expected) << text << " / " << set;
    }
}

TEST(FileNameHelpers, CleanFileNameKeepsLettersDigitsHyphenAndSpace) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"AZaz09- ", "AZaz09- "},          {"a_b.c/d:e?f*g|h\"i<j>k\\l", "abcdefghijkl"},
        {"Grüße aus Köln", "Gre aus Kln"}, {"日本語", ""},
        {"tab\there\nnew", "tabherenew"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(CleanFileName(text), expected) << text;
    }
}

TEST(FileNameHelpers, ShortenFileNameKeepsTheFirst200Characters) {
    const std::string digits =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789";
    std::string long300;
    while (long300.size() < 300) {
        long300 += digits;
    }
    long300.resize(300);
    for (const std::size_t length : {0u, 1u, 199u, 200u, 201u, 300u}) {
        const std::string text = long300.substr(0, length);
        EXPECT_EQ(ShortenFileName(text), long300.substr(0, std::min<std::size_t>(length, 200)))
            << length;
    }
}

TEST(FileNameHelpers, WithoutCredentialsDropsOnlyTheAuthoritysUserInfo) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://user:pass@host/feed", "https://host/feed"},
        {"https://user@host", "https://host"},
        {"ftp://:@host:21/x", "ftp://host:21/x"},
        {"http://a@b@host/x", "http://host/x"},
        {"http://host/path@x", "http://host/path@x"},
        {"http://host?q=a@b", "http://host?q=a@b"},
        {"http://host#a@b", "http://host#a@b"},
        {"http://host/go?to=http://u:p@other/", "http://host/go?to=http://u:p@other/"},
        {"user@host/feed", "user@host/feed"},
        {"mailto:user@host", "mailto:user@host"},
        {"", ""},
    };
    for (const auto& [address, expected] : cases) {
        EXPECT_EQ(withoutCredentials(address), expected) << address;
    }
}
