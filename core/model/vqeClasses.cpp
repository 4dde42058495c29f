/*
 * Keeps two process-wide registries, descriptor classes and descriptor types, and a loaded copy of
 * the descriptors and their value lists. Registration fills the registries; ReLoad reads the
 * database in id order, which the binary search behind Find depends on. The Enum methods combine
 * both sides: they pick loaded descriptors by class or group and return an array indexed by
 * descriptor id, with the picked entries marked. Before the first ReLoad the lists are empty, so
 * lookups find nothing.
 */
#include "core/model/vqeClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <set>

// --- descriptor classes

std::string TvqeDscGuidItem::Title() const {
    // The text is looked up at each call and not stored; Guid "Abc" uses the key "msgAbc".
    return prmLangs::_("msg" + Guid);
}

const TvqeDscGuidItem* TvqeDscGuids::Find(const std::string& vGuid) const {
    for (const TvqeDscGuidItem& item : FItems)
        if (rtl::SameText(item.Guid, vGuid)) return &item;
    return nullptr;
}

// The number equals the item's index, so the order of registration matters: EnumClasses turns
// class numbers back into GUIDs by that index. A GUID added twice gets two numbers, and Find
// answers the first.
void TvqeDscGuids::Add(const std::string& vGuid, TvqeDscClassKind vKind, uint8_t vFeature) {
    TvqeDscGuidItem item;
    item.Number = Count();
    item.Guid = vGuid;
    item.Kind = vKind;
    item.Feature = vFeature;
    FItems.push_back(std::move(item));
}

// Built on first use, so code that registers during static initialisation does not depend on the
// order in which units are initialised.
TvqeDscGuids& vqeDscGuids() {
    static TvqeDscGuids guids;
    return guids;
}

// --- descriptor types

std::string TvqeDscTypeItem::Guid() const {
    return SubTypeName.empty() ? TypeName : TypeName + "." + SubTypeName;
}

std::string TvqeDscTypeItem::Title() const {
    std::string title = prmLangs::_("msgDscType" + TypeName);
    // The framework's name separator (space, en dash, space).
    if (!SubTypeName.empty()) prmStrings::ConcatWS(title, prmLangs::_("msgDscSubType" + SubTypeName), " \u2013 ");
    return title;
}

// The type number alone decides; the subtype has no influence. A newly registered number yields
// cdtNone until it gets a case here.
TprmColDataType TvqeDscTypeItem::ColDataType() const {
    switch (DscType) {
    case 0:
        return cdtText;
    case 1:
        return cdtBoolean;
    case 2:
        return cdtNumber;
    case 3:
        return cdtDate;
    case 4:
        return cdtTime;
    case 100:
    case 200:
    case 300:
        return cdtCustom;
    default:
        return cdtNone;
    }
}

// Calls for one type add up. After type 0 "Text" with Phone and Email there are three items; a
// later call for type 0 named "Memo" with subtype Url adds Text.Url and leaves the other three
// alone.
void TvqeDscTypes::RegisterItem(Integer vType, const std::string& vTypeName, const std::vector<std::string>& vSubTypes,
                                const std::string& vEditClass) {
    std::string typeName = vTypeName;
    // The first registered name of a type wins, so its subtypes share one prefix in Guid().
    if (const TvqeDscTypeItem* known = FindType(vType)) typeName = known->TypeName;
    auto add = [&](const std::string& vSubType) {
        TvqeDscTypeItem* item = const_cast<TvqeDscTypeItem*>(FindType(vType, vSubType));
        if (item == nullptr) {
            // Allocated singly, so pointers handed out by FindType survive later registrations.
            auto made = std::make_unique<TvqeDscTypeItem>();
            made->DscType = vType;
            made->TypeName = typeName;
            made->SubTypeName = vSubType;
            item = made.get();
            FItems.push_back(std::move(made));
        }
        // The first non-empty edit class stays; a later call can fill a gap but not replace it.
        if (item->EditClass.empty()) item->EditClass = vEditClass;
    };
    // The item without a subtype is made for a new type. A call without subtypes also comes here
    // for a known type, to supply a missing edit class.
    if (FindType(vType) == nullptr || vSubTypes.empty()) add({});
    for (const std::string& subType : vSubTypes)
        add(subType);
}

const TvqeDscTypeItem* TvqeDscTypes::FindType(Integer vType, const std::string& vSubType) const {
    for (const auto& item : FItems)
        if (item->DscType == vType && rtl::SameText(item->SubTypeName, vSubType)) return item.get();
    return nullptr;
}

// Matches the joined form, such as "Text.Phone"; a bare "Text" finds the item without a subtype.
const TvqeDscTypeItem* TvqeDscTypes::FindType(const std::string& vGuid) const {
    for (const auto& item : FItems)
        if (rtl::SameText(item->Guid(), vGuid)) return item.get();
    return nullptr;
}

// A subtype that is unknown or has no edit class of its own falls back to that of its type.
std::string TvqeDscTypes::EditClass(Integer vType, const std::string& vSubType) const {
    if (const TvqeDscTypeItem* item = FindType(vType, vSubType); item != nullptr && !item->EditClass.empty())
        return item->EditClass;
    const TvqeDscTypeItem* type = FindType(vType);
    return type != nullptr ? type->EditClass : std::string();
}

// The subtype is not checked against the registry: type 0 with "Fax" gives "Text.Fax". An
// unregistered type gives an empty string.
std::string TvqeDscTypes::Guid(Integer vType, const std::string& vSubType) const {
    const TvqeDscTypeItem* type = FindType(vType);
    return type != nullptr ? Guid(type->TypeName, vSubType) : std::string();
}

std::string TvqeDscTypes::Guid(const std::string& vTypeName, const std::string& vSubType) const {
    return vSubType.empty() ? vTypeName : vTypeName + "." + vSubType;
}

// The lambda fills the registry before the first caller sees it. The numbers are those that
// ColDataType and DscLayoutClass switch on, so keep the three in step.
TvqeDscTypes& vqeDscTypes() {
    static TvqeDscTypes types = [] {
        TvqeDscTypes core;
        core.RegisterItem(0, "Text", {"Phone", "Email"});
        core.RegisterItem(1, "Boolean");
        core.RegisterItem(2, "Number");
        core.RegisterItem(3, "Date");
        core.RegisterItem(4, "Time");
        core.RegisterItem(100, "List");
        core.RegisterItem(200, "Multi");
        return core;
    }();
    return types;
}

// --- free routines

namespace vqeClasses {

// The class number comes from the order of registration, not from the id passed in.
void RegisterDscGuid(Integer /*vID*/, const std::string& vGuid, TvqeDscClassKind vKind, uint8_t vFeature) {
    vqeDscGuids().Add(vGuid, vKind, vFeature);
}

// The class goes in as a parameter and not as text, so whoever uses a non-empty result must bind
// Class. An empty class means no condition.
std::string DscFilter(const std::string& vClass) {
    return vClass.empty() ? std::string() : std::string("?Class = any(\"DscGuids\")");
}

std::string DscField(Integer vID, const std::string& vGuid, bool vQuoted) {
    std::string name = "Dcv" + std::to_string(vID) + vGuid;
    // The GUID may come from a row's DscGuids: only an identifier becomes a column name.
    (void)TSQLName{name}.Identifier();
    // Id 12 with GUID "Abc" gives Dcv12Abc. The quotes keep PostgreSQL from folding the name to
    // lower case.
    return vQuoted ? "\"" + name + "\"" : name;
}

// Dates and times share one layout; numbers without a case, including the list types 100 and 200,
// are laid out as text.
TvqeDscLayoutClass DscLayoutClass(Integer vDscType) {
    switch (vDscType) {
    case 1:
        return dlcBoolean;
    case 2:
        return dlcCurrency;
    case 3:
    case 4:
        return dlcDateTime;
    default:
        return dlcText;
    }
}

// Reads the text form of a one-dimensional PostgreSQL array. {a,"b,\"c",NULL} gives two items, a
// and b,"c; text without the enclosing braces gives an empty list, as does {}.
std::vector<std::string> ParseTextArray(std::string_view vText) {
    std::vector<std::string> items;
    if (vText.size() < 2 || vText.front() != '{' || vText.back() != '}') return items;
    const std::string_view body = vText.substr(1, vText.size() - 2);
    size_t i = 0;
    while (i < body.size()) {
        std::string item;
        bool quoted = false;
        if (body[i] == '"') {
            quoted = true;
            for (++i; i < body.size() && body[i] != '"'; ++i) {
                // A backslash makes the next byte literal, so an escaped quote does not end the
                // item.
                if (body[i] == '\\' && i + 1 < body.size()) ++i;
                item += body[i];
            }
            ++i; // the closing quote
        } else {
            for (; i < body.size() && body[i] != ','; ++i)
                item += body[i];
        }
        // An unquoted NULL is a missing element and is dropped; a quoted "NULL" is ordinary text
        // and stays.
        if (quoted || item != "NULL") items.push_back(std::move(item));
        if (i < body.size() && body[i] == ',') ++i;
    }
    return items;
}

} // namespace vqeClasses

// --- the firm's descriptors

const TvqeDscTypeItem* TvqeDscItem::DscTypeItem() const {
    // Answers nullptr for a type and subtype pair that is not registered, even if the type itself
    // is.
    return vqeDscTypes().FindType(DscType, DscSubTypeName);
}

// Can still find an edit class where DscTypeItem finds no item, because EditClass falls back to
// the type.
std::string TvqeDscItem::DscTypeEditClass() const {
    return vqeDscTypes().EditClass(DscType, DscSubTypeName);
}

namespace {

// These helpers read columns by name, so ReLoad does not depend on the order of its select list.
std::string Text(TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsString(vCommand.Fields()->Find(vName));
}
Integer Int(TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsInteger(vCommand.Fields()->Find(vName));
}
bool Bool(TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsBoolean(vCommand.Fields()->Find(vName));
}

// The item of that key in a list sorted by it; nullptr when none.
template <typename T> const T* FindSorted(const std::vector<T>& vItems, Integer T::*vKey, Integer vID) {
    auto it = std::lower_bound(vItems.begin(), vItems.end(), vID,
                               [vKey](const T& item, Integer id) { return item.*vKey < id; });
    // lower_bound stops at the first key not below vID, so equality must be checked: among 2, 5
    // and 9 a search for 4 stops at 5 and answers nullptr.
    return it != vItems.end() && (*it).*vKey == vID ? &*it : nullptr;
}

} // namespace

// Find needs the ascending ids that the order by supplies. Record pointers from before a reload
// are invalid afterwards.
void TvqeDclList::ReLoad1(TkvcSQLTransaction& vTransaction) {
    FItems.clear();
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", \"DclNumber\" from \"DscLists\" "
        "order by \"DclID\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        FItems.push_back(TDscListsRec::Create(*command));
}

const TDscListsRec* TvqeDclList::Find(Integer vID) const {
    return FindSorted(FItems, &TDscListsRec::ID, vID);
}

std::string TvqeDclList::Lookup(Integer vID) const {
    const TDscListsRec* item = vID == 0 ? nullptr : Find(vID);
    return item != nullptr ? item->Name : std::string();
}

std::string TvqeDclList::DclTreeItems(Integer vItem) const {
    // An unknown item still gives array text with one element, {-1}, and not an empty array.
    if (vItem == 0 || Find(vItem) == nullptr) return "{-1}";
    // Breadth first; the set stops a cycle of parents from looping.
    std::set<Integer> seen{vItem};
    // Serves as result and queue at once, and is walked by index because push_back may reallocate
    // it. If 5 and 7 lie under 3, and 9 under 5, the text is {3,5,7,9}.
    std::vector<Integer> tree{vItem};
    for (size_t next = 0; next < tree.size(); ++next)
        for (const TDscListsRec& item : FItems)
            if (item.Parent == tree[next] && seen.insert(item.ID).second) tree.push_back(item.ID);
    std::string text = "{";
    for (size_t i = 0; i < tree.size(); ++i)
        text += (i ? "," : "") + std::to_string(tree[i]);
    return text + "}";
}

// Replaces descriptors and value lists together, so pointers obtained from Find before the call
// must not be kept. The order by is required by the binary search in Find.
void TvqeDescriptorsList::ReLoad(TkvcSQLTransaction& vTransaction) {
    FItems.clear();
    FMaxID = 0;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"DscID\", \"DscName\", \"DscCode\", \"DscClass\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
        "\"DscSize\", \"DscNotEmpty\", \"DscNoDuplicate\", \"DscDefault\", \"DscElmParent\", \"DscGuids\" "
        "from \"viewDescriptors\" order by \"DscID\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        TvqeDscItem item;
        item.DscID = Int(*command, "DscID");
        item.DscName = Text(*command, "DscName");
        item.DscCode = Text(*command, "DscCode");
        item.DscClass = Int(*command, "DscClass");
        item.DscType = Int(*command, "DscType");
        item.DscTypeName = Text(*command, "DscTypeName");
        item.DscSubTypeName = Text(*command, "DscSubTypeName");
        item.DscSize = Int(*command, "DscSize");
        item.DscNotEmpty = Bool(*command, "DscNotEmpty");
        item.DscNoDuplicate = Bool(*command, "DscNoDuplicate");
        item.DscDefault = Text(*command, "DscDefault");
        item.ElmParent = Int(*command, "DscElmParent");
        item.DscGuidsText = Text(*command, "DscGuids");
        // Parsed once per load, so that EnumClasses can compare single GUIDs; the raw text is kept
        // because MarkWhere hands it out as Code.
        item.DscGuids = vqeClasses::ParseTextArray(item.DscGuidsText);
        FMaxID = std::max(FMaxID, item.DscID);
        FItems.push_back(std::move(item));
    }
    FLists.ReLoad1(vTransaction);
}

const TvqeDscItem* TvqeDescriptorsList::Find(Integer vID) const {
    return FindSorted(FItems, &TvqeDscItem::DscID, vID);
}

Integer TvqeDescriptorsList::DscType(Integer vID) const {
    const TvqeDscItem* item = Find(vID);
    // Unknown ids give -1, since 0 is a real type, Text.
    return item != nullptr ? item->DscType : -1;
}

// The array has a slot for each id from 0 to FMaxID, so callers index it by descriptor id. With
// descriptors 2 and 5 loaded and 5 picked, it has six entries and keys[5] alone is marked. In
// group style Code and Data carry the subtype name and the id; otherwise they carry the GUID text
// and the class number.
TKeyArray TvqeDescriptorsList::MarkWhere(const std::function<bool(const TvqeDscItem&)>& vPick, bool vGroupStyle) const {
    TKeyArray keys(static_cast<size_t>(FMaxID) + 1);
    for (const TvqeDscItem& item : FItems) {
        // A negative id has no slot; cast to size_t it would index far outside the array.
        if (item.DscID < 0 || !vPick(item)) continue;
        TKeyRec& key = keys[static_cast<size_t>(item.DscID)];
        key.Name = item.DscName;
        key.Code = vGroupStyle ? item.DscSubTypeName : item.DscGuidsText;
        key.Tag = item.DscType;
        key.Data = vGroupStyle ? item.DscID : item.DscClass;
        key.Hit = 1;
    }
    return keys;
}

// One shared GUID is enough for a match. An empty request marks nothing, but the array keeps its
// full length.
TKeyArray TvqeDescriptorsList::EnumClasses(const std::vector<std::string>& vGuids) const {
    return MarkWhere(
        [&](const TvqeDscItem& item) {
            return std::any_of(vGuids.begin(), vGuids.end(), [&](const std::string& guid) {
                return std::any_of(item.DscGuids.begin(), item.DscGuids.end(),
                                   [&](const std::string& own) { return rtl::SameText(own, guid); });
            });
        },
        false);
}

// Finds descriptors in two ways: by the GUIDs registered under the class numbers, then by the
// class number stored in the descriptor itself. Numbers outside the registry add no GUID but still
// take part in the second pass.
TKeyArray TvqeDescriptorsList::EnumClasses(const std::vector<Integer>& vClasses) const {
    std::vector<std::string> guids;
    for (Integer number : vClasses)
        if (number >= 0 && number < vqeDscGuids().Count()) guids.push_back(vqeDscGuids().Items(number).Guid);
    TKeyArray keys = EnumClasses(guids);
    const TKeyArray old = MarkWhere(
        [&](const TvqeDscItem& item) {
            return std::find(vClasses.begin(), vClasses.end(), item.DscClass) != vClasses.end();
        },
        false);
    // Both arrays have FMaxID + 1 slots, so one index names the same descriptor in each. The
    // second pass only fills slots the GUID pass left unmarked.
    for (size_t i = 0; i < keys.size(); ++i)
        if (!keys[i].HasHit() && old[i].HasHit()) keys[i] = old[i];
    return keys;
}

// Group 0 runs no query and yields an array without marks. Ids in the group that are not among the
// loaded descriptors are ignored, and the result follows descriptor ids, not the order within the
// group.
TKeyArray TvqeDescriptorsList::EnumDscGroupItems(TkvcSQLTransaction& vTransaction, Integer vGroup) const {
    std::set<Integer> members;
    if (vGroup != 0) {
        std::unique_ptr<TkvcSQLCommand> command =
            vTransaction.CreateCommand("select unnest(\"DcgItems\") from \"DscGroups\" where \"DcgID\" = ?Group");
        kvFields::WriteAsInteger(command->Param("Group"), vGroup);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            if (!command->Fields()->Items(0)->GetIsNull())
                members.insert(kvFields::ReadAsInteger(command->Fields()->Items(0)));
    }
    return MarkWhere([&](const TvqeDscItem& item) { return members.count(item.DscID) > 0; }, true);
}
