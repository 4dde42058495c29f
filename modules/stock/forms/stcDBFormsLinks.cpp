// The bill form's side panel of links and the commands behind them, the F6
// key and the event that inserts a material into the open bill.

#include "modules/stock/forms/stcDBForms.h"

#include "modules/stock/forms/stcBilAudis.h"
#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcEditBilDescriptors.h"
#include "modules/stock/grids/stcGridsBase.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsProcesses.h"
#include "framework/params/pmpClasses.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <memory>
#include <string>

namespace {

// 0x75 is the Windows virtual-key code of F6, the form in which KeyDown receives the key.
constexpr Word cLnkF6 = 0x75;
// A TColor packs its bytes as blue, green, red from high to low. 17919 is 0x0045FF, so red is 255,
// green 69 and blue 0; 128 is a half-bright red and 32768 (0x008000) a half-bright green.
constexpr TColor cLnkOrangeRed = 17919;
constexpr TColor cLnkMaroon = 128;
constexpr TColor cLnkGreen = 32768;
// Compared without regard to case in ProcessEvent.
constexpr const char* cLnkInsertMaterial = "evntBillInsertMaterial";

// A typed amount with its markers removed: vMarker found and taken out.
Currency LnkAmount(std::string vText, bool& vPercent, bool* vBeforeTax) {
    // A marker counts wherever it stands, so "10%" and "%10" both give 10 as a percentage.
    vPercent = vText.find('%') != std::string::npos;
    // A caller with no use for the tax marker passes null. A "#" is still stripped from its text
    // below, so it does not spoil the number.
    if (vBeforeTax != nullptr) *vBeforeTax = vText.find('#') != std::string::npos;
    std::string digits;
    for (const char c : vText)
        if (c != '%' && c != '#') digits += c;
    // Trimming comes after the markers are gone because "10 %" leaves "10 " behind. Text that is
    // no number gives zero, which both callers take as nothing to do.
    return rtl::StrToCurrDef(rtl::Trim(digits), Currency());
}

// Shows a command's refusal as an error box.
template <class TCall> void LnkTold(TCall&& vCall) {
    // Only Exception and its descendants end in a box; anything else thrown by the call passes on
    // to the caller.
    try {
        vCall();
    } catch (const Exception& e) {
        (void)prmEngines::MsgError(std::string(e.what()));
    }
}

} // namespace

// ============================================================================
// The links
// ============================================================================

void TstcBilMunimentForm::DoBuildLinks(TprmDBState State) {
    // The base form registers its links first, so the bill's own follow them in the panel.
    TstcMunimentForm::DoBuildLinks(State);
    stcBuildLinks(State);
}

// Registers the links in panel order for one form state. A missing right or an unsuitable kind
// leaves a link out altogether, while the state only sets the flag handed over with it. The number
// passed after the handler comes back to that handler as the link's Tag().
void TstcBilMunimentForm::stcBuildLinks(TprmDBState State) {
    const bool browse = State == dbsBrowse;
    const bool editing = State == dbsNew || State == dbsEdit;
    // A bill that has not been stored has ID 0, so commands that need a stored record test this as
    // well as the state.
    const bool saved = ID() != 0;
    // Both the session and the kind can be null, so each use below is guarded and the links that
    // need neither are still registered.
    TvqeSession* session = ERPSession();
    TstcBaseBillMuniment* kind = GetMunItem();
    // Turns a command method into a link handler. The result holds copies of the form pointer and
    // the method pointer, so it stays valid after this method returns, but only as long as the
    // form lives. The sender is passed as null, so a command used here must not rely on it.
    const auto command = [this](void (TstcBilMunimentForm::*vCommand)(TObject*)) {
        return [this, vCommand](TToolLink*) { (this->*vCommand)(nullptr); };
    };

    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("اختيار فاتوره", command(&TstcBilMunimentForm::SelectBillClick), Int64(0), browse);
    (void)RegisterToolLink(
        "نموذج", [this](TToolLink*) { ModelClick(nullptr); }, Int64(0), editing);
    (void)RegisterToolLink("مضاعفة", command(&TstcBilMunimentForm::MultipleClick));
    if (IsAllow("BilESign"))
        (void)RegisterToolLink("توقيع الكتروني", command(&TstcBilMunimentForm::stcESignClick), Int64(0),
                               browse && saved);
    if (IsAllow("BtmDiscount")) (void)RegisterToolLink("توزيع حسم", command(&TstcBilMunimentForm::TotalDiscountClick));
    if (IsAllow("ImportBill"))
        (void)RegisterToolLink("ادراج من ملف", command(&TstcBilMunimentForm::ImportBillClick), Int64(0),
                               State == dbsNew);
    if (IsAllow("ImportFromBill"))
        (void)RegisterToolLink("ادراج من فاتورة", command(&TstcBilMunimentForm::ImportFromBillClick), Int64(0),
                               State == dbsNew);
    (void)RegisterToolLink(
        "السند", [this](TToolLink*) { ViewVoucherClick(nullptr); }, Int64(0), browse);
    // This right is asked of the session, not through the form's own IsAllow.
    if (session != nullptr && session->IsAllow("Supervisor"))
        (void)RegisterToolLink("سجل العمليات", command(&TstcBilMunimentForm::ViewBilAuditsClick), Int64(0), browse);
    (void)RegisterToolLink(
        "العمليات", [this](TToolLink*) { ViewDBLogsClick(); }, Int64(0), browse);

    // What follows depends on the settings of the bill's kind and is skipped without one.
    if (kind != nullptr) {
        if (kind->EInvoice() != nullptr && IsAllow("Clearance"))
            (void)RegisterToolLink(
                "اعتماد", [this](TToolLink*) { ClearanceClick(nullptr); }, Int64(0), browse && saved);
        if (kind->IsSerials()) (void)RegisterToolLink("الارقام التسلسلية", command(&TstcBilMunimentForm::SerialsClick));
        // The right alone is not enough: the kind must also name a descriptor group, and the bill
        // must be stored, since DescriptorsClick works by its ID.
        if (IsAllow("BilDescriptors") && kind->BilDscGroup() != 0)
            (void)RegisterToolLink("وا&صفات الفاتورة", command(&TstcBilMunimentForm::DescriptorsClick), Int64(0),
                                   browse && saved);
        if (!ReadOnly()) {
            (void)RegisterToolLink("ادراج مواد", [this](TToolLink*) { InsertMaterialsClick(nullptr); });
            if (IsAllow("SelectSaleMaterials") && kind->MunData().Kind == 11)
                (void)RegisterToolLink("اختيار مواد", command(&TstcBilMunimentForm::SelectSaleMaterialsClick));
            const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
            // A user with ShowLimited gets the payment links only on bills carrying their own user
            // ID: user 7 sees none on a bill of user 9. Without that flag any bill qualifies, and
            // with no login user none does.
            const bool mine = user != nullptr && (!user->ShowLimited || UserID() == user->ID);
            TstcAgent* stock = stcClasses::stcAgent();
            if (mine && stock != nullptr) {
                // The list is freed at the end of this block, so the links below keep a payment's
                // ID as their tag and never a pointer to the item.
                const std::unique_ptr<TMunList> payments = stock->EnumPayMuniments(kind->ID());
                // Up to three payment kinds get a link each under a label. From four on, a single
                // link to the chooser stands for them all, and with none neither label nor link
                // appears.
                if (payments->Count() >= 4) {
                    (void)RegisterToolLink("اختيار التسديد", command(&TstcBilMunimentForm::SelectPaymentsClick),
                                           Int64(0), browse, {}, {}, cLnkOrangeRed);
                } else if (payments->Count() > 0) {
                    (void)RegisterToolLabel("التسديد");
                    for (Int64 i = 0; i < payments->Count(); ++i) {
                        const TCustomMunimentItem* payment = payments->Items(i);
                        (void)RegisterToolLink(
                            payment->Name() + "{$t-}", [this](TToolLink* vLink) { PaymentsClick(vLink->Tag()); },
                            Int64(payment->ID()), browse, {}, "-");
                    }
                }
            }
        }
    }

    (void)RegisterToolLink("التقرير ...", ReportPopupMenu());
    (void)RegisterToolLink("msgWebBill", command(&TstcBilMunimentForm::viewWebBillClick), Int64(0), !Uploads().empty());
    // The tag here is the position in JurPayments(), counted from 0, unlike the payment links
    // above, whose tag is an ID.
    if (!JurPayments().empty()) {
        (void)RegisterToolLabel("الاشعارات");
        for (size_t i = 0; i < JurPayments().size(); ++i)
            (void)RegisterToolLink(
                JurPayments()[i].Name + "{$t-}", [this](TToolLink* vLink) { ViewPaymentClick(vLink->Tag()); }, Int64(i),
                browse, {}, "-");
    }
    // The tag is the parent's journal ID, which ViewParentJournal resolves to a kind and a
    // document.
    if (JurParent() != 0)
        (void)RegisterToolLink(
            "اصل الفاتوره", [this](TToolLink* vLink) { ViewParentJournal(vLink->Tag()); }, JurParent(), browse);
    if (!BaltLinks().empty() && session != nullptr) {
        const std::unique_ptr<TJSONValue> links = pmpClasses::ParseJSONValue(BaltLinks());
        // The cast gives null for a null parse result and for JSON that is no array. The label is
        // registered only once there is at least one item, so no empty section appears.
        if (const auto* items = dynamic_cast<const TJSONArray*>(links.get()); items != nullptr && items->Count() > 0) {
            (void)RegisterToolLabel("روابط");
            for (const TJSONValue* item : *items) {
                // Only the ID travels in the tag; BilAlterClick reads the kind again from the
                // database. An item with ID 512 is captioned with its kind's name followed by
                // [512].
                const Int64 id = TJSONValueHelper::GetAsInt64(item, "BaltID");
                const Integer alter = TJSONValueHelper::GetAsInteger(item, "BaltMuniment");
                (void)RegisterToolLink(
                    rtl::Format("%s [%d]{$t-}", {session->Muniments().GetMunName(alter), id}),
                    [this](TToolLink* vLink) { BilAlterClick(vLink->Tag()); }, id, browse, {}, "-");
            }
        }
    }
    // The colour tells at a glance whether the bill has attachments: maroon with some, green with
    // none.
    if (IsAllow("UseArchives")) {
        (void)RegisterToolLabel("ارشفة");
        (void)RegisterToolLink(
            "المرفقات", [this](TToolLink*) { AttachmentsClick(nullptr); }, Int64(0), browse, {}, {},
            JurAttCount() != 0 ? cLnkMaroon : cLnkGreen);
    }
    (void)RegisterToolLabel("رصد");
    if (kind != nullptr && kind->MunData().Kind == 14)
        (void)RegisterToolLink("msgTransferCancel", command(&TstcBilMunimentForm::sfdaTransferCancelClick), Int64(0),
                               browse);
    (void)RegisterToolLink("msgUploadPackage", command(&TstcBilMunimentForm::sfdaUploadPackageClick), Int64(0), browse);
    (void)RegisterToolLink("msgQueryPackage", command(&TstcBilMunimentForm::sfdaQueryPackageClick), Int64(0), browse);
    (void)RegisterToolLink("msgDownloadPackage", command(&TstcBilMunimentForm::sfdaDownloadPackageClick), Int64(0),
                           State == dbsNew);
    (void)RegisterToolLink("msgBonds", command(&TstcBilMunimentForm::sfdaBondsClick), Int64(0), browse);
}

// ============================================================================
// The commands
// ============================================================================

void TstcBilMunimentForm::SelectBillClick(TObject* /*Sender*/) {
    // The dialogs are replaceable function objects and may be empty, in which case the command
    // does nothing. The state is tested again here so that the bill is switched only while
    // browsing, whoever calls; 0 means nothing was chosen.
    const auto& dialog = stcDBForms::Dialogs().SelectBill;
    if (!dialog || DBState() != dbsBrowse) return;
    if (const Int64 chosen = dialog(Muniment()); chosen != 0) SetID(chosen);
}

// Scales the item lines through the grid. "2" calls Multiple(2, false) and "150%" calls
// Multiple(150, true); a cancelled prompt, blank text, zero or unreadable text changes nothing.
void TstcBilMunimentForm::MultipleClick(TObject* /*Sender*/) {
    std::string text = "1";
    if (FItemsGrid == nullptr || !prmEngines::MsgInput(text, "ادخل قيمة المضاعفة او استخدم % للنسبة")) return;
    if (rtl::Trim(text).empty()) return;
    bool percent = false;
    const Currency value = LnkAmount(text, percent, nullptr);
    if (value != Currency()) FItemsGrid->Multiple(value, percent);
}

// Spreads a total discount over the lines through the grid. "10%#" is read as 10, a percentage,
// taken before tax, while a plain "10" is an amount with both flags false.
void TstcBilMunimentForm::TotalDiscountClick(TObject* /*Sender*/) {
    std::string text;
    if (FItemsGrid == nullptr || !prmEngines::MsgInput(text, "ادخل قيمة الحسم و استخدم % للنسبة # قبل الضريبه")) return;
    if (rtl::Trim(text).empty()) return;
    bool percent = false, beforeTax = false;
    const Currency value = LnkAmount(text, percent, &beforeTax);
    // Discount takes the tax flag before the percent flag, the reverse of LnkAmount. Both are
    // bool, so the compiler would not notice a swap.
    if (value != Currency()) FItemsGrid->Discount(value, beforeTax, percent);
}

void TstcBilMunimentForm::stcESignClick(TObject* /*Sender*/) {
    TstcAgent* agent = stcClasses::stcAgent();
    // Signing needs a stored bill, because the hash is looked up by its ID, and a locked one is
    // left alone.
    if (agent == nullptr || ID() == 0 || JurIsLocked()) return;
    ProcessESign("BilESign", agent->LookupBilEsignHash(ID()));
}

// The dialog receives the grid itself and works on it directly, so nothing is left to do with its
// result here.
void TstcBilMunimentForm::ImportBillClick(TObject* /*Sender*/) {
    const auto& dialog = stcDBForms::Dialogs().ImportBill;
    if (dialog && FItemsGrid != nullptr) (void)dialog(*FItemsGrid);
}

// Copies the lines of another bill of the same account into this one. The account must therefore
// be chosen first; without it the command ends silently.
void TstcBilMunimentForm::ImportFromBillClick(TObject* /*Sender*/) {
    const auto& dialog = stcDBForms::Dialogs().SelectAccBill;
    const Integer account = BilInfo().Account;
    if (!dialog || FItemsGrid == nullptr || account == 0) return;
    Int64 chosen = 0;
    Integer kind = 0;
    // The dialog reports through its return value and through the chosen ID, and both must agree
    // before any line is touched.
    if (!dialog(account, chosen, kind) || chosen == 0) return;
    // The form's own parameters are gathered first and extended with one flag, so the grid reads
    // the lines in the context of this bill.
    std::shared_ptr<IMiscParams> params = GatherParams();
    params->AddValue("NoSerials", TValue::From(true));
    FItemsGrid->ReadGrid(chosen, params);
    // Each line recomputed as if its price had just been typed.
    for (Integer row = 0; row < FItemsGrid->RowCount(); ++row) {
        // ActiveCell() below refers to the active row, so the row must be made active before its
        // price cell is reported as changed.
        FItemsGrid->SetActiveRow(row);
        if (FItemsGrid->PriceCol != nullptr)
            FItemsGrid->CellChanged(FItemsGrid->PriceCol, FItemsGrid->PriceCol->ActiveCell());
    }
    // Called last, when the copied lines have already been recomputed.
    DoImportFromBill(chosen, 0);
}

void TstcBilMunimentForm::ViewBilAuditsClick(TObject* /*Sender*/) {
    if (ID() != 0) (void)stcBilAudis::DoShowBilAudits(ID());
}

// Shared by the panel link and the F6 key, so the checks for the dialog and the grid stand here
// and not at the callers.
void TstcBilMunimentForm::SerialsClick(TObject* /*Sender*/) {
    const TstcBaseGrid::TEditBilSerials& dialog = TstcBaseGrid::EditBilSerialsDialog();
    if (dialog && FItemsGrid != nullptr) (void)dialog(*FItemsGrid, true);
}

void TstcBilMunimentForm::DescriptorsClick(TObject* /*Sender*/) {
    if (ID() != 0) (void)stcEditBilDescriptors::DoEditBilDescriptors(ID(), SeedName(), GetMunItem());
}

void TstcBilMunimentForm::SelectSaleMaterialsClick(TObject* /*Sender*/) {
    SelectSaleMaterials();
}

void TstcBilMunimentForm::SelectSaleMaterials() {
    const auto& dialog = stcDBForms::Dialogs().SelectSaleMaterials;
    if (!dialog) return;
    // Accepting the dialog posts the bill at once. Otherwise the bill stays open and the focus
    // goes back to the lines, provided the grid is shown.
    if (dialog(*this)) {
        Post();
        return;
    }
    if (FItemsGrid != nullptr && FItemsGrid->Visible()) FItemsGrid->SetFocus();
}

// Opens the web copy of the most recent entry in the upload list. Earlier entries are not tried,
// even when the last one belongs to another agent.
void TstcBilMunimentForm::viewWebBillClick(TObject* /*Sender*/) {
    const std::unique_ptr<TJSONValue> uploads = pmpClasses::ParseJSONValue(Uploads());
    const auto* items = dynamic_cast<const TJSONArray*>(uploads.get());
    TkvcSQLTransaction* transaction = Transaction();
    if (items == nullptr || items->Count() == 0 || transaction == nullptr) return;
    // The count was checked above, so the loop runs at least once and leaves the final entry here,
    // never null.
    const TJSONValue* last = nullptr;
    for (const TJSONValue* item : *items)
        last = item;
    if (TJSONValueHelper::GetAsString(last, "UpsAgent") != "vqFiler") return;
    const TvqFilerClient filer(*transaction);
    const std::string url = filer.URL(TJSONValueHelper::GetAsString(last, "UpsKey"));
    // An empty address means there is nothing to open.
    if (!url.empty()) DoOpenWebBill(url);
}

void TstcBilMunimentForm::DoOpenWebBill(const std::string& vURL) {
    prmUtils::ShellFile(vURL);
}

// The tag is a journal ID, whereas RunMuniment wants the document's kind and its own ID, hence the
// lookup and the use of RefID. A journal that is not found comes back with ID 0 and opens nothing.
void TstcBilMunimentForm::ViewParentJournal(Int64 vTag) {
    TvqeSession* session = ERPSession();
    if (session == nullptr || vTag == 0) return;
    const TJurInfo parent = session->LookupJurInfo(vTag);
    if (parent.ID != 0) session->RunMuniment(parent.Muniment, parent.RefID);
}

// Opens a linked document of which only the ID is known. The kind is read first, and the form is
// opened after TRExecute has returned, so the query's transaction does not span the new form.
void TstcBilMunimentForm::BilAlterClick(Int64 vTag) {
    TvqeSession* session = ERPSession();
    if (session == nullptr || vTag == 0) return;
    Integer kind = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"BaltMuniment\" from \"BilAlters\" where \"BaltID\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), vTag);
        // With no matching row kind stays 0, and the test after the transaction then skips the
        // opening.
        if (Command.Execute(true) && !Command.Done()) kind = kvFields::ReadAsInteger(Command.Field("BaltMuniment"));
    });
    if (kind != 0) session->RunMuniment(kind, vTag);
}

// A refusal thrown by the grid is shown as an error box. An empty ID means there is no number to
// report, so the command ends without a message. The query and cancel commands work the same way.
void TstcBilMunimentForm::sfdaUploadPackageClick(TObject* /*Sender*/) {
    if (FItemsGrid == nullptr) return;
    LnkTold([this] {
        const std::string id = FItemsGrid->sfdaUploadPackage();
        if (!id.empty()) (void)prmEngines::MsgInformation("msgTransferID", "[%s]", {id});
    });
}

void TstcBilMunimentForm::sfdaQueryPackageClick(TObject* /*Sender*/) {
    if (FItemsGrid == nullptr) return;
    LnkTold([this] {
        const std::string id = FItemsGrid->sfdaQueryPackage();
        if (!id.empty()) (void)prmEngines::MsgInformation("msgTransferID", "[%s]", {id});
    });
}

void TstcBilMunimentForm::sfdaTransferCancelClick(TObject* /*Sender*/) {
    if (FItemsGrid == nullptr) return;
    LnkTold([this] {
        const std::string id = FItemsGrid->sfdaTransferCancel();
        // The cancellation reports its number under its own message, not the transfer message of
        // the upload and the query.
        if (!id.empty()) (void)prmEngines::MsgInformation("msgNotificationID", "[%s]", {id});
    });
}

void TstcBilMunimentForm::sfdaDownloadPackageClick(TObject* /*Sender*/) {
    std::string transfer;
    // Cancelling the prompt ends the command before the grid is asked.
    if (FItemsGrid == nullptr || !prmEngines::MsgInput(transfer, "msgEnterTransferID")) return;
    // The typed number is captured by reference, which holds because LnkTold runs the call before
    // it returns.
    LnkTold([&] { FItemsGrid->sfdaDownloadPackage(transfer); });
}

// Runs the report registered as repBonds for this bill. An unsaved bill has no ID to report on,
// and where no such report is registered the command does nothing.
void TstcBilMunimentForm::sfdaBondsClick(TObject* /*Sender*/) {
    TvqeSession* session = ERPSession();
    if (session == nullptr || ID() == 0 || session->Capsules() == nullptr) return;
    TSeedItem* seed = session->Capsules()->Find("repBonds");
    if (seed == nullptr) return;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Guid", TValue::From(std::string("SFDA")));
    params->AddValue("ID", TValue::From(ID()));
    params->AddValue("Run", TValue::From(true));
    (void)seed->Execute(params);
}

void TstcBilMunimentForm::KeyDown(Word& Key, TShiftState Shift) {
    // The base goes first and may use the key up by setting it to 0, in which case the F6 test
    // below no longer matches.
    TstcMunimentForm::KeyDown(Key, Shift);
    // Only the bare key counts; F6 with Shift, Ctrl or Alt is left to others.
    if (Key == cLnkF6 && Shift.Empty()) {
        // The key is cleared before the dialog opens, so it counts as handled and is not processed
        // further.
        Key = 0;
        SerialsClick(nullptr);
    }
}

void TstcBilMunimentForm::ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                                       bool& Handled) {
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind != nullptr && kind->UseLock() && !JurIsLocked()) return;
    TstcMunimentForm::ProcessEvent(EventName, Params, Handled);
    // The base has already had its turn with every event that gets here; past this line only the
    // insert event goes on, and only with a grid and parameters present.
    if (!rtl::SameText(EventName, cLnkInsertMaterial) || FItemsGrid == nullptr || !Params) return;
    TstcBilItemsGrid& grid = *FItemsGrid;
    if (grid.BtmElementCol == nullptr) return;
    // The row after the last line that names a material.
    Integer row = grid.RowCount();
    // Walks back from the end, so gaps between filled lines are kept. With ten rows and materials
    // in rows 0 to 2 it stops at 3; with no material it stops at 0.
    while (row > 0) {
        const TprmGridCell* cell = grid.BtmElementCol->GetCells(row - 1);
        if (cell != nullptr && cell->GetAsData() != 0) break;
        --row;
    }
    const Integer material = prmClasses::ParamAsInteger(Params->ItemOfName("ID"));
    const std::string name = prmClasses::ParamAsString(Params->ItemOfName("Name"));
    const Currency qnt = prmClasses::ParamAsCurrency(Params->ItemOfName("Qnt"));
    grid.SetActiveRow(row);
    grid.BtmElementCol->SetDataInfo(material, name);
    // Reporting the change runs the grid's own handling of a newly chosen material, which setting
    // the cell alone is not relied on to do.
    grid.CellChanged(grid.BtmElementCol, grid.BtmElementCol->ActiveCell());
    // The quantity follows the material, so its handling finds the line's material in place and
    // the entered quantity is not replaced by that of the step before.
    if (grid.QntCol != nullptr) {
        // The column writes to the active row, which the change handling above could have moved,
        // so it is set again.
        grid.SetActiveRow(row);
        grid.QntCol->SetAsCurrency(qnt);
        grid.CellChanged(grid.QntCol, grid.QntCol->ActiveCell());
    }
    // Reached only when a line was filled. The earlier returns leave the flag as the caller or the
    // base set it.
    Handled = true;
}
