#include "data_access/pak_interface.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "k/io/file.h"
#include "k/log.h"
#include "data_access/pak_format.h"
#include "platform/os/file_system.h"
#include "platform/os/mapped_file.h"

namespace paklib {

namespace fs = std::filesystem;

namespace {

korvo::LogChannel log_pak("fw.pak", korvo::log_kind_warning);

std::atomic<PakInterfaceBase*>& registered()
{
    static constinit std::atomic<PakInterfaceBase*> pak{nullptr};
    return pak;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Whether the mode only reads ("r", "rb", "rt" in any case).
bool is_read_mode(const char* mode)
{
    if (!mode)
        return false;
    std::string m(mode);
    for (char& c : m)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return m == "r" || m == "rb" || m == "rt";
}

// '*' any run, '?' one character; both texts already normalised.
bool wildcard_match(std::string_view text, std::string_view pattern)
{
    std::size_t t = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::FILE* open_disk(const std::string& name, const char* mode)
{
    const char* how = mode ? mode : "rb";
    const bool reading = is_read_mode(how);
    // A file written may be one a kept folder listing does not hold yet.
    if (!reading)
        forget_disk_listings();
    platform::fs::Status status;
    // A file there as written is what resolving would find: it opens without a status
    // lookup of its whole path first (the open walks the path anyway), and its handle
    // tells whether it is a folder.
    if (reading) {
        const std::string as_written = korvo::normalize_path(name);
        if (!as_written.empty())
            if (std::FILE* file = std::fopen(as_written.c_str(), how)) {
                if (platform::fs::status_of(fileno(file), status) && status.is_directory) {
                    std::fclose(file);
                    errno = EISDIR;
                    return nullptr;
                }
                return file;
            }
    }
    // Data paths arrive with backslashes and in any case: resolve them as the file
    // layer does. A file being created keeps the name it was given.
    bool exists = false;
    const std::string path = korvo::resolve_path(name, status, exists);
    // A folder opens for reading on Linux and tells a length of nearly 2^63: it is no
    // file, and a reader that sized its buffer by it would ask for all the memory there is.
    if (exists && status.is_directory) {
        errno = EISDIR;
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), how);
    // What was not there when the path was resolved may be a folder made since.
    if (file && !exists && platform::fs::status_of(fileno(file), status) && status.is_directory) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

bool disk_exists(const std::string& name)
{
    if (name.empty())
        return false;
    platform::fs::Status status;
    bool exists = false;
    korvo::resolve_path(name, status, exists);
    return exists;
}

// Whether the name is on disk, as disk_exists answers; from the kept folder listings
// while a listing scope lives.
bool on_disk(const std::string& name);

// The folder part of a pattern with '/' separators, for the disk search.
std::string disk_pattern(const std::string& pattern)
{
    std::string p = pattern;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

} // namespace

// ---- Names -----------------------------------------------------------------------------

std::string normalize_name(std::string_view name)
{
    std::string in(name);
    if (!in.empty() && in[0] == '/') {
        std::string cwd = korvo::current_directory();
        if (!cwd.empty() && cwd.back() != '/')
            cwd += '/';
        if (in.size() > cwd.size() && korvo::to_lower_copy(in.substr(0, cwd.size())) == korvo::to_lower_copy(cwd))
            in.erase(0, cwd.size());
    }
    std::vector<std::string> parts;
    bool leading = !in.empty() && is_separator(in[0]);
    std::size_t i = 0;
    while (i < in.size()) {
        while (i < in.size() && is_separator(in[i]))
            ++i;
        std::size_t j = i;
        while (j < in.size() && !is_separator(in[j]))
            ++j;
        if (j > i) {
            std::string part = in.substr(i, j - i);
            if (part == "..") {
                if (!parts.empty() && parts.back() != "..")
                    parts.pop_back();
                else
                    parts.push_back(part);
            } else if (part != ".") {
                parts.push_back(std::move(part));
            }
        }
        i = j;
    }
    std::string out = leading ? "\\" : "";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k)
            out += '\\';
        out += parts[k];
    }
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string strip_extension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::string(name);
    const std::size_t sep = name.find_last_of("/\\");
    if (sep != std::string_view::npos && sep > dot)
        return std::string(name);
    return std::string(name.substr(0, dot));
}

// ---- Archives --------------------------------------------------------------------------

class PakArchive {
public:
    std::string path;
    // The file's absolute name, to tell whether it is mounted already.
    std::string absolute;
    platform::MappedFile map;
};

namespace {

std::string absolute_name(const std::string& path)
{
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(korvo::resolve_path(path), ec), ec);
    return ec ? std::string() : resolved.string();
}

} // namespace

struct PakFindData {
    bool on_disk = false;
    korvo::DirectoryIterator disk;
    std::string last_pak_name; // key of the last pak record reported
    std::string pattern;       // normalised
    std::string raw_pattern;   // as the caller gave it, for the disk
    std::set<std::string> reported_folders;
    std::set<std::string> reported_names; // upper case, relative to the searched folder
};

PakInterface::PakInterface() : PakInterface(true) {}

PakInterface::PakInterface(bool register_self)
{
    PakInterfaceBase* none = nullptr;
    if (register_self)
        registered().compare_exchange_strong(none, this);
}

PakInterface::~PakInterface()
{
    PakInterfaceBase* me = this;
    registered().compare_exchange_strong(me, nullptr);
    UnmountAll();
}

bool PakInterface::MountPakFile(const std::string& path)
{
    auto archive = std::make_unique<PakArchive>();
    archive->path = path;
    archive->absolute = absolute_name(path);
    if (!archive->map.open(korvo::resolve_path(path))) {
        log_pak.entry() << "cannot open the pak archive \"" << path << "\"" << std::endl;
        return false;
    }
    std::vector<format::Entry> entries;
    std::string error;
    const bool valid = format::read_directory(archive->map.data(), archive->map.size(), entries, error);

    std::unique_lock lock(m_mutex);
    PakRecord self;
    self.archive = archive.get();
    self.stored_name = std::string(korvo::split_path(path).name) + std::string(korvo::split_path(path).extension);
    self.start = 0;
    self.size = static_cast<std::uint32_t>(std::min<std::size_t>(archive->map.size(), UINT32_MAX));
    std::string self_key = self.stored_name;
    for (char& c : self_key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    m_records[self_key] = self;
    if (valid) {
        for (auto& e : entries) {
            PakRecord r;
            r.archive = archive.get();
            r.stored_name = e.name;
            r.file_time = e.file_time;
            r.start = e.start;
            r.size = e.size;
            m_records[normalize_name(e.name)] = std::move(r);
        }
    } else {
        log_pak.entry() << "the pak archive \"" << path << "\" is damaged: " << error << std::endl;
    }
    m_archives.push_back(std::move(archive));
    return valid;
}

bool PakInterface::is_mounted(const std::string& path) const
{
    const std::string absolute = absolute_name(path);
    std::shared_lock lock(m_mutex);
    return !absolute.empty() && std::any_of(m_archives.begin(), m_archives.end(), [&](const auto& archive) {
        return archive->absolute == absolute;
    });
}

void PakInterface::UnmountAll()
{
    std::unique_lock lock(m_mutex);
    m_records.clear();
    m_archives.clear();
}

std::size_t PakInterface::record_count() const
{
    std::shared_lock lock(m_mutex);
    return m_records.size();
}

const PakRecord* PakInterface::find_record(const std::string& normal) const
{
    std::shared_lock lock(m_mutex);
    auto it = m_records.find(normal);
    return it == m_records.end() ? nullptr : &it->second;
}

const unsigned char* PakInterface::record_data(const std::string& name, std::uint32_t& size) const
{
    const PakRecord* r = find_record(normalize_name(name));
    size = r ? r->size : 0;
    return r ? r->archive->map.data() + r->start : nullptr;
}

// ---- Files -----------------------------------------------------------------------------

PFILE* PakInterface::OpenFile(const std::string& name, const char* mode)
{
    if (is_read_mode(mode)) {
        if (const PakRecord* r = find_record(normalize_name(name))) {
            auto* f = new PFILE;
            f->record = r;
            return f;
        }
    }
    std::FILE* disk = open_disk(name, mode);
    if (!disk)
        return nullptr;
    auto* f = new PFILE;
    f->disk = disk;
    return f;
}

int PakInterface::FClose(PFILE* file)
{
    if (!file)
        return EOF;
    int result = 0;
    if (file->disk)
        result = std::fclose(file->disk);
    // Every reader copies a record's bytes out of the archive before it closes it
    // (the images, sounds and texts it decodes are its own), so the archive's memory
    // behind them is let go now rather than kept for the rest of the run: otherwise
    // the whole archive ends up resident, levels the player is not in included.
    if (file->record && file->record->archive)
        file->record->archive->map.release(file->record->start, file->record->size);
    delete file;
    return result;
}

int PakInterface::FSeek(PFILE* file, long offset, int origin)
{
    if (!file)
        return -1;
    if (file->disk)
        return std::fseek(file->disk, offset, origin);
    if (!file->record)
        return -1;
    std::int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? file->position : file->record->size;
    const std::int64_t target = base + offset;
    if (target < 0 || target > file->record->size)
        return -1;
    file->position = static_cast<std::uint32_t>(target);
    return 0;
}

long PakInterface::FTell(PFILE* file)
{
    if (!file)
        return -1;
    if (file->disk)
        return std::ftell(file->disk);
    return file->record ? static_cast<long>(file->position) : -1;
}

std::size_t PakInterface::FRead(void* buffer, std::size_t element, std::size_t count, PFILE* file)
{
    if (!file || element == 0 || count == 0)
        return 0;
    if (file->disk)
        return std::fread(buffer, element, count, file->disk);
    if (!file->record)
        return 0;
    const std::size_t left = file->record->size - file->position;
    const std::size_t whole = std::min(count, left / element);
    const std::size_t bytes = whole * element;
    std::memcpy(buffer, file->record->archive->map.data() + file->record->start + file->position, bytes);
    file->position += static_cast<std::uint32_t>(bytes);
    return whole;
}

int PakInterface::FGetC(PFILE* file)
{
    if (!file)
        return EOF;
    if (file->disk)
        return std::fgetc(file->disk);
    if (!file->record || file->position >= file->record->size)
        return EOF;
    return file->record->archive->map.data()[file->record->start + file->position++];
}

int PakInterface::UnGetC(int c, PFILE* file)
{
    if (!file || c == EOF)
        return EOF;
    if (file->disk)
        return std::ungetc(c, file->disk);
    if (!file->record || file->position == 0)
        return EOF;
    --file->position;
    return c;
}

char* PakInterface::FGetS(char* buffer, int size, PFILE* file)
{
    if (!file || !buffer || size <= 0)
        return nullptr;
    if (file->disk)
        return std::fgets(buffer, size, file->disk);
    int n = 0;
    while (n < size - 1) {
        const int c = FGetC(file);
        if (c == EOF)
            break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (n == 0)
        return nullptr;
    buffer[n] = '\0';
    return buffer;
}

int PakInterface::FEof(PFILE* file)
{
    if (!file)
        return 1;
    if (file->disk)
        return std::feof(file->disk);
    return !file->record || file->position >= file->record->size;
}

bool PakInterface::FileExists(const std::string& name)
{
    return IsInPak(name) || on_disk(name);
}

bool PakInterface::IsInPak(const std::string& name)
{
    // With nothing mounted no name needs its normal form (data played from loose files).
    if (record_count() == 0)
        return false;
    return find_record(normalize_name(name)) != nullptr;
}

bool PakInterface::AnyExtensionInPak(const std::string& name)
{
    const std::string bare = normalize_name(strip_extension(name));
    if (bare.empty())
        return false;
    std::shared_lock lock(m_mutex);
    // Keys that begin with the bare name sort together; some of them may be other
    // names (NAME-2.PNG sorts before NAME.PNG), so every one of them is looked at.
    for (auto it = m_records.lower_bound(bare); it != m_records.end(); ++it) {
        if (it->first.compare(0, bare.size(), bare) != 0)
            break;
        if (strip_extension(it->first) == bare)
            return true;
    }
    return false;
}

// ---- Searches --------------------------------------------------------------------------

bool PakInterface::find_next_in_pak(PakFindData& search, FindData& data)
{
    const std::string& pattern = search.pattern;
    const std::size_t star = pattern.find('*');
    if (star == std::string::npos)
        return false;
    const std::string tail = pattern.substr(star + 1);
    const std::size_t folder_end = pattern.rfind('\\', star);
    const std::string folder_prefix = pattern.substr(folder_end == std::string::npos ? 0 : folder_end + 1,
                                                     star - (folder_end == std::string::npos ? 0 : folder_end + 1));

    std::shared_lock lock(m_mutex);
    auto it = m_records.begin();
    if (!search.last_pak_name.empty()) {
        it = m_records.find(search.last_pak_name);
        if (it == m_records.end())
            return false;
        ++it;
    }
    for (; it != m_records.end(); ++it) {
        const std::string& key = it->first;
        if (key.size() < star || key.compare(0, star, pattern, 0, star) != 0)
            continue;
        std::string rest = key.substr(star);
        bool folder = false;
        const std::size_t sep = rest.find('\\');
        if (sep != std::string::npos) {
            std::string name = rest.substr(0, sep);
            if (!search.reported_folders.insert(name).second)
                continue;
            rest = std::move(name);
            folder = true;
        }
        // A tail is matched against the whole remaining name, so "*.A3D" does not
        // report X.A3D.BAK.
        if (!tail.empty() && tail != ".*" && !wildcard_match(rest, "*" + tail))
            continue;
        data = FindData{};
        data.directory = folder;
        data.file_time = it->second.file_time;
        data.size = it->second.size;
        data.name = folder_prefix + rest;
        search.last_pak_name = key;
        search.reported_names.insert(data.name);
        return true;
    }
    return false;
}

bool PakInterface::find_on_disk(PakFindData& search, FindData& data)
{
    if (!search.on_disk) {
        search.on_disk = true;
        search.disk = korvo::DirectoryIterator(disk_pattern(search.raw_pattern));
    } else if (!search.disk.at_end()) {
        ++search.disk;
    }
    for (; !search.disk.at_end(); ++search.disk) {
        const korvo::FileInfo& e = search.disk.entry();
        if (e.name == "." || e.name == "..")
            continue;
        std::string upper = e.name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (search.reported_names.count(upper))
            continue;
        data = FindData{};
        data.directory = e.is_directory();
        data.file_time = korvo::file_write_time(e.path());
        std::error_code ec;
        data.size = data.directory ? 0 : static_cast<std::uint32_t>(fs::file_size(e.path(), ec));
        data.name = e.name;
        return true;
    }
    return false;
}

FindHandle PakInterface::FindFirstFile(const std::string& pattern, FindData& data)
{
    auto search = std::make_unique<PakFindData>();
    search->pattern = normalize_name(pattern);
    search->raw_pattern = pattern;
    if (find_next_in_pak(*search, data) || find_on_disk(*search, data))
        return search.release();
    return nullptr;
}

bool PakInterface::FindNextFile(FindHandle handle, FindData& data)
{
    if (!handle)
        return false;
    if (!handle->on_disk && find_next_in_pak(*handle, data))
        return true;
    return find_on_disk(*handle, data);
}

bool PakInterface::FindClose(FindHandle handle)
{
    delete handle;
    return true;
}

// ---- Registration and the free functions ----------------------------------------------

PakInterfaceBase* registered_interface()
{
    return registered().load();
}

PakInterfaceBase* set_registered_interface(PakInterfaceBase* pak)
{
    return registered().exchange(pak);
}

PakInterface& default_interface()
{
    static PakInterface pak;
    return pak;
}

namespace {
// The process-wide interface exists before the application starts.
PakInterface& disk_only()
{
    static PakInterface none_mounted(false);
    return none_mounted;
}

[[maybe_unused]] const bool default_made = (default_interface(), true);
} // namespace

PFILE* p_fopen(const std::string& name, const char* mode)
{
    if (PakInterfaceBase* pak = registered_interface())
        return pak->OpenFile(name, mode);
    std::FILE* disk = open_disk(name, mode);
    if (!disk)
        return nullptr;
    auto* f = new PFILE;
    f->disk = disk;
    return f;
}

int p_fclose(PFILE* file)
{
    if (PakInterfaceBase* pak = registered_interface())
        return pak->FClose(file);
    if (!file)
        return EOF;
    const int r = file->disk ? std::fclose(file->disk) : EOF;
    delete file;
    return r;
}

int p_fseek(PFILE* file, long offset, int origin)
{
    if (PakInterfaceBase* pak = registered_interface())
        return pak->FSeek(file, offset, origin);
    return file && file->disk ? std::fseek(file->disk, offset, origin) : -1;
}

long p_ftell(PFILE* file)
{
    if (PakInterfaceBase* pak = registered_interface())
        return pak->FTell(file);
    return file && file->disk ? std::ftell(file->disk) : -1;
}

std::size_t p_fread(void* buffer, std::size_t element, std::size_t count, PFILE* file)
{
    if (PakInterfaceBase* pak = registered_interface())
        return pak->FRead(buffer, element, count, file);
    return file && file->disk ? std::fread(buffer, element, count, file->disk) : 0;
}

char* p_fgets(char* buffer, int size, PFILE* file)
{
    if (PakInterfaceBase* pak = registered_interface())
        return pak->FGetS(buffer, size, file);
    return file && file->disk ? std::fgets(buffer, size, file->disk) : nullptr;
}

int p_feof(PFILE* file)
{
    if (PakInterfaceBase* pak = registered_interface())
        return pak->FEof(file);
    return file && file->disk ? std::feof(file->disk) : 1;
}

bool p_FileExists(const std::string& name)
{
    if (PakInterfaceBase* pak = registered_interface())
        return pak->FileExists(name);
    return on_disk(name);
}

namespace {

// A folder as the disk holds it: whether it is there, and its entries.
struct DiskFolder {
    struct Entry {
        std::string name;
        bool surely_there = false; // a plain file or folder, not a link that may lead nowhere
    };
    bool listed = false; // false: the folder could not be read, so each name is asked alone
    bool present = false;
    std::vector<Entry> entries;
    // The entries' names in lower case with their places in the listing, sorted: a
    // folder of a level's pictures holds hundreds, and each picture asks for a dozen.
    std::vector<std::pair<std::string, std::size_t>> folded;

    void index()
    {
        folded.clear();
        folded.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            folded.emplace_back(korvo::to_lower_copy(entries[i].name), i);
        std::sort(folded.begin(), folded.end());
    }

    // The entry a case-folded look-up of file resolves to: the one spelt as asked, else
    // the first in the listing that differs only in case. Null when there is none.
    const Entry* find(const std::string& file) const
    {
        const std::string key = korvo::to_lower_copy(file);
        auto it = std::lower_bound(folded.begin(), folded.end(), key,
                                   [](const auto& entry, const std::string& k) { return entry.first < k; });
        const Entry* first = nullptr;
        for (; it != folded.end() && it->first == key; ++it) {
            const Entry& entry = entries[it->second];
            if (entry.name == file)
                return &entry;
            if (!first)
                first = &entry; // the range is in listing order
        }
        return first;
    }
};

using DiskFolderPtr = std::shared_ptr<const DiskFolder>;

DiskFolderPtr read_disk_folder(const std::string& folder)
{
    auto out = std::make_shared<DiskFolder>();
    // The folder is resolved as every name in it would be: component by component,
    // each one exact when it exists as written, else case-folded.
    platform::fs::Status status;
    bool exists = false;
    const std::string resolved = korvo::resolve_path(folder.empty() ? "." : folder, status, exists);
    if (!exists || !status.is_directory) {
        out->listed = true; // nothing below a missing folder or a file exists
        return out;
    }
    platform::fs::DirectoryReader reader(resolved.empty() ? "." : resolved);
    if (!reader.is_open())
        return out;
    DiskFolder::Entry entry;
    while (reader.next(entry.name, entry.surely_there))
        out->entries.push_back(std::move(entry));
    out->index();
    out->listed = true;
    out->present = true;
    return out;
}

// The folder listings kept while a listing scope lives, by the folder's name as asked.
struct KeptFolders {
    std::mutex mutex;
    std::atomic<int> scopes{0};
    std::unordered_map<std::string, DiskFolderPtr> folders;
};

KeptFolders& kept_folders()
{
    static KeptFolders kept;
    return kept;
}

DiskFolderPtr disk_folder(const std::string& folder)
{
    KeptFolders& kept = kept_folders();
    {
        std::lock_guard lock(kept.mutex);
        if (kept.scopes == 0)
            return read_disk_folder(folder);
        auto it = kept.folders.find(folder);
        if (it != kept.folders.end())
            return it->second;
    }
    DiskFolderPtr read = read_disk_folder(folder);
    std::lock_guard lock(kept.mutex);
    // The scope may have ended while the folder was read; then it is not kept.
    if (kept.scopes > 0)
        kept.folders.emplace(folder, read);
    return read;
}

// Whether the name is on disk, from the listing of its folder that folder_of gives. A
// name its folder does not hold (in any case) is not there. One it holds as a plain file
// or folder is; a link, or an entry whose kind the listing does not tell, is asked for
// as p_FileExists asks for a name alone, so both answer alike.
template <class FolderOf>
bool listed_on_disk(const std::string& name, FolderOf&& folder_of)
{
    const std::size_t cut = name.find_last_of("/\\");
    const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    if (file.empty() || file == "." || file == "..")
        return disk_exists(name);
    const DiskFolderPtr disk = folder_of(cut == std::string::npos ? std::string() : name.substr(0, cut + 1));
    if (!disk->listed)
        return disk_exists(name);
    const DiskFolder::Entry* entry = disk->present ? disk->find(file) : nullptr;
    return entry && (entry->surely_there || disk_exists(name));
}

bool on_disk(const std::string& name)
{
    if (name.empty())
        return false;
    // A name alone is one status lookup; a listing pays off only where it is kept.
    if (kept_folders().scopes == 0)
        return disk_exists(name);
    return listed_on_disk(name, [](const std::string& folder) -> DiskFolderPtr { return disk_folder(folder); });
}

} // namespace

void forget_disk_listings()
{
    KeptFolders& kept = kept_folders();
    std::lock_guard lock(kept.mutex);
    kept.folders.clear();
}

DiskListingScope::DiskListingScope()
{
    KeptFolders& kept = kept_folders();
    std::lock_guard lock(kept.mutex);
    ++kept.scopes;
}

DiskListingScope::~DiskListingScope()
{
    KeptFolders& kept = kept_folders();
    std::lock_guard lock(kept.mutex);
    if (--kept.scopes == 0)
        kept.folders.clear();
}

bool p_DiskMatchExists(const std::string& pattern)
{
    const std::string norm = korvo::normalize_path(pattern);
    const std::size_t cut = norm.find_last_of('/');
    // A name alone, or one at the root, is searched where the iterator searches it.
    if (kept_folders().scopes == 0 || cut == std::string::npos || cut == 0)
        return !korvo::DirectoryIterator(pattern).at_end();
    std::string name = norm.substr(cut + 1);
    if (name == "*.*")
        name = "*";
    const DiskFolderPtr disk = disk_folder(norm.substr(0, cut + 1));
    if (!disk->listed)
        return !korvo::DirectoryIterator(pattern).at_end();
    bool unsure = false;
    for (const DiskFolder::Entry& entry : disk->entries) {
        if (!platform::fs::matches_pattern(name, entry.name))
            continue;
        if (entry.surely_there)
            return true;
        unsure = true;
    }
    // A link, or an entry of a kind the listing does not tell, counts as the iterator
    // counts it: when its status can be read.
    return unsure && !korvo::DirectoryIterator(pattern).at_end();
}

std::vector<bool> p_FilesExist(const std::vector<std::string>& names)
{
    std::vector<bool> found(names.size(), false);
    PakInterfaceBase* pak = registered_interface();
    // Another interface answers by its own rules: ask it name by name.
    if (pak && !dynamic_cast<PakInterface*>(pak)) {
        for (std::size_t i = 0; i < names.size(); ++i)
            found[i] = pak->FileExists(names[i]);
        return found;
    }
    // The folders of this batch, each listed once (or taken from the kept listings).
    std::map<std::string, DiskFolderPtr> folders;
    const auto folder_of = [&](const std::string& folder) -> const DiskFolderPtr& {
        auto it = folders.find(folder);
        if (it == folders.end())
            it = folders.emplace(folder, disk_folder(folder)).first;
        return it->second;
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.empty())
            continue;
        found[i] = (pak && pak->IsInPak(name)) || listed_on_disk(name, folder_of);
    }
    return found;
}

bool p_AnyExtensionExists(const std::string& name)
{
    PakInterfaceBase* pak = registered_interface();
    return pak && pak->AnyExtensionInPak(name);
}

FindHandle p_FindFirstFile(const std::string& pattern, FindData& data)
{
    if (PakInterfaceBase* pak = registered_interface())
        return pak->FindFirstFile(pattern, data);
    // Without an interface a search is a disk search alone.
    return disk_only().FindFirstFile(pattern, data);
}

bool p_FindNextFile(FindHandle handle, FindData& data)
{
    if (PakInterfaceBase* pak = registered_interface())
        return pak->FindNextFile(handle, data);
    return disk_only().FindNextFile(handle, data);
}

bool p_FindClose(FindHandle handle)
{
    delete handle;
    return true;
}

bool p_read_file(const std::string& name, std::string& bytes)
{
    bytes.clear();
    if (name.empty())
        return false;
    PFILE* f = p_fopen(name, "rb");
    if (!f)
        return false;
    bool ok = true;
    if (f->record) {
        bytes.resize(f->record->size);
        ok = bytes.empty() || p_fread(bytes.data(), bytes.size(), 1, f) == 1;
    } else {
        char chunk[65536];
        std::size_t got;
        while ((got = p_fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, got);
        ok = f->disk && !std::ferror(f->disk);
    }
    p_fclose(f);
    if (!ok)
        bytes.clear();
    return ok;
}

} // namespace paklib
