/*
 * Keeps drivers in registration order and answers look-ups by scanning from the front.
 * Registration wraps a category, name, title and factory in an item the registry owns. Look-ups
 * and enumerations hand out plain pointers to those same items, so a pointer is good only while
 * the registry keeps its item.
 */
#include "base/commons/kvDrivers.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

TkvDriverItem* TkvDriversItems::Find(std::string_view vName) const {
    for (TkvDriverItem* item : *this)
        if (rtl::SameText(item->Name, vName)) return item;
    return nullptr;
}

TkvDriverItem* TkvDriversItems::Find(std::string_view vCategory, std::string_view vName) const {
    for (TkvDriverItem* item : *this)
        if (rtl::SameText(item->Category, vCategory) && rtl::SameText(item->Name, vName)) return item;
    return nullptr;
}

Int64 TkvDriversItems::IndexOf(std::string_view vName) const {
    const TkvDriverItem* item = Find(vName);
    return item == nullptr ? -1 : IndexOf(item);
}

TkvDriverClass TkvDriversItems::FindClass(std::string_view vName) const {
    const TkvDriverItem* item = Find(vName);
    // An unknown name gives an empty function, and calling that throws std::bad_function_call, so
    // test the result first.
    return item == nullptr ? TkvDriverClass() : item->DriverClass;
}

void TkvDriversItems::Enum(TStrings& vStrings) const {
    for (TkvDriverItem* item : *this)
        vStrings.AddObject(item->Title, item);
}

void TkvDriversItems::EnumCategory(std::string_view Category, TStrings& vStrings) const {
    for (TkvDriverItem* item : *this)
        if (rtl::SameText(item->Category, Category)) vStrings.AddObject(item->Title, item);
}

std::unique_ptr<TkvDriversItems> TkvDriversItems::EnumCategory(std::string_view Category) const {
    // The false makes this list non-owning: the items stay with the list they came from, which
    // must outlive any use of the result.
    auto list = std::make_unique<TkvDriversItems>(false);
    for (TkvDriverItem* item : *this)
        if (rtl::SameText(item->Category, Category)) list->Add(item);
    return list;
}

TkvDriverItem* TkvDriversClasses::Add(const std::string& Category, const std::string& Name, const std::string& Title,
                                      TkvDriverClass vDriverClass) {
    auto item = rtl::New<TkvDriverItem>();
    item->Category = Category;
    item->Name = Name;
    item->Title = Title;
    item->DriverClass = std::move(vDriverClass);
    TkvDriverItem* added = item.get();
    TkvDriversItems::Add(std::move(item));
    return added;
}

namespace kvDrivers {

TkvDriversClasses& kvDriversClasses() {
    // A function-local static is built on first use, so static registrars can call this whatever
    // order their units are initialised in.
    static TkvDriversClasses registry;
    return registry;
}

} // namespace kvDrivers
