#pragma once

// Allocation callbacks shared by every zlib and minizip stream of the engine,
// so that their memory goes through the engine's memory layer.
//
// Also the minizip file functions over a `FileAccess` slot, through which the
// script-facing ZIP reader and writer open, read and write their archives, and
// two helpers over an open archive: reading the current entry's information
// with its full name, and finding an entry by name.

#include <minizip/unzip.h>

#include <cstdint>

class FileAccess;
class String;
template <typename T>
class Ref;

// A zero-filled block of `p_items` times `p_size` bytes, without a size header.
void *zipio_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size);
void zipio_free(void *p_opaque, void *p_address);

// The file functions; the opaque value is the address of a `Ref<FileAccess>`
// slot that `zipio_open` fills and `zipio_close` empties.
void *zipio_open(void *p_opaque, const char *p_fname, int p_mode);
uLong zipio_read(void *p_opaque, void *p_stream, void *p_buf, uLong p_size);
uLong zipio_write(void *p_opaque, void *p_stream, const void *p_buf, uLong p_size);
long zipio_tell(void *p_opaque, void *p_stream);
long zipio_seek(void *p_opaque, void *p_stream, uLong p_offset, int p_origin);
int zipio_close(void *p_opaque, void *p_stream);
int zipio_testerror(void *p_opaque, void *p_stream);

// The file-function table over the slot, for `unzOpen2` and `zipOpen2`.
zlib_filefunc_def zipio_create_io(Ref<FileAccess> *p_data);

// Reads the current entry's information and its whole name, decoded from
// UTF-8. Gives minizip's result code (UNZ_OK on success).
int zipio_get_current_file_info(unzFile p_zip_file, unz_file_info64 &r_file_info, String &r_filepath);
// Makes the entry named `p_filepath` current. Gives UNZ_OK when found, else
// minizip's code, UNZ_END_OF_LIST_OF_FILE when no entry has that name.
int zipio_locate_file(unzFile p_zip_file, const String &p_filepath, bool p_case_sensitive);
