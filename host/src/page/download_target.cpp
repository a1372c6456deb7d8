#include "page/download_target.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace quorel::page {
namespace {

// Room is left below the usual 255-byte limit of a file name for a " (n)" number.
constexpr std::size_t kMaxNameBytes = 240;
// A longer "extension" is just a dot in the name and is cut like the rest of it.
constexpr std::size_t kMaxExtensionBytes = 16;
constexpr int kMaxNumber = 1000;

bool refused_character(unsigned char c) {
    return c < 0x20 || c == 0x7f || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' ||
           c == '?' || c == '*';
}

void trim_dots_and_blanks(std::string& name) {
    const std::size_t first = name.find_first_not_of(". ");
    if (first == std::string::npos) {
        name.clear();
        return;
    }
    name.erase(0, first);
    name.erase(name.find_last_not_of(". ") + 1);
}

// Where the extension starts, or npos; a name's leading dot does not start one.
std::size_t extension_start(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string::npos : dot;
}

std::string shortened(const std::string& name) {
    std::size_t dot = extension_start(name);
    if (dot != std::string::npos && name.size() - dot > kMaxExtensionBytes) dot = std::string::npos;
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::size_t cut = kMaxNameBytes - extension.size();
    // Never in the middle of a UTF-8 sequence: back up to the byte that starts a character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0U) == 0x80U) --cut;
    std::string stem = name.substr(0, cut);
    trim_dots_and_blanks(stem);
    return stem.empty() ? std::string("download") + extension : stem + extension;
}

// Windows opens a device for these names, with any extension and in any case.
bool device_name(const std::string& name) {
    std::string device = name.substr(0, name.find('.'));
    device.erase(device.find_last_not_of(' ') + 1);
    for (char& c : device) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    static constexpr std::array<std::string_view, 6> kDevices = {"con", "prn",    "aux",
                                                                 "nul", "conin$", "conout$"};
    for (const std::string_view d : kDevices) {
        if (device == d) return true;
    }
    return device.size() == 4 && (device.starts_with("com") || device.starts_with("lpt")) &&
           device[3] >= '0' && device[3] <= '9';
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
    // Only the last path part counts: a name cannot lead out of the Downloads folder.
    const std::size_t slash = suggested.find_last_of("/\\");
    const std::string_view base =
        slash == std::string_view::npos ? suggested : suggested.substr(slash + 1);
    std::string name;
    name.reserve(base.size());
    for (const char c : base) {
        name.push_back(refused_character(static_cast<unsigned char>(c)) ? '_' : c);
    }
    trim_dots_and_blanks(name);
    if (name.empty()) return "download";
    if (name.size() > kMaxNameBytes) name = shortened(name);
    if (device_name(name)) return "_" + name;
    return name;
}

Result<std::filesystem::path> download_target(
    const std::filesystem::path& downloads_dir, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& exists) {
    const std::string name = safe_file_name(suggested);
    const auto in_folder = [&](const std::string& file) {
        return downloads_dir / std::filesystem::path(std::u8string(file.begin(), file.end()));
    };
    std::filesystem::path candidate = in_folder(name);
    if (!exists(candidate)) return candidate;
    const std::size_t dot = extension_start(name);
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (int n = 1; n <= kMaxNumber; ++n) {
        std::string numbered = stem;
        numbered += " (";
        numbered += std::to_string(n);
        numbered += ")";
        numbered += extension;
        candidate = in_folder(numbered);
        if (!exists(candidate)) return candidate;
    }
    return Error{"no free file name for \"" + name + "\" in the Downloads folder"};
}

}  // namespace quorel::page
