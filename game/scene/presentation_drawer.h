#pragma once
// The drawing strategy of one presentation of a level object (a still or animated
// image, a scrolling band, rain, an a3d animation, a compound of parts): it turns the
// presentation and the object's drawing parameters into pixels, answers hit tests by the
// alpha under a point, gives the on-screen rectangle and maps texels to positions. The
// object's drawing state keeps one per presentation it has shown.
//
// The precompute data are made while the level screen's data load, once per distinct
// (presentation, drawing parameters) pair, so that decoding and warping happen before play.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "game/gui/images_cache.h"
#include "game/logic/level/obj_box.h"
#include "game/logic/objects/material_obj.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace fw {
class Graphics;
}
namespace korvo::game::logic {
class PresentationData;
}

namespace korvo::game::scene {

class GameInterface;
struct PresentationImageCache;
namespace lighting {
class Darkening;
}

namespace presentation_drawer {

class PrecomputeData {
public:
    virtual ~PrecomputeData() = default;
    virtual void precompute(const logic::PresentationData& presentation, const logic::ObjBox& drawing_params);

    StrDup presentation_id;
    logic::ObjBox drawing_params;
    gui::ImagesCache images_cache;
};

class ImagePrecomputeData : public PrecomputeData {
public:
    void precompute(const logic::PresentationData& presentation, const logic::ObjBox& drawing_params) override;
    std::shared_ptr<PresentationImageCache> image_cache;
};

class A3dPrecomputeData : public PrecomputeData {
public:
    void precompute(const logic::PresentationData& presentation, const logic::ObjBox& drawing_params) override;
};

// Image presentations get an image record, a3d ones an animation record, the others none.
std::shared_ptr<PrecomputeData> make_presentation_precompute_data(const logic::PresentationData& presentation,
                                                                  const logic::ObjBox& drawing_params);

// The records of a level's marking: one per distinct (presentation, drawing parameters)
// pair, so that positions with equal parameters share the decoded and warped image.
class PrecomputeTable {
public:
    // The record for the pair, made on first request; empty for kinds that prepare nothing.
    std::shared_ptr<PrecomputeData> record_for(const logic::PresentationData& presentation,
                                               const logic::ObjBox& drawing_params);
    // The record made for the pair, or empty.
    std::shared_ptr<PrecomputeData> find(StrDup presentation_id, const logic::ObjBox& drawing_params) const;
    // The first record made for the presentation, whatever its parameters, or empty (an
    // animation is loaded once for every box it is drawn in).
    std::shared_ptr<PrecomputeData> find_any(StrDup presentation_id) const;
    std::size_t size() const;
    void clear() { m_records.clear(); }

private:
    struct Entry {
        logic::ObjBox params;
        std::shared_ptr<PrecomputeData> record;
    };
    std::map<StrDup, std::vector<Entry>> m_records;
};

} // namespace presentation_drawer

class PresentationDrawer {
public:
    using DarkeningHandler = std::function<void(std::shared_ptr<lighting::Darkening>)>;

    PresentationDrawer() = default;
    virtual ~PresentationDrawer() = default;
    PresentationDrawer(const PresentationDrawer&) = delete;
    PresentationDrawer& operator=(const PresentationDrawer&) = delete;

    // Called once after creation with the record made ahead of play; the base takes the
    // drawing parameters.
    virtual void set_precompute_data(const presentation_drawer::PrecomputeData& data_basic);
    virtual void on_activated() {}
    virtual void on_deactivated() {}
    virtual void draw(fw::Graphics& /*g*/, const math::Point2F& /*position*/) {}
    virtual void draw_contour(fw::Graphics& /*g*/, const math::Point2F& /*position*/) {}
    // The on-screen rectangle with the object at `position`.
    virtual math::RectF rect(const math::Point2F& position) = 0;
    // 0 to 255 at a point relative to the object's position: the alpha, or for an
    // additive presentation the mean of red, green and blue.
    virtual int pixel_alpha(const math::Point2F& relative) = 0;
    // Where a texel of one frame is shown, relative to the object's position.
    virtual math::Point2F texel_pos_out(const math::Point2F& texel) = 0;
    virtual void on_update(GameInterface& /*game*/, float /*dt*/, gui::ImagesCache* /*cache*/) {}

    // Stores the parameters (the previous ones kept for the comparison), then on_update.
    void update(GameInterface& game, float dt, const logic::ObjBox& params, const logic::PresentationStats& stats,
                gui::ImagesCache* cache);
    const logic::ObjBox& params_curr() const { return m_params_curr; }
    const logic::ObjBox& params_prev() const { return m_params_prev; }
    const logic::PresentationStats& presentation_stats() const { return m_presentation_stats; }
    void set_add_darkening_handler(DarkeningHandler handler) { m_add_darkening_handler = std::move(handler); }
    // Registers a darkening with the level's lighting (logged when no handler is set).
    void add_darkening(std::shared_ptr<lighting::Darkening> darkening);

    StrDup presentation_id;
    std::shared_ptr<const logic::PresentationData> presentation_data;

private:
    DarkeningHandler m_add_darkening_handler;
    logic::ObjBox m_params_prev;
    logic::ObjBox m_params_curr;
    logic::PresentationStats m_presentation_stats;
};

} // namespace korvo::game::scene
