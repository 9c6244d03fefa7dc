#pragma once
// Cloning object graphs through the factories: an object reached twice in one graph is
// cloned once, and a reference back to an object being cloned resolves to its clone.
//
// A cloned class's copy constructor copies its shared-pointer fields with clone_shared:
//
//     Obj::Obj(const Obj& other) : m_plane(korvo::clone_shared(other.m_plane)) {}
//
// and the graph is cloned from its root with korvo::clone_shared(root) (or clone_object).
#include <memory>
#include <string>
#include <unordered_map>

#include "k/factory.h"
#include "k/holder.h"
#include "k/io/object.h"

namespace korvo {

using TypeNameFunction = std::string (*)(const io::Object& object);
// "class " + the qualified name of the object's dynamic type.
std::string dynamic_type_name(const io::Object& object);

class CloneContext {
public:
    // Becomes the current context; the previous one is current again when it goes.
    CloneContext();
    ~CloneContext();
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;

    // The context of the cloning in progress on this thread, or none.
    static CloneContext* current();

    // The clone of a source object made in this context (possibly still under
    // construction), or none.
    io::Object* find(const io::Object* source) const;
    void insert(const io::Object* source, io::Object* clone);
    void erase(const io::Object* source);

    std::shared_ptr<io::Object> find_shared(const io::Object* source) const;
    void insert_shared(const io::Object* source, std::shared_ptr<io::Object> clone);
    PtrRefs* find_holder(const io::Object* source) const;
    void insert_holder(const io::Object* source, PtrRefs* refs); // takes one unit of both counts

private:
    std::unordered_map<const io::Object*, io::Object*> m_clones;
    std::unordered_map<const io::Object*, std::shared_ptr<io::Object>> m_shared;
    std::unordered_map<const io::Object*, PtrRefs*> m_holders;
    CloneContext* m_previous;
};

// Clones the source in a fresh context. Throws FactoryExc for a type without factory.
io::Object* clone_object(const io::Object* source, TypeNameFunction type_name = dynamic_type_name);
// Clones the source within a context.
io::Object* clone_object_in(const io::Object* source, TypeNameFunction type_name, CloneContext& context);

// The clone of source within the current context (a fresh one when none is current):
// the clone made before in that context, or a new one. Every shared pointer to one
// clone made in a context shares one owner.
template <class T>
std::shared_ptr<T> clone_shared(const std::shared_ptr<T>& source)
{
    if (!source)
        return {};
    const io::Object* raw = source.get();
    auto in_context = [raw](CloneContext& context) -> std::shared_ptr<T> {
        if (auto shared = context.find_shared(raw))
            return std::dynamic_pointer_cast<T>(shared);
        io::Object* clone = context.find(raw);
        if (!clone)
            clone = clone_object_in(raw, dynamic_type_name, context);
        // A cycle back to this object may have made its shared pointer meanwhile.
        if (auto shared = context.find_shared(raw))
            return std::dynamic_pointer_cast<T>(shared);
        std::shared_ptr<io::Object> shared(clone);
        context.insert_shared(raw, shared);
        return std::dynamic_pointer_cast<T>(shared);
    };
    if (CloneContext* context = CloneContext::current())
        return in_context(*context);
    CloneContext fresh;
    return in_context(fresh);
}

// The same for counted holders: holders of one source share one clone and one block.
template <class T>
CountedPtr<T> clone_holder(const CountedPtr<T>& source)
{
    CountedPtr<T> result;
    if (!source)
        return result;
    const io::Object* raw = source.get();
    auto in_context = [raw, &result](CloneContext& context) {
        io::Object* clone = context.find(raw);
        if (!clone)
            clone = clone_object_in(raw, dynamic_type_name, context);
        T* typed = dynamic_cast<T*>(clone);
        PtrRefs* refs = context.find_holder(raw);
        if (!refs) {
            result = CountedPtr<T>(typed);
            context.insert_holder(raw, result.refs());
        } else {
            result.take(typed, refs);
        }
    };
    if (CloneContext* context = CloneContext::current())
        in_context(*context);
    else {
        CloneContext fresh;
        in_context(fresh);
    }
    return result;
}

} // namespace korvo
