// The trips main road on a new firm in the client, in this process, as its
// first administrator walks it: the firm database the client's first start
// makes, the client's whole start-up with every plug-in beside the program,
// the main window in the language of the local option (Arabic right to
// left, English left to right). The accounts and the bus's sub-account come
// from the quick writers the look-ups' "add new" calls; Riyadh and Makkah
// are typed on the regions card. On the trips menu: a trip order kind and a
// payment kind are added, their accounts picked on their settings pages;
// two bus types typed in their table, a trip dealer in his; a driver and a
// bus added through their screens' links, the bus given its type, driver
// and account (an Add with nothing picked is refused and told; a second
// driver and a spare bus are added and removed again by their links, each
// removal asked first, the rows typed before kept); a price Riyadh-Makkah
// typed. Then a trip order of two legs
// (Riyadh to Makkah and back, today, one coaster each) is typed on the order
// screen and saved, the day's buses activated with an expense of 100 each,
// the expenses paid on the payment screen, and the day's schedule printed
// from its report form to a PDF whose Arabic pdftotext reads back. The
// firm's currency is typed on the currencies card before the first document
// (Arabic), or the local currency it was made with is renamed there between
// the activation and the payments (English). Every screen is pictured and
// shows no message key; psql reads what was stored, each voucher line by line.
#include "modules/trips/plugin/trsSeeds.h"
#include "modules/trips/trsClasses.h"
#include "modules/trips/trsGrids.h"
#include "modules/trips/trsReports.h"

#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/users/tests/vqUserPassTesting.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/screens/vqeReportForm.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/dbcontrols/prmTableGrids.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// (The suppression of fontconfig's leaks is the menu walk's, in this program.)

namespace {

struct TTmrCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    // The firm's own currency: typed on the currencies card before the first
    // document, or the local currency the firm was made with, renamed on the
    // card once the trips' vouchers are written and before they are paid.
    stpwtest::TOwnCurrency Currency;
};

// The date and time texts that do not fit their cells as the grid draws
// them (a clipped number shows "###"): "column row: text (need > width)".
std::vector<std::string> TmrClippedDates(TprmCustomGrid& vGrid, std::initializer_list<TprmCustomColumn*> vColumns) {
    // A cell's border and inset on both sides.
    constexpr Integer inset = 4;
    std::vector<std::string> clipped;
    for (TprmCustomColumn* column : vColumns)
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            const std::string text = column->GetText(row);
            if (text.empty()) continue;
            const Integer need = prmControls::GetTextExtent(text, vGrid.Font()).cx + inset;
            if (need > column->DisplayWidth())
                clipped.push_back(column->Name() + " " + std::to_string(row) + ": " + text + " (" +
                                  std::to_string(need) + " > " + std::to_string(column->DisplayWidth()) + ")");
        }
    return clipped;
}

struct TTmrScreen {
    std::string Name;
    bool RightToLeft = false;
    std::vector<std::string> Keys;
    std::string Picture;
};

// What the quick writers gave.
struct TTmrAccounts {
    Integer Customer = 0, Driver = 0, BusAccount = 0, Revenue = 0, Expense = 0, Cash = 0, Bus = 0;
    Integer Spare = 0, SpareBus = 0;
};

// A cell typed as the user types it: the cell made current, its editor
// opened, the value put in the editor (an id as the drop-down's pick sets
// it, a date as the calendar's, else the text) and the editor accepted.
void TmrType(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn, Int64 vPick, const std::string& vText,
             TDateTime vDate = TDateTime()) {
    vGrid.SetCurCell(vRow, vColumn.VisibleIndex(), false, false);
    vqetest::WalkSettle();
    ASSERT_TRUE(vGrid.OpenEdit(eaReturn, 0)) << vColumn.Name() << " opened no editor";
    auto* column = dynamic_cast<TprmControlColumn*>(&vColumn);
    ASSERT_NE(column, nullptr) << vColumn.Name();
    TWinControl* control = column->EditControl();
    if (auto* pick = dynamic_cast<TprmDataEdit*>(control); pick != nullptr && vPick != 0)
        pick->SetData(vPick);
    else if (auto* date = dynamic_cast<TprmCustomDateEdit*>(control); date != nullptr && vDate != TDateTime())
        date->SetAsDate(vDate);
    else if (auto* edit = dynamic_cast<TCustomEdit*>(control))
        edit->SetText(vText);
    else
        FAIL() << vColumn.Name() << " has no editor for the value";
    ASSERT_TRUE(vGrid.CloseEdit(true, gmNone)) << vColumn.Name();
    vqetest::WalkSettle();
}

// The column of vGrid named vName.
TprmCustomColumn& TmrColumn(TprmCustomGrid& vGrid, const std::string& vName) {
    for (Integer i = 0; i < vGrid.Columns()->Count(); ++i)
        if (vGrid.Columns()->Column(i)->Name() == vName) return *vGrid.Columns()->Column(i);
    ADD_FAILURE() << "no column " << vName;
    return *vGrid.Columns()->Column(0);
}

// The answer "yes" to every question while it lives (the walk's recording
// boxer answers none), what was asked kept; the walk's boxer again after.
class TmrSayYes {
public:
    TmrSayYes() { prmClasses::MsgBox()->SetMsgBoxer(FBoxer); }
    ~TmrSayYes() { prmClasses::MsgBox()->SetMsgBoxer(FRestore); }
    explicit TmrSayYes(std::shared_ptr<IMsgBoxer> vRestore) : TmrSayYes() { FRestore = std::move(vRestore); }
    const std::vector<std::string>& Asked() const { return FBoxer->Messages; }

private:
    struct TYesBoxer : vqusertest::TRecordingBoxer {
        Integer OutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice Default, TMsgChoice Cancel,
                       TMsgKind Kind, Integer Help) override {
            (void)vqusertest::TRecordingBoxer::OutMsg(Msg, Choices, Default, Cancel, Kind, Help);
            return ModalResultOf(mcYes);
        }
    };
    std::shared_ptr<TYesBoxer> FBoxer = std::make_shared<TYesBoxer>();
    std::shared_ptr<IMsgBoxer> FRestore;
};

template <class T> T* TmrNamed(TWinControl& vParent, const std::string& vName) {
    auto* found = dynamic_cast<T*>(stpwtest::Named(vParent, vName));
    EXPECT_NE(found, nullptr) << vName;
    return found;
}

class TtripplugMainRoadTest : public ::testing::TestWithParam<TTmrCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The form a menu entry's click showed.
    template <class TForm> TForm* Open(TTBCustomItem* vEntry, const std::string& vWhat) {
        EXPECT_NE(vEntry, nullptr) << vWhat << " is on the menu";
        if (vEntry == nullptr) return nullptr;
        vEntry->Click();
        vqetest::WalkSettle();
        auto* form = vqetest::WalkShown<TForm>();
        EXPECT_NE(form, nullptr) << "the entry " << vWhat << " opened its screen";
        return form;
    }
    template <class TForm> TForm* OpenSeed(TvqeMainForm& vMain, const std::string& vSeed) {
        return Open<TForm>(vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed), vSeed);
    }

    void Look(TCustomForm& vForm, const std::string& vName) {
        TTmrScreen screen;
        screen.Name = vName;
        screen.RightToLeft = vForm.UseRightToLeftAlignment();
        screen.Keys = stpwtest::KeysShown(vForm);
        screen.Picture = stpwtest::Picture(vForm, "tripplug-road-" + vName + "-" + GetParam().Suffix);
        Screens.push_back(screen);
    }

    // The tool link captioned vCaption clicked.
    void ClickLink(TCustomForm& vForm, const std::string& vCaption) {
        TToolLink* link = stpwtest::ShownLink(vForm, vCaption);
        ASSERT_NE(link, nullptr) << "the link " << vCaption;
        link->Click();
        vqetest::WalkSettle();
    }

    void Close(TCustomForm& vForm) {
        vForm.Close();
        vqetest::WalkSettle();
    }

    std::string Value(const std::string& vSQL) {
        std::string out = Psql(vSQL);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    void AddKind(TvqeKindsForm& vKinds, const std::string& vGuid, const std::string& vName,
                 const std::string& vNumber) {
        EXPECT_TRUE(stpwtest::AddKindInDialog(vKinds, vGuid, vName, vNumber)) << "the new kind's dialog showed";
    }

    // The kind's settings page vPage: each named account edit picks its account, then OK.
    void SetKindAccounts(TvqeKindsForm& vKinds, Integer vKind, const std::string& vPage,
                         const std::vector<std::pair<std::string, Integer>>& vAccounts) {
        vKinds.KindsList.SetSelectedTag(vKind);
        vqetest::WalkSettle();
        bool seen = false;
        stpwtest::OnModal<TvqeMunPropsForm>("the kind's properties dialog", [&](TvqeMunPropsForm& Dialog) {
            for (size_t i = 0; i < Dialog.Pages().size(); ++i) {
                TCustomMunForm& page = *Dialog.Pages()[i];
                if (page.ClassName() != vPage) continue;
                seen = true;
                Dialog.PageControl()->SetPageIndex(static_cast<Integer>(i));
                vqetest::WalkSettle();
                for (const auto& [name, account] : vAccounts)
                    if (auto* edit = TmrNamed<TprmDataEdit>(page, name)) edit->SetData(account);
                vqetest::WalkSettle();
                Look(Dialog, "kind-" + vPage);
            }
            Dialog.SetModalResult(mrOk);
        });
        vKinds.PropsBtn.Click();
        vqetest::WalkSettle();
        EXPECT_TRUE(seen) << "the kind's dialog shows " << vPage;
    }

    // The regions card's new region, saved; its id.
    Int64 TypeRegion(TprmDBForm& vCard, const std::string& vName) {
        stpwtest::NewCard(vCard, vName);
        EXPECT_TRUE(stpwtest::SaveCard(vCard)) << vName;
        return vCard.ID();
    }

    std::vector<TTmrScreen> Screens;
};

TEST_P(TtripplugMainRoadTest, ANewFirmTypesItsBusesAndPricesOrdersTwoLegsActivatesPaysAndPrintsTheDay) {
    const TTmrCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const kvtest::TempDir dir;
    const std::string pdf = dir.File("schedule.pdf");
    const TDateTime today = rtl::Date();
    TTmrAccounts acc;
    Int64 riyadh = 0, makkah = 0;
    Integer coaster = 0;
    bool orderSaved = false, activated = false, paid = false, printed = false;
    bool refusedEmpty = false, spareListed = false, spareBusListed = false;
    size_t askedRemove = 0;
    std::vector<std::string> messages;
    std::vector<std::string> scheduleRows;
    Integer activateRows = -1, payRows = -1;
    Int64 currency = 0;
    bool renamed = false;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        ASSERT_NE(trsClasses::trsAgent(), nullptr) << "the trips agent opens after log-in";
        TAccAgent* agent = vqaClasses::AccAgent();
        ASSERT_NE(agent, nullptr);
        currency = c.Currency == stpwtest::TOwnCurrency::TypedFirst
                       ? stpwtest::TypeOwnCurrency(main, "ريال سعودي", "SAR")
                       : agent->BaseCur().ID;
        ASSERT_NE(currency, 0) << "the firm's own currency";
        acc.Customer = vqaClasses::SpeedInsertAccount(*agent, "شركة الرحلات الذهبية", "1201", 0, 0, false);
        acc.Driver = vqaClasses::SpeedInsertAccount(*agent, "سالم القحطاني", "2201", 0, 0, false);
        acc.BusAccount = vqaClasses::SpeedInsertAccount(*agent, "حساب حافلات النقل", "2202", 0, 0, false);
        acc.Revenue = vqaClasses::SpeedInsertAccount(*agent, "ايرادات الرحلات", "4101", 0, 0, false);
        acc.Expense = vqaClasses::SpeedInsertAccount(*agent, "مصاريف تشغيل الحافلات", "5101", 0, 0, false);
        acc.Cash = vqaClasses::SpeedInsertAccount(*agent, "الصندوق الرئيسي", "1101", 0, 0, false);
        acc.Bus = vqaClasses::SpeedInsertSubAccount(*agent, "كوستر 1", "6101", 0, 0, false, "SubAccounts");
        acc.Spare = vqaClasses::SpeedInsertAccount(*agent, "سعد الدوسري", "2203", 0, 0, false);
        acc.SpareBus = vqaClasses::SpeedInsertSubAccount(*agent, "كوستر 2", "6102", 0, 0, false, "SubAccounts");
        ASSERT_TRUE(acc.Customer && acc.Driver && acc.BusAccount && acc.Revenue && acc.Expense && acc.Cash && acc.Bus);

        // ---- the regions, typed on their card
        TprmDBForm* regions = stpwtest::OpenCard(main, "RegionsCard", "TRegionsCardForm");
        ASSERT_NE(regions, nullptr);
        riyadh = TypeRegion(*regions, "الرياض");
        makkah = TypeRegion(*regions, "مكة المكرمة");
        stpwtest::CloseCard(*regions);
        ASSERT_TRUE(riyadh != 0 && makkah != 0);

        // ---- the kinds and their accounts
        auto* kinds = OpenSeed<TvqeKindsForm>(main, trsSeeds::KindsSeed);
        ASSERT_NE(kinds, nullptr);
        AddKind(*kinds, "TripOrders", "امر رحلة", "1");
        AddKind(*kinds, "TripPay", "تسديد الحافلات", "1");
        const Integer orderKind = std::stoi("0" + Value("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = "
                                                        "'TripOrders'"));
        const Integer payKind =
            std::stoi("0" + Value("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'TripPay'"));
        ASSERT_TRUE(orderKind != 0 && payKind != 0);
        SetKindAccounts(*kinds, orderKind, "TtripplugOrderMunPropsForm",
                        {{"AccRevenueEdit", acc.Revenue}, {"AccExpenseEdit", acc.Expense}, {"AccCashEdit", acc.Cash}});
        SetKindAccounts(*kinds, payKind, "TtripplugPayMunPropsForm", {{"AccCashEdit", acc.Cash}});
        Close(*kinds);

        // ---- the bus types and a dealer, typed in their tables
        auto* busTypes = OpenSeed<TCustomForm>(main, "trsBusTypes");
        ASSERT_NE(busTypes, nullptr);
        auto* types = TmrNamed<TprmTableGrid>(*busTypes, "TableGrid");
        ASSERT_NE(types, nullptr);
        ASSERT_NO_FATAL_FAILURE(TmrType(*types, 0, TmrColumn(*types, "colBstCode"), 0, "K"));
        ASSERT_NO_FATAL_FAILURE(TmrType(*types, 0, TmrColumn(*types, "colBstName"), 0, "كوستر"));
        ASSERT_NO_FATAL_FAILURE(TmrType(*types, 1, TmrColumn(*types, "colBstCode"), 0, "H"));
        ASSERT_NO_FATAL_FAILURE(TmrType(*types, 1, TmrColumn(*types, "colBstName"), 0, "حافلة كبيرة"));
        Look(*busTypes, "bus-types");
        Close(*busTypes);
        coaster = std::stoi("0" + Value("select min(\"BstID\") from \"BusTypes\" where \"BstName\" = 'كوستر'"));
        ASSERT_NE(coaster, 0) << "the first bus type was written when the user left its row";

        auto* dealers = OpenSeed<TCustomForm>(main, "trsTripDealers");
        ASSERT_NE(dealers, nullptr);
        auto* dealersGrid = TmrNamed<TprmTableGrid>(*dealers, "TableGrid");
        ASSERT_NE(dealersGrid, nullptr);
        ASSERT_NO_FATAL_FAILURE(TmrType(*dealersGrid, 0, TmrColumn(*dealersGrid, "colTdrName"), 0, "مكتب النخبة"));
        ASSERT_NO_FATAL_FAILURE(TmrType(*dealersGrid, 0, TmrColumn(*dealersGrid, "colTdrTel"), 0, "0112345678"));
        Look(*dealers, "dealers");
        Close(*dealers);

        // ---- a driver and a bus, through their screens' links
        auto* drivers = OpenSeed<TCustomForm>(main, "trsDrivers");
        ASSERT_NE(drivers, nullptr);
        auto* driverEdit = TmrNamed<TprmDataEdit>(*drivers, "DriverEdit");
        ASSERT_NE(driverEdit, nullptr);
        driverEdit->SetData(acc.Driver);
        ASSERT_NO_FATAL_FAILURE(ClickLink(*drivers, "اضافة"));
        auto* driversGrid = TmrNamed<TprmTableGrid>(*drivers, "TableGrid");
        ASSERT_NE(driversGrid, nullptr);
        ASSERT_EQ(driversGrid->Columns()->GetRowsTag(0), acc.Driver) << "the driver is listed";
        ASSERT_NO_FATAL_FAILURE(TmrType(*driversGrid, 0, TmrColumn(*driversGrid, "colDrvCommissionRate"), 0, "10"));
        // Nothing picked: refused and told; a second driver added, then removed by its link.
        Boxer.Boxer->Messages.clear();
        ASSERT_NO_FATAL_FAILURE(ClickLink(*drivers, "اضافة"));
        refusedEmpty = Boxer.Boxer->Messages == std::vector<std::string>{prmLangs::_("Empty Driver")};
        driverEdit->SetData(acc.Spare);
        ASSERT_NO_FATAL_FAILURE(ClickLink(*drivers, "اضافة"));
        for (Integer row = 0; row < driversGrid->RowCount(); ++row)
            if (driversGrid->Columns()->GetRowsTag(row) == acc.Spare) {
                spareListed = true;
                driversGrid->SetCurCell(row, 0, false, false);
                driversGrid->SetActiveRow(row);
            }
        {
            const TmrSayYes yes(Boxer.Boxer);
            ASSERT_NO_FATAL_FAILURE(ClickLink(*drivers, "الغاء السائق"));
            askedRemove += yes.Asked().size();
        }
        Look(*drivers, "drivers");
        Close(*drivers);

        auto* buses = OpenSeed<TCustomForm>(main, "trsBuses");
        ASSERT_NE(buses, nullptr);
        auto* busEdit = TmrNamed<TprmDataEdit>(*buses, "BusEdit");
        ASSERT_NE(busEdit, nullptr);
        busEdit->SetData(acc.Bus);
        ASSERT_NO_FATAL_FAILURE(ClickLink(*buses, "اضافة"));
        auto* busesGrid = TmrNamed<TprmTableGrid>(*buses, "TableGrid");
        ASSERT_NE(busesGrid, nullptr);
        ASSERT_EQ(busesGrid->Columns()->GetRowsTag(0), acc.Bus) << "the bus is listed";
        ASSERT_NO_FATAL_FAILURE(TmrType(*busesGrid, 0, TmrColumn(*busesGrid, "colBusType"), coaster, ""));
        ASSERT_NO_FATAL_FAILURE(TmrType(*busesGrid, 0, TmrColumn(*busesGrid, "colBusDriver"), acc.Driver, ""));
        ASSERT_NO_FATAL_FAILURE(TmrType(*busesGrid, 0, TmrColumn(*busesGrid, "colBusAccount"), acc.BusAccount, ""));
        // A spare bus added, then removed by its link.
        busEdit->SetData(acc.SpareBus);
        ASSERT_NO_FATAL_FAILURE(ClickLink(*buses, "اضافة"));
        for (Integer row = 0; row < busesGrid->RowCount(); ++row)
            if (busesGrid->Columns()->GetRowsTag(row) == acc.SpareBus) {
                spareBusListed = true;
                busesGrid->SetCurCell(row, 0, false, false);
                busesGrid->SetActiveRow(row);
            }
        {
            const TmrSayYes yes(Boxer.Boxer);
            ASSERT_NO_FATAL_FAILURE(ClickLink(*buses, "الغاء الحافلة"));
            askedRemove += yes.Asked().size();
        }
        Look(*buses, "buses");
        Close(*buses);

        // ---- the price Riyadh-Makkah
        auto* prices = OpenSeed<TCustomForm>(main, "trsTripPrices");
        ASSERT_NE(prices, nullptr);
        auto* pricesGrid = TmrNamed<TprmTableGrid>(*prices, "TableGrid");
        ASSERT_NE(pricesGrid, nullptr);
        ASSERT_NO_FATAL_FAILURE(TmrType(*pricesGrid, 0, TmrColumn(*pricesGrid, "colTppFrom"), riyadh, ""));
        ASSERT_NO_FATAL_FAILURE(TmrType(*pricesGrid, 0, TmrColumn(*pricesGrid, "colTppTo"), makkah, ""));
        ASSERT_NO_FATAL_FAILURE(TmrType(*pricesGrid, 0, TmrColumn(*pricesGrid, "colTppBusType"), coaster, ""));
        ASSERT_NO_FATAL_FAILURE(TmrType(*pricesGrid, 0, TmrColumn(*pricesGrid, "colTppValue"), 0, "1000"));
        Look(*prices, "prices");
        Close(*prices);

        // ---- the order: two legs today, one coaster each
        auto* order = Open<TprmDBForm>(stpwtest::KindEntry(main, "TripOrders"), "the trip order kind");
        ASSERT_NE(order, nullptr);
        order->New();
        vqetest::WalkSettle();
        ASSERT_EQ(order->DBState(), dbsNew);
        auto* customer = TmrNamed<TprmDataEdit>(*order, "AccEdit");
        ASSERT_NE(customer, nullptr);
        customer->SetData(acc.Customer);
        auto* legs = TmrNamed<TtrsTpoItemsGrid>(*order, "ItemsGrid");
        auto* counts = TmrNamed<TtrsTpoBusesGrid>(*order, "BusesGrid");
        ASSERT_TRUE(legs != nullptr && counts != nullptr);
        const std::pair<Int64, Int64> routes[] = {{riyadh, makkah}, {makkah, riyadh}};
        const char* const times[] = {"08:00", "18:30"};
        for (Integer leg = 0; leg < 2; ++leg) {
            SCOPED_TRACE(leg);
            ASSERT_NO_FATAL_FAILURE(TmrType(*legs, leg, *legs->DateCol, 0, "", today));
            ASSERT_NO_FATAL_FAILURE(TmrType(*legs, leg, *legs->TimeCol, 0, times[leg]));
            ASSERT_NO_FATAL_FAILURE(TmrType(*legs, leg, *legs->FromRgnCol, routes[leg].first, ""));
            ASSERT_NO_FATAL_FAILURE(TmrType(*legs, leg, *legs->ToRgnCol, routes[leg].second, ""));
        }
        Integer coasterRow = -1;
        for (Integer row = 0; row < counts->RowCount(); ++row)
            if (counts->Columns()->GetRowsTag(row) == coaster) coasterRow = row;
        std::string listed;
        for (Integer row = 0; row < counts->RowCount(); ++row) {
            counts->SetActiveRow(row);
            listed += std::to_string(counts->Columns()->GetRowsTag(row)) + ":" + counts->BusTypeCol->AsString() + " ";
        }
        ASSERT_GE(coasterRow, 0) << "the bus counts list the coaster: " << listed;
        ASSERT_NO_FATAL_FAILURE(TmrType(*counts, coasterRow, *counts->CountCol, 0, "1"));
        Boxer.Boxer->Messages.clear();
        order->Post();
        vqetest::WalkSettle();
        orderSaved = order->DBState() == dbsBrowse;
        for (const std::string& text : Boxer.Boxer->Messages)
            messages.push_back(text);
        EXPECT_EQ(TmrClippedDates(*legs, {legs->DateCol, legs->TimeCol}), std::vector<std::string>{});
        Look(*order, "order");
        Close(*order);

        // ---- the day's activation
        auto* activate = OpenSeed<TCustomForm>(main, "TripActivate");
        ASSERT_NE(activate, nullptr);
        auto* activation = TmrNamed<TtrsTripActivateGrid>(*activate, "ActivateGrid");
        ASSERT_NE(activation, nullptr);
        activateRows = activation->RowCount();
        for (Integer row = 0; row < activateRows; ++row) {
            SCOPED_TRACE(row);
            ASSERT_NO_FATAL_FAILURE(TmrType(*activation, row, *activation->WtaBusCol, acc.Bus, ""));
            ASSERT_NO_FATAL_FAILURE(TmrType(*activation, row, *activation->WtaExpenseCol, 0, "100"));
        }
        EXPECT_EQ(TmrClippedDates(*activation, {activation->WtaDateCol}), std::vector<std::string>{});
        // The grid scrolls sideways: back to the first row's date, to see it.
        activation->SetCurCell(0, activation->WtaDateCol->VisibleIndex(), false, false);
        vqetest::WalkSettle();
        Look(*activate, "activate");
        Boxer.Boxer->Messages.clear();
        ASSERT_NO_FATAL_FAILURE(ClickLink(*activate, "تخزين"));
        for (const std::string& text : Boxer.Boxer->Messages)
            messages.push_back(text);
        activated = activation->RowCount() <= 1 && activation->ActiveRowIsEmpty();
        Close(*activate);
        if (c.Currency == stpwtest::TOwnCurrency::Seeded)
            renamed = stpwtest::RenameLocalCurrency(main, currency, "ريال سعودي", "SAR");

        // ---- the expenses paid
        auto* pay = Open<TCustomForm>(stpwtest::KindEntry(main, "TripPay"), "the trips payment kind");
        ASSERT_NE(pay, nullptr);
        auto* payGrid = TmrNamed<TtrsTripsPayGrid>(*pay, "PayGrid");
        ASSERT_NE(payGrid, nullptr);
        payRows = payGrid->RowCount();
        EXPECT_EQ(TmrClippedDates(*payGrid, {payGrid->WtaDateCol}), std::vector<std::string>{});
        Look(*pay, "pay");
        Boxer.Boxer->Messages.clear();
        ASSERT_NO_FATAL_FAILURE(ClickLink(*pay, "تسديد"));
        for (const std::string& text : Boxer.Boxer->Messages)
            messages.push_back(text);
        paid = Boxer.Boxer->Messages.empty();
        Close(*pay);

        // ---- the day's schedule, from its report form to a PDF
        auto* schedule = OpenSeed<TvqeReportForm>(main, "repTripSchedule");
        ASSERT_NE(schedule, nullptr);
        Look(*schedule, "schedule-form");
        std::shared_ptr<IMiscParams> params = schedule->GatherReportParams();
        ASSERT_NE(params, nullptr);
        params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
        params->GetParam("PDFExportFileName")->SetAsString(pdf);
        auto report = rtl::New<TrepTripSchedule>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", {"AccName"});
        runner.Show("Detail", {"TptmFrom", "TptmTo", "TpoType", "TpoCount"});
        printed = report->Show();
        const kvtest::TReportDump dump = kvtest::TReportRunner::Read(*report);
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            scheduleRows.push_back(row->Cell("TptmFrom") + ">" + row->Cell("TptmTo") + " " + row->Cell("TpoType") +
                                   " " + row->Cell("TpoCount"));
        Close(*schedule);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(orderSaved) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages, std::vector<std::string>{});

    EXPECT_TRUE(refusedEmpty) << "Add with no account picked is refused and told";
    EXPECT_TRUE(spareListed && spareBusListed) << "the second driver and the spare bus were listed once added";
    EXPECT_EQ(askedRemove, 2u) << "each removal is asked first";
    // What the tables hold (the spare driver and bus removed again).
    EXPECT_EQ(Psql("select \"BstCode\" || '|' || \"BstName\" from \"BusTypes\" order by \"BstID\""),
              "K|كوستر\nH|حافلة كبيرة\n");
    EXPECT_EQ(Psql("select \"TdrName\" || '|' || \"TdrTel\" from \"TripDealers\""), "مكتب النخبة|0112345678\n");
    EXPECT_EQ(Psql("select \"DrvID\" || '|' || \"DrvCommissionRate\" from \"Drivers\""),
              std::to_string(acc.Driver) + "|10.0000\n");
    EXPECT_EQ(
        Psql("select concat_ws('|', \"BusID\", \"BstName\", \"BusDriver\", \"BusAccount\") from \"Buses\" left join "
             "\"BusTypes\" on \"BstID\" = \"BusType\""),
        std::to_string(acc.Bus) + "|كوستر|" + std::to_string(acc.Driver) + "|" + std::to_string(acc.BusAccount) + "\n");
    EXPECT_EQ(Psql("select concat_ws('|', \"TppFrom\" = " + std::to_string(riyadh) +
                   ", \"TppTo\" = " + std::to_string(makkah) + ", \"TppValue\") from \"TripPrices\""),
              "t|t|1000.0000\n");
    // The order, its legs and counts.
    EXPECT_EQ(Psql("select concat_ws('|', \"TpoAccount\", \"TpoBuses\"::text) from \"TripOrders\""),
              std::to_string(acc.Customer) + "|{{" + std::to_string(coaster) + "},{1}}\n");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"TptmNumber\", \"TptmDate\"::date = current_date, "
                   "to_char(\"TptmDate\", 'HH24:MI')), ',' order by \"TptmNumber\") from \"TpoItems\""),
              "0|t|08:00,1|t|18:30\n");
    // Two buses activated at the route's price, each with its voucher, both paid.
    EXPECT_EQ(activateRows, 2) << "a coaster ordered on each leg";
    EXPECT_TRUE(activated);
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"TptmbNumber\", \"TptmbBus\", \"TptmbDriver\", \"TptmbValue\", "
                   "\"TptmbExpense\", \"TptmbCommissionRate\", \"TptmbRefID\" > 0, \"TptmbPayID\" > 0), ',' order by "
                   "\"TptmbNumber\") from \"TptmBuses\""),
              "0|" + std::to_string(acc.Bus) + "|" + std::to_string(acc.Driver) + "|1000.0000|100.0000|10.0000|t|t,1|" +
                  std::to_string(acc.Bus) + "|" + std::to_string(acc.Driver) + "|1000.0000|100.0000|10.0000|t|t\n");
    EXPECT_EQ(payRows, 2);
    EXPECT_TRUE(paid);
    EXPECT_EQ(Psql("select count(distinct \"TptmbPayID\") from \"TptmBuses\""), "2\n") << "a voucher per bus";
    // Each bus's vouchers line by line, in the firm's one currency (typed
    // before the first document, or the local currency renamed between the
    // trips' vouchers and their payments): the trip at its price against the
    // bus's account, its expense and the driver's 10 % of what is left; then
    // the expense paid from the cash.
    EXPECT_EQ(renamed, c.Currency == stpwtest::TOwnCurrency::Seeded) << "the local currency renamed on its card";
    EXPECT_EQ(Psql("select concat_ws('|', \"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") from \"Currencies\""),
              std::to_string(currency) + "|ريال سعودي|SAR|1\n")
        << "the firm's own currency";
    const auto line = [currency](Integer vAccount, const char* vDebit, const char* vCredit) {
        return std::to_string(vAccount) + "|" + std::to_string(currency) + "|" + vDebit + "|" + vCredit + "|" +
               vDebit + "|" + vCredit;
    };
    const std::string perBus =
        "trip:" + line(acc.Revenue, "1000.0000", "0.0000") + " trip:" + line(acc.BusAccount, "0.0000", "1000.0000") +
        " trip:" + line(acc.BusAccount, "100.0000", "0.0000") + " trip:" + line(acc.Expense, "0.0000", "100.0000") +
        " trip:" + line(acc.BusAccount, "90.0000", "0.0000") + " trip:" + line(acc.Driver, "0.0000", "90.0000") +
        " pay:" + line(acc.Expense, "100.0000", "0.0000") + " pay:" + line(acc.Cash, "0.0000", "100.0000");
    EXPECT_EQ(Psql("select string_agg(case when i.\"ItmMaster\" = b.\"TptmbRefID\" then 'trip:' else 'pay:' end || "
                   "concat_ws('|', i.\"ItmAccount\", i.\"ItmCur\", i.\"ItmCurDebit\", i.\"ItmCurCredit\", "
                   "i.\"ItmDebit\"::numeric(19, 4), i.\"ItmCredit\"::numeric(19, 4)), ' ' order by b.\"TptmbNumber\", "
                   "i.\"ItmMaster\" = b.\"TptmbPayID\", i.\"ItmNumber\") from \"TptmBuses\" b join \"VouItems\" i on "
                   "i.\"ItmMaster\" in (b.\"TptmbRefID\", b.\"TptmbPayID\")"),
              perBus + " " + perBus + "\n");
    // The schedule printed.
    EXPECT_TRUE(printed);
    EXPECT_EQ(scheduleRows.size(), 2u) << ::testing::PrintToString(scheduleRows);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    int status = 0;
    std::string text = kvtest::RunTool({"pdftotext", "-layout", pdf, "-"}, status);
    ASSERT_EQ(status, 0);
    text = QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
    for (const char* word : {"الذهبية", "الرياض", "مكة", "كوستر"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;

    for (const TTmrScreen& screen : Screens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TtripplugMainRoadTest,
                         ::testing::Values(TTmrCase{"", true, "rtl", stpwtest::TOwnCurrency::TypedFirst},
                                           TTmrCase{"English", false, "ltr", stpwtest::TOwnCurrency::Seeded}),
                         [](const ::testing::TestParamInfo<TTmrCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
