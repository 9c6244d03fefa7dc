// Path texts: normalising, case-insensitive resolution, the path buffer functions and
// text conversion.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "k/io/file.h"
#include "k/io/plain_name.h"
#include "io_log.h"
#include "platform/os/file_system.h"
#include "platform/os/paths.h"

namespace korvo {

namespace {

namespace fs = platform::fs;

// The entry of the folder whose name equals name without regard to ASCII case; an exact
// match wins over a case-folded one. Empty when there is none.
std::string find_folded(const std::vector<std::string>& entries, const std::string& name)
{
    std::string found;
    for (const std::string& entry : entries) {
        if (entry == name)
            return entry;
        if (found.empty() && fs::equal_ignoring_case(entry, name))
            found = entry;
    }
    return found;
}

// The folder's entries; false when it could not be read.
bool read_folder(const std::string& folder, std::vector<std::string>& entries)
{
    fs::DirectoryReader dir(folder.empty() ? "." : folder);
    for (std::string entry; dir.next(entry);)
        entries.push_back(std::move(entry));
    return dir.is_open();
}

// Folder listings for the case-folded lookups. Data is looked up by names that mostly
// are not on disk (every extension an image may have, in a pak's folders), and each
// miss would read the folder it starts in again; a listing is kept while the folder
// is the same folder with the same modification time. The time only tells a change
// apart when it comes after the file system's clock has moved on from the time of the
// listing, so only folders last changed a while before they were read are kept: two
// seconds on a file system that keeps whole seconds (FAT keeps even ones), a few of
// the kernel's clock ticks on one that keeps finer times, whose times are mostly not
// whole seconds (a whole second there only makes the wait the longer one).
class FolderListings {
public:
    // find_folded over the folder's entries (status is the folder's); read is false when
    // the folder could not be listed.
    std::string find(const std::string& folder, const fs::Status& status, const std::string& name, bool& read)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_listings.find(folder);
            if (it != m_listings.end() && it->second.device == status.device &&
                it->second.file_id == status.file_id && it->second.write_time_ns == status.write_time_ns) {
                read = true;
                return find_folded(it->second.entries, name);
            }
        }
        const std::int64_t read_at = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count();
        std::vector<std::string> entries;
        read = read_folder(folder, entries);
        std::string found = find_folded(entries, name);
        if (read && status.write_time_ns < read_at - settled_ns(status.write_time_ns)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_listings.size() >= max_folders)
                m_listings.clear();
            m_listings[folder] = Listing{status.device, status.file_id, status.write_time_ns, std::move(entries)};
        }
        return found;
    }

private:
    static constexpr std::int64_t whole_seconds_settled_ns = 2'000'000'000;
    static constexpr std::int64_t fine_settled_ns = 100'000'000;
    static std::int64_t settled_ns(std::int64_t write_time_ns)
    {
        return write_time_ns % 1'000'000'000 != 0 ? fine_settled_ns : whole_seconds_settled_ns;
    }
    static constexpr std::size_t max_folders = 256;
    struct Listing {
        std::uint64_t device = 0, file_id = 0;
        std::int64_t write_time_ns = 0;
        std::vector<std::string> entries;
    };
    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_listings;
};

FolderListings& folder_listings()
{
    static FolderListings listings;
    return listings;
}

} // namespace

std::string normalize_path(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\')
            c = '/';
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(c);
    }
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

std::string resolve_path(std::string_view path)
{
    fs::Status status;
    bool exists = false;
    return resolve_path(path, status, exists);
}

std::string resolve_path(std::string_view path, fs::Status& status, bool& exists)
{
    exists = false;
    std::string norm = normalize_path(path);
    if (norm.empty())
        return norm;
    if (fs::status_of(norm, status)) {
        exists = true;
        return norm;
    }
    std::string result;
    std::size_t pos = 0;
    if (norm[0] == '/') {
        result = "/";
        pos = 1;
    }
    // The status of the folder the next component is looked for in, when the step before
    // took it already (a component that exists as written); a folded one is asked again.
    fs::Status folder_status;
    bool folder_known = false;
    // Once a component matches nothing, nothing below it exists: the rest is kept as written.
    bool missing = false;
    bool last_exists = false;
    while (pos <= norm.size()) {
        std::size_t slash = norm.find('/', pos);
        if (slash == std::string::npos)
            slash = norm.size();
        std::string part = norm.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty())
            continue;
        const std::string& folder = result;
        std::string name = part;
        last_exists = false;
        if (!missing && part != "." && part != "..") {
            fs::Status st;
            // A component that exists as written stays as written, and its folder is not
            // listed: only a miss is folded. Listing every folder above a missing file
            // read all of "/tmp" or a home folder for each file looked for in vain.
            if (fs::status_of(folder.empty() || folder.back() == '/' ? folder + part : folder + "/" + part, st)) {
                folder_status = st;
                folder_known = true;
                last_exists = true;
            } else if ((folder_known || fs::status_of(folder.empty() ? "." : folder, folder_status)) &&
                       folder_status.is_directory) {
                bool listed = false;
                std::string folded = folder_listings().find(folder, folder_status, part, listed);
                folder_known = false;
                if (folded.empty())
                    missing = true;
                else
                    name = std::move(folded);
            } else {
                missing = true;
            }
        } else {
            folder_known = false;
        }
        result = result.empty() || result.back() == '/' ? result + name : result + "/" + name;
    }
    if (missing)
        return result;
    if (last_exists) {
        status = folder_status;
        exists = true;
    } else {
        exists = fs::status_of(result, status);
    }
    return result;
}

bool PathBuffer::assign(std::string_view text)
{
    if (text.size() >= capacity) {
        end = 0;
        data[0] = 0;
        return false;
    }
    std::memcpy(data, text.data(), text.size());
    end = text.size();
    data[end] = 0;
    return true;
}

std::string current_directory()
{
    return fs::current_directory();
}

std::string temp_directory()
{
    std::string out = platform::temp_folder();
    if (out.empty() || out.back() != '/')
        out.push_back('/');
    return out;
}

std::string module_path()
{
    return platform::executable_path();
}

bool current_directory(PathBuffer& out)
{
    std::string s = current_directory();
    return !s.empty() && out.assign(s);
}

bool temp_directory(PathBuffer& out)
{
    return out.assign(temp_directory());
}

bool module_path(PathBuffer& out)
{
    std::string s = module_path();
    return !s.empty() && out.assign(s);
}

bool short_path(std::wstring_view path, PathBuffer& out)
{
    std::string s = narrow(path);
    return (path.empty() || !s.empty()) && out.assign(s);
}

std::string make_path(std::string_view folder, std::string_view name, std::string_view extension)
{
    std::string out(folder);
    if (!out.empty() && out.back() != '/' && out.back() != '\\')
        out.push_back('/');
    out.append(name);
    out.append(extension);
    return out;
}

bool make_path(PathBuffer& out, std::string_view folder, std::string_view name, std::string_view extension)
{
    return out.assign(make_path(folder, name, extension));
}

SplitPath split_path(std::string_view path)
{
    SplitPath r;
    std::size_t sep = path.find_last_of("\\/");
    std::string_view file = path;
    if (sep != std::string_view::npos) {
        r.folder = path.substr(0, sep);
        file = path.substr(sep + 1);
    }
    std::size_t dot = file.find_last_of('.');
    if (dot != std::string_view::npos) {
        r.name = file.substr(0, dot);
        r.extension = file.substr(dot);
    } else {
        r.name = file;
    }
    return r;
}

void to_lower(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

std::string to_lower_copy(std::string_view text)
{
    std::string out(text);
    to_lower(out);
    return out;
}

// ---- UTF-8 <-> wide -------------------------------------------------------------------

namespace {

int encode_utf8(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c >= 0xD800 && c <= 0xDFFF)
        return -1;
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c < 0x110000) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }
    return -1;
}

// Decodes one character; answers the bytes used or -1.
int decode_utf8(const unsigned char* p, std::size_t n, char32_t& c)
{
    if (n == 0)
        return -1;
    unsigned char b = p[0];
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : -1;
    if (len < 0 || static_cast<std::size_t>(len) > n)
        return -1;
    static const unsigned char masks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    c = b & masks[len];
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        c = (c << 6) | (p[i] & 0x3F);
    }
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    return len;
}

} // namespace

int to_narrow(const wchar_t* text, int length, char* target, int target_size, int code_page)
{
    if (code_page != code_page_ansi && code_page != code_page_utf8)
        return -1;
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    int written = 0;
    for (int i = 0; i < length; ++i) {
        char bytes[4];
        int n = encode_utf8(static_cast<char32_t>(text[i]), bytes);
        if (n < 0)
            return -1;
        if (target) {
            if (written + n > target_size)
                return -1;
            std::memcpy(target + written, bytes, static_cast<std::size_t>(n));
        }
        written += n;
    }
    return written;
}

int to_narrow(const wchar_t* text, char* target, int target_size, int code_page)
{
    return to_narrow(text, -1, target, target_size, code_page);
}

int to_wide(const char* text, int length, wchar_t* target, int target_size)
{
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t left = static_cast<std::size_t>(length);
    int written = 0;
    while (left > 0) {
        char32_t c = 0;
        int n = decode_utf8(p, left, c);
        if (n < 0)
            return -1;
        if (target) {
            if (written >= target_size)
                return -1;
            target[written] = static_cast<wchar_t>(c);
        }
        ++written;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return written;
}

std::string narrow(std::wstring_view text)
{
    int n = to_narrow(text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    to_narrow(text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring to_wide(std::string_view text)
{
    int n = to_wide(text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    to_wide(text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

bool path_stays_in_root(std::string_view path)
{
    if (path.empty())
        return false;
    if (path[0] == '/' || path[0] == '\\' || path[0] == '~')
        return false;
    if (path.size() >= 2 && path[1] == ':') // a drive letter
        return false;
    int depth = 0;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

bool is_plain_name(std::string_view name)
{
    return !name.empty() && name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

} // namespace korvo
