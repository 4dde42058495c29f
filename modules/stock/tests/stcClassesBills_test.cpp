// The bill maths and models: totals of a priced quantity with discount and
// tax (inclusive or not, and at a discount of 100 %), the scale of a
// production model, bill lines made from model lines, the sums of an
// automatic-production model, the models' static data and object text, the
// header of a bill read from a form's parameters and the stock reports'
// filter list.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesBills.h"

#include "core/model/vqeClasses.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Parsing with invariant settings keeps the decimal point a point whatever the machine's locale.
// Amounts stay written as text, so a figure such as 92233720368.5477 reaches Currency without
// passing through a double literal.
Currency BillMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// A double to the fourth place, as the bill screens show it.
std::string BillFourth(double vValue) {
    // The double becomes a Currency first, so two results that differ only below the fourth place
    // give the same text. Expected values in the tests are therefore strings with exactly four
    // decimals.
    return rtl::CurrToStrF(Currency::FromDouble(vValue), ffFixed, 4);
}
// This overload prints a Currency directly. Without it, large amounts would have to take the
// detour through double and could lose their last places.
std::string BillFourth(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4);
}

// A model line of that element, quantity, size and amounts.
TBilItemModel* AddModelLine(TBilModel& vModel, Integer vElement, const char* vQnt, double vSize = 1,
                            const char* vPrice = "0", const char* vTax = "0", const char* vDiscount = "0",
                            const char* vIncrement = "0") {
    std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
    item->SetElement(vElement);
    item->SetQnt(BillMoney(vQnt));
    item->SetSize(vSize);
    item->SetPrice(BillMoney(vPrice));
    item->SetTax(BillMoney(vTax));
    item->SetDiscount(BillMoney(vDiscount));
    item->SetIncrement(BillMoney(vIncrement));
    // The raw pointer is taken before the move, because item is empty afterwards. The model owns
    // the line from then on, so the returned pointer must not outlive the model.
    TBilItemModel* added = item.get();
    vModel.Add(std::move(item));
    return added;
}

} // namespace

// An inclusive price contains the tax before the discount is taken: 115 at 15 % tax and 10 %
// discount gives 115 / 1.15 = 100 before discount, 90 before tax and 103.5 in total. When the
// price is not inclusive, the tax is added after the discount: 100 becomes 90, then 103.5.
TEST(stcClassesBills, TotalsOfAPricedQuantityToTheFourthPlace) {
    struct TTotalCase {
        const char* Price;
        const char* TaxRate;
        const char* DiscountRate;
        bool Inclusive;
        const char* PreTax;
        const char* PreTotal;
        const char* Total;
    } cases[] = {
        {"100", "15", "10", false, "90.0000", "100.0000", "103.5000"},
        {"115", "15", "0", true, "100.0000", "100.0000", "115.0000"},
        {"115", "15", "10", true, "90.0000", "100.0000", "103.5000"},
        {"0.0001", "15", "0", false, "0.0001", "0.0001", "0.0001"},
        {"33.3333", "5", "12.5", false, "29.1666", "33.3333", "30.6250"},
        {"92233720368.5477", "0", "0", false, "92233720368.5477", "92233720368.5477", "92233720368.5477"},
        // A discount of 100 % leaves nothing to divide by: the pre-discount
        // figure is 0, not a division by zero.
        {"115", "15", "100", true, "0.0000", "0.0000", "0.0000"},
        {"115", "-100", "0", true, "0.0000", "0.0000", "115.0000"},
        {"100", "15", "100", false, "0.0000", "100.0000", "0.0000"},
    };
    // The row of 33.3333 shows that rounding comes last. 33.3333 x 0.875 is 29.1666375, shown as
    // 29.1666, and times 1.05 it is 30.62497, shown as 30.6250. Taxing the already rounded 29.1666
    // would give 30.6249. In the row with a tax rate of -100 the divisor 1 + rate is 0: both
    // figures before tax read 0 while the total stays 115.
    for (const TTotalCase& c : cases) {
        SCOPED_TRACE(std::string(c.Price) + " " + c.TaxRate + " " + c.DiscountRate + (c.Inclusive ? " incl" : ""));
        const TTotalData data(BillMoney(c.Price), BillMoney(c.TaxRate), BillMoney(c.DiscountRate), c.Inclusive);
        // The price and both rates are passed as the same type, so the compiler would accept them
        // swapped. Reading the rate back catches that directly.
        EXPECT_EQ(data.TaxRate, BillMoney(c.TaxRate)) << "price, tax rate, discount rate, in that order";
        EXPECT_EQ(BillFourth(data.PreTax()), c.PreTax);
        EXPECT_EQ(BillFourth(data.PreTotal()), c.PreTotal);
        EXPECT_EQ(BillFourth(data.Total()), c.Total);
    }
    EXPECT_EQ(BillFourth(stcClasses::CalcPreTotal(BillMoney("115"), BillMoney("15"), BillMoney("0"))), "100.0000");
    // The first argument is an amount before discount: with no tax, 200 at 50 % stays 200 and is
    // not grossed up to 400. A discount of 100 % still answers exactly 0.
    EXPECT_EQ(BillFourth(stcClasses::CalcPreTotal(BillMoney("200"), BillMoney("0"), BillMoney("50"))), "200.0000");
    EXPECT_EQ(stcClasses::CalcPreTotal(BillMoney("50"), BillMoney("15"), BillMoney("100")), 0.0);
}

TEST(stcClassesBills, AProductionModelScalesByItsFirstLineOfTheMaterial) {
    std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
    // The order of these two lines matters. The first line of material 5 sets the scale, so 10
    // gives 10 / 4 = 2.5; the second line, of quantity 2, would give 5.
    AddModelLine(*model, 5, "-4");
    AddModelLine(*model, 5, "2");
    AddModelLine(*model, 6, "0");
    struct TRatioCase {
        Integer Element;
        const char* Qnt;
        const char* Ratio;
    } cases[] = {{5, "10", "2.5000"}, {5, "0", "1.0000"}, {5, "-3", "0.7500"},    {6, "10", "1.0000"},
                 {7, "3", "1.0000"},  {5, "1", "0.2500"}, {5, "0.0001", "0.0000"}};
    // The ratio carries no sign: -3 against -4 is 0.75. It falls back to 1 when the asked quantity
    // is 0, when the model's line has quantity 0 (material 6) and when no line has the material
    // (7). A tiny quantity is no such fallback: 0.0001 / 4 is 0.000025, which prints as 0.0000.
    for (const TRatioCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Element) + " " + c.Qnt);
        EXPECT_EQ(BillFourth(model->Ratio(c.Element, BillMoney(c.Qnt))), c.Ratio);
    }
}

TEST(stcClassesBills, ABillLineMadeFromAModelLine) {
    std::unique_ptr<TBilModel> model = rtl::New<TBilModel>();
    // The warehouse is set on the model and not on the line; the band has to fetch it through the
    // line's model. The value is the largest signed 32-bit integer, so it also shows that nothing
    // narrows it.
    model->SetWarehouse(2147483647);
    TBilItemModel* out = AddModelLine(*model, 9, "-3", 2, "12.5", "10", "4", "1");
    out->SetBarcode("6281000000017");
    out->SetUnity(3);
    out->SetTaxRate(BillMoney("15"));
    out->SetNote("بند من النموذج");
    // The factor 0.5 scales the quantity and the amounts, but not the price or the tax rate. A
    // negative quantity goes to the credit side in base units, 3 x 0.5 x 2 = 3, and turns the
    // amounts negative: tax 10 becomes -5, discount 4 becomes -2 and increment 1 becomes -0.5.
    const TBtmBand band = out->CreateBand(0.5);
    EXPECT_EQ(band.Element, 9);
    EXPECT_EQ(band.Barcode, "6281000000017");
    EXPECT_EQ(band.Unity, 3);
    EXPECT_EQ(band.Warehouse, 2147483647) << "the model's warehouse";
    EXPECT_EQ(band.Batch, 0);
    EXPECT_EQ(BillFourth(band.Qnt), "-1.5000");
    EXPECT_EQ(band.UntSize, 2);
    EXPECT_EQ(BillFourth(band.Credit), "3.0000");
    EXPECT_EQ(BillFourth(band.Debit), "0.0000");
    EXPECT_EQ(BillFourth(band.Tax), "-5.0000");
    EXPECT_EQ(band.Discount, -2);
    EXPECT_EQ(band.Increment, -0.5);
    EXPECT_EQ(band.Price, 12.5);
    EXPECT_EQ(band.TaxRate, 15);
    EXPECT_EQ(band.Note, "بند من النموذج");
    EXPECT_EQ(band.Equ, 1);
    EXPECT_EQ(band.Cur, 0) << "no accounting agent is open";
    EXPECT_FALSE(band.Auto);

    TBilItemModel* in = AddModelLine(*model, 10, "3", 12, "2", "0.6");
    // Called without a factor, the band takes the line whole. The positive quantity goes to the
    // debit side, 3 x 12 = 36, and the tax keeps its sign.
    const TBtmBand whole = in->CreateBand();
    EXPECT_EQ(BillFourth(whole.Qnt), "3.0000");
    EXPECT_EQ(BillFourth(whole.Debit), "36.0000");
    EXPECT_EQ(BillFourth(whole.Credit), "0.0000");
    EXPECT_EQ(BillFourth(whole.Tax), "0.6000");
    EXPECT_EQ(in->GetModel(), model.get());
    // |Qnt x Price| + Increment + Tax - Discount.
    EXPECT_EQ(BillFourth(out->AbsTotal()), "44.5000");
    // The unit size plays no part in this total: 3 x 2 + 0.6 = 6.6 although the size is 12. The
    // outgoing line likewise gives 37.5 + 1 + 10 - 4 = 44.5, which also shows that making a band
    // at half scale left the line itself unchanged.
    EXPECT_EQ(BillFourth(in->AbsTotal()), "6.6000");
}

TEST(stcClassesBills, AnAutomaticProductionModelsTotals) {
    std::unique_ptr<TAutoProdModel> model = rtl::New<TAutoProdModel>();
    EXPECT_EQ(model->InCost(), Currency()) << "no line of positive quantity";
    AddModelLine(*model, 1, "3", 1, "10");          // 30
    AddModelLine(*model, 2, "-2", 1, "5", "1");     // 11
    AddModelLine(*model, 3, "7", 1, "1", "0", "1"); // 6
    // A line of quantity 0 adds nothing to either total despite its price of 100, and it must be
    // kept out of the unit cost, where its quantity would be the divisor.
    AddModelLine(*model, 4, "0", 1, "100");
    EXPECT_EQ(BillFourth(model->InTotal()), "36.0000");
    EXPECT_EQ(BillFourth(model->OutTotal()), "11.0000");
    // 30 / 3 + 6 / 7 (0.8571), each rounded to the fourth place.
    EXPECT_EQ(BillFourth(model->InCost()), "10.8571");
}

TEST(stcClassesBills, TheModelsDescribeThemselvesAndKeepTheirLinesAsObjectText) {
    // Registration has to come before the lookups by key and before CreateModel below, since both
    // go through the registry.
    stcClasses::RegisterBilModels();
    struct TModelCase {
        const char* Guid;
        const char* ClassName;
        const char* Seed;
    } cases[] = {{"Bill", "TBilModel", "BilModel"},
                 {"Quotation", "TQuotationModel", "BilModel"},
                 {"ProdBill", "TProdBilModel", "ProdBilModel"},
                 {"AutoProd", "TAutoProdModel", "AutoProdModel"}};
    for (const TModelCase& c : cases) {
        SCOPED_TRACE(c.Guid);
        const TvqeModelClass* found = vqeModels().Find(c.Guid);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->ReportName, "repBilModels");
        std::unique_ptr<TvqeModel> model = found->Create();
        EXPECT_EQ(model->ClassName(), c.ClassName);
        EXPECT_EQ(model->BrowsingSeed(), c.Seed);
        // All four kinds must derive from TBilModel, or the cast gives null. The pointer only
        // borrows the object; the unique_ptr keeps owning it.
        auto* bill = dynamic_cast<TBilModel*>(model.get());
        ASSERT_NE(bill, nullptr);
        bill->SetAccount(104);
        if (auto* autoProd = dynamic_cast<TAutoProdModel*>(bill)) autoProd->SetMaterial(55);
        // What Element answers depends on the kind: the account 104 for a bill and a quotation,
        // the material 55 for automatic production, and 0 for a production bill even though its
        // account was set as well.
        const Integer element = std::string(c.Guid) == "ProdBill" ? 0 : std::string(c.Guid) == "AutoProd" ? 55 : 104;
        EXPECT_EQ(bill->Element(), element);
    }
    // The count is compared with itself before and after, not with a fixed number, so models
    // registered elsewhere do not disturb the check.
    const Integer count = vqeModels().Count();
    stcClasses::RegisterBilModels();
    EXPECT_EQ(vqeModels().Count(), count) << "registered once";

    std::unique_ptr<TBilModel> model = rtl::New<TBilModel>();
    model->SetAccount(104);
    model->SetWarehouse(64);
    model->SetEqu(3.75);
    // The quotation marks inside the note check that the object text escapes them; unescaped, they
    // could end the string early when the text is read back.
    model->SetNote("نموذج فاتورة \"شهري\"");
    TBilItemModel* line = AddModelLine(*model, 9, "-2.5", 6, "999999999.9999", "1.25", "0.5");
    line->SetTotal(BillMoney("-2499999999.2497"));
    line->SetNote("سطر أول");
    AddModelLine(*model, 10, "1", 1, "4");
    const std::string text = model->VQLString();
    // The name comes from the second argument: the source model was never given one, yet the model
    // read back answers it.
    std::unique_ptr<TvqeModel> read = vqeModels().CreateModel("Bill", "شهري", text);
    auto* bill = dynamic_cast<TBilModel*>(read.get());
    ASSERT_NE(bill, nullptr) << text;
    EXPECT_EQ(bill->Name(), "شهري");
    EXPECT_EQ(bill->Account(), 104);
    EXPECT_EQ(bill->Warehouse(), 64);
    EXPECT_EQ(bill->Equ(), 3.75);
    EXPECT_EQ(bill->Note(), "نموذج فاتورة \"شهري\"");
    ASSERT_EQ(bill->Count(), 2);
    EXPECT_EQ(bill->GetItem(0)->Element(), 9);
    EXPECT_EQ(bill->GetItem(0)->Qnt(), BillMoney("-2.5"));
    EXPECT_EQ(bill->GetItem(0)->Price(), BillMoney("999999999.9999"));
    EXPECT_EQ(bill->GetItem(0)->Note(), "سطر أول");
    EXPECT_EQ(bill->GetItem(1)->Element(), 10);
    // The total adds up the totals stored on the lines and does not recompute them. The second
    // line, 1 x 4 without a stored total, adds nothing; recomputing would have brought in its 4.
    EXPECT_EQ(BillFourth(bill->Total()), "-2499999999.2497");
    EXPECT_EQ(BillFourth(bill->TotalDiscount()), "0.5000");

    // Without an open stock agent the privileges are the two price rights alone.
    TCustomPrivileges privileges;
    bill->EnumPrivileges(&privileges);
    ASSERT_EQ(privileges.Count(), 2);
    EXPECT_EQ(privileges.Items(0)->Name(), "PriceCost");
    EXPECT_EQ(privileges.Items(1)->Name(), "PriceAccount");
}

TEST(stcClassesBills, TheBillHeaderFromAFormsParameters) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // Both this ID and the journal exceed the 32-bit range, so reading either through Integer
    // would change its value.
    params->AddValue("ID", TValue::From(Int64{5000000000}));
    params->AddValue("BilDate", TValue::From(rtl::EncodeDate(2024, 3, 2)));
    params->AddValue("CurID", TValue::From(Integer{2}));
    params->AddValue("CurName", TValue::From(std::string("ريال سعودي")));
    params->AddValue("CurEqu", TValue::From(3.75));
    params->AddValue("Journal", TValue::From(Int64{6000000001}));
    params->AddValue("BilAccount", TValue::From(Integer{0}));
    params->AddValue("MunAccount", TValue::From(Integer{7}));
    params->AddValue("AccRaw", TValue::From(Integer{12}));
    params->AddValue("BilNote", TValue::From(std::string("ملاحظة الفاتورة")));
    params->AddValue("BilDiscount", TValue::From(BillMoney("-12.3456")));
    params->AddValue("ZeroAccount", TValue::From(true));
    TBilInfo info = stcClasses::GetBilInfo(*params);
    EXPECT_EQ(info.ID, 5000000000);
    EXPECT_EQ(info.Date, rtl::EncodeDate(2024, 3, 2));
    EXPECT_EQ(info.Cur.ID, 2);
    EXPECT_EQ(info.Cur.Name, "ريال سعودي");
    EXPECT_EQ(info.Cur.Equ, 3.75);
    EXPECT_EQ(info.Cur.Code, "");
    EXPECT_EQ(info.Journal, 6000000001);
    EXPECT_EQ(info.Account, 7) << "the kind's account when the bill has none";
    EXPECT_EQ(info.AccRaw, 12);
    EXPECT_EQ(info.Note, "ملاحظة الفاتورة");
    EXPECT_EQ(info.Discount, BillMoney("-12.3456"));
    EXPECT_TRUE(info.ZeroAccount);
    EXPECT_EQ(info.Warehouse, 0) << "a missing parameter reads as 0";
    EXPECT_EQ(info.Doc, "");
    EXPECT_FALSE(params->IsExist("BilWarehouse")) << "reading makes no parameter";

    // Adding a name that already exists replaces its value. The bill's own account now wins over
    // MunAccount, and BilAccRaw wins over AccRaw, which served as the fallback in the first read.
    params->AddValue("BilAccount", TValue::From(Integer{104}));
    params->AddValue("BilAccRaw", TValue::From(Integer{13}));
    info = stcClasses::GetBilInfo(*params);
    EXPECT_EQ(info.Account, 104);
    EXPECT_EQ(info.AccRaw, 13);
}

TEST(stcClassesBills, TheStockReportsOfferTheirFilters) {
    std::unique_ptr<TstcFiltersReportSeed> seed = rtl::New<TstcFiltersReportSeed>("repStcTest");
    // Comparing vectors checks the order as well as the contents, so moving a filter in the list
    // fails here just as dropping one does.
    EXPECT_EQ(seed->FilterIDs()->GetAsArray(),
              (std::vector<Integer>{40, 10, 11, 12, 13, 14, 15, 16, 1,  2,  3,  70, 71, 30,
                                    31, 32, 33, 39, 60, 61, 62, 63, 75, 76, 80, 81, 82}));
    TInternalPayData pay = TInternalPayData::Create(11);
    EXPECT_EQ(pay.BillMun, 11);
    EXPECT_EQ(pay.Require, Currency());
    pay.Paid = BillMoney("50");
    pay.Partial = true;
    // Clear resets the key along with the amounts and the flag, so a cleared record no longer
    // refers to 11.
    pay.Clear();
    EXPECT_EQ(pay.BillMun, 0);
    EXPECT_FALSE(pay.Partial);
    EXPECT_EQ(pay.Paid, Currency());
}
