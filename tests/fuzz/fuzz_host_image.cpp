// The window-system stand-in's image reader over any bytes, as an application
// icon file reaches it: an image is either refused or holds as many samples
// as its rows and columns say, and encodes back to PNG.

#include "fuzz_harness.h"
#include "platform/host/image.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	const std::vector<uint8_t> data(p_data, p_data + p_size);
	std::shared_ptr<host::BitmapRep> rep = host::BitmapRep::from_data(data);
	if (rep) {
		if (size_t(rep->bytes_per_row) * size_t(rep->height) > rep->data.size()) {
			abort();
		}
		if (rep->png_representation().empty()) {
			abort();
		}
	}
	host::Image::from_data(data);
	return 0;
}
