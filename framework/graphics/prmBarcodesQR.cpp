// Reed-Solomon coding over GF(256), the QR code's structures, matrix and
// masks, and its encoder (ISO/IEC 18004, level L).

#include "framework/graphics/prmBarcodes.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdlib>
#include <limits>

// ---------------------------------------------------------------- TGenericGF

TGenericGF::TGenericGF(Integer Primitive, Integer Size, Integer B)
    : FSize(Size), FPrimitive(Primitive), FGeneratorBase(B) {}

// Destroying the field also destroys the polynomials that Register took over, so no TGenericGFPoly
// pointer may be used after its field is gone.
TGenericGF::~TGenericGF() = default;

// The arguments are the reduction polynomial x^8 + x^4 + x^3 + x^2 + 1, the number of field
// elements and the exponent of the generator's first root, here 2^0.
std::unique_ptr<TGenericGF> TGenericGF::CreateQRCodeField256() {
    return std::make_unique<TGenericGF>(0x011D, 256, 0);
}

// Runs on first use, called by the methods that need the tables or the shared constants. After it,
// multiplication is an addition of logarithms.
void TGenericGF::Initialize() {
    if (FInitialized) return;
    FInitialized = true;
    FExpTable.assign(size_t(FSize), 0);
    FLogTable.assign(size_t(FSize), 0);
    Integer x = 1;
    for (Integer i = 0; i < FSize; ++i) {
        FExpTable[size_t(i)] = x;
        x *= 2;
        // Doubling past the field size is brought back by XOR with the primitive polynomial: 128
        // doubles to 256, and 256 ^ 0x11D is 29, so 2^8 is 29.
        if (x >= FSize) x = (x ^ FPrimitive) & (FSize - 1);
    }
    // Stops one short of FExpTable, whose last entry is 1 again. Including it would overwrite the
    // logarithm of 1, which must be 0, with 255. The entry for 0 has no meaning, so callers test
    // for zero first.
    for (Integer i = 0; i < FSize - 1; ++i)
        FLogTable[size_t(FExpTable[size_t(i)])] = i;
    FZero = TGenericGFPoly::Create(*this, {0});
    FOne = TGenericGFPoly::Create(*this, {1});
}

// Returns 2 to the power A. A is used directly as an index, so it must lie between 0 and FSize -
// 1.
Integer TGenericGF::Exp(Integer A) {
    Initialize();
    return FExpTable[size_t(A)];
}

Integer TGenericGF::Inverse(Integer A) {
    Initialize();
    if (A == 0) return 0;
    // The inverse of 2^n is 2^(255 - n) in the 256-element field. For A = 1 this reads index 255,
    // which is why FExpTable is filled to its very end.
    return FExpTable[size_t(FSize - FLogTable[size_t(A)] - 1)];
}

Integer TGenericGF::Multiply(Integer A, Integer B) {
    Initialize();
    if (A == 0 || B == 0) return 0;
    // Exponents are reduced modulo FSize - 1, the length of the cycle of powers. For 2 times 128
    // the logarithms 1 and 7 give index 8, hence 29.
    return FExpTable[size_t((FLogTable[size_t(A)] + FLogTable[size_t(B)]) % (FSize - 1))];
}

// Coefficients are stored highest degree first, so the single non-zero value goes to the front and
// Degree zeros follow it. A negative degree gives null.
TGenericGFPoly* TGenericGF::BuildMonomial(Integer Degree, Integer Coefficient) {
    Initialize();
    if (Degree < 0) return nullptr;
    if (Coefficient == 0) return FZero;
    TIntegerArray coefficients(size_t(Degree) + 1, 0);
    coefficients[0] = Coefficient;
    return TGenericGFPoly::Create(*this, coefficients);
}

TGenericGFPoly* TGenericGF::GetZero() {
    Initialize();
    return FZero;
}

TGenericGFPoly* TGenericGF::GetOne() {
    Initialize();
    return FOne;
}

// The field becomes the owner, and callers get a plain pointer that they must not delete. Nothing
// is released earlier, so intermediate results pile up for as long as the field lives.
TGenericGFPoly* TGenericGF::Register(std::unique_ptr<TGenericGFPoly> Poly) {
    FPolyList.push_back(std::move(Poly));
    return FPolyList.back().get();
}

// ---------------------------------------------------------------- TGenericGFPoly

TGenericGFPoly::TGenericGFPoly(TGenericGF& AField, TIntegerArray ACoefficients) : FField(&AField) {
    // Leading zeros are stripped so that the number of coefficients always tells the degree;
    // Divide depends on this to see its remainder shrink. An empty or all-zero input becomes the
    // single coefficient 0.
    const auto first = std::find_if(ACoefficients.begin(), ACoefficients.end(), [](Integer c) { return c != 0; });
    if (ACoefficients.empty() || first == ACoefficients.end())
        FCoefficients = {0};
    else
        FCoefficients.assign(first, ACoefficients.end());
}

TGenericGFPoly* TGenericGFPoly::Create(TGenericGF& AField, const TIntegerArray& ACoefficients) {
    return AField.Register(std::unique_ptr<TGenericGFPoly>(new TGenericGFPoly(AField, ACoefficients)));
}

// Degree counts from the constant term, which is stored last. It must lie between 0 and the
// polynomial's degree, as nothing checks the index.
Integer TGenericGFPoly::GetCoefficient(Integer Degree) const {
    return FCoefficients[FCoefficients.size() - 1 - size_t(Degree)];
}

// Addition and subtraction are the same XOR in this field. Null is returned for a null operand or
// one of another field. If one side is zero, the other object itself is returned, not a copy.
TGenericGFPoly* TGenericGFPoly::AddOrSubtract(TGenericGFPoly* Other) {
    if (!Other || Other->FField != FField) return nullptr;
    if (IsZero()) return Other;
    if (Other->IsZero()) return this;
    const TIntegerArray* smaller = &FCoefficients;
    const TIntegerArray* larger = &Other->FCoefficients;
    if (smaller->size() > larger->size()) std::swap(smaller, larger);
    TIntegerArray sum(*larger);
    // The shorter operand is lined up with the low-degree end of the longer one: {1, 2, 3} plus
    // {5} changes just the last coefficient and gives {1, 2, 6}.
    const size_t diff = larger->size() - smaller->size();
    for (size_t i = diff; i < larger->size(); ++i)
        sum[i] = (*smaller)[i - diff] ^ (*larger)[i];
    return Create(*FField, sum);
}

TGenericGFPoly* TGenericGFPoly::Multiply(TGenericGFPoly* Other) {
    if (!Other || Other->FField != FField) return nullptr;
    if (IsZero() || Other->IsZero()) return FField->GetZero();
    const TIntegerArray& a = FCoefficients;
    const TIntegerArray& b = Other->FCoefficients;
    // Two factors with m and n coefficients have a product with m + n - 1, and the terms that meet
    // at the same index are summed by XOR.
    TIntegerArray product(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            product[i + j] ^= FField->Multiply(a[i], b[j]);
    return Create(*FField, product);
}

// The extra places at the end stay zero, which raises each term by Degree; the front ones are
// scaled by Coefficient.
TGenericGFPoly* TGenericGFPoly::MultiplyByMonomial(Integer Degree, Integer Coefficient) {
    if (Degree < 0) return nullptr;
    if (Coefficient == 0) return FField->GetZero();
    TIntegerArray product(FCoefficients.size() + size_t(Degree), 0);
    for (size_t i = 0; i < FCoefficients.size(); ++i)
        product[i] = FField->Multiply(FCoefficients[i], Coefficient);
    return Create(*FField, product);
}

// Schoolbook long division, returning quotient and remainder in that order. The array is empty for
// a null or zero divisor or one of another field, so it must not be indexed before that is ruled
// out.
TGenericGFPolyArray TGenericGFPoly::Divide(TGenericGFPoly* Other) {
    if (!Other || Other->FField != FField || Other->IsZero()) return {};
    TGenericGFPoly* quotient = FField->GetZero();
    TGenericGFPoly* remainder = this;
    const Integer inverseLeading = FField->Inverse(Other->GetCoefficient(Other->GetDegree()));
    // Each round cancels the leading term of the remainder, so its degree falls until it is below
    // the divisor's. The test for zero is needed as well: a zero remainder has degree 0 and would
    // never leave the loop when the divisor is a constant.
    while (remainder->GetDegree() >= Other->GetDegree() && !remainder->IsZero()) {
        const Integer degreeDifference = remainder->GetDegree() - Other->GetDegree();
        const Integer scale = FField->Multiply(remainder->GetCoefficient(remainder->GetDegree()), inverseLeading);
        TGenericGFPoly* term = Other->MultiplyByMonomial(degreeDifference, scale);
        quotient = quotient->AddOrSubtract(FField->BuildMonomial(degreeDifference, scale));
        remainder = remainder->AddOrSubtract(term);
    }
    return {quotient, remainder};
}

// ---------------------------------------------------------------- TReedSolomonEncoder

TReedSolomonEncoder::TReedSolomonEncoder(TGenericGF& AField) : FField(&AField) {
    FCachedGenerators.push_back(TGenericGFPoly::Create(AField, {1}));
}

// Entry d of the cache is the generator of degree d, made from entry d - 1 by one more factor (x +
// 2^(d - 1 + base)). Entry 0, the constant 1, comes from the constructor, so back() always exists.
// The cached pointers belong to the field, which must outlive the encoder.
TGenericGFPoly* TReedSolomonEncoder::BuildGenerator(Integer Degree) {
    while (Integer(FCachedGenerators.size()) <= Degree) {
        const Integer d = Integer(FCachedGenerators.size());
        TGenericGFPoly* factor = TGenericGFPoly::Create(*FField, {1, FField->Exp(d - 1 + FField->GetGeneratorBase())});
        FCachedGenerators.push_back(FCachedGenerators.back()->Multiply(factor));
    }
    return FCachedGenerators[size_t(Degree)];
}

// ToEncode holds the data followed by ECBytes places that are overwritten here; the data itself is
// left as it is. Without any data or any check bytes the call does nothing.
void TReedSolomonEncoder::Encode(TIntegerArray& ToEncode, Integer ECBytes) {
    if (ECBytes <= 0) return;
    const Integer dataBytes = Integer(ToEncode.size()) - ECBytes;
    if (dataBytes <= 0) return;
    TGenericGFPoly* generator = BuildGenerator(ECBytes);
    TIntegerArray info(ToEncode.begin(), ToEncode.begin() + dataBytes);
    // Multiplying by x^ECBytes makes room below the data, so that the remainder of the division
    // can be put there as the check bytes.
    TGenericGFPoly* shifted = TGenericGFPoly::Create(*FField, info)->MultiplyByMonomial(ECBytes, 1);
    const TGenericGFPolyArray division = shifted->Divide(generator);
    const TIntegerArray& remainder = division[1]->Coefficients();
    // The remainder loses its leading zeros when it is built, yet the check bytes have a fixed
    // length. With 7 check bytes and 5 coefficients, two zeros go first; without them the rest
    // would sit two places too early.
    const size_t zeros = size_t(ECBytes) - remainder.size();
    std::fill(ToEncode.begin() + dataBytes, ToEncode.begin() + dataBytes + Integer(zeros), 0);
    std::copy(remainder.begin(), remainder.end(), ToEncode.begin() + dataBytes + Integer(zeros));
}

// ---------------------------------------------------------------- TBitArray

TBitArray::TBitArray(Integer Size) {
    // Memory is only reserved; the array gains no bits or words from Size.
    FBits.reserve((size_t(Size) + 31) / 32);
}

// New words are filled with zeros, and AppendBit relies on that when it appends a 0 bit without
// writing.
void TBitArray::EnsureCapacity(Integer Size) {
    const size_t words = (size_t(Size) + 31) / 32;
    if (FBits.size() < words) FBits.resize(words, 0);
}

// Bit i lives in word i / 32 at position i % 32, counted from the least significant end. FSize is
// not touched, so AppendBit still continues from its own position.
void TBitArray::SetBit(Integer Index) {
    EnsureCapacity(Index + 1);
    FBits[size_t(Index) >> 5] |= 1u << (Index & 31);
}

void TBitArray::AppendBit(bool Bit) {
    EnsureCapacity(FSize + 1);
    if (Bit) FBits[size_t(FSize) >> 5] |= 1u << (FSize & 31);
    ++FSize;
}

// The most significant of the NumBits low bits goes first: value 5 in 4 bits is appended as 0, 1,
// 0, 1.
void TBitArray::AppendBits(Integer Value, Integer NumBits) {
    for (Integer left = NumBits; left > 0; --left)
        AppendBit(((Value >> (left - 1)) & 1) == 1);
}

void TBitArray::AppendBitArray(const TBitArray& NewBitArray) {
    for (Integer i = 0; i < NewBitArray.GetSize(); ++i)
        AppendBit(NewBitArray.Get(i));
}

// Packs bits into bytes with the first bit as the highest, the reverse of the order inside FBits.
// Positions past the end read as 0. Source must already have room for Offset + NumBytes entries.
void TBitArray::ToBytes(Integer BitOffset, TByteArray& Source, Integer Offset, Integer NumBytes) const {
    for (Integer i = 0; i < NumBytes; ++i) {
        Integer value = 0;
        for (Integer j = 0; j < 8; ++j) {
            if (BitOffset < FSize && Get(BitOffset)) value |= 1 << (7 - j);
            ++BitOffset;
        }
        Source[size_t(Offset + i)] = Byte(value);
    }
}

void TBitArray::XorOperation(const TBitArray& Other) {
    // Sizes are compared in whole words, and on a mismatch nothing is changed and nothing is
    // reported.
    if (FBits.size() != Other.FBits.size()) return;
    for (size_t i = 0; i < FBits.size(); ++i)
        FBits[i] ^= Other.FBits[i];
}

// ---------------------------------------------------------------- TByteMatrix

TByteMatrix::TByteMatrix(Integer Width, Integer Height)
    : FBytes(size_t(Height), TByteArray(size_t(Width), 0)), FWidth(Width), FHeight(Height) {}

void TByteMatrix::Clear(Byte Value) {
    for (TByteArray& row : FBytes)
        std::fill(row.begin(), row.end(), Value);
}

// Each row gives one letter, from its sum modulo 26. Different matrices can share a hash, so it
// can show that two differ but not that they are equal.
std::string TByteMatrix::Hash() const {
    std::string hash;
    for (const TByteArray& row : FBytes) {
        Integer sum = 0;
        for (Byte b : row)
            sum += b;
        hash += char('A' + sum % 26);
    }
    return hash;
}

// ---------------------------------------------------------------- versions

Integer TECBlocks::GetNumBlocks() const {
    Integer total = 0;
    for (const TECB& block : FECBlocks)
        total += block.GetCount();
    return total;
}

namespace {

// One level's row of the standard's block table: error-correction codewords
// per block, then one or two groups of (blocks, data codewords per block).
struct TLevelBlocks {
    // Data2 is used just when Count2 is above zero. For {18, 2, 15, 2, 16} the total is 2 * (15 +
    // 18) + 2 * (16 + 18) = 134 codewords, and the other levels of that version reach the same
    // total.
    Integer ECPerBlock, Count1, Data1, Count2, Data2;
};
struct TVersionRow {
    TLevelBlocks Levels[4]; // L, M, Q, H
    Integer Centers[7];     // alignment pattern centres, 0 after the last
};

// Number must be from 1 to 40; GetVersionForNumber checks this before calling. The table is
// static, so the reference stays valid.
const TVersionRow& VersionRow(Integer Number) {
    static const TVersionRow rows[40] = {
        {{{7, 1, 19, 0, 0}, {10, 1, 16, 0, 0}, {13, 1, 13, 0, 0}, {17, 1, 9, 0, 0}}, {}},
        {{{10, 1, 34, 0, 0}, {16, 1, 28, 0, 0}, {22, 1, 22, 0, 0}, {28, 1, 16, 0, 0}}, {6, 18}},
        {{{15, 1, 55, 0, 0}, {26, 1, 44, 0, 0}, {18, 2, 17, 0, 0}, {22, 2, 13, 0, 0}}, {6, 22}},
        {{{20, 1, 80, 0, 0}, {18, 2, 32, 0, 0}, {26, 2, 24, 0, 0}, {16, 4, 9, 0, 0}}, {6, 26}},
        {{{26, 1, 108, 0, 0}, {24, 2, 43, 0, 0}, {18, 2, 15, 2, 16}, {22, 2, 11, 2, 12}}, {6, 30}},
        {{{18, 2, 68, 0, 0}, {16, 4, 27, 0, 0}, {24, 4, 19, 0, 0}, {28, 4, 15, 0, 0}}, {6, 34}},
        {{{20, 2, 78, 0, 0}, {18, 4, 31, 0, 0}, {18, 2, 14, 4, 15}, {26, 4, 13, 1, 14}}, {6, 22, 38}},
        {{{24, 2, 97, 0, 0}, {22, 2, 38, 2, 39}, {22, 4, 18, 2, 19}, {26, 4, 14, 2, 15}}, {6, 24, 42}},
        {{{30, 2, 116, 0, 0}, {22, 3, 36, 2, 37}, {20, 4, 16, 4, 17}, {24, 4, 12, 4, 13}}, {6, 26, 46}},
        {{{18, 2, 68, 2, 69}, {26, 4, 43, 1, 44}, {24, 6, 19, 2, 20}, {28, 6, 15, 2, 16}}, {6, 28, 50}},
        {{{20, 4, 81, 0, 0}, {30, 1, 50, 4, 51}, {28, 4, 22, 4, 23}, {24, 3, 12, 8, 13}}, {6, 30, 54}},
        {{{24, 2, 92, 2, 93}, {22, 6, 36, 2, 37}, {26, 4, 20, 6, 21}, {28, 7, 14, 4, 15}}, {6, 32, 58}},
        {{{26, 4, 107, 0, 0}, {22, 8, 37, 1, 38}, {24, 8, 20, 4, 21}, {22, 12, 11, 4, 12}}, {6, 34, 62}},
        {{{30, 3, 115, 1, 116}, {24, 4, 40, 5, 41}, {20, 11, 16, 5, 17}, {24, 11, 12, 5, 13}}, {6, 26, 46, 66}},
        {{{22, 5, 87, 1, 88}, {24, 5, 41, 5, 42}, {30, 5, 24, 7, 25}, {24, 11, 12, 7, 13}}, {6, 26, 48, 70}},
        {{{24, 5, 98, 1, 99}, {28, 7, 45, 3, 46}, {24, 15, 19, 2, 20}, {30, 3, 15, 13, 16}}, {6, 26, 50, 74}},
        {{{28, 1, 107, 5, 108}, {28, 10, 46, 1, 47}, {28, 1, 22, 15, 23}, {28, 2, 14, 17, 15}}, {6, 30, 54, 78}},
        {{{30, 5, 120, 1, 121}, {26, 9, 43, 4, 44}, {28, 17, 22, 1, 23}, {28, 2, 14, 19, 15}}, {6, 30, 56, 82}},
        {{{28, 3, 113, 4, 114}, {26, 3, 44, 11, 45}, {26, 17, 21, 4, 22}, {26, 9, 13, 16, 14}}, {6, 30, 58, 86}},
        {{{28, 3, 107, 5, 108}, {26, 3, 41, 13, 42}, {30, 15, 24, 5, 25}, {28, 15, 15, 10, 16}}, {6, 34, 62, 90}},
        {{{28, 4, 116, 4, 117}, {26, 17, 42, 0, 0}, {28, 17, 22, 6, 23}, {30, 19, 16, 6, 17}}, {6, 28, 50, 72, 94}},
        {{{28, 2, 111, 7, 112}, {28, 17, 46, 0, 0}, {30, 7, 24, 16, 25}, {24, 34, 13, 0, 0}}, {6, 26, 50, 74, 98}},
        {{{30, 4, 121, 5, 122}, {28, 4, 47, 14, 48}, {30, 11, 24, 14, 25}, {30, 16, 15, 14, 16}}, {6, 30, 54, 78, 102}},
        {{{30, 6, 117, 4, 118}, {28, 6, 45, 14, 46}, {30, 11, 24, 16, 25}, {30, 30, 16, 2, 17}}, {6, 28, 54, 80, 106}},
        {{{26, 8, 106, 4, 107}, {28, 8, 47, 13, 48}, {30, 7, 24, 22, 25}, {30, 22, 15, 13, 16}}, {6, 32, 58, 84, 110}},
        {{{28, 10, 114, 2, 115}, {28, 19, 46, 4, 47}, {28, 28, 22, 6, 23}, {30, 33, 16, 4, 17}}, {6, 30, 58, 86, 114}},
        {{{30, 8, 122, 4, 123}, {28, 22, 45, 3, 46}, {30, 8, 23, 26, 24}, {30, 12, 15, 28, 16}}, {6, 34, 62, 90, 118}},
        {{{30, 3, 117, 10, 118}, {28, 3, 45, 23, 46}, {30, 4, 24, 31, 25}, {30, 11, 15, 31, 16}},
         {6, 26, 50, 74, 98, 122}},
        {{{30, 7, 116, 7, 117}, {28, 21, 45, 7, 46}, {30, 1, 23, 37, 24}, {30, 19, 15, 26, 16}},
         {6, 30, 54, 78, 102, 126}},
        {{{30, 5, 115, 10, 116}, {28, 19, 47, 10, 48}, {30, 15, 24, 25, 25}, {30, 23, 15, 25, 16}},
         {6, 26, 52, 78, 104, 130}},
        {{{30, 13, 115, 3, 116}, {28, 2, 46, 29, 47}, {30, 42, 24, 1, 25}, {30, 23, 15, 28, 16}},
         {6, 30, 56, 82, 108, 134}},
        {{{30, 17, 115, 0, 0}, {28, 10, 46, 23, 47}, {30, 10, 24, 35, 25}, {30, 19, 15, 35, 16}},
         {6, 34, 60, 86, 112, 138}},
        {{{30, 17, 115, 1, 116}, {28, 14, 46, 21, 47}, {30, 29, 24, 19, 25}, {30, 11, 15, 46, 16}},
         {6, 30, 58, 86, 114, 142}},
        {{{30, 13, 115, 6, 116}, {28, 14, 46, 23, 47}, {30, 44, 24, 7, 25}, {30, 59, 16, 1, 17}},
         {6, 34, 62, 90, 118, 146}},
        {{{30, 12, 121, 7, 122}, {28, 12, 47, 26, 48}, {30, 39, 24, 14, 25}, {30, 22, 15, 41, 16}},
         {6, 30, 54, 78, 102, 126, 150}},
        {{{30, 6, 121, 14, 122}, {28, 6, 47, 34, 48}, {30, 46, 24, 10, 25}, {30, 2, 15, 64, 16}},
         {6, 24, 50, 76, 102, 128, 154}},
        {{{30, 17, 122, 4, 123}, {28, 29, 46, 14, 47}, {30, 49, 24, 10, 25}, {30, 24, 15, 46, 16}},
         {6, 28, 54, 80, 106, 132, 158}},
        {{{30, 4, 122, 18, 123}, {28, 13, 46, 32, 47}, {30, 48, 24, 14, 25}, {30, 42, 15, 32, 16}},
         {6, 32, 58, 84, 110, 136, 162}},
        {{{30, 20, 117, 4, 118}, {28, 40, 47, 7, 48}, {30, 43, 24, 22, 25}, {30, 10, 15, 67, 16}},
         {6, 26, 54, 82, 110, 138, 166}},
        {{{30, 19, 118, 6, 119}, {28, 18, 47, 31, 48}, {30, 34, 24, 34, 25}, {30, 20, 15, 61, 16}},
         {6, 30, 58, 86, 114, 142, 170}},
    };
    return rows[Number - 1];
}

} // namespace

TVersion::TVersion(Integer Number, std::vector<Integer> Centers, std::vector<TECBlocks> Blocks)
    : FVersionNumber(Number), FAlignmentPatternCenters(std::move(Centers)), FECBlocks(std::move(Blocks)) {
    // The total is the same at all four levels, since they only split it differently, so summing
    // the first level is enough. Version 1 gives 1 * (19 + 7) = 26. Blocks must not be empty.
    const TECBlocks& first = FECBlocks[0];
    FECCodewords = first.GetECCodewordsPerBlock();
    FTotalCodewords = 0;
    for (const TECB& block : first.GetECBlocks())
        FTotalCodewords += block.GetCount() * (block.GetDataCodewords() + FECCodewords);
}

std::unique_ptr<TVersion> TVersion::GetVersionForNumber(Integer VersionNum) {
    if (VersionNum < 1 || VersionNum > 40) return nullptr;
    const TVersionRow& row = VersionRow(VersionNum);
    std::vector<TECBlocks> blocks;
    for (const TLevelBlocks& level : row.Levels) {
        TECBArray groups{TECB(level.Count1, level.Data1)};
        // A second group is added only where the table has one, so GetNumBlocks and the sums do
        // not meet empty groups.
        if (level.Count2 > 0) groups.emplace_back(level.Count2, level.Data2);
        blocks.emplace_back(level.ECPerBlock, std::move(groups));
    }
    std::vector<Integer> centers;
    for (Integer centre : row.Centers)
        if (centre != 0) centers.push_back(centre);
    return std::unique_ptr<TVersion>(new TVersion(VersionNum, std::move(centers), std::move(blocks)));
}

// Tries the versions from the smallest up and returns the first whose data codewords hold the
// bits, rounded up to whole bytes. Where version 1 has 19 data codewords, 152 bits still fit and
// 153 need 20, so version 2 is taken. Null means that even version 40 is too small.
std::unique_ptr<TVersion> TVersion::ChooseVersion(Integer NumInputBits, const TErrorCorrectionLevel& ecLevel) {
    for (Integer number = 1; number <= 40; ++number) {
        std::unique_ptr<TVersion> version = GetVersionForNumber(number);
        const Integer dataCodewords =
            version->GetTotalCodewords() - version->GetECBlocksForLevel(ecLevel).GetTotalECCodewords();
        if (dataCodewords >= (NumInputBits + 7) / 8) return version;
    }
    return nullptr;
}

const TECBlocks& TVersion::GetECBlocksForLevel(const TErrorCorrectionLevel& Level) const {
    // The ordinal must follow the order L, M, Q, H in which GetVersionForNumber stored the table's
    // columns.
    return FECBlocks[size_t(Level.Ordinal())];
}

// ---------------------------------------------------------------- masks and penalty

bool TMaskUtil::GetDataMaskBit(Integer MaskPattern, Integer X, Integer Y) {
    switch (MaskPattern) {
    case 0:
        return (X + Y) % 2 == 0;
    case 1:
        return Y % 2 == 0;
    case 2:
        return X % 3 == 0;
    case 3:
        return (X + Y) % 3 == 0;
    case 4:
        return (X / 3 + Y / 2) % 2 == 0;
    case 5:
        // Both remainders must be 0 for the sum to be 0, so this inverts where X * Y is a multiple
        // of 6.
        return (X * Y) % 2 + (X * Y) % 3 == 0;
    case 6:
        return ((X * Y) % 2 + (X * Y) % 3) % 2 == 0;
    case 7:
        return ((X * Y) % 3 + (X + Y) % 2) % 2 == 0;
    // A number outside 0 to 7 inverts all data modules and raises no error.
    default:
        return true;
    }
}

namespace {

// One row or column of a matrix (at most 177 modules), bit i the module at
// index i, 1 for dark. (Line >> k) holds at index i the module i + k.
using TLineBits = std::bitset<192>;

// Runs of five or more equal set bits: 3 for the first five, 1 for each more.
size_t RunPenalty(const TLineBits& Bits) {
    // Bit i survives when modules i to i + 4 are all set. Removing starts that have a start just
    // before them leaves one per run, which adds the fixed 2 points. A run of 7 has 3 starts and
    // scores 3 + 2 = 5.
    const TLineBits starts = Bits & (Bits >> 1) & (Bits >> 2) & (Bits >> 3) & (Bits >> 4);
    // A run of L bits has L - 4 five-bit starts and scores L - 2.
    return starts.count() + 2 * (starts & ~(starts << 1)).count();
}

// Runs of either colour, and dark-light-dark-dark-dark-light-dark with four
// light modules after it or, failing that, before it. Light holds the light
// modules inside the line only, so nothing is found beyond its ends.
size_t LinePenalty(const TLineBits& Dark, const TLineBits& Light) {
    // Bit i of finder marks a seven-module pattern that begins at i. The right shifts then look at
    // i + 7 to i + 10 and the left shifts at i - 1 to i - 4. Joining both with OR before counting
    // charges 40 once, even if there is light on both sides.
    const TLineBits finder = Dark & (Light >> 1) & (Dark >> 2) & (Dark >> 3) & (Dark >> 4) & (Light >> 5) & (Dark >> 6);
    const TLineBits after = (Light >> 7) & (Light >> 8) & (Light >> 9) & (Light >> 10);
    const TLineBits before = (Light << 1) & (Light << 2) & (Light << 3) & (Light << 4);
    return RunPenalty(Dark) + RunPenalty(Light) + 40 * (finder & (after | before)).count();
}

} // namespace

// Every row and column is scored as bit strings, many modules at a time.
Integer TMaskUtil::CalculateMaskPenalty(const TByteMatrix& Matrix) {
    const Integer n = Matrix.Width();
    const T2DByteArray& m = Matrix.GetArray();
    // The matrix is taken as square. Columns are stored as lines of their own, so the same line
    // scoring serves both directions. Only the value 1 counts as dark.
    std::vector<TLineBits> rows(static_cast<size_t>(n)), columns(static_cast<size_t>(n));
    for (Integer y = 0; y < n; ++y) {
        const TByteArray& row = m[size_t(y)];
        for (Integer x = 0; x < n; ++x)
            if (row[size_t(x)] == 1) {
                rows[size_t(y)][size_t(x)] = true;
                columns[size_t(x)][size_t(y)] = true;
            }
    }
    // The bit strings are 192 long whatever the size of the matrix. Without this limit, inverting
    // a row would turn the unused positions into light modules and add false runs.
    TLineBits inside;
    for (Integer i = 0; i < n; ++i)
        inside[size_t(i)] = true;
    const TLineBits pairs = inside >> 1; // where a module has a right neighbour
    size_t penalty = 0, dark = 0;
    for (Integer line = 0; line < n; ++line) {
        const TLineBits& row = rows[size_t(line)];
        const TLineBits& column = columns[size_t(line)];
        penalty += LinePenalty(row, ~row & inside) + LinePenalty(column, ~column & inside);
        dark += row.count();
    }
    // 2 x 2 blocks of one colour.
    for (Integer y = 0; y + 1 < n; ++y) {
        const TLineBits& a = rows[size_t(y)];
        const TLineBits& b = rows[size_t(y) + 1];
        // A bit survives when the two rows agree at it and each row agrees with its right
        // neighbour, which makes four equal modules. Overlapping blocks count separately. The
        // pairs mask drops the last column, which has no neighbour.
        penalty += 3 * (~(a ^ b) & ~(a ^ (a >> 1)) & ~(b ^ (b >> 1)) & pairs).count();
    }
    // Balance of dark and light.
    const double percent = 100.0 * double(dark) / (double(n) * n);
    // Each full 5 percent away from an even balance costs 10. At 43 percent dark the distance is
    // 7, which counts as one step and adds 10.
    return Integer(penalty) + 10 * Integer(std::abs(percent - 50) / 5);
}

// ---------------------------------------------------------------- TMatrixUtil

namespace {

const char* const PositionDetectionPattern[7] = {"1111111", "1000001", "1011101", "1011101",
                                                 "1011101", "1000001", "1111111"};
const char* const AlignmentPattern[5] = {"11111", "10001", "10101", "10001", "11111"};

// Format information positions of the first copy, (x, y), bit 0 first.
constexpr Integer TypeInfoCoordinates[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
                                                {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};

// The degrees of these polynomials, 10 here and 12 for the version, fix the number of check bits
// that BCHCode returns and that the callers append.
constexpr Integer TypeInfoPoly = 0x537;     // 10100110111
constexpr Integer TypeInfoMask = 0x5412;    // 101010000010010
constexpr Integer VersionInfoPoly = 0x1f25; // 1111100100101

// Gives the position of the highest set bit counted from 1, and 0 for zero, so 0x537 gives 11.
// Value must not be negative, or the shift would never reach zero.
Integer HighestBit(Integer Value) {
    Integer n = 0;
    while (Value != 0) {
        Value >>= 1;
        ++n;
    }
    return n;
}

// The remainder of Value * x^(degree of Poly) divided by Poly.
Integer BCHCode(Integer Value, Integer Poly) {
    const Integer polyBits = HighestBit(Poly);
    Value <<= polyBits - 1;
    // The polynomial is lined up under the highest bit and XORed away until the rest is shorter
    // than it. Value 8 with 0x537 starts as 0x2000, becomes 0x9B8 and ends as 0x3D6, which fits in
    // 10 bits.
    while (HighestBit(Value) >= polyBits)
        Value ^= Poly << (HighestBit(Value) - polyBits);
    return Value;
}

// A cell that nothing has written since BuildMatrix cleared the matrix reads as -1. The embedding
// steps use this to keep off each other's modules.
bool IsEmpty(Integer Cell) {
    return Cell == -1;
}

} // namespace

TBitArray TMatrixUtil::MakeTypeInfoBits(const TErrorCorrectionLevel& ECLevel, Integer MaskPattern) {
    // Two bits of level and three bits of mask form the five data bits, so MaskPattern must be
    // from 0 to 7.
    const Integer typeInfo = (ECLevel.Bits() << 3) | MaskPattern;
    TBitArray bits;
    bits.AppendBits(typeInfo, 5);
    bits.AppendBits(BCHCode(typeInfo, TypeInfoPoly), 10);
    TBitArray mask;
    mask.AppendBits(TypeInfoMask, 15);
    // Both arrays hold 15 bits and so the same number of words, which XorOperation needs. The
    // fixed mask keeps the information from being all light for any choice of level and mask.
    bits.XorOperation(mask);
    return bits;
}

TBitArray TMatrixUtil::MakeVersionInfoBits(Integer VersionNumber) {
    TBitArray bits;
    bits.AppendBits(VersionNumber, 6);
    bits.AppendBits(BCHCode(VersionNumber, VersionInfoPoly), 12);
    return bits;
}

void TMatrixUtil::EmbedPattern(Integer XStart, Integer YStart, const char* const* Rows, Integer Size,
                               TByteMatrix& Matrix) {
    for (Integer y = 0; y < Size; ++y)
        for (Integer x = 0; x < Size; ++x) {
            // An overlap is recorded as an error, but the pattern is drawn all the same.
            if (!IsEmpty(Matrix.Get(XStart + x, YStart + y))) FMatrixUtilError = true;
            Matrix.SetBoolean(XStart + x, YStart + y, Rows[y][x] == '1');
        }
}

// The order matters. Finder patterns come first, so that alignment centres falling on them are
// seen as occupied, and timing comes last, so that it fills only the gaps between the others. All
// of this must be in place before the data, which takes whatever is still empty.
void TMatrixUtil::EmbedBasicPatterns(const TVersion& Version, TByteMatrix& Matrix) {
    const Integer n = Matrix.Width();
    // Position detection patterns and their separators.
    EmbedPattern(0, 0, PositionDetectionPattern, 7, Matrix);
    EmbedPattern(n - 7, 0, PositionDetectionPattern, 7, Matrix);
    EmbedPattern(0, n - 7, PositionDetectionPattern, 7, Matrix);
    for (Integer i = 0; i < 8; ++i) {
        Matrix.SetBoolean(i, 7, false);         // top-left, horizontal
        Matrix.SetBoolean(n - 8 + i, 7, false); // top-right
        Matrix.SetBoolean(i, n - 8, false);     // bottom-left
        Matrix.SetBoolean(7, i, false);         // top-left, vertical
        Matrix.SetBoolean(n - 8, i, false);     // top-right
        Matrix.SetBoolean(7, n - 8 + i, false); // bottom-left
    }
    // The dark module.
    Matrix.SetBoolean(8, n - 8, true);
    // Alignment patterns where no other pattern lies.
    if (Version.VersionNumber() >= 2) {
        // All pairs of centres are tried. In version 2, with centres 6 and 18, three of the four
        // pairs lie on finder patterns and just (18, 18) is drawn.
        for (Integer y : Version.AlignmentPatternCenters())
            for (Integer x : Version.AlignmentPatternCenters())
                if (IsEmpty(Matrix.Get(x, y))) EmbedPattern(x - 2, y - 2, AlignmentPattern, 5, Matrix);
    }
    // Timing patterns.
    for (Integer i = 8; i < n - 8; ++i) {
        const bool dark = i % 2 == 0;
        if (IsEmpty(Matrix.Get(i, 6))) Matrix.SetBoolean(i, 6, dark);
        if (IsEmpty(Matrix.Get(6, i))) Matrix.SetBoolean(6, i, dark);
    }
}

void TMatrixUtil::EmbedTypeInfo(const TErrorCorrectionLevel& ECLevel, Integer MaskPattern, TByteMatrix& Matrix) {
    const TBitArray bits = MakeTypeInfoBits(ECLevel, MaskPattern);
    if (bits.GetSize() != 15) FMatrixUtilError = true;
    const Integer n = Matrix.Width();
    for (Integer i = 0; i < bits.GetSize(); ++i) {
        // The bits were appended highest first, while the coordinates begin with bit 0, so they
        // are read from the back.
        const bool bit = bits.Get(bits.GetSize() - 1 - i);
        Matrix.SetBoolean(TypeInfoCoordinates[i][0], TypeInfoCoordinates[i][1], bit);
        // The second copy is split: bits 0 to 7 run leftwards along row 8 from the right edge,
        // bits 8 to 14 run down column 8 from n - 7. It starts there because (8, n - 8) is the
        // dark module and must stay dark.
        if (i < 8)
            Matrix.SetBoolean(n - i - 1, 8, bit);
        else
            Matrix.SetBoolean(8, n - 7 + (i - 8), bit);
    }
}

void TMatrixUtil::EmbedVersionInfo(const TVersion& Version, TByteMatrix& Matrix) {
    // Smaller symbols have no version areas; their modules are left for the data.
    if (Version.VersionNumber() < 7) return;
    const TBitArray bits = MakeVersionInfoBits(Version.VersionNumber());
    if (bits.GetSize() != 18) FMatrixUtilError = true;
    const Integer n = Matrix.Width();
    // Reads from the last appended bit, the least significant, and writes two copies that mirror
    // each other across the diagonal: 6 wide by 3 high at the lower left, and 3 wide by 6 high at
    // the upper right.
    Integer bitIndex = 17;
    for (Integer i = 0; i < 6; ++i)
        for (Integer j = 0; j < 3; ++j) {
            const bool bit = bits.Get(bitIndex--);
            Matrix.SetBoolean(i, n - 11 + j, bit);
            Matrix.SetBoolean(n - 11 + j, i, bit);
        }
}

// Walks the matrix from the lower right in strips two columns wide, alternately up and down, right
// cell before left. Only empty cells take a bit, so all function patterns must already be
// embedded.
void TMatrixUtil::EmbedDataBits(const TBitArray& DataBits, Integer MaskPattern, TByteMatrix& Matrix) {
    const Integer n = Matrix.Width();
    Integer bitIndex = 0;
    Integer direction = -1;
    Integer x = n - 1;
    Integer y = n - 1;
    while (x > 0) {
        // Stepping over column 6 shifts the later strips by one, so that they start at 5, 3 and 1
        // and column 0 is still reached as a left cell.
        if (x == 6) // the vertical timing pattern
            --x;
        while (y >= 0 && y < n) {
            for (Integer i = 0; i < 2; ++i) {
                const Integer xx = x - i;
                if (!IsEmpty(Matrix.Get(xx, y))) continue;
                // Cells left over after the last bit are treated as 0, but they are masked like
                // the others.
                bool bit = false;
                if (bitIndex < DataBits.GetSize()) bit = DataBits.Get(bitIndex++);
                if (TMaskUtil::GetDataMaskBit(MaskPattern, xx, y)) bit = !bit;
                Matrix.SetBoolean(xx, y, bit);
            }
            y += direction;
        }
        // The inner loop leaves y one step outside the matrix. Turning round and stepping once
        // puts it back on the edge row for the next strip.
        direction = -direction;
        y += direction;
        x -= 2;
    }
    // Bits that found no cell mean that data and version do not match.
    if (bitIndex != DataBits.GetSize()) FMatrixUtilError = true;
}

void TMatrixUtil::BuildMatrix(const TBitArray& DataBits, const TErrorCorrectionLevel& ECLevel, const TVersion& Version,
                              Integer MaskPattern, TByteMatrix& Matrix) {
    const Integer dimension = Version.GetDimensionForVersion();
    if (Matrix.Width() != dimension || Matrix.Height() != dimension) {
        FMatrixUtilError = true; // nothing fits a matrix of another size
        return;
    }
    // Erases the previous content, which allows one matrix to be reused for several masks. The
    // value 255 is the empty mark that IsEmpty has to see as -1; cells still holding it after the
    // basic patterns, type and version information go to the data.
    Matrix.Clear(255);
    EmbedBasicPatterns(Version, Matrix);
    EmbedTypeInfo(ECLevel, MaskPattern, Matrix);
    EmbedVersionInfo(Version, Matrix);
    EmbedDataBits(DataBits, MaskPattern, Matrix);
}

// ---------------------------------------------------------------- TQRCode

void TQRCode::SetECLevel(const TErrorCorrectionLevel& NewECLevel) {
    FECLevel = std::make_unique<TErrorCorrectionLevel>(NewECLevel);
}

// Outside the matrix, or without one, the result is -1. A cell that is neither 0 nor 1 also raises
// the error flag, but its value is returned.
Integer TQRCode::At(Integer X, Integer Y) {
    if (!FMatrix || X < 0 || Y < 0 || X >= FMatrix->Width() || Y >= FMatrix->Height()) {
        FQRCodeError = true;
        return -1;
    }
    const Integer value = FMatrix->Get(X, Y);
    if (value != 0 && value != 1) FQRCodeError = true;
    return value;
}

// Needs a level, a square matrix of the recorded width, a valid mask and all counts set, with data
// and check bytes adding up to the total. The value -1 stands for a field not set.
bool TQRCode::IsValid() const {
    return FECLevel && FVersion != -1 && FMatrixWidth != -1 && FMaskPattern != -1 && FNumTotalBytes != -1 &&
           FNumDataBytes != -1 && FNumECBytes != -1 && FNumRSBlocks != -1 && IsValidMaskPattern(FMaskPattern) &&
           FNumTotalBytes == FNumDataBytes + FNumECBytes && FMatrix && FMatrixWidth == FMatrix->Width() &&
           FMatrix->Width() == FMatrix->Height();
}

void TQRCode::SetAll(Integer VersionNum, Integer NumBytes, Integer NumDataBytes, Integer NumRSBlocks,
                     Integer NumECBytes, Integer MatrixWidth) {
    FVersion = VersionNum;
    FNumTotalBytes = NumBytes;
    FNumDataBytes = NumDataBytes;
    FNumRSBlocks = NumRSBlocks;
    FNumECBytes = NumECBytes;
    FMatrixWidth = MatrixWidth;
}

// ---------------------------------------------------------------- TEncoder

namespace {

// The value of an alphanumeric-mode character, -1 for any other.
Integer AlphanumericCode(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    static constexpr std::u16string_view rest = u" $%*+-./:";
    const size_t at = rest.find(c);
    // The nine signs follow the digits (0 to 9) and letters (10 to 35) as 36 to 44, so their order
    // in the string is part of the encoding: a space is 36 and a colon 44.
    return at == std::u16string_view::npos ? -1 : Integer(36 + at);
}

bool IsDigit(char16_t c) {
    return c >= '0' && c <= '9';
}

Integer ModeIndicator(TMode Mode) {
    // Indexed by the mode's numeric value, as is the table in CharacterCountBits, so both must
    // stay in step with the order of TMode.
    static constexpr Integer bits[] = {0, 1, 2, 3, 4, 7, 8, 5, 9, 13};
    return bits[Mode];
}

Integer CharacterCountBits(TMode Mode, Integer Version) {
    static constexpr Integer bits[][3] = {{0, 0, 0}, {10, 12, 14}, {9, 11, 13}, {0, 0, 0}, {8, 16, 16},
                                          {0, 0, 0}, {8, 10, 12},  {0, 0, 0},   {0, 0, 0}, {8, 10, 12}};
    // The field widens after versions 9 and 26. A number's count takes 10 bits in version 9 but 12
    // in version 10.
    const Integer range = Version <= 9 ? 0 : Version <= 26 ? 1 : 2;
    return bits[Mode][range];
}

// An explicit encoding fixes the mode whatever the text contains. With qrAuto the densest fitting
// mode wins, and Encoding is rewritten when that is byte mode, because Filtered and DataBits need
// the choice. Digits are tested first, as they would also pass as alphanumeric at a higher cost in
// bits.
TMode ChooseMode(const std::u16string& Text, TQRCodeEncoding& Encoding) {
    switch (Encoding) {
    case qrNumeric:
        return qmNumeric;
    case qrAlphanumeric:
        return qmAlphanumeric;
    case qrISO88591:
    case qrUTF8NoBOM:
    case qrUTF8BOM:
        return qmByte;
    case qrAuto:
        break;
    }
    // all_of is true for empty text, so emptiness is excluded explicitly; empty text ends up in
    // byte mode.
    if (!Text.empty() && std::all_of(Text.begin(), Text.end(), IsDigit)) return qmNumeric;
    if (!Text.empty() && std::all_of(Text.begin(), Text.end(), [](char16_t c) { return AlphanumericCode(c) >= 0; }))
        return qmAlphanumeric;
    if (!Text.empty() && std::all_of(Text.begin(), Text.end(), [](char16_t c) { return c <= 0xFF; }))
        Encoding = qrISO88591;
    else
        Encoding = qrUTF8NoBOM;
    return qmByte;
}

// The characters the mode carries; everything else is dropped.
std::u16string Filtered(const std::u16string& Text, TMode Mode, TQRCodeEncoding Encoding) {
    std::u16string kept;
    for (char16_t c : Text) {
        // This matters when the caller forces a mode: "A1B2" as numeric keeps just "12". In
        // automatic mode the choice already fits each character.
        const bool keep = Mode == qmNumeric        ? IsDigit(c)
                          : Mode == qmAlphanumeric ? AlphanumericCode(c) >= 0
                          : Encoding == qrISO88591 ? c <= 0xFF
                                                   : true;
        if (keep) kept += c;
    }
    return kept;
}

// The data bits and the character count of the text in its mode.
TBitArray DataBits(const std::u16string& Text, std::string_view Utf8, TMode Mode, TQRCodeEncoding Encoding,
                   Integer& Count) {
    TBitArray bits;
    if (Mode == qmNumeric) {
        Count = Integer(Text.size());
        // Three digits need 10 bits, a remaining pair 7 and a single one 4. "12345" becomes 123 in
        // 10 bits and 45 in 7, 17 bits in all.
        for (size_t i = 0; i < Text.size(); i += 3) {
            const size_t group = std::min<size_t>(3, Text.size() - i);
            Integer value = 0;
            for (size_t k = 0; k < group; ++k)
                value = value * 10 + (Text[i + k] - '0');
            bits.AppendBits(value, group == 3 ? 10 : group == 2 ? 7 : 4);
        }
    } else if (Mode == qmAlphanumeric) {
        Count = Integer(Text.size());
        // A pair is one base-45 number, at most 44 * 45 + 44 = 2024, which fits in 11 bits. "AB"
        // gives 10 * 45 + 11 = 461. A last single character takes 6 bits.
        for (size_t i = 0; i < Text.size(); i += 2) {
            if (i + 1 < Text.size())
                bits.AppendBits(AlphanumericCode(Text[i]) * 45 + AlphanumericCode(Text[i + 1]), 11);
            else
                bits.AppendBits(AlphanumericCode(Text[i]), 6);
        }
    } else {
        std::string bytes;
        if (Encoding == qrISO88591) {
            for (char16_t c : Text)
                bytes += char(c & 0xFF);
        } else {
            if (Encoding == qrUTF8NoBOM) bytes = "\xEF\xBB\xBF";
            bytes += Utf8;
        }
        // In byte mode the count is in bytes, not characters, so a letter that takes two bytes in
        // UTF-8 counts twice.
        Count = Integer(bytes.size());
        for (char b : bytes)
            bits.AppendBits(Byte(b), 8);
    }
    return bits;
}

// Terminator, bit padding and pad bytes up to the capacity.
bool Terminate(TBitArray& Bits, Integer DataCodewords) {
    const Integer capacity = DataCodewords * 8;
    if (Bits.GetSize() > capacity) return false;
    // The terminator is cut short when fewer than four bits are free. With 19 data codewords and
    // 31 bits used, four zeros make 35, five more reach 40, and 14 pad bytes fill up to 152.
    for (Integer i = 0; i < 4 && Bits.GetSize() < capacity; ++i)
        Bits.AppendBit(false);
    while (Bits.GetSize() % 8 != 0)
        Bits.AppendBit(false);
    // The capacity is a multiple of 8 and the bits are aligned by now, so whole pad bytes end
    // exactly on it.
    for (bool first = true; Bits.GetSize() < capacity; first = !first)
        Bits.AppendBits(first ? 0xEC : 0x11, 8);
    return true;
}

// The codewords cut into blocks, each with its error correction, interleaved.
TBitArray Interleave(const TBitArray& Bits, Integer Total, Integer DataCodewords, Integer Blocks, bool& Error) {
    std::vector<TBlockPair> pairs;
    Integer offset = 0;
    size_t maxData = 0, maxEC = 0;
    // Each block has the same number of check bytes, so the rounded-down block sizes differ by
    // just that number. For 134 codewords with 62 of data in 4 blocks this is 33 - 15 = 18.
    const Integer ecPerBlock = Total / Blocks - DataCodewords / Blocks;
    for (Integer i = 0; i < Blocks; ++i) {
        // The longer blocks come last. In the same example 134 % 4 is 2, so the blocks get 15, 15,
        // 16 and 16 data bytes.
        const Integer dataSize = DataCodewords / Blocks + (i >= Blocks - Total % Blocks ? 1 : 0);
        TByteArray data(size_t(dataSize), 0);
        Bits.ToBytes(offset * 8, data, 0, dataSize);
        offset += dataSize;
        TIntegerArray toEncode(size_t(dataSize + ecPerBlock), 0);
        std::copy(data.begin(), data.end(), toEncode.begin());
        {
            // A field for each block lets its polynomials be freed before the next block starts.
            // The encoder is a temporary that ends before the field does, as its pointers require.
            std::unique_ptr<TGenericGF> field = TGenericGF::CreateQRCodeField256();
            TReedSolomonEncoder(*field).Encode(toEncode, ecPerBlock);
        }
        TByteArray ec(toEncode.begin() + dataSize, toEncode.end());
        maxData = std::max(maxData, data.size());
        maxEC = std::max(maxEC, ec.size());
        pairs.emplace_back(std::move(data), std::move(ec));
    }
    TBitArray result;
    // Takes the first byte of each block, then the second, and so on; blocks that are already used
    // up are passed over. With sizes 15, 15, 16 and 16, the last round takes bytes from the final
    // two blocks only. Check bytes follow in the same manner.
    for (size_t i = 0; i < maxData; ++i)
        for (const TBlockPair& pair : pairs)
            if (i < pair.GetDataBytes().size()) result.AppendBits(pair.GetDataBytes()[i], 8);
    for (size_t i = 0; i < maxEC; ++i)
        for (const TBlockPair& pair : pairs)
            if (i < pair.GetErrorCorrectionBytes().size()) result.AppendBits(pair.GetErrorCorrectionBytes()[i], 8);
    if (result.GetSizeInBytes() != Total) Error = true;
    return result;
}

} // namespace

void TEncoder::EncodeText(std::string_view Content, TQRCodeEncoding Encoding, const TErrorCorrectionLevel& ECLevel,
                          TQRCode& QRCode) {
    // UTF-16 serves to choose the mode and to filter; UTF-8 byte data is taken from Content
    // itself.
    const std::u16string all = rtl::Utf8ToUtf16(Content);
    const TMode mode = ChooseMode(all, Encoding);
    const std::u16string text = Filtered(all, mode, Encoding);
    Integer count = 0;
    const TBitArray dataBits = DataBits(text, Content, mode, Encoding, count);

    // The count field's length depends on the version; choose twice.
    const Integer headerBits = 4;
    std::unique_ptr<TVersion> version =
        TVersion::ChooseVersion(headerBits + CharacterCountBits(mode, 1) + dataBits.GetSize(), ECLevel);
    // Text too long for any version ends here with QRCode untouched, which QRCodeMatrix recognises
    // by the missing matrix.
    if (!version) return;
    version = TVersion::ChooseVersion(
        headerBits + CharacterCountBits(mode, version->VersionNumber()) + dataBits.GetSize(), ECLevel);
    if (!version) return;

    TBitArray bits;
    bits.AppendBits(ModeIndicator(mode), 4);
    // Looked up again for the version finally chosen, since the field length has to match the
    // version that a reader finds in the symbol.
    const Integer countBits = CharacterCountBits(mode, version->VersionNumber());
    if (count >= (1 << countBits))
        FEncoderError = true;
    else
        bits.AppendBits(count, countBits);
    bits.AppendBitArray(dataBits);

    const TECBlocks& blocks = version->GetECBlocksForLevel(ECLevel);
    const Integer total = version->GetTotalCodewords();
    const Integer dataCodewords = total - blocks.GetTotalECCodewords();
    // False means that the bits exceed the capacity. Nothing has been stored in QRCode at this
    // point, so it still has no new matrix.
    if (!Terminate(bits, dataCodewords)) {
        FEncoderError = true;
        return;
    }
    const TBitArray final = Interleave(bits, total, dataCodewords, blocks.GetNumBlocks(), FEncoderError);

    const Integer dimension = version->GetDimensionForVersion();
    auto matrix = std::make_unique<TByteMatrix>(dimension, dimension);
    const Integer mask = prmBarcodes::ChooseMaskPattern(final, ECLevel, *version, *matrix);

    QRCode.SetECLevel(ECLevel);
    QRCode.SetMode(mode);
    QRCode.SetVersion(version->VersionNumber());
    QRCode.SetMaskPattern(mask);
    TMatrixUtil util;
    // ChooseMaskPattern leaves the matrix as built for the last mask it tried, number 7, so it has
    // to be built once more with the winner.
    util.BuildMatrix(final, ECLevel, *version, mask, *matrix);
    // Ownership passes to QRCode, and the local pointer is empty afterwards.
    QRCode.SetMatrix(std::move(matrix));
}

namespace prmBarcodes {

// The mask of lowest penalty; the lower number on equal scores.
Integer ChooseMaskPattern(const TBitArray& Bits, const TErrorCorrectionLevel& Level, const TVersion& Version,
                          TByteMatrix& Matrix) {
    Integer best = 0;
    Integer minPenalty = std::numeric_limits<Integer>::max();
    TMatrixUtil util;
    for (Integer mask = 0; mask < 8; ++mask) {
        // The whole symbol is rebuilt for each mask, because the format information changes with
        // it and is scored too. Matrix serves as a work area and must already have the version's
        // dimension.
        util.BuildMatrix(Bits, Level, Version, mask, Matrix);
        const Integer penalty = TMaskUtil::CalculateMaskPenalty(Matrix);
        if (penalty < minPenalty) {
            minPenalty = penalty;
            best = mask;
        }
    }
    return best;
}

// The result is indexed by column first, [x][y], with true for dark, and it has no light margin
// around the symbol. It is empty if the text could not be encoded.
T2DBooleanArray QRCodeMatrix(std::string_view Text, TQRCodeEncoding Encoding) {
    T2DBooleanArray result;
    const TErrorCorrectionLevel level(1);
    TEncoder encoder;
    TQRCode code;
    encoder.EncodeText(Text, Encoding, level, code);
    const TByteMatrix* matrix = code.Matrix();
    if (!matrix) return result;
    result.assign(size_t(matrix->Width()), std::vector<bool>(size_t(matrix->Height()), false));
    for (Integer x = 0; x < matrix->Width(); ++x)
        for (Integer y = 0; y < matrix->Height(); ++y)
            result[size_t(x)][size_t(y)] = matrix->Get(x, y) == 1;
    return result;
}

// One pixel stands for one module, so scaling is left to the caller. If encoding fails, the bitmap
// is returned without an image, not as null.
std::unique_ptr<TBitmap> QRCodeBitmap(std::string_view Text) {
    auto bitmap = std::make_unique<TBitmap>();
    const T2DBooleanArray modules = QRCodeMatrix(Text, qrAuto);
    const Integer n = Integer(modules.size());
    if (n == 0) return bitmap;
    QImage image(n, n, QImage::Format_Grayscale8);
    for (Integer y = 0; y < n; ++y) {
        // Rows are reached through scanLine because QImage pads them to a multiple of four bytes;
        // stepping through the pixels as one n * n block would drift.
        uchar* line = image.scanLine(y);
        for (Integer x = 0; x < n; ++x)
            line[x] = modules[size_t(x)][size_t(y)] ? 0 : 255;
    }
    bitmap->Assign(image);
    return bitmap;
}

} // namespace prmBarcodes
