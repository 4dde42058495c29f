#pragma once

// The hotel agent (part of the unit htlClasses).
//
// ThtlAgent is the hotel module's agent of the ERP session (priority 600:
// opened after the accounting, services and stock agents it writes through,
// closed before them). No unit of the library registers it: the hotel
// plug-in's registrar registers the one descendant the session makes. While
// it is open htlClasses::htlAgent() answers it.
//
// Its look-ups read through the session's main transaction, texts and ids
// bound as parameters; a look-up of nothing (0, an empty UID) answers 0 or
// nothing without a query. Database errors reach the caller.
//
// The writers turn dues into stock bills of the due kind (the option
// DueMuniment), one bill of one line per due, each with its voucher, in a
// level of the caller's transaction of its own. Every due row is locked and
// read again before it is billed, so two sessions billing one due write one
// bill: the second waits for the first and then rewrites the bill the first
// wrote. The database keeps one live due per service entry and night.

#include "modules/hotel/records/htlClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqe.h"
#include "core/session/vqeSessions.h"

#include "framework/params/pmpClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <functional>
#include <string>
#include <vector>

class TCustomMunimentItem;
class TkvcSQLCommand;

class ThtlAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    ~ThtlAgent() override;
    std::string ClassName() const override { return "ThtlAgent"; }

    static Integer Priority() { return 600; }
    // The base's only: the hotel's seeds are the plug-in's.
    static void InitSeeds(TSeedItems* vSeeds) { TvqeAgent::InitSeeds(vSeeds); }

    // The base's; this agent becomes htlClasses::htlAgent().
    void DoOpen(TvqeSession* vSession) override;
    // The base's; htlClasses::htlAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;

    // The options, read again when their last use lies more than ten seconds
    // back (ThtlOptions::Hit with the tick of vNow, else the steady clock).
    ThtlOptions* Options();
    ThtlOptions* Options(UInt64 vNow);

    // fnHasDues of the booking; false for "".
    bool BokHasDues(const std::string& vBooking) const;
    // Whether a night before the departure day is not yet billed (the
    // check-out's test on the day the guest really leaves); false for "".
    bool BokHasDues(const std::string& vBooking, TDateTime vDeparture) const;
    // The bookings of a group (BkstGroup): BkstUID, BkstState, BokCode,
    // BokMuniment, BkcsName, BkstRmcsName, by BkstRmcsName; empty for "".
    TManagedParamsArray EnumBookings(const std::string& vGroup) const;
    // The entries of a booking: BkenUID, BkenGuid, BkenRefMuniment, BkenRefID,
    // MunName, by their creation; empty for "".
    TManagedParamsArray EnumEntries(const std::string& vBooking) const;
    // The contract's row of viewBokContracts with its account's and
    // currency's names; empty for "" or no row.
    TManagedParams LookupContract(const std::string& vContract) const;
    // The session's payment kinds (option "MnoIsPayment") the user may open
    // whose "[id]" occurs in vPayments, in the session's order; the session
    // owns them. "[1][12]" names 1 and 12, not 2.
    std::vector<TCustomMunimentItem*> EnumPayMuniments(const std::string& vPayments) const;
    // BkcntPrice of the newest active contract line of those four; 0 when all
    // four are 0 (no query) or there is none.
    Currency LookupAccPrice(Integer vAccount, Integer vCur, Integer vRomClass, Integer vBokClass) const;
    // fnRomPrice(room class, booking class, account, currency); 0 without a
    // room class, booking class and currency (no query).
    Currency LookupClassPrice(Integer vRomClass, Integer vBokClass, Integer vCur, Integer vAccount) const;
    // The room's class price in the currency; else the class's base price
    // (in the local currency) divided by the currency's rate, to four
    // places; 0 for currency 0.
    Currency LookupRoomPrice(Integer vRoom, Integer vBokClass, Integer vCur) const;
    // The first night no live due bills yet; Now when every night is billed.
    TDateTime MinDueDate() const;
    // The activities' record of the booking: Guid "Bookings", its UID and
    // its code and guest's name (MergeCode); no UID (not valid) for "" or an
    // unknown booking.
    TvqeActivityData BokActivityData(const std::string& vBooking) const;
    // Opens the booking's activities list (vqeDBCtrls::ManageActivitiesProc);
    // nothing for "" or an unknown booking.
    void BokManageActivity(const std::string& vBooking) const;
    // Broadcasts "evntShowInfo" (Name "Bookings", UID the booking) from the
    // main thread's queue once the caller returns.
    void ShowBokInfo(const std::string& vBooking) const;

    // Posts "CancelEntry" of the entry with the note; the booking's UID, ""
    // (nothing posted) for an unknown entry. The transaction argument is the
    // caller's; the action goes through the agent's.
    std::string CancelDue(TkvcSQLTransaction& vTR, const std::string& vEntry, const std::string& vNote);
    // The live dues vGather selects from viewBokEntries joined to Bookings
    // (vBind binds its parameters), each written as a bill of one line with
    // its voucher; the bill ids in the order selected. Nothing without a due
    // kind.
    std::vector<Int64> WriteDueBills(TkvcSQLTransaction& vTR, const TSQLGather& vGather,
                                     const std::function<void(TkvcSQLCommand&)>& vBind);
    // The live due of that UID; nothing for "".
    std::vector<Int64> WriteDueBills(TkvcSQLTransaction& vTR, const std::string& vEntry);
    // The live dues of that due document; nothing for 0.
    std::vector<Int64> WriteDueBills(TkvcSQLTransaction& vTR, Int64 vDue);

    // The selection of the dues: viewBokEntries' columns of sBokEntriesFields
    // with BkenElmName, BkenRomName, BokJournal and BokCode, live "Due" rows
    // only.
    static TSQLGather GatherDuesSQL();

private:
    // The rows of vSQL with ?UID bound to vUID, one bag a row of its columns' texts.
    TManagedParamsArray LookupRows(const std::string& vSQL, const std::string& vUID) const;
    // The first column of the first row of vSQL after vBind; empty when none.
    template <typename T> T LookupValue(const std::string& vSQL, const std::function<void(TkvcSQLCommand&)>& vBind,
                                        const std::function<T(TkvcSQLCommand&)>& vRead) const;

    ThtlOptions FOptions;
};

// The booking's lines of an information panel ("Bookings"): fnBokInfo's code,
// guest, account, classes, dates and persons, then its activities under
// "msgActivities".
class TBokInfoProvider : public TInfoProvider {
public:
    std::string ClassName() const override { return "TBokInfoProvider"; }

protected:
    std::string DoGetName() const override { return "Bookings"; }
    void DoFillInfo(const std::string& vKey, TManagedParams& vParams, TInfoItems& vItems) override;
};

namespace htlClasses {

// The hotel agent of the open session; nullptr while none is open.
ThtlAgent* htlAgent();

} // namespace htlClasses
