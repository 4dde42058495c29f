// The pool of background jobs: one worker thread that runs the queued jobs
// in turn, and the small thread conveniences.

#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlExceptions.h"

#include <cstdio>

// --- jobs -----------------------------------------------------------------------------------

TPoolObject::TPoolObject(std::string AName) : FName(std::move(AName)), FSettings(rtl::New<TprmSettings>()) {}

TPoolObject::TPoolObject(std::string AName, std::vector<std::string> Keys, std::vector<TValue> Values)
    : TPoolObject(std::move(AName)) {
    FPendingKeys = std::move(Keys);
    FPendingValues = std::move(Values);
}

void TPoolObject::Prepare() {
    DoPrepare();
    for (size_t i = 0; i < FPendingKeys.size(); ++i) {
        const PDataString data = FSettings->GetData(FPendingKeys[i]);
        if (i < FPendingValues.size()) data.LoadValue(FPendingValues[i]);
    }
    FPendingKeys.clear();
    FPendingValues.clear();
    AfterConstruction();
}

void TPoolObject::Enter() {
    pmpClasses::poolServices().Lock().Enter();
}

void TPoolObject::Leave() {
    pmpClasses::poolServices().Lock().Leave();
}

void pmpClasses::TPoolList::Notify(TPoolObject* Item, TCollectionNotification Action) {
    // A job that leaves for good is unprepared while it still exists; one
    // that is extracted goes on to the worker.
    if (Action == cnRemoved && Item != nullptr) Item->DoUnprepare();
    TkvObjectList<TPoolObject>::Notify(Item, Action);
}

namespace {

// Where an error of the worker goes when the application log cannot take it.
void ReportToStderr(const std::string& Text) {
    std::fprintf(stderr, "%s\n", Text.c_str());
}

} // namespace

TFileLogPool::TFileLogPool(std::string AName, const std::string& FileName, const std::string& Text)
    : TPoolObject(std::move(AName), {"FileName", "Log"}, {TValue::From(FileName), TValue::From(Text)}) {}

void TFileLogPool::DoProcess() {
    pmpUtils::AppendToFile(Settings().GetData("Log").AsString(), Settings().GetData("FileName").AsString());
}

// --- the worker ---------------------------------------------------------------------------------

void TpoolSrvThread::Execute() {
    TpoolServices& services = *FServices;
    while (!Terminated()) {
        std::unique_ptr<TPoolObject> job;
        {
            TLock lock(services.FLock);
            if (services.FPoolList.Count() > 0) job = services.FPoolList.Extract(services.FPoolList.First());
            FCurrent = job.get();
            // Reset with the job taken, so that SkipClass never sees a running
            // job beside a signalled event.
            if (job) services.FWaitEvent.ResetEvent();
        }
        if (!job) {
            services.FEvent.WaitFor(INFINITE);
            continue;
        }
        if (!job->FSkip) {
            try {
                job->DoProcess();
            } catch (...) {
                const std::string text = rtl::Format(
                    "Error Pool Object [%s]: %s", {job->ClassName(), rtl::ExceptionMessage(std::current_exception())});
                try {
                    pmpUtils::LogAppMsg(text);
                } catch (...) {
                    ReportToStderr(text);
                }
            }
        }
        {
            TLock lock(services.FLock);
            FCurrent = nullptr;
        }
        try {
            job->DoUnprepare();
        } catch (...) {
            ReportToStderr("Error Pool Object: " + rtl::ExceptionMessage(std::current_exception()));
        }
        job.reset();
        services.FWaitEvent.SetEvent();
    }
}

void TpoolSrvThread::TerminatedSet() {
    FServices->FEvent.SetEvent();
}

// --- the pool -----------------------------------------------------------------------------------

TpoolServices::TpoolServices() : FThread(std::make_unique<TpoolSrvThread>(this)) {}

TpoolServices::~TpoolServices() {
    if (FStarted) {
        WaitForIdle(DrainTimeoutMs);
        FThread->TerminateAndWait();
    }
    FThread.reset();
    // Jobs still queued are dropped unprocessed (their DoUnprepare runs).
    FPoolList.Clear();
}

void TpoolServices::Add(std::unique_ptr<TPoolObject> Job) {
    if (!Job) return;
    TLock lock(FLock);
    if (!FStarted) {
        FStarted = true;
        FThread->Start();
    }
    FPoolList.Add(std::move(Job));
    if (FPoolList.Count() == 1) FEvent.SetEvent();
}

bool TpoolServices::FindName(const std::type_info& Class, std::string_view Name) {
    TLock lock(FLock);
    for (const TPoolObject* job : FPoolList)
        if (typeid(*job) == Class && job->Name() == Name) return true;
    return false;
}

void TpoolServices::SkipClass(const std::type_info& Class) {
    {
        TLock lock(FLock);
        for (TPoolObject* job : FPoolList)
            if (typeid(*job) == Class) job->FSkip = true;
        if (TPoolObject* current = FThread->Current(); current != nullptr && typeid(*current) == Class)
            current->Terminate();
    }
    // The worker itself would wait for the job it is running.
    if (TThread::CurrentThread() == FThread.get()) return;
    FWaitEvent.WaitFor(INFINITE);
}

bool TpoolServices::WaitForIdle(Cardinal TimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (true) {
        {
            TLock lock(FLock);
            if (FPoolList.Count() == 0 && FThread->Current() == nullptr) return true;
        }
        if (TThread::CurrentThread() == FThread.get() || std::chrono::steady_clock::now() >= deadline) return false;
        TThread::Sleep(1);
    }
}

namespace pmpClasses {

TpoolServices& poolServices() {
    // Made once, safely from any thread; freed when the process ends.
    static TpoolServices services;
    return services;
}

// --- thread conveniences -------------------------------------------------------------------------

namespace {

class TAnonymousThread : public TThread {
public:
    explicit TAnonymousThread(std::function<void()> AProc) : TThread(false), FProc(std::move(AProc)) {}
    std::string ClassName() const override { return "TAnonymousThread"; }

protected:
    void Execute() override { FProc(); }

private:
    std::function<void()> FProc;
};

} // namespace

void StartAnonymousThread(std::function<void()> Proc) {
    rtl::NewFreeOnTerminate<TAnonymousThread>(std::move(Proc));
}

void ForceQueue(std::function<void()> Proc, Integer DelayMs) {
    if (DelayMs <= 0) {
        TThread::Queue(std::move(Proc));
        return;
    }
    StartAnonymousThread([Proc = std::move(Proc), DelayMs]() mutable {
        TThread::Sleep(DelayMs);
        TThread::Queue(std::move(Proc));
    });
}

Integer RandomSleep() {
    const Integer ms = pmu::RandRange(100, 999);
    TThread::Sleep(ms);
    return ms;
}

} // namespace pmpClasses
