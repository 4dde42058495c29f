// A stand-in for libzatca_api.so in the bridge's tests: the answer is picked
// by a marker in the request ("FAKE-<kind>"), so one library serves every case.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The answer for the request; nullptr for no answer at all.
const char* AnswerFor(std::string_view Request) {
    if (Request.find("FAKE-valid") != std::string_view::npos)
        return R"({"SignedXML":"<Invoice>signed</Invoice>","IsValid":true,"Validation":{"State":"valid"},"Hash":"H1","QR":"Q1"})";
    if (Request.find("FAKE-warning") != std::string_view::npos)
        return R"({"SignedXML":"<Invoice>warned</Invoice>","IsValid":true,"Validation":{"State":"warning","Warnings":["W1"]},"Hash":"H2","QR":"Q2"})";
    if (Request.find("FAKE-rejected") != std::string_view::npos)
        return R"({"SignedXML":"<Invoice>rejected</Invoice>","IsValid":false,"Validation":{"State":"error","Errors":["E1"]}})";
    if (Request.find("FAKE-null") != std::string_view::npos) return "null";
    if (Request.find("FAKE-text") != std::string_view::npos) return "not json";
    return nullptr;
}

} // namespace

extern "C" int zatca_api(int32_t /*Command*/, const uint8_t* Data, uint32_t DataLength, uint8_t** Answer,
                         uint32_t* AnswerLength) {
    const std::string_view request(reinterpret_cast<const char*>(Data), DataLength);
    *Answer = nullptr;
    *AnswerLength = 0;
    // "FAKE-echo" answers the request itself, to show what crossed the boundary.
    const std::string answer =
        request.find("FAKE-echo") != std::string_view::npos ? std::string(request) : std::string(AnswerFor(request) ? AnswerFor(request) : "");
    if (answer.empty()) return 0;
    *Answer = static_cast<uint8_t*>(std::malloc(answer.size()));
    std::memcpy(*Answer, answer.data(), answer.size());
    *AnswerLength = static_cast<uint32_t>(answer.size());
    return 0;
}

extern "C" void zatca_free(uint8_t* Answer) {
    std::free(Answer);
}
