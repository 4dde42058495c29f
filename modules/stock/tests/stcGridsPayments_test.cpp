// The bills-payment grid on a firm database of the test PostgreSQL with the
// stock and accounting agents open: the open bills of an account with their
// value, what is unpaid in the bill's currency and the payment kind their
// direction takes; overpaid and nearly settled journals; a bill loaded twice
// or typed by its id; the payment-kind look-up a row offers; and the pay
// document a kind that asks for one requires of every row the write pays;
// the grid pictured in Arabic (right to left) and English (left to right).
#include "modules/stock/grids/stcGridsPayments.h"

#include "modules/stock/tests/stcWriterFirm.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/grids/prmGrids.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using stctest::WriterMoney;

namespace {

// Each id lies above 4,294,967,295, the largest unsigned 32-bit value, so an id cut to 32 bits
// anywhere on its way through the grid fails the comparisons below. The last three digits also
// matter: Bill() makes them the bill's number.
constexpr Int64 cBpgSale = 7000000201;    // 1,000 on credit, 150 of it paid
constexpr Int64 cBpgOverpaid = 7000000202; // paid 200 more than it owed
constexpr Int64 cBpgSettled = 7000000203;  // open by half a unit
constexpr Int64 cBpgBuy = 7000000204;      // 500 dollars owed to the supplier
constexpr Int64 cBpgOther = 7000000205;    // the supplier's, open
enum : Integer { bpgReceipt = 41, bpgPayment = 44 };

// Exposes the hooks the base calls.
class TBpgGrid : public TstcBillsPayGrid {
public:
    using TstcBillsPayGrid::DoAcceptID;
    using TstcBillsPayGrid::DoEditCreated;
};

// Every test starts from the same five bills, written by SQL, and an unsaved payment kind that the
// grids share. The validator is one object for the whole process, so the fixture empties it before
// and after each test; otherwise Errors() would count messages of an earlier one.
class TstcBillsPayGridTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        // The accounting agent is registered ahead of the base SetUp, because everything after
        // that call already works on a running session.
        RegisterAgents<TAccAgent>("TAccAgent");
        TstcWriterFirmTest::SetUp();
        // A skip or a fatal failure inside the base SetUp leaves only that function, so it has to
        // be asked for here; without the check the inserts would run on a firm that was never set
        // up.
        if (IsSkipped() || HasFatalFailure()) return;
        // These two objects exist only to be turned into text. Their VQLString goes into
        // MunOptions, so the stored kinds carry the account accCurrent1, and the objects
        // themselves are gone when SetUp ends.
        std::unique_ptr<TDebitPaymentMuniment> receipt = rtl::New<TDebitPaymentMuniment>();
        receipt->SetAccMove(stctest::accCurrent1);
        std::unique_ptr<TCreditPaymentMuniment> payment = rtl::New<TCreditPaymentMuniment>();
        payment->SetAccMove(stctest::accCurrent1);
        // The ids 41 and 44 are typed into the SQL and must stay equal to bpgReceipt and
        // bpgPayment, which the kind below refers to. SQLStr quotes the option text, so quotes
        // inside it cannot break the statement.
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (41, 'سند قبض', 'DebitPayments', false, 0, '', " +
            prmSQL::SQLStr(receipt->VQLString()).str() + "), (44, 'سند صرف', 'CreditPayments', false, 0, '', " +
            prmSQL::SQLStr(payment->VQLString()).str() + ")");
        // The last two amounts are the journal's debit and credit in local money, and their
        // difference is what is unpaid: 1,150 - 150 = 1,000 here, 100 - 300 = -200 for the next
        // bill and 40 - 39.5 = 0.5 for the third.
        Bill(cBpgSale, stctest::kindSale, stctest::accCustomer, "2024-03-02", 1, "1", "0", "1000", "1150", "150");
        Bill(cBpgOverpaid, stctest::kindSale, stctest::accCustomer, "2024-03-03", 1, "1", "0", "100", "100", "300");
        Bill(cBpgSettled, stctest::kindSale, stctest::accCustomer, "2024-03-04", 1, "1", "0", "40", "40", "39.5");
        // The only bill in another currency: 500 at a rate of 3.75 is 1,875 in local money, which
        // is why the journal's credit differs from the bill's own amount.
        Bill(cBpgBuy, stctest::kindBuy, stctest::accSupplier, "2024-03-05", 2, "3.75", "500", "0", "0", "1875");
        Bill(cBpgOther, stctest::kindBuy, stctest::accSupplier, "2024-03-06", 1, "1", "80", "0", "0", "80");
        // The kinds 41 and 44 were inserted by plain SQL, so the session is told to read its kinds
        // again before a grid looks them up.
        Session->ReloadMuniments();
        // This kind is never stored. It tells the grid which kind takes receipts and which takes
        // payments, and one test switches its UseDoc on later.
        Kind = rtl::New<TBillsPayMuniment>();
        Kind->SetReceiptMuniment(bpgReceipt);
        Kind->SetPayMuniment(bpgPayment);
        prmEngines::Validator()->Clear();
    }
    // Google Test calls TearDown even when SetUp returned early, so nothing here may rely on Kind
    // having been created.
    void TearDown() override {
        prmEngines::Validator()->Clear();
        TstcWriterFirmTest::TearDown();
    }
    // A bill and what its journal has had: element debit and credit (local).
    void Bill(Int64 vID, Integer vKind, Integer vAccount, const char* vDate, Integer vCur, const char* vEqu,
              const char* vCurDebit, const char* vCurCredit, const char* vElmDebit, const char* vElmCredit) {
        const std::string id = std::to_string(vID);
        // BilJournal is not among the columns, yet the update below finds the journal through it,
        // so the database itself has to supply the journal when the bill is inserted. The number
        // is the id modulo 1000: 7000000201 gives '201'.
        Run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilAccount\", \"BilDate\", \"BilCur\", \"BilEqu\", "
            "\"BilCurDebit\", \"BilCurCredit\", \"BilWarehouse\", \"BilBranch\", \"BilDoc\", \"BilNote\", "
            "\"BilMunNumber\") values (" +
            id + ", " + std::to_string(vKind) + ", " + std::to_string(vAccount) + ", '" + vDate + "', " +
            std::to_string(vCur) + ", " + vEqu + ", " + vCurDebit + ", " + vCurCredit +
            ", 101, 71, 'عقد توريد 2024/17', 'دفعة من حساب مؤسسة النور للتجارة والمقاولات العامة', '" +
            std::to_string(vID % 1000) + "')");
        // The journal's totals are overwritten directly, which stands in for payment rows. It must
        // come after the insert, since the subquery reads the journal id from the new bill.
        Run(std::string("update \"Journals\" set \"JurElmDebit\" = ") + vElmDebit + ", \"JurElmCredit\" = " +
            vElmCredit + " where \"JurID\" = (select \"BilJournal\" from \"Bills\" where \"BilID\" = " + id + ")");
    }
    // The grid gets a plain pointer while the fixture keeps ownership of Kind. A grid local to a
    // test body is destroyed before the fixture's members, so the pointer outlives its use.
    std::unique_ptr<TBpgGrid> Grid() {
        std::unique_ptr<TBpgGrid> grid = rtl::New<TBpgGrid>();
        grid->SetMuniment(Kind.get());
        return grid;
    }
    // The error messages the validator holds.
    static std::vector<std::string> Errors() {
        std::vector<std::string> texts;
        TprmValidator* validator = prmEngines::Validator();
        // Messages of other kinds are passed over, and the errors keep the validator's order, so
        // the tests can index the result.
        for (Integer i = 0; i < validator->Count(); ++i)
            if (validator->Items(i)->Kind() == vkError) texts.push_back(validator->Items(i)->Msg());
        return texts;
    }

    std::unique_ptr<TBillsPayMuniment> Kind;
};

} // namespace

TEST_F(TstcBillsPayGridTest, AnAccountsOpenBillsComeWithWhatIsUnpaidAndTheKindThatPaysThem) {
    std::unique_ptr<TBpgGrid> grid = Grid();
    // Three bills belong to this customer, but the one with 0.5 left is under one unit and drops
    // out, which leaves two rows.
    grid->LoadAccBills(stctest::accCustomer);
    ASSERT_EQ(grid->RowCount(), 2) << "the bill open by half a unit is not offered";
    // The column accessors without a row argument read the active row, so every group of checks
    // has to choose its row first.
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->RowRecordID(0), cBpgSale) << "ids past 32 bits";
    EXPECT_EQ(grid->IDCol->AsInt64(), cBpgSale);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), WriterMoney("1000"));
    EXPECT_EQ(grid->RemainCol->AsCurrency(), WriterMoney("1000")) << "1,150 debit less 150 credit";
    EXPECT_EQ(grid->PayCol->AsCurrency(), WriterMoney("1000")) << "the whole unpaid amount is proposed";
    EXPECT_EQ(grid->PayMunimentCol->AsData64(), bpgReceipt) << "a sale is received";
    EXPECT_EQ(grid->MunimentCol->AsData64(), stctest::kindSale);
    EXPECT_EQ(grid->AccountCol->AsString(), "شركة النور للتجارة");
    EXPECT_EQ(grid->BranchCol->AsString(), "الفرع الأول");
    EXPECT_EQ(grid->DocCol->AsString(), "عقد توريد 2024/17");
    EXPECT_EQ(grid->MunNumberCol->AsString(), "201") << "the journal's number";
    // The journal id is given out by the database and cannot be a constant here, so it is read
    // back from the bill and turned from text into a number.
    EXPECT_EQ(grid->Columns()->ActiveTag(), std::stoll(Sql("select \"BilJournal\" from \"Bills\" where \"BilID\" = " +
                                                          std::to_string(cBpgSale))))
        << "the row's tag is the bill's journal";
    const TBilPayItem* item = grid->RowItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ID, cBpgSale);
    // The position is counted from 1 while rows count from 0: row 0 holds 1, and row 2 further
    // down holds 3.
    EXPECT_EQ(grid->ActiveGridRow()->GetParams(stcGridsPayments::InfoPos).AsInteger(), 1);

    grid->SetActiveRow(1);
    EXPECT_EQ(grid->RowRecordID(1), cBpgOverpaid);
    // The unpaid amount keeps its sign, 100 - 300 = -200, but the proposal stops at zero, so an
    // overpaid bill is listed without suggesting a negative payment.
    EXPECT_EQ(grid->RemainCol->AsCurrency(), WriterMoney("-200"));
    EXPECT_EQ(grid->PayCol->AsCurrency(), Currency()) << "an overpaid bill proposes nothing";

    // Loading adds to the rows already present and skips bills the grid holds. Both the rows and
    // the item list are checked, because they have to stay in step.
    grid->LoadAccBills(stctest::accCustomer);
    EXPECT_EQ(grid->RowCount(), 2) << "loading the account again adds no row";
    EXPECT_EQ(grid->Items().size(), 2u);
    grid->LoadAccBills(0);
    grid->LoadMunBills(0);
    EXPECT_EQ(grid->RowCount(), 2) << "nothing for 0";

    // The supplier's bill in dollars: what is owed in dollars, paid out.
    grid->LoadMunBills(stctest::kindBuy);
    ASSERT_EQ(grid->RowCount(), 4);
    grid->SetActiveRow(2);
    EXPECT_EQ(grid->RowRecordID(2), cBpgBuy);
    EXPECT_EQ(grid->EquCol->AsDouble(), 3.75);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), WriterMoney("500"));
    // The journal holds local money, so the open 1,875 is divided by the rate 3.75 to give 500 in
    // the bill's currency.
    EXPECT_EQ(grid->RemainCol->AsCurrency(), WriterMoney("500")) << "1,875 at 3.75";
    EXPECT_EQ(grid->PayMunimentCol->AsData64(), bpgPayment) << "a purchase is paid out";
    EXPECT_EQ(grid->ActiveGridRow()->GetParams(stcGridsPayments::InfoPos).AsInteger(), 3);
}

TEST_F(TstcBillsPayGridTest, WhileBillsLoadNoAmountIsProposed) {
    std::unique_ptr<TBpgGrid> grid = Grid();
    // The flag has to be set before the load, since the proposal is made while the rows are
    // filled. It holds back only the proposed amount; the unpaid 1,000 is still worked out.
    grid->SetBillsLoading(true);
    grid->LoadAccBills(stctest::accCustomer);
    ASSERT_EQ(grid->RowCount(), 2);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->RemainCol->AsCurrency(), WriterMoney("1000"));
    EXPECT_EQ(grid->PayCol->AsCurrency(), Currency());
}

TEST_F(TstcBillsPayGridTest, ATypedIdIsTakenOnlyForAnOpenBillNotInTheGrid) {
    std::unique_ptr<TBpgGrid> grid = Grid();
    // A look-up that finds nothing returns an item whose ID is 0, so callers test the ID. An id of
    // 0 and a bill with less than one unit open give the same answer.
    EXPECT_EQ(grid->DoLookupBilPayInfo(0).ID, 0);
    EXPECT_EQ(grid->DoLookupBilPayInfo(cBpgSettled).ID, 0) << "open by less than one unit";
    EXPECT_EQ(grid->DoLookupBilPayInfo(cBpgBuy).MunName, "فاتورة مشتريات");
    struct TTyped {
        Int64 ID;
        Int64 Kept; // what the ID cell holds afterwards
        Integer Rows;
    };
    // The cases run in order on one grid and build on each other: the second is refused only
    // because the first put the same bill in. Rows counts the rows that stay, without the refused
    // one.
    const TTyped typed[] = {
        {cBpgOther, cBpgOther, 1},  // an open bill
        {cBpgOther, 0, 1},          // already in the grid
        {cBpgSettled, 0, 1},        // not open
        {9999999999999, 0, 1},      // no such bill
        {cBpgSale, cBpgSale, 2},    // another open bill
    };
    for (const TTyped& t : typed) {
        SCOPED_TRACE(t.ID);
        const Integer row = grid->RowCount();
        // Making the index one past the last row active gives a new row. On the empty grid
        // RowCount is 0, so the first id is typed into row 0.
        grid->SetActiveRow(row);
        grid->IDCol->SetAsInt64(t.ID); // the cell's change reaches the grid as an edit's does
        // The row is made active again before reading, so the check does not depend on where the
        // grid's reaction left the active row.
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->IDCol->AsInt64(), t.Kept);
        // A refused id is cleared to 0 but its row remains, so that row is subtracted: in the
        // second case 2 rows less 1 gives the expected 1.
        EXPECT_EQ(grid->RowCount() - (t.Kept == 0 ? 1 : 0), t.Rows);
        // The refused row is removed so that the next case again starts one past the accepted
        // bills.
        if (t.Kept == 0) (void)grid->DeleteRow(row);
    }
    grid->SetActiveRow(0);
    // Typing an id fills the row as loading does: 80 is open on the supplier's bill, so 80 is
    // proposed and the paying kind is chosen.
    EXPECT_EQ(grid->PayCol->AsCurrency(), WriterMoney("80"));
    EXPECT_EQ(grid->PayMunimentCol->AsData64(), bpgPayment);
    EXPECT_EQ(grid->RowItem(1)->ID, cBpgSale);
    // A descendant fills a row itself.
    grid->SetActiveRow(2);
    // LoadPayItems fills the active row from an item, with no id typed. Afterwards the cell, the
    // record id and the row's item must all name the same bill.
    grid->LoadPayItems(grid->DoLookupBilPayInfo(cBpgBuy));
    grid->SetActiveRow(2);
    EXPECT_EQ(grid->IDCol->AsInt64(), cBpgBuy);
    EXPECT_EQ(grid->RowRecordID(2), cBpgBuy);
    EXPECT_EQ(grid->RowItem(2)->ID, cBpgBuy);
}

TEST_F(TstcBillsPayGridTest, ARowsKindLookUpOffersTheSideItsBillIsPaidOn) {
    std::unique_ptr<TBpgGrid> grid = Grid();
    grid->LoadAccBills(stctest::accCustomer);
    grid->LoadAccBills(stctest::accSupplier);
    ASSERT_EQ(grid->RowCount(), 4);
    struct TLeach {
        Integer Row;
        TPayLeach Leach;
    };
    // The customer's bills were loaded first, so row 0 is a sale and row 2 the supplier's dollar
    // purchase, one for each side.
    for (const TLeach& c : {TLeach{0, plCredit}, TLeach{2, plDebit}}) {
        SCOPED_TRACE(c.Row);
        TvqaPayMunimentsEdit edit;
        // The hook works out the side from the current row, so the cell is placed before the call.
        // It is called directly with a look-up made here, and no editor needs to open.
        grid->SetCurCell(c.Row, grid->PayMunimentCol->VisibleIndex(), false, false);
        grid->DoEditCreated(grid->PayMunimentCol, &edit);
        EXPECT_EQ(edit.PayLeach(), c.Leach);
    }
    std::unique_ptr<TBpgGrid> empty = Grid();
    TvqaPayMunimentsEdit other;
    empty->DoEditCreated(empty->PayMunimentCol, &other);
    EXPECT_EQ(other.PayLeach(), plAll) << "a row without a bill leaves the look-up as it is";
}

TEST_F(TstcBillsPayGridTest, EveryRowTheWritePaysNeedsItsPayDocumentWhenTheKindAsks) {
    std::unique_ptr<TBpgGrid> grid = Grid();
    grid->LoadAccBills(stctest::accCustomer);
    grid->LoadAccBills(stctest::accSupplier);
    ASSERT_EQ(grid->RowCount(), 4);
    {
        // The edits are grouped in one update, and the closing brace ends it before the validators
        // run, so they see the finished rows.
        const prmGrids::TUpdateScope update(*grid);
        grid->SetActiveRow(0);
        // Row 0 is the complete case: a kind, an amount and a document, so it must not produce an
        // error.
        grid->PayDocCol->SetAsString("إيصال 1");
        // The overpaid bill's row: the user chose a kind and an amount.
        grid->SetActiveRow(1);
        // An overpaid row proposes no amount, so one is entered to make the write pay it. The
        // document of three spaces must count as none.
        grid->PayMunimentCol->SetDataInfo(bpgReceipt, "سند قبض");
        grid->PayCol->SetAsCurrency(WriterMoney("5"));
        grid->PayDocCol->SetAsString("   ");
        // The dollar bill: its kind taken off, so the write leaves it.
        grid->SetActiveRow(2);
        grid->PayMunimentCol->Clear();
        // The last bill: nothing to pay now.
        grid->SetActiveRow(3);
        grid->PayCol->SetAsCurrency(Currency());
    }
    // Two rows are to be paid at this point and one of them has no document, so an empty error
    // list shows that the rule depends on UseDoc.
    grid->InitWriteValidators();
    EXPECT_TRUE(Errors().empty()) << "without UseDoc no document is asked for";
    prmEngines::Validator()->Clear();

    // The grid holds a pointer to this same kind, so the switch takes effect without giving the
    // kind to the grid again.
    Kind->SetUseDoc(true);
    grid->InitWriteValidators();
    const std::vector<std::string> errors = Errors();
    // Of the four rows only the second fails: the first has its document, the third has no kind
    // and the fourth has no amount.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(" - 2"), std::string::npos) << errors[0] << ": the row the write pays, numbered from 1";
    EXPECT_FALSE(prmEngines::Validator()->Validate(true));
    prmEngines::Validator()->Clear();

    // The third row, paid with its kind and no document.
    grid->SetActiveRow(1);
    // Row 1 now has its document and leaves the error list. Row 2 still has its proposed 500 and
    // only lacked a kind, so giving it one makes it the only failing row, reported as 3.
    grid->PayDocCol->SetAsString("إيصال 2");
    grid->SetActiveRow(2);
    grid->PayMunimentCol->SetDataInfo(bpgPayment, "سند صرف");
    grid->InitWriteValidators();
    const std::vector<std::string> third = Errors();
    ASSERT_EQ(third.size(), 1u) << ::testing::PrintToString(third);
    EXPECT_NE(third[0].find(" - 3"), std::string::npos) << third[0];
}

TEST_F(TstcBillsPayGridTest, TheGridInBothReadingDirections) {
    // The user folders must be in place before the language files are loaded from them, and they
    // last for both languages.
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
    } cases[] = {{"Arabic", bdRightToLeft, "stc-bills-pay-rtl.png"}, {"English", bdLeftToRight, "stc-bills-pay-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode) << "the language sets the reading direction";
        // The grid is made anew for each language and only after it is loaded, because the
        // headings are expected in that language.
        std::unique_ptr<TBpgGrid> grid = Grid();
        grid->SetBiDiMode(Application()->BiDiMode());
        grid->LoadAccBills(stctest::accCustomer);
        grid->LoadAccBills(stctest::accSupplier);
        ASSERT_EQ(grid->RowCount(), 4);
        grid->SetBounds(0, 0, 1900, 150);
        // The picture is converted to a format without an alpha channel before it is saved.
        vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures, c.Picture);
        EXPECT_EQ(grid->RemainCol->DisplayText(), c.Mode == bdLeftToRight ? "Remaining" : "الباقي");
        const TRect id = grid->GetCellRect(0, grid->IDCol->VisibleIndex());
        const TRect pay = grid->GetCellRect(0, grid->PayCol->VisibleIndex());
        // Comparing two truth values covers both directions in one line: the id column must lie
        // left of the amount in English and must not in Arabic.
        EXPECT_EQ(id.Left < pay.Left, c.Mode == bdLeftToRight) << "the columns follow the reading direction";
    }
}
