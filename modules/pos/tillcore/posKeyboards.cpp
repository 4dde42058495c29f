/*
 * Builds, draws and runs an on-screen keyboard. A layout class fills a key list row by row,
 * CheckUp fixes the row and unit counts, and CalcButtons turns units into pixel rectangles once
 * the frame is loaded, measured or given new keys. Mouse down picks the active key and mouse up
 * clicks it; the click reports the virtual-key code first, then hands text to DoButtonPress or
 * changes the latched modifiers, the language or the layout. Letter keys look up their text in the
 * language tables and cache the entry until the language counter moves. A click can replace the
 * whole key list, so key pointers must not outlive a rebuild.
 */
#include "modules/pos/tillcore/posKeyboards.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

#include <QTimer>
#include <QWidget>

#include <cmath>

// ---------------------------------------------------------------- languages

TposKeyLanguageItem::TposKeyLanguageItem(TposKeyLanguage* Language, std::string Name, std::string Normal,
                                         std::string Shift)
    : FLanguage(Language), FShiftCaption(std::move(Shift)), FNormalCaption(std::move(Normal)), FName(std::move(Name)) {
    // The language's list takes ownership here, so an item with a language must come from new and
    // must not be deleted by its creator. Without a language, nobody but the creator owns it.
    if (FLanguage) FLanguage->FItems.emplace_back(this);
}

// Registers itself in the same way as the items do: with a list given, the object must be on the
// heap and belongs to that list from here on.
TposKeyLanguage::TposKeyLanguage(std::string Name, std::string ShortName, TposKeyLanguages* Languages)
    : FLanguages(Languages), FName(std::move(Name)), FShortName(std::move(ShortName)) {
    if (FLanguages) FLanguages->FItems.emplace_back(this);
}

TposKeyLanguageItem* TposKeyLanguage::Find(const std::string& vName) const {
    for (const auto& item : FItems)
        if (rtl::SameText(item->Name(), vName)) return item.get();
    return nullptr;
}

Integer TposKeyLanguages::IndexOfName(const std::string& vName) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (rtl::SameText(FItems[i]->Name(), vName)) return Integer(i);
    // -1 is the "not found" value that FindByName and GetNextLanguage's short-name twin test with
    // i < 0.
    return -1;
}

Integer TposKeyLanguages::IndexOfShortName(const std::string& vShortName) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (rtl::SameText(FItems[i]->ShortName(), vShortName)) return Integer(i);
    return -1;
}

TposKeyLanguage* TposKeyLanguages::FindByName(const std::string& vName) const {
    const Integer i = IndexOfName(vName);
    return i < 0 ? nullptr : Items(i);
}

TposKeyLanguage* TposKeyLanguages::FindByShortName(const std::string& vShortName) const {
    const Integer i = IndexOfShortName(vShortName);
    return i < 0 ? nullptr : Items(i);
}

namespace {

// One row of the text table. Name is the lookup key and must equal the name that
// TNormalKeyboardKeys gives to AddKey, or the key finds no item and types nothing. The texts are
// strings, not single characters, because some hold two code points: B in Arabic types lam
// followed by alef.
struct TKeyTexts {
    const char* Name;
    const char* EnglishNormal;
    const char* EnglishShift;
    const char* ArabicNormal;
    const char* ArabicShift;
};

// The letter keys' text in English and Arabic, without and with shift.
constexpr TKeyTexts KeyTexts[] = {
    {"`", "`", "~", "\u0630", "\u0651"},
    {"1", "1", "!", "1", "!"},
    {"2", "2", "@", "2", "@"},
    {"3", "3", "#", "3", "#"},
    {"4", "4", "$", "4", "$"},
    {"5", "5", "%", "5", "%"},
    {"6", "6", "^", "6", "^"},
    {"7", "7", "&", "7", "&"},
    {"8", "8", "*", "8", "*"},
    {"9", "9", "(", "9", "("},
    {"0", "0", ")", "0", ")"},
    {"-", "-", "_", "-", "_"},
    {"=", "=", "+", "=", "+"},
    {"\\", "\\", "|", "\\", "|"},
    {"Q", "q", "Q", "\u0636", "\u064E"},
    {"W", "w", "W", "\u0635", "\u064B"},
    {"E", "e", "E", "\u062B", "\u064F"},
    {"R", "r", "R", "\u0642", "\u064C"},
    {"T", "t", "T", "\u0641", "\u0644\u0625"},
    {"Y", "y", "Y", "\u063A", "\u0625"},
    {"U", "u", "U", "\u0639", "\u2018"},
    {"I", "i", "I", "\u0647", "\u00F7"},
    {"O", "o", "O", "\u062E", "\u00D7"},
    {"P", "p", "P", "\u062D", "\u061B"},
    {"[", "[", "{", "\u062C", "<"},
    {"]", "]", "}", "\u062F", ">"},
    {"A", "a", "A", "\u0634", "\u0650"},
    {"S", "s", "S", "\u0633", "\u064D"},
    {"D", "d", "D", "\u064A", "]"},
    {"F", "f", "F", "\u0628", "["},
    {"G", "g", "G", "\u0644", "\u0644\u0623"},
    {"H", "h", "H", "\u0627", "\u0623"},
    {"J", "j", "J", "\u062A", "\u0640"},
    {"K", "k", "K", "\u0646", "\u060C"},
    {"L", "l", "L", "\u0645", "/"},
    {";", ";", ":", "\u0643", ":"},
    {"'", "'", "\"", "\u0637", "\""},
    {"Z", "z", "Z", "\u0626", "~"},
    {"X", "x", "X", "\u0621", "\u0652"},
    {"C", "c", "C", "\u0624", "}"},
    {"V", "v", "V", "\u0631", "{"},
    {"B", "b", "B", "\u0644\u0627", "\u0644\u0622"},
    {"N", "n", "N", "\u0649", "\u0622"},
    {"M", "m", "M", "\u0629", "\u2019"},
    {",", ",", "<", "\u0648", ","},
    {".", ".", ">", "\u0632", "."},
    {"/", "/", "?", "\u0638", "\u061F"},
};

} // namespace

// Expects an empty list: a second call would append both languages again. The order of creation is
// the order in which the language key steps, English first and then Arabic.
void InitLanguages(TposKeyLanguages& Languages) {
    auto* english = new TposKeyLanguage("English", "EN", &Languages); // owned by the list
    auto* arabic = new TposKeyLanguage("Arabic", "AR", &Languages);
    // Both languages get an item for each table row, so a key has text in either language under
    // the same name.
    for (const TKeyTexts& key : KeyTexts) {
        new TposKeyLanguageItem(english, key.Name, key.EnglishNormal, key.EnglishShift); // owned by the language
        new TposKeyLanguageItem(arabic, key.Name, key.ArabicNormal, key.ArabicShift);
    }
}

// ---------------------------------------------------------------- keys

void TposCustomKeyboardKey::Click() {
    // Runs first in the overriding Click methods too, so the code goes out with the modifiers as
    // they stood before this click changes them.
    FKeyboard->SendKey(FVirtualKey);
}

void TposCustomKeyboardKey::Paint(TCanvas& Canvas, TColor Color) {
    // Keys stay invisible until CalcButtons has given them a rectangle.
    if (!FVisible) return;
    TposKeyboard& k = *FKeyboard;
    const TposShiftStates shift = k.ShiftState();
    // FState is the flash started by Emulate, ActiveButton the key held by the mouse. The modifier
    // cases below add the latched state, so both Shift keys look pressed together, whichever was
    // clicked.
    bool down = FState || k.ActiveButton() == this;
    std::string caption = DisplayText();
    TposShapeKind shape = shpNone;
    switch (FCtrlKey) {
    case ckCtrl:
        down = down || shift.Contains(pssCtrl);
        break;
    case ckAlt:
        down = down || shift.Contains(pssAlt);
        break;
    case ckShift:
        down = down || shift.Contains(pssShift);
        break;
    case ckCapsLock:
        down = down || shift.Contains(pssCapsLock);
        break;
    case ckLanguage:
        // The language key shows where a click would lead, not the present language: with EN
        // current it reads AR.
        caption = k.GetNextLanguage();
        break;
    case ckClear:
        caption.clear();
        shape = shpCross;
        break;
    case ckBackspace:
        caption.clear();
        // With Ctrl alone latched, a click on this key clears instead of deleting backwards, and
        // the cross announces that. The test must match the one in TposCtrlKeyboardKey::Click.
        shape = shift == TposShiftStates{pssCtrl} ? shpCross : shpLeft;
        break;
    default:
        break;
    }
    TRect text = FBoundsRect;
    posUtils::InflateRect(text, -k.KeyBorderSize(), -k.KeyBorderSize());
    // The text keeps a margin of 5 percent of the key's height inside the border: a height of 60
    // gives 3. Integer division makes 0 of heights under 20, hence the minimum of 1.
    const Integer inset = std::max(FBoundsRect.Height() * 5 / 100, 1);
    posUtils::InflateRect(text, -inset, -inset);
    // The font follows the room left after both insets, so larger keys get larger captions. The
    // minimum keeps a very small key from asking for a zero or negative height.
    if (k.AutoFit()) Canvas.Font().SetHeight(std::max(text.Height(), 1));
    TposDrawStates states{pdsBorder};
    if (down) states.Include(pdsDown);
    posThemes::Theme().PaintButton(Canvas, caption, shape, FBoundsRect, text, clDefault, Color, clDefault,
                                   k.KeyBorderSize(), states);
}

// Returns the key's entry in the current language, looked up again when the keyboard's counter
// differs from the one stored here. The counter spares a string search on each paint. A failed
// lookup gives null and is tried again at the next call.
TposKeyLanguageItem* TposKeyboardKey::GetLangKey() {
    TposKeyboard& k = *Keyboard();
    if (FLangKey == nullptr || FLangTR != k.LangTR()) {
        TposKeyLanguage* language = k.Languages().FindByShortName(k.CurrentLanguage());
        // An unknown language code or a key name absent from the table both end in null;
        // DisplayText then falls back to the key's name and Click sends the code without text.
        FLangKey = language ? language->Find(Name()) : nullptr;
        FLangTR = k.LangTR();
    }
    return FLangKey;
}

namespace {
// Shift and Caps Lock cancel each other out: either one alone turns q into Q, both together give q
// again.
bool ShiftedText(TposShiftStates Shift) {
    return Shift.Contains(pssShift) != Shift.Contains(pssCapsLock);
}
} // namespace

std::string TposKeyboardKey::DisplayText() {
    TposKeyLanguageItem* item = GetLangKey();
    if (!item) return Name();
    return ShiftedText(Keyboard()->ShiftState()) ? item->ShiftCaption() : item->NormalCaption();
}

// The order matters: the code goes out first, then the text, and the modifiers are dropped last,
// because SendKey and DoButtonPress both read them.
void TposKeyboardKey::Click() {
    TposCustomKeyboardKey::Click();
    TposKeyboard& k = *Keyboard();
    if (TposKeyLanguageItem* item = GetLangKey())
        k.DoButtonPress(ShiftedText(k.ShiftState()) ? item->ShiftCaption() : item->NormalCaption());
    // Shift, Ctrl and Alt are good for one letter key; the intersection keeps Caps Lock if it was
    // on. So Shift, a, b types "Ab". This goes through k, not through the key's own members, since
    // a handler called by DoButtonPress may have rebuilt the keys.
    k.SetShiftState(k.ShiftState() * TposShiftStates{pssCapsLock});
}

// Takes no notice of Shift, Caps Lock or language for its text, and leaves latched modifiers as
// they are.
void TposPADKeyboardKey::Click() {
    TposCustomKeyboardKey::Click();
    Keyboard()->DoButtonPress(Name());
}

void TposCtrlKeyboardKey::Click() {
    TposCustomKeyboardKey::Click();
    TposKeyboard& k = *Keyboard();
    // Latches a modifier on the first click and releases it on the second. SetShiftState repaints,
    // so the key's pressed look follows.
    auto toggle = [&k](TposShiftState S) {
        TposShiftStates states = k.ShiftState();
        if (states.Contains(S))
            states.Exclude(S);
        else
            states.Include(S);
        k.SetShiftState(states);
    };
    // Keys with text pass control characters to DoButtonPress. The base Click has already reported
    // the code, so a modifier key is reported with the state from before its toggle.
    switch (CtrlKey()) {
    case ckNone:
        break;
    case ckTab:
        k.DoButtonPress("\t");
        break;
    case ckCtrl:
        toggle(pssCtrl);
        break;
    case ckAlt:
        toggle(pssAlt);
        break;
    case ckSpace:
        k.DoButtonPress(" ");
        break;
    case ckLanguage:
        k.NextLanguage();
        k.Invalidate();
        break;
    case ckEscape:
        k.DoButtonPress("\x1b");
        break;
    case ckClear:
        k.DoButtonPress("\f");
        break;
    case ckEnter:
        k.DoButtonPress("\r");
        break;
    case ckShift:
        toggle(pssShift);
        break;
    case ckCapsLock:
        toggle(pssCapsLock);
        break;
    case ckBackspace:
        // The comparison is for Ctrl and nothing else: Ctrl with Caps Lock still deletes
        // backwards.
        if (k.ShiftState() == TposShiftStates{pssCtrl}) {
            // Must come before Ctrl is dropped, because DoButtonPress empties the edit on a form
            // feed only while Ctrl alone is latched.
            k.DoButtonPress("\f");
            k.SetShiftState(k.ShiftState() * TposShiftStates{pssCapsLock});
        } else {
            k.DoButtonPress("\b");
        }
        break;
    case ckPAD:
        // Switches between the number pad and the normal layout. SetKind replaces the key list and
        // so destroys this very key while its Click is running; nothing after this line may touch
        // the key's members.
        k.SetKind(k.Kind() != keyNumberPAD ? keyNumberPAD : keyNormal);
        break;
    }
}

// ---------------------------------------------------------------- key lists

void TKeyboardButtonList::Add(std::unique_ptr<TposCustomKeyboardKey> AKey) {
    // Keys are laid out in list order and CheckUp sums neighbours, so a row must be complete
    // before the next begins. Equal rows are accepted, which lets a row grow.
    if (!FItems.empty() && AKey->Row() < FItems.back()->Row())
        throw Exception("You must add it in last row or new row");
    FItems.push_back(std::move(AKey));
}

// The three adders differ in the class they create, and that class decides what a click types:
// this one takes text from the language table, AddPADKey types the name, and AddCtrlKey acts on
// its CtrlKey.
void TKeyboardButtonList::AddKey(const std::string& Name, Integer Row, Integer Size, Word VirtualKey) {
    auto key = std::make_unique<TposKeyboardKey>(FKeyboard);
    key->SetName(Name);
    key->SetRow(Row);
    key->SetSize(Size);
    key->SetVirtualKey(VirtualKey);
    Add(std::move(key));
}

void TKeyboardButtonList::AddPADKey(const std::string& Name, Integer Row, Integer Size, Word VirtualKey) {
    auto key = std::make_unique<TposPADKeyboardKey>(FKeyboard);
    key->SetName(Name);
    key->SetRow(Row);
    key->SetSize(Size);
    key->SetVirtualKey(VirtualKey);
    Add(std::move(key));
}

void TKeyboardButtonList::AddCtrlKey(const std::string& Name, TCtrlKey CtrlKey, Integer Row, Integer Size,
                                     Word VirtualKey) {
    auto key = std::make_unique<TposCtrlKeyboardKey>(FKeyboard);
    key->SetName(Name);
    key->SetCtrlKey(CtrlKey);
    key->SetRow(Row);
    key->SetSize(Size);
    key->SetVirtualKey(VirtualKey);
    Add(std::move(key));
}

// Closes a layout: it sets FUnits from row 0 and FRows from the highest row met, which CalcButtons
// divides by. Rows must count up from 0 without gaps, since the row counter moves by one at a
// time.
void TKeyboardButtonList::CheckUp() {
    Integer row = 0;
    Integer units = 0;
    for (size_t i = 0; i + 1 < FItems.size(); ++i) {
        const TposCustomKeyboardKey& key = *FItems[i];
        if (key.Row() > row) {
            // A row is judged when the first key of the next one turns up. Row 0 sets the measure:
            // in the normal layout 14 keys of 4 and Backspace of 4 make 60. The Caps row then has
            // to match, and does with 8 + 11 * 4 + 8 = 60.
            if (row == 0)
                FUnits = units;
            else if (units != FUnits)
                throw Exception("Keyboard: Units at " + std::to_string(row) + " not as Units size");
            ++row;
            units = 0;
        }
        units += key.Size();
    }
    FRows = row + 1;
}

void TKeyboardButtonList::CalcButtons() {
    // Without CheckUp both counts are 0; leaving here avoids dividing by zero.
    if (FRows <= 0 || FUnits <= 0) return;
    const TRect c = FKeyboard->GetContentRect();
    // Integer division: pixels left over from the height stay empty below the last row.
    const Integer rowHeight = c.Height() / FRows;
    // Kept as a fraction so that rounding happens per key, not per unit, where the loss would
    // multiply with the key's size.
    const double unit = double(c.Width()) / FUnits;
    Integer left = c.Left;
    Integer top = c.Top;
    Integer bottom = c.Top;
    TposCustomKeyboardKey* previous = nullptr;
    for (auto& key : FItems) {
        const Integer width = Integer(std::trunc(key->Size() * unit));
        // Rows break by width, not by the key's Row. With a content rectangle from 0 to 600 and 60
        // units, Backspace starts at 560 and ends at 599, which is under 600 and stays. Tab would
        // start at 600 and end at 659, so it opens the next row.
        if (width + left - 1 >= c.Right) {
            if (previous) {
                TRect r = previous->BoundsRect();
                // Truncation costs each key up to a pixel, and the last key of the row takes up
                // the loss. At 607 pixels a 4-unit key is 40 wide, not 40.47; fifteen of them end
                // at 599 and Backspace is stretched to 607.
                r.Right = c.Right;
                previous->SetBoundsRect(r);
            }
            left = c.Left;
            top = bottom + 1;
        }
        key->SetVisible(true);
        bottom = top + rowHeight - 1;
        key->SetBoundsRect({left, top, left + width - 1, bottom});
        left = key->BoundsRect().Right + 1;
        previous = key.get();
    }
    // The last row has no following key to trigger the stretch above, so it is done here.
    if (previous) {
        TRect r = previous->BoundsRect();
        r.Right = c.Right;
        previous->SetBoundsRect(r);
    }
}

void TKeyboardButtonList::Paint(TCanvas& Canvas, const TRect& /*vRect*/, TColor vBackColor) {
    // Read once before the loop, because the loop itself shrinks the clip with each key it paints.
    const TRect clip = Canvas.ClipRect();
    for (auto& key : FItems) {
        if (!posUtils::CollideRect(key->BoundsRect(), clip)) continue;
        key->Paint(Canvas, vBackColor);
        // Takes the painted key out of the clip, so whatever is drawn on this canvas afterwards
        // cannot cover it.
        Canvas.ExcludeClipRect(key->BoundsRect());
    }
}

TposCustomKeyboardKey* TKeyboardButtonList::InRect(Integer X, Integer Y) const {
    for (const auto& key : FItems) {
        const TRect& r = key->BoundsRect();
        // Right and bottom edges count as outside. Null means that the point is on no key.
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return key.get();
    }
    return nullptr;
}

// Compares exactly, with case, and returns the first match: for "Shift" that is the left one of
// the two. The displayed text depends on language and modifiers, so the same text may find another
// key, or none, at another time.
TposCustomKeyboardKey* TKeyboardButtonList::Find(const std::string& vName) const {
    for (const auto& key : FItems)
        if (key->Name() == vName || key->DisplayText() == vName) return key.get();
    return nullptr;
}

// Five rows of 60 units each; a change to one key's size must be made good within its row or
// CheckUp throws. The names given to AddKey must be those of the text table.
void TNormalKeyboardKeys::CreateButtons() {
    const bool pad = Keyboard()->MultiPAD();
    const std::pair<const char*, Word> row0[] = {{"`", 192}, {"1", 49},  {"2", 50},  {"3", 51},  {"4", 52},
                                                 {"5", 53},  {"6", 54},  {"7", 55},  {"8", 56},  {"9", 57},
                                                 {"0", 48},  {"-", 109}, {"=", 187}, {"\\", 220}};
    for (const auto& [name, vk] : row0)
        AddKey(name, 0, 4, vk);
    AddCtrlKey("<-", ckBackspace, 0, 4, 8);
    AddCtrlKey("Tab", ckTab, 1, 6, 9);
    const std::pair<const char*, Word> row1[] = {{"Q", 81}, {"W", 87}, {"E", 69}, {"R", 82}, {"T", 84},  {"Y", 89},
                                                 {"U", 85}, {"I", 73}, {"O", 79}, {"P", 80}, {"[", 219}, {"]", 221}};
    for (const auto& [name, vk] : row1)
        AddKey(name, 1, 4, vk);
    // Both choices are 6 units wide, so the row's sum does not depend on MultiPAD.
    if (pad)
        AddCtrlKey("123", ckPAD, 1, 6, 0);
    else
        AddCtrlKey("Esc", ckEscape, 1, 6, 27);
    AddCtrlKey("Caps", ckCapsLock, 2, 8, 20);
    const std::pair<const char*, Word> row2[] = {{"A", 65}, {"S", 83}, {"D", 68}, {"F", 70},  {"G", 71}, {"H", 72},
                                                 {"J", 74}, {"K", 75}, {"L", 76}, {";", 186}, {"'", 222}};
    for (const auto& [name, vk] : row2)
        AddKey(name, 2, 4, vk);
    AddCtrlKey("Enter", ckEnter, 2, 8, 13);
    AddCtrlKey("Shift", ckShift, 3, 10, 16);
    const std::pair<const char*, Word> row3[] = {{"Z", 90}, {"X", 88}, {"C", 67},  {"V", 86},  {"B", 66},
                                                 {"N", 78}, {"M", 77}, {",", 188}, {".", 110}, {"/", 111}};
    for (const auto& [name, vk] : row3)
        AddKey(name, 3, 4, vk);
    AddCtrlKey("Shift", ckShift, 3, 10, 16);
    AddCtrlKey("Ctrl", ckCtrl, 4, 6, 17);
    AddCtrlKey("Lang", ckLanguage, 4, 5, 0);
    AddCtrlKey("Alt", ckAlt, 4, 6, 18);
    // The space bar takes what the other keys of the row leave: 60 - (6 + 5 + 6) * 2 = 26.
    AddCtrlKey(" ", ckSpace, 4, 26, 32);
    AddCtrlKey("Alt", ckAlt, 4, 6, 18);
    AddCtrlKey("Lang", ckLanguage, 4, 5, 0);
    AddCtrlKey("Ctrl", ckCtrl, 4, 6, 17);
    CheckUp();
}

// Four rows of 24 units: four keys of 4 and one control key of 8 on the right.
void TNumbersPADKeyboardKeys::CreateButtons() {
    AddPADKey("7", 0, 4, 55);
    AddPADKey("8", 0, 4, 56);
    AddPADKey("9", 0, 4, 57);
    AddPADKey("*", 0, 4, 106);
    AddCtrlKey("<-", ckBackspace, 0, 8, 8);
    AddPADKey("4", 1, 4, 52);
    AddPADKey("5", 1, 4, 53);
    AddPADKey("6", 1, 4, 54);
    AddPADKey("/", 1, 4, 111);
    if (Keyboard()->MultiPAD())
        AddCtrlKey("123", ckPAD, 1, 8, 0);
    else
        AddCtrlKey("Esc", ckEscape, 1, 8, 27);
    AddPADKey("1", 2, 4, 49);
    AddPADKey("2", 2, 4, 50);
    AddPADKey("3", 2, 4, 51);
    AddPADKey("+", 2, 4, 107);
    AddCtrlKey("Tab", ckTab, 2, 8, 9);
    AddPADKey("0", 3, 4, 48);
    AddPADKey(".", 3, 4, 110);
    AddPADKey("=", 3, 4, 187);
    AddPADKey("-", 3, 4, 109);
    AddCtrlKey("Enter", ckEnter, 3, 8, 13);
    CheckUp();
}

void TNumbersKeyboardKeys::CreateButtons() {
    const std::pair<const char*, Word> keys[] = {{"7", 55}, {"8", 56}, {"9", 57}, {"4", 52}, {"5", 53}, {"6", 54},
                                                 {"1", 49}, {"2", 50}, {"3", 51}, {"0", 48}, {"00", 0}, {".", 0}};
    // Three keys to a row by integer division: index 7, the "2", lands in row 2. The bound must
    // equal the number of entries above.
    for (Integer i = 0; i < 12; ++i)
        AddPADKey(keys[i].first, i / 3, 4, keys[i].second);
    CheckUp();
}

void TNumbersCalculatorKeyboardKeys::CreateButtons() {
    AddPADKey("", 0, 4, 32);
    AddPADKey("C", 0, 4, 56);
    AddCtrlKey("<-", ckBackspace, 0, 4, 8);
    const std::pair<const char*, Word> keys[] = {{"7", 55}, {"8", 56}, {"9", 57}, {"4", 52}, {"5", 53}, {"6", 54},
                                                 {"1", 49}, {"2", 50}, {"3", 51}, {"0", 48}, {"00", 0}, {".", 0}};
    // As in the plain number layout, but one row lower because row 0 is taken: index 9, the "0",
    // goes to row 4.
    for (Integer i = 0; i < 12; ++i)
        AddPADKey(keys[i].first, 1 + i / 3, 4, keys[i].second);
    CheckUp();
}

// ---------------------------------------------------------------- keyboard

TposKeyboard::TposKeyboard() : FLanguages(std::make_unique<TposKeyLanguages>()) {
    TposFrameStyle style = Style();
    style.Exclude(fsBorder);
    SetStyle(style);
    SetOpaqueStyle(opqOpaque);
    InitLanguages(*FLanguages);
    FCurrentLanguage = "EN";
    RecreateKeys();
}

// The flag goes down first, so a pending flash timer leaves the keyboard alone. The keys go before
// the languages, because letter keys hold bare pointers into the tables.
TposKeyboard::~TposKeyboard() {
    *FAlive = false;
    FActiveButton = nullptr;
    FButtons.reset();
    FLanguages.reset();
}

void TposKeyboard::SetMultiPAD(bool Value) {
    if (FMultiPAD == Value) return;
    FMultiPAD = Value;
    // The switch key or Esc is chosen while the layout is built, so a new setting needs new keys.
    RecreateKeys();
    Invalidate();
}

void TposKeyboard::SetKind(TposKeyboardKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    RecreateKeys();
}

void TposKeyboard::SetSizeFactor(Integer Value) {
    FSizeFactor = Value;
    Invalidate();
}

void TposKeyboard::SetItemColor(TColor Value) {
    if (FItemColor == Value) return;
    FItemColor = Value;
    Invalidate();
}

void TposKeyboard::SetAutoFit(bool Value) {
    if (FAutoFit == Value) return;
    FAutoFit = Value;
    Invalidate();
}

void TposKeyboard::SetShiftState(TposShiftStates Value) {
    if (FShiftState == Value) return;
    FShiftState = Value;
    Invalidate();
}

void TposKeyboard::SetCurrentLanguage(const std::string& Value) {
    if (FCurrentLanguage == Value) return;
    FCurrentLanguage = Value;
    // Makes each letter key's cached entry stale; without it the keys would go on showing and
    // typing the old language.
    ++FLangTR;
    Invalidate();
}

std::string TposKeyboard::GetNextLanguage() const {
    const Integer i = FLanguages->IndexOfShortName(FCurrentLanguage);
    if (i < 0) return FCurrentLanguage;
    // Wraps round: from Arabic at index 1 of 2, (1 + 1) % 2 gives English at 0. A language that is
    // not in the list yields itself, so stepping on stays put.
    return FLanguages->Items((i + 1) % FLanguages->Count())->ShortName();
}

void TposKeyboard::ChooseLanguageByShortName(const std::string& Name) {
    SetCurrentLanguage(Name);
    Invalidate();
}

void TposKeyboard::ChooseLanguageByName(const std::string& Name) {
    if (TposKeyLanguage* language = FLanguages->FindByName(Name)) ChooseLanguageByShortName(language->ShortName());
}

void TposKeyboard::ChooseLanguageByID(Word vLangID) {
    if (vLangID == 1025)
        ChooseLanguageByShortName("AR");
    else if (vLangID == 1033)
        ChooseLanguageByShortName("EN");
}

// Caps Lock is not passed on; the info carries Shift, Ctrl and Alt only.
void TposKeyboard::SendKey(Word Key) {
    TposKeyInfo info;
    info.VirtualKey = Key;
    // The modifiers in force, in the platform's terms.
    if (FShiftState.Contains(pssShift)) info.Shift.Include(ssShift);
    if (FShiftState.Contains(pssCtrl)) info.Shift.Include(ssCtrl);
    if (FShiftState.Contains(pssAlt)) info.Shift.Include(ssAlt);
    DoSendKey(info);
}

void TposKeyboard::DoSendKey(const TposKeyInfo& Key) {
    if (OnSendKey) OnSendKey(this, Key);
}

// Passes a text on in a fixed order: the engine if interactive, the handler, then the attached
// edit. The edit part reads FEdit and the modifiers after the handler has run, so changes made
// there already count.
void TposKeyboard::DoButtonPress(const std::string& Value) {
    if (FInteractive) posEngine().ProcessKeys(Value);
    if (OnButtonPress) OnButtonPress(this, Value);
    if (!FEdit) return;
    // The edit takes commands when Ctrl is the sole latched modifier: form feed empties it, v
    // pastes, c copies, and other texts are dropped. In any other state the text is appended.
    if (FShiftState != TposShiftStates{pssCtrl}) {
        FEdit->AppendText(Value);
    } else if (Value == "\f") {
        FEdit->SetText({});
    } else if (Value == "v" || Value == "V") {
        FEdit->PasteFromClipboard();
    } else if (Value == "c" || Value == "C") {
        // A password edit refuses to copy.
        (void)FEdit->CopyToClipboard();
    }
}

void TposKeyboard::Emulate(char16_t Key) {
    // Layout names are upper case, so q has to become Q to be found by name.
    const std::string text = rtl::UpperCase(rtl::Utf16ToUtf8(std::u16string(1, Key)));
    TposCustomKeyboardKey* key = FButtons ? FButtons->Find(text) : nullptr;
    if (!key || Parent() == nullptr) return;
    // Sets just the pressed look; the repaint has to be asked for separately.
    key->Pressed();
    InvalidateRect(key->BoundsRect());
    // The flash ends on a timer: the thread goes on meanwhile.
    std::weak_ptr<bool> alive = FAlive;
    // The key pointer may be stale after 100 ms if the layout was rebuilt. It is therefore
    // compared with the present keys and used only when found among them.
    QTimer::singleShot(100, Widget(), [this, alive, key] {
        // Tested before anything reaches through this: the lambda may run after the keyboard has
        // begun to go away.
        if (alive.expired() || !*alive.lock()) return;
        for (Integer i = 0; i < FButtons->Count(); ++i)
            if (FButtons->Items(i) == key) {
                key->Release();
                InvalidateRect(key->BoundsRect());
            }
    });
}

void TposKeyboard::RecreateKeys() {
    // Built aside, so that an exception from CheckUp leaves the present list in place.
    std::unique_ptr<TKeyboardButtonList> keys;
    switch (FKind) {
    case keyNormal:
        keys = std::make_unique<TNormalKeyboardKeys>(this);
        break;
    case keyNumberPAD:
        keys = std::make_unique<TNumbersPADKeyboardKeys>(this);
        break;
    case keyNumbers:
        keys = std::make_unique<TNumbersKeyboardKeys>(this);
        break;
    case keyNumbersCalculator:
        keys = std::make_unique<TNumbersCalculatorKeyboardKeys>(this);
        break;
    }
    keys->CreateButtons();
    SetButtons(std::move(keys));
}

void TposKeyboard::SetButtons(std::unique_ptr<TKeyboardButtonList> Value) {
    // Cleared before the old list is freed. SetActiveButton reads the old key's rectangle, which
    // would be gone by its next call.
    FActiveButton = nullptr;
    FButtons = std::move(Value);
    // While loading, the rectangles wait for Loaded, which calculates them.
    if (!Loading()) FButtons->CalcButtons();
    Invalidate();
}

void TposKeyboard::Loaded() {
    TposWinFrame::Loaded();
    if (FButtons) FButtons->CalcButtons();
}

// The base class measures first, then the keys are fitted to the resulting content rectangle.
void TposKeyboard::DoMeasure() {
    TposWinFrame::DoMeasure();
    if (FButtons) FButtons->CalcButtons();
}

void TposKeyboard::PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) {
    if (FButtons) FButtons->Paint(Canvas, R, FItemColor == clDefault ? Color : FItemColor);
}

void TposKeyboard::SetActiveButton(TposCustomKeyboardKey* Value) {
    if (FActiveButton == Value) return;
    // Both the key that loses the pressed look and the one that gains it need a repaint.
    if (FActiveButton) InvalidateRect(FActiveButton->BoundsRect());
    FActiveButton = Value;
    if (FActiveButton) InvalidateRect(FActiveButton->BoundsRect());
}

void TposKeyboard::DoMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TposWinFrame::DoMouseDown(Button, Shift, X, Y);
    SetActiveButton(FButtons ? FButtons->InRect(X, Y) : nullptr);
}

void TposKeyboard::DoMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TposWinFrame::DoMouseUp(Button, Shift, X, Y);
    // The key pressed is the key clicked; where the button is let go plays no part. The active key
    // is reset before Click, since Click may destroy the key, and it must not be touched
    // afterwards.
    TposCustomKeyboardKey* key = FActiveButton;
    SetActiveButton(nullptr);
    if (key) key->Click();
}
