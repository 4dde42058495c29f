#pragma once

// The published width and parity tables of the linear barcodes, shared by
// the framework's encoders and the stickers' own, and the GS1 check digit
// both compute (defined in prmBarcodes.cpp).

#include <cstddef>
#include <string>
#include <string_view>

namespace prmBarcodeTables {

// The GS1 check digit ('0' to '9') of a body of digits: weights 3 and 1 from
// its rightmost digit. A character other than a digit counts as "0".
char GtinCheckDigit(std::string_view Body);

// The Length digits an EAN-8 (8), EAN-13 (13) or UPC-A (12) symbol of Digits
// shows. Data shorter than that lacks its check digit: it is padded with
// leading zeros to Length - 1 digits and the digit computed. Data of Length
// digits or more (further digits are not used) carries its own, which must be
// right, as a wrong one makes a symbol no scanner reads: it is refused with
// "Cannot encode "<Text>" as <Symbology>: its check digit should be <d>",
// Text the data as the caller was given it. Digits holds only '0' to '9'.
std::string GtinDigits(std::string_view Digits, size_t Length, std::string_view Symbology, std::string_view Text);
inline std::string GtinDigits(std::string_view Digits, size_t Length, std::string_view Symbology) {
    return GtinDigits(Digits, Length, Symbology, Digits);
}

// Narrow (0) / wide (1) patterns, bar first.
inline constexpr const char* I2of5Patterns[10] = {"00110", "10001", "01001", "11000", "00101",
                                                  "10100", "01100", "00011", "10010", "01010"};
// Code 39: 0-9, A-Z, - . space $ / + % *.
inline constexpr const char* Code39Patterns[44] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101", "100100100",
    "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000", "000001101", "100001100",
    "001001100", "000011100", "100000011", "001000011", "101000010", "000010011", "100010010", "001010010", "000000111",
    "100000110", "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000", "011010000",
    "010000101", "110000100", "011000100", "010101000", "010100010", "010001010", "000101010", "010010100"};
// Code 93 width patterns of the values 0-46.
inline constexpr const char* Code93Patterns[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
// Code 128 width patterns of the values 0-106 (106 is the stop).
inline constexpr const char* Code128Patterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
// Codabar: 0-9, - $ : / . +, A B C D.
inline constexpr const char* CodabarPatterns[20] = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001", "0100100", "0110000", "1001000",
    "0001100", "0011000", "1000101", "1010001", "1010100", "0010101", "0011010", "0101001", "0001011", "0001110"};
// EAN-13: parity of digits 2-7 by the first digit.
inline constexpr const char* Ean13Parity[10] = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                                "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};
// UPC-E, number system 0: parity of the six digits by the check digit.
inline constexpr const char* UpcEParity[10] = {"EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO",
                                               "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE"};
inline constexpr const char* AddOn5Parity[10] = {"EEOOO", "EOEOO", "EOOEO", "EOOOE", "OEEOO",
                                                 "OOEEO", "OOOEE", "OEOEO", "OEOOE", "OOEOE"};
inline constexpr const char* AddOn2Parity[4] = {"OO", "OE", "EO", "EE"};

} // namespace prmBarcodeTables
