/*
 * Runs the marking tool as a child process on XML sources and checks its exit status and the
 * binary file it leaves behind. The fixture works in a temporary folder with a small level and a
 * catalogue of two objects, so relative paths mean the same to the test and to the tool. A good
 * source goes through the tool and comes back through LevelMarkingData, where the loaded fields
 * are compared. Broken sources must end in a failure status with no output file.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/logic/level/level_marking_data.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

extern char** environ;

namespace korvo::game::logic {
namespace {

namespace fs = std::filesystem;

// Runs the tool with an argument vector (no shell); answers its exit status.
int run_tool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string tool = LEVEL_MARKING_TOOL;
    argv.push_back(tool.data());
    // The copies give writable characters for argv. The vector is complete before any pointer is
    // taken, since growing it later could move the strings and leave those pointers dangling.
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The path is used as it stands, with no search through PATH. With null file actions and
    // attributes the child inherits the current folder, which the relative arguments rely on.
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // A tool killed by a signal has no exit status and gives -1, so a crash can't pass for the 1
    // or 2 of an orderly refusal.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class LevelMarkingTool : public testing::Test {
protected:
    LevelMarkingTool()
    {
        fs::create_directories("levels");
        std::ofstream("levels/forest.xml") << "<root><level prize=\"1\">"
                                              "<results-default result_default=\"0\" result_default_delta=\"0\"/>"
                                              "<play_params play_mode=\"by_title\"/>"
                                              "<window0 position=\"0;0\" dimensions=\"1024;768\"/>"
                                              "<plane0 dimensions=\"1024;768\"/></level></root>";
        auto data = std::make_shared<ObjsDataManager::Data>();
        // The catalogue is keyed by each object's own name. These are the names the loaded places
        // are looked up by.
        for (const char* name : {"lamp", "vase"}) {
            auto kind = std::make_shared<StaticObjData>();
            kind->name = StrDup(name);
            data->objs[kind->name] = kind;
        }
        m_info.level_path = "levels/forest";
        m_info.catalogue = ObjsDataManager(data);
    }
    // The folder is declared before the member that enters it: members are built in this order,
    // both before the constructor's body writes its relative paths, and destroyed in reverse.
    test::TempDir m_dir;
    test::CurrentFolder m_folder{m_dir.path()};
    LevelInfo m_info;
};

TEST_F(LevelMarkingTool, WrittenMarkingLoadsBack)
{
    const std::string source = std::string(LEVEL_MARKING_SAMPLES) + "/sample_marking.xml";
    // The output stands beside the level's path with .dat added, where load_level picks it up.
    ASSERT_EQ(0, run_tool({source, "levels/forest.dat"}));

    LevelMarkingData data;
    data.load_level(m_info);
    ASSERT_EQ(3u, data.places().size());
    const Place& lamp = data.places()[0];
    EXPECT_EQ(1, lamp.id);
    EXPECT_EQ(StrDup("lamp"), lamp.obj_name());
    EXPECT_TRUE(lamp.everpresent);
    EXPECT_TRUE(lamp.keys.keys().count("metal"));
    ASSERT_EQ(1u, lamp.m_obj_creation_data.positions.size());
    const Position& p = lamp.m_obj_creation_data.positions[0];
    EXPECT_EQ(Point2F(120, 300), p.point);
    EXPECT_EQ(2, p.level());
    EXPECT_EQ(Point2F(-32, -128), p.image_box.corner(0)) << "the box is the image's rectangle about its pivot";
    EXPECT_EQ(-0.5f, p.shadow_box.alpha_factor);

    EXPECT_FALSE(lamp.m_obj_creation_data.shadow_offset) << "a place without one shows the catalogue's";
    EXPECT_EQ(data.places()[1].m_obj_creation_data.shadow_offset, Point2F(-4, 2.5f)) << "its own shadow offset";
    const Position& vase = data.places()[1].m_obj_creation_data.positions[0];
    EXPECT_FLOAT_EQ(1.5f, vase.image_box.scale());
    EXPECT_FLOAT_EQ(0.3f, vase.image_box.angle());
    EXPECT_TRUE(vase.image_box.colourise);

    EXPECT_EQ(20, data.peek_next_place_id());
    EXPECT_TRUE(data.is_place_in_dyn_obj(7));
    EXPECT_FALSE(data.is_place_in_dyn_obj(1));
    ASSERT_EQ(1u, data.stored_dyn_objs().size());
    const DynObjInfo& cupboard = data.stored_dyn_objs()[0];
    EXPECT_EQ("key_small", cupboard.key_name);
    ASSERT_EQ(2u, cupboard.states.size());
    EXPECT_EQ(2u, cupboard.states[1].movement.positions.size());
    EXPECT_EQ(1, data.dyn_obj_state_of_place(7).second);
}

TEST_F(LevelMarkingTool, BadSourceWritesNothing)
{
    // The last case shows that the next id must be strictly greater: 1 is refused when place 1
    // exists.
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"not a marking", "<level/>"},
        {"place without a position", "<marking><place id=\"1\"/></marking>"},
        {"repeated place id",
         "<marking><place id=\"1\"><position point=\"1;1\"/></place><place id=\"1\"><position point=\"1;1\"/></place>"
         "</marking>"},
        {"a point that is not a pair", "<marking><place id=\"1\"><position point=\"12\"/></place></marking>"},
        {"next id not above the places",
         "<marking next_place_id=\"1\"><place id=\"1\"><position point=\"1;1\"/></place></marking>"},
    };
    // The output isn't removed between cases, so a file left by one also fails those after it.
    for (const Case& c : cases) {
        std::ofstream("bad.xml") << c.text;
        EXPECT_EQ(1, run_tool({"bad.xml", "out.dat"})) << c.what;
        EXPECT_FALSE(fs::exists("out.dat")) << c.what;
    }
    // A wrong number of arguments has its own status, apart from the 1 of a bad source.
    EXPECT_EQ(2, run_tool({"only-one-argument"}));
}

} // namespace
} // namespace korvo::game::logic
