#include "shell/qt/app_window.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <cstdio>

#include "assets/asset_codec.hpp"
#include "assets/asset_content.hpp"
#include "assets/asset_lookup.hpp"
#include "build_config.hpp"
#include "page/app_origin.hpp"
#include "page/asset_responder.hpp"
#include "shell/qt/app_origin.hpp"
#include "shell/qt/app_page.hpp"
#include "shell/qt/asset_scheme_handler.hpp"
#include "shell/qt/bridge_script.hpp"
#include "shell/qt/download_handler.hpp"
#include "shell/qt/host_bridge.hpp"

namespace quorel::shell {
namespace {

QIcon window_icon(assets::AssetTable table) {
    const assets::Asset* logo = table.empty() ? nullptr : assets::find_asset(table, "/logo.png");
    if (logo == nullptr || logo->key != "/logo.png") return {};
    Result<std::string> bytes = assets::decompress_asset(logo->compressed);
    if (!bytes.ok()) return {};
    QPixmap pixmap;
    pixmap.loadFromData(QByteArray::fromStdString(bytes.value()), "PNG");
    return {pixmap};
}

QString termination_text(QWebEnginePage::RenderProcessTerminationStatus status, int exit_code) {
    switch (status) {
        case QWebEnginePage::CrashedTerminationStatus:
            return QStringLiteral("its render process crashed (exit code %1)").arg(exit_code);
        case QWebEnginePage::KilledTerminationStatus:
            return QStringLiteral("its render process was killed (exit code %1)").arg(exit_code);
        case QWebEnginePage::AbnormalTerminationStatus:
        default:
            return QStringLiteral("its render process ended abnormally (exit code %1)")
                .arg(exit_code);
    }
}

}  // namespace

AppWindow::AppWindow(bridge::Dispatcher& dispatcher, assets::AssetTable assets,
                     const std::optional<std::string>& profile_dir, QObject* parent)
    : QObject(parent) {
    // A named profile is persistent (the default one keeps nothing between runs).
    profile_ = new QWebEngineProfile(QStringLiteral("main"), this);
    if (profile_dir) {
        const QString dir = QDir(QString::fromStdString(*profile_dir)).absolutePath();
        profile_->setPersistentStoragePath(dir);
        profile_->setCachePath(dir + QStringLiteral("/cache"));
    }
    const std::string policy = page::app_content_security_policy();
    profile_->installUrlSchemeHandler(
        QByteArray(page::kScheme.data(), static_cast<qsizetype>(page::kScheme.size())),
        new AssetSchemeHandler(assets, policy, profile_));
    profile_->scripts()->insert(bridge_script());

    page_ = new AppPage(profile_, profile_);
    auto* channel = new QWebChannel(page_);
    channel->registerObject(QStringLiteral("host"), new HostBridge(dispatcher, channel));
    page_->setWebChannel(channel, QWebEngineScript::MainWorld);
    new DownloadHandler(profile_, page_, this);

    view_ = new QWebEngineView();
    view_->setObjectName(QStringLiteral("main"));
    view_->setAttribute(Qt::WA_DeleteOnClose, false);
    view_->setPage(page_);
    view_->setWindowTitle(QStringLiteral("Quorel"));
    view_->setWindowIcon(window_icon(assets));
    view_->resize(800, 600);

    // A page load that fails or is interrupted is not a web view that cannot start: the engine
    // shows its error page and the window stays. Only a renderer that dies before the first
    // page ever loaded means the web view itself cannot run.
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok) page_loaded_ = true;
    });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exit_code) {
                if (status == QWebEnginePage::NormalTerminationStatus) return;
                if (!page_loaded_) {
                    fail_start(termination_text(status, exit_code));
                    return;
                }
                // After a crash mid-run, bring the page back rather than leave a dead window.
                page_->triggerAction(QWebEnginePage::Reload);
            });
}

AppWindow::~AppWindow() {
    // The page must go before its profile.
    delete view_;
    delete page_;
    page_ = nullptr;
}

void AppWindow::show_and_load() {
    view_->show();
    view_->activateWindow();
    view_->load(start_url());
}

void AppWindow::fail_start(const QString& what) {
    std::fprintf(stderr, "Quorel: the web view could not start: %s\n",
                 what.toLocal8Bit().constData());
    QCoreApplication::exit(1);
}

}  // namespace quorel::shell
