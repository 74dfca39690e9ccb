// The HTTP(S) client and the parallel transfers against the scripted server
// on 127.0.0.1: certificate checks, request texts, hostile replies, bounded
// waits and the batch's threads.
#include "tlstestserver.h"

#include "objects/tuvo/quilhttp.h"
#include "objects/tuvo/tuvohttp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <netdb.h>
#include <set>
#include <thread>

namespace
{

// A copy of the result that owns its body, so fetch can free the C buffer at once. A null body and
// an empty one both become "" here; the error flag is what marks a failed transfer.
struct Got {
    int status;
    bool error;
    std::string body;
};

// Runs one blocking transfer and copies the body by its size, so NUL bytes inside it survive. On
// the way it checks two rules for each reply with a body: a NUL stands right after the last byte,
// and error is not set.
Got fetch(const std::string &url, POSTData *post = nullptr)
{
    HTTPResult r = tuvohttp_download(url.c_str(), post);
    Got g{r.status, r.error, r.body ? std::string(r.body, r.size) : std::string()};
    if (r.body != nullptr) {
        EXPECT_EQ(r.body[r.size], 0) << "bodies end with a NUL";
        EXPECT_FALSE(r.error);
    }
    free(r.body);
    return g;
}

Reply ok(const std::string &body)
{
    Reply r;
    r.body = body;
    return r;
}

// server is one process shared by the whole test program, while trust lives for a single test: its
// constructor installs the test CA, and its destructor empties the bundle and puts
// tuvohttp_timeout back to 15. A test may therefore change the time-out, the bundle or the
// resolver without undoing it.
class Transfers : public ::testing::Test
{
protected:
    ~Transfers() override { quilhttp::SetResolver(nullptr); }
    TlsTestServer &server = TlsTestServer::get();
    TrustTestCA trust;
};

// A resolver that takes 6 s for any name, then finds 127.0.0.1.
int slow_resolver(const char *, const char *service, const addrinfo *hints, addrinfo **out)
{
    std::this_thread::sleep_for(std::chrono::seconds(6));
    return getaddrinfo("127.0.0.1", service, hints, out);
}

Reply keep_alive(Reply r)
{
    r.headers.push_back({"Connection", "keep-alive"});
    r.hold = 30;
    return r;
}

} // namespace

// The scheme decides TLS and the default port, 80 or 443; a port in the text replaces only the
// number, so https with 8443 still has tls set. With no scheme the protocol is empty and TLS off,
// and a bare path reports port -1. 99999 is refused because ports end at 65535.
TEST(SplitURI, Cases)
{
    const struct {
        const char *uri;
        bool ok;
        const char *protocol, *host, *resource;
        int port;
        bool tls;
    } cases[] = {
        {"https://example.org/a?b=c", true, "https", "example.org", "/a?b=c", 443, true},
        {"http://example.org", true, "http", "example.org", "/", 80, false},
        {"https://h:8443/x", true, "https", "h", "/x", 8443, true},
        {"h:81/x", true, "", "h", "/x", 81, false},
        {"/only/path", true, "", "", "/only/path", -1, false},
        {"ftp://h/x", false, "", "", "", 0, false},
        {"https://h:99999/x", false, "", "", "", 0, false},
        {"https://h:-1/x", false, "", "", "", 0, false},
    };
    for (const auto &c : cases) {
        std::string protocol, host, resource;
        int port = 0;
        bool tls = false;
        bool ok = quilhttp::SplitURI(c.uri, protocol, host, resource, port, tls);
        EXPECT_EQ(ok, c.ok) << c.uri;
        if (!c.ok || !ok)
            continue;
        EXPECT_EQ(protocol, c.protocol) << c.uri;
        EXPECT_EQ(host, c.host) << c.uri;
        EXPECT_EQ(resource, c.resource) << c.uri;
        EXPECT_EQ(port, c.port) << c.uri;
        EXPECT_EQ(tls, c.tls) << c.uri;
    }
}

TEST(URLEncode, KeepsSafeBytesAndEscapesTheRest)
{
    std::string out = "x=";
    quilhttp::URLEncode("aZ09,-._ &/?\r\n\xc3\xa9", out);
    // The text already in out stays, as URLEncode appends. A space becomes +, and other bytes
    // outside the kept set become % and two lowercase hex digits. This goes byte by byte, so the
    // two-byte UTF-8 letter at the end gives %c3%a9.
    EXPECT_EQ(out, "x=aZ09,-._+%26%2f%3f%0d%0a%c3%a9");
    quilhttp::POST post;
    // Names are encoded like values, so the & and = left bare in the body are only those that add
    // puts between pairs and after names.
    post.add("a b", "1&2").add("c", "=");
    EXPECT_EQ(post.body, "a+b=1%262&c=%3d");
}

TEST(TcpSocket, BufferSizes)
{
    struct Sink : quilhttp::TcpSocket {
        void _OnRecv(void *, unsigned) override {}
    } s;
    // A request for 100 is raised to 512, with freespace one byte less, 511; 4096 is taken as it
    // is.
    s.SetBufsizeIn(100);
    EXPECT_EQ(s.bufsize, 512u);
    EXPECT_EQ(s.freespace, 511u);
    s.SetBufsizeIn(4096);
    EXPECT_EQ(s.bufsize, 4096u);
    EXPECT_EQ(s.readpos, s.buffer);
    EXPECT_FALSE(s.isOpen());
    EXPECT_FALSE(s.SendBytes("x", 1)) << "closed";
    EXPECT_TRUE(s.SendBytes("x", 0));
    EXPECT_EQ(s.verifySSL(nullptr, 0), 1) << "no TLS";
}

TEST_F(Transfers, GoodCertificateAndTheRequestText)
{
    server.set_routes({{"/hello", ok("hello world")}});
    Got g = fetch(server.url("/hello"));
    EXPECT_EQ(g.status, 200);
    EXPECT_FALSE(g.error);
    EXPECT_EQ(g.body, "hello world");

    POSTData post{"", "a=1"};
    fetch(server.url("/hello"), &post);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    // The whole request is compared byte for byte, so adding, dropping or reordering a header in
    // the client fails here. The Host line has to carry the port as well as the name.
    EXPECT_EQ(seen[0].raw, "GET /hello HTTP/1.1\r\nHost: " + server.host() +
                               "\r\nConnection: close\r\nUser-Agent: quilhttp\r\n\r\n");
    EXPECT_EQ(seen[1].raw, "POST /hello HTTP/1.1\r\nHost: " + server.host() +
                               "\r\nConnection: close\r\nUser-Agent: quilhttp\r\n"
                               "Content-Length: 3\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n\r\na=1");
}

TEST_F(Transfers, BadCertificatesAreRefusedBeforeAnyRequest)
{
    // Each fails in its handshake, long before this time-out (408).
    tuvohttp_timeout = 10;
    // tls11: the good certificate, but a protocol older than TLS 1.2.
    // plaintext: an HTTP reply in clear where TLS was asked for.
    // cutshake: the server closes in the middle of the handshake.
    // A certificate refused says so (its own status, for its own word); a
    // handshake that fails otherwise has no status.
    const struct {
        const char *listener;
        int status;
    } cases[] = {{"wrongname", TUVOHTTP_UNTRUSTED}, {"selfsigned", TUVOHTTP_UNTRUSTED},
                 {"expired", TUVOHTTP_UNTRUSTED},   {"notyet", TUVOHTTP_UNTRUSTED},
                 {"rsa1024", TUVOHTTP_UNTRUSTED},   {"untrusted", TUVOHTTP_UNTRUSTED},
                 {"clientauth", 0},                 {"tls11", 0},
                 {"plaintext", 0},                  {"cutshake", 0}};
    for (const auto &c : cases) {
        const char *listener = c.listener;
        // Setting the routes again also removes the request log, so the emptiness check at the end
        // of the round speaks for this listener alone.
        server.set_routes({{"*", ok("secret")}});
        Got g = fetch(server.url("/x", listener));
        EXPECT_EQ(g.status, c.status) << listener;
        EXPECT_TRUE(g.error) << listener;
        EXPECT_EQ(g.body, "") << listener;
        EXPECT_TRUE(server.requests().empty()) << listener << ": no request line sent";
    }
    // Without the test CA the good certificate is not trusted either.
    tuvohttp_set_ca_bundle("-----BEGIN CERTIFICATE-----\nnot a certificate\n");
    server.set_routes({{"*", ok("secret")}});
    // A bundle without a readable certificate must not switch the check off: the client reports
    // the same status as for a chain that leads to an unknown root.
    EXPECT_EQ(fetch(server.url("/x")).status, TUVOHTTP_UNTRUSTED);
    EXPECT_TRUE(server.requests().empty());
    // The untrusted chain is refused for its root alone: trusting that root
    // makes the same listener answer.
    tuvohttp_set_ca_bundle(read_whole_file(server.cert_dir() + "/otherca.crt"));
    EXPECT_EQ(fetch(server.url("/x", "untrusted")).body, "secret");
}

// A readable status outside 2xx is passed on as it came, with no body. Otherwise the client's own
// codes apply: damaged for a bad status line or bad framing, cut when data stops short of the
// announced length, empty when there is no body. 16777217 is one more than 16 MiB (16 * 1048576),
// so it is refused on the announcement. A length of 3 before hello yields hel, while 10 before the
// same five bytes counts as cut.
TEST_F(Transfers, HostileReplies)
{
    const std::string big_header(1 << 20, 'a');
    const int DAMAGED = TUVOHTTP_DAMAGED, CUT = TUVOHTTP_CUT, EMPTY = TUVOHTTP_EMPTY;
    // Chunk sizes are hexadecimal and may be split between reads: "1" and then "0" make 10, or 16
    // bytes. A CR LF has to follow the data of a chunk, so size 3 before abcXY is damaged at the
    // X. A 100 reply is skipped and the next status line counts, even when that line is itself
    // split; 101 is not skipped.
    const struct {
        const char *name;
        Reply reply;
        int status; // a 2xx reply that came broken: the client's own "damaged", "cut"
                    // or "empty"
        const char *body; // null: the transfer fails
    } cases[] = {
        {"404", [] { Reply r; r.status = 404; r.body = "no"; return r; }(), 404, nullptr},
        {"429", [] { Reply r; r.status = 429; r.body = "x"; return r; }(), 429, nullptr},
        {"512", [] { Reply r; r.status = 512; r.body = "x"; return r; }(), 512, nullptr},
        {"301 is not followed",
         [] {
             Reply r;
             r.status = 301;
             r.headers = {{"Location", "/hello"}};
             return r;
         }(),
         301, nullptr},
        {"empty 200", ok(""), EMPTY, nullptr},
        {"garbage", raw_reply({"SSH-2.0-OpenSSH\r\n\r\n"}), DAMAGED, nullptr},
        {"bad status", raw_reply({"HTTP/1.1 2x0 OK\r\n\r\n"}), DAMAGED, nullptr},
        {"negative length", raw_reply({"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello"}),
         DAMAGED, nullptr},
        {"huge length",
         raw_reply({"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nhello"}), DAMAGED,
         nullptr},
        {"length over the body limit",
         raw_reply({"HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\nhello"}), DAMAGED, nullptr},
        {"length in two reads",
         raw_reply({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", "lo"}), 200, "hello"},
        {"body past its length is cut",
         raw_reply({"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nhello"}), 200, "hel"},
        {"truncated body", raw_reply({"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello"}),
         CUT, nullptr},
        {"chunked",
         raw_reply({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"
                    "4\r\n abc\r\n0\r\n\r\n"}),
         200, "hello abc"},
        {"chunk CRLF split over two records",
         raw_reply({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r",
                    "\n2\r\n!!\r\n0\r\n\r\n"}),
         200, "hello!!"},
        {"chunk size line split",
         raw_reply({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1", "0\r\n",
                    "0123456789abcdef\r\n0\r\n\r\n"}),
         200, "0123456789abcdef"},
        {"chunk size overflow",
         raw_reply({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "fffffffffffffffffff\r\nabc\r\n0\r\n\r\n"}),
         DAMAGED, nullptr},
        {"chunk without its CRLF",
         raw_reply({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "3\r\nabcXY0\r\n\r\n"}),
         DAMAGED, nullptr},
        {"1 MiB header",
         raw_reply({"HTTP/1.1 200 OK\r\nX-Big: " + big_header + "\r\n\r\nhello"}), DAMAGED,
         nullptr},
        {"100 Continue, then the reply",
         raw_reply({"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n"
                    "\r\nhello"}),
         200, "hello"},
        {"100 Continue and the reply in two reads",
         raw_reply({"HTTP/1.1 100 Continue\r\nX: y\r\n\r\nHTTP/1.1 2",
                    "01 Created\r\nContent-Length: 2\r\n\r\nok"}),
         201, "ok"},
        {"101 is a final status", raw_reply({"HTTP/1.1 101 Switching\r\n\r\nhello"}), 101,
         nullptr},
    };
    for (const auto &c : cases) {
        // /hello is served so that a client which did follow the 301 would succeed and be noticed,
        // by status 200 and by a second request in the log. The same count rules out a silent
        // retry after a broken reply.
        server.set_routes({{"/r", c.reply}, {"/hello", ok("followed")}});
        Got g = fetch(server.url("/r"));
        EXPECT_EQ(g.status, c.status) << c.name;
        EXPECT_EQ(g.error, c.body == nullptr) << c.name;
        EXPECT_EQ(g.body, c.body ? c.body : "") << c.name;
        EXPECT_EQ(server.requests().size(), 1u) << c.name;
    }
}

TEST_F(Transfers, CompleteRepliesEndTheTransferWhateverTheConnectionSays)
{
    // The server keeps each connection open for 30 s after its reply; a
    // client that waited for the close would report this time-out (408).
    tuvohttp_timeout = 5;
    Reply chunked = raw_reply({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                               "Connection: keep-alive\r\n\r\n5\r\nhello\r\n0\r\n\r\n"});
    chunked.hold = 30;
    // The interim reply comes in a part of its own and has no length. The client has to read on
    // past it, take 200 from the second part and stop at the fifth body byte.
    Reply interim = raw_reply({"HTTP/1.1 100 Continue\r\n\r\n",
                               "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n"
                               "Connection: Keep-Alive\r\n\r\nhello"});
    interim.hold = 30;
    const struct {
        const char *name;
        Reply reply;
    } cases[] = {
        {"Content-Length", keep_alive(ok("hello"))},
        {"chunked", chunked},
        {"100 Continue", interim},
    };
    for (const auto &c : cases) {
        server.set_routes({{"/r", c.reply}});
        Got g = fetch(server.url("/r"));
        EXPECT_EQ(g.status, 200) << c.name;
        EXPECT_EQ(g.body, "hello") << c.name;
    }
}

TEST_F(Transfers, SilentPeersTimeOut)
{
    const int timeout = 2;
    tuvohttp_timeout = timeout;
    // Ten parts follow the header, a to j, which add up to the Content-Length of 10. Left alone,
    // the reply would be complete and valid after about 10 s, so only the 2 s deadline can turn it
    // into a 408.
    std::vector<std::string> trickle = {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"};
    for (char c = 'a'; c < 'k'; c++)
        trickle.push_back(std::string(1, c));
    const struct {
        const char *name, *listener;
        Reply reply;
    } cases[] = {
        {"silence after the request", "good", silent_reply()},
        {"a listener that never answers the handshake", "mute", silent_reply()},
        // Every read gets a byte within a second: only a deadline for the
        // whole transfer ends it.
        {"a body trickled a byte a second", "good", raw_reply(trickle, 1.0)},
    };
    for (const auto &c : cases) {
        server.set_routes({{"*", c.reply}});
        double t0 = quilhttp::now();
        Got g = fetch(server.url("/x", c.listener));
        double took = quilhttp::now() - t0;
        EXPECT_EQ(g.status, 408) << c.name;
        EXPECT_TRUE(g.error) << c.name;
        // Ended by the setting's deadline: not before it, and not by the
        // default of 15 s or the server giving up.
        EXPECT_GE(took, timeout - 0.05) << c.name;
        EXPECT_LT(took, timeout + 3.0) << c.name;
    }
}

TEST_F(Transfers, NameResolutionIsInsideTheDeadline)
{
    // The resolver would find the server after 6 s, past the 1 s allowed.
    const int timeout = 1;
    tuvohttp_timeout = timeout;
    quilhttp::SetResolver(slow_resolver);
    server.set_routes({{"*", ok("late")}});
    double t0 = quilhttp::now();
    Got g = fetch(server.url("/x"));
    // The bound is 4 s and the resolver sleeps for 6, so a pass means that fetch came back while
    // the lookup was still under way.
    EXPECT_LT(quilhttp::now() - t0, timeout + 3.0) << "not held by the resolver";
    EXPECT_EQ(g.status, 408);
    EXPECT_EQ(g.body, "");
    EXPECT_TRUE(server.requests().empty());
    // Addresses need no resolver.
    g = fetch("https://127.0.0.1:" + std::to_string(server.port("good")) + "/x");
    // The slow resolver is still in place and the limit still 1 s, so an address sent through it
    // would show as 408 here.
    EXPECT_EQ(g.status, TUVOHTTP_UNTRUSTED) << "reached, and refused for the certificate's name";
}

TEST_F(Transfers, BatchesRunOnAtMost16ThreadsAndFetchEachURLOnce)
{
    // Both sizes exceed the limit and neither is a multiple of it: 20 is 16 + 4 and 40 is 2 * 16 +
    // 8. Some URLs are thus left over once 16 are running and have to wait for a free place.
    for (unsigned n : {20u, 40u}) {
        std::map<std::string, Reply> routes;
        std::vector<std::string> urls;
        for (unsigned i = 0; i < n; i++) {
            std::string res = "/f" + std::to_string(i);
            Reply r = ok("body" + std::to_string(i));
            // Held until 16 are in flight, so the peak shows even when slow;
            // the wait leaves a loaded machine time to open all 16, well
            // inside the transfers' time-out.
            r.wait_for = 16;
            r.delay = 8.0;
            routes[res] = r;
            urls.push_back(server.url(res));
        }
        server.set_routes(routes);
        std::vector<const char *> ptrs;
        // The pointers borrow from the strings in urls, which must not grow or change until the
        // batch is done.
        for (auto &u : urls)
            ptrs.push_back(u.c_str());
        std::vector<HTTPResult> results(n);
        tuvohttp_download(n, ptrs.data(), results.data(), nullptr);
        for (unsigned i = 0; i < n; i++) {
            ASSERT_FALSE(results[i].error) << i;
            EXPECT_EQ(std::string(results[i].body), "body" + std::to_string(i));
            free(results[i].body);
        }
        auto seen = server.requests();
        // A multiset keeps duplicates, so a URL fetched twice shows up as a count of 2. Together
        // with the total of n this also rules out requests for other paths.
        std::multiset<std::string> fetched;
        int peak = 0;
        for (auto &s : seen) {
            fetched.insert(s.resource);
            peak = std::max(peak, s.active);
        }
        EXPECT_EQ(seen.size(), n);
        for (unsigned i = 0; i < n; i++)
            EXPECT_EQ(fetched.count("/f" + std::to_string(i)), 1u) << i;
        // Equality checks both sides: more than 16 breaks the limit, fewer means the batch did not
        // use all its threads.
        EXPECT_EQ(peak, 16) << n << " URLs";
    }
}

TEST_F(Transfers, PlainDownloadFollowsRedirectsButNeverSendsHttpsInClear)
{
    auto redirect = [](const std::string &location) {
        Reply r;
        r.status = 302;
        r.headers = {{"Location", location}};
        return r;
    };
    server.set_routes({{"/a", redirect("/b")}, {"/b", ok("bee")}});
    unsigned long size = 0;
    char *body = quilhttp::Download(server.url("/a", "plain").c_str(), &size);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body, size), "bee");
    free(body);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].resource, "/b");

    server.set_routes({{"/loop", redirect("/loop")}});
    EXPECT_EQ(quilhttp::Download(server.url("/loop", "plain").c_str(), &size), nullptr);
    // The first request plus MAX_REDIRECTS followed ones; after that the loop ends with null
    // instead of the last reply.
    EXPECT_EQ(server.requests().size(), 1u + quilhttp::MAX_REDIRECTS);

    // A body follows a redirect on its own host only.
    const std::string elsewhere =
        "http://127.0.0.1:" + std::to_string(server.port("plain")) + "/b";
    // elsewhere names the same listener by address while server.url says localhost. The client
    // sees another host, yet both requests land in one log.
    auto redirect_with = [&](int code, const std::string &location) {
        Reply r = redirect(location);
        r.status = code;
        return r;
    };
    // On the same host 302 and 307 repeat the POST with its body. Towards another host 301 and 302
    // go on as a GET without it, and 303 becomes a GET even on the same host. 307 and 308 do not
    // allow a change of method, so with the body held back they are not followed and Download
    // returns null.
    const struct {
        int code;
        std::string location;
        const char *follow_up; // null: not followed
    } posts[] = {
        {302, "/b", "POST /b HTTP/1.1\r\nHost: "},
        {307, "/b", "POST /b HTTP/1.1\r\nHost: "},
        {302, elsewhere, "GET /b HTTP/1.1\r\nHost: 127.0.0.1:"},
        {301, elsewhere, "GET /b HTTP/1.1\r\nHost: 127.0.0.1:"},
        {303, "/b", "GET /b HTTP/1.1\r\nHost: "},
        {307, elsewhere, nullptr},
        {308, elsewhere, nullptr},
    };
    quilhttp::POST form;
    form.add("secret", "s3cr3t");
    for (const auto &c : posts) {
        server.set_routes({{"/a", redirect_with(c.code, c.location)}, {"/b", ok("bee")}});
        body = quilhttp::Download(server.url("/a", "plain").c_str(), &size, &form);
        EXPECT_EQ(body != nullptr, c.follow_up != nullptr) << c.code << " " << c.location;
        free(body);
        seen = server.requests();
        ASSERT_EQ(seen.size(), c.follow_up ? 2u : 1u) << c.code << " " << c.location;
        EXPECT_NE(seen[0].raw.find("secret=s3cr3t"), std::string::npos);
        if (!c.follow_up)
            continue;
        // rfind with position 0 can match only at the start, so this is a prefix test. The
        // expected text stops before the port, which is known only at run time.
        EXPECT_EQ(seen[1].raw.rfind(c.follow_up, 0), 0u) << c.code << " " << c.location;
        bool kept = seen[1].method == "POST";
        EXPECT_EQ(seen[1].raw.find("secret=s3cr3t") != std::string::npos, kept)
            << c.code << " " << c.location;
    }

    // The log is not cleared between the next two calls, so the single request counted below
    // covers the redirect to https and the direct https URL alike.
    server.set_routes({{"/tls", redirect(server.url("/b"))}, {"/b", ok("bee")}});
    EXPECT_EQ(quilhttp::Download(server.url("/tls", "plain").c_str(), &size), nullptr);
    EXPECT_EQ(quilhttp::Download(server.url("/b").c_str(), &size), nullptr);
    seen = server.requests();
    ASSERT_EQ(seen.size(), 1u) << "only the plain request; nothing went to the TLS port";
    EXPECT_EQ(seen[0].resource, "/tls");
}
