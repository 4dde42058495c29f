// The parsers list of one kind on a firm database of the test PostgreSQL:
// the rows of the kind, new, edit and delete through the kind's parser and
// the editor, select mode, a kind no class carries, and pictures left to
// right and right to left.
#include "core/screens/vqeManageParsers.h"
#include "core/screens/vqeEditParser.h"

#include "core/screens/tests/vqeParsersTesting.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the list form against real rows and checks both what the grid shows, through Names, and
// what the database holds, through Rows or a freshly loaded parser. SetUp stores two layouts of
// the registered kind and two rows of other kinds, and puts recorders in place of the message box
// and the validator's display. Dialogs are scripted: the act for a dialog is handed to OnDialog
// before the call that opens it, since that call returns only once the dialog is closed. Tests
// that need no modal run of the list build it with Open and call its handlers directly.
class TManageParsersTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        vqetest::TScreensDialogTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this return the
        // seeding below would still run.
        if (IsSkipped()) return;
        vqetest::RegisterTestParsers();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& Text, bool&) { Errors.push_back(Text); });
        vqetest::SaveItemsLayout("ملف الموردين اليومي", u';', 1, {"ItmCode", "ItmName"});
        // The name holds a single quote, which would end an SQL literal if it were pasted in
        // unescaped; saving, listing and deleting this row all have to cope with it.
        vqetest::SaveItemsLayout("O'Brien prices", u'\t', 0, {"ItmPrice"});
        // These rows go in by plain SQL because no parser class exists to save them. They come
        // after the two layouts, so the layouts keep the lowest ids.
        Run("insert into \"Parsers\" (\"PrsName\", \"PrsClassing\", \"PrsData\") values ('تنسيق قديم', " +
            std::to_string(vqetest::sUnknownParserKind) + ", ''), ('نوع آخر', 77, '')");
    }
    // Runs even when SetUp was skipped. The validator's handler captures this fixture, so it is
    // taken off before the fixture goes away.
    void TearDown() override {
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        vqetest::TScreensDialogTest::TearDown();
    }
    TManageParsersForm* Open(Integer vKind, bool vForSelect = false) {
        auto* form = Create<TManageParsersForm>();
        form->SetForSelect(vForSelect);
        form->SetClassing(vKind);
        return form;
    }
    // Reads each row by its index and leaves the current row alone, so a test can call it between
    // a selection and a click.
    static std::vector<std::string> Names(TManageParsersForm& vForm) {
        std::vector<std::string> names;
        for (Integer row = 0; row < vForm.Grid.RowCount(); ++row)
            names.push_back(vForm.NameCol->ReadRowValue<std::string>(row));
        return names;
    }
    // name|classing of every row, by id.
    std::string Rows() {
        // string_agg over no rows gives NULL; coalesce turns that into an empty string. Rows of
        // all kinds are included, so a change to another kind's row shows up too.
        return vqetest::Scalar(*Admin, "select coalesce(string_agg(\"PrsName\" || '|' || \"PrsClassing\", ',' order by "
                                       "\"PrsID\"), '') from \"Parsers\"");
    }
    void Run(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }

    // The fixture keeps its own reference so that a test can change Answer and read Messages while
    // the message box uses the same object.
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
    std::vector<std::string> Errors;
};

TEST_F(TManageParsersTest, TheListShowsTheKindsRowsInTheOrderTheyWereSaved) {
    TManageParsersForm* form = Open(vqetest::sItemsParserKind);
    EXPECT_EQ(form->Caption(), "ادارة التنسيقات");
    EXPECT_EQ(Names(*form), (std::vector<std::string>{"ملف الموردين اليومي", "O'Brien prices"}));
    // A row's tag carries its PrsID. The smallest id of the whole table is the right one to expect
    // because this layout was saved first.
    EXPECT_EQ(form->Grid.Columns()->GetRowsTag(0),
              std::stoll(vqetest::Scalar(*Admin, "select min(\"PrsID\") from \"Parsers\"")));
    // No row was chosen by the test: the list opens with its first row current.
    EXPECT_EQ(form->CurrentName(), "ملف الموردين اليومي");
    EXPECT_TRUE(form->OkBtn.Visible());
    EXPECT_FALSE(form->CancelBtn.Visible()) << "no select mode";
    for (TTBXItem* item : {form->NewItemMnu, form->EditItemMnu, form->DeleteItemMnu})
        EXPECT_TRUE(item->Enabled()) << item->Name();
    EXPECT_EQ(form->NewItemMnu->Caption(), prmLangs::_("New Item"));
}

TEST_F(TManageParsersTest, AKindNoClassCarriesListsItsRowsAndOffersNoNewEditOrDelete) {
    TManageParsersForm* form = Open(vqetest::sUnknownParserKind);
    EXPECT_EQ(Names(*form), std::vector<std::string>{"تنسيق قديم"});
    for (TTBXItem* item : {form->NewItemMnu, form->EditItemMnu, form->DeleteItemMnu})
        EXPECT_FALSE(item->Enabled()) << item->Name();
    const std::string before = Rows();
    // The handlers are called directly, past the disabled menu items, so each of them has to
    // refuse the kind by itself.
    form->NewItemClick();
    form->EditItemClick();
    form->DeleteItemClick();
    form->NewItemMnu->Click();
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(Boxer->Messages.empty()) << "nothing asked";
    // The one form left is the list itself.
    EXPECT_EQ(Application()->FormCount(), 1) << "no editor opened";
    EXPECT_EQ(vqeEditParser::CreateFileParser(vqetest::sUnknownParserKind), nullptr);
}

TEST_F(TManageParsersTest, NewSavesAfterOKOnlyAndAnEmptyNameBlocksOK) {
    TManageParsersForm* form = Open(vqetest::sItemsParserKind);
    const std::string before = Rows();
    vqetest::OnDialog<TEditParserForm>([](TEditParserForm& Editor) {
        Editor.NameEdit.SetText("لن يحفظ");
        Editor.CloseBtn.Click();
    });
    form->NewItemClick();
    EXPECT_EQ(Rows(), before) << "cancelled: nothing stored";

    vqetest::OnDialog<TEditParserForm>([this](TEditParserForm& Editor) {
        EXPECT_EQ(Editor.NameEdit.Text(), "");
        Editor.OKBtn.Click();
        // Once the close was asked: refused, the dialog still shown.
        vqetest::OnDialog<TEditParserForm>(
            [this](TEditParserForm& Refused) {
                // Errors is not cleared between the two runs, so exactly one text also shows that
                // the cancelled run raised none.
                EXPECT_EQ(Errors, std::vector<std::string>{prmLangs::_("accounts->msgEmptyName")});
                Refused.NameEdit.SetText("فواتير المورد");
                Refused.SkipLinesEdit.SetAsInteger(2);
                Refused.DelimiterEdit.SetText("|");
                Refused.Grid.SetActiveRow(0);
                Refused.Grid.FieldCol->SetAsData(2); // the parser's empty field comes first
                Refused.Grid.WidthCol->SetAsInteger(30);
                Refused.OKBtn.Click();
            },
            20);
    });
    form->NewItemClick();
    // The grid was read again after the editor closed, and the new row comes last.
    EXPECT_EQ(Names(*form), (std::vector<std::string>{"ملف الموردين اليومي", "O'Brien prices", "فواتير المورد"}));
    // A new parser loads the layout by name, so the values checked come from the stored row and
    // not from the editor's own objects.
    std::unique_ptr<TprmCustomParser> saved = prmEngines::ParserClasses()->CreateParser(vqetest::sItemsParserKind);
    saved->Load("فواتير المورد");
    EXPECT_EQ(saved->SkipLines(), 2);
    EXPECT_EQ(saved->Delimiter(), u'|');
    ASSERT_EQ(saved->Count(), 1);
    // Choice 2 in the field column: 0 is the empty field, 1 is ItmCode, 2 is ItmName.
    EXPECT_EQ(saved->Items(0)->Name(), "ItmName");
    EXPECT_EQ(saved->Items(0)->Width(), 30);
}

TEST_F(TManageParsersTest, EditShowsTheStoredLayoutAndSavesIt) {
    TManageParsersForm* form = Open(vqetest::sItemsParserKind);
    vqetest::OnDialog<TEditParserForm>([](TEditParserForm& Editor) {
        EXPECT_EQ(Editor.NameEdit.Text(), "ملف الموردين اليومي");
        EXPECT_EQ(Editor.SkipLinesEdit.AsInteger(), 1);
        EXPECT_EQ(Editor.DelimiterEdit.Text(), ";");
        ASSERT_EQ(Editor.Grid.RowCount(), 2);
        // The cell shows the field's caption from RegisterField, while the stored layout refers to
        // it as ItmName.
        EXPECT_EQ(Editor.Grid.FieldCol->GetCellDisplayText(1), "اسم المادة");
        Editor.SkipLinesEdit.SetAsInteger(3);
        Editor.OKBtn.Click();
    });
    // No row is selected first, so the edit applies to the first row.
    form->EditItemMnu->Click();
    std::unique_ptr<TprmCustomParser> saved = prmEngines::ParserClasses()->CreateParser(vqetest::sItemsParserKind);
    saved->Load("ملف الموردين اليومي");
    EXPECT_EQ(saved->SkipLines(), 3);
    EXPECT_EQ(saved->Count(), 2);
    EXPECT_EQ(Names(*form).size(), 2u) << "saved again under its name: still one row";
}

TEST_F(TManageParsersTest, DeleteAsksTheWarningWithTheRowsName) {
    TManageParsersForm* form = Open(vqetest::sItemsParserKind);
    form->Grid.SetCurRow(1);
    // A refused question must leave the row in place; the same click with a yes then removes it.
    Boxer->Answer = false;
    form->DeleteItemClick();
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_EQ(Boxer->Messages[0], "Delete Item: O'Brien prices");
    EXPECT_EQ(Names(*form).size(), 2u);
    Boxer->Answer = true;
    form->DeleteItemClick();
    EXPECT_EQ(Names(*form), std::vector<std::string>{"ملف الموردين اليومي"});
    // Only the row of O'Brien prices is gone; the rows of kinds 4199 and 77 are untouched.
    EXPECT_EQ(Rows(), "ملف الموردين اليومي|4101,تنسيق قديم|4199,نوع آخر|77");
}

TEST_F(TManageParsersTest, SelectModeAnswersTheChosenNameAndADoubleClickAccepts) {
    vqetest::OnDialog<TManageParsersForm>([](TManageParsersForm& Form) {
        EXPECT_TRUE(Form.CancelBtn.Visible());
        EXPECT_TRUE(Form.OkBtn.Visible());
        Form.Grid.SetCurRow(1);
        Form.Grid.DblClick();
    });
    // Starts with a value that is no row's name, so the name checked below must have been written
    // by the call.
    std::string name = "stale";
    EXPECT_TRUE(vqeManageParsers::ManageChopParsers(vqetest::sItemsParserKind, true, name));
    EXPECT_EQ(name, "O'Brien prices");

    vqetest::OnDialog<TManageParsersForm>([](TManageParsersForm& Form) { Form.CancelBtn.Click(); });
    EXPECT_FALSE(vqeManageParsers::ManageChopParsers(vqetest::sItemsParserKind, true, name));
    // The name still held the earlier choice before this call, so a cancel empties it instead of
    // keeping it.
    EXPECT_EQ(name, "");

    // Outside select mode a double click edits the row.
    vqetest::OnDialog<TManageParsersForm>([](TManageParsersForm& Form) {
        // Registered from inside the list's act, because the editor opens during the double click
        // while the list is still running modally.
        vqetest::OnDialog<TEditParserForm>([](TEditParserForm& Editor) {
            EXPECT_EQ(Editor.NameEdit.Text(), "ملف الموردين اليومي");
            Editor.CloseBtn.Click();
        });
        Form.Grid.DblClick();
        // The double click opened the editor and did not close the list, unlike in select mode.
        EXPECT_TRUE(Form.Visible());
        Form.OkBtn.Click();
    });
    EXPECT_TRUE(vqeManageParsers::DoManageParsers(vqetest::sItemsParserKind, false));
}

class TManageParsersPictureTest : public TManageParsersTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TManageParsersPictureTest, TheListWithItsToolbar) {
    const bool rtl = GetParam() == bdRightToLeft;
    // Set before the form is created, so that the form is laid out in this direction from the
    // start.
    Application()->SetBiDiMode(GetParam());
    TManageParsersForm* form = Open(vqetest::sItemsParserKind, true);
    // The OK button starts in the right half of the form exactly when the direction is right to
    // left.
    EXPECT_EQ(form->OkBtn.Left() > form->ClientWidth() / 2, rtl);
    if (rtl) {
        // The captions as an Arabic translation gives them.
        form->NewItemMnu->SetCaption("عنصر جديد");
        form->EditItemMnu->SetCaption("تعديل العنصر");
        form->DeleteItemMnu->SetCaption("حذف العنصر");
        form->Toolbar.Rebuild();
        form->NameCol->SetTitle("الاسم");
    }
    vqetest::SaveShownPicture(*form, Dir, rtl ? "parsers-rtl.png" : "parsers-ltr.png");
}

INSTANTIATE_TEST_SUITE_P(Directions, TManageParsersPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

} // namespace
