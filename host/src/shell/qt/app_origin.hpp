#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QUrl>

namespace quorel::shell {

// The page's origin: a secure custom scheme served from the embedded assets.
inline constexpr QLatin1String kScheme{"app"};
inline constexpr QLatin1String kHost{"quorel"};

// Must run before the QApplication exists.
void register_app_scheme();

// app://quorel/ (or the development server when the build names one).
QUrl start_url();

bool is_app_url(const QUrl& url);

}  // namespace quorel::shell
