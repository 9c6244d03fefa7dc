// Deliveries that change their own subscriptions, the client's states, and the sender's
// end while clients listen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/objects/game_packets.h"
#include "base/log_capture.h"

namespace {

// Allocations made on this thread while counting is on, to show that a delivery makes
// none of its own.
thread_local bool counting = false;
thread_local long allocations = 0;

} // namespace

void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The library's own non-throwing allocations (a stable sort's buffer) must come from malloc
// as well, or the sanitizer sees them freed by the wrong family.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocations;
    return std::malloc(size ? size : 1);
}
// The pair to the counting operator new above, which takes its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace korvo::game::logic {
namespace {

constexpr int id = game_action_foul;

// Handlers named by a letter that write their letter into the trace, plus what a test
// makes them do on the way.
struct Recorder {
    GamePacketSender sender;
    std::string trace;

    GamePacketConnection add(char name, std::function<void()> also = {})
    {
        return sender.subscribe(id, [this, name, also](const GameAction&) {
            trace += name;
            if (also)
                also();
        });
    }
    std::string deliver()
    {
        trace.clear();
        sender.send_packet(GameAction(id));
        return trace;
    }
};

TEST(GamePacketDelivery, HandlersMayChangeTheListTheyAreCalledFrom)
{
    {
        Recorder r;
        r.add('a', [&] { r.add('n'); });
        r.add('b');
        EXPECT_EQ("abn", r.deliver()) << "a handler subscribed meanwhile is called in the same delivery";
    }
    {
        Recorder r;
        GamePacketConnection b;
        r.add('a', [&] { r.sender.unsubscribe(b); });
        b = r.add('b');
        r.add('c');
        EXPECT_EQ("ac", r.deliver()) << "the handler removed before its turn is not called";
        EXPECT_EQ("ac", r.deliver());
    }
    {
        Recorder r;
        GamePacketConnection self;
        self = r.add('a', [&] { r.sender.unsubscribe(self); });
        r.add('b');
        EXPECT_EQ("ab", r.deliver()) << "a handler that removes itself finishes and the delivery goes on";
        EXPECT_EQ("b", r.deliver());
        EXPECT_EQ(1u, r.sender.subscribers(id));
    }
    {
        Recorder r;
        bool again = true;
        r.add('a');
        r.add('b', [&] {
            if (std::exchange(again, false))
                r.sender.send_packet(GameAction(id));
        });
        r.add('c');
        EXPECT_EQ("ababcc", r.deliver()) << "a nested delivery runs in full, then the outer one resumes";
    }
}

TEST(GamePacketDelivery, RemovalsInAnyOrderLeaveTheRestInSubscriptionOrder)
{
    // A level going away unsubscribes its objects in whatever order they are destroyed.
    for (const std::string order : {"edcba", "abcde", "cbdae", "bdeac"}) {
        Recorder r;
        std::vector<GamePacketConnection> connections;
        for (char name = 'a'; name <= 'e'; ++name)
            connections.push_back(r.add(name));
        std::string left = "abcde";
        for (char gone : order) {
            r.sender.unsubscribe(connections[static_cast<std::size_t>(gone - 'a')]);
            left.erase(left.find(gone), 1);
            EXPECT_EQ(left, r.deliver()) << "removing in the order " << order;
            EXPECT_EQ(left.size(), r.sender.subscribers(id));
        }
    }
}

TEST(GamePacketDelivery, ThousandsOfHandlersComeAndGoInAnyOrder)
{
    // Several levels' worth of objects on two ids, removed in scattered orders while
    // others subscribe: every handler left is called once, in subscription order, and
    // what was removed stays removed, also through a stale or mismatched connection.
    constexpr int other = game_action_take_obj;
    for (const unsigned step : {1u, 7u, 1543u, 2999u}) {
        GamePacketSender sender;
        std::vector<int> calls;
        std::vector<std::pair<int, GamePacketConnection>> live; // handler number, connection
        std::vector<GamePacketConnection> gone;
        int made = 0;
        auto add = [&] {
            const int n = made++;
            live.emplace_back(n, sender.subscribe(n % 3 ? id : other, [&calls, n](const GameAction&) { calls.push_back(n); }));
        };
        auto check = [&](const char* when) {
            for (const int on : {id, other}) {
                std::vector<int> expected;
                for (const auto& [n, c] : live)
                    if (c.id == on)
                        expected.push_back(n);
                calls.clear();
                sender.send_packet(GameAction(on));
                ASSERT_EQ(expected, calls) << when << ", step " << step << ", id " << on;
                ASSERT_EQ(expected.size(), sender.subscribers(on)) << when << ", step " << step;
            }
        };
        for (int i = 0; i < 3000; ++i)
            add();
        check("all subscribed");
        for (int round = 0; round < 3; ++round) {
            // About two thirds go, in an order scattered by the step, while a few come.
            for (std::size_t k = 0, at = 0; k < 2000 && !live.empty(); ++k) {
                at = (at + step) % live.size();
                sender.unsubscribe(live[at].second);
                gone.push_back(live[at].second);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
                if (k % 5 == 0)
                    add();
            }
            for (const GamePacketConnection& c : gone) {
                sender.unsubscribe(c);
                sender.unsubscribe({c.id == id ? other : id, c.serial});
            }
            for (const auto& [n, c] : live)
                sender.unsubscribe({c.id == id ? other : id, c.serial}); // the wrong id removes nothing
            check("after a round of removals");
            while (live.size() < 3000)
                add();
            check("after refilling");
        }
    }
}

TEST(GamePacketDelivery, AHandlerThatThrowsIsReleasedLikeOneThatReturns)
{
    // What the handler holds shows whether its node is gone: a call that throws must end
    // like one that returns, or its handler would stay linked, marked, for good.
    struct Case {
        const char* what;
        bool removes_itself; // during the call that throws; otherwise removed after it
    };
    for (const Case c : {Case{"removed during the call that throws", true},
                         Case{"removed after a call that threw", false}}) {
        Recorder r;
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        GamePacketConnection thrower;
        thrower = r.sender.subscribe(id, [&r, &thrower, held, c](const GameAction&) {
            if (c.removes_itself)
                r.sender.unsubscribe(thrower);
            throw std::runtime_error("handler failed");
        });
        held.reset();
        r.add('b');
        EXPECT_THROW(r.deliver(), std::runtime_error) << c.what;
        if (!c.removes_itself)
            r.sender.unsubscribe(thrower);
        EXPECT_TRUE(watch.expired()) << c.what << ": the handler is still kept";
        EXPECT_EQ(1u, r.sender.subscribers(id)) << c.what;
        EXPECT_EQ("b", r.deliver()) << c.what;
    }
}

TEST(GamePacketDelivery, StaleAndNullConnectionsRemoveNothing)
{
    Recorder r;
    const GamePacketConnection a = r.add('a');
    r.sender.unsubscribe(a);
    r.add('b');
    r.sender.unsubscribe(a);
    r.sender.unsubscribe(GamePacketSender::null_connection(id));
    EXPECT_FALSE(GamePacketSender::null_connection(id).connected());
    EXPECT_EQ("b", r.deliver());
}

TEST(GamePacketDelivery, DeliveryAllocatesNothing)
{
    Recorder r;
    r.add('a');
    r.add('b');
    r.trace.reserve(512);
    const GameAction action(id);
    r.sender.send_packet(action);
    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i)
        r.sender.send_packet(action);
    counting = false;
    EXPECT_EQ(0, allocations) << "the hottest path of the level copies nothing";
}

TEST(GamePacketClient, EnablingReconnectsAfterWhatCameMeanwhile)
{
    test::LogCapture log;
    std::string trace;
    GamePacketSender sender;
    GamePacketClient client(&sender);
    EXPECT_EQ(&sender, client.sender());
    client.subscribe(id, [&](const GameAction&) { trace += 'a'; });
    client.set_enabled(false);
    client.subscribe(id, [&](const GameAction&) { trace += 'b'; });
    GamePacketClient other(&sender);
    other.subscribe(id, [&](const GameAction&) { trace += 'o'; });
    sender.send_packet(GameAction(id));
    EXPECT_EQ("o", trace) << "a disabled client hears nothing";

    client.send_packet(GameAction(id));
    EXPECT_EQ("oo", trace) << "a disabled but bound client still sends";
    EXPECT_NE(std::string::npos, log.text().find("m.enabled")) << log.text();

    client.set_enabled(true);
    trace.clear();
    sender.send_packet(GameAction(id));
    EXPECT_EQ("oab", trace) << "reconnected in registration order, after the other client";

    client.clear();
    EXPECT_EQ(nullptr, client.sender());
    trace.clear();
    sender.send_packet(GameAction(id));
    EXPECT_EQ("o", trace);
    client.send_packet(GameAction(id));
    EXPECT_EQ("o", trace) << "an unbound client sends nothing";
    EXPECT_NE(std::string::npos, log.text().find("m.sender")) << log.text();
}

TEST(GamePacketClient, EveryClientHearsTheSendersEndEvenWhenDisabled)
{
    GamePacketClient enabled, disabled, unbound;
    bool told = false;
    {
        GamePacketSender sender;
        enabled.set_sender(&sender);
        enabled.subscribe(game_action_sender_destroyed, [&](const GameAction&) { told = true; });
        disabled.set_sender(&sender);
        disabled.subscribe(id, [](const GameAction&) {});
        disabled.set_enabled(false);
    }
    EXPECT_TRUE(told);
    for (GamePacketClient* c : {&enabled, &disabled, &unbound})
        EXPECT_EQ(nullptr, c->sender());
    test::LogCapture log;
    disabled.set_enabled(true);
    EXPECT_NE(std::string::npos, log.text().find("m.sender")) << "nothing to reconnect to: " << log.text();
}

TEST(GamePacketClient, BindingTheSameSenderKeepsTheRegistrations)
{
    GamePacketSender sender;
    int calls = 0;
    GamePacketClient client(&sender);
    client.subscribe(id, [&](const GameAction&) { ++calls; });
    client.set_sender(&sender);
    sender.send_packet(GameAction(id));
    EXPECT_EQ(1, calls);

    GamePacketSender another;
    client.set_sender(&another);
    sender.send_packet(GameAction(id));
    another.send_packet(GameAction(id));
    EXPECT_EQ(1, calls) << "a new sender drops the old registrations";
}

// The sender's end reaches its plain handlers and its clients in the order they
// subscribed (a client that bound again counts from then, even while the end goes round),
// each client's own handlers of it at the client's turn. A client let go of before its
// turn, or disabled, adds nothing. Every client is unbound afterwards.
TEST(GamePacketClient, TheSendersEndReachesEveryoneInSubscriptionOrder)
{
    std::string trace;
    GamePacketClient a, b, c, d, e, f, late;
    {
        GamePacketSender sender;
        GamePacketSender other;
        const auto plain = [&](char name) {
            sender.subscribe(game_action_sender_destroyed, [&trace, name](const GameAction&) { trace += name; });
        };
        const auto own = [&](GamePacketClient& client, char name, std::function<void()> also = {}) {
            client.subscribe(game_action_sender_destroyed, [&trace, name, also](const GameAction&) {
                trace += name;
                if (also)
                    also();
            });
        };
        plain('1');
        a.set_sender(&sender);
        b.set_sender(&sender); // hears the end with no handler of its own
        c.set_sender(&sender);
        own(c, 'c');
        d.set_sender(&sender);
        e.set_sender(&sender);
        own(e, 'e');
        own(a, 'a', [&] { e.clear(); }); // lets go of e before e's turn
        plain('2');
        f.set_sender(&sender);
        own(f, 'f');
        f.set_enabled(false);
        c.clear();
        d.set_sender(&other);
        d.set_sender(&sender); // bound again: after everything so far
        own(d, 'd');
        plain('3');
        // A client bound while the end goes round hears it too, last.
        sender.subscribe(game_action_sender_destroyed, [&](const GameAction&) {
            trace += '4';
            late.set_sender(&sender);
            own(late, 'l');
        });
        // The plain four, an end handler per bound client, and the own ones still connected.
        EXPECT_EQ(12u, sender.subscribers(game_action_sender_destroyed));
    }
    EXPECT_EQ("1a2d34l", trace);
    for (GamePacketClient* client : {&a, &b, &c, &d, &e, &f, &late})
        EXPECT_EQ(nullptr, client->sender());
}

// A client keeps its first registrations in itself and the rest on the heap: whatever
// their number, they are heard, reconnected and dropped in registration order.
TEST(GamePacketClient, AnyNumberOfRegistrationsKeepTheirOrder)
{
    for (int count : {1, 2, 3, 6}) {
        std::string trace;
        bool end_heard = false;
        GamePacketClient client; // outlives the sender, to hear its end
        {
            GamePacketSender sender;
            client.set_sender(&sender);
            std::string expected;
            for (int i = 0; i < count; ++i) {
                const char name = static_cast<char>('a' + i);
                expected += name;
                client.subscribe(id, [&trace, name](const GameAction&) { trace += name; });
            }
            // The last one listens for the sender's end.
            client.subscribe(game_action_sender_destroyed, [&](const GameAction&) { end_heard = true; });
            sender.send_packet(GameAction(id));
            EXPECT_EQ(expected, trace) << count;

            client.set_enabled(false);
            trace.clear();
            sender.send_packet(GameAction(id));
            EXPECT_EQ("", trace) << count;
            client.set_enabled(true);
            sender.send_packet(GameAction(id));
            EXPECT_EQ(expected, trace) << count << " reconnected";
            EXPECT_EQ(static_cast<std::size_t>(count), sender.subscribers(id));
        }
        EXPECT_TRUE(end_heard) << count;
        EXPECT_EQ(nullptr, client.sender()) << count;

        GamePacketSender sender;
        GamePacketClient again(&sender);
        for (int i = 0; i < count; ++i)
            again.subscribe(id, [&trace](const GameAction&) { trace += 'x'; });
        again.clear();
        EXPECT_EQ(0u, sender.subscribers(id)) << count << " cleared";
        again.set_sender(&sender);
        again.subscribe(id, [&trace](const GameAction&) { trace += 'n'; });
        trace.clear();
        sender.send_packet(GameAction(id));
        EXPECT_EQ("n", trace) << count << " a cleared client starts afresh";
    }
}

} // namespace
} // namespace korvo::game::logic
