#include "shell/qt/app_origin.hpp"

#include <QWebEngineUrlScheme>

#include "page/app_origin.hpp"

namespace quorel::shell {

void register_app_scheme() {
    QWebEngineUrlScheme scheme(
        QByteArray(page::kScheme.data(), static_cast<qsizetype>(page::kScheme.size())));
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure: without it the page is no secure context (no camera, no crypto.subtle).
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl start_url() { return {QString::fromStdString(page::start_url())}; }

bool is_app_url(const QUrl& url) { return page::is_app_url(url.toString().toStdString()); }

}  // namespace quorel::shell
