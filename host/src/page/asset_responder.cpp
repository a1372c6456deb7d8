#include "page/asset_responder.hpp"

#include "assets/asset_codec.hpp"
#include "assets/asset_content.hpp"
#include "assets/asset_lookup.hpp"
#include "assets/content_security_policy.hpp"
#include "build_config.hpp"

namespace quorel::page {

AssetResponse respond_to_asset_request(assets::AssetTable table, std::string_view path,
                                       std::string_view policy, CspDelivery delivery) {
    AssetResponse out;
    const assets::Asset* asset = table.empty() ? nullptr : assets::find_asset(table, path);
    if (asset == nullptr) {
        out.status = 404;
        out.reason = "Not Found";
        return out;
    }
    Result<std::string> bytes = assets::decompress_asset(asset->compressed);
    if (!bytes.ok()) {
        out.status = 500;
        out.reason = "Internal Server Error";
        out.body = bytes.error().message;
        return out;
    }
    out.reason = "OK";
    out.body = std::move(bytes).value();
    out.content_type = assets::content_type(asset->key, out.body);
    if (out.content_type == "text/html") {
        if (delivery == CspDelivery::Header) {
            out.csp_header = std::string(policy);
        } else {
            out.body = assets::insert_csp_meta(out.body, policy);
        }
    }
    return out;
}

std::string app_content_security_policy() {
    return assets::content_security_policy(config::kVideoDomain, config::kCspExtraSources);
}

}  // namespace quorel::page
