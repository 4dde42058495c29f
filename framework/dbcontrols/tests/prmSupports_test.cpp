#include "framework/dbcontrols/prmSupports.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

class TLedgerForm : public TprmForm {
public:
    std::string ClassName() const override { return "TLedgerForm"; }
};

class prmSupports : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        prmEngines::Finalize();
        ::prmSupports::RegisterSupports();
    }
    void TearDown() override { prmEngines::Finalize(); }
    static void Write(TprmDefaultItems& Items, TControl* Control) {
        prmEngines::DefaultSupports()->WriteDefaults(&Items, Control, true);
    }
    static void Read(TprmDefaultItems& Items, TControl* Control) {
        prmEngines::DefaultSupports()->ReadDefaults(&Items, Control, true);
    }
};

} // namespace

TEST_F(prmSupports, ControlsRememberTheirValuesUnderTheirClassAndName) {
    TprmDefaultItems items;
    {
        TprmCheckBox check;
        check.SetName("PostNow");
        check.SetChecked(true);
        TprmSpinEdit copies;
        copies.SetName("Copies");
        copies.SetPosition(3);
        TprmEdit note;
        note.SetName("Note");
        note.SetText("ملاحظة طويلة");
        TprmDataEdit customer;
        customer.SetName("Customer");
        customer.SetText("1001 – شركة الأفق");
        customer.SetData(9007199254740993);
        for (TControl* control : std::initializer_list<TControl*>{&check, &copies, &note, &customer})
            Write(items, control);
    }
    EXPECT_EQ(items.AsString("TprmCheckBox.PostNow.Checked"), "True");
    EXPECT_EQ(items.AsInteger("TprmSpinEdit.Copies.Position"), 3);
    EXPECT_EQ(items.AsString("TprmEdit.Note.Text"), "ملاحظة طويلة");
    EXPECT_NE(items.Find("TprmEdit.Note.DroopyWidth"), nullptr);
    EXPECT_EQ(items.Find("TprmDataEdit.Customer.Text") != nullptr, true);
    EXPECT_EQ(items.Find("TprmDataEdit.Customer.Data")->Data().AsInt64(), 9007199254740993);

    TprmCheckBox check;
    check.SetName("PostNow");
    TprmSpinEdit copies;
    copies.SetName("Copies");
    TprmEdit note;
    note.SetName("Note");
    TprmDataEdit customer;
    customer.SetName("Customer");
    TprmEdit other;
    other.SetName("Other");
    other.SetText("unchanged");
    for (TControl* control : std::initializer_list<TControl*>{&check, &copies, &note, &customer, &other})
        Read(items, control);
    EXPECT_TRUE(check.Checked());
    EXPECT_EQ(copies.Position(), 3);
    EXPECT_EQ(note.Text(), "ملاحظة طويلة");
    EXPECT_EQ(customer.Data(), 9007199254740993);
    EXPECT_EQ(other.Text(), "unchanged") << "a missing item leaves the control as it is";
}

TEST_F(prmSupports, OnlyThePlainEditHasItsTextRemembered) {
    TprmDefaultItems items;
    TprmNumberEdit amount;
    amount.SetName("Amount");
    amount.SetText("12.5");
    Write(items, &amount);
    EXPECT_EQ(items.Find("TprmNumberEdit.Amount.Text"), nullptr);
    TprmDateEdit date;
    date.SetName("From");
    date.SetAsDate(rtl::EncodeDate(2025, 3, 5));
    Write(items, &date);
    EXPECT_EQ(items.AsString("TprmDateEdit.From.Date"), date.Text());
    EXPECT_EQ(items.Find("TprmDateEdit.From.Text"), nullptr);
}

TEST_F(prmSupports, AMaximisedFormKeepsItsNormalBoundsAndReopensMaximised) {
    TprmDefaultItems items;
    auto* form = TprmForm::CreateAs<TLedgerForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetBounds(40, 30, 500, 300);
    Write(items, form);
    EXPECT_EQ(items.AsInteger("TLedgerForm.Width"), 500);
    EXPECT_EQ(items.AsInteger("TLedgerForm.Left"), 40);
    EXPECT_FALSE(items.AsBoolean("TLedgerForm.Maximized"));

    form->Show();
    form->Widget()->showMaximized();
    Application()->ProcessMessages();
    if (form->Widget()->isMaximized()) {
        // Written last, found after the earlier items of the same names.
        TprmDefaultItems maximised;
        Write(maximised, form);
        EXPECT_TRUE(maximised.AsBoolean("TLedgerForm.Maximized"));
        EXPECT_EQ(maximised.Find("TLedgerForm.Width"), nullptr) << "the normal bounds stay as they were";
    }
    // The stored place and size of the last normal showing, and the maximised flag.
    TprmDefaultItems stored;
    stored.CreateDefault("TLedgerForm.Width", Int64(520));
    stored.CreateDefault("TLedgerForm.Height", Int64(310));
    stored.CreateDefault("TLedgerForm.Left", Int64(-20));
    stored.CreateDefault("TLedgerForm.Top", Int64(25));
    stored.CreateDefault("TLedgerForm.Maximized", true);
    auto* again = TprmForm::CreateAs<TLedgerForm>();
    again->UpdateParams(prmClasses::MakeParams());
    Read(stored, again);
    EXPECT_EQ(again->Width(), 520);
    EXPECT_EQ(again->Height(), 310);
    EXPECT_EQ(again->Left(), 0) << "a negative left becomes 0";
    EXPECT_EQ(again->Top(), 25);
    EXPECT_TRUE(again->Params()->GetParam("ShowMaximized")->GetAsBoolean());

    auto* dialog = TprmForm::CreateAs<TLedgerForm>();
    dialog->UpdateParams(prmClasses::MakeParams());
    dialog->SetBorderStyle(bsDialog);
    dialog->SetBounds(0, 0, 300, 200);
    Read(stored, dialog);
    EXPECT_EQ(dialog->Width(), 300) << "a dialog keeps its designed size";
    EXPECT_EQ(dialog->Top(), 25) << "and takes its stored place";
    EXPECT_FALSE(dialog->Params()->GetParam("ShowMaximized")->GetAsBoolean());
    form->Close();
    again->Close();
    dialog->Close();
    Application()->ProcessMessages();
}
