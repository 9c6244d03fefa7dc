#pragma once
// Sounds made from a note list (docs/formats/sound-source.md): tones and noise bursts
// with decaying envelopes, mixed into float samples and encoded to Ogg Vorbis.
#include <cstdint>
#include <string>
#include <vector>

namespace sound_synth {

enum class Shape { sine, square, triangle, noise };

struct Note {
    Shape shape = Shape::sine;
    double start = 0;     // seconds
    double duration = 0;  // seconds
    double frequency = 0; // Hz (unused by noise)
    double amplitude = 0; // 0..1
    double decay = 0;     // the envelope falls as exp(-decay * t)
    double pan = 0;       // -1 left .. 1 right (stereo only)
};

struct Source {
    int rate = 22050;
    int channels = 1;
    double length = 0; // seconds; 0: up to the end of the last note
    float quality = 0.4f;
    std::vector<Note> notes;
};

// Parses the text; false with a message naming the line when it is not a valid source.
bool parse_source(const std::string& text, Source& out, std::string& error);
// Interleaved samples in -1..1.
std::vector<float> render(const Source& source);
// Ogg Vorbis bytes of interleaved samples; empty when the encoder refuses the settings.
std::vector<std::uint8_t> encode_vorbis(const std::vector<float>& samples, int channels, int rate, float quality);

} // namespace sound_synth
