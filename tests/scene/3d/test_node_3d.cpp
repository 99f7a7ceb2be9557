#include "node_3d_test.h"

#include "core/object/worker_thread_pool.h"
#include "scene/resources/3d/world_3d.h"

using Node3DTest = Node3DFixture;

/* The transform views and their stale mask. */

TEST_F(Node3DTest, AnglesKeepTheirNumbersUntilTheBasisIsWritten) {
	Node3D *n = memnew(Node3D);
	n->set_rotation_degrees(Vector3(720, 0, 0));
	EXPECT_EQ(Node3DTestAccess::dirty(n), Node3D::LOCAL_STALE);
	EXPECT_TRUE(vectors_near(n->get_rotation_degrees(), Vector3(720, 0, 0), 1e-3f));
	// Reading the transform rebuilds the basis; the angles stay as written.
	const Transform3D t = n->get_transform();
	EXPECT_EQ(Node3DTestAccess::dirty(n), 0u);
	EXPECT_TRUE(vectors_near(n->get_rotation_degrees(), Vector3(720, 0, 0), 1e-3f));

	// Written through the transform, the same orientation reads back normalized.
	n->set_transform(t);
	EXPECT_EQ(Node3DTestAccess::dirty(n), Node3D::ROTATION_SCALE_STALE);
	EXPECT_TRUE(vectors_near(n->get_rotation_degrees(), Vector3(0, 0, 0), 1e-3f));
	EXPECT_EQ(Node3DTestAccess::dirty(n), 0u);

	// The conversion factors are the 32-bit ones.
	n->set_rotation_degrees(Vector3(1, 0, 0));
	EXPECT_EQ(n->get_rotation().x, 0.017453292f);
	n->set_rotation(Vector3(1, 0, 0));
	EXPECT_EQ(n->get_rotation_degrees().x, 57.2957763671875f);
	// Outside a tree the local views report nothing.
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.texts());
	memdelete(n);
}

TEST_F(Node3DTest, ScaleComesFromTheBasisWithItsMirror) {
	Node3D *n = memnew(Node3D);
	n->set_transform(Transform3D(Basis::from_scale(Vector3(-2, -3, -4)), Vector3()));
	// A negative determinant gives all three components negative.
	EXPECT_TRUE(vectors_near(n->get_scale(), Vector3(-2, -3, -4)));

	// set_position touches neither view: the written scale is read back as is.
	n->set_scale(Vector3(5, 6, 7));
	n->set_position(Vector3(1, 2, 3));
	EXPECT_EQ(Node3DTestAccess::dirty(n), Node3D::LOCAL_STALE);
	EXPECT_EQ(n->get_scale(), Vector3(5, 6, 7));
	EXPECT_EQ(n->get_position(), Vector3(1, 2, 3));

	// A quaternion keeps the scale and leaves both views valid.
	n->set_quaternion(Quaternion(Vector3(0, 1, 0), 0.5f));
	EXPECT_EQ(Node3DTestAccess::dirty(n), 0u);
	EXPECT_TRUE(vectors_near(n->get_scale(), Vector3(5, 6, 7)));
	EXPECT_TRUE(vectors_near(n->get_rotation(), Vector3(0, 0.5f, 0)));
	memdelete(n);
}

TEST_F(Node3DTest, RotationOrderFromEachState) {
	const Vector3 angles(0.3f, 0.4f, 0.5f);
	const Basis yxz = Basis::from_euler(angles, EULER_ORDER_YXZ);
	const Basis xyz = Basis::from_euler(angles, EULER_ORDER_XYZ);

	// Angles authoritative: the orientation stays, the numbers change.
	Node3D *a = memnew(Node3D);
	a->set_rotation(angles);
	a->set_rotation_order(EULER_ORDER_XYZ);
	EXPECT_TRUE(transforms_near(Transform3D(a->get_basis(), Vector3()), Transform3D(yxz, Vector3())));
	EXPECT_FALSE(vectors_near(a->get_rotation(), angles));

	// Both valid: the numbers stay and are read in the new order.
	Node3D *b = memnew(Node3D);
	b->set_rotation(angles);
	(void)b->get_transform();
	b->set_rotation_order(EULER_ORDER_XYZ);
	EXPECT_EQ(b->get_rotation(), angles);
	EXPECT_TRUE(transforms_near(Transform3D(b->get_basis(), Vector3()), Transform3D(xyz, Vector3())));

	// Basis authoritative: the angles are derived in the previous order.
	Node3D *c = memnew(Node3D);
	c->set_basis(yxz);
	c->set_rotation_order(EULER_ORDER_XYZ);
	EXPECT_TRUE(vectors_near(c->get_rotation(), angles));
	EXPECT_EQ(c->get_basis(), yxz);

	// Orders outside the enumeration are refused and change nothing.
	for (int order : { 6, -1 }) {
		capture.clear();
		c->set_rotation_order(EulerOrder(order));
		EXPECT_EQ(c->get_rotation_order(), EULER_ORDER_XYZ);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_NE(capture.errors[0].error.find("int32_t(p_order)"), std::string::npos) << capture.errors[0].error;
	}
	memdelete(a);
	memdelete(b);
	memdelete(c);
}

TEST_F(Node3DTest, EditModeHidesPropertiesAndLeavingBasisDropsShear) {
	Node3D *n = memnew(Node3D);
	auto listed = [&]() {
		List<PropertyInfo> list;
		n->get_property_list(&list);
		std::vector<std::string> out;
		for (const PropertyInfo &p : list) {
			for (const char *name : { "basis", "scale", "quaternion", "rotation", "rotation_order" }) {
				if (p.name == name && p.usage != 0) {
					out.push_back(name);
				}
			}
		}
		return out;
	};
	EXPECT_EQ(listed(), (std::vector<std::string>{ "rotation", "scale", "rotation_order" }));
	n->set_rotation_edit_mode(Node3D::ROTATION_EDIT_MODE_QUATERNION);
	EXPECT_EQ(listed(), (std::vector<std::string>{ "quaternion", "scale" }));
	n->set_rotation_edit_mode(Node3D::ROTATION_EDIT_MODE_BASIS);
	EXPECT_EQ(listed(), (std::vector<std::string>{ "basis" }));

	// A sheared basis loses its shear (but not its scale) on leaving the basis mode.
	Basis sheared(1, 1, 0, 0, 2, 0, 0, 0, 3);
	n->set_basis(sheared);
	n->set_rotation_edit_mode(Node3D::ROTATION_EDIT_MODE_EULER);
	EXPECT_TRUE(n->get_basis().is_orthogonal());
	EXPECT_TRUE(vectors_near(n->get_basis().get_scale(), sheared.get_scale()));

	// Leaving it while the angles are authoritative leaves the transform alone.
	n->set_rotation_edit_mode(Node3D::ROTATION_EDIT_MODE_BASIS);
	n->set_scale(Vector3(1, 2, 3));
	n->set_rotation_edit_mode(Node3D::ROTATION_EDIT_MODE_QUATERNION);
	EXPECT_EQ(n->get_scale(), Vector3(1, 2, 3));

	// A mode outside the enumeration is refused.
	capture.clear();
	n->set_rotation_edit_mode(Node3D::RotationEditMode(7));
	EXPECT_EQ(n->get_rotation_edit_mode(), Node3D::ROTATION_EDIT_MODE_QUATERNION);
	EXPECT_EQ(capture.errors.size(), 1u);
	memdelete(n);
}

TEST_F(Node3DTest, GlobalTransformFollowsTheThreeDimensionalParents) {
	Node3D *a = make<Node3D>("A", root());
	Node *plain = make<Node>("Plain", a);
	Node3D *b = make<Node3D>("B", plain);
	Node3D *c = make<Node3D>("C", a);
	Node3D *d = make<Node3D>("D", c);

	a->set_transform(Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 0, 0)));
	b->set_position(Vector3(0, 5, 0));
	c->set_position(Vector3(0, 1, 0));
	d->set_position(Vector3(0, 0, 1));

	// Under a plain Node the chain ends: global equals local.
	EXPECT_EQ(b->get_global_transform(), b->get_transform());
	EXPECT_EQ(Node3DTestAccess::parent(b), nullptr);
	EXPECT_TRUE(vectors_near(d->get_global_position(), Vector3(1, 2, 2)));
	EXPECT_TRUE(vectors_near(d->to_local(Vector3(1, 2, 2)), Vector3()));
	EXPECT_TRUE(vectors_near(c->to_global(Vector3(0, 0, 1)), Vector3(1, 2, 2)));

	// A setter of the global views converts against the parent.
	d->set_global_position(Vector3(3, 3, 3));
	EXPECT_TRUE(vectors_near(d->get_global_position(), Vector3(3, 3, 3)));
	EXPECT_TRUE(vectors_near(d->get_position(), Vector3(1, 0.5f, 1.5f)));

	// The global rotation answers in YXZ whatever the node's order.
	c->set_rotation_order(EULER_ORDER_XYZ);
	c->set_rotation(Vector3(0.2f, 0.3f, 0.1f));
	EXPECT_TRUE(vectors_near(c->get_global_rotation(), c->get_global_basis().get_euler_normalized(EULER_ORDER_YXZ)));
	c->set_global_rotation(Vector3(0.1f, 0.2f, 0.3f));
	EXPECT_TRUE(vectors_near(c->get_global_rotation(), Vector3(0.1f, 0.2f, 0.3f)));
	EXPECT_TRUE(vectors_near(c->get_global_basis().get_scale(), Vector3(2, 2, 2)));

	// A deep chain is refreshed without running out of stack.
	Node3D *deep = make<Node3D>("Deep", root());
	deep->set_position(Vector3(10, 0, 0));
	Node3D *leaf = deep;
	for (int i = 0; i < 2000; i++) {
		Node3D *next = memnew(Node3D);
		next->set_position(Vector3(0, 0, 0.5f));
		leaf->add_child(next);
		leaf = next;
	}
	EXPECT_TRUE(vectors_near(leaf->get_global_position(), Vector3(10, 0, 1000), 1e-2f));
	deep->set_position(Vector3(20, 0, 0));
	EXPECT_TRUE(vectors_near(leaf->get_global_position(), Vector3(20, 0, 1000), 1e-2f));
}

TEST_F(Node3DTest, TopLevelAndDisabledScale) {
	Node3D *parent = make<Node3D>("P", root());
	parent->set_transform(Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 0, 0)));

	// A top-level node entering under a Node3D keeps its stored transform as global.
	Node3D *top = memnew(Node3D);
	top->set_name("Top");
	top->set_as_top_level(true);
	top->set_position(Vector3(0, 7, 0));
	parent->add_child(top);
	EXPECT_EQ(top->get_global_transform(), translation_3d(0, 7));
	EXPECT_EQ(top->get_parent_node_3d(), nullptr);

	// Moving the parent does not reach it.
	parent->set_position(Vector3(5, 0, 0));
	EXPECT_EQ(top->get_global_transform(), translation_3d(0, 7));

	// Switching the flag off keeps the node in place.
	top->set_as_top_level(false);
	EXPECT_TRUE(transforms_near(top->get_global_transform(), translation_3d(0, 7)));
	EXPECT_EQ(top->get_parent_node_3d(), parent);
	top->set_as_top_level(true);
	EXPECT_TRUE(transforms_near(top->get_global_transform(), translation_3d(0, 7)));

	// A disabled scale orthonormalizes the global basis only, at the next refresh.
	Node3D *child = make<Node3D>("Child", parent);
	child->set_scale(Vector3(3, 3, 3));
	EXPECT_TRUE(vectors_near(child->get_global_basis().get_scale(), Vector3(6, 6, 6)));
	child->set_disable_scale(true);
	EXPECT_TRUE(vectors_near(child->get_global_basis().get_scale(), Vector3(6, 6, 6)));
	child->set_position(Vector3(1, 0, 0));
	EXPECT_TRUE(child->get_global_basis().is_orthonormal());
	EXPECT_EQ(child->get_scale(), Vector3(3, 3, 3));
}

TEST_F(Node3DTest, OperationsAndLookAt) {
	Node3D *n = make<Node3D>("N", root());
	n->set_scale(Vector3(2, 2, 2));
	n->look_at_from_position(Vector3(0, 0, 5), Vector3(0, 0, 0));
	EXPECT_TRUE(vectors_near(n->get_scale(), Vector3(2, 2, 2)));
	EXPECT_TRUE(vectors_near(n->get_global_position(), Vector3(0, 0, 5)));
	// The node looks along -Z towards the target.
	EXPECT_TRUE(vectors_near(-n->get_global_basis().get_column(2).normalized(), Vector3(0, 0, -1)));

	n->set_identity();
	n->translate(Vector3(1, 0, 0));
	n->rotate_y(Math::PI / 2);
	n->translate_object_local(Vector3(1, 0, 0));
	EXPECT_TRUE(vectors_near(n->get_position(), Vector3(1, 0, -1)));
	n->scale_object_local(Vector3(1, 2, 1));
	EXPECT_TRUE(vectors_near(n->get_scale(), Vector3(1, 2, 1)));
	n->global_translate(Vector3(0, 1, 0));
	EXPECT_TRUE(vectors_near(n->get_position(), Vector3(1, 1, -1)));

	struct Refusal {
		Vector3 position, target, up;
		const char *text;
	};
	const Refusal refusals[] = {
		{ Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(0, 1, 0), "Node origin and target are in the same position, look_at() failed." },
		{ Vector3(), Vector3(1, 0, 0), Vector3(), "The up vector can't be zero, look_at() failed." },
	};
	const Transform3D before = n->get_transform();
	for (const Refusal &r : refusals) {
		capture.clear();
		n->look_at_from_position(r.position, r.target, r.up);
		EXPECT_EQ(count_text(capture, r.text), 1) << r.text;
		EXPECT_EQ(n->get_transform(), before);
	}

	Node3D *outside = memnew(Node3D);
	capture.clear();
	outside->look_at(Vector3(1, 0, 0));
	EXPECT_EQ(count_text(capture, "Node not inside tree. Use look_at_from_position() instead."), 1);
	// Outside the tree the global views work from the identity.
	capture.clear();
	EXPECT_EQ(outside->get_global_transform(), Transform3D());
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_tree()\" is true. Returning: Transform3D()"), 1);
	outside->set_rotation(Vector3(1, 0, 0));
	outside->set_global_position(Vector3(4, 5, 6));
	EXPECT_EQ(outside->get_transform(), translation_3d(4, 5, 6));
	memdelete(outside);
}

/* Transform notifications. */

TEST_F(Node3DTest, TransformChangesAreCoalescedAndToldParentFirst) {
	Probe3D *parent = make("P", root());
	Probe3D *child = make("C", parent);
	Probe3D *top = make("T", parent);
	top->set_as_top_level(true);
	for (Probe3D *p : { parent, child, top }) {
		p->set_notify_transform(true);
	}
	tree->flush_transform_changes();
	probe_3d_log.clear();

	parent->set_position(Vector3(1, 0, 0));
	parent->set_position(Vector3(2, 0, 0));
	parent->rotate_x(0.5f);
	tree->flush_transform_changes();
	// One notification each, the parent first; the top-level child is not listed.
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "P:transform", "C:transform" }));

	// Separate changes: the latest first.
	probe_3d_log.clear();
	child->set_position(Vector3(0, 1, 0));
	top->set_position(Vector3(0, 2, 0));
	tree->flush_transform_changes();
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "T:transform", "C:transform" }));

	// A forced update tells at once, and the flush does not repeat it.
	probe_3d_log.clear();
	child->set_position(Vector3(0, 3, 0));
	child->force_update_transform();
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "C:transform" }));
	child->force_update_transform(); // Not listed: nothing.
	tree->flush_transform_changes();
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "C:transform" }));

	// A node that leaves while listed is never told.
	probe_3d_log.clear();
	child->set_position(Vector3(0, 4, 0));
	EXPECT_TRUE(child->is_in_transform_change_list());
	parent->remove_child(child);
	EXPECT_FALSE(child->is_in_transform_change_list());
	tree->flush_transform_changes();
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "C:exit_world" }));
	memdelete(child);

	Probe3D *outside = memnew(Probe3D);
	capture.clear();
	outside->force_update_transform();
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_tree()\" is true."), 1);
	memdelete(outside);
}

TEST_F(Node3DTest, LocalTransformNoticeIsImmediateAndOwnOnly) {
	Probe3D *parent = make("P", root());
	Probe3D *child = make("C", parent);
	child->set_notify_local_transform(true);
	probe_3d_log.clear();

	child->set_position(Vector3(1, 0, 0));
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "C:local" }));
	parent->set_position(Vector3(1, 0, 0));
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "C:local" }));
	// Ignored transform notifications keep the node off the list.
	child->set_notify_transform(true);
	child->set_ignore_transform_notification(true);
	child->set_position(Vector3(2, 0, 0));
	EXPECT_FALSE(child->is_in_transform_change_list());
}

TEST_F(Node3DTest, WorkerThreadMovesAreToldOnTheMainThread) {
	WorkerThreadPool *pool = nullptr;
	if (WorkerThreadPool::get_singleton() == nullptr) {
		pool = memnew(WorkerThreadPool);
		pool->init(2);
	}
	Probe3D *group = make("G", root());
	group->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	Probe3D *mover = make("M", group);
	mover->set_notify_transform(true);
	Probe3D *other = make("O", root());
	other->set_notify_transform(true);
	tree->flush_transform_changes();
	probe_3d_log.clear();

	// A worker moving its own node lists it; moving a node of another group defers.
	mover->set_process(true);
	mover->on_process = [other](Probe3D *p_self) {
		p_self->set_position(Vector3(1, 0, 0));
		other->set_position(Vector3(2, 0, 0));
		p_self->on_process = nullptr;
	};
	tree->process(0.016);
	tree->process(0.016);
	std::vector<std::string> told = probe_3d_log;
	std::sort(told.begin(), told.end());
	EXPECT_EQ(told, (std::vector<std::string>{ "M:transform", "O:transform" }));

	root()->remove_child(group);
	memdelete(group);
	root()->remove_child(other);
	memdelete(other);
	if (pool) {
		memdelete(pool);
	}
}

TEST_F(Node3DTest, GroupsOnWorkersListAndInterpolateTheirOwnNodesAtOnce) {
	WorkerThreadPool *pool = nullptr;
	if (WorkerThreadPool::get_singleton() == nullptr) {
		pool = memnew(WorkerThreadPool);
		pool->init(4);
	}
	tree->set_physics_interpolation_enabled(true);
	std::vector<Probe3D *> movers;
	std::vector<Probe3D *> groups;
	for (int g = 0; g < 4; g++) {
		Probe3D *group = make(("G" + std::to_string(g)).c_str(), root());
		group->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
		groups.push_back(group);
		for (int i = 0; i < 8; i++) {
			Probe3D *m = make(("M" + std::to_string(g) + "_" + std::to_string(i)).c_str(), group);
			m->set_notify_transform(true);
			m->set_process(true);
			m->on_process = [](Probe3D *p_self) {
				// Read the parent's global transform and move, as a group's code would.
				const Transform3D parent = Object::cast_to<Node3D>(p_self->get_parent())->get_global_transform();
				p_self->set_position(parent.origin + Vector3(1, 0, 0));
				p_self->on_process = nullptr;
			};
			movers.push_back(m);
		}
	}
	tree->flush_transform_changes();
	probe_3d_log.clear();
	tree->process(0.016);
	tree->process(0.016);
	// Every mover was listed and told exactly once, and reached the traversal.
	EXPECT_EQ(std::count_if(probe_3d_log.begin(), probe_3d_log.end(), [](const std::string &p_entry) { return p_entry.ends_with(":transform"); }), (long)movers.size());
	for (Probe3D *m : movers) {
		EXPECT_EQ(std::count(probe_3d_log.begin(), probe_3d_log.end(), m->name_std() + ":transform"), 1);
		EXPECT_EQ(m->get_global_position(), Vector3(1, 0, 0));
		EXPECT_NE(m->get_interpolation_flags() & Node3D::INTERP_ON_FRAME_LIST, 0);
	}

	for (Probe3D *group : groups) {
		root()->remove_child(group);
		memdelete(group);
	}
	tree->set_physics_interpolation_enabled(false);
	if (pool) {
		memdelete(pool);
	}
}

/* Tree life, world and visibility. */

TEST_F(Node3DTest, ChildrenSlotsAndWorld) {
	Probe3D *p = make("P", root());
	Probe3D *a = make("A", p);
	Probe3D *b = make("B", p);
	Probe3D *c = make("C", p);
	EXPECT_EQ(Node3DTestAccess::children(p).size(), 3u);
	EXPECT_EQ(Node3DTestAccess::index_in_parent(c), 2u);

	// The first leaves: the last takes its slot.
	p->remove_child(a);
	EXPECT_EQ(Node3DTestAccess::index_in_parent(a), Node3D::INDEX_NONE);
	EXPECT_EQ(Node3DTestAccess::children(p)[0], c);
	EXPECT_EQ(Node3DTestAccess::index_in_parent(c), 0u);
	EXPECT_EQ(Node3DTestAccess::index_in_parent(b), 1u);

	// The world is the root viewport's.
	EXPECT_TRUE(b->is_inside_world());
	EXPECT_TRUE(b->get_world_3d().is_valid());
	EXPECT_EQ(b->get_world_3d(), root()->find_world_3d());
	capture.clear();
	EXPECT_TRUE(a->get_world_3d().is_null());
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_world()\" is true. Returning: Ref<World3D>()"), 1);
	// Without an accessibility element the update is refused.
	capture.clear();
	b->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
	EXPECT_EQ(std::count_if(capture.errors.begin(), capture.errors.end(), [](const CapturedError &p_error) {
		return p_error.file == "scene/3d/node_3d.cpp" && p_error.error == "Condition \"ae.is_null()\" is true.";
	}),
			1);
	EXPECT_EQ(a->get_gizmos().size(), 0);
	EXPECT_EQ(to_std(String(a->get_gizmos().get_typed_class_name())), "Node3DGizmo");
	memdelete(a);

	// Leaving the world: every node, the branch's root last.
	probe_3d_log.clear();
	root()->remove_child(p);
	ASSERT_EQ(probe_3d_log.size(), 3u);
	EXPECT_EQ(probe_3d_log.back(), "P:exit_world");
	EXPECT_FALSE(b->is_inside_world());
	memdelete(p);
}

TEST_F(Node3DTest, VisibilityReachesVisibleDescendantsDepthFirst) {
	Probe3D *a = make("A", root());
	Probe3D *b = make("B", a);
	Probe3D *c = make("C", b);
	Probe3D *hidden = make("H", a);
	Probe3D *under_hidden = make("U", hidden);
	hidden->hide();
	probe_3d_log.clear();

	a->hide();
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "A:visibility", "A:visibility_changed", "B:visibility", "B:visibility_changed", "C:visibility", "C:visibility_changed" }));
	EXPECT_FALSE(c->is_visible_in_tree());
	EXPECT_TRUE(c->is_visible());

	probe_3d_log.clear();
	a->set_visible(false);
	EXPECT_TRUE(probe_3d_log.empty());

	// A plain Node ends the chain.
	Node *plain = make<Node>("Plain", a);
	Probe3D *beyond = make("Beyond", plain);
	EXPECT_TRUE(beyond->is_visible_in_tree());
	EXPECT_FALSE(under_hidden->is_visible_in_tree());

	// Outside the tree nothing is sent.
	Probe3D *outside = memnew(Probe3D);
	probe_3d_log.clear();
	outside->hide();
	EXPECT_TRUE(probe_3d_log.empty());
	memdelete(outside);
}

TEST_F(Node3DTest, VisibilityParentIsInheritedOrRefused) {
	Probe3D *geometry = make("Geometry", root());
	geometry->mark_as_geometry();
	geometry->instance = RID::from_uint64(77);
	Probe3D *a = make("A", root());
	Probe3D *b = make("B", a);
	Probe3D *plain = make("Plain", root());

	a->set_visibility_parent(NodePath("../Geometry"));
	EXPECT_EQ(Node3DTestAccess::visibility_parent_instance(a), RID::from_uint64(77));
	EXPECT_EQ(Node3DTestAccess::visibility_parent_instance(b), RID::from_uint64(77));

	struct Refusal {
		const char *path;
		const char *text;
	};
	const Refusal refusals[] = {
		{ "../Missing", "Can't find visibility parent node at path: ../Missing" },
		{ ".", "The visibility parent can't be the same node." },
		{ "../Plain", "The visibility parent node must be a GeometryInstance3D, at path: ../Plain" },
	};
	for (const Refusal &r : refusals) {
		capture.clear();
		a->set_visibility_parent(NodePath(r.path));
		EXPECT_EQ(count_text(capture, r.text), 1) << r.path;
		EXPECT_EQ(Node3DTestAccess::visibility_parent_instance(a), RID::from_uint64(77)) << r.path;
		EXPECT_EQ(Node3DTestAccess::visibility_parent_instance(b), RID::from_uint64(77)) << r.path;
	}
	(void)plain;

	// Leaving the tree clears an inherited instance.
	a->remove_child(b);
	EXPECT_EQ(Node3DTestAccess::visibility_parent_instance(b), RID());
	memdelete(b);
}

TEST_F(Node3DTest, ReparentKeepsTheGlobalTransformAndRevertsComeFromTheDefault) {
	Node3D *a = make<Node3D>("A", root());
	a->set_position(Vector3(10, 0, 0));
	Node3D *b = make<Node3D>("B", root());
	b->set_transform(Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(0, 5, 0)));
	Node3D *n = make<Node3D>("N", a);
	n->set_position(Vector3(1, 2, 3));

	n->reparent(b);
	EXPECT_EQ(n->get_parent(), b);
	EXPECT_TRUE(vectors_near(n->get_global_position(), Vector3(11, 2, 3)));
	n->reparent(a, false);
	EXPECT_TRUE(vectors_near(n->get_position(), Vector3(5.5f, -1.5f, 1.5f)));

	struct Revert {
		const char *property;
		Variant value;
	};
	const Revert reverts[] = {
		{ "basis", Basis() },
		{ "scale", Vector3(1, 1, 1) },
		{ "quaternion", Quaternion() },
		{ "rotation", Vector3() },
		{ "position", Vector3() },
	};
	for (const Revert &r : reverts) {
		EXPECT_TRUE(n->property_can_revert(r.property)) << r.property;
		EXPECT_EQ(n->property_get_revert(r.property), r.value) << r.property;
	}
	EXPECT_FALSE(n->property_can_revert("transform"));
	EXPECT_FALSE(n->property_can_revert("visible"));
}

TEST_F(Node3DTest, FreedWhileInTheTreeLeavesNoThreeDimensionalLinks) {
	Probe3D *p = make("P", root());
	Probe3D *a = make("A", p);
	Probe3D *n = make("N", p);
	Probe3D *c = make("C", n);
	n->set_notify_transform(true);
	n->set_position(Vector3(1, 0, 0));
	ASSERT_TRUE(n->is_in_transform_change_list());

	// Freed while in the tree: the node leaves it first, through its own exit.
	capture.clear();
	memdelete(n);
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.texts());
	// The parent's array and the remaining sibling's slot are consistent.
	ASSERT_EQ(Node3DTestAccess::children(p).size(), 1u);
	EXPECT_EQ(Node3DTestAccess::children(p)[0], a);
	EXPECT_EQ(Node3DTestAccess::index_in_parent(a), 0u);
	(void)c;
	probe_3d_log.clear();
	p->set_notify_transform(true);
	p->set_position(Vector3(0, 1, 0));
	tree->flush_transform_changes();
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "P:transform" }));
}
