#pragma once

// The mobile devices' document kinds and bill columns: their numbers, names
// and the captions the screens show (passed through the translation where
// shown).

#include "platform/rtl/rtlTypes.h"

#include <string>

namespace vqfxSyncConsts {

inline constexpr Integer mkSale = 1;
inline constexpr Integer mkRetSale = 2;
inline constexpr Integer mkQuotation = 3;
inline constexpr Integer mkDebitPayment = 4;
inline constexpr Integer mkCreditPayment = 5;
inline constexpr Integer mkBuy = 6;
inline constexpr Integer mkRetBuy = 7;

// The number of a document kind's name ("Sale" ... "RetBuy"), letter case
// ignored; 0 for any other text.
Integer vqfxMunID(const std::string& vName);
// The kind's caption; "غير محدد" for 0 or an unknown kind.
std::string vqfxMunTitle(Integer vKind);
std::string vqfxMunTitle(const std::string& vName);
// "Column." and the number, for any number.
std::string vqfxColName(Integer vColumn);
// The caption of columns 1 to 10; empty for any other.
std::string vqfxColTitle(Integer vColumn);

} // namespace vqfxSyncConsts
