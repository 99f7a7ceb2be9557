// The scene tree's frame steps: their order, the processing passes and the
// batching of process groups, the transform-change flush.

#include "scene_tree_test.h"

#include "scene/3d/node_3d.h"
#include "support/recording_rendering_server.h"

#include <thread>

namespace {

bool scene_tree_idle_recording = false;

void scene_tree_test_idle_callback() {
	if (scene_tree_idle_recording) {
		TreeProbe::record("idle");
	}
}

// Registers the recording idle callback once for the process: the table is
// process-wide and never shrinks.
void scene_tree_register_idle_callback() {
	static bool registered = false;
	if (!registered) {
		SceneTree::add_idle_callback(&scene_tree_test_idle_callback);
		registered = true;
	}
}

std::vector<TreeProbeEvent> scene_tree_events_ending_with(const std::string &p_suffix) {
	std::vector<TreeProbeEvent> out;
	MutexLock lock(TreeProbe::events_mutex);
	for (const TreeProbeEvent &e : TreeProbe::events) {
		if (e.what.size() >= p_suffix.size() && e.what.compare(e.what.size() - p_suffix.size(), p_suffix.size(), p_suffix) == 0) {
			out.push_back(e);
		}
	}
	return out;
}

class SceneTreeThreadedTest : public SceneTreeTest {
protected:
	int worker_threads() const override { return 4; }
};

} // namespace

TEST_F(SceneTreeTest, ProcessStepRunsItsPartsInOrder) {
	scene_tree_register_idle_callback();
	TreeProbe *a = probe("A", root());
	TreeProbe *victim = probe("Victim", root());
	a->add_to_group("probes");
	a->set_process(true);
	tree->connect("process_frame", callable_mp(a, &TreeProbe::frame_signal));
	a->on_process = [this, victim](TreeProbe *p) {
		const Variant one = 1;
		const Variant *args[] = { &one };
		MessageQueue::get_singleton()->push_callp(p, "hit", args, 1);
		tree->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "probes", "hit", 2);
		tree->transform_notify_link(&p->transform_entry);
		Ref<SceneTreeTimer> timer = tree->create_timer(0.0);
		timer->connect("timeout", callable_mp(p, &TreeProbe::timeout_relink));
		tree->queue_delete(victim);
	};
	const Variant zero = 0;
	const Variant *args[] = { &zero };
	MessageQueue::get_singleton()->push_callp(a, "hit", args, 1);

	TreeProbe::clear();
	scene_tree_idle_recording = true;
	const bool quit = tree->process(0.1);
	scene_tree_idle_recording = false;

	EXPECT_FALSE(quit);
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{
										  "A:frame_signal", // "process_frame"
										  "A:hit0", // the message queue before the pass
										  "A:process", // the pass
										  "A:hit2", // unique group calls
										  "A:hit1", // the message queue after the pass
										  "A:transform_changed", // the flush after it
										  "A:timeout", // timers
										  "A:transform_changed", // the flush after the timers
										  "Victim:predelete", // the deletion queue
										  "idle", // idle callbacks
								  }));
	EXPECT_DOUBLE_EQ(tree->get_process_time(), 0.1);
	EXPECT_EQ(tree->get_frame(), 0);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeTest, PhysicsStepRunsItsPartsInOrderAndCountsFrames) {
	scene_tree_register_idle_callback();
	TreeProbe *a = probe("A", root());
	TreeProbe *victim = probe("Victim", root());
	a->add_to_group("probes");
	a->add_to_group("_picking_viewports");
	a->set_physics_process(true);
	tree->connect("physics_frame", callable_mp(a, &TreeProbe::frame_signal));
	a->on_physics_process = [this, victim](TreeProbe *p) {
		const Variant one = 1;
		const Variant *args[] = { &one };
		MessageQueue::get_singleton()->push_callp(p, "hit", args, 1);
		tree->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "probes", "hit", 2);
		Ref<SceneTreeTimer> timer = tree->create_timer(0.0, true, true);
		timer->connect("timeout", callable_mp(p, &TreeProbe::timeout_relink));
		tree->queue_delete(victim);
	};
	tree->transform_notify_link(&a->transform_entry);
	const Variant zero = 0;
	const Variant *args[] = { &zero };
	MessageQueue::get_singleton()->push_callp(a, "hit", args, 1);

	TreeProbe::clear();
	scene_tree_idle_recording = true;
	tree->physics_process(0.25);
	scene_tree_idle_recording = false;

	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{
										  "A:transform_changed", // the flush at the start
										  "A:frame_signal", // "physics_frame"
										  "A:picking", // the picking group call
										  "A:physics_process", // the pass
										  "A:hit2", // unique group calls
										  "A:hit0", // the message queue
										  "A:hit1",
										  "A:timeout", // timers
										  "A:transform_changed", // the flush after them
										  "Victim:predelete", // the deletion queue
										  "idle", // idle callbacks
								  }));
	EXPECT_DOUBLE_EQ(tree->get_physics_process_time(), 0.25);
	EXPECT_EQ(tree->get_frame(), 1);
	tree->physics_process(0.25);
	tree->process(0.25);
	EXPECT_EQ(tree->get_frame(), 2); // Only physics steps count.
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeTest, InterpolationHooksWaitForTheSwitch) {
	TreeProbe *a = probe("A", root());
	tree->transform_notify_link(&a->transform_entry);
	TreeProbe::clear();

	tree->before_physics_step();
	tree->after_physics_step();
	EXPECT_TRUE(TreeProbe::whats().empty()); // Switched off: nothing at all.

	// The renderer is told of the switch, ticks before each physics step and
	// updates before each drawn frame, only while the switch is on.
	RecordingRenderingServer *server = memnew(RecordingRenderingServer);
	tree->set_physics_interpolation_enabled(true);
	TreeProbe::clear();
	tree->before_physics_step();
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:transform_changed" }));
	tree->process(0.0);
	tree->set_physics_interpolation_enabled(false);
	tree->before_physics_step();
	tree->process(0.0);
	EXPECT_FALSE(SceneTree::is_physics_interpolation_enabled());
	EXPECT_FALSE(SceneTree::is_physics_interpolation_requested());

	const std::vector<Array> switches = server->calls_of("set_physics_interpolation_enabled");
	ASSERT_EQ(switches.size(), 2u);
	EXPECT_EQ(bool(switches[0][0]), true);
	EXPECT_EQ(bool(switches[1][0]), false);
	EXPECT_EQ(server->calls_of("interpolation_tick").size(), 1u);
	const std::vector<Array> pre_draws = server->calls_of("interpolation_pre_draw");
	ASSERT_EQ(pre_draws.size(), 1u);
	EXPECT_EQ(bool(pre_draws[0][0]), true);
	memdelete(server);
}

TEST_F(SceneTreeTest, TransformFlushNotifiesNewestFirstAndAgainWhenRelinked) {
	TreeProbe *a = probe("A", root());
	TreeProbe *b = probe("B", root());
	TreeProbe *c = probe("C", root());
	tree->transform_notify_link(&a->transform_entry);
	tree->transform_notify_link(&b->transform_entry);
	tree->transform_notify_link(&c->transform_entry);
	tree->transform_notify_link(&b->transform_entry); // Already listed: stays where it is.
	tree->transform_notify_unlink(&c->transform_entry);
	tree->transform_notify_unlink(&c->transform_entry); // Not listed: nothing.

	// A node queued again while being notified is notified again in the same flush.
	a->relink_on_transform = 1;
	TreeProbe::clear();
	tree->flush_transform_changes();
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "B:transform_changed", "A:transform_changed", "A:transform_changed" }));

	// A node that leaves the tree is dropped from the list.
	tree->transform_notify_link(&b->transform_entry);
	root()->remove_child(b);
	TreeProbe::clear();
	tree->flush_transform_changes();
	EXPECT_TRUE(TreeProbe::whats().empty());
	memdelete(b);
}

TEST_F(SceneTreeTest, ProcessingPassOrderAndChangesDuringThePass) {
	// Priority first, then tree order; internal processing before processing.
	TreeProbe *n1 = probe("N1", root());
	TreeProbe *n2 = probe("N2", root());
	TreeProbe *n3 = probe("N3", root());
	TreeProbe *doomed = probe("Doomed", root());
	n3->set_process(true);
	n1->set_process(true);
	n2->set_process(true);
	n2->set_process_internal(true);
	doomed->set_process(true);
	n1->set_process_priority(5);
	n3->set_process_priority(5);
	n2->set_process_priority(-1);
	doomed->set_process_priority(9);

	TreeProbe *late = nullptr;
	n1->on_process = [&](TreeProbe *) {
		root()->remove_child(doomed); // Still in the walk's copy: skipped.
		late = probe("Late");
		late->set_process(true);
		root()->add_child(late); // Joins from the next pass on.
	};
	TreeProbe::clear();
	tree->process(0.016);
	EXPECT_EQ(scene_tree_events_ending_with("process").size(), 4u);
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "N2:internal_process", "N2:process", "N1:process", "N3:process" }));

	TreeProbe::clear();
	tree->process(0.016);
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "N2:internal_process", "N2:process", "Late:process", "N1:process", "N3:process" })); // Late has priority 0.
	memdelete(doomed);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeTest, PausedTreeSkipsPausableNodes) {
	TreeProbe *pausable = probe("Pausable", root());
	TreeProbe *always = probe("Always", root());
	pausable->set_process(true);
	always->set_process(true);
	always->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	tree->set_pause(true);
	TreeProbe::clear();
	tree->process(0.016);
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "Always:process" }));
	tree->set_pause(false);
}

TEST_F(SceneTreeThreadedTest, SubThreadGroupsRunTogetherBeforeMainThreadGroupsOfTheirOrder) {
	struct GroupSetup {
		const char *name;
		Node::ProcessThreadGroup mode;
		int order;
	};
	const GroupSetup setups[] = {
		{ "M", Node::PROCESS_THREAD_GROUP_MAIN_THREAD, 0 },
		{ "S1", Node::PROCESS_THREAD_GROUP_SUB_THREAD, 0 },
		{ "Low", Node::PROCESS_THREAD_GROUP_MAIN_THREAD, -1 },
		{ "S2", Node::PROCESS_THREAD_GROUP_SUB_THREAD, 0 },
		{ "LateSub", Node::PROCESS_THREAD_GROUP_SUB_THREAD, 3 },
	};
	HashMap<String, TreeProbe *> owners;
	for (const GroupSetup &g : setups) {
		TreeProbe *owner = probe(g.name);
		owner->set_process_thread_group(g.mode);
		owner->set_process_thread_group_order(g.order);
		owner->set_process(true);
		owner->set_physics_process(true);
		root()->add_child(owner);
		TreeProbe *child = probe((String(g.name) + "c").utf8().get_data(), owner);
		child->set_process(true);
		child->set_physics_process(true);
		owners[g.name] = owner;
	}
	TreeProbe *plain = probe("Plain", root());
	plain->set_process(true);
	plain->set_physics_process(true);

	for (const bool physics : { false, true }) {
		SCOPED_TRACE(physics ? "physics" : "idle");
		TreeProbe::clear();
		if (physics) {
			tree->physics_process(0.016);
		} else {
			tree->process(0.016);
		}
		std::vector<TreeProbeEvent> events = scene_tree_events_ending_with(physics ? ":physics_process" : ":process");
		ASSERT_EQ(events.size(), 11u);

		// Position of each node's event, and the owner its thread was serving.
		HashMap<String, int> at;
		for (int i = 0; i < int(events.size()); i++) {
			const String name = String::utf8(events[i].what.c_str()).get_slice(":", 0);
			at[name] = i;
			const String owner_name = name.ends_with("c") ? name.substr(0, name.length() - 1) : name;
			const bool sub = owner_name.begins_with("S") || owner_name == "LateSub";
			if (sub) {
				EXPECT_EQ(events[i].group_owner, owners[owner_name]) << events[i].what;
			} else {
				EXPECT_EQ(events[i].group_owner, nullptr) << events[i].what;
				EXPECT_EQ(events[i].thread, Thread::get_main_id()) << events[i].what;
			}
		}
		// Lower order first; within order 0 both sub-thread groups finish before the main-thread ones.
		EXPECT_LT(at["Low"], at["S1"]);
		EXPECT_LT(at["Lowc"], at["S2"]);
		for (const char *sub : { "S1", "S1c", "S2", "S2c" }) {
			EXPECT_LT(at[sub], at["M"]) << sub;
			EXPECT_LT(at[sub], at["Plain"]) << sub;
		}
		EXPECT_LT(at["S1"], at["S1c"]); // One group: one thread, tree order.
		EXPECT_LT(at["M"], at["Mc"]);
		for (const char *earlier : { "M", "Mc", "Plain" }) {
			EXPECT_LT(at[earlier], at["LateSub"]) << earlier;
		}
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeThreadedTest, QueuedMessagesOfAnIdleSubThreadGroupFollowItsMessageFlags) {
	TreeProbe *idle_only = probe("IdleOnly");
	idle_only->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	idle_only->set_process_thread_messages(Node::FLAG_PROCESS_THREAD_MESSAGES);
	root()->add_child(idle_only);
	TreeProbe *both = probe("Both");
	both->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	both->set_process_thread_messages(Node::FLAG_PROCESS_THREAD_MESSAGES_ALL);
	root()->add_child(both);
	TreeProbe *plain = probe("Plain", root()); // The main group always flushes.

	for (TreeProbe *n : { idle_only, both, plain }) {
		n->call_deferred_thread_group("hit", 7);
	}
	TreeProbe::clear();
	tree->physics_process(0.016);
	std::vector<std::string> seen = TreeProbe::whats();
	std::sort(seen.begin(), seen.end());
	EXPECT_EQ(seen, (std::vector<std::string>{ "Both:hit7", "Plain:hit7" }));

	TreeProbe::clear();
	tree->process(0.016);
	std::vector<TreeProbeEvent> events = scene_tree_events_ending_with("hit7");
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0].what, "IdleOnly:hit7");
	EXPECT_EQ(events[0].group_owner, idle_only);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeThreadedTest, ThreadGroupsLeavingAndJoiningBetweenPasses) {
	// Groups come and go between passes; removed ones are purged and nothing
	// is processed twice or after it left.
	LocalVector<TreeProbe *> owners;
	for (int i = 0; i < 8; i++) {
		TreeProbe *owner = probe((String("G") + String::num_int64(i)).utf8().get_data());
		owner->set_process_thread_group(i % 2 ? Node::PROCESS_THREAD_GROUP_SUB_THREAD : Node::PROCESS_THREAD_GROUP_MAIN_THREAD);
		owner->set_process_thread_group_order(i % 3);
		owner->set_process(true);
		root()->add_child(owner);
		owners.push_back(owner);
	}
	for (int frame = 0; frame < 6; frame++) {
		TreeProbe *leaving = owners[frame];
		root()->remove_child(leaving);
		TreeProbe::clear();
		tree->process(0.016);
		EXPECT_EQ(scene_tree_events_ending_with(":process").size(), size_t(7));
		root()->add_child(leaving);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeTest, ProcessListsKeepTheirOrderThroughRandomChanges) {
	// The node list against a plain reference: appended on joining, erased in
	// place on leaving, whichever way the nodes come and go.
	std::vector<TreeProbe *> nodes;
	std::vector<Node *> parents = { root() };
	for (int i = 0; i < 120; i++) {
		TreeProbe *n = probe((String("N") + String::num_int64(i)).utf8().get_data());
		parents[(i * 7919) % parents.size()]->add_child(n);
		parents.push_back(n);
		nodes.push_back(n);
	}
	std::vector<Node *> reference;
	auto erase_ref = [&](Node *p_node) {
		for (size_t k = 0; k < reference.size(); k++) {
			if (reference[k] == p_node) {
				reference.erase(reference.begin() + k);
				return;
			}
		}
	};
	// Pre-order, the order in which a branch enters.
	std::function<void(Node *, std::vector<Node *> &)> pre_order = [&](Node *p_node, std::vector<Node *> &r_out) {
		r_out.push_back(p_node);
		for (int c = 0; c < p_node->get_child_count(); c++) {
			pre_order(p_node->get_child(c), r_out);
		}
	};

	uint32_t seed = 12345;
	auto next = [&seed](uint32_t p_bound) {
		seed = seed * 1664525u + 1013904223u;
		return (seed >> 8) % p_bound;
	};
	SceneTree::ProcessGroup *pg = tree->get_main_process_group();
	for (int step = 0; step < 1500; step++) {
		TreeProbe *n = nodes[next(uint32_t(nodes.size()))];
		if (next(8) == 0 && n->get_parent()) {
			// The branch leaves and comes back.
			Node *parent = n->get_parent();
			std::vector<Node *> branch;
			pre_order(n, branch);
			parent->remove_child(n);
			for (Node *b : branch) {
				erase_ref(b);
			}
			parent->add_child(n);
			for (Node *b : branch) {
				if (b->is_processing()) {
					reference.push_back(b);
				}
			}
		} else if (n->is_processing()) {
			n->set_process(false);
			erase_ref(n);
		} else {
			n->set_process(true);
			reference.push_back(n);
		}
		ASSERT_EQ(pg->process_nodes.size(), reference.size()) << "step " << step;
		for (size_t k = 0; k < reference.size(); k++) {
			ASSERT_EQ(pg->process_nodes[k], reference[k]) << "step " << step << ", entry " << k;
		}
	}
	EXPECT_TRUE(capture.errors.empty());
}

namespace {

// A 3D node asking for client-side interpolation for a given number of steps.
class SceneTreeClientNode : public Node3D {
	OVCLASS(SceneTreeClientNode, Node3D);

public:
	int steps_left = 0;
	int updates = 0;
	bool update_client_physics_interpolation_data() override {
		updates++;
		return --steps_left > 0;
	}
};

} // namespace

TEST_F(SceneTreeTest, ClientInterpolatedNodesAreAskedAfterEachPhysicsStepUntilTheyStop) {
	SceneTreeClientNode *node = memnew(SceneTreeClientNode);
	node->steps_left = 2;
	SelfList<Node3D> elem(node);
	SelfList<Node3D>::List other;
	SelfList<Node3D> foreign(node);
	other.add(&foreign);

	tree->client_interpolation_add(&elem);
	tree->after_physics_step();
	EXPECT_EQ(node->updates, 0); // Interpolation off: nothing at all.

	tree->set_physics_interpolation_enabled(true);
	tree->after_physics_step();
	EXPECT_TRUE(elem.in_list());
	tree->after_physics_step();
	EXPECT_FALSE(elem.in_list()); // Its answer was false: dropped.
	tree->after_physics_step();
	EXPECT_EQ(node->updates, 2);
	tree->set_physics_interpolation_enabled(false);

	tree->client_interpolation_remove(&foreign);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"p_elem->_root != this\" is true." });
	EXPECT_TRUE(foreign.in_list());
	other.remove(&foreign);
	memdelete(node);
}

TEST_F(SceneTreeTest, ApplicationNotificationsReachTheWholeTree) {
	TreeProbe *a = probe("A", root());
	probe("B", a);
	for (int what : { 2009, 2011, 2017, 2018 }) {
		tree->notification(what);
	}
	// The text server notice is not passed on.
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:2009", "B:2009", "A:2011", "B:2011", "A:2017", "B:2017" }));
}

TEST_F(SceneTreeTest, QuitDoesNotCutTheStepShort) {
	scene_tree_register_idle_callback();
	TreeProbe *a = probe("A", root());
	a->set_process(true);
	a->on_process = [this](TreeProbe *) { tree->quit(3); };
	TreeProbe::clear();
	scene_tree_idle_recording = true;
	EXPECT_TRUE(tree->process(0.016));
	scene_tree_idle_recording = false;
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:process", "idle" }));
	EXPECT_TRUE(tree->physics_process(0.016)); // Once set, it stays set.
}

TEST_F(SceneTreeThreadedTest, SubThreadNodesUseTheTreeAtTheSameTime) {
	// Nodes of several sub-thread groups reach the tree's shared lists while
	// they are processed together; the tree lock keeps the lists whole.
	LocalVector<TreeProbe *> probes;
	for (int g = 0; g < 6; g++) {
		TreeProbe *owner = probe((String("Owner") + String::num_int64(g)).utf8().get_data());
		owner->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
		root()->add_child(owner);
		for (int i = 0; i < 20; i++) {
			TreeProbe *n = probe((String("P") + String::num_int64(g) + "_" + String::num_int64(i)).utf8().get_data(), owner);
			n->set_process(true);
			n->add_to_group("marks");
			n->every_process = [this](TreeProbe *p) {
				tree->transform_notify_link(&p->transform_entry);
				p->add_to_group("shared");
				tree->get_node_count_in_group("shared");
				tree->has_group("marks");
				tree->call_group_flags(SceneTree::GROUP_CALL_DEFERRED, "marks", "hit_none");
				tree->accessibility_notify_change(p);
				p->remove_from_group("shared");
				p->set_physics_process(!p->is_physics_processing());
			};
			probes.push_back(n);
		}
	}
	for (int frame = 0; frame < 4; frame++) {
		TreeProbe::clear();
		tree->process(0.016);
		EXPECT_EQ(scene_tree_events_ending_with(":process").size(), probes.size());
		EXPECT_EQ(scene_tree_events_ending_with(":transform_changed").size(), probes.size());
		// Every node queued one deferred call to each member of "marks".
		EXPECT_EQ(scene_tree_events_ending_with(":hit").size(), probes.size() * probes.size());
	}
	EXPECT_FALSE(tree->has_group("shared"));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeTest, HandlersMayWaitForThreadsThatUseTheTree) {
	// A handler run by the transform flush or a group call waits for another
	// thread that needs the tree's lock: the tree must not hold it meanwhile.
	TreeProbe *a = probe("A", root());
	TreeProbe *b = probe("B", root());
	a->add_to_group("g");
	auto use_tree_from_a_thread = [this, b]() {
		std::thread other([this, b]() {
			tree->transform_notify_link(&b->transform_entry);
			tree->get_node_count_in_group("g");
		});
		other.join();
	};
	a->on_transform = [&](TreeProbe *) { use_tree_from_a_thread(); };
	a->on_hit = [&](TreeProbe *) { use_tree_from_a_thread(); };

	tree->transform_notify_link(&a->transform_entry);
	TreeProbe::clear();
	tree->flush_transform_changes();
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:transform_changed", "B:transform_changed" }));

	TreeProbe::clear();
	tree->call_group("g", "hit", 1);
	tree->flush_transform_changes();
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:hit1", "B:transform_changed" }));

	tree->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "g", "hit", 2);
	TreeProbe::clear();
	tree->flush_unique_group_calls();
	tree->flush_transform_changes();
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:hit2", "B:transform_changed" }));
}

TEST_F(SceneTreeTest, ProcessGroupOperationsRefuseWhatTheyCannotDo) {
	tree->_add_process_group(nullptr);
	TreeProbe *plain = probe("Plain", root());
	tree->_remove_process_group(plain); // It owns no group: the main group stays.
	TreeProbe *owner = probe("Owner");
	owner->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	root()->add_child(owner);
	TreeProbe *member = probe("Member", owner);
	tree->_remove_process_group(member); // Nor may a member remove its owner's.

	// A node missing from the idle list: the report, and the physics list is left alone.
	TreeProbe *outside = probe("Outside");
	tree->_remove_process_group(outside); // Outside the tree: no group at all.
	outside->set_process(true);
	outside->set_physics_process(true);
	TreeProbe *listed = probe("Listed", root());
	listed->set_physics_process(true);
	SceneTree::ProcessGroup *pg = tree->get_main_process_group();
	pg->physics_process_nodes.push_back(outside);
	tree->_remove_node_from_process_group(outside, nullptr);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Parameter \"p_node\" is null.",
									   "Condition \"pg->owner_node != p_node\" is true.",
									   "Condition \"pg->owner_node != p_node\" is true.",
									   "Parameter \"pg\" is null.",
									   "Condition \"!found\" is true.",
							   }));
	ASSERT_EQ(pg->physics_process_nodes.size(), 2u);
	EXPECT_EQ(pg->physics_process_nodes[1], outside);
	pg->physics_process_nodes.resize(1);
	memdelete(outside);

	// Both groups still work.
	owner->set_process(true);
	plain->set_process(true);
	TreeProbe::clear();
	tree->process(0.016);
	EXPECT_EQ(scene_tree_events_ending_with(":process").size(), 2u);
	root()->remove_child(owner);
	root()->add_child(owner);
	EXPECT_EQ(capture.errors.size(), 5u);
}

TEST_F(SceneTreeTest, AGroupWhoseOwnerLeftDuringItsBatchIsSkipped) {
	// Two main-thread groups of one batch; whichever runs first takes the
	// other's owner out of the tree. The other group is skipped: its queued
	// message is not delivered and its nodes are not processed.
	TreeProbe *owners[2];
	for (int k = 0; k < 2; k++) {
		owners[k] = probe(k == 0 ? "M1" : "M2");
		owners[k]->set_process_thread_group(Node::PROCESS_THREAD_GROUP_MAIN_THREAD);
		root()->add_child(owners[k]);
		TreeProbe *child = probe(k == 0 ? "M1c" : "M2c", owners[k]);
		child->set_process(true);
	}
	TreeProbe *removed = nullptr;
	for (int k = 0; k < 2; k++) {
		TreeProbe *other = owners[1 - k];
		Object::cast_to<TreeProbe>(owners[k]->get_child(0))->on_process = [this, other, &removed](TreeProbe *) {
			if (other->is_inside_tree()) {
				root()->remove_child(other);
				removed = other;
			}
		};
		owners[k]->call_deferred_thread_group("hit", 5);
	}
	TreeProbe::clear();
	tree->process(0.016);
	EXPECT_EQ(scene_tree_events_ending_with(":hit5").size(), 1u);
	EXPECT_EQ(scene_tree_events_ending_with(":process").size(), 1u);
	ASSERT_NE(removed, nullptr);
	memdelete(removed);
	tree->process(0.016); // The removed group is purged.
	EXPECT_TRUE(capture.errors.empty());
}
