/*
 * Declares the web application, which keeps registrations of schema classes apart from its list of
 * live schema objects, and the elements a schema can answer with. KVW_SCHEMA_CLASS gives a schema
 * class one static record holding its capabilities and factory; a registration points at that
 * record, so schemas can be created by name. For a request, InquireElement resolves the path to a
 * schema and element and raises the schema's usage count, and Finish gives the count back and
 * keeps or frees the schema. FindBy needs the web's lock held, while the usage count, handle
 * counter and shutdown flag are atomics.
 */
#pragma once

// The web application and its schemas (a topic header of kvWebElements.h): schema
// registrations and live instances, request resolution and answering, file
// serving, the assets schema and the HTML schema class.

#include "base/web/kvWebElementsRender.h"

class TkvwWebModule;
class TkvwAttachments;
class TkvwAPI;
class TkvBufferStream;
class TAssetsSchema;

// The number in the set type equals the count of enumerators, here and for the other sets, so a
// new enumerator needs that number raised too.
enum TkvwAppOption : int { apoHeader, apoSideBar, apoFooter };
using TkvwAppOptions = TSet<TkvwAppOption, 3>;

enum TkvwSchemaCapability : int { schemaStatic, schemaSession, schemaStartup, schemaAttach };
using TkvwSchemaCapabilities = TSet<TkvwSchemaCapability, 4>;
enum TkvwSchemaPhase : int { scmpNew, scmpNormal, scmpReleased };

// A schema class: its capabilities, its Registered hook and its constructor.
struct TkvwSchemaClassInfo {
    std::string Name;
    TkvwSchemaCapabilities Capabilities;
    std::function<void()> Registered;
    // Schemas are built through this function and not through the element class's own factory.
    // That one is null for them, because FactoryOf yields a function only for classes
    // constructible from a parent element and kinds.
    std::function<std::unique_ptr<TkvwSchema>(TkvwWeb*, const std::string& Name, const std::string& Route)> Factory;
};
using TkvwSchemaClass = const TkvwSchemaClassInfo*;

namespace kvWebElements {

// T needs a constructor taking web, name and route; a derived schema usually gets it with "using
// TkvwSchema::TkvwSchema".
template <typename T>
std::unique_ptr<TkvwSchema> MakeSchema(TkvwWeb* Web, const std::string& Name, const std::string& Route) {
    return rtl::New<T>(Web, Name, Route);
}

} // namespace kvWebElements

// Declares a schema class: KVW_SCHEMA_CLASS(TMyPage, "TMyPage", THTML)
#define KVW_SCHEMA_CLASS(Class, NameText, ParentClass)                                                             \
    KVW_ELEMENT_CLASS(Class, NameText, ParentClass)                                                              \
    static TkvwSchemaClass SchemaClass() {                                                                       \
        static const TkvwSchemaClassInfo info{NameText, Class::GetCapabilities(), &Class::Registered,            \
                                              &kvWebElements::MakeSchema<Class>};                                \
        return &info;                                                                                            \
    }                                                                                                            \
    TkvwSchemaClass GetSchemaClass() const override { return SchemaClass(); }

class TkvwRegisterdSchema : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvwRegisterdSchema"; }
    TkvwSchemaClass SchemaClass = nullptr;
};
using TRegisteredSchemas = TkvNamedObjectList<TkvwRegisterdSchema>;

// The root element of one page or small application.
class TkvwSchema : public TkvwElement {
public:
    TkvwSchema(TkvwWeb* AWeb, const std::string& AName, const std::string& ARoute);
    // Defined in a source file because the attachments and API types are only forward declared
    // here, and unique_ptr needs the complete type to delete its object.
    ~TkvwSchema() override;
    static TkvwElementClass StaticClass();
    TkvwElementClass ElementClass() const override { return StaticClass(); }
    std::string ClassName() const override { return "TkvwSchema"; }
    static TkvwSchemaClass SchemaClass();
    virtual TkvwSchemaClass GetSchemaClass() const { return SchemaClass(); }
    // Static, so a derived class hides it instead of overriding it, and KVW_SCHEMA_CLASS picks up
    // the hiding version through Class::GetCapabilities(). A redeclaration replaces the parent's
    // set and does not add to it; without one the parent's set applies. The record is a
    // function-local static, so the set is read once, on first use.
    static TkvwSchemaCapabilities GetCapabilities() { return {}; }
    static void Registered() {}
    // Goes through the virtual GetSchemaClass, so it answers for the object's real class. During a
    // base constructor it still answers for the base.
    TkvwSchemaCapabilities Capabilities() const { return GetSchemaClass()->Capabilities; }

    TkvwWeb* Web() const { return FWeb; }
    TkvwSchemaPhase Phase() const { return FPhase; }
    void SetPhase(TkvwSchemaPhase Value) { FPhase = Value; }
    bool Attached() const { return FAttached.load(); }
    TkvwAttachments& Attachments() { return *FAttachments; }
    TkvwAPI& API() { return *FAPI; }
    TStringList& DefaultDocuments() { return FDefaultDocuments; }
    void SetDefaultDocuments(const TStrings& List) { FDefaultDocuments.Assign(List); }
    std::string PublicPath() { return GetPublicPath(); }
    void SetPublicPath(const std::string& Value) { FPublicPath = Value; }
    // Without schemaStatic this is true in every phase, even scmpNew. With schemaStatic it is
    // false in scmpNew and scmpNormal and turns true only at scmpReleased.
    bool Released() const { return FPhase == scmpReleased || !Capabilities().Contains(schemaStatic); }

    std::string Reference; // the session of a session-bound schema
    TDateTime LastAccess;
    bool IsManual = false;
    Integer RefreshInterval = 1;
    TmodServeFiles ServeFiles;
    bool Interactive = false;

    void Init();
    void Enter();
    void Leave();
    // fetch_add returns the value before the addition, hence the + 1: the first call gives 1, the
    // second 2. The atomic step keeps two threads from drawing the same number.
    Int64 NewHandle() { return FNamingLastNumber.fetch_add(1) + 1; }
    bool Accept(TkvwContext& Ctx);
    bool Execute(TkvwContext& Ctx);
    void Attach(const std::string& ARoute, TObject* Sender, TkvBufferStream* Stream);
    void UpdateAttached();
    // A JSON object's "element" names the element that receives it.
    void InteractiveMessage(const std::string& S);
    virtual void AttachedMessage(const std::string& /*S*/) {}
    virtual void DoChildRespond(TkvwElement* /*Element*/, TkvwContext& /*Ctx*/) {}
    virtual void Start() {}

    // Usage by requests and connections (atomic).
    std::atomic<Integer> Usage{0};

    // Routes, files and content of a schema.
    class TElement;
    class TRoute;
    class TFile;
    class TMemory;

protected:
    // The flag comes in by reference already set, so this empty default leaves the caller's
    // initial value as the outcome. DoExecute works the same way.
    virtual void DoAccept(TkvwContext& /*Ctx*/, bool& /*Accept*/) {}
    virtual void DoExecute(TkvwContext& /*Ctx*/, bool& /*Result*/) {}
    virtual void DoInit() {}
    virtual std::string GetPublicPath();
    void DoRespond(TkvwContext& Ctx) override;

private:
    bool FInit = false;
    std::atomic<bool> FAttached{false};
    std::unique_ptr<TkvwAttachments> FAttachments;
    std::unique_ptr<TkvwAPI> FAPI;
    TStringList FDefaultDocuments;
    // Back pointer, not owned; the web has to outlive any schema that still uses it.
    TkvwWeb* FWeb;
    TkvwSchemaPhase FPhase = scmpNew;
    std::atomic<Int64> FNamingLastNumber{0};
    std::string FPublicPath;
    // Recursive, so a thread that already holds the lock can take it again without blocking
    // itself.
    std::unique_ptr<std::recursive_mutex> FInternalLock;
};

class TkvwSchema::TElement : public TkvwElement {
    KVW_ELEMENT_CLASS(TElement, "TkvwSchema.TElement", TkvwElement)
public:
    using TkvwElement::TkvwElement;
    // The route is assigned in the body because FRoute belongs to the base class and cannot stand
    // in this initializer list.
    TElement(TkvwElement* AParent, const std::string& ARoute) : TkvwElement(AParent, {}) { FRoute = ARoute; }
};

class TkvwSchema::TRoute : public TkvwElement {
    // The extension mark fills an empty route from the short name and the handle. The short name
    // here is "Route": the text after the last "." is "TRoute", and its first character is
    // dropped.
    KVW_ELEMENT_CLASS(TRoute, "TkvwSchema.TRoute", TkvwElement, TRoute_Extension)
public:
    using TkvwElement::TkvwElement;
    TRoute(TkvwElement* AParent, const std::string& ARoute, TkvwElementKinds AKind = {});
};

enum TFileOption : int { ftEmbed, ftResource };
using TFileOptions = TSet<TFileOption, 2>;

class TkvwSchema::TFile : public TkvwElement {
    KVW_ELEMENT_CLASS(TFile, "TkvwSchema.TFile", TkvwElement, TID_Extension)
public:
    using TkvwElement::TkvwElement;
    // The inherited constructor, which the class factory uses, takes only parent and kinds. A file
    // element made that way starts with an empty FileName and no Options until they are assigned.
    TFile(TkvwElement* AParent, TFileOptions AOptions, const std::string& AFileName, const std::string& ARoute = {});
    std::string FileName;
    TFileOptions Options;
    std::string GetContentType(const std::string& ARoute) override;

protected:
    void DoRespond(TkvwContext& Ctx) override;
};

class TkvwSchema::TMemory : public TkvwElement {
    KVW_ELEMENT_CLASS(TMemory, "TkvwSchema.TMemory", TkvwElement, TID_Extension)
public:
    using TkvwElement::TkvwElement;
    TMemoryStream& Data() { return FData; }
    TDateTime FileDate;
    std::string FileName;
    std::string FilePath;
    void LoadFromFile(const std::string& F);
    void LoadFromStream(TStream& S, const std::string& AContentType);
    // Answers the stored type whatever the route. Before anything is loaded that is an empty
    // string, not the "text/html" of the base class, and writing through Data() leaves it
    // unchanged.
    std::string GetContentType(const std::string& /*ARoute*/) override { return FContentType; }

protected:
    void DoRespond(TkvwContext& Ctx) override;

private:
    std::string FContentType;
    TMemoryStream FData;
};

// The web application: schema registrations and the live schemas.
class TkvwWeb : public TkvObjectList<TkvwSchema> {
public:
    explicit TkvwWeb(TkvwWebModule* AModule);
    ~TkvwWeb() override;
    std::string ClassName() const override { return "TkvwWeb"; }
    // Registers the assets schema.
    void Created() override;

    TkvwWebModule* Module() const { return FModule; }
    TkvwAppOptions Options{apoHeader, apoSideBar, apoFooter};
    std::string PublicPath;
    std::string AppPath;
    std::string PrivatePath;
    TAssetsSchema* Assets() const { return FAssets; }
    TkvwRegisterdSchema* DefaultSchema() const { return FDefaultSchema; }
    bool Shutdown() const { return FShutdown.load(); }
    // A shared_mutex is not recursive: a thread that holds it must not lock it again, not even for
    // shared access.
    std::shared_mutex& Lock() { return FLock; }
    TRegisteredSchemas& Registered() { return FRegistered; }
    Int64 TimeStamp() const { return FTimeStamp; }
    TOnlineFiles OnlineFiles = olfSmart;
    std::string Language = "en";
    std::string Version;
    bool ShowVersion = true;
    std::atomic<bool> Started{false};
    bool IsSecure = false;
    std::string Domain;
    std::string Port;
    bool CompactMode = false;
    Integer SessionAge = 3600;
    std::string PasswordToken;
    std::string FallbackTo;
    bool JWTmode = false;
    // The "access-control-allow-origin" answers carry; empty: none.
    std::string AllowOrigin;

    TkvwSchema* RegisterSchema(const std::string& Name, TkvwSchemaClass SchemaClass, bool AsDefaultSchema = false);
    // T must use KVW_SCHEMA_CLASS itself. Otherwise T::SchemaClass() resolves to the inherited
    // function, and the parent's record and factory are registered under this name.
    template <typename T> TkvwSchema* RegisterSchema(const std::string& Name, bool AsDefaultSchema = false) {
        return RegisterSchema(Name, T::SchemaClass(), AsDefaultSchema);
    }
    // Use under the lock.
    TkvwSchema* FindBy(const std::string& SchemaName, const std::string& SessionID);
    std::unique_ptr<TkvwSchema> CreateSchema(TkvwSchemaClass SchemaClass, const std::string& Name);
    std::unique_ptr<TkvwSchema> CreateSchema(TkvwRegisterdSchema* Registration);
    std::unique_ptr<TkvwSchema> CreateSchema(const std::string& SchemaName);
    // Takes the schema out of the live list; the caller owns it.
    std::unique_ptr<TkvwSchema> ReleaseSchema(const std::string& SchemaName, const std::string& SessionID);
    void Start();
    void Stop();
    void SetLanguage(const std::string& L) { Language = L; }

    // Resolves the context's path to a schema and an element. The schema
    // found holds one usage count, which the caller gives back (Finish).
    bool InquireElement(TkvwContext& Ctx, bool FindNested, TkvwSchema*& Used, std::unique_ptr<TkvwSchema>& Fresh);
    void Respond(TkvwContext& Ctx);
    void Attach(TkvwContext& Ctx, TObject* Sender, TkvBufferStream* Stream);

protected:
    virtual void SchemaCreated(TkvwSchema* /*Schema*/) {}
    virtual void DoCompose(TkvwContext& /*Ctx*/) {}

private:
    // Ends a request's use of its schema: kept (joining the live list when
    // new) or freed.
    void Finish(TkvwSchema* Schema, std::unique_ptr<TkvwSchema>& Fresh);
    void CleanSchemas();

    TkvwWebModule* FModule;
    TAssetsSchema* FAssets = nullptr;
    // Points at a registration, not at a live schema, and stays null until a default is set.
    TkvwRegisterdSchema* FDefaultSchema = nullptr;
    std::atomic<bool> FShutdown{false};
    std::shared_mutex FLock;
    // Members are destroyed before the base class's list, so a schema still in the live list at
    // that point can no longer reach the registrations or the lock.
    TRegisteredSchemas FRegistered;
    Int64 FTimeStamp = 0;
};

// Serves the client libraries' files.
class TAssetsSchema : public TkvwSchema {
    KVW_SCHEMA_CLASS(TAssetsSchema, "TAssetsSchema", TkvwSchema)
public:
    using TkvwSchema::TkvwSchema;
    void Created() override;
    // Because of schemaStatic, Released() stays false for this schema until its phase becomes
    // scmpReleased.
    static TkvwSchemaCapabilities GetCapabilities() { return {schemaStatic, schemaStartup}; }
    std::string LogoFile;
    void SetLogoFile(const std::string& Value) { LogoFile = Value; }
    void Start() override;

protected:
    // PublicPath() calls this override, so a value given to SetPublicPath shows only as far as the
    // override uses it.
    std::string GetPublicPath() override;
};

// The element classes of the schema parts above, whose factories kvWebElementsSchemas.cpp instantiates.
#define KVW_SCHEMA_ELEMENTS(X)                                                                                         \
    X(TkvwSchema::TElement)                                                                                            \
    X(TkvwSchema::TRoute)                                                                                              \
    X(TkvwSchema::TFile)                                                                                               \
    X(TkvwSchema::TMemory)
// Expands to one extern template declaration per listed class, so units including this header
// reuse a single MakeElement. A class added to the list also needs its
// KVW_ELEMENT_FACTORY_INSTANCE in one source, or linking can fail. Schema classes have no place
// here, as their element factory is null.
KVW_SCHEMA_ELEMENTS(KVW_EXTERN_ELEMENT_FACTORY)
