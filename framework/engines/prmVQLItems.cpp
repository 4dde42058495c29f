/*
 * Keeps ordered lists and a hash list of items and carries them to and from VQL streams. Changes
 * to an item list go through an inner list made on first use, whose notifications call the owner's
 * Update; Add, Insert and SetItem then call Inserted as a second step. Extract, and Delete on a
 * borrowing list, clear the item's FItems because the item lives on. The filers write a list as
 * one named block and read it back by having the target list make each entry. Static objects at
 * the end register the filers and the data item's property table.
 */
#include "framework/engines/prmVQL.h"

#include "framework/objects/prmStrings.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

// --- TVQLProfile --------------------------------------------------------------------

std::unique_ptr<TprmfRttiWriter> TVQLProfile::CreateWriter(TStream& Stream) {
    return rtl::New<TVQLWriter>(&Stream, false);
}

std::unique_ptr<TprmfRttiReader> TVQLProfile::CreateReader(TStream& Stream) {
    return rtl::New<TVQLReader>(&Stream, false);
}

// --- TVQLItem -----------------------------------------------------------------------

Integer TVQLItem::ItemIndex() const {
    return FItems ? FItems->IndexOf(this) : -1;
}

void TVQLItem::SetItemIndex(Integer Value) {
    // An item outside a list ignores the call, and Move ignores a Value out of range, so neither
    // case raises.
    if (FItems != nullptr) FItems->Move(ItemIndex(), Value);
}

// --- TVQLItems ----------------------------------------------------------------------

// The inner list: every change is followed by the owner's Update.
class TVQLItems::TvqlObjectItems : public TprmObjectList<TVQLItem> {
public:
    TvqlObjectItems(TVQLItems& Items, bool AOwnsObjects) : TprmObjectList<TVQLItem>(AOwnsObjects), FItems(Items) {}
    std::string ClassName() const override { return "TvqlObjectItems"; }

protected:
    void Notify(TVQLItem* Item, TCollectionNotification Action) override {
        TprmObjectList<TVQLItem>::Notify(Item, Action);
        // The base class handles the notification first, so Update runs after it. FItems is a
        // plain reference: this list must not outlive its owner.
        FItems.Update();
    }

private:
    TVQLItems& FItems;
};

namespace {

// An owning list takes its items as std::unique_ptr, a borrowing one as raw pointers.
void PutInto(TprmObjectList<TVQLItem>& List, Int64 Index, TVQLItem* Item) {
    if (List.OwnsObjects())
        List.Insert(Index, std::unique_ptr<TVQLItem>(Item));
    else
        List.Insert(Index, Item);
}

} // namespace

// The ownership flag is copied into the inner list here, on first use. Until then SetOwnsObjects
// only has to change FOwnsObjects.
TprmObjectList<TVQLItem>& TVQLItems::List() {
    if (!FList) FList = std::make_unique<TvqlObjectItems>(*this, FOwnsObjects);
    return *FList;
}

void TVQLItems::SetOwnsObjects(bool Value) {
    if (Value == FOwnsObjects) return;
    FOwnsObjects = Value;
    if (!FList) return;
    // The inner list's ownership is fixed when it is made: move the items over.
    auto renewed = std::make_unique<TvqlObjectItems>(*this, FOwnsObjects);
    // Taking the item at 0 and appending it keeps the order. The release stops an owning list's
    // pointer from destroying the item. Inserted is not called, since the items stay with the same
    // owner, but Update does run during the transfer, while FList is still the old, shrinking
    // list.
    while (FList->Count() > 0) {
        TVQLItem* item = FList->Items(0);
        FList->Extract(item).release(); // NOLINT: the renewed list takes it over
        PutInto(*renewed, renewed->Count(), item);
    }
    FList = std::move(renewed);
}

Integer TVQLItems::Add(TVQLItem* Item) {
    const Integer index = Count();
    PutInto(List(), index, Item);
    Inserted(index, Item);
    return index;
}

void TVQLItems::Insert(Integer Index, TVQLItem* Item) {
    PutInto(List(), Index, Item);
    Inserted(Index, Item);
}

void TVQLItems::Delete(Integer Index) {
    TVQLItem* item = List().Items(Index);
    // A borrowed item survives the deletion and must not point back to a list it has left. An
    // owned one is destroyed by the next line, so it must not be touched after that.
    if (!FOwnsObjects) item->FItems = nullptr;
    List().Delete(Index);
    DoDeleted(Index);
}

// The count can only be lowered. Items go from the end, so the remaining indexes stay valid: from
// 5 to 3, index 4 is deleted, then 3.
void TVQLItems::SetCount(Integer Value) {
    if (Value < 0 || Value > Count()) kvClasses::RaiseIndexOutOfRange();
    while (Count() > Value)
        Delete(Count() - 1);
}

// Answers the index the item had before the deletion, or IndexOf's negative result if it was not
// in the list.
Integer TVQLItems::Remove(TVQLItem* Item) {
    const Integer index = IndexOf(Item);
    if (index >= 0) Delete(index);
    return index;
}

// The item leaves alive and belongs to the caller. Unlike Delete, this does not call DoDeleted.
std::unique_ptr<TVQLItem> TVQLItems::Extract(TVQLItem* Item) {
    std::unique_ptr<TVQLItem> item = List().Extract(Item);
    if (item) item->FItems = nullptr;
    return item;
}

void TVQLItems::Clear() {
    // FList is tested directly because List() would make an inner list just to clear it.
    if (FList) FList->Clear();
    TVQLItem::Clear();
}

// Equal or out-of-range indexes are ignored. NewIndex counts in the list without the item: for A B
// C D, Move(0, 2) takes out A and inserts it at 2 of B C D, giving B C A D. The inner list is used
// directly because this class's own Extract would clear the item's FItems, which nothing here sets
// again.
void TVQLItems::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex || CurIndex < 0 || NewIndex < 0 || CurIndex >= Count() || NewIndex >= Count()) return;
    TVQLItem* item = GetItem(CurIndex);
    List().Extract(item).release(); // NOLINT: put back below
    PutInto(List(), NewIndex, item);
}

void TVQLItems::SetItem(Integer Index, TVQLItem* Item) {
    if (List().OwnsObjects())
        List().SetItems(Index, std::unique_ptr<TVQLItem>(Item));
    else
        List().SetItems(Index, Item);
    Inserted(Index, Item);
}

TVQLItem* TVQLItems::CreateItem(const std::string& ItemClassName, const std::string& Name) {
    std::unique_ptr<TVQLItem> item = DoCreateItem(ItemClassName, Name);
    // A class name that DoCreateItem does not serve leaves the list unchanged; the filer relies on
    // the null to skip such an entry.
    if (!item) return nullptr;
    TVQLItem* raw = item.get();
    Add(item.release());
    return raw;
}

// --- TVQLDataItem / TVQLDataList ----------------------------------------------------

const TPropTable TVQLDataItem::Table{"TVQLDataItem",
                                     nullptr,
                                     {rtl::MakeProp("Data", &TVQLDataItem::Data, &TVQLDataItem::SetData).WithDefault(0),
                                      rtl::MakeProp("Text", &TVQLDataItem::Text, &TVQLDataItem::SetText),
                                      rtl::MakeProp("Tag", &TVQLDataItem::Tag, &TVQLDataItem::SetTag).WithDefault(0)},
                                     {}};

Integer TVQLDataItem::AsInteger() const {
    return rtl::StrToIntDef(FText, 0);
}

bool TVQLDataItem::AsBoolean() const {
    return prmStrings::StrToBoolEx(FText, false);
}

TVQLDataItem* TVQLDataList::Add(Integer Data, Integer Tag, const std::string& Text) {
    // Zero is refused, so callers must expect a null result.
    if (Data == 0) return nullptr;
    auto item = rtl::New<TVQLDataItem>();
    item->SetData(Data);
    item->SetTag(Tag);
    item->SetText(Text);
    TVQLDataItem* raw = item.get();
    // The item is filled before it is added, so Update and Inserted see its final values. The
    // qualified name is needed because this class's Add hides the inherited one.
    TVQLItems::Add(item.release());
    return raw;
}

// Searches from the front, so of several items with the same Data the first one is found.
TVQLDataItem* TVQLDataList::Find(Integer Data) const {
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Data() == Data) return GetItem(i);
    return nullptr;
}

std::unique_ptr<TVQLItem> TVQLDataList::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TVQLDataItem>();
}

// --- filers -------------------------------------------------------------------------

void TVQLItemsObjectsFiler::DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) {
    auto* items = dynamic_cast<TVQLItems*>(Instance);
    // A null Instance ends here too, since dynamic_cast of null gives null.
    if (items == nullptr) throw EprmException("Not support this class");
    std::vector<TObject*> elements;
    for (Integer i = 0; i < items->Count(); ++i)
        elements.push_back(items->GetItem(i));
    prmVQL::WriteListBlock(Writer, "Objects", elements);
}

void TVQLItemsObjectsFiler::DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) {
    auto* items = dynamic_cast<TVQLItems*>(Instance);
    if (items == nullptr) throw EprmException("Not support this class");
    TVQLParser parser(Reader);
    while (parser.Next() && parser.Kind() != ppkEOO) {
        // The item joins the list before its properties are read, so Update and Inserted run on a
        // still unfilled item. Items already in the list are kept; reading appends.
        TVQLItem* item = items->CreateItem(parser.Name(), "");
        if (item != nullptr)
            Reader.ReadObject(item);
        else if (parser.Kind() == ppkObject)
            parser.SkipToEOO();
    }
}

void TprmRttiCollection::DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) {
    auto* collection = dynamic_cast<TCollection*>(Instance);
    if (collection == nullptr) throw EprmException("Not support this class");
    std::vector<TObject*> elements;
    for (Integer i = 0; i < collection->Count(); ++i)
        elements.push_back(collection->Items(i));
    prmVQL::WriteListBlock(Writer, "Items", elements);
}

void TprmRttiCollection::DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) {
    auto* collection = dynamic_cast<TCollection*>(Instance);
    if (collection == nullptr) throw EprmException("Not support this class");
    TVQLParser parser(Reader);
    // The entry's name is not looked at: the collection decides what class Add makes.
    while (parser.Next() && parser.Kind() != ppkEOO)
        Reader.ReadObject(collection->Add());
}

// --- TVQLHashList -------------------------------------------------------------------

void TVQLHashList::SetAsString(const std::string& Text) {
    // Empty text returns before Clear, so the present items stay.
    if (Text.empty()) return;
    Clear();
    prmFilers::TextReader<TVQLReader>(Text)->Process(this, this);
}

void TVQLHashList::LoadFromStream(TStream& Stream) {
    // The old items go before reading starts; a read that raises does not bring them back.
    Clear();
    rtl::New<TVQLReader>(&Stream, false)->Process(this, this);
}

void TVQLHashList::SaveToFile(const std::string& FileName) {
    std::unique_ptr<TFileStream> stream = prmClasses::CreateFileWriteStream(FileName);
    SaveToStream(*stream);
}

void TVQLHashList::LoadFromFile(const std::string& FileName) {
    // The file is opened before LoadFromStream clears the list, so a failure to open leaves the
    // items alone.
    TFileStream stream(FileName, fmOpenRead);
    LoadFromStream(stream);
}

namespace prmVQL {

std::vector<TObject*> SortedHashItems(const TprmHashList& List) {
    std::vector<std::pair<std::u16string, TObject*>> keyed;
    List.Process([&keyed](TprmHashItem* Item, TObject*) { keyed.emplace_back(rtl::Utf8ToUtf16(Item->Key().AsString()), Item); },
                 nullptr);
    // Keys compare by UTF-16 code units, not by UTF-8 bytes: U+1F600 begins with the unit D83D and
    // so sorts before U+FF5E, while in UTF-8 it would come after. Equal keys keep the order in
    // which Process gave them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TObject*> items;
    items.reserve(keyed.size());
    for (const auto& entry : keyed)
        items.push_back(entry.second);
    return items;
}

} // namespace prmVQL

void TVQLHashListFiler::DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) {
    auto* list = dynamic_cast<TVQLHashList*>(Instance);
    if (list == nullptr) throw EprmException("Not support this class");
    // Sorting makes the written order depend on the keys instead of on the hash list's own order.
    prmVQL::WriteListBlock(Writer, "Items", prmVQL::SortedHashItems(*list));
}

void TVQLHashListFiler::DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) {
    auto* list = dynamic_cast<TVQLHashList*>(Instance);
    if (list == nullptr) throw EprmException("Not support this class");
    prmVQL::ReadListBlock(
        Reader, [list](const std::string& Name) -> std::unique_ptr<TObject> { return list->CreateItem(Name, ""); },
        [list](std::unique_ptr<TObject>& Object) {
            auto* item = static_cast<TprmHashItem*>(Object.get());
            // A refused item stays in Object, which still owns it. An accepted one is released and
            // wrapped again, because a pointer to the base type does not convert to the unique_ptr
            // that Add takes.
            if (!list->DoAcceptItem(item)) return false;
            Object.release();
            list->Add(std::unique_ptr<TprmHashItem>(item));
            return true;
        });
}

namespace {
struct TVQLRegistrar {
    TVQLRegistrar() {
        prmFilers::RttiRegisterFiler<TVQLItemsObjectsFiler>();
        prmFilers::RttiRegisterFiler<TVQLHashListFiler>();
        prmFilers::RttiRegisterFiler<TprmRttiCollection>();
    }
} vqlRegistrar;
TPropTableRegistrar dataItemTable(&TVQLDataItem::Table);
} // namespace
