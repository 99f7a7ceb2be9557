// A window's theme lookups: overrides before the per-window caches before the
// theme owner's chain, bulk override changes, the override resources'
// "changed" links, the "theme_override" properties and the theme cache
// refreshed from the registered theme items.

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_test_utils.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace window_theme_items_test {

// Hands out distinct RIDs for the viewports and canvases of the tree.
class WindowThemeRenderingServer : public RecordingRenderingServer {
public:
	uint64_t next_rid = 9000;

	WindowThemeRenderingServer() {
		for (const char *op : { "canvas_item_create", "canvas_create", "viewport_create", "canvas_texture_create" }) {
			replies[op] = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		}
	}
};

// A window that counts its theme-changed notifications.
class CountingThemeWindow : public Window {
	OVCLASS(CountingThemeWindow, Window);

public:
	int theme_changed = 0;

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_THEME_CHANGED) {
			theme_changed++;
		}
	}
};

// How many connections the object's "changed" signal has.
int changed_links(Object *p_object) {
	List<Object::Connection> connections;
	p_object->get_signal_connection_list("changed", &connections);
	return connections.size();
}

class WindowThemeItemsTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	MessageQueue *owned_queue = nullptr;
	ProjectSettings *settings = nullptr;
	WindowThemeRenderingServer *rs = nullptr;
	ThemeDB *db = nullptr;
	SceneTree *tree = nullptr;
	Ref<Theme> project;

	void SetUp() override {
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		settings = memnew(ProjectSettings);
		for (const char *name : { "gui/theme/default_font_antialiasing", "gui/theme/default_font_hinting", "gui/theme/default_font_subpixel_positioning" }) {
			settings->set_setting(name, 1);
		}
		settings->set_setting("gui/theme/default_font_multichannel_signed_distance_field", false);
		settings->set_setting("gui/theme/default_font_generate_mipmaps", false);
		ClassDB::register_class<Node>();
		ClassDB::register_class<CountingThemeWindow>();
		Node::_init_node_hrcr_count();
		rs = memnew(WindowThemeRenderingServer);
		db = memnew(ThemeDB);
		project = theme_test_new<Theme>();
		project->set_constant("title_height", "Window", 7);
		project->set_constant("title_height", "Button", 3);
		project->set_color("title_color", "Window", Color(0, 1, 0));
		db->set_project_theme(project);
		db->initialize_theme();
		tree = memnew(SceneTree);
		tree->initialize();
		capture.clear();
	}
	void TearDown() override {
		flush();
		tree->finalize();
		memdelete(tree);
		flush();
		project.unref();
		memdelete(db);
		memdelete(rs);
		memdelete(settings);
		if (owned_queue) {
			memdelete(owned_queue);
		}
	}

	static void flush() { MessageQueue::get_main_singleton()->flush(); }

	CountingThemeWindow *add_window() {
		CountingThemeWindow *w = memnew(CountingThemeWindow);
		w->set_name("Sub");
		tree->get_root()->add_child(w);
		flush();
		w->theme_changed = 0;
		return w;
	}
};

TEST_F(WindowThemeItemsTest, OverridesAnswerOnlyTheWindowsOwnTypes) {
	CountingThemeWindow *w = add_window();
	w->set_theme_type_variation("Tinted");
	w->add_theme_constant_override("title_height", 40);

	struct Case {
		const char *theme_type;
		int expected;
	};
	const Case cases[] = {
		{ "", 40 },
		{ "CountingThemeWindow", 40 },
		{ "Tinted", 40 },
		{ "Button", 3 },
		{ "Window", 7 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.theme_type);
		EXPECT_EQ(w->get_theme_constant("title_height", c.theme_type), c.expected);
		EXPECT_TRUE(w->has_theme_constant("title_height", c.theme_type));
	}
	EXPECT_TRUE(w->has_theme_constant_override("title_height"));
	EXPECT_FALSE(w->has_theme_constant("missing"));
	// Without an override the chain answers through the window's class chain.
	w->remove_theme_constant_override("title_height");
	EXPECT_EQ(w->get_theme_constant("title_height"), 7);
	EXPECT_EQ(w->get_theme_color("title_color"), Color(0, 1, 0));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(WindowThemeItemsTest, CachesHoldUntilTheWindowIsNotified) {
	// Outside the tree nothing notifies the window: removing the override
	// brings back the earlier cached value even though the theme moved on.
	Window *loose = memnew(Window);
	EXPECT_EQ(loose->get_theme_constant("title_height"), 7);
	project->set_constant("title_height", "Window", 9);
	loose->add_theme_constant_override("title_height", 40);
	EXPECT_EQ(loose->get_theme_constant("title_height"), 40);
	loose->remove_theme_constant_override("title_height");
	EXPECT_EQ(loose->get_theme_constant("title_height"), 7);
	// An explicit type is cached apart from the empty one.
	EXPECT_EQ(loose->get_theme_constant("title_height", "Window"), 9);
	memdelete(loose);

	// Inside the tree every override change empties the caches at once.
	project->set_constant("title_height", "Window", 7);
	flush();
	CountingThemeWindow *w = add_window();
	EXPECT_EQ(w->get_theme_constant("title_height"), 7);
	// Changed silently: only the override changes can empty the caches.
	project->set_block_signals(true);
	project->set_constant("title_height", "Window", 11);
	project->set_block_signals(false);
	EXPECT_EQ(w->get_theme_constant("title_height"), 7);
	w->add_theme_constant_override("title_height", 40);
	EXPECT_EQ(w->get_theme_constant("title_height"), 40);
	w->remove_theme_constant_override("title_height");
	EXPECT_EQ(w->get_theme_constant("title_height"), 11);
	EXPECT_EQ(w->theme_changed, 2);
}

TEST_F(WindowThemeItemsTest, BulkChangesNotifyOnceAtTheEnd) {
	CountingThemeWindow *w = add_window();
	w->begin_bulk_theme_override();
	for (int i = 0; i < 10; i++) {
		w->add_theme_constant_override(StringName(String("c") + String::num_int64(i)), i);
	}
	EXPECT_EQ(w->theme_changed, 0);
	w->end_bulk_theme_override();
	EXPECT_EQ(w->theme_changed, 1);
	EXPECT_EQ(w->get_theme_constant("c3"), 3);

	w->end_bulk_theme_override();
	EXPECT_EQ(count_text(capture, "Condition \"!bulk_theme_override\" is true."), 1);
	EXPECT_EQ(w->theme_changed, 1);

	// Outside the tree the end of a bulk sends nothing.
	CountingThemeWindow *loose = memnew(CountingThemeWindow);
	loose->theme_changed = 0;
	loose->begin_bulk_theme_override();
	loose->add_theme_color_override("title_color", Color(1, 0, 0));
	loose->end_bulk_theme_override();
	EXPECT_EQ(loose->theme_changed, 0);
	memdelete(loose);
}

TEST_F(WindowThemeItemsTest, OverridingResourcesStayLinkedWhileStored) {
	CountingThemeWindow *w = add_window();
	Ref<StyleBox> first = theme_test_new<StyleBox>();
	Ref<StyleBox> second = theme_test_new<StyleBox>();
	w->add_theme_stylebox_override("embedded_border", first);
	EXPECT_EQ(w->get_theme_stylebox("embedded_border"), first);
	w->theme_changed = 0;
	first->emit_changed();
	EXPECT_EQ(w->theme_changed, 1);

	// A replaced resource no longer reaches the window; the new one does.
	w->add_theme_stylebox_override("embedded_border", second);
	w->theme_changed = 0;
	first->emit_changed();
	EXPECT_EQ(w->theme_changed, 0);
	second->emit_changed();
	EXPECT_EQ(w->theme_changed, 1);

	w->remove_theme_stylebox_override("embedded_border");
	w->theme_changed = 0;
	second->emit_changed();
	EXPECT_EQ(w->theme_changed, 0);
	EXPECT_EQ(changed_links(second.ptr()), 0);

	// Null resources are refused and change nothing.
	w->add_theme_icon_override("close", Ref<Texture2D>());
	w->add_theme_stylebox_override("embedded_border", Ref<StyleBox>());
	w->add_theme_font_override("title_font", Ref<Font>());
	EXPECT_EQ(count_text(capture, "Condition \"p_icon.is_null()\" is true."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"p_style.is_null()\" is true."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"p_font.is_null()\" is true."), 1);
	EXPECT_FALSE(w->has_theme_icon_override("close"));
	EXPECT_FALSE(w->has_theme_stylebox_override("embedded_border"));

	// A window freed with overrides left unlinks them.
	w->add_theme_stylebox_override("embedded_border", first);
	tree->get_root()->remove_child(w);
	memdelete(w);
	EXPECT_EQ(changed_links(first.ptr()), 0);
	first->emit_changed();
}

TEST_F(WindowThemeItemsTest, OverridePropertiesSetGetAndList) {
	Window *w = memnew(Window);
	bool valid = false;
	w->set("theme_override_colors/title_color", Color(1, 0, 0), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(w->get_theme_color("title_color"), Color(1, 0, 0));
	EXPECT_EQ(w->get("theme_override_colors/title_color"), Variant(Color(1, 0, 0)));
	w->set("theme_override_colors/title_color", Variant(), &valid);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(w->has_theme_color_override("title_color"));
	// Handled although not overridden: the answer is nil.
	valid = false;
	EXPECT_EQ(w->get("theme_override_colors/title_color", &valid), Variant());
	EXPECT_TRUE(valid);

	w->set("theme_override_constants/title_height", 12, &valid);
	EXPECT_EQ(w->get_theme_constant("title_height"), 12);
	w->set("theme_override_font_sizes/title_font_size", 20, &valid);
	EXPECT_EQ(w->get_theme_font_size("title_font_size"), 20);

	// An object that is not a font becomes a null font, which is refused.
	Ref<StyleBox> not_a_font = theme_test_new<StyleBox>();
	w->set("theme_override_fonts/title_font", Variant(not_a_font.ptr()), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(count_text(capture, "Condition \"p_font.is_null()\" is true."), 1);
	EXPECT_FALSE(w->has_theme_font_override("title_font"));

	Ref<ThemeTestTexture> icon = theme_test_new<ThemeTestTexture>();
	w->set("theme_override_icons/close", Variant(icon.ptr()), &valid);
	EXPECT_EQ(w->get("theme_override_icons/close"), Variant(icon.ptr()));
	EXPECT_EQ(changed_links(icon.ptr()), 1);
	w->set("theme_override_icons/close", Variant(), &valid);
	EXPECT_FALSE(w->has_theme_icon_override("close"));
	EXPECT_EQ(changed_links(icon.ptr()), 0);

	// The beginning alone does not make a window property.
	valid = true;
	w->set("theme_override_foo/bar", 1, &valid);
	EXPECT_FALSE(valid);
	valid = true;
	w->get("theme_override_foo/bar", &valid);
	EXPECT_FALSE(valid);

	// The list offers the default theme's items of the class, the
	// overridden ones checked and stored.
	Ref<Theme> defaults = db->get_default_theme();
	defaults->set_color("title_color", "Window", Color());
	defaults->set_constant("title_height", "Window", 0);
	defaults->set_constant("resize_margin", "Window", 0);
	defaults->set_icon("close", "Window", icon);
	defaults->set_constant("separation", "Button", 0);
	w->add_theme_constant_override("title_height", 5);
	List<PropertyInfo> list;
	w->get_property_list(&list);
	struct Row {
		const char *name;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
	};
	const Row rows[] = {
		{ "Theme Overrides", Variant::NIL, PROPERTY_HINT_NONE, "theme_override_", PROPERTY_USAGE_GROUP },
		{ "theme_override_colors/title_color", Variant::COLOR, PROPERTY_HINT_NONE, "", 20 },
		{ "theme_override_constants/title_height", Variant::INT, PROPERTY_HINT_RANGE, "-16384,16384", 54 },
		{ "theme_override_constants/resize_margin", Variant::INT, PROPERTY_HINT_RANGE, "-16384,16384", 20 },
		{ "theme_override_icons/close", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", 20 },
	};
	std::vector<const PropertyInfo *> found;
	for (const PropertyInfo &info : list) {
		if (String(info.name).begins_with("theme_override") || info.name == "Theme Overrides") {
			found.push_back(&info);
		}
	}
	ASSERT_EQ(found.size(), std::size(rows));
	for (size_t i = 0; i < found.size(); i++) {
		SCOPED_TRACE(rows[i].name);
		EXPECT_EQ(to_std(found[i]->name), rows[i].name);
		EXPECT_EQ(found[i]->type, rows[i].type);
		EXPECT_EQ(found[i]->hint, rows[i].hint);
		EXPECT_EQ(to_std(found[i]->hint_string), rows[i].hint_string);
		EXPECT_EQ(found[i]->usage, rows[i].usage);
	}
	memdelete(w);
}

TEST_F(WindowThemeItemsTest, ThemeCacheFollowsTheRefresh) {
	Ref<StyleBox> border = theme_test_new<StyleBox>();
	project->set_stylebox("embedded_border", "Window", border);
	project->set_constant("resize_margin", "Window", 6);
	CountingThemeWindow *w = add_window();
	EXPECT_EQ(w->get_theme_cache().title_height, 7);
	EXPECT_EQ(w->get_theme_cache().resize_margin, 6);
	EXPECT_EQ(w->get_theme_cache().title_color, Color(0, 1, 0));
	EXPECT_EQ(w->get_theme_cache().embedded_border, border);

	// The override notifies and the refresh rewrites the cache.
	w->add_theme_constant_override("title_height", 30);
	EXPECT_EQ(w->get_theme_cache().title_height, 30);

	// A theme change reaches the cache through the deferred spread only.
	Ref<Theme> own = theme_test_new<Theme>();
	own->set_constant("resize_margin", "Window", 2);
	w->set_theme(own);
	EXPECT_EQ(w->get_theme_cache().resize_margin, 2);
	own->set_constant("resize_margin", "Window", 4);
	EXPECT_EQ(w->get_theme_cache().resize_margin, 2);
	flush();
	EXPECT_EQ(w->get_theme_cache().resize_margin, 4);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(WindowThemeItemsTest, OwnerThemesAnswerThroughWindowsButNotPlainNodes) {
	CountingThemeWindow *outer = add_window();
	Ref<Theme> own = theme_test_new<Theme>();
	own->set_constant("title_height", "Window", 21);
	outer->set_theme(own);

	CountingThemeWindow *direct = memnew(CountingThemeWindow);
	outer->add_child(direct);
	Node *plain = memnew(Node);
	outer->add_child(plain);
	CountingThemeWindow *behind_plain = memnew(CountingThemeWindow);
	plain->add_child(behind_plain);
	flush();

	EXPECT_EQ(outer->get_theme_constant("title_height"), 21);
	EXPECT_EQ(direct->get_theme_constant("title_height"), 21);
	EXPECT_EQ(direct->get_theme_cache().title_height, 21);
	// The plain node ends the owner chain: the context's theme answers.
	EXPECT_EQ(behind_plain->get_theme_constant("title_height"), 7);

	// Setting the same theme again changes nothing; clearing it returns the
	// subtree to the context.
	direct->theme_changed = 0;
	outer->set_theme(own);
	EXPECT_EQ(direct->theme_changed, 0);
	outer->set_theme(Ref<Theme>());
	EXPECT_EQ(direct->get_theme_constant("title_height"), 7);
	EXPECT_EQ(direct->get_theme_cache().title_height, 7);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(WindowThemeItemsTest, EarlyLookupsWarnOncePerMethod) {
	// Built without the post-initialisation step, as a constructor would see it.
	Window *first = new ("") Window;
	first->set_name("Early");
	(void)first->get_theme_color("title_color");
	(void)first->get_theme_color("title_color");
	Window *second = new ("") Window;
	(void)second->get_theme_color("title_color");
	const std::string text = "Attempting to access theme items too early in Early; prefer NOTIFICATION_POSTINITIALIZE and NOTIFICATION_THEME_CHANGED";
	EXPECT_EQ(count_text(capture, text), 1);
	memdelete(first);
	memdelete(second);
}

} // namespace window_theme_items_test
