#pragma once

// The data that travels between the salaries side and an attendance relay:
// the profile TvqtdData with the employees the relay knows, their
// fingerprint templates and the punches it stored, in the framework's object
// text form; and TvqtdLastData, the newest punch.
//
//   TvqtdData data;
//   data.Elements().RegisterItem(1002, "E-1002", "عبدالله الشهري", "1002");
//   data.Fingers().RegisterItem(1002, 3, "<template text>");
//   data.SaveToStream(stream);
//
// A profile owns its three lists and the lists own their items. Loading
// recreates every item through its list's own item class, whatever class the
// text names.

#include "framework/engines/prmVQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

class TprmBuffer;

// One employee known to the relay.
class TvqtdElement : public TVQLItem {
public:
    std::string ClassName() const override { return "TvqtdElement"; }
    static const TPropTable Table;

    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    const std::string& Code() const { return FCode; }
    void SetCode(const std::string& Value) { FCode = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Barcode() const { return FBarcode; }
    void SetBarcode(const std::string& Value) { FBarcode = Value; }

private:
    Integer FID = 0;
    std::string FCode;
    std::string FName;
    std::string FBarcode;
};

// One fingerprint template of an employee.
class TvqtdFinger : public TVQLItem {
public:
    std::string ClassName() const override { return "TvqtdFinger"; }
    static const TPropTable Table;

    Integer Element() const { return FElement; }
    void SetElement(Integer Value) { FElement = Value; }
    Integer Finger() const { return FFinger; }
    void SetFinger(Integer Value) { FFinger = Value; }
    const std::string& FMD() const { return FFMD; }
    void SetFMD(const std::string& Value) { FFMD = Value; }

private:
    Integer FElement = 0;
    Integer FFinger = 0;
    std::string FFMD;
};

// One punch the relay stored: its own increasing row number, when the finger
// matched (the relay's local time), the employee and finger, and the badge
// the relay knew for the employee when the punch was read back (empty for an
// employee the relay does not know).
class TvqtdAttcItem : public TVQLItem {
public:
    std::string ClassName() const override { return "TvqtdAttcItem"; }
    static const TPropTable Table;

    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime Value) { FDate = Value; }
    Integer Element() const { return FElement; }
    void SetElement(Integer Value) { FElement = Value; }
    Integer Finger() const { return FFinger; }
    void SetFinger(Integer Value) { FFinger = Value; }
    const std::string& Barcode() const { return FBarcode; }
    void SetBarcode(const std::string& Value) { FBarcode = Value; }

private:
    Integer FID = 0;
    TDateTime FDate;
    Integer FElement = 0;
    Integer FFinger = 0;
    std::string FBarcode;
};

// The typed lists; each makes its own item class for whatever the text names.
class TvqtdElements : public TVQLItems {
public:
    std::string ClassName() const override { return "TvqtdElements"; }
    TvqtdElement* RegisterItem(Integer vID, const std::string& vCode, const std::string& vName,
                               const std::string& vBarcode);
    TvqtdElement* Items(Integer vIndex) const { return static_cast<TvqtdElement*>(GetItem(vIndex)); }
    void SetItems(Integer vIndex, TvqtdElement* vItem) { SetItem(vIndex, vItem); }

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

class TvqtdFingers : public TVQLItems {
public:
    std::string ClassName() const override { return "TvqtdFingers"; }
    TvqtdFinger* RegisterItem(Integer vElement, Integer vFinger, const std::string& vFMD);
    TvqtdFinger* Items(Integer vIndex) const { return static_cast<TvqtdFinger*>(GetItem(vIndex)); }
    void SetItems(Integer vIndex, TvqtdFinger* vItem) { SetItem(vIndex, vItem); }

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

class TvqtdAttcItems : public TVQLItems {
public:
    std::string ClassName() const override { return "TvqtdAttcItems"; }
    TvqtdAttcItem* RegisterItem(Integer vID, Integer vElement, Integer vFinger, TDateTime vDate,
                                const std::string& vBarcode);
    TvqtdAttcItem* Items(Integer vIndex) const { return static_cast<TvqtdAttcItem*>(GetItem(vIndex)); }
    void SetItems(Integer vIndex, TvqtdAttcItem* vItem) { SetItem(vIndex, vItem); }

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

// The profile: its published lists Elements, Fingers and AttcItems, in that order.
class TvqtdData : public TVQLProfile {
public:
    TvqtdData();
    ~TvqtdData() override;
    std::string ClassName() const override { return "TvqtdData"; }
    static const TPropTable Table;

    TvqtdElements& Elements() const { return *FElements; }
    TvqtdFingers& Fingers() const { return *FFingers; }
    TvqtdAttcItems& AttcItems() const { return *FAttcItems; }
    // The lists as the filers reach them.
    TvqtdElements* GetElements() const { return FElements.get(); }
    TvqtdFingers* GetFingers() const { return FFingers.get(); }
    TvqtdAttcItems* GetAttcItems() const { return FAttcItems.get(); }

    // Empties the three lists (loading starts with it).
    void Clear() override;

private:
    std::unique_ptr<TvqtdElements> FElements;
    std::unique_ptr<TvqtdFingers> FFingers;
    std::unique_ptr<TvqtdAttcItems> FAttcItems;
};

// The newest punch: its row number, employee, finger, time, and the
// employee's name and badge.
struct TvqtdLastData {
    Integer ID = 0;
    Integer Element = 0;
    Integer Finger = 0;
    TDateTime Date;
    std::string Name;
    std::string Barcode;

    void Clear() { *this = TvqtdLastData(); }
};

namespace vqtdClasses {
// The profile's object text, zlib-compressed, appended to vBuffer's bytes.
void CompressData(TvqtdData& vData, TprmBuffer& vBuffer);
// The profile read back from zlib-compressed object text; raises when the
// bytes do not inflate or the text does not read (whatever was read before
// the fault stays in vData).
// The text may inflate to vMaxBytes at most; past that it raises before more
// is held.
inline constexpr Int64 MaxProfileBytes = Int64{64} << 20;
void DecompressData(const Byte* vBytes, Integer vCount, TvqtdData& vData, Int64 vMaxBytes = MaxProfileBytes);
// A "Sync" payload read strictly: it must inflate within vMaxBytes and its
// text must be a whole profile exactly as the profile writes it (so nothing
// cut short, unknown or not a number passes as a default), holding no punch,
// employees with positive ids each listed once, and templates of positive
// employee ids, a finger number of zero or more and a text. Raises
// EvqtdPayloadError naming the first fault; vData is then not to be used.
void DecodeSyncData(const Byte* vBytes, Integer vCount, TvqtdData& vData, Int64 vMaxBytes = MaxProfileBytes);
} // namespace vqtdClasses

class EvqtdPayloadError : public Exception {
public:
    using Exception::Exception;
};
