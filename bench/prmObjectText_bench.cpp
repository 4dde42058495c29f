// Links: frameheart
//
// The object text forms (VQL and JSON) on a profile of about 10 MB shaped like
// the business's settings: customer and settings records (64-bit ids, Arabic
// and Latin names, integers, money, rates, Booleans, an enumeration, a date,
// notes with apostrophes and line breaks, an address object and a nested list
// of lines), messages, and a list of grants. Each form is written to a string
// (GetAsString) and read back from it (SetAsString) into new objects.
//
// The peer is RapidJSON on the same content: the JSON text of the profile
// parsed into its DOM, and that DOM written back, indented by two blanks as
// our texts are (and compact, for comparison). The ratios printed at the end
// are peer time / our time, from the best of five interleaved runs.

#include "bench/benchRatio.h"
#include "framework/engines/prmJson.h"
#include "framework/engines/prmVQL.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Builds one deterministic profile in two text forms and times writing and reading it against
// RapidJSON. The form structs TVQLForm and TJsonForm supply base classes and text conversions, so
// a single set of templates serves both. Each object class publishes its properties through a
// static Table(), which its constructor calls. MakeProfile fills the objects, ProfileText keeps
// the resulting text once per form, and the read benchmarks and the RapidJSON side start from that
// text. The grant filers have to be registered before the first text is made, which main does.
enum TBenchKind : int { bkCustomer, bkSupplier, bkEmployee, bkBranch };
// The argument is never read; it only selects the overload for this enum. The names follow the
// enumerators' order, so position equals ordinal, and the static keeps the returned pointer valid.
const TTypeInfo* RttiEnumTypeInfo(TBenchKind) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TBenchKind", {"bkCustomer", "bkSupplier", "bkEmployee", "bkBranch"});
    return &info;
}
// brNone is 1, not 0: a zeroed value would mean brDeny, so TBenchGrant names brNone explicitly
// both as initial value and as table default.
enum TBenchRight : int { brDeny, brNone, brAllow };
const TTypeInfo* RttiEnumTypeInfo(TBenchRight) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TBenchRight", {"brDeny", "brNone", "brAllow"});
    return &info;
}

namespace {

// The three counts add up to 19,000 items, the total BM_Read expects back.
constexpr int RecordCount = 9000;
constexpr int MessageCount = 6000;
constexpr int GrantCount = 4000;

// --- the two forms --------------------------------------------------------------------

struct TVQLForm {
    // Keeps the class names of the two forms apart: the record is TBenchVQLRecord here and
    // TBenchJsonRecord in the other form, so their tables are registered under different names.
    static constexpr const char* Prefix = "TBenchVQL";
    using Profile = TVQLProfile;
    using Item = TVQLItem;
    using Items = TVQLItems;
    using DataList = TVQLDataList;
    template <typename T> using ObjectList = TVQLObjectList<T>;
    template <typename T> using ObjectListFiler = TVQLObjectListFiler<T>;
    static void AddLine(DataList& Lines, int Number, const std::string& Text) { Lines.Add(Number, Number % 5, Text); }
    static std::string Text(Profile& Object) { return Object.VQLString(); }
    static void SetText(Profile& Object, const std::string& Text) { Object.SetVQLString(Text); }
};

// Has to offer the same member names as TVQLForm, because the templates below reach them only
// through F. A missing one shows up as a compile error when a template is instantiated.
struct TJsonForm {
    static constexpr const char* Prefix = "TBenchJson";
    using Profile = TJsonProfile;
    using Item = TJsonItem;
    using Items = TJsonItems;
    using DataList = TJsonDataItems;
    template <typename T> using ObjectList = TJsonObjectList<T>;
    template <typename T> using ObjectListFiler = TJsonObjectListFiler<T>;
    static void AddLine(DataList& Lines, int Number, const std::string& Text) {
        Lines.RegisterItem("L" + std::to_string(Number), Text, Number);
    }
    static std::string Text(Profile& Object) { return Object.JSONString(); }
    static void SetText(Profile& Object, const std::string& Text) { Object.SetJSONString(Text); }
};

// A list whose elements are all of one class, whatever name the text gives.
template <typename F, typename T> class TBenchList : public F::Items {
public:
    // Takes the element's KindName, so a list of records in the VQL form is called
    // TBenchVQLRecords.
    std::string ClassName() const override { return std::string(F::Prefix) + T::KindName + "s"; }

protected:
    // Both overloads ignore the strings and make a T. Neither is marked override, so the compiler
    // will not report one that stops matching a virtual method of the form's base class.
    std::unique_ptr<typename F::Item> DoCreateItem(const std::string&) { return rtl::New<T>(); }
    std::unique_ptr<typename F::Item> DoCreateItem(const std::string&, const std::string&) { return rtl::New<T>(); }
};

// --- the objects ----------------------------------------------------------------------

class TBenchAddress : public TprmObject {
public:
    std::string ClassName() const override { return "TBenchAddress"; }
    static const TPropTable& Table() {
        // Built on the first call and kept for the whole run, since the registrar below receives
        // its address.
        static const TPropTable table{
            "TBenchAddress",
            nullptr,
            {rtl::MakeProp("City", &TBenchAddress::City, &TBenchAddress::SetCity),
             rtl::MakeProp("Street", &TBenchAddress::Street, &TBenchAddress::SetStreet),
             rtl::MakeProp("Zip", &TBenchAddress::Zip, &TBenchAddress::SetZip).WithDefault(0),
             rtl::MakeProp("Latitude", &TBenchAddress::Latitude, &TBenchAddress::SetLatitude)},
            {}};
        // Runs once, after the table is complete. Being constructed later, it is also destroyed
        // before the table it points to.
        static TPropTableRegistrar registrar(&table);
        return table;
    }
    // Makes sure the class is registered by the time its first object exists; later calls only
    // return the finished table.
    TBenchAddress() { Table(); }

    const std::string& City() const { return FCity; }
    void SetCity(const std::string& Value) { FCity = Value; }
    const std::string& Street() const { return FStreet; }
    void SetStreet(const std::string& Value) { FStreet = Value; }
    Integer Zip() const { return FZip; }
    void SetZip(Integer Value) { FZip = Value; }
    double Latitude() const { return FLatitude; }
    void SetLatitude(double Value) { FLatitude = Value; }

private:
    std::string FCity, FStreet;
    // Equal to the default declared for Zip in Table(); the two have to change together.
    Integer FZip = 0;
    double FLatitude = 0;
};

// The widest object of the profile: ten plain values plus an address and a list of lines, both
// owned by the record.
template <typename F> class TBenchRecord : public F::Item {
public:
    // Also read by TBenchList, which forms its own class name from it.
    static constexpr const char* KindName = "Record";
    // Static because Table() needs the name without an object. ClassName returns the same string,
    // so the registered name and the object's name cannot drift apart.
    static std::string StaticName() { return std::string(F::Prefix) + KindName; }
    std::string ClassName() const override { return StaticName(); }
    using R = TBenchRecord;
    static const TPropTable& Table() {
        // Each form gets its own table, as this static exists once per instantiation. The property
        // "Name" is served by Title and SetTitle. Address and Lines have a getter and no setter,
        // so a reader can only fill the objects the record already holds.
        static const TPropTable table{
            StaticName(),
            nullptr,
            {rtl::MakeProp("Id", &R::Id, &R::SetId), rtl::MakeProp("Code", &R::Code, &R::SetCode).WithDefault(0),
             rtl::MakeProp("Name", &R::Title, &R::SetTitle),
             rtl::MakeProp("LatinName", &R::LatinName, &R::SetLatinName),
             rtl::MakeProp("Amount", &R::Amount, &R::SetAmount), rtl::MakeProp("Rate", &R::Rate, &R::SetRate),
             rtl::MakeProp("Active", &R::Active, &R::SetActive).WithDefault(0),
             rtl::MakeProp("Kind", &R::Kind, &R::SetKind).WithDefault(bkCustomer),
             rtl::MakeProp("Created", &R::Created, &R::SetCreated), rtl::MakeProp("Note", &R::Note, &R::SetNote),
             rtl::MakeProp("Address", &R::AddressObject), rtl::MakeProp("Lines", &R::LinesObject)},
            {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }
    TBenchRecord() { Table(); }

    Int64 Id() const { return FId; }
    void SetId(Int64 Value) { FId = Value; }
    Integer Code() const { return FCode; }
    void SetCode(Integer Value) { FCode = Value; }
    const std::string& Title() const { return FName; }
    void SetTitle(const std::string& Value) { FName = Value; }
    const std::string& LatinName() const { return FLatinName; }
    void SetLatinName(const std::string& Value) { FLatinName = Value; }
    Currency Amount() const { return FAmount; }
    void SetAmount(Currency Value) { FAmount = Value; }
    double Rate() const { return FRate; }
    void SetRate(double Value) { FRate = Value; }
    bool Active() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    TBenchKind Kind() const { return FKind; }
    void SetKind(TBenchKind Value) { FKind = Value; }
    TDateTime Created() const { return FCreated; }
    void SetCreated(TDateTime Value) { FCreated = Value; }
    const std::string& Note() const { return FNote; }
    void SetNote(const std::string& Value) { FNote = Value; }
    // The record keeps ownership; the pointer is good only as long as the record lives.
    TBenchAddress* AddressObject() const { return FAddress.get(); }
    typename F::DataList* LinesObject() const { return FLines.get(); }

private:
    Int64 FId = 0;
    Integer FCode = 0;
    std::string FName, FLatinName;
    Currency FAmount;
    double FRate = 0;
    bool FActive = false;
    TBenchKind FKind = bkCustomer;
    TDateTime FCreated;
    std::string FNote;
    // Created with the record and never replaced, so the getters for Address and Lines do not
    // return null.
    std::unique_ptr<TBenchAddress> FAddress = std::make_unique<TBenchAddress>();
    std::unique_ptr<typename F::DataList> FLines = rtl::New<typename F::DataList>();
};

// A flat item without nested objects; most of its text is in Subject and Body.
template <typename F> class TBenchMessage : public F::Item {
public:
    static constexpr const char* KindName = "Message";
    static std::string StaticName() { return std::string(F::Prefix) + KindName; }
    std::string ClassName() const override { return StaticName(); }
    using M = TBenchMessage;
    static const TPropTable& Table() {
        static const TPropTable table{
            StaticName(),
            nullptr,
            {rtl::MakeProp("Id", &M::Id, &M::SetId), rtl::MakeProp("Sender", &M::Sender, &M::SetSender),
             rtl::MakeProp("Subject", &M::Subject, &M::SetSubject), rtl::MakeProp("Body", &M::Body, &M::SetBody),
             rtl::MakeProp("Sent", &M::Sent, &M::SetSent), rtl::MakeProp("Read", &M::Read, &M::SetRead).WithDefault(0),
             rtl::MakeProp("Priority", &M::Priority, &M::SetPriority).WithDefault(0)},
            {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }
    TBenchMessage() { Table(); }

    Int64 Id() const { return FId; }
    void SetId(Int64 Value) { FId = Value; }
    const std::string& Sender() const { return FSender; }
    void SetSender(const std::string& Value) { FSender = Value; }
    const std::string& Subject() const { return FSubject; }
    void SetSubject(const std::string& Value) { FSubject = Value; }
    const std::string& Body() const { return FBody; }
    void SetBody(const std::string& Value) { FBody = Value; }
    TDateTime Sent() const { return FSent; }
    void SetSent(TDateTime Value) { FSent = Value; }
    bool Read() const { return FRead; }
    void SetRead(bool Value) { FRead = Value; }
    Integer Priority() const { return FPriority; }
    void SetPriority(Integer Value) { FPriority = Value; }

private:
    Int64 FId = 0;
    std::string FSender, FSubject, FBody;
    TDateTime FSent;
    bool FRead = false;
    Integer FPriority = 0;
};

// Not a template: both forms share this class and its single table, and only the list around it
// depends on the form.
class TBenchGrant : public TprmObject {
public:
    std::string ClassName() const override { return "TBenchGrant"; }
    static const TPropTable& Table() {
        static const TPropTable table{
            "TBenchGrant",
            nullptr,
            {rtl::MakeProp("Name", &TBenchGrant::Name, &TBenchGrant::SetName),
             rtl::MakeProp("Right", &TBenchGrant::Right, &TBenchGrant::SetRight).WithDefault(brNone),
             rtl::MakeProp("Level", &TBenchGrant::Level, &TBenchGrant::SetLevel).WithDefault(0)},
            {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }
    TBenchGrant() { Table(); }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TBenchRight Right() const { return FRight; }
    void SetRight(TBenchRight Value) { FRight = Value; }
    Integer Level() const { return FLevel; }
    void SetLevel(Integer Value) { FLevel = Value; }

private:
    std::string FName;
    TBenchRight FRight = brNone;
    Integer FLevel = 0;
};

// The word template is required because ObjectList is a member template of the dependent type F.
template <typename F> class TBenchGrants : public F::template ObjectList<TBenchGrant> {
public:
    // Ignores both strings, as every element of this list is a grant.
    std::unique_ptr<TBenchGrant> DoCreateItem(const std::string&, const std::string&) override {
        return std::make_unique<TBenchGrant>();
    }
};

template <typename F> class TBenchProfile : public F::Profile {
public:
    static std::string StaticName() { return std::string(F::Prefix) + "Profile"; }
    std::string ClassName() const override { return StaticName(); }
    using P = TBenchProfile;
    static const TPropTable& Table() {
        // The three lists are published by getter only, so reading fills the lists made with the
        // profile.
        static const TPropTable table{
            StaticName(),
            nullptr,
            {rtl::MakeProp("Version", &P::Version, &P::SetVersion).WithDefault(0),
             rtl::MakeProp("Company", &P::Company, &P::SetCompany), rtl::MakeProp("Records", &P::RecordsObject),
             rtl::MakeProp("Messages", &P::MessagesObject), rtl::MakeProp("Grants", &P::GrantsObject)},
            {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }
    TBenchProfile() { Table(); }

    Integer Version() const { return FVersion; }
    void SetVersion(Integer Value) { FVersion = Value; }
    const std::string& Company() const { return FCompany; }
    void SetCompany(const std::string& Value) { FCompany = Value; }
    TBenchList<F, TBenchRecord<F>>* RecordsObject() const { return FRecords.get(); }
    TBenchList<F, TBenchMessage<F>>* MessagesObject() const { return FMessages.get(); }
    TBenchGrants<F>* GrantsObject() const { return FGrants.get(); }

    // Empties the lists but leaves Version and Company as they are.
    void Clear() override {
        FRecords->Clear();
        FMessages->Clear();
        FGrants->Clear();
    }
    // Counts list elements only, not the addresses or lines inside the records. A whole profile
    // gives 9,000 + 6,000 + 4,000 = 19,000.
    Integer ItemCount() const {
        return FRecords->Count() + FMessages->Count() + static_cast<Integer>(FGrants->Count());
    }

private:
    Integer FVersion = 0;
    std::string FCompany;
    // All three lists exist from construction on, so MakeProfile and the readers can add to them
    // at once.
    std::unique_ptr<TBenchList<F, TBenchRecord<F>>> FRecords = rtl::New<TBenchList<F, TBenchRecord<F>>>();
    std::unique_ptr<TBenchList<F, TBenchMessage<F>>> FMessages = rtl::New<TBenchList<F, TBenchMessage<F>>>();
    std::unique_ptr<TBenchGrants<F>> FGrants = rtl::New<TBenchGrants<F>>();
};

// --- the content ----------------------------------------------------------------------

const char* const Arabic[] = {
    "\xD8\xA7\xD9\x84\xD8\xB9\xD9\x85\xD9\x8A\xD9\x84",          // client
    "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD9\x84\xD9\x8A", // a name
    "\xD8\xA7\xD9\x84\xD8\xB1\xD9\x8A\xD8\xA7\xD8\xB6",          // a city
    "\xD9\x81\xD8\xA7\xD8\xAA\xD9\x88\xD8\xB1\xD8\xA9 \xD8\xB4\xD9\x87\xD8\xB1\xD9\x8A\xD8\xA9"};
// Five entries, picked with % 5, while Arabic has four, picked with % 4. Changing the length of
// either array means changing those divisors in MakeProfile.
const char* const Latin[] = {"Northwind Traders", "Invoice for March", "Riyadh branch", "Cash sale",
                             "Al-Noor Trading Est."};

// A linear congruential generator with a fixed start, so each new TSeed repeats the same sequence.
class TSeed {
public:
    unsigned Next() {
        // Unsigned arithmetic wraps at 32 bits by definition, which the sequence relies on. The
        // shift drops the low bits, which repeat after short cycles, and leaves 0 to 16,777,215.
        // The first result is 13,884,438.
        FSeed = FSeed * 1103515245u + 12345u;
        return (FSeed >> 8) & 0xFFFFFF;
    }

private:
    unsigned FSeed = 12345;
};

// Deterministic: the same content on every run and in both forms.
template <typename F> std::unique_ptr<TBenchProfile<F>> MakeProfile() {
    auto profile = rtl::New<TBenchProfile<F>>();
    profile->SetVersion(3);
    profile->SetCompany(std::string(Arabic[0]) + " - Velqor Demo Co.");
    TSeed seed;
    for (int i = 0; i < RecordCount; ++i) {
        // One draw feeds most fields of a record through different remainders and shifts; Amount
        // takes a second. An extra draw anywhere changes all content after it.
        const unsigned r = seed.Next();
        auto record = rtl::New<TBenchRecord<F>>();
        record->SetId(Int64{7'000'000'000'000} + Int64{i} * 7919);
        // The cast comes before the subtraction, which would wrap in unsigned arithmetic. The
        // range is -10,000 to 10,000; the first draw gives 3,744 - 10,000 = -6,256.
        record->SetCode(static_cast<Integer>(r % 20001) - 10000);
        record->SetTitle(std::string(Arabic[r % 4]) + " " + std::to_string(i));
        record->SetLatinName(std::string(Latin[(r >> 3) % 5]) + " #" + std::to_string(i));
        // Widened to 64 bits before multiplying, since 16,777,215 * 977 exceeds 32 bits. Raw
        // amounts run from -4,000,000,000 to 12,391,339,055, so both signs occur.
        record->SetAmount(Currency::FromRaw(static_cast<int64_t>(seed.Next()) * 977 - 4'000'000'000));
        // Gives 0 to about 72.99, mostly fractions without a short decimal form, so number
        // formatting gets real work.
        record->SetRate((r % 10000) / 137.0);
        record->SetActive(r % 3 != 0);
        record->SetKind(static_cast<TBenchKind>((r >> 5) % 4));
        // The whole part picks one of 900 days, the fraction one of the 86,400 seconds of a day.
        record->SetCreated(TDateTime(45000 + (r % 900) + (r % 86400) / 86400.0));
        // Only records whose draw divides by 4 get a note; the others keep it empty. The text has
        // an apostrophe and a line break, which the text forms have to carry through.
        if (r % 4 == 0) record->SetNote("It's due on receipt\nPay to: " + std::string(Arabic[(r >> 7) % 4]));
        record->AddressObject()->SetCity(Arabic[2]);
        record->AddressObject()->SetStreet("King Fahd Rd, " + std::to_string(r % 900));
        record->AddressObject()->SetZip(static_cast<Integer>(11000 + r % 9000));
        record->AddressObject()->SetLatitude(24.0 + (r % 1000) / 1000.0);
        // Numbers fall in 10 to 16, 20 to 26 and 30 to 36, so they never clash within a record.
        // With r % 7 = 1 they are 11, 21 and 31.
        for (int line = 1; line <= 3; ++line)
            F::AddLine(*record->LinesObject(), line * 10 + static_cast<int>(r % 7),
                       std::string(Latin[(r + line) % 5]) + " " + Arabic[(r + line) % 4]);
        // Hands the record to the list and leaves the local pointer null, so every field has to be
        // set before this.
        profile->RecordsObject()->Add(std::move(record));
    }
    for (int i = 0; i < MessageCount; ++i) {
        const unsigned r = seed.Next();
        auto message = rtl::New<TBenchMessage<F>>();
        // Close to the top of the signed 64-bit range and far above 2^53, so an id passed through
        // a double would lose its last digits.
        message->SetId(Int64{9'100'000'000'000'000'000} + i);
        message->SetSender("user" + std::to_string(r % 300) + "@example.sa");
        message->SetSubject(std::string(Arabic[r % 4]) + " - " + Latin[(r >> 2) % 5]);
        message->SetBody(std::string("Dear customer,\nyour order ") + std::to_string(r) + " has shipped. " +
                         Arabic[(r >> 4) % 4] + " \"" + Latin[(r >> 6) % 5] + "\" & more.");
        message->SetSent(TDateTime(45500 + (r % 400) + (r % 1440) / 1440.0));
        message->SetRead(r % 2 == 0);
        message->SetPriority(static_cast<Integer>(r % 4));
        profile->MessagesObject()->Add(std::move(message));
    }
    for (int i = 0; i < GrantCount; ++i) {
        const unsigned r = seed.Next();
        auto grant = std::make_unique<TBenchGrant>();
        // The running number makes each name unique while modules repeat every 40: grant 85 is
        // "grants->module5.action85".
        grant->SetName("grants->module" + std::to_string(i % 40) + ".action" + std::to_string(i));
        // Values 0 to 2 cover the enum; a remainder of 1 is brNone, the declared default.
        grant->SetRight(static_cast<TBenchRight>(r % 3));
        grant->SetLevel(static_cast<Integer>(r % 9));
        profile->GrantsObject()->Add(std::move(grant));
    }
    return profile;
}

template <typename F> const std::string& ProfileText() {
    // The temporary profile lives until its text is made and is then freed. Only the text stays,
    // so callers may hold the reference for the whole run.
    static const std::string text = F::Text(*MakeProfile<F>());
    return text;
}

// Called after the loop, when the iteration count is final.
void SetBytes(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// --- ours -----------------------------------------------------------------------------

template <typename F> void BM_Write(benchmark::State& state) {
    // Built once before the loop, so only the writing is timed.
    auto profile = MakeProfile<F>();
    std::string text;
    for (auto _ : state) {
        // The assignment also gives up the previous iteration's text, and that is inside the
        // timing.
        text = F::Text(*profile);
        benchmark::DoNotOptimize(text.data());
    }
    SetBytes(state, text);
}

// The objects are freed outside the timing, as the peer's DOM is.
template <typename F> void BM_Read(benchmark::State& state) {
    // Fetched before the loop, so a first call that has to make the text is not timed.
    const std::string& text = ProfileText<F>();
    for (auto _ : state) {
        auto profile = rtl::New<TBenchProfile<F>>();
        F::SetText(*profile, text);
        // Compares the number of items only, not their values.
        if (profile->ItemCount() != RecordCount + MessageCount + GrantCount)
            state.SkipWithError("the text did not read back whole");
        benchmark::DoNotOptimize(profile.get());
        // Making the empty profile above is timed; only its release falls in the pause.
        state.PauseTiming();
        profile.reset();
        state.ResumeTiming();
    }
    SetBytes(state, text);
}

// The plain wrappers give each instantiation the simple name that main uses in its pairs.
void BM_VQLWrite(benchmark::State& state) {
    BM_Write<TVQLForm>(state);
}
void BM_VQLRead(benchmark::State& state) {
    BM_Read<TVQLForm>(state);
}
void BM_JsonWrite(benchmark::State& state) {
    BM_Write<TJsonForm>(state);
}
void BM_JsonRead(benchmark::State& state) {
    BM_Read<TJsonForm>(state);
}
BENCHMARK(BM_VQLWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VQLRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);

// --- the peer -------------------------------------------------------------------------

void BM_RapidJsonParse(benchmark::State& state) {
    const std::string& text = ProfileText<TJsonForm>();
    for (auto _ : state) {
        // Held by pointer so that it can be destroyed inside the pause instead of at the end of
        // the scope.
        auto document = std::make_unique<rapidjson::Document>();
        // This call leaves the source text unchanged, so every iteration parses the same bytes
        // that BM_JsonRead reads.
        document->Parse(text.data(), text.size());
        if (document->HasParseError()) state.SkipWithError("RapidJSON cannot parse the text");
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    SetBytes(state, text);
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

template <typename Writer> void PeerWrite(benchmark::State& state) {
    const std::string& source = ProfileText<TJsonForm>();
    // Parsed once outside the timing; the loop only walks the finished DOM.
    rapidjson::Document document;
    document.Parse(source.data(), source.size());
    size_t size = 0;
    for (auto _ : state) {
        // A new buffer each time, so its growth is part of the measured write.
        rapidjson::StringBuffer buffer;
        Writer writer(buffer);
        // SetIndent belongs to PrettyWriter alone; without if constexpr the compact instantiation
        // would not compile.
        if constexpr (std::is_same_v<Writer, rapidjson::PrettyWriter<rapidjson::StringBuffer>>)
            writer.SetIndent(' ', 2);
        document.Accept(writer);
        size = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    // Counts the bytes actually written rather than the source's, because the compact output is
    // shorter than the indented text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
void BM_RapidJsonWrite(benchmark::State& state) {
    PeerWrite<rapidjson::PrettyWriter<rapidjson::StringBuffer>>(state);
}
void BM_RapidJsonWriteCompact(benchmark::State& state) {
    PeerWrite<rapidjson::Writer<rapidjson::StringBuffer>>(state);
}
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonWriteCompact)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The filers of the grant lists, registered once as the list's unit would.
    prmFilers::RttiRegisterFiler<TVQLObjectListFiler<TBenchGrant>>();
    prmFilers::RttiRegisterFiler<TJsonObjectListFiler<TBenchGrant>>();
    // Makes both texts before any benchmark runs. This is their first use, so the two
    // registrations above have to come before it.
    std::printf("VQL text %zu bytes, JSON text %zu bytes (UTF-8)\n", ProfileText<TVQLForm>().size(),
                ProfileText<TJsonForm>().size());
    // PRM_BENCH_DUMP=<folder>: the two texts are also saved there, profile.vql and profile.json,
    // so that the texts of two builds can be compared byte for byte.
    if (const char* folder = std::getenv("PRM_BENCH_DUMP")) {
        // The pairs hold pointers to the static texts, so neither large string is copied. A file
        // that cannot be opened is skipped without a message.
        for (const auto& [name, text] : {std::pair{"/profile.vql", &ProfileText<TVQLForm>()},
                                         std::pair{"/profile.json", &ProfileText<TJsonForm>()}})
            if (FILE* file = std::fopen((std::string(folder) + name).c_str(), "wb")) {
                // Binary mode and the explicit size write the text byte for byte, with line breaks
                // unchanged.
                std::fwrite(text->data(), 1, text->size(), file);
                std::fclose(file);
            }
    }
    // In each pair our benchmark comes first and the peer second. The VQL rows compare times for
    // the same content, not for the same number of bytes, as the two texts differ in form.
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_VQLRead", "BM_RapidJsonParse"},
                                      {"BM_JsonRead", "BM_RapidJsonParse"},
                                      {"BM_VQLWrite", "BM_RapidJsonWrite"},
                                      {"BM_JsonWrite", "BM_RapidJsonWrite"},
                                      {"BM_VQLWrite", "BM_RapidJsonWriteCompact"},
                                      {"BM_JsonWrite", "BM_RapidJsonWriteCompact"}});
}
