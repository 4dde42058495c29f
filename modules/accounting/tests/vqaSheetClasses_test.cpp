// Statement designs and their computation: the object text of a design
// (defaults left out, unknown kinds skipped with their content, files,
// clipboard), the engine's registry, the folding of items into their parent,
// the account computation over a chart held in memory (final-account
// filters, closing into final accounts, shown levels, comparison values,
// chains of final accounts) and, on the test PostgreSQL, the stored designs,
// the closing-stock entries and a balance sheet computed from vouchers.
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "base/commons/kvFields.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

// ReadSheetText, CreateSheet and the paste look item kinds up in the engine's registry, so a test
// that reads or makes kinds by name calls this first.
void shtRegister() {
    vqaSheetClasses::RegisterSheetItems();
}

// The new item moves into the parent, which owns it from then on. The returned pointer only
// borrows it and is good for as long as the parent's tree lives.
template <typename T> T* shtAdd(TCustomSheetItem& vParent, const std::string& vName) {
    T* item = vParent.AddItem(rtl::New<T>());
    item->SetName(vName);
    return item;
}

// The item is named after its value, so a printed line shows both: "100" gives "قيمة 100=100". The
// text must not be null, because it is appended to a string; the folding test therefore sorts out
// its null entries before it calls this.
TValueSheetItem* shtValue(TCustomSheetItem& vParent, const char* vValue, TSheetOperation vOperation) {
    TValueSheetItem* item = shtAdd<TValueSheetItem>(vParent, std::string("قيمة ") + vValue);
    item->SetItemValue(Money(vValue));
    item->SetOperation(vOperation);
    return item;
}

// A design with one of every kind and properties off their defaults.
std::unique_ptr<TSheetItem> shtSampleDesign() {
    // The values are chosen to strain the text form: quotes and braces inside strings, the largest
    // Currency and Integer, negative numbers, colours with and without an identifier, and nesting
    // down to a third level. The shape table of the read-back test and the copy test's count of
    // three children depend on this tree, so a change here has to be carried over there.
    auto root = rtl::New<TSheetItem>();
    root->SetName("قائمة الدخل للسنة المالية المنتهية في الحادي والثلاثين من كانون الأول");
    root->SetNote("ملاحظة 'مقتبسة' {بأقواس}");
    root->SetShowColumns(true);
    auto* group = shtAdd<TGroupSheetItem>(*root, "الإيرادات");
    group->SetColor(255);
    group->SetBackColor(12345678);
    group->SetShowTotal(true);
    group->SetDebitText("ربح");
    group->SetCreditText("خسارة");
    // This is the largest amount a Currency holds; the read-back test compares it with
    // Currency::MaxValue(). The operation is set to oprAdd explicitly and still has to be missing
    // from the text, because a property is left out for equalling its default, not for being
    // untouched.
    shtValue(*group, "922337203685477.5807", oprAdd);
    shtValue(*group, "-0.0001", oprMinus)->SetExpanded(false);
    shtAdd<TSubTotalSheetItem>(*group, "المجموع الجزئي");
    auto* accounts = shtAdd<TAccountSheetItem>(*root, "الحسابات");
    accounts->SetAccFinal(-2);
    accounts->SetAccType(2);
    accounts->SetInheriteAccType(true);
    accounts->SetShowAllBooks(true);
    accounts->SetValuePhase(3);
    accounts->SetAccFaced(2147483647);
    // A string that looks like object text itself. Its braces must stay inside the quotes, or the
    // reader would take them for the end or start of an object.
    accounts->SetDescriptors("TvqlDSCDataList {}");
    accounts->SetShowLevel(3);
    accounts->SetInvertValue(true);
    auto* final = shtAdd<TFinalAccountSheetItem>(*accounts, "الختامي");
    final->SetFinalAccount(30);
    final->SetShowEmpty(true);
    auto* balance = shtAdd<TAccBakanceSheetItem>(*root, "أرصدة");
    balance->SetMunGroup("{3,4}");
    balance->SetAccGroup(7);
    auto* ledger = shtAdd<TLedgerAccountSheetItem>(*root, "دفتر");
    ledger->SetCrossAccount(20);
    ledger->SetUseAccParent(true);
    ledger->SetValueType(2);
    return root;
}

// The installed desktop: an in-process clipboard of the test's own.
struct TShtDesktop {
    // SetDesktop hands back the desktop it replaces. It is kept here and put back by the
    // destructor, so later tests find the desktop they had before, even when an assertion leaves
    // the test early.
    TShtDesktop() { Previous = osDesktop::SetDesktop(std::make_shared<osDesktop::TDefaultDesktop>()); }
    ~TShtDesktop() { osDesktop::SetDesktop(Previous); }
    std::shared_ptr<osDesktop::IDesktop> Previous;
};

// ---- a chart in memory

struct TShtAccount {
    Integer ID;
    // 0 stands for a top account; any other value is the ID of the book above it.
    Integer Parent;
    bool IsBook;
    const char* Code;
    const char* Balance; // signed: debit positive
    // The ID of the account this one closes into, 0 for none. The filters and chains of final
    // accounts are decided by this field.
    Integer AccFinal = 0;
    // Balance from before the period. It is part of the shown value and, when comparison is asked
    // for, the comparison value.
    const char* Prior = "0";
};

// Builds the account cache without a database: the buffers get an empty parameter set and no
// second argument, and are filled by hand. Balances of books are taken as given, normally "0",
// since the computation rolls the children up into them. The finished cache is moved into the data
// object, which owns it afterwards.
std::unique_ptr<TAccSheetData> shtData(const std::vector<TShtAccount>& vAccounts) {
    auto buffers = rtl::New<TSheetAccBuffers>(prmClasses::MakeParams(), nullptr);
    for (const TShtAccount& account : vAccounts) {
        auto buffer = std::make_unique<TSheetAccBuffer>();
        buffer->ID = account.ID;
        buffer->Parent = account.Parent;
        buffer->IsBook = account.IsBook;
        buffer->Code = account.Code;
        // The name repeats the code, so a computed line for account 11 reads "11 – حساب 11" and
        // expected texts can be written without a lookup.
        buffer->Name = std::string("حساب ") + account.Code;
        buffer->AccFinal = account.AccFinal;
        buffer->Balances.Balance.SetValue(Money(account.Balance));
        buffer->Balances.PriorBalance.SetValue(Money(account.Prior));
        buffers->Add(std::move(buffer));
    }
    auto data = rtl::New<TAccSheetData>();
    data->SetAccBuffers(std::move(buffers));
    return data;
}

// Assets 1 (cash 11 with a prior balance of 40, debtors book 12 with 121 and 122), liabilities 2
// (supplier 21), the final account 30 with revenue 31 and expense 32
// closing into it.
std::unique_ptr<TAccSheetData> shtChart() {
    // Expected amounts follow from these rows: cash shows 500 + 40 prior = 540, book 12 shows 300
    // - 50 = 250, book 1 shows 540 + 250 = 790 and book 2 shows -400. Revenue and expense together
    // leave -200 + 150 = -50 for account 30.
    return shtData({{1, 0, true, "1", "0"},
                    {11, 1, false, "11", "500", 0, "40"},
                    {12, 1, true, "12", "0"},
                    {121, 12, false, "121", "300"},
                    {122, 12, false, "122", "-50"},
                    {2, 0, true, "2", "0"},
                    {21, 2, false, "21", "-400"},
                    {30, 0, false, "3", "0"},
                    {31, 0, false, "31", "-200", 30},
                    {32, 0, false, "32", "150", 30}});
}

// "caption=value" of every line of the list, joined by " | ".
std::string shtLines(const TSheetElements& vList) {
    // Only caption and value go into the text. Styles, levels, colours and comparison values need
    // checks of their own. An empty list gives an empty string, which some tests expect on
    // purpose.
    std::string text;
    for (const auto& line : vList) {
        if (!text.empty()) text += " | ";
        text += line->Name + "=" + rtl::CurrToStr(line->Value.GetValue());
    }
    return text;
}

// Each call makes a new set, so a parameter set for one build cannot reach the next. Called
// without values it stands for a computation where nothing is asked for.
vqaSheetClasses::TParamsPtr shtParams(const std::vector<std::pair<std::string, Integer>>& vValues = {}) {
    auto params = prmClasses::MakeParams();
    for (const auto& [name, value] : vValues)
        params->GetParam(name)->SetAsInteger(value);
    return params;
}

// A root holding one account item; the item returned.
TAccountSheetItem* shtAccountDesign(TSheetItem& vRoot) {
    // With root and item both hidden, the list holds just the account lines. Hiding drops the
    // lines only: the item still computes its total, which the tests read through GetValue().
    vRoot.SetHideValue(true);
    auto* item = shtAdd<TAccountSheetItem>(vRoot, "الحسابات");
    item->SetHideValue(true);
    return item;
}

} // namespace

// ============================================================================
// Designs
// ============================================================================

TEST(vqaSheetClasses, ADesignReadsBackToTheSameTreeAndLeavesDefaultsOut) {
    shtRegister();
    std::unique_ptr<TSheetItem> design = shtSampleDesign();
    // The text is the measure of equality: it is written, read into a second tree and written
    // again. Two equal texts alone could both lack the same property, so the checks below also
    // read single properties from the second tree.
    const std::string text = design->GetAsString();
    std::unique_ptr<TCustomSheetItem> back = SheetsEngine().ReadSheetText(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ClassName(), "TSheetItem");
    EXPECT_EQ(back->GetAsString(), text);
    ASSERT_EQ(back->ItemCount(), 4);
    EXPECT_EQ(back->Name(), design->Name());
    EXPECT_EQ(back->Note(), "ملاحظة 'مقتبسة' {بأقواس}");
    // The order of children matters as well as their kinds, because folding runs through them in
    // sequence.
    const struct {
        Integer Index;
        const char* Class;
        Integer Children;
    } shape[] = {{0, "TGroupSheetItem", 3},
                 {1, "TAccountSheetItem", 1},
                 {2, "TAccBakanceSheetItem", 0},
                 {3, "TLedgerAccountSheetItem", 0}};
    for (const auto& s : shape) {
        SCOPED_TRACE(s.Class);
        EXPECT_EQ(back->GetItem(s.Index)->ClassName(), s.Class);
        EXPECT_EQ(back->GetItem(s.Index)->ItemCount(), s.Children);
    }
    auto* value = dynamic_cast<TValueSheetItem*>(back->GetItem(0)->GetItem(0));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->ItemValue(), Currency::MaxValue());
    EXPECT_EQ(back->GetItem(0)->GetItem(1)->Operation(), oprMinus);
    EXPECT_FALSE(back->GetItem(0)->GetItem(1)->Expanded());
    auto* accounts = dynamic_cast<TAccountSheetItem*>(back->GetItem(1));
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(accounts->AccFinal(), -2);
    EXPECT_EQ(accounts->AccFaced(), 2147483647);
    EXPECT_EQ(accounts->ValuePhase(), 3);
    EXPECT_TRUE(accounts->InheriteAccType());
    EXPECT_EQ(dynamic_cast<TFinalAccountSheetItem*>(accounts->GetItem(0))->FinalAccount(), 30);
    EXPECT_EQ(dynamic_cast<TLedgerAccountSheetItem*>(back->GetItem(3))->CrossAccount(), 20);

    // Besides the round trip the text itself is checked: enumerations and known colours go out by
    // name, children under "Objects".
    EXPECT_NE(text.find("Operation = oprMinus;"), std::string::npos) << text;
    EXPECT_NE(text.find("Color = clRed;"), std::string::npos) << "colours by their identifier";
    EXPECT_NE(text.find("Objects = {"), std::string::npos);
    // These are searched as plain substrings of the whole text. "Operation = oprAdd" must be
    // missing although shtValue sets it, and "HeaderBackColor" although BackColor is written.
    for (const char* absent : {"Expanded = True", "HeaderBackColor", "Operation = oprAdd", "ShowBooks",
                               "ID =", "AltValue", "UseNameOnly", "ItemValue = 0;"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(text.find(absent), std::string::npos) << text;
    }
}

TEST(vqaSheetClasses, AnItemOfAnUnregisteredKindIsSkippedWithAllNestedInIt) {
    shtRegister();
    // The unknown kind comes first and holds a nested item of a registered kind. The reader has to
    // match braces to find its end: stopping at the first closing brace would leave the rest to be
    // read as part of the root. The known item inside is dropped too, so the root ends up with one
    // child.
    const std::string text = "TSheetItem {\n"
                             "  Name = 'جذر';\n"
                             "  Objects = {\n"
                             "    TStockOpenSheetItem {\n"
                             "      Name = 'مخزون أول المدة';\n"
                             "      HideValue = True;\n"
                             "      Objects = {\n"
                             "        TValueSheetItem {\n"
                             "          Name = 'داخلي';\n"
                             "          ItemValue = 9;\n"
                             "        }\n"
                             "      }\n"
                             "    }\n"
                             "    TValueSheetItem {\n"
                             "      Name = 'بعده';\n"
                             "      ItemValue = 5;\n"
                             "    }\n"
                             "  }\n"
                             "}\n";
    std::unique_ptr<TCustomSheetItem> sheet = SheetsEngine().ReadSheetText(text);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Name(), "جذر") << "the skipped item's name is not the root's";
    // HideValue = True stands in the skipped item. If its properties were read on, they would land
    // on the root.
    EXPECT_FALSE(sheet->HideValue());
    ASSERT_EQ(sheet->ItemCount(), 1);
    EXPECT_EQ(sheet->GetItem(0)->Name(), "بعده");
    EXPECT_EQ(dynamic_cast<TValueSheetItem*>(sheet->GetItem(0))->ItemValue(), Money("5"));
}

// Covers two separate ways to an object: CreateSheet makes roots and registered kinds, while
// FindSheetClass knows the registered kinds alone. An unknown name, or one in different case,
// gives null instead of an error.
TEST(vqaSheetClasses, TheEngineMakesRootsAndRegisteredKindsByExactName) {
    shtRegister();
    TSheetsEngine& engine = SheetsEngine();
    std::unique_ptr<TCustomSheetItem> root = engine.CreateSheet("TSheetItem");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<TSheetItem*>(root.get()), nullptr);
    EXPECT_EQ(engine.FindSheetClass("TSheetItem"), nullptr) << "the root is not a registered kind";
    EXPECT_EQ(engine.CreateSheet("TNoSuchSheetItem"), nullptr);
    EXPECT_EQ(engine.CreateSheet("tvaluesheetitem"), nullptr) << "names match exactly";
    const char* kinds[] = {"TGroupSheetItem",        "TValueSheetItem",      "TAccountSheetItem",
                           "TFinalAccountSheetItem", "TAccBakanceSheetItem", "TLedgerAccountSheetItem",
                           "TSubTotalSheetItem"};
    // Further kinds may be registered behind these; only the first seven and their order are fixed
    // here.
    ASSERT_GE(engine.Count(), 7);
    for (Integer i = 0; i < 7; ++i) {
        SCOPED_TRACE(kinds[i]);
        EXPECT_EQ(engine.Items(i).ItemClassName(), kinds[i]) << "registration order";
        // The registered name is the class name without its leading T, e.g. "GroupSheetItem" for
        // "TGroupSheetItem".
        EXPECT_EQ(engine.Items(i).Name(), std::string(kinds[i]).substr(1));
        std::unique_ptr<TCustomSheetItem> item = engine.CreateSheet(kinds[i]);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ClassName(), kinds[i]);
        EXPECT_FALSE(item->Caption().empty());
    }
    // A subclass of a registered kind that is not registered itself.
    class TShtOwnValue : public TValueSheetItem {
    public:
        std::string ClassName() const override { return "TShtOwnValue"; }
    };
    // The object is a TValueSheetItem by inheritance, but the registry goes by ClassName(), so it
    // finds no caption and no editor for it. Edit then answers true, and a caller goes on as if
    // the user had confirmed.
    TShtOwnValue own;
    EXPECT_EQ(engine.ItemCaption(own), "");
    EXPECT_TRUE(engine.Edit(own, 0)) << "no editor: confirmed without a dialog";
    EXPECT_EQ(vqaSheetClasses::OperationToText(oprMul), "X");
    EXPECT_EQ(vqaSheetClasses::OperationToText(oprNone), "");
}

// The item travels as object text under a clipboard format, so what is not in that text does not
// arrive.
TEST(vqaSheetClasses, CopyAndPasteKeepClassPropertiesAndSubtreeButNotTheID) {
    shtRegister();
    // Installed before the first paste, so the clipboard starts empty and nothing copied elsewhere
    // can be picked up.
    TShtDesktop desktop;
    EXPECT_EQ(SheetsEngine().PasteFromClipboard(), nullptr) << "nothing under the format";
    std::unique_ptr<TSheetItem> design = shtSampleDesign();
    TCustomSheetItem* group = design->GetItem(0);
    // An ID other than 0 is needed to show that it gets lost: the copy has ID 0, yet both texts
    // are equal, so the ID is not part of the text. Otherwise posting a pasted item could
    // overwrite the row of the one it came from.
    group->SetID(77);
    group->CopyToClipboard();
    std::unique_ptr<TCustomSheetItem> pasted = SheetsEngine().PasteFromClipboard();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->ClassName(), "TGroupSheetItem");
    EXPECT_EQ(pasted->ID(), 0);
    EXPECT_EQ(pasted->GetAsString(), group->GetAsString());
    EXPECT_EQ(pasted->ItemCount(), 3);

    // Another object's text under the format: no statement item, nil.
    auto formula = rtl::New<TprmFormula>();
    TMemoryStream stream;
    formula->SaveToStream(stream);
    // Saving leaves the position behind the last byte; the stream is rewound so that the copy can
    // be read from its start.
    stream.SetPosition(0);
    // The text goes under the format name the engine reads. It replaces the group copied above, so
    // the null result comes from the foreign object and not from an empty clipboard.
    prmUtils::CopyStreamToClipboard(osDesktop::RegisterClipboardFormat("Sheet Item"), stream);
    EXPECT_EQ(SheetsEngine().PasteFromClipboard(), nullptr);
}

TEST(vqaSheetClasses, ASheetFileRoundTrips) {
    shtRegister();
    const kvtest::TempDir folder;
    const std::string file = folder.File("الميزانية.sheet");
    std::unique_ptr<TSheetItem> design = shtSampleDesign();
    design->SaveToFile(file);
    auto back = rtl::New<TSheetItem>();
    back->LoadFromFile(file);
    EXPECT_EQ(back->GetAsString(), design->GetAsString());
    // Opened as binary, so the bytes are compared as they are on disk, without any newline
    // translation.
    std::ifstream raw(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 4u);
    // The length has to be given, since the literal contains zero bytes and would otherwise end
    // after "T". The text opens with "TSheetItem", each letter as two bytes with the low one
    // first, and no byte order mark comes before it.
    EXPECT_EQ(bytes.substr(0, 4), std::string("T\0S\0", 4)) << "UTF-16LE text";
}

// Both designs split the accounts into a debit item (type 1) and a credit item (type 2). The
// credit item is inverted, so its negative sums print as positive amounts.
TEST(vqaSheetClasses, TheDefaultDesignsHoldTheirTwoAccountItems) {
    std::unique_ptr<TSheetItem> budget = TSheetsEngine::CreateSheetBudget();
    EXPECT_EQ(budget->Name(), "الميزانية");
    EXPECT_EQ(budget->Note(), "الميزانية العامة");
    EXPECT_TRUE(budget->HideValue());
    EXPECT_EQ(budget->ID(), 0);
    ASSERT_EQ(budget->ItemCount(), 2);
    // The argument ends up as the faced account of both items, see the 30 in the table below.
    std::unique_ptr<TSheetItem> final = TSheetsEngine::CreateSheetFinal(30);
    EXPECT_EQ(final->DebitText(), "خسائر");
    EXPECT_EQ(final->CreditText(), "أرباح");
    EXPECT_TRUE(final->ShowTotal());
    // The two designs select accounts differently. The balance sheet takes accounts without a
    // final account (-2) and shows all books; the final account statement takes what is closed
    // into the given account, with value phase 3.
    const struct {
        TSheetItem* Root;
        Integer Index;
        const char* Name;
        Integer AccType;
        bool Invert;
        Integer AccFinal, AccFaced, ValuePhase;
        bool AllBooks;
    } cases[] = {{budget.get(), 0, "أصول", 1, false, -2, 0, 0, true},
                 {budget.get(), 1, "خصوم", 2, true, -2, 0, 0, true},
                 {final.get(), 0, "مدين", 1, false, 0, 30, 3, false},
                 {final.get(), 1, "دائن", 2, true, 0, 30, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* item = dynamic_cast<TAccountSheetItem*>(c.Root->GetItem(c.Index));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Name(), c.Name);
        EXPECT_EQ(item->AccType(), c.AccType);
        EXPECT_EQ(item->InvertValue(), c.Invert);
        EXPECT_EQ(item->AccFinal(), c.AccFinal);
        EXPECT_EQ(item->AccFaced(), c.AccFaced);
        EXPECT_EQ(item->ValuePhase(), c.ValuePhase);
        EXPECT_EQ(item->ShowAllBooks(), c.AllBooks);
        EXPECT_TRUE(item->InheriteAccType());
        EXPECT_EQ(item->HeaderBackColor(), 15132390);
    }
}

// ============================================================================
// Folding
// ============================================================================

TEST(vqaSheetClasses, ChildrenFoldIntoTheirParentByTheirOperation) {
    // The group folds by operation, while a subtotal adds the values since the previous subtotal
    // without regard to it. In the first case the group is 100 - 30 + 5 = 75 and the subtotal 100
    // + 30 = 130. In the last one the group leaves out the 6 and stays at 10, but the subtotal
    // counts it and shows 16. In the rounding case 0.0001 * 0.5 lies halfway between 0 and 0.0001
    // and goes to the even neighbour, 0. After a division by zero neither the 7 nor the subtotal
    // behind it is reached.
    const struct {
        const char* Name;
        std::vector<std::pair<const char*, TSheetOperation>> Children; // a value of nullptr is a subtotal
        const char* Group;
        std::vector<const char*> SubTotals;
    } cases[] = {
        {"add, minus, subtotal, add",
         {{"100", oprAdd}, {"30", oprMinus}, {nullptr, oprAdd}, {"5", oprAdd}},
         "75",
         {"130"}},
        {"a second subtotal restarts",
         {{"100", oprAdd}, {nullptr, oprAdd}, {"5", oprAdd}, {nullptr, oprAdd}},
         "105",
         {"100", "5"}},
        {"multiply", {{"2.5", oprAdd}, {"4", oprMul}}, "10", {}},
        {"multiply rounds half to even", {{"0.0001", oprAdd}, {"0.5", oprMul}}, "0", {}},
        {"divide", {{"10", oprAdd}, {"4", oprDiv}}, "2.5", {}},
        {"divide by zero ends the folding",
         {{"10", oprAdd}, {"0", oprDiv}, {"7", oprAdd}, {nullptr, oprAdd}},
         "0",
         {"0"}},
        {"none adds nothing", {{"10", oprAdd}, {"6", oprNone}, {nullptr, oprAdd}}, "10", {"16"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto root = rtl::New<TSheetItem>();
        auto* group = shtAdd<TGroupSheetItem>(*root, "مجموعة");
        std::vector<TCustomSheetItem*> subTotals;
        // The children are added in table order, since the result depends on it.
        for (const auto& [value, operation] : c.Children)
            if (value == nullptr)
                subTotals.push_back(shtAdd<TSubTotalSheetItem>(*group, "مجموع"));
            else
                shtValue(*group, value, operation);
        // Plain sheet data without accounts is enough here, because none of the items reads any.
        TSheetData data;
        root->Build(data, shtParams());
        EXPECT_EQ(group->GetValue().GetValue(), Money(c.Group));
        // The root folds the group in with the default operation, adding, and so takes over its
        // value unchanged.
        EXPECT_EQ(root->GetValue().GetValue(), Money(c.Group));
        ASSERT_EQ(subTotals.size(), c.SubTotals.size());
        for (size_t i = 0; i < subTotals.size(); ++i)
            EXPECT_EQ(subTotals[i]->GetValue().GetValue(), Money(c.SubTotals[i])) << i;
    }
}

// Traces one small statement: income 100 less costs 40 gives 60. Each child of the root fills a
// list of its own; the root's heading opens the first list and its closing line ends the last one.
TEST(vqaSheetClasses, LinesCarryCaptionsTotalsAndColumns) {
    auto root = rtl::New<TSheetItem>();
    root->SetName("القائمة");
    root->SetShowTotal(true);
    auto* income = shtAdd<TGroupSheetItem>(*root, "الإيرادات");
    income->SetShowTotal(true);
    income->SetDebitText("فائض");
    shtValue(*income, "100", oprAdd);
    auto* costs = shtAdd<TGroupSheetItem>(*root, "التكاليف");
    costs->SetOperation(oprMinus);
    // Inversion changes what the costs line shows (-40), not what the root folds: it still
    // computes 100 - 40 = 60.
    costs->SetInvertValue(true);
    // A hidden value gets no line but counts in full towards its group.
    shtValue(*costs, "40", oprAdd)->SetHideValue(true);
    TSheetData data;
    root->Build(data, shtParams());
    ASSERT_EQ(data.Count(), 2) << "one list per child of the root";
    ASSERT_EQ(data.Items(0)->Count(), 4);
    // Checks the beginning only, since the wording before the fourth caption's end is not fixed
    // here. The income heading shows 0 because with ShowTotal the sum moves to the group's closing
    // line.
    EXPECT_EQ(shtLines(*data.Items(0)).rfind("القائمة=60 | الإيرادات=0 | قيمة 100=100 | ", 0), 0u);
    const std::string total = data.Items(0)->Items(3)->Name;
    // The income total is a debit of 100, so the closing caption ends with the debit text.
    EXPECT_EQ(total.substr(total.size() - std::string(": فائض").size()), ": فائض") << total;
    EXPECT_EQ(shtLines(*data.Items(1)), "التكاليف=-40 | القائمة=60") << "inverted; the root's closing line last";
    EXPECT_EQ(data.Items(0)->Items(0)->Style, svtHeader);
    EXPECT_EQ(data.Items(0)->Items(2)->Level, 1);
    EXPECT_EQ(data.Items(1)->Items(0)->Index, 1);
    EXPECT_EQ(data.Items(1)->Last()->Style, svtNormal);
    // The longest list counts: four lines against two.
    EXPECT_EQ(data.MaxCount, 4);
    // The children share one column until ShowColumns is set; then each of the root's two children
    // gets its own.
    EXPECT_EQ(root->ColCount(), 1);
    root->SetShowColumns(true);
    EXPECT_EQ(root->ColCount(), 2);
}

// ============================================================================
// Account computation
// ============================================================================

TEST(vqaSheetClasses, TheFinalAccountFilterKeepsAccountsWithOrWithoutOne) {
    // -2 selects accounts that close nowhere, -1 those that have some final account, and a
    // positive number those closing into that account. -1 and 30 agree here because 30 is the one
    // final account in the chart. The total adds the top lines only: 790 - 400 = 390, without
    // counting the accounts below a second time.
    const struct {
        Integer AccFinal;
        const char* Lines;
        const char* Total;
    } cases[] = {
        {-2,
         "1 – حساب 1=790 | 11 – حساب 11=540 | 12 – حساب 12=250 | 121 – حساب 121=300 | 122 – حساب 122=-50 | "
         "2 – حساب 2=-400 | 21 – حساب 21=-400",
         "390"},
        {-1, "31 – حساب 31=-200 | 32 – حساب 32=150", "-50"},
        {30, "31 – حساب 31=-200 | 32 – حساب 32=150", "-50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.AccFinal);
        // A fresh chart for each case, so no lists or amounts from the previous build are carried
        // along.
        std::unique_ptr<TAccSheetData> data = shtChart();
        auto root = rtl::New<TSheetItem>();
        TAccountSheetItem* item = shtAccountDesign(*root);
        item->SetAccFinal(c.AccFinal);
        root->Build(*data, shtParams());
        ASSERT_EQ(data->Count(), 1);
        EXPECT_EQ(shtLines(*data->Items(0)), c.Lines);
        EXPECT_EQ(item->GetValue().GetValue(), Money(c.Total));
    }
}

TEST(vqaSheetClasses, ClosingIntoAFinalAccountShowsTheClosedAmountsOrTheirSum) {
    // With closing on, phase 3 lists the closed amounts account by account, and phase 0 shows the
    // final account with their sum, -200 + 150 = -50. With closing off there are no closed
    // amounts, so phase 3 is empty, while phase 0 still finds the two accounts by the account they
    // face and shows their own balances.
    const struct {
        bool Close;
        Integer Phase;
        const char* Lines;
    } cases[] = {
        {true, 3, "31 – حساب 31=-200 | 32 – حساب 32=150"},
        {true, 0, "3 – حساب 3=-50"},
        {false, 3, ""},
        {false, 0, "31 – حساب 31=-200 | 32 – حساب 32=150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Close) + "/" + std::to_string(c.Phase));
        std::unique_ptr<TAccSheetData> data =
            shtData({{30, 0, false, "3", "0"}, {31, 0, false, "31", "-200", 30}, {32, 0, false, "32", "150", 30}});
        data->CloseAccounts = c.Close;
        auto root = rtl::New<TSheetItem>();
        TAccountSheetItem* item = shtAccountDesign(*root);
        item->SetAccFaced(30);
        item->SetValuePhase(c.Phase);
        root->Build(*data, shtParams());
        EXPECT_EQ(shtLines(*data->Items(0)), c.Lines);
    }
    // The closing entries themselves: the final account debited, the closed one credited.
    std::unique_ptr<TAccSheetData> data = shtChart();
    // Has to be set before Compute, which makes the closing entries in the course of the
    // computation. The computed result is not needed here, just the entries left in the object.
    data->CloseAccounts = true;
    TAccComputeData compute{TAccountSheetOptions{}};
    (void)compute.Compute(*data, shtParams());
    ASSERT_EQ(compute.AccCloseEntries.size(), 2u);
    EXPECT_EQ(compute.AccCloseEntries[0].DebitAccount, 30);
    EXPECT_EQ(compute.AccCloseEntries[0].CreditAccount, 31);
    // The amount keeps the sign of the closed account. Debiting account 30 with -200 amounts to
    // crediting it with 200, so the direction of the entry is the same for revenue and expense.
    EXPECT_EQ(compute.AccCloseEntries[0].Balance.GetValue(), Money("-200"));
    EXPECT_EQ(compute.AccCloseEntries[1].CreditAccount, 32);
    EXPECT_EQ(compute.AccCloseEntries[1].Balance.GetValue(), Money("150"));
}

// The level cuts off lines, not amounts: 121 and 122 disappear at level 2, but book 12 still shows
// their 300 - 50 = 250.
TEST(vqaSheetClasses, AShownLevelMakesTheDeepestShownBookAPlainLineWithItsRollUp) {
    std::unique_ptr<TAccSheetData> data = shtChart();
    auto root = rtl::New<TSheetItem>();
    TAccountSheetItem* item = shtAccountDesign(*root);
    item->SetAccFinal(-2);
    item->SetShowLevel(2);
    root->Build(*data, shtParams());
    const TSheetElements& lines = *data->Items(0);
    EXPECT_EQ(shtLines(lines),
              "1 – حساب 1=790 | 11 – حساب 11=540 | 12 – حساب 12=250 | 2 – حساب 2=-400 | 21 – حساب 21=-400");
    EXPECT_TRUE(lines.Items(0)->IsBook);
    EXPECT_EQ(lines.Items(0)->Style, svtHeader) << "a top book of a hidden item";
    EXPECT_EQ(lines.Items(0)->BackColor, 15132390);
    EXPECT_FALSE(lines.Items(2)->IsBook) << "the level-1 book counts as a plain account";
    EXPECT_EQ(lines.Items(2)->Style, svtSubValue);
    // The parameter lowers the item's level, never raises it.
    std::unique_ptr<TAccSheetData> again = shtChart();
    // The item asks for level 2 and the parameter for 1; the lower one holds, leaving just the two
    // top books with unchanged sums.
    root->Build(*again, shtParams({{"ShowLevel", 1}}));
    EXPECT_EQ(shtLines(*again->Items(0)), "1 – حساب 1=790 | 2 – حساب 2=-400");
}

// The same design is built twice, without and with the "AltValues" parameter. Without it the
// comparison computation is not even created, so code that reads AltComputeData() has to expect
// null.
TEST(vqaSheetClasses, ComparisonValuesAreZeroWithoutAltValuesAndPriorBalancesWithThem) {
    std::unique_ptr<TAccSheetData> data = shtChart();
    auto root = rtl::New<TSheetItem>();
    TAccountSheetItem* item = shtAccountDesign(*root);
    item->SetAccFinal(-2);
    root->Build(*data, shtParams());
    for (const auto& line : *data->Items(0))
        EXPECT_EQ(line->AltValue.GetValue(), Currency()) << line->Name;
    EXPECT_EQ(item->AltComputeData(), nullptr);

    std::unique_ptr<TAccSheetData> alt = shtChart();
    auto params = shtParams();
    params->GetParam("AltValues")->SetAsBoolean(true);
    root->Build(*alt, params);
    EXPECT_EQ(alt->Items(0)->Items(1)->AltValue.GetValue(), Money("40")) << "cash's prior balance";
    // Cash is the one account with a prior balance, so its 40 is also the item's comparison total.
    EXPECT_EQ(item->AltValue().GetValue(), Money("40"));
}

// Account 22 has a debit balance of 30 inside a credit book. When types are inherited, the book
// decides: 22 stays and the book shows -400 + 30 = -370. When they are not, the account's own sign
// decides: 22 is left out and the book shows -400.
TEST(vqaSheetClasses, InheritedTypesKeepADebitAccountUnderACreditBook) {
    std::unique_ptr<TAccSheetData> data =
        shtData({{2, 0, true, "2", "0"}, {21, 2, false, "21", "-400"}, {22, 2, false, "22", "30"}});
    auto root = rtl::New<TSheetItem>();
    TAccountSheetItem* item = shtAccountDesign(*root);
    item->SetAccType(2);
    item->SetInheriteAccType(true);
    root->Build(*data, shtParams());
    EXPECT_EQ(shtLines(*data->Items(0)), "2 – حساب 2=-370 | 21 – حساب 21=-400 | 22 – حساب 22=30");
    std::unique_ptr<TAccSheetData> plain =
        shtData({{2, 0, true, "2", "0"}, {21, 2, false, "21", "-400"}, {22, 2, false, "22", "30"}});
    item->SetInheriteAccType(false);
    root->Build(*plain, shtParams());
    EXPECT_EQ(shtLines(*plain->Items(0)), "2 – حساب 2=-400 | 21 – حساب 21=-400");
}

// Both builds run on the same data object and the same cache. A build that rolled amounts up into
// the buffers a second time, or kept state in the items, would give different text on the second
// run.
TEST(vqaSheetClasses, TheSameDesignComputedTwiceGivesIdenticalData) {
    auto root = rtl::New<TSheetItem>();
    root->SetShowTotal(true);
    TAccountSheetItem* item = shtAccountDesign(*root);
    item->SetAccFinal(-2);
    item->SetShowTotal(true);
    shtValue(*root, "12.5", oprMinus);
    auto* final = shtAdd<TFinalAccountSheetItem>(*root, "الختامي");
    final->SetFinalAccount(30);
    std::unique_ptr<TAccSheetData> data = shtChart();
    auto dump = [&]() {
        // Takes away the lists of the previous build before the next one fills them.
        data->Clear();
        root->Build(*data, shtParams());
        std::string text;
        for (Integer i = 0; i < data->Count(); ++i)
            for (const auto& line : *data->Items(i))
                text += line->Name + "=" + line->Value.ToString() + "/" + line->AltValue.ToString() + "/" +
                        std::to_string(line->Style) + std::to_string(line->Index) + std::to_string(line->Level) +
                        rtl::CurrToStr(line->Data.Day) + "\n";
        return text + rtl::CurrToStr(root->GetValue().GetValue());
    };
    const std::string first = dump();
    EXPECT_EQ(dump(), first);
    // Makes sure the closing lines were part of the comparison, so that two equal but incomplete
    // results do not pass.
    EXPECT_NE(first.find("Total: "), std::string::npos) << first;
}

TEST(vqaSheetClasses, AChainOfFinalAccountsThatComesBackEndsAtTheRepeat) {
    // 41 closes into 40, 40 into 42 and 42 back into 40.
    std::unique_ptr<TAccSheetData> data = shtData({{40, 0, false, "40", "-5", 42},
                                                   {41, 0, false, "41", "10", 40},
                                                   {42, 0, false, "42", "3", 40},
                                                   {43, 0, false, "43", "100"}});
    auto root = rtl::New<TSheetItem>();
    root->SetHideValue(true);
    auto* item = shtAdd<TFinalAccountSheetItem>(*root, "الختامي");
    item->SetFinalAccount(40);
    item->SetHideValue(true);
    root->Build(*data, shtParams());
    // The item counts each account that leads to 40 once, with its own balance: -5 + 10 + 3 = 8.
    // Account 43 closes nowhere and is left out.
    EXPECT_EQ(item->GetValue().GetValue(), Money("8"));
    // Each counted account's entry: its own balance and what the chains passing it added.
    EXPECT_EQ(shtLines(*data->Items(0)), "40 – حساب 40=3 | 41 – حساب 41=10 | 42 – حساب 42=11");
    // No final account is set, so this item gathers what is left over: account 43 with its 100.
    auto* none = shtAdd<TFinalAccountSheetItem>(*root, "بلا ختامي");
    (void)none;
    std::unique_ptr<TAccSheetData> again = shtData({{40, 0, false, "40", "-5", 42},
                                                    {41, 0, false, "41", "10", 40},
                                                    {42, 0, false, "42", "3", 40},
                                                    {43, 0, false, "43", "100"}});
    root->Build(*again, shtParams());
    EXPECT_EQ(none->GetValue().GetValue(), Money("100")) << "accounts that close nowhere";
}

// ============================================================================
// On the test PostgreSQL
// ============================================================================

namespace {

// Fixture for the tests that need a firm's database. A test stores its rows with Exec first and
// then calls LogIn, which provides the session that loading, posting and SessionScalar work with.
class TvqaSheetsDBTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        shtRegister();
    }
    // Assets 10 (cash 11, bank 12), liabilities 20 (capital 21), the final
    // account 30 with sales 31 closing into it; three vouchers.
    void FirmVouchers() {
        // Clears the currencies that are already there, so that the row with CurID 1 can be
        // inserted without a clash.
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (1, 'ليرة', 'SYP', 'قرش', 2, 1)");
        // The document kind used by the journals, vouchers and voucher lines below; they refer to
        // it by the number 30, which here is unrelated to account 30.
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
             "'{\"Options\": {}}')");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
             "\"AccFinal\") "
             "values (10, 'الأصول', '1', true, null, null), (11, 'الصندوق', '11', false, 10, null), "
             "(12, 'المصرف', '12', false, 10, null), (20, 'الخصوم', '2', true, null, null), "
             "(21, 'رأس المال', '21', false, 20, null), (30, 'الأرباح والخسائر', '3', false, null, null), "
             "(31, 'المبيعات', '31', false, null, 30)");
        // These give the balances the tests expect: cash 1000 - 250.5 + 75 = 824.5, bank 250.5,
        // capital -1000 and sales -75.
        const struct {
            Integer Number;
            Integer Debit, Credit;
            const char* Amount;
        } vouchers[] = {{1, 11, 21, "1000"}, {2, 12, 11, "250.5"}, {3, 11, 31, "75"}};
        for (const auto& v : vouchers) {
            // Both numbers are beyond 32 bits, hence the LL suffix, and they differ by their
            // leading digits, so a voucher ID cannot be mistaken for a journal ID.
            const std::string id = std::to_string(9200000000LL + v.Number);
            const std::string journal = std::to_string(7200000000LL + v.Number);
            // The journal is stored before the voucher that names it in VouJournal; its own
            // JurRefID already carries the ID the voucher will get.
            Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
                 "values (" +
                 journal + ", 30, " + id + ", '2024-03-10', " + std::to_string(v.Number) + ")");
            Exec("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\") "
                 "values (" +
                 id + ", " + journal + ", 30, '2024-03-10', 'قيد')");
            const Integer accounts[] = {v.Debit, v.Credit};
            // The lines in one statement: the voucher balances when it is stored.
            std::string values;
            for (Integer n = 0; n < 2; ++n)
                values += std::string(values.empty() ? "" : ", ") + "(" + id + ", " + std::to_string(n) + ", 30, " +
                          std::to_string(accounts[n]) + ", " + journal + ", '2024-03-10', 1, 1, " +
                          (n == 0 ? v.Amount : std::string("0")) + ", " + (n == 1 ? v.Amount : std::string("0")) +
                          ", " + (n == 0 ? v.Amount : std::string("0")) + ", " +
                          (n == 1 ? v.Amount : std::string("0")) + ", false)";
            Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
                 "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
                 "\"ItmDebit\", \"ItmCredit\", \"ItmIsAuto\") values " +
                 values);
        }
    }
    // A scalar through the session's own transaction.
    std::string SessionScalar(const std::string& vSQL) {
        std::unique_ptr<TkvcSQLCommand> command = Session->Transaction()->CreateCommand();
        command->SetSQLText(vSQL);
        // A failed statement and an empty result both give "", so a caller that needs a number has
        // to check for it first: std::stoll throws on an empty string.
        if (!command->Execute(true) || command->Done()) return "";
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }
};

} // namespace

// The ID decides what posting does: a root with ID 0 is inserted, one with an ID from the database
// updates its row. Loading gives an empty root instead of null when there is no such row, so its
// ID tells whether something was found.
TEST_F(TvqaSheetsDBTest, DesignsAreInsertedLoadedUpdatedAndDeleted) {
    LogIn();
    std::unique_ptr<TSheetItem> empty = SheetsEngine().LoadSheet(0);
    EXPECT_EQ(empty->ID(), 0);
    EXPECT_EQ(empty->ItemCount(), 0);
    EXPECT_EQ(SheetsEngine().LoadSheet(9000000000LL)->ID(), 0) << "no row";

    std::unique_ptr<TSheetItem> design = shtSampleDesign();
    SheetsEngine().PostSheet(design.get());
    EXPECT_EQ(design->ID(), 0) << "an insert leaves the ID alone";
    // Posting null is accepted and stores nothing; the count of 1 further down would show an extra
    // row.
    SheetsEngine().PostSheet(nullptr);
    // The insert does not report the new ID back to the object, so it is taken from the table.
    const std::string id = SessionScalar("select max(\"AcshID\") from \"AccSheets\"");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(SessionScalar("select \"AcshName\" from \"AccSheets\" where \"AcshID\" = " + id), design->Name());
    const std::string stored = SessionScalar("select \"AcshData\" from \"AccSheets\" where \"AcshID\" = " + id);
    EXPECT_EQ(stored.find("HeaderBackColor"), std::string::npos) << "defaults are left out";

    std::unique_ptr<TSheetItem> loaded = SheetsEngine().LoadSheet(std::stoll(id));
    EXPECT_EQ(loaded->ID(), std::stoll(id));
    EXPECT_EQ(loaded->GetAsString(), design->GetAsString());

    loaded->SetName("اسم جديد");
    loaded->SetNote("");
    // The loaded root carries its ID, so this changes the existing row and the count stays at 1.
    // Posting the first design again would have added a second row, as its ID is still 0.
    SheetsEngine().PostSheet(loaded.get());
    EXPECT_EQ(SessionScalar("select count(*) from \"AccSheets\""), "1");
    EXPECT_EQ(SheetsEngine().LoadSheet(std::stoll(id))->Name(), "اسم جديد");

    std::unique_ptr<TSheetItem> fresh = SheetsEngine().LoadSheet(0);
    SheetsEngine().PostSheet(fresh.get());
    EXPECT_EQ(SessionScalar("select count(*) from \"AccSheets\""), "2") << "posting an empty root inserts";
    // ID 0 matches no row. Of the two designs only the one named by the next call goes away, which
    // leaves 1.
    SheetsEngine().DeleteSheet(0);
    SheetsEngine().DeleteSheet(std::stoll(id));
    EXPECT_EQ(SessionScalar("select count(*) from \"AccSheets\""), "1");
}

TEST_F(TvqaSheetsDBTest, StockCostsBecomeClosingEntriesPerMaterialClass) {
    // The stock tables this reads, in a schema of their own ahead of the
    // firm's: only the columns the query names.
    std::ifstream script(kvtest::SourcePath("tests/vqaSheetClassesStock.sql"));
    ASSERT_TRUE(script.good());
    std::stringstream text;
    text << script.rdbuf();
    std::string sql = text.str();
    // The script is cut at every semicolon, so it must not contain one inside a string or a
    // comment. A last statement without a semicolon runs to the end of the text; start then lies
    // past the end and the loop stops. Blank pieces are skipped.
    for (size_t start = 0, end; start < sql.size(); start = end + 1) {
        end = sql.find(';', start);
        if (end == std::string::npos) end = sql.size();
        const std::string statement = sql.substr(start, end - start);
        if (statement.find_first_not_of(" \n\r\t") != std::string::npos) Exec(statement);
    }
    // PostgreSQL applies a database's search_path to new connections only, so this has to come
    // before LogIn. With shtstock in front, unqualified table names are found there first and in
    // public after that.
    Exec("alter database \"" + Firm.Name + "\" set search_path = shtstock, public");
    LogIn();
    auto params = prmClasses::MakeParams();
    // The fallback pair for materials without a class: 53 is debited and 61 credited in the second
    // entry below.
    params->GetParam("MatAccClose")->SetAsInteger(53);
    params->GetParam("MatAccFinal")->SetAsInteger(61);
    params->GetParam("ToDate")->SetAsDateTime(rtl::EncodeDate(2024, 12, 31));
    TDoubleEntries entries;
    // Without an account cache the result is delivered as entries alone, one for each pair of
    // accounts.
    vqaSheetClasses::FillAccStockBalances(nullptr, true, true, entries, params);
    ASSERT_EQ(entries.size(), 2u);
    // The entries are sorted because the test does not rely on the order in which they come.
    std::sort(entries.begin(), entries.end(),
              [](const TDoubleEntryRecord& A, const TDoubleEntryRecord& B) { return A.DebitAccount < B.DebitAccount; });
    EXPECT_EQ(entries[0].DebitAccount, 51);
    EXPECT_EQ(entries[0].CreditAccount, 60);
    EXPECT_EQ(entries[0].Balance.Debit, Money("600"));
    EXPECT_EQ(entries[0].Balance.Credit, Currency());
    EXPECT_EQ(entries[1].DebitAccount, 53) << "a material without a class: the parameters' accounts";
    EXPECT_EQ(entries[1].CreditAccount, 61);
    EXPECT_EQ(entries[1].Balance.Debit, Money("90.25"));

    // One branch; into an account cache's period balances.
    params->GetParam("Branch")->SetAsInteger(2);
    auto buffers = rtl::New<TAccBuffers>(prmClasses::MakeParams(), nullptr);
    // Just the two accounts of the material class are put in the cache; their buffers start at
    // zero, so the balances read below come from the calls alone.
    for (Integer id : {51, 60}) {
        auto buffer = std::make_unique<TAccBuffer>();
        buffer->ID = id;
        buffers->Add(std::move(buffer));
    }
    TDoubleEntries none;
    // With the entries flag off, the amounts go into the buffers and the list stays empty. With
    // closing off as well, just the stock side is booked: 200 on account 51.
    vqaSheetClasses::FillAccStockBalances(buffers.get(), false, false, none, params);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(buffers->Find(51)->Balance().GetValue(), Money("200"));
    EXPECT_EQ(buffers->Find(60)->Balance().GetValue(), Currency()) << "without closing the final account stays";
    // Now the opposite side is booked too. Account 60 was untouched by the previous call, so it
    // shows exactly this one closing, -200.
    vqaSheetClasses::FillAccStockBalances(buffers.get(), true, false, none, params);
    EXPECT_EQ(buffers->Find(60)->Balance().GetValue(), Money("-200"));
}

// Runs the whole path from stored vouchers to printed lines: data->Prepare fills the account cache
// from the database, the design is prepared with the same parameters, and Build computes from the
// cache. Building before Prepare would leave the items without accounts to read.
TEST_F(TvqaSheetsDBTest, TheBalanceSheetIsComputedFromTheFirmsVouchers) {
    FirmVouchers();
    LogIn();
    std::unique_ptr<TSheetItem> budget = TSheetsEngine::CreateSheetBudget();
    auto params = prmClasses::MakeParams();
    auto data = rtl::New<TAccSheetData>();
    data->Prepare(params);
    // Account 0 does not exist in the table. Its buffer catches amounts that have no account to be
    // shown under, as the ledger test does with accounts that have no parent.
    ASSERT_NE(data->AccBuffers()->Find(0), nullptr) << "the sundries buffer";
    EXPECT_EQ(data->AccBuffers()->Find(0)->Name, "المذكورين");
    budget->Prepare(params);
    budget->Build(*data, params);
    ASSERT_EQ(data->Count(), 2);
    // Assets are 824.5 + 250.5 = 1075 against 1000 of liabilities. The difference of 75 is the
    // sales amount, which belongs to the final account.
    EXPECT_EQ(shtLines(*data->Items(0)),
              "أصول=1075 | 1 – الأصول=1075 |     11 – الصندوق=824.5 |     12 – المصرف=250.5");
    EXPECT_EQ(shtLines(*data->Items(1)), "خصوم=1000 | 2 – الخصوم=1000 |     21 – رأس المال=1000")
        << "liabilities inverted; the sales close into a final account and stay out";
}

// The amounts are seen from the cash account: a counter account shows what came into cash as
// positive and what went out as negative. Capital thus reads 1000 here, although its own balance
// is a credit.
TEST_F(TvqaSheetsDBTest, LedgerItemsSumAnAccountsLedgerPerCounterAccount) {
    FirmVouchers();
    LogIn();
    // Both sides give 1000 + 75 - 250.5 = 824.5, the cash balance; debits alone give 1075. Per
    // parent, bank and capital move up to their books, while sales has no parent and falls to the
    // sundries account.
    const struct {
        const char* Name;
        Integer ValueType;
        bool UseParent;
        const char* Lines;
        const char* Total;
    } cases[] = {
        {"both sides", 0, false, "12 – المصرف=-250.5 | 21 – رأس المال=1000 | 31 – المبيعات=75", "824.5"},
        {"debits only", 1, false, "21 – رأس المال=1000 | 31 – المبيعات=75", "1075"},
        {"per parent", 0, true, "المذكورين=75 | 1 – الأصول=-250.5 | 2 – الخصوم=1000", "824.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto root = rtl::New<TSheetItem>();
        root->SetHideValue(true);
        auto* item = shtAdd<TLedgerAccountSheetItem>(*root, "دفتر الصندوق");
        item->SetHideValue(true);
        item->SetAccount(11);
        item->SetValueType(c.ValueType);
        item->SetUseAccParent(c.UseParent);
        auto params = prmClasses::MakeParams();
        // New parameters and new data for each case, since Prepare loads the cache that belongs to
        // them.
        auto data = rtl::New<TAccSheetData>();
        data->Prepare(params);
        root->Build(*data, params);
        EXPECT_EQ(shtLines(*data->Items(0)), c.Lines);
        EXPECT_EQ(item->GetValue().GetValue(), Money(c.Total));
    }
}

// The item is given a book and lists the accounts below it by name, without their codes; the book
// itself gets no line.
TEST_F(TvqaSheetsDBTest, AccountBalanceItemsShowTheBalancesOfTheAccountsUnderABook) {
    FirmVouchers();
    LogIn();
    auto root = rtl::New<TSheetItem>();
    root->SetHideValue(true);
    auto* item = shtAdd<TAccBakanceSheetItem>(*root, "أرصدة الأصول");
    item->SetHideValue(true);
    item->SetAccount(10);
    auto params = prmClasses::MakeParams();
    auto data = rtl::New<TAccSheetData>();
    data->Prepare(params);
    root->Build(*data, params);
    std::string lines = shtLines(*data->Items(0));
    EXPECT_EQ(lines, "الصندوق=824.5 | المصرف=250.5");
    // The rows the lines were made from stay with the item after the build, one for each account.
    ASSERT_EQ(item->Rows().size(), 2u);
    // Type 2 asks for credit accounts. Cash and bank both have debit balances, so the list is
    // empty; it is still there, and Items(0) can be read.
    item->SetAccType(2);
    auto again = rtl::New<TAccSheetData>();
    again->Prepare(params);
    root->Build(*again, params);
    EXPECT_EQ(shtLines(*again->Items(0)), "") << "no credit account under the book";
}
