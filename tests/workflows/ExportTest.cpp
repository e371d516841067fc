#include "workflows/Export.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <utility>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

using namespace lumeward::test;
using namespace lumeward::workflows;
using Lines = std::vector<std::string>;

namespace {

const std::string kFeedA = "http://a.example/feed", kFeedB = "http://b.example/feed";

const auto nameA = [](int number) { return "httpaexamplefeed" + std::to_string(number) + ".html"; };
const auto nameB = [](int number) { return "httpbexamplefeed" + std::to_string(number) + ".html"; };

ResultRow row(const std::string& feed, const std::string& title = "T", bool checked = true) {
    return {checked, feed, title, "D", "U"};
}

// What an export did: "STEP: REASON" for each report in order, then the name of each file.
Lines exportInto(const std::vector<ResultRow>& rows, const std::function<std::string()>& folder) {
    Lines done;
    for (const auto& path : exportRows(rows, folder, [&done](const ExportFailure& failure) {
             done.push_back(std::to_string(failure.step) + ": " + failure.description);
         })) {
        done.push_back(path.filename().string());
    }
    return done;
}

}  // namespace

TEST(ExportNumbering, NeverOverwritesAndEveryTakenNameCostsANumber) {
    const TempDir dir, other;
    dir.write(nameA(2), "old");
    std::filesystem::create_directory(dir.path() / nameA(3));
    other.write(nameB(7), "taken");
    int lookups = 0;
    const ResultRow texts = {true, kFeedB, "<script>é</script>", "a &amp; <b>&</b> \"q\"\nx\r\n\ty",
                             "?a=<1>&b=2"};
    const auto rows = {row(kFeedA), row(kFeedA, "T", false), row(kFeedA), row(kFeedA), texts};
    const auto done = exportInto(rows, [&] {
        // Another program takes the next name between the listing and the creation.
        if (++lookups == 4) {
            dir.write(nameA(4), "theirs");
        }
        // The folder is read afresh for every name.
        return (lookups < 7 ? dir : other).path().string();
    });
    // No report; the unchecked row takes no number, and the numbers run on across feeds.
    EXPECT_EQ(done, (Lines{nameA(1), nameA(5), nameA(6), nameB(8)}));
    EXPECT_EQ(readFile(dir.path() / nameA(2)) + readFile(dir.path() / nameA(4)), "oldtheirs");
    // The three texts with "<", ">" and "&" escaped and nothing else changed.
    EXPECT_EQ(readFile(other.path() / nameB(8)),
              "&lt;script&gt;é&lt;/script&gt;\r\n\r\na &amp;amp; &lt;b&gt;&amp;&lt;/b&gt; \"q\"\nx"
              "\r\n\ty\r\n\r\n?a=&lt;1&gt;&amp;b=2\r\n");
}

// Web pages take the same names, numbers and never-overwrite rule as plain files.
TEST(ExportFormats, WebPagesAreSavedUnderTheNamesPlainFilesGet) {
    const TempDir dir;
    dir.write(nameA(1), "old");
    Lines done;
    for (const auto& path : exportRows(
             {row(kFeedA), row(kFeedA, "T", false), row(kFeedB, "<b>")},
             [&dir] { return dir.path().string(); },
             [&done](const ExportFailure& failure) { done.push_back(failure.description); },
             SavedFileFormat::Page)) {
        done.push_back(path.filename().string() + " " + readFile(path).substr(0, 15));
    }
    EXPECT_EQ(done, (Lines{nameA(2) + " <!DOCTYPE html>", nameB(3) + " <!DOCTYPE html>"}));
    EXPECT_EQ(readFile(dir.path() / nameA(1)), "old");
    EXPECT_NE(readFile(dir.path() / nameB(3)).find("<h1>&lt;b&gt;</h1>"), std::string::npos);
    EXPECT_EQ(savedFileFormatNamed("page"), SavedFileFormat::Page);
    EXPECT_EQ(savedFileFormatNamed("plain"), SavedFileFormat::Plain);
    EXPECT_EQ(savedFileFormatNamed("Page"), std::nullopt);
}

TEST(ExportFileNames, KeepLettersDigitsHyphenAndSpaceOfTheAddressWithoutCredentials) {
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"://?!.", ""},   {"http://Ünïcode Feed-Name_09/ça", "httpncode Feed-Name09a"},
        {"https://user:secret@example.org/rss", "httpsexampleorgrss"},  {"http://a@b@x/", "httpx"},
        {"http://u@h", "httph"}, {"http://h/p@x", "httphpx"}, {"http://h?a@b#c@d", "httphabcd"},
        {"alice:secret@127.0.0.1:8080/feed.xml", "1270018080feedxml"}, {"h/a@b", "hab"},
        // Filtered first, then cut to 200 characters.
        {std::string(100, '.') + std::string(300, 'k'), std::string(200, 'k')}};
    // clang-format on
    std::vector<ResultRow> rows;
    Lines names;
    for (const auto& [feed, name] : cases) {
        rows.push_back(row(feed));
        names.push_back(name + std::to_string(rows.size()) + ".html");
    }
    const TempDir dir;
    EXPECT_EQ(exportInto(rows, [&dir] { return dir.path().string(); }), names);
}

TEST(ExportWriteFaults, AFileCutShortIsRemovedAndTheExportGoesOn) {
    const TempDir dir;
    const std::string big(1000, 't');
    const ForkResult child = runForked([&] {
        const rlimit limit = {200, 200};
        // Ignored, so the write fails with EFBIG instead of the signal ending the process.
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return testing::PrintToString(exportInto(
            {row(kFeedA, "1"), row(kFeedA, big), row(kFeedB, "2"), row(kFeedB, big), row(kFeedA)},
            [&dir] { return dir.path().string(); }));
    });
    EXPECT_EQ(child.output,
              testing::PrintToString(Lines{"126: File too large", "126: File too large", nameA(1),
                                           nameB(3), nameA(5)}));
    // The cut files were the export's own: they are gone, and their numbers stay used.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / nameA(2)) ||
                 std::filesystem::exists(dir.path() / nameB(4)));
    EXPECT_EQ(readFile(dir.path() / nameB(3)), "2\r\n\r\nD\r\n\r\nU\r\n");
}

TEST(ExportFolder, IsCheckedOnceForWhatKeepsEveryFileOut) {
    const TempDir dir;
    const auto file = dir.write("file", ""), locked = dir.path() / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    handToUnprivilegedUser(dir.path());
    handToUnprivilegedUser(locked);
    const std::string cannot = "Cannot save into ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.path().string(), "fine"},
        {"", "No folder is given to save into"},
        {file.string() + "/", cannot + file.string() + "/: Not a directory"},
        {(dir.path() / "absent").string(),
         cannot + (dir.path() / "absent").string() + ": No such file or directory"},
        {locked.string(), cannot + locked.string() + ": Permission denied"}};
    // As "nobody" when run by root, so that the permission binds.
    const ForkResult child = runForkedUnprivileged([&cases] {
        std::string problems;
        for (const auto& [folder, expected] : cases) {
            problems += outputFolderProblem(folder).value_or("fine") + "\n";
        }
        return problems;
    });
    std::string expected;
    for (const auto& c : cases) {
        expected += c.second + "\n";
    }
    EXPECT_EQ(child.output, expected);
}
