#pragma once

#include <windows.h>

#include <atomic>

#include "bridge/dispatcher.hpp"

namespace quorel::shell::webview2 {

// Background commands each on a thread of their own; their outcomes come back to the UI thread
// through a message-only window, so the page only ever hears from the UI thread.
class ThreadRunner final : public bridge::BackgroundRunner {
  public:
    ThreadRunner();
    ~ThreadRunner() override;
    ThreadRunner(const ThreadRunner&) = delete;
    ThreadRunner& operator=(const ThreadRunner&) = delete;

    void run(bridge::Task task, std::function<void(bridge::Outcome)> deliver) override;
    bool busy() const { return running_.load() > 0; }

  private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l);
    HWND window_ = nullptr;
    std::atomic<int> running_{0};
};

}  // namespace quorel::shell::webview2
