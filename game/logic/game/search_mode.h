#pragma once
// A play mode that handles the scene clicks itself (the pair and the difference search).
// The Game holds one for a level of such a mode, hands it every scene click first, and
// keeps it in the saved game. It makes one through the object factory of the mode's
// record name, which the modes register at start-up, so the Game never names them.
#include <memory>
#include <string_view>

#include "k/io/object.h"
#include "k/math/vector2.h"

namespace korvo::game::logic {

class Game;

class SearchMode : public io::Object {
public:
    // Binds the mode to its level and follows the takes.
    virtual void attach(Game& game) = 0;
    // True when the click was used; an unused one may become a bad click.
    virtual bool on_click(const math::Point2F& point) = 0;
};

// The names the saved game's records of the pair and the difference search carry (an
// empty slot is written with its class's name too), and the names of their factories.
inline constexpr std::string_view search_pairs_record_name = "class korvo::game::logic::ModeSearchPairs";
inline constexpr std::string_view search_differences_record_name = "class korvo::game::logic::ModeSearchDifferences";

// A fresh state of the mode whose factory has the name; none, logged, without such a
// factory (the modes were not installed).
std::shared_ptr<SearchMode> make_search_mode(std::string_view record_name);

} // namespace korvo::game::logic
