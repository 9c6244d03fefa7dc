#pragma once
// Posts to the publisher's web services over HTTPS (libcurl). The peer's certificate
// and name are always verified; a transfer is bounded by a connect and a total
// time-out and can be abandoned from another thread. Nothing of what is sent or
// received goes into the log: reports and records carry the player's data.
#include <atomic>
#include <string>

namespace korvo::engine {

struct UploadSettings {
    // "host" or "host:port". Empty turns the upload off.
    std::string host;
    // A file of certificates to trust in place of the system's store; empty: the store.
    std::string ca_file;
    long connect_timeout_ms = 10000;
    long total_timeout_ms = 60000;

    bool enabled() const { return !host.empty(); }
};

struct WebPostResult {
    bool delivered = false; // the exchange completed, whatever the server answered
    long status = 0;        // the HTTP status, 0 when there was none
    std::string error;      // why it was not delivered
};

// "https://" + host + path; empty for an empty host or a host that is not a plain
// name or address with an optional port (no scheme, user, path or spaces).
std::string web_url(const std::string& host, const std::string& path);

// POSTs the body. content_type empty sends an ordinary form post. abort, when given,
// is polled during the transfer: once true the transfer ends undelivered.
WebPostResult web_post(const UploadSettings& settings, const std::string& path, const std::string& body,
                       const std::string& content_type, const std::string& user_agent,
                       const std::atomic<bool>* abort = nullptr);

} // namespace korvo::engine
