// The formula designer: building a formula from variables, literals,
// operators and levels, the filtered variable list and its keys, and the
// dialog run modally through EditFormula and the formula edit.

#include "framework/grids/prmDesignFormula.h"

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/controls/tests/prmCtrlsTestInputBox.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string Quantity = "\u0627\u0644\u0643\u0645\u064a\u0629";                 // الكمية
const std::string Price = "\u0633\u0639\u0631 \u0627\u0644\u0648\u062d\u062f\u0629"; // سعر الوحدة
const std::string Discount = "\u0627\u0644\u062d\u0633\u0645";                       // الحسم

using prmCtrlsTest::TInputBoxer;

void RegisterVariables(TprmFormula& Formula) {
    Formula.Variables().RegisterVar("Quantity", Quantity, [](TprmFormulaVarItem*) { return Variant(4); });
    Formula.Variables().RegisterVar("Price", Price, [](TprmFormulaVarItem*) { return Variant(250); });
    Formula.Variables().RegisterVar("Discount", Discount, [](TprmFormulaVarItem*) { return Variant(10); });
}

// The application exists before the fixture's form is made.
struct TApplicationFirst {
    TApplicationFirst() { tkForms::EnsureApplication(); }
};

class prmDesignFormulaForm : public ::testing::Test, private TApplicationFirst {
protected:
    void SetUp() override {
        RegisterVariables(*Form.GetFormula());
        Form.LoadVariables();
    }
    void TearDown() override { prmClasses::FinalizeMsgBox(); }

    // Adds the variable at that line of the variable list.
    void Pick(Integer Line) {
        Form.VarListBox->SetItemIndex(Line);
        Form.RegisterSelectedVariable();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (Integer i = 0; i < Form.List->Count(); ++i)
            lines.push_back(Form.List->Items()->Items(i)->Text());
        return lines;
    }
    std::vector<std::string> Variables() const {
        std::vector<std::string> lines;
        for (Integer i = 0; i < Form.VarListBox->Count(); ++i)
            lines.push_back(Form.VarListBox->Items()->Items(i)->Text());
        return lines;
    }
    void PressIn(TWinControl& Control, int QtKey) {
        QWidget* target = Control.Widget();
        if (auto* edit = dynamic_cast<TprmCustomEdit*>(&Control)) target = edit->LineEdit();
        QKeyEvent press(QEvent::KeyPress, QtKey, Qt::NoModifier, QtKey == Qt::Key_Return ? "\r" : "");
        QCoreApplication::sendEvent(target, &press);
    }

    TDesignFormulaForm Form;
};

using Texts = std::vector<std::string>;

TEST_F(prmDesignFormulaForm, TheFormIsARightToLeftDialogWithTheOperatorsInTheirTags) {
    EXPECT_EQ(Form.Caption(), "\u0645\u0639\u0627\u062f\u0644\u0629");
    EXPECT_EQ(Form.BiDiMode(), bdRightToLeft);
    EXPECT_TRUE(Form.KeyPreview());
    const TprmButton* buttons[] = {Form.opAddBtn, Form.opSubBtn, Form.opMulBtn, Form.opDivBtn, Form.opModBtn};
    for (Int64 tag = 0; tag < 5; ++tag)
        EXPECT_EQ(buttons[tag]->Tag(), tag);
    EXPECT_EQ(Form.opModBtn->Caption(), "%");
    EXPECT_EQ(Form.opMulBtn->Sign(), sinCross);
    EXPECT_EQ(Form.ApplyBtn->ModalResult(), mrOk);
    EXPECT_TRUE(Form.CloseBtn->Cancel());
    EXPECT_TRUE(Form.FormulaEdit->ReadOnly());
    EXPECT_FALSE(Form.FormulaEdit->TabStop());
    EXPECT_EQ(Form.FilterEdit->BiDiMode(), bdLeftToRight);
    // Right to left the variables sit on the right of the formula.
    EXPECT_GT(Form.VarListBox->Left(), Form.List->Left());
    EXPECT_EQ(Variables(), (Texts{Quantity, Price, Discount}));
}

TEST_F(prmDesignFormulaForm, QuantityTimesPriceShowsBothCaptionsJoinedByAStar) {
    Pick(0);
    Pick(1);
    EXPECT_EQ(Lines(), (Texts{Quantity, Price}));
    EXPECT_EQ(Form.List->ItemIndex(), 0); // the first line added was selected and stays so
    Form.List->SetItemIndex(1);
    Form.opMulBtn->Click();
    EXPECT_EQ(Form.GetFormula()->Items(1)->Action(), dopMul);
    EXPECT_EQ(Form.FormulaEdit->Text(), Quantity + " * " + Price);
    EXPECT_EQ(Form.GetFormula()->AsCurrency(), Currency(1000));
    // Every operator button sets its own operator.
    struct Case {
        TprmButton* Button;
        TprmOperator Operator;
        const char* Joint;
    } const cases[] = {{Form.opSubBtn, dopSub, " - "},
                       {Form.opDivBtn, dopDiv, " / "},
                       {Form.opModBtn, dopMod, " % "},
                       {Form.opAddBtn, dopAdd, " + "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Joint);
        c.Button->Click();
        EXPECT_EQ(Form.GetFormula()->Items(1)->Action(), c.Operator);
        EXPECT_EQ(Form.FormulaEdit->Text(), Quantity + c.Joint + Price);
    }
}

TEST_F(prmDesignFormulaForm, RaisedLevelsShowInParenthesesWithinTheirBounds) {
    Pick(0);
    Pick(1);
    Pick(2);
    Form.List->SetItemIndex(1);
    Form.opAddLevelBtn->Click();
    Form.List->SetItemIndex(2);
    Form.opAddLevelBtn->Click();
    EXPECT_EQ(Form.FormulaEdit->Text(), Form.GetFormula()->DisplayText());
    const std::string text = Form.FormulaEdit->Text();
    EXPECT_LT(text.find(Quantity), text.find('('));
    EXPECT_LT(text.find('('), text.find(Price));
    EXPECT_LT(text.find(Discount), text.rfind(')'));
    EXPECT_EQ(Form.List->Items()->Items(1)->Level(), 1);
    EXPECT_EQ(Form.List->Items()->Items(2)->Level(), 1);
    EXPECT_EQ(Form.List->ItemIndex(), 2); // the selection stays where it was

    // Lowering level 0 does nothing; raising stops at 8.
    Form.List->SetItemIndex(0);
    Form.opSubLevelBtn->Click();
    EXPECT_EQ(Form.GetFormula()->Items(0)->Level(), 0);
    for (int i = 0; i < 12; ++i)
        Form.opAddLevelBtn->Click();
    EXPECT_EQ(Form.GetFormula()->Items(0)->Level(), 8);
    EXPECT_EQ(Form.List->Items()->Items(0)->Level(), 8);
    Form.opSubLevelBtn->Click();
    EXPECT_EQ(Form.GetFormula()->Items(0)->Level(), 7);
}

TEST_F(prmDesignFormulaForm, ButtonsWithoutASelectedOperandDoNothing) {
    Pick(0);
    Form.List->SetItemIndex(-1);
    const std::string before = Form.GetFormula()->GetAsString();
    for (TprmButton* button :
         {Form.opMulBtn, Form.opAddLevelBtn, Form.ExchangeUpBtn, Form.ExchangeDownBtn, Form.DeleteItemBtn})
        button->Click();
    EXPECT_EQ(Form.GetFormula()->GetAsString(), before);
    Form.VarListBox->SetItemIndex(-1);
    Form.RegisterSelectedVariable();
    EXPECT_EQ(Form.GetFormula()->Count(), 1);
}

TEST_F(prmDesignFormulaForm, OperandsMoveUpAndDownButNotPastTheEnds) {
    Pick(0);
    Pick(1);
    Pick(2);
    Form.List->SetItemIndex(0);
    Form.ExchangeUpBtn->Click();
    EXPECT_EQ(Lines(), (Texts{Quantity, Price, Discount}));
    Form.List->SetItemIndex(2);
    Form.ExchangeDownBtn->Click();
    EXPECT_EQ(Lines(), (Texts{Quantity, Price, Discount}));
    Form.ExchangeUpBtn->Click();
    EXPECT_EQ(Lines(), (Texts{Quantity, Discount, Price}));
    EXPECT_EQ(Form.List->ItemIndex(), 1); // the selection moved with it
    Form.ExchangeDownBtn->Click();
    EXPECT_EQ(Lines(), (Texts{Quantity, Price, Discount}));
    EXPECT_EQ(Form.List->ItemIndex(), 2);
}

TEST_F(prmDesignFormulaForm, DeleteRemovesTheSelectedOperandAndSelectsTheOneBefore) {
    Pick(0);
    Pick(1);
    Pick(2);
    Form.List->SetItemIndex(1);
    Form.DeleteItemBtn->Click();
    EXPECT_EQ(Lines(), (Texts{Quantity, Discount}));
    EXPECT_EQ(Form.List->ItemIndex(), 0);
    // The Delete key in the list does the same; with Shift it does not.
    Form.List->SetItemIndex(1);
    Word key = tkKeys::VkDelete;
    Form.List->KeyDown(key, TShiftState{ssShift});
    EXPECT_EQ(Form.List->Count(), 2);
    key = tkKeys::VkDelete;
    Form.List->KeyDown(key, {});
    EXPECT_EQ(Lines(), Texts{Quantity});
    EXPECT_EQ(Form.FormulaEdit->Text(), Quantity);
}

TEST_F(prmDesignFormulaForm, ALiteralIsAskedFromZeroAndAnEmptyAnswerAddsNothing) {
    auto boxer = std::make_shared<TInputBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    Pick(0);
    boxer->Answer = "1.15";
    Form.AddValueBtn->Click();
    EXPECT_EQ(boxer->Prompts, Texts{"\u0627\u062f\u062e\u0644 \u0627\u0644\u0642\u064a\u0645\u0629"});
    EXPECT_EQ(boxer->Presets, Texts{"0"});
    EXPECT_EQ(Lines(), (Texts{Quantity, "1.15"}));
    EXPECT_EQ(Form.GetFormula()->Items(1)->Value(), "1.15");
    EXPECT_EQ(Form.GetFormula()->Items(1)->Name(), "");
    boxer->Answer = "";
    Form.AddValueBtn->Click();
    boxer->Answer = "7";
    boxer->Cancel = true;
    Form.AddValueBtn->Click();
    EXPECT_EQ(Form.List->Count(), 2);
    // A variable that is gone shows as an error.
    Form.GetFormula()->RegisterItem("Vanished");
    EXPECT_EQ(Lines().back(), "#ERROR#");
}

TEST_F(prmDesignFormulaForm, TheFilterNarrowsTheVariablesAndTheKeysPickFromThem) {
    Form.Show();
    Form.FilterEdit->SetText("\u0645"); // "م": in Quantity and Discount
    EXPECT_EQ(Variables(), (Texts{Quantity, Discount}));
    Form.FilterEdit->SetText("\u0633\u0639\u0631"); // "سعر"
    EXPECT_EQ(Variables(), Texts{Price});
    Form.FilterEdit->SetText("Price"); // captions, not names, are searched
    EXPECT_TRUE(Variables().empty());
    Form.FilterEdit->SetText("\u0645");
    Form.VarListBox->SetItemIndex(0);
    Form.FilterEdit->SetFocus();
    PressIn(*Form.FilterEdit, Qt::Key_Down);
    EXPECT_EQ(Form.VarListBox->ItemIndex(), 1);
    PressIn(*Form.FilterEdit, Qt::Key_Down); // not past the last line
    EXPECT_EQ(Form.VarListBox->ItemIndex(), 1);
    PressIn(*Form.FilterEdit, Qt::Key_Return);
    EXPECT_EQ(Lines(), Texts{Discount});
    PressIn(*Form.FilterEdit, Qt::Key_Up);
    PressIn(*Form.FilterEdit, Qt::Key_Up); // not above the first line
    EXPECT_EQ(Form.VarListBox->ItemIndex(), 0);
    PressIn(*Form.FilterEdit, Qt::Key_Return);
    EXPECT_EQ(Lines(), (Texts{Discount, Quantity}));
    EXPECT_EQ(Form.FilterEdit->Text(), "\u0645"); // the keys never reached the field
    // A double click or the space bar in the variable list adds too.
    Form.VarListBox->DblClick();
    std::string space = " ";
    Form.VarListBox->KeyPress(space);
    EXPECT_EQ(Lines().size(), 4u);
    Form.Hide();
}

// The designer that EditFormula opened.
TDesignFormulaForm* OpenDesigner() {
    TApplication* app = Application();
    for (int i = app->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TDesignFormulaForm*>(app->Forms(i)); form && form->Visible()) return form;
    return nullptr;
}

TEST(prmDesignFormulaDialog, CloseKeepsTheCallersFormulaAndApplyCopiesItBack) {
    tkForms::EnsureApplication();
    auto formula = rtl::New<TprmFormula>();
    RegisterVariables(*formula);
    formula->RegisterItem("Quantity");
    const std::string before = formula->GetAsString();
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "apply" : "close");
        TThread::Queue([apply] {
            TDesignFormulaForm* form = OpenDesigner();
            ASSERT_NE(form, nullptr);
            ASSERT_EQ(form->List->Count(), 1); // the caller's operand, loaded
            form->VarListBox->SetItemIndex(1);
            form->RegisterSelectedVariable();
            form->List->SetItemIndex(1);
            form->opMulBtn->Click();
            (apply ? static_cast<TprmButton*>(form->ApplyBtn) : form->CloseBtn)->Click();
        });
        EXPECT_EQ(prmDesignFormula::EditFormula(*formula), apply);
        Application()->ProcessMessages(); // the dialog frees itself
        if (!apply) {
            EXPECT_EQ(formula->GetAsString(), before);
        }
    }
    ASSERT_EQ(formula->Count(), 2);
    EXPECT_EQ(formula->Items(1)->Action(), dopMul);
    EXPECT_EQ(formula->DisplayText(), Quantity + " * " + Price);
    EXPECT_EQ(formula->AsCurrency(), Currency(1000)); // the caller's own variables still answer
}

TEST(prmDesignFormulaDialog, TheFormulaEditOpensTheDesigner) {
    tkForms::EnsureApplication();
    TprmFormulaEdit edit;
    edit.OnCreateFormula = [](TprmFormulaEdit*) {
        auto formula = rtl::New<TprmFormula>();
        RegisterVariables(*formula);
        return formula;
    };
    TThread::Queue([] {
        TDesignFormulaForm* form = OpenDesigner();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->List->Count(), 0); // an empty formula
        form->VarListBox->SetItemIndex(2);
        form->RegisterSelectedVariable();
        form->ApplyBtn->Click();
    });
    edit.EditButtonClick();
    Application()->ProcessMessages();
    EXPECT_EQ(edit.Text(), Discount);
    EXPECT_FALSE(edit.FormulaText().empty());

    // Applying an empty formula clears the text.
    TThread::Queue([] {
        TDesignFormulaForm* form = OpenDesigner();
        ASSERT_NE(form, nullptr);
        form->List->SetItemIndex(0);
        form->DeleteItem();
        form->ApplyBtn->Click();
    });
    edit.EditButtonClick();
    Application()->ProcessMessages();
    EXPECT_EQ(edit.FormulaText(), "");
    EXPECT_EQ(edit.Text(), "");
}

// The designer in both directions with Arabic captions; the images go to
// KV_GRID_IMAGES when it is set.
TEST(prmDesignFormulaDialog, ImagesOfTheDesigner) {
    tkForms::EnsureApplication();
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        TDesignFormulaForm form;
        if (!rtl) form.SetBiDiMode(bdLeftToRight);
        RegisterVariables(*form.GetFormula());
        TprmFormula& formula = *form.GetFormula();
        formula.RegisterItem("Quantity");
        formula.RegisterItem("Price")->SetAction(dopMul);
        formula.RegisterItem("Discount")->SetAction(dopSub);
        formula.Items(2)->IncLevel();
        formula.RegisterFixed("1.15")->SetAction(dopMul);
        form.Show();
        QCoreApplication::processEvents();
        form.List->SetItemIndex(1);
        const QImage image = form.Grab();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(form.VarListBox->Count(), 3);
        EXPECT_EQ(form.List->Count(), 4);
        EXPECT_EQ(form.VarListBox->Left() > form.List->Left(), rtl);
        if (const char* folder = std::getenv("KV_GRID_IMAGES")) {
            EXPECT_TRUE(
                image.save(QDir(folder).filePath(rtl ? "formula-designer-rtl.png" : "formula-designer-ltr.png")));
        }
        form.Hide();
    }
}

} // namespace
