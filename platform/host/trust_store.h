#pragma once

// Stand-in for the system's trusted root certificates: the PEM bundle of the
// ca-certificates package, split into its certificates and decoded to DER.

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class TrustStore {
public:
	static constexpr int STATUS_OK = 0;
	// The bundle is missing or unreadable, or holds no certificate.
	static constexpr int STATUS_NOT_AVAILABLE = -25291;

	// The anchors in bundle order; a status other than STATUS_OK leaves the list empty.
	static int copy_anchor_certificates(std::vector<std::vector<uint8_t>> &r_certificates);
	// Splits PEM text into the DER bytes of its "CERTIFICATE" blocks, in
	// order. A block that does not decode, or that has no end line, is skipped.
	static std::vector<std::vector<uint8_t>> parse_pem(const std::string &p_text);

	// Test side: the bundle file to read ("" for the system's).
	static void _set_bundle_path(const std::string &p_path);
};

} // namespace host
