#pragma once

// The element tree of web elements (included by every other topic header of
// kvWebElements): element class descriptions and their virtual constructors,
// the request context, the element base class and the translation table.
//
// An element class's virtual constructor is a function template instantiated
// per class; the classes of this library instantiate theirs once, in their own
// source (KVW_EXTERN_ELEMENT_FACTORY in their header), so a unit that includes
// them does not compile a factory for each. Classes declared elsewhere get
// theirs where they are used, as before.

#include "base/commons/kvClasses.h"
#include "base/commons/kvDON.h"
#include "base/net/kvWebModules.h"

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

class TkvwElement;
class TkvwSchema;
class TkvwWeb;
class TkvwRenderer;
class TkvwElementRenderer;
class TkvwResponse;
class TkvwSession;
class TkvwLibrary;
class TwebRequest;

// --- element classes --------------------------------------------------------------------

enum TkvwElementKind : int { elNoRender, elNoRespond, elEmbed, elInternal };
using TkvwElementKinds = TSet<TkvwElementKind, 4>;
enum TkvwPriority : int { priorityNormal, priorityStart, priorityEnd };
enum TkvwElementStateItem : int { estComposing, estComposed };
using TkvwElementState = TSet<TkvwElementStateItem, 2>;
enum TkvwRequestState : int { rsBeforeRequest, rsAfterRequest };
enum TDirection : int { dirUndefined, dirLeftToRight, dirRightToLeft };

// The extensions an element class can carry: each fills an empty id, name or
// route from the class's short name and the element's handle.
enum TElementExtension : int { TID_Extension, TName_Extension, TRoute_Extension };
using TElementExtensions = TSet<TElementExtension, 3>;

// One element class: its name ("THTML.TInput"), its parent class, the
// extensions it is marked with, and its virtual constructor (absent for
// classes whose constructors take more).
struct TkvwElementClassInfo {
    std::string Name;
    const TkvwElementClassInfo* Parent = nullptr;
    TElementExtensions Marks;
    std::function<std::unique_ptr<TkvwElement>(TkvwElement* Parent, TkvwElementKinds Kind)> Factory;

    // Its own marks and those of every ancestor.
    TElementExtensions Extensions() const;
    // The class itself or one of its descendants is Ancestor.
    bool InheritsFrom(const TkvwElementClassInfo* Ancestor) const;
    // The name after its last ".", first character dropped: "Input".
    std::string ShortName() const;
};
using TkvwElementClass = const TkvwElementClassInfo*;

namespace kvWebElements {

using TElementFactory = std::unique_ptr<TkvwElement> (*)(TkvwElement* Parent, TkvwElementKinds Kind);

// The virtual constructor of T; instantiable for every element class, though
// FactoryOf names it only for those constructible from a parent and kinds.
template <typename T> std::unique_ptr<TkvwElement> MakeElement(TkvwElement* Parent, TkvwElementKinds Kind) {
    if constexpr (std::is_constructible_v<T, TkvwElement*, TkvwElementKinds>)
        return std::make_unique<T>(Parent, Kind);
    else
        return nullptr;
}

template <typename T> TElementFactory FactoryOf() {
    if constexpr (std::is_constructible_v<T, TkvwElement*, TkvwElementKinds>)
        return &MakeElement<T>;
    else
        return nullptr;
}

} // namespace kvWebElements

// For a header's list of element classes, X-macro style: the factory of Class
// is instantiated by the one source that writes KVW_ELEMENT_FACTORY_INSTANCE
// for it, and by no unit that only includes the header.
#define KVW_EXTERN_ELEMENT_FACTORY(Class)                                                                          \
    extern template std::unique_ptr<TkvwElement> kvWebElements::MakeElement<Class>(TkvwElement*, TkvwElementKinds);
#define KVW_ELEMENT_FACTORY_INSTANCE(Class)                                                                        \
    template std::unique_ptr<TkvwElement> kvWebElements::MakeElement<Class>(TkvwElement*, TkvwElementKinds);

// Declares an element class: KVW_ELEMENT_CLASS(TInput, "THTML.TInput", TCustomInput, {TID_Extension})
#define KVW_ELEMENT_CLASS(Class, NameText, ParentClass, ...)                                                        \
public:                                                                                                          \
    static TkvwElementClass StaticClass() {                                                                      \
        static const TkvwElementClassInfo info{NameText, ParentClass::StaticClass(), TElementExtensions{__VA_ARGS__}, \
                                               kvWebElements::FactoryOf<Class>()};                                  \
        return &info;                                                                                            \
    }                                                                                                            \
    TkvwElementClass ElementClass() const override { return StaticClass(); }                                     \
    std::string ClassName() const override { return NameText; }

// --- the request context ----------------------------------------------------------------

enum TLocationRelative : int { toNone, toElement, toSchema, toHome, toDefault, toCustom };

struct TLocation {
    TLocationRelative Where = toNone;
    std::string Custom;
    bool WithQuery = false;

    TLocation() = default;
    TLocation(std::string ACustom) : Custom(std::move(ACustom)) {}
    TLocation(const char* ACustom) : Custom(ACustom) {}
    TLocation(TLocationRelative AWhere) : Where(AWhere) {}
    bool IsDefined() const { return !Custom.empty() || Where != toNone; }
    operator std::string() const { return Custom; }
};

// What every compose, respond and render operation of one request receives.
// Made by the web command with every field empty and filled as the request is
// resolved; renderers copy it when they descend.
struct TkvwContext {
    TkvwContext() = default;
    TkvwContext(TkvwResponse* AResponse, TkvwWeb* AWeb, TkvwRenderer* ARenderer, TkvTidyWriter* AWriter)
        : FResponse(AResponse), FWeb(AWeb), FRenderer(ARenderer), FWriter(AWriter) {}

    TObject* Sender = nullptr;
    TkvwSchema* Schema = nullptr;
    TkvwElement* Element = nullptr;
    TkvwElementRenderer* ParentRenderer = nullptr;
    TDON_Value* Data = nullptr;
    std::string CurrentPath;
    std::string Language;
    TDirection Direction = dirUndefined;

    TkvwResponse* Response() const { return FResponse; }
    TkvwWeb* Web() const { return FWeb; }
    TkvwRenderer* Renderer() const { return FRenderer; }
    TkvTidyWriter* Writer() const { return FWriter; }

    TwebRequest* GetRequest() const;
    TkvwSession* GetSession() const;
    // The module's mount path, with a leading "/" and no trailing "/".
    std::string GetBasePath() const;
    std::string GetPath(const TkvwElement* E) const;
    std::string GetPath() const;
    // The configured host name (the web's Domain, else its module's); never
    // the request's Host, so cookies without one are host-only.
    std::string GetDomain() const;
    // The web's Port, else the request's when it is a number.
    std::string GetPort() const;
    // Scheme, GetDomain and port; empty without a configured domain, which
    // leaves the addresses below relative (a path from "/").
    std::string GetHostURL() const;
    // GetHostURL and GetBasePath; "/" when both are empty.
    std::string GetHomeURL() const;
    std::string GetURL(const TkvwElement* E) const;
    std::string GetURL() const;
    std::string GetSchemaURL() const;
    std::string GetRequestURL() const;
    std::string GetDefaultPath() const;
    std::string GetRelativePath(const TkvwElement* E) const;
    std::string GetAssetDir() const;
    std::string GetAssetsPath() const;
    std::string GetAssetsURL() const;
    std::string GetLocationPath(const TkvwElement* E, const TLocation& Location) const;
    // CurrentPath is neither empty nor "/" nor "\".
    bool HaveRoute() const;
    // Adds the library to the renderer's requirements.
    template <typename TLibrary> void Require(Integer /*N*/ = 0) const;
    // The user text of ID in the request's language (and the module's section).
    std::string _T(const std::string& ID, const std::string& Default = {}) const;

private:
    TkvwResponse* FResponse = nullptr;
    TkvwWeb* FWeb = nullptr;
    TkvwRenderer* FRenderer = nullptr;
    TkvTidyWriter* FWriter = nullptr;
};

// --- elements ----------------------------------------------------------------------------

using TElementExecute = std::function<void()>;
using TRespondProc = std::function<void(TkvwContext& Ctx)>;

// A node of a web tree; an owning list of its children.
class TkvwElement : public TkvObjectList<TkvwElement> {
public:
    TkvwElement(TkvwElement* AParent, TkvwElementKinds AKind);
    ~TkvwElement() override;

    static TkvwElementClass StaticClass();
    virtual TkvwElementClass ElementClass() const { return StaticClass(); }
    std::string ClassName() const override { return "TkvwElement"; }

    // A new element of class T under Parent (its last child), constructed
    // with Parent and Args, then Created. Owned by Parent.
    template <typename T, typename... Args> static T* New(TkvwElement* Parent, Args&&... args) {
        auto element = std::make_unique<T>(Parent, std::forward<Args>(args)...);
        T* made = element.get();
        Parent->Add(std::move(element));
        made->AfterConstruction();
        return made;
    }
    // An element of class T made by its virtual constructor, as a child.
    template <typename T> T* Add() { return New<T>(this, TkvwElementKinds{}); }
    TkvwElement* Add(TkvwElementClass ElementClass);
    // Appends O: its parent becomes this element and its schema this
    // element's schema; then O's Update.
    void Add(std::unique_ptr<TkvwElement> O);

    bool Enabled = true;
    bool Visible = true;
    std::string Comment;
    std::string ID;
    std::string Name;
    TkvwElementKinds Kind;
    TkvwPriority Priority = priorityNormal;
    TElementExecute OnExecute;
    TRespondProc OnRespond;
    bool IsRoot = false;
    std::string Data;
    bool EndRoute = false;

    Int64 Handle() const { return FHandle; }
    TkvwSchema* Schema() const { return FSchema; }
    TkvwElement* Parent() const { return FParent; }
    std::string Route() const { return GetRoute(); }
    void SetRoute(const std::string& Value) { FRoute = Value; }
    TkvwElementState State() const { return FState; }
    void SetState(TkvwElementState Value) { FState = Value; }
    Int64 TimeStamp() const { return FTimeStamp; }
    bool Prepared() const { return FPrepared; }

    bool RenderIt() const { return !Kind.Contains(elNoRender); }
    void SetRenderIt(bool Value);
    bool RespondIt() const { return !Kind.Contains(elNoRespond); }

    // The tree.
    virtual void Clear();
    void AddState(TkvwElementStateItem S);
    void RemoveState(TkvwElementStateItem S);
    virtual void Check();
    void Prepare();
    void Execute();
    void Changed() { DoChanged(); }
    void PrepareRenderer(TkvwContext& Ctx);
    // The element that takes children (containers answer an inner one).
    virtual TkvwElement* This() { return this; }

    // Finding; names, ids and routes compare ignoring case.
    TkvwElement* Find(std::string_view AName) const;
    Int64 IndexOfName(std::string_view AName) const;
    TkvwElement* FindByID(std::string_view AID) const;
    TkvwElement* FindByName(std::string_view AName) const;
    TkvwElement* FindParentID(std::string_view AID);
    TkvwElement* FindParentName(std::string_view AName);
    TkvwElement* FindObject(TkvwElementClass ElementClass, std::string_view AName, bool RaiseIfNotFound);
    TkvwElement* FindByRoute(std::string_view ARoute, Integer Level = 0);

    // Paths and identity.
    std::string GetPath() const;
    std::string GetPathClasses() const;
    std::string GetPathTo(const TkvwElement* ToElement) const;
    Int64 GenHandle();
    std::string GenID();
    std::string GenName();
    std::string GenRoute();

    // Compose, respond, render.
    virtual void Compose(TkvwContext& Ctx);
    Integer CountComposed() const;
    void RespondInit(TkvwContext& Ctx) { DoRespondHeader(Ctx); }
    void Respond(TkvwContext& Ctx);
    std::unique_ptr<TkvwElementRenderer> CreateRenderer(TkvwContext& Ctx);
    // Raises "Error in <class>: <message>" for an error while rendering.
    void Render(TkvwContext& Ctx);
    virtual std::string GetContentType(const std::string& /*ARoute*/) { return "text/html"; }
    virtual bool CanRender() { return RenderIt(); }

    // Live messages, through the schema's attachments.
    void SendMessage(const std::string& AttachmentName, const std::string& Message);
    // {"element": "<id>", <Content>} to the schema's unnamed attachments.
    void SendInteractive(const std::string& Content);
    virtual void SendMessage(TDON_Pair* /*Pair*/) {}
    virtual void ReceiveMessage(TDON_Pair* /*Pair*/) {}

    // Serving files of a folder (schemas, asset and folder elements).
    bool ServeFile(const std::string& HomePath, const TStrings* DefaultDocuments, TmodServeFiles Options,
                   TkvwContext& Ctx);
    bool ServeFile(const std::string& HomePath, TmodServeFiles Options, TkvwContext& Ctx) {
        return ServeFile(HomePath, nullptr, Options, Ctx);
    }
    void ServeDir(const std::string& Path, TmodServeFiles Options, TkvwContext& Ctx);

protected:
    virtual std::string GetRoute() const { return FRoute; }
    virtual void Update() {}
    virtual void DoRequired(TkvwContext& /*Ctx*/) {}
    virtual void DoPrepare() {}
    virtual void DoCompose(TkvwContext& /*Ctx*/) {}
    virtual void DoComposed() {}
    virtual void DoRespondHeader(TkvwContext& /*Ctx*/) {}
    virtual void DoRespond(TkvwContext& /*Ctx*/) {}
    virtual void DoExecute() {}
    virtual void DoChanged() {}
    void Added(TkvwElement* Item) override;
    // Runs the rule of each extension the class carries.
    void ApplyExtensions();
    // Parent and schema of a block's temporary content, which is not one of
    // the parent's children.
    void SetParentOnly(TkvwElement* AParent) {
        FParent = AParent;
        FSchema = AParent ? AParent->FSchema : nullptr;
    }

    TkvwSchema* FSchema = nullptr;
    std::string FRoute;

private:
    friend class TkvwSchema;
    void SetStateDeep(TkvwElementStateItem S, bool On);

    Int64 FHandle = 0;
    TkvwElement* FParent = nullptr;
    TkvwElementState FState;
    bool FPrepared = false;
    Int64 FTimeStamp = 0;
};

// The process-wide translation table.
namespace kvWebElements {

// Loads every "*.json" of Folder: "ar.json" under "ar", "ar.shop.json" under
// "ar.shop"; files that are not JSON are skipped.
void InitLanguages(const std::string& Folder);
// The member ID of the table entry Key; Default (else ID) when there is none;
// Default as given while no table was ever loaded.
std::string _T(const std::string& ID, const std::string& Key, const std::string& Default);
// Forgets the table (as before the first load).
void ResetLanguages();

} // namespace kvWebElements
