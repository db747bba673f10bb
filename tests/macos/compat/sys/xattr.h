/* The extended-attribute calls the tag writer makes on macOS, for the
 * cross-compile check only: the toolchain used there ships macOS headers
 * without this one. Declared from the calls' documented signatures; a real
 * macOS SDK provides the full header, and this folder is never on the
 * include path of a real build. */
#ifndef CORVID_MACOS_CHECK_SYS_XATTR_H
#define CORVID_MACOS_CHECK_SYS_XATTR_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

ssize_t flistxattr(int fd, char *namebuf, size_t size, int options);
ssize_t fgetxattr(int fd, const char *name, void *value, size_t size, u_int32_t position, int options);
int fsetxattr(int fd, const char *name, const void *value, size_t size, u_int32_t position, int options);
int fremovexattr(int fd, const char *name, int options);

#ifdef __cplusplus
}
#endif

#endif
