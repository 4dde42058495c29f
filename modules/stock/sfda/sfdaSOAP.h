#pragma once

// The SOAP 1.1 runtime of the track-and-trace services (unit sfdaSOAP): the
// remotable record base and its field tables, the date, decimal and byte
// values, the faults, the transport THTTPRIO over TkvHttpClient and the codec
// that writes a request and reads an answer from a record's field table.
//
// The record classes, the 29 service interfaces, their proxies and the
// Get<Name>Service factories are written by sfdaSOAPGen.py from
// sfdaSOAPTable.txt into sfdaSOAPServices.h (in the build tree); each record
// answers its field table (SoapInfo), and the codec walks it:
//
//   - a request is one body element, the request element qualified by the
//     service's namespace "http://<namespace host>/<Name>Service"; its fields
//     are unqualified child elements in table order;
//   - a required field is always written; an optional one exactly when its
//     specified flag is set (Set<Field> sets it), whatever its value;
//   - reading an answer stores every element present through the field and
//     sets the optional field's flag; absent fields keep their initial value.
//
// The transport sends the envelope by POST with an empty SOAPAction, UTF-8,
// and Basic credentials only over https; TLS verifies the peer (the system's
// trust store, or the CA file of SetVerifyFile). In WSDL mode no WSDL is
// read: the endpoint is the WSDL location without its "?wsdl".
//
// The service host and the namespace host are settings shared by every
// service (ServiceHost, NamespaceHost).

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TContext;
class TRemotable;

// --- values ----------------------------------------------------------------------------------

// An XML Schema date: a day, without time or zone.
class TXSDate : public TObject {
public:
    TXSDate() = default;
    explicit TXSDate(TDateTime Value) { SetAsDate(Value); }
    std::string ClassName() const override { return "TXSDate"; }

    // The day (time of day 0); 0 for a date never set.
    TDateTime AsDate() const { return FDate; }
    // Keeps the day of Value, dropping the time of day.
    void SetAsDate(TDateTime Value);
    // "YYYY-MM-DD".
    std::string NativeToXS() const;
    // Reads "YYYY-MM-DD" with an optional zone ("Z", "+03:00"), which is
    // ignored; raises ESOAPDomConvertError for anything else.
    void XSToNative(std::string_view Text);

private:
    TDateTime FDate = 0;
};

// An XML Schema decimal, kept as its text so that no digit is lost.
class TXSDecimal : public TObject {
public:
    TXSDecimal() = default;
    std::string ClassName() const override { return "TXSDecimal"; }

    const std::string& DecimalString() const { return FText; }
    // The text of a decimal ("-12.50", "3", ".5"); raises ESOAPDomConvertError
    // for anything else.
    void XSToNative(std::string_view Text);
    // The value rounded to four decimals; raises EConvertError out of range.
    Currency AsCurrency() const;

private:
    std::string FText = "0";
};

// Byte data, sent as Base64 text.
using TByteSOAPArray = TBytes;

// --- faults ---------------------------------------------------------------------------------

// A SOAP fault: the fault string is the message.
class ERemotableException : public Exception {
public:
    ERemotableException(std::string Message, std::string FaultCode = {}, std::string FaultActor = {})
        : Exception(std::move(Message)), FFaultCode(std::move(FaultCode)), FFaultActor(std::move(FaultActor)) {}
    const char* ClassName() const noexcept override { return "ERemotableException"; }

    const std::string& FaultCode() const { return FFaultCode; }
    const std::string& FaultActor() const { return FFaultActor; }
    // The text of the fault's detail element.
    const std::string& FaultDetail() const { return FFaultDetail; }
    void SetFaultDetail(std::string Value) { FFaultDetail = std::move(Value); }

private:
    std::string FFaultCode, FFaultActor, FFaultDetail;
};

// The services' own fault: the detail held a ServiceError element.
class ServiceError : public ERemotableException {
public:
    using ERemotableException::ERemotableException;
    const char* ClassName() const noexcept override { return "ServiceError"; }

    const std::string& FC() const { return FFC; }
    void SetFC(std::string Value) {
        FFC = std::move(Value);
        FFC_Specified = true;
    }
    bool FC_Specified() const { return FFC_Specified; }

private:
    std::string FFC;
    bool FFC_Specified = false;
};

// An HTTP exchange that failed: no connection, no answer, or an answer of
// another status than 200 that is no SOAP fault (StatusCode, else 0).
class ESOAPHTTPException : public Exception {
public:
    explicit ESOAPHTTPException(std::string Message, Integer StatusCode = 0)
        : Exception(std::move(Message)), FStatusCode(StatusCode) {}
    const char* ClassName() const noexcept override { return "ESOAPHTTPException"; }
    Integer StatusCode() const { return FStatusCode; }

private:
    Integer FStatusCode;
};

// A value that cannot be written (a character XML does not allow, a
// required date not set) or an answer that cannot be read.
RTL_DECLARE_EXCEPTION(ESOAPDomConvertError, Exception);

// --- records and their field tables ----------------------------------------------------------

enum TSoapKind : int { skText, skDate, skLong, skShort, skBoolean, skDecimal, skBytes, skTextList, skRecordList };

struct TSoapRecordInfo;

struct TSoapFieldInfo {
    // The field's name in the class, and its element on the wire.
    const char* Name;
    const char* Element;
    TSoapKind Kind;
    bool Optional;
    // Repeated inline once per entry, with no wrapping element.
    bool Unbounded;
    // The item element of a list ("" for others).
    const char* ItemName;
    // The record type of a list's items (nullptr for others).
    const TSoapRecordInfo& (*ItemInfo)();
};

struct TSoapRecordInfo {
    const char* ClassName;
    const char* XMLName;
    // Inherited fields first.
    std::span<const TSoapFieldInfo> Fields;
    std::unique_ptr<TRemotable> (*New)();
    // The storage of field Index of a record of this type: std::string,
    // std::unique_ptr<TXSDate>, Int64, int16_t, bool,
    // std::unique_ptr<TXSDecimal>, TByteSOAPArray, std::vector<std::string>
    // or TSoapRecordArray by the field's kind.
    void* (*Value)(TRemotable& Record, int Index);
    // The specified flag of an optional field; nullptr for a required one.
    bool* (*Flag)(TRemotable& Record, int Index);
};

// The base of every record, wrapper and element type.
class TRemotable : public TObject {
public:
    std::string ClassName() const override { return "TRemotable"; }
    virtual const TSoapRecordInfo& SoapInfo() const = 0;
};

// A list of records, as the codec sees it.
class TSoapRecordArray {
public:
    TSoapRecordArray() = default;
    TSoapRecordArray(TSoapRecordArray&&) = default;
    TSoapRecordArray& operator=(TSoapRecordArray&&) = default;
    virtual ~TSoapRecordArray() = default;
    virtual Integer Count() const = 0;
    virtual TRemotable& Record(Integer Index) const = 0;
    // Takes Item over; it must be of the list's item type.
    virtual void AppendRecord(std::unique_ptr<TRemotable> Item) = 0;
};

// An owning list of T records, in wire order.
template <typename T> class TSoapArray final : public TSoapRecordArray {
public:
    TSoapArray() = default;
    TSoapArray(TSoapArray&&) = default;
    TSoapArray& operator=(TSoapArray&&) = default;

    Integer Count() const override { return static_cast<Integer>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    T* Items(Integer Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    T* operator[](Integer Index) const { return Items(Index); }
    T* Add(std::unique_ptr<T> Item) {
        FItems.push_back(std::move(Item));
        return FItems.back().get();
    }
    void Clear() { FItems.clear(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    TRemotable& Record(Integer Index) const override { return *Items(Index); }
    void AppendRecord(std::unique_ptr<TRemotable> Item) override {
        T* typed = dynamic_cast<T*>(Item.get());
        if (typed == nullptr) throw ESOAPDomConvertError("Cannot add a \"" + Item->ClassName() + "\" to a list");
        (void)Item.release();
        FItems.emplace_back(typed);
    }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

// --- services --------------------------------------------------------------------------------

// The base of the service interfaces.
class IInvokable {
public:
    virtual ~IInvokable() = default;
};

// One service, as its proxy and the codec see it.
struct TSoapServiceInfo {
    // "AcceptService": the WSDL service and port name, and the interface.
    const char* Name;
    const char* Operation;
    const char* RequestElement;
    const char* ResponseElement;
    const TSoapRecordInfo& (*Request)();
    const TSoapRecordInfo& (*Response)();
};

// The HTTP(S) transport of a proxy. In WSDL mode (WSDLLocation set) the
// endpoint is the location less a final "?wsdl"; else URL.
class THTTPRIO : public TObject {
public:
    THTTPRIO();
    ~THTTPRIO() override;
    std::string ClassName() const override { return "THTTPRIO"; }

    const std::string& WSDLLocation() const { return FWSDLLocation; }
    void SetWSDLLocation(const std::string& Value) { FWSDLLocation = Value; }
    const std::string& Service() const { return FService; }
    void SetService(const std::string& Value) { FService = Value; }
    const std::string& Port() const { return FPort; }
    void SetPort(const std::string& Value) { FPort = Value; }
    const std::string& URL() const { return FURL; }
    void SetURL(const std::string& Value) { FURL = Value; }

    // The HTTP user name and password, sent as Basic credentials: only to an
    // https endpoint (a call to http with a user name raises).
    const std::string& UserName() const { return FUserName; }
    void SetUserName(const std::string& Value) { FUserName = Value; }
    void SetPassword(const std::string& Value) { FPassword = Value; }

    // Milliseconds.
    Integer ConnectTimeout = 15000;
    Integer SendTimeout = 30000;
    Integer ReceiveTimeout = 60000;

    // The trusted CA certificates (PEM) of https endpoints; empty: the
    // system's trust store.
    void SetVerifyFile(const std::string& FileName);

    // The endpoint a call goes to.
    std::string Endpoint() const;
    // Whether the service's interface is registered (the proxy factories ask).
    bool Supports(const TSoapServiceInfo& Service) const;
    // One request/response exchange: Request written as the service's request
    // element, the answer read into Response. Raises ERemotableException (or
    // ServiceError) for a fault, ESOAPHTTPException for a transport failure,
    // ESOAPDomConvertError for an answer that cannot be read.
    void Invoke(const TSoapServiceInfo& Service, const TRemotable& Request, TRemotable& Response);

private:
    std::string FWSDLLocation, FService, FPort, FURL, FUserName, FPassword, FVerifyFile;
    std::unique_ptr<TContext> FContext;
};

namespace sfdaSOAP {

// The settings: the service host (with an optional port) that calls go to,
// and the namespace host that only forms the namespaces (the service host
// when empty). Read from the user's settings store, key
// Software\Velqor\SFDA, values "ServiceHost" and "NamespaceHost", unless set
// for the process.
std::string ServiceHost();
std::string NamespaceHost();
void SetServiceHost(const std::string& Host);
void SetNamespaceHost(const std::string& Host);

// "/ws/AcceptService/AcceptService".
std::string EndpointPath(std::string_view ServiceName);
// "https://<service host>/ws/...": raises when the service host is not set.
std::string DefaultEndpoint(std::string_view ServiceName);
std::string DefaultWSDL(std::string_view ServiceName);
// "http://<namespace host>/AcceptService".
std::string Namespace(std::string_view ServiceName);

// The SOAP 1.1 envelope of the request, UTF-8.
std::string WriteRequest(const TSoapServiceInfo& Service, const TRemotable& Request);
// Reads the answer's body element into Response; a fault raises.
void ReadResponse(const TSoapServiceInfo& Service, std::string_view Envelope, TRemotable& Response);

// The transport a factory binds, in the factory's order: an empty Addr
// becomes the default WSDL address (UseWSDL) or the default endpoint; a new
// transport is made when none is given; WSDL mode sets WSDLLocation, Service
// and Port, else URL. Raises when the service is not registered.
std::shared_ptr<THTTPRIO> BindTransport(const TSoapServiceInfo& Service, bool UseWSDL, std::string Addr,
                                        std::shared_ptr<THTTPRIO> HTTPRIO);

// The registrations: every service by name, every record type by class name.
void RegisterInterface(const TSoapServiceInfo& Service);
void RegisterXSClass(const TSoapRecordInfo& Record);
const TSoapServiceInfo* FindInterface(std::string_view Name);
const TSoapRecordInfo* FindXSClass(std::string_view ClassName);

} // namespace sfdaSOAP
