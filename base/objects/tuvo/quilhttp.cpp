/*
 * Speaks HTTP/1.1 as a client over plain or TLS sockets, from name lookup to a reply body held in
 * memory. TcpSocket owns the descriptor and the receive buffer; update() reads at most one block
 * and hands it to _OnData(), where HttpSocket parses header, lengths and chunks before body bytes
 * reach _OnRecv(). SendRequest() builds a request as text, which is sent at once or queued while
 * another is in progress; followed redirects use the same queue. SocketSet drives many sockets
 * through update(), while Download() loops on one. Waits run in short slices, checked against
 * cancelled() and the socket's deadline.
 */
#include "quilhttp.h"

#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quilhttp
{

std::atomic<bool> _networkInitDone{false};

bool HasSSL()
{
    return true;
}

// Just records the state: POSIX sockets need no start-up call. StopNetwork() clears the flag and
// closes no socket.
bool InitNetwork()
{
    _networkInitDone = true;
    return true;
}

void StopNetwork()
{
    _networkInitDone = false;
}

// Debug callback that SSLCtx::init() installs in mbedtls. The messages arrive with their own
// newline, so none is added.
void traceprint_ssl(void *, int level, const char *file, int line, const char *text)
{
    printf("ssl(%s:%04d) [%d] %s", file, line, level, text);
}

// Seconds on the steady clock, so a change of the system time moves no deadline. Deadlines are
// compared with this value and must be built from it, as in now() + 15.0.
double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace
{

// mbedtls calls this and bio_recv() for its raw traffic. The ctx pointer is the TcpSocket that
// open() passed to mbedtls_ssl_set_bio(), so TLS records use the same waiting and error codes as
// plain traffic.
int bio_send(void *ctx, const unsigned char *buf, size_t len)
{
    return static_cast<TcpSocket *>(ctx)->_netSend(buf, len);
}

int bio_recv(void *ctx, unsigned char *buf, size_t len)
{
    return static_cast<TcpSocket *>(ctx)->_netRecv(buf, len);
}

// Value of one hex digit in either case ('c' and 'C' give 12), or -1, which _ProcessChunk() takes
// as the end of the size digits.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string lower(std::string s)
{
    // tolower() is undefined for negative values other than EOF, and plain char may be signed, so
    // each byte goes through unsigned char first.
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Folds the case of s alone, so the prefix must be given in lower case.
bool starts_with_nocase(const std::string &s, const char *prefix)
{
    size_t n = strlen(prefix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; i++) {
        if (tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    }
    return true;
}

// A decimal length of at most max; false for anything else, negative, empty
// or with trailing text.
bool parse_length(const std::string &s, long long &out,
                  uint64_t max = MAX_BODY_BYTES)
{
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        i++;
    while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        n--;
    if (i == n)
        return false;
    // The limit is checked after each digit, so v is at most max before the next multiplication.
    // With max 100, "123" gives 1, 12, then 123 and fails. On failure out keeps its old value.
    long long v = 0;
    for (; i < n; i++) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
        if (static_cast<uint64_t>(v) > max)
            return false;
    }
    out = v;
    return true;
}

// Request lines and headers may not carry control bytes or blanks from a URL
// (a Location from the peer could otherwise add header lines).
bool clean_url_part(const std::string &s)
{
    for (unsigned char c : s) {
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

// Compares the names as text apart from case, with no lookup; the port is not part of it, so
// _Redirect() compares that separately.
bool same_host(const std::string &a, const std::string &b)
{
    return lower(a) == lower(b);
}

// Null means the system getaddrinfo(). It is atomic because SetResolver() may run while another
// thread is in resolve(), which loads the pointer once per lookup.
std::atomic<Resolver> resolver{nullptr};

// One name lookup, shared by the socket waiting for it and the helper thread
// doing it; whoever lets go last frees it.
struct Lookup {
    // Guards done, result and list, which the helper thread writes and the waiting socket reads.
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;
    int result = EAI_AGAIN;
    addrinfo *list = nullptr;
    // Frees a list nobody took, as when the waiter gave up before the answer came. resolve() sets
    // list to null when it takes the result, which prevents a second free.
    ~Lookup()
    {
        if (list != nullptr)
            freeaddrinfo(list);
    }
};

} // namespace

void SetResolver(Resolver r)
{
    resolver = r;
}

// ---- SSLCtx ----------------------------------------------------------------

SSLCtx::SSLCtx()
{
    // Every member is initialised here, so the destructor can free them all even if init() failed
    // or was not called.
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&ctr_drbg);
    mbedtls_ssl_init(&ssl);
    mbedtls_x509_crt_init(&cacert);
    mbedtls_ssl_config_init(&conf);
}

SSLCtx::~SSLCtx()
{
    // The session goes first because it refers to conf, which in turn refers to the certificates
    // and the random generator.
    mbedtls_ssl_free(&ssl);
    mbedtls_ssl_config_free(&conf);
    mbedtls_x509_crt_free(&cacert);
    mbedtls_ctr_drbg_free(&ctr_drbg);
    mbedtls_entropy_free(&entropy);
}

bool SSLCtx::init()
{
    static const unsigned char personal[8] = {'q', 'u', 'i', 'l', 'h', 't', 't', 'p'};
    // Seeding comes before the rest because the handshake draws its random numbers from ctr_drbg.
    // The personal bytes are mixed into the seed and are not a secret.
    if (mbedtls_ctr_drbg_seed(&ctr_drbg, mbedtls_entropy_func, &entropy, personal,
                              sizeof(personal)) != 0)
        return false;
    if (mbedtls_ssl_config_defaults(&conf, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                    MBEDTLS_SSL_PRESET_DEFAULT) != 0)
        return false;
    // The peer must prove who it is: the handshake fails on any certificate
    // that does not verify against the trusted chain and the host name.
    mbedtls_ssl_conf_authmode(&conf, MBEDTLS_SSL_VERIFY_REQUIRED);
    // conf keeps a pointer to cacert, not a copy. While that chain is empty no peer certificate
    // can verify, so either fill it or call use_ca_chain() before connecting.
    mbedtls_ssl_conf_ca_chain(&conf, &cacert, nullptr);
    // Major 3, minor 3 is how the protocol numbers TLS 1.2, so older versions are refused.
    mbedtls_ssl_conf_min_version(&conf, MBEDTLS_SSL_MAJOR_VERSION_3,
                                 MBEDTLS_SSL_MINOR_VERSION_3);
    mbedtls_ssl_conf_rng(&conf, mbedtls_ctr_drbg_random, &ctr_drbg);
    mbedtls_ssl_conf_dbg(&conf, traceprint_ssl, nullptr);
    return mbedtls_ssl_setup(&ssl, &conf) == 0;
}

// The chain is referenced, not copied: it must outlive this context, and the caller still has to
// free it.
void SSLCtx::use_ca_chain(mbedtls_x509_crt *chain)
{
    mbedtls_ssl_conf_ca_chain(&conf, chain, nullptr);
}

// ---- TcpSocket -------------------------------------------------------------

TcpSocket::TcpSocket()
{
    mbedtls_net_init(&connection);
}

TcpSocket::~TcpSocket()
{
    // Closes the descriptor without going through close(), so no callbacks run: the derived part
    // of the object is already gone by now.
    close_connection();
    free(buffer);
}

bool TcpSocket::HasPendingTask()
{
    return false;
}

void TcpSocket::_OnCloseInternal()
{
    _OnClose();
}

void TcpSocket::_OnData()
{
    _OnRecv(readpos, recvSize);
}

void TcpSocket::_OnClose() {}

bool TcpSocket::_OnOpen()
{
    return true;
}

bool TcpSocket::_OnUpdate()
{
    return true;
}

// Waits until the descriptor is ready and returns 1, or 0 after a cancel or a passed deadline, or
// -1 if poll() fails. Just the deadline case sets timed_out, which is how callers can tell it from
// a cancel. A deadline of 0 means no time limit.
int TcpSocket::wait_fd(short events)
{
    int fd = connection.fd;
    for (;;) {
        if (cancelled())
            return 0;
        // Short slices, so a cancel is seen soon.
        int ms = 100;
        if (deadline > 0.0) {
            double left = deadline - now();
            if (left <= 0.0) {
                timed_out = true;
                return 0;
            }
            // Rounded up, so that 0.4 ms left becomes a wait of 1 ms; rounding down would give 0
            // and spin until the deadline.
            ms = std::min(ms, static_cast<int>(std::ceil(left * 1000.0)));
        }
        pollfd p = {fd, events, 0};
        int r = poll(&p, 1, ms);
        if (r > 0)
            return 1;
        if (r < 0 && errno != EINTR)
            return -1;
    }
}

// Returns a list the caller must free with freeaddrinfo(), or null. getaddrinfo() cannot be
// interrupted, so it runs in a helper thread while this one waits in slices and can leave early. A
// custom Resolver must therefore return a list that freeaddrinfo() accepts.
addrinfo *TcpSocket::resolve(const std::string &h, const std::string &service)
{
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *list = nullptr;
    // An address needs no resolver.
    addrinfo numeric = hints;
    numeric.ai_flags = AI_NUMERICHOST;
    if (getaddrinfo(h.c_str(), service.c_str(), &numeric, &list) == 0)
        return list;
    Resolver fn = resolver.load();
    if (fn == nullptr)
        fn = getaddrinfo;
    std::shared_ptr<Lookup> lookup = std::make_shared<Lookup>();
    try {
        // Everything is captured by value because the detached thread may outlive this call and
        // even the socket. Its share of lookup keeps the result slot alive until the thread has
        // written to it.
        std::thread([lookup, fn, h, service, hints] {
            addrinfo *got = nullptr;
            int r = fn(h.c_str(), service.c_str(), &hints, &got);
            std::lock_guard<std::mutex> lock(lookup->mutex);
            lookup->result = r;
            lookup->list = r == 0 ? got : nullptr;
            if (r != 0 && got != nullptr)
                freeaddrinfo(got);
            lookup->done = true;
            lookup->cond.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(lookup->mutex);
    while (!lookup->done) {
        if (cancelled())
            return nullptr;
        // Short slices, so a cancel is seen soon.
        double slice = 0.1;
        if (deadline > 0.0) {
            double left = deadline - now();
            if (left <= 0.0) {
                timed_out = true;
                return nullptr;
            }
            slice = std::min(slice, left);
        }
        lookup->cond.wait_for(lock, std::chrono::duration<double>(slice));
    }
    if (lookup->result != 0)
        return nullptr;
    // Ownership passes to the caller; without clearing the field, ~Lookup() would free the list
    // while connect_tcp() walks it.
    list = lookup->list;
    lookup->list = nullptr;
    return list;
}

bool TcpSocket::connect_tcp(const std::string &h, unsigned p)
{
    addrinfo *list = resolve(h, std::to_string(p));
    if (list == nullptr)
        return false;
    bool ok = false;
    // Tries the addresses in order until one connects. They share one deadline, so once it has
    // passed the rest are not tried.
    for (addrinfo *ai = list; ai != nullptr && !ok && !timed_out; ai = ai->ai_next) {
        int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        ai->ai_protocol);
        if (fd < 0)
            continue;
        connection.fd = fd;
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS && wait_fd(POLLOUT) == 1) {
            // A finished non-blocking connect makes the descriptor writable whether it worked or
            // not; SO_ERROR tells which.
            int err = 0;
            socklen_t len = sizeof(err);
            ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
        if (!ok) {
            ::close(fd);
            connection.fd = -1;
        }
    }
    freeaddrinfo(list);
    return ok;
}

// Returns the bytes sent, which may be fewer than n, or a negative mbedtls code. Plain and TLS
// callers both see these codes, and n is capped at INT_MAX because the count is returned as an
// int.
int TcpSocket::_netSend(const unsigned char *data, size_t n)
{
    n = std::min<size_t>(n, INT_MAX);
    for (;;) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and by default end the process.
        ssize_t r = ::send(connection.fd, data, n, MSG_NOSIGNAL);
        if (r >= 0)
            return static_cast<int>(r);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Writes always wait (bounded by the deadline): requests are small.
            int w = wait_fd(POLLOUT);
            if (w == 1)
                continue;
            return w == 0 ? MBEDTLS_ERR_SSL_TIMEOUT : MBEDTLS_ERR_NET_SEND_FAILED;
        }
        if (errno == EPIPE || errno == ECONNRESET)
            return MBEDTLS_ERR_NET_CONN_RESET;
        return MBEDTLS_ERR_NET_SEND_FAILED;
    }
}

// Returns the bytes read, 0 when the peer has closed its side, or a negative mbedtls code.
// update() treats 0 as the end of the connection.
int TcpSocket::_netRecv(unsigned char *data, size_t n)
{
    n = std::min<size_t>(n, INT_MAX);
    for (;;) {
        ssize_t r = ::recv(connection.fd, data, n, 0);
        if (r >= 0)
            return static_cast<int>(r);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // During a handshake even a non-blocking socket waits here; otherwise the retry loop
            // in open() would spin on WANT_READ.
            if (nonblocking && !handshaking)
                return MBEDTLS_ERR_SSL_WANT_READ;
            int w = wait_fd(POLLIN);
            if (w == 1)
                continue;
            return w == 0 ? MBEDTLS_ERR_SSL_TIMEOUT : MBEDTLS_ERR_NET_RECV_FAILED;
        }
        if (errno == ECONNRESET)
            return MBEDTLS_ERR_NET_CONN_RESET;
        return MBEDTLS_ERR_NET_RECV_FAILED;
    }
}

void TcpSocket::close_connection()
{
    if (connection.fd != -1)
        mbedtls_net_free(&connection);
    connection.fd = -1;
    recvSize = 0;
}

// A null host or a port of 0 means the one used before. An open connection to the same host and
// port is reused, so _OnOpen() does not run again for it; a different target closes the old
// connection first.
bool TcpSocket::open(const char *h, unsigned p)
{
    if (isOpen()) {
        if ((h == nullptr || host == h) && (p == 0 || p == port))
            return true;
        close();
    }
    if (h != nullptr)
        host = h;
    if (p != 0)
        port = p;
    if (port == 0 || port > 65535 || host.empty())
        return false;
    recvSize = 0;
    timed_out = false;
    cert_refused = false;
    if (!connect_tcp(host, port))
        return false;
    if (sslctx != nullptr) {
        mbedtls_ssl_context *ssl = &sslctx->ssl;
        // A fresh session per connection, and always the name to check the
        // certificate against.
        bool ok = mbedtls_ssl_session_reset(ssl) == 0 &&
                  mbedtls_ssl_set_hostname(ssl, host.c_str()) == 0;
        if (ok) {
            mbedtls_ssl_set_bio(ssl, this, bio_send, bio_recv, nullptr);
            handshaking = true;
            int r;
            do {
                r = mbedtls_ssl_handshake(ssl);
            } while (r == MBEDTLS_ERR_SSL_WANT_READ || r == MBEDTLS_ERR_SSL_WANT_WRITE);
            handshaking = false;
            // Recorded apart from ok, so a refused certificate can be told from other handshake
            // failures.
            cert_refused = r == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED ||
                           (r == 0 && mbedtls_ssl_get_verify_result(ssl) != 0);
            ok = r == 0 && mbedtls_ssl_get_verify_result(ssl) == 0;
        }
        if (!ok) {
            _OnCloseInternal();
            close_connection();
            return false;
        }
    }
    if (!_OnOpen()) {
        _OnCloseInternal();
        close_connection();
        return false;
    }
    return true;
}

void TcpSocket::close()
{
    if (!isOpen() || closing)
        return;
    // The close callbacks may ask to close again.
    closing = true;
    // The callbacks run while the descriptor is still open. In HttpSocket they can reach
    // _FinishRequest(), which calls close() when mustClose is set; the closing flag turns that
    // inner call into a no-op.
    _OnCloseInternal();
    close_connection();
    closing = false;
}

bool TcpSocket::SetNonBlocking(bool value)
{
    // The descriptor itself is always non-blocking; the mode decides whether
    // a read waits for data (up to the deadline) or returns at once.
    nonblocking = value;
    return isOpen();
}

// Sets the receive buffer to at least 512 bytes and drops whatever it held. If memory runs out,
// the old buffer and its size stay in use.
void TcpSocket::SetBufsizeIn(unsigned n)
{
    unsigned size = std::max(n, 512u);
    if (size != bufsize || buffer == nullptr) {
        unsigned char *b = static_cast<unsigned char *>(realloc(buffer, size));
        if (b == nullptr)
            return;
        buffer = b;
        bufsize = size;
    }
    // One byte is held back for the zero that update() writes after the received data.
    freespace = bufsize - 1;
    readpos = writepos = buffer;
}

// Sends all n bytes or closes the socket and returns false. One write may take just part of the
// data, so p and n advance by what was taken.
bool TcpSocket::SendBytes(const void *data, unsigned n)
{
    if (n == 0)
        return true;
    if (!isOpen())
        return false;
    const unsigned char *p = static_cast<const unsigned char *>(data);
    while (n > 0) {
        int r = _writeBytes(p, n);
        // The same pointer and length are passed again, as mbedtls requires when a write is
        // retried.
        if (r == MBEDTLS_ERR_SSL_WANT_WRITE || r == MBEDTLS_ERR_SSL_WANT_READ)
            continue;
        if (r < 0) {
            close();
            return false;
        }
        p += r;
        n -= static_cast<unsigned>(r);
    }
    return true;
}

int TcpSocket::_writeBytes(const unsigned char *data, unsigned long n)
{
    if (sslctx != nullptr)
        return mbedtls_ssl_write(&sslctx->ssl, data, n);
    return _netSend(data, n);
}

int TcpSocket::_readBytes(unsigned char *data, unsigned long n)
{
    if (sslctx != nullptr)
        return mbedtls_ssl_read(&sslctx->ssl, data, n);
    return _netRecv(data, n);
}

// For use inside _OnData() to keep unread bytes for the next read. With a 4096-byte buffer and 100
// bytes kept, the next read starts at buffer + 100 with 3995 bytes of room. The shifted flag stops
// update() from resetting the positions afterwards.
void TcpSocket::_ShiftBuffer()
{
    unsigned n = recvSize;
    memmove(buffer, readpos, n);
    readpos = buffer;
    writepos = buffer + n;
    freespace = bufsize - 1 - n;
    shifted = true;
}

bool TcpSocket::update()
{
    // The hook runs before the open check because it may open the connection: HttpSocket starts
    // queued requests there, even on a closed socket. A true result below does not mean the socket
    // is still open.
    if (!_OnUpdate() || !isOpen())
        return false;
    if (buffer == nullptr) {
        SetBufsizeIn(4096);
        if (buffer == nullptr) {
            close();
            return true;
        }
    }
    if (freespace == 0) {
        // The kept bytes fill the buffer and the reader still cannot use them.
        close();
        return true;
    }
    int r = _readBytes(writepos, freespace);
    if (r > 0) {
        unsigned char *end = writepos + r;
        // Counted from readpos, so bytes kept by _ShiftBuffer() are handed over again with the new
        // ones: 100 kept and 50 read give 150.
        recvSize = static_cast<unsigned>(end - readpos);
        *end = 0;
        shifted = false;
        _OnData();
        if (!shifted) {
            readpos = writepos = buffer;
            freespace = bufsize - 1;
        }
        return true;
    }
    // No data yet, or the wait ended early. The socket stays open, and a caller with a deadline
    // has to look at TimedOut() itself.
    if (r == MBEDTLS_ERR_SSL_WANT_READ || r == MBEDTLS_ERR_SSL_WANT_WRITE ||
        r == MBEDTLS_ERR_SSL_TIMEOUT)
        return true;
    close();
    return true;
}

// Returns 0 for a verified certificate, 1 when the socket has no TLS, or else a sum of bits. An
// expired certificate for another host name gives 4 + 16 = 20. All the failure bits are even, so 1
// cannot be mistaken for one of them.
int TcpSocket::verifySSL(char *text, unsigned size)
{
    if (sslctx == nullptr)
        return 1;
    uint32_t flags = mbedtls_ssl_get_verify_result(&sslctx->ssl);
    if (text != nullptr && size > 0) {
        text[0] = 0;
        mbedtls_x509_crt_verify_info(text, size, "", flags);
    }
    if (flags == 0)
        return 0;
    int out = 0;
    if (flags & MBEDTLS_X509_BADCERT_EXPIRED)
        out |= 4;
    if (flags & MBEDTLS_X509_BADCERT_REVOKED)
        out |= 8;
    if (flags & MBEDTLS_X509_BADCERT_CN_MISMATCH)
        out |= 16;
    if (flags & MBEDTLS_X509_BADCERT_NOT_TRUSTED)
        out |= 32 | 2;
    if (flags & MBEDTLS_X509_BADCERT_MISSING)
        out |= 64;
    if (flags & MBEDTLS_X509_BADCERT_SKIP_VERIFY)
        out |= 128 | 2;
    if (flags & MBEDTLS_X509_BADCERT_FUTURE)
        out |= 256;
    // Anything else (key size, key usage, ...) still failed.
    if (out == 0)
        out = 512;
    return out;
}

// ---- SocketSet -------------------------------------------------------------

SocketSet::~SocketSet()
{
    deleteAll();
}

// Switches the socket to non-blocking reads, so one without data does not hold up the others in
// update(). With delete_when_done set, the set deletes it once it is closed and has no pending
// task.
void SocketSet::add(TcpSocket *s, bool delete_when_done)
{
    s->SetNonBlocking(true);
    sockets[s] = delete_when_done;
}

void SocketSet::remove(TcpSocket *s)
{
    sockets.erase(s);
}

// Updates each socket once and tells whether any of them reported true. The iterator stays on the
// entry while the socket's callbacks run, so a callback must not remove that same socket from the
// set.
bool SocketSet::update()
{
    bool any = false;
    for (auto it = sockets.begin(); it != sockets.end();) {
        TcpSocket *s = it->first;
        if (s->update())
            any = true;
        if (it->second && !s->isOpen() && !s->HasPendingTask()) {
            delete s;
            it = sockets.erase(it);
        } else {
            ++it;
        }
    }
    return any;
}

// Deletes the sockets whatever their delete_when_done flag says. To keep one, call remove() first,
// which leaves the object alone.
void SocketSet::deleteAll()
{
    for (auto &entry : sockets)
        delete entry.first;
    sockets.clear();
}

// ---- URLs and forms --------------------------------------------------------

bool SplitURI(const std::string &uri, std::string &protocol, std::string &host,
              std::string &resource, int &port, bool &tls)
{
    port = -1;
    tls = false;
    protocol.clear();
    size_t pos = 0;
    size_t dslash = uri.find("//");
    if (dslash != std::string::npos) {
        size_t colon = uri.find(':'), slash = uri.find('/');
        if (colon != std::string::npos && colon < slash)
            protocol = uri.substr(0, colon);
        if (uri.compare(0, 7, "http://") == 0) {
            port = 80;
        } else if (uri.compare(0, 8, "https://") == 0) {
            port = 443;
            tls = true;
        } else {
            return false;
        }
        pos = dslash + 2;
    }
    size_t slash = uri.find('/', pos);
    if (slash == std::string::npos) {
        host = uri.substr(pos);
        resource = "/";
    } else {
        host = uri.substr(pos, slash - pos);
        resource = uri.substr(slash);
    }
    size_t c = host.find(':');
    if (c != std::string::npos) {
        std::string digits = host.substr(c + 1);
        long long v = 0;
        if (!parse_length(digits, v) || v < 1 || v > 65535)
            return false;
        port = static_cast<int>(v);
        host.resize(c);
    }
    return true;
}

// Form encoding, appended to out: a space becomes '+', '/' becomes "%2f".
void URLEncode(const std::string &in, std::string &out)
{
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : in) {
        // isalnum() depends on the locale; the second test keeps bytes from 0x80 up encoded in
        // every locale.
        if (isalnum(c) && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c == ',' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

// Returns the object so calls can be chained: add("a", "1 2").add("b", "&") gives "a=1+2&b=%26".
POST &POST::add(const char *name, const char *value)
{
    if (!body.empty())
        body += '&';
    URLEncode(name, body);
    body += '=';
    URLEncode(value, body);
    return *this;
}

// ---- HttpSocket ------------------------------------------------------------

HttpSocket::HttpSocket() {}

HttpSocket::~HttpSocket() {}

// Reads the status of the latest reply, which stays set after the request ends until
// _OpenRequest() clears it.
bool HttpSocket::IsRedirecting() const
{
    return status == 301 || status == 302 || status == 303 || status == 307 ||
           status == 308;
}

// Keeps SocketSet from deleting a closed socket that still has requests queued or a body
// unfinished.
bool HttpSocket::HasPendingTask()
{
    return remaining != 0 || chunked || !requestQueue.empty();
}

// Names are stored in lower case by _ParseHeader(), so ask in lower case. The pointer lasts until
// hdrs changes; _FinishRequest() clears it right after _OnRequestDone().
const char *HttpSocket::Hdr(const char *name) const
{
    auto it = hdrs.find(name);
    return it == hdrs.end() ? nullptr : it->second.c_str();
}

bool HttpSocket::_OnOpen()
{
    chunked = false;
    // Assume a close until _HandleStatus() sees that the peer offers keep-alive.
    mustClose = true;
    return true;
}

bool HttpSocket::Download(const std::string &url, const char *extra_headers, void *user,
                          const POST *post)
{
    Request r;
    if (!SplitURI(url, r.protocol, r.host, r.resource, r.port, r.useSSL))
        r.host.clear();
    if (r.port == -1)
        r.port = 80;
    if (post != nullptr) {
        r.post_content_type = post->content_type;
        r.post_body = post->body;
    }
    if (extra_headers != nullptr)
        r.extraheaders = extra_headers;
    r.user = user;
    if (IsRedirecting() && r.host.empty())
        r.host = curRequest.host;
    redirects = 0;
    return SendRequest(r, false);
}

bool HttpSocket::SendRequest(Request &req, bool queue)
{
    // Both kinds of request pass here, so a bad host, port or resource is refused before any text
    // is built. A true result for a queued request means just that it waits in the queue.
    if (req.host.empty() || req.port <= 0 || req.port > 65535)
        return false;
    if (!clean_url_part(req.host) || !clean_url_part(req.resource))
        return false;
    bool post = !req.post_body.empty();
    std::string t;
    t += post ? "POST " : "GET ";
    t += req.resource;
    t += " HTTP/1.1\r\nHost: ";
    t += req.host;
    // The port is left out when it is the scheme's default: plain port 8080 gives "Host: h:8080",
    // TLS on 443 gives "Host: h".
    if (req.port != (req.useSSL ? 443 : 80))
        t += ":" + std::to_string(req.port);
    t += "\r\n";
    if (keep_alive != 0)
        t += "Connection: Keep-Alive\r\nKeep-Alive: " + std::to_string(keep_alive) + "\r\n";
    else
        t += "Connection: close\r\n";
    if (!user_agent.empty())
        t += "User-Agent: " + user_agent + "\r\n";
    if (!accept_encoding.empty())
        t += "Accept-Encoding: " + accept_encoding + "\r\n";
    if (post) {
        t += "Content-Length: " + std::to_string(req.post_body.size()) + "\r\n";
        t += "Content-Type: ";
        t += req.post_content_type.empty() ? "application/x-www-form-urlencoded"
                                           : req.post_content_type;
        t += "\r\n";
    }
    if (!req.extraheaders.empty()) {
        t += req.extraheaders;
        // Without a line end here, the next "\r\n" would just end the last extra header and the
        // blank line that closes the header block would be missing.
        if (req.extraheaders.size() < 2 ||
            req.extraheaders.compare(req.extraheaders.size() - 2, 2, "\r\n") != 0)
            t += "\r\n";
    }
    t += "\r\n";
    t += req.post_body;
    req.header = t;
    return _EnqueueOrSend(req, queue);
}

Request HttpSocket::_SameHostRequest(const std::string &resource, const char *extra_headers,
                                     void *user)
{
    Request r;
    r.host = host;
    r.port = static_cast<int>(port);
    r.resource = resource;
    r.useSSL = sslctx != nullptr;
    r.user = user;
    if (extra_headers != nullptr)
        r.extraheaders = extra_headers;
    return r;
}

bool HttpSocket::SendRequest(const std::string &resource, const char *extra_headers,
                             void *user)
{
    Request r = _SameHostRequest(resource, extra_headers, user);
    return SendRequest(r, false);
}

bool HttpSocket::QueueRequest(const std::string &resource, const char *extra_headers,
                              void *user)
{
    Request r = _SameHostRequest(resource, extra_headers, user);
    return SendRequest(r, true);
}

bool HttpSocket::_EnqueueOrSend(const Request &req, bool force_queue)
{
    if (inProgress || force_queue) {
        requestQueue.push_back(req);
        return true;
    }
    if (!_OpenRequest(req))
        return false;
    if (!SendBytes(req.header.data(), static_cast<unsigned>(req.header.size()))) {
        inProgress = false;
        return false;
    }
    return true;
}

bool HttpSocket::_OpenRequest(const Request &req)
{
    // A request that asked for TLS never goes out in clear.
    if (req.useSSL && sslctx == nullptr)
        return false;
    // The state below is reset after open(), not before, because open() may close an older
    // connection, and its close callbacks look at the old status and counters.
    if (!open(req.host.c_str(), static_cast<unsigned>(req.port)))
        return false;
    inProgress = true;
    curRequest = req;
    status = 0;
    header_text.clear();
    hdrs.clear();
    remaining = 0;
    chunked = false;
    bad_reply = false;
    too_big = false;
    chunk_state = CHUNK_SIZE;
    chunk_line.clear();
    return true;
}

// Ends the current request once. Later calls return at the top because inProgress is false, so the
// paths through close(), _OnUpdate() and _DequeueMore() can all call it.
void HttpSocket::_FinishRequest()
{
    if (!inProgress)
        return;
    // A redirect reply is not the final answer, so it is not reported unless alwaysHandle is set.
    // inProgress is still true during the callback, so a request sent from there goes into the
    // queue, and the reply headers can still be read.
    if (!(IsRedirecting() && !alwaysHandle))
        _OnRequestDone();
    inProgress = false;
    hdrs.clear();
    if (mustClose)
        close();
}

void HttpSocket::_DequeueMore()
{
    _FinishRequest();
    if (!requestQueue.empty() && !inProgress) {
        Request r = requestQueue.front();
        requestQueue.pop_front();
        _EnqueueOrSend(r, false);
    }
}

bool HttpSocket::_OnUpdate()
{
    // Finishes replies that have no body left to read. This also catches a redirect whose
    // connection was closed after its body, since _OnCloseInternal() skips the finish for
    // redirects; until then its follow-up cannot leave the queue.
    if (inProgress && !chunked && remaining == 0 && status != 0)
        _FinishRequest();
    if (!requestQueue.empty() && !inProgress && remaining == 0 && !chunked) {
        // It leaves the queue whether or not it could be sent, so a failing
        // request cannot be retried forever.
        Request r = requestQueue.front();
        requestQueue.pop_front();
        _EnqueueOrSend(r, false);
    }
    return true;
}

void HttpSocket::_OnClose()
{
    // A close in the middle of a counted or chunked body does not finish the request, so
    // _OnRequestDone() is not called for a truncated reply.
    if (remaining == 0 && !chunked && inProgress)
        _FinishRequest();
}

void HttpSocket::_OnCloseInternal()
{
    if (IsRedirecting() && !alwaysHandle)
        return;
    _OnClose();
}

// Gives up on a malformed or oversized reply. With remaining and chunked cleared, the close can
// still finish the request and call _OnRequestDone(), so a caller must also check BadReply(), as
// Download() does.
void HttpSocket::_Fail()
{
    bad_reply = true;
    remaining = 0;
    chunked = false;
    header_text.clear();
    close();
}

void HttpSocket::_Deliver(const char *p, size_t n)
{
    if (n == 0)
        return;
    // Error pages and redirect bodies are counted by the callers but dropped here unless
    // alwaysHandle is set.
    if (IsSuccess() || alwaysHandle)
        _OnRecv(const_cast<char *>(p), static_cast<unsigned>(n));
}

bool HttpSocket::_ParseHeader()
{
    // The blank line must already be in header_text; _OnData() looks for it before calling. On
    // success status and hdrs are filled.
    size_t end = header_text.find("\r\n\r\n");
    // "HTTP/x.y NNN": the status is the three digits after the first space.
    size_t sp = header_text.find(' ');
    if (sp == std::string::npos || sp > end || sp + 4 > end)
        return false;
    int v = 0;
    for (size_t i = sp + 1; i < sp + 4; i++) {
        char c = header_text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    // In "HTTP/1.1 200 OK" sp is 8, the digits are at 9 to 11 and this is the blank at 12. Without
    // a reason phrase it is the '\r' of the line end. A longer number such as 2000 is refused.
    char after = header_text[sp + 4];
    if (after != ' ' && after != '\r')
        return false;
    // Also keeps status from becoming 0, which elsewhere means that no header has been read yet.
    if (v < 100)
        return false;
    status = v;
    hdrs.clear();
    size_t line = header_text.find("\r\n");
    while (line < end) {
        line += 2;
        size_t eol = header_text.find("\r\n", line);
        if (eol == std::string::npos || eol > end)
            eol = end;
        size_t a = line;
        while (a < eol && (header_text[a] == ' ' || header_text[a] == '\t'))
            a++;
        size_t colon = header_text.find(':', a);
        if (colon != std::string::npos && colon < eol) {
            std::string name = header_text.substr(a, colon - a);
            for (char &c : name)
                c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            size_t b = colon + 1;
            while (b < eol && (header_text[b] == ' ' || header_text[b] == '\t'))
                b++;
            // A repeated header keeps its last value. Lines without a colon are skipped.
            hdrs[name] = header_text.substr(b, eol - b);
        }
        line = eol;
    }
    return true;
}

void HttpSocket::_HandleStatus()
{
    content_length = 0;
    remaining = 0;
    chunked = false;
    const char *te = Hdr("transfer-encoding");
    // Chunked coding wins over a Content-Length, which is then not read at all.
    if (te != nullptr && starts_with_nocase(te, "chunked")) {
        chunked = true;
        chunk_state = CHUNK_SIZE;
        chunk_line.clear();
    } else if (const char *cl = Hdr("content-length")) {
        long long v;
        if (!parse_length(cl, v, std::min<uint64_t>(max_body, MAX_BODY_BYTES))) {
            // Tells a valid length above max_body from a malformed one: with max_body 100, "200"
            // fails the first parse but passes this one, while "2x" fails both.
            too_big = parse_length(cl, v);
            _Fail();
            return;
        }
        content_length = remaining = v;
    }
    const char *conn = Hdr("connection");
    // A request that said "Connection: close" closes after its reply, even
    // when the peer offers to keep it open: nothing would come on it.
    mustClose = keep_alive == 0 || conn == nullptr || !starts_with_nocase(conn, "keep-alive");
    if (IsRedirecting() && followRedirects) {
        // The follow-up is queued, since this reply is still in progress and its body, if any, has
        // to be read first.
        if (const char *loc = Hdr("location"))
            _Redirect(loc, status == 303);
    }
}

bool HttpSocket::_Redirect(const std::string &location, bool drop_body)
{
    // Counts hops since the last Download() call: hop number MAX_REDIRECTS still passes, the next
    // is refused. A refused redirect ends without _OnRequestDone() unless alwaysHandle is set, so
    // the blocking Download() returns null.
    if (++redirects > MAX_REDIRECTS)
        return false;
    Request r;
    bool tls = false;
    if (location.find("//") == std::string::npos) {
        r.resource = location;
        if (r.resource.empty() || r.resource[0] != '/')
            r.resource.insert(0, "/");
        r.host = curRequest.host;
        r.port = curRequest.port;
    } else {
        if (!SplitURI(location, r.protocol, r.host, r.resource, r.port, tls))
            return false;
        if (r.host.empty())
            r.host = curRequest.host;
        if (r.port == -1)
            r.port = curRequest.port;
    }
    r.user = curRequest.user;
    // An https location stays https, even when the first request was not.
    r.useSSL = curRequest.useSSL || tls;
    r.extraheaders = curRequest.extraheaders;
    // A body goes only to the host it was meant for. Elsewhere 301 and 302
    // follow as a GET, as 303 always does; 307 and 308 would have to keep
    // the body, so they are not followed.
    bool body = !curRequest.post_body.empty();
    if (body && !drop_body &&
        (!same_host(r.host, curRequest.host) || r.port != curRequest.port)) {
        if (status == 307 || status == 308)
            return false;
        drop_body = true;
    }
    if (!drop_body) {
        r.post_content_type = curRequest.post_content_type;
        r.post_body = curRequest.post_body;
    }
    return SendRequest(r, true);
}

void HttpSocket::_ProcessChunk(const char *p, size_t n)
{
    // State is kept in chunk_state, remaining and chunk_line between calls, so a chunk or a line
    // may be split anywhere across reads. One call can also pass through several chunks.
    for (;;) {
        if (chunk_state == CHUNK_DATA) {
            if (n == 0)
                return;
            size_t take = static_cast<size_t>(std::min<long long>(remaining, n));
            remaining -= static_cast<long long>(take);
            _Deliver(p, take);
            // The callback may have closed the socket, as DLSocket does on an error; the rest of
            // the block is then dropped.
            if (!isOpen())
                return;
            p += take;
            n -= take;
            if (remaining == 0)
                chunk_state = CHUNK_DATA_END;
            continue;
        }
        // The other states read one line, which may come in pieces.
        const char *nl = static_cast<const char *>(memchr(p, '\n', n));
        size_t part = nl == nullptr ? n : static_cast<size_t>(nl - p);
        size_t limit = chunk_state == CHUNK_TRAILER ? MAX_HEADER_BYTES : 1024;
        // Bounds what a peer can make this side store by sending a line without an end.
        if (chunk_line.size() + part > limit) {
            _Fail();
            return;
        }
        // A size sent as "1" and then "a\r\n" is joined to "1a" here, which is 1 * 16 + 10 = 26
        // bytes.
        chunk_line.append(p, part);
        if (nl == nullptr)
            return;
        p += part + 1;
        n -= part + 1;
        std::string line;
        line.swap(chunk_line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Chunk data is followed by a bare line end. Anything before it means the size and the
        // data do not agree.
        if (chunk_state == CHUNK_DATA_END) {
            if (!line.empty()) {
                _Fail();
                return;
            }
            chunk_state = CHUNK_SIZE;
        } else if (chunk_state == CHUNK_SIZE) {
            long long size = 0;
            size_t i = 0;
            for (; i < line.size(); i++) {
                int d = hex_digit(line[i]);
                if (d < 0)
                    break;
                size = size * 16 + d;
                // Checked per digit, so a long row of digits stops before size can overflow. This
                // bounds a single chunk; DLSocket::_OnRecv() bounds the sum.
                if (static_cast<uint64_t>(size) > std::min<uint64_t>(max_body, MAX_BODY_BYTES)) {
                    too_big = true;
                    _Fail();
                    return;
                }
            }
            // At least one digit is needed. After the digits just ';' or a blank may follow, and
            // the rest of the line is ignored as a chunk extension.
            if (i == 0 || (i < line.size() && line[i] != ';' && line[i] != ' ')) {
                _Fail();
                return;
            }
            if (size == 0) {
                chunk_state = CHUNK_TRAILER;
            } else {
                remaining = size;
                chunk_state = CHUNK_DATA;
            }
        } else if (line.empty()) {
            // The blank line after the last chunk (trailer fields are skipped).
            chunked = false;
            remaining = 0;
            chunk_state = CHUNK_SIZE;
            bool close_now = mustClose;
            _DequeueMore();
            if (close_now)
                close();
            return;
        }
    }
}

void HttpSocket::_OnData()
{
    // Taken as copies because close_connection() sets recvSize to 0, and callbacks below may close
    // the socket.
    const char *p = reinterpret_cast<const char *>(readpos);
    size_t n = recvSize;
    if (!inProgress)
        return;
    if (chunked) {
        _ProcessChunk(p, n);
        return;
    }
    if (remaining == 0) {
        // Bytes after a finished body are cut off.
        if (status != 0)
            return;
        header_text.append(p, n);
        size_t end;
        for (;;) {
            // Checked as soon as five bytes are there, so a peer that speaks something else is
            // dropped without waiting for a blank line.
            if (header_text.size() >= 5 && header_text.compare(0, 5, "HTTP/") != 0) {
                _Fail();
                return;
            }
            end = header_text.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (header_text.size() > MAX_HEADER_BYTES)
                    _Fail();
                return;
            }
            if (end + 4 > MAX_HEADER_BYTES || !_ParseHeader()) {
                _Fail();
                return;
            }
            // An interim reply ("100 Continue"): the real one follows it.
            // 101 would switch protocols, which is never asked for.
            if (status >= 200 || status == 101)
                break;
            header_text.erase(0, end + 4);
            status = 0;
            hdrs.clear();
        }
        // Whatever follows the blank line came with this block.
        size_t body_bytes = header_text.size() - (end + 4);
        header_text.clear();
        _HandleStatus();
        if (!isOpen() || bad_reply)
            return;
        // header_text may hold bytes from earlier reads, so p cannot simply skip the header
        // length. If 60 bytes came before, this block has 100 and the header ends at 90, then
        // body_bytes is 70 and p moves by 30.
        p += n - body_bytes;
        n = body_bytes;
        if (chunked) {
            _ProcessChunk(p, n);
            return;
        }
    }
    if (remaining > 0 && n > 0) {
        size_t take = static_cast<size_t>(std::min<long long>(remaining, n));
        // Lowered before the callback, so if it closes the socket on the last bytes, _OnClose()
        // sees a complete body.
        remaining -= static_cast<long long>(take);
        _Deliver(p, take);
        if (remaining == 0 && isOpen()) {
            // close() finishes the request through _OnClose(), except for a redirect, which the
            // next _OnUpdate() finishes. On a kept connection the next queued request starts at
            // once.
            if (mustClose)
                close();
            else
                _DequeueMore();
        }
    }
}

// ---- the blocking download -------------------------------------------------

DLSocket::~DLSocket()
{
    free(body);
}

void DLSocket::_OnRecv(void *data, unsigned n)
{
    if (n == 0 || !IsSuccess() || error)
        return;
    // Checked on the running total, so a chunked body that declares no overall length is bounded
    // too.
    if (size + n > std::min<uint64_t>(max_body, MAX_BODY_BYTES)) {
        error = true;
        too_big = true;
        close();
        return;
    }
    // The extra byte keeps room for the zero that _OnRequestDone() writes at body[size].
    if (size + n + 1 > capacity) {
        uint64_t cap = _NextCapacity(n);
        char *b = static_cast<char *>(realloc(body, cap));
        if (b == nullptr) {
            error = true;
            close();
            return;
        }
        body = b;
        capacity = cap;
    }
    memcpy(body + size, data, n);
    size += n;
}

// Grows by half on top of what is needed, so many small blocks cause few copies. From 0, adding
// 1000 gives 1001; adding 1000 more gives 1001 + 1000 + 1 + 500 = 2502.
uint64_t DLSocket::_NextCapacity(unsigned added)
{
    return capacity + added + 1 + capacity / 2;
}

void DLSocket::_OnRequestDone()
{
    done = true;
    if (body != nullptr)
        body[size] = 0;
}

// Returns a zero-terminated buffer that the caller releases with free(), or null. size may be
// null; when given, it receives the length without the final zero. url must not be null, since it
// is turned into a std::string.
char *Download(const char *url, unsigned long *size, const POST *post)
{
    DLSocket s;
    s.SetBufsizeIn(65536);
    s.SetNonBlocking(false);
    s.user_agent = "quilhttp";
    s.followRedirects = true;
    // Set once for the whole call, so lookup, connecting, reading and followed redirects share the
    // same 15 seconds.
    s.SetDeadline(now() + 15.0);
    if (!s.Download(url, nullptr, nullptr, post))
        return nullptr;
    // Until the reply is whole (whatever the peer does with the connection
    // afterwards) or the connection ends, and nothing is queued.
    while ((s.isOpen() && s.InProgress()) || !s.requestQueue.empty()) {
        s.update();
        if (s.TimedOut())
            s.close();
    }
    if (!s.done || s.error || s.BadReply())
        return nullptr;
    char *out = s.body;
    // A reply that delivered no bytes has no buffer, so a single zero byte is returned to keep an
    // empty result apart from null.
    if (out == nullptr)
        out = static_cast<char *>(calloc(1, 1));
    // The buffer now belongs to the caller; left in place, ~DLSocket() would free it on return.
    s.body = nullptr;
    if (size != nullptr)
        *size = s.size;
    return out;
}

} // namespace quilhttp
