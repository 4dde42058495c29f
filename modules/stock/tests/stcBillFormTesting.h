#pragma once

// What the tests of the bill form share: a bill screen as the concrete ones
// are, with the header edits under the names the form looks for, bound to
// their "Bills" columns, and the lines grid.

#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkControls.h"

#include <memory>

namespace stctest {

// The account, warehouse and date edits and the lines grid on the form. A
// test form runs BeforeDestruction in its own destructor, so that the form's
// operations reach its own overrides; the controls leave the form here.
class TstcTestBillForm : public TstcBilMunimentForm {
public:
    TstcTestBillForm() {
        Place(AccEdit, "AccEdit", "BilAccount");
        Place(WarehouseEdit, "WarehouseEdit", "BilWarehouse");
        DateEdit.SetName("DateEdit");
        DateEdit.SetParent(this);
        DateEdit.SetFieldText("BilDate");
        Grid = rtl::New<TstcBilItemsGrid>();
        Grid->SetName("BilItemsGrid");
        Grid->SetParent(this);
        SetItemsGrid(Grid.get());
    }
    ~TstcTestBillForm() override {
        BeforeDestruction();
        Grid->SetParent(nullptr);
        for (TControl* control : {static_cast<TControl*>(&AccEdit), static_cast<TControl*>(&WarehouseEdit),
                                  static_cast<TControl*>(&DateEdit)})
            control->SetParent(nullptr);
    }

    TvqeDBNumberEdit AccEdit;
    TvqeDBNumberEdit WarehouseEdit;
    TvqeDBDateEdit DateEdit;
    std::unique_ptr<TstcBilItemsGrid> Grid;

protected:
    // vEdit on the form as vName, bound to column vField.
    void Place(TvqeDBNumberEdit& vEdit, const char* vName, const char* vField) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetFieldText(vField);
    }
};

// The bill form with the header's currency ("CurEdit", a currencies look-up
// bound to "BilCur", that fills "EquEdit", bound to "BilEqu", with the
// chosen currency's rate) and the note.
class TstcCurrencyBillForm : public TstcTestBillForm {
public:
    TstcCurrencyBillForm() {
        CurEdit.SetName("CurEdit");
        CurEdit.SetParent(this);
        CurEdit.SetFieldData("BilCur");
        Place(EquEdit, "EquEdit", "BilEqu");
        CurEdit.SetEquEdit(&EquEdit);
        NoteEdit.SetName("NoteEdit");
        NoteEdit.SetParent(this);
        NoteEdit.SetFieldText("BilNote");
    }
    ~TstcCurrencyBillForm() override {
        CurEdit.SetEquEdit(nullptr);
        for (TControl* control : {static_cast<TControl*>(&CurEdit), static_cast<TControl*>(&EquEdit),
                                  static_cast<TControl*>(&NoteEdit)})
            control->SetParent(nullptr);
    }
    std::string ClassName() const override { return "TstcCurrencyBillForm"; }

    TvqaCurrenciesEdit CurEdit;
    TvqeDBNumberEdit EquEdit;
    TvqeDBEdit NoteEdit;
};

} // namespace stctest
