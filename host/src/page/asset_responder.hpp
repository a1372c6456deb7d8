#pragma once

#include <string>
#include <string_view>

#include "assets/asset_table.hpp"

namespace quorel::page {

// How an engine can apply the content security policy to a served HTML document.
enum class CspDelivery {
    Header,   // as a Content-Security-Policy response header
    MetaTag,  // as a <meta> tag placed in the document (engines that cannot send headers)
};

struct AssetResponse {
    int status = 200;  // 200, 404 (no entry answers the path) or 500 (an entry that cannot be read)
    std::string reason;        // "OK", "Not Found", "Internal Server Error"
    std::string content_type;  // empty unless 200
    std::string body;
    std::string csp_header;  // the policy to send as a header; empty when none
};

// The answer to one request for a path of the app's origin (as sent, still percent-encoded):
// the asset lookup with its fallbacks, the entry decompressed, its content type, and for HTML the
// policy by the engine's means. Nothing is cached between requests.
AssetResponse respond_to_asset_request(assets::AssetTable table, std::string_view path,
                                       std::string_view policy, CspDelivery delivery);

// The policy this build applies (the video domain and extra sources of its configuration).
std::string app_content_security_policy();

}  // namespace quorel::page
