#pragma once

// BSD file flags and the extended-attribute calls in the forms the drivers
// call them. Linux has no file flags: the two flags in use are kept in the
// user extended attribute "user.orvex.bsdflags" (emulated only: nothing
// enforces immutability), and a file system without user extended attributes
// refuses to set them. Extended-attribute names are bare names, kept in the
// "user." namespace.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace host {

constexpr uint32_t UF_IMMUTABLE = 0x00000002;
constexpr uint32_t UF_HIDDEN = 0x00008000;

// The file flags of the entry at the path (links followed): 0 on success,
// -1 with errno set when the entry cannot be examined.
int get_file_flags(const char *p_path, uint32_t *r_flags);
// Replaces the file flags of the entry: 0 on success, -1 with errno set.
int chflags(const char *p_path, uint32_t p_flags);

// The extended-attribute calls; position and options must be 0. Results and
// errors as the system calls give them.
ssize_t getxattr(const char *p_path, const char *p_name, void *r_value, size_t p_size, uint32_t p_position, int p_options);
int setxattr(const char *p_path, const char *p_name, const void *p_value, size_t p_size, uint32_t p_position, int p_options);
int removexattr(const char *p_path, const char *p_name, int p_options);
// The names, each ended by a zero byte; with a null buffer, the size the list needs.
ssize_t listxattr(const char *p_path, char *r_namebuf, size_t p_size, int p_options);

} // namespace host
