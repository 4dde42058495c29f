#include "base/web/kvWebElementsRender.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvMIME.h"

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

// --- string functions -------------------------------------------------------------------

namespace kvWebElements {

std::string DirectionToStr(TDirection D) {
    switch (D) {
    case dirRightToLeft: return "rtl";
    case dirLeftToRight: return "ltr";
    default: return "";
    }
}

std::string BindActionToStr(TkvwBindAction A) {
    switch (A) {
    case bindVisible: return "visible";
    case bindEnabled: return "enabled";
    default: return "";
    }
}

std::string ThemeToStr(TTheme T) {
    switch (T) {
    case themeLight: return "light";
    case themeDark: return "dark";
    default: return "";
    }
}

std::string SQ(std::string_view S) {
    return kvUtils::QuoteStr(S, "'");
}

std::string DQ(std::string_view S) {
    return kvUtils::QuoteStr(S, "\"");
}

std::string EscapeAttr(std::string_view S) {
    std::string out;
    out.reserve(S.size());
    for (char c : S) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string EscapeHTML(std::string_view S) {
    std::string out;
    out.reserve(S.size());
    for (char c : S) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string Attr(std::string_view S) {
    return "\"" + EscapeAttr(S) + "\"";
}

std::string Attr(Integer N) {
    return Attr(std::to_string(N));
}

std::string NV(std::string_view Name, std::string_view Value) {
    if (Value.empty()) return "";
    return " " + std::string(Name) + "=" + Attr(Value);
}

std::string NV(std::string_view Name, std::string_view Value, std::string_view Default) {
    return NV(Name, Value.empty() ? Default : Value);
}

std::string AddIf(std::string_view S, std::string_view Suffix) {
    return S.empty() ? std::string() : std::string(S) + std::string(Suffix);
}

TkvwElementKinds When(bool Condition, TkvwElementKind Kind) {
    return Condition ? TkvwElementKinds{Kind} : TkvwElementKinds{};
}

std::string JsonString(std::string_view S) {
    return "\"" + kvUtils::EscapeJSONString(S) + "\"";
}

std::string ScriptJsonString(std::string_view S) {
    const std::string quoted = JsonString(S);
    std::string safe;
    safe.reserve(quoted.size());
    for (const char c : quoted) {
        if (c == '<')
            safe += "\\u003c";
        else if (c == '>')
            safe += "\\u003e";
        else
            safe += c;
    }
    return safe;
}

std::string EscapeScriptEnd(std::string_view S) {
    static constexpr std::string_view end = "</script";
    std::string text(S);
    for (size_t at = 0; (at = text.find("</", at)) != std::string::npos; at += 2) {
        if (text.size() - at >= end.size() && rtl::SameText(std::string_view(text).substr(at, end.size()), end))
            text.insert(++at, "\\");
    }
    return text;
}

} // namespace kvWebElements

// --- value types ---------------------------------------------------------------------------

Integer TkvwBounding::AsInteger() const {
    return static_cast<Integer>(std::lround(Top));
}

std::string TkvwBounding::ToString() const {
    const auto text = [](double V) {
        std::ostringstream out;
        out << V;
        return out.str();
    };
    if (Top == Bottom && Top == Right && Top == Left) return text(Top);
    if (Top == Bottom && Left == Right) return text(Top) + " " + text(Left);
    return text(Top) + " " + text(Bottom) + " " + text(Right) + " " + text(Left);
}

void TImageLocation::SetSymbol(const std::string& S) {
    if (S == FValue) return;
    FValue = S;
    FLocation = imgSymbol;
}

void TImageLocation::SetPath(const std::string& S) {
    if (S == FValue) return;
    FValue = S;
    FLocation = imgPath;
}

void TImageLocation::LoadFromFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) rtl::RaiseCannot<EFOpenError>("open file", FileName);
    FData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    FValue = FileName;
    FContentType = kvMIME::DocumentToContentType(FileName);
    std::error_code error;
    const auto written = std::filesystem::last_write_time(FileName, error);
    if (!error) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::file_clock::to_sys(written).time_since_epoch())
                                 .count();
        FFileDate = TDateTime(25569.0 + static_cast<double>(seconds) / 86400.0);
    }
    FLocation = imgMemory;
}

// --- attributes ------------------------------------------------------------------------------

namespace {

std::string JoinParts(const std::vector<std::string>& Parts) {
    std::string text;
    for (const std::string& part : Parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

bool InAreas(TAttributeArea Area, TAttributeAreas Areas) {
    return Areas.Empty() || Areas.Contains(Area);
}

} // namespace

std::unique_ptr<TStringList> TkvwAttribute::CreateSubValues(std::string_view Separators) const {
    auto list = std::make_unique<TStringList>();
    for (const std::string& part : kvUtils::SplitQuotedWords(FValue, Separators))
        list->Add(part);
    return list;
}

TkvwAttribute* TkvwAttributes::Add(const std::string& Name, const std::string& Value, TAttributeArea Area) {
    TkvwAttribute* attribute = Find(Name);
    if (attribute)
        attribute->SetValue(Value);
    else
        attribute = TkvNameValueObjectList<TkvwAttribute>::Add(Name, Value);
    attribute->Area = Area;
    return attribute;
}

TkvwAttribute* TkvwAttributes::AddIf(bool Condition, const std::string& Name, const std::string& Value,
                                     TAttributeArea Area) {
    return Condition ? Add(Name, Value, Area) : nullptr;
}

TkvwAttribute* TkvwAttributes::AddProp(const std::string& Name, TAttributeArea Area) {
    TkvwAttribute* attribute = Add(Name, "", Area);
    attribute->IsProperty = true;
    return attribute;
}

void TkvwAttributes::Delete(const std::string& Name) {
    if (TkvwAttribute* attribute = Find(Name)) Remove(attribute);
}

void TkvwAttributes::Append(const TkvwAttributes& Other) {
    for (TkvwAttribute* attribute : Other)
        TkvNameValueObjectList<TkvwAttribute>::Add(attribute->Name(), attribute->Value());
}

std::string TkvwAttributes::GetText() {
    const std::string text = ToString();
    return text.empty() ? text : " " + text;
}

bool TkvwAttributes::HaveSubValue(const std::string& Name, const std::string& Value,
                                  std::string_view Separators) const {
    const TkvwAttribute* attribute = Find(Name);
    if (!attribute) return false;
    const auto parts = kvUtils::SplitQuotedWords(attribute->Value(), Separators);
    return std::find(parts.begin(), parts.end(), Value) != parts.end();
}

bool TkvwAttributes::SetSubValue(const std::string& Name, const std::string& Value, std::string_view Separators) {
    TkvwAttribute* attribute = Find(Name);
    if (!attribute) attribute = Add(Name, "", ssOuter);
    auto parts = kvUtils::SplitQuotedWords(attribute->Value(), Separators);
    if (std::find(parts.begin(), parts.end(), Value) != parts.end()) return false;
    parts.push_back(Value);
    attribute->SetValue(JoinParts(parts));
    return true;
}

bool TkvwAttributes::UnsetSubValue(const std::string& Name, const std::string& Value, std::string_view Separators) {
    TkvwAttribute* attribute = Find(Name);
    if (!attribute) return true;
    auto parts = kvUtils::SplitQuotedWords(attribute->Value(), Separators);
    auto found = std::find(parts.begin(), parts.end(), Value);
    if (found == parts.end()) return false;
    parts.erase(found);
    attribute->SetValue(JoinParts(parts));
    if (AutoRemove() && attribute->Value().empty()) Remove(attribute);
    return true;
}

std::string TkvwAttributes::ToString(TAttributeAreas Areas) {
    std::string text;
    const auto write = [&text](const std::string& Item) { text += (text.empty() ? "" : " ") + Item; };
    TkvwAttribute* id = Find("id");
    if (id && InAreas(id->Area, Areas) && !id->Used) {
        write("id=" + kvWebElements::Attr(id->Value()));
        id->Used = true;
    }
    for (TkvwAttribute* attribute : *this) {
        if (attribute->Used || !InAreas(attribute->Area, Areas)) continue;
        if (attribute->IsProperty && attribute->Value().empty())
            write(attribute->Name());
        else
            write(attribute->Name() + "=" + kvWebElements::Attr(attribute->Value()));
        attribute->Used = true;
    }
    return text;
}

// --- classes ------------------------------------------------------------------------------------

Integer TElementClasses::IndexOf(const std::string& Name) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (rtl::SameText(Items[i].Name, Name)) return static_cast<Integer>(i);
    return -1;
}

Integer TElementClasses::Add(const std::string& Name, TAttributeArea Area) {
    if (Name.empty()) throw EkvException("Classs.Add needs a name");
    const Integer index = IndexOf(Name);
    if (index >= 0) {
        Items[static_cast<size_t>(index)].Area = Area;
        Items[static_cast<size_t>(index)].Used = false;
        return index;
    }
    Items.push_back({Name, Area, false});
    return static_cast<Integer>(Items.size() - 1);
}

Integer TElementClasses::Add(const TElementClass& Class) {
    Items.push_back(Class);
    return static_cast<Integer>(Items.size() - 1);
}

Integer TElementClasses::AddIf(const std::string& Name, TAttributeArea Area) {
    return Name.empty() ? -1 : Add(Name, Area);
}

Integer TElementClasses::AddIf(bool Condition, const std::string& Name, TAttributeArea Area) {
    return Condition ? Add(Name, Area) : -1;
}

void TElementClasses::Append(std::string_view Text, TAttributeArea Area) {
    for (const std::string& word : kvUtils::SplitQuotedWords(Text, " "))
        Add(word, Area);
}

void TElementClasses::Append(const TElementClasses& Other) {
    for (const TElementClass& item : Other.Items)
        Add(item);
}

void TElementClasses::Remove(const std::string& Name) {
    const Integer index = IndexOf(Name);
    if (index >= 0) Items.erase(Items.begin() + index);
}

void TElementClasses::Init(std::string_view Text) {
    Clear();
    Append(Text, ssOuter);
}

std::string TElementClasses::ToString(TAttributeAreas Areas) {
    std::string text;
    for (TElementClass& item : Items) {
        if (item.Used || !InAreas(item.Area, Areas)) continue;
        text += (text.empty() ? "" : " ") + item.Name;
        item.Used = true;
    }
    return text;
}

std::string TElementClasses::ToFullString(TAttributeAreas Areas) {
    const std::string names = ToString(Areas);
    return names.empty() ? names : "class=" + kvWebElements::Attr(names);
}

std::string TkvwScope::ToString(TAttributeAreas Areas, bool WithSpace) {
    std::string text = Classes.ToFullString(Areas);
    const std::string attributes = Attributes.ToString(Areas);
    if (!attributes.empty()) text += (text.empty() ? "" : " ") + attributes;
    if (WithSpace && !text.empty()) text = " " + text;
    return text;
}

// --- element renderer registries -----------------------------------------------------------------

TkvwElementRendererClass TkvwElementRenderer::StaticClass() {
    static const TkvwElementRendererClassInfo info{
        "TkvwElementRenderer", [](TkvwRenderer* R, TkvwElementRendererRegister* G) -> std::unique_ptr<TkvwElementRenderer> {
            return std::make_unique<TkvwElementRenderer>(R, G);
        }};
    return &info;
}

TkvwElementRenderers::TkvwElementRenderers() {
    auto entry = std::make_unique<TkvwElementRendererRegister>();
    entry->ElementClass = TkvwElement::StaticClass();
    entry->RendererClass = TkvwElementRenderer::StaticClass();
    Add(std::move(entry));
}

TkvwElementRendererRegister* TkvwElementRenderers::Find(TkvwElementClass ElementClass) const {
    for (TkvwElementRendererRegister* entry : *this)
        if (entry->ElementClass == ElementClass) return entry;
    return nullptr;
}

TkvwElementRendererRegister* TkvwElementRenderers::FindByParents(TkvwElementClass ElementClass) const {
    for (TkvwElementClass c = ElementClass; c; c = c->Parent)
        if (TkvwElementRendererRegister* entry = Find(c)) return entry;
    return nullptr;
}

namespace {
thread_local bool gFillingRegistry = false;
} // namespace

bool kvWebElements::FillRegistry(TkvwElementRenderers& Registry, void (*RegisterElements)(TkvwElementRenderers&)) {
    gFillingRegistry = true;
    {
        const rtl::TScopeExit filled([]() noexcept { gFillingRegistry = false; });
        RegisterElements(Registry);
    }
    return true;
}

TkvwElementRendererRegister* TkvwElementRenderers::RegisterRenderer(TkvwElementClass ElementClass,
                                                                    TkvwElementRendererClass RendererClass,
                                                                    bool ReplaceIfExists) {
    if (kvWebElements::Renderers().Started() && !gFillingRegistry)
        throw EkvException("Once web app started you can't register Renderer");
    if (!ElementClass || !ElementClass->InheritsFrom(TkvwElement::StaticClass()))
        throw EkvException("Element should inherited from THTML");
    if (!RendererClass) throw EkvException("Renderer should inherited from TkvwElementRenderer");
    auto entry = std::make_unique<TkvwElementRendererRegister>();
    entry->ElementClass = ElementClass;
    entry->RendererClass = RendererClass;
    entry->Extensions = ElementClass->Extensions();
    TkvwElementRendererRegister* made = entry.get();
    if (TkvwElementRendererRegister* old = Find(ElementClass)) {
        if (!ReplaceIfExists)
            throw EkvException("You can't re-register same class: " + ElementClass->Name + " with " +
                               RendererClass->Name);
        const Int64 index = IndexOf(old);
        entry->Index = static_cast<Integer>(index);
        SetItems(index, std::move(entry));
        return made;
    }
    entry->Index = static_cast<Integer>(Count());
    Add(std::move(entry));
    return made;
}

Integer TkvwElementRenderers::Replace(TkvwElementClass ElementClass, TkvwElementRendererClass ReplaceWith) {
    TkvwElementRendererRegister* entry = Find(ElementClass);
    if (!entry)
        throw EkvException("Cannot replace renderer for " + (ElementClass ? ElementClass->Name : std::string()));
    entry->RendererClass = ReplaceWith;
    return static_cast<Integer>(IndexOf(entry));
}

// --- element renderers --------------------------------------------------------------------------

void TkvwElementRenderer::Render(TkvwElement* Element, TkvwContext& Ctx) {
    TkvwScope scope(Element);
    CollectAttributes(scope, Ctx);
    TkvwElementRenderer* parent = Ctx.ParentRenderer;
    if (parent) parent->DoEnterChildRender(scope, Ctx);
    DoEnterRender(scope, Ctx);
    DoInnerRender(scope, Ctx);
    DoLeaveRender(scope, Ctx);
    if (parent) parent->DoLeaveChildRender(scope, Ctx);
}

void TkvwElementRenderer::CollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Attributes.AddIf(!Scope.Element->ID.empty(), "id", Scope.Element->ID, ssInner);
    Scope.Attributes.AddIf(!Scope.Element->Name.empty(), "name", Scope.Element->Name, ssInner);
    DoCollectAttributes(Scope, Ctx);
}

void TkvwElementRenderer::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    if (CanRenderChilds()) RenderChilds(Scope, Ctx);
}

void TkvwElementRenderer::RenderChilds(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvwContext inner = Ctx;
    inner.ParentRenderer = this;
    std::vector<TkvwElement*> byPriority[3]; // start, normal, end
    for (TkvwElement* child : *Scope.Element) {
        if (child->Kind.Contains(elInternal)) continue;
        const size_t slot = child->Priority == priorityStart ? 0 : child->Priority == priorityEnd ? 2 : 1;
        byPriority[slot].push_back(child);
    }
    for (const auto& children : byPriority)
        for (TkvwElement* child : children)
            child->Render(inner);
}

// --- renderers ------------------------------------------------------------------------------------

void TkvwRenderer::Created() {
    TkvwObject::Created();
    Require<TWebElements_Library>();
}

std::unique_ptr<TkvwElementRenderer> TkvwRenderer::CreateRenderer(TkvwElementClass ElementClass) {
    TkvwElementRendererRegister* entry = ElementRenderers().FindByParents(ElementClass);
    if (!entry || !entry->RendererClass) return nullptr;
    return entry->RendererClass->Factory(this, entry);
}

TkvwRendererRegister* TkvwRenderers::RegisterRenderer(const std::string& Name, TkvwRendererClass RendererClass) {
    if (Started()) throw EkvException("Once web app started you can't register Renderer");
    if (!RendererClass) throw EkvException("RendererClass is null to register");
    auto entry = std::make_unique<TkvwRendererRegister>();
    entry->SetName(Name);
    entry->RendererClass = RendererClass;
    TkvwRendererRegister* made = entry.get();
    Add(std::move(entry));
    if (!FCurrent) FCurrent = made;
    return made;
}

TkvwRendererRegister* TkvwRenderers::FindBy(TkvwRendererClass RendererClass) const {
    for (TkvwRendererRegister* entry : *this)
        if (entry->RendererClass == RendererClass) return entry;
    return nullptr;
}

void TkvwRenderers::Switch(const std::string& Name) {
    TkvwRendererRegister* entry = Find(Name);
    if (!entry) throw EkvException("Renderer " + Name + " not exists");
    FCurrent = entry;
}

void TkvwRenderers::Switch(TkvwRendererClass RendererClass) {
    TkvwRendererRegister* entry = FindBy(RendererClass);
    if (!entry)
        throw EkvException("Renderer " + (RendererClass ? RendererClass->Name : std::string()) + " not registered");
    FCurrent = entry;
}

namespace kvWebElements {

TkvwRenderers& Renderers() {
    static TkvwRenderers renderers;
    return renderers;
}

} // namespace kvWebElements
