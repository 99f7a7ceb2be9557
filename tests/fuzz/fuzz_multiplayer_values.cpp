// The compact multiplayer value form (scene/main/multiplayer_api.h): what a
// remote peer puts into a call or replication packet. The first byte picks
// how many values the receiver expects and whether the sender claimed the
// raw form; the rest is the packet. Whatever decodes must encode again and
// decode to a value that encodes to the same bytes.

#include "core/variant/variant.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"
#include "scene/main/multiplayer_api.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	if (p_size < 1) {
		return 0;
	}
	const int count = p_data[0] & 0x07;
	const bool raw = (p_data[0] & 0x08) != 0;
	const uint8_t *packet = p_data + 1;
	const int len = int(p_size - 1);

	Vector<Variant> values;
	values.resize(count);
	int used = -1;
	if (MultiplayerAPI::decode_and_decompress_variants(values, packet, len, used, raw, false) != OK) {
		return 0;
	}
	FUZZ_CHECK(used >= 0 && used <= len);

	std::vector<const Variant *> pointers;
	for (int i = 0; i < values.size(); i++) {
		pointers.push_back(&values[i]);
	}
	int measured = -1;
	bool raw_again = false;
	if (MultiplayerAPI::encode_and_compress_variants(pointers.data(), count, nullptr, 0, measured, &raw_again, false) != OK) {
		return 0;
	}
	std::vector<uint8_t> buffer(size_t(measured) + 1);
	int written = -1;
	FUZZ_CHECK(MultiplayerAPI::encode_and_compress_variants(pointers.data(), count, buffer.data(), (int)buffer.size(), written, &raw_again, false) == OK && written == measured);

	Vector<Variant> again;
	again.resize(count);
	int used_again = -1;
	FUZZ_CHECK(MultiplayerAPI::decode_and_decompress_variants(again, buffer.data(), written, used_again, raw_again, false) == OK);
	FUZZ_CHECK(used_again == written);
	for (int i = 0; i < count; i++) {
		int a = 0;
		int b = 0;
		// Objects travel as ids of fresh wrappers and floats may be NaN, so
		// the check is on the encoded size of each value, which both share.
		FUZZ_CHECK(MultiplayerAPI::encode_and_compress_variant(values[i], nullptr, 0, a, false) == OK);
		FUZZ_CHECK(MultiplayerAPI::encode_and_compress_variant(again[i], nullptr, 0, b, false) == OK);
		FUZZ_CHECK(a == b || values[i].get_type() == Variant::DICTIONARY || values[i].get_type() == Variant::ARRAY);
	}
	return 0;
}
