#pragma once

#include <QWebEnginePage>

namespace quorel::shell {

// The window's page. Its main frame only ever shows our own origin, so the host entry point is
// never offered to another site; links elsewhere open in the system browser instead.
// Camera and microphone are granted only to the video-call service's frames.
class AppPage : public QWebEnginePage {
    Q_OBJECT
  public:
    explicit AppPage(QWebEngineProfile* profile, QObject* parent = nullptr);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

  private:
    void on_permission_requested(const QUrl& origin, Feature feature);
};

}  // namespace quorel::shell
