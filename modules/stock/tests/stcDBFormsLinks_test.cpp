// The bill form's side panel of links on a firm database of the test
// PostgreSQL: the payment links of the kind's payment kinds, what a
// read-only form leaves out, the multiply and discount commands, the links
// of the alteration documents and of a stored upload, the material the
// insert event brings; the panel pictured in both reading directions.

#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/tests/stcBillFormTesting.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The id lies above the 32-bit range (2147483647), so a step that narrowed it would not find the
// bill. The inserts, Open and the upload rows all take it from here and must keep agreeing.
constexpr Int64 cLnkBill = 7000000701;

class TlnkBillForm : public stctest::TstcTestBillForm {
public:
    // Called here because this class's overrides and Opened still exist at this point; once the
    // base destructor runs, virtual calls no longer reach them.
    ~TlnkBillForm() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TlnkBillForm"; }

    // Static, so a test can set it before Open creates the form and the panel is built with it
    // already in force. It outlives the form, hence the resets in SetUp and TearDown.
    static inline bool ReadOnlyForm = false;
    std::vector<std::string> Opened;

protected:
    // The flag can only add read-only: when false, the bill form's own answer stands.
    bool DoGetReadOnly() override { return ReadOnlyForm || TstcBilMunimentForm::DoGetReadOnly(); }
    // Records the address instead of opening it, so a test can count the openings and read what
    // was asked for.
    void DoOpenWebBill(const std::string& vURL) override { Opened.push_back(vURL); }
};

// A link or label of the panel: its caption, enabled flag and colour.
struct TlnkEntry {
    std::string Caption;
    bool Label = false;
    // For a label this field and the two after it keep their defaults, because Entries fills in
    // just the caption and the label flag. Test them on links only.
    bool Enabled = true;
    TColor Color = clNone;
    Int64 Tag = 0;
};

// Payment kinds 13 to 16; the sale kind takes 13, 14 and 15. Bill cLnkBill
// is a saved sale with a return (alteration 42) against it and an upload.
class TstcDBFormsLinksTest : public stctest::TstcBgFirmTest {
public:
    // Account 540 comes first because the options of all four kinds name it as their moving
    // account. Kind 16 is stored here but stays out of the sale kind's list until a test adds it
    // as the fourth.
    void BeforeLogIn() override {
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (540, 'الصندوق الرئيسي')");
        const struct {
            Integer ID;
            const char* Name;
        } kinds[] = {{13, "سند قبض نقدي"}, {14, "قبض بالشبكة"}, {15, "قبض بشيك مصدق من البنك الأهلي"}, {16, "قبض آجل"}};
        for (const auto& kind : kinds) {
            std::unique_ptr<TDebitPaymentMuniment> receipt = rtl::New<TDebitPaymentMuniment>();
            receipt->SetAccMove(540);
            // The options text goes through SQLStr, which quotes it. The names are pasted in as
            // they are, so a name with an apostrophe would break the statement.
            Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
                "\"MunCategory\", \"MunOptions\") values (" +
                std::to_string(kind.ID) + ", '" + kind.Name + "', 'DebitPayments', false, 0, '', " +
                prmSQL::SQLStr(receipt->VQLString()).str() + ")");
        }
        // BilCount is 0 because no lines are inserted for this bill; a count above the stored
        // lines makes a bill read as one with hidden lines.
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilWarehouse\", \"BilAccount\", "
            "\"BilCount\") values (" +
            std::to_string(cLnkBill) + ", '2024-03-05', 41, 101, 501, 0)");
        Run("insert into \"BilAlters\" (\"BaltID\", \"BaltMuniment\", \"BaltRefID\", \"BaltDate\") values (42, 41, " +
            std::to_string(cLnkBill) + ", '2024-03-06')");
    }
    void SetUp() override {
        stctest::TstcBgFirmTest::SetUp();
        // A skip or a fatal assertion in the base SetUp leaves only that function, so it has to be
        // checked here before the kind is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        Kind(stctest::bgSale)->SetTaxPrice(true);
        // Each id stands in its own brackets. Three is the largest number of kinds still shown as
        // separate links.
        Kind(stctest::bgSale)->SetPayments("[13][14][15]");
        TlnkBillForm::ReadOnlyForm = false;
    }
    // Forms go first, while the session they were opened with still exists; then queued work is
    // drained, and the shared dialogs and validator are reset before the base takes the rest down.
    void TearDown() override {
        TlnkBillForm::ReadOnlyForm = false;
        // The first form is taken each time because the list shrinks as forms are freed; a rising
        // index would skip every second one.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        stcDBForms::Dialogs() = stcDBForms::TFormDialogs();
        prmEngines::Validator()->Clear();
        stctest::TstcBgFirmTest::TearDown();
    }
    // An id of 0 adds no "ID" parameter, so the form opens without a bill and the caller goes on
    // with Enter. Any other id opens that stored bill.
    TlnkBillForm* Open(Int64 vID) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        // The braces fix the stored value's type as Integer, whatever type the constant has.
        params->AddValue("Muniment", TValue::From(Integer{stctest::bgSale}));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return vqetest::OpenForm<TlnkBillForm>(params);
    }
    // Copies the panel's present state into plain values. The result does not follow a later
    // BuildLinks, so call it again after one. Controls that are neither links nor labels are left
    // out.
    static std::vector<TlnkEntry> Entries(TlnkBillForm& vForm) {
        std::vector<TlnkEntry> entries;
        for (TControl* control : vForm.Links()) {
            if (auto* link = dynamic_cast<TToolLink*>(control))
                entries.push_back({link->Caption(), false, link->Enabled(), link->FontColor(), link->Tag()});
            else if (auto* label = dynamic_cast<TTBXLabel*>(control))
                entries.push_back({label->Caption(), true});
        }
        return entries;
    }
    static std::vector<std::string> Captions(TlnkBillForm& vForm) {
        std::vector<std::string> captions;
        for (const TlnkEntry& entry : Entries(vForm))
            captions.push_back(entry.Caption);
        return captions;
    }
    static bool Has(const std::vector<std::string>& vList, const std::string& vText) {
        return std::find(vList.begin(), vList.end(), vText) != vList.end();
    }
    // Returns the first entry with that caption, or null. The pointer goes into the caller's
    // vector: it dangles once the vector is reassigned, and a temporary list must not be passed.
    static const TlnkEntry* Find(const std::vector<TlnkEntry>& vList, const std::string& vText) {
        for (const TlnkEntry& entry : vList)
            if (entry.Caption == vText) return &entry;
        return nullptr;
    }
    // A new sale with two lines: 2 x 115.00 and 3 x 10.00 (260.00 before tax).
    void Enter(TlnkBillForm& vForm) {
        // Drained before anything is typed, so that work queued by New cannot land on top of the
        // entries.
        vForm.New();
        prmdbformtest::Drain();
        vForm.AccEdit.SetText("501");
        vForm.WarehouseEdit.SetText("101");
        vForm.DateEdit.SetAsDate(stctest::WriterDay(5));
        TstcBilItemsGrid& grid = *vForm.Grid;
        grid.SetBilWarehouse(101);
        grid.SetBilDate(stctest::WriterDay(5));
        const std::tuple<Integer, const char*, const char*> lines[] = {{4, "2", "115"}, {3, "3", "10"}};
        Integer row = 0;
        for (const auto& [material, qnt, price] : lines) {
            // The price is typed last so that the typed figure stands, whatever price the picks of
            // material and unit bring in.
            Pick(grid, grid.BtmElementCol, row, material);
            Pick(grid, grid.UnityCol, row, 50, "Piece");
            Type(grid, grid.QntCol, row, qnt);
            Type(grid, grid.PriceCol, row, price);
            ++row;
        }
    }
    // Rows whose material cell is missing or 0 are skipped, which drops the grid's blank rows. A
    // blank row between lines would therefore shift the later values, and an index here is not
    // always a row number.
    static std::vector<std::string> Column(TstcBilItemsGrid& vGrid, TprmCustomColumn* vColumn) {
        std::vector<std::string> values;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (const TprmGridCell* cell = vGrid.BtmElementCol->GetCells(row);
                cell != nullptr && cell->GetAsData() != 0)
                values.push_back(vColumn->ReadRowValue<std::string>(row));
        return values;
    }
};

} // namespace

TEST_F(TstcDBFormsLinksTest, UpToThreePaymentKindsAreLinksUnderTheirLabelAndFourAreOneChoice) {
    TlnkBillForm* form = Open(cLnkBill);
    ASSERT_EQ(form->ID(), cLnkBill);
    std::vector<TlnkEntry> entries = Entries(*form);
    const TlnkEntry* label = Find(entries, prmLangs::_("التسديد"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->Label);
    for (const auto& [id, name] : {std::pair{13, "سند قبض نقدي"}, std::pair{14, "قبض بالشبكة"},
                                   std::pair{15, "قبض بشيك مصدق من البنك الأهلي"}}) {
        const TlnkEntry* link = Find(entries, name);
        ASSERT_NE(link, nullptr) << name;
        EXPECT_EQ(link->Tag, id);
        EXPECT_TRUE(link->Enabled) << "in browse";
    }
    EXPECT_EQ(Find(entries, prmLangs::_("اختيار التسديد")), nullptr);

    Kind(stctest::bgSale)->SetPayments("[13][14][15][16]");
    // The kind's new list reaches the open form's panel through this rebuild. The entries are then
    // read again, which leaves the earlier label pointer invalid.
    form->BuildLinks(form->DBState());
    entries = Entries(*form);
    const TlnkEntry* choice = Find(entries, prmLangs::_("اختيار التسديد"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->Color, TColor(17919));
    EXPECT_EQ(Find(entries, prmLangs::_("التسديد")), nullptr);
    EXPECT_EQ(Find(entries, "سند قبض نقدي"), nullptr);
}

TEST_F(TstcDBFormsLinksTest, AReadOnlyFormOffersNoInsertPickOrPaymentLinks) {
    TlnkBillForm::ReadOnlyForm = true;
    TlnkBillForm* form = Open(cLnkBill);
    const std::vector<std::string> captions = Captions(*form);
    // The multiply link must still be there: it shows that the panel was built, so the missing
    // captions below are not merely those of an empty panel.
    EXPECT_TRUE(Has(captions, prmLangs::_("مضاعفة")));
    for (const std::string& gone :
         {prmLangs::_("ادراج مواد"), prmLangs::_("اختيار مواد"), prmLangs::_("التسديد"), std::string("سند قبض نقدي")})
        EXPECT_FALSE(Has(captions, gone)) << gone;
    // The same form is rebuilt without reopening, so the read-only answer has to be asked for anew
    // by BuildLinks.
    TlnkBillForm::ReadOnlyForm = false;
    form->BuildLinks(form->DBState());
    EXPECT_TRUE(Has(Captions(*form), prmLangs::_("ادراج مواد")));
    EXPECT_TRUE(Has(Captions(*form), prmLangs::_("اختيار مواد"))) << "a sale kind, the administrator";
}

TEST_F(TstcDBFormsLinksTest, MultiplyTakesAPercentageAndZeroOrNoNumberChangesNothing) {
    TlnkBillForm* form = Open(0);
    Enter(*form);
    TstcBilItemsGrid& grid = *form->Grid;
    const struct {
        const char* Typed;
        std::vector<std::string> Qnts;
    } cases[] = {
        {"0", {"2", "3"}}, {"abc", {"2", "3"}}, {"", {"2", "3"}}, {"10%", {"0.2", "0.3"}}, {"5", {"1", "1.5"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Messages->Inputs = {c.Typed};
        Messages->Answer = 1; // OK
        form->MultipleClick(nullptr);
        EXPECT_EQ(Column(grid, grid.QntCol), c.Qnts);
    }
}

TEST_F(TstcDBFormsLinksTest, ADiscountMarkedWithHashAndPercentIsAPercentageBeforeTax) {
    // Set before the lines are entered, so that 2 x 115 = 230 and 3 x 10 = 30 are themselves the
    // amounts before tax. With 15 % held in the prices, the first base would be 200 and its
    // discount 10.
    Kind(stctest::bgSale)->SetTaxPrice(false); // prices before tax
    TlnkBillForm* form = Open(0);
    Enter(*form);
    TstcBilItemsGrid& grid = *form->Grid;
    Messages->Inputs = {"5%#"};
    Messages->Answer = 1; // OK
    form->TotalDiscountClick(nullptr);
    EXPECT_EQ(Column(grid, grid.DiscountCol), (std::vector<std::string>{"11.5", "1.5"}))
        << "5 % of each line's amount before tax, 230 and 30";
    // Zero leaves the discounts already given as they are; it does not clear them.
    Messages->Inputs = {"0"};
    Messages->Answer = 1;
    form->TotalDiscountClick(nullptr);
    EXPECT_EQ(Column(grid, grid.DiscountCol), (std::vector<std::string>{"11.5", "1.5"}));
}

TEST_F(TstcDBFormsLinksTest, AnAlterationIsLinkedByItsKindsNameAndId) {
    TlnkBillForm* form = Open(cLnkBill);
    const std::vector<TlnkEntry> entries = Entries(*form);
    ASSERT_NE(Find(entries, prmLangs::_("روابط")), nullptr);
    // The caption joins the name of the alteration's kind, 41, with the alteration's own id; the
    // tag carries that id too, not the id of the bill it refers to.
    const TlnkEntry* link = Find(entries, "فاتورة مبيعات [42]");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Tag, 42);
}

TEST_F(TstcDBFormsLinksTest, AStoredUploadOpensOnlyWhenTheFileServerKeepsIt) {
    TvqFilerClient options;
    options.Host = "https://files.example.test";
    options.User = "firm7";
    options.Pass = "s3cret";
    options.Save(Transaction());
    const struct {
        const char* Agent;
        size_t Opened;
    } cases[] = {{"vqSms", 0}, {"vqFiler", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Agent);
        // Both cases use the same bill, so the first case's rows must go before the second writes
        // its own.
        Run("delete from \"Uploads\"");
        // Two uploads are written per case. The earlier is always the file server's, with key
        // K-OLD, so in the vqSms case an opening would mean that the form had fallen back to it.
        Run(std::string("insert into \"Uploads\" (\"UpsAgent\", \"UpsGuid\", \"UpsID\", \"UpsNumber\", \"UpsKey\") "
                        "values ('vqFiler', 'Bills', ") +
            std::to_string(cLnkBill) + ", 41, 'K-OLD'), ('" + c.Agent + "', 'Bills', " + std::to_string(cLnkBill) +
            ", 41, 'K-7')");
        TlnkBillForm* form = Open(cLnkBill);
        const std::vector<TlnkEntry> entries = Entries(*form);
        const TlnkEntry* link = Find(entries, prmLangs::_("msgWebBill"));
        ASSERT_NE(link, nullptr);
        // The link is enabled in both cases; the agent makes its difference at the click.
        EXPECT_TRUE(link->Enabled);
        form->viewWebBillClick(nullptr);
        // Fatal on a wrong count, because Opened[0] is read below. Each case has a new form, so
        // the count starts at zero.
        ASSERT_EQ(form->Opened.size(), c.Opened) << "the last upload's agent decides";
        if (c.Opened != 0) {
            EXPECT_NE(form->Opened[0].find("K-7"), std::string::npos);
            EXPECT_EQ(form->Opened[0].find("s3cret"), std::string::npos) << "the password is no part of the address";
        }
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

TEST_F(TstcDBFormsLinksTest, TheInsertEventFillsTheRowAfterTheLastLine) {
    TlnkBillForm* form = Open(0);
    Enter(*form);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // Material 5 is on neither of the entered lines (4 and 3), so finding it in the third row
    // proves that the event put it there.
    params->AddValue("ID", TValue::From(Integer{5}));
    params->AddValue("Name", TValue::From(std::string("ملح")));
    params->AddValue("Qnt", TValue::From(std::string("4")));
    bool handled = false;
    form->ProcessEvent("EVNTBillInsertMaterial", params, handled);
    TstcBilItemsGrid& grid = *form->Grid;
    EXPECT_EQ(Column(grid, grid.QntCol), (std::vector<std::string>{"2", "3", "4"}));
    // AsData reads the active row, so the row is chosen first. Rows count from 0: row 2 follows
    // the two entered lines.
    grid.SetActiveRow(2);
    EXPECT_EQ(grid.BtmElementCol->AsData(), 5);
    bool other = false;
    // The same parameters under another event name must add nothing; a form that ignored the name
    // would show a fourth line.
    form->ProcessEvent("evntSomethingElse", params, other);
    EXPECT_EQ(Column(grid, grid.QntCol).size(), 3u);
}

TEST_F(TstcDBFormsLinksTest, TheLinksPanelInBothReadingDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
    } cases[] = {{"Arabic", bdRightToLeft, "stc-bill-links-rtl.png"},
                 {"English", bdLeftToRight, "stc-bill-links-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Lives to the end of the loop's pass, so the form is freed below while its language is
        // still in force. It must stand before LoadLanguages, which the direction check then
        // relies on.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode);
        TlnkBillForm* form = Open(cLnkBill);
        form->SetBiDiMode(Application()->BiDiMode());
        form->SetBounds(0, 0, 900, 760);
        // The grid starts 170 from the left edge to leave room for the links panel beside it.
        form->Grid->SetBounds(170, 10, 700, 300);
        // Rebuilt after the direction and sizes are set, since the links made during Open were
        // laid out before them.
        form->BuildLinks(form->DBState());
        vqetest::SaveShownPicture(*form, pictures, c.Picture);
        vqetest::ExpectShownHeadings(*form->Grid);
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}
