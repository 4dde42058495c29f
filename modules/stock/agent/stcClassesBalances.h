#pragma once

// Stock balances and selections (part of the unit stcClasses; include
// "modules/stock/agent/stcClasses.h").
//
// The stock reports, the bill screens' look-ups and the order module turn
// their parameter bag into SQL on the bill lines ("BilItems") through these
// functions: the bill-line filters, the one grouped statement giving each
// material its prior, period, after and held sums, the selections of
// materials (by material tree, category tree, element group and the user's
// departments) and of warehouses (by warehouse tree), and the fillers that
// run the balance query into a plain array of balances. The material cache
// has its own filler (stcClassesMatBuffers.h).
//
// Keys read from a bag (ignoring case): "FromDate", "ToDate", "Filters",
// "FilterData", "BranchesArr", "SubAccountsArr", "WarehousesArr", "User",
// "Number", "BilID", "BilAccDealer", "BilNote", "Doc", "Branch",
// "BtmWarehouse", "SubAccount", "BtmCategory", "BtmVariety", "BtmBatch",
// "BtmNote", "Cur", "Muniments", "AccGroup", "MatGroup", "MaterialsArr",
// "JurID", "DscAccFilter", "DscMatFilter", "DscBilFilter", "DscBtmFilter",
// "IgnoreAuto", "Material", "MatCategory" and the account selection's keys
// of vqaClasses::AccArrayAgg. A missing or empty key restricts nothing; the
// caller's bag is never changed.
//
// A set of ids travels as integer array text, "{1,2,3}": "{-1}" for a set
// asked for that matched nothing, "" for no restriction. Such texts, and
// every text a user typed, reach the database only as bound parameters: an
// array text is read into integers first, and one that is not a list of
// integers raises EprmException before anything runs ("Muniments" may also
// be a plain comma list, "3,5").
//
// Statements run on the session's transaction of the open stock agent
// (stcClasses::stcAgent()); without one they raise EprmException. Nothing
// here writes. Database errors propagate. Main thread.

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "framework/params/pmpClassesBalance.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class IMiscParams;
class TkvcSQLTransaction;
class TstcAgent;
struct TKeyRec;
using TKeyArray = std::vector<TKeyRec>;

namespace stcClasses {

using TParamsPtr = std::shared_ptr<IMiscParams>;

// The open stock agent; raises EprmException when none is open.
TstcAgent& CurrentStcAgent();

// ---- bill-line filters

// Appends the bill-line filters of vParams to vGather, a query over
// "BilItems" joined to "viewBills": either the items of "FilterData" (a
// filter list holding items) or the plain keys, then the user's document
// kinds, "AccGroup", "MatGroup", "MaterialsArr", the account selection
// (BtmAccAgg), "JurID", the descriptor filters and "IgnoreAuto". The
// journal and session columns ("SesUser", "JurIsLocked", "JurMunNumber")
// are joined only when a filter reads them. Nothing for a null bag.
void ApplyBilItemsParams(TvqaGather& vGather, const TParamsPtr& vParams);
// A cleared gather holding only those filters.
TvqaGather ApplyBilItemsParams(const TParamsPtr& vParams);

// The accounts selected by the bag's account keys, not limited to the
// user's departments: array text, "" when nothing restricts.
std::string BtmAccAgg(const TParamsPtr& vParams);

// ---- the balance query

// One statement over "BilItems" grouped by "BtmElement" giving "PriorDebit",
// "PriorCredit", "AfterDebit", "AfterCredit", "Debit", "Credit",
// "HoldDebit" and "HoldCredit" (read them by name). The period is the
// earliest "FromDate" and latest "ToDate" of the "Filters" filter list
// (widened by its financial periods "Cycle"), else the bag's "FromDate" and
// "ToDate": a line on FromDate or ToDate is in the period; the dates only
// split the sums and never filter lines. A "Filters" text that does not
// read leaves the period to the bag.
TvqaGather GatherMatBalancesSQL(const TParamsPtr& vParams);

// vBalances sized to the highest material id + 1 and cleared, each row's
// Debit, Credit, HoldDebit and HoldCredit at its material's index (prior
// and after sums are not kept); left empty, with no balance query, when
// "Materials" is empty. Logged as "Fill Mat Balances".
void FillMatBalances(std::vector<TBalance>& vBalances, const TParamsPtr& vParams);

// The stock of one material as a bill line needs it: the sums of its lines'
// "BtmDebit" and "BtmCredit" in warehouse vWarehouse, or, for warehouse 0,
// in the user's warehouses (WhrArrayAgg(0)) and branches
// (vqaClasses::BrnArrayAgg(0)); an empty balance for material 0.
TBalance MatWarehouseBalance(Integer vMaterial, Integer vWarehouse);

// ---- material selections

// Keeps vGather's rows whose material column vField is a chosen material:
// the material (with its subtree when it is a group), element group vGroup
// and the user's department group; nothing when all are 0 and the user has
// no group. vCategory alone restricts nothing here (MatArrayAgg does).
void InnerSelectMaterials(TvqaGather& vGather, const TSQLName& vField, Integer vMaterial, Integer vCategory,
                          Integer vGroup);
// With "Material", "MatCategory" and "MatGroup".
void InnerSelectMaterials(TvqaGather& vGather, const TSQLName& vField, const TParamsPtr& vParams);

// The ids of the materials of material vMaterial and its descendants,
// category vCategory and its sub-categories, element group vGroup and the
// user's department group: "" when all are 0 and the user has no group (no
// statement runs), "{-1}" when nothing matches.
std::string MatArrayAgg(Integer vMaterial, Integer vCategory, Integer vGroup);
// With "Material", "MatCategory" and "MatGroup".
std::string MatArrayAgg(const TParamsPtr& vParams);

// The materials of bill vBill's lines followed by their parents: "" for
// bill 0, "{-1}" for a bill without lines.
std::string BilMatArrayAgg(Int64 vBill);

// ---- warehouses

// The warehouses of the array text vWarehouses and all their
// sub-warehouses, limited to the user's department group: "" when no list
// is given and the user has no group; without a list, every warehouse
// under the roots; "{-1}" when none is left.
std::string WhrArrayAgg(const std::string& vWarehouses);
// The same for one warehouse (0: no list).
std::string WhrArrayAgg(Integer vWarehouse);
// The same for "BtmWarehouse".
std::string WhrArrayAgg(const TParamsPtr& vParams);
// The ids of the warehouses the user may see, in fetch order.
std::vector<Integer> UserWarehouses();

// The warehouses of the branches of the array text vBranches: array text,
// "" for no branch or none found.
std::string LookupBrnWarehouses(TstcAgent& vAgent, const std::string& vBranches);
// The branch of the warehouse; 0 for 0 or none.
Integer LookupWhrBranch(TstcAgent& vAgent, Integer vWarehouse);

// ---- key arrays

// A key array over "viewMatElements" (length highest id + 1) with Hit 1 on
// the materials InnerSelectMaterials keeps (every material without a
// restriction).
TKeyArray MatKeyArray(Integer vMaterial, Integer vCategory, Integer vGroup);
TKeyArray MatKeyArray(const TParamsPtr& vParams);
// A key array over "Categories" on vTransaction with Hit 1 on the category
// and all its sub-categories.
TKeyArray CategoriesKeyArr(TkvcSQLTransaction& vTransaction, Integer vCategory);

// ---- small helpers

// The user's department group: 0 for an administrator, no user or none.
Integer UserDepartmentGroup();

} // namespace stcClasses
