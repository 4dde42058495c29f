// The accounts and rate-history imports, the voucher model and the look-up
// records; part of the unit vqaClasses.

#include "modules/accounting/agent/vqaClassesParsers.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <vector>

namespace {

// Imports text rows into the database through two parsers that share one life cycle, and supplies
// the model that makes voucher items. DoInitFields registers the fields a layout column may carry,
// DoBeginChops prepares the SQL commands from the columns in use, HandleChops writes one row
// through them, and DoEndChops frees them. HandleChops therefore relies on a DoBeginChops that
// returned true. The accounts import updates or inserts row by row, while the rate import first
// deletes the currency's history and then only inserts. Static objects at the end of the unit
// register the property tables, the parsers and the voucher model.
constexpr Integer cAccParserColumnTag = 1;     // a column of "Accounts"
constexpr Integer cAccParserDescriptorTag = 2; // a descriptor value
constexpr Integer cAccParserRegionTag = 3;     // the region, by name
// These values overlap the accounts' tags (2 is a descriptor there and a date here). That does no
// harm as long as each parser compares only the tags of its own fields.
constexpr Integer cCrhParserDateTag = 2;
constexpr Integer cCrhParserRateTag = 3;

// The descriptors' values of accounts are kept under the elements' class.
constexpr const char* cAccParserDscGuid = "Elements";

// The items that carry a field of that tag, in the parser's order.
std::vector<TprmParserItem*> AccParserItemsOfTag(const TprmCustomParser& vParser, Integer vTag) {
    // An item may have no field, so the null test has to come before the tag is read. A field used
    // by two columns gives two entries here, and callers that build SQL column lists must drop the
    // repeat themselves.
    std::vector<TprmParserItem*> items;
    for (Integer i = 0; i < vParser.Count(); ++i) {
        TprmParserItem* item = vParser.Items(i);
        if (item->Field() != nullptr && item->Field()->Tag() == vTag) items.push_back(item);
    }
    return items;
}

// The first item whose field has that name; nullptr when none.
TprmParserItem* AccParserItemOfField(const TprmCustomParser& vParser, const std::string& vField) {
    // The search stops at the first match in layout order, so when two columns carry the same
    // field the earlier one is the one returned.
    for (Integer i = 0; i < vParser.Count(); ++i) {
        TprmParserItem* item = vParser.Items(i);
        if (item->Field() != nullptr && item->Field()->Name() == vField) return item;
    }
    return nullptr;
}

// The position of an item among the parser's items.
Integer AccParserPosition(const TprmCustomParser& vParser, const TprmParserItem* vItem) {
    for (Integer i = 0; i < vParser.Count(); ++i)
        if (vParser.Items(i) == vItem) return i;
    // WriteDescriptors only passes items taken from the same parser, so it gets a position from 0
    // up and not this -1.
    return -1;
}

} // namespace

// ============================================================================
// TAccountsParser
// ============================================================================

const TPropTable TAccountsParser::Table{"TAccountsParser", &TvqeCustomParser::Table, {}, {}};

TAccountsParser::TAccountsParser() = default;
TAccountsParser::~TAccountsParser() = default;

// The tag given to each field decides how HandleChops treats its column: plain text into
// "Accounts", a region looked up by name, or a descriptor value. The names of the column fields
// serve directly as SQL column and parameter names, so they must match the table's.
void TAccountsParser::DoInitFields() {
    TvqeCustomParser::DoInitFields();
    RegisterField("ElmName", prmLangs::_("ElmName"), 0, cAccParserColumnTag);
    RegisterField("ElmCode", prmLangs::_("ElmCode"), 0, cAccParserColumnTag);
    RegisterField("RgnName", prmLangs::_("RgnName"), 0, cAccParserRegionTag);
    TkvcSQLTransaction* transaction = Transaction();
    // Without a transaction the descriptors cannot be read, so the parser offers just the fixed
    // fields.
    if (transaction == nullptr) return;
    TvqeDescriptorsList descriptors;
    descriptors.ReLoad(*transaction);
    const TKeyArray marked = descriptors.EnumClasses(std::vector<std::string>{vqaClasses::DscGuidAccounts});
    // The index in the key array is the descriptor's id, and it is kept twice: in the field name,
    // to make it unique, and as the field's ID, which WriteDescriptors reads back. A marked entry
    // at index 7 becomes the field "Dsc7" with ID 7.
    for (size_t id = 0; id < marked.size(); ++id)
        if (marked[id].HasHit())
            RegisterField("Dsc" + std::to_string(id), marked[id].Name, static_cast<Integer>(id),
                          cAccParserDescriptorTag);
}

// Prepares everything a run needs, and gives false when the layout has neither a code nor a name
// column, since rows could then not be matched to accounts. Commands left from an earlier run are
// dropped first.
bool TAccountsParser::DoBeginChops() {
    FreeCommands();
    // The code takes precedence over the name as the key. With both columns in the layout,
    // accounts are matched by code and the name is just a value to write.
    FKeyItem = AccParserItemOfField(*this, "ElmCode");
    if (FKeyItem == nullptr) FKeyItem = AccParserItemOfField(*this, "ElmName");
    if (FKeyItem == nullptr) return false; // nothing started, nothing left open
    if (!TvqeCustomParser::DoBeginChops()) return false;
    TkvcSQLTransaction& transaction = *Transaction();

    // The key and the columns are the parser's own field names, never the
    // layout's item names.
    const std::string key = FKeyItem->Field()->Name();
    // With ElmCode as the key this gives: select "ElmID" from "Accounts" where "ElmCode" =
    // ?ElmCode. The parameter bears the field's name, which is how HandleChops finds it.
    FAccFind = transaction.CreateCommand(
        rtl::Format("select \"%s\" from \"%s\" where \"%s\" = ?%s", {"ElmID", "Accounts", key, key}));
    FNewID = transaction.CreateCommand("select nextval(cast('SeqElmID' as regclass))");

    // Each column is listed once even if the layout repeats its field, because SQL rejects a
    // statement that names the same target column twice. A layout of ElmCode, ElmName, ElmCode
    // gives ElmCode, ElmName.
    std::vector<TSQLName> columns;
    for (const TprmParserItem* item : AccParserItemsOfTag(*this, cAccParserColumnTag)) {
        const std::string& name = item->Field()->Name();
        bool twice = false;
        for (const TSQLName& column : columns)
            twice = twice || column.View() == name;
        if (!twice) columns.emplace_back(name);
    }
    TSQLGather update("Accounts");
    update.RegisterField("ElmID", true);
    TSQLGather insert("Accounts");
    insert.RegisterField("ElmID");
    for (const TSQLName& column : columns) {
        update.RegisterField(column);
        insert.RegisterField(column);
    }
    update.RegisterField("AccRegion");
    // ElmIsBook and ElmParent belong to the insert alone, so importing over an existing account
    // leaves its place in the tree and its book flag as they are.
    insert.RegisterField(std::vector<TSQLName>{"AccRegion", "ElmIsBook", "ElmParent"});
    FAccUpdate = transaction.CreateCommand(update.MakeUpdateSQL().str());
    FAccInsert = transaction.CreateCommand(insert.MakeInsertSQL().str());

    // The descriptor commands exist only when the layout has a descriptor column. HandleChops
    // tests FDscFind to know this, so the three commands and FDescriptors must be created
    // together.
    if (!AccParserItemsOfTag(*this, cAccParserDescriptorTag).empty()) {
        FDescriptors = std::make_unique<TvqeDescriptorsList>();
        FDescriptors->ReLoad(transaction);
        FDscFind = transaction.CreateCommand(
            rtl::Format("select \"%s\" from \"%s\" where \"%s\" = '%s' and \"%s\" = ?%s and \"%s\" = ?%s",
                        {"DscdNumber", "DscData", "DscdGuid", cAccParserDscGuid, "DscdID", "DscdID", "DscdDescriptor",
                         "DscdDescriptor"}));
        // The arguments fill the placeholders strictly by position: table, five columns, the
        // literal guid, then four parameter names. Insert and update use the same four parameter
        // names, so WriteDescriptors can bind either one with the same code.
        FDscInsert = transaction.CreateCommand(
            rtl::Format("insert into \"%s\" (\"%s\", \"%s\", \"%s\", \"%s\", \"%s\") values ('%s', ?%s, ?%s, ?%s, ?%s)",
                        {"DscData", "DscdGuid", "DscdID", "DscdDescriptor", "DscdNumber", "DscdValue",
                         cAccParserDscGuid, "DscdID", "DscdDescriptor", "DscdNumber", "DscdValue"}));
        FDscUpdate = transaction.CreateCommand(
            rtl::Format("update \"%s\" set \"%s\" = ?%s where \"%s\" = '%s' and \"%s\" = ?%s and \"%s\" = ?%s and "
                        "\"%s\" = ?%s",
                        {"DscData", "DscdValue", "DscdValue", "DscdGuid", cAccParserDscGuid, "DscdID", "DscdID",
                         "DscdDescriptor", "DscdDescriptor", "DscdNumber", "DscdNumber"}));
    }
    if (Fields().Find("RgnName") != nullptr) {
        FRgnFind = transaction.CreateCommand(
            rtl::Format("select \"%s\" from \"%s\" where \"%s\" = ?%s", {"ElmID", "Regions", "ElmName", "ElmName"}));
        FRgnInsert = transaction.CreateCommand(rtl::Format("insert into \"%s\" (\"%s\") values (?%s) returning \"%s\"",
                                                           {"Regions", "ElmName", "ElmName", "ElmID"}));
    }
    return true;
}

void TAccountsParser::DoEndChops(bool vCompleted) {
    // The commands stay alive while the base class ends the run, and are freed whether it returns
    // or throws. The exception is passed on unchanged.
    try {
        TvqeCustomParser::DoEndChops(vCompleted);
    } catch (...) {
        FreeCommands();
        throw;
    }
    FreeCommands();
}

// Resetting an empty pointer does nothing, so this may be called before any command was made.
// FKeyItem is not cleared here; DoBeginChops looks it up afresh.
void TAccountsParser::FreeCommands() {
    FAccFind.reset();
    FAccInsert.reset();
    FAccUpdate.reset();
    FDscFind.reset();
    FDscInsert.reset();
    FDscUpdate.reset();
    FRgnFind.reset();
    FRgnInsert.reset();
    FNewID.reset();
    FDescriptors.reset();
}

// Gives the id of the region named in the current row, creating the region when the name is not
// found. It gives 0 for no region: no region column in the layout, or an empty cell.
Integer TAccountsParser::GetRegion() {
    if (!FRgnFind || !FRgnInsert) return 0;
    const TprmParserItem* item = AccParserItemOfField(*this, "RgnName");
    if (item == nullptr) return 0;
    const std::string name = item->AsString();
    if (name.empty()) return 0;
    kvFields::WriteAsString(FRgnFind->Param("ElmName"), name);
    // If several regions share the name, the first row returned is taken. A region inserted for an
    // earlier row is found here by later ones, as both commands run on the same transaction, so a
    // name repeated in the import is created once.
    if (FRgnFind->Execute(true) && !FRgnFind->Done()) return kvFields::ReadAsInteger(FRgnFind->Fields()->Items(0));
    kvFields::WriteAsString(FRgnInsert->Param("ElmName"), name);
    if (!FRgnInsert->Execute(true) || FRgnInsert->Done())
        throw EprmException("Cannot create the region \"" + name + "\": the insert returned no id");
    // The insert ends in a returning clause, so it is executed as a query and the new id is read
    // from its single column.
    return kvFields::ReadAsInteger(FRgnInsert->Fields()->Items(0));
}

// Writes one row: finds the account by its key, picks the update or the insert, binds the values
// and then writes the descriptors. The raw line is not needed, since the items already hold the
// row's values.
void TAccountsParser::HandleChops(const std::string& /*vStr*/) {
    const std::string key = FKeyItem->AsString();
    Integer account = 0;
    // A row with an empty key skips the look-up and is therefore inserted as a new account.
    if (!key.empty()) {
        kvFields::WriteAsString(FAccFind->Param(FKeyItem->Field()->Name()), key);
        if (FAccFind->Execute(true) && !FAccFind->Done())
            account = kvFields::ReadAsInteger(FAccFind->Fields()->Items(0));
    }
    // An id of 0 stands for "not found", which relies on no stored account having ElmID 0.
    const bool isNew = account == 0;
    TkvcSQLCommand* command = FAccUpdate.get();
    if (isNew) {
        // The id is drawn from the sequence before the insert, so it is known both for the
        // account's row and for the descriptor rows that refer to it.
        if (!FNewID->Execute(true) || FNewID->Done())
            throw EprmException("Cannot create an account: the elements' sequence gave no id");
        account = static_cast<Integer>(kvFields::ReadAsInt64(FNewID->Fields()->Items(0)));
        command = FAccInsert.get();
        kvFields::WriteAsBoolean(command->Param("ElmIsBook"), false);
        kvFields::WriteAsInteger(command->Param("ElmParent"), Params()->GetParam("Parent")->GetAsInteger());
    }
    // From here on the chosen command no longer matters: both statements have AccRegion, ElmID and
    // the layout's columns as parameters. Only the two insert-only values had to be bound inside
    // the branch above.
    kvFields::WriteAsForeign(command->Param("AccRegion"), GetRegion());
    kvFields::WriteAsInteger(command->Param("ElmID"), account);
    for (const TprmParserItem* item : AccParserItemsOfTag(*this, cAccParserColumnTag))
        kvFields::WriteAsString(command->Param(item->Field()->Name()), item->AsString());
    (void)command->Execute(false);
    // This has to follow the account's own statement, so that a new account's row is there before
    // its descriptor values are.
    if (FDscFind) WriteDescriptors(account, isNew);
}

// Writes one "DscData" row per descriptor column. A new account cannot have stored values yet, so
// the look-up is skipped and every value is inserted; for an existing one each value is updated if
// found, else inserted.
void TAccountsParser::WriteDescriptors(Integer vAccount, bool vIsNew) {
    for (const TprmParserItem* item : AccParserItemsOfTag(*this, cAccParserDescriptorTag)) {
        const Integer descriptor = item->Field()->ID();
        // For an insert, DscdNumber is the column's position in the layout: a descriptor in the
        // third column gets 2. For an update it is replaced by the stored number, because the
        // update's where clause uses it to hit the row that was found.
        Integer number = AccParserPosition(*this, item);
        TkvcSQLCommand* command = FDscInsert.get();
        if (!vIsNew) {
            kvFields::WriteAsInt64(FDscFind->Param("DscdID"), vAccount);
            kvFields::WriteAsInteger(FDscFind->Param("DscdDescriptor"), descriptor);
            if (FDscFind->Execute(true) && !FDscFind->Done()) {
                number = kvFields::ReadAsInteger(FDscFind->Fields()->Items(0));
                command = FDscUpdate.get();
            }
        }
        std::string value;
        // Values are stored as text whatever their type. Booleans become the fixed words "true"
        // and "false", and amounts are formatted with invariant settings so that the stored text
        // does not depend on the user's regional separators.
        switch (FDescriptors->DscType(descriptor)) {
        case 1:
            value = item->AsBoolean() ? "true" : "false";
            break;
        case 2:
            value = rtl::CurrToStr(item->AsCurrency(), rtl::InvariantFormatSettings());
            break;
        default:
            value = item->AsString();
        }
        kvFields::WriteAsInt64(command->Param("DscdID"), vAccount);
        kvFields::WriteAsInteger(command->Param("DscdDescriptor"), descriptor);
        kvFields::WriteAsInteger(command->Param("DscdNumber"), number);
        kvFields::WriteAsString(command->Param("DscdValue"), value);
        (void)command->Execute(false);
    }
}

// ============================================================================
// TCurHistoryParser
// ============================================================================

const TPropTable TCurHistoryParser::Table{"TCurHistoryParser", &TvqeCustomParser::Table, {}, {}};

TCurHistoryParser::TCurHistoryParser() = default;
TCurHistoryParser::~TCurHistoryParser() = default;

// Both fields get an ID above 0. DoBeginChops and HandleChops skip fields whose ID is 0 or less,
// so a field registered here without one would be left out of the import.
void TCurHistoryParser::DoInitFields() {
    TvqeCustomParser::DoInitFields();
    RegisterField("CrhDate", prmLangs::_("CrhDate"), 2, cCrhParserDateTag);
    RegisterField("CrhEqu", prmLangs::_("CrhEqu"), 3, cCrhParserRateTag);
}

// Checks the currency before anything is started, so a missing one raises an error with the stored
// history untouched. The commands are then made in the order delete, insert.
bool TCurHistoryParser::DoBeginChops() {
    FInsert.reset();
    const Integer currency = Params()->GetParam("Currency")->GetAsInteger();
    if (currency <= 0) throw EprmException("Cannot import a rate history without a currency");
    if (!TvqeCustomParser::DoBeginChops()) return false;
    TkvcSQLTransaction& transaction = *Transaction();
    // The import replaces the history: all rates of this currency go before the first row is read,
    // including dates the imported text does not contain. Other currencies are not affected.
    std::unique_ptr<TkvcSQLCommand> remove =
        transaction.CreateCommand("delete from \"CurHistory\" where \"CrhCur\" = ?CrhCur");
    kvFields::WriteAsInteger(remove->Param("CrhCur"), currency);
    (void)remove->Execute(false);

    TSQLGather insert("CurHistory");
    insert.RegisterField("CrhCur");
    std::vector<std::string> columns;
    // HandleChops repeats this same choice of columns (a field, an ID above 0, first occurrence
    // only). The two loops must stay in step, or a parameter of the insert would go unbound or a
    // value would look for a parameter that does not exist.
    for (Integer i = 0; i < Count(); ++i) {
        const TprmParserField* field = Items(i)->Field();
        if (field == nullptr || field->ID() <= 0) continue;
        bool twice = false;
        for (const std::string& column : columns)
            twice = twice || column == field->Name();
        if (twice) continue;
        columns.push_back(field->Name());
        insert.RegisterField(field->Name());
    }
    FInsert = transaction.CreateCommand(insert.MakeInsertSQL().str());
    return true;
}

void TCurHistoryParser::DoEndChops(bool vCompleted) {
    // The insert command is released on both paths, after the base class has finished with the
    // run.
    try {
        TvqeCustomParser::DoEndChops(vCompleted);
    } catch (...) {
        FInsert.reset();
        throw;
    }
    FInsert.reset();
}

// Binds the row's values and inserts it. The insert comes after the loop, so a return from inside
// it drops the whole row; parameters already set do no harm, as the next row that is inserted sets
// them all again.
void TCurHistoryParser::HandleChops(const std::string& /*vStr*/) {
    kvFields::WriteAsInteger(FInsert->Param("CrhCur"), Params()->GetParam("Currency")->GetAsInteger());
    std::vector<const TprmParserField*> written;
    for (Integer i = 0; i < Count(); ++i) {
        const TprmParserItem* item = Items(i);
        const TprmParserField* field = item->Field();
        if (field == nullptr || field->ID() <= 0) continue;
        bool twice = false;
        for (const TprmParserField* done : written)
            twice = twice || done->Name() == field->Name();
        if (twice) continue; // the first column of a field fills it
        written.push_back(field);
        const std::string text = item->AsString();
        if (field->Tag() == cCrhParserDateTag) {
            // A row without a date is skipped silently and the import goes on with the next one.
            if (text.empty()) return;
            kvFields::WriteAsDateTime(FInsert->Param(field->Name()), rtl::ISO8601ToDate(text, true));
        } else if (field->Tag() == cCrhParserRateTag) {
            double rate = 0;
            // Text that is not a number, or a rate of 0, also skips the row. This covers a heading
            // line, whose rate cell holds a word. The number is read with invariant settings, so
            // "1.25" is understood the same on every machine.
            if (!rtl::TryStrToFloat(text, rate, rtl::InvariantFormatSettings()) || rate == 0) return;
            kvFields::WriteAsDouble(FInsert->Param(field->Name()), rate);
        } else {
            kvFields::WriteAsString(FInsert->Param(field->Name()), text);
        }
    }
    (void)FInsert->Execute(false);
}

// ============================================================================
// TVouItemModel, TVouModel
// ============================================================================

const TPropTable TVouItemModel::Table{
    "TVouItemModel",
    nullptr,
    {rtl::MakeProp("CurDebit", &TVouItemModel::CurDebit, &TVouItemModel::SetCurDebit),
     rtl::MakeProp("CurCredit", &TVouItemModel::CurCredit, &TVouItemModel::SetCurCredit),
     rtl::MakeProp("Account", &TVouItemModel::Account, &TVouItemModel::SetAccount).WithDefault(Integer{0}),
     rtl::MakeProp("Branch", &TVouItemModel::Branch, &TVouItemModel::SetBranch).WithDefault(Integer{0}),
     rtl::MakeProp("SubAccount", &TVouItemModel::SubAccount, &TVouItemModel::SetSubAccount).WithDefault(Integer{0}),
     rtl::MakeProp("AccDealer", &TVouItemModel::AccDealer, &TVouItemModel::SetAccDealer).WithDefault(Integer{0}),
     rtl::MakeProp("Date", &TVouItemModel::Date, &TVouItemModel::SetDate),
     rtl::MakeProp("Doc", &TVouItemModel::Doc, &TVouItemModel::SetDoc),
     rtl::MakeProp("Note", &TVouItemModel::Note, &TVouItemModel::SetNote),
     rtl::MakeProp("Currency", &TVouItemModel::Currency, &TVouItemModel::SetCurrency).WithDefault(Integer{0}),
     rtl::MakeProp("Equ", &TVouItemModel::Equ, &TVouItemModel::SetEqu),
     rtl::MakeProp("Debit", &TVouItemModel::Debit, &TVouItemModel::SetDebit),
     rtl::MakeProp("Credit", &TVouItemModel::Credit, &TVouItemModel::SetCredit)},
    {}};

TVouItemModel::TVouItemModel() = default;

const TPropTable TVouModel::Table{"TVouModel", &TvqeModel::Table, {}, {}};

TVouModel::TVouModel() = default;

// Both arguments are ignored: whatever item is asked for, the voucher model makes a TVouItemModel.
std::unique_ptr<TVQLItem> TVouModel::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TVouItemModel>();
}

// ============================================================================
// Registration
// ============================================================================

namespace {

// These objects register the tables while the program's static objects are constructed. Within
// this unit they are constructed from top to bottom, so the tables are registered before the
// parsers below.
const TPropTableRegistrar accountsParserTable(&TAccountsParser::Table);
const TPropTableRegistrar curHistoryParserTable(&TCurHistoryParser::Table);
const TPropTableRegistrar vouItemModelTable(&TVouItemModel::Table);
const TPropTableRegistrar vouModelTable(&TVouModel::Table);

// The constructor of the single static instance does the work. The parsers are handed over as
// functions that make one on demand, whereas the voucher model is left to a seeds step.
struct TAccParsersRegistrar {
    TAccParsersRegistrar() {
        // By number, without making a parser now: a parser reads the
        // descriptors when it is made, and no session is open yet.
        prmEngines::RegisterParsers({{TAccountsParser::sClassing,
                                      [] { return std::unique_ptr<TprmCustomParser>(rtl::New<TAccountsParser>()); }},
                                     {TCurHistoryParser::sClassing, [] {
                                          return std::unique_ptr<TprmCustomParser>(rtl::New<TCurHistoryParser>());
                                      }}});
        // The model is added only if none with its guid is present, so running the step again does
        // not add a second one.
        vqaClasses::AddSeedsStep([](TSeedItems* /*vSeeds*/) {
            if (vqeModels().Find(TVouModel::sGuid) == nullptr) vqeModels().Add<TVouModel>();
        });
    }
} accParsersRegistrar;

} // namespace
