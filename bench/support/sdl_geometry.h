#pragma once
// SDL's own 2D renderer, the reference the device benchmarks are read against: a
// window of its own, and whole frames of one SDL_RenderGeometry each.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace korvo::bench {

// Submission: the frame is handed over (present returns without waiting for the
// drawing). Completed: the frame has been drawn as well (both sides wait for the
// GL pipeline after presenting).
enum class Until { submitted, completed };

class SdlGeometry {
public:
    // Skips the benchmark with an error when SDL gives no renderer; the label names
    // the renderer SDL chose.
    SdlGeometry(benchmark::State& state, int width, int height)
    {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        m_window = SDL_CreateWindow("bench sdl", 0, 0, width, height, SDL_WINDOW_OPENGL);
        m_renderer = m_window ? SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!m_renderer && m_window)
            m_renderer = SDL_CreateRenderer(m_window, -1, 0);
        if (!m_renderer) {
            state.SkipWithError("no SDL renderer");
            return;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(m_renderer, &info);
        state.SetLabel(std::string("SDL renderer ") + info.name);
        // glFinish of the renderer's context, reached without a GL header.
        m_finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    }
    ~SdlGeometry()
    {
        if (m_renderer)
            SDL_DestroyRenderer(m_renderer);
        if (m_window)
            SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SdlGeometry(const SdlGeometry&) = delete;
    SdlGeometry& operator=(const SdlGeometry&) = delete;

    bool ok() const { return m_renderer != nullptr; }
    SDL_Renderer* renderer() const { return m_renderer; }

    // One frame: cleared to black, the geometry drawn with `texture`, presented.
    void frame(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
               Until until) const
    {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderGeometry(m_renderer, texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
        SDL_RenderPresent(m_renderer);
        if (until == Until::completed && m_finish)
            m_finish();
    }

private:
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    void (*m_finish)() = nullptr;
};

} // namespace korvo::bench
