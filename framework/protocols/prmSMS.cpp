#include "framework/protocols/prmSMS.h"

#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlUnicode.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

// --- the GSM default alphabet ------------------------------------------------------------------

// GSM code to its ISO 8859-1 character; 0 where there is none (Greek capitals, the escape).
constexpr std::array<uint8_t, 128> ForwardTable = {
    0x40, 0xA3, 0x24, 0xA5, 0xE8, 0xE9, 0xF9, 0xEC, 0xF2, 0xC7, 0x0A, 0xD8, 0xF8, 0x0D, 0xC5, 0xE5, // 0x00
    0x00, 0x5F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC6, 0xE6, 0xDF, 0xC9, // 0x10
    0x20, 0x21, 0x22, 0x23, 0xA4, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, // 0x20
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, // 0x30
    0xA1, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, // 0x40
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xC4, 0xD6, 0xD1, 0xDC, 0xA7, // 0x50
    0xBF, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, // 0x60
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xE4, 0xF6, 0xF1, 0xFC, 0xE0, // 0x70
};

constexpr uint8_t Escape = 0x1B;

// Characters written as the escape septet and an extension code.
struct TEscapePair {
    uint8_t Character;
    uint8_t Extension;
};
constexpr TEscapePair EscapePairs[] = {
    {0x0C, 0x0A}, {'^', 0x14}, {'{', 0x28}, {'}', 0x29}, {'\\', 0x2F},
    {'[', 0x3C},  {'~', 0x3D}, {']', 0x3E}, {'|', 0x40}, {0xA4, 0x65},
};

// Character to GSM code; the highest code wins where codes share a character.
constexpr std::array<uint8_t, 256> MakeInverseTable() {
    std::array<uint8_t, 256> table{};
    for (int code = 0; code < 128; ++code)
        table[ForwardTable[static_cast<size_t>(code)]] = static_cast<uint8_t>(code);
    return table;
}
constexpr std::array<uint8_t, 256> InverseTable = MakeInverseTable();

std::vector<uint8_t> TextToSeptets(std::string_view Text) {
    std::vector<uint8_t> septets;
    for (const char c : Text) {
        const auto byte = static_cast<uint8_t>(c);
        bool escaped = false;
        for (const TEscapePair& pair : EscapePairs)
            if (pair.Character == byte) {
                septets.push_back(Escape);
                septets.push_back(pair.Extension);
                escaped = true;
                break;
            }
        if (!escaped) septets.push_back(InverseTable[byte]);
    }
    return septets;
}

std::string SeptetsToText(const std::vector<uint8_t>& Septets) {
    std::u16string text;
    for (size_t i = 0; i < Septets.size(); ++i) {
        if (Septets[i] != Escape) {
            text += static_cast<char16_t>(ForwardTable[Septets[i] & 0x7F]);
            continue;
        }
        if (++i == Septets.size()) break; // an escape at the end gives nothing
        char16_t character = Septets[i];
        for (const TEscapePair& pair : EscapePairs)
            if (pair.Extension == Septets[i]) character = pair.Character;
        text += character;
    }
    return rtl::Utf16ToUtf8(text);
}

int FillBits(Integer HeaderOctets) {
    return HeaderOctets <= 0 ? 0 : (7 - (8 * HeaderOctets) % 7) % 7;
}

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& Text, unsigned Value, int Digits) {
    for (int shift = 4 * (Digits - 1); shift >= 0; shift -= 4)
        Text += HexDigits[(Value >> shift) & 0xF];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The lines of a modem's answer after its echo of what was sent. A modem with
// echo on repeats commands and message text as it takes them: the longest start
// that the answer shares with Sent is that echo.
std::vector<std::string_view> AnswerLines(std::string_view Answer, std::string_view Sent) {
    size_t echo = 0;
    while (echo < Answer.size() && echo < Sent.size() && Answer[echo] == Sent[echo]) ++echo;
    Answer.remove_prefix(echo);
    std::vector<std::string_view> lines;
    while (!Answer.empty()) {
        const size_t end = std::min(Answer.find_first_of("\r\n"), Answer.size());
        std::string_view line = Answer.substr(0, end);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
        Answer.remove_prefix(std::min(end + 1, Answer.size()));
    }
    return lines;
}

} // namespace

TModemAnswer TModemAnswer::Judge(std::string_view Answer, std::string_view Sent, bool AcceptPrompt) {
    TModemAnswer result;
    result.Text = std::string(Answer);
    // The first final result counts; anything after it belongs to no command.
    for (const std::string_view line : AnswerLines(Answer, Sent)) {
        if (line == "OK") {
            result.Final = TModemResult::OK;
        } else if (line == "ERROR" || line.starts_with("+CMS ERROR:") || line.starts_with("+CME ERROR:")) {
            result.Final = TModemResult::Error;
        } else if (AcceptPrompt && line.starts_with('>')) {
            result.Final = TModemResult::Prompt;
        } else {
            if (line.starts_with("+CMGS:")) result.Reference = true;
            continue;
        }
        break;
    }
    return result;
}

namespace prmSMS {

std::string Encode7Bit(std::string_view Text, Byte HeaderOctets, Byte& SeptetCount) {
    const std::vector<uint8_t> septets = TextToSeptets(Text);
    if (septets.size() > 255)
        throw EArgumentException("A text of " + std::to_string(septets.size()) +
                                 " septets does not fit a count of 255");
    SeptetCount = static_cast<Byte>(septets.size());
    const int fill = FillBits(HeaderOctets);
    const size_t octets = (septets.size() * 7 + static_cast<size_t>(fill) + 7) / 8;
    std::vector<uint8_t> packed(octets, 0);
    // Septet k takes bits fill + 7k to fill + 7k + 6 of the octet stream, least significant first.
    for (size_t k = 0; k < septets.size(); ++k)
        for (int bit = 0; bit < 7; ++bit)
            if ((septets[k] >> bit) & 1) {
                const size_t position = static_cast<size_t>(fill) + 7 * k + static_cast<size_t>(bit);
                packed[position / 8] |= static_cast<uint8_t>(1u << (position % 8));
            }
    std::string hex;
    for (const uint8_t octet : packed)
        AppendHex(hex, octet, 2);
    return hex;
}

std::string Decode7Bit(std::string_view Hex, Integer HeaderOctets) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < Hex.size(); i += 2) {
        const int high = HexValue(Hex[i]);
        const int low = HexValue(Hex[i + 1]);
        if (high < 0 || low < 0) rtl::RaiseNotValid(Hex, "hexadecimal text");
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    if (bytes.empty()) return "";
    const size_t fill = static_cast<size_t>(FillBits(HeaderOctets));
    const size_t totalBits = 8 * bytes.size();
    if (totalBits < fill) return "";
    const size_t count = (totalBits - fill) / 7;
    std::vector<uint8_t> septets;
    for (size_t k = 0; k < count; ++k) {
        uint8_t septet = 0;
        for (size_t bit = 0; bit < 7; ++bit) {
            const size_t position = fill + 7 * k + bit;
            if ((bytes[position / 8] >> (position % 8)) & 1) septet |= static_cast<uint8_t>(1u << bit);
        }
        septets.push_back(septet);
    }
    // Seven spare bits at the end of the stream read as an at sign (code 0).
    if (!septets.empty() && septets.back() == 0) septets.pop_back();
    return SeptetsToText(septets);
}

bool IsPhoneNumber(std::string_view Number) {
    if (!Number.empty() && Number.front() == '+') Number.remove_prefix(1);
    if (Number.empty()) return false;
    for (const char c : Number)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string StripControls(std::string_view Text) {
    std::string result;
    for (const char c : Text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) continue;
        result += c;
    }
    return result;
}

} // namespace prmSMS

// --- TSMSRecord --------------------------------------------------------------------------------

TSMSRecord TSMSRecord::Create(const std::string& vPhone, const std::string& vBody, const std::string& vSMSCenter) {
    TSMSRecord record;
    record.SMSCenter = vSMSCenter;
    record.Phone = vPhone;
    record.Body = vBody;
    record.FCount = 0;
    record.FPDU.clear();
    record.FPDU.reserve(PDUSize);
    record.UpdateCharType();
    record.MakePDU(false);
    return record;
}

void TSMSRecord::Write(std::string_view vStr) {
    if (static_cast<size_t>(FCount) + vStr.size() > PDUSize)
        throw EArgumentException("The PDU of a message holds at most " + std::to_string(PDUSize) + " characters");
    FPDU.resize(static_cast<size_t>(FCount));
    FPDU.append(vStr);
    FCount += static_cast<Integer>(vStr.size());
}

void TSMSRecord::WriteNumber(const std::string& vNumber, bool WithLength) {
    if (vNumber.empty()) return;
    if (!prmSMS::IsPhoneNumber(vNumber)) throw EArgumentException("Invalid phone number \"" + vNumber + "\"");
    std::string digits = vNumber;
    std::string type = "81";
    if (vNumber.front() == '+') {
        digits = vNumber.substr(1);
        type = "91";
    } else if (vNumber.compare(0, 2, "00") == 0) {
        digits = vNumber.substr(2);
        type = "91";
    }
    std::string field;
    if (WithLength) AppendHex(field, static_cast<unsigned>(digits.size()), 2);
    field += type;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        field += digits[i + 1];
        field += digits[i];
    }
    if (digits.size() % 2 != 0) {
        field += 'F';
        field += digits.back();
    }
    Write(field);
}

std::string TSMSRecord::EncodeUCS2() const {
    std::string hex;
    for (const char16_t unit : rtl::Utf8ToUtf16(Body))
        AppendHex(hex, unit, 4);
    return hex;
}

std::string TSMSRecord::EncodeAnsi() const {
    Byte septets = 0;
    return prmSMS::Encode7Bit(rtl::Utf8ToAnsi(Body), 7, septets);
}

void TSMSRecord::MakePDU(bool vFlash) {
    const std::u16string units = rtl::Utf8ToUtf16(Body);
    if (units.size() > prmSMS::MaxUCS2Units)
        throw EArgumentException("A message of " + std::to_string(units.size()) +
                                 " UTF-16 code units does not fit one SMS of " +
                                 std::to_string(prmSMS::MaxUCS2Units));
    const Integer start = FCount;
    if (SMSCenter.empty()) {
        Write("00");
    } else {
        Write("07");
        WriteNumber(SMSCenter, false);
    }
    FCenterChars = FCount - start;
    Write("11"); // SMS-SUBMIT, relative validity period
    Write("00"); // message reference: the modem's
    WriteNumber(Phone, true);
    Write("00"); // protocol identifier
    Write(vFlash ? "1" : "0");
    Write(CharType == sctUnicode ? "8" : "0");
    Write("FF"); // validity period: the longest
    std::string length;
    AppendHex(length, static_cast<unsigned>(units.size() * 2), 2);
    Write(length);
    Write(EncodeUCS2());
}

Integer TSMSRecord::LengthCMGW() const {
    return (FCount - FCenterChars) / 2;
}

// --- TkvATStream -------------------------------------------------------------------------------

void TkvATStream::Created() {
    TkvCommStream::Created();
}

void TkvATStream::AddCMD(const std::string& vCmd, TATCommandMode vMode) {
    if (FATCount >= 64) throw Exception("Max AT Commands exceeded");
    FATCommands[static_cast<size_t>(FATCount)] = TATCommandRec{vMode, vCmd};
    ++FATCount;
}

void TkvATStream::DoMessage(const std::string& vMsg) {
    if (OnATMessage) OnATMessage(this, vMsg);
}

std::string TkvATStream::ReadAnsiString(Integer count) {
    std::string text(static_cast<size_t>(std::max<Integer>(count, 0)), '\0');
    const int32_t read = count > 0 ? Read(text.data(), count) : 0;
    text.resize(static_cast<size_t>(std::max<int32_t>(read, 0)));
    return text;
}

void TkvATStream::WriteAnsiString(std::string_view text) {
    if (!text.empty()) WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

bool TkvATStream::SendCMD(const std::string& vCmd) {
    const std::string bytes = rtl::Utf8ToAnsi(vCmd);
    WriteAnsiString(bytes);
    FWrittenSinceAT += bytes;
    return true;
}

TModemAnswer TkvATStream::ReadAnswer(bool AcceptPrompt, std::string_view Sent) {
    // Silence ends the answer: a read that times out gives nothing here.
    const bool failTimeout = FailTimeout();
    SetFailTimeout(false);
    TModemAnswer answer;
    try {
        if (!UseOverlapped()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string text;
        for (;;) {
            const std::string piece = ReadAnsiString(512);
            text += piece;
            answer = TModemAnswer::Judge(text, Sent, AcceptPrompt);
            if (piece.empty() || answer.Final != TModemResult::None) break;
        }
    } catch (...) {
        SetFailTimeout(failTimeout);
        throw;
    }
    SetFailTimeout(failTimeout);
    return answer;
}

bool TkvATStream::SendAT(const std::string& vCmd) {
    const std::string command = rtl::Utf8ToAnsi((vCmd.empty() ? std::string("AT") : "AT+" + vCmd) + "\r");
    WriteAnsiString(command);
    FWrittenSinceAT.clear();
    const TModemAnswer answer = ReadAnswer(true, command);
    return answer.Final == TModemResult::OK || answer.Final == TModemResult::Prompt;
}

bool TkvATStream::Prepare() {
    WriteAnsiString("\x1B");
    FATCount = 0;
    const bool answered = SendAT("");
    DoMessage(answered ? "AT OK" : "AT Error");
    return answered;
}

bool TkvATStream::Execute() {
    for (Integer i = 0; i < FATCount; ++i) {
        const TATCommandRec& command = FATCommands[static_cast<size_t>(i)];
        if (command.Mode == cmNormal) {
            (void)SendCMD(command.CMD);
            continue;
        }
        if (!SendAT(command.CMD)) {
            DoMessage("AT Error: " + command.CMD);
            return false;
        }
        DoMessage("AT OK: " + command.CMD);
    }
    return true;
}

// --- TkvSMSStream ------------------------------------------------------------------------------

void TkvSMSStream::Created() {
    TkvATStream::Created();
}

bool TkvSMSStream::SendSMS(const std::string& vNumber, const std::string& vMsg, TSMSMode vMode,
                           const std::string& vSMSCenter) {
    // Everything is checked before the modem hears anything.
    if (!prmSMS::IsPhoneNumber(vNumber)) throw EArgumentException("Invalid phone number \"" + vNumber + "\"");
    if (!vSMSCenter.empty() && !prmSMS::IsPhoneNumber(vSMSCenter))
        throw EArgumentException("Invalid phone number \"" + vSMSCenter + "\"");
    const TSMSRecord record = TSMSRecord::Create(vNumber, vMsg, vSMSCenter);
    if (!Prepare()) return false;
    AddAT(vMode == smPDU ? "CMGF=0" : "CMGF=1");
    if (!vSMSCenter.empty()) AddAT("CSCA=\"" + vSMSCenter + "\"");
    if (vMode == smText) {
        AddAT("CMGS=\"" + vNumber + "\",145");
        AddCMD(prmSMS::StripControls(vMsg), cmNormal);
    } else {
        AddAT("CMGS=" + std::to_string(record.LengthCMGW()));
        AddCMD(record.PDUText(), cmNormal);
    }
    AddCMD("\x1A", cmNormal);
    if (!Execute()) return false;
    // The modem's answer to the message itself: "+CMGS: <reference>", then OK.
    const TModemAnswer answer = ReadAnswer(false, FWrittenSinceAT);
    const bool sent = answer.Final == TModemResult::OK && answer.Reference;
    DoMessage(sent ? "SMS OK" : "SMS Error: " + answer.Text);
    return sent;
}
