#pragma once

// The data-command protocol: messages of typed headers, a free text and a
// block of raw bytes, the writer that puts them on a buffered stream and
// reads the answer back, and the client socket stream.
//
// A header value travels as text ("." decimals, "True"/"False", the bytes
// form {1,2,255}) stored as Base64 of its UTF-16LE bytes. On the wire, every
// length is a ten-byte decimal size field padded with blanks; a request line
// "Protocol=VQL;Command=Data;Password=;" and a carriage return goes before a
// request body; a body is the zlib-compressed object text of the message and
// then its raw bytes (VQL), or the message's JSON form (JSON).
//
// Number texts never depend on the process format settings: both ends write
// and read them in the invariant form.
//
// Limits. Whatever a peer claims, a reader allocates only what arrives: a size
// field over the writer's MaxSize, a body cut short, a body that is no zlib
// stream or that inflates past MaxSize raise EpdcProtocolError, after which
// the stream is out of step and must be closed.

#include "base/commons/kvStreams.h"
#include "base/net/kvClients.h"
#include "framework/engines/prmVQL.h"
#include "framework/objects/prmClasses.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlVariant.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

enum TDataHeaderType : uint8_t {
    dhtString,
    dhtInteger,
    dhtCardinal,
    dhtBoolean,
    dhtCurrency,
    dhtDouble,
    dhtDateTime,
    dhtBytes,
};
const TTypeInfo* RttiEnumTypeInfo(TDataHeaderType);

enum TDataProtocol : int { dpVQL, dpJSON };

// A body that breaks the framing: the stream cannot be read on after it.
RTL_DECLARE_EXCEPTION(EpdcProtocolError, Exception);

// Stands for a database null in header values and row buffers.
inline constexpr std::string_view sNullString = "NULL;";

namespace pdcClasses {

// The largest size field and inflated body a writer accepts unless told
// otherwise (TStreamDataWriter::SetMaxSize). A setting of the process.
inline std::atomic<Int64> MaxMessageSize{256 * 1024 * 1024};

// The wire name of a body protocol: "VQL" or "JSON".
std::string ProtocolName(TDataProtocol Protocol);
// The ten-character size field: the decimal count padded with blanks on the right.
std::string FormatSize(Int64 Size);

// The bytes form: {1,2,255}; empty text for no bytes.
std::string BytesToText(const TBytes& Bytes);
// "", "{}" and "[]" give no bytes; text in braces or brackets loses its first
// and last characters; each comma-separated piece is read as a whole number
// (a fraction is cut, no number is 0) of which the low eight bits are kept.
TBytes TextToBytes(std::string_view Text);

// The invariant number texts of the header values.
std::string FloatText(double Value);
std::string CurrencyText(Currency Value);

// The text equals "NULL;" exactly.
bool pdcIsNullString(std::string_view Text);
bool pdcIsNullString(const char16_t* Chars, Integer Length);
bool pdcIsNullString(const Byte* Bytes, Integer Length);

// The protocol's log: the debug log (in debug mode) and always the
// application log file.
void pdcLog(const std::string& Text);
void pdcLog(std::string_view Format, std::initializer_list<FormatArg> Args);
// A stopwatch on the framework's tick stack, reported in debug mode only.
void pdcLogBeginTick();
void pdcLogEndTick(const std::string& Title);
void pdcLogEndTick(std::string_view Format, std::initializer_list<FormatArg> Args);

} // namespace pdcClasses

// One header: its group (Guid), name, value text (Data, Base64 of the UTF-16LE
// text), DataSize and type.
class TStreamDataHeader : public TVQLItem {
public:
    std::string ClassName() const override { return "TStreamDataHeader"; }
    static const TPropTable Table;

    const std::string& Guid() const { return FGuid; }
    void SetGuid(const std::string& Value);
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    // The stored form: Base64 of the value's UTF-16LE text.
    const std::string& Data() const { return FData; }
    void SetData(const std::string& Value) { FData = Value; }
    Integer DataSize() const { return FDataSize; }
    void SetDataSize(Integer Value) { FDataSize = Value; }
    TDataHeaderType DataType() const { return FDataType; }
    void SetDataType(TDataHeaderType Value) { FDataType = Value; }

    // Stores the value text and its type.
    void SetValueText(std::string_view Text, TDataHeaderType Type);

    // The value text; empty when Data is no valid Base64.
    std::string AsString() const;
    // 0 when the text is no 32-bit integer.
    Integer AsInteger() const;
    // The text as a 64-bit integer (0 when it is none), kept to its low 32 bits.
    Cardinal AsCardinal() const;
    // The first character decides: 1, T, Y (any case) are True.
    bool AsBoolean() const;
    // 0 when the text is no amount.
    Currency AsCurrency() const;
    // The number read from the text's number characters; 0 when none.
    double AsDouble() const;
    TDateTime AsDateTime() const { return TDateTime(AsDouble()); }
    // By DataType; a string header holding "NULL;" is Null.
    Variant Value() const;

    // Copies group, name, stored value, size and type of another header;
    // any other object is ignored.
    virtual void Assign(const TObject* Source);

private:
    friend class TStreamDataHeaders;
    std::string FGuid;
    std::string FName;
    std::string FData;
    Integer FDataSize = 0;
    TDataHeaderType FDataType = dhtString;
    // The rename count of the list the header was last put in: its index
    // must look again when a listed header changes its group or name.
    std::shared_ptr<std::atomic<UInt64>> FListRenames;
};

// An ordered list of headers that owns them. A header is found by (group,
// name), both ignoring case; the first match wins. Past a few headers the
// look-up goes through an index by group and name, so that copying n headers
// into a list (ForceHeader, RegisterHeaders) takes time in proportion to n;
// the index is made again after any other change of the list or of a
// listed header's group or name. Look-ups from several threads at once are
// safe; a change while another thread reads is not.
class TStreamDataHeaders : public TVQLItems {
public:
    TStreamDataHeaders();
    ~TStreamDataHeaders() override;
    std::string ClassName() const override { return "TStreamDataHeaders"; }
    static const TPropTable Table;

    TStreamDataHeader* Items(Integer Index) const { return static_cast<TStreamDataHeader*>(GetItem(Index)); }
    // ForceHeader.
    TStreamDataHeader* Headers(const std::string& Group, const std::string& Name) { return ForceHeader(Group, Name); }
    TStreamDataHeader* GetHeaders(const std::string& Group, const std::string& Name) {
        return ForceHeader(Group, Name);
    }

    TStreamDataHeader* FindHeader(std::string_view Group, std::string_view Name) const;
    // FindHeader, else a new header appended.
    TStreamDataHeader* ForceHeader(const std::string& Group, const std::string& Name);

    // ForceHeader, then the value and its type; an existing header keeps its
    // position and DataSize.
    TStreamDataHeader* RegisterHeader(const std::string& Group, const std::string& Name, std::string_view Value);
    TStreamDataHeader* RegisterHeader(const std::string& Group, const std::string& Name, const std::string& Value) {
        return RegisterHeader(Group, Name, std::string_view(Value));
    }
    TStreamDataHeader* RegisterHeader(const std::string& Group, const std::string& Name, const char* Value) {
        return RegisterHeader(Group, Name, std::string_view(Value ? Value : ""));
    }
    TStreamDataHeader* RegisterHeader(const std::string& Group, const std::string& Name, Integer Value);
    TStreamDataHeader* RegisterHeader(const std::string& Group, const std::string& Name, Cardinal Value);
    TStreamDataHeader* RegisterHeader(const std::string& Group, const std::string& Name, bool Value);
    TStreamDataHeader* RegisterHeader(const std::string& Group, const std::string& Name, Currency Value);
    TStreamDataHeader* RegisterHeader(const std::string& Group, const std::string& Name, double Value);
    TStreamDataHeader* RegisterHeader(const std::string& Group, const std::string& Name, TDateTime Value);
    // The type follows the variant's kind: null is "NULL;" as a string,
    // integers are dhtInteger, floats dhtDouble, a byte array dhtBytes ...
    TStreamDataHeader* RegisterHeader(const std::string& Group, const std::string& Name, const Variant& Value);
    // Group, name and the value text of another header, as a string header.
    TStreamDataHeader* RegisterHeader(const TStreamDataHeader* Header);

    // The typed value of a header; empty text, 0, False or 0.0 when it is missing.
    std::string GetAsString(std::string_view Group, std::string_view Name) const;
    Integer GetAsInteger(std::string_view Group, std::string_view Name) const;
    Cardinal GetAsCardinal(std::string_view Group, std::string_view Name) const;
    bool GetAsBoolean(std::string_view Group, std::string_view Name) const;
    Currency GetAsCurrency(std::string_view Group, std::string_view Name) const;
    double GetAsDouble(std::string_view Group, std::string_view Name) const;
    TDateTime GetAsDateTime(std::string_view Group, std::string_view Name) const;

    // Registers ("System", "Error", Message), then DoSysError.
    TStreamDataHeader* SysError(const std::string& Message);
    TStreamDataHeader* SysError(std::string_view Format, std::initializer_list<FormatArg> Args);
    // Registers ("Warning", Name, Text).
    TStreamDataHeader* SysWarning(const std::string& Name, const std::string& Text);

    // The JSON form: "Items" (one object per header with Guid, Name, the
    // plain value text as Data, DataSize and DataType), then DoMakeJSON.
    std::unique_ptr<TJSONObject> MakeJSON();
    // Appends one header per element of "Items" of a UTF-8 JSON object, then
    // DoLoadJSON. Bytes that are no JSON load nothing; JSON whose top value
    // is no object raises EInvalidCast.
    void LoadJSON(const Byte* Bytes, Int64 Count);

protected:
    virtual void DoSysError(const std::string& /*Message*/) {}
    virtual void DoMakeJSON(TJSONObject* /*Json*/) {}
    virtual void DoLoadJSON(const TJSONObject* /*Json*/) {}
    // Every element of the object text is a header.
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
    // A header put in the list reports its renames to the list's index.
    void Inserted(Integer Index, TVQLItem* Item) override;
    // Any change of the list sets the index aside (but one's own append).
    void Update() override;

private:
    // Below this count a look-up walks the list.
    static constexpr Integer IndexFrom = 16;
    struct TIndex;
    // Under FIndexLock: the index, made again when it is out of date.
    TIndex& CurrentIndex() const;
    TStreamDataHeader* FindInList(std::string_view Group, std::string_view Name) const;
    // Through the index, Key being IndexKey(Group, Name).
    TStreamDataHeader* FindIndexed(const std::string& Key, std::string_view Group, std::string_view Name) const;

    std::shared_ptr<std::atomic<UInt64>> FRenames = std::make_shared<std::atomic<UInt64>>(0);
    mutable std::mutex FIndexLock;
    mutable std::unique_ptr<TIndex> FIndex;
    mutable std::atomic<bool> FIndexStale{true};
    bool FAppending = false; // ForceHeader adds to the index itself
};

// One message: the command name ("OK" or "Error" in an answer), a free text,
// the headers and a block of raw bytes. Made with rtl::New, it starts with the
// system headers ("System", "Version") and ("System", "Compressed").
class TStreamData : public TStreamDataHeaders {
public:
    TStreamData();
    ~TStreamData() override;
    std::string ClassName() const override { return "TStreamData"; }
    static const TPropTable Table;
    void Created() override;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Data() const { return FData; }
    void SetData(const std::string& Value) { FData = Value; }
    TprmBuffer& Buffer() const { return *FBuffer; }

    // Registers the system headers, then DoInit.
    void Init();
    // Removes every header and empties Name, Data and Buffer.
    void Clear() override;
    // Name is "OK", ignoring case.
    bool IsOK() const;
    // ("System", "Error").
    std::string SysErrorText() const { return GetAsString("System", "Error"); }
    // Copies of the headers of a group, in order.
    std::unique_ptr<TStreamDataHeaders> EnumHeaders(std::string_view Group) const;
    void EnumHeaders(std::string_view Group, TStreamDataHeaders& List) const;
    // For each header of the list: ForceHeader, then Assign. Nothing for nullptr.
    void RegisterHeaders(const TStreamDataHeaders* List);

protected:
    virtual void DoInit() {}
    // An error makes the message an error answer.
    void DoSysError(const std::string& Message) override;
    // "Buffer" as Base64 when the buffer holds bytes.
    void DoMakeJSON(TJSONObject* Json) override;
    // The buffer from "Buffer" (emptied when it is missing).
    void DoLoadJSON(const TJSONObject* Json) override;

private:
    std::string FName;
    std::string FData;
    std::unique_ptr<TprmBuffer> FBuffer;
};

class TpdcClientSocketStream;

// A message bound to a buffered stream and a body protocol. A client sends
// it with WriteData and finds the answer in Response; a server reads a
// request body into Response (ReadResponse) and writes answers with
// WriteResponse and WriteError. All writers over one stream share one lock
// (the stream's monitor), which WriteData holds for request and answer.
class TStreamDataWriter : public TStreamData {
public:
    TStreamDataWriter(TkvBufferStream& AStream, TDataProtocol AProtocol);
    TStreamDataWriter(std::unique_ptr<TkvBufferStream> AStream, TDataProtocol AProtocol);
    ~TStreamDataWriter() override;
    std::string ClassName() const override { return "TStreamDataWriter"; }
    static const TPropTable Table;

    TkvBufferStream& Stream() const { return *FStream; }
    // The writer frees the stream.
    bool FreeStream() const { return static_cast<bool>(FOwnedStream); }
    TDataProtocol Protocol() const { return FProtocol; }
    void SetProtocol(TDataProtocol Value) { FProtocol = Value; }
    TStreamData& Response() const { return *FResponse; }
    // The stream when it is a client socket stream, else nullptr.
    TpdcClientSocketStream* pdcStream() const;
    // The largest size field and inflated body read (pdcClasses::MaxMessageSize).
    Int64 MaxSize() const { return FMaxSize; }
    void SetMaxSize(Int64 Value) { FMaxSize = Value; }

    // Under the stream's lock: sends the message as command "Data" and reads
    // the answer into Response.
    void WriteData();
    // Writes the body alone; reads nothing.
    void WriteResponse();
    // Logs the message, names the message "Error" with ("System", "Error"),
    // then WriteResponse.
    void WriteError(const std::string& Message);
    // The request line for a command (none when empty), the body, and for a
    // command the answer.
    void WriteXResponse(const std::string& Command);
    // Reads one body into Response. A size field of 0 or no number raises
    // EpdcProtocolError "stream size = 0"; see the limits at the top.
    void ReadResponse();

    // The stream's monitor, shared by every writer over the stream.
    void Enter();
    void Leave();

    void DoWriteSize(Int64 Size);
    // 0 when the ten bytes are no decimal number.
    Int64 DoReadSize();
    void DoWriteAnsi(std::string_view Text);
    void DoWriteBytes(const void* Bytes, Integer Count);
    void DoWriteBytes(const TBytes& Bytes) { DoWriteBytes(Bytes.data(), static_cast<Integer>(Bytes.size())); }
    TBytes DoReadString(Integer Count);
    Integer DoReadStream(TStream& Target, Integer Count);
    Byte DoReadChar();
    void DoWriteByte(Byte Value);
    void DoWriteUtf8(std::string_view Text);
    void DoWriteStream(TStream& Source);

private:
    void WriteBody(std::string Head);
    // Up to Size bytes as they come, never more memory than arrived.
    TBytes ReadBlock(Int64 Size);
    Int64 ReadCheckedSize();

    TkvBufferStream* FStream;
    std::unique_ptr<TkvBufferStream> FOwnedStream;
    std::unique_ptr<TStreamData> FResponse;
    TDataProtocol FProtocol;
    Int64 FMaxSize;
};

// Writers over any buffered stream.
struct TStreamDataHelper {
    static std::unique_ptr<TStreamDataWriter> CreateStreamData(TkvBufferStream& Stream, TDataProtocol Protocol = dpVQL);
    // The writer frees the stream.
    static std::unique_ptr<TStreamDataWriter> CreateStreamData(std::unique_ptr<TkvBufferStream> Stream,
                                                               TDataProtocol Protocol = dpVQL);
};

// The TCP stream of a client of a data-command server. HID tells streams
// apart (in a pool of open streams): a number of the process, different for
// every stream.
class TpdcClientSocketStream : public TkvClientSocket {
public:
    // Does not connect; the caller calls Connect.
    TpdcClientSocketStream(const std::string& AAddress, const std::string& APort);
    std::string ClassName() const override { return "TpdcClientSocketStream"; }

    UInt64 HID() const { return FHID; }

private:
    UInt64 FHID;
};
