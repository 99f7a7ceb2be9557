#pragma once

// A settings store of its own for each test, with an OS whose feature tags
// and user data folder the test chooses, and every report captured. The
// store starts empty (its built-in defaults removed) unless the test asks
// for the defaults.

#include "core/config/project_settings.h"

#include "core/os/os.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Empties a store: no settings, descriptions, overrides, hidden prefixes or
// pending changes, and both order counters at their start.
struct ProjectSettingsTestAccess {
	static void empty(ProjectSettings *p_settings) {
		p_settings->props.clear();
		p_settings->custom_property_info.clear();
		p_settings->feature_overrides.clear();
		p_settings->hidden_prefixes.clear();
		p_settings->changed_settings.clear();
		p_settings->next_order = ProjectSettings::USER_ORDER_BASE;
		p_settings->next_builtin_order = 0;
		p_settings->version = 1;
	}

	// The editor description registered under a name, if any.
	static bool description(const ProjectSettings *p_settings, const String &p_name, PropertyInfo *r_info) {
		HashMap<StringName, PropertyInfo>::ConstIterator E = p_settings->custom_property_info.find(p_name);
		if (!E) {
			return false;
		}
		*r_info = E->value;
		return true;
	}
	static void set_data_dir_name(ProjectSettings *p_settings, const String &p_name) { p_settings->data_dir_name = p_name; }
	static const HashMap<StringName, String> &global_groups(const ProjectSettings *p_settings) { return p_settings->global_groups; }
	static const HashMap<StringName, HashSet<StringName>> &scene_groups(const ProjectSettings *p_settings) { return p_settings->scene_groups_cache; }

	// An empty store beside the engine's one, which stays the singleton.
	template <typename T>
	static T *make_extra() {
		ProjectSettings *engine_store = ProjectSettings::singleton;
		ProjectSettings::singleton = nullptr;
		T *extra = memnew(T);
		empty(extra);
		ProjectSettings::singleton = engine_store;
		return extra;
	}
};

class TestSettings : public ProjectSettings {
public:
	using ProjectSettings::_define_input_action;
	void set_resource_path(const String &p_path) { resource_path = p_path; }
};

class FeatureOS : public OS {
public:
	std::set<std::string> features;
	String user_dir;

	bool _check_internal_feature_support(const String &p_feature) override { return features.count(to_std(p_feature)) > 0; }
	String get_user_data_dir() const override { return user_dir; }
};

class SettingsTest : public ::testing::Test {
protected:
	FeatureOS *os = nullptr;
	ErrorCapture *errors = nullptr;
	TestSettings *ps = nullptr;
	bool keep_defaults = false;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
		os = memnew(FeatureOS);
		errors = new ErrorCapture;
		ps = memnew(TestSettings);
		if (!keep_defaults) {
			ProjectSettingsTestAccess::empty(ps);
		}
	}
	void TearDown() override {
		memdelete(ps);
		delete errors;
		memdelete(os);
	}
};
