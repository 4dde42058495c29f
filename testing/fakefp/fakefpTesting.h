#pragma once

// The control functions of the simulated reader library (fakefp.h) as a test
// sees them: found with dlsym in the library the driver loads, the one the
// test program's build names (KV_FAKEFP).

#include "testing/fakefp/fakefp.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace fakefptest {

struct TFake {
    explicit TFake(const char* vLibrary) {
        Handle = ::dlopen(vLibrary, RTLD_NOW | RTLD_LOCAL);
        Reset = reinterpret_cast<decltype(Reset)>(::dlsym(Handle, "fakefp_Reset"));
        SetInt = reinterpret_cast<decltype(SetInt)>(::dlsym(Handle, "fakefp_SetInt"));
        SetTemplate = reinterpret_cast<decltype(SetTemplate)>(::dlsym(Handle, "fakefp_SetTemplate"));
        CallsOf = reinterpret_cast<decltype(CallsOf)>(::dlsym(Handle, "fakefp_Calls"));
    }
    // The calls without their times (which Times then holds).
    std::vector<std::string> Calls() const {
        std::string text(CallsOf(nullptr, 0) + 1, '\0');
        text.resize(CallsOf(text.data(), static_cast<unsigned>(text.size())));
        std::vector<std::string> calls;
        Times.clear();
        for (size_t from = 0; from < text.size();) {
            const size_t end = text.find(';', from);
            std::string call = text.substr(from, end - from);
            Times.push_back(std::stoi(call.substr(call.find('@') + 1)));
            calls.push_back(call.substr(0, call.find('@')));
            from = end + 1;
        }
        return calls;
    }
    void* Handle = nullptr;
    void (*Reset)() = nullptr;
    void (*SetInt)(const char*, int) = nullptr;
    void (*SetTemplate)(const unsigned char*, unsigned) = nullptr;
    unsigned (*CallsOf)(char*, unsigned) = nullptr;
    mutable std::vector<int> Times;
};

#ifdef KV_FAKEFP
inline TFake& Fake() {
    static TFake fake(KV_FAKEFP);
    return fake;
}
#endif

} // namespace fakefptest
