/*
 * Adds a material's open order quantities to its information panel, below what the stock provider
 * has already put there.
 */
#include "modules/orders/records/ordClassesInfo.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

void TOrdInfoProvider::DoFillMatInfo(Integer vID, TManagedParams& vParams, Currency vBalance, TInfoItems& vItems) {
    TMatInfoProvider::DoFillMatInfo(vID, vParams, vBalance, vItems);
    TvqeSession* session = vqeSession();
    if (session == nullptr || vID == 0) return;
    // The quantities of the material's order lines in each role, summed.
    std::unique_ptr<TkvcSQLCommand> command = session->CreateCMD();
    // Sums without a group by would give one row of nulls for a material on no line; the having
    // clause removes it, so the method returns before adding a caption.
    command->SetSQLText("select sum(\"OtmBuyRequest\"), sum(\"OtmBuyDeliver\"), sum(\"OtmBuyRepeal\"), "
                        "sum(\"OtmSaleRequest\"), sum(\"OtmSaleDeliver\"), sum(\"OtmSaleBack\"), "
                        "sum(\"OtmSaleRepeal\") from \"viewOrdItems\" where \"OtmElement\" = ?ID having count(*) > 0");
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    if (!command->Execute(true) || command->Done()) return;
    const auto role = [&](Integer vIndex) { return kvFields::ReadAsCurrency(command->Fields()->Items(vIndex)); };
    // Requests of 50 with 25 delivered and 5 repealed leave 20 open to buy.
    const Currency buy = role(0) - role(1) - role(2);
    // Goods taken back count as open again, so they are added.
    const Currency sale = role(3) + role(5) - role(4) - role(6);
    vItems.RegisterCaption(prmLangs::_("Orders"), 0xDEC4B0);
    vItems.RegisterItem(prmLangs::_("ordBuy"), buy, std::string());
    vItems.RegisterItem(prmLangs::_("ordSale"), sale, std::string());
    vItems.RegisterItem(prmLangs::_("ordSaleBalance"), vBalance - sale, std::string());
    // With a balance of 100, buy 20 and sale 30, the last two items show 70 and 90.
    vItems.RegisterItem(prmLangs::_("ordBalance"), vBalance + buy - sale, std::string());
}
