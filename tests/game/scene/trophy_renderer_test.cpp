// Trophies in the room: a new one of a group replaces the one standing there (never the
// same trophy announced again, never across groups or without a group), a preview of the
// group hides the standing one for that frame only, and a purchase fades in over a second
// with still stars on its outline.
#include "game/scene/effects/trophy_renderer.h"

#include "framework/graphics.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/stars/spot_renderer.h"
#include "imaging/images/memory_image.h"
#include "game/fixtures/visible_alpha_scope.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
namespace lib = korvo::game::lib;

// File and group are what the tests vary to make trophies the same or different; x is there to set
// two of them apart on one target.
lib::ShopItem item(const char* file, const char* group, int x = 10)
{
    lib::ShopItem shop;
    shop.fname = file;
    shop.group = group;
    shop.pos = {x, 20};
    return shop;
}

std::shared_ptr<fw::MemoryImage> square(int side, std::uint32_t argb = 0xFFFFFFFFu)
{
    auto image = std::make_shared<fw::MemoryImage>(side, side);
    image->Fill(argb);
    image->BitsChanged();
    return image;
}

// A trophy that is already fully there: no stars, and an alpha of 255 from the start, so it can be
// drawn without an update. Its 4 x 4 picture has its corner at the item's position.
std::shared_ptr<scene::TrophyAppearRenderer> standing(logic::GamePacketSender& sender, const lib::ShopItem& shop)
{
    return std::make_shared<scene::TrophyAppearRenderer>(&sender, shop, scene::StarEntries{}, square(4), shop.pos, 0,
                                                         255.f);
}

// Building a trophy is what announces it. Nothing is sent by hand here: the second constructor
// alone makes the first trophy expire or stay.
TEST(TrophyAppear, ANewTrophyReplacesOnlyTheOneStandingInItsGroup)
{
    struct Case {
        const char* what;
        lib::ShopItem first, second;
        bool first_stays;
    };
    // The last case has equal groups, both empty, and still nothing is replaced: an empty group
    // means no group, so comparing the strings alone would not be enough.
    const Case cases[] = {
        {"same group, another trophy", item("vase.png", "shelf"), item("lamp.png", "shelf"), false},
        {"the same trophy again", item("vase.png", "shelf"), item("vase.png", "shelf"), true},
        {"another group", item("vase.png", "shelf"), item("lamp.png", "window"), true},
        {"no group", item("vase.png", ""), item("lamp.png", ""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A sender per case keeps the cases apart, and being declared first it outlives the
        // trophies that hold its address.
        logic::GamePacketSender sender;
        auto first = standing(sender, c.first);
        EXPECT_FALSE(first->expired()) << "its own announcement leaves it standing";
        auto second = standing(sender, c.second);
        EXPECT_EQ(!first->expired(), c.first_stays);
        EXPECT_FALSE(second->expired());
    }
}

// The preview sets a hiding that the next draw uses up, so the number and order of the frames
// drawn below matter.
TEST(TrophyAppear, APreviewOfItsGroupHidesItForThatFrameOnly)
{
    logic::GamePacketSender sender;
    auto trophy = standing(sender, item("vase.png", "shelf"));
    auto lone = standing(sender, item("clock.png", "", 40));
    fw::MemoryImage target(64, 64);
    // One call is one whole frame: the target turns black again and both trophies are drawn.
    // Masking off the alpha leaves 0 for the opaque black background and a non-zero value for a
    // white trophy.
    const auto drawn = [&](int x, int y) {
        target.Fill(0xFF000000u);
        fw::Graphics g(&target);
        trophy->draw(g);
        lone->draw(g);
        return target.GetPixel(x, y) & 0xFFFFFFu;
    };
    // Both trophies must be seen before the preview, or a black pixel afterwards would prove
    // nothing. The points lie one pixel inside the squares at (10, 20) and (40, 20).
    ASSERT_NE(drawn(11, 21), 0u);
    ASSERT_NE(drawn(41, 21), 0u);
    // The previewed trophy is another one of the same group: the group decides the hiding, not the
    // file.
    sender.send(logic::GameAction(logic::game_action_trophy_screen_show,
                                  std::make_shared<scene::GameActionData_Trophy>(item("lamp.png", "shelf"))));
    sender.send(logic::GameAction(logic::game_action_trophy_screen_show,
                                  std::make_shared<scene::GameActionData_Trophy>(item("bell.png", ""))));
    EXPECT_EQ(drawn(11, 21), 0u) << "hidden in the previewed frame";
    EXPECT_NE(drawn(41, 21), 0u) << "a trophy without a group is never hidden";
    EXPECT_NE(drawn(11, 21), 0u) << "back in the next";
}

// Alpha grows with the time passed and stops at 255, while the stars run out on their own and
// leave the trophy standing.
TEST(TrophyAppear, APurchaseFadesInOverASecondWithStillStarsOnItsOutline)
{
    korvo::test::VisibleAlphaScope visible{128.f};
    logic::GamePacketSender sender;
    auto image = std::make_shared<fw::MemoryImage>(12, 12);
    // The border stays transparent so that the outline is that of the inner block, columns and
    // rows 2 to 9, and not the picture's edge.
    image->Fill(0);
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x)
            image->SetPixel(x, y, 0xFFFFFFFFu);
    image->BitsChanged();
    auto trophy = scene::create_take_obj_effect_on_screen(&sender, item("vase.png", "shelf"), image, {100, 50}, 3);
    EXPECT_EQ(trophy->alpha(), 0.f);
    // Without this check an empty list would let the loop below pass without looking at a single
    // star.
    ASSERT_GT(trophy->star_count(), 0u);
    for (const scene::StarEntry& entry : trophy->entries()) {
        const auto p = entry.star->position();
        // On the block's outline, in the room's coordinates.
        EXPECT_GE(p.x, 101.f);
        // The block covers 102 to 109 across and 52 to 59 down once moved by (100, 50); the bounds
        // allow one pixel more on either side. The item's own position, (10, 20), plays no part
        // here.
        EXPECT_LE(p.x, 110.f);
        EXPECT_GE(p.y, 51.f);
        EXPECT_LE(p.y, 60.f);
        EXPECT_EQ(entry.star->velocity().x, 0.f);
        EXPECT_EQ(entry.star->velocity().y, 0.f);
    }
    trophy->update(0.5f);
    // Half a second gives 0.5 x 255 = 127.5, which the cast cuts to 127.
    EXPECT_EQ(static_cast<int>(trophy->alpha()), 127);
    trophy->update(0.6f);
    // After 1.1 s the plain product would be 280.5, so the exact 255 shows that alpha is capped.
    EXPECT_EQ(trophy->alpha(), 255.f);
    EXPECT_EQ(trophy->star_count(), 0u) << "the stars live one second";
    EXPECT_FALSE(trophy->expired());
}

// The action carries no data, so there is no group to compare with; the standing trophy must
// neither read the missing item nor take the message for a replacement.
TEST(TrophyAppear, AnAnnouncementWithoutItsItemIsLoggedAndChangesNothing)
{
    logic::GamePacketSender sender;
    auto trophy = standing(sender, item("vase.png", "shelf"));
    sender.send(logic::GameAction(logic::game_action_trophy_appear));
    EXPECT_FALSE(trophy->expired());
}

} // namespace
