// Evaluating an animation at a time, its length, and the placement of its named points.
#include <algorithm>
#include <limits>

#include "k/profiler.h"
#include "engine/a3d/scene.h"

namespace korvo::engine::a3d {

void Animation::set_time(float t)
{
    // Calling again with the same time does nothing, so a change made to the objects in between
    // shows only once another time is set.
    if (t == m_time_cache)
        return;
    ProfileScope scope("a3d::Animation::set_time");
    for (const ObjectPtr& object : m_objects) {
        if (!object)
            continue;
        object->update(t);
        // The test comes after update(t), and its negated form also turns away a visibility that
        // is not a number. A hidden object keeps the material, transformation and morph state of
        // the last time they were evaluated.
        if (!(object->visibility() > 0.f))
            continue;
        Material& material = object->material();
        material.update(t);
        if (material.alpha() > 0.f && material.diffuse_map().image()) {
            object->transformation().apply(t);
            object->morph().update(t);
        }
    }
    // The track can only be evaluated when it has keys. An unknown camera name leaves no current
    // camera, yet the name is still remembered, so the map is searched again only when the track
    // moves on to another name.
    if (m_camera_track && m_camera_track->key_count()) {
        std::string name = m_camera_track->evaluate(t);
        if (name != m_current_camera_name) {
            auto it = m_cameras.find(name);
            m_current_camera = it != m_cameras.end() ? it->second.get() : nullptr;
            m_current_camera_name = std::move(name);
        }
    }
    if (m_current_camera)
        m_current_camera->update(t);
    if (m_fog.enabled())
        m_fog.update(t);
    m_time_cache = t;
}

namespace {

// These equal the first and last times of a track without recorded times, so taking such a track
// leaves both bounds as they were and the length stays 0.
constexpr float no_low = std::numeric_limits<float>::max();
constexpr float no_high = std::numeric_limits<float>::min();

// The camera the track ends on, when it holds keys and the camera exists.
const Camera* last_camera(const std::shared_ptr<g::DiscreteStringTrack>& track,
                          const std::map<std::string, CameraPtr>& cameras)
{
    if (!track || !track->key_count())
        return nullptr;
    auto it = cameras.find(track->key_at(track->key_count() - 1).value);
    return it != cameras.end() ? it->second.get() : nullptr;
}

// Visits every controller whose range or repeat mode counts for the length and the
// cycle of an animation, in order.
template <class Visit>
void visit_scene_controllers(const std::vector<ObjectPtr>& objects, const Fog& fog,
                             const std::map<std::string, g::TransformationController>& points, const Camera* camera,
                             Visit visit)
{
    for (const ObjectPtr& object : objects) {
        if (!object)
            continue;
        visit(object->transformation());
        object->material().for_each_controller(visit);
        object->material().diffuse_map().for_each_controller(visit);
        object->material().alpha_map().for_each_controller(visit);
        object->for_each_controller(visit);
        object->morph().for_each_controller(visit);
    }
    fog.for_each_controller(visit);
    for (const auto& [name, point] : points)
        visit(point);
    if (camera) {
        visit(camera->transformation());
        camera->for_each_controller(visit);
    }
}

} // namespace

float Animation::play_time() const
{
    ProfileScope scope("Animation::play_time()");
    float lo = no_low, hi = no_high;
    auto take = [&](float begin, float end) {
        // Ranges of no length are left out: 0 to 2, 1 to 5 and 7 to 7 together give a length of 5.
        if (begin != end) {
            lo = std::min(lo, begin);
            hi = std::max(hi, end);
        }
    };
    auto visit = [&](const g::Controller& c) { take(c.begin(), c.end()); };
    visit_scene_controllers(m_objects, m_fog, m_points, nullptr, visit);
    if (m_camera_track)
        take(m_camera_track->first_time(), m_camera_track->last_time());
    // Of all the cameras only the one the track ends on counts towards the length.
    if (const Camera* camera = last_camera(m_camera_track, m_cameras)) {
        visit(camera->transformation());
        camera->for_each_controller(visit);
    }
    if (hi == no_high || lo == no_low)
        return 0.f;
    // The length runs from time 0, not from the earliest begin: a single range of 2 to 5 gives 5.
    // A controller left at its default infinite end makes the length infinite.
    return hi;
}

bool Animation::is_cyclic() const
{
    bool cyclic = false;
    // Every loop mode except clamp counts, ping-pong included, and repeat is the default, so one
    // controller left at its defaults makes the animation cyclic.
    visit_scene_controllers(m_objects, m_fog, m_points, last_camera(m_camera_track, m_cameras),
                            [&](const g::Controller& c) { cyclic = cyclic || c.loop_mode() != 0; });
    return cyclic;
}

math::Matrix4 Animation::object_transformation(const std::string& point, float t)
{
    auto it = m_points.find(point);
    if (it == m_points.end())
        return math::Matrix4();
    g::TransformationController& transformation = it->second;
    // This also moves the controller's remembered current time, so the query is not free of side
    // effects.
    float local = transformation.local_time(t);
    math::Matrix4 result = transformation.base_matrix() * transformation.evaluate(local);
    // The camera is the one chosen and updated by the last set_time; t moves only the point. Call
    // set_time(t) first if both are to belong to the same moment.
    if (m_current_camera) {
        const Camera& c = *m_current_camera;
        const float* vp = c.viewport();
        math::Matrix4 screen = c.view();
        screen.scale(math::Vector4I(1, -1, 1, 1));
        screen.post_multiply(c.projection());
        // The viewport holds two corners, while the matrix takes an origin and a size: edges at
        // 100 and 740 give a width of 640.
        screen.post_multiply(math::Matrix4::viewport(vp[0], vp[1], vp[2] - vp[0], vp[3] - vp[1], 0.f, 1.f));
        result.post_multiply(screen);
    } else {
        result.scale(math::Vector4I(1, -1, 1, 1));
    }
    return result;
}

} // namespace korvo::engine::a3d
