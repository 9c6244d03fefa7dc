/*
 * Compares MD5 digests with known values and checks the order of calls the hash demands. The same
 * input is hashed once in a single call and once through update() in pieces, and both ways must
 * agree. Further tests drive one Md5 object through init, update, finish and value in right and
 * wrong order, checking the exception text and that a finished digest survives a rejected call.
 */
#include "k/crypt/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using korvo::crypt::Md5;

// Feeds the input in chunks of `piece` bytes, the last one cut to what remains: 80 bytes in pieces
// of 63 go in as 63 and 17. `piece` must not be zero, or the loop would not advance. Empty input
// goes from init() to finish() without an update.
std::string digest_in_pieces(const std::string& input, std::size_t piece)
{
    Md5 md5;
    md5.init();
    for (std::size_t at = 0; at < input.size(); at += piece)
        md5.update(input.data() + at, std::min(piece, input.size() - at));
    md5.finish();
    return korvo::crypt::to_hex(md5);
}

TEST(Md5, DigestsOfTheReferenceSuite)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Md5::hex_digest(c.input)) << '"' << c.input << '"';
        EXPECT_EQ(c.expected, digest_in_pieces(c.input, 1)) << "byte by byte: \"" << c.input << '"';
    }
}

TEST(Md5, PaddingBoundariesAgreeHoweverTheInputIsFed)
{
    // MD5 works on 64-byte blocks and appends one marker byte and an 8-byte length. 55 bytes just
    // fill a block (55 + 1 + 8 = 64), while 56 need a second one; 119 and 120 are the same edge
    // one block later.
    for (std::size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::string input(length, '\0');
        // Neighbouring bytes differ (3, 10, 17, ...) and the pattern repeats only after 256 bytes,
        // so a lost or misplaced piece changes the digest.
        for (std::size_t k = 0; k < length; ++k)
            input[k] = static_cast<char>(k * 7 + 3);
        const std::string whole = Md5::hex_digest(input);
        for (std::size_t piece : {1u, 3u, 63u, 64u, 65u})
            EXPECT_EQ(whole, digest_in_pieces(input, piece)) << length << " bytes in pieces of " << piece;
    }
    // Known digests across the one-block / two-block padding edge.
    EXPECT_EQ("ef1772b6dff9a122358552954ad0df65", Md5::hex_digest(std::string(55, 'a')));
    EXPECT_EQ("3b0c8ac703f828b04c6c197006d17218", Md5::hex_digest(std::string(56, 'a')));
    EXPECT_EQ("014842d480b571495a4a0363793f7367", Md5::hex_digest(std::string(64, 'a')));
}

TEST(Md5, InitStartsOverInAnyState)
{
    Md5 md5;
    md5.init();
    md5.update("garbage", 7);
    md5.init();
    md5.update("abc", 3);
    const std::string first = korvo::crypt::to_hex(md5.finish(), md5.size());
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", first);
    // Reading the digest a second time must not change it.
    EXPECT_EQ(first, korvo::crypt::to_hex(md5));

    md5.init();
    md5.update("abc", 3);
    EXPECT_EQ(first, korvo::crypt::to_hex(md5.finish(), 16)) << "a finished hash must be reusable";
}

TEST(Md5, ProtocolErrorsThrowTheirMessages)
{
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*run)(Md5&);
        const char* expected;
    };
    const Case cases[] = {
        {"update before init", [](Md5& m) { m.update("x", 1); },
         "Precondition failed: hash is not initialized."},
        {"finish before init", [](Md5& m) { m.finish(); },
         "Precondition failed: hash is not initialized."},
        {"update after finish",
         [](Md5& m) {
             m.init();
             m.finish();
             m.update("x", 1);
         },
         "Precondition failed: hash is not initialized."},
        {"value before init", [](Md5& m) { m.value(); }, "Hash processing is not finished."},
        {"value before finish",
         [](Md5& m) {
             m.init();
             m.value();
         },
         "Hash processing is not finished."},
    };
    for (const Case& c : cases) {
        // A new object for each row, since the rows depend on which calls have already been made.
        Md5 md5;
        try {
            c.run(md5);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const korvo::crypt::Exception& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.expected))
                << c.what << ": expected \"" << c.expected << "\", got \"" << e.what() << '"';
        }
    }
}

TEST(Md5, FailedUpdateLeavesTheFinishedDigest)
{
    Md5 md5;
    md5.init();
    md5.update("abc", 3);
    md5.finish();
    EXPECT_THROW(md5.update("x", 1), korvo::crypt::Exception);
    // The digest is still that of "abc": the rejected byte neither entered the hash nor reopened
    // it.
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", korvo::crypt::to_hex(md5));
}

} // namespace
