#pragma once
// Restore places: a memory game. Each iteration shows a few items at places in the
// picture; once their appearing animations have played out they are gone, and the player
// clicks where they were, one mark per item. With as many marks as items the iteration is
// judged: it succeeds when every item can be paired with a mark of its own within the
// permissible error. The marks show the verdict, and after a pause the next iteration
// begins. The places are random (inside a box or on the bright pixels of a mask), and the
// game is won after a number of successful iterations; or they are the named points of
// the completion animation, and the game is won once every point has been restored.
// The counter text fills "%success%" (successful iterations), "%success_need%" (the
// successes a random game needs), "%total%" (iterations played) and, for the fixed
// places, "%places_restored%" and "%places_total%", which tell the player the goal.
#include "engine/a3d/animation_render.h"
#include "game/gui/images_cache.h"
#include "game/gui/universal_drawer.h"
#include "game/lib/value_readers.h"
#include "game/minigames/frame/mini_game.h"
#include "k/math/rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fw {
class Image;
}
namespace korvo::engine {
class TextSpot;
}
namespace korvo::game::minigames {
class MaskImage;
}

namespace korvo::restore_places {

class RestorePlacesSettings : public game::minigames::MiniGameSettingsBase {
public:
    // The lang_xml_path value that asks for random places instead of the completion
    // animation's points.
    static constexpr const char* random_places_mode = "generate_random";
    // More items per iteration are logged and bounded: a typing slip in the data would
    // otherwise make the game build millions of animations.
    static constexpr int items_num_max = 256;

    // The keys under the entry path; the required ones are logged when missing and take
    // their defaults. The counts needed only in random mode are required only there.
    void load(const engine::XmlReader& reader, const std::string& entry) override;
    bool random_places() const { return lang_xml_path == random_places_mode; }

    std::string graphics_dir;
    std::string background_file_path;
    std::string lang_xml_path;
    std::string state_show_items_cursor_id;
    std::string state_user_input_cursor_id;
    std::string state_iteration_complete_cursor_id;
    std::string state_game_complete_cursor_id;
    std::int32_t iterations_success_need = 2;
    std::int32_t items_num = 0;
    // Left, top, right, bottom of the box the random places lie in without a mask.
    math::RectF items_box{0, 0, 0, 0};
    std::string items_positions_mask;
    float items_dist_min = 20;
    float permissible_error = 0;
    float user_marks_showing_time = 0;
    game::lib::TextParams tries_text_params;
};

// What the host prepares before the game's screen opens: the game's animations and its
// background held loaded, and the random places' mask read into points once.
class RestorePlacesPrecomputeData : public game::minigames::MiniGamePrecomputeDataBase {
public:
    RestorePlacesPrecomputeData();
    ~RestorePlacesPrecomputeData() override;
    void compute(const std::shared_ptr<game::minigames::MiniGameSettingsBase>& settings) override;

    game::gui::ImagesCache images_cache;
    // Kept so that the resource cache holds them until the game has taken them.
    std::vector<std::shared_ptr<fw::Image>> held_images;
    std::vector<game::gui::ImagesCache::AnimationPtr> held_animations;
    // None without a mask in the settings or when it could not be loaded.
    std::shared_ptr<game::minigames::MaskImage> mask_image;
};

class RestorePlaces;

// A thing the game draws: an item or a mark.
class RestorePlacesObj {
public:
    explicit RestorePlacesObj(RestorePlaces& game) : m_game(&game) {}
    virtual ~RestorePlacesObj();
    RestorePlacesObj(const RestorePlacesObj&) = delete;
    RestorePlacesObj& operator=(const RestorePlacesObj&) = delete;

    virtual void update(float dt);
    virtual void draw(fw::Graphics& graphics);

    const engine::a3d::AnimationRender& drawer() const { return m_drawer; }
    math::Point2F position() const { return m_drawer.position(); }

protected:
    // The animation of the graphics folder's file at the position; none leaves the object
    // without a picture.
    void load_drawer(const std::string& file_name, const math::Point2F& position, bool required);

    RestorePlaces* m_game;
    engine::a3d::AnimationRender m_drawer;
};

class RestorePlacesItem : public RestorePlacesObj {
public:
    static constexpr std::int32_t random_place = -1;

    // "/item.a3d" at the place; point_index is the place's index in the fixed places, or
    // random_place.
    RestorePlacesItem(RestorePlaces& game, const math::Point2F& position, std::int32_t point_index);

    // An item without animation has played out at once; a looped one never does.
    bool played_out() const;
    std::int32_t point_index() const { return m_point_index; }

private:
    std::int32_t m_point_index;
};

class RestorePlacesUserMark : public RestorePlacesObj {
public:
    enum State : std::int32_t { running = 0, judged = 2 };

    // "/user_mark.a3d" where the player clicked.
    RestorePlacesUserMark(RestorePlaces& game, const math::Point2F& position);

    // Judged: the success or the failure animation goes on from the time the mark's
    // animation had reached.
    void set_verdict(bool matched);
    std::int32_t state() const { return m_state; }
    bool matched() const { return m_matched; }

private:
    std::int32_t m_state = running;
    bool m_matched = false;
};

class RestorePlaces : public game::minigames::MiniGameBase {
public:
    enum State : std::int32_t { show_items = 0, user_input = 1, iteration_complete = 2, game_complete = 3 };

    RestorePlaces();
    ~RestorePlaces() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // Won, the verdict shown for its time and the completion animation played out.
    bool complete() override;
    virtual void reset();

    std::int32_t state() const { return m_state; }
    std::int32_t iterations_played() const { return m_iterations_played; }
    std::int32_t iterations_successful() const { return m_iterations_successful; }
    std::size_t items_num() const { return m_items.size(); }
    std::size_t user_marks_num() const { return m_user_marks.size(); }
    // The current iteration's items and marks, in the order they were made.
    std::vector<std::shared_ptr<RestorePlacesItem>> items() const;
    std::vector<std::shared_ptr<RestorePlacesUserMark>> user_marks() const;
    const std::vector<std::shared_ptr<RestorePlacesUserMark>>& kept_marks() const { return m_kept_marks; }
    // Everything drawn, in drawing order.
    const std::vector<std::shared_ptr<RestorePlacesObj>>& drawn_objects() const { return m_objects; }
    // The places still to be restored in the mode with fixed places.
    const std::vector<math::Point2F>& points_from_a3d() const { return m_points_from_a3d; }
    const std::shared_ptr<game::minigames::MaskImage>& mask_image() const { return m_mask_image; }
    const engine::TextSpot& tries_text() const { return *m_tries_text; }
    const RestorePlacesSettings* settings() const { return m_settings.get(); }
    // Whether the verdict of the last iteration has been shown for its time.
    bool marks_shown_out() const;

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}

private:
    std::shared_ptr<RestorePlacesPrecomputeData> precompute_of(const PrecomputePtr& precompute);
    void load_completion();
    void load_background();
    // A new iteration: the kept marks alone on the screen, new items at new places.
    void set_state_show_items();
    std::vector<std::pair<math::Point2F, std::int32_t>> generate_places();
    std::vector<std::pair<math::Point2F, std::int32_t>> random_places();
    std::vector<std::pair<math::Point2F, std::int32_t>> fixed_places();
    void add_user_mark();
    void judge_iteration();
    void remove_restored_points(std::vector<std::int32_t> point_indices);
    void update_tries_text();
    void update_cursor();

    std::shared_ptr<RestorePlacesSettings> m_settings;
    std::shared_ptr<RestorePlacesPrecomputeData> m_precompute;
    game::gui::UniversalDrawer m_background;
    std::shared_ptr<game::minigames::MaskImage> m_mask_image;
    engine::a3d::AnimationRender m_complete_a3d;
    engine::a3d::AnimationRender m_complete_1_a3d;
    std::vector<math::Point2F> m_points_from_a3d;
    std::int32_t m_state = show_items;
    float m_iteration_complete_time = game::minigames::mini_game_no_time;
    std::vector<std::shared_ptr<RestorePlacesObj>> m_objects;
    std::vector<std::weak_ptr<RestorePlacesItem>> m_items;
    std::vector<std::weak_ptr<RestorePlacesUserMark>> m_user_marks;
    std::vector<std::shared_ptr<RestorePlacesUserMark>> m_kept_marks;
    std::int32_t m_iterations_played = 0;
    std::int32_t m_iterations_successful = 0;
    std::wstring m_tries_template;
    // The fixed places at the start of the game.
    std::int32_t m_places_total = 0;
    std::unique_ptr<engine::TextSpot> m_tries_text;
};

} // namespace korvo::restore_places
