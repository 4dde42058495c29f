/*
 * Keeps a tree of web elements, composes and renders it, lets it answer requests, and works out
 * the paths and addresses its elements are reached by. Children take their schema from the parent
 * they are added to; the schema hands out the handles behind generated IDs and carries messages to
 * the attached pages. Compose fills in missing identities, builds the children and marks the
 * subtree as composed, while Render asks the request context for a renderer and hands the element
 * to it. The context joins the configured domain, the base path and an element's path into
 * addresses. Translated texts sit in one process-wide table behind a lock, which InitLanguages has
 * to fill before lookups can find anything.
 */
#include "base/web/kvWebElementsModule.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

// --- element classes ------------------------------------------------------------------------

TElementExtensions TkvwElementClassInfo::Extensions() const {
    // Marks add up along the parent chain, so a class also carries the extensions its ancestors
    // declare. The walk ends at the root class, whose Parent is null.
    TElementExtensions all;
    for (const TkvwElementClassInfo* c = this; c; c = c->Parent)
        all += c->Marks;
    return all;
}

// A class counts as inheriting from itself, because the walk starts at this. A null Ancestor gives
// false.
bool TkvwElementClassInfo::InheritsFrom(const TkvwElementClassInfo* Ancestor) const {
    for (const TkvwElementClassInfo* c = this; c; c = c->Parent)
        if (c == Ancestor) return true;
    return false;
}

// Cuts everything up to the last dot and then the leading letter of the class name: "TkvwElement"
// gives "kvwElement". An empty last part is returned as it is, since substr(1) on an empty string
// would throw.
std::string TkvwElementClassInfo::ShortName() const {
    const size_t dot = Name.rfind('.');
    const std::string last = dot == std::string::npos ? Name : Name.substr(dot + 1);
    return last.empty() ? last : last.substr(1);
}

TkvwElementClass TkvwElement::StaticClass() {
    static const TkvwElementClassInfo info{"TkvwElement", nullptr, {}, kvWebElements::FactoryOf<TkvwElement>()};
    return &info;
}

// --- the tree --------------------------------------------------------------------------------

TkvwElement::TkvwElement(TkvwElement* AParent, TkvwElementKinds AKind)
    : Kind(AKind), FParent(AParent), FTimeStamp(kvUtils::GetTimeStamp()) {
    // Takes over the parent's schema but does not enter the parent's list; only Add does that.
    if (AParent) FSchema = AParent->FSchema;
}

TkvwElement::~TkvwElement() = default;

TkvwElement* TkvwElement::Add(TkvwElementClass ElementClass) {
    if (!ElementClass || !ElementClass->Factory)
        throw EkvException("Class " + (ElementClass ? ElementClass->Name : std::string("nil")) +
                           " has no constructor to call");
    // The raw pointer is kept because the move below empties the unique_ptr. AfterConstruction
    // runs last, so it already sees the element in the tree with its parent and schema set.
    std::unique_ptr<TkvwElement> element = ElementClass->Factory(this, {});
    TkvwElement* made = element.get();
    Add(std::move(element));
    made->AfterConstruction();
    return made;
}

void TkvwElement::Add(std::unique_ptr<TkvwElement> O) {
    // Parent and schema are set before the list takes ownership, so that code run on insertion,
    // such as the Update call in Added, can rely on them.
    O->FParent = this;
    O->FSchema = FSchema;
    TkvObjectList<TkvwElement>::Add(std::move(O));
}

void TkvwElement::Added(TkvwElement* Item) {
    TkvObjectList<TkvwElement>::Added(Item);
    Item->Update();
}

void TkvwElement::SetRenderIt(bool Value) {
    // The choice is stored inverted in Kind: true removes elNoRender, false adds it.
    if (Value)
        Kind.Exclude(elNoRender);
    else
        Kind.Include(elNoRender);
}

void TkvwElement::Clear() {
    TkvObjectList<TkvwElement>::Clear();
    // Dropping estComposed lets the parent's Compose, which skips composed children, build this
    // element again.
    FState.Exclude(estComposed);
}

// Changes the state of this element and of its whole subtree, so a child added afterwards does not
// have it.
void TkvwElement::SetStateDeep(TkvwElementStateItem S, bool On) {
    if (On)
        FState.Include(S);
    else
        FState.Exclude(S);
    for (TkvwElement* child : *this)
        child->SetStateDeep(S, On);
}

void TkvwElement::AddState(TkvwElementStateItem S) {
    SetStateDeep(S, true);
}

void TkvwElement::RemoveState(TkvwElementStateItem S) {
    SetStateDeep(S, false);
}

void TkvwElement::Check() {
    for (TkvwElement* child : *this)
        child->Check();
}

void TkvwElement::Prepare() {
    if (FPrepared) return;
    // Set before DoPrepare, so a call that comes back here during preparation returns at once.
    // DoPrepare also isn't tried again if it throws.
    FPrepared = true;
    DoPrepare();
}

void TkvwElement::Execute() {
    if (OnExecute) OnExecute();
    DoExecute();
}

// Goes top-down: an element states its requirements before its children do.
void TkvwElement::PrepareRenderer(TkvwContext& Ctx) {
    DoRequired(Ctx);
    for (TkvwElement* child : *this)
        child->PrepareRenderer(Ctx);
}

// --- finding ----------------------------------------------------------------------------------

TkvwElement* TkvwElement::Find(std::string_view AName) const {
    for (TkvwElement* child : *this)
        if (rtl::SameText(child->Name, AName)) return child;
    return nullptr;
}

Int64 TkvwElement::IndexOfName(std::string_view AName) const {
    // An empty name is refused up front, so it can't match a child that has no name.
    if (AName.empty()) return -1;
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name, AName)) return i;
    return -1;
}

// Searches depth first below this element: a child is tested, then its subtree, then the next
// sibling. The element itself is not tested, unlike in FindParentID, which starts with it.
TkvwElement* TkvwElement::FindByID(std::string_view AID) const {
    for (TkvwElement* child : *this) {
        if (rtl::SameText(child->ID, AID)) return child;
        if (TkvwElement* found = child->FindByID(AID)) return found;
    }
    return nullptr;
}

TkvwElement* TkvwElement::FindByName(std::string_view AName) const {
    for (TkvwElement* child : *this) {
        if (rtl::SameText(child->Name, AName)) return child;
        if (TkvwElement* found = child->FindByName(AName)) return found;
    }
    return nullptr;
}

TkvwElement* TkvwElement::FindParentID(std::string_view AID) {
    for (TkvwElement* e = this; e; e = e->FParent)
        if (rtl::SameText(e->ID, AID)) return e;
    return nullptr;
}

TkvwElement* TkvwElement::FindParentName(std::string_view AName) {
    for (TkvwElement* e = this; e; e = e->FParent)
        if (rtl::SameText(e->Name, AName)) return e;
    return nullptr;
}

TkvwElement* TkvwElement::FindObject(TkvwElementClass ElementClass, std::string_view AName, bool RaiseIfNotFound) {
    // Two passes: direct children come first, so a near match wins over a deeper one that lies
    // under an earlier sibling.
    for (TkvwElement* child : *this)
        if (child->ElementClass()->InheritsFrom(ElementClass) && rtl::SameText(child->Name, AName)) return child;
    // The recursive calls pass false, so a branch without a match returns null and the search goes
    // on. Only the outermost call raises.
    for (TkvwElement* child : *this)
        if (TkvwElement* found = child->FindObject(ElementClass, AName, false)) return found;
    if (RaiseIfNotFound)
        throw EkvException(ElementClass->Name + ": " + std::string(AName) + " does not exist in " + Name);
    return nullptr;
}

// Matches one route segment, not a whole path. A child with a route either matches or closes its
// branch; a child without one is looked through as if its children stood here. With an unrouted
// panel holding "login", a search for "login" from the panel's parent finds it.
TkvwElement* TkvwElement::FindByRoute(std::string_view ARoute, Integer Level) {
    if (EndRoute) return this;
    for (TkvwElement* child : *this) {
        const std::string route = child->GetRoute();
        if (!route.empty()) {
            if (rtl::SameText(route, ARoute)) return child;
        } else if (TkvwElement* found = child->FindByRoute(ARoute, Level + 1)) {
            return found;
        }
    }
    return nullptr;
}

// --- paths and identity -------------------------------------------------------------------------

namespace {

// Puts exactly one slash between the parts when Head has none at its end: "a" and "b" give "a/b",
// "/" and "b" give "/b". An empty segment leaves Head unchanged, so elements without a route leave
// no trace in a path.
std::string JoinPath(const std::string& Head, const std::string& Segment) {
    if (Segment.empty()) return Head;
    if (Head.empty() || Head.back() == '/') return Head + Segment;
    return Head + "/" + Segment;
}

std::string Lower(const std::string& S) {
    return rtl::LowerCase(S);
}

} // namespace

std::string TkvwElement::GetPath() const {
    if (!FParent) return GetRoute();
    return JoinPath(FParent->GetPath(), GetRoute());
}

std::string TkvwElement::GetPathClasses() const {
    if (!FParent) return ClassName();
    return JoinPath(FParent->GetPathClasses(), ClassName());
}

// The segments below ToElement, which is itself left out. With routes shop, cart and item nested
// in that order, item to shop gives "cart/item". If ToElement is not an ancestor, the walk ends at
// the root and leaves the root's route out.
std::string TkvwElement::GetPathTo(const TkvwElement* ToElement) const {
    if (this == ToElement || !FParent) return "";
    return JoinPath(FParent->GetPathTo(ToElement), GetRoute());
}

Int64 TkvwElement::GenHandle() {
    // Zero means no handle yet. The number is drawn from the schema once and then kept, so an
    // element's generated ID, name and route end in the same number. Without a schema it stays 0.
    if (FHandle == 0 && FSchema) FHandle = FSchema->NewHandle();
    return FHandle;
}

// Short class name, dash and handle in lower case: a TkvwElement with handle 7 becomes
// "kvwelement-7". Overwrites an ID that is already set; ApplyExtensions guards against that.
std::string TkvwElement::GenID() {
    ID = Lower(ElementClass()->ShortName() + "-" + std::to_string(GenHandle()));
    return ID;
}

std::string TkvwElement::GenName() {
    Name = Lower(ElementClass()->ShortName()) + "-" + std::to_string(GenHandle());
    return Name;
}

std::string TkvwElement::GenRoute() {
    FRoute = Lower(ElementClass()->ShortName() + "-" + std::to_string(GenHandle()));
    return FRoute;
}

void TkvwElement::ApplyExtensions() {
    // Generates only what the class is marked for and what is still empty, so values set by hand
    // survive and composing again keeps the earlier ones.
    const TElementExtensions extensions = ElementClass()->Extensions();
    if (extensions.Contains(TID_Extension) && ID.empty()) GenID();
    if (extensions.Contains(TName_Extension) && Name.empty()) GenName();
    if (extensions.Contains(TRoute_Extension) && FRoute.empty()) GenRoute();
}

// --- compose, respond, render -------------------------------------------------------------------

void TkvwElement::Compose(TkvwContext& Ctx) {
    AddState(estComposing);
    // Comes before DoCompose, so that the generated ID, name and route are there for the code that
    // builds the children.
    ApplyExtensions();
    DoCompose(Ctx);
    // Children that DoCompose made are composed in the same pass.
    for (Int64 i = 0; i < Count(); ++i) {
        // Walks by index and reads Count anew each round, so children added while a sibling
        // composes are reached too.
        TkvwElement* child = Items(i);
        // A child that was composed on its own, for instance inside DoCompose, is not composed a
        // second time.
        if (!child->FState.Contains(estComposed)) child->Compose(Ctx);
    }
    RemoveState(estComposing);
    // Reaches the whole subtree, so a child added later stands out by lacking estComposed.
    // DoComposed runs after this and sees the final state.
    AddState(estComposed);
    DoComposed();
}

// Goes by kind, not by the estComposed state: direct children that are not embedded are counted,
// whether or not Compose has run.
Integer TkvwElement::CountComposed() const {
    Integer count = 0;
    for (TkvwElement* child : *this)
        if (!child->Kind.Contains(elEmbed)) ++count;
    return count;
}

void TkvwElement::Respond(TkvwContext& Ctx) {
    // The schema hears of a child's request first and may answer it. It is not told about its own.
    if (FSchema && FSchema != this) FSchema->DoChildRespond(this, Ctx);
    // The handler is skipped once the response has been answered, but DoRespond below runs either
    // way and has to cope with an answered response.
    if (!(Ctx.Response() && Ctx.Response()->IsResponded()) && OnRespond) OnRespond(Ctx);
    DoRespond(Ctx);
}

std::unique_ptr<TkvwElementRenderer> TkvwElement::CreateRenderer(TkvwContext& Ctx) {
    if (!Ctx.Renderer()) return nullptr;
    return Ctx.Renderer()->CreateRenderer(this);
}

void TkvwElement::Render(TkvwContext& Ctx) {
    if (!CanRender()) return;
    std::unique_ptr<TkvwElementRenderer> renderer = CreateRenderer(Ctx);
    // A context without a renderer makes rendering a silent no-op, not an error.
    if (!renderer) return;
    try {
        renderer->Render(this, Ctx);
    } catch (const std::exception& E) {
        // Puts the element's class before the message, so a failure deep in the tree can be traced
        // to its element.
        throw EkvException("Error in " + ClassName() + ": " + E.what());
    }
}

// --- messages -------------------------------------------------------------------------------------

void TkvwElement::SendMessage(const std::string& AttachmentName, const std::string& Message) {
    if (FSchema) FSchema->Attachments().SendMessage(AttachmentName, Message);
}

// Content must be ready-made JSON members without the outer braces, as it is inserted unchanged.
// ID "a-1" with Content "value": 5 sends an object with the members element and value.
void TkvwElement::SendInteractive(const std::string& Content) {
    if (!FSchema) return;
    std::string message = "{\"element\": " + kvWebElements::JsonString(ID);
    if (!Content.empty()) message += ", " + Content;
    message += "}";
    FSchema->Attachments().SendMessage(message);
}

// --- the request context ------------------------------------------------------------------------------

TwebRequest* TkvwContext::GetRequest() const {
    return FResponse ? FResponse->Request() : nullptr;
}

TkvwSession* TkvwContext::GetSession() const {
    return FResponse ? &FResponse->Session() : nullptr;
}

std::string TkvwContext::GetBasePath() const {
    const TwebRequest* request = GetRequest();
    // The result is either empty or free of a trailing slash, so callers can append a path that
    // starts with one. "/app/" becomes "/app", and a bare "/" becomes empty.
    std::string base = kvUtils::AddStartURL(request ? request->BasePath : std::string());
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (base == "/") base.clear();
    return base;
}

std::string TkvwContext::GetPath(const TkvwElement* E) const {
    return GetBasePath() + kvUtils::AddStartURL(E ? E->GetPath() : std::string(), true);
}

std::string TkvwContext::GetPath() const {
    return GetPath(Schema);
}

namespace {

// A port as a Host header may carry it: 1 to 5 digits.
bool IsPortNumber(std::string_view Port) {
    return !Port.empty() && Port.size() <= 5 &&
           std::all_of(Port.begin(), Port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string TkvwContext::GetDomain() const {
    // Configured only: the client's Host header names whatever it likes, and
    // what it names must not reach a cookie's Domain or an absolute address.
    if (!FWeb) return {};
    // The server's own domain wins over the one of its module.
    if (!FWeb->Domain.empty()) return FWeb->Domain;
    return FWeb->Module() ? FWeb->Module()->Domain : std::string();
}

std::string TkvwContext::GetPort() const {
    // A configured port is used as it stands. The request's port is taken only if it consists of
    // digits, otherwise the result is empty.
    if (FWeb && !FWeb->Port.empty()) return FWeb->Port;
    const TwebRequest* request = GetRequest();
    return request && IsPortNumber(request->Port()) ? request->Port() : std::string();
}

std::string TkvwContext::GetHostURL() const {
    const std::string domain = GetDomain();
    // Without a configured domain, addresses stay relative to the request's host.
    if (domain.empty()) return {};
    const TwebRequest* request = GetRequest();
    const bool secure = request && request->IsSecure();
    std::string url = std::string(secure ? "https" : "http") + "://" + domain;
    const std::string port = GetPort();
    // The scheme's own port is left out: 443 adds nothing to a secure address, while 8080 adds
    // ":8080". An empty port adds nothing either.
    if (!port.empty() && port != (secure ? "443" : "80")) url += ":" + port;
    return url;
}

std::string TkvwContext::GetHomeURL() const {
    std::string url = GetHostURL() + GetBasePath();
    // With neither domain nor base path the joined string is empty, so "/" stands in to keep it
    // usable as a link.
    if (url.empty()) url = "/";
    return url;
}

std::string TkvwContext::GetURL(const TkvwElement* E) const {
    return GetHostURL() + GetBasePath() + kvUtils::AddStartURL(E ? E->GetPath() : std::string(), true);
}

std::string TkvwContext::GetURL() const {
    return GetURL(Schema);
}

std::string TkvwContext::GetSchemaURL() const {
    return GetHostURL() + GetPath(Schema);
}

std::string TkvwContext::GetRequestURL() const {
    const TwebRequest* request = GetRequest();
    return GetHostURL() + (request ? request->URI() : std::string());
}

std::string TkvwContext::GetDefaultPath() const {
    if (!FWeb || !FWeb->DefaultSchema()) return GetHomeURL();
    return GetHostURL() + GetBasePath() + "/" + FWeb->DefaultSchema()->Name();
}

std::string TkvwContext::GetRelativePath(const TkvwElement* E) const {
    // Measured from the element being handled, or from the schema when there is none. The cast
    // gives both branches of the conditional one pointer type.
    return E ? E->GetPathTo(Element ? Element : static_cast<const TkvwElement*>(Schema)) : std::string();
}

std::string TkvwContext::GetAssetDir() const {
    // The public path of the assets element takes precedence over the server's own setting.
    if (FWeb && FWeb->Assets()) return FWeb->Assets()->PublicPath();
    return FWeb ? FWeb->PublicPath : std::string();
}

std::string TkvwContext::GetAssetsPath() const {
    return FWeb && FWeb->Assets() ? GetPath(FWeb->Assets()) : std::string();
}

std::string TkvwContext::GetAssetsURL() const {
    return FWeb && FWeb->Assets() ? GetURL(FWeb->Assets()) : std::string();
}

// Where picks the base; Custom then replaces it for toCustom and is appended to it otherwise. The
// query comes last, and only if it was asked for and the request has one, so no lone "?" is left
// behind.
std::string TkvwContext::GetLocationPath(const TkvwElement* E, const TLocation& Location) const {
    std::string result;
    switch (Location.Where) {
    case toSchema: result = kvUtils::AddStartURL(Schema ? GetPath(Schema) : std::string()); break;
    case toElement: result = kvUtils::AddStartURL(GetPath(E)); break;
    case toHome: result = kvUtils::AddStartURL(GetBasePath()); break;
    case toDefault: result = GetDefaultPath(); break;
    default: break;
    }
    if (Location.Where == toCustom)
        result = kvUtils::AddStartURL(Location.Custom);
    else if (!Location.Custom.empty())
        result = kvUtils::AddStartURL(result) + kvUtils::AddStartURL(Location.Custom);
    const TwebRequest* request = GetRequest();
    if (Location.WithQuery && request && !request->Query().empty()) result += "?" + request->Query();
    return result;
}

bool TkvwContext::HaveRoute() const {
    // A lone slash of either kind counts as no route.
    return !CurrentPath.empty() && CurrentPath != "/" && CurrentPath != "\\";
}

std::string TkvwContext::_T(const std::string& ID, const std::string& Default) const {
    const TmodWebModule* module = FWeb ? FWeb->Module() : nullptr;
    if (module && !module->LanguageSection().empty()) {
        const std::string text = kvWebElements::_T(ID, Language + "." + module->LanguageSection(), Default);
        if (!text.empty()) return text;
    }
    return kvWebElements::_T(ID, Language, Default);
}

// --- the translation table -------------------------------------------------------------------------------

namespace kvWebElements {

namespace {

struct TTranslations {
    std::mutex Lock;
    // Tells "never loaded" from "loaded, but without this text"; the lookup answers the two cases
    // differently.
    bool Loaded = false;
    std::map<std::string, std::unique_ptr<TDON_Value>> Table; // by lower-case key
};

TTranslations& Translations() {
    // Built on first use, which the language makes thread-safe, and shared by the whole process.
    static TTranslations translations;
    return translations;
}

} // namespace

void InitLanguages(const std::string& Folder) {
    TTranslations& t = Translations();
    // Held for the whole load, so a lookup on another thread waits and never sees a half-filled
    // table.
    std::lock_guard lock(t.Lock);
    t.Table.clear();
    t.Loaded = true;
    std::error_code error;
    // With the error code, a folder that can't be opened yields no entries and no exception. The
    // table then stays empty but counts as loaded.
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder, error)) {
        const std::string file = entry.path().filename().string();
        // The length test comes first, since the subtraction would wrap around for names shorter
        // than five characters.
        if (!entry.is_regular_file() || file.size() < 5 || file.substr(file.size() - 5) != ".json") continue;
        // "ar.json" is "ar"; "ar.shop.json" is "ar.shop".
        const size_t first = file.find('.');
        std::string key = file.substr(0, first);
        const std::string rest = file.substr(first + 1);
        const size_t second = rest.find('.');
        // Only the first two parts make the key: "ar.shop.old.json" also becomes "ar.shop". When
        // two files share a key, the one read later replaces the other, and directory order is not
        // fixed.
        if (second != std::string::npos) key += "." + rest.substr(0, second);
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        try {
            // The parse runs before the table is touched, so a file that fails leaves no entry for
            // its key.
            t.Table[rtl::LowerCase(key)] = kvDON::JsonParseValueString(text.str(), {});
        } catch (const std::exception&) {
            // A file that is no JSON is skipped.
        }
    }
}

std::string _T(const std::string& ID, const std::string& Key, const std::string& Default) {
    TTranslations& t = Translations();
    std::lock_guard lock(t.Lock);
    // Before any load the default comes back as it is, even when empty.
    if (!t.Loaded) return Default;
    auto entry = t.Table.find(rtl::LowerCase(Key));
    if (entry != t.Table.end() && entry->second) {
        // The text is copied into the result while the lock is still held, so a reload can't pull
        // it away.
        if (const TDON_Value* value = entry->second->FindItem(ID)) return value->GetAsString();
    }
    // In a loaded table a missing text falls back to the default and then to the ID, so the page
    // shows the ID instead of a blank.
    return Default.empty() ? ID : Default;
}

void ResetLanguages() {
    TTranslations& t = Translations();
    std::lock_guard lock(t.Lock);
    t.Table.clear();
    // Puts lookups back into the unloaded state, where they return their default until
    // InitLanguages runs again.
    t.Loaded = false;
}

} // namespace kvWebElements
