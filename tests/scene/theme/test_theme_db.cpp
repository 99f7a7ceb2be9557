// The theme database: fallbacks, start-up, the theme contexts, the native
// type chain and the class theme-item bindings.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "scene/main/node.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_test_utils.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace theme_db_test {

// A node class whose theme-item setters record their calls.
class ThemeDbBoundNode : public Node {
	OVCLASS(ThemeDbBoundNode, Node);
};

class ThemeDbBoundLeaf : public ThemeDbBoundNode {
	OVCLASS(ThemeDbBoundLeaf, ThemeDbBoundNode);
};

std::vector<std::string> theme_db_calls;

void theme_db_record_first(Node *, const StringName &p_item, const StringName &p_type) {
	theme_db_calls.push_back("first:" + to_std(p_item) + ":" + to_std(p_type));
}

void theme_db_record_second(Node *, const StringName &p_item, const StringName &p_type) {
	theme_db_calls.push_back("second:" + to_std(p_item) + ":" + to_std(p_type));
}

class ThemeDBTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	ProjectSettings *settings = nullptr;
	ThemeDB *db = nullptr;
	ThemeSignalCounter *counter = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		// The font settings that a text server defines before the theme starts.
		settings->set_setting("gui/theme/default_font_antialiasing", 1);
		settings->set_setting("gui/theme/default_font_hinting", 1);
		settings->set_setting("gui/theme/default_font_subpixel_positioning", 1);
		settings->set_setting("gui/theme/default_font_multichannel_signed_distance_field", false);
		settings->set_setting("gui/theme/default_font_generate_mipmaps", false);
		ClassDB::register_class<Node>();
		ClassDB::register_class<ThemeDbBoundNode>();
		ClassDB::register_class<ThemeDbBoundLeaf>();
		db = memnew(ThemeDB);
		counter = memnew(ThemeSignalCounter);
		db->connect("fallback_changed", callable_mp(counter, &ThemeSignalCounter::on_fallback_changed));
		theme_db_calls.clear();
	}
	void TearDown() override {
		memdelete(db);
		memdelete(counter);
		memdelete(settings);
	}

	std::vector<Theme *> stack(ThemeContext *p_context) {
		std::vector<Theme *> result;
		for (const Ref<Theme> &theme : p_context->get_stacked_themes()) {
			result.push_back(theme.ptr());
		}
		return result;
	}
};

TEST_F(ThemeDBTest, FallbacksAnnounceOnlyChanges) {
	EXPECT_EQ(db->get_fallback_base_scale(), 1.0f);
	EXPECT_EQ(db->get_fallback_font_size(), 16);
	db->set_fallback_base_scale(1.0f);
	db->set_fallback_font_size(16);
	db->set_fallback_icon(Ref<Texture2D>());
	EXPECT_EQ(counter->fallback_changed, 0);

	Ref<StyleBox> box = theme_test_new<StyleBox>();
	db->set_fallback_stylebox(box);
	db->set_fallback_stylebox(box);
	db->set_fallback_font_size(20);
	db->set_fallback_font(theme_test_new<Font>());
	EXPECT_EQ(counter->fallback_changed, 3);
	EXPECT_EQ(db->get_fallback_stylebox(), box);

	// Default and project themes are stored without a signal.
	db->set_default_theme(theme_test_new<Theme>());
	db->set_project_theme(theme_test_new<Theme>());
	EXPECT_EQ(counter->fallback_changed, 3);
	EXPECT_EQ(db->get("fallback_font_size").operator int(), 20);
}

TEST_F(ThemeDBTest, ExtraInstanceNeverTakesTheSingleton) {
	EXPECT_EQ(ThemeDB::get_singleton(), db);
	ThemeDB *extra = memnew(ThemeDB);
	EXPECT_EQ(ThemeDB::get_singleton(), db);
	memdelete(extra);
	EXPECT_EQ(ThemeDB::get_singleton(), db);
}

TEST_F(ThemeDBTest, ContextStackAndSignals) {
	ThemeContext *context = memnew(ThemeContext);
	ThemeSignalCounter *context_counter = memnew(ThemeSignalCounter);
	context->connect("changed", callable_mp(context_counter, &ThemeSignalCounter::on_changed));

	Ref<Theme> a = theme_test_new<Theme>();
	Ref<Theme> b = theme_test_new<Theme>();
	Ref<Theme> default_theme = theme_test_new<Theme>();
	db->set_default_theme(default_theme);

	context->assign_themes({ Ref<Theme>(), a });
	EXPECT_EQ(stack(context), std::vector<Theme *>{ a.ptr() });
	EXPECT_EQ(context_counter->changed, 1);
	a->emit_changed();
	EXPECT_EQ(context_counter->changed, 2);

	// The same list again: reconnected, announced again.
	context->assign_themes({ a, b });
	context->assign_themes({ a, b });
	EXPECT_EQ(context_counter->changed, 4);
	EXPECT_EQ(context->get_final_theme(), b);

	// A theme that left the stack no longer reaches the context.
	context->assign_themes({ b });
	context_counter->reset();
	a->emit_changed();
	EXPECT_EQ(context_counter->changed, 0);

	// A theme stacked twice: no refusal, one announcement per change, and a
	// later assignment leaves no connection behind.
	capture.clear();
	context->assign_themes({ b, b });
	context_counter->reset();
	b->emit_changed();
	EXPECT_EQ(context_counter->changed, 1);
	context->assign_themes({});
	b->emit_changed();
	EXPECT_EQ(context_counter->changed, 2);
	EXPECT_TRUE(capture.errors.empty());

	// An empty stack ends in the default theme.
	EXPECT_EQ(context->get_final_theme(), default_theme);

	memdelete(context);
	memdelete(context_counter);
	// A freed context leaves its themes unconnected.
	b->emit_changed();
}

TEST_F(ThemeDBTest, StartupWithoutRenderingServer) {
	Ref<Theme> project = theme_test_new<Theme>();
	project->set_path("res://project_theme.theme");
	settings->set_setting("gui/theme/custom", "res://project_theme.theme");

	EXPECT_EQ(db->get_global_theme_context(), nullptr);
	db->initialize_theme();
	EXPECT_EQ(db->get_project_theme(), project);
	EXPECT_TRUE(db->get_default_theme().is_null());
	EXPECT_EQ(db->get_fallback_base_scale(), 1.0f);
	EXPECT_EQ(db->get_fallback_font_size(), 16);
	EXPECT_TRUE(db->get_fallback_icon().is_null());
	ThemeContext *context = db->get_global_theme_context();
	ASSERT_NE(context, nullptr);
	EXPECT_EQ(stack(context), std::vector<Theme *>{ project.ptr() });

	// Runs once.
	capture.clear();
	db->initialize_theme();
	EXPECT_EQ(db->get_global_theme_context(), context);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(ThemeDBTest, StartupReportsResourcesOfTheWrongClass) {
	Ref<StyleBox> box = theme_test_new<StyleBox>();
	box->set_path("res://not_a_theme.stylebox");
	settings->set_setting("gui/theme/custom", "res://not_a_theme.stylebox");
	settings->set_setting("gui/theme/custom_font", "res://not_a_theme.stylebox");
	RecordingRenderingServer *rs = memnew(RecordingRenderingServer);

	db->initialize_theme();
	EXPECT_EQ(count_text(capture, "Error loading custom project theme 'res://not_a_theme.stylebox'"), 1);
	EXPECT_EQ(count_text(capture, "Error loading custom project font 'res://not_a_theme.stylebox'"), 1);
	EXPECT_TRUE(db->get_project_theme().is_null());
	// The default theme alone is stacked.
	EXPECT_EQ(stack(db->get_global_theme_context()), std::vector<Theme *>{ db->get_default_theme().ptr() });
	memdelete(rs);
}

TEST_F(ThemeDBTest, StartupScalesTheFallbacks) {
	struct Case {
		float setting;
		float base_scale;
		int fallback_font_size;
		int theme_font_size;
	};
	const Case cases[] = {
		{ 1.0f, 1.0f, 16, 16 },
		{ 0.25f, 0.5f, 8, 8 },
		{ 1.5f, 1.5f, 24, 24 },
		{ 1.3f, 1.3f, 20, 21 },
		{ 20.0f, 8.0f, 128, 128 },
	};
	RecordingRenderingServer *rs = memnew(RecordingRenderingServer);
	Ref<Font> font = theme_test_new<Font>();
	font->set_path("res://project.font");
	settings->set_setting("gui/theme/custom_font", "res://project.font");
	for (const Case &c : cases) {
		memdelete(db);
		db = memnew(ThemeDB);
		db->connect("fallback_changed", callable_mp(counter, &ThemeSignalCounter::on_fallback_changed));
		counter->reset();
		settings->set_setting("gui/theme/default_theme_scale", c.setting);
		db->initialize_theme();
		EXPECT_FLOAT_EQ(db->get_fallback_base_scale(), c.base_scale) << c.setting;
		EXPECT_EQ(db->get_fallback_font_size(), c.fallback_font_size) << c.setting;
		ASSERT_TRUE(db->get_default_theme().is_valid());
		EXPECT_EQ(db->get_default_theme()->get_default_font_size(), c.theme_font_size) << c.setting;
		EXPECT_EQ(db->get_fallback_font(), font);
		// The project font is set once: the builder's second store is no change.
		EXPECT_EQ(counter->fallback_changed, 1 + (c.base_scale != 1.0f) + (c.fallback_font_size != 16)) << c.setting;
	}
	EXPECT_EQ(capture.shown(), std::vector<std::string>{});
	memdelete(rs);
}

TEST_F(ThemeDBTest, NativeTypeChain) {
	struct Case {
		const char *name;
		std::vector<std::string> chain;
	};
	const Case cases[] = {
		{ "", {} },
		{ "Unknown", { "Unknown" } },
		{ "ThemeDbBoundLeaf", { "ThemeDbBoundLeaf", "ThemeDbBoundNode", "Node", "Object" } },
	};
	for (const Case &c : cases) {
		List<StringName> list;
		list.push_back("Kept");
		db->collect_native_type_chain(c.name, &list);
		std::vector<std::string> got;
		for (const StringName &name : list) {
			got.push_back(to_std(name));
		}
		std::vector<std::string> expected = { "Kept" };
		expected.insert(expected.end(), c.chain.begin(), c.chain.end());
		EXPECT_EQ(got, expected) << c.name;
	}

	Node *node = memnew(Node);
	EXPECT_EQ(db->get_nearest_theme_context(node), nullptr);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"!p_for_node->is_inside_tree()\" is true. Returning: nullptr" });
	memdelete(node);
}

TEST_F(ThemeDBTest, ClassItemBindings) {
	// The sort is queued at construction: this database is made with a queue.
	MessageQueue *queue = memnew(MessageQueue);
	memdelete(db);
	db = memnew(ThemeDB);

	db->bind_class_item(Theme::DATA_TYPE_ICON, "ThemeDbBoundNode", "icon", "icon", theme_db_record_first);
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "ThemeDbBoundNode", "font_color", "font_color", theme_db_record_first);
	db->bind_class_external_item(Theme::DATA_TYPE_CONSTANT, "ThemeDbBoundNode", "ext", "sep", "Other", theme_db_record_first);
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "ThemeDbBoundLeaf", "font_color", "font_color", theme_db_record_second);
	db->bind_class_item(Theme::DATA_TYPE_FONT, "ThemeDbBoundLeaf", "own", "own", theme_db_record_second);

	capture.clear();
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "ThemeDbBoundLeaf", "own", "own", theme_db_record_first);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Failed to bind theme item 'own' in class 'ThemeDbBoundLeaf': already bound" });

	// Refresh: the derived class's setters first, each in registration order.
	ThemeDbBoundLeaf *leaf = memnew(ThemeDbBoundLeaf);
	db->update_class_instance_items(leaf);
	EXPECT_EQ(theme_db_calls, (std::vector<std::string>{ "second:font_color:", "second:own:", "first:icon:", "first:font_color:", "first:sep:Other" }));
	memdelete(leaf);

	auto listed = [&](const char *p_class, bool p_inherited, Theme::DataType p_filter) {
		List<ThemeItemBinding> list;
		db->list_class_theme_items(p_class, &list, p_inherited, p_filter);
		std::vector<std::string> result;
		for (const ThemeItemBinding &binding : list) {
			result.push_back(to_std(binding.class_name) + "." + to_std(binding.item_name));
		}
		return result;
	};
	// Before the sort: registration order; the root-most record of a name wins.
	EXPECT_EQ(listed("ThemeDbBoundLeaf", true, Theme::DATA_TYPE_MAX), (std::vector<std::string>{ "ThemeDbBoundNode.icon", "ThemeDbBoundNode.font_color", "ThemeDbBoundNode.sep", "ThemeDbBoundLeaf.own" }));
	EXPECT_EQ(listed("ThemeDbBoundLeaf", false, Theme::DATA_TYPE_MAX), std::vector<std::string>{ "ThemeDbBoundLeaf.own" });
	EXPECT_EQ(listed("ThemeDbBoundNode", false, Theme::DATA_TYPE_MAX), (std::vector<std::string>{ "ThemeDbBoundNode.icon", "ThemeDbBoundNode.font_color" }));
	EXPECT_EQ(listed("ThemeDbBoundNode", true, Theme::DATA_TYPE_COLOR), std::vector<std::string>{ "ThemeDbBoundNode.font_color" });

	// The queued sort orders each list by data type.
	queue->flush();
	EXPECT_EQ(listed("ThemeDbBoundNode", true, Theme::DATA_TYPE_MAX), (std::vector<std::string>{ "ThemeDbBoundNode.font_color", "ThemeDbBoundNode.sep", "ThemeDbBoundNode.icon" }));

	capture.clear();
	db->update_class_instance_items(nullptr);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Parameter \"p_instance\" is null." });
	memdelete(queue);
}

} // namespace theme_db_test
