// The animation tool: sample descriptions become files the game's reader loads as written.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "k/io/stream.h"
#include "engine/a3d/scene.h"
#include "engine/a3d/texture_controllers.h"
#include "support/temp_dir.h"

// Starts the built animation tool as a child process on XML sources and judges it by its exit
// status and by what Animation::read makes of the output. run_tool starts the tool and waits for
// it, and load reads the output back. Each test works in its own TempDir, so no file carries over
// from one to the other.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace korvo;
using namespace korvo::engine::a3d;

// Runs the tool with an argument vector (no shell); answers its exit status.
int run_tool(std::vector<std::string> args)
{
    std::string tool = A3D_ANIM_TOOL;
    // The pointers lead into tool and into the by-value args, so neither may change before the
    // spawn. posix_spawn wants writable char pointers, which data() on a non-const string gives.
    std::vector<char*> argv{tool.data()};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The path is used as given, without a PATH search. Failures in here answer -1, which no exit
    // status can equal, so a crashed tool is not taken for a refusal.
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool load(const std::string& path, Animation& animation)
{
    io::IFStream in(path);
    return in.is_open() && animation.read(in);
}

TEST(A3dAnimTool, SampleAnimationsLoadAsDescribed)
{
    test::TempDir dir;
    std::string out = (dir / "sun.a3d").string();
    ASSERT_EQ(0, run_tool({std::string(A3D_ANIM_SAMPLES) + "/sun.xml", out}));
    Animation a;
    ASSERT_TRUE(load(out, a));
    ASSERT_EQ(2u, a.objects().size());
    const Object& sun = *a.objects()[0];
    EXPECT_EQ("sun", sun.name());
    EXPECT_EQ(Object::static_mesh, sun.kind());
    EXPECT_EQ(4u, sun.mesh().vertices().size());
    EXPECT_EQ("sun", sun.material().diffuse_map().name());
    ASSERT_EQ(2u, sun.material().diffuse_map().frames().size());
    EXPECT_EQ(4.f, a.play_time());
    EXPECT_TRUE(a.is_cyclic());
    ASSERT_TRUE(a.point_exists("rays"));
    // Half way up at one second; the drawing space has y downwards.
    EXPECT_FLOAT_EQ(0.f, a.object_transformation("rays", 1.f).m[3][1]);
    EXPECT_FLOAT_EQ(-40.f, a.object_transformation("rays", 2.f).m[3][1]);
    a.set_time(3.f); // ping-pong: the end of the first pass, where it is hidden
    EXPECT_LT(a.objects()[1]->visibility(), 0.01f);
}

TEST(A3dAnimTool, WrongSourcesWriteNothing)
{
    test::TempDir dir;
    struct Case {
        const char* source;
        int status;
    };
    // The output path is the same for each case, so a file left by one would fail the following
    // ones too.
    for (Case c : {Case{"<animation><object texture=\"t\" width=\"0\" height=\"4\"/></animation>", 1},
                   Case{"<animation><object texture=\"t\" width=\"4\" height=\"4\"><alpha time=\"1\"/>"
                        "<alpha time=\"1\"/></object></animation>",
                        1},
                   Case{"<animation><object width=\"4\" height=\"4\"/></animation>", 1},
                   Case{"<animation><object texture=\"t\" width=\"x\" height=\"4\"/></animation>", 1},
                   Case{"<scene/>", 1}}) {
        dir.write_file("bad.xml", c.source);
        std::string out = (dir / "bad.a3d").string();
        EXPECT_EQ(c.status, run_tool({(dir / "bad.xml").string(), out})) << c.source;
        EXPECT_FALSE(fs::exists(out));
    }
    // One argument instead of two gives 2, distinct from the 1 of a refused source.
    EXPECT_EQ(2, run_tool({"only_one"}));
}

} // namespace
