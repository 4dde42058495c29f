// Money a bill states twice is one figure: a table of bills typed into the
// bill form's lines grid and saved (prices with and without their tax, a
// zero-rated line, line and header discounts, a rounding step, the tax
// rounding of e-invoiced bills, a unit of 12, a dollar bill at 3.7480,
// purchases and sales), read back
// with psql, equals what stcBillMoney.py, a script of exact decimals kept
// beside this test, works out for every stored figure of "Bills",
// "BilItems", "BtmTaxes", "MatWhrTotals", "Vouchers" and "VouItems"; the VAT
// of each bill, of its voucher and of its e-invoice is one figure. Beside it
// the costing of the database leaves no value on a quantity of 0 under the
// weighted average, FIFO and LIFO, and a voucher's perpetual cost lines take
// the layers' exact costs.

#include "modules/stock/einvoice/stcZatcaEInvoice.h"
#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesAverage.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMoney.h"
#include "modules/stock/agent/stcClassesNotes.h"
#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/agent/stccross.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/tests/stcBillFormTesting.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"
#include "modules/stock/tests/stcZatcaPortalTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesConnection.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/protocols/prmEInvoices.h"

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// ---------------------------------------------------------------- the exact arithmetic

TEST(stcBillMoney, ProductsAreExactDecimalsRoundedOnceTiesToEven) {
    struct Case {
        const char* Money;
        double Factor;
        const char* Product;
    };
    const Case cases[] = {
        {"1", 7.333 * 15 / 100, "1.1000"}, // 1.09995, the double just below it
        {"7.333", 0.15, "1.1000"},          // 1.09995: the tie goes to the even 1.1000
        {"0.0005", 0.5, "0.0002"},          // 0.00025: to the even 0.0002
        {"0.0015", 0.5, "0.0008"},          // 0.00075: to the even 0.0008
        {"3", 3.3333333333333335, "10.0000"},
        {"-2.5", 1.1, "-2.7500"},
        {"922337203685477.5807", 1, "922337203685477.5807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Money);
        EXPECT_EQ(rtl::CurrToStr(stcClasses::MoneyProduct(stctest::WriterMoney(c.Money), c.Factor)),
                  rtl::CurrToStr(stctest::WriterMoney(c.Product)));
    }
    EXPECT_THROW((void)stcClasses::MoneyProduct(Currency::MaxValue(), 2.0), EOverflow);
    EXPECT_EQ(stcClasses::PercentOf(stctest::WriterMoney("7.333"), Currency(15)), stctest::WriterMoney("1.1"));
    EXPECT_EQ(stcClasses::PercentOf(stctest::WriterMoney("7.333"), 15.0), stctest::WriterMoney("1.1"));
    // 115 with 15 % in it: 15; 100 with 15 % in it: 13.0435.
    EXPECT_EQ(stcClasses::IncludedPercent(Currency(115), Currency(15), Currency(15)), Currency(15));
    EXPECT_EQ(stcClasses::IncludedPercent(Currency(100), Currency(15), Currency(15)), stctest::WriterMoney("13.0435"));
    EXPECT_EQ(stcClasses::IncludedPercent(Currency(100), Currency(15), Currency(-100)), Currency());
    EXPECT_EQ(stcClasses::TaxExcludedPrice(115, Currency(15)), 100.0);
    EXPECT_EQ(stcClasses::TaxExcludedPrice(10, Currency(15)), 10.0 * 100 / 115);
    EXPECT_EQ(stcClasses::TaxExcludedPrice(0.1, Currency()), 0.1);
    EXPECT_EQ(stcClasses::QuotientToDouble(1, 3), 1.0 / 3);
    EXPECT_EQ(stcClasses::QuotientToDouble(-2, 3), -2.0 / 3);
}

// A weighted-average take as the database's costing works it.
TEST(stcBillMoney, AWeightedAverageTakeCostsAsTheDatabasesCostingDoes) {
    struct Case {
        const char* Name;
        const char* OnHand;
        const char* Value;
        const char* Unit; // the last unit cost known
        std::vector<const char*> Takes;
        std::vector<const char*> Costs;
        const char* Left; // on hand | value
    };
    const Case cases[] = {
        {"7 for 10.00 taken 3, 2 and 2", "7", "10", "1.4286", {"3", "2", "2"}, {"4.2857", "2.8572", "2.8571"},
         "0.0000|0.0000"},
        {"a tie goes away from zero", "2", "1.0001", "0.5", {"1"}, {"0.5001"}, "1.0000|0.5000"},
        {"beyond the stock at the unit of the stock", "2", "5", "1", {"3"}, {"7.5000"}, "-1.0000|-2.5000"},
        {"nothing on hand: at the last unit known", "0", "0", "1.4286", {"2"}, {"2.8572"}, "-2.0000|-2.8572"},
        {"an outgoing quantity taken as its size", "3", "10", "3.3333", {"-1"}, {"3.3333"}, "2.0000|6.6667"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TAverageElement element;
        element.OnHand = stctest::WriterMoney(c.OnHand);
        element.Value = stctest::WriterMoney(c.Value);
        ASSERT_TRUE(stcClasses::TryDecimalOfText(c.Unit, element.Unit));
        std::vector<std::string> costs;
        for (const char* take : c.Takes)
            costs.push_back(rtl::CurrToStr(element.GetCost(stctest::WriterMoney(take))));
        std::vector<std::string> expected;
        for (const char* cost : c.Costs)
            expected.push_back(rtl::CurrToStr(stctest::WriterMoney(cost)));
        EXPECT_EQ(costs, expected);
        EXPECT_EQ(rtl::FormatCurr("0.0000", element.OnHand) + "|" + rtl::FormatCurr("0.0000", element.Value), c.Left);
    }
}

// The divisions of the costing and of a voucher's rate, on exact decimals.
TEST(stcBillMoney, QuotientsAreExactAndRoundedAsTheirRulesSay) {
    struct Case {
        const char* Money;
        double Divisor;
        const char* Quotient; // to money, ties to even
    };
    const Case cases[] = {
        {"10", 3.748, "2.6681"},      // 2.66808964...
        {"0.0001", 2, "0.0000"},      // 0.00005: to the even 0.0000
        {"0.0003", 2, "0.0002"},      // 0.00015: to the even 0.0002
        {"-7.5", 3.75, "-2.0000"},
        {"922337203685477.5807", 1, "922337203685477.5807"},
        {"1", 0.0001, "10000.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Money);
        EXPECT_EQ(stcClasses::MoneyQuotient(stctest::WriterMoney(c.Money), c.Divisor), stctest::WriterMoney(c.Quotient));
    }
    EXPECT_THROW((void)stcClasses::MoneyQuotient(Currency(1), 0), EInvalidOp);
    EXPECT_THROW((void)stcClasses::MoneyQuotient(Currency::MaxValue(), 0.5), EOverflow);
    // The database's numeric quotient and rounding: halves away from zero.
    EXPECT_EQ(stcClasses::DecimalText(stcClasses::QuotientHalfAway(Currency(10), Currency(7), 24)),
              "1.428571428571428571428571");
    EXPECT_EQ(stcClasses::DecimalText(stcClasses::QuotientHalfAway(Currency(-2), Currency(3), 4)), "-0.6667");
    EXPECT_EQ(stcClasses::DecimalText(stcClasses::QuotientHalfAway(stctest::WriterMoney("0.0001"), Currency(2), 4)),
              "0.0001");
    stcClasses::TStcDecimal half;
    ASSERT_TRUE(stcClasses::TryDecimalOfText("-0.00005", half));
    EXPECT_EQ(stcClasses::DecimalText(stcClasses::RoundedHalfAway(half, 4)), "-0.0001");
    EXPECT_EQ(stcClasses::DecimalText(stcClasses::RoundedHalfAway(half, 6)), "-0.00005") << "fewer decimals stay";
}

// ---------------------------------------------------------------- the firm and the form

// The kinds beside the fixture's sale (41) and purchase (42): a sale whose
// prices are typed with their tax, one rounding its total to quarters, one
// e-invoiced with the tax rounding on.
enum : Integer { bmTaxPrice = 44, bmRoundText = 45, bmRoundTax = 46 };
enum : Integer { bmZeroRated = 13, bmAccRound = 531, bmAccZeroTax = 522 };
// The kinds that correct a sale: its return, a debit and a credit note, each
// on the sales and output-tax accounts; an e-invoiced sale whose prices are
// typed with their tax and an e-invoiced return (its credit note).
enum : Integer { bmReturn = 47, bmDebitNote = 48, bmCreditNote = 49, bmEInvTaxPrice = 50, bmEInvReturn = 51 };

class TbmReturnGrid : public TstcSalesBackGrid {};

bool bmIsTaxPrice(Integer vKind) {
    return vKind == bmTaxPrice || vKind == bmEInvTaxPrice;
}
bool bmIsEInvoiced(Integer vKind) {
    return vKind == bmRoundTax || vKind == bmEInvTaxPrice;
}

template <class TBase> class TbmBillFormOf : public TBase {
public:
    TbmBillFormOf() { this->Place(DiscountEdit, "DiscountEdit", "BilDiscount"); }
    ~TbmBillFormOf() override {
        this->BeforeDestruction();
        DiscountEdit.SetParent(nullptr);
    }
    std::string ClassName() const override { return "TbmBillForm"; }

    TvqeDBNumberEdit DiscountEdit;
};
// The bill form of the base currency, and the one with the header's currency and rate.
using TbmBillForm = TbmBillFormOf<stctest::TstcTestBillForm>;
using TbmCurrencyBillForm = TbmBillFormOf<stctest::TstcCurrencyBillForm>;

// A line as typed: the material picked, its unit picked, the quantity, the
// price and the discount rate typed.
struct TbmLine {
    Integer Material;
    Integer Unit;
    const char* Size; // of the unit, as the material's card gives it
    const char* Qnt;
    const char* Price;
    const char* DiscountRate = "";
};

struct TbmBill {
    const char* Name;
    Integer Kind;
    const char* Discount; // typed into the header, "" for none
    std::vector<TbmLine> Lines;
    const char* Equ = ""; // the dollar (code "USD") chosen and this rate typed; "" for the base currency
    Integer Warehouse = 101;
    bool RoundTax = true; // the firm's e-invoice option while the bill is typed
};

class TstcBillMoneyTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (522, 'ضريبة صفرية'), (531, 'فروقات التقريب')");
        Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
            "\"MtxAccount\", \"MtxTaxCode\") values (10, -1, 'VAT-Z', 'نسبة صفرية', 0, 522, 'Z')");
        Run("update \"MatTaxes\" set \"MtxTaxCode\" = 'S' where \"MtxID\" in (8, 9)");
        // The firm's dollar, known by its code.
        Run("update \"Currencies\" set \"CurCode\" = 'USD' where \"CurEqu\" = 3.75");
        Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccBuy\", \"MtcsAccSale\") values (12, "
            "'صادرات', 511, 510)");
        Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (12, 10, 0)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\") values (13, 'ماء', '13', 12)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (13, 0, 50, 1)");
        // The line discounts the cashier may give.
        Run("update \"Materials\" set \"MatDiscountRate\" = 10");
        Run("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('System', 0, "
            "'EInvoiceOptions', '{\"RoundTax\": true}')");
        Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\") values ('agent-1', "
            "'ZatcaEInvoice', 'الفرع')");
        AddKind<TSaleBillMuniment>(bmTaxPrice, "مبيعات بالضريبة", "SaleBill", [](TSaleBillMuniment& vKind) {
            vKind.SetAccTax(520);
            vKind.SetTaxPrice(true);
        });
        AddKind<TSaleBillMuniment>(bmRoundText, "مبيعات مقربة", "SaleBill", [](TSaleBillMuniment& vKind) {
            vKind.SetAccTax(520);
            vKind.SetRoundText("0.25");
            vKind.SetAccRound(bmAccRound);
        });
        AddKind<TSaleBillMuniment>(bmRoundTax, "مبيعات إلكترونية", "SaleBill",
                                   [](TSaleBillMuniment& vKind) { vKind.SetAccTax(520); });
    }
    void SetUp() override {
        stctest::TstcBgFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prmEngines::Validator()->Clear();
        // The e-invoiced kind: its agent's driver.
        Kind(bmRoundTax)->GetOptions()->SetAsString("EnvgUUID", "agent-1");
        Kind(bmRoundTax)->GetOptions()->SetAsString("EnvgGuid", "ZatcaEInvoice");
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmEngines::Validator()->Clear();
        stctest::TstcBgFirmTest::TearDown();
    }

    template <class TForm = TbmBillForm> TForm* Open(Integer vKind) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        return vqetest::OpenForm<TForm>(params);
    }
    Integer Direction(Integer vKind) { return vKind == stctest::bgBuy ? 1 : -1; }
    Integer Party(Integer vKind) { return vKind == stctest::bgBuy ? 502 : 501; }

    // The bill typed into a new form of its kind and saved; its id, 0 when refused.
    Int64 Save(const TbmBill& vBill) {
        Run(std::string("update \"Registry\" set \"RegValue\" = '{\"RoundTax\": ") + (vBill.RoundTax ? "true" : "false") +
            "}' where \"RegGuid\" = 'System' and \"RegName\" = 'EInvoiceOptions'");
        return *vBill.Equ != 0 ? SaveOn<TbmCurrencyBillForm>(vBill) : SaveOn<TbmBillForm>(vBill);
    }
    template <class TForm> Int64 SaveOn(const TbmBill& vBill) {
        TForm* form = Open<TForm>(vBill.Kind);
        if (form == nullptr) return 0;
        form->New();
        prmdbformtest::Drain();
        EXPECT_EQ(form->DBState(), dbsNew);
        form->AccEdit.SetText(std::to_string(Party(vBill.Kind)));
        form->WarehouseEdit.SetText(std::to_string(vBill.Warehouse));
        form->DateEdit.SetAsDate(stctest::WriterDay(5));
        if (*vBill.Discount != 0) form->DiscountEdit.SetText(vBill.Discount);
        if constexpr (std::is_same_v<TForm, TbmCurrencyBillForm>) {
            // The dollar picked from the currencies' look-up brings its rate; the bill's is typed over it.
            form->CurEdit.SetData(std::stoll(Sql("select \"CurID\" from \"Currencies\" where \"CurCode\" = 'USD'")));
            EXPECT_EQ(form->EquEdit.AsDouble(), 3.75);
            form->EquEdit.SetText(vBill.Equ);
            form->BillCurChanged();
        }
        TstcBilItemsGrid& grid = *form->Grid;
        grid.SetBilWarehouse(vBill.Warehouse);
        grid.SetBilDate(stctest::WriterDay(5));
        Integer row = 0;
        for (const TbmLine& line : vBill.Lines) {
            Pick(grid, grid.BtmElementCol, row, line.Material);
            Pick(grid, grid.UnityCol, row, line.Unit, line.Unit == 51 ? "Box" : "Piece");
            Type(grid, grid.QntCol, row, line.Qnt);
            Type(grid, grid.PriceCol, row, line.Price);
            if (*line.DiscountRate != 0) Type(grid, grid.DiscountRateCol, row, line.DiscountRate);
            ++row;
        }
        form->Post();
        prmdbformtest::Drain();
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(Messages->Shown);
        const Int64 id = form->DBState() == dbsBrowse ? form->ID() : 0;
        Application()->FreeForm(form);
        prmdbformtest::Drain();
        return id;
    }

    // The bills as the script reads them.
    std::string ScriptInput(const std::vector<TbmBill>& vBills) {
        std::ostringstream json;
        json << "[";
        for (size_t b = 0; b < vBills.size(); ++b) {
            const TbmBill& bill = vBills[b];
            const Integer direction = Direction(bill.Kind);
            json << (b ? "," : "") << "{\"direction\": " << direction << ", \"account\": " << Party(bill.Kind)
                 << ", \"equ\": \"" << (*bill.Equ != 0 ? bill.Equ : "1") << "\""
                 << ", \"discount\": \"" << (*bill.Discount != 0 ? bill.Discount : "0") << "\""
                 << ", \"taxPrice\": " << (bmIsTaxPrice(bill.Kind) ? "true" : "false")
                 << ", \"roundTax\": " << (bmIsEInvoiced(bill.Kind) && bill.RoundTax ? "true" : "false")
                 << ", \"einvoiced\": " << (bmIsEInvoiced(bill.Kind) ? "true" : "false")
                 << ", \"roundText\": \"" << (bill.Kind == bmRoundText ? "0.25" : "") << "\""
                 << ", \"accRound\": " << bmAccRound << ", \"accDiscount\": 530"
                 << ", \"taxAccounts\": {\"8\": 520, \"9\": 521, \"10\": 522}, \"lines\": [";
            for (size_t i = 0; i < bill.Lines.size(); ++i) {
                const TbmLine& line = bill.Lines[i];
                std::string taxes = "[]";
                if (line.Material == bmZeroRated)
                    taxes = direction == -1 ? "[[10, \"0\"]]" : "[]";
                else
                    taxes = direction == -1 ? "[[8, \"15\"]]" : "[[9, \"15\"]]";
                json << (i ? "," : "") << "{\"material\": " << line.Material << ", \"size\": \"" << line.Size
                     << "\", \"qnt\": \"" << line.Qnt << "\", \"price\": \"" << line.Price << "\", \"discountRate\": \""
                     << line.DiscountRate << "\", \"taxes\": " << taxes
                     << ", \"account\": " << (direction == -1 ? 510 : 511) << "}";
            }
            json << "]}";
        }
        json << "]";
        return json.str();
    }

    // The quantities vQnts (by sold line, "" for none) typed into the return
    // grid of kind vKind over the sold bill vSale and written as a return
    // bill; its id.
    // With vAlteration its alteration is stored too, as the return screen
    // stores it, so that a later return knows what this one took.
    Int64 Return(Int64 vSale, const std::vector<const char*>& vQnts, Integer vKind = bmReturn,
                 Int64 vAlteration = 0) {
        std::unique_ptr<TbmReturnGrid> grid = rtl::New<TbmReturnGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(stctest::WriterDay(6));
        grid->SetMuniment(vKind);
        std::shared_ptr<IMiscParams> read = prmClasses::MakeParams();
        read->AddValue("BaltData", TValue::From(std::string()));
        Transaction().Start();
        grid->ReadGrid(vSale, read);
        Transaction().Commit();
        for (size_t row = 0; row < vQnts.size(); ++row)
            if (*vQnts[row] != 0) Type(*grid, grid->BakQntCol, static_cast<Integer>(row), vQnts[row]);
        std::shared_ptr<IMiscParams> header = prmClasses::MakeParams();
        header->AddValue("BilDate", TValue::From(stctest::WriterDay(6)));
        header->AddValue("CurID", TValue::From(Integer{1}));
        header->AddValue("CurEqu", TValue::From(1.0));
        header->AddValue("BilAccount", TValue::From(Integer{501}));
        header->AddValue("BilWarehouse", TValue::From(Integer{101}));
        Transaction().Start();
        Int64 id = 0;
        try {
            id = grid->WriteBill(0, 0, header);
        } catch (...) {
            Transaction().Rollback();
            throw;
        }
        Transaction().Commit();
        if (vAlteration != 0)
            Run("insert into \"BilAlters\" (\"BaltID\", \"BaltMuniment\", \"BaltDate\", \"BaltAccount\", "
                "\"BaltRefID\", \"BaltData\") values (" +
                std::to_string(vAlteration) + ", " + std::to_string(vKind) + ", current_date, 501, " +
                std::to_string(vSale) + ", " + prmSQL::SQLStr(grid->DataAsJsonStr(stctest::bgSale, vSale)).str() + ")");
        return id;
    }
    std::string Psql(const std::string& vSQL) {
        int status = 0;
        const std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    // What the e-invoice of the bill states as its VAT, to two decimals.
    std::string EInvoiceVAT(Integer vKind, Int64 vBill) {
        auto* driver = dynamic_cast<TZatcaEInvoice*>(Kind(bmRoundTax)->EInvoice());
        if (driver == nullptr) return "no driver";
        const std::unique_ptr<TDON_Value> document = kvDON::JsonParseValueString(
            Sql("select \"Document\" from fnBilEInvoice(" + std::to_string(vKind) + ", " + std::to_string(vBill) + ")"),
            {});
        const auto* data = dynamic_cast<const TDON_Object*>(document.get());
        if (data == nullptr) return "no document";
        const TDON_Object credentials(nullptr);
        TEInvoicesRec row;
        row.ID = 1;
        std::unique_ptr<TZatcaInvoice> invoice = driver->DoGenerateEInvoice(*data, credentials, row);
        if (invoice == nullptr) return "refused";
        invoice->UpdateTotals();
        return prmEInvoices::AmountText(invoice->Tax);
    }
};

// The e-invoiced kind's agent onboarded against the portal stand-in, so that
// a bill of that kind sent stores its e-invoice row as the firm's would.
class TstcBillMoneySentTest : public TstcBillMoneyTest {
public:
    void SetUp() override {
        for (const char* tool : {"openssl", "xmlstarlet", "xmllint", "python3"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        TstcBillMoneyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Portal = std::make_unique<stctest::TZatcaPortal>();
        ASSERT_TRUE(Portal->Started());
        Run("update \"EinvAgents\" set \"EnvgParams\" = " +
            prmSQL::SQLStr(stcClasses::EInvoiceParamsStored(stctest::ZatcaAgentParams())).str() +
            " where \"EnvgUUID\" = 'agent-1'");
        ASSERT_TRUE(stctest::TZatcaPortal::Onboard(*Session, "agent-1"));
    }
    void TearDown() override {
        TstcBillMoneyTest::TearDown();
        Portal.reset();
    }
    // The bill sent as its kind's e-invoice, as the e-invoices screen sends it.
    bool Send(Int64 vBill, Integer vKind = bmRoundTax) {
        auto* driver = dynamic_cast<TZatcaEInvoice*>(Kind(vKind)->EInvoice());
        return driver != nullptr && driver->CreateEInvoice(vBill);
    }
    std::unique_ptr<stctest::TZatcaPortal> Portal;
};

// Each bill's numbered row, by id.
constexpr const char* cBmBills = "with b as (select \"BilID\", \"BilMuniment\", row_number() over (order by \"BilID\") "
                                 "as n from \"Bills\") ";

std::string bmSorted(const std::string& vText) {
    std::vector<std::string> lines;
    std::istringstream stream(vText);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty()) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

// Every stored figure of the firm's bills, in the script's lines: "bill",
// "line", "tax", "vou" (the voucher of each bill under its kind and id) and
// "whr" (the warehouses' totals).
template <class TTest> std::string bmStoredFigures(TTest& vTest) {
    std::string stored;
    stored += vTest.Psql(std::string(cBmBills) +
                   "select concat_ws('|', 'bill ' || n, round(\"BilCurDebit\", 4), round(\"BilCurCredit\", 4), "
                   "round(\"BilDebit\", 4), round(\"BilCredit\", 4), round(coalesce(\"BilDiscount\", 0), 4), "
                   "round(coalesce(\"BilRound\", 0), 4)) from \"Bills\" x join b using (\"BilID\") order by n");
    stored += vTest.Psql(std::string(cBmBills) +
                   "select concat_ws('|', 'line ' || n || '.' || \"BtmNumber\", round(\"BtmQnt\", 4), "
                   "round(coalesce(\"BtmDebit\", 0), 4), round(coalesce(\"BtmCredit\", 0), 4), "
                   "round(\"BtmPrice\"::numeric, 4), round(coalesce(\"BtmDiscount\", 0)::numeric, 4), "
                   "round(coalesce(\"BtmIncrement\", 0)::numeric, 4), round(coalesce(\"BtmTaxRate\", 0), 4), "
                   "round(coalesce(\"BtmTax\", 0), 4), round(\"BtmCurTotal\", 4), round(\"BtmTotal\", 4), "
                   "round(coalesce(\"BtmBilDiscount\", 0), 4)) from \"BilItems\" i join b on b.\"BilID\" = "
                   "i.\"BtmMaster\" order by n, \"BtmNumber\"");
    stored += vTest.Psql(std::string(cBmBills) +
                   "select concat_ws('|', 'tax ' || n || '.' || \"BtxNumber\" || '.' || \"BtxTax\", "
                   "round(\"BtxTaxRate\", 4), round(\"BtxTaxValue\", 4)) from \"BtmTaxes\" t join b on b.\"BilID\" = "
                   "t.\"BtxMaster\" order by n, \"BtxNumber\", \"BtxTax\"");
    stored += vTest.Psql(std::string(cBmBills) +
                   "select concat_ws('|', 'vou ' || n, \"ItmAccount\", round(sum(coalesce(\"ItmCurDebit\", 0) - "
                   "coalesce(\"ItmCurCredit\", 0))::numeric, 4), round(sum(coalesce(\"ItmDebit\", 0) - "
                   "coalesce(\"ItmCredit\", 0))::numeric, 4)) from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" join b on "
                   "b.\"BilID\" = v.\"VouRefID\" and b.\"BilMuniment\" = v.\"VouMuniment\" group by n, \"ItmAccount\" "
                   "having sum(coalesce(\"ItmCurDebit\", 0) - coalesce(\"ItmCurCredit\", 0)) <> 0 order by n, "
                   "\"ItmAccount\"");
    stored += vTest.Psql("select concat_ws('|', 'whr ' || \"MhtElement\", \"MhtWarehouse\", round(\"MhtDebit\", 4), "
                   "round(\"MhtCredit\", 4)) from \"MatWhrTotals\" order by 1");
    return stored;
}

// The e-invoice rows the sent bills stored (their amount payable and VAT),
// their documents' VAT, amount payable, total with VAT and payable rounding
// as the XML states them, and the total of their QR (tag 4), in the script's
// "einv" lines.
template <class TTest> std::string bmEInvoiceFigures(TTest& vTest, const kvtest::TempDir& vPortalDir) {
    std::string stored;
    const std::string rows = vTest.Psql(std::string(cBmBills) +
                                        "select n, \"EinvRefTotal\", \"EinvRefTax\" from "
                                        "\"EInvoices\" e join b on b.\"BilID\" = e.\"EinvRefID\" and b.\"BilMuniment\" = "
                                        "e.\"EinvRefMuniment\" order by n");
    std::istringstream sent(rows);
    for (std::string row; std::getline(sent, row);) {
        if (row.empty()) continue;
        const std::string n = row.substr(0, row.find('|'));
        const auto column = [&](const char* vColumn) {
            std::string text = vTest.Psql(std::string(cBmBills) + "select " + vColumn + " from \"EInvoices\" e join b on "
                                          "b.\"BilID\" = e.\"EinvRefID\" and b.\"BilMuniment\" = e.\"EinvRefMuniment\" "
                                          "where n = " + n);
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            return text;
        };
        const std::string invoice = column("\"EinvInvoice\"");
        const auto xpath = [&](const char* vExpression) { return stctest::ZatcaXPath(vPortalDir, invoice, vExpression); };
        std::string qrTotal = "no tag 4";
        for (const auto& [tag, value] : prmClasses::prmReadTLV(column("\"EinvBarcode\"")))
            if (tag == 4) qrTotal = value;
        stored += "einv " + row + "|" + xpath("/*/cac:TaxTotal[cac:TaxSubtotal]/cbc:TaxAmount") + "|" +
                  xpath("/*/cac:LegalMonetaryTotal/cbc:PayableAmount") + "|" +
                  xpath("/*/cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount") + "|" +
                  xpath("/*/cac:LegalMonetaryTotal/cbc:PayableRoundingAmount") + "|" + qrTotal + "\n";
    }
    return stored;
}

TEST_F(TstcBillMoneySentTest, EveryStoredFigureOfATableOfBillsIsTheExactDecimalsOneAndTheVATIsOneFigure) {
    const std::vector<TbmBill> bills = {
        {"a tie the double breaks the wrong way", stctest::bgSale, "", {{5, 50, "1", "1", "7.333"}, {3, 50, "1", "3", "10"}}},
        {"a line discount rate", stctest::bgSale, "", {{4, 50, "1", "2", "115"}, {5, 50, "1", "1", "19.99", "3.5"}}},
        {"a zero-rated line", stctest::bgSale, "", {{bmZeroRated, 50, "1", "2", "4.5"}, {3, 50, "1", "1", "10"}}},
        {"a header discount of 5.25", stctest::bgSale, "5.25", {{4, 50, "1", "1", "35.25"}, {5, 50, "1", "3", "5.8747"}}},
        {"a header discount of 25 on 250", stctest::bgSale, "25", {{3, 50, "1", "2", "100"}, {4, 50, "1", "1", "50"}}},
        {"prices typed with their tax", bmTaxPrice, "", {{3, 50, "1", "3", "10"}, {4, 50, "1", "7", "10"}}},
        {"prices with tax and a header discount", bmTaxPrice, "1.5", {{5, 50, "1", "3", "11.5"}, {4, 50, "1", "1", "9.99"}}},
        {"a total rounded to quarters", bmRoundText, "", {{5, 50, "1", "1", "7.333"}, {4, 50, "1", "2", "3.1"}}},
        {"the tax rounded to hundredths", bmRoundTax, "", {{5, 50, "1", "3", "2.345"}, {4, 50, "1", "1", "0.07"}}},
        {"the tax rounded with a line discount", bmRoundTax, "", {{3, 50, "1", "7", "1.13", "2.5"}}},
        {"the tax rounded with a header discount", bmRoundTax, "2.5",
         {{5, 50, "1", "3", "2.345"}, {4, 50, "1", "2", "10.99"}, {bmZeroRated, 50, "1", "1", "4.5"}}},
        {"a unit of 12", stctest::bgSale, "", {{3, 51, "12", "2", "120.37"}, {4, 50, "1", "5", "10.03"}}},
        {"a purchase with a header discount", stctest::bgBuy, "12.34",
         {{3, 51, "12", "3", "110.5"}, {4, 50, "1", "10", "80.123"}}},
        {"a purchase without input tax", stctest::bgBuy, "", {{bmZeroRated, 50, "1", "4", "2.25"}}},
        {"a dollar sale at 3.7480 with a header discount", stctest::bgSale, "1.25",
         {{3, 50, "1", "3", "19.99"}, {4, 50, "1", "7", "0.0125"}, {5, 50, "1", "1", "7.333"}}, "3.7480"},
    };
    std::vector<Int64> ids;
    for (const TbmBill& bill : bills) {
        SCOPED_TRACE(bill.Name);
        ids.push_back(Save(bill));
        ASSERT_NE(ids.back(), 0);
        if (bill.Kind == bmRoundTax) {
            ASSERT_TRUE(Send(ids.back()));
        }
    }

    int status = 0;
    const std::string expected =
        kvtest::RunTool({"python3", kvtest::SourcePath("tests/stcBillMoney.py")}, ScriptInput(bills), status);
    ASSERT_EQ(status, 0) << expected;

    std::string stored = bmStoredFigures(*this) + bmEInvoiceFigures(*this, Portal->Dir);
    // The VAT of the bill, of its voucher's tax accounts and of its e-invoice.
    for (size_t b = 0; b < bills.size(); ++b) {
        const std::string id = std::to_string(ids[b]);
        const std::string bill = Psql("select round(abs(sum(coalesce(\"BtmTax\", 0))), 2) from \"BilItems\" where "
                                      "\"BtmMaster\" = " + id);
        const std::string voucher =
            Psql("select round(abs(coalesce(sum(coalesce(\"ItmCurDebit\", 0) - coalesce(\"ItmCurCredit\", 0)), 0)), 2) "
                 "from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefID\" = " +
                 id + " and v.\"VouMuniment\" = " + std::to_string(bills[b].Kind) +
                 " and \"ItmAccount\" in (520, 521, 522)");
        const std::string einvoice = EInvoiceVAT(bills[b].Kind, ids[b]);
        const auto trimmed = [](std::string vText) {
            while (!vText.empty() && (vText.back() == '\n' || vText.back() == ' ')) vText.pop_back();
            return vText;
        };
        EXPECT_EQ(trimmed(bill), trimmed(voucher)) << bills[b].Name;
        EXPECT_EQ(trimmed(bill), einvoice) << bills[b].Name;
        stored += "vat " + std::to_string(b + 1) + "|" + trimmed(bill) + "|" + trimmed(voucher) + "|" + einvoice + "\n";
    }
    EXPECT_EQ(bmSorted(stored), bmSorted(expected));
}

// A price with its tax in it is the line's total: for every price from 0.01
// to 100.00 at 5 % and 15 %, one and three of it, with the tax rounding of
// e-invoiced bills on and off, the line as the writer stores it (quantity x
// the price left without the tax, less the discount, plus the tax) totals
// the quantity times the price typed exactly, and its tax is the one in
// that total.
TEST(stcBillMoney, APriceWithItsTaxInItIsTheLinesTotalToTheLastDecimal) {
    int failures = 0;
    for (const Currency rate : {Currency(5), Currency(15)})
        for (const char* qnt : {"1", "3"})
            for (const bool roundTax : {false, true})
                for (int cents = 1; cents <= 10000 && failures < 5; ++cents) {
                    const double price = cents / 100.0;
                    const Currency quantity = stctest::WriterMoney(qnt);
                    const stcClasses::TStcTaxPriceLine line =
                        stcClasses::TaxPriceLine(quantity, price, 0, 0, rate, roundTax);
                    TBtmBand band;
                    band.Qnt = quantity;
                    band.Price = line.Price;
                    band.Discount = line.Discount.ToDouble();
                    band.Increment = line.Increment.ToDouble();
                    band.Tax = line.Tax;
                    const Currency typed = Currency::FromRaw(cents * 100) * quantity;
                    Currency tax = stcClasses::IncludedPercent(typed, rate, rate);
                    if (roundTax) tax = stcClasses::MoneyRound2(tax);
                    const bool right = band.CurTotal() == typed && line.Total == typed && line.Tax == tax &&
                                       band.PreTax() == typed - tax && line.PreTax == typed - tax;
                    EXPECT_TRUE(right) << qnt << " x " << rtl::CurrToStr(Currency::FromRaw(cents * 100)) << " at "
                                       << rtl::CurrToStr(rate) << " %" << (roundTax ? ", tax rounded" : "")
                                       << ": stored total " << rtl::CurrToStr(band.CurTotal()) << ", tax "
                                       << rtl::CurrToStr(line.Tax) << ", pre-tax " << rtl::CurrToStr(band.PreTax());
                    failures += right ? 0 : 1;
                }
    // 1.03 at 15 %: 0.1343 of tax in it, 0.8957 without; with a discount of
    // 10 % the total is 0.9270 and the discount without its tax 0.0896.
    const stcClasses::TStcTaxPriceLine line = stcClasses::TaxPriceLine(Currency(1), 1.03, 10, 0, Currency(15), false);
    EXPECT_EQ(rtl::CurrToStr(line.Total), rtl::CurrToStr(stctest::WriterMoney("0.927")));
    EXPECT_EQ(rtl::CurrToStr(line.Tax), rtl::CurrToStr(stctest::WriterMoney("0.1209")));
    EXPECT_EQ(rtl::CurrToStr(line.PreTotal), rtl::CurrToStr(stctest::WriterMoney("0.8957")));
    EXPECT_EQ(rtl::CurrToStr(line.Discount), rtl::CurrToStr(stctest::WriterMoney("0.0896")));
}

// The e-invoiced kinds beside the fixture's: a sale whose prices are typed
// with their tax, and the sale's return (its credit note).
class TstcBillMoneyEInvoiceTest : public TstcBillMoneySentTest {
public:
    void BeforeLogIn() override {
        TstcBillMoneySentTest::BeforeLogIn();
        AddKind<TSaleBillMuniment>(bmEInvTaxPrice, "مبيعات إلكترونية بالضريبة", "SaleBill", [](TSaleBillMuniment& vKind) {
            vKind.SetAccTax(520);
            vKind.SetTaxPrice(true);
        });
        AddKind<TSaleBackBillMuniment>(bmEInvReturn, "مرتجع مبيعات إلكترونية", "SaleBackBill",
                                       [](TSaleBackBillMuniment& vKind) {
                                           vKind.SetAccTax(520);
                                           vKind.SetAccMaterial(510);
                                       });
    }
    void SetUp() override {
        TstcBillMoneySentTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const Integer kind : {bmEInvTaxPrice, bmEInvReturn}) {
            Kind(kind)->GetOptions()->SetAsString("EnvgUUID", "agent-1");
            Kind(kind)->GetOptions()->SetAsString("EnvgGuid", "ZatcaEInvoice");
        }
    }
};

// Every e-invoiced bill and credit note states as its amount payable what
// the books say the customer owes (the bill's total less its own discount,
// to two decimals), in its document, its QR (tag 4) and its stored row,
// the difference from its rounded total with VAT as the payable rounding
// amount: a table of small prices with and without their VAT, the tax
// rounding on and off, header discounts, a dollar bill and a sale returned
// in part, each against stcBillMoney.py's exact decimals; the lines of
// prices with their VAT total what was typed.
TEST_F(TstcBillMoneyEInvoiceTest, EveryEInvoicesAmountPayableIsTheBooksAmountDue) {
    // Materials on two lines of a bill: the user lets the warning pass.
    Messages->Answer = ModalResultOf(mcIgnore);
    const std::vector<TbmLine> small = {{3, 50, "1", "5", "0.07"},  {4, 50, "1", "3", "0.33"}, {5, 50, "1", "7", "1.13"},
                                        {3, 50, "1", "1", "0.01"},  {4, 50, "1", "2", "0.99"}, {5, 50, "1", "1", "1.03"},
                                        {3, 50, "1", "1", "1.04"},  {4, 50, "1", "9", "0.11"}, {5, 50, "1", "4", "2.345"},
                                        {bmZeroRated, 50, "1", "2", "0.45"}};
    std::vector<TbmBill> bills = {
        {"small prices, the tax rounded", bmRoundTax, "", small},
        {"small prices, the tax not rounded", bmRoundTax, "", small, "", 101, false},
        {"small prices with their VAT, the tax rounded", bmEInvTaxPrice, "", small},
        {"small prices with their VAT, the tax not rounded", bmEInvTaxPrice, "", small, "", 101, false},
        {"a header discount, the tax rounded", bmRoundTax, "0.37",
         {{5, 50, "1", "3", "2.345"}, {4, 50, "1", "2", "10.99"}, {3, 50, "1", "1", "0.07"}}},
        {"prices with their VAT and a header discount", bmEInvTaxPrice, "1.5",
         {{5, 50, "1", "3", "11.5"}, {4, 50, "1", "1", "9.99"}, {3, 50, "1", "7", "1.03"}}, "", 101, false},
        {"a dollar bill at 3.7480 with a header discount", bmRoundTax, "1.25",
         {{3, 50, "1", "3", "19.99"}, {4, 50, "1", "7", "0.0125"}, {5, 50, "1", "1", "7.333"}}, "3.7480"},
        {"a line discount, the tax not rounded", bmRoundTax, "", {{3, 50, "1", "7", "1.13", "2.5"}, {4, 50, "1", "1", "0.05"}},
         "", 101, false},
        {"sold, then returned in part", bmRoundTax, "", {{3, 50, "1", "3", "19.99"}, {4, 50, "1", "2", "0.07"}}, "", 101,
         false},
    };
    std::vector<Int64> ids;
    for (const TbmBill& bill : bills) {
        SCOPED_TRACE(bill.Name);
        ids.push_back(Save(bill));
        ASSERT_NE(ids.back(), 0);
        ASSERT_TRUE(Send(ids.back(), bill.Kind));
    }
    const Int64 returned = Return(ids.back(), {"1", "1"}, bmEInvReturn);
    ASSERT_NE(returned, 0);
    ASSERT_TRUE(Send(returned, bmEInvReturn));

    // The return as the script reads it: the sold lines at the returned
    // quantities, coming in, e-invoiced as a credit note.
    std::string input = ScriptInput(bills);
    input.pop_back();
    input += R"(, {"direction": 1, "account": 501, "equ": "1", "discount": "0", "taxPrice": false,
                   "roundTax": false, "einvoiced": true, "roundText": "", "accRound": 531, "accDiscount": 530,
                   "taxAccounts": {"8": 520}, "lines": [
                   {"material": 3, "size": "1", "qnt": "1", "price": "19.99", "discountRate": "",
                    "taxes": [[8, "15"]], "account": 510},
                   {"material": 4, "size": "1", "qnt": "1", "price": "0.07", "discountRate": "",
                    "taxes": [[8, "15"]], "account": 510}]}])";
    int status = 0;
    const std::string script = kvtest::RunTool({"python3", kvtest::SourcePath("tests/stcBillMoney.py")}, input, status);
    ASSERT_EQ(status, 0) << script;
    std::string expected;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("vat ")) expected += line + "\n";
    EXPECT_EQ(bmSorted(bmStoredFigures(*this) + bmEInvoiceFigures(*this, Portal->Dir)), bmSorted(expected));

    // The bills of prices with their VAT total what was typed.
    for (size_t b = 0; b < bills.size(); ++b) {
        if (!bmIsTaxPrice(bills[b].Kind) || *bills[b].Discount != 0) continue;
        SCOPED_TRACE(bills[b].Name);
        Currency typed;
        for (const TbmLine& line : bills[b].Lines)
            typed += stcClasses::MoneyProduct(stctest::WriterMoney(line.Qnt), std::stod(line.Price));
        EXPECT_EQ(Psql("select round(\"BilCurCredit\", 4) from \"Bills\" where \"BilID\" = " + std::to_string(ids[b])),
                  rtl::FormatCurr("0.0000", typed) + "\n");
    }
    // Each document: the amount payable is its total with VAT plus its
    // payable rounding, and its QR's total.
    const std::string documents = bmEInvoiceFigures(*this, Portal->Dir);
    std::istringstream rows(documents);
    int count = 0;
    for (std::string row; std::getline(rows, row); ++count) {
        std::vector<std::string> cells;
        for (size_t from = 0, bar; from <= row.size(); from = bar + 1) {
            bar = row.find('|', from);
            if (bar == std::string::npos) bar = row.size();
            cells.push_back(row.substr(from, bar - from));
        }
        ASSERT_EQ(cells.size(), 8u) << row;
        EXPECT_EQ(stctest::WriterMoney(cells[5].c_str()) + stctest::WriterMoney(cells[6].c_str()),
                  stctest::WriterMoney(cells[4].c_str()))
            << row;
        EXPECT_EQ(cells[4], cells[7]) << row;
    }
    EXPECT_EQ(count, static_cast<int>(bills.size()) + 1);
}

// The bill writer itself, as the form's save drives it, stores a dollar bill
// at 3.7480 with its lines taxed by the classes' CalcTaxes (the table above
// types a dollar bill into the form).
TEST_F(TstcBillMoneyTest, ADollarBillStoresItsBaseAmountsAtItsRateExactly) {
    const TbmBill bill = {"dollars at 3.7480", stctest::bgSale, "",
                          {{3, 50, "1", "3", "19.99"}, {4, 50, "1", "7", "0.0125"}, {5, 50, "1", "1", "7.333"}}};
    const TMatClassesItems classes(&Transaction());
    TBilWriter writer;
    writer.SetMuniment(stctest::bgSale);
    writer.SetAccount(501);
    writer.SetWarehouse(101);
    writer.SetDate(stctest::WriterDay(6));
    writer.SetCur(2);
    writer.SetEqu(3.748);
    for (const TbmLine& line : bill.Lines) {
        TBtmBand band = TBtmBand::Create(line.Material);
        band.Unity = line.Unit;
        band.UntSize = 1;
        band.Qnt = stctest::WriterMoney(line.Qnt);
        band.Price = std::stod(line.Price);
        band.ElmClassID = 4;
        band.TaxRate = 15;
        const TDataKeyArray taxes = classes.CalcTaxes(-1, 0, 4, band.PreTax(), false);
        band.Tax = taxes[0].Value;
        (void)band.Fixup(-1);
        writer.RegisterBand(band);
        writer.TaxBuffer().RegisterTax(band.Number, 8, Currency(15), -taxes[8].Value);
    }
    TkvcSQLTransaction& transaction = Transaction();
    transaction.Start();
    const Int64 id = writer.Write(transaction);
    writer.WriteVoucher(transaction, id, classes, {});
    transaction.Commit();
    ASSERT_NE(id, 0);

    std::string input = ScriptInput({bill});
    input.replace(input.find("\"equ\": \"1\""), 10, "\"equ\": \"3.748\"");
    int status = 0;
    const std::string script =
        kvtest::RunTool({"python3", kvtest::SourcePath("tests/stcBillMoney.py")}, input, status);
    ASSERT_EQ(status, 0) << script;
    // The bill, its lines and their taxes; the voucher's lines in dollars.
    std::string expected;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("bill ") || line.starts_with("line ") || line.starts_with("tax ")) expected += line + "\n";
    std::string stored =
        Psql("select concat_ws('|', 'bill 1', round(\"BilCurDebit\", 4), round(\"BilCurCredit\", 4), round(\"BilDebit\", "
             "4), round(\"BilCredit\", 4), round(coalesce(\"BilDiscount\", 0), 4), round(coalesce(\"BilRound\", 0), 4)) "
             "from \"Bills\" where \"BilID\" = " + std::to_string(id));
    stored += Psql("select concat_ws('|', 'line 1.' || \"BtmNumber\", round(\"BtmQnt\", 4), round(coalesce(\"BtmDebit\", "
                   "0), 4), round(coalesce(\"BtmCredit\", 0), 4), round(\"BtmPrice\"::numeric, 4), "
                   "round(coalesce(\"BtmDiscount\", 0)::numeric, 4), round(coalesce(\"BtmIncrement\", 0)::numeric, 4), "
                   "round(coalesce(\"BtmTaxRate\", 0), 4), round(coalesce(\"BtmTax\", 0), 4), round(\"BtmCurTotal\", 4), "
                   "round(\"BtmTotal\", 4), round(coalesce(\"BtmBilDiscount\", 0), 4)) from \"BilItems\" where "
                   "\"BtmMaster\" = " + std::to_string(id) + " order by \"BtmNumber\"");
    stored += Psql("select concat_ws('|', 'tax 1.' || \"BtxNumber\" || '.' || \"BtxTax\", round(\"BtxTaxRate\", 4), "
                   "round(\"BtxTaxValue\", 4)) from \"BtmTaxes\" where \"BtxMaster\" = " + std::to_string(id) +
                   " order by \"BtxNumber\"");
    EXPECT_EQ(bmSorted(stored), bmSorted(expected));
    EXPECT_EQ(Psql("select concat_ws('|', \"BilCur\", \"BilEqu\") from \"Bills\" where \"BilID\" = " + std::to_string(id)),
              "2|3.748\n");
    std::string vouchers;
    std::istringstream all(script);
    for (std::string line; std::getline(all, line);)
        if (line.starts_with("vou ")) vouchers += line.substr(0, line.rfind('|')) + "\n";
    EXPECT_EQ(bmSorted(Psql("select concat_ws('|', 'vou 1', \"ItmAccount\", round(sum(coalesce(\"ItmCurDebit\", 0) - "
                            "coalesce(\"ItmCurCredit\", 0)), 4)) from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                            "i.\"ItmMaster\" where v.\"VouRefID\" = " + std::to_string(id) +
                            " group by \"ItmAccount\" having sum(coalesce(\"ItmCurDebit\", 0) - "
                            "coalesce(\"ItmCurCredit\", 0)) <> 0")),
              bmSorted(vouchers));
    EXPECT_EQ(EInvoiceVAT(stctest::bgSale, id) + "\n",
              Psql("select round(abs(sum(\"BtmTax\")), 2) from \"BilItems\" where \"BtmMaster\" = " +
                   std::to_string(id)));
}

// ---------------------------------------------------------------- returns and notes

class TstcBillMoneyReturnsTest : public TstcBillMoneyTest {
public:
    void BeforeLogIn() override {
        TstcBillMoneyTest::BeforeLogIn();
        AddKind<TSaleBackBillMuniment>(bmReturn, "مرتجع مبيعات", "SaleBackBill", [](TSaleBackBillMuniment& vKind) {
            vKind.SetAccTax(520);
            vKind.SetAccMaterial(510);
        });
        AddKind<TSaleDebitNoteMuniment>(bmDebitNote, "إشعار مدين", "SaleDebitNote", [](TSaleDebitNoteMuniment& vKind) {
            vKind.SetAccTax(520);
            vKind.SetAccMaterial(510);
        });
        AddKind<TSaleCreditNoteMuniment>(bmCreditNote, "إشعار دائن", "SaleCreditNote",
                                         [](TSaleCreditNoteMuniment& vKind) {
                                             vKind.SetAccTax(520);
                                             vKind.SetAccMaterial(510);
                                         });
    }
    // A note of kind vKind for vValue on the sale vSale; its alteration's id.
    Int64 Note(Integer vKind, Int64 vSale, const char* vValue) {
        TstcAgent* agent = stcClasses::stcAgent();
        EXPECT_NE(agent, nullptr);
        if (agent == nullptr) return 0;
        Transaction().Start();
        Int64 id = 0;
        try {
            id = stcClasses::CreateBilNote(*agent, Transaction(), vKind, vSale, stctest::WriterMoney(vValue), "");
        } catch (...) {
            Transaction().Rollback();
            throw;
        }
        Transaction().Commit();
        return id;
    }
};

// A sale of 3 x 19.99 and 1 x 7.333 less 3.5 % (15 % VAT) typed into the
// bill form is returned in part through the return grid (2 and 1 of its
// lines) and corrected by a debit note of 10 and a credit note of 5.55:
// every stored figure of the sale and its return (the bill, its lines, their
// taxes, the voucher under the return bill's own id, the warehouse) and of
// the notes (each line's share and the VAT it holds, their vouchers) is what
// stcBillMoney.py works out, and the VAT of the return's lines is its
// voucher's.
TEST_F(TstcBillMoneyReturnsTest, ASaleReturnedInPartAndItsNotesStateEachFigureAsTheScriptWorksItOut) {
    const TbmBill sale = {"sold", stctest::bgSale, "", {{3, 50, "1", "3", "19.99"}, {5, 50, "1", "1", "7.333", "3.5"}}};
    const Int64 sold = Save(sale);
    ASSERT_NE(sold, 0);
    const Int64 returned = Return(sold, {"2", "1"});
    ASSERT_NE(returned, 0);
    const Int64 debit = Note(bmDebitNote, sold, "10");
    const Int64 credit = Note(bmCreditNote, sold, "5.55");
    ASSERT_TRUE(debit != 0 && credit != 0);

    // The return as the script reads it: the sold lines' prices, discount
    // rate and tax at the returned quantities, coming in.
    std::string input = ScriptInput({sale});
    input.pop_back(); // the list's "]"
    input += R"(, {"direction": 1, "account": 501, "equ": "1", "discount": "0", "taxPrice": false,
                   "roundTax": false, "roundText": "", "accRound": 531, "accDiscount": 530,
                   "taxAccounts": {"8": 520}, "lines": [
                   {"material": 3, "size": "1", "qnt": "2", "price": "19.99", "discountRate": "",
                    "taxes": [[8, "15"]], "account": 510},
                   {"material": 5, "size": "1", "qnt": "1", "price": "7.333", "discountRate": "3.5",
                    "taxes": [[8, "15"]], "account": 510}]},
                  {"type": "note", "of": 1, "value": "10", "sign": 1, "account": 501, "accMaterial": 510,
                   "taxAccount": 520},
                  {"type": "note", "of": 1, "value": "5.55", "sign": -1, "account": 501, "accMaterial": 510,
                   "taxAccount": 520}])";
    int status = 0;
    const std::string script = kvtest::RunTool({"python3", kvtest::SourcePath("tests/stcBillMoney.py")}, input, status);
    ASSERT_EQ(status, 0) << script;
    std::string expected;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("vat ")) expected += line + "\n";

    std::string stored = bmStoredFigures(*this);
    const std::vector<Int64> notes = {debit, credit};
    for (size_t k = 0; k < notes.size(); ++k) {
        const std::string n = std::to_string(k + 1);
        const std::string id = std::to_string(notes[k]);
        stored += Psql("select concat_ws('|', 'note " + n + ".' || (x->>'Number'), round((x->>'Total')::numeric, 4), "
                       "round((x->>'Tax')::numeric, 4)) from \"BilAlters\", json_array_elements(\"BaltData\"::json->"
                       "'items') x where \"BaltID\" = " + id);
        stored += Psql("select concat_ws('|', 'nvou " + n + "', \"ItmAccount\", round(sum(coalesce(\"ItmCurDebit\", 0) - "
                       "coalesce(\"ItmCurCredit\", 0)), 4)) from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                       "i.\"ItmMaster\" join \"BilAlters\" a on a.\"BaltID\" = v.\"VouRefID\" and a.\"BaltMuniment\" = "
                       "v.\"VouMuniment\" where a.\"BaltID\" = " + id + " group by \"ItmAccount\" having "
                       "sum(coalesce(\"ItmCurDebit\", 0) - coalesce(\"ItmCurCredit\", 0)) <> 0");
    }
    EXPECT_EQ(bmSorted(stored), bmSorted(expected));
    // The return refers to the sold bill; its VAT is its voucher's.
    EXPECT_EQ(Psql("select \"BilRefID\" from \"Bills\" where \"BilID\" = " + std::to_string(returned)),
              std::to_string(sold) + "\n");
    EXPECT_EQ(Psql("select round(sum(\"BtmTax\"), 4) from \"BilItems\" where \"BtmMaster\" = " + std::to_string(returned)),
              Psql("select round(sum(coalesce(\"ItmCurDebit\", 0) - coalesce(\"ItmCurCredit\", 0)), 4) from \"VouItems\" i "
                   "join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = " +
                   std::to_string(bmReturn) + " and v.\"VouRefID\" = " + std::to_string(returned) +
                   " and \"ItmAccount\" = 520"));
}

// A sold line of three, its bill under a header discount, returned one by
// one in three returns: the three refund exactly the line's net (its total
// less its share of the bill's discount), their taxes its tax, and the
// customer's account gets back that net.
TEST_F(TstcBillMoneyReturnsTest, ALineOfThreeReturnedOneByOneRefundsItsNetToTheLastDecimal) {
    const TbmBill sale = {"sold", stctest::bgSale, "0.05", {{3, 50, "1", "3", "19.99"}, {4, 50, "1", "1", "10"}}};
    const Int64 sold = Save(sale);
    ASSERT_NE(sold, 0);
    std::vector<Int64> returns;
    for (int i = 0; i < 3; ++i) {
        returns.push_back(Return(sold, {"1", ""}, bmReturn, 900 + i));
        ASSERT_NE(returns.back(), 0) << "return " << i + 1;
    }
    const std::string ids = std::to_string(returns[0]) + ", " + std::to_string(returns[1]) + ", " +
                            std::to_string(returns[2]);
    EXPECT_EQ(Psql("select concat_ws('|', round(abs(\"BtmCurTotal\") - abs(coalesce(\"BtmBilDiscount\", 0)), 4), "
                   "round(abs(\"BtmTax\"), 4)) from \"BilItems\" where \"BtmMaster\" = " + std::to_string(sold) +
                   " and \"BtmNumber\" = 0"),
              Psql("select concat_ws('|', round(sum(abs(\"BtmCurTotal\")), 4), round(sum(abs(\"BtmTax\")), 4)) from "
                   "\"BilItems\" where \"BtmMaster\" in (" + ids + ")"));
    EXPECT_EQ(Psql("select round(abs(\"BtmCurTotal\") - abs(coalesce(\"BtmBilDiscount\", 0)), 4) from \"BilItems\" "
                   "where \"BtmMaster\" = " + std::to_string(sold) + " and \"BtmNumber\" = 0"),
              Psql("select round(sum(coalesce(\"ItmCurCredit\", 0) - coalesce(\"ItmCurDebit\", 0)), 4) from "
                   "\"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = " +
                   std::to_string(bmReturn) + " and v.\"VouRefID\" in (" + ids + ") and \"ItmAccount\" = 501"))
        << "the customer's account gets back the line's net";
}

// ---------------------------------------------------------------- costing

// Materials 20 .. 31 of the food class in pieces: four for each costing way
// (20 + 4 x way + case), so that each case starts from no stock.
class TstcBillMoneyCostTest : public TstcBillMoneyTest {
public:
    void BeforeLogIn() override {
        TstcBillMoneyTest::BeforeLogIn();
        for (Integer id = 20; id < 32; ++id) {
            Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatCostWay\") values (" +
                std::to_string(id) + ", 'مادة " + std::to_string(id) + "', '" + std::to_string(id) + "', 4, " +
                std::to_string((id - 20) / 4) + ")");
            Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (" +
                std::to_string(id) + ", 0, 50, 1)");
        }
    }
    // The last cost row of the material: quantity on hand, stock value, running profit.
    std::string Last(Integer vMaterial) {
        return Sql("select concat_ws('|', round((\"BmcSumDebit\" - \"BmcSumCredit\")::numeric, 4), "
                   "round(\"BmcSumStock\"::numeric, 4), round(\"BmcSumProfit\"::numeric, 4)) from \"BtmCosts\" where "
                   "\"BmcElement\" = " +
                   std::to_string(vMaterial) + " order by \"BmcDate\" desc, \"BmcMaster\" desc, \"BmcNumber\" desc "
                   "limit 1");
    }
    // The same of the costing aggregate the cost reports run over its lines.
    std::string Aggregate(Integer vMaterial) {
        return Sql("select concat_ws('|', round((c).\"SumDebit\" - (c).\"SumCredit\", 4), round((c).\"SumStock\", 4), "
                   "round((c).\"SumProfit\", 4)) from (select vqeCost(row(1, \"BtmcElmCostWay\", 0, \"BtmcDebit\", "
                   "\"BtmcCredit\", \"BtmcPrice\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '{}')::CostLine order by \"BtmcDate\", "
                   "\"BtmcMaster\", \"BtmcNumber\") c from \"viewBtmCostCTE\" where \"BtmcElement\" = " +
                   std::to_string(vMaterial) + ") x");
    }
};

TEST_F(TstcBillMoneyCostTest, NoValueStaysOnAQuantityOfZeroUnderEveryCostingWay) {
    struct Line {
        Integer Kind;
        const char* Qnt;
        const char* Price;
    };
    struct Case {
        const char* Name;
        std::vector<Line> Lines;
        const char* Last; // quantity on hand | stock value | running profit
    };
    const Case cases[] = {
        // 3 x 3.3333333333333335 is 10.00 exactly to the ten-thousandth.
        {"three for 10.00, sold whole",
         {{stctest::bgBuy, "3", "3.3333333333333335"}, {stctest::bgSale, "3", "5"}},
         "0.0000|0.0000|5.0000"},
        {"three for 10.00, sold one by one",
         {{stctest::bgBuy, "3", "3.3333333333333335"},
          {stctest::bgSale, "1", "5"},
          {stctest::bgSale, "1", "5"},
          {stctest::bgSale, "1", "5"}},
         "0.0000|0.0000|5.0000"},
        // The later purchase is what the earlier sale cost: 80 less 10.
        {"a sale before any purchase", {{stctest::bgSale, "1", "80"}, {stctest::bgBuy, "1", "10"}},
         "0.0000|0.0000|70.0000"},
        // 1 at 10 and 2 short at 10 sold for 60; the two short cost 24.
        {"a sale beyond the stock, then more bought",
         {{stctest::bgBuy, "1", "10"}, {stctest::bgSale, "3", "20"}, {stctest::bgBuy, "4", "12"}},
         "2.0000|24.0000|26.0000"},
    };
    for (Integer way = 0; way < 3; ++way)
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const Integer material = 20 + 4 * way + static_cast<Integer>(i);
            SCOPED_TRACE(std::string(c.Name) + ", way " + std::to_string(way));
            for (const Line& line : c.Lines)
                ASSERT_NE(Save({c.Name, line.Kind, "", {{material, 50, "1", line.Qnt, line.Price}}}), 0);
            EXPECT_EQ(Last(material), c.Last);
            EXPECT_EQ(Aggregate(material), c.Last) << "the cost reports' aggregate agrees";
        }
}

// The perpetual-inventory cost lines of a sale's voucher take the layers'
// exact unit costs (three bought for 10.00 is 3.33333333333333333333 each):
// sold whole, the sale costs 10.0000; sold one and two, 3.3333 and 6.6667,
// which add up to what was bought, as the stock's own costing books them.
class TstcBillMoneyPerpetualTest : public TstcBillMoneyCostTest {
public:
    void BeforeLogIn() override {
        TstcBillMoneyCostTest::BeforeLogIn();
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (546, 'كلفة المبيعات'), (547, 'المخزون')");
        Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccBuy\", \"MtcsAccSale\", "
            "\"MtcsAccSaleCost\") values (14, 'جرد مستمر', 547, 510, 546)");
        Run("update \"Materials\" set \"MatClass\" = 14 where \"ElmID\" in (20, 21, 24, 28)");
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (102, 'مستودع الفرع')");
    }
    // The sale cost the voucher of the bill books.
    std::string SaleCost(Int64 vBill) {
        return Psql("select round(sum(coalesce(\"ItmCurDebit\", 0) - coalesce(\"ItmCurCredit\", 0)), 4) from "
                    "\"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefID\" = " +
                    std::to_string(vBill) + " and v.\"VouMuniment\" = " + std::to_string(stctest::bgSale) +
                    " and \"ItmAccount\" = 546");
    }
    // What the stock's own costing took out of stock for the bill's lines.
    std::string CostedOut(Int64 vBill) {
        return Psql("select round(sum(\"BmcTotalCredit\")::numeric, 4) from \"BtmCosts\" where \"BmcMaster\" = " +
                    std::to_string(vBill));
    }
};

TEST_F(TstcBillMoneyPerpetualTest, ACostLayerOfThreeForTenCostsTenTakenWholeOrInParts) {
    // Material 24 FIFO, 28 LIFO.
    for (const Integer material : {24, 28}) {
        SCOPED_TRACE(material);
        ASSERT_NE(Save({"bought", stctest::bgBuy, "", {{material, 50, "1", "3", "3.3333333333333335"}}}), 0);
        const Int64 whole = Save({"sold whole", stctest::bgSale, "", {{material, 50, "1", "3", "5"}}});
        ASSERT_NE(whole, 0);
        EXPECT_EQ(SaleCost(whole), "10.0000\n");
        ASSERT_NE(Save({"bought again", stctest::bgBuy, "", {{material, 50, "1", "3", "3.3333333333333335"}}}), 0);
        const Int64 one = Save({"sold one", stctest::bgSale, "", {{material, 50, "1", "1", "5"}}});
        const Int64 two = Save({"sold two", stctest::bgSale, "", {{material, 50, "1", "2", "5"}}});
        ASSERT_TRUE(one != 0 && two != 0);
        EXPECT_EQ(SaleCost(one), "3.3333\n");
        EXPECT_EQ(SaleCost(two), "6.6667\n");
        EXPECT_EQ(Last(material), "0.0000|0.0000|10.0000");
    }
}

// Under the weighted average the cost lines take the stock's exact value
// over its quantity, each take rounded once, and what goes out last takes
// the value that is left: 7 bought for 10.00 and sold 3, 2 and 2 cost
// 4.2857, 2.8572 and 2.8571 (a unit cost of 1.4286 made them 4.2858 and
// 2.8572 twice, 0.0001 more than was bought). Each sale's cost line is what
// the stock's costing booked for it, also two lines of one bill.
TEST_F(TstcBillMoneyPerpetualTest, WeightedAverageCostLinesTakeTheExactValueAndLeaveNothing) {
    // Material 20: weighted average. 7 x 1.4285714285714286 is 10.0000.
    ASSERT_NE(Save({"bought", stctest::bgBuy, "", {{20, 50, "1", "7", "1.4285714285714286"}}}), 0);
    struct Sale {
        std::vector<const char*> Qnts;
        const char* Cost;
    };
    const Sale sales[] = {{{"3"}, "4.2857"}, {{"2"}, "2.8572"}, {{"2"}, "2.8571"}};
    for (const Sale& sale : sales) {
        SCOPED_TRACE(sale.Cost);
        std::vector<TbmLine> lines;
        for (const char* qnt : sale.Qnts)
            lines.push_back({20, 50, "1", qnt, "5"});
        const Int64 bill = Save({"sold", stctest::bgSale, "", lines});
        ASSERT_NE(bill, 0);
        EXPECT_EQ(SaleCost(bill), std::string(sale.Cost) + "\n");
        EXPECT_EQ(SaleCost(bill), CostedOut(bill));
    }
    EXPECT_EQ(Last(20), "0.0000|0.0000|25.0000");
    // Bought again, 3 for 10.00, and sold in one bill of two lines, 1 and 2:
    // 3.3333 and then all that is left, 6.6667.
    ASSERT_NE(Save({"bought again", stctest::bgBuy, "", {{20, 50, "1", "3", "3.3333333333333335"}}}), 0);
    // The user lets the warning of a material on two lines pass.
    Messages->Answer = ModalResultOf(mcIgnore);
    const Int64 bill = Save({"sold in two lines", stctest::bgSale, "", {{20, 50, "1", "1", "5"}, {20, 50, "1", "2", "5"}}});
    ASSERT_NE(bill, 0);
    EXPECT_EQ(SaleCost(bill), "10.0000\n");
    EXPECT_EQ(SaleCost(bill), CostedOut(bill));
    EXPECT_EQ(Last(20), "0.0000|0.0000|30.0000");
}

// A weighted-average material with no cost row in the sale's warehouse
// (its stock is in another one) costs nothing there, as the stock's costing
// books it, and the costs of its own warehouse are untouched by the other's
// rows: 4 for 10.00 in the branch sell 1 there at 2.5000.
TEST_F(TstcBillMoneyPerpetualTest, AWeightedAverageCostLineKnowsOnlyTheRowsOfTheSalesWarehouse) {
    ASSERT_NE(Save({"bought in the branch", stctest::bgBuy, "", {{21, 50, "1", "4", "2.5"}}, "", 102}), 0);
    const Int64 elsewhere = Save({"sold from the main warehouse", stctest::bgSale, "", {{21, 50, "1", "1", "5"}}});
    ASSERT_NE(elsewhere, 0);
    EXPECT_EQ(SaleCost(elsewhere), "\n") << "no cost line: nothing of it is known in the main warehouse";
    EXPECT_EQ(Psql("select coalesce(round(sum(\"BmcTotalCredit\")::numeric, 4), 0) from \"BtmCosts\" where "
                   "\"BmcMaster\" = " + std::to_string(elsewhere)),
              "0.0000\n")
        << "the stock's costing took nothing out either";
    const Int64 branch = Save({"sold in the branch", stctest::bgSale, "", {{21, 50, "1", "1", "5"}}, "", 102});
    ASSERT_NE(branch, 0);
    EXPECT_EQ(SaleCost(branch), "2.5000\n");
    EXPECT_EQ(SaleCost(branch), CostedOut(branch));
}

} // namespace
