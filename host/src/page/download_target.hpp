#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorel::page {

// Where a file the page hands over for download is saved, in every window shell: always inside the
// user's Downloads folder, under the suggested name made safe for any file system, and never over
// an existing file ("report.html" is followed by "report (1).html").

// A file name with no folder part, no characters Windows refuses, no Windows device name (CON,
// NUL, COM1, ...), no leading dots (nothing hidden) and no trailing dots or blanks, at most 240
// bytes of UTF-8 with the extension kept; "download" when nothing is left.
std::string safe_file_name(std::string_view suggested);

// The full path to save to: `downloads_dir` / the safe name, numbered while `exists` says the
// path is taken. An error when no free name is found among the first thousand numbers.
Result<std::filesystem::path> download_target(
    const std::filesystem::path& downloads_dir, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace quorel::page
