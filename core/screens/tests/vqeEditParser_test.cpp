// The parser editor: what it shows of a parser, the empty-name check, what
// OK writes back, a new parser of a kind, and pictures left to right and
// right to left.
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

class TEditParserTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        vqetest::TScreensDialogTest::SetUp();
        if (IsSkipped()) return;
        vqetest::RegisterTestParsers();
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& Text, bool&) { Errors.push_back(Text); });
        Parser = prmEngines::ParserClasses()->CreateParser(vqetest::sItemsParserKind);
        Parser->SetName("أسعار الموردين – الربع الأول");
        Parser->SetSkipLines(2147483647);
        Parser->SetDelimiter(u'،');
        Parser->RegisterItem("ItmCode")->SetWidth(12);
        Parser->RegisterItem("ItmPrice")->SetDecimalCount(4);
    }
    void TearDown() override {
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        vqetest::TScreensDialogTest::TearDown();
    }
    TEditParserForm* Open() {
        auto* form = Create<TEditParserForm>();
        form->SetParser(Parser.get());
        return form;
    }

    std::unique_ptr<TprmCustomParser> Parser;
    std::vector<std::string> Errors;
};

TEST_F(TEditParserTest, TheEditorShowsTheParserAndTheUserInTheStatusBar) {
    TEditParserForm* form = Open();
    EXPECT_EQ(form->Caption(), "تعديل");
    EXPECT_EQ(form->NameEdit.Text(), "أسعار الموردين – الربع الأول");
    EXPECT_EQ(form->SkipLinesEdit.AsInteger(), 2147483647);
    EXPECT_EQ(form->DelimiterEdit.Text(), "،");
    ASSERT_EQ(form->Grid.RowCount(), 2);
    EXPECT_EQ(form->Grid.FieldCol->GetCellDisplayText(0), "رمز المادة");
    EXPECT_EQ(form->Grid.WidthCol->ReadRowValue<Integer>(0), 12);
    EXPECT_EQ(form->Grid.DecimalCountCol->ReadRowValue<Integer>(1), 4);
    EXPECT_EQ(form->StatusBar.PanelCount(), 4);
    EXPECT_EQ(form->StatusBar.Text(0), Session->GetLoginUser()->ViewName);
    EXPECT_FALSE(form->StatusBar.Text(0).empty());
}

TEST_F(TEditParserTest, AnEmptyNameBlocksOKAndCancelLeavesTheParserAsItWas) {
    TEditParserForm* form = Open();
    form->NameEdit.SetText("   ");
    EXPECT_FALSE(form->ValidateClose(mrOk));
    EXPECT_EQ(Errors, std::vector<std::string>{prmLangs::_("accounts->msgEmptyName")});
    EXPECT_TRUE(form->ValidateClose(mrCancel));

    vqetest::OnDialog<TEditParserForm>([](TEditParserForm& Editor) {
        Editor.NameEdit.SetText("changed");
        Editor.DelimiterEdit.SetText("");
        Editor.CloseBtn.Click();
    });
    EXPECT_FALSE(vqeEditParser::DoEditParser(Parser.get()));
    EXPECT_EQ(Parser->Name(), "أسعار الموردين – الربع الأول");
    EXPECT_EQ(Parser->Delimiter(), u'،');
    EXPECT_EQ(Parser->Count(), 2);
    EXPECT_FALSE(vqeEditParser::DoEditParser(nullptr));
}

TEST_F(TEditParserTest, OKWritesTheEditsAndTheRowsIntoTheParser) {
    vqetest::OnDialog<TEditParserForm>([](TEditParserForm& Editor) {
        Editor.NameEdit.SetText("  أسعار معدلة  ");
        Editor.SkipLinesEdit.SetAsInteger(0);
        Editor.DelimiterEdit.SetText(",;");
        Editor.Grid.SetActiveRow(2);
        Editor.Grid.FieldCol->SetAsData(2); // the parser's empty field comes first
        Editor.OKBtn.Click();
    });
    EXPECT_TRUE(vqeEditParser::DoEditParser(Parser.get()));
    EXPECT_EQ(Parser->Name(), "أسعار معدلة");
    EXPECT_EQ(Parser->SkipLines(), 0);
    EXPECT_EQ(Parser->Delimiter(), u',') << "one character";
    ASSERT_EQ(Parser->Count(), 3);
    EXPECT_EQ(Parser->Items(0)->Name(), "ItmCode");
    EXPECT_EQ(Parser->Items(0)->Width(), 12);
    EXPECT_EQ(Parser->Items(2)->Name(), "ItmName");
    EXPECT_EQ(vqetest::Scalar(*Admin, "select count(*) from \"Parsers\""), "0") << "the editor saves nothing";
}

TEST_F(TEditParserTest, ANewParserOfAKindIsTheCallersAfterOKOnly) {
    vqetest::OnDialog<TEditParserForm>([](TEditParserForm& Editor) {
        EXPECT_EQ(Editor.NameEdit.Text(), "");
        EXPECT_EQ(Editor.Grid.RowCount(), 0);
        Editor.CloseBtn.Click();
    });
    EXPECT_EQ(vqeEditParser::CreateFileParser(vqetest::sItemsParserKind), nullptr);

    vqetest::OnDialog<TEditParserForm>([](TEditParserForm& Editor) {
        Editor.NameEdit.SetText("جديد");
        Editor.OKBtn.Click();
    });
    std::unique_ptr<TprmCustomParser> made = vqeEditParser::CreateFileParser(vqetest::sItemsParserKind);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "جديد");
    EXPECT_EQ(made->Classing(), vqetest::sItemsParserKind);
    EXPECT_EQ(vqeEditParser::CreateFileParser(vqetest::sUnknownParserKind), nullptr);
}

class TEditParserPictureTest : public TEditParserTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TEditParserPictureTest, TheEditorWithItsRows) {
    const bool rtl = GetParam() == bdRightToLeft;
    Application()->SetBiDiMode(GetParam());
    TEditParserForm* form = Open();
    EXPECT_EQ(form->OKBtn.Left() > form->ClientWidth() / 2, rtl);
    vqetest::SaveShownPicture(*form, Dir, rtl ? "parser-rtl.png" : "parser-ltr.png");
}

INSTANTIATE_TEST_SUITE_P(Directions, TEditParserPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

} // namespace
