#pragma once
// The pipe game: a board of pipe pieces, some fixed, the others turned a quarter at a
// time by the player, clockwise with the select button and counter-clockwise with the
// context button. Water leaves the first cell of each named pair through its openings
// and runs through the passages of resting pieces; the game is won once it enters the
// second cell of every pair through one of its openings.
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/pipe/pipe_element.h"
#include "game/minigames/pipe/pipe_settings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}

namespace korvo::pipe {

class PipeConnection : public game::minigames::MiniGameBase {
public:
    static constexpr const char* rotation_sound = "data//sound//game//pipe//rotation";
    // How many times a board that starts solved is turned at random again.
    static constexpr int reshuffles_max = 10;

    PipeConnection();
    ~PipeConnection() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // Every pair joined through resting pieces; true at once without pairs.
    bool complete() override;
    // Drops the settings and the board; the images already loaded stay with the game.
    virtual void reset();

    const PipeSettings* settings() const { return m_settings.get(); }
    // In cell-index order.
    const std::vector<std::shared_ptr<PipeElement>>& elements() const { return m_elements; }
    PipeElement* element_at(const math::Vector2I& cell) const;
    // The element under a point in game coordinates, or none.
    PipeElement* element_at_point(const math::Vector2I& point) const;
    PipeElement* element_under_cursor() const;
    // Whether the water of some pair enters the cell through one of its sides.
    bool reached(const math::Vector2I& cell);
    // Whether the cell is the second cell of some pair.
    bool is_target(const math::Vector2I& cell) const;
    // The image at the path, loaded once; a missing one is remembered as missing.
    std::shared_ptr<fw::Image> image(const std::string& path);
    // A piece began or ended a move, or turned: the water's ways are found again.
    void on_board_changed() { m_reached_valid = false; }

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override {}
    void on_context_press() override;
    void on_context_release() override {}

private:
    void build_board();
    // Refuses (logged) a board without cells or without pairs to connect, or with a pair
    // off the board, none of which could ever be won.
    bool check_playable();
    void click(std::int32_t direction);
    // Searches the water's way from the pair's first cell; with the target, true as soon
    // as the second cell is entered through an opening. Each cell the water enters
    // through a side of its own is added to the reached marks when they are given.
    bool search_flow(const PipeNeedConnect& pair, bool stop_at_target, std::vector<bool>* reached);
    bool at_rest(std::int32_t index) const;

    std::shared_ptr<PipeSettings> m_settings;
    std::vector<std::shared_ptr<PipeElement>> m_elements;
    std::map<std::string, std::shared_ptr<fw::Image>> m_images;
    // The search's marks of (cell, side) visited, indexed cell + side x cell count, and
    // its stack of (cell index, side) left to follow; kept to spare allocations.
    std::vector<bool> m_visited;
    std::vector<std::pair<std::int32_t, int>> m_stack;
    std::vector<bool> m_reached;
    bool m_reached_valid = false;
};

} // namespace korvo::pipe
