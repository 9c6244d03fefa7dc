/*
 * Connects the level logic to the engine by handing it three plain functions: one that plays a
 * sound file and two that read the common skin. The skin readers look the skin up again at each
 * call and keep nothing, so the seams may be installed before a skin is loaded.
 */
#include "game/gui/engine_seams.h"

#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "game/logic/game/game.h"
#include "game/logic/level/contour.h"
#include "game/logic/objects/sound.h"
#include "k/log.h"

#include <exception>
#include <optional>
#include <string>

namespace korvo::game::gui {

namespace {

bool play_through_engine(const std::string& path, bool looping, bool after_placeholder)
{
    // Nonzero from the engine counts as played.
    return engine::play_sound_file(path, looping, after_placeholder) != 0;
}

bool visible_pixel_alpha_of_common_skin(float& alpha)
{
    const engine::Skin* skin = engine::common_skin();
    // False leaves alpha as the caller had it.
    if (!skin)
        return false;
    // A missing value fails the check, yet the answer below is still true, with 0 as the default.
    korvo::soft_check(skin->value_exist("menu/game", "visible_pixel_alpha"),
                      "engine::common_skin().value_exist(\"menu/game\", \"visible_pixel_alpha\")");
    alpha = skin->float_value("menu/game", "visible_pixel_alpha", 0.f);
    return true;
}

// The level's numbers of tips (how long the charge takes, what a bought tip costs); a
// value missing or malformed in the common skin is no value.
std::optional<float> float_of_common_skin(const std::string& node, const std::string& attribute)
{
    const engine::Skin* skin = engine::common_skin();
    if (!skin || !skin->value_exist(node, attribute))
        return std::nullopt;
    // This overload takes no default and may throw; the exception must not reach the level logic.
    try {
        return skin->float_value(node, attribute);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

void install_engine_seams()
{
    logic::SoundPlayer::set_sound_layer(&play_through_engine);
    logic::set_visible_pixel_alpha_source(&visible_pixel_alpha_of_common_skin);
    logic::set_game_skin_reader(&float_of_common_skin);
}

void remove_engine_seams()
{
    // Every seam set in install_engine_seams() needs its reset here.
    logic::SoundPlayer::set_sound_layer(nullptr);
    logic::set_visible_pixel_alpha_source(nullptr);
    logic::set_game_skin_reader(nullptr);
}

} // namespace korvo::game::gui
