#pragma once

// The form bases of the accounting documents.
//
// TvqaMunimentForm is the data form of one accounting document of a kind
// (the "Muniment" of its params): the kind's default currency, navigation
// kept to the documents whose account the user's level lets him see, the
// hidden-lines flag, and the links to the document's vouchers and audit
// logs. The document forms of the modules that post to the ledger (stock,
// orders, hotel, service bills) derive from it too.
//
// TvqaVouchersForm is the form of a voucher (a row of "Vouchers" with its
// lines): it owns the lines grid its screen sets (ItemsGrid), stores the
// voucher totals with the header, refuses to edit, delete, preview or print
// a voucher whose lines are partly hidden, builds the side links (reports,
// attachments, models, the journal's voucher, the operations log), lists the
// field privileges of voucher screens and queues the kind's e-mail and SMS
// notices after a save. The whole save is the data form's one transaction:
// the header, then the lines through the grid; any error rolls both back and
// the form stays in its edit state.
//
// Main thread only; every statement runs on the session's transaction.

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/params/pmpClassesBalance.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TvqaVouItemsGrid;

namespace vqaDBForms {

// The refusal shown for a document whose lines are partly hidden.
inline constexpr std::string_view MsgHiddenBands = "accounts->msgHiddenBands";
// The event another screen sends to append a line settling an account
// (params "ID", "Name", "Value": debit minus credit).
inline constexpr std::string_view EventInsertAccount = "evntVoucherInsertAccont";
// The field privileges of the voucher screens, in the order they are listed.
inline constexpr const char* VoucherFieldPrivileges[] = {
    "VouAccount",   "VouDate",   "VouAccDealer",  "VouBranch",    "VouSubAccount", "VouDoc", "VouNote",
    "VouItemsGrid", "ItmDate",   "ItmCurDebit",   "ItmCurCredit", "ItmCur",        "ItmEqu", "ItmDebit",
    "ItmCredit",    "ItmBranch", "ItmSubAccount", "ItmAccDealer", "ItmDoc",        "ItmNote"};

// What the audit links open: the operations log of a voucher or of a
// payment, shown modally; true when it closed with OK. The audit viewers
// install themselves here; until then nothing opens and false is answered.
using TShowAuditsProc = std::function<bool(Int64 vID)>;
TShowAuditsProc& ShowVouAuditsEntry();
TShowAuditsProc& ShowPayAuditsEntry();
bool DoShowVouAudits(Int64 vID);
bool DoShowPayAudits(Int64 vID);

} // namespace vqaDBForms

class TvqaMunimentForm : public TvqrMunimentForm {
public:
    std::string ClassName() const override { return "TvqaMunimentForm"; }

    // The loaded document has lines the logged-in user cannot see; false
    // while a document is entered or edited.
    bool IsHiddenItems() const { return FIsHiddenItems; }
    // The default currency of new documents of the kind, with its rate.
    const TCurrencyInfo& DefCur() const { return FDefCur; }
    // Every currency, indexed by currency id; loaded at the first kind.
    TCurInfArray CurArr;
    // The form's kind as an accounting kind; nullptr when it is none.
    TvqaMunimentItem* AccMunItem();

    // The field of the form's table holding the document's account: empty in
    // the base, which keeps navigation to the form's kind only.
    virtual std::string AccountField() { return {}; }
    // The table (or view) of that account.
    virtual std::string AccountTable() { return "Accounts"; }
    // The vouchers of the document's journal, on the document's voucher.
    virtual void ViewVoucherClick(TObject* Sender);
    // The operations logs of the document.
    virtual void ViewVouAuditsClick(TObject* Sender);
    virtual void ViewPayAuditsClick(TObject* Sender);

protected:
    TCurrencyInfo FDefCur;

    // Whether the loaded document has lines the user cannot see; true in the
    // base, so every form that reads IsHiddenItems answers it itself.
    virtual bool DoCheckHiddenItems() { return true; }

    std::string SupportLangSource() override { return "accounts"; }
    void DoLoadID(Int64 vID) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    void DoEndReadingData(Int64 vID) override;
    // Out of browse state nothing counts as hidden; back in it the flag is
    // taken again.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    // The currencies and the default currency, once per form: the kind's
    // default currency, else the user's, else the base currency.
    void DoMunimentChanged() override;
    // The access-level restriction on vGather when AccountField names a field.
    void RestrictToLevels(TSQLGather& vGather);

private:
    void UpdateHiddenItems() { FIsHiddenItems = DBState() == dbsBrowse && DoCheckHiddenItems(); }
    bool FIsHiddenItems = false;
};

class TvqaVouchersForm : public TvqaMunimentForm {
public:
    TvqaVouchersForm();
    std::string ClassName() const override { return "TvqaVouchersForm"; }

    TvqaVouItemsGrid* ItemsGrid() const { return FItemsGrid; }
    // The grid takes the form's read-only state and becomes its default control.
    void SetItemsGrid(TvqaVouItemsGrid* vGrid);
    // The voucher kind of the form; nullptr when the kind is no voucher kind.
    TVoucherMuniment* VouMunItem();
    // The kind's hold state (0 none, 1 not held, 2 held); 0 without a kind.
    Integer VouHoldState();

    // Of the last voucher read.
    TDateTime VouCreateDate() const { return FVouCreateDate; }
    bool VouIsHold() const { return FVouIsHold; }
    Integer VouCount() const { return FVouCount; }
    // The hold caption and colour of the last voucher read.
    std::string VouIsHoldStr() const;
    TColor VouIsHoldColor() const;

    // Fills the lines grid from a voucher model the user picks.
    virtual void ModelClick(TObject* Sender);
    // "evntVoucherInsertAccont": a line settling the account of the params.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params, bool& Handled) override;

protected:
    void DoParamsChanged() override;
    void DoParamsUpdated() override;
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void InitDBInfo(TprmDBInfo& Info) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoEndReadingData(Int64 vID) override;
    // The lines' indicator follows the hidden-lines flag in every state.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void InitPostValidators() override;
    void DoAfterPost(TprmDBState OldState) override;
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoBuildLinks(TprmDBState State) override;
    void DoMunimentChanged() override;
    void DoPreviewReport() override;
    void DoPrintReport() override;
    // The stored line count differs from the lines of the grid; for a grid
    // of pairs, the stored count of the user's lines (its counter lines are
    // never shown).
    bool DoCheckHiddenItems() override;

private:
    // The grid takes the form's read-only state and becomes the default control.
    void BindItemsGrid(TprmDBInfo& Info);
    TvqaVouItemsGrid* FItemsGrid = nullptr;
    TDateTime FVouCreateDate = 0;
    bool FVouIsHold = false;
    Integer FVouCount = 0;
    Integer FVouUserCount = 0;
};
