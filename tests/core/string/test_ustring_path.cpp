// Path splitting, joining, normalising, relative paths and file-name checks.

#include "core/string/ustring.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct PathCase {
	const char *input;
	const char *expected;
};

TEST(StringPath, SimplifyPath) {
	const PathCase cases[] = {
		{ "a/./b/../c", "a/c" },
		{ "../a", "../a" },
		{ "a/../../b", "../b" },
		{ "/../a", "/a" },
		{ "/a/../../b", "/b" },
		{ "user://../a", "user://a" },
		// Kept visible under "res://": refusing such a path is the job of the
		// layer that maps resource paths to the disk.
		{ "res://../a", "res://../a" },
		{ "res://a/../../b", "res://../b" },
		{ "C:/x/../y", "C:/y" },
		{ "C:\\x\\..\\y", "C:/y" },
		{ "//server/share/../x", "//server/x" },
		{ "\\\\server\\share\\x", "\\\\server/share/x" },
		{ "a//b", "a/b" },
		{ "a////b///c", "a/b/c" },
		{ "a/..", "" },
		{ "a/b/", "a/b" },
		{ "./a/.", "a" },
		{ "a\\b/c", "a/b/c" },
		{ "/", "/" },
		{ "", "" },
		{ "a/b:/c/../d", "a/b:/d" },
		{ "x+y://a/../b", "x+y:/b" },
	};
	for (const PathCase &c : cases) {
		EXPECT_EQ(to_std(String(c.input).simplify_path()), c.expected) << c.input;
	}
}

TEST(StringPath, BaseDirFileExtensionBasename) {
	struct Case {
		const char *path;
		const char *base_dir;
		const char *file;
		const char *extension;
		const char *basename;
	} cases[] = {
		{ "res://a/b.png", "res://a", "b.png", "png", "res://a/b" },
		{ "res://b.png", "res://", "b.png", "png", "res://b" },
		{ "/a", "/", "a", "", "/a" },
		{ "a/b", "a", "b", "", "a/b" },
		{ "b", "", "b", "", "b" },
		{ "C:/a/b", "C:/a", "b", "", "C:/a/b" },
		{ "C:\\a\\b.c", "C:\\a", "b.c", "c", "C:\\a\\b" },
		{ "//server/share/dir/file", "//server/share/dir", "file", "", "//server/share/dir/file" },
		{ "//server/share/file", "//server/share/", "file", "", "//server/share/file" },
		{ "//server", "//server", "server", "", "//server" },
		{ "archive.tar.gz", "", "archive.tar.gz", "gz", "archive.tar" },
		{ ".hidden", "", ".hidden", "hidden", "" },
		{ "a.b/c", "a.b", "c", "", "a.b/c" },
		{ "dir/", "dir", "", "", "dir/" },
		{ "a/b\\c", "a/b", "c", "", "a/b\\c" },
		{ "a\\b/c", "a\\b", "c", "", "a\\b/c" },
		{ "", "", "", "", "" },
	};
	for (const Case &c : cases) {
		const String p = c.path;
		SCOPED_TRACE(c.path);
		EXPECT_EQ(to_std(p.get_base_dir()), c.base_dir);
		EXPECT_EQ(to_std(p.get_file()), c.file);
		EXPECT_EQ(to_std(p.get_extension()), c.extension);
		EXPECT_EQ(to_std(p.get_basename()), c.basename);
	}
}

TEST(StringPath, AbsoluteRelativeAndResourceFile) {
	struct Case {
		const char *path;
		bool absolute;
		bool resource_file;
	} cases[] = {
		{ "res://x", true, true },
		{ "res://a.ovres::1", true, false },
		{ "user://x", true, false },
		{ "C:/x", true, false },
		{ "C:\\x", true, false },
		{ "/x", true, false },
		{ "\\x", true, false },
		{ "x:y", false, false },
		{ "a/b:/c", true, false },
		{ "a/b", false, false },
		{ "", false, false },
	};
	for (const Case &c : cases) {
		const String p = c.path;
		EXPECT_EQ(p.is_absolute_path(), c.absolute) << c.path;
		EXPECT_EQ(p.is_relative_path(), !c.absolute) << c.path;
		EXPECT_EQ(p.is_resource_file(), c.resource_file) << c.path;
	}
}

TEST(StringPath, PathJoin) {
	const struct {
		const char *base;
		const char *file;
		const char *expected;
	} cases[] = {
		{ "", "x", "x" },
		{ "a", "b", "a/b" },
		{ "a/", "b", "a/b" },
		{ "a", "/b", "a/b" },
		{ "a/", "/b", "a//b" },
		{ "a", "", "a/" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(to_std(String(c.base).path_join(c.file)), c.expected) << c.base << " + " << c.file;
	}
}

TEST(StringPath, RelativePathTo) {
	const struct {
		const char *from;
		const char *to;
		const char *expected;
	} cases[] = {
		{ "/a/b", "/a/c", "../c/" },
		{ "/a", "/a", "./" },
		{ "/a/b/c", "/a", "../../" },
		{ "/a", "/a/b/c", "b/c/" },
		{ "res://x", "user://y", "user://y" },
		{ "res://x/y", "res://x/z/w", "../z/w/" },
		{ "user://a", "user://a/b", "b/" },
		{ "C:\\a\\b", "C:/a/c", "../c/" },
		{ "C:/a", "D:/a", "D:/a" },
		{ "a/b", "a/c", "../c/" },
		// From or to the root itself.
		{ "res://", "res://a/b", "a/b/" },
		{ "res://a/b", "res://", "../../" },
		{ "/", "/a", "a/" },
		{ "/", "/", "./" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(to_std(String(c.from).relative_path_to(c.to)), c.expected) << c.from << " -> " << c.to;
	}
}

TEST(StringPath, RelativePathToFile) {
	const struct {
		const char *from;
		const char *to;
		const char *expected;
	} cases[] = {
		{ "/a/b", "/a/c/f.txt", "../c/f.txt" },
		{ "res://", "res://d/f.png", "d/f.png" },
		{ "res://d", "res://d/f.png", "./f.png" },
		{ "C:/a", "D:/b/f", "D:/b/f" },
		{ "/a", "/a\\b\\f", "b/f" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(to_std(String(c.from).relative_path_to_file(c.to)), c.expected) << c.from << " -> " << c.to;
	}
}

TEST(StringPath, FileNames) {
	const struct {
		const char *name;
		bool valid;
		const char *validated;
	} cases[] = {
		{ "a.txt", true, "a.txt" },
		{ " a.txt", false, "a.txt" },
		{ " a:b?.txt\t", false, "a_b_.txt" },
		{ ":/\\?*\"|%<>", false, "__________" },
		{ "", false, "_" },
		{ " \t\n", false, "_" },
		// Directory names and control characters never make a file name.
		{ ".", false, "_" },
		{ "..", false, "__" },
		{ " .. ", false, "__" },
		{ "...", true, "..." },
		{ "a\x01" "b", false, "a_b" },
		{ "a\nb", false, "a_b" },
		{ "caf\xe9", true, "caf\xe9" },
	};
	for (const auto &c : cases) {
		const String name = c.name;
		EXPECT_EQ(name.is_valid_filename(), c.valid) << c.name;
		EXPECT_EQ(name.validate_filename(), String(c.validated)) << c.name;
	}
	const String ok = "ok.txt";
	EXPECT_EQ(ok.validate_filename().ptr(), ok.ptr()) << "a valid name is returned as is";
}

// Whatever the input, the repaired name passes the check.
TEST(StringPath, ValidateFilenameGivesValidNames) {
	std::mt19937 rng(1234);
	const char32_t alphabet[] = { 'a', '.', ' ', '\t', 1, 31, ':', '/', '\\', '?', '*', '"', '|', '%', '<', '>', 0xe9, 0x4e2d, 127 };
	for (int iter = 0; iter < 2000; iter++) {
		String s;
		const int len = rng() % 6;
		for (int i = 0; i < len; i++) {
			s += alphabet[rng() % (sizeof(alphabet) / sizeof(alphabet[0]))];
		}
		const String v = s.validate_filename();
		EXPECT_TRUE(v.is_valid_filename()) << to_std(s) << " -> " << to_std(v);
		if (s.is_valid_filename()) {
			EXPECT_EQ(v, s) << to_std(s);
		}
	}
}

} // namespace
