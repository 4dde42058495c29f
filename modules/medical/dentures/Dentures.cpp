/*
 * Fills the 64 entries of the tooth table from two constant tables of 32 rows, the permanent teeth
 * and the primary slots. BuildTeethArray walks the positions once and writes both entries of each,
 * with Tooth turning a row into a full record. The order of the rows is itself data: a row's place
 * decides the tooth's id and picture, so rows can't be moved or left out.
 */
#include "modules/medical/dentures/Dentures.h"

namespace {

// Holds pointers to string literals; Tooth copies them into the record's own strings.
struct TToothRow {
    const char* Code;
    const char* Name;
};

// Positions 1..32: the permanent teeth.
constexpr TToothRow kPermanent[32] = {
    {"18", "رحى ثالثة علوية يمنى"},  {"17", "رحى ثانية علوية يمنى"}, {"16", "رحى أولى علوية يمنى"},
    {"15", "ضاحك ثاني علوي أيمن"},   {"14", "ضاحك أول علوي أيمن"},   {"13", "ناب علوي أيمن"},
    {"12", "رباعية علوية يمنى"},     {"11", "ثنية علوية يمنى"},      {"21", "ثنية علوية يسرى"},
    {"22", "رباعية علوية يسرى"},     {"23", "ناب علوي أيسر"},        {"24", "ضاحك أول علوي أيسر"},
    {"25", "ضاحك ثاني علوي أيسر"},   {"26", "رحى أولى علوية يسرى"},  {"27", "رحى ثانية علوية يسرى"},
    {"28", "رحى ثالثة علوية يسرى"},  {"48", "رحى ثالثة سفلية يمنى"}, {"47", "رحى ثانية سفلية يمنى"},
    {"46", "رحى أولى سفلية يمنى"},   {"45", "ضاحك ثاني سفلي أيمن"},  {"44", "ضاحك أول سفلي أيمن"},
    {"43", "ناب سفلي أيمن"},         {"42", "رباعية سفلية يمنى"},    {"41", "ثنية سفلية يمنى"},
    {"31", "ثنية سفلية يسرى"},       {"32", "رباعية سفلية يسرى"},    {"33", "ناب سفلي أيسر"},
    {"34", "ضاحك أول سفلي أيسر"},    {"35", "ضاحك ثاني سفلي أيسر"},  {"36", "رحى أولى سفلية يسرى"},
    {"37", "رحى ثانية سفلية يسرى"},  {"38", "رحى ثالثة سفلية يسرى"},
};

// Positions 1..32 of the primary slots; an empty code is an empty slot. The
// name at position 7 keeps its two blanks, as the chart has always shown it.
constexpr TToothRow kPrimary[32] = {
    {"", ""},
    {"", ""},
    {"", ""},
    {"1-V", "رحى ثانية علوية يمنى مؤقته"},
    {"1-IV", "رحى أولى علوية يمنى مؤقته"},
    {"1-III", "ناب علوي أيمن مؤقت"},
    {"1-II", "رباعية علوية يمنى  مؤقت"},
    {"1-I", "ثنية علوية يمنى مؤقته"},
    {"2-I", "ثنية علوية يسرى مؤقته"},
    {"2-II", "رباعية علوية يسرى مؤقته"},
    {"2-III", "ناب علوي أيسر مؤقت"},
    {"2-IV", "رحى أولى علوية يسرى مؤقته"},
    {"2-V", "رحى ثانية علوية يسرى مؤقته"},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"4-V", "رحى ثانية سفلية يمنى مؤقته"},
    {"4-IV", "رحى أولى سفلية يمنى مؤقته"},
    {"4-III", "ناب سفلي أيمن مؤقت"},
    {"4-II", "رباعية سفلية يمنى مؤقته"},
    {"4-I", "ثنية سفلية يمنى مؤقته"},
    {"3-I", "ثنية سفلية يسرى مؤقته"},
    {"3-II", "رباعية سفلية يسرى مؤقته"},
    {"3-III", "ناب سفلي أيسر مؤقت"},
    {"3-IV", "رحى أولى سفلية يسرى مؤقته"},
    {"3-V", "رحى ثانية سفلية يسرى مؤقته"},
    {"", ""},
    {"", ""},
    {"", ""},
};

// An empty code alone decides that a slot is disabled and has no picture. The picture index
// depends on the position, not the id: primary "1-V" at position 4 gets 3, the same as permanent
// "15".
TToothData Tooth(const TToothRow& vRow, TToothIndex vPosition, bool vIsLactic) {
    TToothData tooth;
    tooth.ToothIndex = vPosition;
    tooth.Code = vRow.Code;
    tooth.Name = vRow.Name;
    // Both names start equal, so a later change to Name leaves the built-in one in OriginName.
    tooth.OriginName = tooth.Name;
    tooth.IsLactic = vIsLactic;
    tooth.Enabled = !tooth.Code.empty();
    tooth.ImageIndex = tooth.Enabled ? vPosition - 1 : -1;
    return tooth;
}

} // namespace

void BuildTeethArray(TTeethArray& vTeeth) {
    // Rows count from 0 and ids from 1. Position 20 reads row 19 of both tables and fills id 20
    // with "45" and id 52 with "4-V".
    for (TToothIndex position = 1; position <= 32; ++position) {
        vTeeth[position] = Tooth(kPermanent[position - 1], position, false);
        vTeeth[position + 32] = Tooth(kPrimary[position - 1], position, true);
    }
}
