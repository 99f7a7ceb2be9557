// The scene tree's accessibility updates: when they run, which nodes each
// window's update notifies, and the focus it reports.

#include "scene_tree_test.h"

#include "core/config/project_settings.h"
#include "support/recording_display_server.h"

namespace {

// A display server that answers the accessibility questions as told and, when
// asked to update, calls back once per listed window.
class AccessibilityDisplayServer : public RecordingDisplayServer {
	OVCLASS(AccessibilityDisplayServer, RecordingDisplayServer);

public:
	bool screen_reader_feature = true;
	int screen_reader_active = 1;
	std::vector<int> update_windows;
	int updates = 0;

	bool has_feature(Feature p_feature) const override {
		return p_feature == FEATURE_ACCESSIBILITY_SCREEN_READER && screen_reader_feature;
	}
	int accessibility_screen_reader_active() const override { return screen_reader_active; }
	void accessibility_update_if_active(const Callable &p_callable) override {
		updates++;
		for (int id : update_windows) {
			const Variant arg = id;
			const Variant *args[] = { &arg };
			Variant ret;
			Callable::CallError ce;
			p_callable.callp(args, 1, ret, ce);
		}
	}
};

// A window with a native window id of the test's choosing.
class IdWindow : public Window {
	OVCLASS(IdWindow, Window);

public:
	int32_t id = -1;
	int32_t get_window_id() const override { return id; }
};

// Records the accessibility updates it receives; its element stands in for
// one a window would create.
class AccessibleProbe : public TreeProbe {
	OVCLASS(AccessibleProbe, TreeProbe);

public:
	RID get_accessibility_element() const override { return RID::from_uint64(11); }
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_ACCESSIBILITY_UPDATE) {
			record(name_std() + ":accessibility");
		}
	}
};

class SceneTreeAccessibilityTest : public SceneTreeTest {
protected:
	AccessibilityDisplayServer *server = nullptr;
	int saved_mode = 0;

	void SetUp() override {
		if (!ClassDB::class_exists("DisplayServer")) {
			ClassDB::register_abstract_class<DisplayServer>();
		}
		server = memnew(AccessibilityDisplayServer);
		saved_mode = DisplayServer::accessibility_get_mode();
		DisplayServer::accessibility_set_mode(1);
		SceneTreeTest::SetUp();
		if (!ClassDB::class_exists("AccessibleProbe")) {
			ClassDB::register_class<AccessibleProbe>();
		}
	}
	void TearDown() override {
		SceneTreeTest::TearDown();
		DisplayServer::accessibility_set_mode(saved_mode);
		memdelete(server);
	}

	AccessibleProbe *accessible(const char *p_name, Node *p_parent) {
		AccessibleProbe *n = memnew(AccessibleProbe);
		n->set_name(p_name);
		p_parent->add_child(n);
		return n;
	}
};

} // namespace

TEST_F(SceneTreeAccessibilityTest, SupportAndActivityFollowModeFeatureAndScreenReader) {
	struct Case {
		int mode;
		bool feature;
		int reader;
		bool supported;
		bool enabled;
	};
	const Case cases[] = {
		{ 2, true, 1, false, false }, // Disabled, even with a screen reader.
		{ 1, true, 0, true, true }, // Always.
		{ 0, true, 1, true, true }, // Automatic, reader running.
		{ 0, true, 0, true, false }, // Automatic, no reader.
		{ 1, false, 1, false, false }, // No platform support.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mode);
		DisplayServer::accessibility_set_mode(c.mode);
		server->screen_reader_feature = c.feature;
		server->screen_reader_active = c.reader;
		EXPECT_EQ(tree->is_accessibility_supported(), c.supported);
		EXPECT_EQ(tree->is_accessibility_enabled(), c.enabled);

		const int before = server->updates;
		tree->force_accessibility_update();
		tree->process(0.016);
		EXPECT_EQ(server->updates - before, c.enabled ? 1 : 0);
	}
}

TEST_F(SceneTreeAccessibilityTest, EachWindowUpdateNotifiesItsOwnVisibleNodes) {
	IdWindow *other = memnew(IdWindow);
	other->id = 7;
	server->reply("create_sub_window", 7);
	root()->add_child(other);
	AccessibleProbe *in_root = accessible("InRoot", root());
	AccessibleProbe *in_other = accessible("InOther", other);
	AccessibleProbe *doomed = accessible("Doomed", root());
	for (Node *n : { (Node *)in_root, (Node *)in_other, (Node *)doomed }) {
		tree->accessibility_notify_change(n);
		tree->accessibility_notify_change(n); // Repeated reports collapse.
	}
	memdelete(doomed); // Its id is dropped without a word.

	server->update_windows = { 0 }; // The root's window only.
	TreeProbe::clear();
	tree->force_accessibility_update();
	tree->process(0.016);
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "InRoot:accessibility" }));

	// The other window's node waited for its own window's update.
	server->update_windows = { 7, 0 };
	TreeProbe::clear();
	tree->force_accessibility_update();
	tree->process(0.016);
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "InOther:accessibility" }));

	// A node whose window is hidden is dropped.
	tree->accessibility_notify_change(in_other);
	other->set_visible(false);
	TreeProbe::clear();
	tree->force_accessibility_update();
	tree->process(0.016);
	EXPECT_TRUE(TreeProbe::whats().empty());
	// Shown again, the window queues its nodes anew.
	other->set_visible(true);
	TreeProbe::clear();
	tree->force_accessibility_update();
	tree->process(0.016);
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "InOther:accessibility" }));

	// A removal report takes a pending node out.
	tree->accessibility_notify_change(in_root);
	tree->accessibility_notify_change(in_root, true);
	TreeProbe::clear();
	tree->force_accessibility_update();
	tree->process(0.016);
	EXPECT_TRUE(TreeProbe::whats().empty());
	// Windows cannot host accessibility elements yet: their own updates (the
	// parents of entering nodes are reported too) complain of that, nothing else.
	for (const std::string &text : capture.texts()) {
		EXPECT_EQ(text, "Condition \"ae.is_null()\" is true.");
	}
}

TEST_F(SceneTreeAccessibilityTest, FocusGoesToTheUpdatedWindow) {
	server->replies["window_get_attached_instance_id"] = [this](const Array &p_args) {
		return Variant(int(p_args[0]) == 0 ? root()->get_instance_id() : ObjectID());
	};
	server->update_windows = { 0 };
	server->calls.clear();
	tree->process(0.016);
	EXPECT_EQ(server->calls_of("accessibility_update_set_focus").size(), 1u);

	server->update_windows = { 3 }; // A window the tree does not know: no focus report.
	server->calls.clear();
	tree->force_accessibility_update();
	tree->process(0.016);
	EXPECT_TRUE(server->calls_of("accessibility_update_set_focus").empty());
}

TEST_F(SceneTreeAccessibilityTest, UpdatesAreRateLimitedUnlessForced) {
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("accessibility/general/updates_per_second", 1);
	tree->finalize();
	memdelete(tree);
	tree = memnew(SceneTree);
	tree->initialize();

	tree->process(0.016); // The first update after start is forced.
	tree->process(0.016); // Within the second: refused.
	EXPECT_EQ(server->updates, 1);
	tree->force_accessibility_update();
	tree->process(0.016);
	EXPECT_EQ(server->updates, 2);

	settings->set_setting("accessibility/general/updates_per_second", 0);
	tree->finalize();
	memdelete(tree);
	tree = memnew(SceneTree);
	tree->initialize();
	const int before = server->updates;
	for (int i = 0; i < 3; i++) {
		tree->process(0.016); // Rate 0: every process step.
	}
	EXPECT_EQ(server->updates - before, 3);
	memdelete(settings);
}
