#pragma once

// SQL makers and generators: a maker turns a schema tree into the SQL script
// of one dialect by running its generator classes, each writing one kind of
// schema object, into one generated-SQL buffer. The registry SQLMakers holds
// the maker classes (the flat maker is registered here); the dialect makers
// of the database framework derive from these classes.
//
// Also here: the Guids rows that register databases, tables and fields, the
// flat maker's plain table script, and the generated source units (record
// types and constants) written in the system ANSI code page.

#include "framework/sql/prmSQLItems.h"

#include "platform/rtl/rtlSet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TDatabaseMode : uint8_t { dmNone, dmMaster, dmSlave };
enum TSQLMakerFlag : int { smfQuaded, smfNoIndexes, smfOnlyIndexes };
using TSQLMakerFlags = TSet<TSQLMakerFlag, 3>;

struct TSQLMakerOptions {
    char16_t Separator = u'^';
    TDatabaseMode Mode = dmNone;
    TSQLMakerFlags Flags;

    static TSQLMakerOptions Create(char16_t vSeparator, TDatabaseMode vMode, TSQLMakerFlags vFlags) {
        return TSQLMakerOptions{vSeparator, vMode, vFlags};
    }
    // Master and slave databases carry the synchronisation tables and columns.
    bool UseSync() const { return Mode != dmNone; }
};

enum TprmSQLDataType : int {
    sdtUnknown,
    sdtString,
    sdtShortString,
    sdtMemo,
    sdtInteger,
    sdtInt64,
    sdtCurrency,
    sdtBoolean,
    sdtDate,
    sdtTime,
    sdtDouble
};

class TCustomSQLMaker;
class TCustomSQLGenerator;
struct TSQLGeneratorClassInfo;
template <typename T> const TSQLGeneratorClassInfo* SQLGeneratorClass();

// A generator class: its class functions and its factory.
struct TSQLGeneratorClassInfo {
    std::string ClassName;
    std::function<bool(TprmSQLItem*)> SupportItem;
    std::function<std::string()> SupportName;
    std::function<std::unique_ptr<TCustomSQLGenerator>(TCustomSQLMaker*)> Create;
};
using TSQLGeneratorClass = const TSQLGeneratorClassInfo*;

// A maker class: its class functions and its factory.
struct TSQLMakerClassInfo {
    std::string ClassName;
    std::function<std::string()> Guid;
    std::function<std::string()> Name;
    std::function<std::unique_ptr<TCustomSQLMaker>()> Create;
    std::function<std::unique_ptr<TCustomSQLMaker>(TprmSQLItem*, const TSQLMakerOptions&)> CreateFor;
};
using TCustomSQLMakerClass = const TSQLMakerClassInfo*;

// ============================================================================
// Generators
// ============================================================================

class TCustomSQLGenerator : public TObject {
public:
    explicit TCustomSQLGenerator(TCustomSQLMaker* vSQLMaker) : FSQLMaker(vSQLMaker) {}
    std::string ClassName() const override { return "TCustomSQLGenerator"; }

    // The class functions; descendants hide them with their own.
    static bool DoSupportItem(TprmSQLItem* /*vItem*/) { return true; }
    static std::string SupportName() { return {}; }

    TCustomSQLMaker* SQLMaker() const { return FSQLMaker; }
    // False for the synchronisation tables and their log view unless the
    // database is a master or a slave.
    bool AcceptItem(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions);
    // Objects, indexes or both, as the flags say.
    void GenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions);
    // The name as the maker's dialect writes it.
    TSQLText DBName(const std::string& vName) const;

    // The classing this generator's class supports (its class's SupportName).
    const std::string& ClassSupportName() const { return FSupportName; }

protected:
    virtual bool DoAcceptItem(TprmSQLItem* /*vItem*/, const TSQLMakerOptions& /*vOptions*/) { return true; }
    virtual void DoGenerateSQL(TprmSQLItem* /*vItem*/, TprmSQLBuffer& /*vBuffer*/,
                               const TSQLMakerOptions& /*vOptions*/) {}
    virtual void DoGenerateIndexSQL(TprmSQLItem* /*vItem*/, TprmSQLBuffer& /*vBuffer*/,
                                    const TSQLMakerOptions& /*vOptions*/) {}
    virtual bool NeedVars() { return false; }

private:
    template <typename T> friend TSQLGeneratorClass SQLGeneratorClass();
    TCustomSQLMaker* FSQLMaker;
    std::string FSupportName;
};

// The class of generator T.
template <typename T> TSQLGeneratorClass SQLGeneratorClass() {
    static const TSQLGeneratorClassInfo info{T(nullptr).ClassName(),
                                             [](TprmSQLItem* vItem) { return T::DoSupportItem(vItem); },
                                             [] { return T::SupportName(); },
                                             [](TCustomSQLMaker* vMaker) -> std::unique_ptr<TCustomSQLGenerator> {
                                                 std::unique_ptr<T> generator = rtl::New<T>(vMaker);
                                                 generator->FSupportName = T::SupportName();
                                                 return generator;
                                             }};
    return &info;
}

// A generator of every item of one classing (its class's SupportName).
class TCustomClassingGenerator : public TCustomSQLGenerator {
public:
    using TCustomSQLGenerator::TCustomSQLGenerator;
    std::string ClassName() const override { return "TCustomClassingGenerator"; }

    // The item's script, or its model's with the item's replacements.
    virtual std::string GetScriptText(TprmSQLItem* vItem);
    void GenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions);
    void GenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions);

protected:
    virtual void DoGenerateItemSQL(TprmSQLItem* /*vItem*/, TprmSQLBuffer& /*vBuffer*/,
                                   const TSQLMakerOptions& /*vOptions*/) {}
    virtual void DoGenerateItemIndexSQL(TprmSQLItem* /*vItem*/, TprmSQLBuffer& /*vBuffer*/,
                                        const TSQLMakerOptions& /*vOptions*/) {}
    void DoGenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override;
    void DoGenerateIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override;

private:
    // Proc for every item of the supported classing below vItem that is accepted.
    void ForEachAccepted(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions,
                         const std::function<void(TprmSQLItem*)>& Proc);
    // Runs Generate into the buffer, or through a buffer of the item's variables.
    void GenerateThrough(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                         const std::function<void(TprmSQLBuffer&)>& Generate);
};

class TCustomTableGenerator : public TCustomClassingGenerator {
public:
    using TCustomClassingGenerator::TCustomClassingGenerator;
    std::string ClassName() const override { return "TCustomTableGenerator"; }
    static std::string SupportName() { return "Table"; }

protected:
    virtual void DoGenerateSyncLogsIndexSQL(TprmSQLItem* /*vItem*/, TprmSQLBuffer& /*vBuffer*/,
                                            const TSQLMakerOptions& /*vOptions*/) {}
    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override;
};

// Generator objects, owned or not.
class TCustomSQLGenerators : public TprmObjectList<TCustomSQLGenerator> {
public:
    using TprmObjectList<TCustomSQLGenerator>::TprmObjectList;
    std::string ClassName() const override { return "TCustomSQLGenerators"; }
    // The first generator whose class is exactly vClass.
    TCustomSQLGenerator* Find(TSQLGeneratorClass vClass) const;
};

// A maker's generator classes, in the order they run.
class TSQLGenClasses {
public:
    // The new index; -1 for no class. A class may be added twice.
    Integer Add(TSQLGeneratorClass vClass);
    void Add(const std::vector<TSQLGeneratorClass>& vClasses);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TSQLGeneratorClass GetItems(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void SetItems(Integer Index, TSQLGeneratorClass Value) { FItems.at(static_cast<size_t>(Index)) = Value; }

private:
    std::vector<TSQLGeneratorClass> FItems;
};

// ============================================================================
// Makers
// ============================================================================

class TCustomSQLMaker : public TObject {
public:
    TCustomSQLMaker() = default;
    TCustomSQLMaker(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions);
    ~TCustomSQLMaker() override;
    std::string ClassName() const override { return "TCustomSQLMaker"; }
    void Created() override;

    // The dialect of the generated text.
    TSQLEngine SQLEngine;

    TSQLGenClasses& GenClasses() { return *FGenClasses; }
    TprmSQLItem* Item() const { return FItem; }
    const TSQLMakerOptions& Options() const { return FOptions; }

    void GenerateSQL(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions, TprmSQLBuffer& vBuffer);
    std::unique_ptr<TprmSQLBuffer> GenerateSQL(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions);
    std::unique_ptr<TprmSQLBuffer> GenerateSQL(TprmSQLItem* vItem);
    std::unique_ptr<TprmSQLBuffer> GenerateSQL(const TSQLMakerOptions& vOptions);
    std::unique_ptr<TprmSQLBuffer> GenerateSQL();
    std::string AutoIncName(TprmSQLItem* /*vItem*/) const { return {}; }

    // --- types of the generated record units
    virtual TprmSQLDataType FieldTypeToSQLDataType(const std::string& vFieldType) const;
    // "Data type not supported ...!" for sdtUnknown.
    virtual std::string SQLDataTypeToIdiomType(TprmSQLDataType vDataType) const;
    virtual std::string SQLDataTypeToAsIdiomType(TprmSQLDataType vDataType) const;
    virtual std::string FieldTypeToIdiomType(const std::string& vFieldType) const;
    virtual std::string FieldTypeToAsIdiomType(const std::string& vFieldType) const;

    // --- source units (the constants file and the elements unit an item names)
    void GenerateConsts(TprmSQLItem* vItem);
    void GenerateElements(TprmSQLItem* vItem);
    // The texts that GenerateConsts and GenerateElements write, before conversion.
    std::string ConstsText(TprmSQLItem* vItem);
    std::string ElementsText(TprmSQLItem* vItem);

protected:
    virtual void EnumGenerators() {}
    virtual void DoGenerateConsts(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer);
    virtual void DoGenerateElements(TprmSQLItem* vItem, TprmSQLBuffer& vTypes, TprmSQLBuffer& vImplementation);
    virtual void DoGenerateCustomConsts(TprmSQLItem* /*vItem*/, TprmSQLBuffer& /*vBuffer*/) {}
    virtual void DoGenerateCustomElements(TprmSQLItem* /*vItem*/, TprmSQLBuffer& /*vTypes*/,
                                          TprmSQLBuffer& /*vImplementation*/) {}
    // The dialect: here "Plan", which quotes nothing.
    virtual TSQLEngine GetSQLEngine() const;

private:
    std::unique_ptr<TSQLGenClasses> FGenClasses;
    TprmSQLItem* FItem = nullptr;
    TSQLMakerOptions FOptions;
    bool FOptionsGiven = false;
};

// The class of maker T (T has static Guid() and Name()).
template <typename T> TCustomSQLMakerClass SQLMakerClass() {
    static const TSQLMakerClassInfo info{
        T().ClassName(), [] { return T::Guid(); }, [] { return T::Name(); },
        []() -> std::unique_ptr<TCustomSQLMaker> { return rtl::New<T>(); },
        [](TprmSQLItem* vItem, const TSQLMakerOptions& vOptions) -> std::unique_ptr<TCustomSQLMaker> {
            return rtl::New<T>(vItem, vOptions);
        }};
    return &info;
}

// The registry of maker classes.
class TSQLMakers {
public:
    // The new index; -1 without adding when the class is registered already.
    Integer Add(TCustomSQLMakerClass AClass);
    // The first class whose Guid equals vGuid ignoring case; nullptr when none.
    TCustomSQLMakerClass FindClass(std::string_view vGuid) const;
    // The script a maker of the class writes for the item.
    std::unique_ptr<TprmSQLBuffer> MakeSQL(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions,
                                           TCustomSQLMakerClass vClass) const;
    // nullptr when no class has the GUID.
    std::unique_ptr<TprmSQLBuffer> MakeSQL(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions,
                                           std::string_view vGuid) const;
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TCustomSQLMakerClass GetItems(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void SetItems(Integer Index, TCustomSQLMakerClass Value) { FItems.at(static_cast<size_t>(Index)) = Value; }

private:
    std::vector<TCustomSQLMakerClass> FItems;
};

namespace prmSQLMakers {

// The process-wide registry, made on first use; classes register from their
// unit's registrar at start-up, before any thread reads it.
TSQLMakers& SQLMakers();

} // namespace prmSQLMakers

// ============================================================================
// Guids rows and the flat maker
// ============================================================================

// Writes the Guids rows of a whole project: databases, tables and fields.
class TCustomGuidsGenerator : public TCustomSQLGenerator {
public:
    using TCustomSQLGenerator::TCustomSQLGenerator;
    std::string ClassName() const override { return "TCustomGuidsGenerator"; }
    // Only a root item: the rows are written for a whole project.
    static bool DoSupportItem(TprmSQLItem* vItem);

    virtual void GenerateInsertSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions);
    // The row of the item. Texts are written as SQL literals (inner quotes
    // doubled), an empty text as null.
    std::string GuidsInsertSQL(TprmSQLItem* vItem) const;
    std::string GuidsInsertSQL(const std::string& vClassing, const std::string& vName, const std::string& vGuid,
                               const std::string& vParentGuid, const std::string& vOwnerGuid,
                               const std::string& vDataType, const std::string& vTitle, const std::string& vCaption,
                               Integer vVersion) const;

protected:
    void DoGenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override;
};

// Plain table, key and index statements for every table of a tree.
class TFlatTableGenerator : public TCustomSQLGenerator {
public:
    using TCustomSQLGenerator::TCustomSQLGenerator;
    std::string ClassName() const override { return "TFlatTableGenerator"; }
    static std::string SupportName() { return "Table"; }

    void GenerateTableSQL(TprmSQLItem* vTable, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions);

protected:
    void DoGenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override;
};

class TFlatSQLMaker : public TCustomSQLMaker {
public:
    using TCustomSQLMaker::TCustomSQLMaker;
    std::string ClassName() const override { return "TFlatSQLMaker"; }
    static std::string Guid() { return "{EF403397-4B70-44B5-A520-E05FFDFB6998}"; }
    static std::string Name() { return "Flat"; }

protected:
    void EnumGenerators() override;
};
