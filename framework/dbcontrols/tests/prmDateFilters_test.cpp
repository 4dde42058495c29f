/*
 * Checks the three date kinds of SQL filter, from their registration through the SQL text they add
 * to the edit control that shows them. Filters are made by class name from one shared registry,
 * given day-first text, and collected in a list that turns them into a where clause. The last test
 * carries each filter's date into a date edit and out again in both reading directions, and saves
 * the pictures.
 */
#include "framework/dbcontrols/prmDateFilters.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/tests/prmCtrlsPictures.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sqltest::TScopedEngine;

// The list takes over the filter, so the raw pointer is read before the move leaves filter empty.
// The returned pointer is good only as long as the list keeps the filter.
TCustomSQLFilter* AddFilter(TCustomSQLFilters& List, const char* ClassName, const std::string& Text) {
    std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(ClassName);
    filter->SetText(Text);
    TCustomSQLFilter* raw = filter.get();
    List.Add(std::move(filter));
    return raw;
}

} // namespace

TEST(prmDateFilters, TheThreeKindsKeepTheirStoredNumbersAndTheDateEdit) {
    const TSQLFilterClasses& classes = prmSQL::SQLFilterClasses();
    struct TCase {
        Integer ID;
        const char* ClassName;
        const char* Name;
    };
    const TCase cases[] = {{1, "TSQLDateFilter", "Date"}, {2, "TSQLFromDateFilter", "FromDate"},
                           {3, "TSQLToDateFilter", "ToDate"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ClassName);
        // A missing number has to end the test here, because the next lines go through the pointer
        // Find returns.
        ASSERT_NE(classes.Find(c.ID), nullptr);
        EXPECT_EQ(classes.Find(c.ID)->ClassName, c.ClassName);
        EXPECT_EQ(classes.Find(c.ID)->Data.Name, c.Name);
        EXPECT_EQ(classes.Find(c.ID)->Data.EditClass, "TprmDateEdit");
    }
    EXPECT_EQ(classes.Find("TSQLCustomDateFilter"), nullptr) << "the base is not a kind";
}

TEST(prmDateFilters, ExactDatesJoinWithOrAndTheBoundsAddNothingOfTheirOwn) {
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    auto list = rtl::New<TCustomSQLFilters>();
    AddFilter(*list, "TSQLDateFilter", "05-03-2024");
    // Slashes are read like dashes, day first. 2024 is a leap year, so 29 February must come out
    // as itself and not roll over to 1 March.
    AddFilter(*list, "TSQLDateFilter", "29/02/2024");
    EXPECT_EQ(list->Items(1)->AsDateTime().Value, rtl::EncodeDate(2024, 2, 29).Value);
    TSQLGather gather("T");
    // An earlier condition shows the grouping: the dates are joined by or inside one bracket,
    // which is joined to Kind=1 by and. Without that bracket the second date would match rows
    // whatever their Kind.
    gather.FilterData("Kind", 1);
    list->FilterSQL(gather, "D", "Date");
    EXPECT_EQ(gather.Where, "( (Kind=1)) and ( (D='2024-03-05') or (D='2024-02-29'))");

    auto bounds = rtl::New<TCustomSQLFilters>();
    AddFilter(*bounds, "TSQLFromDateFilter", "01-03-2024");
    AddFilter(*bounds, "TSQLToDateFilter", "31-03-2024");
    TSQLGather alone("T");
    for (Integer i = 0; i < bounds->Count(); ++i)
        bounds->Items(i)->DoAppendSQL(alone, "D");
    EXPECT_EQ(alone.Where, "") << "a bound alone adds nothing";
    TSQLGather range("T");
    // Only here do the bounds reach the SQL: the call names both kinds, and the pair becomes a
    // single between.
    bounds->FilterFromToDate(range, "D", "FromDate", "ToDate", false);
    EXPECT_EQ(range.Where, " ( (D between '2024-03-01' and '2024-03-31'))");
}

TEST(prmDateFilters, EachKindIsEditedWithADateEditInBothDirections) {
    tkForms::EnsureApplication();
    struct TCase {
        const char* ClassName;
        const char* Text;
        const char* Caption;
    };
    const TCase cases[] = {{"TSQLDateFilter", "05-03-2024", "التاريخ"},
                           {"TSQLFromDateFilter", "01-03-2024", "من تاريخ"},
                           {"TSQLToDateFilter", "31-03-2024", "إلى تاريخ"}};
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        std::vector<QImage> images;
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.ClassName);
            std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(c.ClassName);
            filter->SetText(c.Text);
            TprmDateEdit edit;
            // The control made here must be the class the filter names, or the checks below would
            // say nothing about the filter's own editor.
            ASSERT_EQ(edit.ClassName(), filter->EditClass());
            edit.SetBiDiMode(mode);
            edit.SetBounds(0, 0, 260, 23);
            edit.SetLabelText(c.Caption);
            edit.SetVisible(true);
            edit.SetAsDate(filter->AsDateTime());
            EXPECT_EQ(edit.AsDate().Value, filter->AsDateTime().Value);
            // A date reads left to right in both; it stands on the reading side.
            EXPECT_EQ(edit.UseRightToLeftAlignment(), mode == bdRightToLeft);
            kvtest::ExpectShownText(kvtest::ShownEditText(*edit.Widget()), "the filter's date");
            images.push_back(edit.Grab());
        }
        prmCtrlsPictures::Save(mode == bdRightToLeft ? "date-filters-rtl" : "date-filters-ltr",
                               prmCtrlsPictures::Stack(images));
    }
}
