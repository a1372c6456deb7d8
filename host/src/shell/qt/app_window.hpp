#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "assets/asset_table.hpp"
#include "bridge/dispatcher.hpp"

class QWebEngineProfile;
class QWebEngineView;

namespace quorel::shell {

class AppPage;

// The one window, `main`: the web view on the embedded page with the host entry point, in a
// persistent profile (the page's sign-in lives there). A web view that cannot start ends the
// event loop with exit code 1 after printing what failed.
class AppWindow : public QObject {
    Q_OBJECT
  public:
    AppWindow(bridge::Dispatcher& dispatcher, assets::AssetTable assets,
              const std::optional<std::string>& profile_dir, QObject* parent = nullptr);
    ~AppWindow() override;

    void show_and_load();

  private:
    void fail_start(const QString& what);

    QWebEngineProfile* profile_ = nullptr;
    AppPage* page_ = nullptr;
    QWebEngineView* view_ = nullptr;
    bool page_loaded_ = false;
};

}  // namespace quorel::shell
