// The track-and-trace result codes: the JSON resource counted by jq, and the
// text of a code in a language.

#include "modules/stock/sfda/sfdaErrorData.h"

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// jq's answer to a filter over the resource, trimmed.
std::string SfdaJq(const std::string& vFilter) {
    std::string output = kvtest::RunTool({"jq", "-r", vFilter, kvtest::SourcePath("sfda/sfdaErrorData.json")});
    // jq ends its output with a line break, which would spoil the comparison; blanks are kept.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

} // namespace

TEST(sfdaErrorData, TheResourceHoldsEveryCodeInBothLanguages) {
    if (!kvtest::HaveTool("jq")) GTEST_SKIP() << "jq is not installed";
    struct TCase {
        const char* What;
        const char* Filter;
        const char* Answer;
    };
    // The counts fit together: 273 codes in two languages would make 546 pairs, and 80508 has no
    // Arabic one, which leaves 545. The five digit check counts the keys that break the form, so
    // it expects 0. jq's keys come sorted, so index 0 and -1 give the lowest and the highest key.
    const TCase cases[] = {
        {"pairs", "keys | length", "545"},
        {"codes", "[keys[] | split(\"@\")[0]] | unique | length", "273"},
        {"five digits each", "[keys[] | select(test(\"^[0-9]{5}@(en-US|ar-SA)$\") | not)] | length", "0"},
        {"no Arabic pair of 80508", "has(\"80508@ar-SA\")", "false"},
        {"English texts ending in blanks",
         "[to_entries[] | select((.key | endswith(\"@en-US\")) and (.value | test(\" $\")))] | length", "68"},
        {"the TAB of 80508", "[.\"80508@en-US\" | startswith(\"\\t\")] | .[0]", "true"},
        {"the blanks of 15024", ".\"15024@en-US\" | endswith(\". \\u00a0 \")", "true"},
        {"the first and last codes", "[keys[0], keys[-1]] | join(\",\")", "00000@ar-SA,99111@en-US"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(SfdaJq(c.Filter), c.Answer);
    }
    // 44001-44003 and 77001-77019 keep the English text as their Arabic one.
    EXPECT_EQ(
        SfdaJq("[to_entries[] | select(.key | endswith(\"@ar-SA\")) | select(.value | test(\"[\\u0600-\\u06FF]\") "
               "| not) | .key | split(\"@\")[0]] | join(\",\")"),
        "44001,44002,44003,77001,77002,77003,77004,77005,77006,77007,77008,77009,77010,77011,77012,77013,77014,"
        "77015,77016,77017,77018,77019");
}

// Only the exact "ar" selects Arabic; "AR", "ar-SA" and "" get English. An empty code and "0000"
// give an empty text, and a code with no pair in the chosen language gives "unknown error" and the
// code.
TEST(sfdaErrorData, ErrorMsgGivesTheTextOfACodeInALanguage) {
    struct TCase {
        const char* Code;
        const char* Language;
        std::string Text;
    };
    const std::string serialEn = "This Serial Number is already registered.";
    const std::string serialAr = ".هذا الرقم التسلسلي قد تم تسجيله سابقاً";
    // 80508 in Arabic shows that a missing pair does not fall back to the other language.
    // "10007@en-US" is taken whole as a code, so a caller cannot reach a table key by spelling it
    // out.
    const std::vector<TCase> cases = {
        {"10007", "ar", serialAr},
        {"10007", "en", serialEn},
        {"10007", "AR", serialEn},
        {"10007", "ar-SA", serialEn},
        {"10007", "", serialEn},
        {"00000", "ar", ".العملية التي تم تنفيذها على المنتج ناجحة"},
        {"00000", "en", "The operation performed on the product is successful."},
        {"0000", "ar", ""},
        {"0000", "en", ""},
        {"", "ar", ""},
        {"", "en", ""},
        {"80508", "ar", "unknown error 80508"},
        {"80508", "en", "\tYou have an uncompleted operation, wait it to finish."},
        {"12345", "en", "unknown error 12345"},
        {"12345", "ar", "unknown error 12345"},
        {"10008", "en", "Undefined Error. "},
        {"10215", "ar", "تم تعليق هذا المنتج لاتستطيع القيام بهذه العملية"},
        {"15026", "ar", " .بسبب عفو المخزن، لم يتم إلغاء التنشيط"},
        {"20101", "ar", ".يمكنك اختيار خيار \"معلومات النقل غير المستلمة\" للحزم المرسلة إليك"},
        {"44001", "ar", "Report not found"},
        {"10204", "ar", ".المنتج المحدد تم بيعه سابقاً"},
        {"10007.x", "en", "unknown error 10007.x"},
        {"10007@en-US", "en", "unknown error 10007@en-US"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Code) + "/" + c.Language);
        EXPECT_EQ(sfdaErrorData::ErrorMsg(c.Code, c.Language), c.Text);
    }
}

TEST(sfdaErrorData, TheTableIsBuiltOnceForAllThreads) {
    // Each thread stores the address it was given; equal addresses mean one shared table rather
    // than equal copies.
    std::vector<const TJSONObject*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // A thread writes only its own slot, so the vector needs no lock, and it is read after the
    // joins.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            seen[i] = &sfdaErrorData::ErrorData();
            (void)sfdaErrorData::ErrorMsg("10007", "ar");
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const TJSONObject* table : seen)
        EXPECT_EQ(table, seen[0]);
    // The same number that jq counts in the resource, so loading lost no pair.
    EXPECT_EQ(seen[0]->Count(), 545);
}
