#pragma once

#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

namespace quorel::shell {

// The window's page: carries the engine's navigation, new-window and permission requests to the
// page policy (page/page_policy.hpp) and does what it decides.
class AppPage : public QWebEnginePage {
    Q_OBJECT
  public:
    explicit AppPage(QWebEngineProfile* profile, QObject* parent = nullptr);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

  private:
    void on_permission_requested(const QUrl& origin, Feature feature);
    void on_new_window_requested(QWebEngineNewWindowRequest& request);
};

}  // namespace quorel::shell
