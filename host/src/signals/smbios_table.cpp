#include "signals/smbios_table.hpp"

#include <array>
#include <string>

namespace quorel::signals {
namespace {

struct Field {
    unsigned type;
    std::size_t offset;  // of the string's index byte within the structure's formatted area
    const char* name;
};

constexpr std::array<Field, 7> kFields = {{
    {0, 0x04, "BIOS vendor"},
    {0, 0x05, "BIOS version"},
    {1, 0x04, "system manufacturer"},
    {1, 0x05, "system product"},
    {1, 0x06, "system version"},
    {2, 0x04, "board manufacturer"},
    {2, 0x05, "board product"},
}};

constexpr unsigned kEndOfTable = 127;

}  // namespace

std::vector<FirmwareString> parse_smbios_strings(std::span<const std::byte> table) {
    std::vector<FirmwareString> found;
    std::size_t at = 0;
    while (at + 4 <= table.size()) {
        const auto type = static_cast<unsigned>(table[at]);
        const auto length = static_cast<std::size_t>(table[at + 1]);
        if (length < 4 || at + length > table.size()) break;
        // The string set follows the formatted area: NUL-terminated strings, ended by an empty one.
        std::vector<std::string> strings;
        std::size_t cursor = at + length;
        bool ended = false;
        std::string current;
        while (cursor < table.size()) {
            const auto c = static_cast<char>(table[cursor++]);
            if (c != '\0') {
                current.push_back(c);
                continue;
            }
            if (current.empty()) {
                // Either the double NUL after the last string, or the second NUL of an empty set.
                if (strings.empty() && cursor < table.size() && table[cursor] == std::byte{0}) {
                    ++cursor;
                }
                ended = true;
                break;
            }
            strings.push_back(std::move(current));
            current.clear();
        }
        if (!ended) break;
        for (const Field& field : kFields) {
            if (field.type != type || field.offset >= length) continue;
            const auto index = static_cast<std::size_t>(table[at + field.offset]);
            if (index == 0 || index > strings.size()) continue;
            found.push_back({field.name, strings[index - 1]});
        }
        if (type == kEndOfTable) break;
        at = cursor;
    }
    return found;
}

}  // namespace quorel::signals
