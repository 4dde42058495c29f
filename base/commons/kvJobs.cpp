#include "base/commons/kvJobs.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"

#include <exception>
#include <utility>
#include <vector>

namespace kvJobs {

// --- TExecuteObject ------------------------------------------------------------------------------------------------

void TExecuteObject::SetNext(std::unique_ptr<TExecuteObject> ANext) {
    if (FNext) throw Exception("Alread you set FNext");
    FNext = std::move(ANext);
}

void TExecuteObject::Log(const std::string& S, TLogKind Kind) {
    if (!FOptions.Contains(eooSilent) && FJobThread != nullptr) FJobThread->Log(S, Kind);
}

void TExecuteObject::Kill() {
    SetStatus(1);
    SetTerminated(true);
}

void TExecuteObject::Finished() {
    if (OnFinished) OnFinished();
}

// --- TProgressExecuteObject ----------------------------------------------------------------------------------------

void TProgressExecuteObject::Created() {
    TExecuteObject::Created();
    SetExecuteName("Run");
}

double TProgressExecuteObject::ProgressPercent() const {
    std::lock_guard lock(FProgressLock);
    return FProgressPercent;
}

std::string TProgressExecuteObject::ProgressMessage() const {
    std::lock_guard lock(FProgressLock);
    return FProgressMessage;
}

void TProgressExecuteObject::SetProgress(double APercent, const std::string& AMessage) {
    {
        std::lock_guard lock(FProgressLock);
        FProgressPercent = APercent;
        FProgressMessage = AMessage;
    }
    TThread::Synchronize([&] {
        if (OnPercentProgress) OnPercentProgress(APercent, AMessage);
    });
}

void TProgressExecuteObject::Unprepare() {
    TExecuteObject::Unprepare();
    ResetProgress();
}

// --- TJobThread ----------------------------------------------------------------------------------------------------

TJobThread::TJobThread(TOnLog vOnLog) : TThread(true), OnLog(std::move(vOnLog)) {}

TJobThread::~TJobThread() {
    // A job whose owner frees it stops before its chain goes.
    Kill(false);
    TerminateAndWait();
}

std::unique_ptr<TExecuteObject> TJobThread::SetExecuteObject(std::unique_ptr<TExecuteObject> AValue) {
    std::swap(FExecuteObject, AValue);
    return AValue;
}

TExecuteObjectOptions TJobThread::Options() const {
    return FExecuteObject ? FExecuteObject->Options() : TExecuteObjectOptions();
}

void TJobThread::Log(const std::string& S, TLogKind Kind) {
    std::lock_guard lock(FLogLock);
    FLog = S;
    FKind = Kind;
    const rtl::TScopeExit clear([this]() noexcept { FLog.clear(); });
    Synchronize([this] { PostLog(); });
}

void TJobThread::PostLog() {
    if (OnLog) OnLog(FLog, FKind);
}

void TJobThread::JobsChanged() {
    Queue(this, [this] { PostChanged(); });
}

void TJobThread::Kill(bool WaitIt) {
    {
        std::lock_guard lock(FStepLock);
        if (!FChainEnded) {
            TExecuteObject* step = FCurrentStep != nullptr ? FCurrentStep : FExecuteObject.get();
            if (step != nullptr) step->Kill();
        }
    }
    Terminate();
    if (WaitIt) WaitFor();
}

void TJobThread::SetCurrentStep(TExecuteObject* Step) {
    std::lock_guard lock(FStepLock);
    FCurrentStep = Step;
    if (Step == nullptr) FChainEnded = true;
}

void TJobThread::LogEnd(const TExecuteObject& Step) {
    Log(FMessage + ": " + Step.Message() + (Step.Status() == 0 ? " (Done)" : " (Failed)"), TLogKind::lgEndStatus);
}

bool TJobThread::RunStep(TExecuteObject& Step) {
    SetCurrentStep(&Step);
    const auto succeeded = [&] { return FIgnoreError || (Step.Status() == 0 && !Step.Terminated()); };
    try {
        Step.Prepare(this);
        Log(FMessage + ": " + Step.Message() + " (Running)", TLogKind::lgStartStatus);
        Step.Execute();
        if (succeeded()) Step.Done();
        Step.Unprepare();
    } catch (...) {
        Step.SetStatus(1);
        Log(rtl::ExceptionMessage(std::current_exception()), TLogKind::lgEndStatus);
        LogEnd(Step);
        throw; // ends the job; the thread keeps it as its fatal exception
    }
    LogEnd(Step);
    return succeeded();
}

void TJobThread::Execute() {
    FStarted.store(true, std::memory_order_release);
    JobsChanged();
    std::exception_ptr error;
    try {
        for (TExecuteObject* step = FExecuteObject.get(); step != nullptr && !Terminated(); step = step->Next())
            if (!RunStep(*step)) break;
    } catch (...) {
        error = std::current_exception();
    }
    SetCurrentStep(nullptr);
    Terminate();
    JobsChanged();
    if (error) std::rethrow_exception(error);
}

void TJobThread::DoTerminate() {
    // Always through the main thread, so the calls this job queued there
    // (PostChanged) have run before it frees itself.
    Synchronize([this] {
        if (OnTerminate) OnTerminate(this);
    });
}

// --- TJobs ---------------------------------------------------------------------------------------------------------

// The manager as the jobs' end-of-thread events see it: cleared when the
// manager goes, so that jobs still running end without touching it.
struct TJobs::TLink {
    explicit TLink(TJobs* AJobs) : Jobs(AJobs) {}
    std::atomic<TJobs*> Jobs;
};

TJobs::TJobs(TOnLog AOnLog)
    : OnLog(std::move(AOnLog)), FLock(std::make_unique<TCriticalSection>()), FPool(std::make_unique<TJobsPool>()),
      FServices(std::make_unique<TJobsPool>()), FLink(std::make_shared<TLink>(this)) {}

TJobs::~TJobs() {
    FLink->Jobs.store(nullptr);
    std::vector<std::unique_ptr<TJobThread>> unstarted;
    {
        TLock lock(*FLock);
        for (TJobsPool* list : {FPool.get(), FServices.get()}) {
            for (TJobThread* job : *list)
                if (job->Suspended()) unstarted.push_back(rtl::TakeOwnership(job));
            list->Clear();
        }
    }
}

TJobThread* TJobs::LaunchJob(const std::string& vMessage, std::unique_ptr<TExecuteObject> vExecuteObject,
                             TExecuteObjectOptions AOptions) {
    if (!vExecuteObject) throw EArgumentNilException("LaunchJob needs an execute object");
    vExecuteObject->SetOptions(AOptions);
    TJobThread* job = rtl::NewFreeOnTerminate<TJobThread>(OnLog);
    job->OnTerminate = [link = FLink](TThread* Sender) {
        if (TJobs* jobs = link->Jobs.load()) jobs->JobTerminated(Sender);
    };
    job->SetMessage(vMessage);
    job->SetExecuteObject(std::move(vExecuteObject));
    job->SetIgnoreError(AOptions.Contains(eooIgnoreError));
    Add(job);
    Resume();
    return job;
}

void TJobs::Add(TJobThread* AJob) {
    {
        TLock lock(*FLock);
        const TExecuteObjectOptions options = AJob->Options();
        if (options.Contains(eooRunService) && options.Contains(eooRunImmediately)) {
            FServices->Add(AJob);
            AJob->Resume(); // starts it
        } else {
            FPool->Add(AJob);
        }
    }
    JobsChanged();
}

void TJobs::Remove(TJobThread* AJob) {
    {
        TLock lock(*FLock);
        FServices->Remove(AJob);
        FPool->Remove(AJob);
    }
    JobsChanged();
}

void TJobs::Resume() {
    TLock lock(*FLock);
    // A service job at the head leaves the queue as it starts, and the job
    // behind it is looked at in turn: ordinary jobs never wait for a service.
    while (FPool->Count() > 0 && !Updateing()) {
        TJobThread* head = FPool->First();
        if (!head->Suspended()) return;
        const bool service = head->Options().Contains(eooRunService);
        if (service) {
            FPool->Remove(head);
            FServices->Add(head);
        }
        head->Start();
        if (!service) return;
    }
}

void TJobs::JobTerminated(TThread* Sender) {
    auto* job = dynamic_cast<TJobThread*>(Sender);
    if (job == nullptr) return;
    // The job is dropped from the lists even while shutting down: it frees
    // itself right after this.
    if (Terminated()) {
        Remove(job);
        return;
    }
    std::exception_ptr error;
    try {
        if (TExecuteObject* first = job->ExecuteObject()) first->Finished();
    } catch (...) {
        error = std::current_exception(); // the queue goes on all the same
    }
    Remove(job);
    Resume();
    if (error) std::rethrow_exception(error);
}

void TJobs::StopCurrent() {
    {
        TLock lock(*FLock);
        if (FPool->Count() > 0) FPool->First()->Kill(false);
    }
    JobsChanged();
}

std::unique_ptr<TJobThread> TJobs::Detach(TJobThread* Job, bool WaitIt) {
    if (!Job->Suspended() && !WaitIt) {
        Job->Kill(false); // it frees itself when it ends
        return nullptr;
    }
    std::unique_ptr<TJobThread> owned = rtl::TakeOwnership(Job);
    if (owned && !owned->Suspended()) owned->Kill(false);
    return owned;
}

void TJobs::StopAll(bool WaitIt) {
    std::vector<std::unique_ptr<TJobThread>> stopped;
    {
        TLock lock(*FLock);
        // Only the head of the queue can have started; the rest never will.
        for (TJobThread* job : *FPool)
            if (auto owned = Detach(job, WaitIt)) stopped.push_back(std::move(owned));
        FPool->Clear();
    }
    std::exception_ptr error;
    const auto waitAndFree = [&](std::unique_ptr<TJobThread>& job) {
        try {
            if (!job->Suspended()) job->WaitFor();
        } catch (...) {
            if (!error) error = std::current_exception(); // a queued call failed meanwhile
        }
        job.reset();
    };
    for (auto& job : stopped)
        waitAndFree(job);
    for (;;) {
        std::unique_ptr<TJobThread> owned;
        {
            TLock lock(*FLock);
            if (FServices->Count() == 0) break;
            TJobThread* job = FServices->Last();
            FServices->Remove(job);
            owned = Detach(job, WaitIt);
        }
        if (owned) waitAndFree(owned);
    }
    JobsChanged();
    if (error) std::rethrow_exception(error);
}

void TJobs::BeginUpdate() {
    TLock lock(*FLock);
    ++FUpdateCount;
}

void TJobs::EndUpdate() {
    {
        TLock lock(*FLock);
        if (FUpdateCount == 0) return;
        if (--FUpdateCount > 0) return;
    }
    Resume();
}

} // namespace kvJobs
