#pragma once

// Names derived from class names, suffixes, links and small integer helpers.

#include "platform/rtl/rtlTypes.h"

#include <string>

namespace prmUtils {

// The name a class stands for, for menu and action names: the text from the
// first upper-case letter (a character that changes when put in lower case),
// looking from the second character when the name begins with "T". The whole
// name when there is no such letter; empty stays empty.
// TprmCustomGrid gives CustomGrid, TSeedItem SeedItem, Tab Tab.
std::string GuessNameFromClassName(const std::string& className);

// text without suffix when it ends with it (letter case significant), else text.
std::string RemoveSuffix(const std::string& text, const std::string& suffix);

// Every http, https, ftp and file address in text, in order, joined by a
// carriage return (no line feed); empty when there is none.
std::string ExtractLinks(const std::string& text);

// Adds step to value when condition holds; gives value.
Integer IncIFF(bool condition, Integer& value, Integer step);
// Raises maximum to candidate when candidate is larger; gives maximum.
Integer MaxCalc(Integer candidate, Integer& maximum);
// upper when value >= upper; else value when value > lower; else lower.
Integer MinMax(Integer lower, Integer value, Integer upper);

} // namespace prmUtils
