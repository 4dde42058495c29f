#pragma once

// The fingerprint reader driver: the abstract reader TZKFinger, the reader of
// the reader library TZKFP (zkfpAPI.h), the grey image helpers, and the one
// capture thread of the process with its four functions (ZKStartThread,
// ZKStopThread, ZKIsActive, ZKMatchTemplate).
//
// The library's failures never raise: they go to the reader's OnLog with the
// library's code and the operation answers false. A library that cannot be
// loaded, or that lacks an entry point, raises from the first Init.
//
// Threads: the capture thread initialises, opens and polls the reader about
// once a second, under one process-wide driver lock that every match takes
// too; each capture reaches the main thread as a queued step (the picture is
// made there). Light and Beep sleep on the calling thread (the main one).

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkGraphics.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class TStrings;

enum TZKLight : int { zlWhite, zlRed, zlGreen };
enum TZKOption : int { zkoAutoGetProperty };
using TZKOptions = TSet<TZKOption>;
using TOnLog = std::function<void(Integer ZKError, const std::string& S)>;

class TZKFinger : public TObject {
public:
    TZKFinger() = default;
    ~TZKFinger() override = default;
    std::string ClassName() const override { return "TZKFinger"; }

    TOnLog OnLog;
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TZKOptions Options() const { return FOptions; }
    void SetOptions(TZKOptions Value) { FOptions = Value; }

    // The library's initialisation for this reader, once, whatever its outcome;
    // the library is loaded first (raising when it cannot be, or lacks a name).
    bool Init();
    // Open with the index (the library reader opens reader 0 whatever it is).
    bool Connect(Integer Index) { return Open(Index); }
    void Disconnect() { (void)Close(); }
    bool Connected() { return DoGetConnected(); }
    // True connects reader 0 unless connected; false disconnects when connected.
    void SetConnected(bool Value);
    bool AcquireImage(TBytes& vImage, TBytes& vTemplate) { return DoAcquireImage(vImage, vTemplate); }
    // The caller owns the picture.
    std::unique_ptr<TBitmap> CreateImage(const TBytes& vData) { return DoCreateImage(vData); }
    bool MatchTemplate(const TBytes& AFingerTemplate, const TBytes& ATemplate) {
        return DoMatchTemplate(AFingerTemplate, ATemplate);
    }
    // A beep, then vCount (1 for 0) flashes of the colour, 100 ms apart; a
    // negative count gives the beep alone.
    void Light(TZKLight vColor, Integer vCount);
    void Beep() { DoBeep(); }
    void CleanUp() { DoCleanUp(); }
    virtual void Log(Integer ZKError, const std::string& S);
    virtual Integer DevicesCount() { return 0; }
    virtual bool EnumDevices(TStrings& /*vList*/) { return false; }
    virtual bool Open(Integer /*Index*/);
    virtual bool Close() { return false; }

protected:
    virtual bool DoInit() { return false; }
    virtual void DoCleanUp() {}
    virtual bool DoGetConnected() { return false; }
    virtual bool DoMatchTemplate(const TBytes& /*AFingerTemplate*/, const TBytes& /*ATemplate*/) { return false; }
    virtual bool DoAcquireImage(TBytes& /*vImage*/, TBytes& /*vTemplate*/) { return false; }
    virtual std::unique_ptr<TBitmap> DoCreateImage(const TBytes& /*vData*/) { return nullptr; }
    virtual void DoLight(TZKLight /*vColor*/) {}
    virtual void DoBeep() {}

private:
    std::string FName;
    bool FInit = false;
    TZKOptions FOptions;
};

using TZKFingerClass = std::function<std::unique_ptr<TZKFinger>()>;

// The reader of the reader library.
class TZKFP : public TZKFinger {
public:
    ~TZKFP() override;
    std::string ClassName() const override { return "TZKFP"; }
    static TZKFingerClass Class();

    Integer DevicesCount() override;
    bool EnumDevices(TStrings& /*vList*/) override { return false; }
    bool Open(Integer Index) override;
    bool Close() override;
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }

protected:
    bool DoInit() override;
    bool DoGetConnected() override { return hDevice != nullptr; }
    bool DoMatchTemplate(const TBytes& AFingerTemplate, const TBytes& ATemplate) override;
    bool DoAcquireImage(TBytes& vImage, TBytes& vTemplate) override;
    std::unique_ptr<TBitmap> DoCreateImage(const TBytes& vData) override;
    void DoLight(TZKLight vColor) override;
    void DoBeep() override;

private:
    void ReadImageSize();
    void SetParameter(Integer Code, bool On);

    void* hDevice = nullptr;
    void* hDBCache = nullptr;
    Integer FWidth = 0;
    Integer FHeight = 0;
};

namespace zkClasses {

// The template buffer's size.
inline constexpr Integer TemplateSize = 2048;
// An 8-bit bitmap of the grey palette, row r from vData[r * width]; a 24-bit
// one with each pixel's three bytes the grey value. The caller owns them.
std::unique_ptr<TBitmap> CreateGray8Image(const TBytes& vData, Integer vWidth, Integer vHeight);
std::unique_ptr<TBitmap> Create24Image(const TBytes& vData, Integer vWidth, Integer vHeight);
// How long Light and Beep wait between their steps (ms); tests shorten it.
void SetFeedbackScale(double vScale);

} // namespace zkClasses

// ---- the capture thread ---------------------------------------------------------------------

enum TZKStatus : int { zksInitialized, zksError, zksFingerIn, zksEmpty };
// What the start of a capture thread came to: its reader opened, or why not
// (the library's or the driver's words).
struct TZKOpenResult {
    bool Opened = false;
    std::string Cause;
};
struct TZKOpenState;
struct TZKAlive;
// The handler may take the picture over by resetting the pointer.
using TOnDataAvailable =
    std::function<void(TZKFinger* ZKFinger, std::unique_ptr<TBitmap>& vImage, const TBytes& vTemplate)>;

class TZKThread : public TThread {
public:
    TZKThread(std::unique_ptr<TZKFinger> vZKFinger, TZKOptions AOptions);
    ~TZKThread() override;
    std::string ClassName() const override { return "TZKThread"; }

    TZKFinger* ZKFinger() const { return FZKFinger.get(); }
    // Set once the thread tried to initialise and open its reader.
    const std::shared_ptr<TZKOpenState>& OpenState() const { return FOpenState; }
    Integer Interval = 1000;
    void Log(Integer Code, const std::string& Text);
    void Log(const std::string& Text) { Log(0, Text); }

protected:
    void Execute() override;
    void TerminatedSet() override;
    virtual void DoDataAvailable(TZKFinger* /*ZKFinger*/, std::unique_ptr<TBitmap>& /*vImage*/,
                                 const TBytes& /*vTemplate*/) {}
    virtual void DoLog(Integer /*Code*/, const std::string& /*Text*/) {}
    virtual void DoChanged(TZKStatus /*Status*/) {}
    // The reader, after the driver lock (so that a match in progress ends first).
    void FreeFinger();
    // Ends the queued steps' calls into this object: waits for one running on
    // the main thread, and no later one calls. The most derived destructor
    // calls it first.
    void Retire();

private:
    void Changed(TZKStatus Status);
    void DataAvailable(TBytes vImage, TBytes vTemplate);
    // Tells queued steps whether the thread is still there.
    std::shared_ptr<TZKAlive> FAlive;
    std::shared_ptr<TZKOpenState> FOpenState;
    std::unique_ptr<TZKFinger> FZKFinger;
};

class TInternalZKThread : public TZKThread {
public:
    using TZKThread::TZKThread;
    ~TInternalZKThread() override;
    std::string ClassName() const override { return "TInternalZKThread"; }
    void SetOnDataAvailable(TOnDataAvailable Value);

protected:
    void DoDataAvailable(TZKFinger* ZKFinger, std::unique_ptr<TBitmap>& vImage, const TBytes& vTemplate) override;
    void TerminatedSet() override;

private:
    std::mutex FHandlerLock;
    TOnDataAvailable FOnDataAvailable;
};

// Starts the capture thread with a reader of that class unless one runs (a
// second call's handler and options are then ignored).
void ZKStartThread(const TZKFingerClass& vClass, TOnDataAvailable vOnData, TZKOptions vOptions = {});
// Stops the running thread, waits for its end and frees it; nothing without one.
void ZKStopThread();
// A capture thread exists (from ZKStartThread until it is freed).
bool ZKIsActive();
// Waits up to vTimeoutMs until the running thread's reader opened or failed
// to: not opened, with the cause, when it failed, when no thread runs, or when
// the time passed. Call it from the main thread or any other.
TZKOpenResult ZKWaitOpen(Integer vTimeoutMs);
// The running reader's match of A with B under the driver lock; false, and
// nothing asked of the library, without a thread.
bool ZKMatchTemplate(const TBytes& A, const TBytes& B);
// The driver lock.
std::recursive_mutex& ZKDriverLock();
