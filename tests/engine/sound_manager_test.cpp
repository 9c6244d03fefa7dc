// The framework's sound manager where the application draws: an Ogg Vorbis file is read
// and its headers checked when it is loaded, and decoded when it is first asked for. What
// it answers must be what a load on another thread, decoded at once, answers.
#include "framework/sound_manager.h"

#include "gui_app_fixture.h"
#include "platform/audio_fixtures.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace fx = audio_fixtures;

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SoundManagerOnTheMainThread, loads_answer_as_a_load_decoded_at_once_and_keep_their_file)
{
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here{dir.path()};
    korvo::test::HeadlessApp app((dir.path() / "program").string());
    const fs::path folder = fs::current_path();
    const auto write = [&](const std::string& name, const std::string& bytes) {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    write("sounds/tone.ogg", text(fx::vorbis(fx::sine(440, 22050, 3000, 2), 2, 22050)));
    write("sounds/broken.ogg", "OggS and nothing a decoder can read");
    write("sounds/blip.wav", text(fx::wav(1, 1, 22050, 16, fx::pcm16({1, 2, 3, 4}))));

    fw::SoundManager here_manager(false), there_manager(false);
    struct Case {
        const char* name;
        bool loads;
    };
    const Case cases[] = {{"sounds/tone", true}, {"sounds/broken", false}, {"sounds/blip", true}, {"sounds/none", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int there = -2;
        std::thread([&] { there = there_manager.load(c.name); }).join();
        const int here_id = here_manager.load(c.name);
        ASSERT_EQ(c.loads, here_id >= 0) << "a file whose headers do not read fails at its load";
        ASSERT_EQ(c.loads, there >= 0);
        if (!c.loads)
            continue;
        EXPECT_EQ(here_id, here_manager.load(c.name)) << "loaded once, decoded or not";
        EXPECT_EQ(there_manager.file_name(there), here_manager.file_name(here_id));
    }
    EXPECT_EQ(2, here_manager.loaded_count());

    // The files go before anything asks for the sounds: what was read is what decodes.
    fs::remove_all(folder / "sounds");
    for (const char* name : {"sounds/tone", "sounds/blip"}) {
        SCOPED_TRACE(name);
        const int here_id = here_manager.load(name), there = there_manager.load(name);
        ASSERT_GE(here_id, 0);
        EXPECT_DOUBLE_EQ(there_manager.length(there), here_manager.length(here_id));
        EXPECT_GT(here_manager.length(here_id), 0.0);
        EXPECT_EQ(there_manager.data_size(there), here_manager.data_size(here_id));
        EXPECT_NE(nullptr, here_manager.new_instance(here_id));
    }
    EXPECT_NEAR(3000.0 / 22050.0, here_manager.length(here_manager.load("sounds/tone")), 1e-9);

    // A slot released before its first use is free again, and nothing plays from it.
    const int tone = here_manager.load("sounds/tone");
    here_manager.release(tone);
    EXPECT_EQ(nullptr, here_manager.new_instance(tone));
    EXPECT_EQ(0.0, here_manager.length(tone));
    EXPECT_EQ(1, here_manager.loaded_count());
}

} // namespace
