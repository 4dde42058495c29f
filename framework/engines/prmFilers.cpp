#include "framework/engines/prmFilers.h"

#include "framework/objects/prmStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <zlib.h>

#include <filesystem>

TprmCharSet CharSetOf(std::string_view Chars) {
    TprmCharSet set;
    for (char c : Chars)
        set.set(static_cast<unsigned char>(c));
    return set;
}

namespace {

bool InSet(const TprmCharSet& Set, char16_t Unit) {
    return Unit < 256 && Set.test(Unit);
}

void AppendUnit(std::u16string& Units, char16_t Unit) {
    Units.push_back(Unit);
}

} // namespace

// --- TprmStreamBuffer --------------------------------------------------------------

bool TprmStreamBuffer::Fill() {
    // Keeps an odd byte left over from the last block in front of the next.
    Integer kept = 0;
    if (FStop - FPos == 1) {
        FBlock[0] = FBlock[FPos];
        kept = 1;
    }
    const int32_t got = FStream.Read(FBlock + kept, BlockSize - kept);
    FPos = 0;
    FStop = kept + (got > 0 ? got : 0);
    return FStop - FPos >= 2;
}

bool TprmStreamBuffer::Peek(char16_t& Unit) {
    if (FStop - FPos < 2 && !Fill()) return false;
    Unit = static_cast<char16_t>(FBlock[FPos] | (FBlock[FPos + 1] << 8));
    return true;
}

void TprmStreamBuffer::Step() {
    char16_t unit;
    if (Peek(unit)) FPos += 2;
}

void TprmStreamBuffer::ReadUntilChars(const TprmCharSet& Until, std::string& Result, bool& Matched) {
    ReadUntilChars(Until, TprmCharSet(), Result, Matched);
}

void TprmStreamBuffer::ReadUntilChars(const TprmCharSet& Until, const TprmCharSet& Quotes, std::string& Result,
                                      bool& Matched) {
    if (Until.none()) throw Exception("UntilStr is empty!");
    // ASCII goes straight into the result; other units are gathered and
    // converted together, so that surrogate pairs stay whole.
    Result.clear();
    std::u16string units;
    bool quoted = false;
    Matched = false;
    char16_t unit;
    while (Peek(unit)) {
        if (InSet(Quotes, unit))
            quoted = !quoted;
        else if (!quoted && InSet(Until, unit)) {
            Matched = true;
            break;
        }
        if (unit < 0x80) {
            if (!units.empty()) {
                Result += rtl::Utf16ToUtf8(units);
                units.clear();
            }
            Result += static_cast<char>(unit);
        } else {
            AppendUnit(units, unit);
        }
        FPos += 2;
    }
    if (!units.empty()) Result += rtl::Utf16ToUtf8(units);
}

void TprmStreamBuffer::SkipChars(const TprmCharSet& Chars) {
    char16_t unit;
    while (Peek(unit) && InSet(Chars, unit))
        FPos += 2;
}

// --- TprmFiler ----------------------------------------------------------------------

TprmFiler::TprmFiler(const std::string& FileName)
    : TprmFiler(std::make_unique<TFileStream>(FileName, fmOpenRead).release(), true) {}

TprmFiler::TprmFiler(TStream* Stream, bool Owned) {
    if (Stream == nullptr) throw EprmException("Stream is nil");
    FStream = Stream;
    if (Owned) FOwnedStream.reset(Stream);
    FBuffer = std::make_unique<TprmStreamBuffer>(*FStream);
    FHeader = std::make_unique<TStringList>();
    FEntities = std::make_unique<TprmEntities>();
}

TprmFiler::~TprmFiler() = default;

void TprmFiler::AfterConstruction() {
    TprmObject::AfterConstruction();
    Init();
}

void TprmFiler::Init() {
    FVersion = "1.0";
    FCharset = "iso-8859-1";
    FUseHeader = false;
    FMultiLine = false;
    FStandalone = exDefault;
}

void TprmFiler::SetHeader(const TStrings& Value) {
    FHeader->Assign(Value);
}

namespace {

bool HasAnyOf(std::string_view Text, const TprmCharSet& Starts) {
    for (char c : Text)
        if (Starts.test(static_cast<unsigned char>(c))) return true;
    return false;
}

} // namespace

std::string TprmFiler::EntityEncode(std::string_view Value) const {
    if (!HasAnyOf(Value, FEncodeStarts)) return std::string(Value);
    return FEntities->RenderText(Value, erwEncode);
}

std::string TprmFiler::EntityDecode(std::string_view Value) const {
    if (!HasAnyOf(Value, FDecodeStarts)) return std::string(Value);
    return FEntities->RenderText(Value, erwDecode);
}

void TprmFiler::DeclareEntities() {
    FEntities->Add("&and&", "&");
    FEntities->Add("&apos&", "'");
    if (!FMultiLine) {
        FEntities->Add("&weof&", "\r\n");
        FEntities->Add("&ueof&", "\n");
        FEntities->Add("&eol&", "\n");
        FEntities->Add("&meol&", "\r");
    }
    FEntities->Add("&null&", std::string(1, '\0'));
    FEntities->Add("&obkt&", "{", TEntityRenderWays{erwDecode});
    FEntities->Add("&cbkt&", "}", TEntityRenderWays{erwDecode});
    FEntities->Add("&scln&", ";", TEntityRenderWays{erwDecode});
}

void TprmFiler::Start() {
    if (FActive) throw EprmException("File already opened");
    FActive = true;
    FEntities->Clear();
    DeclareEntities();
    FEncodeStarts.reset();
    FDecodeStarts.reset();
    for (Int64 i = 0; i < FEntities->Count(); ++i) {
        const TprmEntity* entity = FEntities->Items(i);
        if (!entity->Value().empty()) FEncodeStarts.set(static_cast<unsigned char>(entity->Value()[0]));
        if (!entity->Name().empty()) FDecodeStarts.set(static_cast<unsigned char>(entity->Name()[0]));
    }
    if (FUseHeader) ProcessHeader();
    DoStart();
}

void TprmFiler::Stop() {
    if (!FActive) throw EprmException("File already closed");
    try {
        DoStop();
    } catch (...) {
        FActive = false;
        throw;
    }
    FActive = false;
}

void TprmFiler::Process(TObject* Sender, TObject* Data) {
    Start();
    try {
        DoProcess(Sender, Data);
    } catch (...) {
        Stop();
        throw;
    }
    Stop();
}

// --- TprmfWriter --------------------------------------------------------------------

void TprmfWriter::Init() {
    TprmFiler::Init();
    FOpenedTags.clear();
    FTabs = "  ";
    FEncoding = true;
}

std::string TprmfWriter::GetIndents() const {
    std::string indents;
    indents.reserve(FOpenedTags.size() * 2);
    for (size_t i = 0; i < FOpenedTags.size(); ++i)
        indents += "  ";
    return indents;
}

void TprmfWriter::WriteText(std::string_view Value, bool Encode) {
    if (Encode)
        FPending += EntityEncode(Value);
    else
        FPending += Value;
    if (FPending.size() >= 65536) Flush();
}

void TprmfWriter::WritelnText(std::string_view Value, bool Encode) {
    WriteText(Value, Encode);
    FPending += '\n';
}

void TprmfWriter::Flush() {
    if (FPending.empty()) return;
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(FPending);
    FPending.clear();
    Stream().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TprmfWriter::DoStop() {
    Flush();
}

namespace {

std::string EncodeLineBreaks(std::string_view Text) {
    std::string result;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
            result += "&weof&";
            ++i;
        } else if (Text[i] == '\n')
            result += "&ueof&";
        else if (Text[i] == '\r')
            result += "&meol&";
        else
            result += Text[i];
    }
    return result;
}

std::string DecodeLineBreaks(std::string_view Text) {
    TprmEntities table;
    table.Add("&weof&", "\r\n");
    table.Add("&ueof&", "\n");
    table.Add("&eol&", "\n");
    table.Add("&meol&", "\r");
    return table.RenderText(Text, erwDecode);
}

} // namespace

void TprmfWriter::ProcessHeader() {
    std::string text;
    for (Integer i = 0; i < Header().Count(); ++i)
        text += Header()[i] + "\r\n";
    WritelnText("<" + EncodeLineBreaks(text) + ">", false);
}

void TprmfWriter::WriteHeader() {
    std::string line = "<?VQL ";
    for (Integer i = 0; i < Header().Count(); ++i) {
        if (i > 0) line += ' ';
        line += Header()[i];
    }
    WritelnText(line + " ?>", false);
}

// --- TprmfReader --------------------------------------------------------------------

void TprmfReader::ProcessHeader() {
    std::string line;
    bool matched = false;
    Buffer().ReadUntilChars(CharSetOf("\n"), line, matched);
    if (matched) Buffer().Step();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;
    line = rtl::Copy(line, 2, static_cast<int>(rtl::Utf16Length(line)) - 2);
    Header().SetText(DecodeLineBreaks(line));
}

// --- TprmfRttiWriter ----------------------------------------------------------------

void TprmfRttiWriter::Init() {
    TprmfWriter::Init();
    FWriteDataTypes = false;
    FWriteRefrences = false;
}

void TprmfRttiWriter::DoProcess(TObject*, TObject* Data) {
    WriteRoot(Data);
}

bool TprmfRttiWriter::CheckIsDefault(const TObject* Instance, const TPropInfo& Prop) {
    return rtl::IsDefaultValue(Instance, Prop);
}

void TprmfRttiWriter::WriteRoot(TObject* Instance) {
    if (!Active()) Start();
    FRoot = dynamic_cast<TComponent*>(Instance);
    try {
        WriteObject(Instance, true);
    } catch (...) {
        FRoot = nullptr;
        throw;
    }
    FRoot = nullptr;
}

void TprmfRttiWriter::WriteObject(TObject* Instance, bool Full) {
    if (Full) WriteStart(Instance);
    WriteProperties(Instance);
    if (Full) WriteEnd(Instance);
}

std::vector<const TPropInfo*> TprmfRttiWriter::WrittenProperties(TObject* Instance) {
    std::vector<const TPropInfo*> kept;
    for (const TPropInfo* prop : rtl::GetPropList(rtl::GetPropTable(Instance))) {
        const TTypeKind kind = prop->Kind();
        if (!prop->IsStored(Instance) || !prop->HasGetter()) continue;
        if (!prop->HasSetter() && kind != tkClass && kind != tkInterface) continue;
        if (CheckIsDefault(Instance, *prop)) continue;
        kept.push_back(prop);
    }
    return kept;
}

void TprmfRttiWriter::WriteProperties(TObject* Instance) {
    const std::vector<const TPropInfo*> kept = WrittenProperties(Instance);
    for (size_t i = 0; i < kept.size(); ++i)
        WriteProperty(Instance, *kept[i], i + 1 == kept.size());
    prmFilers::RttiRegister().WriteClassProperties("", *this, Instance, static_cast<Integer>(kept.size()));
    if (auto* component = dynamic_cast<TComponent*>(Instance))
        component->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
}

// --- TprmfRttiReader ----------------------------------------------------------------

void TprmfRttiReader::DoProcess(TObject*, TObject* Data) {
    ReadRoot(Data);
}

// --- TRttiRegister ------------------------------------------------------------------

bool TRttiRegister::Applies(const TprmRttiFilerClass& FilerClass, const std::string& PropertyClassName,
                            const TObject* Instance) const {
    const TprmRttiFilerData& data = FilerClass.Data;
    if (data.IsInterface || !data.IsPropertyClass || !data.IsPropertyClass(Instance)) return false;
    return PropertyClassName.empty() || data.PropertyClassName.empty() || data.PropertyClassName == PropertyClassName;
}

void TRttiRegister::WriteClassProperties(const std::string& PropertyClassName, TprmfRttiWriter& Writer,
                                         TObject* Instance, Integer PropIndex) const {
    Integer written = 0;
    for (const TprmRttiFilerClass& filerClass : FItems)
        if (Applies(filerClass, PropertyClassName, Instance)) {
            filerClass.Create()->Write(Writer, Instance, PropIndex + written);
            ++written;
        }
}

bool TRttiRegister::HaveClassProperties(const std::string& PropertyClassName, const TObject* Instance) const {
    for (const TprmRttiFilerClass& filerClass : FItems)
        if (Applies(filerClass, PropertyClassName, Instance)) return true;
    return false;
}

bool TRttiRegister::ReadClassProperty(const std::string& PropertyName, const std::string& PropertyValue,
                                      TprmfRttiReader& Reader, TObject* Instance) const {
    const std::string name = prmStrings::DequotedStr(PropertyName, u'"');
    for (const TprmRttiFilerClass& filerClass : FItems)
        if (!filerClass.Data.IsInterface && rtl::SameText(filerClass.Data.PropertyName, name) &&
            filerClass.Data.IsPropertyClass && filerClass.Data.IsPropertyClass(Instance)) {
            filerClass.Create()->Read(Reader, Instance, PropertyValue);
            return true;
        }
    return false;
}

void TRttiRegister::WriteInterface(const std::string& PropertyName, TprmfRttiWriter& Writer,
                                   TObject* Instance) const {
    for (const TprmRttiFilerClass& filerClass : FItems)
        if (filerClass.Data.IsInterface && filerClass.Data.PropertyName == PropertyName)
            filerClass.Create()->Write(Writer, Instance, 0);
}

const TprmRttiFilerClass* TRttiRegister::FindFilerClass(const std::string& PropertyName,
                                                        const TObject* Instance) const {
    for (const TprmRttiFilerClass& filerClass : FItems)
        if (filerClass.Data.PropertyName == PropertyName && filerClass.Data.IsPropertyClass &&
            filerClass.Data.IsPropertyClass(Instance))
            return &filerClass;
    return nullptr;
}

namespace prmFilers {

bool IsWrittenKind(TTypeKind Kind) {
    switch (Kind) {
    case tkMethod:
    case tkArray:
    case tkRecord:
    case tkDynArray:
    case tkUnknown:
    case tkClassRef:
    case tkPointer:
    case tkProcedure:
    case tkMRecord:
        return false;
    default:
        return true;
    }
}

std::string SetToText(const TPropInfo& Prop, Int64 Mask) {
    std::string text;
    const std::vector<std::string>& names = Prop.ElementNames();
    for (size_t i = 0; i < names.size() && i < 64; ++i)
        if (Mask & (Int64{1} << i)) {
            if (!text.empty()) text += ',';
            text += names[i];
        }
    return text;
}

void LoadFromText(const std::string& Text, const std::function<void(TStream&)>& Load) {
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(Text);
    TPointerStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    Load(stream);
}

TRttiRegister& RttiRegister() {
    // The string-list filer comes first, whichever unit asks first.
    static TRttiRegister registry = [] {
        TRttiRegister first;
        first.Add(TprmRttiFilerClass{TprmRttiStrings::InitFilerData(),
                                     [] { return std::unique_ptr<TprmRttiFiler>(new TprmRttiStrings()); }});
        return first;
    }();
    return registry;
}

} // namespace prmFilers

// --- TprmRttiStrings ----------------------------------------------------------------

void TprmRttiStrings::DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) {
    auto* strings = dynamic_cast<TStrings*>(Instance);
    if (strings == nullptr) throw EprmException("Not support this class");
    std::string text;
    for (Integer i = 0; i < strings->Count(); ++i)
        text += (*strings)[i] + "\r\n";
    Writer.WriteText(Writer.GetIndents() + "Text = '", false);
    Writer.WriteText(text, true);
    Writer.WritelnText("';", false);
}

void TprmRttiStrings::DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) {
    auto* strings = dynamic_cast<TStrings*>(Instance);
    if (strings == nullptr) throw EprmException("Not support this class");
    strings->SetText(Reader.EntityDecode(prmStrings::DequoteStr(Value, "'")));
}

// --- TprmCustomProfile --------------------------------------------------------------

void TprmCustomProfile::AfterConstruction() {
    TprmInterfacedObject::AfterConstruction();
    LoadDefault();
}

void TprmCustomProfile::LoadFromStream(TStream& Stream) {
    FProfileState.Include(psLoading);
    Loading();
    try {
        Clear();
        std::unique_ptr<TprmfRttiReader> reader = CreateReader(Stream);
        DoInitFiler(*reader);
        reader->Process(this, this);
        FProfileState.Exclude(psChanged);
    } catch (...) {
        FProfileState.Exclude(psLoading);
        Loaded(true);
        throw;
    }
    FProfileState.Exclude(psLoading);
    Loaded(false);
}

void TprmCustomProfile::SaveToStream(TStream& Stream) {
    FProfileState.Include(psSaving);
    Saving();
    try {
        std::unique_ptr<TprmfRttiWriter> writer = CreateWriter(Stream);
        DoInitFiler(*writer);
        writer->Process(this, this);
        FProfileState.Exclude(psChanged);
    } catch (...) {
        FProfileState.Exclude(psSaving);
        Saved(true);
        throw;
    }
    FProfileState.Exclude(psSaving);
    Saved(false);
}

void TprmCustomProfile::LoadFromFile(const std::string& FileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileName, error)) return;
    TFileStream stream(FileName, fmOpenRead);
    LoadFromStream(stream);
}

void TprmCustomProfile::SafeLoadFromFile(const std::string& FileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileName, error)) return;
    try {
        LoadFromFile(FileName);
    } catch (...) {
        Clear();
    }
}

void TprmCustomProfile::SaveToFile(const std::string& FileName) {
    std::unique_ptr<TFileStream> stream = prmClasses::CreateFileWriteStream(FileName);
    SaveToStream(*stream);
}

void TprmCustomProfile::SaveToString(std::string& Text) {
    TMemoryStream stream;
    SaveToStream(stream);
    Text = rtl::Utf16LEBytesToUtf8(static_cast<const uint8_t*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

std::string TprmCustomProfile::GetAsString() {
    std::string text;
    SaveToString(text);
    return text;
}

void TprmCustomProfile::LoadFromString(const std::string& Text) {
    if (Text.empty()) return;
    prmFilers::LoadFromText(Text, [this](TStream& Stream) { LoadFromStream(Stream); });
}

void TprmCustomProfile::CompressToFile(const std::string& FileName) {
    std::unique_ptr<TFileStream> file = prmClasses::CreateFileWriteStream(FileName);
    TMemoryStream text;
    SaveToStream(text);
    uLongf size = compressBound(static_cast<uLong>(text.Size()));
    TBytes packed(size);
    const int status = compress2(packed.data(), &size, static_cast<const Bytef*>(text.Memory()),
                                 static_cast<uLong>(text.Size()), Z_DEFAULT_COMPRESSION);
    if (status != Z_OK) throw EprmException("Cannot compress \"" + FileName + "\": " + zError(status));
    file->WriteBuffer(packed.data(), static_cast<int64_t>(size));
}
