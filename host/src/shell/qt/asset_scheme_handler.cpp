#include "shell/qt/asset_scheme_handler.hpp"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QtGlobal>

#include "page/app_origin.hpp"

namespace quorel::shell {
namespace {

// This Qt sends response headers from a scheme handler only from 6.6 on; before, the policy goes
// into the document as a meta tag, which the engine enforces alike.
constexpr page::CspDelivery kCspDelivery =
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    page::CspDelivery::Header;
#else
    page::CspDelivery::MetaTag;
#endif

}  // namespace

AssetSchemeHandler::AssetSchemeHandler(assets::AssetTable table, std::string policy,
                                       QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), table_(table), policy_(std::move(policy)) {}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (url.host() !=
        QLatin1String(page::kHost.data(), static_cast<qsizetype>(page::kHost.size()))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    page::AssetResponse response = page::respond_to_asset_request(
        table_, std::string_view(path.constData(), static_cast<size_t>(path.size())), policy_,
        kCspDelivery);
    if (response.status != 200) {
        job->fail(response.status == 404 ? QWebEngineUrlRequestJob::UrlNotFound
                                         : QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (!response.csp_header.empty()) {
        QMultiMap<QByteArray, QByteArray> headers;
        headers.insert("Content-Security-Policy", QByteArray::fromStdString(response.csp_header));
        job->setAdditionalResponseHeaders(headers);
    }
#endif
    auto* buffer = new QBuffer(job);
    buffer->setData(QByteArray::fromStdString(response.body));
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArray::fromStdString(response.content_type), buffer);
}

}  // namespace quorel::shell
