// The row store, cells and rows, without a grid, and the column-class registry.

#include "framework/grids/prmGrids.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A store without a grid, with string columns.
struct TStore {
    // Built with a null grid, so the checks see what the store does by itself. The store frees its
    // rows and cells, so a pointer taken from it must not be used after a reset or after the
    // fixture is gone.
    std::unique_ptr<TprmColumns> Columns = rtl::New<TprmColumns>(nullptr);
    explicit TStore(Integer Count = 2) {
        for (Integer i = 0; i < Count; ++i) {
            auto* column = Columns->Add<TprmStdColumn>();
            column->SetName("C" + std::to_string(i));
            column->SetTitle("C" + std::to_string(i));
        }
    }
    // GetForceCells makes the row and the cell when they are missing, so a write past the end also
    // grows the store.
    void Write(Integer Row, Integer Col, const std::string& Text) {
        Columns->GetForceCells(Row, Col)->SetAsString(Text);
    }
    // GetCells makes nothing, so a missing cell and an empty one both read as "". Where the
    // difference matters, check GetRows for null as well.
    std::string Text(Integer Row, Integer Col) const {
        const TprmGridCell* cell = Columns->GetCells(Row, Col);
        return cell == nullptr ? std::string() : cell->GetAsString();
    }
};

// Every row object sits at exactly one index entry that names its RowIndex,
// and every cell reports that position.
void ExpectConsistent(const TprmColumns& Columns) {
    // Two passes prove the match. The first finds each listed row at the position it names, so no
    // two rows can share one. The second counts the filled index entries; an equal count means
    // that no entry is left over from a moved or freed row.
    Integer rows = 0;
    for (const TprmRow* row = Columns.GridRows()->First(); row != nullptr; row = row->Next()) {
        ++rows;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(Columns.GetRows(static_cast<Integer>(row->RowIndex())), row);
        for (const TprmGridCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            EXPECT_EQ(cell->Row(), row->RowIndex());
    }
    Integer indexed = 0;
    for (Integer i = 0; i < Columns.RowCount(); ++i)
        if (Columns.GetRows(i) != nullptr) ++indexed;
    EXPECT_EQ(indexed, rows);
}

} // namespace

TEST(prmGrids, WriteAtFiveOfAnEmptyStoreMakesOneRow) {
    TStore store;
    store.Write(5, 0, "x");
    EXPECT_EQ(store.Columns->RowCount(), 6);
    // The index grows to the written position plus one, plus 1000 spare entries: 5 + 1 + 1000 =
    // 1006. RowCount counts only the used part.
    EXPECT_EQ(store.Columns->IndexLength(), 1006);
    EXPECT_EQ(store.Columns->GridRows()->Count(), 1);
    for (Integer i = 0; i < 5; ++i) {
        EXPECT_EQ(store.Columns->GetRows(i), nullptr);
        EXPECT_TRUE(store.Columns->GetIsEmpty(i));
    }
    EXPECT_FALSE(store.Columns->GetIsEmpty(5));
    EXPECT_EQ(store.Columns->GetRows(5)->Count(), 1); // only the cell asked for
    // Position 1006 is the first one past an index of length 1006, so this write has to grow it
    // again: 1006 + 1 + 1000 = 2007.
    store.Write(1006, 1, "y");
    EXPECT_EQ(store.Columns->IndexLength(), 2007);
}

TEST(prmGrids, RowOperationsAtTheEdges) {
    TStore store;
    store.Write(0, 0, "a");
    // Position 1 becomes a hole: it counts in RowCount, which is now 3, but has no row object.
    store.Write(2, 0, "c");
    // An empty position inside the used range still shifts the rows below.
    store.Columns->DeleteRow(1);
    EXPECT_EQ(store.Columns->RowCount(), 2);
    EXPECT_EQ(store.Text(1, 0), "c");
    // Outside the used range nothing happens.
    store.Columns->DeleteRow(2);
    store.Columns->DeleteRow(-1);
    EXPECT_EQ(store.Columns->RowCount(), 2);
    // Inserting at RowCount changes nothing.
    store.Columns->InsertRow(2);
    EXPECT_EQ(store.Columns->RowCount(), 2);
    // Inserting only shifts the index entries down. The new position 0 gets no row object until
    // something is written there.
    store.Columns->InsertRow(0);
    EXPECT_EQ(store.Columns->RowCount(), 3);
    EXPECT_EQ(store.Columns->GetRows(0), nullptr);
    EXPECT_EQ(store.Text(1, 0), "a");
    EXPECT_EQ(store.Text(2, 0), "c");
    store.Columns->SwapRows(1, 5); // beyond RowCount
    // With three rows the valid positions are 0 to 2, so a target of 3 and a source of -1 are both
    // ignored and "a" stays at 1.
    store.Columns->MoveRow(1, 3);
    store.Columns->MoveRow(-1, 0);
    EXPECT_EQ(store.Text(1, 0), "a");
    ExpectConsistent(*store.Columns);
}

TEST(prmGrids, FindTagAndNumberRows) {
    TStore store;
    store.Write(0, 0, "a");
    store.Write(1, 0, "b");
    store.Write(2, 0, "c");
    const Int64 bigId = 5000000000LL; // past 32 bits
    store.Columns->GetRows(1)->SetTag(bigId);
    store.Columns->GetRows(2)->SetTag(bigId + 1);
    store.Columns->GetRows(2)->SetNumber(7);
    EXPECT_EQ(store.Columns->FindTagRow(0), nullptr); // row 0 carries tag 0
    // Zero means "no number" in a search, just as for tags: rows 0 and 1 were never given one, yet
    // neither is found.
    EXPECT_EQ(store.Columns->FindNumberRow(0), nullptr);
    EXPECT_EQ(store.Columns->FindTagRow(bigId)->RowIndex(), 1);
    EXPECT_EQ(store.Columns->FindTagRow(bigId + 1)->RowIndex(), 2);
    EXPECT_EQ(store.Columns->FindNumberRow(7)->RowIndex(), 2);
    // Creation order, not position: after a move the first match stays.
    store.Columns->GetRows(2)->SetTag(bigId);
    store.Columns->MoveRow(2, 0);
    // The order is now c, a, b, and both c and b carry bigId. The row b was made before c, so the
    // search answers position 2 and not 0.
    EXPECT_EQ(store.Columns->FindTagRow(bigId)->RowIndex(), 2);

    // The 64-bit tag deletes only its rows; the load-more tag is no id.
    store.Columns->GetRows(1)->SetTag(prmLoadMoreTag);
    // This id differs from bigId only above the low 32 bits. A comparison cut to 32 bits would
    // take the two for equal and delete rows 0 and 2.
    store.Columns->DeleteTag(bigId + (Int64(1) << 32));
    EXPECT_EQ(store.Columns->RowCount(), 3);
    EXPECT_EQ(store.Columns->FindTagRow(prmLoadMoreTag), nullptr);
    store.Columns->DeleteTag(prmLoadMoreTag);
    EXPECT_EQ(store.Columns->RowCount(), 3);
    // Both rows with bigId go in one call. Between them stood "a" with the load-more tag, which
    // therefore moves up from 1 to 0.
    store.Columns->DeleteTag(bigId);
    EXPECT_EQ(store.Columns->RowCount(), 1);
    EXPECT_EQ(store.Text(0, 0), "a");
    ExpectConsistent(*store.Columns);
}

TEST(prmGrids, RandomOperationsMatchAPlainVector) {
    TStore store(2);
    std::vector<std::string> model; // the text of column 0 by position; "" without row
    // The fixed seed gives the same sequence on each run, so a step number in a failure message
    // can be reproduced.
    std::mt19937 random(20240305);
    // Below must be greater than zero, or the remainder divides by zero. That is why the move and
    // swap cases first check that the model has rows.
    const auto pick = [&](Integer Below) { return static_cast<Integer>(random() % static_cast<unsigned>(Below)); };
    for (int step = 0; step < 4000; ++step) {
        const Integer count = static_cast<Integer>(model.size());
        switch (pick(5)) {
        case 0: {
            // Up to 29 positions past the end can be chosen, which leaves holes. With 10 rows and
            // row 14, positions 10 to 13 stay without a row and the model is resized to 15, its
            // new entries "".
            const Integer row = pick(count + 30);
            const std::string text = "r" + std::to_string(step);
            store.Write(row, 0, text);
            // A second cell in the row lets ExpectConsistent check that all cells of a row follow
            // it when it moves.
            store.Write(row, 1, "second");
            if (row >= count) model.resize(static_cast<size_t>(row) + 1);
            model[static_cast<size_t>(row)] = text;
            break;
        }
        case 1: {
            // The choice can also be count or count + 1. The store must ignore both, and the model
            // does so through its own bounds check; deleting below works the same way.
            const Integer row = pick(count + 2);
            store.Columns->InsertRow(row);
            if (row < count) model.insert(model.begin() + row, std::string());
            break;
        }
        case 2: {
            const Integer row = pick(count + 2);
            store.Columns->DeleteRow(row);
            if (row < count) model.erase(model.begin() + row);
            break;
        }
        case 3:
            if (count > 0) {
                const Integer from = pick(count), to = pick(count);
                store.Columns->MoveRow(from, to);
                const std::string moved = model[static_cast<size_t>(from)];
                // The target is the position after the removal, so the model erases first and
                // inserts second. Moving 1 to 3 in a b c d e gives a c d e and then a c d b e.
                model.erase(model.begin() + from);
                model.insert(model.begin() + to, moved);
            }
            break;
        default:
            if (count > 0) {
                const Integer a = pick(count), b = pick(count);
                store.Columns->SwapRows(a, b);
                std::swap(model[static_cast<size_t>(a)], model[static_cast<size_t>(b)]);
            }
        }
        // The next choices are drawn from the model's size, so the test stops as soon as the sizes
        // differ; later steps would no longer mean the same in both.
        ASSERT_EQ(store.Columns->RowCount(), static_cast<Integer>(model.size())) << "step " << step;
        // Texts and index are compared in full at steps 0, 50 and so on up to 3950. The checks
        // after the loop cover the last 49 steps.
        if (step % 50 == 0) {
            for (size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(store.Text(static_cast<Integer>(i), 0), model[i]) << "step " << step << " row " << i;
            ExpectConsistent(*store.Columns);
        }
    }
    for (size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(store.Text(static_cast<Integer>(i), 0), model[i]);
    ExpectConsistent(*store.Columns);
}

TEST(prmGrids, ResetFreesRowsAndKeepsTheIndexLength) {
    TStore store;
    store.Write(3, 1, "x");
    store.Columns->Reset();
    EXPECT_EQ(store.Columns->RowCount(), 0);
    EXPECT_EQ(store.Columns->GridRows()->Count(), 0);
    // The length is still 3 + 1 + 1000 from the write, although no position is in use any more.
    EXPECT_EQ(store.Columns->IndexLength(), 1004);
    // Position 3 lies within the kept length, so a stale entry here would lead to a freed row.
    EXPECT_EQ(store.Columns->GetRows(3), nullptr);
}

TEST(prmGrids, DeletedColumnTakesItsCells) {
    TStore store(3);
    store.Write(0, 0, "a");
    store.Write(0, 1, "b");
    store.Write(0, 2, "c");
    // The columns behind the deleted one move up, and their cells are found at the new position:
    // "c" is read at column 1 instead of 2.
    store.Columns->Delete(1);
    EXPECT_EQ(store.Columns->GetRows(0)->Count(), 2);
    EXPECT_EQ(store.Text(0, 1), "c");
}

TEST(prmGrids, BaseCellConvertsItsText) {
    // A base cell keeps no text: its setters only tell the change.
    TStore store;
    TprmRow* row = store.Columns->GetForceRows(0);
    // NewIn ties the cell to its row but to no column, hence Row() is 0 while Col() is -1.
    auto* cell = kvrLists::NewIn<TprmGridCell>(row);
    EXPECT_EQ(cell->GetAsString(), "");
    EXPECT_EQ(cell->GetAsInteger(), 0);
    EXPECT_EQ(cell->GetAsCurrency(), Currency());
    EXPECT_FALSE(cell->GetAsBoolean());
    EXPECT_EQ(cell->GetAsDateTime(), 0.0);
    EXPECT_EQ(cell->Col(), -1);
    EXPECT_EQ(cell->Row(), 0);
    EXPECT_TRUE(cell->IsEmpty());
    EXPECT_EQ(cell->FontColor(), clNone);
}

TEST(prmGrids, AbsoluteColumnsStoreTheAmountWithoutSign) {
    struct TCase {
        bool Absolute;
        std::function<void(TprmGridCell&)> Write;
        std::string Text;
    };
    // The two minimum values have no positive counterpart in their own type: 2147483648 is one
    // more than the largest 32-bit integer. Their sign has to be dropped in a wider type or in the
    // text, as a plain negation would overflow.
    const TCase cases[] = {
        {true, [](TprmGridCell& c) { c.SetAsInteger(-5); }, "5"},
        {false, [](TprmGridCell& c) { c.SetAsInteger(-5); }, "-5"},
        {true, [](TprmGridCell& c) { c.SetAsInteger(INT32_MIN); }, "2147483648"},
        {true, [](TprmGridCell& c) { c.SetAsCurrency(Currency::MinValue()); }, "922337203685477.5808"},
        {true, [](TprmGridCell& c) { c.SetAsDouble(-2.5); }, "2.5"},
    };
    // The base cell keeps no text, so a text cell that keeps the base's number
    // forms is used.
    struct TNumberCell : TprmGridCell {
        using TprmGridCell::TprmGridCell;
        std::string Value;
        std::string GetAsString() const override { return Value; }
        // The inherited number setters end up here, so Value holds exactly the text they made.
        void SetAsString(const std::string& Text) override { Value = Text; }
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TStore store(1);
        store.Columns->Column(0)->SetIsAbsolute(c.Absolute);
        auto* cell = kvrLists::NewIn<TNumberCell>(store.Columns->GetForceRows(0));
        // The column has to be set before the write, because the setters learn from it whether the
        // sign is dropped.
        cell->SetCellCol(store.Columns->Column(0));
        c.Write(*cell);
        EXPECT_EQ(cell->Value, c.Text);
    }
}

TEST(prmGrids, PasswordCodeAndNameTexts) {
    TStore store(1);
    store.Write(0, 0, "abc");
    // Later writes to the same position reuse this cell, so the pointer stays good for the whole
    // test.
    TprmGridCell* cell = store.Columns->GetCells(0, 0);
    store.Columns->Column(0)->SetIsPassword(true);
    // The mask affects only the display text; code that reads the value still gets the real one.
    EXPECT_EQ(cell->DisplayText(), "***");
    EXPECT_EQ(cell->GetAsString(), "abc");
    // Six bytes in UTF-8 but three characters: the mask counts characters.
    store.Write(0, 0, "\xD9\x86\xD9\x82\xD8\xAF"); // three Arabic letters
    EXPECT_EQ(cell->DisplayText(), "***");
    store.Columns->Column(0)->SetIsPassword(false);

    struct TCase {
        std::string Text, Code, Name;
    };
    // The separator is an en dash with a space on each side. Without one the whole text is the
    // name and the code is empty. A separator inside quotes does not split, so the third text is
    // cut at its second dash and the code keeps its quotes.
    const TCase cases[] = {
        {"A1 \xE2\x80\x93 Cash", "A1", "Cash"},
        {"Cash", "", "Cash"},
        {"\"x \xE2\x80\x93 y\" \xE2\x80\x93 Bank", "\"x \xE2\x80\x93 y\"", "Bank"},
        {"101 \xE2\x80\x93 \xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82", "101",
         "\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        store.Write(0, 0, c.Text);
        EXPECT_EQ(cell->GetCodePart(), c.Code);
        EXPECT_EQ(cell->GetNamePart(), c.Name);
    }
}

TEST(prmGrids, EqualTextIsNoChange) {
    struct TCountingColumn : TprmStdColumn {
        int Changes = 0;
        void DoCellChanged(TprmGridCell*) override { ++Changes; }
    };
    // No ready-made columns, so the counting column is column 0.
    TStore store(0);
    auto* column = store.Columns->Add<TCountingColumn>();
    TprmGridCell* cell = store.Columns->GetForceCells(0, 0);
    cell->SetAsString("cash");
    cell->SetAsString("cash");
    EXPECT_EQ(column->Changes, 1);
    // The comparison with the old text is case-sensitive, so a change of case alone counts as a
    // change.
    cell->SetAsString("Cash");
    EXPECT_EQ(column->Changes, 2);
}

TEST(prmGrids, RowsKeepTheirFieldsAndParams) {
    TStore store;
    TprmRow* row = store.Columns->GetForceRows(0);
    EXPECT_EQ(row->Color(), clNone);
    EXPECT_FALSE(row->Locked());
    // GetForceRows makes a row without cells, and such a row counts as empty.
    EXPECT_TRUE(row->IsEmpty());
    row->GetParams("Note").SetAsString("x");
    // Parameter names are matched ignoring case.
    EXPECT_EQ(row->GetParams("note").AsString(), "x");
    TObject data;
    row->SetData(&data); // never owned: freeing the store leaves it alone
    store.Columns->Reset();
    // The row pointer is dead after Reset, so the data is asked for through the store, which
    // answers null for a position without a row.
    EXPECT_EQ(store.Columns->GetRowsData(0), nullptr);
}

TEST(prmGrids, ColumnClassRegistry) {
    const size_t before = prmGrids::prmColumnClasses().size();
    ASSERT_GE(before, 2u);
    EXPECT_EQ(prmGrids::prmColumnClasses()[0].Name, "TprmStdColumn");
    EXPECT_EQ(prmGrids::prmColumnClasses()[1].Name, "TprmDrawColumn");
    // Registered once per process: a repeated run finds it there already.
    const bool known = prmGrids::FindColumnGridClass("TprmPeriodColumn") != nullptr;
    std::vector<std::string> hooked;
    prmGrids::SetRegisterNoIconHook([&](const std::vector<TprmColumnClass>& Classes) {
        for (const auto& c : Classes)
            hooked.push_back(c.Name);
    });
    // Classes already registered are skipped, and the hook is told only of new ones. TprmStdColumn
    // is therefore never reported, and TprmPeriodColumn only the first time.
    prmGrids::RegisterColumnGrid(
        {prmGrids::ColumnClassOf<TprmStdColumn>(), prmGrids::ColumnClassOf<TprmPeriodColumn>()});
    // The hook outlives this test but holds a reference to the local list, so it must be removed
    // before the test ends.
    prmGrids::SetRegisterNoIconHook(nullptr);
    EXPECT_EQ(prmGrids::prmColumnClasses().size(), before + (known ? 0 : 1));
    EXPECT_EQ(hooked, known ? std::vector<std::string>{} : std::vector<std::string>{"TprmPeriodColumn"});
    const TprmColumnClass* found = prmGrids::FindColumnGridClass("tprmstdcolumn");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, "TprmStdColumn");
    EXPECT_EQ(prmGrids::FindColumnGridClass("TprmNoColumn"), nullptr);
    // Creating a column from its class name ignores case too, and the object reports the
    // registered spelling.
    auto made = TClassRegistry<TprmCustomColumn>::Instance().Create("TPRMPERIODCOLUMN");
    EXPECT_EQ(made->ClassName(), "TprmPeriodColumn");
}

TEST(prmGrids, DrawInfoScalesAndStates) {
    TGridCellDrawInfo info;
    EXPECT_EQ(info.ScaleValue(24), 24);
    info.ScaleFactor = 1.5f;
    EXPECT_EQ(info.ScaleValue(24), 36);
    info.ScaleFactor = 1.25f;
    EXPECT_EQ(info.ScaleValue(3), 4); // 3.75 rounds up
    EXPECT_EQ(info.Color, clNone);
    // The condition decides whether anything happens: false leaves the set as it was and does not
    // remove the state.
    prmGrids::IncludeState(info.States, false, csdSelected);
    EXPECT_FALSE(info.States.Contains(csdSelected));
    prmGrids::IncludeState(info.States, true, csdSelected);
    EXPECT_TRUE(info.States.Contains(csdSelected));
    prmGrids::ExcludeState(info.States, true, csdSelected);
    EXPECT_TRUE(info.States.Empty());
}
