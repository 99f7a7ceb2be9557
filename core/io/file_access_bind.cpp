// The script interface of FileAccess: its methods, property and enumerations,
// and the older signatures kept for callers built against them.

#include "core/io/file_access.h"

#include "core/object/class_db_binding.h"

/* Older signatures */

void FileAccess::_store_8_compat(uint8_t p_dest) {
	store_8(p_dest);
}

void FileAccess::_store_16_compat(uint16_t p_dest) {
	store_16(p_dest);
}

void FileAccess::_store_32_compat(uint32_t p_dest) {
	store_32(p_dest);
}

void FileAccess::_store_64_compat(uint64_t p_dest) {
	store_64(p_dest);
}

void FileAccess::_store_half_compat(float p_dest) {
	store_half(p_dest);
}

void FileAccess::_store_float_compat(float p_dest) {
	store_float(p_dest);
}

void FileAccess::_store_double_compat(double p_dest) {
	store_double(p_dest);
}

void FileAccess::_store_real_compat(float p_real) {
	store_real(p_real);
}

void FileAccess::_store_buffer_compat(const PackedByteArray &p_buffer) {
	store_buffer(p_buffer);
}

void FileAccess::_store_line_compat(const String &p_line) {
	store_line(p_line);
}

void FileAccess::_store_csv_line_compat(const Vector<String> &p_values, const String &p_delim) {
	store_csv_line(p_values, p_delim);
}

void FileAccess::_store_string_compat(const String &p_string) {
	store_string(p_string);
}

void FileAccess::_store_var_compat(const Variant &p_var, bool p_full_objects) {
	store_var(p_var, p_full_objects);
}

void FileAccess::_store_pascal_string_compat(const String &p_string) {
	store_pascal_string(p_string);
}

String FileAccess::_get_as_text_compat(bool p_skip_cr) const {
	const String text = get_as_text();
	return p_skip_cr ? text.remove_char('\r') : text;
}

Ref<FileAccess> FileAccess::_open_encrypted_compat(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key) {
	return open_encrypted(p_path, p_mode_flags, p_key, Vector<uint8_t>());
}

Ref<FileAccess> FileAccess::_create_temp_compat(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	return create_temp((ModeFlags)p_mode_flags, p_prefix, p_extension, p_keep);
}

/* Registration */

// An older signature of a static method, found by its hash only.
template <typename M, typename... VarArgs>
static void _bind_compatibility_static(const StringName &p_class, const char *p_name, M p_method, VarArgs... p_args) {
	const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_static_method_bind(p_method, p_class), true, p_name, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
}

void FileAccess::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_static_method(cls, D_METHOD("open", "path", "flags"), &FileAccess::_open);
	ClassDB::bind_static_method(cls, D_METHOD("open_encrypted", "path", "mode_flags", "key", "iv"), &FileAccess::open_encrypted, DEFVAL(Vector<uint8_t>()));
	ClassDB::bind_static_method(cls, D_METHOD("open_encrypted_with_pass", "path", "mode_flags", "pass"), &FileAccess::open_encrypted_with_pass);
	ClassDB::bind_static_method(cls, D_METHOD("open_compressed", "path", "mode_flags", "compression_mode"), &FileAccess::open_compressed, DEFVAL(0));
	ClassDB::bind_static_method(cls, D_METHOD("get_open_error"), &FileAccess::get_open_error);
	ClassDB::bind_static_method(cls, D_METHOD("create_temp", "mode_flags", "prefix", "extension", "keep"), &FileAccess::create_temp, DEFVAL(""), DEFVAL(""), DEFVAL(false));

	ClassDB::bind_static_method(cls, D_METHOD("get_file_as_bytes", "path"), &FileAccess::_get_file_as_bytes);
	ClassDB::bind_static_method(cls, D_METHOD("get_file_as_string", "path"), &FileAccess::_get_file_as_string);

	ClassDB::bind_method(D_METHOD("resize", "length"), &FileAccess::resize);
	ClassDB::bind_method(D_METHOD("flush"), &FileAccess::flush);
	ClassDB::bind_method(D_METHOD("get_path"), &FileAccess::get_path);
	ClassDB::bind_method(D_METHOD("get_path_absolute"), &FileAccess::get_path_absolute);
	ClassDB::bind_method(D_METHOD("is_open"), &FileAccess::is_open);
	ClassDB::bind_method(D_METHOD("seek", "position"), &FileAccess::seek);
	ClassDB::bind_method(D_METHOD("seek_end", "position"), &FileAccess::seek_end, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_position"), &FileAccess::get_position);
	ClassDB::bind_method(D_METHOD("get_length"), &FileAccess::get_length);
	ClassDB::bind_method(D_METHOD("eof_reached"), &FileAccess::eof_reached);
	ClassDB::bind_method(D_METHOD("get_8"), &FileAccess::get_8);
	ClassDB::bind_method(D_METHOD("get_16"), &FileAccess::get_16);
	ClassDB::bind_method(D_METHOD("get_32"), &FileAccess::get_32);
	ClassDB::bind_method(D_METHOD("get_64"), &FileAccess::get_64);
	ClassDB::bind_method(D_METHOD("get_half"), &FileAccess::get_half);
	ClassDB::bind_method(D_METHOD("get_float"), &FileAccess::get_float);
	ClassDB::bind_method(D_METHOD("get_double"), &FileAccess::get_double);
	ClassDB::bind_method(D_METHOD("get_real"), &FileAccess::get_real);
	ClassDB::bind_method(D_METHOD("get_buffer", "length"), static_cast<PackedByteArray (FileAccess::*)(int64_t) const>(&FileAccess::get_buffer));
	ClassDB::bind_method(D_METHOD("get_line"), &FileAccess::get_line);
	ClassDB::bind_method(D_METHOD("get_csv_line", "delim"), &FileAccess::get_csv_line, DEFVAL(","));
	ClassDB::bind_method(D_METHOD("get_as_text"), &FileAccess::get_as_text);
	ClassDB::bind_static_method(cls, D_METHOD("get_md5", "path"), &FileAccess::get_md5);
	ClassDB::bind_static_method(cls, D_METHOD("get_sha256", "path"), &FileAccess::get_sha256);
	ClassDB::bind_method(D_METHOD("is_big_endian"), &FileAccess::is_big_endian);
	ClassDB::bind_method(D_METHOD("set_big_endian", "big_endian"), &FileAccess::set_big_endian);
	ClassDB::bind_method(D_METHOD("get_error"), &FileAccess::get_error);
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &FileAccess::get_var, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("store_8", "value"), &FileAccess::store_8);
	ClassDB::bind_method(D_METHOD("store_16", "value"), &FileAccess::store_16);
	ClassDB::bind_method(D_METHOD("store_32", "value"), &FileAccess::store_32);
	ClassDB::bind_method(D_METHOD("store_64", "value"), &FileAccess::store_64);
	ClassDB::bind_method(D_METHOD("store_half", "value"), &FileAccess::store_half);
	ClassDB::bind_method(D_METHOD("store_float", "value"), &FileAccess::store_float);
	ClassDB::bind_method(D_METHOD("store_double", "value"), &FileAccess::store_double);
	ClassDB::bind_method(D_METHOD("store_real", "value"), &FileAccess::store_real);
	ClassDB::bind_method(D_METHOD("store_buffer", "buffer"), static_cast<bool (FileAccess::*)(const PackedByteArray &)>(&FileAccess::store_buffer));
	ClassDB::bind_method(D_METHOD("store_line", "line"), &FileAccess::store_line);
	ClassDB::bind_method(D_METHOD("store_csv_line", "values", "delim"), &FileAccess::store_csv_line, DEFVAL(","));
	ClassDB::bind_method(D_METHOD("store_string", "string"), &FileAccess::store_string);
	ClassDB::bind_method(D_METHOD("store_var", "value", "full_objects"), &FileAccess::store_var, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("store_pascal_string", "string"), &FileAccess::store_pascal_string);
	ClassDB::bind_method(D_METHOD("get_pascal_string"), &FileAccess::get_pascal_string);

	ClassDB::bind_method(D_METHOD("close"), &FileAccess::close);

	ClassDB::bind_static_method(cls, D_METHOD("file_exists", "path"), &FileAccess::exists);
	ClassDB::bind_static_method(cls, D_METHOD("get_modified_time", "file"), &FileAccess::get_modified_time);
	ClassDB::bind_static_method(cls, D_METHOD("get_access_time", "file"), &FileAccess::get_access_time);
	ClassDB::bind_static_method(cls, D_METHOD("get_size", "file"), &FileAccess::get_size);

	ClassDB::bind_static_method(cls, D_METHOD("get_unix_permissions", "file"), &FileAccess::get_unix_permissions);
	ClassDB::bind_static_method(cls, D_METHOD("set_unix_permissions", "file", "permissions"), &FileAccess::set_unix_permissions);

	ClassDB::bind_static_method(cls, D_METHOD("get_hidden_attribute", "file"), &FileAccess::get_hidden_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("set_hidden_attribute", "file", "hidden"), &FileAccess::set_hidden_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("set_read_only_attribute", "file", "ro"), &FileAccess::set_read_only_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("get_read_only_attribute", "file"), &FileAccess::get_read_only_attribute);

	ClassDB::bind_static_method(cls, D_METHOD("get_extended_attribute", "file", "attribute_name"), &FileAccess::get_extended_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("get_extended_attribute_string", "file", "attribute_name"), &FileAccess::get_extended_attribute_string);
	ClassDB::bind_static_method(cls, D_METHOD("set_extended_attribute", "file", "attribute_name", "data"), &FileAccess::set_extended_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("set_extended_attribute_string", "file", "attribute_name", "data"), &FileAccess::set_extended_attribute_string);
	ClassDB::bind_static_method(cls, D_METHOD("remove_extended_attribute", "file", "attribute_name"), &FileAccess::remove_extended_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("get_extended_attributes_list", "file"), &FileAccess::get_extended_attributes_list);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian");

	BIND_ENUM_CONSTANT(READ);
	BIND_ENUM_CONSTANT(WRITE);
	BIND_ENUM_CONSTANT(READ_WRITE);
	BIND_ENUM_CONSTANT(WRITE_READ);

	BIND_ENUM_CONSTANT(COMPRESSION_FASTLZ);
	BIND_ENUM_CONSTANT(COMPRESSION_DEFLATE);
	BIND_ENUM_CONSTANT(COMPRESSION_ZSTD);
	BIND_ENUM_CONSTANT(COMPRESSION_GZIP);
	BIND_ENUM_CONSTANT(COMPRESSION_BROTLI);

	BIND_BITFIELD_FLAG(UNIX_READ_OWNER);
	BIND_BITFIELD_FLAG(UNIX_WRITE_OWNER);
	BIND_BITFIELD_FLAG(UNIX_EXECUTE_OWNER);
	BIND_BITFIELD_FLAG(UNIX_READ_GROUP);
	BIND_BITFIELD_FLAG(UNIX_WRITE_GROUP);
	BIND_BITFIELD_FLAG(UNIX_EXECUTE_GROUP);
	BIND_BITFIELD_FLAG(UNIX_READ_OTHER);
	BIND_BITFIELD_FLAG(UNIX_WRITE_OTHER);
	BIND_BITFIELD_FLAG(UNIX_EXECUTE_OTHER);
	BIND_BITFIELD_FLAG(UNIX_SET_USER_ID);
	BIND_BITFIELD_FLAG(UNIX_SET_GROUP_ID);
	BIND_BITFIELD_FLAG(UNIX_RESTRICTED_DELETE);
}

void FileAccess::_bind_compatibility_methods() {
	const StringName cls = get_class_static();

	_bind_compatibility_static(cls, "open_encrypted", &FileAccess::_open_encrypted_compat);
	_bind_compatibility_static(cls, "create_temp", &FileAccess::_create_temp_compat, DEFVAL(""), DEFVAL(""), DEFVAL(false));

	ClassDB::bind_compatibility_method(D_METHOD("store_8", "value"), &FileAccess::_store_8_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_16", "value"), &FileAccess::_store_16_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_32", "value"), &FileAccess::_store_32_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_64", "value"), &FileAccess::_store_64_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_half", "value"), &FileAccess::_store_half_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_float", "value"), &FileAccess::_store_float_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_double", "value"), &FileAccess::_store_double_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_real", "value"), &FileAccess::_store_real_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_buffer", "buffer"), &FileAccess::_store_buffer_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_line", "line"), &FileAccess::_store_line_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_csv_line", "values", "delim"), &FileAccess::_store_csv_line_compat, DEFVAL(","));
	ClassDB::bind_compatibility_method(D_METHOD("store_string", "string"), &FileAccess::_store_string_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_var", "value", "full_objects"), &FileAccess::_store_var_compat, DEFVAL(false));
	ClassDB::bind_compatibility_method(D_METHOD("store_pascal_string", "string"), &FileAccess::_store_pascal_string_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_as_text", "skip_cr"), &FileAccess::_get_as_text_compat, DEFVAL(false));
}
