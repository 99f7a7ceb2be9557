#include "core/string/node_path.h"

#include "core/templates/hashfuncs.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace {

std::string names_of(const Vector<StringName> &p_names) {
	std::string out;
	for (int64_t i = 0; i < p_names.size(); i++) {
		out += (i ? "," : "") + to_std(p_names[i]);
	}
	return out;
}

} // namespace

TEST(NodePath, ParsesNamesAndSubnames) {
	struct Case {
		const char *text;
		bool empty;
		bool absolute;
		const char *names;
		const char *subnames;
		const char *text_form;
	};
	const Case cases[] = {
		{ "", true, false, "", "", "" },
		{ ":", true, false, "", "", "" },
		{ "/", false, true, "", "", "/" },
		{ "a//b/", false, false, "a,b", "", "a/b" },
		{ "a:", false, false, "a", "", "a" },
		{ ":x:y", false, false, "", "x,y", ":x:y" },
		{ "/root/Player:position:x", false, true, "root,Player", "position,x", "/root/Player:position:x" },
		{ "./a/../b", false, false, ".,a,..,b", "", "./a/../b" },
		{ "a\\b", false, false, "a\\b", "", "a\\b" },
		{ "/:x", false, true, "", "x", "/:x" },
		{ "a/b:c/d:", false, false, "a,b", "c/d", "a/b:c/d" },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		const NodePath np{ String(c.text) };
		EXPECT_EQ(np.is_empty(), c.empty) << c.text;
		EXPECT_EQ(np.is_absolute(), c.absolute) << c.text;
		EXPECT_EQ(names_of(np.get_names()), c.names) << c.text;
		EXPECT_EQ(names_of(np.get_subnames()), c.subnames) << c.text;
		EXPECT_EQ(np.get_name_count(), (int)np.get_names().size()) << c.text;
		EXPECT_EQ(to_std(np), c.text_form) << c.text;
	}
	EXPECT_TRUE(capture.errors.empty());

	// An empty sub-name anywhere but at the very end is refused.
	for (const char *bad : { "a::b", "a:b::", "::" }) {
		capture.clear();
		EXPECT_TRUE(NodePath(bad).is_empty()) << bad;
		ASSERT_EQ(capture.errors.size(), 1u) << bad;
		EXPECT_EQ(capture.errors[0].error, "Method/function failed.");
		EXPECT_EQ(capture.errors[0].message, std::string("Invalid NodePath '") + bad + "'.");
		EXPECT_EQ(capture.errors[0].function, "NodePath");
		EXPECT_EQ(capture.errors[0].file, "core/string/node_path.cpp");
	}
}

TEST(NodePath, ElementQueriesReportBadAccess) {
	ErrorCapture capture;
	const NodePath np("a/b:c");
	EXPECT_EQ(np.get_name(1), StringName("b"));
	EXPECT_EQ(np.get_subname(0), StringName("c"));
	EXPECT_EQ(np.get_concatenated_names(), StringName("a/b"));
	EXPECT_EQ(np.get_concatenated_subnames(), StringName("c"));
	EXPECT_EQ(NodePath(":x").get_concatenated_names(), StringName());
	EXPECT_TRUE(capture.errors.empty());

	const NodePath empty;
	EXPECT_EQ(np.get_name(5), StringName());
	EXPECT_EQ(np.get_subname(-1), StringName());
	EXPECT_EQ(empty.get_name(0), StringName());
	EXPECT_EQ(empty.get_concatenated_subnames(), StringName());
	EXPECT_EQ(empty.get_name_count(), 0);
	EXPECT_TRUE(empty.get_subnames().is_empty());
	ASSERT_EQ(capture.errors.size(), 4u);
	EXPECT_EQ(capture.errors[0].error, "Index p_idx = 5 is out of bounds (data->path.size() = 2).");
	EXPECT_EQ(capture.errors[0].function, "get_name");
	EXPECT_EQ(capture.errors[1].error, "Index p_idx = -1 is out of bounds (data->subpath.size() = 1).");
	EXPECT_EQ(capture.errors[2].error, "Parameter \"data\" is null.");
	EXPECT_EQ(capture.errors[2].function, "get_name");
	EXPECT_EQ(capture.errors[3].function, "get_concatenated_subnames");
}

TEST(NodePath, EqualityAndHash) {
	const NodePath abs_path("/root/a");
	const NodePath rel_path("root/a");
	const NodePath rel_again("root/a");
	EXPECT_NE(abs_path, rel_path);
	EXPECT_NE(abs_path.hash(), rel_path.hash());
	EXPECT_EQ(rel_path, rel_again);
	EXPECT_EQ(rel_path.hash(), rel_again.hash());
	EXPECT_EQ(NodePath(), NodePath(""));
	EXPECT_NE(NodePath(), rel_path);
	EXPECT_EQ(NodePath().hash(), 0u);

	// The hash mixes the two concatenated names' hashes; relative paths are inverted.
	const uint64_t a = String("root/a").hash();
	const uint64_t b = 5381;
	EXPECT_EQ(abs_path.hash(), hash_one_uint64((a << 32) | b));
	EXPECT_EQ(rel_path.hash(), hash_one_uint64((a << 32) | b) ^ 0xFFFFFFFF);

	// Paths that differ only after the names, with and without cached hashes.
	const NodePath with_sub("root/a:x");
	const NodePath other_sub("root/a:y");
	EXPECT_NE(with_sub, other_sub);
	with_sub.hash();
	EXPECT_NE(with_sub, rel_path);
	EXPECT_EQ(with_sub, NodePath("root/a:x"));
	EXPECT_NE(NodePath("a/b"), NodePath("a/c"));

	// Copies share and compare equal.
	NodePath copy = with_sub;
	EXPECT_EQ(copy, with_sub);
	copy = copy;
	EXPECT_EQ(to_std(copy), "root/a:x");
}

TEST(NodePath, DerivedPaths) {
	ErrorCapture capture;
	struct SliceCase {
		const char *path;
		int begin;
		int end;
		const char *result;
		bool absolute;
	};
	const SliceCase slices[] = {
		{ "/a/b:c", 0, 2, "/a/b", true },
		{ "/a/b:c", 1, INT32_MAX, "b:c", false },
		{ "/a/b:c", -1, INT32_MAX, ":c", false },
		{ "/a/b:c", 0, INT32_MAX, "/a/b:c", true },
		{ "/a/b:c", -100, 100, "/a/b:c", true },
		{ "a/b:c:d", 1, -1, "b:c", false },
		{ "", 0, INT32_MAX, "", false },
	};
	for (const SliceCase &c : slices) {
		const NodePath s = NodePath(c.path).slice(c.begin, c.end);
		EXPECT_EQ(to_std(s), c.result) << c.path << " " << c.begin << ".." << c.end;
		EXPECT_EQ(s.is_absolute(), c.absolute) << c.path << " " << c.begin << ".." << c.end;
	}
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_TRUE(NodePath("/a/b:c").slice(2, 1).is_empty());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"begin > end\" is true. Returning: result");
	capture.clear();

	struct RelCase {
		const char *from;
		const char *to;
		const char *result;
	};
	const RelCase rels[] = {
		{ "/root/a/b", "/root/c", "../../c" },
		{ "/root/a", "/root/a", "." },
		{ "/root/a", "/root/b:x", "../b:x" },
		{ "/", "/root", "root" },
	};
	for (const RelCase &c : rels) {
		const NodePath rel = NodePath(c.from).rel_path_to(NodePath(c.to));
		EXPECT_EQ(to_std(rel), c.result) << c.from << " -> " << c.to;
		EXPECT_FALSE(rel.is_absolute());
	}
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_TRUE(NodePath("root/a").rel_path_to(NodePath("/root")).is_empty());
	EXPECT_TRUE(NodePath().rel_path_to(NodePath("/root")).is_empty());
	EXPECT_TRUE(NodePath("/root").rel_path_to(NodePath("a")).is_empty());
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!is_absolute()\" is true. Returning: NodePath()");
	EXPECT_EQ(capture.errors[0].function, "rel_path_to");
	EXPECT_EQ(capture.errors[2].error, "Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()");

	const NodePath prop = NodePath("/root/Player:position:x").get_as_property_path();
	EXPECT_EQ(to_std(prop), ":root/Player:position:x");
	EXPECT_EQ(prop.get_subname_count(), 3);
	EXPECT_EQ(to_std(NodePath(":x").get_as_property_path()), ":x");
	EXPECT_TRUE(NodePath().get_as_property_path().is_empty());
}

TEST(NodePath, SimplifyAndPrependPeriod) {
	struct Case {
		const char *path;
		const char *simplified;
	};
	const Case cases[] = {
		{ "a/./b", "a/b" },
		{ "a/b/../c", "a/c" },
		{ "a/..", "." },
		{ "../../a", "../../a" },
		{ "./a", "a" },
		{ ".", "." },
		{ "..", ".." },
		{ "a/b/../../..", ".." },
		{ "/root/../x:y", "/x:y" },
		{ "a/./../b", "b" },
		{ ":x", ":x" },
	};
	for (const Case &c : cases) {
		const NodePath source(c.path);
		const NodePath result = source.simplified();
		EXPECT_EQ(to_std(result), c.simplified) << c.path;
		EXPECT_EQ(result, NodePath(c.simplified)) << c.path;
		// The source keeps its own block.
		EXPECT_EQ(to_std(source), c.path) << c.path;
	}

	// Caches filled before a change are recomputed after it.
	NodePath np("a/./b");
	const NodePath shared = np;
	const uint32_t before = np.hash();
	EXPECT_EQ(np.get_concatenated_names(), StringName("a/./b"));
	np.simplify();
	EXPECT_EQ(np.get_concatenated_names(), StringName("a/b"));
	EXPECT_EQ(np.hash(), NodePath("a/b").hash());
	EXPECT_EQ(shared.hash(), before);
	EXPECT_EQ(to_std(shared), "a/./b");

	np.prepend_period();
	EXPECT_EQ(to_std(np), "./a/b");
	EXPECT_EQ(np.hash(), NodePath("./a/b").hash());
	np.prepend_period();
	EXPECT_EQ(to_std(np), "./a/b");
	for (const char *unchanged : { "", ":x", "./x" }) {
		NodePath p(unchanged);
		p.prepend_period();
		EXPECT_EQ(to_std(p), unchanged);
	}
}

TEST(NodePath, ThreadsReadOneSharedPath) {
	constexpr int THREADS = 8;
	constexpr int PATHS = 64;
	// Fresh blocks with empty caches, filled by whichever thread comes first.
	std::vector<NodePath> paths;
	std::vector<NodePath> expected;
	for (int i = 0; i < PATHS; i++) {
		const String text = "/root/n" + String::num_int64(i) + "/child:prop:sub" + String::num_int64(i);
		paths.push_back(NodePath(text));
		expected.push_back(NodePath(text));
	}
	std::vector<uint32_t> hashes;
	for (const NodePath &p : expected) {
		hashes.push_back(p.hash());
	}

	std::atomic<int> mismatches = 0;
	std::latch start(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			start.arrive_and_wait();
			for (int k = 0; k < PATHS; k++) {
				const int i = (k + t * 7) % PATHS;
				const NodePath copy = paths[i];
				if (copy.hash() != hashes[i] || !(copy == expected[i])) {
					mismatches++;
				}
				if (String(copy.get_concatenated_names()) != "root/n" + String::num_int64(i) + "/child") {
					mismatches++;
				}
				if (String(paths[i].get_concatenated_subnames()) != "prop:sub" + String::num_int64(i)) {
					mismatches++;
				}
				if (String(copy) != String(expected[i])) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
}
