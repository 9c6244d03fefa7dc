#include "game/logic/install.h"

#include <mutex>

#include "game/logic/gen/gen_differences.h"
#include "game/logic/gen/gen_images.h"
#include "game/logic/gen/gen_keys.h"
#include "game/logic/gen/gen_pairs.h"
#include "game/logic/gen/gen_titles.h"
#include "game/logic/modes/mode_binding.h"

namespace korvo::game::logic {

namespace {
std::mutex& install_mutex()
{
    static std::mutex m;
    return m;
}
} // namespace

// Every step is idempotent, so a call after the registrations were put back installs
// them again, and a second call in a program changes nothing.
void install_level_logic()
{
    const std::lock_guard<std::mutex> lock(install_mutex());
    install_generator_hooks();
    install_titles_generator();
    install_keys_generator();
    install_images_generator();
    install_differences_generator();
    install_pairs_generator();
    install_search_modes();
}

LevelLogicRegistrations level_logic_registrations()
{
    const std::lock_guard<std::mutex> lock(install_mutex());
    return {generator_hooks(), generator_makers()};
}

void restore_level_logic_registrations(LevelLogicRegistrations registrations)
{
    const std::lock_guard<std::mutex> lock(install_mutex());
    set_generator_hooks(std::move(registrations.hooks));
    set_generator_makers(std::move(registrations.makers));
}

} // namespace korvo::game::logic
