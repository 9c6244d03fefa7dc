// Sprites group into packets by texture in insertion order, each packet draws its normal
// sprites and then its additive ones, and every sprite's quad, colour and rotation come
// from that sprite alone.
#include "game/scene/sprites/sprite_batch.h"

#include "engine/gui/animation_spot.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::game::gui::SpriteBatch;

std::shared_ptr<fw::MemoryImage> texture(int w = 16, int h = 16)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(0xFFFFFFFFu);
    return image;
}

SpriteBatch::Item sprite(std::shared_ptr<fw::Image> tex, float x = 0, float y = 0)
{
    SpriteBatch::Item item;
    item.texture = std::move(tex);
    item.source = {0, 0, 10, 20};
    item.position = {x, y};
    return item;
}

TEST(SpriteBatch, ConsecutiveSpritesOfOneTextureMakeOnePacket)
{
    const auto a = texture(), b = texture();
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<fw::Image>> textures;
        std::vector<std::pair<std::shared_ptr<fw::Image>, std::size_t>> packets;
    };
    const std::vector<Case> cases = {
        {"empty batch", {}, {}},
        {"only textureless sprites", {nullptr, nullptr}, {}},
        {"A A B A", {a, a, b, a}, {{a, 2}, {b, 1}, {a, 1}}},
        {"a textureless sprite does not split", {a, nullptr, a}, {{a, 2}}},
        {"one texture throughout", {b, b, b, b, b}, {{b, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteBatch batch;
        for (const auto& t : c.textures)
            batch.add(sprite(t));
        fw::MemoryImage target(32, 32);
        fw::Graphics g(&target);
        batch.draw(g);
        ASSERT_EQ(batch.packets().size(), c.packets.size());
        for (std::size_t i = 0; i < c.packets.size(); ++i) {
            EXPECT_EQ(batch.packets()[i].texture, c.packets[i].first);
            EXPECT_EQ(batch.packets()[i].items.size(), c.packets[i].second);
        }
        EXPECT_EQ(batch.items().size(), c.textures.size()) << "drawing leaves the sprite list as it is";
    }
}

TEST(SpriteBatch, AddingAnElementOfTheListCopiesItFirst)
{
    SpriteBatch batch;
    batch.add(sprite(texture(), 3, 4));
    for (int i = 0; i < 40; ++i)
        batch.add(batch.items().front());
    EXPECT_EQ(batch.items().back().position.x, 3);
    EXPECT_EQ(batch.items().back().position.y, 4);
}

TEST(SpriteBatch, NormalSpritesDrawBeforeAdditiveOnesAndTheModeComesBack)
{
    const auto tex = texture();
    SpriteBatch::Packet packet;
    packet.texture = tex;
    for (bool additive : {true, false, true, false, false}) {
        auto item = sprite(tex);
        item.additive = additive;
        packet.items.push_back(item);
    }
    const auto t = SpriteBatch::build_triangles(packet);
    EXPECT_EQ(t.normal_count, 6);
    EXPECT_EQ(t.additive_count, 4);

    SpriteBatch batch;
    for (const auto& item : packet.items)
        batch.add(item);
    fw::MemoryImage target(32, 32);
    fw::Graphics g(&target);
    g.SetDrawMode(fw::DRAWMODE_MULTIPLY);
    batch.draw(g);
    EXPECT_EQ(g.GetDrawMode(), fw::DRAWMODE_MULTIPLY);
}

TEST(SpriteBatch, EachSpritesColourComesFromItsOwnAlpha)
{
    const auto tex = texture();
    // A larger packet first, so the shared arrays hold colours of other sprites.
    SpriteBatch::Packet big;
    big.texture = tex;
    for (int i = 0; i < 8; ++i) {
        auto item = sprite(tex);
        item.alpha_value = 7;
        big.items.push_back(item);
    }
    SpriteBatch::build_triangles(big);
    ASSERT_GE(SpriteBatch::scratch_capacity(), 16u);

    struct Case {
        int alpha;
        std::uint32_t color;
    };
    for (const Case c : {Case{255, 0xFFFFFFFFu}, Case{128, 0x80FFFFFFu}, Case{0, 0x00FFFFFFu}}) {
        SpriteBatch::Packet packet;
        packet.texture = tex;
        auto item = sprite(tex);
        item.alpha_value = c.alpha;
        packet.items.push_back(item);
        const auto t = SpriteBatch::build_triangles(packet);
        for (int tri = 0; tri < 2; ++tri)
            for (int v = 0; v < 3; ++v)
                EXPECT_EQ(t.normal[tri][v].color, c.color) << "alpha " << c.alpha;
    }
}

TEST(SpriteBatch, QuadsScaleAboutTheirCentreAndTurnAboutTheirPivot)
{
    const auto tex = texture(20, 40);
    struct Case {
        const char* name;
        float scale, rotation;
        float left, top, right, bottom;
    };
    const float half_pi = 1.5707964f;
    const std::vector<Case> cases = {
        {"plain", 1, 0, 0, 0, 10, 20},
        {"scaled twice", 2, 0, -5, -10, 15, 30},
        {"a quarter turn about the centre", 1, half_pi, -5, 5, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteBatch::Packet packet;
        packet.texture = tex;
        auto item = sprite(tex);
        item.scale = c.scale;
        item.rotation = c.rotation;
        item.rotation_center = {5, 10};
        packet.items.push_back(item);
        const auto t = SpriteBatch::build_triangles(packet);
        float l = 1e9f, tp = 1e9f, r = -1e9f, b = -1e9f;
        for (int tri = 0; tri < 2; ++tri)
            for (int v = 0; v < 3; ++v) {
                l = std::min(l, t.normal[tri][v].x);
                r = std::max(r, t.normal[tri][v].x);
                tp = std::min(tp, t.normal[tri][v].y);
                b = std::max(b, t.normal[tri][v].y);
            }
        EXPECT_NEAR(l, c.left, 1e-4f);
        EXPECT_NEAR(tp, c.top, 1e-4f);
        EXPECT_NEAR(r, c.right, 1e-4f);
        EXPECT_NEAR(b, c.bottom, 1e-4f);
        // The texture coordinates span the source rectangle of a 20 × 40 texture.
        EXPECT_FLOAT_EQ(t.normal[1][2].u, 0.5f);
        EXPECT_FLOAT_EQ(t.normal[1][2].v, 0.5f);
    }
}

TEST(SpriteBatch, ASpotBecomesASpriteOfItsCurrentFrame)
{
    korvo::engine::AnimationSpot spot;
    spot.set_animation(texture(16, 8));
    spot.set_position_f({3.5f, 2.25f});
    spot.set_alpha(128.0f / 255.0f);
    spot.set_additive(true);
    spot.set_play_time(1);
    spot.play();
    SpriteBatch::Item item;
    korvo::game::gui::sprite_from_spot(item, spot);
    EXPECT_EQ(item.texture, spot.image());
    EXPECT_EQ(item.alpha(), 128);
    EXPECT_TRUE(item.additive);
    EXPECT_FLOAT_EQ(item.position.x, 3.5f);
    EXPECT_FLOAT_EQ(item.position.y, 2.25f);
    EXPECT_FLOAT_EQ(item.width(), float(spot.frame_rect().width));

    korvo::engine::AnimationSpot empty;
    SpriteBatch::Item untouched;
    korvo::game::gui::sprite_from_spot(untouched, empty);
    EXPECT_FALSE(untouched.texture);
}

} // namespace
