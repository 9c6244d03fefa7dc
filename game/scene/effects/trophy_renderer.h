#pragma once
// A trophy standing at its place in the trophy room. A new purchase fades in over a
// second while still stars sit on its outline; a trophy put into the same group of
// places replaces the one standing there, and while the room previews another trophy
// of its group under the cursor the standing one is left out of that frame.
#include <cstdint>
#include <memory>

#include "game/lib/value_readers.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/stars/star_effects.h"
#include "k/math/vector2.h"

namespace fw {
class Image;
class MemoryImage;
} // namespace fw

namespace korvo::game::scene {

// Two shop items are the same trophy when they show the same picture at the same place.
bool same_trophy(const lib::ShopItem& a, const lib::ShopItem& b);

class TrophyAppearRenderer : public EffectRendererBasic {
public:
    // Announces itself (game_action_trophy_appear) through the sender at once.
    TrophyAppearRenderer(logic::GamePacketSender* sender, const lib::ShopItem& item, const StarEntries& stars,
                         std::shared_ptr<fw::Image> image, const math::Point2I& position, std::int32_t level,
                         float alpha);

    bool expired() const override { return m_image == nullptr; }
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    const lib::ShopItem& item() const { return m_item; }
    float alpha() const { return m_alpha; }

private:
    void on_trophy_placed(const logic::GameAction& action);
    void on_trophy_previewed(const logic::GameAction& action);

    lib::ShopItem m_item;
    std::shared_ptr<fw::Image> m_image;
    math::Point2I m_position;
    float m_alpha;
    bool m_skip_image_once = false;
    logic::GamePacketClient m_packets;
};

// A trophy just bought: transparent, with stars on the outline of its visible pixels.
std::shared_ptr<TrophyAppearRenderer> create_take_obj_effect_on_screen(logic::GamePacketSender* sender,
                                                                       const lib::ShopItem& item,
                                                                       const std::shared_ptr<fw::MemoryImage>& image,
                                                                       const math::Point2I& position,
                                                                       std::int32_t level);

} // namespace korvo::game::scene
