#include "core/io/resource_uid.h"

#include "core/config/project_settings.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class UidProjectSettings : public ProjectSettings {
public:
	void set_resource_path(const String &p_path) { resource_path = p_path; }
};

// Writes a cache file in the documented layout, little-endian.
class CacheWriter {
	std::vector<uint8_t> bytes;

	void put(uint64_t p_value, int p_size) {
		for (int i = 0; i < p_size; i++) {
			bytes.push_back((uint8_t)(p_value >> (8 * i)));
		}
	}

public:
	CacheWriter &count(uint32_t p_count) {
		put(p_count, 4);
		return *this;
	}
	CacheWriter &entry(int64_t p_id, const std::string &p_path) {
		return entry_with_length(p_id, (uint32_t)p_path.size(), p_path);
	}
	// The announced length may differ from the bytes that follow.
	CacheWriter &entry_with_length(int64_t p_id, uint32_t p_length, const std::string &p_path) {
		put((uint64_t)p_id, 8);
		put(p_length, 4);
		bytes.insert(bytes.end(), p_path.begin(), p_path.end());
		return *this;
	}
	CacheWriter &raw(const std::vector<uint8_t> &p_bytes) {
		bytes.insert(bytes.end(), p_bytes.begin(), p_bytes.end());
		return *this;
	}
	const std::vector<uint8_t> &data() const { return bytes; }
};

// A project in a temporary folder, reached through the Unix file access.
class ResourceUIDProject : public ::testing::Test {
protected:
	TempDir dir{ "orvex-uid" };
	UnixFileAccessScope files;
	UidProjectSettings *settings = nullptr;
	ResourceUID *uids = nullptr;

	void SetUp() override {
		settings = memnew(UidProjectSettings);
		settings->set_resource_path(String::utf8(dir.path().c_str()));
		uids = memnew(ResourceUID);
	}
	void TearDown() override {
		memdelete(uids);
		memdelete(settings);
	}

	// The real file behind a "res://" path.
	std::string real_path(const String &p_res_path) {
		return dir.path() + "/" + to_std(p_res_path.trim_prefix("res://"));
	}
	void write_cache(const CacheWriter &p_writer) {
		const std::string path = real_path(ResourceUID::get_cache_path());
		std::filesystem::create_directories(path.substr(0, path.rfind('/')));
		write_file(path, p_writer.data());
	}
};

} // namespace

TEST(ResourceUID, TextForm) {
	ResourceUID uids;
	struct Case {
		ResourceUID::ID id;
		const char *text;
	} cases[] = {
		{ 0, "uid://a" },
		{ 25, "uid://0" },
		{ 33, "uid://8" },
		{ 34, "uid://ba" },
		{ 1156, "uid://baa" },
		{ INT64_MAX, "uid://d4n4ub6itg400" },
		{ -1, "uid://<invalid>" },
		{ -12345, "uid://<invalid>" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(uids.id_to_text(c.id)), c.text) << c.id;
		if (c.id >= 0) {
			EXPECT_EQ(uids.text_to_id(c.text), c.id) << c.text;
		}
	}

	RandomPCG random(77);
	for (int i = 0; i < 2000; i++) {
		const ResourceUID::ID id = (ResourceUID::ID)((((uint64_t)random.rand() << 32) | random.rand()) >> (random.rand() % 64)) & INT64_MAX;
		ASSERT_EQ(uids.text_to_id(uids.id_to_text(id)), id) << id;
	}

	struct Parse {
		const char *text;
		ResourceUID::ID id;
	} parses[] = {
		{ "uid://", 0 },
		{ "uid://z", 25 },
		{ "uid://9", 34 },
		{ "uid://<invalid>", ResourceUID::INVALID_ID },
		{ "res://a", ResourceUID::INVALID_ID },
		{ "UID://a", ResourceUID::INVALID_ID },
		{ "uid://aB", ResourceUID::INVALID_ID },
		{ "uid://a-b", ResourceUID::INVALID_ID },
		// Longer than 13 digits: wraps modulo 2^64, top bit cleared.
		{ "uid://88888888888888", 914071329646854143 },
		{ "uid://baaaaaaaaaaaaaa", 914071329646854144 },
	};
	for (const Parse &p : parses) {
		EXPECT_EQ(uids.text_to_id(p.text), p.id) << p.text;
	}
}

TEST(ResourceUID, RegistryAndReverseIndex) {
	ResourceUID uids;
	{
		// Nothing known yet: an unknown id is silent.
		ErrorCapture capture;
		EXPECT_EQ(uids.get_id_path(5), "");
		EXPECT_TRUE(capture.errors.empty());
	}
	uids.set_reverse_index_enabled(true);
	uids.add_id(5, "res://a.res");
	EXPECT_TRUE(uids.has_id(5));
	EXPECT_EQ(uids.get_id_path(5), "res://a.res");
	EXPECT_EQ(uids.find_path_id("res://a.res"), 5);
	EXPECT_TRUE(uids.has_changes());

	uids.set_id(5, "res://b.res");
	EXPECT_EQ(uids.get_id_path(5), "res://b.res");
	// The old path stays in the reverse index.
	EXPECT_EQ(uids.find_path_id("res://a.res"), 5);
	EXPECT_EQ(uids.find_path_id("res://b.res"), 5);
	uids.remove_id(5);
	EXPECT_FALSE(uids.has_id(5));
	EXPECT_EQ(uids.find_path_id("res://b.res"), ResourceUID::INVALID_ID);
	EXPECT_EQ(uids.find_path_id("res://a.res"), 5);

	ErrorCapture capture;
	uids.add_id(6, "res://c.res");
	uids.add_id(6, "res://d.res");
	uids.set_id(7, "res://e.res");
	uids.remove_id(7);
	EXPECT_EQ(uids.get_id_path(ResourceUID::INVALID_ID), "");
	EXPECT_EQ(uids.get_id_path(8), "");
	ASSERT_EQ(capture.errors.size(), 5u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"unique_ids.has(p_id)\" is true.");
	EXPECT_EQ(capture.errors[0].function, "add_id");
	EXPECT_EQ(capture.errors[0].file, "core/io/resource_uid.cpp");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!unique_ids.has(p_id)\" is true.");
	EXPECT_EQ(capture.errors[1].function, "set_id");
	EXPECT_EQ(capture.errors[2].function, "remove_id");
	EXPECT_EQ(capture.errors[3].message, "Invalid UID.");
	EXPECT_EQ(capture.errors[4].error, "Unrecognized UID: \"uid://i\".");
	EXPECT_EQ(uids.get_id_path(6), "res://c.res");

	// Without the reverse index nothing is found by path.
	ResourceUID::ID id = 9;
	uids.set_reverse_index_enabled(false);
	uids.add_id(id, "res://f.res");
	EXPECT_EQ(uids.find_path_id("res://f.res"), ResourceUID::INVALID_ID);
}

TEST(ResourceUID, CreatedIdsAreFreeAndPositive) {
	ErrorCapture capture; // The entropy comes through the OS.
	ResourceUID uids;
	for (int i = 0; i < 300; i++) {
		const ResourceUID::ID id = uids.create_id();
		ASSERT_GE(id, 0);
		ASSERT_FALSE(uids.has_id(id));
		uids.add_id(id, "res://x.res");
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ResourceUIDProject, IdsForPathsFollowNameCaseInsensitivePathAndContents) {
	write_file(dir.file("ids_thing.txt"), "hello uid\n");
	write_file(dir.file("IDS_THING.txt"), "hello uid\n");
	write_file(dir.file("other.txt"), "other contents\n");

	settings->set_setting("application/config/name", "");
	EXPECT_EQ(uids->create_id_for_path("res://ids_thing.txt"), 5406216795759221020);

	settings->set_setting("application/config/name", "Demo");
	const ResourceUID::ID id = uids->create_id_for_path("res://ids_thing.txt");
	EXPECT_EQ(id, 5910515262338333986);
	EXPECT_EQ(uids->create_id_for_path("res://ids_thing.txt"), id);
	// Same contents under a path that differs only in case.
	EXPECT_EQ(uids->create_id_for_path("res://IDS_THING.txt"), id);
	EXPECT_NE(uids->create_id_for_path("res://other.txt"), id);
	// A file that cannot be opened enters as an empty digest.
	EXPECT_EQ(uids->create_id_for_path("res://ids/missing.txt"), 6697525113748930321);

	// Taken: the next draw of the same sequence.
	uids->add_id(id, "res://ids_thing.txt");
	const ResourceUID::ID next = uids->create_id_for_path("res://ids_thing.txt");
	EXPECT_NE(next, id);
	EXPECT_GE(next, 0);
}

TEST_F(ResourceUIDProject, CacheFileIsReadAndMerged) {
	EXPECT_TRUE(ResourceUID::get_cache_path().ends_with("/uid_cache.bin"));
	{
		ErrorCapture capture;
		EXPECT_EQ(uids->load_from_cache(true), ERR_CANT_OPEN);
		EXPECT_TRUE(capture.errors.empty());
	}

	uids->set_reverse_index_enabled(true);
	uids->add_id(1, "res://kept.res");
	uids->add_id(2, "res://old.res");
	write_cache(CacheWriter().count(2).entry(2, "res://new.res").entry(3, "res://ünï.res"));

	ASSERT_EQ(uids->load_from_cache(false), OK);
	EXPECT_EQ(uids->get_id_path(1), "res://kept.res");
	EXPECT_EQ(uids->get_id_path(2), "res://new.res");
	EXPECT_EQ(uids->get_id_path(3), String::utf8("res://ünï.res"));
	EXPECT_EQ(uids->find_path_id(String::utf8("res://ünï.res")), 3);
	EXPECT_EQ(uids->get_cache_entry_count(), 2u);
	EXPECT_FALSE(uids->has_changes());

	ASSERT_EQ(uids->load_from_cache(true), OK);
	EXPECT_FALSE(uids->has_id(1));
	EXPECT_EQ(uids->find_path_id("res://kept.res"), ResourceUID::INVALID_ID);
	EXPECT_TRUE(uids->has_id(2));
}

TEST_F(ResourceUIDProject, BadCacheFilesAreRefused) {
	struct Case {
		const char *name;
		CacheWriter writer;
		std::vector<ResourceUID::ID> registered;
		const char *error;
	} cases[] = {
		{ "path longer than the file", CacheWriter().count(2).entry(10, "res://a.res").entry_with_length(11, 40, "res://b.res"), { 10 }, "Condition \"c.cs.size() != len + 1\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "length that wraps when one is added", CacheWriter().count(2).entry(10, "res://a.res").entry_with_length(11, 0xFFFFFFFF, "res://b.res"), { 10 }, "Condition \"c.cs.size() != len + 1\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "more entries than the file holds", CacheWriter().count(3).entry(10, "res://a.res"), { 10 }, nullptr },
		{ "entry cut inside its header", CacheWriter().count(2).entry(10, "res://a.res").raw({ 1, 2, 3 }), { 10 }, nullptr },
		{ "no entry count", CacheWriter().raw({ 1, 0 }), {}, nullptr },
	};
	for (const Case &c : cases) {
		const ResourceUID::ID unexpected = 11;
		memdelete(uids);
		uids = memnew(ResourceUID);
		write_cache(c.writer);
		ErrorCapture capture;
		EXPECT_EQ(uids->load_from_cache(true), ERR_FILE_CORRUPT) << c.name;
		ASSERT_EQ(capture.errors.size(), 1u) << c.name;
		EXPECT_EQ(capture.errors[0].function, "load_from_cache") << c.name;
		if (c.error) {
			EXPECT_EQ(capture.errors[0].error, c.error) << c.name;
		}
		for (ResourceUID::ID id : c.registered) {
			EXPECT_EQ(uids->get_id_path(id), "res://a.res") << c.name;
		}
		EXPECT_FALSE(uids->has_id(unexpected)) << c.name;
		EXPECT_FALSE(uids->has_id(0)) << c.name;
	}
}

TEST_F(ResourceUIDProject, ScriptFacingStatics) {
	ClassDB::register_abstract_class<ResourceUID>();
	uids->add_id(1156, "res://bound.res");
	EXPECT_EQ(call_bound("ResourceUID", nullptr, "ensure_path", { "uid://baa" }), Variant("res://bound.res"));
	EXPECT_EQ(call_bound("ResourceUID", nullptr, "ensure_path", { "res://plain.res" }), Variant("res://plain.res"));
	EXPECT_EQ(call_bound("ResourceUID", nullptr, "uid_to_path", { "uid://baa" }), Variant("res://bound.res"));
	EXPECT_EQ(call_bound("ResourceUID", uids, "id_to_text", { 1156 }), Variant("uid://baa"));
	EXPECT_EQ(ClassDB::get_integer_constant("ResourceUID", "INVALID_ID"), -1);

	// Another registry never replaces the engine's.
	ErrorCapture capture;
	{
		ResourceUID extra;
		EXPECT_EQ(ResourceUID::get_singleton(), uids);
	}
	EXPECT_EQ(ResourceUID::get_singleton(), uids);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"singleton != nullptr\" is true.");
}
