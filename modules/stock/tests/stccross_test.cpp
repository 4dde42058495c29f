// Material classes and taxes: the catalogues loaded from their JSON texts and
// from "viewMatClasses" on a firm database of the test PostgreSQL, the taxes
// of an amount (rounded parts that add up to the rounded total, with and
// without the taxes included), the rates and accounts of a class and a tax.
#include "modules/stock/agent/stccross.h"
#include "modules/stock/tests/stcFirmDatabase.h"

#include "modules/stock/agent/stcClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string CrossFourth(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4);
}

// Sale taxes 1 (5 %) and 2 (10 %) of region 0, a purchase tax 3 (15 %), a
// sale tax 4 of region 2 (7 %), a sale tax 5 without a default rate and two
// 5 % sale taxes 6 and 7; class 1 holds 1, 2 (its own rate 0: the default),
// 3 and 4, class 2 the two 5 % taxes, class 3 the 15 % purchase tax alone
// with its rate given as 15 %, class 9 is perpetual.
const char* const kCrossTaxes = R"([
  {"MtxID": 1, "MtxDirection": -1, "MtxCode": "VAT5", "MtxName": "ضريبة ٥", "MtxRate": 5, "MtxAccount": 41,
   "MtxAccReturn": 42, "MtxRegion": null, "MtxTaxCode": "S", "MtxTaxName": "Standard", "MtxTaxExemption": null},
  {"MtxID": 2, "MtxDirection": -1, "MtxCode": "", "MtxName": "O'Hara levy", "MtxRate": 10, "MtxAccount": 43,
   "MtxAccReturn": null, "MtxRegion": 0, "MtxTaxCode": null, "MtxTaxName": null},
  {"MtxID": 3, "MtxDirection": 1, "MtxCode": "IN", "MtxName": "Input", "MtxRate": 15, "MtxAccount": 44},
  {"MtxID": 4, "MtxDirection": -1, "MtxCode": "R2", "MtxName": "Region two", "MtxRate": 7, "MtxRegion": 2},
  {"MtxID": 5, "MtxDirection": -1, "MtxCode": "Z", "MtxName": "Zero", "MtxRate": 0, "MtxTaxExemption": "VATEX-1"},
  {"MtxID": 6, "MtxDirection": -1, "MtxName": "Half A", "MtxRate": 5},
  {"MtxID": 7, "MtxDirection": -1, "MtxName": "Half B", "MtxRate": 5}
])";
const char* const kCrossClasses = R"([
  {"MtcsID": 1, "MtcsName": "عام", "MtcsAccSale": 51, "MtcsAccRejectSale": 52, "MtcsAccBuy": 53,
   "MtcsAccRejectBuy": 54, "MtcsAccOpen": 55, "MtcsAccClose": 56,
   "MtcsTaxes": [{"MstxTax": 1, "MstxRate": 5}, {"MstxTax": 2, "MstxRate": 0}, {"MstxTax": 3, "MstxRate": 15},
                 {"MstxTax": 4, "MstxRate": 7}]},
  {"MtcsID": 2, "MtcsName": "Halves", "MtcsTaxes": [{"MstxTax": 6, "MstxRate": 5}, {"MstxTax": 7, "MstxRate": 5}]},
  {"MtcsID": 3, "MtcsName": "Fifteen", "MtcsTaxes": [{"MstxTax": 3, "MstxRate": 15}, {"MstxTax": 99, "MstxRate": 1}]},
  {"MtcsID": 9, "MtcsName": "Perpetual", "MtcsAccSaleCost": 61, "MtcsAccBuy": 62, "MtcsTaxes": []}
])";

// The catalogue of the texts above.
struct TCrossCatalogue : TMatClassesItems {
    TCrossCatalogue() { LoadFromText(kCrossTaxes, kCrossClasses); }
};

} // namespace

TEST(stccross, TaxesOfAnAmount) {
    const TCrossCatalogue items;
    struct Case {
        const char* Name;
        Integer Direction;
        Integer Region;
        Integer Class;
        double Amount;
        bool IsTotal;
        std::vector<std::pair<Integer, const char*>> Parts;
        const char* Total;
    };
    const Case cases[] = {
        {"5 % and 10 % on 100", -1, 0, 1, 100, false, {{1, "5.0000"}, {2, "10.0000"}}, "15.0000"},
        {"the same included in 115", -1, 0, 1, 115, true, {{1, "5.0000"}, {2, "10.0000"}}, "15.0000"},
        {"100 included at 15 %", 1, 0, 3, 100, true, {{3, "13.0435"}}, "13.0435"},
        {"two 5 % on 0.0333", -1, 0, 2, 0.0333, false, {{6, "0.0017"}, {7, "0.0016"}}, "0.0033"},
        {"the other region", -1, 2, 1, 100, false, {{4, "7.0000"}}, "7.0000"},
        {"a negative amount", -1, 0, 1, -100, false, {{1, "-5.0000"}, {2, "-10.0000"}}, "-15.0000"},
        {"an unknown class", -1, 0, 77, 100, false, {}, "0.0000"},
        {"class 0", -1, 0, 0, 100, false, {}, "0.0000"},
        {"no tax of that direction", 1, 0, 2, 100, false, {}, "0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDataKeyArray taxes = items.CalcTaxes(c.Direction, c.Region, c.Class, c.Amount, c.IsTotal);
        ASSERT_EQ(taxes.size(), 8u) << "indexed by tax id, the highest + 1";
        EXPECT_EQ(CrossFourth(taxes[0].Value), c.Total);
        Integer hits = 0;
        for (size_t id = 1; id < taxes.size(); ++id)
            hits += taxes[id].Hit;
        EXPECT_EQ(hits, static_cast<Integer>(c.Parts.size()));
        for (const auto& [id, value] : c.Parts) {
            EXPECT_EQ(taxes[static_cast<size_t>(id)].Hit, 1) << id;
            EXPECT_EQ(taxes[static_cast<size_t>(id)].Tag, id);
            EXPECT_EQ(CrossFourth(taxes[static_cast<size_t>(id)].Value), value) << id;
        }
    }
    // Through the material's class.
    TMatInfo info;
    info.ClassID = 1;
    EXPECT_EQ(CrossFourth(stccross::CalcTaxes(items, -1, 0, &info, 100, false)[0].Value), "15.0000");
    EXPECT_EQ(CrossFourth(stccross::CalcTaxes(items, -1, 0, nullptr, 100, false)[0].Value), "0.0000");
}

TEST(stccross, RatesOfAClass) {
    const TCrossCatalogue items;
    const TTaxRatePairs pairs = items.EnumTaxRates(-1, 0, 1);
    ASSERT_EQ(TTaxRatePairsHelper::Count(pairs), 2);
    EXPECT_EQ(pairs[0].Tax, 1);
    EXPECT_EQ(pairs[1].Tax, 2);
    EXPECT_EQ(CrossFourth(pairs[1].Rate), "10.0000") << "a class rate of 0 takes the tax's default";
    EXPECT_EQ(CrossFourth(TTaxRatePairsHelper::SumRates(pairs)), "15.0000");
    EXPECT_EQ(TTaxRatePairsHelper::LastKey(pairs), 2);
    EXPECT_EQ(TTaxRatePairsHelper::LastKey({}), 0);
    EXPECT_TRUE(items.EnumTaxRates(1, 0, 3).size() == 1) << "a tax missing from the list is left out";

    // Input and output rates ignore the region.
    EXPECT_EQ(CrossFourth(items.OutTaxRate(1)), "22.0000");
    EXPECT_EQ(CrossFourth(items.InTaxRate(1)), "15.0000");
    EXPECT_EQ(CrossFourth(items.InTaxRate(0)), "0.0000");
    EXPECT_EQ(CrossFourth(items.OutTaxRate(77)), "0.0000");

    const std::unique_ptr<TDON_Array> rates = items.TaxRates(-1, 0, 1);
    EXPECT_EQ(pmpClasses::JsonText(rates.get()), R"([{"tax":1,"rate":5},{"tax":2,"rate":10}])");
}

TEST(stccross, TaxesOfADirectionAndRegion) {
    const TCrossCatalogue items;
    EXPECT_EQ(items.Taxes().MaxID(), 7);
    EXPECT_EQ(items.Taxes().GetMatTaxes(8), nullptr);
    EXPECT_EQ(items.Taxes().GetMatTaxes(-1), nullptr);
    EXPECT_EQ(items.Taxes().GetMatTaxes(0), nullptr);
    const std::unique_ptr<TDON_Array> taxes = items.Taxes().EnumTaxes(-1, 0);
    ASSERT_EQ(taxes->Count(), 5);
    EXPECT_EQ(pmpClasses::JsonText(taxes->Item(0)), R"({"TaxID":1,"TaxName":"ضريبة ٥","TaxCode":"S","TaxRate":5})");
    EXPECT_EQ(pmpClasses::JsonText(taxes->Item(1)), R"({"TaxID":2,"TaxName":"O'Hara levy","TaxRate":10})");
    EXPECT_EQ(pmpClasses::JsonText(taxes->Item(2)), R"({"TaxID":5,"TaxName":"Zero","TaxExemption":"VATEX-1"})");

    const TMatTaxesItem* tax = items.Taxes().MatTaxes(2);
    ASSERT_NE(tax, nullptr);
    EXPECT_EQ(tax->DisplayName(), "O'Hara levy");
    EXPECT_EQ(items.Taxes().MatTaxes(1)->DisplayName(), "VAT5");
    EXPECT_EQ(tax->BaseFldName(), "Tax2");
    EXPECT_EQ(tax->RateFldName(), "Tax2R");
    EXPECT_EQ(tax->ValueFldName(), "Tax2V");
}

TEST(stccross, NamesCodesAndAccounts) {
    const TCrossCatalogue items;
    EXPECT_EQ(items.GetTaxCode(1), "S");
    EXPECT_EQ(items.GetTaxCode(3), "IN") << "no TaxCode: the code";
    EXPECT_EQ(items.GetTaxCode(50), "");
    EXPECT_EQ(items.GetTaxName(1), "Standard");
    EXPECT_EQ(items.GetTaxName(2), "O'Hara levy");
    EXPECT_EQ(items.GetTaxName(50), "");
    EXPECT_EQ(items.GetTaxName(0), prmLangs::_("stocks->msgNoTax"));
    EXPECT_FALSE(items.GetTaxName(0).empty());
    EXPECT_EQ(items.GetTaxCodeName(0), items.GetTaxName(0));
    EXPECT_EQ(items.GetTaxCodeName(1), items.Taxes().MatTaxes(1)->CodeName());
    EXPECT_EQ(items.GetTaxCodeName(50), "");
    EXPECT_EQ(CrossFourth(items.GetTaxRate(3)), "15.0000");
    EXPECT_EQ(CrossFourth(items.GetTaxRate(50)), "0.0000");

    struct Case {
        const char* Guid;
        Integer Class;
        Integer Account;
    };
    const Case materials[] = {
        {"SaleBill", 1, 51},    {"saleautoprodbill", 1, 51}, {"RetSaleBill", 1, 52}, {"SaleBackBill", 1, 52},
        {"BuyBill", 1, 53},     {"RETBUYBILL", 1, 54},       {"OpenBill", 1, 55},    {"CloseBill", 1, 56},
        {"TransferBill", 1, 0}, {"SaleBill", 77, 0},
    };
    for (const Case& c : materials) {
        SCOPED_TRACE(c.Guid);
        EXPECT_EQ(items.GetAccMaterial(c.Class, c.Guid), c.Account);
    }
    const Case taxes[] = {
        {"SaleBill", 1, 41},    {"RetSaleBill", 1, 42}, {"SaleBackBill", 1, 42},
        {"retSaleBill", 1, 41}, {"RetSaleBill", 2, 43}, // no return account: the tax's account
        {"SaleBill", 5, 0},                             // no account at all
        {"SaleBill", 50, 0},                            // no such tax
    };
    for (const Case& c : taxes) {
        SCOPED_TRACE(c.Guid);
        EXPECT_EQ(items.GetAccTax(c.Class, c.Guid), c.Account);
    }

    EXPECT_TRUE(items.HasPerpetual({1, 9}));
    EXPECT_FALSE(items.HasPerpetual({1, 2, 77, 0}));
    EXPECT_FALSE(items.HasPerpetual({}));
    EXPECT_TRUE(items.GetMatClasses(9)->IsPerpetual());
}

TEST(stccross, LoadingKeepsNothingOfBrokenOrMissingText) {
    TCrossCatalogue items;
    ASSERT_NE(items.GetMatClasses(1), nullptr);
    const char* const broken[] = {"", "not json", "{\"MtcsID\": 1}", "[1, 2"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        items.LoadFromText(text, text);
        EXPECT_EQ(items.Count(), 0);
        EXPECT_EQ(items.Taxes().Count(), 0);
        EXPECT_EQ(items.MaxID(), 0);
        EXPECT_EQ(items.GetMatClasses(1), nullptr);
        EXPECT_EQ(items.Taxes().GetMatTaxes(1), nullptr);
        EXPECT_EQ(items.CalcTaxes(-1, 0, 1, 100, false).size(), 1u);
    }
    // An id past what the process allows for an array refuses the load.
    EXPECT_THROW(items.LoadFromText("[]", "[{\"MtcsID\": 2000000000}]"), EvqKeyArrayLimit);
}

TEST(stccross, ReloadReadsTheFirmDatabase) {
    KV_REQUIRE_PG();
    stctest::TStockFirm firm;
    ASSERT_TRUE(firm.Made);
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();
    {
        // An empty firm: both catalogues empty.
        TMatClassesItems items(transaction.get());
        EXPECT_EQ(items.Count(), 0);
        EXPECT_EQ(items.Taxes().Count(), 0);
        EXPECT_EQ(items.GetMatClasses(1), nullptr);
    }
    firm.Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\") values "
             "(3, -1, 'VAT', 'ضريبة القيمة المضافة', 5), (8, -1, 'O''Hara', 'O''Hara levy', 10.0000), "
             "(9, 1, 'IN', 'Input', 15)");
    firm.Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (4, 'مواد غذائية'), (6, 'Empty')");
    firm.Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 8, 0), (4, 3, 5), "
             "(4, 9, 15)");
    TMatClassesItems items(transaction.get());
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.MaxID(), 6);
    EXPECT_EQ(items.Taxes().MaxID(), 9);
    ASSERT_NE(items.GetMatClasses(4), nullptr);
    EXPECT_EQ(items.GetMatClasses(4)->Name(), "مواد غذائية");
    EXPECT_EQ(items.Taxes().MatTaxes(8)->Code(), "O'Hara");
    // The class's taxes in tax order: the last (8) takes the remainder.
    EXPECT_EQ(items.GetMatClasses(4)->TaxOrder(), (std::vector<Integer>{3, 8, 9}));
    const TDataKeyArray taxes = items.CalcTaxes(-1, 0, 4, 100, false);
    EXPECT_EQ(CrossFourth(taxes[3].Value), "5.0000");
    EXPECT_EQ(CrossFourth(taxes[8].Value), "10.0000");
    EXPECT_EQ(CrossFourth(taxes[0].Value), "15.0000");
    EXPECT_EQ(CrossFourth(items.InTaxRate(4)), "15.0000");
    EXPECT_TRUE(items.EnumTaxRates(-1, 0, 6).empty());
}

TEST(stccross, DiscountRateOfAParameter) {
    struct Case {
        const char* Name;
        Variant Held;
        const char* Rate;
        bool Null;
        const char* After;
    };
    const Case cases[] = {
        {"0 takes the rate", Variant(0), "12.5", false, "12.5000"},
        {"null takes the rate", Variant(), "12.5", false, "12.5000"},
        {"0 with no rate given", Variant(0), "-1", true, "0.0000"},
        {"a value of its own", Variant(3), "12.5", false, "3.0000"},
        {"a value of its own, no rate", Variant(3), "-1", false, "3.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TkvField param;
        param.SetValue(c.Held);
        TMatInfo info;
        info.DiscountRate = rtl::StrToCurr(c.Rate, rtl::InvariantFormatSettings());
        info.UpdateDiscountRateParam(&param);
        EXPECT_EQ(param.GetIsNull(), c.Null);
        EXPECT_EQ(CrossFourth(kvFields::ReadAsCurrency(&param)), c.After);
    }
    TMatInfo info;
    info.Name = "سكر";
    info.DiscountRate = Currency(5);
    info.Clear();
    EXPECT_TRUE(info.Name.empty());
    EXPECT_EQ(info.DiscountRate, Currency());
}

TEST(stccross, PerpetualCostsOnlyForPerpetualClasses) {
    KV_REQUIRE_PG();
    tkForms::EnsureApplication();
    vqetest::TFirmDatabase firm;
    ASSERT_TRUE(firm.Create(stctest::StockResourceFolder()));
    std::unique_ptr<TprmPGConnection> admin = firm.Connect();
    {
        std::unique_ptr<TkvcSQLTransaction> transaction = admin->CreateTransaction();
        (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
    }
    vqetest::TRegisteredTakenBack takenBack;
    RegisterAgents<TstcAgent>("TstcAgent");
    std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
    TvqeSession* session = owned.get();
    prmEngines::Core()->Sessions()->Add(std::move(owned));
    struct TCrossSessions {
        ~TCrossSessions() { prmEngines::Core()->Sessions()->Clear(); }
    } sessions;
    ASSERT_TRUE(session->Connect(vqetest::AdministratorParams(firm)));
    TstcAgent* agent = session->Agents().Find<TstcAgent>();
    ASSERT_NE(agent, nullptr);
    const std::string material =
        vqetest::Scalar(*admin, "insert into \"Materials\" (\"ElmName\") values ('ملح') returning \"ElmID\"");

    const TCrossCatalogue items;
    EXPECT_TRUE(stccross::CreatePerpetualCosts(items, *agent, {1, 2}, 0, 0, 0).empty());
    const std::vector<double> costs = stccross::CreatePerpetualCosts(items, *agent, {1, 9}, 0, 0, 0);
    ASSERT_EQ(costs.size(), static_cast<size_t>(std::stoll(material)) + 1) << "indexed by material id";
    EXPECT_DOUBLE_EQ(costs.back(), 0) << "nothing on hand";
}
