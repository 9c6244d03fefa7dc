#include "framework/cursor_drawer.h"

#include "framework/graphics.h"

namespace fw {

void CursorImageDrawer::draw(Graphics& g, int x, int y)
{
    if (!m_image)
        return;
    g.DrawImage(m_image.get(), float(x - m_image->GetWidth() / 2), float(y - m_image->GetHeight() / 2));
}

} // namespace fw
