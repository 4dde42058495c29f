#pragma once

// VQL, the framework's own object text form, and the settings objects built
// on it.
//
// A document holds one root object: its class name and " {", one line per
// written property ("Name = value;"), nested blocks for object properties and
// for the lists that registered property filers write ("Objects = {",
// "Items = {"), and "}". Lines end with LF and are indented two blanks per
// level; the text is UTF-16LE in streams and files. Values are escaped with
// entities ("&and&", "&apos&", "&weof&" ...).
//
// TVQLWriter and TVQLReader write and read it; TVQLParser is the tokenizer.
// TVQLProfile is a profile with this text form; TVQLItem, TVQLItems,
// TVQLDataList, TVQLHashList and TVQLObjectList<T> are the item lists that
// most settings are built from.

#include "framework/engines/prmFilers.h"

#include <functional>
#include <memory>
#include <string>

enum TParserPosKind : int { ppkObject, ppkProperty, ppkEOO, ppkUnknown };

class TVQLWriter : public TprmfRttiWriter {
public:
    using TprmfRttiWriter::TprmfRttiWriter;
    std::string ClassName() const override { return "TVQLWriter"; }

    void WriteStart(TObject* Instance) override;
    void WriteEnd(TObject* Instance) override;
    void WriteProperty(TObject* Instance, const TPropInfo& Prop, bool IsLast) override;

    void WriteValue(std::string_view Value) { WriteText(Value, false); }
    void WriteStrValue(std::string_view Value);
    void WriteVariant(const Variant& Value);

protected:
    void DeclareEntities() override;
    void Init() override;
};

class TVQLReader : public TprmfRttiReader {
public:
    using TprmfRttiReader::TprmfRttiReader;
    std::string ClassName() const override { return "TVQLReader"; }

    void ReadRoot(TObject* Instance) override;
    void ReadObject(TObject* Instance) override;
    virtual void ReadProperties(const std::string& Name, TObject* Instance, bool SkipFirst);
    void ReadProperty(const std::string& PropName, const std::string& PropValue, TObject* Instance);
    void ReadPropertyValue(TObject* Instance, const TPropInfo& Prop, const std::string& Value);

protected:
    // Passes over the rest of the current object, up to its end token.
    virtual void SkipObject();
    // The character code a text stands for.
    virtual Int64 CharValue(const std::string& Value);

public:
    // The root object named by the first token, made only from the classes
    // registered for Base; nullptr when the text does not start with an
    // object token or no class of that base has the name. The caller owns it.
    template <typename Base> std::unique_ptr<Base> ReadRootObject();
    Variant ReadVariant(const std::string& Value, const std::string& TypeName);

private:
    // Room for the decoded text of a string value, reused from value to value.
    std::string FDecoded;
};

// The tokenizer; it reads the filer's buffer and keeps no position of its own.
class TVQLParser : public TprmObject {
public:
    explicit TVQLParser(TprmFiler& Filer) : FFiler(Filer) {}
    std::string ClassName() const override { return "TVQLParser"; }

    TParserPosKind Kind() const { return FKind; }
    const std::string& Name() const { return FName; }
    const std::string& Info() const { return FInfo; }
    const std::string& value() const { return FValue; }

    [[nodiscard]] bool Next();
    // Skips up to and including the end token of the current object; blocks
    // opened inside it (objects, and property lines ending at "{") count as
    // nesting, so that a skipped element's own blocks do not end it early.
    void SkipToEOO();
    static std::string FixValue(const std::string& Value);
    // Whether the last token ended at "{".
    bool OpensBlock() const { return FOpensBlock; }

private:
    std::string FName;
    TParserPosKind FKind = ppkUnknown;
    bool FOpensBlock = false;
    std::string FInfo;
    std::string FValue;
    TprmFiler& FFiler;
};

template <typename Base> std::unique_ptr<Base> TVQLReader::ReadRootObject() {
    TVQLParser parser(*this);
    if (!parser.Next() || parser.Kind() != ppkObject) return nullptr;
    std::unique_ptr<Base> object = CreateObject<Base>(parser.Name());
    if (object) ReadProperties("", object.get(), false);
    return object;
}

namespace prmVQL {
std::string vqlWriteObject(TObject* Instance);
void vqlReadObject(TObject* Instance, const std::string& Text);
// Checks that every block of a document (UTF-16LE bytes) is closed by its
// own "}" and no "}" closes what is not open, braces inside quoted values not
// counted. A text cut short or with a brace too many or too few raises
// EprmException naming Source and the line: "Cannot read \"<Source>\": ...".
void CheckBlocks(const uint8_t* Utf16, size_t Size, const std::string& Source);
// The same for the rest of Stream, which is left where it was.
void CheckBlocks(TStream& Stream, const std::string& Source);
} // namespace prmVQL

// ============================================================================
// Items and lists
// ============================================================================

class TVQLProfile : public TprmCustomProfile {
public:
    std::string ClassName() const override { return "TVQLProfile"; }
    std::string VQLString() { return GetAsString(); }
    void SetVQLString(const std::string& Value) { SetAsString(Value); }

protected:
    std::unique_ptr<TprmfRttiWriter> CreateWriter(TStream& Stream) override;
    std::unique_ptr<TprmfRttiReader> CreateReader(TStream& Stream) override;
};

class TVQLItems;

class TVQLItem : public TVQLProfile {
public:
    std::string ClassName() const override { return "TVQLItem"; }
    TVQLItems* Items() const { return FItems; }
    Integer ItemIndex() const;
    void SetItemIndex(Integer Value);

private:
    friend class TVQLItems;
    TVQLItems* FItems = nullptr;
};

class TVQLItems : public TVQLItem {
public:
    explicit TVQLItems(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    std::string ClassName() const override { return "TVQLItems"; }

    Integer Count() const { return FList ? static_cast<Integer>(FList->Count()) : 0; }
    // Shortens the list to Value items, deleting from the end as Delete does.
    // The list holds no empty slots, so a longer or negative count raises
    // EArgumentOutOfRangeException and changes nothing.
    void SetCount(Integer Value);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value);

    Integer Add(TVQLItem* Item);
    Integer Add(std::unique_ptr<TVQLItem> Item) { return Add(Item.release()); }
    void Insert(Integer Index, TVQLItem* Item);
    void Delete(Integer Index);
    Integer Remove(TVQLItem* Item);
    std::unique_ptr<TVQLItem> Extract(TVQLItem* Item);
    void Clear() override;
    Integer IndexOf(const TVQLItem* Item) const { return FList ? static_cast<Integer>(FList->IndexOf(Item)) : -1; }
    TVQLItem* First() const { return GetItem(0); }
    TVQLItem* Last() const { return GetItem(Count() - 1); }
    void Move(Integer CurIndex, Integer NewIndex);
    void Exchange(Integer Index1, Integer Index2) { List().Exchange(Index1, Index2); }
    void Sort(const TComparison<TVQLItem>& Compare) { List().QuickSort(Compare); }
    TVQLItem* CreateItem(const std::string& ItemClassName, const std::string& Name);
    TprmObjectList<TVQLItem>& List();

    TVQLItem* GetItem(Integer Index) const { return FList->Items(Index); }
    void SetItem(Integer Index, TVQLItem* Item);

protected:
    virtual std::unique_ptr<TVQLItem> DoCreateItem(const std::string& /*ItemClassName*/, const std::string& /*Name*/) {
        return nullptr;
    }
    virtual void DoDeleted(Integer /*Index*/) {}
    virtual void Inserted(Integer /*Index*/, TVQLItem* Item) { Item->FItems = this; }
    virtual void Update() {}

private:
    class TvqlObjectItems;
    std::unique_ptr<TprmObjectList<TVQLItem>> FList;
    bool FOwnsObjects;
};

class TVQLDataItem : public TVQLItem {
public:
    std::string ClassName() const override { return "TVQLDataItem"; }
    static const TPropTable Table;

    Integer Data() const { return FData; }
    void SetData(Integer Value) { FData = Value; }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { FText = Value; }
    Integer Tag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }

    const std::string& AsString() const { return FText; }
    Integer AsInteger() const;
    bool AsBoolean() const;

private:
    Integer FData = 0;
    std::string FText;
    Integer FTag = 0;
};

class TVQLDataList : public TVQLItems {
public:
    using TVQLItems::TVQLItems;
    std::string ClassName() const override { return "TVQLDataList"; }

    using TVQLItems::Add;
    // Nothing (nullptr) for Data 0.
    TVQLDataItem* Add(Integer Data, Integer Tag, const std::string& Text);
    TVQLDataItem* Find(Integer Data) const;
    TVQLDataItem* GetItem(Integer Index) const { return static_cast<TVQLDataItem*>(TVQLItems::GetItem(Index)); }

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

// The property filers of the item lists.
class TVQLItemsObjectsFiler : public TprmRttiFiler {
public:
    TVQLItemsObjectsFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TVQLItemsObjectsFiler"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TVQLItems>("Objects"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) override;
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) override;
};

class TprmRttiCollection : public TprmRttiFiler {
public:
    TprmRttiCollection() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TprmRttiCollection"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TCollection>("Items"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) override;
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) override;
};

namespace prmVQL {
// Writes a list block: Name = {, each element whole, }; nothing for no elements.
void WriteListBlock(TprmfRttiWriter& Writer, const std::string& Name, const std::vector<TObject*>& Elements);
// Reads the elements of a block up to its end token: Create makes the element
// for a header's class name (nullptr: the element is skipped); Accept takes it
// over once read (false: it is freed). A failure while one element is read or
// accepted frees it and reading goes on.
void ReadListBlock(TprmfRttiReader& Reader, const std::function<std::unique_ptr<TObject>(const std::string&)>& Create,
                   const std::function<bool(std::unique_ptr<TObject>&)>& Accept);
} // namespace prmVQL

// A hash list with a VQL text form, written as an "Items" block whose items
// are sorted by the text of their keys (ordinal: "B" before "a").
class TVQLHashList : public TprmHashList {
public:
    using TprmHashList::TprmHashList;
    std::string ClassName() const override { return "TVQLHashList"; }

    // Made by DoCreateItem; not added.
    std::unique_ptr<TprmHashItem> CreateItem(const std::string& ItemClassName, const std::string& Name) {
        return DoCreateItem(ItemClassName, Name);
    }
    std::string GetAsString() { return prmVQL::vqlWriteObject(this); }
    void SetAsString(const std::string& Text);
    void SaveToStream(TStream& Stream) { rtl::New<TVQLWriter>(&Stream, false)->Process(this, this); }
    // Clears the list first.
    void LoadFromStream(TStream& Stream);
    void SaveToFile(const std::string& FileName);
    void LoadFromFile(const std::string& FileName);

    virtual std::unique_ptr<TprmHashItem> DoCreateItem(const std::string& /*ItemClassName*/,
                                                       const std::string& /*Name*/) {
        return nullptr;
    }
    virtual bool DoAcceptItem(TprmHashItem* /*Item*/) { return true; }
};

namespace prmVQL {
// The items of a hash list in the order of their keys' text, compared by code unit.
std::vector<TObject*> SortedHashItems(const TprmHashList& List);
} // namespace prmVQL

class TVQLHashListFiler : public TprmRttiFiler {
public:
    TVQLHashListFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TVQLHashListFiler"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TVQLHashList>("Items"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) override;
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) override;
};

// A typed owning list with a VQL text form, written as an "Items" block.
struct TVQLTextForm {
    using Writer = TVQLWriter;
    using Reader = TVQLReader;
    static std::string Write(TObject* Instance) { return prmVQL::vqlWriteObject(Instance); }
};

template <typename T> class TVQLObjectList : public TprmTextObjectList<T, TVQLTextForm> {
public:
    using TprmTextObjectList<T, TVQLTextForm>::TprmTextObjectList;
    std::string ClassName() const override { return "TVQLObjectList"; }
};

// The "Items" block of TVQLObjectList<T>; register it once per element type
// from the unit that declares the list type.
template <typename T> class TVQLObjectListFiler : public TprmRttiFiler {
public:
    TVQLObjectListFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TVQLObjectListFiler"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TVQLObjectList<T>>("Items"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) override {
        auto& list = CheckClass(Instance);
        std::vector<TObject*> elements;
        for (Int64 i = 0; i < list.Count(); ++i)
            elements.push_back(list.Items(i));
        prmVQL::WriteListBlock(Writer, "Items", elements);
    }
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) override {
        auto& list = CheckClass(Instance);
        prmVQL::ReadListBlock(
            Reader, [&list](const std::string& Name) -> std::unique_ptr<TObject> { return list.CreateItem(Name, ""); },
            [&list](std::unique_ptr<TObject>& Object) {
                auto* item = static_cast<T*>(Object.get());
                if (!list.DoAcceptItem(item)) return false;
                list.Add(std::unique_ptr<T>(static_cast<T*>(Object.release())));
                return true;
            });
    }

private:
    static TVQLObjectList<T>& CheckClass(TObject* Instance) {
        auto* list = dynamic_cast<TVQLObjectList<T>*>(Instance);
        if (list == nullptr) throw EprmException("Not support this class");
        return *list;
    }
};
