#include "tuvohttp.h"

#include "quillog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <mutex>
#include <thread>
#include <vector>

std::atomic<int> tuvohttp_timeout{15};

namespace
{

const unsigned MAX_THREADS = 16;
const unsigned MAX_SLOTS = 32;
const char *const SYSTEM_CA_BUNDLE = "/etc/ssl/certs/ca-certificates.crt";

// One batch at a time: the slots, the user agent and the bundle are only
// touched under it, so a transfer never sees them change.
std::mutex batch_mutex;
quilhttp::SSLCtx *sslctx_arr[MAX_SLOTS];
std::string useragent = "quilhttp";
std::string ca_bundle_pem;
std::atomic<int> init_count{0};
std::atomic<bool> cancel_flag{false};
// The calling thread's request: read under batch_mutex into the batch's.
thread_local const std::atomic<bool> *request_cancel = nullptr;
thread_local double request_deadline = 0.0;
const std::atomic<bool> *batch_cancel = nullptr;
double batch_deadline = 0.0;
// The trusted roots, parsed once and only read by every context's handshakes
// (parsing the system's bundle costs more than a handshake).
mbedtls_x509_crt trusted;
bool trusted_parsed = false;

void drop_contexts()
{
    for (quilhttp::SSLCtx *&c : sslctx_arr) {
        delete c;
        c = nullptr;
    }
    if (trusted_parsed)
        mbedtls_x509_crt_free(&trusted);
    trusted_parsed = false;
}

// Under batch_mutex, before a batch's threads start.
void parse_trusted()
{
    if (trusted_parsed)
        return;
    mbedtls_x509_crt_init(&trusted);
    trusted_parsed = true;
    int r;
    if (ca_bundle_pem.empty()) {
        r = mbedtls_x509_crt_parse_file(&trusted, SYSTEM_CA_BUNDLE);
    } else {
        r = mbedtls_x509_crt_parse(
            &trusted, reinterpret_cast<const unsigned char *>(ca_bundle_pem.c_str()),
            ca_bundle_pem.size() + 1);
    }
    // With nothing trusted every handshake fails, which is the safe outcome.
    if (r != 0)
        quillog_line("Failed to parse certs: ", static_cast<unsigned>(r));
}

// Frees the contexts at exit, after every batch has ended.
struct ContextsAtExit {
    ~ContextsAtExit() { drop_contexts(); }
} contexts_at_exit;

quilhttp::SSLCtx *get_context(unsigned slot)
{
    quilhttp::SSLCtx *&c = sslctx_arr[slot];
    if (c != nullptr)
        return c;
    quilhttp::SSLCtx *ctx = new quilhttp::SSLCtx;
    if (!ctx->init()) {
        quillog_line("Failed to set up TLS");
        delete ctx;
        return nullptr;
    }
    ctx->use_ca_chain(&trusted);
    c = ctx;
    return c;
}

void run_batch(unsigned n, const char *const *urls, HTTPResult *results, POSTData *posts,
               const uint64_t *limits)
{
    std::atomic<bool> claimed[MAX_SLOTS];
    for (unsigned i = 0; i < n; i++)
        claimed[i] = false;
    if (n == 1) {
        download_worker_single(0, urls[0], results[0], posts,
                               limits ? limits[0] : quilhttp::MAX_BODY_BYTES);
        return;
    }
    unsigned threads = std::min(n, MAX_THREADS);
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; t++)
        pool.emplace_back(download_worker, n, claimed, urls, results, posts, limits);
    for (std::thread &t : pool)
        t.join();
}

} // namespace

uint64_t DLSocket::_NextCapacity(unsigned added)
{
    // Doubling, but never past the most a reply may send (and its NUL).
    return std::min<uint64_t>(2 * (size + added) + 2, max_body + 1);
}

bool DLSocket::_OnOpen()
{
    // The handshake has already refused any certificate that did not verify
    // (TcpSocket::open); this only resets the reply flags.
    return HttpSocket::_OnOpen();
}

void tuvohttp_set_useragent(const char *text)
{
    std::lock_guard<std::mutex> lock(batch_mutex);
    useragent = text != nullptr ? text : "";
}

void tuvohttp_set_ca_bundle(const std::string &pem)
{
    std::lock_guard<std::mutex> lock(batch_mutex);
    ca_bundle_pem = pem;
    drop_contexts();
}

bool tuvohttp_set_ca_file(const std::string &path)
{
    if (path.empty()) {
        tuvohttp_set_ca_bundle(std::string());
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    const std::string pem = text.str();
    if (!in || pem.empty()) {
        quillog_line("Level sharing: cannot read the certificate file ", path,
                     "; the system's certificates are trusted");
        tuvohttp_set_ca_bundle(std::string());
        return false;
    }
    // Parsed once here to tell a damaged file apart; the batches parse the
    // kept text again for their own chain.
    mbedtls_x509_crt chain;
    mbedtls_x509_crt_init(&chain);
    const int r = mbedtls_x509_crt_parse(
        &chain, reinterpret_cast<const unsigned char *>(pem.c_str()), pem.size() + 1);
    mbedtls_x509_crt_free(&chain);
    if (r != 0) {
        quillog_line("Level sharing: the certificate file ", path,
                     " holds no certificates or damaged ones; the system's certificates "
                     "are trusted");
        tuvohttp_set_ca_bundle(std::string());
        return false;
    }
    tuvohttp_set_ca_bundle(pem);
    return true;
}

void tuvohttp_cancel_all(bool value)
{
    cancel_flag = value;
}

void tuvohttp_set_request_bounds(const std::atomic<bool> *cancel, double deadline)
{
    request_cancel = cancel;
    request_deadline = deadline;
}

void tuvohttp_init()
{
    if (init_count++ == 0)
        quilhttp::InitNetwork();
}

void tuvohttp_deinit()
{
    if (--init_count == 0)
        quilhttp::StopNetwork();
}

bool tuvohttp_ensure_network_available()
{
    return true;
}

void download_worker(unsigned n, std::atomic<bool> *claimed, const char *const *urls,
                     HTTPResult *results, POSTData *posts, const uint64_t *limits)
{
    for (unsigned j = 0; j < n; j++) {
        if (!claimed[j].exchange(true))
            download_worker_single(j, urls[j], results[j], posts ? &posts[j] : nullptr,
                                   limits ? limits[j] : quilhttp::MAX_BODY_BYTES);
    }
}

void download_worker_single(unsigned slot, const char *url, HTTPResult &result,
                            POSTData *post, uint64_t max_body)
{
    result.status = 0;
    result.body = nullptr;
    result.size = 0;
    result.error = true;

    DLSocket s;
    s.SetBufsizeIn(65536);
    s.SetNonBlocking(false);
    s.followRedirects = false;
    s.keep_alive = 0;
    s.user_agent = useragent;
    s.max_body = std::min<uint64_t>(max_body, quilhttp::MAX_BODY_BYTES);
    s.SetCancelFlag(&cancel_flag);
    s.SetRequestCancelFlag(batch_cancel);
    s.sslctx = get_context(slot % MAX_SLOTS);
    if (s.sslctx == nullptr)
        return;

    quilhttp::POST form;
    if (post != nullptr) {
        form.content_type = post->content_type;
        form.body = post->body;
    }
    // One deadline for connect, handshake and every read.
    double deadline = quilhttp::now() + tuvohttp_timeout.load();
    if (batch_deadline > 0.0)
        deadline = std::min(deadline, batch_deadline);
    s.SetDeadline(deadline);
    _quillog::log(std::string("tuvohttp_download: ") + url + "\n");
    auto stopped = [&] {
        return cancel_flag.load() || (batch_cancel != nullptr && batch_cancel->load());
    };
    if (!s.Download(url, nullptr, nullptr, post != nullptr ? &form : nullptr)) {
        if (s.TimedOut())
            result.status = 408;
        else if (s.CertRefused())
            result.status = TUVOHTTP_UNTRUSTED;
        return;
    }
    bool timed_out = false;
    // Until the reply is whole, whatever the peer then does with the
    // connection, or the connection ends.
    while ((s.isOpen() && s.InProgress()) || !s.requestQueue.empty()) {
        if (stopped()) {
            s.close();
            return;
        }
        if (quilhttp::now() >= deadline || s.TimedOut()) {
            s.close();
            timed_out = true;
            break;
        }
        s.update();
    }
    if (timed_out) {
        result.status = 408;
        return;
    }
    result.status = s.status;
    // One item, so the lines of parallel transfers do not interleave.
    if (s.TooBig())
        _quillog::log("tuvohttp_download: refused a body over " + std::to_string(s.max_body) +
                      " bytes from " + url + "\n");
    bool ok = s.done && !s.error && !s.BadReply() && s.IsSuccess() && s.size > 0;
    // A reply that came but not as a reply should: not "cannot be reached",
    // and each fault its own status.
    if (!ok && (s.BadReply() || s.IsSuccess()) && !stopped()) {
        if (s.BadReply() || s.error)
            result.status = TUVOHTTP_DAMAGED;
        else if (!s.done)
            result.status = TUVOHTTP_CUT;
        else
            result.status = TUVOHTTP_EMPTY;
    }
    if (!ok)
        return;
    result.body = s.body;
    result.size = s.size;
    result.error = false;
    s.body = nullptr;
}

void tuvohttp_download(unsigned n, const char *const *urls, HTTPResult *results,
                       POSTData *posts, const uint64_t *limits)
{
    std::lock_guard<std::mutex> lock(batch_mutex);
    parse_trusted();
    batch_cancel = request_cancel;
    batch_deadline = request_deadline;
    for (unsigned start = 0; start < n; start += MAX_SLOTS) {
        unsigned count = std::min(n - start, MAX_SLOTS);
        run_batch(count, urls + start, results + start, posts ? posts + start : nullptr,
                  limits ? limits + start : nullptr);
    }
    batch_cancel = nullptr;
    batch_deadline = 0.0;
}

HTTPResult tuvohttp_download(const char *url, POSTData *post)
{
    HTTPResult r;
    tuvohttp_download(1, &url, &r, post);
    return r;
}
