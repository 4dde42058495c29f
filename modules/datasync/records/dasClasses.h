#pragma once

// What a synchronisation run knows of its selling points (unit dasClasses):
// the point-information records (one per point, kept in arrays indexed by
// the point's id), the amounts of one point or of all (TposSummaryInfo), the
// items of an own POS run and the names of the POS entry kinds.
//
// The kinds a record refers to are owned by the stock and accounting agents;
// the records never own them. The data-sync agent TdasAgent builds the
// arrays, opens the import sessions, sums them per point and registers the
// cash-register files.

#include "modules/datasync/records/dasElements.h"
#include "modules/pos/vqposSyncClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlSet.h"

#include <memory>
#include <string>
#include <vector>

class TstcBaseBillMuniment;
class TVoucherMuniment;
class TPaymentMuniment;

namespace dasClasses {

// The POS entry kinds both POS families number their documents by.
inline constexpr Integer knNone = 0;
inline constexpr Integer knSale = 1;
inline constexpr Integer knRetSale = 2;
inline constexpr Integer knBuy = 3;
inline constexpr Integer knRetBuy = 4;
inline constexpr Integer knTrans = 5;
inline constexpr Integer knDeliver = 10;
inline constexpr Integer knReceive = 11;
inline constexpr Integer knPay = 12;
inline constexpr Integer knSpend = 13;
inline constexpr Integer knSaleOrder = 21;
inline constexpr Integer knBuyOrder = 22;
inline constexpr Integer knOut = 31;
inline constexpr Integer knIn = 32;

// The translated name of an entry kind of the own POS and of the outside
// POS; empty for a kind the family does not have (5, 31, 32 on the own POS;
// 10 on the outside POS; any unknown kind).
std::string vqposKindStr(Integer vKind);
std::string trvKindStr(Integer vKind);

} // namespace dasClasses

// The items of an own POS synchronisation run.
enum TvqposSyncItem : int { csiElements, csiData, csiImages, csiDelivers, csiCheck };
using TvqposSyncItems = TSet<TvqposSyncItem, 8>;

namespace dasClasses {
// The set as its byte (csiElements 1 ... csiCheck 16) and back.
Byte SyncItemsToByte(const TvqposSyncItems& vItems);
TvqposSyncItems SyncItemsOfByte(Byte vValue);
} // namespace dasClasses

// The amounts of one point, or the totals of all (element 0 of a summary).
struct TposSummaryInfo {
    Currency Sale;
    Currency SaleDebt;
    // The cash of the sales, negated.
    Currency SaleCash;
    Currency RejectSale;
    Currency RejectBuy;
    Currency Buy;
    Currency Trans;
    Currency Paid;
    Currency Cash;
    Currency Debt;
    Currency Bank;
    Currency Receive;
    Currency Rebate;
    Currency Addition;
    Currency Payments;
    Integer PayCount = 0;
    Currency Commissions;
    Integer Count = 0;
    TDateTime FromDate;
    TDateTime ToDate;
    bool Hit = false;

    // abs(Sale) - abs(RejectSale).
    Currency SaleNet() const;
    // abs(Cash) - abs(SaleCash): cash that did not come from sales.
    Currency Others() const;
    // Adds every amount and count of vOther (not the dates).
    void Add(const TposSummaryInfo& vOther);
};

// An outside Firebird POS point in a run.
struct TtrvPosesInfo {
    bool Hit = false;
    Integer Session = 0;
    TTrvPosesRec Data;
    TstcBaseBillMuniment* munSale = nullptr;
    TstcBaseBillMuniment* munRetSale = nullptr;
    TstcBaseBillMuniment* munBuy = nullptr;
    TstcBaseBillMuniment* munRetBuy = nullptr;
    TVoucherMuniment* munVoucher = nullptr;
    TPaymentMuniment* munPay = nullptr;
    TPaymentMuniment* munReceipt = nullptr;
    TPaymentMuniment* munOffers = nullptr;

    // "<name> [<host>]".
    std::string NameHost() const;
};

// An own POS point in a run.
struct TVqePosesInfo {
    bool Hit = false;
    Integer Session = 0;
    TvqposSyncItems SyncItems;
    TVqePosesRec Data;
    std::string EnvgGuid;
    std::string EnvgName;
    std::string EnvgTaxNumber;
    TstcBaseBillMuniment* munSale = nullptr;
    TstcBaseBillMuniment* munDeliver = nullptr;
    TstcBaseBillMuniment* munRetSale = nullptr;
    TstcBaseBillMuniment* munBuy = nullptr;
    TstcBaseBillMuniment* munRetBuy = nullptr;
    TVoucherMuniment* munVoucher = nullptr;
    TPaymentMuniment* munPay = nullptr;
    TPaymentMuniment* munReceipt = nullptr;
    TPaymentMuniment* munOffers = nullptr;
    // POS payment-kind keys; left to the synchroniser.
    std::vector<Integer> munPayments;

    // "<name> [<host>]".
    std::string NameHost() const;
    bool SyncElements() const { return SyncItems.Contains(csiElements); }
    // Requested, and the point is not export-only.
    bool SyncData() const;
    bool SyncImages() const { return SyncItems.Contains(csiImages); }
    bool SyncDelivers() const { return SyncItems.Contains(csiDelivers); }
    // Requested, and the point is not export-only.
    bool CheckData() const;
    // The point's bill kind for the entry kind; nullptr when none.
    TstcBaseBillMuniment* MunItem(Integer vKind) const;
    // The point's payment column used for the entry kind, and for its
    // returns; 0 when none.
    Integer PayMunID(Integer vKind) const;
    Integer RetPayMunID(Integer vKind) const;
};

// An Aldelo point in a run.
struct TaldPosesInfo {
    bool Hit = false;
    TAldPosesRec Data;
    TstcBaseBillMuniment* munSale = nullptr;
    TVoucherMuniment* munVoucher = nullptr;
};

class TCasioDevice;

// A Casio register point in a run: its sale kind and its device kind (the
// registered reader its CspDevice names; nullptr for none).
struct TcasPosesInfo {
    bool Hit = false;
    TCasPosesRec Data;
    TstcBaseBillMuniment* munSale = nullptr;
    const TCasioDevice* Device = nullptr;
};

using TtrvPoses = std::vector<TtrvPosesInfo>;
using TVqePoses = std::vector<TVqePosesInfo>;
using TaldPoses = std::vector<TaldPosesInfo>;
using TcasPoses = std::vector<TcasPosesInfo>;
// Indexed by point id; element 0 holds the totals.
using TtrvPosSummary = std::vector<TposSummaryInfo>;
using TvqePosSummary = std::vector<TposSummaryInfo>;

// ---- the data-sync agent -----------------------------------------------------------------------

// One ERP bill made from the documents of an import session.
struct TvqeBillInfo {
    Int64 ID = 0;
    TDateTime Date;
    Integer Account = 0;
    Integer Muniment = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    Integer Dealer = 0;
    Integer Warehouse = 0;
    Currency Debit;
    Currency Credit;
    std::string AccName;
    std::string DlrName;
    std::string MunName;
    std::string BrnName;
    std::string SbaName;
    std::string WhrName;
};
using TvqeBills = std::vector<TvqeBillInfo>;

// The data-sync module's agent of the ERP session (priority 1500: opened
// after the accounting, stock, services and orders agents, whose kinds the
// point arrays refer to). No unit of the library registers it: the data-sync
// screens' plug-in registers its one descendant. While it is open
// dasClasses::dasAgent() answers it.
//
// Every operation reads the firm database afresh on the session's main
// transaction and commits nothing; ids are bound as parameters and database
// errors propagate. The arrays are sized by a first query (the largest id +
// 1) and filled by a second: a row whose id lies beyond the array (added in
// between) is logged and skipped, never written outside it.
class TdasAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    ~TdasAgent() override;
    std::string ClassName() const override { return "TdasAgent"; }

    static Integer Priority() { return 1500; }

    // The base's; this agent becomes dasClasses::dasAgent().
    void DoOpen(TvqeSession* vSession) override;
    // The base's; dasClasses::dasAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;

    // Every point of its table at its id, the kinds of its columns resolved.
    TtrvPoses BuildtrvPoses() const;
    // With vRootsOnly the sub-points (a parent other than 0) stay without Hit.
    TVqePoses BuildVqePoses(bool vRootsOnly = false) const;
    // The statement BuildVqePoses reads (with the table's largest id), for a
    // caller that runs it on a connection of its own; the points from the
    // rows of a command of it (run already, or run here), made and resolved
    // on the calling thread.
    static std::string VqePosesSQL(bool vRootsOnly = false);
    TVqePoses BuildVqePoses(TkvcSQLCommand& vRows) const;
    TaldPoses BuildaldPoses() const;
    TcasPoses BuildcasPoses() const;
    // The POS payment kinds at their ids: Data the accounting payment kind's
    // id, Tag the kind itself (its address; 0 when it is no payment kind).
    TDataKeyArray BuildVqposPayments() const;
    // A new import session; its id.
    Int64 NewtrvSession() const;
    Int64 NewVqposSession() const;
    // The ERP bills the documents of the session produced.
    TvqeBills trvSessionBills(Int64 vSession) const;
    TvqeBills VqposSessionBills(Int64 vSession) const;
    // The session's amounts per point at the point's id; element 0 holds the totals.
    TtrvPosSummary trvSessionSummary(Int64 vSession) const;
    TvqePosSummary VqposSessionSummary(Int64 vSession) const;
    // The point's parcel mark back to 0.
    void ClearTrvPosParcel(Integer vPos) const;
    // Name, Code, Tag (the id) and Hit (1 when suspended) of an own point;
    // cleared for 0 (no query) or no row.
    TKeyRec LookupVqePosInfo(Integer vPos) const;
    // Deletes the point's row; 0 does nothing.
    void DeleteVqposSubPos(Integer vPos) const;
    // Stores the file as a large object in a new CasFiles row (its MD5 when
    // vMD5 is empty); its id, or 0 (nothing written) when there is no file.
    Integer ImportCasFile(Integer vPos, const std::string& vDevice, const std::string& vMD5,
                          const std::string& vFileName) const;
    // The first CasFiles row of that digest; 0 for none or an empty digest.
    Integer LookupCasFile(const std::string& vMD5) const;

    // ---- the configuration the screens edit (dasClassesAgentConfig.cpp).
    // An id of 0 sends no statement and reads an empty text or record.
    // The own points' offer of that id (its data only when vWithData);
    // cleared for none. Its note is never read.
    TVqposOffersRec LookupVqposOfferInfo(Int64 vID, bool vWithData) const;
    std::string LookupVqposOfferData(Int64 vID) const;
    std::string LookupCofrName(Int64 vID) const;
    // A new offer the caller owns: the row's fields and items, empty (id 0)
    // for none; a data text it cannot read raises.
    std::unique_ptr<TvqposOffer> CreateVqposOffer(Int64 vID) const;
    // Updates the offer's row (its id not 0) or inserts one; the row's id.
    Int64 PostVqposOffer(TvqposOffer& vOffer) const;
    void DeleteVqposOffer(Int64 vID) const;
    // The rule's grants as stored; a new grants list the caller owns, read
    // from them; the grants stored as object text.
    std::string LookupVqposGrants(Integer vRule) const;
    std::unique_ptr<TvqeGrants> CreateVqposGrants(Integer vRule) const;
    void SaveVqposGrants(Integer vRule, TGrants& vGrants) const;
    // The point's and the POS user's options as stored. The user's setter
    // makes his VqposUsers row or replaces only its options.
    std::string GetvqposOptions(Integer vPos) const;
    void SetvqposOptions(Integer vPos, const std::string& vOptions) const;
    std::string GetvqposUserOptions(Integer vUser) const;
    void SetvqposUserOptions(Integer vUser, const std::string& vOptions) const;
    // The outside points' offer of that id; an empty record carrying the id
    // when there is none (no query for 0). Its lines likewise; the offer's
    // name, empty for none.
    TTrvOffersRec LookupTrvOffer(Int64 vID) const;
    TShofItemsRec LookupShofItem(Int64 vID) const;
    std::string LookupShofName(Int64 vID) const;
    // Deletes the offer's row (its lines go with it) or one line.
    void DeleteTrvOffer(Int64 vID) const;
    void DeleteShofItem(Int64 vID) const;
    // The registered mobile device of that id; cleared for none.
    TMobileDevicesRec LookupDeviceItem(Integer vID) const;
    void DeleteMobileDevice(Integer vID) const;
    // A new handset takes over a registered device's row: vID gets the
    // device id and information of vBy, whose row goes, and vBy's uploads
    // (MobileData) now name vID; nothing changes when vBy has no row. One
    // level of the session's transaction: all the statements or none.
    void ReplaceMobileDevice(Integer vID, Integer vBy) const;
    // The data key of a mobile-data connection, kept in the firm-wide
    // profile ("vqssData." + guid + ".Key") enciphered by the framework's
    // text cipher; empty when none was written or it cannot be read.
    std::string GetvqssDataKey(const std::string& vGuid) const;
    void SetvqssDataKey(const std::string& vGuid, const std::string& vKey) const;
};

class TSeedItem;
class IMiscParams;

namespace dasClasses {
// The open data-sync agent; nullptr when no session opened one.
TdasAgent* dasAgent();
// The menu action (a seed procedure) that gives every material without a
// barcode its code as barcode: asks "syncplug->msgFixMatCodeBarcodes"; on
// Yes runs dasElements::FixMatCodeBarcodes on the open agent's transaction
// and commits it; on No, or with no agent open, does nothing.
void trvFixMatCodeBarcodes(TSeedItem* vSender, const std::shared_ptr<IMiscParams>& vParams);
} // namespace dasClasses
