#pragma once

// Formatting for expression data bindings: money, numbers and dates shown the
// way the system shows them, offered to binding expressions as the method
// "vqfxFormat", and an adapter from a procedure to a notify event.
//
// The binding methods are kept in a registry of named methods called with
// variant arguments (BindingMethods); the unit registers "vqfxFormat" in it
// once, when the library loads.

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlVariant.h"

#include <functional>
#include <string>
#include <vector>

namespace vqjUtils {

using TProc = std::function<void(TObject* Sender)>;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A notify event that calls vProc. The event refers to vProc and does not
// keep it: the caller keeps vProc as long as the event may fire.
TNotifyEvent MakeEvent(const TProc& vProc);

// Money: thousands separators, at most two decimals, a negative value in
// parentheses without its sign, zero as an empty text ("1,234.5", "(1,234.5)", "").
std::string vqfxFormat(Currency vValue);
// The value rounded to four decimals, ties to even, then formatted as money.
std::string vqfxFormat(double vValue);
// "yyyy-mm-dd hh:nn:ss" with the time, "yyyy-mm-dd" without.
std::string vqfxFormat(TDateTime vValue, bool vWithTime);

// A binding method's body: its arguments in, a text value out.
using TBindingInvokable = std::function<Variant(const std::vector<Variant>& Args)>;

// The body of "vqfxFormat": one argument formats it as money; with two or
// more, the second (any case) chooses: "d" a date, "dt" a date with time,
// anything else money.
TBindingInvokable MakeMethodvqfxFormat();

struct TBindingMethodDescription {
    std::string Identifier;
    std::string Name;
    std::string UnitName;
    bool DefaultEnabled = true;
    std::string Description;
    std::string FrameworkClass;
    TBindingInvokable Invokable;
};

// The registered binding methods, in registration order.
const std::vector<TBindingMethodDescription>& BindingMethods();
// Registers a method; an identifier already registered is kept as it is.
void RegisterMethod(TBindingMethodDescription vDescription);
// The method of that identifier; nullptr when none.
const TBindingMethodDescription* FindMethod(const std::string& vIdentifier);

} // namespace vqjUtils
