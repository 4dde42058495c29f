/*
 * Reads and writes the properties of objects as text. A stream buffer decodes UTF-16LE input to
 * UTF-8 and scans it for stop characters, a writer gathers UTF-8 and converts it on the way out,
 * and a profile loads and saves itself through the two. Process frames a run: Start builds the
 * entity tables and handles the header, DoProcess does the work and Stop finishes, so settings
 * that shape the tables must be in place before Start. Class data comes from plans cached per
 * type, and one shared register supplies the filers that add text for the classes they apply to.
 * In-memory loads and saves use the same path but skip the UTF-16 conversion.
 */
#include "framework/engines/prmFilers.h"
#include "framework/engines/prmFilersScan.h"

#include "framework/objects/prmStrings.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Works byte by byte, so a member is a character code from 0 to 255, not a UTF-8 character. Byte
// 0xE9 stands for U+00E9, which the scanned text holds as the two bytes C3 A9; MemberAt does that
// translation. The cast matters because a plain char may be negative.
TprmCharSet CharSetOf(std::string_view Chars) {
    TprmCharSet set;
    for (char c : Chars)
        set.set(static_cast<unsigned char>(c));
    return set;
}

namespace {

// Members above 127 appear in the text as two bytes, so they decide whether a scan may work on
// single bytes or has to decode characters.
bool HasHighMembers(const TprmCharSet& Set) {
    return (Set >> 128).any();
}

// The set member a character at Pos of a well-formed UTF-8 text stands for:
// its code below 256, or a value no set holds. Moves Pos past it.
unsigned MemberAt(std::string_view Text, size_t& Pos) {
    const char32_t code = rtl::Utf8Decode(Text, Pos);
    return code < 256 ? static_cast<unsigned>(code) : 256;
}

// The range test comes first: 256 is MemberAt's answer for characters beyond the set, and indexing
// the bitset with it would be out of bounds.
bool IsMember(const TprmCharSet& Set, unsigned Member) {
    return Member < 256 && Set[Member];
}

// The length of the well-formed UTF-8 sequence at Pos (table 3-7 of the
// Unicode standard, as rtl::Utf8Decode reads it); 0 when it is ill-formed.
size_t SequenceLength(const unsigned char* Data, size_t Pos, size_t Size) {
    // The lead byte fixes how many continuation bytes follow. C0, C1 and F5 to FF can't begin a
    // well-formed sequence, and a continuation byte can't lead one, so they all end in the last
    // branch.
    const unsigned lead = Data[Pos];
    size_t trail;
    // This range applies to the first continuation byte only. E0 and F0 raise the lower bound to
    // shut out overlong forms, ED lowers the upper bound to shut out surrogates, and F4 lowers it
    // to stay within U+10FFFF. For example ED A0 80 would be U+D800 and fails because A0 is above
    // 9F.
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (Pos + trail >= Size) return 0; // cut short by the end
    for (size_t i = 1; i <= trail; ++i) {
        const unsigned byte = Data[Pos + i];
        if (byte < low || byte > high) return 0;
        // From the second continuation byte on, the full range 80 to BF holds again.
        low = 0x80;
        high = 0xBF;
    }
    return trail + 1;
}

// Whether a text is well-formed UTF-8; runs of ASCII are passed sixteen
// bytes at a time, other text a character at a time for the next sixteen
// bytes before the next try.
bool IsWellFormed(std::string_view Text) {
    const auto* data = reinterpret_cast<const unsigned char*>(Text.data());
    const size_t size = Text.size();
    size_t pos = 0;
    while (pos < size) {
#if defined(__SSE2__)
        // Sixteen bytes of ASCII and two-byte characters (Arabic among them)
        // that begin and end in the chunk: every continuation byte follows a
        // lead byte C2..DF, and nothing else above 127 is there.
        if (pos + 16 <= size) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
            const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
            // No byte has its top bit set, so the chunk is plain ASCII.
            if (high == 0) {
                pos += 16;
                continue;
            }
            // The comparisons are signed: continuation bytes 80 to BF are -128 to -65, hence below
            // -64. Lead bytes C2 to DF are -62 to -33, hence above -63 and below -32.
            const unsigned trails = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(chunk, _mm_set1_epi8(-64))));
            const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8(-63)), _mm_cmplt_epi8(chunk, _mm_set1_epi8(-32)))));
            // Three conditions: no other high byte is present, each lead is followed by a trail
            // and each trail preceded by a lead, and no lead sits in byte 15, where its trail
            // would lie outside the chunk. For 'a' C3 A9 the leads are binary 010 and the trails
            // 100, which is the leads shifted by one. A chunk that fails isn't necessarily
            // ill-formed; the loop below decides.
            if ((leads | trails) == high && trails == ((leads << 1) & 0xFFFFu) && (leads & 0x8000u) == 0) {
                pos += 16;
                continue;
            }
        }
#else
        if (pos + 16 <= size) {
            // memcpy reads the words at an arbitrary address without an alignment requirement. The
            // mask picks the top bit of each of the sixteen bytes, so zero means ASCII throughout.
            uint64_t words[2];
            std::memcpy(words, data + pos, 16);
            if (((words[0] | words[1]) & 0x8080808080808080ull) == 0) {
                pos += 16;
                continue;
            }
        }
#endif
        // A character that begins before stop may end up to three bytes after it, so pos can pass
        // stop, but not size. The next wide try then begins on a character boundary.
        const size_t stop = std::min(size, pos + 16);
        while (pos < stop) {
            const unsigned char byte = data[pos];
            if (byte < 0x80) {
                ++pos;
                continue;
            }
            // Two-byte characters (Arabic among them) first.
            if (byte >= 0xC2 && byte <= 0xDF && pos + 1 < size && (data[pos + 1] & 0xC0) == 0x80) {
                pos += 2;
                continue;
            }
            const size_t length = SequenceLength(data, pos, size);
            if (length == 0) return false;
            pos += length;
        }
    }
    return true;
}

// Whether the byte is TAB, LF, CR or a blank.
bool IsBlank(unsigned char Byte) {
    return Byte == ' ' || Byte == '\n' || Byte == '\t' || Byte == '\r';
}

// A tokenizer's stops and quote as the wide scan looks for them: the
// classes of the bytes (0 plain, 1 quote, 2 stop) and the members themselves.
struct TPreparedScan {
    std::array<uint8_t, 256> Classes{};
    int Count = 0;
    char Members[8] = {};

    // Quotes are added after the stops, so a character in both sets is classed as a quote, the
    // same precedence ScanTable uses.
    TPreparedScan(std::string_view Until, std::string_view Quotes) {
        for (char c : Until)
            Add(c, 2);
        for (char c : Quotes)
            Add(c, 1);
    }
    // Members has room for eight characters, counted over both sets, and Count isn't checked
    // against that. The larger of the two scans below uses six: five stops and one quote.
    void Add(char C, uint8_t Kind) {
        Classes[static_cast<unsigned char>(C)] = Kind;
        Members[Count++] = C;
    }
};

// PreparedScan picks this scan by the address of the sets, not by their contents, so the
// characters given here have to stay equal to those of VQLStops and VQLQuotes. The same goes for
// JsonScan and its sets.
const TPreparedScan& VQLScan() {
    static const TPreparedScan scan(";{}", "'");
    return scan;
}

const TPreparedScan& JsonScan() {
    static const TPreparedScan scan(",[]{}", "\"");
    return scan;
}

// The prepared scan of a tokenizer's sets, known by address; nullptr for others.
const TPreparedScan* PreparedScan(const TprmCharSet& Until, const TprmCharSet& Quotes) {
    // A copy of one of these sets has another address and gets nullptr. The caller then takes the
    // general scan, which is slower but follows the same rules.
    const prmFilersScan::TSets& sets = prmFilersScan::Sets();
    if (&Until == &sets.JsonStops && &Quotes == &sets.JsonQuotes) return &JsonScan();
    if (&Until == &sets.VQLStops && &Quotes == &sets.VQLQuotes) return &VQLScan();
    return nullptr;
}

} // namespace

// --- TprmStreamBuffer --------------------------------------------------------------

void TprmStreamBuffer::AttachText(std::string_view Text) {
    // Makes the buffer read from Text in place of the stream. Well-formed text is only viewed, so
    // the caller has to keep it alive and unchanged while the buffer is in use; ill-formed text is
    // replaced by a repaired copy the buffer owns. Either way FText is well-formed afterwards,
    // which the decoding in Peek, Step and the scans relies on.
    FAttached = true;
    FPos = 0;
    if (IsWellFormed(Text)) {
        FText = Text;
    } else {
        FOwnedText = rtl::ValidUtf8(Text);
        FText = FOwnedText;
    }
}

// Replaces FText with the next decoded block and returns false at the end of the input. Attached
// text is a single block, so there is nothing to fetch after it. Views into the previous block are
// invalid after the call.
bool TprmStreamBuffer::Fill() {
    if (FAttached) return false;
    FDecoded.clear();
    FPos = 0;
    FText = {};
    // A read may deliver too little to decode, such as one byte or a lone high surrogate. The loop
    // then reads again, so an empty result means the end and not a short read.
    while (FDecoded.empty()) {
        // New bytes go behind the ones kept from the last block, at most three of them: a high
        // surrogate and one odd byte.
        const int32_t got = FStream.Read(FBlock + FKept, BlockSize - FKept);
        const Integer size = FKept + (got > 0 ? got : 0);
        if (got <= 0) {
            // A high surrogate left at the end stands alone; an odd byte is no unit.
            if (size >= 2) rtl::Utf8Encode(0xFFFD, FDecoded);
            FKept = 0;
            break;
        }
        Integer pos = 0;
        while (pos + 2 <= size) {
            // Units are assembled low byte first, so the result doesn't depend on the byte order
            // of the machine.
            const char16_t unit = static_cast<char16_t>(FBlock[pos] | (FBlock[pos + 1] << 8));
            if (unit < 0x80) {
                FDecoded.push_back(static_cast<char>(unit));
                pos += 2;
                continue;
            }
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // Both the high surrogate and any odd byte after it stay undecoded and are moved
                // to the front of the block below, so a pair split between two reads is still
                // joined.
                if (pos + 4 > size) break; // its pair may follow in the next block
                const char16_t low = static_cast<char16_t>(FBlock[pos + 2] | (FBlock[pos + 3] << 8));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    rtl::Utf8Encode(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), FDecoded);
                    pos += 4;
                    continue;
                }
            }
            rtl::Utf8Encode(unit, FDecoded); // a lone surrogate becomes U+FFFD
            pos += 2;
        }
        FKept = size - pos;
        // Source and target may overlap, hence memmove. FKept is at most three here, and the next
        // read begins after these bytes.
        std::memmove(FBlock, FBlock + pos, static_cast<size_t>(FKept));
    }
    // Set only after decoding is complete, since FDecoded may move its storage while it grows.
    FText = FDecoded;
    return !FDecoded.empty();
}

// Looks at the current character without moving. The answer is one UTF-16 unit, so a character
// above U+FFFF is reported by its high surrogate alone: U+1F600 gives 0xD83D. Step then passes the
// whole character, and the low surrogate is never reported.
bool TprmStreamBuffer::Peek(char16_t& Unit) {
    if (!Available()) return false;
    const unsigned char first = static_cast<unsigned char>(FText[FPos]);
    if (first < 0x80) {
        Unit = first;
        return true;
    }
    size_t pos = FPos;
    const char32_t code = rtl::Utf8Decode(FText, pos);
    Unit = code > 0xFFFF ? static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)) : static_cast<char16_t>(code);
    return true;
}

void TprmStreamBuffer::Step() {
    if (!Available()) return;
    if (static_cast<unsigned char>(FText[FPos]) < 0x80)
        ++FPos;
    else
        (void)rtl::Utf8Decode(FText, FPos);
}

void TprmStreamBuffer::ReadUntilChars(const TprmCharSet& Until, std::string& Result, bool& Matched) {
    ReadUntilChars(Until, TprmCharSet(), Result, Matched);
}

// Builds the byte classes for the general scan: 0 plain, 1 quote, 2 stop, 3 decode the character
// to find out. The last table is kept, so repeated calls with equal sets cost only the comparison.
// The reference is to the one shared table, and a call with other sets overwrites it.
const TprmStreamBuffer::TScanTable& TprmStreamBuffer::ScanTable(const TprmCharSet& Until, const TprmCharSet& Quotes) {
    if (FScan.Built && FScan.Until == Until && FScan.Quotes == Quotes) return FScan;
    FScan.Until = Until;
    FScan.Quotes = Quotes;
    FScan.HighMembers = HasHighMembers(Until) || HasHighMembers(Quotes);
    for (size_t b = 0; b < 0x80; ++b)
        FScan.Classes[b] = Quotes[b] ? 1 : Until[b] ? 2 : 0;
    // With ASCII sets no byte above 127 can be a stop or a quote, so multi-byte characters pass as
    // plain bytes. One high member in either set sends all of them through MemberAt.
    for (size_t b = 0x80; b < FScan.Classes.size(); ++b)
        FScan.Classes[b] = FScan.HighMembers ? 3 : 0;
    FScan.Built = true;
    return FScan;
}

// Appends text to Result up to the first stop outside quotes and leaves the position on that stop,
// so the caller has to Step past it. Each quote character toggles the quoted state, whichever
// member of Quotes it is. If the input ends first, Result holds everything read and Matched stays
// false, also when a quote was left open.
void TprmStreamBuffer::ReadUntilChars(const TprmCharSet& Until, const TprmCharSet& Quotes, std::string& Result,
                                      bool& Matched) {
    if (Until.none()) throw Exception("UntilStr is empty!");
    Result.clear();
    Matched = false;
    // Declared outside the loops because a quoted passage may run over several blocks.
    bool quoted = false;
    if (const TPreparedScan* prepared = PreparedScan(Until, Quotes)) {
        // A tokenizer's ASCII sets: sixteen bytes at a time, each stop or
        // quote among them in turn.
        const std::array<uint8_t, 256>& classes = prepared->Classes;
#if defined(__SSE2__)
        __m128i members[8];
        for (int i = 0; i < prepared->Count; ++i)
            members[i] = _mm_set1_epi8(prepared->Members[i]);
#endif
        while (Available()) {
            const char* data = FText.data();
            const size_t size = FText.size();
            const size_t start = FPos;
            size_t pos = FPos;
            size_t found = size;
#if defined(__SSE2__)
            // Marks each stop or quote in the chunk as a bit, then visits the bits from the lowest
            // up, since the order of quotes and stops decides the outcome. In a';'b; the hits are
            // at 1, 2, 3 and 5: the quote at 1 opens, the stop at 2 is ignored, the quote at 3
            // closes and the stop at 5 ends the scan.
            while (found == size && pos + 16 <= size) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
                __m128i hits = _mm_cmpeq_epi8(chunk, members[0]);
                for (int i = 1; i < prepared->Count; ++i)
                    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, members[i]));
                unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
                while (mask != 0) {
                    const size_t at = pos + static_cast<size_t>(__builtin_ctz(mask));
                    if (classes[static_cast<unsigned char>(data[at])] == 1) {
                        quoted = !quoted;
                    } else if (!quoted) {
                        found = at;
                        break;
                    }
                    // Clears the lowest set bit, the hit just handled.
                    mask &= mask - 1;
                }
                if (found == size) pos += 16;
            }
#endif
            // Handles the tail shorter than sixteen bytes, or the whole block without SSE2. It
            // carries on with the same quoted state and is skipped when the wide loop already
            // found a stop.
            for (; found == size && pos < size; ++pos) {
                const uint8_t kind = classes[static_cast<unsigned char>(data[pos])];
                if (kind == 1)
                    quoted = !quoted;
                else if (kind == 2 && !quoted)
                    found = pos;
            }
            if (found < size) {
                Result.append(data + start, found - start);
                FPos = found;
                Matched = true;
                return;
            }
            // The block ran out without a stop. Its text has to be copied now, because the next
            // Available may refill the buffer and replace it.
            Result.append(data + start, size - start);
            FPos = size;
        }
        return;
    }
    const TScanTable& scan = ScanTable(Until, Quotes);
    while (Available()) {
        const char* data = FText.data();
        const size_t size = FText.size();
        const size_t start = FPos;
        size_t pos = FPos;
        while (pos < size) {
            uint8_t kind = scan.Classes[static_cast<unsigned char>(data[pos])];
            if (kind == 0) {
                ++pos;
                continue;
            }
            size_t next = pos + 1;
            // The byte begins a multi-byte character. MemberAt moves next past all of it, so the
            // scan goes on at a character boundary, and the answer is turned into one of the plain
            // classes. Quotes are tested first, as in ScanTable.
            if (kind == 3) {
                next = pos;
                const unsigned member = MemberAt(FText, next);
                kind = IsMember(Quotes, member) ? 1 : IsMember(Until, member) ? 2 : 0;
            }
            if (kind == 1) {
                quoted = !quoted;
            } else if (kind == 2 && !quoted) {
                Result.append(data + start, pos - start);
                FPos = pos;
                Matched = true;
                return;
            }
            pos = next;
        }
        Result.append(data + start, size - start);
        FPos = size;
    }
}

// Leaves the position on the first character outside Chars, or at the end of the input. A run of
// members that reaches the end of a block continues in the next one.
void TprmStreamBuffer::SkipChars(const TprmCharSet& Chars) {
    if (&Chars == &prmFilersScan::Sets().Blanks || Chars == prmFilersScan::Sets().Blanks) {
        // The blanks between tokens: sixteen bytes at a time.
        while (Available()) {
            const char* data = FText.data();
            const size_t size = FText.size();
            size_t pos = FPos;
#if defined(__SSE2__)
            while (pos + 16 <= size) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
                const __m128i blanks = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
                    _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')),
                                 _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))));
                // The mask has a bit for each blank; inverted and cut to sixteen bits it shows the
                // others, and the lowest of them is where the skipping ends.
                const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(blanks)) & 0xFFFFu;
                if (others != 0) {
                    FPos = pos + static_cast<size_t>(__builtin_ctz(others));
                    return;
                }
                pos += 16;
            }
#endif
            while (pos < size && IsBlank(static_cast<unsigned char>(data[pos])))
                ++pos;
            FPos = pos;
            // Stopped inside the block, so the character there is no blank. Reaching the end of
            // the block instead leads to another refill.
            if (pos < size) return;
        }
        return;
    }
    while (Available()) {
        const char* data = FText.data();
        const size_t size = FText.size();
        size_t pos = FPos;
        // Indentation: runs of blanks, eight at a time.
        if (Chars[' '])
            while (pos + 8 <= size && std::memcmp(data + pos, "        ", 8) == 0)
                pos += 8;
        while (pos < size) {
            const unsigned char byte = static_cast<unsigned char>(data[pos]);
            if (byte < 0x80) {
                if (!Chars[byte]) break;
                ++pos;
                continue;
            }
            // Decoding moves next, not pos, so a character that isn't a member remains unread.
            size_t next = pos;
            if (!IsMember(Chars, MemberAt(FText, next))) break;
            pos = next;
        }
        FPos = pos;
        if (pos < size) return;
    }
}

// --- TprmFiler ----------------------------------------------------------------------

TprmFiler::TprmFiler(const std::string& FileName)
    : TprmFiler(std::make_unique<TFileStream>(FileName, fmOpenRead).release(), true) {}

// With Owned set, the filer frees the stream. Ownership is taken before the allocations that
// follow, so if one of them throws, the stream is released with the members already built. The
// null test precedes everything, since the buffer is given a reference.
TprmFiler::TprmFiler(TStream* Stream, bool Owned) {
    if (Stream == nullptr) throw EprmException("Stream is nil");
    FStream = Stream;
    if (Owned) FOwnedStream.reset(Stream);
    FBuffer = std::make_unique<TprmStreamBuffer>(*FStream);
    FHeader = std::make_unique<TStringList>();
    FEntities = std::make_unique<TprmEntities>();
}

TprmFiler::~TprmFiler() = default;

// Init runs here and not in the constructor, where a virtual call would not reach the version of a
// derived class.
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

// --- TprmEntityScan ----------------------------------------------------------------

void TprmEntityScan::Build(const TprmEntities& Entities, TEntityRenderWay Way) {
    // Sorts the entities into groups by the first byte of the text searched for, using a counting
    // sort. Counts are stored one place up, so after the running sum counts[b] is where group b
    // begins and counts[256] is the total. Entities with an empty searched text are left out, as
    // they could match anywhere without advancing.
    std::array<uint16_t, 257> counts{};
    for (Int64 i = 0; i < Entities.Count(); ++i) {
        const TprmEntity* entity = Entities.Items(i);
        const std::string& searched = Way == erwEncode ? entity->Value() : entity->Name();
        if (!searched.empty()) ++counts[static_cast<unsigned char>(searched[0]) + 1];
    }
    for (size_t b = 1; b < counts.size(); ++b)
        counts[b] = static_cast<uint16_t>(counts[b] + counts[b - 1]);
    // FBegin keeps the group starts before counts is used up as the insertion cursor in the second
    // pass. Group b then covers FBegin[b] up to but not including FBegin[b + 1].
    FBegin = counts;
    for (size_t b = 0; b < 256; ++b)
        FStarts[b] = FBegin[b] != FBegin[b + 1];
    FForms.assign(counts[256], TForm{});
    for (Int64 i = 0; i < Entities.Count(); ++i) {
        const TprmEntity* entity = Entities.Items(i);
        const std::string& searched = Way == erwEncode ? entity->Value() : entity->Name();
        if (searched.empty()) continue;
        // The cursor moves up by one for each entity placed, so within a group the order of the
        // entities is kept. RenderInto depends on that, because the first form that fits wins.
        TForm& form = FForms[counts[static_cast<unsigned char>(searched[0])]++];
        form.Searched = searched;
        form.Replacement = Way == erwEncode ? entity->Name() : entity->Value();
    }
    // If each of the 32 control characters starts a form, one range test covers them, and they
    // take none of the limited places for single bytes.
    FScanControls = std::all_of(FStarts.begin(), FStarts.begin() + 0x20, [](bool starts) { return starts; });
    std::vector<unsigned char> others;
    for (size_t b = FScanControls ? 0x20 : 0; b < 256; ++b)
        if (FStarts[b]) others.push_back(static_cast<unsigned char>(b));
    // The patterns below need at least one byte to hold. Zero adds no false hit here, as it is a
    // control character that the range test finds anyway.
    if (others.empty() && FScanControls) others.push_back(0);
    FScan = !others.empty() && others.size() <= FScanBytes.size();
    if (!FScan) return;
    // Unused places repeat the first byte, so NextStart can compare against all of them without
    // knowing how many are real. When all searched texts begin with '&', every place holds '&'.
    for (size_t i = 0; i < FScanBytes.size(); ++i)
        FScanBytes[i].fill(others[i < others.size() ? i : 0]);
}

// Returns the first position from Pos on whose byte can start a form, or Size if there is none. A
// hit is only a candidate; RenderInto still has to compare the whole form.
size_t TprmEntityScan::NextStart(const unsigned char* Bytes, size_t Pos, size_t Size) const {
#if defined(__SSE2__)
    if (FScan && Pos + 16 <= Size) {
        const __m128i controls = _mm_set1_epi8(0x1F);
        const auto wanted = [this](size_t i) {
            // This is an aligned load, so the elements of FScanBytes have to lie on sixteen-byte
            // boundaries.
            return _mm_load_si128(reinterpret_cast<const __m128i*>(FScanBytes[i].data()));
        };
        const auto starts = [&](size_t At) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes + At));
            // A byte at most 0x1F is its own maximum with 0x1F.
            __m128i hits = FScanControls ? _mm_cmpeq_epi8(_mm_max_epu8(chunk, controls), controls) : _mm_setzero_si128();
            hits = _mm_or_si128(hits, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, wanted(0)), _mm_cmpeq_epi8(chunk, wanted(1))),
                                                   _mm_or_si128(_mm_cmpeq_epi8(chunk, wanted(2)), _mm_cmpeq_epi8(chunk, wanted(3)))));
            hits = _mm_or_si128(hits, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, wanted(4)), _mm_cmpeq_epi8(chunk, wanted(5))),
                                                   _mm_or_si128(_mm_cmpeq_epi8(chunk, wanted(6)), _mm_cmpeq_epi8(chunk, wanted(7)))));
            return static_cast<unsigned>(_mm_movemask_epi8(hits));
        };
        for (; Pos + 16 <= Size; Pos += 16)
            if (const unsigned mask = starts(Pos)) return Pos + static_cast<size_t>(__builtin_ctz(mask));
        if (Pos == Size) return Size;
        // The last sixteen bytes, overlapping bytes already passed.
        const size_t last = Size - 16;
        const unsigned mask = starts(last) >> (Pos - last);
        return mask != 0 ? Pos + static_cast<size_t>(__builtin_ctz(mask)) : Size;
    }
#endif
    while (Pos < Size && !FStarts[Bytes[Pos]])
        ++Pos;
    return Pos;
}

// Tells whether Text holds a byte that could start a form. True doesn't promise a replacement: a
// lone '&' is enough when decoding.
bool TprmEntityScan::Applies(std::string_view Text) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(Text.data());
    return NextStart(bytes, 0, Text.size()) != Text.size();
}

// Appends Text to Out with each matching form replaced. Unchanged stretches, from done up to the
// match, are copied in one piece. Replacements aren't scanned again, so decoding "&and&eol&" gives
// "&eol&" and not a line break.
void TprmEntityScan::RenderInto(std::string& Out, std::string_view Text) const {
    size_t done = 0;
    size_t pos = 0;
    const size_t size = Text.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(Text.data());
    while (pos < size) {
        pos = NextStart(bytes, pos, size);
        if (pos == size) break;
        const unsigned char b = bytes[pos];
        const uint16_t end = FBegin[b + 1];
        bool matched = false;
        for (uint16_t i = FBegin[b]; i < end; ++i) {
            const TForm& form = FForms[i];
            // compare cuts the piece at the end of Text, so a form longer than what is left simply
            // doesn't match.
            if (Text.compare(pos, form.Searched.size(), form.Searched) != 0) continue;
            Out.append(Text.data() + done, pos - done);
            Out.append(form.Replacement);
            pos += form.Searched.size();
            done = pos;
            matched = true;
            break;
        }
        if (!matched) ++pos;
    }
    Out.append(Text.data() + done, size - done);
}

// Uses the table Start built for this run; changes to the entities after that aren't seen.
// EntityDecode works the same way.
std::string TprmFiler::EntityEncode(std::string_view Value) const {
    std::string text;
    FEncodeScan.RenderInto(text, Value);
    return text;
}

std::string TprmFiler::EntityDecode(std::string_view Value) const {
    std::string text;
    FDecodeScan.RenderInto(text, Value);
    return text;
}

// Finds a property by name, ignoring case. Names tend to be asked for in table order, so the entry
// after the last hit is tried first with an exact comparison; otherwise the search goes once round
// the list from there. FNext is a mere hint that changes speed, not results, and is updated
// although the method is const.
const TPropInfo* TprmClassPlan::FindProperty(std::string_view Name) const {
    // If two names differ only in case or are equal, the result would depend on where the search
    // starts, so the register's own lookup decides.
    if (!FUniqueNames) return rtl::FindProp(Table, Name);
    const size_t count = FLookup.size();
    size_t index = FNext < count ? FNext : 0;
    // The name as written, usually the one after the last found.
    if (index < count && FLookup[index]->Name == Name) {
        FNext = index + 1;
        return FLookup[index];
    }
    for (size_t step = 0; step < count; ++step, ++index) {
        if (index == count) index = 0;
        if (rtl::SameText(FLookup[index]->Name, Name)) {
            FNext = index + 1;
            return FLookup[index];
        }
    }
    return nullptr;
}

// Gathers once per class what reading and writing need, keyed by the dynamic type of the instance;
// a null instance gets an empty plan. The plans are held by pointer, so a returned reference stays
// good while nested objects add more plans. Filers are resolved when the plan is built, so one
// registered later isn't in it.
const TprmClassPlan& TprmFiler::ClassPlan(const TObject* Instance) {
    static const TprmClassPlan none;
    if (Instance == nullptr) return none;
    const std::type_info* type = &typeid(*Instance);
    // Consecutive calls are often for the same class, and this spares them the map lookup.
    if (type == FLastType) return *FLastPlan;
    std::unique_ptr<TprmClassPlan>& slot = FPlans[type];
    if (!slot) {
        slot = std::make_unique<TprmClassPlan>();
        slot->ClassName = Instance->ClassName();
        slot->Table = rtl::FindPropTable(slot->ClassName);
        slot->Properties = rtl::GetPropList(slot->Table);
        slot->Filers = prmFilers::RttiRegister().FilersOf(Instance);
        slot->IsComponent = dynamic_cast<const TComponent*>(Instance) != nullptr;
        // Inherited properties are included by walking up the parents, so those of the class
        // itself come first.
        for (const TPropTable* table = slot->Table; table != nullptr; table = table->Parent)
            for (const TPropInfo& info : table->Properties)
                slot->FLookup.push_back(&info);
        slot->FUniqueNames = true;
        for (size_t i = 0; i < slot->FLookup.size() && slot->FUniqueNames; ++i)
            for (size_t j = i + 1; j < slot->FLookup.size(); ++j)
                if (rtl::SameText(slot->FLookup[i]->Name, slot->FLookup[j]->Name)) {
                    slot->FUniqueNames = false;
                    break;
                }
    }
    FLastType = type;
    FLastPlan = slot.get();
    return *slot;
}

// Order matters where texts share a first byte, since the first form that fits is taken. "\r\n"
// stands before "\r", so a CRLF is encoded as one "&weof&"; "\n" is encoded as "&ueof&", while
// "&eol&" is understood on reading only. Encoding '&' itself keeps literal text intact: "&eol&"
// becomes "&and&eol&and&" and decodes back to "&eol&". FMultiLine leaves line breaks as they are.
void TprmFiler::DeclareEntities() {
    FEntities->Add("&and&", "&");
    FEntities->Add("&apos&", "'");
    if (!FMultiLine) {
        FEntities->Add("&weof&", "\r\n");
        FEntities->Add("&ueof&", "\n");
        FEntities->Add("&eol&", "\n");
        FEntities->Add("&meol&", "\r");
    }
    // Built by length, because the literal "\0" would convert to an empty string, which Build
    // leaves out.
    FEntities->Add("&null&", std::string(1, '\0'));
    FEntities->Add("&obkt&", "{", TEntityRenderWays{erwDecode});
    FEntities->Add("&cbkt&", "}", TEntityRenderWays{erwDecode});
    FEntities->Add("&scln&", ";", TEntityRenderWays{erwDecode});
}

// The tables are built from FMultiLine as it is now, so changing it during a run has no effect on
// them. The header is handled before DoStart, and only when FUseHeader is set.
void TprmFiler::Start() {
    if (FActive) throw EprmException("File already opened");
    FActive = true;
    FEntities->Clear();
    DeclareEntities();
    FEncodeScan.Build(*FEntities, erwEncode);
    FDecodeScan.Build(*FEntities, erwDecode);
    if (FUseHeader) ProcessHeader();
    DoStart();
}

void TprmFiler::Stop() {
    if (!FActive) throw EprmException("File already closed");
    // Clears the flag even if DoStop throws, so that the filer can be started again.
    const rtl::TScopeExit inactive([this]() noexcept { FActive = false; });
    DoStop();
}

void TprmFiler::Process(TObject* Sender, TObject* Data) {
    Start();
    try {
        DoProcess(Sender, Data);
    } catch (...) {
        // Stopping on failure too ends the run properly: a writer hands over what it has gathered,
        // and the filer becomes inactive before the exception goes on.
        Stop();
        throw;
    }
    Stop();
}

// --- TprmfWriter --------------------------------------------------------------------

void TprmfWriter::Init() {
    TprmFiler::Init();
    FDepth = 0;
    // Two blanks, the width WriteIndentedHead uses per level without reading this field.
    FTabs = "  ";
    FEncoding = true;
}

void TprmfWriter::OpenTag(const std::string& Name) {
    // An entry left by a closed tag is reused: no allocation per level.
    if (FDepth < FOpenedTags.size())
        FOpenedTags[FDepth].assign(Name);
    else
        FOpenedTags.push_back(Name);
    ++FDepth;
}

// Writes Lead, the indentation, Open, Name and Close with a single resize. The views must not
// point into the output text, since the resize may move it. At depth 3 the indentation is six
// blanks.
void TprmfWriter::WriteIndentedHead(std::string_view Lead, std::string_view Open, std::string_view Name,
                                    std::string_view Close) {
    const size_t indent = FDepth * 2;
    const size_t start = FOut->size();
    FOut->resize(start + Lead.size() + indent + Open.size() + Name.size() + Close.size());
    char* at = FOut->data() + start;
    const auto put = [&at](std::string_view Piece) {
        std::memcpy(at, Piece.data(), Piece.size());
        at += Piece.size();
    };
    put(Lead);
    std::memset(at, ' ', indent);
    at += indent;
    put(Open);
    put(Name);
    put(Close);
    Written();
}

// Sends the output to Text, or back to the stream when Text is null. Text gathered for the stream
// is flushed first, and the given string is emptied. It has to outlive the run, because DoStop
// still reads and may rewrite it.
void TprmfWriter::SetTextTarget(std::string* Text) {
    Flush();
    FTextTarget = Text;
    FOut = Text != nullptr ? Text : &FPending;
    FOut->clear();
}

void TprmfWriter::Flush() {
    if (FPending.empty()) return;
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(FPending);
    // Emptied before the write, so if WriteBuffer throws, a later Flush doesn't send the same text
    // again.
    FPending.clear();
    Stream().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Text kept in memory is repaired if it isn't well-formed UTF-8, so the caller gets valid text;
// otherwise the rest goes to the stream.
void TprmfWriter::DoStop() {
    if (FTextTarget != nullptr) {
        if (!IsWellFormed(*FTextTarget)) *FTextTarget = rtl::ValidUtf8(*FTextTarget);
        return;
    }
    Flush();
}

namespace {

// The header has to fit on one line whatever FMultiLine says, so it has its own encoding of line
// breaks. "a\r\nb\n" becomes "a&weof&b&ueof&"; the pair is tested before the single characters so
// that it isn't split in two.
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

// Writes all header lines as one line in angle brackets. The lines a and b give
// "<a&weof&b&weof&>", which the reader's ProcessHeader takes apart again.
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
    // The scan stops on the line feed without consuming it; it has to be passed before the body is
    // read.
    if (matched) Buffer().Step();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;
    // Drops the first and last character, the angle brackets. Copy counts from 1: "<a&weof&>" has
    // nine characters, so seven are taken from position 2, giving "a&weof&".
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

// True means the property needs no writing. That includes properties without a getter, and those
// without a setter unless they hold an object or interface, whose contents can still be written.
// Strings reachable by reference are tested in place, without fetching a value.
bool TprmfRttiWriter::CheckIsDefault(const TObject* Instance, const TPropInfo& Prop) {
    if (!Prop.HasGetter()) return true;
    const TTypeKind kind = Prop.Kind();
    if (!Prop.HasSetter() && kind != tkClass && kind != tkInterface) return true;
    if (Prop.GetStringRef && prmFilers::IsStringKind(kind)) return Prop.GetStringRef(Instance)->empty();
    return rtl::IsDefaultPropValue(Prop, PropValue(Instance, Prop));
}

// The view points into the object, the cached value or FOwnText, so it has to be used before the
// next property is read or the object changes.
std::string_view TprmfRttiWriter::PropText(const TObject* Instance, const TPropInfo& Prop) {
    if (Prop.GetStringRef) return *Prop.GetStringRef(Instance);
    const TValue& value = PropValue(Instance, Prop);
    if (const std::string* text = value.StringPtr()) return *text;
    FOwnText = value.AsString();
    return FOwnText;
}

// Remembers the last value read by property and instance, so that the default test and the writing
// call the getter once. The value goes to the slot IsWritten has set, or else to FOwnValue. The
// reference is good until that slot is overwritten.
const TValue& TprmfRttiWriter::PropValue(const TObject* Instance, const TPropInfo& Prop) {
    if (FValueProp == &Prop && FValueInstance == Instance) return *FValueAt;
    TValue& slot = FValueSlot != nullptr ? *FValueSlot : FOwnValue;
    // Forgotten first, so that a getter that raises leaves no stale value.
    FValueProp = nullptr;
    slot = Prop.GetValue(Instance);
    FValueAt = &slot;
    FValueInstance = Instance;
    FValueProp = &Prop;
    return slot;
}

// Starts the writer if need be but doesn't stop it. FRoot is null while writing an instance that
// is no component, and is cleared again on every way out.
void TprmfRttiWriter::WriteRoot(TObject* Instance) {
    if (!Active()) Start();
    FRoot = dynamic_cast<TComponent*>(Instance);
    const rtl::TScopeExit unroot([this]() noexcept { FRoot = nullptr; });
    WriteObject(Instance, true);
}

void TprmfRttiWriter::WriteObject(TObject* Instance, bool Full) {
    if (Full) WriteStart(Instance);
    WriteProperties(Instance);
    if (Full) WriteEnd(Instance);
}

bool TprmfRttiWriter::IsWritten(TObject* Instance, const TPropInfo& Prop, TKept& Kept) {
    const TTypeKind kind = Prop.Kind();
    if (!Prop.IsStored(Instance) || !Prop.HasGetter()) return false;
    if (!Prop.HasSetter() && kind != tkClass && kind != tkInterface) return false;
    Kept.Prop = &Prop;
    // Forgets the previous value, so that the test below reads this property anew and into Kept.
    FValueProp = nullptr;
    struct TSlot {
        // Resets the slot pointer even if a getter throws; it would otherwise point into an entry
        // that no longer exists.
        TValue*& Slot;
        ~TSlot() { Slot = nullptr; }
    } slot{FValueSlot};
    FValueSlot = &Kept.Value;
    const bool isDefault = CheckIsDefault(Instance, Prop);
    // False when the default test got by without PropValue, as for strings read by reference. The
    // value is then fetched when it is written.
    Kept.HasValue = FValueProp == &Prop && FValueInstance == Instance && FValueAt == &Kept.Value;
    FValueProp = nullptr;
    return !isDefault;
}

std::vector<const TPropInfo*> TprmfRttiWriter::WrittenProperties(TObject* Instance) {
    std::vector<const TPropInfo*> kept;
    for (const TPropInfo* prop : ClassPlan(Instance).Properties) {
        TKept entry;
        if (IsWritten(Instance, *prop, entry)) kept.push_back(prop);
    }
    return kept;
}

void TprmfRttiWriter::WriteProperties(TObject* Instance) {
    // The values read to find the defaults are the values written: each
    // property is read once. They are kept per nesting level, since writing
    // an object property writes other objects first.
    const TprmClassPlan& plan = ClassPlan(Instance);
    // One list per nesting level, reused from object to object. The lists are held by pointer, so
    // the reference kept stays valid when a nested object adds a level.
    if (FKeptDepth == FKeptLevels.size()) FKeptLevels.push_back(std::make_unique<std::vector<TKept>>());
    std::vector<TKept>& kept = *FKeptLevels[FKeptDepth];
    // Sized up front: PropValue points into the entries.
    kept.clear();
    kept.reserve(plan.Properties.size());
    for (const TPropInfo* prop : plan.Properties) {
        kept.emplace_back();
        if (!IsWritten(Instance, *prop, kept.back())) kept.pop_back();
    }
    // Raised only once the list is complete; objects written from here on use the next level. The
    // guard below lowers it again on an exception too.
    ++FKeptDepth;
    struct TLevel {
        size_t& Depth;
        const TPropInfo*& ValueProp;
        ~TLevel() {
            --Depth;
            ValueProp = nullptr;
        }
    } level{FKeptDepth, FValueProp};
    for (size_t i = 0; i < kept.size(); ++i) {
        // Writing the previous property may have written whole objects and changed the remembered
        // value, so it is set afresh for each property.
        FValueProp = nullptr;
        if (kept[i].HasValue) {
            FValueAt = &kept[i].Value;
            FValueInstance = Instance;
            FValueProp = kept[i].Prop;
        }
        WriteProperty(Instance, *kept[i].Prop, i + 1 == kept.size());
    }
    FValueProp = nullptr;
    // The filers continue the numbering after the properties written here, so the first of them
    // can tell from index 0 that nothing precedes it.
    if (!plan.Filers.empty())
        prmFilers::RttiRegister().WriteClassProperties(plan.Filers, *this, Instance, static_cast<Integer>(kept.size()));
    if (!plan.IsComponent) return;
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
    // An empty class name on either side acts as a wildcard. Interface filers, and filers without
    // a test for the instance, never apply.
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

// The first filer whose name matches, ignoring case and quotes, and which accepts the instance
// reads the value; later ones aren't tried. False tells the caller that nothing was read.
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

// Unlike the reading methods, this compares names with case, and each matching filer writes, not
// just the first.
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

// Returns positions in FItems, in order of registration. ClassPlan keeps them for the whole class,
// so IsPropertyClass has to answer by the type of the instance and not by its state, and entries
// must not change place.
std::vector<size_t> TRttiRegister::FilersOf(const TObject* Instance) const {
    std::vector<size_t> filers;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (Applies(FItems[i], "", Instance)) filers.push_back(i);
    return filers;
}

void TRttiRegister::WriteClassProperties(const std::vector<size_t>& Filers, TprmfRttiWriter& Writer, TObject* Instance,
                                         Integer PropIndex) const {
    Integer written = 0;
    for (size_t index : Filers) {
        FItems[index].Create()->Write(Writer, Instance, PropIndex + written);
        ++written;
    }
}

// The filers were already tested against the class in FilersOf, so only the names are compared.
// Positions from another class's plan would hand the value to a filer that doesn't fit.
bool TRttiRegister::ReadClassProperty(const std::vector<size_t>& Filers, const std::string& PropertyName,
                                      const std::string& PropertyValue, TprmfRttiReader& Reader,
                                      TObject* Instance) const {
    if (Filers.empty()) return false;
    const std::string_view name = prmFilers::DequotedView(PropertyName, '"');
    for (size_t index : Filers)
        if (rtl::SameText(FItems[index].Data.PropertyName, name)) {
            FItems[index].Create()->Read(Reader, Instance, PropertyValue);
            return true;
        }
    return false;
}

namespace prmFilers {

// Lists the kinds that are left out; a kind not named here counts as written.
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

// Cuts every byte up to and including the blank at both ends, so tabs, line breaks and other
// control characters go too. Text of nothing else gives an empty view.
std::string_view TrimView(std::string_view Text) {
    size_t begin = 0;
    size_t end = Text.size();
    while (begin < end && static_cast<unsigned char>(Text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(Text[end - 1]) <= ' ')
        --end;
    return Text.substr(begin, end - begin);
}

// Removes a closing quote only if there is an opening one: 'abc' and 'abc both give abc, while
// abc' stays as it is. A single quote character gives an empty view.
std::string_view DequoteView(std::string_view Text, char Quote) {
    if (Text.empty() || Text.front() != Quote) return Text;
    Text.remove_prefix(1);
    if (!Text.empty() && Text.back() == Quote) Text.remove_suffix(1);
    return Text;
}

// Treats the two ends separately, so abc' gives abc here, unlike in DequoteView.
std::string_view DequotedView(std::string_view Text, char Quote) {
    if (!Text.empty() && Text.front() == Quote) Text.remove_prefix(1);
    if (!Text.empty() && Text.back() == Quote) Text.remove_suffix(1);
    return Text;
}

// Bit i of the mask stands for element i: with the names a, b and c, mask 5 gives "a,c". The limit
// of 64 keeps the shift within the width of Int64.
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
    // The stream only points at bytes, so Load must not keep it beyond the call.
    TPointerStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    Load(stream);
}

// Built on the first call, and C++ guarantees that this happens once even if several threads
// arrive together. The string-list filer therefore has position 0.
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
    // The frame around the value is passed with false and the list's text with true; DoRead undoes
    // the latter with EntityDecode.
    Writer.WriteText(Writer.GetIndents() + "Text = '", false);
    Writer.WriteText(text, true);
    Writer.WritelnText("';", false);
}

void TprmRttiStrings::DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) {
    auto* strings = dynamic_cast<TStrings*>(Instance);
    if (strings == nullptr) throw EprmException("Not support this class");
    // The quotes are removed before decoding, since decoded text may itself begin or end with an
    // apostrophe that belongs to it.
    strings->SetText(Reader.EntityDecode(prmStrings::DequoteStr(Value, "'")));
}

// --- TprmCustomProfile --------------------------------------------------------------

void TprmCustomProfile::AfterConstruction() {
    TprmInterfacedObject::AfterConstruction();
    LoadDefault();
}

void TprmCustomProfile::LoadFromStream(TStream& Stream) {
    Load(Stream, nullptr);
}

// Shared by the stream and string loads; Text, if given, replaces the stream as input and has to
// live until the end of the call. The old contents are cleared first, so a failed load leaves what
// was read up to then. psLoading is removed before Loaded is told whether the load failed, and
// psChanged is removed only on success.
void TprmCustomProfile::Load(TStream& Stream, const std::string* Text) {
    FProfileState.Include(psLoading);
    Loading();
    try {
        Clear();
        std::unique_ptr<TprmfRttiReader> reader = CreateReader(Stream);
        if (Text != nullptr) reader->Buffer().AttachText(*Text);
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
    Save(Stream, nullptr);
}

// Mirrors Load: Saved learns whether the save failed after psSaving is removed, and the profile
// counts as unchanged only once everything was written.
void TprmCustomProfile::Save(TStream& Stream, std::string* Text) {
    FProfileState.Include(psSaving);
    Saving();
    try {
        std::unique_ptr<TprmfRttiWriter> writer = CreateWriter(Stream);
        if (Text != nullptr) writer->SetTextTarget(Text);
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

// If there is no regular file of that name, the call returns silently and the profile keeps its
// contents. The overload with an error code reports a failed lookup as false instead of throwing.
void TprmCustomProfile::LoadFromFile(const std::string& FileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileName, error)) return;
    TFileStream stream(FileName, fmOpenRead);
    LoadFromStream(stream);
}

// A file that can't be read leaves the profile empty and raises nothing, while a missing one
// leaves it untouched.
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

// The string passes write and read UTF-8 directly: the text a stream would
// hold as UTF-16LE, without the conversions there and back.
void TprmCustomProfile::SaveToString(std::string& Text) {
    TMemoryStream unused;
    std::string text;
    // Reserves a sixteenth more than the last result, so a profile that grew a little needs no
    // reallocation: after 1600 bytes, 1700 are reserved.
    text.reserve(FSavedSize + FSavedSize / 16);
    Save(unused, &text);
    FSavedSize = text.size();
    // Handed over only after Save has succeeded; if it throws, the caller's string is unchanged.
    Text = std::move(text);
}

std::string TprmCustomProfile::GetAsString() {
    std::string text;
    SaveToString(text);
    return text;
}

void TprmCustomProfile::LoadFromString(const std::string& Text) {
    // Empty text is no input at all: the profile is neither cleared nor told of a load.
    if (Text.empty()) return;
    TMemoryStream unused;
    Load(unused, &Text);
}

void TprmCustomProfile::CompressToFile(const std::string& FileName) {
    std::unique_ptr<TFileStream> file = prmClasses::CreateFileWriteStream(FileName);
    TMemoryStream text;
    SaveToStream(text);
    // compressBound gives the largest size the packed data can reach, so the buffer suffices for
    // any input. compress2 takes that capacity in size and returns the actual length there, which
    // is why only size bytes are written and not the whole buffer.
    uLongf size = compressBound(static_cast<uLong>(text.Size()));
    TBytes packed(size);
    const int status = compress2(packed.data(), &size, static_cast<const Bytef*>(text.Memory()),
                                 static_cast<uLong>(text.Size()), Z_DEFAULT_COMPRESSION);
    if (status != Z_OK) throw EprmException("Cannot compress \"" + FileName + "\": " + zError(status));
    file->WriteBuffer(packed.data(), static_cast<int64_t>(size));
}
