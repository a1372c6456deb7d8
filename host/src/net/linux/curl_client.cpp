#include <curl/curl.h>

#include <array>
#include <cstring>
#include <mutex>

#include "net/http_client.hpp"

namespace quorel::net {
namespace {

void init_curl_once() {
    static std::once_flag flag;
    std::call_once(flag, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t collect_body(char* data, size_t size, size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

std::string describe(CURLcode code, const char* detail) {
    std::string text = curl_easy_strerror(code);
    if (detail[0] != '\0' && text != detail) {
        text += ": ";
        text += detail;
    }
    return text;
}

class CurlClient final : public Client {
  public:
    CurlClient() : handle_(curl_easy_init()) {}
    ~CurlClient() override {
        if (handle_) curl_easy_cleanup(handle_);
    }
    CurlClient(const CurlClient&) = delete;
    CurlClient& operator=(const CurlClient&) = delete;

    Outcome send(const Request& request) override {
        if (!handle_) return NotSent{"the HTTP client could not be created"};
        std::array<char, CURL_ERROR_SIZE> error{};
        std::string body;
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : request.headers) {
            std::string line = name;
            line.append(": ").append(value);
            headers = curl_slist_append(headers, line.c_str());
        }
        // libcurl would add "Expect: 100-continue" to larger bodies and wait for the interim
        // answer; the request goes out exactly with the caller's headers instead.
        headers = curl_slist_append(headers, "Expect:");

        curl_easy_setopt(handle_, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);  // requests run on worker threads
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error.data());
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, collect_body);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body);
        if (!request.body.empty()) {
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
        }

        const CURLcode code = curl_easy_perform(handle_);
        long status = 0;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);

        if (code == CURLE_OK) return Response{static_cast<int>(status), std::move(body), {}};
        // A status line arrived but the body broke off: the answer exists, its text does not.
        if (status != 0)
            return Response{static_cast<int>(status), {}, describe(code, error.data())};
        return NotSent{describe(code, error.data())};
    }

  private:
    CURL* handle_;
};

}  // namespace

ClientFactory system_client_factory() {
    init_curl_once();
    return [] { return std::make_unique<CurlClient>(); };
}

}  // namespace quorel::net
