#include "core/templates/rb_map.h"

#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

struct Greater {
	bool operator()(int p_a, int p_b) const { return p_a > p_b; }
};

template <typename M>
std::vector<std::pair<int, int>> items(const M &p_map) {
	std::vector<std::pair<int, int>> r;
	for (const auto &kv : p_map) {
		r.emplace_back(kv.key, kv.value);
	}
	return r;
}

} // namespace

TEST(RBMap, RandomOperationsMatchStdMap) {
	std::mt19937 rng(31337);
	RBMap<int, int> map;
	std::map<int, int> expected;
	std::map<int, RBMap<int, int>::Element *> addresses;
	for (int step = 0; step < 20000; step++) {
		const int key = (int)(rng() % 500);
		switch (rng() % 4) {
			case 0: {
				RBMap<int, int>::Element *e = map.insert(key, step);
				expected[key] = step;
				if (addresses.count(key)) {
					ASSERT_EQ(addresses[key], e); // Replacing keeps the element.
				}
				addresses[key] = e;
			} break;
			case 1: {
				const bool had = expected.erase(key) > 0;
				EXPECT_EQ(map.erase(key), had);
				addresses.erase(key);
			} break;
			case 2: {
				map[key] += 1;
				expected[key] += 1;
				addresses[key] = map.find(key);
			} break;
			case 3: {
				const RBMap<int, int>::Element *closest = map.find_closest(key);
				auto it = expected.upper_bound(key);
				if (it == expected.begin()) {
					EXPECT_EQ(closest, nullptr);
				} else {
					--it;
					ASSERT_NE(closest, nullptr);
					EXPECT_EQ(closest->key(), it->first);
				}
				EXPECT_EQ(map.has(key), expected.count(key) == 1);
			} break;
		}
		ASSERT_EQ(map.size(), (int)expected.size());
	}
	const std::vector<std::pair<int, int>> expected_items(expected.begin(), expected.end());
	EXPECT_EQ(items(map), expected_items);
	// Elements never moved while other keys came and went.
	for (const auto &[key, element] : addresses) {
		EXPECT_EQ(element->key(), key);
		EXPECT_EQ(element->value(), expected[key]);
	}
	// Walking backwards from the back gives the reverse order.
	std::vector<int> backwards;
	for (const RBMap<int, int>::Element *e = map.back(); e; e = e->prev()) {
		backwards.push_back(e->key());
	}
	std::vector<int> keys;
	for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
		keys.push_back(it->first);
	}
	EXPECT_EQ(backwards, keys);
}

TEST(RBMap, SubscriptInsertsDefaultsAndCopiesAreDeep) {
	RBMap<String, int> names;
	EXPECT_TRUE(names.is_empty());
	EXPECT_EQ(names.front(), nullptr);
	EXPECT_EQ(names.find("x"), nullptr);
	EXPECT_EQ(names["b"], 0);
	names["a"] = 1;
	names.insert("c", 3);
	names.insert("c", 4); // An equal key replaces the value.
	EXPECT_EQ(names.size(), 3);
	EXPECT_EQ(to_std(names.front()->key()), "a");
	EXPECT_EQ(to_std(names.back()->key()), "c");
	EXPECT_EQ(names.back()->value(), 4);

	RBMap<String, int> copy = names;
	copy["a"] = 100;
	copy.erase("b");
	EXPECT_EQ(names["a"], 1);
	EXPECT_TRUE(names.has("b"));
	EXPECT_EQ(copy.size(), 2);

	RBMap<String, int> moved = std::move(copy);
	EXPECT_EQ(moved.size(), 2);
	EXPECT_TRUE(copy.is_empty());
	names.clear();
	EXPECT_TRUE(names.is_empty());
	EXPECT_EQ(names.size(), 0);
}

TEST(RBMap, CallerOrdering) {
	RBMap<int, int, Greater> map;
	for (int k : { 3, 9, 1, 7 }) {
		map[k] = k * 10;
	}
	EXPECT_EQ(items(map), (std::vector<std::pair<int, int>>{ { 9, 90 }, { 7, 70 }, { 3, 30 }, { 1, 10 } }));
	// "Not above" follows the given order: the last element that does not come after the key.
	EXPECT_EQ(map.find_closest(5)->key(), 7);
	EXPECT_EQ(map.find_closest(10), nullptr);
}

namespace {

// A bare node with a key, to check the tree's shape after every operation.
struct KeyNode : RBTree::Node {
	int key = 0;
};

// Black height of the subtree, or -1 when a rule is broken.
int check_subtree(const RBTree::Node *p_node, const RBTree::Node *p_parent) {
	if (p_node == nullptr) {
		return 1;
	}
	if (p_node->parent != p_parent) {
		return -1;
	}
	if (p_node->red && ((p_node->left && p_node->left->red) || (p_node->right && p_node->right->red))) {
		return -1; // A red node with a red child.
	}
	const int key = static_cast<const KeyNode *>(p_node)->key;
	if ((p_node->left && static_cast<const KeyNode *>(p_node->left)->key >= key) || (p_node->right && static_cast<const KeyNode *>(p_node->right)->key <= key)) {
		return -1;
	}
	const int left = check_subtree(p_node->left, p_node);
	const int right = check_subtree(p_node->right, p_node);
	if (left < 0 || left != right) {
		return -1;
	}
	return left + (p_node->red ? 0 : 1);
}

} // namespace

TEST(RBTree, StaysBalancedUnderRandomInsertAndErase) {
	std::mt19937 rng(4);
	std::vector<KeyNode> nodes(2000);
	std::vector<bool> linked(nodes.size(), false);
	RBTree::Node *root = nullptr;
	int count = 0;
	for (int step = 0; step < 20000; step++) {
		const size_t i = rng() % nodes.size();
		if (!linked[i]) {
			nodes[i] = KeyNode();
			nodes[i].key = (int)i;
			RBTree::Node *parent = nullptr;
			RBTree::Node **link = &root;
			while (*link) {
				parent = *link;
				link = static_cast<KeyNode *>(parent)->key > (int)i ? &parent->left : &parent->right;
			}
			nodes[i].parent = parent;
			*link = &nodes[i];
			RBTree::insert_fixup(root, &nodes[i]);
			count++;
		} else {
			RBTree::erase(root, &nodes[i]);
			count--;
		}
		linked[i] = !linked[i];
		ASSERT_FALSE(root && root->red);
		const int black_height = check_subtree(root, nullptr);
		ASSERT_GT(black_height, 0) << step;
	}
	// In-order walk visits the linked keys ascending.
	int seen = 0;
	int last = -1;
	for (const RBTree::Node *n = RBTree::first(root); n; n = RBTree::next(n)) {
		const int key = static_cast<const KeyNode *>(n)->key;
		EXPECT_GT(key, last);
		EXPECT_TRUE(linked[key]);
		last = key;
		seen++;
	}
	EXPECT_EQ(seen, count);
}
