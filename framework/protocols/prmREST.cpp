#include "framework/protocols/prmREST.h"

#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlStreams.h"

#include <algorithm>
#include <chrono>

namespace {

const char* const NoAnswerMessage = "data=nil";
const char* const NoAnswerName = "Data.IsNil";

TJSONArray* AsArray(TJSONValue* Value) {
    return dynamic_cast<TJSONArray*>(Value);
}

} // namespace

// --- TprmRestRequest ---------------------------------------------------------------------------

TprmRestRequest TprmRestRequest::Create(const std::string& AURL) {
    TprmRestRequest request;
    request.URL = AURL;
    return request;
}

// --- TRespondResult ----------------------------------------------------------------------------

TRespondResult::TRespondResult(TRespondResult&& Other) noexcept {
    *this = std::move(Other);
}

TRespondResult& TRespondResult::operator=(TRespondResult&& Other) noexcept {
    if (this != &Other) {
        FData = std::move(Other.FData);
        FResultData = Other.FResultData;
        FErrorsData = Other.FErrorsData;
        FRespondData = Other.FRespondData;
        FResultFound = Other.FResultFound;
        FErrorsFound = Other.FErrorsFound;
        FRespondFound = Other.FRespondFound;
        Other.Clear();
    }
    return *this;
}

void TRespondResult::Clear() {
    FData.reset();
    FResultData = nullptr;
    FErrorsData = FRespondData = nullptr;
    FResultFound = FErrorsFound = FRespondFound = false;
}

void TRespondResult::SetData(std::unique_ptr<TJSONObject> Value) {
    Clear();
    FData = std::move(Value);
}

bool TRespondResult::IsOk() const {
    return FData != nullptr && TJSONValueHelper::GetAsString(FData.get(), "return") != "errors";
}

TJSONArray* TRespondResult::ErrorData() {
    if (FData == nullptr || IsOk()) return nullptr;
    if (!FErrorsFound) {
        FErrorsData = AsArray(TJSONValueHelper::FindValue(FData.get(), "errors"));
        FErrorsFound = true;
    }
    return FErrorsData;
}

TJSONValue* TRespondResult::Err0() {
    TJSONArray* errors = ErrorData();
    return errors != nullptr && errors->Count() > 0 ? errors->Item(0) : nullptr;
}

std::string TRespondResult::ErrName() {
    TJSONValue* error = Err0();
    return error != nullptr ? TJSONValueHelper::GetAsString(error, "name") : NoAnswerName;
}

std::string TRespondResult::ErrAction() {
    TJSONValue* error = Err0();
    return error != nullptr ? TJSONValueHelper::GetAsString(error, "action") : "";
}

std::string TRespondResult::ErrMessage() {
    TJSONValue* error = Err0();
    return error != nullptr ? TJSONValueHelper::GetAsString(error, "message") : NoAnswerMessage;
}

std::string TRespondResult::NoticeMessage() const {
    return FData != nullptr ? TJSONValueHelper::GetAsString(FData.get(), "notice-message") : "";
}

TJSONArray* TRespondResult::RespondData() {
    if (!IsOk()) return nullptr;
    if (!FRespondFound) {
        FRespondData = AsArray(TJSONValueHelper::FindValue(FData.get(), "data"));
        FRespondFound = true;
    }
    return FRespondData;
}

Integer TRespondResult::Count() {
    TJSONArray* data = RespondData();
    return data != nullptr ? static_cast<Integer>(data->Count()) : 0;
}

TJSONValue* TRespondResult::GetItems(Integer Index) {
    TJSONArray* data = RespondData();
    if (data == nullptr) return nullptr;
    if (Index < 0 || Index >= data->Count())
        throw EArgumentOutOfRangeException("Index " + std::to_string(Index) + " is outside the answer's data");
    return data->Item(Index);
}

TJSONValue* TRespondResult::ResultData() {
    if (!IsOk()) return nullptr;
    if (!FResultFound) {
        FResultData = TJSONValueHelper::FindValue(FData.get(), "result");
        FResultFound = true;
    }
    return FResultData;
}

Integer TRespondResult::ResultCount() {
    TJSONValue* result = ResultData();
    return result != nullptr ? TJSONValueHelper::GetAsInteger(result, "count") : 0;
}

TJSONArray* TRespondResult::ResultItems() {
    TJSONValue* result = ResultData();
    return result != nullptr ? AsArray(TJSONValueHelper::FindValue(result, "items")) : nullptr;
}

std::string TRespondResult::GetAsString(std::string_view Path) const {
    return FData != nullptr ? TJSONValueHelper::GetAsString(FData.get(), Path) : NoAnswerMessage;
}

bool TRespondResult::GetAsBoolean(std::string_view Path) const {
    return FData != nullptr && TJSONValueHelper::GetAsBoolean(FData.get(), Path);
}

Integer TRespondResult::GetAsInteger(std::string_view Path) const {
    return FData != nullptr ? TJSONValueHelper::GetAsInteger(FData.get(), Path) : 0;
}

Currency TRespondResult::GetAsCurrency(std::string_view Path) const {
    return FData != nullptr ? TJSONValueHelper::GetAsCurrency(FData.get(), Path) : Currency();
}

std::string TRespondResult::Format() const {
    return FData != nullptr ? TJSONValueHelper::Formated(FData.get()) : R"({"Data": "null"})";
}

// --- TAppHttpClient ----------------------------------------------------------------------------

std::unique_ptr<TkvConnectionStream> TAppHttpClient::DoCreateStream(const THttpURLParts& Parts) {
    std::unique_ptr<TkvConnectionStream> stream = TkvHttpClient::DoCreateStream(Parts);
    stream->SetReadTimeout(RestReadTimeout);
    return stream;
}

// --- RESTRespond -------------------------------------------------------------------------------

namespace {

using TClock = std::chrono::steady_clock;

// What is left of the call's time, in ms (0 when it is over).
Integer LeftOf(TClock::time_point Deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    return static_cast<Integer>(std::max<int64_t>(left, 0));
}

// One call's limit on a client, which may be the caller's: its connect time-out
// and its connection's reads are cut to what is left of the call, and given
// back when the call ends.
class TCallTimes {
public:
    explicit TCallTimes(TkvHttpClient& Client) : FClient(Client), FConnectTimeout(Client.ConnectTimeout) {}
    ~TCallTimes() {
        FClient.ConnectTimeout = FConnectTimeout;
        if (TkvConnectionStream* stream = FClient.Stream()) stream->SetReadDeadline(-1);
    }
    TCallTimes(const TCallTimes&) = delete;
    TCallTimes& operator=(const TCallTimes&) = delete;

    bool TimeLeft() const { return LeftOf(FDeadline) > 0; }
    void Connect(const std::string& URL) {
        if (!TimeLeft()) throw EkvStreamException("Cannot connect to \"" + URL + "\": the call's time is over");
        FClient.ConnectTimeout = std::min(FConnectTimeout, LeftOf(FDeadline));
        FClient.Connect(URL);
        BoundReads();
    }
    // Every read of the connection from now on ends at the deadline.
    void BoundReads() {
        if (TkvConnectionStream* stream = FClient.Stream()) stream->SetReadDeadline(LeftOf(FDeadline));
    }

private:
    TkvHttpClient& FClient;
    const Integer FConnectTimeout;
    // The whole call, however many connections and reads it takes and however
    // slowly an answer's bytes come, lasts no longer than one read may wait.
    const TClock::time_point FDeadline = TClock::now() + std::chrono::milliseconds(TAppHttpClient::RestReadTimeout);
};

// The answer's body into Target: refused (raising) past the request's byte
// limit, declared or received, and once the call's time is over.
void ReceiveBounded(TkvHttpClient& Client, TMemoryStream& Target, const TprmRestRequest& Request,
                    const TCallTimes& Times) {
    const Int64 limit = Request.MaxAnswerBytes;
    const auto tooLarge = [&](Int64 Size) {
        return EkvStreamException("Cannot read the answer of \"" + Request.URL + "\": " + std::to_string(Size) +
                                  " bytes pass the limit of " + std::to_string(limit));
    };
    if (Client.Response()->ContentLength > limit) throw tooLarge(Client.Response()->ContentLength);
    TProgressWriteStream bounded("", Target, 0);
    bounded.OnProgress = [&](TObject*, const std::string&, Int64, Int64 Written, bool& Cancel) {
        Cancel = Written > limit || !Times.TimeLeft();
    };
    try {
        // Received bytes are capped as well as the inflated ones: a compressed
        // stream may inflate to nothing however long it runs.
        (void)Client.ReceiveStream(bounded, limit);
    } catch (const EmodBodyTooLarge& E) {
        throw EkvStreamException("Cannot read the answer of \"" + Request.URL + "\": " + E.what());
    } catch (const EHttpDownloadCanceled&) {
        if (bounded.Written() > limit) throw tooLarge(bounded.Written());
        throw EkvStreamException("Cannot read the answer of \"" + Request.URL + "\": the call's time is over");
    }
    if (!Times.TimeLeft())
        throw EkvStreamException("Cannot read the answer of \"" + Request.URL + "\": the call's time is over");
    Target.SetPosition(0);
}

// The send of one request; raises on any failure.
std::unique_ptr<TJSONObject> Send(TkvHttpClient& Client, const TprmRestRequest& Request) {
    if (Request.Data == nullptr) throw EArgumentNilException("A REST request needs its data");
    TCallTimes times(Client);
    if (!Request.BasicUser.empty()) {
        if (!kvHttpClient::IsSecureProtocol(kvHttpClient::SplitURL(Request.URL).Protocol))
            prmClasses::LogWriteln("Warning: credentials are sent without TLS to " + Request.URL);
        Client.Request()->PutHeader("Authorization",
                                    prmClasses::BasicAuthentication(Request.BasicUser, Request.BasicPass));
    }
    // Set on the header itself, which a kept client carries from its last request.
    Client.Request()->Header().SetValues("Content-Type", "application/json");
    TMemoryStream body;
    TJSONValueHelper::SaveToStream(Request.Data, body, true);
    const std::string_view bytes(static_cast<const char*>(body.Memory()), static_cast<size_t>(body.Size()));
    if (Client.Connected())
        times.BoundReads();
    else
        times.Connect(Request.URL);
    if (!Client.Post(bytes) && !Client.Connected() && times.TimeLeft()) {
        times.Connect(Request.URL);
        (void)Client.Post(bytes);
    }
    TMemoryStream answer;
    ReceiveBounded(Client, answer, Request, times);
    return TJSONObjectHelper::ParseJSONObject(static_cast<const Byte*>(answer.Memory()), answer.Size(), true, false,
                                              false);
}

} // namespace

TRespondResult RESTRespond(TkvHttpClient& Client, const TprmRestRequest& Request) {
    prmClasses::LogBeginTick();
    TRespondResult result;
    try {
        result.SetData(Send(Client, Request));
    } catch (const std::exception& E) {
        result.Clear();
        prmClasses::LogWriteln(std::string(E.what()));
        Client.Disconnect();
    }
    (void)prmClasses::LogEndTick("GetRespond");
    return result;
}

TRespondResult RESTRespond(const TprmRestRequest& Request, TContext* Context) {
    auto client = rtl::New<TAppHttpClient>();
    client->SetContext(Context);
    client->Request()->Use.KeepAlive = ovNo;
    client->Request()->Use.AcceptCompressing = ovYes;
    return RESTRespond(*client, Request);
}
