// The unit vqeMuniments: the core's document kind, its seed and its properties dialog.

#include "core/session/vqeMuniments.h"

#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkFrames.h"

#include <deque>

// ---- TvqeMunimentItem ------------------------------------------------------------------

const TPropTable TvqeMunimentItem::Props{
    "TvqeMunimentItem",
    &TCustomMunimentItem::Props,
    {rtl::MakeProp("AutoPrint", &TvqeMunimentItem::AutoPrint, &TvqeMunimentItem::SetAutoPrint).WithDefault(false),
     rtl::MakeProp("ReportExt", &TvqeMunimentItem::ReportExt, &TvqeMunimentItem::SetReportExt),
     rtl::MakeProp("SupportLock", &TvqeMunimentItem::SupportLock, &TvqeMunimentItem::SetSupportLock).WithDefault(false),
     rtl::MakeProp("AutoLock", &TvqeMunimentItem::AutoLock, &TvqeMunimentItem::SetAutoLock).WithDefault(false),
     rtl::MakeProp("PrintAfterLock", &TvqeMunimentItem::PrintAfterLock, &TvqeMunimentItem::SetPrintAfterLock)
         .WithDefault(false),
     rtl::MakeProp("DenyPrintWithoutLock", &TvqeMunimentItem::DenyPrintWithoutLock,
                   &TvqeMunimentItem::SetDenyPrintWithoutLock)
         .WithDefault(false),
     rtl::MakeProp("PrintOnce", &TvqeMunimentItem::PrintOnce, &TvqeMunimentItem::SetPrintOnce).WithDefault(false),
     rtl::MakeProp("ClearanceAfterLock", &TvqeMunimentItem::ClearanceAfterLock,
                   &TvqeMunimentItem::SetClearanceAfterLock)
         .WithDefault(false),
     rtl::MakeProp("NewAfterOpen", &TvqeMunimentItem::NewAfterOpen, &TvqeMunimentItem::SetNewAfterOpen)
         .WithDefault(false),
     rtl::MakeProp("NewAfterPost", &TvqeMunimentItem::NewAfterPost, &TvqeMunimentItem::SetNewAfterPost)
         .WithDefault(false)},
    {}};

namespace {

// Built from the address of Props during static initialization. Props is defined above it in the
// same file and is therefore initialized first, so keep the two in that order.
const TPropTableRegistrar gItemTable(&TvqeMunimentItem::Props);

// Puts the ID back when a new kind's insert failed.
struct TNewIDGuard {
    TCustomMunimentItem& Item;
    // Off by default, so an update that fails leaves the kind's ID alone. Only the insert path
    // turns it on.
    bool Armed = false;
    ~TNewIDGuard() {
        // ID 0 is what marks a kind as new. If the sequence gave 57 and the insert then failed,
        // the ID goes back to 0 and the next Save inserts again instead of updating a row 57 that
        // does not exist.
        if (Armed) Item.SetID(0);
    }
};

} // namespace

// Narrows the base class's session by dynamic_cast, so a session of another class gives nullptr
// just as no session does. Callers have to test the result.
TvqeSession* TvqeMunimentItem::Session() const {
    return dynamic_cast<TvqeSession*>(TCustomMunimentItem::Session());
}

// The tests run left to right, so GetTransaction is asked only of a session whose database object
// exists and is connected.
TkvcSQLTransaction* TvqeMunimentItem::Transaction() const {
    TvqeSession* session = Session();
    return session != nullptr && session->GetDB() != nullptr && session->GetDB()->Connected()
               ? session->GetTransaction()
               : nullptr;
}

// The new ID, the insert or update and all parameter writes run inside one TRExecute call. An
// error raised in it passes on to the caller after the guard has put the ID right.
void TvqeMunimentItem::Save() {
    TvqeSession* session = Session();
    if (session == nullptr)
        throw EprmException(rtl::Format("Cannot save document kind \"%s\": it belongs to no session", {Name()}));
    // Stands outside the lambda on purpose: an exception that leaves TRExecute after the lambda
    // has ended still finds the guard armed.
    TNewIDGuard guard{*this};
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // Read once before SetID below changes the answer.
        const bool isNew = ID() == 0;
        if (isNew) {
            Command.SetSQLText("select nextval('SeqMunID')");
            if (!Command.Execute(true) || Command.Done())
                throw EprmException(rtl::Format("Cannot save document kind \"%s\": no new ID", {Name()}));
            // The ID is set on the item before the parameters are written, because the shared code
            // below takes ID() for the insert and the update alike.
            SetID(kvFields::ReadAsInteger(Command.Fields()->Items(0)));
            guard.Armed = true;
            // Both statements use the same parameter names, so one block of writes below serves
            // them. A new column needs a place in the insert's column list, in its values, in the
            // update and among the writes.
            Command.SetSQLText("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunCode\", \"MunCategory\", "
                               "\"MunDocType\", \"MunGuid\", \"MunOptions\", \"MunKind\", \"MunCosting\", \"MunData\", "
                               "\"MunColor\") values (?ID, ?Name, ?Code, ?Category, ?DocType, ?Guid, ?Options, ?Kind, "
                               "?Costing, cast(?Data as jsonb), ?Color)");
        } else {
            Command.SetSQLText("update \"Muniments\" set \"MunName\" = ?Name, \"MunCode\" = ?Code, \"MunCategory\" = "
                               "?Category, \"MunDocType\" = ?DocType, \"MunGuid\" = ?Guid, \"MunOptions\" = ?Options, "
                               "\"MunKind\" = ?Kind, \"MunCosting\" = ?Costing, \"MunData\" = cast(?Data as jsonb), "
                               "\"MunColor\" = ?Color where \"MunID\" = ?ID");
        }
        // The options as the settings give them now, as a reload will read them.
        TMunOptions* options = GetOptions();
        // Emptied first, so that an option a setting no longer yields does not linger. This has to
        // come before "MnoKind" and "MnoCosting" are read from the same object further down.
        options->Clear();
        EnumOptions(*options);
        kvFields::WriteAsInteger(Command.Param("ID"), ID());
        kvFields::WriteAsString(Command.Param("Name"), Name());
        kvFields::WriteAsString(Command.Param("Code"), Code());
        kvFields::WriteAsString(Command.Param("Category"), Category());
        kvFields::WriteAsInteger(Command.Param("DocType"), DocType());
        kvFields::WriteAsString(Command.Param("Guid"), Guid());
        kvFields::WriteAsString(Command.Param("Options"), VQLString());
        kvFields::WriteAsInteger(Command.Param("Kind"), options->GetAsInteger("MnoKind"));
        kvFields::WriteAsInteger(Command.Param("Costing"), options->GetAsInteger("MnoCosting"));
        // Sent as text; the cast in the SQL turns it into jsonb, so text that is not valid JSON
        // makes the statement fail.
        kvFields::WriteAsString(Command.Param("Data"), JsonData());
        // No colour is stored as a null, not as the number behind clNone.
        if (Color() == clNone)
            Command.Param("Color")->SetIsNull(true);
        else
            kvFields::WriteAsInteger(Command.Param("Color"), static_cast<Integer>(Color()));
        (void)Command.Execute(false);
    });
    // Reached only when TRExecute returned normally; from here on the new ID stays.
    guard.Armed = false;
}

// Unlike Save, which raises without a session, this returns quietly: a kind without a session
// cannot reach its row, and one with ID 0 has none.
void TvqeMunimentItem::Delete() {
    TvqeSession* session = Session();
    if (session == nullptr || ID() == 0) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("delete from \"Muniments\" where \"MunID\" = ?ID");
        kvFields::WriteAsInteger(Command.Param("ID"), ID());
        (void)Command.Execute(false);
    });
}

// Sets the number on the item first, so a kind without a session or ID still carries it in memory.
// Save leaves "MunNumber" out of its statements; this method is the one that writes it.
void TvqeMunimentItem::DoChangeNumber(const std::string& NewNumber) {
    SetNumber(NewNumber);
    TvqeSession* session = Session();
    if (session == nullptr || ID() == 0) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("update \"Muniments\" set \"MunNumber\" = ?Number where \"MunID\" = ?ID");
        // The column takes an integer while the item keeps the text as given: " 120 " is stored as
        // 120, and "A-7" as 0.
        kvFields::WriteAsInteger(Command.Param("Number"), rtl::StrToIntDef(rtl::Trim(NewNumber), 0));
        kvFields::WriteAsInteger(Command.Param("ID"), ID());
        (void)Command.Execute(false);
    });
}

// The seed gets the session this kind has at the time of the call. It may be nullptr, in which
// case DoEditMuniment on that seed returns false.
std::unique_ptr<TvqMunimentSeed> TvqeMunimentItem::MunimentSeedClass(const std::string& vName) const {
    auto seed = rtl::New<TvqeMunimentSeed>(vName);
    seed->SetSession(Session());
    return seed;
}

// ---- TvqeMunimentSeed ------------------------------------------------------------------

void TvqeMunimentSeed::Assign(const TSeedItem& Source) {
    TvqMunimentSeed::Assign(Source);
    // The session is taken over only from a seed of this class. Any other source leaves the one
    // already set.
    if (const auto* other = dynamic_cast<const TvqeMunimentSeed*>(&Source)) FSession = other->FSession;
}

// Hands on the name and the session only; the tag, by which DoEditMuniment finds the kind, is not
// copied here.
std::unique_ptr<TSeedItem> TvqeMunimentSeed::NewInstance() const {
    auto seed = rtl::New<TvqeMunimentSeed>(Name());
    seed->FSession = FSession;
    return seed;
}

// False covers every way of not editing: no session, nobody logged in, no administrator, an
// unknown kind, or a dialog closed without OK. Errors from saving are not turned into false but
// reach the caller.
bool TvqeMunimentSeed::DoEditMuniment() {
    const TUserItem* user = FSession != nullptr ? FSession->GetLoginUser() : nullptr;
    if (user == nullptr || !user->IsAdmin) return false;
    // The tag holds the kind's ID. It is looked up at each call, so the seed keeps no pointer to
    // an item that a reload of the kinds could replace.
    TCustomMunimentItem* item = FSession->Muniments().GetMunItem(static_cast<Integer>(Tag()));
    if (item == nullptr) return false;
    auto form = TvqAutoForm::CreateNew<TvqeMunPropsForm>(item);
    // Nothing is written to the kind before this point: the printing page's edits live in its
    // controls until Apply, so Cancel needs no undo.
    if (form->ShowNow() != mrOk) return false;
    form->Apply();
    return true;
}

// ---- the properties dialog -------------------------------------------------------------

namespace {

// The printing page derives its own size from these two values, so a change here moves its
// controls too.
constexpr Integer PropsWidth = 560;
constexpr Integer PropsHeight = 420;

void PlaceButton(TprmImageButton& vButton, TWinControl* vParent, const std::string& vName, const std::string& vCaption,
                 Integer vModalResult, Integer vLeft, const std::string& vIcon) {
    vButton.SetName(vName);
    vButton.SetParent(vParent);
    vButton.SetCaption(prmLangs::_(vCaption));
    vButton.SetModalResult(vModalResult);
    // With a height of 420 the buttons start at 384 and end at 411. The page control ends at 376
    // (6 + 370), which leaves 8 pixels between them.
    vButton.SetBounds(vLeft, PropsHeight - 36, 110, 27);
    vButton.SetHotColor(clHighlight);
    vButton.Loaded();
    vButton.SetImageIndex(prmEngines::AppRes()->FindIconIndex(vIcon, ""));
}

// Walks down the control tree, setting each child before its own children. The mode of vParent
// itself is not touched; that is up to the caller.
void SetTreeBiDiMode(const TWinControl& vParent, TBiDiMode vMode) {
    for (int i = 0; i < vParent.ControlCount(); ++i) {
        TControl* control = vParent.Controls(i);
        control->SetBiDiMode(vMode);
        if (const auto* container = dynamic_cast<const TWinControl*>(control)) SetTreeBiDiMode(*container, vMode);
    }
}

} // namespace

// Keeps a plain pointer, so the kind has to outlive the dialog. Null is allowed: the caption then
// shows empty brackets and Apply saves nothing. The controls are built in InitControls, not here.
TvqeMunPropsForm::TvqeMunPropsForm(TCustomMunimentItem* vMuniment) : FMuniment(vMuniment) {}

TvqeMunPropsForm::~TvqeMunPropsForm() {
    // The pages go before the dialog's other controls.
    FPages.clear();
    // FPages holds plain pointers to pages that were handed over to this control, hence the list
    // is emptied before they are destroyed.
    FPageControl.reset();
}

void TvqeMunPropsForm::InitControls() {
    SetName("_MunPropsForm");
    SetCaption(rtl::Format("%s [%s]", {prmLangs::_("خصائص نوع المستند"), FMuniment ? FMuniment->Name() : ""}));
    SetBorderStyle(bsDialog);
    SetClientSize(PropsWidth, PropsHeight);
    // The dialog is laid out right to left and mirrored below when the
    // language reads the other way. Its name keeps the language supports
    // from turning it, so the direction the form was made with (the
    // language's) is kept here.
    const TBiDiMode reading = BiDiMode();
    SetBiDiMode(bdRightToLeft);
    SetColor(clBtnFace);
    SetPosition(poScreenCenter);

    FPageControl = std::make_unique<TprmPageControl>();
    FPageControl->SetName("PagesCtrl");
    FPageControl->SetParent(this);
    FPageControl->SetBounds(6, 6, PropsWidth - 12, PropsHeight - 50);
    FPageControl->Items().BeginUpdate();
    const std::string guid = FMuniment != nullptr ? FMuniment->Guid() : std::string();
    TStringList* supports = vqClasses::MunFormSupports();
    // Each entry pairs a Guid with a page class name. The loop runs to the end instead of stopping
    // at the first hit, since one Guid may be listed several times: two entries give two pages.
    for (Integer i = 0; i < supports->Count(); ++i) {
        if (!rtl::SameText(supports->Names(i), guid)) continue;
        // A name without a registered page class is skipped, so the dialog still opens with its
        // other pages.
        if (const TCustomMunFormClass* pageClass = vqClasses::MunFormClasses()->Find(supports->ValueFromIndex(i)))
            AddPage(pageClass->CreateWithItem(FMuniment));
    }
    // Described on the spot with its own factory, so that the printing page is created and bound
    // to the kind through CreateWithItem just like the registered ones, without needing an entry
    // in their list.
    const TCustomMunFormClass printing{
        "TvqePrintMunPropsForm",
        [] { return std::unique_ptr<TCustomMunForm>(std::make_unique<TvqePrintMunPropsForm>()); }};
    AddPage(printing.CreateWithItem(FMuniment));
    FPageControl->Items().EndUpdate();
    // Shows the first registered page, or the printing page when the Guid has none.
    FPageControl->SetPageIndex(0);

    FOkBtn = std::make_unique<TprmImageButton>();
    // Right-to-left layout: OK spans 438 to 548, which leaves 12 pixels to the right edge, and
    // Cancel spans 320 to 430, 8 pixels further left.
    PlaceButton(*FOkBtn, this, "OkBtn", "موافق", mrOk, PropsWidth - 122, "Ok");
    FCloseBtn = std::make_unique<TprmCloseBtn>();
    PlaceButton(*FCloseBtn, this, "CloseBtn", "الغاء", mrCancel, PropsWidth - 240, "Cancel");
    // Mirroring has to wait until the pages and both buttons exist. Afterwards OK stands at the
    // left edge instead of the right.
    if (reading != bdRightToLeft) {
        tkFrames::FlipChildControls(*this, true);
        SetBiDiMode(reading);
    }
    // The pages were added while the form was still right to left and took that mode in AddPage;
    // this pass gives them the final one.
    SetTreeBiDiMode(*this, BiDiMode());
}

void TvqeMunPropsForm::BiDiModeChanged() {
    TvqAutoForm::BiDiModeChanged();
    SetTreeBiDiMode(*this, BiDiMode());
}

// Takes ownership of the page and passes it to the page control. The plain pointer is fetched
// first, because vPage is empty after the move.
void TvqeMunPropsForm::AddPage(std::unique_ptr<TCustomMunForm> vPage) {
    TCustomMunForm* page = vPage.get();
    page->SetBiDiMode(BiDiMode());
    TprmPageItem* item = FPageControl->Items().AddControl(std::move(vPage));
    item->SetCaption(page->DisplayText());
    item->SetName(page->ClassName());
    FPages.push_back(page);
}

// Every page writes into the kind before the single Save, so one statement stores the changes of
// all pages together.
void TvqeMunPropsForm::Apply() {
    for (TCustomMunForm* page : FPages)
        page->WriteData();
    if (FMuniment != nullptr) FMuniment->Save();
}

// ---- the printing page -----------------------------------------------------------------

namespace {

// One row per check box, with pointers to the getter and setter, so that building, reading and
// writing the page can all loop over the same table.
struct TPrintSetting {
    const char* Name;
    const char* Caption;
    bool (TvqeMunimentItem::*Get)() const;
    void (TvqeMunimentItem::*Set)(bool);
};

// Check boxes and rows are matched by position alone. A row added here gets its box, its reading
// and its writing without further code, provided the constructor, ReadData and WriteData keep
// walking the table in this order.
const TPrintSetting PrintSettings[] = {
    {"AutoPrintChk", "طباعة تلقائية بعد الحفظ", &TvqeMunimentItem::AutoPrint, &TvqeMunimentItem::SetAutoPrint},
    {"PrintAfterLockChk", "طباعة بعد القفل", &TvqeMunimentItem::PrintAfterLock, &TvqeMunimentItem::SetPrintAfterLock},
    {"DenyPrintWithoutLockChk", "منع الطباعة قبل القفل", &TvqeMunimentItem::DenyPrintWithoutLock,
     &TvqeMunimentItem::SetDenyPrintWithoutLock},
    {"PrintOnceChk", "الطباعة مرة واحدة فقط", &TvqeMunimentItem::PrintOnce, &TvqeMunimentItem::SetPrintOnce},
    {"SupportLockChk", "يدعم قفل المستند", &TvqeMunimentItem::SupportLock, &TvqeMunimentItem::SetSupportLock},
    {"AutoLockChk", "قفل تلقائي بعد الحفظ", &TvqeMunimentItem::AutoLock, &TvqeMunimentItem::SetAutoLock},
    {"ClearanceAfterLockChk", "اعتماد الفاتورة الإلكترونية بعد القفل", &TvqeMunimentItem::ClearanceAfterLock,
     &TvqeMunimentItem::SetClearanceAfterLock},
    {"NewAfterOpenChk", "مستند جديد عند الفتح", &TvqeMunimentItem::NewAfterOpen, &TvqeMunimentItem::SetNewAfterOpen},
    {"NewAfterPostChk", "مستند جديد بعد الحفظ", &TvqeMunimentItem::NewAfterPost, &TvqeMunimentItem::SetNewAfterPost},
};

constexpr Integer PageWidth = PropsWidth - 24;

} // namespace

TvqePrintMunPropsForm::TvqePrintMunPropsForm() {
    SetName("_PrintMunPropsForm");
    SetCaption(prmLangs::_("الطباعة والقفل"));
    SetBiDiMode(bdRightToLeft);
    SetColor(clWhite);
    SetClientSize(PageWidth, PropsHeight - 90);
    Integer top = 12;
    for (const TPrintSetting& setting : PrintSettings) {
        auto check = std::make_unique<TprmCheckBox>();
        check->SetName(setting.Name);
        check->SetParent(this);
        check->SetCaption(prmLangs::_(setting.Caption));
        // The page is 536 wide, so a box spans 204 to 524 and ends 12 pixels from the right edge.
        check->SetBounds(PageWidth - 332, top, 320, 22);
        // The plain pointer is stored before the next line moves the box into FOwnedChecks, which
        // owns it.
        FChecks.push_back(check.get());
        FOwnedChecks.push_back(std::move(check));
        top += 28;
    }
    FReportExtLbl = std::make_unique<TLabel>();
    FReportExtLbl->SetName("ReportExtLbl");
    FReportExtLbl->SetParent(this);
    FReportExtLbl->SetCaption(prmLangs::_("نموذج الطباعة"));
    FReportExtLbl->SetAlignment(taRightJustify);
    // Nine rows of 28 starting at 12 bring top to 264, so the label starts at 272 and the edit
    // below ends at 294 on a page 330 high. One more setting still fits; a second would push the
    // edit past the bottom.
    FReportExtLbl->SetBounds(PageWidth - 132, top + 8, 120, 22);
    FReportExtEdit = std::make_unique<TprmEdit>();
    FReportExtEdit->SetName("ReportExtEdit");
    FReportExtEdit->SetParent(this);
    FReportExtEdit->SetBounds(PageWidth - 352, top + 6, 212, 24);
}

TvqePrintMunPropsForm::~TvqePrintMunPropsForm() {
    FChecks.clear();
}

void TvqePrintMunPropsForm::ReadData() {
    TvqeMunimentItem* item = GetMuniment();
    // Steps along with the boxes. Without a kind the increment in the loop is never evaluated, and
    // every box is simply unchecked.
    const TPrintSetting* setting = PrintSettings;
    for (TprmCheckBox* check : FChecks)
        check->SetChecked(item != nullptr && (item->*(setting++)->Get)());
    FReportExtEdit->SetText(item != nullptr ? item->ReportExt() : std::string());
}

void TvqePrintMunPropsForm::WriteData() {
    TvqeMunimentItem* item = GetMuniment();
    // A locked page leaves the kind's settings as they are, even though Apply calls this for every
    // page.
    if (item == nullptr || Locked()) return;
    // FChecks was filled by one pass over PrintSettings, so both have the same length and this
    // pointer cannot run past the table.
    const TPrintSetting* setting = PrintSettings;
    for (const TprmCheckBox* check : FChecks)
        (item->*(setting++)->Set)(check->Checked());
    // Blanks at the ends are dropped; an entry of blanks alone becomes an empty name.
    item->SetReportExt(rtl::Trim(FReportExtEdit->Text()));
}

// ---- registration ------------------------------------------------------------------------

namespace vqeMuniments {

void EnsureKindPropTable(const std::string& vClassName) {
    // A class with its own table keeps it, and a second call for the same name adds nothing.
    if (rtl::FindPropTable(vClassName) != nullptr) return;
    // The tables live for the process, as the registry keeps their addresses.
    static std::deque<TPropTable> tables;
    // push_back on a deque does not move the elements already there, so addresses registered
    // earlier stay valid. A vector could reallocate and leave the registry with dangling pointers.
    tables.push_back(TPropTable{vClassName, &TvqeMunimentItem::Props, {}, {}});
    rtl::RegisterPropTable(&tables.back());
}

} // namespace vqeMuniments
