// The file buffer, the memory buffer and the opener of readable paths.
#include "k/io/stream_buf.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using korvo::io::FileBuf;
using korvo::io::MemBuf;
using korvo::test::TempDir;
namespace mode = korvo::open_mode;

std::string pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

std::string read_all(std::streambuf& buf)
{
    std::string out;
    char chunk[1000];
    std::streamsize n;
    while ((n = buf.sgetn(chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<std::size_t>(n));
    return out;
}

TEST(MemBuf, ReadsEverythingWrittenFromWhereItIsSought)
{
    MemBuf buf;
    buf.sputn("0123456789", 10);
    EXPECT_EQ(4, buf.pubseekpos(4));
    EXPECT_EQ("456789", read_all(buf));
    EXPECT_EQ(10u, buf.size());

    // Overwriting inside the data keeps what lies after it.
    EXPECT_EQ(2, buf.pubseekpos(2, std::ios_base::out));
    buf.sputn("xy", 2);
    EXPECT_EQ("01xy456789", buf.str());
    EXPECT_EQ(8, buf.pubseekoff(-2, std::ios_base::end, std::ios_base::in));
    EXPECT_EQ(2, buf.in_avail());
}

TEST(MemBuf, SeeksOutsideTheDataFail)
{
    MemBuf buf(std::string("abcd"));
    const std::pair<std::streamoff, std::ios_base::seekdir> bad[] = {
        {-1, std::ios_base::beg}, {5, std::ios_base::beg}, {1, std::ios_base::end}, {-5, std::ios_base::end}};
    for (const auto& [off, dir] : bad)
        EXPECT_EQ(-1, buf.pubseekoff(off, dir, std::ios_base::in)) << off << " from " << dir;
    EXPECT_EQ(-1, buf.pubseekoff(0, std::ios_base::cur, std::ios_base::in | std::ios_base::out))
        << "current of both positions is ambiguous";
    EXPECT_EQ("abcd", read_all(buf));
}

TEST(MemBuf, GrowsWithoutLosingData)
{
    MemBuf buf;
    std::string expected = pattern(20000);
    for (std::size_t i = 0; i < 5000; ++i)
        buf.sputc(expected[i]);
    buf.sputn(expected.data() + 5000, 15000);
    EXPECT_EQ(expected, buf.str());
    EXPECT_EQ(expected, read_all(buf));
    EXPECT_EQ(0, buf.remaining());
    buf.clear();
    EXPECT_EQ(0u, buf.size());
    EXPECT_EQ("", read_all(buf));
}

// Buffers made and dropped in turn reuse what earlier ones left: however they come and
// go, every live buffer keeps its own bytes, whether written or copied in.
TEST(MemBuf, BuffersThatComeAndGoKeepTheirOwnBytes)
{
    struct Step {
        std::size_t bytes; // a new buffer of this many bytes
        int drop;          // then the live buffer at this place goes (-1: none)
    };
    const std::vector<std::vector<Step>> orders = {
        {{300000, -1}, {300000, -1}, {0, 1}, {0, 0}, {300000, -1}, {300000, -1}, {300000, -1}},
        {{5000, -1}, {600000, -1}, {70000, 0}, {0, 0}, {600000, -1}, {5000, -1}, {70000, -1}},
        {{100, -1}, {200000, 0}, {0, 0}, {150000, -1}, {150000, -1}, {400000, 1}, {100, -1}, {0, 0}, {300000, -1}},
    };
    for (std::size_t o = 0; o < orders.size(); ++o) {
        std::vector<std::pair<std::unique_ptr<MemBuf>, std::string>> live;
        int made = 0;
        for (const Step& step : orders[o]) {
            if (step.bytes > 0) {
                std::string bytes = pattern(step.bytes + static_cast<std::size_t>(made));
                bytes[0] = static_cast<char>('A' + made++);
                // Buffers in turn start with a copy, are written piece by piece, or take
                // a string of their own over.
                std::unique_ptr<MemBuf> buf;
                if (made % 3 == 1)
                    buf = std::make_unique<MemBuf>(bytes);
                else if (made % 3 == 2)
                    buf = std::make_unique<MemBuf>();
                else
                    buf = std::make_unique<MemBuf>(std::string(bytes));
                if (made % 3 == 2)
                    for (std::size_t at = 0; at < bytes.size(); at += 4096)
                        buf->sputn(bytes.data() + at, static_cast<std::streamsize>(std::min<std::size_t>(4096, bytes.size() - at)));
                live.emplace_back(std::move(buf), std::move(bytes));
            }
            if (step.drop >= 0 && static_cast<std::size_t>(step.drop) < live.size())
                live.erase(live.begin() + step.drop);
            for (std::size_t i = 0; i < live.size(); ++i)
                ASSERT_EQ(live[i].second, live[i].first->str()) << "order " << o << ", live buffer " << i;
        }
    }
}

// A buffer that takes its bytes over reads, seeks and grows as one that copied them, and
// the room of the string it took is the string's: never reused by a later buffer, never
// freed twice.
TEST(MemBuf, ABufferThatTakesItsBytesOverActsAsOneThatCopiedThem)
{
    const std::size_t sizes[] = {0, 5, 4096, 300000};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        const std::string bytes = pattern(size);
        std::string given = bytes;
        MemBuf copied(bytes.data(), bytes.size());
        MemBuf taken(std::move(given));
        EXPECT_EQ(copied.size(), taken.size());
        EXPECT_EQ(copied.remaining(), taken.remaining());
        EXPECT_EQ(bytes, read_all(taken));
        for (MemBuf* buf : {&copied, &taken}) {
            // Overwrites the start in place (or makes it), then writes past the end: the data moves.
            ASSERT_EQ(0, buf->pubseekpos(0, std::ios_base::out));
            buf->sputn("XY", 2);
            const auto end = static_cast<std::streamoff>(std::max<std::size_t>(size, 2));
            ASSERT_EQ(end, buf->pubseekoff(0, std::ios_base::end, std::ios_base::out));
            buf->sputn("tail", 4);
        }
        EXPECT_EQ(copied.str(), taken.str());
        // A buffer made now may get the room the copying one leaves, not the taken string's.
        MemBuf later;
        const std::string other = pattern(size + 64);
        later.sputn(other.data(), static_cast<std::streamsize>(other.size()));
        EXPECT_EQ(other, later.str());
        EXPECT_EQ(copied.str(), taken.str());
    }
}

TEST(FileBuf, WritesAndReadsAcrossManyAreas)
{
    TempDir dir;
    const std::string path = (dir / "big.bin").string();
    const std::string data = pattern(3 * 4096 + 123);
    {
        FileBuf buf(path, mode::out | mode::trunc | mode::binary);
        ASSERT_TRUE(buf.is_open());
        EXPECT_EQ(path, buf.name());
        for (std::size_t i = 0; i < 100; ++i)
            buf.sputc(data[i]);
        buf.sputn(data.data() + 100, static_cast<std::streamsize>(data.size() - 100));
        EXPECT_TRUE(buf.close());
    }
    EXPECT_EQ(data, dir.read_file("big.bin"));

    FileBuf in(path, mode::in | mode::binary);
    EXPECT_EQ(static_cast<std::int64_t>(data.size()), in.remaining());
    char first[10];
    in.sgetn(first, 10);
    EXPECT_EQ(static_cast<std::int64_t>(data.size() - 10), in.remaining());
    EXPECT_EQ(10, in.pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    EXPECT_EQ(data.substr(10), read_all(in));
    EXPECT_EQ(0, in.remaining());
}

TEST(FileBuf, SeekingBackToPatchKeepsTheRest)
{
    // The stream writes a placeholder, the payload, then goes back to fill in the length.
    struct Case {
        std::size_t before; // bytes before the patched word
        std::size_t after;  // bytes after it
    };
    const Case cases[] = {{0, 10}, {100, 100}, {4000, 200}, {10, 9000}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = (dir / "p.bin").string();
        std::string expected = pattern(c.before) + "LENG" + pattern(c.after) + "tail";
        FileBuf buf(path, mode::out | mode::trunc | mode::binary);
        buf.sputn(expected.data(), static_cast<std::streamsize>(c.before));
        auto at = buf.pubseekoff(0, std::ios_base::cur, std::ios_base::out);
        buf.sputn("????", 4);
        buf.sputn(expected.data() + c.before + 4, static_cast<std::streamsize>(c.after));
        auto end = buf.pubseekoff(0, std::ios_base::cur, std::ios_base::out);
        EXPECT_EQ(at, buf.pubseekpos(at, std::ios_base::out));
        buf.sputn("LENG", 4);
        EXPECT_EQ(end, buf.pubseekpos(end, std::ios_base::out));
        buf.sputn("tail", 4);
        ASSERT_TRUE(buf.close());
        EXPECT_EQ(expected, dir.read_file("p.bin")) << c.before << " before, " << c.after << " after";
    }
}

TEST(FileBuf, SwitchesBetweenReadingAndWriting)
{
    TempDir dir;
    dir.write_file("rw.bin", "0123456789");
    FileBuf buf((dir / "rw.bin").string(), mode::in | mode::out | mode::binary);
    ASSERT_TRUE(buf.is_open());
    char two[2];
    buf.sgetn(two, 2);
    buf.sputn("AB", 2); // continues where reading stopped
    EXPECT_EQ('4', buf.sgetc());
    EXPECT_EQ(4, buf.pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    buf.pubseekpos(0);
    EXPECT_EQ("01AB456789", read_all(buf));
    // Put back beyond the current area.
    EXPECT_EQ('9', buf.sungetc());
    EXPECT_EQ('8', buf.sungetc());
    EXPECT_TRUE(buf.close());
    EXPECT_EQ("01AB456789", dir.read_file("rw.bin"));
}

TEST(FileBuf, BytesLeftFollowWritesAndTheFileOpenedNext)
{
    // The size behind the bytes left is kept between reads; a write, or another file
    // opened in the same buffer, must not leave the old size behind.
    TempDir dir;
    dir.write_file("short.bin", "0123");
    dir.write_file("long.bin", "0123456789");
    FileBuf buf((dir / "short.bin").string(), mode::in | mode::binary);
    EXPECT_EQ(4, buf.remaining());
    EXPECT_TRUE(buf.close());
    ASSERT_TRUE(buf.open((dir / "long.bin").string(), mode::in | mode::binary));
    EXPECT_EQ(10, buf.remaining());
    EXPECT_TRUE(buf.close());

    ASSERT_TRUE(buf.open((dir / "short.bin").string(), mode::in | mode::out | mode::binary));
    EXPECT_EQ(4, buf.remaining());
    buf.pubseekoff(0, std::ios_base::end);
    buf.sputn("4567", 4);
    buf.pubseekpos(1);
    EXPECT_EQ(7, buf.remaining());
    EXPECT_EQ("1234567", read_all(buf));
}

TEST(FileBuf, UnbufferedAfterSetbufNull)
{
    TempDir dir;
    FileBuf buf((dir / "u.bin").string(), mode::out | mode::binary);
    buf.pubsetbuf(nullptr, 0);
    buf.sputn("abc", 3);
    buf.sputc('d');
    EXPECT_TRUE(buf.close());
    EXPECT_EQ("abcd", dir.read_file("u.bin"));
}

TEST(ArcFormatsManager, NormalizesPathsAsKeys)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Data\\Sub\\..\\File.DAT", "data/file.dat"},
        {"a/..", "."},
        {"", "."},
        {"../../x", "../../x"},
        {"a/b/../../c", "c"},
        {"C:\\Dir\\..\\x", "c:/x"},
        {"C:\\", "c:/"},
        {"a//b/", "a/b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(out, korvo::io::ArcFormatsManager::normalize(in)) << in;
}

TEST(ArcFormatsManager, OpensPlainFilesForReading)
{
    TempDir dir;
    dir.write_file("Data/f.bin", "content");
    auto& manager = korvo::io::ArcFormatsManager::instance();
    std::unique_ptr<korvo::io::StreamBufEx> buf(manager.open(dir.str() + "\\data\\F.BIN"));
    ASSERT_NE(nullptr, buf);
    EXPECT_EQ("content", read_all(*buf));
    EXPECT_EQ(nullptr, manager.open((dir / "none.bin").string()));
}

} // namespace
