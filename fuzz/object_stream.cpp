// Object streams and shared objects: a stream header, plain values, strings, sequences,
// maps, object records and shared, weak and counted holders of one small object graph.
// Whatever reads cleanly is written again; that copy must read back and write the very
// same bytes.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "k/factory.h"
#include "k/holder.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;

struct Leaf : io::Object {
    std::int32_t value = 0;
    std::string label;
    void save(io::OStream& out) const override
    {
        io::write_version(out, 1);
        out << value << label;
    }
    void load(io::IStream& in) override
    {
        int version = io::read_version(in, 1, "Leaf");
        in >> value;
        if (version >= 1)
            in >> label;
    }
};

struct Tree : io::Object {
    std::int32_t value = 0;
    std::shared_ptr<Tree> left;
    std::shared_ptr<Tree> right;
    std::weak_ptr<Tree> back;
    CountedPtr<Leaf> leaf;
    std::vector<std::int32_t> numbers;
    void save(io::OStream& out) const override
    {
        io::write_version(out, 0);
        out << value << left << right << back << leaf;
        io::write_sequence(out, numbers);
    }
    void load(io::IStream& in) override
    {
        io::read_version(in, 0, "Tree");
        in >> value >> left >> right >> back >> leaf;
        io::read_sequence(in, numbers);
    }
};

KORVO_REGISTER_FACTORY(Leaf);
KORVO_REGISTER_FACTORY(Tree);

// Everything one input holds, in the order it is written.
struct Contents {
    std::int32_t number = 0;
    double real = 0;
    std::string text;
    std::vector<std::string> texts;
    std::map<std::string, std::int32_t> table;
    std::shared_ptr<Tree> root;
    std::shared_ptr<Tree> again; // often the root once more: a reference record
    std::unique_ptr<Leaf> plain;  // an unshared object record
    std::vector<std::shared_ptr<Tree>> forest;
    std::vector<std::unique_ptr<io::Object>> strays;
};

bool read(io::IStream& in, Contents& c)
{
    in.read_header();
    in >> c.number >> c.real >> c.text;
    io::read_sequence(in, c.texts);
    in >> c.table >> c.root >> c.again;
    // The caller owns only an object the record made; a reference record answers an
    // object that the stream's other holders own.
    bool created = false;
    io::Object* object = in.read_object(nullptr, created);
    if (created) {
        std::unique_ptr<io::Object> owned(object);
        if (dynamic_cast<Leaf*>(object))
            c.plain.reset(static_cast<Leaf*>(owned.release()));
        else
            c.strays.push_back(std::move(owned)); // later records may still refer to it
    }
    io::read_ptr_vector(in, c.forest);
    return !in.fail();
}

std::string write(const Contents& c)
{
    io::MemStream out;
    out.write_header();
    out << c.number << c.real << c.text;
    io::write_sequence(out, c.texts);
    out << c.table << c.root << c.again;
    out.write_unshared_object(c.plain.get());
    io::write_ptr_vector(out, c.forest);
    return out.str();
}

std::shared_ptr<Tree> sample_graph()
{
    auto root = std::make_shared<Tree>();
    root->value = 1;
    root->left = std::make_shared<Tree>();
    root->left->value = 2;
    root->left->back = root;
    root->right = root->left; // shared twice
    root->leaf = CountedPtr<Leaf>(new Leaf);
    root->leaf->value = 9;
    root->leaf->label = "leaf";
    root->left->leaf = root->leaf;
    root->numbers = {1, -2, 3};
    return root;
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    Contents empty;
    seeds.add("empty", write(empty));
    Contents c;
    c.number = 42;
    c.real = 2.5;
    c.text = "text";
    c.texts = {"a", "", "bc"};
    c.table = {{"one", 1}, {"two", 2}};
    c.root = sample_graph();
    c.again = c.root;
    c.plain = std::make_unique<Leaf>();
    c.plain->value = 5;
    c.forest = {c.root->left, std::make_shared<Tree>(), nullptr};
    seeds.add("graph", write(c));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    std::string first;
    {
        io::MemStream in(std::string(reinterpret_cast<const char*>(data), size));
        Contents c;
        try {
            if (!read(in, c))
                return 0;
        } catch (const std::exception&) {
            return 0; // a block of a version this program cannot read
        }
        first = write(c);
    }
    io::MemStream again(first);
    Contents c;
    fuzz::check(read(again, c), "what was written does not read back");
    fuzz::check(write(c) == first, "what was read back does not write the same bytes");
    return 0;
}
