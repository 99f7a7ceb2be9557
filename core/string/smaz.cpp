#include "core/string/smaz.h"

#include "core/error/error_macros.h"

#include <cstring>
#include <string_view>

namespace {

// In code order; blanks are significant.
constexpr std::string_view codebook[254] = {
	" ", "the", "e", "t", "a", "of", "o", "and",
	"i", "n", "s", "e ", "r", " th", " t", "in",
	"he", "th", "h", "he ", "to", "\r\n", "l", "s ",
	"d", " a", "an", "er", "c", " o", "d ", "on",
	" of", "re", "of ", "t ", ", ", "is", "u", "at",
	"   ", "n ", "or", "which", "f", "m", "as", "it",
	"that", "\n", "was", "en", "  ", " w", "es", " an",
	" i", "\r", "f ", "g", "p", "nd", " s", "nd ",
	"ed ", "w", "ed", "http://", "for", "te", "ing", "y ",
	"The", " c", "ti", "r ", "his", "st", " in", "ar",
	"nt", ",", " to", "y", "ng", " h", "with", "le",
	"al", "to ", "b", "ou", "be", "were", " b", "se",
	"o ", "ent", "ha", "ng ", "their", "\"", "hi", "from",
	" f", "in ", "de", "ion", "me", "v", ".", "ve",
	"all", "re ", "ri", "ro", "is ", "co", "f t", "are",
	"ea", ". ", "her", " m", "er ", " p", "es ", "by",
	"they", "di", "ra", "ic", "not", "s, ", "d t", "at ",
	"ce", "la", "h ", "ne", "as ", "tio", "on ", "n t",
	"io", "we", " a ", "om", ", a", "s o", "ur", "li",
	"ll", "ch", "had", "this", "e t", "g ", "e\r\n", " wh",
	"ere", " co", "e o", "a ", "us", " d", "ss", "\n\r\n",
	"\r\n\r", "=\"", " be", " e", "s a", "ma", "one", "t t",
	"or ", "but", "el", "so", "l ", "e s", "s,", "no",
	"ter", " wa", "iv", "ho", "e a", " r", "hat", "s t",
	"ns", "ch ", "wh", "tr", "ut", "/", "have", "ly ",
	"ta", " ha", " on", "tha", "-", " l", "ati", "en ",
	"pe", " re", "there", "ass", "si", " fo", "wa", "ec",
	"our", "who", "its", "z", "fo", "rs", ">", "ot",
	"un", "<", "im", "th ", "nc", "ate", "><", "ver",
	"ad", " we", "ly", "ee", " n", "id", " cl", "ac",
	"il", "</", "rt", " wi", "div", "e, ", " it", "whi",
	" ma", "ge", "x", "e c", "men", ".com",
};

} // namespace

int smaz_decompress(const uint8_t *p_in, int p_in_len, uint8_t *p_out, int p_out_capacity) {
	const uint8_t *in = p_in;
	const uint8_t *const in_end = p_in + MAX(p_in_len, 0);
	int written = 0;
	bool failed = false;

	while (in < in_end) {
		const int left = p_out_capacity - written;
		const int64_t in_left = in_end - in;
		if (*in == 255) {
			// A length byte n, then n + 1 bytes.
			if (in_left < 2 || left <= in[1] || in_left - 2 < in[1] + 1) {
				failed = true;
				break;
			}
			const int n = in[1] + 1;
			memcpy(p_out + written, in + 2, n);
			written += n;
			in += n + 2;
		} else if (*in == 254) {
			if (in_left < 2 || left <= 0) {
				failed = true;
				break;
			}
			p_out[written++] = in[1];
			in += 2;
		} else {
			const std::string_view entry = codebook[*in];
			if ((int)entry.size() > left) {
				failed = true;
				break;
			}
			memcpy(p_out + written, entry.data(), entry.size());
			written += (int)entry.size();
			in++;
		}
	}

	// What follows the decoded bytes reads as zeros, never as stale memory.
	if (written < p_out_capacity) {
		memset(p_out + written, 0, p_out_capacity - written);
	}
	return failed ? p_out_capacity + 1 : written;
}

bool smaz_decompress_exact(const uint8_t *p_in, int p_in_len, uint8_t *p_out, int p_length) {
	const int decoded = smaz_decompress(p_in, p_in_len, p_out, p_length);
	ERR_FAIL_COND_V_MSG(decoded != p_length, false, "Corrupt compressed text: it does not expand to its stored length.");
	return true;
}
