#pragma once

// A sale as the walks after the first bill type it: the firm's first sale
// kind given the retail prices and the tax account, and a bill of one line
// typed into the kind's screen (the material's code, the quantity) for a
// customer, saved by the screen's save command. The screen stays open.

#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBCtrls.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <string>

namespace stpwtest {

// The sale kind vKind of the session, given the price kind vPrice (the
// retail prices, 1) and the output tax's account vAccTax (520) and saved;
// nullptr when the session has none. Saving makes the session's kinds anew:
// the kind is looked up again.
inline TstcBaseBillMuniment* PrepareSaleKind(Integer vKind, Integer vPrice = 1, Integer vAccTax = 520) {
    TvqeSession* session = vqeSession();
    auto* kind = session != nullptr ? dynamic_cast<TstcBaseBillMuniment*>(session->Muniments().GetMunItem(vKind))
                                    : nullptr;
    EXPECT_NE(kind, nullptr) << "the first log-in made the sale kind";
    if (kind == nullptr) return nullptr;
    kind->SetPrice(vPrice);
    kind->SetAccTax(vAccTax);
    kind->Save();
    return dynamic_cast<TstcBaseBillMuniment*>(session->Muniments().GetMunItem(vKind));
}

// The bill screen of the kind vGuid, opened from its entry on the main
// window's menu as a user clicks it; nullptr when it did not open.
inline TstcBilMunimentForm* OpenBillScreen(TvqeMainForm& vMain, const std::string& vGuid) {
    TTBCustomItem* entry = KindEntry(vMain, vGuid);
    EXPECT_NE(entry, nullptr) << "the entry of the kind " << vGuid << " on the main window's menu";
    if (entry == nullptr) return nullptr;
    entry->Click();
    TstcBilMunimentForm* form = nullptr;
    QElapsedTimer waiting;
    waiting.start();
    while ((form = BillScreen()) == nullptr && waiting.elapsed() < 20000)
        vqetest::WalkSettle();
    EXPECT_NE(form, nullptr) << "the entry opened the bill screen";
    return form;
}

// vQuantity of the material of code vCode sold to vCustomer from the
// warehouse vWarehouse (101) on the sale kind's screen, saved; the screen,
// or nullptr when it was not saved.
inline TstcBilMunimentForm* TypeSale(TvqeMainForm& vMain, Integer vCustomer, const char* vCode,
                                     const char* vQuantity, Int64 vWarehouse = 101) {
    TstcBilMunimentForm* form = OpenBillScreen(vMain, "SaleBill");
    if (form == nullptr || form->ItemsGrid() == nullptr) return nullptr;
    form->New();
    vqetest::WalkSettle();
    auto* account = dynamic_cast<TprmDataEdit*>(Named(*form, "AccEdit"));
    auto* warehouse = dynamic_cast<TprmDataEdit*>(Named(*form, "WarehouseEdit"));
    EXPECT_TRUE(account != nullptr && warehouse != nullptr) << "the header's edits";
    if (account == nullptr || warehouse == nullptr) return nullptr;
    account->SetData(vCustomer);
    warehouse->SetData(vWarehouse);
    vqetest::WalkSettle();
    TstcBilItemsGrid& grid = *form->ItemsGrid();
    grid.SetBilWarehouse(static_cast<Integer>(vWarehouse));
    TypeCell(grid, 0, *grid.BtmElementCol, vCode);
    TypeCell(grid, 0, *grid.QntCol, vQuantity);
    // The screen's save command, as its save button gives it.
    form->PostDBMessage(TprmDBForm::CM_DBPOST);
    vqetest::WalkSettle();
    EXPECT_EQ(form->DBState(), dbsBrowse);
    return form->DBState() == dbsBrowse ? form : nullptr;
}

} // namespace stpwtest
