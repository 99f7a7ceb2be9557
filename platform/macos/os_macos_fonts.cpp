// System fonts and the trusted root certificates of the macOS OS object.

#include "platform/macos/os_macos.h"

#include "core/crypto/crypto_core.h"
#include "core/templates/hash_set.h"
#include "platform/host/font_catalog.h"
#include "platform/host/trust_store.h"

static String _from_std(const std::string &p_text) {
	return String::utf8(p_text.c_str(), (int64_t)p_text.size());
}

static double _weight_trait(int p_weight) {
	if (p_weight < 150) {
		return -0.8;
	} else if (p_weight < 250) {
		return -0.6;
	} else if (p_weight < 350) {
		return -0.4;
	} else if (p_weight < 450) {
		return 0.0;
	} else if (p_weight < 550) {
		return 0.23;
	} else if (p_weight < 650) {
		return 0.3;
	} else if (p_weight < 750) {
		return 0.4;
	} else if (p_weight < 850) {
		return 0.56;
	} else if (p_weight < 925) {
		return 0.62;
	}
	return 1.0;
}

static double _width_trait(int p_stretch) {
	if (p_stretch < 56) {
		return -0.5;
	} else if (p_stretch < 69) {
		return -0.37;
	} else if (p_stretch < 81) {
		return -0.25;
	} else if (p_stretch < 93) {
		return -0.13;
	} else if (p_stretch < 106) {
		return 0.0;
	} else if (p_stretch < 137) {
		return 0.13;
	} else if (p_stretch < 144) {
		return 0.25;
	} else if (p_stretch < 162) {
		return 0.37;
	}
	return 0.5;
}

// The description both lookups build. The bold bit starts above 700 for a
// family's path and at 700 for a text's font, as the two lookups differ.
static host::FontDescription _description(const String &p_font_name, int p_weight, int p_stretch, bool p_italic, bool p_bold_from_700) {
	String family = p_font_name;
	const String lower = family.to_lower();
	if (lower == "sans-serif") {
		family = "Helvetica";
	} else if (lower == "serif") {
		family = "Times";
	} else if (lower == "monospace") {
		family = "Courier";
	} else if (lower == "fantasy") {
		family = "Papyrus";
	} else if (lower == "cursive") {
		family = "Apple Chancery";
	}
	host::FontDescription description;
	description.family = family.utf8().get_data();
	if (p_italic) {
		description.symbolic_traits |= host::FontDescription::TRAIT_ITALIC;
	}
	if (p_bold_from_700 ? p_weight >= 700 : p_weight > 700) {
		description.symbolic_traits |= host::FontDescription::TRAIT_BOLD;
	}
	if (p_stretch < 100) {
		description.symbolic_traits |= host::FontDescription::TRAIT_CONDENSED;
	}
	if (p_stretch > 100) {
		description.symbolic_traits |= host::FontDescription::TRAIT_EXPANDED;
	}
	description.weight_trait = _weight_trait(p_weight);
	description.width_trait = _width_trait(p_stretch);
	return description;
}

Vector<String> OS_MacOS::get_system_fonts() const {
	Vector<String> result;
	HashSet<String> seen;
	for (const std::string &name : host::FontCatalog::available_family_names()) {
		const String family = _from_std(name);
		if (family.is_empty() || family.to_lower() == "lastresort" || family.begins_with(".")) {
			continue;
		}
		if (!seen.has(family)) {
			seen.insert(family);
			result.push_back(family);
		}
	}
	return result;
}

String OS_MacOS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	return _from_std(host::FontCatalog::match_file(_description(p_font_name, p_weight, p_stretch, p_italic, false)));
}

Vector<String> OS_MacOS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	Vector<String> result;
	const std::string file = host::FontCatalog::file_for_text(_description(p_font_name, p_weight, p_stretch, p_italic, true), p_text.utf8().get_data());
	if (!file.empty()) {
		result.push_back(_from_std(file));
	}
	return result;
}

String OS_MacOS::get_system_ca_certificates() {
	std::vector<std::vector<uint8_t>> anchors;
	const int ret = host::TrustStore::copy_anchor_certificates(anchors);
	const int noErr = host::TrustStore::STATUS_OK;
	ERR_FAIL_COND_V(ret != noErr, "");

	String certs;
	Vector<uint8_t> pba;
	for (const std::vector<uint8_t> &der : anchors) {
		const uint64_t needed = (uint64_t)der.size() * 3 + 4;
		if ((uint64_t)pba.size() < needed) {
			pba.resize(needed);
		}
		uint64_t b64len = 0;
		const Error err = CryptoCore::b64_encode(pba.ptrw(), pba.size(), &b64len, der.data(), der.size());
		ERR_CONTINUE(err != OK);
		certs += "-----BEGIN CERTIFICATE-----\n" + String::latin1((const char *)pba.ptr(), (int64_t)b64len) + "\n-----END CERTIFICATE-----\n";
	}
	return certs;
}
