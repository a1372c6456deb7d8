#include "shell/qt/download_handler.hpp"

#include <QDir>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "page/download_event.hpp"
#include "page/download_target.hpp"

namespace quorel::shell {
namespace {

// The XDG download folder (user-dirs.dirs), else ~/Downloads.
QString downloads_folder() {
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return standard.isEmpty() ? QDir::homePath() + QStringLiteral("/Downloads") : standard;
}

std::filesystem::path to_path(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return {std::u8string(utf8.begin(), utf8.end())};
}

QString to_qstring(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()),
                             static_cast<qsizetype>(utf8.size()));
}

// Taken also by a link that points nowhere: the engine would replace it.
bool taken(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

DownloadHandler::DownloadHandler(QWebEngineProfile* profile, QWebEnginePage* page, QObject* parent)
    : QObject(parent), page_(page) {
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* download) { handle(download); });
}

void DownloadHandler::handle(QWebEngineDownloadRequest* download) {
    // The page makes its files itself; a link to elsewhere never writes to the disk.
    const QByteArray url = download->url().toEncoded();
    if (download->page() != page_ || download->isSavePageDownload() ||
        !page::is_page_made_download(std::string_view(url.constData(), url.size()))) {
        download->cancel();
        return;
    }
    const QString suggested = download->suggestedFileName();
    const QString folder = downloads_folder();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "Quorel: cannot create the Downloads folder %s\n",
                     folder.toLocal8Bit().constData());
        download->cancel();
        report(suggested, QDir::toNativeSeparators(folder), false);
        return;
    }
    const QByteArray suggested_utf8 = suggested.toUtf8();
    const Result<std::filesystem::path> target = page::download_target(
        to_path(folder), std::string_view(suggested_utf8.constData(), suggested_utf8.size()),
        taken);
    if (!target.ok()) {
        std::fprintf(stderr, "Quorel: %s\n", target.error().message.c_str());
        download->cancel();
        report(suggested, QDir::toNativeSeparators(folder), false);
        return;
    }
    download->setDownloadDirectory(to_qstring(target.value().parent_path()));
    download->setDownloadFileName(to_qstring(target.value().filename()));
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        if (!download->isFinished()) return;
        const bool saved = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
        if (!saved) {
            std::fprintf(stderr, "Quorel: %s was not saved: %s\n",
                         download->downloadFileName().toLocal8Bit().constData(),
                         download->interruptReasonString().toLocal8Bit().constData());
        }
        report(download->downloadFileName(),
               QDir::toNativeSeparators(download->downloadDirectory()), saved);
    });
    download->accept();
}

void DownloadHandler::report(const QString& file_name, const QString& directory, bool ok) {
    const QByteArray name = file_name.toUtf8();
    const QByteArray folder = directory.toUtf8();
    page_->runJavaScript(QString::fromStdString(
        page::download_event_script(std::string_view(name.constData(), name.size()),
                                    std::string_view(folder.constData(), folder.size()), ok)));
}

}  // namespace quorel::shell
