// The CRM side panel of the agenda's forms on a firm database: which groups
// and marks a user may use (an administrator every group, "Supervisor" every
// mark, a mark's own privilege that mark alone, a mark named "Supervisor"
// nothing more), the state marks and state records of the context, the
// clicks that do nothing, and the privileges the forms list.
#include "modules/agenda/agnDBForms.h"
#include "modules/agenda/agnEditCRM.h"
#include "modules/agenda/tests/agnFormsTesting.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkMenus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A form of the panel whose context the test sets.
class TAgnPanelTestForm : public TagnCRMForm {
public:
    // The name is spelled out again here, so renaming the class means changing this string as
    // well.
    std::string ClassName() const override { return "TAgnPanelTestForm"; }
    // The context that DoGetCurrentCRMInfo hands to the panel unchanged. A test that wants states
    // shown sets it before BuildLinks, because the links are made from it.
    TCurrentCRMInfo Info;
    // Passed on to BuildCRMLinks. With false the panel drops both the state marks and the state
    // records.
    bool WithStates = true;
    // Counts the calls of DoReload: a cancelled creation leaves it at 0, a saved one brings it to
    // 2.
    Integer Reloads = 0;
    // The IDs that DoNewCrm received, in the order of the calls. It stays empty as long as no
    // creation was saved.
    std::vector<Int64> NewItems;
    using TagnCRMForm::DoGetCurrentCRMInfo;

protected:
    // The panel shares the seed of the CRM card, so the "agnCRMs." privileges that LogInWith
    // grants decide what this form shows.
    void DoGetSeedName(std::string& vName) override { vName = agnEditCRM::SeedName; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override {
        // The base builds its links first and the CRM links come after them; Panel reads the
        // result in that order.
        TagnCRMForm::DoBuildLinks();
        BuildCRMLinks(WithStates);
    }
    void DoGetCurrentCRMInfo(TCurrentCRMInfo& vInfo) override { vInfo = Info; }
    void DoReload() override { ++Reloads; }
    void DoNewCrm(Int64 vID) override { NewItems.push_back(vID); }
};

// Marks 1 "زيارة", 2 "اتصال", 3 "Supervisor" (a mark of that very name) in
// group 1 "المبيعات"; group 2 "فارغة" without marks; state marks 4 "منجز",
// 5 "مؤجل" in the state group 3 "الحالات".
class TagnDBFormsTest : public agnformstest::TagnFormsTest {
protected:
    // The base SetUp may skip the test or fail fatally, and neither stops this override by itself.
    // Without the check the inserts below would run without a prepared database.
    void SetUp() override {
        agnformstest::TagnFormsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The IDs are fixed with "overriding system value" because the tests name marks by number.
        // Such inserts do not advance the identity sequence, so a later insert into this table
        // should give its ID too.
        Run("insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\", \"CrmkColor\", \"CrmkIsState\") overriding system "
            "value values (1, 'زيارة', 255, false), (2, 'اتصال', 65280, false), (3, 'Supervisor', null, false), "
            "(4, 'منجز', 16711680, true), (5, 'مؤجل', null, true)");
        // "CmkgItems" holds mark IDs, and its order is the order of the menu: '{1,2,3}' gives
        // "زيارة,اتصال,Supervisor".
        Run("insert into \"CrmkGroups\" (\"CmkgID\", \"CmkgName\", \"CmkgItems\", \"CmkgIsState\") overriding "
            "system value values (1, 'المبيعات', '{1,2,3}', false), (2, 'فارغة', '{}', false), "
            "(3, 'الحالات', '{4,5}', true)");
    }
    // A user holding these privileges of the card's seed.
    void LogInWith(const std::vector<std::string>& vPrivileges) {
        // Builds a JSON array. The text starts as "[" with size 1, so the first entry gets no
        // comma and each later one does. {"Insert", "Supervisor"} becomes two objects named
        // "agnCRMs.Insert" and "agnCRMs.Supervisor". The names go in unescaped, so they must hold
        // no quote or backslash.
        std::string rules = "[";
        for (const std::string& privilege : vPrivileges)
            rules +=
                std::string(rules.size() > 1 ? "," : "") + "{\"Name\":\"agnCRMs." + privilege + "\",\"Security\":2}";
        rules += "]";
        (void)AddUser("clerk" + std::to_string(++FUsers), rules);
        (void)LogIn("clerk" + std::to_string(FUsers));
    }
    // Builds the links with the default context. A test that needs a context in the links creates
    // the form itself, fills Info and then calls BuildLinks.
    TAgnPanelTestForm* Open() {
        auto* form = Create<TAgnPanelTestForm>();
        form->BuildLinks();
        return form;
    }
    // The captions of the links and labels in order, "|" between them.
    static std::string Panel(const TAgnPanelTestForm& vForm) {
        // Labels are put in angle brackets to tell them from links, so a "New" label followed by
        // one group reads as the label in brackets, a bar and the group's name.
        std::string text;
        for (TControl* control : vForm.Links()) {
            std::string caption;
            if (const auto* link = dynamic_cast<const TToolLink*>(control))
                caption = link->Caption();
            else if (const auto* label = dynamic_cast<const TTBXLabel*>(control))
                caption = "<" + label->Caption() + ">";
            // A control that is neither link nor label leaves the caption empty, and a label
            // without text gives "<>". Both are left out, so separators do not show up in the
            // expected strings.
            if (caption.empty() || caption == "<>") continue;
            text += (text.empty() ? "" : "|") + caption;
        }
        return text;
    }
    // Joins the captions with commas and gives "" for a menu without items, which is how the empty
    // group is recognised.
    static std::string MenuCaptions(TPopupMenu& vMenu) {
        std::string text;
        for (int i = 0; i < vMenu.Items().Count(); ++i)
            text += (i == 0 ? "" : ",") + vMenu.Items().Items(i)->Caption();
        return text;
    }
    // Looks the text up at each call, so the expectation follows the language in force instead of
    // fixing one wording.
    static std::string New() { return "<" + prmLangs::_("msgNew") + ">"; }

    // Numbers the accounts within one test: the first LogInWith makes "clerk1", the next "clerk2",
    // so a loop over several users never adds the same name twice.
    Integer FUsers = 0;
};

// No LogInWith here: the user is the one the fixture logged in, the administrator.
TEST_F(TagnDBFormsTest, AnAdministratorSeesEveryGroupAndAnEmptyGroupGivesAnEmptyMenu) {
    TAgnPanelTestForm* form = Open();
    EXPECT_EQ(Panel(*form), New() + "|المبيعات|فارغة") << "the state group is no creation group";
    // Fatal, because the lines below index both menus.
    ASSERT_EQ(form->GroupMenus().size(), 2u);
    EXPECT_EQ(MenuCaptions(*form->GroupMenus()[0]), "زيارة,اتصال,Supervisor");
    // The item's tag carries the mark's ID, not its position: index 1 is "اتصال" with ID 2.
    EXPECT_EQ(form->GroupMenus()[0]->Items().Items(1)->Tag(), 2);
    // A group without marks keeps its link and its menu, so the menus stay in step with the group
    // links.
    EXPECT_EQ(MenuCaptions(*form->GroupMenus()[1]), "");
}

TEST_F(TagnDBFormsTest, AMarksPrivilegeGivesItsGroupWithThatMarkAloneAndSupervisorEveryMark) {
    // One user and what the panel shows for it. An empty Menu stands for no group menu at all, not
    // for a menu without items.
    struct TCase {
        std::vector<std::string> Privileges;
        std::string Panel;
        std::string Menu;
    } const cases[] = {
        {{"Insert", agnDBForms::MarkPrivilege("اتصال")}, New() + "|المبيعات", "اتصال"},
        {{"Insert", "Supervisor"}, New() + "|المبيعات", "زيارة,اتصال,Supervisor"},
        // The mark named "Supervisor" is one mark, not the right to all.
        {{"Insert", agnDBForms::MarkPrivilege("Supervisor")}, New() + "|المبيعات", "Supervisor"},
        // Its bare name grants nothing: a mark's privilege has its own prefix.
        {{"Insert", "زيارة"}, New(), ""},
        {{agnDBForms::MarkPrivilege("زيارة")}, "", ""},
    };
    // The cases separate two conditions. "Insert" brings the "New" label, and a mark's privilege
    // or "Supervisor" brings the groups below it. The fourth case has only the first and shows the
    // bare label; the last has only the second and shows nothing.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Panel + " / " + c.Menu);
        // The login comes before Open, so that the links are built with the rights of this case's
        // user.
        LogInWith(c.Privileges);
        TAgnPanelTestForm* form = Open();
        EXPECT_EQ(Panel(*form), c.Panel);
        // The size check in the second branch keeps the index 0 valid when the group is missing;
        // the comparison of the panel above has reported that already.
        if (c.Menu.empty())
            EXPECT_TRUE(form->GroupMenus().empty());
        else if (!form->GroupMenus().empty())
            EXPECT_EQ(MenuCaptions(*form->GroupMenus()[0]), c.Menu);
        // Group data that is not JSON counts as a group without items and must not throw,
        // whichever user is logged in.
        EXPECT_FALSE(form->GroupHasItems(TManagedParams(std::string_view("{\"CmkgData\":\"not json\"}"))));
    }
}

TEST_F(TagnDBFormsTest, TheContextsStateMarksAndStateRecordsFollowTheNewItems) {
    // The item needs a real row, because the state record below refers to its ID.
    const Int64 item = std::stoll(Sql("insert into \"CrmData\" (\"CrmdMark\", \"CrmdTitle\", \"CrmdFromDate\") "
                                      "values (1, 'عرض سعر', '2030-05-10 10:00') returning \"CrmdID\""));
    // The record is inserted directly, without the dialog, so the test has to supply the session
    // itself. It takes the newest one.
    Run("insert into \"CrmdStates\" (\"CmstData\", \"CmstMark\", \"CmstSession\") values (" + std::to_string(item) +
        ", 5, (select max(\"SesID\") from \"Sessions\"))");
    // Not through Open: ID and States have to be in Info before the links are built.
    TAgnPanelTestForm* form = Create<TAgnPanelTestForm>();
    form->Info.ID = item;
    // The ID of the state group "الحالات", whose marks 4 and 5 then appear as links under its
    // label.
    form->Info.States = 3;
    form->BuildLinks();
    // The writer's name is read from the view rather than assumed. The table holds a single
    // record, so the query needs no condition.
    const std::string writer = Sql("select \"CmstUserName\" from \"viewCrmdStates\"");
    EXPECT_FALSE(writer.empty());
    EXPECT_EQ(Panel(*form),
              New() + "|المبيعات|فارغة|<الحالات>|منجز|مؤجل|<" + prmLangs::_("msgStates") + ">|مؤجل [" + writer + "]");

    // Without "Insert" neither the new items nor the state marks; the records stay.
    LogInWith({"Supervisor"});
    // A new form for the new login. The writer in its caption is still the user who was logged in
    // when the record was written.
    form = Create<TAgnPanelTestForm>();
    form->Info.ID = item;
    form->Info.States = 3;
    form->BuildLinks();
    EXPECT_EQ(Panel(*form), "<" + prmLangs::_("msgStates") + ">|مؤجل [" + writer + "]");
    // Building the links again on the same form replaces the earlier ones; if they were kept, the
    // panel would not read empty.
    form->WithStates = false;
    form->BuildLinks();
    EXPECT_EQ(Panel(*form), "");
}

TEST_F(TagnDBFormsTest, AStateClickWithoutAnItemAndACancelledCreationDoNothing) {
    TAgnPanelTestForm* form = Open();
    // The count before the clicks; an unchanged count afterwards shows that no dialog form was
    // added.
    const Integer forms = Application()->FormCount();
    form->NewCRMStateClick(4);
    EXPECT_EQ(Application()->FormCount(), forms) << "context ID 0: no dialog";
    // No item 7 exists. It only gets past the check of the context ID, so that the mark 0 is what
    // stops the click.
    form->Info.ID = 7;
    form->NewCRMStateClick(0);
    EXPECT_EQ(Application()->FormCount(), forms) << "mark 0: no dialog";
    EXPECT_EQ(form->Reloads, 0);

    // Registered before the click, because the card runs modally inside NewCrmClick and returns
    // only when this handler has set a result.
    vqetest::OnDialog<TagnEditCRMForm>([](TagnEditCRMForm& Card) {
        // The caption is the mark's name in brackets followed by the title, which is still empty
        // for a new item.
        EXPECT_EQ(Card.CrmCaption(), "[زيارة]");
        Card.SetModalResult(mrCancel);
    });
    form->NewCrmClick(1);
    EXPECT_TRUE(form->NewItems.empty());
    EXPECT_EQ(form->Reloads, 0);
    EXPECT_EQ(Sql("select count(*) from \"CrmData\""), "0");
    form->NewCrmClick(999);
    EXPECT_EQ(form->Reloads, 0) << "an unknown mark opens nothing";
}

TEST_F(TagnDBFormsTest, ACreationFromThePanelSavesTheItemUnderTheContextAndReloads) {
    TAgnPanelTestForm* form = Open();
    // The context supplies what the user does not type: Parent 0 for no parent item, and Date as
    // the start of the new item.
    form->Info.Parent = 0;
    form->Info.Date = rtl::EncodeDateTime(2030, 5, 10, 9, 30, 0, 0);
    vqetest::OnDialog<TagnEditCRMForm>([](TagnEditCRMForm& Card) {
        // Title and user are filled because the card refuses OK without either of them.
        Card.TitleEdit.SetText("زيارة الفرع");
        Card.CrmUserEdit.SetData(Card.GetSession()->UserID());
        Card.SetModalResult(mrOk);
    });
    form->NewCrmClick(2);
    // Fatal, because the ID is used in the query below.
    ASSERT_EQ(form->NewItems.size(), 1u);
    EXPECT_EQ(form->Reloads, 2) << "the card's own save, then the panel's";
    // concat_ws leaves out null values together with their separator, so a missing end date would
    // shorten the text and fail the comparison.
    EXPECT_EQ(Sql("select concat_ws('|', \"CrmdMark\", \"CrmdTitle\", \"CrmdFromDate\", \"CrmdToDate\") from "
                  "\"CrmData\" where \"CrmdID\" = " +
                  std::to_string(form->NewItems[0])),
              "2|زيارة الفرع|2030-05-10 09:30:00|2030-05-10 09:30:00")
        << "a point mark ends at its start";
}

TEST_F(TagnDBFormsTest, TheFormsListTheMarksPrivilegesUnderTheirPrefix) {
    TAgnPanelTestForm* form = Open();
    TCustomPrivileges privileges;
    form->EnumPrivileges(nullptr, &privileges);
    std::vector<std::string> names;
    for (Int64 i = 0; i < privileges.Count(); ++i)
        names.push_back(privileges.Items(i)->Name());
    // The prefix is written out instead of being built with MarkPrivilege. Users' rules hold
    // privilege names as text, so a changed prefix would no longer match them, and this check
    // would show it.
    for (const char* expected : {"Attachments", "ImportAttachments", "CrmMark:زيارة", "CrmMark:Supervisor"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // Mark 3 bears this name, so without the prefix it would be listed as the privilege that opens
    // every mark.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Supervisor"), 0) << "no mark takes a privilege's own name";
    // The prefix belongs to the name alone; the title shown for the privilege is the plain name of
    // the mark.
    for (Int64 i = 0; i < privileges.Count(); ++i)
        if (privileges.Items(i)->Name() == "CrmMark:اتصال") EXPECT_EQ(privileges.Items(i)->Title(), "اتصال");
}

} // namespace
