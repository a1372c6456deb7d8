#include "shell/run_window.hpp"

#include "shell/webview2/runtime_check.hpp"
#include "shell/webview2/start_failure.hpp"
#include "shell/webview2/webview2_loader.hpp"

namespace quorel::shell {

int run_window(const CommandLine&, int, char**) {
    Result<webview2::LoaderApi> loader = webview2::load_loader();
    if (!loader) return webview2::report_start_failure(loader.error().message);
    Result<std::wstring> runtime = webview2::check_runtime(loader.value());
    if (!runtime) return webview2::report_start_failure(runtime.error().message);
    return webview2::report_start_failure("the WebView2 window is not part of this build yet");
}

}  // namespace quorel::shell
