#include "core/io/resource_uid.h"

#include "core/config/project_settings.h"
#include "core/crypto/crypto_core.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db_binding.h"
#include "core/variant/variant.h"

ResourceUID *ResourceUID::singleton = nullptr;

// Base-34 digits: the letters a to y are 0 to 24, the digits 0 to 8 are 25 to 33.
static constexpr char uuid_characters[] = "abcdefghijklmnopqrstuvwxy012345678";
static constexpr uint32_t uuid_base = 34;

String ResourceUID::id_to_text(ID p_id) const {
	if (p_id < 0) {
		return "uid://<invalid>";
	}
	char digits[16];
	int count = 0;
	uint64_t id = (uint64_t)p_id;
	while (true) {
		digits[count++] = uuid_characters[id % uuid_base];
		if (id < uuid_base) {
			break;
		}
		id /= uuid_base;
	}
	String text = "uid://";
	while (count > 0) {
		text += (char32_t)digits[--count];
	}
	return text;
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) const {
	if (!p_text.begins_with("uid://") || p_text == "uid://<invalid>") {
		return INVALID_ID;
	}
	const int len = p_text.length();
	uint64_t uid = 0;
	for (int i = 6; i < len; i++) {
		const char32_t c = p_text[i];
		uint32_t digit;
		if (c >= 'a' && c <= 'z') {
			digit = c - 'a';
		} else if (c >= '0' && c <= '9') {
			digit = c - '0' + 25;
		} else {
			return INVALID_ID;
		}
		uid = uid * uuid_base + digit;
	}
	return (ID)(uid & 0x7FFFFFFFFFFFFFFF);
}

ResourceUID::ID ResourceUID::create_id() {
	MutexLock lock(mutex);
	if (crypto == nullptr) {
		crypto = memnew(CryptoCore::RandomGenerator);
		const Error err = crypto->init();
		if (err != OK) {
			memdelete(crypto);
			crypto = nullptr;
			ERR_FAIL_COND_V(err != OK, INVALID_ID);
		}
	}
	while (true) {
		ID id = INVALID_ID;
		const Error err = crypto->get_random_bytes((uint8_t *)&id, sizeof(id));
		ERR_FAIL_COND_V(err != OK, INVALID_ID);
		id &= 0x7FFFFFFFFFFFFFFF;
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

ResourceUID::ID ResourceUID::create_id_for_path(const String &p_path) {
	String project_name;
	if (ProjectSettings *settings = ProjectSettings::get_singleton()) {
		project_name = settings->get_setting_with_override(StringName("application/config/name"));
	}
	const uint64_t seed = project_name.hash64() * p_path.to_lower().hash64() * FileAccess::get_md5(p_path).hash64();
	RandomPCG generator(seed, RandomPCG::DEFAULT_INC);
	while (true) {
		const uint32_t a = generator.rand();
		const uint32_t b = generator.rand();
		const ID id = (ID)((((uint64_t)b & 0x7FFFFFFF) << 32) | a);
		MutexLock lock(mutex);
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

bool ResourceUID::has_id(ID p_id) const {
	MutexLock lock(mutex);
	return unique_ids.has(p_id);
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(unique_ids.has(p_id));
	Cache c;
	c.cs = p_path.utf8();
	unique_ids[p_id] = c;
	if (reverse_index_enabled) {
		reverse_index[c.cs] = p_id;
	}
	changed = true;
	ids_known = true;
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	const CharString cs = p_path.utf8();
	Cache &c = unique_ids[p_id];
	if (c.cs == cs) {
		return;
	}
	c.cs = cs;
	c.stored_in_cache = false;
	if (reverse_index_enabled) {
		reverse_index[cs] = p_id;
	}
	changed = true;
}

String ResourceUID::get_id_path(ID p_id) const {
	ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
	MutexLock lock(mutex);
	const Cache *c = unique_ids.getptr(p_id);
	if (!c) {
		if (ids_known) {
			ERR_PRINT(vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
		}
		return String();
	}
	return String::utf8(c->cs.get_data(), c->cs.length());
}

void ResourceUID::remove_id(ID p_id) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	if (reverse_index_enabled) {
		reverse_index.erase(unique_ids[p_id].cs);
	}
	unique_ids.erase(p_id);
}

ResourceUID::ID ResourceUID::find_path_id(const String &p_path) const {
	MutexLock lock(mutex);
	const ID *id = reverse_index.getptr(p_path.utf8());
	return id ? *id : INVALID_ID;
}

void ResourceUID::set_reverse_index_enabled(bool p_enabled) {
	MutexLock lock(mutex);
	reverse_index_enabled = p_enabled;
	if (!p_enabled) {
		reverse_index.clear();
	}
}

bool ResourceUID::is_reverse_index_enabled() const {
	MutexLock lock(mutex);
	return reverse_index_enabled;
}

String ResourceUID::get_cache_path() {
	String data_folder = "res://.orvex";
	if (ProjectSettings *settings = ProjectSettings::get_singleton()) {
		data_folder = settings->get_project_data_path();
	}
	return data_folder.path_join(CACHE_FILE);
}

Error ResourceUID::load_from_cache(bool p_reset) {
	Ref<FileAccess> f = FileAccess::open(get_cache_path(), FileAccess::READ);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}

	MutexLock lock(mutex);
	if (p_reset) {
		reverse_index.clear();
		unique_ids.clear();
	}

	// Every length is checked against what the file still holds, so that a
	// damaged file can neither wrap a size nor make a huge allocation.
	const uint64_t file_length = f->get_length();
	constexpr uint64_t ENTRY_HEADER_SIZE = 12;
	ERR_FAIL_COND_V_MSG(file_length < 4, ERR_FILE_CORRUPT, "The unique id cache has no entry count.");
	const uint32_t entry_count = f->get_32();
	for (uint32_t i = 0; i < entry_count; i++) {
		ERR_FAIL_COND_V_MSG(file_length - f->get_position() < ENTRY_HEADER_SIZE, ERR_FILE_CORRUPT, "The unique id cache ends inside an entry.");
		const ID id = (ID)f->get_64();
		// 64-bit: len + 1 cannot wrap.
		const int64_t len = f->get_32();

		// No buffer is made for a path longer than the rest of the file.
		Cache c;
		if ((uint64_t)len <= file_length - f->get_position()) {
			c.cs.resize_uninitialized(len + 1);
		}
		ERR_FAIL_COND_V(c.cs.size() != len + 1, ERR_FILE_CORRUPT);
		c.cs.ptrw()[len] = 0;
		const int64_t rl = len > 0 ? f->get_buffer((uint8_t *)c.cs.ptrw(), len) : 0;
		ERR_FAIL_COND_V(rl != len, ERR_FILE_CORRUPT);

		c.stored_in_cache = true;
		if (reverse_index_enabled) {
			reverse_index[c.cs] = id;
		}
		unique_ids[id] = c;
	}

	cache_entries = entry_count;
	changed = false;
	ids_known = true;
	return OK;
}

bool ResourceUID::has_changes() const {
	MutexLock lock(mutex);
	return changed;
}

uint32_t ResourceUID::get_cache_entry_count() const {
	MutexLock lock(mutex);
	return cache_entries;
}

String ResourceUID::uid_to_path(const String &p_uid) {
	if (!singleton) {
		return String();
	}
	return singleton->get_id_path(singleton->text_to_id(p_uid));
}

String ResourceUID::path_to_uid(const String &p_path) {
	const ID id = ResourceLoader::get_resource_uid(p_path);
	if (id == INVALID_ID || !singleton) {
		return p_path;
	}
	return singleton->id_to_text(id);
}

String ResourceUID::ensure_path(const String &p_uid_or_path) {
	if (p_uid_or_path.begins_with("uid://")) {
		return uid_to_path(p_uid_or_path);
	}
	return p_uid_or_path;
}

void ResourceUID::_bind_methods() {
	ClassDB::bind_method(D_METHOD("id_to_text"), &ResourceUID::id_to_text);
	ClassDB::bind_method(D_METHOD("text_to_id"), &ResourceUID::text_to_id);
	ClassDB::bind_method(D_METHOD("create_id"), &ResourceUID::create_id);
	ClassDB::bind_method(D_METHOD("create_id_for_path"), &ResourceUID::create_id_for_path);
	ClassDB::bind_method(D_METHOD("has_id"), &ResourceUID::has_id);
	ClassDB::bind_method(D_METHOD("add_id"), &ResourceUID::add_id);
	ClassDB::bind_method(D_METHOD("set_id"), &ResourceUID::set_id);
	ClassDB::bind_method(D_METHOD("get_id_path"), &ResourceUID::get_id_path);
	ClassDB::bind_method(D_METHOD("remove_id"), &ResourceUID::remove_id);

	ClassDB::bind_static_method("ResourceUID", D_METHOD("uid_to_path"), &ResourceUID::uid_to_path);
	ClassDB::bind_static_method("ResourceUID", D_METHOD("path_to_uid"), &ResourceUID::path_to_uid);
	ClassDB::bind_static_method("ResourceUID", D_METHOD("ensure_path"), &ResourceUID::ensure_path);

	BIND_CONSTANT(INVALID_ID);
}

ResourceUID::ResourceUID() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

ResourceUID::~ResourceUID() {
	if (crypto) {
		memdelete(crypto);
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}
