// The simple stock and guarantees road on a new firm in the client, in this
// process, as its first administrator lives it: the firm database the
// client's first start makes, every plug-in beside the program, the main
// window in the language of the local option (Arabic right to left,
// English left to right). Each entry of the menu "مخزون مبسط" opens; the
// local currency dialog refuses an empty name and stores a typed one
// trimmed; a unit, a second unit, a warehouse, a supplier's account and a
// material of two units are typed on the simple stock cards (the tree link
// disabled while a card edits, each save telling the other screens with
// "ElmLoad"); a guarantee purchase kind is added on the
// guarantees' kinds screen and a guarantee purchase of two screens is typed
// with their two serials and saved; the firm's purchase kind takes the
// stock account on the stock kinds' screen and a simple stock purchase
// ("الفواتير" > "فاتورة مشتريات") of one screen is typed with its serial
// beside its lines and saved. Each screen is pictured and shows no message
// key; psql reads everything back afterwards.

#include "modules/guarantees/lightstock/smpsClasses.h"

#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"
#include "modules/stock/grids/stcGridsMatUnits.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

struct TLswCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

struct TLswScreen {
    std::string Name, Caption;
    bool RightToLeft = false;
    std::vector<std::string> Keys;
    std::string Picture;
};

struct TLswSeen {
    bool AgentOpen = false;
    bool EmptyNameKept = false;
    std::vector<std::string> EmptyNameMessages;
    bool TreeLinkOffWhileEditing = false;
    bool BillSaved = false;
    bool SimpleBillSaved = false;
    std::string SimpleBillCaption;
    Int64 StockAccount = 0;
    Int64 FinalAccount = 0;
    Int64 SuppliersBook = 0;
    bool ParentKept = false;
    std::vector<std::string> Entries;
    std::vector<std::string> Seeds;
    std::vector<TLswScreen> Screens;
    std::vector<std::string> BillMessages;
    std::vector<std::string> SimpleBillMessages;
};

// The "ElmLoad" events the cards raise, as "Guid=ID".
class TLswElmLoads : public IEventer {
public:
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& /*Handled*/) override {
        if (EventName != "ElmLoad" || Params == nullptr) return;
        Loads.push_back(Params->GetParam("Guid")->GetAsString() + "=" + Params->GetParam("ID")->GetAsString());
    }
    std::vector<std::string> Loads;
};

class TlightstockplugRoadWalkTest : public ::testing::TestWithParam<TLswCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    void Look(TCustomForm& vForm, const std::string& vName, TLswSeen& vSeen) {
        TLswScreen screen;
        screen.Name = vName;
        screen.Caption = vForm.Caption();
        screen.RightToLeft = vForm.UseRightToLeftAlignment();
        screen.Keys = stpwtest::KeysShown(vForm);
        screen.Picture = stpwtest::Picture(vForm, "lightstockplug-" + vName + "-" + GetParam().Suffix);
        vSeen.Screens.push_back(screen);
    }

    // The local currency: OK on an empty name keeps the dialog; the name typed with blanks around it is stored.
    void TypeCurrency(TvqeMainForm& vMain, TLswSeen& vSeen) {
        stpwtest::OnModal<TCustomForm>("the local currency dialog", [&](TCustomForm& Dialog) {
            auto* name = dynamic_cast<TprmEdit*>(stpwtest::Named(Dialog, "NameEdit"));
            auto* ok = dynamic_cast<TButton*>(stpwtest::Named(Dialog, "OKBtn"));
            ASSERT_TRUE(name != nullptr && ok != nullptr);
            // The checks an OK runs before the dialog closes refuse an empty name.
            name->SetText("");
            Boxer.Boxer->Messages.clear();
            auto* form = dynamic_cast<TprmForm*>(&Dialog);
            ASSERT_NE(form, nullptr);
            vSeen.EmptyNameKept = !form->ValidateClose(mrOk);
            vSeen.EmptyNameMessages = Boxer.Boxer->Messages;
            prmCtrlsTest::TypeText(*name, QString::fromUtf8("  ريال سعودي  "));
            Look(Dialog, "currency", vSeen);
            ok->Click();
        });
        TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), "smpsDefualtCurrency");
        ASSERT_NE(entry, nullptr);
        entry->Click();
        vqetest::WalkSettle();
    }

    TprmDBForm* Card(TvqeMainForm& vMain, const char* vSeed, const char* vClass, TLswSeen& vSeen) {
        vSeen.Entries.push_back(vSeed);
        return stpwtest::OpenCard(vMain, vSeed, vClass);
    }

    void NamedRecords(TvqeMainForm& vMain, const char* vSeed, const char* vClass, const char* vNameEdit,
                      const std::vector<const char*>& vNames, TLswSeen& vSeen) {
        TprmDBForm* card = Card(vMain, vSeed, vClass, vSeen);
        if (card == nullptr) return;
        for (const char* name : vNames) {
            card->PostDBMessage(TprmDBForm::CM_DBNEW);
            vqetest::WalkSettle();
            stpwtest::TypeInto(*card, vNameEdit, name);
            EXPECT_TRUE(stpwtest::SaveCard(*card)) << name << " " << ::testing::PrintToString(Boxer.Boxer->Messages);
        }
        Look(*card, vSeed, vSeen);
        stpwtest::CloseCard(*card);
    }

    // A final account, the suppliers' book closing to it, a supplier under the
    // book (no final account typed), then, under the same book as the card
    // keeps it, the stock account the guarantee kind posts its lines to.
    void TypeAccounts(TvqeMainForm& vMain, TLswSeen& vSeen) {
        TprmDBForm* card = Card(vMain, "smpsAccountsCard", "TsmpsAccountsCardForm", vSeen);
        if (card == nullptr) return;
        auto* parent = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*card, "AccParentEdit"));
        auto* final = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*card, "AccFinalsEdit"));
        auto* isBook = dynamic_cast<TprmCheckBox*>(stpwtest::Named(*card, "IsBookChk"));
        auto* isFinal = dynamic_cast<TprmCheckBox*>(stpwtest::Named(*card, "IsFinalChk"));
        ASSERT_TRUE(parent != nullptr && final != nullptr && isBook != nullptr && isFinal != nullptr);
        const auto save = [&](const char* vName) {
            EXPECT_TRUE(stpwtest::SaveCard(*card)) << vName << " " << ::testing::PrintToString(Boxer.Boxer->Messages);
            return card->ID();
        };
        stpwtest::NewCard(*card, "الميزانية العمومية");
        vqetest::ClickOn(*isFinal);
        vSeen.FinalAccount = save("final");
        stpwtest::NewCard(*card, "الموردون");
        vqetest::ClickOn(*isBook);
        stpwtest::ChooseIn(*final, "الميزانية العمومية");
        vSeen.SuppliersBook = save("book");
        stpwtest::NewCard(*card, "مؤسسة النور للأجهزة المنزلية");
        stpwtest::ChooseIn(*parent, "الموردون");
        TToolLink* tree = stpwtest::ShownLink(*card, "الدليل");
        const bool offWhileEditing = tree != nullptr && !tree->Enabled();
        stpwtest::TypeInto(*card, "AccCodeEdit", "2101");
        (void)save("supplier");
        tree = stpwtest::ShownLink(*card, "الدليل");
        vSeen.TreeLinkOffWhileEditing = offWhileEditing && tree != nullptr && tree->Enabled();
        stpwtest::NewCard(*card, "مخزون الأجهزة");
        vSeen.ParentKept = parent->Data() == vSeen.SuppliersBook;
        stpwtest::TypeInto(*card, "AccCodeEdit", "1301");
        vSeen.StockAccount = save("stock");
        Look(*card, "accounts", vSeen);
        stpwtest::CloseCard(*card);
    }

    void TypeMaterial(TvqeMainForm& vMain, TLswSeen& vSeen) {
        TprmDBForm* card = Card(vMain, "smpsMaterialsCard", "TsmpsMaterialsCardForm", vSeen);
        if (card == nullptr) return;
        stpwtest::NewCard(*card, "شاشة سامسونج 55");
        stpwtest::TypeInto(*card, "CodeEdit", "55");
        auto* units = dynamic_cast<TMatUnityGrid*>(stpwtest::Named(*card, "MatUnityGrid"));
        ASSERT_NE(units, nullptr);
        stpwtest::TypeCell(*units, 0, *units->UnityCol, "حبة");
        stpwtest::TypeCell(*units, 0, *units->ExchangeCol, "1");
        stpwtest::TypeCell(*units, 1, *units->UnityCol, "كرتون");
        stpwtest::TypeCell(*units, 1, *units->ExchangeCol, "4");
        EXPECT_TRUE(stpwtest::SaveCard(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
        Look(*card, "materials", vSeen);
        stpwtest::CloseCard(*card);
    }

    // The selected kind's materials account picked by its code on its accounts' settings page.
    void SetMaterialsAccount(TvqeKindsForm& vKinds, const std::string& vAccountCode) {
        bool shown = false;
        QElapsedTimer waiting;
        waiting.start();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<TvqeMunPropsForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
            if (dialog == nullptr) {
                if (waiting.elapsed() > 20000) answer.stop();
                return;
            }
            answer.stop();
            shown = true;
            for (TCustomMunForm* page : dialog->Pages())
                if (page->ClassName() == "TBillAccountsMunPropsForm")
                    if (auto* edit = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*page, "AccMaterialEdit")))
                        stpwtest::ChooseIn(*edit, vAccountCode);
            dialog->SetModalResult(mrOk);
        });
        answer.start(20);
        vKinds.PropsBtn.Click();
        while (answer.isActive())
            vqetest::WalkSettle();
        vqetest::WalkSettle();
        EXPECT_TRUE(shown) << "the kind's settings pages opened";
    }

    // The firm's first kind vGuid posting its lines to the account vAccountCode, on the kinds screen vSeed
    // (after vFirst, when given, on that screen).
    void KindPostsTo(TvqeMainForm& vMain, const char* vSeed, const char* vGuid, const std::string& vAccountCode,
                     const std::function<void(TvqeKindsForm&)>& vFirst = {}) {
        TTBCustomItem* kindsEntry = vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed);
        ASSERT_NE(kindsEntry, nullptr) << vSeed;
        kindsEntry->Click();
        vqetest::WalkSettle();
        auto* kinds = vqetest::WalkShown<TvqeKindsForm>();
        ASSERT_NE(kinds, nullptr);
        if (vFirst) vFirst(*kinds);
        kinds->KindsList.SetSelectedTag(std::stoi(
            Psql(std::string("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = '") + vGuid + "'")));
        SetMaterialsAccount(*kinds, vAccountCode);
        kinds->Close();
        vqetest::WalkSettle();
    }

    // A simple stock purchase of one screen with its serial, on the firm's first purchase kind.
    void TypeSimpleBill(TvqeMainForm& vMain, TLswSeen& vSeen) {
        KindPostsTo(vMain, "StcKinds", "BuyBill", "1301");
        TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), "smpsBuyBill");
        ASSERT_NE(entry, nullptr);
        entry->Click();
        vqetest::WalkSettle();
        auto* bill = dynamic_cast<TstcBilMunimentForm*>(stpwtest::WaitCard("TsmpsBillsForm"));
        ASSERT_NE(bill, nullptr);
        vSeen.SimpleBillCaption = bill->Caption();
        TypeBill(*bill, "1", "1450.5", {"SN-000200"}, "simplebill", vSeen);
        vSeen.SimpleBillSaved = SaveBill(*bill, vSeen.SimpleBillMessages);
    }

    // The guarantee kind added, then a purchase of two screens with their serials.
    void TypeGuarantee(TvqeMainForm& vMain, TLswSeen& vSeen) {
        KindPostsTo(vMain, "grntKinds", "grntBill", "1301", [](TvqeKindsForm& vKinds) {
            EXPECT_TRUE(stpwtest::AddKindInDialog(vKinds, "grntBill", "ضمان مشتريات", "1"));
        });
        TTBCustomItem* kindEntry = stpwtest::KindEntry(vMain, "grntBill");
        ASSERT_NE(kindEntry, nullptr);
        kindEntry->Click();
        vqetest::WalkSettle();
        auto* bill = dynamic_cast<TstcBilMunimentForm*>(stpwtest::WaitCard("TgrntplugBillsForm"));
        ASSERT_NE(bill, nullptr);
        TypeBill(*bill, "2", "1500", {"SN-000123", "SN-000124"}, "guarantee", vSeen);
        vSeen.BillSaved = SaveBill(*bill, vSeen.BillMessages);
    }

    // A new bill to the supplier 2101 into the main warehouse: one line of the
    // material 55 and its serials (on the serials page where the screen has one).
    void TypeBill(TstcBilMunimentForm& vBill, const char* vQuantity, const char* vPrice,
                  const std::vector<const char*>& vSerials, const std::string& vPicture, TLswSeen& vSeen) {
        vBill.PostDBMessage(TprmDBForm::CM_DBNEW);
        vqetest::WalkSettle();
        stpwtest::ChooseIn(vBill, "AccEdit", "2101");
        stpwtest::ChooseIn(vBill, "WarehouseEdit", "المستودع الرئيسي");
        TstcBilItemsGrid* lines = vBill.ItemsGrid();
        ASSERT_NE(lines, nullptr);
        stpwtest::TypeCell(*lines, 0, *lines->BtmElementCol, "55");
        stpwtest::TypeCell(*lines, 0, *lines->QntCol, vQuantity);
        stpwtest::TypeCell(*lines, 0, *lines->PriceCol, vPrice);
        if (auto* pages = dynamic_cast<TprmPageControl*>(stpwtest::Named(vBill, "PageControl"))) {
            pages->SetPageIndex(1);
            vqetest::WalkSettle();
        }
        auto* serials = dynamic_cast<TprmDBGrid*>(stpwtest::Named(vBill, "SerialsGrid"));
        ASSERT_NE(serials, nullptr);
        TprmCustomColumn* serial = serials->FindDBColumn("BtsSerial");
        ASSERT_NE(serial, nullptr);
        for (size_t row = 0; row < vSerials.size(); ++row)
            stpwtest::TypeCell(*serials, static_cast<Integer>(row), *serial, vSerials[row]);
        Look(vBill, vPicture, vSeen);
    }

    bool SaveBill(TstcBilMunimentForm& vBill, std::vector<std::string>& vMessages) {
        Boxer.Boxer->Messages.clear();
        const bool saved = stpwtest::SaveCard(vBill);
        vMessages = Boxer.Boxer->Messages;
        stpwtest::CloseCard(vBill);
        return saved;
    }
};

TEST_P(TlightstockplugRoadWalkTest, TheSimpleStockCardsAndAGuaranteePurchaseWithItsSerials) {
    const TLswCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TLswSeen seen;
    auto loads = std::make_shared<TLswElmLoads>();
    prmEngines::Eventer()->Add(loads);
    const bool ran = RunClient([&](TvqeMainForm& main) {
        seen.AgentOpen = smpsClasses::smpsAgent() != nullptr;
        // The plug-in's ten seeds in their order, each card needing "Cards" and its own grant.
        if (TSeedItems* seeds = vqeSession() != nullptr ? vqeSession()->Capsules() : nullptr)
            for (Int64 i = 0; i < seeds->Count(); ++i) {
                const TSeedItem* seed = seeds->Items(i);
                if (seed->Name() != "Lightstockplug" && seed->Name().rfind("smps", 0) != 0) continue;
                seen.Seeds.push_back(seed->Name() + "|" + seed->Parent() + "|" + seed->Privilege() + "|" +
                                     std::to_string(int(seed->SecurityLevel())));
            }
        for (const char* group : {"Lightstockplug", "smpsCards"})
            EXPECT_NE(vqetest::WalkEntry(main.MenuBar()->Items(), group), nullptr) << group;
        // The groups no entry fills show nothing.
        for (const char* group : {"smpsTables", "smpsReports", "smpsTools"})
            EXPECT_EQ(vqetest::WalkEntry(main.MenuBar()->Items(), group), nullptr) << group;
        TypeCurrency(main, seen);
        NamedRecords(main, "smpsUnitsCard", "TsmpsUnitsCardForm", "NameEdit", {"حبة", "كرتون"}, seen);
        NamedRecords(main, "smpsWarehousesCard", "TsmpsWarehousesCardForm", "ElmNameEdit", {"المستودع الرئيسي"},
                     seen);
        TypeAccounts(main, seen);
        TypeMaterial(main, seen);
        TypeGuarantee(main, seen);
        TypeSimpleBill(main, seen);
    });
    prmEngines::Eventer()->Remove(loads.get());
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    // Each saved account and material told the other screens.
    for (const std::string& load : {"Accounts=" + std::to_string(seen.SuppliersBook),
                                    "Accounts=" + std::to_string(seen.StockAccount)})
        EXPECT_NE(std::find(loads->Loads.begin(), loads->Loads.end(), load), loads->Loads.end())
            << load << " in " << ::testing::PrintToString(loads->Loads);
    EXPECT_NE(std::find_if(loads->Loads.begin(), loads->Loads.end(),
                           [](const std::string& vLoad) { return vLoad.rfind("Materials=", 0) == 0; }),
              loads->Loads.end())
        << ::testing::PrintToString(loads->Loads);
    EXPECT_TRUE(seen.AgentOpen) << "the simple stock agent opens after log-in";
    EXPECT_EQ(seen.Seeds, (std::vector<std::string>{
                              "Lightstockplug|||0", "smpsCards|Lightstockplug||0", "smpsTables|Lightstockplug||0",
                              "smpsReports|Lightstockplug||0", "smpsTools|Lightstockplug||0",
                              "smpsAccountsCard|smpsCards|Cards|1", "smpsDefualtCurrency|smpsCards|Cards|1",
                              "smpsUnitsCard|smpsCards|Cards|1", "smpsWarehousesCard|smpsCards|Cards|1",
                              "smpsMaterialsCard|smpsCards|Cards|1", "smpsBills|Lightstockplug|Cards|1",
                              "smpsBillsMenu|Lightstockplug||0", "smpsBuyBill|smpsBillsMenu|Cards|1",
                              "smpsSaleBill|smpsBillsMenu|Cards|1"}));
    EXPECT_TRUE(seen.EmptyNameKept) << "OK on an empty name keeps the dialog";
    EXPECT_EQ(seen.EmptyNameMessages, std::vector<std::string>{prmLangs::_("الاسم فارغ")});
    EXPECT_TRUE(seen.TreeLinkOffWhileEditing) << "the tree link works only while browsing";
    EXPECT_TRUE(seen.ParentKept) << "the next new account starts under the book of the one saved";
    EXPECT_EQ(Psql("select \"ElmParent\" || '|' || \"AccFinal\" from \"Accounts\" where \"ElmCode\" = '2101'"),
              std::to_string(seen.SuppliersBook) + "|" + std::to_string(seen.FinalAccount) + "\n")
        << "the supplier took his book's final account";
    EXPECT_TRUE(seen.BillSaved) << ::testing::PrintToString(seen.BillMessages);
    EXPECT_TRUE(seen.SimpleBillSaved) << ::testing::PrintToString(seen.SimpleBillMessages);
    EXPECT_FALSE(seen.SimpleBillCaption.empty());
    EXPECT_EQ(seen.Entries.size(), 4u);
    for (const TLswScreen& screen : seen.Screens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_FALSE(screen.Caption.empty());
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
    EXPECT_EQ(Psql("select \"CurName\" from \"Currencies\" where \"CurEqu\" = 1 order by \"CurID\" limit 1"),
              "ريال سعودي\n");
    EXPECT_EQ(Psql("select string_agg(\"SelmName\", ',' order by \"SelmID\") from \"Units\""), "حبة,كرتون\n");
    EXPECT_EQ(Psql("select string_agg(u.\"SelmName\" || ':' || m.\"MtuExchange\"::numeric(19,4), ',' order by "
                   "m.\"MtuNumber\") from \"MatUnits\" m join \"Units\" u on u.\"SelmID\" = m.\"MtuUnity\" join "
                   "\"Materials\" e on e.\"ElmID\" = m.\"MtuElement\" where e.\"ElmCode\" = '55'"),
              "حبة:1.0000,كرتون:4.0000\n");
    EXPECT_EQ(Psql("select string_agg(concat_ws(':', s.\"BtsSerial\", s.\"BtsSerialID\", s.\"BtsNumber\", "
                   "s.\"BtsIndex\"), ',' order by s.\"BtsIndex\") from \"BtmSerials\" s join \"Bills\" b on "
                   "b.\"BilID\" = s.\"BtsMaster\" join \"viewMuniments\" k on k.\"MunID\" = b.\"BilMuniment\" where "
                   "k.\"MnoIsGrnt\""),
              "SN-000123:-1:0:0,SN-000124:-1:0:1\n");
    EXPECT_EQ(Psql("select i.\"BtmDebit\"::numeric(19,4) || '|' || i.\"BtmCurTotal\"::numeric(19,4) from \"BilItems\" i "
                   "join \"Bills\" b on b.\"BilID\" = i.\"BtmMaster\" join \"viewMuniments\" k on k.\"MunID\" = "
                   "b.\"BilMuniment\" where k.\"MnoIsGrnt\""),
              "2.0000|3000.0000\n");
    // The simple purchase's serial is kept without a reference, and its line at the price typed.
    EXPECT_EQ(Psql("select string_agg(concat_ws(':', s.\"BtsSerial\", coalesce(s.\"BtsSerialID\"::text, 'null'), "
                   "s.\"BtsNumber\", s.\"BtsIndex\"), ',' order by s.\"BtsIndex\") from \"BtmSerials\" s join "
                   "\"Bills\" b on b.\"BilID\" = s.\"BtsMaster\" join \"Muniments\" k on k.\"MunID\" = "
                   "b.\"BilMuniment\" where k.\"MunGuid\" = 'BuyBill'"),
              "SN-000200:null:0:0\n");
    EXPECT_EQ(Psql("select i.\"BtmDebit\"::numeric(19,4) || '|' || i.\"BtmCurTotal\"::numeric(19,4) from \"BilItems\" i "
                   "join \"Bills\" b on b.\"BilID\" = i.\"BtmMaster\" join \"Muniments\" k on k.\"MunID\" = "
                   "b.\"BilMuniment\" where k.\"MunGuid\" = 'BuyBill'"),
              "1.0000|1450.5000\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TlightstockplugRoadWalkTest,
                         ::testing::Values(TLswCase{"", true, "rtl"}, TLswCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLswCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
