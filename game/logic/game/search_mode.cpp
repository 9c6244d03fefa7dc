/*
 * Builds a search mode through its registered factory and returns null if the factory is absent or
 * its product has another type.
 */
#include "game/logic/game/search_mode.h"

#include <string>

#include "k/factory.h"
#include "k/log.h"

namespace korvo::game::logic {

std::shared_ptr<SearchMode> make_search_mode(std::string_view record_name)
{
    AbstractFactory* factory = find_factory(record_name);
    if (!soft_check(factory != nullptr, "search mode factory"))
        return nullptr;
    std::unique_ptr<io::Object> made(factory->create_object());
    auto* mode = dynamic_cast<SearchMode*>(made.get());
    if (!soft_check(mode != nullptr, "search mode"))
        return nullptr;
    // Given up only after the cast succeeds; until then, made deletes an unsuitable object.
    made.release();
    return std::shared_ptr<SearchMode>(mode);
}

} // namespace korvo::game::logic
