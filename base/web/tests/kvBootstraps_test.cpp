// The element set and its Bootstrap markup, rendered into memory; whole pages
// are compared with golden files and checked by tidy.

#include "base/web/kvBootstraps.h"

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// A page of a web without a module, rendered by the Bootstrap renderer.
template <typename TSchema = THTML> struct TBSPage {
    TBSPage() : Web(rtl::New<TkvwWeb>(nullptr)) {
        Web->Version = "1.0";
        Schema = rtl::New<TSchema>(Web.get(), "page", "page");
    }
    // The options are set before the schema is made, so the page is created for a web that already
    // has them.
    explicit TBSPage(TkvwAppOptions Options) : Web(rtl::New<TkvwWeb>(nullptr)) {
        Web->Options = Options;
        Schema = rtl::New<TSchema>(Web.get(), "page", "page");
    }

    // Renders the page as it stands and returns the HTML. Renderer, writer and context are new for
    // each call, while Web and Schema stay, so a second call shows what the page keeps between
    // renders.
    std::string Render(TDirection Direction = dirLeftToRight, const std::string& Language = "en") {
        auto renderer = rtl::New<TBSRenderer>(nullptr);
        TMemoryStream memory;
        TkvTidyWriter writer("", &memory);
        TkvwContext ctx(nullptr, Web.get(), renderer.get(), &writer);
        ctx.Schema = Schema.get();
        ctx.Element = Schema.get();
        ctx.Direction = Direction;
        ctx.Language = Language;
        // Composing is done once per schema; a repeated Render skips it and goes straight to
        // preparing and rendering.
        if (!Schema->State().Contains(estComposed)) Schema->Compose(ctx);
        Schema->PrepareRenderer(ctx);
        Schema->Render(ctx);
        // Copies by pointer and size, so the result outlives the stream and needs no terminating
        // zero.
        return std::string(static_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size()));
    }
    TkvwElement* Main() { return Schema->Document()->Body()->Main(); }

    // Declared before Schema so that it is destroyed after it: the schema was created with a plain
    // pointer to this web.
    std::unique_ptr<TkvwWeb> Web;
    std::unique_ptr<TSchema> Schema;
};

// A file that cannot be opened gives an empty string, not a failure.
std::string ReadFile(const std::string& Name) {
    std::ifstream in(Name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares with tests/golden/<Name>; KV_UPDATE_GOLDEN=1 rewrites the file.
void ExpectGolden(const std::string& Html, const std::string& Name) {
    kvtest::ExpectGoldenFile(Html, "tests/golden/" + Name);
}

// tidy's exit status for the page: 0 clean, 1 warnings, 2 errors.
int TidyStatus(const std::string& Html, std::string& Errors) {
    kvtest::TempDir dir;
    const std::string file = dir.File("page.html");
    // The unnamed stream is closed at the end of this statement, so the whole page is on disk
    // before tidy reads it.
    std::ofstream(file, std::ios::binary) << Html;
    const std::string report = dir.File("report.txt");
    int status = 0;
    (void)kvtest::RunTool({"/usr/bin/tidy", "-errors", "-quiet", "-f", report, file}, status);
    // Read while dir is still in scope, since the report lies in that folder.
    Errors = ReadFile(report);
    return status;
}

// Counts overlapping matches too, because the search goes on one character after each hit: "aa"
// occurs twice in "aaa".
size_t Occurrences(const std::string& Text, const std::string& Part) {
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1))
        ++count;
    return count;
}

// A page with one of each of the frame's parts and common controls.
void BuildShowcase(TBSPage<>& Page) {
    // Several captions hold &, <, > or quotes on purpose, so the golden pages also record how each
    // kind of element escapes its text. The tests find the elements by the IDs given here.
    THTML::TBody* body = Page.Schema->Document()->Body();
    body->Theme = themeDark;
    THTML::TNavBar* bar = body->Header()->NavBar();
    bar->ID = "nav";
    bar->Title = "Shop & Co";
    auto* item = TkvwElement::New<THTML::TNavItem>(bar, TkvwElementKinds{});
    item->SetCaption("Home");
    item->LinkTo = "/home";
    TkvwElement::New<TZoomButtons>(bar->Tools(), TkvwElementKinds{})->ID = "zoom";
    body->SideBar()->ID = "side";
    auto* accordion = TkvwElement::New<THTML::TAccordion>(body->SideBar(), TkvwElementKinds{});
    accordion->ID = "acc";
    auto* section = TkvwElement::New<THTML::TAccordionSection>(accordion, TkvwElementKinds{});
    section->ID = "sec";
    section->Caption = "Reports";
    section->Expanded = true;
    // Gives the section some content; a section without any is left out of the page.
    TkvwElement::New<THTML::TLink>(section, "/reports/daily", "Daily");
    auto* card = TkvwElement::New<THTML::TCard>(Page.Main(), TkvwElementKinds{});
    card->ID = "card";
    card->Caption = "Totals <today>";
    card->Collapse = true;
    TkvwElement::New<THTML::TParagraph>(card, "Sales \"up\" & costs <down>");
    TkvwElement::New<THTML::TBadge>(card, "new", styleSuccess);
    auto* row = TkvwElement::New<THTML::TRow>(Page.Main(), TkvwElementKinds{});
    row->ID = "row";
    auto* button = TkvwElement::New<THTML::TButton>(row, "Save");
    button->ID = "save";
    button->ConfirmMessage = "Save \"all\"?";
    auto* menu = TkvwElement::New<THTML::TPopupMenu>(row, TkvwElementKinds{});
    menu->ID = "menu";
    menu->Caption = "More";
    // The "-" entry is a divider but still takes a position: Copy is 0, the divider 1 and Paste 2.
    // PopupLinesCountDividersAndDropdownDividersHaveNoLink relies on this order.
    menu->Items().Add("Copy");
    menu->Items().Add("-");
    menu->Items().Add("Paste <here>");
}

// Fills the page with one form whose controls differ in label layout, missing captions and awkward
// values. FormControlsPlaceLabelsAndWrappersByLayout searches for these exact IDs and texts, and
// the form's golden files contain them, so a change here touches both.
void BuildForm(TBSPage<>& Page) {
    Page.Schema->Document()->Title = "Form";
    auto* form = TkvwElement::New<THTML::TForm>(Page.Main(), TkvwElementKinds{});
    form->ID = "f";
    form->Submit.Caption = "Submit";
    form->Reset.Caption = "Reset";
    form->Cancel.Caption = "Cancel";
    form->CancelTo = TLocation(toHome);
    form->RedirectTo = "/done";
    auto* user = TkvwElement::New<THTML::TUsername>(form, "User", "");
    user->ID = "user";
    user->Name = "user";
    user->LabelLayout = THTML::lfFloating;
    user->Required = true;
    auto* password = TkvwElement::New<THTML::TPassword>(form, "Password", "");
    password->ID = "pw";
    password->Name = "pw";
    password->Token = "tok\"en";
    auto* count = TkvwElement::New<THTML::TCountInput>(form, "Count", "5");
    count->ID = "count";
    count->LabelLayout = THTML::lfAbove;
    // No caption, for the case of a control that gets a wrapper but no label.
    auto* time = TkvwElement::New<THTML::TMaskInput>(form, "", "");
    time->ID = "time";
    time->Format = "hh:mm";
    auto* select = TkvwElement::New<THTML::TSelect>(form, TkvwElementKinds{});
    select->ID = "pick";
    select->SetCaption("Pick");
    select->Items().Add("One", "1");
    // The item has no value of its own, so its title is used: the page is expected to hold
    // value="Two". The selected value "TWO" must match it although the case differs.
    select->Items().Add("Two", "");
    select->SelectedValue = "TWO";
    auto* notes = TkvwElement::New<THTML::TTextArea>(form, "Notes", "a </textarea> b");
    // The closing tag inside the value would end the text area early if it were written unescaped.
    notes->ID = "notes";
    auto* box = TkvwElement::New<THTML::TCheckbox>(form, TkvwElementKinds{});
    box->ID = "agree";
    box->Caption = "Agree";
    box->Checked = true;
    TkvwElement::New<THTML::THiddenInput>(form, "step", "2");
}

} // namespace

TEST(kvBootstraps, ANewPageHasItsFrameInOrderAndHidesPartsByOptions) {
    // An empty option set, unlike the default web of the second page below. The four parts exist
    // in both cases; the options decide whether they are rendered.
    TBSPage<> page(TkvwAppOptions{});
    THTML::TBody* body = page.Schema->Document()->Body();
    ASSERT_EQ(body->Count(), 4);
    EXPECT_EQ((*body)[0], body->Header());
    EXPECT_EQ((*body)[1]->ClassName(), "THTML.TContent");
    // The side bar and the main part are children of the content element, not of the body, hence
    // the double index.
    EXPECT_EQ((*(*body)[1])[0], body->SideBar());
    EXPECT_EQ((*(*body)[1])[1], body->Main());
    EXPECT_EQ((*body)[2], body->Footer());
    EXPECT_EQ((*body)[3], body->Toast());
    EXPECT_FALSE(body->Header()->RenderIt());
    EXPECT_FALSE(body->SideBar()->RenderIt());
    EXPECT_FALSE(body->Footer()->RenderIt());

    // Uses the web's default options, under which the header and the side bar are shown.
    TBSPage<> full;
    THTML::TBody* fullBody = full.Schema->Document()->Body();
    EXPECT_TRUE(fullBody->Header()->RenderIt());
    EXPECT_TRUE(fullBody->SideBar()->RenderIt());
    EXPECT_FALSE(fullBody->Footer()->RenderIt()); // never, whatever the options
}

TEST(kvBootstraps, ConstructorsAndCreatedSetTheDefaults) {
    TBSPage<> page;
    TkvwElement* main = page.Main();
    EXPECT_TRUE(TkvwElement::New<THTML::TUsername>(main, "User", "")->AutoComplete);
    EXPECT_TRUE(TkvwElement::New<THTML::TPassword>(main, "Password", "")->AutoComplete);
    // A plain input leaves AutoComplete off; the user name and password classes turn it on.
    EXPECT_FALSE(TkvwElement::New<THTML::TInput>(main, "Plain", "")->AutoComplete);
    // The constructor with a caption sets three rows, while an element made by Add without
    // arguments keeps 0.
    EXPECT_EQ(TkvwElement::New<THTML::TTextArea>(main, "Notes", "x")->Rows, 3);
    EXPECT_EQ(main->Add<THTML::TTextArea>()->Rows, 0);
    EXPECT_TRUE(main->Add<THTML::TCard>()->Rounded);
    auto* badge = TkvwElement::New<THTML::TBadge>(main, "b", styleInfo);
    // Creating an element with a parent is enough to append it as the last child; no separate Add
    // is needed.
    EXPECT_EQ((*main)[main->Count() - 1], badge);
    EXPECT_EQ(main->Add<THTML::TCountInput>()->Max, 100);
    EXPECT_EQ(main->Add<THTML::TCheckbox>()->Value, "true");
    EXPECT_EQ(main->Add<THTML::TButton>()->Style, stylePrimary);
    auto* theme = main->Add<THTML::TThemeButton>();
    EXPECT_EQ(theme->Style, styleUndefined);
    EXPECT_EQ(theme->CallScript, "kvw.switch_theme(event)");
    auto* form = main->Add<THTML::TForm>();
    EXPECT_EQ(form->Endpoint.Where, toElement);
    EXPECT_EQ(form->CallScript, "kvw.formPost(event)");
    auto* zoom = main->Add<TZoomButtons>();
    // Asserted, because the lines below index into the buttons.
    ASSERT_EQ(zoom->Count(), 3);
    EXPECT_EQ((*zoom)[0]->Data, "small");
    EXPECT_EQ((*zoom)[2]->Data, "large");
}

TEST(kvBootstraps, ElementRendererClassesMakeTheirRenderer) {
    // Takes four renderer classes as samples. For each, the class record's factory must make an
    // object that reports the record's name and belongs to the renderer passed in.
    const TkvwElementRendererClass classes[] = {
        TBSRenderer::TInput::StaticClass(),
        TBSRenderer::TButton::StaticClass(),
        TBSRenderer::TCard::StaticClass(),
        TBSRenderer::TDocument::StaticClass(),
    };
    auto renderer = rtl::New<TBSRenderer>(nullptr);
    for (TkvwElementRendererClass rendererClass : classes) {
        SCOPED_TRACE(rendererClass->Name);
        std::unique_ptr<TkvwElementRenderer> made = rendererClass->Factory(renderer.get(), nullptr);
        EXPECT_EQ(made->ClassName(), rendererClass->Name);
        EXPECT_EQ(made->Renderer(), renderer.get());
    }
    // Each element class finds the renderer registered for it.
    EXPECT_EQ(TBSRenderer::ClassElementRenderers().Find(THTML::TInput::StaticClass())->RendererClass,
              TBSRenderer::TInput::StaticClass());
}

TEST(kvBootstraps, ClassNameFunctionsFollowTheTables) {
    struct Case {
        TkvwBounding Sides;
        const char* Expected;
    };
    // The arguments run top, bottom, right, left, which is not the order of CSS shorthand.
    const auto sides = [](double Top, double Bottom, double Right, double Left) {
        TkvwBounding b;
        b.Top = Top;
        b.Bottom = Bottom;
        b.Right = Right;
        b.Left = Left;
        return b;
    };
    // A side of -1 gives no class. Equal opposite sides are joined: top 1 and bottom 1 give py-1,
    // left 2 and right 2 give px-2. Unequal ones are written singly, with left as "ps" and right
    // as "pe", so right 3 and left 2 become "ps-2 pe-3".
    const Case cases[] = {
        {TkvwBounding(-1), ""},
        {TkvwBounding(2), "p-2"},
        {sides(2, -1, -1, -1), "pt-2"},
        {sides(1, 1, 3, 2), "py-1 ps-2 pe-3"},
        {sides(-1, 4, 2, 2), "pb-4 px-2"},
        {sides(1, 2, 5, -1), "pt-1 pb-2 pe-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(kvBootstraps::ToBSString(c.Sides, "p"), c.Expected);
    }
    EXPECT_EQ(kvBootstraps::ColSizeToString(TColSize(12)), "col-md-12");
    // An undefined size takes the full width, just like 12 columns; a named size such as szLarge
    // adds a maximum width to that.
    EXPECT_EQ(kvBootstraps::ColSizeToString(TColSize(szUndefined)), "col-md-12");
    EXPECT_EQ(kvBootstraps::ColSizeToString(TColSize(szLarge)), "col-md-12 max-w-lg");
    EXPECT_EQ(kvBootstraps::ColSizeToString(TColSize(cskFit)), "col-md-auto");
    EXPECT_EQ(kvBootstraps::BSControlStyleToStr("btn-", styleNone), "btn-bg-transparent");
    // With the last argument true an undefined style gives no class at all, whereas styleNone
    // above still gives one.
    EXPECT_EQ(kvBootstraps::BSControlStyleToStr("btn-", styleUndefined, true), "");
    // The last argument true puts a space in front, so the result can be appended to a class list.
    EXPECT_EQ(kvBootstraps::BSJustifyToStr("justify-content-", ralBetween, true), " justify-content-between");
    EXPECT_EQ(kvBootstraps::BSColumnAlignToStr("", alLast), "bottom");
    EXPECT_EQ(kvBootstraps::BSFixedToStr(fixedEnd), "fixed-end");
}

TEST(kvBootstraps, PagesMatchTheirGoldenFilesAndTidyFindsNoErrors) {
    if (!kvtest::HaveTool("tidy")) GTEST_SKIP() << "tidy is not installed";
    struct Case {
        const char* Golden;
        TDirection Direction;
        const char* Language;
        bool Form;
    };
    // Both pages in both directions; each row has its own golden file.
    const Case cases[] = {
        {"bs_page_ltr.html", dirLeftToRight, "en", false},
        {"bs_page_rtl.html", dirRightToLeft, "ar", false},
        {"bs_form_ltr.html", dirLeftToRight, "en", true},
        {"bs_form_rtl.html", dirRightToLeft, "ar", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Golden);
        // A new page for each case, so that no element or composed state carries over from the one
        // before.
        TBSPage<> page;
        if (c.Form)
            BuildForm(page);
        else
            BuildShowcase(page);
        const std::string html = page.Render(c.Direction, c.Language);
        ExpectGolden(html, c.Golden);
        std::string errors;
        // Warnings (status 1) pass and errors fail; the report is printed with the failure.
        EXPECT_LT(TidyStatus(html, errors), 2) << errors;
    }
}

TEST(kvBootstraps, RtlPagesLinkTheRtlSheetAndLtrPagesTheOther) {
    TBSPage<> page;
    const std::string ltr = page.Render(dirLeftToRight, "en");
    EXPECT_NE(ltr.find("bootstrap.min.css"), std::string::npos);
    // "bootstrap.min.css" is not part of "bootstrap.rtl.min.css", so this search and the one above
    // cannot match the same link.
    EXPECT_EQ(ltr.find("bootstrap.rtl.min.css"), std::string::npos);
    EXPECT_NE(ltr.find("bootstrap.bundle.min.js"), std::string::npos);
    EXPECT_NE(ltr.find("bootstrap-icons.min.css"), std::string::npos);
    EXPECT_EQ(ltr.find("https://"), std::string::npos); // local copies only
    // The right-to-left render gets its own page, as the first one has already been composed.
    TBSPage<> arabic;
    const std::string rtl = arabic.Render(dirRightToLeft, "ar");
    EXPECT_NE(rtl.find("bootstrap.rtl.min.css"), std::string::npos);
    EXPECT_NE(rtl.find("dir=\"rtl\""), std::string::npos);
}

TEST(kvBootstraps, FormControlsPlaceLabelsAndWrappersByLayout) {
    TBSPage<> page;
    BuildForm(page);
    const std::string html = page.Render();
    // Floating: the label follows the control inside the wrapper.
    const size_t input = html.find("<input class=\"form-control\" id=\"user\"");
    const size_t label = html.find("<label id=\"user_label\" class=\"form-label\" for=\"user\">");
    // Needed before comparing positions: a missing label would be npos, the largest value, and the
    // order check would pass by mistake.
    ASSERT_NE(input, std::string::npos);
    ASSERT_NE(label, std::string::npos);
    EXPECT_LT(input, label);
    // Other layouts: before it.
    EXPECT_LT(html.find("<label id=\"pw_label\""), html.find("id=\"pw\" name=\"pw\" type=\"password\""));
    // No caption: still a wrapper, no label.
    EXPECT_NE(html.find("<div class=\"p-1\">"), std::string::npos);
    // The time input has no caption, so its label's ID must not occur anywhere.
    EXPECT_EQ(html.find("time_label"), std::string::npos);
    EXPECT_NE(html.find("data-mask=\"hh:mm\""), std::string::npos);
    EXPECT_NE(html.find("<option value=\"Two\" selected>Two</option>"), std::string::npos);
    EXPECT_NE(html.find("data-token=\"tok&quot;en\""), std::string::npos);
    // Escaping the < is enough to keep the text area open; the > stays as it is.
    EXPECT_NE(html.find("a &lt;/textarea> b"), std::string::npos);
    EXPECT_EQ(html.find("name=\"execute\""), std::string::npos); // CallScript set
    EXPECT_NE(html.find("<input type=\"hidden\" name=\"redirect\" value=\"/done\">"), std::string::npos);
}

TEST(kvBootstraps, TextsAndAttributesAreEscaped) {
    TBSPage<> page;
    // The address tries to close the href attribute and add an event handler, and the caption
    // holds markup. The heading and the input below do the same for element text and for the value
    // attribute.
    auto* link = TkvwElement::New<THTML::TLink>(page.Main(), "/x\" onclick=\"evil()", "<b>bold</b>");
    link->ID = "l";
    auto* heading = TkvwElement::New<THTML::THeading>(page.Main(), 2, "<script>alert(1)</script>");
    heading->ID = "h";
    auto* input = TkvwElement::New<THTML::TInput>(page.Main(), "Name <i>", "\"><script>");
    input->ID = "n";
    const std::string html = page.Render();
    // The first three checks look for the raw forms, which must be absent. The next three look for
    // the escaped forms, so the test also fails if the texts are simply dropped.
    EXPECT_EQ(html.find("<script>alert"), std::string::npos);
    EXPECT_EQ(html.find("<b>bold"), std::string::npos);
    EXPECT_EQ(html.find("\" onclick=\"evil"), std::string::npos);
    EXPECT_NE(html.find("href=\"/x&quot; onclick=&quot;evil()\""), std::string::npos);
    // In an attribute value the quote and < are escaped and > is kept, while the caption below has
    // both brackets escaped.
    EXPECT_NE(html.find("value=\"&quot;>&lt;script>\""), std::string::npos);
    EXPECT_NE(html.find("Name &lt;i&gt;"), std::string::npos);
}

TEST(kvBootstraps, EmptyGroupsSideBarsAndSectionsAreLeftOut) {
    TBSPage<> page;
    // The IDs serve as markers: if one occurs in the HTML, its empty element was rendered.
    page.Main()->Add<THTML::TGroupButtons>()->ID = "emptygroup";
    page.Main()->Add<THTML::TToolbar>()->ID = "emptytools";
    auto* accordion = page.Main()->Add<THTML::TAccordion>();
    accordion->Add<THTML::TAccordionSection>()->ID = "emptysection";
    // Asks for the card's footer without putting anything in it; an empty footer must leave no
    // card-footer class behind.
    auto* footer = page.Main()->Add<THTML::TCard>()->Footer();
    const std::string html = page.Render();
    EXPECT_EQ(html.find("emptygroup"), std::string::npos);
    EXPECT_EQ(html.find("emptytools"), std::string::npos);
    EXPECT_EQ(html.find("emptysection"), std::string::npos);
    EXPECT_EQ(html.find("<aside"), std::string::npos);
    EXPECT_EQ(html.find("card-footer"), std::string::npos);
    EXPECT_EQ(html.find(" col-md "), std::string::npos);
    EXPECT_EQ(html.find("<h6"), std::string::npos); // card without caption
    // Rendering must not add children to the footer either.
    EXPECT_EQ(footer->Count(), 0);
}

TEST(kvBootstraps, PopupLinesCountDividersAndDropdownDividersHaveNoLink) {
    TBSPage<> page;
    // The kvw.send calls checked below are expected on an interactive page.
    page.Schema->Interactive = true;
    BuildShowcase(page);
    auto* dropdown = page.Main()->Add<THTML::TDropdown>();
    dropdown->ID = "dd";
    // An item captioned "-" is a divider, as in the popup menu.
    TkvwElement::New<THTML::TDropdownItem>(dropdown, "", "-");
    const std::string html = page.Render();
    // The number sent is the position among all lines, dividers included. Copy sends 0 and Paste
    // sends 2; nothing may send 1, the place of the divider.
    EXPECT_NE(html.find("kvw.send('menu', 'click', '0')"), std::string::npos);
    EXPECT_EQ(html.find("kvw.send('menu', 'click', '1')"), std::string::npos);
    EXPECT_NE(html.find("kvw.send('menu', 'click', '2')"), std::string::npos);
    EXPECT_NE(html.find("Paste &lt;here>"), std::string::npos);
    // One divider comes from the popup menu of the showcase and one from the dropdown added here.
    EXPECT_EQ(Occurrences(html, "dropdown-divider"), 2u);
    EXPECT_NE(html.find("<div class=\"dropdown-divider\"></div>"), std::string::npos);
    EXPECT_NE(html.find("onclick=\"kvw.send('save', 'click')\""), std::string::npos);
}

TEST(kvBootstraps, InputValuesSendNothingUntilComposedAndTakeBrowserChangesSilently) {
    TBSPage<> page;
    auto* input = TkvwElement::New<THTML::TInput>(page.Main(), "Name", "a");
    input->ID = "name";
    input->SetValue("b"); // not composed, nothing attached: no message, no failure
    EXPECT_EQ(input->Value(), "b");
    // The form in which a browser change arrives: the command says what happened, content is the
    // new value, and the caption can change along with it.
    std::unique_ptr<TDON_Pair> change =
        kvDON::JsonParseString(R"({"element": "name", "command": "change", "content": "typed", "caption": "New"})",
                               {jsoSafe});
    input->ReceiveMessage(change.get());
    EXPECT_EQ(input->Value(), "typed");
    EXPECT_EQ(input->Caption(), "New");
    // A command other than "change" must leave the value alone even though it has content.
    std::unique_ptr<TDON_Pair> other = kvDON::JsonParseString(R"({"command": "click", "content": "x"})", {jsoSafe});
    input->ReceiveMessage(other.get());
    EXPECT_EQ(input->Value(), "typed");
}

TEST(kvBootstraps, SameSitePathsAcceptOnlyPathsOfThisSite) {
    struct Case {
        const char* Target;
        const char* Expected;
    };
    // Accepted is a path that starts with a single slash, after outer spaces are removed: "
    // /a/b?c=1 " gives "/a/b?c=1". Two slashes would name another host, browsers read a backslash
    // as a slash, and a line break could start a new header line. Whatever is refused gives an
    // empty string.
    const Case cases[] = {
        {"/x", "/x"},        {"  /a/b?c=1 ", "/a/b?c=1"}, {"//evil.example/x", ""}, {"/a\\b", ""},
        {"/a\r\nSet-Cookie: x", ""}, {"/a\nb", ""},        {"http://evil.example/", ""}, {"x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Target);
        EXPECT_EQ(kvWebElements::SameSitePath(c.Target), c.Expected);
    }
}

TEST(kvBootstraps, ComposeBlocksAreBuiltAfreshForEachRender) {
    TBSPage<> page;
    // Captured by reference below, so it counts the calls of the block and numbers the text each
    // call makes.
    int made = 0;
    auto* block = TkvwElement::New<THTML::TCompose>(page.Main(), [&made](TkvwElement* Inner, TkvwContext&) {
        ++made;
        TkvwElement::New<THTML::TParagraph>(Inner, "round " + std::to_string(made));
    });
    const std::string first = page.Render();
    // The schema is composed just once, in the first render, yet the block must run again here:
    // its text changes from "round 1" to "round 2", and the old paragraph must be gone.
    const std::string second = page.Render();
    EXPECT_NE(first.find("round 1"), std::string::npos) << first;
    EXPECT_EQ(second.find("round 1"), std::string::npos) << second;
    EXPECT_NE(second.find("round 2"), std::string::npos) << second;
    EXPECT_EQ(block->Count(), 0); // the content never joins the block's children
}

TEST(kvBootstraps, TheRecordedIntegrityValuesAreThoseOfThePinnedFiles) {
    TBootstrap_Library library;
    // Fills the list of sources, so it has to run before they are counted and walked through.
    library.Created();
    // Maps the name of each source to its file in the pinned npm package. A source whose name is
    // missing here makes files.at throw, which fails the test.
    const std::map<std::string, std::string> files{
        {"bootstrap.rtl.min.css", "../../node_modules/bootstrap/dist/css/bootstrap.rtl.min.css"},
        {"bootstrap.min.css", "../../node_modules/bootstrap/dist/css/bootstrap.min.css"},
        {"bootstrap.bundle.min.js", "../../node_modules/bootstrap/dist/js/bootstrap.bundle.min.js"},
    };
    // Keeps the loop from passing on an empty or shortened list.
    ASSERT_EQ(library.Sources().Count(), 3);
    for (TkvwLibrarySource* source : library.Sources()) {
        SCOPED_TRACE(source->Name());
        const std::string file = kvtest::SourcePath(files.at(source->Name()));
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "missing pinned file " << file;
        // Builds the value in the format of the HTML integrity attribute: "sha384-" followed by
        // the Base64 text of the raw digest. The empty end argument stops print from adding a line
        // break, which would make the comparison fail.
        const std::string digest = kvtest::RunTool(
            {"/usr/bin/python3", "-c",
             "import base64,hashlib,sys; print('sha384-' + base64.b64encode(hashlib.sha384(open(sys.argv[1], 'rb')"
             ".read()).digest()).decode(), end='')",
             file});
        // Replacing a pinned file without updating its recorded value fails here; in a browser
        // such a mismatch would block the file.
        EXPECT_EQ(source->Integrity, digest);
    }
}
