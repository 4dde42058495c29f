// Part of the unit stcClasses: production bills from production models
// (stcClassesProduction.h).

#include "modules/stock/agent/stcClassesProduction.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include <map>

namespace {

// Turns a saved production model into a written bill. MakeProduct checks the session and the kind
// first, then does the rest in one TRExecute procedure: LoadProdModel reads the row,
// CreateProdModel makes the model from it, and the model's items become scaled bands in a
// TBilWriter. The writer carries the state between steps, so the order matters: its warehouses are
// set before the bands that copy them, and the voucher needs the id that Write returns.
struct TProductionElement {
    Integer Class = 0;
    bool IsService = false;
};

// One query reads the whole view, so the loop over the model's items needs no query per line.
// Nulls become class 0 and no service; if an element came in several rows, the last one would win.
std::map<Integer, TProductionElement> ProductionElements(TkvcSQLTransaction& vTR) {
    std::map<Integer, TProductionElement> elements;
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"ElmID\", coalesce(\"MatClass\", 0) as \"MatClass\", coalesce(\"ElmIsService\", false) as "
        "\"ElmIsService\" from \"viewMatElements\"");
    while (command->Fetch())
        elements[kvFields::ReadAsInteger(command->Field("ElmID"))] = {
            kvFields::ReadAsInteger(command->Field("MatClass")),
            kvFields::ReadAsBoolean(command->Field("ElmIsService"))};
    return elements;
}

// Zero counts as not set and the model goes before the kind: 12 and 7 give 12, 0 and 7 give 7, 0
// and 0 stay 0.
Integer ProductionFirst(Integer vModel, Integer vKind) {
    return vModel != 0 ? vModel : vKind;
}

} // namespace

namespace stcClasses {

std::unique_ptr<TProdBilModel> CreateProdModel(const std::string& vGuid, const std::string& vName,
                                               const std::string& vData) {
    if (vGuid.empty() || vData.empty()) return nullptr;
    if (vqeModels().Find(vGuid) == nullptr) return nullptr;
    std::unique_ptr<TvqeModel> model = vqeModels().CreateModel(vGuid, vName, vData);
    // The cast is tested while model still owns the object, so a model of another kind is freed on
    // return; ownership is released only after the test.
    if (dynamic_cast<TProdBilModel*>(model.get()) == nullptr) return nullptr;
    return std::unique_ptr<TProdBilModel>(static_cast<TProdBilModel*>(model.release()));
}

std::unique_ptr<TProdBilModel> LoadProdModel(TkvcSQLTransaction& vTR, Integer vID) {
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("select \"MdlGuid\", \"MdlName\", \"MdlData\" from \"Models\" where \"MdlID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    if (!command->Execute(true) || command->Done()) return nullptr;
    std::unique_ptr<TProdBilModel> model =
        CreateProdModel(kvFields::ReadAsString(command->Field("MdlGuid")),
                        kvFields::ReadAsString(command->Field("MdlName")),
                        kvFields::ReadAsString(command->Field("MdlData")));
    if (model) model->SetID(vID);
    return model;
}

Int64 MakeProduct(TstcAgent& vAgent, Integer vMun, Integer vElm, Integer vModel, Int64 vRefID, Int64 vJournal,
                  Currency vQnt, const TBilWriterProc& vProc) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("Cannot make a product: the stock agent has no session");
    TCustomMunimentItem* found = session->Muniments().GetMunItem(vMun);
    if (found == nullptr) return 0;
    auto* kind = dynamic_cast<TProdBillMuniment*>(found);
    if (kind == nullptr) {
        // A kind of another sort cannot post a production: refused, nothing written.
        (void)prmClasses::MsgBox()->MsgError(prmLangs::_("stocks->msgNotProdKind"));
        return 0;
    }
    Int64 result = 0;
    session->TRExecute([&](TkvcSQLTransaction& vTR) {
        std::unique_ptr<TProdBilModel> model = LoadProdModel(vTR, vModel);
        // This leaves only the lambda: result is still 0, nothing has been written, and
        // MakeProduct returns that 0.
        if (!model) return;
        const TMatClassesItems classes(&vTR);
        const TAccExpensesArr expenses = vAgent.BuildAccExpenses();
        const std::map<Integer, TProductionElement> elements = ProductionElements(vTR);

        TBilWriter writer(0);
        writer.SetMuniment(vMun);
        writer.SetJournal(0);
        writer.SetRefID(vRefID);
        writer.SetDate(rtl::Now());
        const TAccAgent* accounts = vqaClasses::AccAgent();
        writer.SetCur(accounts != nullptr ? accounts->BaseCur().ID : 0);
        writer.SetEqu(1);
        writer.SetDoc({});
        writer.SetNote({});
        writer.SetSubAccount(0);
        writer.SetAccDealer(0);
        writer.SetBranch(kind->Branch());
        writer.SetAccount(ProductionFirst(model->Account(), kind->Account()));
        writer.SetAccMaterial(ProductionFirst(model->AccMaterial(), kind->AccMaterial()));
        writer.SetAccRaw(ProductionFirst(model->AccRaw(), kind->AccRaw()));
        writer.SetWarehouse(ProductionFirst(model->Warehouse(), kind->Warehouse()));
        writer.SetToWarehouse(ProductionFirst(model->ToWarehouse(), kind->ToWarehouse()));

        // One factor serves all lines. If the model makes 10 of vElm and 25 are asked for, it is
        // 2.5, and a raw material line of -4 becomes -10.
        const double ratio = model->Ratio(vElm, vQnt).ToDouble();
        for (Integer i = 0; i < model->Count(); ++i) {
            const TBilItemModel* item = model->GetItem(i);
            if (item == nullptr) continue;
            TBtmBand band = item->CreateBand(ratio);
            if (const auto element = elements.find(band.Element); element != elements.end()) {
                band.ElmClassID = element->second.Class;
                band.IsService = element->second.IsService;
            }
            // The sign after scaling picks the side: below zero leaves the source warehouse, zero
            // or more enters the destination. This replaces whatever warehouse the band had.
            band.Warehouse = band.Qnt < Currency() ? writer.Warehouse() : writer.ToWarehouse();
            writer.RegisterBand(band, true);
        }
        // Cost prices come after the last band is registered and before vProc, so the callback
        // meets the bill with its prices loaded.
        if (kind->UseCostPrice()) writer.LoadCostPrice();
        if (vProc) vProc(writer);
        result = writer.Write(vTR);
        // Without a bill id there is nothing for a voucher to refer to, so the voucher and the
        // journal filing are both skipped.
        if (result == 0) return;
        writer.WriteVoucher(vTR, result, classes, expenses);
        session->UpdateJurParent(writer.Journal(), vJournal);
    });
    return result;
}

} // namespace stcClasses
