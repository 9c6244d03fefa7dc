/*
 * Logs through channels and compares the exact text that reaches a file or the debug writer. A
 * channel hands out an entry if the gate and one level record let it pass; the entry writes
 * through a stream into a LogFileBuf, which adds the prefix and the indents. Each test first makes
 * a LogCapture, which opens the gate and the default and restores both at the end. Text then goes
 * either to the main log it redirected or to a separate stream and file. Named records are not
 * restored by it, so tests that change one use a name of their own.
 */
#include "k/log.h"

#include "k/log_file.h"
#include "k/log_levels.h"
#include "log_capture.h"
#include "platform/os/log_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>
#include <vector>

namespace {

using korvo::LogChannel;
using korvo::test::LogCapture;

// Puts a level record back as it found it, whatever a test set on it.
class LevelsRestored {
public:
    // Keeps a reference to the record and a copy of its values, so the record must outlive the
    // guard. The destructor puts the values back even when a test returns early.
    explicit LevelsRestored(korvo::LogLevels& levels) : m_levels(levels), m_saved(levels) {}
    ~LevelsRestored() { m_levels = m_saved; }
    // A copy would write the saved values back a second time, at a moment of its own.
    LevelsRestored(const LevelsRestored&) = delete;
    LevelsRestored& operator=(const LevelsRestored&) = delete;

private:
    korvo::LogLevels& m_levels;
    korvo::LogLevels m_saved;
};

// A record name no run of the test has used: a record, once made, stays in the name table
// for the whole process, so a repeated test gets a new one to see it made.
std::string unused_record_name(const std::string& stem)
{
    // One count serves all stems: the first two calls give names ending in .1 and .2, whatever
    // their stems. It is a plain int, so call this from one thread only.
    static int made = 0;
    return stem + "." + std::to_string(++made);
}

// A log stream of its own on a file in a temporary folder.
struct FileLog {
    // The order of the members matters. The folder must exist before the buffer takes a path in
    // it, and the stream points to the buffer; destruction runs the other way, so the folder goes
    // last.
    korvo::test::TempDir dir;
    korvo::LogFileBuf buffer;
    korvo::LogStream stream{&buffer};

    // Whether a debugger counts as attached is passed in by hand, so the results do not change
    // when the tests run under one.
    explicit FileLog(bool debugger = false)
        : buffer((dir / "test.log").string(), std::ios_base::out | std::ios_base::trunc, debugger)
    {
    }
    // Reads the file from disk, so text the buffer still holds does not show up.
    std::string text() const { return dir.read_file("test.log"); }
};

TEST(LogLines, PrefixAndIndentedContinuationLines)
{
    LogCapture open; // every channel passes
    FileLog log;
    LogChannel io_warning(&log.stream, "korvo.io", korvo::log_kind_warning);
    LogChannel info(&log.stream, "Game.ObjDrawer", korvo::log_kind_info);
    // A channel without a name still prints its brackets, as "[]".
    LogChannel error(&log.stream, korvo::log_kind_error);

    io_warning.entry() << "a\nb" << std::endl;
    // Continuation lines are indented by the full width of the prefix: "[korvo.io] warning: " is
    // 10 + 1 + 8 + 1 = 20 characters.
    EXPECT_EQ("[korvo.io] warning: a\n" + std::string(20, ' ') + "b\n", log.text());

    info.entry() << "one\ntwo\nthree" << std::endl;
    // std::hex affects only what follows it, so 42 stays decimal and 255 comes out as ff. Info
    // entries carry no kind word, unlike errors and warnings.
    error.entry() << 42 << ' ' << 1.5 << ' ' << std::hex << 255 << std::endl;
    const std::string pad(17, ' '); // "[Game.ObjDrawer] "
    EXPECT_EQ("[korvo.io] warning: a\n" + std::string(20, ' ') + "b\n" + "[Game.ObjDrawer] one\n" + pad + "two\n" + pad +
                  "three\n" + "[] error: 42 1.5 ff\n",
              log.text());
}

TEST(LogLines, HeldTextJoinsTheSameChannelAndIsFlushedByAnother)
{
    LogCapture open;
    FileLog log;
    LogChannel a(&log.stream, "A", korvo::log_kind_info);
    LogChannel a_error(&log.stream, "A", korvo::log_kind_error);
    LogChannel b(&log.stream, "B", korvo::log_kind_info);

    // The entry ends with this statement, but without a line end its text stays in the buffer, and
    // the next entry of the same channel goes on without a second prefix.
    a.entry() << "start ";
    EXPECT_EQ("", log.text()) << "text without a line end is held";
    a.entry() << "continued" << std::endl;
    EXPECT_EQ("[A] start continued\n", log.text());

    a.entry() << "held";
    b.entry() << "other" << std::endl;
    // Another channel pushes the held text out but adds no line end, so both prefixes share one
    // line.
    EXPECT_EQ("[A] start continued\n[A] held[B] other\n", log.text());

    b.entry() << "held";
    // Same stream but a different name and kind; the kind alone is enough to count as another
    // channel, as "[A] start" and an error of "A" would differ too.
    a_error.entry() << "kind" << std::endl;
    EXPECT_EQ("[A] start continued\n[A] held[B] other\n[B] held[A] error: kind\n", log.text());
}

TEST(LogLines, LongEntrySpanningSeveralFlushesKeepsItsLines)
{
    LogCapture open;
    FileLog log;
    LogChannel c(&log.stream, "C", korvo::log_kind_info);
    // Long enough to force flushes in the middle of a line. The buffer must remember across them
    // that the prefix is out and how wide it was, or it would repeat "[C] " or lose the four
    // spaces before "end".
    const std::string big(10000, 'z');
    c.entry() << big << "\nend" << std::endl;
    EXPECT_EQ("[C] " + big + "\n    end\n", log.text());
}

// A file that holds its writes keeps whole flushed lines in its own buffer: none of them
// reaches the disk before flush_file, and they arrive with the prefixes and indents an
// unheld file gets; a new file of the same buffer holds too, and text still in the
// entry's area is written by flush_file as by a flush.
TEST(LogLines, AFileThatHoldsItsWritesShowsItsLinesAtItsFlush)
{
    LogCapture open;
    FileLog log;
    log.buffer.hold_writes(true);
    LogChannel a(&log.stream, "A", korvo::log_kind_info);
    LogChannel b(&log.stream, "B", korvo::log_kind_warning);

    a.entry() << "one" << std::endl;
    a.entry() << "two\nthree" << std::endl;
    b.entry() << "four" << std::endl;
    EXPECT_EQ("", log.text()) << "flushed lines wait in the file's buffer";
    log.buffer.flush_file();
    const std::string expected = "[A] one\n[A] two\n    three\n[B] warning: four\n";
    EXPECT_EQ(expected, log.text());

    a.entry() << "unended";
    // Two stores are emptied here: the text of the unfinished entry and the file's own buffer.
    log.buffer.flush_file();
    EXPECT_EQ(expected + "[A] unended", log.text()) << "the entry's held text goes too";

    const std::string other = (log.dir / "other.log").string();
    log.buffer.set_file(other, std::ios_base::out | std::ios_base::trunc);
    EXPECT_EQ(expected + "[A] unended", log.text());
    // A new file starts a new line with its own prefix, even though the last text in the old file
    // had no line end.
    a.entry() << "five" << std::endl;
    EXPECT_EQ("", log.dir.read_file("other.log")) << "the next file holds as well";
    log.buffer.hold_writes(false);
    // Changing the file closes the held one first, which puts "five" on disk. Append mode then
    // keeps it; truncating would start an empty file instead.
    log.buffer.set_file(other, std::ios_base::out | std::ios_base::app);
    a.entry() << "six" << std::endl;
    EXPECT_EQ("[A] five\n[A] six\n", log.dir.read_file("other.log"))
        << "closing a held file writes what it held; without holding, every flush writes";
}

TEST(LogLines, ExpectWritesOnTheDefaultErrorChannel)
{
    LogCapture log;
    // The variable's name is part of the expected text, because the macro logs its condition as it
    // is spelled.
    const void* m_screen_system = nullptr;
    EXPECT(m_screen_system);
    // This condition holds and so leaves no line; the expected text has only the first one.
    EXPECT(m_screen_system == nullptr);
    // The function form answers the condition; the parts form writes its parts as one line.
    EXPECT_FALSE(korvo::soft_check(false, "index < size()"));
    EXPECT_TRUE(korvo::soft_check(true, "never written"));
    // The parts are joined without separators, so the spaces belong to the strings.
    korvo::soft_check_failed("level ", 3, " of ", 2.5f);
    EXPECT_EQ("[] error: EXPECT: m_screen_system\n"
              "[] error: EXPECT: index < size()\n"
              "[] error: EXPECT: level 3 of 2.5\n",
              log.text());
}

TEST(LogLevels, PassTest)
{
    LogCapture open;
    LogChannel named("LogLevels.PassTest", korvo::log_kind_info);
    korvo::LogLevels& own = korvo::log_levels_for("LogLevels.PassTest");
    // LogCapture restores only the gate and the default, while this named record lives on in the
    // name table.
    const LevelsRestored own_restored(own);
    korvo::LogLevels& gate = korvo::log_gate();
    LogChannel unnamed(korvo::main_log_stream(), korvo::log_kind_info);

    // An entry passes when its verbosity is at most the limit and the suppression is 0, and this
    // must hold for the gate as well as for one record: its own for a named channel, the default
    // for an unnamed one. With a limit of 5, verbosity 5 passes; with a gate limit of 4 it does
    // not, however open the record is.
    const struct {
        const char* what;
        int gate_limit, gate_suppression, own_limit, own_suppression, default_limit;
        int verbosity;
        bool named_passes, unnamed_passes;
    } cases[] = {
        {"all open", INT_MAX, 0, INT_MAX, 0, INT_MAX, 0, true, true},
        {"gate closed", -1, 0, INT_MAX, 0, INT_MAX, 0, false, false},
        {"gate suppressed", INT_MAX, 1, INT_MAX, 0, INT_MAX, 0, false, false},
        {"own record closed", INT_MAX, 0, -1, 0, INT_MAX, 0, false, true},
        {"own record suppressed", INT_MAX, 0, INT_MAX, 2, INT_MAX, 0, false, true},
        {"default closed", INT_MAX, 0, INT_MAX, 0, -1, 0, true, false},
        {"verbosity above limit", 4, 0, INT_MAX, 0, INT_MAX, 5, false, false},
        {"verbosity at limit", 5, 0, 5, 0, 5, 5, true, true},
        {"zero lets verbosity 0", 0, 0, 0, 0, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        // Every field is set in each row, so nothing carries over from the row before. Index 2 is
        // the info kind of both channels.
        gate.set_limit(2, c.gate_limit);
        gate.suppression = c.gate_suppression;
        own.set_limit(2, c.own_limit);
        own.suppression = c.own_suppression;
        korvo::log_default_levels().set_limit(2, c.default_limit);
        EXPECT_EQ(c.named_passes, named.enabled(2, c.verbosity)) << c.what;
        EXPECT_EQ(c.unnamed_passes, unnamed.enabled(2, c.verbosity)) << c.what;
        // The entry must agree with enabled() for the same verbosity.
        EXPECT_EQ(c.named_passes, named.entry(c.verbosity).writes()) << c.what;
    }
}

TEST(LogLevels, StartUpStateSilencesEverything)
{
    LogCapture log;
    const std::string early_name = unused_record_name("LogLevels.Early");
    const std::string late_name = unused_record_name("LogLevels.Late");
    // Constructed before the levels are lowered, so its record is a copy of the still open
    // default.
    LogChannel early(early_name.c_str(), korvo::log_kind_error);
    // The limit is the number minus one: -2147483647 gives INT_MIN, below any verbosity.
    korvo::set_log_levels(korvo::log_kind_error | korvo::log_kind_warning | korvo::log_kind_info, -2147483647);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(INT_MIN, korvo::log_gate().limit(k));
        EXPECT_EQ(INT_MIN, korvo::log_default_levels().limit(k));
    }
    EXPECT_EQ(INT_MAX, korvo::log_levels_for(early_name).limit(0)) << "records made before keep their limits";
    LogChannel late(late_name.c_str(), korvo::log_kind_error);
    EXPECT_EQ(INT_MIN, korvo::log_levels_for(late_name).limit(0)) << "records are copied from the default";

    // This channel's own record is still open; the closed gate alone keeps it silent.
    early.entry() << "early" << std::endl;
    // The condition fails on purpose: even a failed check writes nothing while the default error
    // channel is closed.
    EXPECT(false);
    korvo::default_warning_channel.entry() << "warning" << std::endl;
    EXPECT_EQ("", log.text());

    // Only the selected kinds are lowered, and only ever lowered.
    LogCapture::open_all(korvo::log_gate());
    korvo::set_log_levels(korvo::log_kind_warning, 3);
    // The first call gives the limit 2. This one would give 9, but it may not raise, so 2 stays.
    korvo::set_log_levels(korvo::log_kind_warning, 10);
    EXPECT_EQ(INT_MAX, korvo::log_gate().limit(0));
    EXPECT_EQ(2, korvo::log_gate().limit(1));
}

TEST(LogEntries, OpenEntryUsesTheTagAndItsRecord)
{
    LogCapture log;
    static LogChannel undo("Editor.Undo", korvo::log_kind_info);
    korvo::log_levels_for("OpenEntry.Quiet").set_limit(2, -1);
    // The tag takes the place of the channel's name in the prefix and also picks the record to
    // ask. The kind remains the channel's, so the limit at index 2 decides.
    undo.open_entry("OpenEntry.Loud") << "shown" << std::endl;
    undo.open_entry("OpenEntry.Quiet") << "hidden" << std::endl;
    EXPECT_EQ("[OpenEntry.Loud] shown\n", log.text());
}

TEST(LogEntries, DisabledEntryWritesNothingAndCopiesShareTheEntry)
{
    LogCapture log;
    LogChannel quiet("LogEntries.Quiet", korvo::log_kind_info);
    korvo::log_levels_for("LogEntries.Quiet").set_limit(2, -1);
    const korvo::LogEntry off = quiet.entry();
    EXPECT_FALSE(off.writes());
    EXPECT_EQ(nullptr, off.stream());
    // Writing to an entry without a stream is allowed and drops the values, so callers need no
    // check of their own.
    off << "nothing" << 1 << std::endl;

    LogChannel loud("LogEntries.Loud", korvo::log_kind_info);
    {
        const korvo::LogEntry first = loud.entry();
        // Both objects stand for one entry, so their texts join on one line under one prefix.
        const korvo::LogEntry copy = first; // NOLINT: the copy shares the entry
        first << "one ";
        copy << "two" << std::endl;
    }
    EXPECT_EQ("[LogEntries.Loud] one two\n", log.text());
}

TEST(LogBuffer, WithoutPathNeverWritesEvenWithDebugger)
{
    LogCapture open;
    // Static, so that the writer below can reach it without a capture. It also outlives the test,
    // hence the clear before use.
    static std::string debugger_text;
    debugger_text.clear();
    korvo::LogFileBuf buffer("", std::ios_base::out, true);
    buffer.set_debug_writer([](const char* text) { debugger_text += text; });
    korvo::LogStream stream(&buffer);
    LogChannel c(&stream, "NoPath", korvo::log_kind_error);
    c.entry() << "lost" << std::endl;
    // An empty path counts as a failed write even with a debugger attached, and the debug writer
    // is not called either.
    EXPECT_TRUE(stream.fail());
    EXPECT_EQ("", debugger_text);
    EXPECT_EQ("", buffer.path());
}

TEST(LogBuffer, DebuggerGetsErrorsAndWarningsAndKeepsTheStreamGood)
{
    LogCapture open;
    static std::string debugger_text;
    debugger_text.clear();
    korvo::test::TempDir dir;
    // A path inside a missing folder cannot be opened; the folder search is not wanted here,
    // so the name itself is made unopenable everywhere: a name that is a folder.
    const std::string bad = (dir / "missing" / "sub" / "x.log").string();
    korvo::LogFileBuf buffer(bad, std::ios_base::in, true); // "in" ends the search after one folder
    buffer.set_debug_writer([](const char* text) { debugger_text += text; });
    korvo::LogStream stream(&buffer);
    LogChannel err(&stream, "Dbg", korvo::log_kind_error);
    LogChannel info(&stream, "Dbg", korvo::log_kind_info);

    // An input-only buffer does not write at all.
    info.entry() << "x" << std::endl;
    EXPECT_TRUE(stream.fail());
    EXPECT_EQ("", debugger_text);

    buffer.set_file(bad, std::ios_base::out | std::ios_base::in);
    // The failed write above left the stream in failure, and a stream in that state drops output,
    // so the next entries need this.
    stream.clear();
    err.entry() << "e1\ne2" << std::endl;
    info.entry() << "i" << std::endl;
    // The info entry "i" is missing because only its kind differs: it is not passed to the
    // debugger. The second line is indented by 13, the width of "[Dbg] error: ".
    EXPECT_EQ("[Dbg] error: e1\n             e2\n", debugger_text);
    EXPECT_FALSE(stream.fail()) << "with a debugger attached the writing counts as done";
    EXPECT_EQ("", buffer.path()) << "a file that cannot be opened is not tried again";
}

TEST(LogBuffer, FailedWriteWithoutDebuggerPutsTheStreamInFailure)
{
    LogCapture open;
    korvo::test::TempDir dir;
    // The folder "no" does not exist, so the file cannot be opened, and with false for the
    // debugger nothing else can take the text.
    korvo::LogFileBuf buffer((dir / "no" / "x.log").string(), std::ios_base::in | std::ios_base::out, false);
    korvo::LogStream stream(&buffer);
    LogChannel c(&stream, "Fail", korvo::log_kind_info);
    c.entry() << "a" << std::endl;
    EXPECT_TRUE(stream.fail());
    c.entry() << "b" << std::endl;
    EXPECT_TRUE(stream.fail());
}

TEST(LogEntries, ThreadsNeverInterleaveInsideAnEntry)
{
    LogCapture open;
    FileLog log;
    LogChannel c(&log.stream, "T", korvo::log_kind_info);
    // 4 * 300 gives 1200 entries of two lines each, counted at the end so that a lost entry is
    // noticed too.
    constexpr int threads = 4, entries = 300;
    std::vector<std::thread> workers;
    // The thread number is captured by value because the loop variable changes while the workers
    // run.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < entries; ++i) {
                // Kept in a variable so that the entry stays open over all the writes of one pass;
                // with a separate c.entry() for each write, other threads could get in between.
                auto e = c.entry();
                e << "begin " << t;
                // Invites the other threads in at the worst moment, between the two halves of an
                // entry.
                std::this_thread::yield();
                e << "\nend " << t << std::endl;
            }
        });
    for (auto& w : workers)
        w.join();
    std::istringstream lines(log.text());
    std::string first, second;
    int count = 0;
    while (std::getline(lines, first)) {
        ASSERT_TRUE(std::getline(lines, second)) << "an entry lost its second line";
        // Takes the thread number after the last space of the first line; the second line must
        // then carry the same one.
        const std::string t = first.substr(first.rfind(' ') + 1);
        ASSERT_EQ("[T] begin " + t, first);
        ASSERT_EQ("    end " + t, second);
        ++count;
    }
    EXPECT_EQ(threads * entries, count);
}

TEST(LogEntries, EntryThatLogsElsewhereWhileAnotherThreadWaitsDoesNotDeadlock)
{
    LogCapture open;
    FileLog shared, other;
    LogChannel on_shared(&shared.stream, "S", korvo::log_kind_info);
    LogChannel on_other(&other.stream, "O", korvo::log_kind_info);
    // A channel without a stream yet: its first entry takes the log lock to get one.
    LogChannel late("Late", korvo::log_kind_info);

    std::atomic<bool> waiting{false};
    // Declared outside the block, so that it can be joined after the held entry has ended. Joining
    // inside would wait forever for a thread that waits for this entry.
    std::thread second;
    {
        auto held = on_shared.entry();
        held << "first";
        second = std::thread([&] {
            waiting = true;
            on_shared.entry() << "second" << std::endl; // waits for the held entry
        });
        while (!waiting)
            std::this_thread::yield();
        // The flag is set just before the other thread asks for its entry, so this pause gives it
        // time to be really waiting there.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        on_other.entry() << "inside" << std::endl;
        // Taking the log lock while an entry is held and another thread waits is the order that
        // could block; reaching the next line is the test.
        late.entry() << "inside too" << std::endl;
        held << std::endl;
    }
    second.join();
    // "second" comes after "first" is complete, though it was asked for while that entry was still
    // open.
    EXPECT_EQ("[S] first\n[S] second\n", shared.text());
    EXPECT_EQ("[O] inside\n", other.text());
}

TEST(LogEntries, PlatformReportsReachTheirChannels)
{
    LogCapture log;
    // The second argument names the channel, and so the record that decides; the message is filled
    // in like printf.
    platform::log(platform::LogLevel::error, "platform.os", "no display: %d", 3);
    platform::log(platform::LogLevel::info, "platform.audio", "opened");
    // Closes index 1, the warnings, for this channel name only, so the report below is dropped
    // while the other two arrive.
    korvo::log_levels_for("platform.quiet").set_limit(1, -1);
    platform::log(platform::LogLevel::warning, "platform.quiet", "hidden");
    EXPECT_EQ("[platform.os] error: no display: 3\n[platform.audio] opened\n", log.text());
}

} // namespace
