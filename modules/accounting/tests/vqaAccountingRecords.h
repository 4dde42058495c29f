#pragma once

// The accounting records the record tests go through, and the stored forms
// of an account user's secrets that their generated rows hold.
#include "modules/accounting/records/vqaElements.h"

#include "core/model/tests/vqeRecordRows.h"
#include "core/session/vqeSessions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vqatest {

using TAllAccountingRecords =
    std::tuple<TCurrenciesRec, TCurHistoryRec, TMembershipsRec, TRegionsRec, TAccountsRec, TDraftAccountsRec,
               TSubAccountsRec, TAccTotalsRec, TAccProcsRec, TBranchesRec, TBatchesRec, TVouchersRec, TVouHoldsRec,
               TVouInfoRec, TVouItemsRec, TInstallmentsRec, TInstItemsRec, TAccPaysRec, TAccpItemsRec, TPaymentsRec,
               TCurExchangesRec, TAccSheetsRec, TAccOperationsRec, TAcopItemsRec, TAcopVouchersRec, TApvuItemsRec,
               TAcopPaymentsRec, TAccReconcilementRec, TAcrcItemsRec, TPointDataRec, TAccMembershipsRec, TAccCyclesRec,
               TAccyLocksRec, TMunPaysRec, TAccUsersRec>;

// Calls Visit with a std::type_identity of every record.
template <typename TVisit> void ForEachAccountingRecord(TVisit&& Visit) {
    [&]<typename... TRec>(std::tuple<TRec...>*) {
        (Visit(std::type_identity<TRec>()), ...);
    }(static_cast<TAllAccountingRecords*>(nullptr));
}

// The same for the records from place First on, up to place Last (left
// out): a test that instantiates heavy checks for each record shares them
// out among sources, each compiled in less memory.
template <size_t First, size_t Last, typename TVisit> void ForEachAccountingRecordOf(TVisit&& Visit) {
    static_assert(First <= Last && Last <= std::tuple_size_v<TAllAccountingRecords>);
    [&]<size_t... Place>(std::index_sequence<Place...>) {
        (Visit(std::type_identity<std::tuple_element_t<First + Place, TAllAccountingRecords>>()), ...);
    }
    (std::make_index_sequence<Last - First>());
}
// The place that shares the records into two halves.
inline constexpr size_t AccountingRecordsHalf = std::tuple_size_v<TAllAccountingRecords> / 2;

// The stored forms an account user's row holds (hashed once: the hash is slow).
inline const std::string& StoredPassword() {
    static const std::string stored = vqeSessions::HashPassword("كلمة السر 'الأولى'");
    return stored;
}
inline const std::string& StoredToken() {
    static const std::string stored = vqaElements::HashAccUserToken("رمز-الدخول-1");
    return stored;
}

// The generated rows, with an account user's secrets in their stored forms,
// as the table holds them.
struct TAccRecordValues : vqetest::TPlainRecordValues {
    std::optional<std::string> TextLiteral(const std::string& Column) const {
        if (Column == "AusrPassword") return StoredPassword();
        if (Column == "AusrToken") return StoredToken();
        return std::nullopt;
    }
};

} // namespace vqatest
