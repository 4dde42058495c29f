// The fingerprint reader driver and its capture thread.

#include "core/fingerprint/zkClasses.h"

#include "core/fingerprint/zkfpAPI.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkGraphics.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace {

std::atomic<double> gFeedbackScale{1.0};

// The product is cut to whole milliseconds: at a scale of 0.05 a wait of 100 becomes 5.
void Wait(int vMilliseconds) {
    TThread::Sleep(static_cast<int>(vMilliseconds * gFeedbackScale.load()));
}

} // namespace

// ---- TZKFinger ------------------------------------------------------------------------------

bool TZKFinger::Init() {
    if (FInit) return true;
    TzkfpLibrary& library = zkfpLibrary();
    // A library loaded for an earlier reader is shared. If loading raises, FInit is still false
    // and the next Init tries again; once DoInit has returned, even with false, it is not repeated
    // and later calls answer true.
    if (!library.IsLoaded()) {
        if (zkfpAPI::LibraryFileName().empty())
            throw EInOutError(zkfpAPI::NoLibraryText);
        (void)library.Load(false);
    }
    const bool result = DoInit();
    FInit = true;
    return result;
}

void TZKFinger::SetConnected(bool Value) {
    if (Value && !Connected())
        (void)Connect(0);
    else if (!Value && Connected())
        Disconnect();
}

bool TZKFinger::Open(Integer /*Index*/) {
    (void)Init();
    return false;
}

void TZKFinger::Light(TZKLight vColor, Integer vCount) {
    Beep();
    const Integer count = vCount == 0 ? 1 : vCount;
    for (Integer i = 0; i < count; ++i) {
        Wait(100);
        DoLight(vColor);
    }
}

void TZKFinger::Log(Integer ZKError, const std::string& S) {
    if (OnLog) OnLog(ZKError, S);
}

// ---- TZKFP ----------------------------------------------------------------------------------

using namespace zkfpAPI;

TZKFP::~TZKFP() {
    (void)Close();
}

TZKFingerClass TZKFP::Class() {
    return [] { return std::unique_ptr<TZKFinger>(rtl::New<TZKFP>()); };
}

bool TZKFP::DoInit() {
    const int code = ZKFPM_Init();
    if (code != 0) {
        Log(code, "Init ZKFPM fail " + std::to_string(code));
        return false;
    }
    return true;
}

Integer TZKFP::DevicesCount() {
    return ZKFPM_GetDeviceCount != nullptr ? ZKFPM_GetDeviceCount() : 0;
}

bool TZKFP::Open(Integer /*Index*/) {
    // The first reader, whatever index is asked.
    hDevice = ZKFPM_OpenDevice(0);
    if (hDevice == nullptr) {
        Log(-6, "Can not open device");
        return false;
    }
    hDBCache = ZKFPM_DBInit();
    if (hDBCache == nullptr) {
        Log(-6, "Can not open DBCache");
        return false;
    }
    return true;
}

// The handles are cleared as they are closed, so a second call touches nothing. That happens on a
// normal stop, where TerminatedSet disconnects and the destructor closes again.
bool TZKFP::Close() {
    int last = 0;
    if (hDevice != nullptr) last = ZKFPM_CloseDevice(hDevice);
    hDevice = nullptr;
    if (hDBCache != nullptr) last = ZKFPM_CloseDBCache(hDBCache);
    hDBCache = nullptr;
    return last == 0;
}

// Reads into copies, so a failed call cannot spoil the last good size. The length goes by pointer
// and is set back to 4 for the second call. A failed width skips the height.
void TZKFP::ReadImageSize() {
    unsigned int size = 4;
    int width = FWidth, height = FHeight;
    int code = ZKFPM_GetParameters(hDevice, 1, reinterpret_cast<unsigned char*>(&width), &size);
    if (code != 0) {
        Log(code, "Error GetImage Width");
        return;
    }
    FWidth = width;
    size = 4;
    code = ZKFPM_GetParameters(hDevice, 2, reinterpret_cast<unsigned char*>(&height), &size);
    if (code != 0) {
        Log(code, "Error GetImage Height");
        return;
    }
    FHeight = height;
}

bool TZKFP::DoAcquireImage(TBytes& vImage, TBytes& vTemplate) {
    ReadImageSize();
    const size_t pixels = size_t(std::max(0, FWidth)) * size_t(std::max(0, FHeight));
    vImage.assign(pixels, 0);
    vTemplate.assign(zkClasses::TemplateSize, 0);
    unsigned int size = zkClasses::TemplateSize;
    const int code = ZKFPM_AcquireFingerprint(hDevice, reinterpret_cast<unsigned char*>(vImage.data()),
                                              static_cast<unsigned int>(pixels),
                                              reinterpret_cast<unsigned char*>(vTemplate.data()), &size);
    // The library puts the template's length into size. The limit of 2048 keeps a larger answer
    // from growing the template with bytes that were never received: 512 gives 512, 3000 would
    // give 2048.
    vTemplate.resize(std::min<size_t>(size, zkClasses::TemplateSize));
    if (code == 0) return true;
    Log(code, "Error " + std::to_string(code) + " in AcquireFingerprintImage");
    return false;
}

std::unique_ptr<TBitmap> TZKFP::DoCreateImage(const TBytes& vData) {
    return zkClasses::CreateGray8Image(vData, FWidth, FHeight);
}

bool TZKFP::DoMatchTemplate(const TBytes& AFingerTemplate, const TBytes& ATemplate) {
    // A reader without its cache matches nothing.
    int score = 0;
    if (hDBCache != nullptr && ZKFPM_MatchFinger != nullptr) {
        // The entry point takes non-const pointers, so it works on copies and the caller's
        // templates stay untouched.
        TBytes first = ATemplate, second = AFingerTemplate;
        try {
            score = ZKFPM_MatchFinger(
                hDBCache, reinterpret_cast<unsigned char*>(first.data()), static_cast<unsigned int>(first.size()),
                reinterpret_cast<unsigned char*>(second.data()), static_cast<unsigned int>(second.size()));
        } catch (...) {
            score = 0;
        }
    }
    if (score > 60) return true;
    Log(score, "Error in Match");
    return false;
}

void TZKFP::SetParameter(Integer Code, bool On) {
    if (ZKFPM_SetParameters == nullptr) return;
    unsigned char value[4] = {static_cast<unsigned char>(On ? 1 : 0), 0, 0, 0};
    (void)ZKFPM_SetParameters(hDevice, Code, value, 4);
}

void TZKFP::DoLight(TZKLight vColor) {
    const Integer code = vColor == zlWhite ? 101 : vColor == zlRed ? 103 : 102;
    SetParameter(code, true);
    Wait(200);
    SetParameter(code, false);
}

void TZKFP::DoBeep() {
    SetParameter(104, true);
    Wait(100);
    SetParameter(104, false);
}

// ---- the image helpers ----------------------------------------------------------------------

namespace zkClasses {

namespace {

std::unique_ptr<TBitmap> GreyImage(const TBytes& vData, Integer vWidth, Integer vHeight, TPixelFormat vFormat) {
    // There is no picture without a size, as before the first capture has read one; callers must
    // expect null.
    if (vWidth <= 0 || vHeight <= 0) return nullptr;
    QImage image(vWidth, vHeight, QImage::Format_Grayscale8);
    image.fill(0);
    // Copied row by row because QImage pads each scan line to a multiple of 4 bytes: a width of
    // 301 takes 304. Data that ends early leaves the rest black: with 6 bytes for a 4 x 3 picture,
    // row 0 gets 4, row 1 gets 2 and row 2 none.
    for (Integer row = 0; row < vHeight; ++row) {
        const size_t from = size_t(row) * size_t(vWidth);
        if (from >= vData.size()) break;
        const size_t count = std::min<size_t>(size_t(vWidth), vData.size() - from);
        std::memcpy(image.scanLine(row), vData.data() + from, count);
    }
    auto bitmap = std::make_unique<TBitmap>(vWidth, vHeight, vFormat);
    bitmap->Assign(image);
    return bitmap;
}

} // namespace

std::unique_ptr<TBitmap> CreateGray8Image(const TBytes& vData, Integer vWidth, Integer vHeight) {
    return GreyImage(vData, vWidth, vHeight, pf8bit);
}

std::unique_ptr<TBitmap> Create24Image(const TBytes& vData, Integer vWidth, Integer vHeight) {
    return GreyImage(vData, vWidth, vHeight, pf24bit);
}

void SetFeedbackScale(double vScale) {
    gFeedbackScale = vScale;
}

} // namespace zkClasses

// ---- the capture thread ---------------------------------------------------------------------

struct TZKOpenState {
    std::mutex Lock;
    std::condition_variable Done;
    bool Known = false;
    TZKOpenResult Result;
    // The reader's last failure, the cause when it does not open.
    std::string LastFailure;
};

// Whether the thread object is still there, for the steps it queued to the
// main thread: a step calls into the object only under the lock, while it
// holds; the object's destruction takes the lock to say it is gone. Recursive,
// as a step may stop and free the thread itself on the main thread.
struct TZKAlive {
    std::recursive_mutex Lock;
    bool Alive = true;
};

namespace {

// Runs vCall under the guard when the object is still there.
template <class F> void IfAlive(const std::weak_ptr<TZKAlive>& vAlive, F&& vCall) {
    // Declared before the lock guard so that it is released after it: if vCall frees the thread,
    // this reference keeps the mutex in existence until it is unlocked.
    const std::shared_ptr<TZKAlive> held = vAlive.lock();
    if (!held) return;
    std::lock_guard lock(held->Lock);
    if (held->Alive) vCall();
}

std::mutex gThreadLock;
// Read and written under gThreadLock. ZKStartThread sets it and the destructor of
// TInternalZKThread clears it, so holding the lock keeps the object it points to in place.
TInternalZKThread* gThread = nullptr;

} // namespace

std::recursive_mutex& ZKDriverLock() {
    static std::recursive_mutex lock;
    return lock;
}

TZKThread::TZKThread(std::unique_ptr<TZKFinger> vZKFinger, TZKOptions AOptions)
    : TThread(true), FAlive(std::make_shared<TZKAlive>()), FOpenState(std::make_shared<TZKOpenState>()),
      FZKFinger(std::move(vZKFinger)) {
    FZKFinger->SetOptions(AOptions);
    // Runs on whichever thread calls the reader. The text is kept before Log is called, which
    // drops lines once the thread is terminated, so that ZKWaitOpen can give a cause such as "Can
    // not open device (-6)".
    FZKFinger->OnLog = [this](Integer Code, const std::string& Text) {
        {
            std::lock_guard lock(FOpenState->Lock);
            FOpenState->LastFailure = Text + " (" + std::to_string(Code) + ")";
        }
        Log(Code, Text);
    };
}

TZKThread::~TZKThread() {
    Retire();
    TThread::RemoveQueuedEvents(this);
    FreeFinger();
}

void TZKThread::Retire() {
    std::lock_guard lock(FAlive->Lock);
    FAlive->Alive = false;
}

void TZKThread::FreeFinger() {
    std::lock_guard lock(ZKDriverLock());
    FZKFinger.reset();
}

void TZKThread::Log(Integer Code, const std::string& Text) {
    if (Terminated()) return;
    // The step may run after this object is gone: it uses the object only inside IfAlive and
    // carries copies of its other values.
    std::weak_ptr<TZKAlive> alive = FAlive;
    TThread::Queue(this, [this, alive, Code, Text] { IfAlive(alive, [&] { DoLog(Code, Text); }); });
}

void TZKThread::Changed(TZKStatus Status) {
    if (Terminated()) return;
    std::weak_ptr<TZKAlive> alive = FAlive;
    // Waits for the main thread, which runs or drops it also while it stops this thread.
    TThread::Synchronize([this, alive, Status] {
        IfAlive(alive, [&] {
            if (!Terminated()) DoChanged(Status);
        });
    });
}

void TZKThread::DataAvailable(TBytes vImage, TBytes vTemplate) {
    std::weak_ptr<TZKAlive> alive = FAlive;
    TThread::Queue(this, [this, alive, image = std::move(vImage), tmpl = std::move(vTemplate)] {
        IfAlive(alive, [&] {
            if (Terminated() || !ZKFinger()) return;
            std::unique_ptr<TBitmap> picture = ZKFinger()->CreateImage(image);
            DoDataAvailable(ZKFinger(), picture, tmpl);
        });
    });
}

void TZKThread::Execute() {
    Log("ZKThread Initializing...");
    TZKOpenResult open;
    {
        std::lock_guard lock(ZKDriverLock());
        try {
            if (FZKFinger->Init()) {
                open.Opened = FZKFinger->Connect(0);
                if (!open.Opened && FZKFinger->DevicesCount() == 0) open.Cause = "No fingerprint reader is attached";
            }
        } catch (const std::exception& error) {
            open.Cause = error.what(); // no library, or one lacking an entry point
        }
    }
    {
        std::lock_guard lock(FOpenState->Lock);
        // The first cause found wins: the exception's text or the missing device, then the last
        // logged failure, then a general sentence. An Init that fails with -3 gives "Init ZKFPM
        // fail -3 (-3)".
        if (!open.Opened && open.Cause.empty())
            open.Cause = FOpenState->LastFailure.empty() ? "The reader did not open" : FOpenState->LastFailure;
        FOpenState->Result = open;
        FOpenState->Known = true;
    }
    // Waiters are woken before Changed, which needs the main thread: if that is the one blocked in
    // ZKWaitOpen, the reverse order would hold both until the timeout.
    FOpenState->Done.notify_all();
    Changed(zksInitialized);
    Log("ZKThread Initialized");
    while (!Terminated()) {
        TBytes image, tmpl;
        bool taken = false;
        {
            // This block ends before Changed is called. Changed waits for the main thread, which
            // may itself be waiting for this lock in ZKMatchTemplate; holding the lock across the
            // call would leave both waiting.
            std::lock_guard lock(ZKDriverLock());
            // Ends the thread once the reader holds no device, whether opening failed or a stop
            // closed it. A capture that merely fails reports zksEmpty and the loop goes on.
            if (!FZKFinger->Connected()) break;
            taken = FZKFinger->AcquireImage(image, tmpl);
        }
        if (taken) {
            Changed(zksFingerIn);
            DataAvailable(std::move(image), std::move(tmpl));
        } else {
            Changed(zksEmpty);
        }
        // The pause ends early on a stop.
        for (Integer slept = 0; slept < Interval && !Terminated(); slept += 20)
            TThread::Sleep(std::min<Integer>(20, Interval - slept));
    }
    // Reaches DoLog only when the loop ended by the break: after a stop, Log drops it.
    Log("ZKThread Stopped");
}

void TZKThread::TerminatedSet() {
    TThread::TerminatedSet();
    // Waits for a capture in progress, so the handles are not closed under it.
    std::lock_guard lock(ZKDriverLock());
    if (FZKFinger) {
        FZKFinger->Disconnect();
        FZKFinger->CleanUp();
    }
}

TInternalZKThread::~TInternalZKThread() {
    Retire();
    Terminate();
    {
        // Taking the lock also waits for a ZKMatchTemplate that is using this thread; the base
        // destructor frees the reader only afterwards.
        std::lock_guard lock(gThreadLock);
        if (gThread == this) gThread = nullptr;
    }
}

void TInternalZKThread::SetOnDataAvailable(TOnDataAvailable Value) {
    std::lock_guard lock(FHandlerLock);
    FOnDataAvailable = std::move(Value);
}

void TInternalZKThread::DoDataAvailable(TZKFinger* ZKFinger, std::unique_ptr<TBitmap>& vImage,
                                        const TBytes& vTemplate) {
    TZKThread::DoDataAvailable(ZKFinger, vImage, vTemplate);
    TOnDataAvailable handler;
    {
        // The handler is copied and called without the lock, as it may stop the thread:
        // TerminatedSet clears the handler under this same lock, which is not recursive. The copy
        // also lives on while it runs.
        std::lock_guard lock(FHandlerLock);
        handler = FOnDataAvailable;
    }
    if (handler) handler(ZKFinger, vImage, vTemplate);
}

void TInternalZKThread::TerminatedSet() {
    TZKThread::TerminatedSet();
    SetOnDataAvailable(nullptr);
}

void ZKStartThread(const TZKFingerClass& vClass, TOnDataAvailable vOnData, TZKOptions vOptions) {
    std::lock_guard lock(gThreadLock);
    if (gThread != nullptr) return;
    TInternalZKThread* thread = rtl::NewFreeOnTerminate<TInternalZKThread>(vClass(), vOptions);
    // Pointer and handler are in place before Start, so the first capture already finds its
    // handler, and a thread that ends at once finds gThread set and can clear it.
    gThread = thread;
    thread->SetOnDataAvailable(std::move(vOnData));
    thread->Start();
}

void ZKStopThread() {
    TInternalZKThread* running = nullptr;
    {
        std::lock_guard lock(gThreadLock);
        // Only the pointer is read under the lock: the destructor run at the end takes gThreadLock
        // itself, so holding it throughout would block there.
        running = gThread;
    }
    if (running == nullptr) return;
    std::unique_ptr<TInternalZKThread> owned = rtl::TakeOwnership(running);
    if (!owned) return; // it is ending by itself
    owned->TerminateAndWait();
    owned.reset();
}

bool ZKIsActive() {
    std::lock_guard lock(gThreadLock);
    return gThread != nullptr;
}

TZKOpenResult ZKWaitOpen(Integer vTimeoutMs) {
    std::shared_ptr<TZKOpenState> state;
    {
        std::lock_guard lock(gThreadLock);
        // The shared pointer keeps the state alive after gThreadLock is released, so the wait
        // neither blocks ZKStopThread nor depends on the thread's lifetime.
        if (gThread != nullptr) state = gThread->OpenState();
    }
    if (!state) return {false, "No capture thread runs"};
    std::unique_lock lock(state->Lock);
    // Known is tested before the first wait, so a result published earlier is returned at once. A
    // timeout of 0 or less just asks without waiting.
    if (!state->Done.wait_for(lock, std::chrono::milliseconds(std::max<Integer>(0, vTimeoutMs)),
                              [&] { return state->Known; }))
        return {false, "The reader did not open within " + std::to_string(vTimeoutMs) + " ms"};
    return state->Result;
}

bool ZKMatchTemplate(const TBytes& A, const TBytes& B) {
    std::lock_guard threadLock(gThreadLock);
    if (gThread == nullptr) return false;
    // gThreadLock stays held through the match, so the thread cannot be freed meanwhile, and a
    // capture in progress is waited for. The order is gThreadLock, then the driver lock; code
    // holding the driver lock must not ask for gThreadLock.
    std::lock_guard driver(ZKDriverLock());
    TZKFinger* reader = gThread->ZKFinger();
    return reader != nullptr && reader->MatchTemplate(A, B);
}
