#pragma once

// Production from models (part of the unit stcClasses; include
// "modules/stock/agent/stcClassesProduction.h"): a production bill written for a
// quantity of a product from a saved production model ("Models" row of the
// kind "ProdBill"), every line scaled so that the product's line comes to
// the quantity asked for; the raw materials leave the source warehouse and
// the product enters the destination warehouse. The bill, its voucher and
// the filing of its journal under a parent journal run as one procedure of
// the agent's transaction: all of it is written, or nothing. Main thread only.

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>

class TBilWriter;
class TProdBilModel;
class TkvcSQLTransaction;
class TstcAgent;

// Called once with the bill's writer just before the bill is written.
using TBilWriterProc = std::function<void(TBilWriter& Writer)>;

namespace stcClasses {

// The production model of row vID ("MdlGuid", "MdlName", "MdlData" of
// "Models"); nullptr when there is no row or it is no production model.
std::unique_ptr<TProdBilModel> LoadProdModel(TkvcSQLTransaction& vTR, Integer vID);
// A production model from a row's values; nullptr for an empty guid or
// text, a guid no model kind has, or a kind that is no production model.
// A text that does not load raises its reader's error.
std::unique_ptr<TProdBilModel> CreateProdModel(const std::string& vGuid, const std::string& vName,
                                               const std::string& vData);

// Writes a production bill of kind vMun for vQnt of product vElm from model
// vModel (reference vRefID), calls vProc (when given) with the writer before
// the bill is written, writes its voucher and files its journal under
// vJournal. The new bill's id; 0 when the kind or the model is unknown, and
// 0 with the message "stocks->msgNotProdKind" shown when the kind is no
// production kind. Errors of the writer or the database roll everything
// back and propagate.
Int64 MakeProduct(TstcAgent& vAgent, Integer vMun, Integer vElm, Integer vModel, Int64 vRefID, Int64 vJournal,
                  Currency vQnt, const TBilWriterProc& vProc = {});

} // namespace stcClasses
