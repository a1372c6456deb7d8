#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorel::process::windows {

enum class Access {
    kQueryAndRead,  // query-information + memory-read: the main module's name can be read
    kLimitedQuery,  // limited query: the module-name query fails on such a handle
};

// An open process handle.
class OpenedProcess {
  public:
    virtual ~OpenedProcess() = default;
    // The main module's full file name; empty when the query fails.
    virtual std::u16string main_module_path() = 0;
};

// Opens processes; replaceable so the cases a test machine cannot produce (refusals, limited
// handles) can be fed in.
class ProcessOpener {
  public:
    virtual ~ProcessOpener() = default;
    // nullptr when the system refuses the requested access.
    virtual std::unique_ptr<OpenedProcess> open(std::uint64_t pid, Access access) = 0;
};

// OpenProcess / GetModuleFileNameExW.
std::unique_ptr<ProcessOpener> system_process_opener();

// Reads a NUL-terminated text through `fill(buffer, capacity)`, which returns the API's count
// (0 = failure). A text that fills the buffer may have been cut, so the buffer grows until the
// text ends with room to spare. The length is taken up to the first NUL: when cut, some systems
// count the terminator they placed inside the buffer.
std::u16string read_growing(const std::function<std::size_t(char16_t*, std::size_t)>& fill,
                            std::size_t initial_capacity = 261);

}  // namespace quorel::process::windows
