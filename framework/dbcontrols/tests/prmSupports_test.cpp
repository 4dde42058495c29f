#include "framework/dbcontrols/prmSupports.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/grids/prmGrids.h"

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

// A grid class that two places of a form use.
class TOrdersGrid : public TprmGrid {
public:
    std::string ClassName() const override { return "TOrdersGrid"; }
};

std::unique_ptr<TOrdersGrid> OrdersGrid(const std::string& vName) {
    auto grid = rtl::New<TOrdersGrid>();
    grid->SetName(vName);
    for (const char* column : {"Code", "Customer", "Amount", "_Key"})
        TprmCustomColumn::AutoCreate<TprmStdColumn>(grid.get(), column, column, 80, "");
    return grid;
}

std::vector<std::string> ColumnOrder(const TprmCustomGrid& vGrid) {
    std::vector<std::string> names;
    for (Integer i = 0; i < vGrid.Columns()->Count(); ++i)
        names.push_back(vGrid.Columns()->Column(i)->Name());
    return names;
}

} // namespace

TEST_F(prmSupports, TwoGridsOfOneClassShareTheirLayout) {
    TprmDefaultItems items;
    {
        auto upper = OrdersGrid("Upper");
        upper->Columns()->Column(1)->SetWidth(240);
        upper->Columns()->Column(1)->SetCaption("العميل");
        upper->Columns()->Column(3)->SetVisible(false);
        upper->Columns()->Column(0)->SetCellColor(0x00E0FFFF);
        upper->Columns()->Column(2)->SetIndex(0); // Amount first
        upper->SetOddColor(0x00F0F0F0);
        upper->SetGridLines(glHorizontal);
        upper->SetRows(40);
        Write(items, upper.get());
    }
    EXPECT_EQ(items.AsInteger("TOrdersGrid.Amount.Index"), 0);
    EXPECT_NE(items.Find("TOrdersGrid.Customer.Caption"), nullptr);
    EXPECT_EQ(items.Find("TOrdersGrid._Key.Caption"), nullptr) << "a \"_\" column keeps its caption to itself";
    EXPECT_NE(items.Find("TOrdersGrid._Key.Visible"), nullptr);

    auto lower = OrdersGrid("Lower");
    Read(items, lower.get());
    EXPECT_EQ(ColumnOrder(*lower), (std::vector<std::string>{"Amount", "Code", "Customer", "_Key"}));
    const TprmCustomColumn* customer = lower->Columns()->Column(2);
    EXPECT_EQ(customer->Width(), 240);
    EXPECT_EQ(customer->Caption(), "العميل");
    EXPECT_FALSE(lower->Columns()->Column(3)->Visible());
    EXPECT_EQ(lower->Columns()->Column(1)->CellColor(), 0x00E0FFFF);
    EXPECT_EQ(lower->OddColor(), 0x00F0F0F0);
    EXPECT_EQ(lower->GridLines(), glHorizontal);
    EXPECT_EQ(lower->Rows(), 40);
}

TEST_F(prmSupports, StrayAndPartialColumnPositions) {
    struct TCase {
        const char* Title;
        std::vector<std::pair<const char*, Int64>> Positions;
        std::vector<std::string> Order;
    };
    const TCase cases[] = {
        {"a position outside the columns is ignored", {{"Code", 7}, {"Customer", -1}},
         {"Code", "Customer", "Amount", "_Key"}},
        {"positions for some columns move them to the front in their order", {{"Amount", 0}, {"Code", 1}},
         {"Amount", "Code", "Customer", "_Key"}},
        {"the first column to claim a position keeps it", {{"Code", 1}, {"Amount", 1}, {"_Key", 0}},
         {"_Key", "Code", "Customer", "Amount"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TprmDefaultItems items;
        for (const auto& [name, position] : c.Positions)
            items.CreateDefault(std::string("TOrdersGrid.") + name + ".Index", position);
        auto grid = OrdersGrid("Orders");
        Read(items, grid.get());
        EXPECT_EQ(ColumnOrder(*grid), c.Order);
    }
}

TEST_F(prmSupports, AComboBoxRemembersItsPosition) {
    TprmDefaultItems items;
    {
        TprmComboBox box;
        box.SetName("Branch");
        box.Items()->Add("الرياض");
        box.Items()->Add("جدة");
        box.SetItemIndex(1);
        Write(items, &box);
    }
    EXPECT_EQ(items.AsInteger("TprmComboBox.Branch.ItemIndex"), 1);
    TprmComboBox box;
    box.SetName("Branch");
    box.Items()->Add("الرياض");
    box.Items()->Add("جدة");
    Read(items, &box);
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(box.Text(), "جدة");
}

TEST_F(prmSupports, TheSupportsAreRegisteredInTheirOrder) {
    // The form's two supports and then the others, a combo box's last.
    auto grid = OrdersGrid("Orders");
    const TprmDefaultSupportClass* found = prmEngines::DefaultSupports()->FindSupport(grid.get());
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->PartialRuns) << "the grid takes part in partial runs";
    EXPECT_EQ(prmEngines::DefaultSupports()->Count(), 9);
    EXPECT_EQ(&prmEngines::DefaultSupports()->Items(1), found);
}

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
