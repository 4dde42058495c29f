#pragma once

// The root object of the class hierarchies, two-phase construction, and the
// registries of classes by name.
//
// Many classes finish their set-up in a virtual Created() that must run after
// the whole object (the most derived class included) is constructed. Create
// such objects through rtl::New<T>(...), which calls AfterConstruction() (and so
// Created()) before handing the object out.
//
// Where old code kept class references and virtual constructors, a
// TClassRegistry<Base> maps class names to factories: a unit registers its
// classes from a static TClassRegistrar in its source file, and readers create
// objects by name.

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // The class name that files, registries and messages use.
    virtual std::string ClassName() const { return "TObject"; }
    // Runs once after construction when the object is made with rtl::New.
    virtual void Created() {}
    // What rtl::New runs after the constructors: Created() here. Classes that
    // must act after Created() (a thread that starts itself) override it and
    // call the inherited step first.
    virtual void AfterConstruction() { Created(); }
};

// A class name that no registry knows.
RTL_DECLARE_EXCEPTION(EClassNotFound, Exception);

namespace rtl {

template <typename T, typename... Args> std::unique_ptr<T> New(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    object->AfterConstruction();
    return object;
}

// Class names compare ignoring the case of the ASCII letters.
inline std::string ClassNameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

} // namespace rtl

// Name -> factory registry for the classes derived from Base whose constructors
// take Args. One registry per <Base, Args...>, created on first use, so static
// initialisation order never matters. All members are thread-safe.
template <typename Base, typename... Args> class TClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Base>(Args...)>;

    // Made on first use and never destroyed: the registrars of every library
    // leave it at exit, and a program's finalisation does not always run
    // after theirs (a ThreadSanitizer build at -O1 destroyed the registry of
    // the language providers before the frame library's registrar left it).
    static TClassRegistry& Instance() {
        alignas(TClassRegistry) static unsigned char storage[sizeof(TClassRegistry)];
        static TClassRegistry* const made = ::new (static_cast<void*>(storage)) TClassRegistry();
        return *made;
    }

    // Registers T under name. Registering the same class under the same name
    // again does nothing; another class under a taken name raises
    // EInvalidOperation "A class named <name> already exists".
    template <typename T> void Register(std::string_view name) {
        static_assert(std::is_base_of_v<Base, T>, "T must derive from the registry's base");
        Add(name, std::type_index(typeid(T)),
            [](Args... args) -> std::unique_ptr<Base> { return std::make_unique<T>(std::forward<Args>(args)...); });
    }
    // Registers a factory of its own under name (a taken name raises as above).
    void Register(std::string_view name, Factory factory) {
        Add(name, std::type_index(typeid(void)), std::move(factory));
    }
    // Removes name (a plug-in's registrars run this when it is unloaded).
    void Unregister(std::string_view name) {
        std::lock_guard lock(FMutex);
        FEntries.erase(rtl::ClassNameKey(name));
    }

    // The factory registered under name, or an empty function when there is none.
    Factory Find(std::string_view name) const {
        std::lock_guard lock(FMutex);
        auto it = FEntries.find(rtl::ClassNameKey(name));
        return it == FEntries.end() ? Factory() : it->second.factory;
    }
    bool Contains(std::string_view name) const { return static_cast<bool>(Find(name)); }

    // Creates the class registered under name and runs its AfterConstruction()
    // (so Created()). An unknown name raises EClassNotFound "Class <name> not found".
    std::unique_ptr<Base> Create(std::string_view name, Args... args) const {
        Factory factory = Find(name);
        if (!factory) throw EClassNotFound("Class " + std::string(name) + " not found");
        std::unique_ptr<Base> object = factory(std::forward<Args>(args)...);
        object->AfterConstruction();
        return object;
    }

    // The registered names as they were registered, sorted ignoring ASCII case.
    std::vector<std::string> Names() const {
        std::lock_guard lock(FMutex);
        std::vector<std::string> names;
        names.reserve(FEntries.size());
        for (const auto& [key, entry] : FEntries)
            names.push_back(entry.name);
        return names;
    }

private:
    struct Entry {
        std::string name;
        std::type_index type;
        Factory factory;
    };

    TClassRegistry() = default;

    void Add(std::string_view name, std::type_index type, Factory factory) {
        std::lock_guard lock(FMutex);
        const std::string key = rtl::ClassNameKey(name);
        auto it = FEntries.find(key);
        if (it != FEntries.end()) {
            if (type != std::type_index(typeid(void)) && it->second.type == type) return;
            throw EInvalidOperation("A class named " + std::string(name) + " already exists");
        }
        FEntries.emplace(key, Entry{std::string(name), type, std::move(factory)});
    }

    mutable std::mutex FMutex;
    std::map<std::string, Entry> FEntries; // keyed by the lower-cased name
};

// Registers T in TClassRegistry<Base, Args...> for as long as it lives. A unit
// keeps one as a static object in its source file:
//   static TClassRegistrar<TkvEngine, TkvPgEngine> registrar("TkvPgEngine");
template <typename Base, typename T, typename... Args> class TClassRegistrar {
public:
    explicit TClassRegistrar(std::string name) : FName(std::move(name)) {
        TClassRegistry<Base, Args...>::Instance().template Register<T>(FName);
    }
    ~TClassRegistrar() { TClassRegistry<Base, Args...>::Instance().Unregister(FName); }
    TClassRegistrar(const TClassRegistrar&) = delete;
    TClassRegistrar& operator=(const TClassRegistrar&) = delete;

private:
    std::string FName;
};
