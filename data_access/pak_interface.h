#pragma once
// The pak file layer: every data file is read through one process-wide interface that
// looks among the records of the mounted archives first and on disk second.
//
//   if (paklib::p_FileExists("data/levels/a.xml")) {
//       paklib::PFILE* f = paklib::p_fopen("data/levels/a.xml", "rb");
//       ... paklib::p_fread(buffer, 1, n, f) ...
//       paklib::p_fclose(f);
//   }
//
// Pak lookups use the normalised name: the current folder's prefix of an absolute
// name is dropped, runs of '/' and '\\' become one '\\', "." steps go, a ".." step
// removes the folder before it, and letters are upper-cased. So data/images/cat.png and
// DATA\IMAGES\CAT.PNG name one record, and names reported from the pak are upper case.
// Disk lookups resolve the name the way the file layer does (korvo::resolve_path).
//
// The archive format is docs/formats/pak.md; tools/pak_packer writes it.
//
// Concurrency: records are added only while archives are mounted; after that the
// record map and the mappings are only read. Each open file and each search has its
// own state, so different threads may use different handles at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class MappedFile;
}

namespace paklib {

class PakArchive;

// One file of a mounted archive.
struct PakRecord {
    const PakArchive* archive = nullptr;
    std::string stored_name;   // the name as written in the archive
    std::int64_t file_time = 0; // 100-ns units since 1601
    std::uint32_t start = 0;   // offset of the data in the archive
    std::uint32_t size = 0;
};

// An open file: a pak record read from memory, or a disk file.
struct PFILE {
    const PakRecord* record = nullptr;
    std::uint32_t position = 0;
    std::FILE* disk = nullptr;
};

// One entry reported by a search.
struct FindData {
    bool directory = false;
    std::int64_t file_time = 0;
    std::uint32_t size = 0;
    std::string name; // relative to the searched folder
};

struct PakFindData;                      // the state behind a search handle
using FindHandle = PakFindData*;         // nullptr: the search failed

// The name as pak lookups see it (see above).
std::string normalize_name(std::string_view name);
// The name without its extension: the text from the last '.' goes when that '.'
// comes after the last '/' or '\\'.
std::string strip_extension(std::string_view name);

class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;
    virtual PFILE* OpenFile(const std::string& name, const char* mode) = 0;
    virtual int FClose(PFILE* file) = 0;
    virtual int FSeek(PFILE* file, long offset, int origin) = 0; // SEEK_SET, SEEK_CUR, SEEK_END
    virtual long FTell(PFILE* file) = 0;
    // Whole elements read, as fread.
    virtual std::size_t FRead(void* buffer, std::size_t element, std::size_t count, PFILE* file) = 0;
    virtual int FGetC(PFILE* file) = 0;
    virtual int UnGetC(int c, PFILE* file) = 0;
    // As fgets: up to size - 1 characters, through the line feed; null at the end.
    virtual char* FGetS(char* buffer, int size, PFILE* file) = 0;
    virtual int FEof(PFILE* file) = 0;
    virtual bool FileExists(const std::string& name) = 0;
    virtual bool IsInPak(const std::string& name) = 0;
    virtual bool AnyExtensionInPak(const std::string& name) = 0;
    virtual FindHandle FindFirstFile(const std::string& pattern, FindData& data) = 0;
    virtual bool FindNextFile(FindHandle handle, FindData& data) = 0;
    virtual bool FindClose(FindHandle handle) = 0;
};

class PakInterface : public PakInterfaceBase {
public:
    // Registers itself as the process-wide interface unless one is registered.
    PakInterface();
    // An interface that never registers itself (tests, tools).
    explicit PakInterface(bool register_self);
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Maps the archive and adds one record for the archive file itself and one per
    // stored file. False (logged) when the file cannot be mapped or its directory is
    // not valid; a bad directory adds no file records.
    bool MountPakFile(const std::string& path);
    // Whether that archive file (by its absolute name) is mounted.
    bool is_mounted(const std::string& path) const;
    // Unmaps every archive and forgets their records.
    void UnmountAll();
    std::size_t record_count() const;

    PFILE* OpenFile(const std::string& name, const char* mode) override;
    int FClose(PFILE* file) override;
    int FSeek(PFILE* file, long offset, int origin) override;
    long FTell(PFILE* file) override;
    std::size_t FRead(void* buffer, std::size_t element, std::size_t count, PFILE* file) override;
    int FGetC(PFILE* file) override;
    int UnGetC(int c, PFILE* file) override;
    char* FGetS(char* buffer, int size, PFILE* file) override;
    int FEof(PFILE* file) override;
    // In the pak, or on disk (a folder counts).
    bool FileExists(const std::string& name) override;
    bool IsInPak(const std::string& name) override;
    // Whether the pak holds a file of that name with any extension (every record that
    // shares the name's prefix is looked at, not only the first).
    bool AnyExtensionInPak(const std::string& name) override;
    // The pak records first, sub-folders reported once each, then the disk; a name the
    // pak reported is not reported again from the disk. Wildcards are '*' and '?'.
    FindHandle FindFirstFile(const std::string& pattern, FindData& data) override;
    bool FindNextFile(FindHandle handle, FindData& data) override;
    bool FindClose(FindHandle handle) override;

    // The bytes of a pak record (null when the name is none).
    const unsigned char* record_data(const std::string& name, std::uint32_t& size) const;

private:
    const PakRecord* find_record(const std::string& normal) const;
    bool find_next_in_pak(PakFindData& search, FindData& data);
    bool find_on_disk(PakFindData& search, FindData& data);

    mutable std::shared_mutex m_mutex;
    std::vector<std::unique_ptr<PakArchive>> m_archives;
    std::map<std::string, PakRecord> m_records; // by normalised name
};

// The registered interface, or null. set_registered_interface answers the previous one.
PakInterfaceBase* registered_interface();
PakInterfaceBase* set_registered_interface(PakInterfaceBase* pak);
// The process-wide interface made at start-up (the one the application mounts into).
PakInterface& default_interface();

// The free functions every reader uses: routed to the registered interface, or to the
// disk when none is registered.
PFILE* p_fopen(const std::string& name, const char* mode);
int p_fclose(PFILE* file);
int p_fseek(PFILE* file, long offset, int origin);
long p_ftell(PFILE* file);
std::size_t p_fread(void* buffer, std::size_t element, std::size_t count, PFILE* file);
char* p_fgets(char* buffer, int size, PFILE* file);
int p_feof(PFILE* file);
bool p_FileExists(const std::string& name);
// Whether each name exists, as p_FileExists answers it for that name alone. Names that
// lie in one folder ask the disk once for that folder (whether it is there and what it
// holds) instead of once per name and path component: the probes for the files a name
// may stand for (every extension, the alpha companions) share a folder.
std::vector<bool> p_FilesExist(const std::vector<std::string>& names);

// While one of these lives (on any thread), p_FilesExist keeps the disk folders it lists
// and answers later names in them from those listings: a group's images lie in a few
// folders, and each image would list its folder again. The listings go when the last
// scope ends, and whenever a file is opened for writing through p_fopen; a file put into
// a listed folder by other means while a scope lives is seen once the scopes are over.
class DiskListingScope {
public:
    DiskListingScope();
    ~DiskListingScope();
    DiskListingScope(const DiskListingScope&) = delete;
    DiskListingScope& operator=(const DiskListingScope&) = delete;
};
// Drops the kept folder listings (the scopes stay): for a writer that adds files by
// other means than p_fopen while listings may be kept.
void forget_disk_listings();
// Pak only: false without a registered interface; never looks on disk.
bool p_AnyExtensionExists(const std::string& name);
// Disk only: whether an entry of the pattern's folder (file or folder) matches the
// pattern's name part, as a korvo::DirectoryIterator of the pattern would find one; from
// the kept folder listings while a listing scope lives.
bool p_DiskMatchExists(const std::string& pattern);
FindHandle p_FindFirstFile(const std::string& pattern, FindData& data);
bool p_FindNextFile(FindHandle handle, FindData& data);
bool p_FindClose(FindHandle handle);
// A whole file from the pak or the disk; false when it cannot be read.
bool p_read_file(const std::string& name, std::string& bytes);

// Makes an interface the registered one for a scope and puts the previous one back.
class RegisteredInterfaceGuard {
public:
    explicit RegisteredInterfaceGuard(PakInterfaceBase* pak) : m_previous(set_registered_interface(pak)) {}
    ~RegisteredInterfaceGuard() { set_registered_interface(m_previous); }
    RegisteredInterfaceGuard(const RegisteredInterfaceGuard&) = delete;
    RegisteredInterfaceGuard& operator=(const RegisteredInterfaceGuard&) = delete;

private:
    PakInterfaceBase* m_previous;
};

} // namespace paklib
