// The material context of bill entry on a firm database of the test
// PostgreSQL: a context from a material barcode, a material id, a scale
// barcode and a GS1 code with a GTIN; the balance read once, the cost, the
// serial numbers, the line's copy and the user's discount limit.
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/tests/stcMaterialsFirm.h"

#include "modules/stock/sfda/sfdaClasses.h"
#include "modules/stock/agent/stcClassesParsers.h"

#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using stctest::MatMoney;

std::string MatDataText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

// The barcodes "6281100000010" (material 3 in boxes at 45.5, batch B-7) and
// "21000" (material 4, which starts like a code scale 2 claims); price kind 1
// prices material 3's default unit at 40; descriptor 61 of materials holds
// material 3's GTIN. Scale barcodes read as scale "2" would cut them: the
// material barcode or code after the prefix, then a weight in grams.
class TstcMatDataTest : public stctest::TstcMaterialsFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (1, 'سعر الجملة')");
        Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, 1, 51, "
            "40), (4, 1, 50, 2)");
        Run("insert into \"Batches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (7, 'تشغيلة 7', 'B-7')");
        Run("update \"Materials\" set \"MatIsSerial\" = true, \"MatDiscountRate\" = 5 where \"ElmID\" = 3");
        // Material 4 has no discount limit of its own (-1).
        Run("update \"Materials\" set \"MatDiscountRate\" = -1 where \"ElmID\" = 4");
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrBatch\", "
            "\"MbrCur\", \"MbrPrice\", \"MbrNote\") values (3, 0, '6281100000010', 51, 7, 1, 45.5, 'عبوة كرتون'), "
            "(4, 0, '21000', 50, null, null, 3, null)");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
            "\"DscGuids\") values (61, 'GTIN', 0, 'Text', '', '{Materials}')");
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('Elements', 0, 3, 0, 61, '06281100000010')");
        stcClasses::ScaleBarcodeReader() = [this](TstcAgent&, std::string_view vText, stcClasses::TScaleBarcode& vFields) {
            ++ScaleReads;
            if (vText.size() < 6 || vText.front() != '2') return false;
            vFields.ElmCode = ScaleByCode ? std::string(vText.substr(1, 2)) : std::string();
            vFields.ElmBarcode = ScaleByCode ? std::string() : std::string(vText.substr(1, vText.size() - 6));
            vFields.Qnt = Currency(std::stoi(std::string(vText.substr(vText.size() - 5)))) / Currency(1000);
            return true;
        };
    }
    void TearDown() override {
        stcClasses::ScaleBarcodeReader() = nullptr;
        TstcMaterialsFirmTest::TearDown();
    }
    std::unique_ptr<TMatData> Scan(const std::string& vText, Integer vPrice = 1) {
        return TMatData::Create(*Agent, vText, vPrice);
    }
    void WriteGTINSetting(Integer vDescriptor) {
        Session->WriteRegistry("UserOption", 0, "SFDASettings",
                               Variant("{\"DscGTIN\":" + std::to_string(vDescriptor) + ",\"DscGLN\":0}"));
    }

    int ScaleReads = 0;
    bool ScaleByCode = false;
};

} // namespace

TEST_F(TstcMatDataTest, AMaterialBarcodeBringsItsUnitBatchPriceAndNote) {
    const std::unique_ptr<TMatData> data = Scan("6281100000010", 0);
    EXPECT_EQ(data->ID(), 3);
    EXPECT_EQ(data->Name(), "سكر");
    EXPECT_EQ(data->CodeName(), "03 – سكر");
    EXPECT_EQ(data->UntID(), 51);
    EXPECT_EQ(data->UntName(), "Box");
    EXPECT_DOUBLE_EQ(data->UntSize(), 12);
    EXPECT_EQ(data->BatID(), 7);
    EXPECT_EQ(data->BatCode(), "B-7");
    EXPECT_DOUBLE_EQ(data->Price(), 45.5) << "the barcode's own price whatever the kind";
    EXPECT_EQ(data->Info.Cur, 1);
    EXPECT_EQ(data->Info.Note, "عبوة كرتون");
    EXPECT_EQ(MatDataText(data->Qnt()), "1");
    EXPECT_TRUE(data->IsSerial());
    EXPECT_EQ(MatDataText(data->TagBalance), "0");
    EXPECT_EQ(data->Items(), nullptr);
    EXPECT_EQ(ScaleReads, 0) << "a material barcode is never parsed as a scale's";
    // An unknown text matches nothing; an empty one asks nothing.
    EXPECT_EQ(Scan("nothing-here")->ID(), 0);
    EXPECT_EQ(Scan("")->ID(), 0);
    // A quote in a scanned text is a value, not SQL.
    EXPECT_EQ(Scan("x' or '1'='1")->ID(), 0);
}

TEST_F(TstcMatDataTest, AMaterialBarcodeWinsOverAScalePrefix) {
    // "21000" starts with the scale's code 2 but is material 4's barcode.
    const std::unique_ptr<TMatData> data = Scan("21000");
    EXPECT_EQ(data->ID(), 4);
    EXPECT_DOUBLE_EQ(data->Price(), 3);
    EXPECT_EQ(ScaleReads, 0);
}

TEST_F(TstcMatDataTest, AScaleBarcodeTakesItsWeightAndKeepsTheQuantityForAWeightOf0) {
    // The embedded barcode of material 3 and 1.250 kg.
    std::unique_ptr<TMatData> data = Scan("2" "6281100000010" "01250");
    EXPECT_EQ(data->ID(), 3);
    EXPECT_EQ(MatDataText(data->Qnt()), "1.25");
    EXPECT_DOUBLE_EQ(data->Price(), 45.5);
    data = Scan("2" "6281100000010" "00000");
    EXPECT_EQ(data->ID(), 3);
    EXPECT_EQ(MatDataText(data->Qnt()), "1") << "a weight of 0 keeps the looked-up quantity";
    // An embedded barcode that is none gives nothing, even with a known code.
    EXPECT_EQ(Scan("2" "0399999" "01000")->ID(), 0);
    // By code: the price is the price kind's in the default unit.
    ScaleByCode = true;
    data = Scan("2" "03" "02500", 1);
    EXPECT_EQ(data->ID(), 3);
    EXPECT_EQ(data->UntName(), "Box");
    EXPECT_DOUBLE_EQ(data->Price(), 40);
    EXPECT_EQ(MatDataText(data->Qnt()), "2.5");
    EXPECT_EQ(Scan("2" "99" "02500")->ID(), 0);
}

TEST_F(TstcMatDataTest, AGS1CodeFindsTheMaterialOfItsGTINWhenTheSettingNamesTheDescriptor) {
    const std::string pack = "0106281100000010" "17260131" "10B7" + std::string(1, gs1GroupSeparator) + "219X";
    EXPECT_EQ(Scan(pack)->ID(), 0) << "no GTIN descriptor set";
    WriteGTINSetting(61);
    std::unique_ptr<TMatData> data = Scan(pack, 1);
    EXPECT_EQ(data->ID(), 3);
    EXPECT_EQ(MatDataText(data->Qnt()), "1");
    EXPECT_DOUBLE_EQ(data->Price(), 40);
    EXPECT_EQ(Scan("0106281100000099")->ID(), 0) << "a GTIN no material holds";
    WriteGTINSetting(62);
    EXPECT_EQ(Scan(pack)->ID(), 0) << "another descriptor";
}

TEST_F(TstcMatDataTest, AContextByIdTakesThePriceOfItsKindInTheDefaultUnit) {
    TMatDataItems items;
    TMatData* sugar = items.Add(TMatData::Create(*Agent, 3, 1));
    EXPECT_EQ(sugar->Items(), &items);
    EXPECT_EQ(sugar->UntID(), 51);
    EXPECT_DOUBLE_EQ(sugar->UntSize(), 12);
    EXPECT_DOUBLE_EQ(sugar->Price(), 40);
    EXPECT_EQ(MatDataText(sugar->DiscountRate()), "5");
    EXPECT_EQ(MatDataText(sugar->Qnt()), "0");
    TMatData* rice = items.Add(TMatData::Create(*Agent, 4, 2));
    EXPECT_DOUBLE_EQ(rice->Price(), 0) << "no price of kind 2";
    EXPECT_EQ(MatDataText(rice->DiscountRate()), "-1");
    EXPECT_EQ(items.Find(4), rice);
    EXPECT_EQ(items.Find(0), nullptr);
    EXPECT_EQ(items.Find(9), nullptr);
    EXPECT_EQ(TMatData::Create(*Agent, 0, 1)->ID(), 0);
    EXPECT_EQ(TMatData::Create(*Agent, 99, 1)->ID(), 0);

    TBtmBand band = TBtmBand::Create(3);
    TMatData fresh(TMatData::CreateInfo(*Agent, 3, 1));
    fresh.Info.MdlData = "model";
    fresh.Info.AccTax = 520;
    fresh.UpdateBand(band);
    EXPECT_EQ(band.ElmAccTax, 520);
    EXPECT_EQ(band.MdlData, "model");
    EXPECT_FALSE(band.IsService);
}

TEST_F(TstcMatDataTest, TheBalanceIsReadOnceAndTheCostRoundedToMoney) {
    Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي')");
    Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (900, '2024-03-01')");
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (900, 0, '2024-03-01', 101, 3, "
        "30, 0, 100, 0, 1), (900, 1, '2024-03-01', 101, 3, 0, 4, -20, 0, 1)");
    TMatData data(TMatData::CreateInfo(*Agent, 3, 0));
    prmSQL::SQLRecent().ClearLog();
    data.LoadBalance(101);
    EXPECT_TRUE(data.Info.BalanceLoaded);
    EXPECT_EQ(MatDataText(data.Balance().Debit), "30");
    EXPECT_EQ(MatDataText(data.Balance().Credit), "4");
    data.LoadCost(*Agent, 0, 101);
    // 100 in for 30, an average of 3.3333 a piece.
    EXPECT_EQ(MatDataText(data.Cost()), "3.3333");
    const std::string first = prmSQL::SQLRecent().GetAsString();
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (900, 2, '2024-03-01', 101, 3, "
        "5, 0, 10, 0, 1)");
    data.LoadBalance(101);
    EXPECT_EQ(prmSQL::SQLRecent().GetAsString(), first) << "the second call asks nothing";
    EXPECT_EQ(MatDataText(data.Balance().Debit), "30") << "the balance of the first call stays";
    EXPECT_TRUE(TMatData(TMatData::CreateInfo(*Agent, 3, 0)).Balance().IsEmpty());
}

TEST_F(TstcMatDataTest, SerialsSplitAtCommasAsTheyStand) {
    TMatData data(TMatData::CreateInfo(*Agent, 3, 0));
    data.LoadSerials("[A, B]");
    ASSERT_EQ(data.Serials().Count(), 2);
    EXPECT_EQ(data.Serials().Items(0)->Serial, "A");
    EXPECT_EQ(data.Serials().Items(1)->Serial, " B");
    data.LoadSerials("{}");
    data.LoadSerials("[]");
    data.LoadSerials("SN-1,,sn-1");
    data.RegisterSerial("");
    ASSERT_EQ(data.Serials().Count(), 4);
    EXPECT_EQ(data.Serials().IndexOfSerial("sn-1"), 2);
    EXPECT_EQ(data.Serials().Find(" b")->Serial, " B");
    EXPECT_EQ(data.Serials().Find("C"), nullptr);
    (void)TMatSerialNumber::Create(data, "رقم-٧");
    EXPECT_EQ(data.Serials().IndexOfSerial("رقم-٧"), 4);
    const std::unique_ptr<TDON_Array> json = data.Serials().AsJson();
    ASSERT_EQ(json->Count(), 5);
    EXPECT_EQ(json->Item(1)->ToString(), " B");
    EXPECT_EQ(json->Item(4)->ToString(), "رقم-٧");
}

TEST_F(TstcMatDataTest, TheDiscountLimitIsTheMaterialsElseTheUsers) {
    TMatData sugar(TMatData::CreateInfo(*Agent, 3, 0));
    EXPECT_DOUBLE_EQ(sugar.UserDiscountRate(*Agent), 0.05);
    TMatData rice(TMatData::CreateInfo(*Agent, 4, 0));
    EXPECT_DOUBLE_EQ(rice.UserDiscountRate(*Agent), -1) << "no limit of the user's either";
    Agent->UserOptions.LimitDiscount = true;
    Agent->UserOptions.DiscountRate = MatMoney("12.5");
    EXPECT_DOUBLE_EQ(rice.UserDiscountRate(*Agent), 0.125);
    EXPECT_DOUBLE_EQ(sugar.UserDiscountRate(*Agent), 0.05);
    EXPECT_EQ(sugar.LookupParentName(*Agent), "");
}

TEST_F(TstcMatDataTest, TheFirmsScalesCutAScannedTextWhenNoMaterialBarcodeMatches) {
    stcClasses::ScaleBarcodeReader() = nullptr;
    // Scale "2": a 13-character material barcode and a weight of 5 digits, 3 decimals;
    // scale "21" (sorted after "2"): a 2-character material code.
    std::unique_ptr<TBarcodeParser> byBarcode = rtl::New<TBarcodeParser>();
    byBarcode->RegisterItem("ElmBarcode")->SetWidth(13);
    TprmParserItem* weight = byBarcode->RegisterItem("Qnt");
    weight->SetWidth(5);
    weight->SetDecimalCount(3);
    std::unique_ptr<TBarcodeParser> byCode = rtl::New<TBarcodeParser>();
    byCode->RegisterItem("ElmCode")->SetWidth(2);
    Run("insert into \"Scales\" (\"SclsID\", \"SclsName\", \"SclsCode\", \"SclsParser\") values (1, 'الميزان ٢١', "
        "'21', " + prmSQL::SQLStr(byCode->GetAsString()).str() + "), (2, 'الميزان ٢', '2', " +
        prmSQL::SQLStr(byBarcode->GetAsString()).str() + ")");
    std::unique_ptr<TMatData> data = Scan("2" "6281100000010" "01250");
    EXPECT_EQ(data->ID(), 3);
    EXPECT_EQ(MatDataText(data->Qnt()), "1.25");
    data = Scan("2" "6281100000010" "00000");
    EXPECT_EQ(MatDataText(data->Qnt()), "1") << "a weight of 0 keeps the looked-up quantity";
    // "21..." is scale 2's too: its embedded barcode is none, so nothing is found.
    EXPECT_EQ(Scan("21" "03" "0000000000000")->ID(), 0);
    // A material barcode is one whatever scale it looks like.
    EXPECT_EQ(Scan("21000")->ID(), 4);
}
