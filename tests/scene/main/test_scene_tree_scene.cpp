// Scene changes, the deletion queue, pause, quit, the root window's handlers
// and the multiplayer interfaces per path.

#include "core/object/class_db_binding.h"
#include "core/os/os.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace scene_tree_scene_test {

// What the scene nodes saw, as "name:event", in order.
std::vector<std::string> events;

// A node that records tree entry and exit, pause notifications, its own
// deletion and, while processing, which scene is current.
class SceneNode : public Node {
	OVCLASS(SceneNode, Node);

public:
	void _notification(int p_what) {
		const std::string name = to_std(String(get_name()));
		switch (p_what) {
			case NOTIFICATION_ENTER_TREE:
				events.push_back(name + ":enter");
				break;
			case NOTIFICATION_EXIT_TREE:
				events.push_back(name + ":exit");
				break;
			case NOTIFICATION_PREDELETE:
				events.push_back(name + ":free");
				break;
			case NOTIFICATION_PAUSED:
				events.push_back(name + ":paused");
				break;
			case NOTIFICATION_UNPAUSED:
				events.push_back(name + ":unpaused");
				break;
			case NOTIFICATION_PROCESS: {
				Node *current = get_tree()->get_current_scene();
				events.push_back(name + ":process current=" + (current ? to_std(String(current->get_name())) : "none"));
			} break;
			default:
				break;
		}
	}
};

// A scene that unloads itself from its own code, then keeps using itself.
class SelfUnloadingScene : public Node {
	OVCLASS(SelfUnloadingScene, Node);

public:
	std::string after;

	void unload_and_look() {
		get_tree()->unload_current_scene();
		// Still this object: the scene is only detached and queued.
		after = to_std(String(get_name())) + (is_inside_tree() ? " inside" : " outside") + (is_queued_for_deletion() ? " queued" : "");
	}
};

// A node whose destructor queues another object for deletion.
class ChainDeletingNode : public Node {
	OVCLASS(ChainDeletingNode, Node);

public:
	ObjectID next;
	SceneTree *queue_on = nullptr;
	~ChainDeletingNode() override {
		if (Object *obj = ObjectDB::get_instance(next)) {
			queue_on->queue_delete(obj);
		}
	}
};

// A multiplayer interface that records the configurations it is told about.
class RecordingMultiplayer : public MultiplayerAPIExtension {
	OVCLASS(RecordingMultiplayer, MultiplayerAPIExtension);

public:
	std::vector<std::string> log;

	Error object_configuration_add(Object *p_object, Variant p_config) override {
		log.push_back("add " + to_std(String(p_config)));
		return OK;
	}
	Error object_configuration_remove(Object *p_object, Variant p_config) override {
		log.push_back("remove " + to_std(String(p_config)));
		return OK;
	}
};

class SceneTreeSceneTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	SceneTree *tree = nullptr;

	void SetUp() override {
		Node::_init_node_hrcr_count();
		events.clear();
		tree = memnew(SceneTree);
		tree->initialize();
		capture.clear();
	}
	void TearDown() override {
		if (tree) {
			tree->finalize();
			memdelete(tree);
		}
	}
	Window *root() { return tree->get_root(); }

	template <typename T = SceneNode>
	static T *make(const char *p_name) {
		T *n = memnew(T);
		n->set_name(p_name);
		return n;
	}
	static bool alive(ObjectID p_id) { return ObjectDB::get_instance(p_id) != nullptr; }
};

TEST_F(SceneTreeSceneTest, ChangeToNodeLandsAfterProcessingOfTheNextProcessStep) {
	SceneNode *old_scene = make("Old");
	tree->add_current_scene(old_scene);
	SceneNode *watcher = make("Watcher");
	root()->add_child(watcher);
	watcher->set_process(true);
	const ObjectID old_id = old_scene->get_instance_id();
	events.clear();

	SceneNode *new_scene = make("New");
	EXPECT_EQ(tree->change_scene_to_node(new_scene), OK);
	// The old scene left at once; the new one waits for the process step.
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_FALSE(old_scene->is_inside_tree());
	EXPECT_FALSE(new_scene->is_inside_tree());
	EXPECT_EQ(events, (std::vector<std::string>{ "Old:exit" }));

	// A physics step does not flush the change.
	events.clear();
	tree->physics_process(1.0 / 60.0);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_TRUE(alive(old_id));

	// The process step processes the nodes first, then frees the old scene
	// and lets the new one enter.
	tree->process(1.0 / 60.0);
	EXPECT_EQ(events, (std::vector<std::string>{ "Watcher:process current=none", "Old:free", "New:enter" }));
	EXPECT_EQ(tree->get_current_scene(), new_scene);
	EXPECT_TRUE(new_scene->is_inside_tree());
	EXPECT_EQ(new_scene->get_parent(), root());
	EXPECT_FALSE(alive(old_id));
	EXPECT_TRUE(capture.errors.empty());

	events.clear();
	tree->process(1.0 / 60.0);
	EXPECT_EQ(events, (std::vector<std::string>{ "Watcher:process current=New" }));
}

TEST_F(SceneTreeSceneTest, TwoChangesInOneFrameKeepTheSecondAndFreeEachOtherOnce) {
	SceneNode *old_scene = make("Old");
	tree->add_current_scene(old_scene);
	events.clear();

	SceneNode *first = make("First");
	SceneNode *second = make("Second");
	const ObjectID first_id = first->get_instance_id();
	EXPECT_EQ(tree->change_scene_to_node(first), OK);
	EXPECT_EQ(tree->change_scene_to_node(second), OK);
	tree->process(1.0 / 60.0);

	EXPECT_EQ(tree->get_current_scene(), second);
	EXPECT_FALSE(alive(first_id));
	int old_freed = 0;
	int first_entered = 0;
	for (const std::string &e : events) {
		old_freed += e == "Old:free";
		first_entered += e == "First:enter";
	}
	EXPECT_EQ(old_freed, 1);
	EXPECT_EQ(first_entered, 0);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeSceneTest, APendingSceneFreedBeforeTheStepLeavesNoCurrentScene) {
	SceneNode *scene = make("Scene");
	EXPECT_EQ(tree->change_scene_to_node(scene), OK);
	memdelete(scene);
	tree->process(1.0 / 60.0);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_EQ(count_text(capture, "Scene instance has been freed before becoming the current scene. No current scene is set."), 1);
}

TEST_F(SceneTreeSceneTest, RefusedChangesReportAndChangeNothing) {
	SceneNode *current = make("Current");
	tree->add_current_scene(current);
	SceneNode *inside = make("Inside");
	root()->add_child(inside);
	Ref<PackedScene> empty_scene;
	empty_scene.instantiate();

	struct Case {
		const char *what;
		std::function<Error()> call;
		Error result;
		const char *report;
	};
	const Case cases[] = {
		{ "missing file", [&] { return tree->change_scene_to_file("res://no_such_scene.tscn"); }, ERR_CANT_OPEN, nullptr },
		{ "null packed scene", [&] { return tree->change_scene_to_packed(Ref<PackedScene>()); }, ERR_INVALID_PARAMETER, "Can't change to a null scene. Use unload_current_scene() if you wish to unload it." },
		{ "scene without nodes", [&] { return tree->change_scene_to_packed(empty_scene); }, ERR_CANT_CREATE, "Parameter \"new_scene\" is null." },
		{ "null node", [&] { return tree->change_scene_to_node(nullptr); }, ERR_INVALID_PARAMETER, "Can't change to a null node. Use unload_current_scene() if you wish to unload it." },
		{ "node inside the tree", [&] { return tree->change_scene_to_node(inside); }, ERR_UNCONFIGURED, "The new scene node can't already be inside scene tree." },
	};
	for (const Case &c : cases) {
		capture.clear();
		EXPECT_EQ(c.call(), c.result) << c.what;
		if (c.report) {
			EXPECT_EQ(count_text(capture, c.report), 1) << c.what;
		}
		EXPECT_EQ(tree->get_current_scene(), current) << c.what;
		EXPECT_TRUE(current->is_inside_tree()) << c.what;
	}

	capture.clear();
	tree->unload_current_scene();
	EXPECT_EQ(tree->reload_current_scene(), ERR_UNCONFIGURED);
	EXPECT_EQ(count_text(capture, "Parameter \"current_scene\" is null."), 1);

	// Only a child of the root can be made the current scene.
	capture.clear();
	SceneNode *loose = make("Loose");
	tree->set_current_scene(loose);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_EQ(capture.errors.size(), 1u);
	tree->set_current_scene(inside);
	EXPECT_EQ(tree->get_current_scene(), inside);
	memdelete(loose);
}

TEST_F(SceneTreeSceneTest, MainThreadOperationsRefuseOtherThreads) {
	SceneNode *current = make("Current");
	tree->add_current_scene(current);
	SceneNode *candidate = make("Candidate");
	Ref<PackedScene> packed;
	packed.instantiate();
	Ref<MultiplayerAPI> api = MultiplayerAPI::create_default_interface();
	const Ref<MultiplayerAPI> default_api = tree->get_multiplayer();

	struct Case {
		const char *what;
		std::function<Error()> call;
		const char *message;
	};
	const char *changing = "Changing scene can only be done from the main thread.";
	const char *multiplayer = "Multiplayer can only be manipulated from the main thread.";
	const Case cases[] = {
		{ "change to file", [&] { return tree->change_scene_to_file("res://scene.tscn"); }, changing },
		{ "change to packed", [&] { return tree->change_scene_to_packed(packed); }, changing },
		{ "change to node", [&] { return tree->change_scene_to_node(candidate); }, changing },
		{ "reload", [&] { return tree->reload_current_scene(); }, "Reloading scene can only be done from the main thread." },
		{ "unload", [&] { tree->unload_current_scene(); return ERR_INVALID_PARAMETER; }, "Unloading the current scene can only be done from the main thread." },
		{ "set current", [&] { tree->set_current_scene(nullptr); return ERR_INVALID_PARAMETER; }, changing },
		{ "add current", [&] { tree->add_current_scene(candidate); return ERR_INVALID_PARAMETER; }, "Adding a current scene can only be done from the main thread." },
		{ "pause", [&] { tree->set_pause(true); return ERR_INVALID_PARAMETER; }, "Pause can only be set from the main thread." },
		{ "get multiplayer", [&] { return tree->get_multiplayer().is_null() ? ERR_INVALID_PARAMETER : OK; }, multiplayer },
		{ "set multiplayer", [&] { tree->set_multiplayer(api); return ERR_INVALID_PARAMETER; }, multiplayer },
		{ "multiplayer poll", [&] { tree->set_multiplayer_poll_enabled(false); return ERR_INVALID_PARAMETER; }, multiplayer },
	};
	for (const Case &c : cases) {
		capture.clear();
		Error result = OK;
		std::thread worker([&] { result = c.call(); });
		worker.join();
		EXPECT_EQ(result, ERR_INVALID_PARAMETER) << c.what;
		EXPECT_EQ(count_text(capture, c.message), 1) << c.what;
	}
	EXPECT_EQ(tree->get_current_scene(), current);
	EXPECT_TRUE(current->is_inside_tree());
	EXPECT_FALSE(candidate->is_inside_tree());
	EXPECT_FALSE(tree->is_paused());
	EXPECT_TRUE(tree->is_multiplayer_poll_enabled());
	EXPECT_EQ(tree->get_multiplayer(), default_api);
	tree->process(1.0 / 60.0);
	EXPECT_EQ(tree->get_current_scene(), current);
	memdelete(candidate);
}

TEST_F(SceneTreeSceneTest, UnloadFromTheScenesOwnCodeDetachesAndFreesAtTheFlush) {
	SelfUnloadingScene *scene = make<SelfUnloadingScene>("Level");
	tree->add_current_scene(scene);
	const ObjectID id = scene->get_instance_id();

	scene->unload_and_look();
	EXPECT_EQ(scene->after, "Level outside queued");
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_EQ(root()->get_child_count(), 0);
	EXPECT_TRUE(alive(id));

	tree->process(1.0 / 60.0);
	EXPECT_FALSE(alive(id));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeSceneTest, DeletionQueueFreesInQueueOrderAndSkipsTheGone) {
	SceneNode *a = make("A");
	SceneNode *b = make("B");
	SceneNode *c = make("C");
	ChainDeletingNode *chain = make<ChainDeletingNode>("Chain");
	SceneNode *d = make("D");
	chain->next = d->get_instance_id();
	chain->queue_on = tree;
	root()->add_child(a);
	root()->add_child(b);
	events.clear();

	tree->queue_delete(b);
	tree->queue_delete(c);
	tree->queue_delete(a);
	tree->queue_delete(chain);
	EXPECT_TRUE(b->is_queued_for_deletion());
	// Freed by other means before the flush: its id is dropped silently.
	memdelete(c);
	events.clear();

	tree->process(1.0 / 60.0);
	std::vector<std::string> freed;
	for (const std::string &e : events) {
		if (e.ends_with(":free")) {
			freed.push_back(e);
		}
	}
	EXPECT_EQ(freed, (std::vector<std::string>{ "B:free", "A:free", "D:free" }));
	EXPECT_EQ(root()->get_child_count(), 0);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeSceneTest, QueueDeleteRefusesNullAndCountedObjects) {
	Ref<RefCounted> counted;
	counted.instantiate();
	tree->queue_delete(counted.ptr());
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_FALSE(counted->is_queued_for_deletion());
	tree->queue_delete(nullptr);
	EXPECT_EQ(count_text(capture, "Required object \"rp_object\" is null."), 1);
	tree->process(1.0 / 60.0);
	// Still usable: the flush did not free it under its reference.
	EXPECT_EQ(counted->get_reference_count(), 1);
}

TEST_F(SceneTreeSceneTest, PauseChangesOnceAndStopsPausableProcessing) {
	SceneNode *pausable = make("Pausable");
	root()->add_child(pausable);
	pausable->set_process(true);
	SceneNode *always = make("Always");
	always->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	root()->add_child(always);
	always->set_process(true);
	events.clear();

	tree->set_pause(true);
	tree->set_pause(true);
	EXPECT_TRUE(tree->is_paused());
	EXPECT_EQ(events, (std::vector<std::string>{ "Pausable:paused" }));

	events.clear();
	tree->process(1.0 / 60.0);
	EXPECT_EQ(events, (std::vector<std::string>{ "Always:process current=none" }));

	events.clear();
	tree->set_pause(false);
	EXPECT_EQ(events, (std::vector<std::string>{ "Pausable:unpaused" }));
}

TEST_F(SceneTreeSceneTest, QuitAndTheRootWindowHandlersEndTheLoopAfterTheStep) {
	EXPECT_FALSE(tree->process(1.0 / 60.0));

	tree->set_auto_accept_quit(false);
	root()->emit_signal("close_requested");
	EXPECT_FALSE(tree->process(1.0 / 60.0));
	tree->set_quit_on_go_back(false);
	root()->emit_signal("go_back_requested");
	EXPECT_FALSE(tree->physics_process(1.0 / 60.0));

	tree->set_auto_accept_quit(true);
	root()->emit_signal("close_requested");
	EXPECT_TRUE(tree->process(1.0 / 60.0));
	// Once set, it stays set.
	EXPECT_TRUE(tree->physics_process(1.0 / 60.0));

	tree->quit(3);
	EXPECT_EQ(OS::get_singleton()->get_exit_code(), 3);
	OS::get_singleton()->set_exit_code(0);
}

TEST_F(SceneTreeSceneTest, MultiplayerPerPathMatchesParentPathsInInsertionOrder) {
	Ref<RecordingMultiplayer> game;
	game.instantiate();
	Ref<RecordingMultiplayer> level;
	level.instantiate();
	Ref<RecordingMultiplayer> top;
	top.instantiate();

	const Ref<MultiplayerAPI> default_api = tree->get_multiplayer();
	ASSERT_TRUE(default_api.is_valid());

	tree->set_multiplayer(game, NodePath("/root/Game"));
	EXPECT_EQ(game->log, (std::vector<std::string>{ "add /root/Game" }));
	EXPECT_EQ(tree->get_multiplayer(NodePath("/root/Game/Level")), Ref<MultiplayerAPI>(game));
	EXPECT_EQ(tree->get_multiplayer(NodePath("/root/Other")), default_api);
	EXPECT_EQ(tree->get_multiplayer(NodePath()), default_api);

	// A child of a configured path is refused; the root alone is not a child.
	capture.clear();
	tree->set_multiplayer(level, NodePath("/root/Game/Level"));
	EXPECT_EQ(count_text(capture, "Multiplayer is already configured for a parent of this path: '/root/Game/Level' in '/root/Game'."), 1);
	EXPECT_TRUE(level->log.empty());
	tree->set_multiplayer(top, NodePath("/root"));
	EXPECT_EQ(top->log, (std::vector<std::string>{ "add /root" }));
	// The first entry in insertion order wins.
	EXPECT_EQ(tree->get_multiplayer(NodePath("/root/Game/Level")), Ref<MultiplayerAPI>(game));

	// Replacing an entry withdraws the old configuration; a null api erases it.
	tree->set_multiplayer(level, NodePath("/root/Game"));
	EXPECT_EQ(game->log, (std::vector<std::string>{ "add /root/Game", "remove /root/Game" }));
	EXPECT_EQ(level->log, (std::vector<std::string>{ "add /root/Game" }));
	tree->set_multiplayer(Ref<MultiplayerAPI>(), NodePath("/root/Game"));
	EXPECT_EQ(level->log.back(), "remove /root/Game");
	EXPECT_EQ(tree->get_multiplayer(NodePath("/root/Game/Level")), Ref<MultiplayerAPI>(top));

	// The tree's own interface serves the root's path.
	tree->set_multiplayer(game);
	EXPECT_EQ(game->log.back(), "add /root");
	EXPECT_EQ(tree->get_multiplayer(), Ref<MultiplayerAPI>(game));
	capture.clear();
	tree->set_multiplayer(Ref<MultiplayerAPI>());
	EXPECT_EQ(count_text(capture, "Condition \"p_multiplayer.is_null()\" is true."), 1);
	EXPECT_EQ(tree->get_multiplayer(), Ref<MultiplayerAPI>(game));
}

TEST_F(SceneTreeSceneTest, NothingUsesTheRootAfterFinalizeDeletedIt) {
	tree->finalize();
	ASSERT_EQ(tree->get_root(), nullptr);
	capture.clear();

	Ref<RecordingMultiplayer> api;
	api.instantiate();
	tree->set_multiplayer(api);
	EXPECT_TRUE(api->log.empty());
	SceneNode *loose = make("Loose");
	tree->set_current_scene(loose);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	tree->add_current_scene(loose);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_EQ(loose->get_parent(), nullptr);
	tree->set_pause(true);
	EXPECT_TRUE(tree->is_paused());
	EXPECT_EQ(capture.errors.size(), 3u);

	// A scene change requested now never lands; the tree frees the scene.
	const ObjectID id = loose->get_instance_id();
	EXPECT_EQ(tree->change_scene_to_node(loose), OK);
	memdelete(tree);
	tree = nullptr;
	EXPECT_FALSE(alive(id));
}

TEST_F(SceneTreeSceneTest, DestroyingTheTreeFreesTheScenesOfAnUnflushedChange) {
	SceneNode *old_scene = make("Old");
	tree->add_current_scene(old_scene);
	SceneNode *new_scene = make("New");
	const ObjectID old_id = old_scene->get_instance_id();
	const ObjectID new_id = new_scene->get_instance_id();
	EXPECT_EQ(tree->change_scene_to_node(new_scene), OK);
	tree->finalize();
	memdelete(tree);
	tree = nullptr;
	EXPECT_FALSE(alive(old_id));
	EXPECT_FALSE(alive(new_id));
}

} // namespace scene_tree_scene_test
