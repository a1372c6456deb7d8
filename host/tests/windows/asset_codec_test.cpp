// The Windows build's asset codec: zlib (mingw-w64 has no brotli), as the embedder writes it.

#include "assets/asset_codec.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace quorel::assets {
namespace {

std::vector<unsigned char> deflated(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<unsigned char> out(size);
    EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), Z_BEST_COMPRESSION),
              Z_OK);
    out.resize(size);
    return out;
}

TEST(AssetContent, ZlibRoundTripAndDamage) {
    EXPECT_EQ(kAssetCodec, "zlib");
    // Larger than the decoder's buffer, so the output arrives in several pieces.
    const std::string text = "<!doctype html><title>Quorel</title>" + std::string(300000, 'x');
    const auto packed = deflated(text);
    const auto unpacked = decompress_asset(packed);
    ASSERT_TRUE(unpacked.ok()) << unpacked.error().message;
    EXPECT_EQ(unpacked.value(), text);

    const auto empty = decompress_asset(deflated(""));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value(), "");

    auto truncated = packed;
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(decompress_asset(truncated).ok());
    auto trailing = packed;
    trailing.push_back(0);
    EXPECT_FALSE(decompress_asset(trailing).ok());
    const std::vector<unsigned char> garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
    EXPECT_FALSE(decompress_asset(garbage).ok());
    EXPECT_FALSE(decompress_asset({}).ok());
}

}  // namespace
}  // namespace quorel::assets
