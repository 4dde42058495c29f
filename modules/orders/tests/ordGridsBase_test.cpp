// The order-line grid's base on the order writer's firm: an order stored by
// the writer read back unsigned and saved again unchanged, a limited user's
// and a department-bound user's reads, the serials read, the taxes fixed
// from the classes, the bonus line, the missing tax account, the model's
// temporary table, and the open sale orders in a material's balance.

#include "modules/orders/controls/ordGrids.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using ordtest::kindReceipt;
using ordtest::kindRequest;
using stctest::WriterMoney;

// Invariant format settings keep the decimal separator a point whatever the locale of the machine.
// Trailing zeros are dropped, which is why the expectations read "21.5" and "2", not "21.5000".
std::string ogtText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

// The grid with its hooks opened; it counts the serials reads and may keep
// only the lines of one number.
class TogtGrid : public TordBaseGrid {
public:
    std::string ClassName() const override { return "TogtGrid"; }
    using TordBaseGrid::DoReadGrid;

    // Counts the calls of DoReadSerials on this grid, so 0 after a read proves that no serials
    // query was asked for.
    Integer SerialReads = 0;
    // Lines are numbered from 0, so -1 stands for no filter. It has to be set before the read,
    // because the hook looks at it while the line query is being gathered.
    Integer OnlyNumber = -1;
    // The temporary table names handed to DoLoadFromModel, one entry for each load, in the order
    // of the loads.
    std::vector<std::string> ModelTables;

protected:
    // The count goes up before the base runs, so a read that throws is counted as well. The base
    // still does the real work, and the serials reach the rows as they do in the program.
    void DoReadSerials(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override {
        ++SerialReads;
        TordBaseGrid::DoReadSerials(vID, vParams);
    }
    // Adds a condition on the line number to the query that reads the order's lines. The text is
    // built from an Integer, so there is nothing in it to quote or escape.
    void DoGatherOrdSQL(TSQLGather& vGather, Int64, const std::shared_ptr<IMiscParams>&) override {
        if (OnlyNumber >= 0) vGather.AddWhere(TSQLText::Trusted("\"OtmNumber\" = " + std::to_string(OnlyNumber)));
    }
    // Records the table name and does nothing else. By the time a test looks, the table is gone,
    // so the name is what remains to be checked.
    void DoLoadFromModel(const std::string& vTable, const TBilModel&) override { ModelTables.push_back(vTable); }
};

// A test descendant that has a bonus column, as the quotations grid has.
class TogtBonusGrid : public TogtGrid {
protected:
    // The inherited columns are made first and the bonus column is added after them, bound to the
    // field BtmBonus. The bonus test types into BonusCol, so it needs this descendant and not
    // TogtGrid.
    void DoInitColumns() override {
        TogtGrid::DoInitColumns();
        BonusCol = CreateDBColumn<TprmDBCurrencyColumn>("OrdItems", "BtmBonus", 80);
    }
};

// The helpers here run each read and each write in a transaction of its own, so a test must not
// have one open when it calls ReadOrder or WriteOrder.
class TordGridsBaseTest : public ordtest::TordWriterFirmTest {
public:
    // The kind decides what the grid reads and how it signs the quantities, so it has to match the
    // kind the order was stored with.
    template <class TGrid = TogtGrid> std::unique_ptr<TGrid> Grid(Integer vKind) {
        return OrdGrid<TGrid>(vKind);
    }
    // The header the order form would gather.
    static std::shared_ptr<IMiscParams> Header(const std::shared_ptr<IMiscParams>& vParams = nullptr) {
        // Parameters passed in are extended in place and handed back, so the caller's own object
        // carries the header values afterwards. Null starts a new set.
        std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->AddValue("OrdDate", TValue::From(stctest::WriterDay(5)));
        params->AddValue("CurID", TValue::From(Integer{1}));
        params->AddValue("CurEqu", TValue::From(1.0));
        params->AddValue("OrdAccount", TValue::From(Integer{stctest::accCustomer}));
        params->AddValue("OrdWarehouse", TValue::From(Integer{101}));
        return params;
    }
    // The transaction is committed before the caller looks at a cell, so the expectations test
    // what the grid holds in memory. Without vParams an empty set is passed, which means no FixTax
    // and the stored rates stay.
    void ReadOrder(TordBaseGrid& vGrid, Int64 vOrder, const std::shared_ptr<IMiscParams>& vParams = nullptr) {
        Transaction().Start();
        vGrid.ReadGrid(vOrder, vParams ? vParams : prmClasses::MakeParams());
        Transaction().Commit();
    }
    // A write that throws is rolled back and the exception passed on. Otherwise the transaction
    // would stay open and the next Start or query of the test would run inside the failed one.
    void WriteOrder(TordBaseGrid& vGrid, Int64 vOrder) {
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        try {
            vGrid.WriteGrid(vOrder, Header());
        } catch (...) {
            transaction.Rollback();
            throw;
        }
        transaction.Commit();
    }
    // A sale request of two lines stored by the writer (direction -1): 2 of
    // material 3 at 10 less 1.5 with 3 tax and serials "S-1", "S-2"; 1 of
    // material 4 at 100 plus 2 with 15 tax.
    Int64 SaleOrder() {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindRequest);
        // OrdLine returns the number the line got in the writer. The serials are registered under
        // that number, which is what ties them to the line.
        const Integer first = OrdLine(*writer, 3, "2", 10, "3", 1.5);
        writer->SerBuffer().RegisterSerial(first, "S-1", 0);
        writer->SerBuffer().RegisterSerial(first, "S-2", 0);
        (void)OrdLine(*writer, 4, "1", 100, "15", 0, [](TBtmBand& vBand) { vBand.Increment = 2; });
        return SaveOrder(*writer);
    }
    // Everything stored of the order's lines and side rows.
    std::string Stored(Int64 vOrder) {
        // Joins lines, taxes and serials into one text, so a single comparison covers them all.
        // The order by inside each string_agg makes the text independent of the order in which the
        // rows lie in the table. concat_ws leaves out NULL columns, so a NULL shows as a missing
        // field and not as an empty one.
        const std::string id = std::to_string(vOrder);
        return OrdLines(vOrder, "\"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmPrice\", \"OtmTax\", "
                                "\"OtmDiscount\", \"OtmIncrement\", \"OtmDebit\", \"OtmCredit\", \"OtmKind\", "
                                "\"OtmFace\", \"OtmNote\"") +
               " / " +
               Read("select string_agg(concat_ws('|', \"OtxNumber\", \"OtxTax\", \"OtxTaxRate\", \"OtxTaxValue\"), "
                    "';' order by \"OtxNumber\", \"OtxTax\") from \"OtmTaxes\" where \"OtxMaster\" = " +
                    id) +
               " / " +
               Read("select string_agg(concat_ws('|', \"OtsNumber\", \"OtsSerial\"), ';' order by \"OtsNumber\", "
                    "\"OtsIndex\") from \"OtmSerials\" where \"OtsMaster\" = " +
                    id);
    }
};

// ---------------------------------------------------------------- reading

TEST_F(TordGridsBaseTest, ASaleOrderStoredNegativeReadsPositiveAndSavesTheSameRows) {
    const Int64 order = SaleOrder();
    // Taken before the grid touches the order; the comparison at the end of the test is against
    // this text.
    const std::string before = Stored(order);
    // This guards the premise of the test. If the order were stored unsigned, the positive values
    // read below would say nothing about the turning of signs.
    ASSERT_NE(before.find("|-2|"), std::string::npos) << "a sale request stores its quantities negative: " << before;

    auto grid = Grid(kindRequest);
    ReadOrder(*grid, order);
    // At least two rows and not exactly two, as rows beyond the order's lines are allowed here.
    ASSERT_EQ(grid->RowCount() >= 2, true);
    struct TRow {
        Integer Material;
        const char* Qnt;
        const char* Tax;
        double Discount;
        double Increment;
        const char* Total;
        Integer Serials;
    };
    // The totals are quantity x price - discount + increment + tax: 2 x 10 - 1.5 + 3 = 21.5 for
    // the first line and 1 x 100 + 2 + 15 = 117 for the second.
    const TRow rows[] = {{3, "2", "3", 1.5, 0, "21.5", 2}, {4, "1", "15", 0, 2, "117", 0}};
    for (Integer row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // The column accessors below, AsData, AsCurrency and AsDouble, answer for the active row,
        // so it has to be set before they are asked.
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->BtmElementCol->AsData(), rows[row].Material);
        EXPECT_EQ(ogtText(grid->QntCol->AsCurrency()), rows[row].Qnt);
        EXPECT_EQ(ogtText(grid->TaxCol->AsCurrency()), rows[row].Tax);
        EXPECT_DOUBLE_EQ(grid->DiscountCol->AsDouble(), rows[row].Discount);
        EXPECT_DOUBLE_EQ(grid->IncrementCol->AsDouble(), rows[row].Increment);
        EXPECT_EQ(ogtText(grid->TotalCol->AsCurrency()), rows[row].Total);
        // The tax cells per tax id: the output tax's rate and its amount, unsigned.
        ASSERT_NE(grid->TaxRateColOf(8), nullptr);
        EXPECT_EQ(ogtText(grid->TaxRateColOf(8)->AsCurrency()), "15");
        // The amount has to come from the stored tax row and not from the rate: 15 % of the net
        // 18.5 would give 2.775 instead of 3, and 15 % of 102 would give 15.3 instead of 15.
        EXPECT_EQ(ogtText(grid->TaxAmountColOf(8)->AsCurrency()), rows[row].Tax);
        ASSERT_NE(grid->ActiveMatData(), nullptr);
        EXPECT_EQ(grid->ActiveMatData()->Serials().Count(), rows[row].Serials);
        EXPECT_EQ(grid->ActiveMatData()->ClassName(), "TordMatData");
    }
    // One serials read serves the whole order; it is not repeated for the second line.
    EXPECT_EQ(grid->SerialReads, 1);
    EXPECT_FALSE(grid->IsHiddenItems());
    EXPECT_NE(dynamic_cast<TordBtmElementCol*>(grid->BtmElementCol), nullptr) << "the orders' material column";

    // Writes under the same order id, so the lines read are stored over themselves. A sign turned
    // once too often, a lost serial or a recalculated tax would each change the text compared
    // below.
    WriteOrder(*grid, order);
    EXPECT_EQ(Stored(order), before) << "saved unchanged, the order keeps its rows and their signs";
}

TEST_F(TordGridsBaseTest, AnOrderWithoutLinesRunsNoSerialsReadAndASerialPastTheLastRowIsSkipped) {
    auto grid = Grid(kindRequest);
    // cFarOrder serves as an id under which no lines are stored, so the read comes back empty.
    ReadOrder(*grid, ordtest::cFarOrder);
    EXPECT_EQ(grid->SerialReads, 0) << "no line, no serials query";
    // With no line read there is no material data behind the active row, and callers have to
    // expect null here.
    EXPECT_EQ(grid->ActiveMatData(), nullptr);

    // Only line 0 is read: a serial of line 1 names a row past the last one.
    const Int64 order = SaleOrder();
    Run("insert into \"OtmSerials\" (\"OtsMaster\", \"OtsNumber\", \"OtsIndex\", \"OtsSerial\") values (" +
        std::to_string(order) + ", 1, 0, 'S-9')");
    auto one = Grid(kindRequest);
    one->OnlyNumber = 0;
    ReadOrder(*one, order);
    EXPECT_EQ(one->SerialReads, 1);
    one->SetActiveRow(0);
    ASSERT_NE(one->ActiveMatData(), nullptr);
    EXPECT_EQ(one->BtmElementCol->AsData(), 3);
    // Still 2 and not 3: the serial S-9 was not attached to the line that was read either.
    EXPECT_EQ(one->ActiveMatData()->Serials().Count(), 2);
    // Rows after the first may exist or not; those that do must be without material data. A row
    // made up for the stray serial would show here.
    for (Integer row = 1; row < one->RowCount(); ++row)
        EXPECT_EQ(one->RowMatData(row), nullptr) << "the serial of line 1 made no row";
}

TEST_F(TordGridsBaseTest, FixTaxTakesTheClassRatesAndATaxIncludedPriceLosesItsTax) {
    // The line is stored with rate 0 and tax 0, so a rate of 15 seen later can have come from the
    // material's class alone.
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindRequest);
    (void)OrdLine(*writer, 3, "1", 115, "0", 0, [](TBtmBand& vBand) { vBand.TaxRate = 0; });
    const Int64 order = SaveOrder(*writer);

    auto kept = Grid(kindRequest);
    ReadOrder(*kept, order);
    kept->SetActiveRow(0);
    EXPECT_FALSE(kept->TaxRateColOf(8)->ActiveIsHit()) << "without FixTax the stored (no) rates stay";
    // The price stays at the stored 115, since no tax is taken out of it on a plain read.
    EXPECT_DOUBLE_EQ(kept->PriceCol->AsDouble(), 115);

    // Tells the kind that its prices include the tax. The setting sits on the session's kind
    // object, which grids of that kind share, so it is made after the first grid has been read.
    dynamic_cast<TstcBaseBillMuniment*>(Session->Muniments().GetMunItem(kindRequest))->SetTaxPrice(true);
    auto fixed = Grid(kindRequest);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // FixTax asks the read to replace the stored rates with those of the material's class.
    params->AddValue("FixTax", TValue::From(true));
    ReadOrder(*fixed, order, params);
    fixed->SetActiveRow(0);
    EXPECT_EQ(ogtText(fixed->TaxRateColOf(8)->AsCurrency()), "15");
    // 115 with 15 % included is 115 / 1.15 = 100 before tax. The price is a double, so it is
    // compared rounded to four decimals and not bit by bit.
    EXPECT_EQ(rtl::FormatFloat("0.0000", fixed->PriceCol->AsDouble()), "100.0000");
}

TEST_F(TordGridsBaseTest, ALimitedUserReadsNoLinesOfAnothersOrderButATransferReceiptsLines) {
    // Both orders are stored before the change of user, so they belong to someone other than the
    // limited user who reads them later.
    const Int64 order = SaleOrder();
    std::unique_ptr<TOrdWriter> receipt = OrdWriter(kindReceipt);
    // A target warehouse makes the receipt one of goods moved between warehouses. Its line is
    // registered with direction 1, unlike the sale lines.
    receipt->SetToWarehouse(102);
    (void)OrdLine(*receipt, 3, "4", 10, "0", 0, {}, 1);
    const Int64 transfer = SaveOrder(*receipt, false);

    AddUser("limited", "[]");
    // The flag is set before the login, so the session of this user starts with it.
    Run("update \"Users\" set \"UsrShowLimited\" = true where \"UsrLoginName\" = 'limited'");
    LogInAlone("limited");
    auto grid = Grid(kindRequest);
    ReadOrder(*grid, order);
    // A line the user may not see is absent altogether, with no empty or locked row in its place.
    // Compare the department test, where the row stays.
    EXPECT_EQ(grid->ActiveMatData(), nullptr) << "viewOrders lists no order of the administrator for him";
    auto transfers = Grid(kindReceipt);
    ReadOrder(*transfers, transfer);
    transfers->SetActiveRow(0);
    EXPECT_EQ(transfers->BtmElementCol->AsData(), 3) << "a transfer receipt ignores the limit";
    EXPECT_EQ(ogtText(transfers->QntCol->AsCurrency()), "4");
}

TEST_F(TordGridsBaseTest, AMaterialOutsideTheUsersDepartmentsGivesALockedRow) {
    // Two departments of which the group 21 below holds just 1001. The user is given the group and
    // not a department, so 1001 is his and 1002 is not.
    Run("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'الإدارة', 0), (1002, "
        "'المخازن', 0)");
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (21, 'أقسام "
        "الإدارة', 'Departments', '{1001}')");
    // Material 3 goes to the department the user has and material 4 to the one he lacks, so one
    // order shows both outcomes.
    Run("update \"Materials\" set \"ElmDepartment\" = 1001 where \"ElmID\" = 3");
    Run("update \"Materials\" set \"ElmDepartment\" = 1002 where \"ElmID\" = 4");
    // The order is stored before the clerk logs in, because its second line uses a material that
    // lies outside his departments.
    const Int64 order = SaleOrder();
    AddUser("clerk", "[]");
    Run("update \"Users\" set \"UsrDepartments\" = 21 where \"UsrLoginName\" = 'clerk'");
    LogInAlone("clerk");

    auto grid = Grid(kindRequest);
    ReadOrder(*grid, order);
    // The line of the foreign material is still counted. Leaving it out would hide from the user
    // that the order has more lines than he sees.
    ASSERT_GE(grid->RowCount(), 2);
    EXPECT_FALSE(grid->Columns()->GetRows(0)->Locked());
    EXPECT_TRUE(grid->Columns()->GetRows(1)->Locked()) << "material 4 lies in another department";
    // One locked line is enough to set the flag for the whole grid. The first test reads the same
    // two materials without this limit and gets false.
    EXPECT_TRUE(grid->IsHiddenItems());
}

// ---------------------------------------------------------------- writing

TEST_F(TordGridsBaseTest, ABonusAddsAnAutomaticLineOfItsOwnStockQuantityWithoutTaxOrSerials) {
    const Int64 order = SaleOrder();
    // A unit size of 12 makes the quantity of the line and the quantity of stock differ, so the
    // two cannot be mixed up unnoticed. The note is there to see what the bonus line takes from
    // its main line.
    Run("update \"OrdItems\" set \"OtmUntSize\" = 12, \"OtmNote\" = 'هدية العميل' where \"OtmMaster\" = " +
        std::to_string(order) + " and \"OtmNumber\" = 0");
    auto grid = Grid<TogtBonusGrid>(kindRequest);
    ReadOrder(*grid, order);
    grid->SetActiveRow(0);
    grid->BeginUpdate();
    grid->BonusCol->SetAsString("5");
    grid->EndUpdate();

    const TBilInfo info = ordClasses::GetOrdInfo(Header());
    // Gathers the lines into a writer without saving, so the bands, taxes and serials can be
    // looked at before WriteOrder below stores them.
    std::unique_ptr<TOrdWriter> writer = grid->BuildOrdWriter(order, info);
    // Two lines of the order and one for the bonus. The bonus goes directly after its main line,
    // so material 4 moves from number 1 to number 2.
    ASSERT_EQ(writer->Count(), 3);
    const TBtmBand& main = *writer->Items(0);
    const TBtmBand& bonus = *writer->Items(1);
    EXPECT_EQ(ogtText(main.Credit), "24") << "2 boxes of 12 leave stock";
    EXPECT_EQ(bonus.Number, 1);
    EXPECT_TRUE(bonus.Auto);
    EXPECT_EQ(bonus.Kind, 100);
    EXPECT_EQ(bonus.Face, 0);
    // The sign is that of the sale direction, as on an ordinary sale line; the stock quantity in
    // Credit stays positive.
    EXPECT_EQ(ogtText(bonus.Qnt), "-5");
    EXPECT_EQ(bonus.Price, 0);
    EXPECT_EQ(ogtText(bonus.Tax), "0");
    EXPECT_EQ(ogtText(bonus.Credit), "60") << "5 boxes of 12, not the main line's 24";
    EXPECT_EQ(ogtText(bonus.Debit), "0");
    // The note is the translated word for a bonus in brackets, followed by the main line's own
    // note.
    EXPECT_EQ(bonus.Note, "[" + prmLangs::_("orders->msgBonus") + "]: هدية العميل");
    EXPECT_EQ(writer->Items(2)->Number, 2);
    // Number 1 belonged to material 4 before the bonus was put in. A tax still filed under the old
    // number would therefore be caught here too.
    for (Int64 i = 0; i < writer->TaxBuffer().Count(); ++i)
        EXPECT_NE(writer->TaxBuffer().Items(i)->FNumber, 1) << "a bonus line carries no tax";
    // The serials S-1 and S-2 have to stay with the main line, number 0.
    for (Int64 i = 0; i < writer->SerBuffer().Count(); ++i)
        EXPECT_NE(writer->SerBuffer().Items(i)->FNumber, 1) << "nor serials";

    WriteOrder(*grid, order);
    const std::string id = std::to_string(order);
    // The same values once more, now from the table, with the automatic flag that marks the line
    // as not entered by hand.
    EXPECT_EQ(Read("select count(*) from \"OrdItems\" where \"OtmMaster\" = " + id +
                   " and \"OtmNumber\" = 1 and \"OtmQnt\" = -5 and \"OtmKind\" = 100 and \"OtmFace\" = 0 and "
                   "\"OtmPrice\" = 0 and \"OtmCredit\" = 60 and \"OtmDebit\" = 0 and \"OtmIsAuto\""),
              "1");
    // The cast to float8 drops the trailing zeros of the stored amount, so the text is "-3"
    // whatever scale the column has.
    EXPECT_EQ(Read("select string_agg(\"OtxNumber\"::text || ':' || \"OtxTaxValue\"::float8, ' ' order by "
                   "\"OtxNumber\") from \"OtmTaxes\" where \"OtxMaster\" = " +
                   id),
              "0:-3 2:-15")
        << "the taxes follow their lines' new numbers, negated on direction -1";
}

// The fixture's firm and the line descriptors 71 "رقم العقد" (text) and 72
// "تاريخ التسليم" (a date) of group 6, which the sale request kind shows.
class TordGridsDescriptorsTest : public TordGridsBaseTest {
public:
    // The inherited setup runs first and makes the firm these rows are added to. The descriptors
    // are in place before the login.
    void BeforeLogIn() override {
        TordGridsBaseTest::BeforeLogIn();
        // The number in DscType and the word in DscTypeName go together: 0 with Text, 3 with Date.
        // DscGuids names OrdItems, which ties the descriptors to order lines.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscGuids\") values (71, 'رقم العقد', 0, 'Text', '', '{OrdItems}'), (72, 'تاريخ "
            "التسليم', 3, 'Date', '', '{OrdItems}')");
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (6, 'بيانات "
            "السطر', 'OrdItems', '{71,72}')");
        // A list (73) and a multi-choice (74) descriptor in group 7.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscGuids\") values (73, 'حالة السطر', 100, 'List', '', '{OrdItems}'), (74, "
            "'الوسوم', 200, 'Multi', '', '{OrdItems}')");
        // Items 50 and 51 belong to the list 73, items 60 and 61 to the multi-choice 74. The
        // values stored on a line are these ids, not the names.
        Run("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", \"DclNumber\") "
            "values (50, 'مؤكد', 73, 0, 1), (51, 'مؤجل', 73, 0, 2), (60, 'عاجل', 74, 0, 1), (61, 'هش', 74, 0, 2)");
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (7, 'حالة "
            "السطر', 'OrdItems', '{73,74}')");
    }
    // All descriptor values of an order as line|descriptor|value, sorted by line and descriptor. A
    // descriptor without a row in DscData does not appear at all, so a comparison also shows
    // values written where there were none.
    std::string Values(Int64 vOrder) {
        return Read("select string_agg(concat_ws('|', \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\"), ';' "
                    "order by \"DscdNumber\", \"DscdDescriptor\") from \"DscData\" where \"DscdGuid\" = "
                    "'OrdItems' and \"DscdID\" = " +
                    std::to_string(vOrder));
    }
};

TEST_F(TordGridsDescriptorsTest, DescriptorValuesComeBackPerGroupAndAreWrittenByTheirType) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindRequest);
    const Integer first = OrdLine(*writer, 3, "2", 10, "3");
    const Integer second = OrdLine(*writer, 4, "1", 100, "15");
    writer->DscBuffer().RegisterDescriptor(first, 71, TValue::From(std::string("C-2027/15")));
    // The date is handed over as a float marked with the date type. The type is what gets it
    // stored as 2027-02-14 and not as a plain number of days.
    writer->DscBuffer().RegisterDescriptor(first, 72,
                                           TValue::FromFloat(rtl::DateTypeInfo(), rtl::EncodeDate(2027, 2, 14).Value));
    writer->DscBuffer().RegisterDescriptor(second, 71, TValue::From(std::string("C-2027/16")));
    const Int64 order = SaveOrder(*writer);
    const std::string before = Values(order);
    ASSERT_EQ(before, "0|71|C-2027/15;0|72|2027-02-14;1|71|C-2027/16");

    // The kind's group decides which descriptor columns a grid has. It has to be set before the
    // grid is made, as the columns are already looked for before any order is read.
    dynamic_cast<TstcBaseBillMuniment*>(Session->Muniments().GetMunItem(kindRequest))->SetBtmDscGroup(6);
    auto grid = Grid(kindRequest);
    // DscCols is indexed by the descriptor's id, not by its place in the group, so reaching entry
    // 72 takes a size above 72. An entry may be null and is checked before use.
    ASSERT_GT(grid->DscCols().size(), 72u);
    ASSERT_NE(grid->DscCols()[71], nullptr);
    ASSERT_NE(grid->DscCols()[72], nullptr);
    ReadOrder(*grid, order);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->DscCols()[71]->AsString(), "C-2027/15");
    EXPECT_DOUBLE_EQ(grid->DscCols()[72]->AsDateTime().Value, rtl::EncodeDate(2027, 2, 14).Value);
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->DscCols()[71]->AsString(), "C-2027/16");
    // The second line has no date stored and its cell is empty, not a zero date.
    EXPECT_EQ(grid->DscCols()[72]->AsString(), "");

    // The empty date of the second line must not be written as a row. The text before has three
    // entries, and a fourth would break the comparison.
    WriteOrder(*grid, order);
    EXPECT_EQ(Values(order), before) << "the text as text, the date as a date, under the lines' numbers";
}

TEST_F(TordGridsDescriptorsTest, AListAndAMultiChoiceValueAreWrittenBackAsTheChosenItems) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindRequest);
    const Integer first = OrdLine(*writer, 3, "2", 10, "3");
    const Integer second = OrdLine(*writer, 4, "1", 100, "15");
    // A list value is one Integer id, while a multi-choice value is text with the ids in braces,
    // "{60,61}". The two types need different handling on the way back to the table.
    writer->DscBuffer().RegisterDescriptor(first, 73, TValue::From(Integer{51}));
    writer->DscBuffer().RegisterDescriptor(first, 74, TValue::From(std::string("{60,61}")));
    writer->DscBuffer().RegisterDescriptor(second, 74, TValue::From(std::string("{61}")));
    const Int64 order = SaveOrder(*writer);
    const std::string before = Values(order);
    ASSERT_EQ(before, "0|73|51;0|74|{60,61};1|74|{61}");

    dynamic_cast<TstcBaseBillMuniment*>(Session->Muniments().GetMunItem(kindRequest))->SetBtmDscGroup(7);
    auto grid = Grid(kindRequest);
    ASSERT_GT(grid->DscCols().size(), 74u);
    ASSERT_NE(grid->DscCols()[73], nullptr);
    ASSERT_NE(grid->DscCols()[74], nullptr);
    ReadOrder(*grid, order);
    grid->SetActiveRow(0);
    // AsData gives the id behind the cell. The text shown for a list item is something else and
    // would not do for the comparison.
    EXPECT_EQ(grid->DscCols()[73]->AsData(), 51) << "the list item's id";
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->DscCols()[73]->AsString(), "");

    // The first line holds one list item and two choices, the second just one choice. The empty
    // list cell of the second line must again lead to no row.
    WriteOrder(*grid, order);
    EXPECT_EQ(Values(order), before) << "the list item's id and the multi choice's items, under the lines' numbers";
}

// ---------------------------------------------------------------- checks

// The fixture's firm and a tax 2 of the sale direction without an account,
// listed by class 4.
class TordGridsTaxCheckTest : public TordGridsBaseTest {
public:
    void BeforeLogIn() override {
        TordGridsBaseTest::BeforeLogIn();
        Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\") values "
            "(2, -1, 'EXC', 'ضريبة انتقائية', 15)");
        // Lists tax 2 under class 4 with a rate of 0 there, while the tax itself has 15. The order
        // below registers its own rate, so the test does not depend on which of the two would be
        // taken.
        Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 2, 0)");
    }
    std::vector<std::string> Errors(TordBaseGrid& vGrid) { return GridErrors(vGrid); }
    // Stores one line of 10 x 10 = 100 with tax 2 at the rate 15 and the amount given, which need
    // not match the rate. With "0" the tax is present with its rate but without a value.
    Int64 OrderTaxedBy2(const char* vTax) {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindRequest);
        TBtmBand band = TBtmBand::Create(3);
        band.Qnt = WriterMoney("10");
        band.UntSize = 1;
        band.Price = 10;
        band.Tax = WriterMoney(vTax);
        band.ElmClassID = 4;
        (void)band.Fixup(-1);
        // The band is complete and has been through Fixup(-1) before it is registered. The tax
        // comes last, because it takes the number and the amount from the band as they are by
        // then.
        writer->RegisterBand(band);
        writer->TaxBuffer().RegisterTax(band.Number, 2, Currency(15), band.Tax);
        return SaveOrder(*writer, false);
    }
};

TEST_F(TordGridsTaxCheckTest, ATaxWithAValueAndNoAccountStopsTheSave) {
    // The refusal names the tax by its id, 2. The expected text is built from the same translation
    // as the message, so it holds in whichever language the tests run.
    const std::string missing = prmLangs::_("stocks->msgMissingAccTax") + " [2]{$t-}";
    struct TCase {
        const char* Tax;
        bool Refused;
    };
    // The rate and the missing account are the same in both cases. The amount alone decides: 15 is
    // refused, 0 passes.
    for (const TCase& check : {TCase{"15", true}, TCase{"0", false}}) {
        SCOPED_TRACE(check.Tax);
        auto grid = Grid(kindRequest);
        ReadOrder(*grid, OrderTaxedBy2(check.Tax));
        ASSERT_NE(grid->TaxAmountColOf(2), nullptr);
        const std::vector<std::string> errors = Errors(*grid);
        // Searches for this one message instead of comparing the whole list, so other refusals of
        // the same grid do not disturb the case.
        EXPECT_EQ(std::find(errors.begin(), errors.end(), missing) != errors.end(), check.Refused);
    }
}

// ---------------------------------------------------------------- models

TEST_F(TordGridsBaseTest, AModelLoadsThroughATemporaryTableOfAGeneratedNameGoneAfterTheCommit) {
    // The expected shape of a generated name: Mdl followed by exactly 32 hexadecimal digits.
    // regex_match tests the whole name, so nothing may stand before or after.
    const std::regex generated("Mdl[0-9A-Fa-f]{32}");
    TBilModel model;
    auto item = rtl::New<TBilItemModel>();
    item->SetElement(3);
    item->SetQnt(WriterMoney("3"));
    item->SetSize(1);
    item->SetPrice(WriterMoney("10"));
    item->SetNote("سطر النموذج");
    model.Add(std::move(item));

    auto grid = Grid(kindRequest);
    // The same grid is loaded twice, so a name that was fixed or reused would show up as two equal
    // entries.
    grid->LoadFromModel(model);
    grid->LoadFromModel(model);
    ASSERT_EQ(grid->ModelTables.size(), 2u);
    EXPECT_TRUE(std::regex_match(grid->ModelTables[0], generated)) << grid->ModelTables[0];
    EXPECT_NE(grid->ModelTables[0], grid->ModelTables[1]) << "two loads, two names";
    // Row 1 is the line of the second load. It was added below that of the first load and did not
    // replace it.
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->BtmElementCol->AsData(), 3);
    EXPECT_EQ(grid->NoteCol->AsString(), "سطر النموذج");
    // No table of such a name is left in the catalogue, which covers both loads.
    EXPECT_EQ(Read("select count(*) from pg_class where relname like 'Mdl%'"), "0");
    // The load reads under the order id -1. No line may have been left in the real table under
    // that id.
    EXPECT_EQ(Read("select count(*) from \"OrdItems\" where \"OtmMaster\" = -1"), "0");

    auto empty = Grid(kindRequest);
    empty->LoadFromModel(TBilModel());
    EXPECT_EQ(empty->ActiveMatData(), nullptr) << "an empty model reads no rows";

    // A table name from outside is never read, however it looks.
    for (const std::string& name : {std::string("OrdItems"), std::string("Mdl") + std::string(32, 'a'),
                                    std::string("Mdl\"; drop table \"Orders\"; --")}) {
        SCOPED_TRACE(name);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("TableName", TValue::From(name));
        // PostgreSQL refuses further statements in a transaction after a failed one, so each name
        // gets its own transaction, rolled back before the next.
        Transaction().Start();
        EXPECT_THROW(grid->DoReadGrid(-1, params), Exception);
        Transaction().Rollback();
    }
}

// ---------------------------------------------------------------- material data

TEST_F(TordGridsBaseTest, OpenSaleOrdersLowerTheAvailableQuantityOnce) {
    // Stores an order of one line of material 3 in the given warehouse, without a discount or tax.
    // Kind and quantity are what the cases vary.
    const auto order = [&](Integer vKind, const char* vQnt, Integer vWarehouse) {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        writer->SetWarehouse(vWarehouse);
        writer->SetBranch(71);
        (void)OrdLine(*writer, 3, vQnt, 10, "0");
        (void)SaveOrder(*writer, false);
    };
    TMatInfo info;
    info.ID = 3;
    // The starting balances are loaded before any of the orders below exists. The expectations
    // compare differences, so whatever stock the firm begins with does not matter.
    TMatData plain(info);
    plain.LoadBalance(101);
    TMatData plainAll(info);
    // Warehouse 0 asks for the sum over the user's warehouses instead of for one of them.
    plainAll.LoadBalance(0);

    order(kindRequest, "10", 101);
    order(ordtest::kindRepeal, "1", 101);
    // This order lies in warehouse 102. It must be missing from the balance of 101 and present in
    // the one over all warehouses.
    order(kindRequest, "2", 102);
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
        "\"MunCategory\") values (60, 'تسليم دون قيد', 'ordSaleDeliver', false, 0, '')");
    Run("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdDate\", \"OrdWarehouse\", \"OrdBranch\") values "
        "(5000000061, 60, '2024-03-05', 101, 71)");
    // A delivery of 4 of the same material in warehouse 101. Its quantity is negative and its
    // stock quantity stands in Credit, as with other sale lines.
    Run("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmMuniment\", \"OtmElement\", \"OtmQnt\", "
        "\"OtmDebit\", \"OtmCredit\") values (5000000061, 0, 60, 3, -4, 0, 4)");

    TordMatData data(info);
    data.LoadBalance(101);
    // The second load is deliberate. If the open orders were added to the balance again, the
    // difference below would be 10 and not 5.
    data.LoadBalance(101);
    EXPECT_TRUE(data.OrdBalanceLoaded());
    // The open quantity is 10 - 4 - 1 = 5. It is added to Credit, which lowers what is available
    // although nothing has left the stock for it.
    EXPECT_EQ(ogtText(data.Balance().Credit - plain.Balance().Credit), "5") << "10 requested, 4 delivered, 1 repealed";
    EXPECT_EQ(ogtText(data.Balance().Debit), ogtText(plain.Balance().Debit));

    TordMatData all(info);
    all.LoadBalance(0);
    // 5 from warehouse 101 and the 2 requested in 102 give 7.
    EXPECT_EQ(ogtText(all.Balance().Credit - plainAll.Balance().Credit), "7") << "both warehouses of the user";
}

} // namespace
