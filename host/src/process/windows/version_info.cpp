#include "process/windows/version_info.hpp"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "text/unicode_text.hpp"

namespace quorel::process::windows {
namespace {

const wchar_t* wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::string string_entry(const std::vector<std::byte>& block, const wchar_t* language,
                         const wchar_t* key) {
    wchar_t query[96];
    std::swprintf(query, 96, L"\\StringFileInfo\\%ls\\%ls", language, key);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query, &value, &length) || value == nullptr) return {};
    const auto* units = static_cast<const char16_t*>(value);
    std::size_t n = 0;
    while (n < length && units[n] != u'\0') ++n;
    return text::utf16_to_utf8(std::u16string_view(units, n));
}

VersionStrings read_version_strings(const std::u16string& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide(path), &ignored);
    if (size == 0) return {};
    std::vector<std::byte> block(size);
    if (!GetFileVersionInfoW(wide(path), 0, size, block.data())) return {};

    // The languages the file declares, then the two tables most files carry without declaring.
    std::vector<std::wstring> languages;
    struct Translation {
        WORD language;
        WORD code_page;
    };
    void* table = nullptr;
    UINT table_bytes = 0;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &table, &table_bytes) &&
        table != nullptr) {
        const auto* entries = static_cast<const Translation*>(table);
        for (UINT i = 0; i < table_bytes / sizeof(Translation); ++i) {
            wchar_t name[9];
            std::swprintf(name, 9, L"%04x%04x", entries[i].language, entries[i].code_page);
            languages.emplace_back(name);
        }
    }
    languages.emplace_back(L"040904b0");
    languages.emplace_back(L"040904e4");

    VersionStrings strings;
    for (const auto& language : languages) {
        if (strings.original_filename.empty()) {
            strings.original_filename = string_entry(block, language.c_str(), L"OriginalFilename");
        }
        if (strings.product_name.empty()) {
            strings.product_name = string_entry(block, language.c_str(), L"ProductName");
        }
        if (!strings.original_filename.empty() && !strings.product_name.empty()) break;
    }
    return strings;
}

class CachedSystemLookup final : public VersionLookup {
  public:
    VersionStrings lookup(const std::u16string& path) override {
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &attributes)) return {};
        const Key key{path, attributes.nFileSizeLow, attributes.nFileSizeHigh,
                      attributes.ftLastWriteTime.dwLowDateTime,
                      attributes.ftLastWriteTime.dwHighDateTime};
        {
            const std::lock_guard lock(mutex_);
            if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
        }
        VersionStrings strings = read_version_strings(path);
        const std::lock_guard lock(mutex_);
        // Bounded: a machine that keeps starting new executables must not grow this forever.
        if (cache_.size() >= kMaxEntries) cache_.clear();
        cache_.emplace(key, strings);
        return strings;
    }

  private:
    static constexpr std::size_t kMaxEntries = 4096;
    using Key = std::tuple<std::u16string, DWORD, DWORD, DWORD, DWORD>;
    std::mutex mutex_;
    std::map<Key, VersionStrings> cache_;
};

}  // namespace

VersionLookup& system_version_lookup() {
    static CachedSystemLookup lookup;
    return lookup;
}

}  // namespace quorel::process::windows
