// The result codes of the track-and-trace service and their texts.

#include "modules/stock/sfda/sfdaErrorData.h"

#include <memory>
#include <mutex>

namespace sfdaErrorData {

// The resource's bytes (sfdaErrorDataText.cpp, written at build time).
extern const std::string_view ErrorDataJson;

const TJSONObject& ErrorData() {
    static std::once_flag once;
    static std::unique_ptr<TJSONObject> table;
    std::call_once(once, [] {
        std::unique_ptr<TJSONValue> value = pmpClasses::ParseJSONValue(ErrorDataJson, true);
        auto* object = dynamic_cast<TJSONObject*>(value.get());
        if (object == nullptr) throw Exception("Cannot read the track-and-trace error codes: the table is no object");
        (void)value.release();
        table.reset(object);
    });
    return *table;
}

std::string ErrorMsg(std::string_view Code, std::string_view Language) {
    if (Code.empty() || Code == "0000") return {};
    const std::string name = std::string(Code) + (Language == "ar" ? "@ar-SA" : "@en-US");
    // A name is looked up as one member: a code holding the path characters
    // "." or "[" is no code of the table.
    std::string text;
    if (name.find_first_of(".[]'") == std::string::npos) text = TJSONValueHelper::GetAsString(&ErrorData(), name);
    if (text.empty()) return "unknown error " + std::string(Code);
    return text;
}

} // namespace sfdaErrorData
