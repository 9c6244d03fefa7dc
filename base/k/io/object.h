#pragma once
// The base of every class written as an object record.
namespace korvo::io {

class OStream;
class IStream;

class Object {
public:
    // Writes the object's fields: each class writes its own version-numbered block
    // after its base class's block.
    virtual void save(OStream& out) const = 0;
    // Reads them back; readers accept every older version of their block.
    virtual void load(IStream& in) = 0;
    virtual ~Object() = default;
};

} // namespace korvo::io
