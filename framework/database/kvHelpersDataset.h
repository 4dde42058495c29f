#pragma once

// The framework's dataset adapter and value wrappers (unit kvHelpers).
//
// TprmDataset is a dataset over SQL commands: its records are kept in a
// list of record blocks, bookmarks are the blocks' addresses, and the
// command that feeds it, the field definitions and the field reads come
// from a descendant (CreateCMD, InternalInitFieldDefs, GetActiveRecBuf,
// GetFieldData). It stands on the small dataset base of prmDataSetBase.h.
//
// The value wrappers are named, typed accessors over a dataset field
// (TFieldWrapper) or a command field or parameter (TprmSQLCommandWrapper),
// owned and listed by a TFieldSupport, which writes the select, refresh,
// insert and update statements of its table from the wrappers' options.
// Refresh and update statements always carry the key condition: a table
// without a key wrapper gets neither, so no statement can reach every row.

#include "framework/database/prmDataSetBase.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"

#include <memory>
#include <string>
#include <vector>

RTL_DECLARE_EXCEPTION(EElementException, Exception);

// --- the dataset ------------------------------------------------------------------------------------

class TprmDataset : public TDataSet {
public:
    TprmDataset();
    ~TprmDataset() override;
    std::string ClassName() const override { return "TprmDataset"; }

    TkvcSQLTransaction* Transaction() const { return FTransaction; }
    // Nothing when unchanged; else the select and refresh commands move to it.
    void SetTransaction(TkvcSQLTransaction* Value);
    // The transaction's connection, or none.
    TkvcSQLConnection* Connection() const;
    TStringList& SelectSQL() { return FSelectSQL; }

    // Created with CreateCMD on first use, owned.
    TkvcSQLCommand* GetSelectCMD();
    TkvcSQLCommand* GetRefreshCMD();
    // A field of the type owned by the dataset, with the next index.
    TField* CreateField(const std::string& Name, TFieldType DataType, Integer Size, Integer DisplayWidth,
                        bool Required);

    bool GetFieldData(TField* Field, Variant& Value) override;
    void SetFieldData(TField* Field, const Variant& Value) override;
    // One key field. Values of different kinds are unequal; a text key on a
    // text value compares without case with loCaseInsensitive and as a
    // prefix with loPartialKey.
    bool Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;

protected:
    TRecordBufferPtr AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBufferPtr& Buffer) override;
    Integer GetRecordSize() override { return FRecordSize; }
    TBookmark GetBookmarkData(TRecordBufferPtr Buffer) override { return Buffer->Info.Bookmark; }
    void SetBookmarkData(TRecordBufferPtr Buffer, TBookmark Data) override { Buffer->Info.Bookmark = Data; }
    TBookmarkFlag GetBookmarkFlag(TRecordBufferPtr Buffer) override { return Buffer->Info.BookmarkFlag; }
    void SetBookmarkFlag(TRecordBufferPtr Buffer, TBookmarkFlag Value) override { Buffer->Info.BookmarkFlag = Value; }
    void InternalAddRecord(TRecordBufferPtr Buffer, bool Append) override;
    void InternalDelete() override;
    void InternalFirst() override { FCurRec = -1; }
    // "Bookmark not found" when no record has it.
    void InternalGotoBookmark(TBookmark Bookmark) override;
    void InternalInitRecord(TRecordBufferPtr Buffer) override;
    void InternalLast() override;
    void InternalPost() override {}
    void InternalSetToRecord(TRecordBufferPtr Buffer) override { InternalGotoBookmark(Buffer->Info.Bookmark); }
    // End without records; "No Records" for an error when DoCheck.
    TGetResult GetRecord(TRecordBufferPtr Buffer, TGetMode GetMode, bool DoCheck) override;
    void InternalClose() override;
    void InternalHandleException() override {}
    void InternalInitFieldDefs() override {}
    // Runs the select command and makes the fields; records come from the descendant.
    void InternalOpen() override;
    bool IsCursorOpen() const override { return FData != nullptr; }

    // The buffer field values are read from and written to; none here.
    virtual bool GetActiveRecBuf(TRecordBufferPtr& Buffer);
    // The command of the dataset's engine; none here.
    virtual std::unique_ptr<TkvcSQLCommand> CreateCMD() { return nullptr; }

    // Values in a record's data part (a descendant that keeps values in its
    // records sets it after InternalOpen); the buffer sizes follow it.
    void SetRecordSize(Integer Value);
    Integer RecordCount() const { return FData == nullptr ? 0 : static_cast<Integer>(FData->size()); }

    Integer FCurRec = -1;

private:
    // The place of the field's value in a buffer; -1 when it has none.
    Integer FieldOffset(const TField* Field) const;

    std::unique_ptr<std::vector<std::unique_ptr<TRecordBuffer>>> FData;
    std::vector<Integer> FDictionary;
    Integer FRecordSize = 0;
    Integer FRecBufSize = 0;
    Integer FRecInfoOfs = 0;
    Integer FStartingCapacity = 0;
    TkvcSQLTransaction* FTransaction = nullptr;
    std::unique_ptr<TkvcSQLCommand> FSelectCMD;
    std::unique_ptr<TkvcSQLCommand> FRefreshCMD;
    TStringList FSelectSQL;
    // The buffers handed to the dataset base.
    std::vector<std::unique_ptr<TRecordBuffer>> FBuffers;
};

// --- value wrappers -------------------------------------------------------------------------------

enum TValueWrapperOptionItem : int {
    frpKey,
    frpSelect,
    frpRefresh,
    frpInsert,
    frpUpdate,
    frpSmallSelect,
    frpQuery,
    frpJoin
};
using TValueWrapperOption = TSet<TValueWrapperOptionItem, 8>;

class IElement {
public:
    static constexpr const char* IID = "{52B25CD6-FF0B-4257-B4F6-41E472BFF1D8}";
    virtual ~IElement() = default;
};

class IFieldSupport {
public:
    static constexpr const char* IID = "{C88E7B6F-9EF0-4900-9C1B-4EF21E8AFB9E}";
    virtual ~IFieldSupport() = default;
    virtual TField* FieldByName(const std::string& FieldName) = 0;
};

class IGetValueWrapper {
public:
    static constexpr const char* IID = "{8E97D2FB-3A35-4A3B-8B80-4BB5F83D3054}";
    virtual ~IGetValueWrapper() = default;
    virtual bool GetAsBoolean() = 0;
    virtual Currency GetAsCurrency() = 0;
    virtual TDateTime GetAsDateTime() = 0;
    virtual double GetAsFloat() = 0;
    virtual Integer GetAsInteger() = 0;
    virtual std::string GetAsString() = 0;
    virtual Variant GetAsVariant() = 0;
    virtual bool GetIsNull() = 0;
    virtual std::string GetGuid() = 0;
};

class IValueWrapper : public IGetValueWrapper {
public:
    static constexpr const char* IID = "{78A7CEE5-84BB-4022-B9E6-5734258804BB}";
    virtual void SetAsBoolean(bool Value) = 0;
    virtual void SetAsCurrency(Currency Value) = 0;
    virtual void SetAsDateTime(TDateTime Value) = 0;
    virtual void SetAsFloat(double Value) = 0;
    virtual void SetAsInteger(Integer Value) = 0;
    virtual void SetAsString(const std::string& Value) = 0;
    virtual void SetAsVariant(const Variant& Value) = 0;
};

class TFieldSupport;

// The accessors of a named value; this class has no value of its own: its
// accessors raise EAbstractError.
class TValueWrapper : public TObject, public IValueWrapper {
public:
    ~TValueWrapper() override;
    std::string ClassName() const override { return "TValueWrapper"; }

    // A wrapper owned by Parent, with the name and options.
    static TValueWrapper* CreateDummy(TFieldSupport* Parent, const std::string& vFieldName,
                                      TValueWrapperOption Options);

    TFieldSupport* Support() const { return FSupport; }
    TValueWrapperOption Options() const { return FOptions; }
    void SetOptions(TValueWrapperOption Value) { FOptions = Value; }
    const std::string& FieldName() const { return FValueName; }
    bool KeyField() const { return FKeyField; }
    void SetKeyField(bool Value) { FKeyField = Value; }
    bool NullIfEmpty() const { return FNullIfEmpty; }
    void SetNullIfEmpty(bool Value) { FNullIfEmpty = Value; }
    TObject* Wrapper() { return GetWrapper(); }
    bool Exists() { return IsExists(); }
    bool IsNull() { return GetIsNull(); }
    Variant Value() { return GetAsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }
    // The value becomes null.
    void Clear() { SetAsVariant(Variant::Null()); }
    std::string GetGuid() override { return FValueName; }

    // Leaves the support's list when it had a name, takes the new one and
    // joins the end of the list when it is not empty.
    virtual void SetFieldName(const std::string& Value);
    bool GetAsBoolean() override;
    Currency GetAsCurrency() override;
    TDateTime GetAsDateTime() override;
    double GetAsFloat() override;
    virtual double GetAsDouble();
    Integer GetAsInteger() override;
    std::string GetAsString() override;
    Variant GetAsVariant() override;
    void SetAsBoolean(bool Value) override;
    void SetAsCurrency(Currency Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsFloat(double Value) override;
    virtual void SetAsDouble(double Value);
    void SetAsInteger(Integer Value) override;
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override;
    bool GetIsNull() override;
    virtual void CheckField();
    virtual bool IsExists();
    virtual TObject* GetWrapper();
    virtual void AssignValue(const Variant& Value);

protected:
    TValueWrapper(TFieldSupport* Parent, std::string vFieldName, TValueWrapperOption Options);
    friend class TFieldSupport;

private:
    TFieldSupport* FSupport;
    std::string FValueName;
    TValueWrapperOption FOptions;
    bool FKeyField = false;
    bool FNullIfEmpty = false;
};

// A wrapper over a field of a dataset; it forgets the field when the field goes.
class TFieldWrapper : public TValueWrapper {
public:
    ~TFieldWrapper() override;
    std::string ClassName() const override { return "TFieldWrapper"; }
    static TFieldWrapper* Create(TFieldSupport* Parent, const std::string& vFieldName, TValueWrapperOption Options);

    TField* Field() const { return FField; }
    void SetField(TField* Value);

    void SetFieldName(const std::string& Value) override;
    bool GetAsBoolean() override { return CheckedField().AsBoolean(); }
    Currency GetAsCurrency() override { return CheckedField().AsCurrency(); }
    TDateTime GetAsDateTime() override { return CheckedField().AsDateTime(); }
    double GetAsFloat() override { return CheckedField().AsFloat(); }
    double GetAsDouble() override { return CheckedField().AsFloat(); }
    Integer GetAsInteger() override { return CheckedField().AsInteger(); }
    std::string GetAsString() override { return CheckedField().AsString(); }
    Variant GetAsVariant() override { return CheckedField().Value(); }
    bool GetIsNull() override { return CheckedField().IsNull(); }
    void SetAsBoolean(bool Value) override { CheckedField().SetAsBoolean(Value); }
    void SetAsCurrency(Currency Value) override { CheckedField().SetAsCurrency(Value); }
    void SetAsFloat(double Value) override { CheckedField().SetAsFloat(Value); }
    void SetAsDouble(double Value) override { CheckedField().SetAsFloat(Value); }
    void SetAsVariant(const Variant& Value) override { CheckedField().SetValue(Value); }
    // Null for 0 with NullIfEmpty.
    void SetAsDateTime(TDateTime Value) override;
    void SetAsInteger(Integer Value) override;
    // Null for "" with NullIfEmpty; else the text, even "".
    void SetAsString(const std::string& Value) override;
    void CheckField() override {}
    bool IsExists() override { return false; }
    TObject* GetWrapper() override { return FField; }
    void AssignValue(const Variant& Value) override { CheckedField().Assign(Value); }

protected:
    using TValueWrapper::TValueWrapper;

private:
    TField& CheckedField();
    TField* FField = nullptr;
};

// A wrapper over a command's field or parameter.
class TprmSQLCommandWrapper : public TValueWrapper {
public:
    std::string ClassName() const override { return "TprmSQLCommandWrapper"; }
    static TprmSQLCommandWrapper* Create(TFieldSupport* Parent, const std::string& vFieldName,
                                         TValueWrapperOption Options);

    TkvCustomField* Field() const { return FField; }
    // None also forgets that the field was checked.
    void SetField(TkvCustomField* Value);

    void SetFieldName(const std::string& Value) override;
    bool GetAsBoolean() override;
    Currency GetAsCurrency() override;
    TDateTime GetAsDateTime() override;
    double GetAsFloat() override;
    double GetAsDouble() override;
    Integer GetAsInteger() override;
    std::string GetAsString() override;
    Variant GetAsVariant() override;
    bool GetIsNull() override;
    void SetAsBoolean(bool Value) override;
    void SetAsCurrency(Currency Value) override;
    void SetAsFloat(double Value) override;
    void SetAsDouble(double Value) override;
    void SetAsVariant(const Variant& Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsInteger(Integer Value) override;
    // Null for "" whatever NullIfEmpty says.
    void SetAsString(const std::string& Value) override;
    void CheckField() override {}
    bool IsExists() override { return false; }
    TObject* GetWrapper() override { return FField; }
    void AssignValue(const Variant&) override {}

protected:
    using TValueWrapper::TValueWrapper;

private:
    // The field, CheckField having run once.
    TkvCustomField* UsedField();
    TkvCustomField& WritableField();
    TkvCustomField* FField = nullptr;
    bool FFieldChecked = false;
};

// A list of wrappers that owns none of them.
class TValueWrapperList {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TValueWrapper* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void Add(TValueWrapper* Item) { FItems.push_back(Item); }
    void Remove(TValueWrapper* Item) { std::erase(FItems, Item); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<TValueWrapper*> FItems;
};

// Owns its wrappers and lists them in the order their names were set.
class TFieldSupport : public TObject {
public:
    TFieldSupport() = default;
    ~TFieldSupport() override;
    std::string ClassName() const override { return "TFieldSupport"; }

    const TValueWrapperList& Fields() const { return FFields; }
    const std::string& TableName() const { return FTableName; }
    void SetTableName(const std::string& Value) { FTableName = Value; }

    // Frees the wrappers one by one.
    void Clear();
    // Frees one wrapper, which leaves the list.
    void Delete(TValueWrapper* Wrapper);

    // Wrappers whose options hold every option given (all for none).
    std::string GenerateSelectSql(TValueWrapperOption Options) const;
    // Raises EElementException without a key wrapper.
    std::string GenerateRefreshSql(TValueWrapperOption Options) const;
    std::string GenerateInsertSql(bool WithKey) const;
    // Always keyed; raises EElementException without a key wrapper. WithKey
    // also sets the key fields (to the values the condition names).
    std::string GenerateUpdateSql(bool WithKey) const;

    // ASCII case ignored; nullptr when none.
    TValueWrapper* FindField(const std::string& Name) const;
    // Raises EElementException 'Field :"<name>" not found' when none.
    TValueWrapper* FieldByName(const std::string& Name) const;

private:
    friend class TValueWrapper;
    friend class TFieldWrapper;
    friend class TprmSQLCommandWrapper;
    template <typename T> T* Own(std::unique_ptr<T> Wrapper, const std::string& Name);
    std::string NameList(TValueWrapperOption Options) const;
    std::string KeyCondition() const;

    std::vector<std::unique_ptr<TValueWrapper>> FOwned;
    TValueWrapperList FFields;
    std::string FTableName;
};

namespace kvHelpers {
// The command's field of that name read null-safe into Value; without such
// a field Value gets "", 0, 0 or false.
void SafeAssignCMDValue(TkvcSQLCommand& Command, const std::string& Name, std::string& Value);
void SafeAssignCMDValue(TkvcSQLCommand& Command, const std::string& Name, Integer& Value);
void SafeAssignCMDValue(TkvcSQLCommand& Command, const std::string& Name, Currency& Value);
void SafeAssignCMDValue(TkvcSQLCommand& Command, const std::string& Name, bool& Value);
} // namespace kvHelpers
