/*
 * Builds a Maker from generated PNG layers and checks what add_places writes when it adds the
 * Maker's pieces to a marking source. The fixture sets the screen size and image folder in the
 * shared configuration, answers overwrite questions and saves the layers in a temporary folder.
 * Each test then runs a table of small sources through add_places, removing earlier output first,
 * and reads back the written XML. Refused sources must report failure with an error text, and
 * where files are checked, leave none.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data_access/config.h"
#include "base/log_capture.h"
#include "game/logic/objs_from_images/objs_from_images.h"
#include "places_source.h"
#include "png_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace math = korvo::math;
using namespace korvo::game::logic::objs_from_images;
using korvo::StrDup;

// The configuration and the full-screen layers share this size, so a piece's place in its layer is
// its place on the screen.
constexpr int screen_w = 1024, screen_h = 768;

// A layer of w x h with an opaque rectangle (x, y, rw, rh); everything else transparent.
fw::MemoryImage layer(int w, int h, int x, int y, int rw, int rh)
{
    fw::MemoryImage image(w, h);
    // Both ranges leave out their end, so x = 10 with a width of 40 fills columns 10 to 49.
    // Nothing is clipped here: callers keep the rectangle inside the layer.
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i)
            image.SetPixel(i, j, fw::argb(255, 200, 40, 40));
    return image;
}

class ObjsFromImages : public testing::Test {
protected:
    ObjsFromImages()
    {
        // These settings are global to the program, so they are made here, before a test builds
        // its Maker.
        korvo::engine::app_config().set_int("screen/@lx", screen_w);
        korvo::engine::app_config().set_int("screen/@ly", screen_h);
        korvo::engine::app_config().set_string("data/@objects_images_folder", (m_dir / "images").string());
        set_overwrite_question([this](const std::string&, const std::string&) {
            ++m_questions;
            return m_answer;
        });
    }
    // The handler captures this fixture, so it is taken away before the fixture's members are
    // gone; left in place, it would point at a destroyed object.
    ~ObjsFromImages() override { set_overwrite_question(nullptr); }

    std::string put(const std::string& name, const fw::MemoryImage& image)
    {
        // The source layers go in a folder apart from the configured images folder.
        const std::string path = (m_dir / "art" / name).string();
        EXPECT_TRUE(save_png_file(path, image)) << path;
        return path;
    }
    // A full-screen layer with its visible part at (x, y).
    std::string put_at(const std::string& name, int x, int y, int w = 40, int h = 30)
    {
        return put(name, layer(screen_w, screen_h, x, y, w, h));
    }

    korvo::test::TempDir m_dir;
    bool m_answer = true;
    int m_questions = 0;
};

} // namespace

namespace {

TEST_F(ObjsFromImages, PlaceIdsStayWithinTheMarkingsIntegers)
{
    // Two pieces mean that each source needs two new ids in a row, which decides the limits below.
    const Maker maker("lvl", {put_at("cup.png", 10, 10), put_at("plate.png", 100, 10)});
    ASSERT_EQ(2u, maker.placements().size());
    struct Case {
        const char* source;
        const char* first_id; // of the added places; null when the source is refused
    };
    // New ids start at next_place_id, or one above the highest place without it: place 4 gives 5
    // and 6. Starting at 2147483646 the second piece gets 2147483647, the largest 32-bit integer.
    // Starting one higher, or after a place with id 2147483646, the second id would not fit and
    // the source is refused.
    for (const Case& c : std::initializer_list<Case>{
             {R"(<marking><place id="4"/></marking>)", "5"},
             {R"(<marking next_place_id="2147483646"><place id="3"/></marking>)", "2147483646"},
             {R"(<marking next_place_id="2147483647"><place id="3"/></marking>)", nullptr},
             {R"(<marking><place id="2147483646"/></marking>)", nullptr},
             {R"(<marking><place id="9223372036854775807"/></marking>)", nullptr},
             {R"(<marking next_place_id="9223372036854775807"/>)", nullptr},
         }) {
        const fs::path in = m_dir / "marking.xml", out = m_dir / "placed.xml";
        std::ofstream(in) << c.source;
        // The output of an accepted case would otherwise still be there when a refused one checks
        // that nothing was written.
        fs::remove(out);
        std::string error;
        const bool placed = add_places(in.string(), out.string(), maker, nullptr, error);
        EXPECT_EQ(c.first_id != nullptr, placed) << c.source << ": " << error;
        if (!placed) {
            EXPECT_FALSE(error.empty()) << c.source;
            EXPECT_FALSE(fs::exists(out)) << c.source;
            continue;
        }
        std::ifstream written(out);
        const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        // The source's own places have no obj_name, so an id directly followed by that attribute
        // can only belong to an added place.
        EXPECT_NE(std::string::npos, text.find(std::string("id=\"") + c.first_id + "\" obj_name")) << text;
    }
}

} // namespace

namespace {

// The surfaces of a source leave the copy the marking tool reads and reach the level's
// own list, checked: an unknown way of holding or a rectangle without size is refused and
// nothing is written.
TEST_F(ObjsFromImages, SurfacesLeaveTheMarkingForTheLevelsOwnList)
{
    const Maker maker("lvl", {put_at("cup.png", 10, 10)});
    struct Case {
        const char* source;
        bool placed;
        // Each surface reads as hold, rect and name with spaces between and a bar at the end. One
        // without a name therefore shows a space before its bar, as in "hang 0;0;5;5 |".
        const char* listed; // the written list's surfaces, in order
    };
    // The accepted surfaces stand on both sides of a place and must keep their order. The refused
    // ones have an unknown hold, no hold, a width of zero, three numbers, five numbers and a width
    // that is not finite.
    for (const Case& c : std::initializer_list<Case>{
             {R"(<marking/>)", true, ""},
             {R"(<marking><surface hold="rest" rect="46;166.5;278;10" name="shelf"/><place id="1"/>)"
              R"(<surface hold="hang" rect="0;0;5;5"/><surface hold="inside" rect="1;2;3;4"/></marking>)",
              true, "rest 46;166.5;278;10 shelf|hang 0;0;5;5 |inside 1;2;3;4 |"},
             {R"(<marking><surface hold="float" rect="0;0;5;5"/></marking>)", false, ""},
             {R"(<marking><surface rect="0;0;5;5"/></marking>)", false, ""},
             {R"(<marking><surface hold="rest" rect="0;0;0;5"/></marking>)", false, ""},
             {R"(<marking><surface hold="rest" rect="0;0;5"/></marking>)", false, ""},
             {R"(<marking><surface hold="rest" rect="0;0;5;5;9"/></marking>)", false, ""},
             {R"(<marking><surface hold="rest" rect="0;0;inf;5"/></marking>)", false, ""},
         }) {
        SCOPED_TRACE(c.source);
        const fs::path in = m_dir / "marking.xml", out = m_dir / "placed.xml", list = m_dir / "surfaces.xml";
        std::ofstream(in) << c.source;
        fs::remove(out);
        fs::remove(list);
        std::string error;
        ASSERT_EQ(c.placed, add_places(in.string(), out.string(), maker, nullptr, error, list.string())) << error;
        if (!c.placed) {
            // The error has to mention the surface, so a refusal for some other reason doesn't
            // pass.
            EXPECT_NE(std::string::npos, error.find("surface")) << error;
            EXPECT_FALSE(fs::exists(out));
            // Neither file may appear, so the surfaces can't be refused after the marking has been
            // left written.
            EXPECT_FALSE(fs::exists(list));
            continue;
        }
        pugi::xml_document placed, surfaces;
        ASSERT_TRUE(placed.load_file(out.c_str()));
        EXPECT_FALSE(placed.child("marking").child("surface")) << "the marking tool refuses what it does not know";
        // The list must load even for a source without surfaces, so a file with a root element is
        // written then too.
        ASSERT_TRUE(surfaces.load_file(list.c_str()));
        std::string listed;
        for (pugi::xml_node surface : surfaces.child("surfaces").children("surface"))
            listed += std::string(surface.attribute("hold").value()) + " " + surface.attribute("rect").value() + " " +
                      surface.attribute("name").value() + "|";
        EXPECT_EQ(c.listed, listed);
    }
}

// A level whose window shows only part of the scene gets places only for the pieces that
// start inside it; a size that is not one is refused.
TEST_F(ObjsFromImages, SceneryWithinASizeLeavesOutThePiecesBeyondIt)
{
    // The cup starts at (10, 10) and the plate at (100, 10); the sizes below are chosen around
    // these corners.
    const Maker maker("lvl", {put_at("cup.png", 10, 10), put_at("plate.png", 100, 10)});
    ASSERT_EQ(2u, maker.placements().size());
    struct Case {
        const char* source;
        bool placed;
        bool cup, plate;
    };
    // A piece is kept when its start is strictly less than the size both ways. The plate at x =
    // 100 is left out by a width of 100 and kept by 101, though it reaches far beyond that edge. A
    // height of 10 leaves out both pieces, which start at y = 10. A zero, a single number or words
    // are refused.
    for (const Case& c : std::initializer_list<Case>{
             {R"(<marking/>)", true, true, true},
             {R"(<marking scenery_within="50;50"/>)", true, true, false},
             {R"(<marking scenery_within="100;50"/>)", true, true, false},
             {R"(<marking scenery_within="101;50"/>)", true, true, true},
             {R"(<marking scenery_within="50;10"/>)", true, false, false},
             {R"(<marking scenery_within="0;50"/>)", false, false, false},
             {R"(<marking scenery_within="50"/>)", false, false, false},
             {R"(<marking scenery_within="wide;tall"/>)", false, false, false},
         }) {
        const fs::path in = m_dir / "marking.xml", out = m_dir / "placed.xml";
        std::ofstream(in) << c.source;
        fs::remove(out);
        std::string error;
        EXPECT_EQ(c.placed, add_places(in.string(), out.string(), maker, nullptr, error)) << c.source << ": " << error;
        if (!c.placed) {
            EXPECT_FALSE(error.empty()) << c.source;
            continue;
        }
        std::ifstream written(out);
        const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        // An object's name is the Maker's first argument, a slash and the layer's file name
        // without its extension.
        EXPECT_EQ(c.cup, text.find("obj_name=\"lvl/cup\"") != std::string::npos) << c.source << "\n" << text;
        EXPECT_EQ(c.plate, text.find("obj_name=\"lvl/plate\"") != std::string::npos) << c.source << "\n" << text;
        EXPECT_EQ(std::string::npos, text.find("scenery_within")) << "the marking tool does not get it\n" << text;
    }
}

} // namespace
