#pragma once

#include <string>
#include <string_view>

namespace quorel::page {

// What the page hears about each file it handed over for download, in every window shell: the
// `quorel-download` event with the saved name, the folder (as the system writes it) and whether
// it was saved. The page tells the user from these, so each file must be answered exactly once.
std::string download_event_script(std::string_view file_name, std::string_view directory,
                                  bool saved);

// Whether a download may be saved at all: only files the page made itself (a blob or a data
// address); a link to elsewhere never writes to the disk. The main frame never leaves the app
// origin, so a blob here is one of ours.
bool is_page_made_download(std::string_view url);

}  // namespace quorel::page
