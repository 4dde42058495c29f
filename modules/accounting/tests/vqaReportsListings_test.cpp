// The accounting list reports on the statement tests' firm: operation
// voucher lines with their base values and filters, the hold history of
// vouchers, loyalty-point movements and currency exchanges, each kept to a
// restricted user's departments whatever the parameters say.
#include "modules/accounting/reports/vqaReportsListings.h"

#include "modules/accounting/tests/vqaEntireFirm.h"
#include "modules/accounting/tests/vqaTestFirm.h"
#include "modules/accounting/agent/vqaUtils.h"

#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class vqaReportsListingsTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        if (IsSkipped()) return;
        Manager = Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" <> 'clerk' order by \"ElmID\" limit 1");
        Clerk = Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'");
        Exec("insert into \"Sessions\" (\"SesID\", \"SesUser\") values (8200000001, " + Manager + "), (8200000002, " +
             Clerk + ")");
    }

    // The report's rows of "Detail", one line each: the cells of vLayouts
    // joined by " | ", then "#<row id>".
    template <class TReport>
    static std::vector<std::string> LstRows(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues,
                                            const std::vector<std::string>& vLayouts,
                                            kvtest::TReportDump* vDump = nullptr) {
        auto report = rtl::New<TReport>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", vLayouts);
        const kvtest::TReportDump dump = runner.Run();
        if (vDump != nullptr) *vDump = dump;
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            std::string text;
            for (const std::string& layout : vLayouts)
                text += row->Cell(layout) + " | ";
            rows.push_back(text + "#" + std::to_string(row->ID));
        }
        return rows;
    }

    std::string Manager, Clerk;
};

// ---- operation voucher lines ------------------------------------------------------------

class vqaApvuItemsTest : public vqaReportsListingsTest {
protected:
    void SetUp() override {
        vqaReportsListingsTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\") values (5, 'عمولة تحويل', "
             "false), (6, 'رسوم خدمة', false)");
        // Two operation vouchers with 64-bit ids: the later one first, its
        // lines written out of number order.
        Exec("insert into \"AcopVouchers\" (\"ApvuID\", \"ApvuMuniment\", \"ApvuDate\", \"ApvuNote\", \"ApvuDoc\", "
             "\"ApvuSession\", \"ApvuDebit\", \"ApvuCredit\") values (8000000002, 30, '2026-02-01 10:00', "
             "'عمولات شهر شباط', 'ع-2', 8200000001, 375, 375), (8000000001, 30, '2026-01-10', 'رسوم كانون الثاني', "
             "'ع-1', 8200000002, 40, 40)");
        Exec("insert into \"ApvuItems\" (\"AutmMaster\", \"AutmNumber\", \"AutmOperation\", \"AutmAccount\", "
             "\"AutmCur\", \"AutmEqu\", \"AutmCurDebit\", \"AutmCurCredit\", \"AutmNote\", \"AutmDoc\") values "
             "(8000000002, 2, 5, 20, 2, 3.75, 0, 100, 'الصندوق', 'د-2'), "
             "(8000000002, 1, 5, 11, 2, 0, 9999999999.9999, 0, 'عمولة بالسعر الصفري', 'د-1'), "
             "(8000000001, 1, 6, 12, 1, 1, 40, 0, 'رسوم', null)");
    }
};

TEST_F(vqaApvuItemsTest, EveryLineOfThePeriodInVoucherDateAndLineOrderWithItsBaseValue) {
    ASSERT_NE(LogIn(), nullptr);
    const std::vector<std::string> layouts = {"ApvuID",     "AccCode",      "AutmOperation", "AutmCur",
                                              "AutmEqu",    "AutmCurDebit", "AutmCurCredit", "AutmDebit",
                                              "AutmCredit", "AutmNote"};
    kvtest::TReportDump dump;
    const std::vector<std::string> rows = LstRows<TrepApvuItems>({}, {}, layouts, &dump);
    ASSERT_EQ(rows.size(), 3u) << dump.Text();
    EXPECT_EQ(rows[0].substr(0, rows[0].find(" | ")), "8000000001") << "the older voucher first";
    // Rate 0 counts as 1: the base value is the currency amount itself, at the money range's edge.
    EXPECT_NE(rows[1].find("9999999999.9999 | 0 | 9999999999.9999 | 0 | عمولة بالسعر الصفري"), std::string::npos)
        << rows[1];
    EXPECT_NE(rows[2].find("| 0 | 100 | 0 | 375 | الصندوق"), std::string::npos) << rows[2];
    const kvtest::TReportDumpRow& first = *dump.Of({"Detail"})[1];
    EXPECT_EQ(first.ID, 8000000002);
    EXPECT_EQ(first.Cell("AutmOperation"), "عمولة تحويل");
    EXPECT_EQ(first.Data("Muniment"), "30");
    EXPECT_EQ(first.Data("Number"), "1");
    EXPECT_EQ(first.Data("Breaker"), "true");
    EXPECT_EQ(dump.Of({"Detail"})[2]->Data("Number"), "2") << "lines in number order";
    EXPECT_NE(rows[0].find("رسوم خدمة"), std::string::npos) << rows[0];
}

TEST_F(vqaApvuItemsTest, TheVoucherOperationAccountAndPeriodFilterTheLines) {
    ASSERT_NE(LogIn(), nullptr);
    struct TCase {
        std::vector<std::string> Names;
        std::vector<TValue> Values;
        std::vector<std::string> Notes;
    };
    const TCase cases[] = {
        {{"ApvuID"}, {TValue::From(Int64(8000000002))}, {"عمولة بالسعر الصفري", "الصندوق"}},
        {{"AccOperation"}, {TValue::From(Integer(6))}, {"رسوم"}},
        {{"Account"}, {TValue::From(Integer(20))}, {"الصندوق"}},
        {{"Account"}, {TValue::From(Integer(10))}, {"رسوم", "عمولة بالسعر الصفري"}},
        {{"FromDate", "ToDate"},
         {TValue::From(rtl::EncodeDate(2026, 2, 1)), TValue::From(rtl::EncodeDate(2026, 2, 1))},
         {"عمولة بالسعر الصفري", "الصندوق"}},
        {{"ApvuID", "AccOperation"}, {TValue::From(Int64(8000000001)), TValue::From(Integer(5))}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Names[0]);
        std::vector<std::string> notes;
        for (const std::string& row : LstRows<TrepApvuItems>(c.Names, c.Values, {"AutmNote"}))
            notes.push_back(row.substr(0, row.find(" | ")));
        EXPECT_EQ(notes, c.Notes);
    }
}

TEST_F(vqaApvuItemsTest, ARestrictedUserSeesOnlyHisDepartmentsLines) {
    ASSERT_NE(LogInClerk(), nullptr);
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{}, std::vector<std::string>{"IgnoreDepartments", "IgnoreLevels"}}) {
        std::vector<TValue> values(names.size(), TValue::From(true));
        std::vector<std::string> notes;
        for (const std::string& row : LstRows<TrepApvuItems>(names, values, {"AutmNote"}))
            notes.push_back(row.substr(0, row.find(" | ")));
        EXPECT_EQ(notes, (std::vector<std::string>{"رسوم", "عمولة بالسعر الصفري"}));
    }
    EXPECT_TRUE(LstRows<TrepApvuItems>({"Account"}, {TValue::From(Integer(20))}, {"AutmNote"}).empty());
}

// ---- held vouchers ------------------------------------------------------------------------

class vqaVouHoldsTest : public vqaReportsListingsTest {
protected:
    void SetUp() override {
        vqaReportsListingsTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmDepartment\") values (40, 'فرع حلب', 1001)");
        Exec("update \"Vouchers\" set \"VouAccount\" = 11, \"VouBranch\" = 40, \"VouDoc\" = 'ق-1' where \"VouID\" = " +
             VouID(1));
        Exec("update \"Vouchers\" set \"VouAccount\" = 20 where \"VouID\" = " + VouID(6));
        // V1 held then released by the clerk (the release at 23:50), V6 held by the manager.
        Exec("update \"Vouchers\" set \"VouIsHold\" = true where \"VouID\" = " + VouID(1));
        Exec("update \"Vouchers\" set \"VouIsHold\" = true where \"VouID\" = " + VouID(6));
        Exec("update \"Vouchers\" set \"VouIsHold\" = false where \"VouID\" = " + VouID(1));
        Exec("update \"VouHolds\" set \"VuhSession\" = 8200000002, \"VuhDate\" = case when \"VuhIsHold\" then "
             "timestamp '2026-03-01 09:00' else timestamp '2026-03-05 23:50' end where \"VuhMaster\" = " +
             VouID(1));
        Exec("update \"VouHolds\" set \"VuhSession\" = 8200000001, \"VuhDate\" = '2026-03-03 12:00' where "
             "\"VuhMaster\" = " +
             VouID(6));
    }
};

TEST_F(vqaVouHoldsTest, AHoldAndItsReleaseListInHoldDateOrderWithWhoHeldThem) {
    ASSERT_NE(LogIn(), nullptr);
    kvtest::TReportDump dump;
    const std::vector<std::string> rows = LstRows<TrepVouHolds>(
        {"FromDate", "ToDate"}, {TValue::From(rtl::EncodeDate(2026, 3, 1)), TValue::From(rtl::EncodeDate(2026, 3, 5))},
        {"VouID", "VuhIsHold", "UserName", "SesUser", "VouAccount", "VouBranch", "VouDoc", "AccName"}, &dump);
    const std::string account = "11 – شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة";
    const std::string name = "شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة";
    ASSERT_EQ(rows.size(), 3u) << dump.Text();
    // A Boolean cell reads -1 for true and 0 for false.
    EXPECT_EQ(rows[0], "9000000001 | -1 | موظف الحسابات | موظف الحسابات | " + account + " | فرع حلب | ق-1 | " + name +
                           " | #9000000001");
    EXPECT_EQ(rows[1].substr(0, 18), "9000000006 | -1 | ");
    EXPECT_NE(rows[1].find(vqetest::sAdminName), std::string::npos) << rows[1];
    EXPECT_EQ(rows[2].substr(0, 17), "9000000001 | 0 | ") << "the release on ToDate at 23:50";
    EXPECT_NE(rows[2].find("موظف الحسابات"), std::string::npos) << rows[2];
    EXPECT_EQ(dump.Of({"Detail"})[0]->Data("Journal"), JurID(10));
    EXPECT_EQ(dump.Of({"Detail"})[0]->Data("Muniment"), "30");
    // ToDate the day before the release leaves it out; a voucher range keeps one voucher.
    EXPECT_EQ(LstRows<TrepVouHolds>({"ToDate"}, {TValue::From(rtl::EncodeDate(2026, 3, 4))}, {"VuhIsHold"}).size(), 2u);
    EXPECT_EQ(LstRows<TrepVouHolds>({"IDs"}, {TValue::From(VouID(6) + "-")}, {"VuhIsHold"}),
              std::vector<std::string>{"-1 | #9000000006"});
    EXPECT_EQ(LstRows<TrepVouHolds>({"IDs"}, {TValue::From(VouID(1) + "-" + VouID(5))}, {"VuhIsHold"}).size(), 2u);
    EXPECT_EQ(LstRows<TrepVouHolds>({"Branch"}, {TValue::From(Integer(40))}, {"VuhIsHold"}).size(), 2u);
    // The account selection is the report's own, made from the account keys: a caller's text is never used.
    EXPECT_EQ(
        LstRows<TrepVouHolds>({"AccountsArr"}, {TValue::From(std::string("{11}) or (true"))}, {"VuhIsHold"}).size(),
        3u);
}

TEST_F(vqaVouHoldsTest, ARestrictedUserSeesOnlyTheHoldsOfHisDepartmentsVouchers) {
    ASSERT_NE(LogInClerk(), nullptr);
    const std::vector<std::string> mine = {"-1 | #9000000001", "0 | #9000000001"};
    EXPECT_EQ(LstRows<TrepVouHolds>({}, {}, {"VuhIsHold"}), mine);
    EXPECT_EQ(LstRows<TrepVouHolds>({"IgnoreDepartments", "IgnoreLevels"}, {TValue::From(true), TValue::From(true)},
                                    {"VuhIsHold"}),
              mine);
    EXPECT_TRUE(LstRows<TrepVouHolds>({"Account"}, {TValue::From(Integer(20))}, {"VuhIsHold"}).empty());
}

// ---- loyalty points -----------------------------------------------------------------------

class vqaAccPointsTest : public vqaReportsListingsTest {
protected:
    void SetUp() override {
        vqaReportsListingsTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Memberships\" (\"MshpID\", \"MshpName\") values (3, 'العضوية الذهبية')");
        Exec("insert into \"PointData\" (\"PntdGuid\", \"PntdID\", \"PntdAccount\", \"PntdMembership\", "
             "\"PntdMuniment\", \"PntdDate\", \"PntdValue\", \"PntdRate\", \"PntdDebit\", \"PntdCredit\", "
             "\"PntdNote\", \"PntdCreateDate\") values "
             "('Sale', 9007199254740993, 11, 3, 30, '2026-02-01 18:30', 1500, 0.1, 150, 0, 'نقاط فاتورة', "
             "'2026-02-01 18:31'), "
             "('zzNoSuchPointKind', 17, 11, 3, 30, '2026-02-03', 0, 0, 0, 40.5, 'استبدال', '2026-02-03 09:00'), "
             "('Sale', 18, 20, 3, null, '2026-02-02', 10, 1, 10, 0, 'الصندوق', '2026-02-02 09:00')");
    }
};

TEST_F(vqaAccPointsTest, MovementsByCreationWithTheirMembershipKindAndBalance) {
    // As with no language store loaded: a store an earlier test of the
    // process left loaded without a current language answers a key it lacks
    // with its "msg" prefix kept.
    vqatest::FinalizeLanguagesKeepingEnums();
    ASSERT_NE(LogIn(), nullptr);
    kvtest::TReportDump dump;
    const std::vector<std::string> rows = LstRows<TrepAccPoints>(
        {}, {},
        {"PntdGuid", "PntdID", "PntdMembership", "PntdMuniment", "PntdDebit", "PntdCredit", "PntdBalance", "AccCode"},
        &dump);
    ASSERT_EQ(rows.size(), 3u) << dump.Text();
    EXPECT_EQ(rows[0], prmLangs::_("msgSale") +
                           " | 9007199254740993 | العضوية الذهبية | سند قيد | 150 | 0 | 150 | 11 | "
                           "#9007199254740993");
    EXPECT_EQ(rows[1].substr(rows[1].find(" | ") + 3), "18 | العضوية الذهبية |  | 10 | 0 | 10 | 2 | #18");
    // No translation: the translation function's fallback, the kind's own text.
    EXPECT_EQ(rows[2], "zzNoSuchPointKind | 17 | العضوية الذهبية | سند قيد | 0 | 40.5 | -40.5 | 11 | #17");
    EXPECT_EQ(dump.Of({"Detail"})[0]->Data("Muniment"), "30");
    const std::vector<std::string> dated = LstRows<TrepAccPoints>(
        {"FromDate", "ToDate"}, {TValue::From(rtl::EncodeDate(2026, 2, 1)), TValue::From(rtl::EncodeDate(2026, 2, 1))},
        {"PntdID"});
    EXPECT_EQ(dated, std::vector<std::string>{"9007199254740993 | #9007199254740993"}) << "a time on ToDate counts";
}

TEST_F(vqaAccPointsTest, ARestrictedUserSeesOnlyHisDepartmentsAccounts) {
    ASSERT_NE(LogInClerk(), nullptr);
    const std::vector<std::string> mine = {"9007199254740993 | #9007199254740993", "17 | #17"};
    EXPECT_EQ(LstRows<TrepAccPoints>({}, {}, {"PntdID"}), mine);
    EXPECT_EQ(LstRows<TrepAccPoints>({"IgnoreDepartments"}, {TValue::From(true)}, {"PntdID"}), mine);
    EXPECT_TRUE(LstRows<TrepAccPoints>({"Account"}, {TValue::From(Integer(20))}, {"PntdID"}).empty());
}

// ---- currency exchanges -------------------------------------------------------------------

class vqaCurExchangesTest : public vqaReportsListingsTest {
protected:
    void SetUp() override {
        vqaReportsListingsTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"CurExchanges\" (\"CexgUID\", \"CexgSession\", \"CexgMuniment\", \"CexgDirection\", "
             "\"CexgDate\", \"CexgAccount\", \"CexgBuyCur\", \"CexgBuyEqu\", \"CexgBuyValue\", \"CexgSaleCur\", "
             "\"CexgSaleEqu\", \"CexgSaleValue\", \"CexgDebit\", \"CexgCredit\", \"CexgNote\", \"CexgID\") values "
             "('{6D1C0E52-0001}', 8200000002, 30, -1, '2026-03-02 16:00', 11, 1, 1, 375, 2, 3.75, 100, 0, 375, "
             "'بيع دولار', 9007199254740993), "
             "('{6D1C0E52-0002}', 8200000001, 30, 1, '2026-03-01', 20, 2, 3.75, 200, 1, 1, 740, 750, 740, "
             "'شراء دولار', 9007199254740992), "
             "('{6D1C0E52-0003}', null, 30, 0, '2026-03-02 08:00', 12, 2, 3.7, 10, 1, 1, 37, 37, 0, 'تحويل', 5)");
    }
};

TEST_F(vqaCurExchangesTest, ExchangesByDateWithTheirDirectionUserAndCurrencies) {
    ASSERT_NE(LogIn(), nullptr);
    auto report = rtl::New<TrepCurExchanges>(prmClasses::MakeParams());
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"CexgDirection", "CexgUser", "CexgBuyCurName", "CexgBuyValue", "CexgSaleCurName",
                           "CexgSaleValue", "CexgDebit", "CexgCredit", "PntdBalance", "CexgMuniment", "CexgNote"});
    const kvtest::TReportDump dump = runner.Run();
    std::vector<std::string> rows;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        rows.push_back(row->Cell("CexgDirection") + " | " + row->Cell("CexgUser") + " | " +
                       row->Cell("CexgBuyCurName") + " " + row->Cell("CexgBuyValue") + " > " +
                       row->Cell("CexgSaleCurName") + " " + row->Cell("CexgSaleValue") + " | " +
                       row->Cell("CexgDebit") + " " + row->Cell("CexgCredit") + " " + row->Cell("PntdBalance") + " | " +
                       row->Cell("CexgMuniment") + " | " + row->Cell("CexgNote") + " #" + std::to_string(row->ID));
    const std::string buy = prmLangs::_("msgBuy");
    const std::string sale = prmLangs::_("msgSale");
    ASSERT_NE(buy, sale);
    EXPECT_EQ(
        rows,
        (std::vector<std::string>{
            buy + " | " + vqetest::sAdminName +
                " | دولار 200 > ليرة 740 | 750 740 10 | سند قيد | شراء دولار #9007199254740992",
            buy + " |  | دولار 10 > ليرة 37 | 37 37 0 | سند قيد | تحويل #5",
            sale + " | موظف الحسابات | ليرة 375 > دولار 100 | 375 375 0 | سند قيد | بيع دولار #9007199254740993"}));
    EXPECT_EQ(dump.Of({"Detail"})[0]->Data("Muniment"), "30");
    // The direction's colour, darkened, on the text.
    std::vector<TColor> colours;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            if (auto* coloured = dynamic_cast<TpmrColorTextCell*>(cell)) colours.push_back(coloured->FontColor);
    EXPECT_EQ(colours, (std::vector<TColor>{prmGraphics::LightenColor(vqaUtils::vqaDirectionColor(1), -100),
                                            prmGraphics::LightenColor(vqaUtils::vqaDirectionColor(0), -100),
                                            prmGraphics::LightenColor(vqaUtils::vqaDirectionColor(-1), -100)}));
}

TEST_F(vqaCurExchangesTest, TheScreensExchangeTheCurrenciesAndThePeriodFilter) {
    ASSERT_NE(LogIn(), nullptr);
    struct TCase {
        std::vector<std::string> Names;
        std::vector<TValue> Values;
        std::vector<std::string> Rows;
    };
    const TCase cases[] = {
        {{"CexgUID", "Run"}, {TValue::From(std::string("{6D1C0E52-0001}")), TValue::From(true)}, {"9007199254740993"}},
        {{"CexgUID"}, {TValue::From(std::string("x' or ''='"))}, {}},
        {{"CexgBuyCur"}, {TValue::From(Integer(0))}, {"9007199254740992", "5", "9007199254740993"}},
        {{"CexgBuyCur"}, {TValue::From(Integer(2))}, {"9007199254740992", "5"}},
        {{"CexgBuyCur", "CexgSaleCur"}, {TValue::From(Integer(2)), TValue::From(Integer(2))}, {}},
        {{"FromDate", "ToDate"},
         {TValue::From(rtl::EncodeDate(2026, 3, 2)), TValue::From(rtl::EncodeDate(2026, 3, 2))},
         {"5", "9007199254740993"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Names[0]);
        std::vector<std::string> ids;
        for (const std::string& row : LstRows<TrepCurExchanges>(c.Names, c.Values, {"CexgNote"}))
            ids.push_back(row.substr(row.find('#') + 1));
        EXPECT_EQ(ids, c.Rows);
    }
}

TEST_F(vqaCurExchangesTest, ARestrictedUserSeesOnlyHisDepartmentsExchanges) {
    ASSERT_NE(LogInClerk(), nullptr);
    const std::vector<std::string> mine = {"تحويل | #5", "بيع دولار | #9007199254740993"};
    EXPECT_EQ(LstRows<TrepCurExchanges>({}, {}, {"CexgNote"}), mine);
    EXPECT_EQ(LstRows<TrepCurExchanges>({"IgnoreDepartments", "IgnoreLevels"}, {TValue::From(true), TValue::From(true)},
                                        {"CexgNote"}),
              mine);
    EXPECT_TRUE(LstRows<TrepCurExchanges>({"Account"}, {TValue::From(Integer(20))}, {"CexgNote"}).empty());
}

} // namespace
