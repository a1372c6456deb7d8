#include "shell/qt/app_page.hpp"

#include <QWebEngineNewWindowRequest>
#include <cstdio>

#include "page/browser_opener.hpp"
#include "page/page_policy.hpp"

namespace quorel::shell {
namespace {

bool is_media_feature(QWebEnginePage::Feature feature) {
    return feature == QWebEnginePage::MediaAudioCapture ||
           feature == QWebEnginePage::MediaVideoCapture ||
           feature == QWebEnginePage::MediaAudioVideoCapture;
}

std::string text(const QUrl& url) { return url.toString(QUrl::FullyEncoded).toStdString(); }

void follow(page::Navigation decision, const QUrl& url) {
    if (decision != page::Navigation::OpenInBrowser) return;
    if (auto error = page::open_in_browser(text(url))) {
        std::fprintf(stderr, "Quorel: %s\n", error->message.c_str());
    }
}

}  // namespace

AppPage::AppPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            &AppPage::on_permission_requested);
    connect(this, &QWebEnginePage::newWindowRequested, this, &AppPage::on_new_window_requested);
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    const page::Navigation decision =
        page::decide_navigation(text(url), is_main_frame, type == NavigationTypeLinkClicked);
    if (decision == page::Navigation::Allow) {
        return QWebEnginePage::acceptNavigationRequest(url, type, is_main_frame);
    }
    follow(decision, url);
    return false;
}

void AppPage::on_new_window_requested(QWebEngineNewWindowRequest& request) {
    // Never a second window: the request is left unanswered, which the engine takes as refused.
    follow(page::decide_new_window(text(request.requestedUrl())), request.requestedUrl());
}

void AppPage::on_permission_requested(const QUrl& origin, Feature feature) {
    const bool grant = is_media_feature(feature) && page::grant_media_capture(text(origin));
    setFeaturePermission(origin, feature, grant ? PermissionGrantedByUser : PermissionDeniedByUser);
}

}  // namespace quorel::shell
