#include "shell/qt/web_view_switches.hpp"

#include <QByteArray>
#include <QtGlobal>

#include "page/web_view_switches.hpp"

namespace quorel::shell {

void apply_web_view_switches() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty()) flags += ' ';
    flags.append(page::kWebViewSwitches.data(),
                 static_cast<qsizetype>(page::kWebViewSwitches.size()));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace quorel::shell
