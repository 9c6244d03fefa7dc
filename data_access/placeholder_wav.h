#pragma once
// The silent placeholder written in place of a missing sound, so that a data author
// hears (and finds) the missing file. Below the sound layer: the level logic writes it
// without playing anything.
#include <filesystem>
#include <string>

namespace korvo::engine {

// The 50-byte silent WAV file written in place of a missing sound.
std::string placeholder_wav_bytes();
// Writes it at the file (folders made, through a temporary file), never over a file
// that is there. Answers whether it was written.
bool write_placeholder_wav(const std::filesystem::path& file);

} // namespace korvo::engine
