#pragma once

// The chart-of-accounts manager (unit ManageAccounts): the chart as a tree
// with check boxes, and four commands on the checked accounts: re-coding
// (a start code and a code length give the checked account, its following
// siblings and all their descendants new codes), moving under another book,
// applying common data, deleting (descendants before their books). Each
// command runs in one transaction of the session, rolled back whole on any
// error; with nothing checked a command does nothing. Every value reaches
// the database bound. Main thread only.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/dialogs/vqaSelectAccApplyData.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/grids/prmTrees.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <vector>

class TkvcSQLTransaction;

namespace ManageAccounts {
inline constexpr const char* Caption = "ادارة الحسابات";

struct TReCodeItem {
    Integer ID = 0;
    std::string Code;
    bool operator==(const TReCodeItem&) const = default;
};

// The next code: its tail (taken from the right while digits, or while
// fewer than vLength characters are taken) plus one, carrying from the
// right; a carry past the tail's left end puts a "1" in front of it ("99"
// gives "100"), a carry that meets a character other than a digit puts the
// "1" after it ("A9" gives "A10"). An empty code gives "01".
std::string IncCode(const std::string& vCode, Integer vLength);
// The new codes of vFirst, its following siblings and their descendants:
// the first gets vStart, each next sibling the previous code plus one, and
// the children of every node the same walk from the node's code padded with
// "0" to the walk's start length + vLength - 1, then "1". Every node takes
// a code; only checked ones are answered, in tree order.
std::vector<TReCodeItem> ReCodes(const TprmTreeNode* vFirst, const std::string& vStart, Integer vLength);
// The checked accounts of the tree, in tree order.
std::vector<Integer> CheckedIDs(const TprmTreeNode* vRoot);
// The checked accounts in the order they can be deleted: each one's checked
// descendants before it.
std::vector<Integer> DeleteOrder(const TprmTreeNode* vRoot);
// The "set" list of the apply statement, in the order AccType, AccFinal,
// AccRegion, AccDealer, AccSbaGroup, AccCurID, AccBrnID, ElmLevel,
// ElmDepartment, AccIsContact, naming only what vData changes; each value a
// bind parameter of the same name.
std::string ApplyAssignments(const TAccApplyData& vData);

// The writes, each in one transaction of vTransaction.
void WriteCodes(TkvcSQLTransaction& vTransaction, const std::vector<TReCodeItem>& vItems);
void MoveAccounts(TkvcSQLTransaction& vTransaction, const std::vector<Integer>& vIDs, Integer vBook);
// Nothing for empty data or no ids; the statement goes to the recent-SQL log.
void ApplyData(TkvcSQLTransaction& vTransaction, const TAccApplyData& vData, const std::vector<Integer>& vIDs);
void DeleteAccounts(TkvcSQLTransaction& vTransaction, const std::vector<Integer>& vIDs);

// Shows the manager.
void DoManageAccounts();
} // namespace ManageAccounts

class TManageAccountsForm : public TvqrForm {
public:
    TManageAccountsForm();
    ~TManageAccountsForm() override;
    std::string ClassName() const override { return "TManageAccountsForm"; }

    TPanel TopPanel;
    TprmEdit FindEdit;
    TvqaAccountsTree AccTree;
    TPanel ButtonsPanel;
    TButton ReCodeBtn;
    TButton AccMoveBtn;
    TButton AccApplyBtn;
    TButton DeleteBtn;
    TButton CloseBtn;

    // The commands of the buttons.
    void ReCoding();
    void AccMove();
    void AccApply();
    void AccDelete();
    // Their steps once the dialog answered.
    void ReCodingWith(const std::string& vStart, Integer vLength);
    void AccMoveTo(Integer vBook);
    void AccApplyWith(const TAccApplyData& vData);
    void AccDeleteChecked();

    // Enter looks for the search text on from the selection.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void DoShow() override;

private:
    TkvcSQLTransaction& CommandTransaction();
    // The tree again with the first checked account selected.
    void ReloadAtFirstChecked(const std::vector<Integer>& vChecked);
};
