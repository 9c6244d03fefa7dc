// Scene animations as cached resources: shared per file, reloaded in place when the file
// changes, empty for a missing file.
#include <filesystem>

#include <gtest/gtest.h>

#include "a3d_media.h"
#include "engine/a3d_resource.h"
#include "resources/group_resource_manager.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

namespace {

using namespace korvo::test_a3d;
namespace fs = std::filesystem;

struct A3dResources : ::testing::Test {
    A3dResources()
    {
        grm.set_thread_count(1);
        grm.register_loader(korvo::engine::a3d_type(), std::make_shared<korvo::engine::ResourceA3dLoader>());
        grm.start("", "", 0);
    }
    ~A3dResources() override { grm.stop(); }
    void write(const std::string& xml, const std::string& path)
    {
        std::string error;
        ASSERT_TRUE(write_source(xml, path, &error)) << error;
    }

    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here{dir.path()};
    korvo::resources::GroupResourceManager grm;
};

TEST_F(A3dResources, one_animation_per_file_reloaded_in_place)
{
    write(R"(<animation><object name="a" texture="t" width="8" height="8"/></animation>)", "door.a3d");
    auto first = korvo::engine::a3d_resource(grm, "door.a3d");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, korvo::engine::a3d_resource(grm, "door.a3d"));
    ASSERT_EQ(1u, first->objects().size());

    write(R"(<animation><object name="a" texture="t" width="8" height="8"/>
             <object name="b" texture="t" width="8" height="8"/></animation>)",
          "door.a3d");
    fs::last_write_time("door.a3d", fs::last_write_time("door.a3d") + std::chrono::seconds(5));
    grm.check_and_reload();
    EXPECT_EQ(2u, first->objects().size()) << "the holder sees the new content without asking again";
    EXPECT_EQ(first, korvo::engine::a3d_resource(grm, "door.a3d"));
}

TEST_F(A3dResources, a_missing_file_gives_an_empty_handle_until_it_exists)
{
    EXPECT_FALSE(korvo::engine::a3d_resource(grm, "later.a3d"));
    korvo::engine::ResourceA3d empty("later.a3d", "");
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(0u, empty.memory_size());
    write(R"(<animation><object name="a" texture="t" width="8" height="8"/></animation>)", "later.a3d");
    grm.check_and_reload(); // drops the empty resource
    EXPECT_TRUE(korvo::engine::a3d_resource(grm, "later.a3d"));
}

} // namespace
