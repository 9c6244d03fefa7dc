// sound_synth: renders a note list (docs/formats/sound-source.md) and writes it as Ogg Vorbis.
//
//   sound_synth SOURCE.txt OUT.ogg
#include "sound_synth.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

// Reads the source whole, parses it, renders and encodes it in memory, and touches the output only
// when there are bytes to write. Returns 2 for a wrong command line, 1 for a failed step and 0 on
// success.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sound_synth SOURCE.txt OUT.ogg\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "sound_synth: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    // An empty file leaves the text empty, which the parser then reports as having no notes.
    text << in.rdbuf();
    sound_synth::Source source;
    std::string error;
    if (!sound_synth::parse_source(text.str(), source, error)) {
        std::fprintf(stderr, "sound_synth: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const auto bytes = sound_synth::encode_vorbis(sound_synth::render(source), source.channels, source.rate,
                                                  source.quality);
    if (bytes.empty()) {
        std::fprintf(stderr, "sound_synth: the encoder refused %d Hz, %d channels\n", source.rate, source.channels);
        return 1;
    }
    // Written beside and renamed, so a stopped build never leaves half a file.
    const std::filesystem::path out = argv[2];
    const std::filesystem::path temp = out.string() + ".part";
    {
        // The enclosing block closes the file before the rename, which Windows would otherwise
        // refuse.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "sound_synth: cannot write %s\n", temp.string().c_str());
            return 1;
        }
    }
    // With an error code the rename reports failure here instead of throwing.
    std::error_code ec;
    std::filesystem::rename(temp, out, ec);
    if (ec) {
        std::fprintf(stderr, "sound_synth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
