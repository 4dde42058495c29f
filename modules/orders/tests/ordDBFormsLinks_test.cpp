// The order form's side panel and the commands that need stored orders, on
// the order writer's firm (ordWriterFirm.h) with four receipt kinds 81 to 84,
// a purchase dictate kind 93 and two entitlement ways. The panel is read as
// the user reads it: a label as its caption, a link as its caption followed
// by " +" when it is enabled and " -" when it is not.
#include "modules/orders/forms/ordDBForms.h"
#include "modules/orders/controls/ordGridsQuotations.h"
#include "modules/orders/controls/ordGridsRequests.h"
#include "modules/orders/tests/ordWriterFirm.h"

#include "modules/stock/agent/stcClassesEInvoice.h"
#include "modules/stock/forms/stcDBForms.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/documents/vqrESign.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmTestBoxer.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

enum : Integer { cReceipt1 = 81, cReceipt4 = 84, cBuyDictate = 93 };

// The e-invoice stand-in: bills in Failing fail, every call is counted.
std::set<Int64> sdlFailing;
std::vector<Int64> sdlCalls;

class TordStandInEInvoice : public TstcEInvoice, public stcDBForms::IEInvoiceCreator {
public:
    using TstcEInvoice::TstcEInvoice;
    std::string ClassName() const override { return "TordStandInEInvoice"; }
    bool CreateEInvoice(TkvcSQLTransaction& /*vTransaction*/, Int64 vBilID) override {
        sdlCalls.push_back(vBilID);
        return sdlFailing.count(vBilID) == 0;
    }
};

class TordTestRequestForm;

class TordDBFormsLinksTest : public ordtest::TordWriterFirmTest {
public:
    void SetUp() override {
        prmClasses::MsgBox()->SetMsgBoxer(Boxes);
        TordWriterFirmTest::SetUp();
    }
    void BeforeLogIn() override {
        TordWriterFirmTest::BeforeLogIn();
        const char* names[] = {"سند قبض نقدي", "سند قبض شيك", "سند قبض تحويل", "سند قبض بطاقة"};
        for (Integer i = 0; i < 4; ++i) {
            std::unique_ptr<TDebitPaymentMuniment> receipt = rtl::New<TDebitPaymentMuniment>();
            Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
                "\"MunCategory\", \"MunOptions\") values (" +
                std::to_string(cReceipt1 + i) + ", '" + names[i] + "', 'DebitPayments', false, 0, '', " +
                prmSQL::SQLStr(receipt->VQLString()).str() + ")");
        }
        AddKind<TordBuyDictatesMuniment>(cBuyDictate, "أمر شراء", "ordBuyDictate", {});
        Run("insert into \"EnttWays\" (\"EntwID\", \"EntwName\", \"EntwMuniment\", \"EntwInterval\", \"EntwCount\") "
            "values (7, 'ثلاثة أشهر', 41, '1 mon', 3), (8, 'دفعة واحدة', 41, '1 mon', 1)");
    }
    void TearDown() override {
        for (TCustomForm* form : Forms)
            Application()->FreeForm(form);
        Forms.clear();
        TordWriterFirmTest::TearDown();
    }

    TCustomOrderMuniment* Kind(Integer vKind) { return ordClasses::ordAgent()->FindOrdMuniment(vKind); }
    // A stored order of kind vKind: one line of 2 of material 3 at 50.
    Int64 Order(Integer vKind, bool vVoucher = true) {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        (void)OrdLine(*writer, 3, "2", 50, Kind(vKind)->GetDirection() == -1 ? "15" : "0", 0, {},
                      Kind(vKind)->GetDirection() == 0 ? 1 : Kind(vKind)->GetDirection());
        return SaveOrder(*writer, vVoucher);
    }
    // The order screen of kind vKind (without a lines grid unless given) on order vID.
    TCustomOrdersForm* Form(Integer vKind, Int64 vID, TstcBaseGrid* vGrid = nullptr) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        // The screen stands for its kind's seed, whose rights it asks.
        params->AddValue("SeedName", TValue::From(Session->FindSeedName(vKind)));
        auto* form = vqetest::OpenForm<TCustomOrdersForm>(params);
        EXPECT_NE(form->GetSeedItem(), nullptr) << "the kind's seed";
        Forms.push_back(form);
        if (vGrid != nullptr) form->SetItemsGrid(vGrid);
        return form;
    }
    // The panel as the user reads it.
    static std::vector<std::string> Shown(const TCustomOrdersForm& vForm) {
        std::vector<std::string> shown;
        for (TControl* control : vForm.Links()) {
            if (auto* link = dynamic_cast<TToolLink*>(control))
                shown.push_back(link->Caption() + (link->Enabled() ? " +" : " -"));
            else if (auto* label = dynamic_cast<TTBXLabel*>(control))
                shown.push_back(label->Caption());
        }
        return shown;
    }
    static TToolLink* Link(const TCustomOrdersForm& vForm, const std::string& vCaption) {
        for (TControl* control : vForm.Links())
            if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == vCaption)
                return link;
        return nullptr;
    }
    // A user of password "pw" holding the screens of kinds vKinds and the privileges vRights.
    void LogInUser(const std::string& vLogin, const std::vector<Integer>& vKinds,
                   const std::vector<std::string>& vRights, bool vLimited) {
        std::string rules;
        for (const Integer kind : vKinds)
            rules += std::string(rules.empty() ? "" : ",") + "{\"Name\":\"" + Session->FindSeedName(kind) +
                     "\",\"Security\":2}";
        for (const std::string& right : vRights)
            for (const Integer kind : vKinds)
                rules += std::string(rules.empty() ? "" : ",") + "{\"Name\":\"" + Session->FindSeedName(kind) + "." +
                         right + "\",\"Security\":2}";
        AddUser(vLogin, "[" + rules + "]");
        Run("update \"Users\" set \"UsrShowLimited\" = " + std::string(vLimited ? "true" : "false") +
            " where \"UsrLoginName\" = '" + vLogin + "'");
        for (TCustomForm* form : Forms)
            Application()->FreeForm(form);
        Forms.clear();
        LogInAlone(vLogin);
    }

    TordTestRequestForm* PostNewRequest(std::string& vWhy);

    std::vector<TCustomForm*> Forms;
    std::shared_ptr<prmtest::TRecordingBoxer> Boxes = std::make_shared<prmtest::TRecordingBoxer>();
};

// Whether vWanted stand in vShown in their order (others may stand between).
bool DlInOrder(const std::vector<std::string>& vShown, const std::vector<std::string>& vWanted) {
    auto at = vShown.begin();
    for (const std::string& wanted : vWanted) {
        at = std::find(at, vShown.end(), wanted);
        if (at == vShown.end()) return false;
        ++at;
    }
    return true;
}

// The entries as the language store shows them: a link's caption translated
// before its " +" or " -".
std::vector<std::string> Translated(const std::vector<std::string>& vEntries) {
    std::vector<std::string> result;
    for (const std::string& entry : vEntries) {
        const bool marked = entry.size() > 2 && (entry.ends_with(" +") || entry.ends_with(" -"));
        const std::string stem = marked ? entry.substr(0, entry.size() - 2) : entry;
        result.push_back(prmLangs::_(stem) + (marked ? entry.substr(entry.size() - 2) : std::string()));
    }
    return result;
}

// Whether an entry of vShown begins with vCaption.
bool DlHas(const std::vector<std::string>& vShown, const std::string& vCaption) {
    return std::any_of(vShown.begin(), vShown.end(),
                       [&vCaption](const std::string& vEntry) { return vEntry.rfind(vCaption, 0) == 0; });
}

// The panel's entries by kind, state and right, as one table: each case
// names the entries it shows in their order and those it never shows.
TEST_F(TordDBFormsLinksTest, ThePanelShowsEachKindsEntriesAsItsStateAndTheUsersRightsAllow) {
    Kind(ordtest::kindRequest)->SetPayments("[81][82][83]");
    Kind(ordtest::kindRoundRequest)->SetPayments("[81][82][83][84]");
    const Int64 request = Order(ordtest::kindRequest);
    const Int64 fourPaid = Order(ordtest::kindRoundRequest);
    const Int64 quotation = Order(ordtest::kindQuotation, false);
    const Int64 dictate = Order(cBuyDictate, false);
    // Two entitlement orders: one with its plan, one without.
    const Int64 planned = Order(ordtest::kindRequest), unplanned = Order(ordtest::kindRequest);
    Run("update \"Orders\" set \"OrdUseEntitlement\" = true where \"OrdID\" in (" + std::to_string(planned) + ", " +
        std::to_string(unplanned) + ")");
    Run("insert into \"Entitlements\" (\"EnttID\", \"EnttParent\", \"EnttWay\", \"EnttAccount\", \"EnttDate\", "
        "\"EnttRefID\", \"EnttRefMuniment\", \"EnttCount\", \"EnttCurDebit\", \"EnttCur\", \"EnttEqu\") values "
        "(9000000001, 0, 7, 501, '2024-03-05', " +
        std::to_string(planned) + ", 41, 3, 115, 1, 1)");
    // A delivery made from the request links it both ways; an alteration of its bill.
    const Int64 delivery = ordClasses::ordAgent()->MakeDeliver(request, ordtest::kindDeliver);
    ASSERT_NE(delivery, 0);

    const struct {
        const char* Name;
        Integer Kind;
        Int64 Order;
        bool Edit;
        std::vector<std::string> Shown, Absent;
    } cases[] = {
        {"a request, browsing: three payment kinds each a link, its delivery among its links",
         ordtest::kindRequest,
         request,
         false,
         {"ادوات", "msgSelectOrder +", "توزيع حسم +", "نموذج -", "حركه الطلبيات +", "سجل العمليات +",
          "توقيع الكتروني +", "تعديل تاريخ الانتهاء +", "السند +", "ادراج مواد +", "اختيار مواد +", "التسديد",
          "سند قبض نقدي +", "سند قبض شيك +", "سند قبض تحويل +", "التقرير ... +", "حركه الفواتير +", "روابط",
          "تسليم مبيعات[" + std::to_string(delivery) + "] +"},
         {"اختيار التسديد", "سند قبض بطاقة", "الاستحقاقات", "الارقام التسلسلية"}},
        {"a request, editing: the browse links disabled, the model enabled",
         ordtest::kindRequest,
         request,
         true,
         {"msgSelectOrder -", "نموذج +", "حركه الطلبيات -", "سجل العمليات -", "توقيع الكتروني -",
          "تعديل تاريخ الانتهاء -", "السند -", "سند قبض نقدي -", "حركه الفواتير -"},
         {}},
        {"four payment kinds: one choice",
         ordtest::kindRoundRequest,
         fourPaid,
         false,
         {"السند +", "اختيار التسديد +", "التقرير ... +"},
         {"التسديد", "سند قبض نقدي"}},
        {"a quotation: its materials and their picker, no voucher or payments",
         ordtest::kindQuotation,
         quotation,
         false,
         {"نموذج -", "ادراج مواد +", "اختيار مواد +", "التقرير ... +"},
         {"السند", "التسديد", "اختيار التسديد"}},
        {"a dictate: no materials",
         cBuyDictate,
         dictate,
         false,
         {"ادوات", "نموذج -", "التقرير ... +"},
         {"ادراج مواد", "اختيار مواد", "السند"}},
        {"an entitlement order with its plan: one link of the plan",
         ordtest::kindRequest,
         planned,
         false,
         {"السند +", "الاستحقاقات", "ثلاثة أشهر[9000000001] +", "التسديد"},
         {"دفعة واحدة"}},
        {"an entitlement order without one: a link per way",
         ordtest::kindRequest,
         unplanned,
         false,
         {"الاستحقاقات", "ثلاثة أشهر +", "دفعة واحدة +", "التسديد"},
         {}},
        {"a delivery: its source among its links, no discount or model",
         ordtest::kindDeliver,
         delivery,
         false,
         {"ادوات", "msgSelectOrder +", "السند +", "التقرير ... +"},
         {"توزيع حسم", "نموذج", "ادراج مواد"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomOrdersForm* form = Form(c.Kind, c.Order);
        ASSERT_EQ(form->ID(), c.Order) << "the screen shows the order";
        if (c.Edit) {
            form->Edit();
            prmdbformtest::Drain();
            ASSERT_EQ(form->DBState(), dbsEdit);
        }
        const std::vector<std::string> shown = Shown(*form);
        EXPECT_TRUE(DlInOrder(shown, Translated(c.Shown))) << ::testing::PrintToString(shown);
        for (const std::string& absent : Translated(c.Absent))
            EXPECT_FALSE(DlHas(shown, absent)) << absent << " in " << ::testing::PrintToString(shown);
        if (c.Order == fourPaid) {
            const TToolLink* choose = Link(*form, prmLangs::_("اختيار التسديد"));
            ASSERT_NE(choose, nullptr);
            EXPECT_EQ(choose->FontColor(), ordDBForms::SelectPaymentsColor) << "orange red";
        }
        if (c.Edit) (void)form->Cancel();
    }

    // The sale bill made from a bill quotation, and a return altering it:
    // the return is linked by its kind's name and id.
    const Int64 billQuotation = Order(ordtest::kindBillQuotation, false);
    Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilWarehouse\", \"BilAccount\", "
        "\"BilCount\") values (7000000701, '2024-03-05', 32, 101, 501, 0)");
    Run("update \"Orders\" set \"OrdBill\" = 7000000701 where \"OrdID\" = " + std::to_string(billQuotation));
    Run("insert into \"BilAlters\" (\"BaltID\", \"BaltMuniment\", \"BaltRefID\", \"BaltDate\") values "
        "(7000000702, 33, 7000000701, '2024-03-06')");
    {
        TCustomOrdersForm* form = Form(ordtest::kindBillQuotation, billQuotation);
        EXPECT_TRUE(DlHas(Shown(*form), "مردود مبيعات [7000000702] +"))
            << form->BiltLinks() << " " << ::testing::PrintToString(Shown(*form));
    }

    // A limited user without way rights on the administrator's orders: the
    // voucher but no payment links; no way links.
    LogInUser("limited", {ordtest::kindRequest, 81, 82, 83}, {"SelectSaleMaterials"}, true);
    if (HasFatalFailure()) return;
    Kind(ordtest::kindRequest)->SetPayments("[81][82][83]");
    {
        const std::vector<std::string> shown = Shown(*Form(ordtest::kindRequest, unplanned));
        EXPECT_TRUE(DlInOrder(shown, Translated({"السند +", "الاستحقاقات", "التقرير ... +"})))
            << ::testing::PrintToString(shown);
        for (const std::string& absent : Translated({"التسديد", "سند قبض نقدي", "اختيار التسديد", "ثلاثة أشهر",
                                                     "دفعة واحدة", "سجل العمليات", "تعديل تاريخ الانتهاء"}))
            EXPECT_FALSE(DlHas(shown, absent)) << absent << " in " << ::testing::PrintToString(shown);
    }
}

// A new entitlement of a way, made from an entitlement order's link, names
// the way and the order; once written the panel shows its one link in place
// of the ways'. (The header values it takes come from a screen's edits,
// which this bare form has none of.)
TEST_F(TordDBFormsLinksTest, ANewEntitlementReplacesTheWayLinksByItsOwn) {
    const Int64 order = Order(ordtest::kindRequest);
    Run("update \"Orders\" set \"OrdUseEntitlement\" = true where \"OrdID\" = " + std::to_string(order));
    auto& dialog = ordDBForms::Dialogs().NewEntt;
    struct TRestore {
        std::function<bool(const TEntitlementsRec&)>& Hook;
        std::function<bool(const TEntitlementsRec&)> Saved;
        ~TRestore() { Hook = Saved; }
    } restore{dialog, dialog};
    TEntitlementsRec planned;
    dialog = [&](const TEntitlementsRec& vData) {
        planned = vData;
        Run("insert into \"Entitlements\" (\"EnttID\", \"EnttParent\", \"EnttWay\", \"EnttAccount\", \"EnttDate\", "
            "\"EnttRefID\", \"EnttRefMuniment\", \"EnttCount\", \"EnttCurDebit\", \"EnttCur\", \"EnttEqu\") values "
            "(9000000002, 0, " +
            std::to_string(vData.Way) + ", " + std::to_string(vData.Account) + ", '2024-03-05', " +
            std::to_string(vData.RefID) + ", " + std::to_string(vData.RefMuniment) + ", 1, 100, 1, 1)");
        return true;
    };
    TCustomOrdersForm* form = Form(ordtest::kindRequest, order);
    ASSERT_TRUE(DlHas(Shown(*form), "دفعة واحدة +")) << ::testing::PrintToString(Shown(*form));
    TToolLink* way = Link(*form, "دفعة واحدة");
    ASSERT_NE(way, nullptr);
    way->Click();
    prmdbformtest::Drain();
    EXPECT_EQ(planned.Way, 8);
    EXPECT_EQ(planned.RefID, order);
    EXPECT_EQ(planned.RefMuniment, ordtest::kindRequest);
    const std::vector<std::string> shown = Shown(*form);
    EXPECT_TRUE(DlHas(shown, "دفعة واحدة[9000000002] +")) << ::testing::PrintToString(shown);
    EXPECT_FALSE(DlHas(shown, "ثلاثة أشهر")) << ::testing::PrintToString(shown);
}

// The lines of a sale quotation picked for a sale request replace the
// grid's; a picker answering an order that is no quotation of the kind's
// direction copies nothing.
// The request screen as the concrete ones are: the account, warehouse and
// date edits under the names the form looks for, bound to their "Orders"
// columns, and the requests' lines grid.
class TordTestRequestForm : public TCustomOrdersForm {
public:
    TordTestRequestForm() {
        for (auto [edit, name, field] : {std::tuple{&AccEdit, "AccEdit", "OrdAccount"},
                                         std::tuple{&WarehouseEdit, "WarehouseEdit", "OrdWarehouse"}}) {
            edit->SetName(name);
            edit->SetParent(this);
            edit->SetFieldText(field);
        }
        DateEdit.SetName("DateEdit");
        DateEdit.SetParent(this);
        DateEdit.SetFieldText("OrdDate");
        Grid = rtl::New<TordRequestsGrid>();
        Grid->SetName("OrdItemsGrid");
        Grid->SetParent(this);
        SetItemsGrid(Grid.get());
    }
    ~TordTestRequestForm() override {
        BeforeDestruction();
        Grid->SetParent(nullptr);
        for (TControl* control : {static_cast<TControl*>(&AccEdit), static_cast<TControl*>(&WarehouseEdit),
                                  static_cast<TControl*>(&DateEdit)})
            control->SetParent(nullptr);
    }
    std::string ClassName() const override { return "TordTestRequestForm"; }

    TvqeDBNumberEdit AccEdit;
    TvqeDBNumberEdit WarehouseEdit;
    TvqeDBDateEdit DateEdit;
    std::unique_ptr<TordRequestsGrid> Grid;
};

// A cell of row vRow set as the user sets it, then the grid's engine.
void DlSet(TstcBaseGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, const std::function<void()>& vSet) {
    vGrid.SetActiveRow(vRow);
    vGrid.BeginUpdate();
    vSet();
    TprmGridCell* cell = vColumn->ActiveCell();
    vGrid.EndUpdate();
    vGrid.SetActiveRow(vRow);
    vGrid.CellChanged(vColumn, cell);
}

// A new order's lines have nothing stored to guard before its post; once
// posted and shown, they are guarded as any saved order's: a line another
// user changed since refuses the next save, which leaves his change.
// A new request of two lines (materials 3 and 6) posted on its form; what
// refused it, when it was refused, in vWhy.
TordTestRequestForm* TordDBFormsLinksTest::PostNewRequest(std::string& vWhy) {
    Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
    Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 0, "
        "50, 1), (6, 0, 50, 1)");
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(Session);
    params->AddValue("Muniment", TValue::From(Integer(ordtest::kindRequest)));
    params->AddValue("SeedName", TValue::From(Session->FindSeedName(ordtest::kindRequest)));
    auto* form = vqetest::OpenForm<TordTestRequestForm>(params);
    Forms.push_back(form);
    form->New();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsNew);
    form->AccEdit.SetText(std::to_string(stctest::accCustomer));
    form->WarehouseEdit.SetText("101");
    form->DateEdit.SetAsDate(stctest::WriterDay(5));
    TordRequestsGrid& grid = *form->Grid;
    grid.SetBilWarehouse(101);
    grid.SetBilDate(stctest::WriterDay(5));
    const std::pair<Integer, const char*> lines[] = {{3, "2"}, {6, "5"}};
    for (Integer row = 0; row < 2; ++row) {
        DlSet(grid, grid.BtmElementCol, row, [&] { grid.BtmElementCol->SetDataInfo(lines[row].first, {}); });
        DlSet(grid, grid.UnityCol, row, [&] { grid.UnityCol->SetDataInfo(50, "حبة"); });
        DlSet(grid, grid.QntCol, row, [&] { grid.QntCol->SetAsString(lines[row].second); });
        DlSet(grid, grid.PriceCol, row, [&] { grid.PriceCol->SetAsString("12.5"); });
    }
    form->Post();
    prmdbformtest::Drain();
    for (Integer i = 0; i < prmEngines::Validator()->Count(); ++i)
        vWhy += prmEngines::Validator()->Items(i)->Msg() + "; ";
    for (const prmtest::TShownBox& box : Boxes->Shown)
        vWhy += box.Msg + "; ";
    return form;
}

TEST_F(TordDBFormsLinksTest, ANewOrderPostedOnTheFormGuardsItsLinesForTheNextSave) {
    std::string why;
    TordTestRequestForm* form = PostNewRequest(why);
    TordRequestsGrid& grid = *form->Grid;
    ASSERT_EQ(form->DBState(), dbsBrowse) << why;
    const std::string id = std::to_string(form->ID());
    EXPECT_EQ(Sql("select string_agg(\"OtmElement\" || 'x' || trim_scale(abs(\"OtmQnt\")), ' ' order by "
                  "\"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " + id),
              "3x2 6x5");

    Run("update \"OrdItems\" set \"OtmNote\" = 'غيّره مستخدم آخر' where \"OtmMaster\" = " + id +
        " and \"OtmNumber\" = 0");
    Boxes->Shown.clear();
    DlSet(grid, grid.QntCol, 1, [&] { grid.QntCol->SetAsString("7"); });
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit);
    std::string told;
    try {
        form->Post();
    } catch (const std::exception& e) {
        told = e.what();
    }
    prmdbformtest::Drain();
    for (const prmtest::TShownBox& box : Boxes->Shown)
        told += box.Msg;
    EXPECT_NE(form->DBState(), dbsBrowse) << "the save is refused";
    EXPECT_NE(told.find(prmDBCtrls::RecordChangedText()), std::string::npos) << told;
    EXPECT_EQ(Sql("select string_agg(\"OtmElement\" || 'x' || trim_scale(abs(\"OtmQnt\")) || ':' || "
                  "coalesce(\"OtmNote\", ''), ' ' order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                  id),
              "3x2:غيّره مستخدم آخر 6x5:");
    form->SetItemsGrid(nullptr);
}

// The attachments the form shows are its own journal's, however many the
// firm's other journals hold: after the post and when the order is opened again.
TEST_F(TordDBFormsLinksTest, TheFormCountsOnlyItsOwnJournalsAttachmentsAfterThePost) {
    const Int64 otherOrder = Order(ordtest::kindRequest);
    const std::string other =
        Sql("select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " + std::to_string(otherOrder));
    std::string why;
    TordTestRequestForm* form = PostNewRequest(why);
    ASSERT_EQ(form->DBState(), dbsBrowse) << why;
    EXPECT_EQ(form->JurAttCount(), 0);
    const Int64 id = form->ID();
    const std::string journal = std::to_string(form->Journal());
    ASSERT_EQ(Sql("select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " + std::to_string(id)), journal);
    Run(stctest::TwoJournalsAttachments(journal, other));
    TordRequestsGrid& grid = *form->Grid;
    DlSet(grid, grid.QntCol, 1, [&] { grid.QntCol->SetAsString("7"); });
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit);
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse);
    EXPECT_EQ(form->JurAttCount(), 2) << "after the post";
    TCustomOrdersForm* again = Form(ordtest::kindRequest, id);
    prmdbformtest::Drain();
    ASSERT_EQ(again->ID(), id);
    EXPECT_EQ(again->JurAttCount(), 2) << "opened again";
    TCustomOrdersForm* others = Form(ordtest::kindRequest, otherOrder);
    prmdbformtest::Drain();
    EXPECT_EQ(others->JurAttCount(), 3);
    form->SetItemsGrid(nullptr);
}

TEST_F(TordDBFormsLinksTest, ASaleRequestTakesTheLinesOfTheQuotationPicked) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindQuotation);
    (void)OrdLine(*writer, 3, "2", 50, "0");
    (void)OrdLine(*writer, 4, "1", 900, "0");
    (void)OrdLine(*writer, 6, "5", 12.5, "0");
    const Int64 quotation = SaveOrder(*writer, false);

    auto& select = ordDBForms::Dialogs().SelectQuotation;
    const auto before = select;
    struct TRestore {
        std::function<Int64(const std::string&, Integer, Integer)>& Hook;
        std::function<Int64(const std::string&, Integer, Integer)> Saved;
        ~TRestore() { Hook = Saved; }
    } restore{select, before};
    std::vector<std::string> asked;
    Int64 answer = quotation;
    select = [&](const std::string& vGuid, Integer vAccount, Integer) {
        asked.push_back(vGuid + ":" + std::to_string(vAccount));
        return answer;
    };
    std::unique_ptr<TordRequestsGrid> grid = OrdGrid<TordRequestsGrid>(ordtest::kindRequest);
    TCustomOrdersForm* form = Form(ordtest::kindRequest, 0, grid.get());
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew);
    ASSERT_TRUE(form->InsertFromQuotation());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("ordSaleQuotation:", 0), 0u) << asked[0];
    EXPECT_TRUE(grid->Modified());
    std::vector<std::string> lines;
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        grid->SetActiveRow(row);
        if (grid->BtmElementCol->AsData() == 0) continue;
        lines.push_back(std::to_string(grid->BtmElementCol->AsData()) + "x" +
                        rtl::CurrToStr(grid->QntCol->AsCurrency(), rtl::InvariantFormatSettings()));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"3x2", "4x1", "6x5"}));

    answer = 987654321987;
    EXPECT_FALSE(form->InsertFromQuotation()) << "no such order";
    form->SetItemsGrid(nullptr);
}

// The signature of a stored order is taken while its journal is open; once
// the journal is locked the link opens no pad.
TEST_F(TordDBFormsLinksTest, AnOrderIsSignedUntilItsJournalIsLocked) {
    const Int64 order = Order(ordtest::kindRequest);
    TCustomOrdersForm* form = Form(ordtest::kindRequest, order);
    int pads = 0;
    const auto sign = [&pads](TvqrESignForm& Form) {
        ++pads;
        TSignImage& pad = Form.SignImage;
        const auto mouse = [&pad](QEvent::Type vType, int vX, int vY) {
            QMouseEvent event(vType, QPointF(vX, vY), QPointF(vX, vY), Qt::LeftButton,
                              vType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pad.Widget(), &event);
        };
        mouse(QEvent::MouseButtonPress, 40, 150);
        for (const auto& [x, y] : {std::pair{120, 60}, std::pair{200, 140}, std::pair{300, 50}})
            mouse(QEvent::MouseMove, x, y);
        mouse(QEvent::MouseButtonRelease, 300, 50);
        Form.OKBtn.Click();
    };
    const std::string bond = "select count(*) from \"Bonds\" where \"BndGuid\" = 'OrdESign' and \"BndName\" = 'Data' "
                             "and \"BndID\" = " +
                             std::to_string(order);
    vqetest::OnDialog<TvqrESignForm>(sign);
    form->ordESignClick(nullptr);
    prmdbformtest::Drain();
    EXPECT_EQ(pads, 1);
    EXPECT_EQ(Sql(bond), "1") << "the signature stored for the order";

    Run("update \"Journals\" set \"JurIsLocked\" = true where \"JurID\" = (select \"OrdJournal\" from \"Orders\" "
        "where \"OrdID\" = " +
        std::to_string(order) + ")");
    form->GoToID(iwCurrent);
    prmdbformtest::Drain();
    ASSERT_TRUE(form->JurIsLocked());
    // A pad that would open is counted and closed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&pads] {
        if (auto* pad = dynamic_cast<TvqrESignForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()))) {
            ++pads;
            pad->SetModalResult(mrCancel);
        }
    });
    closer.start(20);
    form->ordESignClick(nullptr);
    prmdbformtest::Drain();
    closer.stop();
    EXPECT_EQ(pads, 1) << "no pad once the journal is locked";
    EXPECT_EQ(Sql(bond), "1");
}

// The clearance of a delivery finds the bill its kind wrote for it and
// clears it through the kind's e-invoice agent; a failure shows
// "msgCreateEInvoice"; an order without a bill clears nothing.
TEST_F(TordDBFormsLinksTest, ADeliverysBillIsClearedThroughItsKindsEInvoiceAgent) {
    stcClasses::RegisterEInvoiceDriver<TordStandInEInvoice>();
    struct TUnregister {
        ~TUnregister() { stcClasses::UnregisterEInvoiceDriver("ordStandInEInvoice"); }
    } unregister;
    sdlFailing.clear();
    sdlCalls.clear();
    Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgCreateDate\", \"EnvgProduction\") "
        "values ('agent-1', 'ordStandInEInvoice', 'المركز الرئيسي', '2026-01-01', 'production-credentials')");
    TCustomOrderMuniment* deliver = Kind(ordtest::kindDeliver);
    deliver->Options()->SetAsString("EnvgUUID", "agent-1");
    deliver->Options()->SetAsString("EnvgGuid", "ordStandInEInvoice");
    ASSERT_NE(deliver->EInvoice(), nullptr);
    const Int64 request = Order(ordtest::kindRequest);
    const Int64 delivery = ordClasses::ordAgent()->MakeDeliver(request, ordtest::kindDeliver);
    ASSERT_NE(delivery, 0);
    const Int64 bill = std::stoll(Sql("select coalesce(max(\"BilID\"), 0) from \"Bills\" where \"BilMuniment\" = " +
                                      std::to_string(ordtest::kindDeliver) +
                                      " and \"BilRefID\" = " + std::to_string(delivery)));
    ASSERT_NE(bill, 0) << "the delivery wrote its stock bill";

    TCustomOrdersForm* form = Form(ordtest::kindDeliver, delivery);
    EXPECT_TRUE(DlHas(Shown(*form), "اعتماد +")) << "an e-invoiced kind's saved order offers its clearance";
    form->DoClearance(delivery);
    EXPECT_EQ(sdlCalls, std::vector<Int64>{bill});
    EXPECT_TRUE(Boxes->Shown.empty()) << (Boxes->Shown.empty() ? "" : Boxes->Shown[0].Msg);

    sdlFailing.insert(bill);
    form->DoClearance(delivery);
    EXPECT_EQ(sdlCalls.size(), 2u);
    ASSERT_EQ(Boxes->Shown.size(), 1u);
    EXPECT_EQ(Boxes->Shown[0].Msg, prmLangs::_("stocks->msgCreateEInvoice"));

    form->DoClearance(request);
    EXPECT_EQ(sdlCalls.size(), 2u) << "the request has no bill of the delivery kind";
}

} // namespace

namespace {

// A test of its own: the activation and the removal of a delivery's bills
// from the order screen's links.
class TordDBFormsCommandsTest : public TordDBFormsLinksTest {};

} // namespace

// A delivery's bill goes by "حذف فواتير الطلبية" once the user agrees, and
// "تفعيل الطلبية" locks its journal, after which neither link is open and
// the commands do nothing.
TEST_F(TordDBFormsCommandsTest, TheOrderScreenRemovesADeliverysBillsAndActivatesIt) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindDeliver);
    writer->SetRefID(Order(ordtest::kindRequest));
    (void)OrdLine(*writer, 3, "2", 50, "0");
    const Int64 delivery = SaveOrder(*writer);
    const std::string d = std::to_string(delivery);
    const std::string bills = "select count(*) from \"Bills\" where \"BilRefID\" = " + d;
    ASSERT_EQ(Sql(bills), "1") << "the delivery's stock bill";
    TCustomOrdersForm* form = Form(ordtest::kindDeliver, delivery);
    const std::vector<std::string> shown = Shown(*form);
    EXPECT_TRUE(DlInOrder(shown, {"ادوات", "تعديل تاريخ الانتهاء +", "تفعيل الطلبية +", "حذف فواتير الطلبية +"}))
        << ::testing::PrintToString(shown);

    Boxes->Answer = mrNo;
    EXPECT_EQ(form->DeleteOrderBillsClick(), -1) << "the user said no";
    EXPECT_EQ(Sql(bills), "1");
    Boxes->Answer = mrYes;
    EXPECT_EQ(form->DeleteOrderBillsClick(), 1);
    prmdbformtest::Drain();
    EXPECT_EQ(Sql(bills), "0") << "the bill went";
    EXPECT_EQ(Sql("select count(*) from \"BilItems\" where \"BtmMaster\" not in (select \"BilID\" from \"Bills\")"),
              "0")
        << "with its lines";
    EXPECT_EQ(Sql("select count(*) from \"Orders\" where \"OrdID\" = " + d), "1") << "the delivery stays";

    ASSERT_TRUE(form->ActivateOrderClick());
    prmdbformtest::Drain();
    EXPECT_TRUE(form->JurIsLocked());
    EXPECT_EQ(Sql("select \"JurIsLocked\" from \"Journals\" join \"Orders\" on \"OrdJournal\" = \"JurID\" where "
                  "\"OrdID\" = " +
                  d),
              "t");
    const std::vector<std::string> locked = Shown(*form);
    EXPECT_TRUE(DlInOrder(locked, {"تفعيل الطلبية -", "حذف فواتير الطلبية -"})) << ::testing::PrintToString(locked);
    EXPECT_FALSE(form->ActivateOrderClick());
    EXPECT_EQ(form->DeleteOrderBillsClick(), -1);
}

// The links stand on the kinds that have bills made from their orders only.
TEST_F(TordDBFormsCommandsTest, ARequestOffersActivationButNoRemovalOfBills) {
    TCustomOrdersForm* form = Form(ordtest::kindRequest, Order(ordtest::kindRequest));
    const std::vector<std::string> shown = Shown(*form);
    EXPECT_TRUE(DlHas(shown, "تفعيل الطلبية")) << ::testing::PrintToString(shown);
    EXPECT_FALSE(DlHas(shown, "حذف فواتير الطلبية")) << ::testing::PrintToString(shown);
}

// A request kind that shows the quotations on new opens the picker as a new
// request starts; without the setting it does not.
TEST_F(TordDBFormsCommandsTest, ANewRequestOfAKindShowingQuotationsOnNewStartsFromThePickedOne) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindQuotation);
    (void)OrdLine(*writer, 3, "2", 50, "0");
    const Int64 quotation = SaveOrder(*writer, false);
    auto& select = ordDBForms::Dialogs().SelectQuotation;
    struct TRestore {
        std::function<Int64(const std::string&, Integer, Integer)>& Hook;
        std::function<Int64(const std::string&, Integer, Integer)> Saved;
        ~TRestore() { Hook = Saved; }
    } restore{select, select};
    Integer asked = 0;
    select = [&](const std::string&, Integer, Integer) {
        ++asked;
        return quotation;
    };
    for (const bool show : {false, true}) {
        SCOPED_TRACE(show ? "shown on new" : "not shown");
        Kind(ordtest::kindRequest)->SetNewShowQuotations(show);
        asked = 0;
        std::unique_ptr<TordRequestsGrid> grid = OrdGrid<TordRequestsGrid>(ordtest::kindRequest);
        TCustomOrdersForm* form = Form(ordtest::kindRequest, 0, grid.get());
        prmdbformtest::Drain();
        form->New();
        prmdbformtest::Drain();
        EXPECT_EQ(asked, show ? 1 : 0);
        grid->SetActiveRow(0);
        EXPECT_EQ(grid->BtmElementCol->AsData(), show ? 3 : 0) << "the quotation's line";
        (void)form->Cancel();
        prmdbformtest::Drain();
        form->SetItemsGrid(nullptr);
    }
    Kind(ordtest::kindRequest)->SetNewShowQuotations(false);
}
