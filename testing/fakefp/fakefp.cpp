// A simulated fingerprint reader library: the 36 entry points of the reader
// library, scripted and recorded through the fakefp_* functions (fakefp.h).
// Built with FAKEFP_LACKS_LAST it lacks the last name (ZKFPM_GetCaptureParamsEx).

#include "testing/fakefp/fakefp.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct TState {
    std::map<std::string, int> Values;
    std::vector<unsigned char> Template = std::vector<unsigned char>(512, 0x5A);
    std::string Calls;
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    int Device = 0x1234;
    int Cache = 0x5678;
};

std::mutex gLock;
TState& State() {
    static TState state;
    return state;
}

int Value(const char* vName, int vDefault) {
    const auto found = State().Values.find(vName);
    return found == State().Values.end() ? vDefault : found->second;
}

void Record(const std::string& vCall) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - State().Start).count();
    State().Calls += vCall + "@" + std::to_string(ms) + ";";
}

} // namespace

extern "C" {

// ---- control ----------------------------------------------------------------------------------

void fakefp_Reset() {
    std::lock_guard lock(gLock);
    State() = TState();
}

void fakefp_SetInt(const char* vName, int vValue) {
    std::lock_guard lock(gLock);
    State().Values[vName] = vValue;
}

void fakefp_SetTemplate(const unsigned char* vData, unsigned int vSize) {
    std::lock_guard lock(gLock);
    State().Template.assign(vData, vData + vSize);
}

unsigned int fakefp_Calls(char* vBuffer, unsigned int vSize) {
    std::lock_guard lock(gLock);
    const std::string& calls = State().Calls;
    if (vBuffer != nullptr && vSize > 0) {
        const size_t count = std::min<size_t>(calls.size(), vSize - 1);
        std::memcpy(vBuffer, calls.data(), count);
        vBuffer[count] = '\0';
    }
    return static_cast<unsigned int>(calls.size());
}

// ---- the reader library -----------------------------------------------------------------------

int ZKFPM_Init() {
    std::lock_guard lock(gLock);
    Record("Init");
    return Value("InitCode", 0);
}

int ZKFPM_Terminate() {
    return 0;
}

int ZKFPM_GetDeviceCount() {
    std::lock_guard lock(gLock);
    Record("GetDeviceCount");
    return Value("DeviceCount", 1);
}

void* ZKFPM_OpenDevice(int vIndex) {
    std::lock_guard lock(gLock);
    Record("OpenDevice(" + std::to_string(vIndex) + ")");
    if (Value("DeviceCount", 1) <= vIndex || Value("OpenFails", 0) != 0) return nullptr;
    return &State().Device;
}

int ZKFPM_CloseDevice(void* /*vDevice*/) {
    std::lock_guard lock(gLock);
    Record("CloseDevice");
    return 0;
}

int ZKFPM_SetParameters(void* /*vDevice*/, int vCode, unsigned char* vValue, unsigned int /*vSize*/) {
    std::lock_guard lock(gLock);
    Record("SetParameters(" + std::to_string(vCode) + "," + std::to_string(vValue != nullptr ? vValue[0] : -1) + ")");
    return 0;
}

int ZKFPM_GetParameters(void* /*vDevice*/, int vCode, unsigned char* vValue, unsigned int* vSize) {
    std::lock_guard lock(gLock);
    Record("GetParameters(" + std::to_string(vCode) + ")");
    const int code = Value(vCode == 1 ? "WidthCode" : "HeightCode", 0);
    if (code != 0) return code;
    const int value = Value(vCode == 1 ? "Width" : "Height", vCode == 1 ? 300 : 400);
    if (vValue != nullptr && vSize != nullptr && *vSize >= 4) std::memcpy(vValue, &value, 4);
    return 0;
}

int ZKFPM_AcquireFingerprint(void* /*vDevice*/, unsigned char* vImage, unsigned int vImageSize,
                             unsigned char* vTemplate, unsigned int* vTemplateSize) {
    std::lock_guard lock(gLock);
    Record("AcquireFingerprint(" + std::to_string(vImageSize) + "," + std::to_string(*vTemplateSize) + ")");
    // "Fingers": how many captures succeed before the reader reads no finger (-1: all).
    const int fingers = Value("Fingers", -1);
    if (fingers == 0) return Value("NoFingerCode", -8);
    if (fingers > 0) State().Values["Fingers"] = fingers - 1;
    const int code = Value("AcquireCode", 0);
    if (code != 0) return code;
    const int width = Value("Width", 300);
    for (unsigned int i = 0; i < vImageSize; ++i)
        vImage[i] = static_cast<unsigned char>((i % unsigned(width) + i / unsigned(width)) & 0xFF);
    const std::vector<unsigned char>& tmpl = State().Template;
    const unsigned int length = std::min<unsigned int>(static_cast<unsigned int>(tmpl.size()), *vTemplateSize);
    std::memcpy(vTemplate, tmpl.data(), length);
    *vTemplateSize = length;
    return 0;
}

int ZKFPM_AcquireFingerprintImage(void*, unsigned char*, unsigned int) {
    return 0;
}
void* ZKFPM_CreateDBCache() {
    return nullptr;
}

void* ZKFPM_DBInit() {
    std::lock_guard lock(gLock);
    Record("DBInit");
    return Value("DBInitFails", 0) != 0 ? nullptr : &State().Cache;
}

int ZKFPM_CloseDBCache(void* /*vCache*/) {
    std::lock_guard lock(gLock);
    Record("CloseDBCache");
    return 0;
}

int ZKFPM_MatchFinger(void* /*vCache*/, unsigned char* vTemplate1, unsigned int vSize1, unsigned char* vTemplate2,
                      unsigned int vSize2) {
    std::lock_guard lock(gLock);
    Record("MatchFinger(" + std::to_string(vSize1) + "," + std::to_string(vSize2) + ")");
    // "Score" scripted, else 100 for equal bytes and 10 for others.
    const bool same = vSize1 == vSize2 && std::memcmp(vTemplate1, vTemplate2, vSize1) == 0;
    return Value("Score", same ? 100 : 10);
}

// The names the driver binds and never calls.
#define FAKEFP_UNUSED(Name)                                                                                            \
    int Name() {                                                                                                       \
        return 0;                                                                                                      \
    }
FAKEFP_UNUSED(ZKFPM_DBFree)
FAKEFP_UNUSED(ZKFPM_DBSetParameter)
FAKEFP_UNUSED(ZKFPM_DBGetParameter)
FAKEFP_UNUSED(ZKFPM_GenRegTemplate)
FAKEFP_UNUSED(ZKFPM_DBMerge)
FAKEFP_UNUSED(ZKFPM_AddRegTemplateToDBCache)
FAKEFP_UNUSED(ZKFPM_DBAdd)
FAKEFP_UNUSED(ZKFPM_DelRegTemplateFromDBCache)
FAKEFP_UNUSED(ZKFPM_DBDel)
FAKEFP_UNUSED(ZKFPM_ClearDBCache)
FAKEFP_UNUSED(ZKFPM_DBClear)
FAKEFP_UNUSED(ZKFPM_GetDBCacheCount)
FAKEFP_UNUSED(ZKFPM_DBCount)
FAKEFP_UNUSED(ZKFPM_Identify)
FAKEFP_UNUSED(ZKFPM_DBIdentify)
FAKEFP_UNUSED(ZKFPM_DBMatch)
FAKEFP_UNUSED(ZKFPM_ExtractFromImage)
FAKEFP_UNUSED(ZKFPM_Base64ToBlob)
FAKEFP_UNUSED(ZKFPM_BlobToBase64)
FAKEFP_UNUSED(ZKFPM_VerifyByID)
FAKEFP_UNUSED(ZKFPM_GetLastExtractImage)
FAKEFP_UNUSED(ZKFPM_GetCaptureParams)
#ifndef FAKEFP_LACKS_LAST
FAKEFP_UNUSED(ZKFPM_GetCaptureParamsEx)
#endif
}
