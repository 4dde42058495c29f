// The track-and-trace client: one exchange per operation, each on a fresh
// transport carrying the login as it stands, failures logged and kept in the
// result instead of raised.

#include "modules/stock/sfda/sfdaAPP.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmmd5.h"
#include "modules/stock/sfda/sfdaErrorData.h"
#include "modules/stock/sfda/sfdaSOAPServices.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlNetEncoding.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>

namespace {

// Runs one exchange. A failure is logged and answered as LogError's text;
// "" when the exchange went through.
std::string Exchange(const std::function<void()>& vExchange) {
    // Both handlers turn a failure into returned text, so the callers below need no handler of
    // their own. Whatever the callback stored through its captures before it threw stays stored,
    // which is why results are built outside the callback.
    try {
        vExchange();
        return {};
    } catch (const Exception& E) {
        return TsfdaApp::LogError(E.Message());
    } catch (const std::exception& E) {
        return TsfdaApp::LogError(E.what());
    }
}

// A product-list operation: a new list, filled by the exchange, with the
// failure's text in ErrorMessage.
std::unique_ptr<TProductList> ListCall(const std::function<void(TProductList&)>& vExchange) {
    // The list exists before the exchange starts, so a failure halfway still returns it with the
    // fields filled so far.
    auto result = std::make_unique<TProductList>();
    // Assigned after the callback has ended, so this text replaces anything the callback itself
    // might have put into ErrorMessage.
    result->ErrorMessage = Exchange([&] { vExchange(*result); });
    return result;
}

// NOTIFICATIONID and the packs' results of a movement's answer.
template <typename TResponse> void ReadCommon(TProductList& vResult, const TResponse& vResponse) {
    // The id is stored before the packs are loaded. If loading throws, the list carries both the
    // id and an ErrorMessage.
    vResult.NOTIFICATIONID = vResponse.NOTIFICATIONID();
    vResult.LoadProductList(vResponse.PRODUCTLIST());
}

// The request of a movement whose fields are TOGLN and the packs.
template <typename TRequest> std::unique_ptr<TRequest> ToGLNRequest(const TProductList& vList) {
    // TOGLN is taken from the list's own GLN, so the caller must have set that field to the
    // receiving party before the call.
    auto request = std::make_unique<TRequest>();
    request->SetTOGLN(vList.GLN);
    request->SetPRODUCTLIST(vList.CreateProductList());
    return request;
}

// The request of a movement whose one field is the packs.
template <typename TRequest> std::unique_ptr<TRequest> PacksRequest(TSoapArray<product> vPacks) {
    // The array is taken by value and moved on, so a freshly built one is handed over without a
    // copy.
    auto request = std::make_unique<TRequest>();
    request->SetPRODUCTLIST(std::move(vPacks));
    return request;
}

// --- reading a package's central directory -------------------------------------------------

uint32_t Le16(const TBytes& vBytes, size_t vAt) {
    // Low byte first, and no bounds check: the caller must know that vAt + 1 lies inside the
    // buffer. The bytes 50 4B give 0x4B50.
    return static_cast<uint32_t>(vBytes[vAt]) | static_cast<uint32_t>(vBytes[vAt + 1]) << 8;
}

// Two Le16 halves, the low one first: 50 4B 05 06 gives 0x4B50 | 0x0605 << 16 = 0x06054B50. The
// halves are unsigned, so the shift cannot run into a sign bit. The caller must know that four
// bytes are there.
uint32_t Le32(const TBytes& vBytes, size_t vAt) {
    return Le16(vBytes, vAt) | Le16(vBytes, vAt + 2) << 16;
}

// Whether vCount bytes starting at vAt lie inside the buffer. It subtracts instead of adding vAt
// and vCount, so a huge offset read from the archive cannot wrap around; the first test keeps the
// subtraction from going below zero. With 100 bytes, vAt 60 and vCount 46 the test is 46 <= 40, so
// false.
bool Holds(const TBytes& vBytes, size_t vAt, size_t vCount) {
    return vAt <= vBytes.size() && vCount <= vBytes.size() - vAt;
}

// The ZIP format's marks as Le32 reads them: the first opens the end of central directory record,
// the second each entry of the central directory.
constexpr uint32_t ZipEndSignature = 0x06054B50;
constexpr uint32_t ZipCentralSignature = 0x02014B50;

// --- records as JSON -------------------------------------------------------------------------

void AddField(TJSONObject& vObject, const TSoapFieldInfo& vField, void* vValue);

// Walks the record's field table and hands each carried field to AddField, which calls back here
// for lists of records, so nested records are converted to any depth.
std::unique_ptr<TJSONObject> RecordObject(const TRemotable& vRecord, TDON_Parent* vParent) {
    auto object = std::make_unique<TJSONObject>(vParent);
    const TSoapRecordInfo& info = vRecord.SoapInfo();
    // The table's accessors take a non-const record. Nothing may be written through this
    // reference, since callers pass records they expect unchanged.
    auto& record = const_cast<TRemotable&>(vRecord); // the accessors only read here
    for (size_t i = 0; i < info.Fields.size(); ++i) {
        const TSoapFieldInfo& field = info.Fields[i];
        // The position in Fields is also the index by which Flag and Value find the member, so it
        // has to be the unfiltered position, not a count of the fields written.
        const int index = static_cast<int>(i);
        if (field.Optional) {
            const bool* flag = info.Flag(record, index);
            // An optional field that was not set is left out altogether, so a reader can tell "not
            // sent" from an empty text or a zero. A field without a flag to ask counts as not set.
            if (flag == nullptr || !*flag) continue;
        }
        AddField(*object, field, info.Value(record, index));
    }
    return object;
}

// Adds one member, reading vValue as the type that belongs to vField.Kind. Nothing checks that
// pairing: a Kind that does not match the member's real type would read foreign memory. A new kind
// needs its own case here, as a kind without one adds nothing.
void AddField(TJSONObject& vObject, const TSoapFieldInfo& vField, void* vValue) {
    const std::string name = vField.Name;
    switch (vField.Kind) {
    case skText:
        vObject.Add(name, *static_cast<const std::string*>(vValue));
        break;
    case skDate:
        // The member is an owning pointer that may be null even for a required field; then the
        // name is left out rather than written as null. The decimal case below works the same way.
        if (const auto& date = *static_cast<const std::unique_ptr<TXSDate>*>(vValue))
            vObject.Add(name, date->NativeToXS());
        break;
    case skDecimal:
        // Written as text, so the digits do not pass through a binary floating point number and
        // cannot be rounded by it.
        if (const auto& decimal = *static_cast<const std::unique_ptr<TXSDecimal>*>(vValue))
            vObject.Add(name, decimal->DecimalString());
        break;
    case skLong:
        vObject.Add(name, *static_cast<const Int64*>(vValue));
        break;
    case skShort:
        // Read through an int16_t pointer first and widened afterwards. Sharing the skLong case
        // would read eight bytes from a two-byte member.
        vObject.Add(name, static_cast<Int64>(*static_cast<const int16_t*>(vValue)));
        break;
    case skBoolean:
        vObject.Add(name, *static_cast<const bool*>(vValue));
        break;
    case skBytes:
        // JSON has no type for raw bytes, hence the Base64 text.
        vObject.Add(name, rtl::Base64Encode(*static_cast<const TByteSOAPArray*>(vValue)));
        break;
    case skTextList: {
        auto array = std::make_unique<TJSONArray>(nullptr); // the member takes it
        for (const std::string& item : *static_cast<const std::vector<std::string>*>(vValue))
            array->Add(item);
        vObject.Add(name, std::move(array));
        break;
    }
    case skRecordList: {
        const auto& list = *static_cast<const TSoapRecordArray*>(vValue);
        auto array = std::make_unique<TJSONArray>(nullptr); // the member takes it
        // Each nested object gets the array as its parent. Moving the unique_ptr into vObject
        // afterwards changes the owner but not the array's address, so those parent pointers stay
        // valid.
        for (Integer i = 0; i < list.Count(); ++i)
            array->Add(RecordObject(list.Record(i), array.get()));
        vObject.Add(name, std::move(array));
        break;
    }
    }
}

} // namespace

// --- TsfdaApp ----------------------------------------------------------------------------------

TsfdaApp::TsfdaApp(std::string_view vUser, std::string_view vPass) : FPass(vPass), FUser(vUser) {
    // Takes the login once. SetUser and SetPass change only the two strings, so this transport
    // keeps the constructor's login, while CreateRIO follows the change.
    FRIO = std::make_shared<THTTPRIO>();
    FRIO->SetUserName(FUser);
    FRIO->SetPassword(FPass);
}

TsfdaApp::~TsfdaApp() = default;

const std::array<Integer, 7>& TsfdaApp::DeactiveReasonArr() {
    // Deactivate searches this list and sends 70 for anything outside it, so a reason added here
    // is passed on unchanged from then on.
    static constexpr std::array<Integer, 7> reasons{10, 20, 30, 40, 50, 60, 70};
    return reasons;
}

std::shared_ptr<THTTPRIO> TsfdaApp::CreateRIO() const {
    // Built anew for each call, so no two operations share a transport, and a login changed
    // between calls affects only the transports made later.
    auto rio = std::make_shared<TMyHTTPRIO>();
    rio->SetUserName(FUser);
    rio->SetPassword(FPass);
    return rio;
}

std::string TsfdaApp::LogError(std::string_view vText) {
    // The translated text is both logged and returned, and Exchange passes it on to ErrorMessage.
    // Callers therefore see the wording and cannot compare ErrorMessage with a bare result code.
    std::string text = sfdaErrorData::ErrorMsg(vText, "ar");
    prmClasses::LogErr(text);
    return text;
}

// --- movement notifications ---------------------------------------------------------------------

std::unique_ptr<TProductList> TsfdaApp::Accept(const TProductList& vList) const {
    // The captures by reference hold because ListCall runs the callback before it returns. The
    // other operations rely on the same; a callback kept for later would outlive vList.
    return ListCall([&](TProductList& vResult) {
        const auto request = PacksRequest<AcceptServiceRequest>(vList.CreateProductList());
        // The service, its transport and the answer are temporaries that last until the end of
        // this statement, so ReadCommon must copy out what it needs before it returns.
        ReadCommon(vResult, *AcceptSOAP::GetAcceptService(true, "", CreateRIO())->notifyAccept(*request));
    });
}

std::unique_ptr<TProductList> TsfdaApp::Return(const TProductList& vList) const {
    return ListCall([&](TProductList& vResult) {
        // The list's GLN is read here as the receiver of the returned packs, as it is in Transfer
        // and DispatchList.
        const auto request = ToGLNRequest<ReturnServiceRequest>(vList);
        ReadCommon(vResult, *ReturnSOAP::GetReturnService(true, "", CreateRIO())->notifyReturn(*request));
    });
}

std::unique_ptr<TProductList> TsfdaApp::Transfer(const TProductList& vList) const {
    return ListCall([&](TProductList& vResult) {
        const auto request = ToGLNRequest<TransferServiceRequest>(vList);
        ReadCommon(vResult, *TransferSOAP::GetTransferService(true, "", CreateRIO())->notifyTransfer(*request));
    });
}

std::unique_ptr<TProductList> TsfdaApp::TransferCancel(const TProductList& vList) const {
    return ListCall([&](TProductList& vResult) {
        // Only the packs go out. The list's GLN and its NOTIFICATIONID are not sent, so the packs
        // alone say what is cancelled.
        const auto request = PacksRequest<TransferCancelServiceRequest>(vList.CreateProductList());
        ReadCommon(
            vResult,
            *TransferCancelSOAP::GetTransferCancelService(true, "", CreateRIO())->notifyTransferCancel(*request));
    });
}

std::unique_ptr<TProductList> TsfdaApp::DispatchList(const TProductList& vList) const {
    return ListCall([&](TProductList& vResult) {
        const auto request = ToGLNRequest<DispatchServiceRequest>(vList);
        ReadCommon(vResult, *DispatchSOAP::GetDispatchService(true, "", CreateRIO())->notifyDispatch(*request));
    });
}

std::unique_ptr<TProductList> TsfdaApp::DispatchCancel(const TProductList& vList) const {
    return ListCall([&](TProductList& vResult) {
        const auto request = PacksRequest<DispatchCancelServiceRequest>(vList.CreateProductList());
        ReadCommon(
            vResult,
            *DispatchCancelSOAP::GetDispatchCancelService(true, "", CreateRIO())->notifyDispatchCancel(*request));
    });
}

std::unique_ptr<TProductList> TsfdaApp::PharmacySale(const TProductList& vList) const {
    return ListCall([&](TProductList& vResult) {
        // The list builds this request itself, because a sale carries more fields than the two
        // request helpers above can fill.
        const auto request = vList.CreateSaleRequest();
        ReadCommon(vResult,
                   *PharmacySaleSOAP::GetPharmacySaleService(true, "", CreateRIO())->notifyPharmacySale(*request));
    });
}

std::unique_ptr<TProductList> TsfdaApp::PharmacySaleCancel(const TProductList& vList) const {
    return ListCall([&](TProductList& vResult) {
        const auto request = vList.CreateSaleCancelRequest();
        ReadCommon(vResult, *PharmacySaleCancelSOAP::GetPharmacySaleCancelService(true, "", CreateRIO())
                                 ->notifyPharmacySaleCancel(*request));
    });
}

std::unique_ptr<TProductList> TsfdaApp::DispatchAccept(std::string_view vNotificationID) const {
    return ListCall([&](TProductList& vResult) {
        // The request names only the notification. The packs and their results come from the
        // answer, so the caller needs no list beforehand.
        AcceptDispatchServiceRequest request;
        request.SetDISPATCHNOTIFICATIONID(std::string(vNotificationID));
        ReadCommon(vResult,
                   *AcceptDispatchSOAP::GetAcceptDispatchService(true, "", CreateRIO())->notifyAccept(request));
    });
}

std::unique_ptr<TProductList> TsfdaApp::DispatchDetail(std::string_view vNotificationID) const {
    return ListCall([&](TProductList& vResult) {
        DispatchDetailServiceRequest request;
        request.SetDISPATCHNOTIFICATIONID(std::string(vNotificationID));
        // Kept in a variable, unlike in the movements, because several fields are read from it and
        // its date has to be tested first.
        const auto response =
            DispatchDetailSOAP::GetDispatchDetailService(true, "", CreateRIO())->notifyAccept(request);
        // GLN takes the sender here, while ToGLNRequest reads the same field as the receiver.
        // Handing this list to Return therefore addresses the packs back to the party that
        // dispatched them.
        vResult.GLN = response->FROMGLN();
        vResult.NOTIFICATIONID = response->DISPATCHNOTIFICATIONID();
        // An answer without a date gives none, rather than a made-up one.
        if (response->NOTIFICATIONDATE() != nullptr) vResult.PRESCRIPTIONDATE = response->NOTIFICATIONDATE()->AsDate();
        vResult.LoadProductList(response->PRODUCTLIST());
    });
}

std::unique_ptr<TProductList> TsfdaApp::Deactivate(std::string_view vBarcode, Integer vReason,
                                                   std::string_view vExplanation) const {
    return ListCall([&](TProductList& vResult) {
        const auto& reasons = DeactiveReasonArr();
        // Only an exact member of the list is kept: 30 is sent as 30, while 35 and 0 are both sent
        // as 70. The caller is not told of the replacement.
        const Integer reason = std::find(reasons.begin(), reasons.end(), vReason) != reasons.end() ? vReason : 70;
        DeactivationServiceRequest request;
        // The service takes the reason as text, so the number goes out as its plain decimal
        // digits.
        request.SetDR(std::to_string(reason));
        request.SetEXPLANATION(std::string(vExplanation));
        request.SetPRODUCTLIST(sfdaClasses::BarcodeProductList(vBarcode));
        ReadCommon(vResult,
                   *DeactivationSOAP::GetDeactivationService(true, "", CreateRIO())->notifyDeactivation(request));
    });
}

std::unique_ptr<TProductList> TsfdaApp::DeactivateCancel(std::string_view vBarcode) const {
    return ListCall([&](TProductList& vResult) {
        const auto request = PacksRequest<DeactivationCancelServiceRequest>(sfdaClasses::BarcodeProductList(vBarcode));
        ReadCommon(vResult, *DeactivationCancelSOAP::GetDeactivationCancelService(true, "", CreateRIO())
                                 ->notifyDeactivationCancel(*request));
    });
}

// --- packages -------------------------------------------------------------------------------------

std::unique_ptr<TProductList> TsfdaApp::PTSUpload(const TProductList& vList) const {
    return ListCall([&](TProductList& vResult) {
        const auto request = vList.CreatePTSUpload();
        const auto response = PackageUploadSOAP::GetPackageUploadService(true, "", CreateRIO())->uploadFile(*request);
        // The transfer id is a number in the answer and is kept as decimal text, the form in which
        // PTSDownload takes it back. ReadCommon does not fit, since this answer is read for an id
        // and a checksum only.
        vResult.NOTIFICATIONID = std::to_string(response->TRANSFERID());
        vResult.MD5CHECKSUM = response->MD5CHECKSUM();
    });
}

std::string TsfdaApp::PTSDownload(std::string_view vTransferID) const {
    std::string text;
    Int64 transferID = 0;
    // Tested before any transport is made, so "12a", an empty text and "0" end here without a call
    // and without a log entry.
    if (!rtl::TryStrToInt64(vTransferID, transferID) || transferID == 0) return text;
    // Holds the reason why a package that did arrive is turned down. It lives outside the callback
    // because such a package is not an exception: the callback returns normally and Exchange has
    // nothing to log.
    std::string refusal;
    (void)Exchange([&] {
        PackageDownloadServiceRequest request;
        request.SetTRANSFERID(transferID);
        const auto response =
            PackageDownloadSOAP::GetPackageDownloadService(true, "", CreateRIO())->downloadFile(request);
        // A reference into the answer, not a copy. It stays valid because response lives to the
        // end of the callback.
        const TByteSOAPArray& file = response->FILE_();
        const std::string sent = rtl::Trim(response->MD5CHECKSUM());
        const std::string package = "Cannot read the package of transfer " + std::to_string(transferID) + ": ";
        if (!sent.empty() && !rtl::SameText(sent, prmmd5::MD5Str(file.data(), static_cast<Cardinal>(file.size())))) {
            refusal = package + "its bytes do not match the MD5 checksum \"" + sent + "\" sent with it";
            return;
        }
        // Has to come before the unpacking: it reads only the archive's directory, so an oversized
        // package is turned down before memory is spent on its text.
        if (const std::string fault = sfdaAPP::PackageSizeFault(file); !fault.empty()) {
            refusal = package + fault;
            return;
        }
        // The last step, so every earlier refusal or exception leaves text empty and no partly
        // checked content reaches the caller.
        text = sfdaClasses::sfdaUnZipString(file);
    });
    // Logged as it stands, without LogError's translation. A refusal means the callback returned
    // normally, so a failed download leaves one entry, either this one or the one from Exchange.
    if (!refusal.empty()) prmClasses::LogErr(refusal);
    return text;
}

std::unique_ptr<TStringList> TsfdaApp::PTSQuery(std::string_view vGLN) const {
    auto result = std::make_unique<TStringList>();
    (void)Exchange([&] {
        // Read once, so both ends of the period come from the same moment. A TDateTime counts
        // days, so now - 30 below is thirty days earlier at the same time of day.
        const TDateTime now = rtl::Now();
        PackageQueryServiceRequest request;
        request.SetFROMGLN(std::string(vGLN));
        request.SetGETALL(true);
        request.SetSTARTDATE(sfdaClasses::ToXSDate(now - 30));
        request.SetENDDATE(sfdaClasses::ToXSDate(now));
        const auto response = PackageQuerySOAP::GetPackageQueryService(true, "", CreateRIO())->packageQuery(request);
        // SENDDATE may be null and then gives an empty text. The separators around it remain, so
        // the checksum of such a line follows four spaces instead of two.
        for (const auto& detail : response->TRANSFERDETAILLIST())
            result->Add(rtl::Format("%s  %s  %s  %s  %s",
                                    {detail->FROMGLN(), detail->TOGLN(), std::to_string(detail->TRANSFERID()),
                                     detail->SENDDATE() ? TXSDateHelper::Format(*detail->SENDDATE()) : std::string(),
                                     detail->MD5CHECKSUM()}));
    });
    return result;
}

// --- reference lists -------------------------------------------------------------------------------

std::unique_ptr<TStringList> TsfdaApp::CountryList() const {
    auto result = std::make_unique<TStringList>();
    (void)Exchange([&] {
        CountryListServiceRequest request;
        const auto response = CountryListSOAP::GetCountryListService(true, "", CreateRIO())->getCountryList(request);
        // Lines are added one by one to a list made outside the callback, so countries read before
        // a failure are still returned.
        for (const auto& country : response->COUNTRYLIST())
            result->Add(country->COUNTRYCODE() + "=" + country->COUNTRYNAME());
    });
    return result;
}

std::unique_ptr<TStringList> TsfdaApp::CityList() const {
    auto result = std::make_unique<TStringList>();
    (void)Exchange([&] {
        CityListServiceRequest request;
        const auto response = CityListSOAP::GetCityListService(true, "", CreateRIO())->getCityList(request);
        for (const auto& region : response->REGIONLIST())
            for (const auto& city : region->CITYLIST()) {
                // The region's id comes first on each of its cities' lines, so it is no unique
                // key: a region with three cities gives three lines with the same name. Region 5
                // "North" with city 12 "Arar" gives "5=North 12 Arar".
                const std::string region_id = std::to_string(region->REGIONID());
                const std::string value =
                    region->REGIONNAME() + " " + std::to_string(city->CITYID()) + " " + city->CITYNAME();
                result->Add(region_id + "=" + value);
                prmClasses::LogWriteln(region_id + " = " + value);
            }
    });
    return result;
}

std::unique_ptr<TStringList> TsfdaApp::ErrorCodeList() const {
    auto result = std::make_unique<TStringList>();
    (void)Exchange([&] {
        ErrorCodeListServiceRequest request;
        const auto response =
            ErrorCodeListSOAP::GetErrorCodeListService(true, "", CreateRIO())->getErrorCodeList(request);
        for (const auto& error : response->ERRORCODELIST())
            for (const auto& description : error->ERRORCODEDESC()) {
                // Code and language together form the name, so a code described in two languages
                // gives two lines with different names, such as "E1@ar" and "E1@en".
                const std::string name = error->CODE() + "@" + description->LANGUAGE();
                result->Add(name + "=" + description->DESCRIPTION());
                prmClasses::LogWriteln(name + " = " + description->DESCRIPTION());
            }
    });
    return result;
}

std::unique_ptr<TJSONArray> TsfdaApp::DrugList() const {
    auto result = std::make_unique<TJSONArray>(nullptr);
    (void)Exchange([&] {
        DrugListServiceRequest request;
        request.SetDRUGSTATUS("-1");
        const auto response = DrugListSOAP::GetDrugListService(true, "", CreateRIO())->getDrugList(request);
        for (const auto& drug : response->DRUGLIST()) {
            // The array takes ownership and Add answers a plain pointer to the stored object,
            // which is used only for the log line below. The drug must not be logged through the
            // moved unique_ptr, which is empty by then.
            const TJSONValue* object = result->Add(sfdaAPP::RecordAsJson(*drug, result.get()));
            prmClasses::LogWriteln(pmpClasses::JsonText(object));
        }
    });
    return result;
}

// --- unit routines -----------------------------------------------------------------------------------

namespace sfdaAPP {

// Finds the end record by searching backwards, follows it to the central directory and walks the
// entries there until it meets "data". Nothing is unpacked. Each offset and length taken from the
// archive is checked with Holds before it is used, as the bytes may be cut short or may not be an
// archive at all.
std::string PackageSizeFault(const TBytes& vArchive, std::size_t vMaxText) {
    const std::string notZip = "it is no ZIP archive";
    // 22 bytes is the fixed part of the end record. The test also keeps the subtraction below from
    // wrapping around on a short buffer.
    if (vArchive.size() < 22) return notZip;
    // The end record: the last signature within the reach of its comment.
    size_t end = vArchive.size() - 22;
    // The record ends with a comment of at most 0xFFFF bytes, so it cannot start earlier than that
    // before its latest place. For 70000 bytes the search runs from 69978 down to 4443; for 100
    // bytes from 78 down to 0.
    const size_t lowest = end > 0xFFFF ? end - 0xFFFF : 0;
    while (Le32(vArchive, end) != ZipEndSignature) {
        // Tested before the decrement, so the lowest position is still examined and end never goes
        // below zero.
        if (end == lowest) return notZip;
        --end;
    }
    // The number of entries, with the directory's offset six bytes further on. Both lie within the
    // 22 bytes known to follow end, so they need no Holds.
    const size_t entries = Le16(vArchive, end + 10);
    size_t offset = Le32(vArchive, end + 16);
    // The first entry "data" is the one unpacked.
    for (size_t i = 0; i < entries; ++i) {
        // 46 bytes is the fixed part of a directory entry. Holds must stand first: the offset
        // comes from the archive, and Le32 would otherwise read past the buffer.
        if (!Holds(vArchive, offset, 46) || Le32(vArchive, offset) != ZipCentralSignature) return notZip;
        const size_t nameLength = Le16(vArchive, offset + 28);
        // The name, the extra field and the comment follow the fixed part in this order, each with
        // its own 16-bit length, so their sum is what separates this entry from the next.
        const size_t skip = nameLength + Le16(vArchive, offset + 30) + Le16(vArchive, offset + 32);
        if (!Holds(vArchive, offset + 46, skip)) return notZip;
        // A view into the archive's bytes without a copy; the check above has made sure that the
        // whole name is there.
        const std::string_view name(reinterpret_cast<const char*>(vArchive.data()) + offset + 46, nameLength);
        if (name == "data") {
            // The unpacked size as the directory declares it. A size equal to the limit passes:
            // with the default of 64 MiB, 67108864 is accepted and 67108865 is refused.
            const uint64_t size = Le32(vArchive, offset + 24);
            if (size > vMaxText)
                return "its entry \"data\" unpacks to " + std::to_string(size) + " bytes, more than the " +
                       std::to_string(vMaxText) + " allowed";
            return {};
        }
        // On to the next entry. One with a four-letter name, no extra field and no comment takes
        // 46 + 4 = 50 bytes.
        offset += 46 + skip;
    }
    // Also the answer for an archive with no entries at all, where the loop never runs.
    return "it holds no entry \"data\"";
}

std::unique_ptr<TJSONObject> RecordAsJson(const TRemotable& vRecord, TDON_Parent* vParent) {
    // RecordObject is local to this unit; this is the way in for callers elsewhere. The caller
    // owns the object until it adds it to the parent it named.
    return RecordObject(vRecord, vParent);
}

} // namespace sfdaAPP
