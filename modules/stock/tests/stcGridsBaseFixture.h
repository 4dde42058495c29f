#pragma once

// The bill-lines grid's tests share this: a grid descendant that makes the
// line columns as the bill items grid does, bound to "BilItems" (the price
// column a plain double column), and a firm database of the stock project
// logged in as its administrator with the stock agent open, holding
//   accounts 501 customer, 502 supplier, 510 sales, 511 stock, 520 output
//   tax, 521 input tax, 530 discount; warehouse 101;
//   currencies 1 (the base) and 2 at 3.75; units Piece (50) and Box (51);
//   taxes 8 (output, 15 %) and 9 (input, 15 %); class 4 listing both at
//   rate 0 (the tax's own rate);
//   materials 3 "سكر" (code 03; Piece, Box of 12 the default unit), 4 with a
//   long Arabic name (code 04; Piece), 5 "ملح" (code 05; Piece, no price),
//   6 "قهوة مختصة" (code 06; Piece; priced by quantity: 20 from 1, 18 from
//   10), all of class 4;
//   price list 1 pricing material 3 at 10 a Piece and 120 a Box, material 4
//   at 115 a Piece;
//   batch 7 "B-7"; barcodes "6281100000010" (material 3 in boxes, batch 7,
//   45.5 in currency 1, note "عبوة كرتون") and "6281100000027" (material 4,
//   10 in currency 2);
//   the bill kinds 41 sale (tax account 520, price list 1), 42 purchase (tax
//   account 521, price list 1), 43 transfer.
// A test changes a kind's settings on the session's kind object (Kind).
// Messages the user would see are kept in Messages; questions answer Answer.

#include "modules/stock/grids/stcGridsBase.h"

#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/objects/prmClassesMsgBox.h"

#include <memory>
#include <string>
#include <vector>

namespace stctest {

// A grid of bill lines bound to "BilItems": the line columns made as the
// bill items grid makes them, the barcode column of the class the grid
// wants, and the columns' widths and hidden ones the grid's own.
class TstcLinesGrid : public TstcBaseGrid {
protected:
    template <class TBarcodeCol> void CreateLineCols(Integer vBarcodeWidth, Integer vUnityWidth, Integer vQntWidth) {
        SetTableName("BilItems");
        SetIDFld("BtmMaster");
        BarcodeCol = CreateDBColumn<TBarcodeCol>("BilItems", "BtmBarcode", vBarcodeWidth);
        BtmElementCol = CreateDBColumn<TBtmElementCol>("BilItems", "BtmElement", 280);
        UnityCol = CreateDBColumn<TUnityCol>("BilItems", "BtmUnity", vUnityWidth);
        CategoryCol = CreateDBColumn<TCategoriesCol>("BilItems", "BtmCategory", 100);
        VarietyCol = CreateDBColumn<TVarietiesCol>("BilItems", "BtmVariety", 100);
        BatchCol = CreateDBColumn<TvqaBatchesCol>("BilItems", "BtmBatch", 100);
        QntCol = CreateDBColumn<TprmDBQntColumn>("BilItems", "BtmQnt", vQntWidth);
        UntSizeCol = CreateDBColumn<TprmDBDoubleColumn>("BilItems", "BtmUntSize", 80);
        SizeCol = CreateDBColumn<TprmDBCurrencyColumn>("BilItems", "BtmSize", 80);
        PriceCol = CreateDBColumn<TprmDBDoubleColumn>("BilItems", "BtmPrice", 80);
        PreTotalCol = CreateDBColumn<TprmDBDoubleColumn>("BilItems", "BtmPreTotal", 80);
        DiscountRateCol = CreateDBColumn<TprmDBDoubleColumn>("BilItems", "BtmDiscountRate", 80);
        DiscountCol = CreateDBColumn<TprmDBDoubleColumn>("BilItems", "BtmDiscount", 80);
        IncrementRateCol = CreateDBColumn<TprmDBDoubleColumn>("BilItems", "BtmIncrementRate", 80);
        IncrementCol = CreateDBColumn<TprmDBDoubleColumn>("BilItems", "BtmIncrement", 80);
        PreTaxCol = CreateDBColumn<TprmDBDoubleColumn>("BilItems", "BtmPreTax", 80);
        TaxRateCol = CreateDBColumn<TprmDBCurrencyColumn>("BilItems", "BtmTaxRate", 80);
        TaxCol = CreateDBColumn<TprmDBCurrencyColumn>("BilItems", "BtmTax", 80);
        FactorCol = CreateDBColumn<TprmDBCurrencyColumn>("BilItems", "BtmFactor", 80);
        TotalCol = CreateDBColumn<TprmDBCurrencyColumn>("BilItems", "BtmCurTotal", 80);
        NoteCol = CreateDBColumn<TprmDBStringColumn>("BilItems", "BtmNote", 120);
        DiffCostCol = CreateDBColumn<TprmDBCurrencyColumn>("BilItems", "BtmDiffCost", 80);
    }
    // The amounts kept absolute and the computed columns read-only.
    void MarkLineCols() {
        SetColsAbsolute({UntSizeCol, SizeCol, PreTotalCol, DiscountRateCol, DiscountCol, IncrementRateCol, IncrementCol,
                         PreTaxCol, TaxRateCol, TaxCol, FactorCol, TotalCol});
        SetColsReadOnly({UntSizeCol, TaxRateCol, TaxCol, DiffCostCol}, true);
    }
};

// The grid of the tests: the columns of a bill line, and the protected hooks
// opened.
class TstcBgGrid : public TstcLinesGrid {
public:
    std::string ClassName() const override { return "TstcBgGrid"; }

    using TstcBaseGrid::BtmDirection;
    using TstcBaseGrid::BtmRegion;
    using TstcBaseGrid::CanEdit;
    using TstcBaseGrid::DoBeforeEdit;
    using TstcBaseGrid::SetActiveMatData;
    using TstcBaseGrid::DoCellChanged;
    using TstcBaseGrid::DoFormulaCreated;
    using TstcBaseGrid::DoIndicatorClick;
    using TstcBaseGrid::DoRequestAdd;
    using TstcBaseGrid::DoUseQntPrices;
    using TstcBaseGrid::DoUseTaxes;
    using TstcBaseGrid::RowQnt;

    // The engine run for a column of the active row, as code asks for it.
    void RunCell(TprmCustomColumn* vColumn) { DoCellChanged(vColumn, vColumn != nullptr ? vColumn->ActiveCell() : nullptr); }

protected:
    void DoInitDBInfo() override {
        TstcBaseGrid::DoInitDBInfo();
        CreateLineCols<TprmDBStringColumn>(80, 100, 80);
        SetColsHidden({BarcodeCol, CategoryCol, VarietyCol, BatchCol, UntSizeCol, SizeCol, DiscountRateCol, DiscountCol,
                       IncrementRateCol, IncrementCol, PreTaxCol, TaxRateCol, TaxCol, FactorCol, DiffCostCol});
        MarkLineCols();
    }
    void DoMunimentChanged() override {
        TstcBaseGrid::DoMunimentChanged();
        TstcBaseBillMuniment* kind = GetMunItem();
        if (kind == nullptr) return;
        BtmElementCol->SetMatGroup(kind->MatGroup());
        BtmElementCol->SetShowAssets(kind->ShowAssets());
        BtmElementCol->SetDirection(BtmDirection());
        UntSizeCol->SetReadOnly(!kind->AllowUntSize());
    }
};

// Keeps what the user would be shown; every question answers Answer.
class TstcBgMessages : public IMsgBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind Kind, Integer) override {
        Shown.push_back(Msg);
        Kinds.push_back(Kind);
        return Answer;
    }
    Integer InputMsg(std::string& vResult, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind) override {
        Shown.push_back(Msg);
        Kinds.push_back(msgkInput);
        if (!Inputs.empty()) {
            vResult = Inputs.front();
            Inputs.erase(Inputs.begin());
        }
        return Answer;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}

    std::vector<std::string> Shown;
    std::vector<TMsgKind> Kinds;
    // What a question or an input answers (a modal result: 6 Yes, 7 No, 1 OK, 2 Cancel).
    Integer Answer = 6;
    // The texts the input questions are answered with, in turn.
    std::vector<std::string> Inputs;
};

// The kinds.
enum : Integer { bgSale = 41, bgBuy = 42, bgTrans = 43 };

class TstcBgFirmTest : public ::testing::Test {
public:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(StockResourceFolder()));
        Admin = Firm.Connect();
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'شركة النور للتجارة'), (502, 'O''Hara "
            "Trading'), (510, 'المبيعات'), (511, 'المخزون'), (520, 'ضريبة المخرجات'), (521, 'ضريبة المدخلات'), "
            "(530, 'الخصم')");
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي')");
        Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', "
            "3.75)");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'Piece'), (51, 'Box')");
        Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
            "\"MtxAccount\") values (8, -1, 'VAT-O', 'ضريبة القيمة المضافة', 15, 520), (9, 1, 'VAT-I', 'ضريبة "
            "المشتريات', 15, 521)");
        Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccBuy\", \"MtcsAccSale\") values (4, "
            "'مواد غذائية', 511, 510)");
        Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 8, 0), (4, 9, 0)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\") values (3, 'سكر', '03', 4), "
            "(4, 'أرز بسمتي هندي طويل الحبة فاخر من المزارع الشمالية معبأ في أكياس', '04', 4), (5, 'ملح', '05', 4)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatIsQntPrices\") "
            "values (6, 'قهوة مختصة', '06', 4, true)");
        Run("insert into \"MatQntPrices\" (\"MqpElement\", \"MqpNumber\", \"MqpCategory\", \"MqpQnt\", "
            "\"MqpPrice\") values (6, 0, null, 1, 20), (6, 1, null, 10, 18)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 1, 50, "
            "1), (3, 0, 51, 12), (4, 0, 50, 1), (5, 0, 50, 1), (6, 0, 50, 1)");
        Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (1, 'سعر الجملة')");
        Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, 1, 50, "
            "10), (3, 1, 51, 120), (4, 1, 50, 115)");
        Run("insert into \"Batches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (7, 'تشغيلة 7', 'B-7')");
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrBatch\", "
            "\"MbrCur\", \"MbrPrice\", \"MbrNote\") values (3, 0, '6281100000010', 51, 7, 1, 45.5, 'عبوة كرتون'), "
            "(4, 0, '6281100000027', 50, null, 2, 10, null)");
        AddKind<TSaleBillMuniment>(bgSale, "فاتورة مبيعات", "SaleBill", [](TSaleBillMuniment& vKind) {
            vKind.SetAccTax(520);
            vKind.SetPrice(1);
        });
        AddKind<TBuyBillMuniment>(bgBuy, "فاتورة مشتريات", "BuyBill", [](TBuyBillMuniment& vKind) {
            vKind.SetAccTax(521);
            vKind.SetPrice(1);
        });
        AddKind<TTransBillMuniment>(bgTrans, "مناقلة", "TransBill",
                                    [](TTransBillMuniment& vKind) { vKind.SetAccMaterial(511); });
        BeforeLogIn();

        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        Messages = std::make_shared<TstcBgMessages>();
        prmClasses::MsgBox()->SetMsgBoxer(Messages);
    }
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmEngines::Core()->Sessions()->Clear();
    }
    // What a test adds to the firm before the log-in.
    virtual void BeforeLogIn() {}

    // A kind row with the discount account and what vSet adds.
    template <typename TKind>
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid,
                 const std::function<void(TKind&)>& vSet) {
        std::unique_ptr<TKind> kind = rtl::New<TKind>();
        kind->SetAccDiscount(530);
        if (vSet) vSet(*kind);
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
            prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }
    // The session's kind object of that id.
    TstcBaseBillMuniment* Kind(Integer vID) {
        return dynamic_cast<TstcBaseBillMuniment*>(Session->Muniments().GetMunItem(vID));
    }
    // A bound grid of kind vKind (0: none) in currency 1 at rate 1.
    std::unique_ptr<TstcBgGrid> Grid(Integer vKind) {
        std::unique_ptr<TstcBgGrid> grid = rtl::New<TstcBgGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(WriterDay(5));
        grid->SetMuniment(vKind);
        return grid;
    }
    // A look-up's pick of material vID on row vRow (id and text written
    // together), then the engine, as an accepted look-up edit does.
    static void Pick(TstcBaseGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, Integer vID,
                     const std::string& vText = {}) {
        vGrid.SetActiveRow(vRow);
        vGrid.BeginUpdate();
        vColumn->SetDataInfo(vID, vText);
        TprmGridCell* cell = vColumn->ActiveCell();
        vGrid.EndUpdate(); // which makes row 0 active
        vGrid.SetActiveRow(vRow);
        vGrid.CellChanged(vColumn, cell);
    }
    // Text typed into a cell of row vRow (the engine runs once).
    static void Type(TstcBaseGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, const std::string& vText) {
        vGrid.SetActiveRow(vRow);
        vGrid.BeginUpdate();
        vColumn->SetAsString(vText);
        TprmGridCell* cell = vColumn->ActiveCell();
        vGrid.EndUpdate();
        vGrid.SetActiveRow(vRow);
        vGrid.CellChanged(vColumn, cell);
    }

    void Run(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    TkvcSQLTransaction& Transaction() { return Agent->SessionTransaction(); }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    TstcAgent* Agent = nullptr;
    std::shared_ptr<TstcBgMessages> Messages;
};

} // namespace stctest
