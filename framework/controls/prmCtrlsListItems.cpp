// The list box's items: each asks the list box of its list for what it shows,
// and the owning list tells the list box about added, removed and changed
// items unless it is updating.

#include "framework/controls/prmCtrlsList.h"

#include "platform/rtl/rtlUnicode.h"

// ---------------------------------------------------------------- TprmListItem

TprmListItem::TprmListItem() : TprmPaintNode(nullptr, {}, {}, nullptr, -1, false, 0) {}

TprmListItem* TprmListItem::Create(TprmListItems& vItems) {
    // The item starts in no list, so its text, name and tag stay at their defaults until the
    // caller sets them.
    auto item = rtl::New<TprmListItem>();
    // The pointer is taken before the move, which leaves item empty. From Add on the list holds
    // the item, so the caller gets a plain pointer and must not delete it.
    TprmListItem* raw = item.get();
    vItems.Add(std::move(item));
    return raw;
}

TprmListItem* TprmListItem::Create(TprmListItems& vItems, const std::string& vText, Int64 vTag) {
    return Create(vItems, vText, {}, nullptr, -1, false, vTag);
}

TprmListItem* TprmListItem::Create(TprmListItems& vItems, const std::string& vText, const std::string& vName,
                                   TObject* vData, Integer vImageIndex, bool vChecked, Int64 vTag) {
    auto item = rtl::New<TprmListItem>();
    // Filled while it is in no list: ListBox() answers nullptr, so a repaint asked for here goes
    // nowhere and the row first shows with its values set.
    item->SetText(vText);
    item->SetName(vName);
    item->SetData(vData);
    item->SetImageIndex(vImageIndex);
    item->SetChecked(vChecked);
    item->SetTag(vTag);
    TprmListItem* raw = item.get();
    vItems.Add(std::move(item));
    return raw;
}

TprmCustomListBox* TprmListItem::ListBox() const {
    // Null while the item is in no list or its list has no list box; the methods below fall back
    // to a default then.
    return FItems ? FItems->ListBox() : nullptr;
}

void TprmListItem::SetItemImages(TCustomImageList* Value) {
    if (FItemImages == Value) return;
    FItemImages = Value;
    Invalidate(false);
}

bool TprmListItem::ItemRect(TRect& Rect) const {
    if (TprmCustomListBox* box = ListBox()) return box->GetItemRect(this, Rect);
    Rect = prmGraphics::EmptyRect();
    return false;
}

bool TprmListItem::IsUpdating() const {
    // An item in no list counts as updating, as does one whose list has no list box.
    return !FItems || FItems->IsUpdating();
}

bool TprmListItem::UseRightToLeft() const {
    const TprmCustomListBox* box = ListBox();
    return box && box->UseRightToLeftAlignment();
}

TCustomImageList* TprmListItem::DoGetImageList() const {
    // The item's own images win; the list box's are used only while none are set here.
    if (FItemImages) return FItemImages;
    const TprmCustomListBox* box = ListBox();
    return box ? box->Images() : nullptr;
}

bool TprmListItem::ShowCheckBoxes() const {
    const TprmCustomListBox* box = ListBox();
    return box && box->ShowCheckBoxes();
}

TColor TprmListItem::Color() const {
    const TprmCustomListBox* box = ListBox();
    return box ? box->Color() : TprmPaintNode::Color();
}

TColor TprmListItem::GetFontColor() const {
    TprmCustomListBox* box = ListBox();
    return box ? box->Font().Color() : TprmPaintNode::GetFontColor();
}

Integer TprmListItem::Height() const {
    const TprmCustomListBox* box = ListBox();
    return box ? box->ItemHeight() : TprmPaintNode::Height();
}

void TprmListItem::DoInvalidate(bool Flag) {
    TprmCustomListBox* box = ListBox();
    if (!box) return;
    // Flag repaints the whole list box, otherwise only this item's row is invalidated.
    if (Flag)
        box->DoInvalidate();
    else
        box->InvalidateItem(this);
}

// ---------------------------------------------------------------- TprmListItems

TprmListItems::TprmListItems() : Inherited(true) {}

// The base's destructor no longer reaches Notify: the items leave here, so
// that owned data objects are freed with them. A list box that still shows
// the list lets it go.
TprmListItems::~TprmListItems() {
    // Cleared while FListBox is still set, since Notify reads it to decide whether the data
    // objects are freed.
    Inherited::Clear();
    // The box may show another list by now; it is detached only if it still shows this one.
    if (FListBox && FListBox->Items() == this) FListBox->SetItems(nullptr);
}

TprmListItem* TprmListItems::Add(const std::string& Text, const std::string& Name, Int64 Tag, TObject* Data,
                                 Integer ImageIndex) {
    // FItemClass, when set, is a factory that lets the list make items of a derived class.
    std::unique_ptr<TprmListItem> item = FItemClass ? FItemClass() : rtl::New<TprmListItem>();
    // Filled before it is listed: its row is repainted once, when it is added.
    item->SetText(Text);
    item->SetName(Name);
    item->SetTag(Tag);
    item->SetData(Data);
    item->SetImageIndex(ImageIndex);
    TprmListItem* raw = item.get();
    Add(std::move(item));
    return raw;
}

Integer TprmListItems::Add(std::unique_ptr<TprmListItem> Item) {
    // Kept for RefreshItem, as Item is empty after the move.
    TprmListItem* item = Item.get();
    const Integer index = Inherited::Add(std::move(Item));
    RefreshItem(item);
    return index;
}

Integer TprmListItems::Add(const TprmListItemClass& ItemClass) {
    // An empty factory gives a plain item; FItemClass is not consulted here.
    return Add(ItemClass ? ItemClass() : rtl::New<TprmListItem>());
}

Integer TprmListItems::Add(const TStrings& Strings) {
    for (int32_t i = 0; i < Strings.Count(); ++i) {
        const std::string line = Strings[i];
        // The line serves as both text and name, so ByName finds the item by its line.
        Add(line, line, 0, Strings.Objects(i));
    }
    // Answers the new count, not an index: three lines added to two items give 5.
    return Count();
}

void TprmListItems::Assign(const TprmListItems& Source) {
    // Counted first: a list assigned to itself copies its items once.
    const Integer count = Source.Count();
    for (Integer i = 0; i < count; ++i) {
        const TprmListItem* item = Source.Items(i);
        // Copies are appended after the items already here and made by this list's own FItemClass,
        // not the source's.
        Add(item->Text(), item->Name(), item->Tag(), item->Data(), item->ImageIndex());
    }
}

template <typename Match> Integer TprmListItems::IndexWhere(const Match& match) const {
    // A linear search from the top: among duplicates the lowest index wins, and no match gives -1.
    for (Integer i = 0; i < Count(); ++i)
        if (match(Items(i))) return i;
    return -1;
}

Integer TprmListItems::IndexOfText(const std::string& Text) const {
    // Compared without regard to case, as names are below; tags and data must be equal.
    return IndexWhere([&](const TprmListItem* item) { return rtl::AnsiSameText(item->Text(), Text); });
}
Integer TprmListItems::IndexOfName(const std::string& Name) const {
    return IndexWhere([&](const TprmListItem* item) { return rtl::AnsiSameText(item->Name(), Name); });
}
Integer TprmListItems::IndexOfTag(Int64 Tag) const {
    return IndexWhere([&](const TprmListItem* item) { return item->Tag() == Tag; });
}
Integer TprmListItems::IndexOfData(const TObject* Data) const {
    return IndexWhere([&](const TprmListItem* item) { return item->Data() == Data; });
}

TprmListItem* TprmListItems::Found(Integer Index) const {
    // Expects an index from the IndexOf methods: -1 becomes nullptr, and the upper bound is not
    // checked.
    return Index < 0 ? nullptr : Items(Index);
}

TprmListItem* TprmListItems::ByText(const std::string& Text) const {
    return Found(IndexOfText(Text));
}
TprmListItem* TprmListItems::ByName(const std::string& Name) const {
    return Found(IndexOfName(Name));
}
TprmListItem* TprmListItems::ByTag(Int64 Tag) const {
    return Found(IndexOfTag(Tag));
}
TprmListItem* TprmListItems::ByData(const TObject* Data) const {
    return Found(IndexOfData(Data));
}

void TprmListItems::SetChecked(const std::string& Name, bool Flag) {
    // An unknown name is ignored, and with duplicates only the first match changes.
    if (TprmListItem* item = ByName(Name)) item->SetChecked(Flag);
}
void TprmListItems::SetChecked(Int64 Tag, bool Flag) {
    if (TprmListItem* item = ByTag(Tag)) item->SetChecked(Flag);
}
void TprmListItems::SetChecked(const TObject* Data, bool Flag) {
    if (TprmListItem* item = ByData(Data)) item->SetChecked(Flag);
}

bool TprmListItems::IsUpdating() const {
    // Without a list box the list counts as updating. Changed and RefreshItem rely on this: they
    // use FListBox with no null check of their own.
    return !FListBox || FListBox->IsUpdating();
}

void TprmListItems::Changed() {
    if (!IsUpdating()) FListBox->ItemsChanged();
}

void TprmListItems::RefreshItem(TprmListItem* Item) {
    if (!IsUpdating()) FListBox->InvalidateItem(Item);
}

void TprmListItems::Notify(TprmListItem* Item, TCollectionNotification Action) {
    Inherited::Notify(Item, Action);
    if (Action == cnAdded) {
        // This link gives the item its list box; before it is set the item draws with its own
        // defaults.
        Item->FItems = this;
    } else if (Action == cnRemoved || Action == cnExtracted) {
        Item->FItems = nullptr;
        // Owned data is freed only on removal. An extracted item leaves with its data, which then
        // belongs to whoever took the item.
        if (Action == cnRemoved && FListBox && FListBox->OwnsObjects()) {
            // Once: the item forgets the object before it goes.
            std::unique_ptr<TObject> data(Item->Data());
            // FItems is already null, so a repaint asked for here finds no list box. The object
            // itself is freed at the end of this block.
            Item->SetData(nullptr);
        }
    }
    Changed();
}
