/*
 * Chooses the skin anew on each call, so a later application skin wins.
 */
#include "game/gui/media_skin.h"

#include "engine/gui/skin.h"

namespace korvo::game::gui {

const engine::Skin* media_skin()
{
    if (const engine::Skin* app = engine::skin())
        return app;
    return engine::common_skin();
}

} // namespace korvo::game::gui
