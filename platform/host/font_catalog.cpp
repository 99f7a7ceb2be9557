#include "platform/host/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>

#include <cmath>
#include <mutex>

namespace host {

static std::mutex font_mutex;
static FontDescription last_description;

static void _remember(const FontDescription &p_description) {
	std::lock_guard<std::mutex> lock(font_mutex);
	last_description = p_description;
}

FontDescription FontCatalog::_get_last_description() {
	std::lock_guard<std::mutex> lock(font_mutex);
	return last_description;
}

int FontCatalog::weight_for_trait(double p_trait, bool p_bold) {
	// The system's weight traits and the OpenType weights they stand for.
	static const struct {
		double trait;
		int weight;
	} table[] = { { -0.8, 100 }, { -0.6, 200 }, { -0.4, 300 }, { 0.0, 400 }, { 0.23, 500 }, { 0.3, 600 }, { 0.4, 700 }, { 0.56, 800 }, { 0.62, 900 }, { 1.0, 950 } };
	int best = 400;
	double distance = 1e9;
	for (const auto &entry : table) {
		const double d = std::fabs(entry.trait - p_trait);
		if (d < distance) {
			distance = d;
			best = entry.weight;
		}
	}
	if (p_bold && best < 700) {
		best = 700;
	}
	return (int)FcWeightFromOpenTypeDouble(best);
}

int FontCatalog::width_for_trait(double p_trait, uint32_t p_symbolic) {
	static const struct {
		double trait;
		int width;
	} table[] = { { -0.5, FC_WIDTH_ULTRACONDENSED }, { -0.37, FC_WIDTH_EXTRACONDENSED }, { -0.25, FC_WIDTH_CONDENSED }, { -0.13, FC_WIDTH_SEMICONDENSED }, { 0.0, FC_WIDTH_NORMAL }, { 0.13, FC_WIDTH_SEMIEXPANDED }, { 0.25, FC_WIDTH_EXPANDED }, { 0.37, FC_WIDTH_EXTRAEXPANDED }, { 0.5, FC_WIDTH_ULTRAEXPANDED } };
	int best = FC_WIDTH_NORMAL;
	double distance = 1e9;
	for (const auto &entry : table) {
		const double d = std::fabs(entry.trait - p_trait);
		if (d < distance) {
			distance = d;
			best = entry.width;
		}
	}
	if (best == FC_WIDTH_NORMAL) {
		if (p_symbolic & FontDescription::TRAIT_CONDENSED) {
			best = FC_WIDTH_SEMICONDENSED;
		} else if (p_symbolic & FontDescription::TRAIT_EXPANDED) {
			best = FC_WIDTH_SEMIEXPANDED;
		}
	}
	return best;
}

static FcPattern *_pattern(const FontDescription &p_description) {
	FcPattern *pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY, (const FcChar8 *)p_description.family.c_str());
	FcPatternAddInteger(pattern, FC_WEIGHT, FontCatalog::weight_for_trait(p_description.weight_trait, p_description.symbolic_traits & FontDescription::TRAIT_BOLD));
	FcPatternAddInteger(pattern, FC_WIDTH, FontCatalog::width_for_trait(p_description.width_trait, p_description.symbolic_traits));
	FcPatternAddInteger(pattern, FC_SLANT, (p_description.symbolic_traits & FontDescription::TRAIT_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
	FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	return pattern;
}

std::vector<std::string> FontCatalog::available_family_names() {
	std::vector<std::string> result;
	if (!FcInit()) {
		return result;
	}
	FcPattern *pattern = FcPatternCreate();
	FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
	FcFontSet *set = FcFontList(nullptr, pattern, objects);
	if (set) {
		for (int i = 0; i < set->nfont; i++) {
			FcChar8 *family = nullptr;
			// A font's first family name is its own; later ones are aliases.
			if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family) {
				result.push_back((const char *)family);
			}
		}
		FcFontSetDestroy(set);
	}
	FcObjectSetDestroy(objects);
	FcPatternDestroy(pattern);
	return result;
}

static bool _has_family(FcPattern *p_font, const std::string &p_family) {
	FcChar8 *family = nullptr;
	for (int i = 0; FcPatternGetString(p_font, FC_FAMILY, i, &family) == FcResultMatch; i++) {
		if (family && strcasecmp((const char *)family, p_family.c_str()) == 0) {
			return true;
		}
	}
	return false;
}

static std::string _file_of(FcPattern *p_font) {
	FcChar8 *file = nullptr;
	if (FcPatternGetString(p_font, FC_FILE, 0, &file) == FcResultMatch && file) {
		return (const char *)file;
	}
	return std::string();
}

std::string FontCatalog::match_file(const FontDescription &p_description) {
	_remember(p_description);
	if (p_description.family.empty() || !FcInit()) {
		return std::string();
	}
	FcPattern *pattern = _pattern(p_description);
	FcResult result = FcResultNoMatch;
	FcPattern *match = FcFontMatch(nullptr, pattern, &result);
	std::string file;
	// fontconfig always answers its best substitute; only the asked family counts.
	if (match && _has_family(match, p_description.family)) {
		file = _file_of(match);
	}
	if (match) {
		FcPatternDestroy(match);
	}
	FcPatternDestroy(pattern);
	return file;
}

std::string FontCatalog::file_for_text(const FontDescription &p_description, const std::string &p_text) {
	_remember(p_description);
	if (!FcInit()) {
		return std::string();
	}
	// The characters of the text.
	FcCharSet *needed = FcCharSetCreate();
	const FcChar8 *bytes = (const FcChar8 *)p_text.data();
	int left = (int)p_text.size();
	while (left > 0) {
		FcChar32 c = 0;
		const int used = FcUtf8ToUcs4(bytes, &c, left);
		if (used <= 0) {
			break;
		}
		FcCharSetAddChar(needed, c);
		bytes += used;
		left -= used;
	}
	FcPattern *pattern = _pattern(p_description);
	FcResult result = FcResultNoMatch;
	FcFontSet *sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
	std::string file;
	if (sorted) {
		for (int i = 0; i < sorted->nfont && file.empty(); i++) {
			FcCharSet *has = nullptr;
			if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && has && FcCharSetIsSubset(needed, has)) {
				file = _file_of(sorted->fonts[i]);
			}
		}
		FcFontSetDestroy(sorted);
	}
	FcPatternDestroy(pattern);
	FcCharSetDestroy(needed);
	return file;
}

} // namespace host
