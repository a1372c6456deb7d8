#pragma once

#include <QObject>
#include <QThreadPool>

#include "bridge/dispatcher.hpp"

namespace quorel::shell {

// Background commands on a pool of their own (the global pool is sized to the core count, so
// overlapping network calls would queue behind each other); answers return to the main thread.
class QtBackgroundRunner final : public bridge::BackgroundRunner {
  public:
    explicit QtBackgroundRunner(int max_threads = 16);
    void run(bridge::Task task, std::function<void(bridge::Outcome)> deliver) override;
    bool busy() const { return pool_.activeThreadCount() > 0; }

  private:
    QObject main_thread_receiver_;  // lives on the main thread; outlives the pool below
    QThreadPool pool_;
};

}  // namespace quorel::shell
