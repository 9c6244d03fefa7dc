#include "game/gui/engine_seams.h"

#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "game/logic/level/contour.h"
#include "game/logic/objects/sound.h"
#include "k/log.h"

namespace korvo::game {

namespace {

bool play_through_engine(const std::string& path, bool looping, bool after_placeholder)
{
    return engine::play_sound_file(path, looping, after_placeholder) != 0;
}

bool visible_pixel_alpha_of_common_skin(float& alpha)
{
    const engine::Skin* skin = engine::common_skin();
    if (!skin)
        return false;
    korvo::soft_check(skin->value_exist("menu/game", "visible_pixel_alpha"),
                      "engine::common_skin().value_exist(\"menu/game\", \"visible_pixel_alpha\")");
    alpha = skin->float_value("menu/game", "visible_pixel_alpha", 0.f);
    return true;
}

} // namespace

void install_engine_seams()
{
    logic::SoundPlayer::set_sound_layer(&play_through_engine);
    logic::set_visible_pixel_alpha_source(&visible_pixel_alpha_of_common_skin);
}

void remove_engine_seams()
{
    logic::SoundPlayer::set_sound_layer(nullptr);
    logic::set_visible_pixel_alpha_source(nullptr);
}

} // namespace korvo::game
