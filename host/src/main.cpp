// The Quorel host: one window on the embedded page, answering the page's commands.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "assets/asset_table.hpp"
#include "bridge/dispatcher.hpp"
#include "build_config.hpp"
#include "commands/host_command_table.hpp"
#include "common/command_line.hpp"
#include "env/env_file.hpp"
#include "process/process_json.hpp"
#include "process/process_snapshot.hpp"
#include "shell/app_origin.hpp"
#include "shell/app_window.hpp"
#include "shell/qt_background_runner.hpp"
#include "shell/termination_signals.hpp"
#include "shell/web_view_switches.hpp"

namespace {

// The host folder's optional environment file, relative to the working directory (the
// repository root when started by `make run`).
constexpr char kEnvFile[] = "host/.env";

int print_snapshot() {
    const auto json = quorel::process::to_json(quorel::process::take_snapshot());
    std::cout << json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << "\n";
    return std::cout.good() ? 0 : 1;
}

QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const quorel::CommandLine options =
        quorel::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (options.error) {
        std::fprintf(stderr, "quorel: %s\n", options.error->c_str());
        return 2;
    }
    if (options.list_processes) return print_snapshot();

    quorel::env::load_env_file(kEnvFile);
    quorel::shell::apply_web_view_switches();
    quorel::shell::register_app_scheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QApplication app(argc, argv);
    QApplication::setApplicationName(qstring(quorel::config::kProductName));
    QApplication::setApplicationDisplayName(qstring(quorel::config::kProductName));
    QApplication::setApplicationVersion(qstring(quorel::config::kVersion));
    QGuiApplication::setDesktopFileName(qstring(quorel::config::kIdentifier));
    quorel::shell::quit_on_termination_signals(&app);

    const quorel::bridge::CommandTable commands = quorel::commands::host_command_table();
    quorel::shell::QtBackgroundRunner runner;
    quorel::bridge::Dispatcher dispatcher(commands, runner);

    int exit_code = 0;
    {
        quorel::shell::AppWindow window(dispatcher, quorel::assets::embedded_assets(),
                                        options.profile);
        window.show_and_load();
        exit_code = app.exec();
    }
    // Commands still running are abandoned with the process rather than waited for.
    if (runner.busy()) {
        std::fflush(nullptr);
        std::_Exit(exit_code);
    }
    return exit_code;
}
