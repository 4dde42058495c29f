#pragma once

// What the points' posting passes share (the own points' and the outside
// points'): the first set id of a list, a staged line summed per material
// made into a bill line whose price leaves out the tax its total holds, the
// line's taxes, the lines a sold material's automatic-production model
// adds to the bill, the reporting request of an invoice a point or a
// device signed, and the staged rows a pass sets aside (DasSetAsides: a
// staged bill whose posting fails is kept out of the passes, with the
// reason, until a user releases, re-maps or drops it).

#include "modules/stock/agent/stcClasses.h"

#include "platform/rtl/rtlCurrency.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TDON_Object;
class TkvcSQLCommand;
class TkvcSQLTransaction;

namespace dasPosting {

// The first of the values that is not 0; 0 when all are.
Integer FirstOf(std::initializer_list<Integer> vValues);

// Whether a bill kind's voucher reads nothing but its bill: the kinds whose
// bills' vouchers can be written together.
bool VoucherOfBillAlone(const TstcBaseBillMuniment& vKind);

// The bill line of one row of a lines statement: the staged columns named
// vPrefix + "Element", "Unity", "Category", "Variety", "Qnt", "Size",
// "Total" (and "Barcode" with vByBarcode), with the material's columns
// "ElmIsService", "ElmName", "ElmAccount", "ElmAccTax", "ElmDirection",
// "MatClass" and "MdlData". The total holds the tax at the class's output
// rate: the price is what is left without it, the tax the rest, and vPreTax
// the line's amount without tax. Not fixed up.
TBtmBand SoldBand(const TkvcSQLCommand& vRow, std::string_view vPrefix, bool vByBarcode,
                  const TMatClassesItems& vClasses, Currency& vPreTax);

// The class's taxes of the line's pre-tax amount into a writer's tax
// buffer, signed as the line; the last takes what the line's tax leaves, so
// the taxes add up to the line's tax and the voucher balances.
void RegisterTaxes(TTaxesBuffer& vTaxes, const TMatClassesItems& vClasses, const TstcBaseBillMuniment& vKind,
                   const TBtmBand& vBand, Currency vPreTax);

// The lines the material's saved automatic-production model (vMatModels,
// indexed by material) adds for vQnt sold: each model line scaled by
// |vQnt / its first line's quantity|, consumed materials priced at their cost
// (vCosts, indexed by material) when the kind asks, kind 100, from the kind's
// production warehouse, else the model's, else the bill's. Nothing without
// a model or with a first line of 0.
void RegisterProductionBands(const TKeyArray& vMatModels, TSaleAutoProdBillMuniment& vKind, TBilWriter& vWriter,
                             Integer vMaterial, Currency vQnt, const std::vector<double>& vCosts);

// The lines of a group summed per material, the current row of vLines the
// first and vNext fetching the next: each line of quantity other than 0 with
// the production lines its model adds before it (when vAutoProd, consumed
// materials at their cost when the kind asks), fixed for the kind's
// direction, with its taxes, and a face of its own when vFacePerLine.
void RegisterSoldLines(TkvcSQLCommand& vLines, const std::function<bool()>& vNext, std::string_view vPrefix,
                       bool vByBarcode, const TMatClassesItems& vClasses, const TstcBaseBillMuniment& vKind,
                       const TKeyArray& vMatModels, TSaleAutoProdBillMuniment* vAutoProd, bool vFacePerLine,
                       TBilWriter& vWriter);

// The reporting request of a simplified invoice the point or the device
// signed: the e-invoicing unit's production credentials
// ("binarySecurityToken", "secret", "Portal"), the invoice's UUID, hash and
// document, and "Standard" false. It carries the secret: never log it.
void FillReportingRequest(TDON_Object& vRequest, const TDON_Object& vCredentials, const std::string& vUUID,
                          const std::string& vHash, const std::string& vData);

// ---- staged rows set aside

// The families of staged rows (DsaKind): the own points' bills
// (VqposBills) and the outside points' (TrvBills).
inline constexpr const char* SetAsideVqpos = "vqpos";
inline constexpr const char* SetAsideTrv = "trv";

// The ids of an array text ("{1,2}"), in its order.
std::vector<Int64> StagedIDs(const std::string& vIDs);

// The condition of a pending query that keeps the family's rows set aside
// out; vIDColumn is the staged id column (quoted).
std::string NotSetAside(std::string_view vKind, std::string_view vIDColumn);

// Sets the staged rows (vIDs, an array text) of point vPos aside with the
// reason, in a firm transaction of its own (vFirm must be inactive), and
// logs "<kind> Pos-<pos> [ids] set aside: <reason>". A row set aside before
// takes the new reason.
void SetAside(TkvcSQLTransaction& vFirm, std::string_view vKind, Integer vPos, const std::string& vIDs,
              const std::string& vReason);

// The reason a staged row is set aside for, "" when it is not.
std::string SetAsideReason(TkvcSQLTransaction& vFirm, std::string_view vKind, Int64 vStaged);
// What a user does with a row set aside, on vFirm's transaction: release
// it (the next pass tries it again), or drop it (it stays aside for good,
// marked dropped). Whether the row was set aside.
bool ReleaseSetAside(TkvcSQLTransaction& vFirm, std::string_view vKind, Int64 vStaged);
bool DropSetAside(TkvcSQLTransaction& vFirm, std::string_view vKind, Int64 vStaged);
// ---- a group posted alone

// How a family posts a group alone: its transaction lock, the line logged
// when another client holds it, and the statement answering "Waiting" (true
// when every staged row of ?IDs still waits) run under the lock.
struct TAloneSettings {
    std::string_view Kind;
    Integer LockKey = 0;
    const char* LockFail = "";
    const char* WaitingSQL = "";
};
enum TAloneState : int { asPosted, asLockHeld, asFailed };
// vPost run in a firm transaction of its own (vFirm inactive) under the
// lock, unless the rows of vIDs were posted meanwhile by another client;
// a failure is rolled back and its text put in vReason.
TAloneState PostInTransaction(TkvcSQLTransaction& vFirm, const TAloneSettings& vSettings, const std::string& vIDs,
                              const std::function<void()>& vPost, std::string& vReason);

// The group posted alone; when that fails, with vSplit and more than one
// staged row, each row again alone (vOne reads the group of one staged id),
// else the group set aside with the failure as its reason. False once the
// lock is held elsewhere: the caller stops its pass.
template <class TGroup>
bool PostAlone(TkvcSQLTransaction& vFirm, const TAloneSettings& vSettings, TGroup& vGroup, bool vSplit,
               const std::function<void(TGroup&)>& vPost, const std::function<std::vector<TGroup>(Int64)>& vOne) {
    std::string reason;
    const TAloneState state = PostInTransaction(vFirm, vSettings, vGroup.IDs, [&] { vPost(vGroup); }, reason);
    if (state != asFailed) return state == asPosted;
    const std::vector<Int64> ids = StagedIDs(vGroup.IDs);
    if (!vSplit || ids.size() < 2) {
        SetAside(vFirm, vSettings.Kind, vGroup.PosID, vGroup.IDs, reason);
        return true;
    }
    for (const Int64 id : ids)
        for (TGroup& one : vOne(id))
            if (!PostAlone(vFirm, vSettings, one, false, vPost, vOne)) return false;
    return true;
}

// Re-maps an own point's bill set aside: its staged lines of material
// vFrom take material vTo, and the bill is released. The lines changed.
Integer RemapSetAside(TkvcSQLTransaction& vFirm, Int64 vStaged, Integer vFrom, Integer vTo);
// The same of a row of family vKind (an own point's bill or an outside
// point's entry).
Integer RemapSetAside(TkvcSQLTransaction& vFirm, std::string_view vKind, Int64 vStaged, Integer vFrom, Integer vTo);

} // namespace dasPosting
