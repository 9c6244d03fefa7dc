#pragma once
// The reference start-up the showcase's is measured against: an SDL window with the
// OpenGL context the device asks for, the showcase's first images decoded from the same
// pak, and one frame presented, either only cleared or drawing every image once. Shared
// by the benchmark (its in-process runs) and the reference program, which measures it in
// a process that links only what such a window needs (bench/showcase/reference_program.cpp).
#include "data_access/pak_interface.h"
#include "imaging/images/image_loader.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace korvo::bench::showcase {

inline double resident_mb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A field of /proc/self/status in megabytes ("VmHWM:" the peak resident memory so far,
// "VmRSS:" the resident memory now); -1 when it is missing.
inline double status_mb(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string name = field;
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, name.size(), name) == 0)
            return std::atof(line.c_str() + name.size()) / 1024.0;
    return -1;
}

// The resident megabytes of the mappings of files whose path holds `part` (the
// program's own file, an archive), from /proc/self/smaps; 0 when there are none.
inline double mapped_resident_mb(const std::string& part)
{
    std::ifstream smaps("/proc/self/smaps");
    long kb = 0;
    bool counted = false;
    for (std::string line; std::getline(smaps, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.find('-') < colon) // a mapping's header line
            counted = line.find('/') != std::string::npos && line.find(part) != std::string::npos;
        else if (counted && line.compare(0, 4, "Rss:") == 0)
            kb += std::atol(line.c_str() + 4);
    }
    return double(kb) / 1024.0;
}

// The bytes of the decoded images, in megabytes.
inline double decoded_mb(const std::vector<ImageLib::ImagePtr>& images)
{
    double pixels = 0;
    for (const auto& image : images)
        pixels += image ? double(image->pixel_count()) : 0.0;
    return pixels * 4 / (1024.0 * 1024.0);
}

// Where the resident memory lies, written to stderr when KORVO_BENCH_SHOWCASE_MAPS is
// set: the resident kilobytes of /proc/self/smaps summed by what is mapped (a library,
// the heap, anonymous memory, a device), largest first, so that the gap between the
// showcase and the reference can be told apart by its owners.
inline void print_resident_owners()
{
    if (!std::getenv("KORVO_BENCH_SHOWCASE_MAPS"))
        return;
    std::ifstream smaps("/proc/self/smaps");
    std::map<std::string, long> by_owner;
    std::string owner;
    for (std::string line; std::getline(smaps, line);) {
        const std::size_t colon = line.find(':');
        const bool header = colon == std::string::npos || line.find('-') < colon;
        if (header) {
            // address perms offset device inode [path]
            std::size_t field = 0, at = 0;
            while (field < 5 && at != std::string::npos) {
                at = line.find_first_not_of(' ', line.find(' ', at));
                ++field;
            }
            owner = at == std::string::npos ? "[anonymous]" : line.substr(at);
        } else if (line.compare(0, 4, "Rss:") == 0) {
            by_owner[owner] += std::atol(line.c_str() + 4);
        }
    }
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [name, kb] : by_owner)
        sorted.emplace_back(kb, name);
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto& [kb, name] : sorted)
        if (kb >= 256)
            std::fprintf(stderr, "%8ld kB  %s\n", kb, name.c_str());
}

// The images the showcase has loaded by its first frame, as the files they resolve to
// (an alpha image beside its colour image counts as one more file).
struct ImageFile {
    fw::ImageFormat format;
    std::string name;
};

struct Reference {
    int width = 1024, height = 768;
    std::vector<ImageFile> images;
};

// The reference's window size and images as the benchmark writes them for a fresh
// process: the size on the first line, then one "format name" line per image file.
inline Reference read_reference(const std::string& path)
{
    Reference r;
    std::ifstream in(path);
    in >> r.width >> r.height;
    int format = 0;
    std::string name;
    while (in >> format && std::getline(in >> std::ws, name))
        r.images.push_back({fw::ImageFormat(format), name});
    return r;
}

// In a measuring process: the wall time since it was spawned (the monotonic clock's
// reading then is in the variable) and the processor time of all its threads so far.
inline void print_startup_times(const char* spawned_variable)
{
    const char* spawned = std::getenv(spawned_variable);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long now_ns = (long long)now.tv_sec * 1000000000 + now.tv_nsec;
    const double wall = spawned ? double(now_ns - std::atoll(spawned)) / 1e6 : -1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("startup_ms=%f\ncpu_ms=%f\n", wall, cpu);
}

// The reference start-up; the decoded images are kept until `held` is dropped. The
// showcase is measured at its first frame, so `at_first_frame` runs there, before the
// window is closed.
// The least a frame showing the decoded images does: one program that draws a textured
// quad with the images' alpha blended, one texture per image made from its bits as they
// are (blue, green, red, alpha bytes; asked without a size, so that the GL keeps those
// bytes rather than reorder them, as the device does), each image drawn once at its
// own size, tiled over
// the window. The textures are kept until the window closes, as a start-up keeps them.
struct ReferenceFrame {
    GLuint program = 0, vertex_array = 0, buffer = 0;
    std::vector<GLuint> textures;

    static GLuint compile(GLenum kind, const char* text)
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    }
    bool make()
    {
        static const char* vertex_text = "#version 330 core\n"
                                         "layout(location = 0) in vec2 place;\n"
                                         "layout(location = 1) in vec2 uv;\n"
                                         "out vec2 texel;\n"
                                         "void main() { texel = uv; gl_Position = vec4(place, 0.0, 1.0); }\n";
        static const char* fragment_text = "#version 330 core\n"
                                           "uniform sampler2D picture;\n"
                                           "in vec2 texel;\n"
                                           "out vec4 colour;\n"
                                           "void main() { colour = texture(picture, texel); }\n";
        const GLuint vertex = compile(GL_VERTEX_SHADER, vertex_text);
        const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragment_text);
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        glGenVertexArrays(1, &vertex_array);
        glBindVertexArray(vertex_array);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                              reinterpret_cast<const void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        return linked == GL_TRUE;
    }
    void draw(const std::vector<ImageLib::ImagePtr>& images, int width, int height)
    {
        // Every quad goes into the buffer at once, so that no draw waits for the one
        // before it to let go of the buffer.
        std::vector<float> quads;
        int x = 0, y = 0, row_height = 0;
        for (const auto& image : images) {
            if (!image || image->width <= 0 || image->height <= 0)
                continue;
            GLuint texture = 0;
            glGenTextures(1, &texture);
            textures.push_back(texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         image->bits.get());
            if (x > 0 && x + image->width > width) {
                x = 0;
                y = (y + row_height) % std::max(height, 1);
                row_height = 0;
            }
            const float left = 2.f * float(x) / float(width) - 1.f;
            const float right = 2.f * float(x + image->width) / float(width) - 1.f;
            const float top = 1.f - 2.f * float(y) / float(height);
            const float bottom = 1.f - 2.f * float(y + image->height) / float(height);
            quads.insert(quads.end(), {left, top, 0.f, 0.f, right, top, 1.f, 0.f, left, bottom, 0.f, 1.f, right,
                                       bottom, 1.f, 1.f});
            x += image->width;
            row_height = std::max(row_height, image->height);
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(float)), quads.data(), GL_STATIC_DRAW);
        glUseProgram(program);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glDrawArrays(GL_TRIANGLE_STRIP, GLint(i * 4), 4);
        }
    }
    void release()
    {
        if (!textures.empty())
            glDeleteTextures(GLsizei(textures.size()), textures.data());
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vertex_array);
        glDeleteProgram(program);
    }
};

// One image of the table decoded as the game finds it: from the pak, or, for a file the
// pak does not hold (the start-up pictures in "fsdata"), from the folder beside the pak.
// The game reads those from beside the pak, so the reference must too, or it would skip
// a full-screen picture the game decodes. An image found in neither place is reported
// and left out.
inline ImageLib::ImagePtr decode_reference_image(paklib::PakInterface& pak, const std::string& pak_file,
                                                 const ImageFile& file)
{
    std::uint32_t size = 0;
    if (const unsigned char* bytes = pak.record_data(file.name, size))
        return fw::decode_image(file.format, bytes, size);
    std::ifstream in(std::filesystem::path(pak_file).parent_path() / file.name, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        std::fprintf(stderr, "reference: %s is neither in the pak nor beside it\n", file.name.c_str());
        return nullptr;
    }
    return fw::decode_image(file.format, bytes.data(), std::uint32_t(bytes.size()));
}

// With draw_images, the frame draws every decoded image (ReferenceFrame); without, it is
// only cleared.
inline bool reference_start_up(const std::string& pak_file, const Reference& r, std::vector<ImageLib::ImagePtr>& held,
                        const std::function<void()>& at_first_frame = {}, int decoders = 0,
                        bool draw_images = false)
{
    // With decoders, the images decode on that many threads of their own, started
    // before the window is made and joined before the frame counts as shown: the least a
    // start-up that loads in the background does.
    std::vector<std::thread> threads;
    std::vector<std::vector<ImageLib::ImagePtr>> decoded(std::size_t(std::max(decoders, 0)));
    paklib::PakInterface pak(false);
    pak.MountPakFile(pak_file);
    for (int t = 0; t < decoders; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = std::size_t(t); i < r.images.size(); i += std::size_t(decoders)) {
                decoded[std::size_t(t)].push_back(decode_reference_image(pak, pak_file, r.images[i]));
            }
        });
    const auto join = [&] {
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
        for (auto& part : decoded) {
            for (auto& image : part)
                held.push_back(std::move(image));
            part.clear();
        }
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window =
        SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, r.width, r.height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        join();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (decoders <= 0)
        for (const ImageFile& file : r.images)
            held.push_back(decode_reference_image(pak, pak_file, file));
    glViewport(0, 0, r.width, r.height);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    ReferenceFrame frame;
    if (draw_images) {
        // The images must all be decoded before a frame can show them.
        join();
        if (!frame.make()) {
            frame.release();
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        frame.draw(held, r.width, r.height);
    }
    SDL_GL_SwapWindow(window);
    glFinish();
    join();
    if (at_first_frame)
        at_first_frame();
    if (draw_images)
        frame.release();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

} // namespace korvo::bench::showcase
