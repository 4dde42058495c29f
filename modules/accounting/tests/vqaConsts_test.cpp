// The accounting column arrays: each lists its table's own columns in the
// records' order (the element tables without the element columns), and the
// view of the payment bundles' items names its columns as the database does.
#include "modules/accounting/records/vqaConsts.h"
#include "modules/accounting/records/vqaElements.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vqaConstsTests {

// Turns the array's string views into strings, so that they can be compared directly with the list
// ColumnNames gives and a mismatch is printed by name.
template <size_t N> std::vector<std::string> AccConstNames(const std::array<std::string_view, N>& Columns) {
    return std::vector<std::string>(Columns.begin(), Columns.end());
}

// The record's columns from the first one after the element columns.
template <typename TRec> std::vector<std::string> OwnColumns(size_t ElementColumns) {
    // The names are kept in one local list, since both iterators of the range below must come from
    // the same one.
    const std::vector<std::string> names = TRec::Table().ColumnNames();
    // Skips the given number of leading columns; 0 keeps them all. The record must have at least
    // that many. For the regions 15 are skipped of 17, which leaves RgnFullName and RgnType.
    return std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(ElementColumns), names.end());
}

TEST(vqaConsts, EveryArrayListsItsTablesOwnColumnsInOrder) {
    struct TCase {
        const char* Table;
        std::vector<std::string> Constant;
        std::vector<std::string> Record; // without the element columns
        size_t Count;
    };
    // The number of the core's element columns, 15, as the check of the first columns further down
    // shows.
    const size_t e = sElementsFields.size();
    // Tables built on the element columns pass e and the others pass 0. With 0 for an element
    // table the 15 shared columns would stay at the front and the lists would differ. A new column
    // has to go into the array and the record at the same place, and the number at the end of its
    // row has to be raised.
    const TCase cases[] = {
        {"Currencies", AccConstNames(sCurrenciesFields), OwnColumns<TCurrenciesRec>(0), 9},
        {"CurHistory", AccConstNames(sCurHistoryFields), OwnColumns<TCurHistoryRec>(0), 8},
        {"Memberships", AccConstNames(sMembershipsFields), OwnColumns<TMembershipsRec>(0), 7},
        {"Regions", AccConstNames(sRegionsFields), OwnColumns<TRegionsRec>(e), 2},
        {"Accounts", AccConstNames(sAccountsFields), OwnColumns<TAccountsRec>(e), 20},
        {"SubAccounts", AccConstNames(sSubAccountsFields), OwnColumns<TSubAccountsRec>(e), 3},
        {"AccTotals", AccConstNames(sAccTotalsFields), OwnColumns<TAccTotalsRec>(0), 7},
        {"AccProcs", AccConstNames(sAccProcsFields), OwnColumns<TAccProcsRec>(0), 10},
        {"Branches", AccConstNames(sBranchesFields), OwnColumns<TBranchesRec>(e), 2},
        {"Batches", AccConstNames(sBatchesFields), OwnColumns<TBatchesRec>(e), 9},
        {"Vouchers", AccConstNames(sVouchersFields), OwnColumns<TVouchersRec>(0), 23},
        {"VouHolds", AccConstNames(sVouHoldsFields), OwnColumns<TVouHoldsRec>(0), 4},
        {"VouInfo", AccConstNames(sVouInfoFields), OwnColumns<TVouInfoRec>(0), 10},
        {"VouItems", AccConstNames(sVouItemsFields), OwnColumns<TVouItemsRec>(0), 21},
        {"Installments", AccConstNames(sInstallmentsFields), OwnColumns<TInstallmentsRec>(0), 16},
        {"InstItems", AccConstNames(sInstItemsFields), OwnColumns<TInstItemsRec>(0), 18},
        {"AccPays", AccConstNames(sAccPaysFields), OwnColumns<TAccPaysRec>(0), 15},
        {"AccpItems", AccConstNames(sAccpItemsFields), OwnColumns<TAccpItemsRec>(0), 16},
        {"Payments", AccConstNames(sPaymentsFields), OwnColumns<TPaymentsRec>(0), 33},
        {"CurExchanges", AccConstNames(sCurExchangesFields), OwnColumns<TCurExchangesRec>(0), 26},
        {"AccSheets", AccConstNames(sAccSheetsFields), OwnColumns<TAccSheetsRec>(0), 4},
        {"AccOperations", AccConstNames(sAccOperationsFields), OwnColumns<TAccOperationsRec>(0), 20},
        {"AcopItems", AccConstNames(sAcopItemsFields), OwnColumns<TAcopItemsRec>(0), 9},
        {"AcopVouchers", AccConstNames(sAcopVouchersFields), OwnColumns<TAcopVouchersRec>(0), 16},
        {"ApvuItems", AccConstNames(sApvuItemsFields), OwnColumns<TApvuItemsRec>(0), 14},
        {"AcopPayments", AccConstNames(sAcopPaymentsFields), OwnColumns<TAcopPaymentsRec>(0), 20},
        {"AccReconcilement", AccConstNames(sAccReconcilementFields), OwnColumns<TAccReconcilementRec>(0), 15},
        {"AcrcItems", AccConstNames(sAcrcItemsFields), OwnColumns<TAcrcItemsRec>(0), 23},
        {"PointData", AccConstNames(sPointDataFields), OwnColumns<TPointDataRec>(0), 12},
        {"AccMemberships", AccConstNames(sAccMembershipsFields), OwnColumns<TAccMembershipsRec>(0), 8},
        {"AccCycles", AccConstNames(sAccCyclesFields), OwnColumns<TAccCyclesRec>(0), 14},
        {"AccyLocks", AccConstNames(sAccyLocksFields), OwnColumns<TAccyLocksRec>(0), 4},
        {"MunPays", AccConstNames(sMunPaysFields), OwnColumns<TMunPaysRec>(0), 16},
        {"AccUsers", AccConstNames(sAccUsersFields), OwnColumns<TAccUsersRec>(0), 8},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        // Compares names and order together, so two swapped columns fail as a missing one does.
        EXPECT_EQ(c.Constant, c.Record);
        // The fixed number catches what the comparison cannot: a column added to or dropped from
        // both the array and the record, which would still agree with each other.
        EXPECT_EQ(c.Constant.size(), c.Count);
    }
    // These two short lists are written out in full, so that array and record are also held
    // against literal names and not only against each other.
    EXPECT_EQ(AccConstNames(sRegionsFields), (std::vector<std::string>{"RgnFullName", "RgnType"}));
    EXPECT_EQ(AccConstNames(sSubAccountsFields), (std::vector<std::string>{"SbaType", "SbaAccount", "SbaIsContact"}));
    EXPECT_EQ(sCurExchangesFields.front(), "CexgUID");
    EXPECT_EQ(sCurExchangesFields.back(), "CexgID") << "the numeric id comes last, after the text key";

    // The element tables begin with the core's element columns; drafts have none of their own.
    const std::vector<std::string> elements = AccConstNames(sElementsFields);
    // Each table's first 15 columns are compared with the core's array. This is what allows
    // OwnColumns to skip them by number alone: if the order at the front changed, the skipped
    // columns would no longer be the element ones.
    for (const std::vector<std::string>& names :
         {TRegionsRec::Table().ColumnNames(), TAccountsRec::Table().ColumnNames(),
          TDraftAccountsRec::Table().ColumnNames(), TSubAccountsRec::Table().ColumnNames(),
          TBranchesRec::Table().ColumnNames(), TBatchesRec::Table().ColumnNames()})
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 15), elements);
    EXPECT_EQ(TDraftAccountsRec::Table().ColumnNames(), elements);
    // The core's own record is read column by column and held against the same array, so the array
    // used for the skipping above is itself checked.
    std::vector<std::string> core;
    for (const auto& column : TElementsRec::Table().Columns)
        core.emplace_back(column.Name);
    EXPECT_EQ(core, elements);
}

TEST(vqaConsts, TheBundleItemsViewHasTheColumnsOfItsArray) {
    // The array is checked against literal names before the server is asked for, so this half also
    // runs where there is no PostgreSQL. The second half then holds the database's view against
    // the same array.
    EXPECT_EQ(AccConstNames(sviewMnpyItemsFields),
              (std::vector<std::string>{"MptmMaster",     "MptmNumber",      "MptmMuniment",    "MptmDate",
                                        "MptmRefJournal", "MptmRefID",       "MptmRefMuniment", "MptmAccount",
                                        "MptmAccMove",    "MptmBranch",      "MptmDealer",      "MptmSubAccount",
                                        "MptmPayID",      "MptmPayMuniment", "MptmCurDebit",    "MptmCurCredit",
                                        "MptmCur",        "MptmEqu",         "MptmDoc",         "MptmNote"}));
    KV_REQUIRE_PG();
    // Checked before the firm's database is made, so the test is skipped rather than failed where
    // the schema project is not at hand.
    if (!std::filesystem::exists(vqetest::ResourceFolder() + "/accounting.psq"))
        GTEST_SKIP() << "the accounting schema project is not beside the program";
    vqetest::TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // The names are joined by commas with none in front, the same form string_agg gives, so that
    // one comparison covers names, number and order.
    std::string list;
    for (std::string_view column : sviewMnpyItemsFields)
        list += (list.empty() ? "" : ",") + std::string(column);
    // Ordering by attnum gives the view's own column order, and attnum above 0 leaves out
    // PostgreSQL's system columns. The view's name stands in double quotes inside the literal,
    // since regclass would otherwise fold it to lower case and not find it.
    EXPECT_EQ(vqetest::Scalar(*connection, "select string_agg(attname::text, ',' order by attnum) from pg_attribute "
                                           "where attrelid = '\"viewMnpyItems\"'::regclass and attnum > 0 and not "
                                           "attisdropped"),
              list);
}

} // namespace vqaConstsTests
