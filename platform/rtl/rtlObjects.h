#pragma once

// The root object of the class hierarchies and two-phase construction.
//
// Many classes finish their set-up in a virtual Created() that must run after
// the whole object (the most derived class included) is constructed. Create
// such objects through rtl::New<T>(...), which calls Created() before handing
// the object out.

#include <memory>
#include <string>
#include <utility>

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
};

namespace rtl {

template <typename T, typename... Args>
std::unique_ptr<T> New(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    object->Created();
    return object;
}

}  // namespace rtl
