// Video decoding: a 320 x 240 clip of 50 frames played through the video images and the
// Theora kit, each beside the bare library loop that decodes the same frames (libvpx's
// decode and fetch, libtheora's packet decode and picture fetch). Items are frames.
#include <benchmark/benchmark.h>

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/vp8_video_image.h"
#include "platform/theora/theora_data_source.h"
#include "platform/theora/theora_video_clip.h"
#include "platform/theora/theora_video_manager.h"
#include "video_clip_writer.h"

namespace {

constexpr int width = 320, height = 240, frame_count = 50, fps = 25;

// The clip is built on the first call and kept for the run. Both encoders below start from these
// same 50 pictures, so the VP8 and the Theora figures describe the same content.
const std::vector<video_clip::Frame>& frames()
{
    static const auto made = video_clip::demo_frames(width, height, frame_count);
    return made;
}

const std::string& ivf_path()
{
    // The lambda initialises the static, so the file is encoded and written once, on the first
    // call, and later calls only hand back the path.
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "korvo-bench-video.ivf").string();
        video_clip::write_vp8_clip(p, frames(), fps, false);
        return p;
    }();
    return path;
}

const std::string& ogv_bytes()
{
    // The whole Ogg stream is kept in memory, which leaves disk access out of the Theora
    // measurements.
    static const std::string bytes = video_clip::theora_bytes(frames(), fps);
    return bytes;
}

// The reference: libvpx alone over the IVF frames held in memory.
void BM_LibvpxDecodeLoop(benchmark::State& state)
{
    // The file is read before the timed loop, so the iterations measure decoding alone. If the
    // open fails, the f test stops the read loop at once and bytes stays empty.
    std::FILE* f = std::fopen(ivf_path().c_str(), "rb");
    std::string bytes;
    char buffer[65536];
    for (std::size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, n);
    if (f)
        std::fclose(f);
    for (auto _ : state) {
        vpx_codec_ctx_t codec;
        vpx_codec_dec_init(&codec, vpx_codec_vp8_dx(), nullptr, 0);
        // An IVF file starts with a 32-byte header. Each frame then has a 12-byte header, whose
        // first 4 bytes are the payload size, followed by the payload. With a first frame of 1000
        // bytes, at goes 32, 44, 1044, and the next frame header begins there.
        std::size_t at = 32;
        while (at + 12 <= bytes.size()) {
            uint32_t size;
            // The size field can sit at any offset, so it is copied out rather than read through a
            // cast pointer that might be misaligned.
            std::memcpy(&size, bytes.data() + at, 4);
            at += 12;
            vpx_codec_decode(&codec, reinterpret_cast<const uint8_t*>(bytes.data() + at), size, nullptr, 1);
            at += size;
            // The iterator must be null for each decoded packet: that is what makes
            // vpx_codec_get_frame start from the first picture of that packet.
            vpx_codec_iter_t iter = nullptr;
            benchmark::DoNotOptimize(vpx_codec_get_frame(&codec, &iter));
        }
        // The codec is made and destroyed within the iteration, so every pass decodes from the
        // first frame with no references left from the pass before.
        vpx_codec_destroy(&codec);
    }
    // Counting 50 items per iteration makes the reported rate frames per second, comparable across
    // the decoding benchmarks here.
    state.SetItemsProcessed(state.iterations() * frame_count);
}
BENCHMARK(BM_LibvpxDecodeLoop)->Unit(benchmark::kMillisecond);

// Every frame decoded and converted into the image (one step per frame).
void BM_VP8VideoImagePlay(benchmark::State& state)
{
    for (auto _ : state) {
        fw::VP8VideoImage video;
        video.open(ivf_path());
        // The times run 0, 0.04, 0.08 up to 1.96 seconds, one frame period apart at 25 frames per
        // second.
        for (int i = 0; i < frame_count; ++i)
            video.set_time(float(i) / fps);
        benchmark::DoNotOptimize(video.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * frame_count);
}
BENCHMARK(BM_VP8VideoImagePlay)->Unit(benchmark::kMillisecond);

// One jump to the end: every frame decoded, only the last converted.
void BM_VP8VideoImageJump(benchmark::State& state)
{
    for (auto _ : state) {
        fw::VP8VideoImage video;
        video.open(ivf_path());
        // The last frame starts at 49 / 25 = 1.96 seconds. The item count below is still 50,
        // because the frames in between have to be decoded to reach it.
        video.set_time(float(frame_count - 1) / fps);
        benchmark::DoNotOptimize(video.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * frame_count);
}
BENCHMARK(BM_VP8VideoImageJump)->Unit(benchmark::kMillisecond);

// The reference: libogg and libtheora alone, each picture fetched.
void BM_LibtheoraDecodeLoop(benchmark::State& state)
{
    const std::string& bytes = ogv_bytes();
    for (auto _ : state) {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        // The whole stream goes into the sync buffer in one piece, so the page loop needs no
        // refilling and ends when ogg_sync_pageout has no further complete page.
        char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, long(bytes.size()));
        ogg_stream_state stream;
        bool stream_ready = false;
        th_info info;
        th_comment comment;
        th_setup_info* setup = nullptr;
        th_info_init(&info);
        th_comment_init(&comment);
        th_dec_ctx* dec = nullptr;
        ogg_page page;
        int decoded = 0;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            // A stream state is bound to a serial number, which is known only once the first page
            // has arrived.
            if (!stream_ready) {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                stream_ready = true;
            }
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            while (ogg_stream_packetout(&stream, &packet) == 1) {
                // Until the decoder exists, packets are offered as headers. A positive result
                // means a header was consumed. Zero means the first picture packet has been
                // reached, so the decoder is allocated and that same packet goes on to
                // th_decode_packetin; skipping it would lose the first frame.
                if (!dec) {
                    if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                        continue;
                    dec = th_decode_alloc(&info, setup);
                }
                // Zero is a new picture and a positive result is a repeated one, so both count as
                // frames; negative results are errors and are passed over.
                if (th_decode_packetin(dec, &packet, nullptr) >= 0) {
                    th_ycbcr_buffer picture;
                    // This fills in plane pointers to the decoder's own buffers and copies no
                    // pixels, so the loop stays a lower bound for players that also convert.
                    th_decode_ycbcr_out(dec, picture);
                    benchmark::DoNotOptimize(picture[0].data);
                    ++decoded;
                }
            }
        }
        // The decoder is still null if no picture packet was reached. The setup data is needed
        // only until th_decode_alloc, but it has to be freed separately from the decoder.
        if (dec)
            th_decode_free(dec);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        // Without a page, stream was never initialised, and clearing it would read indeterminate
        // memory.
        if (stream_ready)
            ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations() * frame_count);
}
BENCHMARK(BM_LibtheoraDecodeLoop)->Unit(benchmark::kMillisecond);

// The kit: the worker decodes and converts into the queue while this thread takes
// each frame off it.
void BM_TheoraKitDecode(benchmark::State& state)
{
    // One manager serves all iterations, so its construction stays outside the timing.
    platform::theora::TheoraVideoManager manager(1);
    for (auto _ : state) {
        const std::string& bytes = ogv_bytes();
        // The vector is a fresh copy of the stream, because the source is handed over to the clip
        // by move. That copy is part of the measured time.
        auto source = std::make_unique<platform::theora::TheoraMemoryDataSource>(
            std::vector<uint8_t>(bytes.begin(), bytes.end()), "bench");
        auto* clip = manager.create_video_clip(std::move(source), platform::theora::output_bgrx, 0, false);
        int taken = 0;
        // The done() test ends the loop if the clip finishes with fewer than 50 frames, where
        // waiting for taken alone would never return.
        while (taken < frame_count && !clip->done()) {
            if (clip->next_frame()) {
                clip->pop_frame();
                clip->update(1.0 / fps);
                ++taken;
            } else {
                // An empty queue means the worker is behind. A short sleep leaves it the
                // processor, where spinning would compete with it.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        // The manager disposes of the clip, so the raw pointer must not be used after this call.
        manager.destroy_video_clip(clip);
        benchmark::DoNotOptimize(taken);
    }
    state.SetItemsProcessed(state.iterations() * frame_count);
}
// The decoding runs on another thread, whose work does not show in this thread's processor time,
// so the rates are taken from the wall clock.
BENCHMARK(BM_TheoraKitDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Making and destroying a clip: headers, the duration scan and the frame queue.
void BM_TheoraKitOpen(benchmark::State& state)
{
    platform::theora::TheoraVideoManager manager(1);
    // Fetching the bytes before the loop keeps the one-time encoding out of the timing.
    const std::string& bytes = ogv_bytes();
    for (auto _ : state) {
        auto source = std::make_unique<platform::theora::TheoraMemoryDataSource>(
            std::vector<uint8_t>(bytes.begin(), bytes.end()), "bench");
        auto* clip = manager.create_video_clip(std::move(source), platform::theora::output_bgrx, 0, false);
        manager.destroy_video_clip(clip);
    }
}
BENCHMARK(BM_TheoraKitOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
