#include "framework/protocols/prmSMS.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "testing/kvRaisedMessage.h"
#include "testing/kvSocatPair.h"
#include "testing/kvSourceFolder.h"

namespace {

std::string Septets(std::string_view Text, Byte HeaderOctets, Byte& Count) {
    return prmSMS::Encode7Bit(Text, HeaderOctets, Count);
}

// The scripted modem (tests/prmSMSModem.py) on one end of a socat pair; the
// stream under test opens the other end.
class prmSMSOnModem : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
        if (!FPair.Start()) GTEST_SKIP() << FPair.Why();
    }

    // Starts the modem in a mode (with echo on when Echo) and waits for its "ready".
    void StartModem(const std::string& Mode, bool Echo = false) {
        osProcess::TCommand command;
        command.Args = {"/usr/bin/python3", kvtest::SourcePath("tests/prmSMSModem.py"), FPair.B(),
                        FLog.File("modem.log"), Mode};
        if (Echo) command.Args.push_back("echo");
        command.StdErr = osProcess::TOutput::Inherit;
        ASSERT_TRUE(FModem.Start(command)) << FModem.StartResult().StartErrorText;
        std::string ready;
        char c;
        while (ready.find('\n') == std::string::npos && ::read(FModem.StdOutFd(), &c, 1) == 1)
            ready += c;
        ASSERT_EQ(ready, "ready\n");
    }

    std::unique_ptr<TkvSMSStream> OpenStream(Cardinal Timeout) {
        auto stream = rtl::New<TkvSMSStream>(true, FPair.A(), 115200, dbEight, prNone, sbOneStopBit, hsNone);
        stream->SetTimeout(Timeout);
        stream->SetUseOverlapped(true);
        stream->Connect();
        stream->OnATMessage = [this](TObject*, const std::string& Message) { FMessages.push_back(Message); };
        return stream;
    }

    std::string Heard() const {
        std::ifstream file(FLog.File("modem.log"), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // What the modem heard once it has taken Size bytes: a modem that stays
    // silent gives the stream no sign that it has read them.
    std::string HeardAtLeast(size_t Size) const {
        for (int i = 0; i < 1000 && Heard().size() < Size; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Heard();
    }

    kvtest::SocatPair FPair;
    kvtest::TempDir FLog;
    osProcess::TChild FModem;
    std::vector<std::string> FMessages;
};

const std::string HiPDU = "0011000B912143658709F10008FF0400480069";

} // namespace

TEST(prmSMS, Encode7BitPacksSeptets) {
    const struct {
        std::string text;
        Byte header;
        std::string hex;
        Byte septets;
    } cases[] = {
        {"hello", 0, "E8329BFD06", 5},
        {"hellohello", 0, "E8329BFD4697D9EC37", 10},
        {"[x]", 0, "", 5},
        {"hello", 7, "E8329BFD06", 5},
        {"", 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Byte count = 0;
        const std::string hex = Septets(c.text, c.header, count);
        if (!c.hex.empty()) {
            EXPECT_EQ(hex, c.hex);
        }
        EXPECT_EQ(count, c.septets);
    }
}

TEST(prmSMS, EscapedCharactersTakeTwoSeptets) {
    for (const std::string character : {"[", "\\", "]", "^", "{", "|", "}", "~", "\f", "\xA4"}) {
        SCOPED_TRACE(character);
        Byte count = 0;
        (void)Septets(character, 0, count);
        EXPECT_EQ(count, 2);
    }
    Byte count = 0;
    EXPECT_EQ(prmSMS::Decode7Bit(Septets("a[b]{c}\\~|^", 0, count), 0), "a[b]{c}\\~|^");
    EXPECT_EQ(prmSMS::Decode7Bit(Septets("\xA4", 0, count), 0), "\u00A4");
}

TEST(prmSMS, FillBitsAfterAHeader) {
    Byte count = 0;
    // Six header octets (48 bits) need one fill bit to reach 49, seven (56 bits) none.
    const std::string shifted = Septets("A", 6, count);
    EXPECT_EQ(shifted, "82"); // 0x41 << 1
    EXPECT_EQ(prmSMS::Decode7Bit(shifted, 6), "A");
    EXPECT_EQ(Septets("A", 7, count), "41");
    const std::string text = "hellohello";
    EXPECT_EQ(prmSMS::Decode7Bit(Septets(text, 6, count), 6), text);
}

TEST(prmSMS, Decode7BitReadsBack) {
    EXPECT_EQ(prmSMS::Decode7Bit("E8329BFD06", 0), "hello");
    EXPECT_EQ(prmSMS::Decode7Bit("e8329bfd06", 0), "hello");
    EXPECT_EQ(prmSMS::Decode7Bit("", 0), "");
    // Seven characters fill seven octets; the spare seven bits are no eighth at sign.
    Byte count = 0;
    const std::string seven = Septets("abcdefg", 0, count);
    EXPECT_EQ(seven.size(), 14u);
    EXPECT_EQ(prmSMS::Decode7Bit(seven, 0), "abcdefg");
    // A final odd digit is ignored; other text is refused.
    EXPECT_EQ(prmSMS::Decode7Bit("E8329BFD06F", 0), "hello");
    EXPECT_THROW((void)prmSMS::Decode7Bit("E8ZZ", 0), EConvertError);
    // Latin letters of the alphabet come back as UTF-8.
    EXPECT_EQ(prmSMS::Decode7Bit(Septets("\xE8\xE9\xC7", 0, count), 0), "èéÇ");
    EXPECT_THROW((void)Septets(std::string(256, 'a'), 0, count), EArgumentException);
}

TEST(prmSMS, PhoneNumbersAsAddressFields) {
    const struct {
        std::string number;
        std::string field;
    } cases[] = {
        {"+12345678901", "0B912143658709F1"},
        {"0123456789", "0A811032547698"},
        {"00123", "039121F3"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        TSMSRecord record;
        record.WriteNumber(c.number, true);
        EXPECT_EQ(record.PDUText(), c.field);
    }
    for (const std::string bad : {"+1234\"", "12;34", "+", "12\r34", "+12 34"}) {
        SCOPED_TRACE(bad);
        TSMSRecord record;
        EXPECT_THROW(record.WriteNumber(bad, true), EArgumentException);
    }
}

TEST(prmSMS, ThePDUOfAMessage) {
    const TSMSRecord hi = TSMSRecord::Create("+12345678901", "Hi", "");
    EXPECT_EQ(hi.PDUText(), HiPDU);
    EXPECT_EQ(hi.LengthCMGW(), 18);
    const TSMSRecord centred = TSMSRecord::Create("+12345678901", "Hi", "+123456789012");
    EXPECT_EQ(centred.PDUText().substr(0, 16), "0791214365870921");
    EXPECT_EQ(centred.PDUText().substr(16), HiPDU.substr(2));
    EXPECT_EQ(centred.LengthCMGW(), 18);
    // Arabic travels as UCS-2.
    EXPECT_EQ(TSMSRecord::Create("+1", "سلام", "").EncodeUCS2(), "0633064406270645");
    // 70 UTF-16 code units fit, 71 do not.
    EXPECT_NO_THROW((void)TSMSRecord::Create("+1", std::string(70, 'x'), ""));
    EXPECT_EQ(kvtest::MessageOf<EArgumentException>([] { (void)TSMSRecord::Create("+1", std::string(71, 'x'), ""); }),
              "A message of 71 UTF-16 code units does not fit one SMS of 70");
}

TEST(prmSMS, TheQueueHoldsSixtyFourCommands) {
    auto stream = rtl::New<TkvSMSStream>(true, "ttyNONE", 9600, dbEight, prNone, sbOneStopBit, hsNone);
    for (int i = 0; i < 64; ++i)
        stream->AddAT("X" + std::to_string(i));
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { stream->AddCMD("more", cmNormal); }), "Max AT Commands exceeded");
    EXPECT_EQ(stream->ATCount(), 64);
    EXPECT_EQ(stream->ATCommand(63).CMD, "X63");
}

TEST(prmSMS, TextModeBodiesLoseControlCharacters) {
    EXPECT_EQ(prmSMS::StripControls("a\x1A" "b\x1B" "c\rd\ne\x7F"), "abcd\ne");
    EXPECT_TRUE(prmSMS::IsPhoneNumber("+966500000000"));
    EXPECT_TRUE(prmSMS::IsPhoneNumber("0500000000"));
    EXPECT_FALSE(prmSMS::IsPhoneNumber("+966\",145\rAT+CMGD=1"));
}

TEST(prmSMS, AnswersAreJudgedByWholeResultLines) {
    const struct {
        const char* answer;
        const char* sent;
        bool prompt;
        TModemResult result;
        bool reference;
    } cases[] = {
        {"\r\nOK\r\n", "AT\r", true, TModemResult::OK, false},
        {"AT\r\r\nOK\r\n", "AT\r", true, TModemResult::OK, false}, // echoed
        {"\r\nOK", "", false, TModemResult::OK, false},
        {"\r\n+CMGS: 7\r\n\r\nOK\r\n", "0011\x1A", false, TModemResult::OK, true},
        {"OK thanks\r\n+CMS ERROR: 38\r\n", "OK thanks\x1A", false, TModemResult::Error, false},
        {"Reply +CMGS OK\r\n+CMS ERROR: 38\r\n", "Reply +CMGS OK\x1A", false, TModemResult::Error, false},
        {"Fine\nOK\r\n+CMS ERROR: 38\r\n", "Fine\nOK\x1A", false, TModemResult::Error, false},
        {"Reply +CMGS OK\r\n+CMGS: 12\r\n\r\nOK\r\n", "Reply +CMGS OK\x1A", false, TModemResult::OK, true},
        {"\r\nERROR\r\n", "AT+CMGF=0\r", true, TModemResult::Error, false},
        {"\r\n+CME ERROR: 10\r\n", "AT\r", true, TModemResult::Error, false},
        {"\r\nBOOKED\r\n+CMGSX\r\n", "", false, TModemResult::None, false},
        {"AT+CMGS=18\r\r\n> ", "AT+CMGS=18\r", true, TModemResult::Prompt, false},
        {"AT+CMGS=18\r\r\n> ", "AT+CMGS=18\r", false, TModemResult::None, false},
        {"AT+CMG", "AT+CMGF=0\r", true, TModemResult::None, false}, // the echo still coming
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const TModemAnswer answer = TModemAnswer::Judge(c.answer, c.sent, c.prompt);
        EXPECT_EQ(answer.Final, c.result);
        EXPECT_EQ(answer.Reference, c.reference);
        EXPECT_EQ(answer.Text, c.answer);
    }
}

TEST_F(prmSMSOnModem, APDUMessageIsSentAndConfirmed) {
    StartModem("ok");
    auto stream = OpenStream(10000);
    EXPECT_TRUE(stream->SendSMS("+12345678901", "Hi", smPDU, ""));
    EXPECT_EQ(Heard(), "\x1B" "AT\rAT+CMGF=0\rAT+CMGS=18\r" + HiPDU + "\x1A");
    const std::vector<std::string> messages = {"AT OK", "AT OK: CMGF=0", "AT OK: CMGS=18", "SMS OK"};
    EXPECT_EQ(FMessages, messages);
}

TEST_F(prmSMSOnModem, TheModemsRefusalsAndSilenceGiveFalse) {
    const struct {
        const char* mode;
        Cardinal timeout;
    } cases[] = {{"error", 10000}, {"cms", 10000}, {"silent", 5000}}; // silence costs the whole time-out
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        FModem = osProcess::TChild();
        ::unlink(FLog.File("modem.log").c_str());
        StartModem(c.mode);
        auto stream = OpenStream(c.timeout);
        EXPECT_FALSE(stream->SendSMS("+12345678901", "Hi", smPDU, ""));
        const std::string sent = "\x1B" "AT\rAT+CMGF=0\rAT+CMGS=18\r" + HiPDU + "\x1A";
        EXPECT_EQ(HeardAtLeast(sent.size()), sent);
    }
}

// A modem with echo on repeats every command and the message text: a text
// holding "OK" or "+CMGS" must not pass for the modem's answer.
TEST_F(prmSMSOnModem, AnEchoingModemIsJudgedByItsAnswersNotItsEcho) {
    const struct {
        const char* modem;
        bool sent;
    } modems[] = {{"ok", true}, {"cms", false}};
    for (const auto& m : modems)
        for (const TSMSMode mode : {smPDU, smText})
            for (const char* body : {"OK thanks", "Reply +CMGS OK", "Fine\nOK"}) {
                SCOPED_TRACE(std::string(m.modem) + (mode == smPDU ? " PDU " : " text ") + body);
                FModem = osProcess::TChild();
                FMessages.clear();
                StartModem(m.modem, true);
                auto stream = OpenStream(10000);
                EXPECT_EQ(stream->SendSMS("+12345678901", body, mode, ""), m.sent);
                EXPECT_EQ(FMessages.back().starts_with("SMS OK"), m.sent) << FMessages.back();
            }
}

TEST_F(prmSMSOnModem, AModemThatDoesNotAnswerATGetsNothingElse) {
    StartModem("mute");
    auto stream = OpenStream(1000);
    EXPECT_FALSE(stream->SendSMS("+12345678901", "Hi", smPDU, ""));
    EXPECT_EQ(FMessages, std::vector<std::string>{"AT Error"});
    EXPECT_EQ(stream->ATCount(), 0);
    EXPECT_EQ(HeardAtLeast(4), "\x1B" "AT\r");
}

TEST_F(prmSMSOnModem, AFailedCommandStopsTheSequence) {
    StartModem("reject");
    auto stream = OpenStream(10000);
    EXPECT_FALSE(stream->SendSMS("+12345678901", "Hi", smPDU, ""));
    EXPECT_EQ(Heard(), "\x1B" "AT\rAT+CMGF=0\r");
    EXPECT_EQ(FMessages.back(), "AT Error: CMGF=0");
}

TEST_F(prmSMSOnModem, TextModeAndServiceCentre) {
    StartModem("ok");
    auto stream = OpenStream(10000);
    EXPECT_TRUE(stream->SendSMS("+12345678901", "Hi\x1A" "AT+CMGD=1\r", smText, "+123456789012"));
    EXPECT_EQ(Heard(), "\x1B" "AT\rAT+CMGF=1\rAT+CSCA=\"+123456789012\"\rAT+CMGS=\"+12345678901\",145\rHiAT+CMGD=1\x1A");
}

TEST_F(prmSMSOnModem, BadInputIsRefusedBeforeTheModemHearsAnything) {
    StartModem("ok");
    auto stream = OpenStream(10000);
    EXPECT_THROW((void)stream->SendSMS("+1234\",145\rAT+CMGD=1", "Hi", smText, ""), EArgumentException);
    EXPECT_THROW((void)stream->SendSMS("+12345678901", std::string(71, 'x'), smPDU, ""), EArgumentException);
    EXPECT_THROW((void)stream->SendSMS("+12345678901", "Hi", smPDU, "centre"), EArgumentException);
    // The modem got nothing: what it heard is one good message alone.
    EXPECT_TRUE(stream->SendSMS("+12345678901", "Hi", smPDU, ""));
    EXPECT_EQ(Heard(), "\x1B" "AT\rAT+CMGF=0\rAT+CMGS=18\r" + HiPDU + "\x1A");
}
