// The typed reads and writes of FileAccess, built on get_buffer and store_buffer.

#include "core/io/file_access.h"

#include "core/io/marshalls.h"
#include "core/math/half_float.h"

#include <cstring>

/* Integers and floats */

uint8_t FileAccess::get_8() const {
	uint8_t data = 0;
	get_buffer(&data, sizeof(uint8_t));
	return data;
}

// A short read leaves the missing bytes zero, so the value is built from the
// bytes that were there, in file order, and zeros.
uint16_t FileAccess::get_16() const {
	uint16_t data = 0;
	get_buffer(reinterpret_cast<uint8_t *>(&data), sizeof(uint16_t));
	return big_endian ? __builtin_bswap16(data) : data;
}

uint32_t FileAccess::get_32() const {
	uint32_t data = 0;
	get_buffer(reinterpret_cast<uint8_t *>(&data), sizeof(uint32_t));
	return big_endian ? __builtin_bswap32(data) : data;
}

uint64_t FileAccess::get_64() const {
	uint64_t data = 0;
	get_buffer(reinterpret_cast<uint8_t *>(&data), sizeof(uint64_t));
	return big_endian ? __builtin_bswap64(data) : data;
}

float FileAccess::get_half() const {
	return Math::half_to_float(get_16());
}

float FileAccess::get_float() const {
	const uint32_t bits = get_32();
	float result;
	memcpy(&result, &bits, sizeof(float));
	return result;
}

double FileAccess::get_double() const {
	const uint64_t bits = get_64();
	double result;
	memcpy(&result, &bits, sizeof(double));
	return result;
}

float FileAccess::get_real() const {
	if (reads_double_reals) {
		return (float)get_double();
	}
	return get_float();
}

bool FileAccess::store_8(uint8_t p_dest) {
	return store_buffer(&p_dest, sizeof(uint8_t));
}

bool FileAccess::store_16(uint16_t p_dest) {
	if (big_endian) {
		p_dest = __builtin_bswap16(p_dest);
	}
	return store_buffer(reinterpret_cast<uint8_t *>(&p_dest), sizeof(uint16_t));
}

bool FileAccess::store_32(uint32_t p_dest) {
	if (big_endian) {
		p_dest = __builtin_bswap32(p_dest);
	}
	return store_buffer(reinterpret_cast<uint8_t *>(&p_dest), sizeof(uint32_t));
}

bool FileAccess::store_64(uint64_t p_dest) {
	if (big_endian) {
		p_dest = __builtin_bswap64(p_dest);
	}
	return store_buffer(reinterpret_cast<uint8_t *>(&p_dest), sizeof(uint64_t));
}

bool FileAccess::store_half(float p_dest) {
	return store_16(Math::make_half_float(p_dest));
}

bool FileAccess::store_float(float p_dest) {
	uint32_t bits;
	memcpy(&bits, &p_dest, sizeof(float));
	return store_32(bits);
}

bool FileAccess::store_double(double p_dest) {
	uint64_t bits;
	memcpy(&bits, &p_dest, sizeof(double));
	return store_64(bits);
}

bool FileAccess::store_real(float p_real) {
	return store_float(p_real);
}

/* Text */

namespace {

// Bytes of one line or word: 256 bytes in the caller's frame, then heap
// storage sized to the next power of two above what was collected.
class LineBuffer {
	uint8_t local[256];
	uint8_t *data = local;
	uint64_t capacity = sizeof(local);
	uint64_t used = 0;

public:
	void push_back(uint8_t p_byte) {
		if (used == capacity) {
			const uint64_t new_capacity = next_power_of_2_64(used + 1);
			uint8_t *grown = (uint8_t *)memalloc(new_capacity);
			ERR_FAIL_NULL_MSG(grown, "Can't grow the line buffer; a byte is dropped.");
			memcpy(grown, data, used);
			if (data != local) {
				memfree(data);
			}
			data = grown;
			capacity = new_capacity;
		}
		data[used++] = p_byte;
	}
	String to_string() const { return String::utf8((const char *)data, (int64_t)used); }

	LineBuffer() {}
	LineBuffer(const LineBuffer &) = delete;
	LineBuffer &operator=(const LineBuffer &) = delete;
	~LineBuffer() {
		if (data != local) {
			memfree(data);
		}
	}
};

} // namespace

String FileAccess::get_line() const {
	LineBuffer line;
	uint8_t c = get_8();
	if (eof_reached()) {
		return String();
	}
	while (true) {
		if (c == 0 || c == '\n') {
			break;
		}
		if (c == '\r') {
			// A carriage return ends the line; a line feed right after it belongs to it.
			const uint64_t after = get_position();
			const uint8_t next = get_8();
			if (next != '\n') {
				const_cast<FileAccess *>(this)->seek(after);
			}
			break;
		}
		if (get_error() != OK) {
			break;
		}
		line.push_back(c);
		c = get_8();
		if (eof_reached()) {
			break;
		}
	}
	return line.to_string();
}

String FileAccess::get_next_word() const {
	LineBuffer word;
	uint8_t c;
	do {
		c = get_8();
		// The end of the file, or a read that fails (an empty pipe), ends the search.
		if (eof_reached() || get_error() != OK) {
			return String();
		}
	} while (c <= 32);
	while (true) {
		word.push_back(c);
		c = get_8();
		if (eof_reached() || get_error() != OK || c <= 32) {
			break;
		}
	}
	return word.to_string();
}

Vector<String> FileAccess::get_csv_line(const String &p_delim) const {
	ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(), "Only single character delimiters are supported to parse CSV lines.");
	ERR_FAIL_COND_V_MSG(p_delim[0] == '"', Vector<String>(), "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

	// Gather lines until the double quotes balance: a quoted field may span lines.
	String record;
	int quotes = 0;
	bool gathered = false;
	do {
		if (eof_reached()) {
			break;
		}
		const String l = get_line();
		record += l + "\n";
		gathered = true;
		quotes += l.count("\"");
		// A read that fails without reaching the end (an empty pipe) brings no more lines.
		if (get_error() != OK && !eof_reached()) {
			break;
		}
	} while (quotes % 2);
	if (gathered) {
		record = record.substr(0, record.length() - 1);
	}

	const char32_t delim = p_delim[0];
	Vector<String> fields;
	String current;
	bool in_quote = false;
	const int len = record.length();
	for (int i = 0; i < len; i++) {
		const char32_t c = record[i];
		if (!in_quote && c == delim) {
			fields.push_back(current);
			current = String();
		} else if (c == '"') {
			if (in_quote && i + 1 < len && record[i + 1] == '"') {
				current += '"';
				i++;
			} else {
				in_quote = !in_quote;
			}
		} else {
			current += c;
		}
	}
	if (in_quote) {
		WARN_PRINT(vformat("Reached end of file before closing '\"' in CSV file '%s'.", get_path()));
	}
	fields.push_back(current);
	return fields;
}

String FileAccess::get_as_utf8_string() const {
	const uint64_t len = get_length();
	if (len == 0) {
		return String();
	}
	Vector<uint8_t> buffer;
	ERR_FAIL_COND_V_MSG(buffer.resize_uninitialized((int64_t)len) != OK, String(), vformat("Can't resize data to %d elements.", (int64_t)len));
	const int64_t r = get_buffer(buffer.ptrw(), len);
	ERR_FAIL_COND_V(r != (int64_t)len, String());
	return String::utf8((const char *)buffer.ptr(), (int64_t)len);
}

String FileAccess::get_as_text() const {
	const uint64_t original_pos = get_position();
	const_cast<FileAccess *>(this)->seek(0);
	const String text = get_as_utf8_string();
	const_cast<FileAccess *>(this)->seek(original_pos);
	return text;
}

bool FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return true;
	}
	const CharString cs = p_string.utf8();
	return store_buffer((const uint8_t *)cs.ptr(), (uint64_t)cs.length());
}

bool FileAccess::store_line(const String &p_line) {
	return store_string(p_line) && store_8('\n');
}

bool FileAccess::store_csv_line(const Vector<String> &p_values, const String &p_delim) {
	ERR_FAIL_COND_V(p_delim.length() != 1, false);

	String line;
	const int64_t size = p_values.size();
	for (int64_t i = 0; i < size; i++) {
		String value = p_values[i];
		if (value.contains_char('"') || value.contains(p_delim) || value.contains_char('\n')) {
			value = "\"" + value.replace("\"", "\"\"") + "\"";
		}
		if (i < size - 1) {
			value += p_delim;
		}
		line += value;
	}
	return store_line(line);
}

bool FileAccess::store_pascal_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	if (!store_32((uint32_t)cs.length())) {
		return false;
	}
	return store_buffer((const uint8_t *)cs.ptr(), (uint64_t)cs.length());
}

String FileAccess::get_pascal_string() {
	const uint32_t count = get_32();
	// The count comes from the file: never allocate more than what is left to
	// read. A count past the end reads what is there, as a short read would.
	const uint64_t length = get_length();
	const uint64_t position = get_position();
	const uint64_t remaining = length > position ? length - position : 0;
	const uint64_t wanted = MIN((uint64_t)count, remaining);

	CharString cs;
	ERR_FAIL_COND_V(cs.resize_uninitialized((int64_t)wanted + 1) != OK, String());
	int64_t read = get_buffer((uint8_t *)cs.ptrw(), wanted);
	if (read < 0) {
		read = 0;
	}
	cs.ptrw()[read] = 0;
	if (wanted < count) {
		// Register the short read, so that eof_reached and get_error tell of it.
		uint8_t unused;
		get_buffer(&unused, 1);
	}
	return String::utf8(cs.ptr(), read);
}

/* Byte arrays */

PackedByteArray FileAccess::get_buffer(int64_t p_length) const {
	PackedByteArray data;
	ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
	if (p_length == 0) {
		return data;
	}
	const Error err = data.resize(p_length);
	ERR_FAIL_COND_V_MSG(err != OK, data, vformat("Can't resize data to %d elements.", p_length));

	const int64_t len = get_buffer(data.ptrw(), (uint64_t)p_length);
	if (len < p_length) {
		data.resize(len < 0 ? 0 : len);
	}
	return data;
}

bool FileAccess::store_buffer(const PackedByteArray &p_buffer) {
	const int64_t size = p_buffer.size();
	if (size == 0) {
		return true;
	}
	return store_buffer(p_buffer.ptr(), (uint64_t)size);
}

/* Encoded values */

Variant FileAccess::get_var(bool p_allow_objects) const {
	const uint32_t count = get_32();
	// The count comes from the file: read no more than what is left, and
	// treat a count past the end as the short read it would be.
	const uint64_t length = get_length();
	const uint64_t position = get_position();
	const uint64_t remaining = length > position ? length - position : 0;
	const uint64_t wanted = MIN((uint64_t)count, remaining);

	const PackedByteArray buffer = get_buffer((int64_t)wanted);
	if (wanted < count) {
		// Register the short read, so that eof_reached and get_error tell of it.
		uint8_t unused;
		get_buffer(&unused, 1);
	}
	ERR_FAIL_COND_V_MSG((uint64_t)buffer.size() != count, Variant(), vformat("Expected %d bytes of an encoded value, found %d.", (int64_t)count, buffer.size()));
	ERR_FAIL_COND_V_MSG(buffer.size() > INT32_MAX, Variant(), "Encoded value is too large.");

	Variant value;
	const Error err = decode_variant(value, buffer.ptr(), (int)buffer.size(), nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return value;
}

bool FileAccess::store_var(const Variant &p_var, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	PackedByteArray buffer;
	buffer.resize(len);
	err = encode_variant(p_var, buffer.ptrw(), buffer.size(), len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");
	// The value may have come out shorter than measured.
	buffer.resize(len);

	if (!store_32((uint32_t)len)) {
		return false;
	}
	return store_buffer(buffer);
}
