// The settings store: writes and their side effects, custom features,
// feature-tag overrides, built-in definitions and orders, the property list,
// path mapping, change notification, cached reads and concurrent use.

#include "project_settings_fixture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/property_info.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_files.h"
#include "unix_file_access_scope.h"

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> strings(const PackedStringArray &p_array) {
	std::vector<std::string> out;
	for (const String &s : p_array) {
		out.push_back(to_std(s));
	}
	return out;
}

// The store's part of the property list: the entries after the class's own.
std::vector<std::string> listed(const ProjectSettings *p_settings, std::vector<uint32_t> *r_usages = nullptr) {
	List<PropertyInfo> list;
	p_settings->get_property_list(&list);
	std::vector<std::string> names;
	for (const PropertyInfo &pi : list) {
		if (pi.usage & PROPERTY_USAGE_CATEGORY || pi.name == "script") {
			continue;
		}
		names.push_back(to_std(pi.name));
		if (r_usages) {
			r_usages->push_back(pi.usage);
		}
	}
	return names;
}

Array pair_of(int p_a, int p_b) {
	Array arr;
	arr.push_back(p_a);
	arr.push_back(p_b);
	return arr;
}

} // namespace

TEST_F(SettingsTest, WritesCountVersionsAndSkipUnchangedValues) {
	EXPECT_EQ(ProjectSettings::get_singleton(), ps);
	const uint32_t v0 = ps->get_version();
	EXPECT_EQ(v0, 1u);

	ps->set_setting("app/name", "x");
	EXPECT_EQ(ps->get_version(), v0 + 1);
	EXPECT_TRUE(ps->has_setting("app/name"));
	EXPECT_EQ(ps->get_order("app/name"), ProjectSettings::USER_ORDER_BASE);

	// The same value again changes nothing; an equal value of another kind
	// of equality (the value-keyed one) counts as the same.
	ps->set_setting("app/name", "x");
	EXPECT_EQ(ps->get_version(), v0 + 1);
	ps->set_setting("app/other", 1.5);
	EXPECT_EQ(ps->get_order("app/other"), ProjectSettings::USER_ORDER_BASE + 1);
	EXPECT_EQ(ps->get_version(), v0 + 2);

	// Erasing, also a name that does not exist, is a change.
	ps->set_setting("missing", Variant());
	EXPECT_EQ(ps->get_version(), v0 + 3);
	ps->set_setting("app/name", Variant());
	EXPECT_FALSE(ps->has_setting("app/name"));
	EXPECT_EQ(ps->get_version(), v0 + 4);

	// clear removes without counting.
	ps->clear("app/other");
	EXPECT_FALSE(ps->has_setting("app/other"));
	EXPECT_EQ(ps->get_version(), v0 + 4);

	// A plain read of a missing setting gives the default without a report.
	EXPECT_EQ(int(ps->get_setting("nothing", 5)), 5);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsTest, CustomFeaturesAreTagsNotSettings) {
	ps->set_setting("_custom_features", "a,b,,c");
	EXPECT_FALSE(ps->has_setting("_custom_features"));
	for (const char *tag : { "a", "b", "", "c" }) {
		EXPECT_TRUE(ps->has_custom_feature(tag)) << tag;
	}
	EXPECT_FALSE(ps->has_custom_feature("d"));
	ps->set_setting("_custom_features", "d");
	EXPECT_TRUE(ps->has_custom_feature("d"));
	EXPECT_TRUE(ps->has_custom_feature("a"));
}

TEST_F(SettingsTest, FeatureOverridesFollowTheRunningSystem) {
	ps->set_setting("a", 1);
	ps->set_setting("a.mobile", 2);
	ps->set_setting("a.pc", 3);

	struct Case {
		std::set<std::string> features;
		int expected;
	};
	const Case cases[] = {
		{ { "mobile", "pc" }, 2 },
		{ { "pc" }, 3 },
		{ {}, 1 },
	};
	for (const Case &c : cases) {
		os->features = c.features;
		EXPECT_EQ(int(ps->get_setting_with_override("a")), c.expected);
		// The plain read never applies overrides.
		EXPECT_EQ(int(ps->get_setting("a")), 1);
	}

	// An override is used only while its setting exists.
	ps->set_setting("a.mobile", Variant());
	os->features = { "mobile", "pc" };
	EXPECT_EQ(int(ps->get_setting_with_override("a")), 3);
	os->features = { "mobile" };
	EXPECT_EQ(int(ps->get_setting_with_override("a")), 1);

	// Any of several tags selects an override; blanks around tags are dropped.
	ps->set_setting("b", 1);
	ps->set_setting("b.x . y", 2);
	os->features = { "y" };
	EXPECT_EQ(int(ps->get_setting_with_override("b")), 2);

	// The project's own feature tags are features of the running system.
	ps->set_setting("_custom_features", "demo");
	ps->set_setting("c", 1);
	ps->set_setting("c.demo", 2);
	os->features = {};
	EXPECT_TRUE(os->has_feature("demo"));
	EXPECT_EQ(int(ps->get_setting_with_override("c")), 2);
}

TEST_F(SettingsTest, FeatureOverridesForAGivenTagList) {
	os->features = { "pc" };
	ps->set_setting("a", 1);
	ps->set_setting("a.mobile", 2);
	ps->set_setting("a.pc", 3);
	ps->set_setting("b", 1);
	ps->set_setting("b.Mobile", 2);

	struct Case {
		const char *name;
		std::vector<const char *> tags;
		int expected;
	};
	const Case cases[] = {
		{ "a", { "mobile" }, 2 },
		{ "a", { "Mobile" }, 1 }, // List entries are not lower-cased...
		{ "b", { "mobile" }, 2 }, // ...the override's tags are.
		{ "a", {}, 1 }, // The running system's tags play no part.
	};
	for (const Case &c : cases) {
		Vector<String> tags;
		for (const char *t : c.tags) {
			tags.push_back(t);
		}
		EXPECT_EQ(int(ps->get_setting_with_override_and_custom_features(c.name, tags)), c.expected) << c.name;
	}
}

TEST_F(SettingsTest, MissingNamesAreReported) {
	EXPECT_EQ(ps->get_setting_with_override("nope").get_type(), Variant::NIL);
	EXPECT_EQ(ps->get_setting_with_override_and_custom_features("nope", Vector<String>()).get_type(), Variant::NIL);
	ASSERT_EQ(errors->errors.size(), 2u);
	EXPECT_EQ(errors->errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(errors->errors[0].error, "Property not found: 'nope'.");
	EXPECT_EQ(errors->errors[1].error, "Property not found: nope");
	errors->clear();

	// Every record operation refuses a missing name the same way.
	const std::function<void()> calls[] = {
		[&] { ps->set_initial_value("nope", 1); },
		[&] { ps->set_as_basic("nope", true); },
		[&] { ps->set_as_internal("nope", true); },
		[&] { ps->set_restart_if_changed("nope", true); },
		[&] { ps->set_ignore_value_in_docs("nope", true); },
		[&] { ps->set_builtin_order("nope"); },
		[&] { ps->set_order("nope", 3); },
		[&] { ps->clear("nope"); },
	};
	for (const auto &call : calls) {
		call();
	}
	EXPECT_EQ(ps->get_order("nope"), -1);
	ASSERT_EQ(errors->errors.size(), std::size(calls) + 1);
	for (const CapturedError &e : errors->errors) {
		EXPECT_EQ(e.file, "core/config/project_settings.cpp");
		EXPECT_EQ(e.message, "Request for nonexistent project setting: 'nope'.");
	}
	EXPECT_EQ(errors->errors[0].error, "Condition \"!props.has(p_name)\" is true.");
	EXPECT_EQ(errors->errors[0].function, "set_initial_value");
	EXPECT_EQ(errors->errors.back().error, "Condition \"!props.has(p_name)\" is true. Returning: -1");
	errors->clear();

	ps->set_custom_property_info(PropertyInfo(Variant::INT, "nope"));
	ps->add_hidden_prefix("x/");
	ps->add_hidden_prefix("x/");
	ASSERT_EQ(errors->errors.size(), 2u);
	EXPECT_EQ(errors->errors[0].error, "Condition \"!props.has(prop_name)\" is true.");
	EXPECT_EQ(errors->errors[1].error, "Condition \"hidden_prefixes.has(p_prefix)\" is true.");
	EXPECT_EQ(errors->errors[1].message, "Hidden prefix 'x/' already exists.");
}

TEST_F(SettingsTest, BuiltinDefinitionsKeepLoadedValues) {
	// Loaded from a project file before the module defines it.
	ps->set_setting("user/first", 1);
	ps->set_setting("mod/loaded", 10);
	EXPECT_EQ(ps->get_order("mod/loaded"), ProjectSettings::USER_ORDER_BASE + 1);

	EXPECT_EQ(int(GLOBAL_DEF_RST_BASIC("mod/fresh", 1)), 1);
	EXPECT_EQ(int(GLOBAL_DEF("mod/loaded", 2)), 10);
	EXPECT_EQ(ps->get_order("mod/fresh"), 0);
	EXPECT_EQ(ps->get_order("mod/loaded"), 1);
	EXPECT_EQ(ps->get_order("user/first"), ProjectSettings::USER_ORDER_BASE);

	// A second definition keeps the built-in order and sets the flags again.
	GLOBAL_DEF_INTERNAL("mod/fresh", 3);
	EXPECT_EQ(ps->get_order("mod/fresh"), 0);
	EXPECT_EQ(int(ps->get_setting("mod/fresh")), 1);
	EXPECT_EQ(int(ps->property_get_revert("mod/fresh")), 3);
	EXPECT_EQ(int(ps->property_get_revert("mod/loaded")), 2);

	// The described form registers its description.
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "mod/ranged", PROPERTY_HINT_RANGE, "1,9,1"), 4);
	List<PropertyInfo> list;
	ps->get_property_list(&list);
	bool found = false;
	for (const PropertyInfo &pi : list) {
		if (pi.name == "mod/fresh") {
			// Internal now, and no longer basic or restart-if-changed.
			EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
		}
		if (pi.name == "mod/ranged") {
			found = true;
			EXPECT_EQ(pi.hint, PROPERTY_HINT_RANGE);
			EXPECT_EQ(to_std(pi.hint_string), "1,9,1");
		}
	}
	EXPECT_TRUE(found);

	// set_order takes any number.
	ps->set_order("user/first", 7);
	EXPECT_EQ(ps->get_order("user/first"), 7);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsTest, PropertyListOrderFlagsAndOverrides) {
	ps->set_setting("z/user", 1);
	GLOBAL_DEF_BASIC("b/basic", 1);
	GLOBAL_DEF_RST("a/restart", 1);
	GLOBAL_DEF_INTERNAL("c/internal", 1);
	ps->add_hidden_prefix("input/");
	ps->set_setting("input/action", Dictionary());
	ps->set_setting("y/tie", 1);
	ps->set_setting("x/tie", 1);
	ps->set_order("x/tie", 500);
	ps->set_order("y/tie", 500);
	ps->set_setting("base", 1);
	ps->set_setting("base.pc", 2);
	ps->set_setting("base.pc.web", 3); // Its base "base.pc" is an override: not listed.
	ps->set_setting("lone.pc", 4); // No setting "lone": an ordinary entry...
	ps->set_setting("lone.pc.web", 5); // ...with this as its override.

	std::vector<uint32_t> usages;
	const std::vector<std::string> names = listed(ps, &usages);
	EXPECT_EQ(names, (std::vector<std::string>{ "b/basic", "a/restart", "c/internal", "x/tie", "y/tie", "z/user", "input/action", "base", "base.pc", "lone.pc", "lone.pc.web" }));
	const uint32_t editor = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
	EXPECT_EQ(usages[0], editor | PROPERTY_USAGE_EDITOR_BASIC_SETTING);
	EXPECT_EQ(usages[1], editor | PROPERTY_USAGE_RESTART_IF_CHANGED);
	EXPECT_EQ(usages[2], uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	EXPECT_EQ(usages[6], uint32_t(PROPERTY_USAGE_STORAGE));

	// A description keeps its hint; name and usage come from the store.
	ps->set_custom_property_info(PropertyInfo(Variant::FLOAT, "z/user", PROPERTY_HINT_RANGE, "0,1", PROPERTY_USAGE_NONE));
	List<PropertyInfo> list;
	ps->get_property_list(&list);
	ASSERT_GT(list.size(), 0);
	EXPECT_EQ(to_std(list.front()->get().name), "ProjectSettings");
	EXPECT_EQ(list.front()->get().usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	for (const PropertyInfo &pi : list) {
		if (pi.name == "z/user") {
			EXPECT_EQ(pi.type, Variant::FLOAT);
			EXPECT_EQ(pi.hint, PROPERTY_HINT_RANGE);
			EXPECT_EQ(pi.usage, editor);
		}
	}
}

TEST_F(SettingsTest, RevertQueries) {
	GLOBAL_DEF("a/list", pair_of(1, 2));
	ps->set_setting("editor_overrides/a", 1);
	EXPECT_TRUE(ps->property_can_revert("a/list"));
	EXPECT_FALSE(ps->property_can_revert("editor_overrides/a"));
	EXPECT_FALSE(ps->property_can_revert("missing"));

	// The revert value is a new array with the same elements.
	const Array initial = ps->property_get_revert("a/list");
	const Array again = ps->property_get_revert("a/list");
	EXPECT_EQ(initial, pair_of(1, 2));
	EXPECT_FALSE(initial.is_same_instance(again));
}

/*************************************************************************/
/*  Paths                                                                */
/*************************************************************************/

class SettingsPathTest : public SettingsTest {
protected:
	UnixFileAccessScope unix_files;
	TempDir tmp{ "orvex-settings-paths" };
	std::string p; // The project folder.

	void SetUp() override {
		SettingsTest::SetUp();
		p = tmp.file("p");
		for (const std::string &dir : { p, p + "/a", tmp.file("pp"), tmp.file("pp/x") }) {
			mkdir(dir.c_str(), 0700);
		}
		ps->set_resource_path(String::utf8(p.c_str()));
	}
	String s(const std::string &p_text) { return String::utf8(p_text.c_str()); }
};

TEST_F(SettingsPathTest, LocalizePath) {
	struct Case {
		std::string path;
		std::string expected;
	};
	const Case cases[] = {
		{ p + "/a/b.txt", "res://a/b.txt" }, // A file in an existing folder.
		{ p + "/a", "res://a/" }, // A folder.
		{ p + "/new/c.txt", "res://new/c.txt" }, // Folders that do not exist yet.
		{ p + "//a/./b.txt", "res://a/b.txt" }, // Simplified first.
		{ "/q/x", "/q/x" }, // Outside the project.
		{ tmp.file("pp/x"), tmp.file("pp/x") }, // Only text-wise inside.
		{ "user://u.txt", "user://u.txt" },
		{ "res://r.txt", "res://r.txt" },
		{ "notes.txt", "res://notes.txt" }, // Relative, and no folder.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(ps->localize_path(s(c.path))), c.expected) << c.path;
	}

	ps->set_resource_path("");
	EXPECT_EQ(to_std(ps->localize_path(s(p + "/a/b.txt"))), p + "/a/b.txt");
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsPathTest, GlobalizePathStaysInsideItsRoot) {
	os->user_dir = s(tmp.file("user"));
	struct Case {
		std::string path;
		std::string expected;
	};
	const Case cases[] = {
		{ "res://a", p + "/a" },
		{ "res://a/../b", p + "/a/../b" }, // ".." that stays inside is kept as is.
		{ "user://save/1.dat", tmp.file("user") + "/save/1.dat" },
		{ "c:/x", "c:/x" },
		{ "/abs/path", "/abs/path" },
		{ "uid://unknown", "uid://unknown" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(ps->globalize_path(s(c.path))), c.expected) << c.path;
	}
	EXPECT_TRUE(errors->errors.empty());

	// A path that climbs above its root is refused, also through an empty
	// first part or a second root prefix inside the path.
	for (const char *path : { "res://..", "res://a/../../b", "res://../p/a", "user://../x", "user://a/../../x", "res:///../secret.txt", "user:///../../../../secret.txt", "user://x/res:/../../../../../secret.txt", "res://x//../../secret.txt" }) {
		errors->clear();
		EXPECT_EQ(to_std(ps->globalize_path(path)), "") << path;
		ASSERT_EQ(errors->errors.size(), 1u) << path;
		EXPECT_NE(errors->errors[0].message.find("leads outside"), std::string::npos);
	}

	// Without roots the prefixes are only removed.
	ps->set_resource_path("");
	os->user_dir = "";
	EXPECT_EQ(to_std(ps->globalize_path("res://a")), "a");
	EXPECT_EQ(to_std(ps->globalize_path("user://b")), "b");
	errors->clear();
	for (const char *path : { "res://../a", "res:///etc/passwd", "user:///../x" }) {
		EXPECT_EQ(to_std(ps->globalize_path(path)), "") << path;
	}
	EXPECT_EQ(errors->errors.size(), 3u);
}

/*************************************************************************/
/*  Change notification                                                  */
/*************************************************************************/

namespace {

// Records what a "settings_changed" handler sees.
class ChangeListener : public Object {
	OVCLASS(ChangeListener, Object);

public:
	ProjectSettings *settings = nullptr;
	std::vector<std::vector<std::string>> batches;
	std::vector<bool> display_changed;
	std::function<void()> during;

	void on_changed() {
		batches.push_back(strings(settings->get_changed_settings()));
		display_changed.push_back(settings->check_changed_settings_in_group("display/"));
		if (during) {
			during();
		}
	}
};

} // namespace

TEST_F(SettingsTest, ChangesAreAnnouncedOncePerBatch) {
	// Written before any queue exists: recorded, announced with a later write.
	ps->set_setting("early/one", 1);

	MessageQueue queue;
	ChangeListener listener;
	listener.settings = ps;
	ps->connect("settings_changed", callable_mp(&listener, &ChangeListener::on_changed));

	ps->set_setting("display/a", 1);
	ps->set_setting("audio/b", 2);
	ps->set_setting("audio/b", 2); // Unchanged: not a change.
	queue.flush();
	ASSERT_EQ(listener.batches.size(), 1u);
	// The queue defines its own size setting when it is made.
	EXPECT_EQ(listener.batches[0], (std::vector<std::string>{ "early/one", "memory/limits/message_queue/max_size_mb", "display/a", "audio/b" }));
	EXPECT_TRUE(listener.display_changed[0]);
	EXPECT_TRUE(ps->get_changed_settings().is_empty());
	EXPECT_FALSE(ps->check_changed_settings_in_group(""));

	// A write made by a handler is announced in the next batch.
	listener.during = [&] { ps->set_setting("audio/c", 3); };
	ps->set_setting("audio/d", 4);
	queue.flush();
	ASSERT_EQ(listener.batches.size(), 3u);
	EXPECT_EQ(listener.batches[1], (std::vector<std::string>{ "audio/d" }));
	EXPECT_FALSE(listener.display_changed[1]);
	EXPECT_EQ(listener.batches[2], (std::vector<std::string>{ "audio/c" }));

	// Nothing more to announce.
	listener.during = nullptr;
	queue.flush();
	EXPECT_EQ(listener.batches.size(), 3u);
	EXPECT_TRUE(errors->errors.empty());
}

/*************************************************************************/
/*  Cached reads and threads                                             */
/*************************************************************************/

namespace {

int cached_limit() {
	return GLOBAL_GET_CACHED(int, "limits/value");
}

} // namespace

TEST_F(SettingsTest, CachedReadsFollowChanges) {
	ps->set_setting("limits/value", 3);
	EXPECT_EQ(cached_limit(), 3);
	EXPECT_EQ(cached_limit(), 3);
	ps->set_setting("limits/value", 4);
	EXPECT_EQ(cached_limit(), 4);
	// The cached value stays until the version moves.
	os->features = { "pc" };
	ps->set_setting("limits/value.pc", 9);
	EXPECT_EQ(cached_limit(), 9);
}

TEST_F(SettingsTest, ConcurrentReadersAndWriters) {
	UnixFileAccessScope unix_files;
	TempDir tmp("orvex-settings-threads");
	MessageQueue queue; // Changes are announced while the writers run.
	ps->set_setting("shared/value", 0);
	ps->set_setting("limits/value", 0);
	os->features = { "pc" };

	std::atomic<bool> stop = false;
	std::vector<std::thread> threads;
	for (int t = 0; t < 3; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 300; i++) {
				const String own = "t" + String::num_int64(t) + "/v" + String::num_int64(i % 20);
				ps->set_setting(own, i);
				ps->set_setting("shared/value", i);
				ps->set_setting("shared/value.pc", i);
				GLOBAL_DEF("shared/def" + String::num_int64(i % 7), i);
				ps->set_order(own, i);
				ps->set_as_basic(own, i % 2);
				ps->set_initial_value(own, 0);
				if (i % 5 == 0) {
					ps->clear(own);
				}
			}
		});
	}
	threads.emplace_back([&] {
		while (!stop) {
			ps->get_setting_with_override("shared/value");
			ps->get_setting("shared/value");
			cached_limit();
			List<PropertyInfo> list;
			ps->get_property_list(&list);
			ps->get_changed_settings();
		}
	});
	threads.emplace_back([&] {
		while (!stop) {
			queue.flush();
			ps->check_changed_settings_in_group("t1/");
		}
	});
	threads.emplace_back([&] {
		do {
			ps->save_custom(String::utf8(tmp.file("project.orvex").c_str()));
		} while (!stop);
	});
	for (int t = 0; t < 3; t++) {
		threads[t].join();
	}
	stop = true;
	for (size_t t = 3; t < threads.size(); t++) {
		threads[t].join();
	}

	EXPECT_EQ(int(ps->get_setting("shared/value")), 299);
	EXPECT_EQ(int(ps->get_setting_with_override("shared/value")), 299);
	EXPECT_LT(ps->get_order("shared/def0"), ProjectSettings::USER_ORDER_BASE);
	// No temporary file is left behind.
	EXPECT_EQ(list_dir(tmp.path()), std::vector<std::string>{ "project.orvex" });
	EXPECT_TRUE(errors->errors.empty());
}
