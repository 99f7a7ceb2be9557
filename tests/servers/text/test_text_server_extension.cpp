// The text server supplied from outside the engine: by a script or by a
// native extension class; and the do-nothing server built on it.

#include "tests/servers/text/text_server_test_fixture.h"

namespace text_server_ext_tests {

const Glyph native_glyphs[2] = {};
void native_name(void *, const void **, void *r_ret) {
	*static_cast<String *>(r_ret) = "Native";
}
void native_glyphs_ptr(void *, const void **, void *r_ret) {
	*static_cast<const Glyph **>(r_ret) = native_glyphs;
}
void native_glyph_count(void *, const void **, void *r_ret) {
	*static_cast<int64_t *>(r_ret) = 2;
}
int64_t size_seen = 0;
const uint8_t *bytes_seen = nullptr;
void native_set_data_ptr(void *, const void **p_args, void *) {
	bytes_seen = native_arg<const uint8_t *>(p_args, 1);
	size_seen = native_arg<int64_t>(p_args, 2);
}
void native_carets(void *, const void **p_args, void *) {
	CaretInfo *caret = native_arg<CaretInfo *>(p_args, 2);
	caret->leading_caret = Rect2(0, 0, 1, (real_t)native_arg<int64_t>(p_args, 1));
	caret->trailing_direction = TextServer::DIRECTION_RTL;
}

} // namespace text_server_ext_tests

using namespace text_server_ext_tests;

TEST_F(TextServerTest, AScriptSuppliesOperationsAndOverridesBaseBehaviours) {
	Ref<TextServerExtension> server;
	server.instantiate();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(server.ptr());
	script->add("_get_name", 0, [](const Variant **) { return Variant("Scripted"); });
	script->add("_font_get_ascent", 2, [](const Variant **p_args) { return Variant((double)(int64_t)*p_args[1] * 0.75); });
	script->add("_is_locale_using_support_data", 1, [](const Variant **p_args) { return Variant(String(*p_args[0]) == "th"); });
	script->add("_shaped_text_get_trim_pos", 1, [](const Variant **) { return Variant(5); });
	script->add("_string_to_upper", 2, [](const Variant **p_args) { return Variant(String(*p_args[0]).to_upper()); });

	EXPECT_EQ(server->get_name(), "Scripted");
	EXPECT_EQ(server->font_get_ascent(RID::from_uint64(1), 20), 15.0);
	EXPECT_TRUE(server->is_locale_using_support_data("th"));
	EXPECT_FALSE(server->is_locale_using_support_data("en"));
	EXPECT_EQ(server->shaped_text_get_trim_pos(RID()), 5);
	EXPECT_EQ(server->string_to_upper("abc"), "ABC");
	// Through the bound method as well.
	EXPECT_EQ(server->call("font_get_ascent", RID::from_uint64(1), 8), Variant(6.0));

	// The manager finds it by the name the script gives.
	TextServerManager manager;
	manager.add_interface(server);
	EXPECT_EQ(manager.find_interface("Scripted"), server);
}

TEST_F(TextServerTest, UnansweredOperationsReportOnceOrRunTheBaseBehaviour) {
	Ref<TextServerExtension> server;
	server.instantiate();
	MethodTableScriptInstance::attach(server.ptr());

	ErrorCapture capture;
	EXPECT_EQ(server->create_font(), RID());
	EXPECT_EQ(server->create_font(), RID());
	EXPECT_EQ(count_text(capture, "Required virtual method TextServerExtension::_create_font must be overridden before calling."), 1);

	// Neutral values of the required virtuals, each reported once.
	EXPECT_EQ(server->get_name(), "Unknown");
	EXPECT_EQ(server->shaped_text_get_trim_pos(RID()), -1);
	EXPECT_EQ(server->shaped_text_get_glyphs(RID()), nullptr);
	EXPECT_EQ(server->shaped_get_span_object(RID(), 0), Variant(false));
	EXPECT_EQ(capture.errors.size(), 5u);
	capture.clear();

	// Optional virtuals answer their neutral values in silence.
	EXPECT_FALSE(server->load_support_data("res://data.dat"));
	EXPECT_EQ(server->get_support_data_filename(), String());
	EXPECT_EQ(server->font_get_face_count(RID()), 1);
	EXPECT_EQ(server->font_get_weight(RID()), 400);
	EXPECT_EQ(server->font_get_stretch(RID()), 100);
	EXPECT_TRUE(server->font_get_keep_rounding_remainders(RID()));
	EXPECT_EQ(server->font_get_oversampling(RID()), -1.0);
	EXPECT_EQ(server->shaped_text_get_inferred_direction(RID()), TextServer::DIRECTION_LTR);
	EXPECT_EQ(server->string_to_upper("Mixed Case"), "Mixed Case");
	EXPECT_EQ(server->string_to_title("mixed case", "en"), "mixed case");
	const uint8_t bytes[1] = { 0 };
	server->font_set_data_ptr(RID(), bytes, 1);

	// Base behaviours answer without a report.
	EXPECT_EQ(server->name_to_tag("kern"), 0x6B65726E);
	EXPECT_EQ(server->font_get_global_oversampling(), 1.0);
	EXPECT_EQ(server->is_confusable("x", PackedStringArray()), -1);
	server->reference_oversampling_level(2.0);
	server->cleanup();
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(TextServerTest, ANativeExtensionClassSuppliesPointerOperations) {
	FakeNativeClass native("TextServerNativeDouble", "TextServerExtension");
	native.functions["_get_name"] = &native_name;
	native.functions["_shaped_text_get_glyphs"] = &native_glyphs_ptr;
	native.functions["_shaped_text_get_glyph_count"] = &native_glyph_count;
	native.functions["_font_set_data_ptr"] = &native_set_data_ptr;
	native.functions["_shaped_text_get_carets"] = &native_carets;
	Ref<TextServerExtension> server(native.instantiate<TextServerExtension>());
	ASSERT_TRUE(server.is_valid());

	EXPECT_EQ(server->get_name(), "Native");
	EXPECT_EQ(server->shaped_text_get_glyphs(RID()), native_glyphs);
	EXPECT_EQ(Array(server->call("shaped_text_get_glyphs", RID())).size(), 2);

	const uint8_t bytes[3] = { 1, 2, 3 };
	server->font_set_data_ptr(RID::from_uint64(4), bytes, 3);
	EXPECT_EQ(bytes_seen, bytes);
	EXPECT_EQ(size_seen, 3);

	const CaretInfo caret = server->shaped_text_get_carets(RID(), 9);
	EXPECT_EQ(caret.leading_caret, Rect2(0, 0, 1, 9));
	EXPECT_EQ(caret.trailing_direction, TextServer::DIRECTION_RTL);
}

TEST_F(TextServerTest, TheDummyServerAnswersNeutralValues) {
	Ref<TextServerDummy> dummy;
	dummy.instantiate();
	ErrorCapture capture;

	EXPECT_EQ(dummy->get_name(), "Dummy");
	EXPECT_EQ(dummy->get_features(), 0);
	EXPECT_FALSE(dummy->has_feature(TextServer::FEATURE_USE_SUPPORT_DATA));
	EXPECT_FALSE(dummy->has(RID::from_uint64(1)));

	const RID shaped = dummy->create_shaped_text();
	EXPECT_EQ(shaped, RID());
	EXPECT_EQ(dummy->create_font(), RID());
	EXPECT_FALSE(dummy->shaped_text_add_string(shaped, "text", TypedArray<RID>(), 16));
	EXPECT_FALSE(dummy->shaped_text_shape(shaped));
	EXPECT_EQ(dummy->shaped_text_get_size(shaped), Vector2());
	EXPECT_EQ(dummy->shaped_text_get_width(shaped), 0.0);
	EXPECT_EQ(dummy->shaped_text_get_glyphs(shaped), nullptr);
	EXPECT_EQ(dummy->shaped_text_get_glyph_count(shaped), 0);
	EXPECT_EQ(dummy->shaped_text_get_range(shaped), Vector2i());
	EXPECT_EQ(dummy->shaped_text_get_trim_pos(shaped), -1);
	EXPECT_EQ(dummy->shaped_text_get_ellipsis_glyph_count(shaped), -1);
	EXPECT_EQ(dummy->shaped_text_get_object_glyph(shaped, 1), -1);
	EXPECT_EQ(dummy->font_get_fixed_size_scale_mode(RID()), TextServer::FIXED_SIZE_SCALE_DISABLE);
	EXPECT_EQ(dummy->font_get_size_cache_list(RID()).get_typed_builtin(), Variant::VECTOR2I);
	EXPECT_TRUE(dummy->font_get_texture_image(RID(), Vector2i(16, 0), 0).is_null());
	EXPECT_EQ(dummy->shaped_get_span_meta(shaped, 0), Variant());
	dummy->font_draw_glyph(RID(), RID(), 16, Vector2(), 65);
	dummy->free_rid(shaped);
	EXPECT_TRUE(capture.errors.empty());

	// What the dummy leaves alone goes to the extension wrapper, which finds
	// no hook: support data is neither named nor loaded.
	EXPECT_EQ(dummy->get_support_data_filename(), String());
	EXPECT_FALSE(dummy->load_support_data("res://x.dat"));
	EXPECT_TRUE(ClassDB::is_parent_class("TextServerDummy", "TextServerExtension"));
}

namespace text_server_ext_tests {

int old_draw_calls = 0;
int64_t old_draw_index = 0;
void native_old_draw_glyph(void *, const void **p_args, void *) {
	old_draw_calls++;
	old_draw_index = native_arg<int64_t>(p_args, 4);
}

} // namespace text_server_ext_tests

TEST_F(TextServerTest, AnExtensionThatLooksUpByNameAloneGetsNoFormOfAHookWithAnOlderSignature) {
	FakeNativeClass native("TextServerOldDrawer", "TextServerExtension");
	native.use(FakeNativeClass::BY_NAME);
	native.functions["_font_draw_glyph"] = &native_old_draw_glyph;
	Ref<TextServerExtension> server(native.instantiate<TextServerExtension>());
	ASSERT_TRUE(server.is_valid());
	EXPECT_FALSE(ClassDB::get_virtual_method_compatibility_hashes("TextServerExtension", "_font_draw_glyph").is_empty());

	ErrorCapture capture;
	old_draw_calls = 0;
	server->font_draw_glyph(RID::from_uint64(1), RID::from_uint64(2), 16, Vector2(), 65);
	server->font_draw_glyph(RID::from_uint64(1), RID::from_uint64(2), 16, Vector2(), 66, Color(1, 0, 0), 2.0f);
	// With an older signature on record, a lookup by name alone cannot tell
	// which form the extension implements: neither is given, and the missing
	// hook is reported once.
	EXPECT_EQ(old_draw_calls, 0);
	EXPECT_EQ(count_text(capture, "Required virtual method TextServerOldDrawer::_font_draw_glyph must be overridden before calling."), 1);
}
