#pragma once

// Stand-in for the system font catalogue, over fontconfig: the installed
// family names, the file of the font that matches a description, and the
// file of a font that can draw a text. A description carries the system's
// traits: a weight trait (-1 to 1), a width trait (-1 to 1) and symbolic
// bits (italic, bold, expanded, condensed), mapped back onto fontconfig's
// weight, width and slant.

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct FontDescription {
	static constexpr uint32_t TRAIT_ITALIC = 1u << 0;
	static constexpr uint32_t TRAIT_BOLD = 1u << 1;
	static constexpr uint32_t TRAIT_EXPANDED = 1u << 5;
	static constexpr uint32_t TRAIT_CONDENSED = 1u << 6;

	std::string family;
	uint32_t symbolic_traits = 0;
	double weight_trait = 0.0;
	double width_trait = 0.0;
};

class FontCatalog {
public:
	// The family names of the installed fonts, in fontconfig's order (a
	// family may repeat).
	static std::vector<std::string> available_family_names();
	// The file of the best match of the description whose family is the one
	// asked for (ignoring case); "" when no installed font has that family.
	static std::string match_file(const FontDescription &p_description);
	// The file of a font that can draw every character of the UTF-8 text,
	// preferring the described font; "" when none can.
	static std::string file_for_text(const FontDescription &p_description, const std::string &p_text);

	// The fontconfig weight and width for the system's traits.
	static int weight_for_trait(double p_trait, bool p_bold);
	static int width_for_trait(double p_trait, uint32_t p_symbolic);

	// Test side: the last description asked for.
	static FontDescription _get_last_description();
};

} // namespace host
