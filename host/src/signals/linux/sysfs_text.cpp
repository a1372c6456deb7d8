#include "signals/linux/sysfs_text.hpp"

#include <fstream>

namespace quorel::signals::sysfs {

std::optional<std::string> read_first_line(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::string line;
    if (!std::getline(file, line) && line.empty()) return std::nullopt;
    return line;
}

}  // namespace quorel::signals::sysfs
