// The item editor: the grid's columns offered to the formula, the checks
// before OK, the values handed back, and pictures in both directions.

#include "framework/grids/prmEditCalcItem.h"
#include "framework/grids/tests/prmGridsDialogsTesting.h"
#include "framework/grids/tests/prmGridsTesting.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvPictureChecks.h"
#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

namespace {

// The expected texts are compared as a whole, so a changed wording in the editor breaks these
// tests.
const std::string EmptyName = "\u0627\u0644\u0627\u0633\u0645 \u0641\u0627\u0631\u063a"; // الاسم فارغ
const std::string EmptyFormula =
    "\u0627\u0644\u0645\u0639\u0627\u062f\u0644\u0629 \u0641\u0627\u0631\u063a\u0629"; // المعادلة فارغة
const std::string TakenName = "\u0627\u0644\u0627\u0633\u0645 \u0645\u0633\u062a\u062e\u062f\u0645"; // الاسم مستخدم

// Gives the stored text of a formula whose one operand is the column named Code. The editor takes
// and returns this text, and shows a readable form of it.
std::string QtyFormula() {
    auto formula = rtl::New<TprmFormula>();
    formula->RegisterItem("Code");
    return formula->VQLString();
}

// The messages a validation shows, answered as a user would.
struct TShownMessages {
    std::vector<std::string> Errors;
    // The handler captures this, so the object must stay where it was built until the destructor
    // takes the handler off. It answers each message with false and keeps only the errors, which
    // lets a validation finish without a user.
    TShownMessages() {
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind Kind, const std::string& Msg, bool& Response) {
                if (Kind == vkError) Errors.push_back(Msg);
                Response = false;
            });
    }
    ~TShownMessages() { prmEngines::Validator()->SetOnValidateMesssage(nullptr); }
};

} // namespace

TEST(prmEditCalcItem, EmptyFieldsAndATakenCaptionAreRefused) {
    auto grid = prmGridsTesting::MakeGrid(2);
    // Two empty fields give one message with both lines joined by a carriage return, not two
    // messages. The caption value is refused although the taken one is Value, so case does not
    // count.
    struct TCase {
        std::string Caption;
        std::string Formula;
        std::vector<std::string> Errors;
    } cases[] = {
        {"", QtyFormula(), {EmptyName}},
        {"Total", "", {EmptyFormula}},
        {"", "", {EmptyName + "\r" + EmptyFormula}},
        {"value", QtyFormula(), {TakenName}},
        {"Total", QtyFormula(), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption + "/" + std::to_string(c.Formula.size()));
        TprmEditCalcItemForm form;
        form.SetGrid(grid.get());
        form.SetTakenCaptions({"Value"});
        form.CaptionEdit->SetText(c.Caption);
        form.FormulaEdit->SetFormulaText(c.Formula);
        // Declared after the form, so the handler is removed before the form is destroyed, and
        // each case starts with no errors.
        TShownMessages shown;
        EXPECT_EQ(form.ValidateClose(mrOk), c.Errors.empty());
        EXPECT_EQ(shown.Errors, c.Errors);
        EXPECT_TRUE(form.ValidateClose(mrCancel)) << "Close is never refused";
    }
}

TEST(prmEditCalcItem, ARefusalPointsAtItsField) {
    auto grid = prmGridsTesting::MakeGrid(2);
    struct TCase {
        std::string Caption;
        std::string Formula;
        bool AtCaption;
    } cases[] = {{"", QtyFormula(), true}, {"Total", "", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        TprmEditCalcItemForm form;
        form.SetGrid(grid.get());
        form.CaptionEdit->SetText(c.Caption);
        form.FormulaEdit->SetFormulaText(c.Formula);
        // The form has to be shown, because a control can hold the focus only in a visible window.
        form.Show();
        // The focus starts on OK, so finding it in one of the edits proves that the refusal moved
        // it there.
        form.OkBtn->SetFocus();
        TShownMessages shown;
        EXPECT_FALSE(form.ValidateClose(mrOk));
        Application()->ProcessMessages();
        EXPECT_EQ(form.CaptionEdit->Focused(), c.AtCaption);
        EXPECT_EQ(form.FormulaEdit->Focused(), !c.AtCaption);
        form.Hide();
    }
}

TEST(prmEditCalcItem, TheFormulaOffersTheGridsColumnsByTitle) {
    auto grid = prmGridsTesting::MakeGrid(3);
    grid->GetColumn(2)->SetHidden(true);
    TprmEditCalcItemForm form;
    EXPECT_EQ(form.Caption(), "\u062a\u062d\u0631\u064a\u0631"); // تحرير
    form.SetGrid(grid.get());
    form.FormulaEdit->SetFormulaText(QtyFormula());
    EXPECT_EQ(form.FormulaEdit->Text(), "Code");
    // Stops here when no handler is set, since the next line calls it.
    ASSERT_TRUE(form.FormulaEdit->OnCreateFormula);
    std::unique_ptr<TprmFormula> offered = form.FormulaEdit->OnCreateFormula(form.FormulaEdit);
    // Three columns less the hidden one leave Code and Name.
    ASSERT_EQ(offered->Variables().Count(), 2);
    EXPECT_EQ(offered->Variables()[1]->Caption(), "Name");
}

TEST(prmEditCalcItem, OkHandsTheValuesBackAndCloseKeepsThem) {
    auto grid = prmGridsTesting::MakeGrid(2);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // Captures ok by value, as the steps run later, inside the DoEditCalcItem call that waits
        // for the form to close.
        TThread::Queue([ok] {
            TprmEditCalcItemForm* form = prmGridsTesting::OpenForm<TprmEditCalcItemForm>();
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->CaptionEdit->Text(), "Old");
            form->CaptionEdit->SetText("\u0627\u0644\u0642\u064a\u0645\u0629"); // القيمة
            (ok ? form->OkBtn : form->CloseBtn)->Click();
        });
        // Both strings go in and come out: they fill the form, and OK writes the edited caption
        // back while Close leaves Old. The formula is not touched in the form, so it must return
        // as the same text either way.
        std::string caption = "Old";
        std::string formula = QtyFormula();
        EXPECT_EQ(prmEditCalcItem::DoEditCalcItem(grid.get(), caption, formula), ok);
        EXPECT_EQ(caption, ok ? "\u0627\u0644\u0642\u064a\u0645\u0629" : "Old");
        EXPECT_EQ(formula, QtyFormula());
        Application()->ProcessMessages();
    }
}

TEST(prmEditCalcItem, PicturesInBothDirections) {
    auto grid = prmGridsTesting::MakeGrid(2);
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        TprmEditCalcItemForm form;
        form.SetGrid(grid.get());
        form.CaptionEdit->SetText("\u0627\u0644\u0642\u064a\u0645\u0629");
        form.FormulaEdit->SetFormulaText(QtyFormula());
        // The form opens right to left by default; only the second pass needs a switch.
        if (!rtl) form.SetBiDiMode(bdLeftToRight);
        form.Show();
        const QImage image = form.Grab();
        EXPECT_EQ(image.width(), 380);
        kvtest::ExpectNotBlank(image);
        EXPECT_EQ(form.Widget()->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        kvtest::ExpectShownCaption(*form.Widget());
        if (const char* folder = std::getenv("KV_GRID_IMAGES"); folder != nullptr && *folder != '\0') {
            EXPECT_TRUE(image.save(QDir(folder).filePath(rtl ? "calc-item-rtl.png" : "calc-item-ltr.png")));
        }
        form.Hide();
    }
}
