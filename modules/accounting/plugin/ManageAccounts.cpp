// The chart-of-accounts manager.

#include "modules/accounting/plugin/ManageAccounts.h"

#include "modules/accounting/dialogs/SelectCode.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/database/prmDBArrayText.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcConnections.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <initializer_list>
#include <utility>

namespace {

// ASCII digits only, independent of the locale. The bytes of any other character, Arabic-Indic
// digits included, count as non-digits.
bool macIsDigit(char vChar) {
    return vChar >= '0' && vChar <= '9';
}

// The characters of a code (UTF-16 units of the code points it holds).
size_t macLength(const std::string& vText) {
    size_t length = 0;
    // UTF-8 continuation bytes are skipped and a four-byte lead counts as two units. The unsigned
    // type matters: as a signed char, no byte would ever compare as 0xF0 or above.
    for (unsigned char c : vText)
        if ((c & 0xC0) != 0x80) length += c >= 0xF0 ? 2 : 1;
    return length;
}

// Walks one sibling level and recurses into children, advancing the code for unchecked nodes too,
// so a gap in the check marks leaves a gap in the codes. vCode is taken by value because each
// level changes its own copy.
void macWalk(const TprmTreeNode* vFirst, std::string vCode, Integer vLength,
             std::vector<ManageAccounts::TReCodeItem>& vItems) {
    // Taken once from the level's first code, before any increment, so children of all siblings
    // are padded to the same target. With code 1 and vLength 3 it is 1 + 3 - 1 = 3: the first
    // child gets 100 and then 1, that is 1001, and its next sibling 1002.
    const size_t padTo = macLength(vCode) + static_cast<size_t>(vLength) - 1;
    for (const TprmTreeNode* node = vFirst; node != nullptr; node = node->Next()) {
        if (node != vFirst) vCode = ManageAccounts::IncCode(vCode, vLength);
        const auto* idNode = dynamic_cast<const TprmIDNode*>(node);
        if (node->Checked() && idNode != nullptr) vItems.push_back({idNode->ID(), vCode});
        if (node->First() != nullptr) {
            std::string start = vCode;
            for (size_t n = macLength(start); n < padTo; ++n)
                start += '0';
            macWalk(node->First(), start + "1", vLength, vItems);
        }
    }
}

// One walk serves both orders: a node is taken before or after its children. For a checked book 1
// with checked children 2 and 3 the result is 1, 2, 3 or, with vChildrenFirst, 2, 3, 1. An
// unchecked node is passed over, but its children are still visited.
void macChecked(const TprmTreeNode* vFirst, std::vector<Integer>& vIDs, bool vChildrenFirst) {
    for (const TprmTreeNode* node = vFirst; node != nullptr; node = node->Next()) {
        const auto* idNode = dynamic_cast<const TprmIDNode*>(node);
        const bool take = node->Checked() && idNode != nullptr;
        if (take && !vChildrenFirst) vIDs.push_back(idNode->ID());
        if (node->First() != nullptr) macChecked(node->First(), vIDs, vChildrenFirst);
        if (take && vChildrenFirst) vIDs.push_back(idNode->ID());
    }
}

// One transaction of a command: started here, rolled back when it goes
// without Commit (an error on the way).
class TmacTransaction {
public:
    // If Start throws, the object was never built and the destructor does not run, so there is no
    // rollback of a transaction that did not begin.
    explicit TmacTransaction(TkvcSQLTransaction& vTransaction) : FTransaction(vTransaction) { FTransaction.Start(); }
    ~TmacTransaction() {
        // The Active test covers a transaction that has already ended by other means, where a
        // second rollback would have nothing to undo.
        if (!FDone && FTransaction.Active()) FTransaction.Rollback();
    }
    TmacTransaction(const TmacTransaction&) = delete;
    TmacTransaction& operator=(const TmacTransaction&) = delete;
    void Commit() {
        FTransaction.Commit();
        // Set after the commit returns, so a commit that throws still leads to a rollback if the
        // transaction is active.
        FDone = true;
    }

private:
    TkvcSQLTransaction& FTransaction;
    bool FDone = false;
};

} // namespace

namespace ManageAccounts {

std::string IncCode(const std::string& vCode, Integer vLength) {
    if (vCode.empty()) return "01";
    size_t start = vCode.size();
    Integer taken = 0;
    // Digits are taken without limit, other characters just until vLength bytes are in the tail.
    // For 1999 with vLength 2 all four digits are taken, and the result is 2000.
    while (start > 0 && (macIsDigit(vCode[start - 1]) || taken < vLength)) {
        --start;
        ++taken;
    }
    std::string tail = vCode.substr(start);
    bool carry = true;
    // The carry moves left through the nines and stops at the first other character. In A9 with
    // vLength 2 the 9 becomes 0, then the A stops the carry and a 1 goes in behind it: A10.
    for (size_t j = tail.size(); carry && j > 0; --j) {
        char& c = tail[j - 1];
        if (c == '9') {
            c = '0';
        } else if (macIsDigit(c)) {
            ++c;
            carry = false;
        } else {
            tail.insert(j, "1");
            carry = false;
        }
    }
    // Still carrying here means the tail was all nines, now all zeros: 99 has become 00 and ends
    // as 100.
    if (carry) tail.insert(0, "1");
    return vCode.substr(0, start) + tail;
}

// vFirst need not be the first child of its parent: siblings before it are not visited and keep
// their codes.
std::vector<TReCodeItem> ReCodes(const TprmTreeNode* vFirst, const std::string& vStart, Integer vLength) {
    std::vector<TReCodeItem> items;
    if (vFirst != nullptr) macWalk(vFirst, vStart, vLength, items);
    return items;
}

std::vector<Integer> CheckedIDs(const TprmTreeNode* vRoot) {
    std::vector<Integer> ids;
    // The walk starts at the root's children, so the root itself is never answered, checked or
    // not.
    if (vRoot != nullptr) macChecked(vRoot->First(), ids, false);
    return ids;
}

std::vector<Integer> DeleteOrder(const TprmTreeNode* vRoot) {
    std::vector<Integer> ids;
    if (vRoot != nullptr) macChecked(vRoot->First(), ids, true);
    return ids;
}

// Zero means "leave this column as it is", so this list cannot set a column to 0. With only
// AccType 2 and Region 5 the text is "AccType" = 2, "AccRegion" = 5. The result is empty when
// nothing is to change, which callers must rule out before building a statement.
std::string ApplyAssignments(const TAccApplyData& vData) {
    std::string text;
    const auto add = [&text](const char* vColumn, const std::string& vValue) {
        text += (text.empty() ? "" : ", ") + std::string("\"") + vColumn + "\" = " + vValue;
    };
    const std::pair<const char*, Integer> integers[] = {
        {"AccType", vData.AccType},  {"AccFinal", vData.AccFinal},    {"AccRegion", vData.Region},
        {"AccDealer", vData.Dealer}, {"AccSbaGroup", vData.SbaGroup}, {"AccCurID", vData.CurID},
        {"AccBrnID", vData.BrnID},   {"ElmLevel", vData.Level},       {"ElmDepartment", vData.Department},
    };
    for (const auto& [column, value] : integers)
        if (value != 0) add(column, std::to_string(value));
    // The grayed state is the third answer, no change; both checked and unchecked are written.
    if (vData.IsContact != cbGrayed) add("AccIsContact", vData.IsContactText());
    return text;
}

void WriteCodes(TkvcSQLTransaction& vTransaction, const std::vector<TReCodeItem>& vItems) {
    if (vItems.empty()) return;
    // Declared before the command, so on an error the command is destroyed first and the rollback
    // follows. One command is reused for all rows with new parameter values.
    TmacTransaction transaction(vTransaction);
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("update \"Accounts\" set \"ElmCode\" = ?ElmCode where \"ElmID\" = ?ElmID");
    for (const TReCodeItem& item : vItems) {
        kvFields::WriteAsString(command->Param("ElmCode"), item.Code);
        kvFields::WriteAsInteger(command->Param("ElmID"), item.ID);
        (void)command->Execute(false);
    }
    transaction.Commit();
}

void MoveAccounts(TkvcSQLTransaction& vTransaction, const std::vector<Integer>& vIDs, Integer vBook) {
    if (vIDs.empty()) return;
    TmacTransaction transaction(vTransaction);
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("update \"Accounts\" set \"ElmParent\" = ?ElmParent where \"ElmID\" = ?ElmID");
    for (Integer id : vIDs) {
        kvFields::WriteAsInteger(command->Param("ElmParent"), vBook);
        kvFields::WriteAsInteger(command->Param("ElmID"), id);
        (void)command->Execute(false);
    }
    transaction.Commit();
}

void ApplyData(TkvcSQLTransaction& vTransaction, const TAccApplyData& vData, const std::vector<Integer>& vIDs) {
    // Both tests come before the transaction starts. Empty data would leave nothing after "set",
    // which is not valid SQL.
    if (vData.Empty() || vIDs.empty()) return;
    // Every value is an integer or a Boolean of the dialog: the statement
    // text holds nothing typed by a user; the tree's ids go as one array.
    TprmDBArrayText ids;
    for (Integer id : vIDs)
        ids.Int(id);
    const std::string sql =
        "update \"Accounts\" set " + ApplyAssignments(vData) + " where \"ElmID\" = any(cast(?IDs as integer[]))";
    // Logged before execution, so a statement that fails is in the log too. The ids appear there
    // just as the ?IDs placeholder.
    prmSQL::RecentSQL(sql);
    TmacTransaction transaction(vTransaction);
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql);
    kvFields::WriteAsString(command->Param("IDs"), ids.Done());
    (void)command->Execute(false);
    transaction.Commit();
}

// Rows go one by one in the order given, so the caller must pass the ids with descendants ahead of
// their books, as DeleteOrder answers them.
void DeleteAccounts(TkvcSQLTransaction& vTransaction, const std::vector<Integer>& vIDs) {
    if (vIDs.empty()) return;
    TmacTransaction transaction(vTransaction);
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("delete from \"Accounts\" where \"ElmID\" = ?ElmID");
    for (Integer id : vIDs) {
        kvFields::WriteAsInteger(command->Param("ElmID"), id);
        (void)command->Execute(false);
    }
    transaction.Commit();
}

void DoManageAccounts() {
    auto* form = TprmForm::CreateModal<TManageAccountsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    (void)form->ShowModal();
}

} // namespace ManageAccounts

// ============================================================================
// TManageAccountsForm
// ============================================================================

TManageAccountsForm::TManageAccountsForm() {
    vqeDialogControls::Frame(*this, "ManageAccountsForm", ManageAccounts::Caption, 560, 600, false);
    // Lets the form see Enter ahead of the focused control; PreviewKeyDown turns it into a search.
    SetKeyPreview(true);

    TopPanel.SetName("TopPanel");
    TopPanel.SetBevelOuter(bvNone);
    TopPanel.SetParent(this);
    TopPanel.SetAlign(alTop);
    TopPanel.SetBounds(0, 0, 560, 36);
    FindEdit.SetName("FindEdit");
    FindEdit.SetParent(&TopPanel);
    FindEdit.SetBounds(8, 6, 544, 24);
    FindEdit.SetAlign(alClient);
    FindEdit.OnChange = [this] { (void)AccTree.Locate(FindEdit.Text(), true); };

    ButtonsPanel.SetName("ButtonsPanel");
    ButtonsPanel.SetBevelOuter(bvNone);
    ButtonsPanel.SetParent(this);
    ButtonsPanel.SetAlign(alBottom);
    ButtonsPanel.SetBounds(0, 556, 560, 44);
    Integer left = 8;
    // Places the buttons from left to right, 100 wide with gaps of 8: they start at 8, 116, 224,
    // 332 and 440, and the last ends at 540 inside the 560 wide panel. The reference to left is
    // sound because the lambda is called only within this constructor.
    const auto button = [this, &left](TButton& vButton, const char* vName, const char* vCaption,
                                      std::function<void()> vClick) {
        vButton.SetName(vName);
        vButton.SetParent(&ButtonsPanel);
        vButton.SetCaption(prmLangs::_(vCaption));
        vButton.SetBounds(left, 8, 100, 28);
        left += 108;
        vButton.OnClick = std::move(vClick);
    };
    button(ReCodeBtn, "ReCodeBtn", "اعادة الترميز", [this] { ReCoding(); });
    button(AccMoveBtn, "AccMoveBtn", "نقل", [this] { AccMove(); });
    button(AccApplyBtn, "AccApplyBtn", "تعميم", [this] { AccApply(); });
    button(DeleteBtn, "DeleteBtn", "حذف", [this] { AccDelete(); });
    button(CloseBtn, "CloseBtn", "اغلاق", [this] { Close(); });
    CloseBtn.SetCancel(true);

    AccTree.SetName("AccTree");
    AccTree.SetParent(this);
    AccTree.SetAlign(alClient);
    AccTree.SetShowCheckBoxes(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(ButtonsPanel, false);
}

// The controls are members and are destroyed before the base form, so they are taken off their
// parents here. The panels come last, after the controls that sit on them.
TManageAccountsForm::~TManageAccountsForm() {
    BeforeDestruction();
    FindEdit.OnChange = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&FindEdit, &ReCodeBtn, &AccMoveBtn, &AccApplyBtn, &DeleteBtn, &CloseBtn,
                                          &AccTree, &TopPanel, &ButtonsPanel})
        control->SetParent(nullptr);
}

void TManageAccountsForm::DoShow() {
    TvqrForm::DoShow();
    AccTree.Reload();
}

bool TManageAccountsForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    constexpr Word macReturnKey = 0x0D;
    // Enter with a modifier goes on to the base class. Plain Enter is cleared and reported as
    // handled, so it does not also act on the focused control.
    if (Key == macReturnKey && Shift.Empty()) {
        (void)AccTree.Locate(FindEdit.Text(), false);
        Key = 0;
        return true;
    }
    return TvqrForm::PreviewKeyDown(Key, Shift);
}

// Throws instead of answering null, so the commands can use the reference unchecked and nothing is
// written without a session.
TkvcSQLTransaction& TManageAccountsForm::CommandTransaction() {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) throw Exception("Cannot change the chart of accounts: no session is open");
    return *transaction;
}

// Takes ids read before the command, so it does not depend on check marks or nodes outliving the
// reload.
void TManageAccountsForm::ReloadAtFirstChecked(const std::vector<Integer>& vChecked) {
    AccTree.Reload();
    if (!vChecked.empty()) (void)AccTree.SelectByID(vChecked.front());
}

void TManageAccountsForm::ReCoding() {
    // Checked before the dialog, so the user is not asked for a code that would apply to nothing.
    if (AccTree.Root() == nullptr || AccTree.Root()->FirstChecked() == nullptr) return;
    std::string start;
    Integer length = 0;
    if (!SelectCode::DoSelectCode(start, length)) return;
    ReCodingWith(start, length);
}

void TManageAccountsForm::ReCodingWith(const std::string& vStart, Integer vLength) {
    const TprmTreeNode* first = AccTree.Root() != nullptr ? AccTree.Root()->FirstChecked() : nullptr;
    if (first == nullptr) return;
    // Read before the write because the reload needs the first of them. ReCodes works from the
    // node itself and also numbers the unchecked nodes it passes.
    const std::vector<Integer> checked = ManageAccounts::CheckedIDs(AccTree.Root());
    ManageAccounts::WriteCodes(CommandTransaction(), ManageAccounts::ReCodes(first, vStart, vLength));
    ReloadAtFirstChecked(checked);
}

void TManageAccountsForm::AccMove() {
    if (ManageAccounts::CheckedIDs(AccTree.Root()).empty()) return;
    TvqaAccountsEdit books;
    books.SetLeach(lchParents);
    Int64 book = 0;
    std::string text;
    // A closed browser and a choice without an id both end the command, so accounts are never
    // moved from here under book 0.
    if (!books.ShowBrowser(book, text) || book == 0) return;
    AccMoveTo(static_cast<Integer>(book));
}

void TManageAccountsForm::AccMoveTo(Integer vBook) {
    const std::vector<Integer> checked = ManageAccounts::CheckedIDs(AccTree.Root());
    if (checked.empty()) return;
    ManageAccounts::MoveAccounts(CommandTransaction(), checked, vBook);
    ReloadAtFirstChecked(checked);
}

void TManageAccountsForm::AccApply() {
    if (ManageAccounts::CheckedIDs(AccTree.Root()).empty()) return;
    TAccApplyData data;
    if (!vqaSelectAccApplyData::DoSelectAccApplyData(data)) return;
    AccApplyWith(data);
}

void TManageAccountsForm::AccApplyWith(const TAccApplyData& vData) {
    const std::vector<Integer> checked = ManageAccounts::CheckedIDs(AccTree.Root());
    if (checked.empty() || vData.Empty()) return;
    // Unlike re-coding and moving, this command returns to the account that was selected, not to
    // the first checked one.
    const Integer selected = AccTree.ID();
    // The selection comes back whether the statement ran or failed.
    struct TRestore {
        TManageAccountsForm& Form;
        Integer ID;
        ~TRestore() {
            Form.AccTree.Reload();
            (void)Form.AccTree.SelectByID(ID);
        }
    } restore{*this, selected};
    ManageAccounts::ApplyData(CommandTransaction(), vData, checked);
}

void TManageAccountsForm::AccDelete() {
    if (ManageAccounts::CheckedIDs(AccTree.Root()).empty()) return;
    if (prmClasses::MsgBox()->MsgYes(prmLangs::_("accounts->msgDeleteSelected"))) AccDeleteChecked();
}

// Deletes without asking; the question belongs to AccDelete. The tree is reloaded without
// selecting a checked account, since those rows are gone.
void TManageAccountsForm::AccDeleteChecked() {
    const std::vector<Integer> order = ManageAccounts::DeleteOrder(AccTree.Root());
    if (order.empty()) return;
    ManageAccounts::DeleteAccounts(CommandTransaction(), order);
    AccTree.Reload();
}
