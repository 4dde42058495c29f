#include "programs/queuedisplay/AcapelaClasses.h"

#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlFormat.h"

#include <espeak-ng/speak_lib.h>

#include <dlfcn.h>

namespace {

// The entry points called, resolved from the loaded library.
struct TSpeechProcs {
    int (*Initialize)(espeak_AUDIO_OUTPUT, int, const char*, int) = nullptr;
    const espeak_VOICE** (*ListVoices)(espeak_VOICE*) = nullptr;
    espeak_ERROR (*SetVoiceByName)(const char*) = nullptr;
    espeak_ERROR (*Synth)(const void*, size_t, unsigned int, espeak_POSITION_TYPE, unsigned int, unsigned int,
                          unsigned int*, void*) = nullptr;
    espeak_ERROR (*Synchronize)() = nullptr;
    void (*SetSynthCallback)(t_espeak_callback*) = nullptr;
};

// The library, loaded and started once per process (espeak-ng keeps one
// synthesiser): the output the first engine asked for holds for all.
struct TSpeechLibrary {
    bool Ready = false;
    bool Memory = false;
    std::string Name;
    void* Handle = nullptr;
    // The voice selected last.
    std::string Selected;
};

TSpeechLibrary& Library() {
    static TSpeechLibrary library;
    return library;
}

TSpeechProcs& Procs() {
    static TSpeechProcs procs;
    return procs;
}

// The samples of the engine in memory output (one engine per process).
Int64* gSampleSink = nullptr;

int CountSamples(short* /*vWave*/, int vCount, espeak_EVENT* /*vEvents*/) {
    if (gSampleSink != nullptr && vCount > 0) *gSampleSink += vCount;
    return 0;
}

template <typename T> bool Bind(void* vLibrary, const char* vName, T& vProc) {
    vProc = reinterpret_cast<T>(dlsym(vLibrary, vName));
    return vProc != nullptr;
}

void EngineLog(const std::string& vText) {
    // The display goes on whatever the log does.
    try {
        pmpUtils::LogAppMsg(vText);
    } catch (...) {
    }
}

bool IsLatinLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

TAcapelaEngine::TAcapelaEngine(std::string vLibrary, bool vPlayback)
    : FLibraryName(std::move(vLibrary)), FPlayback(vPlayback) {
    InitEngine();
}

TAcapelaEngine::~TAcapelaEngine() {
    // Nothing of the library is released here: it stays started, and loaded,
    // until the program ends.
    if (gSampleSink == &FSamples) gSampleSink = nullptr;
}

void TAcapelaEngine::InitEngine() {
    FActive = false;
    TSpeechLibrary& library = Library();
    if (!library.Ready) {
        void* handle = dlopen(FLibraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
        TSpeechProcs& procs = Procs();
        const bool bound = handle != nullptr && Bind(handle, "espeak_Initialize", procs.Initialize) &&
                           Bind(handle, "espeak_ListVoices", procs.ListVoices) &&
                           Bind(handle, "espeak_SetVoiceByName", procs.SetVoiceByName) &&
                           Bind(handle, "espeak_Synth", procs.Synth) &&
                           Bind(handle, "espeak_Synchronize", procs.Synchronize) &&
                           Bind(handle, "espeak_SetSynthCallback", procs.SetSynthCallback);
        if (!bound ||
            procs.Initialize(FPlayback ? AUDIO_OUTPUT_SYNCH_PLAYBACK : AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) <= 0) {
            EngineLog("BabTTS_Init Fail");
            if (handle != nullptr) dlclose(handle);
            return;
        }
        if (!FPlayback) procs.SetSynthCallback(CountSamples);
        library.Ready = true;
        library.Memory = !FPlayback;
        library.Name = FLibraryName;
        library.Handle = handle;
    } else if (FLibraryName != library.Name) {
        // One synthesiser per process: another library name is that one or none.
        void* handle = dlopen(FLibraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
        const bool same = handle == library.Handle;
        if (handle != nullptr) dlclose(handle);
        if (!same) {
            EngineLog("BabTTS_Init Fail");
            return;
        }
    }
    if (library.Memory) gSampleSink = &FSamples;
    FEngine = aiGeneral;
    FEngineAR = aiArabic;
    FEngineEN = aiEnglish;
    FActive = true;
    EngineLog("AcapelaEngine initialization OK");
}

std::vector<std::string> TAcapelaEngine::EnumVoices() {
    std::vector<std::string> voices;
    if (!FActive || FEngine == aiNone) return voices;
    const espeak_VOICE** list = Procs().ListVoices(nullptr);
    for (Integer i = 0; list != nullptr && list[i] != nullptr; ++i)
        if (list[i]->name != nullptr) voices.emplace_back(list[i]->name);
    EngineLog(rtl::Format("Voice Count [%d]", {Int64(voices.size())}));
    return voices;
}

int TAcapelaEngine::SelectVoice(const std::string& vVoiceName) {
    if (Library().Selected == vVoiceName) return 0;
    const int result = Procs().SetVoiceByName(vVoiceName.c_str());
    if (result == EE_OK) Library().Selected = vVoiceName;
    return result;
}

bool TAcapelaEngine::OpenVoice(TInstance vInstance, const std::string& vVoiceName) {
    if (vInstance == aiNone || vVoiceName.empty() || !FActive) return false;
    Library().Selected.clear();
    const int result = SelectVoice(vVoiceName);
    EngineLog(rtl::Format("Open Voice [%s]: %d", {vVoiceName, Int64(result)}));
    return result == 0;
}

void TAcapelaEngine::InitVoices(const std::string& vARVoice, const std::string& vENVoice) {
    if (!FActive) return;
    if (!vARVoice.empty() && OpenVoice(FEngineAR, vARVoice)) FARVoiceName = vARVoice;
    if (!vENVoice.empty() && OpenVoice(FEngineEN, vENVoice)) FENVoiceName = vENVoice;
}

void TAcapelaEngine::SetVoiceName(const std::string& vValue) {
    if (vValue == FVoiceName) return;
    if (OpenVoice(FEngine, vValue)) FVoiceName = vValue;
}

void TAcapelaEngine::Speak(const std::string& vText) {
    if (!FActive || vText.empty()) return;
    std::string voice;
    if (!FENVoiceName.empty() && IsLatinLetter(vText.front()))
        voice = FENVoiceName;
    else if (!FARVoiceName.empty())
        voice = FARVoiceName;
    else
        return;
    if (SelectVoice(voice) != 0) return;
    if (OnSpeak) OnSpeak(voice, vText);
    (void)Procs().Synth(vText.c_str(), vText.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    (void)Procs().Synchronize();
}

TAcapelaEngine& AcapelaEngine() {
    static TAcapelaEngine engine;
    return engine;
}

bool TAcapelaEngine::SynthesisesIntoMemory() const {
    return FActive && Library().Memory;
}
