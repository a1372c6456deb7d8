#include "page/app_origin.hpp"

#include "build_config.hpp"
#include "page/url_parts.hpp"

namespace quorel::page {

std::string start_url() {
    if (!config::kDevServerUrl.empty()) return std::string(config::kDevServerUrl);
    std::string url(kScheme);
    url += "://";
    url += kHost;
    url += "/";
    return url;
}

bool is_app_url(std::string_view url) {
    const auto parts = parse_url(url);
    const auto start = parse_url(start_url());
    return parts && start && same_origin(*parts, *start);
}

}  // namespace quorel::page
