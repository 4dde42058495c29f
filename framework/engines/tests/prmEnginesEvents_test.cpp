/*
 * Checks how events travel from Process to the registered listeners. Process only queues an event;
 * it is delivered when the main thread works through its pending calls, which the tests trigger
 * with Drain. At that point the listeners are called in the order they were added until one sets
 * Handled. The tests rely on this gap between raising and delivering to add, remove or free things
 * in between, and the last one raises events from many threads at once.
 */
#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A listener that records "<name>:<event>" and may handle, or run an action first.
class TListener : public IEventer {
public:
    // The log is kept by reference and shared, so the entries show the order across listeners; it
    // must outlive each listener that writes to it.
    TListener(std::string AName, std::vector<std::string>& ALog) : Name(std::move(AName)), Log(ALog) {}
    std::string Name;
    std::vector<std::string>& Log;
    // Name of the event this listener marks as handled; other events pass on to the next listener.
    std::string HandleEvent;
    // Runs after the entry is logged and LastParams is set, so an action can read the parameters
    // of the event in hand.
    std::function<void()> OnEvent;
    std::shared_ptr<IMiscParams> LastParams;
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& Handled) override {
        Log.push_back(Name + ":" + EventName);
        LastParams = Params;
        if (OnEvent) OnEvent();
        if (EventName == HandleEvent) Handled = true;
    }
};

// A listener with a log of its own: a delivery already under way may reach it
// after the thread that made it has gone on.
class TOwnLogListener : public TListener {
public:
    // OwnLog isn't constructed yet while the base constructor runs. That constructor may bind the
    // reference but must not use the log.
    explicit TOwnLogListener(std::string AName) : TListener(std::move(AName), OwnLog) {}

private:
    std::vector<std::string> OwnLog;
};

class prmEnginesEvents : public ::testing::Test {
protected:
    // Listeners still registered are kept alive by the eventer and may write to Log, so late
    // deliveries are run while the fixture still exists, and only then is the engine taken down.
    void TearDown() override {
        while (rtl::ProcessPending()) {
        }
        prmEngines::Finalize();
    }
    // The eventer keeps a strong reference of its own, so a test may drop the returned pointer and
    // the listener stays registered.
    std::shared_ptr<TListener> Listen(const std::string& Name) {
        auto listener = std::make_shared<TListener>(Name, Log);
        prmEngines::Eventer()->Add(listener);
        return listener;
    }
    static void Drain() {
        while (rtl::ProcessPending()) {
        }
    }
    std::vector<std::string> Log;
};

// The list of listeners is read at delivery, not when the event is raised, so "late" gets an event
// older than its registration. A plain integer argument arrives as the parameter "ID".
TEST_F(prmEnginesEvents, ProcessReturnsBeforeDeliveryOnTheMainThread) {
    ASSERT_TRUE(rtl::IsMainThread());
    const auto first = Listen("first");
    prmEngines::Eventer()->Process("ElmLoad", 7);
    EXPECT_TRUE(Log.empty());
    const auto late = Listen("late"); // registered before the delivery runs
    Drain();
    EXPECT_EQ(Log, (std::vector<std::string>{"first:ElmLoad", "late:ElmLoad"}));
    EXPECT_EQ(first->LastParams->GetParam("ID")->GetAsInteger(), 7);
    EXPECT_EQ(first->LastParams->GetText(), "ID=7\r\n");
}

// Handled stops only the event it was set for: of three events to two listeners, five entries are
// logged, and AttImport reaches both again. Names and values are paired by position, and an event
// may also carry no parameters.
TEST_F(prmEnginesEvents, RaiseOrderAndTheFirstHandlerStopsIt) {
    const auto first = Listen("first");
    const auto second = Listen("second");
    first->HandleEvent = "evntShowInfo";
    prmEngines::Eventer()->Process("ElmLoad", {"ID", "Guid"}, {TValue::From(5), TValue::From(std::string("Accounts"))});
    prmEngines::Eventer()->Process("evntShowInfo", nullptr);
    prmEngines::Eventer()->Process("AttImport", 3);
    Drain();
    EXPECT_EQ(Log, (std::vector<std::string>{"first:ElmLoad", "second:ElmLoad", "first:evntShowInfo", "first:AttImport",
                                             "second:AttImport"}));
    EXPECT_EQ(second->LastParams->GetParam("ID")->GetAsInteger(), 3);
}

// The first Drain delivers to nobody and uses the event up. Nothing is kept for a listener that
// comes later, in contrast to one added before the delivery.
TEST_F(prmEnginesEvents, WithoutListenersAnEventIsDropped) {
    prmEngines::Eventer()->Process("ToolbarClick", 1);
    Drain();
    const auto late = Listen("late");
    Drain();
    EXPECT_TRUE(Log.empty());
}

TEST_F(prmEnginesEvents, ListenersRemovedDuringDeliveryAreSafe) {
    TprmEventer* eventer = prmEngines::Eventer();
    auto first = Listen("first");
    std::weak_ptr<TListener> second = Listen("second");
    std::weak_ptr<TListener> third = Listen("third");
    // The first removes itself and the next one, as closing windows do.
    first->OnEvent = [eventer, second, self = first.get()] {
        // The closure holds a weak pointer here and a raw one to itself. Strong ones would keep
        // both listeners alive and the check for expiry would fail.
        eventer->Remove(second.lock().get());
        eventer->Remove(self);
    };
    // Leaves the eventer as the owner, so Remove gives up that reference while the listener's own
    // ProcessEvent is still running; the delivery has to hold on to it until it returns.
    first.reset();
    eventer->Process("ElmLoad", 1);
    Drain();
    // The second is skipped although it was registered when the delivery began, and the third is
    // still reached despite the two gaps before it.
    EXPECT_EQ(Log, (std::vector<std::string>{"first:ElmLoad", "third:ElmLoad"}));
    EXPECT_TRUE(second.expired()); // freed once the delivery let go of them
    EXPECT_EQ(Log.size(), 2u);
    EXPECT_EQ(eventer->Count(), 1);
    EXPECT_EQ(eventer->Items(0).get(), third.lock().get());
    EXPECT_THROW(eventer->Items(1), EArgumentOutOfRangeException);
}

// Frees the eventer between raising and delivering; the call still pending must then do nothing.
TEST_F(prmEnginesEvents, AFreedEventerDropsWhatWasQueued) {
    const auto first = Listen("first");
    prmEngines::Eventer()->Process("ElmLoad", 1);
    prmEngines::Finalize();
    Drain();
    EXPECT_TRUE(Log.empty());
}

TEST_F(prmEnginesEvents, EventsFromWorkerThreadsAllArrive) {
    constexpr int Threads = 10;
    constexpr int PerThread = 100;
    TprmEventer* eventer = prmEngines::Eventer();
    const auto counter = Listen("counter");
    // Starts at -1 so that the first index expected from each thread is -1 + 1 = 0. These
    // variables need no lock, because deliveries run on the main thread.
    std::vector<int> last(Threads, -1);
    bool ordered = true;
    int received = 0;
    counter->OnEvent = [&] {
        const int thread = counter->LastParams->GetParam("Thread")->GetAsInteger();
        const int index = counter->LastParams->GetParam("Index")->GetAsInteger();
        // A lost or repeated event breaks the sequence too: after index 4 only 5 is accepted.
        ordered = ordered && index == last[thread] + 1;
        last[thread] = index;
        ++received;
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([eventer, t] {
            for (int i = 0; i < PerThread; ++i)
                eventer->Process("AttImport", {"Thread", "Index"}, {TValue::From(t), TValue::From(i)});
        });
    // Listeners may come and go from other threads meanwhile.
    std::thread churn([eventer] {
        for (int i = 0; i < 100; ++i) {
            auto passing = std::make_shared<TOwnLogListener>("passing");
            eventer->Add(passing);
            eventer->Remove(passing.get());
        }
    });
    // Deliveries run while the workers are still raising events and the other thread changes the
    // list, so all three overlap. The limit makes a lost event end in a failure instead of a hang.
    EXPECT_TRUE(rtl::ProcessPendingUntil([&] { return received == Threads * PerThread; }, 60000));
    for (std::thread& worker : workers)
        worker.join();
    churn.join();
    // Waits for nothing more to come before counting again, so that events beyond the expected 10
    // * 100 = 1000 would be noticed.
    Drain();
    EXPECT_EQ(received, Threads * PerThread);
    EXPECT_TRUE(ordered); // each thread's events in the order it raised them
}

} // namespace
