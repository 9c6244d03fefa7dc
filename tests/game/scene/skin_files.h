#pragma once
// The application or common skin of a file of the test's own, made current for the
// test's scope with a property registry of its own; the previous file comes back after.
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>

namespace korvo::test {

class SkinFileScope {
public:
    enum Which { application, common };

    // The skin's images and fonts come from the resource list when one is given.
    SkinFileScope(Which which, const std::string& xml, engine::ResourceManager* resources = nullptr)
        : m_which(which), m_previous(which == common ? engine::common_skin_file() : engine::skin_file())
    {
        m_dir.write_file("skin.xml", xml);
        const std::string file = (m_dir / "skin.xml").string();
        if (which == common) {
            m_selecter->register_property_manager(engine::common_property_manager_id, "");
            engine::set_common_skin_file(file);
            engine::create_common_skin(resources);
        } else {
            m_selecter->register_property_manager(engine::lang_property_manager_id, "");
            engine::set_skin_file(file);
            engine::create_skin(resources);
        }
    }
    ~SkinFileScope()
    {
        if (m_which == common) {
            engine::destroy_common_skin();
            engine::set_common_skin_file(m_previous);
        } else {
            engine::destroy_skin();
            engine::set_skin_file(m_previous);
        }
    }
    SkinFileScope(const SkinFileScope&) = delete;
    SkinFileScope& operator=(const SkinFileScope&) = delete;

private:
    Which m_which;
    std::string m_previous;
    TempDir m_dir;
    std::shared_ptr<engine::PropertyManagerSelecter> m_selecter = std::make_shared<engine::PropertyManagerSelecter>();
    engine::PropertyManagerSelecterGuard m_guard{m_selecter};
};

} // namespace korvo::test
