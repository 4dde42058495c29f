// Every module's voucher writer on one firm database made as the client's
// first start makes it (every schema project beside the program, then its
// first administrator), one document each, in dollars at 3.7515 where the
// writer takes a currency (the trips post in the base currency), with amounts
// that expose rounding: a tenth of a thousandth, thirds, and amounts near the
// top of what the document's columns hold. The writers: the stock bill
// writer (a purchase, a sale with its tax and perpetual cost, a service with
// a fixed expense split), the order writer (a sale request, and a delivery
// with its bill and cost), the hotel's dues written as bills, receipts and
// payments, the service bill, the medical bill, the trips' bus
// activation and pay vouchers, the payroll (filled from its contracts and
// saved, detailed and concise), the points of sale's staged day and receipts
// posted into the firm, a web store's paid order billed, the hotel's sale to
// a guest, and currency exchanges written as a voucher alone. Every line
// of every voucher is read back: its local amounts are its currency amounts
// times the rate, exact (never a rounded or binary product, never 0); what
// the firm holds in the base currency (a cost, a fixed expense) is posted in
// it, at 1, and reaches the books as that very value; each voucher balances
// in local money as the writer rounds it (fnAccMoney, halves to even) and,
// all in one currency, in that currency; and the firm's books check lists
// nothing. A second test saves the voucher screens' lines grids (general,
// cash, exchange difference, branch), whose local amounts are those the grid
// shows and balances: the currency amount times the rate rounded to money.
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesCurExchanges.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/grids/vqaGridsCash.h"
#include "modules/accounting/grids/vqaGridsVouItems.h"
#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/syncers/vqposSyncUtils.h"
#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/records/htlUtils.h"
#include "modules/medical/medClasses.h"
#include "modules/medical/medClassesBills.h"
#include "modules/orders/records/ordClasses.h"
#include "modules/orders/tests/ordWriterFirm.h"
#include "modules/salaries/salClasses.h"
#include "modules/salaries/salGrids.h"
#include "modules/salaries/tests/salPayrollFixture.h"
#include "modules/services/srvClasses.h"
#include "modules/services/srvClassesWriter.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"
#include "modules/store/stfAgent.h"
#include "modules/store/stfWebPays.h"
#include "modules/store/webSyncUtils.h"
#include "modules/trips/trsClasses.h"
#include "modules/trips/trsGrids.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by name at run time. The text holds one rule per line,
    // and "leak:" with a pattern drops the leaks whose call stack matches it.
    return "leak:libfontconfig.so\n";
}

namespace {

using stctest::WriterMoney;

// The agents as the modules' plug-ins register their descendants.
class TBooksTrsAgent : public TtrsAgent {
public:
    using TtrsAgent::TtrsAgent;
    // The name given here is the one BeforeLogIn passes to RegisterAgents for this class, so the
    // two must change together.
    std::string ClassName() const override { return "TBooksTrsAgent"; }
};

// The medical bill's case reaches this agent through AgentOf<TmedAgent>, which looks it up by its
// base class.
class TBooksMedAgent : public TmedAgent {
public:
    using TmedAgent::TmedAgent;
    std::string ClassName() const override { return "TBooksMedAgent"; }
};

// Registered in AddPointRows together with the rows of the points of sale; the two point cases
// then run TvqposSyncer over them.
class TBooksDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TBooksDasAgent"; }
};

// Registered in AddStoreRows under the name "TstfAgent"; the web order's case then runs
// TwebSyncer.
class TBooksStfAgent : public TstfAgent {
public:
    using TstfAgent::TstfAgent;
    std::string ClassName() const override { return "TBooksStfAgent"; }
};

// The kinds and rows this test adds to the bill writer's and the order
// writer's firm (modules/orders/tests/ordWriterFirm.h).
enum : Integer {
    // The same numbers stand as literals in the SQL of the fixture and in the expected lines,
    // where 600 is the cash box and 2 the dollar. Changing a constant here means changing those
    // texts too.
    kindReceipt = 60,
    kindPayment = 61,
    kindServiceBill = 62,
    kindMedicalBill = 63,
    kindTripOrder = 64,
    accCash = 600,
    accServiceIncome = 601,
    accServiceTax = 602,
    accMedicalIncome = 603,
    accMedicalTax = 604,
    accTripRevenue = 610,
    accTripExpense = 611,
    accBuses = 612,
    accDriver = 613,
    subBus = 620,
    accPatient = 630,
    subClinic = 640,
    // One number links rows of several tables: 641 is the doctor's account and his row in Doctors,
    // as 630 is for the patient and 613 for the driver.
    accDoctor = 641,
    srvRepair = 65,
    srvCheckup = 66,
    srvFitting = 67,
    kindPosReceipt = 70,
    kindPosPayment = 71,
    kindPosCard = 72,
    kindPayroll = 73,
    accSalaries = 700,
    accSalaryRound = 701,
    accHousing = 702,
    accEmployee = 703,
    accBank = 705,
    accCashier = 710,
    wayMonthly = 20,
    kindWebSale = 74,
    kindWebReceipt = 75,
    siteRiyadh = 3,
    kindGeneral = 76,
    kindCash = 77,
    kindCurDiff = 78,
    kindBranch = 79,
    kindConcisePayroll = 80,
    kindCurExchange = 81,
};

// The id lies above what 32 bits can hold, so a writer that narrowed it would lose the trip order.
constexpr Int64 cTripOrder = 5000000001;
// The due's entry is stored under DueParent of this number and WriteDueBills is called with it, so
// both places must use the same constant.
constexpr Int64 cDueDocument = 255;
// The rate is kept as text because it is pasted into SQL, where it is an exact decimal. The
// writers get the same rate as the double 3.7515, so both have to be changed together.
constexpr const char* cRate = "3.7515";

// The fixture adds accounts, kinds and master rows to the order writer's firm, then offers helpers
// that write documents and read their vouchers back. The rows are stored before the log-in, and
// agents and kinds are asked of the Session after it. The test bodies compare vouchers as text
// built by Lines and search for wrong ones with OffLines, OffShownLines and Unbalanced.
class TBooksWritersTest : public ordtest::TordWriterFirmTest {
public:
    // The schema projects beside the program, as the client's first start uses them.
    std::string FirmResources() const override { return vqetest::ResourceFolder(); }
    // The base class goes first, because the rows below build on its accounts, materials, branches
    // and kinds. Agents are registered here so that the session can find them after the log-in.
    // Among the inserts, rows that others refer to come first.
    void BeforeLogIn() override {
        ordtest::TordWriterFirmTest::BeforeLogIn();
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TsrvAgent>("TsrvAgent");
        RegisterAgents<TBooksTrsAgent>("TBooksTrsAgent");
        RegisterAgents<TBooksMedAgent>("TBooksMedAgent");
        RegisterAgents<ThtlAgent>("ThtlAgent");
        // Currency 2 gets the rate that OffLines and OffShownLines expect of the stored lines.
        Run(std::string("update \"Currencies\" set \"CurEqu\" = ") + cRate + " where \"CurID\" = 2");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (600, 'الصندوق'), (601, 'إيرادات الصيانة'), "
            "(602, 'ضريبة الخدمات'), (603, 'إيرادات الخدمات الطبية'), (604, 'ضريبة الخدمات الطبية'), "
            "(610, 'إيرادات الرحلات'), (611, 'مصروفات الرحلات'), (612, 'حساب الحافلات'), (613, 'سالم القحطاني'), "
            "(630, 'عبد الرحمن بن سعيد القحطاني'), (641, 'د. سامي الحربي')");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
            "(60, 'سند قبض', 0, 'DebitPayments'), (61, 'سند صرف', 0, 'CreditPayments'), "
            "(62, 'فاتورة خدمة', 0, 'srvBill'), (63, 'فاتورة خدمات طبية', 0, 'msrvBill')");
        // A service of income at a third of a hundred, taxed at 15 %, with an
        // expense split of 2.5 %.
        Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", \"SrvAccTax\", "
            "\"SrvTaxRate\", \"SrvPrice\") values (65, 'صيانة المكيفات المركزية', 601, 1, 602, 15, 33.3333)");
        Run("insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", \"SaceAccBenefit\", "
            "\"SaceRate\") values (65, 0, 550, 551, 2.5)");
        // A service whose expense split is a fixed value in the base currency.
        Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\") values (67, "
            "'تركيب', 590, 1)");
        // The split is given by SaceValue instead of SaceRate. The case that sells this service in
        // dollars expects 10 in currency 1, not 10 dollars.
        Run("insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", \"SaceAccBenefit\", "
            "\"SaceValue\") values (67, 0, 550, 551, 10)");
        // The clinic: a check-up of income taxed by its class (15 % on account 604).
        Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
            "\"MtxAccount\") values (10, 1, 'VAT-M', 'ضريبة الخدمات الطبية', 15, 604)");
        Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (7, 'خدمات طبية')");
        // The class's link to the tax holds a rate of 0, while the tax itself holds 15. The
        // medical bill's expected tax of 5 on 33.3333 shows that the 15 applies.
        Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (7, 10, 0)");
        Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (620, 'كوستر 1'), (640, 'عيادة الأسنان')");
        Run("insert into \"Clinics\" (\"ClncID\") values (640)");
        Run("insert into \"Doctors\" (\"DrID\") values (641)");
        // The patient belongs to tax class 7, the class the check-up gets in MatServices below.
        Run("insert into \"Patients\" (\"PntID\", \"PntMtsClass\") values (630, 7)");
        Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", \"SrvDiscountRate\", "
            "\"SrvPrice\", \"SrvClass\") values (66, 'فحص عام', 603, 1, 0, 33.3333, 150)");
        Run("insert into \"MatServices\" (\"MtsID\", \"MtsClass\") values (66, 7)");
        Run("insert into \"MedServices\" (\"MdsvID\", \"MdsvColor\", \"MdsvHideExpenses\") values (66, 0, false)");
        // The hotel: room 101 of a class at 345, a guest of the customer, the
        // night's service of class 4, the sale kind as the dues' kind.
        for (const char* sql : {
                 "insert into \"viewMatServices\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                 "\"MtsClass\") values (62, 'إقامة ليلة', 590, -1, 4)",
                 "insert into \"RomClasses\" (\"RmcsID\", \"RmcsName\", \"RmcsPrice\") values (1, 'مفردة', 345)",
                 "insert into \"RomStates\" (\"RmstID\", \"RmstName\") values (1, 'جاهزة')",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (10, 'فندق الواحة', true)",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"HtlClass\", \"HtlState\") values "
                 "(1101, '101', 10, 1, 1)",
                 "insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") values (650, 'محمد العتيبي', 501)",
                 "insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (1, 'إقامة', 62)",
                 "insert into \"BokPrices\" (\"BkprClass\", \"BkprRomClass\", \"BkprCur\", \"BkprPrice\") values "
                 "(1, 1, 1, 345)",
                 "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('Hotels', "
                 "0, 'Options', '{\"DueMuniment\": 32, \"DscRoom\": 5}')",
             })
            Run(sql);
        // The trips: an order of the customer with one leg, a bus and its driver.
        std::unique_ptr<TTripOrderMuniment> trips = rtl::New<TTripOrderMuniment>();
        // The accounts set on this object travel as its VQL text into MunOptions, from where the
        // kind is configured. They are the 610, 611 and 600 of the expected trip lines.
        trips->SetAccRevenue(accTripRevenue);
        trips->SetAccExpense(accTripExpense);
        trips->SetAccCash(accCash);
        // The options go through SQLStr, which quotes them; the text of a kind may hold quotes of
        // its own.
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (64, 'أمر رحلة', 'TripOrders', false, 0, '', " +
            prmSQL::SQLStr(trips->VQLString()).str() + ")");
        Run("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (1, 'الرياض'), (2, 'مكة المكرمة')");
        Run("insert into \"BusTypes\" (\"BstID\", \"BstName\") values (3, 'كوستر')");
        Run("insert into \"Drivers\" (\"DrvID\") values (613)");
        Run("insert into \"Journals\" (\"JurMuniment\", \"JurDate\", \"JurMunNumber\") values (64, '2024-03-01', 1)");
        // The database hands out the journal's id, so it is read back by its kind, of which this
        // is the one journal at this point. The trip order's insert below needs it.
        TripJournal = Sql("select \"JurID\" from \"Journals\" where \"JurMuniment\" = 64");
        // TpoBuses holds a nested array with bus type 3, the type inserted into BusTypes above and
        // used again by the bus row of the pay case.
        Run("insert into \"TripOrders\" (\"TpoID\", \"TpoDate\", \"TpoBuses\", \"TpoAccount\", \"TpoMuniment\", "
            "\"TpoJournal\") values (5000000001, '2024-03-01 08:00', '{{3}}', 501, 64, " +
            TripJournal + ")");
        Run("insert into \"TpoItems\" (\"TptmMaster\", \"TptmNumber\", \"TptmDate\", \"TptmFrom\", \"TptmTo\", "
            "\"TptmNote\") values (5000000001, 0, '2024-03-05 08:00', 1, 2, 'ذهاب')");
        // The helpers stay inside BeforeLogIn because some of them register agents as well. They
        // rely on accounts inserted above, such as the cash box 600.
        AddPayrollRows();
        AddPointRows();
        AddStoreRows();
        AddVoucherKinds();
    }

    // The voucher screens' kinds: a general voucher, a cash voucher against
    // the cash box, an exchange-difference voucher against the rounding
    // account, a branch voucher whose central branch is 71, and the
    // currency exchanges written as a voucher alone.
    void AddVoucherKinds() {
        // Each kind is built as an object and stored as its VQL text, which keeps the options in
        // the form the kind itself writes. The general voucher and the currency exchange take
        // empty options.
        const std::unique_ptr<TCashVoucherMuniment> cash = rtl::New<TCashVoucherMuniment>();
        cash->SetAccBalance(accCash);
        const std::unique_ptr<TCurDiffVoucherMuniment> difference = rtl::New<TCurDiffVoucherMuniment>();
        // The counter line of an exchange difference goes to this account; it is the 531 of the
        // expected lines.
        difference->SetAccBalance(stctest::accRound);
        const std::unique_ptr<TBranchVoucherMuniment> branch = rtl::New<TBranchVoucherMuniment>();
        // Branch 71 is also the branch of the voucher in the branch case, so its line in branch 72
        // is the one that needs the extra pair of lines in the central branch.
        branch->SetBranch(71);
        branch->SetAccBroker(accCash);
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (76, 'قيد يومية', 'Vouchers', false, 0, '', ''), (77, 'سند "
            "صندوق', 'CashVouchers', false, 0, '', " + prmSQL::SQLStr(cash->VQLString()).str() + "), (78, 'قيد فروق "
            "العملة', 'CurDiffVouchers', false, 0, '', " + prmSQL::SQLStr(difference->VQLString()).str() + "), (79, "
            "'قيد الفروع', 'BranchVoucher', false, 0, '', " + prmSQL::SQLStr(branch->VQLString()).str() + "), (81, "
            "'مصارفة', 'VouCurExchanges', false, 0, '', '')");
    }

    // The web store: site 3 selling through a sale kind of its own, paid at
    // the door by a receipt into the cash box, a buyer of the customer's
    // account, and sugar's barcode.
    void AddStoreRows() {
        RegisterAgents<TBooksStfAgent>("TstfAgent");
        // A sale kind of the store's own keeps its setup apart from the sale kind used by the bill
        // cases. Its tax account is the 520 seen in the expected lines of the web order.
        AddKind<TSaleBillMuniment>(kindWebSale, "مبيعات المتجر", "SaleBill", [](TSaleBillMuniment& vKind) {
            vKind.SetAccTax(stctest::accOutputTax);
            vKind.SetWarehouse(101);
        });
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (75, 'سند قبض المتجر', 'CreditPayments', false, 0, '', '')");
        // The order's items name the goods by barcode alone, so this row is what leads them to
        // material 3.
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\") values (3, 0, "
            "'6281000000024')");
        const std::unique_ptr<TwebSitesData> site = rtl::New<TwebSitesData>();
        site->SetName("متجر الرياض");
        site->SetSaleMuniment(kindWebSale);
        site->SetAccCash(accCash);
        // The payment method's GUID is tied to receipt kind 75. The order's payment row carries
        // the same GUID, which is how the receipt's kind is found.
        site->PayMuns().RegisterItem(stfClasses::GuidOnDoorWepPayment, "", kindWebReceipt);
        Run("insert into \"WebSites\" (\"WsitID\", \"WsitName\", \"WsitCode\", \"WsitData\") values (3, 'متجر "
            "الرياض', 'RYD', " + prmSQL::SQLStr(site->JSONString()).str() + ")");
        Run("insert into \"WebCountries\" (\"WbcnID\", \"WbcnName\") values (1, 'السعودية')");
        // The buyer's account is 501, so the order is billed to the same customer as the other
        // sales.
        Run("insert into \"WebUsers\" (\"WusrID\", \"WusrEmail\", \"WusrName\", \"WusrAccount\") values (20, "
            "'noor@example.com', 'نور', 501)");
        // The address id 7 is the one the web order gives as its WordAddress.
        Run("insert into \"WusrAddresses\" (\"WusadID\", \"WusadUser\", \"WusadUserName\", \"WusadWebCountry\", "
            "\"WusadData\") values (7, 20, 'نورة العتيبي', 1, '{\"WusadCity\": \"الرياض\"}')");
    }

    // The payroll: a monthly way from January 2024 rounding the due salary
    // up to a step of 5, an employee of branch 71 paid a third of ten
    // thousand dollars a month, a housing allowance of a third of a hundred
    // on its own account and a deduction of a tenth of a thousandth on the
    // salaries' account.
    void AddPayrollRows() {
        // The figures meet in January's payroll: 3333.3333 and 33.3333 less 0.0001 make 3366.6665,
        // which the step of 5 raises to 3370. The difference of 3.3335 goes to account 701.
        RegisterAgents<saltest::TsalTestAgent>("TsalAgent");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (700, 'الرواتب والأجور'), (701, 'فروق تقريب "
            "الرواتب'), (702, 'بدل السكن'), (703, 'سعد بن عبد الله الدوسري')");
        Run("insert into \"Employees\" (\"EmpID\") values (703)");
        // CcwRound is the step of 5 and CcwAccRound the account that takes the difference. With a
        // step that divides the sum exactly there would be no rounding line to test.
        Run("insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwDays\", \"CcwHours\", \"CcwIsMonthly\", "
            "\"CcwStartDate\", \"CcwAccSalary\", \"CcwAccRound\", \"CcwRound\") values (20, 'شهري', 30, 8, true, "
            "'2024-01-01', 700, 701, 5)");
        Run("insert into \"AnxTypes\" (\"AntID\", \"AntName\", \"AntDirection\") values (1, 'اضافة', 1), (2, "
            "'اقتطاع', -1)");
        // The first annex has its own account 702. The second has null, so its 0.0001 is credited
        // to the salaries' account 700, as the expected lines show.
        Run("insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxFormula\", \"AnxType\", \"AnxAccount\") values "
            "(1, 'بدل السكن', " + prmSQL::SQLStr(saltest::FormulaText({{"33.3333"}})).str() + ", 1, 702), (2, "
            "'جزاءات', " + prmSQL::SQLStr(saltest::FormulaText({{"0.0001"}})).str() + ", 2, null)");
        Run("insert into \"CcwAnnexes\" (\"CwaMaster\", \"CwaNumber\", \"CwaAnnex\", \"CwaValue\") values (20, 0, "
            "1, 0), (20, 1, 2, 0)");
        // The contract is in currency 2, so the salary, the annexes and the rounding are all
        // worked out in dollars before the rate is applied.
        Run("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcBranch\", \"EmpcCalcWay\", \"EmpcSalary\", "
            "\"EmpcDate\", \"EmpcCur\") values (703, 71, 20, 3333.3333, '2024-01-01', 2)");
        // Two kinds with the same GUID let one test run the detailed and the concise form, which
        // WritePayroll switches on the kind's object.
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (73, 'مسير رواتب', 'Payroll'), "
            "(80, 'مسير رواتب مختصر', 'Payroll')");
    }

    // The payroll of kind vKind of the month ending on vDate, filled from
    // the contracts and saved as its screen saves it.
    void WritePayroll(Integer vKind, TDateTime vDate, bool vConcise) {
        // The kind is the session's own object, so the concise switch set on it is what the grid
        // meets when it writes. A failed ASSERT leaves just this function, which is why the
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        auto* kind = dynamic_cast<TsalPayrollMuniment*>(Session->Muniments().GetMunItem(vKind));
        ASSERT_NE(kind, nullptr);
        kind->SetConciseVoucher(vConcise);
        // The values repeat what the header row below stores, because the grid takes the date and
        // the kind from the parameters.
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("ProlDate", TValue::From(vDate));
        params->AddValue("Muniment", TValue::From(vKind));
        params->AddValue("Journal", TValue::From(Int64(0)));
        params->AddValue("ProlNote", TValue::From(std::string("رواتب الشهر")));
        // The header is inserted first, since its id is what the grid's lines are read and written
        // under.
        const Int64 payroll = std::stoll(Read("insert into \"Payrolls\" (\"ProlDate\", \"ProlMuniment\") values ('" +
                                              rtl::FormatDateTime("yyyy-mm-dd", vDate) + "', " +
                                              std::to_string(vKind) + ") returning \"ProlID\""));
        auto grid = rtl::New<TsalPayrollGrid>();
        // The new payroll has no lines yet, so this reading prepares an empty grid with its
        // parameters before Fill adds the employees.
        grid->ReadGrid(payroll, params);
        grid->Fill(vDate, 0, 0, 0);
        // One employee has a contract, so one row is expected. Another count would mean that the
        // contract was not found for the date or was taken twice.
        ASSERT_EQ(grid->RowCount(), 1);
        grid->WriteGrid(payroll, params);
        CommitSession();
    }

    // The points of sale: point 3 selling through the sale kind, its cash
    // and card payment kinds, the rounding written as a receipt.
    void AddPointRows() {
        // Bank account 705 is inserted here and used again as the other side of the currency
        // exchanges, so that case depends on this helper too.
        RegisterAgents<TBooksDasAgent>("TBooksDasAgent");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (705, 'بنك الشبكة'), (710, 'كاشير الصباح')");
        // The receipt and the payment kind move through the cash box, the card kind through the
        // bank. That is why the expected lines of a mixed payment show 600 for cash and 705 for
        // the card.
        AddPayKind<TCreditPaymentMuniment>(kindPosReceipt, "قبض نقاط البيع", "CreditPayments", accCash);
        AddPayKind<TDebitPaymentMuniment>(kindPosPayment, "صرف نقاط البيع", "DebitPayments", accCash);
        AddPayKind<TCreditPaymentMuniment>(kindPosCard, "قبض الشبكة", "CreditPayments", accBank);
        // A staged payment names its method by CpmnID, not by the kind: 1 leads to kind 70 and 6
        // to kind 72.
        Run("insert into \"VqposPayMuniments\" (\"CpmnID\", \"CpmnCode\", \"CpmnName\", \"CpmnIsBank\", "
            "\"CpmnMuniment\") values (1, 'CASH', 'نقدي', false, 70), (2, 'OUT', 'صرف', false, 71), (6, 'CARD', "
            "'شبكة', true, 72)");
        // The point itself works in currency 1. The staged bills carry currency 2 and their own
        // rate, so the expected dollar lines show that the bill's currency is used, not the
        // point's.
        Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposHost\", \"VqposParent\", "
            "\"VqposCur\", \"VqposWarehouse\", \"VqposBranch\", \"VqposAccCash\", \"VqposAccRound\", \"VqposAccSale\", "
            "\"VqposSaleMuniment\", \"VqposDeliverMuniment\", \"VqposRetSaleMuniment\", \"VqposAttachMuniment\", "
            "\"VqposReceiptMuniment\", \"VqposPayMuniment\", \"VqposFilterBarcode\") values (3, 'فرع الملز', '101', "
            "'127.0.0.2', 0, 1, 101, 71, 600, 531, 510, 32, 32, 33, 70, 1, 2, false)");
    }
    // A payment kind of class TKind moving through vAccMove.
    template <typename TKind>
    void AddPayKind(Integer vID, const std::string& vName, const std::string& vGuid, Integer vAccMove) {
        // TKind must be the class that belongs to vGuid, as its VQL text becomes the options of
        // the row. vName and vGuid are pasted between quotes as they are, so they must not hold a
        // quote.
        std::unique_ptr<TKind> kind = rtl::New<TKind>();
        kind->SetAccMove(vAccMove);
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
            prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }

    // Throws instead of returning null, so a missing agent fails the test with a message. It works
    // after the log-in, when the session has its agents.
    TAccAgent& Accounts() {
        TAccAgent* agent = Session->Agents().Find<TAccAgent>();
        if (agent == nullptr) throw std::runtime_error("no accounting agent after the log-in");
        return *agent;
    }
    // The lookup goes by type, so asking for TmedAgent or TtrsAgent finds the descendant
    // registered for this test.
    template <class TAgent> TAgent& AgentOf() {
        TAgent* agent = Session->Agents().Find<TAgent>();
        if (agent == nullptr) throw std::runtime_error("an agent is missing after the log-in");
        return *agent;
    }
    // What the writers left open on the session's transaction, committed.
    void CommitSession() {
        // Some writers commit on their own and others leave the transaction open. With no
        // transaction, or one already ended, this does nothing, so it may follow either sort.
        TkvcSQLTransaction* transaction = Session->Transaction();
        if (transaction != nullptr && transaction->Active()) transaction->Commit();
    }
    // Returns text because it is pasted into the next queries as their lower bound. Without
    // vouchers it is "0", which lets the first one count as new.
    std::string LastVoucher() { return Sql("select coalesce(max(\"VouID\"), 0) from \"Vouchers\""); }

    // Every line of the vouchers after vAfter, by voucher and line:
    // "account cur curDebit/curCredit debit/credit", the local amounts as stored.
    std::string Lines(const std::string& vAfter) {
        // trim_scale drops trailing zeros, so a stored 33.3333000 reads as 33.3333 and a zero as
        // 0. A null amount makes its whole debit/credit pair vanish from the text, because
        // concat_ws skips nulls, and the comparison then fails. A dollar line of 33.3333 reads
        // "501 2 33.3333/0 125.04987495/0".
        return Sql(
            "select coalesce(string_agg(concat_ws(' ', i.\"ItmAccount\", i.\"ItmCur\", trim_scale(i.\"ItmCurDebit\") "
            "|| '/' || trim_scale(i.\"ItmCurCredit\"), trim_scale(i.\"ItmDebit\") || '/' || "
            "trim_scale(i.\"ItmCredit\")), ', ' order by i.\"ItmMaster\", i.\"ItmNumber\"), '') from "
            "\"VouItems\" i where i.\"ItmMaster\" > " +
            vAfter);
    }
    // The lines after vAfter whose local amounts are not their currency
    // amounts times the rate of their currency (cRate for the dollar, 1 for
    // the base), exactly, or whose stored rate is not that rate.
    std::string OffLines(const std::string& vAfter) {
        // An empty result means that no line is off. A currency other than 1 or 2 gets no rate and
        // is listed, and "is distinct from" lists null amounts as well. ItmEqu is compared through
        // its text, so the digits it shows must be those of 3.7515. For 33.3333 dollars the local
        // amount must be 125.04987495; 125.0499 would be listed.
        return Sql(
            "select coalesce(string_agg(concat_ws(' ', i.\"ItmMaster\", i.\"ItmNumber\", i.\"ItmAccount\", "
            "i.\"ItmCur\", i.\"ItmEqu\", i.\"ItmCurDebit\", i.\"ItmCurCredit\", i.\"ItmDebit\", i.\"ItmCredit\"), "
            "'; '), '') from \"VouItems\" i cross join lateral (select case i.\"ItmCur\" when 2 then " +
            std::string(cRate) + " when 1 then 1 end as r) e where i.\"ItmMaster\" > " + vAfter +
            " and (e.r is null or i.\"ItmEqu\"::text::numeric <> e.r or i.\"ItmDebit\" is distinct from "
            "i.\"ItmCurDebit\" * e.r or i.\"ItmCredit\" is distinct from i.\"ItmCurCredit\" * e.r)");
    }
    // The vouchers after vAfter that hold no line, or whose local sides,
    // each summed and rounded as the writer rounds, differ, or, all in one
    // currency, whose currency sides differ.
    std::string Unbalanced(const std::string& vAfter) {
        // The left join keeps a voucher without lines, whose s.m is null. The local sides are
        // summed first and rounded afterwards, since rounding line by line could add up
        // differently. The currency sides are compared when the lines share one currency; a sale
        // that also posts its cost in currency 1 mixes two, and their sum means nothing.
        return Sql(
            "select coalesce(string_agg(concat_ws(' ', v.\"VouID\", s.d, s.c, s.cd, s.cc), '; '), '') from "
            "\"Vouchers\" v left join (select \"ItmMaster\" as m, fnAccMoney(sum(\"ItmDebit\")) as d, "
            "fnAccMoney(sum(\"ItmCredit\")) as c, sum(\"ItmCurDebit\") as cd, sum(\"ItmCurCredit\") as cc, "
            "count(distinct \"ItmCur\") as curs from \"VouItems\" group by \"ItmMaster\") s on s.m = v.\"VouID\" "
            "where v.\"VouID\" > " +
            vAfter + " and (s.m is null or s.d <> s.c or (s.curs = 1 and s.cd <> s.cc))");
    }

    // The lines after vAfter in a currency whose local amounts are not the
    // currency amounts times the rate rounded to money, as a voucher screen
    // shows and balances them, or whose stored rate is not the currency's.
    std::string OffShownLines(const std::string& vAfter) {
        // Differs from OffLines in the rounding to four places alone: 33.3333 dollars must be
        // stored as 125.0499 and 0.0001 as 0.0004. The comparison itself is exact, so an unrounded
        // 125.04987495 would be listed here.
        return Sql(
            "select coalesce(string_agg(concat_ws(' ', i.\"ItmMaster\", i.\"ItmNumber\", i.\"ItmAccount\", "
            "i.\"ItmCur\", i.\"ItmEqu\", i.\"ItmCurDebit\", i.\"ItmCurCredit\", i.\"ItmDebit\", i.\"ItmCredit\"), "
            "'; '), '') from \"VouItems\" i cross join lateral (select case i.\"ItmCur\" when 2 then " +
            std::string(cRate) + " when 1 then 1 end as r) e where i.\"ItmMaster\" > " + vAfter +
            " and (e.r is null or i.\"ItmEqu\"::text::numeric <> e.r or i.\"ItmDebit\" is distinct from "
            "round(i.\"ItmCurDebit\" * e.r, 4) or i.\"ItmCredit\" is distinct from round(i.\"ItmCurCredit\" * e.r, 4))");
    }
    // A voucher screen's header as its form passes it to the lines grid: in
    // dollars at the rate on day 5, against vAccount in branch vBranch.
    std::shared_ptr<IMiscParams> VoucherContext(Integer vAccount, Integer vBranch) {
        // The parameter names are the header fields the grids read. An account of 0 stands for a
        // voucher without one in its header, as in the general and the exchange-difference cases.
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("VouDate")->SetAsDateTime(stctest::WriterDay(5));
        params->GetParam("CurID")->SetAsInteger(2);
        params->GetParam("CurName")->SetAsString("دولار");
        params->GetParam("CurEqu")->SetAsDouble(3.7515);
        params->GetParam("VouAccount")->SetAsInteger(vAccount);
        params->GetParam("VouBranch")->SetAsInteger(vBranch);
        params->GetParam("VouAccDealer")->SetAsInteger(0);
        return params;
    }
    // The grid's lines written under a new voucher header of vKind, as the
    // voucher form saves them: its checks first, then the lines in the
    // session's transaction, committed.
    void SaveVoucher(TvqaVouItemsGrid& vGrid, Integer vKind, const std::shared_ptr<IMiscParams>& vContext) {
        // The validator is shared, so it is emptied before the grid adds its checks and again
        // after they are read. The second Clear comes before the ASSERT, which may leave the
        // function, so a refused voucher leaves nothing behind for the next case.
        prmEngines::Validator()->Clear();
        vGrid.InitPostValidators();
        std::string refusals;
        // The messages are gathered instead of stopping at the first, so a failure shows the whole
        // list of refusals.
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() != vkOK) refusals += item->Msg() + "; ";
        prmEngines::Validator()->Clear();
        ASSERT_EQ(refusals, "") << "the screen's checks before the save";
        // The header is inserted after the checks have passed, so a refused grid leaves no voucher
        // without lines, which Unbalanced would report.
        const Int64 voucher = std::stoll(Read("insert into \"Vouchers\" (\"VouMuniment\", \"VouDate\") values (" +
                                              std::to_string(vKind) + ", '2024-03-05') returning \"VouID\""));
        // The context is the one the grid was built with, so the lines are written with the
        // currency, rate and branch they were typed under.
        vGrid.WriteGrid(voucher, vContext);
        CommitSession();
    }
    // A typed line: the account, then its currency debit, or credit when
    // negative (the rate is the voucher's).
    static void TypeLine(TvqaVouItemsGrid& vGrid, Integer vRow, Integer vAccount, const char* vAmount,
                         Integer vBranch = 0) {
        // The row is made active first because the columns below write into the active row.
        vGrid.SetActiveRow(vRow);
        vGrid.AccountCol->SetDataInfo(vAccount, std::to_string(vAccount));
        // A branch of 0 leaves the column untouched; the branch case alone passes one.
        if (vBranch != 0) vGrid.BranchCol->SetDataInfo(vBranch, std::to_string(vBranch));
        // The sign picks the column: "-33.3333" is typed as a credit of 33.3333, and "0.0001" as a
        // debit. Subtracting from an empty Currency turns the sign without going through a binary
        // number.
        const Currency amount = WriterMoney(vAmount);
        if (amount >= Currency())
            vGrid.CurDebitCol->SetAsCurrency(amount);
        else
            vGrid.CurCreditCol->SetAsCurrency(Currency() - amount);
    }
    template <class TGrid>
    std::unique_ptr<TGrid> VoucherGrid(Integer vKind, const std::shared_ptr<IMiscParams>& vContext) {
        // The header's parameters are attached before the kind is set, so both are in place when
        // the first line is typed. The caller keeps its own share of vContext and hands it to
        // SaveVoucher later.
        auto grid = rtl::New<TGrid>();
        grid->ContextParams = vContext;
        grid->SetMuniment(vKind);
        return grid;
    }

    // Kept as text, as it came from the query: it is pasted into the trip order's insert and
    // turned into a number for WriteTripVoucher.
    std::string TripJournal;
};

// Gives the amounts as decimal text, because a double literal such as 24000000000000.0003 could
// not hold the last digits.
Currency Money(const char* vText) {
    return WriterMoney(vText);
}

// Runs the cases one after another on one database. For each it notes the last voucher, writes the
// document, and compares the vouchers added since with the expected text, the exact rate and the
// balance. The books check comes once at the end, over what the cases left together.
TEST_F(TBooksWritersTest, EveryWritersVoucherInDollarsHoldsItsExactLocalAmountsAndBalances) {
    const double rate = 3.7515;
    const TDateTime day = stctest::WriterDay(5);
    // Write makes one document, or a few of one sort, and must leave its vouchers committed or
    // visible to the queries. Lines lists their lines in voucher and line order, with the currency
    // amounts before the local ones.
    struct TWriterCase {
        const char* Name;
        std::function<void()> Write;
        const char* Lines; // every line of the document's vouchers, as Lines gives them
    };
    const TWriterCase cases[] = {
        {"a purchase near the top of a bill line, and a tenth of a thousandth",
         [&] {
             // The lines come to 2400000 times 10000000.0001, which is 24000000000240, and 0.0001
             // more. At the rate that is 90036000000900.36037515, 22 digits, more than a double
             // carries, so the case fails if the product passes through one. Both goods share
             // account 511 and are posted as one line.
             std::unique_ptr<TBilWriter> w = Writer(stctest::kindBuy, stctest::accSupplier);
             w->SetCur(2);
             w->SetEqu(rate);
             (void)Line(*w, 3, 4, "2400000", 10000000.0001, "0", 1);
             (void)Line(*w, 6, 4, "0.0001", 1, "0", 1);
             (void)Save(*w);
         },
         "511 2 24000000000240.0001/0 90036000000900.36037515/0, 502 2 0/24000000000240.0001 "
         "0/90036000000900.36037515"},
        {"a sale of three at a third, its tax and the cost of a perpetual stock",
         [&] {
             // Three at a third must come to exactly 1, not 0.9999. The cost of 18 is posted in
             // currency 1 as it stands; taken for dollars it would reach the books as 67.527.
             std::unique_ptr<TBilWriter> w = Writer(stctest::kindSale, stctest::accCustomer);
             w->SetCur(2);
             w->SetEqu(rate);
             // Line returns the number of the bill line, which ties the registered tax to that
             // line. The tax of 0.15 becomes 0.562725 in local money.
             const Integer n = Line(*w, 4, 5, "3", 1.0 / 3, "0.15", -1);
             w->TaxBuffer().RegisterTax(n, 8, Currency(15), Money("-0.15"));
             (void)Save(*w);
         },
         "501 2 1/0 3.7515/0, 510 2 0/1 0/3.7515, 501 2 0.15/0 0.562725/0, 520 2 0/0.15 0/0.562725, 540 1 18/0 18/0, "
         "511 1 0/18 0/18"},
        {"a sale of a service at a third of a hundred whose expense split is a fixed value",
         [&] {
             std::unique_ptr<TBilWriter> w = Writer(stctest::kindSale, stctest::accCustomer);
             w->SetCur(2);
             w->SetEqu(rate);
             // The band is filled by hand because this line sells a service with its own account
             // and direction instead of a material. Its quantity, size and price are set before
             // Fixup, which works on them, and Fixup comes before RegisterBand.
             TBtmBand band = TBtmBand::Create(srvFitting);
             band.Qnt = Currency(1);
             band.UntSize = 1;
             band.Price = 33.3333;
             band.IsService = true;
             band.ElmAccount = stctest::accServices;
             band.ElmDirection = 1;
             band.ElmName = "تركيب";
             (void)band.Fixup(-1);
             // The band's income is posted in dollars, 33.3333 giving 125.04987495, while the
             // split of 10 stays in currency 1 on accounts 550 and 551.
             w->RegisterBand(band);
             (void)Save(*w);
         },
         "501 2 33.3333/0 125.04987495/0, 590 2 0/33.3333 0/125.04987495, 550 1 10/0 10/0, 551 1 0/10 0/10"},
        {"a sale request of seven at a third with its tax",
         [&] {
             // Seven at a third are 2.33333 and are posted as 2.3333, which gives 8.75337495 in
             // local money. Had the unrounded total been multiplied, the local amount would not be
             // the posted one times the rate.
             std::unique_ptr<TOrdWriter> w = OrdWriter(ordtest::kindRequest);
             w->SetCur(2);
             w->SetEqu(rate);
             (void)OrdLine(*w, 3, "7", 1.0 / 3, "0.35");
             (void)SaveOrder(*w);
         },
         "501 2 2.3333/0 8.75337495/0, 510 2 0/2.3333 0/8.75337495, 501 2 0.35/0 1.313025/0, 520 2 0/0.35 0/1.313025"},
        {"a delivery of three at a third of a perpetual stock, its bill and its cost",
         [&] {
             // Element class 5 is what makes the stock perpetual in this firm, so the delivery
             // also posts the cost. The request and the delivery use the same setting for their
             // lines.
             const auto perpetual = [](TBtmBand& vBand) { vBand.ElmClassID = 5; };
             std::unique_ptr<TOrdWriter> request = OrdWriter(ordtest::kindNoVoucher);
             (void)OrdLine(*request, 4, "3", 1.0 / 3, "0", 0, perpetual);
             // The request is saved as a kind without a voucher, hence the false. Its id is what
             // the delivery refers to, so it has to be saved first.
             const Int64 source = SaveOrder(*request, false);
             std::unique_ptr<TOrdWriter> w = OrdWriter(ordtest::kindDeliver);
             // The reference ties the delivery to its request. The 1 dollar is credited to 511,
             // and the cost of 18 follows on 540 and 511 in currency 1.
             w->SetRefID(source);
             w->SetCur(2);
             w->SetEqu(rate);
             (void)OrdLine(*w, 4, "3", 1.0 / 3, "0", 0, perpetual);
             (void)SaveOrder(*w);
         },
         "501 2 1/0 3.7515/0, 511 2 0/1 0/3.7515, 540 1 18/0 18/0, 511 1 0/18 0/18"},
        {"a sale of the hotel to a guest in dollars of a third of a hundred, its tax included",
         [&] {
             // Inserting the "Register" action makes the booking, and the same statement returns
             // its id. The stay from 10 to 11 March keeps room 1101 free for the night the next
             // case books.
             const std::string booking =
                 Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', '{\"BokRoom\": "
                      "1101, \"BokGuest\": 650, \"BokAccount\": 501, \"BokClass\": 1, \"BokCur\": 2, \"BokPrice\": "
                      "33.3333, \"BokInDate\": \"2024-03-10\", \"BokOutDate\": \"2024-03-11\"}') returning "
                      "\"BkactBooking\"");
             // The sale's values are handed over by name and as text, the way a screen's fields
             // would supply them. The names must match those BokCreateSale reads.
             TManagedParams params;
             for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
                      {"BilMuniment", "32"}, {"BilCur", "2"}, {"BilEqu", cRate}, {"BtmElement", "62"},
                      {"BtmPrice", "33.3333"}, {"BtmDiscountRate", "0"}, {"BtmNote", "غسيل ملابس"},
                      {"BkstUID", booking}, {"BkstAccount", "501"}, {"BkstGuest", "650"}, {"BkstRoom", "1101"},
                      {"BkstRomName", "101"}, {"BokCode", "B-7"}})
                 params.GetData(name).SetAsString(value);
             // The date is set apart from the loop because it goes in as a date, not as text.
             params.GetData("BilDate").SetAsDateTime(day);
             // The price holds its tax: 33.3333 divided by 1.15 gives 28.9855, and the remaining
             // 4.3478 is the tax. The two add up to the price again, so nothing is lost to
             // rounding.
             ASSERT_NE(htlUtils::BokCreateSale(Transaction(), params), 0);
             CommitSession();
         },
         "501 2 28.9855/0 108.73910325/0, 510 2 0/28.9855 0/108.73910325, 501 2 4.3478/0 16.3107717/0, "
         "520 2 0/4.3478 0/16.3107717"},
        {"a night's due of a third of a hundred in dollars, its tax included, as a bill",
         [&] {
             // The same price as in the sale before, now as a night of 5 March, so the two cases
             // expect the same four lines although different code writes them.
             const std::string booking =
                 Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', '{\"BokRoom\": "
                      "1101, \"BokGuest\": 650, \"BokAccount\": 501, \"BokClass\": 1, \"BokCur\": 2, \"BokPrice\": "
                      "33.3333, \"BokInDate\": \"2024-03-05\", \"BokOutDate\": \"2024-03-06\"}') returning "
                      "\"BkactBooking\"");
             // Registering the booking has made its service entry. The due below refers to that
             // entry, so its id is read back by the booking.
             const std::string service =
                 Read("select \"BkenUID\" from \"BokEntries\" where \"BkenGuid\" = 'Service' and "
                      "\"BkenBooking\" = '" +
                      booking + "'");
             (void)Read("insert into \"BokEntries\" (\"BkenGuid\", \"BkenBooking\", \"BkenDate\", \"BkenElement\", "
                        "\"BkenCur\", \"BkenEqu\", \"BkenCurDebit\", \"BkenRefUID\", \"BkenParent\") values ('Due', '" +
                        booking + "', '2024-03-05', 62, 2, " + cRate + ", 33.3333, '" + service + "', '" +
                        htlUtils::DueParent(cDueDocument) + "') returning \"BkenUID\"");
             ThtlAgent* hotel = Session->Agents().Find<ThtlAgent>();
             // A missing agent ends this case here, before the call through the pointer.
             ASSERT_NE(hotel, nullptr);
             // An empty result would mean that no due was found under the document's parent, and
             // so no bill was written.
             ASSERT_FALSE(hotel->WriteDueBills(Transaction(), cDueDocument).empty());
             CommitSession();
         },
         "501 2 28.9855/0 108.73910325/0, 510 2 0/28.9855 0/108.73910325, 501 2 4.3478/0 16.3107717/0, "
         "520 2 0/4.3478 0/16.3107717"},
        {"a receipt near the top of the money range",
         [&] {
             // At this size neighbouring doubles lie about 0.004 apart, so the .0003 survives just
             // when the amount stays a decimal. The local amount must be 90036000000000.00112545.
             TPaymentInfo info = TPaymentInfo::Create(kindReceipt);
             info.AccBenefit = accCash;
             info.AccMove = stctest::accCustomer;
             info.Date = day;
             info.Cur = 2;
             info.Equ = rate;
             info.Value = Money("24000000000000.0003");
             info.Doc = "إيصال 7";
             (void)vqaClasses::WritePayment(Accounts(), info);
         },
         "600 2 24000000000000.0003/0 90036000000000.00112545/0, 501 2 0/24000000000000.0003 "
         "0/90036000000000.00112545"},
        {"a payment of a tenth of a thousandth",
         [&] {
             // The smallest amount of four places gives 0.00037515 in local money. Rounded to
             // money it would be 0.0004, and to cents 0, which would leave a line without a local
             // amount.
             TPaymentInfo info = TPaymentInfo::Create(kindPayment);
             info.AccBenefit = accCash;
             info.AccMove = stctest::accSupplier;
             info.Date = day;
             info.Cur = 2;
             info.Equ = rate;
             info.Value = Money("0.0001");
             (void)vqaClasses::WritePayment(Accounts(), info);
         },
         "502 2 0.0001/0 0.00037515/0, 600 2 0/0.0001 0/0.00037515"},
        {"currency exchanges in dollars from the cash box into the bank of a tenth of a thousandth, a third of a "
         "hundred and near the top of the money range",
         [&] {
             // Three exchanges run in one case, so Lines returns three vouchers in the order of
             // the values. Both sides are in dollars at one rate, which lets Unbalanced compare
             // the currency sides too.
             for (const char* value : {"0.0001", "33.3333", "24000000000000.0003"}) {
                 TVouCurExchangeInfo info = TVouCurExchangeInfo::Create(0);
                 info.Mun = kindCurExchange;
                 info.Date = day;
                 info.Doc = "مصارفة 7";
                 // The account given as the source, the cash box 600, is the one the expected
                 // lines debit, and the bank 705 the one they credit.
                 info.FromAcc = accCash;
                 info.FromCur = 2;
                 info.FromEqu = rate;
                 info.FromValue = Money(value);
                 info.ToAcc = accBank;
                 info.ToCur = 2;
                 info.ToEqu = rate;
                 info.ToValue = Money(value);
                 ASSERT_NE(vqaClasses::WriteCurExchange(Accounts(), info), 0) << value;
             }
             // One commit covers the three exchanges, after each has returned a voucher id.
             CommitSession();
         },
         "600 2 0.0001/0 0.00037515/0, 705 2 0/0.0001 0/0.00037515, 600 2 33.3333/0 125.04987495/0, 705 2 0/33.3333 "
         "0/125.04987495, 600 2 24000000000000.0003/0 90036000000000.00112545/0, 705 2 0/24000000000000.0003 "
         "0/90036000000000.00112545"},
        {
            "a service bill of three at a third, its tax and its expense split",
            [&] {
                // The price is not set in the bill: FixupInfo takes it from service 65, so three
                // units make 99.9999. UpdateTotals follows it because the total needs that price.
                TsrvData writer(srvRepair);
                TSrvBillsRec bill;
                bill.Muniment = kindServiceBill;
                bill.Account = stctest::accCustomer;
                bill.Service = srvRepair;
                bill.Date = day;
                bill.Cur = 2;
                bill.Equ = rate;
                bill.Qnt = Money("3");
                // The tax of 15 % on 99.9999 is 14.999985 and is posted as 15, or 56.2725 in local
                // money. The split of 2.5 % is posted as 2.5, or 9.37875.
                bill.TaxRate = Money("15");
                writer.FixupInfo(bill);
                writer.UpdateTotals(bill.Qnt, bill.Total);
                (void)writer.WriteBill(bill, true);
                CommitSession();
            },
            "501 2 99.9999/0 375.14962485/0, 601 2 0/99.9999 0/375.14962485, 501 2 15/0 56.2725/0, 602 2 0/15 "
            "0/56.2725, "
            "550 2 2.5/0 9.37875/0, 551 2 0/2.5 0/9.37875",
        },
        {"a medical bill of a third of a hundred taxed by its class",
         [&] {
             // Neither a price nor a tax rate is set in the bill. The price comes from service 66
             // and the tax from the class of the patient, giving 33.3333 and 5.
             std::unique_ptr<TmsrvData> data = medClasses::CreatemsrvData(AgentOf<TmedAgent>(), srvCheckup);
             TSrvBillsRec bill;
             bill.Muniment = kindMedicalBill;
             bill.Account = accPatient;
             bill.Service = srvCheckup;
             // The clinic and the doctor are sent along but get no line of their own in the
             // expected voucher.
             bill.SubAccount = subClinic;
             bill.AccDealer = accDoctor;
             bill.Date = day;
             bill.Cur = 2;
             bill.Equ = rate;
             data->FixupInfo(bill);
             (void)data->WriteMedBill(bill, 0, 0);
             CommitSession();
         },
         "630 2 33.3333/0 125.04987495/0, 603 2 0/33.3333 0/125.04987495, 630 2 5/0 18.7575/0, 604 2 0/5 0/18.7575"},
        {
            "a bus activated with a third of its value as the driver's commission (the base currency)",
            [&] {
                (void)AgentOf<TtrsAgent>().WriteTripVoucher(5000000301LL, cTripOrder, 0, kindTripOrder,
                                                            std::stoll(TripJournal), accBuses, accDriver, subBus, day,
                                                            Money("1250.0001"), Money("0.0003"), Money("33.3333"));
                // The commission is taken on the value less the expense: 1250.0001 less 0.0003 is
                // 1249.9998, and 33.3333 % of that is 416.6662. On the full value it would be
                // 416.6663, so the last digit shows the base that was used.
                CommitSession();
            },
            "610 1 1250.0001/0 1250.0001/0, 612 1 0/1250.0001 0/1250.0001, 612 1 0.0003/0 0.0003/0, 611 1 0/0.0003 "
            "0/0.0003, "
            "612 1 416.6662/0 416.6662/0, 613 1 0/416.6662 0/416.6662",
        },
        {"a bus's expense paid near the top of a trip's amounts (the base currency)",
         [&] {
             // A TptmbPayID of 0 marks the expense as not yet paid, which is why the pay grid
             // lists this row. The amount fills the eight places before the point.
             Run("insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", "
                 "\"TptmbBus\", \"TptmbDriver\", \"TptmbExpense\", \"TptmbPayID\", \"TptmbNote\") values "
                 "(5000000302, 5000000001, 0, 3, 620, 613, 99999999.9999, 0, 'وقود')");
             auto grid = rtl::New<TtrsTripsPayGrid>();
             grid->ReadData();
             // The grid must show the row just inserted and no other; a second one would be paid
             // as well and add its own lines.
             ASSERT_EQ(grid->RowCount(), 1);
             // Pays from the cash box 600. The trips post in currency 1, so both amounts of a line
             // are the same number.
             grid->WriteData(accCash, day);
             CommitSession();
         },
         "611 1 99999999.9999/0 99999999.9999/0, 600 1 0/99999999.9999 0/99999999.9999"},
        {"January's detailed payroll of a salary of a third of ten thousand dollars, its annexes and its rounding",
         [&] { ASSERT_NO_FATAL_FAILURE(WritePayroll(kindPayroll, rtl::EncodeDate(2024, 1, 31), false)); },
         "700 2 3333.3333/0 12504.99987495/0, 702 2 33.3333/0 125.04987495/0, 700 2 0/0.0001 0/0.00037515, "
         "701 2 3.3335/0 12.50562525/0, 703 2 0/3370 0/12642.555"},
        {"February's concise payroll: the due salary once on each side",
         [&] { ASSERT_NO_FATAL_FAILURE(WritePayroll(kindConcisePayroll, rtl::EncodeDate(2024, 2, 29), true)); },
         "700 2 3370/0 12642.555/0, 703 2 0/3370 0/12642.555"},
        {"a day of a point's sales in dollars: three at a third of a hundred with the tax inside, paid by cash and "
         "card",
         [&] {
             // The bill says 100 in total with 66.6667 by card and 33.3333 in cash. With 15 %
             // inside, 100 splits into 86.9565 and a tax of 13.0435. The id returned links the
             // item and payment rows below.
             const std::string bill = Sql(
                 "insert into \"VqposBills\" (\"CpblDate\", \"CpblPos\", \"CpblPoint\", \"CpblRefID\", "
                 "\"CpblNumber\", \"CpblMuniment\", \"CpblCode\", \"CpblUser\", \"CpblAccount\", \"CpblCur\", "
                 "\"CpblEqu\", \"CpblItemsCount\", \"CpblDiscount\", \"CpblTotal\", \"CpblPaid\", \"CpblBank\", "
                 "\"CpblCash\", \"CpblDebt\", \"CpblRound\", \"CpblCommission\") values ('2024-03-05 10:00', 3, 3, 1, "
                 "0, 1, '', 710, 501, 2, " + std::string(cRate) + ", 1, 0, 100, 100, 66.6667, 33.3333, 0, 0, 0) "
                 "returning \"CpblID\"");
             // The item holds the quantity 3 and the total 100, not the unit price, which has no
             // exact decimal. A price rounded to 33.3333 would bring the bill to 99.9999.
             Run("insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", \"CbltmElement\", \"CbltmUnity\", "
                 "\"CbltmCategory\", \"CbltmVariety\", \"CbltmBarcode\", \"CbltmSize\", \"CbltmQnt\", "
                 "\"CbltmTotal\", \"CbltmDiscount\", \"CbltmTax\") values (" + bill + ", 0, 3, 0, 0, 0, 'SUG-1', 1, 3, "
                 "100, 0, 0)");
             // Payment method 1 leads to the cash box and 6 to the bank, in the order the receipts
             // stand in the expected lines.
             Run("insert into \"VqposPayments\" (\"CpayMaster\", \"CpayNumber\", \"CpayMuniment\", "
                 "\"CpayIsBank\", \"CpayValue\", \"CpayCommission\") values (" + bill + ", 0, 1, false, 33.3333, 0), (" +
                 bill + ", 1, 6, true, 66.6667, 0)");
             // Posting happens here, over the staged rows. The check after it needs CpblBilID to
             // be set, so a day that was skipped fails with a clear message before the lines are
             // compared.
             TvqposSyncer().ExecData();
             ASSERT_NE(Sql("select coalesce(\"CpblBilID\", 0) from \"VqposBills\" where \"CpblID\" = " + bill), "0")
                 << "the point's day is posted";
         },
         "501 2 86.9565/0 326.21730975/0, 510 2 0/86.9565 0/326.21730975, 501 2 13.0435/0 48.93269025/0, "
         "520 2 0/13.0435 0/48.93269025, 600 2 33.3333/0 125.04987495/0, 501 2 0/33.3333 0/125.04987495, "
         "705 2 66.6667/0 250.10012505/0, 501 2 0/66.6667 0/250.10012505"},
        {"a point's receipts in dollars on three days: ten million less a tenth of a thousandth, near the top of "
         "the staged amounts and a tenth of a thousandth",
         [&] {
             // Collects the ids with commas between them, ready to stand inside "in (...)" in the
             // checks below.
             std::string receipts;
             // Stages a bill without items whose total is 0 and whose cash equals what was paid,
             // so it leads to a receipt and no sale. vPaid goes in as text, which keeps its last
             // digits.
             const auto stage = [&](const char* vDate, int vRefID, const char* vPaid) {
                 receipts += (receipts.empty() ? "" : ",") +
                             Sql("insert into \"VqposBills\" (\"CpblDate\", \"CpblPos\", \"CpblPoint\", "
                                 "\"CpblRefID\", \"CpblNumber\", \"CpblMuniment\", \"CpblCode\", \"CpblUser\", "
                                 "\"CpblAccount\", \"CpblCur\", \"CpblEqu\", \"CpblItemsCount\", \"CpblDiscount\", "
                                 "\"CpblTotal\", \"CpblPaid\", \"CpblBank\", \"CpblCash\", \"CpblDebt\", \"CpblRound\", "
                                 "\"CpblCommission\") values ('" + std::string(vDate) + "', 3, 3, " +
                                 std::to_string(vRefID) + ", 0, 11, '', 710, 501, 2, " + std::string(cRate) +
                                 ", 0, 0, 0, " + vPaid + ", 0, " + vPaid + ", 0, 0, 0) returning \"CpblID\"");
             };
             // The three amounts lie on different days and are expected as three separate
             // receipts, in the order of the dates.
             stage("2024-03-05 11:00", 2, "9999999.9999");
             stage("2024-03-06 11:00", 3, "24000000000000.0003");
             stage("2024-03-07 11:00", 4, "0.0001");
             // Checked before posting, so that a digit lost in the staging table is not blamed on
             // the writer.
             EXPECT_EQ(Sql("select string_agg(\"CpblPaid\"::text, ' ' order by \"CpblID\") from \"VqposBills\" "
                           "where \"CpblID\" in (" + receipts + ")"),
                       "9999999.9999 24000000000000.0003 0.0001")
                 << "staged exactly";
             TvqposSyncer().ExecData();
             // count skips nulls, so "3" means that each of the three bills has been given its
             // receipt.
             ASSERT_EQ(Sql("select count(\"CpblPayID\") from \"VqposBills\" where \"CpblID\" in (" + receipts + ")"),
                       "3")
                 << "each day's receipt is posted";
         },
         "600 2 9999999.9999/0 37514999.99962485/0, 501 2 0/9999999.9999 0/37514999.99962485, "
         "600 2 24000000000000.0003/0 90036000000000.00112545/0, 501 2 0/24000000000000.0003 "
         "0/90036000000000.00112545, 600 2 0.0001/0 0.00037515/0, 501 2 0/0.0001 0/0.00037515"},
        {"a web order in dollars of three at a third of a hundred and one at a tenth of a thousandth, taxed, paid at "
         "the door",
         [&] {
             // The order's total of 115 is the goods at 100 and the tax of 15. Site 3, buyer 20
             // and address 7 are the rows made by AddStoreRows.
             Run("insert into \"WebOrders\" (\"WordID\", \"WordSite\", \"WordUser\", \"WordCode\", \"WordCount\", "
                 "\"WordCur\", \"WordEqu\", \"WordTotal\", \"WordWarehouse\", \"WordNote\", \"WordAddress\", "
                 "\"WordCreateDate\", \"WordState\") values (5000000001, 3, 20, 'W-5000000001', 2, 2, " +
                 std::string(cRate) + ", 115, 101, 'طلب من المتجر', 7, '2024-03-05 10:15', 2)");
             // The GUID is that of payment at the door, which the site ties to receipt kind 75 and
             // the cash box.
             Run("insert into \"WordPayments\" (\"WorpyID\", \"WorpyOrder\", \"WorpyPayGuid\", \"WorpyPayName\", "
                 "\"WorpyTotal\", \"WorpyCreateDate\") values (5000000001, 5000000001, '" +
                 std::string(stfClasses::GuidOnDoorWepPayment) + "', 'الدفع عند الاستلام', 115, '2024-03-05 10:15')");
             // The payment names its order and the order its payment, so the order is stored first
             // and completed once the payment exists.
             Run("update \"WebOrders\" set \"WordPayRefID\" = 5000000001 where \"WordID\" = 5000000001");
             // Three at 33.3333 are 99.9999, and the second item's 0.0001 makes exactly 100. Its
             // own tax is 0, since 15 % of 0.0001 lies below the fourth place.
             Run("insert into \"WordItems\" (\"WortmMaster\", \"WortmNumber\", \"WortmBarcode\", \"WortmQnt\", "
                 "\"WortmPrice\", \"WortmTaxRate\", \"WortmTax\") values (5000000001, 0, '6281000000024', 3, 33.3333, "
                 "15, 15), (5000000001, 1, '6281000000024', 1, 0.0001, 15, 0)");
             // Bills the order and writes its receipt: 100 and 15 against the customer, then 115
             // into the cash box, which is 431.4225 in local money.
             TwebSyncer().Execute();
             ASSERT_NE(Sql("select coalesce(\"WordJournal\", 0) from \"WebOrders\""), "0") << "the order is billed";
         },
         "501 2 100/0 375.15/0, 510 2 0/100 0/375.15, 501 2 15/0 56.2725/0, 520 2 0/15 0/56.2725, 600 2 115/0 "
         "431.4225/0, 501 2 0/115 0/431.4225"},
    };
    for (const TWriterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The id taken here is the lower bound for the queries below, so the vouchers of earlier
        // cases and of the fixture do not mix with this one's.
        const std::string before = LastVoucher();
        // A failed ASSERT inside Write leaves just the lambda. This wrapper turns it into the end
        // of the test, as later cases build on the same database.
        ASSERT_NO_FATAL_FAILURE(c.Write());
        // Without a new voucher OffLines and Unbalanced would find nothing and pass, so the case
        // stops here.
        ASSERT_NE(LastVoucher(), before) << "the document has its voucher";
        // These checks are EXPECTs, so one run shows the lines, the rate and the balance of a case
        // together and goes on to the next one.
        EXPECT_EQ(Lines(before), c.Lines);
        EXPECT_EQ(OffLines(before), "") << "local amounts that are not the currency amounts times the rate";
        EXPECT_EQ(Unbalanced(before), "");
    }
    // Looks at the whole books, not at one case, and joins the faults into one text so that a
    // failure shows them.
    EXPECT_EQ(Sql("select coalesce(string_agg(concat_ws(' ', f.\"Fault\", f.\"Voucher\", f.\"Journal\", f.\"Debit\", "
                  "f.\"Credit\"), '; '), '') from fnAccBooksFaults() f"),
              "")
        << "the firm's books check";
}

// The voucher screens' lines grids (general, cash, exchange difference,
// branch) keep the local amounts they show and balance: the currency amount
// times the rate, rounded to money as the grid shows it, or, for an exchange
// difference, the local amount alone; every voucher balances and the books
// check lists nothing.
TEST_F(TBooksWritersTest, TheVoucherScreensLinesInDollarsKeepTheLocalAmountsTheyShowAndBalance) {
    // AtTheRate tells the loop whether OffShownLines applies. The exchange difference turns it
    // off, because its lines hold local amounts and no currency amounts.
    struct TScreenCase {
        const char* Name;
        std::function<void()> Write;
        bool AtTheRate; // every line's local amounts are its currency amounts at the rate, as shown
        const char* Lines;
    };
    const TScreenCase cases[] = {
        {"a general voucher of a third of a hundred and near the top of the money range against one credit",
         [&] {
             // The two debits add up to 10000033.3332, the credit. Rounded one by one they are
             // 125.0499 and 37514999.9996 in local money, together 37515125.0495, which is also
             // the credit at the rate, so the voucher balances without a rounding line.
             const auto context = VoucherContext(0, 71);
             auto grid = VoucherGrid<TvqaVouItemsGrid>(kindGeneral, context);
             TypeLine(*grid, 0, stctest::accCustomer, "33.3333");
             TypeLine(*grid, 1, stctest::accSupplier, "9999999.9999");
             TypeLine(*grid, 2, stctest::accSales, "-10000033.3332");
             ASSERT_NO_FATAL_FAILURE(SaveVoucher(*grid, kindGeneral, context));
         },
         true,
         "501 2 33.3333/0 125.0499/0, 502 2 9999999.9999/0 37514999.9996/0, 510 2 0/10000033.3332 0/37515125.0495"},
        {"a cash voucher of a receipt of a third of a hundred and a payment of a tenth of a thousandth",
         [&] {
             // The header's account 600 is the other side of each typed line, so two lines become
             // four. A negative amount is a credit to the customer and so a receipt into the cash
             // box.
             const auto context = VoucherContext(accCash, 71);
             auto grid = VoucherGrid<TvqaCashItemsGrid>(kindCash, context);
             TypeLine(*grid, 0, stctest::accCustomer, "-33.3333");
             // 0.0001 at the rate is 0.00037515, which the grid shows and stores as 0.0004; the
             // cash box's line has to carry the same rounded amount.
             TypeLine(*grid, 1, stctest::accSupplier, "0.0001");
             ASSERT_NO_FATAL_FAILURE(SaveVoucher(*grid, kindCash, context));
         },
         true, "600 2 33.3333/0 125.0499/0, 501 2 0/33.3333 0/125.0499, 502 2 0.0001/0 0.0004/0, 600 2 0/0.0001 0/0.0004"},
        {"an exchange-difference voucher of a tenth of a thousandth and a third of a hundred in local money",
         [&] {
             // The header has no account here. The counter lines go to the kind's own balance
             // account 531, in currency 1.
             const auto context = VoucherContext(0, 71);
             auto grid = VoucherGrid<TvqaCurDiffItemsGrid>(kindCurDiff, context);
             // The columns are filled one by one, as TypeLine writes currency amounts and this
             // voucher has none: the currency and the rate are given, but the amount goes into the
             // local column.
             grid->SetActiveRow(0);
             grid->AccountCol->SetDataInfo(stctest::accCustomer, "501");
             grid->CurrCol->SetDataInfo(2, "دولار");
             grid->EquCol->SetAsDouble(3.7515);
             // The stored line reads "501 2 0/0 0.0001/0": no dollars, and the local money as
             // typed. Multiplying the currency amount by the rate would give 0 here.
             grid->DebitCol->SetAsCurrency(WriterMoney("0.0001"));
             grid->SetActiveRow(1);
             grid->AccountCol->SetDataInfo(stctest::accSupplier, "502");
             grid->CurrCol->SetDataInfo(2, "دولار");
             grid->EquCol->SetAsDouble(3.7515);
             grid->CreditCol->SetAsCurrency(WriterMoney("33.3333"));
             ASSERT_NO_FATAL_FAILURE(SaveVoucher(*grid, kindCurDiff, context));
         },
         false, "501 2 0/0 0.0001/0, 531 1 0/0.0001 0/0.0001, 531 1 33.3333/0 33.3333/0, 502 2 0/0 0/33.3333"},
        {"a branch voucher of a third of a hundred in its own branch and in the other one",
         [&] {
             // The first line lies in the voucher's own branch 71 and needs one counter line on
             // 600. The second lies in branch 72, so it gets a counter line there on 560 and a
             // further pair in branch 71 on 600 and 561.
             const auto context = VoucherContext(accCash, 71);
             auto grid = VoucherGrid<TvqaBranchItemsGrid>(kindBranch, context);
             TypeLine(*grid, 0, stctest::accCustomer, "33.3333", 71);
             TypeLine(*grid, 1, stctest::accSupplier, "-33.3333", 72);
             ASSERT_NO_FATAL_FAILURE(SaveVoucher(*grid, kindBranch, context));
             // Run right after the save, so the highest id is this voucher's.
             const std::string voucher = "(select max(\"VouID\") from \"Vouchers\")";
             EXPECT_EQ(Sql("select string_agg(\"ItmBranch\"::text, ',' order by \"ItmNumber\") from \"VouItems\" "
                           "where \"ItmMaster\" = " + voucher),
                       "71,71,72,72,71,71")
                 << "the other branch's line and the central branch's counter pair";
             // Lists the branches whose local debit and credit differ. The voucher as a whole
             // could balance while two branches are off by the same amount, which Unbalanced would
             // not see.
             EXPECT_EQ(Sql("select coalesce(string_agg(b::text, ','), '') from (select \"ItmBranch\" b from "
                           "\"VouItems\" where \"ItmMaster\" = " + voucher + " group by \"ItmBranch\" having "
                           "sum(\"ItmDebit\") <> sum(\"ItmCredit\")) t"),
                       "")
                 << "each branch balances alone";
         },
         true,
         "501 2 33.3333/0 125.0499/0, 600 2 0/33.3333 0/125.0499, 560 2 33.3333/0 125.0499/0, 502 2 0/33.3333 "
         "0/125.0499, 600 2 33.3333/0 125.0499/0, 561 2 0/33.3333 0/125.0499"},
    };
    for (const TScreenCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string before = LastVoucher();
        // Each case builds its own grid and context, so nothing typed in one reaches the next; the
        // database and the validator are what they share.
        ASSERT_NO_FATAL_FAILURE(c.Write());
        ASSERT_NE(LastVoucher(), before) << "the screen's voucher is stored";
        EXPECT_EQ(Lines(before), c.Lines);
        // The check is left out for the exchange difference, where 0 dollars stand beside 0.0001
        // of local money and would be listed as off.
        if (c.AtTheRate) EXPECT_EQ(OffShownLines(before), "") << "local amounts that are not those shown";
        // For the exchange difference the lines are in two currencies, so just the local sides are
        // compared; the other vouchers must balance in dollars too.
        EXPECT_EQ(Unbalanced(before), "");
    }
    // The rounded local amounts must also satisfy the check that the first test runs over exact
    // ones.
    EXPECT_EQ(Sql("select coalesce(string_agg(concat_ws(' ', f.\"Fault\", f.\"Voucher\", f.\"Journal\", f.\"Debit\", "
                  "f.\"Credit\"), '; '), '') from fnAccBooksFaults() f"),
              "")
        << "the firm's books check";
}

} // namespace
