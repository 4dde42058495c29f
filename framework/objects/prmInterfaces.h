#pragma once

// The framework's interfaces: the parameter bag that crosses every call
// between modules (connect, run, report and event calls carry one), the
// interfaces of the bag's users, and the log sink that a screen installs.
//
// Interfaces are abstract classes. The bag is reference counted: it lives in
// a std::shared_ptr (prmClasses::MakeParams makes one) and the last reference
// frees it with its items. An IParamItem is not counted: the bag owns its
// items, and a pointer to one is valid until the bag is cleared or freed.
//
// Values are kept as text. Object references never travel as text: they
// live in a typed slot of their item, so a bag filled from outside text
// (SetText, JSON) can never name an object of this process.

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlVariant.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One named value of a bag.
class IParamItem {
public:
    static constexpr std::string_view IID = "{D6B19292-F64D-4FC3-8B7C-A3F76604FC1D}";

    // The name exactly as first given.
    virtual std::string GetName() const = 0;
    // Numbers read as 0, Booleans as False and dates as 0 when the text does
    // not hold one; nothing raises.
    virtual Int64 GetAsInt64() const = 0;
    virtual Integer GetAsInteger() const = 0;
    virtual bool GetAsBoolean() const = 0;
    virtual std::string GetAsString() const = 0;
    // The object put in with SetAsObject (or an object value of LoadValue),
    // nullptr for every other item: the text is never read as an address.
    virtual TObject* GetAsObject() const = 0;
    virtual Currency GetAsCurrency() const = 0;
    virtual double GetAsDouble() const = 0;
    virtual TDateTime GetAsDateTime() const = 0;
    virtual void SetName(const std::string& Value) = 0;
    virtual void SetAsInt64(Int64 Value) = 0;
    virtual void SetAsInteger(Integer Value) = 0;
    virtual void SetAsBoolean(bool Value) = 0;
    virtual void SetAsString(const std::string& Value) = 0;
    virtual void SetAsObject(TObject* Value) = 0;
    virtual void SetAsCurrency(Currency Value) = 0;
    virtual void SetAsDouble(double Value) = 0;
    virtual void SetAsDateTime(TDateTime Value) = 0;
    virtual void LoadValue(const TValue& Value) = 0;
    virtual bool GetIsEmpty() const = 0;

protected:
    ~IParamItem() = default;
};

// The items of a bag as EnumItems hands them out; the bag still owns them.
class TMiscParamsList {
public:
    Integer Add(IParamItem* Item) {
        FItems.push_back(Item);
        return static_cast<Integer>(FItems.size() - 1);
    }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    IParamItem* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void SetItems(Integer Index, IParamItem* Item) { FItems.at(static_cast<size_t>(Index)) = Item; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<IParamItem*> FItems;
};

// Called by IMiscParams::Process once per item, with the caller's data.
using TprmEnumProc = std::function<void(IParamItem* Item, TObject* Data)>;

// The framework's bag of named values. Names are matched ignoring case in
// every alphabet; an item keeps the name it was first given. The empty name
// is a legal key but is never enumerated (Process, EnumItems, GetText, Merge,
// JSON).
class IMiscParams {
public:
    static constexpr std::string_view IID = "{E4BD64B9-B28F-4C2F-9727-946D4BC7FB10}";

    virtual ~IMiscParams() = default;

    // The number of std::shared_ptr references held on the bag.
    virtual Integer GetRefCount() const = 0;
    // The bag's own name (free text, not used for look-ups).
    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& Value) = 0;
    // One "name=text" line per enumerated item, each ended by CR LF.
    virtual std::string GetText() const = 0;
    // Adds or overwrites the items of "name=text" lines; the bag is not
    // cleared first.
    virtual void SetText(std::string_view Value) = 0;
    // The item of that name; a missing name is created empty. Never nullptr.
    virtual IParamItem* GetParam(std::string_view Name) = 0;
    virtual void Process(const TprmEnumProc& Proc, TObject* Data) const = 0;
    // GetParam, then LoadValue: an existing item is overwritten.
    virtual IParamItem* AddValue(std::string_view Name, const TValue& Value) = 0;
    virtual bool IsExist(std::string_view Name) const = 0;
    // True when there is no such item or its text is empty.
    virtual bool IsEmpty(std::string_view Name) const = 0;
    // Exactly AddValue.
    virtual IParamItem* Append(std::string_view Name, const TValue& Value) = 0;
    // Copies every item of Source (text and object slot) over the items of the
    // same name; other items stay. Nothing for nullptr.
    virtual void Merge(const IMiscParams* Source) = 0;
    // Clear, then Merge.
    virtual void AssignParams(const IMiscParams* Source) = 0;
    // The item of that name, nullptr when none; never creates.
    virtual IParamItem* ItemOfName(std::string_view Name) const = 0;
    virtual void Clear() = 0;
    virtual TMiscParamsList EnumItems() const = 0;

    void Merge(const std::shared_ptr<IMiscParams>& Source) { Merge(Source.get()); }
    void AssignParams(const std::shared_ptr<IMiscParams>& Source) { AssignParams(Source.get()); }
};

// Values by name as variants.
class IParams {
public:
    static constexpr std::string_view IID = "{94C71CAF-044B-493D-9FB3-6B0179D13E3B}";
    virtual Variant GetValues(std::string_view Name) const = 0;
    virtual void SetValues(std::string_view Name, const Variant& Value) = 0;

protected:
    ~IParams() = default;
};

// Receives the events of the event bus.
class IEventer {
public:
    static constexpr std::string_view IID = "{B00F2895-4F6C-4150-BFD6-98BD80DF4224}";
    virtual void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                              bool& Handled) = 0;

protected:
    ~IEventer() = default;
};

// Updates itself from a bag.
class IMiscParamsSupport {
public:
    static constexpr std::string_view IID = "{D031CCD8-D5D3-4624-ACF0-7E139EEC408B}";
    virtual void UpdateParams(const std::shared_ptr<IMiscParams>& Params) = 0;

protected:
    ~IMiscParamsSupport() = default;
};

// Names the help topic of a screen.
class IHelpSupport {
public:
    static constexpr std::string_view IID = "{6C4B0E2A-7F1D-4E83-9B55-2D8A9C3E1F47}";
    virtual std::string GetHelpFileName() = 0;

protected:
    ~IHelpSupport() = default;
};

// Writes its values into a bag.
class IGatherParams {
public:
    static constexpr std::string_view IID = "{AA1023D4-3067-4D4A-AE36-97F6D63719D1}";
    virtual void GatherParams(const std::shared_ptr<IMiscParams>& Params) = 0;

protected:
    ~IGatherParams() = default;
};

// A marker: the object's control values are remembered.
class IDefaultsSupport {
public:
    static constexpr std::string_view IID = "{FB64E983-3F9B-4F1F-9363-213FCB2CF0DC}";

protected:
    ~IDefaultsSupport() = default;
};

// The sink of the framework's log, called on the main thread only. Colours
// are 0x00BBGGRR values; 0x1FFFFFFF lets the sink choose.
class ILogger {
public:
    static constexpr std::string_view IID = "{0C593158-3380-40EB-897A-BA97778DA565}";

    virtual ~ILogger() = default;
    // Text without ending the line.
    virtual void LogWrite(const std::string& S, Integer vColor) = 0;
    // Text as a complete line.
    virtual void LogWriteLn(const std::string& S, Integer vColor) = 0;
};
