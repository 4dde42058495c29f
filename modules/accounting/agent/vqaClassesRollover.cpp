// The opening vouchers and loyalty points a new year's database starts with.

#include "modules/accounting/agent/vqaClassesRollover.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/params/pmpClassesBalance.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The inner select keeps the accounts whose base debits and credits differ over all their lines;
// the outer one splits these by branch and currency and drops the splits whose currency sums are
// equal. An account with a base debit of 100 in one branch and a base credit of 100 in another is
// settled as a whole and brings no row. The order starts with the branch because DoRoundData cuts
// the rows into vouchers where the branch changes; it reads the columns by position.
constexpr const char* sRollOpeningSQL =
    "with \"AccCTE\" as (select \"ItmAccount\" \"Account\", sum(\"ItmDebit\") \"Debit\", sum(\"ItmCredit\") "
    "\"Credit\" from \"VouItems\" group by \"ItmAccount\" having sum(\"ItmDebit\")<>sum(\"ItmCredit\")) "
    "select \"ItmBranch\", \"ItmAccount\", \"ItmCur\", sum(\"ItmCurDebit\") \"ItmCurDebit\", "
    "sum(\"ItmCurCredit\") \"ItmCurCredit\" from \"VouItems\" "
    "inner join \"Accounts\" on \"ElmID\" = \"ItmAccount\" and coalesce(\"AccFinal\", 0) = 0 "
    "inner join \"AccCTE\" on \"Account\" = \"ItmAccount\" "
    "group by \"ItmBranch\", \"ItmAccount\", \"ItmCur\" having sum(\"ItmCurDebit\")<>sum(\"ItmCurCredit\") "
    "order by \"ItmBranch\", \"ItmAccount\", \"ItmCur\"";

struct TRollRow {
    Integer Branch = 0;
    Integer Account = 0;
    Integer Cur = 0;
    // Debit less credit in the row's own currency, so a debit balance is positive and a credit
    // balance negative.
    Currency Balance;
};

// vValue * vRate to the nearest ten-thousandth, ties to even.
Currency RollValue(Currency vValue, double vRate) {
    // Raw() counts ten-thousandths, so the product is already in that unit: 3.0000 at 0.33333 is
    // 30000 * 0.33333 = 9999.9, which rounds to 10000, or 1.0000.
    const long double raw = static_cast<long double>(vValue.Raw()) * static_cast<long double>(vRate);
    // The bound lies just under the largest 64-bit integer, so the cast below stays in range; a
    // product that is infinite or not a number is refused here too.
    if (!std::isfinite(raw) || std::fabs(raw) >= 9.2e18L)
        throw EprmException(rtl::Format("Cannot value %.4f at the rate %g: out of range", {vValue.ToDouble(), vRate}));
    return Currency::FromRaw(static_cast<int64_t>(std::nearbyintl(raw)));
}

} // namespace

// --- the opening vouchers -----------------------------------------------------------------------

TvqeDataRounderClass TOpenVoucherRounder::Class() {
    return TvqeDataRounderClass{Name, &TOpenVoucherRounder::DoRoundData};
}

void TOpenVoucherRounder::DoRoundData(TkvcSQLTransaction& vSrc, TkvcSQLTransaction& vDst, IMiscParams& vParams) {
    TAccAgent* agent = vqaClasses::AccAgent();
    TvqeSession* session = agent != nullptr ? agent->Session() : nullptr;
    if (session == nullptr) return;
    // The first kind listed under "OpenVouchers" serves for all the vouchers; with none defined
    // the round returns without an error and writes nothing.
    const TArrList<Integer> kinds = session->Muniments().EnumGuid("OpenVouchers");
    if (kinds.FCount == 0) return;
    const Integer kind = kinds.FList[0];

    // Everything is read and checked before the destination sees a statement.
    std::vector<TRollRow> rows;
    {
        std::unique_ptr<TkvcSQLCommand> command = vSrc.CreateCommand(sRollOpeningSQL);
        for (bool more = command->Execute(true) && !command->Done(); more;
             more = command->Next() && !command->Done()) {
            const TkvcFields* fields = command->Fields();
            TRollRow row;
            row.Branch = kvFields::ReadAsInteger(fields->Items(0));
            row.Account = kvFields::ReadAsInteger(fields->Items(1));
            row.Cur = kvFields::ReadAsInteger(fields->Items(2));
            row.Balance = kvFields::ReadAsCurrency(fields->Items(3)) - kvFields::ReadAsCurrency(fields->Items(4));
            rows.push_back(row);
        }
    }
    if (rows.empty()) return;
    const TCurInfArray currencies = agent->GetCurrencies();
    // Currency ids serve as positions in the array, so the entry at that position must bear the
    // same id; the loop further down then reads the rate by position without another check.
    for (const TRollRow& row : rows)
        if (row.Cur < 0 || static_cast<size_t>(row.Cur) >= currencies.size() ||
            currencies[static_cast<size_t>(row.Cur)].ID != row.Cur)
            throw EprmException(rtl::Format(prmLangs::_("accounts->msgRoundUnknownCurrency"), {row.Cur, row.Account}));
    // An absent parameter counts as 0 and is refused, but not before the rows are known: a year
    // with nothing to carry passes without this account.
    const Integer profitLoss = vParams.IsExist("AccProfitLoss") ? vParams.GetParam("AccProfitLoss")->GetAsInteger() : 0;
    if (profitLoss <= 0) throw EprmException(prmLangs::_("accounts->msgNoProfitLossAccount"));

    const TDateTime now = rtl::Now();
    const Integer baseCur = agent->BaseCur().ID;
    size_t i = 0;
    // One pass makes one voucher: the inner loop moves i on to the next branch, past the skipped
    // rows too.
    while (i < rows.size()) {
        const Integer branch = rows[i].Branch;
        TVouWriter writer;
        writer.SetRefID(0);
        writer.SetMuniment(kind);
        writer.SetAccount(0);
        writer.SetJournal(0);
        writer.SetDate(now);
        writer.SetCur(baseCur);
        writer.SetEqu(1);
        writer.SetBranch(branch);
        writer.SetSubAccount(0);
        writer.SetAccDealer(0);
        Currency total;
        for (; i < rows.size() && rows[i].Branch == branch; ++i) {
            const TRollRow& row = rows[i];
            const Currency balance = row.Balance;
            // A balance of exactly 0.0050 is dropped and one of 0.0051 is carried, whichever its
            // sign.
            if ((balance < Currency() ? -balance : balance) <= vqaClasses::OpenVoucherThreshold) continue;
            const double rate = currencies[static_cast<size_t>(row.Cur)].Equ;
            TItmBand band = TItmBand::Create(row.Account);
            band.Branch = branch;
            band.Cur = row.Cur;
            band.Date = now;
            if (balance > Currency()) {
                const Currency debit = RollValue(balance, rate);
                band.CurDebit = balance;
                // The rounded amount goes in as the explicit base amount and the rate is worked
                // out again from it, so the two agree on the line. This also covers an amount that
                // rounds to 0: the writer then takes the currency amount at the rate, and that
                // rate is 0 as well.
                band.IDebit = debit;
                band.Equ = debit.ToDouble() / balance.ToDouble();
                total += debit;
            } else {
                const Currency credit = RollValue(-balance, rate);
                band.CurCredit = -balance;
                band.ICredit = credit;
                band.Equ = credit.ToDouble() / (-balance).ToDouble();
                total -= credit;
            }
            writer.RegisterBand(band);
        }
        // The difference goes to the other side of the profit and loss account, else the writer
        // would refuse the voucher as unbalanced. Debits of 100 and credits of 70 leave 30, which
        // becomes a credit line of 30.
        if (total != Currency()) {
            TItmBand band = TItmBand::Create(profitLoss);
            band.Branch = branch;
            band.Cur = baseCur;
            band.Equ = 1;
            band.Date = now;
            if (total < Currency()) {
                band.CurDebit = -total;
                band.IDebit = -total;
            } else {
                band.CurCredit = total;
                band.ICredit = total;
            }
            writer.RegisterBand(band);
        }
        // A branch whose balances were all skipped has no lines and gets no voucher; the id 0 asks
        // Write for a new one.
        if (writer.Count() != 0) (void)writer.Write(vDst, 0);
    }
}

// --- the loyalty points -------------------------------------------------------------------------

TvqeDataRounderClass TMembershipRounder::Class() {
    return TvqeDataRounderClass{Name, &TMembershipRounder::DoRoundData};
}

void TMembershipRounder::DoRoundData(TkvcSQLTransaction& vSrc, TkvcSQLTransaction& vDst, IMiscParams& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> source = vSrc.CreateCommand("select * from \"viewAccPointData\"");
    bool more = source->Execute(true) && !source->Done();
    if (!more) return;
    std::unique_ptr<TkvcSQLCommand> target = vDst.CreateCommand(
        prmSQL::ForInsert("AccMemberships", {"AcmpAccount", "AcmpMembership", "AcmpPntDebit", "AcmpPntCredit",
                                             "AcmpNote"},
                          {})
            .str());
    const std::string note = prmLangs::_("accounts->msgRounded");
    for (; more; more = source->Next() && !source->Done()) {
        const TkvcFields* fields = source->Fields();
        const Currency debit = kvFields::ReadAsCurrency(fields->FieldByName("PntdDebit"));
        const Currency credit = kvFields::ReadAsCurrency(fields->FieldByName("PntdCredit"));
        kvFields::WriteAsForeign(target->Param("AcmpAccount"),
                                 kvFields::ReadAsInt64(fields->FieldByName("AcmpAccount")));
        kvFields::WriteAsForeign(target->Param("AcmpMembership"),
                                 kvFields::ReadAsInt64(fields->FieldByName("AcmpMembership")));
        // The two sums are netted to one side: 120 of debit and 50 of credit become 70 and 0.
        // Equal sums still give a row, with 0 on both sides.
        kvFields::WriteAsCurrency(target->Param("AcmpPntDebit"), debit > credit ? debit - credit : Currency());
        kvFields::WriteAsCurrency(target->Param("AcmpPntCredit"), credit > debit ? credit - debit : Currency());
        kvFields::WriteAsString(target->Param("AcmpNote"), note);
        (void)target->Execute(false);
    }
}

namespace {

// The library's rounders, in the order the agent runs them.
struct TRollRegistrar {
    // The static object below runs this while the library loads, so no other code has to call it.
    TRollRegistrar() {
        vqaClasses::AddDataRounder(TOpenVoucherRounder::Class());
        vqaClasses::AddDataRounder(TMembershipRounder::Class());
    }
} rollRegistrar;

} // namespace
