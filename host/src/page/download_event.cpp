#include "page/download_event.hpp"

#include <nlohmann/json.hpp>

namespace quorel::page {

std::string download_event_script(std::string_view file_name, std::string_view directory,
                                  bool saved) {
    const nlohmann::json detail = {
        {"fileName", file_name},
        {"directory", directory},
        {"ok", saved},
    };
    // Invalid UTF-8 in a name (not expected from either engine) is replaced, never thrown on.
    return "window.dispatchEvent(new CustomEvent('quorel-download', {detail: " +
           detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}));";
}

bool is_page_made_download(std::string_view url) {
    return url.starts_with("blob:") || url.starts_with("data:");
}

}  // namespace quorel::page
