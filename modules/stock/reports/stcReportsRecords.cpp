// The records the stock reports share (part of the unit stcReports): the
// payment state of a bill, the per-tax totals of a printed document, the
// loader of a name table by id and the QR texts of a simplified invoice.

#include "modules/stock/reports/stcReports.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/dbcontrols/prmSessions.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"
#include "modules/accounting/agent/vqaClassesBalances.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include <cmath>
#include <cstdio>

namespace {

// A double rounded to money: four decimals, halves to the even digit.
Currency stcrRoundMoney(double vValue) {
    return Currency::FromRaw(static_cast<int64_t>(std::nearbyint(vValue * 10000.0)));
}

// vValue / vEqu rounded to money; exact for a rate of 1, and computed in
// extended precision so that amounts at the edge of the money range keep
// their last digit.
Currency stcrDivide(Currency vValue, double vEqu) {
    if (vEqu == 1.0) return vValue;
    return Currency::FromRaw(static_cast<int64_t>(std::nearbyintl(static_cast<long double>(vValue.Raw()) / vEqu)));
}

Currency stcrColumn(const TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsCurrency(vCommand.Field(vName));
}

bool stcrIsIdentifier(const std::string& vName) {
    if (vName.empty()) return false;
    for (size_t i = 0; i < vName.size(); ++i) {
        const char c = vName[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

} // namespace

// ---- the payment state of a bill --------------------------------------------------------------

void TrepBilData::Load(double vEqu, Currency vDebit, Currency vCredit, Currency vCurDebit, Currency vCurCredit,
                       Currency vDiscount, Currency vJurDebit, Currency vJurCredit) {
    Equ = vEqu != 0 ? vEqu : 1.0;
    Total = vDebit - vCredit;
    CurTotal = vCurDebit - vCurCredit;
    Discount = vDiscount;
    Remain = stcrDivide((vJurDebit - vJurCredit).Abs(), Equ);
    Currency settled;
    if (vJurDebit != Currency() && vJurCredit != Currency())
        settled = stcrDivide(vJurDebit < vJurCredit ? vJurDebit : vJurCredit, Equ);
    const Currency discount = vDiscount.Abs();
    Paid = settled >= discount ? settled - discount : Currency();
}

void TrepBilData::Load(const TkvcSQLCommand& vCommand) {
    Load(kvFields::ReadAsDouble(vCommand.Field("BilEqu")), stcrColumn(vCommand, "BilDebit"),
         stcrColumn(vCommand, "BilCredit"), stcrColumn(vCommand, "BilCurDebit"), stcrColumn(vCommand, "BilCurCredit"),
         stcrColumn(vCommand, "BilDiscount"), stcrColumn(vCommand, "JurElmDebit"),
         stcrColumn(vCommand, "JurElmCredit"));
}

// ---- per-tax totals ----------------------------------------------------------------------------

void TBilTaxesArrayHelper::Append(TBilTaxesArray& Self, Integer vID, Currency vPreTax, Currency vTax, double vEqu) {
    if (vID < 0) throw Exception("Cannot add to the tax " + std::to_string(vID) + ": no such tax");
    // The owner sizes the array by the highest tax id; a tax made since
    // (a higher id) gets its bucket rather than writing past the end.
    if (static_cast<size_t>(vID) >= Self.size()) Self.resize(static_cast<size_t>(vID) + 1);
    TBilTaxesData& bucket = Self[static_cast<size_t>(vID)];
    bucket.Hit = 1;
    bucket.CurPreTax += vPreTax;
    bucket.CurTax += vTax;
    // The sum is whole ten-thousandths already: rounding the sum once is
    // adding the rounded product, which keeps large sums exact.
    bucket.PreTax += stcrRoundMoney(vPreTax.ToDouble() * vEqu);
    bucket.Tax += stcrRoundMoney(vTax.ToDouble() * vEqu);
}

void TBilTaxesArrayHelper::Clear(TBilTaxesArray& Self) {
    for (TBilTaxesData& bucket : Self)
        bucket = TBilTaxesData();
}

namespace stcReports {

// ---- names by id --------------------------------------------------------------------------------

void LoadIDNames(TprmkvcSession& vSession, std::vector<std::string>& vNames, const std::string& vTable,
                 const std::string& vIDField, const std::string& vNameField) {
    vNames.clear();
    for (const std::string* name : {&vTable, &vIDField, &vNameField})
        if (!stcrIsIdentifier(*name)) throw ESQLTextError("Cannot read the names of \"" + vTable + "\": \"" + *name +
                                                          "\" is no identifier");
    const Int64 maxID = vSession.MaxID(vTable, vIDField);
    if (maxID <= 0) return;
    vNames.resize(static_cast<size_t>(maxID) + 1);
    std::unique_ptr<TkvcSQLCommand> command = vSession.CreateCMD();
    if (!command) return;
    command->SetSQLText("select \"" + vIDField + "\", \"" + vNameField + "\" from \"" + vTable + "\"");
    if (!command->Execute(true)) return;
    for (; !command->Done(); command->Next()) {
        const Int64 id = kvFields::ReadAsInt64(command->Fields()->Items(0));
        if (id < 0) continue;
        // A row added after the highest id was read grows the array.
        if (static_cast<size_t>(id) >= vNames.size()) {
            if (id > maxID + (1 << 20)) {
                prmClasses::LogWrite("LoadIDNames: id " + std::to_string(id) + " of \"" + vTable + "\" left out");
                continue;
            }
            vNames.resize(static_cast<size_t>(id) + 1);
        }
        vNames[static_cast<size_t>(id)] = kvFields::ReadAsString(command->Fields()->Items(1));
    }
}

// ---- the QR texts ---------------------------------------------------------------------------------

std::string QRAmount(Currency vValue) {
    const int64_t raw = vValue.Raw();
    const uint64_t magnitude = raw < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(raw)
                                       : static_cast<uint64_t>(raw);
    std::string text = std::to_string(magnitude / 10000);
    uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04llu", static_cast<unsigned long long>(fraction));
        std::string part = digits;
        while (!part.empty() && part.back() == '0') part.pop_back();
        text += "." + part;
    }
    return text;
}

std::string QRDateTime(TDateTime vLocal) {
    const TDateTime utc = rtl::LocalToUTC(vLocal);
    Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    rtl::DecodeDate(utc, year, month, day);
    rtl::DecodeTime(utc, hour, minute, second, ms);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", static_cast<unsigned>(year),
                  static_cast<unsigned>(month), static_cast<unsigned>(day), static_cast<unsigned>(hour),
                  static_cast<unsigned>(minute), static_cast<unsigned>(second));
    return text;
}

std::string LikeContains(std::string_view vText) {
    return "%" + prmDBSQLHelper::EscapeLike(vText) + "%";
}

void FilterLike(TvqaGather& vGather, const TSQLName& vField, std::string_view vText, std::string_view vAndOr) {
    if (vField.empty() || vText.empty()) return;
    vGather.FilterCustom(vGather.DBName(vField) + " like " + vGather.BindText(LikeContains(vText)) +
                             prmDBSQLHelper::EscapeClause(vGather),
                         vAndOr);
}

void FilterSQL(TvqaGather& vGather, const TCustomSQLFilters& vFilters, const TSQLName& vField,
               const std::string& vName) {
    const std::unique_ptr<TCustomSQLFilters> items = vFilters.EnumItems(vName);
    if (items->Count() == 0) return;
    vGather.OpenBrackets();
    for (Integer i = 0; i < items->Count(); ++i) {
        const TCustomSQLFilter* filter = items->Items(i);
        if (dynamic_cast<const TSQLCustomTextFilter*>(filter) != nullptr)
            FilterLike(vGather, vField, filter->Text(), "or");
        else
            filter->DoAppendSQL(vGather, vField);
    }
    vGather.CloseBrackets("and");
}

} // namespace stcReports
