// The TextServer class frame: registration, enumerations, bindings, the
// script forms of glyphs and carets, and the base behaviours that need no
// shaping.

#include "tests/servers/text/text_server_test_fixture.h"

#include "core/object/method_bind.h"
#include "core/string/translation_server.h"

namespace {

Variant text_server_call(MethodBind *p_method, Object *p_object, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	return p_method->call(p_object, args.data(), (int)args.size(), r_error);
}

} // namespace

TEST_F(TextServerTest, TheClassIsAnAbstractRefCountedClassWithItsEnumerations) {
	EXPECT_TRUE(ClassDB::is_parent_class("TextServer", "RefCounted"));
	EXPECT_FALSE(ClassDB::can_instantiate("TextServer"));

	struct Constant {
		const char *name;
		int64_t value;
		const char *enumeration;
	};
	const Constant constants[] = {
		{ "FONT_ANTIALIASING_LCD", 2, "FontAntialiasing" },
		{ "FONT_LCD_SUBPIXEL_LAYOUT_MAX", 5, "FontLCDSubpixelLayout" },
		{ "DIRECTION_INHERITED", 3, "Direction" },
		{ "ORIENTATION_VERTICAL", 1, "Orientation" },
		{ "JUSTIFICATION_DO_NOT_SKIP_SINGLE_LINE", 128, "JustificationFlag" },
		{ "AUTOWRAP_WORD_SMART", 3, "AutowrapMode" },
		{ "BREAK_TRIM_END_EDGE_SPACES", 128, "LineBreakFlag" },
		{ "VC_GLYPHS_RTL", 4, "VisibleCharactersBehavior" },
		{ "OVERRUN_TRIM_WORD_ELLIPSIS_FORCE", 6, "OverrunBehavior" },
		{ "OVERRUN_SHORT_STRING_ELLIPSIS", 32, "TextOverrunFlag" },
		{ "GRAPHEME_IS_SOFT_HYPHEN", 8192, "GraphemeFlag" },
		{ "HINTING_NORMAL", 2, "Hinting" },
		{ "SUBPIXEL_POSITIONING_ONE_HALF_MAX_SIZE", 20, "SubpixelPositioning" },
		{ "SUBPIXEL_POSITIONING_ONE_QUARTER_MAX_SIZE", 16, "SubpixelPositioning" },
		{ "FEATURE_UNICODE_SECURITY", 16384, "Feature" },
		{ "CONTOUR_CURVE_TAG_ON", 1, "ContourPointTag" },
		{ "CONTOUR_CURVE_TAG_OFF_CONIC", 0, "ContourPointTag" },
		{ "SPACING_MAX", 4, "SpacingType" },
		{ "FONT_FIXED_WIDTH", 4, "FontStyle" },
		{ "STRUCTURED_TEXT_CUSTOM", 6, "StructuredTextParser" },
		{ "FIXED_SIZE_SCALE_ENABLED", 2, "FixedSizeScaleMode" },
	};
	for (const Constant &c : constants) {
		SCOPED_TRACE(c.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("TextServer", c.name, &found), c.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(String(ClassDB::get_integer_constant_enum("TextServer", c.name)), String(c.enumeration));
	}
	for (const char *bit_field : { "JustificationFlag", "LineBreakFlag", "TextOverrunFlag", "GraphemeFlag", "FontStyle" }) {
		EXPECT_TRUE(ClassDB::is_enum_bitfield("TextServer", bit_field)) << bit_field;
	}
	for (const char *plain : { "Feature", "Direction", "SubpixelPositioning" }) {
		EXPECT_FALSE(ClassDB::is_enum_bitfield("TextServer", plain)) << plain;
	}
}

TEST_F(TextServerTest, BindingsCarryNoArgumentNamesAndTheTableDefaults) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("TextServer", &methods, true);
	EXPECT_EQ(methods.size(), 237);
	for (const char *native_only : { "font_set_data_ptr", "reference_oversampling_level", "unreference_oversampling_level", "shaped_text_update_breaks", "shaped_text_update_justification_ops", "cleanup" }) {
		EXPECT_FALSE(ClassDB::has_method("TextServer", native_only, true)) << native_only;
	}

	struct Bound {
		const char *name;
		int arguments;
		std::vector<Variant> defaults;
		bool is_const;
	};
	const Bound bound[] = {
		{ "has_feature", 1, {}, true },
		{ "free_rid", 1, {}, false },
		{ "create_shaped_text", 2, { (int64_t)TextServer::DIRECTION_AUTO, (int64_t)TextServer::ORIENTATION_HORIZONTAL }, false },
		{ "shaped_text_add_string", 7, { Dictionary(), String(), Variant() }, false },
		{ "shaped_text_add_object", 6, { (int64_t)INLINE_ALIGNMENT_CENTER, (int64_t)1, 0.0 }, false },
		{ "shaped_text_get_line_breaks_adv", 5, { (int64_t)0, true, (int64_t)3 }, true },
		{ "shaped_text_get_word_breaks", 3, { (int64_t)264, (int64_t)4 }, true },
		{ "shaped_text_fit_to_width", 3, { (int64_t)3 }, false },
		{ "shaped_text_draw_outline", 8, { -1.0, -1.0, (int64_t)1, Color(1, 1, 1, 1), 0.0 }, true },
		{ "font_draw_glyph", 7, { Color(1, 1, 1, 1), 0.0 }, true },
		{ "font_set_spacing", 3, {}, false },
		{ "font_get_language_support_override", 2, {}, false },
		{ "shaped_text_get_glyphs", 1, {}, true },
		{ "shaped_text_sort_logical", 1, {}, false },
		{ "shaped_text_get_carets", 2, {}, true },
		{ "shaped_text_has_visible_chars", 1, {}, true },
		{ "parse_structured_text", 3, {}, true },
		{ "format_number", 2, { String() }, true },
	};
	for (const Bound &b : bound) {
		SCOPED_TRACE(b.name);
		MethodBind *method = ClassDB::get_method("TextServer", b.name);
		ASSERT_NE(method, nullptr);
		EXPECT_EQ(method->get_argument_count(), b.arguments);
		EXPECT_EQ(method->is_const(), b.is_const);
		ASSERT_EQ(method->get_default_argument_count(), (int)b.defaults.size());
		for (size_t i = 0; i < b.defaults.size(); i++) {
			const Variant value = method->get_default_argument(b.arguments - (int)b.defaults.size() + (int)i);
			EXPECT_EQ(value.get_type(), b.defaults[i].get_type()) << i;
			EXPECT_EQ(value, b.defaults[i]) << i;
		}
		for (int i = 0; i < b.arguments; i++) {
			EXPECT_EQ(method->get_argument_info(i).name, String()) << i;
		}
	}
}

TEST_F(TextServerTest, EarlierArgumentListsForwardWithTheAddedArgument) {
	Ref<RecordingTextServer> server;
	server.instantiate();

	MethodBind *compat = create_method_bind(&TextServer::_font_draw_glyph_bind_compat);
	compat->set_default_arguments(Vector<Variant>{ Color(1, 1, 1, 1) });
	const uint32_t hash = compat->get_hash();
	memdelete(compat);
	MethodBind *current = ClassDB::get_method("TextServer", "font_draw_glyph");
	ASSERT_NE(current, nullptr);
	ASSERT_NE(current->get_hash(), hash);

	bool exists = false;
	MethodBind *old = ClassDB::get_method_with_compatibility("TextServer", "font_draw_glyph", hash, &exists);
	ASSERT_NE(old, nullptr);
	EXPECT_NE(old, current);
	Callable::CallError error;
	text_server_call(old, server.ptr(), { RID::from_uint64(5), RID::from_uint64(6), 16, Vector2(1, 2), 33 }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(server->count("font_draw_glyph"), 1);
	const Vector<Variant> &args = server->calls[0].args;
	ASSERT_EQ(args.size(), 7);
	EXPECT_EQ(args[5], Variant(Color(1, 1, 1, 1)));
	EXPECT_EQ(args[6], Variant(0.0f));
}

TEST_F(TextServerTest, GlyphArraysReachScriptsAsDictionariesInAFixedKeyOrder) {
	Ref<RecordingTextServer> server;
	server.instantiate();
	const RID shaped = RID::from_uint64(9);

	for (const char *form : { "shaped_text_get_glyphs", "shaped_text_sort_logical", "shaped_text_get_ellipsis_glyphs" }) {
		const Variant empty = server->call(form, shaped);
		ASSERT_EQ(empty.get_type(), Variant::ARRAY) << form;
		EXPECT_EQ(Array(empty).size(), 0) << form;
		EXPECT_EQ(Array(empty).get_typed_builtin(), Variant::DICTIONARY) << form;
	}

	Glyph glyph;
	glyph.start = 2;
	glyph.end = 4;
	glyph.count = 1;
	glyph.repeat = 0;
	glyph.flags = TextServer::GRAPHEME_IS_VALID | TextServer::GRAPHEME_IS_RTL;
	glyph.x_off = 1.5f;
	glyph.y_off = -2.0f;
	glyph.advance = 7.25f;
	glyph.font_rid = RID::from_uint64(77);
	glyph.font_size = 16;
	glyph.index = 1234;
	glyph.span_index = 3;
	server->glyphs.push_back(glyph);
	server->glyphs.push_back(Glyph());
	server->ellipsis_glyphs.push_back(glyph);

	const Array glyphs = server->call("shaped_text_get_glyphs", shaped);
	ASSERT_EQ(glyphs.size(), 2);
	const Dictionary first = glyphs[0];
	const Array keys = first.keys();
	std::vector<std::string> key_names;
	for (int i = 0; i < keys.size(); i++) {
		key_names.push_back(to_std(String(keys[i])));
	}
	EXPECT_EQ(key_names, (std::vector<std::string>{ "start", "end", "repeat", "count", "flags", "offset", "advance", "font_rid", "font_size", "index" }));
	EXPECT_EQ(first["start"], Variant(2));
	EXPECT_EQ(first["end"], Variant(4));
	EXPECT_EQ(first["repeat"], Variant(0));
	EXPECT_EQ(first["count"], Variant(1));
	EXPECT_EQ(first["flags"], Variant(3));
	EXPECT_EQ(first["offset"], Variant(Vector2(1.5, -2.0)));
	EXPECT_EQ(first["advance"].get_type(), Variant::FLOAT);
	EXPECT_EQ((double)first["advance"], 7.25);
	EXPECT_EQ(first["font_rid"], Variant(RID::from_uint64(77)));
	EXPECT_EQ(first["font_size"], Variant(16));
	EXPECT_EQ(first["index"], Variant(1234));

	const Dictionary plain = glyphs[1];
	EXPECT_EQ(plain["start"], Variant(-1));
	EXPECT_EQ(plain["repeat"], Variant(1));
	EXPECT_EQ(Array(server->call("shaped_text_get_ellipsis_glyphs", shaped)).size(), 1);

	// A count below 1 gives the empty array, whatever the pointer.
	server->replies["shaped_text_get_glyph_count"] = 0;
	EXPECT_EQ(Array(server->call("shaped_text_get_glyphs", shaped)).size(), 0);
}

TEST_F(TextServerTest, ADefaultGlyphHasTheSharedDefaults) {
	const Glyph glyph;
	EXPECT_EQ(glyph.start, -1);
	EXPECT_EQ(glyph.end, -1);
	EXPECT_EQ(glyph.count, 0);
	EXPECT_EQ(glyph.repeat, 1);
	EXPECT_EQ(glyph.flags, 0);
	EXPECT_EQ(glyph.x_off, 0.0f);
	EXPECT_EQ(glyph.advance, 0.0f);
	EXPECT_EQ(glyph.font_rid, RID());
	EXPECT_EQ(glyph.index, 0);
	EXPECT_EQ(glyph.span_index, -1);

	register_text_server_native_structs();
	EXPECT_EQ(ClassDB::get_native_struct_size("Glyph"), 48u);
	EXPECT_EQ(ClassDB::get_native_struct_size("CaretInfo"), 40u);
}

namespace {

class CaretTextServer : public RecordingTextServer {
public:
	CaretInfo shaped_text_get_carets(const RID &p_shaped, int64_t p_position) const override {
		CaretInfo caret;
		caret.leading_caret = Rect2(1, 2, 3, 4);
		caret.trailing_caret = Rect2(5, 6, 7, (real_t)p_position);
		caret.leading_direction = DIRECTION_RTL;
		caret.trailing_direction = DIRECTION_LTR;
		return caret;
	}
};

} // namespace

TEST_F(TextServerTest, ACaretRecordReachesScriptsAsADictionary) {
	Ref<CaretTextServer> server;
	server.instantiate();
	const Dictionary caret = server->_shaped_text_get_carets_wrapper(RID::from_uint64(1), 8);
	const Array keys = caret.keys();
	ASSERT_EQ(keys.size(), 4);
	EXPECT_EQ(String(keys[0]), "leading_rect");
	EXPECT_EQ(String(keys[1]), "leading_direction");
	EXPECT_EQ(String(keys[2]), "trailing_rect");
	EXPECT_EQ(String(keys[3]), "trailing_direction");
	EXPECT_EQ(caret["leading_rect"], Variant(Rect2(1, 2, 3, 4)));
	EXPECT_EQ(caret["trailing_rect"], Variant(Rect2(5, 6, 7, 8)));
	EXPECT_EQ(caret["leading_direction"], Variant(2));
	EXPECT_EQ(caret["trailing_direction"], Variant(1));
}

TEST_F(TextServerTest, TrivialBaseBehavioursAndProjectSettings) {
	Ref<RecordingTextServer> server;
	server.instantiate();
	EXPECT_FALSE(server->is_locale_using_support_data("ar"));
	EXPECT_EQ(server->font_get_global_oversampling(), 1.0);
	server->font_set_global_oversampling(3.0);
	EXPECT_EQ(server->font_get_global_oversampling(), 1.0);
	EXPECT_EQ(server->is_confusable("a", PackedStringArray{ "a" }), -1);
	EXPECT_FALSE(server->spoof_check("paypaI"));
	EXPECT_TRUE(server->font_get_ot_name_strings(RID::from_uint64(1)).is_empty());
	EXPECT_TRUE(server->calls.is_empty());

	ProjectSettings *project = ProjectSettings::get_singleton();
	struct Setting {
		const char *key;
		Variant value;
	};
	const Setting defaults[] = {
		{ "gui/theme/default_font_antialiasing", 1 },
		{ "gui/theme/default_font_hinting", 1 },
		{ "gui/theme/default_font_subpixel_positioning", 1 },
		{ "gui/theme/default_font_multichannel_signed_distance_field", false },
		{ "gui/theme/default_font_generate_mipmaps", false },
		{ "gui/theme/lcd_subpixel_layout", 1 },
		{ "internationalization/locale/include_text_server_data", false },
		{ "internationalization/locale/line_breaking_strictness", 0 },
	};
	for (const Setting &s : defaults) {
		SCOPED_TRACE(s.key);
		ASSERT_TRUE(project->has_setting(s.key));
		EXPECT_EQ(project->get_setting(s.key), s.value);
	}
}

TEST_F(TextServerTest, FeatureTagsConvertBothWays) {
	Ref<RecordingTextServer> server;
	server.instantiate();
	struct Case {
		const char *name;
		int64_t tag;
	};
	const Case to_tag[] = {
		{ "kern", 0x6B65726E },
		{ "custom_kern", 0x6B65726E },
		{ "kecustom_rn", 0x6B65726E },
		{ "ab", 0x61622020 },
		{ "", 0 },
		{ "custom_", 0 },
		{ "kernel", 0x6B65726E },
	};
	for (const Case &c : to_tag) {
		EXPECT_EQ(server->name_to_tag(c.name), c.tag) << c.name;
	}
	{
		// A code point outside ASCII is reported and read as a space.
		ErrorCapture capture;
		EXPECT_EQ(server->name_to_tag(String::chr(0xE9) + "abc"), 0x20616263);
		EXPECT_FALSE(capture.errors.empty() && capture.printed_errors.empty());
	}

	EXPECT_EQ(server->tag_to_name(0x6B65726E), "custom_kern");
	EXPECT_EQ(server->tag_to_name(0x61000000), "custom_a");
	EXPECT_EQ(server->name_to_tag(server->tag_to_name(0x736D6370)), 0x736D6370);
}

TEST_F(TextServerTest, StripDiacriticsDropsMarksAndMapsDecoratedLetters) {
	Ref<RecordingTextServer> server;
	server.instantiate();
	struct Case {
		String in;
		String out;
	};
	const Case cases[] = {
		{ String::chr(0x00E8) + String::chr(0x00FB), "eu" },
		{ "plain", "plain" },
		{ String("e") + String::chr(0x0301) + String::chr(0x02B0) + String::chr(0x036F) + "x", "ex" },
		{ String::chr(0x0138), "k" },
		{ String::chr(0x0131), "i" },
		{ String::chr(0x00DF), String::chr(0x00DF) },
		{ String::chr(0x1FFC) + String::chr(0x04F9) + String::chr(0x01FD), String::chr(0x03A9) + String::chr(0x044B) + String::chr(0x00E6) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(server->strip_diacritics(c.in), c.out) << to_std(c.in);
	}
}

TEST_F(TextServerTest, OverrunBehavioursGiveTheirTrimmingFlags) {
	const int64_t expected[] = { 0, 1, 3, 5, 7, 37, 39 };
	for (int behavior = 0; behavior < 7; behavior++) {
		EXPECT_EQ((int64_t)TextServer::overrun_behavior_to_flags((TextServer::OverrunBehavior)behavior), expected[behavior]) << behavior;
	}
	for (int outside : { -1, 7, 1000 }) {
		EXPECT_EQ((int64_t)TextServer::overrun_behavior_to_flags((TextServer::OverrunBehavior)outside), 0) << outside;
	}
}

TEST_F(TextServerTest, LettersAreTheAlphabeticRanges) {
	Ref<RecordingTextServer> server;
	server.instantiate();
	struct Case {
		uint64_t code_point;
		bool letter;
	};
	const Case cases[] = {
		{ 'a', true },
		{ 'Z', true },
		{ 0x0345, true }, // Alphabetic, though a combining mark.
		{ 0x2160, true }, // A letter number.
		{ 0x0300, false },
		{ '0', false },
		{ '_', false },
		{ 0, false },
		{ 0x10FFFF, false },
		{ 0x1'0000'0041, false }, // Beyond 32 bits: no wrap-around.
		{ 0x3134A, true },
		{ 0x3134B, false }, // Between the last two ranges.
		{ 0x323AF, true },
		{ 0x323B0, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(server->is_valid_letter(c.code_point), c.letter) << std::hex << c.code_point;
	}
}

TEST_F(TextServerTest, NumbersFollowTheLanguageOrElseTheToolLocale) {
	TranslationServer *created = nullptr;
	if (TranslationServer::get_singleton() == nullptr) {
		created = memnew(TranslationServer);
	}
	Ref<RecordingTextServer> server;
	server.instantiate();
	const String tool_locale = TranslationServer::get_singleton()->get_tool_locale();

	EXPECT_NE(server->format_number("12.5", "ar"), "12.5");
	EXPECT_EQ(server->format_number("12.5", "ar"), TranslationServer::format_number("12.5", "ar"));
	EXPECT_EQ(server->parse_number(server->format_number("12.5", "ar"), "ar"), "12.5");
	EXPECT_EQ(server->format_number("12.5", ""), TranslationServer::format_number("12.5", tool_locale));
	EXPECT_EQ(server->percent_sign(""), TranslationServer::get_percent_sign(tool_locale));

	if (created != nullptr) {
		memdelete(created);
	}
}
