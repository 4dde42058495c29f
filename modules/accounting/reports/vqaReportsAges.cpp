// The ageing reports (part of the unit vqaReports).
#include "modules/accounting/reports/vqaReportsAges.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The draw array grows by this many slots whenever an index reaches its end.
constexpr size_t vqarAgesGrowth = 1000;

// Row colour for accounts with IsBook set; the other accounts get clNone.
constexpr TColor vqarAgesBookColor = 0xEEEEEE;

// The lines of one side of every account, numbered per account in date,
// voucher and line order; vPrefix names the columns ("D" or "C").
TvqaGather vqarAgesSide(TCustomVoucherReport& vReport, const char* vValue, const std::string& vPrefix) {
    // Called once per side, so the two selections have the same shape and differ in the value
    // column and the alias prefix: with "ItmDebit" and "D" a line's date comes out as "DDate",
    // with "ItmCredit" and "C" as "CDate". MakeSQL and FillAccountDrawAges address the columns by
    // these aliases.
    TvqaGather side("VouItems");
    // The text goes into the SQL as it stands, so it has to come from constants in this code and
    // not from report parameters.
    const auto field = [&](const std::string& vColumn, const std::string& vAlias) {
        side.RegisterField(TSQLText::Trusted(vColumn + " as \"" + vPrefix + vAlias + "\""), {});
    };
    field("\"ItmAccount\"", "Account");
    field("\"ItmMaster\"", "Master");
    field("\"ItmNumber\"", "Number");
    field("\"ItmDate\"", "Date");
    field("\"ItmMuniment\"", "Muniment");
    field("\"" + std::string(vValue) + "\"", "Value");
    field("\"ItmJournal\"", "JurID");
    field("\"Journals\".\"JurMunNumber\"", "MunNumber");
    side.RegisterField(TSQLText::Trusted("row_number() over w \"" + vPrefix + "ID\""), {});
    // Left joins, so that the joins themselves drop no line when its journal or voucher is not
    // found.
    side.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"ItmJournal\""));
    side.RegisterJoin(TSQLText("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\""));
    // The numbering restarts at 1 for each account. Voucher and line number break ties within one
    // date; Match settles the draws in this order.
    side.RegisterWindow(
        TSQLText("window w as (partition by \"ItmAccount\" order by \"ItmDate\",\"ItmMaster\",\"ItmNumber\")"));
    // SQL applies the filter before it numbers the rows, so a line with nothing on this side takes
    // no number: of the debits 40, 0 and 60, the 40 gets 1 and the 60 gets 2.
    side.FilterCustom(TSQLText::Trusted("\"" + std::string(vValue) + "\" <> 0"));
    // Runs for the debit and the credit query alike, so both sides are cut by the same report
    // filters.
    vReport.ApplyParams(side);
    return side;
}

} // namespace

// ---------------------------------------------------------------- the draw ages

void TrepAccDrawAges::DoGatherReportParams() {
    TrepAccBalances::DoGatherReportParams();
    SetParam("HidePaid", prmHidePaid, false);
}

void TrepAccDrawAges::InitCache() {
    TrepAccBalances::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciMuniments});
}

TvqaGather TrepAccDrawAges::MakeSQL() {
    const TvqaGather debit = vqarAgesSide(*this, "ItmDebit", "D");
    const TvqaGather credit = vqarAgesSide(*this, "ItmCredit", "C");
    TvqaGather gather("DebitCTE");
    gather.RegisterWithStatement(TSQLText::Trusted("\"DebitCTE\" as (" + debit.MakeSelectSQL().str() + ")"));
    gather.RegisterWithStatement(TSQLText::Trusted("\"CreditCTE\" as (" + credit.MakeSelectSQL().str() + ")"));
    // The two queries enter the outer one as plain text. Their parameter values have to be carried
    // over as well, because Start binds the outer gather alone.
    gather.AddBinds(debit);
    gather.AddBinds(credit);
    // Where one side has run out of lines its account is null, so the account is taken from
    // whichever side has one.
    gather.RegisterField(TSQLText("coalesce(\"DAccount\", \"CAccount\") \"Account\""), {});
    for (const char* column : {"DJurID", "DMunNumber", "DMaster", "DNumber", "DDate", "DMuniment", "DValue", "CJurID",
                               "CMunNumber", "CMaster", "CNumber", "CDate", "CMuniment", "CValue"})
        gather.RegisterField(TSQLName(column));
    // A full join keeps the longer side whole: three debits and one credit give three rows, the
    // last two with null credit columns. An account with lines on one side only still appears.
    // Lines in one row merely travel together; which payment settles which draw is decided in
    // Match.
    gather.RegisterJoin(TSQLText("full join \"CreditCTE\"  on \"CAccount\" = \"DAccount\" and \"CID\" = \"DID\""));
    // FillAccountDrawAges reads until the account changes, so an account's rows must be adjacent;
    // unordered, one account could come out as several.
    gather.RegisterOrder(TSQLText("coalesce(\"DAccount\", \"CAccount\")"), {}, false);
    gather.RegisterOrder(TSQLText("coalesce(\"DID\", \"CID\")"), {}, false);
    return gather;
}

void TrepAccDrawAges::Start() {
    // Set before anything can return early: without a command, or when the query does not open,
    // the fetches find the end at once.
    FAtEnd = true;
    FCount = 0;
    FPayCount = 0;
    // The server's date is asked for afresh in each run.
    FRefDateRead = false;
    TrepAccBalances::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) return;
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    // After this the first row is already current, and FillAccountDrawAges reads it without
    // calling Next first.
    FAtEnd = !command->Execute(true) || command->Done();
}

void TrepAccDrawAges::Finish() {
    // Marked before the base class finishes, so that a later fetch does not touch the command.
    FAtEnd = true;
    TrepAccBalances::Finish();
}

TAccDrawIrem& TrepAccDrawAges::Slot(Integer vIndex) {
    const auto index = static_cast<size_t>(vIndex);
    // Index 0 on an empty array makes 1000 slots, index 1000 makes 2000. Resizing can move the
    // array, so a reference from an earlier call must not be used after the next one. Slots are
    // kept from account to account; FCount and FPayCount tell how many are valid.
    if (index >= FDrawItems.size()) FDrawItems.resize(index + vqarAgesGrowth);
    return FDrawItems[index];
}

bool TrepAccDrawAges::FillAccountDrawAges() {
    TkvcSQLCommand* command = DetailCMD();
    if (FAtEnd || command == nullptr) return false;
    // The current row is the first one of the account to read: left there by Start, or by the
    // previous call, which stopped on it.
    const Integer accountID = kvFields::ReadAsInteger(command->Field("Account"));
    SetAccount(accountID);
    FCount = 0;
    FPayCount = 0;
    FLDDate = 0;
    FLCDate = 0;
    FLDValue = Currency();
    FLCValue = Currency();
    TAccBuffer* account = CurrentAccount();
    // A credit balance draws on its credits; a debit or zero one on its debits.
    const bool asCredit = account != nullptr && account->Balance().GetValue() < Currency();
    // The side is chosen once per account and turned into a column prefix. With a balance of -70,
    // "CValue" holds the draws and "DValue" the payments; with 70 or 0 it is the other way round.
    const std::string draw = asCredit ? "C" : "D";
    const std::string pay = asCredit ? "D" : "C";
    const auto field = [command](const std::string& vSide, const char* vName) { return command->Field(vSide + vName); };
    // FAtEnd is tested first, so no field is read once the rows are used up. The loop also runs
    // for an account that will be rejected, since otherwise the next call would meet the same
    // account again.
    while (!FAtEnd && kvFields::ReadAsInteger(command->Field("Account")) == accountID) {
        const Currency drawValue = kvFields::ReadAsCurrency(field(draw, "Value"));
        // A side without a line in this row reads as zero. Draws and payments have counters of
        // their own, so each fills its half of the slots without gaps, and slot k may hold a draw
        // and a payment that have nothing to do with each other.
        if (drawValue != Currency()) {
            TAccDrawIrem& slot = Slot(FCount++);
            slot.DrawID = kvFields::ReadAsInt64(field(draw, "Master"));
            slot.DrawNumber = kvFields::ReadAsInteger(field(draw, "Number"));
            slot.DrawDate = kvFields::ReadAsDateTime(field(draw, "Date"));
            slot.DrawValue = drawValue;
            slot.DrawMun = kvFields::ReadAsInteger(field(draw, "Muniment"));
            slot.DrawMunNumber = kvFields::ReadAsString(field(draw, "MunNumber"));
            slot.DrawJurID = kvFields::ReadAsInt64(field(draw, "JurID"));
        }
        const Currency payValue = kvFields::ReadAsCurrency(field(pay, "Value"));
        if (payValue != Currency()) {
            TAccDrawIrem& slot = Slot(FPayCount++);
            slot.FaceID = kvFields::ReadAsInt64(field(pay, "Master"));
            slot.FaceNumber = kvFields::ReadAsInteger(field(pay, "Number"));
            slot.FaceMun = kvFields::ReadAsInteger(field(pay, "Muniment"));
            slot.FaceDate = kvFields::ReadAsDateTime(field(pay, "Date"));
            slot.FaceValue = payValue;
        }
        // Tracked by debit and credit, not by draw and payment, so the meaning does not turn with
        // the balance. The rows come in date order, so the last value written is the latest line;
        // without one, date and value stay 0 from the reset above.
        if (const Currency debit = kvFields::ReadAsCurrency(command->Field("DValue")); debit != Currency()) {
            FLDDate = kvFields::ReadAsDateTime(command->Field("DDate"));
            FLDValue = debit;
        }
        if (const Currency credit = kvFields::ReadAsCurrency(command->Field("CValue")); credit != Currency()) {
            FLCDate = kvFields::ReadAsDateTime(command->Field("CDate"));
            FLCValue = credit;
        }
        FAtEnd = !command->Next() || command->Done();
    }
    // Lines of an account outside the report's accounts are passed over.
    if (account == nullptr || !AccAccepted()) return false;
    // Needs the complete account: a late payment may still settle an early draw.
    Match();
    return true;
}

void TrepAccDrawAges::Match() {
    // The payment index is kept across the draws, so each payment is spent once. Draws 100 and 50
    // against payments 30, 90 and 10: the first takes 30 and 70 of the 90, leaving 20 in the
    // second slot; the next takes 20 and 10, so 30 is covered and 20 stays open.
    Integer i = 0;
    for (Integer k = 0; k < FCount; ++k) {
        TAccDrawIrem& item = FDrawItems[static_cast<size_t>(k)];
        Currency sum;
        Integer candidate = -1;
        while (i < FPayCount) {
            candidate = i;
            sum += FDrawItems[static_cast<size_t>(i)].FaceValue;
            // The index stays on this payment, as it may have a rest for the next draw. A rest of
            // 0 adds nothing and is stepped over in the next round.
            if (sum >= item.DrawValue) break;
            ++i;
        }
        // The draw shows only the last payment that went into it, though PayValue covers them all:
        // in the example the first draw names the payment of 90 and has a PayValue of 100.
        if (sum != Currency() && candidate >= 0) {
            TAccDrawIrem& face = FDrawItems[static_cast<size_t>(candidate)];
            item.PayID = face.FaceID;
            item.PayNumber = face.FaceNumber;
            item.PayMun = face.FaceMun;
            item.PayDate = face.FaceDate;
            item.PayValue = std::min(sum, item.DrawValue);
            // Puts back what the draw did not use, 120 - 100 = 20 in the example. When the
            // payments run out the result is negative, but the index is then past the last payment
            // and the value is not read again by the matching.
            face.FaceValue = sum - item.DrawValue;
        } else {
            // The slot may still hold the payment of an earlier account's draw, so the fields have
            // to be cleared.
            item.PayID = 0;
            item.PayNumber = 0;
            item.PayMun = 0;
            item.PayDate = 0;
            item.PayValue = Currency();
        }
    }
}

TDateTime TrepAccDrawAges::ReferenceDate() {
    if (prmToDate != 0) return prmToDate;
    if (!FRefDateRead) {
        // Set before the query, so that a run without a transaction or a result row does not ask
        // again for each draw.
        FRefDateRead = true;
        FRefDate = 0;
        if (TkvcSQLTransaction* transaction = Transaction()) {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select current_date");
            if (command->Execute(true) && !command->Done())
                FRefDate = kvFields::ReadAsDate(command->Fields()->Items(0));
        }
    }
    return FRefDate;
}

Integer TrepAccDrawAges::DebtAge(Integer vIndex) {
    if (vIndex < 0 || vIndex >= FCount) return 0;
    const TAccDrawIrem& item = FDrawItems[static_cast<size_t>(vIndex)];
    if (item.Debt() == Currency()) return 0;
    // Dates are counted in days with the time as the fraction, and the fraction is cut off: 10.0 -
    // 7.25 = 2.75 gives 2. A draw dated after the reference date gets a positive age too.
    return static_cast<Integer>(std::trunc(std::fabs(ReferenceDate() - item.DrawDate)));
}

void TrepAccDrawAges::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (FAtEnd) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Each call uses up one account of the stream, shown or not. FCount may still count the draws
    // of a rejected account at this point.
    if (!FillAccountDrawAges()) {
        Fetch.AcceptMode = acmSkipAll;
        return;
    }
    // Not null here, since FillAccountDrawAges returns true only with an account.
    const TAccBuffer* account = CurrentAccount();
    Fetch.ID = account->ID;
    pmrClasses::FillRowData(Fetch, 0, 0, account->ID, 0, account->IsBook ? vqarAgesBookColor : clNone, clNone, false);
}

void TrepAccDrawAges::DetailFetch(TkvrFetch& Fetch) {
    // Steps SubPos through the draws of the account that the header fetch has just loaded; the
    // cells find their slot through the same SubPos.
    if (!Fetch.Step(SubPos, FCount)) return;
    const TAccDrawIrem& item = FDrawItems[static_cast<size_t>(SubPos)];
    // Only a fully covered draw is hidden; a partly paid one still has a debt and shows.
    if (prmHidePaid && item.Debt() == Currency()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    Fetch.ID = item.DrawID;
    // The row opens the draw's journal.
    pmrClasses::FillRowData(Fetch, item.DrawMun, item.DrawJurID, 0, 0, clNone, clNone, false);
}

const TAccDrawIrem* TrepAccDrawAges::CurrentDraw() const {
    // Null outside the draws, for instance while no detail row is current; the cell requests then
    // leave the cell alone.
    return SubPos >= 0 && SubPos < FCount ? &FDrawItems[static_cast<size_t>(SubPos)] : nullptr;
}

std::string TrepAccDrawAges::MunName(Integer vKind) const {
    const auto found = MunimentsArr().find(vKind);
    return found != MunimentsArr().end() ? found->second : std::string();
}

void TrepAccDrawAges::DoInitLayouts(TpmrGroups* AGroups) {
    TrepAccBalances::DoInitLayouts(AGroups);
    // Virtual, so that a derived report can replace the draw cells while it keeps the base
    // layouts. TrepAccDebtAges does so and does not call this class's version.
    if (AGroups != nullptr) DoInitDrawLayouts(AGroups);
}

void TrepAccDrawAges::DoInitDrawLayouts(TpmrGroups* AGroups) {
    using kvrClasses::LayoutClassOf;
    const auto add = [&](TkvrLayoutClass vClass, const char* vName,
                         std::function<void(TkvrCell*, const TAccDrawIrem&)> vRequest) {
        // The request is moved into the layout's own handler, which runs long after this method
        // has returned. It captures the report by pointer, so the report must outlive its layouts.
        AGroups->CreateLayout(
            "Details", std::move(vClass), vName,
            [this, vRequest = std::move(vRequest)](TkvrCell* Cell) {
                if (const TAccDrawIrem* item = CurrentDraw()) vRequest(Cell, *item);
            },
            0, 0, nullptr, {}, {}, "", "");
    };
    // Ids are 64-bit: the text of the id, the id as the cell's data.
    const auto id = [](TkvrCell* Cell, Int64 vID) {
        Cell->SetAsString(std::to_string(vID));
        Cell->SetDataID(vID);
    };
    const auto kind = [this](TkvrCell* Cell, Integer vKind) {
        Cell->SetAsString(vKind != 0 ? MunName(vKind) : std::string());
        Cell->SetDataID(vKind);
    };
    // The helper is captured by value, here and in the cells below, because it is a local of this
    // method and would be gone when the cell is filled.
    add(LayoutClassOf<TpmrDataLayout>(), "DrawID", [id](TkvrCell* C, const TAccDrawIrem& I) { id(C, I.DrawID); });
    add(LayoutClassOf<TpmrDataLayout>(), "DrawMuniment",
        [kind](TkvrCell* C, const TAccDrawIrem& I) { kind(C, I.DrawMun); });
    add(LayoutClassOf<TpmrTextLayout>(), "DrawMunNumber",
        [](TkvrCell* C, const TAccDrawIrem& I) { C->SetAsString(I.DrawMunNumber); });
    add(LayoutClassOf<TpmrDateTimeLayout>(), "DrawDate",
        [](TkvrCell* C, const TAccDrawIrem& I) { C->SetAsDateTime(I.DrawDate); });
    add(LayoutClassOf<TpmrCurrencyLayout>(), "DrawValue",
        [](TkvrCell* C, const TAccDrawIrem& I) { C->SetAsCurrency(I.DrawValue); });
    add(LayoutClassOf<TpmrDataLayout>(), "DrawPayID", [id](TkvrCell* C, const TAccDrawIrem& I) { id(C, I.PayID); });
    add(LayoutClassOf<TpmrDataLayout>(), "DrawPayMuniment",
        [kind](TkvrCell* C, const TAccDrawIrem& I) { kind(C, I.PayMun); });
    add(LayoutClassOf<TpmrDateTimeLayout>(), "DrawPayDate", [](TkvrCell* C, const TAccDrawIrem& I) {
        if (I.PayDate != 0)
            C->SetAsDateTime(I.PayDate);
        else
            C->SetIsNull(true);
    });
    add(LayoutClassOf<TpmrCurrencyLayout>(), "DrawPayValue",
        [](TkvrCell* C, const TAccDrawIrem& I) { C->SetAsCurrency(I.PayValue); });
    add(LayoutClassOf<TpmrIntegerLayout>(), "DrawPayAge", [](TkvrCell* C, const TAccDrawIrem& I) {
        // Only a draw with payments has a settlement age.
        if (I.PayValue != Currency())
            C->SetAsInteger(static_cast<Integer>(std::lround(I.PayDate - I.DrawDate)));
        else
            C->SetIsNull(true);
    });
    add(LayoutClassOf<TpmrCurrencyLayout>(), "Debt",
        [](TkvrCell* C, const TAccDrawIrem& I) { C->SetAsCurrency(I.Debt()); });
    AGroups->CreateLayout(
        "Details", LayoutClassOf<TpmrIntegerLayout>(), "DebtAge",
        [this](TkvrCell* Cell) {
            if (CurrentDraw() != nullptr) Cell->SetAsInteger(DebtAge(SubPos));
        },
        0, 0, nullptr, {}, {}, "", "");
}

// ---------------------------------------------------------------- the debt ages

void TrepAccDebtAges::DoGatherReportParams() {
    TrepAccDrawAges::DoGatherReportParams();
    SetParam("PeriodCount", prmPeriodCount);
    SetParam("PeriodDays", prmPeriodDays);
}

void TrepAccDebtAges::InitCache() {
    TrepAccDrawAges::InitCache();
    TvqaReport::InitCacheArrays(TvqaCacheItems{ccaBranches});
}

void TrepAccDebtAges::Start() {
    // The brackets divide by both: nothing runs without them.
    if (prmPeriodCount < 1) throw Exception(prmLangs::_("accounts->msgEmptyPeriods"));
    if (prmPeriodDays < 1) throw Exception(prmLangs::_("accounts->msgEmptyDays"));
    TrepAccDrawAges::Start();
    FAccBrns = vqaClasses::AccountsBrnArr();
    // Sized before any fetch, as DrawAgesToPeriods and the "Periods" cells index it by bracket.
    FPeriods.assign(static_cast<size_t>(prmPeriodCount), Currency());
    // Repeats the "Periods" column once per bracket; each copy is titled in DoCellExploded and
    // reads its own sum by its number.
    ExplodeLayout("Periods", prmPeriodCount);
}

void TrepAccDebtAges::DrawAgesToPeriods() {
    // The sums are shared by all accounts of the run, so the previous account's have to go first.
    std::fill(FPeriods.begin(), FPeriods.end(), Currency());
    if (prmPeriodCount < 1 || prmPeriodDays < 1 || FPeriods.empty()) return;
    for (Integer k = 0; k < FCount; ++k) {
        const TAccDrawIrem& item = FDrawItems[static_cast<size_t>(k)];
        if (item.Debt() == Currency()) continue;
        const Integer age = DebtAge(k);
        // With 4 periods of 30 days, ages 0 to 30 fall into bracket 0, 31 to 60 into 1, 61 to 90
        // into 2 and everything older into 3. Age 0 is handled apart because with periods of one
        // day (0 - 1) / 1 would be -1, an index outside the sums.
        const Integer bracket = age == 0 ? 0 : std::min(prmPeriodCount - 1, (age - 1) / prmPeriodDays);
        FPeriods[static_cast<size_t>(bracket)] += item.Debt();
    }
}

void TrepAccDebtAges::DetailFetch(TkvrFetch& Fetch) {
    if (AtEnd()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // One account per call, as in the draw report's header fetch; here the account itself is the
    // detail row.
    if (!FillAccountDrawAges()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    // Has to follow the matching, as it adds up the debts left in the slots.
    DrawAgesToPeriods();
    const TAccBuffer* account = CurrentAccount();
    Fetch.ID = account->ID;
    pmrClasses::FillRowData(Fetch, 0, 0, account->ID, 0, account->IsBook ? vqarAgesBookColor : clNone, clNone, false);
}

void TrepAccDebtAges::DoCellExploded(TpmrDesignCell* DesignCell) {
    TrepAccDrawAges::DoCellExploded(DesignCell);
    if (DesignCell == nullptr) return;
    const Integer n = DesignCell->Number();
    // Numbers start at 0. With 4 periods of 30 days the titles carry 30, 60 and 90 and the last
    // one "more than" 90, the same limits that DrawAgesToPeriods uses.
    if (n + 1 == prmPeriodCount)
        DesignCell->Info().Title = prmLangs::_("accounts->msgMoreThan") + " " + std::to_string(n * prmPeriodDays) +
                                   " " + prmLangs::_("accounts->msgDay");
    else
        DesignCell->Info().Title = std::to_string((n + 1) * prmPeriodDays) + " " + prmLangs::_("accounts->msgDay");
}

void TrepAccDebtAges::RequestBranches(TkvrCell* Cell, bool vCount) {
    const TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return;
    const auto index = static_cast<size_t>(account->ID);
    TprmIntegerList ids;
    // The array is indexed by account id; an id outside it leaves the list empty, which gives a
    // count of 0 and no text.
    if (account->ID >= 0 && index < FAccBrns.size()) ids.SetAsStringArray(FAccBrns[index].Name);
    if (vCount) {
        // Counts every id in the list, including those the text leaves out for want of a name, so
        // the count can exceed the names shown.
        Cell->SetAsInteger(ids.Count());
        return;
    }
    std::string text;
    for (Integer j = 0; j < ids.Count(); ++j) {
        const std::string name = ElementsCacheItems(ids[j]);
        // Lines without a branch have no name to show.
        if (name.empty()) continue;
        if (!text.empty()) text += ",";
        text += name;
    }
    if (!text.empty()) Cell->SetAsString("[" + text + "]");
}

void TrepAccDebtAges::DoInitDrawLayouts(TpmrGroups* AGroups) {
    using kvrClasses::LayoutClassOf;
    AGroups->CreateLayout(
        "Details", LayoutClassOf<TpmrCurrencyLayout>(), "Periods",
        [this](TkvrCell* Cell) {
            // The copy's number is the bracket, so this one handler serves all the period columns.
            const Integer n = Cell->DesignCell() != nullptr ? Cell->DesignCell()->Number() : 0;
            if (CurrentAccount() != nullptr && n >= 0 && static_cast<size_t>(n) < FPeriods.size())
                Cell->SetAsCurrency(FPeriods[static_cast<size_t>(n)]);
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Details", LayoutClassOf<TpmrDateTimeLayout>(), "LastDebitDate",
        [this](TkvrCell* Cell) {
            // A date of 0 means that no debit line came through the report's filters.
            if (CurrentAccount() != nullptr && FLDDate != 0)
                Cell->SetAsDateTime(FLDDate);
            else
                Cell->SetIsNull(true);
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Details", LayoutClassOf<TpmrCurrencyLayout>(), "LastDebitValue",
        [this](TkvrCell* Cell) {
            if (CurrentAccount() != nullptr) Cell->SetAsCurrency(FLDValue);
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Details", LayoutClassOf<TpmrDateTimeLayout>(), "LastCreditDate",
        [this](TkvrCell* Cell) {
            if (CurrentAccount() != nullptr && FLCDate != 0)
                Cell->SetAsDateTime(FLCDate);
            else
                Cell->SetIsNull(true);
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Details", LayoutClassOf<TpmrCurrencyLayout>(), "LastCreditValue",
        [this](TkvrCell* Cell) {
            if (CurrentAccount() != nullptr) Cell->SetAsCurrency(FLCValue);
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Details", LayoutClassOf<TpmrTextLayout>(), "AccBranches",
        [this](TkvrCell* Cell) { RequestBranches(Cell, false); }, 0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Details", LayoutClassOf<TpmrIntegerLayout>(), "AccBrnCount",
        [this](TkvrCell* Cell) { RequestBranches(Cell, true); }, 0, 0, nullptr, {}, {}, "", "");
}
