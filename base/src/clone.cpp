// Cloning object graphs.
#include "k/clone.h"

#include <typeinfo>

namespace korvo {

namespace {
// Cloning runs on one thread at a time; each thread has its own current context.
thread_local CloneContext* current_context = nullptr;
} // namespace

std::string dynamic_type_name(const io::Object& object)
{
    return class_name(typeid(object));
}

CloneContext::CloneContext() : m_previous(current_context)
{
    current_context = this;
}

CloneContext::~CloneContext()
{
    current_context = m_previous;
    for (auto& [source, refs] : m_holders)
        refs->release();
}

CloneContext* CloneContext::current()
{
    return current_context;
}

io::Object* CloneContext::find(const io::Object* source) const
{
    auto it = m_clones.find(source);
    return it == m_clones.end() ? nullptr : it->second;
}

void CloneContext::insert(const io::Object* source, io::Object* clone)
{
    m_clones[source] = clone;
}

void CloneContext::erase(const io::Object* source)
{
    m_clones.erase(source);
}

std::shared_ptr<io::Object> CloneContext::find_shared(const io::Object* source) const
{
    auto it = m_shared.find(source);
    return it == m_shared.end() ? nullptr : it->second;
}

void CloneContext::insert_shared(const io::Object* source, std::shared_ptr<io::Object> clone)
{
    m_shared[source] = std::move(clone);
}

PtrRefs* CloneContext::find_holder(const io::Object* source) const
{
    auto it = m_holders.find(source);
    return it == m_holders.end() ? nullptr : it->second;
}

void CloneContext::insert_holder(const io::Object* source, PtrRefs* refs)
{
    if (!refs)
        return;
    refs->add_ref();
    PtrRefs*& slot = m_holders[source];
    if (slot)
        slot->release();
    slot = refs;
}

io::Object* clone_object(const io::Object* source, TypeNameFunction type_name)
{
    CloneContext context;
    return clone_object_in(source, type_name, context);
}

io::Object* clone_object_in(const io::Object* source, TypeNameFunction type_name, CloneContext& context)
{
    if (!source)
        return nullptr;
    std::string name = (type_name ? type_name : dynamic_type_name)(*source);
    AbstractFactory* factory = find_factory(name);
    if (!factory)
        throw_factory_exception(name);
    void* memory = factory->allocate();
    if (!memory)
        throw_factory_exception(factory->name());
    // Entered before the copy, so that references back to the source found while
    // copying resolve to the clone under construction.
    context.insert(source, static_cast<io::Object*>(factory->object_address(memory)));
    try {
        return static_cast<io::Object*>(factory->uninitialized_copy(memory, source));
    } catch (...) {
        context.erase(source);
        throw;
    }
}

} // namespace korvo
