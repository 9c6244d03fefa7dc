// The showcase's start-up and frame against references in the same run:
//   - start-up to the first frame drawn of the showcase screen (logos skipped at once),
//     from "main.pak" against the loose data folder, and against the least any start-up
//     does: an SDL window of the same size with the OpenGL context the device asks for,
//     the images loaded by then decoded from the same pak (their names resolved
//     beforehand), one after the other or on four threads beside the window's making,
//     as the showcase's loaders decode, and one frame presented: either only cleared,
//     or drawing every decoded image once from a texture of its own through one
//     textured-quad program, which is what a frame showing those images needs at least;
//     In one process only the first start-up loads the window's and the renderer's
//     libraries for the first time (the reference's table is taken from a showcase
//     start-up before it runs), so each side starts once untimed first; what the first
//     start-up of a process costs is timed in fresh processes below;
//   - the resident memory after each of those, and the time from starting the process
//     to that first frame, each measured in a fresh process of this program (one
//     start-up, nothing before it), so that neither inherits the other's heap or
//     libraries; the reference's holds the decoded images;
//   - one frame of the showcase screen (its controls, animations, clip and cursor)
//     against one frame of an empty screen on the same device.
#include "benchmark_main.h"
#include "showcase_app.h"

#include "data_access/config.h"
#include "data_access/pak_interface.h"
#include "engine/app.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_system.h"
#include "data_access/user_paths.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "framework/resource_image.h"
#include "imaging/images/image_loader.h"
#include "resources/group_resource_manager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <ctime>
#include "fresh_process.h"
#include "sample_program.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>


namespace {

namespace fs = std::filesystem;

struct Bench : korvo::showcase::ShowcaseApp {
    explicit Bench(const std::string& root) : ShowcaseApp(root)
    {
        set_command_line({"-norecord"});
        set_clock([this] { return clock; }, [this](int ms) { clock += std::uint64_t(ms); });
    }
    void AlreadyRunning() override {}
    void step()
    {
        clock += 16;
        UpdateApp();
    }
    bool shown(const char* name) const
    {
        return std::find(screens_shown().begin(), screens_shown().end(), name) != screens_shown().end();
    }
    // Skips the logos and runs until the showcase screen has drawn once.
    bool start_up()
    {
        if (!Init())
            return false;
        bool skipped = false;
        for (int i = 0; i < 5000 && !is_shutdown(); ++i) {
            if (!skipped && shown("logo")) {
                platform::os::Message key;
                key.type = platform::os::MessageType::key_down;
                key.key = platform::os::vk::space;
                window()->post_message(key);
                skipped = true;
            }
            if (shown("showcase")) {
                const auto drawn = frames_drawn();
                while (frames_drawn() == drawn && !is_shutdown())
                    step();
                return true;
            }
            step();
        }
        return false;
    }
    std::uint64_t clock = 100000;
};

fs::path folder(bool pak)
{
    return korvo::bench::sample_program_folder("korvo_bench_showcase", pak ? "pak" : "loose", SAMPLE_DATA_ROOT, pak);
}

void reset_globals() { korvo::bench::reset_engine_globals(); }

double resident_mb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Where the resident memory lies, written to stderr when KORVO_BENCH_SHOWCASE_MAPS is
// set: the resident kilobytes of /proc/self/smaps summed by what is mapped (a library,
// the heap, anonymous memory, a device), largest first, so that the gap between the
// showcase and the reference can be told apart by its owners.
void print_resident_owners()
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

std::vector<ImageFile> loaded_image_files(Bench& app)
{
    std::vector<ImageFile> files;
    korvo::resources::GroupResourceManager* grm = app.group_resource_manager();
    if (!grm)
        return files;
    auto add = [&](const std::string& name) {
        const std::string extension = fw::split_image_name(name).extension;
        std::string lower;
        for (char c : extension)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        static const std::pair<const char*, fw::ImageFormat> formats[] = {
            {".png", fw::ImageFormat::png}, {".jpg", fw::ImageFormat::jpeg}, {".jpeg", fw::ImageFormat::jpeg},
            {".webp", fw::ImageFormat::webp}, {".gif", fw::ImageFormat::gif}, {".tga", fw::ImageFormat::tga}};
        for (const auto& [ext, format] : formats)
            if (lower == ext)
                files.push_back({format, name});
    };
    std::set<std::string> seen;
    for (const std::string& group : grm->group_names())
        if (auto g = grm->existing_group(group))
            for (const korvo::resources::ResourceDesc& desc : g->resources())
                if (desc.type == fw::image_type() && grm->is_loaded(desc.key) && seen.insert(desc.file).second) {
                    const auto [image, alpha] = fw::find_image_files(desc.file, true);
                    if (!image.empty())
                        add(image);
                    if (!alpha.empty())
                        add(alpha);
                }
    return files;
}

struct Reference {
    int width = 1024, height = 768;
    std::vector<ImageFile> images;
};

// What the reference start-up opens and decodes, taken from one start-up of the showcase.
const Reference& reference()
{
    static const Reference r = [] {
        Reference out;
        const fs::path here = fs::current_path();
        reset_globals();
        auto app = std::make_unique<Bench>(folder(true).string());
        if (app->start_up()) {
            if (app->window()) {
                const auto size = app->window()->client_size();
                out.width = size.x;
                out.height = size.y;
            }
            out.images = loaded_image_files(*app);
        }
        app.reset();
        fs::current_path(here);
        return out;
    }();
    return r;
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

// With draw_images, the frame draws every decoded image (ReferenceFrame); without, it is
// only cleared.
bool reference_start_up(const Reference& r, std::vector<ImageLib::ImagePtr>& held,
                        const std::function<void()>& at_first_frame = {}, int decoders = 0,
                        bool draw_images = false)
{
    // With decoders, the images decode on that many threads of their own, started
    // before the window is made and joined before the frame counts as shown: the least a
    // start-up that loads in the background does.
    std::vector<std::thread> threads;
    std::vector<std::vector<ImageLib::ImagePtr>> decoded(std::size_t(std::max(decoders, 0)));
    paklib::PakInterface pak(false);
    pak.MountPakFile((folder(true) / "main.pak").string());
    for (int t = 0; t < decoders; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = std::size_t(t); i < r.images.size(); i += std::size_t(decoders)) {
                std::uint32_t size = 0;
                if (const unsigned char* bytes = pak.record_data(r.images[i].name, size))
                    decoded[std::size_t(t)].push_back(fw::decode_image(r.images[i].format, bytes, size));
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
        for (const ImageFile& file : r.images) {
            std::uint32_t size = 0;
            if (const unsigned char* bytes = pak.record_data(file.name, size))
                held.push_back(fw::decode_image(file.format, bytes, size));
        }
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

void BM_StartupToFirstShowcaseFrame(benchmark::State& state)
{
    const bool pak = state.range(0) != 0;
    const fs::path root = folder(pak);
    const fs::path here = fs::current_path();
    double rss = 0;
    const auto start = [&] {
        reset_globals();
        return std::make_unique<Bench>(root.string())->start_up();
    };
    if (!korvo::bench::start_once_untimed(state, here, start, "the showcase did not start"))
        return;
    for (auto _ : state) {
        reset_globals();
        auto app = std::make_unique<Bench>(root.string());
        if (!app->start_up()) {
            state.SkipWithError("the showcase did not start");
            break;
        }
        state.PauseTiming();
        rss = resident_mb();
        app.reset();
        fs::current_path(here);
        state.ResumeTiming();
    }
    // In this process, after the start-ups before: the figure taken before the fresh
    // processes measured it (BM_ResidentAfterStartup).
    state.counters["resident_MB_in_process"] = rss;
    state.SetLabel(pak ? "main.pak" : "loose folder");
}
BENCHMARK(BM_StartupToFirstShowcaseFrame)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

// First argument 0: the images decoded one after the other on the starting thread; 4: on
// four threads of their own while the window is made, as the showcase's loaders decode
// its images beside its start-up. Second argument 1: the frame draws every image from a
// texture of its own; 0: the frame is only cleared.
void BM_ReferenceStartup(benchmark::State& state)
{
    const Reference& r = reference();
    const int decoders = int(state.range(0));
    const bool draw_images = state.range(1) != 0;
    std::size_t pixels = 0;
    {
        // Untimed, as the showcase's sides start once before they are timed.
        std::vector<ImageLib::ImagePtr> held;
        if (!reference_start_up(r, held, {}, decoders, draw_images)) {
            state.SkipWithError("no OpenGL 3.3 core window");
            return;
        }
    }
    for (auto _ : state) {
        std::vector<ImageLib::ImagePtr> held;
        bool paused = false;
        const bool started = reference_start_up(r, held, [&] {
            state.PauseTiming(); // closing the window is not part of the start-up
            paused = true;
        }, decoders, draw_images);
        if (paused)
            state.ResumeTiming();
        if (!started) {
            state.SkipWithError("no OpenGL 3.3 core window");
            break;
        }
        pixels = 0;
        for (const auto& image : held)
            pixels += image ? image->pixel_count() : 0;
    }
    state.counters["images"] = double(r.images.size());
    state.counters["decoded_MB"] = double(pixels) * 4 / (1024.0 * 1024.0);
    std::string label = "window, GL context, images decoded";
    label += decoders > 0 ? " on 4 threads" : "";
    label += draw_images ? ", one frame drawing them" : ", one frame cleared";
    state.SetLabel(label);
}
BENCHMARK(BM_ReferenceStartup)
    ->Args({0, 0})
    ->Args({4, 0})
    ->Args({0, 1})
    ->Args({4, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- Resident memory, each side in a fresh process ---------------------------------------

constexpr const char* resident_variable = "KORVO_BENCH_SHOWCASE_RESIDENT";
// The monotonic clock's reading (ns) when the measuring process was spawned.
constexpr const char* spawned_variable = "KORVO_BENCH_SHOWCASE_SPAWNED_NS";

// What a fresh process answers: its resident memory after start-up, the wall time from
// its spawning to its first frame and the processor time all its threads took by then.
struct FreshStartup {
    double resident_mb = -1;
    double wall_ms = -1;
    double cpu_ms = -1;
};

// Runs this program again to start one side up and answer what it measured.
FreshStartup start_fresh_process(const char* side)
{
    const std::string answer = korvo::bench::run_this_program_again({{resident_variable, side}}, spawned_variable);
    FreshStartup measured;
    if (answer.empty())
        return measured;
    measured.resident_mb = korvo::bench::answer_field(answer, "resident_MB=");
    measured.wall_ms = korvo::bench::answer_field(answer, "startup_ms=");
    measured.cpu_ms = korvo::bench::answer_field(answer, "cpu_ms=");
    return measured;
}

// The reference's window size and images, handed to the fresh process in a file so
// that it need not start the showcase to learn them.
fs::path reference_file()
{
    static const fs::path file = [] {
        const fs::path path = fs::temp_directory_path() / "korvo_bench_showcase" / "reference.txt";
        const Reference& r = reference();
        std::ofstream out(path);
        out << r.width << ' ' << r.height << '\n';
        for (const ImageFile& image : r.images)
            out << int(image.format) << ' ' << image.name << '\n';
        return path;
    }();
    return file;
}

void BM_ResidentAfterStartup(benchmark::State& state)
{
    static const char* const sides[] = {"pak", "loose", "reference", "reference drawn"};
    const char* side = sides[state.range(0)];
    reference_file();
    double mb = 0;
    for (auto _ : state)
        mb = start_fresh_process(side).resident_mb;
    if (mb < 0)
        state.SkipWithError("the measuring process failed");
    state.counters["resident_MB"] = mb;
    state.SetLabel(side);
}
BENCHMARK(BM_ResidentAfterStartup)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

// The start-up a player waits for: a fresh process, from its spawning to its first frame
// (the reference's: to its frame presented and its images decoded), with the libraries
// loaded for the first time. The time shown is that wall time; cpu_ms is the processor
// time of all the process's threads by then.
void BM_StartupInFreshProcess(benchmark::State& state)
{
    static const char* const sides[] = {"pak", "loose", "reference", "reference drawn"};
    const char* side = sides[state.range(0)];
    reference_file();
    double cpu = 0;
    for (auto _ : state) {
        const FreshStartup run = start_fresh_process(side);
        if (run.wall_ms < 0) {
            state.SkipWithError("the measuring process failed");
            break;
        }
        state.SetIterationTime(run.wall_ms / 1000.0);
        cpu += run.cpu_ms;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.SetLabel(side);
}
BENCHMARK(BM_StartupInFreshProcess)->DenseRange(0, 3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// In the measuring process: the wall time since it was spawned and the processor time
// of all its threads so far.
void print_startup_times()
{
    const char* spawned = std::getenv(spawned_variable);
    const double wall = spawned ? double(korvo::bench::monotonic_ns() - std::atoll(spawned)) / 1e6 : -1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("startup_ms=%f\ncpu_ms=%f\n", wall, cpu);
}

Reference read_reference(const fs::path& path)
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

// The side a fresh process measures: prints its resident memory after start-up, with
// what the start-up made still held.
int measure_resident(const std::string& side)
{
    if (side == "reference" || side == "reference drawn") {
        std::vector<ImageLib::ImagePtr> held;
        // Measured with its window open, as the showcase is.
        const auto at_first_frame = [] {
            print_startup_times();
            std::printf("resident_MB=%f\n", resident_mb());
            print_resident_owners();
        };
        return reference_start_up(read_reference(folder(true).parent_path() / "reference.txt"), held, at_first_frame,
                                  0, side == "reference drawn")
                   ? 0
                   : 1;
    }
    reset_globals();
    auto app = std::make_unique<Bench>(folder(side == "pak").string());
    if (!app->start_up())
        return 1;
    print_startup_times();
    std::printf("resident_MB=%f\n", resident_mb());
    std::fflush(stdout);
    print_resident_owners();
    std::_Exit(0); // the measure is taken; tearing the showcase down is not
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* side = std::getenv(resident_variable))
        return measure_resident(side);
    return korvo::bench::run_benchmarks(argc, argv);
}
