#include "game/logic/install.h"

#include <mutex>

#include "game/logic/gen/gen_differences.h"
#include "game/logic/gen/gen_images.h"
#include "game/logic/gen/gen_keys.h"
#include "game/logic/gen/gen_pairs.h"
#include "game/logic/gen/gen_titles.h"
#include "game/logic/level/necessary_objects.h"
#include "game/logic/modes/mode_binding.h"

namespace korvo::game::logic {

void install_level_logic()
{
    static std::once_flag once;
    std::call_once(once, [] {
        install_generator_hooks();
        install_titles_generator();
        install_keys_generator();
        install_images_generator();
        install_differences_generator();
        install_pairs_generator();
        install_search_modes();
    });
}

} // namespace korvo::game::logic
