#include "shell/qt/qt_background_runner.hpp"

#include <QMetaObject>

namespace quorel::shell {

QtBackgroundRunner::QtBackgroundRunner(int max_threads) { pool_.setMaxThreadCount(max_threads); }

void QtBackgroundRunner::run(bridge::Task task, std::function<void(bridge::Outcome)> deliver) {
    QObject* receiver = &main_thread_receiver_;
    pool_.start([task = std::move(task), deliver = std::move(deliver), receiver]() {
        bridge::Outcome outcome = task();
        QMetaObject::invokeMethod(
            receiver, [deliver, outcome = std::move(outcome)]() { deliver(outcome); },
            Qt::QueuedConnection);
    });
}

}  // namespace quorel::shell
