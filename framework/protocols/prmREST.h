#pragma once

// REST calls: one JSON request sent by HTTP POST, and the parsed answer read
// through the system's envelope ("return", "errors" with "name", "action" and
// "message", "notice-message", a "data" array, a "result" object with "count"
// and "items").
//
//   TprmRestRequest request = TprmRestRequest::Create("https://api.example/states");
//   request.Data = body.get();
//   TRespondResult answer = RESTRespond(request);
//   if (answer.IsOk()) for (Integer i = 0; i < answer.Count(); ++i) ... answer.GetItems(i) ...
//
// The call never raises: a failed connection, post or answer leaves the result
// without an answer (the reason in the log). The body goes as
// "Content-Type: application/json"; an answer larger than the request's
// MaxAnswerBytes, or not whole within the call's 3000 ms, is no answer. HTTPS peers are verified by the
// client's TLS context; Basic credentials sent to a plain http address are
// sent (the peer needs them) with a warning in the log.

#include "framework/params/pmpClasses.h"

#include "base/net/kvHttpClient.h"

#include <memory>
#include <string>

struct TprmRestRequest {
    std::string URL;
    // The request body; not owned (the caller frees it). Required for a send.
    const TJSONValue* Data = nullptr;
    std::string BasicUser;
    std::string BasicPass;
    std::string Name;
    // The largest answer taken, counted as it arrives (inflated, for a
    // compressed one) and against its declared length; a larger one is no answer.
    Int64 MaxAnswerBytes = DefaultMaxAnswerBytes;
    static constexpr Int64 DefaultMaxAnswerBytes = Int64{8} << 20;

    static TprmRestRequest Create(const std::string& AURL);
    static TprmRestRequest Initialize() { return TprmRestRequest{}; }
};

// The parsed answer (owned) and its cached parts (pointing into it).
class TRespondResult {
public:
    TRespondResult() = default;
    TRespondResult(TRespondResult&& Other) noexcept;
    TRespondResult& operator=(TRespondResult&& Other) noexcept;
    TRespondResult(const TRespondResult&) = delete;
    TRespondResult& operator=(const TRespondResult&) = delete;
    ~TRespondResult() = default;

    static TRespondResult Initialize() { return TRespondResult{}; }
    void Finalize() { Clear(); }
    void Clear();
    // Takes the answer over (nothing for none).
    void SetData(std::unique_ptr<TJSONObject> Value);

    TJSONObject* GetData() const { return FData.get(); }
    bool IsOk() const;
    TJSONArray* ErrorData();
    TJSONValue* Err0();
    std::string ErrName();
    std::string ErrAction();
    std::string ErrMessage();
    std::string NoticeMessage() const;
    TJSONArray* RespondData();
    Integer Count();
    // The element at Index (below Count); nothing without data.
    TJSONValue* GetItems(Integer Index);
    TJSONValue* ResultData();
    Integer ResultCount();
    TJSONArray* ResultItems();
    std::string GetAsString(std::string_view Path) const;
    bool GetAsBoolean(std::string_view Path) const;
    Integer GetAsInteger(std::string_view Path) const;
    Currency GetAsCurrency(std::string_view Path) const;
    // Indented by 2; {"Data": "null"} without an answer.
    std::string Format() const;

private:
    std::unique_ptr<TJSONObject> FData;
    TJSONValue* FResultData = nullptr;
    TJSONArray* FErrorsData = nullptr;
    TJSONArray* FRespondData = nullptr;
    bool FResultFound = false, FErrorsFound = false, FRespondFound = false;
};

// The client RESTRespond makes: its streams give up reading after 3000 ms.
class TAppHttpClient : public TkvHttpClient {
public:
    static constexpr Integer RestReadTimeout = 3000;
    std::string ClassName() const override { return "TAppHttpClient"; }

protected:
    std::unique_ptr<TkvConnectionStream> DoCreateStream(const THttpURLParts& Parts) override;
};

class TRestAPI {
public:
    // Nothing in the system makes requests this way: no request.
    std::unique_ptr<TprmRestRequest> MakeRequest(const std::string& /*ACommand*/) { return nullptr; }
};

// A new client (keep-alive off, compressed answers accepted), the call, and the client freed.
// Context, when given, is the TLS client context of the call (not owned).
TRespondResult RESTRespond(const TprmRestRequest& Request, TContext* Context = nullptr);
// The call on a given client, which serves one call at a time.
TRespondResult RESTRespond(TkvHttpClient& Client, const TprmRestRequest& Request);
