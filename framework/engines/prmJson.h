#pragma once

// The JSON-shaped object text: the same object model as VQL (prmVQL.h)
// written as "{", "\"Name\": value" lines and "[" ... "]" list blocks.
//
// Escapes, one left-to-right pass both ways: "&amp;" for "&", "\n", "\r",
// "&lsqb;", "&rsqb;", "&comma;" (apostrophe), "&quot;", "&slash;" (backslash).
// "&" is escaped so that a user's literal "&quot;" survives a round trip; a
// "&" of an older text that starts no known entity still reads as "&".
//
// Unlike the VQL reader, a value that cannot be converted ends the load with
// its exception.

#include "framework/engines/prmVQL.h"

enum class TJsonPosKind : int { ppkObject, ppkProperty, ppkEOO, ppkBOA, ppkEOA, ppkUnknown };

class TJsonWriter : public TprmfRttiWriter {
public:
    using TprmfRttiWriter::TprmfRttiWriter;
    std::string ClassName() const override { return "TJsonWriter"; }

    void WriteStart(TObject* Instance) override;
    void WriteEnd(TObject* Instance) override;
    void WriteProperty(TObject* Instance, const TPropInfo& Prop, bool IsLast) override;

    void WriteValue(std::string_view Value, bool Encode) { WriteText(Value, Encode); }
    void WriteStrValue(std::string_view Value);
    void WriteVariant(const Variant& Value);
    // A float as a JSON number; infinities and NaN, which have none, as strings.
    void WriteNumber(double Value);
    // Ends the member written before, when there is one, so that another
    // member can follow: "," and a line end.
    void BeginMember();
    // Begins a member: "," and a line end after the member written before,
    // when there is one, the indentation, the name in double quotes and Close
    // (which begins with the closing quote).
    void WriteMemberHead(std::string_view Name, std::string_view Close);
    // A list block: the opening line, each element whole with a "," line
    // between two, and "]"; nothing for no elements. Spaced puts a blank
    // before the colon (item lists).
    void WriteListBlock(const std::string& Name, const std::vector<TObject*>& Elements, bool Spaced);

protected:
    void DeclareEntities() override;
    void Init() override;

private:
    // The identifier of an enumeration's value in lower case, as written.
    const std::string& LowerEnumName(const TTypeInfo* Type, Int64 Ordinal);

    bool FValueOpen = false; // a member's value ends the current line so far
    // The lower-case identifiers of the enumerations met in the pass, by type.
    std::unordered_map<const TTypeInfo*, std::vector<std::string>> FLowerNames;
    std::string FLowerName;
};

class TJsonReader : public TVQLReader {
public:
    using TVQLReader::TVQLReader;
    std::string ClassName() const override { return "TJsonReader"; }

    void ReadProperties(const std::string& Name, TObject* Instance, bool SkipFirst) override;
    template <typename Base> std::unique_ptr<Base> ReadRootObject();

protected:
    void DeclareEntities() override;
    void SkipObject() override;
    Int64 CharValue(const std::string& Value) override;
};

class TJsonParser : public TprmObject {
public:
    explicit TJsonParser(TprmFiler& Filer) : FFiler(Filer) {}
    std::string ClassName() const override { return "TJsonParser"; }

    TJsonPosKind Kind() const { return FKind; }
    const std::string& Name() const { return FName; }
    const std::string& Info() const { return FInfo; }
    const std::string& value() const { return FValue; }

    [[nodiscard]] bool Next();
    // As the VQL tokenizer's: a property whose value opens an object nests.
    void SkipToEOO();

private:
    std::string FName;
    TJsonPosKind FKind = TJsonPosKind::ppkUnknown;
    bool FOpensObject = false;
    std::string FInfo;
    std::string FValue;
    TprmFiler& FFiler;
};

template <typename Base> std::unique_ptr<Base> TJsonReader::ReadRootObject() {
    TJsonParser parser(*this);
    if (!parser.Next() || parser.Kind() != TJsonPosKind::ppkObject) return nullptr;
    std::unique_ptr<Base> object = CreateObject<Base>(parser.Name());
    if (object) ReadProperties("", object.get(), false);
    return object;
}

namespace prmJson {
std::string jsonWriteObject(TObject* Instance);
void jsonReadObject(TObject* Instance, const std::string& Text);
} // namespace prmJson

class TJsonProfile : public TprmCustomProfile {
public:
    std::string ClassName() const override { return "TJsonProfile"; }
    std::string JSONString() { return GetAsString(); }
    void SetJSONString(const std::string& Value) { SetAsString(Value); }

protected:
    std::unique_ptr<TprmfRttiWriter> CreateWriter(TStream& Stream) override;
    std::unique_ptr<TprmfRttiReader> CreateReader(TStream& Stream) override;
};

class TJsonItems;

class TJsonItem : public TJsonProfile {
public:
    std::string ClassName() const override { return "TJsonItem"; }
    TJsonItems* Items() const { return FItems; }
    Integer ItemIndex() const;

private:
    friend class TJsonItems;
    TJsonItems* FItems = nullptr;
};

// An owning list of JSON items that is itself an item.
class TJsonItems : public TJsonItem {
public:
    std::string ClassName() const override { return "TJsonItems"; }

    Integer Count() const { return static_cast<Integer>(FList.size()); }
    TJsonItem* GetItem(Integer Index) const { return FList.at(static_cast<size_t>(Index)).get(); }
    Integer Add(std::unique_ptr<TJsonItem> Item);
    void Delete(Integer Index);
    Integer IndexOf(const TJsonItem* Item) const;
    std::unique_ptr<TJsonItem> Extract(TJsonItem* Item);
    void Clear() override;
    // A new item made by DoCreateItem, appended; nullptr when none is made.
    TJsonItem* CreateItem(const std::string& ItemClassName);

protected:
    // An item of the class registered under the name for TJsonItem
    // (TprmReadableClasses<TJsonItem>); nullptr for any other name.
    virtual std::unique_ptr<TJsonItem> DoCreateItem(const std::string& ItemClassName);

private:
    std::vector<std::unique_ptr<TJsonItem>> FList;
};

class TJsonDataItem : public TJsonItem {
public:
    std::string ClassName() const override { return "TJsonDataItem"; }
    static const TPropTable Table;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { FText = Value; }
    Integer Data() const { return FData; }
    void SetData(Integer Value) { FData = Value; }

private:
    std::string FName;
    std::string FText;
    Integer FData = 0;
};

class TJsonDataItems : public TJsonItems {
public:
    std::string ClassName() const override { return "TJsonDataItems"; }
    // The first item of that name, case ignored; nullptr for an empty name or none.
    TJsonDataItem* Find(const std::string& Name) const;
    Integer FindData(const std::string& Name) const;
    TJsonDataItem* GetItem(Integer Index) const { return static_cast<TJsonDataItem*>(TJsonItems::GetItem(Index)); }
    // Adds nothing for an empty name, one starting with "_", or no text and data 0.
    void RegisterItem(const std::string& Name, const std::string& Text, Integer Data);

protected:
    std::unique_ptr<TJsonItem> DoCreateItem(const std::string& ItemClassName) override;
};

class TJsonItemsObjectsFiler : public TprmRttiFiler {
public:
    TJsonItemsObjectsFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TJsonItemsObjectsFiler"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TJsonItems>("Objects"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) override;
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) override;
};

// A hash list with a JSON text form ("Items": [ ... ], sorted by key text).
// LoadFromStream does not clear first: loading into a filled list adds to it.
class TJsonHashList : public TprmHashList {
public:
    using TprmHashList::TprmHashList;
    std::string ClassName() const override { return "TJsonHashList"; }

    std::unique_ptr<TprmHashItem> CreateItem(const std::string& ItemClassName, const std::string& Name) {
        return DoCreateItem(ItemClassName, Name);
    }
    std::string GetAsString() { return prmJson::jsonWriteObject(this); }
    void SetAsString(const std::string& Text);
    void SaveToStream(TStream& Stream) { rtl::New<TJsonWriter>(&Stream, false)->Process(this, this); }
    void LoadFromStream(TStream& Stream) { rtl::New<TJsonReader>(&Stream, false)->Process(this, this); }

    virtual std::unique_ptr<TprmHashItem> DoCreateItem(const std::string& /*ItemClassName*/,
                                                       const std::string& /*Name*/) {
        return nullptr;
    }
    virtual bool DoAcceptItem(TprmHashItem* /*Item*/) { return true; }
};

namespace prmJson {
// Reads the elements of an "Items" block up to its end token: Create makes
// the element for a token's name (nullptr: the element is skipped); Accept
// takes it over once read (false: it is freed). A failure while one element
// is read or accepted frees it and reading goes on.
void ReadItemsBlock(TprmfRttiReader& Reader, const std::function<std::unique_ptr<TObject>(const std::string&)>& Create,
                    const std::function<bool(std::unique_ptr<TObject>&)>& Accept);
} // namespace prmJson

class TJsonHashListFiler : public TprmRttiFiler {
public:
    TJsonHashListFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TJsonHashListFiler"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TJsonHashList>("Items"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) override;
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) override;
};

// A typed owning list with a JSON text form, written as an "Items" block.
struct TJsonTextForm {
    using Writer = TJsonWriter;
    using Reader = TJsonReader;
    static std::string Write(TObject* Instance) { return prmJson::jsonWriteObject(Instance); }
};

template <typename T> class TJsonObjectList : public TprmTextObjectList<T, TJsonTextForm> {
public:
    using TprmTextObjectList<T, TJsonTextForm>::TprmTextObjectList;
    std::string ClassName() const override { return "TJsonObjectList"; }
};

// The "Items" block of TJsonObjectList<T>; register it once per element type
// from the unit that declares the list type.
template <typename T> class TJsonObjectListFiler : public TprmRttiFiler {
public:
    TJsonObjectListFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TJsonObjectListFiler"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TJsonObjectList<T>>("Items"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) override {
        auto& list = CheckClass(Instance);
        auto* writer = dynamic_cast<TJsonWriter*>(&Writer);
        if (writer == nullptr) throw EprmException("Not support this class");
        std::vector<TObject*> elements;
        for (Int64 i = 0; i < list.Count(); ++i)
            elements.push_back(list.Items(i));
        writer->WriteListBlock("Items", elements, false);
    }
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) override {
        auto& list = CheckClass(Instance);
        prmJson::ReadItemsBlock(
            Reader, [&list](const std::string& Name) -> std::unique_ptr<TObject> { return list.CreateItem(Name, ""); },
            [&list](std::unique_ptr<TObject>& Object) {
                if (!list.DoAcceptItem(static_cast<T*>(Object.get()))) return false;
                list.Add(std::unique_ptr<T>(static_cast<T*>(Object.release())));
                return true;
            });
    }

private:
    static TJsonObjectList<T>& CheckClass(TObject* Instance) {
        auto* list = dynamic_cast<TJsonObjectList<T>*>(Instance);
        if (list == nullptr) throw EprmException("Not support this class");
        return *list;
    }
};
