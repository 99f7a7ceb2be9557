// The QOA decoder over any bytes: the stream header, then every frame in
// turn, as a player walks a stream. A frame that does not fit stops the walk.

#include "core/io/qoa.h"
#include "fuzz_harness.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	if (p_size > UINT32_MAX) {
		return 0;
	}
	QOADescription desc;
	const uint32_t size = uint32_t(p_size);
	uint32_t pos = qoa_decode_header(p_data, size, &desc);
	if (pos == 0) {
		return 0;
	}
	std::vector<int16_t> samples(size_t(QOA_FRAME_LEN) * QOA_MAX_CHANNELS);
	while (pos < size) {
		uint32_t frame_len = 0;
		const uint32_t used = qoa_decode_frame(p_data + pos, size - pos, &desc, samples.data(), &frame_len);
		if (used == 0) {
			break;
		}
		pos += used;
	}
	return 0;
}
