#pragma once
// Clips for the video tests, made at test time: by the peers' own tools (vpxenc,
// ffmpeg) or by the project's clip writer, and the peers' decodings to compare with.
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace video_test {

// Runs a program found on PATH with an argument vector (no shell), its standard
// output into out_path when given; answers the exit status (-1 when it did not run).
inline int run_peer(std::vector<std::string> args, const std::string& out_path = "")
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out_path.empty())
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

inline std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// ffmpeg's test picture as a Y4M file of the given size and frame count.
inline bool make_test_y4m(const std::string& path, int width, int height, int frames, int fps = 25)
{
    return run_peer({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
                         ":rate=" + std::to_string(fps),
                     "-frames:v", std::to_string(frames), "-pix_fmt", "yuv420p", path}) == 0;
}

} // namespace video_test

#include <chrono>
#include <thread>

namespace video_test {

// Polls until the condition holds (the kit decodes on its own thread); false when it
// has not after the limit, which only a hung worker reaches.
template <class F>
bool eventually(F condition, std::chrono::milliseconds limit = std::chrono::milliseconds(20000))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// An Ogg Theora clip of ffmpeg's test picture, made by ffmpeg's libtheora encoder.
inline bool make_theora_clip(const std::string& path, int width, int height, int frames, int fps = 25,
                             const std::string& pix_fmt = "yuv420p")
{
    return run_peer({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
                         ":rate=" + std::to_string(fps),
                     "-frames:v", std::to_string(frames), "-pix_fmt", pix_fmt, "-c:v", "libtheora", "-q:v", "7",
                     path}) == 0;
}

// ffmpeg's own decoding of a clip as raw frames of a pixel format ("yuv420p", "bgra").
inline std::string ffmpeg_frames(const std::string& clip, const std::string& pix_fmt, const std::string& out)
{
    if (run_peer({"ffmpeg", "-v", "error", "-y", "-i", clip, "-f", "rawvideo", "-pix_fmt", pix_fmt, out}) != 0)
        return {};
    return read_bytes(out);
}

} // namespace video_test
