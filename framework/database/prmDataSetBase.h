#pragma once

// A small dataset base of our own: the part of a toolkit's data-access
// dataset that the framework's dataset adapter (kvHelpersDataset.h) stands
// on, with no user interface. A dataset holds one active record buffer and
// moves it over the records of a descendant: the descendant allocates
// buffers, fills them (GetRecord), keeps bookmarks in them and adds or
// deletes records; this base runs the states (browse, edit, insert ...),
// the navigation (First, Next, Prior, Last, bookmarks, BOF and EOF), the
// dataset events and the fields, which read and write their values through
// the dataset (GetFieldData, SetFieldData).
//
// A record buffer keeps values, not bytes: its data part holds one value
// per data field at the place the descendant gives it, then one value per
// calculated field; the record information (bookmark and flag) travels
// beside the values. Sizes of records and buffers count values.
//
// Errors of the dataset are EDatabaseError.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlVariant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

RTL_DECLARE_EXCEPTION(EDatabaseError, Exception);
// A call of an operation that the object's class does not implement.
RTL_DECLARE_EXCEPTION(EAbstractError, Exception);

enum TDataSetState : int {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};
enum TGetMode : int { gmCurrent, gmNext, gmPrior };
enum TGetResult : int { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TFieldKind : int { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
enum TFieldType : int {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftLargeint = 25
};
enum TDataEvent : int { deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deUpdateState };
enum TDataAction : int { daFail, daAbort, daRetry };
enum TLocateOption : int { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption, 2>;

class TDataSet;
class TField;

// What a record buffer carries beside its values.
struct TRecInfo {
    const void* Bookmark = nullptr;
    TBookmarkFlag BookmarkFlag = bfCurrent;
};

class TRecordBuffer {
public:
    std::vector<Variant> Values;
    TRecInfo Info;
};
using TRecordBufferPtr = TRecordBuffer*;
// A bookmark is the address the descendant gives its record.
using TBookmark = const void*;

class TFieldDef {
public:
    std::string Name;
    TFieldType DataType = ftUnknown;
    Integer Size = 0;
    bool Required = false;
};

class TField : public TObject {
public:
    TField(TDataSet* vDataSet, std::string vFieldName, TFieldType vDataType, TFieldKind vKind = fkData);
    ~TField() override;
    std::string ClassName() const override { return "TField"; }

    TDataSet* DataSet() const { return FDataSet; }
    const std::string& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind() const { return FFieldKind; }
    // 1 for the first data field; 0 for a field of no definition.
    Integer FieldNo() const { return FFieldNo; }
    void SetFieldNo(Integer Value) { FFieldNo = Value; }
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    Integer DisplayWidth() const { return FDisplayWidth; }
    void SetDisplayWidth(Integer Value) { FDisplayWidth = Value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    // Data and internally calculated fields are stored with the record.
    bool IsDataField() const { return FFieldKind == fkData || FFieldKind == fkInternalCalc; }

    // Null when the dataset has no value for the field.
    Variant Value() const;
    void SetValue(const Variant& Value);
    bool IsNull() const { return Value().IsNull(); }
    void Clear() { SetValue(Variant::Null()); }
    std::string AsString() const;
    void SetAsString(const std::string& Value) { SetValue(Variant(Value)); }
    Integer AsInteger() const;
    void SetAsInteger(Integer Value) { SetValue(Variant(Value)); }
    double AsFloat() const;
    void SetAsFloat(double Value) { SetValue(Variant(Value)); }
    Currency AsCurrency() const;
    void SetAsCurrency(Currency Value) { SetValue(Variant(Value)); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime Value) { SetValue(Variant(Value)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool Value) { SetValue(Variant(Value)); }
    // The field's assignment from a value of any basic type.
    void Assign(const Variant& Value) { SetValue(Value); }

    // Raised before a value is stored: the field's check of the value.
    std::function<void(TField* Sender, const Variant& Value)> OnValidate;
    void Validate(const Variant& Value);

    // Proc runs when the field is destroyed, until removed; one per owner.
    void FreeNotification(const void* Owner, std::function<void()> Proc);
    void RemoveFreeNotification(const void* Owner);

private:
    TDataSet* FDataSet;
    std::string FFieldName;
    TFieldType FDataType;
    TFieldKind FFieldKind;
    Integer FFieldNo = 0;
    Integer FSize = 0;
    Integer FDisplayWidth = 0;
    bool FRequired = false;
    std::vector<std::pair<const void*, std::function<void()>>> FFreeNotifications;
};

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, Exception& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

class TDataSet : public TObject {
public:
    TDataSet();
    ~TDataSet() override;
    std::string ClassName() const override { return "TDataSet"; }

    // --- state
    TDataSetState State() const { return FState; }
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value) { FFiltered = Value; }

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const { return FBOF; }
    bool Eof() const { return FEOF; }
    // No record under the cursor.
    bool IsEmpty() const { return !FRecordValid; }
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark Bookmark);
    virtual bool Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options);

    // --- editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    // --- fields
    Integer FieldCount() const { return static_cast<Integer>(FFields.size()); }
    TField* Fields(Integer Index) const { return FFields.at(static_cast<size_t>(Index)).get(); }
    // nullptr when none (ASCII case ignored).
    TField* FindField(const std::string& FieldName) const;
    // Raises EDatabaseError "Field 'X' not found" when none.
    TField* FieldByName(const std::string& FieldName) const;
    std::vector<TFieldDef>& FieldDefs() { return FFieldDefs; }
    // Fields made from the definitions at open (and freed at close).
    bool DefaultFields() const { return FDefaultFields; }
    // Adds a field owned by the dataset; its place among the fields is its index.
    TField* AddField(std::unique_ptr<TField> Field);
    void DestroyFields();

    // The value of the field in the active record; false when there is none.
    virtual bool GetFieldData(TField* Field, Variant& Value);
    virtual void SetFieldData(TField* Field, const Variant& Value);

    // --- events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
        AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
        AfterScroll, OnCalcFields, OnNewRecord;
    TDataSetErrorEvent OnDeleteError, OnEditError, OnPostError;
    TFilterRecordEvent OnFilterRecord;
    // Every data event (field changes among them), for observers of the dataset.
    std::function<void(TDataEvent Event, TField* Field)> OnDataEvent;

protected:
    // --- the descendant's record buffers and cursor
    virtual TRecordBufferPtr AllocRecordBuffer() = 0;
    virtual void FreeRecordBuffer(TRecordBufferPtr& Buffer) = 0;
    virtual Integer GetRecordSize() = 0;
    virtual TBookmark GetBookmarkData(TRecordBufferPtr Buffer) = 0;
    virtual void SetBookmarkData(TRecordBufferPtr Buffer, TBookmark Data) = 0;
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBufferPtr Buffer) = 0;
    virtual void SetBookmarkFlag(TRecordBufferPtr Buffer, TBookmarkFlag Value) = 0;
    virtual TGetResult GetRecord(TRecordBufferPtr Buffer, TGetMode GetMode, bool DoCheck) = 0;
    virtual void InternalAddRecord(TRecordBufferPtr Buffer, bool Append) = 0;
    virtual void InternalDelete() = 0;
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual void InternalGotoBookmark(TBookmark Bookmark) = 0;
    virtual void InternalInitRecord(TRecordBufferPtr Buffer) = 0;
    virtual void InternalPost() = 0;
    virtual void InternalSetToRecord(TRecordBufferPtr Buffer) = 0;
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual void InternalHandleException() = 0;
    virtual void InternalInitFieldDefs() = 0;
    virtual bool IsCursorOpen() const = 0;
    virtual void InternalEdit() {}
    virtual void InternalCancel() {}
    virtual void InternalInsert() {}

    // The number of values calculated fields take in a buffer.
    Integer CalcFieldsSize() const;
    // The place of a calculated field among the calculated values; -1 for others.
    Integer CalcFieldOffset(const TField* Field) const;
    TRecordBufferPtr ActiveBuffer() const { return FActiveBuffer; }
    void SetState(TDataSetState Value) { FState = Value; }
    void SetBookmarkSize(Integer Value) { FBookmarkSize = Value; }
    // Fields of the definitions, when none were made beforehand.
    void CreateFields();
    // Gives each data field its definition's number.
    void BindFields(bool Binding);
    void CheckActive() const;
    void CheckBrowseMode();
    void CursorPosChanged() { FCursorPosChanged = true; }
    void DataEvent(TDataEvent Event, TField* Field);
    // The dataset's database error.
    [[noreturn]] static void DatabaseError(const std::string& Message);

private:
    void OpenCursor();
    void CloseCursor();
    void Resync();
    void Notify(const TDataSetNotifyEvent& Event);
    bool ReadRecord(TGetMode Mode);

    TDataSetState FState = dsInactive;
    bool FFiltered = false;
    bool FBOF = true;
    bool FEOF = true;
    bool FRecordValid = false;
    bool FDefaultFields = false;
    bool FCursorPosChanged = false;
    Integer FBookmarkSize = 0;
    TRecordBufferPtr FActiveBuffer = nullptr;
    std::vector<TFieldDef> FFieldDefs;
    std::vector<std::unique_ptr<TField>> FFields;
};
