#pragma once

// Shared pieces of the binary resource tests: two resource classes to store,
// a project folder on disk with the binary loader registered (so that
// references between files load), and a builder for hand-made files. The
// independent reader of written files is in binary_resource_oracle.h.

#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary.h"
#include "core/variant/typed_array.h"
#include "tests/core/io/resource_loader_test_fixture.h"
#include "tests/test_files.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// A counted handle as a value, and a value's resource as a handle.
template <typename T>
Variant as_variant(const Ref<T> &p_ref) {
	return Variant(static_cast<const Object *>(p_ref.ptr()));
}
inline Ref<Resource> res_of(const Variant &p_value) {
	return Ref<Resource>(Object::cast_to<Resource>(p_value.get_validated_object()));
}

// Stores every property set on it whose name begins with "v_", in the order first set.
class BinaryBagResource : public Resource {
	OVCLASS(BinaryBagResource, Resource);

	HashMap<StringName, Variant> values;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (!String(p_name).begins_with("v_")) {
			return false;
		}
		values[p_name] = p_value;
		return true;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		const Variant *v = values.getptr(p_name);
		if (!v) {
			return false;
		}
		r_ret = *v;
		return true;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		for (const KeyValue<StringName, Variant> &E : values) {
			p_list->push_back(PropertyInfo(E.value.get_type(), E.key));
		}
	}

public:
	int resets = 0;
	void reset_state() override {
		resets++;
		values.clear();
	}
	// Names are UTF-8.
	void put(const char *p_name, const Variant &p_value) { set(StringName(String::utf8(p_name)), p_value); }
	template <typename T>
	void put(const char *p_name, const Ref<T> &p_value) { set(StringName(String::utf8(p_name)), as_variant(p_value)); }
	Variant take(const char *p_name) const { return get(StringName(String::utf8(p_name))); }
	bool holds(const char *p_name) const { return values.has(StringName(String::utf8(p_name))); }
};

// Bound properties: an integer with the default 7, an array typed to int,
// an editor-only note, and a value the class computes (not persistent).
class BinaryDefaultsResource : public Resource {
	OVCLASS(BinaryDefaultsResource, Resource);

	int count = 7;
	TypedArray<int> items;
	String editor_note;
	Ref<Resource> generated;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_count", "count"), &BinaryDefaultsResource::set_count);
		ClassDB::bind_method(D_METHOD("get_count"), &BinaryDefaultsResource::get_count);
		ClassDB::bind_method(D_METHOD("set_items", "items"), &BinaryDefaultsResource::set_items);
		ClassDB::bind_method(D_METHOD("get_items"), &BinaryDefaultsResource::get_items);
		ClassDB::bind_method(D_METHOD("set_editor_note", "note"), &BinaryDefaultsResource::set_editor_note);
		ClassDB::bind_method(D_METHOD("get_editor_note"), &BinaryDefaultsResource::get_editor_note);
		ClassDB::bind_method(D_METHOD("set_generated", "generated"), &BinaryDefaultsResource::set_generated);
		ClassDB::bind_method(D_METHOD("get_generated"), &BinaryDefaultsResource::get_generated);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "count"), "set_count", "get_count");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "items", PROPERTY_HINT_ARRAY_TYPE, "int"), "set_items", "get_items");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "__editor_note"), "set_editor_note", "get_editor_note");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "generated", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT), "set_generated", "get_generated");
	}

public:
	void set_count(int p_count) { count = p_count; }
	int get_count() const { return count; }
	void set_items(const TypedArray<int> &p_items) { items = p_items; }
	TypedArray<int> get_items() const { return items; }
	void set_editor_note(const String &p_note) { editor_note = p_note; }
	String get_editor_note() const { return editor_note; }
	void set_generated(const Ref<Resource> &p_generated) { generated = p_generated; }
	Ref<Resource> get_generated() const { return generated; }
};

// Builds a file by hand, word by word, in either byte order.
class ByteBuilder {
public:
	std::vector<uint8_t> bytes;
	bool big_endian = false;

	ByteBuilder &raw(const void *p_data, size_t p_size) {
		const uint8_t *d = static_cast<const uint8_t *>(p_data);
		bytes.insert(bytes.end(), d, d + p_size);
		return *this;
	}
	ByteBuilder &magic(const char *p_magic) { return raw(p_magic, 4); }
	// Always little-endian: the two words after the magic.
	ByteBuilder &le32(uint32_t p_value) { return raw(&p_value, 4); }
	ByteBuilder &u16(uint16_t p_value) {
		if (big_endian) {
			p_value = __builtin_bswap16(p_value);
		}
		return raw(&p_value, 2);
	}
	ByteBuilder &u32(uint32_t p_value) {
		if (big_endian) {
			p_value = __builtin_bswap32(p_value);
		}
		return raw(&p_value, 4);
	}
	ByteBuilder &u64(uint64_t p_value) {
		if (big_endian) {
			p_value = __builtin_bswap64(p_value);
		}
		return raw(&p_value, 8);
	}
	ByteBuilder &f32(float p_value) {
		uint32_t bits;
		memcpy(&bits, &p_value, 4);
		return u32(bits);
	}
	ByteBuilder &f64(double p_value) {
		uint64_t bits;
		memcpy(&bits, &p_value, 8);
		return u64(bits);
	}
	// The writer's string form: length with the zero byte, bytes, zero.
	ByteBuilder &str(const std::string &p_text) {
		u32(uint32_t(p_text.size() + 1));
		raw(p_text.data(), p_text.size());
		const uint8_t zero = 0;
		return raw(&zero, 1);
	}
	size_t size() const { return bytes.size(); }
	void patch64(size_t p_at, uint64_t p_value) {
		if (big_endian) {
			p_value = __builtin_bswap64(p_value);
		}
		memcpy(bytes.data() + p_at, &p_value, 8);
	}

	// A whole plain file of one resource of class p_class: the string table,
	// no external entries, and a body with the given properties, each a name
	// index followed by the bytes in p_values.
	static std::vector<uint8_t> single(const std::string &p_class, const std::vector<std::string> &p_strings, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> &p_props, uint32_t p_flags = 3, uint32_t p_format = 6, uint32_t p_major = 4, bool p_big_endian = false) {
		ByteBuilder b;
		b.magic("RSRC").le32(p_big_endian ? 1 : 0).le32(0);
		b.big_endian = p_big_endian;
		b.u32(p_major).u32(6).u32(p_format).str(p_class).u64(0).u32(p_flags).u64(uint64_t(-1));
		for (int i = 0; i < 11; i++) {
			b.u32(0);
		}
		b.u32(uint32_t(p_strings.size()));
		for (const std::string &s : p_strings) {
			b.str(s);
		}
		b.u32(0); // External entries.
		b.u32(1); // Internal entries.
		b.str("res://crafted.res");
		const size_t offset_at = b.size();
		b.u64(0);
		const size_t body = b.size();
		b.str(p_class).u32(uint32_t(p_props.size()));
		for (const auto &prop : p_props) {
			b.u32(prop.first);
			b.raw(prop.second.data(), prop.second.size());
		}
		b.magic("RSRC");
		b.patch64(offset_at, body);
		return b.bytes;
	}
};

// The project folder, the classes and the binary loader and saver.
class BinaryResourceFixture : public ResourceLoaderFixture {
protected:
	TempDir project{ "orvex-binres" };
	Ref<ResourceFormatLoaderBinary> binary_loader;
	Ref<ResourceFormatSaverBinary> binary_saver;
	bool saved_abort = true;
	bool saved_create_missing = false;

	void SetUp() override {
		ResourceLoaderFixture::SetUp();
		ClassDB::register_class<MissingResource>();
		ClassDB::register_class<BinaryBagResource>();
		ClassDB::register_class<BinaryDefaultsResource>();
		ClassDB::add_resource_base_extension("res", "Resource");
		ASSERT_NE(settings, nullptr);
		settings->set_resource_path(String::utf8(project.path().c_str()));
		binary_loader.instantiate();
		ResourceLoader::add_resource_format_loader(binary_loader);
		binary_saver.instantiate();
		saved_abort = ResourceLoader::get_abort_on_missing_resources();
		saved_create_missing = ResourceLoader::is_creating_missing_resources_if_class_unavailable_enabled();
	}

	void TearDown() override {
		ResourceLoader::set_abort_on_missing_resources(saved_abort);
		ResourceLoader::set_create_missing_resources_if_class_unavailable(saved_create_missing);
		ResourceLoader::set_dependency_error_notify_func(nullptr);
		ResourceSaver::set_get_resource_id_for_path(nullptr);
		binary_loader.unref();
		binary_saver.unref();
		ResourceLoaderFixture::TearDown();
	}

	// The file on disk behind a name in the project folder.
	std::string disk(const std::string &p_name) const { return project.file(p_name); }

	static Ref<BinaryBagResource> bag() {
		Ref<BinaryBagResource> res;
		res.instantiate();
		return res;
	}

	Ref<Resource> load_file(const String &p_path, ResourceFormatLoader::CacheMode p_mode = ResourceFormatLoader::CACHE_MODE_IGNORE, Error *r_error = nullptr) {
		return binary_loader->load(p_path, "", r_error, false, nullptr, p_mode);
	}

	// Saves, then reads back through the loader without the cache.
	Ref<BinaryBagResource> round_trip(const Ref<Resource> &p_resource, const String &p_path = "res://round.res", uint32_t p_flags = 0) {
		EXPECT_EQ(binary_saver->save(p_resource, p_path, p_flags), OK);
		Error err = FAILED;
		Ref<Resource> loaded = load_file(p_path, ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		EXPECT_EQ(err, OK);
		return loaded;
	}
};
