// The framework form of the unit prmCtrls.

#include "framework/controls/prmCtrls.h"

#include "framework/objects/prmUtilsDesktop.h"
#include "framework/params/pmpClassesPool.h"

#include <QEvent>
#include <QIcon>
#include <QWidget>

#include <utility>

namespace {

constexpr Word VK_F5 = 0x74;
constexpr Word VK_SPACE = 0x20;

// Hands the bus's events to the form while the form lives.
class TFormEventer : public IEventer {
public:
    explicit TFormEventer(TprmForm* vForm) : FForm(vForm) {}
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& Handled) override {
        if (FForm) FForm->ProcessEvent(EventName, Params, Handled);
    }
    void Detach() { FForm = nullptr; }

private:
    TprmForm* FForm;
};

// The window's hide and caption-change events.
class TWindowWatcher : public QObject {
public:
    TWindowWatcher(std::function<void()> vOnHide, std::function<void()> vOnTitle)
        : FOnHide(std::move(vOnHide)), FOnTitle(std::move(vOnTitle)) {}

protected:
    bool eventFilter(QObject* /*Watched*/, QEvent* Event) override {
        if (Event->type() == QEvent::Hide)
            FOnHide();
        else if (Event->type() == QEvent::WindowTitleChange)
            FOnTitle();
        return false;
    }

private:
    std::function<void()> FOnHide;
    std::function<void()> FOnTitle;
};

} // namespace

namespace prmCtrls {

namespace {
TFormLanguageHooks& InstalledLanguageHooks() {
    static TFormLanguageHooks hooks;
    return hooks;
}
} // namespace

TFormLanguageHooks SetFormLanguageHooks(TFormLanguageHooks vHooks) {
    return std::exchange(InstalledLanguageHooks(), std::move(vHooks));
}

const TFormLanguageHooks& FormLanguageHooks() {
    return InstalledLanguageHooks();
}

} // namespace prmCtrls

// ---------------------------------------------------------------- construction

TprmForm::TprmForm() : FParams(prmClasses::MakeParams()), FSelfRef(std::make_shared<TprmForm*>(this)) {
    // Keys reach KeyDown before the focused control sees them.
    SetKeyPreview(true);
    if (TLangManager* manager = prmLangs::LangManager()) manager->AddNotify(this);
    FEventerProxy = std::make_shared<TFormEventer>(this);
    prmEngines::Eventer()->Add(FEventerProxy);
    if (!TCustomControlHelper(*this).DesigningState()) {
        FEvents = std::make_unique<TApplicationEvents>();
        FEvents->OnIdle = [this](bool&) {
            if (!FBeforeDestructionDone) HandleIdle();
        };
        FEvents->OnShortCut = [this](Word Key, TShiftState Shift, bool& Handled) {
            if (!Handled && !FBeforeDestructionDone) Handled = ProcessAppShortCut(Shift, Key);
        };
        FEvents->OnRestore = [this] {
            if (!FBeforeDestructionDone) DoAppRestore();
        };
        FEvents->OnMessage = [this](TMsg& Msg, bool& Handled) {
            if (!FBeforeDestructionDone) DoAppMessage(Msg, Handled);
        };
        FEvents->OnDeactivate = [this] {
            if (!FBeforeDestructionDone) DoAppDeactivate();
        };
    }
    if (QWidget* w = Widget()) {
        FWindowWatcher = std::make_unique<TWindowWatcher>([this] { DoHide(); }, [this] { CaptionChanged(); });
        w->installEventFilter(FWindowWatcher.get());
    }
    CorrectPosition();
}

TprmForm::~TprmForm() {
    BeforeDestruction();
    if (QWidget* w = Widget(); w && FWindowWatcher) w->removeEventFilter(FWindowWatcher.get());
    FSelfRef.reset();
}

void TprmForm::BeforeDestruction() {
    if (FBeforeDestructionDone) return;
    FBeforeDestructionDone = true;
    // The events object stays until the destructor: this may run inside one
    // of its handlers (Alt+F4 closing the form whose handler pressed it).
    // Its handlers do nothing from now on.
    static_cast<TFormEventer*>(FEventerProxy.get())->Detach();
    prmEngines::Eventer()->Remove(FEventerProxy.get());
    if (TLangManager* manager = prmLangs::LangManager()) manager->RemoveNotify(this);
    if (!FDisableSaveDefault && !IsFromFavorite()) SaveDefaults(false);
}

void TprmForm::EnsureLoaded() {
    if (!FLoaded) Loaded();
}

void TprmForm::Loaded() {
    if (FLoaded) return;
    FLoaded = true;
    TprmCustomForm::Loaded();
    if (TColor color = DefaultColor(); color != clNone) SetColor(color);
    RegisterSysMenu();
    if (!TCustomControlHelper(*this).DesigningState() && !FCreateSidesControls && SidesControlsWidth() != 0) {
        FCreateSidesControls = true;
        CreateSidesControls();
        SetClientSize(ClientWidth() + SidesControlsWidth() + 1, ClientHeight());
    }
}

void TprmForm::CreateSidesControls() {
    const Integer width = SidesControlsWidth();
    // The controls already on the form move over first, so that the strip is not among them.
    const bool rtl = UseRightToLeftAlignment();
    if (!rtl)
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* control = Controls(i);
            control->SetBounds(control->Left() + width + 1, control->Top(), control->Width(), control->Height());
        }
    FSideControlsPanelOwned = rtl::New<TprmPanel>();
    TprmPanel* panel = FSideControlsPanelOwned.get();
    panel->SetName("_ControlsPanel");
    panel->SetBiDiMode(BiDiMode());
    panel->SetParentColor(true);
    panel->SetBounds(0, 0, width, ClientHeight());
    panel->SetCaption("");
    panel->SetAutoSize(true);
    panel->SetShowCaption(false);
    panel->SetSkinStyle(sknNone);
    panel->SetTabStop(false);
    panel->SetParent(this);
    panel->SetAlign(rtl ? alRight : alLeft);
    // The column runs the form's height, beside a grid docked at the bottom.
    panel->SetFullHeight(true);
    FSideControlsPanel = panel;
    DoCreateSidesControls(panel);
}

Integer TprmForm::SidesControlsWidth() {
    return prmUtils::PointsToPixels(DoGetSidesControlsWidth());
}

void TprmForm::CorrectPosition() {
    TApplication* app = Application();
    TCustomForm* main = app ? app->MainForm() : nullptr;
    if (!main || main == this || main->FormStyle() != fsMDIForm || FormStyle() != fsMDIChild) return;
    if (UseRightToLeftAlignment())
        SetBounds(main->ClientWidth() - Width(), 0, Width(), Height());
    else
        SetBounds(0, 0, Width(), Height());
}

// ---------------------------------------------------------------- parameters

void TprmForm::UpdateParams(const std::shared_ptr<IMiscParams>& vParams) {
    EnsureLoaded();
    FParams->Merge(vParams);
    DoFixupParams(FParams);
    DoParamsChanged();
    UpdateSecurity();
    LoadDefaults(true);
    DoParamsUpdated();
}

void TprmForm::UpdateParams(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues) {
    UpdateParams(prmClasses::MakeParams(vNames, vValues));
}

std::shared_ptr<IMiscParams> TprmForm::GatherParams() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    GatherParams(params);
    return params;
}

void TprmForm::GatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    prmCtrls::WalkControlsPostOrder(this, [&](TControl* control) {
        if (control == this) return;
        if (auto* gather = dynamic_cast<IGatherParams*>(control)) gather->GatherParams(vParams);
    });
    DoGatherParams(vParams);
}

bool TprmForm::LockChange() {
    if (FChangeLocked) return false;
    FChangeLocked = true;
    return true;
}

void TprmForm::DoParamsChanged() {
    TSeedItem* seed = GetSeedItem();
    if (!seed) return;
    const Integer index = seed->GetIconIndex();
    if (index == -1) return;
    if (TprmAppResources* res = prmEngines::AppRes())
        if (TprmAppIcons* icons = res->Icons16())
            if (std::unique_ptr<QIcon> icon = icons->GetICO(index))
                if (QWidget* w = Widget()) w->setWindowIcon(*icon);
}

// ---------------------------------------------------------------- seeds and session

TprmSession* TprmForm::GetSession() {
    if (FSession) return FSession;
    TObject* object = prmClasses::ParamAsObject(FParams->ItemOfName("Session"));
    if (!object) return nullptr;
    auto* session = dynamic_cast<TprmSession*>(object);
    if (!session) throw EInvalidCast("Invalid class typecast");
    FSession = session;
    return FSession;
}

std::string TprmForm::GetSeedName() {
    if (FSeedName.empty()) {
        std::string name = prmClasses::ParamAsString(FParams->ItemOfName("SeedName"));
        DoGetSeedName(name);
        FSeedName = name;
    }
    return FSeedName;
}

TSeedItem* TprmForm::GetSeedItem() {
    TprmSession* session = GetSession();
    if (!session || !session->Capsules()) return nullptr;
    return session->Capsules()->Find(GetSeedName());
}

TSeedItems* TprmForm::GetSeedItems() {
    if (TprmSession* session = GetSession(); session && session->Capsules()) return session->Capsules();
    return prmEngines::SeedList();
}

std::string TprmForm::GetHelpFileName() {
    const std::string topic = prmClasses::ParamAsString(FParams->ItemOfName("Seed.Name"));
    if (!topic.empty()) return topic;
    TCustomForm* active = tkAppEvents::ActiveForm();
    const std::string name = (active ? active : this)->ClassName();
    return name.empty() ? name : name.substr(1);
}

// ---------------------------------------------------------------- privileges

void TprmForm::UpdateSecurity() {
    TSeedItem* seed = GetSeedItem();
    if (seed && seed->Options().Contains(doInternal)) return;
    TPrivileges privileges;
    EnumPrivileges(seed, &privileges);
    UpdateSecurity(&privileges);
}

void TprmForm::UpdateSecurity(TPrivileges* vPrivileges) {
    prmCtrls::WalkControlsPostOrder(this, [&](TControl* control) {
        if (control == this) return;
        auto* security = dynamic_cast<ISecurity*>(control);
        if (!security) return;
        const std::string field = security->GetDBField();
        if (!field.empty() && vPrivileges->Find(field)) security->LoadSecurity(vPrivileges);
    });
    DoUpdateSecurity(vPrivileges);
}

// ---------------------------------------------------------------- closing

bool TprmForm::CloseQuery() {
    bool canClose = TprmCustomForm::CloseQuery();
    if (!canClose) return false;
    const Integer mode = Modal() ? ModalResult() : 1;
    canClose = ValidateClose(mode);
    if (canClose) DoAcceptClose(mode, canClose);
    return canClose;
}

bool TprmForm::ValidateClose(Integer vCloseMode) {
    DoInitCloseValidators(vCloseMode);
    return prmEngines::Validator()->Validate();
}

void TprmForm::DoClose(TCloseAction& Action) {
    Action = FCloseAction;
    TprmCustomForm::DoClose(Action);
    // The form is about to go: what its own operations must still do runs now.
    if (Action == caFree) BeforeDestruction();
}

// ---------------------------------------------------------------- showing

void TprmForm::UpdateScale() {
    if (FScaled) return;
    FScaled = true;
    if (TFrameheart* core = prmEngines::Core()) core->ScaleControl(this);
}

void TprmForm::DoShow() {
    EnsureLoaded();
    TprmCustomForm::DoShow();
    UpdateScale();
    if (!TCustomControlHelper(*this).DesigningState())
        if (TprmLangs* langs = prmLangs::Langs(); langs && langs->Current())
            LanguageChanged(langs->Current()->GetInfo());
    if (IprmMainForm* main = prmMainForm()) main->FormAdd(this);
}

void TprmForm::DoHide() {
    if (IprmMainForm* main = prmMainForm()) main->FormRemove(this);
}

void TprmForm::CaptionChanged() {
    if (!prmMainForm()) return;
    // The notice holds the form weakly: once the form is gone it does nothing.
    std::weak_ptr<TprmForm*> self = FSelfRef;
    pmpClasses::ForceQueue([self] {
        if (const std::shared_ptr<TprmForm*> form = self.lock())
            if (IprmMainForm* main = (*form)->prmMainForm()) main->FormChanged(*form);
    });
}

IprmMainForm* TprmForm::prmMainForm() {
    if (DoGetIsEmbeded()) return nullptr;
    TApplication* app = Application();
    TCustomForm* main = app ? app->MainForm() : nullptr;
    if (!main || main == this) return nullptr;
    return dynamic_cast<IprmMainForm*>(main);
}

void TprmForm::ShowOnFront() {
    QWidget* w = Widget();
    if (w && w->isVisible())
        w->raise();
    else
        Show();
}

void TprmForm::FitToWidth() {
    if (!Widget() || Widget()->windowState() != Qt::WindowNoState) return;
    TApplication* app = Application();
    TCustomForm* main = app ? app->MainForm() : nullptr;
    if (!main) return;
    TRect client = main->ClientRect();
    Integer width = client.Width();
    if (TFrameheart* core = prmEngines::Core()) core->DescaleValue(width);
    TRect bounds = TprmRectHelper(client).Center(width, Height());
    SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

void TprmForm::FitToClient() {
    // The system runs in single-document mode: forms have no MDI client to fill.
    TApplication* app = Application();
    TCustomForm* main = app ? app->MainForm() : nullptr;
    if (!main || main->FormStyle() != fsMDIForm || FormStyle() != fsMDIChild) return;
    SetAlign(alNone);
    const TRect client = main->ClientRect();
    SetBounds(client.Left, client.Top, client.Width(), client.Height());
}

void TprmForm::Inflate(Integer vWidth) {
    if (UseRightToLeftAlignment())
        SetBounds(Left() - vWidth, Top(), Width() + vWidth, Height());
    else
        SetBounds(Left(), Top(), Width() + vWidth, Height());
}

void TprmForm::FlipChildren(bool vAllLevels) {
    DoFlipControls(vAllLevels);
}

void TprmForm::DoFlipControls(bool /*vAllLevels*/) {
    prmCtrls::FlipControls(this);
}

// ---------------------------------------------------------------- events and keys

void TprmForm::LanguageChanged(const TprmLanguageInfo& Info) {
    DoLanguageChanged(Info);
}

void TprmForm::DoLanguageChanged(const TprmLanguageInfo& /*Info*/) {
    if (const auto& read = prmCtrls::FormLanguageHooks().Read) read(this);
}

void TprmForm::ProcessEvent(const std::string& /*EventName*/, const std::shared_ptr<IMiscParams>& /*Params*/,
                            bool& /*Handled*/) {}

bool TprmForm::ProcessAppShortCut(TShiftState vShift, Word vKey) {
    bool handled = false;
    DoProcessAppShortCut(vShift, vKey, handled);
    return handled;
}

void TprmForm::HandleIdle() {
    if (!FStartUp) {
        FStartUp = true;
        if (prmClasses::ParamAsBoolean(FParams->ItemOfName("ShowMaximized")))
            if (QWidget* w = Widget()) w->setWindowState(w->windowState() | Qt::WindowMaximized);
        DoStartUp();
    }
    DoAppIdleEvent();
}

bool TprmForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    KeyDown(Key, Shift);
    return Key == 0;
}

void TprmForm::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_F5 && Shift.Empty()) {
        DoRequestRefresh();
    } else if (Key == VK_SPACE && Shift == TShiftState{ssAlt}) {
        // The window menu, in place of a system menu.
        FFormMenu.Popup(Left(), Top());
        Key = 0;
    }
}
