#pragma once
// An HTTPS server on the loopback address for upload tests: a self-signed certificate
// for 127.0.0.1 is made when the server starts and written as a CA file, so that a
// client that is pointed at that file verifies the peer, and one that is not refuses it.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvo::test {

class HttpsTestServer {
public:
    enum class Mode {
        answer, // every request gets "200 OK"
        silent, // connections are accepted and never answered
    };

    struct Request {
        std::string head; // request line and headers
        std::string body;
        std::string header(const std::string& name) const; // the value, empty when missing
    };

    HttpsTestServer(const std::filesystem::path& folder, Mode mode = Mode::answer);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string ca_file() const { return m_ca_file; }

    // Waits at most timeout_ms for count requests; answers the ones received.
    std::vector<Request> wait_for_requests(std::size_t count, int timeout_ms = 10000);
    std::vector<Request> requests();
    int connections();
    int refused_handshakes();

private:
    void serve();
    void handle(int fd);

    Mode m_mode;
    int m_listen = -1;
    int m_port = 0;
    std::string m_ca_file;
    void* m_context = nullptr; // SSL_CTX
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Request> m_requests;
    std::vector<int> m_held; // silent mode: sockets kept open until the server stops
    int m_connections = 0;
    int m_refused = 0;
    bool m_stop = false;
};

} // namespace korvo::test
