#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace quorel::shell {

// The page's origin: a secure custom scheme served from the embedded assets.
inline constexpr char kScheme[] = "app";
inline constexpr char kHost[] = "quorel";

// Must run before the QApplication exists.
void register_app_scheme();

// app://quorel/ (or the development server when the build names one).
QUrl start_url();

bool is_app_url(const QUrl& url);

}  // namespace quorel::shell
