#include "core/io/rotated_file_logger.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"
#include "core/os/time.h"

#include <cstdio>

namespace {

constexpr char32_t ESCAPE = 0x1b;

bool is_ascii_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

bool is_ascii_letter(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

// Removes every terminal colour and cursor sequence: the escape character,
// "[", any run of digits and semicolons, then one ASCII letter. An escape
// that does not start such a sequence stays.
void strip_escape_sequences(String &r_text) {
	const int64_t length = r_text.length();
	int64_t read = 0;
	while (read < length && r_text[read] != ESCAPE) {
		read++;
	}
	if (read == length) {
		return;
	}

	// Compacts in place; the text ends with its terminating zero, which ends each scan.
	char32_t *chars = r_text.ptrw();
	int64_t write = read;
	while (read < length) {
		if (chars[read] == ESCAPE && chars[read + 1] == '[') {
			int64_t end = read + 2;
			while (is_ascii_digit(chars[end]) || chars[end] == ';') {
				end++;
			}
			if (is_ascii_letter(chars[end])) {
				read = end + 1;
				continue;
			}
		}
		chars[write++] = chars[read++];
	}
	chars[write] = 0;
	r_text.resize_uninitialized(write == 0 ? 0 : write + 1);
}

// Whether a file name is one of the log's dated copies: the log's name
// without extension, the date and time as "YYYY-MM-DDTHH.MM.SS", then "." and
// the log's extension when it has one. Other files that merely begin with
// the log's name ("apple.log" beside "app.log") are not copies.
bool is_backup_name(const String &p_name, const String &p_base_name, const String &p_extension) {
	static constexpr char STAMP[] = "0000-00-00T00.00.00"; // '0' stands for any digit.
	static constexpr int64_t STAMP_LENGTH = sizeof(STAMP) - 1;

	const String suffix = p_extension.is_empty() ? String() : "." + p_extension;
	if (p_name.length() != p_base_name.length() + STAMP_LENGTH + suffix.length()) {
		return false;
	}
	if (!p_name.begins_with(p_base_name) || !p_name.ends_with(suffix)) {
		return false;
	}
	const char32_t *stamp = p_name.ptr() + p_base_name.length();
	for (int64_t i = 0; i < STAMP_LENGTH; i++) {
		const bool matches = STAMP[i] == '0' ? is_ascii_digit(stamp[i]) : stamp[i] == (char32_t)STAMP[i];
		if (!matches) {
			return false;
		}
	}
	return true;
}

} // namespace

void RotatedFileLogger::remove_old_backups() {
	const int max_backups = max_files - 1;
	const String basename = base_path.get_file().get_basename();
	const String extension = base_path.get_extension();

	Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
	if (da.is_null()) {
		return;
	}

	Vector<String> backups;
	da->list_dir_begin();
	for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
		if (!da->current_is_dir() && is_backup_name(name, basename, extension)) {
			backups.push_back(name);
		}
	}
	da->list_dir_end();

	if (backups.size() > max_backups) {
		// The dated names sort oldest first.
		backups.sort();
		for (int64_t i = 0; i < backups.size() - max_backups; i++) {
			da->remove(backups[i]);
		}
	}
}

void RotatedFileLogger::rotate_and_open() {
	file.unref();

	if (FileAccess::exists(base_path)) {
		if (max_files > 1) {
			// Colons are not allowed in file names on every system.
			const String timestamp = Time::get_singleton()->get_datetime_string_from_system(false, false).replace(":", ".");
			String backup_name = base_path.get_basename() + timestamp;
			const String extension = base_path.get_extension();
			if (!extension.is_empty()) {
				backup_name += "." + extension;
			}

			Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
			if (da.is_valid()) {
				da->copy(base_path, backup_name);
			}
			remove_old_backups();
		}
	} else {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
		if (da.is_valid()) {
			da->make_dir_recursive(base_path.get_base_dir());
		}
	}

	file = FileAccess::open(base_path, FileAccess::WRITE);
	if (file.is_valid()) {
		// The log stays open until the very end; it is no leak of the program's.
		file->leave_objectdb();
	}
}

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int p_max_files) :
		base_path(p_base_path.simplify_path()),
		max_files(p_max_files > 0 ? p_max_files : 1) {
	rotate_and_open();
}

void RotatedFileLogger::log_message(const char *p_format, va_list p_list, bool p_err) {
	// The file is opened once, before the logger is shared.
	if (!should_print(p_err) || file.is_null()) {
		return;
	}

	String text;
	{
		const FormattedText formatted(p_format, p_list);
		if (!formatted.is_valid()) {
			return;
		}
		text.append_utf8(formatted.get_data());
	}
	strip_escape_sequences(text);

	MutexLock lock(file_mutex);
	if (writing) {
		// A report raised by the file layer while this thread writes.
		return;
	}
	writing = true;
	file->store_string(text);
	if (p_err || _flush_stdout_on_print) {
		file->flush();
	}
	writing = false;
}

RotatedFileLogger::~RotatedFileLogger() {
	file.unref();
}
