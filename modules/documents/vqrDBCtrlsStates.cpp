// The state-management forms' registry and base.

#include "modules/documents/ApplyDocState.h"
#include "modules/documents/vqrDBCtrlsWorkflow.h"

#include "modules/documents/vqrClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkMenus.h"

#include <algorithm>

namespace {

// The captions of the side links.
constexpr std::string_view vqrStatesMovesLabel = "العمليات";
constexpr std::string_view vqrStatesStagesLabel = "المراحل";
constexpr std::string_view vqrStatesToolsLabel = "ادوات";
constexpr std::string_view vqrStatesLinksLabel = "روابط";

// Every windowed control of vParent and below without tab stops.
void vqrStatesNoTabStops(TWinControl& vParent) {
    for (Integer i = 0; i < vParent.ControlCount(); ++i)
        if (auto* control = dynamic_cast<TWinControl*>(vParent.Controls(i))) {
            // A child control without a window of its own fails the cast above and is passed over.
            // A windowed one loses its own tab stop, then its children lose theirs, to any depth.
            control->SetTabStop(false);
            vqrStatesNoTabStops(*control);
        }
}

} // namespace

// ---------------------------------------------------------------- TvqrManageStates

TvqrManageStates& vqrManageStates() {
    static TvqrManageStates states;
    return states;
}

// Takes the first entry with this Guid, or null when none matches. The pointer leads into FItems,
// so a later Register or Unregister may leave it dangling; Manage uses it at once, to create the
// form, and not after the modal run.
const TvqrManageStates::TItem* TvqrManageStates::FindManager(const std::string& vGuid) const {
    for (const TItem& item : FItems)
        if (item.Guid == vGuid) return &item;
    return nullptr;
}

// Appends without looking for the Guid first: with two entries for one Guid, FindManager keeps
// returning the older one, and Unregister removes both.
void TvqrManageStates::Register(std::string vGuid, TvqrManageStatesFormClass vCreate) {
    FItems.push_back({std::move(vGuid), std::move(vCreate)});
}

void TvqrManageStates::Unregister(const std::string& vGuid) {
    std::erase_if(FItems, [&](const TItem& vItem) { return vItem.Guid == vGuid; });
}

// Runs one record's form from check-out to release. The result is true only for a form closed with
// mrOk, and only then does this run call the callback; a missing agent, a refused check-out, an
// unknown Guid or a cancelled form gives false.
bool TvqrManageStates::Manage(const TDocStateInfo& vInfo, TvqrManageStatesCallback vCallback) {
    TvqrAgent* agent = vqrAgent();
    if (agent == nullptr) return false;
    if (!agent->UserLockMuniment(vInfo.Muniment, vInfo.RefID, vInfo.Name)) {
        (void)prmClasses::MsgBox()->MsgError(prmLangs::_("messages->msgDocLocked"));
        return false;
    }
    // Released whatever happens next.
    struct TRelease {
        // The agent is asked for again, since the one from the start may be gone after the modal
        // run. Errors stop here because an exception leaving a destructor would end the program.
        ~TRelease() {
            try {
                if (TvqrAgent* open = vqrAgent()) (void)open->UserUnLockMuniment();
            } catch (const std::exception& e) {
                (void)prmClasses::LogErr(std::string("Cannot release the check-out: ") + e.what());
            }
        }
    };
    std::optional<TDocStateInfo> next;
    Integer result = mrNone;
    {
        // Declared before the guard that frees the form and so destroyed after it: the form goes
        // first, then the check-out. The early return for an unknown Guid passes through it too.
        const TRelease release;
        const TItem* item = FindManager(vInfo.Guid);
        if (item == nullptr) return false;
        TvqrManageStatesForm* form = item->Create();
        struct TFree {
            TCustomForm* Form;
            ~TFree() {
                if (Application() != nullptr) Application()->FreeForm(Form);
                (void)rtl::ProcessPending();
            }
        } freeing{form};
        // SetInfo comes last of the preparations because it builds the side links; the callback
        // and the seed name are in place by then.
        form->SetCallback(vCallback);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        if (TvqeSession* session = vqeSession())
            params->AddValue("SeedName", TValue::From(session->FindSeedName(vInfo.Muniment)));
        form->UpdateParams(params);
        form->SetInfo(vInfo);
        result = form->ShowModal();
        // Copied while the form still exists; the guard frees it at the closing brace.
        next = form->NextLink();
    }
    // A link chosen: its record's run starts once this one has ended and its
    // check-out is released, with the first run's callback.
    if (next)
        TThread::Queue([info = *next, vCallback] { (void)vqrManageStates().Manage(info, vCallback); });
    // A chosen link closes the form with mrCancel, so this run ends here with false and without
    // its callback, while the linked record's run waits in the queue.
    if (result != mrOk) return false;
    if (vCallback) vCallback();
    return true;
}

// ---------------------------------------------------------------- TvqrManageStatesForm

TvqrManageStatesForm::TvqrManageStatesForm() : FStagesPopupMenu(std::make_unique<TPopupMenu>()) {
    SetPosition(poScreenCenter);
}

TvqrManageStatesForm::~TvqrManageStatesForm() = default;

// Loaded on first use and kept for the life of the form. The move links carry positions in this
// list as their tags, so reloading it between building the links and a click could make the click
// pick another route.
TDctRoutes& TvqrManageStatesForm::UserRoutes() {
    if (FUserRoutes == nullptr) {
        FUserRoutes = rtl::New<TDctRoutes>();
        FUserRoutes->Load();
    }
    return *FUserRoutes;
}

// The order matters: DoBuildLinks works from FDocInfo and gives up while ID() is 0, so the record
// and its ID must both be set before BuildLinks at the end.
void TvqrManageStatesForm::SetInfo(const TDocStateInfo& vInfo) {
    FDocInfo = vInfo;
    // The stored copy names no manager; ApplyDocStateClick puts this form into the copy it sends
    // with a move.
    FDocInfo.Manager = nullptr;
    UpdateReadOnly(true);
    TvqeSession* session = vqeSession();
    const std::string kind = session != nullptr ? session->Muniments().GetMunName(vInfo.Muniment) : std::string();
    SetCaption(rtl::Format("%s [%d]", {kind, vInfo.RefID}));
    DoDocInfoChanged();
    SetID(vInfo.RefID);
    vqrStatesNoTabStops(*this);
    BuildLinks(DBState());
}

void TvqrManageStatesForm::DoGatherIDSQL(TSQLGather& vGather, TprmIDWay vWay) {
    TvqrDBForm::DoGatherIDSQL(vGather, vWay);
    vGather.FilterNumber(TSQLName(IDField()), FDocInfo.RefID, "=", "and");
}

// Approve is tested first and wins when a route carries both flags; a route with neither gets an
// empty name.
std::string TvqrManageStatesForm::MoveIconName(const TDctRoute& vRoute) {
    return vRoute.AcssIsApprove ? "ok" : vRoute.AcssIsDeny ? "cancel" : "";
}

// The check-out is verified again at the click, since it can be lost while the form is open. The
// form then closes with mrOk although no move was made, so Manage runs its callback just as after
// a written move.
void TvqrManageStatesForm::ApplyDocStateClick(TToolLink* Sender) {
    TvqrAgent* agent = vqrAgent();
    if (agent == nullptr || !agent->UserCheckMunLocked(FDocInfo.Muniment, FDocInfo.RefID)) {
        (void)prmClasses::MsgBox()->MsgError(prmLangs::_(std::string(ApplyDocState::LostCheckOutMessage)));
        SetModalResult(mrOk);
        return;
    }
    // The tag is the route's position in UserRoutes(); a missing sender becomes -1 and fails the
    // range test like a position beyond the end.
    const Int64 index = Sender != nullptr ? Sender->Tag() : -1;
    if (index < 0 || index >= UserRoutes().Count()) return;
    const TDctRoute* route = UserRoutes().Items(Integer(index));
    TDocStateInfo move = FDocInfo;
    move.ToStage = route->DraStage;
    move.Caption = route->DraName;
    move.Sign = route->DraSign;
    move.DscGroup = route->DraDscGroup;
    move.ActionGuid = route->DraActionGuid;
    move.Manager = this;
    if (ApplyDocState::DoApplyDocState(move)) SetModalResult(mrOk);
}

void TvqrManageStatesForm::ShowDocStateClick(Int64 vStageID, const std::string& vCaption) {
    TDocStateInfo shown = FDocInfo;
    shown.StageID = vStageID;
    shown.Caption = vCaption;
    (void)ApplyDocState::DoShowDocState(shown);
}

// The administrator test is made here as well as where the link is offered. The tag is the DstmID
// of the last stage item, and the rebuild at the end reads the remaining items afresh.
void TvqrManageStatesForm::DeleteDocStageClick(TToolLink* Sender) {
    if (Sender == nullptr || !IsAdminUser()) return;
    if (!prmClasses::MsgBox()->MsgYes(prmLangs::_("archives->msgDeleteStage"))) return;
    if (TvqrAgent* agent = vqrAgent()) agent->DeleteDocStageItem(Sender->Tag());
    BuildLinks(DBState());
}

void TvqrManageStatesForm::LinkClick(TToolLink* Sender) {
    // Link tags count from 1, so that 0 can stand for a missing sender: tag 3 picks FLinks[2].
    const Int64 position = Sender != nullptr ? Sender->Tag() : 0;
    if (position <= 0 || position > Int64(FLinks.size())) return;
    FNextLink = FLinks[size_t(position - 1)];
    SetModalResult(mrCancel);
}

void TvqrManageStatesForm::DoBuildLinks(TprmDBState State) {
    TvqrDBForm::DoBuildLinks(State);
    // The menu and FLinks are emptied before the early returns, so a form without a record or a
    // transaction keeps no entries of the previous build.
    FStagesPopupMenu->Items().Clear();
    FLinks.clear();
    if (ID() == 0) return;
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr) return;

    // The moves the user's routes allow from the record's stage.
    bool moves = false;
    TDctRoutes& routes = UserRoutes();
    for (Integer i = 0; i < routes.Count(); ++i) {
        const TDctRoute* route = routes.Items(i);
        // A route without a name is left out as well, having nothing to show. The link's tag is
        // the position among all routes, gaps included: if only routes 1 and 3 match, their links
        // carry 1 and 3, not 0 and 1.
        if (!route->IsUserStage || route->DtrType != FDocInfo.DocType || route->DtrStage != FDocInfo.Stage ||
            route->DraName.empty())
            continue;
        if (!moves) (void)RegisterToolLabel(std::string(vqrStatesMovesLabel));
        moves = true;
        const std::string icon = MoveIconName(*route);
        (void)RegisterToolLink(rtl::Format("%s [ %s ]{$t-}", {route->DraName, route->DraStageName}),
                               [this](TToolLink* Sender) { ApplyDocStateClick(Sender); }, Int64(i), true, icon);
    }

    // The stage items, by the stage each left and the sign given.
    struct TStageItem {
        Int64 ID;
        std::string Caption;
    };
    // Collected inside the transaction and turned into menu entries and links afterwards. The
    // order by DstmID puts the item with the highest ID last, which the deletion link below relies
    // on.
    std::vector<TStageItem> items;
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select \"DstmID\", \"AcsName\", \"AcssName\" from \"DocStageItems\"\r\n"
            "left join \"ArcStages\" on \"AcsID\" = \"DstmPriorStage\"\r\n"
            "left join \"AcsSigns\" on \"AcssID\" = \"DstmSign\"\r\n"
            "where \"DstmMuniment\" = ?DstmMuniment and \"DstmRefID\" = ?DstmRefID\r\norder by \"DstmID\"");
        kvFields::WriteAsInteger(command->Param("DstmMuniment"), FDocInfo.Muniment);
        kvFields::WriteAsInt64(command->Param("DstmRefID"), FDocInfo.RefID);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            std::string caption = kvFields::ReadAsString(command->Field("AcsName"));
            const std::string sign = kvFields::ReadAsString(command->Field("AcssName"));
            // The left joins keep items whose stage or sign is missing. Stage "Draft" with sign
            // "Approved" reads as the two names joined by a dash; without a sign it stays "Draft".
            if (!sign.empty()) caption += " \xE2\x80\x93 " + sign;
            items.push_back({kvFields::ReadAsInt64(command->Field("DstmID")), caption});
        }
    });
    if (!items.empty()) {
        (void)RegisterToolLabel(std::string(vqrStatesStagesLabel));
        for (const TStageItem& item : items) {
            auto menuItem = std::make_unique<TMenuItem>();
            menuItem->SetCaption(item.Caption);
            menuItem->SetTag(item.ID);
            // The menu entry's caption can be handed on as it stands, while the tool links below
            // capture the bare text, because their own caption carries a suffix.
            menuItem->OnClick = [this](TMenuItem* Sender) { ShowDocStateClick(Sender->Tag(), Sender->Caption()); };
            (void)FStagesPopupMenu->Items().Add(std::move(menuItem));
        }
        for (const TStageItem& item : items)
            (void)RegisterToolLink(
                item.Caption + "{$t-}",
                [this, caption = item.Caption](TToolLink* Sender) { ShowDocStateClick(Sender->Tag(), caption); },
                item.ID);
    }

    // Tools: only the last stage item may be deleted, by an administrator.
    (void)RegisterToolLabel(std::string());
    (void)RegisterToolLabel(std::string(vqrStatesToolsLabel));
    if (IsAdminUser() && !items.empty())
        (void)RegisterToolLink(rtl::Format("%s [ %s ]{$t-}", {prmLangs::_("defaults->msgDelete"), items.back().Caption}),
                               [this](TToolLink* Sender) { DeleteDocStageClick(Sender); }, items.back().ID, true, {},
                               {}, clMaroon);

    // The records of the same journal family, the record itself left out.
    if (FDocInfo.JurID == 0) return;
    TvqrWorkflowStatement statement = routes.SelectDocLinks(FDocInfo.JurID);
    statement.Gather.FilterCustom("\"DwfID\" <> %d", {FDocInfo.RefID});
    // Filled in step with FLinks, so captions[i] belongs to FLinks[i]; a row added to one without
    // the other would make a click open the wrong record.
    std::vector<std::string> captions;
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(statement.SQL().str());
        statement.BindParams(*command);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            TDocStateInfo link;
            link.JurID = kvFields::ReadAsInt64(command->Field("DwfJournal"));
            link.Guid = kvFields::ReadAsString(command->Field("DwfGuid"));
            link.Muniment = kvFields::ReadAsInteger(command->Field("DwfMuniment"));
            link.RefID = kvFields::ReadAsInt64(command->Field("DwfID"));
            link.Name = kvFields::ReadAsString(command->Field("DwfName"));
            link.DocType = kvFields::ReadAsInteger(command->Field("DwfDocType"));
            link.User = kvFields::ReadAsInteger(command->Field("DwfUser"));
            link.Stage = kvFields::ReadAsInteger(command->Field("DwfStage"));
            FLinks.push_back(link);
            captions.push_back(rtl::Format("%s [ %s-%s ]%s", {kvFields::ReadAsString(command->Field("DwfMunName")),
                                                             kvFields::ReadAsString(command->Field("DwfStageName")),
                                                             kvFields::ReadAsString(command->Field("DwfStageSignName")),
                                                             std::string("{$t-}")}));
        }
    });
    if (FLinks.empty()) return;
    (void)RegisterToolLabel(std::string());
    (void)RegisterToolLabel(std::string(vqrStatesLinksLabel));
    for (size_t i = 0; i < captions.size(); ++i)
        (void)RegisterToolLink(captions[i], [this](TToolLink* Sender) { LinkClick(Sender); }, Int64(i + 1));
}
