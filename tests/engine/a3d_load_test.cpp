// Loading animations with their textures, videos and sound cues, and the cue file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "a3d_media.h"
#include "framework/video_image.h"
#include "k/io/stream.h"
#include "engine/a3d/texture_controllers.h"
#include "platform/os/message_box.h"
#include "support/answered_message_boxes.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

namespace {

using namespace korvo::test_a3d;
namespace fs = std::filesystem;

// Loads animations from real files in a temporary folder that is also the current folder, while
// images and sounds come from a recorder that notes every request. Tests write an animation file,
// usually with small companion files, load it through the animation, the texture cache or a single
// map, and compare both the resulting objects and the recorded requests. The texture cache is
// shared by the whole process, so it is emptied around every test; otherwise images left by one
// test would hide requests that another counts. Image requests are relative paths, lower-cased and
// without an extension, and the recorder's colour table must use that form.
class A3dLoad : public ::testing::Test {
protected:
    void SetUp() override { clear_texture_cache(); }
    void TearDown() override { clear_texture_cache(); }
    // The single byte only makes the file exist. It is no playable sound or video, so callers can
    // check which path was picked but not what was decoded.
    void touch(const std::string& name) const
    {
        // For a bare name such as bell_0.wav the parent is the temporary folder itself. An
        // existing folder is no error, so files can be added to one folder in turn.
        fs::create_directories((dir / name).parent_path());
        dir.write_file(name, "x");
    }
    void write(const std::string& xml, const std::string& path) const
    {
        // The folder is made under the temporary directory but the animation is written to the
        // relative path. The two meet only because the fixture has made that directory the current
        // one.
        fs::create_directories((dir / path).parent_path());
        std::string error;
        // A failed ASSERT leaves only this helper, not the calling test, so a test goes on after a
        // bad description with the failure already recorded.
        ASSERT_TRUE(write_source(xml, path, &error)) << error;
    }
    // A cue file built by hand: a header, then the body the writer gives.
    void write_cues(const std::string& path, const std::function<void(korvo::io::OStream&)>& body) const
    {
        korvo::io::MemStream out;
        out.write_header();
        body(out);
        fs::create_directories((dir / path).parent_path());
        dir.write_file(path, out.str());
    }

    // Declaration order matters: the folder must exist before the next member makes it the current
    // one, and destruction runs in reverse, so that guard goes before the folder does.
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here{dir.path()};
    // GoogleTest builds a new fixture object for each test, so the request lists start empty and
    // the exact counts below hold.
    Pictures pictures;
};

// Door.PNG and door.jpg differ in case and extension but share the stem door, so both objects want
// one image. The text sets no loop flag on the cue or the animation, which two tests rely on.
const char* const two_doors = R"(<animation>
  <object name="a" texture="Door.PNG" width="16" height="16"/>
  <object name="b" texture="door.jpg" width="16" height="16"/>
  <cue name="bell" time="1"/>
</animation>)";

TEST_F(A3dLoad, textures_come_from_the_folder_once_per_stem_and_cues_from_the_files_beside)
{
    write(two_doors, "data/anim/door.a3d");
    // The two numbered files have different extensions on purpose: both belong to the bell cue,
    // and the sounds are requested by path without either extension.
    touch("data/anim/bell_0.ogg");
    touch("data/anim/bell_1.wav");
    pictures.colours["data/anim/door"] = 0xFF00FF00;
    Animation animation;
    ASSERT_TRUE(animation.load("data/anim/door.a3d", report_nothing, pictures));
    ASSERT_EQ(2u, animation.objects().size());
    EXPECT_EQ(std::vector<std::string>{"data/anim/door"}, pictures.asked) << "the second map hits the cache";
    const Map& first = animation.objects()[0]->material().diffuse_map();
    const Map& second = animation.objects()[1]->material().diffuse_map();
    EXPECT_EQ("Door", first.name()) << "the stored name loses its extension";
    EXPECT_EQ("data/anim/", first.folder());
    ASSERT_TRUE(first.image());
    // This compares pointers, so two separately made images of the same colour would fail.
    EXPECT_EQ(first.image(), second.image());

    ASSERT_EQ(1u, animation.sound_cues().size());
    EXPECT_EQ((std::vector<std::string>{"data/anim/bell_0", "data/anim/bell_1"}), pictures.sounds_asked);
    EXPECT_EQ(2u, animation.sound_cues()[0]->sounds.size());
    EXPECT_FALSE(animation.sound_cues()[0]->loop);
}

TEST_F(A3dLoad, the_cache_holds_images_only_while_someone_does)
{
    pictures.colours["data/anim/door"] = 0xFF00FF00;
    // This spelling and the later ones reach the same entry: case, backslashes, the extension and
    // a missing final slash make no difference to the key.
    ImagePtr held = TextureCache::instance().get("Door.PNG", "Data\\Anim\\", pictures, report_nothing);
    ASSERT_TRUE(held);
    EXPECT_EQ(held, TextureCache::instance().get("door.jpg", "data/anim", pictures, report_nothing));
    EXPECT_EQ(1u, pictures.asked.size());
    // This was the last owner, as the image returned inside the check above was a temporary. The
    // cache does not keep the image alive, so the next get must load again and the request count
    // goes from 1 to 2.
    held.reset();
    EXPECT_TRUE(TextureCache::instance().get("door", "data/anim/", pictures, report_nothing));
    EXPECT_EQ(2u, pictures.asked.size()) << "a dead entry loads again";
    // An empty name gives no image even though the folder is one that worked above.
    EXPECT_FALSE(TextureCache::instance().get("", "data/anim/", pictures, report_nothing));
}

TEST_F(A3dLoad, loading_threads_share_the_cache)
{
    // Several loads missing one key at once may each load it; every one gets an image, and
    // once one is stored and held the others hit it.
    struct Slow : AnimationLoaderBase {
        // Atomic because load_image can run on several of the threads at once.
        std::atomic<int> loads{0};
        ImagePtr load_image(const std::string&) override
        {
            ++loads;
            // The pause widens the gap between a miss and the store, so that other threads are
            // likely to miss the same key meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return plain_image(4, 0xFFFFFFFF);
        }
    } slow;
    // One slot per thread: each thread writes only its own element and the vector is not resized,
    // so no lock is needed. The slots also keep the loaded images alive, without which the cache
    // entry would die between calls.
    std::vector<ImagePtr> held(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < held.size(); ++i)
        threads.emplace_back([&, i] {
            // Eight threads asking 20 times make 160 requests, yet at most 8 loads are accepted:
            // one for each thread's first miss.
            for (int n = 0; n < 20; ++n)
                held[i] = TextureCache::instance().get("tile", "shared/", slow, report_nothing);
        });
    for (std::thread& t : threads)
        t.join();
    for (const ImagePtr& image : held)
        EXPECT_TRUE(image);
    EXPECT_LE(slow.loads.load(), int(held.size())) << "after the first store the key is served from the cache";
    const ImagePtr cached = TextureCache::instance().get("tile", "shared/", slow, report_nothing);
    // A new load would return a pointer that none of the slots holds, so finding it among them
    // shows the entry was served from the cache.
    EXPECT_NE(held.end(), std::find(held.begin(), held.end(), cached)) << "the stored image is one a load made";
}

TEST_F(A3dLoad, missing_textures_are_reported_by_mode)
{
    // Collects the message boxes raised from here on, so the three report modes can be told apart
    // by counting. The recorder has no colours in this test, so every request for an image gives
    // null.
    korvo::test::AnsweredMessageBoxes recorder;
    EXPECT_FALSE(TextureCache::instance().get("wall", "data/x/", pictures, report_message_box));
    ASSERT_EQ(1u, recorder.boxes.size());
    EXPECT_EQ("File :data/x/wall not found!", recorder.boxes[0].text);
    EXPECT_EQ("Error", recorder.boxes[0].title);
    EXPECT_FALSE(TextureCache::instance().get("wall", "data/x/", pictures, report_nothing));
    EXPECT_FALSE(TextureCache::instance().get("wall", "data/x/", pictures, report_log));
    // Still the one box from the first call: neither the silent mode nor the log mode raises one.
    EXPECT_EQ(1u, recorder.boxes.size());
    // Failures are not remembered: three gets of the same missing key make three requests, so a
    // picture that appears later can still be found.
    EXPECT_EQ(3u, pictures.asked.size()) << "a missing image is asked for again";
}

TEST_F(A3dLoad, maps_named_after_a_video_play_it)
{
    // The fake support has to stay installed for the whole test, because the loop and the framed
    // map below both load names that have video files.
    korvo::engine::a3d::VideoSupportGuard videos(std::make_shared<FakeVideos>());
    // water gets both kinds of file to show that the .ogv is chosen over the .ivf, while Fire_Loop
    // has only the .ivf to fall back on.
    touch("v/water.ogv");
    touch("v/water.ivf");
    touch("v/Fire_Loop.ivf");
    struct Case {
        const char* name;
        VideoSupport::Kind kind;
        // The expected flag follows the _Loop in the name: Fire_Loop.png loses its extension,
        // finds v/Fire_Loop.ivf with its case kept and loops, while water does not.
        bool looping;
        std::string path;
    } cases[] = {
        {"water", VideoSupport::Kind::theora, false, "v/water.ogv"},
        {"Fire_Loop.png", VideoSupport::Kind::vp8, true, "v/Fire_Loop.ivf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map;
        map.set_name(c.name);
        map.load_texture(pictures, "v/", report_nothing);
        // The cast gives null when an ordinary picture was loaded instead of a video, and the
        // ASSERT below then stops the test before the pointer is used.
        auto* video = dynamic_cast<FakeVideo*>(map.image().get());
        ASSERT_NE(nullptr, video);
        EXPECT_EQ(c.kind, video->kind);
        EXPECT_EQ(c.path, video->path);
        EXPECT_EQ(c.looping, video->looping);
        // This has to be an ASSERT, since front() on an empty list is undefined.
        ASSERT_EQ(1u, map.controllers().size());
        const auto& controller = *map.controllers().front();
        EXPECT_NE(nullptr, dynamic_cast<const MapVideoTextureController*>(&controller));
        // 3.5 is the duration the fake support reports for every video, so the controller's end
        // was taken from the video itself.
        EXPECT_EQ(3.5f, controller.end());
        EXPECT_EQ(c.looping ? 1 : 0, controller.loop_mode());
        // Loading has already attached a controller, so this second call checks that the list
        // stays at one.
        map.attach_video_controller(c.looping);
        EXPECT_EQ(1u, map.controllers().size()) << "the controller is replaced, not doubled";
    }
    // The name still matches v/water.ogv, but a map with frames loads each frame as a picture,
    // here v/w0 and v/w1, and shows the first of them as its own image.
    Map framed;
    framed.set_name("water");
    framed.frames().resize(2);
    framed.frames()[0].name = "w0";
    framed.frames()[1].name = "w1";
    pictures.colours["v/w0"] = 0xFFFF0000;
    pictures.colours["v/w1"] = 0xFF0000FF;
    framed.load_texture(pictures, "v/", report_nothing);
    EXPECT_EQ(nullptr, dynamic_cast<FakeVideo*>(framed.image().get())) << "frames ignore videos";
    ASSERT_EQ(2u, framed.frame_images().size());
    EXPECT_EQ(framed.frame_images()[0], framed.image());
}

TEST_F(A3dLoad, without_a_video_support_of_their_own_maps_open_framework_videos)
{
    touch("v/clip.ivf"); // no real clip: the image stays blank, with the reason logged
    Map map;
    map.set_name("clip");
    map.load_texture(pictures, "v/", report_nothing);
    EXPECT_NE(nullptr, dynamic_cast<fw::VideoImage*>(map.image().get()));
    EXPECT_EQ(1u, map.controllers().size());
    // The time reaches the image and is kept there even though the clip could not be opened.
    map.set_video_time(0.5f);
    EXPECT_EQ(0.5f, static_cast<fw::VideoImage&>(*map.image()).time());
}

TEST_F(A3dLoad, set_texture_matches_names_without_case_or_extension)
{
    auto image = plain_image(4, 0xFFFFFFFF);
    Map plain;
    plain.set_name("door");
    EXPECT_TRUE(plain.set_texture("DOOR", image));
    EXPECT_EQ(image, plain.image());
    // The extension is dropped from the map's stored name before comparing, so door.png accepts
    // DOOR.
    Map with_extension;
    with_extension.set_name("door.png");
    EXPECT_TRUE(with_extension.set_texture("DOOR", image));
    EXPECT_FALSE(with_extension.set_texture("window", image));
    Map framed;
    framed.set_name("door");
    // One frame is enough for the map to refuse a single picture: the name matches, yet the call
    // returns false and the image stays null.
    framed.frames().resize(1);
    EXPECT_FALSE(framed.set_texture("door", image));
    EXPECT_FALSE(framed.image());
}

// A screen's own picture goes on every object's diffuse map of that name; the alpha
// maps keep theirs, and a name no map has changes nothing.
TEST_F(A3dLoad, an_animation_puts_a_picture_on_every_diffuse_map_of_its_name)
{
    auto image = plain_image(4, 0xFFFFFFFF);
    auto kept = plain_image(2, 0xFF000000);
    Animation animation;
    // Loupe.png and loupe should both match LOUPE, and frame is the one that should not. Every
    // alpha map is named loupe as well, so a search that included alpha maps would replace the
    // kept picture.
    for (const char* name : {"Loupe.png", "frame", "loupe"}) {
        auto object = std::make_shared<Object>();
        object->material().diffuse_map().set_name(name);
        object->material().alpha_map().set_name("loupe");
        object->material().alpha_map().set_image(kept);
        animation.objects().push_back(object);
    }
    EXPECT_FALSE(animation.set_texture("lens", image));
    for (const ObjectPtr& object : animation.objects())
        EXPECT_FALSE(object->material().diffuse_map().image());
    // True means at least one map took the picture: here the first and third objects do and the
    // second does not.
    EXPECT_TRUE(animation.set_texture("LOUPE", image));
    const auto& objects = animation.objects();
    EXPECT_EQ(image, objects[0]->material().diffuse_map().image());
    EXPECT_FALSE(objects[1]->material().diffuse_map().image());
    EXPECT_EQ(image, objects[2]->material().diffuse_map().image());
    for (const ObjectPtr& object : objects)
        EXPECT_EQ(kept, object->material().alpha_map().image()) << "second maps are never touched";
}

TEST_F(A3dLoad, cue_files_of_every_version)
{
    // The oldest layout puts the time before the name, and the entry carries no version of its
    // own.
    auto old_entry = [](korvo::io::OStream& out, float t, const std::string& name) {
        out.write_pod(t);
        out.write_string(name);
    };
    // A record starts with its own version, separate from the file's, and holds only the fields
    // that version has: the name first, from 2 on the time and two flag bytes, and from 3 on the
    // stop time.
    auto record = [](korvo::io::OStream& out, std::int32_t version, const std::string& name, float t, bool flags,
                     float stop) {
        out.write_pod(version);
        out.write_string(name);
        if (version >= 2) {
            out.write_pod(t);
            // The two bytes come back as the cue's loop and fade_in, and one parameter sets both.
            out.write_byte(flags ? 1 : 0);
            out.write_byte(flags ? 1 : 0);
        }
        if (version >= 3)
            out.write_pod(stop);
    };
    struct Case {
        const char* what;
        std::function<void(korvo::io::OStream&)> body;
        std::vector<std::string> names;
        std::vector<float> times;
        // This applies to each cue's own loop and fade_in, while the last field is the flag of the
        // whole animation, stored as the final byte of the file.
        bool flags;
        float stop;
        bool loop;
    };
    const Case cases[] = {
        {"version 0 sorts by time, equal times in file order",
         [&](korvo::io::OStream& o) {
             o.write_pod(std::int32_t(0));
             o.write_pod(std::int32_t(3));
             // Times 2, 1, 2 must come out as bell, door, wind. The sort has to be stable, or door
             // and wind could change places.
             old_entry(o, 2.f, "door");
             old_entry(o, 1.f, "bell");
             old_entry(o, 2.f, "wind");
             o.write_byte(1);
         },
         {"bell", "door", "wind"},
         {1.f, 2.f, 2.f},
         false,
         0.f,
         true},
        {"version 1 keeps only the name and the time given first",
         [&](korvo::io::OStream& o) {
             o.write_pod(std::int32_t(1));
             o.write_pod(std::int32_t(1));
             // This time stands outside the record and wins: the cue gets 0.5, while the record's
             // 9, its set flags and its stop time of 4 are all dropped.
             o.write_pod(0.5f);
             record(o, 3, "door", 9.f, true, 4.f);
             o.write_byte(0);
         },
         {"door"},
         {0.5f},
         false,
         0.f,
         false},
        {"version 2 reads a counted list",
         [&](korvo::io::OStream& o) {
             o.write_pod(std::int32_t(2));
             // This version has an extra integer ahead of the count of 1, where version 3 goes
             // straight to the count.
             o.write_pod(std::int32_t(-2));
             o.write_pod(std::int32_t(1));
             record(o, 2, "door", 3.f, true, 0.f);
             o.write_byte(0);
         },
         {"door"},
         {3.f},
         true,
         0.f,
         false},
        {"version 3 reads every field",
         [&](korvo::io::OStream& o) {
             o.write_pod(std::int32_t(3));
             o.write_pod(std::int32_t(1));
             record(o, 3, "door", 3.f, true, 5.f);
             o.write_byte(1);
         },
         {"door"},
         {3.f},
         true,
         5.f,
         true},
        {"a truncated list keeps what was read and the loop flag",
         [&](korvo::io::OStream& o) {
             o.write_pod(std::int32_t(3));
             // The count promises five records, but the data ends just after the version of the
             // second. The one complete record is kept, and the loop flag, never reached, stays
             // false.
             o.write_pod(std::int32_t(5));
             record(o, 3, "door", 3.f, false, 0.f);
             o.write_pod(std::int32_t(3));
         },
         {"door"},
         {3.f},
         false,
         0.f,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case rewrites the same file. The stream and the animation are local to the loop
        // body, so the file is closed and no cue carries over to the next case.
        write_cues("cues.snd", c.body);
        korvo::io::IFStream in("cues.snd");
        Animation animation;
        animation.read_sound_cues(in);
        // Must stop the case on a mismatch, because the loop below indexes the cues by the
        // expected count.
        ASSERT_EQ(c.names.size(), animation.sound_cues().size());
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const Animation::SoundInfo& cue = *animation.sound_cues()[i];
            EXPECT_EQ(c.names[i], cue.name);
            EXPECT_EQ(c.times[i], cue.time);
            EXPECT_EQ(c.flags, cue.loop != 0);
            EXPECT_EQ(c.flags, cue.fade_in != 0);
            EXPECT_EQ(c.stop, cue.stop_time);
        }
        EXPECT_EQ(c.loop, animation.sound_loop());
    }
}

TEST_F(A3dLoad, cue_sounds_loops_and_names_that_leave_the_folder)
{
    write(R"(<animation sound_loop="1">
  <object name="a" texture="door" width="16" height="16"/>
  <cue name="Rain_Loop" time="0"/>
  <cue name="wind" time="1"/>
  <cue name="../../outside" time="2"/>
</animation>)",
          "data/anim/rain.a3d");
    touch("data/anim/Rain_Loop_0.ogg");
    touch("data/anim/Rain_Loop_1.wav");
    Animation animation;
    ASSERT_TRUE(animation.load("data/anim/rain.a3d", report_nothing, pictures));
    EXPECT_TRUE(animation.sound_loop());
    ASSERT_EQ(3u, animation.sound_cues().size());
    const auto& rain = *animation.sound_cues()[0];
    EXPECT_EQ(2u, rain.sounds.size());
    EXPECT_TRUE(rain.loop);
    EXPECT_TRUE(rain.fade_in);
    // The recorder makes a sound for any name, so this one counts although no wind file exists on
    // disk.
    EXPECT_EQ(1u, animation.sound_cues()[1]->sounds.size()) << "no numbered file: the bare name";
    // From data/anim the two steps up lead out of the animation's folder. The cue itself stays in
    // the list with its name and time, but gets no sound and makes no request.
    EXPECT_TRUE(animation.sound_cues()[2]->sounds.empty());
    EXPECT_EQ((std::vector<std::string>{"data/anim/Rain_Loop_0", "data/anim/Rain_Loop_1", "data/anim/wind"}),
              pictures.sounds_asked)
        << "a cue name that leaves the folder is never looked up";
}

TEST_F(A3dLoad, an_animation_without_a_folder_finds_its_files_beside_it)
{
    // With no slash in the path the folder is empty, so the names must be requested bare, as door
    // and bell_0, with no separator put in front.
    write(
        R"(<animation><object name="a" texture="door" width="16" height="16"/><cue name="bell" time="0"/></animation>)",
        "door.a3d");
    touch("bell_0.wav");
    pictures.colours["door"] = 0xFFFFFFFF;
    Animation animation;
    ASSERT_TRUE(animation.load("door.a3d", report_nothing, pictures));
    EXPECT_EQ(std::vector<std::string>{"door"}, pictures.asked);
    ASSERT_EQ(1u, animation.sound_cues().size()) << "the cue file is door.snd, not /door.snd";
    EXPECT_EQ(std::vector<std::string>{"bell_0"}, pictures.sounds_asked);
}

TEST_F(A3dLoad, without_an_image_source_the_default_loader_decodes_the_file_beside)
{
    // The texture says .png but only a .tga is written, so the file has to be found by its stem.
    write(R"(<animation><object name="a" texture="wall.png" width="16" height="16"/></animation>)", "anim/w.a3d");
    // A 2 x 2 uncompressed 32-bit TGA of one colour (blue, green, red, alpha bytes).
    std::string tga(18, '\0');
    // The header fields are little-endian: type 2 is uncompressed true colour, bytes 12 and 14 are
    // the low bytes of width and height, and the descriptor 0x28 means 8 alpha bits with the top
    // row first.
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 32;
    tga[17] = 0x28;
    for (int i = 0; i < 4; ++i)
        tga += std::string("\x30\x20\x10\xff", 4);
    dir.write_file("anim/wall.tga", tga);
    auto animation = load_animation("anim/w.a3d", report_nothing);
    ASSERT_TRUE(animation);
    auto* image = dynamic_cast<fw::MemoryImage*>(animation->objects()[0]->material().diffuse_map().image().get());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(2, image->GetWidth());
    // The file bytes 30 20 10 FF are blue, green, red and alpha, which read as an ARGB value give
    // 0xFF102030.
    EXPECT_EQ(0xFF102030u, image->GetPixel(1, 1));
}

TEST_F(A3dLoad, missing_and_damaged_files_fail)
{
    Animation animation;
    EXPECT_FALSE(animation.load("nothing.a3d", report_nothing, pictures));
    EXPECT_EQ(nullptr, load_animation("nothing.a3d", report_nothing));

    write(two_doors, "whole.a3d");
    std::string bytes;
    {
        // The inner block closes the file before the copy is made, and binary mode keeps the bytes
        // exact, so the cut copy differs from the whole one only in length.
        std::ifstream in(dir / "whole.a3d", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    dir.write_file("cut.a3d", bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(animation.load("cut.a3d", report_nothing, pictures)) << "a truncated body is a failure";
    EXPECT_EQ(nullptr, load_animation("cut.a3d", report_nothing));
    // The same object has already failed to load twice, which shows that a failure does not stop a
    // later load from succeeding.
    EXPECT_TRUE(animation.load("whole.a3d", report_nothing, pictures));
    EXPECT_FALSE(animation.sound_loop()) << "a file without the flag";
}

} // namespace
