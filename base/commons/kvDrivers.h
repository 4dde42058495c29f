#pragma once

// The process-wide registry of driver classes: each registered under a
// category and a name with a title to show. Callers list the drivers of a
// category or find a driver class by name; names and categories compare
// ignoring the case of the ASCII letters, the first registration winning.
//
//   kvDrivers::kvDriversClasses().Add("Database", "PG", "PostgreSQL",
//                                     kvDrivers::ClassOf<TkvPGDriver>());
//   auto driver = kvDrivers::kvDriversClasses().FindClass("pg")();

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TStrings;

// Raised by drivers; nothing here raises it.
RTL_DECLARE_EXCEPTION(EkvDriver, Exception);

enum TkvDriverOption : int { kvdLiveDriver };

// A driver class: makes a new driver object (Created() already run). An empty
// function stands for no class.
using TkvDriverClass = std::function<std::unique_ptr<TObject>()>;

class TkvDriverItem : public TObject {
public:
    std::string ClassName() const override { return "TkvDriverItem"; }

    std::string Category;
    std::string Name;
    std::string Title;
    TkvDriverClass DriverClass;
};

class TkvDriversItems : public TkvObjectList<TkvDriverItem> {
public:
    using TkvObjectList<TkvDriverItem>::TkvObjectList;
    std::string ClassName() const override { return "TkvDriversItems"; }

    // The first item of that name; nullptr when none.
    TkvDriverItem* Find(std::string_view vName) const;
    // The first item of that category and name; nullptr when none.
    TkvDriverItem* Find(std::string_view vCategory, std::string_view vName) const;
    // The index of the first item of that name, -1 when none.
    Int64 IndexOf(std::string_view vName) const;
    using TkvObjectList<TkvDriverItem>::IndexOf;
    // The class of the first item of that name; an empty function when none.
    TkvDriverClass FindClass(std::string_view vName) const;

    // Appends each item's Title to vStrings, with the item as its object, in
    // registration order.
    void Enum(TStrings& vStrings) const;
    // The same for the items of one category.
    void EnumCategory(std::string_view Category, TStrings& vStrings) const;
    // A new list that borrows the items of one category, in order.
    std::unique_ptr<TkvDriversItems> EnumCategory(std::string_view Category) const;
};

class TkvDriversClasses : public TkvDriversItems {
public:
    TkvDriversClasses() : TkvDriversItems(true) {}
    std::string ClassName() const override { return "TkvDriversClasses"; }

    // Appends a new item; a name registered before is not checked.
    TkvDriverItem* Add(const std::string& Category, const std::string& Name, const std::string& Title,
                       TkvDriverClass vDriverClass);
    using TkvDriversItems::Add;
};

namespace kvDrivers {

// The registry, created on the first call and kept until the process ends.
// Registration is meant for start-up (a unit's static registrar); look-ups may
// run from any thread once it is over.
TkvDriversClasses& kvDriversClasses();

// The driver class of T: makes it with rtl::New.
template <std::derived_from<TObject> T> TkvDriverClass ClassOf() {
    return []() -> std::unique_ptr<TObject> { return rtl::New<T>(); };
}

} // namespace kvDrivers
