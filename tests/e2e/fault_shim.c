/* Preloaded into the tag writer by test_fault_sweep.py: fails one call on the
 * track or on a file beside it, and counts such calls.
 *
 * CORVID_FAULT_DIR    the track's folder; only calls on files in it (or on the
 *                     folder itself) are counted, so stdout and stderr are not
 * CORVID_FAULT_CALL   the kind of call to fail: read, write, fsync, fdatasync,
 *                     ftruncate, rename, linkat, close, copy_file_range,
 *                     fallocate, flock
 * CORVID_FAULT_AT     which call of that kind fails (1 = the first)
 * CORVID_FAULT_ERRNO  the error it fails with
 * CORVID_FAULT_LOG    a file that receives the kind of every counted call, one
 *                     a line (to learn how many a clean run makes)
 *
 * A failed close still closes the descriptor, as the kernel does. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static const char* fault_dir(void) {
    static const char* dir;
    static int looked;
    if (!looked) {
        dir = getenv("CORVID_FAULT_DIR");
        looked = 1;
    }
    return dir;
}

static int in_folder(const char* path) {
    const char* dir = fault_dir();
    if (dir == NULL || path == NULL) return 0;
    size_t n = strlen(dir);
    return strncmp(path, dir, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

static int fd_in_folder(int fd) {
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0) return 0;
    target[n] = '\0';
    return in_folder(target);
}

/* Counts a call of `kind` on the folder; nonzero when this one is to fail. */
static int should_fail(const char* kind) {
    static int counts[16];
    static const char* kinds[] = {"read", "write", "fsync", "fdatasync", "ftruncate", "rename", "linkat", "close",
                                  "copy_file_range", "fallocate", "flock"};
    int index = 0;
    while (index < (int)(sizeof kinds / sizeof kinds[0]) && strcmp(kinds[index], kind) != 0) ++index;
    int count = ++counts[index];
    const char* log = getenv("CORVID_FAULT_LOG");
    if (log != NULL) {
        int fd = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char line[64];
            int len = snprintf(line, sizeof line, "%s\n", kind);
            (void)syscall(SYS_write, fd, line, (size_t)len);
            (void)syscall(SYS_close, fd);
        }
    }
    const char* call = getenv("CORVID_FAULT_CALL");
    const char* at = getenv("CORVID_FAULT_AT");
    return call != NULL && at != NULL && strcmp(call, kind) == 0 && atoi(at) == count;
}

static int fault_errno(void) {
    const char* e = getenv("CORVID_FAULT_ERRNO");
    return e != NULL ? atoi(e) : EIO;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))
#define FAIL_FD(kind, fd)                                   \
    do {                                                    \
        if (fd_in_folder(fd) && should_fail(kind)) {        \
            errno = fault_errno();                          \
            return -1;                                      \
        }                                                   \
    } while (0)

ssize_t read(int fd, void* buf, size_t n) {
    FAIL_FD("read", fd);
    return NEXT(read)(fd, buf, n);
}
ssize_t pread(int fd, void* buf, size_t n, off_t at) {
    FAIL_FD("read", fd);
    return NEXT(pread)(fd, buf, n, at);
}
ssize_t pread64(int fd, void* buf, size_t n, off64_t at) {
    FAIL_FD("read", fd);
    return NEXT(pread64)(fd, buf, n, at);
}
ssize_t write(int fd, const void* buf, size_t n) {
    FAIL_FD("write", fd);
    return NEXT(write)(fd, buf, n);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    FAIL_FD("write", fd);
    return NEXT(pwrite)(fd, buf, n, at);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
    FAIL_FD("write", fd);
    return NEXT(pwrite64)(fd, buf, n, at);
}
int fsync(int fd) {
    FAIL_FD("fsync", fd);
    return NEXT(fsync)(fd);
}
int fdatasync(int fd) {
    FAIL_FD("fdatasync", fd);
    return NEXT(fdatasync)(fd);
}
int ftruncate(int fd, off_t length) {
    FAIL_FD("ftruncate", fd);
    return NEXT(ftruncate)(fd, length);
}
int ftruncate64(int fd, off64_t length) {
    FAIL_FD("ftruncate", fd);
    return NEXT(ftruncate64)(fd, length);
}
int fallocate(int fd, int mode, off_t at, off_t n) {
    FAIL_FD("fallocate", fd);
    return NEXT(fallocate)(fd, mode, at, n);
}
int fallocate64(int fd, int mode, off64_t at, off64_t n) {
    FAIL_FD("fallocate", fd);
    return NEXT(fallocate64)(fd, mode, at, n);
}
ssize_t copy_file_range(int in, off64_t* in_at, int out, off64_t* out_at, size_t n, unsigned flags) {
    if ((fd_in_folder(in) || fd_in_folder(out)) && should_fail("copy_file_range")) {
        errno = fault_errno();
        return -1;
    }
    return NEXT(copy_file_range)(in, in_at, out, out_at, n, flags);
}
int flock(int fd, int operation) {
    FAIL_FD("flock", fd);
    return NEXT(flock)(fd, operation);
}
int close(int fd) {
    if (fd_in_folder(fd) && should_fail("close")) {
        NEXT(close)(fd);
        errno = fault_errno();
        return -1;
    }
    return NEXT(close)(fd);
}

#define FAIL_PATHS(kind, from, to)                                        \
    do {                                                                  \
        if ((in_folder(from) || in_folder(to)) && should_fail(kind)) {    \
            errno = fault_errno();                                        \
            return -1;                                                    \
        }                                                                 \
    } while (0)

int rename(const char* from, const char* to) {
    FAIL_PATHS("rename", from, to);
    return NEXT(rename)(from, to);
}
int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    FAIL_PATHS("rename", from, to);
    return NEXT(renameat)(from_dir, from, to_dir, to);
}
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    FAIL_PATHS("rename", from, to);
    return NEXT(renameat2)(from_dir, from, to_dir, to, flags);
}
int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    FAIL_PATHS("linkat", from, to);
    return NEXT(linkat)(from_dir, from, to_dir, to, flags);
}
