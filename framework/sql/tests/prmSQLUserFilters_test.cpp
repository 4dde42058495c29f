// Saved user filters: the registry, the "or" groups, the date merge, the
// list's look-ups, and a list written as object text and read back.

#include "framework/sql/prmSQLUserFilters.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include <gtest/gtest.h>

namespace {

using sqltest::TRows;
using sqltest::TScopedEngine;

// The filter kinds below feed the tests. Each writes its name and ID into Data, and the registry
// then finds a kind by its class name or by that ID. This one filters by its data value, so the
// tests give it a DataString and mostly leave its text empty.
class TBranchFilter : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TBranchFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        Data.Name = "Branch";
        Data.FilterID = 101;
        Data.FilterName = "BranchFilter";
    }
};

// Filters by its text, which FilterSQL turns into a like pattern with % on both sides. An empty
// text yields no condition.
class TNoteFilter : public TSQLCustomTextFilter {
public:
    std::string ClassName() const override { return "TNoteFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        Data.Name = "Note";
        Data.FilterID = 102;
    }
};

// The two date kinds keep their date as ISO text in Text. They are read by FilterFromToDate,
// MinDate and MaxDate, which pick them by name.
class TFromDateFilter : public TCustomSQLFilter {
public:
    std::string ClassName() const override { return "TFromDateFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        Data.Name = "FromDate";
        Data.FilterID = 103;
    }
};

// The upper end has a name of its own, so that FilterFromToDate can be given both ends, either
// one, or neither.
class TToDateFilter : public TCustomSQLFilter {
public:
    std::string ClassName() const override { return "TToDateFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        Data.Name = "ToDate";
        Data.FilterID = 104;
    }
};

// One choice of the store kind; its ID is kept.
class TStoreChoice : public TSQLCustomDataFilter {
public:
    std::string ClassName() const override { return "TStoreChoice"; }
    // Makes the ID part of the written object text. Without it a choice read back could not be
    // found by its kind and ID, as Find(106, 2) does below.
    bool IsIDStored() const override { return true; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        // The choices share the name of the kind that lists them, so one look-up for "Store"
        // reaches them, but their FilterID is 106 and not 105.
        Data.Name = "Store";
        Data.FilterID = 106;
    }
};

// Stands for its choices: when the registry builds a list, the filters added by DoEnumItems appear
// and this class itself does not.
class TStoreFilter : public TCustomItemsSQLFilter {
public:
    std::string ClassName() const override { return "TStoreFilter"; }
    void DoEnumItems(TCustomSQLFilters& Filters) const override {
        // Adds two choices, 1 and 2, with the number both as the ID and as the data value. The
        // list takes ownership through the move.
        for (Integer id : {1, 2}) {
            auto choice = rtl::New<TStoreChoice>();
            choice->SetID(id);
            choice->SetDataString(std::to_string(id));
            Filters.Add(std::move(choice));
        }
    }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        Data.Name = "Store";
        Data.FilterID = 105;
    }
};

// The registry is shared by the whole process, so the function-local static runs the registration
// once, however many tests call this. Every test that uses the registry calls it first and can
// therefore run alone or in any order. The order of the types here is the order in which
// CreateFilters() lists them.
void RegisterOnce() {
    static const bool registered = [] {
        prmSQL::RegisterSQLFilters<TBranchFilter, TNoteFilter, TFromDateFilter, TToDateFilter, TStoreFilter,
                                   TStoreChoice>();
        return true;
    }();
    (void)registered;
}

// Builds a filter through the registry, as a program would by class name, and hands it to the
// list. ClassName must be registered, because CreateFilter returns null for an unknown one and the
// result is used at once. The returned pointer does not own the filter and is valid only while the
// list keeps it.
TCustomSQLFilter* AddFilter(TCustomSQLFilters& List, const char* ClassName, const std::string& Text,
                            const std::string& Data = {}) {
    std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(ClassName);
    filter->SetText(Text);
    filter->SetDataString(Data);
    // Taken before the move, since the unique_ptr is null afterwards.
    TCustomSQLFilter* raw = filter.get();
    List.Add(std::move(filter));
    return raw;
}

// Gives "class:name" for each filter in list order, so that one comparison checks the kinds, their
// names and their order.
std::vector<std::string> Names(const TCustomSQLFilters& List) {
    std::vector<std::string> names;
    for (Integer i = 0; i < List.Count(); ++i)
        names.push_back(List.Items(i)->ClassName() + ":" + List.Items(i)->Name());
    return names;
}

TEST(prmSQLUserFilters, Registry) {
    RegisterOnce();
    const TSQLFilterClasses& classes = prmSQL::SQLFilterClasses();
    ASSERT_NE(classes.Find(101), nullptr);
    EXPECT_EQ(classes.Find(101)->ClassName, "TBranchFilter");
    EXPECT_EQ(classes.Find("TNoteFilter")->Data.FilterID, 102);
    // Class names are matched with case, and unknown names or IDs give null, not an exception.
    EXPECT_EQ(classes.Find("tnotefilter"), nullptr);
    EXPECT_EQ(classes.Find(999), nullptr);
    EXPECT_EQ(classes.CreateFilter("TNope"), nullptr);
    const auto branch = classes.CreateFilter("TBranchFilter");
    EXPECT_EQ(branch->Name(), "Branch");
    EXPECT_EQ(branch->FilterID(), 101);
    EXPECT_EQ(branch->FilterName(), "BranchFilter");

    // A kind of choices adds its choices in its place.
    EXPECT_EQ(Names(*classes.CreateFilters()),
              (std::vector<std::string>{"TBranchFilter:Branch", "TNoteFilter:Note", "TFromDateFilter:FromDate",
                                        "TToDateFilter:ToDate", "TStoreChoice:Store", "TStoreChoice:Store",
                                        "TStoreChoice:Store"}));
    // With a list of IDs, their order decides: 105 gives the two store choices, 999 is unknown and
    // passed over, 101 gives the branch. The full listing above has a third TStoreChoice because
    // that class is registered too; its ID 106 is not asked for here.
    TprmIntegerList ids;
    ids.Add(std::vector<Integer>{105, 999, 101});
    EXPECT_EQ(Names(*classes.CreateFilters(ids)),
              (std::vector<std::string>{"TStoreChoice:Store", "TStoreChoice:Store", "TBranchFilter:Branch"}));
}

// Filters of one name are alternatives and are joined by "or" inside one group; groups of
// different names are joined by "and".
TEST(prmSQLUserFilters, OneOrGroupPerName) {
    RegisterOnce();
    // The dialect without quoting keeps names bare in the expected texts.
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    auto list = rtl::New<TCustomSQLFilters>();
    AddFilter(*list, "TBranchFilter", "", "3");
    AddFilter(*list, "TNoteFilter", "", "");
    // Compare 5 turns the condition into <>, hence (BrID<>7) beside (BrID=3).
    AddFilter(*list, "TBranchFilter", "", "7")->SetCompare(5);
    // A branch without data adds neither a condition nor a value: DataArr stays {3,7} and EnumData
    // counts 2.
    AddFilter(*list, "TBranchFilter", "", "");
    AddFilter(*list, "TNoteFilter", "ab'", "");
    TSQLGather gather("T");
    // A condition set beforehand shows that the groups are added to the existing Where with "and"
    // and do not replace it.
    gather.FilterData("Kind", 1);
    list->FilterSQL(gather, "BrID", "Branch");
    list->FilterSQL(gather, "Note", "Note");
    // No filter has this name, so Where must stay as it is; an empty group would break the SQL.
    list->FilterSQL(gather, "X", "Nothing");
    EXPECT_EQ(gather.Where, "(( (Kind=1)) and ( (BrID=3) or (BrID<>7))) and ( (Note like '%ab''%'))");
    EXPECT_EQ(list->DataArr("Branch"), "{3,7}");
    EXPECT_EQ(list->EnumData("Branch")->Count(), 2);
    // The filters stay their list's after a look-up list is gone.
    EXPECT_EQ(list->EnumItems("Note")->Count(), 1);
    // Index 4 is the last filter added, the note with a text.
    EXPECT_EQ(list->Items(4)->Items(), list.get());
    EXPECT_EQ(list->Items(4)->ItemIndex(), 4);
    EXPECT_EQ(list->DataArr("Nothing"), "");
    // The notes hold no data, so the result is 0; for the branches the first value in list order,
    // 3, wins.
    EXPECT_EQ(list->FirstData("Note"), 0);
    EXPECT_EQ(list->FirstData("Branch"), 3);
    // IndexOf counts the note with the empty text too, so it gives 1 and not 4.
    EXPECT_EQ(list->IndexOf("Note"), 1);
    // Removes all three branch filters, not just the first.
    list->DeleteFilter("Branch");
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"TNoteFilter:Note", "TNoteFilter:Note"}));
}

// Several dates of one name merge into the widest range: the earliest start (02-01 before 03-01)
// and the latest end (04-30 after 03-31).
TEST(prmSQLUserFilters, DateMerge) {
    RegisterOnce();
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    auto list = rtl::New<TCustomSQLFilters>();
    AddFilter(*list, "TFromDateFilter", "2024-03-01");
    AddFilter(*list, "TToDateFilter", "2024-03-31");
    AddFilter(*list, "TFromDateFilter", "2024-02-01");
    AddFilter(*list, "TToDateFilter", "2024-04-30");
    TSQLGather gather("T");
    list->FilterFromToDate(gather, "D", "FromDate", "ToDate", false);
    EXPECT_EQ(gather.Where, " ( (D between '2024-02-01' and '2024-04-30'))");
    TSQLGather withTimes("T");
    // The last argument adds 23:59:59 to the upper end, so that rows with a time on the last day
    // still match. The lower end needs none, as a bare date means midnight.
    list->FilterFromToDate(withTimes, "D", "FromDate", "ToDate", true);
    EXPECT_EQ(withTimes.Where, " ( (D between '2024-02-01' and '2024-04-30 23:59:59'))");

    TSQLGather fromOnly("T");
    // No filter is called "None", so that end stays open and between becomes a single >= or <=.
    list->FilterFromToDate(fromOnly, "D", "FromDate", "None", true);
    EXPECT_EQ(fromOnly.Where, " ( (D>='2024-02-01'))");
    TSQLGather toOnly("T");
    list->FilterFromToDate(toOnly, "D", "None", "ToDate", false);
    EXPECT_EQ(toOnly.Where, " ( (D<='2024-04-30'))");
    TSQLGather toTimes("T");
    list->FilterFromToDate(toTimes, "D", "None", "ToDate", true);
    EXPECT_EQ(toTimes.Where, " ( (D<='2024-04-30 23:59:59'))");
    TSQLGather none("T");
    list->FilterFromToDate(none, "D", "None", "Nil", true);
    EXPECT_EQ(none.Where, "");

    EXPECT_EQ(list->MaxDate("ToDate").Value, rtl::EncodeDate(2024, 4, 30).Value);
    EXPECT_EQ(list->MaxDate("Nothing").Value, 0);
    auto dates = rtl::New<TCustomSQLFilters>();
    // This date is day zero of TDateTime, the same value that stands for no date. MinDate must
    // pass over it, or it would win over both dates of 2024.
    AddFilter(*dates, "TFromDateFilter", "1899-12-30");
    AddFilter(*dates, "TFromDateFilter", "2024-05-02");
    AddFilter(*dates, "TFromDateFilter", "2024-05-01");
    EXPECT_EQ(dates->MinDate("FromDate").Value, rtl::EncodeDate(2024, 5, 1).Value);
}

// The written text carries the class name but not a changed Name, so a copy gets its class's own
// name back on reading.
TEST(prmSQLUserFilters, CopyReadBackUnderItsClassName) {
    RegisterOnce();
    auto list = rtl::New<TCustomSQLFilters>();
    AddFilter(*list, "TBranchFilter", "", "3")->SetCompare(2);
    AddFilter(*list, "TStoreChoice", "", "2")->SetID(2);
    // Appends the copy at the end under the new name, with data and compare taken over; the
    // original stays at index 0.
    list->CopyFilter("Branch", "Branch2");
    ASSERT_EQ(list->Count(), 3);
    TCustomSQLFilter* copy = list->Find("Branch2");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->DataString(), "3");
    EXPECT_EQ(copy->Compare(), 2);

    const std::string text = list->VQLString();
    // The ID is kept only for kinds of choices; empty texts are not written.
    EXPECT_EQ(text.find("Text"), std::string::npos);
    auto back = rtl::New<TCustomSQLFilters>();
    back->SetVQLString(text);
    EXPECT_EQ(Names(*back),
              (std::vector<std::string>{"TBranchFilter:Branch", "TStoreChoice:Store", "TBranchFilter:Branch"}));
    // The copy is back at index 2, but as "Branch", the name its class sets.
    EXPECT_EQ(back->Find("Branch2"), nullptr);
    EXPECT_EQ(back->Items(2)->DataString(), "3");
    EXPECT_EQ(back->Items(2)->Compare(), 2);
    EXPECT_EQ(back->Items(1)->ID(), 2);
    // Looks up by FilterID and ID together: 106 is the kind TStoreChoice, 2 the stored choice.
    EXPECT_EQ(back->Find(106, 2), back->Items(1));
    EXPECT_EQ(back->Items(0)->ID(), 0);
}

TEST(prmSQLUserFilters, RunOnPostgreSQL) {
    KV_REQUIRE_PG();
    RegisterOnce();
    // Quoting is on here, because PostgreSQL folds unquoted names to lower case and would not find
    // "Bills" or "BilID".
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    sqltest::TPGPeer peer;
    peer.Exec("create table \"Bills\" (\"BilID\" int, \"BilBranch\" int, \"BilDate\" date, \"BilNote\" text)");
    // Row 1 has branch 3 and row 3 has branch 9, both dated within the range. Row 2 fails on both
    // counts, with branch 7 and a date in May.
    peer.Exec("insert into \"Bills\" values (1, 3, '2024-02-10', 'x'), (2, 7, '2024-05-01', 'y'), "
              "(3, 9, '2024-03-01', 'it''s')");
    auto list = rtl::New<TCustomSQLFilters>();
    AddFilter(*list, "TBranchFilter", "", "3");
    AddFilter(*list, "TBranchFilter", "", "9");
    AddFilter(*list, "TFromDateFilter", "2024-02-01");
    AddFilter(*list, "TToDateFilter", "2024-04-30");
    TSQLGather gather("Bills");
    gather.RegisterField("BilID");
    list->FilterSQL(gather, "BilBranch", "Branch");
    list->FilterFromToDate(gather, "BilDate", "FromDate", "ToDate", false);
    // The rows are compared in order, and SQL promises none without an order clause.
    gather.RegisterOrder("BilID");
    EXPECT_EQ(peer.Query(gather.MakeSelectSQL().View()), (TRows{{"1"}, {"3"}}));
    // The same gather is extended after its first query, so the note condition narrows the earlier
    // result to row 3. The apostrophe also proves on a real server that the pattern is quoted
    // well.
    AddFilter(*list, "TNoteFilter", "'s");
    list->FilterSQL(gather, "BilNote", "Note");
    EXPECT_EQ(peer.Query(gather.MakeSelectSQL().View()), (TRows{{"3"}}));
}

} // namespace
