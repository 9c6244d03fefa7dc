#pragma once
// What knows every memory image while it lives: the application, which drops their
// textures with its renderer. Images are made below the application, so they reach it
// through this seam; without an application images keep no registry.
namespace fw {

class MemoryImage;

class MemoryImageRegistry {
public:
    virtual void add_memory_image(MemoryImage* image) = 0;
    virtual void remove_memory_image(MemoryImage* image) = 0;

    // The registry new images join unless they are given one (null when none is set).
    static MemoryImageRegistry* current();
    static void set_current(MemoryImageRegistry* registry);

protected:
    ~MemoryImageRegistry() = default;
};

} // namespace fw
