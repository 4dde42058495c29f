#pragma once

// The queue display's speech: a wrapper that keeps one Arabic and one English
// voice and picks the voice for each text, over espeak-ng, which is loaded by
// name at run time (libespeak-ng.so.1). Without the library, or when it does
// not start, the wrapper is simply inactive and the display runs silent.
//
//   AcapelaEngine().InitVoices("Arabic", "English_(Great_Britain)");
//   AcapelaEngine().Speak("Ahmad to room 3");      // the English voice
//   AcapelaEngine().Speak("3 أحمد");               // the Arabic voice
//
// espeak-ng holds one synthesiser per process: the three engine instances of
// the wrapper (general, Arabic, English) are voices switched to before each
// text. The engine's own messages go to the application log.

#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <string>
#include <vector>

class TAcapelaEngine {
public:
    // The instances the wrapper keeps.
    enum TInstance : int { aiNone, aiGeneral, aiArabic, aiEnglish };

    // Loads vLibrary and starts it (InitEngine), once per process: espeak-ng
    // keeps one synthesiser, whose output the first engine chooses. With
    // vPlayback the speech is played on the sound device, and a text is
    // spoken to its end before Speak returns; without, it is synthesised into
    // memory (Samples counts).
    explicit TAcapelaEngine(std::string vLibrary = "libespeak-ng.so.1", bool vPlayback = true);
    ~TAcapelaEngine();
    TAcapelaEngine(const TAcapelaEngine&) = delete;
    TAcapelaEngine& operator=(const TAcapelaEngine&) = delete;

    // True when the library is loaded and started.
    bool Active() const { return FActive; }
    // The voices installed; empty when inactive. Logs "Voice Count [n]".
    std::vector<std::string> EnumVoices();
    // Opens the Arabic and the English voice by name (only when active); a
    // name that is empty or that fails to open keeps the voice before.
    void InitVoices(const std::string& vARVoice, const std::string& vENVoice);
    const std::string& ARVoiceName() const { return FARVoiceName; }
    const std::string& ENVoiceName() const { return FENVoiceName; }
    const std::string& VoiceName() const { return FVoiceName; }
    void SetVoiceName(const std::string& vValue);
    // A text whose first character is a Latin letter goes to the English
    // voice when one is open; any other text to the Arabic voice when one is
    // open; else nothing is spoken. An empty text makes no call.
    void Speak(const std::string& vText);
    // False for no instance or an empty name; else opens the voice and logs
    // "Open Voice [name]: result"; true when the library took it.
    bool OpenVoice(TInstance vInstance, const std::string& vVoiceName);

    // Called with the voice and the text of each text handed to the library.
    std::function<void(const std::string& vVoice, const std::string& vText)> OnSpeak;
    // The samples made so far in memory (without playback).
    Int64 Samples() const { return FSamples; }
    // Whether this process's synthesiser writes into memory, which the first
    // engine of the process decided; Samples counts only then.
    bool SynthesisesIntoMemory() const;

private:
    void InitEngine();
    // The library's answer to selecting that voice (0: taken).
    int SelectVoice(const std::string& vVoiceName);

    bool FActive = false;
    std::string FARVoiceName;
    std::string FENVoiceName;
    std::string FVoiceName;
    TInstance FEngine = aiNone;
    TInstance FEngineAR = aiNone;
    TInstance FEngineEN = aiNone;
    std::string FLibraryName;
    bool FPlayback = true;
    Int64 FSamples = 0;
};

// The process's wrapper, made on first use over the sound device.
TAcapelaEngine& AcapelaEngine();
