// HTTPS posts through libcurl's easy interface. The library (with its chain of TLS,
// name and directory libraries, some thirty in all) is loaded on the first post rather
// than linked: a start-up that sends nothing does not map it.
#include "engine/web_post.h"

#include "platform/os/module.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace korvo::engine {
namespace {

// The functions of libcurl the posts call, bound on first use.
struct Curl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;

    bool bind(const platform::os::Module& m)
    {
        return m.bind(global_init, "curl_global_init") && m.bind(easy_init, "curl_easy_init") &&
               m.bind(easy_setopt, "curl_easy_setopt") && m.bind(easy_perform, "curl_easy_perform") &&
               m.bind(easy_getinfo, "curl_easy_getinfo") && m.bind(easy_strerror, "curl_easy_strerror") &&
               m.bind(easy_cleanup, "curl_easy_cleanup") && m.bind(slist_append, "curl_slist_append") &&
               m.bind(slist_free_all, "curl_slist_free_all") && m.bind(multi_init, "curl_multi_init") &&
               m.bind(multi_add_handle, "curl_multi_add_handle") && m.bind(multi_perform, "curl_multi_perform") &&
               m.bind(multi_poll, "curl_multi_poll") && m.bind(multi_info_read, "curl_multi_info_read") &&
               m.bind(multi_remove_handle, "curl_multi_remove_handle") &&
               m.bind(multi_cleanup, "curl_multi_cleanup");
    }
};

// The library, loaded and initialised once by whichever thread posts first; null when
// it is missing or lacks a function (logged by the loader). It stays loaded to the
// process's end, as a transfer being abandoned may still run in it.
const Curl* curl_library()
{
    static const Curl* const loaded = []() -> const Curl* {
        std::unique_ptr<platform::os::Module> module = platform::os::Module::load_system("libcurl.so.4");
        auto api = std::make_unique<Curl>();
        if (!module || !api->bind(*module) || api->global_init(CURL_GLOBAL_ALL) != CURLE_OK)
            return nullptr;
        platform::os::Module::keep_to_process_end(std::move(module));
        return api.release();
    }();
    return loaded;
}

std::size_t discard_reply(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

// Runs the transfer on a multi handle so that an abandoned one ends within a poll step,
// whatever phase (name lookup, handshake, waiting for the reply) it is in.
CURLcode perform(const Curl& api, CURL* curl, const std::atomic<bool>* abort)
{
    if (!abort)
        return api.easy_perform(curl);
    CURLM* multi = api.multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    api.multi_add_handle(multi, curl);
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running && !abort->load()) {
        if (api.multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running)
            api.multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = api.multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            code = message->data.result;
    api.multi_remove_handle(multi, curl);
    api.multi_cleanup(multi);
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
    const Curl* api = curl_library();
    if (!api) {
        result.error = "the network library could not be loaded";
        return result;
    }
    CURL* curl = api->easy_init();
    if (!curl) {
        result.error = "no transfer handle";
        return result;
    }
    char error[CURL_ERROR_SIZE] = {};
    const auto set = [api](CURL* handle, CURLoption option, auto value) { api->easy_setopt(handle, option, value); };
    curl_slist* headers = nullptr;
    if (!content_type.empty())
        headers = api->slist_append(headers, ("Content-Type: " + content_type).c_str());
    // No "Expect: 100-continue" round trip for large bodies.
    headers = api->slist_append(headers, "Expect:");

    set(curl, CURLOPT_ERRORBUFFER, error);
    set(curl, CURLOPT_URL, url.c_str());
    set(curl, CURLOPT_PROTOCOLS_STR, "https");
    set(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(curl, CURLOPT_FOLLOWLOCATION, 0L);
    set(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    set(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.ca_file.empty())
        set(curl, CURLOPT_CAINFO, settings.ca_file.c_str());
    set(curl, CURLOPT_USERAGENT, user_agent.c_str());
    set(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    set(curl, CURLOPT_NOSIGNAL, 1L);
    // An abandoned transfer does not wait for a name lookup that hangs.
    set(curl, CURLOPT_QUICK_EXIT, 1L);
    set(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connect_timeout_ms);
    set(curl, CURLOPT_TIMEOUT_MS, settings.total_timeout_ms);
    set(curl, CURLOPT_HTTPHEADER, headers);
    set(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    set(curl, CURLOPT_WRITEFUNCTION, &discard_reply);
    set(curl, CURLOPT_NOPROGRESS, 1L);

    const CURLcode code = perform(*api, curl, abort);
    if (code == CURLE_OK) {
        result.delivered = true;
        api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    } else {
        result.error = code == CURLE_ABORTED_BY_CALLBACK ? "abandoned" : error[0] ? error : api->easy_strerror(code);
    }
    api->slist_free_all(headers);
    api->easy_cleanup(curl);
    return result;
}

} // namespace korvo::engine
