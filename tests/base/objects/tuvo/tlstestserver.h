// The scripted HTTPS server of the level-sharing tests (tls_server.py) with
// certificates made by tools/make-test-certs.sh, on 127.0.0.1. One server
// per test binary, started on first use and ended at exit; tests set its
// replies and read the requests it saw.
#ifndef WUVOLO_TLSTESTSERVER_H
#define WUVOLO_TLSTESTSERVER_H

#include "support/testsupport.h"

#include <map>
#include <string>
#include <vector>

struct SeenRequest {
    std::string method, resource;
    int active; // requests being answered when it arrived, itself included
    std::string raw;  // request header and body as sent
};

// One reply of the routes table, as tls_server.py reads it.
struct Reply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> parts; // raw bytes written one by one instead
    double delay = 0.0;
    int wait_for = 0; // answer once that many are being answered, or after delay
    double gap = 0.05;
    bool silent = false;
    double hold = 0.0;  // seconds the connection stays open after the reply
    long long fill = 0; // a 200 reply of that many bytes of "x", streamed
    bool chunked = false; // the fill in chunks instead of with Content-Length
};
Reply raw_reply(std::vector<std::string> parts, double gap = 0.05);
Reply silent_reply();
// A reply of that body and status.
Reply body_reply(const std::string &body, int status = 200);

class TlsTestServer
{
public:
    // Listeners: "good", "wrongname", "selfsigned", "expired", "notyet",
    // "clientauth", "rsa1024", "untrusted" (TLS with that certificate),
    // "tls11" (the good certificate over TLS 1.1 only), "plain" (HTTP),
    // "mute" (never answers), "plaintext" (an HTTP reply in clear at once),
    // "cutshake" (closes in the middle of the handshake).
    static TlsTestServer &get();
    ~TlsTestServer();

    int port(const std::string &listener) const;
    // "localhost:<port>" of the listener.
    std::string host(const std::string &listener = "good") const;
    std::string url(const std::string &resource, const std::string &listener = "good") const;
    const std::string &ca_pem() const { return ca; }
    // The folder of the certificates tools/make-test-certs.sh made.
    std::string cert_dir() const { return dir.file("certs"); }

    // Replaces the whole table and forgets the requests seen so far.
    void set_routes(const std::map<std::string, Reply> &routes);
    std::vector<SeenRequest> requests() const;

private:
    TlsTestServer();
    ScratchDir dir;
    std::map<std::string, int> ports;
    std::string ca;
    int pid = -1;
    int to_server = -1;
};

// The zlib stream of s, as the server sends level files.
std::string zlib_compress(const std::string &s);

// Trusts the server's CA for the test's lifetime and restores the time-out.
class TrustTestCA
{
public:
    TrustTestCA();
    ~TrustTestCA();
};

#endif
