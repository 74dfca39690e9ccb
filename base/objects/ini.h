// The INI object: the scene object through which events read and write INI
// files.
//
// Every object attached to the same file (paths that differ only in ASCII
// letter case count as one) works on one shared content in ini_cache, so a
// change through one is seen at once through the others. One rule governs
// the deferred saves: an object that needs a save (auto-save on, changed, a
// file it may write: not read-only) is in the queue, or is written at once
// when the queue is full. The queue is worked off on every 45th frame update
// and wholly at exit. A save writes a temporary beside the file and renames
// it over, and only a write that succeeded marks the object unchanged, so a
// failed write leaves it changed and queued for the next pass; in the main
// loop's tick the disk work of the queue's writes goes on beside the draw,
// and a write that failed there leaves its object so when the tick ends. The changed
// flag speaks of the attached content: attaching to another file starts the
// object unchanged, after its old changes were written; when that write
// fails (or one at destruction does), they stay pending for their file and
// are written by the next pass or at exit. When the cached
// content of a file is dropped (the file was replaced or removed through
// File, or reset_cache), the objects on it forget their unsaved changes, so
// no pending save writes the emptied content over the file.
//
// The body of a file can be enciphered (RC4, set_encryption_key) and packed
// (Huffman, set_compression); on save the text is enciphered first, then
// packed, on load the other way round.
#ifndef QUILLRUN_INI_H
#define QUILLRUN_INI_H

#include "fileops.h"
#include "frameobject.h"
#include "objects/inicontent.h"

#include <string>
#include <utility>
#include <vector>

class TempPath;
class WriteStream;

// Wildcard patterns: "." matches one character, "*" any run; a leading "!"
// inverts the result. An empty pattern matches only the empty text, and only
// the empty pattern matches it. The first form compares ASCII letters in
// either case, the second exactly.
bool match_wildcard_icase(const std::string &pattern, const std::string &text);
bool match_wildcard(const std::string &pattern, const std::string &text);

class INI : public FrameObject
{
public:
    struct SearchResult {
        std::string group, item, value;
    };
    // combination: 0 replaces the verdict, 1 or, 2 and, 3 exclusive or.
    struct SearchQuery {
        std::string group, item, value;
        int combination;
    };

    std::string current_group;
    std::string current_item;
    // The content belongs to ini_cache or to global_data, not to the object.
    bool shared = false;
    SectionMap *data = nullptr;
    std::vector<SearchResult> search_results;
    std::vector<SearchQuery> search_queries;
    bool read_only = false;
    bool auto_save = false;
    bool use_compression = false;
    // The converted path of the attached file.
    std::string filename;
    // Set for files that scripts choose: a link where the file is written is
    // refused, never followed.
    bool links_refused = false;
    // Set when the last file a script pointed this object at was refused:
    // the scripts then reach no file through it (nothing read, nothing
    // stored) until a name of theirs is accepted. The game's own use of the
    // object and its attached file go on as they were.
    bool refused_for_scripts = false;
    File::Links links() const
    {
        return links_refused ? File::Links::REFUSE : File::Links::FOLLOW;
    }
    // Empty: not enciphered.
    std::string encrypt_key;
    int search_time = 0;
    bool changed = false;

    static ObjectPool<512, alignof(std::max_align_t)> pool;
    // Name to content, for set_global_data. Nodes never move, so attached
    // objects keep valid pointers while entries are only emptied.
    static boost::unordered_map<std::string, SectionMap> global_data;

    INI(int x, int y, int type_id);
    ~INI() override;
    void dealloc() override;

    // The set-up every INI type's factory does: an object from the pool with
    // auto-save on and its own empty content.
    static INI *create(int x, int y, int type_id);

    void load_file(const std::string &path, bool read_only = false, bool merge = false,
                   bool overwrite = false);
    void load_file(TempPath path);
    void load_string(const std::string &text, bool merge);
    void merge_file(const std::string &path, bool overwrite);
    void save_file(const std::string &path, bool force = false);
    void save_file(bool force = false);
    // Writes the content to its file and the other files (path, bytes) as
    // one: all are replaced or none (File::replace_files). On success the
    // object is unchanged; on failure nothing changes and false is returned.
    // A read-only object or one without a file writes nothing.
    bool save_with(std::vector<std::pair<std::string, std::string>> &others);
    void close();
    void reset(bool save = true);

    void set_group(const std::string &group);
    void set_group(const std::string &group, bool create);
    void set_item(const std::string &item);

    // The text getters drop leading blanks of group and item when either
    // begins with one; the numeric getters and the setters do not.
    std::string get_string(const std::string &group, const std::string &item);
    std::string get_string(const std::string &item);
    std::string get_string_default(const std::string &group, const std::string &item,
                                   const std::string &def);
    double get_value(const std::string &group, const std::string &item, double def = 0.0);
    double get_value(const std::string &item);
    int get_value_int(const std::string &group, const std::string &item, int def = 0);
    std::string get_item_part(const std::string &group, const std::string &item,
                              int index, const std::string &def);
    double calc(const std::string &text, const std::string &group);

    void set_string(const std::string &group, const std::string &item,
                    const std::string &value);
    void set_string(const std::string &item, const std::string &value);
    void set_value(const std::string &group, const std::string &item, double value);
    void set_value(const std::string &item, double value);
    void set_value_int(const std::string &group, const std::string &item, int value);

    bool has_group(const std::string &group);
    bool has_item(const std::string &group, const std::string &item);
    int get_group_count();
    std::string get_group_name(int index);
    int get_item_count(const std::string &group);
    int get_item_count();
    std::string get_item_name(const std::string &group, int index);
    std::string get_string_index(const std::string &group, int index);
    double get_value_index(const std::string &group, int index);

    void delete_group(const std::string &group);
    void delete_group();
    void delete_item(const std::string &group, const std::string &item);
    void delete_item(const std::string &item);
    void delete_pattern(const std::string &group, const std::string &item,
                        const std::string &value);
    // Mode 2 refuses an existing destination; mode 1 merges into it; mode 0
    // replaces its items.
    void rename_group(const std::string &source, const std::string &destination,
                      int mode);
    void merge_object(INI *other, bool overwrite);
    void merge_group(INI *other, const std::string &source,
                     const std::string &destination, bool overwrite);
    void swap(const std::string &group);

    void search(const std::string &group, const std::string &item,
                const std::string &value, int combination);
    void clear_results();
    // True only during the tick of the search.
    bool has_search_results();
    int get_search_count();
    std::string get_search_result_group(int index);
    std::string get_search_result_item(int index);
    std::string get_search_result_string(int index);

    void sort_group_by_name(const std::string &group);
    void sort_group_by_value(const std::string &group);
    void sort_group_by_value_comma(const std::string &group);
    void reverse(const std::string &group);

    // The content in the written layout.
    void get_data(WriteStream &stream);
    std::string as_string();

    void set_auto(bool on, bool autoload = false);
    void save_auto();
    void set_compression(bool on);
    void set_encryption_key(const std::string &key);

    void set_global_data(const std::string &name);
    // Empties every global content; the objects attached to one see it empty.
    static void reset_global_data();

    // Empties the cached content of a file so its next load reads it again.
    static void reset_cache(const std::string &path);
    void reset_cache();

    // Called once per frame update; works off the queue on every 45th call.
    // Within the main loop's tick (begin_tick to end_tick) the files are
    // replaced on a thread of their own while the tick draws and waits, and
    // are on disk (or their objects changed and queued again) when the tick
    // ends; every other write waits for them first.
    static void perform_deferred_saves();
    static void begin_tick();
    static void end_tick();
    // Writes every object that needs a save now; the exit handler INI
    // registers with its first object.
    static void save_pending();
    // Auto-save on, changed, and a file it may write.
    bool needs_save() const;

    // Entries in the deferred-save queue.
    static int get_deferred_save_count();
    // Files whose changes wait for a write that failed after their object
    // moved on.
    static int get_pending_write_count();

    // Whether the attached file's text did not read cleanly (a line was
    // skipped): what it held may be more than the content shows. Such a
    // file's old bytes are copied to "<file>.damaged-<n>" (a name not taken
    // yet) before the first write replaces it.
    bool file_damaged() const;
    // Makes that copy now, unless it is made already, so a word to the
    // player that it was kept is true; false when it could not be made (the
    // first write then tries again, and writes nothing without it).
    bool keep_damaged_copy();

    // What a write that failed beside the tick leaves: the object changed,
    // queued again.
    void mark_unwritten();

private:
    enum SaveResult { SAVE_SKIPPED, SAVE_WRITTEN, SAVE_FAILED };
    SaveResult write_file(const std::string &path, bool force);
    void keep_queue_rule();
    void set_changed();
    void drop_own_content();
    void evaluate_search();
    SectionMap &content();
};

#endif
