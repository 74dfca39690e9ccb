// faultfs <mount point> <none|fsync|close|slowsync=MS>
// A flat in-memory FUSE file system for the file-write tests: everything
// works as on a disk, except that with "fsync" every fsync fails with EIO,
// and with "close" every close of a handle that wrote fails with EIO (the
// data stays stored). So a real file system reports an error only after all
// writes succeeded. With "slowsync=MS", from the first SIGUSR1 on, every
// fsync succeeds after MS milliseconds, in which the file system answers
// nothing else: a disk busy with other writers. Runs in the foreground
// until unmounted.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>

namespace
{

struct Node {
    std::string data;
    mode_t mode = S_IFREG | 0644;
    timespec mtime = {0, 0};
};

// The only storage: contents live in memory and vanish when the process ends. Access needs no lock
// because main runs FUSE single-threaded.
std::map<std::string, Node> files; // by name, without the leading '/'
// The whole second argument. It holds one mode at a time, so a "slowsync=" run matches neither the
// "fsync" nor the "close" comparison.
std::string fault;
// Counts up on every create and open and is not handed out twice, so two openings of one file stay
// distinguishable in written.
uint64_t next_handle = 1;
std::set<uint64_t> written; // handles a write went through

// Accepts a path directly below the root, so "/a" is looked up as "a" and "/a/b" is refused.
// Callers may use it only after a true result: it can be unset or the end iterator otherwise.
bool lookup(const char *path, std::map<std::string, Node>::iterator &it)
{
    if (path[0] != '/' || std::strchr(path + 1, '/') != nullptr)
        return false;
    it = files.find(path + 1);
    return it != files.end();
}

timespec now()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

int fs_getattr(const char *path, struct stat *st, fuse_file_info *)
{
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    std::map<std::string, Node>::iterator it;
    if (!lookup(path, it))
        return -ENOENT;
    st->st_mode = it->second.mode;
    st->st_nlink = 1;
    st->st_size = off_t(it->second.data.size());
    st->st_mtim = st->st_atim = st->st_ctim = it->second.mtime;
    return 0;
}

int fs_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *,
               fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOTDIR;
    // Offset 0 in each fill call tells FUSE that the whole listing comes in one pass, which is why
    // the offset parameter is ignored.
    fill(buf, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buf, "..", nullptr, 0, fuse_fill_dir_flags(0));
    for (const auto &f : files)
        fill(buf, f.first.c_str(), nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

int fs_create(const char *path, mode_t mode, fuse_file_info *fi)
{
    if (path[0] != '/' || std::strchr(path + 1, '/') != nullptr)
        return -ENOENT;
    std::map<std::string, Node>::iterator it;
    if (lookup(path, it) && (fi->flags & O_EXCL))
        return -EEXIST;
    // Inserts an empty node when the name is new; the permission bits are then joined to the
    // regular-file type, whatever type bits mode carries.
    Node &n = files[path + 1];
    n.mode = S_IFREG | (mode & 07777);
    n.mtime = now();
    fi->fh = next_handle++;
    return 0;
}

int fs_open(const char *path, fuse_file_info *fi)
{
    std::map<std::string, Node>::iterator it;
    if (!lookup(path, it))
        return -ENOENT;
    if (fi->flags & O_TRUNC)
        it->second.data.clear();
    fi->fh = next_handle++;
    return 0;
}

int fs_read(const char *path, char *buf, size_t size, off_t off, fuse_file_info *)
{
    std::map<std::string, Node>::iterator it;
    if (!lookup(path, it))
        return -ENOENT;
    const std::string &d = it->second.data;
    // Reading at or past the end yields 0 bytes. This test must come first, as the subtraction
    // below is unsigned and would wrap.
    if (size_t(off) >= d.size())
        return 0;
    size_t n = std::min(size, d.size() - size_t(off));
    std::memcpy(buf, d.data() + off, n);
    return int(n);
}

int fs_write(const char *path, const char *buf, size_t size, off_t off, fuse_file_info *fi)
{
    std::map<std::string, Node>::iterator it;
    if (!lookup(path, it))
        return -ENOENT;
    std::string &d = it->second.data;
    // Grows the file but never shrinks it, and resize fills any gap with zero bytes: 2 bytes
    // written at offset 5 of a 3-byte file give size 7, with bytes 3 and 4 zero.
    if (d.size() < size_t(off) + size)
        d.resize(size_t(off) + size);
    std::memcpy(&d[size_t(off)], buf, size);
    it->second.mtime = now();
    // Marks the opening rather than the file, so in "close" mode a handle that only read still
    // closes without error.
    written.insert(fi->fh);
    return int(size);
}

int fs_truncate(const char *path, off_t size, fuse_file_info *)
{
    std::map<std::string, Node>::iterator it;
    if (!lookup(path, it))
        return -ENOENT;
    it->second.data.resize(size_t(size));
    return 0;
}

int fs_chmod(const char *path, mode_t mode, fuse_file_info *)
{
    std::map<std::string, Node>::iterator it;
    if (!lookup(path, it))
        return -ENOENT;
    it->second.mode = S_IFREG | (mode & 07777);
    return 0;
}

int fs_utimens(const char *path, const timespec tv[2], fuse_file_info *)
{
    std::map<std::string, Node>::iterator it;
    if (!lookup(path, it))
        return -ENOENT;
    // Only the modification time is kept, since fs_getattr reports it for all three times.
    it->second.mtime = tv[1].tv_nsec == UTIME_NOW ? now() : tv[1];
    return 0;
}

int fs_unlink(const char *path)
{
    std::map<std::string, Node>::iterator it;
    if (!lookup(path, it))
        return -ENOENT;
    files.erase(it);
    return 0;
}

int fs_rename(const char *from, const char *to, unsigned int flags)
{
    std::map<std::string, Node>::iterator it;
    if (flags != 0)
        return -EINVAL;
    if (!lookup(from, it))
        return -ENOENT;
    if (to[0] != '/' || std::strchr(to + 1, '/') != nullptr)
        return -EINVAL;
    // Copied before the erase, which invalidates it. Assigning to the new name afterwards replaces
    // a file already there, as a rename must.
    Node n = it->second;
    files.erase(it);
    files[to + 1] = n;
    return 0;
}

// FUSE calls this for each close of a descriptor, possibly several times per handle, so the mark
// is left in place for fs_release to remove.
int fs_flush(const char *, fuse_file_info *fi)
{
    return fault == "close" && written.count(fi->fh) != 0 ? -EIO : 0;
}

int fs_release(const char *, fuse_file_info *fi)
{
    written.erase(fi->fh);
    return 0;
}

long sync_delay_ms = 0;
// Of a type a signal handler may set safely; it is never reset, so the slowness lasts until exit.
volatile sig_atomic_t syncs_slow = 0;

void on_slow(int)
{
    syncs_slow = 1;
}

int fs_fsync(const char *, int, fuse_file_info *)
{
    if (sync_delay_ms > 0 && syncs_slow) {
        // Splits milliseconds into seconds and nanoseconds: 2500 becomes 2 s and 500000000 ns.
        const timespec pause = {sync_delay_ms / 1000, (sync_delay_ms % 1000) * 1000000};
        nanosleep(&pause, nullptr);
    }
    return fault == "fsync" ? -EIO : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    fault = argv[2];
    // Text without a leading number gives 0, which leaves fs_fsync without a delay.
    if (fault.compare(0, 9, "slowsync=") == 0)
        sync_delay_ms = std::strtol(fault.c_str() + 9, nullptr, 10);
    // Installed in every mode, because an unhandled SIGUSR1 would end the process.
    signal(SIGUSR1, on_slow);
    fuse_operations ops = {};
    ops.getattr = fs_getattr;
    ops.readdir = fs_readdir;
    ops.create = fs_create;
    ops.open = fs_open;
    ops.read = fs_read;
    ops.write = fs_write;
    ops.truncate = fs_truncate;
    ops.chmod = fs_chmod;
    ops.utimens = fs_utimens;
    ops.unlink = fs_unlink;
    ops.rename = fs_rename;
    ops.flush = fs_flush;
    ops.fsync = fs_fsync;
    ops.release = fs_release;
    char name[] = "faultfs", fg[] = "-f", single[] = "-s";
    // "-s" keeps FUSE to one thread, so the sleep in fs_fsync holds up all other requests. The
    // closing null is not counted in the 4.
    char *args[] = {name, fg, single, argv[1], nullptr};
    return fuse_main(4, args, &ops, nullptr);
}
