#pragma once

// The machinery under the framework's object text forms.
//
// - TprmFiler owns (or borrows) a stream, a character buffer over it, an
//   entity table and a header; TprmfWriter and TprmfReader add the writing
//   and reading basics; TprmfRttiWriter and TprmfRttiReader walk an object's
//   published properties (its property table, rtlPropTables.h).
// - Property filers (TprmRttiFiler) write and read whole blocks for objects
//   of given classes; they are kept in the ordered registry RttiRegister().
// - TprmCustomProfile is the base of every object saved and loaded as a whole.
//
// Texts are held as UTF-8 in memory; the stream holds UTF-16LE code units.
// Filers are made with rtl::New, which runs Init() once they are built.

#include "framework/objects/prmClasses.h"
#include "platform/rtl/rtlClasses.h"
#include "platform/rtl/rtlPropTables.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

enum TExBool : int { exDefault, exTrue, exFalse };

RTL_DECLARE_EXCEPTION(EprmParserException, EprmException);

// A set of code units 0..255; a unit above 255 is never in a set.
using TprmCharSet = std::bitset<256>;
TprmCharSet CharSetOf(std::string_view Chars);

// The read buffer of a filer. It reads a stream of UTF-16LE code units in
// blocks, refilled as they are used up, or a UTF-8 text attached in place of
// the stream; either way it holds UTF-8, so that the tokenizers scan bytes and
// no text passes through UTF-16 in memory. Positions and sets still count
// UTF-16 code units: a set member above 127 matches the character of that
// code, never a byte of another character's UTF-8 form.
class TprmStreamBuffer {
public:
    static constexpr Integer BlockSize = 1024;
    explicit TprmStreamBuffer(TStream& Stream) : FStream(Stream) {}

    // Reads Text (UTF-8, not copied when well-formed; an ill-formed sequence
    // reads as U+FFFD, as through UTF-16) in place of the stream. The text
    // must outlive the buffer's reading.
    void AttachText(std::string_view Text);

    // The code unit at the read position; false at the end of the stream.
    bool Peek(char16_t& Unit);
    // Advances past one code unit when one is available (past both halves of
    // a character outside the BMP).
    void Step();
    // Collects units into Result (UTF-8) up to the first one of Until met
    // outside quotes (a unit of Quotes toggles the quoted state, which starts
    // off); Matched tells whether one was met; the position stays on it.
    // Raises Exception "UntilStr is empty!" for an empty Until.
    void ReadUntilChars(const TprmCharSet& Until, std::string& Result, bool& Matched);
    void ReadUntilChars(const TprmCharSet& Until, const TprmCharSet& Quotes, std::string& Result, bool& Matched);
    // Advances past every unit of the set.
    void SkipChars(const TprmCharSet& Chars);

private:
    // The sets of the last ReadUntilChars as a table of bytes (0 plain,
    // 1 quote, 2 stop, 3 a character to decode first), built again only when
    // the sets change.
    struct TScanTable {
        TprmCharSet Until;
        TprmCharSet Quotes;
        std::array<uint8_t, 256> Classes{}; // bytes from 0x80: 3 (decode) when a set holds such a code
        bool HighMembers = false;
        bool Built = false;
    };
    const TScanTable& ScanTable(const TprmCharSet& Until, const TprmCharSet& Quotes);
    // Makes the next text of the stream the window; false at its end.
    bool Fill();
    bool Available() { return FPos < FText.size() || Fill(); }

    TStream& FStream;
    bool FAttached = false;
    std::string_view FText; // the window: the attached text or FDecoded
    size_t FPos = 0;
    std::string FDecoded;   // the UTF-8 of the stream's last block
    std::string FOwnedText; // an attached text made well-formed
    uint8_t FBlock[BlockSize + 2] = {};
    Integer FKept = 0; // bytes of an unfinished unit or surrogate pair carried to the next block
    TScanTable FScan;
};

// What a pass needs of an object's class, found once per class and pass, so
// that no object pays for the look-ups of its class again (the property
// table by class name, the property list, the filers of its class).
struct TprmClassPlan {
    std::string ClassName;
    const TPropTable* Table = nullptr;
    std::vector<const TPropInfo*> Properties; // ancestors first
    // The positions in RttiRegister() of the filers of the class (those of
    // its ancestors among them), in registration order.
    std::vector<size_t> Filers;
    bool IsComponent = false;

    // The property of that name as rtl::FindProp finds it (case ignored, the
    // class's own before its ancestors'). A text names the properties in
    // their order, so the search starts after the one found last.
    const TPropInfo* FindProperty(std::string_view Name) const;

private:
    friend class TprmFiler;
    std::vector<const TPropInfo*> FLookup; // the order of rtl::FindProp
    bool FUniqueNames = false;             // no two names alike: any match is the first
    mutable size_t FNext = 0;
};

// An entity table prepared for one way of rendering: the first entity in
// table order whose searched text matches at a position is applied there.
class TprmEntityScan {
public:
    void Build(const TprmEntities& Entities, TEntityRenderWay Way);
    bool Applies(std::string_view Text) const;
    // Appends Text, rendered, to Out.
    void RenderInto(std::string& Out, std::string_view Text) const;

private:
    struct TForm {
        std::string Searched;
        std::string Replacement;
    };
    // The first position from Pos on whose byte starts some group; Size when none.
    size_t NextStart(const unsigned char* Bytes, size_t Pos, size_t Size) const;

    std::vector<TForm> FForms;          // grouped by first byte, table order inside a group
    std::array<uint16_t, 257> FBegin{}; // the group of a first byte: FForms[FBegin[b], FBegin[b + 1])
    std::array<bool, 256> FStarts{};    // whether some group starts with the byte
    // The starting bytes as sixteen-byte scans look for them: every control
    // byte (below 0x20) at once, when each starts a group, and eight other
    // bytes, each repeated sixteen times (the first one again where fewer
    // start groups). FScan is false when the starts do not fit that.
    bool FScan = false;
    bool FScanControls = false;
    alignas(16) std::array<std::array<unsigned char, 16>, 8> FScanBytes{};
};

class TprmFiler : public TprmObject {
public:
    // Reads the named file; the filer owns the file stream.
    explicit TprmFiler(const std::string& FileName);
    // Works on the stream, freeing it with the filer when Owned is set.
    TprmFiler(TStream* Stream, bool Owned);
    ~TprmFiler() override;
    std::string ClassName() const override { return "TprmFiler"; }
    void AfterConstruction() override;

    bool Active() const { return FActive; }
    TStream& Stream() const { return *FStream; }
    TprmStreamBuffer& Buffer() { return *FBuffer; }
    TprmEntities& Entities() { return *FEntities; }
    TStringList& Header() { return *FHeader; }
    void SetHeader(const TStrings& Value);
    TExBool Standalone() const { return FStandalone; }
    void SetStandalone(TExBool Value) { FStandalone = Value; }
    const std::string& Version() const { return FVersion; }
    void SetVersion(const std::string& Value) { FVersion = Value; }
    const std::string& Charset() const { return FCharset; }
    void SetCharset(const std::string& Value) { FCharset = Value; }
    bool UseHeader() const { return FUseHeader; }
    void SetUseHeader(bool Value) { FUseHeader = Value; }
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value) { FMultiLine = Value; }

    std::string EntityEncode(std::string_view Value) const;
    std::string EntityDecode(std::string_view Value) const;
    // The same, appended to Out.
    void EntityEncodeInto(std::string& Out, std::string_view Value) const { FEncodeScan.RenderInto(Out, Value); }
    void EntityDecodeInto(std::string& Out, std::string_view Value) const { FDecodeScan.RenderInto(Out, Value); }

    // The plan of the object's class for this filer's passes.
    const TprmClassPlan& ClassPlan(const TObject* Instance);
    // Room for the text of the token being read, shared by the tokenizers of
    // the pass (a token is taken apart before the next is read).
    std::string& TokenText() { return FTokenText; }

    // EprmException "File already opened" when active.
    void Start();
    // EprmException "File already closed" when not active.
    void Stop();
    // Start, DoProcess, Stop (also when DoProcess raises).
    void Process(TObject* Sender, TObject* Data);

protected:
    virtual void DeclareEntities();
    virtual void DoStart() {}
    virtual void DoStop() {}
    virtual void Init();
    virtual void DoProcess(TObject* Sender, TObject* Data) = 0;
    virtual void ProcessHeader() {}

private:
    bool FActive = false;
    std::unique_ptr<TStream> FOwnedStream; // set when the filer owns FStream
    std::string FVersion;
    TStream* FStream = nullptr;
    std::unique_ptr<TStringList> FHeader;
    std::string FCharset;
    std::unique_ptr<TprmEntities> FEntities;
    TExBool FStandalone = exDefault;
    bool FUseHeader = false;
    std::unique_ptr<TprmStreamBuffer> FBuffer;
    bool FMultiLine = false;
    // The entity table of the running pass, prepared for each way.
    TprmEntityScan FEncodeScan;
    TprmEntityScan FDecodeScan;
    // Keyed by the address of the class's type_info: one class always gives
    // the same one, and a second address of one class only costs a second plan.
    std::unordered_map<const std::type_info*, std::unique_ptr<TprmClassPlan>> FPlans;
    const std::type_info* FLastType = nullptr;
    const TprmClassPlan* FLastPlan = nullptr;
    std::string FTokenText;
};


class TprmfWriter : public TprmFiler {
public:
    using TprmFiler::TprmFiler;
    std::string ClassName() const override { return "TprmfWriter"; }

    const std::string& Tabs() const { return FTabs; }
    void SetTabs(const std::string& Value) { FTabs = Value; }
    bool Encoding() const { return FEncoding; }
    void SetEncoding(bool Value) { FEncoding = Value; }
    bool TagStarted() const { return FTagStarted; }

    virtual void OpenTag(const std::string& Name);
    virtual void CloseTag() {
        if (FDepth > 0) --FDepth;
    }
    std::string GetIndents() const { return std::string(FDepth * 2, ' '); }
    // Writes the indentation of the open tags.
    void WriteIndents() { FOut->append(FDepth * 2, ' '); }
    // Writes Lead, the indentation, then Open, Name and Close, in one append
    // and not encoded: what goes before a value.
    void WriteIndentedHead(std::string_view Lead, std::string_view Open, std::string_view Name, std::string_view Close);
    void WriteText(std::string_view Value, bool Encode) {
        if (Encode)
            EntityEncodeInto(*FOut, Value);
        else
            FOut->append(Value);
        Written();
    }
    void WritelnText(std::string_view Value, bool Encode) {
        WriteText(Value, Encode);
        FOut->push_back('\n');
    }
    void WriteHeader();
    std::string CharsetEncode(const std::string& Value) const { return Value; }

    // Writes the text as UTF-8 into Text (emptied first) in place of the
    // stream, for passes whose result is a string: no UTF-16 in between. An
    // ill-formed sequence in a value comes out as U+FFFD, as through UTF-16.
    void SetTextTarget(std::string* Text);

protected:
    void Init() override;
    void DoStop() override;
    void ProcessHeader() override;
    // Writes the collected text to the stream as UTF-16LE.
    void Flush();

private:
    void Written() {
        if (FTextTarget == nullptr && FPending.size() >= 65536) Flush();
    }

    // The open tags are FOpenedTags[0, FDepth); entries past it are kept for reuse.
    std::vector<std::string> FOpenedTags;
    size_t FDepth = 0;
    std::string FTabs;
    bool FEncoding = true;
    bool FTagStarted = false;
    std::string FPending;               // UTF-8 text not yet in the stream
    std::string* FTextTarget = nullptr; // set: the text goes here, not to the stream
    std::string* FOut = &FPending;      // where WriteText appends
};

class TprmfReader : public TprmFiler {
public:
    using TprmFiler::TprmFiler;
    std::string ClassName() const override { return "TprmfReader"; }

    std::string PropName;
    std::string PropValue;

protected:
    void ProcessHeader() override;
};

class TprmfRttiWriter : public TprmfWriter {
public:
    using TprmfWriter::TprmfWriter;
    std::string ClassName() const override { return "TprmfRttiWriter"; }

    bool WriteRefrences() const { return FWriteRefrences; }
    void SetWriteRefrences(bool Value) { FWriteRefrences = Value; }
    bool WriteDataTypes() const { return FWriteDataTypes; }
    void SetWriteDataTypes(bool Value) { FWriteDataTypes = Value; }
    TComponent* Root() const { return FRoot; }

    virtual bool CheckIsDefault(const TObject* Instance, const TPropInfo& Prop);
    virtual void WriteRoot(TObject* Instance);
    virtual void WriteStart(TObject*) {}
    virtual void WriteEnd(TObject*) {}
    virtual void WriteProperty(TObject*, const TPropInfo&, bool /*IsLast*/) {}
    virtual void WriteProperties(TObject* Instance);
    virtual void WriteComponent(TComponent* Component) { WriteObject(Component, true); }
    virtual void WriteObject(TObject* Instance, bool Full);

    // The published properties that WriteProperties writes, in order.
    std::vector<const TPropInfo*> WrittenProperties(TObject* Instance);
    // The property's value: the one CheckIsDefault read for the property
    // being written, else read now. Valid until the next property is read.
    const TValue& PropValue(const TObject* Instance, const TPropInfo& Prop);
    // The text of a property of a string kind, without a copy where the
    // getter returns a reference. Valid until the next property is read.
    std::string_view PropText(const TObject* Instance, const TPropInfo& Prop);

protected:
    void Init() override;
    void DoProcess(TObject* Sender, TObject* Data) override;

private:
    // What WriteProperties keeps of a property it writes: the value that
    // CheckIsDefault read, when it read one.
    struct TKept {
        const TPropInfo* Prop = nullptr;
        TValue Value;
        bool HasValue = false;
    };
    // Whether a property is written; the value CheckIsDefault read goes to Kept.
    bool IsWritten(TObject* Instance, const TPropInfo& Prop, TKept& Kept);
    // The kept properties of each object being written, one list per nesting
    // level, reused from object to object.
    std::vector<std::unique_ptr<std::vector<TKept>>> FKeptLevels;
    size_t FKeptDepth = 0;

    // The value last read for a property, where PropValue finds it: in
    // FValueSlot's place while IsWritten asks CheckIsDefault, else in FOwnValue.
    const TObject* FValueInstance = nullptr;
    const TPropInfo* FValueProp = nullptr;
    const TValue* FValueAt = nullptr;
    TValue* FValueSlot = nullptr;
    TValue FOwnValue;
    std::string FOwnText; // PropText's text of a value that holds none
    bool FWriteRefrences = false;
    bool FWriteDataTypes = false;
    TComponent* FRoot = nullptr;
};

// The classes a reader may create by the names in a text: only those
// registered here under the base class the reader expects.
template <typename Base> using TprmReadableClasses = TClassRegistry<Base>;

class TprmfRttiReader : public TprmfReader {
public:
    using TprmfReader::TprmfReader;
    std::string ClassName() const override { return "TprmfRttiReader"; }

    virtual void ReadRoot(TObject* Instance) = 0;
    virtual void ReadObject(TObject* Instance) = 0;
    // An object of the class registered under Name for the base Base; nullptr
    // when no class of that base has the name.
    template <typename Base> std::unique_ptr<Base> CreateObject(std::string_view Name) {
        auto factory = TprmReadableClasses<Base>::Instance().Find(Name);
        if (!factory) return nullptr;
        std::unique_ptr<Base> object = factory();
        object->AfterConstruction();
        return object;
    }

protected:
    void DoProcess(TObject* Sender, TObject* Data) override;
};

class TprmfRttiWriter;
class TprmfRttiReader;

struct TprmRttiFilerData {
    std::string PropertyClassName;
    // Whether an object belongs to the filer's class (or a descendant).
    std::function<bool(const TObject*)> IsPropertyClass;
    std::string PropertyName;
    bool IsInterface = false;
};

// A property filer: writes and reads one block for objects of its class.
class TprmRttiFiler : public TObject {
public:
    std::string ClassName() const override { return "TprmRttiFiler"; }
    const TprmRttiFilerData& FilerData() const { return FFilerData; }
    const std::string& PropertyName() const { return FFilerData.PropertyName; }

    void Write(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) { DoWrite(Writer, Instance, PropIndex); }
    void Read(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) { DoRead(Reader, Instance, Value); }

protected:
    explicit TprmRttiFiler(TprmRttiFilerData Data) : FFilerData(std::move(Data)) {}
    virtual void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) = 0;
    virtual void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) = 0;

private:
    TprmRttiFilerData FFilerData;
};

// A registered filer class: its data and a factory.
struct TprmRttiFilerClass {
    TprmRttiFilerData Data;
    std::function<std::unique_ptr<TprmRttiFiler>()> Create;
};

// Filer data for objects of class T.
template <typename T> TprmRttiFilerData MakeFilerData(std::string PropertyName, std::string PropertyClassName = {}) {
    TprmRttiFilerData data;
    data.PropertyClassName = std::move(PropertyClassName);
    data.IsPropertyClass = [](const TObject* Instance) { return dynamic_cast<const T*>(Instance) != nullptr; };
    data.PropertyName = std::move(PropertyName);
    return data;
}

// The registered filer classes, in registration order.
class TRttiRegister {
public:
    void Add(TprmRttiFilerClass FilerClass) { FItems.push_back(std::move(FilerClass)); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TprmRttiFilerClass& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }

    void WriteClassProperties(const std::string& PropertyClassName, TprmfRttiWriter& Writer, TObject* Instance,
                              Integer PropIndex) const;
    bool HaveClassProperties(const std::string& PropertyClassName, const TObject* Instance) const;
    // Reads the block named PropertyName (surrounding double quotes removed,
    // case ignored) with the first filer of the object's class.
    bool ReadClassProperty(const std::string& PropertyName, const std::string& PropertyValue,
                           TprmfRttiReader& Reader, TObject* Instance) const;
    void WriteInterface(const std::string& PropertyName, TprmfRttiWriter& Writer, TObject* Instance) const;
    const TprmRttiFilerClass* FindFilerClass(const std::string& PropertyName, const TObject* Instance) const;

    // The positions of the filers of the object's class (or an ancestor's),
    // in registration order: what a class plan keeps.
    std::vector<size_t> FilersOf(const TObject* Instance) const;
    // WriteClassProperties and ReadClassProperty (empty class name) over
    // those positions.
    void WriteClassProperties(const std::vector<size_t>& Filers, TprmfRttiWriter& Writer, TObject* Instance,
                              Integer PropIndex) const;
    bool ReadClassProperty(const std::vector<size_t>& Filers, const std::string& PropertyName,
                           const std::string& PropertyValue, TprmfRttiReader& Reader, TObject* Instance) const;

private:
    bool Applies(const TprmRttiFilerClass& FilerClass, const std::string& PropertyClassName,
                 const TObject* Instance) const;
    std::vector<TprmRttiFilerClass> FItems;
};

namespace prmFilers {

TRttiRegister& RttiRegister();
template <typename F> void RttiRegisterFiler() {
    RttiRegister().Add(TprmRttiFilerClass{F::InitFilerData(), [] { return std::unique_ptr<TprmRttiFiler>(new F()); }});
}
inline bool IsDefaultValue(const TObject* Instance, const TPropInfo& Prop) {
    return rtl::IsDefaultValue(Instance, Prop);
}
inline TTypeKind GetPropType(const TPropInfo& Prop) {
    return Prop.Kind();
}
// Whether the object text forms write a property of this kind at all
// (methods, arrays, records, references and unknown kinds are left out).
bool IsWrittenKind(TTypeKind Kind);
// The kinds whose values are texts (not characters).
inline bool IsStringKind(TTypeKind Kind) {
    return Kind == tkString || Kind == tkLString || Kind == tkWString || Kind == tkUString;
}
// Views of the helpers the tokenizers and readers apply to the UTF-8 of a
// well-formed text, whose quotes are ASCII: rtl::Trim (bytes up to the
// blank), prmStrings::DequoteStr (a leading quote, then a trailing one) and
// prmStrings::DequotedStr (either).
std::string_view TrimView(std::string_view Text);
std::string_view DequoteView(std::string_view Text, char Quote);
std::string_view DequotedView(std::string_view Text, char Quote);
// The members of a set value, by element name, joined by ",".
std::string SetToText(const TPropInfo& Prop, Int64 Mask);
// A text as UTF-16LE in a stream, handed to Load.
void LoadFromText(const std::string& Text, const std::function<void(TStream&)>& Load);
// A reader of class R over Text (UTF-8, not copied; it must outlive the reader).
template <typename R> std::unique_ptr<R> TextReader(std::string_view Text) {
    auto reader = rtl::New<R>(std::make_unique<TMemoryStream>().release(), true);
    reader->Buffer().AttachText(Text);
    return reader;
}
// A writer of class W whose pass writes Text (UTF-8) in place of a stream.
template <typename W> std::unique_ptr<W> TextWriter(std::string& Text) {
    auto writer = rtl::New<W>(std::make_unique<TMemoryStream>().release(), true);
    writer->SetTextTarget(&Text);
    return writer;
}

} // namespace prmFilers

// A typed owning list with a text form, written as an "Items" block. Form
// gives the form: its Writer and Reader classes and Write(object) -> text.
template <typename T, typename Form> class TprmTextObjectList : public TprmObjectList<T> {
public:
    explicit TprmTextObjectList(bool AOwnsObjects = true) : TprmObjectList<T>(AOwnsObjects) {}

    // Made by DoCreateItem; not added.
    std::unique_ptr<T> CreateItem(const std::string& ItemClassName, const std::string& Name) {
        return DoCreateItem(ItemClassName, Name);
    }
    std::string GetAsString() { return Form::Write(this); }
    void SetAsString(const std::string& Text) {
        if (Text.empty()) return;
        this->Clear();
        prmFilers::TextReader<typename Form::Reader>(Text)->Process(this, this);
    }
    void SaveToStream(TStream& Stream) { rtl::New<typename Form::Writer>(&Stream, false)->Process(this, this); }
    // Clears the list first.
    void LoadFromStream(TStream& Stream) {
        this->Clear();
        rtl::New<typename Form::Reader>(&Stream, false)->Process(this, this);
    }
    void SaveToFile(const std::string& FileName) {
        auto stream = prmClasses::CreateFileWriteStream(FileName);
        SaveToStream(*stream);
    }
    void LoadFromFile(const std::string& FileName) {
        TFileStream stream(FileName, fmOpenRead);
        LoadFromStream(stream);
    }

    virtual std::unique_ptr<T> DoCreateItem(const std::string& /*ItemClassName*/, const std::string& /*Name*/) {
        return nullptr;
    }
    virtual bool DoAcceptItem(T* /*Item*/) { return true; }
};

// The filer of string lists: "Text" = the lines joined by CR LF.
class TprmRttiStrings : public TprmRttiFiler {
public:
    TprmRttiStrings() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TprmRttiStrings"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TStrings>("Text"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) override;
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) override;
};

// ============================================================================
// Profiles
// ============================================================================

enum TprmProfileState : int { psChanged, psLoading, psSaving };
using TprmProfileStates = TSet<TprmProfileState, 3>;

// An object saved and loaded as a whole in one object text form.
class TprmCustomProfile : public TprmInterfacedObject {
public:
    std::string ClassName() const override { return "TprmCustomProfile"; }
    void AfterConstruction() override;

    TprmProfileStates ProfileState() const { return FProfileState; }
    void SetProfileState(TprmProfileStates Value) { FProfileState = Value; }

    std::string GetAsString();
    // An empty text changes nothing and calls no hook.
    void SetAsString(const std::string& Text) { LoadFromString(Text); }

    virtual void Clear() {}
    virtual void LoadFromStream(TStream& Stream);
    virtual void SaveToStream(TStream& Stream);
    // Nothing when the file does not exist.
    virtual void LoadFromFile(const std::string& FileName);
    // A failure leaves the profile cleared and raises nothing.
    virtual void SafeLoadFromFile(const std::string& FileName);
    virtual void SaveToFile(const std::string& FileName);
    virtual void SaveToString(std::string& Text);
    virtual void LoadFromString(const std::string& Text);
    // The text form through zlib (RFC 1950, default level).
    void CompressToFile(const std::string& FileName);

protected:
    virtual void Loading() {}
    virtual void Loaded(bool /*Failed*/) {}
    virtual void Saving() {}
    virtual void Saved(bool /*Failed*/) {}
    virtual void LoadDefault() {}
    virtual std::unique_ptr<TprmfRttiWriter> CreateWriter(TStream& Stream) = 0;
    virtual std::unique_ptr<TprmfRttiReader> CreateReader(TStream& Stream) = 0;
    virtual void DoInitFiler(TprmFiler&) {}

private:
    // One pass around the hooks; Text (set) is read or written in place of the stream.
    void Load(TStream& Stream, const std::string* Text);
    void Save(TStream& Stream, std::string* Text);

    TprmProfileStates FProfileState;
    // The size of the text last saved: a profile saved again is about as
    // long, so its text is given that room up front, not grown and copied.
    size_t FSavedSize = 0;
};
