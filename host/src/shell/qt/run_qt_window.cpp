#include "shell/qt/run_qt_window.hpp"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "assets/asset_table.hpp"
#include "bridge/dispatcher.hpp"
#include "build_config.hpp"
#include "commands/host_command_table.hpp"
#include "shell/qt/app_origin.hpp"
#include "shell/qt/app_window.hpp"
#include "shell/qt/qt_background_runner.hpp"
#include "shell/qt/termination_signals.hpp"
#include "shell/qt/web_view_switches.hpp"

namespace quorel::shell {
namespace {

QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int run_qt_window(const CommandLine& options, int argc, char** argv) {
    apply_web_view_switches();
    register_app_scheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QApplication app(argc, argv);
    QApplication::setApplicationName(qstring(config::kProductName));
    QApplication::setApplicationDisplayName(qstring(config::kProductName));
    QApplication::setApplicationVersion(qstring(config::kVersion));
    QGuiApplication::setDesktopFileName(qstring(config::kIdentifier));
    quit_on_termination_signals(&app);

    const bridge::CommandTable commands = commands::host_command_table();
    QtBackgroundRunner runner;
    bridge::Dispatcher dispatcher(commands, runner);

    int exit_code = 0;
    {
        AppWindow window(dispatcher, assets::embedded_assets(), options.profile);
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

}  // namespace quorel::shell
