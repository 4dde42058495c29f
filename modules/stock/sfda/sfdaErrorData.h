#pragma once

// The result codes of the track-and-trace service (unit sfdaErrorData): a
// built-in table of the service's five-digit codes, each with an English and
// (all but one) an Arabic text, and the text of a code in a language.
//
// The table is the JSON resource sfdaErrorData.json, embedded in the
// library when it is built: one object whose names are the code, "@" and a
// language tag ("10007@en-US", "10007@ar-SA") and whose values are the texts,
// blanks included. It is parsed on the first call (std::call_once, so any
// thread may be first) and only read afterwards.

#include "framework/params/pmpClasses.h"

#include <string>
#include <string_view>

namespace sfdaErrorData {

// The table; the unit owns it.
const TJSONObject& ErrorData();

// The text of Code: Arabic when Language is "ar" exactly, else English; ""
// for an empty code and for "0000"; "unknown error <code>" for a code the
// table lacks in that language.
std::string ErrorMsg(std::string_view Code, std::string_view Language);

} // namespace sfdaErrorData
