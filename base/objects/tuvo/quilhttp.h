// The HTTP(S) client underneath level sharing: TCP sockets that may carry
// TLS (mbedtls), a set of sockets updated together, and an HTTP/1.1 layer
// with Content-Length and chunked bodies, redirects and queued requests.
//
// Every socket may have a deadline: connecting, the TLS handshake and every
// read and write give up when it passes, so a silent peer cannot hold a
// thread. TLS always verifies the peer's certificate against the context's
// trusted chain and the host name; a failed check ends the handshake.
#ifndef QUILLRUN_QUILHTTP_H
#define QUILLRUN_QUILHTTP_H

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

struct addrinfo;

namespace quilhttp
{

// Limits on what a peer may make the client hold.
const size_t MAX_HEADER_BYTES = 64 * 1024;
const size_t MAX_BODY_BYTES = 16 * 1024 * 1024;
const int MAX_REDIRECTS = 5;

extern std::atomic<bool> _networkInitDone;

bool HasSSL();
bool InitNetwork();
void StopNetwork();
void traceprint_ssl(void *, int level, const char *file, int line, const char *text);

// Seconds on a monotonic clock; deadlines are given on it.
double now();

// The name resolver sockets use, getaddrinfo's signature; null restores
// getaddrinfo. A name is resolved on a helper thread and waited for only up
// to the socket's deadline, so a slow resolver cannot hold a transfer past
// it (the helper finishes on its own and frees what it got). Tests replace
// it with a slow one.
typedef int (*Resolver)(const char *host, const char *service, const addrinfo *hints,
                        addrinfo **out);
void SetResolver(Resolver r);

class SSLCtx
{
public:
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context ctr_drbg;
    mbedtls_ssl_context ssl;
    mbedtls_x509_crt cacert;
    mbedtls_ssl_config conf;

    SSLCtx();
    ~SSLCtx();
    SSLCtx(const SSLCtx &) = delete;
    SSLCtx &operator=(const SSLCtx &) = delete;

    // False at the first step that fails. The owner parses the trusted
    // certificates into cacert before the first connection, or gives a
    // chain of its own.
    bool init();
    // Trusts chain instead of cacert; it must outlive the context and stay
    // unchanged while connections use it (it is only read, so contexts on
    // several threads may share one).
    void use_ca_chain(mbedtls_x509_crt *chain);
};

class TcpSocket
{
public:
    TcpSocket();
    virtual ~TcpSocket();
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;

    virtual bool HasPendingTask();
    virtual void _OnCloseInternal();
    virtual void _OnData();
    virtual void _OnRecv(void *data, unsigned n) = 0;
    virtual void _OnClose();
    virtual bool _OnOpen();
    virtual bool _OnUpdate();

    // A null host or port 0 means those of the last connection.
    bool open(const char *host, unsigned port);
    void close();
    bool isOpen() const { return connection.fd != -1; }
    bool SetNonBlocking(bool value);
    void SetBufsizeIn(unsigned n);
    bool SendBytes(const void *data, unsigned n);
    // One receive step; see the source.
    bool update();
    int _writeBytes(const unsigned char *data, unsigned long n);
    int _readBytes(unsigned char *data, unsigned long n);
    // Keeps the unconsumed rest of the current block for the next read.
    void _ShiftBuffer();
    bool initSSL(const char *, const char *) { return true; }
    void shutdownSSL() {}
    // 1 without TLS, 0 verified, else the failure bits (see the source).
    int verifySSL(char *text, unsigned size);

    // Absolute time on now()'s clock after which every wait gives up; 0 for
    // none. A wait also gives up when *cancel becomes true.
    void SetDeadline(double t) { deadline = t; }
    void SetCancelFlag(const std::atomic<bool> *flag) { cancel = flag; }
    // A second flag that ends the waits as the first does (one request's own
    // cancel beside the process-wide one).
    void SetRequestCancelFlag(const std::atomic<bool> *flag) { request_cancel = flag; }
    // The last connect, handshake, read or write ended at the deadline.
    bool TimedOut() const { return timed_out; }
    // The last open failed on the peer's certificate (it did not verify or
    // did not name the host).
    bool CertRefused() const { return cert_refused; }

    unsigned char *buffer = nullptr;
    unsigned char *readpos = nullptr;
    unsigned char *writepos = nullptr;
    unsigned bufsize = 0;
    unsigned freespace = 0;
    unsigned recvSize = 0;
    unsigned port = 0;
    bool nonblocking = false;
    mbedtls_net_context connection;
    std::string host;
    SSLCtx *sslctx = nullptr;

    // Internal: the bio callbacks of the TLS layer and the plain path.
    int _netSend(const unsigned char *data, size_t n);
    int _netRecv(unsigned char *data, size_t n);

private:
    // The addresses of host, or null (failed, cancelled or past the deadline).
    addrinfo *resolve(const std::string &host, const std::string &service);
    bool connect_tcp(const std::string &host, unsigned port);
    // 1 ready, 0 deadline or cancel (or would block in non-blocking mode),
    // -1 error.
    int wait_fd(short events);
    void close_connection();

    bool cancelled() const
    {
        return (cancel != nullptr && cancel->load()) ||
               (request_cancel != nullptr && request_cancel->load());
    }

    double deadline = 0.0;
    const std::atomic<bool> *cancel = nullptr;
    const std::atomic<bool> *request_cancel = nullptr;
    bool timed_out = false;
    bool cert_refused = false;
    bool shifted = false;
    bool handshaking = false;
    bool closing = false;
};

class SocketSet
{
public:
    ~SocketSet();
    void add(TcpSocket *s, bool delete_when_done);
    void remove(TcpSocket *s);
    bool update();
    void deleteAll();

    std::map<TcpSocket *, bool> sockets;
};

struct Request {
    std::string protocol;
    std::string host;
    std::string header;
    std::string resource;
    std::string extraheaders;
    int port = 80;
    void *user = nullptr;
    bool useSSL = false;
    std::string post_content_type;
    std::string post_body;
};

struct POST {
    std::string content_type;
    std::string body;
    POST &add(const char *name, const char *value);
};

bool SplitURI(const std::string &uri, std::string &protocol, std::string &host,
              std::string &resource, int &port, bool &tls);
void URLEncode(const std::string &in, std::string &out);

class HttpSocket : public TcpSocket
{
public:
    HttpSocket();
    ~HttpSocket() override;

    bool HasPendingTask() override;
    void _OnCloseInternal() override;
    void _OnData() override;
    void _OnClose() override;
    bool _OnOpen() override;
    bool _OnUpdate() override;
    virtual void _OnRequestDone() {}

    bool Download(const std::string &url, const char *extra_headers = nullptr,
                  void *user = nullptr, const POST *post = nullptr);
    bool SendRequest(Request &req, bool queue);
    bool SendRequest(const std::string &resource, const char *extra_headers = nullptr,
                     void *user = nullptr);
    bool QueueRequest(const std::string &resource, const char *extra_headers = nullptr,
                      void *user = nullptr);
    const char *Hdr(const char *name) const;
    bool IsSuccess() const { return status >= 200 && status <= 205; }
    bool IsRedirecting() const;
    bool InProgress() const { return inProgress; }
    size_t QueueSize() const { return requestQueue.size(); }
    // The peer broke the protocol (bad status line, header or lengths past
    // the limits or malformed); the connection was closed.
    bool BadReply() const { return bad_reply; }

    std::string user_agent;
    std::string accept_encoding;
    std::string header_text;
    unsigned keep_alive = 0;
    long long remaining = 0;
    long long content_length = 0;
    int status = 0;
    std::deque<Request> requestQueue;
    std::map<std::string, std::string> hdrs;
    Request curRequest;
    bool inProgress = false;
    bool chunked = false;
    bool mustClose = true;
    bool followRedirects = true;
    bool alwaysHandle = false;
    // The most body bytes a reply may declare or send (chunk sizes and
    // Content-Length past it break the reply); at most MAX_BODY_BYTES.
    uint64_t max_body = MAX_BODY_BYTES;

protected:
    Request _SameHostRequest(const std::string &resource, const char *extra_headers,
                             void *user);
    bool _EnqueueOrSend(const Request &req, bool force_queue);
    bool _OpenRequest(const Request &req);
    void _FinishRequest();
    void _DequeueMore();
    void _HandleStatus();
    bool _Redirect(const std::string &location, bool drop_body);
    void _ProcessChunk(const char *p, size_t n);
    void _Deliver(const char *p, size_t n);
    void _Fail();
    bool _ParseHeader();

    enum ChunkState { CHUNK_SIZE, CHUNK_DATA, CHUNK_DATA_END, CHUNK_TRAILER };
    ChunkState chunk_state = CHUNK_SIZE;
    std::string chunk_line;
    bool bad_reply = false;
    bool too_big = false;
    int redirects = 0;

public:
    // The reply was refused for a body longer than max_body.
    bool TooBig() const { return too_big; }
};

// The blocking one-call download's socket: keeps the body of a 200..205
// reply, up to max_body.
class DLSocket : public HttpSocket
{
public:
    ~DLSocket() override;
    void _OnRecv(void *data, unsigned n) override;
    void _OnRequestDone() override;
    // The capacity to grow to when added bytes do not fit (with the NUL).
    virtual uint64_t _NextCapacity(unsigned added);

    char *body = nullptr;
    uint64_t size = 0;
    uint64_t capacity = 0;
    bool done = false;
    bool error = false;
};

// A blocking plain-HTTP download; the body is released with free. URLs that
// ask for TLS are refused: this path has no TLS context and never sends them
// in clear.
char *Download(const char *url, unsigned long *size, const POST *post = nullptr);

} // namespace quilhttp

#endif
