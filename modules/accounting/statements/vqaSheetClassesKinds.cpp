// The account-based statement kinds (part of the unit vqaSheetClasses): the
// statement's account data, the closing-stock entries, the account
// computation with its filters, closing and roll-up, the final-account,
// account-balance and ledger kinds, and the lines each collects.
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "modules/accounting/agent/vqaClassesLedger.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/reports/pmrClasses.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace {

using vqaSheetClasses::TParamsPtr;

// An account's balance of a value type as a statement takes it: the
// balance (type 0, and any type the buffers do not name) is the one at the
// statement's last day, the lines before and within the period, so a
// statement to a date leaves out the lines dated after it.
TBalance shkBalanceOf(const TAccBuffer& vBuffer, Integer vValueType) {
    // Types 1 to 5 come straight from the buffer. Type 0 adds the prior balance to the period's:
    // 200 brought forward and 50 within the period give 250. Type 6, the average, is handled in
    // TAccComputeData::Compute before this is reached; passed here, it would fall to the default
    // like type 0.
    switch (vValueType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return vBuffer.GetBalance(vValueType);
    default:
        return vBuffer.Balances.PriorBalance + vBuffer.Balances.Balance;
    }
}

// One answer for three cases: no parameter set, no item of that name and an item that is empty all
// give nullptr, so callers test the pointer alone. An item explicitly set to 0 is not empty and
// does come back.
const IParamItem* shkItem(const TParamsPtr& vParams, std::string_view vName) {
    if (!vParams) return nullptr;
    IParamItem* item = vParams->ItemOfName(vName);
    return item != nullptr && !item->GetIsEmpty() ? item : nullptr;
}

// The default stands in only for a missing or empty item. A parameter holding 0 returns 0, even
// where the default is 3.
Integer shkInteger(const TParamsPtr& vParams, std::string_view vName, Integer vDefault = 0) {
    const IParamItem* item = shkItem(vParams, vName);
    return item != nullptr ? item->GetAsInteger() : vDefault;
}

bool shkBoolean(const TParamsPtr& vParams, std::string_view vName) {
    const IParamItem* item = shkItem(vParams, vName);
    return item != nullptr && item->GetAsBoolean();
}

TColor shkNoColor() {
    return vqaSheetClasses::clSheetNone;
}

// Guards arrays sized MaxID() + 1 and indexed by account ID. With a size of 12, IDs 0 to 11 pass,
// while 12 and any negative ID fail.
bool shkInRange(Integer vID, size_t vSize) {
    return vID >= 0 && static_cast<size_t>(vID) < vSize;
}

// The buffer's named calendar amounts.
TSheetAmounts shkBufferAmounts(TAccBuffer& vBuffer) {
    TSheetAmounts amounts;
    if (vBuffer.Data() == nullptr) return amounts;
    // Pairs each column name with the member it fills, so a further amount needs one more entry
    // here and no new code. A column that is absent or empty leaves its member as TSheetAmounts
    // initialises it.
    const struct {
        const char* Name;
        Currency TSheetAmounts::*Field;
    } names[] = {{"DayBalance", &TSheetAmounts::Day},           {"MonthBalance", &TSheetAmounts::Month},
                 {"YearBalance", &TSheetAmounts::Year},         {"DayAltBalance", &TSheetAmounts::AltDay},
                 {"MonthAltBalance", &TSheetAmounts::AltMonth}, {"YearAltBalance", &TSheetAmounts::AltYear}};
    for (const auto& name : names)
        if (IParamItem* item = vBuffer.Data()->ItemOfName(name.Name); item != nullptr && !item->GetIsEmpty())
            amounts.*name.Field = item->GetAsCurrency();
    return amounts;
}

} // namespace

// ============================================================================
// The statement's account data and the closing-stock entries
// ============================================================================

void TSheetAccBuffers::DoLoadBuffers() {
    // Without a shared chart the accounts are loaded by the base class. With one, its accounts are
    // copied, so nothing done to these buffers changes the chart.
    if (FChart == nullptr) {
        TAccBuffers::DoLoadBuffers();
        return;
    }
    // The shared chart's accounts, without its balances.
    for (Integer i = 0; i < FChart->Count(); ++i) {
        std::unique_ptr<TAccBuffer> buffer = CreateAccBuffer();
        buffer->Assign(*FChart->Items(i));
        // Assign brings the balances along with the account, so they are cleared before the buffer
        // is added; otherwise the amounts filled in later would come on top of the chart's.
        buffer->Balances.Clear();
        Add(std::move(buffer));
    }
    SetDscList(FChart->DscList());
    // The chart serves a single load. Once the pointer is dropped, another load of these buffers
    // goes through the base class.
    FChart = nullptr;
}

// Loads a chart that is sure to have an account 0, the sundries account, adding one when the load
// brought none. Entries and ledger rows that name no account carry ID 0, so Find(0) has something
// to find. Throws when the session has no transaction.
std::unique_ptr<TAccBuffers> TAccSheetData::LoadChart(const vqaSheetClasses::TParamsPtr& vParams) {
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    TkvcSQLTransaction* transaction = agent.Transaction();
    if (transaction == nullptr) throw EprmException("The statement needs a session with a transaction");
    std::unique_ptr<TSheetAccBuffers> buffers = rtl::New<TSheetAccBuffers>(vParams, transaction);
    if (buffers->Find(0) == nullptr) {
        std::unique_ptr<TAccBuffer> sundries = std::make_unique<TSheetAccBuffer>();
        sundries->ID = 0;
        sundries->Name = vqaSheetClasses::sSundries;
        buffers->Add(std::move(sundries));
    }
    return buffers;
}

// Gathers what the statement's items share: the accounts with their balances, the two closing
// flags and the closing-stock entries. It has to run before an item computes, since
// TAccComputeData::Compute and SheetBuffers throw while there are no buffers.
void TAccSheetData::DoPrepare(const vqaSheetClasses::TParamsPtr& vParams) {
    std::unique_ptr<TAccBuffers> buffers;
    if (FChart != nullptr) {
        TkvcSQLTransaction* transaction = vqaClasses::CurrentAccAgent().Transaction();
        if (transaction == nullptr) throw EprmException("The statement needs a session with a transaction");
        buffers = rtl::New<TSheetAccBuffers>(vParams, transaction, FChart);
    } else {
        buffers = LoadChart(vParams);
    }
    // A filler set on the data replaces the standard one completely; only one of the two runs.
    if (FFillBalances)
        FFillBalances(*buffers);
    else
        vqaClasses::FillAccBalances(*buffers, false, buffers->Params(), BalanceParts());
    CloseAccounts = shkBoolean(vParams, "CloseAccounts");
    CalcCostAccounts = shkBoolean(vParams, "CalcCostAccounts");
    // Cleared even when cost accounts are off, so a second preparation does not carry over entries
    // from the one before.
    MatCloseEntries.clear();
    AltMatCloseEntries.clear();
    if (CalcCostAccounts) {
        // With nullptr for the buffers the stock is only recorded as entries and no balance
        // changes. Compute applies the entries to its own copy of the values, so several items can
        // compute from the same data without adding the stock twice.
        vqaSheetClasses::FillAccStockBalances(nullptr, CloseAccounts, true, MatCloseEntries, vParams);
        const IParamItem* from = shkItem(vParams, "FromDate");
        // The opening stock is the stock at the end of the day before the period: a FromDate of
        // 45000 gives a ToDate of 44999. Without a FromDate the alternate list stays empty, and
        // value type 3 then has no stock to apply.
        if (from != nullptr && from->GetAsDateTime().Value > 0) {
            TParamsPtr alt = prmClasses::MakeParams(vParams, "");
            alt->GetParam("ToDate")->SetAsDateTime(TDateTime(from->GetAsDateTime().Value - 1));
            vqaSheetClasses::FillAccStockBalances(nullptr, CloseAccounts, true, AltMatCloseEntries, alt);
        }
    }
    // Handed over last, so an exception while loading or filling leaves the previous buffers in
    // place.
    FAccBuffers = std::move(buffers);
}

namespace vqaSheetClasses {

// Sums stock value per set of material-class accounts and books it in up to two ways: directly on
// the given buffers, and as entries in vEntries when vCalcCost is set. Entries are added to the
// list, never replaced, so the caller clears it first.
void FillAccStockBalances(TAccBuffers* vBuffers, bool vCloseAccounts, bool vCalcCost, TDoubleEntries& vEntries,
                          const TParamsPtr& vParams) {
    TkvcSQLTransaction* transaction = vqaClasses::CurrentAccAgent().Transaction();
    if (transaction == nullptr) throw EprmException("The closing stock needs a session with a transaction");
    const Integer branch = shkInteger(vParams, "Branch");
    const IParamItem* toItem = shkItem(vParams, "ToDate");
    const bool hasTo = toItem != nullptr && toItem->GetAsDateTime().Value > 0;
    // The query ends in "where true" so that each optional condition can be appended with "and".
    // The inner join to the materials drops cost rows without a material, while the left join to
    // the classes keeps materials that have no class.
    std::string sql = "select \"MtcsAccClose\", \"MtcsAccFinal\", \"MtcsAccOpen\", sum(\"BmcStock\") \"BmcStock\" "
                      "from \"BtmCosts\" left join \"BilItems\" on \"BtmMaster\" = \"BmcMaster\" and \"BtmNumber\" = "
                      "\"BmcNumber\" inner join \"Materials\" mm on mm.\"ElmID\" = \"BmcElement\" "
                      "left join \"MatClasses\" on \"MtcsID\" = mm.\"MatClass\" where true";
    if (branch != 0) sql += " and \"BtmBranch\" = ?Branch";
    if (hasTo) sql += " and \"BtmDate\" <= ?ToDate";
    sql += " group by \"MtcsAccClose\", \"MtcsAccFinal\", \"MtcsAccOpen\"";
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand();
    command->SetSQLText(sql);
    // A parameter is bound only when its condition was added above; the two tests must stay the
    // same as those that build the text.
    if (branch != 0) kvFields::WriteAsInteger(command->Param("Branch"), branch);
    if (hasTo) kvFields::WriteAsDateTime(command->Param("ToDate"), toItem->GetAsDateTime());
    const Integer matClose = shkInteger(vParams, "MatAccClose");
    const Integer matFinal = shkInteger(vParams, "MatAccFinal");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Currency value = kvFields::ReadAsCurrency(command->Fields()->FieldByName("BmcStock"));
        // Groups with zero or negative stock are passed over, so they produce neither a balance
        // nor an entry.
        if (value <= Currency()) continue;
        Integer close = kvFields::ReadAsInteger(command->Fields()->FieldByName("MtcsAccClose"));
        Integer final = kvFields::ReadAsInteger(command->Fields()->FieldByName("MtcsAccFinal"));
        // The class's own accounts come first and the MatAccClose and MatAccFinal parameters fill
        // in for a 0. When neither gives an account, the ID stays 0.
        if (close == 0) close = matClose;
        if (final == 0) final = matFinal;
        if (vBuffers != nullptr) {
            // The stock is a debit of the closing account and, when accounts are closed, a credit
            // of the final one. Stock of 500 with closing account 12 and final account 90 adds 500
            // to the debit of 12 and 500 to the credit of 90. An account that is not in the
            // buffers is skipped.
            if (TAccBuffer* buffer = vBuffers->Find(close)) buffer->Balance().Inc(value, Currency());
            if (vCloseAccounts)
                if (TAccBuffer* buffer = vBuffers->Find(final)) buffer->Balance().Inc(Currency(), value);
        }
        if (vCalcCost) TDoubleEntriesHelper::AddEntry(vEntries, close, final, TBalance(value, Currency()), "");
    }
}

} // namespace vqaSheetClasses

// ============================================================================
// The account computation
// ============================================================================

std::vector<TAccBuffer*> TAccComputeData::TreeOrder(TAccBuffers& vBuffers, Integer vSortID) {
    // Returns the accounts with each parent directly before its descendants, siblings sorted by
    // name for sort 2 and by code otherwise. As a side effect it writes Level into every buffer,
    // which the callers rely on. The arrays are indexed by ID, so IDs must lie between 0 and
    // MaxID().
    const size_t size = static_cast<size_t>(vBuffers.MaxID()) + 1;
    std::vector<std::vector<TAccBuffer*>> children(size);
    std::vector<TAccBuffer*> tops;
    for (Integer i = 0; i < vBuffers.Count(); ++i) {
        TAccBuffer* buffer = vBuffers.Items(i);
        const Integer parent = buffer->Parent;
        // An account with no parent, with itself as parent or with a parent that is not in the
        // chart counts as a top one, so that it still appears in the walk.
        if (parent > 0 && parent != buffer->ID && shkInRange(parent, size) && vBuffers.Find(parent) != nullptr)
            children[static_cast<size_t>(parent)].push_back(buffer);
        else
            tops.push_back(buffer);
    }
    auto less = [vSortID](const TAccBuffer* A, const TAccBuffer* B) {
        return vSortID == 2 ? A->Name < B->Name : A->Code < B->Code;
    };
    std::vector<TAccBuffer*> walk;
    walk.reserve(static_cast<size_t>(vBuffers.Count()));
    std::vector<uint8_t> seen(size, 0);
    std::function<void(std::vector<TAccBuffer*>&, Integer)> visit = [&](std::vector<TAccBuffer*>& vNodes,
                                                                        Integer vLevel) {
        // The sort is stable, so accounts with equal codes or names keep the order they have in
        // the buffers and the result does not vary between runs.
        std::stable_sort(vNodes.begin(), vNodes.end(), less);
        for (TAccBuffer* node : vNodes) {
            if (seen[static_cast<size_t>(node->ID)]) continue; // a chain of parents that comes back
            seen[static_cast<size_t>(node->ID)] = 1;
            // Level is held in a byte, so depths beyond 255 stay at 255 instead of wrapping round
            // to 0, which would read as a top account.
            node->Level = static_cast<uint8_t>(std::min(vLevel, 255));
            walk.push_back(node);
            visit(children[static_cast<size_t>(node->ID)], vLevel + 1);
        }
    };
    visit(tops, 0);
    // Accounts on a cycle of parents never reach the top: they go last, at level 0.
    for (Integer i = 0; i < vBuffers.Count(); ++i) {
        // With account 5 under 6 and 6 under 5, neither is a top account. The first one met, say
        // 5, starts a walk at level 0, 6 follows at level 1, and the return to 5 stops at the seen
        // mark.
        TAccBuffer* buffer = vBuffers.Items(i);
        if (!seen[static_cast<size_t>(buffer->ID)]) {
            std::vector<TAccBuffer*> one{buffer};
            visit(one, 0);
        }
    }
    return walk;
}

// All conditions must hold together. For the final account, 0 accepts any, -2 only accounts
// without one, -1 only accounts with one, and any other number only accounts that close into
// exactly that one.
bool TAccComputeData::Passes(const TAccBuffer& vBuffer) const {
    if (!FAccFilter.empty() && !TKeyArrayHelper::IsExists(FAccFilter, vBuffer.ID)) return false;
    if (!FDscFilter.empty() && !TKeyArrayHelper::IsExists(FDscFilter, vBuffer.ID)) return false;
    switch (Options.AccFinal) {
    case 0:
        return true;
    case -2:
        return vBuffer.AccFinal == 0;
    case -1:
        return vBuffer.AccFinal != 0;
    default:
        return vBuffer.AccFinal == Options.AccFinal;
    }
}

// Fills every account that has children with the sum of those children, working from the bottom up
// through FChildren and FTops, which must be built beforehand. With vPropagate set it also passes
// hits upwards, so that books with something to show get a line.
void TAccComputeData::RollUp(TAccBuffers& vBuffers, bool vPropagate) {
    std::function<void(TAccBuffer&)> rollNode = [&](TAccBuffer& vNode) {
        Currency debit;
        Currency credit;
        bool flag = false;
        for (TAccBuffer* child : FChildren[static_cast<size_t>(vNode.ID)]) {
            // The child's own subtree is summed first, since its value is read just below.
            if (!FChildren[static_cast<size_t>(child->ID)].empty()) rollNode(*child);
            TBalanceKeyArrayRec& entry = AccItems[static_cast<size_t>(child->ID)];
            // An account without a hit was filtered out and adds nothing. A book is added with or
            // without a hit, because its value is already the sum of what passed beneath it.
            if (entry.HasHit() || child->IsBook) {
                debit += entry.Value.Debit;
                credit += entry.Value.Credit;
            }
            // Without ShowAllBooks only a hit on a real account marks the book above it. For book
            // 1 over book 11 over account 111, a hit on 111 marks 11 and stops there; with
            // ShowAllBooks it goes on to mark 1 as well.
            if (entry.HasHit() && (Options.ShowAllBooks || !child->IsBook)) flag = true;
        }
        TBalanceKeyArrayRec& own = AccItems[static_cast<size_t>(vNode.ID)];
        // The sum replaces whatever the node held, which is why RollUp can run twice in Compute
        // without doubling the totals.
        own.Value.Init(debit, credit);
        if (flag && vPropagate) own.Hit();
    };
    (void)vBuffers;
    for (TAccBuffer* top : FTops)
        if (!FChildren[static_cast<size_t>(top->ID)].empty()) rollNode(*top);
}

// Works on AccItems, its own array of values by account ID, in a fixed order: own balances, stock
// entries, closing entries, filters, roll-up, account type, final roll-up. Each step reads what
// the previous ones left. The array is kept afterwards, as DoCollectItems builds its lines from
// it.
TBalance TAccComputeData::Compute(TAccSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) {
    TBalance result;
    TAccBuffers* buffers = vData.AccBuffers();
    if (buffers == nullptr) throw EprmException("The statement data holds no accounts");
    // Filters (an empty key array filters nothing).
    FAccFilter.clear();
    FDscFilter.clear();
    if (Options.Account != 0 || Options.AccRegion != 0 || Options.AccGroup != 0 || Options.AccDealer != 0)
        FAccFilter =
            vqaClasses::AccountsKeyArr(Options.Account, Options.AccRegion, Options.AccGroup, Options.AccDealer, 0);
    if (!Options.Descriptors.empty()) FDscFilter = vqaClasses::AccountsDscKeyArr(Options.Descriptors);
    TDataKeyArray averages;
    // Averages come from a lookup of their own and are fetched only for value type 6.
    if (Options.ValueType == 6) averages = vqaClasses::LookupAccAverageBalances(vqaClasses::CurrentAccAgent(), vParams);

    const size_t size = static_cast<size_t>(buffers->MaxID()) + 1;
    // One slot for each possible ID, gaps included, so an account is reached by index without a
    // search. Reassigning also drops the results of an earlier run.
    AccItems.assign(size, TBalanceKeyArrayRec());
    AccCloseEntries.clear();
    THitArray faced(size);

    // Faced accounts.
    if (Options.ValuePhase == 2) {
        // In phase 2 the filters pick the accounts to be looked at from the other side, so the
        // accounts that pass are marked as faced.
        for (Integer i = 0; i < buffers->Count(); ++i) {
            const TAccBuffer& buffer = *buffers->Items(i);
            if (!buffer.IsBook && Passes(buffer)) faced[static_cast<size_t>(buffer.ID)].HitIt();
        }
        // The lines will be the counterparts of the faced accounts, and these would fail the same
        // filters in the Passes test further down. Only the two key arrays are emptied; the
        // AccFinal condition still applies to the counterparts.
        FAccFilter.clear();
        FDscFilter.clear();
    } else if (Options.AccFaced > 0 && shkInRange(Options.AccFaced, size)) {
        faced[static_cast<size_t>(Options.AccFaced)].HitIt();
    }

    // Value type 3 takes the stock as it was on the day before the period, all other types the
    // stock at the statement's last day.
    const TDoubleEntries& stock = Options.ValueType == 3 ? vData.AltMatCloseEntries : vData.MatCloseEntries;
    for (Integer i = 0; i < buffers->Count(); ++i) {
        const TAccBuffer& buffer = *buffers->Items(i);
        // Books start empty; their values come from RollUp.
        if (buffer.IsBook) continue;
        TBalanceKeyArrayRec& entry = AccItems[static_cast<size_t>(buffer.ID)];
        // The averages are indexed by account ID, and an account beyond the end of that array
        // counts as zero.
        if (Options.ValueType == 6)
            entry.Value = shkInRange(buffer.ID, averages.size())
                              ? TBalance(averages[static_cast<size_t>(buffer.ID)].Value)
                              : TBalance();
        else
            entry.Value = shkBalanceOf(buffer, Options.ValueType);
    }
    // Posted before the accounts are closed, so that the closing stock is part of the balances
    // carried to the final accounts.
    TDoubleEntriesHelper::Apply(stock, AccItems);

    if (vData.CloseAccounts)
        buffers->ComputeFinals([&](Integer vFinal, Integer vClosed, TBalance& vValue) {
            // Adds the closed account's current value to the amount ComputeFinals hands in, and
            // records the result as an entry. AccItems itself is left alone during the walk, so
            // the amounts read here are still those from before closing. Pairs without a final or
            // a closed account leave no entry.
            if (vFinal == 0 || vClosed == 0 || !shkInRange(vClosed, size)) return;
            vValue.Inc(AccItems[static_cast<size_t>(vClosed)].Value);
            TDoubleEntriesHelper::AddEntry(AccCloseEntries, vFinal, vClosed, vValue, "");
        });

    // Phase 0 shows the balances after closing. Phases 2 and 3 show only what the stock and
    // closing entries exchange with the faced accounts. Any other phase keeps the balances before
    // closing, with the stock already included.
    switch (Options.ValuePhase) {
    case 2:
    case 3:
        // The balances have done their work in the closing entries and are wiped, so that only the
        // amounts ApplyFaced puts in remain.
        for (TBalanceKeyArrayRec& entry : AccItems) {
            entry.Value.Clear();
            entry.Hits = 0;
        }
        TDoubleEntriesHelper::ApplyFaced(stock, AccItems, faced);
        TDoubleEntriesHelper::ApplyFaced(AccCloseEntries, AccItems, faced);
        break;
    case 0:
        TDoubleEntriesHelper::Apply(AccCloseEntries, AccItems);
        break;
    default:
        break;
    }

    // The tree of the chart.
    FChildren.assign(size, {});
    FTops.clear();
    // Level is above 0 only for accounts that TreeOrder reached through their parent. Testing it,
    // and not just Parent, keeps FChildren free of cycles, so the recursions in RollUp and below
    // come to an end.
    for (TAccBuffer* buffer : TreeOrder(*buffers, 1)) {
        const Integer parent = buffer->Parent;
        if (buffer->Level > 0 && shkInRange(parent, size))
            FChildren[static_cast<size_t>(parent)].push_back(buffer);
        else
            FTops.push_back(buffer);
    }

    for (Integer i = 0; i < buffers->Count(); ++i) {
        const TAccBuffer& buffer = *buffers->Items(i);
        TBalanceKeyArrayRec& entry = AccItems[static_cast<size_t>(buffer.ID)];
        // Account types other than 0, 1 and 2 are taken as 0.
        entry.BalanceType = static_cast<TBalanceType>(buffer.AccType >= 0 && buffer.AccType <= 2 ? buffer.AccType : 0);
        // Hits left by the posting steps are dropped. From here on a hit means that the account
        // passed the filters.
        entry.Hits = 0;
        if (buffer.IsBook || !Passes(buffer))
            entry.Value.Clear();
        else
            entry.Hit();
    }
    // The first pass only sums, so that books hold their totals before types are read and
    // compared. Their hits wait for the second pass, after the type filter.
    RollUp(*buffers, false);

    // Hands each node's type to its children before going down into them, so a type set at the top
    // reaches the lowest accounts. It must precede the AccType filter, which compares the
    // inherited types.
    if (Options.InheriteAccType) {
        std::function<void(const TAccBuffer&)> down = [&](const TAccBuffer& vNode) {
            const TBalanceType type = AccItems[static_cast<size_t>(vNode.ID)].GetBalanceType();
            for (TAccBuffer* child : FChildren[static_cast<size_t>(vNode.ID)]) {
                AccItems[static_cast<size_t>(child->ID)].BalanceType = type;
                down(*child);
            }
        };
        for (TAccBuffer* top : FTops)
            down(*top);
    }
    // Books are cleared here too when their type differs, but the roll-up that follows refills
    // them from the children that are left.
    if (Options.AccType != 0)
        for (TBalanceKeyArrayRec& entry : AccItems)
            if (entry.GetBalanceType() != static_cast<TBalanceType>(Options.AccType)) {
                entry.Value.Clear();
                entry.Hits = 0;
            }
    RollUp(*buffers, true);

    // Books are left out of the result because they repeat their accounts: a book of 100 over
    // accounts of 60 and 40 gives 100, not 200.
    for (Integer i = 0; i < buffers->Count(); ++i) {
        const TAccBuffer& buffer = *buffers->Items(i);
        if (!buffer.IsBook) result.Inc(AccItems[static_cast<size_t>(buffer.ID)].Value);
    }
    return result;
}

// ============================================================================
// Account kinds
// ============================================================================

const TPropTable TCustomAccountSheetItem::Table{"TCustomAccountSheetItem", &TCustomSheetItem::Table, {}, {}};

using TAccItem = TCustomAccountSheetItem;

// Each kind publishes its own choice of the options that TCustomAccountSheetItem holds. The parent
// table is that of TCustomSheetItem, so an option not listed in a kind's table is not published
// for it.
const TPropTable TAccountSheetItem::Table{
    "TAccountSheetItem",
    &TCustomSheetItem::Table,
    {rtl::MakeProp("Descriptors", &TAccItem::Descriptors, &TAccItem::SetDescriptors),
     rtl::MakeProp("UseNameOnly", &TAccItem::UseNameOnly, &TAccItem::SetUseNameOnly).WithDefault(0),
     rtl::MakeProp("ShowEmpty", &TAccItem::ShowEmpty, &TAccItem::SetShowEmpty).WithDefault(0),
     rtl::MakeProp("Account", &TAccItem::Account, &TAccItem::SetAccount).WithDefault(0),
     rtl::MakeProp("AccRegion", &TAccItem::AccRegion, &TAccItem::SetAccRegion).WithDefault(0),
     rtl::MakeProp("AccGroup", &TAccItem::AccGroup, &TAccItem::SetAccGroup).WithDefault(0),
     rtl::MakeProp("AccDealer", &TAccItem::AccDealer, &TAccItem::SetAccDealer).WithDefault(0),
     rtl::MakeProp("AccFinal", &TAccItem::AccFinal, &TAccItem::SetAccFinal).WithDefault(0),
     rtl::MakeProp("DscAccName", &TAccItem::DscAccName, &TAccItem::SetDscAccName).WithDefault(0),
     rtl::MakeProp("AccType", &TAccItem::AccType, &TAccItem::SetAccType).WithDefault(0),
     rtl::MakeProp("InheriteAccType", &TAccItem::InheriteAccType, &TAccItem::SetInheriteAccType).WithDefault(0),
     rtl::MakeProp("ValueType", &TAccItem::ValueType, &TAccItem::SetValueType).WithDefault(0),
     rtl::MakeProp("AccFaced", &TAccItem::AccFaced, &TAccItem::SetAccFaced).WithDefault(0),
     rtl::MakeProp("AccAccountsFaced", &TAccItem::AccAccountsFaced, &TAccItem::SetAccAccountsFaced).WithDefault(0),
     rtl::MakeProp("ValuePhase", &TAccItem::ValuePhase, &TAccItem::SetValuePhase).WithDefault(0),
     rtl::MakeProp("ShowAllBooks", &TAccItem::ShowAllBooks, &TAccItem::SetShowAllBooks).WithDefault(0)},
    {}};

// AccFinal is bound here to this class's own FinalAccount accessors and not to the shared option
// of the same name used in the table above.
const TPropTable TFinalAccountSheetItem::Table{
    "TFinalAccountSheetItem",
    &TCustomSheetItem::Table,
    {rtl::MakeProp("AccFinal", &TFinalAccountSheetItem::FinalAccount, &TFinalAccountSheetItem::SetFinalAccount)
         .WithDefault(0),
     rtl::MakeProp("Account", &TAccItem::Account, &TAccItem::SetAccount).WithDefault(0),
     rtl::MakeProp("AccType", &TAccItem::AccType, &TAccItem::SetAccType).WithDefault(0),
     rtl::MakeProp("ValueType", &TAccItem::ValueType, &TAccItem::SetValueType).WithDefault(0),
     rtl::MakeProp("ShowEmpty", &TAccItem::ShowEmpty, &TAccItem::SetShowEmpty).WithDefault(0)},
    {}};

const TPropTable TAccBakanceSheetItem::Table{
    "TAccBakanceSheetItem",
    &TCustomSheetItem::Table,
    {rtl::MakeProp("MunGroup", &TAccBakanceSheetItem::MunGroup, &TAccBakanceSheetItem::SetMunGroup),
     rtl::MakeProp("Account", &TAccItem::Account, &TAccItem::SetAccount).WithDefault(0),
     rtl::MakeProp("AccGroup", &TAccItem::AccGroup, &TAccItem::SetAccGroup).WithDefault(0),
     rtl::MakeProp("DscAccName", &TAccItem::DscAccName, &TAccItem::SetDscAccName).WithDefault(0),
     rtl::MakeProp("AccType", &TAccItem::AccType, &TAccItem::SetAccType).WithDefault(0)},
    {}};

// ValueType has a different meaning in this kind: DoCompute uses it to choose between the debit,
// the credit or both sides of the ledger rows.
const TPropTable TLedgerAccountSheetItem::Table{
    "TLedgerAccountSheetItem",
    &TCustomSheetItem::Table,
    {rtl::MakeProp("ValueType", &TAccItem::ValueType, &TAccItem::SetValueType).WithDefault(0),
     rtl::MakeProp("AccType", &TAccItem::AccType, &TAccItem::SetAccType).WithDefault(0),
     rtl::MakeProp("Account", &TAccItem::Account, &TAccItem::SetAccount).WithDefault(0),
     rtl::MakeProp("ShowEmpty", &TAccItem::ShowEmpty, &TAccItem::SetShowEmpty).WithDefault(0),
     rtl::MakeProp("CrossAccount", &TLedgerAccountSheetItem::CrossAccount, &TLedgerAccountSheetItem::SetCrossAccount)
         .WithDefault(0),
     rtl::MakeProp("UseAccParent", &TLedgerAccountSheetItem::UseAccParent, &TLedgerAccountSheetItem::SetUseAccParent)
         .WithDefault(0)},
    {}};

void TCustomAccountSheetItem::DoInitData() {
    TCustomSheetItem::DoInitData();
}

// Gives the accounts to any of the kinds, and throws when the data is of another class or has not
// been prepared. Callers can therefore use the reference without a test.
TAccBuffers& TCustomAccountSheetItem::SheetBuffers(TSheetData& vData) {
    auto* data = dynamic_cast<TAccSheetData*>(&vData);
    if (data == nullptr || data->AccBuffers() == nullptr) throw EprmException("The statement data holds no accounts");
    return *data->AccBuffers();
}

std::string TCustomAccountSheetItem::AccCaption(TAccBuffers& vBuffers, const TAccBuffer& vBuffer, Integer vDscAccName,
                                                bool vNameOnly) {
    // A chosen descriptor takes the place of the account's name, but an account without text for
    // it falls back to the usual caption, so no line is left blank.
    if (vDscAccName != 0) {
        std::string caption = vBuffers.GetDescriptors(vBuffer.ID, vDscAccName);
        if (!caption.empty()) return caption;
    }
    return vNameOnly ? vBuffer.Name : vBuffer.CodeName();
}

// ---- account items

void TAccountSheetItem::DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) {
    auto* data = dynamic_cast<TAccSheetData*>(&vData);
    if (data == nullptr || data->AccBuffers() == nullptr) throw EprmException("The statement data holds no accounts");
    TAccountSheetOptions options = FOptions;
    // A ValueType parameter overrides the item's own setting for the main value only; FOptions
    // itself stays unchanged.
    if (const IParamItem* item = shkItem(vParams, "ValueType")) options.ValueType = item->GetAsInteger();
    FComputeData = std::make_unique<TAccComputeData>(options);
    FItemValue = FComputeData->Compute(*data, vParams);
    // Reset on every run, so that computing without AltValues does not leave the alternate column
    // of an earlier run behind.
    FAltComputeData.reset();
    FAltItemValue = TBalance();
    if (shkBoolean(vParams, "AltValues")) {
        TAccountSheetOptions alt = FOptions;
        // Type 3 is the default, and with it Compute also switches to the stock of the day before
        // the period.
        alt.ValueType = shkInteger(vParams, "AltValueType", 3);
        FAltComputeData = std::make_unique<TAccComputeData>(alt);
        FAltItemValue = FAltComputeData->Compute(*data, vParams);
    }
}

void TAccountSheetItem::DoCollectItems(TSheetData& vData, TSheetElements* vList,
                                       const vqaSheetClasses::TParamsPtr& vParams, Integer vIndex, Integer vLevel) {
    // Nothing is collected until DoCompute has run, because the lines are read from its compute
    // data.
    if (vList == nullptr || !FComputeData) return;
    TAccBuffers& buffers = SheetBuffers(vData);
    Integer shown = ShowLevel();
    // The parameter replaces the item's level unless the item has a smaller positive one:
    // parameter 3 with item 2 gives 2, and parameter 2 with item 0 gives 2. A parameter of 0 lifts
    // the limit, whatever the item says.
    if (const IParamItem* item = shkItem(vParams, "ShowLevel")) {
        shown = item->GetAsInteger();
        if (ShowLevel() > 0 && ShowLevel() < shown) shown = ShowLevel();
    }
    const bool limited = shown > 0;
    const Integer limit = shown - 1;
    const Integer sortID = shkInteger(vParams, "AccSortID") == 2 ? 2 : 1;
    std::vector<TAccBuffer*> order;
    if (ShowBooks()) {
        order = TAccComputeData::TreeOrder(buffers, sortID);
    } else {
        (void)TAccComputeData::TreeOrder(buffers, sortID); // the levels
        // Without books the accounts form one flat list sorted across the whole chart, yet the
        // level limit below still reads each buffer's Level.
        for (Integer i = 0; i < buffers.Count(); ++i)
            order.push_back(buffers.Items(i));
        std::stable_sort(order.begin(), order.end(), [sortID](const TAccBuffer* A, const TAccBuffer* B) {
            return sortID == 2 ? A->Name < B->Name : A->Code < B->Code;
        });
    }
    const TBalanceKeyArray& items = FComputeData->AccItems;
    const TBalanceKeyArray* altItems = FAltComputeData ? &FAltComputeData->AccItems : nullptr;
    for (TAccBuffer* buffer : order) {
        const size_t id = static_cast<size_t>(buffer->ID);
        // AccItems was sized when the item was computed; an account with a higher ID has no value
        // there.
        if (id >= items.size()) continue;
        const TBalanceKeyArrayRec& entry = items[id];
        TBalance value = entry.Value;
        TBalance altValue = altItems != nullptr && id < altItems->size() ? (*altItems)[id].Value : TBalance();
        const Integer level = buffer->Level;
        // A book on the last level shown is treated as a plain account, as nothing below it will
        // appear. With a shown level of 2 the limit is 1: a book at level 1 becomes an ordinary
        // line carrying its total, and level 2 is skipped.
        const bool isBook = buffer->IsBook && !(limited && level >= limit);
        if (!entry.HasHit()) continue;
        // A line is left out only when both columns are zero, so an account that had a value just
        // in the alternate column still shows.
        if (!FOptions.ShowEmpty && value.GetValue() == Currency() && altValue.GetValue() == Currency()) continue;
        if (limited && level > limit) continue;
        // The flat list has no book lines, apart from the books at the level limit that stand in
        // for their accounts.
        if (!ShowBooks() && isBook) continue;
        std::string caption = AccCaption(buffers, *buffer, FOptions.DscAccName, FOptions.UseNameOnly);
        // Four spaces for each level, so a caption at level 2 starts after eight.
        if (ShowBooks() && FOptions.ShowAllBooks) caption = std::string(static_cast<size_t>(level) * 4, ' ') + caption;
        if (InvertValue()) {
            value = -value;
            altValue = -altValue;
        }
        TSheetElement* line = AddLine(vList, caption, value, altValue, Color(), BackColor(), vIndex, vLevel, svtNormal);
        if (ShowBooks()) {
            // Book lines take the header background. A top book whose value is hidden becomes a
            // pure header; the other books are styled as sub-values, like the accounts beneath
            // them.
            if (isBook) {
                line->BackColor = HeaderBackColor();
                line->FontColor = Color();
                line->IsBook = true;
                line->Style = HideValue() && level == 0 ? svtHeader : svtSubValue;
            } else {
                line->Style = svtSubValue;
            }
        }
        // The calendar amounts have to be on the line before IncDMY receives it.
        line->Data = shkBufferAmounts(*buffer);
        IncDMY(*line);
    }
}

// ---- final-account items

void TFinalAccountSheetItem::DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) {
    TAccBuffers& buffers = SheetBuffers(vData);
    FItemValue = TBalance();
    FAltItemValue = TBalance();
    FAccounts.clear();
    if (FOptions.Account != 0) FAccounts = vqaClasses::AccountsKeyArr(FOptions.Account, 0, 0, 0, 0);
    Integer valueType = FOptions.ValueType;
    if (const IParamItem* item = shkItem(vParams, "ValueType")) valueType = item->GetAsInteger();
    const size_t size = static_cast<size_t>(buffers.MaxID()) + 1;
    // One slot per account ID, with two uses: the amounts collected for the account, and in Hit
    // the mark that the account gets a line.
    FAccFinals.assign(size, TBalance());
    std::vector<TAccBuffer*> byID;
    for (Integer i = 0; i < buffers.Count(); ++i)
        byID.push_back(buffers.Items(i));
    std::stable_sort(byID.begin(), byID.end(), [](const TAccBuffer* A, const TAccBuffer* B) { return A->ID < B->ID; });
    std::unordered_set<Integer> visited;
    for (TAccBuffer* buffer : byID) {
        if (buffer->IsBook) continue;
        if (!FAccounts.empty() && !TKeyArrayHelper::IsExists(FAccounts, buffer->ID)) continue;
        const TBalance balance = shkBalanceOf(*buffer, valueType);
        const size_t id = static_cast<size_t>(buffer->ID);
        // The account's own balance goes into its slot before the type test, so the slot is filled
        // even when the account is then passed over and gets no hit.
        FAccFinals[id].Inc(balance);
        if (FOptions.AccType != 0 && buffer->GetAccType() != FOptions.AccType) continue;
        // With no final account chosen, the item covers the accounts that close into none. Their
        // total is also kept in slot 0.
        if (FAccFinal == 0) {
            if (buffer->AccFinal != 0) continue;
            FAccFinals[0].Inc(balance);
            FItemValue.Inc(balance);
            FAccFinals[id].Hit = 1;
            continue;
        }
        // Along the chain of final accounts; a chain that comes back to an
        // account already passed ends there.
        visited.clear();
        bool counted = false;
        // The balance is added to every final account along the chain. If account 10 closes into
        // 90 and 90 into 95, a balance of 100 on 10 goes to slots 90 and 95; with 95 chosen, the
        // item's value also grows by 100 and 10 is marked for a line. The chain ends at 0, at an
        // ID out of range or at an account not in the chart.
        for (Integer final = buffer->AccFinal; final != 0 && shkInRange(final, size) && visited.insert(final).second;) {
            TAccBuffer* finalBuffer = buffers.Find(final);
            if (finalBuffer == nullptr) break;
            FAccFinals[static_cast<size_t>(final)].Inc(balance);
            if (final == FAccFinal && !counted) {
                FItemValue.Inc(balance);
                FAccFinals[id].Hit = 1;
                counted = true;
            }
            final = finalBuffer->AccFinal;
        }
    }
}

void TFinalAccountSheetItem::DoCollectItems(TSheetData& vData, TSheetElements* vList,
                                            const vqaSheetClasses::TParamsPtr& /*vParams*/, Integer vIndex,
                                            Integer vLevel) {
    if (vList == nullptr) return;
    TAccBuffers& buffers = SheetBuffers(vData);
    for (TAccBuffer* buffer : TAccComputeData::TreeOrder(buffers, 1)) {
        const size_t id = static_cast<size_t>(buffer->ID);
        // Only marked accounts get a line. Before DoCompute the array is empty, so nothing is
        // listed.
        if (id >= FAccFinals.size() || FAccFinals[id].Hit == 0) continue;
        const TBalance& entry = FAccFinals[id];
        if (!FOptions.ShowEmpty && entry.GetValue() == Currency()) continue;
        TBalance value = entry;
        // Hit served as the mark for listing and is cleared in the copy, so it does not travel
        // into the line.
        value.Hit = 0;
        const TBalance prior = InvertValue() ? -buffer->PriorBalance() : buffer->PriorBalance();
        AddLine(vList, buffer->CodeName(), value, prior, shkNoColor(), BackColor(), vIndex, vLevel, svtNormal);
    }
}

// ---- account-balance items

void TAccBakanceSheetItem::DoInitData() {
    TCustomAccountSheetItem::DoInitData();
    // Drops the rows of an earlier computation when the item is initialised again.
    FData.clear();
}

void TAccBakanceSheetItem::DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) {
    TCustomSheetItem::DoCompute(vData, vParams);
    TAccBuffers& buffers = SheetBuffers(vData);
    FData.clear();
    TParamsPtr params = prmClasses::MakeParams(vParams, "");
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    // The account and group conditions go into the query as a list of accounts, while the account
    // type is tested on the rows as they are read.
    params->GetParam("AccountsArr")
        ->SetAsString(vqaClasses::AccArrayAgg(agent, FOptions.Account, 0, FOptions.AccGroup, 0, 0, false, false));
    params->GetParam("MunGroup")->SetAsString(FMunGroup);
    TvqaGather gather = vqaClasses::GatherAccBalancesSQL(agent, params, TAccSheetData::BalanceParts());
    TkvcSQLTransaction* transaction = agent.Transaction();
    if (transaction == nullptr) throw EprmException("The statement needs a session with a transaction");
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
    // Reads from the command's current row, so it gives the right amounts only inside the loop,
    // before Next moves on.
    const auto money = [&](const char* vName) { return kvFields::ReadAsCurrency(command->Field(vName)); };
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Integer account = kvFields::ReadAsInteger(command->Field("ItmAccount"));
        TAccBuffer* buffer = buffers.Find(account);
        // Rows for accounts that the statement does not hold, and rows for books, are dropped.
        if (buffer == nullptr || buffer->IsBook) continue;
        if (FOptions.AccType != 0 && buffer->GetAccType() != FOptions.AccType) continue;
        TRow row;
        row.Account = account;
        row.Debit = money("Debit");
        row.Credit = money("Credit");
        row.Amounts.Day = money("DayBalance");
        row.Amounts.Month = money("MonthBalance");
        row.Amounts.Year = money("YearBalance");
        row.Amounts.AltDay = money("DayAltBalance");
        row.Amounts.AltMonth = money("MonthAltBalance");
        row.Amounts.AltYear = money("YearAltBalance");
        // One entry per row of the query, in its order; rows of the same account are not merged
        // and each becomes a line.
        FData.push_back(row);
    }
}

void TAccBakanceSheetItem::DoCollectItems(TSheetData& vData, TSheetElements* vList,
                                          const vqaSheetClasses::TParamsPtr& /*vParams*/, Integer vIndex,
                                          Integer vLevel) {
    if (vList == nullptr) return;
    TAccBuffers& buffers = SheetBuffers(vData);
    for (const TRow& row : FData) {
        TAccBuffer* buffer = buffers.Find(row.Account);
        if (buffer == nullptr) continue;
        std::string caption = AccCaption(buffers, *buffer, FOptions.DscAccName, true);
        // The line shows the net amount: a debit of 120 and a credit of 150 give -30. Rows that
        // net to zero are listed as well.
        TSheetElement* line = AddLine(vList, caption, TBalance(row.Debit - row.Credit), AltValue(), Color(),
                                      BackColor(), vIndex, vLevel, svtNormal);
        line->Data = row.Amounts;
        IncDMY(*line);
    }
}

// ---- ledger items

void TLedgerAccountSheetItem::DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) {
    TAccBuffers& buffers = SheetBuffers(vData);
    FItemValue = TBalance();
    FAltItemValue = TBalance();
    const size_t size = static_cast<size_t>(buffers.MaxID()) + 1;
    // Indexed by the counter account, not by the account whose ledger is read.
    FAccLedgers.assign(size, TBalance());
    TParamsPtr params = prmClasses::MakeParams(vParams, "");
    // Both settings must be in the parameters before the ledger manager is built from them.
    params->GetParam("ShowItemsDetail")->SetAsBoolean(true);
    params->GetParam("CrossAccount")->SetAsInteger(FCrossAccount);
    TAccLedgerManager manager(params);
    TKeyArray accounts;
    if (FOptions.Account != 0) accounts = vqaClasses::AccountsKeyArr(FOptions.Account, 0, 0, 0, 0);
    for (Integer i = 0; i < buffers.Count(); ++i) {
        TAccBuffer* buffer = buffers.Items(i);
        // The ledger is read for real accounts only; account 0 is used solely as a place for the
        // counter side.
        if (buffer->IsBook || buffer->ID == 0) continue;
        if (!accounts.empty() && !TKeyArrayHelper::IsExists(accounts, buffer->ID)) continue;
        if (FOptions.AccType != 0 && buffer->GetAccType() != FOptions.AccType) continue;
        if (!manager.ProcessAccLedger(buffer->ID)) continue;
        // The manager is reused for each account, so its rows are consumed before the next one is
        // processed.
        for (Integer r = 0; r < manager.Count(); ++r) {
            const TLedgerCacheItem& row = manager.FAccArr[static_cast<size_t>(r)];
            Integer counter = row.ItmAccount;
            // Groups the amounts one step up: a row against account 45 under 40 is counted at 40.
            // A counter account with no parent moves to slot 0 and so ends up under sundries.
            if (FUseAccParent && counter != 0)
                if (TAccBuffer* counterBuffer = buffers.Find(counter)) counter = counterBuffer->Parent;
            // Slot 0 is allowed without an account behind it; any other counter must be in the
            // chart, or the row is left out of both the lines and the item's value.
            if (!shkInRange(counter, size) || (counter != 0 && buffers.Find(counter) == nullptr)) continue;
            TBalance amount;
            // Types 1 and 2 take a single side and place it as a debit, so a credit of 80 counts
            // as a debit of 80 under type 2. Any other type keeps both sides, and there the same
            // row stays a credit.
            switch (FOptions.ValueType) {
            case 1:
                amount.Init(row.ItmDebit, Currency());
                break;
            case 2:
                amount.Init(row.ItmCredit, Currency());
                break;
            default:
                amount.Init(row.ItmDebit, row.ItmCredit);
                break;
            }
            TBalance& entry = FAccLedgers[static_cast<size_t>(counter)];
            // Marks that the counter account had rows, even if they cancel out; whether a zero
            // line then appears is decided by ShowEmpty when collecting.
            entry.Hit = 1;
            entry.Inc(amount);
            FItemValue.Inc(amount);
        }
    }
}

void TLedgerAccountSheetItem::DoCollectItems(TSheetData& vData, TSheetElements* vList,
                                             const vqaSheetClasses::TParamsPtr& /*vParams*/, Integer vIndex,
                                             Integer vLevel) {
    if (vList == nullptr) return;
    TAccBuffers& buffers = SheetBuffers(vData);
    // Copies the amount without the mark in Hit, which is meant for this listing only.
    auto value = [](const TBalance& vEntry) {
        TBalance copy = vEntry;
        copy.Hit = 0;
        return copy;
    };
    // Sundries come first and are listed whenever they had rows, even with a zero total, since
    // ShowEmpty is not consulted here.
    if (!FAccLedgers.empty() && FAccLedgers[0].Hit != 0)
        AddLine(vList, prmLangs::_(vqaSheetClasses::sSundries), value(FAccLedgers[0]), TBalance(), Color(), BackColor(),
                vIndex, vLevel, svtNormal);
    for (TAccBuffer* buffer : TAccComputeData::TreeOrder(buffers, 1)) {
        const size_t id = static_cast<size_t>(buffer->ID);
        // Account 0 is skipped because its slot was already listed above as sundries.
        if (id == 0 || id >= FAccLedgers.size() || FAccLedgers[id].Hit == 0) continue;
        if (!FOptions.ShowEmpty && FAccLedgers[id].GetValue() == Currency()) continue;
        AddLine(vList, buffer->CodeName(), value(FAccLedgers[id]), TBalance(), Color(), BackColor(), vIndex, vLevel,
                svtNormal);
    }
}

namespace {

// These objects register the tables when they are constructed at program start. Objects in one
// unit are initialised in the order of their definition, so they must stay below the tables they
// point to. A new kind needs its own line here.
TPropTableRegistrar customAccountSheetItemTable(&TCustomAccountSheetItem::Table);
TPropTableRegistrar accountSheetItemTable(&TAccountSheetItem::Table);
TPropTableRegistrar finalAccountSheetItemTable(&TFinalAccountSheetItem::Table);
TPropTableRegistrar accBakanceSheetItemTable(&TAccBakanceSheetItem::Table);
TPropTableRegistrar ledgerAccountSheetItemTable(&TLedgerAccountSheetItem::Table);

} // namespace
