/*
 * Runs a Python HTTP(S) server as a child process and steers it through files in one directory.
 * The constructor makes the certificates, starts the child and reads the port of each listener
 * from its output; closing the child's input ends it. Tests write replies with set_routes, run
 * their transfers and read back what arrived with requests. Since set_routes also clears the log,
 * it has to come before the transfers it is meant for.
 */
#include "tlstestserver.h"

#include "objects/tuvo/tuvohttp.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace
{

const char *const tls_listeners[] = {"good",       "wrongname", "selfsigned", "expired",
                                     "notyet",     "clientauth", "rsa1024",   "untrusted"};
// Listeners of other kinds than one certificate each.
const char *const other_listeners[] = {"plain", "mute", "plaintext", "cutshake", "tls11"};

std::string json_text(const std::string &s)
{
    std::string out = "\"";
    char buf[8];
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            snprintf(buf, sizeof(buf), "\\u%04x", c);
            out += buf;
        }
    }
    return out + "\"";
}

// wait_for, hold, fill and parts are written only when set, and chunked only together with fill.
std::string json_reply(const Reply &r)
{
    std::ostringstream o;
    o << "{\"status\": " << r.status << ", \"body\": " << json_text(r.body)
      << ", \"delay\": " << r.delay << ", \"gap\": " << r.gap
      << ", \"silent\": " << (r.silent ? "true" : "false");
    if (r.wait_for > 0)
        o << ", \"wait_for\": " << r.wait_for;
    o << ", \"headers\": {";
    for (size_t i = 0; i < r.headers.size(); i++)
        o << (i ? ", " : "") << json_text(r.headers[i].first) << ": "
          << json_text(r.headers[i].second);
    o << "}";
    if (r.hold > 0)
        o << ", \"hold\": " << r.hold;
    if (r.fill > 0)
        o << ", \"fill\": " << r.fill << ", \"chunked\": " << (r.chunked ? "true" : "false");
    if (!r.parts.empty()) {
        o << ", \"parts\": [";
        for (size_t i = 0; i < r.parts.size(); i++)
            o << (i ? ", " : "") << json_text(r.parts[i]);
        o << "]";
    }
    o << "}";
    return o.str();
}

} // namespace

Reply raw_reply(std::vector<std::string> parts, double gap)
{
    Reply r;
    r.parts = std::move(parts);
    r.gap = gap;
    return r;
}

Reply silent_reply()
{
    Reply r;
    r.silent = true;
    return r;
}

Reply body_reply(const std::string &body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

// Started by the first call and stopped when the program exits, so all tests share one child.
TlsTestServer &TlsTestServer::get()
{
    static TlsTestServer server;
    return server;
}

TlsTestServer::TlsTestServer()
{
    std::string certs = dir.file("certs");
    std::string cmd = std::string(WUVOLO_SOURCE_DIR "/tools/make-test-certs.sh ") + certs;
    if (system(cmd.c_str()) != 0) {
        ADD_FAILURE() << "making the test certificates failed";
        return;
    }
    ca = read_whole_file(certs + "/ca.crt");
    std::vector<std::string> args = {"python3",
                                     WUVOLO_SOURCE_DIR "/tests/base/objects/tuvo/tls_server.py",
                                     dir.path()};
    for (const char *name : tls_listeners)
        args.push_back(std::string(name) + "=" + certs + "/" + name + ".crt:" + certs + "/" +
                       name + ".key");
    for (const char *kind : {"plain", "mute", "plaintext", "cutshake"})
        args.push_back(std::string(kind) + "=" + kind);
    // Uses the good certificate, so only the protocol version can make a client refuse.
    args.push_back("tls11=" + certs + "/good.crt:" + certs + "/good.key:tls1.1");

    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0)
        std::abort();
    pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        // The child must not keep the writing end of its own input, or it would never see the end
        // of file that stops it.
        close(in_pipe[1]);
        close(out_pipe[0]);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("python3", argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    // Without this the parent would hold a writer open itself, and fgets would wait for ever if
    // the child died early.
    close(out_pipe[1]);
    to_server = in_pipe[1];
    FILE *from = fdopen(out_pipe[0], "r");
    char line[256];
    while (fgets(line, sizeof(line), from) != nullptr) {
        char name[64];
        int p;
        // A line such as "good 4433" fills both fields; "ready" is one word and falls through to
        // the test that ends the loop.
        if (sscanf(line, "%63s %d", name, &p) == 2)
            ports[name] = p;
        else if (std::string(line).rfind("ready", 0) == 0)
            break;
    }
    fclose(from);
    // One port is expected for each name in the two lists, so a kind added to other_listeners also
    // needs its argument above.
    if (ports.size() != sizeof(tls_listeners) / sizeof(tls_listeners[0]) +
                            sizeof(other_listeners) / sizeof(other_listeners[0]))
        ADD_FAILURE() << "the test server did not start";
}

TlsTestServer::~TlsTestServer()
{
    // Closing its input ends the server.
    if (to_server != -1)
        close(to_server);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
}

int TlsTestServer::port(const std::string &listener) const
{
    auto it = ports.find(listener);
    return it == ports.end() ? 0 : it->second;
}

std::string TlsTestServer::host(const std::string &listener) const
{
    return "localhost:" + std::to_string(port(listener));
}

std::string TlsTestServer::url(const std::string &resource, const std::string &listener) const
{
    return (listener == "plain" ? "http://" : "https://") + host(listener) + resource;
}

void TlsTestServer::set_routes(const std::map<std::string, Reply> &routes)
{
    std::string json = "{";
    bool first = true;
    for (const auto &r : routes) {
        json += (first ? "" : ", ") + json_text(r.first) + ": " + json_reply(r.second);
        first = false;
    }
    json += "}";
    std::string tmp = dir.file("routes.tmp");
    {
        std::ofstream f(tmp, std::ios::binary);
        f << json;
    }
    // The block above has closed the file, so it is complete before the rename puts it in place in
    // one step; the server cannot read half of it.
    rename(tmp.c_str(), dir.file("routes.json").c_str());
    remove(dir.file("requests.log").c_str());
}

std::vector<SeenRequest> TlsTestServer::requests() const
{
    std::vector<SeenRequest> out;
    std::ifstream log(dir.file("requests.log"));
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream in(line);
        int n;
        SeenRequest r;
        // n is the number of the file that holds the request's raw bytes. Lines that do not parse
        // are skipped.
        if (!(in >> n >> r.method >> r.resource >> r.active))
            continue;
        r.raw = read_whole_file(dir.file("req" + std::to_string(n) + ".bin"));
        out.push_back(r);
    }
    return out;
}

TrustTestCA::TrustTestCA()
{
    tuvohttp_set_ca_bundle(TlsTestServer::get().ca_pem());
}

TrustTestCA::~TrustTestCA()
{
    tuvohttp_set_ca_bundle("");
    tuvohttp_timeout = 15;
}

std::string zlib_compress(const std::string &s)
{
    // compressBound gives the worst-case size for the buffer; compress then sets n to the bytes
    // used, and resize drops the rest.
    uLongf n = compressBound(s.size());
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef *>(&out[0]), &n,
             reinterpret_cast<const Bytef *>(s.data()), s.size());
    out.resize(n);
    return out;
}
