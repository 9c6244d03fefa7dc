#pragma once
// The root of every run-time object of a level: the visible objects and the logic's
// helpers that live in the Game's object list.
#include <cstddef>

#include "k/io/object.h"

namespace korvo::game::logic {

class LevelContext;
class TaskElementManagerBase;

class Obj : public io::Object {
public:
    Obj() = default;
    Obj(const Obj& other) : io::Object(other), m_game(other.m_game) {}
    Obj& operator=(const Obj&) = delete;
    ~Obj() override = default;

    // The block of this class: one version byte.
    void save(io::OStream& out) const override;
    // Leaves the object detached: the Game attaches it again after a load.
    void load(io::IStream& in) override;

    virtual void on_update(float dt) {}
    virtual void on_attached() {}
    virtual void call_runtime_callback() {}
    virtual void reset_runtime() {}
    virtual void subscribe_packets() {}

    // The object as a task element manager, or none: answered without a cast, for the
    // walks through every object of a level.
    virtual TaskElementManagerBase* as_task_element_manager() { return nullptr; }

    // A level's objects come and go by the hundred: their memory is kept per thread
    // for the next object of the same size (see BlockCache).
    static void* operator new(std::size_t bytes);
    static void operator delete(void* object, std::size_t bytes) noexcept;
    // Building in memory the caller already holds (a factory's copy) stays as it is.
    static void* operator new(std::size_t, void* at) noexcept { return at; }
    static void operator delete(void*, void*) noexcept {}

    LevelContext* game() const { return m_game; }
    // Attaches once: subscribe_packets, then on_attached.
    void set_game(LevelContext* game);
    // Leaves the game: call_runtime_callback (a shown tooltip goes), then the game is
    // forgotten. The Game runs it when it erases the object from its list.
    void detach();

private:
    LevelContext* m_game = nullptr;
};

} // namespace korvo::game::logic
