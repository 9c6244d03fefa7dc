#include "game/gui/universal_drawer.h"

#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "data_access/pak_interface.h"
#include "framework/resource_image.h"
#include "game/Core/campaign/images_cache.h"
#include "k/log.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/loading.h"
#include "engine/gui/skin.h"

#include <exception>

namespace korvo::game {

namespace {

std::shared_ptr<fw::Image> load_image(const std::string& path, core::ImagesCache* cache)
{
    if (cache)
        return cache->load_image(path, false);
    if (const engine::Skin* common = engine::common_skin())
        return common->get_image(path, true);
    return fw::image_resource(path);
}

std::shared_ptr<engine::a3d::Animation> load_animation(const std::string& path)
{
    const std::string file = path.size() > 4 && path.compare(path.size() - 4, 4, ".a3d") == 0 ? path : path + ".a3d";
    if (!paklib::p_FileExists(file))
        return nullptr;
    try {
        if (const engine::Skin* common = engine::common_skin())
            return common->get_a3d_animation(file, true);
        return engine::a3d::load_animation(file, engine::a3d::report_log);
    } catch (const std::exception& e) {
        soft_check_failed("cannot load the animation '", file, "': ", e.what());
        return nullptr;
    }
}

} // namespace

UniversalDrawer::UniversalDrawer() = default;
UniversalDrawer::~UniversalDrawer() = default;
UniversalDrawer::UniversalDrawer(UniversalDrawer&&) noexcept = default;
UniversalDrawer& UniversalDrawer::operator=(UniversalDrawer&&) noexcept = default;

bool UniversalDrawer::load(const std::string& path, core::ImagesCache* cache, bool required)
{
    m_image.reset();
    m_animation.reset();
    if (path.empty() || path.back() == '/') {
        if (required)
            soft_check_failed("no picture named for '", path, "'");
        return false;
    }
    m_image = load_image(path, cache);
    if (m_image)
        return true;
    if (auto animation = load_animation(path)) {
        m_animation = std::make_shared<engine::a3d::AnimationRender>();
        m_animation->set_animation(std::move(animation));
        return true;
    }
    if (required)
        soft_check_failed("cannot load the picture '", path, "'");
    return false;
}

bool UniversalDrawer::empty() const { return !m_image && !(m_animation && m_animation->has_animation()); }

void UniversalDrawer::update(float seconds)
{
    if (m_animation)
        m_animation->update(seconds);
}

void UniversalDrawer::draw(fw::Graphics& g) const
{
    if (m_image) {
        g.PushState();
        g.SetColor(m_color);
        g.SetColorizeImages(true);
        g.DrawImage(m_image.get(), float(m_pos.x), float(m_pos.y));
        g.PopState();
        return;
    }
    if (m_animation && m_animation->has_animation()) {
        m_animation->set_position(float(m_pos.x), float(m_pos.y));
        m_animation->set_color(m_color);
        m_animation->render(g);
    }
}

} // namespace korvo::game
