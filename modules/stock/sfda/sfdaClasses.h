#pragma once

// The GS1 reader of the drug track-and-trace link (unit sfdaClasses): a drug
// pack's two-dimensional code is a chain of GS1 application identifiers
// (AIs) and their values; TGS1Data holds the values of one decoded code.
//
// The AI table (TGS1Data::gsArray) lists the group separator and the six AIs
// read here, each in its slot; a TGS1Data keeps one text per slot. Decode
// walks the table; Decode2 walks the element list StringElements(), which
// knows only GTIN, expiry, batch and serial, and stores each value in the
// slot of its AI as Decode does, so the accessors read either decode alike.
//
// Decoding never fails and never reads past the text: an unknown AI ends
// it, keeping what came before, and a fixed-length value cut short by the
// end of the text keeps the characters that are there.
//
// The table and the element list are built once per process on first use
// (std::call_once) and only read afterwards, so any thread may decode; a
// TGS1Data value belongs to one thread at a time.

#include "framework/objects/prmClassesRoot.h"
#include "framework/params/pmpClasses.h"
#include "modules/stock/sfda/sfdaSOAP.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// One application identifier of the table.
struct Tgs1Element {
    // The AI as a number; -1 for the group separator.
    Integer ID = -1;
    // The AI's characters as they stand in a code.
    std::string Code;
    // Short name of the value ("GTIN", "BN" ...).
    std::string Name;
    // Characters of the value; -1: up to the next group separator or the end.
    Integer Length = 0;
};

inline constexpr std::size_t gs1SlotCount = 7;
using Tgs1Array = std::array<Tgs1Element, gs1SlotCount>;

// The group separator, character 29.
inline constexpr char gs1GroupSeparator = '\x1D';

// The slots of the AI table.
enum Tgs1Slot : int { gsSeparator, gsGTIN, gsBatch, gsProduction, gsBestBefore, gsExpiry, gsSerial };

struct Tgs1ArrayHelper {
    // The slot of the first entry whose code stands at vPos of vText (a code
    // the text ends inside does not stand there); -1 when none.
    static Integer Match(const Tgs1Array& Self, std::string_view vText, std::size_t vPos);
    // The entry of that ID; for another number an entry with ID -1, empty
    // code and name and length 0.
    static Tgs1Element GetElements(const Tgs1Array& Self, Integer vID);
};

// The values of one decoded GS1 code, one text per slot of the AI table.
struct TGS1Data {
    std::array<std::string, gs1SlotCount> Values;

    // The process's AI table, in slot order.
    static const Tgs1Array& gsArray();

    // A value holding the decode of vText.
    static TGS1Data Create(std::string_view vText);

    // Replaces the values with the decode of vText through the AI table.
    void Decode(std::string_view vText);
    // Decodes through the element list (GTIN, expiry, batch, serial) into
    // the slots of those AIs; the values are not cleared first, and a
    // group separator is skipped only at the start and after a batch or
    // serial number.
    void Decode2(std::string_view vText);
    // Seven empty values.
    void Clear();
    // The value of the AI whose code is vCode exactly; empty for an empty or
    // unknown code.
    std::string GetData(std::string_view vCode) const;
    // The value of the AI of that ID (1, 10, 11, 15, 17, 21); empty for any
    // other number.
    std::string GetGSData(Integer vID) const;
    // The table entry of that ID (Tgs1ArrayHelper::GetElements).
    static Tgs1Element GetElements(Integer vID);
    // The expiry date: YYMMDDToDate of AI 17 (now when it is missing or
    // invalid).
    TDateTime XDate() const;
    // Has no effect.
    void Encode() {}

    const std::string& GTIN() const { return Values[gsGTIN]; }
    const std::string& Batch() const { return Values[gsBatch]; }
    const std::string& Expiry() const { return Values[gsExpiry]; }
    const std::string& Serial() const { return Values[gsSerial]; }
};

// --- the element-list decoder --------------------------------------------------------------

class TStringElement : public TprmObject {
public:
    std::string ClassName() const override { return "TStringElement"; }

    // The element's position in its list.
    Integer Index() const { return FIndex; }
    void SetIndex(Integer vValue) { FIndex = vValue; }

    // Whether this element's identifier stands at the 1-based position vIndex
    // of vText; false here.
    virtual bool Match(std::string_view vText, Integer vIndex) const;
    // Stores this element's value into vTarget and moves vIndex past it;
    // nothing here.
    virtual void Process(TGS1Data& vTarget, std::string_view vText, Integer& vIndex) const;

private:
    Integer FIndex = 0;
};

// An element of a two-character identifier whose value is stored in the
// AI table's slot Slot: Length characters, or (-1) up to the next group
// separator or the end, the separator skipped.
class TGS1StringElement : public TStringElement {
public:
    TGS1StringElement(std::string_view vIdentifier, Tgs1Slot vSlot, Integer vLength)
        : FIdentifier(vIdentifier), FSlot(vSlot), FLength(vLength) {}
    std::string ClassName() const override { return "TGS1StringElement"; }

    const std::string& Identifier() const { return FIdentifier; }
    Tgs1Slot Slot() const { return FSlot; }

    bool Match(std::string_view vText, Integer vIndex) const override;
    void Process(TGS1Data& vTarget, std::string_view vText, Integer& vIndex) const override;

private:
    std::string FIdentifier;
    Tgs1Slot FSlot;
    Integer FLength;
};

class TGTINElement : public TGS1StringElement {
public:
    TGTINElement() : TGS1StringElement("01", gsGTIN, 14) {}
    std::string ClassName() const override { return "TGTINElement"; }
};

class TXDElement : public TGS1StringElement {
public:
    TXDElement() : TGS1StringElement("17", gsExpiry, 6) {}
    std::string ClassName() const override { return "TXDElement"; }
};

class TBNElement : public TGS1StringElement {
public:
    TBNElement() : TGS1StringElement("10", gsBatch, -1) {}
    std::string ClassName() const override { return "TBNElement"; }
};

class TSNElement : public TGS1StringElement {
public:
    TSNElement() : TGS1StringElement("21", gsSerial, -1) {}
    std::string ClassName() const override { return "TSNElement"; }
};

// Owning list; an element added gets its position as its index.
class TStringElements : public TprmObjectList<TStringElement> {
public:
    std::string ClassName() const override { return "TStringElements"; }
    Integer Add(std::unique_ptr<TStringElement> vElement);
};

namespace sfdaClasses {

// The process's element list: GTIN, XD, BN, SN in that order.
const TStringElements& StringElements();

// The date written as six digits YYMMDD, the two-digit year placed in the
// hundred years that start fifty years before the current year; the current
// date and time for an empty text or one that is no valid date in this form.
TDateTime YYMMDDToDate(std::string_view vText);

} // namespace sfdaClasses

// --- product lists -------------------------------------------------------------------------
//
// A product list holds drug packs (GTIN, serial, batch, expiry and the
// service's result code) with the header of one notification; it builds the
// service requests of its packs (sfdaSOAPServices.h), reads their results
// back and renders itself as JSON, the form kept with bills.
//
// Scanned values may carry control characters (a scanner's CR, the group
// separator), which XML cannot carry: the values of a product lose the
// C0 controls and DEL when the product is made. A pack whose code has no
// valid expiry (AI 17 missing, or no date) has no expiry (XD 0), and its
// requests carry no XD.

class product;
class productResponse;
class PharmacySaleServiceRequest;
class PharmacySaleCancelServiceRequest;
class PackageUploadServiceRequest;

// One drug pack; its values are set when a product list makes it.
class TProduct : public TprmObject {
public:
    TProduct(std::string_view vGTIN, std::string_view vSN, std::string_view vBN, TDateTime vXD, std::string_view vRC);
    std::string ClassName() const override { return "TProduct"; }

    const std::string& BN() const { return FBN; }
    const std::string& GTIN() const { return FGTIN; }
    const std::string& SN() const { return FSN; }
    // The expiry day; 0 when the pack has none.
    TDateTime XD() const { return FXD; }
    const std::string& RC() const { return FRC; }

    // The pack as one GS1 text: "01" GTIN, "17" expiry as YYMMDD (left out
    // without an expiry), "10" batch, the group separator, "21" serial.
    std::string Barcode() const;

private:
    std::string FBN, FGTIN, FSN;
    TDateTime FXD = 0;
    std::string FRC;
};

// An owning list of packs with the header of one notification.
class TProductList : public TprmObjectList<TProduct> {
public:
    std::string ClassName() const override { return "TProductList"; }

    std::string DOCTORID, PATIENTNATIONALID, PRESCRIPTIONID;
    // The other party's GS1 location number, sent as TOGLN.
    std::string GLN;
    TDateTime PRESCRIPTIONDATE = 0;
    std::string NOTIFICATIONID, ErrorMessage, MD5CHECKSUM;

    // The pack of a scanned code; nothing (nullptr) when it yields no GTIN.
    TProduct* AddProduct(std::string_view vBarcode);
    TProduct* AddProduct(std::string_view vGTIN, std::string_view vSN, std::string_view vBN, TDateTime vXD);
    TProduct* AddProduct(std::string_view vGTIN, std::string_view vSN, std::string_view vBN, TDateTime vXD,
                         std::string_view vRC);

    // One product record per pack, in list order: GTIN and SN, BN always,
    // XD when the pack has an expiry.
    TSoapArray<product> CreateProductList() const;
    std::unique_ptr<PharmacySaleServiceRequest> CreateSaleRequest() const;
    // Without packs the request carries no PRODUCTLIST.
    std::unique_ptr<PharmacySaleCancelServiceRequest> CreateSaleCancelRequest() const;
    // TOGLN and the package: the zipped package text.
    std::unique_ptr<PackageUploadServiceRequest> CreatePTSUpload() const;
    // Each pack's Barcode followed by a CR, in list order.
    std::string PackageText() const;
    // Appends a pack per result, in order (no XD: expiry 0).
    void LoadProductList(const TSoapArray<productResponse>& vResponses);

    // {"GLN", "DoctorID", "PrescriptionID", "PatientID", "PrescriptionDate",
    // "NotificationID", "ErrorMessage", "Md5Checksum" (each when set),
    // "ItemsError", "Items": [{"GTIN", "SN", "BN", "XD", "RC", "RC.Message"}]};
    // dates as Unix seconds (taken as UTC), "RC.Message" the Arabic text of
    // the code. "ItemsError" is true when a pack's code, read as a whole
    // number (0 for a text that is none), is not 0.
    std::unique_ptr<TJSONObject> AsJson() const;
    std::string AsJsonText() const;
    // Writes the JSON (indented by two) and the header line to the log; the
    // doctor's and the patient's ids are masked (all but their last four
    // characters).
    void Print() const;
};

// The toolkit date helper's format: "YYMMDD".
struct TXSDateHelper {
    static std::string Format(const TXSDate& Self);
};

namespace sfdaClasses {

// A new date object of the day.
std::unique_ptr<TXSDate> ToXSDate(TDateTime vDate);
// The product records of one scanned code: one when it yields a GTIN (BN
// always set, XD when the code has a valid expiry), else none.
TSoapArray<product> BarcodeProductList(std::string_view vBarcode);
// A ZIP archive with the one Deflate entry "data" holding the text.
TBytes sfdaZipString(std::string_view vText);
// The text of the entry "data"; empty for bytes that are no such archive.
std::string sfdaUnZipString(const TBytes& vBytes);
// The expiry of a decoded code: AI 17 as YYMMDD, a day 00 standing for the
// last day of the month; false when AI 17 is missing or no date.
bool ExpiryDate(const TGS1Data& vData, TDateTime& vDate);
// vText without the C0 control characters and DEL.
std::string WithoutControls(std::string_view vText);

} // namespace sfdaClasses
