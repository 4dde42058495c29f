/*
 * Listeners sit in a mutex-guarded list behind a shared pointer, and events reach them through the
 * main-thread queue. The Process overloads all end in the one taking a bag, which queues a closure
 * holding the list weakly; Deliver later walks a copy of that list. The lock is held only to read
 * or change the list, not while a listener runs.
 */
#include "framework/engines/prmEngines.h"

#include "framework/params/pmpClassesPool.h"

#include <algorithm>

TprmEventer::TprmEventer() : FListeners(std::make_shared<TListeners>()) {}

// The queued deliveries hold the list only weakly: once it goes, they drop.
TprmEventer::~TprmEventer() = default;

bool TprmEventer::TListeners::IsListed(const IEventer* Listener) const {
    // Takes the lock itself, so the caller must not hold it: std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(Lock);
    return std::any_of(Items.begin(), Items.end(),
                       [Listener](const std::shared_ptr<IEventer>& Item) { return Item.get() == Listener; });
}

void TprmEventer::Add(const std::shared_ptr<IEventer>& Listener) {
    if (!Listener) return;
    std::lock_guard<std::mutex> lock(FListeners->Lock);
    // Duplicates are not filtered: a listener added twice is offered an event twice, and one
    // Remove takes out only its first entry.
    FListeners->Items.push_back(Listener);
}

void TprmEventer::Remove(const IEventer* Listener) {
    std::shared_ptr<IEventer> removed; // let go outside the lock: its destructor may call back
    {
        std::lock_guard<std::mutex> lock(FListeners->Lock);
        auto& items = FListeners->Items;
        const auto found = std::find_if(items.begin(), items.end(), [Listener](const std::shared_ptr<IEventer>& Item) {
            return Item.get() == Listener;
        });
        if (found == items.end()) return;
        // Moved out before the erase, so that the list's reference is dropped when removed goes
        // out of scope, after the lock is released.
        removed = std::move(*found);
        items.erase(found);
    }
}

Integer TprmEventer::Count() const {
    std::lock_guard<std::mutex> lock(FListeners->Lock);
    return static_cast<Integer>(FListeners->Items.size());
}

std::shared_ptr<IEventer> TprmEventer::Items(Integer Index) const {
    std::lock_guard<std::mutex> lock(FListeners->Lock);
    if (Index < 0 || static_cast<size_t>(Index) >= FListeners->Items.size()) kvClasses::RaiseIndexOutOfRange();
    return FListeners->Items[static_cast<size_t>(Index)];
}

void TprmEventer::SetItems(Integer Index, const std::shared_ptr<IEventer>& Listener) {
    std::shared_ptr<IEventer> replaced;
    {
        std::lock_guard<std::mutex> lock(FListeners->Lock);
        if (Index < 0 || static_cast<size_t>(Index) >= FListeners->Items.size()) kvClasses::RaiseIndexOutOfRange();
        // The old listener is kept until the lock is released, for the same reason as in Remove.
        replaced = std::exchange(FListeners->Items[static_cast<size_t>(Index)], Listener);
    }
}

void TprmEventer::Process(const std::string& vEvent, const std::shared_ptr<IMiscParams>& vParams) {
    std::weak_ptr<TListeners> listeners = FListeners;
    // A null bag is replaced here, so a listener need not test for one.
    std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
    pmpClasses::ForceQueue([listeners = std::move(listeners), vEvent, params = std::move(params)] {
        // The locked pointer keeps the list alive for the whole delivery, even if a listener frees
        // the eventer.
        if (const std::shared_ptr<TListeners> alive = listeners.lock()) Deliver(alive, vEvent, params);
    });
}

void TprmEventer::Process(const std::string& vEvent, const std::vector<std::string>& Keys,
                          const std::vector<TValue>& Values) {
    Process(vEvent, prmClasses::MakeParams(Keys, Values));
}

void TprmEventer::Process(const std::string& vEvent, Int64 vID) {
    Process(vEvent, std::vector<std::string>{"ID"}, std::vector<TValue>{TValue::From(vID)});
}

// Runs on the main thread. The listeners are called outside the lock, from a
// copy taken now, so that one may add or remove listeners (itself included)
// while it runs; one removed meanwhile is no longer offered the event.
void TprmEventer::Deliver(const std::shared_ptr<TListeners>& Listeners, const std::string& vEvent,
                          const std::shared_ptr<IMiscParams>& vParams) {
    std::vector<std::shared_ptr<IEventer>> listeners;
    {
        std::lock_guard<std::mutex> lock(Listeners->Lock);
        listeners = Listeners->Items;
    }
    bool handled = false;
    for (const std::shared_ptr<IEventer>& listener : listeners) {
        // With A, B and C listed, if A removes B and adds D, then B is skipped, C is still offered
        // the event, and D waits for the next delivery.
        if (!Listeners->IsListed(listener.get())) continue;
        listener->ProcessEvent(vEvent, vParams, handled);
        if (handled) break;
    }
}

namespace prmEngines {

TprmEventer* Eventer() {
    return RegistryObject<TprmEventer>(TEngineRegistry::Eventer);
}

} // namespace prmEngines
