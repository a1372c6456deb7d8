#pragma once

#include <memory>
#include <string>

namespace quorel::process::windows {

// The two version-resource strings that name what an executable is, whatever it is called now
// (UTF-8; empty when the file has no version resource or no such string).
struct VersionStrings {
    std::string original_filename;
    std::string product_name;
};

// Reads an executable's version strings; replaceable so tests can name any file anything.
class VersionLookup {
  public:
    virtual ~VersionLookup() = default;
    virtual VersionStrings lookup(const std::u16string& path) = 0;
};

// GetFileVersionInfoW / VerQueryValueW, remembered per file (path, size and last write time) so
// a snapshot every few hundred milliseconds reads each executable once, yet a file replaced in
// place is read again. Shared by every caller in the process.
VersionLookup& system_version_lookup();

}  // namespace quorel::process::windows
