#include "shell/run_window.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "assets/asset_table.hpp"
#include "bridge/dispatcher.hpp"
#include "commands/host_command_table.hpp"
#include "shell/webview2/app_window.hpp"
#include "shell/webview2/runtime_check.hpp"
#include "shell/webview2/start_failure.hpp"
#include "shell/webview2/thread_runner.hpp"
#include "shell/webview2/user_data_folder.hpp"
#include "shell/webview2/webview2_loader.hpp"

namespace quorel::shell {

int run_window(const CommandLine& options, int, char**) {
    using namespace webview2;
    Result<LoaderApi> loader = load_loader();
    if (!loader) return report_start_failure(loader.error().message);
    Result<std::wstring> runtime = check_runtime(loader.value());
    if (!runtime) return report_start_failure(runtime.error().message);
    Result<std::wstring> folder = user_data_folder(options.profile);
    if (!folder)
        return report_start_failure("Quorel cannot open its window: " + folder.error().message +
                                    ".");
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return report_start_failure("Quorel cannot open its window: COM did not start.");
    }

    const bridge::CommandTable commands = commands::host_command_table();
    ThreadRunner runner;
    bridge::Dispatcher dispatcher(commands, runner);
    int exit_code = 0;
    {
        AppWindow window(loader.value(), dispatcher, assets::embedded_assets(), folder.value());
        if (auto error = window.open()) {
            return report_start_failure("Quorel cannot open its window: " + error->message + ".");
        }
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        exit_code = static_cast<int>(message.wParam);
    }
    // Commands still running are abandoned with the process rather than waited for.
    if (runner.busy()) {
        std::fflush(nullptr);
        std::_Exit(exit_code);
    }
    CoUninitialize();
    return exit_code;
}

}  // namespace quorel::shell
