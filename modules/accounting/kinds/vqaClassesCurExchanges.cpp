/*
 * Posts currency exchanges as vouchers whose lines come from cexLine, which turns a signed amount
 * into a debit or a credit. The line copies branch, date, document text and more from the writer,
 * so those must be set before the first line is added. WriteCurExchange checks its input, brings
 * both sides to one base amount and writes a new voucher. The record helper stores its row first,
 * because the voucher refers to the UID, journal and ID the database returns. Both finish in
 * TVouWriter::Write, where the last argument is 0 for a new voucher.
 */
#include "modules/accounting/kinds/vqaClassesCurExchanges.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/objects/prmMoneyRate.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"

#include <memory>

namespace {

TAccAgent& cexOpenAgent() {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) throw EprmException("No accounting agent is open");
    return *agent;
}

// A line of signed currency amount vValue on vAccount in vCur at vEqu, whose
// base amount is given (signed as vValue), in the writer's branch and
// sub-account, with the writer's document text.
void cexLine(TVouWriter& vWriter, Currency vValue, Currency vBase, Integer vAccount, Integer vCur, double vEqu) {
    TItmBand band = TItmBand::Create(vAccount);
    // Only one side is filled, and the amounts are negated for the credit: -120 becomes a credit
    // of 120. Zero also goes to the credit side.
    if (vValue > Currency()) {
        band.CurDebit = vValue;
        band.IDebit = vBase;
    } else {
        band.CurCredit = -vValue;
        band.ICredit = -vBase;
    }
    band.Branch = vWriter.Branch();
    band.SubAccount = vWriter.SubAccount();
    band.AccDealer = vWriter.AccDealer();
    band.Date = vWriter.Date();
    band.Doc = vWriter.Doc();
    band.Cur = vCur;
    band.Equ = vEqu;
    (void)vWriter.AddItmBand(band);
}

// For the columns that refer to other rows; the two currency columns are bound as plain integers
// instead.
void cexKey(TkvcSQLCommand& vCommand, const char* vName, Int64 vValue) {
    kvFields::WriteAsForeign(vCommand.Param(vName), vValue);
}

Int64 cexVoucherOf(TkvcSQLTransaction& vTR, const std::string& vUID) {
    // Without a UID there is nothing to match on, so no query is run.
    if (vUID.empty()) return 0;
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("select \"VouID\" from \"Vouchers\" where \"VouRefUID\" = ?UID order by \"VouID\" limit 1");
    kvFields::WriteAsString(command->Param("UID"), vUID);
    // 0 covers both a failed read and no match. Of several vouchers with the same UID, the lowest
    // VouID is used.
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInt64(command->Fields()->Items(0));
}

} // namespace

// ---- TVouCurExchangeInfo

TVouCurExchangeInfo TVouCurExchangeInfo::Create(Int64 vJur) {
    TVouCurExchangeInfo info;
    info.Jur = vJur;
    return info;
}

TVouCurExchangeMuniment* TVouCurExchangeInfo::MunItem() const {
    TAccAgent* agent = vqaClasses::AccAgent();
    return agent != nullptr ? vqaClasses::FindCexMuniment(*agent, Mun) : nullptr;
}

bool TVouCurExchangeInfo::IsValid() const {
    // Tests only against 0, so negative amounts pass; cexLine then puts each line on the opposite
    // side.
    return FromAcc != 0 && FromCur != 0 && FromEqu != 0 && FromValue != Currency() && ToAcc != 0 && ToCur != 0 &&
           ToEqu != 0 && ToValue != Currency();
}

double TVouCurExchangeInfo::FromEquEx() const {
    const double from = FromValue.ToDouble();
    // 100 foreign units exchanged for 120 base units at 1 give 120 * 1 / 100 = 1.2, whatever
    // FromEqu says. The test on from prevents a division by zero when the method is called on a
    // record that IsValid would refuse.
    if (ToCur == cexOpenAgent().BaseCur().ID && from != 0) return ToValue.ToDouble() * ToEqu / from;
    return FromEqu;
}

double TVouCurExchangeInfo::ToEquEx() const {
    const double to = ToValue.ToDouble();
    // Complements FromEquEx: with both amounts filled, one rate is derived and the other stays as
    // given. This case also holds when neither currency is the base: 100 at 1.2 for 80 gives 100 *
    // 1.2 / 80 = 1.5.
    if (ToCur != cexOpenAgent().BaseCur().ID && to != 0) return FromValue.ToDouble() * FromEqu / to;
    return ToEqu;
}

Int64 TVouCurExchangeInfo::WriteCurExchange() const { return vqaClasses::WriteCurExchange(cexOpenAgent(), *this); }

Int64 vqaClasses::WriteCurExchange(TAccAgent& vAgent, const TVouCurExchangeInfo& vInfo) {
    // Comes before the session check, so a refused record answers 0 even where a missing
    // transaction would throw.
    if (!vInfo.IsValid() || FindCexMuniment(vAgent, vInfo.Mun) == nullptr) return 0;
    TvqeSession* session = vAgent.Session();
    if (session == nullptr || session->Transaction() == nullptr)
        throw EprmException("The accounting agent's session has no transaction");
    TVouWriter writer;
    writer.SetDate(vInfo.Date);
    writer.SetMuniment(vInfo.Mun);
    writer.SetJournal(vInfo.Jur);
    writer.SetRefID(vInfo.RefID);
    writer.SetBranch(vInfo.Branch);
    writer.SetSubAccount(vInfo.SubAccount);
    writer.SetDoc(vInfo.Doc);
    writer.SetNote(vInfo.Note);
    const Currency from = vInfo.FromValue;
    const Currency to = vInfo.ToValue;
    // Rates as typed that give both sides one base amount stay, and each
    // line keeps its exact product, unrounded as every voucher line does.
    const prmMoneyRate::TRateDecimal fromExact = prmMoneyRate::DecimalTimesRate(from.Abs(), vInfo.FromEqu);
    // Absolute amounts are compared, so two negative sides can match as well. 100 at 1.2 and 80 at
    // 1.5 both make 120, and the rates stay. The zero base amounts passed below leave these lines
    // with amount and rate alone.
    if (prmMoneyRate::DecimalSum(fromExact, prmMoneyRate::DecimalTimesRate(to.Abs(), vInfo.ToEqu), -1).IsZero()) {
        cexLine(writer, from, Currency(), vInfo.FromAcc, vInfo.FromCur, vInfo.FromEqu);
        cexLine(writer, -to, Currency(), vInfo.ToAcc, vInfo.ToCur, vInfo.ToEqu);
        return writer.Write(*session->Transaction(), 0);
    }
    // From here the typed products differ, so one rate gives way: the first side's when ToCur is
    // the base currency, otherwise the second side's.
    const double fromEqu = vInfo.FromEquEx();
    // The second side carries the first side's base amount, so that the
    // two rounded bases never differ by a ten-thousandth.
    const Currency base = prmMoneyRate::TimesRate(from, fromEqu);
    // Gives toBase the sign of to, since cexLine needs the value and its base amount to agree in
    // sign.
    const Currency toBase = (to > Currency()) == (from > Currency()) ? base : -base;
    cexLine(writer, from, base, vInfo.FromAcc, vInfo.FromCur, fromEqu);
    cexLine(writer, -to, -toBase, vInfo.ToAcc, vInfo.ToCur, vInfo.ToEquEx());
    return writer.Write(*session->Transaction(), 0);
}

// ---- TCurExchangesRecHelper

std::string TCurExchangesRecHelper::Write(TCurExchangesRec& Self, TkvcSQLTransaction& vTR) {
    // Written by insert and update alike. Muniment and direction join them for an insert only, yet
    // the voucher takes Self.Muniment in both cases, so it must be filled for an update too.
    const std::vector<TSQLName> columns{"CexgDate",       "CexgAccMove",  "CexgAccBroker", "CexgAccount",
                                        "CexgAccDealer",  "CexgBranch",   "CexgBatch",     "CexgSubAccount",
                                        "CexgBuyCur",     "CexgBuyEqu",   "CexgBuyValue",  "CexgSaleCur",
                                        "CexgSaleEqu",    "CexgSaleValue", "CexgDoc",      "CexgNote"};
    const std::vector<TSQLName> returned{"CexgUID", "CexgJournal", "CexgID"};
    std::unique_ptr<TkvcSQLCommand> command;
    if (!Self.UID.empty()) {
        command = vTR.CreateCommand(prmSQL::ForUpdate("CurExchanges", columns, {"CexgUID"}, returned).str());
        kvFields::WriteAsString(command->Param("CexgUID"), Self.UID);
    } else {
        std::vector<TSQLName> inserted{"CexgMuniment", "CexgDirection"};
        inserted.insert(inserted.end(), columns.begin(), columns.end());
        command = vTR.CreateCommand(prmSQL::ForInsert("CurExchanges", inserted, returned).str());
        kvFields::WriteAsInteger(command->Param("CexgMuniment"), Self.Muniment);
        kvFields::WriteAsInteger(command->Param("CexgDirection"), Self.Direction);
    }
    kvFields::WriteAsDate(command->Param("CexgDate"), Self.Date);
    cexKey(*command, "CexgAccMove", Self.AccMove);
    cexKey(*command, "CexgAccBroker", Self.AccBroker);
    cexKey(*command, "CexgAccount", Self.Account);
    cexKey(*command, "CexgAccDealer", Self.AccDealer);
    cexKey(*command, "CexgBranch", Self.Branch);
    cexKey(*command, "CexgBatch", Self.Batch);
    cexKey(*command, "CexgSubAccount", Self.SubAccount);
    kvFields::WriteAsInteger(command->Param("CexgBuyCur"), Self.BuyCur);
    kvFields::WriteAsDouble(command->Param("CexgBuyEqu"), Self.BuyEqu);
    kvFields::WriteAsCurrency(command->Param("CexgBuyValue"), Self.BuyValue);
    kvFields::WriteAsInteger(command->Param("CexgSaleCur"), Self.SaleCur);
    kvFields::WriteAsDouble(command->Param("CexgSaleEqu"), Self.SaleEqu);
    kvFields::WriteAsCurrency(command->Param("CexgSaleValue"), Self.SaleValue);
    kvFields::WriteAsString(command->Param("CexgDoc"), Self.Doc);
    kvFields::WriteAsString(command->Param("CexgNote"), Self.Note);
    // An update whose UID matches no row returns nothing and so also ends here.
    if (!command->Execute(true) || command->Done())
        throw Exception("Cannot write \"CurExchanges\": the database answered with no row");
    Self.UID = kvFields::ReadAsString(command->Fields()->FieldByName("CexgUID"));
    Self.Journal = kvFields::ReadAsInt64(command->Fields()->FieldByName("CexgJournal"));
    Self.ID = kvFields::ReadAsInt64(command->Fields()->FieldByName("CexgID"));
    command.reset();

    // Throws when no agent is open, by which time the row is already written, so the caller must
    // roll vTR back on an exception.
    const Integer baseCur = cexOpenAgent().BaseCur().ID;
    TVouWriter writer;
    writer.SetDate(Self.Date);
    writer.SetMuniment(Self.Muniment);
    writer.SetJournal(Self.Journal);
    writer.SetRefID(Self.ID);
    writer.SetRefUID(Self.UID);
    writer.SetBranch(Self.Branch);
    writer.SetSubAccount(Self.SubAccount);
    writer.SetDoc(Self.Doc);
    writer.SetNote(Self.Note);
    const Currency buyBase = prmMoneyRate::TimesRate(Self.BuyValue, Self.BuyEqu);
    const Currency saleBase = prmMoneyRate::TimesRate(Self.SaleValue, Self.SaleEqu);
    // When the base currency is sold, the second line uses buyBase at rate 1 and not SaleValue:
    // buying 100 at 1.2 debits 100 (base 120) and credits 120. This case also wins when both
    // currencies are the base.
    if (Self.SaleCur == baseCur) {
        cexLine(writer, Self.BuyValue, buyBase, Self.Account, Self.BuyCur, Self.BuyEqu);
        cexLine(writer, -buyBase, -buyBase, Self.Account, baseCur, 1);
    } else if (Self.BuyCur == baseCur) {
        // The mirror case takes the base line from saleBase: selling 80 at 1.5 debits 120 and
        // credits 80 (base 120).
        cexLine(writer, saleBase, saleBase, Self.Account, baseCur, 1);
        cexLine(writer, -Self.SaleValue, -saleBase, Self.Account, Self.SaleCur, Self.SaleEqu);
    } else {
        // With no base currency involved, the exchange passes through it in two pairs, each
        // balanced by itself. Buying 100 at 1.2 and selling 90 at 1.3 gives pairs of 120 and 117,
        // leaving a net credit of 3 on the broker account. Without a broker, the exchange's own
        // account takes the middle lines.
        const Integer broker = Self.AccBroker != 0 ? Self.AccBroker : Self.Account;
        cexLine(writer, Self.BuyValue, buyBase, Self.Account, Self.BuyCur, Self.BuyEqu);
        cexLine(writer, -buyBase, -buyBase, broker, baseCur, 1);
        writer.IncFace();
        cexLine(writer, saleBase, saleBase, broker, baseCur, 1);
        cexLine(writer, -Self.SaleValue, -saleBase, Self.Account, Self.SaleCur, Self.SaleEqu);
    }
    (void)writer.Write(vTR, cexVoucherOf(vTR, Self.UID));
    return Self.UID;
}
