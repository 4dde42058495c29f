#pragma once

// The bookkeeping every object of the database layer shares: the layer's
// exception class, its root object, class references, and the links between an
// object and the objects that refer to it (a transaction and its commands and
// metadata readers).
//
// Links never own. A TkvcLinkObject points at one TkvcLinksObject and is listed
// in that object's Links; whichever of the two goes first cuts the link, so no
// side is ever left with a dangling pointer.

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

// Every failure the layer raises itself.
RTL_DECLARE_EXCEPTION(EkvcException, Exception);

class TkvcObject : public TkvObject {
public:
    std::string ClassName() const override { return "TkvcObject"; }
};

// A class reference: the identity of a class derived from Base and its virtual
// constructor (the object is made with rtl::New, so its Created() runs). An
// empty reference stands for a missing class.
template <typename Base> class TkvcClassRef {
public:
    TkvcClassRef() = default;

    template <std::derived_from<Base> T> static TkvcClassRef Of() {
        TkvcClassRef ref;
        ref.FType = &typeid(T);
        ref.FCreate = [] { return std::unique_ptr<Base>(rtl::New<T>()); };
        return ref;
    }

    explicit operator bool() const { return FType != nullptr; }
    // A new object of the class; an empty reference raises EkvcException.
    std::unique_ptr<Base> Create() const {
        if (FCreate == nullptr) throw EkvcException("Class reference is empty");
        return FCreate();
    }
    // Whether Object is of exactly this class (a descendant is not).
    bool IsClassOf(const Base& Object) const { return FType != nullptr && typeid(Object) == *FType; }
    const std::type_info* Type() const { return FType; }

    friend bool operator==(const TkvcClassRef& A, const TkvcClassRef& B) {
        if (A.FType == nullptr || B.FType == nullptr) return A.FType == B.FType;
        return *A.FType == *B.FType;
    }

private:
    const std::type_info* FType = nullptr;
    std::unique_ptr<Base> (*FCreate)() = nullptr;
};

class TkvcLinkObject;

// The objects linked to one TkvcLinksObject, in the order they were linked.
// The list never owns them.
class TkvcLinks : public TkvObjectList<TkvcLinkObject> {
public:
    TkvcLinks() : TkvObjectList<TkvcLinkObject>(false) {}
    std::string ClassName() const override { return "TkvcLinks"; }

    // Deactivates every linked object, in list order.
    void Close();
    // Cuts the link of every object, first to last, until the list is empty.
    void Unlink();
};

// An object that others link to. Its destructor cuts the links still held.
class TkvcLinksObject : public TkvcObject {
public:
    ~TkvcLinksObject() override;
    std::string ClassName() const override { return "TkvcLinksObject"; }

    TkvcLinks& Links() { return FLinks; }
    const TkvcLinks& Links() const { return FLinks; }

private:
    TkvcLinks FLinks;
};

// An object that links to one TkvcLinksObject (or to none).
class TkvcLinkObject : public TkvcObject {
public:
    TkvcLinkObject() = default;
    // Made and then linked to Link.
    explicit TkvcLinkObject(TkvcLinksObject* Link) { SetLink(Link); }
    ~TkvcLinkObject() override;
    std::string ClassName() const override { return "TkvcLinkObject"; }

    // What "active" means belongs to the descendant: an open cursor, a
    // prepared statement, an open stream. Not active here.
    virtual bool GetActive() const { return false; }
    virtual void SetActive(bool /*Value*/) {}
    bool Active() const { return GetActive(); }

    TkvcLinksObject* Link() const { return FLink; }
    // Leaves the old object's Links and joins the new one's; the same object
    // again does nothing.
    void SetLink(TkvcLinksObject* Value);

private:
    TkvcLinksObject* FLink = nullptr;
};

namespace kvcCommons {

// Object as T (a link or an owner of a narrower class than its holder's):
// nullptr for nullptr; an object of another class raises EInvalidCast
// "<What> is of class <class>".
template <typename T, typename From> T* CheckedCast(From* Object, std::string_view What) {
    if (Object == nullptr) return nullptr;
    T* result = dynamic_cast<T*>(Object);
    if (result == nullptr) throw EInvalidCast(std::string(What) + " is of class " + Object->ClassName());
    return result;
}

// Text with every whole occurrence of Secret replaced by asterisks, so that a
// password an engine or a server echoes never reaches an error text or a log.
// An occurrence inside a longer word (letters, digits, "_" or non-ASCII
// characters going on before or after it) is another word and stays. An
// empty Secret changes nothing.
std::string HideSecret(std::string Text, std::string_view Secret);

// Appends Suffix to the message of E and hides Secret in it; the caller raises
// E again with `throw;`, so the exception keeps its class.
void AppendToMessage(Exception& E, std::string_view Suffix, std::string_view Secret = {});

// Value between two Quote characters, each Quote inside written twice.
std::string EncloseInQuotes(std::string_view Value, char Quote);
// The reverse inside the quotes: each doubled Quote in Value read as one.
std::string CollapseDoubledQuotes(std::string_view Value, char Quote);

// A cell of delimited text as a reader that trims lines and strips quotes gets
// it back: the value as it is, or between Quote characters (inner ones
// doubled) when it holds the delimiter, a quote character, a line feed or a
// carriage return, starts with a quote character, or starts or ends with a
// blank or control character. A Quote of code 0 writes every value as it is.
std::string DelimitedCell(std::string_view Value, char Delimiter, char Quote);
// The values as DelimitedCell writes them, joined by Delimiter; a single
// empty value is written as two quotes, so that its line is not empty.
std::string DelimitedLine(const std::vector<std::string>& Values, char Delimiter, char Quote);

// Raises EkvcException "<Name> is not available in the loaded <Library>" (see
// TkvcLibraryEntry).
[[noreturn]] void RaiseUnboundEntry(const char* Name, const char* Library);

// Where the layer reports a failure it cannot raise (a destructor's rollback
// that failed): the host routes it to its log; unset, it goes to standard
// error. Called on the thread that failed.
extern std::function<void(const std::string& Message)> FailureLog;
// Hands Message to FailureLog; never raises.
void LogFailure(const std::string& Message) noexcept;

} // namespace kvcCommons

// One entry point of a client library bound at run time by name (through a
// TkvLibrary descendant, whose Link stores the address): called like the C
// function it stands for, empty until bound. Calling an empty entry (the
// library is not loaded, or its version lacks the function) raises
// EkvcException "<name> is not available in the loaded <library>" instead of
// jumping to nowhere; test it first with `if (entry)`.
template <typename Signature> class TkvcLibraryEntry;

template <typename R, typename... A> class TkvcLibraryEntry<R(A...)> {
public:
    using TProc = R (*)(A...);

    constexpr TkvcLibraryEntry(const char* AName, const char* ALibrary) : FName(AName), FLibrary(ALibrary) {}
    TkvcLibraryEntry(const TkvcLibraryEntry&) = delete;
    TkvcLibraryEntry& operator=(const TkvcLibraryEntry&) = delete;

    R operator()(A... Args) const {
        if (FProc == nullptr) kvcCommons::RaiseUnboundEntry(FName, FLibrary);
        return FProc(Args...);
    }
    explicit operator bool() const { return FProc != nullptr; }
    const char* Name() const { return FName; }
    TProc Proc() const { return FProc; }
    // The variable the binder stores the address into.
    TProc& Address() { return FProc; }

private:
    const char* FName;
    const char* FLibrary;
    TProc FProc = nullptr;
};

// The same for a C function with a variable argument list.
template <typename R, typename... A> class TkvcLibraryEntry<R(A..., ...)> {
public:
    using TProc = R (*)(A..., ...);

    constexpr TkvcLibraryEntry(const char* AName, const char* ALibrary) : FName(AName), FLibrary(ALibrary) {}
    TkvcLibraryEntry(const TkvcLibraryEntry&) = delete;
    TkvcLibraryEntry& operator=(const TkvcLibraryEntry&) = delete;

    template <typename... V> R operator()(A... Args, V... Rest) const {
        if (FProc == nullptr) kvcCommons::RaiseUnboundEntry(FName, FLibrary);
        return FProc(Args..., Rest...);
    }
    explicit operator bool() const { return FProc != nullptr; }
    const char* Name() const { return FName; }
    TProc Proc() const { return FProc; }
    TProc& Address() { return FProc; }

private:
    const char* FName;
    const char* FLibrary;
    TProc FProc = nullptr;
};
