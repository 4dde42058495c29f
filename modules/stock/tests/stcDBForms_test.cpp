// The bill form on a firm database of the test PostgreSQL: a sale posted
// through the form stores its header, lines, stock movement and voucher in
// one transaction (and nothing when the voucher is refused); the internal
// payment is written inside the save and printed after it; the refusals of
// edits and deletes; the validators of a post; the header totals.

#include "modules/stock/forms/stcDBForms.h"

#include "modules/stock/agent/stcClassesEInvoice.h"
#include "modules/stock/agent/stcClassesMoney.h"

#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"
#include "modules/stock/tests/stcLogLines.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "modules/agenda/agnClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsMoney.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A bill screen as the concrete ones are: the header edits under the names
// the form looks for, bound to their "Bills" columns, and the lines grid.
class TbfBillForm : public TstcBilMunimentForm {
public:
    TbfBillForm() {
        Place(AccEdit, "AccEdit", "BilAccount");
        Place(WarehouseEdit, "WarehouseEdit", "BilWarehouse");
        Place(DiscountEdit, "DiscountEdit", "BilDiscount");
        DateEdit.SetName("DateEdit");
        DateEdit.SetParent(this);
        DateEdit.SetFieldText("BilDate");
        NoteEdit.SetName("NoteEdit");
        NoteEdit.SetParent(this);
        NoteEdit.SetFieldText("BilNote");
        Grid = rtl::New<TstcBilItemsGrid>();
        Grid->SetName("BilItemsGrid");
        Grid->SetParent(this);
        SetItemsGrid(Grid.get());
    }
    ~TbfBillForm() override {
        BeforeDestruction();
        Grid->SetParent(nullptr);
        for (TControl* control : {static_cast<TControl*>(&AccEdit), static_cast<TControl*>(&WarehouseEdit),
                                  static_cast<TControl*>(&DiscountEdit), static_cast<TControl*>(&DateEdit),
                                  static_cast<TControl*>(&NoteEdit)})
            control->SetParent(nullptr);
    }
    std::string ClassName() const override { return "TbfBillForm"; }

    TvqeDBNumberEdit AccEdit;
    TvqeDBNumberEdit WarehouseEdit;
    TvqeDBNumberEdit DiscountEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NoteEdit;
    std::unique_ptr<TstcBilItemsGrid> Grid;

    // What the server's date reads for the tax period (0: the server's own).
    TDateTime ServerDay = 0;
    // The payments printed, and whether a transaction was open then.
    std::vector<Int64> Printed;
    bool PrintedInTransaction = false;

protected:
    TDateTime DoGetServerDate() override {
        return ServerDay != 0 ? ServerDay : TstcBilMunimentForm::DoGetServerDate();
    }
    void DoPrintPayment(Int64 vPayID, Integer /*vPayMun*/) override {
        Printed.push_back(vPayID);
        TkvcSQLTransaction* transaction = Transaction();
        PrintedInTransaction = transaction != nullptr && transaction->StartCount() > 0;
    }

private:
    void Place(TvqeDBNumberEdit& vEdit, const char* vName, const char* vField) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetFieldText(vField);
    }
};

class TstcDBFormsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (540, 'الصندوق الرئيسي')");
        std::unique_ptr<TDebitPaymentMuniment> receipt = rtl::New<TDebitPaymentMuniment>();
        receipt->SetAccMove(540);
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (13, 'سند قبض', 'DebitPayments', false, 0, '', " +
            prmSQL::SQLStr(receipt->VQLString()).str() + ")");
        // The payment kind a new firm starts with: no account of its own.
        std::unique_ptr<TCreditPaymentMuniment> payment = rtl::New<TCreditPaymentMuniment>();
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (14, 'سند دفع', 'CreditPayments', false, 0, '', " +
            prmSQL::SQLStr(payment->VQLString()).str() + ")");
        // And one that names the cash box it moves the cash into.
        payment->SetAccMove(540);
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (15, 'سند دفع الصندوق', 'CreditPayments', false, 1, '', " +
            prmSQL::SQLStr(payment->VQLString()).str() + ")");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (541, 'صندوق المبيعات'), (542, 'درج الكاشير')");
    }
    void SetUp() override {
        stctest::TstcBgFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Kind(stctest::bgSale)->SetTaxPrice(true);
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        stcDBForms::Dialogs() = stcDBForms::TFormDialogs();
        prmEngines::Validator()->Clear();
        if (TprmCustomOption* option = prmEngines::OptionManager()->GetOption("aoptMunAllowDelete"))
            option->SetValue("False");
        stctest::TstcBgFirmTest::TearDown();
    }

    TbfBillForm* Open(Integer vKind, Int64 vID = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return vqetest::OpenForm<TbfBillForm>(params);
    }
    // A new bill of the form's kind for customer 501 in warehouse 101 on
    // 2024-03-05, with the lines given as (material, quantity, price).
    struct TLine {
        Integer Material;
        const char* Qnt;
        const char* Price;
    };
    void Enter(TbfBillForm& vForm, const std::vector<TLine>& vLines, const char* vDiscount = "") {
        vForm.New();
        prmdbformtest::Drain();
        ASSERT_EQ(vForm.DBState(), dbsNew);
        vForm.AccEdit.SetText("501");
        vForm.WarehouseEdit.SetText("101");
        vForm.DateEdit.SetAsDate(stctest::WriterDay(5));
        vForm.NoteEdit.SetText("فاتورة نقدية – عميل 7");
        vForm.DiscountEdit.SetText(vDiscount);
        TstcBilItemsGrid& grid = *vForm.Grid;
        grid.SetBilWarehouse(101);
        grid.SetBilDate(stctest::WriterDay(5));
        for (size_t i = 0; i < vLines.size(); ++i) {
            const Integer row = static_cast<Integer>(i);
            Pick(grid, grid.BtmElementCol, row, vLines[i].Material);
            Pick(grid, grid.UnityCol, row, 50, "Piece");
            Type(grid, grid.QntCol, row, vLines[i].Qnt);
            if (vLines[i].Price != nullptr) Type(grid, grid.PriceCol, row, vLines[i].Price);
        }
    }
    // Posts; what the post's refusal said, empty when it raised none.
    std::string Refusal(TbfBillForm& vForm) {
        std::string said;
        try {
            vForm.Post();
        } catch (const std::exception& e) {
            said = e.what();
        }
        prmdbformtest::Drain();
        return said;
    }
    // Posts; the saved bill's id, 0 when it was not saved.
    Int64 Post(TbfBillForm& vForm) {
        vForm.Post();
        prmdbformtest::Drain();
        return vForm.DBState() == dbsBrowse ? vForm.ID() : 0;
    }
    std::string Joined(const std::vector<std::string>& vTexts) {
        std::string all;
        for (const std::string& text : vTexts)
            all += text + "\n";
        return all;
    }
};

// ---------------------------------------------------------------- the main road

TEST_F(TstcDBFormsTest, ASalePostedThroughTheFormStoresHeaderLinesMovementAndVoucher) {
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
    EXPECT_EQ(form->BilCurCredit(), stctest::WriterMoney("260"));
    EXPECT_EQ(form->BilCurDebit(), Currency());
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    const std::string id = std::to_string(bill);

    EXPECT_EQ(Sql("select concat_ws(' ', \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", \"BilCurCredit\", "
                  "\"BilCurDebit\", \"BilCredit\", \"BilCount\", \"BilNote\") from \"Bills\" where \"BilID\" = " + id),
              "41 501 101 260.0000 0.0000 260.0000 2 فاتورة نقدية – عميل 7");
    // Stored with the sign of a line leaving stock.
    EXPECT_EQ(Sql("select string_agg(concat_ws(' ', \"BtmElement\", \"BtmCredit\", \"BtmTax\", \"BtmCurTotal\"), "
                  "', ' order by \"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " + id),
              "4 2.0000 -30.0000 -230.0000, 3 3.0000 -3.9130 -30.0000");
    EXPECT_EQ(Sql("select trim_scale(sum(\"MhtCredit\")) from \"MatWhrTotals\" where \"MhtWarehouse\" = 101"), "5");
    EXPECT_EQ(Sql("select string_agg(concat(i.\"ItmAccount\", case when i.\"ItmCurDebit\" <> 0 then '+' || "
                  "trim_scale(i.\"ItmCurDebit\") else '-' || trim_scale(i.\"ItmCurCredit\") end), ' ' order by "
                  "i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\") from \"VouItems\" i join \"Vouchers\" v "
                  "on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 41 and v.\"VouRefID\" = " + id),
              "501+33.913 501+226.087 510-226.087 520-33.913");
    // The form reads the saved bill back.
    EXPECT_EQ(form->BilCount(), 2);
    EXPECT_FALSE(form->IsHiddenItems());
    EXPECT_EQ(form->Grid->RowCount() >= 2, true);
}

// A driver of the tests' own (GUID "bfEInvoiceDriver"): it makes a kind e-invoiced.
class TbfEInvoiceDriver : public TstcEInvoice {
public:
    using TstcEInvoice::TstcEInvoice;
    std::string ClassName() const override { return "TbfEInvoiceDriver"; }
};

// The firm's e-invoice options round each line's tax to hundredths: the
// 3 x 10.00 line (its prices have the tax in them) keeps the 30.00 typed
// and takes 3.91 of tax out of it where 3.913 was in it, so the bill carries
// VAT 33.91 and 260.00 in all, in the header, the lines and the voucher.
TEST_F(TstcDBFormsTest, AnEInvoicedKindWithRoundTaxStoresTheRoundedTax) {
    stcClasses::RegisterEInvoiceDriver<TbfEInvoiceDriver>();
    struct TUnregister {
        ~TUnregister() { stcClasses::UnregisterEInvoiceDriver("bfEInvoiceDriver"); }
    } unregister;
    TEinvOptions options;
    options.RoundTax = true;
    options.Save(Transaction());
    TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
    kind->GetOptions()->SetAsString("EnvgUUID", "agent-bf");
    kind->GetOptions()->SetAsString("EnvgGuid", "bfEInvoiceDriver");
    ASSERT_NE(kind->EInvoice(), nullptr);
    TbfBillForm* form = Open(stctest::bgSale);
    // The list prices, 115.00 and 10.00 with the tax in them; the unit is
    // chosen again once the quantities stand, which rounds each line anew.
    Enter(*form, {{4, "2", nullptr}, {3, "3", nullptr}});
    for (Integer row = 0; row < 2; ++row)
        Pick(*form->Grid, form->Grid->UnityCol, row, 50, "Piece");
    form->Grid->SetActiveRow(1);
    EXPECT_EQ(form->Grid->TaxCol->AsCurrency(), stctest::WriterMoney("3.91"));
    EXPECT_EQ(form->Grid->TotalCol->AsCurrency(), stctest::WriterMoney("30"));
    ASSERT_TRUE(form->Grid->IsEInvoice());
    EXPECT_EQ(form->ItemsTax(), stctest::WriterMoney("33.91"));
    // Should the rounding show as a line discount on these materials, which
    // allow none, the administrator is warned and goes on.
    Messages->Answer = mrIgnore;
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    const std::string id = std::to_string(bill);
    EXPECT_EQ(Sql("select concat_ws(' ', \"BilCurCredit\", \"BilCount\") from \"Bills\" where \"BilID\" = " + id),
              "260.0000 2");
    EXPECT_EQ(Sql("select concat_ws(' ', sum(\"BtmTax\"), sum(\"BtmCurTotal\")) from \"BilItems\" where "
                  "\"BtmMaster\" = " + id),
              "-33.9100 -260.0000");
    EXPECT_EQ(Sql("select string_agg(concat(i.\"ItmAccount\", case when i.\"ItmCurDebit\" <> 0 then '+' || "
                  "trim_scale(i.\"ItmCurDebit\") else '-' || trim_scale(i.\"ItmCurCredit\") end), ' ' order by "
                  "i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\") from \"VouItems\" i join \"Vouchers\" v "
                  "on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 41 and v.\"VouRefID\" = " + id),
              "501+33.91 501+226.09 510-226.09 520-33.91");
}

TEST_F(TstcDBFormsTest, ARefusedVoucherLeavesNothingAndTheFormInItsEntries) {
    Run("create function bf_refuse() returns trigger language plpgsql as $$ begin raise exception 'لا سندات اليوم'; "
        "end $$");
    Run("create trigger bf_refuse before insert on \"Vouchers\" for each row execute function bf_refuse()");
    Kind(stctest::bgSale)->SetCashPayMuniment(13);
    Kind(stctest::bgSale)->SetInternalPay(true);
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
    EXPECT_ANY_THROW(form->Post());
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(form->AccEdit.Text(), "501");
    EXPECT_EQ(form->BilCurCredit(), stctest::WriterMoney("260"));
    EXPECT_EQ(Sql("select (select count(*) from \"Bills\" where \"BilID\" <> 900) || ' ' || (select count(*) from "
                  "\"BilItems\" where \"BtmMaster\" <> 900) || ' ' || (select count(*) from \"Vouchers\") || ' ' || "
                  "(select count(*) from \"Payments\") || ' ' || (select coalesce(sum(\"MhtCredit\"), 0) from "
                  "\"MatWhrTotals\")"),
              "0 0 0 0 0");
}

// The first save is refused by the database (a voucher of a locked account,
// in the user's language); once the cause is gone the same entries save, with
// a journal of their own, and the user sees no other error.
TEST_F(TstcDBFormsTest, ARefusedSaveLeavesTheBillSavableAndTheNextSaveStoresIt) {
    Run("create table bf_locked (account integer)");
    Run("insert into bf_locked values (501)");
    Run("create function bf_refuse_locked() returns trigger language plpgsql as $$ begin if exists (select 1 from "
        "bf_locked) then raise exception 'الحساب 501 مقفل'; end if; return new; end $$");
    Run("create trigger bf_refuse_locked before insert on \"Vouchers\" for each row execute function "
        "bf_refuse_locked()");
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
    const std::string refusal = Refusal(*form);
    EXPECT_NE(refusal.find("الحساب 501 مقفل"), std::string::npos) << refusal;
    ASSERT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(form->Journal(), 0) << "the journal of the rolled-back insert is gone";
    EXPECT_EQ(Sql("select count(*) from \"Journals\""), "0");

    Run("delete from bf_locked");
    Messages->Shown.clear();
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    EXPECT_EQ(Messages->Shown, std::vector<std::string>{});
    const std::string id = std::to_string(bill);
    EXPECT_EQ(Sql("select concat_ws(' ', b.\"BilCurCredit\", j.\"JurRefID\" = b.\"BilID\", (select count(*) from "
                  "\"Vouchers\" v where v.\"VouRefID\" = b.\"BilID\")) from \"Bills\" b join \"Journals\" j on "
                  "j.\"JurID\" = b.\"BilJournal\" where b.\"BilID\" = " + id),
              "260.0000 t 1");
}

// The database refuses a save for a reason of its own: a foreign key (the
// customer is not among those a rule allows), a check and a not-null
// constraint added to the firm. The user is told which kind of refusal it
// was in the language of the client, never in the database's English; a
// check names its constraint. Each time the form stays on its entries and,
// the rule gone, the same bill saves.
TEST_F(TstcDBFormsTest, ADatabasesRefusalOfASaveIsToldInTheUsersLanguage) {
    struct TbfRefusal {
        const char* Rule;
        const char* Undo;
        const char* Arabic;
        const char* English;
    };
    const TbfRefusal refusals[] = {
        {"create table bf_customers (account integer primary key); alter table \"Bills\" add constraint "
         "bf_known_customer foreign key (\"BilAccount\") references bf_customers not valid",
         "alter table \"Bills\" drop constraint bf_known_customer; drop table bf_customers",
         "تعذر الحفظ: يشير المستند إلى بيانات لم تعد موجودة، اخترها من جديد",
         "Cannot save: the document refers to data that no longer exists; choose it again"},
        {"alter table \"Bills\" add constraint bf_one_line check (\"BilCount\" < 2) not valid",
         "alter table \"Bills\" drop constraint bf_one_line",
         "تعذر الحفظ: رفضت قاعدة البيانات قيمة لا تقبلها (bf_one_line)",
         "Cannot save: the database refused a value it does not accept (bf_one_line)"},
        {"update \"Bills\" set \"BilDoc\" = '' where \"BilDoc\" is null; alter table \"Bills\" alter column "
         "\"BilDoc\" set not null",
         "alter table \"Bills\" alter column \"BilDoc\" drop not null", "تعذر الحفظ: حقل مطلوب فارغ",
         "Cannot save: a required field is empty"},
    };
    // The statements of a rule, one by one.
    const auto runAll = [this](std::string_view vStatements) {
        for (size_t at = 0; at < vStatements.size();) {
            const size_t end = std::min(vStatements.find("; ", at), vStatements.size());
            Run(std::string(vStatements.substr(at, end - at)));
            at = end + 2;
        }
    };
    // The database's own words go to the log.
    const auto log = std::make_shared<stctest::TstcLogLines>();
    const std::shared_ptr<ILogger> oldLogger = prmClasses::Log()->Logger();
    prmClasses::Log()->SetLogger(log);
    const struct TbfLoggerBack {
        std::shared_ptr<ILogger> Old;
        ~TbfLoggerBack() { prmClasses::Log()->SetLogger(Old); }
    } loggerBack{oldLogger};
    // What earlier tests logged while no logger was set reaches this one
    // first: not this test's refusals.
    prmdbformtest::Drain();
    log->Lines.clear();
    for (const char* language : {"Arabic", "English"}) {
        const prmlangtest::TShippedLanguage store(language);
        for (const TbfRefusal& refusal : refusals) {
            SCOPED_TRACE(std::string(language) + ": " + refusal.Rule);
            runAll(refusal.Rule);
            TbfBillForm* form = Open(stctest::bgSale);
            Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
            const std::string shown = Refusal(*form);
            EXPECT_EQ(shown, std::string(language) == "Arabic" ? refusal.Arabic : refusal.English);
            EXPECT_EQ(log->CountOf("refused: Postgre command: ERROR:"), 1) << ::testing::PrintToString(log->Lines);
            log->Lines.clear();
            ASSERT_EQ(form->DBState(), dbsNew);
            EXPECT_EQ(form->AccEdit.Text(), "501");
            runAll(refusal.Undo);
            Messages->Shown.clear();
            EXPECT_NE(Post(*form), 0) << Joined(Messages->Shown);
            Application()->FreeForm(form);
            prmdbformtest::Drain();
        }
    }
}

// The administrator edits a saved bill on the form: its Edit button is
// enabled and puts it into the edit state, where the button saves; a change
// typed into the header or into a line edits it too, and is stored.
TEST_F(TstcDBFormsTest, TheAdministratorEditsASavedBillOnTheForm) {
    TbfBillForm* form = Open(stctest::bgSale);
    TprmEditBtn* save = form->EditBtn();
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->Enabled()) << "no bill yet";
    Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    ASSERT_TRUE(Session->LoginUser()->IsAdmin);
    ASSERT_EQ(form->DBState(), dbsBrowse);
    EXPECT_TRUE(save->Enabled()) << "Edit on the saved bill";
    EXPECT_EQ(save->Caption(), prmLangs::_("prim->msgDBEdit", true));
    Messages->Shown.clear();
    save->Click();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsEdit) << Joined(Messages->Shown);
    EXPECT_TRUE(save->Enabled());
    form->NoteEdit.SetText("فاتورة نقدية – معدلة");
    prmdbformtest::Drain();
    EXPECT_EQ(Post(*form), bill) << Joined(Messages->Shown);
    EXPECT_EQ(Sql("select concat_ws(' ', \"BilNote\", \"BilCurCredit\", \"BilCount\") from \"Bills\" where \"BilID\" = " +
                  std::to_string(bill)),
              "فاتورة نقدية – معدلة 260.0000 2");
    // A quantity typed into a line of the saved bill edits it too.
    ASSERT_EQ(form->DBState(), dbsBrowse);
    EXPECT_FALSE(form->Grid->IsReadOnly());
    Type(*form->Grid, form->Grid->QntCol, 1, "4");
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsEdit) << Joined(Messages->Shown);
    EXPECT_TRUE(save->Enabled());
    EXPECT_EQ(Post(*form), bill) << Joined(Messages->Shown);
    EXPECT_EQ(Sql("select \"BilCurCredit\" from \"Bills\" where \"BilID\" = " + std::to_string(bill)), "270.0000");
}

// A new bill's lines have nothing stored to guard before its post, and its
// post deletes none; once posted and shown, they are guarded as any saved
// bill's: a line another user changed since refuses the next save, which
// leaves his change.
TEST_F(TstcDBFormsTest, ANewBillPostedOnTheFormGuardsItsLinesForTheNextSave) {
    // Every delete statement on the lines, whether or not it finds a row.
    Run("create table bf_line_deletes (n integer)");
    Run("create function bf_count_line_deletes() returns trigger language plpgsql as $$ begin insert into "
        "bf_line_deletes values (1); return null; end $$");
    Run("create trigger bf_count_line_deletes before delete on \"BilItems\" for each statement execute function "
        "bf_count_line_deletes()");
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    const std::string id = std::to_string(bill);
    const std::string lines = "select string_agg(\"BtmElement\" || 'x' || trim_scale(\"BtmCredit\") || ':' || "
                              "coalesce(\"BtmNote\", ''), ' ' order by \"BtmNumber\") from \"BilItems\" where "
                              "\"BtmMaster\" = " + id;
    EXPECT_EQ(Sql(lines), "4x2: 3x3:");
    EXPECT_EQ(Sql("select count(*) from bf_line_deletes"), "0") << "a new bill's post deletes no line";

    Run("update \"BilItems\" set \"BtmNote\" = 'غيّره مستخدم آخر' where \"BtmMaster\" = " + id +
        " and \"BtmNumber\" = 0");
    Messages->Shown.clear();
    Type(*form->Grid, form->Grid->QntCol, 1, "4");
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit) << Joined(Messages->Shown);
    const std::string told = Refusal(*form) + Joined(Messages->Shown);
    EXPECT_NE(form->DBState(), dbsBrowse) << "the save is refused";
    EXPECT_NE(told.find(prmDBCtrls::RecordChangedText()), std::string::npos) << told;
    EXPECT_EQ(Sql(lines), "4x2:غيّره مستخدم آخر 3x3:");
    EXPECT_EQ(Sql("select \"BilCurCredit\" from \"Bills\" where \"BilID\" = " + id), "260.0000");
}

// The attachments the form shows are its own journal's, however many the
// firm's other journals hold: after the post and when the bill is opened again.
TEST_F(TstcDBFormsTest, TheFormCountsOnlyItsOwnJournalsAttachmentsAfterThePost) {
    TbfBillForm* first = Open(stctest::bgSale);
    Enter(*first, {{3, "1", "10"}});
    const Int64 otherBill = Post(*first);
    ASSERT_NE(otherBill, 0) << Joined(Messages->Shown);
    const std::string other = std::to_string(first->Journal());
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    EXPECT_EQ(form->JurAttCount(), 0);
    const std::string journal = std::to_string(form->Journal());
    ASSERT_EQ(Sql("select \"BilJournal\" from \"Bills\" where \"BilID\" = " + std::to_string(bill)), journal);
    Run(stctest::TwoJournalsAttachments(journal, other));
    Type(*form->Grid, form->Grid->QntCol, 1, "4");
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit) << Joined(Messages->Shown);
    EXPECT_EQ(Post(*form), bill) << Joined(Messages->Shown);
    EXPECT_EQ(form->JurAttCount(), 2) << "after the post";
    TbfBillForm* again = Open(stctest::bgSale, bill);
    prmdbformtest::Drain();
    ASSERT_EQ(again->ID(), bill);
    EXPECT_EQ(again->JurAttCount(), 2) << "opened again";
    form->SetID(otherBill);
    EXPECT_EQ(form->JurAttCount(), 3);
}

// A saved bill tells the contacts of its voucher through the agenda with the
// kind's templates, those of a new bill on its first save and those of an
// edited one after: an SMS to each phone, an e-mail from the kind's account
// to each address; a kind without templates queues nothing.
TEST_F(TstcDBFormsTest, ASavedBillTellsItsCustomerWithTheKindsTemplatesOfANewThenOfAnEditedBill) {
    ASSERT_NE(agnAgent(), nullptr);
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
        "\"DscGuids\") values (31, 'الجوال', 0, 'Text', 'Phone', '{Accounts}'), (32, 'البريد', 0, 'Text', 'Email', "
        "'{Accounts}')");
    Run("update \"Accounts\" set \"AccIsContact\" = true where \"ElmID\" = 501");
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
        "\"DscdValue\") values ('Elements', 0, 501, 0, 31, '0551234567'), ('Elements', 0, 501, 1, 31, '0559876543'), "
        "('Elements', 0, 501, 2, 32, 'noor@example.com')");
    Run("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\") values (5, 'فاتورة جديدة', 'جديدة "
        "%MunName% #%ID%: %Value%'), (6, 'فاتورة معدلة', 'معدلة #%ID%: %Value%'), (7, 'فاتورتكم', '<p>%Account%: "
        "%Value%</p>')");
    Run("insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") values (7, 'المبيعات', "
        "'sales@example.org')");
    Run("insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") select \"ElmID\", 7, 0 from "
        "\"Users\" where \"UsrLoginName\" = '" + std::string(vqetest::sAdminName) + "'");
    // Saved: the agenda's queueing may read the session's kinds again.
    const auto setTemplates = [this](Integer vNewSMS, Integer vEditSMS, Integer vAccount, Integer vNewEmail) {
        TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
        ASSERT_NE(kind, nullptr);
        kind->SetNewSMSTemplate(vNewSMS);
        kind->SetEditSMSTemplate(vEditSMS);
        kind->SetEmailAccount(vAccount);
        kind->SetNewEmailTemplate(vNewEmail);
        kind->SetEditEmailTemplate(0);
        kind->Save();
    };
    setTemplates(5, 6, 7, 7);
    const std::string smss = "select coalesce(string_agg(concat_ws('|', \"SmsNumber\", \"SmsContact\", "
                             "\"SmsRefMuniment\", \"SmsRefID\", \"SmsRefData\", \"SmsMessage\"), E'\\n' order by "
                             "\"SmsID\"), '') from \"SMSs\"";
    const std::string emails = "select coalesce(string_agg(concat_ws('|', \"EmlAddress\", \"EmlSubject\", "
                               "\"EmlBody\"), E'\\n' order by \"DocID\"), '') from \"viewEmails\"";

    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    const std::string id = std::to_string(bill);
    const std::string voucher =
        Sql("select \"VouID\" from \"Vouchers\" where \"VouMuniment\" = 41 and \"VouRefID\" = " + id);
    const std::string refs = "501|41|" + id + "|" + voucher + "|";
    const std::string newText = "جديدة فاتورة مبيعات #" + id + ": " + prmUtils::MoneyToStr(stctest::WriterMoney("260"));
    EXPECT_EQ(Sql(smss), "0551234567|" + refs + newText + "\n0559876543|" + refs + newText);
    EXPECT_EQ(Sql(emails), "noor@example.com|فاتورتكم|<p>شركة النور للتجارة: " +
                               prmUtils::MoneyToStr(stctest::WriterMoney("260")) + "</p>");

    Type(*form->Grid, form->Grid->QntCol, 1, "4");
    prmdbformtest::Drain();
    ASSERT_EQ(Post(*form), bill) << Joined(Messages->Shown);
    const std::string editText = "معدلة #" + id + ": " + prmUtils::MoneyToStr(stctest::WriterMoney("270"));
    EXPECT_EQ(Sql(smss), "0551234567|" + refs + newText + "\n0559876543|" + refs + newText + "\n0551234567|" + refs +
                             editText + "\n0559876543|" + refs + editText);
    EXPECT_EQ(Sql("select count(*) from \"viewEmails\""), "1") << "no e-mail template of an edited bill";

    setTemplates(0, 0, 7, 0);
    Type(*form->Grid, form->Grid->QntCol, 1, "5");
    prmdbformtest::Drain();
    ASSERT_EQ(Post(*form), bill) << Joined(Messages->Shown);
    EXPECT_EQ(Sql("select count(*) from \"SMSs\""), "4");
    EXPECT_EQ(Sql("select count(*) from \"viewEmails\""), "1");
}

TEST_F(TstcDBFormsTest, ASavedSaleOnTheFormInBothReadingDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
    } cases[] = {{"Arabic", bdRightToLeft, "stc-bill-form-rtl.png"}, {"English", bdLeftToRight, "stc-bill-form-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode);
        TbfBillForm* form = Open(stctest::bgSale);
        form->SetBiDiMode(Application()->BiDiMode());
        // The header and the lines beside the form's side panel.
        const Integer left = 170;
        form->SetBounds(0, 0, 1180, 360);
        form->AccEdit.SetBounds(left, 10, 200, 24);
        form->WarehouseEdit.SetBounds(left + 210, 10, 200, 24);
        form->DateEdit.SetBounds(left + 420, 10, 160, 24);
        form->NoteEdit.SetBounds(left + 590, 10, 400, 24);
        form->DiscountEdit.SetBounds(left, 40, 200, 24);
        form->Grid->SetBiDiMode(Application()->BiDiMode());
        form->Grid->SetBounds(left, 74, 1000, 270);
        form->Grid->BtmElementCol->SetWidth(320);
        form->Grid->PriceCol->SetWidth(90);
        Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
        ASSERT_NE(Post(*form), 0) << Joined(Messages->Shown);
        EXPECT_EQ(form->Grid->QntCol->DisplayText(), c.Mode == bdLeftToRight ? "Quantity" : "الكمية");
        vqetest::SaveShownPicture(*form, pictures, c.Picture);
    }
}

// ---------------------------------------------------------------- internal payment

TEST_F(TstcDBFormsTest, TheInternalPaymentIsWrittenInTheSaveAndPrintedAfterTheCommit) {
    TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
    kind->SetCashPayMuniment(13);
    kind->SetInternalPay(true);
    bool asked = false;
    stcDBForms::Dialogs().PayInternal = [&asked](TInternalPayData&) { return asked = true; };
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    EXPECT_FALSE(asked) << "InternalPay without ShowInternalPay asks nothing";
    const std::string id = std::to_string(bill);
    EXPECT_EQ(Sql("select count(*) || ' ' || trim_scale(sum(\"PayValue\")) from \"Payments\" where \"PayRefID\" = " +
                  id),
              "1 260");
    ASSERT_EQ(form->Printed.size(), 1u);
    EXPECT_FALSE(form->PrintedInTransaction) << "printed only once the save committed";
    EXPECT_EQ(Sql("select \"PayRefID\" from \"Payments\" where \"PayID\" = " + std::to_string(form->Printed[0])), id);
    // The payments the form lists after the post are the journal's stored
    // ones, read once the saved bill was read back.
    ASSERT_EQ(form->JurPayments().size(), 1u);
    std::string listed;
    std::string ids;
    for (const TDataKeyArrayRec& pay : form->JurPayments()) {
        listed += (listed.empty() ? "" : " ") + std::to_string(pay.Tag) + ":" + std::to_string(pay.Data);
        ids += (ids.empty() ? "" : ", ") + std::to_string(pay.Tag);
    }
    const std::string journal = std::to_string(form->Journal());
    EXPECT_EQ(listed, Sql("select string_agg(\"PayID\" || ':' || \"PayMuniment\", ' ' order by \"PayID\") from "
                          "\"Payments\" where \"PayJournal\" = " + journal));
    EXPECT_EQ(Sql("select trim_scale(sum(\"PayValue\")) from \"Payments\" where \"PayID\" in (" + ids + ")"), "260");
    TbfBillForm* again = Open(stctest::bgSale, bill);
    prmdbformtest::Drain();
    ASSERT_EQ(again->JurPayments().size(), 1u) << "opened again";
    EXPECT_EQ(again->JurPayments()[0].Tag, form->JurPayments()[0].Tag);
}

// A refused save of a paid bill, then the bill read back as it is stored:
// its payments are listed again, and after a save that goes through too.
TEST_F(TstcDBFormsTest, APaidBillReadBackAfterARefusedSaveListsItsPayments) {
    TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
    kind->SetCashPayMuniment(13);
    kind->SetInternalPay(true);
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    const std::string payment =
        Sql("select \"PayID\" from \"Payments\" where \"PayRefID\" = " + std::to_string(bill));
    ASSERT_EQ(form->JurPayments().size(), 1u);
    Run("create function bf_refuse_edit() returns trigger language plpgsql as $$ begin raise exception "
        "'الفاتورة مقفلة للتعديل'; end $$");
    Run("create trigger bf_refuse_edit before update on \"Bills\" for each row execute function bf_refuse_edit()");
    const auto listed = [&] {
        std::string text;
        for (const TDataKeyArrayRec& pay : form->JurPayments())
            text += (text.empty() ? "" : " ") + std::to_string(pay.Tag) + ":" + std::to_string(pay.Data);
        return text;
    };
    for (int refused = 0; refused < 2; ++refused) {
        SCOPED_TRACE(refused);
        form->Edit();
        prmdbformtest::Drain();
        ASSERT_EQ(form->DBState(), dbsEdit);
        Type(*form->Grid, form->Grid->QntCol, 0, "3");
        prmdbformtest::Drain();
        const std::string refusal = Refusal(*form);
        EXPECT_NE(refusal.find("الفاتورة مقفلة للتعديل"), std::string::npos) << refusal;
        ASSERT_EQ(form->DBState(), dbsEdit);
        ASSERT_TRUE(form->Cancel());
        prmdbformtest::Drain();
        ASSERT_EQ(form->DBState(), dbsBrowse);
        EXPECT_EQ(form->ID(), bill);
        EXPECT_EQ(listed(), payment + ":13") << "read with the bill read back";
    }
    Run("drop trigger bf_refuse_edit on \"Bills\"");
    form->Edit();
    prmdbformtest::Drain();
    Type(*form->Grid, form->Grid->QntCol, 0, "3");
    prmdbformtest::Drain();
    ASSERT_EQ(Post(*form), bill) << Joined(Messages->Shown);
    EXPECT_EQ(listed(), payment + ":13") << "read once with the saved bill read back";
}

// A sale paid in the bill takes its cash into the payment kind's moving
// account, else the user's cash box, else the cash account on the bill
// kind's accounts page: on a new firm, whose kinds start with their accounts
// empty, the last is the one the administrator typed. The payment's voucher
// is balanced at the bill's net, as psql reads it. With no cash box named
// anywhere the save is refused whole, in the user's language, and nothing of
// it is stored.
TEST_F(TstcDBFormsTest, ASalePaidInTheBillTakesItsCashIntoACashBoxOrIsRefusedWhole) {
    TAccAgent* accounts = vqaClasses::AccAgent();
    ASSERT_NE(accounts, nullptr);
    const struct TbfUserCashBack {
        TAccAgent& Agent;
        Integer Cash;
        ~TbfUserCashBack() { Agent.UserOptions.AccCash = Cash; }
    } userCashBack{*accounts, accounts->UserOptions.AccCash};
    TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
    kind->SetInternalPay(true);
    kind->SetShowInternalPay(true);
    // The cashier takes 300 for the bill.
    stcDBForms::Dialogs().PayInternal = [](TInternalPayData& vData) {
        vData.Paid = stctest::WriterMoney("300");
        return true;
    };
    const std::string stored = "select (select count(*) from \"Bills\") || ' ' || (select count(*) from \"BilItems\") "
                               "|| ' ' || (select count(*) from \"Vouchers\") || ' ' || (select count(*) from "
                               "\"Payments\") || ' ' || (select count(*) from \"Journals\") || ' ' || (select "
                               "coalesce(sum(\"MhtCredit\"), 0) from \"MatWhrTotals\")";
    const struct {
        const char* Trace;
        Integer PayKind, UserCash, KindCash;
        const char* CashBox; // nullptr: refused
    } cases[] = {
        {"the payment kind's moving account", 15, 542, 541, "540"},
        {"the user's cash box", 14, 542, 541, "542"},
        {"a new firm: the bill kind's cash account", 14, 0, 541, "541"},
        {"no cash box anywhere", 14, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        kind->SetCashPayMuniment(c.PayKind);
        kind->SetAccCash(c.KindCash);
        accounts->UserOptions.AccCash = c.UserCash;
        TbfBillForm* form = Open(stctest::bgSale);
        Enter(*form, {{4, "2", "115"}, {3, "3", "10"}}, "8.45");
        if (c.CashBox == nullptr) {
            const std::string before = Sql(stored);
            const struct {
                const char *Language, *Message;
            } refusals[] = {
                {"Arabic", "لا يمكن حفظ الدفعة \"سند دفع\": لم يحدد حساب الحركة (الصندوق)، حدده في حسابات نوع الدفع أو "
                           "نوع الفاتورة"},
                {"English", "Cannot save the payment \"سند دفع\": it has no moving account (the cash box); choose one "
                            "among the accounts of the payment kind or of the bill kind"},
            };
            for (const auto& refusal : refusals) {
                SCOPED_TRACE(refusal.Language);
                const prmlangtest::TShippedLanguage store(refusal.Language);
                const std::string shown = Refusal(*form);
                EXPECT_EQ(shown, refusal.Message);
                EXPECT_EQ(form->DBState(), dbsNew) << "the bill stays on the screen";
                EXPECT_EQ(form->AccEdit.Text(), "501");
                EXPECT_EQ(Sql(stored), before) << "neither the bill nor its payment stored";
            }
            continue;
        }
        const Int64 bill = Post(*form);
        ASSERT_NE(bill, 0) << Joined(Messages->Shown);
        const std::string id = std::to_string(bill);
        // What the customer owes for the bill, as its own voucher posts it.
        const std::string net = Sql("select trim_scale(sum(i.\"ItmCurDebit\" - i.\"ItmCurCredit\")) from \"VouItems\" i "
                                    "join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 41 "
                                    "and v.\"VouRefID\" = " + id + " and i.\"ItmAccount\" = 501");
        // The prices hold their tax: 226.087 before it, less the discount of
        // 8.45 shared by the lines, with 15 % of what is left of each line.
        EXPECT_EQ(net, "250.2826");
        EXPECT_EQ(Sql("select string_agg(concat(i.\"ItmAccount\", case when i.\"ItmCurDebit\" <> 0 then '+' || "
                      "trim_scale(i.\"ItmCurDebit\") else '-' || trim_scale(i.\"ItmCurCredit\") end), ' ' order by "
                      "i.\"ItmAccount\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" join "
                      "\"Payments\" p on v.\"VouMuniment\" = p.\"PayMuniment\" and v.\"VouRefID\" = p.\"PayID\" "
                      "where p.\"PayRefID\" = " + id),
                  std::string("501-") + net + " " + c.CashBox + "+" + net)
            << "the cash box debited and the customer credited the bill's net";
        EXPECT_EQ(Sql("select trim_scale(\"PayValue\") || ' ' || \"PayAccMove\" || ' ' || \"PayAccount\" from "
                      "\"Payments\" where \"PayRefID\" = " + id),
                  net + " " + c.CashBox + " 501");
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

TEST_F(TstcDBFormsTest, ACreditKindStoresTheHeaderDiscountNegative) {
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}}, "5");
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    EXPECT_EQ(Sql("select trim_scale(\"BilDiscount\") from \"Bills\" where \"BilID\" = " + std::to_string(bill)),
              "-5");
    TbfBillForm* buy = Open(stctest::bgBuy);
    Enter(*buy, {{4, "2", "115"}}, "5");
    const Int64 purchase = Post(*buy);
    ASSERT_NE(purchase, 0) << Joined(Messages->Shown);
    EXPECT_EQ(Sql("select trim_scale(\"BilDiscount\") from \"Bills\" where \"BilID\" = " + std::to_string(purchase)),
              "5");
}

// ---------------------------------------------------------------- a line's total

namespace {

// Each line's tax and total as the grid shows them: "tax total; ...".
std::string bfLineFigures(TstcBilItemsGrid& vGrid) {
    std::string figures;
    for (Integer row = 0; row < vGrid.RowCount(); ++row) {
        if (vGrid.Columns()->GetIsEmpty(row)) continue;
        if (!figures.empty()) figures += "; ";
        figures += rtl::CurrToStr(vGrid.TaxCol->ReadRowValue<Currency>(row), rtl::InvariantFormatSettings()) + " " +
                   rtl::CurrToStr(vGrid.TotalCol->ReadRowValue<Currency>(row), rtl::InvariantFormatSettings());
    }
    return figures;
}

} // namespace

// The bill's discount of 5 on 51 and 30 of lines at 15 %: shares 3.1481 and
// 1.8519, taxed after them, 7.1778 and 4.2222. Each line's total is its
// amount before the discount with that tax (58.1778 and 34.2222, 92.40 in
// all, 87.40 to pay once the discount is off): before the save as the
// discount is typed, as stored, after the save and on the bill reopened,
// and again after a line changed the shares.
TEST_F(TstcDBFormsTest, ALinesTotalIsOneFigureBeforeAndAfterItsSaveWithItsShareOfTheBillsDiscount) {
    Kind(stctest::bgSale)->SetTaxPrice(false);
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "25.5"}, {3, "3", "10"}}, "5");
    const std::string discounted = "7.1778 58.1778; 4.2222 34.2222";
    EXPECT_EQ(bfLineFigures(*form->Grid), discounted) << "a discount typed before the lines";
    form->DiscountEdit.SetText("");
    EXPECT_EQ(bfLineFigures(*form->Grid), "7.65 58.65; 4.5 34.5") << "no discount";
    form->DiscountEdit.SetText("5");
    EXPECT_EQ(bfLineFigures(*form->Grid), discounted) << "a discount typed after them";
    EXPECT_EQ(form->ItemsTotal(), stctest::WriterMoney("92.4"));
    EXPECT_EQ(form->BilCurCredit(), stctest::WriterMoney("92.4"));
    EXPECT_EQ(form->BillCurValue(), stctest::WriterMoney("-87.4"));

    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    const std::string id = std::to_string(bill);
    const auto stored = [&] {
        return Sql("select string_agg(concat_ws(' ', trim_scale(-\"BtmTax\"), trim_scale(-\"BtmCurTotal\")), '; ' "
                   "order by \"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " + id);
    };
    EXPECT_EQ(stored(), discounted);
    EXPECT_EQ(Sql("select concat_ws(' ', \"BilCurCredit\", \"BilDiscount\") from \"Bills\" where \"BilID\" = " + id),
              "92.4000 -5.0000");
    EXPECT_EQ(bfLineFigures(*form->Grid), discounted) << "the saved bill read back";

    TbfBillForm* again = Open(stctest::bgSale, bill);
    EXPECT_EQ(bfLineFigures(*again->Grid), discounted) << "the bill reopened";
    EXPECT_EQ(again->BillCurValue(), stctest::WriterMoney("-87.4"));
    // 40 of the second line: shares 5 x 51 / 91 = 2.8022 and 2.1978.
    Type(*again->Grid, again->Grid->QntCol, 1, "4");
    prmdbformtest::Drain();
    const std::string changed = "7.2297 58.2297; 5.6703 45.6703";
    EXPECT_EQ(bfLineFigures(*again->Grid), changed);
    ASSERT_EQ(Post(*again), bill) << Joined(Messages->Shown);
    EXPECT_EQ(stored(), changed);
    EXPECT_EQ(bfLineFigures(*again->Grid), changed);
}

// A price typed with its VAT is stored without it (9.99 as the double
// nearest 8.68695652...): the bill reopened works the typed price back, so a quantity
// typed on its line totals quantity x 9.99 (79.92 for 8, where 8 x 8.6870
// with its tax gave 79.9201), and 7 x 2.35 = 16.45 (not 16.4499).
TEST_F(TstcDBFormsTest, ASavedLineOfAPriceWithItsVATKeepsThatPriceWhenItsQuantityChanges) {
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{3, "2", "9.99"}, {4, "3", "2.35"}});
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    TbfBillForm* again = Open(stctest::bgSale, bill);
    TstcBilItemsGrid& grid = *again->Grid;
    EXPECT_EQ(grid.PriceCol->ReadRowValue<double>(0), stcClasses::TaxExcludedPrice(9.99, Currency(15)))
        << "the price cell shows the price without its VAT";
    Type(grid, grid.QntCol, 0, "8");
    Type(grid, grid.QntCol, 1, "7");
    prmdbformtest::Drain();
    EXPECT_EQ(grid.TotalCol->ReadRowValue<Currency>(0), stctest::WriterMoney("79.92"));
    EXPECT_EQ(grid.TotalCol->ReadRowValue<Currency>(1), stctest::WriterMoney("16.45"));
    ASSERT_EQ(Post(*again), bill) << Joined(Messages->Shown);
    EXPECT_EQ(Sql("select string_agg(trim_scale(-\"BtmCurTotal\")::text, ' ' order by \"BtmNumber\") from "
                  "\"BilItems\" where \"BtmMaster\" = " + std::to_string(bill)),
              "79.92 16.45");
    EXPECT_EQ(Sql("select \"BilCurCredit\" from \"Bills\" where \"BilID\" = " + std::to_string(bill)), "96.3700");
}

// A total typed on a line of a price with its VAT stands as typed: the
// line's discount (or increment) rate takes quantity x price to it exactly,
// on the screen and as stored.
TEST_F(TstcDBFormsTest, ATotalTypedOnALineOfAPriceWithItsVATStandsExactly) {
    const struct {
        Integer Material;
        const char *Qnt, *Price, *Total;
    } lines[] = {{3, "7", "1.03", "6.5"},  {4, "3", "19.99", "50"},      {5, "2", "115", "229.99"},
                 {3, "1", "0.07", "0.05"}, {4, "3", "9.99", "31.0001"}, {5, "13", "2.35", "29.17"}};
    std::vector<TLine> typed;
    for (const auto& line : lines)
        typed.push_back({line.Material, line.Qnt, line.Price});
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, typed);
    TstcBilItemsGrid& grid = *form->Grid;
    std::string expected;
    for (size_t i = 0; i < std::size(lines); ++i) {
        Type(grid, grid.TotalCol, static_cast<Integer>(i), lines[i].Total);
        expected += std::string(i == 0 ? "" : " ") + lines[i].Total;
    }
    for (size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(grid.TotalCol->ReadRowValue<Currency>(static_cast<Integer>(i)), stctest::WriterMoney(lines[i].Total))
            << lines[i].Qnt << " x " << lines[i].Price;
    // The materials allow no line discount: the administrator is warned and goes on.
    Messages->Answer = mrIgnore;
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    EXPECT_EQ(Sql("select string_agg(trim_scale(-\"BtmCurTotal\")::text, ' ' order by \"BtmNumber\") from "
                  "\"BilItems\" where \"BtmMaster\" = " + std::to_string(bill)),
              expected);
}

// ---------------------------------------------------------------- refusals

TEST_F(TstcDBFormsTest, EditsAndDeletesAreRefusedForSourcedEInvoicedAndPartlyHiddenBills) {
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}, {3, "3", "10"}});
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    const std::string id = std::to_string(bill);
    prmEngines::OptionManager()->GetOption("aoptMunAllowDelete")->SetValue("True");
    const struct {
        const char* Case;
        std::string Setup;
        std::string Undo;
        std::string Message;
    } cases[] = {
        {"made from another document", "update \"Bills\" set \"BilRefID\" = 77 where \"BilID\" = " + id,
         "update \"Bills\" set \"BilRefID\" = null where \"BilID\" = " + id, std::string(stcDBForms::MsgErrorRefID)},
        {"e-invoiced",
         "insert into \"EInvoices\" (\"EinvRefID\", \"EinvRefMuniment\", \"EinvNumber\") values (" + id + ", 41, 'X1')",
         "delete from \"EInvoices\"", std::string(stcDBForms::MsgEinvoice)},
        {"lines hidden", "update \"Bills\" set \"BilCount\" = 3 where \"BilID\" = " + id,
         "update \"Bills\" set \"BilCount\" = 2 where \"BilID\" = " + id, std::string(vqaDBForms::MsgHiddenBands)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Case);
        Run(each.Setup);
        form->GoToID(iwCurrent);
        prmdbformtest::Drain();
        Messages->Shown.clear();
        EXPECT_FALSE(form->AcceptDBAction(pdaEdit));
        EXPECT_FALSE(form->AcceptDBAction(pdaDelete));
        ASSERT_EQ(Messages->Shown.size(), 2u);
        EXPECT_EQ(Messages->Shown[0], prmLangs::_(each.Message));
        EXPECT_EQ(Messages->Shown[1], prmLangs::_(each.Message));
        Run(each.Undo);
    }
    form->GoToID(iwCurrent);
    prmdbformtest::Drain();
    Messages->Shown.clear();
    EXPECT_TRUE(form->AcceptDBAction(pdaEdit)) << Joined(Messages->Shown);
}

TEST_F(TstcDBFormsTest, AnEInvoicedBillIsRefusedToAUserWhoIsNoAdministratorToo) {
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "1", "115"}});
    const Int64 bill = Post(*form);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    Run("insert into \"EInvoices\" (\"EinvRefID\", \"EinvRefMuniment\", \"EinvNumber\") values (" +
        std::to_string(bill) + ", 41, 'X2')");
    while (Application()->FormCount() > 0)
        Application()->FreeForm(Application()->Forms(0));
    Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", \"UsrRules\") "
        "values ('clerk', 'clerk', false, '" + vqeSessions::HashPassword("pw") + "', '[]')");
    prmEngines::Core()->Sessions()->Clear();
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
    params->GetParam("UserName")->SetAsString("clerk");
    params->GetParam("Password")->SetAsString("pw");
    std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
    Session = owned.get();
    prmEngines::Core()->Sessions()->Add(std::move(owned));
    ASSERT_TRUE(Session->Connect(params));
    ASSERT_FALSE(Session->LoginUser()->IsAdmin);
    TbfBillForm* clerk = Open(stctest::bgSale, bill);
    ASSERT_EQ(clerk->ID(), bill);
    ASSERT_EQ(clerk->EinvData()->ID != 0, true);
    Messages->Shown.clear();
    EXPECT_FALSE(clerk->AcceptDBAction(pdaEdit));
    ASSERT_EQ(Messages->Shown.size(), 1u) << "refused by the bill form, not only by the user's rights";
    EXPECT_EQ(Messages->Shown[0], prmLangs::_(stcDBForms::MsgEinvoice));
}

TEST(stcDBForms, TaxPeriodsOfThreeMonthsAreCalendarQuarters) {
    const struct {
        int Year, Month, Day, Months;
        Integer Period;
    } cases[] = {{2025, 1, 15, 3, 8100}, {2025, 3, 31, 3, 8100}, {2025, 4, 1, 3, 8101},
                 {2024, 12, 31, 3, 8099}, {2025, 12, 1, 12, 2025}, {2025, 1, 1, 12, 2025}, {2025, 6, 1, 0, 0}};
    for (const auto& each : cases) {
        SCOPED_TRACE(std::to_string(each.Year) + "-" + std::to_string(each.Month));
        EXPECT_EQ(stcDBForms::TaxPeriodOf(rtl::EncodeDate(Word(each.Year), Word(each.Month), Word(each.Day)),
                                          each.Months),
                  each.Period);
    }
}

TEST_F(TstcDBFormsTest, ABillOfAClosedTaxPeriodCanBeNeitherEditedNorDeleted) {
    Kind(stctest::bgSale)->SetTaxPeriod(3);
    prmEngines::OptionManager()->GetOption("aoptMunAllowDelete")->SetValue("True");
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "1", "115"}});
    form->DateEdit.SetAsDate(rtl::EncodeDate(2025, 1, 15));
    ASSERT_NE(Post(*form), 0) << Joined(Messages->Shown);
    const struct {
        int Year, Month, Day;
        bool Allowed;
    } cases[] = {{2025, 1, 1, true}, {2025, 3, 31, true}, {2025, 4, 1, false}, {2024, 12, 31, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(std::to_string(each.Month) + "/" + std::to_string(each.Day));
        form->ServerDay = rtl::EncodeDate(Word(each.Year), Word(each.Month), Word(each.Day));
        Messages->Shown.clear();
        EXPECT_EQ(form->AcceptDBAction(pdaEdit), each.Allowed);
        EXPECT_EQ(form->AcceptDBAction(pdaDelete), each.Allowed);
        if (!each.Allowed) {
            ASSERT_FALSE(Messages->Shown.empty());
            EXPECT_EQ(Messages->Shown[0], prmLangs::_(stcDBForms::MsgErrTaxPeriod));
        }
    }
}

// ---------------------------------------------------------------- validators

TEST_F(TstcDBFormsTest, AnEmptyWarehouseAndDateShowTogetherAndManyErrorsEndInMore) {
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{4, "2", "115"}});
    form->WarehouseEdit.SetText("");
    form->DateEdit.SetAsDate(0);
    Messages->Shown.clear();
    EXPECT_EQ(Post(*form), 0);
    EXPECT_NE(form->DBState(), dbsBrowse);
    ASSERT_EQ(Messages->Shown.size(), 1u) << Joined(Messages->Shown);
    EXPECT_NE(Messages->Shown[0].find(prmLangs::_("المستودع غير محدد")), std::string::npos);
    EXPECT_NE(Messages->Shown[0].find(prmLangs::_("التاريخ غير محدد")), std::string::npos);

    // Thirty lines without a quantity and no warehouse: 31 errors.
    TbfBillForm* many = Open(stctest::bgSale);
    std::vector<TLine> lines(30, TLine{3, "", nullptr});
    Enter(*many, lines);
    many->WarehouseEdit.SetText("");
    Messages->Shown.clear();
    EXPECT_EQ(Post(*many), 0);
    ASSERT_EQ(Messages->Shown.size(), 1u);
    std::vector<std::string> shown;
    std::string line;
    for (const char c : Messages->Shown[0] + "\r") {
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty()) shown.push_back(line);
        line.clear();
    }
    ASSERT_EQ(shown.size(), 30u) << Messages->Shown[0];
    EXPECT_EQ(shown.back(), prmLangs::_("default->msgMore"));
}

TEST_F(TstcDBFormsTest, TheDiscountLimitOfASaleWarnsAnAdministratorAtTheRate) {
    Agent->UserOptions.LimitDiscount = true;
    Agent->UserOptions.DiscountRate = stctest::WriterMoney("10");
    const struct {
        const char* Discount;
        Integer Answer; // to the warning box: Ignore or No
        bool Saved;
        bool Warned;
    } cases[] = {{"20", mrNo, true, false}, {"20.01", mrNo, false, true}, {"20.01", mrIgnore, true, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Discount + std::string(" answer ") + std::to_string(each.Answer));
        TbfBillForm* form = Open(stctest::bgSale);
        Enter(*form, {{3, "20", "10"}}, each.Discount);
        // The lines total 200 before the discount lowers their VAT: what
        // the discount is measured against.
        ASSERT_EQ(form->Grid->UndiscountedTotal(), stctest::WriterMoney("200"));
        Messages->Shown.clear();
        Messages->Kinds.clear();
        Messages->Answer = each.Answer;
        EXPECT_EQ(Post(*form) != 0, each.Saved) << Joined(Messages->Shown);
        bool warned = false;
        for (size_t i = 0; i < Messages->Shown.size(); ++i)
            warned = warned || Messages->Shown[i].find(prmLangs::_("تجاوز نسبة الحسم")) != std::string::npos;
        EXPECT_EQ(warned, each.Warned);
        Messages->Answer = 6;
    }
}

TEST_F(TstcDBFormsTest, ADiscountAboveTheLinesIsAnError) {
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {{3, "2", "10"}}, "20.01");
    Messages->Shown.clear();
    EXPECT_EQ(Post(*form), 0);
    ASSERT_EQ(Messages->Shown.size(), 1u);
    EXPECT_NE(Messages->Shown[0].find(prmLangs::_("الحسم اكبر من قيمة الفاتورة")), std::string::npos);
}

// ---------------------------------------------------------------- totals

TEST_F(TstcDBFormsTest, TotalsFollowTheDirectionAndTheRoundingText) {
    Kind(stctest::bgBuy)->SetTaxPrice(true);
    TbfBillForm* buy = Open(stctest::bgBuy);
    Enter(*buy, {{3, "1", "10.10"}});
    EXPECT_EQ(buy->BilCurCredit(), Currency());
    EXPECT_EQ(buy->BilCurDebit(), stctest::WriterMoney("10.1"));
    EXPECT_EQ(buy->BilRound(), Currency()) << "no rounding text";
    Kind(stctest::bgBuy)->SetRoundText("+0.25");
    EXPECT_EQ(buy->BilRound(), stctest::WriterMoney("-0.15"));
    EXPECT_EQ(buy->InternalBillCurValue(), stctest::WriterMoney("10.25"));

    TbfBillForm* sale = Open(stctest::bgSale);
    Enter(*sale, {{3, "1", "10"}, {4, "2", "10"}, {5, "3", "10"}, {6, "4", "10"}});
    const Int64 bill = Post(*sale);
    ASSERT_NE(bill, 0) << Joined(Messages->Shown);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(Session);
    params->AddValue("Muniment", TValue::From(Integer{stctest::bgSale}));
    params->AddValue("ID", TValue::From(bill));
    params->AddValue("Number", TValue::From(Integer{3}));
    sale->UpdateParams(params);
    prmdbformtest::Drain();
    EXPECT_EQ(sale->Grid->CurRow(), 3);
}

TEST_F(TstcDBFormsTest, PickedMaterialsBecomeLinesOfTheGridUnlessItIsReadOnly) {
    stcDBForms::Dialogs().SelectMaterials = [](std::vector<Integer>& vMaterials) {
        vMaterials = {3, 4, 999};
        return true;
    };
    TbfBillForm* form = Open(stctest::bgSale);
    Enter(*form, {});
    form->InsertMaterialsClick(nullptr);
    Integer lines = 0;
    for (Integer row = 0; row < form->Grid->RowCount(); ++row)
        if (form->Grid->RowMatData(row) != nullptr) ++lines;
    EXPECT_EQ(lines, 2) << "the unknown material is skipped";
    form->Grid->SetReadOnly(true);
    form->InsertMaterialsClick(nullptr);
    lines = 0;
    for (Integer row = 0; row < form->Grid->RowCount(); ++row)
        if (form->Grid->RowMatData(row) != nullptr) ++lines;
    EXPECT_EQ(lines, 2) << "a read-only grid takes none";
}

TEST_F(TstcDBFormsTest, WithoutALinesGridTheTotalsAreZero) {
    auto* form = TprmForm::CreateAs<TstcBilMunimentForm>();
    EXPECT_EQ(form->ItemsTotal(), Currency());
    EXPECT_EQ(form->ItemsTax(), Currency());
    EXPECT_EQ(form->BilCurDebit(), Currency());
    EXPECT_EQ(form->ItemsGrid(), nullptr);
}

} // namespace
