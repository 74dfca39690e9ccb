// The four level-sharing requests the worker runs for a command (upload,
// list, download, report) against the service host, and everything they
// exchange with it: the multipart upload with its ZIP archive, the record
// format of replies, inflating and filtering downloaded files, and the error
// keys the menus show. Runs on the worker thread.
//
// Everything the server sends is checked before it is used: file URL
// prefixes must be "https://" + the service host + "/", thumbnails are named
// only by plain ids in a folder of their own, an upload id must be a short
// printable text, and bodies and inflated files are bounded.
#ifndef QUILLRUN_TUVO_PROTOCOL_H
#define QUILLRUN_TUVO_PROTOCOL_H

#include "quilhttp.h"
#include "tuvo_commands.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The service host ("name" or "name:port"). Empty, the default: not set up,
// and every request fails with "networkerror". A name with other bytes than
// letters, digits, '.', '-' and one ":port" is refused.
bool tuvo_set_service_host(const std::string &host);
std::string tuvo_service_host();

// The folder under a list's thumbnail folder that holds its thumbnails.
extern const char *const TUVO_THUMB_SUBFOLDER;
// At most this many records of a list reply are kept: one page.
const size_t TUVO_MAX_LIST_RECORDS = 32;
// The most bytes a thumbnail may have (the game's are about 20 KB); a longer
// one is refused as soon as it shows and nothing of it is written.
const size_t TUVO_MAX_THUMBNAIL_BYTES = 256 * 1024;

// The most bytes a record's text (name, author, difficulty, description)
// keeps, cut at a whole character: a caption, a history entry and a level
// file take it whole.
const size_t TUVO_MAX_RECORD_TEXT = 200;

const std::string &tuvo_error_key(int status);
// The key of the latest failed transfer; "networkerror" at first.
extern std::string last_http_error;

void process_download(DownloadCommand &cmd);
void process_upload(UploadCommand &cmd);
void process_list_levels(ListCommand &cmd);
void process_report(ReportCommand &cmd);

// Checks on texts that go into URLs, file names, level files and scripts.
bool tuvo_valid_level_code(const std::string &code);
bool tuvo_valid_thumbnail_id(const std::string &id);
bool tuvo_valid_upload_id(const std::string &id);

// A filter may change the bytes of a downloaded file in place.
typedef void (*TuvoFileFilter)(char *data, size_t size);
struct TuvoFile {
    std::string url, path;
    bool inflate = false;
    TuvoFileFilter filter = nullptr;
    uint64_t max_bytes = quilhttp::MAX_BODY_BYTES; // of the body as it comes
    // A picture: missing or not a PNG, it fails with "nothumbnail".
    bool picture = false;
};
// One batch; true when every file was stored. Each file replaces its target
// whole or not at all. together: the files are one level, stored only when
// every one of them came and checked out, and then all at once; a failure
// leaves every target as it was.
bool download_files(const std::vector<TuvoFile> &files, bool together);

// Parses one record from text at pos into info; returns the position after it.
// Each text loses its control characters and is cut to TUVO_MAX_RECORD_TEXT.
size_t parse_meta_single(const std::string &text, size_t pos, LevelInfo &info);
void ld_profanity(char *data, size_t size);
// A zlib stream inflated to at most 16 MiB; false for anything else.
bool tuvo_inflate(const char *data, size_t size, std::string &out);
// The upload archive and body; false when the body cannot be built safely.
bool add_file_to_zip(void *archive, const char *entry, const std::string &path,
                     std::vector<std::string> &keep);
bool tuvo_build_upload_zip(const std::string &data_path, const std::string &map_path,
                           std::string &out);
bool tuvo_build_upload_body(const std::string &name, const std::string &author,
                            const std::string &difficulty, const std::string &zip,
                            std::string &out);
extern const char *const TUVO_UPLOAD_CONTENT_TYPE;

#endif
