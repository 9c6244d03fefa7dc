#pragma once
// Many small textured quads (rain drops, stars, flying coins) drawn with one triangle
// list per run of sprites that share a texture and draw mode, instead of one draw call
// per sprite. The owner refills the batch each frame and draws it:
//
//   batch.clear();
//   batch.reserve(stars.size());
//   for (auto& star : stars) { SpriteBatch::Item item; sprite_from_spot(item, star); batch.add(item); }
//   batch.draw(g);
//
// Insertion order decides the packets and the drawing order: consecutive sprites of one
// texture make one packet; equal textures separated by another make separate packets.
#include "imaging/images/image.h"
#include "k/math/vector2.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fw {
class Graphics;
}
namespace korvo::engine {
class AnimationSpot;
}

namespace korvo::game::scene {

class SpriteBatch {
public:
    struct SourceRect {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    struct Item {
        std::shared_ptr<fw::Image> texture; // none: never drawn
        SourceRect source;                  // in texture pixels; the sprite's size
        math::Point2F position{};           // the unscaled sprite's top-left corner
        math::Point2F rotation_center{};    // in unscaled sprite pixels from its top-left corner
        float rotation = 0;                 // radians
        float scale = 1;                    // about the sprite's centre
        int alpha_value = 255;
        bool additive = false;

        int alpha() const { return alpha_value; }
        float width() const { return source.right - source.left; }
        float height() const { return source.bottom - source.top; }
    };
    struct Packet {
        std::shared_ptr<fw::Image> texture;
        std::vector<Item> items;
    };
    using Triangle = std::array<fw::TriVertex, 3>;
    // The triangles of one packet, split by draw mode.
    struct PacketTriangles {
        const Triangle* normal = nullptr;
        int normal_count = 0;
        const Triangle* additive = nullptr;
        int additive_count = 0;
    };

    SpriteBatch() = default;
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    void reserve(std::size_t count);
    // The packets of the last draw stay until the next one.
    void clear() { m_items.clear(); }
    void add(const Item& item);
    // Groups and draws every sprite; the sprite list is left as it is.
    void draw(fw::Graphics& g);

    const std::vector<Item>& items() const { return m_items; }
    const std::vector<Packet>& packets() const { return m_packets; }

    // Builds a packet's triangles into the scratch arrays all batches share (they grow
    // to the largest packet seen and never shrink). Valid until the next build.
    static PacketTriangles build_triangles(const Packet& packet);
    static std::size_t scratch_capacity();

private:
    void make_packets();

    std::vector<Item> m_items;
    std::vector<Packet> m_packets;
    std::vector<std::vector<Item>> m_spare_lists; // emptied lists of earlier packets, their room kept
};

// The spot's current frame as a sprite; an item of a spot without image stays as it is.
void sprite_from_spot(SpriteBatch::Item& item, const engine::AnimationSpot& spot);

} // namespace korvo::game::scene
