/*
 * Runs a one-thread HTTPS server on the loopback address and records what clients send it. The
 * constructor makes the certificate and the TLS context, binds the socket and starts the thread
 * last; that thread accepts connections one at a time and reads, answers and stores one request
 * from each. The test's thread reads the results through methods that take the same lock as the
 * server thread, and a condition variable wakes a waiting test. The destructor raises a stop flag
 * and joins before it frees anything the thread uses.
 */
#include "https_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace korvo::test {
namespace {

// Has OpenSSL build the extension from its text form; the certificate gets its own copy, so the
// one made here is freed.
void add_extension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate, as it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("cannot make a certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A self-signed certificate for 127.0.0.1 that is its own authority.
SSL_CTX* make_context(const std::string& ca_file)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert)
        throw std::runtime_error("cannot make a key");
    // X.509 versions count from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago, so that a small clock difference does not make it not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    add_extension(cert, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    add_extension(cert, NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above.
    X509_sign(cert, key, EVP_sha256());

    FILE* out = std::fopen(ca_file.c_str(), "w");
    if (!out || !PEM_write_X509(out, cert))
        throw std::runtime_error("cannot write the certificate");
    std::fclose(out);

    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context, cert);
    SSL_CTX_use_PrivateKey(context, key);
    // The context keeps its own references to the certificate and the key, so these can go.
    X509_free(cert);
    EVP_PKEY_free(key);
    return context;
}

} // namespace

std::string HttpsTestServer::Request::header(const std::string& name) const
{
    // The leading line break ties the match to the start of a header line and passes over the
    // request line. The name is matched with its exact case.
    const std::string key = "\r\n" + name + ": ";
    const std::size_t at = head.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size();
    // The last header has no line break after it, since the head is cut before the blank line; the
    // huge count that results makes substr take the rest.
    return head.substr(start, head.find("\r\n", start) - start);
}

HttpsTestServer::HttpsTestServer(const std::filesystem::path& folder, Mode mode)
    : m_mode(mode), m_ca_file((folder / "test-ca.pem").string())
{
    m_context = make_context(m_ca_file);
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at zero, so the system picks a free one and getsockname tells which.
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listen, 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on the loopback address");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

HttpsTestServer::~HttpsTestServer()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    // After the join no other thread touches the sockets, so they are closed without the lock.
    m_thread.join();
    for (int fd : m_held)
        close(fd);
    close(m_listen);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

void HttpsTestServer::serve()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stop)
                return;
        }
        pollfd waiting{m_listen, POLLIN, 0};
        // The short timeout brings the loop back to the stop flag even when no client comes.
        if (poll(&waiting, 1, 20) <= 0)
            continue;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_connections;
            m_changed.notify_all();
            if (m_mode == Mode::silent) {
                m_held.push_back(fd);
                // Skips the close below: the client stays connected but never gets a handshake.
                continue;
            }
        }
        handle(fd);
        close(fd);
    }
}

void HttpsTestServer::handle(int fd)
{
    // No single read waits longer than five seconds, so a stalled client cannot hold up the
    // thread, and with it the destructor, for good.
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        // OpenSSL's error queue belongs to the thread, so a leftover error could be taken for one
        // of the next connection.
        ERR_clear_error();
        SSL_free(ssl);
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_refused;
        m_changed.notify_all();
        return;
    }
    std::string data;
    char block[4096];
    Request request;
    std::size_t head_end = std::string::npos;
    std::size_t wanted = 0;
    for (;;) {
        const int n = SSL_read(ssl, block, sizeof block);
        if (n <= 0)
            break;
        data.append(block, static_cast<std::size_t>(n));
        if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
            request.head = data.substr(0, head_end);
            // The added zero turns a missing header into "0", while "12" becomes "012" and still
            // reads as 12.
            wanted = std::stoul("0" + request.header("Content-Length"));
        }
        // With the head ending at 100 and a body of 12 bytes, reading stops once 116 bytes are
        // there; the 4 are the blank line's.
        if (head_end != std::string::npos && data.size() >= head_end + 4 + wanted)
            break;
    }
    if (head_end != std::string::npos) {
        request.body = data.substr(head_end + 4, wanted);
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    // The request is stored after the reply has gone out, so a client may have its answer before
    // the test can see the request; wait_for_requests bridges that gap.
    std::lock_guard<std::mutex> guard(m_lock);
    if (head_end != std::string::npos)
        m_requests.push_back(std::move(request));
    m_changed.notify_all();
}

std::vector<HttpsTestServer::Request> HttpsTestServer::wait_for_requests(std::size_t count, int timeout_ms)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // Connections and refusals notify too, so the count is checked at each wake-up. On a timeout
    // the list is simply shorter than asked.
    m_changed.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] { return m_requests.size() >= count; });
    return m_requests;
}

std::vector<HttpsTestServer::Request> HttpsTestServer::requests()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

int HttpsTestServer::connections()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Counted at accept, before the handshake, so refused and silent connections are included.
    return m_connections;
}

int HttpsTestServer::refused_handshakes()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_refused;
}

} // namespace korvo::test
