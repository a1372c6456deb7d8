#pragma once

#include <QWebEngineUrlSchemeHandler>
#include <string>

#include "assets/asset_table.hpp"
#include "page/asset_responder.hpp"

namespace quorel::shell {

// Answers every request to app://quorel from the embedded asset table: lookup with fallback to
// index.html, decompressed on each request, HTML documents with the content security policy.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    AssetSchemeHandler(assets::AssetTable table, std::string policy, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    assets::AssetTable table_;
    std::string policy_;
};

}  // namespace quorel::shell
