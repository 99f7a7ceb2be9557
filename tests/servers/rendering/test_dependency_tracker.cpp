// Resource dependency tracking: links made by re-declaration, change and
// deletion notices, and callbacks that change the links while a notice runs.

#include "servers/rendering/storage/utilities.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One dependent object with its tracker, recording what it hears.
struct DepOwner {
	DependencyTracker tracker;
	std::vector<Dependency::DependencyChangedNotification> changes;
	std::vector<RID> deletions;
	// Optional action run from inside a callback.
	std::function<void(DepOwner &)> on_notice;

	static void changed(Dependency::DependencyChangedNotification p_notification, DependencyTracker *p_tracker) {
		DepOwner *owner = static_cast<DepOwner *>(p_tracker->userdata);
		owner->changes.push_back(p_notification);
		if (owner->on_notice) {
			owner->on_notice(*owner);
		}
	}
	static void deleted(const RID &p_rid, DependencyTracker *p_tracker) {
		DepOwner *owner = static_cast<DepOwner *>(p_tracker->userdata);
		owner->deletions.push_back(p_rid);
		if (owner->on_notice) {
			owner->on_notice(*owner);
		}
	}

	DepOwner() {
		tracker.userdata = this;
		tracker.changed_callback = changed;
		tracker.deleted_callback = deleted;
	}

	// Declares exactly these dependencies.
	void declare(std::initializer_list<Dependency *> p_dependencies) {
		tracker.update_begin();
		for (Dependency *d : p_dependencies) {
			tracker.update_dependency(d);
		}
		tracker.update_end();
	}
};

bool dep_linked(const Dependency &p_dependency, DepOwner &p_owner) {
	const bool forward = p_dependency.get_instances().has(&p_owner.tracker);
	const bool backward = p_owner.tracker.dependencies.has(const_cast<Dependency *>(&p_dependency));
	EXPECT_EQ(forward, backward) << "the two sides of a link disagree";
	return forward && backward;
}

TEST(DependencyTrackerTest, RedeclarationKeepsExactlyTheDeclaredLinks) {
	ErrorCapture errors;
	Dependency a, b, c;
	DepOwner owner;

	owner.declare({ &a, &b, &b });
	EXPECT_TRUE(dep_linked(a, owner));
	EXPECT_TRUE(dep_linked(b, owner));
	EXPECT_EQ(b.get_instances().size(), 1u);
	EXPECT_EQ(owner.tracker.dependencies.size(), 2u);

	// The next declaration drops a and adds c.
	owner.declare({ &b, &c });
	EXPECT_FALSE(dep_linked(a, owner));
	EXPECT_TRUE(dep_linked(b, owner));
	EXPECT_TRUE(dep_linked(c, owner));
	EXPECT_EQ(b.get_instances().get(&owner.tracker), owner.tracker.instance_version);

	// Declaring nothing leaves no link on either side.
	owner.declare({});
	EXPECT_TRUE(owner.tracker.dependencies.is_empty());
	EXPECT_TRUE(b.get_instances().is_empty());
	EXPECT_TRUE(c.get_instances().is_empty());
	EXPECT_TRUE(errors.errors.empty());
}

TEST(DependencyTrackerTest, NoticesReachEveryTrackerAndDeletionUnlinksThem) {
	ErrorCapture errors;
	Dependency mesh;
	DepOwner first, second, third;
	third.tracker.changed_callback = nullptr;
	for (DepOwner *o : { &first, &second, &third }) {
		o->declare({ &mesh });
	}

	mesh.changed_notify(Dependency::DEPENDENCY_CHANGED_MESH);
	EXPECT_EQ(first.changes, std::vector<Dependency::DependencyChangedNotification>{ Dependency::DEPENDENCY_CHANGED_MESH });
	EXPECT_EQ(second.changes.size(), 1u);
	EXPECT_TRUE(third.changes.empty());

	const RID rid = RID::from_uint64(42);
	mesh.deleted_notify(rid);
	for (DepOwner *o : { &first, &second, &third }) {
		EXPECT_EQ(o->deletions, std::vector<RID>{ rid });
		EXPECT_FALSE(dep_linked(mesh, *o));
	}
	EXPECT_TRUE(mesh.get_instances().is_empty());

	// With nobody listening a notice does nothing.
	mesh.changed_notify(Dependency::DEPENDENCY_CHANGED_AABB);
	EXPECT_EQ(first.changes.size(), 1u);
	EXPECT_TRUE(errors.errors.empty());
}

TEST(DependencyTrackerTest, CallbacksMayChangeTheLinksDuringANotice) {
	ErrorCapture errors;
	Dependency shared, other;
	DepOwner first, second;
	first.declare({ &shared });
	second.declare({ &shared });

	// The first tracker to hear the notice re-declares both owners without
	// the shared dependency; the other must not be called after it left.
	int calls = 0;
	auto leave_all = [&](DepOwner &) {
		calls++;
		first.declare({ &other });
		second.declare({ &other });
	};
	first.on_notice = leave_all;
	second.on_notice = leave_all;

	shared.changed_notify(Dependency::DEPENDENCY_CHANGED_MATERIAL);
	EXPECT_EQ(calls, 1);
	EXPECT_TRUE(shared.get_instances().is_empty());
	EXPECT_TRUE(dep_linked(other, first));

	// The same during a deletion notice.
	first.declare({ &shared });
	second.declare({ &shared });
	calls = 0;
	shared.deleted_notify(RID::from_uint64(7));
	EXPECT_EQ(calls, 1);
	EXPECT_TRUE(shared.get_instances().is_empty());
	EXPECT_FALSE(dep_linked(shared, first));
	EXPECT_FALSE(dep_linked(shared, second));
	EXPECT_TRUE(errors.errors.empty());
}

TEST(DependencyTrackerTest, NeitherSideKeepsAPointerToADestroyedPartner) {
	ErrorCapture errors;
	Dependency kept;
	{
		DepOwner gone;
		gone.declare({ &kept });
	}
	EXPECT_TRUE(kept.get_instances().is_empty());

	DepOwner owner;
	{
		Dependency gone;
		owner.declare({ &gone });
	}
	EXPECT_TRUE(owner.tracker.dependencies.is_empty());
	owner.declare({});
	EXPECT_TRUE(errors.errors.empty());
}

TEST(DependencyTrackerTest, ABrokenLinkIsReportedAndSkipped) {
	ErrorCapture errors;
	Dependency a, b;
	DepOwner owner;
	// A link known to the tracker only.
	owner.tracker.dependencies.insert(&a);
	owner.tracker.update_begin();
	owner.tracker.update_dependency(&b);
	owner.tracker.update_end();
	EXPECT_EQ(count_text(errors, "Condition \"!F\" is true. Continuing."), 1);
	EXPECT_TRUE(dep_linked(b, owner));
	owner.tracker.dependencies.erase(&a);
}

} // namespace
