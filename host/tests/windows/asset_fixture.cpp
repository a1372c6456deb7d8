#include "asset_fixture.hpp"

#include <zlib.h>

namespace quorel::testing {

std::vector<unsigned char> compress_asset(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<unsigned char> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

}  // namespace quorel::testing
