#pragma once

// The Casio synchroniser (unit casSyncUtils): for each accepted point with a
// sale kind and a device kind, the register's new export files in the
// point's folder are imported (the device kind's LoadFiles,
// dasCasioDevices.h) and each file posted as one sale bill with its voucher,
// its payments of a mapped code (CspPayments) as payments of that bill, all
// in one transaction of the firm under the advisory lock (PostingLockKey,
// -1). A point's folder must lie under the configured root
// (casSyncUtils::FilesRoot); any other is logged and left unread.
//
// ClearData deletes everything ever imported from the registers: their
// bills and payments through the stock and accounting writers (with their
// vouchers and lines), the rows and the files' stored copies, in one
// transaction, for a user holding ClearDataRight who confirmed it. The next
// run imports the files again.

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/syncers/vqfxSyncClasses.h"

#include "modules/stock/agent/stcClasses.h"

#include <memory>
#include <string>
#include <vector>

class TkvcSQLCommand;

namespace casSyncUtils {
// The posting's transaction lock (key, -1), taken for each point's import.
inline constexpr Integer PostingLockKey = -73;
// The rule a user needs to delete the registers' imports.
inline constexpr const char* ClearDataRight = "casClearData";
// The folder the points' folders lie under ("CasioRoot" of the data-sync
// settings, vqfxSyncClasses::FBSettingsKey); "/srv/casio" when not set.
std::string FilesRoot();
void SetFilesRoot(const std::string& vRoot);
// The point's folder resolved; empty when it is not under the root.
std::string PointFolder(const std::string& vWorkDir);
} // namespace casSyncUtils

// An entry summary of a point's sales (declared with the synchroniser; the
// import does not fill it).
struct TcasEntryInfo {
    std::string IDs;
    Integer PosID = 0;
    Integer Account = 0;
    Integer Employee = 0;
    TDateTime Date;
    Integer Cur = 0;
    double Equ = 0;
    Integer Warehouse = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    Integer AccDealer = 0;
    Integer Kind = 0;
    bool IsCash = false;
    Currency Total, Discount, Offers, Cash, Paid, Debt, Addition;
    Integer Count = 0;
    TcasPosesInfo Pos;

    Currency AbsTotal() const { return Total.Abs(); }
    Currency AbsCash() const { return Cash.Abs(); }
    Currency AbsAddition() const { return Addition.Abs(); }
    Integer AccKind() const { return 0; }
    Integer PayMunID() const { return 0; }
    // The point's sale kind for a sale; nullptr otherwise.
    TstcBaseBillMuniment* MunItem() const { return Kind == dasClasses::knSale ? Pos.munSale : nullptr; }
    TstcBaseBillMuniment* stcMunItem() const { return MunItem(); }
};

class TcasSyncer : public TdasSyncer {
public:
    // The firm is read through the open data-sync agent (which must be
    // open); the points are loaded.
    TcasSyncer();
    ~TcasSyncer() override;
    std::string ClassName() const override { return "TcasSyncer"; }

    // The ids of the points to visit; empty for every point.
    std::vector<Integer> FActiveList;

    // Each accepted point in id order; a point that fails (an unreadable
    // workbook ...) is logged "Pos[name] ................. Error: reason"
    // and keeps nothing of the run, and the other points go on. A file whose
    // real path leads out of the point's folder is refused, logged.
    void Execute();
    // For a user holding ClearDataRight (else he is told and nothing is
    // asked) who confirmed "syncplug->msgClearCasData": deletes every
    // register import. False when nothing was deleted.
    bool ClearData();
    void Init();
    bool DataAccepted(Integer vPos) const;
    // Runs the point when it has a sale kind and a device kind.
    bool ProcessData(TcasPosesInfo& vPoint);
    // The point's new files imported and posted in one level of the firm's
    // transaction; a failure takes all of it back and is raised.
    void SyncCasPos(TcasPosesInfo& vPoint);
    // The point's waiting rows, one bill per file.
    void SynccasBills(TcasPosesInfo& vPoint);
    // The file's payments of a mapped code and a value not 0.
    void SynccasPayments(TcasPosesInfo& vPoint, Integer vFile, TBilWriter& vWriter);
    const TcasPoses& Poses() const { return FcasPoses; }

private:
    TdasAgent& FAgent;
    TcasPoses FcasPoses;
};
