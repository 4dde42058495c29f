// The production grids on the order writer's firm: the materials that
// convert to a target (a change of target saves the list before, empty rows
// leave no gap, a material moves between targets), every material's
// production model (the table rewritten whole, or left whole when a write
// fails), and the production dictates' lines with what the dictate orders,
// what its bills made, the models they propose and the making of a product.
#include "modules/orders/controls/ordGridsProduction.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using stctest::WriterMoney;

// The SQL and the expected strings below spell 801 and 802 out as literals, so a change here has
// to be made there too.
enum : Integer { kindProdDictate = 58, mdlSugar = 801, mdlRice = 802 };

// A look-up's pick of vID on row vRow, then the grid's reaction, as an
// accepted look-up edit does.
void OgpPick(TprmCustomGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, Integer vID,
             const std::string& vText = "x") {
    // The cell is fetched while its row is active and the update is open. CellChanged gets it only
    // after the update is closed and the row is active again, so the grid reacts to the finished
    // value. The default text "x" serves where the test does not look at the picked text.
    vGrid.SetActiveRow(vRow);
    vGrid.BeginUpdate();
    vColumn->SetDataInfo(vID, vText);
    TprmGridCell* cell = vColumn->ActiveCell();
    vGrid.EndUpdate();
    vGrid.SetActiveRow(vRow);
    vGrid.CellChanged(vColumn, cell);
}

// The grid with its line record reachable.
class TOgpDictatesGrid : public TordProdDictatesGrid {
public:
    using TordProdDictatesGrid::ActiveToBand;
};

// Gives the production tests their dictate kind, two stored models and extra stock, with helpers
// that return a table's content as one string to compare.
class TordGridsProductionTest : public ordtest::TordWriterFirmTest {
public:
    void BeforeLogIn() override {
        TordWriterFirmTest::BeforeLogIn();
        // The kind is added before the log-in; the dictates' writer and grids below are created
        // for it.
        AddKind<TordProdDictatesMuniment>(kindProdDictate, "أمر إنتاج", "ordProdDictate", {});
        Run("update \"Materials\" set \"ElmCode\" = '0' || \"ElmID\"");
        // These two come after the update that sets the codes, so they carry theirs, '07' and
        // '09', themselves.
        Run("insert into \"Materials\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"MatClass\") values (7, '07', 'دقيق', "
            "4), (9, '09', 'ملح', 4)");
        // Sugar is made of 2 rice a unit; rice of 3 flour.
        Model(mdlSugar, "سكر من الأرز", {{3, "1"}, {6, "-2"}});
        Model(mdlRice, "أرز من الدقيق", {{6, "1"}, {7, "-3"}});
        // Five more units of sugar in the second warehouse.
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (900, 2, '2024-03-01', 102, "
            "3, 5, 0, 50, 0, 1)");
    }
    void SetUp() override {
        TordWriterFirmTest::SetUp();
        stcClasses::RegisterBilModels();
        prmClasses::MsgBox()->SetMsgBoxer(Messages);
    }
    void TearDown() override {
        // Repeated until nothing is pending, since handling one event may queue another. It runs
        // while Messages is still installed, so a message shown by a late event is still collected
        // there.
        while (rtl::ProcessPending()) {
        }
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        TordWriterFirmTest::TearDown();
    }

protected:
    // Builds the model as an object and stores its text form, so the tests need no handwritten
    // model data. A positive quantity is what the model makes and a negative one what it uses up:
    // {3, "1"}, {6, "-2"} turns 2 rice into 1 sugar.
    void Model(Integer vID, const std::string& vName, const std::vector<std::pair<Integer, const char*>>& vLines) {
        std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
        for (const auto& [material, qnt] : vLines) {
            std::unique_ptr<TBilItemModel> line = rtl::New<TBilItemModel>();
            line->SetElement(material);
            line->SetQnt(WriterMoney(qnt));
            line->SetSize(1);
            model->Add(std::move(line));
        }
        Run("insert into \"Models\" (\"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlData\") values (" +
            std::to_string(vID) + ", 'ProdBill', '" + vName + "', " + prmSQL::SQLStr(model->VQLString()).str() + ")");
    }
    // The whole table as "target:index=source" parts, ordered by target and index, so an
    // unexpected row fails a comparison as well. With no rows the aggregate is null, which the
    // tests see as "".
    std::string Conversions() {
        return Psql("select string_agg(concat(\"OmcToElement\", ':', \"OmcIndex\", '=', \"OmcFromElement\"), ' ' "
                    "order by \"OmcToElement\", \"OmcIndex\") from \"OrdMatConvert\"");
    }
    // The whole table as "material=model/kind". PostgreSQL's concat skips nulls, so a missing kind
    // is spelled out as 'null'; otherwise it would look like an empty text.
    std::string MatModels() {
        return Psql("select string_agg(concat(\"OmmElement\", '=', \"OmmModel\", '/', coalesce(\"OmmMuniment\"::text, "
                    "'null')), ' ' order by \"OmmElement\") from \"OrdMatModels\"");
    }
    // A committed production dictate of (material, quantity, unit size) lines with their models.
    Int64 Dictate(const std::vector<std::tuple<Integer, const char*, double, Integer>>& vLines) {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindProdDictate);
        // Each tuple becomes a band of its own, so a material given twice makes two lines of the
        // dictate.
        for (const auto& [material, qnt, size, model] : vLines) {
            TBtmBand band = TBtmBand::Create(material);
            band.Qnt = WriterMoney(qnt);
            band.UntSize = size;
            band.Model = model;
            band.ElmClassID = 4;
            (void)band.Fixup(1);
            writer->RegisterBand(band);
        }
        return SaveOrder(*writer, false);
    }
    // A dictate's grid as its screen reads it.
    std::unique_ptr<TOgpDictatesGrid> ReadDictate(Int64 vID) {
        // Each call creates a new grid with its own reading of the figures, so two grids of one
        // dictate can hold different states. Row 0 is made active because CurrProdInfo is asked
        // about the current line.
        std::unique_ptr<TOgpDictatesGrid> grid = OrdGrid<TOgpDictatesGrid>(kindProdDictate);
        grid->ReadGrid(vID, prmClasses::MakeParams());
        grid->SetActiveRow(0);
        return grid;
    }
    std::string Produced(Int64 vDictate) {
        // Goes from the dictate's journal to the journals whose parent it is, then to their bills,
        // and adds up the sugar debited there. The bill is matched by id and kind together. A
        // dictate with nothing made gives "0" instead of null, and trim_scale drops trailing
        // zeros, so 6 reads "6".
        return Psql("select coalesce(trim_scale(sum(i.\"BtmDebit\")), 0) from \"BilItems\" i join \"Bills\" b on "
                    "b.\"BilID\" = i.\"BtmMaster\" join \"Journals\" j on j.\"JurRefID\" = b.\"BilID\" and "
                    "j.\"JurMuniment\" = b.\"BilMuniment\" where i.\"BtmElement\" = 3 and j.\"JurParent\" = (select "
                    "\"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
                    std::to_string(vDictate) + ")");
    }
    // Stands in for the user: Inputs holds what is typed at a quantity prompt, and Shown collects
    // the prompts and refusals in order.
    std::shared_ptr<stctest::TstcBgMessages> Messages = std::make_shared<stctest::TstcBgMessages>();
};

} // namespace

TEST_F(TordGridsProductionTest, ConversionsSaveOnAChangeOfTargetWithoutGapsAndAMaterialMovesToItsNewTarget) {
    std::unique_ptr<TOrdMatConvertGrid> grid = rtl::New<TOrdMatConvertGrid>();
    EXPECT_TRUE(grid->ReadOnly()) << "no target";
    grid->SetToMaterial(4);
    EXPECT_FALSE(grid->ReadOnly());
    OgpPick(*grid, grid->FromElementCol, 0, 3);
    OgpPick(*grid, grid->FromElementCol, 2, 6); // row 1 stays empty
    OgpPick(*grid, grid->FromElementCol, 3, 7);
    // Setting the target it already has must leave the edits alone: nothing is written, and the 4
    // rows, the empty one included, stay in the grid.
    grid->SetToMaterial(4);
    EXPECT_EQ(Conversions(), "") << "the same target neither saves";
    EXPECT_EQ(grid->RowCount(), 4) << "nor reads again";

    // The save belongs to the target being left, 4. Indexes count the filled rows, so grid rows 0,
    // 2 and 3 are stored as 0, 1 and 2. The new target has no list yet, hence no edited rows.
    grid->SetToMaterial(6);
    EXPECT_EQ(Conversions(), "4:0=3 4:1=6 4:2=7") << "the list before saved, the empty row without an index";
    EXPECT_EQ(grid->EditRowsCount(), 0);

    // Sugar listed under rice leaves the fridge.
    OgpPick(*grid, grid->FromElementCol, 0, 3);
    // A source material belongs to one target at a time, so writing 3 under 6 removes it from 4.
    // The rows left under 4 keep their indexes 1 and 2; they are not renumbered.
    grid->WriteData();
    EXPECT_EQ(Conversions(), "4:1=6 4:2=7 6:0=3");

    // 9 and 7 are new, 3 is listed: appended in ascending id after the list.
    grid->InsertMaterials({9, 3, 7});
    // The insertion changes the grid alone; the table gets the rows at the next save, here the
    // change to target 0.
    EXPECT_TRUE(grid->Modified());
    std::vector<Int64> listed;
    for (Integer row = 0; row < grid->RowCount(); ++row)
        if (const TprmGridCell* cell = grid->FromElementCol->GetCells(row); cell != nullptr && cell->GetAsData64() != 0)
            listed.push_back(cell->GetAsData64());
    // Of {9, 3, 7}, 3 is dropped as already listed, and the other two are sorted before they are
    // appended.
    EXPECT_EQ(listed, (std::vector<Int64>{3, 7, 9}));
    EXPECT_EQ(grid->Columns()->GetRowsTag(2), 9) << "an appended row is tagged with its material";
    grid->SetActiveRow(2);
    // No text was passed to InsertMaterials: the grid finds the code and name itself.
    EXPECT_EQ(grid->FromElementCol->AsString(), "09 \xE2\x80\x93 ملح");

    // Target 0 means none: the pending list of 6 is still saved first, then the grid is emptied
    // and locked. Flour (7) was index 2 under 4, so that list is left with 4:1=6.
    grid->SetToMaterial(0);
    EXPECT_EQ(Conversions(), "4:1=6 6:0=3 6:1=7 6:2=9") << "flour moved from the fridge to rice";
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_EQ(grid->EditRowsCount(), 0);
}

TEST_F(TordGridsProductionTest, TheModelsTableIsRewrittenWholeOrLeftWholeWhenAWriteFails) {
    std::unique_ptr<TOrdMatModelGrid> grid = rtl::New<TOrdMatModelGrid>();
    OgpPick(*grid, grid->ElementCol, 0, 3);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->IDCol->AsInteger(), 3) << "the id shown";
    OgpPick(*grid, grid->ModelCol, 0, mdlSugar);
    OgpPick(*grid, grid->MunCol, 0, stctest::kindProd);
    OgpPick(*grid, grid->ElementCol, 1, 6);
    // Rice is entered twice, here with model 802 and no kind, and in row 3 with 801 and a kind.
    // One row per material is stored and the later entry wins, so 802 does not appear in the
    // table.
    OgpPick(*grid, grid->ModelCol, 1, mdlRice); // no kind
    OgpPick(*grid, grid->ElementCol, 2, 7);      // no model
    OgpPick(*grid, grid->ElementCol, 3, 6);
    OgpPick(*grid, grid->ModelCol, 3, mdlSugar);
    OgpPick(*grid, grid->MunCol, 3, stctest::kindProd);
    grid->WriteData();
    EXPECT_EQ(MatModels(), "3=801/35 6=801/35") << "the later row of rice, no row without a model";

    // Reading again drops what was not stored: four edited rows come back as two, with rice now in
    // row 1.
    grid->ReadData();
    ASSERT_EQ(grid->EditRowsCount(), 2);
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->IDCol->AsInteger(), 6);
    EXPECT_EQ(grid->ModelCol->AsString(), "سكر من الأرز");
    EXPECT_EQ(grid->MunCol->AsString(), "إنتاج");
    EXPECT_EQ(grid->Columns()->GetRowsTag(1), 6);

    OgpPick(*grid, grid->ModelCol, 1, mdlRice);
    // Picking id 0 takes the kind away. It has to reach the table as null, not as 0.
    OgpPick(*grid, grid->MunCol, 1, 0);
    grid->WriteData();
    EXPECT_EQ(MatModels(), "3=801/35 6=802/null") << "no kind stores null";

    // A trigger refuses the second row: the table stays as it was.
    Run("create function ogpRefuse() returns trigger language plpgsql as $$ begin if (select count(*) from "
        "\"OrdMatModels\") >= 1 then raise exception 'refused'; end if; return new; end $$");
    // The trigger counts the rows before each insert: the first finds 0 and passes, the second
    // finds 1 and raises. The old rows must therefore be gone before the first insert, and only a
    // rollback of the deletion and the inserts together brings both of them back.
    Run("create trigger ogpRefuse before insert on \"OrdMatModels\" for each row execute function ogpRefuse()");
    OgpPick(*grid, grid->ElementCol, 2, 7);
    OgpPick(*grid, grid->ModelCol, 2, mdlRice);
    EXPECT_ANY_THROW(grid->WriteData());
    EXPECT_EQ(MatModels(), "3=801/35 6=802/null");
    EXPECT_TRUE(grid->Modified()) << "the rows kept to write again";
}

TEST_F(TordGridsProductionTest, ADictateCountsItsMaterialOnceProposesModelsAndRefusesALineWithoutOne) {
    // Only sugar is given a model here. Rice gets no row, although model 802, which makes it, is
    // stored.
    Run("insert into \"OrdMatModels\" (\"OmmElement\", \"OmmModel\", \"OmmMuniment\") values (3, 801, 35)");
    const Int64 dictate = Dictate({{3, "3", 2, mdlSugar}, {3, "4", 1, mdlSugar}});
    std::unique_ptr<TOgpDictatesGrid> grid = ReadDictate(dictate);
    // Two lines of sugar share one entry, so the ordered quantity is a sum over lines and is not
    // held per line.
    ASSERT_EQ(grid->ProdMaterialsDic().size(), 1U);
    const TProdInfoItem* info = grid->CurrProdInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Qnt(), Currency(10)) << "3 x 2 + 4 x 1";
    // Nothing has been made yet, so all that is ordered remains.
    EXPECT_EQ(info->Remain(), Currency(10));
    EXPECT_EQ(grid->ModelCol->AsString(), "سكر من الأرز");
    EXPECT_EQ(grid->BalanceCol->AsCurrency(), Currency(35)) << "30 in one warehouse and 5 in the other";
    EXPECT_TRUE(grid->ModelCol->ReadOnly());
    EXPECT_TRUE(grid->BalanceCol->ReadOnly());

    // A material without a model clears the model, and the save stops on it.
    OgpPick(*grid, grid->BtmElementCol, 1, 6);
    grid->SetActiveRow(1);
    // Rice has no row in OrdMatModels, and the grid does not fall back on the stored model 802.
    // The model is left at 0 with no text.
    EXPECT_EQ(grid->ModelCol->AsData(), 0);
    EXPECT_EQ(grid->ModelCol->AsString(), "");
    OgpPick(*grid, grid->BtmElementCol, 2, 3);
    grid->SetActiveRow(2);
    EXPECT_EQ(grid->ModelCol->AsData(), mdlSugar) << "sugar's model proposed";
    // (The fixture's materials have no units: the stock checks' errors beside.)
    std::vector<std::string> errors;
    for (const std::string& error : GridErrors(*grid))
        if (error.find(prmLangs::_("orders->msgNoModel")) != std::string::npos) errors.push_back(error);
    ASSERT_EQ(errors.size(), 1U) << "only the rice line";
    // rfind with position 0 tests that the error starts with this text. The number in brackets
    // counts from 1, so grid row 1 is reported as [2].
    EXPECT_EQ(errors[0].rfind("[2] " + prmLangs::_("orders->msgNoModel"), 0), 0U) << errors[0];
    TBtmBand band;
    grid->SetActiveRow(2);
    // Copies the active row into the band, so row 2 has to be made active before the call.
    grid->ActiveToBand(band);
    EXPECT_EQ(band.Model, mdlSugar) << "the line is written with its model";
}

TEST_F(TordGridsProductionTest, MakeProductRefusesWhatIsNotLeftAndReadsWhatWasMadeAgainInItsTransaction) {
    Run("insert into \"OrdMatModels\" (\"OmmElement\", \"OmmModel\", \"OmmMuniment\") values (3, 801, 35)");
    const Int64 dictate = Dictate({{3, "10", 1, mdlSugar}});
    // Bills made from the dictate hang under this journal as their parent; MakeProduct takes it
    // beside the dictate's id.
    const Int64 journal = std::stoll(Psql("select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
                                          std::to_string(dictate)));
    // Both grids are read before anything is made, so each holds 10 as the quantity left.
    std::unique_ptr<TOgpDictatesGrid> first = ReadDictate(dictate);
    std::unique_ptr<TOgpDictatesGrid> second = ReadDictate(dictate);

    struct TCase {
        const char* Typed;
        // The cases lie at the edges of what is allowed: zero, a negative quantity, and one that
        // exceeds the 10 left by just 0.0001.
        const char* Shown;
    } refused[] = {{"0", "[0]"}, {"-1", "[-1]"}, {"10.0001", "[10.0001]"}};
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.Typed);
        Messages->Shown.clear();
        // The answer is set in this loop and not changed afterwards, so the later calls in this
        // test run with it too.
        Messages->Answer = 1;
        Messages->Inputs = {c.Typed};
        EXPECT_FALSE(first->MakeProduct(dictate, journal));
        // Two messages in a fixed order: the prompt naming the model, then the refusal with the
        // typed number in brackets.
        ASSERT_EQ(Messages->Shown.size(), 2U);
        EXPECT_EQ(Messages->Shown[0], prmLangs::_("orders->msgEnterQnt") + " [سكر من الأرز]");
        EXPECT_EQ(Messages->Shown[1], prmLangs::_("orders->msgInvalidQnt") + " " + c.Shown);
    }
    // None of the three refusals has left a bill behind.
    EXPECT_EQ(Produced(dictate), "0");

    // 6 made through one screen; the other, read before, asks for 5: what was
    // made is read again under the dictate's lock, and only 4 are left.
    Messages->Inputs = {"6"};
    Messages->Shown.clear();
    EXPECT_TRUE(first->MakeProduct(dictate, journal));
    EXPECT_EQ(Produced(dictate), "6");
    // The grid that made the product needs no new ReadGrid: its own figures already show the 6.
    EXPECT_EQ(first->CurrProdInfo()->JurDebit(), Currency(6)) << "the figures read again";
    Messages->Inputs = {"5"};
    Messages->Shown.clear();
    EXPECT_FALSE(second->MakeProduct(dictate, journal));
    ASSERT_FALSE(Messages->Shown.empty());
    // Going by the 10 it first read, this grid would have accepted 5. The refusal shows that the
    // check uses the stored figures, where 10 - 6 = 4 are left.
    EXPECT_EQ(Messages->Shown.back(), prmLangs::_("orders->msgInvalidQnt") + " [5]");
    EXPECT_EQ(Produced(dictate), "6");

    Messages->Inputs = {"4"};
    // The limit is inclusive, and the refusal just before does not stop the same grid from making
    // a permitted quantity.
    EXPECT_TRUE(second->MakeProduct(dictate, journal)) << "exactly what is left";
    EXPECT_EQ(Produced(dictate), "10");
    // Adds up the rice credited by both bills: 6 x 2 + 4 x 2 = 20.
    EXPECT_EQ(Psql("select trim_scale(sum(\"BtmCredit\")) from \"BilItems\" i join \"Journals\" j on j.\"JurRefID\" = "
                   "i.\"BtmMaster\" where i.\"BtmElement\" = 6 and j.\"JurParent\" = " +
                   std::to_string(journal)),
              "20")
        << "two rice a unit consumed";

    std::unique_ptr<TOgpDictatesGrid> again = ReadDictate(dictate);
    EXPECT_EQ(again->CurrProdInfo()->JurDebit(), Currency(10));
    Messages->Shown.clear();
    // With 10 of 10 made, the call ends before any quantity is asked for, so the single message is
    // the one saying that nothing remains.
    EXPECT_FALSE(again->MakeProduct(dictate, journal));
    ASSERT_EQ(Messages->Shown.size(), 1U);
    EXPECT_EQ(Messages->Shown[0], prmLangs::_("orders->msgNoQntRemain"));
}
