// Conversion between the engine's text and bytes in any encoding that the
// system's iconv knows, through the entry points that the OS found when it
// was constructed.

#include "drivers/unix/os_unix.h"

#include "core/variant/variant.h"

#include <cerrno>
#include <cstring>

namespace {

typedef size_t (*IconvFunc)(void *, char **, size_t *, char **, size_t *);

// Converts p_in into r_out with the open converter, growing r_out whenever
// iconv runs out of output space, then writes whatever the converter still
// holds (the shift back to the initial state of a stateful encoding).
// Returns 0, or the system error number of the failure.
int _iconv_run(IconvFunc p_iconv, void *p_ctx, const uint8_t *p_in, size_t p_in_size, Vector<uint8_t> &r_out) {
	r_out.clear();
	if (p_in_size == 0) {
		// Nothing to convert: iconv would take an empty input as a reset.
		return 0;
	}
	size_t out_size = p_in_size;
	if (r_out.resize(out_size) != OK) {
		return ENOMEM;
	}

	char *in_ptr = (char *)p_in;
	size_t in_left = p_in_size;
	size_t written = 0;
	bool flushing = false;
	while (true) {
		char *out_ptr = (char *)r_out.ptrw() + written;
		size_t out_left = out_size - written;
		const size_t res = flushing ? p_iconv(p_ctx, nullptr, nullptr, &out_ptr, &out_left) : p_iconv(p_ctx, &in_ptr, &in_left, &out_ptr, &out_left);
		const int err = errno;
		written = out_size - out_left;
		if (res != (size_t)-1) {
			if (flushing) {
				break;
			}
			flushing = true;
			continue;
		}
		if (err != E2BIG) {
			return err;
		}

		// Out of space: grow by the remaining input times the output bytes
		// written per input byte so far. Before any input byte is consumed
		// (a byte-order mark, a first character longer than the input) there
		// is no ratio yet; a few bytes per input byte and a fixed minimum
		// keep the conversion moving in every case.
		const size_t consumed = p_in_size - in_left;
		const size_t rate = consumed > 0 ? out_size / consumed : 4;
		size_t grow = 0;
		if (__builtin_mul_overflow(in_left, rate, &grow)) {
			return ENOMEM;
		}
		grow = MAX(grow, (size_t)16);
		if (__builtin_add_overflow(out_size, grow, &out_size) || out_size > (size_t)INT64_MAX || r_out.resize((int64_t)out_size) != OK) {
			return ENOMEM;
		}
	}
	r_out.resize((int64_t)written);
	return 0;
}

} // namespace

String OS_Unix::multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const {
	ERR_FAIL_COND_V_MSG(!_iconv_ok, String(), "Conversion failed: Unable to load libiconv");

	const CharString encoding = p_encoding.utf8();
	ov_iconv_t ctx = ov_iconv_open("UTF-8", p_encoding.is_empty() ? ov_locale_charset() : encoding.get_data());
	ERR_FAIL_COND_V_MSG(ctx == (ov_iconv_t)(-1), String(), "Conversion failed: Unknown encoding");

	Vector<uint8_t> out;
	const int err = _iconv_run(ov_iconv, ctx, p_array.ptr(), (size_t)p_array.size(), out);
	ov_iconv_close(ctx);
	if (err != 0) {
		ERR_FAIL_V_MSG(String(), vformat("Conversion failed: %d - %s", err, String::utf8(strerror(err))));
	}
	return String::utf8((const char *)out.ptr(), out.size());
}

Vector<uint8_t> OS_Unix::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	ERR_FAIL_COND_V_MSG(!_iconv_ok, PackedByteArray(), "Conversion failed: Unable to load libiconv");

	// The terminating zero is converted too, so the result ends with its
	// encoded form.
	const CharString text = p_string.utf8();
	const CharString encoding = p_encoding.utf8();
	ov_iconv_t ctx = ov_iconv_open(p_encoding.is_empty() ? ov_locale_charset() : encoding.get_data(), "UTF-8");
	ERR_FAIL_COND_V_MSG(ctx == (ov_iconv_t)(-1), PackedByteArray(), "Conversion failed: Unknown encoding");

	Vector<uint8_t> out;
	const int err = _iconv_run(ov_iconv, ctx, (const uint8_t *)text.get_data(), (size_t)text.length() + 1, out);
	ov_iconv_close(ctx);
	if (err != 0) {
		ERR_FAIL_V_MSG(PackedByteArray(), vformat("Conversion failed: %d - %s", err, String::utf8(strerror(err))));
	}
	return out;
}
