/*
 * Loads the dialog module once and forwards show, hide and update to the entry points found in it.
 * The loader and the callbacks table must be set before the first load(), show() or hide(), since
 * the module is initialised only there.
 */
#include "game/editor/editor_dll.h"

#include "k/log.h"
#include "platform/os/module.h"

namespace korvo::game::editor {

namespace {

LogChannel log_editor_dll("game.editor.module", log_kind_info);

constexpr const char* module_name = "editor";

} // namespace

EditorDll::EditorDll() : EditorDll([] { return platform::os::Module::load_installed(module_name); }) {}

EditorDll::EditorDll(Loader loader) : m_loader(std::move(loader)) {}

// Defaulted here because the unique_ptr member needs the complete Module type, which the header
// only forward-declares.
EditorDll::~EditorDll() = default;

void EditorDll::load()
{
    if (m_load_attempted)
        return;
    // Set before the loader runs, so a failed load is not repeated.
    m_load_attempted = true;
    m_module = m_loader ? m_loader() : nullptr;
    if (!soft_check(m_module != nullptr, "m.lib")) {
        log_editor_dll.entry() << "the editing dialog is not installed; the level editor works by its keys"
                               << std::endl;
        return;
    }
    m_entries.init = m_module->function<EditorModuleEntries::Init>("init_editor_dialog");
    m_entries.show = m_module->function<EditorModuleEntries::Plain>("show_editor_dialog");
    m_entries.hide = m_module->function<EditorModuleEntries::Plain>("hide_editor_dialog");
    m_entries.inited = m_module->function<EditorModuleEntries::Inited>("inited_editor_dialog");
    m_entries.update = m_module->function<EditorModuleEntries::Plain>("update_editor_dialog");
    // The entries stay filled without a table, but init is skipped and later calls return early.
    if (!soft_check(m_callbacks != nullptr, "m.callbacks"))
        return;
    if (m_entries.init)
        m_entries.init(m_callbacks);
}

// A module lacking this entry counts as not ready, so show() and hide() do nothing.
bool EditorDll::dialog_ready() const { return m_entries.inited && m_entries.inited(); }

void EditorDll::show()
{
    load();
    if (m_entries.show && dialog_ready())
        m_entries.show();
}

void EditorDll::hide()
{
    load();
    if (m_entries.hide && dialog_ready())
        m_entries.hide();
}

void EditorDll::update()
{
    if (m_module && m_entries.update)
        m_entries.update();
}

} // namespace korvo::game::editor
