// The quick material dialog, opened as a user opens it from a materials
// look-up, and the apply-data dialog, on the bill-lines grid's firm: the
// typed text trimmed becomes the name under the last book, without a
// look-up only Cancel works, the book is remembered on Cancel too, a
// required descriptor left empty keeps the dialog open; a firm without
// books adds at the top with the unit, class and price typed, a price
// without a unit refused; the apply-data
// choices handed back on OK only; both pictured in both directions.

#include "modules/stock/forms/AddNewMaterial.h"

#include "modules/stock/forms/stcSelectMatApplyData.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGridsKeys.h"
#include "framework/objects/prmClassesParams.h"

#include "modules/documents/vqrDBCtrls.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The book of drinks; a book of cleaning goods.
enum : Integer { anBook = 30, anOtherBook = 32 };

// A screen holding a materials look-up a user types a new name into.
class TAnmHostForm : public TvqrForm {
public:
    TAnmHostForm() {
        SetName("AnmHostForm");
        MatEdit.SetParent(this);
        MatEdit.SetName("MatEdit");
        MatEdit.SetLeach(lchChilds);
    }
    ~TAnmHostForm() override {
        // MatEdit is a member and is destroyed before the base form, so it must leave the form
        // here or the base would keep a pointer to a dead child.
        BeforeDestruction();
        MatEdit.SetParent(nullptr);
    }
    std::string ClassName() const override { return "TAnmHostForm"; }
    TMaterialsEdit MatEdit;
};

// Holds the seed that opens the dialog, the host form with its look-up, and the texts the
// validator raised. Each test queues its dialog callback first and then opens the dialog, because
// a modal dialog blocks the test body until the callback closes it.
class AddNewMaterialTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        // Both books sit at the top level (parent 0), which gives the tests one book to start from
        // and another to change to.
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
            "(30, 'المشروبات الساخنة والباردة', 'G30', true, 0), (32, 'المنظفات', 'G32', true, 0)");
        // The book itself owns a unit row, which is why the tests without books delete from
        // MatUnits before they delete the books.
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (30, 0, "
            "50, 1)");
        // One text descriptor that applies to materials. It is optional as inserted; the test of
        // required descriptors switches that on for itself.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\", \"DscDefault\") values (5, 'بلد المنشأ', 'ORG', 0, "
            "'Text', '', 1, '{Materials}', '')");
    }
    void SetUp() override {
        stctest::TstcBgFirmTest::SetUp();
        // A skip in the base's SetUp ends that function alone, so this one has to stop by itself
        // before it uses anything the base did not prepare.
        if (IsSkipped()) return;
        Seed = AddNewMaterial::RegisterSeed(prmEngines::SeedList());
        // Collects every message and answers false in place of a user, so no message box waits for
        // a click. The lambda captures the fixture, so TearDown has to detach it.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& Text, bool& Response) {
                Refusals.push_back(Text);
                Response = false;
            });
        Host = TprmForm::CreateAs<TAnmHostForm>();
    }
    void TearDown() override {
        // Detached first, so that closing the forms below cannot reach the fixture through it.
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        // Freeing a form shortens the list, so the first entry is taken until none is left. This
        // frees the host form as well; Host is not deleted separately.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        // Null when SetUp was skipped before the seed was registered.
        if (Seed != nullptr) prmEngines::SeedList()->Remove(Seed);
        stctest::TstcBgFirmTest::TearDown();
    }
    // What a user does to add the text typed in a look-up: Ctrl+F12.
    void TypeAndAdd(const std::string& vText) {
        Host->MatEdit.SetText(vText);
        // KeyDown takes the key by reference and may change it, hence a variable instead of the
        // constant.
        Word key = prmGrids::VkF12;
        Host->MatEdit.KeyDown(key, {ssCtrl});
        prmdbformtest::Drain();
    }
    // Compared as text before and after a refused dialog, to show that no material was added.
    std::string Count() { return Sql("select count(*) from \"Materials\""); }

    TSeedItem* Seed = nullptr;
    TAnmHostForm* Host = nullptr;
    std::vector<std::string> Refusals;
};

} // namespace

TEST_F(AddNewMaterialTest, TheTypedTextBecomesAMaterialUnderTheLastBookAndIsSelected) {
    // The remembered book decides what the dialog opens with; the test then changes it to the
    // other book, so a result under 32 can only come from the dialog's own field.
    Session->UserOptions().SetAsInteger(AddNewMaterial::LastMatParent, anBook);
    vqetest::OnDialog<TAddNewMaterialForm>([&](TAddNewMaterialForm& Form) {
        EXPECT_EQ(Form.EditControl(), &Host->MatEdit);
        EXPECT_EQ(Form.NameEdit.Text(), "شاي أخضر بالنعناع") << "the typed text, trimmed";
        EXPECT_EQ(Form.MatParentEdit.Data(), anBook);
        EXPECT_EQ(Form.MatParentEdit.Leach(), lchParents);
        EXPECT_TRUE(Form.OKBtn.Enabled());
        ASSERT_EQ(Form.MatDescriptorsGrid.RowCount(), 1) << "the materials' descriptor, empty";
        Form.MatDescriptorsGrid.SetActiveRow(0);
        Form.MatDescriptorsGrid.ValueCol()->SetAsString("سيلان");
        // Marks the grid as edited, as typing would, since the value was set by code.
        Form.MatDescriptorsGrid.SetModified(true);
        Form.MatParentEdit.SetData(anOtherBook);
        Form.OKBtn.Click();
    });
    TypeAndAdd("  شاي أخضر بالنعناع ");
    // The look-up holds the new material's id once the dialog has closed with OK; zero means
    // nothing was made.
    const auto made = static_cast<Integer>(Host->MatEdit.Data());
    ASSERT_NE(made, 0) << ::testing::PrintToString(Refusals);
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\") from \"Materials\" where \"ElmID\" = " +
                  std::to_string(made)),
              "شاي أخضر بالنعناع|" + std::to_string(anOtherBook));
    // Aggregating all the material's descriptor rows into one text also proves that there is
    // exactly one, with no empty or repeated row.
    EXPECT_EQ(Sql("select string_agg(\"DscdDescriptor\" || '=' || \"DscdValue\", ' ') from \"DscData\" where "
                  "\"DscdID\" = " +
                  std::to_string(made)),
              "5=سيلان");
    EXPECT_EQ(Session->UserOptions().GetAsInteger(AddNewMaterial::LastMatParent), anOtherBook);
}

TEST_F(AddNewMaterialTest, WithoutALookupOnlyCancelWorksAndTheBookIsStillRemembered) {
    const std::string before = Count();
    bool refused = false;
    vqetest::OnDialog<TAddNewMaterialForm>([&](TAddNewMaterialForm& Form) {
        EXPECT_EQ(Form.EditControl(), nullptr);
        EXPECT_FALSE(Form.NameEdit.Enabled());
        EXPECT_FALSE(Form.MatParentEdit.Enabled());
        EXPECT_FALSE(Form.OKBtn.Enabled());
        // Code can fill disabled fields, so a name and a book are both given here; the refusal of
        // OK that follows then cannot come from either being empty.
        Form.NameEdit.SetText("مادة بلا مستدع");
        Form.MatParentEdit.SetData(anOtherBook);
        // Asks the closing check directly, because the disabled OK button cannot be used to reach
        // it.
        refused = !Form.ValidateClose(mrOk);
        Form.CancelBtn.Click();
    });
    // The seed gets a text but no edit control, unlike Ctrl+F12 in the look-up, so there is
    // nothing to hand a new material back to.
    EXPECT_FALSE(prmEngines::SeedList()->Execute(std::string(AddNewMaterial::Seed), {"EditText"},
                                                 {TValue::From(std::string("مادة بلا مستدع"))}));
    EXPECT_TRUE(refused);
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(Session->UserOptions().GetAsInteger(AddNewMaterial::LastMatParent), anOtherBook)
        << "remembered on Cancel too";
}

TEST_F(AddNewMaterialTest, AMissingNameBookOrRequiredDescriptorKeepsTheDialogOpen) {
    Run("update \"Descriptors\" set \"DscNotEmpty\" = true where \"DscID\" = 5");
    // Each case lacks one thing: the first has a blank name under book 30, the second a proper
    // name with no book.
    const struct {
        const char* Name;
        Integer Parent;
        const char* Refusal;
    } cases[] = {
        {"   ", anBook, "يجب ادخال اسم"},
        {"منظف زجاج", 0, "يجب ادخال الدفتر"},
    };
    // Taken once for all three refusals; the single comparison at the end covers them together.
    const std::string before = Count();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Refusal);
        // Otherwise a message left by the previous case could satisfy the search below.
        Refusals.clear();
        Session->UserOptions().SetAsInteger(AddNewMaterial::LastMatParent, c.Parent);
        bool stayed = false;
        vqetest::OnDialog<TAddNewMaterialForm>([&](TAddNewMaterialForm& Form) {
            Form.NameEdit.SetText(c.Name);
            // Queued before OK is clicked: it runs on the dialog that the refused close left open,
            // notes that no id was made, and cancels so that the modal call can return. If the
            // dialog had closed, stayed would remain false and the test would fail.
            vqetest::OnDialog<TAddNewMaterialForm>(
                [&](TAddNewMaterialForm& Again) {
                    stayed = Again.NewID() == 0;
                    Again.CancelBtn.Click();
                },
                50);
            Form.OKBtn.Click();
        });
        TypeAndAdd("x");
        EXPECT_TRUE(stayed);
        // The errors of one close come together in one message.
        EXPECT_TRUE(std::any_of(Refusals.begin(), Refusals.end(), [&](const std::string& vText) {
            // Searches within the text rather than comparing it whole, since other errors may
            // share the message.
            return vText.find(prmLangs::_(c.Refusal)) != std::string::npos;
        })) << ::testing::PrintToString(Refusals);
        EXPECT_EQ(Host->MatEdit.Data(), 0);
    }
    // Name and book given, the required descriptor empty.
    Refusals.clear();
    Session->UserOptions().SetAsInteger(AddNewMaterial::LastMatParent, anBook);
    bool stayed = false;
    vqetest::OnDialog<TAddNewMaterialForm>([&](TAddNewMaterialForm& Form) {
        vqetest::OnDialog<TAddNewMaterialForm>(
            [&](TAddNewMaterialForm& Again) {
                stayed = Again.NewID() == 0;
                Again.CancelBtn.Click();
            },
            50);
        Form.OKBtn.Click();
    });
    TypeAndAdd("منظف زجاج");
    EXPECT_TRUE(stayed);
    // Checks just that some message came, because its wording belongs to the grid and not to the
    // dialog.
    EXPECT_FALSE(Refusals.empty()) << "the descriptor grid's own check";
    EXPECT_EQ(Count(), before);
}

TEST_F(AddNewMaterialTest, AFirmWithoutBooksAddsAtTheTopWithTheUnitClassAndPriceTyped) {
    Run("delete from \"MatUnits\" where \"MtuElement\" in (30, 32)");
    // Removes every book, so the dialog has no parent to ask for; with books present a parent of 0
    // is refused, as the earlier test shows.
    Run("delete from \"Materials\" where \"ElmIsBook\"");
    Session->UserOptions().SetAsInteger(AddNewMaterial::LastMatParent, 0);
    vqetest::OnDialog<TAddNewMaterialForm>([&](TAddNewMaterialForm& Form) {
        EXPECT_TRUE(Form.OKBtn.Enabled());
        EXPECT_TRUE(Form.UnityEdit.Enabled() && Form.ClassEdit.Enabled() && Form.PriceEdit.Enabled());
        Form.UnityEdit.SetData(51);
        Form.ClassEdit.SetData(4);
        // A negative price with four decimals tests two things at once: the sign is dropped and no
        // digit is rounded away, so -12.3456 is stored as 12.3456.
        Form.PriceEdit.SetText("-12.3456");
        Form.OKBtn.Click();
    });
    TypeAndAdd("قهوة عربية محمصة");
    const auto made = static_cast<Integer>(Host->MatEdit.Data());
    ASSERT_NE(made, 0) << "no book is asked of a firm that keeps none: " << ::testing::PrintToString(Refusals);
    const std::string id = std::to_string(made);
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\", \"MatClass\") from \"Materials\" where "
                  "\"ElmID\" = " +
                  id),
              "قهوة عربية محمصة|0|4");
    // The typed unit becomes the material's first (number 0) and its base, with exchange 1.
    // trim_scale removes trailing zeros, so the comparison does not depend on the column's scale.
    EXPECT_EQ(Sql("select concat_ws('|', \"MtuNumber\", \"MtuUnity\", trim_scale(\"MtuExchange\"), \"MtuIsBase\") "
                  "from \"MatUnits\" where \"MtuElement\" = " +
                  id),
              "0|51|1|t");
    EXPECT_EQ(Sql("select concat_ws('|', \"MtpPrice\", \"MtpUnity\", \"MtpValue\") from \"MatPrices\" where "
                  "\"MtpElement\" = " +
                  id),
              "1|51|12.3456")
        << "the firm's first price kind, the exact amount kept positive";
}

TEST_F(AddNewMaterialTest, APriceWithoutAUnitIsRefusedAndNothingIsMade) {
    // The same firm without books as above, so the missing unit is the one thing left to refuse.
    Run("delete from \"MatUnits\" where \"MtuElement\" in (30, 32)");
    Run("delete from \"Materials\" where \"ElmIsBook\"");
    Session->UserOptions().SetAsInteger(AddNewMaterial::LastMatParent, 0);
    const std::string before = Count();
    bool stayed = false;
    vqetest::OnDialog<TAddNewMaterialForm>([&](TAddNewMaterialForm& Form) {
        Form.PriceEdit.SetText("5");
        vqetest::OnDialog<TAddNewMaterialForm>(
            [&](TAddNewMaterialForm& Again) {
                stayed = Again.NewID() == 0;
                Again.CancelBtn.Click();
            },
            50);
        Form.OKBtn.Click();
    });
    TypeAndAdd("هيل أخضر");
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(std::any_of(Refusals.begin(), Refusals.end(), [](const std::string& vText) {
        return vText.find(prmLangs::_("stocks->msgEmptyUnity")) != std::string::npos;
    })) << ::testing::PrintToString(Refusals);
    // The unit check must come before the material is written; a material saved without its price
    // would raise this count.
    EXPECT_EQ(Count(), before);
}

TEST_F(AddNewMaterialTest, TheApplyDataDialogHandsItsChoicesBackOnOKOnly) {
    // Gives the category field a real book to select.
    Run("insert into \"Categories\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (12, 'حجم عائلي', true)");
    TMatApplyData data;
    // Every field starts with a value that no choice below produces, so an untouched field can be
    // told from an overwritten one.
    data.Category = 9;
    data.MatClass = 8;
    data.CostWay = 2;
    data.Department = 7;
    EXPECT_FALSE(data.Empty());
    vqetest::OnDialog<TstcSelectMatApplyDataForm>([&](TstcSelectMatApplyDataForm& Form) {
        EXPECT_EQ(Form.CategoryEdit.Leach(), lchParents);
        Form.CategoryEdit.SetData(12);
        Form.CancelBtn.Click();
    });
    EXPECT_FALSE(DoSelectMatApplyData(data));
    // Still 9 although 12 was chosen in the dialog: Cancel discards the choices.
    EXPECT_EQ(data.Category, 9);
    EXPECT_EQ(data.Department, 7);

    vqetest::OnDialog<TstcSelectMatApplyDataForm>([&](TstcSelectMatApplyDataForm& Form) {
        Form.MatClassesEdit.SetData(4);
        Form.OKBtn.Click();
    });
    // OK copies all three choices, including empty ones: category 9 becomes 0, class 8 becomes 4
    // and department 7 becomes 0.
    EXPECT_TRUE(DoSelectMatApplyData(data));
    EXPECT_EQ(data.Category, 0) << "left empty, overwritten";
    EXPECT_EQ(data.MatClass, 4);
    EXPECT_EQ(data.Department, 0);
    EXPECT_EQ(data.CostWay, 2) << "never touched";
    // With the class cleared as well, the cost way of 2 is all that remains, and it does not count
    // against Empty.
    data.MatClass = 0;
    EXPECT_TRUE(data.Empty()) << "only the cost way is set";
}

TEST_F(AddNewMaterialTest, TheDialogsArePicturedInBothReadingDirections) {
    Session->UserOptions().SetAsInteger(AddNewMaterial::LastMatParent, anBook);
    // Language files and pictures go to temporary folders, so the test leaves the real user's
    // folders alone.
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    } cases[] = {{"", true, "rtl"}, {"English", false, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        // Made anew for each case and ended with it, so one direction's language does not carry
        // over into the next.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        EXPECT_EQ(Application()->BiDiMode() == bdRightToLeft, c.RightToLeft);
        vqetest::OnDialog<TAddNewMaterialForm>([&](TAddNewMaterialForm& Form) {
            EXPECT_EQ(Form.BiDiMode() == bdRightToLeft, c.RightToLeft);
            // Lets pending events run before the picture is taken, so that it shows the finished
            // layout.
            prmdbformtest::Drain();
            vqetest::SavePicture(Form.Widget()->grab().toImage(), pictures,
                                 std::string("stc-addnewmaterial-") + c.Suffix + ".png");
            vqetest::ExpectShownCaption(Form);
            Form.CancelBtn.Click();
        });
        TypeAndAdd("عصير برتقال طازج");
        // Queued only after the first dialog has closed, since this one is opened by a direct call
        // and not through the look-up.
        vqetest::OnDialog<TstcSelectMatApplyDataForm>([&](TstcSelectMatApplyDataForm& Form) {
            prmdbformtest::Drain();
            vqetest::SavePicture(Form.Widget()->grab().toImage(), pictures,
                                 std::string("stc-select-mat-apply-data-") + c.Suffix + ".png");
            vqetest::ExpectShownCaption(Form);
            Form.CancelBtn.Click();
        });
        TMatApplyData data;
        EXPECT_FALSE(DoSelectMatApplyData(data));
    }
}
