// The payment groups grid over a firm database with the accounting schema
// and the administrator logged in: the cell rules, the distribution of one
// amount, the open installments it lists, and a group written as payments
// and one multi-payment record, then read back from either.
#include "modules/accounting/grids/vqaGridsPayGroups.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/session/vqeMuniments.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

constexpr Int64 cPgDocument = 7000000101; // past 32 bits
constexpr Integer cPgReceipts = 13;       // direction 1
constexpr Integer cPgPayments = 14;       // direction -1
constexpr Integer cPgNoDirection = 15;    // direction 0
constexpr Integer cPgInstKind = 20;

// A payment kind of no direction, as a module may register one.
class TPgEitherPaymentMuniment : public TJurPaymentMuniment {
public:
    std::string ClassName() const override { return "TPgEitherPaymentMuniment"; }

protected:
    void DoFillMunData(TMunData& vData) const override {
        TJurPaymentMuniment::DoFillMunData(vData);
        vData.Guid = "PgEitherPayments";
    }
};

// Exposes the paste hook, which the framework calls after a paste.
class TPgGrid : public TvqaInstPayItemsGrid {
public:
    using TvqaCustomPayGroupsGrid::DoPasteRows;
};

// Currencies 1 dinar (the base) and 2 dollar at 3.75; accounts 41 and 42
// (clients) and 60 (cash); branch 5. Kinds 13 receipts and 14 payments out,
// both moving through 60, 15 a payment kind without a direction, 20 the
// installment documents; installment document cPgDocument of 1 March 2026.
class TPgGridTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1), "
             "(2, 'دولار', 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values "
             "(41, 'شركة النور للتجارة العامة والمقاولات', '1201'), (42, 'مؤسسة الرافدين', '1202'), "
             "(60, 'الصندوق', '1101')");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (5, 'فرع البصرة')");
        auto receipts = rtl::New<TDebitPaymentMuniment>();
        receipts->SetAccMove(60);
        AddKind(cPgReceipts, "سند قبض", "DebitPayments", receipts->VQLString());
        auto payments = rtl::New<TCreditPaymentMuniment>();
        payments->SetAccMove(60);
        AddKind(cPgPayments, "سند صرف", "CreditPayments", payments->VQLString());
        vqeMuniments::RegisterMuniment<TPgEitherPaymentMuniment>();
        auto either = rtl::New<TPgEitherPaymentMuniment>();
        either->SetAccMove(60);
        AddKind(cPgNoDirection, "دفعة", "PgEitherPayments", either->VQLString());
        AddKind(cPgInstKind, "اقساط", "Installments", "");
        InstJournal = Sql("insert into \"Installments\" (\"InstID\", \"InstMuniment\", \"InstDate\", \"InstAccount\") "
                          "values (" +
                          std::to_string(cPgDocument) + ", 20, '2026-03-01', 41) returning \"InstJournal\"");
        ASSERT_NE(LogIn(), nullptr);
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        prmEngines::Validator()->Clear();
        TAccSessionTest::TearDown();
    }
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, const std::string& vOptions) {
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
             prmSQL::SQLStr(vOptions).str() + ")");
    }
    // Due vNumber of the document on vAccount; its journal's element debit
    // and credit (local) set as the ledger left them. Answers the journal.
    std::string Due(Integer vNumber, Integer vAccount, const char* vDate, Integer vCur, const char* vEqu,
                    const char* vCurDebit, const char* vCurCredit, const char* vElmDebit, const char* vElmCredit,
                    const char* vBranch = "null") {
        const std::string journal =
            Sql("insert into \"InstItems\" (\"IntmMaster\", \"IntmNumber\", \"IntmMuniment\", \"IntmParentJournal\", "
                "\"IntmAccount\", \"IntmBranch\", \"IntmDate\", \"IntmCur\", \"IntmEqu\", \"IntmCurDebit\", "
                "\"IntmCurCredit\", \"IntmNote\", \"IntmDoc\") values (" +
                std::to_string(cPgDocument) + ", " + std::to_string(vNumber) + ", 20, " + InstJournal + ", " +
                std::to_string(vAccount) + ", " + vBranch + ", '" + vDate + "', " + std::to_string(vCur) + ", " + vEqu +
                ", " + vCurDebit + ", " + vCurCredit + ", 'القسط " + std::to_string(vNumber + 1) +
                "', 'عقد 17') returning \"IntmJournal\"");
        Exec(std::string("update \"Journals\" set \"JurElmDebit\" = ") + vElmDebit +
             ", \"JurElmCredit\" = " + vElmCredit + " where \"JurID\" = " + journal);
        return journal;
    }
    std::shared_ptr<IMiscParams> Filter(Integer vAccount, TDateTime vFrom = TDateTime(), TDateTime vTo = TDateTime()) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Account")->SetAsInteger(vAccount);
        params->GetParam("FromDate")->SetAsDateTime(vFrom);
        params->GetParam("ToDate")->SetAsDateTime(vTo);
        params->GetParam("PayMun")->SetAsInteger(cPgPayments);
        params->GetParam("ReceiptMun")->SetAsInteger(cPgReceipts);
        return params;
    }
    // A grid of rows with these remainders, filled as a load fills them.
    static std::unique_ptr<TPgGrid> Rows(const std::vector<const char*>& vRemains) {
        auto grid = rtl::New<TPgGrid>();
        const prmGrids::TUpdateScope update(*grid);
        for (size_t i = 0; i < vRemains.size(); ++i) {
            grid->SetActiveRow(static_cast<Integer>(i));
            grid->EquCol->SetAsDouble(1);
            grid->RemainCol->SetAsCurrency(Money(vRemains[i]));
        }
        return grid;
    }
    static std::vector<Currency> Pays(TvqaCustomPayGroupsGrid& vGrid) {
        std::vector<Currency> pays;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            pays.push_back(vGrid.PayCol->ReadRowValue<Currency>(row));
        return pays;
    }
    static Integer RowOfJournal(TvqaCustomPayGroupsGrid& vGrid, const std::string& vJournal) {
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (vGrid.Columns()->GetRowsTag(row) == std::stoll(vJournal)) return row;
        return -1;
    }
    std::string InstJournal;
};

TEST_F(TPgGridTest, TheAmountFollowsTheTickAndNeverPassesTheRemainder) {
    auto grid = Rows({"120.5", "80", "0"});
    EXPECT_TRUE(grid->Solid()) << "rows come from the loads only";
    EXPECT_TRUE(grid->IDCol->ReadOnly());
    EXPECT_FALSE(grid->PayCol->ReadOnly());
    EXPECT_TRUE(grid->RemainCol->ReadOnly());
    grid->SetActiveRow(0);
    grid->CheckedCol->SetAsBoolean(true);
    EXPECT_EQ(grid->PayCol->AsCurrency(), Money("120.5"));
    grid->CheckedCol->SetAsBoolean(false);
    EXPECT_EQ(grid->PayCol->AsCurrency(), Currency());

    struct TCase {
        Integer Row;
        const char* Typed;
        const char* Kept;
        bool Ticked;
    };
    const TCase cases[] = {{1, "-50", "50", true}, {1, "200", "80", true}, {1, "0", "0", false}, {2, "30", "0", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + ": " + c.Typed);
        grid->SetActiveRow(c.Row);
        grid->PayCol->SetAsCurrency(Money(c.Typed));
        EXPECT_EQ(grid->PayCol->AsCurrency(), Money(c.Kept));
        EXPECT_EQ(grid->CheckedCol->AsBoolean(), c.Ticked);
    }
}

TEST_F(TPgGridTest, OneAmountIsSpreadInRowOrderAndTheSurplusStaysUnassigned) {
    auto grid = Rows({"60", "30", "40"});
    grid->DistributePayment(Money("100"));
    EXPECT_EQ(Pays(*grid), (std::vector<Currency>{Money("60"), Money("30"), Money("10")}));
    for (Integer row = 0; row < 3; ++row)
        EXPECT_TRUE(grid->CheckedCol->ReadRowValue<bool>(row)) << row;
    grid->DistributePayment(Money("200"));
    EXPECT_EQ(Pays(*grid), (std::vector<Currency>{Money("60"), Money("30"), Money("40")})) << "70 left over";
    grid->DistributePayment(Money("50"));
    EXPECT_EQ(Pays(*grid), (std::vector<Currency>{Money("50"), Currency(), Currency()}));
    EXPECT_FALSE(grid->CheckedCol->ReadRowValue<bool>(1)) << "a row set to 0 is unticked";
    for (const char* nothing : {"0", "-5"}) {
        grid->DistributePayment(Money(nothing));
        EXPECT_EQ(Pays(*grid), (std::vector<Currency>{Money("50"), Currency(), Currency()})) << nothing;
    }
}

TEST_F(TPgGridTest, APastedAmountIsCutToTheRemainder) {
    auto grid = Rows({"80", "25"});
    {
        const prmGrids::TUpdateScope update(*grid);
        grid->SetActiveRow(0);
        grid->PayCol->SetAsCurrency(Money("300"));
        grid->SetActiveRow(1);
        grid->PayCol->SetAsCurrency(Money("-10"));
    }
    grid->DoPasteRows({0, 1});
    EXPECT_EQ(Pays(*grid), (std::vector<Currency>{Money("80"), Money("10")}));
    EXPECT_TRUE(grid->CheckedCol->ReadRowValue<bool>(1));
}

TEST_F(TPgGridTest, TheOpenInstallmentsOfTheAccountAreListedWithTheKindTheirSideProposes) {
    const std::string debit = Due(0, 41, "2026-03-01", 2, "3.75", "100", "0", "375", "75");
    const std::string credit = Due(1, 41, "2026-04-01", 1, "1", "0", "50", "0", "50", "5");
    (void)Due(2, 41, "2026-05-01", 1, "1", "70", "0", "70", "70"); // settled
    (void)Due(3, 42, "2026-03-15", 1, "1", "90", "0", "90", "0");  // another account
    const std::string noRate = Due(4, 41, "2026-06-01", 2, "0", "40", "0", "150", "0");
    auto grid = rtl::New<TPgGrid>();
    grid->ReadData(Filter(41));
    EXPECT_FALSE(grid->IsGroupMode());
    ASSERT_EQ(grid->RowCount(), 3) << "the settled due and the other account's are left out";
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), std::stoll(debit)) << "by date";
    EXPECT_EQ(grid->Columns()->GetRowsTag(1), std::stoll(credit));

    grid->SetActiveRow(0);
    EXPECT_EQ(grid->RowRecordID(0), cPgDocument) << "the full 64-bit id";
    EXPECT_EQ(grid->IDCol->AsInt64(), cPgDocument);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Money("100"));
    EXPECT_EQ(grid->RemainCol->AsCurrency(), Money("80")) << "300 local at 3.75";
    EXPECT_EQ(grid->PayMunimentCol->AsData64(), cPgReceipts) << "a debit installment is received";
    EXPECT_EQ(grid->PayMunimentCol->AsString(), "سند قبض");
    EXPECT_EQ(grid->CurCol->AsString(), "دولار");
    EXPECT_EQ(grid->AccountCol->AsString(), "1201 – شركة النور للتجارة العامة والمقاولات");
    EXPECT_EQ(grid->MunimentCol->AsString(), "اقساط");
    EXPECT_EQ(grid->NoteCol->AsString(), "القسط 1");
    EXPECT_FALSE(grid->CheckedCol->AsBoolean());
    EXPECT_EQ(grid->PayCol->AsCurrency(), Currency());
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->PayMunimentCol->AsData64(), cPgPayments) << "a credit installment is paid";
    EXPECT_EQ(grid->BranchCol->AsString(), "فرع البصرة");
    EXPECT_EQ(grid->RemainCol->AsCurrency(), Money("50"));

    // A rate of 0 divides nothing: no remainder, so no amount is taken.
    const Integer zero = RowOfJournal(*grid, noRate);
    ASSERT_EQ(zero, 2);
    grid->SetActiveRow(zero);
    EXPECT_EQ(grid->RemainCol->AsCurrency(), Currency());
    grid->CheckedCol->SetAsBoolean(true);
    EXPECT_EQ(grid->PayCol->AsCurrency(), Currency());

    struct TCase {
        const char* Name;
        TDateTime From, To;
        Integer Rows;
    };
    const TCase cases[] = {{"from March 2", rtl::EncodeDate(2026, 3, 2), TDateTime(), 2},
                           {"up to April 1", TDateTime(), rtl::EncodeDate(2026, 4, 1), 2},
                           {"April alone", rtl::EncodeDate(2026, 4, 1), rtl::EncodeDate(2026, 4, 30), 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        grid->ReadData(Filter(41, c.From, c.To));
        EXPECT_EQ(grid->RowCount(), c.Rows);
    }
    grid->ReadData(Filter(0));
    EXPECT_EQ(grid->RowCount(), 4) << "every account";
}

TEST_F(TPgGridTest, AGroupIsItsPaymentsUnderOneGuidAndOneRecordOfLocalTotals) {
    const std::string received = Due(0, 41, "2026-03-01", 1, "1", "0", "0", "300", "100", "5");
    const std::string credit = Due(1, 41, "2026-04-01", 2, "3.75", "0", "20", "0", "75");
    auto grid = rtl::New<TPgGrid>();
    grid->ReadData(Filter(41));
    ASSERT_EQ(grid->RowCount(), 2);
    // The first row (rate 1) received with the debit kind, the second (3.75) paid.
    grid->SetActiveRow(0);
    grid->PayMunimentCol->SetDataInfo(cPgReceipts, "سند قبض");
    grid->PayCol->SetAsCurrency(Money("100"));
    grid->PayDocCol->SetAsString("إيصال 9");
    grid->SetActiveRow(1);
    grid->PayCol->SetAsCurrency(Money("10"));
    ASSERT_EQ(grid->PayMunimentCol->AsData64(), cPgPayments);

    TManagedParams params;
    params.Force("MnpyMuniment").SetAsInteger(cPgInstKind);
    params.Force("MnpyDate").SetAsDateTime(rtl::EncodeDate(2026, 3, 10));
    params.Force("MnpyDealer").SetAsString("");
    params.Force("SinglePrint").SetAsBoolean(false);
    grid->WriteData(params);
    EXPECT_EQ(grid->RowCount(), 0) << "cleared after the write";
    const Int64 record = grid->LastMunPays();
    ASSERT_NE(record, 0);
    EXPECT_EQ(Sql("select concat_ws('|', \"MnpyMuniment\", \"MnpyDate\"::date, \"MnpyDebit\"::numeric(19,4), "
                  "\"MnpyCredit\"::numeric(19,4)) from \"MunPays\" where \"MnpyID\" = " +
                  std::to_string(record)),
              "20|2026-03-10|100.0000|37.5000");
    EXPECT_EQ(Sql("select count(distinct \"PayGroupGuid\") || '|' || count(*) || '|' || min(length(\"PayGroupGuid\")) "
                  "from \"Payments\""),
              "1|2|38")
        << "one new GUID for both";
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayJournal\", "
                  "\"PayRefID\", \"PayValue\"::numeric(19,2), coalesce(\"PayDoc\", '')), ' ' order by \"PayID\") from "
                  "\"Payments\""),
              "13:41:60:" + received + ":" + std::to_string(cPgDocument) + ":100.00:إيصال 9 14:41:60:" + credit + ":" +
                  std::to_string(cPgDocument) + ":10.00:");

    // The first item: no number, dealer or credit member; texts for the
    // branch, the kind and the print flag; the written payment's id.
    const std::string firstPay = Sql("select min(\"PayID\") from \"Payments\"");
    const std::string items = Sql("select \"MnpyItems\" from \"MunPays\" where \"MnpyID\" = " + std::to_string(record));
    const std::string first = items.substr(0, items.find('}') + 1);
    EXPECT_EQ(first.find("MptmNumber"), std::string::npos) << first;
    EXPECT_EQ(first.find("MptmDealer"), std::string::npos) << first;
    EXPECT_EQ(first.find("MptmCurCredit"), std::string::npos) << first;
    EXPECT_NE(first.find("\"MptmAutoPrint\":\"False\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"MptmBranch\":\"5\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"MptmPayMuniment\":\"13\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"MptmPayID\":" + firstPay), std::string::npos) << first;
    EXPECT_NE(first.find("\"MptmRefID\":" + std::to_string(cPgDocument)), std::string::npos) << first;

    // Read back from the payments, then from the record.
    grid->ReadPayGroup(Sql("select min(\"PayGroupGuid\") from \"Payments\""));
    EXPECT_TRUE(grid->IsGroupMode());
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(Pays(*grid), (std::vector<Currency>{Money("100"), Money("10")}));
    EXPECT_EQ(grid->RowRecordID(0), std::stoll(firstPay)) << "a group row opens its payment";
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->IDCol->AsInt64(), cPgDocument);
    EXPECT_EQ(grid->PayMunimentCol->AsString(), "سند صرف");
    EXPECT_EQ(grid->RemainCol->AsCurrency(), Money("20")) << "75 local at 3.75";
    grid->ReadMunPays(record);
    EXPECT_TRUE(grid->IsGroupMode());
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(Pays(*grid), (std::vector<Currency>{Money("100"), Money("10")}));
    EXPECT_EQ(grid->Columns()->GetRowsTag(1), std::stoll(credit));
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->PayDocCol->AsString(), "إيصال 9");
    grid->ReadPayGroup("");
    EXPECT_FALSE(grid->IsGroupMode());
    EXPECT_EQ(grid->RowCount(), 0);
}

TEST_F(TPgGridTest, AKindWithoutDirectionKeepsItsItemButWritesNoPayment) {
    (void)Due(0, 41, "2026-03-01", 1, "1", "80", "0", "80", "0");
    auto grid = rtl::New<TPgGrid>();
    grid->ReadData(Filter(41));
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetActiveRow(0);
    grid->PayMunimentCol->SetDataInfo(cPgNoDirection, "دفعة");
    grid->CheckedCol->SetAsBoolean(true);
    grid->WriteData(TManagedParams());
    ASSERT_NE(grid->LastMunPays(), 0);
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "0");
    EXPECT_EQ(Sql("select concat_ws('|', \"MnpyDebit\"::numeric(19,2), \"MnpyCredit\"::numeric(19,2), "
                  "jsonb_array_length(\"MnpyItems\"::jsonb), \"MnpyItems\" like '%MptmPayID%', \"MnpyItems\" like "
                  "'%MptmCurDebit%') from \"MunPays\""),
              "0.00|0.00|1|f|f");
}

TEST_F(TPgGridTest, ARowAtRateZeroIsRefusedAndNothingIsWritten) {
    (void)Due(0, 41, "2026-03-01", 1, "1", "80", "0", "80", "0");
    auto grid = rtl::New<TPgGrid>();
    grid->ReadData(Filter(41));
    {
        // An amount that reached the row before its rate was lost.
        const prmGrids::TUpdateScope update(*grid);
        grid->SetActiveRow(0);
        grid->PayCol->SetAsCurrency(Money("30"));
        grid->EquCol->SetAsDouble(0);
    }
    grid->InitWriteValidators();
    EXPECT_FALSE(prmEngines::Validator()->Validate(true)) << "the grid's own check";
    EXPECT_THROW(grid->WriteData(TManagedParams()), Exception);
    EXPECT_EQ(grid->RowCount(), 1) << "the rows are kept";
    EXPECT_EQ(Sql("select (select count(*) from \"Payments\") + (select count(*) from \"MunPays\")"), "0");

    // Rows without a kind or an amount write nothing at all.
    grid->ReadData(Filter(41));
    grid->WriteData(TManagedParams());
    EXPECT_EQ(grid->LastMunPays(), 0);
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_EQ(Sql("select count(*) from \"MunPays\""), "0");
}

TEST(vqaGridsPayGroups, LocalAmountsTurnIntoTheRowCurrencyOnlyAtARate) {
    struct TCase {
        const char* Local;
        double Rate;
        const char* Cur;
    } cases[] = {{"300", 3.75, "80"}, {"-75", 3.75, "20"}, {"1", 3, "0.3333"}, {"100", 0, "0"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Local);
        EXPECT_EQ(vqaGridsPayGroups::LocalToCur(Money(c.Local), c.Rate), Money(c.Cur));
    }
}

} // namespace
