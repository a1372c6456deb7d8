#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/http_client.hpp"

namespace quorel::net {
namespace {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Our own texts, led by the same words as the Linux client's (libcurl's) descriptions so the
// commands' error texts read alike on both platforms; WinHTTP's message table is not present on
// every system (Wine has none). The WinHTTP code follows for diagnosis.
std::string describe(DWORD code) {
    const char* text = "Failure when sending the request";
    switch (code) {
        case ERROR_WINHTTP_CANNOT_CONNECT:
            text = "Couldn't connect to server";
            break;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            text = "Couldn't resolve host name";
            break;
        case ERROR_WINHTTP_TIMEOUT:
            text = "Timeout was reached";
            break;
        case ERROR_WINHTTP_CONNECTION_ERROR:
            text = "Failure when receiving data from the peer";
            break;
        case ERROR_WINHTTP_INVALID_URL:
            text = "URL using bad/illegal format or missing URL";
            break;
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            text = "Unsupported protocol";
            break;
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            text = "Weird server reply";
            break;
        // Untrusted certificates: 12175 on Windows, 12157 under Wine; 12038 for a name mismatch.
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
            text = "SSL peer certificate or SSH remote key was not OK";
            break;
        default:
            break;
    }
    return std::string(text) + " (WinHTTP error " + std::to_string(code) + ")";
}

// Owns one WinHTTP handle.
class Handle {
  public:
    explicit Handle(HINTERNET h = nullptr) : h_(h) {}
    ~Handle() {
        if (h_) WinHttpCloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HINTERNET get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

  private:
    HINTERNET h_;
};

// The Content-Length the server announced, if any.
std::optional<std::uint64_t> content_length(HINTERNET request) {
    wchar_t text[32];
    DWORD size = sizeof text;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                             text, &size, WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const std::size_t length = size / sizeof(wchar_t);
    if (length == 0) return std::nullopt;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
    }
    return value;
}

struct Target {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path_and_query;
    bool secure = false;
};

bool crack(const std::wstring& url, Target& target) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
        SetLastError(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
        return false;
    }
    target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.path_and_query.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.path_and_query.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.path_and_query.empty()) target.path_and_query = L"/";
    return true;
}

class WinHttpClient final : public Client {
  public:
    Outcome send(const Request& request) override {
        Target target;
        if (!crack(widen(request.url), target)) return NotSent{describe(GetLastError())};

        // The system's proxy settings apply, as in the user's browser.
        Handle session(WinHttpOpen(L"Quorel", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        if (!session) return NotSent{describe(GetLastError())};
        // No time-outs: 0 waits without limit at every stage.
        WinHttpSetTimeouts(session.get(), 0, 0, 0, 0);

        Handle connection(WinHttpConnect(session.get(), target.host.c_str(), target.port, 0));
        if (!connection) return NotSent{describe(GetLastError())};

        const std::wstring method = widen(request.method);
        Handle req(WinHttpOpenRequest(connection.get(), method.c_str(),
                                      target.path_and_query.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      target.secure ? WINHTTP_FLAG_SECURE : 0));
        if (!req) return NotSent{describe(GetLastError())};
        // The caller decides about redirects and credentials: follow none, send none.
        DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        WinHttpSetOption(req.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
        DWORD high = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
        WinHttpSetOption(req.get(), WINHTTP_OPTION_AUTOLOGON_POLICY, &high, sizeof high);

        std::wstring headers;
        for (const auto& [name, value] : request.headers)
            headers += widen(name + ": " + value + "\r\n");
        const DWORD body_size = static_cast<DWORD>(request.body.size());
        if (!WinHttpSendRequest(
                req.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                static_cast<DWORD>(headers.size()),
                body_size ? const_cast<char*>(request.body.data()) : WINHTTP_NO_REQUEST_DATA,
                body_size, body_size, 0) ||
            !WinHttpReceiveResponse(req.get(), nullptr)) {
            return NotSent{describe(GetLastError())};
        }

        DWORD status = 0;
        DWORD status_size = sizeof status;
        if (!WinHttpQueryHeaders(req.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size,
                                 WINHTTP_NO_HEADER_INDEX)) {
            return NotSent{describe(GetLastError())};
        }

        Response response{static_cast<int>(status), {}, {}};
        std::vector<char> chunk(16 * 1024);
        for (;;) {
            DWORD read = 0;
            if (!WinHttpReadData(req.get(), chunk.data(), static_cast<DWORD>(chunk.size()),
                                 &read)) {
                // A status line arrived but the body broke off: the answer exists, its text does
                // not.
                response.body.clear();
                response.body_error = describe(GetLastError());
                break;
            }
            if (read == 0) break;
            response.body.append(chunk.data(), read);
        }
        // WinHTTP reports a connection closed mid-body as a normal end; the announced length tells.
        const auto announced = content_length(req.get());
        if (!response.body_error && announced && response.body.size() < *announced &&
            request.method != "HEAD" && status != 204 && status != 304) {
            response.body_error = "Transferred a partial file (" +
                                  std::to_string(response.body.size()) + " of " +
                                  std::to_string(*announced) + " bytes)";
            response.body.clear();
        }
        return response;
    }
};

}  // namespace

ClientFactory system_client_factory() {
    return [] { return std::make_unique<WinHttpClient>(); };
}

}  // namespace quorel::net
