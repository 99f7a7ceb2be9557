#pragma once

// A translation server of its own for each test, with an OS whose locale and
// main loop the test chooses, a settings store and every report captured.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/translation_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

// Counts the translation-changed notifications it receives.
class TranslationChangeLoop : public MainLoop {
	OVCLASS(TranslationChangeLoop, MainLoop);

public:
	int changes = 0;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_TRANSLATION_CHANGED) {
			changes++;
		}
	}
};

class LocaleOS : public OS {
public:
	String locale = "en";
	MainLoop *main_loop = nullptr;

	String get_locale() const override { return locale; }
	MainLoop *get_main_loop() const override { return main_loop; }
};

class ServerTestSettings : public ProjectSettings {
public:
	void set_resource_path(const String &p_path) { resource_path = p_path; }
};

class TranslationServerTest : public ::testing::Test {
protected:
	LocaleOS *os = nullptr;
	ErrorCapture *errors = nullptr;
	ServerTestSettings *settings = nullptr;
	TranslationChangeLoop *loop = nullptr;
	TranslationServer *ts = nullptr;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
		ASSERT_EQ(TranslationServer::get_singleton(), nullptr);
		ClassDB::register_class<Translation>();
		ClassDB::register_class<TranslationDomain>();
		ClassDB::register_class<TranslationServer>();
		os = memnew(LocaleOS);
		errors = new ErrorCapture;
		settings = memnew(ServerTestSettings);
		loop = memnew(TranslationChangeLoop);
		os->main_loop = loop;
		ts = memnew(TranslationServer);
	}
	void TearDown() override {
		memdelete(ts);
		memdelete(loop);
		memdelete(settings);
		delete errors;
		memdelete(os);
	}

	static Ref<Translation> make_translation(const char *p_locale, std::initializer_list<std::pair<const char *, const char *>> p_messages) {
		Ref<Translation> t;
		t.instantiate();
		t->set_locale(p_locale);
		for (const std::pair<const char *, const char *> &m : p_messages) {
			t->add_message(StringName(String::utf8(m.first)), StringName(String::utf8(m.second)));
		}
		return t;
	}
};
