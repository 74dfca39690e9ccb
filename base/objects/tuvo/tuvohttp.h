// Parallel HTTPS transfers for level sharing: a batch of URLs fetched on up
// to 16 threads into an array of results. Every transfer goes over TLS with a
// verified certificate, is bounded by the time-out setting from connect to
// the last byte, and succeeds only with a 2xx status and a non-empty body.
#ifndef QUILLRUN_TUVOHTTP_H
#define QUILLRUN_TUVOHTTP_H

#include "quilhttp.h"

#include <atomic>
#include <cstdint>
#include <string>

// Statuses of the client's own: the peer's certificate was refused; a 2xx
// reply came malformed or past its limit; it ended before it was whole; it
// was whole but empty.
const int TUVOHTTP_UNTRUSTED = -1;
const int TUVOHTTP_DAMAGED = -2;
const int TUVOHTTP_CUT = -3;
const int TUVOHTTP_EMPTY = -4;

struct HTTPResult {
    int status;     // 408 after the client's own time-out, 0 without status line,
                    // or one of the client's own above
    char *body;     // NUL-terminated, malloc'd, owned by the caller; null on failure
    uint64_t size;  // body bytes without the NUL
    bool error;
};

struct POSTData {
    std::string content_type;
    std::string body;
};

// Seconds allowed for one transfer, from its connect to its last byte.
extern std::atomic<int> tuvohttp_timeout;

// Transfers n URLs into results[0..n-1]; posts is null or n bodies; limits is
// null or the most body bytes each reply may have (a longer one fails as soon
// as it shows, and is logged; at most quilhttp::MAX_BODY_BYTES). Returns when
// all have ended. Batches of more than 32 run 32 at a time; batches from
// different threads run one after the other.
void tuvohttp_download(unsigned n, const char *const *urls, HTTPResult *results,
                       POSTData *posts, const uint64_t *limits = nullptr);
HTTPResult tuvohttp_download(const char *url, POSTData *post);
void tuvohttp_set_useragent(const char *text);
void tuvohttp_init();
void tuvohttp_deinit();
bool tuvohttp_ensure_network_available();
void download_worker(unsigned n, std::atomic<bool> *claimed, const char *const *urls,
                     HTTPResult *results, POSTData *posts, const uint64_t *limits = nullptr);
void download_worker_single(unsigned slot, const char *url, HTTPResult &result,
                            POSTData *post, uint64_t max_body = quilhttp::MAX_BODY_BYTES);

// Makes running and later transfers give up at their next wait (used at exit).
void tuvohttp_cancel_all(bool value);

// The bounds of the request the calling thread runs next, for every transfer
// of its batches: they give up when *cancel becomes true, and at deadline
// (on quilhttp::now()'s clock) if that comes before their own time-out.
// Null and 0 for none.
void tuvohttp_set_request_bounds(const std::atomic<bool> *cancel, double deadline);

// The trusted root certificates: the system's bundle
// ("/etc/ssl/certs/ca-certificates.crt") unless replaced. Tests replace it
// with their own CA (PEM text); an empty text goes back to the system's.
// The TLS contexts made so far are dropped. The bundle is parsed once, at the
// next batch, and shared by every context.
void tuvohttp_set_ca_bundle(const std::string &pem);
// The player's own certificate authorities: a PEM file read whole now. An
// empty path trusts the system's bundle; a file that cannot be read, or
// whose certificates do not all parse, is logged and the system's bundle is
// trusted instead (false).
bool tuvohttp_set_ca_file(const std::string &path);

// The game's download socket: the blocking download's body handling with a
// doubling buffer.
class DLSocket : public quilhttp::DLSocket
{
public:
    bool _OnOpen() override;
    uint64_t _NextCapacity(unsigned added) override;
};

#endif
