#include "shell/webview2/thread_runner.hpp"

#include <memory>
#include <thread>

namespace quorel::shell::webview2 {
namespace {

constexpr wchar_t kClassName[] = L"QuorelCommandResults";
constexpr UINT kDeliver = WM_APP + 1;

using Delivery = std::function<void()>;

}  // namespace

ThreadRunner::ThreadRunner() {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = window_proc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = kClassName;
    RegisterClassExW(&cls);
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              cls.hInstance, nullptr);
}

ThreadRunner::~ThreadRunner() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void ThreadRunner::run(bridge::Task task, std::function<void(bridge::Outcome)> deliver) {
    ++running_;
    const HWND window = window_;
    std::atomic<int>* running = &running_;
    std::thread([task = std::move(task), deliver = std::move(deliver), window, running]() {
        auto delivery = std::make_unique<Delivery>([deliver, outcome = task(), running]() mutable {
            --*running;
            deliver(std::move(outcome));
        });
        if (PostMessageW(window, kDeliver, 0, reinterpret_cast<LPARAM>(delivery.get()))) {
            delivery.release();  // the UI thread owns it now
        }
    }).detach();
}

LRESULT CALLBACK ThreadRunner::window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == kDeliver) {
        std::unique_ptr<Delivery> delivery(reinterpret_cast<Delivery*>(l));
        (*delivery)();
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace quorel::shell::webview2
