#pragma once

// What the walks of the stock documents' screens share: a kind's screen
// opened from its entry in the stock menu's documents group in a new
// document, its header edits by name, its save command with the messages it
// showed, a refused document dropped, the returned bill picked through the
// screen's picker button, and the picture of the screen asserted (not blank,
// in the language's direction, its caption in the title bar).

#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"
#include "modules/stock/forms/stcSelectBills.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stpwtest {

// The fixture of a documents walk over the language cases TCase (each holds
// at least "Suffix", the name of its case and of its pictures): the firm
// and its first administrator made in SetUp, taken back in TearDown. A
// walk's suite derives from it.
template <class TCase>
class TDocumentsWalkTest : public ::testing::TestWithParam<TCase>, protected TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
        // The client starts in the case's language, with the plug-ins' agents.
        FLanguage.emplace(this->GetParam().Language);
        FAgents.emplace();
    }
    void TearDown() override {
        FAgents.reset();
        FLanguage.reset();
        EndStockplugWalk();
    }

private:
    std::optional<vqetest::TStartLanguage> FLanguage;
    std::optional<vqetest::TPluginAgents> FAgents;
};

// The name gtest gives a case of TCase: its suffix.
template <class TCase> std::string CaseSuffix(const ::testing::TestParamInfo<TCase>& vInfo) {
    return std::string(vInfo.param.Suffix);
}

// Answers yes, as the user asked to drop a refused document would.
class TYesBoxer : public vqusertest::TRecordingBoxer {
public:
    Integer OutMsg(const std::string& vMsg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(vMsg);
        return ModalResultOf(mcYes);
    }
};

// The document vForm left in editing after a refused save, dropped.
inline void DropDocument(TprmDBForm& vForm) {
    auto yes = std::make_shared<TYesBoxer>();
    const std::shared_ptr<IMsgBoxer> before = prmClasses::MsgBox()->MsgBoxer();
    prmClasses::MsgBox()->SetMsgBoxer(yes);
    (void)vForm.Cancel();
    vqetest::WalkSettle();
    prmClasses::MsgBox()->SetMsgBoxer(before);
}

// The firm option vName set to vValue for the scope, then given back.
class TFirmOption {
public:
    TFirmOption(const char* vName, const char* vValue) : FOption(prmEngines::OptionManager()->GetOption(vName)) {
        EXPECT_NE(FOption, nullptr) << vName;
        if (FOption == nullptr) return;
        FBefore = FOption->Value();
        FOption->SetValue(vValue);
    }
    ~TFirmOption() {
        if (FOption != nullptr) FOption->SetValue(FBefore);
    }
    TFirmOption(const TFirmOption&) = delete;
    TFirmOption& operator=(const TFirmOption&) = delete;

private:
    TprmCustomOption* FOption;
    std::string FBefore;
};

// The first log-in's kind vGuid of the session as a TKind; nullptr when it
// has none (or one of another class).
template <class TKind> TKind* FirstKindAs(const std::string& vGuid) {
    TvqeSession* session = vqeSession();
    if (session == nullptr) return nullptr;
    const TArrList<Integer> found = session->Muniments().EnumGuid(vGuid);
    if (found.FCount == 0) return nullptr;
    return dynamic_cast<TKind*>(session->Muniments().GetMunItem(found.FList[0]));
}
inline TstcBaseBillMuniment* FirstKind(const std::string& vGuid) {
    return FirstKindAs<TstcBaseBillMuniment>(vGuid);
}

// The first log-in's sale kind priced at vData's retail price kind, its VAT
// on vData's tax account, saved; nullptr when the firm has no sale kind.
inline TstcBaseBillMuniment* PriceSaleKind(const TFirstSaleData& vData) {
    TstcBaseBillMuniment* kind = FirstKind("SaleBill");
    if (kind == nullptr) return nullptr;
    kind->SetPrice(static_cast<Integer>(vData.Retail));
    kind->SetAccTax(vData.TaxAccount);
    kind->Save();
    return kind;
}

// The shown screen of class vClass, the newest first; nullptr when none shows.
inline TstcMunimentForm* ShownDocument(const std::string& vClass) {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TstcMunimentForm*>(Application()->Forms(i));
            form != nullptr && form->Visible() && form->ClassName() == vClass)
            return form;
    return nullptr;
}

// The shown screen of class vClass, the newest first, waited for up to 20 s
// (a screen of the plug-in is known by its class's name: the tests link the
// libraries, not the plug-in's units); nullptr when none showed.
inline TCustomForm* ShownScreen(const std::string& vClass) {
    QElapsedTimer waiting;
    waiting.start();
    do {
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (TCustomForm* form = Application()->Forms(i);
                form != nullptr && form->Visible() && form->ClassName() == vClass)
                return form;
        vqetest::WalkSettle();
    } while (waiting.elapsed() < 20000);
    return nullptr;
}

// The screen of class vClass that the entry of kind vGuid in the stock menu's
// documents group opens, in a new document; nullptr when it did not open.
template <class TForm = TstcBilMunimentForm>
inline TForm* OpenNewDocument(TvqeMainForm& vMain, const std::string& vGuid, const std::string& vClass) {
    TTBCustomItem* entry = KindEntry(vMain, vGuid);
    EXPECT_NE(entry, nullptr) << "the entry of " << vGuid << " on the main window's menu";
    if (entry == nullptr) return nullptr;
    EXPECT_EQ(entry->Parent() != nullptr ? entry->Parent()->Caption() : std::string(), prmLangs::_("مستندات"))
        << "in the stock menu's documents group";
    entry->Click();
    TstcMunimentForm* shown = nullptr;
    QElapsedTimer waiting;
    waiting.start();
    while ((shown = ShownDocument(vClass)) == nullptr && waiting.elapsed() < 20000)
        vqetest::WalkSettle();
    auto* form = dynamic_cast<TForm*>(shown);
    EXPECT_NE(form, nullptr) << "the entry of " << vGuid << " opened " << vClass;
    if (form == nullptr) return nullptr;
    form->New();
    vqetest::WalkSettle();
    EXPECT_EQ(form->DBState(), dbsNew);
    return form;
}

// The data edit vName of screen vForm.
inline TprmDataEdit& DocumentEdit(TWinControl& vForm, const std::string& vName) {
    auto* edit = dynamic_cast<TprmDataEdit*>(Named(vForm, vName));
    EXPECT_NE(edit, nullptr) << vName;
    return *edit;
}

// The screen's save command, as its save button gives it; the messages vBoxer
// recorded meanwhile.
inline std::vector<std::string> SaveDocument(TprmDBForm& vForm, vqusertest::TRecordingBoxer& vBoxer) {
    vBoxer.Messages.clear();
    vForm.PostDBMessage(TprmDBForm::CM_DBPOST);
    vqetest::WalkSettle();
    return vBoxer.Messages;
}

// On the new document vForm: the account vAccount typed, the picker of the
// bills opened by the screen's button "SoldBillButton" and its first bill
// chosen with Return; vListed the bills it listed.
inline void PickBill(TWinControl& vForm, Integer vAccount, Integer& vListed) {
    DocumentEdit(vForm, "AccEdit").SetData(vAccount);
    vqetest::WalkSettle();
    vqetest::OnDialog<TstcSelectBillsForm>([&vListed](TstcSelectBillsForm& vPicker) {
        vListed = vPicker.AccBillsGrid().RowCount();
        vPicker.AccBillsGrid().SetCurRow(0);
        Word key = tkKeys::VkReturn;
        EXPECT_TRUE(vPicker.PreviewKeyDown(key, {}));
    });
    auto* button = dynamic_cast<TButton*>(Named(vForm, "SoldBillButton"));
    EXPECT_NE(button, nullptr) << "the screen's button that picks the bill";
    if (button == nullptr) return;
    button->Click();
    vqetest::WalkSettle();
}

// vQuantity of the material of code vCode on a bill of kind vGuid for
// vAccount, warehouse vWarehouse, at the price vPrice (nullptr: the price the
// kind gives), typed on the kind's bill screen and saved by its save command
// with no message, the screen closed; the bill's id, 0 when it was not saved.
inline Int64 TypeBill(TvqeMainForm& vMain, vqusertest::TRecordingBoxer& vBoxer, const std::string& vGuid,
                      Integer vAccount, Int64 vWarehouse, const char* vCode, const char* vQuantity,
                      const char* vPrice = nullptr) {
    TstcBilMunimentForm* form = OpenBillScreen(vMain, vGuid);
    if (form == nullptr || form->ItemsGrid() == nullptr) return 0;
    form->New();
    vqetest::WalkSettle();
    DocumentEdit(*form, "AccEdit").SetData(vAccount);
    DocumentEdit(*form, "WarehouseEdit").SetData(vWarehouse);
    vqetest::WalkSettle();
    TstcBilItemsGrid& grid = *form->ItemsGrid();
    grid.SetBilWarehouse(static_cast<Integer>(vWarehouse));
    TypeCell(grid, 0, *grid.BtmElementCol, vCode);
    TypeCell(grid, 0, *grid.QntCol, vQuantity);
    if (vPrice != nullptr) TypeCell(grid, 0, *grid.PriceCol, vPrice);
    EXPECT_EQ(SaveDocument(*form, vBoxer), std::vector<std::string>{}) << "the " << vGuid << " saved without a message";
    const Int64 id = form->DBState() == dbsBrowse ? form->ID() : 0;
    if (form->DBState() != dbsBrowse) DropDocument(*form);
    form->Close();
    vqetest::WalkSettle();
    return id;
}

// The picture of the shown screen vForm kept as vName and asserted: not
// blank, right to left when vRightToLeft, vCaption in its title bar.
inline std::string PictureDocument(TCustomForm& vForm, const std::string& vName, bool vRightToLeft,
                                   const std::string& vCaption) {
    const std::string path = Picture(vForm, vName);
    vqetest::ExpectPictured(vForm, QImage(QString::fromStdString(path)), vRightToLeft ? bdRightToLeft : bdLeftToRight,
                            vCaption);
    return path;
}

} // namespace stpwtest
