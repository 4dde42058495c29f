// The serial numbers grid and the serials column on a firm database of the
// test PostgreSQL with the stock schema.
#include "modules/stock/grids/stcGridsSerials.h"

#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/objects/prmStrings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using stctest::kindBuy;
using stctest::kindSale;

// Serials of material 4 (class 5, unit Piece, category 41 and variety 7
// on the purchases): "SN-1" bought twice and sold once, "SN-2" bought and
// sold, "O'Hara-7" bought once; "X-9" of material 3 bought once.
class TstcSerialsGridTest : public stctest::TstcWriterFirmTest {
public:
    // The base fixture builds the firm first, then this adds the kinds' directions, the lookup
    // rows, three bills and their serials. Each test starts from these rows, so a changed serial
    // here changes the counts that the tests expect.
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        // A fatal failure or skip in the base's SetUp returns from that function alone, so it has
        // to be asked for here. Without this line the inserts would run on a firm that was not
        // built.
        if (HasFatalFailure() || IsSkipped()) return;
        // The direction is the sign with which a kind's serials count: 1 for purchases, -1 for
        // sales. The whole MunData column is replaced, so any other option stored for these two
        // kinds is gone.
        Run("update \"Muniments\" set \"MunData\" = jsonb_build_object('Options', jsonb_build_object("
            "'MnoDirection', case \"MunID\" when " + std::to_string(kindBuy) + " then 1 else -1 end)) where "
            "\"MunID\" in (" + std::to_string(kindBuy) + ", " + std::to_string(kindSale) + ")");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'قطعة')");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (4, 0, "
            "1, 1), (3, 0, 1, 1)");
        Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (41, 'مستعمل')");
        Run("insert into \"Varieties\" (\"SelmID\", \"SelmName\") values (7, 'أبيض')");
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\") values (5000000001, '2024-03-02', " +
            std::to_string(kindBuy) + "), (5000000002, '2024-03-03', " + std::to_string(kindBuy) +
            "), (5000000003, '2024-03-04', " + std::to_string(kindSale) + ")");
        // Each amount matches the number of serials stored for its line: debit 3 with three
        // serials, debit 1 with one, credit 2 with two. The line of material 3 has neither
        // category nor variety.
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmCategory\", \"BtmVariety\", \"BtmMuniment\", \"BtmDebit\", \"BtmCredit\") values "
            "(5000000001, 0, '2024-03-02', 101, 4, 41, 7, " +
            std::to_string(kindBuy) + ", 3, 0), (5000000001, 1, '2024-03-02', 101, 3, null, null, " +
            std::to_string(kindBuy) + ", 1, 0), (5000000002, 0, '2024-03-03', 101, 4, 41, 7, " +
            std::to_string(kindBuy) + ", 1, 0), (5000000003, 0, '2024-03-04', 101, 4, 41, 7, " +
            std::to_string(kindSale) + ", 0, 2)");
        // A serial belongs to a line through BtsMaster and BtsNumber, and BtsIndex numbers it
        // within that line. SN-1 thus sums to 1 + 1 - 1 = 1 and SN-2 to 1 - 1 = 0. The doubled
        // quote is SQL's way of writing one quote.
        Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values "
            "(5000000001, 0, 0, 'SN-1'), (5000000001, 0, 1, 'SN-2'), (5000000001, 0, 2, 'O''Hara-7'), "
            "(5000000001, 1, 0, 'X-9'), (5000000002, 0, 0, 'SN-1'), (5000000003, 0, 0, 'SN-1'), "
            "(5000000003, 0, 1, 'SN-2')");
    }

    // Serial -> count of the grid's rows.
    static std::map<std::string, Int64> Counts(TMatSerialsGrid& vGrid) {
        // The map sorts by serial, so the comparisons hold whatever order the grid lists its rows
        // in.
        std::map<std::string, Int64> counts;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            counts[vGrid.SerialCol->GetCells(row)->GetAsString()] = vGrid.CountCol->GetCells(row)->GetAsInt64();
        return counts;
    }
};

} // namespace

TEST_F(TstcSerialsGridTest, CountsAreTheBalanceOfEachSerial) {
    auto grid = rtl::New<TMatSerialsGrid>();
    grid->Reload(4, "", false);
    EXPECT_EQ(Counts(*grid), (std::map<std::string, Int64>{{"SN-1", 1}, {"SN-2", 0}, {"O'Hara-7", 1}}))
        << "bought twice and sold once counts 1";
    // The third argument drops the serials whose balance is 0, here SN-2.
    grid->Reload(4, "", true);
    EXPECT_EQ(Counts(*grid), (std::map<std::string, Int64>{{"SN-1", 1}, {"O'Hara-7", 1}}))
        << "a serial sold as often as bought is hidden";
    EXPECT_EQ(grid->CountCol->Total(), Currency(2)) << "the footer totals the counts";
    grid->Reload(0, "", false);
    EXPECT_EQ(grid->RowCount(), 0) << "no material and no text: empty";
    // Material 0 stands for any material as long as there is a text, and the text may match inside
    // the serial: "9" finds "X-9".
    grid->Reload(0, "9", false);
    EXPECT_EQ(Counts(*grid), (std::map<std::string, Int64>{{"X-9", 1}})) << "any material";
    // Material and text must both match. None of the serials of material 4 contains a 9, so
    // nothing is left.
    grid->Reload(4, "9", false);
    EXPECT_EQ(grid->RowCount(), 0);
}

TEST_F(TstcSerialsGridTest, TheSearchTextIsBound) {
    auto grid = rtl::New<TMatSerialsGrid>();
    // The quotes are the point of these texts. Pasted into a quoted SQL literal, the third one
    // would close it and turn the condition into one that is true for each row. Bound as a value
    // it is plain text that no serial contains, so the expected map is empty.
    const struct {
        const char* Text;
        std::map<std::string, Int64> Found;
    } cases[] = {
        {"'", {{"O'Hara-7", 1}}},
        {"O'Hara", {{"O'Hara-7", 1}}},
        {"' or ''='", {}},
        {"SN-", {{"SN-1", 1}, {"SN-2", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        grid->Reload(0, c.Text, false);
        EXPECT_EQ(Counts(*grid), c.Found);
    }
}

TEST_F(TstcSerialsGridTest, RowsGiveSerialRecords) {
    auto grid = rtl::New<TMatSerialsGrid>();
    EXPECT_EQ(grid->CurrentSerial().Serial, "");
    EXPECT_EQ(grid->CurrentSerial().ElmID, 0) << "an empty grid gives a cleared record";
    // The code is stored before Reload so that the row read afterwards carries it. The typing test
    // leaves the material without a code.
    Run("update \"Materials\" set \"ElmCode\" = '04' where \"ElmID\" = 4");
    // The text matches one serial of material 4, so row 0 is known to be O'Hara-7.
    grid->Reload(4, "O'", false);
    ASSERT_EQ(grid->RowCount(), 1);
    // CurrentSerial takes no row number, so the row is made current first.
    grid->SetCurRow(0);
    TMatSerialInfo info = grid->CurrentSerial();
    EXPECT_EQ(info.Serial, "O'Hara-7");
    EXPECT_EQ(info.ElmID, 4);
    EXPECT_EQ(info.ElmName, "ثلاجة");
    EXPECT_EQ(info.ElmCode, "04");
    EXPECT_EQ(info.UntID, 1);
    EXPECT_EQ(info.UntName, "قطعة");
    EXPECT_EQ(info.CatID, 41);
    EXPECT_EQ(info.CatName, "مستعمل");
    EXPECT_EQ(info.VarID, 7);
    EXPECT_EQ(info.VarName, "أبيض");
    EXPECT_EQ(info.ClassID, 5) << "the row's tag";

    // The material text is split at its en dash.
    const struct {
        const char* Text;
        const char* Code;
        const char* Name;
    } texts[] = {
        {"04 \xE2\x80\x93 ثلاجة", "04", "ثلاجة"},
        {"ثلاجة", "", "ثلاجة"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.Text);
        // Just the cell's text changes and its data stays, which is why ElmID is still 4 below. A
        // text with the dash gives the code before it and the name after it; a text without one is
        // all name, with an empty code.
        grid->MatCol->GetCells(0)->SetAsString(t.Text);
        std::vector<TMatSerialInfo> all = grid->EnumSerials();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].ElmCode, t.Code);
        EXPECT_EQ(all[0].ElmName, t.Name);
        EXPECT_EQ(all[0].ElmID, 4);
    }
    // The grid's one row loses its serial but keeps its material, and it still yields no record.
    grid->SerialCol->GetCells(0)->SetAsString("");
    EXPECT_TRUE(grid->EnumSerials().empty()) << "rows without a serial are skipped";
}

TEST_F(TstcSerialsGridTest, TypingASerialFillsTheRowFromItsNewestLine) {
    auto grid = rtl::New<TMatSerialsGrid>();
    // The variety is filled in before the serial is typed. The purchase lines hold variety 7, so a
    // 9 that survives shows that the fill does not touch this column.
    grid->VarietyCol->GetForceCells(0)->SetAsString("كما هو");
    grid->VarietyCol->GetForceCells(0)->SetAsData64(9);
    // The serial is typed in lower case while the table holds "SN-1", so the lookup ignores case.
    grid->SerialCol->GetForceCells(0)->SetAsString("sn-1");
    EXPECT_EQ(grid->MatCol->GetCells(0)->GetAsData64(), 4);
    EXPECT_EQ(grid->MatCol->GetCells(0)->GetAsString(), prmStrings::MergeCode("", "ثلاجة"));
    EXPECT_EQ(grid->UnityCol->GetCells(0)->GetAsData64(), 1);
    EXPECT_EQ(grid->CategoryCol->GetCells(0)->GetAsData64(), 41);
    EXPECT_EQ(grid->VarietyCol->GetCells(0)->GetAsData64(), 9) << "the variety is left as it was";
    grid->SerialCol->GetForceCells(1)->SetAsString("NO-SUCH");
    EXPECT_EQ(grid->SerialCol->GetCells(1)->GetAsString(), "") << "an unknown serial empties the cell";
    // A cell that was never written may be null, which counts here as no material.
    EXPECT_EQ(grid->MatCol->GetCells(1) == nullptr ? 0 : grid->MatCol->GetCells(1)->GetAsData64(), 0);
}

TEST_F(TstcSerialsGridTest, TheSerialsColumnShowsTheLineSerials) {
    auto grid = rtl::New<TMatSerialsGrid>();
    TstcMatSerialsColumn* column = TstcMatSerialsColumn::Create(*grid);
    EXPECT_EQ(column->Name(), "_SerialsCol");
    EXPECT_EQ(column->Width(), 120);
    EXPECT_EQ(column->DisplayText(), "SN");
    EXPECT_EQ(column->Total(), Currency()) << "no line: footer 0";
    EXPECT_EQ(column->RowText(0), "");

    TMatInfo info;
    info.ID = 4;
    info.Name = "ثلاجة سامسونج بابين 18 قدم";
    TMatData data(info);
    // The result of Create is not kept: it adds the new serial to the data passed in, and the
    // column reads it from there.
    for (const char* serial : {"SN-1", "SN-2", "SN-3"}) TMatSerialNumber::Create(data, serial);
    column->SetMatData(&data);
    EXPECT_EQ(column->RowText(0), "SN-1");
    EXPECT_EQ(column->RowText(2), "SN-3");
    // Three serials take rows 0 to 2. A row past the last one gives an empty text, not an error.
    EXPECT_EQ(column->RowText(3), "");
    EXPECT_EQ(column->Total(), Currency(3));
    EXPECT_EQ(column->DisplayText(), "SN [ثلاجة سامسونج بابين 18 قدم]");
    EXPECT_EQ(column->TextFlags().ToInt(), 17732u);
    grid->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(column->TextFlags().ToInt(), 17732u) << "whatever the direction";
    // Null detaches the column, and caption and footer fall back to those of a column without a
    // line. The data is declared after the grid and so is destroyed before it; detaching here
    // leaves the column no pointer to it.
    column->SetMatData(nullptr);
    EXPECT_EQ(column->DisplayText(), "SN");
    EXPECT_EQ(column->Total(), Currency());
}
