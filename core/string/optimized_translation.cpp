#include "core/string/optimized_translation.h"

#include "core/object/class_db_binding.h"
#include "core/string/smaz.h"

namespace {

constexpr uint32_t FNV_PRIME = 0x1000193;

// A bucket's header entries (count, seed) and an element's entries.
constexpr int64_t BUCKET_HEADER_SIZE = 2;
constexpr int64_t ELEMENT_SIZE = 4;

// The longest codebook entry of the Smaz scheme: no compressed byte expands
// to more, so a text size beyond this many times the stored size is damage.
constexpr int64_t SMAZ_MAX_EXPANSION = 7;

// text_hash over the UTF-8 form of p_text, reading its characters in place.
// Only for plain ASCII, where the UTF-8 bytes are the characters; false for
// any other text, which the caller then encodes.
bool ascii_text_hash(uint32_t p_seed, const String &p_text, uint32_t &r_hash) {
	uint32_t h = p_seed != 0 ? p_seed : FNV_PRIME;
	const char32_t *c = p_text.ptr();
	const int length = p_text.length();
	for (int i = 0; i < length && c[i] != 0; i++) {
		if ((uint32_t)c[i] >= 0x80) {
			return false;
		}
		h = (h * FNV_PRIME) ^ (uint32_t)c[i];
	}
	r_hash = h;
	return true;
}

} // namespace

uint32_t OptimizedTranslation::text_hash(uint32_t p_seed, const char *p_bytes) {
	uint32_t h = p_seed != 0 ? p_seed : FNV_PRIME;
	for (const uint8_t *c = (const uint8_t *)p_bytes; *c; c++) {
		h = (h * FNV_PRIME) ^ *c;
	}
	return h;
}

int OptimizedTranslation::_bucket_element_count(int p_bucket) const {
	const int64_t size = bucket_table.size();
	ERR_FAIL_COND_V_MSG(p_bucket < 0 || p_bucket + BUCKET_HEADER_SIZE > size, -1, vformat("Damaged optimized translation: bucket %d lies outside the bucket table.", p_bucket));
	const int count = bucket_table[p_bucket];
	if (count < 1) {
		return 0;
	}
	ERR_FAIL_COND_V_MSG(p_bucket + BUCKET_HEADER_SIZE + (int64_t)count * ELEMENT_SIZE > size, -1, vformat("Damaged optimized translation: bucket %d holds more elements than the bucket table.", p_bucket));
	return count;
}

bool OptimizedTranslation::_element_text(int p_element, StringName &r_text) const {
	const int *e = bucket_table.ptr() + p_element;
	const int64_t offset = (uint32_t)e[1];
	const int64_t stored_size = (uint32_t)e[2];
	const int64_t text_size = (uint32_t)e[3];
	ERR_FAIL_COND_V_MSG(offset + stored_size > strings.size(), false, "Damaged optimized translation: a text lies outside the strings.");
	const uint8_t *stored = strings.ptr() + offset;

	if (stored_size == text_size) {
		// Stored as is; a NUL byte ends the text.
		int64_t length = 0;
		while (length < stored_size && stored[length] != 0) {
			length++;
		}
		r_text = String::utf8((const char *)stored, length);
		return true;
	}

	ERR_FAIL_COND_V_MSG(text_size > stored_size * SMAZ_MAX_EXPANSION, false, "Damaged optimized translation: a compressed text is larger than its data can expand to.");
	Vector<uint8_t> buffer;
	buffer.resize(text_size + 1);
	uint8_t *w = buffer.ptrw();
	smaz_decompress(stored, (int)stored_size, w, (int)text_size);
	w[text_size] = 0;
	r_text = String::utf8((const char *)w);
	return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	const int htsize = hash_table.size();
	if (htsize == 0) {
		return StringName();
	}

	const StringName::_Data *name = p_src_text._get_data();
	const String empty;
	const String &source = name ? name->name : empty;
	CharString str; // The UTF-8 form, made only for text beyond ASCII.
	uint32_t h;
	const bool ascii = ascii_text_hash(0, source, h);
	if (!ascii) {
		str = source.utf8();
		h = text_hash(0, str.get_data());
	}

	const int bucket = hash_table[h % (uint32_t)htsize];
	if (bucket == -1) {
		return StringName();
	}
	const int count = _bucket_element_count(bucket);
	if (count < 1) {
		return StringName();
	}

	const uint32_t seed = (uint32_t)bucket_table[bucket + 1];
	uint32_t h2;
	if (!ascii || !ascii_text_hash(seed, source, h2)) {
		h2 = text_hash(seed, str.get_data());
	}
	const int first = bucket + BUCKET_HEADER_SIZE;
	for (int i = 0; i < count; i++) {
		const int element = first + i * ELEMENT_SIZE;
		if ((uint32_t)bucket_table[element] == h2) {
			return _cached_element_text(element);
		}
	}
	return StringName();
}

StringName OptimizedTranslation::_cached_element_text(int p_element) const {
	const int64_t slot = p_element / 2;
	if (slot >= text_cache_size) [[unlikely]] {
		StringName text;
		_element_text(p_element, text);
		return text;
	}
	const CachedText *cached = text_cache[slot].load(std::memory_order_acquire);
	if (cached && cached->element == p_element) {
		return cached->text;
	}
	StringName text;
	if (_element_text(p_element, text) && !cached) {
		// A damaged element is not kept: every lookup reports it again.
		CachedText *fresh = memnew(CachedText);
		fresh->element = p_element;
		fresh->text = text;
		CachedText *expected = nullptr;
		if (!text_cache[slot].compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
			memdelete(fresh); // Another thread stored its text first.
		}
	}
	return text;
}

void OptimizedTranslation::_reset_text_cache() {
	for (int64_t i = 0; i < text_cache_size; i++) {
		CachedText *cached = text_cache[i].load(std::memory_order_relaxed);
		if (cached) {
			memdelete(cached);
		}
	}
	if (text_cache) {
		memdelete_arr(text_cache);
	}
	text_cache = nullptr;
	text_cache_size = 0;
	if (bucket_table.is_empty()) {
		return;
	}
	const int64_t size = bucket_table.size() / 2 + 1;
	text_cache = memnew_arr(std::atomic<CachedText *>, size);
	if (!text_cache) {
		return; // Lookups then decode every time.
	}
	for (int64_t i = 0; i < size; i++) {
		text_cache[i].store(nullptr, std::memory_order_relaxed);
	}
	text_cache_size = size;
}

OptimizedTranslation::~OptimizedTranslation() {
	bucket_table.clear();
	_reset_text_cache();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	// Plural forms do not survive in this form.
	return get_message(p_src_text, p_context);
}

PackedStringArray OptimizedTranslation::get_translated_message_list() const {
	PackedStringArray msgs;
	for (int i = 0; i < hash_table.size(); i++) {
		const int bucket = hash_table[i];
		if (bucket == -1) {
			continue;
		}
		const int count = _bucket_element_count(bucket);
		for (int j = 0; j < count; j++) {
			StringName text;
			if (_element_text(bucket + BUCKET_HEADER_SIZE + j * ELEMENT_SIZE, text)) {
				msgs.push_back(text);
			}
		}
	}
	return msgs;
}

PackedStringArray OptimizedTranslation::_get_message_list() const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
	return {};
}

void OptimizedTranslation::get_message_list(List<StringName> *r_messages) const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
}

int OptimizedTranslation::get_message_count() const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
	return 0;
}

String OptimizedTranslation::get_saved_class_name() const {
	// Saved under its own name: only this class reads the three tables back.
	return "OptimizedTranslation";
}

void OptimizedTranslation::generate(const Ref<Translation> &p_from) {
}

bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (name == "hash_table") {
		hash_table = p_value;
		_reset_text_cache();
	} else if (name == "bucket_table") {
		bucket_table = p_value;
		_reset_text_cache();
	} else if (name == "strings") {
		strings = p_value;
		_reset_text_cache();
	} else if (name == "load_from") {
		generate(Ref<Translation>(Object::cast_to<Translation>(p_value.get_validated_object())));
	} else {
		return false;
	}
	return true;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	if (name == "hash_table") {
		r_ret = hash_table;
	} else if (name == "bucket_table") {
		r_ret = bucket_table;
	} else if (name == "strings") {
		r_ret = strings;
	} else {
		return false;
	}
	return true;
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

void OptimizedTranslation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("generate", "from"), &OptimizedTranslation::generate);
}
