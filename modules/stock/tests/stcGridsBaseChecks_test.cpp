// The bill-lines grid's save checks and line writing on a firm database of
// the test PostgreSQL: one bill that breaks every rule, the user's kind of
// check, the empty bill, serial numbers counted in whole units, and lines
// written through the bill writer with their taxes, serials and descriptor
// values.

#include "modules/stock/grids/stcGridsBase.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using stctest::WriterMoney;

struct TgbcMessage {
    TprmValidateKind Kind;
    std::string Msg;
    bool operator==(const TgbcMessage&) const = default;
};

void PrintTo(const TgbcMessage& vMessage, std::ostream* vOut) {
    *vOut << "{" << vMessage.Kind << ", \"" << vMessage.Msg << "\"}";
}

// The failed checks the grid registers, in order; the validator emptied.
std::vector<TgbcMessage> gbcChecks(TstcBaseGrid& vGrid) {
    prmEngines::Validator()->Clear();
    vGrid.InitPostValidators();
    std::vector<TgbcMessage> result;
    for (const TprmValidateItem* item : *prmEngines::Validator())
        if (item->Kind() != vkOK) result.push_back({item->Kind(), item->Msg()});
    prmEngines::Validator()->Clear();
    return result;
}

std::string gbcText(const char* vID) {
    return prmLangs::_(vID);
}

// A grid whose lines become bill-line records as the bill items grid makes
// them (material, unit, quantities, price, tax and the material's part).
class TgbcWriterGrid : public stctest::TstcBgGrid {
public:
    std::string ClassName() const override { return "TgbcWriterGrid"; }

protected:
    void ActiveToBand(TBtmBand& vBand) override {
        vBand.Element = BtmElementCol->AsData();
        vBand.Unity = UnityCol->AsData();
        vBand.Qnt = QntCol->AsCurrency();
        vBand.UntSize = UntSizeCol->AsDouble();
        vBand.Price = PriceCol->AsDouble();
        vBand.TaxRate = TaxRateCol->AsCurrency().ToDouble();
        vBand.Tax = TaxCol->AsCurrency();
        if (const TMatData* data = ActiveMatData()) data->UpdateBand(vBand);
    }
};

// The fixture's firm and: material 10 "هاتف" numbered by serials, 11
// "دواء" kept by batches, material 3 allowed at most 10 % discount and worth
// 10 a piece in warehouse 101 (30 pieces from bill 900); the line
// descriptors 71 "رقم الضمان" (required) and 72 "رمز المورد" (10
// characters) of group 6; a clerk "clerk" without rights and "keeper" who
// may save an empty bill.
class TstcBgChecksTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatIsSerial\") values "
            "(10, 'هاتف', '10', 4, true)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatIsBatch\") values "
            "(11, 'دواء', '11', 4, true)");
        Run("update \"Materials\" set \"MatDiscountRate\" = 10 where \"ElmID\" = 3");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (10, 0, "
            "50, 1), (11, 0, 50, 1)");
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (900, '2024-03-01')");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (900, 0, '2024-03-01', 101, "
            "3, 30, 0, 300, 0, 1)");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
            "\"DscGuids\", \"DscSize\", \"DscNotEmpty\") values (71, 'رقم الضمان', 0, 'Text', '', '{BilItems}', 0, "
            "true), (72, 'رمز المورد', 0, 'Text', '', '{BilItems}', 10, false)");
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (6, 'الضمان', "
            "'BilItems', '{71,72}')");
        for (const char* user : {"clerk", "keeper"})
            Run(std::string("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
                            "\"UsrRules\") values ('") +
                user + "', '" + user + "', false, '" + vqeSessions::HashPassword("pw") + "', '" +
                (std::string(user) == "keeper" ? "[{\"Name\":\"SaveEmpty\",\"Security\":2}]" : "[]") + "')");
    }
    // The session of the core's list becomes vLogin's.
    void LogInAs(const std::string& vLogin) {
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vLogin);
        params->GetParam("Password")->SetAsString("pw");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(params));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
    }
    // The sale kind counting serials and batches, refusing prices under
    // cost, with the line descriptors of group 6.
    void StrictSale() {
        TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
        kind->SetIsSerials(true);
        kind->SetIsBatches(true);
        kind->SetDenyPriceUnderCost(true);
        kind->SetBtmDscGroup(6);
    }
    void Line(stctest::TstcBgGrid& vGrid, Integer vRow, Integer vMaterial, const char* vQnt, const char* vPrice) {
        Pick(vGrid, vGrid.BtmElementCol, vRow, vMaterial);
        Pick(vGrid, vGrid.UnityCol, vRow, 50, "Piece");
        Type(vGrid, vGrid.QntCol, vRow, vQnt);
        Type(vGrid, vGrid.PriceCol, vRow, vPrice);
    }
    static void Descriptors(stctest::TstcBgGrid& vGrid, Integer vRow, const std::string& vWarranty,
                            const std::string& vSupplier) {
        vGrid.SetActiveRow(vRow);
        vGrid.DscCols()[71]->SetAsString(vWarranty);
        vGrid.DscCols()[72]->SetAsString(vSupplier);
    }
};

} // namespace

TEST_F(TstcBgChecksTest, OneBillBreakingEveryRuleGetsEveryMessageOnItsLine) {
    StrictSale();
    auto grid = Grid(stctest::bgSale);
    ASSERT_GT(grid->DscCols().size(), 72U);
    ASSERT_NE(grid->DscCols()[71], nullptr);
    ASSERT_NE(grid->DscCols()[72], nullptr);
    // 1: three serial-numbered units with two serials, no price, no
    // warranty number and a supplier code one character short.
    Line(*grid, 0, 10, "3", "0");
    grid->RowMatData(0)->RegisterSerial("SN-0001");
    grid->RowMatData(0)->RegisterSerial("SN-0002");
    Descriptors(*grid, 0, "", "123456789");
    // 2: the same material again, without a quantity.
    Line(*grid, 1, 10, "0", "20");
    Descriptors(*grid, 1, "W-2", "1234567890");
    // 3: a batch-kept material without its batch, and no price.
    Line(*grid, 2, 11, "1", "0");
    Descriptors(*grid, 2, "W-3", "ABCDEFGHIJ");
    // 4: a piece worth 10 sold at 5, with 20 % off where 10 % is allowed.
    Line(*grid, 3, 3, "1", "5");
    Type(*grid, grid->DiscountRateCol, 3, "20");
    Descriptors(*grid, 3, "W-4", "ABCDEFGHIJ");
    // 5: no material, unit nor unit size, and a discount above its amount.
    grid->SetActiveRow(4);
    grid->BeginUpdate();
    grid->QntCol->SetAsCurrency(Currency(1));
    grid->PriceCol->SetAsDouble(10);
    grid->PreTotalCol->SetAsDouble(10);
    grid->DiscountCol->SetAsDouble(50);
    grid->TotalCol->SetAsCurrency(Currency(10));
    grid->EndUpdate();
    Descriptors(*grid, 4, "W-5", "ABCDEFGHIJ");

    const std::string warranty = grid->DscCols()[71]->Title();
    const std::string supplier = grid->DscCols()[72]->Title();
    const std::vector<TgbcMessage> expected = {
        {vkError, "لم يتم تحديد الارقام التسلسلية"},
        {vkError, warranty + " [1]: " + gbcText("archives->msgErrorEmpty") + "{$t-}"},
        {vkError, supplier + " [1]: " + gbcText("archives->msgErrorSizeNotMatch") + "{$t-}"},
        {vkError, gbcText("stocks->msgEmptyQnt") + ": 2{$t-}"},
        {vkWarning, gbcText("stocks->msgDuplicateMat") + " هاتف: 2{$t-}"},
        {vkError, gbcText("stocks->msgMissingBatch") + " دواء [3]{$t-}"},
        {vkWarning, "تجاوز نسبة الحسم"},
        {vkWarning, gbcText("stocks->msgUnderCost") + ": 4{$t-}"},
        {vkError, gbcText("stocks->msgEmptyUnity") + ": 5{$t-}"},
        {vkError, gbcText("stocks->msgEmptySize") + ": 5{$t-}"},
        {vkError, "تجاوز نسبة الحسم"},
        {vkWarning, gbcText("stocks->msgEmptyMat") + " [5]{$t-}"},
        {vkWarning, gbcText("stocks->msgNoPrice") + ": [  1, 3 ]{$t-}"},
    };
    EXPECT_EQ(gbcChecks(*grid), expected);

    // Mended, the bill passes; IgnoreEmptyPrices drops the price list.
    grid->RowMatData(0)->RegisterSerial("SN-0003");
    Descriptors(*grid, 0, "W-1", "1234567890");
    Type(*grid, grid->QntCol, 1, "1");
    Pick(*grid, grid->BtmElementCol, 1, 5);
    Pick(*grid, grid->UnityCol, 1, 50, "Piece");
    grid->SetActiveRow(2);
    grid->BatchCol->SetDataInfo(7, "B-7");
    Type(*grid, grid->DiscountRateCol, 3, "0");
    Type(*grid, grid->PriceCol, 3, "12");
    grid->Columns()->DeleteRow(4);
    grid->SetIgnoreEmptyPrices(true);
    EXPECT_EQ(gbcChecks(*grid), std::vector<TgbcMessage>{});
}

TEST_F(TstcBgChecksTest, AClerkGetsErrorsWhereAnAdministratorIsWarned) {
    const auto underCost = [this] {
        Kind(stctest::bgSale)->SetDenyPriceUnderCost(true);
        auto grid = Grid(stctest::bgSale);
        Line(*grid, 0, 3, "1", "5");
        return gbcChecks(*grid);
    };
    const std::string message = gbcText("stocks->msgUnderCost") + ": 1{$t-}";
    EXPECT_EQ(underCost(), (std::vector<TgbcMessage>{{vkWarning, message}}));
    LogInAs("clerk");
    EXPECT_EQ(underCost(), (std::vector<TgbcMessage>{{vkError, message}}));
}

TEST_F(TstcBgChecksTest, AnEmptyBillNeedsTheRightToSaveIt) {
    struct TCase {
        const char* User;
        bool Refused;
    } cases[] = {{nullptr, false}, {"clerk", true}, {"keeper", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User != nullptr ? c.User : "administrator");
        if (c.User != nullptr) LogInAs(c.User);
        auto grid = Grid(stctest::bgSale);
        grid->SetActiveRow(0);
        const std::vector<TgbcMessage> refused = {{vkError, "msgEmptyGrid"}};
        EXPECT_EQ(gbcChecks(*grid), c.Refused ? refused : std::vector<TgbcMessage>());
    }
}

TEST_F(TstcBgChecksTest, SerialsAreCountedInWholeUnits) {
    Kind(stctest::bgSale)->SetIsSerials(true);
    struct TCase {
        const char* Qnt;
        Integer Serials;
        bool Need;
    } cases[] = {{"3", 2, true}, {"3", 3, false}, {"0", 0, false}, {"2.5", 2, false},
                 {"2.5", 3, true}, {"0.5", 0, false}, {"3", 4, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Qnt) + " with " + std::to_string(c.Serials));
        auto grid = Grid(stctest::bgSale);
        Line(*grid, 0, 10, c.Qnt, "100");
        for (Integer i = 0; i < c.Serials; ++i) grid->RowMatData(0)->RegisterSerial("IMEI-35" + std::to_string(i));
        EXPECT_EQ(grid->NeedSerials(), c.Need);
    }
    // A kind that keeps no serials never asks.
    Kind(stctest::bgSale)->SetIsSerials(false);
    auto grid = Grid(stctest::bgSale);
    Line(*grid, 0, 10, "3", "100");
    EXPECT_FALSE(grid->NeedSerials());
    // The repair opens the dialog the serials unit installs.
    Integer opened = 0;
    TstcBaseGrid::EditBilSerialsDialog() = [&](TstcBaseGrid& vGrid, bool vAllowInsert) {
        EXPECT_EQ(&vGrid, grid.get());
        EXPECT_FALSE(vAllowInsert);
        ++opened;
        return true;
    };
    EXPECT_TRUE(grid->ShowSerials());
    TstcBaseGrid::EditBilSerialsDialog() = nullptr;
    EXPECT_FALSE(grid->ShowSerials()) << "no dialog installed";
    EXPECT_EQ(opened, 1);
}

TEST_F(TstcBgChecksTest, LinesAreWrittenWithTheirTaxesSignedByDirectionSerialsAndDescriptors) {
    Kind(stctest::bgSale)->SetBtmDscGroup(6);
    Kind(stctest::bgBuy)->SetBtmDscGroup(6);
    struct TCase {
        Integer Kind;
        Int64 Bill;
        const char* Taxes;
    } cases[] = {{stctest::bgSale, 951, "0:8:15:-3 1:8:15:-1.5"}, {stctest::bgBuy, 952, "0:9:15:3 1:9:15:1.5"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        std::unique_ptr<TgbcWriterGrid> grid = rtl::New<TgbcWriterGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(stctest::WriterDay(5));
        grid->SetMuniment(c.Kind);
        Line(*grid, 0, 10, "2", "10");
        grid->RowMatData(0)->RegisterSerial("IMEI-356938035643809");
        grid->RowMatData(0)->RegisterSerial("IMEI-356938035643810");
        Descriptors(*grid, 0, "ضمان سنتين", "");
        Line(*grid, 1, 3, "1", "10");
        Descriptors(*grid, 1, "", "SUP-000042");

        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\") values (" + std::to_string(c.Bill) +
            ", '2024-03-05', " + std::to_string(c.Kind) + ")");
        TBilWriter writer(c.Bill);
        writer.SetMuniment(c.Kind);
        writer.SetAccount(501);
        writer.SetDate(stctest::WriterDay(5));
        writer.SetCur(1);
        writer.SetEqu(1);
        writer.SetWarehouse(101);
        const TBilInfo info;
        for (Integer row = 0; row < grid->RowCount(); ++row) {
            ASSERT_TRUE(grid->ActivateRow(row));
            TBtmBand band;
            grid->RegisterBand(writer, grid->ActiveBand(band), info);
            EXPECT_EQ(band.Number, row);
        }
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        writer.PostBands(transaction);
        transaction.Commit();
        const std::string bill = std::to_string(c.Bill);
        EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"BtxNumber\", \"BtxTax\", trim_scale(\"BtxTaxRate\"), "
                      "trim_scale(\"BtxTaxValue\")), ' ' order by \"BtxNumber\") from \"BtmTaxes\" where \"BtxMaster\" = " +
                      bill),
                  c.Taxes);
        EXPECT_EQ(Sql("select string_agg(\"BtsNumber\" || ':' || \"BtsIndex\" || ':' || \"BtsSerial\", ' ' order by "
                      "\"BtsNumber\", \"BtsIndex\") from \"BtmSerials\" where \"BtsMaster\" = " +
                      bill),
                  "0:0:IMEI-356938035643809 0:1:IMEI-356938035643810");
        EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || ':' || \"DscdDescriptor\" || '=' || \"DscdValue\", ' ' "
                      "order by \"DscdNumber\", \"DscdDescriptor\") from \"DscData\" where \"DscdGuid\" = 'BilItems' "
                      "and \"DscdID\" = " +
                      bill),
                  "0:71=ضمان سنتين 1:72=SUP-000042");
    }
}

namespace {

// A driver of this file's own (GUID "stcGbcEInvoiceDriver"): it makes a kind e-invoiced.
class TstcGbcEInvoiceDriver : public TstcEInvoice {
public:
    using TstcEInvoice::TstcEInvoice;
    std::string ClassName() const override { return "TstcGbcEInvoiceDriver"; }
};

} // namespace

// On an e-invoiced kind that rounds the tax, the rounding the line's discount
// holds is no discount given: a clerk saves rounded lines of a material that
// allows no discount, and is still refused a discount he typed himself.
TEST_F(TstcBgChecksTest, TheTaxRoundingIsNoDiscountAgainstTheMaterialsLimit) {
    Run("update \"Materials\" set \"MatDiscountRate\" = 0 where \"ElmID\" = 3");
    LogInAs("clerk");
    stcClasses::RegisterEInvoiceDriver<TstcGbcEInvoiceDriver>();
    TEinvOptions options;
    options.RoundTax = true;
    options.Save(Transaction());
    TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
    kind->SetTaxPrice(true);
    kind->GetOptions()->SetAsString("EnvgUUID", "agent-gbc");
    kind->GetOptions()->SetAsString("EnvgGuid", "stcGbcEInvoiceDriver");
    const std::vector<TgbcMessage> refused = {{vkError, "تجاوز نسبة الحسم"}};
    struct {
        const char* Qnt;
        const char* DiscountRate; // typed, nullptr for none
        bool Refused;
    } cases[] = {
        {"3", nullptr, false}, // 26.0871 rounded down to a tax of 3.91: a discount of 0.0778 %
        {"1", nullptr, false}, // 8.6957 rounded down to a tax of 1.30
        {"2", nullptr, false}, // 17.3914 rounded up to a tax of 2.61: an increment
        {"3", "0.01", false},  // the same tax of 3.91 as without it: the line is the rounded one
        {"3", "1", true},      // a tax of 3.87: a discount given
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Qnt) + " at " + (c.DiscountRate != nullptr ? c.DiscountRate : "no discount"));
        auto grid = Grid(stctest::bgSale);
        ASSERT_TRUE(grid->IsEInvoice());
        Pick(*grid, grid->BtmElementCol, 0, 3);
        Pick(*grid, grid->UnityCol, 0, 50, "Piece");
        Type(*grid, grid->QntCol, 0, c.Qnt);
        if (c.DiscountRate != nullptr) Type(*grid, grid->DiscountRateCol, 0, c.DiscountRate);
        grid->SetActiveRow(0);
        ASSERT_EQ(grid->TaxCol->AsCurrency().Raw() % 100, 0) << "the tax is rounded";
        EXPECT_EQ(gbcChecks(*grid), c.Refused ? refused : std::vector<TgbcMessage>{});
    }
    stcClasses::UnregisterEInvoiceDriver("stcGbcEInvoiceDriver");
}
