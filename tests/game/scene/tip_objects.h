#pragma once
// A level object that a tip points at: its picture served by name, its presentation in
// the catalogue, its renderer updated once and found by the desktop.
#include <memory>
#include <string>

#include "game/scene/obj_renderer.h"
#include "scene_fixture.h"

namespace korvo::test {

struct ShownObject {
    std::shared_ptr<logic::StaticObj> obj;
    std::shared_ptr<scene::ObjRenderer> renderer;
};

// The picture's top-left corner stands at `at`, on plane 0 at level 10.
inline ShownObject show_object(SceneDesktop& desktop, ObjectImages& images, const std::string& name,
                               const std::shared_ptr<fw::MemoryImage>& picture, math::Point2F at)
{
    images.images[name + ".png"] = picture;
    desktop.add_presentation(name, name + ".png", {0, 0});
    ShownObject shown;
    shown.obj = desktop.add_static(name + "_kind", name, at, 10);
    shown.obj->edit_position().image_box = box_for(float(picture->GetWidth()), float(picture->GetHeight()), 0, 0);
    shown.renderer = std::make_shared<scene::ObjRenderer>(desktop, shown.obj);
    shown.renderer->update(0.f);
    desktop.shown.push_back(shown.renderer);
    return shown;
}

} // namespace korvo::test
