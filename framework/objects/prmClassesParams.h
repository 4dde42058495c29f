#pragma once

// Parameter bag: part of the unit prmClasses; include "framework/objects/prmClasses.h".

#include "framework/objects/prmClassesRoot.h"

// ============================================================================
// Parameter bag
// ============================================================================

// One named value of a bag, kept as text. An object reference is kept in a
// slot of its own beside the text, which then shows the address in decimal
// for display only; any other write empties the slot.
class TParamItem : public TprmInterfacedObject, public IParamItem {
public:
    explicit TParamItem(std::string AName) : FName(std::move(AName)) {}
    std::string ClassName() const override { return "TParamItem"; }

    std::string GetName() const override { return FName; }
    Int64 GetAsInt64() const override;
    Integer GetAsInteger() const override;
    // 1, T, t, Y, y are True; any other first character (or none) False.
    bool GetAsBoolean() const override;
    std::string GetAsString() const override { return FData; }
    TObject* GetAsObject() const override { return FObject; }
    Currency GetAsCurrency() const override;
    double GetAsDouble() const override;
    // Empty text: 0; an integer: Unix seconds (UTC); another number: the day
    // number itself; other text: an ISO date with "-". Unreadable text gives 0.
    TDateTime GetAsDateTime() const override;
    void SetName(const std::string& Value) override { FName = Value; }
    void SetAsInt64(Int64 Value) override;
    void SetAsInteger(Integer Value) override;
    // "True" or "False".
    void SetAsBoolean(bool Value) override;
    void SetAsString(const std::string& Value) override;
    void SetAsObject(TObject* Value) override;
    // Plain decimal text, up to four decimals.
    void SetAsCurrency(Currency Value) override;
    void SetAsDouble(double Value) override;
    // The Unix seconds of the value taken as UTC; 0 gives the empty text.
    void SetAsDateTime(TDateTime Value) override;
    // Integers in decimal, Booleans "true"/"false", enumerations by name,
    // dates as Unix seconds, floats in the general form, objects into the
    // object slot, anything else by its own text.
    void LoadValue(const TValue& Value) override;
    bool GetIsEmpty() const override { return FData.empty(); }

    // Text and object slot of another item.
    void AssignValue(const TParamItem& Source);

private:
    std::string FName;
    std::string FData;
    TObject* FObject = nullptr; // never owned
};

// The bag. Made through prmClasses::MakeParams, held by std::shared_ptr.
// Items are enumerated in the order their names were first used.
class TMiscParams : public TprmRefInterfacedObject, public IMiscParams {
public:
    TMiscParams();
    ~TMiscParams() override;
    std::string ClassName() const override { return "TMiscParams"; }

    Integer GetRefCount() const override { return RefCount(); }
    std::string GetName() const override { return FName; }
    void SetName(const std::string& Value) override { FName = Value; }
    std::string GetText() const override;
    void SetText(std::string_view Value) override;
    IParamItem* GetParam(std::string_view Name) override { return Param(Name); }
    void Process(const TprmEnumProc& Proc, TObject* Data) const override;
    IParamItem* AddValue(std::string_view Name, const TValue& Value) override;
    bool IsExist(std::string_view Name) const override { return Find(Name) != nullptr; }
    bool IsEmpty(std::string_view Name) const override;
    IParamItem* Append(std::string_view Name, const TValue& Value) override { return AddValue(Name, Value); }
    using IMiscParams::AssignParams;
    using IMiscParams::Merge;
    void Merge(const IMiscParams* Source) override;
    void AssignParams(const IMiscParams* Source) override;
    IParamItem* ItemOfName(std::string_view Name) const override { return Find(Name); }
    void Clear() override;
    TMiscParamsList EnumItems() const override;

    // GetParam as the item class.
    TParamItem* Param(std::string_view Name);
    // For each line: the name before the list's first name/value separator,
    // the value after it (a line without one: the empty name and the whole
    // line); nothing for nullptr.
    void AssignStrings(const TStrings* Lines);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TMiscParams* Invoke() { return this; }

private:
    static std::string KeyOf(std::string_view Name);
    TParamItem* Find(std::string_view Name) const;

    std::string FName;
    std::vector<std::unique_ptr<TParamItem>> FItems;
    std::unordered_map<std::string, TParamItem*> FIndex; // by the lower-cased name
};

namespace prmClasses {

// New bags; the reference answered is the only one.
std::shared_ptr<IMiscParams> MakeParams();
// From "name=value" lines (CR, LF or CR LF).
std::shared_ptr<IMiscParams> MakeParams(std::string_view Text, const std::string& Name = "");
// Names[i] := Values[i] (LoadValue) over the length of the shorter array.
std::shared_ptr<IMiscParams> MakeParams(const std::vector<std::string>& Names, const std::vector<TValue>& Values,
                                        const std::string& Name = "");
// From the lines of a list, split at the list's name/value separator.
std::shared_ptr<IMiscParams> MakeParams(const TStrings* Lines, const std::string& Name);
// A copy of the source's items (texts and objects).
std::shared_ptr<IMiscParams> MakeParams(const IMiscParams* Source, const std::string& Name);
inline std::shared_ptr<IMiscParams> MakeParams(const std::shared_ptr<IMiscParams>& Source, const std::string& Name) {
    return MakeParams(Source.get(), Name);
}
// A new JSON object of the items' texts as strings (empty texts left out);
// nullptr for nullptr.
std::unique_ptr<TJSONObject> JsonOfParams(const IMiscParams* Params);
inline std::unique_ptr<TJSONObject> JsonOfParams(const std::shared_ptr<IMiscParams>& Params) {
    return JsonOfParams(Params.get());
}

// Reads of an item that may be missing (nullptr): the empty text, 0, False
// or nullptr; a missing item is empty and does not exist.
inline bool ParamIsExist(const IParamItem* Item) {
    return Item != nullptr;
}
inline bool ParamIsEmpty(const IParamItem* Item) {
    return Item == nullptr || Item->GetIsEmpty();
}
inline std::string ParamAsString(const IParamItem* Item) {
    return Item ? Item->GetAsString() : std::string();
}
inline Integer ParamAsInteger(const IParamItem* Item) {
    return Item ? Item->GetAsInteger() : 0;
}
inline Int64 ParamAsInt64(const IParamItem* Item) {
    return Item ? Item->GetAsInt64() : 0;
}
inline bool ParamAsBoolean(const IParamItem* Item) {
    return Item ? Item->GetAsBoolean() : false;
}
inline Currency ParamAsCurrency(const IParamItem* Item) {
    return Item ? Item->GetAsCurrency() : Currency();
}
inline double ParamAsDouble(const IParamItem* Item) {
    return Item ? Item->GetAsDouble() : 0;
}
inline TDateTime ParamAsDateTime(const IParamItem* Item) {
    return Item ? Item->GetAsDateTime() : TDateTime();
}
inline TObject* ParamAsObject(const IParamItem* Item) {
    return Item ? Item->GetAsObject() : nullptr;
}

} // namespace prmClasses
