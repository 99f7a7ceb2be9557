#include "platform/host/trust_store.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace host {

static std::mutex trust_mutex;
static std::string bundle_path;

static const char SYSTEM_BUNDLE[] = "/etc/ssl/certs/ca-certificates.crt";
static const char BEGIN_LINE[] = "-----BEGIN CERTIFICATE-----";
static const char END_LINE[] = "-----END CERTIFICATE-----";
// Larger than any real bundle; a bigger file is refused rather than read.
static const std::streamoff MAX_BUNDLE_SIZE = 64 << 20;

// Strict Base64 (RFC 4648 alphabet, whitespace ignored, "=" only at the end).
static bool _decode_base64(const std::string &p_text, size_t p_begin, size_t p_end, std::vector<uint8_t> &r_bytes) {
	uint32_t accumulator = 0;
	int bits = 0;
	int padding = 0;
	for (size_t i = p_begin; i < p_end; i++) {
		const char c = p_text[i];
		int value;
		if (c >= 'A' && c <= 'Z') {
			value = c - 'A';
		} else if (c >= 'a' && c <= 'z') {
			value = c - 'a' + 26;
		} else if (c >= '0' && c <= '9') {
			value = c - '0' + 52;
		} else if (c == '+') {
			value = 62;
		} else if (c == '/') {
			value = 63;
		} else if (c == '=') {
			padding++;
			continue;
		} else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
			continue;
		} else {
			return false;
		}
		if (padding > 0) {
			return false; // Data after padding.
		}
		accumulator = (accumulator << 6) | (uint32_t)value;
		bits += 6;
		if (bits >= 8) {
			bits -= 8;
			r_bytes.push_back((uint8_t)(accumulator >> bits));
			accumulator &= (1u << bits) - 1;
		}
	}
	return padding <= 2 && !r_bytes.empty();
}

std::vector<std::vector<uint8_t>> TrustStore::parse_pem(const std::string &p_text) {
	std::vector<std::vector<uint8_t>> result;
	size_t position = 0;
	while (true) {
		const size_t begin = p_text.find(BEGIN_LINE, position);
		if (begin == std::string::npos) {
			break;
		}
		const size_t body = begin + sizeof(BEGIN_LINE) - 1;
		const size_t end = p_text.find(END_LINE, body);
		if (end == std::string::npos) {
			break;
		}
		// A block begun again before this one ends: the first is broken.
		const size_t again = p_text.find(BEGIN_LINE, body);
		if (again != std::string::npos && again < end) {
			position = again;
			continue;
		}
		std::vector<uint8_t> der;
		if (_decode_base64(p_text, body, end, der)) {
			result.push_back(std::move(der));
		}
		position = end + sizeof(END_LINE) - 1;
	}
	return result;
}

int TrustStore::copy_anchor_certificates(std::vector<std::vector<uint8_t>> &r_certificates) {
	r_certificates.clear();
	std::string path;
	{
		std::lock_guard<std::mutex> lock(trust_mutex);
		path = bundle_path.empty() ? std::string(SYSTEM_BUNDLE) : bundle_path;
	}
	std::ifstream file(path, std::ios::binary | std::ios::ate);
	if (!file) {
		return STATUS_NOT_AVAILABLE;
	}
	const std::streamoff size = file.tellg();
	if (size <= 0 || size > MAX_BUNDLE_SIZE) {
		return STATUS_NOT_AVAILABLE;
	}
	file.seekg(0);
	std::string text((size_t)size, '\0');
	if (!file.read(text.data(), size)) {
		return STATUS_NOT_AVAILABLE;
	}
	r_certificates = parse_pem(text);
	return r_certificates.empty() ? STATUS_NOT_AVAILABLE : STATUS_OK;
}

void TrustStore::_set_bundle_path(const std::string &p_path) {
	std::lock_guard<std::mutex> lock(trust_mutex);
	bundle_path = p_path;
}

} // namespace host
