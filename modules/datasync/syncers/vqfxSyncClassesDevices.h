#pragma once

// What the mobile-device synchroniser and the device screens share (part of
// the unit vqfxSyncClasses): the device profile (TvqfxDeviceData: what a
// device may do and which accounts and kinds its documents use, kept as JSON
// text in MobileDevices.MbdvData), the bill lines as a device sends them
// (TvqeBilItem, TvqeBilItems: the JSON text of MobileData.MbdtItems) with
// their arithmetic, and the registered devices of one kind.

#include "framework/engines/prmJson.h"
#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"

#include <memory>
#include <string>
#include <vector>

class TkvcSQLTransaction;

class TvqfxPrivilege : public TObject {
public:
    std::string ClassName() const override { return "TvqfxPrivilege"; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

private:
    std::string FName;
};

class TvqfxPrivilegeList : public TprmObjectList<TvqfxPrivilege> {
public:
    std::string ClassName() const override { return "TvqfxPrivilegeList"; }
    // One privilege a name, appended in order.
    void CreateItems(const std::vector<std::string>& vNames);
    // The first of that name, letter case ignored; nullptr for none.
    TvqfxPrivilege* Find(const std::string& vName) const;
    bool IsExisit(const std::string& vName) const { return Find(vName) != nullptr; }
};

// The profile's values; cleared: Departments and AccParent -1, the rest 0,
// empty or false.
struct TvqfxDeviceDataInfo {
    Integer ID = 0;
    std::string Name;
    std::string Rules;
    Integer Departments = -1;
    Integer AccParent = -1;
    Integer Dealer = 0;
    Integer User = 0;
    Integer Warehouse = 0;
    Integer MbrGroup = 0;
    Currency DiscountRate;
    Integer MunSale = 0;
    Integer MunRetSale = 0;
    Integer MunBuy = 0;
    Integer MunRetBuy = 0;
    Integer MunQuotation = 0;
    Integer MunDebitPayment = 0;
    Integer MunCreditPayment = 0;
    Integer MunBankPayment = 0;
    Integer AccCash = 0;
    Integer AccDefault = 0;
    bool ShareAfterPost = false;
    bool PrintAfterPost = false;
    bool UseAccPrice = false;
    bool UseAccDiscount = false;
    bool FastBills = false;
    bool MiniBills = false;
    bool UseBilDoc = false;
    bool DirectPrint = false;
    bool PrintFullSize = false;
    bool MaterialsEx = false;
};

#define VQFX_DEVICE_DATA_MEMBERS(X)                                                                                    \
    X(Integer, Departments)                                                                                            \
    X(Integer, AccParent)                                                                                              \
    X(Integer, Dealer)                                                                                                 \
    X(Integer, User)                                                                                                   \
    X(Integer, Warehouse)                                                                                              \
    X(Integer, MbrGroup)                                                                                               \
    X(Currency, DiscountRate)                                                                                          \
    X(std::string, Rules)                                                                                              \
    X(Integer, MunSale)                                                                                                \
    X(Integer, MunRetSale)                                                                                             \
    X(Integer, MunBuy)                                                                                                 \
    X(Integer, MunRetBuy)                                                                                              \
    X(Integer, MunQuotation)                                                                                           \
    X(Integer, MunDebitPayment)                                                                                        \
    X(Integer, MunCreditPayment)                                                                                       \
    X(Integer, MunBankPayment)                                                                                         \
    X(Integer, AccCash)                                                                                                \
    X(Integer, AccDefault)                                                                                             \
    X(bool, PrintAfterPost)                                                                                            \
    X(bool, ShareAfterPost)                                                                                            \
    X(bool, UseAccPrice)                                                                                               \
    X(bool, UseAccDiscount)                                                                                            \
    X(bool, UseBilDoc)                                                                                                 \
    X(bool, FastBills)                                                                                                 \
    X(bool, MiniBills)                                                                                                 \
    X(bool, DirectPrint)                                                                                               \
    X(bool, PrintFullSize)                                                                                             \
    X(bool, MaterialsEx)

#define VQFX_DEVICE_DATA_ACCESSORS(Type, Field)                                                                       \
    const Type& Field() const { return FInfo.Field; }                                                                  \
    void Set##Field(const Type& vValue) { FInfo.Field = vValue; }

// The device profile; its JSON text holds the members of
// VQFX_DEVICE_DATA_MEMBERS in that order (not the id and name, which come
// from the device's row).
class TvqfxDeviceData : public TJsonProfile {
public:
    TvqfxDeviceData();
    std::string ClassName() const override { return "TvqfxDeviceData"; }
    static const TPropTable Table;

    // The thirteen privileges a device can be given, in their order.
    static std::unique_ptr<TvqfxPrivilegeList> EnumPrivileges();
    // Whether vName is a privilege and Rules holds it as a whole word in
    // exactly that letter case.
    bool IsAllow(const std::string& vName) const;
    void Clear() override { FInfo = TvqfxDeviceDataInfo(); }

    Integer ID() const { return FInfo.ID; }
    void SetID(Integer vValue) { FInfo.ID = vValue; }
    const std::string& Name() const { return FInfo.Name; }
    void SetName(const std::string& vValue) { FInfo.Name = vValue; }
    const TvqfxDeviceDataInfo& Info() const { return FInfo; }
    const TvqfxPrivilegeList& PrivilegeList() const { return *FPrivileges; }
    VQFX_DEVICE_DATA_MEMBERS(VQFX_DEVICE_DATA_ACCESSORS)

private:
    TvqfxDeviceDataInfo FInfo;
    std::unique_ptr<TvqfxPrivilegeList> FPrivileges;
};

// One line of a device document. Currency values carry four decimals;
// "rounded" is to four decimals, halves to even.
class TvqeBilItem : public TObject {
public:
    std::string ClassName() const override { return "TvqeBilItem"; }
    static const TPropTable Table;

    Integer Material() const { return FMaterial; }
    void SetMaterial(Integer vValue) { FMaterial = vValue; }
    Currency Price() const { return FPrice; }
    void SetPrice(Currency vValue) { FPrice = vValue; }
    Currency Qnt() const { return FQnt; }
    void SetQnt(Currency vValue) { FQnt = vValue; }
    Currency TaxRate() const { return FTaxRate; }
    void SetTaxRate(Currency vValue) { FTaxRate = vValue; }
    const std::string& Barcode() const { return FBarcode; }
    void SetBarcode(const std::string& vValue) { FBarcode = vValue; }
    const std::string& MatName() const { return FMatName; }
    void SetMatName(const std::string& vValue) { FMatName = vValue; }
    const std::string& Note() const { return FNote; }
    void SetNote(const std::string& vValue) { FNote = vValue; }
    double Discount() const { return FDiscount; }
    void SetDiscount(double vValue) { FDiscount = vValue; }
    const std::string& Serial() const { return FSerial; }
    void SetSerial(const std::string& vValue) { FSerial = vValue; }
    Currency AccDiscountRate() const { return FAccDiscountRate; }
    void SetAccDiscountRate(Currency vValue) { FAccDiscountRate = vValue; }

    // Qnt x Price.
    Currency PreTotal() const;
    // PreTotal - Discount.
    double PreTax() const;
    // PreTax x TaxRate / 100, rounded.
    Currency Tax() const;
    // PreTotal - Discount + Tax, rounded.
    Currency Total() const;
    // Sets Discount so that the line's total with tax becomes vTotal.
    void SetTotal(Currency vTotal);
    // PreTotal x (1 + TaxRate / 100), rounded: the value with tax before discount.
    Currency BaseValue() const;
    // |Discount / PreTotal x 100|; 0 without discount or without PreTotal.
    double DiscountRate() const;
    // Qnt := vQnt; with an account discount rate, Discount follows it.
    void UpdateQnt(Currency vQnt);
    // "2 x 10", "[15 %] 3", and the negated discount as money ("(5)", empty for none).
    std::string QntStr() const;
    std::string TaxStr() const;
    std::string DiscountStr() const;

private:
    Integer FMaterial = 0;
    Currency FPrice;
    Currency FQnt;
    Currency FTaxRate;
    std::string FBarcode;
    std::string FMatName;
    std::string FNote;
    double FDiscount = 0;
    std::string FSerial;
    Currency FAccDiscountRate;
};

// The lines of a device document; its JSON text an object whose "Items"
// holds the lines (no "Items" for none). Every line read is a TvqeBilItem.
class TvqeBilItems : public TJsonObjectList<TvqeBilItem> {
public:
    std::string ClassName() const override { return "TvqeBilItems"; }

    // The first line of exactly that barcode (serial); -1 for none.
    Integer BarcodeIndex(const std::string& vBarcode) const;
    Integer SerialIndex(const std::string& vSerial) const;
    // The sums of the lines' PreTax (each rounded into the running sum), Tax and Total.
    Currency PreTax() const;
    Currency Tax() const;
    Currency Total() const;
    // One balance a tax rate, in the order the rates first appear: Debit the
    // rate, Credit the tax of the lines at it.
    TBalanceArr EnumTaxes() const;

    std::unique_ptr<TvqeBilItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

class TvqfxDevice : public TObject {
public:
    TvqfxDevice(Integer vID, std::string vName);
    std::string ClassName() const override { return "TvqfxDevice"; }
    Integer ID() const { return FID; }
    const std::string& Name() const { return FName; }
    TvqfxDeviceData& Data() { return *FData; }
    const TvqfxDeviceData& Data() const { return *FData; }

private:
    Integer FID;
    std::string FName;
    std::unique_ptr<TvqfxDeviceData> FData;
};

class TvqfxDeviceList : public TprmObjectList<TvqfxDevice> {
public:
    std::string ClassName() const override { return "TvqfxDeviceList"; }
    // Appends every registered device of the kind ("BillDevice",
    // "QueryDevice"), suspended ones too, in MbdvID order, each with its
    // profile read from MbdvData.
    void Load(TkvcSQLTransaction& vTR, const std::string& vKind);
    // The first device of that id; nullptr for none.
    TvqfxDevice* Find(Integer vID) const;
};
