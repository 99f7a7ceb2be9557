// The pack registry: keys from simplified paths, layering of packs, removals,
// the directory tree and its listings, the project folder served as a pack,
// and lookups while packs are mounted.

#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"

#include "pack_test_fixture.h"

#include <openssl/md5.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

const uint8_t zero_md5[16] = {};

// A pack kind that serves fixed contents from memory and records the paths it is asked for.
class MemorySource : public PackSource {
public:
	std::string content;
	std::mutex asked_mutex;
	std::vector<std::string> asked;
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override { return false; }
	Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFileEntry *p_file) override {
		{
			std::lock_guard<std::mutex> lock(asked_mutex);
			asked.push_back(to_std(p_path));
		}
		Ref<FileAccessMemory> f;
		f.instantiate();
		f->open_custom((const uint8_t *)content.data(), content.size());
		return f;
	}
};

// The listing of a directory as "name/" for folders and "name" for files, in order.
std::vector<std::string> listing(const Ref<DirAccess> &p_dir) {
	std::vector<std::string> out;
	p_dir->list_dir_begin();
	for (String name = p_dir->get_next(); !name.is_empty(); name = p_dir->get_next()) {
		out.push_back(to_std(name) + (p_dir->current_is_dir() ? "/" : ""));
	}
	return out;
}

class PackedDataTest : public PackFixture {
protected:
	MemorySource *source = nullptr;

	void SetUp() override {
		PackFixture::SetUp();
		source = memnew(MemorySource);
		packs->add_pack_source(source);
	}

	void add(const char *p_path, const char *p_pack = "one.pck", uint64_t p_size = 1, bool p_replace = false, bool p_delta = false) {
		packs->add_path(p_pack, p_path, 0, p_size, zero_md5, source, p_replace, false, false, p_delta);
	}
	std::string pack_of(const char *p_path) {
		PackedData::PackedFileEntry entry;
		return packs->get_file_entry(p_path, &entry) ? to_std(entry.pack) : std::string("<none>");
	}
};

} // namespace

TEST_F(PackedDataTest, KeyIsTheMd5OfTheSimplifiedPathWithoutRoot) {
	ASSERT_EQ(PackedData::get_singleton(), packs);
	EXPECT_FALSE(packs->is_disabled());

	// The words of the key are the MD5 bytes of "a/b.png" read as little-endian.
	uint8_t digest[16];
	MD5((const unsigned char *)"a/b.png", 7, digest);
	uint64_t a, b;
	memcpy(&a, digest, 8);
	memcpy(&b, digest + 8, 8);
	const PackedData::PathDigest key("res://a/b.png");
	EXPECT_EQ(key.a, a);
	EXPECT_EQ(key.b, b);
	EXPECT_NE(key.hash(), 0u);

	add("res://a/b.png");
	struct Case {
		const char *path;
		bool found;
	} cases[] = {
		{ "res://a/b.png", true },
		{ "a/b.png", true },
		{ "a//b.png", true },
		{ "res://a/x/../b.png", true },
		{ "res://a/./b.png", true },
		{ "res://a\\b.png", true },
		{ "res://A/b.png", false },
		{ "res://a/b.PNG", false },
		{ "res://b.png", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(packs->has_path(c.path), c.found) << c.path;
	}

	// The source is handed the caller's path as it was given.
	source->content = "data";
	Ref<FileAccess> f = FileAccess::open("res://a/x/../b.png", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(read_all(f), "data");
	ASSERT_EQ(source->asked.size(), 1u);
	EXPECT_EQ(source->asked[0], "res://a/x/../b.png");
	EXPECT_TRUE(packs->try_open_path("res://missing").is_null());
}

TEST_F(PackedDataTest, RepeatedLookupsFindWhatTheirKeysFind) {
	// Lookups keep the keys of recent paths: in any order, with more paths
	// than are kept, each answer is the one the path's own key gives.
	const char *registered[] = { "res://k/a.txt", "res://k/b.txt", "c.txt" };
	for (const char *path : registered) {
		add(path);
	}
	const char *asked[] = { "res://k/a.txt", "k/a.txt", "res://k/./b.txt", "res://k/x/../b.txt", "res://c.txt", "c.txt", "res://k/d.txt", "res://K/a.txt", "", "res://", "/abs/one.pck", "res://k/b.txt ", "res://k//a.txt" };
	std::vector<PackedData::PathDigest> keys;
	for (const char *path : registered) {
		keys.push_back(PackedData::PathDigest(path));
	}
	uint32_t state = 12345;
	for (int i = 0; i < 2000; i++) {
		state = state * 1103515245u + 12345u;
		const char *path = asked[(state >> 16) % std::size(asked)];
		const PackedData::PathDigest key(path);
		const bool want = std::find(keys.begin(), keys.end(), key) != keys.end();
		ASSERT_EQ(packs->has_path(path), want) << i << " " << path;
		PackedData::PackedFileEntry entry;
		ASSERT_EQ(packs->get_file_entry(path, &entry), want) << i << " " << path;
	}
	// A path registered after it was looked up is found at once.
	EXPECT_FALSE(packs->has_path("res://k/d.txt"));
	add("res://k/d.txt");
	EXPECT_TRUE(packs->has_path("res://k/d.txt"));
}

TEST_F(PackedDataTest, LaterPacksReplaceOnlyWhenAsked) {
	add("res://a/f.txt", "one.pck");
	add("a/f.txt", "two.pck", 2, false);
	EXPECT_EQ(pack_of("res://a/f.txt"), "one.pck");
	add("a/./f.txt", "three.pck", 3, true);
	EXPECT_EQ(pack_of("res://a/f.txt"), "three.pck");

	// The tree holds the name once however often it was registered.
	Ref<DirAccess> da = packs->try_open_directory("res://a");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(listing(da), std::vector<std::string>({ "f.txt" }));

	EXPECT_EQ(packs->add_pack(path("nothing.bin"), false, 0), ERR_FILE_UNRECOGNIZED);
}

TEST_F(PackedDataTest, DeltaPatchesWaitForTheirFile) {
	// A patch alone is no file, but the tree shows its path.
	add("res://d/p.bin", "patch1.pck", 1, false, true);
	EXPECT_FALSE(packs->has_path("res://d/p.bin"));
	EXPECT_TRUE(packs->has_delta_patches("res://d/p.bin"));
	EXPECT_TRUE(packs->try_open_directory("res://d")->file_exists("p.bin"));

	// A file registered afterwards discards the patches before it.
	add("res://d/p.bin", "base.pck");
	EXPECT_TRUE(packs->has_path("res://d/p.bin"));
	EXPECT_FALSE(packs->has_delta_patches("res://d/p.bin"));

	// Patches after the file are kept, in order, and leave the file entry alone.
	add("res://d/p.bin", "patch2.pck", 1, true, true);
	add("res://d/p.bin", "patch3.pck", 1, true, true);
	EXPECT_EQ(pack_of("res://d/p.bin"), "base.pck");
	const Vector<PackedData::PackedFileEntry> patches = packs->get_delta_patches("d/p.bin");
	ASSERT_EQ(patches.size(), 2);
	EXPECT_EQ(to_std(patches[0].pack), "patch2.pck");
	EXPECT_EQ(to_std(patches[1].pack), "patch3.pck");
	EXPECT_TRUE(patches[0].delta);
	EXPECT_TRUE(packs->get_delta_patches("res://other").is_empty());
}

TEST_F(PackedDataTest, RemovalDropsTheFileAndKeepsItsFolders) {
	add("res://a/b/one.txt");
	add("res://a/b/two.txt");

	packs->remove_path("res://a/b/missing.txt");
	packs->remove_path("res://zz/one.txt");
	EXPECT_TRUE(packs->has_path("res://a/b/one.txt"));

	packs->remove_path("a/b/./one.txt");
	EXPECT_FALSE(packs->has_path("res://a/b/one.txt"));
	EXPECT_TRUE(packs->has_path("res://a/b/two.txt"));
	EXPECT_EQ(listing(packs->try_open_directory("res://a/b")), std::vector<std::string>({ "two.txt" }));

	packs->remove_path("res://a/b/two.txt");
	EXPECT_TRUE(packs->has_directory("res://a/b"));
	EXPECT_TRUE(listing(packs->try_open_directory("res://a/b")).empty());
}

TEST_F(PackedDataTest, DirectoryViewWalksTheTree) {
	add("res://top.txt");
	add("res://a/one.txt");
	add("res://a/sub/deep.txt");
	add("res://a/two.txt");
	add("res://b/x.txt");

	Ref<DirAccess> da = memnew(DirAccessPack);
	EXPECT_EQ(to_std(da->get_current_dir()), "res://");
	// Folders first, each group in registration order; then the end of the listing.
	EXPECT_EQ(listing(da), std::vector<std::string>({ "a/", "b/", "top.txt" }));
	EXPECT_TRUE(da->get_next().is_empty());

	struct Case {
		const char *from;
		const char *to;
		Error result;
		const char *after;
	} cases[] = {
		{ "res://", "..", ERR_INVALID_PARAMETER, "res://" },
		{ "res://", "../a", OK, "res://a" },
		{ "res://a/sub", "..", OK, "res://a" },
		{ "res://a/sub", "res://", OK, "res://" },
		{ "res://a/sub", "/", OK, "res://" },
		{ "res://a", "sub", OK, "res://a/sub" },
		{ "res://a", "res://b", OK, "res://b" },
		{ "res://a", "../../../b", OK, "res://b" },
		{ "res://a", "a\\sub", ERR_INVALID_PARAMETER, "res://a" },
		{ "res://a", "missing", ERR_INVALID_PARAMETER, "res://a" },
		{ "res://a", "one.txt", ERR_INVALID_PARAMETER, "res://a" },
		{ "res://a", ".", OK, "res://a" },
	};
	for (const Case &c : cases) {
		ASSERT_EQ(da->change_dir(c.from), OK) << c.from;
		EXPECT_EQ(da->change_dir(c.to), c.result) << c.from << " + " << c.to;
		EXPECT_EQ(to_std(da->get_current_dir()), c.after) << c.from << " + " << c.to;
	}

	ASSERT_EQ(da->change_dir("res://a"), OK);
	EXPECT_EQ(listing(da), std::vector<std::string>({ "sub/", "one.txt", "two.txt" }));
	EXPECT_TRUE(da->file_exists("one.txt"));
	EXPECT_TRUE(da->file_exists("res://a/sub/deep.txt"));
	EXPECT_TRUE(da->file_exists("sub/deep.txt"));
	EXPECT_FALSE(da->file_exists("res://a/sub"));
	EXPECT_FALSE(da->dir_exists("res://a/one.txt"));
	EXPECT_TRUE(da->dir_exists("sub"));
	EXPECT_TRUE(da->dir_exists("res://b"));

	EXPECT_EQ(da->make_dir("new"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->rename("one.txt", "x.txt"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->remove("one.txt"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->create_link("one.txt", "l"), FAILED);
	EXPECT_EQ(to_std(da->get_filesystem_type()), "PCK");
	EXPECT_EQ(da->get_drive_count(), 0);

	// Two handles list independently.
	Ref<DirAccess> other = packs->try_open_directory("res://b");
	other->list_dir_begin();
	da->list_dir_begin();
	EXPECT_EQ(to_std(other->get_next()), "x.txt");
	EXPECT_EQ(to_std(da->get_next()), "sub");

	EXPECT_TRUE(packs->has_directory("res://a/sub"));
	EXPECT_FALSE(packs->has_directory("res://a/one.txt"));
	EXPECT_TRUE(packs->try_open_directory("res://nope").is_null());
}

TEST_F(PackFixture, ProjectFolderIsServedAsAPack) {
	write_text("project/main.txt", "main");
	write_text("project/.hidden", "h");
	write_text("project/sub/inner/leaf.txt", "leaf");
	mkdir((project + "/empty").c_str(), 0700);

	packs->add_pack_source(memnew(PackedSourceDirectory));
	{
		ErrorCapture capture;
		EXPECT_EQ(packs->add_pack("res://", false, 4), ERR_FILE_UNRECOGNIZED);
		ASSERT_EQ(capture.shown().size(), 1u);
		EXPECT_EQ(capture.shown()[0], "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	}
	EXPECT_EQ(packs->add_pack(String::utf8(project.c_str()), false, 0), ERR_FILE_UNRECOGNIZED);
	ASSERT_EQ(packs->add_pack("res://", false, 0), OK);

	EXPECT_TRUE(packs->has_path("res://main.txt"));
	EXPECT_TRUE(packs->has_path("res://.hidden"));
	EXPECT_TRUE(packs->has_path("res://sub/inner/leaf.txt"));
	EXPECT_EQ(open_and_read("res://sub/inner/leaf.txt"), "leaf");

	// With "res://" listings switched to the tree, folders list from it.
	DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
	Ref<DirAccess> da = DirAccess::open("res://sub");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(to_std(da->get_filesystem_type()), "PCK");
	EXPECT_EQ(to_std(da->get_current_dir()), "res://sub");
	EXPECT_EQ(listing(da), std::vector<std::string>({ "inner/" }));

	// A registered file that is gone from the folder does not open.
	unlink((project + "/main.txt").c_str());
	{
		ErrorCapture capture;
		EXPECT_TRUE(FileAccess::open("res://main.txt", FileAccess::READ).is_null());
	}
}

TEST_F(PackFixture, ProjectFolderWalkStopsAtTheDepthLimit) {
	// Folders nested past the limit (64 below the root) are not walked.
	std::string deep = "project";
	for (int i = 0; i < 70; i++) {
		deep += "/d";
		if (i == 63 || i == 64) {
			write_text(deep + "/f.txt", "f");
		}
	}
	write_text(deep + "/f.txt", "f");

	packs->add_pack_source(memnew(PackedSourceDirectory));
	ErrorCapture capture;
	ASSERT_EQ(packs->add_pack("res://", false, 0), OK);
	ASSERT_EQ(capture.shown().size(), 1u);
	EXPECT_NE(capture.shown()[0].find("nested too deeply"), std::string::npos);
	std::string level64 = "res://";
	for (int i = 0; i < 64; i++) {
		level64 += "d/";
	}
	EXPECT_TRUE(packs->has_path(String::utf8((level64 + "f.txt").c_str())));
	EXPECT_FALSE(packs->has_path(String::utf8((level64 + "d/f.txt").c_str())));
}

TEST_F(PackedDataTest, LookupsAreSafeWhileAPackIsMounted) {
	constexpr int COUNT = 3000;
	std::atomic<bool> done{ false };
	std::atomic<int> seen{ 0 };
	auto reader = [&]() {
		while (!done.load()) {
			if (packs->has_path("res://dir/f10.txt")) {
				seen++;
			}
			packs->try_open_path("res://dir/f5.txt");
			Ref<DirAccess> da = packs->try_open_directory("res://dir");
			if (da.is_valid()) {
				listing(da);
			}
		}
	};
	std::thread r1(reader);
	std::thread r2(reader);
	for (int i = 0; i < COUNT; i++) {
		add(vformat("res://dir/f%d.txt", i).utf8().get_data(), "big.pck", 1, true);
	}
	done = true;
	r1.join();
	r2.join();
	for (int i = 0; i < COUNT; i += 97) {
		EXPECT_TRUE(packs->has_path(vformat("res://dir/f%d.txt", i))) << i;
	}
	EXPECT_EQ(listing(packs->try_open_directory("res://dir")).size(), size_t(COUNT));
}
