#pragma once

// The main program's registry of database actions (unit vqmClasses).
//
// A database action works on a whole database (making a new firm database,
// rebuilding one) and is offered by a plug-in for the connection screen. A
// plug-in registers its action classes from its agent's seed set-up with
// vqmClasses::RegisterDBSeed; the registry makes one instance of each and
// owns it for the rest of the run. An action is found by its key, its class
// name without the leading letter ("TCreateDB" is "CreateDB"), compared
// ignoring ASCII case, and runs on a copy of the caller's bag, so the
// caller's parameters never change. A plug-in that is unloaded takes its
// actions back with TDBSeeds::RemoveItems. Main thread only.

#include "framework/objects/prmClasses.h"

#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

// The base of the database actions: no state of its own.
class TCustomDBSeed : public TprmObject {
public:
    std::string ClassName() const override { return "TCustomDBSeed"; }

    // The class name without its first letter.
    std::string Key() const;
    // DoExecute with a new bag holding a copy of vParams' items (an empty
    // one for nullptr).
    void Execute(const std::shared_ptr<IMiscParams>& vParams);

protected:
    // The action's work; empty in the base.
    virtual void DoExecute(const std::shared_ptr<IMiscParams>& /*vParams*/) {}
};

// Makes one action of a class.
using TDBSeedClass = std::function<std::unique_ptr<TCustomDBSeed>()>;

// The registry: owns its actions, in the order they were registered.
class TDBSeeds : public TprmObjectList<TCustomDBSeed> {
public:
    TDBSeeds() : TprmObjectList<TCustomDBSeed>(true) {}
    std::string ClassName() const override { return "TDBSeeds"; }

    // The first action whose key equals vKey, ASCII case ignored; nullptr when none.
    TCustomDBSeed* Find(std::string_view vKey) const;
    // Runs the action Find finds with vParams; an unknown key does nothing.
    void ExecuteAction(std::string_view vKey, const std::shared_ptr<IMiscParams>& vParams) const;
};

namespace vqmClasses {

// The maker of actions of class T.
template <std::derived_from<TCustomDBSeed> T> TDBSeedClass DBSeedClassOf() {
    return [] { return std::unique_ptr<TCustomDBSeed>(rtl::New<T>()); };
}

// The process-wide registry, made on first use and freed when the library is unloaded.
TDBSeeds* DBSeeds();

// One new action of the class, added to DBSeeds(); answers it. The same
// class registered twice gives two actions.
TCustomDBSeed* RegisterDBSeed(const TDBSeedClass& vClass);
// One action of each class, in order.
void RegisterDBSeed(std::initializer_list<TDBSeedClass> vClasses);
template <std::derived_from<TCustomDBSeed> T> T* RegisterDBSeed() {
    return static_cast<T*>(RegisterDBSeed(DBSeedClassOf<T>()));
}

} // namespace vqmClasses
