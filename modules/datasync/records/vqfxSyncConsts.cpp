/*
 * Answers lookups over two constant tables, one of document kinds and one of bill column captions,
 * in which an entry's number is its position counted from 1. A name is first turned into its
 * number and captions are read by number, so both tables depend on their order; input outside them
 * gets a fallback value, not an error.
 */
#include "modules/datasync/records/vqfxSyncConsts.h"

#include "platform/rtl/rtlUnicode.h"

#include <array>
#include <string_view>

namespace {

struct TvqfxKind {
    std::string_view Name;
    std::string_view Title;
};

// At their numbers, from 1.
constexpr std::array<TvqfxKind, 7> vqfxKinds{{{"Sale", "مبيعات ضريبيه"},
                                              {"RetSale", "مردود مبيعات ضريبيه"},
                                              {"Quotation", "عرض سعر"},
                                              {"DebitPayment", "دفع"},
                                              {"CreditPayment", "قبض"},
                                              {"Buy", "مشتريات"},
                                              {"RetBuy", "مردود مشتريات"}}};

constexpr std::array<std::string_view, 10> vqfxColumns{"الباركود", "الماده",   "الكميه", "السعر",   "الحسم",
                                                       "المجموع",  "الضريبه", "الاجمالي", "السيريال", "الماده"};

constexpr std::string_view vqfxUnknownKind = "غير محدد";

} // namespace

Integer vqfxSyncConsts::vqfxMunID(const std::string& vName) {
    // Index 0 holds number 1: "buy" matches at index 5 and returns 6, the value of mkBuy. Moving
    // an entry breaks that match with the header's constants.
    for (size_t i = 0; i < vqfxKinds.size(); ++i)
        if (rtl::SameText(vName, vqfxKinds[i].Name)) return static_cast<Integer>(i + 1);
    return 0;
}

std::string vqfxSyncConsts::vqfxMunTitle(Integer vKind) {
    // Tested before the cast, since 0 would otherwise become a huge index.
    if (vKind < 1 || vKind > static_cast<Integer>(vqfxKinds.size())) return std::string(vqfxUnknownKind);
    return std::string(vqfxKinds[static_cast<size_t>(vKind - 1)].Title);
}

std::string vqfxSyncConsts::vqfxMunTitle(const std::string& vName) {
    return vqfxMunTitle(vqfxMunID(vName));
}

std::string vqfxSyncConsts::vqfxColName(Integer vColumn) {
    return "Column." + std::to_string(vColumn);
}

std::string vqfxSyncConsts::vqfxColTitle(Integer vColumn) {
    if (vColumn < 1 || vColumn > static_cast<Integer>(vqfxColumns.size())) return {};
    return std::string(vqfxColumns[static_cast<size_t>(vColumn - 1)]);
}
