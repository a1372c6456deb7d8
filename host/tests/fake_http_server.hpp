#pragma once

// A loopback HTTP server for tests: records every request and answers with a programmable reply.

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorel::testing {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string path;
    httplib::Headers headers;  // names compared without regard to case
    std::string body;

    bool has_header(const std::string& name) const { return headers.count(name) > 0; }
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string{} : it->second;
    }
};

struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    bool break_off_body = false;  // announce the body's length, send part of it, then hang up
};

class FakeHttpServer {
  public:
    FakeHttpServer() {
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            handle(request, response);
        };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        server_.Patch(".*", handler);
        server_.Put(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only reaches a server whose accept loop has started.
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~FakeHttpServer() {
        server_.stop();
        thread_.join();
    }
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void reply(const Reply& reply) {
        std::lock_guard lock(mutex_);
        responder_ = [reply](const RecordedRequest&) { return reply; };
    }
    // Computes each reply from the request; runs on the server's worker threads.
    void reply_with(std::function<Reply(const RecordedRequest&)> responder) {
        std::lock_guard lock(mutex_);
        responder_ = std::move(responder);
    }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Blocks until at least `count` requests have arrived or `limit` has passed.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
    }

  private:
    void handle(const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded{request.method, request.target, request.path, request.headers,
                                 request.body};
        std::function<Reply(const RecordedRequest&)> responder;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(recorded);
            responder = responder_;
        }
        arrived_.notify_all();
        const Reply reply = responder ? responder(recorded) : Reply{};
        response.status = reply.status;
        if (reply.break_off_body) {
            const std::string part = reply.body;
            response.set_content_provider(
                part.size() + 100, reply.content_type,
                [part](std::size_t, std::size_t, httplib::DataSink& sink) {
                    sink.write(part.data(), part.size());
                    return false;  // abort: the connection closes short of the announced length
                });
        } else if (!reply.body.empty()) {
            response.set_content(reply.body, reply.content_type.c_str());
        }
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<RecordedRequest> requests_;
    std::function<Reply(const RecordedRequest&)> responder_;
};

// An address where nothing listens: a port that was just bound and released again.
inline std::string closed_port_url() {
    std::string url;
    {
        FakeHttpServer probe;
        url = probe.base_url();
    }
    return url;
}

}  // namespace quorel::testing
