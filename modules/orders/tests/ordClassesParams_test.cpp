// The order-line parameters, one table of bag -> SQL with the administrator
// logged in (no kind restriction): the single parameters and their order,
// the lists read as integers and bound, a list that is not one refused
// naming its parameter, the user filters that switch the single parameters
// off; then the order's materials as an array and the bill header of a form.
#include "modules/orders/tests/ordSessionTesting.h"

#include "modules/orders/controls/ordDBCtrls.h"

#include "framework/sql/prmSQLUserFilters.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using TordParamsTest = ordtest::TordSessionTest;
using ordClasses::TParamsPtr;

// Values go in as text whatever they stand for, so turning them into numbers, booleans and id
// lists is left to the code under test.
TParamsPtr OrdBag(const std::vector<std::pair<std::string, std::string>>& vItems) {
    TParamsPtr params = prmClasses::MakeParams();
    for (const auto& [name, value] : vItems)
        params->GetParam(name)->SetAsString(value);
    return params;
}

// The gather's conditions and joins, its bound values after " | ".
std::string OrdConditions(const TvqaGather& vGather) {
    // Binds are kept apart from the SQL text so a case can tell a bound value, found after "| ",
    // from one written into the statement.
    std::string text = vGather.Where.str();
    // The separator is added only when there are joins, so a gather without conditions, joins or
    // binds comes out as exactly "".
    if (!vGather.Joins.str().empty()) text += " || " + vGather.Joins.str();
    for (const auto& [name, value] : vGather.Binds())
        text += " | " + value;
    return text;
}

} // namespace

TEST_F(TordParamsTest, ABagBecomesTheOrderLineConditions) {
    ASSERT_NE(LogIn(), nullptr);
    struct TBagCase {
        std::vector<std::pair<std::string, std::string>> Bag;
        std::vector<std::string> Has;
        std::vector<std::string> HasNot;
    };
    // The less obvious rows: a list beats the single parameter of its kind, so Branch 5 leaves no
    // "= 5"; "-50" is a range without a lower end, giving "<= 50" alone; "abc" gives no condition
    // instead of an error; a zero OrdAccDealer falls back to BilAccDealer. The id 1099511627777 is
    // 2^40 + 1, so an id cut to 32 bits would show up as 1.
    const TBagCase cases[] = {
        {{}, {}, {"Ord", "Otm", "Ses", "Jur"}},
        {{{"BranchesArr", "{3,4}"}, {"Branch", "5"}}, {"\"OrdBranch\" = any(cast(?", "as integer[])", "| {3,4}"},
         {"= 5"}},
        {{{"Branch", "5"}}, {"\"OrdBranch\" = 5"}, {}},
        {{{"OrdID", "100-200"}}, {"\"OrdID\" between 100 and 200"}, {}},
        {{{"OrdID", "-50"}}, {"\"OrdID\" <= 50"}, {">="}},
        {{{"OrdID", "abc"}}, {}, {"OrdID"}},
        {{{"OrdAccDealer", "0"}, {"BilAccDealer", "7"}}, {"\"OrdAccDealer\" = 7"}, {}},
        {{{"Number", "12'--"}}, {"\"JurMunNumber\"::text like ?", "| %12'--%"}, {"'12"}},
        {{{"IgnoreAuto", "False"}}, {}, {"OtmIsAuto"}},
        {{{"IgnoreAuto", "True"}, {"LinkID", "1099511627777"}},
         {"\"OtmIsAuto\" = false", "inner join \"viewOrdLinks\" on \"ID\" = \"OrdID\" and \"RefID\" = 1099511627777"},
         {}},
        {{{"DscOrdFilter", "{1099511627777}"}}, {"\"OtmMaster\" = any(cast(?", "as bigint[])", "| {1099511627777}"}, {}},
        {{{"Muniments", "61,62"}}, {"\"OtmMuniment\" = any(", "| {61,62}"}, {}},
        {{{"JurID", "1099511627777"}}, {"\"OrdJournal\" = 1099511627777"}, {}},
    };
    // Has and HasNot are substring checks; the order of conditions within the text is not tested.
    for (const TBagCase& c : cases) {
        const std::string text = OrdConditions(ordClasses::ApplyOrdItemsParams(OrdBag(c.Bag)));
        SCOPED_TRACE(text);
        // The substring checks alone would let an unexpected condition pass, so the empty bag is
        // held to an exactly empty text.
        if (c.Bag.empty()) {
            EXPECT_EQ(text, "") << "the administrator: no kind or account restriction";
        }
        for (const std::string& has : c.Has)
            EXPECT_NE(text.find(has), std::string::npos) << has;
        for (const std::string& hasNot : c.HasNot)
            EXPECT_EQ(text.find(hasNot), std::string::npos) << hasNot;
    }

    // The hostile text starts with "{" and ends with "}", so looking at the braces alone would not
    // refuse it.
    for (const char* name : {"BranchesArr", "MaterialsArr", "DscOtmFilter", "Muniments"}) {
        SCOPED_TRACE(name);
        try {
            (void)ordClasses::ApplyOrdItemsParams(OrdBag({{name, "{1); drop table \"Orders\"; --}"}}));
            ADD_FAILURE() << "a text that is no list of ids is refused";
        } catch (const EprmException& error) {
            // The message has to carry the parameter's name; an exception of another type is not
            // caught here and fails the test.
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
    // The count is taken from the catalogue after the four refusals, so it also shows that no part
    // of the text was run.
    EXPECT_EQ(Sql("select count(*) from pg_class where relname = 'Orders'"), "1");
}

TEST_F(TordParamsTest, AUserFilterListSwitchesOffTheSingleParametersOnly) {
    ASSERT_NE(LogIn(), nullptr);
    auto filters = rtl::New<TCustomSQLFilters>();
    std::unique_ptr<TCustomSQLFilter> note = prmSQL::SQLFilterClasses().CreateFilter("TstcOrdNoteFilter");
    ASSERT_NE(note, nullptr);
    note->SetText("عاجل");
    // Ownership passes to the list here and note is null afterwards, which is why its text is set
    // first.
    filters->Add(std::unique_ptr<TVQLItem>(note.release()));
    // Number and OrdNote are the single parameters expected to vanish; the material list,
    // IgnoreAuto and LinkID are expected to survive beside the filter list.
    TParamsPtr bag = OrdBag({{"Number", "12"},
                             {"OrdNote", "ignored"},
                             {"MaterialsArr", "{3,8}"},
                             {"IgnoreAuto", "True"},
                             {"LinkID", "15"}});
    // The bag receives a raw pointer; the local filters variable keeps the list alive until after
    // the call below.
    bag->GetParam("FilterData")->SetAsObject(filters.get());
    const std::string text = OrdConditions(ordClasses::ApplyOrdItemsParams(bag));
    EXPECT_EQ(text.find("JurMunNumber"), std::string::npos) << text;
    // The word "ignored" could reach the text only as the bound value of the OrdNote parameter,
    // while the column itself may appear through the filter.
    EXPECT_EQ(text.find("ignored"), std::string::npos) << text;
    EXPECT_NE(text.find("\"OrdNote\""), std::string::npos) << "the list's own filter: " << text;
    EXPECT_NE(text.find("| {3,8}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"OtmIsAuto\" = false"), std::string::npos) << text;
    EXPECT_NE(text.find("\"RefID\" = 15"), std::string::npos) << text;
}

TEST_F(TordParamsTest, AnOrdersMaterialsAndAFormsBillHeader) {
    Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (61, 'طلب مبيعات', "
         "'ordSaleRequest')");
    Exec("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (1, 'أغذية', true)");
    // Both materials hang under group 1, which no order line names, so a 1 in the result can come
    // only from the parent lookup.
    Exec("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (3, 'سكر', 1), (8, 'أرز', 1)");
    Exec("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\") values (15, 61), (16, 61)");
    // Material 8 comes first and 3 twice, so the expected {3,8,1} shows duplicates dropped and the
    // line order not kept.
    Exec("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmElement\") values (15, 0, 8), (15, 1, 3), "
         "(15, 2, 3)");
    ASSERT_NE(LogIn(), nullptr);
    EXPECT_EQ(ordClasses::OrdMatArrayAgg(15), "{3,8,1}") << "the materials, then their parents";
    EXPECT_EQ(ordClasses::OrdMatArrayAgg(16), "{-1}") << "an order without lines matches nothing";
    // Order id 0 gives an empty text, a different answer from the {-1} of an existing order
    // without lines.
    EXPECT_EQ(ordClasses::OrdMatArrayAgg(0), "");

    TParamsPtr bag = OrdBag({{"OrdAccount", "0"}, {"MunAccount", "9"}, {"OrdNote", "ملاحظة"}, {"OrdRefID",
                                                                                               "1099511627777"}});
    const TBilInfo info = ordClasses::GetOrdInfo(bag);
    EXPECT_EQ(info.Account, 9) << "the kind's account when the order has none";
    EXPECT_EQ(info.Note, "ملاحظة");
    // The reference has to come through the text at its full 64 bits.
    EXPECT_EQ(info.RefID, 1099511627777LL);
    EXPECT_EQ(info.ID, 0);
    // A non-zero order account wins over the kind's account, 4 over 9.
    EXPECT_EQ(ordClasses::GetOrdInfo(OrdBag({{"OrdAccount", "4"}, {"MunAccount", "9"}})).Account, 4);
}
