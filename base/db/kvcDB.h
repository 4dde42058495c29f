#pragma once

// The process-wide registry of database engines, and the one-line connection
// string that names an engine, a resource and the server settings.
//
// Registry: each engine unit registers its classes under its engine name when
// the library loads, from a static object in its source, before any
// connection is made; afterwards the registry is only read. Names compare
// ignoring ASCII case. A connection or a metadata reader is then made from an
// engine name or from an object of the same engine:
//
//   static const TkvcEngine* Registered = kvcDB::Engines().RegisterConnection(
//       "SQLite", "SQLite Database", TkvcConnectionClass::Of<TkvcSQLiteConnection>());
//
// Connection string: comma-separated items Key="Value" in the order Resource,
// Engine, Host, Port, User, Password, Role. A double quote inside a value is
// written twice, so every value (passwords included) comes back as it was
// given. The string holds the password in clear: anything that shows or logs
// it takes DisplayConnectionString, which masks the password.

#include "base/db/kvcCommons.h"
#include "base/db/kvcConnections.h"
#include "base/db/kvcMeta.h"

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlStrings.h"

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

class TkvcORM;
// The object-to-table mapper classes. The registry tells them apart by class;
// it never makes one.
using TkvcORMClass = TkvcClassRef<TkvcORM>;

// One engine and the classes registered for it; any of them may be missing.
class TkvcEngine : public TkvcObject {
public:
    explicit TkvcEngine(std::string AName) : FName(std::move(AName)) {}
    std::string ClassName() const override { return "TkvcEngine"; }

    // As the connection class's EngineName gives it.
    const std::string& Name() const { return FName; }
    // Shown in lists for users.
    const std::string& Title() const { return FTitle; }
    const TkvcConnectionClass& ConnectionClass() const { return FConnectionClass; }
    const TkvcORMClass& ORMClass() const { return FORMClass; }
    const TkvcMetaClass& MetaClass() const { return FMetaClass; }

private:
    friend class TkvcEngines;

    std::string FName;
    std::string FTitle;
    TkvcConnectionClass FConnectionClass;
    TkvcORMClass FORMClass;
    TkvcMetaClass FMetaClass;
};

class TkvcEngines : public TkvObjectList<TkvcEngine> {
public:
    std::string ClassName() const override { return "TkvcEngines"; }

    // Store the class under the engine of that name (added when new). A
    // second class of the same kind for one engine raises Exception
    // "<Name> is already registered".
    TkvcEngine* RegisterConnection(const std::string& Name, const std::string& Title,
                                   const TkvcConnectionClass& ConnectionClass);
    TkvcEngine* RegisterORM(const std::string& Name, const TkvcORMClass& ORMClass);
    TkvcEngine* RegisterMeta(const std::string& Name, const TkvcMetaClass& MetaClass);

    // The engine of that name (ignoring case), or nullptr; its position or -1.
    TkvcEngine* Find(std::string_view Name) const;
    Integer IndexOf(std::string_view Name) const;
    // The engine whose connection class is exactly Connection's class (a
    // descendant class is another engine), or nullptr.
    TkvcEngine* Find(const TkvcConnection& Connection) const;
    // The engine whose mapper class is exactly ORM's class, or nullptr.
    template <std::derived_from<TkvcORM> T> TkvcEngine* Find(const T& ORM) const { return FindORMType(typeid(ORM)); }

    // A new, unconnected connection of the engine; EkvcException
    // "Engine <name> not found" when there is no such engine or it has no
    // connection class.
    std::unique_ptr<TkvcConnection> CreateConnection(std::string_view EngineName) const;
    // A new connection of the engine of ORM's class; EkvcException
    // "ORM class not not found" when no engine has that mapper class.
    template <std::derived_from<TkvcORM> T> std::unique_ptr<TkvcConnection> CreateConnection(const T& ORM) const {
        return CreateConnectionForORM(FindORMType(typeid(ORM)));
    }

    // A new metadata reader of Connection's engine (found by the exact class,
    // as Find), linked to nothing; EkvcException "Meta class not not found"
    // when the engine is unknown or has no metadata class.
    std::unique_ptr<TkvcMeta> CreateMeta(const TkvcConnection& Connection) const;
    // The same for the engine of Transaction's connection, linked to
    // Transaction, which stays the caller's.
    std::unique_ptr<TkvcMeta> CreateMeta(TkvcTransaction& Transaction) const;
    // The same, and the reader owns Transaction: it frees it when it goes
    // (as does a failure here).
    std::unique_ptr<TkvcMeta> CreateMeta(std::unique_ptr<TkvcTransaction> Transaction) const;

    // Each engine with a connection class, in registration order: its title,
    // the engine as the line's object.
    void EnumConnections(TStrings& Strings) const;
    // The same for engines with a mapper class, or a metadata class, with
    // the title or, when that is empty, the name.
    void EnumORMs(TStrings& Strings) const;
    void EnumMatas(TStrings& Strings) const;

private:
    // The engine of Name, added when there is none.
    TkvcEngine* Require(const std::string& Name);
    TkvcEngine* FindORMType(const std::type_info& Type) const;
    std::unique_ptr<TkvcConnection> CreateConnectionForORM(const TkvcEngine* Engine) const;
    std::unique_ptr<TkvcMeta> CreateMetaOf(const TkvcTransaction& Transaction) const;
};

namespace kvcDB {

// The registry, made on first use and freed when the library unloads.
TkvcEngines& Engines();

// The connection string of the seven values.
std::string ComposeConnectionString(std::string_view EngineName, std::string_view Resource, std::string_view Host,
                                    std::string_view Port, std::string_view User, std::string_view Password,
                                    std::string_view Role);
// The same of a connection: its class's engine name, its Resource, Host,
// Port, UserName, Password and Role.
std::string ComposeConnectionString(const TkvcConnection& Connection);

// The seven values of a connection string. Keys are matched ignoring case and
// in any order, the first item of a key wins, unknown keys are ignored and a
// missing key gives an empty value. A value in double or single quotes loses
// them; inside double quotes a doubled double quote stands for one.
void DecomposeConnectionString(std::string_view Composed, std::string& EngineName, std::string& Resource,
                               std::string& Host, std::string& Port, std::string& User, std::string& Password,
                               std::string& Role);

// The connection string as it may be shown or logged: the same items with a
// non-empty password replaced by a fixed mask (its length is not revealed).
std::string DisplayConnectionString(std::string_view Composed);

// What DisplayConnectionString writes in place of a password.
inline constexpr std::string_view PasswordMask = "********";

} // namespace kvcDB
