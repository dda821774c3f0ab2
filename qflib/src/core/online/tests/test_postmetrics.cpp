/*
 * Tests the upload of the metrics file by PostMetrics. It reads "user/metrics.txt", posts it to
 * /servlet/exitStats on the host in the "site" configuration as four form fields, and on a success
 * status removes the sent records from the file; on failure the file is left as it was. Uploads
 * are capped at 65536 bytes, cut at a record end ("\r\n") where one exists. The last tests drive
 * it through the platform facade's shut-down, gated by the "postmetrics" configuration.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/seams.h"
#include "online/loopserver.h"
#include "online/onlinehooks.h"
#include "online/postmetrics.h"
#include "online/simplehttp.h"
#include "online_fixture.h"

using onlinetest::OnlineFixture;
using testsupport::TLoopReply;
using testsupport::TLoopRequest;
using testsupport::TLoopServer;

namespace
{

using Clock = std::chrono::steady_clock;

class PostMetricsTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        testsupport::ClearProxyEnvironment();
        // Milliseconds; keeps failing uploads short, and TearDown puts back 10000.
        SetPostMetricsTimeout(1500);
        Configure();
    }
    void TearDown() override
    {
        // The shut-down tests install the online hooks; the game-state hook is cleared here so
        // later tests do not find it.
        TPlatformHooks::InstallGameState(nullptr);
        SetPostMetricsTimeout(10000);
        THttpData::AbortAll();
        OnlineFixture::TearDown();
    }
    void Configure()
    {
        TPlatform::SetConfig(str("qfgamehandle"), str("omnivora"));
        TPlatform::SetConfig(str("version"), str("1.2"));
    }
    void PointAt(TLoopServer& server)
    {
        // Only host and port; PostMetrics adds the path.
        TPlatform::SetConfig(str("site"), str(("127.0.0.1:" + std::to_string(server.Port())).c_str()));
    }
    // A handler answering every request with the given status, framing and the body "ok".
    static TLoopServer::THandler Answer(int code, TLoopReply::EKind kind = TLoopReply::kLength)
    {
        return [=](const TLoopRequest&)
        {
            TLoopReply r;
            r.code = code;
            r.kind = kind;
            r.body = "ok";
            return r;
        };
    }
};

TEST_F(PostMetricsTest, UploadsTheRecordsAndDeletesTheFileOnSuccess)
{
    // Records carry "\n" inside them and end in "\r\n"; the file must arrive byte for byte.
    const std::string records = "level,The current date/time is: Thu Jan  1 00:00:00 1970\n,1,\"a b\"\r\n";
    WriteFile("user/metrics.txt", records);
    TLoopServer server(Answer(200));
    PointAt(server);
    PostMetrics();
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/servlet/exitStats");
    EXPECT_EQ(requests[0].Header("user-agent"), "qflib/Mac");
    const auto form = testsupport::DecodeForm(requests[0].body);
    ASSERT_EQ(form.size(), 4u);
    EXPECT_EQ(form[0], std::make_pair(std::string("game"), std::string("omnivora")));
    EXPECT_EQ(form[1], std::make_pair(std::string("game_version"), std::string("1.2")));
    EXPECT_EQ(form[2], std::make_pair(std::string("game_variant"), std::string("macintosh")));
    EXPECT_EQ(form[3], std::make_pair(std::string("game_data"), records));
    // Line ends travel as raw bytes.
    EXPECT_NE(requests[0].body.find("\r\n"), std::string::npos);
    EXPECT_FALSE(FileExists("user/metrics.txt"));
}

TEST_F(PostMetricsTest, FailedUploadsKeepTheFile)
{
    const std::string records = "r,stamp\n,1\r\n";
    struct Case
    {
        int code;
        TLoopReply::EKind kind;
    };
    // Two error statuses and two broken transports; every case must keep the file whole.
    const Case cases[] = {{500, TLoopReply::kLength},
                          {404, TLoopReply::kLength},
                          {200, TLoopReply::kCloseAtOnce},
                          {200, TLoopReply::kNeverAnswer}};
    for (const Case& c : cases)
    {
        WriteFile("user/metrics.txt", records);
        TLoopServer server(Answer(c.code, c.kind));
        PointAt(server);
        const auto start = Clock::now();
        PostMetrics();
        // Five seconds is well above the 1.5 s upload time-out, so only a wait not bounded by it
        // would fail here.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));  // the upload's time-out ends the wait
        EXPECT_EQ(server.RequestCount(), 1u);
        EXPECT_EQ(ReadFile("user/metrics.txt"), records) << "code " << c.code << " kind " << c.kind;
        server.Stop();
    }
    // Finally a port with nothing listening: the file is kept as well.
    TPlatform::SetConfig(str("site"),
                         str(("127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort())).c_str()));
    PostMetrics();
    EXPECT_EQ(ReadFile("user/metrics.txt"), records);
}

// A success status means the server took the records, whatever became of the rest of its
// reply (never read): they are dropped from the file, so the next exit sends none of them again.
TEST_F(PostMetricsTest, RecordsAnsweredWithSuccessAreNeverSentAgain)
{
    const std::string records = "r,stamp\n,1\r\n";
    struct Case
    {
        const char* what;
        int code;
        TLoopReply::EKind kind;
        // -1 leaves the length alone; 50 declares more than the 8-byte body "accepted".
        long long declaredLength;
        std::string head;
    };
    const Case cases[] = {
        {"a whole reply", 200, TLoopReply::kLength, -1, ""},
        {"no content", 204, TLoopReply::kLength, -1, ""},
        {"created", 201, TLoopReply::kCloseDelimited, -1, ""},
        {"a body that ends where the connection closes", 200, TLoopReply::kRaw, -1,
         "Transfer-Encoding: identity\r\n"},
        {"a body shorter than its Content-Length", 200, TLoopReply::kLength, 50, ""},
        {"a body cut by a reset", 200, TLoopReply::kReset, -1, ""},
        {"chunks that break off", 200, TLoopReply::kBrokenChunked, -1, ""},
    };
    for (const Case& c : cases)
    {
        WriteFile("user/metrics.txt", records);
        TLoopReply reply;
        reply.code = c.code;
        reply.kind = c.kind;
        reply.declaredLength = c.declaredLength;
        reply.head = c.head;
        reply.body = "accepted";
        TLoopServer server([reply](const TLoopRequest&) { return reply; });
        PointAt(server);
        PostMetrics();
        EXPECT_FALSE(FileExists("user/metrics.txt")) << c.what;
        // The file is gone, so this call sends nothing and the count stays at one.
        PostMetrics();  // the next exit
        EXPECT_EQ(server.RequestCount(), 1u) << c.what;
        server.Stop();
    }
}

TEST_F(PostMetricsTest, NothingToSendOrNowhereToSendIt)
{
    TLoopServer server(Answer(200));
    PointAt(server);
    PostMetrics();  // no file
    WriteFile("user/metrics.txt", "");
    PostMetrics();  // empty file
    // A zero byte first counts as an empty file.
    WriteFile("user/metrics.txt", std::string("\0rest", 5));
    PostMetrics();  // nothing before the first zero byte
    EXPECT_EQ(server.RequestCount(), 0u);
    WriteFile("user/metrics.txt", "r,s\n,1\r\n");
    // With no site set nothing is sent and the file stays.
    TPlatform::SetConfig(str("site"), str(""));
    PostMetrics();
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(ReadFile("user/metrics.txt"), "r,s\n,1\r\n");
}

TEST_F(PostMetricsTest, ALongFileIsSentInWholeRecordsAndTheRestKept)
{
    std::string file;
    int n = 0;
    // Each record is about 100 bytes (97 plus the digits of its number), and the file is built
    // past 70000 bytes to exceed the 65536 limit.
    while (file.size() < 70000)
        file += "rec" + std::to_string(n++) + ",The current date/time is: x\n,\"" + std::string(60, 'v') +
                "\"\r\n";
    WriteFile("user/metrics.txt", file);
    TLoopServer server(Answer(200));
    PointAt(server);
    PostMetrics();
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string sent = testsupport::DecodeForm(requests[0].body).at(3).second;
    EXPECT_LE(sent.size(), 65536u);
    // The piece falls short of the limit by less than one record, so it was cut at the last whole
    // record that fits.
    EXPECT_GT(sent.size(), 65536u - 120u);
    EXPECT_EQ(sent.substr(sent.size() - 2), "\r\n");
    EXPECT_EQ(file.compare(0, sent.size(), sent), 0);
    EXPECT_EQ(ReadFile("user/metrics.txt"), file.substr(sent.size()));

    // The rest, about 4.5 KB, is under the limit, goes whole and the file is deleted.
    PostMetrics();  // the rest goes next time
    ASSERT_EQ(server.RequestCount(), 2u);
    EXPECT_FALSE(FileExists("user/metrics.txt"));
}

TEST_F(PostMetricsTest, AFileWithoutRecordEndsIsSentInLimitSizedPieces)
{
    const std::string file(70000, 'x');
    WriteFile("user/metrics.txt", file);
    TLoopServer server(Answer(200));
    PointAt(server);
    PostMetrics();
    ASSERT_EQ(server.RequestCount(), 1u);
    // With no record end the cut is at exactly 65536 bytes, leaving 70000 - 65536 = 4464 bytes in
    // the file.
    EXPECT_EQ(testsupport::DecodeForm(server.Requests()[0].body).at(3).second.size(), 65536u);
    EXPECT_EQ(ReadFile("user/metrics.txt"), std::string(70000 - 65536, 'x'));
}

// Shut-down through the platform facade: the store is destroyed first, so the session records
// its handler writes then are part of the upload.
TEST_F(PostMetricsTest, ShutdownWritesSessionRecordsAndUploadsThem)
{
    InstallOnlineHooks();
    TLoopServer server(Answer(200));
    PointAt(server);
    TPlatform::SetConfig(str("postmetrics"), str("1"));
    // Registered before the store is made, so the store gets the metrics handler.
    TGameState::RegisterHandler(PostMetricsHandlerFactory());
    TGameState* store = &Store();
    store->SetState(str("userdatadir"), str((root + "/user").c_str()));
    store->SetState(str("begin-session"), str("session"));
    store->SetState(str("add-value"), str("played"));
    store->SetState(str("end-"), str(""));
    // The handler's records are not yet in the file while the store lives.
    EXPECT_FALSE(FileExists("user/metrics.txt"));
    // Shut-down destroys the store first, so its handler writes the session records, and then the
    // file is uploaded.
    platform.reset();
    ASSERT_EQ(server.RequestCount(), 1u);
    const std::string sent = testsupport::DecodeForm(server.Requests()[0].body).at(3).second;
    EXPECT_EQ(sent.compare(0, 8, "session,"), 0);
    EXPECT_NE(sent.find(",\"played\"\r\n"), std::string::npos);
    EXPECT_FALSE(FileExists("user/metrics.txt"));
    EXPECT_TRUE(FileExists("user/time.dat"));
    // A platform facade and the user folder are put back as SetUp left them, for the fixture's
    // tear-down.
    platform.reset(new TPlatform(nullptr));
    TFile::SetUserDir(str((root + "/user").c_str()));
}

TEST_F(PostMetricsTest, NoUploadWhenPostMetricsIsOff)
{
    InstallOnlineHooks();
    WriteFile("user/metrics.txt", "r,s\n,1\r\n");
    TLoopServer server(Answer(200));
    PointAt(server);
    // With "postmetrics" off, shut-down sends nothing and leaves the file untouched.
    TPlatform::SetConfig(str("postmetrics"), str("0"));
    platform.reset();
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(ReadFile("user/metrics.txt"), "r,s\n,1\r\n");
    platform.reset(new TPlatform(nullptr));
    TFile::SetUserDir(str((root + "/user").c_str()));
}

}  // namespace
