#pragma once

// String lists: the abstract TStrings (lines of UTF-8 text, each with an
// attached object), and TStringList, which keeps them in memory, optionally
// sorted, optionally owning the attached objects.
//
// Comparisons ignore case unless CaseSensitive is set: ASCII and the simple
// lower-case mapping of Unicode letters (C.UTF-8) are folded.
//
// Errors raise EStringListError with "List index out of bounds (<index>)",
// "String list does not allow duplicates" or "Operation not allowed on sorted list".

#include "platform/rtl/rtlObjects.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TStream;

enum TDuplicates : int { dupIgnore, dupAccept, dupError };

// Text encodings of files and streams of lines.
//   Default  UTF-8 without a byte order mark.
//   UTF8     UTF-8 with the mark EF BB BF.
//   UTF16LE  with FF FE; UTF16BE with FE FF.
//   ANSI     the system ANSI code page (rtl::SystemAnsiCodePage), no mark.
enum class TEncoding : int { Default, UTF8, UTF16LE, UTF16BE, ANSI };

class TStrings : public TObject {
public:
    TStrings() = default;
    std::string ClassName() const override { return "TStrings"; }

    // --- the lines ---------------------------------------------------------
    virtual std::string Get(int32_t index) const = 0;
    virtual void Put(int32_t index, const std::string& s);
    virtual TObject* GetObject(int32_t index) const;
    virtual void PutObject(int32_t index, TObject* object);
    int32_t Count() const { return GetCount(); }
    std::string Strings(int32_t index) const { return Get(index); }
    void SetStrings(int32_t index, const std::string& s) { Put(index, s); }
    std::string operator[](int32_t index) const { return Get(index); }
    TObject* Objects(int32_t index) const { return GetObject(index); }
    void SetObjects(int32_t index, TObject* object) { PutObject(index, object); }

    virtual int32_t Add(const std::string& s);
    virtual int32_t AddObject(const std::string& s, TObject* object);
    virtual void Insert(int32_t index, const std::string& s) = 0;
    virtual void InsertObject(int32_t index, const std::string& s, TObject* object);
    virtual void Delete(int32_t index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int32_t index1, int32_t index2);
    virtual void Move(int32_t curIndex, int32_t newIndex);
    // Appends every line (and object) of strings.
    virtual void AddStrings(const TStrings& strings);
    void AddStrings(const std::vector<std::string>& strings);
    // Replaces the lines with those of source and copies its text settings
    // (delimiter, quote char, name-value separator, line break, strictness).
    virtual void Assign(const TStrings& source);

    virtual int32_t IndexOf(const std::string& s) const;
    int32_t IndexOfName(const std::string& name) const;
    int32_t IndexOfObject(const TObject* object) const;
    // Same count and the same lines, compared exactly.
    bool Equals(const TStrings& strings) const;
    std::vector<std::string> ToStringArray() const;

    // --- name=value lines --------------------------------------------------
    // The text before the separator; empty for a line without one.
    std::string Names(int32_t index) const;
    // The value of the first line whose name is name; empty when none.
    std::string Values(const std::string& name) const;
    // Sets name's value, adding a line when there is none; an empty value
    // deletes the line.
    void SetValue(const std::string& name, const std::string& value);
    std::string ValueFromIndex(int32_t index) const;
    // Sets the value of the line at index (a line without a separator keeps
    // its text as the name); an empty value deletes the line.
    void SetValueFromIndex(int32_t index, const std::string& value);

    // --- text forms --------------------------------------------------------
    char NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(char separator) { FNameValueSeparator = separator; }
    char Delimiter() const { return FDelimiter; }
    void SetDelimiter(char delimiter) { FDelimiter = delimiter; }
    char QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char quoteChar) { FQuoteChar = quoteChar; }
    // When set, only the delimiter separates items; otherwise blanks and
    // control characters separate them too and are quoted on output.
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool strict) { FStrictDelimiter = strict; }

    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    // DelimitedText with ',' and '"', not strict, whatever the settings.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // Lines joined by LineBreak ("\n"), also after the last one when
    // TrailingLineBreak holds. Setting the text splits at "\r\n", "\n" and "\r"
    // while LineBreak is one of those, else at LineBreak.
    std::string Text() const;
    void SetText(std::string_view text);
    const std::string& LineBreak() const { return FLineBreak; }
    void SetLineBreak(std::string lineBreak) { FLineBreak = std::move(lineBreak); }
    bool TrailingLineBreak() const { return FTrailingLineBreak; }
    void SetTrailingLineBreak(bool trailing) { FTrailingLineBreak = trailing; }

    // --- files and streams -------------------------------------------------
    // Loading reads the rest of the stream. Without an encoding it is taken
    // from the byte order mark (none: UTF-8) and remembered in Encoding();
    // with one, that encoding's mark is skipped when present. Saving without
    // an encoding uses Encoding(); the mark is written when WriteBOM holds.
    void LoadFromStream(TStream& stream, std::optional<TEncoding> encoding = std::nullopt);
    void LoadFromFile(const std::string& fileName, std::optional<TEncoding> encoding = std::nullopt);
    void SaveToStream(TStream& stream, std::optional<TEncoding> encoding = std::nullopt) const;
    void SaveToFile(const std::string& fileName, std::optional<TEncoding> encoding = std::nullopt) const;
    TEncoding Encoding() const { return FEncoding; }
    bool WriteBOM() const { return FWriteBOM; }
    void SetWriteBOM(bool writeBOM) { FWriteBOM = writeBOM; }

    // --- change notification -----------------------------------------------
    // Between BeginUpdate and the matching EndUpdate no change is announced:
    // the outermost BeginUpdate fires OnChanging and the outermost EndUpdate
    // fires OnChange once.
    void BeginUpdate();
    void EndUpdate();
    int32_t UpdateCount() const { return FUpdateCount; }

    // --- iteration -----------------------------------------------------------
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;
        const_iterator() = default;
        const_iterator(const TStrings* owner, int32_t index) : FOwner(owner), FIndex(index) {}
        std::string operator*() const { return FOwner->Get(FIndex); }
        const_iterator& operator++() {
            ++FIndex;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++FIndex;
            return old;
        }
        bool operator==(const const_iterator& other) const { return FIndex == other.FIndex; }

    private:
        const TStrings* FOwner = nullptr;
        int32_t FIndex = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, Count()}; }

    // <0, 0, >0: the order of two lines with case ignored, as IndexOf of
    // TStrings and of a TStringList that ignores case finds them.
    static int CompareIgnoringCase(std::string_view s1, std::string_view s2);

protected:
    virtual int32_t GetCount() const = 0;
    // <0, 0, >0; TStrings ignores case, TStringList honours CaseSensitive.
    virtual int CompareStrings(std::string_view s1, std::string_view s2) const;
    // Called by Begin/EndUpdate when the update count leaves or returns to zero.
    virtual void SetUpdateState(bool updating);
    // Replaces the line at index keeping its object (Put; a sorted list re-sorts it).
    virtual void ReplaceLine(int32_t index, const std::string& s) { Put(index, s); }
    // Raise "List index out of bounds (<index>)".
    [[noreturn]] static void IndexError(int32_t index);

private:
    std::string JoinDelimited(char delimiter, char quote, bool strict) const;
    void SplitDelimited(std::string_view text, char delimiter, char quote, bool strict);

    char FNameValueSeparator = '=';
    char FDelimiter = ',';
    char FQuoteChar = '"';
    bool FStrictDelimiter = false;
    std::string FLineBreak = "\n";
    bool FTrailingLineBreak = true;
    bool FWriteBOM = true;
    TEncoding FEncoding = TEncoding::Default;
    int32_t FUpdateCount = 0;
};

// Runs BeginUpdate now and EndUpdate when the scope ends, also on failure.
class TStringsUpdate {
public:
    explicit TStringsUpdate(TStrings& strings) : FStrings(strings) { FStrings.BeginUpdate(); }
    ~TStringsUpdate() { FStrings.EndUpdate(); }
    TStringsUpdate(const TStringsUpdate&) = delete;
    TStringsUpdate& operator=(const TStringsUpdate&) = delete;

private:
    TStrings& FStrings;
};

class TStringList;

// Compares the lines at index1 and index2 of list: <0, 0, >0.
using TStringListSortCompare = std::function<int(TStringList& list, int32_t index1, int32_t index2)>;

class TStringList : public TStrings {
public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
    TStringList(TDuplicates duplicates, bool sorted, bool caseSensitive);
    ~TStringList() override;
    std::string ClassName() const override { return "TStringList"; }

    std::string Get(int32_t index) const override;
    // Lines of a sorted list cannot be replaced in place.
    void Put(int32_t index, const std::string& s) override;
    TObject* GetObject(int32_t index) const override;
    // An owning list frees the object it replaces.
    void PutObject(int32_t index, TObject* object) override;

    // On a sorted list the line goes to its place; an equal line is then
    // ignored (dupIgnore, returning its index), added (dupAccept) or refused
    // (dupError). The object of an ignored or refused line stays the caller's.
    int32_t Add(const std::string& s) override;
    int32_t AddObject(const std::string& s, TObject* object) override;
    void Insert(int32_t index, const std::string& s) override;
    void InsertObject(int32_t index, const std::string& s, TObject* object) override;
    void Delete(int32_t index) override;
    void Clear() override;
    void Exchange(int32_t index1, int32_t index2) override;
    void Move(int32_t curIndex, int32_t newIndex) override;
    int32_t IndexOf(const std::string& s) const override;
    // From another TStringList also takes Sorted, Duplicates and CaseSensitive.
    // The objects are shared, not copied: never Assign between two owning lists.
    void Assign(const TStrings& source) override;

    // Binary search of a sorted list: true when found; index is the first
    // equal line, or where s would go.
    bool Find(const std::string& s, int32_t& index) const;
    virtual void Sort();
    // Sorts (stably) with compare; a sorted list is left as it is.
    virtual void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool caseSensitive);
    // An owning list frees the objects of the lines it deletes, clears or
    // replaces, and all of them when it goes.
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool ownsObjects) { FOwnsObjects = ownsObjects; }

    std::function<void(TObject* sender)> OnChange;
    std::function<void(TObject* sender)> OnChanging;

protected:
    int32_t GetCount() const override { return static_cast<int32_t>(FList.size()); }
    int CompareStrings(std::string_view s1, std::string_view s2) const override;
    void SetUpdateState(bool updating) override;
    void ReplaceLine(int32_t index, const std::string& s) override;
    // Announce a change unless an update is running.
    virtual void Changing();
    virtual void Changed();
    // Inserts without the sorted-list check.
    virtual void InsertItem(int32_t index, const std::string& s, TObject* object);

private:
    struct TStringItem {
        std::string FString;
        TObject* FObject = nullptr;
    };
    void CheckIndex(int32_t index) const;
    void ReleaseObject(TObject* object);
    int32_t AddSorted(const std::string& s, TObject* object);

    std::vector<TStringItem> FList;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
};
