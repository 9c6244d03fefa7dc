// HTTPS posts through libcurl's easy interface.
#include "engine/web_post.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace korvo::engine {
namespace {

std::size_t discard_reply(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

// Runs the transfer on a multi handle so that an abandoned one ends within a poll step,
// whatever phase (name lookup, handshake, waiting for the reply) it is in.
CURLcode perform(CURL* curl, const std::atomic<bool>* abort)
{
    if (!abort)
        return curl_easy_perform(curl);
    CURLM* multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, curl);
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running && !abort->load()) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running)
            curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            code = message->data.result;
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return code;
}

bool plain_host(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    const std::size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty() || name.front() == '-' || name.front() == '.')
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return false;
    if (colon == std::string::npos)
        return true;
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5)
        return false;
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    const int number = std::stoi(port);
    return number > 0 && number < 65536;
}

} // namespace

void init_web_transfers()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

std::string web_url(const std::string& host, const std::string& path)
{
    if (!plain_host(host))
        return {};
    return "https://" + host + (path.empty() || path.front() != '/' ? "/" : "") + path;
}

WebPostResult web_post(const UploadSettings& settings, const std::string& path, const std::string& body,
                       const std::string& content_type, const std::string& user_agent, const std::atomic<bool>* abort)
{
    WebPostResult result;
    const std::string url = web_url(settings.host, path);
    if (url.empty()) {
        result.error = settings.host.empty() ? "no host" : "the host is not a plain name or address";
        return result;
    }
    init_web_transfers();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "no transfer handle";
        return result;
    }
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    if (!content_type.empty())
        headers = curl_slist_append(headers, ("Content-Type: " + content_type).c_str());
    // No "Expect: 100-continue" round trip for large bodies.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.ca_file.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings.ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An abandoned transfer does not wait for a name lookup that hangs.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connect_timeout_ms);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings.total_timeout_ms);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard_reply);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);

    const CURLcode code = perform(curl, abort);
    if (code == CURLE_OK) {
        result.delivered = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    } else {
        result.error = code == CURLE_ABORTED_BY_CALLBACK ? "abandoned" : error[0] ? error : curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace korvo::engine
