#include "shell/webview2/download_handler.hpp"

#include <wrl/client.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "page/download_event.hpp"
#include "page/download_target.hpp"
#include "shell/webview2/com_handler.hpp"
#include "shell/webview2/engine_text.hpp"
#include "text/windows/wide_text.hpp"

namespace quorel::shell::webview2 {
namespace {

using Microsoft::WRL::ComPtr;
using text::narrow;
using text::widen;

bool taken(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

void tell_page(ICoreWebView2* web_view, const std::filesystem::path& file, bool saved) {
    const std::string script = page::download_event_script(
        narrow(file.filename().wstring()), narrow(file.parent_path().wstring()), saved);
    web_view->ExecuteScript(widen(script).c_str(), nullptr);
}

// Answers the page once the file is complete or has failed.
void follow(ICoreWebView2* web_view, ICoreWebView2DownloadOperation* operation,
            const std::filesystem::path& file) {
    ComPtr<ICoreWebView2> view(web_view);
    EventRegistrationToken token{};
    operation->add_StateChanged(
        make_handler<ICoreWebView2StateChangedEventHandler>(
            IID_ICoreWebView2StateChangedEventHandler,
            [view, file](ICoreWebView2DownloadOperation* sender, IUnknown*) {
                COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
                sender->get_State(&state);
                if (state == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) return S_OK;
                const bool saved = state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED;
                if (!saved) {
                    COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason{};
                    sender->get_InterruptReason(&reason);
                    std::fprintf(stderr, "Quorel: %s was not saved (reason %d)\n",
                                 narrow(file.filename().wstring()).c_str(),
                                 static_cast<int>(reason));
                }
                tell_page(view.Get(), file, saved);
                return S_OK;
            })
            .Get(),
        &token);
}

}  // namespace

void handle_downloads(ICoreWebView2* web_view) {
    ComPtr<ICoreWebView2_4> events;
    if (web_view == nullptr ||
        FAILED(web_view->QueryInterface(IID_ICoreWebView2_4,
                                        reinterpret_cast<void**>(events.GetAddressOf()))))
        return;
    ComPtr<ICoreWebView2> view(web_view);
    EventRegistrationToken token{};
    events->add_DownloadStarting(
        make_handler<ICoreWebView2DownloadStartingEventHandler>(
            IID_ICoreWebView2DownloadStartingEventHandler,
            [view](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                ComPtr<ICoreWebView2DownloadOperation> operation;
                LPWSTR uri = nullptr;
                LPWSTR proposed = nullptr;
                if (FAILED(args->get_DownloadOperation(&operation)) ||
                    FAILED(operation->get_Uri(&uri)) || !page::is_page_made_download(take(uri))) {
                    args->put_Cancel(TRUE);
                    return S_OK;
                }
                // The engine proposes the user's download folder and the page's file name.
                args->get_ResultFilePath(&proposed);
                const std::filesystem::path suggested(take_wide(proposed));
                const auto target = page::download_target(
                    suggested.parent_path(), narrow(suggested.filename().wstring()), taken);
                if (!target.ok()) {
                    std::fprintf(stderr, "Quorel: %s\n", target.error().message.c_str());
                    args->put_Cancel(TRUE);
                    tell_page(view.Get(), suggested, false);
                    return S_OK;
                }
                args->put_ResultFilePath(target.value().wstring().c_str());
                args->put_Handled(TRUE);  // the page tells the user itself
                follow(view.Get(), operation.Get(), target.value());
                return S_OK;
            })
            .Get(),
        &token);
}

}  // namespace quorel::shell::webview2
