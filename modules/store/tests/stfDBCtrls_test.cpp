// The store screens' bases and pickers on the store firm: the forms'
// translation section, the look-up edits' shown text (a web user by its
// e-mail, its user name as the code), the country-group column's editor,
// the shippers box of a zone, and the production order's material picker.
#include "modules/store/stfDBCtrls.h"
#include "modules/store/tests/stfSessionTesting.h"

#include "framework/sql/prmSQL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life (the
// forms here are the program's first widgets that draw text).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its exact name, hence the C linkage. The pattern leaves
    // out leaks whose call stack passes through that library; others are still reported.
    return "leak:libfontconfig.so\n";
}

namespace {

using TstfDBCtrlsTest = stftest::TstfSessionTest;

// Derives from the form under test and makes its section function public, so a test can call it
// without any change to the form.
template <typename TForm> class TOpenForm : public TForm {
public:
    using TForm::SupportLangSource;
};

// Opens the column's editor factory in the same way. The caller owns the editor it gets.
class TOpenGroupCol : public TWbcnGroupCol {
public:
    std::unique_ptr<TprmCustomEdit> MakeEdit() { return CreateDataEdit(); }
};

// The keys a look-up's statement offers, in its order.
std::vector<std::string> Offered(TkvcSQLTransaction& vTransaction, TprmLookupEdit& vEdit) {
    // Builds the look-up's own select from what the edit gathers and runs it directly, so a test
    // sees the offered rows without opening a list on screen. Filters that the edit adds are part
    // of it.
    TSQLGather gather;
    vEdit.GatherSQL(gather);
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(gather.MakeSelectSQL().str());
    std::vector<std::string> keys;
    // Execute and Next both report whether to go on, and Done is checked before a field is read,
    // so a statement without rows gives an empty vector.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        keys.push_back(kvFields::ReadAsString(command->Field(vEdit.KeyField)));
    return keys;
}

} // namespace

TEST_F(TstfDBCtrlsTest, StoreFormsTranslateThroughTheSyncSectionAndReportFormsThroughTheirOwn) {
    TOpenForm<TstfForm> form;
    TOpenForm<TstfDBForm> card;
    TOpenForm<TstfReportForm> report;
    TOpenForm<TvqrReportForm> reportBase;
    EXPECT_EQ(form.SupportLangSource(), "Syncplug");
    EXPECT_EQ(card.SupportLangSource(), "Syncplug");
    // Compared with the base form's section and not with a fixed text, so the test holds whatever
    // section the report base uses.
    EXPECT_EQ(report.SupportLangSource(), reportBase.SupportLangSource());
    EXPECT_NE(report.SupportLangSource(), "Syncplug");
}

TEST_F(TstfDBCtrlsTest, EachLookupShowsItsRowsNameAndAWebUserItsEmailWithTheNameAsCode) {
    // Each table gets a row under a different key, so an edit that looked in the wrong table would
    // find nothing. The country has the code SA, yet its edit is expected to show no code.
    Exec("insert into \"WebCountries\" (\"WbcnID\", \"WbcnName\", \"WbcnCode\") values (966, 'السعودية', 'SA')");
    Exec("insert into \"WbcnGroups\" (\"WcgpID\", \"WcgpName\") values (7, 'دول الخليج')");
    Exec("insert into \"WbusGroups\" (\"WugpID\", \"WugpName\") values (8, 'عملاء الجملة')");
    Exec("insert into \"WusrClasses\" (\"WuscsID\", \"WuscsName\", \"WuscsCode\") values (9, 'ذهبي', 'GOLD')");
    Exec("insert into \"WebSites\" (\"WsitID\", \"WsitName\") values (2147483000, 'متجر الرياض')");
    Exec("insert into \"WebUsers\" (\"WusrID\", \"WusrEmail\", \"WusrName\") values (21, 'sara@example.sa', "
         "'سارة العتيبي')");
    Exec("insert into \"MobCustomers\" (\"ElmID\", \"ElmName\") values (31, 'عميل الجوال')");
    ASSERT_NE(LogIn(), nullptr);

    TWebCountriesEdit countries;
    TWbcnGroupsEdit countryGroups;
    TWbusGroupsEdit userGroups;
    TWusrClassesEdit classes;
    TWebSitesEdit sites;
    TWebUsersEdit users;
    TMobCustomersEdit customers;
    // One row per edit: the table it should use, the key to set, and the name and code parts its
    // text should then have. Only the user classes and the web users show a code.
    const struct {
        TprmLookupEdit* Edit;
        const char* Table;
        Int64 ID;
        const char* Name;
        const char* Code;
    } cases[] = {{&countries, "WebCountries", 966, "السعودية", ""},
                 {&countryGroups, "WbcnGroups", 7, "دول الخليج", ""},
                 {&userGroups, "WbusGroups", 8, "عملاء الجملة", ""},
                 {&classes, "WusrClasses", 9, "ذهبي", "GOLD"},
                 {&sites, "WebSites", 2147483000, "متجر الرياض", ""},
                 {&users, "WebUsers", 21, "sara@example.sa", "سارة العتيبي"},
                 {&customers, "MobCustomers", 31, "عميل الجوال", ""}};
    for (const auto& check : cases) {
        SCOPED_TRACE(check.Table);
        EXPECT_EQ(check.Edit->TableName(), check.Table);
        // Setting the key alone must bring the row's text into the edit; nothing else is called
        // before the parts are read.
        check.Edit->SetData(check.ID);
        EXPECT_EQ(check.Edit->GetNamePart(), check.Name) << check.Edit->Text();
        EXPECT_EQ(check.Edit->GetCodePart(), check.Code) << check.Edit->Text();
        // Reading the shown text must leave the key in place, even one near the 32-bit limit such
        // as 2147483000.
        EXPECT_EQ(check.Edit->Data(), check.ID);
    }
}

TEST_F(TstfDBCtrlsTest, TheCountryGroupColumnEditsThroughACountryGroupLookup) {
    TOpenGroupCol column;
    std::unique_ptr<TprmCustomEdit> made = column.MakeEdit();
    // The factory returns the general editor type, and the cast gives null if another kind of
    // editor was made. The pointer is only borrowed: made still owns the editor.
    auto* edit = dynamic_cast<TWbcnGroupsEdit*>(made.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->TableName(), "WbcnGroups");
    EXPECT_EQ(edit->KeyField, "WcgpID");
}

TEST_F(TstfDBCtrlsTest, TheShippersBoxBuildsOnceForAZoneAndSelectsTheFirstShipperOfAnother) {
    Exec("insert into \"WsitShippers\" (\"WshprUUID\", \"WshprSite\", \"WshprName\") values "
         "('a0000000-0000-0000-0000-000000000001', 3, 'أرامكس'), ('a0000000-0000-0000-0000-000000000002', 3, "
         "'سمسا'), ('a0000000-0000-0000-0000-000000000003', 4, 'ناقل')");
    // The three zones list two shippers, one shipper and null, so the item count alone tells which
    // zone the box was built for.
    Exec("insert into \"WsitZones\" (\"WzonUUID\", \"WzonSite\", \"WzonName\", \"WzonShippers\") values "
         "('b0000000-0000-0000-0000-000000000001', 3, 'الخليج', '{a0000000-0000-0000-0000-000000000001,"
         "a0000000-0000-0000-0000-000000000003}'), ('b0000000-0000-0000-0000-000000000002', 3, 'الشام', "
         "'{a0000000-0000-0000-0000-000000000002}'), ('b0000000-0000-0000-0000-000000000003', 3, 'فارغة', null)");
    ASSERT_NE(LogIn(), nullptr);
    TWsitShippersBox box;
    EXPECT_EQ(box.Count(), 0) << "no items before a zone";

    // The first zone lists shippers 1 and 3, and building the box selects the first of them.
    box.SetZone("b0000000-0000-0000-0000-000000000001");
    ASSERT_EQ(box.Count(), 2);
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(box.SelectedName(), "a0000000-0000-0000-0000-000000000001") << "the shipper's UUID is its key";

    // The zone lists one more shipper: the same zone set again does not rebuild.
    Exec("update \"WsitZones\" set \"WzonShippers\" = '{a0000000-0000-0000-0000-000000000001,"
         "a0000000-0000-0000-0000-000000000002,a0000000-0000-0000-0000-000000000003}' where \"WzonUUID\" = "
         "'b0000000-0000-0000-0000-000000000001'");
    // Moves the selection off the first item. A rebuild would put it back to 0 and raise the count
    // to 3, so the two checks after SetZone would both notice one.
    box.SetItemIndex(1);
    box.SetZone("b0000000-0000-0000-0000-000000000001");
    EXPECT_EQ(box.Count(), 2);
    EXPECT_EQ(box.ItemIndex(), 1) << "the selection stays";

    // Another zone does rebuild the box: its only shipper is selected, and the index 1 chosen for
    // the former zone is not carried over.
    box.SetZone("b0000000-0000-0000-0000-000000000002");
    ASSERT_EQ(box.Count(), 1);
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(box.SelectedName(), "a0000000-0000-0000-0000-000000000002");

    box.SetZone("b0000000-0000-0000-0000-000000000003");
    EXPECT_EQ(box.Count(), 0) << "a zone without shippers";
    // With no items left, the former zone's shipper must not remain as the selected key.
    EXPECT_EQ(box.SelectedName(), "");
}

TEST_F(TstfDBCtrlsTest, TheProductionMaterialPickerOffersOnlyTheOrdersLineMaterialsOnceEach) {
    Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (61, 'أمر إنتاج', "
         "'ordProdDictate')");
    Exec("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (3, 'سكر'), (8, 'أرز'), (9, 'ملح')");
    Exec("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\") values (15, 61), (16, 61)");
    // Order 15 has material 8 once and material 3 on two lines, so a plain join would offer 3
    // twice. Material 9 is only on order 16 and must not appear for order 15.
    Exec("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmElement\") values (15, 0, 8), (15, 1, 3), "
         "(15, 2, 3), (16, 0, 9)");
    TstfAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TkvcSQLTransaction& transaction = *agent->Transaction();
    // The unfiltered picker sets the baseline: all three materials can be offered, so the shorter
    // lists below come from the order's filter.
    TMaterialsEdit every;
    ASSERT_EQ(Offered(transaction, every).size(), 3u) << "the plain picker offers every material";

    TpactMatEdit edit;
    EXPECT_EQ(edit.Dictate(), 0);
    // Order 0 must filter everything out and not switch the filter off, which would offer all
    // three materials.
    EXPECT_TRUE(Offered(transaction, edit).empty()) << "no order, no material";
    edit.SetDictate(15);
    std::vector<std::string> offered = Offered(transaction, edit);
    // The test fixes which materials are offered and not their order. The keys are texts here, so
    // this sorts them as text.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"3", "8"}));
    // Setting another order replaces the filter: only 9 remains, and nothing of order 15.
    edit.SetDictate(16);
    EXPECT_EQ(Offered(transaction, edit), std::vector<std::string>{"9"});
}
