// Level sharing end to end: requests queued through TuvoImpl, run by the
// worker against the scripted server, and reported through the extension
// object's update ticks.
#include "tlstestserver.h"

#include "collision.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_profanity.h"
#include "objects/tuvo/tuvo_protocol.h"
#include "objects/tuvo/tuvo_worker.h"
#include "objects/tuvo/tuvohttp.h"

#include <gtest/gtest.h>

#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <dirent.h>
#include <functional>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{


// The status keeps the default of Reply, which the client takes as success.
Reply ok(const std::string &body)
{
    Reply r;
    r.body = body;
    return r;
}

// A thumbnail as the client takes one: it starts as a PNG file does.
std::string png(const std::string &rest)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR" + rest;
}

// The body is not empty, so a failure in a test comes from the status code and cannot be mistaken
// for the "empty" result.
Reply status(int code)
{
    Reply r;
    r.status = code;
    r.body = "x";
    return r;
}

// Every file under dir, relative, sorted.
void list_files(const std::string &dir, const std::string &rel, std::set<std::string> &out)
{
    // A folder that cannot be opened adds nothing, so a missing folder and an empty one give the
    // same answer.
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = dir + "/" + name;
        // The entry type describes the link itself, so a symbolic link is listed by its name and
        // never followed. The thumbnail test relies on this for its planted link.
        if (e->d_type == DT_DIR)
            list_files(path, rel + name + "/", out);
        else
            out.insert(rel + name);
    }
    closedir(d);
}

// Tests compare the whole set, so an unexpected extra file, such as a temporary left behind, fails
// them just as a missing one does.
std::set<std::string> files_in(const std::string &dir)
{
    std::set<std::string> out;
    list_files(dir, "", out);
    return out;
}

// Reads the archive from memory into a map of entry name to content. An archive that cannot be
// opened gives an empty map, which then fails the caller's comparison.
std::map<std::string, std::string> unzip(const std::string &bytes)
{
    std::map<std::string, std::string> out;
    zip_error_t err;
    zip_error_init(&err);
    // The 0 leaves the buffer with the caller. libzip reads from it in place, so bytes has to stay
    // alive until the archive is closed.
    zip_source_t *src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    zip_t *za = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    zip_error_fini(&err);
    if (za == nullptr) {
        // Opening takes over the source only when it succeeds. After a failure it still belongs to
        // this function and must be freed here.
        if (src)
            zip_source_free(src);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); i++) {
        zip_stat_t st;
        zip_stat_index(za, i, 0, &st);
        // The size is the uncompressed one, so the buffer has room for the complete entry.
        std::string data(st.size, '\0');
        zip_file_t *f = zip_fopen_index(za, i, 0);
        zip_fread(f, &data[0], st.size);
        zip_fclose(f);
        // The name points into memory of the archive. Using it as a key copies it, so the map
        // stays valid after zip_close.
        out[st.name] = data;
    }
    zip_close(za);
    return out;
}

// The server, the worker, the service host and the last results outlive a single test. The
// constructor points the host at the test server, and the destructor puts the shared state back so
// that tests do not depend on their order.
class Sharing : public ::testing::Test
{
protected:
    Sharing()
    {
        tuvo_set_service_host(server.host());
        // The object is built in memory taken from its pool, so it is given back with dealloc and
        // never with delete.
        obj = new (TuvoObject::pool.alloc()) TuvoObject(0, 0, 318);
    }
    ~Sharing() override
    {
        obj->dealloc();
        // The worker is stopped before its leftover commands are discarded, so it cannot be
        // working on one meanwhile. Members are destroyed after this body, so the scratch folder
        // is still there while the worker finishes.
        tuvo_stop_worker(10.0);
        tuvo_discard_commands();
        tuvo_set_service_host("");
        // These globals hold the latest error and filter result. Left as they are, they would
        // answer the getters of the next test.
        last_http_error = "networkerror";
        last_profanity_res = ProfanityResult();
    }

    // Ticks until a command is reported (at most ~20 s); returns the ticks.
    int tick_until_reported()
    {
        for (int i = 0; i < 2000; i++) {
            obj->update();
            // "(no error)" means that no command is being reported in this tick. A reported
            // success has the empty string instead, so this test catches successes and failures
            // alike.
            if (obj->tuvo.GetError() != "(no error)")
                return i + 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // This marks the test as failed without leaving it, so the checks after the call still run
        // and show what state was reached.
        ADD_FAILURE() << "nothing reported";
        return -1;
    }

    // The first line of a level or list reply is this address. File addresses are made by adding
    // the code or id and an ending, as in prefix + "ABCDE-123" + ".l".
    std::string prefix() const { return server.url("/files/"); }

    TlsTestServer &server = TlsTestServer::get();
    TrustTestCA trust;
    ScratchDir dir;
    TuvoObject *obj;
    TuvoImpl &tuvo() { return obj->tuvo; }
};

} // namespace

// With no result at hand the getters fall back to fixed answers: empty text, a count of 0, and -1
// for the old difficulty, where 0 would already mean "Hard".
TEST_F(Sharing, NothingReportedGivesNeutralAnswers)
{
    obj->update();
    EXPECT_EQ(tuvo().GetError(), "(no error)");
    EXPECT_FALSE(tuvo().LevelDownloadCompleted());
    EXPECT_FALSE(tuvo().LevelListRetrieved());
    EXPECT_EQ(tuvo().GetLevelListCount(), 0);
    EXPECT_EQ(tuvo().GetLevelListID(0), "");
    EXPECT_EQ(tuvo().GetDownloadedLevelDifficultyOld(), -1);
    // The word comes back unmasked and uncounted, although the same word is masked in a downloaded
    // level's name.
    EXPECT_EQ(tuvo().ApplyProfanityFilter("fuck"), "fuck");
    EXPECT_EQ(tuvo().ProfanityHitCount("fuck"), 0);
    EXPECT_EQ(obj->width, 1000);
    // Flags and type are packed into one number to check both at once: 0x609 is type 6 with flags
    // 9.
    EXPECT_EQ(obj->collision->flags | obj->collision->type << 8, 0x609);
}

TEST_F(Sharing, DownloadWritesFilteredFilesAndReportsForOneTick)
{
    const std::string code = "ABCDE-123";
    // The word stands in two lines on purpose. Only the value of name is masked, while the x line
    // must reach the disk unchanged.
    const std::string map = "MAPBYTES\x01\x02", data = "[general]\nname = Shit level\nx=fuck\n";
    // A record is a line of keys and values separated by \x01. Some literals are split because a
    // hex escape runs on through every hex digit: "\x01" followed directly by the F of the name
    // would be read as the single byte 0x1F.
    server.set_routes({
        {"/prod/get_level?level=" + code,
         ok(prefix() + "\nid\x01" + code + "\x01name\x01" "Fuck it\x01" "author\x01" "bob@home" +
            "\x01" "difficulty\x01Hard\x01" "desc\x01" "a {b}\n")},
        {"/files/" + code + ".l", ok(zlib_compress(map))},
        {"/files/" + code + ".ld", ok(zlib_compress(data))},
        {"/files/" + code + ".png", ok(png("DATA"))},
    });
    tuvo().DownloadLevel(code, dir.file("temp.l"), dir.file("temp.ld"), dir.file("temp.png"));
    tick_until_reported();
    EXPECT_TRUE(tuvo().LevelDownloadCompleted());
    EXPECT_FALSE(tuvo().LevelDownloadFailed());
    EXPECT_FALSE(tuvo().LevelUploadCompleted());
    // The empty string is a reported success, unlike the "(no error)" that returns a tick later.
    EXPECT_EQ(tuvo().GetError(), "");
    EXPECT_EQ(tuvo().GetDownloadedLevelName(), "???? it");
    // The '@' becomes '?', as it does in typed text.
    EXPECT_EQ(tuvo().GetDownloadedLevelAuthor(), "bob?home");
    EXPECT_EQ(tuvo().GetDownloadedLevelDifficulty(), "Hard");
    // The old interface gives the difficulty as a number, and "Hard" is 0.
    EXPECT_EQ(tuvo().GetDownloadedLevelDifficultyOld(), 0);
    EXPECT_EQ(read_whole_file(dir.file("temp.l")), map);
    EXPECT_EQ(read_whole_file(dir.file("temp.ld")), "[general]\nname = ???? level\nx=fuck\n");
    EXPECT_EQ(read_whole_file(dir.file("temp.png")), png("DATA"));
    obj->update();
    EXPECT_FALSE(tuvo().LevelDownloadCompleted()) << "reported for one tick only";
    EXPECT_EQ(tuvo().GetError(), "(no error)");
}

TEST_F(Sharing, UploadSendsTheLevelAsAZipInAMultipartForm)
{
    // The line break inside the map shows that the file travels as plain bytes, with no conversion
    // of line ends on the way into the archive.
    std::string map = dir.write("lvl.l", "map\r\nbytes"), data = dir.write("lvl.ld", "[general]\n");
    server.set_routes({{"/prod/upload_level", ok("NEWID-001")}});
    tuvo().UploadLevel(map, data, "Name\r\n", "Me", "Easy");
    tick_until_reported();
    EXPECT_TRUE(tuvo().LevelUploadCompleted());
    EXPECT_FALSE(tuvo().LevelDownloadCompleted());
    EXPECT_EQ(tuvo().GetUploadedLevelID(), "NEWID-001");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    const std::string &raw = seen[0].raw;
    EXPECT_NE(raw.find("Content-Type: " + std::string(TUVO_UPLOAD_CONTENT_TYPE)),
              std::string::npos);
    EXPECT_NE(raw.find("name=\"name\"\r\n\r\nName\r\n"), std::string::npos);
    const std::string file_head = "filename=\"file\"\r\n\r\n";
    // The archive starts right after the blank line that ends the part's header. It is cut out of
    // the raw request so that the bytes actually sent are unpacked.
    size_t at = raw.find(file_head);
    // The search runs from the end because the closing boundary is the last thing in the body. The
    // line break before the boundary belongs to it and not to the archive, so it is part of the
    // searched text.
    size_t end = raw.rfind("\r\n--WrbKitFormBoundaryXtRo8bh7ZpnTrTwd--\r\n");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    auto entries = unzip(raw.substr(at + file_head.size(), end - at - file_head.size()));
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"level.ld", "[general]\n"},
                                                            {"level.l", "map\r\nbytes"}}));

    // A map file that cannot be read is left out; the upload goes on.
    server.set_routes({{"/prod/upload_level", ok("NEWID-002")}});
    // The old interface passes the difficulty as a number, and 3 goes out as "Normal".
    tuvo().UploadLevelOld(dir.file("missing.l"), data, "n", "a", 3);
    tick_until_reported();
    EXPECT_TRUE(tuvo().LevelUploadCompleted());
    seen = server.requests();
    // One request again, although this is the second upload: setting the routes also starts the
    // server's record of requests anew.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].raw.find("name=\"difficulty\"\r\n\r\nNormal\r\n"), std::string::npos);
    at = seen[0].raw.find(file_head);
    end = seen[0].raw.rfind("\r\n--WrbKitFormBoundaryXtRo8bh7ZpnTrTwd--\r\n");
    entries = unzip(seen[0].raw.substr(at + file_head.size(), end - at - file_head.size()));
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.count("level.ld"), 1u);
}

TEST_F(Sharing, ListStoresThumbnailsOnlyUnderPlainIdsInTheirOwnFolder)
{
    // A list reply has the prefix in its first line, the number of pages in its second, and one
    // record in each line after that.
    std::string body = prefix() + "\n7\n";
    // The first five ids could lead out of the folder or name no file, and the last is too long
    // for a file name. "temp" is a plain id that would overwrite temp.png if thumbnails were
    // stored beside it.
    std::vector<std::string> ids = {"../x", "a/b", "..", "", "a\\b", "temp",
                                    std::string(300, 'q')};
    // Seven special ids and 33 ordinary ones make 40 records. The page keeps 32 of them, so
    // "lvl24" at index 31 is the last one kept.
    for (int i = 0; i < 33; i++)
        ids.push_back("lvl" + std::to_string(i));
    std::map<std::string, Reply> routes;
    for (const std::string &id : ids) {
        body += "id\x01" + id + "\x01name\x01N " + id + "\x01" "desc\x01" "fuck\n";
        // Refused ids get a working route too. If the client did ask for one, the fetch would
        // succeed and show up in the counts and files below.
        routes["/files/" + id + ".png"] = ok("png " + id);
    }
    // The category is encoded for the query: the blank becomes '+' and the '&' becomes %26, so it
    // cannot start another parameter.
    routes["/prod/list_levels2?category=featured+%26x&page=2"] = ok(body);
    server.set_routes(routes);
    dir.write("temp.png", "downloaded level");
    // A link in the thumbnail folder that leads out of it is not written.
    ASSERT_EQ(mkdir((dir.path() + "/thumbs").c_str(), 0755), 0);
    // The link points at the downloaded level's picture. Writing the thumbnail of lvl0 through it
    // would replace that picture, which is checked at the end.
    ASSERT_EQ(symlink("../temp.png", (dir.path() + "/thumbs/lvl0.png").c_str()), 0);
    LogCapture log;
    // The folder is passed with a slash at its end here, yet the reported paths contain a single
    // slash before "thumbs".
    tuvo().ListLevels("featured &x", 2, dir.path() + "/");
    tick_until_reported();
    ASSERT_TRUE(tuvo().LevelListRetrieved());
    EXPECT_EQ(tuvo().GetLevelListPageCount(), 7);
    // One page: the 8 records past 32 are dropped, and the log says so.
    ASSERT_EQ(tuvo().GetLevelListCount(), 32);
    EXPECT_TRUE(log.contains("held 8 records past a page of 32")) << log.text();
    EXPECT_TRUE(log.contains("Level sharing thumbnail: refused the name \"lvl0.png\""));
    std::set<std::string> want = {"temp.png", "thumbs/lvl0.png"};
    for (int i = 0; i < 32; i++) {
        const std::string &id = ids[static_cast<size_t>(i)];
        EXPECT_EQ(tuvo().GetLevelListID(i), id);
        EXPECT_EQ(tuvo().GetLevelListTagline(i), "fuck") << "the list is not filtered";
        // Indexes 0 to 4 and 6 are the refused ids and 5 is "temp". The name lvl0 is fine in
        // itself, but the link already in its place rules it out.
        bool plain = i >= 5 && i != 6 && id != "lvl0";
        EXPECT_EQ(tuvo().GetLevelListThumbnail(i),
                  plain ? dir.path() + "/thumbs/" + id + ".png" : "")
            << id;
        if (plain) {
            want.insert("thumbs/" + id + ".png");
            EXPECT_EQ(read_whole_file(dir.path() + "/thumbs/" + id + ".png"), "png " + id);
        }
    }
    EXPECT_EQ(tuvo().GetLevelListID(32), "");
    EXPECT_EQ(files_in(dir.path()), want) << "nothing written outside the thumbnail folder";
    EXPECT_EQ(read_whole_file(dir.file("temp.png")), "downloaded level");
    int fetched = 0;
    for (auto &s : server.requests()) {
        // Searching backwards from position 0 can only match at the start, so this counts the
        // requests whose path begins with "/files/".
        fetched += s.resource.rfind("/files/", 0) == 0;
        EXPECT_LE(s.active, 16);
    }
    // Of 32 records, six have refused ids and lvl0 is blocked by the link, which leaves 25. A
    // refused name is thus never even fetched.
    EXPECT_EQ(fetched, 25) << "the plain ids of the page, none past it";
    obj->update();
    EXPECT_EQ(tuvo().GetLevelListCount(), 0) << "the tick after";
    EXPECT_EQ(tuvo().GetLevelListID(0), "");
}

// Each case replaces the server's routes, runs one download and expects its error key with an
// untouched folder. The two loops after it cover bad level codes, which must not cause a request,
// and bad ids in the answer to an upload.
TEST_F(Sharing, HostileServerReplies)
{
    const std::string code = "ABCDE-123";
    const std::string level = "/prod/get_level?level=" + code;
    const std::string record = "id\x01" + code + "\x01name\x01N\x01" "author\x01" "A\n";
    const std::string files = "/files/" + code;
    // Twenty MiB of one letter pack into a small body. A limit on the received bytes would let it
    // pass, so the case needs a limit on the unpacked size.
    const std::string bomb = zlib_compress(std::string(20 * 1024 * 1024, 'a'));
    const struct {
        const char *name;
        std::map<std::string, Reply> routes;
        const char *error;
    } cases[] = {
        {"foreign prefix", {{level, ok("https://evil.example/\n" + record)}}, "invalid"},
        {"prefix of another port",
         {{level, ok(server.url("/files/", "plain") + "\n" + record)}},
         "invalid"},
        {"no author", {{level, ok(prefix() + "\nid\x01x\x01name\x01N\n")}}, "invalid"},
        // A record that names nothing is a level with no name, as a code
        // the service does not know.
        {"no name", {{level, ok(prefix() + "\nid\x01x\x01" "author\x01" "A\n")}}, "invalid"},
        {"a record with no separators", {{level, ok(prefix() + "\nname author\n")}}, "invalid"},
        {"map file not zlib",
         {{level, ok(prefix() + "\n" + record)},
          {files + ".l", ok("plain text")},
          {files + ".ld", ok(zlib_compress("[general]\n"))},
          {files + ".png", ok(png(""))}},
         "damaged"},
        {"zlib bomb",
         {{level, ok(prefix() + "\n" + record)},
          {files + ".l", ok(zlib_compress("m"))},
          {files + ".ld", ok(bomb)},
          {files + ".png", ok(png(""))}},
         "damaged"},
        {"thumbnail missing (404)",
         {{level, ok(prefix() + "\n" + record)},
          {files + ".l", ok(zlib_compress("m"))},
          {files + ".ld", ok(zlib_compress("d"))},
          {files + ".png", status(404)}},
         "nothumbnail"},
        {"thumbnail that is no picture",
         {{level, ok(prefix() + "\n" + record)},
          {files + ".l", ok(zlib_compress("m"))},
          {files + ".ld", ok(zlib_compress("d"))},
          {files + ".png", ok("<html>not found</html>")}},
         "nothumbnail"},
        {"record reply cut",
         {{level, raw_reply({"HTTP/1.1 200 OK\r\nContent-Length: 900\r\nConnection: "
                             "close\r\n\r\n" + prefix() + "\n"})}},
         "cut"},
        {"413", {{level, status(413)}}, "toolarge"},
        {"thumbnail 429",
         {{level, ok(prefix() + "\n" + record)},
          {files + ".l", ok(zlib_compress("m"))},
          {files + ".ld", ok(zlib_compress("d"))},
          {files + ".png", status(429)}},
         "usagelimit"},
        {"500", {{level, status(500)}}, "invalid"},
    };
    for (const auto &c : cases) {
        // A new folder for each case, so that a file found in it can only come from that case.
        ScratchDir out;
        server.set_routes(c.routes);
        tuvo().DownloadLevel(code, out.file("t.l"), out.file("t.ld"), out.file("t.png"));
        tick_until_reported();
        EXPECT_TRUE(tuvo().LevelDownloadFailed()) << c.name;
        EXPECT_EQ(tuvo().GetError(), c.error) << c.name;
        // A level is stored whole or not at all.
        EXPECT_TRUE(files_in(out.path()).empty()) << c.name << ": nothing is written";
        // One more tick ends the report, so the next case starts with nothing reported.
        obj->update();
    }

    // A code is five characters, a hyphen and three more. These are one short, one too long and a
    // path.
    for (const char *bad : {"ABCDE-12", "ABCDE-1234", "../../etc"}) {
        // The wildcard route would answer any request, so the empty record of requests shows that
        // the code was refused before anything was sent.
        server.set_routes({{"*", ok("x")}});
        tuvo().DownloadLevel(bad, dir.file("t.l"), dir.file("t.ld"), dir.file("t.png"));
        tick_until_reported();
        EXPECT_EQ(tuvo().GetError(), "invalid") << bad;
        EXPECT_TRUE(server.requests().empty()) << bad;
        obj->update();
    }

    // The answer to an upload is the new level's id. Line breaks, brackets and '=' have a meaning
    // in the level data format, and ids containing them are refused.
    for (const char *id : {"AB\r\nCD", "[general]", "a=b", ""}) {
        server.set_routes({{"/prod/upload_level", ok(id)}});
        // Neither file exists, but the upload goes out all the same, as the "empty" result shows.
        // The failure therefore comes from the answer.
        tuvo().UploadLevel(dir.file("no.l"), dir.file("no.ld"), "n", "a", "d");
        tick_until_reported();
        EXPECT_TRUE(tuvo().LevelUploadFailed()) << id;
        // A 2xx must come with a body: an empty answer says so.
        EXPECT_EQ(tuvo().GetError(), *id ? "invalid" : "empty") << id;
        EXPECT_EQ(tuvo().GetUploadedLevelID(), "") << id;
        obj->update();
    }
}

TEST_F(Sharing, ReportStatusesGiveTheirKeys)
{
    const struct {
        Reply reply;
        const char *error; // null: success
    } cases[] = {
        {ok("fine"), nullptr},       {ok(""), "empty"},           {status(404), "notfound"},
        {status(408), "timeout"},    {status(429), "usagelimit"}, {status(500), "invalid"},
        {status(512), "spriteerror"},
    };
    for (const auto &c : cases) {
        server.set_routes({{"/prod/report_level?level=ABCDE-123", c.reply}});
        tuvo().ReportLevel("ABCDE-123");
        tick_until_reported();
        // The two flags are opposites for a reported command: a null error expects success and no
        // failure, any other value the reverse.
        EXPECT_EQ(tuvo().OnReportSuccess(), c.error == nullptr) << c.reply.status;
        EXPECT_EQ(tuvo().OnReportFailure(), c.error != nullptr) << c.reply.status;
        EXPECT_EQ(tuvo().GetError(), c.error ? c.error : "") << c.reply.status;
        obj->update();
    }
    // The client's own time-out.
    tuvo().SetTimeout(1);
    // The server takes the request and sends no answer. The client's own limit then gives the same
    // key as a 408 status from the server.
    server.set_routes({{"*", silent_reply()}});
    tuvo().ReportLevel("ABCDE-123");
    tick_until_reported();
    EXPECT_EQ(tuvo().GetError(), "timeout");
}

// A download is one request with one deadline: its record and its files
// together, each of which alone would come in time.
TEST_F(Sharing, ADownloadsRecordAndFilesShareOneDeadline)
{
    const std::string code = "ABCDE-123";
    Reply record = ok(prefix() + "\nid\x01" + code + "\x01name\x01N\x01" "author\x01" "A\n");
    // The record and each file take 1.3, which is within the limit of 2. The files are requested
    // only after the record has arrived, so the whole takes at least 2.6 and must fail.
    record.delay = 1.3;
    Reply map = ok(zlib_compress("m")), data = ok(zlib_compress("d")), thumb = ok(png(""));
    map.delay = data.delay = thumb.delay = 1.3;
    server.set_routes({{"/prod/get_level?level=" + code, record},
                       {"/files/" + code + ".l", map},
                       {"/files/" + code + ".ld", data},
                       {"/files/" + code + ".png", thumb}});
    tuvo().SetTimeout(2);
    tuvo().DownloadLevel(code, dir.file("t.l"), dir.file("t.ld"), dir.file("t.png"));
    tick_until_reported();
    EXPECT_TRUE(tuvo().LevelDownloadFailed());
    EXPECT_EQ(tuvo().GetError(), "timeout");
    EXPECT_TRUE(files_in(dir.path()).empty());
    obj->update();
    // Within the deadline the same download comes whole.
    tuvo().SetTimeout(4);
    tuvo().DownloadLevel(code, dir.file("t.l"), dir.file("t.ld"), dir.file("t.png"));
    tick_until_reported();
    EXPECT_TRUE(tuvo().LevelDownloadCompleted()) << tuvo().GetError();
}

TEST_F(Sharing, ResultsComeInQueueOrderOnSeparateTicks)
{
    // The slow answer would come long after the ticks below give up: only
    // a cancel that ends its transfer lets the next request be reported.
    tuvo().SetTimeout(120);
    Reply slow = ok("x");
    slow.delay = 60.0;
    server.set_routes({{"/prod/report_level?level=SLOWW-001", slow},
                       {"/prod/report_level?level=FASTT-001", ok("x")},
                       {"/prod/report_level?level=GONE0-001", ok("x")}});
    tuvo().ReportLevel("SLOWW-001");
    // Waits until the server has seen the slow request, for about ten seconds at most. A cancel
    // before that would only drop a waiting command and would not end a running transfer.
    for (int i = 0; i < 1000 && server.requests().empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.requests().size(), 1u) << "the slow request went out";
    // This command waits behind the slow one, so the cancel meets one request in transfer and one
    // not yet sent.
    tuvo().ReportLevel("GONE0-001");
    tuvo().CancelQueries();
    EXPECT_FALSE(tuvo().RequestPending()) << "cancelled requests are waited for by nobody";
    // Queued after the cancel, so it is not affected by it.
    tuvo().ReportLevel("FASTT-001");
    EXPECT_TRUE(tuvo().RequestPending());
    tick_until_reported();
    // GONE0-001 would have been answered with success as well, so the flag alone does not tell
    // which command was reported. The requests checked next do.
    EXPECT_TRUE(tuvo().OnReportSuccess());
    // The cancelled one that had not gone out never does.
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].resource, "/prod/report_level?level=SLOWW-001");
    EXPECT_EQ(seen[1].resource, "/prod/report_level?level=FASTT-001");
    obj->update();
    EXPECT_EQ(tuvo().GetError(), "(no error)") << "nothing else to report";
    EXPECT_FALSE(tuvo().RequestPending());
    // The long time-out was needed only while the cancelled transfer had to outlast the ticks.
    tuvo().SetTimeout(15);

    // Two live commands: the older first, each in a tick of its own.
    slow.delay = 0.5;
    server.set_routes({{"/prod/report_level?level=SLOWW-001", slow},
                       {"/prod/report_level?level=BAD00-001", status(500)}});
    tuvo().ReportLevel("SLOWW-001");
    tuvo().ReportLevel("BAD00-001");
    tick_until_reported();
    EXPECT_TRUE(tuvo().OnReportSuccess());
    obj->update();
    // The tick before may already carry the second report. Ticking again in that case would clear
    // it, so the wait is entered only when nothing is reported yet.
    if (tuvo().GetError() == "(no error)")
        tick_until_reported();
    EXPECT_TRUE(tuvo().OnReportFailure());
    EXPECT_EQ(tuvo().GetError(), "invalid");
}

TEST_F(Sharing, WithoutWorkerOrHostCommandsFail)
{
    tuvo_set_service_host("");
    // The server would accept anything, so the failures below are made on the client's side.
    server.set_routes({{"*", ok("x")}});
    tuvo().ReportLevel("ABCDE-123");
    tick_until_reported();
    EXPECT_EQ(tuvo().GetError(), "networkerror") << "no service host";
    obj->update();

    LogCapture log;
    ASSERT_TRUE(tuvo_stop_worker(10.0));
    tuvo().ReportLevel("ABCDE-123");
    // One tick is enough here: with no worker the command fails at once, and there is no transfer
    // to wait for.
    obj->update();
    EXPECT_TRUE(tuvo().OnReportFailure());
    EXPECT_EQ(tuvo().GetError(), "networkerror");
    EXPECT_TRUE(log.contains("no worker"));
    EXPECT_TRUE(server.requests().empty());

    // One worker per process: a second object does not start another.
    tuvo_start_worker();
    TuvoObject *second = new (TuvoObject::pool.alloc()) TuvoObject(0, 0, 318);
    EXPECT_TRUE(tuvo_worker_running());
    second->dealloc();
}

// Each case runs a download over an existing level and breaks it at a different point. Whatever
// fails, the three old files, the folder and the caches must be as they were. The last part runs
// the same level without a fault to show that the replacement does happen.
TEST_F(Sharing, AFailedDownloadKeepsTheOldLevelByteForByte)
{
    const std::string code = "ABCDE-123";
    const std::string files = "/files/" + code;
    const std::string old_map = "OLD MAP\x01", old_data = "[general]\nname=Old\n",
                      old_png = "OLD PNG";
    // The header promises 100 bytes, but only the first five of the packed map follow before the
    // connection closes.
    std::string cut = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" +
                      zlib_compress("new map").substr(0, 5);
    Reply big_png;
    // One byte over the cap is the smallest body that has to be refused.
    big_png.fill = TUVO_MAX_THUMBNAIL_BYTES + 1;
    // The record stays the same in every case, so only the replies for the three files vary.
    auto routes = [&](Reply map, Reply data, Reply png) {
        return std::map<std::string, Reply>{
            {"/prod/get_level?level=" + code,
             ok(prefix() + "\nid\x01" + code + "\x01name\x01N\x01" "author\x01" "A\n")},
            {files + ".l", map},
            {files + ".ld", data},
            {files + ".png", png}};
    };
    const Reply map = ok(zlib_compress("new map")), data = ok(zlib_compress("[general]\nname=New\n")),
                thumb = ok(png("new"));
    const struct {
        const char *name;
        std::map<std::string, Reply> routes;
        bool unwritable_png; // the thumbnail's folder does not exist
        const char *error;
    } cases[] = {
        {"the data file answers 404", routes(map, status(404), thumb), false, "notfound"},
        {"the map file is cut short", routes(raw_reply({cut}), data, thumb), false, "cut"},
        {"the data file is not zlib", routes(map, ok("plain"), thumb), false, "damaged"},
        {"the thumbnail is over its cap", routes(map, data, big_png), false, "damaged"},
        {"the thumbnail is no picture", routes(map, data, ok("new png")), false, "nothumbnail"},
        {"the thumbnail cannot be written", routes(map, data, thumb), true, "writeerror"},
    };
    for (const auto &c : cases) {
        ScratchDir out;
        out.write("t.l", old_map);
        out.write("t.ld", old_data);
        out.write("t.png", old_png);
        server.set_routes(c.routes);
        // The command is run directly on the test's thread, without queue, worker or ticks. Its
        // state and error are read from the command itself.
        DownloadCommand cmd;
        cmd.code = code;
        cmd.map_path = out.file("t.l");
        cmd.data_path = out.file("t.ld");
        // The folder "missing" is never created, so the thumbnail fails at the writing step, after
        // all three files have arrived intact.
        cmd.thumb_path = c.unwritable_png ? out.file("missing/t.png") : out.file("t.png");
        process_download(cmd);
        EXPECT_EQ(cmd.state, TUVO_FAILED) << c.name;
        EXPECT_EQ(cmd.error, c.error) << c.name;
        // Even where the map arrived complete, the old one stays. No file may be replaced until
        // all three are ready, or the level would mix old and new parts.
        EXPECT_EQ(read_whole_file(out.file("t.l")), old_map) << c.name;
        EXPECT_EQ(read_whole_file(out.file("t.ld")), old_data) << c.name;
        EXPECT_EQ(read_whole_file(out.file("t.png")), old_png) << c.name;
        EXPECT_EQ(files_in(out.path()), (std::set<std::string>{"t.l", "t.ld", "t.png"}))
            << c.name << ": no temporary is left";
        // The files on disk did not change, so there is no cached copy that needs dropping.
        EXPECT_TRUE(tuvo_take_cache_clears().empty()) << c.name << ": caches stay";
    }

    // The same level whole: all three replaced, and their caches dropped.
    ScratchDir out;
    // No old thumbnail is written this time, so the success also covers creating a file that was
    // not there.
    out.write("t.l", old_map);
    out.write("t.ld", old_data);
    server.set_routes(routes(map, data, thumb));
    DownloadCommand cmd;
    cmd.code = code;
    cmd.map_path = out.file("t.l");
    cmd.data_path = out.file("t.ld");
    cmd.thumb_path = out.file("t.png");
    process_download(cmd);
    EXPECT_EQ(cmd.state, TUVO_SUCCEEDED);
    EXPECT_EQ(read_whole_file(out.file("t.l")), "new map");
    EXPECT_EQ(read_whole_file(out.file("t.ld")), "[general]\nname=New\n");
    EXPECT_EQ(read_whole_file(out.file("t.png")), png("new"));
    EXPECT_EQ(files_in(out.path()), (std::set<std::string>{"t.l", "t.ld", "t.png"}));
    // The list names all three paths in the order map, data, thumbnail.
    EXPECT_EQ(tuvo_take_cache_clears(),
              (std::vector<std::string>{cmd.map_path, cmd.data_path, cmd.thumb_path}));
}

namespace
{

// A field of /proc/self/status in KiB, or of /proc/self/io in bytes.
long long proc_field(const char *file, const std::string &name)
{
    // The newline in front ties the name to the start of a line, so VmRSS cannot match inside
    // another field. The very first line of the file can therefore not be found. An absent field
    // gives -1.
    std::string text = read_whole_file(file);
    size_t at = text.find("\n" + name + ":");
    // The 2 skips the newline and the colon. For "\nwchar: 512" the pointer lands on the blank,
    // which atoll skips, and it stops at whatever follows the digits.
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + name.size() + 2);
}

// Makes the kernel's peak resident size start again from the current one.
bool reset_peak_memory()
{
    // Linux resets the peak, read as VmHWM, when a 5 is written to this file. Where it cannot be
    // opened the function returns false, and the memory checks are left out.
    FILE *f = fopen("/proc/self/clear_refs", "w");
    if (f == nullptr)
        return false;
    // fputs only fills the stream's buffer, and the write to the kernel happens in fclose. Both
    // results are needed to know that the reset went through.
    bool ok = fputs("5", f) >= 0;
    return fclose(f) == 0 && ok;
}

} // namespace

TEST_F(Sharing, AListPageOfOversizedThumbnailsStaysWithinItsCaps)
{
    // 40 records: 32 make the page, 8 are dropped unfetched. Of the page,
    // t0 is exactly at the cap, t1..t15 are 20 KiB, t16..t23 declare 16 MiB
    // and t24..t31 stream 16 MiB in chunks without declaring it.
    const long long cap = TUVO_MAX_THUMBNAIL_BYTES;
    std::string body = prefix() + "\n1\n";
    std::map<std::string, Reply> routes;
    long long allowed = 0; // bytes of the thumbnails that may be stored
    for (int i = 0; i < 40; i++) {
        std::string id = "t" + std::to_string(i);
        body += "id\x01" + id + "\x01name\x01N\n";
        Reply r;
        // The eight records past the page get small, acceptable bodies. If they were fetched by
        // mistake they would be stored, and the set of files would show it.
        r.fill = i == 0 ? cap : i < 16 || i >= 32 ? 20 * 1024 : 16 * 1024 * 1024;
        // A chunked reply carries no length, so it cannot be refused by its header. The limit has
        // to hold while the bytes come in.
        r.chunked = i >= 24;
        routes["/files/" + id + ".png"] = r;
        // The sum is 262144 bytes for t0 and 15 times 20480 for the others, 569344 in all.
        if (i < 16)
            allowed += r.fill;
    }
    routes["/prod/list_levels2?category=big&page=0"] = ok(body);
    server.set_routes(routes);
    // Warm up the TLS contexts, so the figures below hold only the list.
    const char *warm = "/files/t1.png";
    std::string warm_url = server.url(warm);
    // All 32 entries point at the same string, which has to outlive the call.
    std::vector<const char *> urls(32, warm_url.c_str());
    std::vector<HTTPResult> results(32);
    tuvohttp_download(32, urls.data(), results.data(), nullptr);
    // The bodies are handed to the caller, who must free each of them. Kept, they would add to the
    // memory measured below.
    for (HTTPResult &r : results)
        free(r.body);
    server.set_routes(routes);

    LogCapture log;
    // The peak is reset before the current size is read, so the growth computed later covers the
    // list and not the warm-up or earlier tests.
    bool peak_known = reset_peak_memory();
    long long rss_before = proc_field("/proc/self/status", "VmRSS");
    // A running total for the process, so only the difference to a later reading says anything
    // about the list.
    long long written_before = proc_field("/proc/self/io", "wchar");
    tuvo().ListLevels("big", 0, dir.path());
    tick_until_reported();
    long long written = proc_field("/proc/self/io", "wchar") - written_before;
    long long peak_growth_kib = proc_field("/proc/self/status", "VmHWM") - rss_before;

    ASSERT_TRUE(tuvo().LevelListRetrieved());
    ASSERT_EQ(tuvo().GetLevelListCount(), 32);
    std::set<std::string> want;
    for (int i = 0; i < 16; i++)
        want.insert("thumbs/t" + std::to_string(i) + ".png");
    EXPECT_EQ(files_in(dir.path()), want) << "a refused thumbnail writes nothing";
    // A body of exactly the cap is accepted and stored whole. The limit refuses only what goes
    // over it.
    EXPECT_EQ(read_whole_file(dir.path() + "/thumbs/t0.png"), std::string(cap, 'x'));
    for (int i = 16; i < 32; i++)
        EXPECT_TRUE(log.contains("refused a body over 262144 bytes from " +
                                 server.url("/files/t" + std::to_string(i) + ".png")))
            << i;
    EXPECT_TRUE(log.contains("held 8 records past a page of 32"));

    // All this process wrote (files, sockets, logs): the stored thumbnails
    // and a little besides. Without the caps it was hundreds of MiB.
    EXPECT_GE(written, allowed);
    EXPECT_LT(written, allowed + 256 * 1024);
    // 16 transfers at a time each hold at most a 64 KiB receive buffer and a
    // body of the cap (its buffer doubling to twice that): about 13 MiB.
    // Sanitizers keep freed memory and shadow what is used, so they get more.
    long long bound_kib = 48 * 1024;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Gives the sanitizer builds 192 MiB instead of 48.
    bound_kib *= 4;
#endif
    // Printed on success too, so a slow rise towards the bounds can be seen before a check fails.
    std::cout << "thumbnail page: wrote " << written << " bytes, peak memory grew by "
              << peak_growth_kib << " KiB\n";
    // Without the reset the peak may stem from an earlier test and would say nothing about this
    // list, so the figure is printed but not checked.
    if (peak_known) {
        EXPECT_GT(peak_growth_kib, 0);
        EXPECT_LT(peak_growth_kib, bound_kib);
    }
}
