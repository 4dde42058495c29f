/*
 * Checks two kinds of supports: those that keep a control's settings as named items in
 * TprmDefaultItems, and those that put translated texts into controls. A settings test writes one
 * control, looks at the stored names, then reads the items into a fresh control and compares. A
 * language test fills the store with translations, reads them into controls and, in some cases,
 * captures what the writing side would hand to the store. Both fixtures work on shared engine or
 * language state, so each sets it up before a test and finalises it afterwards. Settings of the
 * grid and the forms are found by class name, those of the other controls by class and name, so
 * the strings returned by ClassName are part of what is tested.
 */
#include "framework/dbcontrols/prmSupports.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QWidget>

namespace {

// The class name is the prefix of the stored items, as in "TLedgerForm.Width", so the string must
// stay in step with the names the test looks up.
class TLedgerForm : public TprmForm {
public:
    std::string ClassName() const override { return "TLedgerForm"; }
};

// Inside this class the bare name prmSupports means the fixture itself, so the library's functions
// need the leading "::".
class prmSupports : public ::testing::Test {
protected:
    // Finalize runs before RegisterSupports so that registration starts from a finalised state
    // whatever ran earlier; one test counts the registered supports exactly.
    void SetUp() override {
        tkForms::EnsureApplication();
        prmEngines::Finalize();
        ::prmSupports::RegisterSupports();
    }
    void TearDown() override { prmEngines::Finalize(); }
    // Goes through the registered list instead of naming a support, so each test also checks that
    // the list finds the right support for the control's class. Read does the same for the other
    // direction.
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
    // Layout items are named after this string and not after the grid's own name, which lets one
    // grid read what another wrote.
    std::string ClassName() const override { return "TOrdersGrid"; }
};

// Tests address the columns by position, so the order here is fixed: Code is 0, Customer 1, Amount
// 2 and _Key 3. Adding or moving a column shifts the numbers in most grid tests.
std::unique_ptr<TOrdersGrid> OrdersGrid(const std::string& vName) {
    auto grid = rtl::New<TOrdersGrid>();
    grid->SetName(vName);
    // The column's name also serves as its first caption and title, so a text that was not changed
    // can be recognised by being equal to the name.
    for (const char* column : {"Code", "Customer", "Amount", "_Key"})
        TprmCustomColumn::AutoCreate<TprmStdColumn>(grid.get(), column, column, 80, "");
    return grid;
}

// Lists the names by current position, so comparing the result with a list checks the order and
// the number of columns at once.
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
        // Must stay the last column change: afterwards Amount is 0, Code 1 and Customer 2, so the
        // positions used in the lines above would name other columns.
        upper->Columns()->Column(2)->SetIndex(0); // Amount first
        upper->SetOddColor(0x00F0F0F0);
        upper->SetGridLines(glHorizontal);
        upper->SetRows(40);
        Write(items, upper.get());
    }
    // Amount was created at position 2, so the 0 shows that the position at the time of writing is
    // stored.
    EXPECT_EQ(items.AsInteger("TOrdersGrid.Amount.Index"), 0);
    EXPECT_NE(items.Find("TOrdersGrid.Customer.Caption"), nullptr);
    EXPECT_EQ(items.Find("TOrdersGrid._Key.Caption"), nullptr) << "a \"_\" column keeps its caption to itself";
    EXPECT_NE(items.Find("TOrdersGrid._Key.Visible"), nullptr);

    // The name differs from "Upper" on purpose: the items are found although nothing but the class
    // is the same.
    auto lower = OrdersGrid("Lower");
    Read(items, lower.get());
    EXPECT_EQ(ColumnOrder(*lower), (std::vector<std::string>{"Amount", "Code", "Customer", "_Key"}));
    // Customer was created at position 1 and stands at 2 now that Amount has moved in front of it.
    const TprmCustomColumn* customer = lower->Columns()->Column(2);
    EXPECT_EQ(customer->Width(), 240);
    EXPECT_EQ(customer->Caption(), "العميل");
    EXPECT_FALSE(lower->Columns()->Column(3)->Visible());
    // The colour was set on Code while it was at position 0. It has to follow the column to
    // position 1, which shows that settings belong to the column's name and not to its place.
    EXPECT_EQ(lower->Columns()->Column(1)->CellColor(), 0x00E0FFFF);
    EXPECT_EQ(lower->OddColor(), 0x00F0F0F0);
    EXPECT_EQ(lower->GridLines(), glHorizontal);
    EXPECT_EQ(lower->Rows(), 40);
}

TEST_F(prmSupports, AGridsCalculatedColumnsTravelWithItsLayout) {
    // The formula is stored as the text it is; the grid shows nothing for one
    // it cannot read, which is enough to see it travel unchanged.
    const std::string formula = "TprmFormula { Items = { } }";
    TprmDefaultItems items;
    {
        auto upper = OrdersGrid("Upper");
        upper->CalcItems()->CreateCalcItem("الصافي", formula);
        // An empty formula is used here for an item that matters only by its caption.
        upper->CalcItems()->CreateCalcItem("Margin", "");
        Write(items, upper.get());
    }
    EXPECT_EQ(items.AsString("TOrdersGrid.CalcItem0.Caption"), "الصافي");
    EXPECT_EQ(items.AsString("TOrdersGrid.CalcItem0.Formula"), formula);
    // Items are numbered from 0 in the order they were created, and the reading side relies on
    // that numbering.
    EXPECT_EQ(items.AsString("TOrdersGrid.CalcItem1.Caption"), "Margin");

    auto lower = OrdersGrid("Lower");
    // Gives the grid an item and a column of its own before reading. A read that added to them
    // would end with three items instead of two.
    lower->CalcItems()->CreateCalcItem("Old", "");
    lower->RecreateCalcComumns();
    Read(items, lower.get());
    // An assertion that stops the test, because the lines below index both items.
    ASSERT_EQ(lower->CalcItems()->Count(), 2) << "the stored items replace the grid's own";
    EXPECT_EQ(lower->CalcItems()->Items(0)->Caption(), "الصافي");
    EXPECT_EQ(lower->CalcItems()->Items(0)->Formula(), formula);
    const std::vector<std::string> order = ColumnOrder(*lower);
    // Four created columns plus two calculated ones make six. A column left over from "Old" would
    // make it seven.
    ASSERT_EQ(order.size(), 6U) << "the calculated columns are made again, after the grid's own";
    EXPECT_EQ(order[4], lower->CalcItems()->Items(0)->Name());
    EXPECT_EQ(order[5], lower->CalcItems()->Items(1)->Name());

    // A caption stored twice keeps its first item; numbering stops at a gap.
    TprmDefaultItems doubled;
    doubled.CreateDefault("TOrdersGrid.CalcItem0.Caption", std::string("Net"));
    // Differs from "Net" in case alone and still counts as the same caption, so it is dropped and
    // "Tax" from CalcItem2 becomes Items(1).
    doubled.CreateDefault("TOrdersGrid.CalcItem1.Caption", std::string("NET"));
    doubled.CreateDefault("TOrdersGrid.CalcItem2.Caption", std::string("Tax"));
    // There is no CalcItem3, so reading ends after CalcItem2 and this item is not reached. Of the
    // four stored captions two remain: Net and Tax.
    doubled.CreateDefault("TOrdersGrid.CalcItem4.Caption", std::string("Beyond the gap"));
    auto third = OrdersGrid("Third");
    Read(doubled, third.get());
    ASSERT_EQ(third->CalcItems()->Count(), 2);
    EXPECT_EQ(third->CalcItems()->Items(0)->Caption(), "Net");
    EXPECT_EQ(third->CalcItems()->Items(1)->Caption(), "Tax");
}

TEST_F(prmSupports, StrayAndPartialColumnPositions) {
    // Positions lists the stored Index items, and a column that is not listed has none. Order is
    // the full column order expected after reading.
    struct TCase {
        const char* Title;
        std::vector<std::pair<const char*, Int64>> Positions;
        std::vector<std::string> Order;
    };
    // In the last case Code claims 1, Amount asks for 1 as well and is refused, and _Key takes 0.
    // That gives _Key, Code, and then the columns without a place of their own, Customer and
    // Amount, in the order they were created.
    const TCase cases[] = {
        {"a position outside the columns is ignored",
         {{"Code", 7}, {"Customer", -1}},
         {"Code", "Customer", "Amount", "_Key"}},
        {"positions for some columns move them to the front in their order",
         {{"Amount", 0}, {"Code", 1}},
         {"Amount", "Code", "Customer", "_Key"}},
        {"the first column to claim a position keeps it",
         {{"Code", 1}, {"Amount", 1}, {"_Key", 0}},
         {"_Key", "Code", "Customer", "Amount"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TprmDefaultItems items;
        // Stores nothing but Index items, so the other column settings are missing and reading has
        // to cope with a partial layout.
        for (const auto& [name, position] : c.Positions)
            items.CreateDefault(std::string("TOrdersGrid.") + name + ".Index", position);
        // A new grid for each case, since a reordered one would change the starting order of the
        // next.
        auto grid = OrdersGrid("Orders");
        Read(items, grid.get());
        EXPECT_EQ(ColumnOrder(*grid), c.Order);
    }
}

TEST_F(prmSupports, AComboBoxRemembersItsPosition) {
    TprmDefaultItems items;
    {
        // The box lives in an inner scope, so the second box can get its position from the stored
        // items alone.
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
    // The entries are added before reading because the stored value is a position: 1 means the
    // second entry, and Text can be "جدة" only if the list already holds it.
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
    // Changes whenever a support is added to or removed from the registration, so this number has
    // to be updated together with it.
    EXPECT_EQ(prmEngines::DefaultSupports()->Count(), 9);
    // Compares addresses: the grid must be served by the very entry at position 1, not by an equal
    // one elsewhere in the list.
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
        // This is 2^53 + 1, the smallest positive whole number a double cannot hold. If the value
        // passed through floating point on its way it would come back as 9007199254740992 and the
        // checks would fail.
        customer.SetData(9007199254740993);
        // The list type is spelled out because the addresses have four different pointer types,
        // from which no common element type could be deduced.
        for (TControl* control : std::initializer_list<TControl*>{&check, &copies, &note, &customer})
            Write(items, control);
    }
    // A check box's state reads back as the text "True", so the spelling and the case of the word
    // count.
    EXPECT_EQ(items.AsString("TprmCheckBox.PostNow.Checked"), "True");
    EXPECT_EQ(items.AsInteger("TprmSpinEdit.Copies.Position"), 3);
    EXPECT_EQ(items.AsString("TprmEdit.Note.Text"), "ملاحظة طويلة");
    // The drop-down width is stored even though no size was set on this edit.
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
    // Same class as "Note" but without stored items, so it shows that the name is part of the
    // lookup.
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

// An edit's drop-down opens again at the size it was left at; an edit with
// no stored size keeps its own.
TEST_F(prmSupports, EditsGetTheirDropDownSizesBack) {
    TprmDefaultItems items;
    {
        TprmEdit note;
        note.SetName("Note");
        note.SetDroopySize({420, 250});
        TprmDataEdit customer;
        customer.SetName("Customer");
        customer.SetDroopySize({640, 380});
        Write(items, &note);
        Write(items, &customer);
    }
    EXPECT_EQ(items.AsInteger("TprmEdit.Note.DroopyWidth"), 420);
    EXPECT_EQ(items.AsInteger("TprmEdit.Note.DroopyHeight"), 250);
    EXPECT_EQ(items.AsInteger("TprmDataEdit.Customer.DroopyWidth"), 640);
    // The unique_ptr makes a row impossible to copy, so the loop takes rows by reference. The edit
    // can still be changed through a const row, because constness stops at the pointer.
    const struct {
        const char* What;
        std::unique_ptr<TprmCustomEdit> Edit;
        const char* Name;
        Integer Width, Height;
    } cases[] = {{"a plain edit", std::make_unique<TprmEdit>(), "Note", 420, 250},
                 {"a data edit", std::make_unique<TprmDataEdit>(), "Customer", 640, 380}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Edit->SetName(c.Name);
        // Guards the test itself: if a new edit already had the expected width, the checks after
        // Read would pass without anything having been read.
        ASSERT_NE(c.Edit->DroopyWidth(), c.Width);
        Read(items, c.Edit.get());
        EXPECT_EQ(c.Edit->DroopyWidth(), c.Width);
        EXPECT_EQ(c.Edit->DroopyHeight(), c.Height);
    }
    TprmEdit other;
    other.SetName("Other");
    // Takes the edit's own size before reading, so the test does not depend on what the default
    // size is.
    const Integer width = other.DroopyWidth(), height = other.DroopyHeight();
    Read(items, &other);
    EXPECT_EQ(other.DroopyWidth(), width);
    EXPECT_EQ(other.DroopyHeight(), height);
}

TEST_F(prmSupports, OnlyThePlainEditHasItsTextRemembered) {
    TprmDefaultItems items;
    TprmNumberEdit amount;
    amount.SetName("Amount");
    // The text is set so that its absence from the items comes from the rule and not from an empty
    // edit.
    amount.SetText("12.5");
    Write(items, &amount);
    EXPECT_EQ(items.Find("TprmNumberEdit.Amount.Text"), nullptr);
    TprmDateEdit date;
    date.SetName("From");
    date.SetAsDate(rtl::EncodeDate(2025, 3, 5));
    Write(items, &date);
    // A date edit is stored under Date, not Text. Comparing with the edit's own text keeps the
    // check independent of the date format in use.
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
    // The flag is written for a normal form too, as false, next to the bounds.
    EXPECT_FALSE(items.AsBoolean("TLedgerForm.Maximized"));

    form->Show();
    form->Widget()->showMaximized();
    Application()->ProcessMessages();
    // Whether a window really becomes maximised is up to the window system, so these checks run
    // only where it did.
    if (form->Widget()->isMaximized()) {
        // Written last, found after the earlier items of the same names.
        TprmDefaultItems maximised;
        // Uses a new, empty list. In the first one Width would still be found as 500, and nothing
        // would show that a maximised form leaves it out.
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
    // The params are in place before reading, because the maximised state is handed over through
    // them and checked there below.
    again->UpdateParams(prmClasses::MakeParams());
    Read(stored, again);
    EXPECT_EQ(again->Width(), 520);
    EXPECT_EQ(again->Height(), 310);
    EXPECT_EQ(again->Left(), 0) << "a negative left becomes 0";
    EXPECT_EQ(again->Top(), 25);
    // Reading does not maximise the form at once; it leaves the request in the params while the
    // form has not been shown.
    EXPECT_TRUE(again->Params()->GetParam("ShowMaximized")->GetAsBoolean());

    auto* dialog = TprmForm::CreateAs<TLedgerForm>();
    dialog->UpdateParams(prmClasses::MakeParams());
    // Has to come before Read, since the border style decides whether the stored size applies.
    dialog->SetBorderStyle(bsDialog);
    // The bounds differ from the stored ones in size and in top, so a kept value can be told from
    // a taken one: width 300 against 520, top 0 against 25.
    dialog->SetBounds(0, 0, 300, 200);
    Read(stored, dialog);
    EXPECT_EQ(dialog->Width(), 300) << "a dialog keeps its designed size";
    EXPECT_EQ(dialog->Top(), 25) << "and takes its stored place";
    EXPECT_FALSE(dialog->Params()->GetParam("ShowMaximized")->GetAsBoolean());
    form->Close();
    again->Close();
    dialog->Close();
    // Lets events queued by the three closes run before the fixture finalises the engines.
    Application()->ProcessMessages();
}

// --- language supports ------------------------------------------------------------------------

namespace {

// A provider with two languages and no storage behind it: translations exist only as far as a test
// puts them into the store.
class TShellLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TShellLangProvider"; }

protected:
    // The code given here, "ar" or "en", is what the tests pass to SetLanguage and FindLanguage,
    // and the right-to-left flag is what turns a form's direction.
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems&) override {
        const auto add = [&](Cardinal vID, const char* vName, const char* vCode, bool vRightToLeft) {
            auto lang = rtl::New<TprmLanguage>();
            lang->SetLangID(vID);
            lang->SetLangName(vName);
            lang->SetLangCode(vCode);
            lang->SetIsRightToLeft(vRightToLeft);
            vLangs.Add(std::move(lang));
        };
        add(1025, "Arabic", "ar", true);
        add(1033, "English", "en", false);
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};
// Registers the class during static initialisation, before any test runs. The name must match the
// one given to InitprmLanguages, which receives the provider as a string.
TClassRegistrar<TCustomLangProvider, TShellLangProvider> shellLangProvider("TShellLangProvider");

// A support that keeps what it records instead of handing it to the store.
template <typename T> class TRecording : public T {
public:
    using T::T;
    // Replaces the step that would hand a text to the store, so the walk through the control is
    // the real one while the store stays untouched. Each entry has the form "ID=text", in the
    // order written.
    void WriteIDValue(const std::string& vID, const std::string& vTrans) const override {
        Recorded.push_back(vID + "=" + vTrans);
    }
    // Mutable because WriteIDValue is const and still has to add to the list.
    mutable std::vector<std::string> Recorded;
};

class TInvoiceForm : public TprmForm {
public:
    std::string ClassName() const override { return "TInvoiceForm"; }
};

class prmSupportsLangs : public ::testing::Test {
protected:
    // The store must be initialised before a language can be chosen. Arabic is current at the
    // start of each test, which the tests rely on when they call Translate.
    void SetUp() override {
        tkForms::EnsureApplication();
        prmLangs::FinalizeLanguages();
        prmLangs::InitprmLanguages("TShellLangProvider", prmClasses::MakeParams());
        Store()->SetLanguage("ar");
    }
    void TearDown() override { prmLangs::FinalizeLanguages(); }
    static TprmLangs* Store() { return prmLangs::Langs(); }
    // Adds the "defaults->" section to the ID and writes into the language current at the time of
    // the call. After a switch to English the same call would fill English.
    static void Translate(const std::string& vID, const std::string& vText) {
        Store()->UpdateTranslate("defaults->" + vID, vText, Store()->Current());
    }
};

} // namespace

TEST_F(prmSupportsLangs, ControlsTakeTheirTextsAndUnderscoreNamesKeepTheirs) {
    Translate("btnSave.Caption", "حفظ");
    Translate("btnSave.Hint", "يحفظ الفاتورة");
    // A translation is stored for a name that must not take it, so the unchanged caption proves
    // the rule and not merely a missing entry.
    Translate("_btnKeep.Caption", "لا");
    Translate("edtCustomer.LabelText", "العميل");
    Translate("chkPost.Caption", "ترحيل");
    // The trailing "_" protects the caption alone, so this text must be ignored while the
    // LabelText below is taken.
    Translate("lblTotal_.Caption", "لا يترجم");
    Translate("lblTotal_.LabelText", "الإجمالي");
    TprmButton save, keep;
    save.SetName("btnSave");
    save.SetCaption("Save");
    keep.SetName("_btnKeep");
    keep.SetCaption("Keep");
    TprmEdit customer;
    customer.SetName("edtCustomer");
    customer.SetLabelText("Customer");
    TprmCheckBox post;
    post.SetName("chkPost");
    post.SetCaption("Post");
    TprmLabel total;
    total.SetName("lblTotal_");
    total.SetCaption("1,250.00");
    total.SetLabelText("Total");
    for (TControl* control : std::initializer_list<TControl*>{&save, &keep, &customer, &post, &total})
        ::prmSupports::ReadControlLanguage(control);
    EXPECT_EQ(save.Caption(), "حفظ");
    EXPECT_EQ(save.Hint(), "يحفظ الفاتورة");
    EXPECT_EQ(keep.Caption(), "Keep") << "a \"_\" name keeps its texts";
    EXPECT_EQ(customer.LabelText(), "العميل");
    EXPECT_EQ(post.Caption(), "ترحيل");
    EXPECT_EQ(total.Caption(), "1,250.00") << "a label named with a trailing \"_\" keeps its caption";
    EXPECT_EQ(total.LabelText(), "الإجمالي");
}

TEST_F(prmSupportsLangs, AccessKeysAreRecordedAndPutBack) {
    // Recorded and Key are what writing makes of Caption: the text without "&" and the character
    // after it. Read is the caption after Translation and Key have been put together again.
    struct TCase {
        const char* Caption;
        const char* Recorded;
        const char* Key;
        const char* Translation;
        const char* Read;
    };
    // "Pr&int" is recorded as "Print" with key "i"; "Print it" then gets the mark before its first
    // "i" and becomes "Pr&int it". The Arabic key takes more than one byte in UTF-8, so it must be
    // handled as a whole character. "فتح" contains no "O", so it stays without a mark.
    const TCase cases[] = {
        {"&Save", "Save", "S", "Save As", "&Save As"},
        {"Pr&int", "Print", "i", "Print it", "Pr&int it"},
        {"&حفظ", "حفظ", "ح", "احفظ الآن", "ا&حفظ الآن"},
        {"Close", "Close", "", "Schließen", "Schließen"},
        {"&Open", "Open", "O", "فتح", "فتح"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        TprmButton button;
        button.SetName("btnAction");
        button.SetCaption(c.Caption);
        // The writer gets the adapter's address, so the adapter is declared first and destroyed
        // last.
        TprmLangControl adapter(&button);
        TRecording<TButtonLangSupport> writer(&adapter, "defaults");
        writer.WriteLanguage();
        // A caption without a mark still records an empty AccessKey, so there are two entries in
        // every case, the key before the caption.
        EXPECT_EQ(writer.Recorded, (std::vector<std::string>{std::string("btnAction.AccessKey=") + c.Key,
                                                             std::string("btnAction.Caption=") + c.Recorded}));
        // All cases share the same two IDs, so both are written again before each reading.
        Translate("btnAction.AccessKey", c.Key);
        Translate("btnAction.Caption", c.Translation);
        ::prmSupports::ReadControlLanguage(&button);
        EXPECT_EQ(button.Caption(), c.Read);
    }
}

TEST_F(prmSupportsLangs, SwitchingToArabicMirrorsALeftToRightFormOnce) {
    auto* form = TprmForm::CreateAs<TInvoiceForm>();
    form->SetBiDiMode(bdLeftToRight);
    form->SetClientSize(400, 200);
    form->SetCaption("Invoice");
    auto edit = std::make_unique<TprmEdit>();
    edit->SetName("edtNumber");
    edit->SetParent(form);
    // Lies 10 from the left edge of a client area 400 wide, which are the numbers the mirrored
    // position is worked out from.
    edit->SetBounds(10, 10, 100, 24);
    edit->SetLabelText("Number");
    Translate("TInvoiceForm.Caption", "فاتورة");
    Translate("edtNumber.LabelText", "الرقم");
    ::prmSupports::ReadControlLanguage(form);
    EXPECT_EQ(form->Caption(), "فاتورة");
    EXPECT_EQ(edit->LabelText(), "الرقم");
    EXPECT_EQ(form->BiDiMode(), bdRightToLeft);
    // Mirrored, the distance to the left becomes the distance to the right: 400 - 10 - 100 = 290.
    EXPECT_EQ(edit->Left(), 400 - 10 - 100);
    ::prmSupports::ReadControlLanguage(form);
    // A second mirroring would give 400 - 290 - 100 = 10, the starting place, so this check would
    // catch it.
    EXPECT_EQ(edit->Left(), 400 - 10 - 100) << "already right to left: not mirrored again";

    Store()->SetLanguage("en");
    ::prmSupports::ReadControlLanguage(form);
    EXPECT_EQ(form->BiDiMode(), bdLeftToRight);
    // No English texts are stored here; the direction and the position turn back all the same.
    EXPECT_EQ(edit->Left(), 10);
    // The edit belongs to the unique_ptr although the form is its parent, so it is released before
    // the form is freed.
    edit.reset();
    Application()->FreeForm(form);
}

TEST_F(prmSupportsLangs, ALanguageSwitchRetranslatesAPlainFrameworkForm) {
    auto* form = TprmForm::CreateAs<TInvoiceForm>();
    form->SetBiDiMode(bdLeftToRight);
    form->SetClientSize(400, 200);
    form->SetCaption("Invoice");
    auto save = std::make_unique<TprmButton>();
    save->SetName("btnSave");
    save->SetParent(form);
    save->SetBounds(10, 10, 80, 24);
    save->SetCaption("Save");
    auto customer = std::make_unique<TprmEdit>();
    customer->SetName("edtCustomer");
    customer->SetParent(form);
    customer->SetLabelText("Customer");
    Translate("TInvoiceForm.Caption", "فاتورة");
    Translate("btnSave.Caption", "حفظ");
    Translate("edtCustomer.LabelText", "العميل");
    // Translate would write into the current language, Arabic, so the English texts are stored
    // with the language given explicitly.
    TprmLanguage* english = Store()->FindLanguage("en");
    ASSERT_NE(english, nullptr);
    Store()->UpdateTranslate("defaults->TInvoiceForm.Caption", "Sales invoice", english);
    Store()->UpdateTranslate("defaults->btnSave.Caption", "Save it", english);
    Store()->UpdateTranslate("defaults->edtCustomer.LabelText", "Client", english);

    struct TCase {
        const char* Language;
        const char* Caption;
        const char* Button;
        const char* Label;
        TBiDiMode BiDiMode;
        Integer ButtonLeft;
    };
    // Starts with English because Arabic is already current, which makes each row a real change.
    // The last row checks the way back, where the button returns from 400 - 10 - 80 = 310 to 10.
    const TCase cases[] = {
        {"en", "Sales invoice", "Save it", "Client", bdLeftToRight, 10},
        {"ar", "فاتورة", "حفظ", "العميل", bdRightToLeft, 400 - 10 - 80},
        {"en", "Sales invoice", "Save it", "Client", bdLeftToRight, 10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        // Nothing here calls ReadControlLanguage, and the checks follow at once, so the form must
        // be updated before SetLanguage returns.
        Store()->SetLanguage(c.Language); // the store tells every framework form
        EXPECT_EQ(form->Caption(), c.Caption);
        EXPECT_EQ(save->Caption(), c.Button);
        EXPECT_EQ(customer->LabelText(), c.Label);
        EXPECT_EQ(form->BiDiMode(), c.BiDiMode);
        EXPECT_EQ(save->Left(), c.ButtonLeft);
    }
    save.reset();
    customer.reset();
    Application()->FreeForm(form);
}

namespace {

class TPurchaseForm : public TprmForm {
public:
    std::string ClassName() const override { return "TPurchaseForm"; }

protected:
    // Names the section the form's texts are recorded under; TInvoiceForm has no such override and
    // is expected under "default".
    std::string SupportLangSource() override { return "purchases"; }
};

// Puts the hooks installed before back when the scope ends.
struct THooksRestorer {
    // The hooks are shared by all forms, so they must go back even when the scope is left early.
    // Otherwise later saves would call a lambda whose captured variables are gone.
    ~THooksRestorer() { prmCtrls::SetFormLanguageHooks(Before); }
    prmCtrls::TFormLanguageHooks Before;
};

} // namespace

TEST_F(prmSupportsLangs, SaveAllLanguageTermsRecordsEveryFormUnderItsSection) {
    // A copy, so the real hooks can still be called after the test has put its own in their place.
    const prmCtrls::TFormLanguageHooks installed = prmCtrls::FormLanguageHooks();
    ASSERT_TRUE(installed.Read) << "the library installs the supports";
    ASSERT_TRUE(installed.Write);
    auto* invoice = TprmForm::CreateAs<TInvoiceForm>();
    auto* purchase = TprmForm::CreateAs<TPurchaseForm>();
    std::vector<std::pair<std::string, std::string>> written;
    {
        // SetFormLanguageHooks returns the hooks it replaces, and that value is what the restorer
        // keeps. The new Write notes the form and its section, then passes the call on to the real
        // one.
        THooksRestorer restore{
            prmCtrls::SetFormLanguageHooks({installed.Read, [&](TControl* vForm, const std::string& vSource) {
                                                written.emplace_back(vForm->ClassName(), vSource);
                                                installed.Write(vForm, vSource);
                                            }})};
        // Called on one form, yet both forms are expected in the list.
        invoice->SaveLanguageClick();
    }
    // Searches for a pair instead of comparing the whole list, so the order and any other forms do
    // not matter.
    const auto has = [&](const char* vClass, const char* vSource) {
        return std::find(written.begin(), written.end(), std::make_pair(std::string(vClass), std::string(vSource))) !=
               written.end();
    };
    EXPECT_TRUE(has("TInvoiceForm", "default")) << "a form without a section of its own";
    EXPECT_TRUE(has("TPurchaseForm", "purchases"));
    Application()->FreeForm(invoice);
    Application()->FreeForm(purchase);
}

TEST_F(prmSupportsLangs, GridColumnsAndSeedsUseTheirOwnPrefixes) {
    auto grid = OrdersGrid("grdOrders");
    grid->SetCaption("Orders");
    Translate("grdOrders.Caption", "الطلبات");
    // Translations are looked up under the grid's own name, unlike its layout, which is stored
    // under the class name.
    Translate("grdOrders.Customer.Title", "العميل");
    Translate("grdOrders._Key.Title", "لا");
    ::prmSupports::ReadControlLanguage(grid.get());
    EXPECT_EQ(grid->Caption(), "الطلبات");
    EXPECT_EQ(grid->Columns()->Column(1)->Title(), "العميل");
    EXPECT_EQ(grid->Columns()->Column(3)->Title(), "_Key");

    // The seed list is shared, and this fixture's TearDown finalises the languages alone, so the
    // seeds are removed at the end of the test.
    TSeedListItems* seeds = prmEngines::SeedList();
    TSeedItem* invoices = TSeedItem::Create<TProcSeed>(seeds, "SalesInvoices", TExecuteProc{});
    invoices->SetCaption("Invoices");
    TSeedItem* copy = TSeedItem::Create<TProcSeed>(seeds, "SalesInvoicesCopy", TExecuteProc{});
    copy->SetCaption("Invoices copy");
    copy->SetOptions({doClone});
    Translate("Seeds.SalesInvoices.Caption", "فواتير المبيعات");
    // Stored although it must not be used, so the unchanged caption comes from doClone and not
    // from a missing text.
    Translate("Seeds.SalesInvoicesCopy.Caption", "نسخة");
    prmLangs::LanguageSupports()->ReadLanguage(seeds);
    EXPECT_EQ(invoices->Caption(), "فواتير المبيعات");
    EXPECT_EQ(copy->Caption(), "Invoices copy") << "a cloned seed is not translated on its own";
    TRecording<TSeedsLangSupport> writer(seeds, "menu");
    writer.WriteLanguage();
    // Reading has already changed the caption, so the writer records the Arabic text: it writes
    // what the seed shows at that moment.
    EXPECT_NE(std::find(writer.Recorded.begin(), writer.Recorded.end(), "Seeds.SalesInvoices.Caption=فواتير المبيعات"),
              writer.Recorded.end());
    EXPECT_TRUE(std::none_of(writer.Recorded.begin(), writer.Recorded.end(),
                             [](const std::string& S) { return S.starts_with("Seeds.SalesInvoicesCopy"); }));
    (void)seeds->Remove(copy);
    (void)seeds->Remove(invoices);
}

TEST_F(prmSupportsLangs, TextsWithoutTranslationsOfTheirOwnTakeThoseOfTheirText) {
    // The code writes its captions in one language; a store that translates
    // a caption's text translates every named thing that shows it.
    const auto byText = [](const std::string& vText, const std::string& vTrans) {
        Store()->UpdateTranslate(vText, vTrans, Store()->Current());
    };
    byText("Invoices", "الفواتير");
    byText("General", "عام");
    byText("Backup folder", "مجلد النسخ");
    byText("Print", "طباعة");
    Translate("Seeds.Orders.Caption", "الطلبات");

    TSeedListItems* seeds = prmEngines::SeedList();
    TSeedItem* invoices = TSeedItem::Create<TProcSeed>(seeds, "Invoices", TExecuteProc{});
    invoices->SetCaption("Invoices");
    TSeedItem* orders = TSeedItem::Create<TProcSeed>(seeds, "Orders", TExecuteProc{});
    // Shows the text "Invoices", which has a translation by text, while the seed's ID has another.
    // The two results differ, so the check tells which one won.
    orders->SetCaption("Invoices");
    TSeedItem* other = TSeedItem::Create<TProcSeed>(seeds, "Other", TExecuteProc{});
    other->SetCaption("Untranslated");
    prmLangs::LanguageSupports()->ReadLanguage(seeds);
    EXPECT_EQ(invoices->Caption(), "الفواتير");
    EXPECT_EQ(orders->Caption(), "الطلبات") << "its own translation comes first";
    EXPECT_EQ(other->Caption(), "Untranslated");
    (void)seeds->Remove(other);
    (void)seeds->Remove(orders);
    (void)seeds->Remove(invoices);

    TTBXToolbar toolbar;
    toolbar.SetName("MainMenuBar");
    // Add takes over the item and returns a plain pointer, valid as long as the toolbar keeps it.
    auto* print = toolbar.Items().Add(std::make_unique<TTBXItem>());
    print->SetName("PrintMnu");
    print->SetCaption("Print");
    ::prmSupports::ReadControlLanguage(&toolbar);
    EXPECT_EQ(print->Caption(), "طباعة");

    TprmPageControl pages;
    pages.SetName("pgcInvoice");
    TprmPageItem* general = pages.Items().Add();
    general->SetName("tabGeneral");
    general->SetCaption("General");
    ::prmSupports::ReadControlLanguage(&pages);
    EXPECT_EQ(general->Caption(), "عام");

    auto* option = TprmCustomOption::Create<TprmInternalOption>("LocalGroup", "BackupPath", "");
    option->SetCaption("Backup folder");
    prmLangs::LanguageSupports()->ReadLanguage(prmEngines::OptionManager());
    EXPECT_EQ(option->Caption(), "مجلد النسخ");
    // Comes after the last use of option. The fixture's TearDown does not finalise the engines, so
    // the test does it itself.
    prmEngines::Finalize();
}

TEST_F(prmSupportsLangs, ToolbarEntriesAreTranslatedByName) {
    TTBXToolbar toolbar;
    toolbar.SetName("MainMenuBar");
    auto* sales = toolbar.Items().Add(std::make_unique<TTBXSubmenuItem>());
    sales->SetName("_SalesMnu");
    sales->SetCaption("المبيعات");
    // Placed inside the submenu, so it is reached only if reading goes down through an item that
    // is itself left out.
    auto* invoice = sales->Add(std::make_unique<TTBXItem>());
    invoice->SetName("InvoiceMnu");
    invoice->SetCaption("Invoice");
    Translate("InvoiceMnu.Caption", "فاتورة");
    Translate("_SalesMnu.Caption", "لا");
    ::prmSupports::ReadControlLanguage(&toolbar);
    EXPECT_EQ(invoice->Caption(), "فاتورة") << "items under a \"_\" item are still visited";
    EXPECT_EQ(sales->Caption(), "المبيعات");
    TprmLangControl adapter(&toolbar);
    TRecording<TTBToolbarLangSupport> writer(&adapter, "menu");
    writer.WriteLanguage();
    // The whole list is compared: the "_" item is not recorded, and neither the toolbar nor a
    // missing hint adds an entry.
    EXPECT_EQ(writer.Recorded, (std::vector<std::string>{"InvoiceMnu.Caption=فاتورة"}));
}

TEST_F(prmSupportsLangs, PagesAndOptionsAreTranslatedUnderTheirIds) {
    TprmPageControl pages;
    pages.SetName("pgcInvoice");
    TprmPageItem* general = pages.Items().Add();
    general->SetName("tabGeneral");
    general->SetCaption("General");
    TprmPageItem* hidden = pages.Items().Add();
    hidden->SetName("_tabDebug");
    hidden->SetCaption("Debug");
    // A page's ID starts with the name of its page control, while a toolbar item is looked up by
    // its own name alone.
    Translate("pgcInvoice.tabGeneral.Caption", "عام");
    Translate("pgcInvoice._tabDebug.Caption", "لا");
    ::prmSupports::ReadControlLanguage(&pages);
    EXPECT_EQ(general->Caption(), "عام");
    EXPECT_EQ(hidden->Caption(), "Debug");

    auto* option = TprmCustomOption::Create<TprmInternalOption>("LocalGroup", "BackupPath", "");
    option->SetCaption("Backup folder");
    option->SetHint("Where fast backups go");
    // The ID is built from the option's name; its group, "LocalGroup", is not part of it.
    Translate("Option.BackupPath.Caption", "مجلد النسخ");
    prmLangs::LanguageSupports()->ReadLanguage(prmEngines::OptionManager());
    EXPECT_EQ(option->Caption(), "مجلد النسخ");
    EXPECT_EQ(option->Hint(), "Where fast backups go") << "no translation: the text stays";
    TRecording<TOptionsLangSupport> writer(prmEngines::OptionManager(), "options");
    writer.WriteLanguage();
    // The hint has no translation and is recorded all the same, with the text the option shows.
    EXPECT_NE(std::find(writer.Recorded.begin(), writer.Recorded.end(), "Option.BackupPath.Hint=Where fast backups go"),
              writer.Recorded.end());
    prmEngines::Finalize();
}
