// The descriptor cards on a firm database of the test PostgreSQL: what the
// descriptor card reads and saves, its links by user, moving and emptying a
// descriptor's values, the list-items card and its tree, the groups card of
// one class, the descriptors table form, and the card's pictures.

#include "core/screens/vqeDscCards.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeReports.h"
#include "core/screens/tests/vqeDscCardsTesting.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include <functional>
#include <memory>
#include <string>

namespace {

using prmdbformtest::Drain;

using vqetest::OnShownDialog;

// Picks the two descriptors (0: none) and answers vResult.
void PickDescriptors(Integer vFrom, Integer vTo, Integer vResult = mrOk) {
    OnShownDialog<TvqeDscFromToForm>([=](TvqeDscFromToForm& Form) {
        if (vFrom != 0) Form.FromEdit.SetData(vFrom);
        if (vTo != 0) Form.ToEdit.SetData(vTo);
        Form.SetModalResult(vResult);
    });
}

class TvqeDscCardsTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        if (IsSkipped()) return;
        vqetest::EnsureDscGuids({"Elements", "Contacts"});
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscSize\", \"DscNotEmpty\", \"DscGuids\") values "
            "(7001, 'الجوال', 'MOB', 0, 'Text', 'Phone', 1, 10, true, '{Contacts}'), "
            "(7002, 'اللون', 'CLR', 100, 'List', '', 2, 0, false, '{Elements,Contacts}'), "
            "(7003, 'الهاتف', 'TEL', 0, 'Text', '', 3, 0, false, '{Contacts}'), "
            "(7004, 'المقاس', 'SZ', 2, 'Number', '', 4, 0, false, '{Elements}')");
        Run("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", \"DclNumber\") "
            "values (801, 'ألوان داكنة', 7002, 0, 1), (802, 'كحلي', 7002, 801, 1)");
        // Values: 7003 is numbered up to 1; 7001 holds two values of its own.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('Contacts', 0, 1, 0, 7003, '0114000000'), "
            "('Contacts', 0, 1, 1, 7003, '0114000001'), ('Contacts', 0, 2, 0, 7003, '0126000000'), "
            "('Contacts', 0, 1, 2, 7001, '+966500000001'), ('Contacts', 0, 3, 0, 7001, '+966500000002'), "
            "('Elements', 0, 9, 0, 7004, '42')");
    }
    void TearDown() override {
        FreeForms();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        Application()->SetBiDiMode(bdLeftToRight);
        vqetest::TScreensTest::TearDown();
    }
    void FreeForms() {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Drain();
    }
    // Logged in as vUser, with the cards' seeds in the session's capsules.
    void LogInAs(const std::string& vUser = vqetest::sAdminName,
                 const std::string& vPassword = vqetest::sAdminPassword) {
        Session = LogIn(vUser, vPassword);
        ASSERT_NE(Session, nullptr);
        ASSERT_NE(vqeDscCards::RegisterDescriptorsCardSeed(Session->Capsules(), "GeneralCards"), nullptr);
    }
    std::shared_ptr<IMiscParams> CardParams(Int64 vID) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("SeedName", TValue::From(std::string(vqeDscCards::DescriptorsCardSeed)));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return params;
    }
    TDescriptorsCardForm* OpenCard(Int64 vID) { return vqetest::OpenForm<TDescriptorsCardForm>(CardParams(vID)); }
    std::string Values(Integer vDescriptor) {
        return Sql("select coalesce(string_agg(\"DscdID\" || ':' || \"DscdNumber\" || '=' || \"DscdValue\", ' ' "
                   "order by \"DscdID\", \"DscdNumber\"), '') from \"DscData\" where \"DscdDescriptor\" = " +
                   std::to_string(vDescriptor));
    }

    TvqeSession* Session = nullptr;
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
    kvtest::TempDir Dir;
};

TEST_F(TvqeDscCardsTest, TheCardReadsADescriptorWithItsTypeClassesAndListItems) {
    LogInAs();
    TDescriptorsCardForm* card = OpenCard(7001);
    ASSERT_EQ(card->ID(), 7001);
    EXPECT_EQ(card->Caption(), "تعديل واصفة");
    EXPECT_EQ(card->NameEdit.Text(), "الجوال");
    EXPECT_EQ(card->CodeEdit.Text(), "MOB");
    EXPECT_EQ(card->SizeEdit.Text(), "10");
    EXPECT_TRUE(card->NotEmptyEdit.Checked());
    EXPECT_FALSE(card->NoDuplicateEdit.Checked());
    EXPECT_EQ(card->TypeEdit.SelectedName(), "Text.Phone") << "a sub-type reads as the type's GUID";
    EXPECT_EQ(card->GuidsGrid.CheckedGuids(), "{Contacts}");
    EXPECT_EQ(card->ListsLabel.Caption(), "") << "no list items";
    EXPECT_EQ(card->DefaultEdit.prmType(), 0);

    card->SetID(7002);
    ASSERT_EQ(card->ID(), 7002);
    EXPECT_EQ(card->TypeEdit.SelectedName(), "List");
    EXPECT_EQ(card->GuidsGrid.CheckedGuids(), "{Elements,Contacts}");
    EXPECT_EQ(card->ListsLabel.Caption(), "{\"ألوان داكنة\",كحلي}");
    EXPECT_EQ(card->DefaultEdit.prmType(), 100) << "the default value follows the type";
    ASSERT_TRUE(card->TypeEdit.SelectByName("Number"));
    EXPECT_EQ(card->DefaultEdit.prmType(), 2);
}

TEST_F(TvqeDscCardsTest, TheFirstDescriptorOfAFirmIsOfferedEveryClass) {
    // A firm without descriptors: the card opens on no record.
    Run("delete from \"DscData\"");
    Run("delete from \"DscLists\"");
    Run("delete from \"Descriptors\"");
    LogInAs();
    TDescriptorsCardForm* card = OpenCard(0);
    ASSERT_EQ(card->ID(), 0);
    card->New();
    Drain();
    ASSERT_EQ(card->DBState(), dbsNew);
    EXPECT_EQ(card->GuidsGrid.RowCount(), vqeDscGuids().Count()) << "every class is listed";
    EXPECT_EQ(card->GuidsGrid.CheckedGuids(), "") << "none ticked";
    card->NameEdit.SetText("الجوال الثاني");
    card->GuidsGrid.SetCheckedGuids("{Contacts}");
    card->Post();
    Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse);
    EXPECT_EQ(Sql("select \"DscGuids\"::text from \"Descriptors\" where \"DscID\" = " + std::to_string(card->ID())),
              "{Contacts}");
}

TEST_F(TvqeDscCardsTest, TheCardSavesTheTypeColumnsAndTheClasses) {
    LogInAs();
    TDescriptorsCardForm* card = OpenCard(7003);
    card->Edit();
    Drain();
    ASSERT_TRUE(card->TypeEdit.SelectByName("Text.Email"));
    card->GuidsGrid.SetCheckedGuids("{Elements,Contacts}");
    card->Post();
    Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse);
    const std::string where = " from \"Descriptors\" where \"DscID\" = 7003";
    EXPECT_EQ(Sql("select \"DscType\" || '/' || \"DscTypeName\" || '/' || \"DscSubTypeName\"" + where), "0/Text/Email");
    EXPECT_EQ(Sql("select \"DscGuids\"::text" + where), "{Elements,Contacts}");

    card->New();
    Drain();
    card->NameEdit.SetText("تاريخ الميلاد");
    ASSERT_TRUE(card->TypeEdit.SelectByName("Date"));
    card->GuidsGrid.SetCheckedGuids("{Contacts}");
    card->Post();
    Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse);
    const std::string made = " from \"Descriptors\" where \"DscName\" = 'تاريخ الميلاد'";
    EXPECT_EQ(Sql("select \"DscType\" || '/' || \"DscTypeName\"" + made), "3/Date");
    EXPECT_EQ(Sql("select \"DscGuids\"::text" + made), "{Contacts}");
    EXPECT_EQ(Sql("select \"DscID\"" + made), std::to_string(card->ID()));
}

TEST_F(TvqeDscCardsTest, MovingAndEmptyingAreForAdministratorsAndTheListLinkNeedsItsPrivilege) {
    struct TCase {
        const char* Login;
        const char* Rules;
        bool Lists, Admin;
    };
    const TCase cases[] = {
        {vqetest::sAdminName, "", true, true},
        {"clerk1", R"([{"Name":"Update","Security":2},{"Name":"DescriptorsCard.Update","Security":2}])", false, false},
        {"clerk2", R"([{"Name":"EditDscLists","Security":2},{"Name":"DescriptorsCard.EditDscLists","Security":2}])",
         true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Login);
        if (c.Admin)
            LogInAs();
        else {
            AddUser(c.Login, c.Rules);
            LogInAs(c.Login, "pw");
        }
        TDescriptorsCardForm* card = OpenCard(7001);
        EXPECT_EQ(card->EditListsLink() != nullptr, c.Lists);
        EXPECT_EQ(card->MoveDataLink() != nullptr, c.Admin);
        EXPECT_EQ(card->EmptyDataLink() != nullptr, c.Admin);
        if (!c.Admin) {
            // Not even a direct call touches the values.
            card->EmptyDataClick();
            card->MoveDataClick();
            EXPECT_EQ(Values(7001), "1:2=+966500000001 3:0=+966500000002");
        }
        FreeForms();
    }
}

TEST_F(TvqeDscCardsTest, MovedValuesFollowTheTargetsHighestNumber) {
    LogInAs();
    TDescriptorsCardForm* card = OpenCard(7001);
    ASSERT_NE(card->MoveDataLink(), nullptr);

    // Cancelled, refused or half chosen: nothing moves.
    PickDescriptors(7001, 7003, mrCancel);
    card->MoveDataClick();
    Boxer->Answer = false;
    PickDescriptors(7001, 7003);
    card->MoveDataClick();
    Boxer->Answer = true;
    PickDescriptors(7001, 0);
    card->MoveDataClick();
    EXPECT_EQ(Values(7001), "1:2=+966500000001 3:0=+966500000002");
    ASSERT_EQ(Boxer->Messages.size(), 1u) << "the question only when both are chosen";

    PickDescriptors(7001, 7003);
    card->MoveDataClick();
    Drain();
    EXPECT_EQ(Values(7001), "");
    // 7003's highest number was 1: each moved number is raised by 2.
    EXPECT_EQ(Values(7003), "1:0=0114000000 1:1=0114000001 1:4=+966500000001 2:0=0126000000 3:2=+966500000002");
    EXPECT_EQ(Values(7004), "9:0=42") << "other descriptors keep theirs";
}

TEST_F(TvqeDscCardsTest, EmptyingAsksFirstAndDeletesOnlyTheCurrentDescriptorsValues) {
    LogInAs();
    TDescriptorsCardForm* card = OpenCard(7003);
    Boxer->Answer = false;
    card->EmptyDataClick();
    EXPECT_EQ(Values(7003), "1:0=0114000000 1:1=0114000001 2:0=0126000000");
    Boxer->Answer = true;
    card->EmptyDataClick();
    EXPECT_EQ(Values(7003), "");
    EXPECT_EQ(Values(7001), "1:2=+966500000001 3:0=+966500000002");
    ASSERT_EQ(Boxer->Messages.size(), 2u);
}

TEST_F(TvqeDscCardsTest, ThePairDialogAnswersBothOrNothing) {
    LogInAs();
    Integer from = 5, to = 6;
    PickDescriptors(7001, 7002, mrCancel);
    EXPECT_FALSE(DoGetDscFromTo(from, to));
    EXPECT_EQ(from, 5);
    EXPECT_EQ(to, 6) << "a cancel leaves both";
    PickDescriptors(0, 7002);
    EXPECT_FALSE(DoGetDscFromTo(from, to)) << "the source is missing";
    PickDescriptors(7001, 7002);
    EXPECT_TRUE(DoGetDscFromTo(from, to));
    EXPECT_EQ(from, 7001);
    EXPECT_EQ(to, 7002);
    Drain();
}

TEST_F(TvqeDscCardsTest, TheListItemsCardEditsOneDescriptorsItemsBesideItsTree) {
    LogInAs();
    TDescriptorsCardForm* card = OpenCard(7002);
    ASSERT_NE(card->EditListsLink(), nullptr);
    OnShownDialog<TDscListsCardForm>([this](TDscListsCardForm& Form) {
        EXPECT_EQ(Form.Descriptor(), 7002);
        EXPECT_EQ(Form.DclParentEdit.Descriptor, 7002);
        ASSERT_NE(Form.Tree.FindID(802), nullptr);
        EXPECT_EQ(Form.Tree.FindID(802)->Parent(), Form.Tree.FindID(801));
        // A new item goes to this descriptor, under its parent's node.
        Form.New();
        Drain();
        Form.NameEdit.SetText("زيتي");
        Form.DclParentEdit.SetData(801);
        Form.Post();
        Drain();
        ASSERT_EQ(Form.DBState(), dbsBrowse);
        const Integer id = static_cast<Integer>(Form.ID());
        EXPECT_EQ(Sql("select \"DclDescriptor\" || '/' || \"DclParent\" from \"DscLists\" where \"DclID\" = " +
                      std::to_string(id)),
                  "7002/801");
        ASSERT_NE(Form.Tree.FindID(id), nullptr);
        EXPECT_EQ(Form.Tree.FindID(id)->Parent(), Form.Tree.FindID(801));
        EXPECT_EQ(Form.Tree.ID(), id) << "the saved record's node is selected";

        // A parent the tree does not hold yet: the whole tree again.
        Run("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\") values "
            "(830, 'ألوان فاتحة', 7002, 0)");
        Form.New();
        Drain();
        Form.NameEdit.SetText("سماوي");
        Form.DclParentEdit.SetData(830);
        Form.Post();
        Drain();
        ASSERT_NE(Form.Tree.FindID(830), nullptr);
        ASSERT_NE(Form.Tree.FindID(static_cast<Integer>(Form.ID())), nullptr);
        EXPECT_EQ(Form.Tree.FindID(static_cast<Integer>(Form.ID()))->Parent(), Form.Tree.FindID(830));

        // Unsaved changes the user will not drop keep the node and the record.
        const Int64 current = Form.ID();
        Form.Edit();
        Drain();
        Form.NameEdit.SetText("تغيير");
        Boxer->Answer = false;
        Form.Tree.SetSelectedNode(Form.Tree.FindID(802));
        Drain();
        EXPECT_EQ(Form.ID(), current);
        EXPECT_EQ(Form.Tree.ID(), current);
        EXPECT_EQ(Form.DBState(), dbsEdit);
        Boxer->Answer = true;
        Form.Tree.SetSelectedNode(Form.Tree.FindID(802));
        Drain();
        EXPECT_EQ(Form.Tree.ID(), 802);
        EXPECT_EQ(Form.ID(), 802) << "once cancelled, the chosen node's record loads";

        // A deleted item leaves the tree; the card shows the tree's current item.
        Form.SetID(current);
        Drain();
        Form.Delete();
        Drain();
        EXPECT_EQ(Form.Tree.FindID(static_cast<Integer>(current)), nullptr);
        EXPECT_EQ(Form.ID(), Form.Tree.ID());
        EXPECT_EQ(Sql("select count(*) from \"DscLists\" where \"DclID\" = " + std::to_string(current)), "0");

        // Another descriptor's items are out of reach.
        Run("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\") values "
            "(840, 'Other', 7001, 0)");
        EXPECT_FALSE(Form.LoadID(840));
        Form.SetModalResult(mrCancel);
    });
    card->EditListsClick();
    Drain();
    EXPECT_EQ(card->ID(), 7002);
    const std::string names = card->ListsLabel.Caption();
    EXPECT_NE(names.find("زيتي"), std::string::npos) << "the card read its list items again: " << names;
}

TEST_F(TvqeDscCardsTest, TheGroupsSeedOfAClassOpensItsGroupsCard) {
    LogInAs();
    ASSERT_NE(vqeDscCards::RegisterGroupsCardSeed(prmEngines::SeedList()), nullptr);
    EXPECT_EQ(vqeDscCards::RegisterGroupsCardSeed(prmEngines::SeedList()),
              prmEngines::SeedList()->Find("DscGroupsCard"))
        << "listed once";
    Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
        "(51, 'Elements group', 'Elements', '{7004}')");
    TDscGroupsCardForm* card = vqetest::RunClassGroupsSeed(Session, "Contacts");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->DscGuid(), "Contacts");
    EXPECT_EQ(card->ID(), 0) << "the other class's group is not reached";
    ASSERT_EQ(card->ItemsGrid.RowCount(), 3);
    EXPECT_EQ(card->ItemsGrid.Columns()->GetRowsTag(0), 7001);

    card->New();
    Drain();
    card->NameEdit.SetText("بيانات الاتصال");
    card->ItemsGrid.SetAsTagArray("{7001,7003}");
    card->ItemsGrid.SetCurRow(1);
    card->UpBtn.OnClick();
    EXPECT_EQ(card->ItemsGrid.AsTagArray(), "{7003,7001}");
    card->Post();
    Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse);
    const std::string where = " from \"DscGroups\" where \"DcgName\" = 'بيانات الاتصال'";
    EXPECT_EQ(Sql("select \"DcgGuid\" || ' ' || \"DcgItems\"::text" + where), "Contacts {7003,7001}");
    EXPECT_EQ(Sql("select \"DcgID\"" + where), std::to_string(card->ID()));

    card->First();
    Drain();
    EXPECT_EQ(card->ID(), std::stoll(Sql("select \"DcgID\"" + where))) << "navigation stays in the class";
    EXPECT_FALSE(card->LoadID(51));
}

TEST_F(TvqeDscCardsTest, TheTableFormShowsTheDescriptorsOfItsSeedsClass) {
    LogInAs();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(Session);
    params->GetParam("DscGuid")->SetAsString("Elements");
    auto* form = vqetest::OpenForm<TDescriptorsTblForm>(params);
    EXPECT_EQ(form->Table.DscGuid(), "{Elements}");
    ASSERT_GE(form->Table.RowCount(), 2);
    EXPECT_EQ(form->Table.Columns()->GetRowsTag(0), 7002);
    EXPECT_EQ(form->Table.Columns()->GetRowsTag(1), 7004);
    EXPECT_EQ(form->StatusPanel1.Width(), 100);
    EXPECT_EQ(form->StatusPanel2.Width(), 200);
}

// The record buttons in Arabic right to left, in English left to right; the
// card's own captions stay Arabic in both.
using TLanguage = vqetest::TRecordButtonsLanguage;

class TvqeDscCardsPictureTest : public TvqeDscCardsTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TvqeDscCardsPictureTest, TheDescriptorCard) {
    const bool rtl = GetParam() == bdRightToLeft;
    const TLanguage language(rtl);
    Application()->SetBiDiMode(GetParam());
    LogInAs();
    TDescriptorsCardForm* card = OpenCard(7002);
    card->SetClientSize(700, 460);
    card->Show();
    Drain();
    vqetest::SavePicture(card->Widget()->grab().toImage(), Dir,
                         rtl ? "descriptor-card-rtl.png" : "descriptor-card-ltr.png");
    EXPECT_EQ(card->NameEdit.Left() + card->NameEdit.Width() / 2 > card->ClientPanel.Width() / 2, rtl)
        << "the fields start on the reading side";
    EXPECT_EQ(card->SideControlsPanel()->Left() > card->ClientWidth() / 2, rtl);
    EXPECT_EQ(card->NewBtn()->Caption(), rtl ? "جديد" : "New");
    card->Hide();
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqeDscCardsPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

} // namespace
