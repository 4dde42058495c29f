/*
 * Keeps the list of engines and converts the one-line connection string to and from its seven
 * values. A registration goes through Require, which finds or adds the engine by name, and then
 * fills one class slot of it. The creating methods go the other way: they look an engine up by
 * name, by the class of a connection or by mapper class, check that the slot they need is filled
 * and make an object from it. Both directions of the connection string pass through one array
 * indexed by TConnectionKey, so Compose and Decompose agree on the keys.
 */
#include "base/db/kvcDB.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlUnicode.h"

#include <array>
#include <vector>

// --- engine registry ------------------------------------------------------------

TkvcEngine* TkvcEngines::Require(const std::string& Name) {
    // The registrations of one engine can come in any order: whichever runs first adds the entry,
    // and the later ones find it here.
    if (TkvcEngine* engine = Find(Name)) return engine;
    auto added = std::make_unique<TkvcEngine>(Name);
    // The raw pointer is taken before the move, because added is empty afterwards and the list
    // holds the object.
    TkvcEngine* engine = added.get();
    Add(std::move(added));
    return engine;
}

TkvcEngine* TkvcEngines::RegisterConnection(const std::string& Name, const std::string& Title,
                                            const TkvcConnectionClass& ConnectionClass) {
    TkvcEngine* engine = Require(Name);
    // The check comes before both assignments, so a refused second registration leaves the class
    // and title of the first in place. RegisterORM and RegisterMeta check in the same way but set
    // no title, so an engine known only through them has an empty one.
    if (engine->FConnectionClass) throw Exception(Name + " is already registered");
    engine->FConnectionClass = ConnectionClass;
    engine->FTitle = Title;
    return engine;
}

TkvcEngine* TkvcEngines::RegisterORM(const std::string& Name, const TkvcORMClass& ORMClass) {
    TkvcEngine* engine = Require(Name);
    if (engine->FORMClass) throw Exception(Name + " is already registered");
    engine->FORMClass = ORMClass;
    return engine;
}

TkvcEngine* TkvcEngines::RegisterMeta(const std::string& Name, const TkvcMetaClass& MetaClass) {
    TkvcEngine* engine = Require(Name);
    if (engine->FMetaClass) throw Exception(Name + " is already registered");
    engine->FMetaClass = MetaClass;
    return engine;
}

TkvcEngine* TkvcEngines::Find(std::string_view Name) const {
    const Integer index = IndexOf(Name);
    return index < 0 ? nullptr : Items(index);
}

Integer TkvcEngines::IndexOf(std::string_view Name) const {
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), Name)) return i;
    return -1;
}

TkvcEngine* TkvcEngines::Find(const TkvcConnection& Connection) const {
    for (TkvcEngine* engine : *this)
        if (engine->ConnectionClass().IsClassOf(Connection)) return engine;
    return nullptr;
}

// The slot is tested before Type() is dereferenced, since an engine may have been registered
// without a mapper class.
TkvcEngine* TkvcEngines::FindORMType(const std::type_info& Type) const {
    for (TkvcEngine* engine : *this)
        if (engine->ORMClass() && *engine->ORMClass().Type() == Type) return engine;
    return nullptr;
}

std::unique_ptr<TkvcConnection> TkvcEngines::CreateConnection(std::string_view EngineName) const {
    const TkvcEngine* engine = Find(EngineName);
    if (engine == nullptr || !engine->ConnectionClass())
        throw EkvcException("Engine " + std::string(EngineName) + " not found");
    return engine->ConnectionClass().Create();
}

// Engine comes straight from FindORMType and is null when no engine has the mapper class. Creation
// then goes by name, so an engine with a mapper class but no connection class raises the "Engine
// ... not found" error instead.
std::unique_ptr<TkvcConnection> TkvcEngines::CreateConnectionForORM(const TkvcEngine* Engine) const {
    if (Engine == nullptr) throw EkvcException("ORM class not not found");
    return CreateConnection(Engine->Name());
}

std::unique_ptr<TkvcMeta> TkvcEngines::CreateMeta(const TkvcConnection& Connection) const {
    const TkvcEngine* engine = Find(Connection);
    if (engine == nullptr || !engine->MetaClass()) throw EkvcException("Meta class not not found");
    return engine->MetaClass().Create();
}

std::unique_ptr<TkvcMeta> TkvcEngines::CreateMeta(TkvcTransaction& Transaction) const {
    std::unique_ptr<TkvcMeta> meta = CreateMetaOf(Transaction);
    // The reader gets only the address, so the caller must keep Transaction alive for as long as
    // the reader uses it.
    meta->SetTransaction(&Transaction);
    return meta;
}

std::unique_ptr<TkvcMeta> TkvcEngines::CreateMeta(std::unique_ptr<TkvcTransaction> Transaction) const {
    // Tested first because the next line dereferences the pointer. Ownership moves to the reader
    // only once the reader exists; until then the parameter frees the transaction if a step
    // raises.
    if (Transaction == nullptr) throw EkvcException("Meta class not not found");
    std::unique_ptr<TkvcMeta> meta = CreateMetaOf(*Transaction);
    meta->AdoptTransaction(std::move(Transaction));
    return meta;
}

std::unique_ptr<TkvcMeta> TkvcEngines::CreateMetaOf(const TkvcTransaction& Transaction) const {
    if (Transaction.Connection() == nullptr) throw EkvcException("Meta class not not found");
    return CreateMeta(*Transaction.Connection());
}

namespace {

void EnumEngines(const TkvcEngines& Engines, TStrings& Strings, bool (*Has)(const TkvcEngine&), bool NameForNoTitle) {
    for (TkvcEngine* engine : Engines) {
        if (!Has(*engine)) continue;
        // An engine registered only by RegisterORM has no title, so EnumORMs lists it under its
        // name. EnumConnections passes false and shows an empty title as an empty line.
        const std::string& caption = NameForNoTitle && engine->Title().empty() ? engine->Name() : engine->Title();
        Strings.AddObject(caption, engine);
    }
}

} // namespace

void TkvcEngines::EnumConnections(TStrings& Strings) const {
    EnumEngines(
        *this, Strings, [](const TkvcEngine& e) { return static_cast<bool>(e.ConnectionClass()); }, false);
}

void TkvcEngines::EnumORMs(TStrings& Strings) const {
    EnumEngines(
        *this, Strings, [](const TkvcEngine& e) { return static_cast<bool>(e.ORMClass()); }, true);
}

void TkvcEngines::EnumMatas(TStrings& Strings) const {
    EnumEngines(
        *this, Strings, [](const TkvcEngine& e) { return static_cast<bool>(e.MetaClass()); }, true);
}

namespace kvcDB {

// Created inside the function so that static objects in other sources can register during
// start-up, whatever the order in which those sources are initialized.
TkvcEngines& Engines() {
    static TkvcEngines engines;
    return engines;
}

} // namespace kvcDB

namespace {

// The keys of a connection string, in the order they are written.
enum TConnectionKey : int { ckResource, ckEngine, ckHost, ckPort, ckUser, ckPassword, ckRole, ckCount };

// Indexed by TConnectionKey, so the texts must stay in the order of the enum; a key added before
// ckCount needs its text here too.
constexpr std::array<std::string_view, ckCount> ConnectionKeys = {"Resource", "Engine",   "Host", "Port",
                                                                  "User",     "Password", "Role"};

using TConnectionValues = std::array<std::string, ckCount>;

// A value as Compose wrote it (between double quotes, inner ones doubled); a
// value in single quotes (written by hand) only loses the quotes, and an
// unquoted one is taken as it is.
std::string UnquoteValue(std::string_view Value) {
    if (Value.empty()) return {};
    const char quote = Value.front();
    if (quote != '"' && quote != '\'') return std::string(Value);
    Value.remove_prefix(1);
    // The closing quote goes only if it is there, so an unclosed value loses just its opening one.
    // For "a""b" this leaves a""b, which the collapse turns into a"b.
    if (!Value.empty() && Value.back() == quote) Value.remove_suffix(1);
    return quote == '\'' ? std::string(Value) : kvcCommons::CollapseDoubledQuotes(Value, '"');
}

// Writes every key, also one with an empty value, so the result has seven items whatever was
// given.
std::string Compose(const TConnectionValues& Values) {
    std::string composed;
    for (int key = 0; key < ckCount; ++key) {
        if (key > 0) composed += ',';
        composed += ConnectionKeys[key];
        composed += '=';
        composed += kvcCommons::EncloseInQuotes(Values[key], '"');
    }
    return composed;
}

TConnectionValues Decompose(std::string_view Composed) {
    std::vector<std::string> items;
    // The quote characters are passed so that a comma inside a quoted value does not end the item.
    // The items still carry their quotes, which UnquoteValue takes off below.
    kvUtils::StrToStringsCallback(
        Composed, nullptr, [&items](TObject*, int32_t, std::string_view Item, bool&) { items.emplace_back(Item); },
        TCharSet(","), TCharSet(" "), TCharSet("\"'"), {stsoKeepEmpty});
    TConnectionValues values;
    for (int key = 0; key < ckCount; ++key) {
        for (const std::string& item : items) {
            // Only the first equals sign parts key and value, so Password="a=b" keeps its second
            // one. An item without an equals sign is skipped.
            const size_t equals = item.find('=');
            if (equals == std::string::npos ||
                !rtl::SameText(std::string_view(item).substr(0, equals), ConnectionKeys[key]))
                continue;
            values[key] = UnquoteValue(std::string_view(item).substr(equals + 1));
            break;
        }
    }
    return values;
}

} // namespace

namespace kvcDB {

std::string ComposeConnectionString(std::string_view EngineName, std::string_view Resource, std::string_view Host,
                                    std::string_view Port, std::string_view User, std::string_view Password,
                                    std::string_view Role) {
    TConnectionValues values;
    values[ckResource] = Resource;
    values[ckEngine] = EngineName;
    values[ckHost] = Host;
    values[ckPort] = Port;
    values[ckUser] = User;
    values[ckPassword] = Password;
    values[ckRole] = Role;
    return Compose(values);
}

void DecomposeConnectionString(std::string_view Composed, std::string& EngineName, std::string& Resource,
                               std::string& Host, std::string& Port, std::string& User, std::string& Password,
                               std::string& Role) {
    TConnectionValues values = Decompose(Composed);
    Resource = std::move(values[ckResource]);
    EngineName = std::move(values[ckEngine]);
    Host = std::move(values[ckHost]);
    Port = std::move(values[ckPort]);
    User = std::move(values[ckUser]);
    Password = std::move(values[ckPassword]);
    Role = std::move(values[ckRole]);
}

std::string ComposeConnectionString(const TkvcConnection& Connection) {
    return ComposeConnectionString(Connection.EngineName(), Connection.Resource(), Connection.Host(), Connection.Port(),
                                   Connection.UserName(), Connection.Password(), Connection.Role());
}

std::string DisplayConnectionString(std::string_view Composed) {
    TConnectionValues values = Decompose(Composed);
    // An empty password stays empty, so the shown string still tells that none was given. The
    // result is composed anew from the seven values, which means unknown items of Composed do not
    // appear in it.
    if (!values[ckPassword].empty()) values[ckPassword] = PasswordMask;
    return Compose(values);
}

} // namespace kvcDB
