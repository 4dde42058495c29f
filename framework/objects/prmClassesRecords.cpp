// Small records: debit and credit helpers, balances, keyed records, points,
// flags, ranges, the JSON settings file and the line accumulator.

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace prmClasses {

Currency AsDebit(Currency Value) {
    return Value < Currency() ? Currency() : Value;
}

double AsDebit(double Value) {
    return Value < 0 ? 0 : Value;
}

Currency AsCredit(Currency Value) {
    return Value < Currency() ? -Value : Currency();
}

double AsCredit(double Value) {
    return Value < 0 ? -Value : 0;
}

void IncDebitCredit(Currency& Debit, Currency& Credit, Currency Value) {
    if (Value < Currency())
        Credit -= Value;
    else
        Debit += Value;
}

TDateTime JoinDateTime(TDateTime ADate, TDateTime ATime) {
    double whole = 0;
    std::modf(ADate.Value, &whole);
    double day = 0;
    return whole + std::modf(ATime.Value, &day);
}

} // namespace prmClasses

void TDoubleBalance::SetValue(double Value) {
    if (Value > 0) {
        Debit = Value;
        Credit = 0;
    } else if (Value < 0) {
        Debit = 0;
        Credit = -Value;
    } else {
        Debit = 0;
        Credit = 0;
    }
}

double TDoubleBalance::AbsValue() const {
    return std::fabs(GetValue());
}

void TBalanceKeyArrayRec::Clear() {
    Name.clear();
    Data = 0;
    Tag = 0;
    Hits = 0;
    Value = TBalance(Currency());
}

TBalanceType TBalanceKeyArrayRec::GetBalanceType() const {
    if (BalanceType != btNone) return BalanceType;
    if (Value > Currency()) return btDebit;
    if (Value < Currency()) return btCredit;
    return btNone;
}

bool TDataArrayHelper::IsExists(const TDataKeyArray& Self, Integer vID) {
    return vID >= 0 && vID < Length(Self) && Self[static_cast<size_t>(vID)].Hit != 0;
}

Currency TDataArrayHelper::SumValue(const TDataKeyArray& Self) {
    Currency sum;
    for (const TDataKeyArrayRec& entry : Self)
        if (entry.Hit != 0) sum += entry.Value;
    return sum;
}

TExtendedPoint TExtendedPoint::Create(std::string_view vLocation) {
    TExtendedPoint point;
    if (vLocation.empty() || vLocation == "()") return point;
    std::string text;
    for (char c : vLocation)
        if (c != '(' && c != ')') text += c;
    const std::vector<std::string> parts = pmu::Split(text, U',');
    if (!parts.empty()) point.X = prmStrings::StrToFloatEx(parts[0], 0);
    if (parts.size() > 1) point.Y = prmStrings::StrToFloatEx(parts[1], 0);
    return point;
}

Integer TprmBits::Length() const {
    for (Integer i = 254; i >= 1; --i)
        if (FBitData[static_cast<size_t>(i)] != 0) return i;
    return 0;
}

TprmRange TprmRange::Create(Integer vFrom, Integer vTo) {
    TprmRange range;
    range.Enum.FIndex = vFrom;
    range.Enum.Min = vFrom;
    range.Enum.Max = vTo;
    return range;
}

// --- TJsonSettings ---------------------------------------------------------------------------

TJsonSettings::TJsonSettings(const std::string& vName) : FName(vName.empty() ? pmpUtils::APPName() : vName) {
    Load();
}

std::string TJsonSettings::FileName() const {
    return (std::filesystem::path(pmpUtils::HomePath()) / (FName + ".json")).string();
}

void TJsonSettings::Load() {
    FData.reset();
    const TBytes bytes = pmpUtils::FileBytes(FileName());
    if (!bytes.empty())
        FData = TJSONObjectHelper::ParseJSONObject(bytes.data(), static_cast<Int64>(bytes.size()), true, true, false);
    if (!FData) FData = rtl::New<TJSONObject>(nullptr);
}

void TJsonSettings::Save() const {
    if (!FData) return;
    const std::filesystem::path file = FileName();
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) rtl::RaiseCannot<EInOutError>("create folder", file.parent_path().string(), error.value());
    // Written beside the file and renamed over it, so a failed write leaves
    // the old settings whole.
    const std::filesystem::path temporary = file.string() + ".tmp" + std::to_string(::getpid());
    pmpUtils::TextToFile(TJSONValueHelper::Formated(FData.get()), temporary.string());
    std::filesystem::rename(temporary, file, error);
    if (error) {
        const int code = error.value();
        std::filesystem::remove(temporary, error);
        rtl::RaiseCannot<EInOutError>("save", file.string(), code);
    }
}

void TprmStrore::Append(const std::string& Name, const TValue& Value) {
    if (!FData.empty()) FData += '\r';
    FData += Name;
    FData += FSep;
    FData += pmu::ValueToString(Value, false);
}
