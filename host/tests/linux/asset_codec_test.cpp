// The Linux build's asset codec: brotli, as the embedder writes it.

#include "assets/asset_codec.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorel::assets {
namespace {

std::vector<unsigned char> brotli(const std::string& text) {
    size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<unsigned char> out(size);
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const uint8_t*>(text.data()), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

TEST(AssetContent, BrotliRoundTripAndDamage) {
    const std::string text = "<!doctype html><title>Quorel</title>" + std::string(100000, 'x');
    const auto packed = brotli(text);
    const auto unpacked = decompress_asset(packed);
    ASSERT_TRUE(unpacked.ok());
    EXPECT_EQ(unpacked.value(), text);

    auto truncated = packed;
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(decompress_asset(truncated).ok());
    const std::vector<unsigned char> garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
    EXPECT_FALSE(decompress_asset(garbage).ok());
}

TEST(AssetContent, CodecIsBrotli) { EXPECT_EQ(kAssetCodec, "brotli"); }

}  // namespace
}  // namespace quorel::assets
