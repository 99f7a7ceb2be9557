#include "scene/theme/default_theme.h"

#include "core/math/math_funcs.h"
#include "scene/resources/font.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"

void create_default_theme(const Ref<Font> &p_font, int p_font_subpixel, int p_font_hinting, int p_font_antialiasing, bool p_font_msdf, bool p_font_generate_mipmaps, float p_scale) {
	// The font options shape the built-in font, which does not exist yet.
	(void)p_font_subpixel;
	(void)p_font_hinting;
	(void)p_font_antialiasing;
	(void)p_font_msdf;
	(void)p_font_generate_mipmaps;

	ThemeDB *db = ThemeDB::get_singleton();
	ERR_FAIL_NULL(db);

	// A NaN read from the settings would pass the clamp and reach every size.
	const float scale = Math::is_nan(p_scale) ? 1.0f : CLAMP(p_scale, 0.5f, 8.0f);

	Ref<Theme> theme;
	theme.instantiate();
	theme->set_default_font(p_font);
	theme->set_default_font_size((int)Math::round(16 * scale));
	theme->set_default_base_scale(scale);

	db->set_default_theme(theme);
	db->set_fallback_base_scale(scale);
	db->set_fallback_icon(Ref<Texture2D>());
	db->set_fallback_stylebox(Ref<StyleBox>());
	db->set_fallback_font(p_font);
	db->set_fallback_font_size((int)(16 * scale));
}
