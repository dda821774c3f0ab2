/*
 * Tests medal submission by the hiscore store against a loopback HTTP server whose address the
 * fixture writes to "hiscoreserver.txt" in the working folder. Each test submits, blocks on the
 * store's transfer and reads its status: 0 for a taken reply, 1 while the transfer runs, 2 with a
 * message in the buffer. HiscoreService plays the server, deciphering the posted "medals" value
 * with the same key set as "encryptionkey" and answering with a document and framing the test
 * chose. Tests also check whether the account was saved to "user/hiscore.dat" and can be read back
 * by a fresh store.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "foundation/encrypt.h"
#include "foundation/xml.h"
#include "online/hiscores.h"
#include "online/loopserver.h"
#include "online/simplehttp.h"
#include "online_fixture.h"

using onlinetest::OnlineFixture;
using testsupport::TLoopReply;
using testsupport::TLoopRequest;
using testsupport::TLoopServer;

namespace
{

// Set as the "encryptionkey" configuration in SetUp, so the service deciphers with the key the
// store enciphered with.
const char kKey[] = "Wmbx0mn1v";
// Two medal rows; RequestBytes expects them verbatim just before the closing tag, and as two
// children of the medals element.
const char kRows[] = "<medal name=\"omnivora_3\" per=\"game\"/><medal name=\"omnivora_7\" per=\"game\"/>";

// The hiscore server's side: deciphers the "medals" form value with the shared key, checks the
// account and answers the document the test chose.
struct HiscoreService
{
    // The default reply; per the Replies table it counts as success but leaves no account saved,
    // unlike a bare "<hiscore/>".
    std::string answer = "<hiscore><medals/></hiscore>";
    // The framing of the reply on the wire; TLoopReply::kLength sends a Content-Length.
    TLoopReply::EKind kind = TLoopReply::kLength;
    std::string head;  // the header lines of a kRaw reply
    // The HTTP status the service answers with.
    int code = 200;
    // Held for the whole of each request the handler serves, while it rewrites form and document.
    std::mutex mutex;
    std::string document;  // last deciphered medal document
    // Name/value pairs of the last request body in the order they were sent; RequestBytes checks
    // that order.
    std::vector<std::pair<std::string, std::string>> form;

    // Decodes the form, deciphers "medals", parses the result and picks the reply body by the
    // account found in it.
    TLoopReply operator()(const TLoopRequest& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        form = testsupport::DecodeForm(request.body);
        // With no "medals" field the text stays empty; if it were repeated the last one would win.
        std::string medals;
        for (const auto& item : form)
            if (item.first == "medals")
                medals = item.second;
        TEncrypt cipher{str(kKey)};
        // The text is passed with its terminating zero counted: a 12-character field goes in as 13
        // bytes.
        const unsigned int n = unsigned(medals.size() + 1);
        // A first call with no output buffer asks only for the size needed; the second call fills
        // a buffer of exactly that size.
        const unsigned int need = cipher.DecryptBinary(medals.c_str(), n, nullptr, 0, true);
        document.assign(need, '\0');
        // When nothing deciphers, the document stays empty, no medals element is found and the
        // reply becomes the invalid-account message.
        if (need)
            cipher.DecryptBinary(medals.c_str(), n, &document[0], need, true);
        TLoopReply reply;
        reply.kind = kind;
        reply.head = head;
        reply.code = code;
        TXmlNode parsed;
        parsed.ParseString(document.c_str(), document.size());
        TXmlNode* root = parsed.GetChild("medals");
        // Only the name "ann" with the password "s3cret" gets the chosen answer; any other
        // account, or an unparsable document, gets the message AWrongAccountIsForgotten expects.
        if (!root || root->GetAttribute("name") != str("ann") ||
            root->GetAttribute("password") != str("s3cret"))
            reply.body = "<hiscore><message>hiscore.error.invalidUsernameOrPassword</message></hiscore>";
        else
            reply.body = answer;
        return reply;
    }
};

class MedalTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        testsupport::ClearProxyEnvironment();
        // Connect and total time-outs in milliseconds (0.5 s and 1.5 s), so failing transfers end
        // fast; TearDown puts back 10000 and 30000.
        TSimpleHttp::SetDefaultTimeouts(500, 1500);
        TPlatform::SetConfig(str("encryptionkey"), str(kKey));
        TPlatform::SetConfig(str("qfgamehandle"), str("omnivora"));
        // The handler forwards to the service member; service is declared before server, so the
        // server that calls it is destroyed first.
        server.reset(new TLoopServer([this](const TLoopRequest& r) { return service(r); }));
        // With its line end, as an editor leaves it.
        WriteFile("hiscoreserver.txt", server->BaseUrl() + "/hiscore\n");
    }
    // The server goes first so no request reaches the service afterwards, then any transfer still
    // live (such as a held one) is aborted before the fixture removes the store and the folder.
    void TearDown() override
    {
        server.reset();
        TSimpleHttp::SetDefaultTimeouts(10000, 30000);
        THttpData::AbortAll();
        OnlineFixture::TearDown();
    }

    // The store's answer once its transfer has ended: the wait blocks on the transfer's sockets
    // and timers. Every transfer ends within its own time-outs (set above); the minute is only a
    // guard that turns a hang into a failure.
    int WaitForResult(TQfHiscores& store, char* message, unsigned size, bool* gotScores)
    {
        store.GetData()->request->WaitUntilFinished(60000);
        return store.GetServerRequestStatus(message, size, gotScores);
    }

    HiscoreService service;
    std::unique_ptr<TLoopServer> server;
};

TEST_F(MedalTest, RequestBytes)
{
    TQfHiscores store(true);
    ASSERT_TRUE(store.SubmitMedals(kRows, str("ann"), str("s3cret"), true));
    char message[128] = "";
    ASSERT_EQ(WaitForResult(store, message, sizeof message, nullptr), 0);
    auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/hiscore");
    EXPECT_EQ(requests[0].Header("user-agent"), "qflib/Mac");
    // Five fields in a fixed order; "medals" is last, which the substring below relies on.
    ASSERT_EQ(service.form.size(), 5u);
    EXPECT_EQ(service.form[0], std::make_pair(std::string("lang"), std::string("en")));
    EXPECT_EQ(service.form[1], std::make_pair(std::string("ver"), std::string("1.0")));
    EXPECT_EQ(service.form[2], std::make_pair(std::string("game"), std::string("omnivora")));
    EXPECT_EQ(service.form[3], std::make_pair(std::string("action"), std::string("medals")));
    EXPECT_EQ(service.form[4].first, "medals");
    // The Base64 text travels with "+", "/" and "=" escaped.
    const std::string body = requests[0].body;
    // 8 is the length of "&medals=", so this takes the raw escaped value to the end of the body.
    const std::string encoded = body.substr(body.find("&medals=") + 8);
    // The raw text equals EncodeValue of the decoded value, so the escaping is the one EncodeValue
    // applies.
    EXPECT_EQ(str(encoded.c_str()), TSimpleHttp::EncodeValue(service.form[4].second.c_str()));
    EXPECT_EQ(encoded.find_first_of("+/="), std::string::npos);

    const std::string& doc = service.document;
    // 22 is the length of the XML declaration plus its newline.
    EXPECT_EQ(doc.compare(0, 22, "<?xml version=\"1.0\"?>\n"), 0);
    // 9 is the length of "</medals>"; the rows come last, immediately before it.
    EXPECT_EQ(doc.substr(doc.size() - std::strlen(kRows) - 9), std::string(kRows) + "</medals>");
    EXPECT_EQ(doc.find('\0'), std::string::npos);  // no zero byte is enciphered
    TXmlNode parsed;
    parsed.ParseString(doc.c_str(), doc.size());
    TXmlNode* medals = parsed.GetChild("medals");
    ASSERT_NE(medals, nullptr);
    EXPECT_EQ(medals->GetAttribute("game"), str("omnivora"));
    EXPECT_EQ(medals->GetChildCount(), 2u);
}

// An empty game handle is still sent as an empty "game" form field but leaves no "game" attribute
// in the document; empty rows give a medals element with no children.
TEST_F(MedalTest, EmptyGameHandleAndEmptyRows)
{
    TPlatform::SetConfig(str("qfgamehandle"), str(""));
    TQfHiscores store(true);
    ASSERT_TRUE(store.SubmitMedals("", str("ann"), str("s3cret"), false));
    char message[64];
    ASSERT_EQ(WaitForResult(store, message, sizeof message, nullptr), 0);
    EXPECT_EQ(service.form.at(2), std::make_pair(std::string("game"), std::string("")));
    EXPECT_EQ(service.document.find("game="), std::string::npos);
    TXmlNode parsed;
    parsed.ParseString(service.document.c_str(), service.document.size());
    ASSERT_NE(parsed.GetChild("medals"), nullptr);
    EXPECT_EQ(parsed.GetChild("medals")->GetChildCount(), 0u);
}

TEST_F(MedalTest, RefusedNamesAndMissingArgumentsSendNothing)
{
    TQfHiscores store(true);
    // The refused name is logged and the call returns false before any transfer starts.
    EXPECT_FALSE(store.SubmitMedals(kRows, str("\xc3"), str("p"), true));
    EXPECT_TRUE(Logged("ERROR -------- ERROR -------- Invalid User name \xc3"));
    EXPECT_FALSE(store.SubmitMedalsToServer(nullptr, "ann", "p", true));
    EXPECT_FALSE(store.SubmitMedalsToServer(kRows, nullptr, "p", true));
    EXPECT_FALSE(store.SubmitMedalsToServer(kRows, "ann", nullptr, true));
    // With nothing remembered this answers false even with null outputs.
    EXPECT_FALSE(store.GetRememberedUserInfo(nullptr, nullptr));
    char message[64] = "untouched";
    EXPECT_EQ(store.GetServerRequestStatus(message, sizeof message, nullptr), 2);
    // No transfer was even started, so nothing can reach the server later.
    EXPECT_EQ(THttpData::LiveCount(), 0u);
    EXPECT_EQ(server->RequestCount(), 0u);
}

TEST_F(MedalTest, APollBeforeTheReplyLeavesTheMessageAlone)
{
    // Replies are held so the poll below is sure to find the transfer still running.
    server->HoldReplies();
    TQfHiscores store(true);
    ASSERT_TRUE(store.SubmitMedals(kRows, str("ann"), str("s3cret"), true));
    char message[64] = "untouched";
    // Status 1 while pending; the buffer is written only with a final message.
    EXPECT_EQ(store.GetServerRequestStatus(message, sizeof message, nullptr), 1);
    EXPECT_STREQ(message, "untouched");
    server->ReleaseReplies();
    EXPECT_EQ(WaitForResult(store, message, sizeof message, nullptr), 0);
}

TEST_F(MedalTest, Replies)
{
    struct Case
    {
        const char* what;
        std::string answer;
        const char* verbose;
        const char* defaultError;
        int result;
        const char* message;  // expected buffer text on 2
        bool saved;
        bool gotScores;
    };
    const char* kFixed = "Unable to connect to server. Please try again later.";
    // Outcomes the table pins: a message element gives its own text even with a default error; a
    // quiet protocol error gives the default error, or kFixed without one; verbose gives the
    // protocol error's text even over a message; non-XML and other roots fall back the same way.
    const Case cases[] = {
        {"medals element", "<hiscore><medals/></hiscore>", "0", "", 0, nullptr, false, false},
        {"bare hiscore", "<hiscore/>", "0", "", 0, nullptr, true, false},
        {"score element", "<hiscore><score/></hiscore>", "0", "", 0, nullptr, true, true},
        {"server message", "<hiscore><message>Medals refused</message></hiscore>", "0", "Default", 2,
         "Medals refused", false, false},
        {"protocol error quiet", "<hiscore><protocolError>bad form</protocolError></hiscore>", "0", "", 2,
         kFixed, false, false},
        {"protocol error quiet with default", "<hiscore><protocolError>bad form</protocolError></hiscore>",
         "0", "Default", 2, "Default", false, false},
        {"protocol error verbose",
         "<hiscore><message>m</message><protocolError>bad form</protocolError></hiscore>", "1", "Default", 2,
         "bad form", false, false},
        {"not xml", "Server busy", "0", "", 2, kFixed, false, false},
        {"other root", "<html><body>oops</body></html>", "0", "Default", 2, "Default", false, false},
    };
    for (const Case& c : cases)
    {
        TPlatform::SetConfig(str("hiscoreverbose"), str(c.verbose));
        // "hiscore.xml" in the working folder supplies the default error; it is removed otherwise
        // so one case does not leak into the next.
        if (*c.defaultError)
            WriteFile("hiscore.xml",
                      std::string("<hiscore><defaulterror>") + c.defaultError + "</defaulterror></hiscore>");
        else
            std::filesystem::remove(root + "/hiscore.xml");
        // Removed each round so the saved check sees only this case's store.
        std::filesystem::remove(root + "/user/hiscore.dat");
        service.answer = c.answer;
        // Cleared so Logged looks only at this case's lines.
        debugLines.clear();
        TQfHiscores store(true);
        ASSERT_TRUE(store.SubmitMedals(kRows, str("ann"), str("s3cret"), true)) << c.what;
        char message[128] = "untouched";
        // Starts opposite to the expected value, so a match proves the store wrote it; it is
        // checked only on result 0.
        bool gotScores = !c.gotScores;
        EXPECT_EQ(WaitForResult(store, message, sizeof message, &gotScores), c.result) << c.what;
        EXPECT_STREQ(message, c.message ? c.message : "untouched") << c.what;
        if (c.result == 0)
        {
            EXPECT_EQ(gotScores, c.gotScores) << c.what;
        }
        EXPECT_EQ(FileExists("user/hiscore.dat"), c.saved) << c.what;
        if (c.saved)
        {
            // A fresh store reads the account back from "user/hiscore.dat".
            TQfHiscores reloaded(true);
            str name, password;
            ASSERT_TRUE(reloaded.GetRememberedUserInfo(&name, &password)) << c.what;
            EXPECT_EQ(name, str("ann"));
            EXPECT_EQ(password, str("s3cret"));
        }
        if (c.answer == "Server busy")
        {
            EXPECT_TRUE(Logged("HiScore XML parsing error!"));
        }
    }
}

// However the server frames its reply, one that came whole is the answer: a length, chunks, or
// a body that ends where the connection closes normally (no length, or a coding other than
// chunked).
TEST_F(MedalTest, EveryWholeFramingOfTheReplyIsTheAnswer)
{
    struct Case
    {
        const char* what;
        TLoopReply::EKind kind;
        std::string head;
    };
    // In the last case the body "<hiscore/>" is 10 bytes against a declared 5, yet the whole body
    // is expected to be the answer.
    const Case cases[] = {
        {"Content-Length", TLoopReply::kLength, ""},
        {"chunked", TLoopReply::kChunked, ""},
        {"no length", TLoopReply::kCloseDelimited, ""},
        {"identity coding", TLoopReply::kRaw, "Transfer-Encoding: identity\r\n"},
        {"identity coding over a Content-Length", TLoopReply::kRaw,
         "Content-Length: 5\r\nTransfer-Encoding: identity\r\n"},
    };
    for (const Case& c : cases)
    {
        service.kind = c.kind;
        service.head = c.head;
        // The reply that saves the account, so the saved file shows the body was taken as the
        // answer.
        service.answer = "<hiscore/>";
        std::filesystem::remove(root + "/user/hiscore.dat");
        TQfHiscores store(true);
        ASSERT_TRUE(store.SubmitMedals(kRows, str("ann"), str("s3cret"), true)) << c.what;
        char message[128] = "untouched";
        EXPECT_EQ(WaitForResult(store, message, sizeof message, nullptr), 0) << c.what;
        EXPECT_STREQ(message, "untouched") << c.what;
        EXPECT_TRUE(FileExists("user/hiscore.dat")) << c.what;  // the medals were taken: saved
    }
}

// The account is remembered when submitted and forgotten once the server answers that it is
// invalid.
TEST_F(MedalTest, AWrongAccountIsForgotten)
{
    TQfHiscores store(true);
    ASSERT_TRUE(store.SubmitMedals(kRows, str("ann"), str("wrong"), true));
    EXPECT_TRUE(store.GetRememberedUserInfo(nullptr, nullptr));  // remembered at submission
    char message[128];
    EXPECT_EQ(WaitForResult(store, message, sizeof message, nullptr), 2);
    EXPECT_STREQ(message, "hiscore.error.invalidUsernameOrPassword");
    EXPECT_FALSE(store.GetRememberedUserInfo(nullptr, nullptr));
}

TEST_F(MedalTest, RememberingAndForgettingTheAccount)
{
    TQfHiscores store(true);
    ASSERT_TRUE(store.SubmitMedals(kRows, str("ann"), str("s3cret"), true));
    str name, password;
    ASSERT_TRUE(store.GetRememberedUserInfo(&name, &password));
    EXPECT_EQ(name, str("ann"));
    ASSERT_TRUE(store.SubmitMedals(kRows, str(""), str("other"), true));  // an empty name is accepted
    ASSERT_TRUE(store.GetRememberedUserInfo(&name, &password));
    EXPECT_EQ(name, str(""));
    EXPECT_EQ(password, str("other"));
    // Submitting with remember off drops the remembered account at once, before any reply.
    ASSERT_TRUE(store.SubmitMedals(kRows, str("ann"), str("s3cret"), false));
    EXPECT_FALSE(store.GetRememberedUserInfo(nullptr, nullptr));
    char message[64];
    EXPECT_EQ(WaitForResult(store, message, sizeof message, nullptr), 0);
}

TEST_F(MedalTest, TransportFailures)
{
    struct Case
    {
        const char* what;
        TLoopReply::EKind kind;
        bool refused;
    };
    const Case cases[] = {
        {"no answer", TLoopReply::kNeverAnswer, false},
        {"closed", TLoopReply::kCloseAtOnce, false},
        {"refused", TLoopReply::kLength, true},
    };
    for (const Case& c : cases)
    {
        service.kind = c.kind;
        // The refused case is last, so the earlier ones still reach the loop server; it points the
        // address at a loopback port with nothing listening.
        if (c.refused)
            WriteFile("hiscoreserver.txt",
                      "http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/h");
        TQfHiscores store(true);
        ASSERT_TRUE(store.SubmitMedals(kRows, str("ann"), str("s3cret"), true));
        char message[128];
        // Ends by the transfer's own time-outs (0.5 s to connect, 1.5 s in all).
        EXPECT_EQ(WaitForResult(store, message, sizeof message, nullptr), 2) << c.what;
        EXPECT_STREQ(message, "Unable to connect to server. Please try again later.") << c.what;
        // No transport failure saves the account.
        EXPECT_FALSE(FileExists("user/hiscore.dat"));
    }
}

// With no address file, the default error from "hiscore.xml" becomes the message and nothing
// reaches the server.
TEST_F(MedalTest, WithoutAServerAddressTheSubmissionFails)
{
    std::filesystem::remove(root + "/hiscoreserver.txt");
    WriteFile("hiscore.xml", "<hiscore><defaulterror>No server</defaulterror></hiscore>");
    TQfHiscores store(true);
    ASSERT_TRUE(store.SubmitMedals(kRows, str("ann"), str("s3cret"), true));
    char message[64];
    EXPECT_EQ(WaitForResult(store, message, sizeof message, nullptr), 2);
    EXPECT_STREQ(message, "No server");
    EXPECT_EQ(server->RequestCount(), 0u);
}

TEST_F(MedalTest, LongMessagesAreCutToTheBuffer)
{
    service.answer = "<hiscore><message>" + std::string(300, 'm') + "</message></hiscore>";
    TQfHiscores store(true);
    ASSERT_TRUE(store.SubmitMedals(kRows, str("ann"), str("s3cret"), true));
    char message[32];
    EXPECT_EQ(WaitForResult(store, message, sizeof message, nullptr), 2);
    // 300 characters are cut to fit 32 bytes: 31 characters and the terminating zero.
    EXPECT_EQ(std::strlen(message), 31u);
}

TEST_F(MedalTest, PendingMedalTableIsMarkedAndSaved)
{
    TQfHiscores store(true);
    // A table registered under "ann" with one unsubmitted medal, reached through the store's data.
    TQfMedalsTable* table = new TQfMedalsTable;
    table->mMedals.push_back(TQfMedal{str("omnivora_1"), str("gold"), str("timed"), str(""), false});
    store.GetData()->medalTables[str("ann")] = table;
    ASSERT_TRUE(store.SubmitMedalsToServer(kRows, "ann", "s3cret", true));
    // Set after submitting and before the wait, so the reply handling finds it pending.
    store.GetData()->pendingMedalTable = table;
    char message[64];
    EXPECT_EQ(WaitForResult(store, message, sizeof message, nullptr), 0);
    // A success marks the medal submitted, clears the pending table and saves it, as the reload
    // below shows.
    EXPECT_TRUE(table->mMedals.front().submitted);
    EXPECT_EQ(store.GetData()->pendingMedalTable, nullptr);
    TQfHiscores reloaded(true);
    ASSERT_EQ(reloaded.GetData()->medalTables.count(str("ann")), 1u);
    EXPECT_TRUE(reloaded.GetData()->medalTables[str("ann")]->mMedals.front().submitted);
}

// Score and category replies are read too, though this game only submits medals.
TEST_F(MedalTest, ScoreAndCategoryReplyParsing)
{
    TQfHiscores store(false);
    // "42pts" reads as 42 and "x" as 0; the "other" element is skipped, a row with no score is
    // still counted, and ownRow is the first row marked account="true" (index 1).
    EXPECT_TRUE(store.ParseScoreData("<hiscore><scores><score name=\"a\" data=\"d\" serverData=\"s\" "
                                     "ver=\"1\" anonymous=\"true\" score=\"42pts\" rank=\"3\"/>"
                                     "<other/><score name=\"b\" account=\"true\" score=\"x\"/><score "
                                     "name=\"c\" account=\"true\"/></scores></hiscore>"));
    const TQfHiscoresData* d = store.GetData();
    ASSERT_EQ(d->replyTable.RowCount(), 3);
    EXPECT_EQ(d->replyTable.rows[0].score, 42);
    EXPECT_EQ(d->replyTable.rows[0].rank, 3);
    EXPECT_TRUE(d->replyTable.rows[0].anonymous);
    EXPECT_EQ(d->replyTable.rows[0].gameData, str("d"));
    EXPECT_EQ(d->replyTable.rows[1].score, 0);
    EXPECT_EQ(d->ownRow, 1);
    // A reply without scores fails and empties the table, setting ownRow to -1.
    EXPECT_FALSE(store.ParseScoreData("<hiscore/>"));
    EXPECT_EQ(d->replyTable.RowCount(), 0);
    EXPECT_EQ(d->ownRow, -1);
    // A message makes the parse fail even when a scores element is present.
    EXPECT_FALSE(store.ParseScoreData("<hiscore><message>no</message><scores/></hiscore>"));

    EXPECT_TRUE(store.ParseCategoryData(
        "<hiscore><tables><table table=\"t1\" name=\"Casual\"/><table table=\"t2\"/></tables></hiscore>"));
    ASSERT_EQ(d->categories.size(), 2u);
    EXPECT_EQ(d->categories[0].name, str("Casual"));
    EXPECT_EQ(d->categories[1].table, str("t2"));
    // A failed category parse empties the list.
    EXPECT_FALSE(store.ParseCategoryData("<hiscore/>"));
    EXPECT_TRUE(d->categories.empty());
    EXPECT_FALSE(store.ParseReturnForErrors(nullptr));
    EXPECT_FALSE(store.ParseReturnForErrors(""));
}

}  // namespace
