#include "shell/qt/asset_scheme_handler.hpp"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QtGlobal>

#include "assets/asset_codec.hpp"
#include "assets/asset_content.hpp"
#include "assets/asset_lookup.hpp"
#include "assets/content_security_policy.hpp"
#include "shell/qt/app_origin.hpp"

namespace quorel::shell {

AssetSchemeHandler::AssetSchemeHandler(assets::AssetTable table, std::string policy,
                                       QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), table_(table), policy_(std::move(policy)) {}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (url.host() != kHost) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    const assets::Asset* asset =
        table_.empty()
            ? nullptr
            : assets::find_asset(
                  table_, std::string_view(path.constData(), static_cast<size_t>(path.size())));
    if (asset == nullptr) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    Result<std::string> bytes = assets::decompress_asset(asset->compressed);
    if (!bytes.ok()) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    std::string body = std::move(bytes).value();
    const std::string type = assets::content_type(asset->key, body);
    if (type == "text/html") {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        QMultiMap<QByteArray, QByteArray> headers;
        headers.insert("Content-Security-Policy", QByteArray::fromStdString(policy_));
        job->setAdditionalResponseHeaders(headers);
#else
        // This Qt cannot send response headers from a scheme handler; the meta tag is enforced
        // alike.
        body = assets::insert_csp_meta(body, policy_);
#endif
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(QByteArray::fromStdString(body));
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArray::fromStdString(type), buffer);
}

}  // namespace quorel::shell
