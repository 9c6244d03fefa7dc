/*
 * Supplies the stock services persons rely on: a builder of task lists from XML, and a skin that
 * reads image sizes from PNG headers and looks up language texts. install_persons_defaults puts
 * both into their global slots, from where Person reaches the skin through person_skin().
 */
#include "game/logic/persons/person_defaults.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "game/logic/data/keys.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_xml.h"
#include "game/logic/tasks/titles_data.h"
#include "k/io/file.h"
#include "k/log.h"
#include "data_access/lang_texts.h"
#include "data_access/xml_document.h"

namespace korvo::game::logic {
namespace {

// A missing node gives an empty list, not null. Children that are not groups are passed over, and
// a group without a title is reported and skipped while the rest still load; a group without num
// counts as 1.
std::shared_ptr<TaskList> make_groups_list(const engine::XmlDocument& document, const std::string& node_path)
{
    auto list = std::make_shared<TasksListGroups>();
    const engine::xml::NodePtr node = document.find_node(node_path);
    if (!node)
        return list;
    for (const engine::xml::NodePtr& child : node->children()) {
        if (!child || child->name() != "group")
            continue;
        const std::string title = tasks_xml::read_string(*child, "title_key", "", true);
        if (!soft_check(!title.empty(), "group/@title_key"))
            continue;
        Keys keys;
        keys.load_xml(*child);
        list->set_group_keys(title, keys, tasks_xml::read_int(*child, "num", 1, false));
    }
    return list;
}

// Width and height of a PNG file: the signature, then the IHDR chunk first.
std::optional<math::Vector2I> png_size(const std::string& path)
{
    File file;
    if (!file.open(path, open_mode::in | open_mode::binary))
        return std::nullopt;
    // 24 bytes reach just to the end of the height: signature 8, chunk length 4, chunk type 4,
    // width 4, height 4. The pixels are never decoded.
    std::array<unsigned char, 24> head{};
    const std::size_t got = file.read(head.data(), head.size());
    file.close();
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got != head.size() || !std::equal(signature, signature + 8, head.begin()) ||
        !std::equal(head.begin() + 12, head.begin() + 16, "IHDR"))
        return std::nullopt;
    // PNG stores numbers with the high byte first: 00 00 03 20 gives 3 * 256 + 32 = 800. Each byte
    // is widened to unsigned before the shift, so a high bit cannot land in the sign of an int.
    auto be32 = [&head](std::size_t at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
               (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
    };
    const std::uint32_t width = be32(16);
    const std::uint32_t height = be32(20);
    // The format allows 2^31 - 1; no screen image comes near a million pixels a side.
    constexpr std::uint32_t largest = 1u << 20;
    if (width == 0 || height == 0 || width > largest || height > largest)
        return std::nullopt;
    return math::Vector2I{static_cast<int>(width), static_cast<int>(height)};
}

} // namespace

// Any kind other than groups produces a titles list.
std::shared_ptr<TaskList> make_person_task_list(PersonTaskListKind kind, const engine::XmlDocument& document,
                                                const std::string& node_path)
{
    if (kind == PersonTaskListKind::groups)
        return make_groups_list(document, node_path);
    TaskElements elements;
    fill_task_elements(document, node_path, elements);
    auto list = std::make_shared<TaskListTitles>();
    list->set_elements(elements);
    return list;
}

// The path is tested as given, before it is joined to the data root. Every failure is logged and
// returns no size, which Person::compute_positions answers by leaving its positions alone.
std::optional<math::Vector2I> DataPersonSkin::image_size(const std::string& image_path) const
{
    if (!path_stays_in_data_root(image_path)) {
        default_error_channel.entry() << "A person's image outside the data folder is refused: \"" << image_path
                                      << "\"" << std::endl;
        return std::nullopt;
    }
    std::optional<math::Vector2I> size = png_size((m_data_root / normalize_path(image_path)).string());
    if (!size)
        default_error_channel.entry() << "A person's image is missing or no PNG file: \"" << image_path << "\""
                                      << std::endl;
    return size;
}

// One language store holding the key is enough, whichever language it belongs to; null stores are
// skipped.
bool DataPersonSkin::text_exist(const std::string& key) const
{
    const engine::LanguageText::List* stores = engine::LanguageText::languages();
    if (!stores)
        return false;
    for (const engine::LanguageText::Ptr& store : *stores)
        if (store && store->text_exist(key))
            return true;
    return false;
}

// Only empty slots are filled, so a factory or skin installed earlier stays, and a second call
// changes nothing.
void install_persons_defaults()
{
    if (!person_task_list_factory())
        set_person_task_list_factory(make_person_task_list);
    if (!person_skin())
        set_person_skin(std::make_shared<DataPersonSkin>());
}

} // namespace korvo::game::logic
