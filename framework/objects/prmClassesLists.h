#pragma once

// Wrap items, sets, integer and key lists: part of the unit prmClasses; include "framework/objects/prmClasses.h".

#include "framework/objects/prmClassesRoot.h"

// ============================================================================
// Wrap items, sets, integer and key lists
// ============================================================================

class TWrapItems;

enum TWrapItemNotification : int { wnAdded, wnExtracting, wnExtracted, wnDeleting };

// An item of a TWrapItems (grid columns build on it). An item made by a list
// (TWrapItems::New) is owned by that list, as its component owner, wherever
// it is listed; an item made by anyone else belongs to whoever holds it and
// leaves its list when it is freed.
class TWrapItem : public TkvInterfacedPersistent {
public:
    TWrapItem() = default;
    ~TWrapItem() override;
    std::string ClassName() const override { return "TWrapItem"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    // The list it is in, nullptr when none.
    TWrapItems* Items() const { return FItems; }
    // Leaves its list (when any) and joins Value (when not nullptr).
    virtual void SetItems(TWrapItems* Value);
    // The list owning it, nullptr for an item held by the caller.
    TWrapItems* Owner() const { return FOwner; }
    Integer Handle() const { return FHandle; }
    // Position in its list, -1 without one.
    Integer GetIndex() const;
    // Moves the item within its list to an index below the count that differs
    // from its own; other indexes are ignored.
    virtual void SetIndex(Integer Index);
    virtual std::string GetDisplayName() const { return FName; }
    // Only reports a change; the text is not kept.
    virtual void SetDisplayName(const std::string& Value);
    // Tells the list (when it is not updating): Update(nullptr) for all items,
    // Update(this) for this one.
    void Changed(bool AllItems);

private:
    friend class TWrapItems;
    std::string FName;
    TWrapItems* FItems = nullptr;
    TWrapItems* FOwner = nullptr;
    Integer FHandle = 0;
};

using TWrapItemClass = std::function<std::unique_ptr<TWrapItem>()>;

// An ordered list of wrap items. Each item joining it gets the next handle
// (0, 1, 2 ...; handles are never given twice).
class TWrapItems : public TkvInterfacedPersistent {
public:
    TWrapItems();
    ~TWrapItems() override;
    std::string ClassName() const override { return "TWrapItems"; }

    // The class New makes (TWrapItem by default).
    void SetItemClass(TWrapItemClass Value) { FItemClass = std::move(Value); }

    // A new item of the item class, owned by this list and listed in it.
    TWrapItem* New();
    // New, then moved to Index.
    TWrapItem* Insert(Integer Index);
    // Joining and leaving, as TWrapItem::SetItems calls them.
    void InsertItem(TWrapItem* Item);
    void RemoveItem(TWrapItem* Item);
    // Tells wnDeleting, then frees the item when a list owns it (an item held
    // by the caller only leaves the list).
    void Delete(Integer Index);
    void Clear();
    // From another TWrapItems: its items copied (New + the item's Assign).
    void Assign(const TObject* Source) override;
    void Changed();

    TWrapItem* FindItemID(Integer Handle) const;
    // Names compared ignoring case.
    TWrapItem* FindByName(std::string_view Name) const;
    TWrapItem* First() const { return FList.empty() ? nullptr : FList.front(); }
    TWrapItem* Last() const { return FList.empty() ? nullptr : FList.back(); }
    Integer GetCount() const { return static_cast<Integer>(FList.size()); }
    Integer Count() const { return GetCount(); }
    TWrapItem* GetItem(Integer Index) const { return FList.at(static_cast<size_t>(Index)); }
    // Assigns the content of Value to the item at Index (no replacement).
    void SetItem(Integer Index, const TWrapItem* Value);
    Integer IndexOf(const TWrapItem* Item) const;
    // Display attributes for editors: none, and the item's display name.
    Integer GetAttrCount() const { return 0; }
    std::string GetAttr(Integer /*Index*/) const { return {}; }
    std::string GetItemAttr(Integer Attribute, Integer ItemIndex) const;

    virtual void Notify(TWrapItem* /*Item*/, TWrapItemNotification /*Action*/) {}
    virtual void SetItemName(TWrapItem* /*Item*/) {}
    virtual void Update(TWrapItem* /*Item*/) {}
    virtual bool IsUpdating() const { return false; }
    virtual void BeginUpdate() {}
    virtual void EndUpdate() { Changed(); }

protected:
    virtual void DoClear() {}

private:
    friend class TWrapItem;
    void MoveItem(TWrapItem* Item, Integer Index);
    // Frees an item this list owns.
    void FreeOwned(TWrapItem* Item);

    std::vector<TWrapItem*> FList;
    std::vector<std::unique_ptr<TWrapItem>> FOwned;
    Integer FNextHandle = 0;
    TWrapItemClass FItemClass;
};

// A set of the values 0 .. 255. Count is the number of members, at most 255:
// a set of all 256 values counts 255 (one byte cannot hold 256).
struct TByteSet {
    std::array<Byte, 256> Data{};
    Byte Count = 0;

    static TByteSet Create(Byte Value);
    static TByteSet Create(std::initializer_list<Byte> Values);
    void Clear();
    void Fill();
    void Include(Byte Value);
    void Include(std::initializer_list<Byte> Values);
    void Exclude(Byte Value);
    void Exclude(std::initializer_list<Byte> Values);
    bool Has(Byte Value) const { return Data[Value] != 0; }
    // The members ascending in decimal, separated by Separator.
    std::string Elements(char Separator) const;
    std::vector<Byte> ElmArray() const;
};

// A value -128 .. 127.
using Shint = int8_t;

struct TshintHelper {
    // (Value + 127) mod 256: -127 gives 0, 0 127, 127 254 and -128 255.
    static Byte Index(Shint Value) { return static_cast<Byte>((Value + 127) & 0xFF); }
};

// A set of the values -128 .. 127, with TByteSet's rules.
struct TShortSet {
    std::array<Byte, 256> Data{};
    Byte Count = 0;

    static TShortSet Create(Shint Value);
    static TShortSet Create(std::initializer_list<Shint> Values);
    void Clear();
    void Fill();
    void Include(Shint Value);
    void Include(std::initializer_list<Shint> Values);
    void Exclude(Shint Value);
    void Exclude(std::initializer_list<Shint> Values);
    bool Has(Shint Value) const { return Data[TshintHelper::Index(Value)] != 0; }
    // The members ascending (-128 first) in decimal.
    std::string Elements(char Separator) const;
    std::vector<Shint> ElmArray() const;
};

using TStringsRemoveProc = std::function<void(const std::string& Line, bool& Remove)>;

// Operations added to string lists.
struct TprmStringsHelper {
    static Integer Add(TStrings& Self, const std::string& Text) { return Self.Add(Text); }
    // The tag is kept in the line's object slot (read it back with TagOf);
    // a list that owns its objects would free it, so such a list raises
    // EprmException. The tag must be an Integer, so that Add(list, "x %d",
    // {5}) is a format call.
    template <std::same_as<Integer> T> static Integer Add(TStrings& Self, const std::string& Text, T Tag) {
        return AddTag(Self, Text, Tag);
    }
    static Integer AddTag(TStrings& Self, const std::string& Text, Integer Tag);
    static Integer Add(TStrings& Self, std::string_view Format, std::initializer_list<FormatArg> Args);
    static Integer Add(TStrings& Self, std::string_view Format, std::initializer_list<FormatArg> Args, Integer Tag);
    static Integer Add(TStrings& Self, std::string_view Format, std::initializer_list<FormatArg> Args, TObject* Object);
    // The tag of a line added with one.
    static Integer TagOf(const TStrings& Self, Integer Index);
    // Deletes the first line carrying the object.
    static void DeleteObject(TStrings& Self, const TObject* Object);
    // From the last line to the first, deletes the lines Proc marks.
    static void RemoveLines(TStrings& Self, const TStringsRemoveProc& Proc);
    static std::vector<std::string> GetAsStringArray(const TStrings& Self) { return Self.ToStringArray(); }
    static void SetAsStringArray(TStrings& Self, const std::vector<std::string>& Lines);
    static std::string AsSingleLine(const TStrings& Self);
    // The value of the "Name=value" line, Default when there is none.
    static std::string ReadString(const TStrings& Self, const std::string& Name, const std::string& Default);
    // ReadString(Name, "0") as a Boolean (Default for unreadable text): a
    // missing name gives False.
    static bool ReadBool(const TStrings& Self, const std::string& Name, bool Default);
    // A command-line switch: a bare line Name, or Name= with an empty value,
    // gives DefaultWhenPresent; Name=value reads value (Default when
    // unreadable); no such line gives Default.
    static bool ReadSwitch(const TStrings& Self, const std::string& Name, bool Default, bool DefaultWhenPresent);
};

// A growable list of integers. Capacity grows by 256 below 1024 and doubles
// from 1024 on (256, 512, 768, 1024, 2048 ...).
class TprmIntegerList : public TObject {
public:
    std::string ClassName() const override { return "TprmIntegerList"; }

    Integer Add(Integer Value);
    // Every element; answers the array's length.
    Integer Add(const std::vector<Integer>& Values);
    // The values of TextToIntArray; answers their number.
    Integer Add(std::string_view Text);
    Integer Add(const char* Text) { return Add(std::string_view(Text)); }
    // No values; the capacity stays.
    void Clear() { FCount = 0; }
    std::unique_ptr<TprmIntegerList> Clone() const;
    Integer IndexOf(Integer Value) const;
    bool Find(Integer Value) const { return IndexOf(Value) != -1; }
    // 0 outside 0 .. Count - 1.
    Integer GetItems(Integer Index) const;
    Integer operator[](Integer Index) const { return GetItems(Index); }
    // Answers the new count.
    Integer DeleteIndex(Integer Index);
    // Deletes the first occurrence; answers its index (-1 when absent).
    Integer Delete(Integer Value);
    // The first occurrence of each; answers the array's length.
    Integer Delete(const std::vector<Integer>& Values);
    // Answers the new count.
    Integer DeleteNegative();
    Integer Count() const { return FCount; }
    Integer Size() const { return FSize; }
    std::vector<Integer> GetAsArray() const;
    void SetAsArray(const std::vector<Integer>& Values);
    // "{1,2,3}" ("{}" for no values).
    std::string GetAsStringArray() const;
    void SetAsStringArray(std::string_view Text);
    // "1;2;3" (empty for no values).
    std::string GetAsCSV() const;
    void SetAsCSV(std::string_view Text);
    // Proc with a dictionary holding every value as a key; a value held twice
    // raises the dictionary's duplicate error before Proc runs.
    void FastAccess(const std::function<void(TDictionaryEx<Integer, bool>& Values)>& Proc) const;

private:
    std::vector<Integer> FList; // its length is the capacity
    Integer FCount = 0;
    Integer FSize = 0;
};

namespace prmClasses {

// "{1,2,3}", "[1,2,3]" or "1,2,3": a leading "{" or "[" and the last
// character are dropped, the rest split at every ","; each piece is read as a
// decimal integer (leading blanks allowed), 0 when it does not read. "", "{}"
// and "[]" give no values.
std::vector<Integer> TextToIntArray(std::string_view Text);
// "1;2;3", no brackets.
std::vector<Integer> CsvToIntArray(std::string_view Text);
// Amounts; only "{}" is empty and only "{" is stripped.
std::vector<Currency> TextToCurrArray(std::string_view Text);
// First and last characters dropped, split at every ","; pieces unquoted
// with Quote, or trimmed when Quote is 0.
std::vector<std::string> TextToStringArray(std::string_view Text, char16_t Quote);
// "{a,b}"; the empty text for no elements.
std::string StringArrayToText(const std::vector<std::string>& Values);
// The values of TextToIntArray as keys; a repeated value raises.
std::unique_ptr<TDictionaryEx<Integer, bool>> TextToIntDisctionary(std::string_view Text);
std::unique_ptr<TJSONArray> BytesToJsonArr(const TBytes& Bytes);
std::unique_ptr<TJSONArray> BytesToJsonArr(const Byte* Data, Integer Count);
// "[1,2,255]".
std::string BytesToJson(const TBytes& Bytes);
std::string BytesToJson(const Byte* Data, Integer Count);
// Text that is no JSON gives no bytes; an array one byte per element (an
// element that is no whole number 0 .. 255 raises EConvertError); another
// JSON value raises EInvalidCast.
TBytes JsonToBytes(std::string_view Text);
TBytes JsonArrToBytes(const TJSONArray* Array);

} // namespace prmClasses

class TprmPaintColumn : public TprmObject {
public:
    std::string ClassName() const override { return "TprmPaintColumn"; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }

    static const TPropTable Table;

private:
    std::string FName;
    Integer FWidth = 0;
};

class TprmPaintColumns : public TprmObjectList<TprmPaintColumn> {
public:
    std::string ClassName() const override { return "TprmPaintColumns"; }
    TprmPaintColumn* Add();
    TprmPaintColumn* Add(const std::string& Name, Integer Width);
    TprmPaintColumn* GetItem(Integer Index) const { return Items(Index); }
    // Copies name and width into the column at Index.
    void SetItem(Integer Index, const TprmPaintColumn& Value);
    Integer SumWidth() const;
};

namespace prmClasses {

// Adds one to a hit counter, staying at the type's largest value instead of
// wrapping to a negative one.
template <typename T> void SaturatingHit(T& Counter) {
    if (Counter < std::numeric_limits<T>::max()) ++Counter;
}

} // namespace prmClasses

// A report key: an element's code and name, found by its ID.
struct TKeyRec {
    std::string Name;
    std::string Code;
    Integer Tag = 0;
    Integer Data = 0;
    int8_t Hit = 0; // a marker; HitIt stops at 127

    void Clear();
    // "code – name", or the name alone without a code.
    std::string CodeName() const;
    bool HasHit() const { return Hit > 0; }
    void HitIt() { prmClasses::SaturatingHit(Hit); }
};

// Indexed by element ID; entry 0 is the "none" entry.
using TKeyArray = std::vector<TKeyRec>;

struct TKeyArrayHelper {
    static Integer Length(const TKeyArray& Self) { return static_cast<Integer>(Self.size()); }
    // ID is an index and its entry's Hit is not 0 (negative markers count).
    static bool IsExists(const TKeyArray& Self, Integer ID);
};
