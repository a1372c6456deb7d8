#include "shell/webview2/app_window.hpp"

#include <shlwapi.h>

#include <cstdio>
#include <vector>

#include "page/app_origin.hpp"
#include "page/asset_responder.hpp"
#include "page/bridge_script.hpp"
#include "page/browser_opener.hpp"
#include "page/page_policy.hpp"
#include "page/url_parts.hpp"
#include "page/web_message.hpp"
#include "page/web_view_switches.hpp"
#include "shell/webview2/com_handler.hpp"
#include "shell/webview2/download_handler.hpp"
#include "shell/webview2/engine_text.hpp"
#include "shell/webview2/environment_options.hpp"
#include "shell/webview2/start_failure.hpp"
#include "text/windows/wide_text.hpp"

namespace quorel::shell::webview2 {
namespace {

using Microsoft::WRL::ComPtr;
using text::widen;

constexpr wchar_t kClassName[] = L"QuorelMainWindow";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr int kLogicalWidth = 800;
constexpr int kLogicalHeight = 600;

std::string hresult_text(HRESULT result) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(result));
    return buffer;
}

void follow(page::Navigation decision, const std::string& url) {
    if (decision != page::Navigation::OpenInBrowser) return;
    if (auto error = page::open_in_browser(url)) {
        std::fprintf(stderr, "Quorel: %s\n", error->message.c_str());
    }
}

// app://quorel, the origin the custom scheme serves (never the development server).
std::string app_origin() {
    std::string origin(page::kScheme);
    origin += "://";
    origin.append(page::kHost);
    return origin;
}

std::wstring response_headers(const page::AssetResponse& response) {
    std::wstring headers;
    if (!response.content_type.empty()) headers += L"Content-Type: " + widen(response.content_type);
    if (!response.csp_header.empty()) {
        headers += L"\r\nContent-Security-Policy: " + widen(response.csp_header);
    }
    return headers;
}

}  // namespace

AppWindow::AppWindow(const LoaderApi& loader, bridge::Dispatcher& dispatcher,
                     assets::AssetTable assets, std::wstring user_data_folder)
    : loader_(loader),
      dispatcher_(dispatcher),
      assets_(assets),
      user_data_folder_(std::move(user_data_folder)),
      policy_(page::app_content_security_policy()) {}

std::optional<Error> AppWindow::open() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = window_proc;
    cls.hInstance = instance;
    cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    cls.hIconSm = cls.hIcon;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    cls.lpszClassName = kClassName;
    RegisterClassExW(&cls);
    window_ = CreateWindowExW(0, kClassName, L"Quorel", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
        return Error{"the window could not be created (error " + std::to_string(GetLastError()) +
                     ")"};
    }
    // 800 x 600 logical pixels inside the frame, at the scale of the monitor it opens on.
    const UINT dpi = GetDpiForWindow(window_);
    RECT frame{0, 0, MulDiv(kLogicalWidth, static_cast<int>(dpi), 96),
               MulDiv(kLogicalHeight, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, 0, dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOWDEFAULT);
    UpdateWindow(window_);

    const auto options = make_environment_options(widen(page::kWebViewSwitches),
                                                  widen(page::kScheme), widen(app_origin()));
    const auto created = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [this](HRESULT result, ICoreWebView2Environment* environment) {
            return on_environment(result, environment);
        });
    const HRESULT started = loader_.create_environment(nullptr, user_data_folder_.c_str(),
                                                       options.Get(), created.Get());
    if (FAILED(started)) {
        DestroyWindow(window_);
        return Error{"the web view could not start (" + hresult_text(started) + ")"};
    }
    return std::nullopt;
}

HRESULT AppWindow::on_environment(HRESULT result, ICoreWebView2Environment* environment) {
    if (FAILED(result) || environment == nullptr) {
        fail("the web view could not start", result);
        return S_OK;
    }
    environment_ = environment;
    const auto created = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [this](HRESULT result, ICoreWebView2Controller* controller) {
            return on_controller(result, controller);
        });
    const HRESULT asked = environment_->CreateCoreWebView2Controller(window_, created.Get());
    if (FAILED(asked)) fail("the web view could not start", asked);
    return S_OK;
}

HRESULT AppWindow::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
    if (FAILED(result) || controller == nullptr) {
        fail("the web view could not start", result);
        return S_OK;
    }
    controller_ = controller;
    controller_->get_CoreWebView2(&web_view_);
    fit_web_view();
    subscribe();
    web_view_->AddScriptToExecuteOnDocumentCreated(
        widen(page::bridge_entry_script(page::kWebMessageTransport)).c_str(), nullptr);
    web_view_->Navigate(widen(page::start_url()).c_str());
    return S_OK;
}

void AppWindow::subscribe() {
    EventRegistrationToken token{};

    // The embedded page, answered on the app origin.
    const std::wstring filter = widen(app_origin() + "/*");
    web_view_->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    web_view_->add_WebResourceRequested(
        make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
            IID_ICoreWebView2WebResourceRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                ComPtr<ICoreWebView2WebResourceRequest> request;
                LPWSTR uri = nullptr;
                if (FAILED(args->get_Request(&request)) || FAILED(request->get_Uri(&uri))) {
                    return S_OK;
                }
                const std::string url = take(uri);
                const auto parts = page::parse_url(url);
                if (!parts || !page::is_app_url(url)) return S_OK;
                const page::AssetResponse response = page::respond_to_asset_request(
                    assets_, parts->path, policy_, page::CspDelivery::Header);
                const ComPtr<IStream> body =
                    adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(response.body.data()),
                                            static_cast<UINT>(response.body.size())));
                ComPtr<ICoreWebView2WebResourceResponse> answer;
                if (SUCCEEDED(environment_->CreateWebResourceResponse(
                        body.Get(), response.status, widen(response.reason).c_str(),
                        response_headers(response).c_str(), &answer))) {
                    args->put_Response(answer.Get());
                }
                return S_OK;
            })
            .Get(),
        &token);

    // Host calls: this event carries the main frame's messages only (frames have their own).
    web_view_->add_WebMessageReceived(
        make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
            IID_ICoreWebView2WebMessageReceivedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                LPWSTR source = nullptr;
                LPWSTR json = nullptr;
                args->get_Source(&source);
                args->get_WebMessageAsJson(&json);
                const page::WebMessageVerdict verdict =
                    page::check_web_message(take(source), true, take(json));
                const auto answer = [this, id = verdict.id](const bridge::Reply& reply) {
                    if (!web_view_) return;
                    web_view_->PostWebMessageAsJson(
                        widen(page::web_message_reply(id, reply)).c_str());
                };
                if (verdict.kind == page::WebMessageVerdict::Kind::Refuse) {
                    answer(bridge::to_reply(Error{verdict.error}));
                } else if (verdict.kind == page::WebMessageVerdict::Kind::Call) {
                    dispatcher_.dispatch_text(verdict.command, verdict.args_json, answer);
                }
                return S_OK;
            })
            .Get(),
        &token);

    web_view_->add_NavigationStarting(
        make_handler<ICoreWebView2NavigationStartingEventHandler>(
            IID_ICoreWebView2NavigationStartingEventHandler,
            [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                LPWSTR uri = nullptr;
                BOOL user = FALSE;
                args->get_Uri(&uri);
                args->get_IsUserInitiated(&user);
                const std::string url = take(uri);
                const page::Navigation decision = page::decide_navigation(url, true, user != FALSE);
                if (decision != page::Navigation::Allow) {
                    args->put_Cancel(TRUE);
                    follow(decision, url);
                }
                return S_OK;
            })
            .Get(),
        &token);

    web_view_->add_NewWindowRequested(
        make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
            IID_ICoreWebView2NewWindowRequestedEventHandler,
            [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                LPWSTR uri = nullptr;
                args->get_Uri(&uri);
                args->put_Handled(TRUE);  // never a second window
                const std::string url = take(uri);
                follow(page::decide_new_window(url), url);
                return S_OK;
            })
            .Get(),
        &token);

    web_view_->add_PermissionRequested(
        make_handler<ICoreWebView2PermissionRequestedEventHandler>(
            IID_ICoreWebView2PermissionRequestedEventHandler,
            [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
                COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
                LPWSTR uri = nullptr;
                args->get_PermissionKind(&kind);
                args->get_Uri(&uri);
                const bool media = kind == COREWEBVIEW2_PERMISSION_KIND_CAMERA ||
                                   kind == COREWEBVIEW2_PERMISSION_KIND_MICROPHONE;
                const bool grant = media && page::grant_media_capture(take(uri));
                args->put_State(grant ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                      : COREWEBVIEW2_PERMISSION_STATE_DENY);
                return S_OK;
            })
            .Get(),
        &token);

    handle_downloads(web_view_.Get());

    web_view_->add_NavigationCompleted(
        make_handler<ICoreWebView2NavigationCompletedEventHandler>(
            IID_ICoreWebView2NavigationCompletedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                BOOL ok = FALSE;
                args->get_IsSuccess(&ok);
                if (ok) page_loaded_ = true;
                return S_OK;
            })
            .Get(),
        &token);

    // A page load that fails is no web view that cannot start; a renderer that dies before the
    // first page is. After that, a crashed page is brought back.
    web_view_->add_ProcessFailed(
        make_handler<ICoreWebView2ProcessFailedEventHandler>(
            IID_ICoreWebView2ProcessFailedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
                args->get_ProcessFailedKind(&kind);
                if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
                    fail("the web view's browser process ended", S_OK);
                } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ||
                           kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
                    if (!page_loaded_) {
                        fail("the page's render process ended before the first page", S_OK);
                    } else if (web_view_) {
                        web_view_->Reload();
                    }
                }
                return S_OK;
            })
            .Get(),
        &token);
}

void AppWindow::fail(const std::string& what, HRESULT result) {
    std::string text = "Quorel cannot open its window: " + what;
    if (FAILED(result)) text += " (" + hresult_text(result) + ")";
    text += ".";
    exit_code_ = report_start_failure(text);
    if (window_ != nullptr) DestroyWindow(window_);
}

void AppWindow::fit_web_view() {
    if (!controller_) return;
    RECT bounds{};
    GetClientRect(window_, &bounds);
    controller_->put_Bounds(bounds);
}

LRESULT CALLBACK AppWindow::window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<AppWindow*>(create->lpCreateParams)->window_ = window;
    }
    auto* self = reinterpret_cast<AppWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    return self->handle(window, message, w, l);
}

LRESULT AppWindow::handle(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_SIZE:
            fit_web_view();
            return 0;
        case WM_DPICHANGED: {
            // The frame the system suggests for the new monitor keeps the logical size.
            const RECT* suggested = reinterpret_cast<const RECT*>(l);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SETFOCUS:
            if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
            return 0;
        case WM_DESTROY:
            if (controller_) controller_->Close();
            web_view_.Reset();
            controller_.Reset();
            window_ = nullptr;
            PostQuitMessage(exit_code_);
            return 0;
        default:
            return DefWindowProcW(window, message, w, l);
    }
}

}  // namespace quorel::shell::webview2
