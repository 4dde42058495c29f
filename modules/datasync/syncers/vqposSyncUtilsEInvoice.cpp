// The e-invoice reporting of the own POS synchroniser (part of the unit
// vqposSyncUtils): the simplified invoices the points signed are reported
// through each point's e-invoice agent; the reply is logged and the bill
// marked uploaded once the authority has it. One client reports at a time
// (the session lock -96, released on every way out). The requests carry the
// agent's secret: only the replies are logged.

#include "modules/datasync/syncers/vqposSyncUtils.h"
#include "modules/datasync/records/dasPosting.h"

#include "modules/stock/einvoice/stcEInvoice.h"
#include "modules/stock/einvoice/stcZatcaEInvoice.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmPostgre.h"
#include "framework/database/prmDB.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// One bill waiting to be reported, copied out of the query so that the loop sending the requests
// works on a plain list and not on an open command. Guid and Agent are what stcCreateEInvoice
// builds the point's agent from.
struct TPendingInvoice {
    Int64 ID = 0;
    Integer Pos = 0;
    std::string Agent;
    std::string Guid;
};

// "3, 4" as the array text "{3,4}": the runs of digits that make a point
// id, nothing else.
std::string PointsArray(const std::string& vPoses) {
    TprmDBArrayText array;
    std::string number;
    // The added comma ends the last number, as numbers are stored only when a non-digit follows:
    // in "3, 4" the first comma stores 3, the space finds nothing collected, and the added comma
    // stores 4.
    for (const char c : vPoses + ",") {
        if (c >= '0' && c <= '9') {
            number += c;
            continue;
        }
        // At most nine digits, so 999999999 is the largest id and std::stol can't overflow, even
        // where long has 32 bits. Zero and longer runs are dropped.
        if (!number.empty() && number.size() <= 9 && std::stol(number) > 0) array.Int(std::stol(number));
        number.clear();
    }
    return array.Done();
}

// The session lock of the reporting, released however the reporting ends.
class TReportingLock {
public:
    // Tries the lock without waiting. Being a session lock, it outlasts commits and rollbacks, so
    // it covers the separate transactions in which DoReportEInvoices marks the bills.
    explicit TReportingLock(TkvcSQLTransaction& vTR)
        : FTR(vTR), FHeld(prmPostgre::pgTryAdvisoryLock(vTR, vqposSyncUtils::EInvoiceLockKey)) {}
    // Unlocks only what this object took. Nothing may leave the destructor, since an exception
    // thrown here would end the program.
    ~TReportingLock() {
        if (!FHeld) return;
        try {
            (void)prmPostgre::pgAdvisoryUnlock(FTR, vqposSyncUtils::EInvoiceLockKey);
        } catch (...) {
            // The connection went: so did its session locks.
        }
    }
    // A copy would release the same lock a second time.
    TReportingLock(const TReportingLock&) = delete;
    TReportingLock& operator=(const TReportingLock&) = delete;
    bool Held() const { return FHeld; }

private:
    // The transaction is only referenced and must outlive the lock object.
    TkvcSQLTransaction& FTR;
    bool FHeld;
};

std::string Status(const TDON_Value& vReply, const char* vName) {
    return stcZatcaEInvoice::JsonText(&vReply, vName);
}

} // namespace

bool TvqposSyncer::ReportEInvoices(const std::string& vPoses) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    // Declared before the list and the agents, so it is destroyed after them and the lock is held
    // until the reporting is over.
    const TReportingLock lock(firm);
    if (!lock.Held()) {
        prmClasses::LogErr("Lock Failed EInvoice");
        return false;
    }
    std::vector<TPendingInvoice> pending;
    {
        // A text that yields no id gives "{}" and selects every point.
        const bool all = PointsArray(vPoses) == "{}";
        std::unique_ptr<TkvcSQLCommand> rows = CreateCMD(firm);
        // The inner joins leave out bills whose point has no matching agent row. A null in either
        // flag also excludes the bill, because "not null" is null in SQL.
        rows->SetSQLText(
            std::string("select \"CpblID\", \"CpblPos\", \"VqposEinvAgent\", \"EnvgGuid\" from "
                        "\"VqposBills\" inner join \"VqePoses\" on \"VqposID\" = \"CpblPos\" inner join "
                        "\"EinvAgents\" on \"EnvgUUID\" = \"VqposEinvAgent\" where not \"CpblEUploaded\" "
                        "and not \"CpblEIsStandard\" and \"CpblEInvoice\" is not null and \"CpblEHash\" is "
                        "not null") +
            (all ? "" : " and \"CpblPos\" = any(cast(?Poses as integer[]))") + " order by \"CpblID\"");
        // Bound only when the text above contains ?Poses.
        if (!all) kvFields::WriteAsString(rows->Param("Poses"), PointsArray(vPoses));
        while (CurlCMD(*rows))
            pending.push_back({kvFields::ReadAsInt64(rows->Field("CpblID")),
                               kvFields::ReadAsInteger(rows->Field("CpblPos")),
                               kvFields::ReadAsString(rows->Field("VqposEinvAgent")),
                               kvFields::ReadAsString(rows->Field("EnvgGuid"))});
    }
    bool errors = false;
    // One agent per point, for all its bills; nullptr: the point has none.
    std::map<Integer, std::unique_ptr<TstcEInvoice>> agents;
    for (const TPendingInvoice& invoice : pending) {
        auto found = agents.find(invoice.Pos);
        // A null agent is stored as well, so creation is tried once per point and not again for
        // each of its bills.
        if (found == agents.end())
            found = agents.emplace(invoice.Pos, stcClasses::stcCreateEInvoice(invoice.Guid, invoice.Agent)).first;
        if (found->second == nullptr) continue;
        // A failed bill doesn't stop the loop; the user is told once, after the last one.
        if (!DoReportEInvoices(invoice.ID, *found->second)) errors = true;
    }
    if (errors) {
        prmEngines::MsgError("syncplug->msgReportEInvoices");
        (void)prmEngines::SeedList()->Execute("repAppLogs", {"RefText", "FromDate", "Run", "_IsInternal"},
                                              {TValue::From(std::string("vqtill.Error")), TValue::From(rtl::Now()),
                                               TValue::From(true), TValue::From(true)});
    }
    return !errors;
}

bool TvqposSyncer::DoReportEInvoices(Int64 vBill, TstcEInvoice& vAgent) {
    auto* agent = dynamic_cast<TstcEInvoiceAgent*>(&vAgent);
    // Only agents of this type offer the reporting call used below; for another type the bill
    // counts as failed.
    if (agent == nullptr) return false;
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    TvqeSession& session = *FAgent.Session();
    std::string uuid, hash, data;
    Integer pos = 0;
    {
        std::unique_ptr<TkvcSQLCommand> row = CreateCMD(firm);
        row->SetSQLText("select \"CpblPos\", \"CpblEUUID\", \"CpblEHash\", \"CpblEInvoice\" from \"VqposBills\" where "
                        "\"CpblID\" = ?ID");
        kvFields::WriteAsInt64(row->Param("ID"), vBill);
        if (!ExecuteCMD(*row)) return false;
        pos = kvFields::ReadAsInteger(row->Field("CpblPos"));
        uuid = kvFields::ReadAsString(row->Field("CpblEUUID"));
        hash = kvFields::ReadAsString(row->Field("CpblEHash"));
        data = kvFields::ReadAsString(row->Field("CpblEInvoice"));
    }
    const auto log = [&](const char* vValue, const std::string& vReply) {
        session.AppLogs("EInvoice", "upload", vValue, vBill, pos, {}, vReply);
    };
    // Takes the bill out of the next run's selection, which reads only bills not uploaded. Called
    // inside the transaction opened for the reply.
    const auto markUploaded = [&] {
        std::unique_ptr<TkvcSQLCommand> mark = CreateCMD(firm);
        mark->SetSQLText(
            "update \"VqposBills\" set \"CpblEUploaded\" = true where \"CpblID\" = ?ID returning \"CpblID\"");
        kvFields::WriteAsInt64(mark->Param("ID"), vBill);
        ExecuteCMD(*mark);
    };
    // Stays false unless the reply reports or clears the invoice, so a callback that is never
    // reached counts as a failure. The lambdas set it by reference, and it is read right after the
    // call.
    bool result = false;
    session.WithZatcaProduction(agent->UUID(), [&](const TDON_Object& Credentials) {
        TDON_Object request(nullptr);
        dasPosting::FillReportingRequest(request, Credentials, uuid, hash, data);
        agent->Reporting(request, false, [&](const TDON_Value& Reply) {
            const std::string reply = Reply.ToString();
            // The transaction starts once the reply is there, so it doesn't span the request
            // itself.
            prmDB::TRExecute(firm, [&] {
                // Either status is enough: the reply may carry the outcome under reportingStatus
                // or under clearanceStatus.
                if (Status(Reply, "reportingStatus") == "REPORTED" || Status(Reply, "clearanceStatus") == "CLEARED") {
                    markUploaded();
                    log("vqtill.Reported", reply);
                    result = true;
                    // Leaves only the innermost lambda, skipping the error line below.
                    return;
                }
                if (Status(Reply, "reportingStatus") == "REPORTED_SUCCESSFULLY_EARLIER") {
                    // The authority already holds this invoice, so marking it keeps later runs
                    // from sending it again.
                    markUploaded();
                    log("vqtill.Warning.Duplicate", {});
                }
                log("vqtill.Error", reply);
            });
        });
    });
    return result;
}
