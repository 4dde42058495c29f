// Medical service bills on a firm of the test PostgreSQL: the tax of a bill
// from its service's class or its patient's, the MdblTaxes rows and the
// voucher lines (read back with SQL, debit equal to credit), a rewrite, a
// bill of no amount, the amount due and the one-call bill with its payment,
// and the bill look-ups and states.

#include "modules/medical/medClasses.h"
#include "modules/medical/medClassesBills.h"
#include "modules/medical/tests/medFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/services/srvClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The bills run through a descendant of the medical agent too; LogIn() finds it by the base type.
class TBillsMedAgent : public TmedAgent {
public:
    using TmedAgent::TmedAgent;
    std::string ClassName() const override { return "TBillsMedAgent"; }
};

// Invariant settings keep the decimal point a point, whatever the locale of the machine.
Currency BillMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// Four decimals, the scale PostgreSQL prints for the amounts below, so a value in memory and a
// stored one can be compared as texts: 115 is "115.0000" on both sides.
std::string Fixed4(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// The id of the kind inserted in SetUp(). VoucherLines() and VoucherBalance() repeat it as a
// literal 41, so the three must change together. The VAT account is also 41, but that is a row of
// another table.
constexpr Integer kBillKind = 41;
// Patients: 31 without a class, 32 in class 1 ("VAT 15"), 33 in class 3.
constexpr Integer kPatient = 31;
// Has a class of its own, which applies when the service has none: 50 for advice is taxed 7.5.
constexpr Integer kPatientVat = 32;
// Class 3 differs from the class of the checkup, so the tests can see which of the two was taken.
constexpr Integer kPatientZero = 33;
// Services, all income (direction 1) on account 40.
constexpr Integer kCheckup = 100;  // 100, class 1
// The discount comes off before the tax: 200 - 20 = 180, the tax of 15 % is 27 and 207 is due.
constexpr Integer kCleaning = 101; // 200 less 10 %, class 1
// Two taxes on the same base: 180 x 15 % = 27 and 180 x 5 % = 9, together 36. The 5 % is not taken
// on top of the 15 %.
constexpr Integer kXRay = 102;     // 180, class 2 ("VAT+5")
constexpr Integer kAdvice = 103;   // 50, no class
// The tax of 0 % leaves a tax row but no voucher line.
constexpr Integer kFilling = 104;  // 100, class 3 (15 % and a tax of 0 %)
// Of the two taxes in class 1 the one of direction -1 applies here, and the voucher's sides are
// swapped.
constexpr Integer kLab = 105;      // 100, class 1, an expense (direction -1)

// Holds the firm, its price list and its taxes, and reads results back with SQL. A test logs in
// through LogIn(), after any change of the seed rows it needs.
class TmedBillsTest : public ::testing::Test {
protected:
    // The seed rows and the tests' expected texts belong together: changing a price, rate or
    // account id here changes the voucher and tax texts below.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Firm = std::make_unique<medtest::TMedicalFirm>(false);
        ASSERT_TRUE(Firm->Made);
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Firm->Connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        RegisterAgents<TBillsMedAgent>("TBillsMedAgent");
        // The services and the accounting agents are opened beside the medical one, and all three
        // are registered before the log-in.
        RegisterAgents<TsrvAgent>("TsrvAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        // The firm may already have these currencies, and then its own rows stay.
        Firm->Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), "
                  "(2, 'دولار', 3.75) on conflict do nothing");
        Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (11, 'عيادة الأسنان'), "
                  "(12, 'عيادة الباطنية')");
        Firm->Run("insert into \"Clinics\" (\"ClncID\") values (11), (12)");
        // 31 to 33 are patients, 40 the income of the services, 41 to 43 the accounts of the
        // taxes, 44 and 45 the two sides of an expense and 900 the cash account.
        Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (21, 'د. سامي الحربي'), "
                  "(31, 'فاطمة الزهراني'), (32, 'خالد العمري'), (33, 'عبد الرحمن بن سعيد القحطاني'), "
                  "(40, 'إيرادات الخدمات الطبية'), (41, 'ضريبة القيمة المضافة'), (42, 'رسوم الخدمات الصحية'), "
                  "(43, 'ضريبة صفرية'), (44, 'مصروف المواد الطبية'), (45, 'مخزون المواد الطبية'), "
                  "(900, 'الصندوق')");
        Firm->Run("insert into \"Doctors\" (\"DrID\") values (21)");
        // 21 to 23 have direction 1, while 24 has direction -1 and the same rate and account as
        // 21, so the tax id in the rows shows which one was taken.
        Firm->Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
                  "\"MtxAccount\") values (21, 1, 'VAT', 'ضريبة القيمة المضافة', 15, 41), "
                  "(22, 1, 'HLT', 'رسوم صحية', 5, 42), (23, 1, 'ZR', 'ضريبة صفرية', 0, 43), "
                  "(24, -1, 'OUT', 'ضريبة مشتريات', 15, 41)");
        Firm->Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (1, 'VAT 15'), (2, 'VAT+5'), "
                  "(3, 'VAT and zero')");
        // Class 1 holds a tax of either direction, and the service's direction picks between them.
        // MstxRate is 0 in all these links, and the expected rates are those of the taxes
        // themselves, 15, 5 and 0.
        Firm->Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (1, 21, 0), "
                  "(1, 24, 0), (2, 21, 0), (2, 22, 0), (3, 21, 0), (3, 23, 0)");
        Firm->Run("insert into \"Patients\" (\"PntID\", \"PntMtsClass\") values (31, null), (32, 1), (33, 3)");
        // SrvClass is 150 for all six services, while the bills are expected to carry class 1, 2
        // or 3, so it is not the class that decides the tax.
        Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                  "\"SrvDiscountRate\", \"SrvPrice\", \"SrvClass\") values "
                  "(100, 'فحص عام', 40, 1, 0, 100, 150), (101, 'تنظيف الأسنان', 40, 1, 10, 200, 150), "
                  "(102, 'أشعة بانورامية', 40, 1, 0, 180, 150), (103, 'استشارة', 40, 1, 0, 50, 150), "
                  "(104, 'حشوة تجميلية', 40, 1, 0, 100, 150), (105, 'تحليل مختبر خارجي', 40, -1, 0, 100, 150)");
        // The tax classes are the stock's (the consultation has none).
        Firm->Run("insert into \"MatServices\" (\"MtsID\", \"MtsClass\") values (100, 1), (101, 1), (102, 2), "
                  "(103, null), (104, 3), (105, 1)");
        // Service 100 alone has a colour and hidden expenses; the settings test reads both back.
        Firm->Run("insert into \"MedServices\" (\"MdsvID\", \"MdsvColor\", \"MdsvHideExpenses\") values "
                  "(100, 255, true), (101, 0, false), (102, 0, false), (103, 0, false), (104, 0, false), "
                  "(105, 0, false)");
        // MunGuid ties the row to the class of kind registered as msrvBill.
        Firm->Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (41, "
                  "'فاتورة خدمات طبية', 'msrvBill')");
        Firm->Run("insert into \"MedStates\" (\"MdstID\", \"MdstName\") values (1, 'قيد التنفيذ'), (2, 'منجزة')");
    }
    // Ends the session while Firm is still alive, as members are destroyed after this.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // Returns a reference, so a missing agent cannot be reported as null; it throws, and gtest
    // counts the exception as a failure of the test. The session belongs to the core's list and
    // Session only points to it.
    TmedAgent& LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm->Firm)));
        TmedAgent* agent = Session->Agents().Find<TmedAgent>();
        if (agent == nullptr) throw std::runtime_error("no medical agent after the log-in");
        return *agent;
    }
    // Commits what the agent wrote before the test reads it back with SQL. Without an active
    // transaction it does nothing, so it may also follow calls that wrote nothing.
    void Commit() {
        TkvcSQLTransaction* transaction = Session->Agents().Find<TmedAgent>()->GetTransaction();
        if (transaction != nullptr && transaction->Active()) transaction->Commit();
    }
    std::string Sql(const std::string& vSQL) { return Firm->Sql(vSQL); }
    static std::string Id(Int64 vID) { return std::to_string(vID); }
    // The bill's voucher lines "account:debit/credit" in line order.
    std::string VoucherLines(Int64 vBill) {
        // The kind is part of the condition because VouRefID alone does not tell a bill's voucher
        // from that of another kind with the same number. The casts fix the scale at four
        // decimals, and coalesce gives an empty text for a bill without lines.
        return Sql("select coalesce(string_agg(concat(\"ItmAccount\", ':', \"ItmDebit\"::numeric(19, 4), '/', "
                   "\"ItmCredit\"::numeric(19, 4)), ' ' "
                   "order by \"ItmNumber\"), '') from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                   "i.\"ItmMaster\" where v.\"VouMuniment\" = 41 and v.\"VouRefID\" = " +
                   Id(vBill));
    }
    // Gives "debit=credit", which the caller splits at the sign. Without lines both sums are null,
    // concat skips them and the text is just "=".
    std::string VoucherBalance(Int64 vBill) {
        return Sql("select concat(sum(\"ItmDebit\"), '=', sum(\"ItmCredit\")) from \"VouItems\" i join "
                   "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 41 and "
                   "v.\"VouRefID\" = " +
                   Id(vBill));
    }
    // One "tax:rate:amount" for each row in the order of the tax ids, such as "21:15.0000:27.0000
    // 22:5.0000:9.0000", or an empty text when the bill has no tax rows.
    std::string TaxRows(Int64 vBill) {
        return Sql("select coalesce(string_agg(concat(\"MbtxTax\", ':', \"MbtxTaxRate\", ':', \"MbtxTaxValue\"), ' ' "
                   "order by \"MbtxTax\"), '') from \"MdblTaxes\" where \"MbtxMaster\" = " +
                   Id(vBill));
    }
    // Price, discount and tax are not set: the tests expect them to come from the service. The id
    // is not set either, so writing the record makes a new bill.
    static TSrvBillsRec Bill(Integer vPatient, Integer vService) {
        TSrvBillsRec bill;
        bill.Muniment = kBillKind;
        bill.Account = vPatient;
        bill.Service = vService;
        bill.SubAccount = 11;
        bill.AccDealer = 21;
        bill.Date = rtl::EncodeDate(2026, 12, 31);
        bill.Note = "زيارة الصباح";
        return bill;
    }
    // A payment kind of the accounting ("سند قبض"); its id.
    Integer ReceiptKind() {
        // The id is read before ReloadMuniments(), and the item is not touched after it. The
        // reload makes the session read its kinds again, with the new one among them.
        TCustomMunimentItem* receipt = vqClasses::MunClasses()->CreateItem("CreditPayments", Session->Muniments());
        if (receipt == nullptr) throw std::runtime_error("no receipt kind class");
        receipt->SetName("سند قبض");
        receipt->Save();
        const Integer id = receipt->ID();
        Session->ReloadMuniments();
        return id;
    }

    // Declared before Firm, so it is destroyed after it.
    vqetest::TRegisteredTakenBack TakenBack;
    std::unique_ptr<medtest::TMedicalFirm> Firm;
    TvqeSession* Session = nullptr;
};

} // namespace

// One bill of each taxing case: the record after the fix-up, the stored
// bill, its MdblTaxes rows and its voucher.
TEST_F(TmedBillsTest, ABillIsTaxedByItsServicesClassElseItsPatientsWithOneRowPerTaxAndBalancedLines) {
    struct TCase {
        const char* Name;
        Integer Patient;
        Integer Service;
        const char* CallerTax; // a rate and tax the caller put in the record, to be discarded
        // The amount before tax. It is stored in SbilPreTotal, while BilTotal below is stored in
        // SbilTotal.
        const char* Total;
        const char* Tax;
        const char* BilTotal;
        // The class that decided the tax, 0 for none; a null MdblMtsClass is read as 0 to match.
        Integer Class;
        const char* Rows;
        const char* Lines;
    };
    // In the lines the patient is debited for the amount and then once for the whole tax, and each
    // tax account is credited with its own part: on 180 that is 36 against 27 and 9.
    const TCase cases[] = {
        {"VAT 15 on 100", kPatient, kCheckup, "0", "100.0000", "15.0000", "115.0000", 1, "21:15.0000:15.0000",
         "31:100.0000/0.0000 40:0.0000/100.0000 31:15.0000/0.0000 41:0.0000/15.0000"},
        {"VAT+5 on 180", kPatient, kXRay, "0", "180.0000", "36.0000", "216.0000", 2,
         "21:15.0000:27.0000 22:5.0000:9.0000",
         "31:180.0000/0.0000 40:0.0000/180.0000 31:36.0000/0.0000 41:0.0000/27.0000 42:0.0000/9.0000"},
        {"no class on the service: the patient's", kPatientVat, kAdvice, "0", "50.0000", "7.5000", "57.5000", 1,
         "21:15.0000:7.5000", "32:50.0000/0.0000 40:0.0000/50.0000 32:7.5000/0.0000 41:0.0000/7.5000"},
        {"the service's class wins over the patient's", kPatientZero, kCheckup, "0", "100.0000", "15.0000", "115.0000",
         1, "21:15.0000:15.0000", "33:100.0000/0.0000 40:0.0000/100.0000 33:15.0000/0.0000 41:0.0000/15.0000"},
        {"no class anywhere: no tax whatever the caller's rate", kPatient, kAdvice, "50", "50.0000", "0.0000",
         "50.0000", 0, "", "31:50.0000/0.0000 40:0.0000/50.0000"},
        {"a tax of 0 % has a row and no line", kPatient, kFilling, "0", "100.0000", "15.0000", "115.0000", 3,
         "21:15.0000:15.0000 23:0.0000:0.0000",
         "31:100.0000/0.0000 40:0.0000/100.0000 31:15.0000/0.0000 41:0.0000/15.0000"},
    };
    // One session serves all cases, so each case commits its bill before the next one begins.
    TmedAgent& agent = LogIn();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TmsrvData> data = medClasses::CreatemsrvData(agent, c.Service);
        ASSERT_EQ(data->medService(), c.Service);
        TSrvBillsRec bill = Bill(c.Patient, c.Service);
        // The fifth case passes 50 for both fields with no class to replace them; if they were
        // kept, the tax would not come out as 0.
        bill.TaxRate = BillMoney(c.CallerTax);
        bill.Tax = BillMoney(c.CallerTax);
        // Fills the record from the service and works out the tax. The same record is then
        // written, so the stored values must equal those checked here.
        data->FixupInfo(bill);
        EXPECT_EQ(Fixed4(bill.Total), c.Total);
        EXPECT_EQ(Fixed4(bill.Tax), c.Tax);
        // The amount after tax, such as 180 + 36 = 216.
        EXPECT_EQ(Fixed4(TmedSrvBillHelper::BilTotal(bill)), c.BilTotal);
        // The fix-up leaves the chosen tax class in this field of the record.
        EXPECT_EQ(bill._Tag, c.Class);

        const Int64 id = data->WriteMedBill(bill, 0, 0);
        ASSERT_GT(id, 0);
        Commit();
        EXPECT_EQ(Sql("select concat_ws('|', \"SbilPreTotal\", \"SbilTax\", \"SbilTotal\", \"SbilAccount\", "
                      "\"SbilSubAccount\", \"SbilAccDealer\") from \"SrvBills\" where \"SbilID\" = " +
                      Id(id)),
                  std::string(c.Total) + "|" + c.Tax + "|" + c.BilTotal + "|" + std::to_string(c.Patient) + "|11|21");
        // concat_ws leaves nulls out, so without the coalesce calls a missing class or organ would
        // shift the later fields to the left.
        EXPECT_EQ(Sql("select concat_ws('|', \"MdblPatient\", coalesce(\"MdblMtsClass\", 0), "
                      "coalesce(\"MdblOrgan\", 0), coalesce(\"MdblTreatment\", 0)) from \"MedBills\" where "
                      "\"MdblID\" = " +
                      Id(id)),
                  std::to_string(c.Patient) + "|" + std::to_string(c.Class) + "|0|0");
        EXPECT_EQ(TaxRows(id), c.Rows);
        EXPECT_EQ(VoucherLines(id), c.Lines);
        const std::string balance = VoucherBalance(id);
        // Compares the texts on either side of the sign; the whole text is printed on a failure.
        EXPECT_EQ(balance.substr(0, balance.find('=')), balance.substr(balance.find('=') + 1)) << balance;
    }
}

// The tax line's note names the service and the bill: "<Taxes> [فحص عام - 12]";
// each tax line carries the tax's name.
TEST_F(TmedBillsTest, TheTaxNoteNamesTheServiceAndTheBill) {
    // The next bill is 12: the bills' id sequence, as its column's default names it.
    Firm->Run("select setval((select split_part(column_default, chr(39), 2) from information_schema.columns "
              "where table_name = 'SrvBills' and column_name = 'SbilID'), 11)");
    TmedAgent& agent = LogIn();
    std::unique_ptr<TmsrvData> data = medClasses::CreatemsrvData(agent, kCheckup);
    // Written without a call to FixupInfo() first, so WriteMedBill() has to complete the record by
    // itself.
    const Int64 id = data->WriteMedBill(Bill(kPatient, kCheckup), 0, 0);
    Commit();
    // setval with 11 marks 11 as used, so the sequence gives 12 next. The expected notes have this
    // number in them.
    ASSERT_EQ(id, 12);
    const std::string notes = Sql("select string_agg(\"ItmNote\", '|' order by \"ItmNumber\") from \"VouItems\" i "
                                  "join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefID\" = 12");
    // Four lines: the two of the service carry the kind's name and the bill's id, the patient's
    // tax line names the service and the bill, and the last carries the tax's name. The bill's own
    // note is in none of them.
    EXPECT_EQ(notes, "فاتورة خدمات طبية [12]|فاتورة خدمات طبية [12]|" + prmLangs::_("stocks->msgTaxes") +
                         " [فحص عام - 12]|[ضريبة القيمة المضافة]");
}

// An expense line gets a face of its own and the tax lines follow on it; a
// service of direction -1 takes its class's taxes of that direction and
// credits the patient.
TEST_F(TmedBillsTest, AnExpenseLineHasItsFaceAndAServiceOfDirectionMinusOneTakesItsOutTaxes) {
    TmedAgent& agent = LogIn();
    std::unique_ptr<TmsrvData> data = medClasses::CreatemsrvData(agent, kCheckup);
    // Debits 44 and credits 45 with 10. The expense does not change what the patient owes: the
    // lines on account 31 stay 100 and 15.
    data->RegisterExpenses(44, 45, BillMoney("10"), Currency(), Currency(), Currency(), "مواد مستهلكة");
    TSrvBillsRec bill = Bill(kPatient, kCheckup);
    data->FixupInfo(bill);
    // Takes the quantity and the amount before tax from the record, so it has to come after
    // FixupInfo() has set them and before the bill is written.
    data->UpdateTotals(bill.Qnt, TmedSrvBillHelper::PreTax(bill));
    const Int64 id = data->WriteMedBill(bill, 0, 0);
    Commit();
    EXPECT_EQ(VoucherLines(id), "31:100.0000/0.0000 40:0.0000/100.0000 44:10.0000/0.0000 45:0.0000/10.0000 "
                                "31:15.0000/0.0000 41:0.0000/15.0000");
    // The service's pair has face 0 and the expense pair 1. The tax pair comes last and stays on
    // 1.
    EXPECT_EQ(Sql("select string_agg(\"ItmFace\"::text, ',' order by \"ItmNumber\") from \"VouItems\" i join "
                  "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefID\" = " +
                  Id(id)),
              "0,0,1,1,1,1");

    std::unique_ptr<TmsrvData> lab = medClasses::CreatemsrvData(agent, kLab);
    // 100 and 15 % make 115: the amount is positive for a service of direction -1 too.
    EXPECT_EQ(Fixed4(lab->RequireValue(kPatient)), "115.0000");
    TSrvBillsRec expense = Bill(kPatient, kLab);
    lab->FixupInfo(expense);
    // Both taxes of class 1 have a rate of 15, so taking them both would show 30 here.
    EXPECT_EQ(Fixed4(expense.TaxRate), "15.0000") << "the out-tax only";
    const Int64 labID = lab->WriteMedBill(expense, 0, 0);
    Commit();
    EXPECT_EQ(TaxRows(labID), "24:15.0000:15.0000");
    // Each pair is the mirror of an income bill: account 40 and the tax account are debited and
    // the patient is credited, again 115 in all.
    EXPECT_EQ(VoucherLines(labID), "40:100.0000/0.0000 31:0.0000/100.0000 41:15.0000/0.0000 31:0.0000/15.0000");
}

// A bill that would post a tax or its amount to no account is refused
// before anything is written.
TEST_F(TmedBillsTest, ABillThatWouldPostToNoAccountIsRefusedBeforeItIsWritten) {
    // Tax 22 belongs to class 2, the class of the X-ray, so its 5 % would have no account to go
    // to.
    Firm->Run("update \"MatTaxes\" set \"MtxAccount\" = null where \"MtxID\" = 22");
    // With direction 0 the consultation's own amount has no side to be posted on. It has no tax
    // class, so the tax plays no part in this refusal.
    Firm->Run("update \"Services\" set \"SrvDirection\" = 0 where \"ElmID\" = 103");
    TmedAgent& agent = LogIn();
    EXPECT_THROW((void)medClasses::CreatemsrvData(agent, kXRay)->WriteMedBill(Bill(kPatient, kXRay), 0, 0),
                 EprmException);
    EXPECT_THROW((void)medClasses::CreatemsrvData(agent, kAdvice)->WriteMedBill(Bill(kPatient, kAdvice), 0, 0),
                 EprmException);
    // Commits before counting, so a bill row written ahead of the exception would show up in the
    // count.
    Commit();
    EXPECT_EQ(Sql("select count(*) from \"SrvBills\""), "0");
}

// A rewrite replaces the rows and the lines of the same voucher and updates
// the medical row; a bill of no amount then loses its voucher.
TEST_F(TmedBillsTest, ARewriteReplacesTheTaxRowsAndTheVoucherAndABillOfNoAmountHasNone) {
    TmedAgent& agent = LogIn();
    std::unique_ptr<TmsrvData> data = medClasses::CreatemsrvData(agent, kXRay);
    const Int64 id = data->WriteMedBill(Bill(kPatient, kXRay), 0, 0);
    Commit();
    // Kept to show later that the rewrite used the same voucher and did not make a new one.
    const std::string voucher = Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + Id(id));
    ASSERT_FALSE(voucher.empty());

    Firm->Run("insert into \"Organs\" (\"ElmID\", \"ElmName\") values (500, 'الضرس الأول')");
    // Starts from the stored bill, whose record has its id. That id is what makes the next
    // WriteMedBill() a rewrite.
    TmedBillsInfo info = medClasses::LookupmedBill(agent, id);
    ASSERT_EQ(info.SrvBills.ID, id);
    EXPECT_EQ(info.MtsClass, 2);
    info.SrvBills.Price = BillMoney("100");
    ASSERT_EQ(data->WriteMedBill(info.SrvBills, 0, 500), id);
    Commit();
    EXPECT_EQ(Sql("select count(*) from \"MedBills\""), "1") << "updated, not inserted again";
    EXPECT_EQ(medClasses::LookupmedBill(agent, id).Organ, 500);
    EXPECT_EQ(TaxRows(id), "21:15.0000:15.0000 22:5.0000:5.0000");
    EXPECT_EQ(VoucherLines(id), "31:100.0000/0.0000 40:0.0000/100.0000 31:20.0000/0.0000 41:0.0000/15.0000 "
                                "42:0.0000/5.0000");
    // Collects the ids of all vouchers of the bill, so a second voucher would make the text differ
    // from the one kept above.
    EXPECT_EQ(Sql("select string_agg(\"VouID\"::text, ',') from \"Vouchers\" where \"VouRefID\" = " + Id(id)), voucher);

    // All discount: no amount, no tax, no line, no voucher.
    info = medClasses::LookupmedBill(agent, id);
    info.SrvBills.DiscountRate = BillMoney("100");
    // The stored discount is cleared, so the rate alone speaks: 100 % of 100 gives the discount of
    // 100 read back below.
    info.SrvBills.Discount = Currency();
    (void)data->WriteMedBill(info.SrvBills, 0, 500);
    Commit();
    EXPECT_EQ(Sql("select concat_ws('|', \"SbilDiscount\", \"SbilTax\", \"SbilTotal\") from \"SrvBills\" where "
                  "\"SbilID\" = " +
                  Id(id)),
              "100.0000|0.0000|0.0000");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + Id(id)), "0");
    // The tax rows stay with their rates and an amount of 0, though the voucher is gone.
    EXPECT_EQ(TaxRows(id), "21:15.0000:0.0000 22:5.0000:0.0000");
}

// Price 200 less 10 %: PreTax 180, 207 due, and the one-call bill carries
// the discount so that it is paid exactly what is due.
TEST_F(TmedBillsTest, TheOneCallBillCarriesTheServiceDiscountAndIsPaidWhatIsDue) {
    // The cash account is one of the user's options, so the row must be there before the log-in.
    Firm->Run("insert into \"UsrMedOptions\" (\"UmoUser\", \"UmoAccCash\") select \"ElmID\", 900 from \"Users\" "
              "where \"ElmName\" = 'Manager'");
    TmedAgent& agent = LogIn();
    ASSERT_EQ(agent.AccCash(), 900);
    // Made after the log-in, as the kind is created among the session's own kinds.
    const Integer receipt = ReceiptKind();
    const TmsrvInfo cleaning = medClasses::LookupServiceInfo(agent, kCleaning);
    EXPECT_EQ(Fixed4(cleaning.PreTax()), "180.0000");
    std::unique_ptr<TmsrvData> data = medClasses::CreatemsrvData(agent, kCleaning);
    // The amount due includes the tax: 180 + 27 = 207.
    EXPECT_EQ(Fixed4(data->RequireValue(kPatient)), "207.0000");

    const TmedServiceWritten written =
        medClasses::WriteMedService(agent, kBillKind, receipt, kPatient, kCleaning, "فحص الدخول");
    Commit();
    ASSERT_GT(written.Bill, 0);
    ASSERT_GT(written.Payment, 0);
    // The bill keeps the full price of 200 and shows the discount of 20 beside it. The note is the
    // text passed to the call.
    EXPECT_EQ(Sql("select concat_ws('|', \"SbilQnt\", \"SbilPrice\", \"SbilDiscount\", \"SbilTax\", \"SbilTotal\", "
                  "\"SbilNote\") from \"SrvBills\" where \"SbilID\" = " +
                  Id(written.Bill)),
              "1.0000|200.0000|20.0000|27.0000|207.0000|فحص الدخول");
    // The payment equals the bill's total, 207. It moves account 900 against the patient, 31, and
    // its PayRefID is the id of the bill.
    EXPECT_EQ(Sql("select concat_ws('|', \"PayValue\", \"PayAccMove\", \"PayAccount\", \"PayRefID\") from "
                  "\"Payments\" where \"PayID\" = " +
                  Id(written.Payment)),
              "207.0000|900|31|" + Id(written.Bill));
    // The amount posted is the one after the discount, 180, and the discount has no line of its
    // own.
    EXPECT_EQ(VoucherLines(written.Bill), "31:180.0000/0.0000 40:0.0000/180.0000 31:27.0000/0.0000 41:0.0000/27.0000");

    // Nothing for a kind or a service of 0, nor for a service not found.
    EXPECT_EQ(medClasses::WriteMedService(agent, 0, receipt, kPatient, kCleaning, "").Bill, 0);
    EXPECT_EQ(medClasses::WriteMedService(agent, kBillKind, receipt, kPatient, 0, "").Bill, 0);
    EXPECT_EQ(medClasses::WriteMedService(agent, kBillKind, receipt, kPatient, 999, "").Bill, 0);
    Commit();
    // Still the one bill from above, so the three calls that returned 0 left no row behind.
    EXPECT_EQ(Sql("select count(*) from \"SrvBills\""), "1");
}

// A user without a cash account gets the bill and no payment into a null account.
TEST_F(TmedBillsTest, WithoutACashAccountTheBillIsWrittenAndLeftUnpaid) {
    TmedAgent& agent = LogIn();
    // No options row was added for the user, so the cash account is 0.
    ASSERT_EQ(agent.AccCash(), 0);
    const Integer receipt = ReceiptKind();
    const TmedServiceWritten written = medClasses::WriteMedService(agent, kBillKind, receipt, kPatient, kCheckup, "");
    Commit();
    ASSERT_GT(written.Bill, 0);
    // The receipt kind is a valid one; the missing cash account alone holds the payment back.
    EXPECT_EQ(written.Payment, 0);
    EXPECT_EQ(Sql("select \"SbilTotal\" from \"SrvBills\" where \"SbilID\" = " + Id(written.Bill)), "115.0000");
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "0");
}

TEST_F(TmedBillsTest, TheServiceSettingsTheBillLookUpAndItsStates) {
    TmedAgent& agent = LogIn();
    const TmsrvInfo checkup = medClasses::LookupServiceInfo(agent, kCheckup);
    EXPECT_EQ(checkup.ID, kCheckup);
    EXPECT_EQ(checkup.Name, "فحص عام");
    EXPECT_EQ(checkup.Account, 40);
    EXPECT_EQ(checkup.Direction, 1);
    EXPECT_EQ(Fixed4(checkup.Price), "100.0000");
    EXPECT_EQ(checkup.MtsClass, 1);
    EXPECT_EQ(checkup.MdsvColor, 255);
    EXPECT_TRUE(checkup.MdsvHideExpenses);
    // The part of the settings that belongs to the service itself is filled along with the medical
    // ones.
    EXPECT_EQ(checkup.srvInfo().Name, "فحص عام");
    EXPECT_EQ(medClasses::LookupServiceInfo(agent, 0).ID, 0);
    EXPECT_EQ(medClasses::LookupServiceInfo(agent, 999).ID, 0);
    // For an unknown service the data object is still made, and the amount due is zero instead of
    // an exception.
    EXPECT_EQ(medClasses::CreatemsrvData(agent, 999)->RequireValue(kPatient), Currency());

    // Commit() comes only near the end of the test, and the look-ups in between go through the
    // same agent.
    const Int64 id = medClasses::CreatemsrvData(agent, kCheckup)->WriteMedBill(Bill(kPatient, kCheckup), 0, 0);
    EXPECT_EQ(medClasses::LookupmedBill(agent, 0).SrvBills.ID, 0);
    // The firm has one bill, so an id 1000 higher is sure not to exist.
    EXPECT_EQ(medClasses::LookupmedBill(agent, id + 1000).SrvBills.ID, 0);
    const TmedBillsInfo info = medClasses::LookupmedBill(agent, id);
    EXPECT_EQ(info.SrvBills.Account, kPatient);
    EXPECT_EQ(info.SrvBills.Service, kCheckup);
    EXPECT_EQ(info.MtsClass, 1);

    // A bill that has not been given a state yet answers 0.
    EXPECT_EQ(medClasses::LookupsrvBillState(agent, id), 0);
    medClasses::InsertSrvState(agent, id, 1);
    medClasses::InsertSrvState(agent, id, 2);
    // A state of 0 and, in the next call, a bill of 0 write nothing; the count at the end stays at
    // 2.
    medClasses::InsertSrvState(agent, id, 0);
    medClasses::InsertSrvState(agent, 0, 1);
    Commit();
    // The state added last is the current one, and the earlier row is kept.
    EXPECT_EQ(medClasses::LookupsrvBillState(agent, id), 2);
    EXPECT_EQ(medClasses::LookupsrvBillState(agent, 0), 0);
    EXPECT_EQ(Sql("select count(*) from \"MdblStates\""), "2");
}
