// The theme owner of controls and windows: owner nodes along the tree, the
// lookup order through owner themes, context themes and the final theme,
// type chains, defaults and the theme-changed notifications.

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_owner.h"
#include "scene/theme/theme_test_utils.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>

namespace theme_owner_test {

// Hands out distinct RIDs for the canvas items and viewports of the tree.
class ThemeOwnerRenderingServer : public RecordingRenderingServer {
public:
	uint64_t next_rid = 7000;

	ThemeOwnerRenderingServer() {
		for (const char *op : { "canvas_item_create", "canvas_create", "viewport_create", "canvas_texture_create" }) {
			replies[op] = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		}
	}
};

// A control that counts its theme-changed notifications and may run code in one.
class ThemedProbe : public Control {
	OVCLASS(ThemedProbe, Control);

public:
	int theme_changed = 0;
	std::function<void(ThemedProbe *)> on_theme_changed;

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_THEME_CHANGED) {
			theme_changed++;
			if (on_theme_changed) {
				std::function<void(ThemedProbe *)> f = on_theme_changed;
				on_theme_changed = nullptr;
				f(this);
			}
		}
	}
};

// A window that counts its theme-changed notifications.
class ThemedWindowProbe : public Window {
	OVCLASS(ThemedWindowProbe, Window);

public:
	int theme_changed = 0;

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_THEME_CHANGED) {
			theme_changed++;
		}
	}
};

class ThemeOwnerTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	MessageQueue *owned_queue = nullptr;
	ProjectSettings *settings = nullptr;
	ThemeOwnerRenderingServer *rs = nullptr;
	ThemeDB *db = nullptr;
	SceneTree *tree = nullptr;
	Ref<Theme> project;
	Ref<Theme> fallback_theme;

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
		ClassDB::register_class<Control>();
		ClassDB::register_class<ThemedProbe>();
		ClassDB::register_class<ThemedWindowProbe>();
		Node::_init_node_hrcr_count();
		rs = memnew(ThemeOwnerRenderingServer);
		db = memnew(ThemeDB);
		project = theme_test_new<Theme>();
		db->set_project_theme(project);
		db->initialize_theme();
		fallback_theme = db->get_default_theme();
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
		fallback_theme.unref();
		memdelete(db);
		memdelete(rs);
		memdelete(settings);
		if (owned_queue) {
			memdelete(owned_queue);
		}
	}

	static void flush() { MessageQueue::get_main_singleton()->flush(); }
	Window *root() { return tree->get_root(); }

	static ThemedProbe *probe(const char *p_name, Node *p_parent) {
		ThemedProbe *p = memnew(ThemedProbe);
		p->set_name(p_name);
		p_parent->add_child(p);
		return p;
	}
	static Vector<StringName> types(std::initializer_list<const char *> p_names) {
		Vector<StringName> result;
		for (const char *name : p_names) {
			result.push_back(name);
		}
		return result;
	}
	static std::vector<std::string> names(const Vector<StringName> &p_list) {
		std::vector<std::string> result;
		for (const StringName &s : p_list) {
			result.push_back(to_std(s));
		}
		return result;
	}
};

TEST_F(ThemeOwnerTest, EmptyTypeListsAreRefused) {
	ThemedProbe *c = probe("C", root());
	for (int data_type = 0; data_type < Theme::DATA_TYPE_MAX; data_type++) {
		capture.clear();
		EXPECT_EQ(c->get_theme_owner()->get_theme_item_in_types(Theme::DataType(data_type), "x", Vector<StringName>()).get_type(), Variant::NIL);
		EXPECT_FALSE(c->get_theme_owner()->has_theme_item_in_types(Theme::DataType(data_type), "x", Vector<StringName>()));
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_theme_types.is_empty()\" is true. Returning: Variant()");
		EXPECT_EQ(capture.errors[1].error, "Condition \"p_theme_types.is_empty()\" is true. Returning: false");
		EXPECT_EQ(capture.errors[0].message, "At least one theme type must be specified.");
	}
}

TEST_F(ThemeOwnerTest, LookupOrderThroughOwnersAndContext) {
	// Two owners: the nearer theme's lowest-priority type beats the farther
	// theme's highest-priority type.
	ThemedProbe *outer = probe("Outer", root());
	ThemedProbe *inner = probe("Inner", outer);
	ThemedProbe *leaf = probe("Leaf", inner);
	Ref<Theme> outer_theme = theme_test_new<Theme>();
	Ref<Theme> inner_theme = theme_test_new<Theme>();
	outer_theme->set_color("c", "High", Color(1, 0, 0));
	inner_theme->set_color("c", "Low", Color(0, 1, 0));
	outer->set_theme(outer_theme);
	inner->set_theme(inner_theme);
	EXPECT_EQ(leaf->get_theme_owner_node(), inner);
	EXPECT_EQ(inner->get_theme_owner_node(), inner);

	ThemeOwner *owner = leaf->get_theme_owner();
	EXPECT_EQ(Color(owner->get_theme_item_in_types(Theme::DATA_TYPE_COLOR, "c", types({ "High", "Low" }))), Color(0, 1, 0));

	// Context: the project theme before the default theme.
	project->set_constant("k", "Control", 1);
	fallback_theme->set_constant("k", "Control", 2);
	fallback_theme->set_constant("only_default", "Control", 3);
	EXPECT_EQ(int(owner->get_theme_item_in_types(Theme::DATA_TYPE_CONSTANT, "k", types({ "Control" }))), 1);
	EXPECT_EQ(int(owner->get_theme_item_in_types(Theme::DATA_TYPE_CONSTANT, "only_default", types({ "Control" }))), 3);
	EXPECT_TRUE(owner->has_theme_item_in_types(Theme::DATA_TYPE_CONSTANT, "k", types({ "Control" })));

	// Missing everywhere: the final theme's answer for the data type.
	// (The default theme's default font size makes every font size present.)
	struct Missing {
		Theme::DataType data_type;
		Variant expected;
		bool present;
	};
	const Missing missing[] = {
		{ Theme::DATA_TYPE_COLOR, Color(0, 0, 0, 1), false },
		{ Theme::DATA_TYPE_CONSTANT, 0, false },
		{ Theme::DATA_TYPE_FONT_SIZE, 16, true },
		{ Theme::DATA_TYPE_ICON, Variant((Object *)nullptr), false },
	};
	for (const Missing &m : missing) {
		EXPECT_EQ(owner->get_theme_item_in_types(m.data_type, "none", types({ "Control" })), m.expected) << m.data_type;
		EXPECT_EQ(owner->has_theme_item_in_types(m.data_type, "none", types({ "Control" })), m.present) << m.data_type;
	}
}

TEST_F(ThemeOwnerTest, PlainNodeBreaksTheChain) {
	ThemedProbe *upper = probe("Upper", root());
	Node *plain = memnew(Node);
	upper->add_child(plain);
	ThemedProbe *lower = probe("Lower", plain);
	Ref<Theme> theme = theme_test_new<Theme>();
	theme->set_color("c", "Control", Color(1, 0, 0));
	upper->set_theme(theme);
	EXPECT_EQ(upper->get_theme_owner_node(), upper);
	EXPECT_FALSE(lower->has_theme_owner_node());
	EXPECT_FALSE(lower->get_theme_owner()->has_theme_item_in_types(Theme::DATA_TYPE_COLOR, "c", types({ "Control" })));

	// Parenting below the plain node assigns nothing either.
	ThemedProbe *late = memnew(ThemedProbe);
	plain->add_child(late);
	EXPECT_FALSE(late->has_theme_owner_node());
}

TEST_F(ThemeOwnerTest, SetAndClearThemeSpreadsThroughTheSubtree) {
	ThemedProbe *top = probe("Top", root());
	ThemedProbe *mid = probe("Mid", top);
	ThemedProbe *themed = probe("Themed", mid);
	ThemedProbe *below = probe("Below", themed);
	Window *window = memnew(Window);
	mid->add_child(window);
	Ref<Theme> own = theme_test_new<Theme>();
	themed->set_theme(own);
	EXPECT_EQ(below->get_theme_owner_node(), themed);

	for (ThemedProbe *p : { top, mid, themed, below }) {
		p->theme_changed = 0;
	}
	Ref<Theme> theme = theme_test_new<Theme>();
	top->set_theme(theme);
	// Owner down to, not into, the subtree with its own theme; all notified.
	EXPECT_EQ(top->get_theme_owner_node(), top);
	EXPECT_EQ(mid->get_theme_owner_node(), top);
	EXPECT_EQ(window->get_theme_owner_node(), top);
	EXPECT_EQ(themed->get_theme_owner_node(), themed);
	EXPECT_EQ(below->get_theme_owner_node(), themed);
	for (ThemedProbe *p : { top, mid, themed, below }) {
		EXPECT_EQ(p->theme_changed, 1) << to_std(p->get_name());
	}

	// Clearing hands the subtree the parent's owner node (none here) and notifies.
	top->set_theme(Ref<Theme>());
	EXPECT_FALSE(top->has_theme_owner_node());
	EXPECT_FALSE(mid->has_theme_owner_node());
	EXPECT_FALSE(window->has_theme_owner_node());
	EXPECT_EQ(below->get_theme_owner_node(), themed);
	EXPECT_EQ(mid->theme_changed, 2);

	// Moving a control out releases the owner; moving it under a themed node adopts it.
	ThemedProbe *moved = probe("Moved", below);
	EXPECT_EQ(moved->get_theme_owner_node(), themed);
	below->remove_child(moved);
	EXPECT_FALSE(moved->has_theme_owner_node());
	top->set_theme(theme);
	mid->add_child(moved);
	EXPECT_EQ(moved->get_theme_owner_node(), top);
}

TEST_F(ThemeOwnerTest, OwnerNodeMustBeAControlOrWindow) {
	ThemedProbe *c = probe("C", root());
	ThemedProbe *other = probe("Other", root());
	c->get_theme_owner()->set_owner_node(other);
	Node *plain = memnew(Node);
	c->get_theme_owner()->set_owner_node(plain);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"p_node && !Object::cast_to<Control>(p_node) && !Object::cast_to<Window>(p_node)\" is true." });
	EXPECT_EQ(c->get_theme_owner_node(), other);
	c->get_theme_owner()->set_owner_node(nullptr);
	EXPECT_FALSE(c->has_theme_owner_node());
	memdelete(plain);

	// An owner node freed behind the owner's back is not used.
	c->get_theme_owner()->set_owner_node(other);
	memdelete(other);
	EXPECT_EQ(c->get_theme_owner_node(), nullptr);
}

TEST_F(ThemeOwnerTest, TypeDependencies) {
	ThemedProbe *c = probe("C", root());
	Ref<Theme> theme = theme_test_new<Theme>();
	c->set_theme(theme);
	ThemeOwner *owner = c->get_theme_owner();
	struct Case {
		const char *variation;
		const char *requested;
		std::vector<std::string> chain;
	};
	theme->set_type_variation("FlatProbe", "ThemedProbe");
	project->set_type_variation("ProjectVariation", "Control");
	const Case cases[] = {
		{ "", "", { "ThemedProbe", "Control", "CanvasItem", "Node", "Object" } },
		{ "Undefined", "", { "ThemedProbe", "Control", "CanvasItem", "Node", "Object" } },
		{ "FlatProbe", "", { "FlatProbe", "ThemedProbe", "Control", "CanvasItem", "Node", "Object" } },
		{ "FlatProbe", "FlatProbe", { "FlatProbe", "ThemedProbe", "Control", "CanvasItem", "Node", "Object" } },
		{ "ProjectVariation", "ThemedProbe", { "ProjectVariation", "Control", "ThemedProbe", "Control", "CanvasItem", "Node", "Object" } },
		{ "", "Node", { "Node", "Object" } },
		{ "", "Foreign", { "Foreign" } },
	};
	for (const Case &k : cases) {
		c->set_theme_type_variation(k.variation);
		Vector<StringName> chain;
		owner->get_theme_type_dependencies(c, k.requested, chain);
		EXPECT_EQ(names(chain), k.chain) << k.variation << " " << k.requested;
	}

	Node *plain = memnew(Node);
	capture.clear();
	Vector<StringName> chain;
	owner->get_theme_type_dependencies(plain, "", chain);
	EXPECT_TRUE(chain.is_empty());
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Only Control and Window nodes and derivatives can be polled for theming." });
	EXPECT_EQ(capture.errors[0].error, "Condition \"!for_c && !for_w\" is true.");
	memdelete(plain);
}

TEST_F(ThemeOwnerTest, DefaultsAlongTheChain) {
	ThemedProbe *outer = probe("Outer", root());
	ThemedProbe *inner = probe("Inner", outer);
	Ref<Theme> outer_theme = theme_test_new<Theme>();
	Ref<Theme> inner_theme = theme_test_new<Theme>();
	outer->set_theme(outer_theme);
	inner->set_theme(inner_theme);
	ThemeOwner *owner = inner->get_theme_owner();

	// The default theme answers first among the context themes here.
	EXPECT_EQ(owner->find_default_font_size(), 16);
	outer_theme->set_default_font_size(30);
	inner_theme->set_default_font_size(0);
	EXPECT_EQ(owner->find_default_font_size(), 30);
	inner_theme->set_default_font_size(12);
	EXPECT_EQ(owner->find_default_font_size(), 12);
	EXPECT_FLOAT_EQ(owner->find_default_base_scale(), 1.0f);
	outer_theme->set_default_base_scale(2.0f);
	EXPECT_FLOAT_EQ(owner->find_default_base_scale(), 2.0f);
	EXPECT_TRUE(owner->find_default_font().is_null());
}

TEST_F(ThemeOwnerTest, ContextChangesNotifyHostsInsideTheTree) {
	ThemedProbe *inside = probe("Inside", root());
	ThemedProbe *outside = memnew(ThemedProbe);
	// Entering the tree notifies once.
	EXPECT_EQ(inside->theme_changed, 1);
	outside->get_theme_owner()->set_theme_context(nullptr, true);

	inside->theme_changed = 0;
	project->set_color("c", "Control", Color(1, 1, 1));
	EXPECT_EQ(inside->theme_changed, 1);
	EXPECT_EQ(outside->theme_changed, 0);

	// Setting the context again leaves one connection.
	inside->get_theme_owner()->set_theme_context(nullptr, false);
	inside->get_theme_owner()->set_theme_context(nullptr, false);
	inside->theme_changed = 0;
	project->set_color("d", "Control", Color(1, 1, 1));
	EXPECT_EQ(inside->theme_changed, 1);
	memdelete(outside);
}

TEST_F(ThemeOwnerTest, NodesFreedInsideNotificationsEndTheirBranchSafely) {
	ThemedProbe *top = probe("Top", root());
	ThemedProbe *first = probe("First", top);
	ThemedProbe *doomed = probe("Doomed", first);
	probe("DoomedChild", doomed);
	ThemedProbe *second = probe("Second", top);
	ThemedProbe *third = probe("Third", top);
	ThemedProbe *fourth = probe("Fourth", top);

	// A node frees its own child, another a later sibling, while the theme spreads.
	first->on_theme_changed = [doomed](ThemedProbe *) { memdelete(doomed); };
	second->on_theme_changed = [third](ThemedProbe *) { memdelete(third); };

	Ref<Theme> theme = theme_test_new<Theme>();
	top->set_theme(theme);
	EXPECT_EQ(first->get_child_count(), 0);
	EXPECT_EQ(top->get_child_count(), 3);
	EXPECT_EQ(fourth->get_theme_owner_node(), top);
	EXPECT_EQ(fourth->theme_changed, 2);
}

TEST_F(ThemeOwnerTest, WindowsAreHostsToo) {
	ThemedProbe *top = probe("Top", root());
	Ref<Theme> top_theme = theme_test_new<Theme>();
	top_theme->set_default_font_size(40);
	top->set_theme(top_theme);

	// Parenting adopts the parent's owner; unparenting releases it.
	ThemedWindowProbe *window = memnew(ThemedWindowProbe);
	top->add_child(window);
	EXPECT_EQ(window->get_theme_owner_node(), top);
	EXPECT_EQ(window->theme_changed, 1);
	EXPECT_EQ(window->get_theme_default_font_size(), 40);
	top->remove_child(window);
	EXPECT_FALSE(window->has_theme_owner_node());
	EXPECT_EQ(window->get_theme_default_font_size(), 16);

	// A window's own theme owns the controls below it; the window is notified with its own code.
	top->add_child(window);
	ThemedProbe *inside = probe("Inside", window);
	Ref<Theme> window_theme = theme_test_new<Theme>();
	window_theme->set_color("c", "Control", Color(0, 0, 1));
	window->theme_changed = 0;
	window->set_theme(window_theme);
	EXPECT_EQ(window->theme_changed, 1);
	EXPECT_EQ(window->get_theme_owner_node(), window);
	EXPECT_EQ(inside->get_theme_owner_node(), window);
	EXPECT_EQ(Color(inside->get_theme_owner()->get_theme_item_in_types(Theme::DATA_TYPE_COLOR, "c", types({ "Control" }))), Color(0, 0, 1));

	// Clearing it hands the subtree the parent control's owner.
	window->set_theme(Ref<Theme>());
	EXPECT_EQ(window->get_theme_owner_node(), top);
	EXPECT_EQ(inside->get_theme_owner_node(), top);
}

} // namespace theme_owner_test
