// The unit vqeUserToolbars: the user's own toolbars on the main window.

#include "core/session/vqeUserToolbars.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"

// Held by the eventer; it reaches its owner only while the owner lives.
class TvqeUserToolbars::TListener : public IEventer {
public:
    explicit TListener(TvqeUserToolbars* vOwner) : Owner(vOwner) {}
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& Handled) override {
        // Owner is null once the toolbars are destroyed, and other events pass by untouched.
        if (Owner == nullptr || Params == nullptr || !rtl::SameText(EventName, TvqeUserToolbars::EventName)) return;
        // Handled is set only when a toolbar really appeared; for an unknown id it keeps its
        // value.
        if (Owner->ShowToolbar(prmClasses::ParamAsInteger(Params->GetParam("ID"))) != nullptr) Handled = true;
    }
    TvqeUserToolbars* Owner;
};

TvqeUserToolbars::TvqeUserToolbars(TprmTBXMainForm& vForm, std::function<TvqeSession*()> vSession)
    : FForm(vForm), FSession(std::move(vSession)), FListener(std::make_shared<TListener>(this)) {
    prmEngines::Eventer()->Add(FListener);
}

TvqeUserToolbars::~TvqeUserToolbars() {
    // The eventer shares ownership of the listener, which may thus outlive this object. Clearing
    // the owner first makes a late event harmless.
    FListener->Owner = nullptr;
    prmEngines::Eventer()->Remove(FListener.get());
}

// The pointer returned stays owned by FBars.
TTBXToolbar* TvqeUserToolbars::Find(Integer vID) const {
    for (const auto& [id, bar] : FBars)
        if (id == vID) return bar.get();
    return nullptr;
}

TTBXToolbar* TvqeUserToolbars::ShowToolbar(Integer vID) {
    // A toolbar is built once per id. Later calls only show it again, so changes to its definition
    // do not appear in an existing bar.
    if (TTBXToolbar* shown = Find(vID)) {
        shown->SetVisible(true);
        return shown;
    }
    // The session is asked for on each call, as there may be none at the moment; the result is
    // then null.
    TvqeSession* session = FSession ? FSession() : nullptr;
    TvqToolbarItems* toolbar = session != nullptr ? session->GetToolbars().Find(vID) : nullptr;
    if (toolbar == nullptr) return nullptr;
    auto bar = std::make_unique<TTBXToolbar>();
    bar->SetName(toolbar->Name());
    bar->SetCaption(toolbar->Caption());
    bar->BeginUpdate();
    for (Integer i = 0; i < toolbar->Count(); ++i) {
        TSeedItem* seed = session->Capsules()->Find(toolbar->GetItem(i)->Name());
        if (seed == nullptr) continue; // a seed the user may not run, or one no longer there
        auto item = std::make_unique<TTBXItem>();
        // A seed named "Foo" gives the item name "_FooMnu".
        item->SetName("_" + seed->Name() + "Mnu");
        item->SetCaption(seed->Caption());
        item->SetHint(seed->Hint());
        // The item keeps a plain pointer to the seed and passes itself to DoSeedClick, so the seed
        // must live as long as the item can be clicked.
        item->SetTagObject(seed);
        item->OnClick = [this](TTBCustomItem* Sender) { FForm.DoSeedClick(Sender); };
        if (toolbar->NoImages()) {
            item->SetDisplayMode(nbdmTextOnly);
        } else {
            item->SetDisplayMode(nbdmImageAndText);
            item->SetImages(prmEngines::AppRes()->Icons24());
            item->SetImageIndex(seed->GetIconIndex());
        }
        bar->Items().Add(std::move(item));
    }
    bar->EndUpdate();
    bar->SetParent(&FForm);
    bar->SetAlign(alTop);
    bar->SetVisible(true);
    // Taken before the move, after which bar is empty.
    TTBXToolbar* result = bar.get();
    FBars.emplace_back(vID, std::move(bar));
    return result;
}
