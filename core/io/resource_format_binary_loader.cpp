// Reading binary resource files: the header and tables, the value decoder,
// building the resources, and the light queries that stop after the header
// or the tables.

#include "core/io/resource_format_binary.h"

#include "core/config/project_settings.h"
#include "core/io/file_access_compressed.h"
#include "core/io/missing_resource.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/variant/math_type_layout.h"
#include "core/variant/packed_array_layout.h"
#include "core/version.h"

#include <atomic>
#include <cstring>

typedef ResourceFormatBinary RFB;

namespace {

String _localize(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

String _engine_version_text() {
	return vformat("%d.%d", ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR);
}

// Whether a "res://" or "user://" path climbs above its root through "..".
bool _leaves_root(const String &p_path) {
	int root = 0;
	if (p_path.begins_with("res://")) {
		root = 6;
	} else if (p_path.begins_with("user://")) {
		root = 7;
	} else {
		return false;
	}
	const String relative = p_path.substr(root).replace_char('\\', '/').simplify_path();
	return relative == ".." || relative.begins_with("../") || relative.begins_with("/..");
}

void _swap_words(uint8_t *p_data, uint64_t p_count, uint32_t p_size) {
	if (p_size == 4) {
		for (uint64_t i = 0; i < p_count; i++) {
			uint32_t w;
			memcpy(&w, p_data + i * 4, 4);
			w = __builtin_bswap32(w);
			memcpy(p_data + i * 4, &w, 4);
		}
	} else if (p_size == 8) {
		for (uint64_t i = 0; i < p_count; i++) {
			uint64_t w;
			memcpy(&w, p_data + i * 8, 8);
			w = __builtin_bswap64(w);
			memcpy(p_data + i * 8, &w, 8);
		}
	}
}

} // namespace

void ResourceLoaderBinary::set_local_path(const String &p_local_path) {
	local_path = p_local_path;
	res_path = p_local_path;
}

bool ResourceLoaderBinary::_fits(uint64_t p_count, uint64_t p_item_size) {
	const uint64_t pos = f->get_position();
	const uint64_t left = pos < file_length ? file_length - pos : 0;
	if (p_item_size != 0 && p_count > left / p_item_size) {
		bad_data = true;
		return false;
	}
	return true;
}

// Reads len bytes of UTF-8 text (a short read is padded with zeros), up to
// the first zero byte.
// Parses one element of a container; a failure leaves the container, so
// its nesting depth is given back.
Error ResourceLoaderBinary::_parse_element(Variant &r_v) {
	const Error err = parse_variant(r_v);
	if (err) {
		depth--;
	}
	return err;
}

String ResourceLoaderBinary::_read_utf8(uint32_t len) {
	if ((uint32_t)str_buf.size() < len) {
		str_buf.resize(len);
	}
	char *buf = str_buf.ptrw();
	const int64_t got = f->get_buffer(reinterpret_cast<uint8_t *>(buf), len);
	if (got < (int64_t)len) {
		memset(buf + MAX(got, (int64_t)0), 0, len - MAX(got, (int64_t)0));
	}
	String s;
	s.append_utf8(buf, (int64_t)strnlen(buf, len));
	return s;
}

String ResourceLoaderBinary::read_unicode_string() {
	const uint32_t len = f->get_32();
	if (len == 0) {
		return String();
	}
	if ((len & 0x80000000) || !_fits(len, 1)) {
		bad_data = true;
		return String();
	}
	return _read_utf8(len);
}

StringName ResourceLoaderBinary::read_string_ref() {
	const uint32_t id = f->get_32();
	if (id & 0x80000000) {
		const uint32_t len = id & 0x7FFFFFFF;
		if (len == 0) {
			return StringName();
		}
		if (!_fits(len, 1)) {
			return StringName();
		}
		return StringName(_read_utf8(len));
	}
	if (id >= (uint32_t)string_map.size()) {
		bad_data = true;
		return StringName();
	}
	return string_map[id];
}

void ResourceLoaderBinary::_advance_padding(uint32_t p_len) {
	const uint32_t extra = 4 - (p_len % 4);
	if (extra < 4) {
		for (uint32_t i = 0; i < extra; i++) {
			f->get_8();
		}
	}
}

Error ResourceLoaderBinary::_read_packed(uint8_t *p_dst, uint64_t p_count, uint32_t p_element_size) {
	const uint64_t bytes = p_count * p_element_size;
	if (bytes > 0 && f->get_buffer(p_dst, bytes) != (int64_t)bytes) {
		bad_data = true;
		return ERR_FILE_CORRUPT;
	}
	// Elements are stored in the file's byte order.
	if (f->is_big_endian() && p_element_size > 1) {
		_swap_words(p_dst, p_count, p_element_size);
	}
	return OK;
}

Error ResourceLoaderBinary::_read_real_array(real_t *p_dst, uint64_t p_count) {
	if (real64) {
		for (uint64_t i = 0; i < p_count; i++) {
			p_dst[i] = f->get_real();
		}
		return OK;
	}
	return _read_packed(reinterpret_cast<uint8_t *>(p_dst), p_count, sizeof(real_t));
}

String ResourceLoaderBinary::_resolve_stored_path(const String &p_path) const {
	String path = p_path;
	if (!path.contains("://") && path.is_relative_path()) {
		path = _localize(res_path.get_base_dir().path_join(path));
	}
	return path;
}

Error ResourceLoaderBinary::_parse_object(Variant &r_v) {
	const uint32_t objtype = f->get_32();

	switch (objtype) {
		case RFB::REF_KIND_NONE: {
			// Stays nil.
		} break;
		case RFB::REF_KIND_PATH: {
			const String exttype = read_unicode_string();
			String path = read_unicode_string();
			if (bad_data) {
				return ERR_FILE_CORRUPT;
			}
			path = _resolve_stored_path(path);
			if (remaps.has(path)) {
				path = remaps[path];
			}
			if (_leaves_root(path)) {
				ERR_PRINT(vformat("'%s': Resource path '%s' leads outside its root; the reference is left empty.", local_path, path));
				break;
			}
			Ref<Resource> res = ResourceLoader::load(path, exttype, cache_mode_for_external);
			if (res.is_null()) {
				WARN_PRINT(vformat("Couldn't load resource: %s.", path));
			} else {
				r_v = Variant(res.ptr());
			}
		} break;
		case RFB::REF_KIND_INTERNAL: {
			const uint32_t index = f->get_32();
			String path;
			if (using_named_scene_ids) {
				ERR_FAIL_INDEX_V((int)index, internal_resources.size(), ERR_PARSE_ERROR);
				path = internal_resources[index].path;
			} else {
				path = res_path + "::" + String::num_uint64(index);
			}
			const Ref<Resource> *cached = internal_index_cache.getptr(path);
			if (!cached) {
				WARN_PRINT(vformat("Couldn't load resource (no cache): %s.", path));
				r_v = Variant();
			} else {
				r_v = Variant(cached->ptr());
			}
		} break;
		case RFB::REF_KIND_EXTERNAL: {
			const uint32_t erindex = f->get_32();
			if (erindex >= (uint32_t)external_resources.size()) {
				WARN_PRINT("Broken external resource! (index out of size)");
				r_v = Variant();
				break;
			}
			const ExtResource &er = external_resources[erindex];
			if (er.load_token.is_null()) {
				// Its load never started; reported in the external phase.
				break;
			}
			Error err = OK;
			Ref<Resource> res = ResourceLoader::finish_load(er.load_token, &err);
			if (res.is_null()) {
				if (!ResourceLoader::is_clearing_tasks()) {
					if (!ResourceLoader::get_abort_on_missing_resources()) {
						ResourceLoader::report_dependency_error(local_path, er.path, er.type);
					} else {
						error = ERR_FILE_MISSING_DEPENDENCIES;
						ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", er.path));
					}
				}
			} else {
				r_v = Variant(res.ptr());
			}
		} break;
		default: {
			ERR_FAIL_V(ERR_FILE_CORRUPT);
		}
	}
	return OK;
}

Error ResourceLoaderBinary::parse_variant(Variant &r_v) {
	const uint32_t prop_type = f->get_32();

	switch (prop_type) {
		case RFB::VARIANT_NIL: {
			r_v = Variant();
		} break;
		case RFB::VARIANT_BOOL: {
			r_v = bool(f->get_32());
		} break;
		case RFB::VARIANT_INT: {
			r_v = int64_t(int32_t(f->get_32()));
		} break;
		case RFB::VARIANT_INT64: {
			r_v = int64_t(f->get_64());
		} break;
		case RFB::VARIANT_FLOAT: {
			r_v = f->get_real();
		} break;
		case RFB::VARIANT_DOUBLE: {
			r_v = f->get_double();
		} break;
		case RFB::VARIANT_STRING: {
			const String s = read_unicode_string();
			if (bad_data) {
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': A string runs past the end of the file.", local_path));
			}
			r_v = s;
		} break;
		case RFB::VARIANT_STRING_NAME: {
			const String s = read_unicode_string();
			if (bad_data) {
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': A string runs past the end of the file.", local_path));
			}
			r_v = StringName(s);
		} break;
		case RFB::VARIANT_COLOR: {
			Color v;
			v.r = f->get_float();
			v.g = f->get_float();
			v.b = f->get_float();
			v.a = f->get_float();
			r_v = v;
		} break;
		case RFB::VARIANT_NODE_PATH: {
			Vector<StringName> names;
			Vector<StringName> subnames;
			const uint32_t name_count = f->get_16();
			uint32_t subname_count = f->get_16();
			const bool absolute = subname_count & 0x8000;
			subname_count &= 0x7FFF;
			if (ver_format < RFB::FORMAT_VERSION_NO_NODEPATH_PROPERTY) {
				subname_count += 1; // The old property field.
			}
			if (!_fits(uint64_t(name_count) + subname_count, 4)) {
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': A node path runs past the end of the file.", local_path));
			}
			for (uint32_t i = 0; i < name_count; i++) {
				names.push_back(read_string_ref());
			}
			for (uint32_t i = 0; i < subname_count; i++) {
				subnames.push_back(read_string_ref());
			}
			if (bad_data) {
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': A node path names a string that is not in the file.", local_path));
			}
			r_v = NodePath(names, subnames, absolute);
		} break;
		case RFB::VARIANT_RID: {
			r_v = int64_t(f->get_32());
		} break;
		case RFB::VARIANT_OBJECT: {
			Variant obj;
			const Error err = _parse_object(obj);
			if (err != OK) {
				return err;
			}
			r_v = obj;
		} break;
		case RFB::VARIANT_CALLABLE: {
			r_v = Callable();
		} break;
		case RFB::VARIANT_SIGNAL: {
			r_v = Signal();
		} break;
		case RFB::VARIANT_DICTIONARY: {
			const uint32_t len = f->get_32() & 0x7FFFFFFF; // Bit 31 is ignored.
			if (!_fits(len, 8)) {
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': A dictionary holds more entries than the file.", local_path));
			}
			if (depth >= Variant::MAX_RECURSION_DEPTH) {
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Containers are nested too deeply.", local_path));
			}
			depth++;
			Dictionary d;
			for (uint32_t i = 0; i < len; i++) {
				Variant key;
				Error err = _parse_element(key);
				ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				Variant value;
				err = _parse_element(value);
				ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				d[key] = value;
			}
			depth--;
			r_v = d;
		} break;
		case RFB::VARIANT_ARRAY: {
			const uint32_t len = f->get_32() & 0x7FFFFFFF; // Bit 31 is ignored.
			if (!_fits(len, 4)) {
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': An array holds more elements than the file.", local_path));
			}
			if (depth >= Variant::MAX_RECURSION_DEPTH) {
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Containers are nested too deeply.", local_path));
			}
			depth++;
			Array a;
			a.resize(len);
			for (uint32_t i = 0; i < len; i++) {
				Variant val;
				const Error err = _parse_element(val);
				ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				a[i] = val;
			}
			depth--;
			r_v = a;
		} break;
		default: {
			const Variant::Type math = RFB::type_of_code(RFB::MATH_VALUE_CODES, prop_type);
			if (const int count = math_real_count(math)) {
				real_t reals[MATH_VALUE_MAX_NUMBERS];
				for (int i = 0; i < count; i++) {
					reals[i] = f->get_real();
				}
				r_v = make_math_value(math, reals);
				return OK;
			}
			if (const int count = math_int_count(math)) {
				int32_t ints[4];
				for (int i = 0; i < count; i++) {
					ints[i] = int32_t(f->get_32());
				}
				r_v = make_math_value(math, ints);
				return OK;
			}
			Error err = OK;
			const bool packed = visit_packed_array_type(RFB::type_of_code(RFB::PACKED_ARRAY_CODES, prop_type), [&](auto p_traits) {
				err = _parse_packed<decltype(p_traits)>(r_v);
			});
			if (!packed) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			return err;
		}
	}

	return OK;
}

template <typename Traits>
Error ResourceLoaderBinary::_parse_packed(Variant &r_v) {
	const uint32_t len = f->get_32();
	if constexpr (Traits::is_string) {
		if (!_fits(len, 4)) {
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': A packed array holds more elements than the file.", local_path));
		}
		Vector<String> array;
		array.resize(len);
		String *w = array.ptrw();
		for (uint32_t i = 0; i < len && !bad_data; i++) {
			w[i] = read_unicode_string();
		}
		if (bad_data) {
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': A string runs past the end of the file.", local_path));
		}
		r_v = array;
	} else if constexpr (Traits::component == PackedComponent::BYTE) {
		if (!_fits(len, 1)) {
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': A packed array holds more elements than the file.", local_path));
		}
		Vector<uint8_t> array;
		array.resize_uninitialized(len); // Every element is read below.
		if (_read_packed(array.ptrw(), len, 1) != OK) {
			ERR_FAIL_V(ERR_FILE_CORRUPT);
		}
		// Padded to a multiple of 4 bytes.
		_advance_padding(len);
		r_v = array;
	} else {
		// Reals are 64-bit in a file saved with them; other numbers have their own width.
		const uint64_t scalars = uint64_t(len) * Traits::components;
		const uint32_t width = Traits::is_real ? (real64 ? 8 : 4) : Traits::component_size;
		if (!_fits(scalars, width)) {
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': A packed array holds more elements than the file.", local_path));
		}
		typename Traits::Array array;
		array.resize_uninitialized(len); // Every element is read below.
		Error err;
		if constexpr (Traits::is_real) {
			err = _read_real_array(Traits::scalars(array.ptrw()), scalars);
		} else {
			err = _read_packed(reinterpret_cast<uint8_t *>(array.ptrw()), scalars, Traits::component_size);
		}
		if (err != OK) {
			r_v = Variant();
			ERR_FAIL_V(ERR_FILE_CORRUPT);
		}
		r_v = array;
	}
	return OK;
}

void ResourceLoaderBinary::open(Ref<FileAccess> p_f, bool p_no_resources, bool p_keep_uuid_paths) {
	error = OK;
	f = p_f;

	uint8_t header[4] = {};
	f->get_buffer(header, 4);
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'C' && header[3] == 'C') {
		// Compressed.
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		error = fac->open_after_magic(f);
		if (error != OK) {
			f.unref();
			ERR_FAIL_MSG(vformat("Failed to open binary resource file: '%s'.", local_path));
		}
		f = fac;
	} else if (header[0] != 'R' || header[1] != 'S' || header[2] != 'R' || header[3] != 'C') {
		// Not a binary resource.
		error = ERR_FILE_UNRECOGNIZED;
		f.unref();
		ERR_FAIL_MSG(vformat("Unrecognized binary resource file: '%s'.", local_path));
	}

	// Asking a file for its length may clear its end-of-file state: asked once here.
	file_length = f->get_length();

	const bool big_endian = f->get_32();
	f->get_32(); // Reserved.
	f->set_big_endian(big_endian);

	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	ver_format = f->get_32();

	if (ver_format > RFB::FORMAT_VERSION || ver_major > RFB::ENGINE_VERSION_MAJOR) {
		f.unref();
		error = ERR_FILE_UNRECOGNIZED;
		ERR_FAIL_MSG(vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", local_path, ver_format, ver_major, ver_minor, _engine_version_text()));
	}

	type = read_unicode_string();
	importmd_ofs = f->get_64();
	const uint32_t flags = f->get_32();
	using_named_scene_ids = flags & RFB::HEADER_FLAG_SCENE_IDS;
	using_uids = flags & RFB::HEADER_FLAG_UIDS;
	real64 = flags & RFB::HEADER_FLAG_REAL64;
	f->set_reads_double_reals(real64);

	if (using_uids) {
		uid = f->get_64();
	} else {
		f->get_64(); // Present in every file; taken only with the flag.
		uid = ResourceUID::INVALID_ID;
	}
	if (flags & RFB::HEADER_FLAG_SCRIPT_CLASS) {
		script_class = read_unicode_string();
	}
	for (uint32_t i = 0; i < RFB::RESERVED_FIELDS; i++) {
		f->get_32();
	}

	if (p_no_resources) {
		if (bad_data || f->eof_reached()) {
			error = ERR_FILE_CORRUPT;
			f.unref();
			ERR_FAIL_MSG(vformat("Premature end of file (EOF): '%s'.", local_path));
		}
		return;
	}

	// Every entry of a table takes at least one 32-bit word per field, so a
	// count the rest of the file cannot hold is refused before anything is sized by it.
	const uint32_t string_table_size = f->get_32();
	if (_fits(string_table_size, 4)) {
		string_map.resize(string_table_size);
		for (uint32_t i = 0; i < string_table_size && !bad_data; i++) {
			string_map.write[i] = read_unicode_string();
		}
	}

	const uint32_t ext_resources_size = bad_data ? 0 : f->get_32();
	if (_fits(ext_resources_size, using_uids ? 16 : 8)) {
		ResourceUID *uids = ResourceUID::get_singleton();
		for (uint32_t i = 0; i < ext_resources_size && !bad_data; i++) {
			ExtResource er;
			er.type = read_unicode_string();
			er.path = read_unicode_string();
			if (using_uids) {
				er.uid = f->get_64();
				if (!p_keep_uuid_paths && er.uid != ResourceUID::INVALID_ID && uids) {
					if (uids->has_id(er.uid)) {
						// A registered id wins over the stored path.
						er.path = uids->get_id_path(er.uid);
					} else {
						WARN_PRINT(vformat("'%s': In external resource #%d, invalid UID: '%s' - using text path instead: '%s'.", local_path, i, uids->id_to_text(er.uid), er.path));
					}
				}
			}
			external_resources.push_back(er);
		}
	}

	const uint32_t int_resources_size = bad_data ? 0 : f->get_32();
	if (_fits(int_resources_size, 12)) {
		for (uint32_t i = 0; i < int_resources_size && !bad_data; i++) {
			IntResource ir;
			ir.path = read_unicode_string();
			ir.offset = f->get_64();
			internal_resources.push_back(ir);
		}
	}

	if (bad_data || f->eof_reached()) {
		error = ERR_FILE_CORRUPT;
		f.unref();
		ERR_FAIL_MSG(vformat("Premature end of file (EOF): '%s'.", local_path));
	}
}

// The path (and scene-unique id) that internal resource p_index loads under.
// Answers true when a live cached copy of a sub-resource was taken instead,
// so that its stored body is skipped.
bool ResourceLoaderBinary::_take_internal_path(int p_index, bool p_main, String &r_path, String &r_id) {
	if (p_main) {
		if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE && !ResourceCache::has(res_path)) {
			r_path = res_path;
		}
		return false;
	}
	r_path = internal_resources[p_index].path;
	if (r_path.begins_with("local://")) {
		r_path = r_path.replace_first("local://", "");
		r_id = r_path;
		r_path = res_path + "::" + r_path;
		internal_resources.write[p_index].path = r_path; // Sub-resources are found by this path from now on.
	}

	if (cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE && ResourceCache::has(r_path)) {
		Ref<Resource> cached = ResourceCache::get_ref(r_path);
		if (cached.is_valid()) {
			// A live one is in use: take it and skip the stored body.
			error = OK;
			internal_index_cache[r_path] = cached;
			return true;
		}
	}
	return false;
}

Error ResourceLoaderBinary::load() {
	if (error != OK) {
		return error;
	}

	for (int i = 0; i < external_resources.size(); i++) {
		String path = external_resources[i].path;
		if (remaps.has(path)) {
			path = remaps[path];
		}
		path = _resolve_stored_path(path);
		external_resources.write[i].path = path;

		if (_leaves_root(path)) {
			ERR_PRINT(vformat("'%s': External resource path '%s' leads outside its root.", local_path, path));
		} else {
			external_resources.write[i].load_token = ResourceLoader::_load_start(path, external_resources[i].type, use_sub_threads ? ResourceLoader::LOAD_THREAD_DISTRIBUTE : ResourceLoader::LOAD_THREAD_CURRENT, cache_mode_for_external);
		}
		if (external_resources[i].load_token.is_null()) {
			if (!ResourceLoader::get_abort_on_missing_resources()) {
				ResourceLoader::report_dependency_error(local_path, path, external_resources[i].type);
			} else {
				error = ERR_FILE_MISSING_DEPENDENCIES;
				ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", path));
			}
		}
	}

	if (internal_resources.is_empty()) {
		return ERR_FILE_EOF;
	}

	const bool create_missing = ResourceLoader::is_creating_missing_resources_if_class_unavailable_enabled();

	for (int i = 0; i < internal_resources.size(); i++) {
		const bool main = i == (internal_resources.size() - 1);

		String path;
		String id;
		if (_take_internal_path(i, main, path, id)) {
			continue;
		}

		const uint64_t offset = internal_resources[i].offset;
		if (offset >= file_length) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': The body of resource #%d lies past the end of the file.", local_path, i));
		}
		f->seek(offset);

		const String t = read_unicode_string();
		if (bad_data) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': The class name of resource #%d runs past the end of the file.", local_path, i));
		}

		Ref<Resource> res;
		MissingResource *missing_resource = nullptr;

		if (main) {
			res = ResourceLoader::get_ref_override(local_path);
		}

		if (res.is_null()) {
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && ResourceCache::has(path)) {
				// Refill the cached one in place when it has the stored class.
				Ref<Resource> cached = ResourceCache::get_ref(path);
				if (cached.is_valid() && cached->get_class() == t) {
					cached->reset_state();
					res = cached;
				}
			}

			if (res.is_null()) {
				Object *obj = ClassDB::instantiate(t);
				if (!obj) {
					if (create_missing) {
						missing_resource = memnew(MissingResource);
						missing_resource->set_original_class(t);
						missing_resource->set_recording_properties(true);
						obj = missing_resource;
					} else {
						error = ERR_FILE_CORRUPT;
						ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Resource of unrecognized type in file: '%s'.", local_path, t));
					}
				}

				Resource *r = Object::cast_to<Resource>(obj);
				if (!r) {
					const String obj_class = obj->get_class();
					error = ERR_FILE_CORRUPT;
					memdelete(obj);
					ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Resource type in resource field not a resource, type is: %s.", local_path, obj_class));
				}

				res = Ref<Resource>(r);
				if (!path.is_empty()) {
					if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE) {
						// Replace mode takes the path over from a cached one of another class.
						r->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
					} else {
						r->set_path_cache(path);
					}
				}
				r->set_scene_unique_id(id);
			}
		}

		if (!main) {
			internal_index_cache[path] = res;
		}

		const uint32_t pc = f->get_32();
		if (!_fits(pc, 8)) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Resource #%d stores more properties than the file holds.", local_path, i));
		}

		// Values of missing classes that a known resource held.
		Dictionary missing_resource_properties;

		for (uint32_t j = 0; j < pc; j++) {
			const StringName name = read_string_ref();
			if (bad_data) {
				error = ERR_FILE_CORRUPT;
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': A property name is not in the string table.", local_path));
			}
			if (name == StringName()) {
				error = ERR_FILE_CORRUPT;
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}

			Variant value;
			error = parse_variant(value);
			if (error) {
				return error;
			}

			bool set_valid = true;
			if (value.get_type() == Variant::OBJECT && missing_resource == nullptr && create_missing) {
				if (Object::cast_to<MissingResource>(value.get_validated_object())) {
					missing_resource_properties[name] = value;
					set_valid = false;
				}
			}

			ResourceLoader::match_property_container_type(res, name, value);

			if (set_valid) {
				res->set(name, value);
			}
		}

		// Zeros read past the end would pass for values.
		if (f->eof_reached()) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Premature end of file (EOF): '%s'.", local_path));
		}

		if (missing_resource) {
			missing_resource->set_recording_properties(false);
		}
		if (!missing_resource_properties.is_empty()) {
			res->set_meta("_missing_resources", missing_resource_properties);
		}

		if (progress) {
			std::atomic_ref<float>(*progress).store((i + 1) / float(internal_resources.size()), std::memory_order_relaxed);
		}

		resource_cache.push_back(res);

		if (main) {
			f.unref();
			resource = res;
			resource->set_translation_remapped(translation_remapped);
			error = OK;
			return OK;
		}
	}

	return ERR_FILE_EOF;
}

String ResourceLoaderBinary::read_type_only(Ref<FileAccess> p_f) {
	f = p_f;
	uint8_t header[4] = {};
	f->get_buffer(header, 4);
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'C' && header[3] == 'C') {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		error = fac->open_after_magic(f);
		if (error != OK) {
			f.unref();
			return "";
		}
		f = fac;
	} else if (header[0] != 'R' || header[1] != 'S' || header[2] != 'R' || header[3] != 'C') {
		error = ERR_FILE_UNRECOGNIZED;
		f.unref();
		return "";
	}

	file_length = f->get_length();

	const bool big_endian = f->get_32();
	f->get_32(); // Reserved.
	f->set_big_endian(big_endian);

	const uint32_t ver_major = f->get_32();
	f->get_32(); // Minor version.
	const uint32_t ver_fmt = f->get_32();
	if (ver_fmt > RFB::FORMAT_VERSION || ver_major > RFB::ENGINE_VERSION_MAJOR) {
		f.unref();
		return "";
	}
	const String result = read_unicode_string();
	return bad_data ? String() : result;
}

String ResourceLoaderBinary::read_script_class_only(Ref<FileAccess> p_f) {
	read_type_only(p_f);
	if (f.is_null() || bad_data) {
		return "";
	}
	f->get_64(); // Import metadata offset.
	const uint32_t flags = f->get_32();
	f->get_64(); // Unique id.
	if (flags & RFB::HEADER_FLAG_SCRIPT_CLASS) {
		const String result = read_unicode_string();
		return bad_data ? String() : result;
	}
	return "";
}

void ResourceLoaderBinary::collect_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types) {
	open(p_f, false, true);
	if (error) {
		return;
	}

	ResourceUID *uids = ResourceUID::get_singleton();
	for (int i = 0; i < external_resources.size(); i++) {
		const ExtResource &er = external_resources[i];
		String dep;
		String fallback_path;

		if (er.uid != ResourceUID::INVALID_ID && uids) {
			dep = uids->id_to_text(er.uid);
			fallback_path = er.path; // Used when the id is not registered.
		} else {
			dep = er.path;
		}

		if (p_add_types && !er.type.is_empty()) {
			dep += "::" + er.type;
		}
		if (!fallback_path.is_empty()) {
			if (!p_add_types) {
				dep += "::"; // Keeps the fallback in the third field.
			}
			dep += "::" + fallback_path;
		}

		p_dependencies->push_back(dep);
	}
}

void ResourceLoaderBinary::collect_classes_used(Ref<FileAccess> p_f, HashSet<StringName> *p_classes) {
	open(p_f, false, true);
	if (error) {
		return;
	}

	for (int i = 0; i < internal_resources.size(); i++) {
		if (internal_resources[i].offset >= file_length) {
			continue;
		}
		f->seek(internal_resources[i].offset);
		const String t = read_unicode_string();
		const Error ferr = f->get_error();
		if ((ferr == OK || ferr == ERR_FILE_EOF) && !bad_data && !f->eof_reached() && ClassDB::class_exists(t)) {
			p_classes->insert(t);
		}
	}

	if (type == "PackedScene" && ResourceFormatLoaderBinary::packed_scene_classes_used_func) {
		// A scene names its node classes only in its state, so it is loaded.
		f.unref();
		const Error reopened = p_f->reopen_path(local_path, FileAccess::READ);
		if (reopened == ERR_UNAVAILABLE) {
			// A handle that cannot be opened by path (an encrypted file) is read again from its start.
			p_f->seek(0);
		} else if (reopened != OK) {
			return;
		}
		ResourceLoaderBinary loader;
		loader.set_local_path(local_path);
		loader.open(p_f);
		ERR_FAIL_COND(loader.load() != OK);
		ResourceFormatLoaderBinary::packed_scene_classes_used_func(loader.get_resource(), p_classes);
	}
}

/* ResourceFormatLoaderBinary */

Ref<Resource> ResourceFormatLoaderBinary::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}

	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));

	ResourceLoaderBinary loader;
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE:
		case CACHE_MODE_REUSE:
		case CACHE_MODE_REPLACE:
			loader.cache_mode = p_cache_mode;
			loader.cache_mode_for_external = CACHE_MODE_REUSE;
			break;
		case CACHE_MODE_IGNORE_DEEP:
			loader.cache_mode = CACHE_MODE_IGNORE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.cache_mode = CACHE_MODE_REPLACE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
	}
	loader.use_sub_threads = p_use_sub_threads;
	loader.progress = r_progress;
	const String path = !p_original_path.is_empty() ? p_original_path : p_path;
	loader.set_local_path(_localize(path));

	loader.open(f);
	err = loader.load();
	if (r_error) {
		*r_error = err;
	}
	if (err) {
		return Ref<Resource>();
	}
	return loader.resource;
}

static void _sorted_lower(const List<String> &p_extensions, List<String> *r_out) {
	Vector<String> sorted;
	for (const String &E : p_extensions) {
		sorted.push_back(E);
	}
	sorted.sort();
	for (const String &E : sorted) {
		r_out->push_back(E.to_lower());
	}
}

void ResourceFormatLoaderBinary::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	if (p_type == "OVExtension") {
		return; // Extensions are loaded by their own loader.
	}
	List<String> extensions;
	ClassDB::get_extensions_for_type(p_type, &extensions);
	_sorted_lower(extensions, p_extensions);
}

void ResourceFormatLoaderBinary::get_recognized_extensions(List<String> *p_extensions) const {
	List<String> extensions;
	ClassDB::get_resource_base_extensions(&extensions);
	_sorted_lower(extensions, p_extensions);
}

bool ResourceFormatLoaderBinary::handles_type(const String &p_type) const {
	return true; // Any resource class can be stored.
}

void ResourceFormatLoaderBinary::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));

	ResourceLoaderBinary loader;
	loader.set_local_path(_localize(p_path));
	loader.collect_dependencies(f, p_dependencies, p_add_types);
}

void ResourceFormatLoaderBinary::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));

	ResourceLoaderBinary loader;
	loader.set_local_path(_localize(p_path));
	loader.collect_classes_used(f, r_classes);
}

String ResourceFormatLoaderBinary::get_resource_type(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ""; // Could not read.
	}

	ResourceLoaderBinary loader;
	loader.set_local_path(_localize(p_path));
	const String r = loader.read_type_only(f);
	return ClassDB::resolve_class_alias(r);
}

String ResourceFormatLoaderBinary::get_resource_script_class(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ""; // Could not read.
	}

	ResourceLoaderBinary loader;
	loader.set_local_path(_localize(p_path));
	return loader.read_script_class_only(f);
}

int64_t ResourceFormatLoaderBinary::get_resource_uid(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (!ClassDB::is_resource_extension(ext)) {
		return ResourceUID::INVALID_ID;
	}

	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID; // Could not read.
	}

	ResourceLoaderBinary loader;
	loader.set_local_path(_localize(p_path));
	loader.open(f, true);
	if (loader.error != OK) {
		return ResourceUID::INVALID_ID; // Could not read.
	}
	return loader.uid;
}

bool ResourceFormatLoaderBinary::has_custom_uid_support() const {
	return true;
}
