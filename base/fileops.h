// File and folder operations of the game, on top of the platform file
// functions, and the per-user data folder.
//
// Replacing or deleting a file through File also drops the shared INI
// content of its path, and copying over a file unloads its cached external
// image, so the next use reads the new file.
#ifndef QUILLRUN_FILEOPS_H
#define QUILLRUN_FILEOPS_H

#include "platform.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace File
{

// The data folder (no trailing slash). The first call finds it, creates it,
// migrates the older folders into it and touches its files; a folder that
// cannot be created ends the program with status 1.
const std::string &get_appdata_directory();
// Empty on this platform.
std::string get_windows_directory();

void create_directory(const std::string &path);
bool file_exists(const std::string &path);
bool file_readable(const std::string &path);
bool name_exists(const std::string &path);
bool directory_exists(const std::string &path);
void change_directory(const std::string &path);
bool delete_folder(const std::string &path);
size_t get_size(const std::string &path);

// Sets the access and modification times to now.
bool touch(const std::string &path);

// Writes data to a temporary of its own beside the path (unnamed until it is
// whole where the file system allows, else a hidden "." name; walks skip
// names starting with "."), syncs it, renames it over the path and syncs the
// folder, so a failed write leaves the old file as it was and two writers of
// one file never mix their bytes. A link is kept and the end of its chain
// written, also when that file does not exist yet; an existing file that is
// not writable fails. Drops no cache. With Links::REFUSE (for names from
// scripts, level files and servers, which the path guard checked) the path
// is written as it is: a link there is refused and never followed, and the
// rename replaces the name itself.
enum class Links { FOLLOW, REFUSE };
bool replace_file(const std::string &path, const std::string &data,
                  Links links = Links::FOLLOW);
// Replaces several files as one: every file is first written whole to its
// temporary (as replace_file does), and only when all were written are they
// renamed over their paths. When any step fails, every path keeps the file
// it had (a replaced one is put back from a second name the old file was
// given), no temporary stays and false is returned. Needs hard links where
// a file is replaced. Drops no cache.
// A journal in the temporary folder names every file, temporary and second
// name before the first is made, and says when all are renamed; so after a
// process killed at any step recover_replacements gives each path the old
// file or, once all were renamed, the new one, never a mix of the two.
bool replace_files(const std::vector<std::pair<std::string, std::string>> &files,
                   Links links = Links::FOLLOW);
// Takes up the journals replace_files left when its process ended halfway:
// puts the old files back, or keeps the new ones once all were renamed,
// removes the temporaries and second names and the journal, drops the
// paths' cached INI content and images, and logs one line per journal. The
// runtime runs it at start-up, before the frame reads any file.
void recover_replacements();
// Called, when set, before each step of replace_files that changes or syncs
// a file or folder, with the step's name: the hook a test uses to end the
// process at that step.
extern void (*replace_step_hook)(const char *step);

// After a successful removal, drops the path's INI content.
void delete_file(const std::string &path);
// Writes the copy beside the destination and renames it over, so on failure
// the old destination stays as it was. On success drops the destination's
// INI content and unloads its cached image.
bool copy_file(const std::string &source, const std::string &destination);
// Copies, then removes the source and drops its INI content. The source is
// kept when the copy failed. Onto the same file it does nothing and succeeds.
bool rename_file(const std::string &source, const std::string &destination);
// Copies the file's present bytes to "<file>.damaged-<n>", the first n from
// 1 that names no file yet (none when one of them holds those bytes
// already), before something that did not read it cleanly replaces it;
// what names the kind of file in the log ("INI", "map"). True
// when the copy is whole or there is no file; false when it could not be
// made, and the file should then not be replaced.
bool keep_damaged_copy(const std::string &path, const char *what);
// The same with the copy beside another file ("<beside>.damaged-<n>"), for
// a file whose own folder does not last; kept_as, when given, gets the
// copy's path.
bool keep_damaged_copy(const std::string &path, const char *what, const std::string &beside,
                       std::string *kept_as);
// Reads the whole file, appends text and writes it back; nothing happens when
// the file cannot be read. Drops no cache.
void append_text(const std::string &text, const std::string &path);

// What tells the bytes of this file from others another writer put at the
// path since: their count and a digest of them; empty when there is no file
// (or something else, a folder, stands there) or it cannot be read.
std::string identity(const std::string &path);

// An exclusive hold between processes on the file at path while the object
// lives, waiting a bounded while for another holder; held() is false when
// there is no file or the wait ran out. A file renamed over the path while
// the hold was awaited is held instead, so a holder sees the file that is
// there.
class Hold
{
public:
    explicit Hold(const std::string &path);
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
    bool held() const { return fd >= 0; }

private:
    int fd = -1;
};

// "." and the lower-cased text after the last point, or "" without a point.
std::string get_ext(const std::string &path);
// The name after the last slash or backslash, cut before its last point.
std::string get_title(const std::string &path);

// The steps of get_appdata_directory, taking the home folder and the value of
// XDG_DATA_HOME (null when unset) so they can run against scratch folders.
std::string get_appdata_directory_for(const std::string &home, const char *xdg_data_home);
void prepare_appdata_directory(const std::string &home, const std::string &directory);

} // namespace File

// Copies every file of one folder level into another unless the copy already
// there is as new; logs each decision.
class MigrateDirectoryCallback : public FolderCallback
{
public:
    MigrateDirectoryCallback(const std::string &source, const std::string &destination)
        : source(source), destination(destination)
    {
    }
    void on_item(FilesystemItem &item) override;

    std::string source;
    std::string destination;
};

// Touches every file of one folder level.
class TouchCallback : public FolderCallback
{
public:
    explicit TouchCallback(const std::string &folder) : folder(folder) {}
    void on_item(FilesystemItem &item) override;

    std::string folder;
};

#endif
