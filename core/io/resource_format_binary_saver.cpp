// Writing binary resource files: collecting the resources a save stores,
// their property values and scene unique ids, and the value encoder.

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
#include "core/object/script_language.h"
#include "core/variant/math_type_layout.h"
#include "core/variant/packed_array_layout.h"

#include <climits>

typedef ResourceFormatBinary RFB;

ResourceFormatSaverBinary *ResourceFormatSaverBinary::singleton = nullptr;

namespace {

String _localize(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

// The class a resource is stored under: a placeholder keeps the class it was loaded with.
String _resource_save_class_name(const Ref<Resource> &p_resource) {
	const MissingResource *missing = Object::cast_to<MissingResource>(p_resource.ptr());
	return missing ? missing->get_original_class() : p_resource->get_class();
}

Variant _property_default_for_object(const Object *p_object, const StringName &p_property) {
	if (ResourceFormatSaverBinary::property_default_func) {
		return ResourceFormatSaverBinary::property_default_func(p_object, p_property);
	}
	const Ref<Script> script(Object::cast_to<Script>(p_object->get_script().get_validated_object()));
	if (script.is_valid()) {
		Variant value;
		if (script->get_property_default_value(p_property, value)) {
			return value;
		}
	}
	bool valid = false;
	const Variant value = ClassDB::get_property_default_value(p_object->get_class_name(), p_property, &valid);
	return valid ? value : Variant();
}

Ref<Resource> _as_resource(const Variant &p_value) {
	return Ref<Resource>(Object::cast_to<Resource>(p_value.get_validated_object()));
}

bool _skips_save(const Ref<Resource> &p_resource) {
	return p_resource->get_meta("_skip_save_", false).booleanize();
}

// Packed elements in the file's byte order: one block on a little-endian file.
void _store_words(const Ref<FileAccess> &p_f, const void *p_data, uint64_t p_count, uint32_t p_size) {
	if (!p_f->is_big_endian()) {
		p_f->store_buffer(static_cast<const uint8_t *>(p_data), p_count * p_size);
		return;
	}
	const uint8_t *data = static_cast<const uint8_t *>(p_data);
	for (uint64_t i = 0; i < p_count; i++) {
		if (p_size == 4) {
			uint32_t w;
			memcpy(&w, data + i * 4, 4);
			p_f->store_32(w);
		} else {
			uint64_t w;
			memcpy(&w, data + i * 8, 8);
			p_f->store_64(w);
		}
	}
}

} // namespace

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Packed arrays are stored as little-endian blocks.");

// A packed array: its code, its count, then its elements. Bytes are padded to
// a multiple of 4; strings are stored one by one; other elements are their
// components in the file's byte order, reals as real_t.
template <typename Traits>
void ResourceWriterBinary::_store_packed(const Ref<FileAccess> &p_f, const Variant &p_value) {
	p_f->store_32(RFB::code_of_type(RFB::PACKED_ARRAY_CODES, Traits::type));
	const typename Traits::Array arr = p_value;
	const uint32_t len = uint32_t(arr.size());
	p_f->store_32(len);
	if constexpr (Traits::is_string) {
		for (const String &s : arr) {
			save_unicode_string(p_f, s);
		}
	} else if constexpr (Traits::component == PackedComponent::BYTE) {
		p_f->store_buffer(arr.ptr(), len);
		const uint32_t extra = 4 - (len % 4);
		if (extra < 4) {
			const uint8_t zeros[3] = { 0, 0, 0 };
			p_f->store_buffer(zeros, extra);
		}
	} else {
		_store_words(p_f, arr.ptr(), uint64_t(len) * Traits::components, Traits::component_size);
	}
}

void ResourceWriterBinary::save_unicode_string(Ref<FileAccess> p_f, const String &p_string, bool p_bit_on_len) {
	const CharString utf8 = p_string.utf8();
	const uint32_t len = uint32_t(utf8.length() + 1);
	p_f->store_32(p_bit_on_len ? (len | 0x80000000) : len);
	p_f->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), len);
}

int ResourceWriterBinary::string_table_index(const StringName &p_string) {
	const int *index = string_index.getptr(p_string);
	if (index) {
		return *index;
	}
	const int new_index = string_table.size();
	string_index[p_string] = new_index;
	string_table.push_back(p_string);
	return new_index;
}

void ResourceWriterBinary::write_variant(Ref<FileAccess> p_f, const Variant &p_property, HashMap<Ref<Resource>, int, ResourceRefHasher> &p_resource_map, HashMap<Ref<Resource>, int, ResourceRefHasher> &p_external_resources, HashMap<StringName, int> &p_string_map, int p_depth) {
	switch (p_property.get_type()) {
		case Variant::NIL: {
			p_f->store_32(RFB::VARIANT_NIL);
		} break;
		case Variant::BOOL: {
			p_f->store_32(RFB::VARIANT_BOOL);
			const bool val = p_property;
			p_f->store_32(val ? 1 : 0);
		} break;
		case Variant::INT: {
			const int64_t val = p_property;
			if (val > INT32_MAX || val < INT32_MIN) {
				p_f->store_32(RFB::VARIANT_INT64);
				p_f->store_64(uint64_t(val));
			} else {
				p_f->store_32(RFB::VARIANT_INT);
				p_f->store_32(uint32_t(int32_t(val)));
			}
		} break;
		case Variant::FLOAT: {
			const double d = p_property;
			const float fl = float(d);
			if (double(fl) != d) {
				p_f->store_32(RFB::VARIANT_DOUBLE);
				p_f->store_double(d);
			} else {
				p_f->store_32(RFB::VARIANT_FLOAT);
				p_f->store_real(fl);
			}
		} break;
		case Variant::STRING: {
			p_f->store_32(RFB::VARIANT_STRING);
			save_unicode_string(p_f, p_property);
		} break;
		case Variant::COLOR: {
			p_f->store_32(RFB::VARIANT_COLOR);
			const Color val = p_property;
			// Colors are always 32-bit floats.
			p_f->store_float(val.r);
			p_f->store_float(val.g);
			p_f->store_float(val.b);
			p_f->store_float(val.a);
		} break;
		case Variant::STRING_NAME: {
			p_f->store_32(RFB::VARIANT_STRING_NAME);
			save_unicode_string(p_f, String(StringName(p_property)));
		} break;
		case Variant::NODE_PATH: {
			p_f->store_32(RFB::VARIANT_NODE_PATH);
			const NodePath np = p_property;
			p_f->store_16(uint16_t(np.get_name_count()));
			uint16_t snc = uint16_t(np.get_subname_count());
			if (np.is_absolute()) {
				snc |= 0x8000;
			}
			p_f->store_16(snc);
			const Vector<StringName> names = np.get_names();
			const Vector<StringName> subnames = np.get_subnames();
			for (int i = 0; i < names.size() + subnames.size(); i++) {
				const StringName &part = i < names.size() ? names[i] : subnames[i - names.size()];
				const int *index = p_string_map.getptr(part);
				if (index) {
					p_f->store_32(uint32_t(*index));
				} else {
					save_unicode_string(p_f, part, true);
				}
			}
		} break;
		case Variant::RID: {
			p_f->store_32(RFB::VARIANT_RID);
			WARN_PRINT("Can't save RIDs.");
			const RID val = p_property;
			p_f->store_32(uint32_t(val.get_id()));
		} break;
		case Variant::OBJECT: {
			p_f->store_32(RFB::VARIANT_OBJECT);
			const Ref<Resource> res = _as_resource(p_property);
			if (res.is_null() || _skips_save(res)) {
				p_f->store_32(RFB::REF_KIND_NONE);
				return;
			}
			if (const int *index = p_resource_map.getptr(res)) {
				p_f->store_32(RFB::REF_KIND_INTERNAL);
				p_f->store_32(uint32_t(*index));
			} else if (const int *ext = p_external_resources.getptr(res)) {
				p_f->store_32(RFB::REF_KIND_EXTERNAL);
				p_f->store_32(uint32_t(*ext));
			} else if (res->is_built_in()) {
				p_f->store_32(RFB::REF_KIND_NONE);
				ERR_FAIL_MSG("Resource was not pre cached for the resource section, most likely due to circular reference.");
			} else {
				// A file of its own that was not collected, such as the one being saved.
				p_f->store_32(RFB::REF_KIND_NONE);
			}
		} break;
		case Variant::CALLABLE: {
			p_f->store_32(RFB::VARIANT_CALLABLE);
			WARN_PRINT("Can't save Callables.");
		} break;
		case Variant::SIGNAL: {
			p_f->store_32(RFB::VARIANT_SIGNAL);
			WARN_PRINT("Can't save Signals.");
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_property;
			if (p_depth >= Variant::MAX_RECURSION_DEPTH) {
				// A container that holds itself: stored as nil.
				p_f->store_32(RFB::VARIANT_NIL);
				ERR_FAIL_MSG("Max recursion depth reached while saving a dictionary; it is stored as null.");
			}
			p_f->store_32(RFB::VARIANT_DICTIONARY);
			p_f->store_32(uint32_t(d.size()));
			for (const KeyValue<Variant, Variant> &kv : d) {
				write_variant(p_f, kv.key, p_resource_map, p_external_resources, p_string_map, p_depth + 1);
				write_variant(p_f, kv.value, p_resource_map, p_external_resources, p_string_map, p_depth + 1);
			}
		} break;
		case Variant::ARRAY: {
			const Array a = p_property;
			if (p_depth >= Variant::MAX_RECURSION_DEPTH) {
				p_f->store_32(RFB::VARIANT_NIL);
				ERR_FAIL_MSG("Max recursion depth reached while saving an array; it is stored as null.");
			}
			p_f->store_32(RFB::VARIANT_ARRAY);
			p_f->store_32(uint32_t(a.size()));
			for (const Variant &E : a) {
				write_variant(p_f, E, p_resource_map, p_external_resources, p_string_map, p_depth + 1);
			}
		} break;
		default: {
			const Variant::Type type = p_property.get_type();
			if (math_real_count(type) > 0) {
				p_f->store_32(RFB::code_of_type(RFB::MATH_VALUE_CODES, type));
				real_t reals[MATH_VALUE_MAX_NUMBERS];
				const int count = get_math_reals(p_property, reals);
				for (int i = 0; i < count; i++) {
					p_f->store_real(reals[i]);
				}
				break;
			}
			if (math_int_count(type) > 0) {
				p_f->store_32(RFB::code_of_type(RFB::MATH_VALUE_CODES, type));
				int32_t ints[4];
				const int count = get_math_ints(p_property, ints);
				for (int i = 0; i < count; i++) {
					p_f->store_32(uint32_t(ints[i]));
				}
				break;
			}
			const bool packed = visit_packed_array_type(type, [&](auto p_traits) {
				_store_packed<decltype(p_traits)>(p_f, p_property);
			});
			if (!packed) {
				ERR_FAIL_MSG("Invalid variant.");
			}
		}
	}
}

void ResourceWriterBinary::_find_resources(const Variant &p_variant, bool p_main, int p_depth) {
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> res = _as_resource(p_variant);
			if (res.is_null() || external_index.has(res) || _skips_save(res)) {
				return;
			}

			if (!p_main && !bundle && !res->is_built_in()) {
				if (res->get_path() == file_path) {
					ERR_PRINT(vformat("Circular reference to resource being saved found: '%s' will be null next time it's loaded.", file_path));
					return;
				}
				const int idx = external_index.size();
				external_index[res] = idx;
				return;
			}

			if (collected.has(res)) {
				return;
			}
			collected.insert(res);

			List<PropertyInfo> property_list;
			res->get_property_list(&property_list);
			for (const PropertyInfo &E : property_list) {
				if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = res->get(E.name);
				if (E.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					generated_values[res][E.name] = value;
					const Ref<Resource> sres = _as_resource(value);
					if (sres.is_valid()) {
						// Stored as it is now, without walking what it holds.
						collected.insert(sres);
						save_list.push_back(sres);
					} else {
						_find_resources(value, false, p_depth);
					}
				} else {
					_find_resources(value, false, p_depth);
				}
			}

			save_list.push_back(res);
		} break;
		case Variant::ARRAY: {
			if (p_depth >= Variant::MAX_RECURSION_DEPTH) {
				ERR_FAIL_MSG("Max recursion depth reached while collecting the resources of an array.");
			}
			const Array varray = p_variant;
			_find_resources(varray.get_typed_script(), false, p_depth + 1);
			for (const Variant &v : varray) {
				_find_resources(v, false, p_depth + 1);
			}
		} break;
		case Variant::DICTIONARY: {
			if (p_depth >= Variant::MAX_RECURSION_DEPTH) {
				ERR_FAIL_MSG("Max recursion depth reached while collecting the resources of a dictionary.");
			}
			const Dictionary d = p_variant;
			_find_resources(d.get_typed_key_script(), false, p_depth + 1);
			_find_resources(d.get_typed_value_script(), false, p_depth + 1);
			for (const KeyValue<Variant, Variant> &kv : d) {
				_find_resources(kv.key, false, p_depth + 1);
				_find_resources(kv.value, false, p_depth + 1);
			}
		} break;
		case Variant::NODE_PATH: {
			// Node path parts enter the string table before the property names.
			const NodePath np = p_variant;
			for (const StringName &name : np.get_names()) {
				string_table_index(name);
			}
			for (const StringName &name : np.get_subnames()) {
				string_table_index(name);
			}
		} break;
		default: {
		}
	}
}

void ResourceWriterBinary::_gather_properties(const Ref<Resource> &p_resource, ResourceRecord &r_record) {
	const Dictionary missing_resource_properties = p_resource->get_meta("_missing_resources", Dictionary());
	const StringName missing_meta_property = "metadata/_missing_resources";

	r_record.type = _resource_save_class_name(p_resource);

	List<PropertyInfo> property_list;
	p_resource->get_property_list(&property_list);
	for (const PropertyInfo &F : property_list) {
		if (omit_editor_properties && F.name.begins_with("__editor")) {
			continue;
		}
		if (F.name == missing_meta_property) {
			continue;
		}
		if (!(F.usage & PROPERTY_USAGE_STORAGE) && !missing_resource_properties.has(F.name)) {
			continue;
		}

		PropertyRecord p;
		// The name enters the table even when the value is left out below.
		p.name_idx = string_table_index(F.name);

		if (F.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
			const HashMap<StringName, Variant> *values = generated_values.getptr(p_resource);
			const Variant *value = values ? values->getptr(F.name) : nullptr;
			p.value = value ? *value : Variant();
		} else {
			p.value = p_resource->get(F.name);
		}

		if (F.type == Variant::OBJECT && missing_resource_properties.has(F.name)) {
			// A placeholder kept aside by the loader goes back into its property.
			const Ref<Resource> res = _as_resource(p.value);
			if (res.is_null()) {
				p.value = missing_resource_properties[F.name];
			}
		}

		if (F.name != "script") {
			const Variant default_value = _property_default_for_object(p_resource.ptr(), F.name);
			if (default_value.get_type() != Variant::NIL) {
				Variant equal;
				bool valid = false;
				Variant::evaluate(Variant::OP_EQUAL, p.value, default_value, equal, valid);
				if (valid && equal.booleanize()) {
					continue;
				}
			}
		}

		p.pi = F;
		r_record.properties.push_back(p);
	}
}

Error ResourceWriterBinary::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);

	// Ids generated for one file repeat from one save to the next.
	Resource::seed_scene_unique_ids(p_path.hash());

	Error err = OK;
	Ref<FileAccess> f;
	const bool compress = p_flags & ResourceSaver::FLAG_COMPRESS;
	if (compress) {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->configure("RSCC", Compression::MODE_ZSTD, 4096);
		err = fac->open_internal(p_path, FileAccess::WRITE);
		if (err == OK) {
			f = fac;
		}
	} else {
		f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	}
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create file '%s'.", p_path));

	relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	bundle = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	omit_editor_properties = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
	big_endian = p_flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN;
	replace_subresource_paths = (p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS) && p_path.begins_with("res://");
	base_dir = p_path.get_base_dir();
	file_path = _localize(p_path);

	_find_resources(Variant(p_resource.ptr()), true);

	if (!compress) {
		f->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
	}
	f->store_32(big_endian ? 1 : 0);
	f->store_32(0); // Reserved.
	f->set_big_endian(big_endian); // The two words above stay little-endian.

	f->store_32(RFB::ENGINE_VERSION_MAJOR);
	f->store_32(RFB::ENGINE_VERSION_MINOR);
	f->store_32(RFB::FORMAT_VERSION);

	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}

	save_unicode_string(f, _resource_save_class_name(p_resource));
	f->store_64(0); // Import metadata offset.

	uint32_t format_flags = RFB::HEADER_FLAG_SCENE_IDS | RFB::HEADER_FLAG_UIDS;
	String script_class;
	if (!p_resource->is_class("PackedScene")) {
		const Ref<Script> s(Object::cast_to<Script>(p_resource->get_script().get_validated_object()));
		if (s.is_valid()) {
			script_class = s->get_global_name();
			if (!script_class.is_empty()) {
				format_flags |= RFB::HEADER_FLAG_SCRIPT_CLASS;
			}
		}
	}
	f->store_32(format_flags);
	f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(p_path, true)));
	if (!script_class.is_empty()) {
		save_unicode_string(f, script_class);
	}
	for (uint32_t i = 0; i < RFB::RESERVED_FIELDS; i++) {
		f->store_32(0);
	}

	List<ResourceRecord> resources;
	for (const Ref<Resource> &E : save_list) {
		ResourceRecord &rd = resources.push_back(ResourceRecord())->get();
		_gather_properties(E, rd);
	}

	f->store_32(uint32_t(string_table.size()));
	for (const StringName &name : string_table) {
		save_unicode_string(f, name);
	}

	// External resources, in index order.
	f->store_32(uint32_t(external_index.size()));
	Vector<Ref<Resource>> save_order;
	save_order.resize(external_index.size());
	for (const KeyValue<Ref<Resource>, int> &E : external_index) {
		save_order.write[E.value] = E.key;
	}
	for (const Ref<Resource> &res : save_order) {
		save_unicode_string(f, res->get_saved_class_name());
		const String res_path = res->get_path();
		save_unicode_string(f, relative_paths ? base_dir.relative_path_to_file(res_path) : res_path);
		f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(res_path, false)));
	}

	// Internal resources.
	f->store_32(uint32_t(save_list.size()));

	// Of two built-in resources with the same id, the first keeps it.
	HashSet<String> used_unique_ids;
	for (const Ref<Resource> &r : save_list) {
		if (r->is_built_in()) {
			const String id = r->get_scene_unique_id();
			if (!id.is_empty()) {
				if (used_unique_ids.has(id)) {
					r->set_scene_unique_id("");
				} else {
					used_unique_ids.insert(id);
				}
			}
		}
	}

	HashMap<Ref<Resource>, int, ResourceRefHasher> resource_map;
	Vector<uint64_t> ofs_pos;
	for (const Ref<Resource> &r : save_list) {
		if (r->is_built_in()) {
			if (r->get_scene_unique_id().is_empty()) {
				String new_id;
				do {
					new_id = _resource_save_class_name(r) + "_" + Resource::generate_scene_unique_id();
				} while (used_unique_ids.has(new_id));
				r->set_scene_unique_id(new_id);
				used_unique_ids.insert(new_id);
			}
			save_unicode_string(f, "local://" + r->get_scene_unique_id());
			if (replace_subresource_paths) {
				r->set_path(p_path + "::" + r->get_scene_unique_id(), true);
			}
		} else {
			save_unicode_string(f, r->get_path());
		}
		ofs_pos.push_back(f->get_position());
		f->store_64(0); // Patched after the bodies.
		const int index = resource_map.size();
		resource_map[r] = index;
	}

	Vector<uint64_t> ofs_table;
	for (const ResourceRecord &rd : resources) {
		ofs_table.push_back(f->get_position());
		save_unicode_string(f, rd.type);
		f->store_32(uint32_t(rd.properties.size()));
		for (const PropertyRecord &p : rd.properties) {
			f->store_32(uint32_t(p.name_idx));
			write_variant(f, p.value, resource_map, external_index, string_index);
		}
	}

	for (int i = 0; i < ofs_table.size(); i++) {
		f->seek(ofs_pos[i]);
		f->store_64(ofs_table[i]);
	}

	f->seek_end();
	f->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
	const int64_t written = (int64_t)f->get_position();

	// Push buffered bytes out so that a failing write is seen here.
	f->flush();
	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}

	if (!compress) {
		// Closing may still fail to write (or to move a safely saved file into
		// place) without a way to say so: the file on disk must hold every byte.
		f.unref();
		ERR_FAIL_COND_V_MSG(FileAccess::get_size(p_path) != written, ERR_CANT_CREATE, vformat("Failed to write all of '%s'.", p_path));
	}
	return OK;
}

/* ResourceFormatSaverBinary */

Error ResourceFormatSaverBinary::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const String local_path = _localize(p_path);
	ResourceWriterBinary saver;
	return saver.save(local_path, p_resource, p_flags);
}

Error ResourceFormatSaverBinary::set_uid(const String &p_path, int64_t p_uid) {
	const String local_path = _localize(p_path);
	ResourceWriterBinary saver;
	return saver.set_uid(local_path, p_uid);
}

bool ResourceFormatSaverBinary::recognize(const Ref<Resource> &p_resource) const {
	return true; // All resources can be stored.
}

void ResourceFormatSaverBinary::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	const String base = p_resource->get_base_extension().to_lower();
	p_extensions->push_back(base);
	if (base != "res") {
		p_extensions->push_back("res");
	}
}

ResourceFormatSaverBinary::ResourceFormatSaverBinary() {
	if (!singleton) {
		singleton = this;
	}
}

ResourceFormatSaverBinary::~ResourceFormatSaverBinary() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
