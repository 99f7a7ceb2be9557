#include "core/io/resource_saver.h"

#include "core/object/script_language.h"
#include "tests/core/io/resource_loader_test_fixture.h"
#include "tests/core/object/test_script_language.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

struct ResourceSaverTestAccess {
	static int saver_count() { return ResourceSaver::saver_count; }
	static Ref<ResourceFormatSaver> saver_at(int p_index) { return ResourceSaver::saver[p_index]; }
	// Empties the saver table and gives back what it held.
	static Vector<Ref<ResourceFormatSaver>> take_savers() {
		Vector<Ref<ResourceFormatSaver>> taken;
		while (ResourceSaver::saver_count > 0) {
			taken.push_back(ResourceSaver::saver[0]);
			ResourceSaver::remove_resource_format_saver(ResourceSaver::saver[0]);
		}
		return taken;
	}
};

namespace {

// A saver that recognizes resources by name, lists its extensions and
// records every save: the path it was given, the flags and the path the
// resource carried at that moment.
class TestFormatSaver : public ResourceFormatSaver {
public:
	struct Call {
		std::string path;
		uint32_t flags = 0;
		std::string resource_path;
	};

	std::string name;
	// Resources whose name is listed here are recognized; empty: all of them.
	std::vector<std::string> recognized_names;
	Vector<String> extensions;
	Error result = OK;
	Error uid_result = ERR_FILE_UNRECOGNIZED;
	std::vector<Call> calls;
	std::vector<std::pair<std::string, ResourceUID::ID>> uid_calls;
	// The order in which the savers of a test were asked to save.
	std::vector<std::string> *journal = nullptr;

	// Casts tell this class from the plain savers of a test.
	static void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	bool is_class_ptr(void *p_ptr) const override {
		return p_ptr == get_class_ptr_static() || ResourceFormatSaver::is_class_ptr(p_ptr);
	}

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) override {
		calls.push_back({ to_std(p_path), p_flags, to_std(p_resource->get_path()) });
		if (journal) {
			journal->push_back(name);
		}
		return result;
	}
	Error set_uid(const String &p_path, int64_t p_uid) override {
		uid_calls.push_back({ to_std(p_path), p_uid });
		if (journal) {
			journal->push_back(name);
		}
		return uid_result;
	}
	bool recognize(const Ref<Resource> &p_resource) const override {
		if (recognized_names.empty()) {
			return true;
		}
		for (const std::string &n : recognized_names) {
			if (to_std(p_resource->get_name()) == n) {
				return true;
			}
		}
		return false;
	}
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override {
		for (const String &ext : extensions) {
			p_extensions->push_back(ext);
		}
	}

	explicit TestFormatSaver(const char *p_name = "saver", const char *p_extension = "tsv") :
			name(p_name) {
		extensions.push_back(p_extension);
	}
};

Ref<TestFormatSaver> make_saver(const char *p_name, const char *p_extension = "tsv") {
	Ref<TestFormatSaver> s;
	s.instantiate(p_name, p_extension);
	return s;
}

Ref<Resource> make_resource(const char *p_name, const String &p_path = String()) {
	Ref<Resource> res;
	res.instantiate();
	res->set_name(p_name);
	if (!p_path.is_empty()) {
		res->set_path(p_path);
	}
	return res;
}

std::vector<std::string> saver_names() {
	std::vector<std::string> names;
	for (int i = 0; i < ResourceSaverTestAccess::saver_count(); i++) {
		Ref<TestFormatSaver> s = ResourceSaverTestAccess::saver_at(i);
		names.push_back(s.is_valid() ? s->name : std::string("?"));
	}
	return names;
}

ResourceUID::ID id_provider(const String &p_path, bool p_generate) {
	return p_path == "res://known.tsv" ? (p_generate ? 2 : 1) : ResourceUID::INVALID_ID;
}

std::vector<std::pair<std::string, std::string>> saved_notes;
void save_note(Ref<Resource> p_resource, const String &p_path) {
	saved_notes.push_back({ to_std(p_resource->get_name()), to_std(p_path) });
}

} // namespace

class ResourceSaverTest : public ResourceLoaderFixture {
protected:
	TempDir project{ "orvex-saver" };
	Vector<Ref<ResourceFormatSaver>> saved_savers;

	void SetUp() override {
		ResourceLoaderFixture::SetUp();
		saved_savers = ResourceSaverTestAccess::take_savers();
		saved_notes.clear();
		if (settings) {
			settings->set_resource_path(String::utf8(project.path().c_str()));
		}
	}

	void TearDown() override {
		ResourceSaver::set_save_callback(nullptr);
		ResourceSaver::set_get_resource_id_for_path(nullptr);
		ResourceSaverTestAccess::take_savers();
		for (const Ref<ResourceFormatSaver> &saved : saved_savers) {
			ResourceSaver::add_resource_format_saver(saved);
		}
		ResourceLoaderFixture::TearDown();
	}
};

/* Registry */

TEST_F(ResourceSaverTest, TableHoldsSixtyFourSaversInOrder) {
	ErrorCapture capture;
	std::vector<Ref<TestFormatSaver>> added;
	for (int i = 0; i < ResourceSaver::MAX_SAVERS; i++) {
		added.push_back(make_saver(("s" + std::to_string(i)).c_str()));
		ResourceSaver::add_resource_format_saver(added.back());
	}
	EXPECT_EQ(ResourceSaverTestAccess::saver_count(), 64);
	EXPECT_TRUE(capture.errors.empty());

	Ref<TestFormatSaver> extra = make_saver("extra");
	ResourceSaver::add_resource_format_saver(extra, true);
	EXPECT_EQ(ResourceSaverTestAccess::saver_count(), 64);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"saver_count >= MAX_SAVERS\" is true.");
	EXPECT_EQ(capture.errors[0].file, "core/io/resource_saver.cpp");
	EXPECT_EQ(capture.errors[0].function, "add_resource_format_saver");
	EXPECT_EQ(ResourceSaverTestAccess::saver_at(0), added[0]);

	// Removing one closes the gap; a saver added at the front comes first.
	ResourceSaver::remove_resource_format_saver(added[1]);
	EXPECT_EQ(ResourceSaverTestAccess::saver_count(), 63);
	EXPECT_EQ(ResourceSaverTestAccess::saver_at(1), added[2]);
	EXPECT_EQ(ResourceSaverTestAccess::saver_at(62), added[63]);
	ResourceSaver::add_resource_format_saver(extra, true);
	EXPECT_EQ(ResourceSaverTestAccess::saver_count(), 64);
	EXPECT_EQ(ResourceSaverTestAccess::saver_at(0), extra);
	EXPECT_EQ(ResourceSaverTestAccess::saver_at(1), added[0]);
	EXPECT_EQ(ResourceSaverTestAccess::saver_at(63), added[63]);

	// The front saver is asked first and, succeeding, is the only one asked.
	std::vector<std::string> journal;
	extra->journal = &journal;
	added[0]->journal = &journal;
	EXPECT_EQ(ResourceSaver::save(make_resource("r"), "res://a.tsv"), OK);
	EXPECT_EQ(journal, (std::vector<std::string>{ "extra" }));
}

TEST_F(ResourceSaverTest, RegistryRefusesNullAndUnknownSavers) {
	ErrorCapture capture;
	Ref<TestFormatSaver> a = make_saver("a");
	ResourceSaver::add_resource_format_saver(a);

	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>());
	ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>());
	ResourceSaver::remove_resource_format_saver(make_saver("never added"));
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_format_saver.is_null()\" is true.");
	EXPECT_EQ(capture.errors[0].message, "It's not a reference to a valid ResourceFormatSaver object.");
	EXPECT_EQ(capture.errors[1].error, "Condition \"p_format_saver.is_null()\" is true.");
	EXPECT_EQ(capture.errors[1].function, "remove_resource_format_saver");
	EXPECT_EQ(capture.errors[2].error, "Condition \"i >= saver_count\" is true.");
	EXPECT_EQ(saver_names(), (std::vector<std::string>{ "a" }));
}

TEST_F(ResourceSaverTest, RecognizedExtensionsCollectEverySaver) {
	ErrorCapture capture;
	Ref<TestFormatSaver> a = make_saver("a", "tsv");
	a->extensions.push_back("res");
	Ref<TestFormatSaver> b = make_saver("b", "tsv");
	ResourceSaver::add_resource_format_saver(a);
	ResourceSaver::add_resource_format_saver(b);

	List<String> exts;
	ResourceSaver::get_recognized_extensions(make_resource("r"), &exts);
	// Duplicates stay, in slot order.
	EXPECT_EQ(to_std_list(exts), (std::vector<std::string>{ "tsv", "res", "tsv" }));
	EXPECT_TRUE(capture.errors.empty());

	exts.clear();
	ResourceSaver::get_recognized_extensions(Ref<Resource>(), &exts);
	EXPECT_TRUE(exts.is_empty());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_resource.is_null()\" is true.");
	EXPECT_EQ(capture.errors[0].message, "It's not a reference to a valid Resource object.");
}

/* Saving */

TEST_F(ResourceSaverTest, SaveRefusesNullResourcesAndEmptyPaths) {
	ErrorCapture capture;
	Ref<TestFormatSaver> a = make_saver("a");
	ResourceSaver::add_resource_format_saver(a);

	EXPECT_EQ(ResourceSaver::save(Ref<Resource>(), "res://x.tsv"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ResourceSaver::save(make_resource("no path"), ""), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Required object \"rp_resource\" is null.");
	EXPECT_EQ(capture.errors[0].message, "Can't save empty resource to path 'res://x.tsv'.");
	EXPECT_EQ(capture.errors[0].function, "save");
	EXPECT_EQ(capture.errors[1].error, "Condition \"path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.errors[1].message, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");
	EXPECT_TRUE(a->calls.empty());

	// An empty path saves to the resource's own.
	EXPECT_EQ(ResourceSaver::save(make_resource("own", "res://own.tsv")), OK);
	ASSERT_EQ(a->calls.size(), 1u);
	EXPECT_EQ(a->calls[0].path, "res://own.tsv");
}

TEST_F(ResourceSaverTest, SaveAsksRecognizingSaversInOrderUntilOneSucceeds) {
	struct Case {
		const char *what;
		Error first;
		Error second;
		const char *resource;
		const char *path;
		Error expected;
		std::vector<std::string> asked;
	} cases[] = {
		{ "nobody knows the class", OK, OK, "other", "res://a.tsv", ERR_FILE_UNRECOGNIZED, {} },
		{ "nobody knows the extension", OK, OK, "both", "res://a.png", ERR_FILE_UNRECOGNIZED, {} },
		{ "the first succeeds", OK, OK, "both", "res://a.tsv", OK, { "first" } },
		{ "the second takes over", ERR_FILE_CANT_WRITE, OK, "both", "res://a.TSV", OK, { "first", "second" } },
		{ "the last error is returned", ERR_FILE_CANT_WRITE, ERR_FILE_CORRUPT, "both", "res://a.tsv", ERR_FILE_CORRUPT, { "first", "second" } },
		{ "only the first recognizes", ERR_FILE_CANT_WRITE, OK, "first only", "res://a.tsv", ERR_FILE_CANT_WRITE, { "first" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ResourceSaverTestAccess::take_savers();
		std::vector<std::string> journal;
		Ref<TestFormatSaver> first = make_saver("first");
		first->recognized_names = { "both", "first only" };
		first->result = c.first;
		first->journal = &journal;
		Ref<TestFormatSaver> second = make_saver("second");
		second->recognized_names = { "both" };
		second->result = c.second;
		second->journal = &journal;
		ResourceSaver::add_resource_format_saver(first);
		ResourceSaver::add_resource_format_saver(second);

		EXPECT_EQ(ResourceSaver::save(make_resource(c.resource), c.path), c.expected);
		EXPECT_EQ(journal, c.asked);
	}
}

TEST_F(ResourceSaverTest, FlagsReachTheFormatSaverUnchanged) {
	Ref<TestFormatSaver> a = make_saver("a");
	ResourceSaver::add_resource_format_saver(a);
	const uint32_t flag_sets[] = {
		ResourceSaver::FLAG_NONE,
		ResourceSaver::FLAG_RELATIVE_PATHS | ResourceSaver::FLAG_BUNDLE_RESOURCES,
		ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES | ResourceSaver::FLAG_SAVE_BIG_ENDIAN | ResourceSaver::FLAG_COMPRESS | ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS,
		0x7F,
	};
	for (uint32_t flags : flag_sets) {
		ASSERT_EQ(ResourceSaver::save(make_resource("r"), "res://flags.tsv", flags), OK);
		EXPECT_EQ(a->calls.back().flags, flags);
	}
}

TEST_F(ResourceSaverTest, ChangePathKeepsTheNewPathOnlyAfterASuccessfulSave) {
	ErrorCapture capture;
	mkdir(project.file("sub").c_str(), 0755);
	const String target = String::utf8(project.file("sub/new.tsv").c_str());

	struct Case {
		const char *what;
		uint32_t flags;
		Error first;
		Error second;
		Error expected;
		const char *path_after;
	} cases[] = {
		{ "success with the flag", ResourceSaver::FLAG_CHANGE_PATH, OK, OK, OK, "res://sub/new.tsv" },
		{ "success after a failed saver", ResourceSaver::FLAG_CHANGE_PATH, ERR_FILE_CANT_WRITE, OK, OK, "res://sub/new.tsv" },
		{ "every saver fails", ResourceSaver::FLAG_CHANGE_PATH, ERR_FILE_CANT_WRITE, ERR_FILE_CORRUPT, ERR_FILE_CORRUPT, "res://old.tsv" },
		{ "without the flag", ResourceSaver::FLAG_NONE, OK, OK, OK, "res://old.tsv" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ResourceSaverTestAccess::take_savers();
		Ref<TestFormatSaver> first = make_saver("first");
		first->result = c.first;
		Ref<TestFormatSaver> second = make_saver("second");
		second->result = c.second;
		ResourceSaver::add_resource_format_saver(first);
		ResourceSaver::add_resource_format_saver(second);

		Ref<Resource> res = make_resource("r", "res://old.tsv");
		EXPECT_EQ(ResourceSaver::save(res, target, c.flags), c.expected);
		EXPECT_EQ(to_std(res->get_path()), c.path_after);

		// The format saver gets the path as passed; the resource carries the
		// localized one meanwhile when the flag asks for it.
		const std::string during = (c.flags & ResourceSaver::FLAG_CHANGE_PATH) ? "res://sub/new.tsv" : "res://old.tsv";
		for (const Ref<TestFormatSaver> &s : { first, second }) {
			for (const TestFormatSaver::Call &call : s->calls) {
				EXPECT_EQ(call.path, to_std(target));
				EXPECT_EQ(call.resource_path, during);
			}
		}
		// The cache follows the resource.
		if (c.expected == OK && (c.flags & ResourceSaver::FLAG_CHANGE_PATH)) {
			EXPECT_EQ(ResourceCache::get_ref("res://sub/new.tsv"), res);
			EXPECT_FALSE(ResourceCache::has("res://old.tsv"));
		} else {
			EXPECT_EQ(ResourceCache::get_ref("res://old.tsv"), res);
			EXPECT_FALSE(ResourceCache::has("res://sub/new.tsv"));
		}
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ResourceSaverTest, HooksNotifySavesAndProvideIds) {
	Ref<TestFormatSaver> a = make_saver("a");
	ResourceSaver::add_resource_format_saver(a);

	// Without hooks: no notification, no id.
	EXPECT_EQ(ResourceSaver::save(make_resource("r"), "res://a.tsv"), OK);
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://known.tsv", true), ResourceUID::INVALID_ID);

	ResourceSaver::set_save_callback(save_note);
	ResourceSaver::set_get_resource_id_for_path(id_provider);
	EXPECT_EQ(ResourceSaver::save(make_resource("project"), "res://a.tsv"), OK);
	EXPECT_EQ(ResourceSaver::save(make_resource("user"), "user://a.tsv"), OK);
	a->result = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(ResourceSaver::save(make_resource("failed"), "res://b.tsv"), ERR_FILE_CANT_WRITE);
	// Only the successful save to a project path is announced.
	EXPECT_EQ(saved_notes, (std::vector<std::pair<std::string, std::string>>{ { "project", "res://a.tsv" } }));

	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://known.tsv"), 1);
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://known.tsv", true), 2);
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://other.tsv", true), ResourceUID::INVALID_ID);
}

TEST_F(ResourceSaverTest, SetUidAsksEverySaverUntilOneSucceeds) {
	ErrorCapture capture;
	EXPECT_EQ(ResourceSaver::set_uid("res://a.tsv", 5), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(ResourceSaver::set_uid("", 5), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.errors[0].message, "Can't update UID to empty path. Provide non-empty path.");

	std::vector<std::string> journal;
	Ref<TestFormatSaver> savers[3] = { make_saver("a"), make_saver("b"), make_saver("c") };
	const Error results[3] = { ERR_FILE_UNRECOGNIZED, OK, OK };
	for (int i = 0; i < 3; i++) {
		savers[i]->uid_result = results[i];
		savers[i]->journal = &journal;
		// No recognition step: a saver that recognizes nothing is asked too.
		savers[i]->recognized_names = { "nothing" };
		ResourceSaver::add_resource_format_saver(savers[i]);
	}
	EXPECT_EQ(ResourceSaver::set_uid("res://a.png", 42), OK);
	EXPECT_EQ(journal, (std::vector<std::string>{ "a", "b" }));
	EXPECT_EQ(savers[1]->uid_calls[0], (std::pair<std::string, ResourceUID::ID>{ "res://a.png", 42 }));

	// With every saver failing, the last answer is returned.
	savers[1]->uid_result = ERR_FILE_CANT_OPEN;
	savers[2]->uid_result = ERR_FILE_CORRUPT;
	EXPECT_EQ(ResourceSaver::set_uid("res://a.png", 42), ERR_FILE_CORRUPT);
}

/* Savers without native overrides */

class ScriptSaverTest : public ResourceSaverTest {
protected:
	TestScriptLanguageScope scope;

	void SetUp() override {
		ResourceSaverTest::SetUp();
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_class<TestScript>();
		ClassDB::register_class<ResourceFormatSaver>();
	}

	// A script for a plain ResourceFormatSaver object, with the given underscore methods.
	Ref<TestScript> saver_script(std::vector<std::string> *r_calls) {
		Ref<TestScript> script = scope.new_script();
		script->instance_base_type = "ResourceFormatSaver";
		script->add_method("_recognize", 1, [](TestScriptInstance *, const Variant **p_args, int, Callable::CallError &) -> Variant {
			const Resource *res = Object::cast_to<Resource>(p_args[0]->get_validated_object());
			return res && res->get_name() == "scripted";
		});
		script->add_method("_get_recognized_extensions", 1, [](TestScriptInstance *, const Variant **, int, Callable::CallError &) -> Variant {
			PackedStringArray exts;
			exts.push_back("ovres");
			return exts;
		});
		script->add_method("_save", 3, [r_calls](TestScriptInstance *, const Variant **p_args, int, Callable::CallError &) -> Variant {
			r_calls->push_back("save " + to_std(*p_args[1]) + " " + std::to_string((int64_t)*p_args[2]));
			return (int64_t)OK;
		});
		script->add_method("_set_uid", 2, [r_calls](TestScriptInstance *, const Variant **p_args, int, Callable::CallError &) -> Variant {
			r_calls->push_back("uid " + to_std(*p_args[0]) + " " + std::to_string((int64_t)*p_args[1]));
			return (int64_t)ERR_FILE_CORRUPT;
		});
		return script;
	}
};

TEST_F(ScriptSaverTest, ASaverWithoutOverridesRecognizesNothing) {
	Ref<ResourceFormatSaver> plain;
	plain.instantiate();
	Ref<Resource> res = make_resource("r");
	EXPECT_FALSE(plain->recognize(res));
	EXPECT_EQ(plain->save(res, "res://a.tsv"), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(plain->set_uid("res://a.tsv", 1), ERR_FILE_UNRECOGNIZED);
	List<String> exts;
	plain->get_recognized_extensions(res, &exts);
	EXPECT_TRUE(exts.is_empty());

	ResourceSaver::add_resource_format_saver(plain);
	EXPECT_EQ(ResourceSaver::save(res, "res://a.tsv"), ERR_FILE_UNRECOGNIZED);
}

TEST_F(ScriptSaverTest, UnderscoreMethodsMakeARegisteredSaver) {
	std::vector<std::string> calls;
	Ref<ResourceFormatSaver> scripted;
	scripted.instantiate();
	scripted->set_script(Variant(saver_script(&calls).ptr()));
	ResourceSaver::add_resource_format_saver(scripted);

	// The default path recognition compares the listed extension without its dot.
	Ref<Resource> res = make_resource("scripted");
	EXPECT_TRUE(scripted->recognize_path(res, "res://dir/a.OVRES"));
	EXPECT_FALSE(scripted->recognize_path(res, "res://dir/a.tsv"));

	EXPECT_EQ(ResourceSaver::save(make_resource("other"), "res://a.ovres"), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(ResourceSaver::save(res, "res://a.ovres", ResourceSaver::FLAG_COMPRESS), OK);
	EXPECT_EQ(ResourceSaver::set_uid("res://a.ovres", 9), ERR_FILE_CORRUPT);
	EXPECT_EQ(calls, (std::vector<std::string>{ "save res://a.ovres 32", "uid res://a.ovres 9" }));

	List<String> exts;
	ResourceSaver::get_recognized_extensions(res, &exts);
	EXPECT_EQ(to_std_list(exts), (std::vector<std::string>{ "ovres" }));

	// A listed extension with its dot never matches.
	Ref<TestScript> dotted = scope.new_script();
	dotted->add_method("_get_recognized_extensions", 1, [](TestScriptInstance *, const Variant **, int, Callable::CallError &) -> Variant {
		PackedStringArray exts;
		exts.push_back(".ovres");
		return exts;
	});
	Ref<ResourceFormatSaver> dotted_saver;
	dotted_saver.instantiate();
	dotted_saver->set_script(Variant(dotted.ptr()));
	EXPECT_FALSE(dotted_saver->recognize_path(res, "res://dir/a.ovres"));
}

TEST_F(ScriptSaverTest, CustomSaversComeFromScriptClasses) {
	ErrorCapture capture;
	std::vector<std::string> calls;
	Ref<TestScript> saver = saver_script(&calls);
	Ref<TestScript> not_a_saver = scope.new_script();
	not_a_saver->instance_base_type = "RefCounted";
	Ref<Resource> plain_resource = make_resource("plain");
	loader->load_func = [&](const String &p_path, const String &, Error *r_error, bool, float *, ResourceFormatLoader::CacheMode) -> Ref<Resource> {
		if (r_error) {
			*r_error = OK;
		}
		if (p_path == "res://saver.tst") {
			return saver;
		}
		if (p_path == "res://not_a_saver.tst") {
			return not_a_saver;
		}
		if (p_path == "res://plain.tst") {
			return plain_resource;
		}
		if (r_error) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<Resource>();
	};

	EXPECT_TRUE(ResourceSaver::add_custom_resource_format_saver("res://saver.tst"));
	EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://saver.tst"));
	EXPECT_EQ(ResourceSaverTestAccess::saver_count(), 1);
	EXPECT_TRUE(capture.errors.empty());
	Ref<ResourceFormatSaver> custom = ResourceSaverTestAccess::saver_at(0);
	ASSERT_TRUE(custom.is_valid());
	EXPECT_EQ(custom->get_class(), "ResourceFormatSaver");
	EXPECT_EQ(ResourceSaver::save(make_resource("scripted"), "res://b.ovres"), OK);
	EXPECT_EQ(calls, (std::vector<std::string>{ "save res://b.ovres 0" }));

	EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://not_a_saver.tst"));
	EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://plain.tst"));
	EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://missing.tst"));
	const std::vector<std::string> texts = capture.texts();
	ASSERT_GE(texts.size(), 3u);
	EXPECT_EQ(texts[0], "Condition \"!valid_type\" is true. Returning: false");
	EXPECT_EQ(capture.errors[0].message, "Failed to add a custom resource saver, script 'res://not_a_saver.tst' does not inherit 'ResourceFormatSaver'.");
	EXPECT_EQ(texts[1], "Condition \"!res->is_class(\"Script\")\" is true. Returning: false");
	EXPECT_EQ(texts.back(), "Condition \"res.is_null()\" is true. Returning: false");
	EXPECT_EQ(ResourceSaverTestAccess::saver_count(), 1);

	// Clean-up removes the scripted savers only.
	Ref<TestFormatSaver> native = make_saver("native");
	ResourceSaver::add_resource_format_saver(native);
	ResourceSaver::remove_custom_savers();
	EXPECT_EQ(saver_names(), (std::vector<std::string>{ "native" }));
}

TEST_F(ScriptSaverTest, StartUpRegistersGlobalSaverClasses) {
	std::vector<std::string> calls;
	Ref<TestScript> saver = saver_script(&calls);
	loader->load_func = [&](const String &p_path, const String &, Error *r_error, bool, float *, ResourceFormatLoader::CacheMode) -> Ref<Resource> {
		if (r_error) {
			*r_error = OK;
		}
		return saver;
	};
	ScriptServer::add_global_class("SaverTestOvres", "ResourceFormatSaver", "TestScript", "res://ovres_saver.tst", false, false);
	ScriptServer::add_global_class("SaverTestOther", "RefCounted", "TestScript", "res://other.tst", false, false);

	ResourceSaver::add_custom_savers();
	ASSERT_EQ(ResourceSaverTestAccess::saver_count(), 1);
	EXPECT_EQ(loader->loads_of("res://ovres_saver.tst"), 1);
	EXPECT_EQ(loader->loads_of("res://other.tst"), 0);
	EXPECT_EQ(ResourceSaver::save(make_resource("scripted"), "res://c.ovres"), OK);

	ResourceSaver::remove_custom_savers();
	EXPECT_EQ(ResourceSaverTestAccess::saver_count(), 0);
}
