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

using korvo::game::scene::SpriteBatch;

// Every call makes a new image. Packets are told apart by the image object, so two textures with
// equal pixels still count as different.
std::shared_ptr<fw::MemoryImage> texture(int w = 16, int h = 16)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(0xFFFFFFFFu);
    return image;
}

// The source rectangle makes the quad 10 wide and 20 high, with its top left corner at the given
// position while the sprite is neither scaled nor turned.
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
    // Only neighbours are joined: in A A B A the last A opens a third packet, although a packet
    // for that texture exists already, because joining them would change the drawing order.
    const std::vector<Case> cases = {
        {"empty batch", {}, {}},
        {"only textureless sprites", {nullptr, nullptr}, {}},
        {"A A B A", {a, a, b, a}, {{a, 2}, {b, 1}, {a, 1}}},
        {"a textureless sprite does not split", {a, nullptr, a}, {{a, 2}}},
        {"one texture throughout", {b, b, b, b, b}, {{b, 5}}},
    };
    // Each case in a fresh batch, and all of them one after another in one batch that is
    // cleared and refilled, as a frame does: the packets of the last draw leave nothing
    // in the next.
    SpriteBatch refilled;
    for (const bool fresh : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fresh ? " in a fresh batch" : " in a refilled batch"));
            SpriteBatch made;
            // The fresh pass uses a new batch for each case; the other pass keeps one batch alive
            // across all the cases, so leftovers of an earlier draw would show up in the counts.
            SpriteBatch& batch = fresh ? made : refilled;
            batch.clear();
            // Sprite i stands at x = i; the packets hold the textured ones in order.
            std::vector<float> textured;
            for (std::size_t i = 0; i < c.textures.size(); ++i) {
                // The x position serves as the sprite's number. For the textures a, none, a the
                // packed positions must be 0 and 2, while items() still holds all three sprites.
                batch.add(sprite(c.textures[i], float(i)));
                if (c.textures[i])
                    textured.push_back(float(i));
            }
            fw::MemoryImage target(32, 32);
            fw::Graphics g(&target);
            // The packets are read after drawing, since they belong to the last draw and not to
            // add().
            batch.draw(g);
            ASSERT_EQ(batch.packets().size(), c.packets.size());
            std::vector<float> packed;
            for (std::size_t i = 0; i < c.packets.size(); ++i) {
                EXPECT_EQ(batch.packets()[i].texture, c.packets[i].first);
                EXPECT_EQ(batch.packets()[i].items.size(), c.packets[i].second);
                for (const SpriteBatch::Item& item : batch.packets()[i].items)
                    packed.push_back(item.position.x);
            }
            EXPECT_EQ(packed, textured) << "the sprites of this draw, in order";
            EXPECT_EQ(batch.items().size(), c.textures.size()) << "drawing leaves the sprite list as it is";
        }
}

TEST(SpriteBatch, AddingAnElementOfTheListCopiesItFirst)
{
    SpriteBatch batch;
    batch.add(sprite(texture(), 3, 4));
    // The argument refers to an element of the batch's own list. Growing the list can move its
    // elements, so add() has to copy the sprite before it makes room. Forty additions give the
    // list many chances to grow, and a late copy would lose the position (3, 4).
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
    // The two kinds are mixed on purpose, so that the split has to sort them and can't rely on the
    // order of insertion.
    for (bool additive : {true, false, true, false, false}) {
        auto item = sprite(tex);
        item.additive = additive;
        packet.items.push_back(item);
    }
    // A sprite is a quad of two triangles: three normal sprites give 6 and two additive ones give
    // 4.
    const auto t = SpriteBatch::build_triangles(packet);
    EXPECT_EQ(t.normal_count, 6);
    EXPECT_EQ(t.additive_count, 4);

    SpriteBatch batch;
    for (const auto& item : packet.items)
        batch.add(item);
    fw::MemoryImage target(32, 32);
    fw::Graphics g(&target);
    // A mode set by the caller beforehand, so the check after drawing can tell a restored mode
    // from one that draw() left behind.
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
    // Called just for what it leaves in the shared arrays: eight sprites of two triangles fill 16
    // entries with alpha 7. A colour not written again for the next packet would then show as 7.
    SpriteBatch::build_triangles(big);
    ASSERT_GE(SpriteBatch::scratch_capacity(), 16u);

    struct Case {
        int alpha;
        std::uint32_t color;
    };
    // Alpha goes into the top byte over plain white, so 128, which is 0x80, gives 0x80FFFFFF.
    // Alpha 0 keeps the white in the lower bytes.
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
    // The 10 x 20 sprite has its centre at (5, 10). Scale 2 reaches 10 to each side and 20 up and
    // down, giving -5 to 15 and -10 to 30. A quarter turn swaps the half sizes 5 and 10, giving -5
    // to 15 across and 5 to 15 down.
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
        // The pivot is measured from the sprite's top left corner, and (5, 10) puts it at the
        // centre.
        item.rotation_center = {5, 10};
        packet.items.push_back(item);
        const auto t = SpriteBatch::build_triangles(packet);
        // The limits start far outside any result, so the first vertex replaces them all and the
        // loop ends with the box around both triangles.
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
        // The last vertex of the second triangle is the bottom right corner: 10 of 20 pixels
        // across and 20 of 40 down give 0.5 for both.
        EXPECT_FLOAT_EQ(t.normal[1][2].v, 0.5f);
    }
}

// Every corner of a turned quad lies at its own distance from the pivot, its bearing
// grown by the angle: a scaled sprite turned by an angle off the quarters, about a pivot
// off its centre.
TEST(SpriteBatch, EveryCornerOfATurnedQuadKeepsItsDistanceFromThePivot)
{
    const auto tex = texture(20, 40);
    SpriteBatch::Packet packet;
    packet.texture = tex;
    auto item = sprite(tex, 30, 40);
    item.scale = 1.5f;
    item.rotation = 0.7f;
    item.rotation_center = {2, 15};
    packet.items.push_back(item);
    const auto t = SpriteBatch::build_triangles(packet);
    // The unturned corners, scaled about the centre (35, 50), and the pivot.
    const float l = 27.5f, tp = 35.f, r = 42.5f, b = 65.f;
    // The pivot scales along with the sprite: (2, 15) becomes (3, 22.5) from the scaled corner
    // (27.5, 35), so it lies at (30.5, 57.5).
    const float cx = l + 2 * 1.5f, cy = tp + 15 * 1.5f;
    // Works in polar form, apart from whatever matrix the batch uses: the distance to the pivot is
    // kept and 0.7 is added to the bearing. The top left corner starts 3 to the left of the pivot
    // and 22.5 above it, about 22.7 away, and must stay that far.
    auto turned = [&](float x, float y) {
        const float d = std::hypot(x - cx, y - cy), phi = std::atan2(y - cy, x - cx) + 0.7f;
        return std::pair<float, float>{cx + d * std::cos(phi), cy + d * std::sin(phi)};
    };
    // The order of the vertices is part of the check: top left, top right, bottom left, then top
    // right, bottom left, bottom right. The two triangles share the diagonal between the second
    // and third corners.
    const std::pair<float, float> expected[2][3] = {{turned(l, tp), turned(r, tp), turned(l, b)},
                                                    {turned(r, tp), turned(l, b), turned(r, b)}};
    for (int tri = 0; tri < 2; ++tri)
        for (int v = 0; v < 3; ++v) {
            EXPECT_NEAR(t.normal[tri][v].x, expected[tri][v].first, 1e-3f) << tri << " " << v;
            EXPECT_NEAR(t.normal[tri][v].y, expected[tri][v].second, 1e-3f) << tri << " " << v;
        }
}

TEST(SpriteBatch, ASpotBecomesASpriteOfItsCurrentFrame)
{
    korvo::engine::AnimationSpot spot;
    spot.set_animation(texture(16, 8));
    spot.set_position_f({3.5f, 2.25f});
    // The spot takes alpha as a fraction and the sprite holds it as a whole number, so 128/255 has
    // to come back as exactly 128.
    spot.set_alpha(128.0f / 255.0f);
    spot.set_additive(true);
    spot.set_play_time(1);
    spot.play();
    SpriteBatch::Item item;
    korvo::game::scene::sprite_from_spot(item, spot);
    EXPECT_EQ(item.texture, spot.image());
    EXPECT_EQ(item.alpha(), 128);
    EXPECT_TRUE(item.additive);
    EXPECT_FLOAT_EQ(item.position.x, 3.5f);
    EXPECT_FLOAT_EQ(item.position.y, 2.25f);
    // The width is that of the spot's current frame, which need not be the width of the whole
    // texture.
    EXPECT_FLOAT_EQ(item.width(), float(spot.frame_rect().width));

    // A spot without an animation has no image to give, and the sprite must end up without a
    // texture, which the batch then leaves out of its packets.
    korvo::engine::AnimationSpot empty;
    SpriteBatch::Item untouched;
    korvo::game::scene::sprite_from_spot(untouched, empty);
    EXPECT_FALSE(untouched.texture);
}

} // namespace
