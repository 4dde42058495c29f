#pragma once

// The simple stock plug-in's screens: the accounts, units, warehouses and
// materials cards and the local currency dialog.
//
// The accounts and materials cards tell the other screens of every load
// ("ElmLoad"), keep the book chosen when a new record starts (so that
// several records go under one book in a row) and link to their tree
// ("الدليل", while browsing). A new account saved without a final account
// takes its book's. The local currency dialog names the base currency
// (creating it when the firm has none).

#include "modules/guarantees/lightstock/smpsCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/grids/stcGridsMatUnits.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

// The cards' two-panel status strip at the bottom (100 and 200 wide).
class TsmpsStatusStrip {
public:
    void Place(TWinControl& vForm);
    void Detach();
    TPanel Strip;
    TPanel First;
    TPanel Second;
};

class TsmpsAccountsCardForm : public TvqrDBForm {
public:
    TsmpsAccountsCardForm();
    ~TsmpsAccountsCardForm() override;
    std::string ClassName() const override { return "TsmpsAccountsCardForm"; }

    TvqeDBEdit NameEdit;
    TvqaAccountsEdit AccParentEdit;
    TvqeDBEdit AccCodeEdit;
    TvqaAccFinalsEdit AccFinalsEdit;
    TvqeDBCheckBox IsBookChk;
    TvqeDBCheckBox IsFinalChk;
    TvqeDBCheckBox IsContactChk;
    TsmpsStatusStrip StatusBar;

protected:
    std::string SupportLangSource() override { return "Lightstockplug"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoLoadID(Int64 vID) override;
    void DoAcceptClearData(TControl* Control, ISQLCommand* Intf, TprmDBAction Action, bool& Accept) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoBuildLinks(TprmDBState State) override;
};

class TsmpsUnitsCardForm : public TstcDBForm {
public:
    TsmpsUnitsCardForm();
    ~TsmpsUnitsCardForm() override;
    std::string ClassName() const override { return "TsmpsUnitsCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit BarcodeEdit;
    TsmpsStatusStrip StatusBar;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class TsmpsWarehousesCardForm : public TstcDBForm {
public:
    TsmpsWarehousesCardForm();
    ~TsmpsWarehousesCardForm() override;
    std::string ClassName() const override { return "TsmpsWarehousesCardForm"; }

    TvqeDBEdit ElmNameEdit;
    TsmpsStatusStrip StatusBar;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class TsmpsMaterialsCardForm : public TstcDBForm {
    std::unique_ptr<TMatUnityGrid> FMatUnityGrid;

public:
    TsmpsMaterialsCardForm();
    ~TsmpsMaterialsCardForm() override;
    std::string ClassName() const override { return "TsmpsMaterialsCardForm"; }

    TvqeDBEdit NameEdit;
    TMaterialsEdit ParentEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBCheckBox IsBookChk;
    TMatUnityGrid& MatUnityGrid;
    TsmpsStatusStrip StatusBar;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoLoadID(Int64 vID) override;
    void DoAcceptClearData(TControl* Control, ISQLCommand* Intf, TprmDBAction Action, bool& Accept) override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;
};

class TsmpsDefualtCurrencyForm : public TvqeForm {
public:
    TsmpsDefualtCurrencyForm();
    ~TsmpsDefualtCurrencyForm() override;
    std::string ClassName() const override { return "TsmpsDefualtCurrencyForm"; }

    TprmEdit NameEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    // OK with an empty name: "الاسم فارغ" on the edit, the dialog kept.
    void DoInitCloseValidators(Integer vCloseMode) override;
    // OK: the trimmed name becomes the base currency's.
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
};
