#include "core/templates/self_list.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Owner {
	int id = 0;
	SelfList<Owner> link;
	explicit Owner(int p_id) :
			id(p_id), link(this) {}
};

std::vector<int> ids(const SelfList<Owner>::List &p_list) {
	std::vector<int> r;
	for (const SelfList<Owner> *e = p_list.first(); e; e = e->next()) {
		r.push_back(e->self()->id);
	}
	// The backward links agree with the forward ones.
	std::vector<int> backwards;
	for (const SelfList<Owner> *e = p_list.last(); e; e = e->prev()) {
		backwards.insert(backwards.begin(), e->self()->id);
	}
	EXPECT_EQ(r, backwards);
	return r;
}

} // namespace

TEST(SelfList, LinkingAndUnlinking) {
	Owner a(1), b(2), c(3), d(4);
	SelfList<Owner>::List list;
	list.add(&a.link);
	list.add(&b.link); // Front.
	list.add_last(&c.link);
	list.add_last(&d.link);
	EXPECT_EQ(ids(list), (std::vector<int>{ 2, 1, 3, 4 }));
	EXPECT_TRUE(a.link.in_list());

	struct Case {
		Owner *remove;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ &a, { 2, 3, 4 } }, // Middle.
		{ &b, { 3, 4 } }, // First.
		{ &d, { 3 } }, // Last.
		{ &c, {} }, // Only.
	};
	for (const Case &cs : cases) {
		list.remove(&cs.remove->link);
		EXPECT_EQ(ids(list), cs.expected);
		EXPECT_FALSE(cs.remove->link.in_list());
		EXPECT_EQ(cs.remove->link.next(), nullptr);
		EXPECT_EQ(cs.remove->link.prev(), nullptr);
	}
	EXPECT_EQ(list.first(), nullptr);
	EXPECT_EQ(list.last(), nullptr);
	list.add(&c.link); // A removed node can be linked again.
	EXPECT_EQ(ids(list), (std::vector<int>{ 3 }));
}

TEST(SelfList, RefusalsLeaveEverythingInPlace) {
	ErrorCapture capture;
	Owner a(1), b(2);
	SelfList<Owner>::List list;
	SelfList<Owner>::List other;
	list.add(&a.link);
	other.add(&b.link);

	list.add(&a.link);
	other.add_last(&a.link);
	list.remove(&b.link);
	Owner loose(3);
	list.remove(&loose.link);

	ASSERT_EQ(capture.errors.size(), 4u);
	const char *expected_errors[] = { "Condition \"p_elem->_root\" is true.", "Condition \"p_elem->_root\" is true.", "Condition \"p_elem->_root != this\" is true.", "Condition \"p_elem->_root != this\" is true." };
	const char *expected_functions[] = { "add", "add_last", "remove", "remove" };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(capture.errors[i].error, expected_errors[i]);
		EXPECT_EQ(capture.errors[i].function, expected_functions[i]);
		EXPECT_EQ(capture.errors[i].file, "core/templates/self_list.h");
	}
	EXPECT_EQ(capture.errors[2].line, 80);
	EXPECT_EQ(ids(list), (std::vector<int>{ 1 }));
	EXPECT_EQ(ids(other), (std::vector<int>{ 2 }));
	EXPECT_FALSE(loose.link.in_list());
}

TEST(SelfList, DestructionUnlinks) {
	SelfList<Owner>::List list;
	auto a = std::make_unique<Owner>(1);
	auto b = std::make_unique<Owner>(2);
	auto c = std::make_unique<Owner>(3);
	list.add_last(&a->link);
	list.add_last(&b->link);
	list.add_last(&c->link);
	b.reset();
	EXPECT_EQ(ids(list), (std::vector<int>{ 1, 3 }));
	a.reset();
	c.reset();
	EXPECT_EQ(list.first(), nullptr);

	// A list that goes first leaves its nodes unlinked, not pointing at it.
	Owner survivor(4);
	{
		SelfList<Owner>::List short_lived;
		short_lived.add(&survivor.link);
	}
	EXPECT_FALSE(survivor.link.in_list());
}
