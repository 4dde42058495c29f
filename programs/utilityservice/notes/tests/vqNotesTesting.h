/*
 * Runs one program for a whole test suite and turns its HTTP answers into values a test can
 * compare. The suite's setup starts the program in a temporary folder, signs in as administrator
 * to create the other users, and keeps the tokens in static members that the tests read. Requests
 * go through Call, which gives a TAnswer, while Query reads the program's SQLite file directly, so
 * a test can check what was stored and not just what was answered. As the setup runs once, data
 * written by one test stays for those after it.
 */
#pragma once

// What the notes tests through the program share (header only): one program
// per test suite on a fresh HOME with the users admin, alice and bob, their
// tokens and an API key of alice's, and curl requests whose JSON answers are
// parsed.

#include "programs/utilityservice/tests/vqToolhost.h"

#include "base/commons/kvDON.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vqnotestest {

using vqtest::TToolhost;

struct TAnswer {
    std::string Body;
    std::unique_ptr<TDON_Value> JSON;
    // An absent member and a body without parsed JSON both read as "<missing>", so a comparison
    // fails with that word instead of the test following a null pointer.
    std::string operator[](const std::string& Name) const {
        const TDON_Value* item = JSON ? JSON->FindItem(Name) : nullptr;
        return item ? item->GetAsString() : std::string("<missing>");
    }
    const TDON_Value* Item(const std::string& Name) const { return JSON ? JSON->FindItem(Name) : nullptr; }
    // The error envelope's "state: message", or "ok".
    std::string Outcome() const {
        // An answer of type "error" with state "404" and message "Note not found" gives "404: Note
        // not found".
        return (*this)["type"] == "error" ? (*this)["state"] + ": " + (*this)["message"] : (*this)["state"];
    }
};

class TNotesHost : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // The folder comes first because the program is started in it; TearDownTestSuite deletes
        // the two in reverse order.
        Dir = new kvtest::TempDir();
        Host = new TToolhost(Dir->Path(), {"adminpassword=admin secret"});
        AdminToken = SignIn("admin", "admin secret");
        for (const char* user : {"alice", "bob"})
            ASSERT_NE(Call("POST", "/users/create", AdminToken,
                           std::string(R"({"username":")") + user + R"(","password":"pw )" + user + "\"}")
                          .Body.find("User created"),
                      std::string::npos);
        AliceToken = SignIn("alice", "pw alice");
        BobToken = SignIn("bob", "pw bob");
        const std::string made = Host->Command({"MakeKey", "alice"});
        // The command may print text around the key, so the key is cut out from "vq_" on, at a
        // fixed length of 67 characters.
        const size_t at = made.find("vq_");
        ASSERT_NE(at, std::string::npos) << made;
        AliceKey = made.substr(at, 67);
    }
    static void TearDownTestSuite() {
        delete Host;
        delete Dir;
    }

    static std::string SignIn(const std::string& User, const std::string& Password) {
        // Sign-in takes the password as ClientHash gives it, while /users/create above is sent the
        // plain text.
        const TAnswer answer =
            Call("POST", "/notes/api/auth", "",
                 R"({"username":")" + User + R"(","password":")" + vqtest::ClientHash(Password) + "\"}");
        EXPECT_EQ(answer["state"], "ok") << answer.Body;
        EXPECT_EQ(answer["user"], User);
        return answer["token"];
    }
    // A request; a token of the form "vq_..." goes as X-API-Key, any other as
    // a bearer token.
    static TAnswer Call(const std::string& Method, const std::string& Path, const std::string& Token,
                        const std::string& Body = {}, const std::vector<std::string>& Extra = {}) {
        std::vector<std::string> args{"-X", Method, Host->URL() + Path};
        args.insert(args.end(), Extra.begin(), Extra.end());
        if (!Token.empty())
            args.insert(args.end(),
                        {"-H", Token.starts_with("vq_") ? "X-API-Key: " + Token : "Authorization: Bearer " + Token});
        if (!Body.empty()) args.insert(args.end(), {"-H", "Content-Type: application/json", "--data-binary", Body});
        TAnswer answer;
        answer.Body = TToolhost::Curl(args);
        answer.JSON = kvDON::JsonParseValueString(answer.Body, {jsoSafe});
        return answer;
    }
    static std::string Query(const std::string& SQL) {
        std::string out =
            kvtest::RunTool({"sqlite3", (Dir->Path() / "Velqor" / "data" / "utils.sqlite").string(), SQL});
        // The shell ends its output with a newline, which would spoil comparisons; newlines
        // between rows stay.
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    static std::string NewNote(const std::string& Token, const std::string& Body) {
        const TAnswer answer = Call("POST", "/notes/api/notes", Token, Body);
        EXPECT_EQ(answer.Outcome(), "ok") << answer.Body;
        const TDON_Value* note = answer.Item("note");
        // The checks above do not stop the test, so an answer without a note gives an empty ID
        // here.
        return note && note->FindItem("id") ? note->FindItem("id")->GetAsString() : std::string();
    }
    static std::string NoteMember(const TAnswer& Answer, const std::string& Name) {
        const TDON_Value* note = Answer.Item("note");
        const TDON_Value* item = note ? note->FindItem(Name) : nullptr;
        return item ? item->GetAsString() : std::string("<missing>");
    }

    static inline kvtest::TempDir* Dir = nullptr;
    static inline TToolhost* Host = nullptr;
    static inline std::string AdminToken, AliceToken, BobToken, AliceKey;
};

} // namespace vqnotestest
