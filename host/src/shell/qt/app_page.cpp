#include "shell/qt/app_page.hpp"

#include <QDesktopServices>

#include "build_config.hpp"
#include "shell/qt/app_origin.hpp"

namespace quorel::shell {
namespace {

bool is_media_feature(QWebEnginePage::Feature feature) {
    return feature == QWebEnginePage::MediaAudioCapture ||
           feature == QWebEnginePage::MediaVideoCapture ||
           feature == QWebEnginePage::MediaAudioVideoCapture;
}

bool is_video_service(const QUrl& origin) {
    const QString domain = QString::fromUtf8(config::kVideoDomain.data(),
                                             static_cast<qsizetype>(config::kVideoDomain.size()));
    const QString host = origin.host().toLower();
    if (origin.scheme() == QLatin1String("https") && host.endsWith(QLatin1Char('.') + domain)) {
        return true;
    }
    // Local builds frame the video stand-in on loopback.
    const bool local_build = !config::kCspExtraSources.empty();
    return local_build && origin.scheme() == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost"));
}

}  // namespace

AppPage::AppPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            &AppPage::on_permission_requested);
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    if (!is_main_frame || is_app_url(url)) {
        return QWebEnginePage::acceptNavigationRequest(url, type, is_main_frame);
    }
    if (type == NavigationTypeLinkClicked && url.scheme() == QLatin1String("https")) {
        QDesktopServices::openUrl(url);
    }
    return false;
}

void AppPage::on_permission_requested(const QUrl& origin, Feature feature) {
    const bool grant = is_media_feature(feature) && is_video_service(origin);
    setFeaturePermission(origin, feature, grant ? PermissionGrantedByUser : PermissionDeniedByUser);
}

}  // namespace quorel::shell
