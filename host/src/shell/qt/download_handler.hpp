#pragma once

#include <QObject>
#include <QString>

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;

namespace quorel::shell {

// Saves the files the page makes for download (the session report) into the user's Downloads
// folder, under the name the shared rule gives them, and tells the page how each one went: the
// page hears a `quorel-download` event with { fileName, directory, ok } and shows the notice.
// Downloads from anywhere but the page's own blob: or data: addresses are refused.
class DownloadHandler : public QObject {
    Q_OBJECT
  public:
    DownloadHandler(QWebEngineProfile* profile, QWebEnginePage* page, QObject* parent);

  private:
    void handle(QWebEngineDownloadRequest* download);
    void report(const QString& file_name, const QString& directory, bool ok);

    QWebEnginePage* page_;
};

}  // namespace quorel::shell
