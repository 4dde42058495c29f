// The work pool of unit kvModules, and the accept value of the WebSocket
// opening handshake.

#include "base/net/kvModules.h"

#include "base/net/kvBase64.h"
#include "base/net/kvLogs.h"
#include "base/net/kvOpenSSL.h"
#include "base/net/kvOpenSSL3API.h"

#include <exception>
#include <utility>

namespace {

// Holds the pool's lock for reading, or for writing, for its scope.
class TReadLock {
public:
    explicit TReadLock(TMultiReadExclusiveWriteSynchronizer& Lock) : FLock(Lock) { FLock.BeginRead(); }
    ~TReadLock() { FLock.EndRead(); }
    TReadLock(const TReadLock&) = delete;
    TReadLock& operator=(const TReadLock&) = delete;

private:
    TMultiReadExclusiveWriteSynchronizer& FLock;
};

class TWriteLock {
public:
    explicit TWriteLock(TMultiReadExclusiveWriteSynchronizer& Lock) : FLock(Lock) { (void)FLock.BeginWrite(); }
    ~TWriteLock() { FLock.EndWrite(); }
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;

private:
    TMultiReadExclusiveWriteSynchronizer& FLock;
};

} // namespace

namespace kvModules {

std::string HashWebSocketKey(std::string_view Key) {
    namespace api = kvOpenSSL3API;
    // Prepares the library before the digest call, since a handshake may be the first thing to use
    // OpenSSL.
    kvOpenSSL::InitOpenSSL();
    // The key is joined as the text the client sent, without Base64 decoding. The GUID is the
    // constant that the WebSocket protocol fixes for this step.
    const std::string text = std::string(Key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (api::EVP_Digest(text.data(), text.size(), digest, &size, api::EVP_sha1(), nullptr) != 1)
        throw EkvOpenSSLException::CreateLastError("SHA-1 digest failed");
    // The digest is raw bytes and may contain zeros, so its length is passed along: 20 bytes from
    // SHA-1 become 28 characters.
    return kvBase64::Base64Encode(std::string_view(reinterpret_cast<const char*>(digest), size));
}

} // namespace kvModules

// --- work objects -------------------------------------------------------------------------------

void TkvPoolObject::Created() {
    TkvObject::Created();
    DoPrepare();
}

void TkvPoolObject::Execute() {
    DoProcess();
    if (!FPool) return;
    // Taken only after DoProcess has returned, so the work itself runs without holding the pool's
    // lock.
    TWriteLock lock(FPool->Lock());
    (void)FPool->TaskList().Remove(this); // borrowed: not freed
}

// --- the worker thread --------------------------------------------------------------------------

void TkvPoolThread::Execute() {
    if (FPool) FPool->Execute();
}

void TkvPoolThread::TerminatedSet() {
    TkvThread::TerminatedSet();
    // The worker may be asleep in a wait without time-out; the pool's flag and wake-up event let
    // it notice the termination.
    if (FPool) FPool->TerminateSet();
}

// --- the pool -------------------------------------------------------------------------------------

TkvPool::TkvPool() : FPoolList(std::make_unique<TPoolList>()), FTaskList(std::make_unique<TPoolList>(false)) {}

TkvPool::~TkvPool() {
    TerminateSet();
    {
        TReadLock lock(FLock);
        // The lock keeps the item alive during this call: the worker needs the write lock to clear
        // FCurrent, and frees the item only afterwards.
        if (FCurrent) FCurrent->Terminate();
    }
    // Once the worker has ended, nothing else takes items, so the lists below are emptied without
    // the lock. FThread is null if Start never ran.
    if (FThread) FThread->TerminateAndWait();
    FThread.reset();
    FTaskList->Clear();
    // What is still queued is freed unprocessed, each item unprepared.
    while (FPoolList->Count() > 0)
        Release(FPoolList->Extract(FPoolList->First()));
}

// Takes ownership and frees the item on return. A std::exception from DoUnprepare is logged here,
// because the callers are the destructor and the worker loop, outside its try block.
void TkvPool::Release(std::unique_ptr<TkvPoolObject> Item) {
    if (!Item) return;
    try {
        Item->DoUnprepare();
    } catch (const std::exception& E) {
        kvLogs::WriteLn(lglError, "Work " + Item->Name() + " failed to unprepare: " + E.what());
    }
}

void TkvPool::Start() {
    const std::lock_guard lock(FStartLock);
    if (FStarted.load(std::memory_order_acquire)) return;
    FThread = std::make_unique<TkvPoolThread>(this);
    FThread->Start();
    // Set last: if creating or starting the thread throws, the next Add tries again.
    FStarted.store(true, std::memory_order_release);
}

void TkvPool::Add(std::unique_ptr<TkvPoolObject> Item) {
    if (!Item) return;
    Start();
    bool first;
    {
        TWriteLock lock(FLock);
        FPoolList->Add(std::move(Item));
        // Only the step from empty to one item needs a signal, as the worker sleeps only after
        // finding the queue empty. Three items added during a long job signal once.
        first = FPoolList->Count() == 1;
    }
    if (first) FWakeUp.SetEvent();
}

void TkvPool::TerminateSet() {
    // The flag goes first, so that the woken worker sees it and leaves its loop instead of waiting
    // again.
    FTerminated.store(true, std::memory_order_release);
    FWakeUp.SetEvent();
}

void TkvPool::Execute() {
    while (!Terminated()) {
        std::unique_ptr<TkvPoolObject> item;
        {
            // Extracting the item and publishing it in FCurrent form one step, so SkipClass finds
            // it either in the queue or as the current one.
            TWriteLock lock(FLock);
            if (FPoolList->Count() > 0) item = FPoolList->Extract(FPoolList->First());
            FCurrent = item.get();
            // Under the lock: SkipClass sees a current item only with the
            // wait event reset.
            if (item) FWait.ResetEvent();
        }
        if (!item) {
            (void)FWakeUp.WaitFor(INFINITE);
            continue;
        }
        try {
            if (!item->Skipped()) item->DoProcess();
        } catch (const std::exception& E) {
            // One failed piece of work does not stop the ones after it.
            kvLogs::WriteLn(lglError, "Work " + item->Name() + " failed: " + E.what());
        } catch (...) {
            kvLogs::WriteLn(lglError, "Work " + item->Name() + " failed");
        }
        {
            TWriteLock lock(FLock);
            FCurrent = nullptr;
        }
        // Runs after FCurrent is cleared and before FWait is set, so a waiting SkipClass resumes
        // when the item is already gone.
        Release(std::move(item));
        FWait.SetEvent();
    }
}

// Looks at queued items only; the one being processed has left the list and is not found.
bool TkvPool::IsExists(const TPoolObjectClass& Class, const std::string& Name) {
    TReadLock lock(FLock);
    for (const TkvPoolObject* item : *FPoolList)
        if (Class.IsClassOf(*item) && item->Name() == Name) return true;
    return false;
}

// Queued items are only marked: the worker still takes each one out and unprepares it, without
// processing. The wait is for the running item, whatever its class, so work must not call this
// from its own DoProcess. It comes after the lock is released, because the worker needs the write
// lock to finish.
void TkvPool::SkipClass(const TPoolObjectClass& Class) {
    {
        TReadLock lock(FLock);
        for (TkvPoolObject* item : *FPoolList)
            if (Class.IsClassOf(*item)) item->FSkip.store(true, std::memory_order_release);
        if (FCurrent && Class.IsClassOf(*FCurrent)) FCurrent->Terminate();
    }
    (void)FWait.WaitFor(INFINITE);
}
