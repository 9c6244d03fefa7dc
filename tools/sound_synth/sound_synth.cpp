/*
 * Turns a text list of notes into Ogg Vorbis bytes in three steps that share no state:
 * parse_source checks the text and fills a Source, render mixes its notes into interleaved float
 * samples, and encode_vorbis compresses those in memory. The later steps don't check the ranges
 * again, so a Source should come from the parser. The noise seed and the stream serial are fixed,
 * so nothing random enters the result.
 */
#include "sound_synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace sound_synth {

namespace {

constexpr double pi = 3.14159265358979323846;
// Attack and release ramps keep notes from starting or stopping with a click.
constexpr double ramp_seconds = 0.004;
// Limits start and duration separately, so a note may end as late as 60 + 60 = 120 s; render cuts
// the sound itself at 60.
constexpr double max_length = 60.0;

// The finite test is needed because NaN compares false with both limits and would otherwise pass.
bool bad_number(double v, double low, double high) { return !std::isfinite(v) || v < low || v > high; }

} // namespace

// Reads one statement per line and stops at the first error, giving its line number. The result is
// reset first; after a failure it may hold the lines read so far and should not be used.
bool parse_source(const std::string& text, Source& out, std::string& error)
{
    out = Source{};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Comments go before the line is split, so a line with only a comment counts as blank,
        // though it is still numbered.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "rate") {
            if (!(words >> out.rate) || out.rate < 8000 || out.rate > 48000)
                return fail("rate is 8000..48000");
        } else if (word == "channels") {
            if (!(words >> out.channels) || out.channels < 1 || out.channels > 2)
                return fail("channels is 1 or 2");
        } else if (word == "length") {
            if (!(words >> out.length) || bad_number(out.length, 0, max_length))
                return fail("length is 0..60 seconds");
        } else if (word == "quality") {
            if (!(words >> out.quality) || bad_number(out.quality, -0.1, 1.0))
                return fail("quality is -0.1..1");
        } else if (word == "sine" || word == "square" || word == "triangle" || word == "noise") {
            Note note;
            note.shape = word == "sine" ? Shape::sine
                         : word == "square" ? Shape::square
                         : word == "triangle" ? Shape::triangle
                                              : Shape::noise;
            // Noise takes no frequency, so its numbers are one fewer: "sine 0 0.5 440 0.3 6" but
            // "noise 0 0.5 0.3 6".
            words >> note.start >> note.duration;
            if (note.shape != Shape::noise)
                words >> note.frequency;
            words >> note.amplitude >> note.decay;
            // A failed read makes the ones after it fail too, so this one test covers the whole
            // row of numbers.
            if (!words)
                return fail(word + " needs start, duration, " + (note.shape == Shape::noise ? "" : "frequency, ") +
                            "amplitude and decay");
            // The pan is optional; when the line ends before it, the note sits in the centre.
            if (!(words >> note.pan))
                note.pan = 0;
            if (bad_number(note.start, 0, max_length) || bad_number(note.duration, 0, max_length) ||
                bad_number(note.frequency, 0, 20000) || bad_number(note.amplitude, 0, 1) ||
                bad_number(note.decay, 0, 1000) || bad_number(note.pan, -1, 1))
                return fail("a number out of range");
            out.notes.push_back(note);
        } else {
            return fail("unknown word \"" + word + "\"");
        }
        if (words >> word)
            return fail("unexpected \"" + word + "\"");
    }
    if (out.notes.empty())
        return fail("no notes");
    return true;
}

std::vector<float> render(const Source& source)
{
    double length = source.length;
    // Without a given length the sound lasts until the latest note ends: notes ending at 0.5 and
    // 0.8 s give 0.8 s.
    if (length <= 0)
        for (const Note& note : source.notes)
            length = std::max(length, note.start + note.duration);
    // Rounded up so that a part of a frame at the end is kept; 0.5 s at 44100 Hz is 22050 frames.
    const auto frames = std::size_t(std::ceil(std::min(length, max_length) * source.rate));
    const auto channels = std::size_t(source.channels);
    std::vector<float> out(frames * channels, 0.0f);
    std::uint32_t seed = 0x2545F491u; // noise is the same on every build
    for (const Note& note : source.notes) {
        const auto first = std::size_t(note.start * source.rate);
        const auto count = std::size_t(note.duration * source.rate);
        // Notes shorter than two full ramps get ramps of half their length: a 6 ms note rises for
        // 3 ms and falls for 3 ms.
        const double ramp = std::min(ramp_seconds, note.duration / 2);
        // Equal-power pan; mono takes the centre.
        const double angle = (note.pan + 1) * pi / 4;
        // The centre gives both sides cos(45°) * sqrt(2) = 1, and pan -1 gives about 1.41 on the
        // left and 0 on the right. Mono uses only the first gain, so the pan has no effect there.
        const double gains[2] = {channels == 1 ? 1.0 : std::cos(angle) * std::sqrt(2.0),
                                 std::sin(angle) * std::sqrt(2.0)};
        // The second test cuts off notes that run past the end, and skips those that start after
        // it.
        for (std::size_t i = 0; i < count && first + i < frames; ++i) {
            const double t = double(i) / source.rate;
            double envelope = note.amplitude * std::exp(-note.decay * t);
            // The smallest of the three factors wins: 2 ms into a 4 ms attack it is 0.5, in the
            // middle of the note 1. A zero ramp is left out to avoid dividing by it.
            if (ramp > 0)
                envelope *= std::min({1.0, t / ramp, (note.duration - t) / ramp});
            const double phase = std::fmod(note.frequency * t, 1.0);
            double v = 0;
            switch (note.shape) {
            case Shape::sine: v = std::sin(2 * pi * phase); break;
            case Shape::square: v = phase < 0.5 ? 1 : -1; break;
            // Falls from 1 at phase 0 through 0 at 0.25 to -1 at 0.5, then rises again.
            case Shape::triangle: v = 4 * std::abs(phase - 0.5) - 1; break;
            case Shape::noise:
                seed = seed * 1664525u + 1013904223u;
                // The upper 24 bits, 0 to 16777215, divided by 8388608 and less 1, span -1 to just
                // under 1. The seed runs on from note to note, so reordering noise notes changes
                // their sound.
                v = double(seed >> 8) / double(1u << 23) - 1;
                break;
            }
            for (std::size_t c = 0; c < channels; ++c)
                out[(first + i) * channels + c] += float(v * envelope * gains[c]);
        }
    }
    // Overlapping notes are added, so the sum can leave the range: two at 0.8 make 1.6, which is
    // cut to 1.
    for (float& s : out)
        s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

// Returns the complete Ogg file as bytes, or an empty vector if the encoder doesn't accept the
// rate, channels and quality.
std::vector<std::uint8_t> encode_vorbis(const std::vector<float>& samples, int channels, int rate, float quality)
{
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "korvo sound_synth");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4B6F7276); // a fixed serial: the same source gives the same file
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    auto write_page = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    // Flushing, not waiting for full pages, ends the headers on their own page, as Vorbis requires
    // the audio to begin on a fresh one.
    while (ogg_stream_flush(&stream, &page))
        write_page();

    const std::size_t frames = samples.size() / std::size_t(channels);
    std::size_t done = 0;
    bool eos = false;
    bool ended = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next round finds 0 left and announces the
        // end.
        const std::size_t n = std::min<std::size_t>(1024, frames - done);
        if (n == 0) {
            if (!ended)
                vorbis_analysis_wrote(&dsp, 0); // the end of the stream, said once
            ended = true;
        } else {
            // The encoder wants one array per channel, so the interleaved samples are separated
            // here.
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (std::size_t f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = samples[(done + f) * std::size_t(channels) + std::size_t(c)];
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        // A chunk can yield no block or several, since the encoder holds samples back until it has
        // enough for one; hence the loop.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    write_page();
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
        // Once the end is announced and the blocks are drained, the last partly filled page is
        // forced out. The flag is then set in any case, so the loop ends even if no page carried
        // the end mark.
        if (ended && !eos) {
            while (ogg_stream_flush(&stream, &page)) {
                write_page();
                if (ogg_page_eos(&page))
                    eos = true;
            }
            eos = true;
        }
    }
    // Cleared in reverse order of setup, with the info last because the encoder state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace sound_synth
