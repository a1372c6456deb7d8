// The Quorel host: one window on the embedded page, answering the page's commands.

#include <cstdio>
#include <iostream>
#include <string>

#include "commands/diagnostic_output.hpp"
#include "common/command_line.hpp"
#include "common/program_start.hpp"
#include "env/env_file.hpp"
#include "shell/run_window.hpp"

namespace {

// The host folder's optional environment file, relative to the working directory (the
// repository root when started by `make run`).
constexpr const char* kEnvFile = "host/.env";

}  // namespace

int main(int argc, char** argv) {
    quorel::use_parent_console();
    const quorel::CommandLine options =
        quorel::parse_command_line(quorel::program_arguments(argc, argv));
    if (options.error) {
        std::fprintf(stderr, "quorel: %s\n", options.error->c_str());
        return 2;
    }
    if (options.list_processes) return quorel::commands::print_process_list(std::cout);
    if (options.environment) return quorel::commands::print_environment(std::cout);

    quorel::env::load_env_file(kEnvFile);
    return quorel::shell::run_window(options, argc, argv);
}
