// The animation tool's readable source: whole numbers stay within what the engine stores,
// and image names stay where the engine looks for them.
#include <gtest/gtest.h>

#include <string>

#include "a3d_source.h"
#include "engine/a3d/scene.h"

namespace {

using korvo::engine::a3d::Animation;

// Builds a one-object animation around the given pieces. The attributes are pasted into the start
// tag and the children between the tags, so both must be well-formed as they stand. A refused
// source gives a null pointer and a message in error.
std::shared_ptr<Animation> from_object(const std::string& attributes, const std::string& children, std::string& error)
{
    return korvo::tools::animation_from_source(
        "<animation><object name=\"o\" width=\"4\" height=\"4\" " + attributes + ">" + children + "</object></animation>",
        error);
}

TEST(A3dSource, NumbersAndNamesTheEngineCannotKeepAreRefused)
{
    // Only a part of the message is compared, so the rows can spell out as much or as little of
    // the wording as matters to them.
    struct Case {
        const char* attributes;
        const char* children;
        const char* error_part;
    };
    // The folder rule goes by where a path ends up: "a/../../sun" steps down once and up twice, so
    // it leaves. The names are raw strings, and their backslashes reach the parser as written.
    for (const Case& c : std::initializer_list<Case>{
             {R"(texture="t" z_order="1e14")", "", "z_order=\"1e14\" is not a whole number"},
             {R"(texture="t" z_order="-1e14")", "", "z_order"},
             {R"(texture="t" z_order="2.5")", "", "z_order"},
             {R"(texture="t" draw_mode="3e9")", "", "draw_mode=\"3e9\" is not a whole number from 0 to 2"},
             {R"(texture="t" draw_mode="-1")", "", "draw_mode"},
             {R"(texture="t" draw_mode="1.5")", "", "draw_mode"},
             {R"(texture="c:sun")", "", "texture=\"c:sun\" leaves the animation's folder"},
             {R"(texture="~/sun")", "", "leaves the animation's folder"},
             {R"(texture="/usr/share/sun")", "", "leaves the animation's folder"},
             {R"(texture="\\share\sun")", "", "leaves the animation's folder"},
             {R"(texture="../sun")", "", "leaves the animation's folder"},
             {R"(texture="a/../../sun")", "", "leaves the animation's folder"},
             {R"(texture="t")", R"(<frames time="0.1"><frame name="../up"/></frames>)", "<frame> name=\"../up\" leaves"},
             {R"(texture="t")", R"(<frames time="0.1"><frame name="D:\up"/></frames>)", "leaves the animation's folder"},
         }) {
        // A fresh string for each row keeps an earlier message from satisfying the search.
        std::string error;
        EXPECT_FALSE(from_object(c.attributes, c.children, error)) << c.attributes << c.children;
        EXPECT_NE(std::string::npos, error.find(c.error_part)) << c.attributes << c.children << ": " << error;
    }
}

TEST(A3dSource, NumbersAndNamesWithinReachAreKept)
{
    std::string error;
    // These values sit on the permitted side: draw_mode 2 is the top of its range, and
    // "a/../sun_1" goes down and back up without leaving the folder.
    auto a = from_object(R"(texture="scenes/sun" z_order="-16777216" draw_mode="2")",
                         R"(<frames time="0.1"><frame name="a/../sun_1"/><frame name="2.svg"/></frames>)", error);
    ASSERT_TRUE(a) << error;
    const auto& object = *a->objects().at(0);
    EXPECT_EQ(-16777216, object.z_order());
    EXPECT_EQ(2, object.material().draw_mode());
    EXPECT_EQ("scenes/sun", object.material().diffuse_map().name());
    // Stops the test before the first frame is indexed below.
    ASSERT_EQ(2u, object.material().diffuse_map().frames().size());
    // The name is kept as written, not shortened to "sun_1".
    EXPECT_EQ("a/../sun_1", object.material().diffuse_map().frames()[0].name);
}

} // namespace
