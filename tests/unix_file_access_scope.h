#pragma once

// For tests that reach real files through the engine: while alive, the
// project, user-data and file-system roots open through the Unix file and
// directory classes; the file creators in place before are restored after.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

class UnixFileAccessScope {
	FileAccess::CreateFunc saved[FileAccess::ACCESS_MAX] = {};

public:
	UnixFileAccessScope() {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved[i] = FileAccess::create_func[i];
		}
		for (int i = 0; i < FileAccess::ACCESS_NAMED_PIPE; i++) {
			FileAccess::create_func[i] = FileAccess::_create_builtin<FileAccessUnix>;
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::make_default<DirAccessUnix>((DirAccess::AccessType)i);
		}
	}
	~UnixFileAccessScope() {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::create_func[i] = saved[i];
		}
	}
	UnixFileAccessScope(const UnixFileAccessScope &) = delete;
	UnixFileAccessScope &operator=(const UnixFileAccessScope &) = delete;
};
