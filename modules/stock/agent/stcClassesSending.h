#pragma once

// Sending bills to customers' phones (part of the unit stcClasses; include
// "modules/stock/agent/stcClasses.h"): a locked sale bill is rendered by its print
// report to a PDF and uploaded through the file-service gateway
// (TvqFilerClient), once per phone number of the customer, each upload logged
// as an "Uploads" row; a background job later stores the gateway's delivery
// statuses and inbound replies. TstcAgent's UploadBill, GatherUploadSQL,
// UploadReport and UploadUpdateStatuses call the routines below.
//
// The PDF is written into a private temporary folder of its own (mode 0700)
// under the file name "bill_<number>.pdf", the number kept to letters,
// digits, "-" and "_", and is removed with its folder after the uploads, also
// when one raises.
//
// The status job works on a database connection of its own, opened when the
// job is made and closed with it, so the session's connection is never used
// from the pool's thread.

#include "framework/params/pmpClassesPool.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

class TDON_Value;
class TkvcSQLConnection;
class TkvcSQLTransaction;
class TstcAgent;
class TvqFilerClient;

// One bill to send.
struct TvqfuData {
    Int64 ID = 0;
    Integer Mun = 0;
    Int64 RefID = 0;       // the bill's voucher
    std::string RepName;   // the report seed that prints it ("repBilPrint")
    std::string MunNumber; // the number of the bill's journal
    std::string BondGuid;  // the table the bill belongs to ("Bills")

    // A cleared record with ID vID.
    static TvqfuData Create(Int64 vID);
    // ID, Mun and RefID non-zero, RepName, MunNumber and BondGuid non-empty.
    bool Valid() const;
    // RepName or BondGuid empty.
    bool Invalid() const;
    // {"Guid": BondGuid, "Muniment": Mun, "ID": ID} without its empty or 0
    // members; "" when none is left.
    std::string GID() const;
    // The six fields by name, as JSON text.
    std::string AsJson() const;
};

// The status refresh queued on the pool: reads the gateway settings and asks
// for the statuses on its own connection, then writes them in one
// transaction (WriteUploadStatuses).
class TUploadUpdatePool : public TPoolObject {
public:
    // vConnection: the job's own, connected; the job frees it.
    explicit TUploadUpdatePool(std::unique_ptr<TkvcSQLConnection> vConnection);
    ~TUploadUpdatePool() override;
    std::string ClassName() const override { return "TUploadUpdatePool"; }

protected:
    void DoProcess() override;

private:
    std::unique_ptr<TkvcSQLConnection> FConnection;
};

namespace stcClasses {

// The locked bills of the kinds the user may send whose customer has a phone
// number; see TstcAgent::GatherUploadSQL.
TSQLGather GatherUploadSQL(TstcAgent& vAgent);
bool UploadBill(TstcAgent& vAgent, Int64 vID);
std::string UploadReport(TstcAgent& vAgent, const TvqFilerClient& vClient, const TvqfuData& vData);
bool UploadUpdateStatuses(TstcAgent& vAgent);
// The gateway's status items (an array) written in one transaction on vTR:
// an inbound reply ("DatIsInbound") inserted into "Inbounds" unless its
// "DatSID" is there already, any other item's "DatStatus" set on the upload
// of key "DatKey". Rolled back and raised again when any item fails.
void WriteUploadStatuses(TkvcSQLTransaction& vTR, const TDON_Value& vItems);
// vNumber kept to ASCII letters, digits, "-" and "_" (others become "_");
// "bill" for an empty text.
std::string UploadFileStem(const std::string& vNumber);

} // namespace stcClasses
