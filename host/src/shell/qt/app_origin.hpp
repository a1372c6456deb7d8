#pragma once

#include <QUrl>

namespace quorel::shell {

// Registers the page's scheme (page/app_origin.hpp) with the engine as a secure scheme. Must run
// before the QApplication exists.
void register_app_scheme();

// The page's start URL and origin test (page/app_origin.hpp) in Qt's terms.
QUrl start_url();
bool is_app_url(const QUrl& url);

}  // namespace quorel::shell
