/*
 * A small HTTP server on the loopback interface for tests of network clients. It runs on a thread
 * of its own and serves one connection at a time. Each connection's request is parsed, recorded
 * under a mutex, and passed to the handler. The handler's reply says how to answer, including
 * malformed, slow, truncated and silent answers. Stop, HoldReplies and ReleaseReplies coordinate
 * with the serving thread through a condition variable, and the destructor stops and joins it
 * before closing the listener. PercentDecode, DecodeForm, ClosedLoopbackPort and
 * ClearProxyEnvironment help tests build and inspect requests.
 */
#include "online/loopserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace testsupport
{

namespace
{

using Clock = std::chrono::steady_clock;

// A head still without its blank line past 64 KiB drops the connection unrecorded.
const size_t kMaxHead = 64 * 1024;
// A declared Content-Length over 64 MiB drops the connection unrecorded.
const size_t kMaxBody = 64u << 20;
const int kConnectionBudgetMs = 10000;  // one connection's reading time

int MakeListener(int* port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0)
    {
        close(fd);
        return -1;
    }
    socklen_t length = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    *port = ntohs(addr.sin_port);
    return fd;
}

bool SendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size())
    {
        // MSG_NOSIGNAL makes a peer that has closed give an error here instead of raising SIGPIPE.
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    // Also drops a trailing carriage return, which a header value split at bare line feeds would
    // keep.
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r'))
        --e;
    return text.substr(b, e - b);
}

const char* Reason(int code)
{
    switch (code)
    {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Any other code still gets a status line, with a generic reason phrase.
    default: return "Status";
    }
}

}  // namespace

// Names are stored lower-cased by Serve, so lowerName must be lower case; the first match wins,
// and an absent header gives an empty string.
std::string TLoopRequest::Header(const std::string& lowerName) const
{
    for (const auto& header : headers)
        if (header.first == lowerName)
            return header.second;
    return std::string();
}

TLoopServer::TLoopServer(THandler handler, int maxConnections, int lifetimeMs)
    : mHandler(std::move(handler)), mMaxConnections(maxConnections), mLifetimeMs(lifetimeMs)
{
    mListen = MakeListener(&mPort);
    if (mListen >= 0)
        mThread = std::thread([this] { Run(); });
}

TLoopServer::~TLoopServer()
{
    Stop();
    if (mThread.joinable())
        mThread.join();
    if (mListen >= 0)
        close(mListen);
}

void TLoopServer::Stop()
{
    // The flag is set before the lock is taken; notifying under the lock means a serving thread
    // inside WaitWhileHeld either sees mStop when it checks or is woken.
    mStop = true;
    std::lock_guard<std::mutex> lock(mHoldMutex);
    mHoldChanged.notify_all();
}

void TLoopServer::HoldReplies()
{
    std::lock_guard<std::mutex> lock(mHoldMutex);
    mHeld = true;
}

void TLoopServer::ReleaseReplies()
{
    std::lock_guard<std::mutex> lock(mHoldMutex);
    mHeld = false;
    mHoldChanged.notify_all();
}

bool TLoopServer::WaitWhileHeld()
{
    std::unique_lock<std::mutex> lock(mHoldMutex);
    // Returns false when stopped, so the reply is abandoned instead of sent.
    mHoldChanged.wait(lock, [this] { return !mHeld || mStop; });
    return !mStop;
}

std::string TLoopServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(mPort);
}

std::vector<TLoopRequest> TLoopServer::Requests()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

size_t TLoopServer::RequestCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests.size();
}

bool TLoopServer::Sleep(int ms)
{
    // Sleeps in 5 ms steps so a Stop cuts a reply delay short within about that time.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end)
    {
        if (mStop)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !mStop;
}

void TLoopServer::Run()
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(mLifetimeMs);
    int served = 0;
    // Ends after mMaxConnections accepted connections, after mLifetimeMs, or on Stop. The 50 ms
    // poll bounds how long a Stop goes unnoticed while idle.
    while (!mStop && served < mMaxConnections && Clock::now() < deadline)
    {
        pollfd p{mListen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++served;
        // Served to completion on this thread, so a held or slow reply delays every later
        // connection.
        Serve(fd);
        close(fd);
    }
}

void TLoopServer::Serve(int fd)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kConnectionBudgetMs);
    std::string data;
    size_t headEnd = std::string::npos;
    size_t bodyLength = 0;
    bool haveHead = false;
    TLoopRequest request;
    // Reads until the head and the body announced by Content-Length have arrived.
    while (!mStop && Clock::now() < deadline)
    {
        // Example: with a head of 100 bytes and Content-Length 20, reading stops once 120 bytes
        // have arrived.
        if (haveHead && data.size() >= headEnd + bodyLength)
            break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        char buffer[16384];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, size_t(n));
        if (!haveHead)
        {
            size_t end = data.find("\r\n\r\n");
            if (end == std::string::npos)
            {
                if (data.size() > kMaxHead)
                    return;
                continue;
            }
            headEnd = end + 4;
            haveHead = true;
            std::string head = data.substr(0, end);
            size_t lineEnd = head.find("\r\n");
            std::string line = head.substr(0, lineEnd);
            // Example: "GET /a b HTTP/1.1" gives method "GET", path "/a b" and version "HTTP/1.1",
            // since the split uses the first and last spaces.
            size_t s1 = line.find(' '), s2 = line.rfind(' ');
            if (s1 != std::string::npos && s2 != std::string::npos && s2 > s1)
            {
                request.method = line.substr(0, s1);
                request.path = line.substr(s1 + 1, s2 - s1 - 1);
                request.version = line.substr(s2 + 1);
            }
            size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
            while (pos < head.size())
            {
                size_t next = head.find("\r\n", pos);
                if (next == std::string::npos)
                    next = head.size();
                std::string header = head.substr(pos, next - pos);
                size_t colon = header.find(':');
                if (colon != std::string::npos)
                    request.headers.emplace_back(Lower(header.substr(0, colon)),
                                                 Trim(header.substr(colon + 1)));
                pos = next + 2;
            }
            std::string length = request.Header("content-length");
            // A missing or non-numeric length counts as no body.
            bodyLength = length.empty() ? 0 : size_t(strtoull(length.c_str(), nullptr, 10));
            if (bodyLength > kMaxBody)
                return;
            if (Lower(request.Header("expect")) == "100-continue")
                SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        }
    }
    // A connection that closed or ran out of time before a full head is neither recorded nor
    // answered.
    if (!haveHead)
        return;
    request.raw = data;
    // The body may be shorter than declared if the client closed or the budget ran out first.
    request.body = data.substr(headEnd, bodyLength);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Recorded before the handler runs and before any hold, so a test can see the request
        // while its reply is still held.
        mRequests.push_back(request);
    }
    TLoopReply reply = mHandler ? mHandler(request) : TLoopReply();
    if (!WaitWhileHeld())
        return;
    if (reply.delayMs > 0 && !Sleep(reply.delayMs))
        return;
    const std::string status = "HTTP/1.1 " + std::to_string(reply.code) + " " + Reason(reply.code) + "\r\n";
    // A chunk size of 0 means one byte at a time, for the chunked and drip replies.
    const size_t chunk = reply.chunkSize ? reply.chunkSize : 1;
    switch (reply.kind)
    {
    case TLoopReply::kLength:
    {
        // A declared length other than the body's size lets a test send a header that disagrees
        // with the bytes sent.
        const std::string length = reply.declaredLength >= 0 ? std::to_string(reply.declaredLength)
                                                             : std::to_string(reply.body.size());
        SendAll(fd, status + "Content-Type: text/xml\r\nContent-Length: " + length +
                        "\r\nConnection: close\r\n\r\n" + reply.body);
        break;
    }
    case TLoopReply::kBrokenChunked:
    {
        std::string out =
            status + "Content-Type: text/xml\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        char size[32];
        snprintf(size, sizeof size, "%zx\r\n", reply.body.size());
        // One valid chunk, then a chunk-size line that is not hexadecimal, and no final chunk.
        out += size + reply.body + "\r\nzz\r\nbroken";
        SendAll(fd, out);
        break;
    }
    case TLoopReply::kReset:
    {
        // Content-Length promises the whole body but only its first half is sent.
        SendAll(fd, status +
                        "Content-Type: text/xml\r\nContent-Length: " + std::to_string(reply.body.size()) +
                        "\r\nConnection: close\r\n\r\n" + reply.body.substr(0, reply.body.size() / 2));
        // Closing with a zero linger time sends a reset instead of an orderly end.
        linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        // Returns before the shutdown at the end, which would send an orderly end; Run's close
        // then sends the reset.
        return;
    }
    case TLoopReply::kChunked:
    {
        std::string out =
            status + "Content-Type: text/xml\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        for (size_t i = 0; i < reply.body.size(); i += chunk)
        {
            std::string piece = reply.body.substr(i, chunk);
            char size[32];
            snprintf(size, sizeof size, "%zx\r\n", piece.size());
            // Example: the body "hello" with chunk size 2 gives
            // "2\r\nhe\r\n2\r\nll\r\n1\r\no\r\n", then the final "0\r\n\r\n".
            out += size + piece + "\r\n";
        }
        out += "0\r\n\r\n";
        SendAll(fd, out);
        break;
    }
    case TLoopReply::kCloseDelimited:
        // No length and no chunking: the client finds the end of the body only when the connection
        // closes.
        SendAll(fd, status + "Content-Type: text/xml\r\nConnection: close\r\n\r\n" + reply.body);
        break;
    case TLoopReply::kDrip:
        if (!SendAll(fd, status + "Content-Length: " + std::to_string(reply.body.size()) +
                             "\r\nConnection: close\r\n\r\n"))
            break;
        for (size_t i = 0; i < reply.body.size(); i += chunk)
        {
            // Each piece follows a 3 ms pause; a Stop or a failed send ends the body early.
            if (!Sleep(3) || !SendAll(fd, reply.body.substr(i, chunk)))
                break;
        }
        break;
    case TLoopReply::kNeverAnswer:
        // Sends nothing until Stop or until the client closes its end.
        while (Sleep(20))
        {
            // Gives up when the client hangs up.
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) > 0)
            {
                char probe[256];
                if (recv(fd, probe, sizeof probe, MSG_DONTWAIT) <= 0)
                    break;
            }
        }
        break;
    // reply.head supplies the header lines as given; the blank line that ends the head is added
    // here.
    case TLoopReply::kRaw: SendAll(fd, status + reply.head + "\r\n" + reply.body); break;
    // Sends nothing; Run then closes the connection.
    case TLoopReply::kCloseAtOnce: break;
    }
    // Signals the end of the reply, which close-delimited bodies need.
    shutdown(fd, SHUT_WR);
}

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Only a percent sign followed by two hex digits is decoded; any other percent sign is
        // kept as it is.
        if (text[i] == '%' && i + 2 < text.size() + 0 && isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            out += char(strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t pos = 0;
    // An empty body gives no pairs. A body ending in an ampersand gives a last pair of two empty
    // strings, because pos then equals the size.
    while (pos <= body.size() && !body.empty())
    {
        size_t amp = body.find('&', pos);
        if (amp == std::string::npos)
            amp = body.size();
        std::string item = body.substr(pos, amp - pos);
        size_t eq = item.find('=');
        // An item without an equals sign becomes a name with an empty value.
        if (eq == std::string::npos)
            pairs.emplace_back(PercentDecode(item), std::string());
        else
            pairs.emplace_back(PercentDecode(item.substr(0, eq)), PercentDecode(item.substr(eq + 1)));
        pos = amp + 1;
    }
    return pairs;
}

int ClosedLoopbackPort()
{
    int port = 0;
    // Binds a free port and releases it at once, leaving a port on which this process does not
    // listen.
    int fd = MakeListener(&port);
    if (fd >= 0)
        close(fd);
    return port;
}

void ClearProxyEnvironment()
{
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
    // Both spellings are set, and the proxy variables are removed, so that clients which honour
    // them connect to the loopback server directly.
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    setenv("no_proxy", "127.0.0.1,localhost", 1);
}

}  // namespace testsupport
