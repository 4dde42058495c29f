#pragma once

// The outside Firebird points' card ("نقطة بيع تارفل", seed "shpPosesCard"):
// one row of TrvPoses with its host, warehouse, branch and sub-account, and
// on five pages the groups sent to the point, its materials' descriptors
// and price kinds, its document kinds, its accounts and its options. The
// parcel mark (ShpPrclID) and the voucher kind are the synchroniser's and
// not on the card: an edit keeps them. A point needs a cash and a
// differences account and a host before it is posted.
//
// TtrvCardPages is what this card and the Aldelo card share: a page control
// under the top rows whose pages hold labelled controls in two columns.

#include "modules/datasync/controls/dasDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscEdits.h"

#include "framework/controls/prmCtrlsPages.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace TrvPosesCard {
inline constexpr const char* NoAccountMsg = "الحساب غير محدد";
inline constexpr const char* NoHostMsg = "المخدم غير محدد";
// The labels of the two accounts the outside cards ask for.
inline constexpr const char* CashLabel = "حساب النقديه";
inline constexpr const char* DiffLabel = "حساب الفروقات";
// "الحساب غير محدد: <the account's label>", each in the user's language.
std::string NoAccountText(const char* vLabel);
// The three checks both outside cards run before a post: a cash account,
// a differences account (each message naming which) and a host.
void AddPointValidators(TprmDataEdit& vCash, TprmDataEdit& vDiff, TprmCustomEdit& vHost);
} // namespace TrvPosesCard

// The pages of a point card, below vTop rows of the card's own controls.
class TtrvCardPages {
public:
    TtrvCardPages(TWinControl& vCard, std::initializer_list<const char*> vCaptions, Integer vTopRows,
                  Integer vPageRows);
    TprmPageControl PageControl;
    TWinControl* Page(size_t vIndex) const { return FPages[vIndex]->Page(); }
    // The card's size around its pages; turned to the reading direction,
    // the pages' own controls too.
    void Finish(TCustomForm& vCard);
    ~TtrvCardPages();

private:
    std::vector<TprmPageItem*> FPages;
    Integer FBottom = 0;
};

class TtrvPosesCardForm : public TdasDBForm {
public:
    TtrvPosesCardForm();
    ~TtrvPosesCardForm() override;
    std::string ClassName() const override { return "TtrvPosesCardForm"; }

    TvqeDBEdit NameEdit, HostEdit;
    TWarehousesEdit WarehouseEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    // Accounts page.
    TvqaAccGroupsEdit AccGroupEdit, ExpenseGroupEdit, RevenueGroupEdit, EmpGroupEdit;
    TvqeElmGroupsEdit BankGroupEdit;
    TvqeDscGroupsEdit AccDscGroupEdit;
    // Materials page.
    TstcMatGroupsEdit MatGroupEdit;
    TstcDescriptorsEdit MatDscGroupEdit, MatDscIndexEdit, MatDscLangEdit;
    TPricesEdit SalePriceEdit, MinPriceEdit;
    TvqeDBEdit OfferCodeEdit;
    TvqeDBCheckBox SyncUpToDateChk;
    // Documents page.
    TstcSaleMunimentsEdit SaleMunimentEdit;
    TstcRetSaleMunimentsEdit RetSaleMunimentEdit;
    TstcBuyMunimentsEdit BuyMunimentEdit;
    TstcRetBuyMunimentsEdit RetBuyMunimentEdit;
    TvqaPayMunimentsEdit PayMunimentEdit, ReceiptMunimentEdit, BankMunimentEdit, OffersMunimentEdit;
    TstcPaymentMunimentsEdit AttachMunimentEdit;
    // Data page.
    TvqaAccountsEdit AccCashEdit, AccDiffEdit, AccSaleEdit, AccRetSaleEdit, AccBuyEdit, AccRetBuyEdit,
        AccCommissionEdit;
    // Options page.
    TvqeDBCheckBox FilterBarcodeChk, SuspendChk;

    TtrvCardPages Pages;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
};
