#pragma once

// The account operations screens. Operations ("AccOperations") are
// ready-made postings grouped under operation books, rows of the same table
// flagged "AcopIsBook":
// - the operation book card ("بطاقه دفتر عمليه") lists and saves books only;
// - the operation card ("بطاقه عمليه") lists and saves operations only, with
//   their flags and template lines;
// - the operation voucher ("دفتر اليومية") is a document whose lines each
//   apply an operation; it stores its lines' base totals in "ApvuDebit" and
//   "ApvuCredit" and posts one accounting voucher built from the templates.
// Main thread only; every statement runs on the session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/forms/vqaDBForms.h"
#include "modules/accounting/grids/vqaGridsOperations.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmLabelControl.h"
#include "framework/dbcontrols/prmDBCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace AccOperations {

inline constexpr std::string_view BooksCaption = "بطاقه دفتر عمليه";
inline constexpr std::string_view OperationsCaption = "بطاقه عمليه";
inline constexpr std::string_view VouchersCaption = "دفتر اليومية";

} // namespace AccOperations

class TAcopBooksCardForm : public TvqrDBForm {
public:
    TAcopBooksCardForm();
    ~TAcopBooksCardForm() override;
    std::string ClassName() const override { return "TAcopBooksCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBNumberEdit IndexEit;
    TprmDBColorComboBox ColorComboBox;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
};

class TAccOperationsCardForm : public TvqrDBForm {
    std::unique_ptr<TAcopItemsGrid> FAcopItemsGrid;

public:
    TAccOperationsCardForm();
    ~TAccOperationsCardForm() override;
    std::string ClassName() const override { return "TAccOperationsCardForm"; }

    TvqeDBEdit NameEdit;
    TAcopDirectionBox AcopDirectionBox;
    TvqaAccGroupsEdit AccGroupsEdit;
    TvqaAccOperationsEdit AcopParentEdit;
    TvqaAccountsEdit AccEdit;
    TvqeDBNumberEdit ValueEdit;
    TvqeDepartmentsEdit DepartmentsEdit;
    TvqaSbaGroupsEdit SbaGroupsEdit;
    TvqeDBNumberEdit IndexEdit;
    TprmDBColorComboBox ColorComboBox;
    TvqeDBEdit NoteEdit;
    TvqeDBCheckBox UseAccDealerChk;
    TvqeDBCheckBox UseSubAccountChk;
    TvqeDBCheckBox AcceptAccountOppositeChk;
    TvqeDBCheckBox RequireAccOppositeChk;
    TvqeDBCheckBox IsDebtChk;
    TvqeDBCheckBox IsDescriptorBothSidesChk;
    TvqeDBCheckBox IsNewWayChk;
    TAcopItemsGrid& AcopItemsGrid;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
};

class TAcopVouchersForm : public TvqaMunimentForm {
    std::unique_ptr<TApvuItemsGrid> FApvuItemsGrid;

public:
    TAcopVouchersForm();
    ~TAcopVouchersForm() override;
    std::string ClassName() const override { return "TAcopVouchersForm"; }

    TvqeDBDateEdit DateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TvqaAccOperationsEdit AccOperationsEdit;
    TvqaBranchesEdit BranchEdit;
    TApvuItemsGrid& ApvuItemsGrid;
    // Three cells: the user who entered the document, the note of the
    // current line's operation, the document's number.
    TprmLabelControl StatusBar;

    // The operations the form shows notes of; loaded when it is made.
    TAccOperations& Operations() { return *FOperations; }
    TAcopVouchersMuniment* AcopMunItem();
    // Status cell 1: the note of the current row's operation.
    void UpdateOperationNote();
    // The posted voucher of the document.
    void ShowVoucherClick();

    static constexpr const char* HelpFileName = "opvoucher";

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoEndReadingData(Int64 vID) override;
    void DoMunimentChanged() override;
    void DoParamsUpdated() override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;
    bool DoCheckHiddenItems() override { return false; }

private:
    void UpdateStatus();
    std::unique_ptr<TAccOperations> FOperations;
    std::string FStatusUser;
    std::string FStatusNote;
    std::string FStatusNumber;
};
