// Read-only queries of String: searching, counting, prefix and suffix tests,
// wildcard matching, bigram similarity and digests.

#include "core/string/ustring.h"

#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"

/*************************************************************************/
/*  Forward and backward search                                          */
/*************************************************************************/

// Start position of a search for a key of p_key_len code points in a text of
// p_len: a negative start counts back from the last position where the key
// fits (-1 stands for that position). -1 when the search cannot start.
static int _search_start(int p_len, int p_key_len, int p_from) {
	const int64_t limit = (int64_t)p_len - p_key_len;
	int64_t from = p_from;
	if (from < 0) {
		from += limit + 1;
	}
	if (p_key_len == 0 || from < 0 || from > limit) {
		return -1;
	}
	return (int)from;
}

// The first position (the last with Forward false) from p_from on where
// p_match(text + position) holds for a key of p_key_len code points; -1
// when there is none.
template <bool Forward, typename Match>
static _FORCE_INLINE_ int _search(const String &p_this, int p_key_len, int p_from, Match p_match) {
	const int len = p_this.length();
	const int from = _search_start(len, p_key_len, p_from);
	if (from < 0) {
		return -1;
	}
	const char32_t *src = p_this.get_data();
	if constexpr (Forward) {
		const int limit = len - p_key_len;
		for (int i = from; i <= limit; i++) {
			if (p_match(src + i)) {
				return i;
			}
		}
	} else {
		for (int i = from; i >= 0; i--) {
			if (p_match(src + i)) {
				return i;
			}
		}
	}
	return -1;
}

// Whether p_text starts with the p_key_len code points of p_key.
static _FORCE_INLINE_ bool _starts_with(const char32_t *p_text, const char32_t *p_key, int p_key_len) {
	return p_text[0] == p_key[0] && memcmp(p_text, p_key, p_key_len * sizeof(char32_t)) == 0;
}

// Case-insensitive comparison of p_count code points.
static bool _equal_nocase(const char32_t *p_a, const char32_t *p_b, int p_count) {
	for (int j = 0; j < p_count; j++) {
		if (char_to_lower(p_a[j]) != char_to_lower(p_b[j])) {
			return false;
		}
	}
	return true;
}

int String::find(const String &p_str, int p_from) const {
	const int key_len = p_str.length();
	const char32_t *key = p_str.get_data();
	if (key_len == 1) {
		// A one-character key is a plain scan.
		const char32_t c = key[0];
		return _search<true>(*this, 1, p_from, [c](const char32_t *p_text) { return *p_text == c; });
	}
	return _search<true>(*this, key_len, p_from, [key, key_len](const char32_t *p_text) { return _starts_with(p_text, key, key_len); });
}

int String::findn(const String &p_str, int p_from) const {
	const int key_len = p_str.length();
	const char32_t *key = p_str.get_data();
	return _search<true>(*this, key_len, p_from, [key, key_len](const char32_t *p_text) { return _equal_nocase(p_text, key, key_len); });
}

int String::findn(const char *p_str, int p_from) const {
	if (!p_str) {
		return -1;
	}
	const int key_len = (int)strlen(p_str);
	return _search<true>(*this, key_len, p_from, [p_str, key_len](const char32_t *p_text) {
		for (int j = 0; j < key_len; j++) {
			if (char_to_lower(p_text[j]) != char_to_lower((char32_t)(uint8_t)p_str[j])) {
				return false;
			}
		}
		return true;
	});
}

int String::rfind(const String &p_str, int p_from) const {
	const int key_len = p_str.length();
	const char32_t *key = p_str.get_data();
	return _search<false>(*this, key_len, p_from, [key, key_len](const char32_t *p_text) { return _starts_with(p_text, key, key_len); });
}

int String::rfind(const char *p_str, int p_from) const {
	return rfind(String(p_str), p_from);
}

int String::rfindn(const String &p_str, int p_from) const {
	const int key_len = p_str.length();
	const char32_t *key = p_str.get_data();
	return _search<false>(*this, key_len, p_from, [key, key_len](const char32_t *p_text) { return _equal_nocase(p_text, key, key_len); });
}

int String::rfindn(const char *p_str, int p_from) const {
	return rfindn(String(p_str), p_from);
}

/*************************************************************************/
/*  Counting                                                             */
/*************************************************************************/

static int _count(const String &p_this, const String &p_what, int p_from, int p_to, bool p_case_insensitive) {
	const int len = p_this.length();
	const int what_len = p_what.length();
	if (what_len == 0 || len < what_len || p_from < 0 || p_to < 0) {
		return 0;
	}
	if (p_to == 0) {
		p_to = len;
	} else if (p_from >= p_to) {
		return 0;
	}
	// Only a part of the string is copied.
	const String text = (p_from == 0 && p_to == len) ? p_this : p_this.substr(p_from, p_to - p_from);
	int c = 0;
	int pos = p_case_insensitive ? text.findn(p_what, 0) : text.find(p_what, 0);
	while (pos != -1) {
		c++;
		const int next = pos + what_len;
		pos = p_case_insensitive ? text.findn(p_what, next) : text.find(p_what, next);
	}
	return c;
}

int String::count(const String &p_string, int p_from, int p_to) const {
	return _count(*this, p_string, p_from, p_to, false);
}

int String::count(const char *p_string, int p_from, int p_to) const {
	return _count(*this, String(p_string), p_from, p_to, false);
}

int String::countn(const String &p_string, int p_from, int p_to) const {
	return _count(*this, p_string, p_from, p_to, true);
}

int String::countn(const char *p_string, int p_from, int p_to) const {
	return _count(*this, String(p_string), p_from, p_to, true);
}

/*************************************************************************/
/*  Prefix and suffix tests                                              */
/*************************************************************************/

bool String::begins_with(const String &p_string) const {
	const int l = p_string.length();
	if (l > length()) {
		return false;
	}
	if (l == 0) {
		return true;
	}
	return memcmp(get_data(), p_string.get_data(), l * sizeof(char32_t)) == 0;
}

bool String::ends_with(const String &p_string) const {
	const int l = p_string.length();
	const int len = length();
	if (l > len) {
		return false;
	}
	if (l == 0) {
		return true;
	}
	return memcmp(get_data() + (len - l), p_string.get_data(), l * sizeof(char32_t)) == 0;
}

bool String::ends_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const int l = (int)strlen(p_string);
	const int len = length();
	if (l > len) {
		return false;
	}
	if (l == 0) {
		return true;
	}
	const char32_t *src = get_data() + (len - l);
	for (int i = 0; i < l; i++) {
		if (src[i] != (char32_t)(uint8_t)p_string[i]) {
			return false;
		}
	}
	return true;
}

bool String::begins_and_ends_with(const String &p_string) const {
	return begins_with(p_string) && ends_with(p_string);
}

bool String::is_enclosed_in_quotes() const {
	const String double_quote = String::chr('"');
	const String apostrophe = String::chr('\'');
	return begins_and_ends_with(double_quote) || begins_and_ends_with(apostrophe);
}

bool String::is_unc_share_path() const {
	return begins_with("//") || begins_with("\\\\");
}

/*************************************************************************/
/*  First of several keys, subsequences                                  */
/*************************************************************************/

int String::find_first_of_keys(const Vector<String> &p_keys, int p_from, int *r_key) const {
	const int len = length();
	const int key_count = (int)p_keys.size();
	if (p_from < 0 || key_count == 0 || len == 0 || p_from >= len) {
		return -1;
	}
	const String *keys = p_keys.ptr();
	const char32_t *src = get_data();
	for (int i = p_from; i < len; i++) {
		for (int k = 0; k < key_count; k++) {
			const int key_len = keys[k].length();
			if (key_len > len - i) {
				continue; // Does not fit before the end.
			}
			if (key_len == 0 || memcmp(src + i, keys[k].get_data(), key_len * sizeof(char32_t)) == 0) {
				if (r_key) {
					*r_key = k;
				}
				return i;
			}
		}
	}
	return -1;
}

static bool _is_subsequence(const String &p_this, const String &p_text, bool p_case_insensitive) {
	const int len = p_this.length();
	if (len == 0) {
		return true;
	}
	const int text_len = p_text.length();
	if (len > text_len) {
		return false;
	}
	const char32_t *src = p_this.get_data();
	const char32_t *tgt = p_text.get_data();
	int pos = 0;
	for (int i = 0; i < text_len; i++) {
		const bool same = p_case_insensitive ? char_to_lower(src[pos]) == char_to_lower(tgt[i]) : src[pos] == tgt[i];
		if (same) {
			pos++;
			if (pos == len) {
				return true;
			}
		}
	}
	return false;
}

bool String::is_subsequence_of(const String &p_string) const {
	return _is_subsequence(*this, p_string, false);
}

bool String::is_subsequence_ofn(const String &p_string) const {
	return _is_subsequence(*this, p_string, true);
}

/*************************************************************************/
/*  Wildcard matching                                                    */
/*************************************************************************/

// "*" matches any run of characters (dots included), "?" any one character but
// a dot, anything else itself. Each "*" only ever extends the text it covers,
// so on a mismatch it is enough to retry from the most recent "*" with one
// more character under it: earlier stars need never be revisited, since the
// later star can absorb whatever they would. Time O(pattern x text), no
// recursion.
static bool _wildcard_match(const char32_t *p_pattern, int p_pattern_len, const char32_t *p_text, int p_text_len, bool p_case_sensitive) {
	int p = 0;
	int t = 0;
	int star = -1; // Position of the last "*" seen in the pattern.
	int star_text = 0; // Text position where that star's run ends.
	while (t < p_text_len) {
		if (p < p_pattern_len) {
			const char32_t pc = p_pattern[p];
			if (pc == '*') {
				star = p++;
				star_text = t;
				continue;
			}
			const char32_t tc = p_text[t];
			bool ok;
			if (pc == '?') {
				ok = tc != '.';
			} else if (p_case_sensitive) {
				ok = pc == tc;
			} else {
				ok = char_to_upper(pc) == char_to_upper(tc);
			}
			if (ok) {
				p++;
				t++;
				continue;
			}
		}
		if (star < 0) {
			return false;
		}
		// Let the last star take one more character and retry after it.
		p = star + 1;
		t = ++star_text;
	}
	// The text is used up: only stars may remain in the pattern.
	while (p < p_pattern_len && p_pattern[p] == '*') {
		p++;
	}
	return p == p_pattern_len;
}

bool String::match(const String &p_wildcard) const {
	if (p_wildcard.is_empty() || is_empty()) {
		return false;
	}
	return _wildcard_match(p_wildcard.get_data(), p_wildcard.length(), get_data(), length(), true);
}

bool String::matchn(const String &p_wildcard) const {
	if (p_wildcard.is_empty() || is_empty()) {
		return false;
	}
	return _wildcard_match(p_wildcard.get_data(), p_wildcard.length(), get_data(), length(), false);
}

/*************************************************************************/
/*  Bigrams and similarity                                               */
/*************************************************************************/

Vector<String> String::bigrams() const {
	const int n_pairs = length() - 1;
	Vector<String> b;
	if (n_pairs <= 0) {
		return b;
	}
	b.resize(n_pairs);
	String *w = b.ptrw();
	for (int i = 0; i < n_pairs; i++) {
		w[i] = substr(i, 2);
	}
	return b;
}

float String::similarity(const String &p_string) const {
	const int src_len = length();
	const int tgt_len = p_string.length();
	if (src_len == tgt_len) {
		if (src_len == 0 || memcmp(get_data(), p_string.get_data(), src_len * sizeof(char32_t)) == 0) {
			return 1.0f;
		}
	}
	if (src_len == 0 || src_len < 2 || tgt_len < 2) {
		return 0.0f;
	}

	const char32_t *src = get_data();
	const char32_t *tgt = p_string.get_data();
	const int src_size = src_len - 1;
	const int tgt_size = tgt_len - 1;
	int inter = 0;
	for (int i = 0; i < src_size; i++) {
		for (int j = 0; j < tgt_size; j++) {
			if (src[i] == tgt[j] && src[i + 1] == tgt[j + 1]) {
				inter++;
				break;
			}
		}
	}
	const float score = (2.0f * inter) / (src_size + tgt_size);
	// One bigram of the other string may be matched by several of this one's,
	// which could push the score past 1; a similarity never exceeds identity.
	return score > 1.0f ? 1.0f : score;
}

/*************************************************************************/
/*  Digests                                                              */
/*************************************************************************/

typedef Error (*DigestFunction)(const uint8_t *p_src, uint64_t p_src_len, unsigned char *r_hash);

// Digest of the text's UTF-8 bytes; empty when hashing fails.
static Vector<uint8_t> _digest(const String &p_text, DigestFunction p_function, int p_size) {
	const CharString cs = p_text.utf8();
	Vector<uint8_t> ret;
	if (ret.resize(p_size) != OK) {
		return Vector<uint8_t>();
	}
	const Error err = p_function((const uint8_t *)cs.get_data(), cs.length(), ret.ptrw());
	ERR_FAIL_COND_V(err != OK, Vector<uint8_t>());
	return ret;
}

Vector<uint8_t> String::md5_buffer() const {
	return _digest(*this, CryptoCore::md5, 16);
}

Vector<uint8_t> String::sha1_buffer() const {
	return _digest(*this, CryptoCore::sha1, 20);
}

Vector<uint8_t> String::sha256_buffer() const {
	return _digest(*this, CryptoCore::sha256, 32);
}

String String::md5_text() const {
	const Vector<uint8_t> digest = md5_buffer();
	return hex_encode_buffer(digest.ptr(), digest.size());
}

String String::sha1_text() const {
	const Vector<uint8_t> digest = sha1_buffer();
	return hex_encode_buffer(digest.ptr(), digest.size());
}

String String::sha256_text() const {
	const Vector<uint8_t> digest = sha256_buffer();
	return hex_encode_buffer(digest.ptr(), digest.size());
}
