#include "page/page_policy.hpp"

#include "build_config.hpp"
#include "page/app_origin.hpp"
#include "page/url_parts.hpp"

namespace quorel::page {
namespace {

bool is_https(std::string_view url) {
    const auto parts = parse_url(url);
    return parts && parts->scheme == "https" && !parts->host.empty();
}

// Local builds reach the video stand-in on loopback over http (their CSP admits it too).
bool is_local_build_loopback(const UrlParts& parts) {
    const bool local_build = !config::kCspExtraSources.empty();
    return local_build && parts.scheme == "http" &&
           (parts.host == "127.0.0.1" || parts.host == "localhost");
}

}  // namespace

Navigation decide_navigation(std::string_view url, bool main_frame, bool user_initiated) {
    if (!main_frame || is_app_url(url)) return Navigation::Allow;
    if (user_initiated && is_https(url)) return Navigation::OpenInBrowser;
    return Navigation::Block;
}

Navigation decide_new_window(std::string_view url) {
    if (is_https(url)) return Navigation::OpenInBrowser;
    const auto parts = parse_url(url);
    return parts && is_local_build_loopback(*parts) ? Navigation::OpenInBrowser : Navigation::Block;
}

bool grant_media_capture(std::string_view origin) {
    const auto parts = parse_url(origin);
    if (!parts) return false;
    std::string suffix = ".";
    suffix.append(config::kVideoDomain);
    if (parts->scheme == "https" && parts->host.size() > suffix.size() &&
        parts->host.ends_with(suffix)) {
        return true;
    }
    return is_local_build_loopback(*parts);
}

}  // namespace quorel::page
