#include "core/io/resource_uid.h"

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
	c.saved_to_cache = false;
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
	unique_ids.erase(p_id);
}

ResourceUID::ResourceUID() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

ResourceUID::~ResourceUID() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
