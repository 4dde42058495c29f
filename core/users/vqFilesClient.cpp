#include "core/users/vqFilesClient.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvUtils.h"
#include "base/net/kvHttpClient.h"
#include "base/net/kvMIME.h"
#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <netdb.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

std::unique_ptr<TDON_Value> ParseAnswer(const std::string& Text) {
    if (Text.empty()) return nullptr;
    return kvDON::JsonParseValueString(Text, {jsoSafe});
}

std::string Member(const TDON_Value* Value, std::string_view Name) {
    const TDON_Value* item = Value ? Value->FindItem(Name) : nullptr;
    return item ? item->GetAsString() : std::string();
}

Int64 MemberInt(const TDON_Value* Value, std::string_view Name) {
    const TDON_Value* item = Value ? Value->FindItem(Name) : nullptr;
    return item ? rtl::StrToInt64Def(item->GetAsString(), 0) : 0;
}

void ReadEntry(const TDON_Value* Value, TvqFileInfo& Info) {
    Info.Name = Member(Value, "name");
    Info.Original = Member(Value, "original");
    Info.UID = Member(Value, "uid");
    Info.Size = MemberInt(Value, "size");
    Info.Created = MemberInt(Value, "created");
    Info.Updated = MemberInt(Value, "updated");
    Info.Note = Member(Value, "note");
    Info.Mime = Member(Value, "mime");
    Info.Hash = Member(Value, "hash");
}

std::string TypeOf(const std::string& Name) {
    const std::string type = kvMIME::ContentTypeOf(Name);
    return type == "application/octet-stream" ? std::string() : type;
}

std::string JsonText(const std::string& S) {
    auto holder = rtl::New<TDON_Object>(nullptr);
    holder->Add("v", S);
    const std::string text = kvDON::JsonSaveString(holder.get(), {sroCompact});
    // {"v":"..."} or {"v": "..."}: the string after the member's colon.
    return rtl::Trim(text.substr(text.find(':') + 1, text.rfind('}') - text.find(':') - 1));
}

TvqFileInfo Failed() {
    TvqFileInfo info;
    info.State = ftsErrFail;
    return info;
}

void AddPart(std::string& Body, const std::string& Boundary, const std::string& Name, const std::string& Value) {
    Body += "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"" + Name + "\"\r\n\r\n" + Value + "\r\n";
}

// The client of one request, disconnected when it goes.
class TRequestClient {
public:
    TRequestClient(Integer ConnectTimeout, Integer ReadTimeout, Integer WriteTimeout, TContext* Context)
        : Client(rtl::New<TkvHttpClient>()) {
        Client->SetContext(Context);
        Client->ConnectTimeout = ConnectTimeout;
        Client->ReadTimeout = ReadTimeout;
        Client->WriteTimeout = WriteTimeout;
    }
    ~TRequestClient() {
        try {
            Client->Disconnect();
        } catch (...) {
            // a connection that is gone is fine
        }
    }
    std::unique_ptr<TkvHttpClient> Client;
};

// A form to upload read as one stream: its head, the rest of a file's
// stream from where it stands, its tail. The file's bytes are read only when
// the body is, so that no more of them is held than one read asks for.
class TUploadBody : public TStream {
public:
    TUploadBody(std::string AHead, TStream& AFile, std::string ATail)
        : FHead(std::move(AHead)), FFile(AFile), FFileLength(std::max<Int64>(0, AFile.Size() - AFile.Position())),
          FTail(std::move(ATail)) {}
    std::string ClassName() const override { return "TUploadBody"; }

    Int64 Length() const { return static_cast<Int64>(FHead.size() + FTail.size()) + FFileLength; }

    int32_t Read(void* Buffer, int32_t Count) override {
        auto* out = static_cast<char*>(Buffer);
        int32_t done = 0;
        while (done < Count) {
            const Int64 headEnd = static_cast<Int64>(FHead.size());
            const Int64 fileEnd = headEnd + FFileLength;
            int32_t got = 0;
            if (FPosition < headEnd) {
                got = static_cast<int32_t>(std::min<Int64>(Count - done, headEnd - FPosition));
                std::memcpy(out + done, FHead.data() + FPosition, static_cast<size_t>(got));
            } else if (FPosition < fileEnd) {
                got = FFile.Read(out + done, static_cast<int32_t>(std::min<Int64>(Count - done, fileEnd - FPosition)));
                // A file that ends early shortens the body: the caller finds
                // it short of its length.
                if (got <= 0) break;
            } else if (FPosition < Length()) {
                const Int64 at = FPosition - fileEnd;
                got = static_cast<int32_t>(std::min<Int64>(Count - done, static_cast<Int64>(FTail.size()) - at));
                std::memcpy(out + done, FTail.data() + at, static_cast<size_t>(got));
            } else {
                break;
            }
            done += got;
            FPosition += got;
        }
        return done;
    }
    int32_t Write(const void*, int32_t) override { throw EStreamError("An upload body cannot be written"); }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        if (Origin == soCurrent && Offset == 0) return FPosition;
        throw EStreamError("An upload body cannot seek");
    }
    int64_t Size() override { return Length(); }

private:
    std::string FHead;
    TStream& FFile;
    Int64 FFileLength;
    std::string FTail;
    Int64 FPosition = 0;
};

// A file that goes away with the object unless it was kept.
struct TPartialFile {
    std::string Name;
    bool Kept = false;
    ~TPartialFile() {
        std::error_code ignored;
        if (!Kept) fs::remove(Name, ignored);
    }
};

} // namespace

TvqFilesClient::TvqFilesClient(const std::string& ABaseURL, const std::string& AAPIKey) : FAPIKey(AAPIKey) {
    FBaseURL = rtl::Trim(ABaseURL);
    while (!FBaseURL.empty() && FBaseURL.back() == '/')
        FBaseURL.pop_back();
}

std::string TvqFilesClient::FolderQuery() const {
    const std::string folder = rtl::Trim(FFolder);
    return folder.empty() ? std::string() : "?folder=" + vqFilesClient::vqURLEncodeSegment(folder);
}

std::string TvqFilesClient::URLOf(const std::string& APath) const {
    if (APath.empty()) return FBaseURL;
    return APath.front() == '/' ? FBaseURL + APath : FBaseURL + "/" + APath;
}

bool TvqFilesClient::Send(const std::string& AMethod, const std::string& APath, const std::string& AContentType,
                          std::string_view ABody) {
    FLastError.clear();
    FRespondText.clear();
    const std::string url = URLOf(APath);
    TRequestClient request(FConnectTimeout, FReadTimeout, FWriteTimeout, FContext.get());
    TkvHttpClient& client = *request.Client;
    try {
        if (!client.Connect(url)) {
            FLastError = "cannot connect to " + url;
            return false;
        }
        client.Request()->PutHeader("Accept", "*/*");
        if (!FAPIKey.empty())
            client.Request()->PutHeader("X-API-Key", FAPIKey);
        else if (!FToken.empty())
            client.Request()->PutHeader("Authorization", "Bearer " + FToken);
        if (!AContentType.empty()) client.Request()->PutHeader("Content-Type", AContentType);
        if (AMethod == "GET")
            client.Get();
        else if (AMethod == "POST")
            client.Post(ABody);
        else if (AMethod == "DELETE")
            client.Delete(ABody);
        else
            client.Execute(AMethod, ABody);
        if (!Answered(client, url)) return false;
        TMemoryStream received;
        client.ReceiveStream(received);
        FRespondText.assign(static_cast<const char*>(received.Memory()), static_cast<size_t>(received.Size()));
    } catch (const std::exception& e) {
        SetFailure(url, e);
        return false;
    }
    return true;
}

bool TvqFilesClient::SendStream(const std::string& APath, const std::string& AContentType, TStream& ABody) {
    FLastError.clear();
    FRespondText.clear();
    const std::string url = URLOf(APath);
    TRequestClient request(FConnectTimeout, FReadTimeout, FWriteTimeout, FContext.get());
    TkvHttpClient& client = *request.Client;
    try {
        if (!client.Connect(url)) {
            FLastError = "cannot connect to " + url;
            return false;
        }
        client.Request()->PutHeader("Accept", "*/*");
        if (!FAPIKey.empty())
            client.Request()->PutHeader("X-API-Key", FAPIKey);
        else if (!FToken.empty())
            client.Request()->PutHeader("Authorization", "Bearer " + FToken);
        client.Request()->PutHeader("Content-Type", AContentType);
        client.ExecuteStream("POST", ABody, ABody.Size(), FUploadBlockSize);
        if (!Answered(client, url)) return false;
        TMemoryStream received;
        client.ReceiveStream(received);
        FRespondText.assign(static_cast<const char*>(received.Memory()), static_cast<size_t>(received.Size()));
    } catch (const std::exception& e) {
        SetFailure(url, e);
        return false;
    }
    return true;
}

void TvqFilesClient::SetTrustFile(const std::string& ACertificateFile) {
    kvOpenSSL::InitOpenSSL();
    auto context = std::make_shared<TContext>(&TTLS_SSLClientMethod::Create, TContextOptions{});
    context->SetVerifyFile(ACertificateFile);
    FContext = std::move(context);
}

bool TvqFilesClient::Answered(TkvHttpClient& AClient, const std::string& AURL) {
    if (!AClient.Response()->Head().empty()) return true;
    FLastError = AClient.Connected()
                     ? "no answer from " + AURL + " within " + std::to_string(FReadTimeout) + " ms: the read timed out"
                     : "the server closed the connection to " + AURL + " without an answer";
    return false;
}

void TvqFilesClient::SetFailure(const std::string& AURL, const std::exception& E) {
    FLastError = vqFilesClient::FailureText(AURL, E.what());
}

bool TvqFilesClient::ReadError(const TDON_Value* Answer) {
    if (Answer == nullptr || Answer->FindItem("type") == nullptr || !rtl::SameText(Member(Answer, "type"), "error"))
        return false;
    FLastState = Member(Answer, "state");
    FLastError = Member(Answer, "message");
    return true;
}

TvqFileInfo TvqFilesClient::ReadFileAnswer(const std::string& ADefaultError) {
    TvqFileInfo info = Failed();
    info.Raw = FRespondText;
    const std::unique_ptr<TDON_Value> answer = ParseAnswer(FRespondText);
    if (ReadError(answer.get())) {
        ReadEntry(answer.get(), info);
        info.State = FLastState == "409" ? ftsErrOverwrite : ftsErrFail;
        return info;
    }
    FLastState = Member(answer.get(), "state");
    if (rtl::SameText(FLastState, "ok") || FLastState == "200") {
        ReadEntry(answer.get(), info);
        info.State = ftsSuccess;
    } else {
        FLastError = ADefaultError;
    }
    return info;
}

bool TvqFilesClient::Login(const std::string& AUserName, const std::string& APassword) {
    FLastError.clear();
    std::string hash;
    try {
        hash = rtl::LowerCase(kvUtils::BytesToHex(kvOpenSSL::HashSHA256(APassword + "-" + PasswordSalt)));
    } catch (const Exception& e) {
        FLastError = "cannot hash password: " + e.Message();
        return false;
    }
    const std::string body = "{\"username\":" + JsonText(AUserName) + ",\"password\":" + JsonText(hash) + "}";
    if (!Send("POST", "/auth", "application/json", body)) return false;
    const std::unique_ptr<TDON_Value> answer = ParseAnswer(FRespondText);
    if (ReadError(answer.get())) return false;
    if (!answer) {
        FLastError = "invalid JSON response";
        return false;
    }
    FToken = Member(answer.get(), "token");
    FUser = Member(answer->FindItem("user"), "username");
    FLastState = Member(answer.get(), "state");
    if (!FToken.empty() && rtl::SameText(FLastState, "ok")) return true;
    FLastError = "login failed";
    return false;
}

bool TvqFilesClient::AuthStatus() {
    if (!Send("GET", "/auth", "", {})) return false;
    const std::unique_ptr<TDON_Value> answer = ParseAnswer(FRespondText);
    if (ReadError(answer.get())) return false;
    if (!answer) {
        FLastError = "invalid JSON response";
        return false;
    }
    FLastState = Member(answer.get(), "state");
    if (!rtl::SameText(FLastState, "authorized")) return false;
    FUser = Member(answer->FindItem("user"), "username");
    return true;
}

bool TvqFilesClient::List(TvqFileInfos& AFiles) {
    AFiles.clear();
    if (!Send("GET", "/files" + FolderQuery(), "", {})) return false;
    const std::unique_ptr<TDON_Value> answer = ParseAnswer(FRespondText);
    if (ReadError(answer.get())) return false;
    if (!answer) {
        FLastError = "invalid JSON response";
        return false;
    }
    const TDON_Value* files = answer->FindItem("files");
    if (files == nullptr || files->DONKind() != TDON_Value::dkArray) {
        FLastError = "missing \"files\" array in response";
        return false;
    }
    const auto* array = static_cast<const TDON_Array*>(files);
    for (Int64 i = 0; i < array->Count(); ++i) {
        TvqFileInfo info;
        ReadEntry(array->GetItem(static_cast<Integer>(i)), info);
        AFiles.push_back(info);
    }
    return true;
}

TvqFileInfo TvqFilesClient::UploadFile(const std::string& AFileName, const std::string& ARemoteName,
                                       const std::string& ANote, const std::string& AMimeType,
                                       TvqUploadOptions AOptions, const std::vector<std::string>& ACustomFields) {
    TvqFileInfo info = Failed();
    FLastError.clear();
    FLastState.clear();
    FRespondText.clear();
    if (!fs::is_regular_file(AFileName)) {
        FLastError = "file not found: " + AFileName;
        return info;
    }
    const std::string ownName = fs::path(AFileName).filename().string();
    std::string remote = ARemoteName;
    if (remote == ".") {
        remote = ownName;
    } else if (remote == "-") {
        remote = ownName;
        AOptions.Include(upUseUUID);
    } else if (remote == "*") {
        remote = kvUtils::NewUUID("");
    }
    std::string mime = AMimeType;
    if (mime.empty()) mime = TypeOf(ownName);
    if (mime.empty() && !remote.empty()) mime = TypeOf(remote);
    TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
    return UploadStream(&file, ownName, remote, ANote, mime, AOptions, ACustomFields);
}

std::string TvqFilesClient::NextBoundary() {
    ++FBoundaryCounter;
    const auto seconds = static_cast<Int64>(double(rtl::Now()) * 86400);
    return "----vq-filesclient-" + rtl::IntToHex(seconds, 8) + "-" + rtl::IntToHex(Int64(FBoundaryCounter), 8);
}

TvqFileInfo TvqFilesClient::UploadStream(TStream* AStream, const std::string& ASourceName,
                                         const std::string& ARemoteName, const std::string& ANote,
                                         const std::string& AMimeType, TvqUploadOptions AOptions,
                                         const std::vector<std::string>& ACustomFields) {
    TvqFileInfo info = Failed();
    FLastError.clear();
    FLastState.clear();
    FRespondText.clear();
    if (AStream == nullptr) {
        FLastError = "no stream to upload";
        return info;
    }
    std::string folder = rtl::Trim(FFolder);
    std::string remote = ARemoteName;
    if (const size_t slash = remote.find_last_of("/\\"); slash != std::string::npos) {
        const std::string sub = remote.substr(0, slash);
        folder = folder.empty() ? sub : folder + "/" + sub;
        remote = remote.substr(slash + 1);
    }
    if (remote == "." || remote == "..") {
        FLastError = "invalid remote file name: " + remote;
        return info;
    }
    const std::string boundary = NextBoundary();
    std::string head =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + remote + "\"\r\n";
    if (!AMimeType.empty()) head += "Content-Type: " + AMimeType + "\r\n";
    head += "\r\n";
    std::string tail = "\r\n";
    if (!ASourceName.empty()) AddPart(tail, boundary, "original", ASourceName);
    if (!folder.empty()) AddPart(tail, boundary, "folder", folder);
    if (!ANote.empty()) AddPart(tail, boundary, "note", ANote);
    AddPart(tail, boundary, "overwrite", AOptions.Contains(upOverwrite) ? "1" : "0");
    AddPart(tail, boundary, "useuuid", AOptions.Contains(upUseUUID) ? "1" : "0");
    for (size_t i = 0; i + 1 < ACustomFields.size(); i += 2) {
        const std::string& name = ACustomFields[i];
        if (name.empty()) continue;
        bool reserved = false;
        for (const char* word : {"file", "folder", "overwrite", "note", "mime"})
            reserved = reserved || rtl::SameText(name, word);
        if (!reserved) AddPart(tail, boundary, name, ACustomFields[i + 1]);
    }
    tail += "--" + boundary + "--\r\n";
    // The file's bytes go from the stream to the connection a block at a
    // time, between the form's head and tail.
    TUploadBody body(std::move(head), *AStream, std::move(tail));
    if (!SendStream("/files", "multipart/form-data; boundary=" + boundary, body)) {
        info.Raw = FRespondText;
        return info;
    }
    return ReadFileAnswer("upload failed");
}

TvqFileInfo TvqFilesClient::DownloadStream(const std::string& ARemoteName, TStream& AStream) {
    TvqFileInfo info = Failed();
    FLastError.clear();
    FLastState.clear();
    FRespondText.clear();
    const std::string url = URLOf("/file/" + vqFilesClient::vqURLEncodeSegment(ARemoteName) + FolderQuery());
    TRequestClient request(FConnectTimeout, FReadTimeout, FWriteTimeout, FContext.get());
    TkvHttpClient& client = *request.Client;
    try {
        if (!client.Connect(url)) {
            FLastError = "cannot connect to " + url;
            return info;
        }
        client.Request()->PutHeader("Accept", "*/*");
        if (!FAPIKey.empty())
            client.Request()->PutHeader("X-API-Key", FAPIKey);
        else if (!FToken.empty())
            client.Request()->PutHeader("Authorization", "Bearer " + FToken);
        client.Get();
        if (!Answered(client, url)) return info;
        const TwebResponse& response = *client.Response();
        const std::string type = rtl::LowerCase(response.Header().Values("Content-Type"));
        if (type.find("json") != std::string::npos) {
            TMemoryStream received;
            client.ReceiveStream(received);
            FRespondText.assign(static_cast<const char*>(received.Memory()), static_cast<size_t>(received.Size()));
            info.Raw = FRespondText;
            const std::unique_ptr<TDON_Value> answer = ParseAnswer(FRespondText);
            if (ReadError(answer.get())) return info;
            AStream.Write(FRespondText.data(), static_cast<int32_t>(FRespondText.size()));
            info.State = ftsSuccess;
            return info;
        }
        const Integer status = response.StatusCode();
        if (status < 200 || status > 299) {
            FLastError = "the server answered " + std::to_string(status) + " for " + url;
            return info;
        }
        const Int64 expected = response.ContentLength;
        const bool gzip = kvUtils::ContainsText("gzip", response.Header().Values("Content-Encoding"));
        const Int64 received = client.ReceiveStream(AStream);
        // A body of a known length that stops short was cut off: the server
        // went away or the read timed out.
        if (expected > 0 && !gzip && received != expected) {
            FLastError = "the download of " + url + " stopped after " + std::to_string(received) + " of " +
                         std::to_string(expected) + " bytes: " +
                         (client.Connected() ? "the read timed out after " + std::to_string(FReadTimeout) + " ms"
                                             : std::string("the server closed the connection"));
            return info;
        }
    } catch (const std::exception& e) {
        SetFailure(url, e);
        return info;
    }
    info.State = ftsSuccess;
    return info;
}

TvqFileInfo TvqFilesClient::DownloadFile(const std::string& ARemoteName, const std::string& ALocalFileName) {
    // Into a new file beside the target, put in its place only when the whole
    // file arrived: a failed download leaves an older file as it was.
    TPartialFile partial{ALocalFileName + "." + kvUtils::NewUUID("") + ".part"};
    TvqFileInfo info = Failed();
    try {
        {
            TFileStream file(partial.Name, fmCreate);
            info = DownloadStream(ARemoteName, file);
        }
        if (!info.IsSuccess()) return info;
        std::error_code missing;
        const fs::file_status older = fs::status(ALocalFileName, missing);
        if (!missing) fs::permissions(partial.Name, older.permissions());
        fs::rename(partial.Name, ALocalFileName);
        partial.Kept = true;
    } catch (const std::exception& e) {
        FLastError = e.what();
        info.State = ftsErrFail;
    }
    return info;
}

TvqFileInfo TvqFilesClient::Delete(const std::string& ARemoteName) {
    if (!Send("DELETE", "/file/" + vqFilesClient::vqURLEncodeSegment(ARemoteName) + FolderQuery(), "", {})) {
        TvqFileInfo info = Failed();
        info.Raw = FRespondText;
        return info;
    }
    return ReadFileAnswer("delete failed");
}

TvqFileInfo TvqFilesClient::GetMeta(const std::string& ARemoteName) {
    std::string json;
    return GetMeta(ARemoteName, json);
}

TvqFileInfo TvqFilesClient::GetMeta(const std::string& ARemoteName, std::string& AJSON) {
    AJSON.clear();
    FLastState.clear();
    TvqFileInfo info = Failed();
    if (!Send("GET", "/meta/" + vqFilesClient::vqURLEncodeSegment(ARemoteName) + FolderQuery(), "", {})) {
        info.Raw = FRespondText;
        return info;
    }
    info.Raw = FRespondText;
    const std::unique_ptr<TDON_Value> answer = ParseAnswer(FRespondText);
    if (ReadError(answer.get())) return info;
    AJSON = FRespondText;
    if (!answer) {
        FLastError = "invalid JSON response";
        return info;
    }
    ReadEntry(answer.get(), info);
    info.State = ftsSuccess;
    return info;
}

bool TvqFilesClient::SetMeta(const std::string& ARemoteName, const std::string& AJSON) {
    if (!Send("POST", "/meta/" + vqFilesClient::vqURLEncodeSegment(ARemoteName) + FolderQuery(), "application/json",
              AJSON))
        return false;
    const std::unique_ptr<TDON_Value> answer = ParseAnswer(FRespondText);
    if (ReadError(answer.get())) return false;
    FLastState = Member(answer.get(), "state");
    if (rtl::SameText(FLastState, "ok") || FLastState == "200") return true;
    FLastError = "set meta failed";
    return false;
}

TvqFileInfo TvqFilesClient::Copy(const std::string& ARemoteName, const std::string& ANewName, bool AOverwrite) {
    FLastError.clear();
    FLastState.clear();
    std::string query = FolderQuery();
    if (!ANewName.empty()) query += (query.empty() ? "?to=" : "&to=") + vqFilesClient::vqURLEncodeSegment(ANewName);
    if (AOverwrite) query += query.empty() ? "?overwrite=1" : "&overwrite=1";
    if (!Send("POST", "/file/" + vqFilesClient::vqURLEncodeSegment(ARemoteName) + query, "", {})) {
        TvqFileInfo info = Failed();
        info.Raw = FRespondText;
        return info;
    }
    return ReadFileAnswer("copy failed");
}

namespace vqFilesClient {

std::string FailureText(const std::string& AURL, std::string_view AReason) {
    if (AReason.starts_with("SSL Connect failed"))
        return "TLS handshake with " + AURL +
               " failed: the server's certificate is not trusted or not made for this host, or it speaks no TLS";
    if (AReason.starts_with("Connect failed [#")) {
        const Integer code = rtl::StrToIntDef(AReason.substr(17, AReason.find(']') - 17), 0);
        // The socket's code is errno, or the resolver's (negative) code.
        const std::string why = code > 0 ? std::strerror(code) : code < 0 ? ::gai_strerror(code) : "failed";
        return "cannot connect to " + AURL + ": " + rtl::LowerCase(why.substr(0, 1)) + why.substr(1);
    }
    return "request to " + AURL + " failed: " + std::string(AReason);
}

std::string vqURLEncodeSegment(std::string_view S) {
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : S) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += c;
        } else {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

bool vqFindFileInfo(const TvqFileInfos& AFiles, const std::string& AName, TvqFileInfo& AInfo) {
    for (const TvqFileInfo& info : AFiles)
        if (rtl::SameText(info.Name, AName)) {
            AInfo = info;
            return true;
        }
    AInfo = TvqFileInfo();
    AInfo.State = ftsSuccess;
    return false;
}

} // namespace vqFilesClient
