// OptimizedTranslation's tables as a saved resource sets them: the input is
// split into the hash table, the bucket table and the string blob, and the
// catalog is then queried.

#include "core/string/optimized_translation.h"
#include "fuzz_harness.h"

#include <algorithm>
#include <cstring>

static Vector<int> ints(const uint8_t *p_data, size_t p_size) {
	Vector<int> v;
	v.resize((int64_t)(p_size / 4));
	for (int64_t i = 0; i < v.size(); i++) {
		int32_t x;
		memcpy(&x, p_data + 4 * i, 4);
		v.write[i] = x;
	}
	return v;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	if (p_size < 2) {
		return 0;
	}
	// Two bytes give the sizes of the two tables in words.
	const size_t hash_bytes = std::min<size_t>(size_t(p_data[0]) * 4, p_size - 2);
	const size_t bucket_bytes = std::min<size_t>(size_t(p_data[1]) * 4, p_size - 2 - hash_bytes);
	const uint8_t *at = p_data + 2;
	Ref<OptimizedTranslation> translation;
	translation.instantiate();
	translation->set("hash_table", ints(at, hash_bytes));
	translation->set("bucket_table", ints(at + hash_bytes, bucket_bytes));
	const size_t rest = p_size - 2 - hash_bytes - bucket_bytes;
	translation->set("strings", fuzz::to_bytes(at + hash_bytes + bucket_bytes, rest));

	for (const char *key : { "", "Hello", "a", "Quit", "Save", "x" }) {
		(void)translation->get_message(key);
		(void)translation->get_plural_message(key, key, 2);
	}
	(void)translation->get_translated_message_list();
	(void)translation->get_message_count();
	(void)translation->get("hash_table");
	return 0;
}
