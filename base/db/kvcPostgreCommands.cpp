// The PostgreSQL engine: commands, cursors, columns, fields and parameters.

#include "base/db/kvcPostgre.h"
#include "base/db/kvcPGDeferredDrops.h"

#include <sys/socket.h>

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <utility>
#include <variant>

namespace pq = kvcPGHeader;

namespace {

// Server type codes.
constexpr int32_t kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26;
constexpr int32_t kFloat4 = 700, kFloat8 = 701, kMoney = 790, kNumeric = 1700;
constexpr int32_t kDate = 1082, kTime = 1083, kTimestamp = 1114;

TkvDataType DataTypeOf(int32_t PGType, TkvDataType Default) {
    switch (PGType) {
    case kBool:
        return dtBoolean;
    case kInt8:
    case kInt2:
    case kInt4:
    case kOid:
        return dtInteger;
    case kFloat4:
    case kFloat8:
    case kMoney:
    case kNumeric:
        return dtCurrency;
    case kDate:
        return dtDate;
    case kTime:
    case kTimestamp:
        return dtDateTime;
    default:
        return Default;
    }
}

// A double in the shortest form that reads back to the same value.
std::string DoubleText(double Value) {
    if (std::isnan(Value)) return "NaN";
    if (std::isinf(Value)) return Value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), Value);
    return std::string(buffer, end);
}

std::string ByteaText(const TBytes& Bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + Bytes.size() * 2);
    for (const uint8_t b : Bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

// A value as the server reads it in text format; the same text is what a
// written field keeps.
std::string ValueText(const Variant& Value) {
    return std::visit(
        [&Value](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, double>)
                return DoubleText(held);
            else if constexpr (std::is_same_v<T, Currency>)
                return rtl::CurrToStr(held, rtl::InvariantFormatSettings());
            else if constexpr (std::is_same_v<T, TDateTime>)
                return kvcPostgre::TimestampText(held);
            else if constexpr (std::is_same_v<T, bool>)
                return held ? "true" : "false";
            else if constexpr (std::is_same_v<T, TBytes>)
                return ByteaText(held);
            else
                return Value.AsString();
        },
        Value.Value());
}

// Text cut to at most Size bytes without splitting a character.
std::string CutText(std::string Text, size_t Size) {
    if (Text.size() <= Size) return Text;
    size_t end = Size;
    while (end > 0 && (static_cast<unsigned char>(Text[end]) & 0xC0) == 0x80)
        --end;
    Text.resize(end);
    return Text;
}

// The server writes integers as plain decimal digits: those are read here at
// once, anything else (or out of range) by the general routine.
template <typename T> bool FastDecimal(std::string_view Text, T& Value) {
    if (Text.empty() || Text.size() > 20) return false;
    const char* end = Text.data() + Text.size();
    const auto [stop, error] = std::from_chars(Text.data(), end, Value);
    return error == std::errc() && stop == end;
}

// A numeric value with at most 14 whole and 4 decimal digits, as the server
// writes numeric(18,4) and smaller, read exactly; false for anything else.
bool FastCurrency(std::string_view Text, Currency& Value) {
    const bool negative = !Text.empty() && Text.front() == '-';
    if (negative) Text.remove_prefix(1);
    const size_t point = Text.find('.');
    const std::string_view whole = Text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : Text.substr(point + 1);
    if (whole.empty() || whole.size() > 14 || fraction.size() > 4 ||
        (point != std::string_view::npos && fraction.empty()))
        return false;
    int64_t raw = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return false;
        raw = raw * 10 + (c - '0');
    }
    size_t digits = 0;
    for (const char c : fraction) {
        if (c < '0' || c > '9') return false;
        raw = raw * 10 + (c - '0');
        ++digits;
    }
    for (; digits < 4; ++digits)
        raw *= 10;
    Value = Currency::FromRaw(negative ? -raw : raw);
    return true;
}

int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

bool IsOctal(char C) {
    return C >= '0' && C <= '7';
}

// The bytes of a bytea value in the server's hex ("\x0a1b") or escape
// ("a\\b\001") output.
TBytes DecodeBytea(std::string_view Text) {
    TBytes bytes;
    if (Text.size() >= 2 && Text[0] == '\\' && Text[1] == 'x') {
        bytes.reserve((Text.size() - 2) / 2);
        for (size_t i = 2; i + 1 < Text.size(); i += 2) {
            const int high = HexDigit(Text[i]), low = HexDigit(Text[i + 1]);
            if (high < 0 || low < 0) throw EkvcException("Postgre bytea value is not readable");
            bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        }
        return bytes;
    }
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\\') {
            bytes.push_back(static_cast<uint8_t>(Text[i]));
        } else if (i + 1 < Text.size() && Text[i + 1] == '\\') {
            bytes.push_back('\\');
            ++i;
        } else if (i + 3 < Text.size() && IsOctal(Text[i + 1]) && IsOctal(Text[i + 2]) && IsOctal(Text[i + 3])) {
            bytes.push_back(
                static_cast<uint8_t>((Text[i + 1] - '0') * 64 + (Text[i + 2] - '0') * 8 + (Text[i + 3] - '0')));
            i += 3;
        } else {
            throw EkvcException("Postgre bytea value is not readable");
        }
    }
    return bytes;
}

} // namespace

// --- columns ------------------------------------------------------------------------------

void TkvcPGColumn::SetPGType(int32_t Value) {
    FPGType = Value;
    SetDataType(DataTypeOf(Value, DataType()));
}

TkvcPGColumn* TkvcPGColumns::Add(const std::string& Name, int32_t PGType, int32_t Size) {
    auto* column = static_cast<TkvcPGColumn*>(
        TkvcColumns::Add(static_cast<Integer>(Count()), Name, dtUnknown, TkvcColumnClass::Of<TkvcPGColumn>()));
    column->SetPGType(PGType);
    column->SetFieldSize(Size);
    return column;
}

// --- fields -------------------------------------------------------------------------------

void TkvcPostgreField::SetData(const char* Data, int32_t DataLen, bool IsNull) {
    FData = IsNull ? nullptr : Data;
    FDataLen = IsNull ? 0 : DataLen;
    FIsNull = IsNull;
    FValue.clear();
}

std::string_view TkvcPostgreField::Text() const {
    if (FIsNull) return {};
    if (FData != nullptr) return std::string_view(FData, static_cast<size_t>(FDataLen));
    return FValue;
}

std::string TkvcPostgreField::GetAsString() const {
    return std::string(Text());
}

bool TkvcPostgreField::GetAsBoolean() const {
    const std::string_view text = Text();
    return !text.empty() && std::string_view("1TYty").find(text.front()) != std::string_view::npos;
}

Integer TkvcPostgreField::GetAsInteger() const {
    Integer value = 0;
    if (FastDecimal(Text(), value)) return value;
    return rtl::TryStrToInt(Text(), value) ? value : 0;
}

Int64 TkvcPostgreField::GetAsInt64() const {
    Int64 value = 0;
    if (FastDecimal(Text(), value)) return value;
    return rtl::TryStrToInt64(Text(), value) ? value : 0;
}

double TkvcPostgreField::GetAsDouble() const {
    double value = 0;
    return rtl::TryStrToFloat(Text(), value, rtl::InvariantFormatSettings()) ? value : 0;
}

Currency TkvcPostgreField::GetAsCurrency() const {
    Currency value;
    if (FastCurrency(Text(), value)) return value;
    return rtl::TryStrToCurr(Text(), value, rtl::InvariantFormatSettings()) ? value : Currency();
}

TDateTime TkvcPostgreField::GetAsDateTime() const {
    const std::string_view text = Text();
    if (text.empty()) return TDateTime(0.0);
    return kvcPostgre::ParseTimestamp(text);
}

TDateTime TkvcPostgreField::GetAsDate() const {
    return rtl::DateOf(GetAsDateTime());
}

TDateTime TkvcPostgreField::GetAsTime() const {
    return rtl::TimeOf(GetAsDateTime());
}

TBytes TkvcPostgreField::GetAsBytes() const {
    const std::string_view text = Text();
    const auto* column = dynamic_cast<const TkvcPGColumn*>(Column());
    if (column != nullptr && column->PGType() == kBytea) return DecodeBytea(text);
    return TBytes(text.begin(), text.end());
}

Variant TkvcPostgreField::GetValue() const {
    if (FIsNull) return Variant::Null();
    return Variant(std::string(Text()));
}

void TkvcPostgreField::SetValue(const Variant& Value) {
    FData = nullptr;
    FDataLen = 0;
    FIsNull = Value.IsNull();
    FValue = FIsNull ? std::string() : ValueText(Value);
}

void TkvcPostgreField::SetIsNull(bool Value) {
    if (Value) {
        SetData(nullptr, 0, true);
    } else if (FIsNull) {
        FIsNull = false;
    }
}

bool TkvcPostgreFields::IsNull() const {
    for (const TkvcField* field : *this)
        if (!field->GetIsNull()) return false;
    return true;
}

void TkvcPostgreFields::Detach() {
    for (TkvcField* field : *this)
        if (auto* pg = dynamic_cast<TkvcPostgreField*>(field)) pg->SetData(nullptr, 0, true);
}

std::unique_ptr<TkvcField> TkvcPostgreFields::DoCreateField(TkvcColumn* Column) {
    auto field = rtl::New<TkvcPostgreField>(Column);
    if (Column != nullptr) field->SetDataType(Column->DataType());
    return field;
}

// --- parameters ------------------------------------------------------------------------------

void TkvcPostgreParam::SetValue(const Variant& Value) {
    const auto& held = Value.Value();
    const bool zeroDate = std::holds_alternative<TDateTime>(held) && std::get<TDateTime>(held).Value == 0.0;
    const bool emptyText = std::holds_alternative<std::string>(held) && std::get<std::string>(held).empty();
    TkvcVariantParam::SetValue(zeroDate || emptyText ? Variant::Null() : Value);
}

// --- the command base ----------------------------------------------------------------------------

TkvcPGTransaction* TkvcCustomPGCommand::Transaction() const {
    TkvcTransaction* transaction = TkvcSQLCommand::Transaction();
    if (transaction == nullptr) return nullptr;
    auto* pg = dynamic_cast<TkvcPGTransaction*>(transaction);
    if (pg == nullptr) throw EInvalidCast("The transaction of a PostgreSQL command is " + transaction->ClassName());
    return pg;
}

TkvcPGConnection* TkvcCustomPGCommand::Connection() const {
    const TkvcPGTransaction* transaction = Transaction();
    return transaction ? transaction->Connection() : nullptr;
}

TkvcPGParamValues TkvcCustomPGCommand::CreateParamValues() const {
    TkvcPGParamValues values;
    FillParamValues(values);
    return values;
}

namespace {

// The integer a value holds (32 or 64 bits); false for any other kind.
bool HeldInteger(const Variant& Value, int64_t& Held) {
    if (const auto* held = std::get_if<int32_t>(&Value.Value())) {
        Held = *held;
        return true;
    }
    if (const auto* held64 = std::get_if<int64_t>(&Value.Value())) {
        Held = *held64;
        return true;
    }
    return false;
}

// An integer value in decimal digits; empty for any other kind.
std::string IntegerText(const Variant& Value) {
    int64_t held = 0;
    if (!HeldInteger(Value, held)) return {};
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof(digits), held).ptr);
}

// Text travels zero-terminated: a zero inside would cut it silently.
void CheckNoZero(std::string_view Text, const TkvcParam& Param) {
    if (Text.find('\0') != std::string_view::npos)
        throw EkvcException("Postgre parameter " + Param.GetName() + " holds a zero character");
}

// The text of a parameter's value as it travels (nullptr for NULL): a text
// value straight from the parameter, any other formatted into Scratch.
// Values are read through the parameter's virtual accessors unless it is
// exactly the engine's own parameter, whose stored value is read in place.
const char* ParamText(const TkvcParam* Param, bool Truncate, std::string& Scratch) {
    if (Param == nullptr) return nullptr;
    const auto* pgParam = typeid(*Param) == typeid(TkvcPostgreParam) ? static_cast<const TkvcPostgreParam*>(Param)
                                                                     : dynamic_cast<const TkvcPostgreParam*>(Param);
    const size_t limit = Truncate && pgParam != nullptr && pgParam->FieldSize() > 0
                             ? static_cast<size_t>(pgParam->FieldSize())
                             : std::string::npos;
    if (typeid(*Param) == typeid(TkvcPostgreParam)) {
        const Variant& value = pgParam->StoredValue();
        if (!value.IsAssigned()) return nullptr;
        if (const auto* text = std::get_if<std::string>(&value.Value())) {
            CheckNoZero(*text, *Param);
            if (text->size() <= limit) return text->c_str();
            Scratch = CutText(*text, limit);
            return Scratch.c_str();
        }
        Scratch = IntegerText(value);
        if (Scratch.empty()) Scratch = ValueText(value);
        return Scratch.c_str();
    }
    if (Param->GetIsNull()) return nullptr;
    const Variant value = Param->GetValue();
    if (!value.IsAssigned()) return nullptr;
    Scratch = ValueText(value);
    CheckNoZero(Scratch, *Param);
    if (Scratch.size() > limit && std::holds_alternative<std::string>(value.Value()))
        Scratch = CutText(std::move(Scratch), limit);
    return Scratch.c_str();
}

// The server's type numbers of the values sent in binary form.
enum : unsigned {
    BoolOid = 16,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    Float8Oid = 701,
    TimestampOid = 1114,
    NumericOid = 1700
};

void PutBigEndian(std::string& Out, uint64_t Value, size_t Size) {
    Out.resize(Size);
    for (size_t i = 0; i < Size; ++i)
        Out[i] = static_cast<char>(Value >> (8 * (Size - 1 - i)));
}

// A timestamp as the server keeps it: microseconds from 2000-01-01, from
// the same parts (to the millisecond) that TimestampText writes.
int64_t TimestampMicroseconds(TDateTime Value) {
    Word year, month, day, hour, minute, second, milliSecond;
    rtl::DecodeDateTime(Value, year, month, day, hour, minute, second, milliSecond);
    static const double serverEpoch = rtl::EncodeDate(2000, 1, 1);
    const auto days = static_cast<int64_t>(rtl::EncodeDate(year, month, day) - serverEpoch);
    const int64_t seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
    return seconds * 1000000 + int64_t(milliSecond) * 1000;
}

// A currency as the server's numeric: groups of four decimal digits from
// the most significant, the weight of the first group, the sign and as many
// decimals as the text CurrToStr makes (trailing zeros dropped).
void PutNumeric(std::string& Out, Currency Value) {
    const int64_t raw = Value.Raw();
    const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    uint64_t whole = magnitude / Currency::Scale;
    const auto fraction = static_cast<uint16_t>(magnitude % Currency::Scale);
    uint16_t groups[8];
    int count = 0;
    for (; whole != 0; whole /= 10000)
        groups[count++] = static_cast<uint16_t>(whole % 10000);
    std::reverse(groups, groups + count);
    const int weight = count - 1;
    groups[count++] = fraction;
    int16_t decimals = 4;
    for (uint16_t rest = fraction; decimals > 0 && rest % 10 == 0; rest /= 10)
        --decimals;
    while (count > 0 && groups[count - 1] == 0)
        --count;
    const auto put16 = [&Out](size_t At, int Value) {
        Out[At] = static_cast<char>((Value >> 8) & 0xFF);
        Out[At + 1] = static_cast<char>(Value & 0xFF);
    };
    Out.resize(8 + 2 * static_cast<size_t>(count));
    put16(0, count);
    put16(2, count == 0 ? 0 : weight);
    put16(4, raw < 0 ? 0x4000 : 0);
    put16(6, decimals);
    for (int i = 0; i < count; ++i)
        put16(8 + 2 * static_cast<size_t>(i), groups[i]);
}

// The value of an engine parameter in the binary form of the server's type
// Oid, into Out; false (Out untouched) when it goes as text: another kind of
// value or type, or an integer out of the type's range (the server then
// refuses its text as it always did).
bool PutBinary(const Variant& Value, unsigned Oid, std::string& Out) {
    int64_t held = 0;
    switch (Oid) {
    case Int8Oid:
        if (!HeldInteger(Value, held)) return false;
        PutBigEndian(Out, static_cast<uint64_t>(held), 8);
        return true;
    case Int4Oid:
        if (!HeldInteger(Value, held) || held < INT32_MIN || held > INT32_MAX) return false;
        PutBigEndian(Out, static_cast<uint32_t>(held), 4);
        return true;
    case Int2Oid:
        if (!HeldInteger(Value, held) || held < INT16_MIN || held > INT16_MAX) return false;
        PutBigEndian(Out, static_cast<uint16_t>(held), 2);
        return true;
    case BoolOid:
        if (const auto* flag = std::get_if<bool>(&Value.Value())) {
            Out.assign(1, *flag ? '\1' : '\0');
            return true;
        }
        return false;
    case Float8Oid:
        if (const auto* number = std::get_if<double>(&Value.Value())) {
            PutBigEndian(Out, std::bit_cast<uint64_t>(*number), 8);
            return true;
        }
        return false;
    case NumericOid:
        if (const auto* amount = std::get_if<Currency>(&Value.Value())) {
            PutNumeric(Out, *amount);
            return true;
        }
        return false;
    case TimestampOid:
        if (const auto* stamp = std::get_if<TDateTime>(&Value.Value())) {
            PutBigEndian(Out, static_cast<uint64_t>(TimestampMicroseconds(*stamp)), 8);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace

void TkvcCustomPGCommand::FillParamValues(TkvcPGParamValues& Values, const std::vector<unsigned>* ParamTypes) const {
    const TkvcBinds& binds = Binds();
    const size_t count = static_cast<size_t>(binds.Count());
    const bool truncate = Options().Contains(cmoTruncate);
    const bool typed = ParamTypes != nullptr && ParamTypes->size() == count;
    Values.FTexts.resize(count);
    Values.FPointers.resize(count);
    Values.FBinary = false;
    if (typed) {
        Values.FLengths.assign(count, 0);
        Values.FFormats.assign(count, 0);
    }
    for (size_t i = 0; i < count; ++i) {
        const TkvcParam* param = binds.Items(static_cast<Int64>(i))->Param();
        // Only the engine's own parameter, whose stored value is read in
        // place; any other keeps the text its accessors give.
        if (typed && param != nullptr && typeid(*param) == typeid(TkvcPostgreParam)) {
            const Variant& value = static_cast<const TkvcPostgreParam*>(param)->StoredValue();
            if (value.IsAssigned() && PutBinary(value, (*ParamTypes)[i], Values.FTexts[i])) {
                Values.FPointers[i] = Values.FTexts[i].data();
                Values.FLengths[i] = static_cast<int>(Values.FTexts[i].size());
                Values.FFormats[i] = 1;
                Values.FBinary = true;
                continue;
            }
        }
        Values.FPointers[i] = ParamText(param, truncate, Values.FTexts[i]);
    }
}

std::unique_ptr<TkvcFields> TkvcCustomPGCommand::CreateFields(TkvcColumns* Columns) {
    auto fields = rtl::New<TkvcPostgreFields>(Columns, this);
    for (TkvcColumn* column : *Columns)
        fields->Add(column);
    return fields;
}

void TkvcCustomPGCommand::FetchFields(PGresult* Result) {
    TkvcPGColumns& columns = Columns();
    columns.Clear();
    const int count = pq::PQnfields(Result);
    for (int i = 0; i < count; ++i) {
        const std::string received = kvUtils::DequoteStr(pq::PQfname(Result, i));
        std::string name = received;
        for (int n = 1; columns.Find(name) != nullptr; ++n)
            name = received + "_" + std::to_string(n);
        columns.Add(name, static_cast<int32_t>(pq::PQftype(Result, i)), pq::PQfsize(Result, i));
    }
    SetFields(CreateFields(&columns));
}

void TkvcCustomPGCommand::FetchValues(PGresult* Result, int Row) {
    TkvcFields* fields = Fields();
    if (fields == nullptr) return;
    for (Int64 i = 0; i < fields->Count(); ++i) {
        auto* field = static_cast<TkvcPostgreField*>(fields->Items(i));
        const int column = static_cast<int>(i);
        if (pq::PQgetisnull(Result, Row, column))
            field->SetData(nullptr, 0, true);
        else
            field->SetData(pq::PQgetvalue(Result, Row, column), pq::PQgetlength(Result, Row, column), false);
    }
}

void TkvcCustomPGCommand::DetachFields() {
    if (auto* fields = dynamic_cast<TkvcPostgreFields*>(Fields())) fields->Detach();
}

void TkvcCustomPGCommand::ReleaseResult(PGresult*& Result) {
    if (Result == nullptr) return;
    DetachFields();
    TkvcPGConnection* connection = nullptr;
    try {
        connection = Connection();
    } catch (...) {
    }
    if (connection != nullptr) {
        connection->ClearStatement(Result);
    } else {
        pq::PQclear(Result);
        Result = nullptr;
    }
}

PGconn* TkvcCustomPGCommand::WaitingSession(bool Raise) {
    TkvcPGTransaction* transaction = Transaction();
    TkvcPGConnection* connection = transaction != nullptr ? transaction->Connection() : nullptr;
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    PGconn* session = transaction->GetDBHandle();
    connection->FinishPipeline(session, Raise);
    kvcPostgre::DropDeferredStatements(*connection, session, transaction->SessionSerial());
    return session;
}

void TkvcCustomPGCommand::SetHandle(const std::string& Value) {
    FHandle = Value;
    TkvcPGTransaction* transaction = Value.empty() ? nullptr : Transaction();
    FHandleSession = transaction != nullptr ? transaction->SessionSerial() : 0;
}

bool TkvcCustomPGCommand::PreparedOnOtherSession() const {
    if (FHandle.empty()) return false;
    const TkvcPGTransaction* transaction = Transaction();
    return transaction == nullptr || transaction->SessionSerial() != FHandleSession;
}

void TkvcCustomPGCommand::PrepareAgainOnNewSession() {
    if (!PreparedOnOtherSession()) return;
    SetHandle({});
    DoPrepare();
}

void TkvcCustomPGCommand::DeallocateStatement() {
    if (FHandle.empty()) return;
    // The session the statement was prepared on took it along when it went.
    if (PreparedOnOtherSession()) {
        SetHandle({});
        return;
    }
    try {
        TkvcPGTransaction* transaction = Transaction();
        TkvcPGConnection* connection = transaction ? transaction->Connection() : nullptr;
        if (connection != nullptr && connection->Connected() && !connection->UseLock() && !rtl::IsMainThread()) {
            // A worker freeing what the main thread made (a closed report)
            // must not call on a session the main thread may be using.
            kvcPostgre::DeferDeallocate(transaction->SessionSerial(), FHandle);
        } else if (connection != nullptr && connection->Connected()) {
            // Errors still pipelined wait for a call that may raise them.
            PGconn* session = WaitingSession(false);
            auto lock = connection->LockCalls();
            pq::PQclear(pq::PQexec(session, ("deallocate " + FHandle).c_str()));
        }
    } catch (...) {
        // A statement that cannot be dropped dies with its session.
    }
    SetHandle({});
}

void TkvcCustomPGCommand::DoUnprepare() {
    TkvcSQLCommand::DoUnprepare();
    DeallocateStatement();
}

void TkvcCustomPGCommand::BeforePGDestruction() {
    // A command prepared but never run holds a server statement too.
    if (!GetActive() && Prepared()) DeallocateStatement();
    BeforeDestruction();
}

// --- the ordinary command ---------------------------------------------------------------------------

// The rows of a stream, read on a thread of its own (the reader) as the
// server sends them and handed to the command in blocks: the first row as the
// result it came in (its columns make the fields), every later one as its
// values in a block's buffer (each value's offset and length, -1 for null),
// then the result that ended the stream. The reader alone calls on the
// session while it runs; Join waits for it to have read everything.
struct TkvcPGCommand::TStream {
    static constexpr size_t kBlockBytes = 8u << 20;

    struct TBlock {
        std::vector<char> Text;
        std::vector<uint32_t> Offsets;
        std::vector<int32_t> Lengths;
        size_t Rows = 0;
    };

    PGconn* Session = nullptr;
    std::mutex Lock;
    std::condition_variable Changed;
    // Guarded by Lock.
    PGresult* First = nullptr;
    std::deque<std::unique_ptr<TBlock>> Blocks;
    PGresult* End = nullptr;
    bool Finished = false;
    bool Lost = false;
    // Set by the command: the rest is read and dropped.
    std::atomic<bool> Drop{false};
    std::thread Reader;
    // The block the command's fields point into, and its next row.
    std::unique_ptr<TBlock> Current;
    size_t Next = 0;
    int Columns = 0;

    ~TStream() {
        Join();
        if (First != nullptr) pq::PQclear(First);
        if (End != nullptr) pq::PQclear(End);
    }

    void Start() {
        try {
            Reader = std::thread([this] { Read(); });
        } catch (const std::system_error&) {
            // No thread to be had: the rows are read here, all at once.
            Read();
        }
    }

    void Join() {
        if (Reader.joinable()) Reader.join();
    }

    // The reader's loop: the first rows go over in small blocks, so that the
    // command starts early, the later ones in larger.
    void Read() noexcept {
        std::unique_ptr<TBlock> block;
        size_t capacity = 32;
        bool first = true;
        try {
            while (PGresult* result = pq::PQgetResult(Session)) {
                if (pq::PQresultStatus(result) != PGRES_SINGLE_TUPLE) {
                    const std::lock_guard lock(Lock);
                    if (End == nullptr && !Drop)
                        End = result;
                    else
                        pq::PQclear(result);
                    continue;
                }
                if (Drop) {
                    pq::PQclear(result);
                    continue;
                }
                if (first) {
                    first = false;
                    Columns = pq::PQnfields(result);
                    const std::lock_guard lock(Lock);
                    First = result;
                    Changed.notify_all();
                    continue;
                }
                if (!block) block = std::make_unique<TBlock>();
                Add(*block, result);
                pq::PQclear(result);
                // A block goes over full, or once large: its offsets are 32-bit.
                if (block->Rows >= capacity || block->Text.size() >= kBlockBytes) {
                    if (block->Rows >= capacity) capacity = std::min<size_t>(capacity * 2, 1024);
                    Hand(std::move(block));
                }
            }
        } catch (...) {
            // Out of memory: what was read is kept, the rest is lost.
            const std::lock_guard lock(Lock);
            Lost = End == nullptr;
        }
        if (block && !Drop) Hand(std::move(block));
        const std::lock_guard lock(Lock);
        Finished = true;
        Changed.notify_all();
    }

    void Add(TBlock& Block, PGresult* Row) const {
        for (int column = 0; column < Columns; ++column) {
            if (pq::PQgetisnull(Row, 0, column)) {
                Block.Offsets.push_back(0);
                Block.Lengths.push_back(-1);
                continue;
            }
            const int length = pq::PQgetlength(Row, 0, column);
            const char* value = pq::PQgetvalue(Row, 0, column);
            Block.Offsets.push_back(static_cast<uint32_t>(Block.Text.size()));
            Block.Lengths.push_back(length);
            // A value is text ending in a zero, as libpq's are.
            Block.Text.insert(Block.Text.end(), value, value + length);
            Block.Text.push_back('\0');
        }
        ++Block.Rows;
    }

    void Hand(std::unique_ptr<TBlock> Block) {
        const std::lock_guard lock(Lock);
        Blocks.push_back(std::move(Block));
        Changed.notify_all();
    }

    // The first row's result (waited for); nullptr when the stream has none.
    PGresult* TakeFirst() {
        std::unique_lock lock(Lock);
        Changed.wait(lock, [this] { return First != nullptr || Finished; });
        return std::exchange(First, nullptr);
    }

    // The next later row into the fields (waited for); false at the end.
    bool NextRow(TkvcFields* Fields) {
        if (!Current || Next >= Current->Rows) {
            std::unique_lock lock(Lock);
            Changed.wait(lock, [this] { return !Blocks.empty() || Finished; });
            if (Blocks.empty()) return false;
            // The fields leave the block before it goes.
            if (auto* fields = dynamic_cast<TkvcPostgreFields*>(Fields)) fields->Detach();
            Current = std::move(Blocks.front());
            Blocks.pop_front();
            Next = 0;
        }
        const size_t first = Next++ * static_cast<size_t>(Columns);
        if (Fields == nullptr) return true;
        const Int64 count = std::min<Int64>(Fields->Count(), Columns);
        for (Int64 i = 0; i < count; ++i) {
            auto* field = static_cast<TkvcPostgreField*>(Fields->Items(i));
            const size_t at = first + static_cast<size_t>(i);
            if (Current->Lengths[at] < 0)
                field->SetData(nullptr, 0, true);
            else
                field->SetData(Current->Text.data() + Current->Offsets[at], Current->Lengths[at], false);
        }
        return true;
    }

    // The result that ended the stream, once every row was taken.
    PGresult* TakeEnd() {
        std::unique_lock lock(Lock);
        Changed.wait(lock, [this] { return Finished; });
        return std::exchange(End, nullptr);
    }
};

TkvcPGCommand::TkvcPGCommand(TkvcTransaction* Transaction) : TkvcCustomPGCommand(Transaction) {}

TkvcPGCommand::~TkvcPGCommand() {
    BeforePGDestruction();
    // A stream the close did not reach (the command was not active to its
    // base) leaves its session free all the same.
    DrainResults();
    FStream.reset();
}

void TkvcPGCommand::ClearStatement(PGresult*& Result) {
    ReleaseResult(Result);
}

void TkvcPGCommand::ReleaseStatement() {
    ClearStatement(FStatement);
    FStatement = nullptr;
}

void TkvcPGCommand::SafeRun(const std::function<void()>& Proc) {
    TkvcPGConnection* connection = Connection();
    if (connection == nullptr) {
        Proc();
        return;
    }
    auto lock = connection->LockCalls();
    Proc();
}

// Nothing reaches the server yet: a statement run once goes as the unnamed
// statement, in the round trip of its execution.
void TkvcPGCommand::DoPrepare() {
    if (Connection() == nullptr) throw EkvcException("Connection is not connected");
    FRanUnnamed = false;
    FReturnsRows = -1;
    FParamTypes.clear();
}

void TkvcPGCommand::PrepareNamed() {
    TkvcPGConnection* connection = Connection();
    const std::string name = Transaction()->NewStatementName();
    const std::string sql = GetProcessedSQL();
    PGconn* session = WaitingSession();
    FReturnsRows = -1;
    FParamTypes.clear();
    auto lock = connection->LockCalls();
    PGresult* result = pq::PQprepare(session, name.c_str(), sql.c_str(), static_cast<int>(Binds().Count()), nullptr);
    connection->CheckResult(result, session);
    connection->ClearStatement(result);
    SetHandle(name);
}

void TkvcPGCommand::DoExecute() {
    if (FStreaming || FStatement != nullptr || FStream) InternalClose();
    TkvcPGConnection* connection = Connection();
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    PrepareAgainOnNewSession();
    // Run again: from now on the statement is named (prepared once).
    if (Handle().empty() && FRanUnnamed) PrepareNamed();
    const bool named = !Handle().empty();
    PGconn* session = Transaction()->GetDBHandle();
    // Another command's stream on the session is read ahead first.
    connection->SettleStreams(session);
    if (named && CanPipeline(session)) {
        ExecutePipelined(session);
        return;
    }
    // A statement with rows after statements still pipelined goes into the
    // pipeline behind them, before its sync: their answers and its rows come
    // in one round trip, where the sync and the statement were two. The first
    // error among them is raised (an earlier statement's leaves this one
    // unrun, as when it is raised before this one is sent). Only a statement
    // the server said returns rows (CanPipeline asked it) goes so.
    if (TkvcPGPipeline* pipeline = connection->Pipeline();
        named && !FSingleRowMode && FReturnsRows == 1 && pipeline != nullptr && pipeline->Running() &&
        !pipeline->HasError() && session == pipeline->Session()) {
        if (FStatement != nullptr) ReleaseStatement();
        FillParamValues(FValues, &FParamTypes);
        {
            auto lock = connection->LockCalls();
            if (!pq::PQsendQueryPrepared(session, Handle().c_str(), FValues.Count(), FValues.Values(),
                                         FValues.Lengths(), FValues.Formats(), ResultFormat() == mrfBinary ? 1 : 0)) {
                const std::string message = rtl::TrimRight(pq::PQerrorMessage(session));
                connection->FinishPipeline(session, false);
                throw EkvcException("Postgre command: " + message);
            }
            FTuple = 0;
            FTuples = 0;
            FPending = true;
            FPipeline = pipeline;
            pipeline->Sent(this, ++FTicket);
        }
        // Its answer, taken as the pipeline's answers are read.
        connection->FinishPipeline(session);
        if (FStatement == nullptr) throw EkvcException("Postgre command: no answer to a pipelined statement");
        HitDone(Status() != PGRES_TUPLES_OK);
        return;
    }
    WaitingSession();
    // The answer to this command's last pipelined execution, if it came.
    if (FStatement != nullptr) ReleaseStatement();
    FillParamValues(FValues, &FParamTypes);
    const TkvcPGParamValues& values = FValues;
    const int format = ResultFormat() == mrfBinary ? 1 : 0;
    const std::string unnamedSQL = named ? std::string() : GetProcessedSQL();
    FRanUnnamed = FRanUnnamed || !named;
    {
        auto lock = connection->LockCalls();
        if (!FSingleRowMode) {
            FStatement = named ? pq::PQexecPrepared(session, Handle().c_str(), values.Count(), values.Values(),
                                                    values.Lengths(), values.Formats(), format)
                               : pq::PQexecParams(session, unnamedSQL.c_str(), values.Count(), nullptr,
                                                  values.Values(), values.Lengths(), values.Formats(), format);
        } else {
            const int sent = named ? pq::PQsendQueryPrepared(session, Handle().c_str(), values.Count(),
                                                             values.Values(), values.Lengths(), values.Formats(), format)
                                   : pq::PQsendQueryParams(session, unnamedSQL.c_str(), values.Count(), nullptr,
                                                           values.Values(), values.Lengths(), values.Formats(), format);
            if (!sent) throw EkvcException("Postgre command: " + rtl::TrimRight(pq::PQerrorMessage(session)));
            pq::PQsetSingleRowMode(session);
            // The rows are read on the stream's thread; the first is waited
            // for by the first Next.
            FStream = std::make_unique<TStream>();
            FStream->Session = session;
            FStream->Start();
            FStreaming = true;
            FStreamSession = session;
            FStreamConnection = connection;
            connection->FStreams.push_back(this);
        }
    }
    if (FStreaming) {
        SetStatus(PGRES_EMPTY_QUERY);
        FTuple = 0;
        FTuples = 0;
        return;
    }
    SetStatus(pq::PQresultStatus(FStatement));
    HitDone(FStatement == nullptr || Status() != PGRES_TUPLES_OK);
    FTuple = 0;
    FTuples = FStatement != nullptr ? pq::PQntuples(FStatement) : 0;
    if (FStatement == nullptr) return;
    const rtl::TScopeFail close([this]() noexcept { InternalClose(); });
    connection->CheckResult(FStatement, session);
}

// Pipelined: a statement without rows, executed on the main session inside a
// server transaction of a transaction that asks for it.
bool TkvcPGCommand::CanPipeline(PGconn* Session) {
    if (FSingleRowMode) return false;
    TkvcPGTransaction* transaction = Transaction();
    TkvcPGConnection* connection = transaction->Connection();
    if (!transaction->PipelinesOn(*connection) || Session != connection->Handle()) return false;
    const TkvcPGPipeline* pipeline = connection->Pipeline();
    const bool running = pipeline != nullptr && pipeline->Running();
    if (!running && pq::PQtransactionStatus(Session) != PQTRANS_INTRANS) return false;
    // libpq refuses the server's description of a statement with more
    // parameters than this (the message is too long for it) and drops the
    // session: such a statement is not described, and runs one by one.
    constexpr Int64 kMostDescribedParams = 7000;
    if (FReturnsRows < 0 && Binds().Count() > kMostDescribedParams) return false;
    if (FReturnsRows < 0) {
        // Asked once per prepared statement; the answer must be waited for.
        PGconn* session = WaitingSession();
        auto lock = connection->LockCalls();
        PGresult* described = pq::PQdescribePrepared(session, Handle().c_str());
        connection->CheckResult(described, session);
        FReturnsRows = pq::PQnfields(described) > 0 ? 1 : 0;
        FParamTypes.resize(static_cast<size_t>(std::max(0, pq::PQnparams(described))));
        for (size_t i = 0; i < FParamTypes.size(); ++i)
            FParamTypes[i] = pq::PQparamtype(described, static_cast<int>(i));
        connection->ClearStatement(described);
    }
    return FReturnsRows == 0;
}

void TkvcPGCommand::ExecutePipelined(PGconn* Session) {
    TkvcPGConnection* connection = Connection();
    FillParamValues(FValues, &FParamTypes);
    const int format = ResultFormat() == mrfBinary ? 1 : 0;
    {
        auto lock = connection->LockCalls();
        TkvcPGPipeline& pipeline = connection->MainPipeline();
        pipeline.Enter();
        if (!pq::PQsendQueryPrepared(Session, Handle().c_str(), FValues.Count(), FValues.Values(), FValues.Lengths(),
                                     FValues.Formats(), format)) {
            const std::string message = rtl::TrimRight(pq::PQerrorMessage(Session));
            connection->FinishPipeline(Session, false);
            throw EkvcException("Postgre command: " + message);
        }
        SetStatus(PGRES_EMPTY_QUERY);
        FTuple = 0;
        FTuples = 0;
        HitDone();
        FPending = true;
        FPipeline = &pipeline;
        pipeline.Sent(this, ++FTicket);
    }
    // An error read meanwhile reaches the caller now.
    if (connection->Pipeline()->HasError()) connection->FinishPipeline(Session);
}

void TkvcPGCommand::TakePipelinedResult(PGresult* Result) {
    ReleaseStatement();
    FStatement = Result;
    SetStatus(pq::PQresultStatus(Result));
    FTuple = 0;
    FTuples = pq::PQntuples(Result);
}

void TkvcPGCommand::ForgetPipelined() {
    if (!FPending) return;
    FPending = false;
    TkvcPGPipeline* pipeline = std::exchange(FPipeline, nullptr);
    if (pipeline != nullptr) pipeline->Forget(this);
}

void TkvcPGCommand::ReadAhead() {
    if (!FStreaming) return;
    // Every row is in memory once the reader has ended: the session is free.
    if (FStream) FStream->Join();
    EndStream();
}

void TkvcPGCommand::EndStream() {
    FStreaming = false;
    TkvcPGConnection* connection = std::exchange(FStreamConnection, nullptr);
    FStreamSession = nullptr;
    if (connection == nullptr) return;
    auto lock = connection->LockCalls();
    std::erase(connection->FStreams, this);
}

void TkvcPGCommand::LoseStream() {
    if (!FStreaming) return;
    if (FStream) {
        // The reader stops at once on a session cut under it; one that has
        // read its end already keeps its rows and its end, and the socket is
        // left to the session's closing.
        bool finished = false;
        {
            const std::lock_guard lock(FStream->Lock);
            finished = FStream->Finished;
        }
        FStream->Drop = true;
        if (!finished) ::shutdown(pq::PQsocket(FStreamSession), SHUT_RDWR);
        FStream->Join();
        const std::lock_guard lock(FStream->Lock);
        // An unfinished reader drops the rows it has not handed over.
        FStream->Lost = !finished || FStream->End == nullptr;
    }
    EndStream();
}

void TkvcPGCommand::DrainResults() {
    if (!FStreaming) return;
    if (FStream) {
        // The reader reads the rest and drops it.
        FStream->Drop = true;
        FStream->Join();
    }
    EndStream();
}

// The first row comes as the result it was read in; the later ones from the
// stream's blocks; then the result that ended the stream.
void TkvcPGCommand::NextSingleRow() {
    const bool first = Ready();
    if (!first) ReleaseStatement();
    TStream* stream = FStream.get();
    if (stream == nullptr) {
        HitDone();
        return;
    }
    if (first) {
        FStatement = stream->TakeFirst();
        if (FStatement != nullptr) {
            SetStatus(PGRES_SINGLE_TUPLE);
            FetchFields(FStatement);
            FetchValues(FStatement, 0);
            return;
        }
    } else if (stream->NextRow(Fields())) {
        return;
    }
    HitDone();
    DetachFields();
    FStatement = stream->TakeEnd();
    const bool lost = stream->Lost;
    // The session the rows came on (none when another call read them ahead):
    // an error is judged on it, and no session is opened for the end.
    PGconn* session = FStreamSession;
    // The reader has ended: the session is free.
    ReadAhead();
    FStream.reset();
    if (lost) throw EkvcException("Postgre lost connection with: the session was closed while the command read its rows");
    SetStatus(FStatement != nullptr ? pq::PQresultStatus(FStatement) : PGRES_EMPTY_QUERY);
    if (FStatement == nullptr) return;
    TkvcPGConnection* connection = Connection();
    if (connection != nullptr) connection->CheckResult(FStatement, session);
}

void TkvcPGCommand::DoNext() {
    if (Done()) return;
    // By the stream, not the mode, which the caller may change after Execute.
    if (FStream) {
        NextSingleRow();
        return;
    }
    if (Ready()) {
        FetchFields(FStatement);
        FTuple = 0;
    } else {
        ++FTuple;
    }
    if (FTuple >= FTuples)
        HitDone();
    else
        FetchValues(FStatement, FTuple);
}

void TkvcPGCommand::DoClose() {
    InternalClose();
}

void TkvcPGCommand::InternalClose() {
    ForgetPipelined();
    ReleaseStatement();
    DrainResults();
    if (FStream) DetachFields();
    FStream.reset();
    SetStatus(PGRES_EMPTY_QUERY);
    FTuple = 0;
}

Integer TkvcPGCommand::GetRowsChanged() {
    CheckActive();
    if (FPending) WaitingSession();
    if (FStatement == nullptr) return 0;
    Integer count = 0;
    return rtl::TryStrToInt(pq::PQcmdTuples(FStatement), count) ? count : 0;
}

// --- DDL command ------------------------------------------------------------------------------------

TkvcPGDDLCommand::~TkvcPGDDLCommand() {
    BeforePGDestruction();
}

void TkvcPGDDLCommand::DoExecute() {
    HitDone();
    TkvcPGConnection* connection = Connection();
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    connection->ExecuteOn(Transaction()->GetDBHandle(), SQL().Text());
}

// --- cursor command ---------------------------------------------------------------------------------

TkvcPGCursorCommand::~TkvcPGCursorCommand() {
    BeforePGDestruction();
}

void TkvcPGCursorCommand::ReleaseStatement() {
    ReleaseResult(FStatement);
    FStatement = nullptr;
}

void TkvcPGCursorCommand::DoPrepare() {
    TkvcPGConnection* connection = Connection();
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    const std::string name = Transaction()->NewStatementName();
    const std::string declare =
        "declare " + name + " " + (ResultFormat() == mrfBinary ? "binary" : "") + " cursor for " + GetProcessedSQL();
    PGconn* session = WaitingSession();
    auto lock = connection->LockCalls();
    PGresult* result =
        pq::PQprepare(session, name.c_str(), declare.c_str(), static_cast<int>(Binds().Count()), nullptr);
    connection->CheckResult(result, session);
    connection->ClearStatement(result);
    SetHandle(name);
}

void TkvcPGCursorCommand::DoExecute() {
    if (GetActive()) {
        ReleaseStatement();
        InternalClose();
    }
    TkvcPGConnection* connection = Connection();
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    PrepareAgainOnNewSession();
    PGconn* session = WaitingSession();
    const TkvcPGParamValues values = CreateParamValues();
    PGresult* result = nullptr;
    {
        auto lock = connection->LockCalls();
        result = pq::PQexecPrepared(session, Handle().c_str(), values.Count(), values.Values(), nullptr, nullptr, 0);
    }
    SetStatus(pq::PQresultStatus(result));
    HitDone(Status() != PGRES_COMMAND_OK);
    {
        const rtl::TScopeFail close([this]() noexcept { InternalClose(); });
        connection->CheckResult(result, session);
    }
    connection->ClearStatement(result);
    FDeclared = Status() == PGRES_COMMAND_OK;
}

void TkvcPGCursorCommand::DoNext() {
    ReleaseStatement();
    TkvcPGConnection* connection = Connection();
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    PGconn* session = WaitingSession();
    {
        auto lock = connection->LockCalls();
        FStatement = pq::PQexec(session, ("fetch in " + Handle()).c_str());
    }
    SetStatus(pq::PQresultStatus(FStatement));
    if (Status() == PGRES_TUPLES_OK && pq::PQntuples(FStatement) > 0) {
        if (Ready() || Fields() == nullptr) FetchFields(FStatement);
        FetchValues(FStatement, 0);
        return;
    }
    HitDone();
    // A failed fetch is an error, not the end of the rows.
    connection->CheckResult(FStatement, session);
}

void TkvcPGCursorCommand::DoClose() {
    ReleaseStatement();
    InternalClose();
}

void TkvcPGCursorCommand::InternalClose() {
    if (FDeclared) {
        FDeclared = false;
        // A cursor of a session that went is gone with it.
        if (PreparedOnOtherSession()) {
            SetStatus(PGRES_EMPTY_QUERY);
            return;
        }
        try {
            TkvcPGConnection* connection = Connection();
            // A worker freeing what the main thread made leaves the cursor to
            // its transaction rather than call on a session in use.
            const bool sessionMayBeBusy = connection != nullptr && !connection->UseLock() && !rtl::IsMainThread();
            if (connection != nullptr && connection->Connected() && !sessionMayBeBusy) {
                PGconn* session = WaitingSession(false);
                auto lock = connection->LockCalls();
                pq::PQclear(pq::PQexec(session, ("close " + Handle()).c_str()));
            }
        } catch (...) {
            // The cursor ends with its transaction anyway.
        }
    }
    SetStatus(PGRES_EMPTY_QUERY);
}

// --- copy -------------------------------------------------------------------------------------

namespace {

// What is sent to the server at once: large enough that a call carries many
// rows, small enough that the server parses one piece while the next is made.
constexpr size_t kCopyPiece = 64 * 1024;

// A name as SQL reads it: kept when written in double quotes, else folded.
std::string CopyName(std::string_view Name) {
    if (Name.size() >= 2 && Name.front() == '"' && Name.back() == '"') {
        const std::string_view inner = Name.substr(1, Name.size() - 2);
        bool wellFormed = !inner.empty();
        for (size_t i = 0; wellFormed && i < inner.size(); ++i)
            if (inner[i] == '"') wellFormed = ++i < inner.size() && inner[i] == '"';
        if (wellFormed) return std::string(Name);
    }
    return kvcPostgre::FoldedIdentifier(Name);
}

// "schema.table" as two names; a dot inside double quotes belongs to the name.
std::string CopyTableName(std::string_view Table) {
    bool quoted = false;
    for (size_t i = 0; i < Table.size(); ++i) {
        if (Table[i] == '"') quoted = !quoted;
        if (Table[i] == '.' && !quoted) return CopyName(Table.substr(0, i)) + "." + CopyName(Table.substr(i + 1));
    }
    return CopyName(Table);
}

// A value in COPY's text format: the backslash, the tab and the line breaks
// escaped, every other byte as it is.
void PutCopyText(std::string& Out, std::string_view Text) {
    size_t run = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c != '\\' && c != '\t' && c != '\n' && c != '\r') continue;
        Out.append(Text.data() + run, i - run);
        Out += '\\';
        Out += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        run = i + 1;
    }
    Out.append(Text.data() + run, Text.size() - run);
}

} // namespace

TkvcPGCopy::TkvcPGCopy(TkvcPGTransaction& Transaction, const std::string& Table,
                       const std::vector<std::string>& Columns)
    : FTransaction(Transaction), FConnection(*[&Transaction] {
          TkvcPGConnection* connection = Transaction.Connection();
          if (connection == nullptr) throw EkvcException("Connection is not connected");
          return connection;
      }()),
      FSession(Transaction.GetDBHandle()), FTable(Table), FParams(rtl::New<TkvcPostgreParams>()) {
    if (Columns.empty()) throw EkvcException("Cannot copy rows into \"" + Table + "\": no columns are named");
    std::string sql = "COPY " + CopyTableName(Table) + " (";
    for (const std::string& column : Columns) {
        if (FParams->Param(column) != nullptr)
            throw EkvcException("Cannot copy rows into \"" + Table + "\": column " + column + " is named twice");
        FColumns.push_back(FParams->Add(column));
        sql += (FColumns.size() == 1 ? "" : ", ") + CopyName(column);
    }
    sql += ") FROM STDIN";
    // Statements still pipelined on the session are answered first.
    FConnection.FinishPipeline(FSession);
    FLock = FConnection.LockCalls();
    PGresult* result = pq::PQexec(FSession, sql.c_str());
    if (pq::PQresultStatus(result) != PGRES_COPY_IN) {
        const std::string reason = FConnection.FailureMessage(result, FSession);
        pq::PQclear(result);
        FTransaction.MarkFailed();
        FLock = {};
        throw EkvcException("Cannot copy rows into \"" + Table + "\": " + reason);
    }
    pq::PQclear(result);
    FOpen = true;
    FBuffer.reserve(kCopyPiece + 4096);
}

TkvcPGCopy::~TkvcPGCopy() {
    Abandon();
}

void TkvcPGCopy::Post() {
    if (!FOpen) throw EkvcException("Cannot copy rows into \"" + FTable + "\": the copy has ended");
    // A value that cannot travel leaves no part of its row behind.
    struct TRowGuard {
        std::string& Buffer;
        const size_t Start;
        bool Done = false;
        ~TRowGuard() {
            if (!Done) Buffer.resize(Start);
        }
    } guard{FBuffer, FBuffer.size()};
    for (size_t i = 0; i < FColumns.size(); ++i) {
        if (i > 0) FBuffer += '\t';
        const char* text = ParamText(FColumns[i], false, FScratch);
        if (text == nullptr)
            FBuffer += "\\N";
        else
            PutCopyText(FBuffer, text == FScratch.c_str() ? std::string_view(FScratch) : std::string_view(text));
    }
    FBuffer += '\n';
    guard.Done = true;
    ++FPosted;
    if (FBuffer.size() >= kCopyPiece) Send(false);
}

void TkvcPGCopy::Send(bool All) {
    if (FBuffer.empty() || (!All && FBuffer.size() < kCopyPiece)) return;
    if (pq::PQputCopyData(FSession, FBuffer.data(), static_cast<int>(FBuffer.size())) != 1)
        Fail(rtl::TrimRight(pq::PQerrorMessage(FSession)));
    FBuffer.clear();
}

Int64 TkvcPGCopy::Finish() {
    if (!FOpen) throw EkvcException("Cannot copy rows into \"" + FTable + "\": the copy has ended");
    Send(true);
    if (pq::PQputCopyEnd(FSession, nullptr) != 1) Fail(rtl::TrimRight(pq::PQerrorMessage(FSession)));
    PGresult* result = pq::PQgetResult(FSession);
    const bool stored = pq::PQresultStatus(result) == PGRES_COMMAND_OK;
    const std::string reason = stored ? std::string() : FConnection.FailureMessage(result, FSession);
    Int64 rows = 0;
    if (stored) {
        const char* tuples = pq::PQcmdTuples(result);
        std::from_chars(tuples, tuples + std::strlen(tuples), rows);
    }
    pq::PQclear(result);
    while (PGresult* more = pq::PQgetResult(FSession))
        pq::PQclear(more);
    FOpen = false;
    if (!stored) {
        FTransaction.MarkFailed();
        FLock = {};
        throw EkvcException("Cannot copy rows into \"" + FTable + "\": " + reason);
    }
    FLock = {};
    return rows;
}

// The server drops every row of a copy that ends in an error.
void TkvcPGCopy::Fail(const std::string& Reason) {
    Abandon();
    throw EkvcException("Cannot copy rows into \"" + FTable + "\": " + Reason);
}

void TkvcPGCopy::Abandon() noexcept {
    if (!FOpen) return;
    FOpen = false;
    try {
        if (pq::PQputCopyEnd(FSession, "the copy was abandoned") == 1)
            while (PGresult* result = pq::PQgetResult(FSession))
                pq::PQclear(result);
        FTransaction.MarkFailed();
    } catch (...) {
        // The session's transaction has failed either way.
    }
    FLock = {};
}
