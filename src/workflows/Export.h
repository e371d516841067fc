#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/ItemDates.h"

namespace lumeward::workflows {

// One row of the result list as the export reads it. Texts are UTF-8.
struct ResultRow {
    bool checked = false;
    std::string feed;  // column 1: the feed address
    std::string title;
    std::string description;
    std::string url;
    std::optional<feed::ItemDate> date = std::nullopt;
    std::string id = {};  // the feed's id of the item; empty when it gives none
};

// How a saved file presents its row: "plain", the title, description and link as
// lines of text (the default, which stored files and scripts rely on), or "page",
// a web page (WebPage.h).
enum class SavedFileFormat { Plain, Page };

// The format a name ("plain", "page") stands for; none for any other name.
std::optional<SavedFileFormat> savedFileFormatNamed(std::string_view name);

// A step of the export that failed: its fixed step number and the C library's
// description of the failure.
struct ExportFailure {
    int step = 0;
    std::string description;
};

// Writes one file per checked row, in the format given, into the folder that
// folder() names at that moment (read afresh for every file), named after the
// row's feed address, a running number and ".html". Never overwrites: each file is created
// exclusively, and a name that is taken costs a number. Every failed step is
// passed to report (which may block, as a message box does) and the export goes
// on with the step its table names. A file it created but could not complete
// is removed again. Each file written is passed to written, with its row, once
// it is complete and closed. Returns the paths written, in order.
std::vector<std::filesystem::path> exportRows(
    const std::vector<ResultRow>& rows, const std::function<std::string()>& folder,
    const std::function<void(const ExportFailure&)>& report,
    SavedFileFormat format = SavedFileFormat::Plain,
    const std::function<void(const ResultRow&, const std::filesystem::path&)>& written = {});

// Why nothing can be saved into the folder, as a sentence naming it and the
// reason; nothing when it is a folder this user may create files in.
std::optional<std::string> outputFolderProblem(const std::string& folder);

// The characters of text that occur in set, in their order.
std::string FilterCharacters(std::string_view text, std::string_view set);
// Keeps ASCII letters, digits, hyphen and space.
std::string CleanFileName(std::string_view text);
// The first 200 characters.
std::string ShortenFileName(std::string_view text);
// The address without the user name and password of its authority
// ("https://user:pass@host/" gives "https://host/", "user:pass@host/" gives
// "host/"), so no file name carries them.
std::string withoutCredentials(std::string_view address);

// Where the "Application Error" report asks the user to write.
inline constexpr std::string_view kSupportAddress = "support@lumeward.org";

// The text of the "Application Error" report for a failed step.
std::string applicationErrorText(const ExportFailure& failure);

}  // namespace lumeward::workflows
