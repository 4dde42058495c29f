// The hotel's variants of the accounting and stock reports (part of the unit
// htlReports): the booking vouchers, the hotel serials and their print, the
// hotel material balances.

#include "modules/hotel/reports/htlReports.h"

#include "modules/hotel/records/htlConsts.h"

#include "modules/stock/reports/stcReportsPrints.h"

#include "core/model/vqeBuffers.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// ============================================================================
// TrepBokVouItems
// ============================================================================

void TrepBokVouItems::DoGatherReportParams() {
    // The base report's parameters are gathered first, then the booking's number joins them as
    // BokID. DoGatherSQL reads the same member, where zero stands for no particular booking.
    TrepVouItems::DoGatherReportParams();
    SetParam("BokID", prmBokID);
}

void TrepBokVouItems::DoGatherSQL(TvqaGather& vGather) {
    TrepVouItems::DoGatherSQL(vGather);
    // These columns are what Field() reads later: BkstUID in DetailFetch, and the booking, guest,
    // room, date and state columns in the layouts of DoInitLayouts. A layout added there for
    // another booking column needs its name here too, or the query does not bring it.
    vGather.RegisterField(std::vector<TSQLName>{"BkstUID", "BkstState", "BkstAccount", "BkstRoom", "BkstGuest",
                                                "BkstFromDate", "BkstToDate", "BkstCheckInDate", "BkstCheckOutDate",
                                                "BkstAdults", "BkstChildren", "BkstEscorts", "BkstNote", "BokJournal",
                                                "BokCode", "BkstGuestName", "BkstRomName", "BkstRmcsName", "BkcsName"});
    // A booking's bills keep their vouchers in journals under the booking's
    // own: a line belongs to a booking by its journal or that journal's parent.
    vGather.RegisterJoin(TSQLText("inner join \"viewBokStates\" on \"BokJournal\" = \"ItmJournal\" or \"BokJournal\" = "
                                  "\"JurParent\""));
    // With zero the filter is left out and the vouchers of all bookings are listed. The inner join
    // still drops a line whose journal leads to no booking.
    if (prmBokID != 0) vGather.FilterData(TSQLName("BokID"), prmBokID);
}

void TrepBokVouItems::DetailFetch(TkvrFetch& Fetch) {
    // The base fetch runs first because it may turn the row down. The booking's UID is then kept
    // in the row's data as BokUID, the member DoPerformDefaultChain looks for when the row is
    // opened.
    TrepVouItems::DetailFetch(Fetch);
    if (Fetch.Accepted() && Fetch.Data != nullptr)
        (void)Fetch.Data->Add("BokUID", kvFields::ReadAsString(Field("BkstUID")));
}

void TrepBokVouItems::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    // A missing row, a row without data and a row without BokUID all end as an empty string, and
    // the base report then handles the action. Otherwise the booking itself is opened through the
    // htlBookings seed.
    TDON_Object* data = Row != nullptr ? Row->JData() : nullptr;
    const std::string booking = data != nullptr ? TJSONValueHelper::GetAsString(data, "BokUID") : std::string();
    if (booking.empty()) {
        TrepVouItems::DoPerformDefaultChain(Cell, Row);
        return;
    }
    (void)prmEngines::SeedList()->Execute("htlBookings", {"BokUID"}, {TValue::From(booking)});
}

TkvrProfilerClass TrepBokVouItems::DoGetProfilerClass() const {
    // The three reports of this file that choose a profiler name the same one, the stock reports'
    // print design profiler.
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

void TrepBokVouItems::DoInitLayouts(TpmrGroups* AGroups) {
    TrepVouItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    // Each layout's closure outlives this call, so the fill function is moved into it and not held
    // by reference. It also keeps this, and the name pointers captured below point at string
    // literals, which live as long as the program.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, std::function<void(TkvrCell*)> vFill) {
        AGroups->CreateLayout(
            "BokStates", vClass, vName,
            [this, vFill = std::move(vFill)](TkvrCell* vCell) {
                // Fields are read only while the detail command stands on a row. Without a
                // command, or once it is done, the cell is left as it was.
                if (DetailCMD() != nullptr && !DetailCMD()->Done()) vFill(vCell);
            },
            0, 0, nullptr, {}, {}, "", vName);
    };
    for (const char* name : {"BkstUID", "BokCode", "BkstGuestName", "BkstRomName", "BkstRmcsName"})
        add(LayoutClassOf<TpmrTextLayout>(), name,
            [this, name](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field(name))); });
    for (const char* name : {"BkstFromDate", "BkstToDate", "BkstCheckInDate", "BkstCheckOutDate"})
        add(LayoutClassOf<TpmrDateTimeLayout>(), name,
            [this, name](TkvrCell* vCell) { vCell->SetAsDateTime(kvFields::ReadAsDateTime(Field(name))); });
    for (const char* name : {"BkstAdults", "BkstChildren"})
        add(LayoutClassOf<TpmrIntegerLayout>(), name,
            [this, name](TkvrCell* vCell) { vCell->SetAsInteger(kvFields::ReadAsInteger(Field(name))); });
    // The state's title in the user's language.
    add(LayoutClassOf<TpmrTextLayout>(), "BkstState", [this](TkvrCell* vCell) {
        // The cell shows the title but keeps the number as its data ID, so a state of 100 can
        // still be told by its number whatever the language.
        const Integer state = kvFields::ReadAsInteger(Field("BkstState"));
        vCell->SetAsString(htlConsts::BokStateTitle(state));
        vCell->SetDataID(state);
    });
    for (const char* name : {"BkstNote", "BkcsName"})
        add(LayoutClassOf<TpmrTextLayout>(), name,
            [this, name](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field(name))); });
}

// ============================================================================
// TrephtlSerials
// ============================================================================

void TrephtlSerials::DoGatherSQL(TvqaGather& vGather) {
    TrepSerials::DoGatherSQL(vGather);
    // The hotel bill kinds: the option lives in the kind's class, not in a
    // column of the kinds' view; none without a session.
    std::vector<Int64> kinds;
    // The ids of all options are put in one list. A kind that has two of the options appears
    // twice, which does not matter to the any() test below.
    if (TvqeSession* session = vqeSession())
        for (const std::string& option : KindOptions())
            for (const Integer id : session->Muniments().EnumOption(option))
                kinds.push_back(id);
    // The list is never bound empty: -1 takes the place of the missing kinds, so the filter stays
    // in the query and the report does not widen to the serials of all kinds.
    if (kinds.empty()) kinds.push_back(-1);
    vGather.FilterCustom(TSQLText("\"BtmMuniment\" = any(") + vGather.BindIntArray(kinds) + TSQLText(")"));
}

void TrephtlSerials::DetailFetch(TkvrFetch& Fetch) {
    TrepSerials::DetailFetch(Fetch);
    // A row the base fetch turned down gets neither a number nor a page break.
    if (!Fetch.Accepted()) return;
    // One serial a page: its index is the row's number, the page breaks after it.
    // As fields, which win over the members the lines' fetch put in the row data.
    Fetch.SetField("Number", static_cast<Int64>(IntOf("BtsIndex")));
    Fetch.SetFlag("Breaker", true);
}

TkvrProfilerClass TrephtlSerials::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

// ============================================================================
// TrephtlMatBalances
// ============================================================================

std::unique_ptr<TBufIndexer> TrephtlMatBalances::CreateIndexer() {
    // The buffers are dereferenced here, so they must exist before the indexer is asked for. The
    // caller owns the indexer it gets.
    std::unique_ptr<TListIndexer> list = rtl::New<TListIndexer>(*GetMatBuffers());
    list->SetSortID(3);
    return list;
}

TkvrProfilerClass TrephtlMatBalances::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}
