#pragma once
// A darkening layer that a scene source (rain) lays over the level: the image that
// darkens and how strongly. The source owns it; the level lighting holds a weak
// reference and recomposes when the changed flag is up, then clears it.
#include <string>

namespace korvo::game::scene::lighting {

class Darkening {
public:
    explicit Darkening(std::string image_path) : m_image_path(std::move(image_path)) {}

    const std::string& image_path() const { return m_image_path; }
    float intensity() const { return m_intensity; }
    // The flag goes up only when the value really changes.
    void set_intensity(float value)
    {
        if (value != m_intensity) {
            m_intensity = value;
            m_changed = true;
        }
    }
    bool changed() const { return m_changed; }
    void clear_changed() { m_changed = false; }

private:
    std::string m_image_path;
    float m_intensity = 1;
    bool m_changed = true;
};

} // namespace korvo::game::scene::lighting
