// StatusIndicator through the recording display server: when the native
// indicator is created and deleted, the setters' updates, clicks and the
// menu path.

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/scene_tree.h"
#include "scene/main/status_indicator.h"
#include "scene/main/window.h"
#include "scene/resources/texture.h"
#include "support/recording_display_server.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace status_indicator_test {

// Offers status indicators (or not) and hands out new indicator ids.
class IndicatorDisplayServer : public RecordingDisplayServer {
	OVCLASS(IndicatorDisplayServer, RecordingDisplayServer);

public:
	bool indicators = true;
	int next_id = 1;

	IndicatorDisplayServer() {
		replies["has_feature"] = [this](const Array &p_args) { return Variant(indicators && int(p_args[0]) == FEATURE_STATUS_INDICATOR); };
		replies["create_status_indicator"] = [this](const Array &) { return Variant(next_id++); };
		replies["status_indicator_get_rect"] = [](const Array &p_args) { return Variant(Rect2(int(p_args[0]), 2, 16, 16)); };
	}
	// The calls of the status-indicator operations, by name, in order.
	std::vector<std::string> indicator_calls() const {
		std::vector<std::string> out;
		for (const Call &call : calls) {
			if (call.name.find("status_indicator") != std::string::npos) {
				out.push_back(call.name);
			}
		}
		return out;
	}
};

class PressRecorder : public Object {
	OVCLASS(PressRecorder, Object);

public:
	std::vector<std::pair<int, Vector2i>> presses;
	void pressed(int p_button, const Vector2i &p_pos) { presses.emplace_back(p_button, p_pos); }
};

class StatusIndicatorTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	MessageQueue *owned_queue = nullptr;
	RecordingRenderingServer *rs = nullptr;
	IndicatorDisplayServer *ds = nullptr;
	SceneTree *tree = nullptr;

	void SetUp() override {
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		Node::_init_node_hrcr_count();
		rs = memnew(RecordingRenderingServer);
		ds = memnew(IndicatorDisplayServer);
		tree = memnew(SceneTree);
		tree->initialize();
		ds->calls.clear();
		capture.clear();
	}
	void TearDown() override {
		MessageQueue::get_main_singleton()->flush();
		tree->finalize();
		memdelete(tree);
		MessageQueue::get_main_singleton()->flush();
		memdelete(ds);
		memdelete(rs);
		if (owned_queue) {
			memdelete(owned_queue);
		}
	}
	Window *root() { return tree->get_root(); }
	using Names = std::vector<std::string>;
};

TEST_F(StatusIndicatorTest, TheIndicatorExistsWhileInTheTreeAndVisible) {
	StatusIndicator *s = memnew(StatusIndicator);
	Ref<Texture2D> icon;
	icon.instantiate();
	s->set_icon(icon);
	s->set_tooltip("hello");
	s->set_visible(false);
	EXPECT_TRUE(ds->indicator_calls().empty());

	// Hidden in the tree: nothing is created.
	root()->add_child(s);
	EXPECT_TRUE(ds->calls_of("create_status_indicator").empty());
	EXPECT_EQ(s->get_rect(), Rect2());

	// Shown: created with the stored icon and tooltip.
	s->set_visible(true);
	auto created = ds->calls_of("create_status_indicator");
	ASSERT_EQ(created.size(), 1u);
	EXPECT_EQ(created[0][0], Variant(static_cast<Object *>(icon.ptr())));
	EXPECT_EQ(String(created[0][1]), "hello");
	EXPECT_EQ(s->get_rect(), Rect2(1, 2, 16, 16));

	// The same tooltip twice is sent twice; a new icon is sent.
	ds->calls.clear();
	s->set_tooltip("again");
	s->set_tooltip("again");
	s->set_icon(Ref<Texture2D>());
	EXPECT_EQ(ds->indicator_calls(), Names({ "status_indicator_set_tooltip", "status_indicator_set_tooltip", "status_indicator_set_icon" }));
	for (const Array &call : ds->calls_of("status_indicator_set_tooltip")) {
		EXPECT_EQ(int(call[0]), 1);
		EXPECT_EQ(String(call[1]), "again");
	}

	// Leaving deletes it; entering again makes a new one.
	ds->calls.clear();
	root()->remove_child(s);
	auto deleted = ds->calls_of("delete_status_indicator");
	ASSERT_EQ(deleted.size(), 1u);
	EXPECT_EQ(int(deleted[0][0]), 1);
	EXPECT_EQ(s->get_rect(), Rect2());
	root()->add_child(s);
	ASSERT_EQ(ds->calls_of("create_status_indicator").size(), 1u);
	EXPECT_EQ(s->get_rect(), Rect2(2, 2, 16, 16));

	// Hiding in the tree deletes it; outside the tree only the flag changes.
	ds->calls.clear();
	s->set_visible(false);
	EXPECT_EQ(ds->calls_of("delete_status_indicator").size(), 1u);
	root()->remove_child(s);
	s->set_visible(true);
	EXPECT_TRUE(ds->calls_of("create_status_indicator").empty());
	EXPECT_EQ(ds->calls_of("delete_status_indicator").size(), 1u);
	memdelete(s);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(StatusIndicatorTest, WithoutTheFeatureOnlyTheValuesAreStored) {
	ds->indicators = false;
	StatusIndicator *s = memnew(StatusIndicator);
	root()->add_child(s);
	s->set_tooltip("t");
	s->set_visible(false);
	s->set_visible(true);
	EXPECT_EQ(s->get_tooltip(), "t");
	EXPECT_TRUE(s->is_visible());
	EXPECT_TRUE(ds->indicator_calls().empty());
	EXPECT_EQ(s->get_rect(), Rect2());
	root()->remove_child(s);
	EXPECT_TRUE(ds->indicator_calls().empty());
	memdelete(s);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(StatusIndicatorTest, AClickEmitsPressedWithTheButtonAndPosition) {
	StatusIndicator *s = memnew(StatusIndicator);
	root()->add_child(s);
	auto created = ds->calls_of("create_status_indicator");
	ASSERT_EQ(created.size(), 1u);
	const Callable callback = created[0][2];
	PressRecorder recorder;
	s->connect("pressed", callable_mp(&recorder, &PressRecorder::pressed));
	callback.call(int(MouseButton::RIGHT), Vector2i(40, 7));
	ASSERT_EQ(recorder.presses.size(), 1u);
	EXPECT_EQ(recorder.presses[0].first, int(MouseButton::RIGHT));
	EXPECT_EQ(recorder.presses[0].second, Vector2i(40, 7));
	root()->remove_child(s);
	memdelete(s);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(StatusIndicatorTest, AMenuPathThatIsNotAPopupMenuIsIgnoredSilently) {
	StatusIndicator *s = memnew(StatusIndicator);
	Node *not_a_menu = memnew(Node);
	not_a_menu->set_name("Menu");
	root()->add_child(not_a_menu);
	root()->add_child(s);
	s->set_menu(NodePath("../Menu"));
	EXPECT_EQ(s->get_menu(), NodePath("../Menu"));
	s->set_menu(NodePath("../Missing"));
	root()->remove_child(s);
	root()->add_child(s);
	EXPECT_TRUE(ds->calls_of("status_indicator_set_menu").empty());
	root()->remove_child(s);
	memdelete(s);
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace status_indicator_test
