#pragma once

// The track-and-trace client (unit sfdaAPP): one object holds the HTTP login
// of one stakeholder (in practice a warehouse's login from the settings) and
// offers one operation per service call the system makes.
//
// Every operation is one synchronous exchange with a fresh transport made by
// CreateRIO from User and Pass as they stand at the call, so a caller may
// change the login between calls. The transport sends the login as Basic
// credentials only over https with the peer verified (the system's trust
// store and the host name), and nothing of the login goes into the message.
//
// No operation raises. A failure (no connection, an HTTP or authentication
// failure, a SOAP fault, an answer that cannot be read) is written to the
// application log as LogError's text and, for the operations that answer a
// product list, kept in the list's ErrorMessage; the result is returned as it
// stood when the failure came. After a call an empty ErrorMessage means the
// exchange succeeded; each pack's outcome is its RC, and NOTIFICATIONID is
// set only when the service took the notification.
//
// A downloaded package is given only when its bytes match the MD5CHECKSUM
// the service sent with it and its entry "data" unpacks to at most
// sfdaAPP::MaxPackageText bytes; else the text is empty and the reason logged.

#include "framework/objects/prmClassesRoot.h"
#include "framework/params/pmpClasses.h"
#include "modules/stock/sfda/sfdaClasses.h"
#include "modules/stock/sfda/sfdaSOAP.h"
#include "platform/rtl/rtlStrings.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class TRemotable;

// The transport of the client's calls: the place for logging or rewriting
// the messages of an exchange; it adds no behaviour of its own.
class TMyHTTPRIO : public THTTPRIO {
public:
    std::string ClassName() const override { return "TMyHTTPRIO"; }
};

class TsfdaApp : public TprmObject {
public:
    TsfdaApp(std::string_view vUser, std::string_view vPass);
    ~TsfdaApp() override;
    std::string ClassName() const override { return "TsfdaApp"; }

    // The login, used by the next call.
    const std::string& User() const { return FUser; }
    void SetUser(std::string_view Value) { FUser = Value; }
    const std::string& Pass() const { return FPass; }
    void SetPass(std::string_view Value) { FPass = Value; }
    // Free for the caller.
    Integer Tag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }
    // An object the creator attaches (the settings, when the settings made
    // the client); not owned.
    TObject* TagData() const { return FTagData; }
    void SetTagData(TObject* Value) { FTagData = Value; }

    // The deactivation reasons taken: 10, 20, ... 70.
    static const std::array<Integer, 7>& DeactiveReasonArr();

    // A new transport carrying User and Pass as they stand now.
    std::shared_ptr<THTTPRIO> CreateRIO() const;
    // The client's own transport, made from the login given to the
    // constructor; no operation uses it.
    std::shared_ptr<THTTPRIO> RIO() const { return FRIO; }
    // The Arabic text of a result code, or "unknown error <text>" for any
    // other text, written to the application log and returned.
    static std::string LogError(std::string_view vText);

    // --- movement notifications: new product lists holding NOTIFICATIONID
    // and the packs' results (vList is only read) -------------------------

    std::unique_ptr<TProductList> Accept(const TProductList& vList) const;
    // TOGLN the list's GLN.
    std::unique_ptr<TProductList> Return(const TProductList& vList) const;
    std::unique_ptr<TProductList> Transfer(const TProductList& vList) const;
    std::unique_ptr<TProductList> TransferCancel(const TProductList& vList) const;
    std::unique_ptr<TProductList> DispatchList(const TProductList& vList) const;
    // The cancellation of a dispatch: the packs of a warehouse's sale return.
    std::unique_ptr<TProductList> DispatchCancel(const TProductList& vList) const;
    // The list's sale request: GLN, doctor, patient, prescription and packs.
    std::unique_ptr<TProductList> PharmacySale(const TProductList& vList) const;
    std::unique_ptr<TProductList> PharmacySaleCancel(const TProductList& vList) const;
    // Takes the packs of a dispatch notification.
    std::unique_ptr<TProductList> DispatchAccept(std::string_view vNotificationID) const;
    // A dispatch notification: GLN its sender, NOTIFICATIONID its id,
    // PRESCRIPTIONDATE its date (0 when the answer has none) and its packs.
    std::unique_ptr<TProductList> DispatchDetail(std::string_view vNotificationID) const;
    // The pack of one scanned code (none when the code has no GTIN); a
    // reason that is not one of DeactiveReasonArr is sent as 70.
    std::unique_ptr<TProductList> Deactivate(std::string_view vBarcode, Integer vReason,
                                             std::string_view vExplanation) const;
    std::unique_ptr<TProductList> DeactivateCancel(std::string_view vBarcode) const;

    // --- packages -------------------------------------------------------

    // The list's packs as a package to the list's GLN: NOTIFICATIONID the
    // transfer id in decimal, MD5CHECKSUM as answered, no packs.
    std::unique_ptr<TProductList> PTSUpload(const TProductList& vList) const;
    // The package text of a transfer; "" without a call for a text that is
    // no whole number or is 0, and "" when the package fails its checksum or
    // unpacks past MaxPackageText.
    std::string PTSDownload(std::string_view vTransferID) const;
    // The packages sent from the GLN in the thirty days before now, one line
    // each: FROMGLN, TOGLN, TRANSFERID, SENDDATE as YYMMDD ("" when none)
    // and MD5CHECKSUM, two spaces between.
    std::unique_ptr<TStringList> PTSQuery(std::string_view vGLN) const;

    // --- reference lists (a failure leaves what was added before it) --------

    // COUNTRYCODE=COUNTRYNAME.
    std::unique_ptr<TStringList> CountryList() const;
    // REGIONID=REGIONNAME CITYID CITYNAME, one line per city.
    std::unique_ptr<TStringList> CityList() const;
    // CODE@LANGUAGE=DESCRIPTION, one line per description.
    std::unique_ptr<TStringList> ErrorCodeList() const;
    // One object per drug: its fields the answer carried, by their names
    // (texts, numbers, PRICE as its decimal text, SUPPLIERLIST an array).
    std::unique_ptr<TJSONArray> DrugList() const;

private:
    std::string FPass;
    std::string FUser;
    std::shared_ptr<THTTPRIO> FRIO;
    TObject* FTagData = nullptr;
    Integer FTag = 0;
};

namespace sfdaAPP {

// The most text a downloaded package may unpack to.
inline constexpr std::size_t MaxPackageText = 64u << 20;

// Why a downloaded package is refused: "" when its entry "data" is there
// once and declares at most MaxText bytes; the declared size is what the
// unpacking holds the entry to.
std::string PackageSizeFault(const TBytes& vArchive, std::size_t vMaxText = MaxPackageText);

// A record's fields that it carries (required ones and optional ones set)
// as one JSON object: texts as strings, whole numbers as numbers, Booleans,
// decimals as their text, dates as "YYYY-MM-DD", bytes as Base64, lists as
// arrays. Parent: the array the caller adds it to, nullptr for a member.
std::unique_ptr<TJSONObject> RecordAsJson(const TRemotable& vRecord, TDON_Parent* vParent = nullptr);

} // namespace sfdaAPP
