#pragma once

// The eventer: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// The client's broadcast bus between screens that do not know each other:
// any code raises a named event with a small bag, and every registered
// listener is offered it in turn, on the main thread, until one declares it
// handled. Any thread may raise events and add or remove listeners.

#include "framework/engines/prmEnginesCore.h"

#include <mutex>

class TprmEventer : public TprmObject {
public:
    TprmEventer();
    ~TprmEventer() override;
    std::string ClassName() const override { return "TprmEventer"; }

    // Registers a listener (the list keeps a reference); nothing for nullptr.
    void Add(const std::shared_ptr<IEventer>& Listener);
    // Unregisters it; nothing when it is not registered.
    void Remove(const IEventer* Listener);
    Integer Count() const;
    // The listener at Index; EArgumentOutOfRangeException outside the list.
    std::shared_ptr<IEventer> Items(Integer Index) const;
    void SetItems(Integer Index, const std::shared_ptr<IEventer>& Listener);

    // Queues the delivery to the main thread and returns at once, also on the
    // main thread. Delivery offers the event to the listeners registered then,
    // in registration order, skipping any removed meanwhile, until one sets
    // Handled. Events are delivered in the order they were raised; an event
    // still queued when the eventer is freed is dropped.
    void Process(const std::string& vEvent, const std::shared_ptr<IMiscParams>& vParams);
    // A bag of Keys[i] = Values[i].
    void Process(const std::string& vEvent, const std::vector<std::string>& Keys, const std::vector<TValue>& Values);
    // A bag holding only "ID" = vID.
    void Process(const std::string& vEvent, Int64 vID);
    template <std::integral I> void Process(const std::string& vEvent, I vID) { Process(vEvent, Int64{vID}); }

private:
    // Shared with the queued deliveries, which must not outlive it unknowingly.
    struct TListeners {
        mutable std::mutex Lock;
        std::vector<std::shared_ptr<IEventer>> Items;
        bool IsListed(const IEventer* Listener) const;
    };
    static void Deliver(const std::shared_ptr<TListeners>& Listeners, const std::string& vEvent,
                        const std::shared_ptr<IMiscParams>& vParams);

    std::shared_ptr<TListeners> FListeners;
};

namespace prmEngines {

// The process-wide eventer. Made on first use, which belongs to the main
// thread: raise events from other threads once it exists.
TprmEventer* Eventer();

} // namespace prmEngines
