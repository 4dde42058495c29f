#include "framework/objects/SimpleFigures.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <string>

using SimpleFigures::ArabicSimpleFigure;
using SimpleFigures::NumberToArabicWords;

namespace {

Currency C(const char* text) {
    return rtl::StrToCurr(text);
}

std::string Riyal(const char* number, bool gender = false) {
    return ArabicSimpleFigure(number, "ريال", "هللة", 2, gender);
}

} // namespace

TEST(SimpleFigures, ArabicSimpleFigureMaleForms) {
    struct Case {
        const char* number;
        const char* text;
    };
    const Case cases[] = {
        {"1", "واحد ريال"},
        {"11", "أحد عشر ريال"},
        {"12.5", "اثنا عشر ريال و خمسون هللة"},
        {"21", "واحد و عشرون ريال"},
        {"10000", "عشرة ألاف ريال"},
        {"10000000", "عشرة ملايين ريال"},
        {"1000005", "مليون و خمسة ريال"},
        {"2001000", "مليونان و واحد ألف ريال"},
        {"103000", "مائة و ثلاثة ألاف ريال"},
        {"0.5", " صفر و خمسون هللة"},
        {"10", "عشرة ريال"},
        {"13", "ثلاثة عشر ريال"},
        {"200", "مائتان ريال"},
        {"345", "ثلاثمائة و خمسة و أربعون ريال"},
        {"1000", "ألف ريال"},
        {"2000", "ألفان ريال"},
        {"5000", "خمسة ألاف ريال"},
        {"12.05", "اثنا عشر ريال و خمسة هللة"},
        {"12.999", "اثنا عشر ريال و تسعة و تسعون هللة"}, // further digits dropped, not rounded
        {"1000000000", "مليار ريال"},
        {"3000000000", "ثلاثة مليارات ريال"},
        {"999999999999", "تسعمائة و تسعة و تسعون مليار و تسعمائة و تسعة و تسعون مليون و تسعمائة و تسعة و "
                         "تسعون ألف و تسعمائة و تسعة و تسعون ريال"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Riyal(c.number), c.text);
    }
}

TEST(SimpleFigures, ArabicSimpleFigureFemaleForms) {
    struct Case {
        const char* number;
        const char* text;
    };
    const Case cases[] = {
        {"11", "إحدى عشرة ريال"}, {"13", "ثلاث عشرة ريال"}, {"12", "اثنتا عشرة ريال"},
        {"10", "عشر ريال"},       {"3", "ثلاث ريال"},       {"21", "إحدى و عشرون ريال"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Riyal(c.number, true), c.text);
    }
}

TEST(SimpleFigures, EveryUnitAndHundredWord) {
    const char* units[] = {"واحد", "اثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة"};
    const char* femaleUnits[] = {"إحدى", "اثنا", "ثلاث", "أربع", "خمس", "ست", "سبع", "ثمان", "تسع"};
    const char* tens[] = {"عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
    const char* hundreds[] = {"مائة",   "مائتان",  "ثلاثمائة", "أربعمائة", "خمسمائة",
                              "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة"};
    for (int d = 1; d <= 9; ++d) {
        SCOPED_TRACE(d);
        const std::string digit = std::to_string(d);
        EXPECT_EQ(ArabicSimpleFigure(digit, "N", "", 0, false), std::string(units[d - 1]) + " N");
        EXPECT_EQ(ArabicSimpleFigure(digit, "N", "", 0, true), std::string(femaleUnits[d - 1]) + " N");
        EXPECT_EQ(ArabicSimpleFigure(digit + "00", "N", "", 0, false), std::string(hundreds[d - 1]) + " N");
        if (d >= 2) {
            EXPECT_EQ(ArabicSimpleFigure(digit + "0", "N", "", 0, true), std::string(tens[d - 2]) + " N");
        }
    }
}

TEST(SimpleFigures, ArabicSimpleFigureFractionSize) {
    EXPECT_EQ(ArabicSimpleFigure("7.5", "دينار", "فلس", 3, false), "سبعة دينار و خمسمائة فلس");
    EXPECT_EQ(ArabicSimpleFigure("7.5", "ريال", "هللة", 0, false), "سبعة ريال"); // no fraction digit to write
    EXPECT_EQ(ArabicSimpleFigure("", "ريال", "هللة", 2, false), "");
    // Without names no blank is left at either end.
    EXPECT_EQ(ArabicSimpleFigure("21.5", "", "", 2, false), "واحد و عشرون و خمسون");
}

TEST(SimpleFigures, ArabicSimpleFigureRefusesWhatItCannotWrite) {
    // Beyond the milliards there are no scale words: refused, never misread.
    try {
        (void)Riyal("1000000000000");
        FAIL() << "thirteen digits were written";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write \"1000000000000\" in Arabic words: the words go up to the milliards, twelve digits");
    }
    EXPECT_EQ(Riyal("0000000000001"), "واحد ريال"); // leading zeros are no digits
    EXPECT_THROW((void)Riyal("-5"), EConvertError);
    EXPECT_THROW((void)Riyal("1E3"), EConvertError);
    EXPECT_THROW((void)Riyal("12.x5"), EConvertError);
}

TEST(SimpleFigures, NumberToArabicWords) {
    struct Case {
        const char* value;
        const char* text;
    };
    const Case cases[] = {
        {"1", "ريال"},
        {"2", "ريالان"},
        {"3", "ثلاثة ريالات"},
        {"1001", "ألف و ريال"},
        {"200", "مائتا  ريال"},
        {"0.5", "خمسون درهم"},
        {"0", ""},
        {"-3", ""},
        {"11", "أحد  عشر ريال"},
        {"25", "خمسة و عشرون ريال"},
        {"1000", "ألف ريال"},
        {"3000", "ثلاثة آلاف ريال"},
        {"1000000", "مليون ريال"},
        {"2000000000", "ملياران ريال"},
        {"1.25", "ريال و خمسة و عشرون درهم"},
        {"10.02", " عشر ريالات و درهمين"},
        {"0.125", "إثنا  عشر درهم"}, // 12.5 hundredths, halves to even
        {"0.135", "أربعة عشر درهم"},
        {"999999999999", "تسعمائة و تسعة و تسعون مليار و تسعمائة و تسعة و تسعون مليون و تسعمائة و تسعة و تسعون "
                         "ألف و تسعمائة و تسعة و تسعون ريال"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberToArabicWords(C(c.value), "ريال", false), c.text);
    }
    EXPECT_EQ(NumberToArabicWords(C("3"), "ريال", true), "فقط ثلاثة ريالات لاغير");
    EXPECT_THROW((void)NumberToArabicWords(C("1000000000000"), "ريال", false), EConvertError);
}
