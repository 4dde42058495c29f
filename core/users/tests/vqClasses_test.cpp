#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmTestLanguages.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"
#include "platform/toolkit/tkKeys.h"

#include "framework/controls/tests/prmCtrlsTestIcons.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>

using namespace tkKeys;

// Qt's font database keeps fontconfig patterns for the process's life (the
// dialogs' Arabic captions and the 32-point number load fonts).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// ---- kind classes of a module ----------------------------------------------------------

class TSaleBill : public TCustomMunimentItem {
public:
    std::string ClassName() const override { return "TSaleBill"; }

protected:
    void DoFillMunData(TMunData& Data) const override {
        TCustomMunimentItem::DoFillMunData(Data);
        Data.Guid = "SaleBill";
        Data.Group = "Stocks";
        Data.Table = "Bills";
        Data.Kind = 11;
        Data.BrowserGuid = "stcBills";
        Data.ReportName = "repBilPrint";
    }
    void DoEnumOptions(TMunOptions& Options) override {
        new TMunOption(Options, "MnoCosting", true);
        new TMunOption(Options, "MnoNote", std::string("فاتورة \"نقدية\""));
    }
};

// A kind without a browser seed.
class TCashVoucher : public TCustomMunimentItem {
public:
    std::string ClassName() const override { return "TCashVoucher"; }

protected:
    void DoFillMunData(TMunData& Data) const override {
        TCustomMunimentItem::DoFillMunData(Data);
        Data.Guid = "CashVouchers";
        Data.Group = "Accounting";
        Data.Table = "Vouchers";
        Data.Kind = 3;
    }
};

// What a module's initialisation does: the classes' text forms write the kinds' settings.
const bool gKindTables = [] {
    TMunimentItemClass::Of<TSaleBill>();
    TMunimentItemClass::Of<TCashVoucher>();
    return true;
}();

// Arabic (current) and English, with the caption of one property page.
class TKindsLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TKindsLangProvider"; }

protected:
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        AddArabicAndEnglish(vLangs);
        vTrans.AddTrans(vLangs.Find(1025u), "default", "TBillPage.Caption", "خيارات الفاتورة", 0);
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};

TClassRegistrar<TCustomLangProvider, TKindsLangProvider> gProvider("TKindsLangProvider");

struct TLanguages {
    explicit TLanguages(const std::string& vCurrent) {
        prmLangs::InitprmLanguages("TKindsLangProvider", prmClasses::MakeParams());
        prmLangs::Langs()->SetLanguage(vCurrent);
    }
    ~TLanguages() { prmLangs::FinalizeLanguages(); }
};

// The session's list as the ERP core fills it from its table.
class TTableMuniments : public TMuniments {
public:
    std::vector<std::pair<Integer, std::string>> Rows;

protected:
    void DoReload() override {
        for (const auto& [id, name] : Rows) {
            auto item = rtl::New<TSaleBill>();
            item->SetID(id);
            item->SetName(name);
            Add(std::move(item));
        }
    }
};

std::unique_ptr<TCustomMunimentItem> MakeKind(bool vSaleBill, Integer vID, const std::string& vName) {
    std::unique_ptr<TCustomMunimentItem> item;
    if (vSaleBill)
        item = rtl::New<TSaleBill>();
    else
        item = rtl::New<TCashVoucher>();
    item->SetID(vID);
    item->SetName(vName);
    return item;
}

// The browser seed that a kind's seed runs: it records the bag it got.
struct TBrowserProbe {
    std::vector<std::string> Runs;
    TProcSeed* Seed = nullptr;
};

class vqClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        prmEngines::SeedList()->Clear();
    }
    void TearDown() override {
        prmEngines::SeedList()->Clear();
        Application()->SetBiDiMode(bdLeftToRight);
    }
    // "stcBills" in the process-wide list and in Seeds, under "Stocks".
    TBrowserProbe& AddBrowserSeed(TSeedItems& vSeeds) {
        for (TSeedItems* items : {static_cast<TSeedItems*>(prmEngines::SeedList()), &vSeeds}) {
            auto* seed = TSeedItem::Create<TProcSeed>(
                items, "stcBills", [this](TSeedItem*, const auto& Params) { Probe.Runs.push_back(Params->GetText()); });
            seed->SetParent("Stocks");
            seed->SetPrivilege("prvBills");
            seed->SetSecurityLevel(slAdmin);
            Probe.Seed = seed;
        }
        return Probe;
    }

    TBrowserProbe Probe;
};

} // namespace

// ---- registries ------------------------------------------------------------------------

TEST(vqClasses, ACategoryNumberNamedTwiceRaisesAlreadyExist) {
    TMunClasses classes;
    classes.RegisterMunKind(11, "mkSale");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { classes.RegisterMunKind(11, "mkSale"); }),
              prmLangs::_("general->msgAlreadyExist"));
    EXPECT_EQ(classes.GetMunKinds(11).Name, "mkSale") << "the first name stays";
    EXPECT_EQ(classes.MaxMunKinds(), 111);
    EXPECT_TRUE(classes.GetMunKinds(111).Name.empty()) << "past MaxMunKinds: a cleared record";
    EXPECT_NE(kvtest::MessageOf<Exception>([&] { classes.RegisterMunKind(-1, "mkBad"); }), "(nothing raised)");
    EXPECT_NE(kvtest::MessageOf<Exception>([&] { classes.RegisterMunKind(INT_MAX, "mkHuge"); }), "(nothing raised)")
        << "no array sized by a number no kind class can carry";
}

TEST(vqClasses, CloneMunKindsSuffixesTheNamedEntriesAndTranslatesTheirCodes) {
    TMunClasses classes;
    classes.RegisterMunKind(0, "mkNone");
    classes.RegisterMunKind(11, "mkSale");
    struct TCase {
        std::string Suffix;
        std::string Name;
    };
    for (const TCase& c : {TCase{"Value", "mkSaleValue"}, TCase{"", "mkSale"}}) {
        SCOPED_TRACE(c.Suffix);
        const TKeyArray clone = classes.CloneMunKinds(c.Suffix);
        EXPECT_EQ(clone[11].Name, c.Name);
        EXPECT_EQ(clone[11].Code, prmLangs::_(c.Name)) << "the code is set also without a suffix";
        EXPECT_EQ(clone[0].Name, "mkNone" + c.Suffix);
        EXPECT_TRUE(clone[5].Name.empty() && clone[5].Code.empty()) << "unnamed entries stay empty";
    }
    EXPECT_EQ(classes.GetMunKinds(11).Name, "mkSale") << "the registry keeps its own names";
}

TEST_F(vqClassesTest, ClassDataGivesFeaturesOnlyWithABrowserSeedAndLogsEachClass) {
    TMunData data = rtl::New<TSaleBill>()->MunData();
    EXPECT_EQ(data.Features().Count, 255) << "no seed of that name: the full set";
    EXPECT_EQ(data.GroupTitle(), prmLangs::_("msgStocks"));
    EXPECT_EQ(data.Color, clNone);
    data.BrowserGuid.clear();
    EXPECT_EQ(data.Features().Count, 0);
    data.Clear();
    EXPECT_TRUE(data.Guid.empty() && data.Kind == 0 && data.Color == clNone);

    TMunClasses classes;
    classes.Add(TMunimentItemClass::Of<TSaleBill>());
    classes.Add(TMunimentItemClass::Of<TCashVoucher>());
    classes.Log1();
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("TSaleBill[SaleBill]"), std::string::npos) << lines[lines.size() - 2];
    EXPECT_NE(lines.back().find("TCashVoucher[CashVouchers]"), std::string::npos) << lines.back();
}

TEST(vqClasses, CreateItemFindsTheClassByGuidIgnoringCaseAndAddsNothingForAnUnknownOne) {
    TMunClasses classes;
    classes.Add(TMunimentItemClass::Of<TCashVoucher>());
    classes.Add(TMunimentItemClass::Of<TSaleBill>());
    TMuniments list;
    EXPECT_EQ(classes.CreateItem("NoSuchKind", list), nullptr);
    EXPECT_EQ(list.Count(), 0);
    TCustomMunimentItem* item = classes.CreateItem("salebill", list);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ClassName(), "TSaleBill");
    EXPECT_EQ(item->Muniments(), &list);
    EXPECT_EQ(list.Count(), 1);
}

// ---- kinds -----------------------------------------------------------------------------

TEST(vqClasses, AKindsSeedNameIsItsBaseNameAndID) {
    auto item = MakeKind(true, 12, "فاتورة مبيعات");
    EXPECT_EQ(item->SeedName(), "_SaleBill12");
    EXPECT_EQ(item->Title(), prmLangs::_("msgMuniment.SaleBill"));
}

TEST(vqClasses, TheIDMapIsSparseAndSkipsIDsBelowOne) {
    TMuniments list;
    list.Add(MakeKind(true, 3, "بيع"));
    list.Add(MakeKind(true, INT_MAX - 1, "بيع آجل")); // an array sized by it would take gigabytes
    const size_t logged = prmClasses::Log()->PendingLines().size();
    list.Add(MakeKind(false, 0, "صفر"));
    list.Add(MakeKind(false, -7, "سالب"));
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    ASSERT_GE(lines.size(), logged + 2);
    EXPECT_NE(lines[lines.size() - 1].find("-7"), std::string::npos) << lines.back();
    EXPECT_EQ(list.Count(), 4) << "still listed";
    EXPECT_EQ(list.MaxID(), INT_MAX - 1);
    struct TCase {
        Integer ID;
        std::string Name;
    };
    const TCase cases[] = {{0, ""}, {-7, ""}, {3, "بيع"}, {4, ""}, {INT_MAX - 1, "بيع آجل"}, {INT_MAX, ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ID);
        EXPECT_EQ(list.GetMunName(c.ID), c.Name);
        EXPECT_EQ(list.GetMunItem(c.ID) != nullptr, !c.Name.empty());
    }
    EXPECT_EQ(list.GetMunColor(4), clNone);
}

TEST(vqClasses, ReloadRebuildsTheMapAndAnEmptyTableLeavesMaxIDZero) {
    TTableMuniments list;
    list.Rows = {{2, "بيع نقدي"}, {9, "بيع آجل"}};
    list.Reload();
    EXPECT_EQ(list.MaxID(), 9);
    EXPECT_EQ(list.GetMunName(9), "بيع آجل");
    EXPECT_EQ(list.GetMunItem(0), nullptr);
    EXPECT_EQ(list.GetMunItem(list.MaxID() + 1), nullptr);
    list.Rows.clear();
    list.Reload();
    EXPECT_EQ(list.MaxID(), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetMunItem(9), nullptr);
}

TEST(vqClasses, FormatIDNamesTheKindAndNumberAndIsEmptyForAnUnknownKind) {
    TMuniments list;
    list.Add(MakeKind(true, 5, "فاتورة مبيعات"));
    EXPECT_EQ(list.FormatID(5, 9007199254740993LL), "فاتورة مبيعات [9007199254740993]");
    EXPECT_EQ(list.FormatID(6, 42), "");
}

TEST(vqClasses, EnumerationsListIDsInListOrder) {
    TMuniments list;
    list.Add(MakeKind(true, 7, "a"));
    list.Add(MakeKind(false, 2, "b"));
    list.Add(MakeKind(true, 4, "c"))->SetDocType(3);
    list.Items(0)->GetOptions()->SetAsBoolean("MnoCosting", false);
    EXPECT_EQ(list.EnumKinds({11}), (std::vector<Integer>{7, 4}));
    EXPECT_EQ(list.EnumKinds({}), std::vector<Integer>{});
    EXPECT_EQ(list.EnumOption("mnocosting"), std::vector<Integer>{4});
    EXPECT_EQ(list.EnumUseDocTypes()->GetAsArray(), std::vector<Integer>{4});

    struct TCase {
        std::string Text;
        std::vector<Integer> IDs;
    };
    const TCase cases[] = {
        {"[SaleBill,CashVouchers]", {7, 2, 4}},
        {"[CashVouchers, SaleBill]", {2}}, // " SaleBill" is looked for with its blank
        {"{SaleBill}", {7, 4}},
        {"{}", {}},
        {"[]", {}},
        {"", {}},
        {"salebill", {}}, // guids compare exactly
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TArrList<Integer> found = list.EnumGuids(c.Text);
        std::vector<Integer> ids;
        for (Int64 i = 0; i < found.Count(); ++i)
            ids.push_back(found.GetItems(static_cast<Integer>(i)));
        EXPECT_EQ(ids, c.IDs);
    }
}

TEST(vqClasses, OptionsStartWithTheStandardOnesAndUnknownOnesAreCreatedByTheirSetter) {
    auto item = MakeKind(true, 1, "x");
    TMunOptions* options = item->GetOptions();
    ASSERT_EQ(options->Count(), 6);
    const char* names[] = {"MnoGroup", "MnoTable", "MnoTitle", "MnoKind", "MnoCosting", "MnoNote"};
    for (Integer i = 0; i < 6; ++i)
        EXPECT_EQ(options->Items(i)->Name(), names[i]);
    EXPECT_EQ(options->GetAsString("mnotable"), "Bills");
    EXPECT_EQ(options->GetAsInteger("MnoKind"), 11);
    EXPECT_FALSE(options->GetAsBoolean("MnoMissing"));
    EXPECT_EQ(options->GetAsInteger("MnoMissing"), 0);
    options->SetAsInteger("MnoLimit", 250);
    ASSERT_NE(options->Find("MnoLimit"), nullptr);
    EXPECT_EQ(options->Find("MnoLimit")->DataType(), TMunOption::dtInteger);
}

TEST(vqClasses, AKindReadFromItsTextFormGetsItsDefaultOptionsBack) {
    auto item = MakeKind(true, 12, "فاتورة");
    item->GetOptions()->SetAsBoolean("MnoCosting", false);
    item->GetOptions()->SetAsString("MnoExtra", "x");
    item->SetCategory("مبيعات");
    const std::string text = item->VQLString();
    auto copy = rtl::New<TSaleBill>();
    (void)copy->GetOptions();
    copy->SetVQLString(text);
    EXPECT_EQ(copy->ID(), 12);
    EXPECT_EQ(copy->Category(), "مبيعات");
    EXPECT_TRUE(copy->GetOptions()->GetAsBoolean("MnoCosting"));
    EXPECT_EQ(copy->GetOptions()->Find("MnoExtra"), nullptr);
}

TEST(vqClasses, JsonDataWritesTheOptionsMemberByteExact) {
    auto item = MakeKind(true, 12, "فاتورة");
    const std::string json = item->JsonData();
    const std::string options = "  \"Options\": {\n"
                                "    \"MnoGroup\": \"Stocks\",\n"
                                "    \"MnoTable\": \"Bills\",\n"
                                "    \"MnoTitle\": \"" +
                                item->Title() +
                                "\",\n"
                                "    \"MnoKind\": 11,\n"
                                "    \"MnoCosting\": true,\n"
                                "    \"MnoNote\": \"فاتورة &quot;نقدية&quot;\"\n"
                                "  }\n";
    EXPECT_NE(json.find(",\n" + options + "}"), std::string::npos) << json;

    // A real JSON reader takes the whole text.
    if (kvtest::HaveTool("python3")) {
        int status = -1;
        const std::string out = kvtest::RunTool(
            {"python3", "-c", "import json,sys; d=json.load(sys.stdin); print(d['Options']['MnoKind'], d['ID'])"}, json,
            status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, "11 12\n");
    }

    // Reading it back ignores the member: options come from the class.
    auto copy = rtl::New<TSaleBill>();
    prmJson::jsonReadObject(copy.get(), json);
    EXPECT_EQ(copy->ID(), 12);
    EXPECT_TRUE(copy->GetOptions()->GetAsBoolean("MnoCosting"));
}

// ---- seeds -----------------------------------------------------------------------------

TEST_F(vqClassesTest, KindSeedsFollowTheirBrowserSeedAndCategory) {
    TSeedItems seeds;
    AddBrowserSeed(seeds);
    TMuniments list;
    list.Add(MakeKind(true, 12, "فاتورة مبيعات"))->SetAllowed(true);
    TCustomMunimentItem* internal = list.Add(MakeKind(true, 13, "مرتجع"));
    internal->SetInternal(true);
    internal->SetCategory("مبيعات الفروع");
    TCustomMunimentItem* hidden = list.Add(MakeKind(true, 14, "محجوب"));
    hidden->SetCategory("محجوبة");
    list.Add(MakeKind(false, 15, "سند قبض"))->SetInternal(true); // no browser seed
    list.CreateSeeds(&seeds);

    auto* seed = dynamic_cast<TvqMunimentSeed*>(seeds.Find("_SaleBill12"));
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->Caption(), "فاتورة مبيعات");
    EXPECT_EQ(seed->Hint(), "فاتورة مبيعات");
    EXPECT_EQ(seed->Tag(), 12);
    EXPECT_EQ(seed->Parent(), "Stocks");
    EXPECT_EQ(seed->Privilege(), "prvBills");
    EXPECT_EQ(seed->SecurityLevel(), slAdmin);
    EXPECT_FALSE(seed->Options().Contains(doInternal));
    EXPECT_EQ(seed->IconName(), "SaleBill");
    EXPECT_EQ(seed->MunData.BrowserGuid, "stcBills");

    auto* inner = seeds.Find("_SaleBill13");
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->Options().Contains(doInternal));
    EXPECT_EQ(inner->Parent(), "_" + internal->CatName());
    EXPECT_EQ(internal->CatName(), "Item" + rtl::IntToStr(prmClasses::HashData(std::string("مبيعات الفروع"))));

    EXPECT_EQ(seeds.Find("_SaleBill14"), nullptr) << "neither internal nor allowed";
    TSeedItem* menu = seeds.Find("_" + hidden->CatName());
    ASSERT_NE(menu, nullptr) << "its category's sub-menu still exists";
    EXPECT_TRUE(menu->SubMenu());
    EXPECT_EQ(menu->Caption(), "محجوبة");
    EXPECT_EQ(menu->Parent(), "");
    EXPECT_EQ(seeds.Find("_CashVouchers15"), nullptr) << "no browser seed: no seed even when internal";
}

TEST_F(vqClassesTest, RunningAKindRunsItsBrowserSeedWithTheKind) {
    TSeedItems seeds;
    AddBrowserSeed(seeds);
    TMuniments list;
    list.SetCapsules(&seeds);
    TCustomMunimentItem* item = list.Add(MakeKind(true, 12, "فاتورة"));
    item->SetAllowed(true);
    list.CreateSeeds(&seeds);
    item->Run(prmClasses::MakeParams("Extra=1"));
    ASSERT_EQ(Probe.Runs.size(), 1u);
    const std::string& bag = Probe.Runs[0];
    for (const char* line : {"Muniment=12", "Caption=فاتورة", "SeedName=_SaleBill12", "Extra=1"})
        EXPECT_NE(bag.find(line), std::string::npos) << line << " in " << bag;

    // A kind whose seed is missing does nothing.
    TCustomMunimentItem* other = list.Add(MakeKind(true, 20, "x"));
    other->Run(nullptr);
    EXPECT_EQ(Probe.Runs.size(), 1u);
}

namespace {
// The ERP core's seed: an admin gets the kind's properties.
class TAdminKindSeed : public TvqMunimentSeed {
public:
    using TvqMunimentSeed::TvqMunimentSeed;
    static inline int Edits = 0;

protected:
    bool DoEditMuniment() override { return ++Edits > 0; }
};
class TAdminSaleBill : public TSaleBill {
public:
    std::string ClassName() const override { return "TAdminSaleBill"; }

protected:
    std::unique_ptr<TvqMunimentSeed> MunimentSeedClass(const std::string& vName) const override {
        return rtl::New<TAdminKindSeed>(vName);
    }
};
struct TRunListener : ISeed {
    std::vector<std::string> Bags;
    void DoSeedsAction(TSeedsAction vAction, const std::shared_ptr<IMiscParams>& vParams, bool&) override {
        if (vAction == saExecute && vParams) Bags.push_back(vParams->GetText());
    }
};
} // namespace

TEST_F(vqClassesTest, ShiftAsksToEditTheKindAndNeverOpensTheBrowser) {
    TSeedItems seeds;
    AddBrowserSeed(seeds);
    TMuniments list;
    list.Add(MakeKind(true, 12, "فاتورة"))->SetAllowed(true);
    auto admin = rtl::New<TAdminSaleBill>();
    admin->SetID(13);
    admin->SetAllowed(true);
    list.Add(std::move(admin));
    list.CreateSeeds(&seeds);
    auto listener = std::make_shared<TRunListener>();
    prmEngines::SeedList()->AddNotify(listener);

    auto form = std::make_unique<TvqForm>();
    form->Show();
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(form->Widget(), &shiftDown);
    ASSERT_TRUE(prmUtils::IsKeyState(0x10));
    auto params = prmClasses::MakeParams();
    TSeedItem* seed = seeds.Find("_SaleBill12");
    ASSERT_NE(seed, nullptr);
    EXPECT_FALSE(seed->Execute(params)) << "the base seed edits nothing";
    TAdminKindSeed::Edits = 0;
    EXPECT_TRUE(seeds.Find("_SaleBill13")->Execute(params));
    EXPECT_EQ(TAdminKindSeed::Edits, 1);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(form->Widget(), &shiftUp);
    prmEngines::SeedList()->RemoveNotify(listener.get());
    EXPECT_TRUE(Probe.Runs.empty());
    ASSERT_GE(listener->Bags.size(), 1u);
    EXPECT_NE(listener->Bags.back().find("EditMuniment="), std::string::npos) << listener->Bags.back();
    form->Hide();
}

TEST_F(vqClassesTest, AKindSeedOffersTheViewerAndBrowserPrivileges) {
    TSeedItems seeds;
    AddBrowserSeed(seeds);
    TMuniments list;
    list.Add(MakeKind(true, 12, "فاتورة"))->SetAllowed(true);
    list.CreateSeeds(&seeds);
    std::unique_ptr<TCustomPrivileges> privileges = seeds.Find("_SaleBill12")->EnumPrivilege();
    EXPECT_NE(privileges->Find("Design"), nullptr) << "the report viewers' privileges come first";
}

namespace {
class TBillForm : public TprmForm {
public:
    std::string ClassName() const override { return "TBillForm"; }
};
} // namespace

TEST_F(vqClassesTest, ASingleFormIsReusedOnlyForTheSameKind) {
    TSeedItems seeds;
    auto* seed = TSeedItem::Create<TvqMunFormSeed>(&seeds, "stcBillForm", TprmFormSeed::FormClassOf<TBillForm>());
    seed->SetIsSingle(true);
    EXPECT_EQ(seed->Options(), TSeedOptions{doInternal});
    ASSERT_TRUE(seeds.Execute("stcBillForm", prmClasses::MakeParams("Muniment=12")));
    auto countForms = [] {
        int count = 0;
        for (int i = 0; i < Application()->FormCount(); ++i)
            if (dynamic_cast<TBillForm*>(Application()->Forms(i))) ++count;
        return count;
    };
    EXPECT_EQ(countForms(), 1);
    seeds.Execute("stcBillForm", prmClasses::MakeParams("Muniment=12"));
    EXPECT_EQ(countForms(), 1) << "the same kind reuses its form";
    seeds.Execute("stcBillForm", prmClasses::MakeParams("Muniment=13"));
    EXPECT_EQ(countForms(), 2) << "another kind opens its own";
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (dynamic_cast<TBillForm*>(Application()->Forms(i))) Application()->FreeForm(Application()->Forms(i));
}

// ---- property pages --------------------------------------------------------------------

namespace {
class TBillPage : public TMunForm<TSaleBill> {
public:
    std::string ClassName() const override { return "TBillPage"; }
    std::string Seen;
    bool Fail = false;
    void ReadData() override {
        EXPECT_TRUE(Locked());
        Seen = GetMuniment() ? GetMuniment()->Name() : "none";
        if (Fail) throw EprmException("Cannot read \"page\": broken");
    }
};
class TTaxPage : public TCustomMunForm {
public:
    std::string ClassName() const override { return "TTaxPage"; }
};
} // namespace

TEST_F(vqClassesTest, APageReadsItsKindLockedAndFallsBackToItsCaption) {
    auto item = MakeKind(true, 12, "فاتورة");
    const TCustomMunFormClass pageClass = TCustomMunFormClass::Of<TBillPage>();
    std::unique_ptr<TCustomMunForm> page = pageClass.CreateWithItem(item.get());
    auto* bill = static_cast<TBillPage*>(page.get());
    EXPECT_EQ(bill->Seen, "فاتورة");
    EXPECT_FALSE(page->Locked());
    EXPECT_TRUE(page->DoGetIsEmbeded());
    {
        TLanguages languages("Arabic");
        page->SetCaption("صفحة");
        EXPECT_EQ(page->DisplayText(), "خيارات الفاتورة");
        auto other = std::make_unique<TTaxPage>();
        other->SetCaption("الضرائب");
        EXPECT_EQ(other->DisplayText(), "الضرائب") << "no translation: the caption";
    }

    std::unique_ptr<TCustomMunForm> empty = pageClass.CreateWithItem(nullptr);
    EXPECT_TRUE(empty->Locked()) << "no item";

    auto voucher = MakeKind(false, 3, "سند");
    std::unique_ptr<TCustomMunForm> other = pageClass.CreateWithItem(voucher.get());
    EXPECT_EQ(static_cast<TBillPage*>(other.get())->GetMuniment(), nullptr) << "not a sale bill";

    auto failing = std::make_unique<TBillPage>();
    failing->Fail = true;
    EXPECT_THROW(failing->SetMunimentItem(item.get()), EprmException);
    EXPECT_FALSE(failing->Locked()) << "unlocked also after a failed read";
}

TEST_F(vqClassesTest, PagesRegisterOnceAndWriteEveryPair) {
    vqClasses::Finalize();
    const TCustomMunFormClass pageClass = TCustomMunFormClass::Of<TBillPage>();
    vqClasses::RegisterMunFormSupports(pageClass, {"SaleBill", "RetSale"});
    vqClasses::RegisterMunFormSupports(pageClass, {"SaleBill"});
    vqClasses::RegisterMunFormSupports(std::vector<std::string>{"TPrintPage", "TTaxPage"}, {"SaleBill"});
    EXPECT_EQ(vqClasses::MunFormClasses()->Count(), 1);
    ASSERT_NE(vqClasses::MunFormClasses()->Find("tbillpage"), nullptr);
    EXPECT_EQ(vqClasses::MunFormClasses()->Find("TPrintPage"), nullptr);
    EXPECT_EQ(vqClasses::MunFormSupports()->Text(),
              "SaleBill=TBillPage\nRetSale=TBillPage\nSaleBill=TBillPage\nSaleBill=TPrintPage\nSaleBill=TTaxPage\n");
    vqClasses::Finalize();
}

// ---- toolbars and levels ---------------------------------------------------------------

namespace {
struct TEventProbe : IEventer {
    std::vector<std::string> Seen;
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params, bool&) override {
        Seen.push_back(EventName + ":" + Params->GetParam("ID")->GetAsString());
    }
};
} // namespace

TEST_F(vqClassesTest, ToolbarsGetViewSeedsTheFirstAfterASeparator) {
    TvqToolbars toolbars;
    TSeedItems seeds;
    toolbars.CreateSeeds(&seeds);
    EXPECT_EQ(seeds.Count(), 0) << "no toolbars, no entries";

    for (Integer id : {7, 31}) {
        auto toolbar = rtl::New<TvqToolbarItems>();
        toolbar->SetID(id);
        toolbar->SetCaption("شريط " + rtl::IntToStr(id));
        toolbars.Add(std::move(toolbar));
    }
    toolbars.CreateSeeds(&seeds);
    ASSERT_EQ(seeds.Count(), 2);
    TSeedItem* first = seeds.Find("_Toolbar_7");
    TSeedItem* second = seeds.Find("_Toolbar_31");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Parent(), "View");
    EXPECT_EQ(first->Caption(), "شريط 7");
    EXPECT_EQ(first->Options(), (TSeedOptions{doClone, doSeparatorBefore}));
    EXPECT_EQ(second->Options(), TSeedOptions{doClone});
    EXPECT_EQ(static_cast<TvqToolbarSeed*>(second)->ItemIndex(), 31);

    auto probe = std::make_shared<TEventProbe>();
    prmEngines::Eventer()->Add(probe);
    seeds.Execute("_Toolbar_31");
    for (int i = 0; i < 20 && probe->Seen.empty(); ++i)
        Application()->ProcessMessages();
    prmEngines::Eventer()->Remove(probe.get());
    EXPECT_EQ(probe->Seen, std::vector<std::string>{"ToolbarClick:31"});

    TSeedItems copies;
    TSeedItem* copy = second->CreateNew(&copies);
    EXPECT_EQ(static_cast<TvqToolbarSeed*>(copy)->ItemIndex(), 31);

    EXPECT_EQ(toolbars.GetData(99), nullptr);
    EXPECT_EQ(toolbars.GetToolbars(7)->Caption(), "شريط 7");
}

TEST(vqClasses, AToolbarsTextFormHoldsNamesAndNoImagesButNoShortcuts) {
    TvqToolbarItems toolbar;
    toolbar.SetNoImages(true);
    toolbar.RegisterItem("stcBills", 0x4042);
    toolbar.RegisterItem("accVouchers", 0x2070);
    const std::string text = toolbar.VQLString();
    EXPECT_NE(text.find("NoImages"), std::string::npos) << text;
    EXPECT_NE(text.find("stcBills"), std::string::npos) << text;
    EXPECT_EQ(text.find("ShortCut"), std::string::npos) << text;
    EXPECT_EQ(text.find("16450"), std::string::npos) << text;

    TvqToolbarItems copy;
    copy.SetVQLString(text);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetItem(1)->Name(), "accVouchers");
    EXPECT_EQ(copy.GetItem(1)->ShortCut(), 0);
    EXPECT_TRUE(copy.NoImages());
}

TEST(vqClasses, LevelsAreFoundByID) {
    TLevels levels;
    auto level = rtl::New<TLevelItem>();
    level->SetID(4);
    level->SetNumber(2);
    level->SetName("مدير فرع");
    levels.Add(std::move(level));
    EXPECT_EQ(levels.GetLvlName(4), "مدير فرع");
    EXPECT_EQ(levels.GetLvlName(5), "");
    EXPECT_EQ(levels.Find(5), nullptr);
    levels.Reload();
    EXPECT_EQ(levels.Count(), 0);
}

// ---- fingerprint devices ---------------------------------------------------------------

namespace {

// A simulated reader: it connects when told to, matches a sample equal to the
// template's reverse, and counts what reached it.
class TScriptedDevice : public TCustomFingerPrintDevice {
public:
    std::string ClassName() const override { return "TScriptedDevice"; }
    ~TScriptedDevice() override { Disconnect(); }
    static inline int Connects = 0;
    static inline int Verifies = 0;
    static inline bool Attached = true;
    bool Active = false;

    void Capture(const std::string& vData, bool& vAccept) {
        TPicture picture;
        ImageReceived(&picture, 80);
        vAccept = false;
        Check(vData, 80, vAccept);
    }

protected:
    bool DoGetIsActive() override { return Active; }
    void DoConnect(bool& vResult) override {
        ++Connects;
        Active = Attached;
        vResult = Active;
    }
    void DoDisconnect() override { Active = false; }
    void DoVerify(const std::string& vTemplate, const std::string& vData, bool& vResult) override {
        ++Verifies;
        vResult = std::string(vTemplate.rbegin(), vTemplate.rend()) == vData;
    }
};

class TOtherDevice : public TCustomFingerPrintDevice {
public:
    std::string ClassName() const override { return "TOtherDevice"; }
};

class TFingerForm : public TvqForm {
public:
    std::vector<std::string> Seen;

protected:
    void DoFPInfo(TCustomFingerPrintDevice*, const std::string& Info) override { Seen.push_back("info:" + Info); }
    void DoFPImage(TCustomFingerPrintDevice*, TPicture*, Integer Quality) override {
        Seen.push_back("image:" + rtl::IntToStr(Quality));
    }
    void DoFPCheck(TCustomFingerPrintDevice*, const std::string& Data, Integer Quality) override {
        Seen.push_back("check:" + Data + "/" + rtl::IntToStr(Quality));
    }
};

} // namespace

TEST(vqClasses, DevicesAreFoundByNameOrTitleCaseSensitively) {
    TFingerPrintDevices devices;
    devices.Add(TFingerPrintDeviceClass::Of<TOtherDevice>());
    devices.Add(TFingerPrintDeviceClass::Of<TZKDLLFingerPrintDevice>());
    EXPECT_EQ(rtl::New<TZKDLLFingerPrintDevice>()->Name(), "ZKDLLFingerPrintDevice");
    struct TCase {
        std::string Name;
        std::string Found;
    };
    const TCase cases[] = {{"ZKDLLFingerPrintDevice", "TZKDLLFingerPrintDevice"},
                           {prmLangs::_("ZKDLLFingerPrintDevice"), "TZKDLLFingerPrintDevice"},
                           {"zkdllfingerprintdevice", ""},
                           {"OtherDevice", "TOtherDevice"},
                           {"", ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFingerPrintDeviceClass* found = devices.Find(c.Name);
        EXPECT_EQ(found ? found->ClassName : "", c.Found);
    }
}

TEST(vqClasses, TheSameDeviceNameKeepsTheDeviceAndEmptyFreesIt) {
    TFingerPrintDevices devices;
    devices.Add(TFingerPrintDeviceClass::Of<TScriptedDevice>());
    devices.ActiveForm = [] { return nullptr; };
    TScriptedDevice::Connects = 0;
    TScriptedDevice::Attached = false;
    const size_t logged = prmClasses::Log()->PendingLines().size();
    devices.SetDeviceName("ScriptedDevice");
    TCustomFingerPrintDevice* device = devices.Device();
    ASSERT_NE(device, nullptr) << "a device that failed to connect stays active";
    EXPECT_FALSE(devices.IsActive());
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    ASSERT_GT(lines.size(), logged) << "info reaches the log with no supporting form";
    EXPECT_NE(lines.back().find("[ScriptedDevice] .... Fail"), std::string::npos) << lines.back();

    devices.SetDeviceName("ScriptedDevice");
    EXPECT_EQ(devices.Device(), device);
    EXPECT_EQ(TScriptedDevice::Connects, 1) << "not reconnected";
    devices.SetDeviceName("NoSuchDevice");
    EXPECT_EQ(devices.Device(), nullptr);
    EXPECT_EQ(devices.DeviceName(), "");
    devices.SetDeviceName("ScriptedDevice");
    EXPECT_EQ(TScriptedDevice::Connects, 2);
    devices.SetDeviceName("");
    EXPECT_EQ(devices.Device(), nullptr);
    TScriptedDevice::Attached = true;
}

TEST(vqClasses, VerifyWithAnEmptyTextNeverReachesTheDevice) {
    auto device = rtl::New<TScriptedDevice>();
    TScriptedDevice::Verifies = 0;
    EXPECT_FALSE(device->Verify("", "cba"));
    EXPECT_FALSE(device->Verify("abc", ""));
    EXPECT_EQ(TScriptedDevice::Verifies, 0);
    EXPECT_TRUE(device->Verify("abc", "cba"));
    EXPECT_FALSE(device->Verify("abc", "abc"));
    EXPECT_EQ(TScriptedDevice::Verifies, 2);
    EXPECT_EQ(device->RegisterData(), "");
}

TEST(vqClasses, EventsReachTheActiveFormsFingerPrintSupportAndInfoAlsoTheLog) {
    tkForms::EnsureApplication();
    TFingerPrintDevices devices;
    devices.Add(TFingerPrintDeviceClass::Of<TScriptedDevice>());
    TFingerForm form;
    TCustomForm* active = &form;
    devices.ActiveForm = [&active] { return active; };
    TScriptedDevice::Attached = true;
    devices.SetDeviceName("ScriptedDevice");
    EXPECT_TRUE(devices.IsActive());
    auto* device = static_cast<TScriptedDevice*>(devices.Device());
    bool accept = true;
    device->Capture("QUJD", accept);
    EXPECT_FALSE(accept) << "the framework form leaves the flag as the device set it";
    EXPECT_EQ(form.Seen,
              (std::vector<std::string>{"info:[ScriptedDevice] .... Connected", "image:80", "check:QUJD/80"}));

    TprmForm plain; // a form without the interface gets nothing
    active = &plain;
    form.Seen.clear();
    device->Capture("QUJD", accept);
    EXPECT_TRUE(form.Seen.empty());

    TOtherDevice stranger;
    EXPECT_NO_THROW(form.FPInfo(device, "x"));
    TMunOptions notADevice;
    EXPECT_THROW(form.FPInfo(&notADevice, "x"), EInvalidCast);
}

TEST(vqClasses, FingerNamesTranslateTheFingerIDs) {
    struct TCase {
        Integer Finger;
        const char* ID;
    };
    const TCase cases[] = {{0, "messages->msgFingerNone"},     {1, "messages->msgFingerRTHUMB"},
                           {5, "messages->msgFingerRLITTLE"},  {6, "messages->msgFingerLTHUMB"},
                           {10, "messages->msgFingerLLITTLE"}, {11, "messages->msgFingerNone"},
                           {-3, "messages->msgFingerNone"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Finger);
        EXPECT_EQ(vqClasses::FingerName(c.Finger), prmLangs::_(c.ID));
    }
}

// ---- forms -----------------------------------------------------------------------------

namespace {
class TProbeAutoForm : public TvqAutoForm {
public:
    ~TProbeAutoForm() override { *Freed = true; }
    bool* Freed = nullptr;
    int Inits = 0;

protected:
    void InitControls() override { ++Inits; }
};
} // namespace

namespace {
std::vector<std::string> GSaved;
class TRecordingFiler : public TprmDefaultsFiler {
public:
    void DeleteDefaults(const std::string&) override {}
    void LoadDefaults(const std::string&, TprmDefaultItems&) override {}
    void SaveDefaults(const std::string& vName, TprmDefaultItems&) override { GSaved.push_back(vName); }
};
} // namespace

TEST_F(vqClassesTest, AnAutoFormSavesItsDefaultsWhenFreed) {
    GSaved.clear();
    prmEngines::DefaultsFilerClass() = [] { return std::make_unique<TRecordingFiler>(); };
    {
        auto form = TvqAutoForm::CreateNew<TvqNumberForm>();
        form->Show();
        form->Close();
        EXPECT_TRUE(GSaved.empty()) << "closing only hides it";
    }
    prmEngines::DefaultsFilerClass() = nullptr;
    EXPECT_EQ(GSaved.size(), 1u);
}

TEST_F(vqClassesTest, AnAutoFormIsCentredOnTopAndHidesOnClose) {
    bool freed = false;
    auto form = TvqAutoForm::CreateNew<TProbeAutoForm>();
    form->Freed = &freed;
    EXPECT_EQ(form->Inits, 1);
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_TRUE(form->KeyPreview());
    form->Show();
    form->Close();
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(freed) << "hidden, not freed";
    form.reset();
    EXPECT_TRUE(freed);
}

TEST_F(vqClassesTest, TheNumberDialogTakesDigitsAndPastes) {
    TprmForm owner;
    owner.SetCaption("فاتورة مبيعات");
    auto form = TvqAutoForm::CreateNew<TvqNumberForm>(&owner);
    EXPECT_EQ(form->Caption(), prmLangs::_("Number") + " [فاتورة مبيعات]");
    EXPECT_EQ(form->ClientWidth(), 400);

    auto press = [&](Word key, TShiftState shift = {}) {
        Word k = key;
        form->KeyDown(k, shift);
    };
    press(VkBack);
    EXPECT_EQ(form->RepaintCount(), 0) << "Backspace on an empty number repaints nothing";
    press(0x31);
    press(0x62); // numeric pad 2
    press(0x39);
    EXPECT_EQ(form->Number(), "129");
    EXPECT_EQ(form->RepaintCount(), 3);
    press(VkDelete);
    EXPECT_EQ(form->AsInteger(), 12);
    EXPECT_EQ(form->ModalResult(), mrNone);

    osDesktop::Desktop().EmptyClipboard();
    press(0x56, {ssCtrl});
    EXPECT_EQ(form->ModalResult(), mrNone) << "an empty clipboard keeps the dialog open";
    EXPECT_EQ(form->Number(), "12");

    QGuiApplication::clipboard()->setText("123");
    press(0x56, {ssCtrl});
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(form->AsInteger(), 123);

    auto text = TvqAutoForm::CreateNew<TvqNumberForm>(&owner);
    QGuiApplication::clipboard()->setText("رقم");
    Word k = 0x56;
    text->KeyDown(k, {ssCtrl});
    EXPECT_EQ(text->ModalResult(), mrOk);
    EXPECT_EQ(text->AsInteger(), 0) << "text that is no number reads 0";
}

TEST_F(vqClassesTest, TheFindDialogAcceptsOnlyAnID) {
    auto form = TvqAutoForm::CreateNew<TvqFindForm>();
    EXPECT_EQ(form->Name(), "_FindForm");
    EXPECT_EQ(form->OkBtn()->ModalResult(), mrOk);
    EXPECT_EQ(form->CloseButton()->ModalResult(), mrCancel);
    EXPECT_EQ(form->OkBtn()->BoundsRect().Left, 283);
    Word key = VkReturn;
    form->KeyDown(key, {});
    EXPECT_EQ(form->ModalResult(), mrNone) << "no edit, no ID";
    TprmLookupEdit edit;
    form->SetEdit(&edit);
    key = VkReturn;
    form->KeyDown(key, {});
    EXPECT_EQ(form->ModalResult(), mrNone) << "the edit holds no record";
    edit.SetInternalData(9007199254740993LL);
    key = VkReturn;
    form->KeyDown(key, {});
    EXPECT_EQ(form->ModalResult(), mrOk);
    form->SetModalResult(mrNone);
    key = VkEscape;
    form->KeyDown(key, {});
    EXPECT_EQ(form->ModalResult(), mrCancel);
    EXPECT_EQ(key, 0) << "Escape is swallowed";
}

TEST_F(vqClassesTest, TheDialogsAreDrawnInBothDirections) {
    kvtest::TempDir icons;
    prmCtrlsTest::WriteIcon(icons.File("Ok.ico"), Qt::darkGreen);
    prmCtrlsTest::WriteIcon(icons.File("Cancel.ico"), Qt::darkRed);
    prmEngines::AppRes()->LoadIcons(icons.Path().string());
    TprmForm owner;
    owner.SetCaption("فاتورة مبيعات");
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TLanguages languages(rtl ? "Arabic" : "English");
        auto number = TvqAutoForm::CreateNew<TvqNumberForm>(&owner);
        if (!rtl) number->SetBiDiMode(bdLeftToRight);
        for (Word key : {Word(0x34), Word(0x32), Word(0x37)}) {
            Word k = key;
            number->KeyDown(k, {});
        }
        number->Show();
        const QImage numberImage = number->Widget()->grab().toImage();
        kvtest::ExpectNotBlank(numberImage);
        kvtest::ExpectShownCaption(*number->Widget());
        number->Hide();
        auto find = TvqAutoForm::CreateNew<TvqFindForm>();
        if (!rtl) { // the dialog is laid out right to left; a left-to-right screen mirrors it
            find->SetBiDiMode(bdLeftToRight);
            tkFrames::FlipChildControls(*find, true);
        }
        find->Show();
        const QImage findImage = find->Widget()->grab().toImage();
        kvtest::ExpectNotBlank(findImage);
        kvtest::ExpectShownCaption(*find->Widget());
        const TRect ok = find->OkBtn()->BoundsRect();
        const TRect close = find->CloseButton()->BoundsRect();
        find->Hide();
        const std::string side = rtl ? "rtl" : "ltr";
        ASSERT_TRUE(numberImage.save(QString::fromStdString(::testing::TempDir() + "vqNumberForm_" + side + ".png")));
        ASSERT_TRUE(findImage.save(QString::fromStdString(::testing::TempDir() + "vqFindForm_" + side + ".png")));
        EXPECT_EQ(ok.Left > close.Left, rtl) << "OK stands first on the reading side";
        EXPECT_EQ(find->CloseButton()->ImageIndex(), prmEngines::AppRes()->FindIconIndex("Cancel", ""));
        EXPECT_NE(find->OkBtn()->ImageIndex(), -1);
        // The number is drawn dark on the light display in the middle.
        const QPoint middle(numberImage.width() / 2, numberImage.height() / 2);
        int dark = 0;
        for (int x = middle.x() - 40; x < middle.x() + 40; ++x)
            if (qGray(numberImage.pixel(x, middle.y())) < 80) ++dark;
        EXPECT_GT(dark, 5);
        EXPECT_EQ(QColor(numberImage.pixel(5, 5)), QColor(241, 245, 249));
    }
}
