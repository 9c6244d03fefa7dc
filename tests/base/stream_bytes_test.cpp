// The bytes object streams write for representative graphs are those that saved games,
// profiles and results already hold: each graph's stream is pinned by its size and a
// hash, taken from the writer these files were written with. Reading a stream back
// gives the same graph (the same sharing) and writes the same bytes again.
#include <gtest/gtest.h>

#include "support/bytes_fingerprint.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "k/factory.h"
#include "k/holder.h"
#include "k/io/registry.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

namespace korvo::test_io {
namespace {

// One class with every kind of holder a saved class uses.
struct Item : io::Object {
    std::int32_t value = 0;
    std::string label;
    std::shared_ptr<Item> child;
    std::weak_ptr<Item> parent;
    CountedPtr<Item> counted;
    std::vector<std::shared_ptr<Item>> list;
    void save(io::OStream& out) const override
    {
        io::write_version(out, 1);
        out << value << label << child << parent << counted;
        io::write_ptr_vector(out, list);
    }
    void load(io::IStream& in) override
    {
        io::read_version(in, 1, "Item");
        in >> value >> label >> child >> parent >> counted;
        io::read_ptr_vector(in, list);
    }
};

// A derived class: its block follows its base's.
struct Tagged : Item {
    double weight = 0;
    void save(io::OStream& out) const override
    {
        Item::save(out);
        io::write_version(out, 0);
        out << weight;
    }
    void load(io::IStream& in) override
    {
        Item::load(in);
        io::read_version(in, 0, "Tagged");
        in >> weight;
    }
};

KORVO_REGISTER_FACTORY(Item);
KORVO_REGISTER_FACTORY(Tagged);

using ItemPtr = std::shared_ptr<Item>;

// What a stream holds: the roots, then (when set) an unshared record.
struct Graph {
    std::vector<ItemPtr> roots;
    std::unique_ptr<Item> unshared;
};

ItemPtr item(std::int32_t value, std::string label = {})
{
    auto i = std::make_shared<Item>();
    i->value = value;
    i->label = std::move(label);
    return i;
}

std::string written(const Graph& g, bool legacy_form = false)
{
    io::Registry1 legacy;
    io::MemStream out;
    if (legacy_form) {
        // Older writers: no header, no record lengths, factory names in the old form.
        out.set_registry(&legacy);
        out.set_flags(0);
    } else {
        out.write_header();
    }
    io::write_ptr_vector(out, g.roots);
    out.write_unshared_object(g.unshared.get());
    EXPECT_TRUE(out.good());
    return out.str();
}

Graph read_back(const std::string& bytes, bool& ok)
{
    io::MemStream in(bytes);
    in.read_header();
    Graph g;
    io::read_ptr_vector(in, g.roots);
    bool created = false;
    io::Object* object = in.read_object(nullptr, created);
    if (created)
        g.unshared.reset(dynamic_cast<Item*>(object));
    ok = !in.fail() && in.remaining() == 0;
    return g;
}

// The graph as text, each object numbered when first met, so that two graphs read the
// same exactly when they hold the same values with the same sharing.
class Describer {
public:
    std::string of(const Graph& g)
    {
        for (const ItemPtr& root : g.roots)
            add(root.get());
        m_text += "|";
        add(g.unshared.get());
        return m_text;
    }

private:
    void add(const Item* i)
    {
        if (!i) {
            m_text += "-,";
            return;
        }
        auto [it, fresh] = m_numbers.try_emplace(i, static_cast<int>(m_numbers.size()));
        m_text += "#" + std::to_string(it->second);
        if (!fresh) {
            m_text += ",";
            return;
        }
        m_text += "{" + std::to_string(i->value) + " " + i->label + " ";
        if (auto* t = dynamic_cast<const Tagged*>(i))
            m_text += "w" + std::to_string(t->weight) + " ";
        add(i->child.get());
        add(i->parent.lock().get());
        add(i->counted.get());
        m_text += "[";
        for (const ItemPtr& e : i->list)
            add(e.get());
        m_text += "]},";
    }

    std::map<const Item*, int> m_numbers;
    std::string m_text;
};

// Breaks the cycles that weak pointers do not cover (none are strong here, but a
// counted child may point back up through its list).
void release(Graph& g)
{
    for (ItemPtr& r : g.roots)
        if (r)
            r->list.clear();
}

struct Case {
    const char* name;
    std::function<Graph()> make;
    bool legacy_form;
    const char* pinned;
};

std::vector<Case> cases()
{
    return {
        {"empty", [] { return Graph{}; }, false, "37:58568616161fd7fa"},
        {"null pointers",
         [] {
             Graph g;
             g.roots = {nullptr, item(1), nullptr};
             g.roots[1]->list = {nullptr, nullptr};
             return g;
         },
         false, "323:55644feb0082f2aa"},
        {"one object held thrice",
         [] {
             Graph g;
             ItemPtr shared = item(7, "shared");
             ItemPtr holder = item(8);
             holder->child = shared;
             holder->list = {shared, shared};
             g.roots = {shared, holder, shared};
             return g;
         },
         false, "434:a3961a2463369dbf"},
        {"nested chain with back pointers",
         [] {
             Graph g;
             ItemPtr top = item(0, "top");
             ItemPtr at = top;
             for (int i = 1; i < 40; ++i) {
                 ItemPtr next = item(i, "level " + std::to_string(i));
                 next->parent = at;
                 at->child = next;
                 at = next;
             }
             g.roots = {top, at};
             return g;
         },
         false, "4652:fcb448d9969733f7"},
        {"counted holders of one object",
         [] {
             Graph g;
             CountedPtr<Item> leaf(new Item);
             leaf->value = 99;
             leaf->label = "leaf";
             ItemPtr a = item(1);
             ItemPtr b = item(2);
             a->counted = leaf;
             b->counted = leaf;
             b->child = a;
             g.roots = {a, b};
             return g;
         },
         false, "465:a3ef21aee551aeef"},
        {"classes mixed, names written once",
         [] {
             Graph g;
             for (int i = 0; i < 12; ++i) {
                 if (i % 3 == 0) {
                     auto t = std::make_shared<Tagged>();
                     t->value = i;
                     t->weight = i * 0.25;
                     g.roots.push_back(t);
                 } else {
                     g.roots.push_back(item(i));
                 }
             }
             g.roots[4]->child = g.roots[3];
             return g;
         },
         false, "1737:50a9b3e49e1f6204"},
        {"unshared record after shared ones",
         [] {
             Graph g;
             ItemPtr shared = item(3, "held");
             g.roots = {shared};
             g.unshared = std::make_unique<Item>();
             g.unshared->value = 4;
             g.unshared->child = shared; // a reference to a record written before
             g.unshared->list = {item(5), shared};
             return g;
         },
         false, "477:ad7091949f69084d"},
        {"many objects, most met twice",
         [] {
             Graph g;
             const int n = 3000;
             for (int i = 0; i < n; ++i)
                 g.roots.push_back(item(i, i % 5 ? "" : "fifth"));
             for (int i = 0; i < n; ++i) {
                 if (i % 2 == 0 && i + 1 < n)
                     g.roots[i]->child = g.roots[i + 1];
                 else if (i >= 3)
                     g.roots[i]->child = g.roots[(i * 7919 + 13) % (i - 1)];
                 if (i % 7 == 0 && i > 0)
                     g.roots[i]->list = {g.roots[i / 2], nullptr};
             }
             return g;
         },
         false, "410642:7c95579af9816f33"},
        {"legacy form",
         [] {
             Graph g;
             ItemPtr shared = item(6, "old");
             auto t = std::make_shared<Tagged>();
             t->child = shared;
             t->weight = 1.5;
             g.roots = {shared, t, shared, nullptr};
             return g;
         },
         true, "434:f1b88e4f18ba31e7"},
    };
}

TEST(StreamBytes, GraphsWriteThePinnedBytesAndReadBackTheSameGraph)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Graph g = c.make();
        const std::string bytes = written(g, c.legacy_form);
        EXPECT_EQ(c.pinned, korvo::test::bytes_fingerprint(bytes));
        bool ok = false;
        Graph back = read_back(bytes, ok);
        EXPECT_TRUE(ok);
        // Compared whole, printed only by their size: the texts run to megabytes.
        const std::string shape = Describer().of(g);
        const std::string shape_back = Describer().of(back);
        EXPECT_TRUE(shape == shape_back) << "the graph read back differs: " << shape.size() << " against "
                                         << shape_back.size() << " characters";
        const std::string again = written(back, c.legacy_form);
        EXPECT_TRUE(bytes == again) << "what was read writes other bytes: " << again.size() << " of them";
        release(g);
        release(back);
    }
}

// Records are put straight into the buffer's area where they fit whole; where the area
// ends inside a record, the record goes through the buffer's own way. A file buffer with
// a small area ends it at every place in some record, and the file holds the same bytes.
TEST(StreamBytes, FilesWithSmallBufferAreasHoldThePinnedBytes)
{
    korvo::test::TempDir dir;
    const std::string path = (dir / "graph.dat").string();
    // The area is what is left after the buffer's put-back room.
    for (const std::size_t given : {io::BasicFileBuf::putback_size + 1, io::BasicFileBuf::putback_size + 13,
                                    io::BasicFileBuf::putback_size + 37}) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(given));
            Graph g = c.make();
            std::vector<char> area(given);
            io::Registry1 legacy;
            {
                io::OFStream out;
                out.file_buf().pubsetbuf(area.data(), static_cast<std::streamsize>(given));
                if (c.legacy_form) {
                    out.set_registry(&legacy);
                    out.set_flags(io::Stream::no_header);
                }
                ASSERT_TRUE(out.open(path));
                if (c.legacy_form)
                    out.set_flags(0);
                io::write_ptr_vector(out, g.roots);
                out.write_unshared_object(g.unshared.get());
                EXPECT_TRUE(out.good());
                EXPECT_TRUE(out.close());
            }
            EXPECT_EQ(c.pinned, korvo::test::bytes_fingerprint(dir.read_file("graph.dat")));
            release(g);
        }
    }
}

// One stream's tables hold every object met so far, so a stream that writes two graphs
// writes the second one's shared objects as references; a fresh stream writes them again.
TEST(StreamBytes, ObjectsAreWrittenOncePerStream)
{
    ItemPtr shared = item(1, "one");
    io::MemStream out;
    out.write_header();
    out << shared;
    const std::size_t first = out.mem_buf().size();
    out << shared;
    const std::size_t second = out.mem_buf().size() - first;
    EXPECT_EQ(24u, second) << "two 12-byte reference records: the object's and its count's";
    out.reset();
    out << shared;
    EXPECT_EQ(first - out.header_length(), out.mem_buf().size() - first - second)
        << "after reset the object is written in full again";
}

} // namespace
} // namespace korvo::test_io
