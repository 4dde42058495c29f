#pragma once

// What the walks of the order screens share: the language a walk runs in
// and its fixture, the customer they sell to with the firm's first sale
// data, a kind added and set on the order kinds' screen, an order typed on
// its kind's screen from the orders menu, the keys a screen shows, the side
// panel as the user reads it and a message boxer that answers questions and
// input boxes as the walk tells it.

#include "modules/orders/forms/ordDBForms.h"
#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/session/vqeMuniments.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "framework/controls/prmCtrlsList.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/dbcontrols/prmExtend.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orderplugtest {

inline constexpr const char* cCustomer = "مؤسسة الفجر للتجارة والمقاولات";

// The language a walk runs in.
struct TWalkCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};
inline constexpr TWalkCase cArabic{"", true, "rtl"};
inline constexpr TWalkCase cEnglish{"English", false, "ltr"};
// The name of a walk's case in the test's name.
inline std::string WalkCaseName(const ::testing::TestParamInfo<TWalkCase>& vInfo) {
    return vInfo.param.Suffix;
}

// The fixture of a walk in one language: the firm and its first
// administrator for each test, the client started by RunClient.
class TOrdersWalk : public ::testing::TestWithParam<TWalkCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The shown screen pictured as "orderplug-<vName>-<language>" and asserted.
    std::string Picture(TCustomForm& vForm, const std::string& vName) {
        return stpwtest::PictureDocument(vForm, std::string("orderplug-") + vName + "-" + GetParam().Suffix,
                                         GetParam().RightToLeft, vForm.Caption());
    }
};

// What a walk types into an order kind's settings dialog: the names chosen
// in the accounts page's account, materials account, tax account and
// discount account look-ups and in the bills page's price look-up, and on
// the orders page the names chosen in its look-ups (by the control's name:
// "SaleMunimentEdit" ...); nullptr leaves one as it is.
struct TKindSettings {
    const char* Account = nullptr;
    const char* AccMaterial = nullptr;
    const char* Price = nullptr;
    const char* AccTax = nullptr;
    const char* AccDiscount = nullptr;
    std::vector<std::pair<std::string, std::string>> Orders = {};
    // The payment kinds ticked on the payments page, by name.
    std::vector<std::string> Payments = {};
    // On any other page: its class, the look-up's name and the name chosen.
    std::vector<std::array<std::string, 3>> Other = {};
};

inline bool SetOrderKind(TvqeMainForm& vMain, const char* vGuid, const TKindSettings& vSettings);

// The firm's first sale data typed through the cards and the customer
// added to the chart; its id in vCustomer when given. With vRequests the
// first log-in's sale request kind is given its materials account (the
// sales) on the order kinds' screen, without which its vouchers are refused.
inline stpwtest::TFirstSaleData TypeSaleData(TvqeMainForm& vMain, Integer* vCustomer = nullptr,
                                             bool vRequests = true) {
    stpwtest::TFirstSaleData data = stpwtest::TypeFirstSaleData(vMain);
    EXPECT_TRUE(data.Complete());
    TAccAgent* accounts = vqaClasses::AccAgent();
    EXPECT_NE(accounts, nullptr);
    const Integer customer =
        accounts != nullptr ? vqaClasses::SpeedInsertAccount(*accounts, cCustomer, "1201", 0, 0, false) : 0;
    if (vCustomer != nullptr) *vCustomer = customer;
    if (vRequests) {
        EXPECT_TRUE(SetOrderKind(vMain, "ordSaleRequest", {nullptr, "إيرادات المبيعات"}));
    }
    return data;
}

// The kinds screen of seed vSeed ("OrdKinds", "AccKinds" ...), opened by its
// menu entry's click; nullptr (a failure recorded) when it does not open.
inline TvqeKindsForm* OpenKindsScreen(TvqeMainForm& vMain, const std::string& vSeed) {
    TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed);
    EXPECT_NE(entry, nullptr) << "the kinds' screen " << vSeed << " is on the menu";
    if (entry == nullptr) return nullptr;
    entry->Click();
    vqetest::WalkSettle();
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TvqeKindsForm*>(Application()->Forms(i));
            form != nullptr && form->Visible() && form->GetSeedItem() != nullptr &&
            form->GetSeedItem()->Name() == vSeed)
            return form;
    ADD_FAILURE() << "the entry opened no kinds screen";
    return nullptr;
}

// The order kinds' screen.
inline TvqeKindsForm* OpenOrderKinds(TvqeMainForm& vMain) {
    return OpenKindsScreen(vMain, "OrdKinds");
}

// Kinds of class vGuid added on the kinds screen of seed vSeed, one per
// name (the class picked in the new kind's dialog, the name typed), and the
// screen closed; their ids in the order of the names (0 for one not made).
inline void TypeKindSettings(TvqeKindsForm& vKinds, Integer vKind, const TKindSettings& vSettings);

// With vSettings, the first kind made is given them on its settings dialog.
inline std::vector<Integer> AddKinds(TvqeMainForm& vMain, const std::string& vSeed, const char* vGuid,
                                     const std::vector<std::string>& vNames, const TKindSettings* vSettings = nullptr) {
    std::vector<Integer> made;
    TvqeKindsForm* kinds = OpenKindsScreen(vMain, vSeed);
    if (kinds == nullptr) return made;
    for (const std::string& name : vNames) {
        EXPECT_TRUE(stpwtest::AddKindInDialog(*kinds, vGuid, name, "")) << "the new kind's dialog showed";
        const TCustomMunimentItem* kind = kinds->Selected();
        made.push_back(kind != nullptr && kind->Name() == name ? kind->ID() : 0);
        EXPECT_NE(made.back(), 0) << "the screen chose the new kind " << name;
        if (vSettings != nullptr && made.size() == 1 && made.back() != 0)
            TypeKindSettings(*kinds, made.back(), *vSettings);
    }
    kinds->Close();
    vqetest::WalkSettle();
    return made;
}

// The items of the checked list vList whose captions are vCaptions ticked by
// a click on their check boxes (a ticked one is left as it is).
inline void TickItems(TprmCustomListBox& vList, const std::vector<std::string>& vCaptions) {
    for (const std::string& caption : vCaptions) {
        Integer index = -1;
        for (Integer i = 0; i < vList.Count(); ++i)
            if (vList.Items()->Items(i)->Text() == caption) index = i;
        ASSERT_GE(index, 0) << "the list shows " << caption;
        if (vList.Items()->Items(index)->Checked()) continue;
        vList.ShowItem(index);
        TRect item;
        ASSERT_TRUE(vList.GetItemRect(index, item)) << "the item shows";
        const Integer y = (item.Top + item.Bottom) / 2;
        Integer x = item.Left;
        while (x < item.Right && vList.HitTestItem(x, y) != thsCheckBox)
            ++x;
        ASSERT_LT(x, item.Right) << "the item of " << caption << " has a check box";
        // The scrolled area's viewport takes the mouse, where the item rectangles lie.
        QWidget* target = vList.Widget();
        if (target != nullptr && qobject_cast<QAbstractScrollArea*>(target) == nullptr)
            if (auto* area = target->findChild<QAbstractScrollArea*>()) target = area;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
        ASSERT_NE(target, nullptr);
        const QPointF at(x + 1, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        vqetest::WalkSettle();
        EXPECT_TRUE(vList.Items()->Items(index)->Checked()) << "the click ticked " << caption;
    }
}

// vText typed into the look-up vName of page vPage and chosen; nothing for nullptr.
inline void ChooseOnPage(TWinControl& vPage, const char* vName, const char* vText) {
    if (vText == nullptr) return;
    auto* control = dynamic_cast<TWinControl*>(stpwtest::Named(vPage, vName));
    ASSERT_NE(control, nullptr) << vName;
    stpwtest::ChooseIn(*control, vText);
}

// The kind chosen on the kinds screen, its settings dialog opened by the
// settings button, vSettings typed on its pages, closed with OK.
inline void TypeKindSettings(TvqeKindsForm& vKinds, Integer vKind, const TKindSettings& vSettings) {
    vKinds.KindsList.SetSelectedTag(vKind);
    vqetest::WalkSettle();
    ASSERT_TRUE(vKinds.Selected() != nullptr && vKinds.Selected()->ID() == vKind) << "the kinds screen lists the kind";
    bool shown = false;
    // The dialog is looked for from a timer once its modal loop runs.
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
        const std::vector<TCustomMunForm*>& pages = dialog->Pages();
        for (size_t i = 0; i < pages.size(); ++i) {
            const std::string page = pages[i]->ClassName();
            if (page != "TBillsMunPropsForm" && page != "TBillAccountsMunPropsForm" &&
                (page != "TorderplugMunPropsForm" || vSettings.Orders.empty()) &&
                (page != "TBillPaymentsMunPropsForm" || vSettings.Payments.empty()) &&
                std::none_of(vSettings.Other.begin(), vSettings.Other.end(),
                             [&page](const std::array<std::string, 3>& vOne) { return vOne[0] == page; }))
                continue;
            dialog->PageControl()->SetPageIndex(static_cast<Integer>(i));
            vqetest::WalkSettle();
            for (const auto& [other, name, text] : vSettings.Other)
                if (other == page) ChooseOnPage(*pages[i], name.c_str(), text.c_str());
            if (page == "TBillPaymentsMunPropsForm") {
                auto* list = dynamic_cast<TprmCustomListBox*>(stpwtest::Named(*pages[i], "PaymentsListBox"));
                EXPECT_NE(list, nullptr) << "the payments page lists the payment kinds";
                if (list != nullptr) TickItems(*list, vSettings.Payments);
            } else if (page == "TorderplugMunPropsForm") {
                for (const auto& [name, text] : vSettings.Orders)
                    ChooseOnPage(*pages[i], name.c_str(), text.c_str());
            } else if (page == "TBillsMunPropsForm") {
                ChooseOnPage(*pages[i], "PriceEdit", vSettings.Price);
            } else {
                ChooseOnPage(*pages[i], "AccountEdit", vSettings.Account);
                ChooseOnPage(*pages[i], "AccMaterialEdit", vSettings.AccMaterial);
                ChooseOnPage(*pages[i], "AccTaxEdit", vSettings.AccTax);
                ChooseOnPage(*pages[i], "AccDiscountEdit", vSettings.AccDiscount);
            }
        }
        if (dialog->OkBtn() != nullptr && !::testing::Test::HasFatalFailure())
            dialog->OkBtn()->Click();
        else
            dialog->SetModalResult(mrCancel);
    });
    answer.start(20);
    vKinds.PropsBtn.Click();
    while (answer.isActive())
        vqetest::WalkSettle();
    vqetest::WalkSettle();
    EXPECT_TRUE(shown) << "the settings button opened the kind's settings";
}

// A kind of class vGuid added on the order kinds' screen (its class picked
// in the new kind's dialog, its name and number typed), then vSettings typed
// into its settings, and the screen closed; the kind's id, 0 when none was
// made. The menu lists the kind from the next start of the client.
inline Integer AddOrderKind(TvqeMainForm& vMain, const char* vGuid, const char* vName, const char* vNumber,
                            const TKindSettings& vSettings) {
    TvqeKindsForm* kinds = OpenOrderKinds(vMain);
    if (kinds == nullptr) return 0;
    EXPECT_TRUE(stpwtest::AddKindInDialog(*kinds, vGuid, vName, vNumber)) << "the new kind's dialog showed";
    const TCustomMunimentItem* made = kinds->Selected();
    const Integer id = made != nullptr && made->MunData().Guid == vGuid ? made->ID() : 0;
    EXPECT_NE(id, 0) << "the screen chose the new kind of " << vGuid;
    if (id != 0) TypeKindSettings(*kinds, id, vSettings);
    kinds->Close();
    vqetest::WalkSettle();
    return id;
}

// The first kind of class vGuid (the first log-in's) set on the order
// kinds' screen; false when the firm has none.
inline bool SetOrderKind(TvqeMainForm& vMain, const char* vGuid, const TKindSettings& vSettings) {
    const TCustomMunimentItem* kind = stpwtest::FirstKind(vGuid);
    EXPECT_NE(kind, nullptr) << "the first log-in made a kind of " << vGuid;
    if (kind == nullptr) return false;
    const Integer id = kind->ID();
    TvqeKindsForm* kinds = OpenOrderKinds(vMain);
    if (kinds == nullptr) return false;
    TypeKindSettings(*kinds, id, vSettings);
    kinds->Close();
    vqetest::WalkSettle();
    return true;
}

// Whether a text a user sees is a key that was never translated.
inline bool IsKey(const std::string& vText) {
    return vqmtest::IsMessageID(vText) || vText.find("Muniment.") != std::string::npos || vText.rfind("ID_", 0) == 0;
}

// The texts of vForm a user sees that are keys.
inline std::vector<std::string> KeysShown(TCustomForm& vForm) {
    std::vector<std::string> keys;
    for (const std::string& text : vqmtest::ShownTexts(vForm))
        if (IsKey(text)) keys.push_back(text);
    return keys;
}

// The screen of class vClass that kind vGuid's entry in the orders menu
// opens, in a new order for the customer in warehouse vWarehouse, its lines
// vLines (material code, quantity, price where the lines have one) typed; nullptr when it did not
// open (a failure is recorded).
inline TCustomOrdersForm* TypeNewOrder(TvqeMainForm& vMain, const char* vGuid, const char* vClass, Int64 vWarehouse,
                                       const std::vector<std::array<const char*, 3>>& vLines) {
    TTBCustomItem* entry = stpwtest::KindEntry(vMain, vGuid);
    EXPECT_NE(entry, nullptr) << "the entry of " << vGuid << " in the orders menu";
    if (entry == nullptr) return nullptr;
    entry->Click();
    vqetest::WalkSettle();
    auto* form = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument(vClass));
    EXPECT_NE(form, nullptr) << vClass;
    if (form == nullptr || form->ItemsGrid() == nullptr) {
        ADD_FAILURE() << "the screen has no lines grid";
        return nullptr;
    }
    form->New();
    vqetest::WalkSettle();
    stpwtest::ChooseIn(*form, "AccEdit", cCustomer);
    stpwtest::DocumentEdit(*form, "WarehouseEdit").SetData(vWarehouse);
    vqetest::WalkSettle();
    TstcBaseGrid& grid = *form->ItemsGrid();
    grid.SetBilWarehouse(static_cast<Integer>(vWarehouse));
    for (size_t i = 0; i < vLines.size(); ++i) {
        const auto row = static_cast<Integer>(i);
        stpwtest::TypeCell(grid, row, *grid.BtmElementCol, vLines[i][0]);
        stpwtest::TypeCell(grid, row, *grid.QntCol, vLines[i][1]);
        // A dictate's lines have no price.
        if (grid.PriceCol != nullptr) stpwtest::TypeCell(grid, row, *grid.PriceCol, vLines[i][2]);
    }
    return form;
}

// The side panel as shown, in order: a label as its caption, a link as its
// caption followed by " +" when it is enabled and " -" when it is not.
inline std::vector<std::string> PanelShown(const TCustomOrdersForm& vForm) {
    std::vector<std::string> shown;
    for (TControl* control : vForm.Links()) {
        if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Visible())
            shown.push_back(link->Caption() + (link->Enabled() ? " +" : " -"));
        else if (auto* label = dynamic_cast<TTBXLabel*>(control); label != nullptr && label->Visible())
            shown.push_back(label->Caption());
    }
    return shown;
}

// The panel entry of caption vCaption (translated) as PanelShown gives it;
// empty when it is not shown.
inline std::string PanelEntry(const TCustomOrdersForm& vForm, const std::string& vCaption) {
    const std::string caption = prmLangs::_(vCaption);
    for (const std::string& entry : PanelShown(vForm))
        if (entry == caption || entry == caption + " +" || entry == caption + " -") return entry;
    return {};
}

// Records every message and answers questions with Answer (Yes, Ignore or
// No) and each input box with the next of Inputs (Cancel when none is left).
class TAnsweringBoxer : public vqusertest::TRecordingBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(Msg);
        return Answer;
    }
    Integer InputMsg(std::string& Value, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind) override {
        Asked.push_back(Msg);
        if (Inputs.empty()) return mrCancel;
        Value = Inputs.front();
        Inputs.erase(Inputs.begin());
        return mrOk;
    }
    Integer Answer = mrYes;
    std::vector<std::string> Inputs, Asked;
};

// Installs a TAnsweringBoxer while it lives, then the walk's boxer again.
class TAnsweringScope {
public:
    explicit TAnsweringScope(std::shared_ptr<vqusertest::TRecordingBoxer> vRestore) : FRestore(std::move(vRestore)) {
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    ~TAnsweringScope() { prmClasses::MsgBox()->SetMsgBoxer(FRestore); }
    TAnsweringScope(const TAnsweringScope&) = delete;
    TAnsweringScope& operator=(const TAnsweringScope&) = delete;
    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();

private:
    std::shared_ptr<vqusertest::TRecordingBoxer> FRestore;
};

} // namespace orderplugtest
