#pragma once

// Text messages through a GSM modem on a serial port: AT commands for short
// messages (3GPP TS 27.005) in PDU or text mode, SMS-SUBMIT PDUs (3GPP TS
// 23.040) and the GSM 7-bit default alphabet (3GPP TS 23.038).
//
//   auto modem = rtl::New<TkvSMSStream>(true, "/dev/ttyUSB0", 115200, dbEight, prNone, sbOneStopBit, hsNone);
//   modem->SetTimeout(60000);
//   modem->SetUseOverlapped(true);
//   modem->Connect();
//   bool sent = modem->SendSMS("+12345678901", "Hi", smPDU, "");
//
// What the modem is told and how its answers count:
// - each AT command is read until its final result, each read waiting up to
//   the port's Timeout; a modem that stays silent fails the command (no
//   time-out exception);
// - results are whole lines ("OK", "ERROR", a line starting "+CMS ERROR:" or
//   "+CME ERROR:", the ">" prompt), never words inside a line, and the echo of
//   a modem with echo on (the command or message text it repeats) is left
//   out, so a message text holding "OK" or "+CMGS" counts for nothing;
// - SendSMS is True only when the modem has answered the message itself
//   with a "+CMGS:" line and then "OK";
// - a message body holds at most 70 UTF-16 code units (one UCS-2 message):
//   a longer one is refused before anything is sent;
// - phone and service-centre numbers are "+" (or "00") and digits only, and a
//   text-mode body loses its control characters (line feeds excepted), so no
//   number or text can end the message early or start a command.

#include "base/commons/kvCommStreams.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlTypes.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

enum TATCommandMode : int { cmNormal, cmAT };

struct TATCommandRec {
    TATCommandMode Mode = cmNormal;
    std::string CMD;
};
using TATCommandArr = std::array<TATCommandRec, 65>;

using TOnATMessage = std::function<void(TObject* Sender, const std::string& vMsg)>;

enum TSMSMode : int { smPDU, smText };

// The final result of a modem's answer to one command.
enum class TModemResult : int { None, OK, Error, Prompt };

// A modem's answer read as result lines.
struct TModemAnswer {
    std::string Text;           // as it came, echo included
    TModemResult Final = TModemResult::None; // the first final result line
    bool Reference = false;     // a "+CMGS:" line came before it
    // Judges Answer after leaving out its echo of Sent; the prompt counts only when AcceptPrompt.
    static TModemAnswer Judge(std::string_view Answer, std::string_view Sent, bool AcceptPrompt);
};
enum TSMSCharType : int { sctAnsi, sctUnicode };

// A serial port stream that queues AT commands and raw writes and plays them in order.
class TkvATStream : public TkvCommStream {
public:
    using TkvCommStream::TkvCommStream;
    std::string ClassName() const override { return "TkvATStream"; }
    void Created() override;

    // Appends a command; Exception "Max AT Commands exceeded" past 64.
    void AddCMD(const std::string& vCmd, TATCommandMode vMode);
    void AddAT(const std::string& vCmd) { AddCMD(vCmd, cmAT); }
    // Abandons a message the modem may still take (ESC), empties the queue and checks that the modem answers "AT".
    bool Prepare();
    // Plays the queue; False at the first AT command that fails.
    bool Execute();
    // "AT+" vCmd (or "AT" for an empty one) and CR; True when the modem answers "OK" or ">".
    virtual bool SendAT(const std::string& vCmd);
    // Writes vCmd as it is (in the system's single-byte code page); always True.
    virtual bool SendCMD(const std::string& vCmd);
    // One read of at most count bytes.
    std::string ReadAnsiString(Integer count);
    void WriteAnsiString(std::string_view text);
    void DoMessage(const std::string& vMsg);

    TOnATMessage OnATMessage;
    Integer ATCount() const { return FATCount; }
    const TATCommandRec& ATCommand(Integer Index) const { return FATCommands.at(static_cast<size_t>(Index)); }

protected:
    // Reads until a final result line (the prompt when AcceptPrompt) or
    // until nothing more comes; Sent is what the modem may echo first.
    TModemAnswer ReadAnswer(bool AcceptPrompt, std::string_view Sent);
    // The bytes SendCMD wrote since the last AT command (the message text).
    std::string FWrittenSinceAT;

private:
    TATCommandArr FATCommands;
    Integer FATCount = 0;
};

class TkvSMSStream : public TkvATStream {
public:
    using TkvATStream::TkvATStream;
    std::string ClassName() const override { return "TkvSMSStream"; }
    void Created() override;

    // Sends one message; True when the modem took every command and answered
    // the message with "+CMGS" and "OK". EArgumentException for a number that
    // is not "+" and digits or a body of more than 70 UTF-16 code units.
    virtual bool SendSMS(const std::string& vNumber, const std::string& vMsg, TSMSMode vMode,
                         const std::string& vSMSCenter);
};

// The SMS-SUBMIT PDU of one message, as hexadecimal text.
struct TSMSRecord {
    static constexpr size_t PDUSize = 1024;

    std::string FPDU; // at most PDUSize characters
    Integer FCount = 0;
    std::string SMSCenter;
    std::string Phone;
    std::string Body; // UTF-8
    TSMSCharType CharType = sctUnicode;

    // Fills the record and composes the PDU.
    static TSMSRecord Create(const std::string& vPhone, const std::string& vBody, const std::string& vSMSCenter);
    // Appends the PDU; EArgumentException for a body of more than 70 UTF-16 code units.
    void MakePDU(bool vFlash);
    // Appends an address field; EArgumentException for a number that is not
    // "+" or "00" followed by digits, or digits alone.
    void WriteNumber(const std::string& vNumber, bool WithLength);
    // Appends characters; EArgumentException past PDUSize.
    void Write(std::string_view vStr);
    void UpdateCharType() { CharType = sctUnicode; }
    std::string EncodeAnsi() const;
    std::string EncodeUCS2() const;
    std::string EncodeUCS21() const { return EncodeUCS2(); }
    std::string HexBody() const { return EncodeUCS2(); }
    // The octets of the PDU after the service-centre part.
    Integer LengthCMGW() const;
    std::string PDUText() const { return FPDU.substr(0, static_cast<size_t>(FCount)); }
    void Encode() {}

private:
    Integer FCenterChars = 0; // characters of the service-centre part
};

namespace prmSMS {

// The most UTF-16 code units one UCS-2 message holds.
inline constexpr size_t MaxUCS2Units = 70;

// Latin-1 bytes packed as GSM septets, as uppercase hexadecimal; SeptetCount
// gets their number. HeaderOctets shifts the text to the septet boundary after
// a user-data header of that many octets. EArgumentException past 255 septets.
std::string Encode7Bit(std::string_view Text, Byte HeaderOctets, Byte& SeptetCount);
// Hexadecimal packed septets back to text (UTF-8); EConvertError for text that
// is not hexadecimal.
std::string Decode7Bit(std::string_view Hex, Integer HeaderOctets);
// The checks of a phone or service-centre number: "+" or "00" then digits, or digits.
bool IsPhoneNumber(std::string_view Number);
// A text-mode body without control characters (line feeds kept).
std::string StripControls(std::string_view Text);

} // namespace prmSMS
