// Part of the unit salClasses: the clock drivers that reach their clocks
// here, the attendance relay and the terminals' own protocol, and the hand
// reader's elements.

#include "modules/salaries/salClasses.h"

#include "modules/attendance/vqtdClients.h"

#include "base/commons/kvFields.h"
#include "base/net/kvZKTClients.h"

#include <charconv>
#include <exception>

namespace {

// A badge that is a number other than 0: the terminal's user number; 0 otherwise.
Integer TerminalNumber(const std::string& vCode) {
    Integer number = 0;
    const auto [end, error] = std::from_chars(vCode.data(), vCode.data() + vCode.size(), number);
    return vCode.empty() || error != std::errc() || end != vCode.data() + vCode.size() ? 0 : number;
}

// Disconnects the terminal however the operation ends.
struct TDisconnectAfter {
    TZKClient& Client;
    ~TDisconnectAfter() {
        try {
            (void)Client.Disconnect();
        } catch (const std::exception&) {
        }
    }
};

} // namespace

// --- the attendance relay ------------------------------------------------------------------------

// Written with the relay profile's lists.
const TPropTable TVQEvqtdData::Table{"TVQEvqtdData", &TvqtdData::Table, {}, {}};

namespace {
const TPropTableRegistrar vqeVqtdDataTable(&TVQEvqtdData::Table);
} // namespace

void TVQEvqtdData::Load(TkvcSQLTransaction& vTransaction) {
    std::unique_ptr<TkvcSQLCommand> employees = vTransaction.CreateCommand(
        "select \"ElmID\", \"ElmCode\", \"ElmName\", \"ElmBarcode\" from \"viewEmployees\" order by \"ElmID\"");
    for (bool more = employees->Execute(true) && !employees->Done(); more; more = employees->Next()) {
        const auto& fields = *employees->Fields();
        Elements().RegisterItem(kvFields::ReadAsInteger(fields.Items(0)), kvFields::ReadAsString(fields.Items(1)),
                                kvFields::ReadAsString(fields.Items(2)), kvFields::ReadAsString(fields.Items(3)));
    }
    employees.reset();
    std::unique_ptr<TkvcSQLCommand> fingers = vTransaction.CreateCommand(
        "select f.\"EmfElement\", f.\"EmfFinger\", f.\"EmfFMD\" from \"ElmFingers\" f join \"viewEmployees\" e on "
        "e.\"ElmID\" = f.\"EmfElement\" order by f.\"EmfElement\", f.\"EmfFinger\"");
    for (bool more = fingers->Execute(true) && !fingers->Done(); more; more = fingers->Next()) {
        const auto& fields = *fingers->Fields();
        Fingers().RegisterItem(kvFields::ReadAsInteger(fields.Items(0)), kvFields::ReadAsInteger(fields.Items(1)),
                               kvFields::ReadAsString(fields.Items(2)));
    }
}

void TVQEDevice::DoSyncEmployees(TkvcSQLTransaction& vTransaction, const TKeyArray&, const TAttendClocksRec& vClock,
                                 bool& vResult) const {
    auto data = rtl::New<TVQEvqtdData>();
    data->Load(vTransaction);
    vResult = vqtdSyncData(vClock.Host, vClock.Port, *data);
}

void TVQEDevice::DoLoadAttends(TAttendItems& vItems, bool& vResult) const {
    const std::unique_ptr<TvqtdData> data = vqtdReadAttc(vItems.FData.Host, vItems.FData.Port);
    if (data == nullptr) return;
    for (Integer i = 0; i < data->AttcItems().Count(); ++i) {
        const TvqtdAttcItem* punch = data->AttcItems().Items(i);
        TAttendItem::Create(vItems, vItems.FData.ID, punch->Date(), 0, punch->Barcode(), "", punch->Element());
    }
    vResult = true;
}

// --- terminals over their own protocol -----------------------------------------------------------

std::unique_ptr<TZKClient> TZKNativeDevice::Connect(const TAttendClocksRec& vClock) const {
    auto client = rtl::New<TZKClient>(static_cast<Cardinal>(salClasses::IntKey(vClock)), vClock.Host,
                                      vClock.Port.empty() ? std::string("4370") : vClock.Port);
    try {
        if (client->Connect()) return client;
    } catch (const std::exception&) {
        // Not reached: as a refused session.
    }
    return nullptr;
}

void TZKNativeDevice::DoLoadAttends(TAttendItems& vItems, bool& vResult) const {
    const std::unique_ptr<TZKClient> client = Connect(vItems.FData);
    if (client == nullptr) return;
    const TDisconnectAfter disconnect{*client};
    TZKAttendances log;
    if (!client->GetAddendances(log)) return;
    for (Int64 i = 0; i < log.Count(); ++i) {
        const TZKAttendance* punch = log.Items(i);
        TAttendItem::Create(vItems, vItems.FData.ID, punch->Time, punch->State, punch->UserID, "", 0);
    }
    vResult = true;
}

void TZKNativeDevice::DoSyncEmployees(TkvcSQLTransaction&, const TKeyArray& vEmployees, const TAttendClocksRec& vClock,
                                      bool& vResult) const {
    const std::unique_ptr<TZKClient> client = Connect(vClock);
    if (client == nullptr) return;
    const TDisconnectAfter disconnect{*client};
    bool written = true;
    for (Integer id = 0; id < TKeyArrayHelper::Length(vEmployees); ++id) {
        if (!TKeyArrayHelper::IsExists(vEmployees, id)) continue;
        const TKeyRec& employee = vEmployees[static_cast<size_t>(id)];
        const Integer number = TerminalNumber(employee.Code);
        if (number == 0) continue;
        // A user the terminal refused is a sync that did not happen.
        written = client->SetUser(number, employee.Code, employee.Name) && written;
    }
    vResult = written;
}

void TZKNativeDevice::DoClearLogData(const TAttendClocksRec& vClock, bool& vResult) const {
    const std::unique_ptr<TZKClient> client = Connect(vClock);
    if (client == nullptr) return;
    const TDisconnectAfter disconnect{*client};
    vResult = client->ClearAttLog();
}

// --- the hand reader -----------------------------------------------------------------------------

TAttendItem& THandPunchDevice::AddItem(TAttendItems& vItems, const rsiAPI::TRsiDataLogElement& vElement) {
    return TAttendItem::Create(vItems, vItems.FData.ID, rsiAPI::DateTimeOf(vElement), 0, rsiAPI::UserCode(vElement),
                               rsiAPI::DataText(vElement), 0);
}

// --- terminals through the vendor's control ------------------------------------------------------

TAttendItem& TZKDevice::AddItem(TAttendItems& vItems, Integer vEnrollNumber, Integer vMode, Word vYear, Word vMonth,
                                Word vDay, Word vHour, Word vMinute) {
    const TDateTime at(rtl::EncodeDate(vYear, vMonth, vDay).Value + rtl::EncodeTime(vHour, vMinute, 0, 0).Value);
    return TAttendItem::Create(vItems, vItems.FData.ID, at, vMode, std::to_string(vEnrollNumber), "", 0);
}

Integer TZKSSRDevice::EnrollNumber(const std::string& vUserID) {
    return TerminalNumber(vUserID);
}
