/*
 * Carries out the level-sharing requests: upload, download, list and report. The process functions
 * build their URL with service_url, send it through fetch and end by calling the command's finish
 * once, with an error key on failure. File URLs are built on a prefix from the reply, once
 * own_prefix has accepted it, and download_files prepares the contents in memory before anything
 * is written. A service host has to be set first, or requests fail as "networkerror". The host is
 * guarded by a mutex; last_http_error and the profanity cache are not, so requests must not run
 * side by side.
 */
#include "tuvo_protocol.h"

#include "fileops.h"
#include "pathguard.h"
#include "platform.h"
#include "quillog.h"
#include "tuvo_profanity.h"
#include "tuvohttp.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

const char *const TUVO_THUMB_SUBFOLDER = "thumbs";
const char *const TUVO_UPLOAD_CONTENT_TYPE =
    "multipart/form-data; boundary=WrbKitFormBoundaryXtRo8bh7ZpnTrTwd";
// Keeps the key of the latest failure; a transfer that succeeds does not clear it.
std::string last_http_error = "networkerror";

namespace
{

// Has to be the same text as in TUVO_UPLOAD_CONTENT_TYPE, since the header tells the server which
// separator to look for in the body.
const char *const BOUNDARY = "WrbKitFormBoundaryXtRo8bh7ZpnTrTwd";
const size_t MAX_FILE_URL = 255;
const size_t MAX_THUMB_PATH = 4095;

// Guards service_host. tuvo_service_host returns a copy, so no caller holds a reference into the
// string while it is being replaced.
std::mutex host_mutex;
std::string service_host;

bool is_alnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "https://" + host + path, or "" when no host is set.
std::string service_url(const std::string &path)
{
    std::string host = tuvo_service_host();
    if (host.empty()) {
        quillog_line("Level sharing: no service host is set");
        return std::string();
    }
    return "https://" + host + path;
}

std::string encoded(const std::string &s)
{
    std::string out;
    quilhttp::URLEncode(s, out);
    return out;
}

// A prefix for file URLs from the server: our own host only.
bool own_prefix(const std::string &prefix)
{
    std::string host = tuvo_service_host();
    // The closing slash matters: with the host "a.b", a prefix on "a.b.c" fails at the character
    // after the host name.
    std::string want = "https://" + host + "/";
    return !host.empty() && prefix.compare(0, want.size(), want) == 0 &&
           prefix.size() <= MAX_FILE_URL;
}

// One transfer; on failure the key goes to cmd's error and last_http_error.
bool fetch(const std::string &url, POSTData *post, std::string &body, std::string &key)
{
    // An empty URL is how service_url reports that no host is set.
    if (url.empty()) {
        key = "networkerror";
        return false;
    }
    HTTPResult r = tuvohttp_download(url.c_str(), post);
    // The body has to be freed here on failure as well as on success. On failure the caller's body
    // string stays as it was.
    if (r.error) {
        free(r.body);
        key = last_http_error = tuvo_error_key(r.status);
        return false;
    }
    body.assign(r.body, r.size);
    free(r.body);
    return true;
}

// A text of a multipart field: no CR, LF or other control bytes, and never
// the boundary.
std::string form_text(const std::string &s)
{
    std::string out;
    // Bytes from 0x80 up pass, so UTF-8 text survives.
    for (unsigned char c : s) {
        if (c >= 0x20 && c != 0x7f)
            out += static_cast<char>(c);
    }
    size_t at;
    // Repeated until none is left, because erasing one boundary can join the text around it into
    // another.
    while ((at = out.find(BOUNDARY)) != std::string::npos)
        out.erase(at, strlen(BOUNDARY));
    return out;
}

std::string line_at(const std::string &text, size_t &pos)
{
    // Without a newline the rest of the text is the line and pos goes to the end. From there
    // further calls return empty lines, which page_count_of rejects.
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos)
        nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl < text.size() ? nl + 1 : nl;
    return line;
}

// A record's text: no C0 or C1 control characters or DEL (they would show
// as boxes or reach an INI line), at most TUVO_MAX_RECORD_TEXT bytes, cut
// before a character's first byte.
std::string record_text(const std::string &in)
{
    std::string out;
    out.reserve(std::min(in.size(), TUVO_MAX_RECORD_TEXT));
    for (size_t i = 0; i < in.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x20 || c == 0x7f)
            continue;
        // In UTF-8 the C1 controls are the byte pairs c2 80 to c2 9f, so both bytes are dropped
        // together. Other characters starting with c2 are kept.
        if (c == 0xc2 && i + 1 < in.size() && static_cast<unsigned char>(in[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(in[i + 1]) <= 0x9f) {
            i++;
            continue;
        }
        out += static_cast<char>(c);
    }
    if (out.size() > TUVO_MAX_RECORD_TEXT) {
        size_t n = TUVO_MAX_RECORD_TEXT;
        // out[n] is the first byte to be dropped. If it continues a character, n steps back to
        // that character's first byte, so the whole character goes: a cut before the third byte of
        // three steps back twice.
        while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xc0) == 0x80)
            n--;
        out.resize(n);
    }
    return out;
}

bool is_png(const std::string &data)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // The signature alone is not enough; at least one byte has to follow it. Nothing beyond the
    // signature is examined.
    return data.size() > 8 && data.compare(0, 8, signature, 8) == 0;
}

// -1 when the line is no page count (the reply is malformed).
int page_count_of(const std::string &s)
{
    long long v = 0;
    if (s.empty())
        return -1;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
        // Stopping here keeps v far from overflow, however many digits the line has.
        if (v > 1000000)
            return 1000000;
    }
    return static_cast<int>(v);
}

void ld_filter(char *data, size_t size)
{
    ld_profanity(data, size);
}

} // namespace

// An empty host is accepted and switches the service off: service_url then returns an empty URL. A
// refused host leaves the previous one in force.
bool tuvo_set_service_host(const std::string &host)
{
    // Only the first colon splits. A second one lands in the port and fails the digit check there.
    size_t colon = host.find(':');
    std::string name = host.substr(0, colon);
    // "localhost." would be sent as it is and never match a certificate's
    // name, so every request would fail.
    bool ok = !name.empty() && name.back() != '.' && name.front() != '.' &&
              name.find("..") == std::string::npos;
    for (unsigned char c : name)
        ok = ok && (is_alnum(c) || c == '.' || c == '-');
    if (colon != std::string::npos) {
        std::string port = host.substr(colon + 1);
        // At most five digits reach atoi, so its result stays within int before the range test.
        ok = ok && !port.empty() && port.size() <= 5;
        for (unsigned char c : port)
            ok = ok && c >= '0' && c <= '9';
        ok = ok && std::atoi(port.c_str()) >= 1 && std::atoi(port.c_str()) <= 65535;
    }
    if (!host.empty() && !ok) {
        quillog_line("Level sharing: refused service host ", host);
        return false;
    }
    // A name whose last label is all digits is an address ("127.0.0.1",
    // "2130706433"): the certificate check matches host names only, so no
    // service given so could ever be reached.
    size_t label = name.rfind('.');
    std::string last = name.substr(label == std::string::npos ? 0 : label + 1);
    bool numeric = !last.empty();
    for (unsigned char c : last)
        numeric = numeric && c >= '0' && c <= '9';
    if (numeric) {
        quillog_line("Level sharing: refused service host ", host,
                     ": an IP address; give the host name its certificate names");
        return false;
    }
    std::lock_guard<std::mutex> lock(host_mutex);
    service_host = host;
    return true;
}

std::string tuvo_service_host()
{
    std::lock_guard<std::mutex> lock(host_mutex);
    return service_host;
}

// Maps a transfer's status to the key of the message for the player. The strings are static, so
// the returned reference stays valid.
const std::string &tuvo_error_key(int status)
{
    static const std::string timeout = "timeout", usagelimit = "usagelimit",
                             invalid = "invalid", spriteerror = "spriteerror",
                             networkerror = "networkerror", toolarge = "toolarge",
                             damaged = "damaged", untrusted = "untrusted", cut = "cut",
                             empty = "empty", notfound = "notfound", refused = "refused",
                             unavailable = "unavailable";
    switch (status) {
    case TUVOHTTP_CUT:
        return cut;
    case TUVOHTTP_EMPTY:
        return empty;
    case TUVOHTTP_UNTRUSTED:
        return untrusted;
    case TUVOHTTP_DAMAGED:
        return damaged;
    case 413:
        return toolarge;
    case 408:
        return timeout;
    case 429:
        return usagelimit;
    case 500:
        return invalid;
    case 512:
        return spriteerror;
    case 404:
        return notfound;
    case 502:
    case 503:
    case 504:
        return unavailable;
    // So 403 gives "refused", while a status outside 400 to 599 without a case of its own gives
    // "networkerror".
    default:
        // A service that answered with a refusal of its own was reached.
        return status >= 400 && status <= 599 ? refused : networkerror;
    }
}

// Exactly nine letters, digits or hyphens. process_download puts the code into file URLs without
// encoding it, so a slash, dot or question mark must not get through.
bool tuvo_valid_level_code(const std::string &code)
{
    if (code.size() != 9)
        return false;
    for (unsigned char c : code) {
        if (!is_alnum(c) && c != '-')
            return false;
    }
    return true;
}

// The id becomes a file name, so neither dots nor slashes are allowed: no id can climb out of the
// thumbnail folder or bring its own extension.
bool tuvo_valid_thumbnail_id(const std::string &id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (unsigned char c : id) {
        if (!is_alnum(c) && c != '-' && c != '_')
            return false;
    }
    return true;
}

// Printable ASCII, spaces included, without the brackets and the equals sign that give an INI line
// its structure. Thumbnail ids and level codes follow stricter rules.
bool tuvo_valid_upload_id(const std::string &id)
{
    if (id.empty() || id.size() > 32)
        return false;
    for (unsigned char c : id) {
        if (c < 0x20 || c >= 0x7f || c == '[' || c == ']' || c == '=')
            return false;
    }
    return true;
}

// Reads one record of keys and values that alternate, separated by byte 1; a newline after a value
// ends it. Returns where the next record starts, or the text's size at the end. From any pos
// before the end the result is larger than pos, and the loop in process_list_levels depends on
// that to finish. Unknown keys are skipped, and a repeated key overwrites the earlier value.
size_t parse_meta_single(const std::string &text, size_t pos, LevelInfo &info)
{
    for (;;) {
        size_t key_end = text.find_first_of("\x01\n", pos);
        if (key_end == std::string::npos)
            key_end = text.size();
        std::string key = text.substr(pos, key_end - pos);
        size_t value_end = key_end;
        std::string value;
        if (key_end < text.size()) {
            value_end = text.find_first_of("\x01\n", key_end + 1);
            if (value_end == std::string::npos)
                value_end = text.size();
            value = text.substr(key_end + 1, value_end - key_end - 1);
        }
        // The id is checked as it came (a code, a plain thumbnail name):
        // cut or cleaned it could name another level.
        if (key == "id")
            info.id = value;
        else if (key == "name")
            info.name = record_text(value);
        else if (key == "author")
            info.author = record_text(value);
        else if (key == "difficulty")
            info.difficulty = record_text(value);
        else if (key == "desc")
            info.desc = record_text(value);
        if (value_end < text.size() && text[value_end] == '\x01') {
            pos = value_end + 1;
            continue;
        }
        return value_end < text.size() ? value_end + 1 : text.size();
    }
}

// Filters the values of a level's key=value lines inside the buffer. Nothing may change length
// here, since the offsets of the lines still to come are counted in the same bytes.
void ld_profanity(char *data, size_t size)
{
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && data[end] != '\n')
            end++;
        size_t a = start, b = end;
        while (a < b && space(data[a]))
            a++;
        while (b > a && space(data[b - 1]))
            b--;
        // The first equals sign splits the line; later ones belong to the value. A line without
        // one is left alone.
        const char *eq = static_cast<const char *>(memchr(data + a, '=', b - a));
        if (eq != nullptr) {
            size_t k_end = static_cast<size_t>(eq - data);
            while (k_end > a && space(data[k_end - 1]))
                k_end--;
            std::string key(data + a, k_end - a);
            // Besides the named keys, a key that ends in "data" with something before it is
            // filtered: "1data" is, plain "data" is not.
            bool wanted = key == "name" || key == "author" || key == "difficulty" ||
                          key == "subtitle" ||
                          (key.size() >= 5 && key.compare(key.size() - 4, 4, "data") == 0);
            size_t v = static_cast<size_t>(eq - data) + 1;
            while (v < b && space(data[v]))
                v++;
            if (wanted && v < b) {
                std::string value(data + v, b - v);
                std::string out = get_profanity(value).output;
                // The filter keeps the length already; the resize guarantees that the memcpy below
                // reads exactly as many bytes as it replaces.
                out.resize(value.size(), ' ');
                memcpy(data + v, out.data(), value.size());
            }
        }
        start = end + 1;
    }
}

// Unpacks one zlib stream into out. The buffer starts at 128 bytes and doubles up to
// MAX_BODY_BYTES, so a small download cannot grow without limit. On failure out is left empty.
bool tuvo_inflate(const char *data, size_t size, std::string &out)
{
    z_stream z;
    memset(&z, 0, sizeof(z));
    if (inflateInit(&z) != Z_OK)
        return false;
    out.assign(128, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = static_cast<uInt>(size);
    size_t have = 0;
    int r = Z_OK;
    while (r == Z_OK) {
        // A full buffer whose stream has not ended is enlarged, or the call fails when the cap is
        // reached. The error code set here only serves the check after the loop.
        if (have == out.size()) {
            if (out.size() >= quilhttp::MAX_BODY_BYTES) {
                r = Z_BUF_ERROR;
                break;
            }
            out.resize(std::min(out.size() * 2, quilhttp::MAX_BODY_BYTES));
        }
        // Output continues after what is already there. The pointer is taken anew in each round
        // because resize may have moved the buffer.
        z.next_out = reinterpret_cast<Bytef *>(&out[have]);
        z.avail_out = static_cast<uInt>(out.size() - have);
        r = inflate(&z, Z_NO_FLUSH);
        have = out.size() - z.avail_out;
        if (r == Z_BUF_ERROR && z.avail_out != 0)
            break; // input ended before the stream did
        if (r == Z_BUF_ERROR)
            r = Z_OK;
    }
    inflateEnd(&z);
    out.resize(have);
    // Only a stream that reached its own end counts. A partial result is cleared, so no caller can
    // take it for a file.
    if (r != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

// Fetches all files in one call, then checks them in memory. With together set, one failure keeps
// everything off the disk; without it, good files are written one by one and the failed ones
// skipped. Returns true only if every file made it, and last_http_error holds the last failure
// met.
bool download_files(const std::vector<TuvoFile> &files, bool together)
{
    size_t n = files.size();
    if (n == 0)
        return true;
    // These pointers lead into the strings of files, which has to stay unchanged until the
    // transfer returns.
    std::vector<const char *> urls;
    std::vector<uint64_t> limits;
    for (const TuvoFile &f : files) {
        urls.push_back(f.url.c_str());
        limits.push_back(f.max_bytes);
    }
    std::vector<HTTPResult> results(n);
    tuvohttp_download(static_cast<unsigned>(n), urls.data(), results.data(), nullptr,
                      limits.data());
    // The checked contents, in file order; a failed file's stays empty.
    std::vector<std::string> data(n);
    bool all = true;
    for (size_t i = 0; i < n; i++) {
        HTTPResult &r = results[i];
        const TuvoFile &f = files[i];
        if (r.error) {
            free(r.body);
            // A picture the server does not have gets its own key, so the player is not told that
            // the level itself is missing.
            last_http_error = f.picture && r.status == 404 ? "nothumbnail"
                                                           : tuvo_error_key(r.status);
            all = false;
            continue;
        }
        bool ok = true;
        if (f.inflate) {
            ok = tuvo_inflate(r.body, r.size, data[i]);
            if (!ok) {
                quillog_line("Level sharing: could not inflate ", f.url);
                last_http_error = "damaged";
            }
        } else {
            data[i].assign(r.body, r.size);
        }
        free(r.body);
        // This looks at the contents after any inflating, and the empty check follows so that the
        // filter below has a first byte to point at.
        if (ok && f.picture && !is_png(data[i])) {
            quillog_line("Level sharing: ", f.url, " is no PNG picture");
            last_http_error = "nothumbnail";
            ok = false;
        }
        if (ok && data[i].empty()) {
            quillog_line("Level sharing: ", f.url, " came empty");
            last_http_error = "empty";
            ok = false;
        }
        if (!ok) {
            // Empty contents mark a failed file for the write loop below.
            data[i].clear();
            all = false;
            continue;
        }
        if (f.filter != nullptr)
            f.filter(&data[i][0], data[i].size());
    }
    if (together && !all) {
        quillog_line("Level sharing: the download failed; the files on disk are kept");
        return false;
    }
    std::vector<std::pair<std::string, std::string>> writes;
    std::vector<const TuvoFile *> written;
    for (size_t i = 0; i < n; i++) {
        if (data[i].empty())
            continue;
        writes.emplace_back(files[i].path, std::move(data[i]));
        written.push_back(&files[i]);
        if (together)
            continue;
        // When files stand alone each is written at once. A failed write takes the file off
        // written but does not stop the others.
        if (!File::replace_file(writes.back().first, writes.back().second)) {
            quillog_line("Level sharing: could not write ", files[i].path);
            written.pop_back();
            all = false;
        }
    }
    if (together && !File::replace_files(writes)) {
        quillog_line("Level sharing: could not write the level; the files on disk are kept");
        // The service answered whole: the disk, not the network, failed.
        last_http_error = "writeerror";
        return false;
    }
    // Only paths whose new contents are on disk are passed on, after the writing is done.
    for (const TuvoFile *f : written)
        tuvo_add_cache_clear(f->path);
    return all;
}

// Adds one file under the name entry. libzip does not copy the buffer but reads it when the
// archive is closed, so the bytes are put in keep, which the caller must hold until then.
bool add_file_to_zip(void *archive, const char *entry, const std::string &path,
                     std::vector<std::string> &keep)
{
    std::string bytes;
    if (!read_file(path.c_str(), bytes, true)) {
        quillog_line(path);
        return false;
    }
    keep.push_back(bytes);
    zip_t *za = static_cast<zip_t *>(archive);
    // The reference must stay good while more files are added. If keep had to grow, its strings
    // would move and the source could point at freed memory, so the caller reserves room for every
    // entry beforehand.
    const std::string &kept = keep.back();
    zip_source_t *src = zip_source_buffer(za, kept.data(), kept.size(), 0);
    if (src == nullptr)
        return false;
    zip_int64_t index = zip_file_add(za, entry, src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes over the source only when it succeeds; after a failure it is still
        // ours to free.
        zip_source_free(src);
        return false;
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    return true;
}

// Packs the two level files into an archive held in memory and copies its bytes to out.
bool tuvo_build_upload_zip(const std::string &data_path, const std::string &map_path,
                           std::string &out)
{
    out.clear();
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *mem = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (mem == nullptr) {
        zip_error_fini(&err);
        return false;
    }
    zip_t *za = zip_open_from_source(mem, ZIP_TRUNCATE, &err);
    zip_error_fini(&err);
    if (za == nullptr) {
        // A failed open leaves the source with us, while a successful one hands it to the archive.
        zip_source_free(mem);
        return false;
    }
    // The archive's bytes stay in mem after zip_close.
    zip_source_keep(mem);
    // The entries' bytes must live until the archive is written.
    std::vector<std::string> keep;
    // One place for each of the two entries below; a third entry needs a larger number.
    keep.reserve(2);
    add_file_to_zip(za, "level.ld", data_path, keep);
    add_file_to_zip(za, "level.l", map_path, keep);
    bool ok = zip_close(za) == 0;
    // A failed zip_close leaves the archive open, so it has to be discarded to release it.
    if (!ok)
        zip_discard(za);
    // The archive has been written into mem by now and is read back in pieces of 64 KiB.
    if (ok && zip_source_open(mem) == 0) {
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_source_read(mem, buf, sizeof(buf))) > 0)
            out.append(buf, static_cast<size_t>(n));
        zip_source_close(mem);
    }
    // Gives up the reference taken by zip_source_keep, whether the close succeeded or not.
    zip_source_free(mem);
    return ok;
}

// Builds the multipart form: three text fields, then the archive. Text fields lose a boundary in
// form_text, but cutting bytes out of the archive would damage it, so there the whole upload is
// turned down.
bool tuvo_build_upload_body(const std::string &name, const std::string &author,
                            const std::string &difficulty, const std::string &zip,
                            std::string &out)
{
    // A boundary inside the archive would end the form early.
    if (zip.find(BOUNDARY) != std::string::npos)
        return false;
    const std::string sep = std::string("--") + BOUNDARY + "\r\n";
    auto field = [&](const char *field_name, const std::string &value) {
        out += sep;
        out += std::string("Content-Disposition: form-data; name=\"") + field_name +
               "\"\r\n\r\n";
        out += form_text(value) + "\r\n";
    };
    out.clear();
    field("name", name);
    field("author", author);
    field("difficulty", difficulty);
    out += sep;
    out += "Content-Disposition: form-data; name=\"file\"; filename=\"file\"\r\n\r\n";
    out += zip + "\r\n";
    // The two hyphens after the boundary mark the end of the form; the separators before the parts
    // lack them.
    out += std::string("--") + BOUNDARY + "--\r\n";
    return true;
}

// Packs the level, posts it and takes the reply as the new level's id. level_id is stored before
// finish reports success.
void process_upload(UploadCommand &cmd)
{
    std::string zip, body, key, reply;
    if (!tuvo_build_upload_zip(cmd.data_path, cmd.map_path, zip))
        zip.clear();
    if (!tuvo_build_upload_body(cmd.name, cmd.author, cmd.difficulty, zip, body)) {
        quillog_line("Level sharing: the upload archive holds the form boundary");
        cmd.finish(false, "invalid");
        return;
    }
    POSTData post{TUVO_UPLOAD_CONTENT_TYPE, body};
    if (!fetch(service_url("/prod/upload_level"), &post, reply, key)) {
        cmd.finish(false, key);
        return;
    }
    // The id goes into a level file, a script and the clipboard.
    if (!tuvo_valid_upload_id(reply)) {
        quillog_line("Level sharing: refused an upload id from the server");
        cmd.finish(false, "invalid");
        return;
    }
    cmd.level_id = reply;
    cmd.finish(true);
}

// Fetches the level's record first and its files second. The code is checked before it enters any
// URL, and the reply's prefix before any file is requested.
void process_download(DownloadCommand &cmd)
{
    if (!tuvo_valid_level_code(cmd.code)) {
        cmd.finish(false, "invalid");
        return;
    }
    std::string body, key;
    if (!fetch(service_url("/prod/get_level?level=" + encoded(cmd.code)), nullptr, body,
               key)) {
        cmd.finish(false, key);
        return;
    }
    size_t pos = 0;
    std::string prefix = line_at(body, pos);
    parse_meta_single(body, pos, cmd.info);
    LevelInfo &info = cmd.info;
    // The result lives in a cache of one entry, so each text is copied out before the next call
    // replaces it.
    info.name = get_profanity(info.name).output;
    info.author = get_profanity(info.author).output;
    info.difficulty = get_profanity(info.difficulty).output;
    info.desc = get_profanity(info.desc).output;
    // The filter keeps lengths, so an empty name or author here was missing or blank in the reply,
    // which then describes no level.
    if (info.name.empty() || info.author.empty()) {
        cmd.finish(false, "invalid");
        return;
    }
    if (!own_prefix(prefix)) {
        quillog_line("Level sharing: refused a file prefix from the server");
        cmd.finish(false, "invalid");
        return;
    }
    // For the code "ABCD-1234" the names are ABCD-1234.l, .ld and .png. The first two arrive
    // compressed, and ld_filter sees the .ld text after inflating; the picture is taken as it is,
    // with a size limit and the PNG check.
    std::vector<TuvoFile> files(3);
    files[0] = {prefix + cmd.code + ".l", cmd.map_path, true, nullptr};
    files[1] = {prefix + cmd.code + ".ld", cmd.data_path, true, ld_filter};
    files[2] = {prefix + cmd.code + ".png", cmd.thumb_path, false, nullptr,
                TUVO_MAX_THUMBNAIL_BYTES, true};
    // All three or none: a level is never left half new. A failure names
    // its own cause, never an earlier request's.
    last_http_error = "networkerror";
    if (download_files(files, true))
        cmd.finish(true);
    else
        cmd.finish(false, last_http_error);
}

// Reads one page of levels: the reply's first line is the prefix for thumbnails, the second the
// number of pages, and the records follow.
void process_list_levels(ListCommand &cmd)
{
    std::string body, key;
    std::string path = "/prod/list_levels2?category=" + encoded(cmd.category) +
                       "&page=" + std::to_string(cmd.page);
    if (!fetch(service_url(path), nullptr, body, key)) {
        cmd.finish(false, key);
        return;
    }
    size_t pos = 0;
    std::string prefix = line_at(body, pos);
    cmd.page_count = page_count_of(line_at(body, pos));
    // A reply without its two lines, or with a page count that is none, is
    // no page: it fails as a damaged answer, not as an empty page.
    if (cmd.page_count < 0) {
        quillog_line("Level sharing: the list reply is malformed (no page count)");
        cmd.finish(false, "damaged");
        return;
    }
    size_t dropped = 0;
    while (pos < body.size()) {
        // Records past the limit are still parsed, into a throwaway, because only parsing finds
        // where the next one begins and how many were dropped.
        if (cmd.levels.size() < TUVO_MAX_LIST_RECORDS) {
            cmd.levels.emplace_back();
            pos = parse_meta_single(body, pos, cmd.levels.back());
        } else {
            LevelInfo past;
            pos = parse_meta_single(body, pos, past);
            dropped++;
        }
    }
    if (dropped > 0)
        quillog_line("Level sharing: a list reply held ", dropped, " records past a page of ",
                     TUVO_MAX_LIST_RECORDS, "; they were dropped");
    bool prefix_ok = own_prefix(prefix);
    if (!prefix_ok)
        quillog_line("Level sharing: refused a thumbnail prefix from the server");
    // Thumbnails live in a folder of their own, named only by plain ids, so
    // no id can reach another file.
    std::string folder = cmd.thumb_folder + "/" + TUVO_THUMB_SUBFOLDER;
    if (prefix_ok && !cmd.levels.empty())
        platform_create_directories(folder);
    std::vector<TuvoFile> files;
    for (LevelInfo &info : cmd.levels) {
        std::string file;
        // A level that fails a test here stays in the list, just without a thumbnail path.
        if (!prefix_ok || !tuvo_valid_thumbnail_id(info.id) ||
            !guarded_join(folder, info.id + ".png", file, "Level sharing thumbnail"))
            continue;
        std::string url = prefix + info.id + ".png";
        if (file.size() > MAX_THUMB_PATH || url.size() > MAX_FILE_URL)
            continue;
        // The path is set before the download, so it can name a file that did not arrive.
        info.thumbnail = file;
        files.push_back({url, file, false, nullptr, TUVO_MAX_THUMBNAIL_BYTES});
    }
    // The result is not used: the list itself is complete, and a missing picture is no reason to
    // fail the page.
    download_files(files, false);
    cmd.finish(true);
}

// Reports a level by its code. The reply's text is ignored; a transfer without an error counts as
// success.
void process_report(ReportCommand &cmd)
{
    if (!tuvo_valid_level_code(cmd.code)) {
        cmd.finish(false, "invalid");
        return;
    }
    std::string body, key;
    if (!fetch(service_url("/prod/report_level?level=" + encoded(cmd.code)), nullptr, body,
               key)) {
        cmd.finish(false, key);
        return;
    }
    cmd.finish(true);
}
