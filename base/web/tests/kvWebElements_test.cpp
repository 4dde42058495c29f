// The element tree, renderers, scopes and libraries, rendered into memory.

#include "base/web/tests/kvWebTesting.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using kvwtest::TPage;

namespace {

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa". Where the text must appear exactly once, a plain find would not notice a second
// copy.
size_t Occurrences(const std::string& Text, const std::string& Part) {
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1))
        ++count;
    return count;
}

} // namespace

// Builds main > box > list > item, where only list and item carry a route name, then looks routes
// up from different starting elements. A lookup passes through children without a name but stops
// at the first named level, so each call resolves a single step of a path.
TEST(kvWebElementsTree, RoutesAreFoundThroughRoutelessChildrenAndEndRoutes) {
    TPage page;
    TkvwElement* main = page.Schema->Document()->Body()->Main();
    auto* box = TkvwElement::New<THTML::THTMLElement>(main, TkvwElementKinds{});
    auto* list = TkvwElement::New<TkvwSchema::TElement>(box, "list");
    auto* item = TkvwElement::New<TkvwSchema::TElement>(list, "item");
    // The body, content and main parts and the box have no route: the list
    // answers right under the schema.
    EXPECT_EQ(page.Schema->FindByRoute("LIST"), list);
    // The upper-case lookup above shows that names match without regard to case.
    EXPECT_EQ(page.Schema->FindByRoute("item"), nullptr); // below a routed child
    EXPECT_EQ(list->FindByRoute("item"), item);
    EXPECT_EQ(item->GetPath(), "page/list/item");
    // An end route answers for whatever follows it: the unknown name "anything" resolves to the
    // list itself instead of null.
    list->EndRoute = true;
    EXPECT_EQ(list->FindByRoute("anything"), list);
    // The path is relative and leaves out the element it starts from, so "page/list/item" shrinks
    // to "item".
    EXPECT_EQ(item->GetPathTo(list), "item");
    // Elements without a route have nothing to match, so an empty name must give -1 and not the
    // index of such a child.
    EXPECT_EQ(page.Schema->IndexOfName(""), -1);
}

TEST(kvWebElementsTree, ExtensionsFillOnlyEmptyValuesFromTheSchemaCounter) {
    TPage page;
    TkvwElement* main = page.Schema->Document()->Body()->Main();
    // Six handles are drawn first so that the generated ID shows where its number comes from: the
    // input gets the seventh value, "input-7". A counter kept per class or per element would give
    // another number.
    for (int i = 0; i < 6; ++i)
        (void)page.Schema->NewHandle();
    auto* input = TkvwElement::New<kvwtest::TInput>(main, TkvwElementKinds{});
    auto* named = TkvwElement::New<kvwtest::TInput>(main, TkvwElementKinds{});
    // A value set by hand must survive rendering; only the input whose ID is still empty gets a
    // generated one.
    named->ID = "mine";
    page.Render();
    EXPECT_EQ(input->ID, "input-7");
    EXPECT_EQ(named->ID, "mine");
    EXPECT_EQ(kvwtest::TInput::StaticClass()->ShortName(), "Input");
    // Extensions belong to the class, not to one element: routes carry the route extension, while
    // TTag has no ID extension.
    EXPECT_TRUE(TkvwSchema::TRoute::StaticClass()->Extensions().Contains(TRoute_Extension));
    EXPECT_FALSE(kvwtest::TTag::StaticClass()->Extensions().Contains(TID_Extension));
}

// The library's classes have their virtual constructors made in one source
// of the library; a class declared elsewhere (the test's TTag) gets its own.
TEST(kvWebElementsTree, VirtualConstructorsMakeTheClassTheyDescribe) {
    const TkvwElementClass classes[] = {
        THTML::TInput::StaticClass(),  THTML::TCard::StaticClass(),
        TLangDropdown::StaticClass(),  THTML::TCompose::TInner::StaticClass(),
        THTML::TJSFile::StaticClass(), TkvwSchema::TRoute::StaticClass(),
        TkvwAuthForm::StaticClass(),   kvwtest::TTag::StaticClass(),
    };
    TPage page;
    TkvwElement* main = page.Schema->Document()->Body()->Main();
    for (TkvwElementClass elementClass : classes) {
        SCOPED_TRACE(elementClass->Name);
        // Add receives only the class description, so the element has to come from that
        // description's factory. The checks below confirm the exact class and also that the new
        // element is attached: parent, schema and last place among main's children.
        TkvwElement* made = main->Add(elementClass);
        EXPECT_EQ(made->ElementClass(), elementClass);
        EXPECT_EQ(made->ClassName(), elementClass->Name);
        EXPECT_EQ(made->Parent(), main);
        EXPECT_EQ(made->Schema(), page.Schema.get());
        EXPECT_EQ(main->Last(), made);
    }
    // With no factory there is nothing for Add to call, so adding a schema as a child has to
    // throw.
    EXPECT_EQ(THTML::StaticClass()->Factory, nullptr); // a schema is made by its web
    EXPECT_THROW(main->Add(THTML::StaticClass()), EkvException);
}

TEST(kvWebElementsRender, ElementRendererClassesMakeTheirRenderer) {
    const TkvwElementRendererClass classes[] = {
        TkvwHTMLRenderer::TDocument::StaticClass(),
        TkvwHTMLRenderer::TCSSFile::StaticClass(),
        kvwtest::TTagRenderer::StaticClass(),
    };
    auto renderer = rtl::New<kvwtest::TTestRenderer>(nullptr);
    for (TkvwElementRendererClass rendererClass : classes) {
        SCOPED_TRACE(rendererClass->Name);
        // The factory hands ownership to the caller, while the new object only points back to its
        // renderer. Each one is destroyed at the end of its pass, before the shared renderer goes.
        std::unique_ptr<TkvwElementRenderer> made = rendererClass->Factory(renderer.get(), nullptr);
        EXPECT_EQ(made->ClassName(), rendererClass->Name);
        EXPECT_EQ(made->Renderer(), renderer.get());
    }
}

TEST(kvWebElementsTree, ARenderErrorCarriesThePrefixOfEveryEnclosingElement) {
    TPage page;
    TkvwElement::New<kvwtest::TBoom>(page.Schema->Document()->Body()->Main(), TkvwElementKinds{});
    try {
        page.Render();
        // FAIL returns from the test and throws nothing by default, so the handler below sees only
        // what Render threw.
        FAIL() << "no error";
    } catch (const std::exception& E) {
        const std::string text = E.what();
        // Each level puts its own prefix in front as the error travels outwards, so the outermost
        // element comes first. The two searches leave open which elements stand between the body
        // and TBoom.
        EXPECT_NE(text.find("Error in THTML.TDocument: Error in THTML.TBody: "), std::string::npos) << text;
        EXPECT_NE(text.find("Error in TBoom: boom"), std::string::npos) << text;
    }
}

TEST(kvWebElementsTree, TranslationsFallBackToTheDefaultThenTheID) {
    // The loaded languages are shared by the whole process. Clearing them here and again at the
    // end keeps this test independent of the others.
    kvWebElements::ResetLanguages();
    // With no languages loaded an empty default comes back as it is. After InitLanguages the same
    // call gives the ID "x", as checked further down.
    EXPECT_EQ(kvWebElements::_T("x", "en", ""), "");
    kvtest::TempDir dir;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before InitLanguages reads it.
    std::ofstream(dir.File("ar.json")) << R"({"hello": "مرحبا"})";
    std::ofstream(dir.File("ar.shop.json")) << R"({"cart": "السلة"})";
    // A file that cannot be parsed must not stop the loading; lookups in that language then fall
    // back to the default or the ID.
    std::ofstream(dir.File("en.json")) << "not json";
    kvWebElements::InitLanguages(dir.Path().string() + "/");
    EXPECT_EQ(kvWebElements::_T("hello", "ar", "Hello"), "مرحبا");
    // The language key is the file name without ".json", so "ar.shop" is a set of its own beside
    // "ar".
    EXPECT_EQ(kvWebElements::_T("cart", "ar.shop", ""), "السلة");
    EXPECT_EQ(kvWebElements::_T("x", "en", ""), "x");
    EXPECT_EQ(kvWebElements::_T("x", "en", "X"), "X");
    kvWebElements::ResetLanguages();
}

TEST(kvWebElementsScopes, EachAttributeAndClassIsWrittenOncePerScope) {
    TkvwScope scope(nullptr);
    scope.Attributes.Add("id", "a1", ssInner);
    scope.Attributes.Add("title", "outer", ssOuter);
    scope.Attributes.AddProp("hidden", ssInner);
    scope.Classes.Add("wrap", ssOuter);
    scope.Classes.Add("btn", ssInner);
    // Writing marks each item as used, and used items are skipped from then on. The outer call
    // takes "wrap" and "title", the inner one takes the rest, and the unfiltered call after them
    // finds nothing left. The second argument decides whether a leading space is written, and only
    // when there is something to follow it is that useful.
    EXPECT_EQ(scope.ToString({ssOuter}, false), "class=\"wrap\" title=\"outer\"");
    EXPECT_EQ(scope.ToString({ssInner}, true), " class=\"btn\" id=\"a1\" hidden");
    EXPECT_EQ(scope.ToString(), "");

    // A property is a bare name until it has a value.
    TkvwAttributes attributes;
    attributes.AddProp("checked");
    EXPECT_EQ(attributes.ToString(), "checked");
    // The previous ToString marked the attribute as used; clearing the flag lets it print again,
    // now with its value.
    attributes.Find("checked")->Used = false;
    attributes.Add("checked", "yes");
    EXPECT_EQ(attributes.ToString(), "checked=\"yes\"");

    // Outside text cannot leave its attribute.
    TkvwAttributes hostile;
    hostile.Add("value", "\"><script>alert(1)</script>");
    // The quote and "<" are escaped, while ">" stays because it cannot end a quoted value. Element
    // text differs: the title test expects "&gt;".
    EXPECT_EQ(hostile.ToString(), "value=\"&quot;>&lt;script>alert(1)&lt;/script>\"");

    TElementClasses classes("btn big");
    classes.Items[0].Used = true;
    // The string was split into "btn" at 0 and "big" at 1. Adding "Btn" matches the first without
    // regard to case, so its index is returned, no duplicate appears, and its used mark is cleared
    // so that it is written again.
    EXPECT_EQ(classes.Add("Btn"), 0);
    EXPECT_FALSE(classes.Items[0].Used);
    EXPECT_THROW(classes.Add(""), EkvException);
}

TEST(kvWebElementsScopes, SubValuesAreSetOnceAndUnsetSafely) {
    TkvwAttributes attributes;
    attributes.Add("class", "a");
    // The result tells whether the list changed: true when "b" is appended after a space, false
    // when it is already there.
    EXPECT_TRUE(attributes.SetSubValue("class", "b"));
    EXPECT_EQ(attributes.Values("class"), "a b");
    EXPECT_FALSE(attributes.SetSubValue("class", "b"));
    EXPECT_EQ(attributes.Values("class"), "a b");
    // Removing from an attribute that does not exist counts as success, whereas a missing value in
    // an existing attribute, "zz" below, gives false.
    EXPECT_TRUE(attributes.UnsetSubValue("missing", "x"));
    EXPECT_TRUE(attributes.UnsetSubValue("class", "a"));
    EXPECT_EQ(attributes.Values("class"), "b");
    EXPECT_FALSE(attributes.UnsetSubValue("class", "zz"));
    // With auto-remove on, taking out the last value drops the attribute itself, so Find returns
    // null instead of an entry with an empty value.
    attributes.SetAutoRemove(true);
    EXPECT_TRUE(attributes.UnsetSubValue("class", "b"));
    EXPECT_EQ(attributes.Find("class"), nullptr);
}

TEST(kvWebElementsScopes, ChildrenRenderByPriorityAndBoundingsPrintShort) {
    TPage page;
    TkvwElement* main = page.Schema->Document()->Body()->Main();
    const struct {
        const char* Name;
        // The children are added out of order on purpose. The two with normal priority must keep
        // the order in which they were added, so the sorting has to be stable.
        TkvwPriority Priority;
    } children[] = {{"end", priorityEnd}, {"normal1", priorityNormal}, {"start", priorityStart}, {"normal2", priorityNormal}};
    for (const auto& c : children) {
        auto* tag = TkvwElement::New<kvwtest::TTag>(main, TkvwElementKinds{});
        tag->Name = c.Name;
        tag->Priority = c.Priority;
    }
    const std::string html = page.Render();
    // The angle brackets tie each search to text between tags, so the same word inside an
    // attribute does not count.
    const size_t start = html.find(">start<"), n1 = html.find(">normal1<"), n2 = html.find(">normal2<"),
                 end = html.find(">end<");
    ASSERT_NE(start, std::string::npos) << html;
    EXPECT_LT(start, n1);
    EXPECT_LT(n1, n2);
    EXPECT_LT(n2, end);

    // Four equal sides collapse to one number. Differing pairs print as vertical then horizontal,
    // the order of the CSS shorthand, so 1 and 3 give "1 3".
    EXPECT_EQ(TkvwBounding(2).ToString(), "2");
    TkvwBounding bounding;
    bounding.SetTopBottom(1);
    bounding.SetLeftRight(3);
    EXPECT_EQ(bounding.ToString(), "1 3");
}

TEST(kvWebElementsRenderers, TheDocumentWritesItsFrameEscapedWithTheLibrariesOnce) {
    TPage page;
    page.Schema->Document()->Title = "A & B <1>";
    page.Requires.push_back([](TkvwRenderer& R) {
        // Requiring a library twice must still load it once, since separate elements may each ask
        // for the same one.
        R.Require<TJQuery_Library>();
        R.Require<TJQuery_Library>();
    });
    const std::string html = page.Render(dirRightToLeft, "ar");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << html;
    EXPECT_NE(html.find("<html dir=\"rtl\" lang=\"ar\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<title>A &amp; B &lt;1&gt;</title>"), std::string::npos) << html;
    EXPECT_EQ(Occurrences(html, "jquery.min.js"), 1u) << html;
    EXPECT_NE(html.find("src=\"/assets/web-elements.js\""), std::string::npos) << html;
    // Local copies only: no network address and no integrity value.
    EXPECT_EQ(html.find("http"), std::string::npos) << html;
    EXPECT_EQ(html.find("integrity"), std::string::npos) << html;
}

TEST(kvWebElementsLibraries, SourcesKeepToTheirDirectionAndCopiesMustExist) {
    struct TRtlOnly_Library : TkvwLibrary {
        std::string ClassName() const override { return "TRtlOnly_Library"; }
        void Created() override {
            // A source with a direction is written only on pages of that direction; dirUndefined
            // puts it on every page. The same page is rendered both ways below to compare them.
            Sources().AddStyle(".rtl{}", "rtl-style", dirRightToLeft);
            Sources().AddStyle(".any{}", "any-style", dirUndefined);
        }
    };
    // The class name loses its leading "T" and, where present, the "_Library" ending.
    EXPECT_EQ(TkvwLibrary::NameOfClass("TJQuery_Library"), "JQuery");
    EXPECT_EQ(TkvwLibrary::NameOfClass("TThing"), "Thing");

    TPage page;
    page.Requires.push_back([](TkvwRenderer& R) { R.Require<TRtlOnly_Library>(); });
    const std::string ltr = page.Render(dirLeftToRight);
    EXPECT_EQ(ltr.find(".rtl{}"), std::string::npos);
    EXPECT_NE(ltr.find(".any{}"), std::string::npos);
    EXPECT_NE(page.Render(dirRightToLeft).find(".rtl{}"), std::string::npos);

    EXPECT_THROW(kvWebElements::Libraries().RegisterLibrary<TRtlOnly_Library>(1), EkvException);
    try {
        kvWebElements::Libraries().RegisterLibrary<TJQuery_Library>(0);
        FAIL();
    } catch (const EkvException& E) {
        EXPECT_STREQ(E.what(), "TJQuery_Library is already registered");
    }

    // An online source without a copy in the assets folder or the program.
    struct TMissing_Library : TkvwLibrary {
        std::string ClassName() const override { return "TMissing_Library"; }
        // Adding the source does not fail by itself; the missing copy is reported when the page is
        // rendered.
        void Created() override { Sources().Add(stScript, "https://cdn.example/lib/", "nowhere.min.js", {}); }
    };
    TPage missing;
    missing.Requires.push_back([](TkvwRenderer& R) { R.Require<TMissing_Library>(); });
    try {
        missing.Render();
        FAIL() << "rendered without a copy";
    } catch (const std::exception& E) {
        // The message is searched for and not compared whole, because rendering errors gain
        // prefixes from the enclosing elements.
        EXPECT_NE(std::string(E.what()).find("Library file is missing: nowhere.min.js"), std::string::npos) << E.what();
    }
}

TEST(kvWebElementsRenderers, RegistriesRefuseLateAndRepeatedRegistrations) {
    // A local registry keeps these registrations out of the one shared by the process.
    TkvwElementRenderers registry;
    registry.RegisterRenderer<kvwtest::TTag, kvwtest::TTagRenderer>();
    try {
        registry.RegisterRenderer<kvwtest::TTag, kvwtest::TTagRenderer>();
        FAIL();
    } catch (const EkvException& E) {
        EXPECT_STREQ(E.what(), "You can't re-register same class: TTag with TTagRenderer");
    }
    // Passing true allows the repeated registration. The extra parentheses keep the comma between
    // the template arguments from splitting the macro's arguments.
    EXPECT_NO_THROW((registry.RegisterRenderer<kvwtest::TTag, kvwtest::TTagRenderer>(true)));
    // A class without a register of its own takes its nearest ancestor's.
    EXPECT_EQ(registry.FindByParents(kvwtest::TInput::StaticClass())->ElementClass, TkvwElement::StaticClass());

    // The flag is set on the shared registry, yet the local one refuses new registrations as well.
    kvWebElements::Renderers().SetStarted(true);
    EXPECT_THROW((registry.RegisterRenderer<kvwtest::TInput, kvwtest::TTagRenderer>()), EkvException);
    try {
        kvWebElements::Renderers().RegisterRenderer("late", kvwtest::TTestRenderer::StaticClass());
        FAIL();
    } catch (const EkvException& E) {
        EXPECT_STREQ(E.what(), "Once web app started you can't register Renderer");
    }
    // The started flag outlives this test, so it is cleared for later code in the same process
    // that registers renderers.
    kvWebElements::Renderers().SetStarted(false);
}
