#pragma once
// The bridge to the editing dialog of the level editor, an external module named
// "editor" (libeditor.so beside the program or on the library path) with four C entry
// points: init_editor_dialog (given the callbacks table), inited_editor_dialog,
// show_editor_dialog and hide_editor_dialog, and an optional fifth, update_editor_dialog,
// through which a dialog that has no event loop of its own handles its window's events
// once a frame on the program's thread. The module is loaded on the first show or
// hide and stays until the bridge goes; a failed load is logged once and not retried,
// and the editor then works by its keys alone.
#include <functional>
#include <memory>

namespace platform::os {
class Module;
}

namespace korvo::game::editor {

struct EditorCallbacks;

// The module's entry points as the bridge calls them; any may be missing.
struct EditorModuleEntries {
    using Init = void (*)(EditorCallbacks*);
    using Inited = bool (*)();
    using Plain = void (*)();
    Init init = nullptr;
    Inited inited = nullptr;
    Plain show = nullptr;
    Plain hide = nullptr;
    Plain update = nullptr;
};

class EditorDll {
public:
    // Loads the module, or null when it is absent (the installed "editor" by default).
    using Loader = std::function<std::unique_ptr<platform::os::Module>()>;

    EditorDll();
    explicit EditorDll(Loader loader);
    ~EditorDll();
    EditorDll(const EditorDll&) = delete;
    EditorDll& operator=(const EditorDll&) = delete;

    // Where the module comes from (tools and tests load one of their own); only before
    // the first load counts.
    void set_loader(Loader loader) { m_loader = std::move(loader); }
    // The table the module is initialised with (not owned; it outlives the bridge).
    void set_callbacks(EditorCallbacks* callbacks) { m_callbacks = callbacks; }
    // The first call loads the module and initialises it with the table; later calls do
    // nothing, whether the first one worked or not.
    void load();
    // Load, then show or hide the dialog when the module says it has one.
    void show();
    void hide();
    // Once a frame: lets a loaded module handle its window's events (never loads it).
    void update();

    bool loaded() const { return m_module != nullptr; }
    const EditorModuleEntries& entries() const { return m_entries; }

private:
    bool dialog_ready() const;

    Loader m_loader;
    std::unique_ptr<platform::os::Module> m_module;
    EditorModuleEntries m_entries;
    bool m_load_attempted = false;
    EditorCallbacks* m_callbacks = nullptr;
};

} // namespace korvo::game::editor
