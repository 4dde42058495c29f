// The product lists: packs, the requests built from them, their results,
// the package file and the JSON form.

#include "modules/stock/sfda/sfdaClasses.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpUtils.h"
#include "modules/stock/sfda/sfdaErrorData.h"
#include "modules/stock/sfda/sfdaSOAPServices.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>

namespace {

// All but the last four characters as "*".
std::string MaskedId(const std::string& vId) {
    // An id of four characters or fewer is masked whole, since showing its last four would show
    // all of it. A longer "1234567890" becomes "******7890".
    if (vId.size() <= 4) return std::string(vId.size(), '*');
    return std::string(vId.size() - 4, '*') + vId.substr(vId.size() - 4);
}

std::string TwoDigits(Word vValue) {
    // The remainder cuts a year to its last two digits, 2027 to 27, and the precision pads with a
    // zero, 7 to "07".
    return rtl::Format("%.2d", {static_cast<Integer>(vValue % 100)});
}

std::string YYMMDD(TDateTime vDate) {
    Word year = 0, month = 0, day = 0;
    rtl::DecodeDate(vDate, year, month, day);
    return TwoDigits(year) + TwoDigits(month) + TwoDigits(day);
}

std::unique_ptr<product> ProductRecord(const TProduct& vProduct) {
    auto record = std::make_unique<product>();
    record->SetGTIN(vProduct.GTIN());
    record->SetSN(vProduct.SN());
    record->SetBN(vProduct.BN());
    // An expiry of 0 means none; the record's XD is then left unset, as converting 0 would send a
    // real but wrong day.
    if (vProduct.XD() != 0) record->SetXD(sfdaClasses::ToXSDate(vProduct.XD()));
    return record;
}

} // namespace

// --- TProduct ----------------------------------------------------------------------------------

TProduct::TProduct(std::string_view vGTIN, std::string_view vSN, std::string_view vBN, TDateTime vXD,
                   std::string_view vRC)
    : FBN(sfdaClasses::WithoutControls(vBN)), FGTIN(sfdaClasses::WithoutControls(vGTIN)),
      FSN(sfdaClasses::WithoutControls(vSN)), FXD(std::trunc(vXD.Value)), FRC(vRC) {}

// The fixed-length elements come first and the serial last, so the batch is the only value that
// needs a separator to end it. The GTIN is written as it stands, without padding; TGS1Data::Decode
// splits the text correctly again only when it has 14 characters.
std::string TProduct::Barcode() const {
    std::string text = "01" + FGTIN;
    if (FXD != 0) text += "17" + YYMMDD(FXD);
    text += "10" + FBN;
    text += gs1GroupSeparator;
    text += "21" + FSN;
    return text;
}

// --- TProductList ------------------------------------------------------------------------------

TProduct* TProductList::AddProduct(std::string_view vBarcode) {
    const TGS1Data data = TGS1Data::Create(vBarcode);
    // The test is made on the stripped GTIN because TProduct strips it as well: a value of control
    // characters alone would otherwise become a pack with an empty GTIN.
    if (sfdaClasses::WithoutControls(data.GTIN()).empty()) return nullptr;
    TDateTime expiry = 0;
    // The reset gives "no expiry" whatever the failed call left in the variable.
    if (!sfdaClasses::ExpiryDate(data, expiry)) expiry = 0;
    return AddProduct(data.GTIN(), data.Serial(), data.Batch(), expiry);
}

TProduct* TProductList::AddProduct(std::string_view vGTIN, std::string_view vSN, std::string_view vBN, TDateTime vXD) {
    // The empty result code counts as 0 for "ItemsError" in AsJson and gets no "RC.Message".
    return AddProduct(vGTIN, vSN, vBN, vXD, "");
}

TProduct* TProductList::AddProduct(std::string_view vGTIN, std::string_view vSN, std::string_view vBN, TDateTime vXD,
                                   std::string_view vRC) {
    auto item = std::make_unique<TProduct>(vGTIN, vSN, vBN, vXD, vRC);
    // The pointer is taken before the move empties item. The list owns the pack, so the caller
    // must not delete it or keep the pointer longer than the pack stays in the list.
    TProduct* added = item.get();
    (void)Add(std::move(item));
    return added;
}

TSoapArray<product> TProductList::CreateProductList() const {
    TSoapArray<product> list;
    for (Int64 i = 0; i < Count(); ++i)
        list.Add(ProductRecord(*Items(i)));
    return list;
}

std::unique_ptr<PharmacySaleServiceRequest> TProductList::CreateSaleRequest() const {
    auto request = std::make_unique<PharmacySaleServiceRequest>();
    request->SetTOGLN(GLN);
    request->SetDOCTORID(DOCTORID);
    request->SetPATIENTNATIONALID(PATIENTNATIONALID);
    request->SetPRESCRIPTIONID(PRESCRIPTIONID);
    // The prescription date is converted even when it is 0, unlike a pack's expiry.
    request->SetPRESCRIPTIONDATE(sfdaClasses::ToXSDate(PRESCRIPTIONDATE));
    // The sale request gets its list even when there are no packs; the cancellation below differs
    // in this.
    request->SetPRODUCTLIST(CreateProductList());
    return request;
}

std::unique_ptr<PharmacySaleCancelServiceRequest> TProductList::CreateSaleCancelRequest() const {
    auto request = std::make_unique<PharmacySaleCancelServiceRequest>();
    request->SetTOGLN(GLN);
    request->SetPRESCRIPTIONID(PRESCRIPTIONID);
    // The list is set with the first pack: a cancellation without packs
    // sends none.
    if (Count() > 0) request->SetPRODUCTLIST(CreateProductList());
    return request;
}

std::string TProductList::PackageText() const {
    std::string text;
    for (Int64 i = 0; i < Count(); ++i) {
        text += Items(i)->Barcode();
        // The CR ends each pack and does not merely separate them, so the last one is followed by
        // it too.
        text += '\r';
    }
    return text;
}

std::unique_ptr<PackageUploadServiceRequest> TProductList::CreatePTSUpload() const {
    auto request = std::make_unique<PackageUploadServiceRequest>();
    request->SetTOGLN(GLN);
    // The barcodes keep their group separators here, because they travel as compressed bytes and
    // not as XML text.
    request->SetFILE_(sfdaClasses::sfdaZipString(PackageText()));
    return request;
}

void TProductList::LoadProductList(const TSoapArray<productResponse>& vResponses) {
    // Packs already in the list stay, so loading the answer into the list that was sent leaves
    // both sets in it.
    for (const auto& response : vResponses)
        (void)AddProduct(response->GTIN(), response->SN(), response->BN(),
                         response->XD() ? response->XD()->AsDate() : TDateTime(0), response->RC());
}

std::unique_ptr<TJSONObject> TProductList::AsJson() const {
    auto json = std::make_unique<TJSONObject>(nullptr);
    TJSONObjectHelper::AddData(json.get(), "GLN", GLN);
    TJSONObjectHelper::AddData(json.get(), "DoctorID", DOCTORID);
    TJSONObjectHelper::AddData(json.get(), "PrescriptionID", PRESCRIPTIONID);
    TJSONObjectHelper::AddData(json.get(), "PatientID", PATIENTNATIONALID);
    TJSONObjectHelper::AddData(json.get(), "PrescriptionDate", PRESCRIPTIONDATE);
    TJSONObjectHelper::AddData(json.get(), "NotificationID", NOTIFICATIONID);
    TJSONObjectHelper::AddData(json.get(), "ErrorMessage", ErrorMessage);
    TJSONObjectHelper::AddData(json.get(), "Md5Checksum", MD5CHECKSUM);
    bool itemsError = false;
    // The scan stops at the first pack with an error. An empty code or "00000" reads as 0 and
    // counts as none.
    for (Int64 i = 0; i < Count() && !itemsError; ++i)
        itemsError = rtl::StrToInt64Def(Items(i)->RC(), 0) != 0;
    TJSONObjectHelper::AddData(json.get(), "ItemsError", itemsError);
    TJSONArray* items = TJSONObjectHelper::AddJsonArray(json.get(), "Items");
    for (Int64 i = 0; i < Count(); ++i) {
        const TProduct& item = *Items(i);
        TJSONObject* entry = items->AddObject();
        TJSONObjectHelper::AddData(entry, "GTIN", item.GTIN());
        TJSONObjectHelper::AddData(entry, "SN", item.SN());
        TJSONObjectHelper::AddData(entry, "BN", item.BN());
        TJSONObjectHelper::AddData(entry, "XD", item.XD());
        TJSONObjectHelper::AddData(entry, "RC", item.RC());
        // A pack without a result code has no message to look up, so the key is left out.
        if (!item.RC().empty())
            TJSONObjectHelper::AddData(entry, "RC.Message", sfdaErrorData::ErrorMsg(item.RC(), "ar"));
    }
    return json;
}

std::string TProductList::AsJsonText() const {
    // The temporary object lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    return pmpClasses::JsonText(AsJson().get());
}

void TProductList::Print() const {
    // The log is no place for the ids of people.
    TProductList masked;
    // The header is copied field by field into a second list and this one stays unchanged. A
    // header field added to the class has to be copied here to show in the log, and masked if it
    // identifies a person.
    masked.GLN = GLN;
    masked.DOCTORID = MaskedId(DOCTORID);
    masked.PATIENTNATIONALID = MaskedId(PATIENTNATIONALID);
    masked.PRESCRIPTIONID = PRESCRIPTIONID;
    masked.PRESCRIPTIONDATE = PRESCRIPTIONDATE;
    masked.NOTIFICATIONID = NOTIFICATIONID;
    masked.ErrorMessage = ErrorMessage;
    masked.MD5CHECKSUM = MD5CHECKSUM;
    for (Int64 i = 0; i < Count(); ++i) {
        const TProduct& item = *Items(i);
        (void)masked.AddProduct(item.GTIN(), item.SN(), item.BN(), item.XD(), item.RC());
    }
    prmClasses::LogWriteln(TJSONValueHelper::Formated(masked.AsJson().get()));
    // Both ids must come from the masked copy here as well; the other values are the list's own.
    prmClasses::LogWriteln("ToGLN:%s  DR:%s Pnt:%s Prs:%s Date:%s", {GLN, masked.DOCTORID, masked.PATIENTNATIONALID,
                                                                     PRESCRIPTIONID, rtl::DateToStr(PRESCRIPTIONDATE)});
}

// --- unit routines -----------------------------------------------------------------------------

std::string TXSDateHelper::Format(const TXSDate& Self) {
    return YYMMDD(Self.AsDate());
}

namespace sfdaClasses {

std::unique_ptr<TXSDate> ToXSDate(TDateTime vDate) {
    return std::make_unique<TXSDate>(vDate);
}

TSoapArray<product> BarcodeProductList(std::string_view vBarcode) {
    // Going through a temporary list gives a scanned code the same GTIN check, expiry rule and
    // stripping as AddProduct. If that adds nothing, the result is an empty array.
    TProductList packs;
    (void)packs.AddProduct(vBarcode);
    return packs.CreateProductList();
}

TBytes sfdaZipString(std::string_view vText) {
    // The entry name must be the same here and in sfdaUnZipString, which looks the text up by it.
    return pmpUtils::ZipString("data", vText);
}

std::string sfdaUnZipString(const TBytes& vBytes) {
    return pmpUtils::UnZipString("data", vBytes);
}

// Unlike YYMMDDToDate, this reports a bad date instead of replacing it with the current moment,
// and it accepts day 00. The checks that return early leave vDate untouched.
bool ExpiryDate(const TGS1Data& vData, TDateTime& vDate) {
    const std::string& text = vData.Expiry();
    if (text.size() != 6) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    const auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    // The year as the GS1 reader places it: in the hundred years that start
    // fifty years before this one.
    const int start = static_cast<int>(rtl::YearOf(rtl::Now())) - 50;
    // In 2025 start is 1975, so "74" becomes 2074 and "75" stays 1975.
    int year = start / 100 * 100 + two(0);
    if (year < start) year += 100;
    const int month = two(2);
    const int day = two(4);
    // The month is checked here because the day 00 branch calculates with it before any date
    // routine could reject it.
    if (month < 1 || month > 12) return false;
    if (day == 0) {
        // Day 00: the last day of the month.
        const Word nextYear = static_cast<Word>(month == 12 ? year + 1 : year);
        const Word nextMonth = static_cast<Word>(month == 12 ? 1 : month + 1);
        // One day before the first of the next month, so month lengths and leap years need no
        // table: "280200" gives 1 March 2028 less one, 29 February 2028, and "271200" goes through
        // 1 January 2028 to 31 December 2027.
        vDate = rtl::EncodeDate(nextYear, nextMonth, 1) - 1;
        return true;
    }
    return rtl::TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), vDate);
}

std::string WithoutControls(std::string_view vText) {
    std::string text;
    text.reserve(vText.size());
    // The cast below matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative there, fall below 0x20 and be dropped.
    for (const char c : vText)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
    return text;
}

} // namespace sfdaClasses
