// The two entries of libzatca_api.so that the invoice writer binds by name:
// zatca_api answers a command (3 signs, 2 validates) with JSON text that it
// allocates, and zatca_free releases that answer.

#include "framework/protocols/zatca/prmZatcaSigner.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int32_t CommandValidate = 2;
constexpr int32_t CommandSign = 3;

// The answer for a command; empty for a command not known.
std::string AnswerOf(int32_t Command, std::string_view Request) {
    switch (Command) {
    case CommandSign:
        return prmZatcaSigner::Sign(Request);
    case CommandValidate:
        return prmZatcaSigner::Validate(Request);
    default:
        return "";
    }
}

} // namespace

// 0 with an answer; -1, and no answer, for a missing argument, an unknown
// command or a failed allocation. No exception leaves the library.
extern "C" __attribute__((visibility("default"))) int zatca_api(int32_t Command, const uint8_t* Data,
                                                                uint32_t DataLength, uint8_t** Answer,
                                                                uint32_t* AnswerLength) {
    if (!Answer || !AnswerLength) return -1;
    *Answer = nullptr;
    *AnswerLength = 0;
    if (!Data && DataLength > 0) return -1;
    try {
        const std::string answer =
            AnswerOf(Command, std::string_view(reinterpret_cast<const char*>(Data), Data ? DataLength : 0));
        if (answer.empty()) return -1;
        auto* bytes = static_cast<uint8_t*>(std::malloc(answer.size()));
        if (!bytes) return -1;
        std::memcpy(bytes, answer.data(), answer.size());
        *Answer = bytes;
        *AnswerLength = static_cast<uint32_t>(answer.size());
        return 0;
    } catch (...) {
        return -1;
    }
}

extern "C" __attribute__((visibility("default"))) void zatca_free(uint8_t* Answer) {
    std::free(Answer);
}
