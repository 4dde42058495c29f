// The main window with toolbar menus and the toolbar-pack popup menus.

#include "framework/dbcontrols/prmTBXMainForm.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkImgList.h"

namespace {

// Builds the main window's toolbar menu from the seed list, builds toolbar-style popup menus from
// item descriptions, and turns toolbar positions into text and back. In both menus a child finds
// its parent by the parent's name plus "Mnu", so a submenu has to be added before its entries.
// While a main form lives it can serve as the menu holder's item builder, reached through one
// shared pointer. A click on a seed's item only queues the seed, which is checked against the
// current list before it runs.
constexpr TColor cNoColor = 0x1FFFFFFF;

// The form that is the menu holder's builder now, if any.
TprmTBXMainForm*& HolderForm() {
    static TprmTBXMainForm* form = nullptr;
    return form;
}

std::string SelfParentText(const std::string& vParent, const std::string& vName) {
    return "can not be parent my self :" + vParent + "  " + vName;
}

void LogInvalidParent(const std::string& vParent, const std::string& vCaption) {
    prmClasses::LogWriteln("Invalid parent menu : " + vParent + " for " + vCaption);
}

std::unique_ptr<TTBCustomItem> SeparatorItem() {
    return std::make_unique<TTBXSeparatorItem>();
}

// Where an entry of the description goes: Root's own tree.
TTBCustomItem* RootItem(TObject* Root) {
    // A popup menu is represented by its root item. A Root that is neither a popup menu nor an
    // item gives null, and prmAddMenuItem then adds nothing.
    if (auto* menu = dynamic_cast<TTBXPopupMenu*>(Root)) return &menu->Items();
    return dynamic_cast<TTBCustomItem*>(Root);
}

std::unique_ptr<TTBCustomItem> NewPopupItem(const TMenuItemWrapper& vItem) {
    std::unique_ptr<TTBCustomItem> item;
    if (vItem.SubMenu) {
        if (vItem.GroupMenu)
            item = std::make_unique<TTBGroupItem>();
        else
            item = std::make_unique<TTBXSubmenuItem>();
        // A submenu starts out hidden and is shown by prmAddMenuItem once an entry is placed under
        // it by name, so one without entries does not appear.
        item->SetVisible(false);
        // Entries look their submenu up under this name: the parent name "File" finds "FileMnu".
        // Leaf entries get no name and cannot be parents.
        if (!vItem.Name.empty()) item->SetName(vItem.Name + "Mnu");
    } else if (vItem.Caption == "-") {
        item = std::make_unique<TTBXSeparatorItem>();
    } else {
        item = std::make_unique<TTBXItem>();
        item->SetDisplayMode(nbdmImageAndText);
    }
    item->SetLayout(tbxlGlyphLeft);
    item->SetCaption(vItem.Caption);
    item->SetHint(vItem.Hint);
    item->SetImageIndex(vItem.ImageIndex);
    item->SetShortCut(vItem.ShortCut);
    item->SetAutoCheck(vItem.AutoCheck);
    item->SetChecked(vItem.Checked);
    item->SetTag(vItem.Tag);
    item->SetTagObject(vItem.TagObject);
    if (!vItem.SubMenu && vItem.OnClick) {
        // The handler is copied into the lambda, so the item's click does not depend on vItem
        // outliving this call.
        TNotifyEvent click = vItem.OnClick;
        item->OnClick = [click](TTBCustomItem* Sender) { click(Sender); };
    }
    return item;
}

bool OnlySeparators(const TTBCustomItem& vItem) {
    for (Integer i = 0; i < vItem.Count(); ++i)
        if (!vItem.Items(i)->IsSeparator()) return false;
    // An item with no children at all also counts as holding only separators.
    return true;
}

// Fixes the children, then answers whether the item is a submenu left empty.
bool FixAndTellEmpty(TTBCustomItem& vItem) {
    // Goes backwards because deleting a child shifts those after it. Children are settled first,
    // so emptiness travels upwards: if "File" holds only the empty submenu "Recent", that one is
    // deleted and "File" is then empty too.
    for (Integer i = vItem.Count() - 1; i >= 0; --i)
        if (FixAndTellEmpty(*vItem.Items(i))) vItem.Delete(i);
    return vItem.IsSubmenu() && OnlySeparators(vItem);
}

// Looks at the top level only and compares names exactly. The cast of the null result gives both
// returns the same type, which the deduced return type requires.
template <typename TItems> auto* FindTopLevel(TItems& vItems, const std::string& vName) {
    for (Integer i = 0; i < vItems.Count(); ++i)
        if (vItems.Items(i)->Name() == vName) return vItems.Items(i);
    return static_cast<decltype(vItems.Items(0))>(nullptr);
}

void CollectToolbars(TWinControl* vRoot, std::vector<TTBXToolbar*>& vList) {
    for (int i = 0; i < vRoot->ControlCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(vRoot->Controls(i));
        if (!control) continue;
        // Positions are stored under the toolbar's name, so an unnamed toolbar is left out, though
        // the controls inside it are still searched.
        if (auto* toolbar = dynamic_cast<TTBXToolbar*>(control); toolbar && !toolbar->Name().empty())
            vList.push_back(toolbar);
        CollectToolbars(control, vList);
    }
}

} // namespace

// --- the main form ----------------------------------------------------------------------------

TprmTBXMainForm::TprmTBXMainForm() {
    prmEngines::PopupMenuClass = prmTBXMainForm::TBXPopupMenuClass();
    HolderForm() = this;
    // The callback captures no form but asks HolderForm on each call, so it serves the form
    // created last and does nothing when there is none.
    prmEngines::MenuHolder()->SetOnAddMenuItem([](TObject* Root, TMenuItemWrapper* Item, bool Flat) {
        if (TprmTBXMainForm* form = HolderForm()) form->OnAddMenuItem(Root, Item, Flat);
    });
}

TprmTBXMainForm::~TprmTBXMainForm() {
    // Clicks queued by DoSeedClick hold this pointer, so they have to be dropped before the form
    // is gone.
    TThread::RemoveQueuedEvents(this);
    // If another main form has taken over as builder in the meantime, its callback must stay in
    // place.
    if (HolderForm() == this) {
        HolderForm() = nullptr;
        prmEngines::MenuHolder()->SetOnAddMenuItem(nullptr);
    }
}

void TprmTBXMainForm::OnAddMenuItem(TObject* Root, TMenuItemWrapper* Item, bool Flat) {
    prmTBXMainForm::prmAddMenuItem(Root, Item, Flat);
}

void TprmTBXMainForm::DoRegisterSeedList(TSeedsList* vList) {
    TprmExMainForm::DoRegisterSeedList(vList);
    if (!FMainToolbar) return;
    struct TUpdate {
        TTBXToolbar* Toolbar;
        ~TUpdate() { Toolbar->EndUpdate(); }
    };
    FMainToolbar->BeginUpdate();
    // EndUpdate runs from the destructor, so the toolbar is released even when RegisterSeedItem
    // throws.
    const TUpdate update{FMainToolbar};
    // The menu is rebuilt from scratch, so registering the list again does not double its entries.
    FMainToolbar->Items().Clear();
    for (Int64 i = 0; i < vList->Count(); ++i)
        RegisterSeedItem(vList->Items(static_cast<Integer>(i)));
    // Has to wait until the loop is done: a submenu may be empty until a later seed fills it.
    prmTBXMainForm::FixTBXSubMenu(&FMainToolbar->Items());
}

void TprmTBXMainForm::RegisterSeedItem(TSeedItem* Seed) {
    if (!FMainToolbar) return;
    TTBRootItem& root = FMainToolbar->Items();
    // A seed "Orders" becomes "_OrdersMnu". The leading underscore keeps the toolbar's language
    // support away from the item.
    const std::string name = "_" + Seed->Name() + "Mnu";
    const std::string parentName = "_" + Seed->Parent() + "Mnu";
    std::unique_ptr<TTBCustomItem> item;
    if (Seed->SubMenu()) {
        // A submenu that is already there is kept, with its children, instead of being added
        // twice.
        if (root.Find(name)) return;
        item = std::make_unique<TTBXSubmenuItem>();
        if (Seed->Parent().empty()) {
            item->SetMinHeight(24);
            item->SetMinWidth(56);
        }
    } else if (Seed->Caption().empty()) {
        item = SeparatorItem();
    } else {
        item = std::make_unique<TTBXItem>();
        item->SetDisplayMode(nbdmImageAndText);
        // This value marks a seed without a colour of its own, whose item keeps the default font
        // colour.
        if (Seed->Color() != cNoColor) item->SetFontColor(static_cast<TColor>(Seed->Color()));
    }
    item->SetName(name);
    // In the current language: seeds made after the main form read its
    // language (those of a session) carry the text their code gave them.
    item->SetCaption(prmLangs::_(Seed->Caption()));
    item->SetHint(prmLangs::_(Seed->Hint()));
    item->OnClick = [this](TTBCustomItem* Sender) { DoSeedClick(Sender); };
    item->SetShortCut(Seed->ShortCut());
    item->SetVisible(true);
    // DoSeedClick finds the seed to run through this link.
    item->SetTagObject(Seed);
    item->SetImages(prmEngines::AppRes()->Icons24());
    item->SetImageIndex(Seed->GetIconIndex());

    TTBCustomItem* parent = nullptr;
    // An empty parent turns into "_" + "" + "Mnu", so this comparison means that a parent was
    // named.
    if (parentName != "_Mnu") {
        if (rtl::SameText(parentName, name)) throw EprmException(SelfParentText(parentName, name));
        parent = root.Find(parentName);
        // An unknown parent is only logged, and the item then lands on the top level.
        if (!parent) LogInvalidParent(parentName, item->Caption());
    }
    TTBCustomItem* target = parent ? parent : &root;
    // Top-level items show no icon, whatever the seed asks for.
    if (!parent) item->SetImageIndex(-1);
    if (Seed->Options().Contains(doSeparatorBefore)) target->Add(SeparatorItem());
    target->Add(std::move(item));
    if (Seed->Options().Contains(doSeparatorAfter)) target->Add(SeparatorItem());
}

void TprmTBXMainForm::DoSeedClick(TTBCustomItem* Sender) {
    auto* seed = Sender ? dynamic_cast<TSeedItem*>(Sender->TagObject()) : nullptr;
    if (!seed) return;
    // What the message WM_RUNSEED did: the seed runs after this click's handler.
    TThread::Queue(this, [this, seed] { RunPostedSeed(seed); });
}

void TprmTBXMainForm::RunPostedSeed(TSeedItem* Seed) {
    // Only a seed still listed runs: the list may have changed meanwhile.
    TSeedItems* seeds = GetSeedItems();
    // The pointer is only looked up until the list confirms it; Seed is not dereferenced before
    // that.
    if (seeds && seeds->IndexOf(Seed) >= 0) (void)Seed->Execute(nullptr);
}

// --- popup menus ------------------------------------------------------------------------------

void TprmTBXPopupMenu::PopupAt(TControl* Control, Integer X, Integer Y) {
    // X and Y are relative to Control and are converted to screen coordinates for Popup.
    SetPopupComponent(Control);
    const TPoint screen = TprmPopupMenu::ClientToScreen(Control, X, Y);
    Popup(screen.X, screen.Y);
}

bool TMenuHelper::GetChecked(const std::string& Name) const {
    const TMenuItem* item = FindTopLevel(FMenu.Items(), Name);
    // A name that is not found reads as unchecked, and SetChecked ignores it.
    return item && item->Checked();
}

void TMenuHelper::SetChecked(const std::string& Name, bool Value) {
    if (TMenuItem* item = FindTopLevel(FMenu.Items(), Name)) item->SetChecked(Value);
}

bool TTBMenuHelper::GetChecked(const std::string& Name) const {
    const TTBCustomItem* item = FindTopLevel(FMenu.Items(), Name);
    return item && item->Checked();
}

void TTBMenuHelper::SetChecked(const std::string& Name, bool Value) {
    if (TTBCustomItem* item = FindTopLevel(FMenu.Items(), Name)) item->SetChecked(Value);
}

namespace prmTBXMainForm {

void prmAddMenuItem(TObject* Root, TMenuItemWrapper* Item, bool Flat) {
    if (!Item) return;
    // A toolkit popup menu has items of another kind, so it goes to the toolkit's own builder.
    if (dynamic_cast<TPopupMenu*>(Root)) return prmEngines::AddToolkitMenuItem(Root, Item, Flat);
    TTBCustomItem* root = RootItem(Root);
    if (!root) return;
    std::unique_ptr<TTBCustomItem> item = NewPopupItem(*Item);
    // A flat menu ignores the parent name and puts the entry directly under the root.
    if (Flat || Item->ParentName.empty()) {
        root->Add(std::move(item));
        return;
    }
    const std::string parentName = Item->ParentName + "Mnu";
    if (rtl::SameText(parentName, item->Name())) throw EprmException(SelfParentText(parentName, item->Name()));
    TTBCustomItem* parent = root->Find(parentName);
    if (!parent) {
        LogInvalidParent(parentName, Item->Caption);
        // Unlike RegisterSeedItem, this drops the entry, which is freed with its unique_ptr.
        return;
    }
    // A leaf entry, separators included, reveals each hidden submenu above it up to the root.
    // Adding a submenu reveals nothing, as it may stay empty.
    if (!Item->SubMenu)
        for (TTBCustomItem* shown = parent; shown && shown != root; shown = shown->Parent())
            shown->SetVisible(true);
    parent->Add(std::move(item));
}

void FixTBXSubMenu(TTBCustomItem* Item) {
    if (!Item || !FixAndTellEmpty(*Item)) return;
    // An item without a parent, such as a toolbar's root, only has its children pruned and is not
    // deleted itself.
    if (TTBCustomItem* parent = Item->Parent())
        for (Integer i = 0; i < parent->Count(); ++i)
            if (parent->Items(i) == Item) return parent->Delete(i);
}

std::string prmTBSavePositions(TWinControl* Form) {
    TprmDefaultItems items;
    std::vector<TTBXToolbar*> toolbars;
    if (Form) CollectToolbars(Form, toolbars);
    for (TTBXToolbar* toolbar : toolbars) {
        // Each value gets a key made of the toolbar's name and the property, such as
        // "MainBar_Left"; visibility is kept as 1 or 0. prmTBLoadPositions must use the same keys.
        const std::pair<const char*, Integer> values[] = {{"Visible", toolbar->Visible() ? 1 : 0},
                                                          {"Left", toolbar->Left()},
                                                          {"Top", toolbar->Top()},
                                                          {"Width", toolbar->Width()},
                                                          {"Height", toolbar->Height()}};
        for (const auto& [key, value] : values)
            items.CreateDefault(toolbar->Name() + "_" + key, Variant(static_cast<Int64>(value)));
    }
    return items.GetAsString();
}

void prmTBLoadPositions(TWinControl* Form, const std::string& Text) {
    TprmDefaultItems items;
    items.SetAsString(Text);
    std::vector<TTBXToolbar*> toolbars;
    if (Form) CollectToolbars(Form, toolbars);
    for (TTBXToolbar* toolbar : toolbars) {
        const auto read = [&](const char* vKey, Integer vDefault) {
            const TprmDefaultItem* item = items.Find(toolbar->Name() + "_" + vKey);
            // A value missing from the text falls back to the toolbar's present one, so an empty
            // or partial text changes only what it names.
            return item ? static_cast<Integer>(item->Data().AsInt64()) : vDefault;
        };
        toolbar->SetBounds(read("Left", toolbar->Left()), read("Top", toolbar->Top()), read("Width", toolbar->Width()),
                           read("Height", toolbar->Height()));
        toolbar->SetVisible(read("Visible", toolbar->Visible() ? 1 : 0) != 0);
    }
}

TPopupMenuClass TBXPopupMenuClass() {
    return [] { return std::unique_ptr<TObject>(std::make_unique<TprmTBXPopupMenu>()); };
}

} // namespace prmTBXMainForm
