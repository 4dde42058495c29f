// The agenda's report base and its reports over contacts, messages, queue
// tickets and appointments (the works, supports and CRM reports are in
// agnReportsWorks.cpp).
#include "modules/agenda/agnReports.h"

#include "modules/agenda/agnClassesAgendaItems.h"

#include "modules/documents/vqrClasses.h"

#include "core/model/vqeBuffers.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlDateTime.h"

#include <cstdlib>

namespace {

// Produces the agenda's contact, SMS, queue, appointment and e-mail reports. The SMS, queue and
// appointment reports share one path: Start executes the statement from MakeSQL, DetailFetch moves
// to the next row and sets its ID, and the requests bound to the detail command fill the cells.
// The contacts report instead walks the cached contact tree, and the e-mail report only narrows
// the documents report. The contacts cache in the base is shared state: a fetch sets its current
// contact, and the contact layouts then read whatever is current.
const TpmrReportTable agnReportTable("TagnReport", &TpmrCustomReport::Table);
const TpmrReportTable agnDetailReportTable("TagnDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable agnHeaderDetailReportTable("TagnHeaderDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable repContactsTable("TrepContacts", &TpmrCustomReport::Table);
const TpmrReportTable repSMSsTable("TrepSMSs", &TpmrCustomReport::Table);
const TpmrReportTable repQueueTable("TrepQueue", &TpmrCustomReport::Table);
const TpmrReportTable repAppointmentsTable("TrepAppointments", &TpmrCustomReport::Table);
const TpmrReportTable repEmailsTable("TrepEmails", &TpmrCustomReport::Table);

constexpr const char* sAgnGeneral = "General";
constexpr const char* sAgnContacts = "Contacts";
// A group contact's background.
constexpr TColor cAgnBookColor = TColor(0xEEEEEE);

// A whole number of at most 18 digits; false for anything else.
bool AgnRepWholeNumber(const std::string& vText, Int64& vValue) {
    // The limit keeps strtoll from overflowing, as 18 digits fit in 64 bits. A minus sign counts
    // towards it, so a negative number has at most 17 digits. On a false result vValue is left
    // untouched.
    if (vText.empty() || vText.size() > 18) return false;
    size_t i = vText[0] == '-' ? 1 : 0;
    // A lone minus sign is no number.
    if (i == vText.size()) return false;
    for (size_t j = i; j < vText.size(); ++j)
        if (vText[j] < '0' || vText[j] > '9') return false;
    vValue = std::strtoll(vText.c_str(), nullptr, 10);
    return true;
}

// Strips blanks and tabs only; a line break stays in the text and makes AgnRepWholeNumber refuse
// it.
std::string AgnRepTrim(const std::string& vText) {
    const auto first = vText.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return vText.substr(first, vText.find_last_not_of(" \t") - first + 1);
}

} // namespace

namespace agnReports {

// Trims, removes one pair of braces and splits at commas: "{12, 15}" gives 12 and 15. One bad
// element discards the whole list, so "12,x" gives {-1} and not {12}. Empty text and "{}" give an
// empty list, which callers must tell apart from {-1}.
std::vector<Int64> ParseIDArray(const std::string& vText) {
    std::string text = AgnRepTrim(vText);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
    std::vector<Int64> result;
    if (AgnRepTrim(text).empty()) return result;
    size_t start = 0;
    // The bound includes the end of the text so that a trailing comma is noticed: "12," leaves
    // start at 3, equal to the size, the last item is empty and the result is {-1}.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item = AgnRepTrim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        Int64 value = 0;
        if (!AgnRepWholeNumber(item, value)) return {-1};
        result.push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return result;
}

// Splits at the first dash, with 0 for an open end: "3-7" gives {3, 7}, "7-" gives {7, 0}, "-7"
// gives {0, 7}, and "7" gives {7, 7}. The leading dash is thus a separator and never a sign. The
// bounds are not put in order, so "7-3" stays {7, 3}.
std::pair<Int64, Int64> ParseFromTo(const std::string& vText) {
    const std::string text = AgnRepTrim(vText);
    const auto part = [](const std::string& vPart) {
        Int64 value = 0;
        return AgnRepWholeNumber(AgnRepTrim(vPart), value) && value > 0 ? value : Int64(0);
    };
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        const Int64 value = part(text);
        return {value, value};
    }
    return {part(text.substr(0, dash)), part(text.substr(dash + 1))};
}

std::string PeriodText(TDateTime vFrom, TDateTime vTo) {
    return UniDates::udtPeriodToString(vFrom, vTo, false);
}

// Returns a reference to the one shared handler, so assigning to the result changes it for later
// calls.
TOpenURLProc& OpenURLEntry() {
    static TOpenURLProc entry = [](const std::string& vURL) { kvUtils::OpenURL(vURL); };
    return entry;
}

std::string MapSearchURL(const std::string& vText) {
    // Encoding keeps characters such as "&" or "#" in the location from ending the query value
    // early.
    return "https://www.google.com/maps/search/?api=1&query=" + kvUtils::URLEncodeComponent(vText);
}

TShowIDProc& ShowWorkEntry() {
    // Starts out empty, so a caller must test the function before calling it; calling an empty
    // std::function throws.
    static TShowIDProc entry;
    return entry;
}

TShowIDProc& ShowSupportEntry() {
    static TShowIDProc entry;
    return entry;
}

} // namespace agnReports

// ---- the base ------------------------------------------------------------------------------

TagnReport::~TagnReport() = default;

TCntBuffers* TagnReport::GetCntBuffers() {
    // The cache receives the parameters through a shared_ptr with no owner: it points at the
    // report's bag but never deletes it.
    if (!FCntBuffers) {
        TvqeSession* session = vqeSession();
        // The report's bag outlives the cache, which Finish frees.
        std::shared_ptr<IMiscParams> params(std::shared_ptr<IMiscParams>(), Params());
        // The session's transaction is preferred; the report's own is used only when there is no
        // session.
        FCntBuffers = rtl::New<TCntBuffers>(session != nullptr ? session->Transaction() : Transaction(), params);
    }
    return FCntBuffers.get();
}

Integer TagnReport::GetContact() {
    return GetCntBuffers()->GetElement();
}

// Moves the shared cache to the row's contact. A report with contact layouts has to do this in its
// fetch, or those cells show the contact of an earlier row.
void TagnReport::SetContact(Integer vID) {
    GetCntBuffers()->SetElement(vID);
}

void TagnReport::FixupParams() {
    TvqrReport::FixupParams();
    if (Params() == nullptr) return;
    // The list is derived from the bag and written back to it, so a "ContactsArr" value set
    // beforehand is overwritten.
    Params()->GetParam("ContactsArr")->SetAsString(agnClasses::CntArrayAgg(*Params()));
}

void TagnReport::DoGatherReportParams() {
    TvqrReport::DoGatherReportParams();
    SetParam("Contact", prmContact);
    SetParam("ContactsArr", prmContactsArr);
}

// The call names TvqeReport and not the direct base TvqrReport, so the documents level takes no
// part in these filters.
void TagnReport::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TvqeReport::DoInitDscFilters(vDscList, vDscFilters);
}

void TagnReport::Finish() {
    // The cache points into the report's parameters without owning them, so it goes first. A later
    // GetCntBuffers would build a new one.
    FCntBuffers.reset();
    TvqrReport::Finish();
}

void TagnReport::RegisterCntLatouts(TkvrGroups* vGroups, Integer vTag) {
    auto* groups = dynamic_cast<TpmrGroups*>(vGroups);
    if (groups == nullptr) return;
    const auto add = [&](const char* vName, TOnRequest vRequest) {
        groups->CreateLayout(sAgnContacts, kvrClasses::LayoutClassOf<TpmrDataLayout>(), vName, std::move(vRequest), 0,
                             vTag, nullptr, {}, {}, "", "");
    };
    // Builds a cell handler from a getter of the cache. The handler copies the member pointer and
    // asks for the cache at call time, because it outlives this method and the cache may not exist
    // yet when layouts are registered.
    const auto text = [this](std::string (TElmBuffers::*vText)() const) {
        return [this, vText](TkvrCell* Cell) {
            TCntBuffers* cache = GetCntBuffers();
            Cell->SetDataID(cache->GetElement());
            Cell->SetAsString((cache->*vText)());
        };
    };
    add("CntCode", text(&TElmBuffers::Code));
    add("CntName", text(&TElmBuffers::Name));
    add("CntCodeName", text(&TElmBuffers::CodeName));
    add("CntParent", [this](TkvrCell* Cell) { Cell->SetAsString(GetCntBuffers()->ParentName()); });
    add("CntLocation", [this](TkvrCell* Cell) {
        Cell->SetAsString(GetCntBuffers()->Location());
        // Runs when the cell is activated, by which time the cache may stand on another contact or
        // be freed, so the address comes from the cell's own text.
        Cell->SetAction([](TkvrCell* vCell) {
            const std::string shown = vCell->AsString();
            if (shown.empty()) return;
            if (const agnReports::TOpenURLProc& open = agnReports::OpenURLEntry())
                open(agnReports::MapSearchURL(shown));
        });
    });
    RegisterDescLayouts(groups, sAgnContacts, "Contacts", 0);
}

void TagnReport::FilterIDs(TSQLGather& vGather, const std::string& vField, const std::string& vArray) {
    // Blank text means no filter at all, while "{}" is a list without members and is turned into
    // {-1}, which selects nothing. Mixing up the two would show every row where none is meant.
    if (AgnRepTrim(vArray).empty()) return;
    const std::vector<Int64> ids = agnReports::ParseIDArray(vArray);
    vGather.FilterAny(TSQLName(vField), ids.empty() ? std::vector<Int64>{-1} : ids);
}

// A missing field and a null both give 0, so a caller cannot tell them apart; the two readers
// below follow the same rule with 0 and empty text.
TDateTime TagnReport::DetailDate(const std::string& vName) const {
    const TkvCustomField* field = DetailField(vName);
    return field == nullptr || field->GetIsNull() ? TDateTime(0) : kvFields::ReadAsDateTime(field);
}

Int64 TagnReport::DetailInt(const std::string& vName) const {
    const TkvCustomField* field = DetailField(vName);
    return field == nullptr || field->GetIsNull() ? 0 : kvFields::ReadAsInt64(field);
}

std::string TagnReport::DetailText(const std::string& vName) const {
    const TkvCustomField* field = DetailField(vName);
    return field == nullptr || field->GetIsNull() ? std::string() : kvFields::ReadAsString(field);
}

// ---- contacts ------------------------------------------------------------------------------

void TrepContacts::FixupParams() {
    TagnDetailReport::FixupParams();
    if (Params() == nullptr) return;
    // A non-empty "Contacts" value replaces "Contact"; an empty one leaves "Contact" as it was.
    if (IParamItem* contacts = Params()->ItemOfName("Contacts");
        contacts != nullptr && !contacts->GetAsString().empty())
        Params()->GetParam("Contact")->SetAsInteger(contacts->GetAsInteger());
    Filters().CopyFilter("FromDate", "CntFromDate");
    Filters().CopyFilter("ToDate", "CntToDate");
}

void TrepContacts::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TagnDetailReport::DoInitDscFilters(vDscList, vDscFilters);
    prmDscCntFilter = EnumDscIDs(vDscFilters, {"Contacts"}, 3100, false, "Elements");
    // Written to the bag as well, because the contacts cache is given the bag and not this
    // report's fields.
    if (Params() != nullptr) Params()->GetParam("DscCntFilter")->SetAsString(prmDscCntFilter);
}

void TrepContacts::DoInitLayouts(TpmrGroups* AGroups) {
    TagnDetailReport::DoInitLayouts(AGroups);
    RegisterCntLatouts(AGroups, 0);
}

void TrepContacts::Start() {
    TagnDetailReport::Start();
    InitCacheArrays(TvqeCacheItems{cciDescriptors});
    // The index runs over the same cache that the contact layouts read, which GetCntBuffers
    // creates here if nothing has asked for it before.
    FIndex = TTreeIndexer::Create(*GetCntBuffers());
}

void TrepContacts::DetailFetch(TkvrFetch& Fetch) {
    // Without an index there is nothing to walk, so the report ends at once with no rows.
    if (FIndex == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.IsFirst())
        FIndex->First();
    else
        FIndex->Next();
    TElmBuffer* contact = FIndex->GetCurrent();
    if (contact == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Makes the fetched contact current so that the layouts and descriptor cells describe this
    // row. The cast relies on the index having been created over the contacts cache.
    GetCntBuffers()->SetCurrent(static_cast<TCntBuffer*>(contact));
    Fetch.ID = contact->ID;
    pmrClasses::FillRowData(Fetch.Data, 0, 0, contact->ID, 0, contact->IsBook ? cAgnBookColor : clNone, clNone, false);
}

TOnRequest TrepContacts::RequestDescriptor() {
    return [this](TkvrCell* Cell) {
        const TkvrLayout* layout = Cell != nullptr ? Cell->Layout() : nullptr;
        // Cells of other descriptor groups are left alone; for "Contacts" the layout's number
        // selects which descriptor value of the current contact is shown.
        if (layout == nullptr || layout->Guid() != "Contacts") return;
        Cell->SetAsString(GetCntBuffers()->DscValue(layout->Number()));
    };
}

// ---- SMS messages --------------------------------------------------------------------------

void TrepSMSs::InitCache() {
    TagnDetailReport::InitCache();
    // Loads the names that the SmsRefMuniment request looks up in MunimentsArr.
    InitCacheArrays(TvqeCacheItems{cciMuniments});
}

std::string TrepSMSs::MakeSQL() {
    TSQLGather gather(std::string("SMSs"));
    gather.RegisterField(std::vector<TSQLName>{"SmsID", "SmsContact", "SmsNumber", "SmsMessage", "SmsIsSent",
                                               "SmsIsAuto", "SmsCreateDate", "SmsSendDate", "SmsRefMuniment"});
    gather.FilterData("SmsContact", prmContact);
    gather.FilterDateTime("SmsCreateDate", prmFromDate, prmToDate);
    // As the SMS grid: a user without the admin flag sees his own sessions' messages.
    TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    // No session or no login user is handled like a user without the flag, with 0 as the user
    // number when the session is missing, so the restriction is never skipped for lack of a user.
    if (user == nullptr || !user->IsAdmin) {
        gather.RegisterJoin("left join \"Sessions\" on \"SesID\" = \"SmsSession\"");
        // The condition on "SesUser" also drops messages without a matching session, since the
        // left join gives them null. The appended value is a number, so no typed text enters the
        // statement here.
        gather.FilterCustom(TSQLText::Trusted("\"SesUser\" = " + std::to_string(session != nullptr ? session->UserID() : 0)));
    }
    gather.RegisterOrder(TSQLName(std::string("SmsID")));
    return gather.MakeSelectSQL().str();
}

void TrepSMSs::Start() {
    TagnDetailReport::Start();
    ClearBinds();
    ExecuteDetail(MakeSQL());
}

void TrepSMSs::DetailFetch(TkvrFetch& Fetch) {
    // False means no row was delivered; the cache and the ID then stay as they are.
    if (!DetailNext(Fetch)) return;
    SetContact(static_cast<Integer>(DetailInt("SmsContact")));
    Fetch.ID = DetailInt("SmsID");
}

void TrepSMSs::DoInitLayouts(TpmrGroups* AGroups) {
    TagnDetailReport::DoInitLayouts(AGroups);
    // Layouts dereferences the groups without a check, so a null has to stop here.
    if (AGroups == nullptr) return;
    RegisterCntLatouts(AGroups, 0);
    Layouts<TagnIDLayout>(AGroups, sAgnGeneral, {"SmsID"});
    Layouts<TpmrTextLayout>(AGroups, sAgnGeneral, {"SmsNumber", "SmsMessage"});
    Layouts<TpmrBooleanLayout>(AGroups, sAgnGeneral, {"SmsIsSent", "SmsIsAuto"});
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnGeneral, {"SmsCreateDate", "SmsSendDate"});
    Layouts<TpmrDataLayout>(AGroups, sAgnGeneral, {"SmsRefMuniment"});
}

void TrepSMSs::DoInitRequests() {
    TagnDetailReport::DoInitRequests();
    // A new column has to be added in three places under the same name: the selected fields, the
    // layouts and these requests.
    for (const char* name :
         {"SmsID", "SmsNumber", "SmsMessage", "SmsIsSent", "SmsIsAuto", "SmsCreateDate", "SmsSendDate"})
        TvqDBRequest::Create(this, name, DetailCMD());
    // The column holds a key; this request shows the matching name from the cached array instead.
    AddRequest<TvqrCacheNameRequest>("SmsRefMuniment", DetailCMD(), &MunimentsArr());
}

// ---- queue tickets -------------------------------------------------------------------------

void TrepQueue::DoGatherReportParams() {
    TagnDetailReport::DoGatherReportParams();
    SetParam("Terminal", prmTerminal);
    SetParam("Item", prmItem);
    SetParam("QedID", prmIDs);
}

std::string TrepQueue::MakeSQL() {
    TSQLGather gather(std::string("QueData"));
    gather.RegisterField(TSQLName(TSQLText::Trusted("*")));
    // The left joins keep tickets whose terminal or item no longer exists; their names are then
    // null.
    gather.RegisterJoin("QueTerminals", "QetID", "QedTerminal", jtLeft);
    gather.RegisterJoin("QueItems", "QtmID", "QedItem", jtLeft);
    gather.FilterData("QedTerminal", prmTerminal);
    gather.FilterData("QedItem", prmItem);
    const auto [from, to] = agnReports::ParseFromTo(prmIDs);
    // "7" becomes one equality, "3-7" becomes >= 3 and <= 7, and "7-" only the lower bound. Text
    // without a usable number, such as "abc", gives 0 on both sides and puts no limit on the ID.
    if (from != 0 && to != 0 && from == to)
        gather.FilterNumber("QedID", from, "=");
    else {
        if (from != 0) gather.FilterNumber("QedID", from, ">=");
        if (to != 0) gather.FilterNumber("QedID", to, "<=");
    }
    return gather.MakeSelectSQL().str();
}

void TrepQueue::Start() {
    TagnDetailReport::Start();
    // Cleared first so that a run without an agent does not show the counts of an earlier one. The
    // counts are taken once here and stay fixed while the rows are fetched.
    FCurrentWaitingCount.clear();
    if (TagnAgent* agent = agnAgent()) FCurrentWaitingCount = agent->CurrentQueWaitingCount();
    ClearBinds();
    ExecuteDetail(MakeSQL());
}

void TrepQueue::DetailFetch(TkvrFetch& Fetch) {
    if (!DetailNext(Fetch)) return;
    // Kept for the "CurrentWaitingCount" layout, which has no field in the statement and looks up
    // its value by this item.
    FCurrentItem = static_cast<Integer>(DetailInt("QedItem"));
    Fetch.ID = DetailInt("QedID");
}

void TrepQueue::DoInitLayouts(TpmrGroups* AGroups) {
    TagnDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    Layouts<TagnIDLayout>(AGroups, sAgnGeneral, {"QedID"});
    Layouts<TpmrTextLayout>(AGroups, sAgnGeneral, {"QetName", "QtmName", "QedNumber"});
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnGeneral, {"QedCreateDate"});
    // An item outside the counts (added since the start) waits for none.
    AGroups->CreateLayout(
        sAgnGeneral, kvrClasses::LayoutClassOf<TpmrIntegerLayout>(), "CurrentWaitingCount",
        [this](TkvrCell* Cell) {
            // The item number is used directly as an index: with 5 entries, items 0 to 4 are found
            // and item 9 shows 0. The sign is tested before the cast, which would turn a negative
            // number into a huge one.
            const bool known = FCurrentItem >= 0 && static_cast<size_t>(FCurrentItem) < FCurrentWaitingCount.size();
            Cell->SetAsInteger(known ? FCurrentWaitingCount[static_cast<size_t>(FCurrentItem)].Data : 0);
        },
        0, 0, nullptr, {}, {}, "", "");
}

void TrepQueue::DoInitRequests() {
    TagnDetailReport::DoInitRequests();
    for (const char* name : {"QedID", "QetName", "QtmName", "QedNumber", "QedCreateDate"})
        TvqDBRequest::Create(this, name, DetailCMD());
}

// ---- appointments --------------------------------------------------------------------------

void TrepAppointments::DoGatherReportParams() {
    TagnDetailReport::DoGatherReportParams();
    SetParam("Dealer", prmDealer);
    SetParam("SubAccount", prmSubAccount);
    SetParam("ApptType", prmApptType);
    SetParam("ApptState", prmApptState);
    SetParam("ApptName", prmApptName);
    SetParam("HideIsFinal", prmHideIsFinal, false);
    SetParam("ApptID", prmApptID);
}

std::string TrepAppointments::MakeSQL() {
    TSQLGather gather;
    agnClasses::GatherApptSQL(gather);
    gather.FilterData("ApptUser", prmUser);
    gather.FilterData("ApptContact", prmContact);
    gather.FilterData("ApptDealer", prmDealer);
    gather.FilterData("ApptSubAccount", prmSubAccount);
    gather.FilterData("ApptType", prmApptType);
    gather.FilterData("AstmState", prmApptState);
    FilterContains(gather, "\"ApptName\"", "ApptName", prmApptName);
    // An appointment without a state has null here and counts as not final. A plain "not" would
    // yield null for it and hide the row.
    if (prmHideIsFinal) gather.FilterCustom("(\"AptsIsFinal\" is null or not \"AptsIsFinal\")");
    gather.FilterData("ApptID", prmApptID);
    gather.FilterDateTime("ApptFromDate", prmFromDate, prmToDate);
    // ApptID settles the order of appointments that start at the same time.
    gather.RegisterOrder(std::vector<TSQLName>{"ApptFromDate", "ApptID"}, false);
    return gather.MakeSelectSQL().str();
}

void TrepAppointments::Start() {
    TagnDetailReport::Start();
    // Comes before MakeSQL, because the name filter typed by the user is bound while the statement
    // is built; clearing afterwards would lose its value.
    ClearBinds();
    ExecuteDetail(MakeSQL());
}

void TrepAppointments::DetailFetch(TkvrFetch& Fetch) {
    if (!DetailNext(Fetch)) return;
    // No contact is set here, as CntName comes from the statement and this report registers no
    // contact cache layouts.
    Fetch.ID = DetailInt("ApptID");
}

void TrepAppointments::DoInitLayouts(TpmrGroups* AGroups) {
    TagnDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    Layouts<TagnIDLayout>(AGroups, sAgnGeneral, {"ApptID"});
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnGeneral, {"ApptFromDate", "ApptToDate"});
    Layouts<TpmrTextLayout>(AGroups, sAgnGeneral,
                            {"ApptName", "UsrName", "CntName", "DlrName", "SbaName", "AptyName", "AptsName"});
    Layouts<TpmrBooleanLayout>(AGroups, sAgnGeneral, {"AptsIsFinal"});
}

void TrepAppointments::DoInitRequests() {
    TagnDetailReport::DoInitRequests();
    for (const char* name : {"ApptID", "ApptFromDate", "ApptToDate", "ApptName", "UsrName", "CntName", "DlrName",
                             "SbaName", "AptyName", "AptsName", "AptsIsFinal"})
        TvqDBRequest::Create(this, name, DetailCMD());
}

// ---- e-mails -------------------------------------------------------------------------------

void TrepEmails::DoGatherSQL(TSQLGather& vGather) {
    // The documents report's own conditions are gathered first, and the kind is added as a further
    // restriction.
    TrepDocuments::DoGatherSQL(vGather);
    TagnAgent* agent = agnAgent();
    const Integer kind = agent != nullptr ? agent->LookupEmailMuniment() : 0;
    // Also for no kind: then no document is an e-mail.
    vGather.FilterCustom(TSQLText::Trusted("\"DocMuniment\" = " + std::to_string(kind)));
}
