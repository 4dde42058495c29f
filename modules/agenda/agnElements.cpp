/*
 * Supplies the parts of the agenda records that are not templates: the readers and the comparison
 * for TagnTime, the look-up of a bag's value, and the column table of each record. A table pairs
 * column names with member pointers; the loaders in TagnRecord walk it and let the member's type
 * pick the ReadField, ReadParam or ReadJson overload. The tables are built on first use and not
 * changed afterwards.
 */
#include "modules/agenda/agnElements.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

#include <cmath>

namespace agnElements {

// --- the Time type ----------------------------------------------------------------------------

void ReadField(const TkvCustomField* Field, TagnTime& Value) {
    Value = kvFields::ReadAsTime(Field);
}

void ReadParam(PDataString Data, TagnTime& Value) {
    Value = Data.AsTime();
}

// Unix seconds; a null member, like a missing one, gives 0.
void ReadJson(const TJSONValue* Node, TagnTime& Value) {
    // The reset comes first, so a missing or null node leaves 0 and not the earlier value.
    Value = TagnTime();
    if (Node == nullptr || pmpClasses::JsonIsNull(Node)) return;
    Int64 seconds = 0;
    // An Int64 argument selects the core's integer reader, so this is no recursion. 43200 seconds
    // becomes noon on 1 January 1970, with the date kept in the value.
    ReadJson(Node, seconds);
    Value = rtl::UnixToDateTime(seconds, true);
}

bool SameValue(const TagnTime& A, const TagnTime& B) {
    const auto millisecond = [](const TagnTime& Value) {
        // Rounding to whole milliseconds hides the tiny differences of floating-point day
        // fractions. Noon is 0.5 * 86400000 = 43200000 on any date, so noons of two different days
        // compare equal.
        return std::llround(rtl::TimeOf(Value).Value * static_cast<double>(rtl::MSecsPerDay));
    };
    return millisecond(A) == millisecond(B);
}

// --- bags --------------------------------------------------------------------------------------

std::string ParamText(const TManagedParams& Params, const char* Name) {
    const Integer index = Params.IndexOf(Name);
    return index < 0 ? std::string() : Params.Pairs()[static_cast<size_t>(index)].Value;
}

} // namespace agnElements

// --- the column tables -------------------------------------------------------------------------

#define AGN_TABLE_COLUMN(Column, Field, Type) {#Column, &R::Field},

// Both spellings of the name are needed because the preprocessor can't change case. The first
// column listed becomes Columns.front(), which UID reads as the key of a keyed table.
#define AGN_TABLE(Name, NAME)                                                                                          \
    const agnElements::TTable<T##Name##Rec>& T##Name##Rec::Table() {                                                   \
        using R = T##Name##Rec;                                                                                        \
        static const agnElements::TTable<R> table{#Name, {AGN_##NAME##_COLUMNS(AGN_TABLE_COLUMN)}};                    \
        return table;                                                                                                  \
    }

// Each record declared with AGN_RECORD needs its line here, or its Table() has no definition to
// link to. For this one, C(ElmID, ID, Integer) becomes {"ElmID", &R::ID}.
AGN_TABLE(Contacts, CONTACTS)
AGN_TABLE(EmailAccounts, EMAILACCOUNTS)
AGN_TABLE(HTMLTemplates, HTMLTEMPLATES)
AGN_TABLE(Emails, EMAILS)
AGN_TABLE(UserEmails, USEREMAILS)
AGN_TABLE(EmlStatus, EMLSTATUS)
AGN_TABLE(EmlStates, EMLSTATES)
AGN_TABLE(EmlLinks, EMLLINKS)
AGN_TABLE(SMSs, SMSS)
AGN_TABLE(TskStates, TSKSTATES)
AGN_TABLE(TskUsers, TSKUSERS)
AGN_TABLE(Tasks, TASKS)
AGN_TABLE(TskItems, TSKITEMS)
AGN_TABLE(TskInfo, TSKINFO)
AGN_TABLE(ApptUsers, APPTUSERS)
AGN_TABLE(ApptTypes, APPTTYPES)
AGN_TABLE(ApptStates, APPTSTATES)
AGN_TABLE(Appointments, APPOINTMENTS)
AGN_TABLE(AptsItems, APTSITEMS)
AGN_TABLE(QueTerminals, QUETERMINALS)
AGN_TABLE(QueItems, QUEITEMS)
AGN_TABLE(QueNumbers, QUENUMBERS)
AGN_TABLE(QueData, QUEDATA)
AGN_TABLE(QueCalls, QUECALLS)
AGN_TABLE(QueItemInfo, QUEITEMINFO)
AGN_TABLE(CallGuids, CALLGUIDS)
AGN_TABLE(CallData, CALLDATA)
AGN_TABLE(NewsData, NEWSDATA)
AGN_TABLE(WokKinds, WOKKINDS)
AGN_TABLE(WokData, WOKDATA)
AGN_TABLE(SublKinds, SUBLKINDS)
AGN_TABLE(SupportBills, SUPPORTBILLS)
AGN_TABLE(Supports, SUPPORTS)
AGN_TABLE(CrmUsers, CRMUSERS)
AGN_TABLE(CrmkGroups, CRMKGROUPS)
AGN_TABLE(CrmMarks, CRMMARKS)
AGN_TABLE(CrmData, CRMDATA)
AGN_TABLE(CrmdStates, CRMDSTATES)
AGN_TABLE(CrmdInfo, CRMDINFO)

#undef AGN_TABLE
#undef AGN_TABLE_COLUMN
