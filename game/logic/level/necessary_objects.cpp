/*
 * Carries the common part of a generator, its two stored numbers in stream and XML form, and the
 * table that maps a play mode to the function making its generator. Registration fills one table
 * behind makers(), and make_generator() looks a mode up there. install_generator_hooks() hands the
 * play parameters a set of lambdas that lead back to make_generator(), to the virtual methods of a
 * generator and to the pointer streaming, so a derived generator's own overrides run.
 */
#include "game/logic/level/necessary_objects.h"

#include "game/logic/level/record_io.h"
#include "k/log.h"
#include "k/exception.h"
#include "k/io/shared.h"
#include "data_access/config.h"
#include "data_access/xml_document.h"

#include <map>
#include <string>

namespace korvo::game::logic {

std::uint32_t non_negative_count(std::int64_t value, std::string_view check_text)
{
    if (!soft_check(value >= 0, check_text))
        return 0;
    // Values above 32 bits stop at the maximum instead of wrapping: 0x100000000 gives 0xffffffff,
    // where a bare cast would give 0.
    return value > 0xffffffffLL ? 0xffffffffu : static_cast<std::uint32_t>(value);
}

void NecessaryObjects::save(io::OStream& out) const
{
    rec::put_u8(out, 0);
    rec::put_i32(out, num);
    rec::put_i32(out, output_group);
}

void NecessaryObjects::load(io::IStream& in)
{
    std::uint8_t version = 0;
    // The version byte has to be consumed first so that the two integers after it line up with
    // what save() wrote.
    rec::get_u8(in, version);
    rec::get_i32(in, num);
    rec::get_i32(in, output_group);
}

void NecessaryObjects::save_xml(engine::XmlDocument& document, const std::string& path) const
{
    engine::xml::NodePtr node = document.find_node(path);
    if (!node)
        node = document.create_node(path);
    if (!node)
        return;
    node->set_value("num", std::to_string(num));
    node->set_value("output_group", std::to_string(output_group));
}

void NecessaryObjects::load_xml(const engine::XmlDocument& document, const std::string& path)
{
    engine::xml::NodePtr node = document.find_node(path);
    if (!soft_check(node != nullptr, "node"))
        return;
    const engine::XmlAttribute* group = node->attribute("output_group");
    if (!soft_check(group != nullptr, "output_group"))
        return;
    output_group = group->as_int();
    // A missing count is accepted without a check: with -1 the base asks_for_objects() answers
    // false.
    const engine::XmlAttribute* count = node->attribute("num");
    num = count ? count->as_int() : -1;
}

void NecessaryObjects::apply_to_marking(const ObjsDataManager&, const engine::XmlDocument&, const std::string&, Places&) {}

std::vector<std::shared_ptr<Obj>> NecessaryObjects::make_mode_objs() const { return {}; }

std::uint32_t NecessaryObjects::task_list_elements_need() const
{
    return non_negative_count(num, "task_list_elements_need() >= 0");
}

namespace {
engine::ConfigValueReadOnly<bool> g_check_level_complete_ability("debug/@check_level_complete_ability", false);
} // namespace

bool check_level_complete_ability() { return g_check_level_complete_ability.get(); }

void throw_save_xml_not_implemented() { throw korvo::Exception("NOT IMPLEMENTED"); }

namespace {
// The table is built on first use, so a static initialiser in another source file can register a
// maker whatever the initialisation order. Callers get a reference and change the one table.
std::map<PlayMode, GeneratorMaker>& makers()
{
    static std::map<PlayMode, GeneratorMaker> table;
    return table;
}
} // namespace

// A second registration for the same mode replaces the first.
void register_generator_maker(PlayMode mode, GeneratorMaker maker) { makers()[mode] = std::move(maker); }

// Returns a copy, so a saved table is unaffected by later registrations.
std::map<PlayMode, GeneratorMaker> generator_makers() { return makers(); }

void set_generator_makers(std::map<PlayMode, GeneratorMaker> table) { makers() = std::move(table); }

NecessaryObjectsPtr make_generator(PlayMode mode, std::int32_t argument)
{
    auto it = makers().find(mode);
    // The maker itself is tested as well because calling an empty std::function throws.
    return it != makers().end() && it->second ? it->second(argument) : nullptr;
}

void install_generator_hooks()
{
    GeneratorHooks hooks;
    // The table is searched when the hook is called, so makers registered after the hooks were
    // installed are still found.
    hooks.create = [](PlayMode mode, std::int32_t argument) { return make_generator(mode, argument); };
    hooks.load_xml = [](NecessaryObjects& g, const engine::XmlDocument& document, const std::string& path) {
        g.load_xml(document, path);
    };
    hooks.is_data_correct = [](NecessaryObjects& g, const ObjsDataManager& catalogue) {
        return g.is_data_correct(catalogue);
    };
    hooks.apply_to_marking = [](NecessaryObjects& g, const ObjsDataManager& catalogue, const engine::XmlDocument& document,
                                const std::string& path, std::vector<Place>& places) {
        g.apply_to_marking(catalogue, document, path, places);
    };
    hooks.write = [](io::OStream& out, const NecessaryObjectsPtr& g) { io::write_ptr(out, g); };
    hooks.read = [](io::IStream& in, NecessaryObjectsPtr& g) { io::read_ptr(in, g); };
    set_generator_hooks(std::move(hooks));
}

} // namespace korvo::game::logic
