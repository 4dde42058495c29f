#include "core/model/vqeDscData.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cctype>
#include <charconv>

const TPropTable TvqlDataItem::Table{
    "TvqlDataItem",
    nullptr,
    {rtl::MakeProp("ID", &TvqlDataItem::ID, &TvqlDataItem::SetID).WithDefault(0),
     rtl::MakeProp("Name", &TvqlDataItem::Name, &TvqlDataItem::SetName).WithStored(&TvqlDataItem::NameStored),
     rtl::MakeProp("Value", &TvqlDataItem::Value, &TvqlDataItem::SetValue).WithStored(&TvqlDataItem::ValueStored),
     rtl::MakeProp("ValueData", &TvqlDataItem::ValueData, &TvqlDataItem::SetValueData)
         .WithStored(&TvqlDataItem::ValueDataStored),
     rtl::MakeProp("Compare", &TvqlDataItem::Compare, &TvqlDataItem::SetCompare).WithDefault(0),
     rtl::MakeProp("Tag", &TvqlDataItem::Tag, &TvqlDataItem::SetTag).WithDefault(0)},
    {}};

namespace {

TPropTableRegistrar dataItemTable(&TvqlDataItem::Table);

// Text as a whole decimal integer; 0 when it is not one.
Integer StrictInt(const std::string& Text) {
    Integer value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    return error == std::errc() && end == Text.data() + Text.size() ? value : 0;
}

// "yyyy-mm-dd" with a real day of the month.
bool IsISODate(const std::string& Text) {
    Integer parts[3] = {0, 0, 0};
    size_t pos = 0;
    for (Integer i = 0; i < 3; ++i) {
        const size_t start = pos;
        while (pos < Text.size() && std::isdigit(static_cast<unsigned char>(Text[pos])) != 0) ++pos;
        if (pos == start || pos - start > 4) return false;
        parts[i] = StrictInt(Text.substr(start, pos - start));
        if (i < 2) {
            if (pos >= Text.size() || Text[pos] != '-') return false;
            ++pos;
        }
    }
    TDateTime date;
    return pos == Text.size() && rtl::TryEncodeDate(static_cast<Word>(parts[0]), static_cast<Word>(parts[1]),
                                               static_cast<Word>(parts[2]), date);
}

// "hh:nn" or "hh:nn:ss" of one day.
bool IsTimeOfDay(const std::string& Text) {
    Integer parts[3] = {0, 0, 0};
    Integer count = 0;
    size_t pos = 0;
    while (count < 3) {
        const size_t start = pos;
        while (pos < Text.size() && std::isdigit(static_cast<unsigned char>(Text[pos])) != 0) ++pos;
        if (pos == start || pos - start > 2) return false;
        parts[count++] = StrictInt(Text.substr(start, pos - start));
        if (pos == Text.size()) break;
        if (Text[pos] != ':') return false;
        ++pos;
    }
    TDateTime time;
    return count >= 2 && pos == Text.size() &&
           rtl::TryEncodeTime(static_cast<Word>(parts[0]), static_cast<Word>(parts[1]), static_cast<Word>(parts[2]), 0,
                         time);
}

// The criteria builder of one list: its parameters are numbered in order.
class TCriteriaBuilder {
public:
    explicit TCriteriaBuilder(TvqeDscCriteriaSQL& AResult) : FResult(AResult) {}

    // "?DscV<n>", bound to Value.
    TSQLText Param(const std::string& Value) {
        const std::string name = "DscV" + std::to_string(FResult.Params.size() + 1);
        FResult.Params.emplace_back(name, Value);
        return TSQLText::Trusted("?" + name);
    }

private:
    TvqeDscCriteriaSQL& FResult;
};

// One condition of a criterion on a descriptor of type vType; empty when
// the criterion adds none. vLink is set to the condition's link word.
TSQLText ItemCondition(const TvqeDescriptorsList& vDscList, const TvqlDataItem& vItem, Integer vType,
                       TCriteriaBuilder& vBuilder, std::string& vLink) {
    const std::string op = TvqlDSCDataList::CompareStr(vItem.Compare());
    const TSQLText sqlOp = TSQLText::Trusted(op);
    vLink = op == "=" ? "or" : "and";
    switch (vType) {
    case 1:
        vLink = "or";
        return prmSQL::FormatSQL("\"DscdValue\"::boolean %s %s",
                         {sqlOp, TSQLText::Trusted(prmSQL::DBBool(vItem.AsBoolean()))});
    case 2:
        return prmSQL::FormatSQL("\"DscdValue\"::integer %s %d", {sqlOp, vItem.AsInteger()});
    case 3:
        if (!IsISODate(vItem.Value()))
            throw EConvertError("Cannot read the date \"" + vItem.Value() + "\": it is not a yyyy-mm-dd date");
        return prmSQL::FormatSQL("\"DscdValue\"::date %s cast(%s as date)", {sqlOp, vBuilder.Param(vItem.Value())});
    case 4:
        if (!IsTimeOfDay(vItem.Value()))
            throw EConvertError("Cannot read the time \"" + vItem.Value() + "\": it is not a hh:nn:ss time");
        return prmSQL::FormatSQL("\"DscdValue\"::time %s cast(%s as time)", {sqlOp, vBuilder.Param(vItem.Value())});
    case 100: {
        vLink = "or";
        const TSQLText tree = prmSQL::SQLStr(vDscList.DclTreeItems(vItem.AsData()));
        if (vItem.Compare() == 5) return prmSQL::FormatSQL("not(procDcdCast(\"DscdValue\") = any (%s)) ", {tree});
        return prmSQL::FormatSQL("procDcdCast(\"DscdValue\") = any (%s) ", {tree});
    }
    case 200: {
        vLink = "or";
        std::vector<Integer> ids = prmClasses::TextToIntArray(vItem.ValueData());
        if (ids.empty()) return {};
        TprmIntegerList list;
        list.Add(ids);
        const char* arrOp = "&&";
        switch (vItem.Compare()) {
        case 1:
        case 2:
            arrOp = "@>";
            break;
        case 3:
        case 4:
            arrOp = "<@";
            break;
        case 5:
            arrOp = "<>";
            break;
        default:
            break;
        }
        return prmSQL::FormatSQL("fniif(\"DscdValue\" ~ '^{[0-9\\,]+}$', \"DscdValue\"::int[], '{}'::int[]) %s %s::int[] ",
                         {TSQLText::Trusted(arrOp), prmSQL::SQLStr(list.GetAsStringArray())});
    }
    case 300:
        vLink = "or";
        return prmSQL::FormatSQL("\"DscdValue\" = %s", {vBuilder.Param(vItem.ValueData())});
    default:
        vLink = "or";
        return prmSQL::FormatSQL("\"DscdValue\" like %s", {vBuilder.Param("%" + vItem.Value() + "%")});
    }
}

} // namespace

// --- data items ---------------------------------------------------------------------------

bool TvqlDataItem::AsBoolean() const {
    return prmStrings::StrToBoolEx(FValue, false);
}

Integer TvqlDataItem::AsInteger() const {
    return rtl::StrToIntDef(FValue, 0);
}

Integer TvqlDataItem::AsData() const {
    return rtl::StrToIntDef(FValueData, 0);
}

TvqlDataItem* TvqlCustomDataList::Add(Integer vID, const std::string& AValue, const std::string& AValueData,
                                      Integer ACompare, Integer ATag) {
    if (vID == 0) return nullptr;
    return AddItem({}, vID, AValue, AValueData, ACompare, ATag);
}

TvqlDataItem* TvqlCustomDataList::Add(const std::string& vName, Integer vID, const std::string& AValue,
                                      const std::string& AValueData, Integer ACompare, Integer ATag) {
    if (vName.empty()) return nullptr;
    return AddItem(vName, vID, AValue, AValueData, ACompare, ATag);
}

TvqlDataItem* TvqlCustomDataList::AddItem(const std::string& vName, Integer vID, const std::string& AValue,
                                          const std::string& AValueData, Integer ACompare, Integer ATag) {
    auto item = rtl::New<TvqlDataItem>();
    item->SetName(vName);
    item->SetID(vID);
    item->SetValue(AValue);
    item->SetValueData(AValueData);
    item->SetCompare(ACompare);
    item->SetTag(ATag);
    TvqlDataItem* result = item.get();
    TVQLItems::Add(std::unique_ptr<TVQLItem>(std::move(item)));
    return result;
}

TvqlDataItem* TvqlCustomDataList::Find(Integer vID) const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->ID() == vID) return Items(i);
    return nullptr;
}

TvqlDataItem* TvqlCustomDataList::Find(const std::string& vName) const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Name() == vName) return Items(i);
    return nullptr;
}

std::unique_ptr<TVQLItem> TvqlCustomDataList::DoCreateItem(const std::string&, const std::string&) {
    return std::unique_ptr<TVQLItem>(rtl::New<TvqlDataItem>());
}

// --- criteria -----------------------------------------------------------------------------

void TvqeDscCriteriaSQL::Bind(TkvcSQLCommand& vCommand) const {
    for (const auto& [name, value] : Params)
        if (TkvcParam* param = vCommand.Param(name)) kvFields::WriteAsString(param, value);
}

std::string TvqlDSCDataList::CompareStr(Integer vCompare) {
    switch (vCompare) {
    case 1:
        return ">";
    case 2:
        return ">=";
    case 3:
        return "<";
    case 4:
        return "<=";
    case 5:
        return "<>";
    default:
        return "=";
    }
}

TvqeDscCriteriaSQL TvqlDSCDataList::GetSQL(const TvqeDescriptorsList& vDscList, const std::vector<TSQLName>& vFields,
                                           const TKeyArray& vDscs, Integer vFilterID,
                                           const std::string& vDscdGuid) const {
    TvqeDscCriteriaSQL result;
    TCriteriaBuilder builder(result);
    std::string text;
    bool first = true;
    for (Integer p = 0; p < TKeyArrayHelper::Length(vDscs); ++p) {
        if (!TKeyArrayHelper::IsExists(vDscs, p)) continue;
        TSQLGather gather("DscData");
        gather.RegisterField(vFields);
        for (Integer i = 0; i < Count(); ++i) {
            const TvqlDataItem& item = *Items(i);
            if (item.ID() != p || item.Value().empty()) continue;
            if (vFilterID != 0 && item.Tag() != vFilterID) continue;
            const TvqeDscItem* dsc = vDscList.Find(p);
            if (dsc == nullptr) continue;
            std::string link;
            const TSQLText condition = ItemCondition(vDscList, item, dsc->DscType, builder, link);
            if (!condition.str().empty()) gather.FilterCustom(condition, link);
        }
        if (gather.Where.str().empty()) continue;
        const TSQLText conditions = gather.Where;
        gather.Where = {};
        gather.FilterNumber("DscdDescriptor", static_cast<Int64>(p));
        if (!vDscdGuid.empty()) gather.FilterCustom(prmSQL::FormatSQL("\"DscdGuid\" = %s", {builder.Param(vDscdGuid)}));
        gather.FilterCustom(conditions);
        if (first) {
            text += gather.MakeSelectSQL().str() + "\rgroup by " + gather.DBName(vFields).str();
            first = false;
        } else {
            text += "\rintersect\r" + gather.MakeSelectSQL().str();
        }
    }
    result.SQL = TSQLText::Trusted(std::move(text));
    return result;
}

TvqeDscCriteriaSQL TvqlDSCDataList::GetSQL(const TvqeDescriptorsList& vDscList, const std::vector<TSQLName>& vFields,
                                           const std::vector<std::string>& vDscGuids, Integer vFilterID,
                                           const std::string& vDscdGuid) const {
    return GetSQL(vDscList, vFields, vDscList.EnumClasses(vDscGuids), vFilterID, vDscdGuid);
}

TvqeDscCriteriaSQL TvqlDSCDataList::GetSQL(const TvqeDescriptorsList& vDscList, const std::vector<TSQLName>& vFields,
                                           const std::vector<Integer>& vDscSet, Integer vFilterID,
                                           const std::string& vDscdGuid) const {
    return GetSQL(vDscList, vFields, vDscList.EnumClasses(vDscSet), vFilterID, vDscdGuid);
}

std::string TvqlDSCDataList::EnumIDs(TkvcSQLTransaction& vTransaction, const TvqeDescriptorsList& vDscList,
                                     const TKeyArray& vDscs, Integer vFilterID, bool vUseNumber,
                                     const std::string& vDscdGuid) const {
    std::vector<TSQLName> fields{"DscdID"};
    if (vUseNumber) fields.push_back(TSQLName("DscdNumber"));
    const TvqeDscCriteriaSQL criteria = GetSQL(vDscList, fields, vDscs, vFilterID, vDscdGuid);
    if (criteria.IsEmpty()) return {};
    std::string inner = criteria.SQL.str();
    std::replace(inner.begin(), inner.end(), '\r', ' ');
    std::string sql = "with \"DscdCTE\" as (" + inner + ")\r\n";
    sql += vUseNumber ? "select array_agg(fnJoinMasterNumber(\"DscdID\", \"DscdNumber\")) from \"DscdCTE\""
                      : "select array_agg(\"DscdID\") from \"DscdCTE\"";
    prmSQL::RecentSQL(sql);
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql);
    criteria.Bind(*command);
    std::string result;
    if (command->Execute(true) && !command->Done() && !command->Fields()->Items(0)->GetIsNull())
        result = kvFields::ReadAsString(command->Fields()->Items(0));
    return result.empty() ? "{-1}" : result;
}

std::string TvqlDSCDataList::EnumIDs(TkvcSQLTransaction& vTransaction, const TvqeDescriptorsList& vDscList,
                                     const std::vector<Integer>& vDscSet, Integer vFilterID, bool vUseNumber,
                                     const std::string& vDscdGuid) const {
    return EnumIDs(vTransaction, vDscList, vDscList.EnumClasses(vDscSet), vFilterID, vUseNumber, vDscdGuid);
}

std::string TvqlDSCDataList::EnumIDs(TkvcSQLTransaction& vTransaction, const std::vector<std::string>& vDscGuids,
                                     Integer vFilterID, bool vUseNumber, const std::string& vDscdGuid) const {
    TvqeDescriptorsList list;
    list.ReLoad(vTransaction);
    return EnumIDs(vTransaction, list, list.EnumClasses(vDscGuids), vFilterID, vUseNumber, vDscdGuid);
}

std::string TvqlDSCDataList::EnumIDs(TkvcSQLTransaction& vTransaction, const std::vector<Integer>& vDscSet,
                                     Integer vFilterID, bool vUseNumber, const std::string& vDscdGuid) const {
    TvqeDescriptorsList list;
    list.ReLoad(vTransaction);
    return EnumIDs(vTransaction, list, list.EnumClasses(vDscSet), vFilterID, vUseNumber, vDscdGuid);
}

// --- the DscData writer -------------------------------------------------------------------

namespace vqeDscData {

std::string StoredValue(const TvqeDescriptorsList& vDscList, const TvqeDscValueRow& vRow) {
    const TvqeDscItem* dsc = vDscList.Find(vRow.Descriptor);
    const TvqeDscTypeItem* type = dsc != nullptr ? dsc->DscTypeItem() : nullptr;
    return type != nullptr && type->ColDataType() == cdtCustom ? vRow.Data : vRow.Text;
}

std::string GuidsArrayText(const std::vector<std::string>& vGuids) {
    std::string text = "{";
    for (size_t i = 0; i < vGuids.size(); ++i) {
        if (i > 0) text += ',';
        const std::string& guid = vGuids[i];
        const bool plain = !guid.empty() && std::all_of(guid.begin(), guid.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
        });
        if (plain) {
            text += guid;
            continue;
        }
        text += '"';
        for (char c : guid) {
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "}";
}

TvqeDescriptorsListCacheItem* DescriptorsCache(TkvcSQLTransaction* vTransaction) {
    TprmCaches* caches = prmEngines::prmCaches();
    const std::string name = TvqeDescriptorsListCacheItem::CacheName;
    for (Int64 i = 0; i < caches->Count(); ++i) {
        auto* item = dynamic_cast<TvqeDescriptorsListCacheItem*>(caches->Items(i));
        if (item == nullptr || item->Group() != name) continue;
        if (item->IsValid()) {
            item->Renew();
            return item;
        }
    }
    caches->DeleteGroup(name);
    TkvcSQLTransaction* transaction = vTransaction;
    if (transaction == nullptr && vqeSession() != nullptr) transaction = vqeSession()->Transaction();
    if (transaction == nullptr) throw Exception("Cannot read the descriptors: there is no open session");
    std::unique_ptr<TvqeDescriptorsListCacheItem> item = rtl::New<TvqeDescriptorsListCacheItem>();
    prmClasses::LogTick("CacheItem[%s] %s", {name, item->ClassName()}, [&] { item->Load(*transaction); });
    TvqeDescriptorsListCacheItem* result = item.get();
    caches->Add(std::move(item));
    return result;
}

void DropDescriptorsCache() {
    prmEngines::prmCaches()->DeleteGroup(TvqeDescriptorsListCacheItem::CacheName);
}

} // namespace vqeDscData

void TvqeDescriptorsListCacheItem::Load(TkvcSQLTransaction& vTransaction) {
    SetGroup(CacheName);
    FDscList->ReLoad(vTransaction);
}

void TvqeDscDataWriter::DeleteItems(Int64 vID, const std::vector<TvqeDscValueRow>& vRows, bool vDeleteVisible,
                                    const std::vector<std::string>& vDscGuids) {
    std::string sql = "delete from \"DscData\"\rwhere \"DscdGuid\" = ?DscdGuid and \"DscdID\" = ?DscdID";
    TprmIntegerList visible;
    for (const TvqeDscValueRow& row : vRows)
        if (row.Descriptor != 0) visible.Add(row.Descriptor);
    bool byVisible = vDeleteVisible && visible.Count() > 0;
    if (byVisible)
        sql += " and \"DscdDescriptor\" = any (cast(?Descriptors as integer[]))";
    else if (!vDscGuids.empty())
        sql += " and \"DscdDescriptor\" in (select \"DscID\" from \"Descriptors\" where \"DscGuids\" && "
               "cast(?DscGuids as text[]))";
    prmSQL::RecentSQL(sql);
    std::unique_ptr<TkvcSQLCommand> command = FTransaction.CreateCommand(sql);
    kvFields::WriteAsString(command->Param("DscdGuid"), FDscdGuid);
    kvFields::WriteAsInt64(command->Param("DscdID"), vID);
    if (byVisible)
        kvFields::WriteAsString(command->Param("Descriptors"), visible.GetAsStringArray());
    else if (!vDscGuids.empty())
        kvFields::WriteAsString(command->Param("DscGuids"), vqeDscData::GuidsArrayText(vDscGuids));
    (void)command->Execute(false);
}

Integer TvqeDscDataWriter::WriteDescriptors(Int64 vID, Integer vVersion, const std::vector<TvqeDscValueRow>& vRows) {
    std::unique_ptr<TkvcSQLCommand> command = FTransaction.CreateCommand(
        prmSQL::ForInsert("DscData", {"DscdGuid", "DscdVersion", "DscdID", "DscdNumber", "DscdDescriptor",
                                      "DscdValue"})
            .str());
    kvFields::WriteAsString(command->Param("DscdGuid"), FDscdGuid);
    kvFields::WriteAsInteger(command->Param("DscdVersion"), vVersion);
    kvFields::WriteAsInt64(command->Param("DscdID"), vID);
    Integer number = 0;
    for (const TvqeDscValueRow& row : vRows) {
        if (row.Descriptor == 0) continue;
        if (!FSaveEmptyDescriptors && row.Text.empty()) continue;
        kvFields::WriteAsInteger(command->Param("DscdNumber"), number);
        kvFields::WriteAsInteger(command->Param("DscdDescriptor"), row.Descriptor);
        kvFields::WriteAsString(command->Param("DscdValue"), vqeDscData::StoredValue(FDscList, row));
        (void)command->Execute(false);
        ++number;
    }
    return number;
}

bool TvqeDscDataWriter::DscValueExist(Int64 vOwnID, Integer vDescriptor, const std::string& vValue) {
    if (!FExistCommand) {
        FExistCommand = FTransaction.CreateCommand("select \"DscdID\"\r\n"
                                                   "from \"DscData\"\r\n"
                                                   "where \"DscdGuid\" = ?DscdGuid and \"DscdID\" <> ?DscdID and "
                                                   "\"DscdDescriptor\" = ?DscdDescriptor and \"DscdValue\" = "
                                                   "?DscdValue\r\n"
                                                   "limit 1");
        kvFields::WriteAsString(FExistCommand->Param("DscdGuid"), FDscdGuid);
    }
    kvFields::WriteAsInt64(FExistCommand->Param("DscdID"), vOwnID);
    kvFields::WriteAsInteger(FExistCommand->Param("DscdDescriptor"), vDescriptor);
    kvFields::WriteAsString(FExistCommand->Param("DscdValue"), vValue);
    return FExistCommand->Execute(true) && !FExistCommand->Done();
}

void TvqeDscDataWriter::InitPostValidators(Int64 vOwnID, const std::vector<TvqeDscValueRow>& vRows,
                                           const std::vector<std::string>& vCaptions) {
    for (size_t i = 0; i < vRows.size(); ++i) {
        const TvqeDscValueRow& row = vRows[i];
        if (row.Descriptor == 0) continue;
        const TvqeDscItem* dsc = FDscList.Find(row.Descriptor);
        if (dsc == nullptr) continue;
        const std::string prefix = (i < vCaptions.size() ? vCaptions[i] : dsc->DscName) + ": ";
        const bool empty = row.Text.empty();
        TprmValidateItem::Create(dsc->DscNotEmpty && empty, prefix + prmLangs::_("archives->msgErrorEmpty") + "{$t-}", vkError);
        const bool sizeMismatch =
            dsc->DscSize > 0 && !empty && static_cast<Integer>(rtl::Utf8ToUtf16(row.Text).size()) != dsc->DscSize;
        TprmValidateItem::Create(sizeMismatch, prefix + prmLangs::_("archives->msgErrorSizeNotMatch") + "{$t-}", vkError);
        const bool duplicate = dsc->DscNoDuplicate && !empty && DscValueExist(vOwnID, row.Descriptor, row.Text);
        TprmValidateItem::Create(duplicate, prefix + prmLangs::_("archives->msgDuplicateValue") + "{$t-}", vkError);
    }
}

namespace {

// The editors of the core's descriptor types.
struct TDscTypesRegistrar {
    TDscTypesRegistrar() {
        TvqeDscTypes& types = vqeDscTypes();
        types.RegisterItem(0, "Text", {}, "TprmEdit");
        types.RegisterItem(0, "Text", {"Phone", "Email"}, "TprmEdit");
        types.RegisterItem(1, "Boolean", {}, "TprmCheckBox");
        types.RegisterItem(2, "Number", {}, "TprmNumberEdit");
        types.RegisterItem(3, "Date", {}, "TprmDateEdit");
        types.RegisterItem(4, "Time", {}, "TprmTimeEdit");
        types.RegisterItem(100, "List", {}, "TvqeDscListEdit");
        types.RegisterItem(200, "Multi", {}, "TvqeDscListMultiEdit");
    }
} dscTypesRegistrar;

} // namespace
