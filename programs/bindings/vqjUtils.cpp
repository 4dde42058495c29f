/*
 * Turns money, numbers and dates into display text and offers the same formatting to bindings
 * through a registry of named methods. The method body picks a vqfxFormat overload from its
 * arguments, and the money overloads end in one format mask. A static initialiser at the end
 * registers that body when the library loads.
 */
#include "programs/bindings/vqjUtils.h"

#include "platform/rtl/rtlUnicode.h"

#include <cmath>

namespace vqjUtils {

namespace {

// Positive; negative in parentheses; zero as an empty quoted text.
constexpr const char* cMoneyFormat = "#,###0.##;(#,###0.##);\"\"";

std::vector<TBindingMethodDescription>& Registry() {
    // A local static is built on first use, so registration during static initialisation works
    // whichever source file is initialised first.
    static std::vector<TBindingMethodDescription> methods;
    return methods;
}

} // namespace

TNotifyEvent MakeEvent(const TProc& vProc) {
    // Captures the address, not the function. A lambda passed directly would become a temporary
    // TProc that is gone before the event fires.
    const TProc* proc = &vProc;
    return [proc](TObject* Sender) { (*proc)(Sender); };
}

std::string vqfxFormat(Currency vValue) {
    return rtl::FormatCurr(cMoneyFormat, vValue);
}

std::string vqfxFormat(double vValue) {
    return vqfxFormat(Currency::FromDouble(vValue));
}

std::string vqfxFormat(TDateTime vValue, bool vWithTime) {
    // "nn" stands for minutes, since "mm" already means the month.
    return rtl::FormatDateTime(vWithTime ? "yyyy-mm-dd hh:nn:ss" : "yyyy-mm-dd", vValue);
}

TBindingInvokable MakeMethodvqfxFormat() {
    return [](const std::vector<Variant>& Args) -> Variant {
        // Without arguments the result is an empty text, so callers still get a string variant.
        if (Args.empty()) return Variant(std::string());
        if (Args.size() == 1) return Variant(vqfxFormat(Args[0].AsCurrency()));
        const std::string kind = rtl::LowerCase(Args[1].AsString());
        if (kind == "d") return Variant(vqfxFormat(TDateTime(Args[0].AsDouble()), false));
        if (kind == "dt") return Variant(vqfxFormat(TDateTime(Args[0].AsDouble()), true));
        return Variant(vqfxFormat(Args[0].AsCurrency()));
    };
}

const std::vector<TBindingMethodDescription>& BindingMethods() {
    return Registry();
}

void RegisterMethod(TBindingMethodDescription vDescription) {
    if (FindMethod(vDescription.Identifier) != nullptr) return;
    // May move the stored entries, so a pointer from FindMethod must not be kept across a
    // registration.
    Registry().push_back(std::move(vDescription));
}

const TBindingMethodDescription* FindMethod(const std::string& vIdentifier) {
    for (const TBindingMethodDescription& method : Registry())
        if (method.Identifier == vIdentifier) return &method;
    return nullptr;
}

namespace {

const bool registered = [] {
    RegisterMethod({"vqfxFormat", "vqfxFormat", "", true, "", "", MakeMethodvqfxFormat()});
    return true;
}();

} // namespace

} // namespace vqjUtils
