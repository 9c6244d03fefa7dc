// The silent placeholder that stands in for a missing sound file.
#include "data_access/placeholder_wav.h"

#include "k/log.h"

#include <cstdint>
#include <fstream>
#include <system_error>

namespace korvo::engine {

namespace fs = std::filesystem;

namespace {

LogChannel log_sound("korvo.engine.sound", log_kind_warning);

void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

} // namespace

std::string placeholder_wav_bytes()
{
    std::string b = "RIFF";
    put32(b, 42);
    b += "WAVEfmt ";
    put32(b, 18);
    put16(b, 1);     // PCM
    put16(b, 1);     // one channel
    put32(b, 22050); // samples per second
    put32(b, 44100); // bytes per second
    put16(b, 2);     // block align
    put16(b, 16);    // bits per sample
    put16(b, 0);     // extra format bytes
    b += "data";
    put32(b, 4);
    put32(b, 0); // two silent samples
    return b;
}

bool write_placeholder_wav(const fs::path& file)
{
    std::error_code ec;
    if (fs::exists(file, ec))
        return false; // never replace a file that is there, even one that does not load
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::string bytes = placeholder_wav_bytes();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            log_sound.entry() << "cannot write the placeholder sound \"" << file.string() << "\"" << std::endl;
            fs::remove(temp, ec);
            return false;
        }
    }
    // A hard link never replaces what appeared meanwhile.
    fs::create_hard_link(temp, file, ec);
    const bool ok = !ec;
    fs::remove(temp, ec);
    if (!ok)
        log_sound.entry() << "cannot write the placeholder sound \"" << file.string() << "\"" << std::endl;
    return ok;
}

} // namespace korvo::engine
