#pragma once

// Renderers (a topic header of kvWebElements.h): the registry of renderers, the
// per-class registries of element renderers and their lookup by ancestors,
// render scopes with attributes and classes, the plain and HTML renderers,
// the unit's string functions and the value types of element classes.

#include "base/web/kvWebElementsLibraries.h"

class TmodWebModule;
class TkvwScope;
class TkvwElementRenderer;
class TkvwElementRendererRegister;

// --- value types ---------------------------------------------------------------------------

enum TItemStyle : int {
    styleUndefined,
    stylePrimary,
    styleSecondary,
    styleSuccess,
    styleDanger,
    styleWarning,
    styleInfo,
    styleLight,
    styleDark,
    styleLink,
    styleNone
};
enum TTheme : int { themeUndefined, themeLight, themeDark };
enum TkvwShadow : int { shadowUndefined, shadowHairline, shadowThin, shadowThick, shadowEnd, ShadowBottom };
enum TkvwAlign : int { alDefault, alFirst, alCenter, alStreach, alLast };
enum TkvwJustify : int { jstDefault, jstStart, jstCenter, ralBetween, jstAround, jstEvenly, jstEnd };
enum TkvwFixed : int { fixedNone, fixedTop, fixedBottom, fixedStart, fixedEnd };
enum TkvwSticky : int { stickyNone, stickyTop, stickyBottom };
enum TkvwBindAction : int { bindNone, bindVisible, bindEnabled };

struct TkvwBind {
    TkvwBindAction Action = bindNone;
    std::string Group;
    std::string Name;
};

using TGap = Integer;      // 0..5
using TColCount = Integer; // 0..12
using TWidth = Integer;    // 0..6
enum TWidthSize : int { szUndefined, szExtraSmall, szVerySmall, szSmall, szMedium, szLarge, szVeryLarge, szExtraLarge };
enum TColSizeKind : uint8_t { cskUndefined, cskNumber, cskAuto, cskFit, cskMax };

struct TColSize {
    TColSizeKind Kind = cskUndefined;
    uint8_t Columns = 0; // 0..12
    TWidthSize Max = szUndefined;

    TColSize() = default;
    TColSize(Integer N) : Kind(cskNumber), Columns(static_cast<uint8_t>(N)) {}
    TColSize(TWidthSize W) : Kind(cskMax), Columns(12), Max(W) {}
    TColSize(TColSizeKind K) : Kind(K) {}
    explicit operator bool() const { return Kind != cskUndefined; }
    Integer AsInteger() const { return Columns; }
};

// Sides in field order; -1 is not set.
struct TkvwBounding {
    double Top = -1;
    double Bottom = -1;
    double Right = -1;
    double Left = -1;

    TkvwBounding() = default;
    TkvwBounding(double All) : Top(All), Bottom(All), Right(All), Left(All) {}
    void SetTopBottom(double V) { Top = Bottom = V; }
    void SetLeftRight(double V) { Left = Right = V; }
    Integer AsInteger() const;
    double AsReal() const { return Left; }
    // "2"; "1 3" (top, left) when top = bottom and left = right; else all four.
    std::string ToString() const;
};

enum TImageLocationType : int { imgSymbol, imgPath, imgMemory };

class TImageLocation {
public:
    void SetSymbol(const std::string& S);
    void SetPath(const std::string& S);
    void SetData(TBytes Bytes) { FData = std::move(Bytes); }
    std::string GetSymbol() const { return FLocation == imgSymbol ? FValue : std::string(); }
    std::string GetPath() const { return FLocation == imgPath ? FValue : std::string(); }
    void LoadFromFile(const std::string& FileName);
    TImageLocationType Location() const { return FLocation; }
    const TBytes& Data() const { return FData; }
    const std::string& ContentType() const { return FContentType; }
    TDateTime FileDate() const { return FFileDate; }

private:
    TImageLocationType FLocation = imgSymbol;
    std::string FValue;
    TBytes FData;
    std::string FContentType;
    TDateTime FFileDate;
};

class TTableWriter : public TkvObject {
public:
    std::string ClassName() const override { return "TTableWriter"; }
};

// --- attributes, classes, scopes ---------------------------------------------------------

enum TAttributeArea : int { ssOuter, ssInner };
using TAttributeAreas = TSet<TAttributeArea, 2>; // empty: both

class TkvwAttribute : public TkvNameValueObject {
public:
    std::string ClassName() const override { return "TkvwAttribute"; }
    bool IsProperty = false;
    TAttributeArea Area = ssOuter;
    bool Used = false;
    // The value's parts split at Separators (quoted parts kept whole).
    std::unique_ptr<TStringList> CreateSubValues(std::string_view Separators) const;
};

class TkvwAttributes : public TkvNameValueObjectList<TkvwAttribute> {
public:
    std::string ClassName() const override { return "TkvwAttributes"; }

    TkvwAttribute* Add(const std::string& Name, const std::string& Value, TAttributeArea Area = ssOuter);
    TkvwAttribute* AddIf(bool Condition, const std::string& Name, const std::string& Value,
                         TAttributeArea Area = ssOuter);
    TkvwAttribute* AddProp(const std::string& Name, TAttributeArea Area = ssOuter);
    void Delete(const std::string& Name);
    void Append(const TkvwAttributes& Other);
    std::string GetText();
    bool HaveSubValue(const std::string& Name, const std::string& Value, std::string_view Separators = " ") const;
    bool SetSubValue(const std::string& Name, const std::string& Value, std::string_view Separators = " ");
    bool UnsetSubValue(const std::string& Name, const std::string& Value, std::string_view Separators = " ");
    // The attributes of Areas not yet written: "id" first, then in list
    // order; values escaped and in double quotes; each written one is Used.
    std::string ToString(TAttributeAreas Areas = {});
};

struct TElementClass {
    std::string Name;
    TAttributeArea Area = ssOuter;
    bool Used = false;
};

class TElementClasses {
public:
    TElementClasses() = default;
    TElementClasses(std::string_view Text) { Append(Text, ssOuter); }
    TElementClasses(const char* Text) : TElementClasses(std::string_view(Text)) {}

    std::vector<TElementClass> Items;

    // Raises "Classs.Add needs a name" for an empty name.
    Integer Add(const std::string& Name, TAttributeArea Area = ssOuter);
    Integer Add(const TElementClass& Class);
    Integer AddIf(const std::string& Name, TAttributeArea Area = ssOuter);
    Integer AddIf(bool Condition, const std::string& Name, TAttributeArea Area = ssOuter);
    void Append(std::string_view Text, TAttributeArea Area = ssOuter);
    void Append(const TElementClasses& Other);
    void Remove(const std::string& Name);
    bool Exists(const std::string& Name) const { return IndexOf(Name) >= 0; }
    Integer IndexOf(const std::string& Name) const;
    void Clear() { Items.clear(); }
    void Init(std::string_view Text);
    // The names of Areas not yet written, joined by blanks; they become Used.
    std::string ToString(TAttributeAreas Areas = {});
    std::string ToFullString(TAttributeAreas Areas = {});

    friend TElementClasses operator+(TElementClasses Left, const std::string& Name) {
        Left.Add(Name);
        return Left;
    }
    friend TElementClasses operator-(TElementClasses Left, const std::string& Name) {
        Left.Remove(Name);
        return Left;
    }
};

enum TkvwScopeState : int { sstSize };
using TkvwScopeStates = TSet<TkvwScopeState, 1>;

// What is collected for one element being rendered.
class TkvwScope : public TkvObject {
public:
    explicit TkvwScope(TkvwElement* AElement) : Element(AElement) {}
    std::string ClassName() const override { return "TkvwScope"; }

    TkvwElement* Element;
    TkvwAttributes Attributes;
    TElementClasses Classes;
    TElementClasses WrapClasses;
    TkvwScopeStates State;

    // class="..." then the attributes, of Areas; WithSpace puts one blank
    // in front of a text that is not empty.
    std::string ToString(TAttributeAreas Areas, bool WithSpace);
    std::string ToString(bool WithSpace) { return ToString({}, WithSpace); }
    std::string ToString() { return ToString({}, false); }
};

// --- element renderers and their registries ----------------------------------------------

struct TkvwElementRendererClassInfo {
    std::string Name;
    std::function<std::unique_ptr<TkvwElementRenderer>(TkvwRenderer*, TkvwElementRendererRegister*)> Factory;
};
using TkvwElementRendererClass = const TkvwElementRendererClassInfo*;

namespace kvWebElements {

template <typename T>
std::unique_ptr<TkvwElementRenderer> MakeElementRenderer(TkvwRenderer* Renderer,
                                                         TkvwElementRendererRegister* Register) {
    return std::make_unique<T>(Renderer, Register);
}

} // namespace kvWebElements

// As KVW_EXTERN_ELEMENT_FACTORY, for a header's list of element renderer classes.
#define KVW_EXTERN_ELEMENT_RENDERER_FACTORY(Class)                                                                     \
    extern template std::unique_ptr<TkvwElementRenderer> kvWebElements::MakeElementRenderer<Class>(                    \
        TkvwRenderer*, TkvwElementRendererRegister*);
#define KVW_ELEMENT_RENDERER_FACTORY_INSTANCE(Class)                                                                   \
    template std::unique_ptr<TkvwElementRenderer> kvWebElements::MakeElementRenderer<Class>(                           \
        TkvwRenderer*, TkvwElementRendererRegister*);

#define KVW_ELEMENT_RENDERER_CLASS(Class, NameText, Base)                                                        \
public:                                                                                                          \
    Class(TkvwRenderer* ARenderer, TkvwElementRendererRegister* ARegister) : Base(ARenderer, ARegister) {}       \
    static TkvwElementRendererClass StaticClass() {                                                              \
        static const TkvwElementRendererClassInfo info{NameText, &kvWebElements::MakeElementRenderer<Class>};   \
        return &info;                                                                                            \
    }                                                                                                            \
    std::string ClassName() const override { return NameText; }

class TkvwElementRendererRegister : public TObject {
public:
    std::string ClassName() const override { return "TkvwElementRendererRegister"; }
    Integer Index = 0;
    TkvwElementClass ElementClass = nullptr;
    TkvwElementRendererClass RendererClass = nullptr;
    TElementExtensions Extensions;
};

// Element classes and the renderers that draw them; starts with
// TkvwElement drawn by TkvwElementRenderer.
class TkvwElementRenderers : public TkvObjectList<TkvwElementRendererRegister> {
public:
    TkvwElementRenderers();
    std::string ClassName() const override { return "TkvwElementRenderers"; }

    TkvwElementRendererRegister* Find(TkvwElementClass ElementClass) const;
    // The class's register, else its nearest ancestor's.
    TkvwElementRendererRegister* FindByParents(TkvwElementClass ElementClass) const;
    TkvwElementRendererRegister* RegisterRenderer(TkvwElementClass ElementClass, TkvwElementRendererClass RendererClass,
                                                  bool ReplaceIfExists = false);
    template <typename TElement, typename TRenderer> TkvwElementRendererRegister* RegisterRenderer(bool Replace = false) {
        return RegisterRenderer(TElement::StaticClass(), TRenderer::StaticClass(), Replace);
    }
    // "Cannot replace renderer for <class>" when the class has no register.
    Integer Replace(TkvwElementClass ElementClass, TkvwElementRendererClass ReplaceWith);
};

// Draws one element: collects its attributes into a scope, writes its
// markup and renders its children.
class TkvwElementRenderer : public TObject {
public:
    TkvwElementRenderer(TkvwRenderer* ARenderer, TkvwElementRendererRegister* ARegister)
        : FRenderer(ARenderer), FRendererRegister(ARegister) {}
    static TkvwElementRendererClass StaticClass();
    std::string ClassName() const override { return "TkvwElementRenderer"; }

    TkvwRenderer* Renderer() const { return FRenderer; }
    TkvwElementRendererRegister* RendererRegister() const { return FRendererRegister; }

    void Render(TkvwElement* Element, TkvwContext& Ctx);
    void CollectAttributes(TkvwScope& Scope, TkvwContext& Ctx);
    // The children by priority (start, normal, end), internal ones left out.
    void RenderChilds(TkvwScope& Scope, TkvwContext& Ctx);
    virtual bool CanRenderChilds() { return true; }
    virtual void AddHead(TkvwScope& /*Scope*/, TkvwContext& /*Ctx*/) {}

protected:
    virtual void DoEnterChildRender(TkvwScope& /*Scope*/, TkvwContext& /*Ctx*/) {}
    virtual void DoLeaveChildRender(TkvwScope& /*Scope*/, TkvwContext& /*Ctx*/) {}
    virtual void DoEnterOuterRender(TkvwScope& /*Scope*/, TkvwContext& /*Ctx*/) {}
    virtual void DoLeaveOuterRender(TkvwScope& /*Scope*/, TkvwContext& /*Ctx*/) {}
    virtual void DoCollectAttributes(TkvwScope& /*Scope*/, TkvwContext& /*Ctx*/) {}
    virtual void DoEnterRender(TkvwScope& /*Scope*/, TkvwContext& /*Ctx*/) {}
    virtual void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx);
    virtual void DoLeaveRender(TkvwScope& /*Scope*/, TkvwContext& /*Ctx*/) {}

private:
    TkvwRenderer* FRenderer;
    TkvwElementRendererRegister* FRendererRegister;
};

// --- renderers -------------------------------------------------------------------------------

namespace kvWebElements {

// Runs a renderer class's RegisterElements on its own registry, once, when
// the registry is first used (also after the registries froze).
bool FillRegistry(TkvwElementRenderers& Registry, void (*RegisterElements)(TkvwElementRenderers&));

} // namespace kvWebElements

class TkvwObject : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvwObject"; }
};

struct TkvwRendererClassInfo {
    std::string Name;
    std::function<std::unique_ptr<TkvwRenderer>(TmodWebModule*)> Factory;
    std::function<TkvwElementRenderers&()> ElementRenderers;
};
using TkvwRendererClass = const TkvwRendererClassInfo*;

// Declares a renderer class whose element-renderer registry is its own,
// filled by its RegisterElements on first use.
#define KVW_RENDERER_CLASS(Class, NameText)                                                                        \
public:                                                                                                          \
    static TkvwElementRenderers& ClassElementRenderers() {                                                       \
        static TkvwElementRenderers registry;                                                                    \
        static const bool filled = kvWebElements::FillRegistry(registry, &Class::RegisterElements);              \
        (void)filled;                                                                                            \
        return registry;                                                                                         \
    }                                                                                                            \
    static TkvwRendererClass StaticClass() {                                                                     \
        static const TkvwRendererClassInfo info{                                                                 \
            NameText, [](TmodWebModule* M) -> std::unique_ptr<TkvwRenderer> { return rtl::New<Class>(M); },      \
            [] () -> TkvwElementRenderers& { return ClassElementRenderers(); }};                                  \
        return &info;                                                                                            \
    }                                                                                                            \
    TkvwElementRenderers& ElementRenderers() const override { return ClassElementRenderers(); }                  \
    std::string ClassName() const override { return NameText; }

// The renderer of one request.
class TkvwRenderer : public TkvwObject {
public:
    explicit TkvwRenderer(TmodWebModule* AModule) : FModule(AModule) {}
    std::string ClassName() const override { return "TkvwRenderer"; }
    // Requires the unit's own client library.
    void Created() override;

    TmodWebModule* Module() const { return FModule; }
    TkvwRequires& Requires() { return FRequires; }
    TkvwAttributes& Params() { return FParams; }
    Integer RendererID = 0;

    virtual TkvwElementRenderers& ElementRenderers() const = 0;
    std::unique_ptr<TkvwElementRenderer> CreateRenderer(TkvwElementClass ElementClass);
    std::unique_ptr<TkvwElementRenderer> CreateRenderer(const TkvwElement* Element) {
        return CreateRenderer(Element->ElementClass());
    }
    template <typename TLibrary> void Require() { FRequires.Use<TLibrary>(); }
    void BeginRender() { DoBeginRender(); }
    void EndRender() { DoEndRender(); }
    virtual void AddHead(TkvwContext& /*Ctx*/) {}
    static void RegisterElements(TkvwElementRenderers& /*Registry*/) {}

protected:
    virtual void DoBeginRender() {}
    virtual void DoEndRender() {}

private:
    TmodWebModule* FModule;
    TkvwRequires FRequires;
    TkvwAttributes FParams;
};

class TkvwRendererRegister : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvwRendererRegister"; }
    TkvwRendererClass RendererClass = nullptr;
};

// The registry of renderers of the process; frozen once a web module starts.
class TkvwRenderers : public TkvNamedObjectList<TkvwRendererRegister> {
public:
    std::string ClassName() const override { return "TkvwRenderers"; }

    TkvwRendererRegister* Current() const { return FCurrent; }
    bool Started() const { return FStarted.load(); }
    void SetStarted(bool Value) { FStarted = Value; }

    // Refused once started; the first register becomes current.
    TkvwRendererRegister* RegisterRenderer(const std::string& Name, TkvwRendererClass RendererClass);
    TkvwRendererRegister* FindBy(TkvwRendererClass RendererClass) const;
    void Switch(const std::string& Name);
    void Switch(TkvwRendererClass RendererClass);

private:
    TkvwRendererRegister* FCurrent = nullptr;
    std::atomic<bool> FStarted{false};
};

// Renders every element as its children: no markup of its own.
class TkvwPlainRenderer : public TkvwRenderer {
    KVW_RENDERER_CLASS(TkvwPlainRenderer, "TkvwPlainRenderer")
public:
    using TkvwRenderer::TkvwRenderer;
};

namespace kvWebElements {

TkvwRenderers& Renderers();

std::string DirectionToStr(TDirection D);
std::string BindActionToStr(TkvwBindAction A);
std::string ThemeToStr(TTheme T);
std::string SQ(std::string_view S);
std::string DQ(std::string_view S);
// "&", the double quote and "<" as entities: safe inside a quoted attribute.
std::string EscapeAttr(std::string_view S);
// "&", "<" and ">" as entities: safe as element text.
std::string EscapeHTML(std::string_view S);
std::string Attr(std::string_view S);
std::string Attr(Integer N);
std::string NV(std::string_view Name, std::string_view Value);
std::string NV(std::string_view Name, std::string_view Value, std::string_view Default);
std::string AddIf(std::string_view S, std::string_view Suffix);
TkvwElementKinds When(bool Condition, TkvwElementKind Kind);
// The text as a JSON string, quotes included.
std::string JsonString(std::string_view S);
// JsonString with "<" and ">" written as \u003c and \u003e: a JSON or
// JavaScript string that cannot end or open anything inside a script element.
std::string ScriptJsonString(std::string_view S);
// Every "</script" (in any letter case) as "<\/script": text that stays inside
// the script element it is written into.
std::string EscapeScriptEnd(std::string_view S);

} // namespace kvWebElements

template <typename TLibrary> void TkvwContext::Require(Integer) const {
    if (FRenderer) FRenderer->template Require<TLibrary>();
}
