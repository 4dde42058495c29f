/*
 * Checks how a parser's items become rows of an editing grid and go back again. Setting the parser
 * fills the field choices from its declared fields and makes one row for each item, with the field
 * matched by name. Edits stay in the grid until SaveParser replaces the parser's items with the
 * rows that are not empty. The grid is given a plain pointer, so the tests declare the parser
 * first and it outlives the grid.
 */
#include "framework/grids/prmParserGrid.h"

#include "framework/engines/prmEnginesParsers.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// These are the captions a user sees; items refer to their fields by the ASCII names instead.
const std::string Account = "\u0627\u0644\u062d\u0633\u0627\u0628";
const std::string Amount = "\u0627\u0644\u0645\u0628\u0644\u063a";
const std::string Date = "\u0627\u0644\u062a\u0627\u0631\u064a\u062e";

// A parser declaring the three fields of a bank statement line, after the
// "Empty" field every parser has.
std::unique_ptr<TprmCustomParser> StatementParser() {
    auto parser = rtl::New<TprmCustomParser>();
    // The third argument comes back as the tag of the field's choice. As "Empty" takes place 0,
    // the tags 1 to 3 are also the places in the list.
    parser->RegisterField("Account", Account, 1, 0);
    parser->RegisterField("Amount", Amount, 2, 0);
    parser->RegisterField("Date", Date, 3, 0);
    return parser;
}

TprmParserItem* AddItem(TprmCustomParser& Parser, const std::string& Name, Integer Width, char16_t Delimiter,
                        Integer Decimals) {
    // The name is not checked against the declared fields, so a test can add an item whose field
    // is unknown. The parser keeps the item; the caller must not free it.
    TprmParserItem* item = Parser.RegisterItem(Name);
    item->SetWidth(Width);
    item->SetDelimiter(Delimiter);
    item->SetDecimalCount(Decimals);
    return item;
}

std::unique_ptr<TprmParserItemsGrid> MakeParserGrid() {
    tkForms::EnsureApplication();
    return rtl::New<TprmParserItemsGrid>();
}

TEST(prmParserGrid, TheColumnsCarryTheirNamesCaptionsAndWidths) {
    auto grid = MakeParserGrid();
    struct Case {
        TprmCustomColumn* Column;
        const char* Name;
        std::string Title;
        Integer Width;
    } const cases[] = {
        {grid->FieldCol, "FieldCol", "\u0627\u0644\u062d\u0642\u0644", 120},
        {grid->WidthCol, "WidthCol", "\u0627\u0644\u0639\u0631\u0636", 80},
        {grid->DelimiterCol, "DelimiterCol", "\u0627\u0644\u0641\u0627\u0635\u0644", 80},
        {grid->DecimalCountCol, "DecimalCountCol", "\u0639\u062f\u062f \u0627\u0644\u062e\u0627\u0646\u0627\u062a", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A missing column ends the test here, before the null pointer is used below.
        ASSERT_NE(c.Column, nullptr);
        EXPECT_EQ(c.Column->Name(), c.Name);
        EXPECT_EQ(c.Column->Title(), c.Title);
        EXPECT_EQ(c.Column->Width(), c.Width);
    }
}

TEST(prmParserGrid, LoadingShowsOneRowPerItemAndAnUnknownFieldAsMinusOne) {
    auto parser = StatementParser();
    AddItem(*parser, "amount", 12, u';', 2); // names match ignoring case
    AddItem(*parser, "Branch", 4, 0, 0);     // a field the parser does not declare
    AddItem(*parser, "Date", 0, u'\u060c', 0);
    auto grid = MakeParserGrid();
    grid->SetParser(parser.get());
    // Three declared fields and "Empty" make four choices.
    ASSERT_EQ(grid->FieldCol->Items().Count(), 4);
    EXPECT_EQ(grid->FieldCol->Items()[0]->Name(), "Empty");
    EXPECT_EQ(grid->FieldCol->Items()[2]->Text(), Amount);
    EXPECT_EQ(grid->FieldCol->Items()[2]->Name(), "Amount");
    EXPECT_EQ(grid->FieldCol->Items()[3]->Tag(), 3);

    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->FieldCol->GetData(0), 2);
    EXPECT_EQ(grid->FieldCol->GetCellDisplayText(0), Amount);
    // The width is kept as the cell's value and not as its data, so GetData gives 0 where the
    // value is 12.
    EXPECT_EQ(grid->WidthCol->GetData(0), 0);
    EXPECT_EQ(grid->WidthCol->ReadRowValue<Integer>(0), 12);
    EXPECT_EQ(grid->DelimiterCol->GetText(0), ";");
    EXPECT_EQ(grid->DecimalCountCol->ReadRowValue<Integer>(0), 2);
    EXPECT_EQ(grid->FieldCol->GetData(1), -1);
    EXPECT_EQ(grid->DelimiterCol->GetText(1), ""); // no delimiter of its own
    EXPECT_EQ(grid->DelimiterCol->GetText(2), "\u060c");
    // Loading writes into the cells but does not count as an edit by the user.
    EXPECT_FALSE(grid->Modified());

    // Without a parser the grid and the choices are empty.
    grid->SetParser(nullptr);
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_EQ(grid->FieldCol->Items().Count(), 0);
}

TEST(prmParserGrid, SavingWritesTheRowsThatAreNotEmpty) {
    auto parser = StatementParser();
    AddItem(*parser, "Account", 10, 0, 0);
    auto grid = MakeParserGrid();
    grid->SetParser(parser.get());
    grid->BeginUpdate();
    grid->SetActiveRow(1); // left empty
    grid->SetActiveRow(2);
    grid->FieldCol->SetAsData(2);
    grid->WidthCol->SetAsInteger(14);
    grid->DelimiterCol->SetAsString("\u060c;");
    grid->DecimalCountCol->SetAsInteger(3);
    grid->SetActiveRow(3);
    grid->FieldCol->SetAsData(3);
    grid->EndUpdate();

    // Set on the parser itself, to show that saving does not pass it on to an item: the "Date" row
    // has no delimiter and its item still reads 0.
    parser->SetDelimiter(u'|');
    grid->SaveParser();
    // Saving replaces the items. Rows 0, 2 and 3 become items 0, 1 and 2; appending to the old
    // item would have given 4.
    ASSERT_EQ(parser->Count(), 3);
    EXPECT_EQ(parser->Items(0)->Name(), "Account");
    EXPECT_EQ(parser->Items(0)->Width(), 10);
    EXPECT_EQ(parser->Items(1)->Name(), "Amount");
    EXPECT_EQ(parser->Items(1)->Width(), 14);
    EXPECT_EQ(parser->Items(1)->Delimiter(), u'\u060c'); // the first character only
    EXPECT_EQ(parser->Items(1)->DecimalCount(), 3);
    EXPECT_EQ(parser->Items(2)->Name(), "Date");
    EXPECT_EQ(parser->Items(2)->Delimiter(), 0); // an empty text keeps the default

    // Loaded again, the rows come back as saved.
    grid->LoadParser();
    ASSERT_EQ(grid->RowCount(), 3);
    // The empty row was not saved, so "Amount" comes back at row 1 instead of 2.
    EXPECT_EQ(grid->FieldCol->GetData(1), 2);
    EXPECT_EQ(grid->DelimiterCol->GetText(1), "\u060c");

    // Without a parser nothing happens.
    auto lonely = MakeParserGrid();
    lonely->SaveParser();
    EXPECT_EQ(parser->Count(), 3);
}

} // namespace
