#include "shell/qt/web_view_switches.hpp"

#include <QByteArray>
#include <QtGlobal>

namespace quorel::shell {

void apply_web_view_switches() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty()) flags += ' ';
    flags.append(kWebViewSwitches.data(), static_cast<qsizetype>(kWebViewSwitches.size()));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace quorel::shell
