// Stack capture and symbols: backtrace for the return addresses, dladdr for the module
// and its load address, and the module's own ELF symbol table for the names (so static
// and hidden functions are named too, which the dynamic symbols alone would miss).
#include "platform/crash/crash.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace platform::crash {
namespace {

// Turns the current call stack into readable text in three steps: capture collects raw return
// addresses, resolve gives each one a module, a function and offsets, and call_stack_text lays the
// frames out through format_frame. For names, resolve builds one ModuleSymbols per module file,
// which maps the file and keeps a sorted table of its functions. The symbol names point into that
// mapping, so they last only as long as their ModuleSymbols; resolve copies them into strings
// before its table of modules goes.
struct Symbol {
    std::uintptr_t start;
    std::uintptr_t size;
    const char* name;
};

// The function symbols of one module file, sorted by start.
class ModuleSymbols {
public:
    explicit ModuleSymbols(const std::string& path) { load(path); }
    ~ModuleSymbols()
    {
        if (m_map)
            munmap(m_map, m_size);
    }
    // The destructor unmaps m_map, so a copy would unmap the same memory twice and leave the
    // other's names dangling.
    ModuleSymbols(const ModuleSymbols&) = delete;
    ModuleSymbols& operator=(const ModuleSymbols&) = delete;

    bool relocatable() const { return m_relocatable; }

    // Takes a value in the symbol table's own terms, not a raw address, and returns null when no
    // function covers it. The search lands on the first symbol starting after the value and walks
    // back. With symbols at 0x100 (size 0x20) and 0x110 (size 0), the value 0x118 passes over the
    // unsized one, which counts as a single byte, and matches the one at 0x100.
    const Symbol* find(std::uintptr_t value) const
    {
        auto it = std::upper_bound(m_symbols.begin(), m_symbols.end(), value,
                                   [](std::uintptr_t v, const Symbol& s) { return v < s.start; });
        while (it != m_symbols.begin()) {
            --it;
            if (value < it->start + std::max<std::uintptr_t>(it->size, 1))
                return &*it;
            if (it->size != 0)
                break; // sized symbols do not nest: the nearest one below decides
        }
        return nullptr;
    }

private:
    // Any failure here leaves the table empty, so find returns null and resolve falls back on the
    // name from dladdr.
    void load(const std::string& path)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        // A file shorter than an ELF header is not mapped, since parse reads the header before it
        // checks any other range.
        if (fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof(ElfW(Ehdr)))) {
            m_size = static_cast<std::size_t>(st.st_size);
            void* map = mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED)
                m_map = map;
        }
        // The mapping stays valid after the descriptor is closed.
        close(fd);
        if (m_map)
            parse(static_cast<const unsigned char*>(m_map));
    }

    // Subtracts instead of adding, because offset + length from a damaged file could wrap round
    // and pass. With a size of 100, offset 90 and length 20 fail, as 20 is more than the 10 left.
    bool inside(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= m_size && length <= m_size - offset;
    }

    void parse(const unsigned char* file)
    {
        const auto* eh = reinterpret_cast<const ElfW(Ehdr)*>(file);
        if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64 ||
            eh->e_shentsize != sizeof(ElfW(Shdr)) || !inside(eh->e_shoff, std::uint64_t(eh->e_shnum) * sizeof(ElfW(Shdr))))
            return;
        // Shared objects and position-independent programs hold symbol values relative to their
        // load address; other executables hold absolute ones. resolve picks its lookup value by
        // this.
        m_relocatable = eh->e_type == ET_DYN;
        const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(file + eh->e_shoff);
        // The full table when the file has one, else the dynamic symbols.
        for (unsigned want : {unsigned(SHT_SYMTAB), unsigned(SHT_DYNSYM)}) {
            for (unsigned k = 0; k < eh->e_shnum; ++k) {
                const ElfW(Shdr)& sh = sections[k];
                // The linked section holds the names, so its index must exist, and the entry size
                // must match the struct that the table is indexed as below.
                if (sh.sh_type != want || sh.sh_link >= eh->e_shnum || sh.sh_entsize != sizeof(ElfW(Sym)))
                    continue;
                const ElfW(Shdr)& strings = sections[sh.sh_link];
                if (!inside(sh.sh_offset, sh.sh_size) || !inside(strings.sh_offset, strings.sh_size) ||
                    strings.sh_size == 0)
                    continue;
                const char* names = reinterpret_cast<const char*>(file + strings.sh_offset);
                const auto* syms = reinterpret_cast<const ElfW(Sym)*>(file + sh.sh_offset);
                for (std::size_t n = 0; n < sh.sh_size / sizeof(ElfW(Sym)); ++n) {
                    const ElfW(Sym)& s = syms[n];
                    const int type = ELF64_ST_TYPE(s.st_info);
                    // Undefined symbols are imports with no code here. The name must start inside
                    // the string table, and that table must end in a zero byte, so reading a name
                    // cannot run past it.
                    if ((type != STT_FUNC && type != STT_GNU_IFUNC) || s.st_value == 0 || s.st_shndx == SHN_UNDEF ||
                        s.st_name >= strings.sh_size || names[strings.sh_size - 1] != '\0')
                        continue;
                    m_symbols.push_back({s.st_value, s.st_size, names + s.st_name});
                }
            }
            // The second pass runs only when the first gave no function.
            if (!m_symbols.empty())
                break;
        }
        std::sort(m_symbols.begin(), m_symbols.end(),
                  [](const Symbol& a, const Symbol& b) { return a.start < b.start; });
    }

    void* m_map = nullptr;
    std::size_t m_size = 0;
    bool m_relocatable = true;
    std::vector<Symbol> m_symbols;
};

std::string demangle(const char* name)
{
    int status = 0;
    // __cxa_demangle returns malloc'd memory, hence std::free. It fails on plain C names, which
    // are then returned unchanged.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

int first_module(struct dl_phdr_info* info, size_t, void* data)
{
    *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
    return 1; // the main program comes first
}

std::uintptr_t main_program_base()
{
    std::uintptr_t base = 0;
    dl_iterate_phdr(first_module, &base);
    return base;
}

std::string main_program_path()
{
    char exe[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. On
    // failure the path is empty and resolve uses the loader's name.
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return len > 0 ? std::string(exe, static_cast<std::size_t>(len)) : std::string();
}

std::string base_name(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Returns at most max_frames addresses, innermost first. With a return_address the list starts at
// that frame; if it is null or not found, it starts at capture's caller.
std::vector<void*> capture(const void* return_address)
{
    // The search below can drop up to 15 leading frames; the 16 extra slots keep those from
    // shortening a deep stack's result.
    std::vector<void*> frames(max_frames + 16);
    const int n = backtrace(frames.data(), static_cast<int>(frames.size()));
    // Leave out capture's own frame, and the frames below the one asked for.
    int from = std::min(n, 1);
    if (return_address) {
        for (int k = 0; k < n && k < 16; ++k)
            if (frames[k] == return_address) {
                from = k;
                break;
            }
    }
    std::vector<void*> result(frames.begin() + from, frames.begin() + n);
    if (result.size() > static_cast<std::size_t>(max_frames))
        result.resize(max_frames);
    return result;
}

// The result has one Frame per input address, in the same order, null ones included.
// first_is_exact says that the first address is an instruction itself rather than a return
// address.
std::vector<Frame> resolve(const std::vector<void*>& frames, bool first_is_exact)
{
    // Keeps each module's symbols for the whole call, so a file is mapped and sorted once however
    // many frames lie in it.
    std::map<std::string, std::unique_ptr<ModuleSymbols>> modules;
    const std::uintptr_t main_base = main_program_base();
    const std::string main_path = main_program_path();
    std::vector<Frame> result;
    result.reserve(frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        Frame frame;
        frame.address = reinterpret_cast<std::uintptr_t>(frames[k]);
        // A return address lies after the call; the call itself names the right function.
        const bool exact = (k == 0 && first_is_exact) || frame.address == 0;
        // When a call is the last instruction of a function, its return address already belongs to
        // the next one; one byte back stays inside the caller.
        const std::uintptr_t lookup = exact ? frame.address : frame.address - 1;
        Dl_info info {};
        if (frame.address != 0 && dladdr(reinterpret_cast<void*>(lookup), &info) != 0) {
            const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
            // The loader names the main program by how it was started (or not at all).
            std::string file = base == main_base && !main_path.empty() ? main_path
                               : info.dli_fname                         ? info.dli_fname
                                                                        : "";
            frame.module = file;
            frame.module_offset = frame.address - base;
            auto& symbols = modules[file];
            if (!symbols)
                symbols = std::make_unique<ModuleSymbols>(file);
            const std::uintptr_t value = symbols->relocatable() ? lookup - base : lookup;
            if (const Symbol* s = symbols->find(value)) {
                frame.function = demangle(s->name);
                // Adds back the byte taken off for the lookup, so the offset is that of the return
                // address. With base 0x1000, address 0x1250 and a function at 0x240, value is
                // 0x24f and the offset 0xf + 1 = 0x10.
                frame.function_offset = value - s->start + (lookup != frame.address ? 1 : 0);
            } else if (info.dli_sname) {
                frame.function = demangle(info.dli_sname);
                frame.function_offset = frame.address - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
            }
        }
        result.push_back(std::move(frame));
    }
    return result;
}

// A full line reads "main() + 0x1a;  [game + 0x4c1a]"; without a function name it begins with the
// address, as in "0x0000ABCD();". The module part is left out when no module was found.
std::string format_frame(const Frame& frame)
{
    char number[64];
    std::string line;
    if (frame.function.empty()) {
        std::snprintf(number, sizeof number, "0x%08" PRIXPTR "();", frame.address);
        line = number;
    } else {
        line = frame.function;
        // C functions have no parameter list in their names; keep every line one shape.
        if (line.find('(') == std::string::npos)
            line += "()";
        std::snprintf(number, sizeof number, " + 0x%" PRIxPTR ";", frame.function_offset);
        line += number;
    }
    if (!frame.module.empty()) {
        std::snprintf(number, sizeof number, " + 0x%" PRIxPTR "]", frame.module_offset);
        line += "  [" + base_name(frame.module) + number;
    }
    return line;
}

std::string call_stack_text(const std::vector<Frame>& frames)
{
    std::string text = "\nCallStack:\n\n";
    std::size_t written = 0;
    for (const Frame& frame : frames) {
        // Null frames count towards the limit too, although they print nothing.
        if (written++ == static_cast<std::size_t>(max_frames))
            break;
        if (frame.address == 0)
            continue;
        text += format_frame(frame);
        text += '\n';
    }
    text += '\n';
    return text;
}

} // namespace platform::crash
