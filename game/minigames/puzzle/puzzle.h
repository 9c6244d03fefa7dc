#pragma once
// The jigsaw puzzle: a picture cut into pieces along a mask of flat colours lies
// scattered round its board. The player drags the pieces; one released close enough to
// its place flies into it and stays. The game is won when every piece is in place.
// Regions painted opaque black in the mask are fixed pieces, in place from the start.
#include "game/gui/images_cache.h"
#include "game/minigames/frame/image_cutter_by_mask.h"
#include "game/minigames/frame/mini_game.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
class MemoryImage;
} // namespace fw

namespace korvo::game::minigames {
class ZoneCompound;
}

namespace korvo::puzzle {

class Piece;

class PuzzleSettings : public game::minigames::MiniGameSettingsBase {
public:
    // The keys under the entry path; an absent key takes its default unlogged. A
    // malformed number is logged and takes its default too.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    std::string image_fname; // the picture
    std::string mask_fname;  // the cutting mask, of the picture's size
    std::string back_fname;  // the board
    math::Vector2I screen_size{0, 0};
    math::Vector2I image_pos{0, 0}; // the board's top-left corner on the screen
    math::Vector2I piece_shadow_shift{0, 0};
    std::int32_t piece_shadow_alpha = 0;
    std::int32_t piece_attach_distance = 0;
    float piece_attach_initial_speed = 0; // progress per second
    float piece_attach_acceleration = 0;  // progress per second per second
};

// What the host prepares before the game's screen opens: the board and the picture cut
// into pieces.
class PuzzlePrecomputeData : public game::minigames::MiniGamePrecomputeDataBase {
public:
    PuzzlePrecomputeData();
    ~PuzzlePrecomputeData() override;
    // Without the board, the picture or the mask (logged) there are no pieces.
    void compute(const std::shared_ptr<game::minigames::MiniGameSettingsBase>& settings) override;

    std::shared_ptr<fw::Image> back_image;
    std::vector<game::minigames::ImageCutterByMask::Piece> pieces;

private:
    game::gui::ImagesCache m_images_cache;
};

class Puzzle : public game::minigames::MiniGameBase {
public:
    Puzzle();
    ~Puzzle() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // Every piece in place (so at once without pieces).
    bool complete() override;
    void reset();

    const PuzzleSettings& settings() const { return *m_settings; }
    const std::shared_ptr<fw::Image>& back_image() const { return m_back_image; }
    // In the order of the cut; later pieces lie above earlier ones.
    const std::vector<std::shared_ptr<Piece>>& pieces() const { return m_pieces; }
    // The last piece in the list under the cursor that is not attached, or null.
    Piece* topmost_loose_piece_under_cursor() const;
    bool dragging_a_piece() const;
    math::Vector2I cursor() const { return m_settings->cursor_in_game(); }
    // A piece arrived at its place: the lesson counts it as learnt.
    void on_piece_attached() const { m_settings->send_packet_21(); }

    static constexpr const char* catch_sound = "data//sound//game//puzzle//element_catch";
    static constexpr const char* release_correct_sound = "data//sound//game//puzzle//element_release_correct";
    static constexpr const char* release_wrong_sound = "data//sound//game//puzzle//element_release_wrong";

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override {}
    void on_context_release() override {}

private:
    std::shared_ptr<PuzzlePrecomputeData> precompute_of(const PrecomputePtr& precompute) const;
    void create_elements(const PuzzlePrecomputeData& precompute);
    math::Vector2I scattered_position(const game::minigames::ZoneCompound& bands, const fw::MemoryImage& image) const;
    void draw_pieces_count(fw::Graphics& graphics) const;

    std::shared_ptr<PuzzleSettings> m_settings;
    std::shared_ptr<fw::Image> m_back_image;
    std::vector<std::shared_ptr<Piece>> m_pieces;
};

} // namespace korvo::puzzle
