// Rewriting binary resource files in place: the paths of referenced files
// and the unique id in the header.

#include "core/io/resource_format_binary.h"

#include "tests/core/io/binary_resource_oracle.h"
#include "tests/core/io/binary_resource_test_fixture.h"

#include <gtest/gtest.h>

class BinaryRewriteTest : public BinaryResourceFixture {
protected:
	// Two referenced files and a file that uses both, saved with p_flags.
	void make_files(uint32_t p_flags, const String &p_user = "res://user.res") {
		for (const char *name : { "a", "c", "bb" }) {
			Ref<BinaryBagResource> dep = bag();
			dep->put("v_name", name);
			const String path = vformat("res://%s.res", name);
			ASSERT_EQ(binary_saver->save(dep, path), OK);
			dep->set_path_cache(path);
			deps.push_back(dep);
		}
		Ref<BinaryBagResource> sub = bag();
		sub->put("v_c", deps[1]);
		Ref<BinaryBagResource> main = bag();
		main->put("v_a", deps[0]);
		main->put("v_sub", sub);
		main->put("v_text", "body");
		main->set_path_cache(p_user);
		ASSERT_EQ(binary_saver->save(main, p_user, p_flags), OK);
	}

	// Loads a file past the cache and gives the names of its two references.
	std::pair<String, String> names_in(const String &p_path) {
		// Referenced files load anew, from the paths the file names now.
		Ref<BinaryBagResource> loaded = load_file(p_path, ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
		EXPECT_TRUE(loaded.is_valid());
		if (loaded.is_null()) {
			return {};
		}
		Ref<BinaryBagResource> a = res_of(loaded->take("v_a"));
		Ref<BinaryBagResource> sub = res_of(loaded->take("v_sub"));
		Ref<BinaryBagResource> c = sub.is_valid() ? res_of(sub->take("v_c")) : Ref<Resource>();
		return { a.is_valid() ? String(a->take("v_name")) : String(), c.is_valid() ? String(c->take("v_name")) : String() };
	}

	Vector<Ref<BinaryBagResource>> deps;
};

// A map from a.res to bb.res rewrites that entry only, moves the bodies by
// the length difference and keeps the file's form; every body still loads.
TEST_F(BinaryRewriteTest, RenameDependenciesRewritesExternalPaths) {
	const uint32_t forms[] = { 0, ResourceSaver::FLAG_COMPRESS, ResourceSaver::FLAG_SAVE_BIG_ENDIAN };
	for (uint32_t flags : forms) {
		SCOPED_TRACE(flags);
		deps.clear();
		make_files(flags);
		const std::vector<uint8_t> before = read_file_bytes(disk("user.res"));
		BinaryOracleDump old_dump;
		if (flags == 0) {
			old_dump = read_with_oracle(disk("user.res"));
		}

		HashMap<String, String> map;
		map["res://a.res"] = "res://bb.res";
		ASSERT_EQ(binary_loader->rename_dependencies("res://user.res", map), OK);

		const std::vector<uint8_t> after = read_file_bytes(disk("user.res"));
		EXPECT_EQ(std::string(after.begin(), after.begin() + 4), std::string(before.begin(), before.begin() + 4));
		if (!(flags & ResourceSaver::FLAG_COMPRESS)) {
			EXPECT_EQ(after.size(), before.size() + 1); // "bb" is one byte longer than "a".
		}
		EXPECT_EQ(std::vector<uint8_t>(after.begin() + 4, after.begin() + 8), std::vector<uint8_t>(before.begin() + 4, before.begin() + 8));
		EXPECT_EQ(names_in("res://user.res"), std::make_pair(String("bb"), String("c")));
		EXPECT_FALSE(FileAccess::exists("res://user.res.depren"));

		if (flags == 0) {
			const BinaryOracleDump dump = read_with_oracle(disk("user.res"));
			ASSERT_TRUE(dump.ok && old_dump.ok);
			ASSERT_EQ(dump.external.size(), 2u);
			EXPECT_EQ(dump.external[0].path, "res://bb.res");
			EXPECT_EQ(dump.external[1].path, "res://c.res");
			EXPECT_EQ(dump.import_md, 0u); // No import metadata: the field stays 0.
			ASSERT_EQ(dump.internal.size(), old_dump.internal.size());
			for (size_t i = 0; i < dump.internal.size(); i++) {
				EXPECT_EQ(dump.internal[i].offset, old_dump.internal[i].offset + 1);
			}
			EXPECT_EQ(dump.bodies, old_dump.bodies);
		}
	}
}

// Relative entries are matched in their absolute form and written back
// relative; an entry whose id is registered is matched by the registered path.
TEST_F(BinaryRewriteTest, RenameMatchesRelativeAndRegisteredPaths) {
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(String::utf8(disk("nested").c_str())), OK);
	make_files(ResourceSaver::FLAG_RELATIVE_PATHS, "res://nested/user.res");
	BinaryOracleDump dump = read_with_oracle(disk("nested/user.res"));
	ASSERT_FALSE(dump.external.empty());
	ASSERT_EQ(dump.external[0].path, "../a.res");

	HashMap<String, String> map;
	map["res://a.res"] = "res://bb.res";
	ASSERT_EQ(binary_loader->rename_dependencies("res://nested/user.res", map), OK);
	dump = read_with_oracle(disk("nested/user.res"));
	ASSERT_EQ(dump.external.size(), 2u);
	EXPECT_EQ(dump.external[0].path, "../bb.res");
	EXPECT_EQ(dump.external[1].path, "../c.res");
	EXPECT_EQ(names_in("res://nested/user.res"), std::make_pair(String("bb"), String("c")));

	// A stale stored path under a registered id.
	ResourceUID *uids = ResourceUID::get_singleton();
	uids->add_id(4242, "res://a.res");
	ByteBuilder b;
	b.magic("RSRC").le32(0).le32(0).u32(4).u32(6).u32(6).str("BinaryBagResource").u64(0).u32(3).u64(99);
	for (int i = 0; i < 11; i++) {
		b.u32(0);
	}
	b.u32(1).str("v_a").u32(1).str("BinaryBagResource").str("res://stale.res").u64(4242);
	b.u32(1).str("res://reg.res");
	const size_t ofs = b.size();
	b.u64(0);
	b.patch64(ofs, b.size());
	b.str("BinaryBagResource").u32(1).u32(0).u32(24).u32(3).u32(0).magic("RSRC");
	write_file(disk("reg.res"), b.bytes);
	ASSERT_EQ(binary_loader->rename_dependencies("res://reg.res", map), OK);
	dump = read_with_oracle(disk("reg.res"));
	// Without an id provider the entry's id becomes -1; the header id stays.
	EXPECT_EQ(dump.external, (std::vector<BinaryOracleExternal>{ { "BinaryBagResource", "res://bb.res", -1 } }));
	EXPECT_EQ(dump.uid, 99);
	uids->remove_id(4242);
}

// A source that is short or corrupt is refused and stays as it was; the
// rewrite leaves no copy behind.
TEST_F(BinaryRewriteTest, ShortSourcesAreRefusedAndLeftWhole) {
	make_files(0);
	const std::vector<uint8_t> whole = read_file_bytes(disk("user.res"));
	HashMap<String, String> map;
	map["res://a.res"] = "res://bb.res";
	// From just past the versions: shorter files are handled by the version rules.
	for (size_t len = 24; len < whole.size(); len++) {
		SCOPED_TRACE(len);
		const std::vector<uint8_t> cut(whole.begin(), whole.begin() + len);
		write_file(disk("user.res"), cut);
		ErrorCapture capture;
		EXPECT_NE(binary_loader->rename_dependencies("res://user.res", map), OK);
		EXPECT_EQ(read_file_bytes(disk("user.res")), cut);
		EXPECT_NE(binary_saver->set_uid("res://user.res", 5), OK);
		EXPECT_EQ(read_file_bytes(disk("user.res")), cut);
		EXPECT_FALSE(FileAccess::exists("res://user.res.depren"));
		EXPECT_FALSE(FileAccess::exists("res://user.res.uidren"));
	}
}

// Files of a version too new are refused with the version message, and the
// short copy stays beside them; a file that is not a binary resource is
// refused by the id rewrite without a message or a copy.
TEST_F(BinaryRewriteTest, UnsupportedFiles) {
	write_file(disk("new.res"), ByteBuilder::single("BinaryBagResource", {}, {}, 3, 7));
	{
		ErrorCapture capture;
		EXPECT_EQ(binary_loader->rename_dependencies("res://new.res", HashMap<String, String>()), ERR_FILE_UNRECOGNIZED);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "rename_dependencies");
		EXPECT_EQ(capture.errors[0].message, "File 'res://new.res' can't be loaded, as it uses a format version (7) or engine version (4.6) which are not supported by your engine version (4.6).");
	}
	EXPECT_TRUE(FileAccess::exists("res://new.res.depren"));

	write_file(disk("text.res"), std::string("not a resource"));
	{
		ErrorCapture capture;
		EXPECT_EQ(binary_saver->set_uid("res://text.res", 5), ERR_FILE_UNRECOGNIZED);
		EXPECT_TRUE(capture.errors.empty());
		EXPECT_EQ(binary_loader->rename_dependencies("res://text.res", HashMap<String, String>()), ERR_FILE_UNRECOGNIZED);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Unrecognized binary resource file 'res://text.res'.");
	}
	EXPECT_FALSE(FileAccess::exists("res://text.res.uidren"));

	ErrorCapture capture;
	EXPECT_EQ(binary_saver->set_uid("res://absent.res", 5), ERR_CANT_OPEN);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Cannot open file 'res://absent.res'." }));
}

// The id rewrite changes the header id and nothing else, in every form.
TEST_F(BinaryRewriteTest, SetUidRewritesTheHeaderId) {
	const uint32_t forms[] = { 0, ResourceSaver::FLAG_COMPRESS, ResourceSaver::FLAG_SAVE_BIG_ENDIAN };
	for (uint32_t flags : forms) {
		SCOPED_TRACE(flags);
		deps.clear();
		make_files(flags);
		const std::vector<uint8_t> before = read_file_bytes(disk("user.res"));
		ASSERT_EQ(binary_saver->set_uid("res://user.res", 0x1234567890LL), OK);
		EXPECT_EQ(binary_loader->get_resource_uid("res://user.res"), 0x1234567890LL);
		const std::vector<uint8_t> after = read_file_bytes(disk("user.res"));
		EXPECT_EQ(std::string(after.begin(), after.begin() + 4), std::string(before.begin(), before.begin() + 4));
		if (!(flags & ResourceSaver::FLAG_COMPRESS)) {
			ASSERT_EQ(after.size(), before.size());
			size_t differing = 0;
			for (size_t i = 0; i < after.size(); i++) {
				differing += after[i] != before[i];
			}
			EXPECT_LE(differing, 8u);
		}
		EXPECT_EQ(names_in("res://user.res"), std::make_pair(String("a"), String("c")));
		EXPECT_FALSE(FileAccess::exists("res://user.res.uidren"));
	}

	// The script class is kept.
	ByteBuilder b;
	b.magic("RSRC").le32(0).le32(0).u32(4).u32(6).u32(6).str("BinaryBagResource").u64(0).u32(3 | 8).u64(1).str("Named");
	for (int i = 0; i < 11; i++) {
		b.u32(0);
	}
	b.u32(0).u32(0).u32(0).magic("RSRC");
	write_file(disk("named.res"), b.bytes);
	ASSERT_EQ(binary_saver->set_uid("res://named.res", 8), OK);
	const BinaryOracleDump dump = read_with_oracle(disk("named.res"));
	EXPECT_EQ(dump.flags, 11u);
	EXPECT_EQ(dump.uid, 8);
	EXPECT_EQ(dump.script_class, "Named");
}

// A file without ids gets the flag, and with it an invalid id in every
// external entry, so that the file still reads; the bodies move by their size.
TEST_F(BinaryRewriteTest, SetUidOnAFileWithoutIdsAddsThemToTheExternalTable) {
	make_files(0);
	ByteBuilder b;
	b.magic("RSRC").le32(0).le32(0).u32(4).u32(6).u32(6).str("BinaryBagResource").u64(0).u32(1).u64(0);
	for (int i = 0; i < 11; i++) {
		b.u32(0);
	}
	b.u32(2).str("v_a").str("v_c");
	b.u32(2).str("BinaryBagResource").str("res://a.res").str("BinaryBagResource").str("res://c.res");
	b.u32(1).str("res://old.res");
	const size_t ofs = b.size();
	b.u64(0);
	b.patch64(ofs, b.size());
	b.str("BinaryBagResource").u32(2).u32(0).u32(24).u32(3).u32(0).u32(1).u32(24).u32(3).u32(1).magic("RSRC");
	write_file(disk("old.res"), b.bytes);

	ASSERT_EQ(binary_saver->set_uid("res://old.res", 31), OK);
	const BinaryOracleDump dump = read_with_oracle(disk("old.res"));
	EXPECT_EQ(dump.flags, 3u);
	EXPECT_EQ(dump.uid, 31);
	EXPECT_EQ(dump.external, (std::vector<BinaryOracleExternal>{ { "BinaryBagResource", "res://a.res", -1 }, { "BinaryBagResource", "res://c.res", -1 } }));
	ASSERT_FALSE(dump.internal.empty());
	EXPECT_EQ(dump.internal[0].offset, ofs + 8 + 16);

	Ref<BinaryBagResource> loaded = load_file("res://old.res", ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(res_of(loaded->take("v_a"))->get("v_name"), Variant("a"));
	EXPECT_EQ(res_of(loaded->take("v_c"))->get("v_name"), Variant("c"));
}

// Files of format version 0: dependency renaming loads them with the new
// paths and saves them in the current form; the id rewrite refuses them.
TEST_F(BinaryRewriteTest, FormatZeroFiles) {
	make_files(0);
	ByteBuilder b;
	b.magic("RSRC").le32(0).le32(0).u32(3).u32(0).u32(0).str("BinaryBagResource").u64(0).u32(0).u64(0);
	for (int i = 0; i < 11; i++) {
		b.u32(0);
	}
	b.u32(1).str("v_a");
	b.u32(1).str("BinaryBagResource").str("res://a.res");
	b.u32(1).str("res://zero.res");
	const size_t ofs = b.size();
	b.u64(0);
	b.patch64(ofs, b.size());
	b.str("BinaryBagResource").u32(1).u32(0).u32(24).u32(3).u32(0).magic("RSRC");
	write_file(disk("zero.res"), b.bytes);

	{
		ErrorCapture capture;
		EXPECT_EQ(binary_saver->set_uid("res://zero.res", 3), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "This file is old, so it does not support UIDs, opening and resaving 'res://zero.res'." }));
		EXPECT_FALSE(FileAccess::exists("res://zero.res.uidren"));
	}

	HashMap<String, String> map;
	map["res://a.res"] = "res://bb.res";
	{
		ErrorCapture capture;
		EXPECT_EQ(binary_loader->rename_dependencies("res://zero.res", map), OK);
		EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "This file is old, so it can't refactor dependencies, opening and resaving 'res://zero.res'." }));
	}
	const BinaryOracleDump dump = read_with_oracle(disk("zero.res"));
	EXPECT_EQ(dump.format, 6u);
	ASSERT_FALSE(dump.external.empty());
	EXPECT_EQ(dump.external[0].path, "res://bb.res");
}
