// The agenda's menu seeds and the screens only they open.

#include "modules/agenda/agnSeeds.h"
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnEditCRM.h"
#include "modules/agenda/agnElements.h"
#include "modules/agenda/agnReports.h"

#include "core/model/vqeReports.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

// In this format nn stands for minutes, because mm is taken by the month; without an am/pm mark
// the hours run to 23, as in 14:07.
constexpr const char* sAgnSeedsDateFormat = "yyyy-mm-dd hh:nn";

// Returns the seed it was given, so a call can wrap Create directly. An empty parent leaves the
// seed without a menu.
TSeedItem* AgnSeedsPlace(TSeedItem* vSeed, std::string_view vCaption, const char* vParent) {
    vSeed->SetCaption(std::string(vCaption));
    vSeed->SetParent(vParent);
    vSeed->SetSecurityLevel(slNone);
    return vSeed;
}

// The agenda's seeds in the process-wide list while the library is loaded.
struct TAgnSeedsRegistrar {
    // The constructor of a global object does the registering, so loading the library is enough. A
    // null list is accepted by both functions.
    TAgnSeedsRegistrar() { agnSeeds::RegisterSeeds(prmEngines::SeedList()); }
    // The seeds must leave the list before the library goes, as they refer to form and report
    // classes that live in it.
    ~TAgnSeedsRegistrar() { agnSeeds::UnregisterSeeds(prmEngines::SeedList()); }
} gAgnSeedsRegistrar;

} // namespace

namespace agnSeeds {

void RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    // Each seed is created only if its name is not in the list yet, so a repeated call adds no
    // duplicates and leaves existing seeds as they are. The menu comes first because later seeds
    // name it as their parent.
    if (vSeeds->Find(MenuSeed) == nullptr)
        (void)TSeedItem::Create<TSubMenuSeed>(vSeeds, MenuSeed, std::string(MenuCaption), "", TSeedOptions{doSubMenu});
    if (vSeeds->Find(UserTasksSeed) == nullptr)
        AgnSeedsPlace(TSeedItem::Create<TprmSingleFormSeed>(vSeeds, UserTasksSeed,
                                                            TprmFormSeed::FormClassOf<TagnUserTasksForm>()),
                      UserTasksCaption, MenuSeed);
    // Run with a message only: it stays out of the menu.
    if (vSeeds->Find(ShowEmailSeed) == nullptr) {
        auto* seed =
            TSeedItem::Create<TprmFormSeed>(vSeeds, ShowEmailSeed, TprmFormSeed::FormClassOf<TagnShowEmailForm>());
        AgnSeedsPlace(seed, ShowEmailCaption, "");
        // The mail list it is given belongs to the grid that waits for it.
        seed->SetIsModal(true);
        seed->SetOptions(TSeedOptions{doInternal});
    }
    if (vSeeds->Find(CRMsSeed) == nullptr)
        AgnSeedsPlace(TSeedItem::Create<TagnCRMsSeed>(vSeeds, CRMsSeed), CRMsCaption, MenuSeed);
    if (vSeeds->Find(UserWorksSeed) == nullptr)
        AgnSeedsPlace(TSeedItem::Create<TprmSingleFormSeed>(vSeeds, UserWorksSeed,
                                                            TprmFormSeed::FormClassOf<TagnUserWorksForm>()),
                      UserWorksCaption, MenuSeed);
    if (vSeeds->Find(CRMBoardSeed) == nullptr)
        AgnSeedsPlace(TSeedItem::Create<TprmSingleFormSeed>(vSeeds, CRMBoardSeed,
                                                            TprmFormSeed::FormClassOf<TagnCRMBoardForm>()),
                      CRMBoardCaption, MenuSeed);
    if (vSeeds->Find(ContactsCardSeed) == nullptr)
        AgnSeedsPlace(TSeedItem::Create<TprmFormSeed>(vSeeds, ContactsCardSeed,
                                                      TprmFormSeed::FormClassOf<TagnContactsCardForm>()),
                      ContactsCardCaption, MenuSeed);
    if (vSeeds->Find(AddNewContactSeed) == nullptr)
        AgnSeedsPlace(TSeedItem::Create<TagnAddNewContactSeed>(vSeeds, AddNewContactSeed), AddNewContactCaption,
                      MenuSeed);
    // This submenu hangs under the agenda's menu and is itself the parent of the reports, so it is
    // made before them.
    if (vSeeds->Find(ReportsMenuSeed) == nullptr)
        (void)TSeedItem::Create<TSubMenuSeed>(vSeeds, ReportsMenuSeed, std::string(ReportsMenuCaption), MenuSeed,
                                              TSeedOptions{doSubMenu});
    // Adds one report under the reports menu unless its name is taken. The list is captured by
    // reference, which is fine as long as the lambda stays within this call.
    const auto report = [&](const char* vName, std::string_view vCaption, TvqReportClass vClass) {
        if (vSeeds->Find(vName) == nullptr)
            AgnSeedsPlace(TSeedItem::Create<TvqeReportSeed>(vSeeds, vName, std::move(vClass)), vCaption,
                          ReportsMenuSeed);
    };
    // A report added here also needs its name in UnregisterSeeds, or it stays in the list after
    // the library is unloaded.
    report(agnReports::ContactsReport, "جهات الاتصال", TvqReportClass::Of<TrepContacts>());
    report(agnReports::SMSsReport, "الرسائل القصيرة", TvqReportClass::Of<TrepSMSs>());
    report(agnReports::EmailsReport, "البريد الالكتروني", TvqReportClass::Of<TrepEmails>());
    report(agnReports::QueueReport, "تذاكر الانتظار", TvqReportClass::Of<TrepQueue>());
    report(agnReports::AppointmentsReport, "المواعيد", TvqReportClass::Of<TrepAppointments>());
    report(agnReports::WorkDataReport, "سجل الاعمال", TvqReportClass::Of<TrepWorkData>());
    report(agnReports::SupportsReport, "الدعم", TvqReportClass::Of<TrepSupports>());
    report(agnReports::ContactSupportsReport, "دعم جهات الاتصال", TvqReportClass::Of<TrepContactSupports>());
    report(agnReports::BillSupportsReport, "دعم الاشتراكات", TvqReportClass::Of<TrepBillSupports>());
    report(agnReports::CRMSReport, "المتابعات", TvqReportClass::Of<TrepCRMS>());
}

void UnregisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    // The names are in the exact reverse of the registration order, so children go before the
    // menus that hold them. For each name the list is walked from the end, because a deletion
    // shifts the later items down and a forward walk would skip one. The comparison ignores case
    // and does not stop at the first match, so duplicates go too.
    for (const char* name : {agnReports::CRMSReport, agnReports::BillSupportsReport, agnReports::ContactSupportsReport,
                             agnReports::SupportsReport, agnReports::WorkDataReport, agnReports::AppointmentsReport,
                             agnReports::QueueReport, agnReports::EmailsReport, agnReports::SMSsReport,
                             agnReports::ContactsReport, ReportsMenuSeed, AddNewContactSeed, ContactsCardSeed,
                             CRMBoardSeed, UserWorksSeed, CRMsSeed, ShowEmailSeed, UserTasksSeed, MenuSeed})
        for (Int64 i = vSeeds->Count() - 1; i >= 0; --i)
            if (rtl::SameText(vSeeds->Items(i)->Name(), name)) vSeeds->Delete(i);
}

} // namespace agnSeeds

// ---------------------------------------------------------------- tasks

TagnUserTasksForm::TagnUserTasksForm() : GridOwned(rtl::New<TagnTasksGrid>()), Grid(*GridOwned) {
    vqeDialogControls::Frame(*this, "agnUserTasksForm", agnSeeds::UserTasksCaption, 900, 560, false);
    agnDBForms::PlaceEdit(StateEdit, this, "StateEdit", "الحالة", 8, 8, 320, 60);
    // A changed state reads the list again at once; the check box below does the same.
    StateEdit.OnDataChanged = [this] { ReadTasks(); };
    ShowFinalCheck.SetName("ShowFinalCheck");
    ShowFinalCheck.SetParent(this);
    ShowFinalCheck.SetCaption("اظهار المهام المنتهية");
    ShowFinalCheck.SetBounds(344, 10, 240, 20);
    ShowFinalCheck.OnChange = [this] { ReadTasks(); };
    // Grid is a reference to the object GridOwned holds, so GridOwned must be initialised first
    // and live at least as long.
    Grid.SetName("Grid");
    Grid.SetParent(this);
    // The top of 40 leaves room for the filter row, and 40 + 520 reaches the form's height of 560.
    // Change these numbers together with the frame.
    Grid.SetBounds(0, 40, 900, 520);
    Grid.SetAlign(alBottom);
    // Mirroring works on positions already set, so it comes after the last control is placed.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnUserTasksForm::~TagnUserTasksForm() {
    BeforeDestruction();
    // The handlers capture this form. They are cleared before the controls are detached, so that a
    // late change cannot start a read on a form being destroyed.
    StateEdit.OnDataChanged = nullptr;
    ShowFinalCheck.OnChange = nullptr;
    // The controls belong to the form object and are destroyed with it, so they are taken out of
    // the window first.
    agnDBForms::Detach({&StateEdit, &ShowFinalCheck, &Grid});
}

void TagnUserTasksForm::DoStartUp() {
    TagnForm::DoStartUp();
    // The first read waits until the inherited start is done; the constructor only lays out the
    // controls.
    ReadTasks();
}

void TagnUserTasksForm::ReadTasks() {
    // Without an agenda agent the grid keeps what it shows.
    if (agnAgent() == nullptr) return;
    TManagedParams params;
    params.Force("FilterState").SetAsInteger(static_cast<Integer>(StateEdit.Data()));
    // The flag travels as the text True or False, not as a boolean, so whatever reads this
    // parameter has to expect a string.
    params.Force("ShowHideFinalTasks").SetAsString(ShowFinalCheck.Checked() ? "True" : "False");
    Grid.ReadData(params);
}

// ---------------------------------------------------------------- a message

TagnShowEmailForm::TagnShowEmailForm() : AttListOwned(rtl::New<TagnAttathemtsList>()), AttList(*AttListOwned) {
    vqeDialogControls::Frame(*this, "agnShowEmailForm", agnSeeds::ShowEmailCaption, 900, 640, false);
    agnDBForms::PlaceEdit(AddressEdit, this, "AddressEdit", "عنوان البريد", 8, 8, 640, 90);
    agnDBForms::PlaceEdit(SubjectEdit, this, "SubjectEdit", "الموضوع", 8, 38, 640, 90);
    agnDBForms::PlaceEdit(DateEdit, this, "DateEdit", "التاريخ", 8, 68, 640, 90);
    // The form only displays a message, so its three header fields take no typing.
    for (TprmEdit* edit : {&AddressEdit, &SubjectEdit, &DateEdit})
        edit->SetReadOnly(true);
    // The four numbers are left, top, right and bottom, unlike SetBounds, which takes width and
    // height. The list is therefore 236 wide and 84 high.
    agnDBForms::PlaceControl(AttList, this, "AttList", {656, 8, 892, 92});
    AttList.SetEnabled(false);
    agnDBForms::PlaceControl(WebBrowser, this, "WebBrowser", {0, 100, 900, 640});
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnShowEmailForm::~TagnShowEmailForm() {
    BeforeDestruction();
    agnDBForms::Detach({&AddressEdit, &SubjectEdit, &DateEdit, &AttList, &WebBrowser});
}

void TagnShowEmailForm::DoParamsUpdated() {
    TagnForm::DoParamsUpdated();
    const Int64 id = prmClasses::ParamAsInt64(Params()->ItemOfName("ID"));
    // The caller may hand over its own mail list. If the parameter is missing, or its object is of
    // another type, the cast yields null and ShowEmail loads a list itself.
    const IParamItem* emails = Params()->ItemOfName("Emails");
    (void)ShowEmail(id, emails != nullptr ? dynamic_cast<TEmailMessages*>(emails->GetAsObject()) : nullptr);
}

bool TagnShowEmailForm::ShowEmail(Int64 vID, TEmailMessages* vEmails) {
    // Reset first, so that after a failed call FID does not still name the previous message.
    FID = 0;
    if (vID == 0 || agnAgent() == nullptr) return false;
    // Declared outside the block below because vEmails may point into it until the end of the
    // method, where HitIsRead still uses it.
    std::unique_ptr<TEmailMessages> own;
    if (vEmails == nullptr) {
        own = rtl::New<TEmailMessages>();
        own->Reload();
        vEmails = own.get();
    }
    TEmailMessage* message = vEmails->Find(vID);
    // An ID that is not in the list ends here, before any control changes, so the form keeps its
    // old content.
    if (message == nullptr) return false;
    // Address, subject, body and attachments come from this object, while the date is taken from
    // the list's message.
    const TagnEmail email(vID);
    FID = vID;
    AddressEdit.SetText(email.Address);
    SubjectEdit.SetText(email.Subject);
    // A zero date means none is known; formatting it would show a misleading day, so the field
    // stays empty.
    DateEdit.SetText(message->Date().Value == 0 ? std::string()
                                                : rtl::FormatDateTime(sAgnSeedsDateFormat, message->Date()));
    SetCaption(std::string(agnSeeds::ShowEmailCaption) + " - " + email.Subject);
    // The same form can show a second message, so the attachments of the first have to go before
    // new ones are registered.
    AttList.Clear();
    AttList.RegisterDataAttachments(email.AttString());
    // An empty body loads a blank page, which also replaces whatever the browser showed before.
    WebBrowser.LoadHTML(email.Body.empty() ? std::string("<html><body></body></html>") : email.Body);
    // Comes last, so that only a message that was found and displayed is hit as read. With a list
    // from the caller it is the caller's own list that is told.
    vEmails->HitIsRead(vID);
    return true;
}

// ---------------------------------------------------------------- the CRM card

TagnCRMsSeed::TagnCRMsSeed(std::string vName)
    : TprmFormSeed(std::move(vName), TprmFormSeed::FormClassOf<TagnEditCRMForm>()) {
    SetIsModal(true);
}

void TagnCRMsSeed::DoEnumPrivileges(TSeedItem* vSeed, TCustomPrivileges* vItems) {
    TFormSeed::DoEnumPrivileges(vSeed, vItems);
    if (vItems == nullptr) return;
    // What the card checks on its seed: items and states made, items
    // changed, every mark; then the form's own and one per mark.
    for (const char* name : {"Insert", "Update", "Supervisor"})
        (void)vItems->ForceName(name);
    // The privileges of the form depend on an instance, so one is made just to be asked and is
    // destroyed on return without being shown.
    const std::unique_ptr<TagnCRMForm> form = std::make_unique<TagnCRMForm>();
    form->EnumPrivileges(vSeed, vItems);
}

void TagnCRMsSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    // Every early return below therefore reports failure, unless a card was opened and gave back a
    // nonzero result.
    vResult = false;
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return;
    // The session's copy of this seed holds the grants.
    const TSeedItem* grants = session->Capsules() != nullptr ? session->Capsules()->Find(Name()) : nullptr;
    // When the session has no copy of the seed, the checks run against this one.
    if (grants == nullptr) grants = this;
    // The ID decides between two paths: a nonzero one edits that item, and zero, or no parameters
    // at all, creates a new one.
    const Int64 id = vParams != nullptr ? prmClasses::ParamAsInt64(vParams->ItemOfName("ID")) : 0;
    if (id != 0) {
        // A missing Update grant does not stop the call; its negation is passed to DoEditCRM,
        // which handles the restriction.
        vResult = agnEditCRM::DoEditCRM(id, !session->IsAllow(grants, "Update"), nullptr) != 0;
        return;
    }
    // A click that opens nothing says why.
    const auto noMark = [] { (void)prmEngines::MsgInformation(prmLangs::_(agnSeeds::NoCrmMarkMsg)); };
    if (!session->IsAllow(grants, "Insert")) {
        noMark();
        return;
    }
    // Supervisor lifts the check per mark, but not the Insert check above.
    const bool every = session->IsAllow(grants, "Supervisor");
    TManagedParamsArray marks =
        prmDB::LookupRows(*session->Transaction(), TSQLName("CrmMarks"),
                          {TSQLName("CrmkID"), TSQLName("CrmkName"), TSQLName("CrmkIsState")}, TSQLName("CrmkID"));
    // The first usable mark wins. Say mark 1 is a state, 2 is not granted and 3 is granted: 1 and
    // 2 are passed over and the item is created with mark 3. With Supervisor it would be mark 2.
    for (TManagedParams& mark : marks) {
        // Marks flagged as states are not offered for new items, not even to a supervisor.
        if (mark.Find("CrmkIsState").AsBoolean()) continue;
        if (!every &&
            !session->IsAllow(grants, agnDBForms::MarkPrivilege(agnElements::ParamText(mark, "CrmkName"))))
            continue;
        // The loop ends after one attempt. If no item comes out of it, vResult is false and no
        // other mark is tried.
        vResult = agnEditCRM::DoCreateCRM(mark.Find("CrmkID").AsInteger(), rtl::Now(), 0, nullptr) != 0;
        return;
    }
    // Reached when no mark qualified, which includes an empty CrmMarks table.
    noMark();
}

// ---------------------------------------------------------------- works and CRM items

TagnUserWorksForm::TagnUserWorksForm() : GridOwned(rtl::New<TagnWorksGrid>()), Grid(*GridOwned) {
    vqeDialogControls::Frame(*this, "agnUserWorksForm", agnSeeds::UserWorksCaption, 900, 560, false);
    agnDBForms::PlaceEdit(DateEdit, this, "DateEdit", "التاريخ", 8, 8, 260, 60);
    // The date is set before the handler is attached, so the constructor does not trigger a read;
    // DoStartUp makes the first one.
    DateEdit.SetAsDate(rtl::Date());
    DateEdit.OnExitChanged = [this] { Grid.SetDate(DateEdit.AsDate()); };
    Grid.SetName("Grid");
    Grid.SetParent(this);
    Grid.SetBounds(0, 40, 900, 520);
    Grid.SetAlign(alBottom);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnUserWorksForm::~TagnUserWorksForm() {
    BeforeDestruction();
    // Cleared for the same reason as in the tasks form: the handler uses Grid, which is about to
    // be detached.
    DateEdit.OnExitChanged = nullptr;
    agnDBForms::Detach({&DateEdit, &Grid});
}

void TagnUserWorksForm::DoStartUp() {
    TagnForm::DoStartUp();
    // Passes today's date, set in the constructor, unless it was changed before the start. Without
    // an agent the grid gets no date here.
    if (agnAgent() != nullptr) Grid.SetDate(DateEdit.AsDate());
}

TagnCRMBoardForm::TagnCRMBoardForm() : GridOwned(rtl::New<TagnCRMsGrid>()), Grid(*GridOwned) {
    vqeDialogControls::Frame(*this, "agnCRMBoardForm", agnSeeds::CRMBoardCaption, 900, 600, false);
    ShowFinalCheck.SetName("ShowFinalCheck");
    ShowFinalCheck.SetParent(this);
    ShowFinalCheck.SetCaption("اظهار المنتهية");
    ShowFinalCheck.SetBounds(8, 10, 240, 20);
    ShowFinalCheck.OnChange = [this] { ReadCRMs(); };
    Grid.SetName("Grid");
    Grid.SetParent(this);
    // The grid starts below the check box, and 40 + 560 matches the frame height of 600.
    Grid.SetBounds(0, 40, 900, 560);
    Grid.SetAlign(alBottom);
    Grid.SetRowHeight(96);
    Grid.SetReadOnly(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnCRMBoardForm::~TagnCRMBoardForm() {
    BeforeDestruction();
    // The check box outlives this line by a moment, and its handler would otherwise still call
    // ReadCRMs.
    ShowFinalCheck.OnChange = nullptr;
    agnDBForms::Detach({&ShowFinalCheck, &Grid});
}

void TagnCRMBoardForm::DoStartUp() {
    TagnForm::DoStartUp();
    ReadCRMs();
}

void TagnCRMBoardForm::ReadCRMs() {
    // Called both at the start and on each change of the check box, so the guard for a missing
    // agent sits here and not in the callers.
    if (agnAgent() == nullptr) return;
    TManagedParams params;
    params.Force("ShowFinal").SetAsString(ShowFinalCheck.Checked() ? "True" : "False");
    Grid.ReadData(params);
}

// ---------------------------------------------------------------- contacts

TagnContactsCardForm::TagnContactsCardForm()
    : DescriptorsOwned(rtl::New<TagnCtsDescriptorsGrid>()), Descriptors(*DescriptorsOwned) {
    vqeDialogControls::Frame(*this, "agnContactsCardForm", agnSeeds::ContactsCardCaption, 560, 420, false);
    agnDBForms::PlaceEdit(CodeEdit, this, "CodeEdit", "الرمز", 8, 8, 300);
    // The edits are tied to columns by name; the table they belong to is set in InitDBInfo.
    CodeEdit.SetFieldText("ElmCode");
    agnDBForms::PlaceEdit(NameEdit, this, "NameEdit", "الاسم", 8, 38, 544);
    NameEdit.SetFieldText("ElmName");
    agnDBForms::PlaceEdit(ParentEdit, this, "ParentEdit", "المجموعة", 8, 68, 544);
    ParentEdit.SetLeach(lchParents);
    // Bound as data rather than text, because the column holds the key of the parent contact and
    // not its name.
    ParentEdit.SetFieldData("ElmParent");
    agnDBForms::PlaceEdit(LocationEdit, this, "LocationEdit", "الموقع", 8, 98, 544);
    LocationEdit.SetFieldText("ElmLocation");
    // Left, top, right and bottom again: within the 560 by 420 frame this leaves a margin of 8 on
    // the sides and at the bottom.
    agnDBForms::PlaceControl(Descriptors, this, "Descriptors", {8, 132, 552, 412});
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnContactsCardForm::~TagnContactsCardForm() {
    BeforeDestruction();
    agnDBForms::Detach({&CodeEdit, &NameEdit, &ParentEdit, &LocationEdit, &Descriptors});
}

void TagnContactsCardForm::InitDBInfo(TprmDBInfo& Info) {
    // Info receives plain pointers to this form's edits, so it must not be used after the form is
    // gone.
    Info.TableName = "Contacts";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    // A factory rather than an instance: each call makes a new search edit and hands its ownership
    // to the caller.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TagnContactsEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &ParentEdit;
}

void TagnContactsCardForm::DoParamsUpdated() {
    TagnDBForm::DoParamsUpdated();
    if (!Params()) return;
    const std::string text = prmClasses::ParamAsString(Params()->ItemOfName("EditText"));
    // With neither a text nor the New flag the card opens as usual. A text alone is enough to
    // start a new contact.
    if (text.empty() && !prmClasses::ParamAsBoolean(Params()->ItemOfName("New"))) return;
    // The new record has to be started before the name is filled in, as starting it afterwards
    // could wipe the text. With EditText "abc" the result is a new card named abc; with New alone
    // the name is not filled in.
    New();
    if (!text.empty()) NameEdit.SetText(text);
}

TagnAddNewContactSeed::TagnAddNewContactSeed(std::string vName)
    : TprmFormSeed(std::move(vName), TprmFormSeed::FormClassOf<TagnContactsCardForm>()) {
    // Shares its form with the contacts card seed, but runs it modally.
    SetIsModal(true);
    SetOptions(TSeedOptions{doInternal});
}

void TagnAddNewContactSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    // The caller's parameters are reused when given, so an EditText among them reaches the form.
    // The flag is then written into the caller's own object, not into a copy.
    std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
    params->GetParam("New")->SetAsBoolean(true);
    // The inherited method does the opening; the New flag set above is what
    // TagnContactsCardForm::DoParamsUpdated looks for.
    TprmFormSeed::DoExecute(params, vResult);
}
