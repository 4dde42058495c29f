/*
 * Keeps two lists in step: the dispatchers by name, and the channels with a count of the
 * dispatchers on each. Registering and unregistering change both lists and call the connection
 * only when a channel gains its first user or loses its last. Process then pulls a batch of
 * notifications and matches it against the dispatcher list alone.
 */
#include "base/db/kvcSQLDispatchers.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <vector>

// --- channels -------------------------------------------------------------------

TDBChannel* TDBChannels::Find(const std::string& Name) const {
    for (TDBChannel* channel : *this)
        if (rtl::SameText(channel->Name, Name)) return channel;
    return nullptr;
}

bool TDBChannels::Register(const std::string& Name) {
    TDBChannel* channel = Find(Name);
    const bool isNew = channel == nullptr;
    if (isNew) {
        // Count starts at 0 and the shared increment below makes it 1, so a new channel needs no
        // special case.
        auto added = std::make_unique<TDBChannel>(Name);
        channel = added.get();
        Add(std::move(added));
    }
    ++channel->Count;
    return isNew;
}

bool TDBChannels::Unregister(const std::string& Name) {
    TDBChannel* channel = Find(Name);
    if (channel == nullptr) return false;
    // With two users the count drops to 1 and the answer is false; the next call finds 1 and
    // removes the channel.
    if (channel->Count > 1) {
        --channel->Count;
        return false;
    }
    Remove(channel);
    return true;
}

// --- dispatchers ----------------------------------------------------------------

TDBDispatcher* TDBDispatchers::Find(const std::string& Name) const {
    for (TDBDispatcher* dispatcher : *this)
        if (dispatcher->Name == Name) return dispatcher;
    return nullptr;
}

TDBDispatcher* TDBDispatchers::RegisterDispatcher(const std::string& Name, const std::string& Channel,
                                                  TDBDispatcherProc Event) {
    // Checked before anything is changed, so a duplicate leaves both lists as they were.
    if (Find(Name) != nullptr) throw Exception("duplicate name");
    auto added = std::make_unique<TDBDispatcher>(Name, Channel, std::move(Event));
    TDBDispatcher* dispatcher = added.get();
    Add(std::move(added));
    if (FChannels.Register(Channel)) {
        // Not listening, so not registered: a later attempt starts afresh.
        const rtl::TScopeFail unregister([this, &Channel, dispatcher]() noexcept {
            // Reached only for a new channel, whose count is 1, so this removes it entirely.
            FChannels.Unregister(Channel);
            Remove(dispatcher);
        });
        FDB->StartListen(Channel);
    }
    return dispatcher;
}

void TDBDispatchers::UnregisterDispatcher(const std::string& Name) {
    TDBDispatcher* dispatcher = Find(Name);
    if (dispatcher == nullptr) return;
    // Given up under the name it was listened to with, which may differ in case.
    const TDBChannel* channel = FChannels.Find(dispatcher->Channel);
    // Copied, because Unregister may remove the channel that holds this text while StopListen
    // still needs it.
    const std::string listened = channel != nullptr ? channel->Name : dispatcher->Channel;
    const bool lastUser = FChannels.Unregister(listened);
    Remove(dispatcher);
    if (lastUser) FDB->StopListen(listened);
}

void TDBDispatchers::Process() {
    if (Count() == 0) return;
    TkvcNotifications pending = FDB->ReceiveNotifications();
    // Each pass removes at least the last entry, so the loop ends. With A1, B1, A2 pending, A2 is
    // delivered, A1 is dropped with it, and then B1 is delivered.
    while (!pending.empty()) {
        // A copy, since the entry itself is erased from the batch below.
        const TkvcNotification newest = pending.back();
        // Handlers may change the list, so the ones to call are taken by name
        // first and each is looked up again when its turn comes.
        std::vector<std::string> names;
        for (const TDBDispatcher* dispatcher : *this)
            if (rtl::SameText(dispatcher->Channel, newest.Channel)) names.push_back(dispatcher->Name);
        bool handled = false;
        for (const std::string& name : names) {
            const TDBDispatcher* dispatcher = Find(name);
            // The channel is compared again because an earlier handler may have registered the
            // same name anew on another channel.
            if (dispatcher == nullptr || !rtl::SameText(dispatcher->Channel, newest.Channel)) continue;
            // A copy, so that a handler that unregisters itself is not freed while it runs.
            const TDBDispatcherProc event = dispatcher->Event;
            // Calling an empty std::function would throw, so a dispatcher without a handler is
            // passed over.
            if (event) event(newest.Payload, newest.PID, handled);
            handled = true;
        }
        if (names.empty()) {
            pending.pop_back();
        } else {
            std::erase_if(pending, [&newest](const TkvcNotification& notification) {
                return rtl::SameText(notification.Channel, newest.Channel);
            });
        }
    }
}
