/*
 * Queues notifications on a test connection, runs the dispatchers over them and compares the
 * handler calls with an expected list. Handlers run only inside Process, so each test registers,
 * calls Notify and then Process, in that order. The database fixture owns the connection and
 * collects the calls, while the connection's journal shows which listen and unlisten commands were
 * sent. The last test drives the channel counter directly, with no connection.
 */
#include "base/db/kvcSQLDispatchers.h"

#include "base/db/kvcSQL.h"
#include "base/db/tests/kvcTestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call of a handler.
struct TCall {
    std::string Handler, Message;
    intptr_t PID;
    // The flag as the handler found it on entry, not what it left behind.
    bool Handled;
    // Compares all the fields, so one EXPECT_EQ on a vector checks payloads, senders, flags and
    // calling order together.
    friend bool operator==(const TCall&, const TCall&) = default;
};

// Found by googletest through the namespace of TCall, so a failed comparison prints calls such as
// "on a(3, 103, 0)" instead of raw bytes.
std::ostream& operator<<(std::ostream& Stream, const TCall& Call) {
    return Stream << Call.Handler << "(" << Call.Message << ", " << Call.PID << ", " << Call.Handled << ")";
}

// A connected test database whose dispatchers record every handler call.
struct TNotifyDatabase {
    explicit TNotifyDatabase(const std::string& Resource = "notify")
        : Connection(kvctest::NewTestConnection(Resource)) {}

    TDBDispatchers& Dispatchers() { return Connection->Dispatchers(); }
    // Registers a handler that records its calls.
    void Register(const std::string& Name, const std::string& Channel) {
        Dispatchers().RegisterDispatcher(Name, Channel, Recorder(Name));
    }
    TDBDispatcherProc Recorder(const std::string& Name) {
        // The handler keeps a pointer to this object, which must therefore stay in place while the
        // handler is registered. Handled is recorded but left unchanged.
        return [this, Name](const std::string& Message, intptr_t PID, bool& Handled) {
            Calls.push_back({Name, Message, PID, Handled});
        };
    }
    std::vector<std::string> ListenJournal() {
        // Listen lines come first and unlisten lines after them, whatever order they were sent in.
        // Listening to a, giving it up and then listening to b reads as "listen a", "listen b",
        // "unlisten a".
        std::vector<std::string> lines = Connection->Store()->JournalOf("listen ");
        for (const std::string& line : Connection->Store()->JournalOf("unlisten "))
            lines.push_back(line);
        return lines;
    }

    std::unique_ptr<TkvcTestConnection> Connection;
    std::vector<TCall> Calls;
};

} // namespace

TEST(TDBDispatchers, DeliversTheNewestNotificationOfEachChannelNewestChannelFirst) {
    TNotifyDatabase db;
    db.Register("on a", "a");
    db.Register("on b", "b");
    db.Connection->Notify("a", "1", 101);
    db.Connection->Notify("b", "2", 102);
    // Channel a now has the newest notification, so it goes first with payload 3. Channel b
    // follows with 2, and 1 is superseded.
    db.Connection->Notify("a", "3", 103);
    db.Dispatchers().Process();
    EXPECT_EQ(db.Calls, (std::vector<TCall>{{"on a", "3", 103, false}, {"on b", "2", 102, false}}));
    // Payload 1 was dropped, not kept for later.
    db.Calls.clear();
    db.Dispatchers().Process();
    EXPECT_TRUE(db.Calls.empty());
}

TEST(TDBDispatchers, EveryHandlerOfTheChannelInOrderTheLaterOnesSeeItHandled) {
    TNotifyDatabase db;
    db.Dispatchers().RegisterDispatcher(
        "first", "agenda", [&db](const std::string& Message, intptr_t PID, bool& Handled) {
            db.Calls.push_back({"first", Message, PID, Handled});
            Handled = false; // whatever a handler says, the next one is told it was handled
        });
    db.Register("second", "agenda");
    db.Register("third", "agenda");
    // Listens to another channel, so it must not appear among the calls.
    db.Register("elsewhere", "other");
    db.Connection->Notify("agenda", "x", 7);
    db.Dispatchers().Process();
    EXPECT_EQ(db.Calls,
              (std::vector<TCall>{{"first", "x", 7, false}, {"second", "x", 7, true}, {"third", "x", 7, true}}));
}

TEST(TDBDispatchers, ChannelsIgnoreCase) {
    TNotifyDatabase db;
    db.Register("one", "Agenda");
    db.Register("two", "agenda");
    // The second spelling joins the existing channel, so no second listen is sent.
    EXPECT_EQ(db.ListenJournal(), (std::vector<std::string>{"listen Agenda"}));
    db.Connection->Notify("AGENDA", "x", 1);
    db.Dispatchers().Process();
    EXPECT_EQ(db.Calls, (std::vector<TCall>{{"one", "x", 1, false}, {"two", "x", 1, true}}));
    // The channel is given up once, under the name it was listened to with.
    db.Dispatchers().UnregisterDispatcher("one");
    EXPECT_EQ(db.ListenJournal(), (std::vector<std::string>{"listen Agenda"}));
    db.Dispatchers().UnregisterDispatcher("two");
    EXPECT_EQ(db.ListenJournal(), (std::vector<std::string>{"listen Agenda", "unlisten Agenda"}));
    EXPECT_TRUE(db.Connection->Listening().empty());
    EXPECT_EQ(db.Dispatchers().Channels().Count(), 0);
}

TEST(TDBDispatchers, ListensFromTheFirstHandlerOfAChannelToTheLast) {
    TNotifyDatabase db;
    db.Register("one", "c");
    db.Register("two", "c");
    db.Register("three", "d");
    EXPECT_EQ(db.ListenJournal(), (std::vector<std::string>{"listen c", "listen d"}));
    db.Dispatchers().UnregisterDispatcher("one");
    EXPECT_EQ(db.ListenJournal(), (std::vector<std::string>{"listen c", "listen d"}));
    db.Dispatchers().UnregisterDispatcher("two");
    EXPECT_EQ(db.ListenJournal(), (std::vector<std::string>{"listen c", "listen d", "unlisten c"}));
    EXPECT_EQ(db.Dispatchers().Count(), 1);
    // Unknown names change nothing.
    db.Dispatchers().UnregisterDispatcher("two");
    // Differs from "three" only in case, which is enough to make it unknown: names are
    // case-sensitive, channels are not.
    db.Dispatchers().UnregisterDispatcher("THREE");
    EXPECT_EQ(db.Dispatchers().Count(), 1);
    EXPECT_NE(db.Dispatchers().Find("three"), nullptr);
}

TEST(TDBDispatchers, ADuplicateNameChangesNothing) {
    TNotifyDatabase db;
    db.Register("agenda", "a");
    try {
        db.Register("agenda", "b");
        // Records a failure without throwing, so the state checks below still run.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "duplicate name");
    }
    EXPECT_EQ(db.Dispatchers().Count(), 1);
    EXPECT_EQ(db.Dispatchers().Find("agenda")->Channel, "a");
    EXPECT_EQ(db.Dispatchers().Channels().Find("b"), nullptr);
    // A listen on b would show here even if it had been undone afterwards.
    EXPECT_EQ(db.ListenJournal(), (std::vector<std::string>{"listen a"}));
    // Names are told apart by case.
    db.Register("Agenda", "a");
    EXPECT_EQ(db.Dispatchers().Count(), 2);
    EXPECT_EQ(db.Dispatchers().Channels().Find("a")->Count, 2);
}

TEST(TDBDispatchers, WithoutHandlersTheConnectionIsNotAsked) {
    TNotifyDatabase db;
    db.Register("one", "c");
    db.Connection->Notify("c", "queued", 1);
    // Removes the last handler, so Process has nobody to deliver to and must leave the queue
    // alone.
    db.Dispatchers().UnregisterDispatcher("one");
    db.Dispatchers().Process();
    EXPECT_EQ(db.Connection->ReceiveCount(), 0);
    // The notification waited in the connection.
    db.Register("two", "c");
    db.Dispatchers().Process();
    EXPECT_EQ(db.Calls, (std::vector<TCall>{{"two", "queued", 1, false}}));
}

TEST(TDBDispatchers, AFailingHandlerEndsTheCallAndDropsTheBatch) {
    TNotifyDatabase db;
    db.Register("on a", "a");
    db.Dispatchers().RegisterDispatcher(
        "on b", "b", [](const std::string&, intptr_t, bool&) { throw EkvcException("handler failed"); });
    db.Connection->Notify("a", "1", 1);
    db.Connection->Notify("b", "2", 2);
    // Channel b has the newer notification, so its handler runs first and throws before "on a"
    // gets its turn.
    EXPECT_THROW(db.Dispatchers().Process(), EkvcException);
    EXPECT_TRUE(db.Calls.empty());
    // Payload 1 never reached its handler, yet it is not delivered on a second try either.
    db.Dispatchers().Process();
    EXPECT_TRUE(db.Calls.empty());
}

TEST(TDBDispatchers, HandlersMayUnregisterDispatchers) {
    TNotifyDatabase db;
    db.Dispatchers().RegisterDispatcher("once", "c", [&db](const std::string& Message, intptr_t PID, bool& Handled) {
        db.Calls.push_back({"once", Message, PID, Handled});
        db.Dispatchers().UnregisterDispatcher("once"); // frees this dispatcher while its handler runs
        // Still uses the captured db after the dispatcher is gone, so the running handler has to
        // outlive its registration.
        db.Dispatchers().UnregisterDispatcher("later");
    });
    db.Register("later", "c");
    db.Register("last", "c");
    db.Connection->Notify("c", "x", 1);
    db.Dispatchers().Process();
    // "later" was registered when delivery began but is skipped once removed, while "last" still
    // gets its call.
    EXPECT_EQ(db.Calls, (std::vector<TCall>{{"once", "x", 1, false}, {"last", "x", 1, true}}));
    EXPECT_EQ(db.Dispatchers().Count(), 1);
    EXPECT_EQ(db.Dispatchers().Channels().Find("c")->Count, 1);
}

TEST(TDBDispatchers, AFailedListenRegistersNothing) {
    TNotifyDatabase db;
    db.Connection->Disconnect(); // the test engine cannot listen without its session
    EXPECT_THROW(db.Register("one", "c"), EkvcException);
    // A leftover name would make the retry below a duplicate, and a leftover channel would keep it
    // from sending its listen.
    EXPECT_EQ(db.Dispatchers().Count(), 0);
    EXPECT_EQ(db.Dispatchers().Channels().Count(), 0);
    db.Connection->Connect();
    db.Register("one", "c");
    EXPECT_EQ(db.ListenJournal(), (std::vector<std::string>{"listen c"}));
}

TEST(TDBChannels, CountsTheUsersOfEachChannel) {
    TDBChannels channels;
    // True means the channel is new; a further user, in any case, only raises the count and gives
    // false.
    EXPECT_TRUE(channels.Register("c"));
    EXPECT_FALSE(channels.Register("C"));
    EXPECT_EQ(channels.Find("c")->Count, 2);
    // An unknown channel gives the same false as one that still has users.
    EXPECT_FALSE(channels.Unregister("unknown"));
    EXPECT_FALSE(channels.Unregister("c"));
    EXPECT_EQ(channels.Find("C")->Count, 1);
    // The count goes from 1 to 0, so the entry is removed; only this last release returns true.
    EXPECT_TRUE(channels.Unregister("c"));
    EXPECT_EQ(channels.Find("c"), nullptr);
    EXPECT_EQ(channels.Count(), 0);
}
