/*
 * Looks up a maker by kind of screen data or by screen name and runs it, and keeps a list of
 * announced data with use counts. Both maker maps are shared by the whole program and changed
 * through one exchange helper, which lets a registration object put back what it replaced. The
 * counts are bookkeeping: creation lowers a matching entry but builds from the data it is handed,
 * announced or not. Nothing here locks, so the calls belong on one thread.
 */
#include "game/shell/screen_factory.h"

#include "game/gui/drawing_utils.h"
#include "game/shell/screen_data.h"
#include "k/log.h"

#include <map>

namespace korvo::game::shell {

namespace {

LogChannel log_creator("game.screen_creator", log_kind_info);

std::map<unsigned, ScreenMaker>& kind_makers()
{
    static std::map<unsigned, ScreenMaker> makers;
    return makers;
}

std::map<std::string, NamedScreenMaker>& named_makers()
{
    static std::map<std::string, NamedScreenMaker> makers;
    return makers;
}

// Puts a maker under the key and returns the one it displaced; an empty maker removes the key. So
// the map never keeps an empty maker, and finding a key is enough to call it. With A registered
// and then B over it, B's registration holds A and puts it back when it goes; A's holds an empty
// maker, which erases the key.
template <class Map, class Maker>
Maker exchange_maker(Map& map, const typename Map::key_type& key, Maker maker)
{
    Maker previous;
    auto found = map.find(key);
    // The stored maker is left moved-from here, but both branches below either overwrite or erase
    // it.
    if (found != map.end())
        previous = std::move(found->second);
    if (maker)
        map[key] = std::move(maker);
    else if (found != map.end())
        map.erase(found);
    return previous;
}

} // namespace

// ---- makers ----

ScreenMakerRegistration::ScreenMakerRegistration(unsigned kind, ScreenMaker maker)
    : m_kind(kind), m_previous(exchange_maker(kind_makers(), kind, std::move(maker)))
{
}

// Registrations of the same kind have to go in the reverse order of their making, as nested scopes
// do; otherwise an older one puts its previous maker over a newer one.
ScreenMakerRegistration::~ScreenMakerRegistration() { exchange_maker(kind_makers(), m_kind, std::move(m_previous)); }

void register_screen_maker(unsigned kind, ScreenMaker maker) { exchange_maker(kind_makers(), kind, std::move(maker)); }

bool has_screen_maker(unsigned kind) { return kind_makers().count(kind) != 0; }

NamedScreenRegistration::NamedScreenRegistration(std::string name, NamedScreenMaker maker)
    : m_name(std::move(name)), m_previous(exchange_maker(named_makers(), m_name, std::move(maker)))
{
}

NamedScreenRegistration::~NamedScreenRegistration() { exchange_maker(named_makers(), m_name, std::move(m_previous)); }

void register_named_screen(const std::string& name, NamedScreenMaker maker)
{
    exchange_maker(named_makers(), name, std::move(maker));
}

bool has_named_screen(const std::string& name) { return named_makers().count(name) != 0; }

// An unknown name and a maker that returns no screen end alike: one soft check and a null result.
ScreenPtr make_named_screen(const ScreenRequest& request)
{
    ScreenPtr screen;
    auto found = named_makers().find(request.name);
    if (found != named_makers().end())
        screen = found->second(request);
    if (!screen)
        soft_check_failed("screen");
    return screen;
}

// ---- ScreensBackgroundCreator ----

ScreensBackgroundCreator::~ScreensBackgroundCreator() { cancel_all(); }

int ScreensBackgroundCreator::find(const ScreenDataBasic& data) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const ScreenDataPtr& entry = m_entries[i].screen_data;
        if (!soft_check(static_cast<bool>(entry), "screen_data"))
            continue;
        if (entry->is_equal(data))
            return static_cast<int>(i);
    }
    return -1;
}

// The index must be in range. Indices and entry references obtained earlier no longer hold
// afterwards: erasing 0 from A, B, C leaves C, B.
void ScreensBackgroundCreator::erase(std::size_t index)
{
    // The order of the entries means nothing: the last one fills the gap.
    if (index + 1 != m_entries.size())
        m_entries[index] = std::move(m_entries.back());
    m_entries.pop_back();
}

void ScreensBackgroundCreator::start_screen_creation(const ScreenDataPtr& data)
{
    if (!soft_check(static_cast<bool>(data), "data"))
        return;
    log_creator.entry() << "ScreensBackgroundCreator::start_screen_creation(" << data->name() << ")" << std::endl;
    int index = find(*data);
    if (index < 0) {
        // A new entry starts at 0 because the increment below serves both cases. For equal data
        // announced again, the first object stays in the list and only the count grows.
        m_entries.push_back({data, 0});
        index = static_cast<int>(m_entries.size()) - 1;
    }
    ++m_entries[static_cast<std::size_t>(index)].using_num;
}

void ScreensBackgroundCreator::cancel_screen_creation(const ScreenDataPtr& data)
{
    if (!soft_check(static_cast<bool>(data), "data"))
        return;
    log_creator.entry() << "ScreensBackgroundCreator::cancel_screen_creation(" << data->name() << ")" << std::endl;
    const int index = find(*data);
    if (index < 0) {
        soft_check_failed("(UInt)screen_data_index < m.screens_data.size()");
        return;
    }
    Entry& entry = m_entries[static_cast<std::size_t>(index)];
    // The check keeps the unsigned count from wrapping below 0. An entry already at 0, as
    // reset_usings() leaves it, is reported and erased; a count of 2 drops to 1 and the entry
    // stays.
    if (soft_check(entry.using_num > 0, "screen_data.using_num > 0")) {
        --entry.using_num;
        if (entry.using_num > 0)
            return;
    }
    erase(static_cast<std::size_t>(index));
}

ScreenPtr ScreensBackgroundCreator::create_screen(const ScreenDataPtr& data)
{
    if (!soft_check(static_cast<bool>(data), "data"))
        return nullptr;
    log_creator.entry() << "ScreensBackgroundCreator::create_screen(" << data->name() << ")" << std::endl;
    const int index = find(*data);
    // Unlike a cancellation, data that was never announced is no error here. The count comes down
    // before the maker is looked up, so it is spent even when no screen results.
    if (index >= 0) {
        Entry& entry = m_entries[static_cast<std::size_t>(index)];
        if (soft_check(entry.using_num > 0, "screen_data.using_num > 0"))
            --entry.using_num;
        if (entry.using_num == 0)
            erase(static_cast<std::size_t>(index));
    }
    ScreenPtr screen;
    auto found = kind_makers().find(data->kind());
    if (found != kind_makers().end())
        screen = found->second(data);
    if (!screen)
        soft_check_failed("screen");
    return screen;
}

int ScreensBackgroundCreator::loading_state(const ScreenDataPtr&) const { return 0; }

// The entries stay listed at 0: a new announcement counts up from there, while a creation or
// cancellation reports the 0 and removes the entry.
void ScreensBackgroundCreator::reset_usings()
{
    for (Entry& entry : m_entries)
        entry.using_num = 0;
}

void ScreensBackgroundCreator::cancel_all() { m_entries.clear(); }

ScreensBackgroundCreator& screens_background_creator()
{
    static ScreensBackgroundCreator creator;
    return creator;
}

void draw_screens_loader_info(fw::Graphics& graphics)
{
    constexpr int line_height = 16;
    // Lines stand at 16, 32, 48 and so on; an entry without data takes no line.
    int y = line_height;
    for (const ScreensBackgroundCreator::Entry& entry : screens_background_creator().entries()) {
        if (!entry.screen_data)
            continue;
        const std::string line = entry.screen_data->name() + " x " + std::to_string(entry.using_num);
        gui::draw_debug_text(graphics, std::wstring(line.begin(), line.end()), 0, y);
        y += line_height;
    }
}

} // namespace korvo::game::shell
