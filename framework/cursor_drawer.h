#pragma once
// Custom cursors drawn by the renderer at the end of each frame.
#include <memory>

namespace fw {

class Graphics;
class Image;

class BaseCursorDrawer {
public:
    virtual ~BaseCursorDrawer() = default;
    // Seconds since the previous frame.
    virtual void update(float seconds) {}
    virtual void draw(Graphics& g, int x, int y) = 0;
};

// Draws an image centred on the cursor position; nothing without an image.
class CursorImageDrawer : public BaseCursorDrawer {
public:
    explicit CursorImageDrawer(std::shared_ptr<Image> image) : m_image(std::move(image)) {}
    void draw(Graphics& g, int x, int y) override;
    const std::shared_ptr<Image>& image() const { return m_image; }

private:
    std::shared_ptr<Image> m_image;
};

} // namespace fw
