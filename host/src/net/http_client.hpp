#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorel::net {

using Header = std::pair<std::string, std::string>;

// One HTTP(S) request. The body is sent as given (empty: no body); the caller sets every header
// it wants, including the content type.
struct Request {
    std::string method;
    std::string url;
    std::vector<Header> headers;
    std::string body;
};

// The request could not be completed: no connection, name resolution, TLS or transport failure
// before a status line arrived.
struct NotSent {
    std::string description;
};

// A status line arrived. `body` holds the raw bytes when the whole body could be read;
// otherwise `body_error` describes why it could not.
struct Response {
    int status = 0;
    std::string body;
    std::optional<std::string> body_error;

    bool is_success() const { return status >= 200 && status <= 299; }
    bool body_readable() const { return !body_error.has_value(); }
};

using Outcome = std::variant<NotSent, Response>;

// A client serves exactly one request; a command makes a fresh one for each call, so requests
// running at the same time share nothing. No time-out, no retry, no redirects of its own.
class Client {
  public:
    virtual ~Client() = default;
    virtual Outcome send(const Request& request) = 0;
};

using ClientFactory = std::function<std::unique_ptr<Client>()>;

// The platform's client (libcurl on Linux, WinHTTP on Windows), using the system's TLS.
ClientFactory system_client_factory();

}  // namespace quorel::net
