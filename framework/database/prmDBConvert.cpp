// Part of the unit prmDB: conversions of fields, rows and parameters.

#include "framework/database/prmDB.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

namespace prmDB {

namespace {

bool IsDateKind(TkvDataType Type) {
    return Type == dtDate || Type == dtTime || Type == dtDateTime;
}

TkvDataType KindOf(const TkvcField& Field) {
    return Field.Column() != nullptr ? Field.Column()->DataType() : dtUnknown;
}

std::unique_ptr<TJSONValue> OrNull(std::unique_ptr<TJSONValue> Value) {
    return Value ? std::move(Value) : pmpClasses::NewJsonNull();
}

// Text as JSON: empty is null; text that opens an array or an object and
// parses is that value; anything else a string. Never raises.
std::unique_ptr<TJSONValue> TextAsJson(const std::string& Text) {
    if (Text.empty()) return pmpClasses::NewJsonNull();
    if (Text[0] == '[' || Text[0] == '{') {
        if (std::unique_ptr<TJSONValue> parsed = pmpClasses::ParseJSONValue(Text, false)) return parsed;
    }
    return rtl::New<TDON_String>(nullptr, Text);
}

// An integer column of an engine that types bigint as integer holds 64-bit
// values: those past 32 bits stay whole as Int64, the rest are Integer.
TValue IntegerValue(Int64 Value) {
    if (Value < INT32_MIN || Value > INT32_MAX) return TValue::From(Value);
    return TValue::From(static_cast<Integer>(Value));
}

} // namespace

Int64 UnixSeconds(TDateTime Value) {
    return rtl::DateTimeToUnix(Value, true);
}

std::unique_ptr<TJSONValue> AsJsonValue(const TkvcField& Field) {
    if (kvFields::ReadIsNull(&Field)) return pmpClasses::NewJsonNull();
    switch (KindOf(Field)) {
    case dtBoolean:
        return rtl::New<TDON_Boolean>(nullptr, kvFields::ReadAsBoolean(&Field));
    case dtInteger:
        return pmpClasses::NewJsonNumber(kvFields::ReadAsInt64(&Field));
    case dtCurrency:
        return pmpClasses::NewJsonNumber(kvFields::ReadAsCurrency(&Field));
    case dtFloat:
        return OrNull(pmpClasses::NewJsonNumber(kvFields::ReadAsDouble(&Field)));
    case dtDate:
    case dtTime:
    case dtDateTime:
        return pmpClasses::NewJsonNumber(UnixSeconds(kvFields::ReadAsDateTime(&Field)));
    default:
        return TextAsJson(kvFields::ReadAsString(&Field));
    }
}

TValue AsValue(const TkvcField& Field) {
    if (kvFields::ReadIsNull(&Field)) return {};
    switch (KindOf(Field)) {
    case dtBoolean:
        return TValue::From(kvFields::ReadAsBoolean(&Field));
    case dtInteger:
        return IntegerValue(kvFields::ReadAsInt64(&Field));
    case dtCurrency:
        return TValue::From(kvFields::ReadAsCurrency(&Field));
    case dtFloat:
        return TValue::From(kvFields::ReadAsDouble(&Field));
    case dtDate:
    case dtTime:
    case dtDateTime:
        return TValue::From(kvFields::ReadAsDateTime(&Field));
    default: {
        std::string text = kvFields::ReadAsString(&Field);
        if (text.empty()) return {};
        return TValue::From(text);
    }
    }
}

bool JsonDelegate(const TkvcField& Field, const std::function<void(TJSONValue* Value)>& Proc) {
    return pmpClasses::JsonHandle(kvFields::ReadAsString(&Field), Proc);
}

std::unique_ptr<TJSONObject> AsJsonObject(const TkvcFields& Fields) {
    auto result = rtl::New<TJSONObject>(nullptr);
    for (const TkvcField* field : Fields)
        result->Add(field->GetName(), AsJsonValue(*field));
    return result;
}

TTypedValues AsValueArray(const TkvcFields& Fields) {
    TTypedValues result;
    result.reserve(static_cast<size_t>(Fields.Count()));
    for (const TkvcField* field : Fields)
        result.push_back(AsValue(*field));
    return result;
}

TManagedParams AsManagedParams(const TkvcFields& Fields) {
    TManagedParams result;
    for (const TkvcField* field : Fields) {
        PDataString data = result.GetData(field->GetName());
        if (IsDateKind(KindOf(*field)))
            data.SetAsInt64(UnixSeconds(kvFields::ReadAsDateTime(field)));
        else
            data.SetAsString(kvFields::ReadAsString(field));
    }
    return result;
}

void LoadParams(TkvcParams& Params, const TJSONValue* Data) {
    for (TkvcParam* param : Params) {
        const TJSONValue* value = Data != nullptr ? TJSONValueHelper::FindValue(Data, param->Name()) : nullptr;
        if (value == nullptr || pmpClasses::JsonIsNull(value)) {
            param->Clear();
            continue;
        }
        switch (value->DONKind()) {
        case TDON_Value::dkObject:
        case TDON_Value::dkArray:
            kvFields::WriteAsString(param, pmpClasses::JsonText(value));
            break;
        case TDON_Value::dkBoolean:
            kvFields::WriteAsBoolean(param, value->GetAsBoolean());
            break;
        case TDON_Value::dkNumber:
            if (IsDateKind(param->DataType())) {
                kvFields::WriteAsDateTime(param, rtl::UnixToDateTime(value->GetAsInt64(), true));
                break;
            }
            [[fallthrough]];
        default:
            kvFields::WriteAsString(param, pmpClasses::JsonValueText(value));
        }
    }
}

void LoadParams(TkvcParams& Params, const TTypedValues& Data) {
    for (size_t i = 0; i < Data.size(); ++i)
        Load(*Params.Items(static_cast<Int64>(i)), Data[i]);
}

void Load(TkvcParam& Param, const TValue& Data) {
    const TTypeInfo* type = Data.TypeInfo();
    if (type == nullptr) {
        Param.Clear();
        return;
    }
    switch (type->Kind) {
    case tkInteger:
        kvFields::WriteAsInteger(&Param, Data.AsInteger());
        return;
    case tkEnumeration:
        if (rtl::SameText(type->Name, "Boolean"))
            kvFields::WriteAsBoolean(&Param, Data.AsBoolean());
        else
            kvFields::WriteAsString(&Param, rtl::GetEnumName(type, Data.AsOrdinal()));
        return;
    case tkFloat:
        if (type->Name == "TDateTime" || type->Name == "TDate" || type->Name == "TTime")
            kvFields::WriteAsDateTime(&Param, TDateTime(Data.AsExtended()));
        else if (type->FloatType == ftCurr)
            kvFields::WriteAsCurrency(&Param, Data.AsCurrency());
        else
            kvFields::WriteAsDouble(&Param, Data.AsExtended());
        return;
    case tkInt64:
        kvFields::WriteAsInt64(&Param, Data.AsInt64());
        return;
    default:
        kvFields::WriteAsString(&Param, Data.ToString());
    }
}

} // namespace prmDB
