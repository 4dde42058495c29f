#pragma once

// Sound playback behind a replaceable backend: Qt Multimedia by default, a
// recording backend for tests (it hears nothing and keeps what it was asked
// to play). One sound of the process plays at a time. Main thread only.

#include <memory>
#include <string>
#include <vector>

class TSoundBackend {
public:
    virtual ~TSoundBackend() = default;
    // Whether a sound started here is still playing (or about to).
    virtual bool IsPlaying() = 0;
    // Starts the wave file, replacing a sound that plays.
    virtual void Start(const std::string& FileName) = 0;
    virtual void Stop() = 0;
    // Returns when the sound has finished (at once when none plays).
    virtual void WaitForEnd() = 0;
};

// Plays through QSoundEffect; waits by running a local event loop.
class TQtSoundBackend : public TSoundBackend {
public:
    TQtSoundBackend();
    ~TQtSoundBackend() override;
    bool IsPlaying() override;
    void Start(const std::string& FileName) override;
    void Stop() override;
    void WaitForEnd() override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Records the files it is asked to play; a sound "plays" until Finish.
class TRecordingSoundBackend : public TSoundBackend {
public:
    bool IsPlaying() override { return FPlaying; }
    void Start(const std::string& FileName) override;
    void Stop() override { FPlaying = false; }
    void WaitForEnd() override;
    // The sound that plays comes to its end.
    void Finish() { FPlaying = false; }

    const std::vector<std::string>& Started() const { return FStarted; }
    int Stops() const { return FStops; }
    int Waits() const { return FWaits; }

private:
    std::vector<std::string> FStarted;
    bool FPlaying = false;
    int FStops = 0;
    int FWaits = 0;
};

namespace tkSound {
// The backend in use: a TQtSoundBackend made on first use unless one was set.
TSoundBackend& Backend();
// Puts Value in use (nullptr returns to the default) and gives back the one
// it replaces.
std::unique_ptr<TSoundBackend> SetBackend(std::unique_ptr<TSoundBackend> Value);
} // namespace tkSound
