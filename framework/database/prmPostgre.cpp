/*
 * Serves a JSON document as the rows of a command, and reads and writes interval texts. DoExecute
 * parses the text and counts rows; the first DoNext derives the columns from the first row, and
 * each successful DoNext points the fields at the current row, where they look up their path when
 * read. The fields hold bare pointers into the document the command owns, so they are detached
 * before it is freed. The interval code is independent of this and scans text for pairs of count
 * and unit.
 */
#include "framework/database/prmPostgre.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <array>

// --- TkvcJsonField ----------------------------------------------------------------------------------

Variant TkvcJsonField::GetValue() const {
    // The variant holds text whatever the column's type, so a dtFloat column also yields a string
    // here.
    return Variant(GetAsString());
}

void TkvcJsonField::SetValue(const Variant& /*Value*/) {
    throw Exception("msgErrorSetField");
}

std::string TkvcJsonField::GetAsText() const {
    return TJSONValueHelper::GetAsString(FData, Path());
}

std::string TkvcJsonField::GetAsString() const {
    return TJSONValueHelper::GetAsString(FData, Path());
}

Integer TkvcJsonField::GetAsInteger() const {
    return TJSONValueHelper::GetAsInteger(FData, Path());
}

Int64 TkvcJsonField::GetAsInt64() const {
    return TJSONValueHelper::GetAsInt64(FData, Path());
}

double TkvcJsonField::GetAsDouble() const {
    return TJSONValueHelper::GetAsDouble(FData, Path()).ToDouble();
}

bool TkvcJsonField::GetAsBoolean() const {
    return TJSONValueHelper::GetAsBoolean(FData, Path());
}

Currency TkvcJsonField::GetAsCurrency() const {
    return TJSONValueHelper::GetAsCurrency(FData, Path());
}

TDateTime TkvcJsonField::GetAsDate() const {
    // The number is taken as a day count, with the fraction as time of day: 2.5 is noon of day 2.
    return TDateTime(GetAsDouble());
}

TDateTime TkvcJsonField::GetAsDateTime() const {
    return TDateTime(GetAsDouble());
}

TDateTime TkvcJsonField::GetAsTime() const {
    return TDateTime(GetAsDouble());
}

// --- TprmJsonCommand ----------------------------------------------------------------------------------

// The transaction of a command made without one: no connection, nothing ever
// reaches a database.
class TprmJsonCommand::TOwnTransaction : public TkvcSQLTransaction {
public:
    TOwnTransaction() : TkvcSQLTransaction(nullptr) {}
    // Called from this destructor because virtual calls still reach this class's overrides here;
    // from a base destructor they no longer would.
    ~TOwnTransaction() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TkvcJsonTransaction"; }

protected:
    void DoStart() override {}
    void DoStop(TkvcTransactionAction /*Action*/, bool /*Retaining*/) override {}
    // Passing this gives the new command a transaction, so its Created makes no further one.
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand() override { return rtl::New<TprmJsonCommand>(this); }
};

namespace {

// The value as an object; raises the cast error for anything else.
const TJSONObject* AsObject(const TJSONValue* Value) {
    const auto* object = dynamic_cast<const TJSONObject*>(Value);
    if (object == nullptr) throw EInvalidCast("Invalid class typecast");
    return object;
}

// The columns of Value under Path (see the header).
void AddColumns(TkvcColumns& Columns, const std::string& Path, const TJSONValue* Value) {
    // A missing value counts as a plain one and gets a dtString column.
    const TDON_Value::TDON_Kind kind = Value != nullptr ? Value->DONKind() : TDON_Value::dkValue;
    switch (kind) {
    case TDON_Value::dkObject:
        Columns.Add(Path, dtString);
        for (const TDON_Pair* pair : *static_cast<const TJSONObject*>(Value))
            AddColumns(Columns, Path + "." + pair->Name(), pair->Value());
        return;
    case TDON_Value::dkArray: {
        const auto* array = static_cast<const TJSONArray*>(Value);
        // An empty array adds no columns.
        if (array->Count() == 0) return;
        // Names and types for all elements come from the first: under "m", [{"k":1},{"k":2,"z":3}]
        // gives m[0].k and m[1].k, but no column for z.
        const TJSONObject* first = AsObject(array->Item(0));
        for (Int64 i = 0; i < array->Count(); ++i)
            for (const TDON_Pair* pair : *first)
                AddColumns(Columns, Path + "[" + rtl::IntToStr(i) + "]." + pair->Name(), pair->Value());
        return;
    }
    case TDON_Value::dkNumber:
        Columns.Add(Path, dtFloat);
        return;
    case TDON_Value::dkBoolean:
        Columns.Add(Path, dtBoolean);
        return;
    default:
        Columns.Add(Path, dtString);
    }
}

} // namespace

TprmJsonCommand::TprmJsonCommand(TkvcTransaction* Transaction) : TkvcSQLCommand(Transaction) {}

TprmJsonCommand::~TprmJsonCommand() {
    // Must run while FData and this class's overrides still exist, which is no longer so in a base
    // destructor.
    BeforeDestruction();
}

void TprmJsonCommand::Created() {
    TkvcSQLCommand::Created();
    if (TkvcCommand::Transaction() == nullptr) {
        FOwnTransaction = rtl::New<TOwnTransaction>();
        SetLink(FOwnTransaction.get());
    }
}

TJSONObject* TprmJsonCommand::DataObject() const {
    return dynamic_cast<TJSONObject*>(FData.get());
}

TJSONArray* TprmJsonCommand::DataArray() const {
    return dynamic_cast<TJSONArray*>(FData.get());
}

void TprmJsonCommand::UpdateData() {
    // The assignment below frees the old document, so the fields must let go of it first.
    DetachFields();
    FData = pmpClasses::ParseJSONValue(SQL().Text(), false);
}

void TprmJsonCommand::DoExecute() {
    UpdateData();
    // Before the first row: the first fetch moves to row 0.
    FTuple = -1;
    if (DataObject() != nullptr)
        FTuples = 1;
    else if (const TJSONArray* array = DataArray())
        FTuples = static_cast<Integer>(array->Count());
    else
        FTuples = 0;
    // A bare scalar such as 42 is held as a document but has no rows, so the command is active and
    // done at once.
    FEOF = FTuples == 0;
    HitDone(FEOF);
}

void TprmJsonCommand::DoNext() {
    if (FEOF) {
        HitDone();
        return;
    }
    // DoPrepare sets FBOF, so the columns are built on the first fetch after a prepare and reused
    // for later rows.
    if (FBOF) {
        FetchFields();
        FBOF = false;
    }
    // With two rows FTuple goes from -1 to 0, then 1; the third call makes it 2, which sets FEOF
    // and leaves the fields on the last row.
    ++FTuple;
    FEOF = FTuple >= FTuples;
    HitDone(FEOF);
    if (!FEOF) FetchValues(FTuple);
}

void TprmJsonCommand::DoClose() {
    DetachFields();
    FData.reset();
    FEOF = true;
}

std::unique_ptr<TkvcFields> TprmJsonCommand::CreateFields(TkvcColumns* Columns) {
    auto fields = rtl::New<TkvcJsonFields>(Columns);
    for (TkvcColumn* column : *Columns)
        fields->Add(column);
    return fields;
}

void TprmJsonCommand::FetchFields() {
    Columns().Clear();
    const TJSONValue* row = DataObject();
    // DoNext returns early when there are no rows, so element 0 exists here.
    if (row == nullptr && DataArray() != nullptr) row = AsObject(DataArray()->Item(0));
    // The row itself gets no column, only its members: {"id":1,"m":{"a":true}} gives id (dtFloat),
    // m (dtString) and m.a (dtBoolean).
    if (row != nullptr)
        for (const TDON_Pair* pair : *AsObject(row))
            AddColumns(Columns(), pair->Name(), pair->Value());
    SetFields(CreateFields(&Columns()));
}

void TprmJsonCommand::FetchValues(Integer Row) {
    // For a top-level object Row is ignored, as the document is the single row.
    const TJSONValue* row = DataArray() != nullptr ? DataArray()->Item(Row) : FData.get();
    if (TkvcFields* fields = Fields())
        for (TkvcField* field : *fields)
            static_cast<TkvcJsonField*>(field)->SetData(row);
}

void TprmJsonCommand::DetachFields() {
    if (TkvcFields* fields = Fields())
        for (TkvcField* field : *fields)
            if (auto* json = dynamic_cast<TkvcJsonField*>(field)) json->SetData(nullptr);
}

// --- TpgInterval --------------------------------------------------------------------------------------

namespace {

bool IsDigitChar(char C) {
    return C >= '0' && C <= '9';
}

// The unit words as the server writes them: each stem with an optional last
// letter ("years?", "mon?", "days?" ...), tried in this order.
struct TUnitWord {
    std::string_view Stem;
    char Optional;
};
constexpr std::array<TUnitWord, 6> UnitWords = {
    {{"year", 's'}, {"mo", 'n'}, {"day", 's'}, {"hour", 's'}, {"minute", 's'}, {"second", 's'}}};

// A signed count, blanks and a unit word at Pos; the end of the match, or 0.
size_t MatchCount(std::string_view Text, size_t Pos, std::string_view& Count, std::string_view& Unit) {
    size_t p = Pos;
    if (p < Text.size() && (Text[p] == '+' || Text[p] == '-')) ++p;
    const size_t digits = p;
    while (p < Text.size() && IsDigitChar(Text[p]))
        ++p;
    // A match takes at least one digit, so its end is above 0 and 0 can mean no match.
    if (p == digits) return 0;
    Count = Text.substr(Pos, p - Pos);
    while (p < Text.size() && (Text[p] == ' ' || (Text[p] >= '\t' && Text[p] <= '\r')))
        ++p;
    for (const TUnitWord& word : UnitWords) {
        // At the end of the text substr gives an empty view instead of throwing, and no stem
        // matches it.
        if (Text.substr(p, word.Stem.size()) != word.Stem) continue;
        size_t end = p + word.Stem.size();
        // For "2 months" the unit is "mon"; the caller then skips "ths" as other text.
        if (end < Text.size() && Text[end] == word.Optional) ++end;
        Unit = Text.substr(p, end - p);
        return end;
    }
    return 0;
}

} // namespace

void TpgInterval::SetAsInterval(std::string_view Text) {
    *this = TpgInterval();
    static constexpr std::array<std::string_view, 13> units = {"year",    "years",  "mon",    "month", "months",
                                                               "day",     "days",   "hour",   "hours", "minute",
                                                               "minutes", "second", "seconds"};
    // Runs parallel to units: entry i is the field for word i, so both lists must change together.
    int32_t* const fields[] = {&Years, &Years, &Months,  &Months,  &Months,  &Days,   &Days,
                               &Hours, &Hours, &Minutes, &Minutes, &Seconds, &Seconds};
    size_t pos = 0;
    while (pos < Text.size()) {
        std::string_view count, unit;
        const size_t end = MatchCount(Text, pos, count, unit);
        if (end == 0) {
            ++pos;
            continue;
        }
        // Moving on before the count is checked skips a count too large for Integer as a whole,
        // instead of rescanning it from its second digit.
        pos = end;
        Integer value = 0;
        if (!rtl::TryStrToInt(count, value) || value == 0) continue;
        for (size_t i = 0; i < units.size(); ++i) {
            // Ignoring case widens nothing here, since MatchCount accepts lower-case stems only.
            if (!rtl::SameText(unit, units[i])) continue;
            *fields[i] += value;
            break;
        }
    }
}

std::string TpgInterval::GetAsInterval() const {
    const std::pair<int32_t, const char*> parts[] = {{Years, " year"}, {Months, " mon"},     {Days, " day"},
                                                     {Hours, " hour"}, {Minutes, " minute"}, {Seconds, " second"}};
    std::string text;
    for (const auto& [value, word] : parts) {
        if (value == 0) continue;
        if (!text.empty()) text += " ";
        // The sign stays with its number, so -1 years and -2 months give "-1 year -2 mon", which
        // SetAsInterval reads back to the same fields.
        text += rtl::IntToStr(value) + word;
    }
    return text;
}
