#include "shell/qt/app_origin.hpp"

#include <QWebEngineUrlScheme>

#include "build_config.hpp"

namespace quorel::shell {

void register_app_scheme() {
    QWebEngineUrlScheme scheme(kScheme.latin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure: without it the page is no secure context (no camera, no crypto.subtle).
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl start_url() {
    if (!config::kDevServerUrl.empty()) {
        return {QString::fromUtf8(config::kDevServerUrl.data(),
                                  static_cast<qsizetype>(config::kDevServerUrl.size()))};
    }
    return {QStringLiteral("%1://%2/").arg(kScheme, kHost)};
}

bool is_app_url(const QUrl& url) {
    const QUrl start = start_url();
    return url.scheme() == start.scheme() && url.host() == start.host() &&
           url.port() == start.port();
}

}  // namespace quorel::shell
