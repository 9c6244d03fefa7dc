// Animations drawn by the renderer on the recording device: the screen-space path batches
// objects that share a texture into one draw, the object-space path draws each object on
// its own, far to near, with its world transform.
#include <gtest/gtest.h>

#include "a3d_media.h"
#include "framework/app_base.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "platform/d3d9/backend.h"
#include "support/temp_dir.h"

namespace {

using namespace korvo::test_a3d;
namespace dx = ::platform::d3d9;

// Brings up an app with a windowless renderer on the recording backend. A constructor cannot stop
// a test with ASSERT, so the outcome is kept in ok, which a test has to check before it asks for
// the log.
struct RecordingDevice {
    RecordingDevice()
    {
        korvo::g::d3d::set_trace_file((dir / "d3d.log").string());
        dx::use_recording_backend(dx::RecordingConfig::typical());
        app = std::make_unique<fw::AppBase>();
        auto r = std::make_shared<fw::D3DInterface>(app.get());
        // A plain pointer for access; the app is handed the shared one and the pointer is used
        // only while the app lives.
        renderer = r.get();
        app->set_renderer(r);
        ok = renderer->init_window(nullptr, true, 1024, 768);
    }
    ~RecordingDevice()
    {
        // The app goes first, so whatever it traces while closing still lands in the temporary
        // directory. Only then is the trace name changed, and dir, declared first, is removed
        // last.
        app.reset();
        korvo::g::d3d::set_trace_file("d3d.log");
    }
    dx::CallLog& log() const { return *dx::call_log(renderer->device()->d3d_device()); }

    korvo::test::TempDir dir;
    std::unique_ptr<fw::AppBase> app;
    fw::D3DInterface* renderer = nullptr;
    bool ok = false;
};

std::shared_ptr<Animation> two_quads(bool object_space, const ImagePtr& a, const ImagePtr& b)
{
    std::string error;
    auto animation = korvo::tools::animation_from_source(
        std::string("<animation render_ut=\"") + (object_space ? "1" : "0") + R"(">
  <object name="near" texture="a" width="16" height="16" x="100" y="-100"/>
  <object name="far" texture="b" width="16" height="16" x="200" y="-100" z_order="3"/>
</animation>)",
        error);
    EXPECT_TRUE(animation) << error;
    // Images are given by position in the source: a to the near object, b to the far one. Passing
    // one image twice is what makes the two quads eligible for a common draw.
    animation->objects()[0]->material().diffuse_map().set_texture("a", a);
    animation->objects()[1]->material().diffuse_map().set_texture("b", b);
    return animation;
}

TEST(A3dDevice, screen_space_batches_and_object_space_draws_per_object)
{
    RecordingDevice device;
    ASSERT_TRUE(device.ok);
    auto shared = plain_image(16, 0xFFFF0000);
    auto other = plain_image(16, 0xFF00FF00);

    auto batched = two_quads(false, shared, shared);
    device.log().clear();
    {
        fw::Graphics g(device.renderer->screen_image());
        batched->render_at(g, 0.f, 0.f, 0.f, 1.f, fw::Color(255, 255, 255, 255));
    }
    // Draws may still be queued when Graphics ends; the log is read only after the flush has sent
    // them to the device.
    device.renderer->flush();
    ASSERT_EQ(1u, device.log().draws.size()) << "one texture, one state: one draw";
    // Two quads of two triangles each give 4 primitives in the one draw.
    EXPECT_EQ(4u, device.log().draws[0].primitive_count);

    auto separate = two_quads(true, shared, other);
    device.log().clear();
    {
        fw::Graphics g(device.renderer->screen_image());
        separate->render_at(g, 0.f, 0.f, 0.f, 1.f, fw::Color(255, 255, 255, 255));
    }
    device.renderer->flush();
    ASSERT_EQ(2u, device.log().draws.size()) << "one draw per object";
    EXPECT_EQ(2u, device.log().draws[0].primitive_count);
    EXPECT_NE(device.log().draws[0].textures[0], device.log().draws[1].textures[0]);
    // A lower bound, since other matrices may go through the same call.
    EXPECT_GE(device.log().count("SetTransform"), 2u) << "each object's world matrix goes to the device";
}

} // namespace
